#include "definitions/KDefinitionLibraryManager.h"

#include "definitions/KHardwareDefinitionLibraries.h"
#include "definitions/KObjectDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinitionLibrary.h"
#include "definitions/KPlainDefinitionLibrary.h"
#include "definitions/KSmallDefinitionLibraries.h"
#include "foundation/KLogger.h"

#include <iterator>

namespace
{
    // The library of each member. A kind that gets its own library class replaces its
    // stand-in here; its typed operations then reach it through KgetLibrary. The device
    // libraries get the manager, in which their definitions look up models, processors and
    // IO boards while they load.
    std::unique_ptr<KObjectDefinitionLibrary> createLibrary (KDefinitionLibraryMember member, KDefinitionLibraryManager* manager)
    {
        switch (member)
        {
            case K_LIBRARY_IO:                  return std::make_unique<KIODefinitionLibrary>();
            case K_LIBRARY_LINK:                return std::make_unique<KLinkDefinitionLibrary>();
            case K_LIBRARY_DEVICE_MODEL:        return std::make_unique<KDeviceModelDefinitionLibrary>();
            case K_LIBRARY_DEVICE_PROCESSOR:    return std::make_unique<KDeviceProcessorDefinitionLibrary>();
            case K_LIBRARY_IO_BOARD:            return std::make_unique<KIOBoardDefinitionLibrary>();
            case K_LIBRARY_CONTROL:             return std::make_unique<KControlDefinitionLibrary>();
            case K_LIBRARY_CONTAINER:           return std::make_unique<KContainerDefinitionLibrary>();
            case K_LIBRARY_EDITOR:              return std::make_unique<KEditorDefinitionLibrary>();
            case K_LIBRARY_MINI_PANEL:          return std::make_unique<KMiniPanelDefinitionLibrary>();
            case K_LIBRARY_AW_DSP:              return std::make_unique<KAWDSPDefinitionLibrary>();
            case K_LIBRARY_DSP:                 return std::make_unique<KDSPDefinitionLibrary>();
            case K_LIBRARY_CTL:                 return std::make_unique<KCTLDefinitionLibrary>();
            case K_LIBRARY_SYSTEM_COMPONENT:    return std::make_unique<KSystemComponentDefinitionLibrary>();
            case K_LIBRARY_CALVORIA_DEVICE:     return std::make_unique<KCalvoriaDeviceDefinitionLibrary> (manager);
            case K_LIBRARY_PEMBRA_DEVICE:       return std::make_unique<KPembraDeviceDefinitionLibrary> (manager);
            case K_LIBRARY_THIRD_PARTY_CONTROL: return std::make_unique<KControlDefinitionLibrary>();
            case K_LIBRARY_GENERIC_CONTROL:     return std::make_unique<KControlDefinitionLibrary>();
            case K_LIBRARY_GENERIC_PROTOCOL:    return std::make_unique<KPlainDefinitionLibrary> ("KGenericProtocolDefinitionLibrary");
            case K_LIBRARY_LUA_DRIVER:          return std::make_unique<KPlainDefinitionLibrary> ("KLuaDeviceDriverDefinitionLibrary");
            case K_NUM_DEFINITION_LIBRARIES:    break;
        }

        jassertfalse;
        return {};
    }

    struct CompiledInDocument
    {
        const char* resourceName;
        KDefinitionLibraryMember library;
    };

