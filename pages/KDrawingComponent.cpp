/*
 * Gives the passive page items their shared initialisation, saving, inspector and web output. A
 * kind calls kinitialiseDrawing from its own KobjectInitialize, and passes its script properties
 * and HTML block to kwriteWebEntry, which sets them around the sizable base's output. Script entry
 * and HTML elements match through one stem, so both take it from kgetWebObjectName.
 */
#include "pages/KDrawingComponent.h"

#include "foundation/KScriptText.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"

KDrawingComponent::KDrawingComponent() = default;
KDrawingComponent::~KDrawingComponent() = default;

void KDrawingComponent::KobjectInitialize()
{
    KExpandableComponent::KobjectInitialize();
    KaddOptionFlags (kItemOptionFlags);
}

bool KDrawingComponent::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    // The chain stops at the first failed write, so false can leave the element without its
    // closing tag.
    return KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KObjectXml::COMPONENT_ELEMENT)
        && KDragableComponent::KsaveXML (stream, a, b, c)
        && KUtility::KwriteStringToStream (stream, juce::String ("\n</") + KObjectXml::COMPONENT_ELEMENT + ">");
}

bool KDrawingComponent::kexportDXFBox (juce::OutputStream&, const juce::Point<int>&, int&)
{
    return true;
}

void KDrawingComponent::kinitialiseDrawing (juce::uint32 optionFlags, int defaultWidth, int defaultHeight)
{
    KExpandableComponent::KobjectInitialize();
    KaddOptionFlags (optionFlags);
    // Comes after the initialisation, since KgetX and KgetY must return the place set there.
    KsetComponentSizeAndPosition (KgetX(), KgetY(), defaultWidth, defaultHeight);
}

bool KDrawingComponent::kisPropertyReadOnly (bool editFlag, bool editableFlag) const
{
    return ! (editFlag && editableFlag && KisEditable());
}

bool KDrawingComponent::kreportPropertyChange()
{
    KsetModifiedAndNotifyParent (true);
    return true;
}

juce::int32 KDrawingComponent::kreadIntegerAttribute (const juce::XmlElement& element, const char* name, juce::int32 absent)
{
    // A present but empty attribute is still parsed; the default replaces only a missing one.
    return element.hasAttribute (name) ? KUtility::KparseLeadingInteger (element.getStringAttribute (name)) : absent;
}

juce::String KDrawingComponent::kgetWebObjectName() const
{
    return "K_" + juce::String ((juce::uint32) KgetComponentID());
}

juce::String KDrawingComponent::kgetWebEntryOpening (int index, const juce::String& objectType) const
{
    // The name goes between plain quotes because K_ and digits need no escaping.
    return "G_objectList[" + juce::String (index) + "] =\n{\n"
         + "objType:" + kgetWebText (objectType) + ", objName:\"" + kgetWebObjectName() + "\", \n";
}

juce::String KDrawingComponent::kgetWebText (const juce::String& text, bool oneLine)
{
    // Line feeds are replaced before escaping, while they are still raw characters.
    return "\"" + KUtility::KescapeJavaScriptText (oneLine ? KUtility::KreplaceNewLinesWithSpaces (text) : text) + "\"";
}

bool KDrawingComponent::kwriteWebEntry (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                                        int& pageIndex, int& objectCounter, const juce::String& objectType,
                                        const juce::String& ownProperties, const juce::String& htmlBlock)
{
    // Taken before the base call, which gets the same counter by reference: at 7, this entry is 7
    // and the base sees 8.
    const int index = objectCounter++;

    if (script != nullptr)
        KUtility::KwriteStringToStream (*script, kgetWebEntryOpening (index, objectType));

    if (! KSizableComponent::KgenerateWebFiles (page, script, pageMap, pageIndex, objectCounter))
        return false;

    // The own properties are the last in the object, so they need no trailing comma.
    KUtility::KwriteStringToStream (*script, ownProperties + "\n};\n");
    KUtility::KwriteStringToStream (*page, htmlBlock);
    return true;
}

juce::String KDrawingComponent::kgetWebSingleElement (const char* comment, const char* className) const
{
    return juce::String ("   <!-- ") + comment + " -->\n"
         + "   <div class=\"" + className + "\" id=\"" + kgetWebObjectName() + "_Obj\" ></div>\n";
}
