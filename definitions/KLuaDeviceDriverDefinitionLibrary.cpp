/*
 * Holds the Lua drivers by ID and keeps three side indexes in step with them: the names and
 * descriptions in use, shared by the whole process, and the signatures of custom drivers, kept per
 * library. Driver files and single elements take the same path: the ID is checked, then a held
 * driver is reloaded in place or a new one is loaded and added. Adding and removing are the points
 * where the indexes follow a driver, so a held driver must be taken out before its texts change
 * and added again afterwards. Custom drivers can also be found by signature, and a process-wide
 * mark records the highest driver ID reported to it.
 */
#include "definitions/KLuaDeviceDriverDefinitionLibrary.h"

#include "definitions/KDefinitionDocumentSource.h"
#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KLuaDeviceDriverDefinition.h"
#include "dsp/KUniqueName.h"
#include "foundation/KLogger.h"
#include "foundation/KAppFolders.h"
#include "foundation/KSystemSettings.h"

#include <atomic>

namespace
{
    // Atomic because the static functions that use it belong to no library object. It starts at
    // the first custom ID, so the mark never lies below the custom range.
    std::atomic<int> luaLibraryIDHighWater { KLuaDeviceDriverDefinitionLibrary::kFirstCustomDriverID };

    // Registration and lookup both have to use this one hash; the map keeps no signature text, so
    // a key made in another way would not be found.
    juce::int64 luaLibrarySignatureHash (const juce::String& signature)
    {
        return signature.hashCode64();
    }

    juce::String luaLibraryFreeText (const KUniqueName& registry, const juce::String& text)
    {
        // Each step gives a different candidate and the registry is finite, so this ends.
        auto candidate = text;
        // The last refused candidate is fed back rather than the original text, so each round
        // moves on from a variant already known to be taken.
        while (registry.KhasName (candidate))
            candidate = registry.KgetUniqueName (candidate);
        return candidate;
    }

    void luaLibraryLogInvalidID (const juce::String& fileName)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KLuaDeviceDriverDefinitionLibrary->KinstallLuaDriverXML: Cannot obtain proper protocol ID for file : "
                                                  + fileName);
    }
}

KLuaDeviceDriverDefinitionLibrary::KLuaDeviceDriverDefinitionLibrary (KDefinitionLibraryManager* ownerManager)
    : owner (ownerManager)
{
}

KLuaDeviceDriverDefinitionLibrary::~KLuaDeviceDriverDefinitionLibrary()
{
    // The registries hold the texts of this library's drivers, which go with it.
    KgetDriverNameRegistry().KclearNames();
    KgetDriverDescriptionRegistry().KclearNames();
}

bool KLuaDeviceDriverDefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    // The new driver leaves its constructor with the defaults of a user-made one, the custom flag
    // included; loading the element then replaces them.
    return kloadStandardDefinition (std::make_unique<KLuaDeviceDriverDefinition> (owner), element, "KLuaDeviceDriverDefinitionLibrary");
}

void KLuaDeviceDriverDefinitionLibrary::kclearDefinitions()
{
    Base::kclearDefinitions();
    KgetDriverNameRegistry().KclearNames();
    KgetDriverDescriptionRegistry().KclearNames();
}

void KLuaDeviceDriverDefinitionLibrary::kaddDefinition (KObjectDefinition* definition)
{
    // The base goes first because it decides whether the definition is taken. The lookup below
    // compares pointers, not just IDs: when another definition already holds the ID, the lookup
    // finds that one and the newcomer's texts stay out of the registries.
    Base::kaddDefinition (definition);

    // A definition refused for its ID is not in the library, so its texts are not taken.
    if (definition == nullptr || KgetDefinition (definition->KgetID()) != definition)
        return;

    KgetDriverNameRegistry().KaddName (definition->KgetName());
    KgetDriverDescriptionRegistry().KaddName (definition->KgetDescription());

    const auto* driver = dynamic_cast<const KLuaDeviceDriverDefinition*> (definition);
    // Only custom drivers enter the signature map: a driver with ID 4000010 is skipped even if it
    // has a signature, one with 4500010 is entered.
    if (driver != nullptr && driver->KgetSignature().isNotEmpty() && KisCustomLuaDriverID (driver->KgetID()))
        KregisterSignature (driver->KgetID(), driver->KgetSignature());
}

void KLuaDeviceDriverDefinitionLibrary::kremoveDefinition (KObjectDefinition* definition)
{
    if (definition != nullptr)
    {
        // The entry is removed by its value, the driver ID, and not by the hash, so it is found
        // even if the driver's signature has changed since it was registered.
        if (KisCustomLuaDriverID (definition->KgetID()))
            signatures.removeValue (definition->KgetID());

        KgetDriverNameRegistry().KremoveName (definition->KgetName());
        KgetDriverDescriptionRegistry().KremoveName (definition->KgetDescription());
    }

    Base::kremoveDefinition (definition);
}

