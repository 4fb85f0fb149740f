/*
 * Owns one library for each kind of definition, fills them from the compiled-in documents and user
 * files, and routes lookups to them. Construction only creates the libraries; loading is a
 * separate step that follows a fixed document order, because device records consult models,
 * processors and IO boards already loaded. Lookups by ID or name try the libraries in a fixed
 * order and the first hit wins. A Lua driver has two sides under one ID, a driver definition and a
 * device definition, in two libraries that are updated together. Device definitions derived for
 * reported models are cached under a lock of their own.
 */
#include "definitions/KDefinitionLibraryManager.h"

#include "definitions/KCalvoriaDeviceDefinition.h"
#include "definitions/KDefinitionDocumentSource.h"
#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KGenericProtocolDefinitionLibrary.h"
#include "definitions/KHardwareDefinitionLibraries.h"
#include "definitions/KLuaDeviceDriverDefinition.h"
#include "definitions/KLuaDeviceDriverDefinitionLibrary.h"
#include "definitions/KObjectDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "definitions/KPembraDeviceDefinitionLibrary.h"
#include "definitions/KSmallDefinitionLibraries.h"
#include "dsp/KUniqueName.h"
#include "foundation/KLogger.h"
#include "foundation/KAppFolders.h"
#include "foundation/KUserFiles.h"
#include "foundation/KSystemSettings.h"

#include <iterator>

namespace
{
    // The library of each member; the typed operations of a kind reach it through
    // KgetLibrary. The device and driver libraries get the manager, in which their
    // definitions look up models, processors and IO boards while they load.
    std::unique_ptr<KObjectDefinitionLibrary> createLibrary (KDefinitionLibraryMember member, KDefinitionLibraryManager* manager)
    {
        // The three control members share a class but get separate instances, so their definitions
        // stay apart. With every enumerator listed and no default label, a compiler can warn when
        // a new member is missing here.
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
            case K_LIBRARY_GENERIC_PROTOCOL:    return std::make_unique<KGenericProtocolDefinitionLibrary>();
            case K_LIBRARY_LUA_DRIVER:          return std::make_unique<KLuaDeviceDriverDefinitionLibrary> (manager);
            case K_NUM_DEFINITION_LIBRARIES:    break;
        }

        // Reached only with a value that is no real member; the empty pointer would then break
        // KgetLibrary, which dereferences its entry unchecked.
        jassertfalse;
        return {};
    }

    // Pairs a document with the library it fills. The pairing is not one to one: two documents go
    // into the Pembra device library, and the Lua driver library has none, as it is filled from
    // files.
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

    // The spelling is part of the name looked for on disk, so it has to stay as it is for existing
    // files to be found.
    constexpr const char* kOfficialLuaDriverListFile = "LuaOfficalDriver.xml";

    // The order matters when an ID occurs in more than one library, as the earlier one answers.
    // The Lua driver library is left out: an ID shared by a driver and its device leads to the
    // device here, which KwithdrawLuaDriver relies on.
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
    // Some libraries are handed this manager while it is still being built. At that point the
    // entries of later members are null, so a library may keep the pointer but must not look
    // anything up through it in its constructor.
    for (int member = 0; member < K_NUM_DEFINITION_LIBRARIES; ++member)
        libraries[(size_t) member] = createLibrary ((KDefinitionLibraryMember) member, this);

    // Both registries are reached through static functions rather than through the library just
    // made, so they are emptied explicitly to start this manager without names from before.
    KLuaDeviceDriverDefinitionLibrary::KgetDriverNameRegistry().KclearNames();
    KLuaDeviceDriverDefinitionLibrary::KgetDriverDescriptionRegistry().KclearNames();
}

KDefinitionLibraryManager::~KDefinitionLibraryManager()
{
    // Destroys the libraries in the reverse order of their creation. Counting down from size() to
    // 1 and indexing with i - 1 avoids the wrap-around an unsigned index would have at 0.
    for (auto i = libraries.size(); i > 0; --i)
        libraries[i - 1].reset();
}

