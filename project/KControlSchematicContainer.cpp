/*
 * Holds the settings of a schematic container and carries them to and from XML. Loading and saving
 * let the document container handle its own attributes first and stop if that fails. The I/O
 * buffer maximum and the driver list are then read or written here, in matching forms. The editor
 * comes from a factory by a fixed object number.
 */
#include "project/KControlSchematicContainer.h"

#include "definitions/KDefinitionXmlReading.h"
#include "project/KProjectXmlForms.h"
#include "project/KProjectXmlNames.h"

namespace
{
    constexpr int controlSchematicContainerKind = 3;
    constexpr int controlSchematicEditorObjectID = 220017;
    constexpr int controlSchematicContainerMask = 1 << 8;
}

KControlSchematicContainer::KControlSchematicContainer()
{
    KsetContainerKind (controlSchematicContainerKind);
    KsetAcceptedChildTags ({ KProjectXml::COMPONENT });
    KsetContainerFlags (true, false);
}

KControlSchematicContainer::~KControlSchematicContainer()
{
    installedDrivers.clear();
}

bool KControlSchematicContainer::KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors)
{
    // Set before the factory is asked, so the caller gets the layout code even when no editor can
    // be made.
    layoutCode = kControlSchematicEditorLayout;
    return kcreateEditorFromFactory (controlSchematicEditorObjectID, parentView, editors);
}

bool KControlSchematicContainer::KacceptsContainerMask (int mask)
{
    // One shared bit is enough: mask 264 (256 + 8) is accepted because bit 8 is set, while 255 has
    // only bits 0 to 7 and is refused.
    return (mask & controlSchematicContainerMask) != 0;
}

bool KControlSchematicContainer::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KDocumentContainer::KloadXMLAttribute (element))
        return false;

    maximumIOBuffer = KDefinitionXml::KgetIntegerAttribute (element, KProjectXml::MAX_IO_BUF, 0);
    // The list is replaced, not extended, so loading again does not pile up drivers.
    installedDrivers = KDefinitionXml::KsplitIntegerList (element.getStringAttribute (KProjectXml::INSTALLED_DRIVERS));
    return true;
}

bool KControlSchematicContainer::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KProjectXml::KwriteElement (stream, KProjectXml::CTL_SCHEMATIC,
                                       [&] { return KDocumentContainer::KsaveXML (stream, a, b, c); });
}

bool KControlSchematicContainer::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! (KDocumentContainer::KsaveXMLAttribute (stream, b, c)
           && kwriteAttribute (stream, KProjectXml::MAX_IO_BUF, juce::String (maximumIOBuffer))))
        return false;

    // An empty list writes no attribute at all, and that counts as success.
    if (installedDrivers.isEmpty())
        return true;

    juce::StringArray drivers;
    for (int id : installedDrivers)
        drivers.add (juce::String (id));

    // Joined with single spaces for the loader to split again: the numbers 3 and 12 become "3 12",
    // in list order.
    return kwriteAttribute (stream, KProjectXml::INSTALLED_DRIVERS, drivers.joinIntoString (" "));
}
