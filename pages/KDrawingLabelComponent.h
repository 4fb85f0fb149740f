#pragma once

#include "pages/KDrawingComponent.h"

/** The label item of a control page, as far as the multi-channel expansion uses it: the label
    text (LABEL_TEXT) and the template it is derived from on each copy (DYNAMIC_LABEL_TEXT).
    Its XML form, properties and drawing export belong to the control-page
    subsystem and are not here yet. Message thread. */
class KDrawingLabelComponent : public KDrawingComponent
{
public:
    KDrawingLabelComponent();
    ~KDrawingLabelComponent() override;

    /** The label text is cleared (the template stays); then the dragable defaults. */
    void KobjectInitialize() override;

    /** The dragable clone, then the label text and the template into a clone that is a
        label; another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** Rewrites the label text from the template for the copy at (channel index, aux index)
        of an expansion that makes auxCount copies per channel (the band count for a graphic
        equaliser). Each marker is replaced in the template, not in what an earlier marker
        made, so the last marker handled decides: "#i" becomes the channel's name when the
        channel list gives a non-empty one (the whole text), else the channel index + 1;
        "#o" likewise with the aux list and the aux index; "#f" the aux index + 1. A template
        that is exactly "#GEQFrequency" becomes the centre frequency of the band (third-octave
        table, by aux count 10, 15 or 31; "20" for any other count; an index beyond the table
        leaves the text). A change posts the change message; an empty template does nothing. */
    void KexpandDynamicLabelText (int auxCount, int channelIndex, int auxIndex,
                                  const juce::StringArray* channelNames, const juce::StringArray* auxNames);

    const juce::String& KgetLabelText() const noexcept { return labelText; }
    void KsetLabelText (const juce::String& text) { labelText = text; }

    const juce::String& KgetDynamicLabelText() const noexcept { return dynamicLabelText; }
    void KsetDynamicLabelText (const juce::String& text) { dynamicLabelText = text; }

private:
    juce::String labelText;
    juce::String dynamicLabelText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDrawingLabelComponent)
};