// The first call constructs the manager, with empty libraries; KloadAllLibraries still has to be
// called before lookups can find anything.
KDefinitionLibraryManager& KDefinitionLibraryManager::KgetInstance()
{
    static KDefinitionLibraryManager instance;
    return instance;
}

KObjectDefinitionLibrary& KDefinitionLibraryManager::KgetLibrary (KDefinitionLibraryMember member) const
{
    jassert (member >= 0 && member < K_NUM_DEFINITION_LIBRARIES); // not a library of the manager
    // Where assertions are compiled out, a bad value is clamped to the first or last member, so
    // the array is never indexed out of range, but the library returned is then not the one asked
    // for.
    return *libraries[(size_t) juce::jlimit (0, K_NUM_DEFINITION_LIBRARIES - 1, (int) member)];
}

// False has two meanings: a compiled-in document failed, which ends the load at once and leaves
// later libraries unfilled, or all of those loaded and only the user's custom protocol file was
// refused.
bool KDefinitionLibraryManager::KloadAllLibraries()
{
    for (const auto& document : kCompiledInDocuments)
        if (! KgetLibrary (document.library).KloadLibraryXML (document.resourceName))
            return false;

    // The user's protocols go into the same library as the compiled-in ones, after them.
    const auto* userFileName = KGenericProtocolDefinitionLibrary::kCustomProtocolFileName;
    juce::String whyRefused;
    if (KgetLibrary (K_LIBRARY_GENERIC_PROTOCOL).KloadLibraryConfigFile (userFileName, &whyRefused))
        return true;

    // The file is rewritten whole with the protocols held once the user changes one: what
    // did not load goes aside first.
    static constexpr KUserFileKind customProtocolFileKind { "KDefinitionLibraryManager::KloadAllLibraries", "custom protocol file",
                                                            KDefinitionXmlNames::kTagLibrary, "not every protocol in it is loaded" };
    KUtility::KrefuseUserFile (KObjectDefinitionLibrary::KgetLibraryConfigFile (userFileName), customProtocolFileKind, whyRefused);
    return false;
}

// A miss in all the searched libraries is logged as a warning, so this is a noisy way to test
// whether an ID exists.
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
    // The index is a numbering of its own, translated by the table: 9 selects the DSP library and
    // 17, the last, the AW DSP library. Anything outside 0 to 17 gives an empty list.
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

// Afterwards, pointers earlier returned for family records are dangling, since the cache owns
// those records. The library objects themselves stay, so references from KgetLibrary remain
// usable.
void KDefinitionLibraryManager::KclearAllLibraries()
{
    {
        // The cache goes too, because its records were derived from definitions about to be
        // dropped and would otherwise be served again after a reload. The lock covers only the
        // cache and is released before the libraries are cleared.
        const juce::ScopedLock sl (familyRecordLock);
        familyRecords.clear();
    }

    for (auto& library : libraries)
        library->kclearDefinitions();
}

//==============================================================================
namespace
{
    // Has to name the document that fills the Calvoria device library in the load table, as
    // kreadFamilyRecord looks there for records that library holds.
    constexpr const char* kFamilyDocument = "KelvanCalvoriaDeviceComponentConf_xml";

    /** The first record of the library for which the test holds, or null. */
    template <typename Record, typename Test>
    Record* findRecordIn (const KObjectDefinitionLibrary& library, Test&& test)
    {
        // The inner cast skips definitions of other classes before the test sees them, so the test
        // may use members of Record. The outer cast then only restores the type of the hit.
        return dynamic_cast<Record*> (library.KfindDefinition ([&test] (const KObjectDefinition& definition)
                                                               {
                                                                   auto* record = dynamic_cast<Record*> (&definition);
                                                                   return record != nullptr && test (*record);
                                                               }));
    }
}