    // Load order. Device models, processors and IO boards come before the devices, whose
    // records look them up while they load.
    constexpr CompiledInDocument kCompiledInDocuments[] = {
        { "KelvanIOConf_xml",                      K_LIBRARY_IO },
        { "KelvanLinkConf_xml",                    K_LIBRARY_LINK },
        { "KelvanDeviceModelComponentConf_xml",    K_LIBRARY_DEVICE_MODEL },
        { "KelvanDeviceProcessorConf_xml",         K_LIBRARY_DEVICE_PROCESSOR },
        { "KelvanIOBoardConf_xml",                 K_LIBRARY_IO_BOARD },
        { "KelvanControlComponentConf_xml",        K_LIBRARY_CONTROL },
        { "KelvanContainerConf_xml",               K_LIBRARY_CONTAINER },
        { "KelvanEditorConf_xml",                  K_LIBRARY_EDITOR },
        { "KelvanMiniPanelConf_xml",               K_LIBRARY_MINI_PANEL },
        { "KelvanAWDSPComponentConf_xml",          K_LIBRARY_AW_DSP },
        { "KelvanDSPComponentConf_xml",            K_LIBRARY_DSP },
        { "KelvanCTLComponentConf_xml",            K_LIBRARY_CTL },
        { "KelvanSystemComponentConf_xml",         K_LIBRARY_SYSTEM_COMPONENT },
        { "KelvanCalvoriaDeviceComponentConf_xml", K_LIBRARY_CALVORIA_DEVICE },
        { "KelvanPembraDeviceComponentConf_xml",   K_LIBRARY_PEMBRA_DEVICE },
        { "Kelvan3rdPartyDeviceConf_xml",          K_LIBRARY_PEMBRA_DEVICE },
        { "Kelvan3rdPartyControlComponentConf_xml", K_LIBRARY_THIRD_PARTY_CONTROL },
        { "KelvanGenericControlComponentConf_xml", K_LIBRARY_GENERIC_CONTROL },
        { "KelvanGenericProtocolConf_xml",         K_LIBRARY_GENERIC_PROTOCOL },
    };

    constexpr const char* kCustomGenericProtocolFile = "CustomGenericProtocolConf.xml";

    constexpr KDefinitionLibraryMember kLookupByIDOrder[] = {
        K_LIBRARY_DSP, K_LIBRARY_PEMBRA_DEVICE, K_LIBRARY_CALVORIA_DEVICE, K_LIBRARY_SYSTEM_COMPONENT,
        K_LIBRARY_CONTROL, K_LIBRARY_THIRD_PARTY_CONTROL, K_LIBRARY_GENERIC_CONTROL, K_LIBRARY_CONTAINER,
        K_LIBRARY_IO, K_LIBRARY_LINK, K_LIBRARY_EDITOR, K_LIBRARY_MINI_PANEL, K_LIBRARY_DEVICE_MODEL,
        K_LIBRARY_DEVICE_PROCESSOR, K_LIBRARY_CTL, K_LIBRARY_AW_DSP, K_LIBRARY_IO_BOARD, K_LIBRARY_GENERIC_PROTOCOL,
    };

    // As by ID, except that AW DSP comes before CTL.
    constexpr KDefinitionLibraryMember kLookupByNameOrder[] = {
        K_LIBRARY_DSP, K_LIBRARY_PEMBRA_DEVICE, K_LIBRARY_CALVORIA_DEVICE, K_LIBRARY_SYSTEM_COMPONENT,
        K_LIBRARY_CONTROL, K_LIBRARY_THIRD_PARTY_CONTROL, K_LIBRARY_GENERIC_CONTROL, K_LIBRARY_CONTAINER,
        K_LIBRARY_IO, K_LIBRARY_LINK, K_LIBRARY_EDITOR, K_LIBRARY_MINI_PANEL, K_LIBRARY_DEVICE_MODEL,
        K_LIBRARY_DEVICE_PROCESSOR, K_LIBRARY_AW_DSP, K_LIBRARY_CTL, K_LIBRARY_IO_BOARD, K_LIBRARY_GENERIC_PROTOCOL,
    };

