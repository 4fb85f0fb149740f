#pragma once

#include "ui/controlviews/KGUIControlComponent.h"

class KControlLedComponent;

/** The view of an LED indicator control: a lamp lit while the control's value reaches its
    threshold (or stays below it when reversed), with the threshold's text and unit beside it.
    It only shows what the control receives and repaints the lamp only when its state
    changes. Message thread. */
class KGUIControlLedComponent : public KGUIControlComponent
{
public:
    static constexpr juce::uint32 kDefaultLampColour = 0xFFFF0000;
    static constexpr float kOffAlpha = 0.3f;

    /** The model's properties, then "Detail Config" for a 3rd-party or generic control. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;
    /** "Detail Config" opens the control's detail dialog; the rest goes to the model. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    explicit KGUIControlLedComponent (KComponent* model);
    ~KGUIControlLedComponent() override;

    void KobjectInitialize() override;
    void KobtainDataFromModel() override;
    void KcontrolValueChanged (KControlBaseComponent* control) override;

    /** Whether a value lights a lamp of that threshold. */
    static bool KisLit (juce::int64 value, juce::int64 threshold, bool reverse) noexcept
    {
        return reverse ? value < threshold : value >= threshold;
    }

    /** The threshold's text followed, once, by the unit of the control's parameter, when it
        has one. */
    juce::String KgetLabelText() const;

    bool KisLampLit() const noexcept { return lit; }
    juce::Colour KgetOnColour() const noexcept { return onColour; }
    juce::Colour KgetOffColour() const noexcept { return offColour; }
    juce::Rectangle<int> KgetLampBounds() const noexcept { return { 5, 5, 15, getHeight() - 10 }; }

    /** Every repaint the view asks of itself is counted with its rectangle. */
    int KgetRepaintCount() const noexcept { return repaintCount; }
    juce::Rectangle<int> KgetLastRepaintArea() const noexcept { return lastRepaintArea; }

    void paint (juce::Graphics& g) override;

private:
    KControlLedComponent* kgetLed() const;
    void kreadColours();
    bool kcurrentState() const;

    juce::Colour onColour;
    juce::Colour offColour;
    bool lit = false;
    int repaintCount = 0;
    juce::Rectangle<int> lastRepaintArea;

    JUCE_DECLARE_NON_COPYABLE (KGUIControlLedComponent)
};