// Tries the cheapest and most exact match first: a definition of that name, then a Pembra device
// with that physical model, and last the Calvoria library. A Pembra device matched by physical
// model therefore wins over a Calvoria device matched by name. Null when nothing fits or the model
// is empty.
const KPembraDeviceDefinition* KDefinitionLibraryManager::KresolveReportedModel (const juce::String& model)
{
    if (model.isEmpty())
        return nullptr;

    // The hit may be of any kind, as the search covers many libraries; it is used only if it casts
    // to a device class. When no library has the name, a warning is logged even if a physical
    // model matches further down.
    auto* named = KgetDefinitionByName (model);
    if (auto* device = dynamic_cast<const KPembraDeviceDefinition*> (named))
        return device;

    const auto samePhysicalModel = [&model] (const auto& record) { return record.KgetPhysicalModel() == model; };
    if (auto* device = findRecordIn<const KPembraDeviceDefinition> (KgetLibrary (K_LIBRARY_PEMBRA_DEVICE), samePhysicalModel))
        return device;

    // The second family's devices report a model that only the family's own library
    // defines; its proxies take their definition in the first family's class.
    if (const auto* family = kfindFamilyDefinition (model, named))
        return kreadFamilyRecord (*family);
    return nullptr;
}

// Takes the result of the caller's name search as `named`, which may be null or of another class,
// so that search is not run twice. The physical model is compared only when the name did not
// already lead to a Calvoria device.
const KCalvoriaDeviceDefinition* KDefinitionLibraryManager::kfindFamilyDefinition (const juce::String& model,
                                                                                   KObjectDefinition* named) const
{
    if (auto* family = dynamic_cast<const KCalvoriaDeviceDefinition*> (named))
        return family;

    return findRecordIn<const KCalvoriaDeviceDefinition> (KgetLibrary (K_LIBRARY_CALVORIA_DEVICE),
                                                          [&model] (const auto& record) { return record.KgetPhysicalModel() == model; });
}

// Builds a Pembra-class definition from the XML record of a Calvoria device, once per family ID.
// Later calls return the cached object, so the pointer stays the same until KclearAllLibraries.
const KPembraDeviceDefinition* KDefinitionLibraryManager::kreadFamilyRecord (const KCalvoriaDeviceDefinition& family)
{
    using namespace KDefinitionXmlNames;

    // Held over the parsing as well, so two threads asking for the same family cannot both build a
    // record and one of them end up with a pointer to the discarded copy.
    const juce::ScopedLock sl (familyRecordLock);
    if (const auto found = familyRecords.find (family.KgetID()); found != familyRecords.end())
        return found->second.get();

    // The library keeps no elements: the family's record is read again from its document.
    const auto root = juce::parseXML (KUtility::KgetDefinitionDocumentText (kFamilyDocument));
    // The first record with the family's name is kept: once it is set, the null test in the loop
    // lets no later one replace it.
    const juce::XmlElement* element = nullptr;
    if (root != nullptr)
        for (auto* library : root->getChildWithTagNameIterator (kTagLibrary))
            for (auto* definition : library->getChildWithTagNameIterator (kTagDefinition))
                if (element == nullptr && definition->getStringAttribute (kAttributeName) == family.KgetName())
                    element = definition;

    auto record = std::make_unique<KPembraDeviceDefinition> (this);
    // The null test must come first, as it keeps a missing element from reaching KloadXML. A
    // failure is not cached, so the next request parses the document again and logs again.
    if (element == nullptr || record->KloadXML (element) == 0)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KDefinitionLibraryManager->KresolveReportedModel: cannot read the device definition "
                                              + family.KgetName());
        return nullptr;
    }

    // Taken before the move, which leaves `record` empty. The object itself does not move, so the
    // pointer is valid for as long as the cache keeps the entry.
    auto* made = record.get();
    familyRecords.emplace (family.KgetID(), std::move (record));
    return made;
}

KGenericProtocolDefinitionLibrary& KDefinitionLibraryManager::KgetGenericProtocolLibrary() const
{
    // createLibrary makes the member of that class.
    return static_cast<KGenericProtocolDefinitionLibrary&> (KgetLibrary (K_LIBRARY_GENERIC_PROTOCOL));
}