    // Library kind index -> member.
    constexpr KDefinitionLibraryMember kLibraryOfKindIndex[] = {
        K_LIBRARY_IO, K_LIBRARY_LINK, K_LIBRARY_DEVICE_MODEL, K_LIBRARY_DEVICE_PROCESSOR, K_LIBRARY_IO_BOARD,
        K_LIBRARY_CONTROL, K_LIBRARY_CONTAINER, K_LIBRARY_EDITOR, K_LIBRARY_MINI_PANEL, K_LIBRARY_DSP,
        K_LIBRARY_CTL, K_LIBRARY_SYSTEM_COMPONENT, K_LIBRARY_CALVORIA_DEVICE, K_LIBRARY_PEMBRA_DEVICE,
        K_LIBRARY_THIRD_PARTY_CONTROL, K_LIBRARY_GENERIC_CONTROL, K_LIBRARY_GENERIC_PROTOCOL, K_LIBRARY_AW_DSP,
    };
}

KDefinitionLibraryManager::KDefinitionLibraryManager()
{
    for (int member = 0; member < K_NUM_DEFINITION_LIBRARIES; ++member)
        libraries[(size_t) member] = createLibrary ((KDefinitionLibraryMember) member, this);
}

KDefinitionLibraryManager::~KDefinitionLibraryManager()
{
    for (auto i = libraries.size(); i > 0; --i)
        libraries[i - 1].reset();
}

KDefinitionLibraryManager& KDefinitionLibraryManager::KgetInstance()
{
    static KDefinitionLibraryManager instance;
    return instance;
}

KObjectDefinitionLibrary& KDefinitionLibraryManager::KgetLibrary (KDefinitionLibraryMember member) const
{
    jassert (member >= 0 && member < K_NUM_DEFINITION_LIBRARIES); // not a library of the manager
    return *libraries[(size_t) juce::jlimit (0, K_NUM_DEFINITION_LIBRARIES - 1, (int) member)];
}

bool KDefinitionLibraryManager::KloadAllLibraries()
{
    for (const auto& document : kCompiledInDocuments)
        if (! KgetLibrary (document.library).KloadLibraryXML (document.resourceName))
            return false;

    return KgetLibrary (K_LIBRARY_GENERIC_PROTOCOL).KloadLibraryConfigFile (kCustomGenericProtocolFile);
}

KObjectDefinition* KDefinitionLibraryManager::KgetDefinition (int id) const
{
    for (auto member : kLookupByIDOrder)
        if (auto* definition = KgetLibrary (member).KgetDefinition (id))
            return definition;

    KUtility::KwriteLogText (K_LOG_WARNING, "KDefinitionLibraryManager->KgetDefinition: Definition ID not found: " + juce::String (id));
    return nullptr;
}

KObjectDefinition* KDefinitionLibraryManager::KgetDefinitionByName (const juce::String& name) const
{
    for (auto member : kLookupByNameOrder)
        if (auto* definition = KgetLibrary (member).KgetDefinitionByName (name))
            return definition;

    KUtility::KwriteLogText (K_LOG_WARNING, "KDefinitionLibraryManager->KgetDefinition: Definition Name not found: " + name);
    return nullptr;
}

juce::Array<int> KDefinitionLibraryManager::KgetDefinitionIDList (int libraryKindIndex) const
{
    if (libraryKindIndex < 0 || libraryKindIndex >= (int) std::size (kLibraryOfKindIndex))
        return {};

    return KgetLibrary (kLibraryOfKindIndex[libraryKindIndex]).KgetDefinitionIDList();
}

KDeviceModelDefinition* KDefinitionLibraryManager::KgetDeviceModelEntry (juce::int16 bootID) const
{
    auto* models = dynamic_cast<KDeviceModelDefinitionLibrary*> (&KgetLibrary (K_LIBRARY_DEVICE_MODEL));
    jassert (models != nullptr); // createLibrary makes the device model library of that class
    return models != nullptr ? models->KgetDefinitionByBootID (bootID) : nullptr;
}

void KDefinitionLibraryManager::KclearAllLibraries()
{
    for (auto& library : libraries)
        library->kclearDefinitions();
}