// Removal has to see the old ID, name and description to take the right entries out, hence its
// place before the load. The object itself stays the same one, so pointers to it held elsewhere
// now show the new content. Both callers look the held definition up by the ID in the element.
bool KLuaDeviceDriverDefinitionLibrary::kreloadHeldDefinition (KObjectDefinition& held, const juce::XmlElement& element)
{
    // Adding the held definition again would only be refused as a duplicate and keep the
    // maps and registries on its old texts.
    kremoveDefinition (&held);
    if (held.KloadXML (&element) == 0)
        return false;

    kaddDefinition (&held);
    return true;
}

bool KLuaDeviceDriverDefinitionLibrary::KinstallLuaDriverXML (const juce::String& path)
{
    // A relative path becomes an empty File, which does not exist, and so ends in the "not found"
    // branch. The name for the log is taken without checking the path, since juce::File expects an
    // absolute one.
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    const auto fileName = juce::File::createFileWithoutCheckingPath (path).getFileName();

    if (path.isEmpty() || ! file.existsAsFile())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KLuaDeviceDriverDefinitionLibrary->KinstallLuaDriverXML: Driver file not found. Skipping config file : "
                                                  + fileName);
        return false;
    }

    const auto root = KUtility::KparseLuaDriverFile (file);
    if (root == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KLuaDeviceDriverDefinitionLibrary->KinstallLuaDriverXML: invalid XML Type detected in file:"
                                                  + fileName);
        return false;
    }

    bool result = true;
    // Each path of the callback returns true to go on to the next definition, and nothing is
    // rolled back. With the IDs 4500001, 42 and 4500002 in one file, the first and third are
    // installed if they load, 42 is logged, and the result is false.
    KUtility::KforEachDriverFileDefinition (*root, [this, &result, &fileName] (const juce::XmlElement& element)
    {
        // A bad definition spoils the result, not the others of the file.
        const int id = KDefinitionXml::KgetIntegerAttribute (element, KDefinitionXmlNames::kAttributeID, 0);
        // A definition without an ID attribute reads as 0, which lies outside the driver range, so
        // it is refused here too.
        if (! KisLuaDriverID (id))
        {
            luaLibraryLogInvalidID (fileName);
            result = false;
            return true;
        }

        // This also covers a file that repeats an ID: the first occurrence is added, and the
        // second is loaded into that same definition.
        if (auto* held = KgetDefinition (id))
        {
            if (! kreloadHeldDefinition (*held, element))
                result = false;
            return true;
        }

        auto definition = std::make_unique<KLuaDeviceDriverDefinition> (owner);
        if (definition->KloadXML (&element) == 0)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KLuaDeviceDriverDefinitionLibrary->kloadComponentDefinition: Invalid definition detected!! Skipping definition!");
            result = false;
            return true;
        }

        // Ownership passes to the library here. Until this point the unique_ptr frees a definition
        // that does not load.
        kaddDefinition (definition.release());
        return true;
    });

    return result;
}

bool KLuaDeviceDriverDefinitionLibrary::KreloadComponentDefinition (const juce::XmlElement* element)
{
    if (element == nullptr)
        return false;

    const int id = KDefinitionXml::KgetIntegerAttribute (*element, KDefinitionXmlNames::kAttributeID, 0);
    // An element without an ID also ends here, quietly; the range check below logs only IDs that
    // are really given but do not belong to a driver.
    if (id == 0)
        return false;

    if (! KisLuaDriverID (id))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KLuaDeviceDriverDefinitionLibrary::KreloadComponentDefinition: Cannot obtain proper protocol ID : "
                                                  + juce::String (id));
        return false;
    }

    // A held definition of another kind stays; the new one is then refused as a duplicate.
    auto* held = dynamic_cast<KLuaDeviceDriverDefinition*> (KgetDefinition (id));
    // Stays null when a held driver is reloaded, which tells the end of the method that there is
    // nothing to add: kreloadHeldDefinition has already put that driver back.
    std::unique_ptr<KLuaDeviceDriverDefinition> created;
    bool loaded = false;
    if (held != nullptr)
    {
        loaded = kreloadHeldDefinition (*held, *element);
    }
    else
    {
        created = std::make_unique<KLuaDeviceDriverDefinition> (owner);
        loaded = created->KloadXML (element) != 0;
    }

    if (! loaded)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KLuaDeviceDriverDefinitionLibrary::KreloadComponentDefinition: Invalid definition detected!! Skipping definition!");
        return false;
    }

    // The driver's load already took its cache state.
    if (created != nullptr)
        kaddDefinition (created.release());
    return true;
}

bool KLuaDeviceDriverDefinitionLibrary::KregisterSignature (int driverID, const juce::String& signature)
{
    if (! KisCustomLuaDriverID (driverID))
        return false;

    // Dropping the driver's old entry first keeps it at one signature: after registering A and
    // then B, A no longer leads to it. If two drivers register the same signature, the later one
    // takes over the entry, because set replaces the value of an existing key.
    signatures.removeValue (driverID);
    signatures.set (luaLibrarySignatureHash (signature), driverID);
    return true;
}