KLuaDeviceDriverDefinitionLibrary& KDefinitionLibraryManager::KgetLuaDriverLibrary() const
{
    // Unchecked cast, as in the getters around it: if createLibrary gives the member another
    // class, the cast here has to change with it.
    return static_cast<KLuaDeviceDriverDefinitionLibrary&> (KgetLibrary (K_LIBRARY_LUA_DRIVER));
}

KPembraDeviceDefinitionLibrary& KDefinitionLibraryManager::KgetPembraDeviceLibrary() const
{
    return static_cast<KPembraDeviceDefinitionLibrary&> (KgetLibrary (K_LIBRARY_PEMBRA_DEVICE));
}

bool KDefinitionLibraryManager::KupdateCustomGenericProtocolXML()
{
    return KgetGenericProtocolLibrary().KupdateCustomGenericProtocolXML();
}

// Despite the general name, this reaches generic protocols only; a definition in another library
// is not removed by its ID here. The same limit holds for the other forwarding calls in this
// group.
bool KDefinitionLibraryManager::KremoveDefinitionByID (int id)
{
    return KgetGenericProtocolLibrary().KremoveDefinitionByID (id);
}

bool KDefinitionLibraryManager::KreplaceDefinition (int id, KObjectDefinition* definition)
{
    return KgetGenericProtocolLibrary().KreplaceDefinition (id, definition);
}

// Asks the generic protocols alone, so a false answer does not mean that the name is unused in the
// other libraries.
bool KDefinitionLibraryManager::KhasDefinitionName (const juce::String& name) const
{
    return KgetGenericProtocolLibrary().KhasDefinitionName (name);
}

juce::StringArray KDefinitionLibraryManager::KgetDefinitionDescriptionList() const
{
    return KgetGenericProtocolLibrary().KgetDefinitionDescriptionList();
}

juce::String KDefinitionLibraryManager::KgetUniqueName (const juce::String& name) const
{
    return KgetGenericProtocolLibrary().KgetUniqueName (name);
}

bool KDefinitionLibraryManager::KhasName (const juce::String& name) const
{
    return KgetGenericProtocolLibrary().KhasName (name);
}

// True also covers a missing file and definitions that a library refused; false means only that
// the file exists but could not be parsed.
bool KDefinitionLibraryManager::KloadLuaOfficalDriverListFromFile()
{
    const auto file = KUtility::KgetAppDataFile (kOfficialLuaDriverListFile);

    if (! file.existsAsFile())
    {
        // A first start has no list yet: worth a warning, not an error.
        KUtility::KwriteLog (K_LOG_WARNING, "KDefinitionLibraryManager::KloadLuaOfficalDriverListFromFile: File not found");
        return true;
    }

    juce::String parseError;
    const auto root = KDefinitionXml::KparseDocument (file, parseError);
    if (root == nullptr)
        return false;

    auto& drivers = KgetLuaDriverLibrary();
    auto& devices = KgetPembraDeviceLibrary();

    for (auto* list : root->getChildIterator())
    {
        if (! KDefinitionXml::KhasTagName (list, KDefinitionXmlNames::kTagLuaDriverList))
            continue;

        // Stored before the entries are read, so it does not depend on how many of them load. If
        // the file holds several lists, the version of the last one remains.
        KUtility::KgetSystemSettings().luaDriverListVersion
            = KDefinitionXml::KgetTextAttribute (*list, KDefinitionXmlNames::kAttributeDriverFileVersion);

        for (auto* element : list->getChildIterator())
        {
            // An entry without an ID reads as 0 through the default and is skipped like an
            // explicit 0.
            if (! KDefinitionXml::KhasTagName (element, KDefinitionXmlNames::kTagDefinition)
                || KDefinitionXml::KgetIntegerAttribute (*element, KDefinitionXmlNames::kAttributeID, 0) == 0)
                continue;

            // Each library logs what it refuses; one side failing does not stop the other.
            drivers.KreloadComponentDefinition (element);
            // The same element feeds both libraries, which is how a driver and its device come to
            // share an ID.
            devices.KreloadComponentDefinition (element);
        }
    }

    return true;
}

