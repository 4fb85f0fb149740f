#pragma once

#include "ui/canvas/KGUISizableComponent.h"

class KNamedComponent;

/** A sizable view that paints its model's name in a bar (top, left or right) and an optional
    icon: the base of the module, device and system component views. Message thread. */
class KGUINamedComponent : public KGUISizableComponent
{
public:
    explicit KGUINamedComponent (KComponent* model);
    ~KGUINamedComponent() override;

    /** The model's name; empty, with a log line, without a named model. */
    juce::String KgetComponentName();

    /** 0 no name bar, 1 at the top, 2 at the left, 3 at the right. */
    void KsetNameStyle (int style) noexcept { nameStyle = style; }
    int KgetNameStyle() const noexcept { return nameStyle; }

    /** Where the last paint left its layout position. */
    int KgetPaintPosition() const noexcept { return paintPosition; }

    void paint (juce::Graphics& g) override;

    /** Icons at most this high sit above the name bar; taller ones below it. */
    static constexpr int kSmallIconHeight = 15;

private:
    void kdrawIcon (juce::Graphics& g, int iconY);

    int nameStyle = 1;

    JUCE_DECLARE_NON_COPYABLE (KGUINamedComponent)
};
