/*
 * Supplies the default behaviour of the object tree: loading accepts an element without reading
 * it, saving writes the ID attribute and ends the start tag, and DXF drawing writes nothing but
 * reports success. The general entry points forward to the virtual attribute and colour versions,
 * so a subclass that overrides only those is still reached. Views are built by the factory and
 * handed to the caller.
 */
#include "model/KBaseObject.h"

#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"

KBaseObject::KBaseObject() = default;
KBaseObject::~KBaseObject() = default;

void KBaseObject::KobjectInitialize()
{
    displayOrder = -1;
    guiObjectID = kNoObjectID;
    keepFlag = false;
}

void KBaseObject::KobjectClone (KBaseObject* clone, bool)
{
    if (clone == nullptr)
        return;

    // Object ID, parent and keep flag are not copied; the clone keeps its own.
    clone->guiObjectID = guiObjectID;
    clone->componentID = componentID;
    clone->displayOrder = displayOrder;
}

bool KBaseObject::KloadXML (const juce::XmlElement& element)
{
    return KloadXMLAttribute (element);
}

bool KBaseObject::KloadXMLAttribute (const juce::XmlElement&)
{
    return true;
}

bool KBaseObject::KsaveXML (juce::OutputStream& stream, int, int b, int c)
{
    // KsaveXMLAttribute is virtual, so the attributes of subclasses land before the bracket; a
    // failed write leaves the bracket out.
    return KsaveXMLAttribute (stream, b, c) && KUtility::KwriteStringToStream (stream, ">");
}

bool KBaseObject::KsaveXMLAttribute (juce::OutputStream& stream, int, int)
{
    return kwriteAttribute (stream, KObjectXml::DEF_ID, juce::String (objectID));
}

bool KBaseObject::KgetPropertyData (KObjectPropertyList& list, bool, bool)
{
    list.KsetProperty (0, true, (int) componentID);
    return true;
}

bool KBaseObject::KsetPropertyData (int, const juce::var&)
{
    return false;
}

bool KBaseObject::KexportDXF (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size, int& handleCounter)
{
    return KexportDXFColoured (stream, origin, size, handleCounter, 0xff000000);
}

bool KBaseObject::KexportDXFColoured (juce::OutputStream&, juce::Point<int>&, const juce::Point<int>&, int&, juce::uint32)
{
    return true;
}

void KBaseObject::KsetObjectID (int newObjectID)
{
    objectID = newObjectID;
}

KGUIComponent* KBaseObject::KcreateGUIComponent (KBaseObject* viewParent)
{
    if (guiObjectID == kNoObjectID)
        return nullptr;

    std::unique_ptr<KBaseObject> built (KcreateObject (guiObjectID, viewParent, this));
    if (built == nullptr)
        return nullptr;

    if (auto* view = built->KasGUIComponent())
    {
        // Released only once the cast has succeeded; without this the pointer returned would refer
        // to a deleted view.
        built.release();
        return view;
    }

    return nullptr; // something that is no view: deleted here
}

bool KBaseObject::kwriteAttribute (juce::OutputStream& stream, const char* name, const juce::String& value)
{
    return KUtility::KwriteStringToStream (stream, juce::String (" ") + name + "=\"" + value + "\"");
}

bool KBaseObject::kreadBoolAttribute (const juce::XmlElement& element, const char* name)
{
    // A missing attribute gives an empty text and so reads as false.
    return element.getStringAttribute (name) == KObjectXml::TRUE_TEXT;
}
