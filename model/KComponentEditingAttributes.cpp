/*
 * Turns the stored window geometry into one XML element and back, leaving defaults out of the file
 * because loading restores them. Saving stops at the first failed write and returns false.
 */
#include "model/KComponentEditingAttributes.h"

#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"
#include "model/KPlacementLimits.h"

KComponentEditingAttributes::KComponentEditingAttributes() = default;
KComponentEditingAttributes::~KComponentEditingAttributes() = default;

// Assigns all five fields, so an attribute missing from the element resets an earlier value to its
// default.
bool KComponentEditingAttributes::KloadXMLAttribute (const juce::XmlElement& element)
{
    x = KUtility::KreadPlacementAttribute (element, KObjectXml::X);
    y = KUtility::KreadPlacementAttribute (element, KObjectXml::Y);
    width = KUtility::KreadPlacementAttribute (element, KObjectXml::WIDTH);
    height = KUtility::KreadPlacementAttribute (element, KObjectXml::HEIGHT);
    scale = element.getDoubleAttribute (KObjectXml::SCALE, 1.0);
    return true;
}

bool KComponentEditingAttributes::KsaveXML (juce::OutputStream& stream, int, int b, int c)
{
    // The attributes go out while the start tag is still open, so they must precede the ">".
    return KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KObjectXml::EDIT_ATTR)
        && KsaveXMLAttribute (stream, b, c)
        && KUtility::KwriteStringToStream (stream, ">")
        && KUtility::KwriteStringToStream (stream, juce::String ("\n</") + KObjectXml::EDIT_ATTR + ">");
}

bool KComponentEditingAttributes::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KBaseObject::KsaveXMLAttribute (stream, b, c))
        return false;

    const std::pair<const char*, int> numbers[] = {
        { KObjectXml::X, x }, { KObjectXml::Y, y }, { KObjectXml::WIDTH, width }, { KObjectXml::HEIGHT, height } };

    for (const auto& [name, value] : numbers)
        if (value > 0 && ! kwriteAttribute (stream, name, juce::String (value)))
            return false;

    // At 1.0 this succeeds without writing, and loading supplies 1.0 again; 0.75 is written.
    return scale >= 1.0 || kwriteAttribute (stream, KObjectXml::SCALE, juce::String (scale));
}

bool KComponentEditingAttributes::KsetPosition (int newX, int newY)
{
    // Compared before the assignments, which would otherwise hide the change: 10, 20 to 10, 25
    // gives true.
    const bool changed = newX != x || newY != y;
    x = newX;
    y = newY;
    return changed;
}
