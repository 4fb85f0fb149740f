/*
 * Holds a label's text and the template it can be derived from, and passes them through XML, the
 * inspector, a drawing and the web page. KexpandDynamicLabelText writes its result to labelText
 * and leaves the template whole, so the same label can be expanded again with other indices. Both
 * exports read labelText alone, so a label with a template has to be expanded before them to show
 * its value.
 */
#include "pages/KDrawingLabelComponent.h"

#include "export/KDXFEntityWriters.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"

#include <cstring>
#include <iterator>

namespace
{
    constexpr const char* labelChannelMarker = "#i";
    constexpr const char* labelAuxMarker = "#o";
    constexpr const char* labelBandMarker = "#f";
    // None of the three short markers occurs inside this one, so a template that is just this text
    // passes their branches without effect.
    constexpr const char* labelFrequencyMarker = "#GEQFrequency";

    // Third-octave centre frequencies of a graphic equaliser.
    const char* const labelCentreFrequencies[] = {
        "20", "25", "31.5", "40", "50", "63", "80", "100", "125", "160", "200", "250", "315", "400", "500", "630",
        "800", "1K", "1.25K", "1.6K", "2K", "2.5K", "3.15K", "4K", "5K", "6.3K", "8K", "10K", "12.5K", "16K", "20K"
    };

    constexpr const char* labelTextAttribute = "LABEL_TEXT";
    constexpr const char* labelTemplateAttribute = "DYNAMIC_LABEL_TEXT";
    constexpr int labelPropertyText = 33;
    constexpr juce::uint16 labelCornerSize = 4;

    /** The table entry of a band: octave bands take every third centre from 31.5, two-thirds
        bands every second from 25, third-octave bands each one. -1 for a band the expansion
        does not have (at or beyond the band count, or below 0). */
    int labelFrequencyIndex (int auxCount, int auxIndex)
    {
        // False for a negative index as well as for one at or beyond the count.
        const bool isBand = juce::isPositiveAndBelow (auxIndex, auxCount);
        switch (auxCount)
        {
            // Band 0 gives entry 2, "31.5"; band 5 gives 17, "1K"; band 9 gives 29, "16K".
            case 10: return isBand ? 3 * auxIndex + 2 : -1;
            // Band 0 gives entry 1, "25", and band 14 gives 29, "16K".
            case 15: return isBand ? 2 * auxIndex + 1 : -1;
            case 31: return isBand ? auxIndex : -1;
            // isBand plays no part here: another count yields entry 0 even for an index outside
            // it.
            default: return 0;
        }
    }

    /** The template with its first occurrence of the marker replaced. */
    juce::String labelReplaceFirst (const juce::String& text, const char* marker, const juce::String& replacement)
    {
        // The marker must be in the text, which the callers check with contains. Otherwise indexOf
        // gives -1 and the result would be the replacement followed by the text without its
        // beginning. For "Ch #i" and "3" the marker is at 3, so "Ch " and "3" are joined.
        const int at = text.indexOf (marker);
        return text.substring (0, at) + replacement + text.substring (at + (int) std::strlen (marker));
    }

    /** The name of the list's entry when it is a non-empty text, else the template with the
        marker replaced by the index + 1. */
    juce::String labelNameOrNumber (const juce::String& text, const char* marker, int index, const juce::StringArray* names)
    {
        // A name replaces the whole template, not just the marker: with index 2, "Ch #i" becomes
        // "Vocal" if that is the entry's name, else "Ch 3". A null list, an index outside it and
        // an empty name all lead to the number.
        if (names != nullptr && juce::isPositiveAndBelow (index, names->size()) && (*names)[index].isNotEmpty())
            return (*names)[index];

        return labelReplaceFirst (text, marker, juce::String (index + 1));
    }
}

KDrawingLabelComponent::KDrawingLabelComponent() = default;
KDrawingLabelComponent::~KDrawingLabelComponent() = default;

void KDrawingLabelComponent::KobjectInitialize()
{
    labelText.clear();
    kinitialiseDrawing (kShapeOptionFlags, 60, 20);
}

void KDrawingLabelComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KExpandableComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KDrawingLabelComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDrawingLabelComponent::KobjectClone: Invalid object type!");
        return;
    }

    // Both texts are needed: the clone shows the current text and can still be expanded for its
    // own place.
    target->labelText = labelText;
    target->dynamicLabelText = dynamicLabelText;
}

