#pragma once

#include "model/KBaseObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The common base of the editors that host the live panels of a processor: a plain
    component that carries the processor's 64-bit device ID and owns one look-and-feel. The
    look-and-feel is not installed on the editor itself: only the components handed it
    explicitly use it, so the pages keep the look of the editor's parents. Message thread. */
class KProcessorControlPanelEditor : public juce::Component,
                                     public juce::Button::Listener,
                                     public KBaseObject
{
public:
    /** The editor's own palette: 18 colour IDs from kPaletteFirstColourID up. */
    static constexpr int kPaletteFirstColourID = 0x2340000;
    static constexpr int kPaletteSize = 18;

    /** The parent is not used; the device ID comes as two halves, low first. */
    KProcessorControlPanelEditor (juce::Component* parent, juce::uint32 deviceIDLow, juce::uint32 deviceIDHigh);
    ~KProcessorControlPanelEditor() override;

    /** A view is put in live display mode; a component is shown as a child on top at
        (0, 0, 100, 100). Anything else changes nothing. */
    virtual void KaddGUIComponent (KBaseObject* object);
    /** Nothing in the base. */
    virtual void KsetZoomScale (float scale);

    /** Makes a new look-and-feel (the previous one is deleted) with the editor's colour
        scheme, palette and colour assignments. */
    void KsetupLookAndFeel();

    juce::LookAndFeel_V4* KgetLookAndFeel() const noexcept { return lookAndFeel.get(); }
    juce::uint64 KgetDeviceID() const noexcept { return deviceID; }

    void paint (juce::Graphics& g) override;
    /** Each derived editor decides what its buttons do. */
    void buttonClicked (juce::Button*) override {}

protected:
    juce::uint64 deviceID = 0;

private:
    std::unique_ptr<juce::LookAndFeel_V4> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (KProcessorControlPanelEditor)
};