// Works through the whole list even after a failure; each failed ID adds one line to errorText,
// which is not cleared here, and makes the result false.
bool KDefinitionLibraryManager::KloadLuaDriverDefinitionCache (const juce::Array<int>& driverIDs, juce::String& errorText)
{
    bool result = true;

    for (const int id : driverIDs)
    {
        const auto path = KLuaDeviceDriverDefinitionLibrary::KgetDriverCacheFilePath (id);
        // ID 0 and an ID without a cache path are passed over silently and do not count as
        // failures.
        if (id == 0 || path.isEmpty())
            continue;

        // Done before the install, so the mark covers this ID even when its file turns out not to
        // load.
        KLuaDeviceDriverDefinitionLibrary::KraiseLuaDriverIDHighWater (id);

        // The device side is installed only from a file the driver side took.
        if (KgetLuaDriverLibrary().KinstallLuaDriverXML (path) && KgetPembraDeviceLibrary().KreInstallLuaDriverDeviceXML (path))
            continue;

        errorText << "Lua Driver ID : " << juce::String (id) << " Error loading in driver definition cache file : " << path << "\n";
        result = false;
    }

    return result;
}

KLuaDeviceDriverDefinition* KDefinitionLibraryManager::KgetLuaDeviceDriverDefinition (int id) const
{
    // Asks the driver library directly, because KgetDefinition does not search it and would give
    // the device side of the ID.
    if (auto* driver = dynamic_cast<KLuaDeviceDriverDefinition*> (KgetLuaDriverLibrary().KgetDefinition (id)))
        return driver;

    KUtility::KwriteLogText (K_LOG_WARNING, "KDefinitionLibraryManager->KgetLuaDeviceDriverDefinition: Definition ID not found: " + juce::String (id));
    return nullptr;
}

// Replaces the content of the list with the IDs of the drivers not withdrawn, in ascending order
// whatever order the library has. IDs arriving as 7, 3, 5 make the list 7, then 3 7, then 3 5 7.
void KDefinitionLibraryManager::KgetLuaDriverDefinitionList (juce::Array<int>& driverIDs) const
{
    driverIDs.clear();

    for (const int id : KgetLuaDriverLibrary().KgetDefinitionIDList())
    {
        const auto* driver = KgetLuaDeviceDriverDefinition (id);
        if (driver == nullptr || driver->KisWithdrawn())
            continue;

        // An equal ID goes after those present, as the list is kept.
        int position = 0;
        // Stops at the first larger ID or at the end; the length is tested first, which keeps the
        // unchecked read in range.
        while (position < driverIDs.size() && driverIDs.getUnchecked (position) <= id)
            ++position;
        driverIDs.insert (position, id);
    }
}

int KDefinitionLibraryManager::KgetLuaDriverDeviceID (const juce::String& signature) const
{
    return KgetLuaDriverLibrary().KgetLuaDriverDeviceID (signature);
}

// Marks both sides of a driver as withdrawn without removing them, so lookups by ID still find
// them while KgetLuaDriverDefinitionList leaves the driver out. True only when both sides were
// found.
bool KDefinitionLibraryManager::KwithdrawLuaDriver (int id)
{
    auto* driver = dynamic_cast<KLuaDeviceDriverDefinition*> (KgetLuaDriverLibrary().KgetDefinition (id));
    if (driver != nullptr)
        driver->KsetWithdrawn (true);

    // The general search finds the device side, since it passes over the driver library. If an
    // earlier library in the order holds the same ID, the cast gives null and the call answers
    // false, with the driver already marked.
    auto* device = dynamic_cast<KPembraDeviceDefinition*> (KgetDefinition (id));
    if (device == nullptr)
        return false;

    device->KsetWithdrawn (true);
    // The device has been marked by now even if there was no driver, so false does not mean that
    // nothing changed.
    return driver != nullptr;
}