int KLuaDeviceDriverDefinitionLibrary::KgetLuaDriverDeviceID (const juce::String& signature) const
{
    const auto hash = luaLibrarySignatureHash (signature);
    if (! signatures.contains (hash))
        return 0;

    const int id = signatures[hash];
    if (! KisCustomLuaDriverID (id))
        return 0;

    // The map may still name a driver that has left the library, so the ID counts only after this
    // lookup. Without it, a signature could lead to an ID with no driver behind it.
    const auto* driver = dynamic_cast<const KLuaDeviceDriverDefinition*> (KgetDefinition (id));
    return driver != nullptr && ! driver->KisWithdrawn() ? id : 0;
}

// The result is free only at the moment of the call. It becomes taken when a definition with that
// name is added, so repeated calls before that return the same text.
juce::String KLuaDeviceDriverDefinitionLibrary::KgetUniqueDriverName (const juce::String& name)
{
    return luaLibraryFreeText (KgetDriverNameRegistry(), name);
}

juce::String KLuaDeviceDriverDefinitionLibrary::KgetUniqueDriverDescription (const juce::String& description)
{
    return luaLibraryFreeText (KgetDriverDescriptionRegistry(), description);
}

bool KLuaDeviceDriverDefinitionLibrary::KhasDriverName (const juce::String& name)
{
    return KgetDriverNameRegistry().KhasName (name);
}

bool KLuaDeviceDriverDefinitionLibrary::KhasDriverDescription (const juce::String& description)
{
    return KgetDriverDescriptionRegistry().KhasName (description);
}

// Created at first use, which makes it ready no matter how early a definition is constructed, and
// shared by all library objects in the process.
KUniqueName& KLuaDeviceDriverDefinitionLibrary::KgetDriverNameRegistry()
{
    static KUniqueName registry;
    return registry;
}

KUniqueName& KLuaDeviceDriverDefinitionLibrary::KgetDriverDescriptionRegistry()
{
    static KUniqueName registry;
    return registry;
}

juce::String KLuaDeviceDriverDefinitionLibrary::KgetDriverCacheFolder()
{
    const auto folder = KUtility::KgetAppDataFile (kDriverCacheFolderName);
    if (folder == juce::File())
        return {};

    // The closing slash is part of the result because KgetDriverCacheFilePath appends the file
    // name directly.
    return folder.getFullPathName() + "/";
}

// KupdateCacheState finds a driver's file through this name alone, for example "Lua_4500001.xml".
// With another pattern, files already in the cache would no longer be found.
juce::String KLuaDeviceDriverDefinitionLibrary::KgetDriverFileName (int driverID)
{
    return "Lua_" + juce::String (driverID) + ".xml";
}

juce::String KLuaDeviceDriverDefinitionLibrary::KgetDriverCacheFilePath (int driverID)
{
    const auto folder = KgetDriverCacheFolder();
    return folder.isEmpty() ? juce::String() : folder + KgetDriverFileName (driverID);
}

// There is no upper limit here, so code that must stay within the driver range has to check
// KisLuaDriverID as well.
bool KLuaDeviceDriverDefinitionLibrary::KisCustomLuaDriverID (int driverID) noexcept
{
    return driverID >= kFirstCustomDriverID;
}

bool KLuaDeviceDriverDefinitionLibrary::KisLuaDriverID (int driverID) noexcept
{
    // Both ends belong to the range: 4000000 and 5999999 pass, 3999999 and 6000000 do not.
    return driverID >= kFirstDriverID && driverID <= kLastDriverID;
}

int KLuaDeviceDriverDefinitionLibrary::KraiseLuaDriverIDHighWater (int driverID) noexcept
{
    int mark = luaLibraryIDHighWater.load();
    // A failed exchange reloads mark with the current value, so the loop tries again only while
    // the ID is still higher, and a larger value set by another thread is not lowered. From
    // 4500000, raising to 4500007 gives 4500007; a later call with 4500003 changes nothing and
    // returns 4500007.
    while (driverID > mark && ! luaLibraryIDHighWater.compare_exchange_weak (mark, driverID))
    {
    }
    return luaLibraryIDHighWater.load();
}

int KLuaDeviceDriverDefinitionLibrary::KgetLuaDriverIDHighWater() noexcept
{
    return luaLibraryIDHighWater.load();
}

// Signature maps belong to the individual libraries and are not touched; definitions still held by
// a library stay there, but their names and descriptions then count as free.
void KLuaDeviceDriverDefinitionLibrary::KresetProcessWideStateForTests() noexcept
{
    luaLibraryIDHighWater.store (kFirstCustomDriverID);
    KgetDriverNameRegistry().KclearNames();
    KgetDriverDescriptionRegistry().KclearNames();
}
