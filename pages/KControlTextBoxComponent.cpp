/*
 * Implements three sibling controls that edit text: a plain box, a box for control-logic values
 * and a script editor. Each derives directly from the base control and runs the base's step in
 * loading, saving and cloning before handling its own fields. Only the plain box writes web
 * output: it opens a script entry, lets the base fill in the common properties, closes the entry
 * and then adds the matching HTML.
 */
#include "pages/KControlTextBoxComponent.h"

#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"
#include "pages/KPageXmlNames.h"

namespace
{
    constexpr int textBoxWidth = 100;
    constexpr int textBoxHeight = 30;
    // The value for an absent MAX_ASCII, and the only one KsaveXMLAttribute leaves out: a limit of
    // 0 is written as 0.
    constexpr int textBoxNoLengthLimit = -1;

    // Shared by both boxes, which have no common class below the base control. The current
    // position is passed back in, so only the size changes.
    void textBoxTakeSize (KControlBaseComponent& control)
    {
        control.KsetComponentSizeAndPosition (control.KgetX(), control.KgetY(), textBoxWidth, textBoxHeight);
    }
}

//==============================================================================
void KControlTextBoxComponent::KobjectInitialize()
{
    // The base goes first, so that its defaults cannot replace the offline state and the size set
    // after it.
    KControlBaseComponent::KobjectInitialize();
    kclearOnlineState();
    textBoxTakeSize (*this);
}

void KControlTextBoxComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlBaseComponent::KobjectClone (clone, flag);

    // The box has no fields of its own to copy, so the cast only checks the class, after the
    // base's copy has run.
    if (dynamic_cast<KControlTextBoxComponent*> (clone) == nullptr)
        KUtility::KwriteLog (K_LOG_ERROR, "KControlTextBoxComponent::KobjectClone: Invalid object type!");
}

bool KControlTextBoxComponent::KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                                                  int& pageIndex, int& objectCounter)
{
    // Copied before the base receives the counter by reference, so the entry keeps its own index.
    const int index = objectCounter++;
    const auto objectName = "K_" + juce::String (KgetComponentID());

    // A missing stream is the base's to refuse; nothing is written to it before.
    if (script != nullptr)
        KUtility::KwriteStringToStream (*script, "G_objectList[" + juce::String (index) + "] =\n{\n");

    // A true answer also vouches for both streams, which are dereferenced without a test from here
    // on.
    if (! KControlBaseComponent::KgenerateWebFiles (page, script, pageMap, pageIndex, objectCounter))
        return false;

    // Closes the entry opened above; the base's common properties are all that lies between.
    KUtility::KwriteStringToStream (*script, "\n};\n");

    const juce::String indent ("   ");
    // Both branches of the choice end the input tag and close the ValueHolder div, so the divs
    // stay balanced; a control that cannot be operated only gains the word readonly. The space
    // after type="text" keeps that word apart, and the brackets are needed because + binds tighter
    // than the choice.
    KUtility::KwriteStringToStream (*page, indent + "<!-- Text Box -->\n"
        + indent + "<div class=\"KLedObject\" id=\"" + objectName + "_Obj\" >\n"
        + indent + "<div class=\"KLedOnMask\" id=\"" + objectName + "_OnMask\"></div>\n"
        + indent + "<div class=\"KLedOffMask\" id=\"" + objectName + "_OffMask\"></div>\n"
        + indent + "<div class=\"KLedValueHolder\" id=\"" + objectName + "_ValueHolder\">\n"
        + indent + "<input class=\"KLedValue\" id=\"" + objectName + "_Value\" type=\"text\" "
                 + (KisNonControllable() ? "readonly></div>\n" : "></div>\n")
        + indent + "<div class=\"KControlOff\" id=\"" + objectName + "_Off\"></div>\n"
        + indent + "</div>\n");
    return true;
}

//==============================================================================
void KControlCTLTextBoxComponent::KobjectInitialize()
{
    valueType = 0;
    hexConversion = 0;
    maximumLength = textBoxNoLengthLimit;
    KControlBaseComponent::KobjectInitialize();
    kclearOnlineState();
    textBoxTakeSize (*this);
}

void KControlCTLTextBoxComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlBaseComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KControlCTLTextBoxComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlCTLTextBoxComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->valueType = valueType;
    target->hexConversion = hexConversion;
    target->maximumLength = maximumLength;
}

bool KControlCTLTextBoxComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KControlBaseComponent::KloadXMLAttribute (element))
        return false;

    // The three numbers are taken as read, without a mask or a range: a TEXT_VT of 9 stays 9 and
    // is saved as 9.
    valueType = kreadLeadingInteger (element, KPageXml::TEXT_VT, 0);
    hexConversion = kreadLeadingInteger (element, KPageXml::HEX_CONV, 0);
    maximumLength = kreadLeadingInteger (element, KPageXml::MAX_ASCII, textBoxNoLengthLimit);
    return true;
}

bool KControlCTLTextBoxComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    // Each attribute is left out at exactly the default that KloadXMLAttribute gives for an absent
    // one. The two must change together, or an unwritten value would come back as another.
    return KControlBaseComponent::KsaveXMLAttribute (stream, b, c)
        && (valueType == 0 || kwriteAttribute (stream, KPageXml::TEXT_VT, juce::String (valueType)))
        && (hexConversion == 0 || kwriteAttribute (stream, KPageXml::HEX_CONV, juce::String (hexConversion)))
        && (maximumLength == textBoxNoLengthLimit || kwriteAttribute (stream, KPageXml::MAX_ASCII, juce::String (maximumLength)));
}

//==============================================================================
void KControlCTLTextEditorComponent::KobjectInitialize()
{
    // A new editor starts with true, but loading a page replaces it with what the element says.
    // Unlike the boxes, the editor sets neither a size nor the offline state of its own.
    loadFromFile = true;
    KControlBaseComponent::KobjectInitialize();
}

void KControlCTLTextEditorComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlBaseComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KControlCTLTextEditorComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlCTLTextEditorComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->loadFromFile = loadFromFile;
}

bool KControlCTLTextEditorComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KControlBaseComponent::KloadXMLAttribute (element))
        return false;

    // Absent must mean false here, not the true of a new editor: KsaveXMLAttribute writes nothing
    // for false, so a default of true would switch the flag back on at each load.
    loadFromFile = element.getStringAttribute (KPageXml::LOAD_FILE) == KObjectXml::TRUE_TEXT;
    return true;
}

bool KControlCTLTextEditorComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KControlBaseComponent::KsaveXMLAttribute (stream, b, c)
        && (! loadFromFile || kwriteAttribute (stream, KPageXml::LOAD_FILE, KObjectXml::TRUE_TEXT));
}

//==============================================================================
// Neither control-logic control has a web form: without the entry frame around them, their
// common properties would be lines no page script can read.

bool KControlCTLTextBoxComponent::KgenerateWebFiles (juce::OutputStream*, juce::OutputStream*, KWebParameterPageMap&, int&, int&)
{
    // The parameters are unnamed and stay untouched, so the object counter does not move and this
    // control takes no index in G_objectList.
    return kskipWebEntry ("KControlCTLTextBoxComponent");
}

bool KControlCTLTextEditorComponent::KgenerateWebFiles (juce::OutputStream*, juce::OutputStream*, KWebParameterPageMap&, int&, int&)
{
    return kskipWebEntry ("KControlCTLTextEditorComponent");
}
