/*
 * Binds each small library to the record class it creates. Every kloadComponentDefinition makes
 * one empty record, hands it over together with the element and a class name, and returns the
 * result of the inherited kloadStandardDefinition. Reading, refusing, logging and adding therefore
 * happen in one shared place, and a library differs from its neighbours in its record class and
 * its log name. Only the Calvoria library carries state of its own, a manager pointer that it
 * passes to each record.
 */
#include "definitions/KSmallDefinitionLibraries.h"

#include "definitions/KAWDSPModuleDefinition.h"
#include "definitions/KCalvoriaDeviceDefinition.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KSmallDefinitions.h"

KIODefinitionLibrary::KIODefinitionLibrary() = default;
KIODefinitionLibrary::~KIODefinitionLibrary() = default;

bool KIODefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    // The record moves into the standard load as a unique_ptr, so this method has nothing to
    // delete whatever the outcome. The name is a plain literal used for the log line; nothing ties
    // it to the class, so renaming the class means changing it here too.
    return kloadStandardDefinition (std::make_unique<KIODefinition>(), element, "KIODefinitionLibrary");
}

KLinkDefinitionLibrary::KLinkDefinitionLibrary() = default;
KLinkDefinitionLibrary::~KLinkDefinitionLibrary() = default;

bool KLinkDefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    return kloadStandardDefinition (std::make_unique<KLinkDefinition>(), element, "KLinkDefinitionLibrary");
}

KControlDefinitionLibrary::KControlDefinitionLibrary() = default;
KControlDefinitionLibrary::~KControlDefinitionLibrary() = default;

bool KControlDefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    // Every instance of this class logs under the same name, so a refusal line alone does not tell
    // which of the control libraries met the bad element.
    return kloadStandardDefinition (std::make_unique<KControlDefinition>(), element, "KControlDefinitionLibrary");
}

KContainerDefinitionLibrary::KContainerDefinitionLibrary() = default;
KContainerDefinitionLibrary::~KContainerDefinitionLibrary() = default;

bool KContainerDefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    return kloadStandardDefinition (std::make_unique<KContainerDefinition>(), element, "KContainerDefinitionLibrary");
}

KEditorDefinitionLibrary::KEditorDefinitionLibrary() = default;
KEditorDefinitionLibrary::~KEditorDefinitionLibrary() = default;

bool KEditorDefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    return kloadStandardDefinition (std::make_unique<KEditorDefinition>(), element, "KEditorDefinitionLibrary");
}

KMiniPanelDefinitionLibrary::KMiniPanelDefinitionLibrary() = default;
KMiniPanelDefinitionLibrary::~KMiniPanelDefinitionLibrary() = default;

bool KMiniPanelDefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    return kloadStandardDefinition (std::make_unique<KMiniPanelDefinition>(), element, "KMiniPanelDefinitionLibrary");
}

KDSPDefinitionLibrary::KDSPDefinitionLibrary() = default;
KDSPDefinitionLibrary::~KDSPDefinitionLibrary() = default;

bool KDSPDefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    return kloadStandardDefinition (std::make_unique<KDSPModuleDefinition>(), element, "KDSPDefinitionLibrary");
}

KCTLDefinitionLibrary::KCTLDefinitionLibrary() = default;
KCTLDefinitionLibrary::~KCTLDefinitionLibrary() = default;

bool KCTLDefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    // The same record class as in KDSPDefinitionLibrary; the log name is what differs. A change to
    // how KDSPModuleDefinition reads its element therefore affects both libraries.
    return kloadStandardDefinition (std::make_unique<KDSPModuleDefinition>(), element, "KCTLDefinitionLibrary");
}

KSystemComponentDefinitionLibrary::KSystemComponentDefinitionLibrary() = default;
KSystemComponentDefinitionLibrary::~KSystemComponentDefinitionLibrary() = default;

bool KSystemComponentDefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    return kloadStandardDefinition (std::make_unique<KSystemComponentDefinition>(), element, "KSystemComponentDefinitionLibrary");
}

// The pointer is stored as given, null included, and is not used here; it has to stay valid for as
// long as definitions are loaded.
KCalvoriaDeviceDefinitionLibrary::KCalvoriaDeviceDefinitionLibrary (KDefinitionLibraryManager* ownerManager)
    : owner (ownerManager)
{
}

KCalvoriaDeviceDefinitionLibrary::~KCalvoriaDeviceDefinitionLibrary() = default;

bool KCalvoriaDeviceDefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    // The record needs the manager before it reads the element, because its device model is looked
    // up during that load.
    return kloadStandardDefinition (std::make_unique<KCalvoriaDeviceDefinition> (owner), element, "KCalvoriaDeviceDefinitionLibrary");
}

KAWDSPDefinitionLibrary::KAWDSPDefinitionLibrary() = default;
KAWDSPDefinitionLibrary::~KAWDSPDefinitionLibrary() = default;

bool KAWDSPDefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    return kloadStandardDefinition (std::make_unique<KAWDSPModuleDefinition>(), element, "KAWDSPDefinitionLibrary");
}
