#pragma once

#include "pages/KDrawingComponent.h"

/** The label item of a control page: a text (LABEL_TEXT, property 33) in a box with rounded
    corners, and the template it is derived from on each copy of a multi-channel expansion
    (DYNAMIC_LABEL_TEXT). Default size 60 by 20. Message thread. */
class KDrawingLabelComponent : public KDrawingComponent
{
public:
    KDrawingLabelComponent();
    ~KDrawingLabelComponent() override;

    /** The label text is cleared (the template stays); then the expandable defaults, option
        bits 0x1DB and the size 60 by 20. */
    void KobjectInitialize() override;

    /** The dragable clone, then the label text and the template into a clone that is a
        label; another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** LABEL_TEXT and DYNAMIC_LABEL_TEXT (empty when absent); a label still without text
        takes the text of NAME. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** LABEL_TEXT, then DYNAMIC_LABEL_TEXT, each escaped and only when not empty. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** Property 33, the label text. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** The box filled in the object colour and outlined in the border colour (corner size 4),
        then the text centred in it at half the font size, in the text colour. False only when
        the sizable export fails. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    /** Entry "Label" with the text on one line as objLabel and labelText; the label element
        with its name element. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

    /** Rewrites the label text from the template for the copy at (channel index, aux index)
        of an expansion that makes auxCount copies per channel (the band count for a graphic
        equaliser). Each marker is replaced in the template, not in what an earlier marker
        made, so the last marker handled decides: "#i" becomes the channel's name when the
        channel list gives a non-empty one (the whole text), else the channel index + 1;
        "#o" likewise with the aux list and the aux index; "#f" the aux index + 1. A template
        that is exactly "#GEQFrequency" becomes the centre frequency of the band (third-octave
        table, by aux count 10, 15 or 31; "20" for any other count). A band at or beyond the
        band count has no centre: the text becomes empty, with a warning line. A change posts
        the change message; an empty template does nothing. */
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