void KDrawingLabelComponent::KexpandDynamicLabelText (int auxCount, int channelIndex, int auxIndex,
                                                      const juce::StringArray* channelNames, const juce::StringArray* auxNames)
{
    if (dynamicLabelText.isEmpty())
        return;

    // Each step below starts again from the template. With "#i/#o", channel index 0, aux index 1
    // and no names, the first step makes "1/#o" and the second overwrites it with "#i/2".
    bool changed = false;

    if (dynamicLabelText.contains (labelChannelMarker))
    {
        labelText = labelNameOrNumber (dynamicLabelText, labelChannelMarker, channelIndex, channelNames);
        changed = true;
    }

    if (dynamicLabelText.contains (labelAuxMarker))
    {
        labelText = labelNameOrNumber (dynamicLabelText, labelAuxMarker, auxIndex, auxNames);
        changed = true;
    }

    if (dynamicLabelText.contains (labelBandMarker))
    {
        // auxNames is not consulted for a band: aux index 4 gives "5" whether or not the list has
        // a name there.
        labelText = labelReplaceFirst (dynamicLabelText, labelBandMarker, juce::String (auxIndex + 1));
        changed = true;
    }

    // Compared as a whole, so a template with further text around this marker is not replaced.
    if (dynamicLabelText == labelFrequencyMarker)
    {
        // A band the equaliser does not have would read past the table: it gets no text.
        const int entry = labelFrequencyIndex (auxCount, auxIndex);
        // Entry -1 fails this test, for example aux index 15 of 15.
        if (juce::isPositiveAndBelow (entry, (int) std::size (labelCentreFrequencies)))
        {
            labelText = labelCentreFrequencies[entry];
        }
        else
        {
            // Emptied so that the copy does not go on showing the text it had before.
            labelText.clear();
            KUtility::KwriteLogText (K_LOG_WARNING, "KDrawingLabelComponent::KexpandDynamicLabelText: no centre frequency for band "
                                                        + juce::String (auxIndex) + " of " + juce::String (auxCount));
        }

        // Sent in both cases, since an emptied text must be redrawn too.
        KsendChangeNotification();
        return;
    }

    // A template without a marker, such as "Main", is not copied: labelText stays as it was and no
    // message is sent.
    if (changed)
        KsendChangeNotification();
}

bool KDrawingLabelComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KExpandableComponent::KloadXMLAttribute (element))
        return false;

    labelText = KUtility::KreadLineTextAttribute (element, labelTextAttribute);
    dynamicLabelText = KUtility::KreadLineTextAttribute (element, labelTemplateAttribute);

    // Labels of earlier files carry their text as NAME.
    if (labelText.isEmpty())
        labelText = KUtility::KreadLineTextAttribute (element, KObjectXml::NAME);

    return true;
}

bool KDrawingLabelComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    // An empty text counts as success without a write, so the chain goes on to the next attribute.
    return KExpandableComponent::KsaveXMLAttribute (stream, b, c)
        && (labelText.isEmpty() || kwriteAttribute (stream, labelTextAttribute, KUtility::KescapeXMLText (labelText)))
        && (dynamicLabelText.isEmpty() || kwriteAttribute (stream, labelTemplateAttribute, KUtility::KescapeXMLText (dynamicLabelText)));
}

bool KDrawingLabelComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    const bool readOnly = kisPropertyReadOnly (editFlag, editableFlag);
    if (! KSizableComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    list.KsetProperty (labelPropertyText, readOnly, labelText);
    return true;
}

bool KDrawingLabelComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (KSizableComponent::KsetPropertyData (propertyNumber, value))
        return true;

    if (propertyNumber != labelPropertyText)
        return false;

    // The template is not touched, so a later expansion that finds a marker in it replaces this
    // edit.
    labelText = value.toString();
    return kreportPropertyChange();
}

bool KDrawingLabelComponent::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                                                 int& handleCounter, juce::uint32)
{
    // The caller's colour is unused and the base gets kDXFNoColour; the label's own three colours
    // are applied below.
    if (! KSizableComponent::KexportDXFColoured (stream, origin, size, handleCounter, KUtility::kDXFNoColour))
        return false;

    const int px = kgetDrawingLeft (origin), py = kgetDrawingTop (origin);
    // Fill, outline and text are written in this order so that the fill does not cover the others
    // where entities are drawn in file order.
    KUtility::KwriteDXFHatchRectangle (stream, handleCounter, px, py, KgetWidth(), KgetHeight(), labelCornerSize,
                                       kgetDXFColour (KgetComponentColour()));
    KUtility::KwriteDXFRoundedRectangle (stream, handleCounter, px, py, KgetWidth(), KgetHeight(), labelCornerSize,
                                         kgetDXFColour (KgetBorderColour()));
    // The cast follows the division, so the halving is done in the type that KgetFontSize returns.
    KUtility::KwriteDXFMText (stream, handleCounter, labelText, KgetWidth(), KgetHeight(), (float) (KgetFontSize() / 2), 5,
                              kgetDXFColour (KgetTextColour()), px, py);
    return true;
}

bool KDrawingLabelComponent::KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                                                int& pageIndex, int& objectCounter)
{
    // Already carries its double quotes, so the properties below add none.
    const auto text = kgetWebText (labelText, true);
    const auto name = kgetWebObjectName();

    // The name element is written empty; the text itself goes into the script entry. For component
    // 12 the ids are K_12_Obj and K_12_Name.
    return kwriteWebEntry (page, script, pageMap, pageIndex, objectCounter, "Label", "objLabel:" + text + ", labelText:" + text,
                           "   <!-- Label -->\n"
                           "   <div class=\"KLabelObject\" id=\"" + name + "_Obj\" >\n"
                           "   <div class=\"KLabelName\" id=\"" + name + "_Name\"></div>\n"
                           "   </div>\n");
}
