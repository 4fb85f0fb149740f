/*
 * Gives a LED control its defaults, copying, XML form, inspector properties and web output, each
 * built on the same step of KControlBaseComponent. Three fields are shared by all of it: loading
 * and property edits fill the threshold, colour and invert flag, and saving, cloning and the web
 * entry read them back. Nothing here compares the control's value with the threshold; the three
 * values go out as data to the web script.
 */
#include "pages/KControlLedComponent.h"

#include "foundation/KLogger.h"
#include "foundation/KScriptText.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"
#include "pages/KControlWebEntry.h"
#include "pages/KPageXmlNames.h"

namespace
{
    constexpr int ledWidth = 70;
    constexpr int ledHeight = 30;

    // KgetPropertyData publishes under these numbers and KsetPropertyData switches on them, so
    // both must keep using the same ones.
    constexpr int ledPropertyThreshold = 29;
    constexpr int ledPropertyColour = 30;
    constexpr int ledPropertyInvert = 32;
}

KControlLedComponent::KControlLedComponent() = default;
KControlLedComponent::~KControlLedComponent() = default;

void KControlLedComponent::KobjectInitialize()
{
    threshold = 0;
    ledColour = {};
    reverse = false;

    KControlBaseComponent::KobjectInitialize();
    kclearOnlineState();
    // Runs after the base initialisation so that the LED's own size stands; the position is read
    // back and passed on unchanged.
    KsetComponentSizeAndPosition (KgetX(), KgetY(), ledWidth, ledHeight);
}

void KControlLedComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlBaseComponent::KobjectClone (clone, flag);

    // The base part has been handled by now, so a clone of another class misses only the LED
    // fields.
    auto* target = dynamic_cast<KControlLedComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlLedComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->threshold = threshold;
    target->ledColour = ledColour;
    target->reverse = reverse;
}

bool KControlLedComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KControlBaseComponent::KloadXMLAttribute (element))
        return false;

    threshold = kreadLeadingInteger (element, KPageXml::THRESHOLD, 0);
    ledColour = element.getStringAttribute (KPageXml::LED_COLOR);
    reverse = kreadBoolAttribute (element, KPageXml::REVERSE);
    return true;
}

// A value that is left out counts as success, so the chain goes on: threshold 0, colour "red" and
// no inversion add LED_COLOR alone.
bool KControlLedComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KControlBaseComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    // The colour is escaped: read back from a file it may hold any text.
    return (threshold == 0 || kwriteAttribute (stream, KPageXml::THRESHOLD, juce::String (threshold)))
        && (ledColour.isEmpty() || kwriteAttribute (stream, KPageXml::LED_COLOR, KUtility::KescapeXMLText (ledColour)))
        && (! reverse || kwriteAttribute (stream, KPageXml::REVERSE, KObjectXml::TRUE_TEXT));
}

bool KControlLedComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KControlBaseComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    const bool readOnly = ! (editFlag && editableFlag && KisEditable());
    list.KsetProperty (ledPropertyThreshold, readOnly, threshold);
    list.KsetProperty (ledPropertyColour, readOnly, ledColour);
    list.KsetProperty (ledPropertyInvert, readOnly, reverse);
    return true;
}

bool KControlLedComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // True ends the call here; only on false does the number reach the LED's own cases.
    if (KControlBaseComponent::KsetPropertyData (propertyNumber, value))
        return true;

    switch (propertyNumber)
    {
        case ledPropertyThreshold:
            threshold = (int) value;
            return kreportPropertyChange();

        case ledPropertyColour:
            // The comparison is case-sensitive, so "default" would be stored as a colour name. The
            // empty colour is the one KsaveXMLAttribute leaves out.
            ledColour = value.toString() == "DEFAULT" ? juce::String() : value.toString();
            return kreportPropertyChange();

        case ledPropertyInvert:
            reverse = (bool) value;
            return kreportPropertyChange();

        default:
            return false;
    }
}

bool KControlLedComponent::KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                                              int& pageIndex, int& objectCounter)
{
    // Taken before the base call, which receives the counter by reference: with objectCounter at 4
    // this entry is 4 and the counter moves on to 5.
    const int index = objectCounter++;
    const auto objectName = "K_" + juce::String (KgetComponentID());

    if (script != nullptr)
        KUtility::KwriteStringToStream (*script, KControlWebEntry::KopeningText (index, "Led", objectName));

    if (! KControlBaseComponent::KgenerateWebFiles (page, script, pageMap, pageIndex, objectCounter))
        return false;

    // Goes behind the base's properties, hence the leading comma, and closes the entry. The first
    // piece is wrapped in juce::String because two plain char pointers cannot be added.
    KUtility::KwriteStringToStream (*script, juce::String (",\nreverse:") + (reverse ? "true" : "false")
                                                 + ", threshold:" + juce::String (threshold)
                                                 + ", ledColor:\"" + KUtility::KescapeJavaScriptText (ledColour) + "\"\n"
                                                 + "\n};\n");

    const auto line = [&] (const char* tag, const char* partName, const juce::String& ending)
    {
        return KControlWebEntry::KelementLine (tag, "KLed" + KControlWebEntry::KclassPart (partName), objectName, partName, ending);
    };

    // Two elements stay open across lines: Obj, which holds the rest, and ValueHolder, which holds
    // the input. The input's ending closes ValueHolder and the second closing tag after Off closes
    // Obj, so moving a line or changing an ending unbalances the block.
    KUtility::KwriteStringToStream (*page, "   <!-- Led -->\n"
        + line ("div", "Obj", " >")
        + line ("div", "OnMask", "></div>")
        + line ("div", "OffMask", "></div>")
        + line ("div", "ValueHolder", ">")
        + line ("input", "Value", KisNonControllable() ? " type=\"text\" readonly></div>" : " type=\"text\" ></div>")
        + KControlWebEntry::KelementLine ("div", "KControlOff", objectName, "Off", "></div>\n   </div>"));
    return true;
}
