/*
 * Keeps a module's named parameter configurations under their parameter keys, and loads, saves,
 * clones, collects and compiles them. Two containers hold the same objects: the hash map serves
 * lookup and order, the array owns them, and kaddConfig, kremoveConfig and kdeleteAll change both
 * together. KsetConfig and the removals that take a registry also update the caller's name
 * registry and device count. Loading and cloning touch neither, so loaded names reach the registry
 * through KregisterAllNames. Saving, collecting and compiling walk KgetConfigsInOrder and so
 * follow the map's order.
 */
#include "compiler/modules/KDSP3rdPartyControlList.h"

#include "foundation/KCheckedAttributes.h"

#include "compiler/modules/KDSPModuleXmlNames.h"
#include "dsp/KUniqueName.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"

namespace
{
    void thirdPartyListLogAddError()
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSP3rdPartyControlList::kaddConfig: Error adding 3rd party config to list");
    }

    // Undoes for one configuration what KsetConfig did on adding it: the name is free again in the
    // registry, and the count drops by one unless it is already 0.
    void thirdPartyListForgetName (const juce::String& name, KUniqueName& registry, int& deviceCount)
    {
        registry.KremoveName (name);
        if (deviceCount > 0)
            --deviceCount;
    }
}

KDSP3rdPartyControlList::KDSP3rdPartyControlList() = default;

KDSP3rdPartyControlList::~KDSP3rdPartyControlList()
{
    kdeleteAll();
}

//==============================================================================
void KDSP3rdPartyControlList::KobjectInitialize()
{
    KBaseObject::KobjectInitialize();
    maxConfig = kDefaultMaxConfig;
}

void KDSP3rdPartyControlList::KobjectClone (KBaseObject* clone, bool flag)
{
    KBaseObject::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KDSP3rdPartyControlList*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSP3rdPartyControlList::KobjectClone: Invalid object type!");
        return;
    }

    // Copying onto itself would offer each key a second time, and every copy would be refused with
    // an error line in the log.
    if (target == this)
        return;

    target->maxConfig = maxConfig;
    for (auto* config : KgetConfigsInOrder())
        target->KaddConfigCopy (*config);
}

bool KDSP3rdPartyControlList::KloadXML (const juce::XmlElement& element)
{
    if (! KloadXMLAttribute (element))
        return false;

    // Configurations already held stay, so loading into a filled list adds to it. MAX_CONFIG is
    // not applied here; it limits only what KsetConfig adds.
    for (auto* child : element.getChildWithTagNameIterator (KDSPModuleXml::DSP_3RD_PARTY))
    {
        auto config = std::make_unique<KDSP3rdPartyConfig>();
        config->KloadXML (*child);
        kaddConfig (std::move (config));
    }

    return true;
}

bool KDSP3rdPartyControlList::KloadXMLAttribute (const juce::XmlElement& element)
{
    maxConfig = KUtility::KreadIntAttribute<int> (element, KDSPModuleXml::MAX_CONFIG, kDefaultMaxConfig);
    return true;
}

bool KDSP3rdPartyControlList::KsaveXML (juce::OutputStream& stream, int, int b, int c)
{
    const juce::String tag (KDSPModuleXml::DSP_3RDPARTY_LIST);
    if (! KUtility::KwriteStringToStream (stream, "\n<" + tag) || ! KsaveXMLAttribute (stream, b, c)
        || ! KUtility::KwriteStringToStream (stream, ">"))
        return false;

    for (auto* config : KgetConfigsInOrder())
        if (! config->KwriteXML (stream))
            return false;

    return KUtility::KwriteStringToStream (stream, "\n</" + tag + ">");
}

bool KDSP3rdPartyControlList::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KBaseObject::KsaveXMLAttribute (stream, b, c)
        && kwriteAttribute (stream, KDSPModuleXml::MAX_CONFIG, juce::String (maxConfig));
}

//==============================================================================
bool KDSP3rdPartyControlList::kaddConfig (std::unique_ptr<KDSP3rdPartyConfig> config)
{
    // A refused configuration is deleted when the unique_ptr goes out of scope, so the caller
    // cannot use it after a false.
    if (config == nullptr || table.contains (config->KgetKey()))
    {
        thirdPartyListLogAddError();
        return false;
    }

    // The map gets the plain pointer while the unique_ptr still owns the object; release() then
    // hands ownership to the array.
    table.set (config->KgetKey(), config.get());
    configs.add (config.release());
    return true;
}

bool KDSP3rdPartyControlList::kremoveConfig (KDSP3rdPartyConfig* config)
{
    // The array compares pointers only, so one that is not in the list is turned down without
    // being dereferenced.
    if (config == nullptr || ! configs.contains (config))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSP3rdPartyControlList::kremoveConfig: Error removing 3rd party config from list");
        return false;
    }

    // The map entry goes first, because removeObject deletes the configuration and the map would
    // be left with a dangling pointer.
    table.removeValue (config);
    configs.removeObject (config);
    return true;
}

bool KDSP3rdPartyControlList::KaddConfigCopy (const KDSP3rdPartyConfig& config)
{
    auto copy = std::make_unique<KDSP3rdPartyConfig>();
    copy->KassignFrom (config);
    return kaddConfig (std::move (copy));
}

bool KDSP3rdPartyControlList::KsetConfig (juce::uint32 key, const juce::String& name, KUniqueName& registry, int& deviceCount)
{
    if (auto* config = kfind (key))
    {
        // This test must come before the registry lookup: the present name is registered already,
        // and the lookup would refuse it as taken.
        if (config->KgetName() == name)
            return true;

        if (registry.KhasName (name))
            return false;

        // The old name has to leave the registry before KsetName overwrites it. A rename leaves
        // the device count alone, so it works even when the device is full.
        registry.KremoveName (config->KgetName());
        registry.KaddName (name);
        config->KsetName (name);
        return true;
    }

    // The limit is compared with the count of the whole device, not with the size of this list.
    // With a limit of 100, a count of 99 lets one more in, and at 100 the next is refused.
    if (registry.KhasName (name) || deviceCount >= maxConfig)
        return false;

    registry.KaddName (name);
    ++deviceCount;
    return kaddConfig (std::make_unique<KDSP3rdPartyConfig> (key, name));
}

bool KDSP3rdPartyControlList::KremoveConfigByKey (juce::uint32 key, KUniqueName& registry, int& deviceCount)
{
    auto* config = kfind (key);
    if (config == nullptr)
        return false;

    // Taken as a copy, since kremoveConfig deletes the configuration that holds the name.
    const auto name = config->KgetName();
    if (! kremoveConfig (config))
        return false;

    thirdPartyListForgetName (name, registry, deviceCount);
    return true;
}

bool KDSP3rdPartyControlList::KremoveAllConfig (KUniqueName& registry, int& deviceCount)
{
    // The names are read from the configurations, so this loop has to finish before kdeleteAll
    // destroys them.
    for (auto* config : configs)
        thirdPartyListForgetName (config->KgetName(), registry, deviceCount);

    kdeleteAll();
    return true;
}

void KDSP3rdPartyControlList::KcollectConfigs (juce::Array<KDSP3rdPartyConfig*>& rows, juce::uint32& counter,
                                               juce::uint16 deviceComponentID, const juce::String& deviceName,
                                               juce::uint16 moduleComponentID, const juce::String& moduleName,
                                               const KDSPModuleDefinition* definition)
{
    for (auto* config : KgetConfigsInOrder())
    {
        // The row must be filled before the search, as the comparison gives 0 for an unfilled one.
        // The counter is raised first, so a counter of 0 makes the first serial 1; serials follow
        // the collecting order, not the sorted position.
        config->KfillExportRow (++counter, deviceComponentID, deviceName, moduleComponentID, moduleName, definition);

        // After every row that compares equal, so rows keep the order they were collected in.
        int low = 0;
        int high = rows.size();
        while (low < high)
        {
            // Binary search for the first row that sorts after this one. With rows A, B, B, C and
            // a new B, middle 2 is equal and moves low to 3, then middle 3 is greater and moves
            // high to 3, so the new B goes in at 3, behind both others.
            const int middle = (low + high) / 2;
            if (KDSP3rdPartyConfig::KcompareForExport (config, rows.getUnchecked (middle)) < 0)
                high = middle;
            else
                low = middle + 1;
        }

        rows.insert (low, config);
    }
}

void KDSP3rdPartyControlList::KregisterAllNames (KUniqueName& registry) const
{
    for (auto* config : KgetConfigsInOrder())
        registry.KaddName (config->KgetName());
}

bool KDSP3rdPartyControlList::KgetConfigName (juce::uint32 key, juce::String& name) const
{
    const auto* config = kfind (key);
    name = config != nullptr ? config->KgetName() : juce::String();
    return config != nullptr;
}

bool KDSP3rdPartyControlList::KhasConfig (juce::uint32 key) const
{
    return table.contains (key);
}

// The array is a snapshot of pointers: removing a configuration leaves its pointer stale in arrays
// taken earlier.
juce::Array<KDSP3rdPartyConfig*> KDSP3rdPartyControlList::KgetConfigsInOrder() const
{
    juce::Array<KDSP3rdPartyConfig*> ordered;
    for (juce::HashMap<juce::uint32, KDSP3rdPartyConfig*>::Iterator entry (table); entry.next();)
        ordered.add (entry.getValue());
    return ordered;
}

bool KDSP3rdPartyControlList::KwriteConfigData (juce::uint16 moduleID, KDSPKelvan3rdPartyControlConfig* image,
                                                const KDSPModuleDefinition* definition) const
{
    for (auto* config : KgetConfigsInOrder())
        if (! config->KwriteConfigValue (moduleID, image, definition))
            return false;

    return true;
}

//==============================================================================
KDSP3rdPartyConfig* KDSP3rdPartyControlList::kfind (juce::uint32 key) const
{
    return table.contains (key) ? table[key] : nullptr;
}

void KDSP3rdPartyControlList::kdeleteAll()
{
    // Emptying keeps the slot count, so the order of later entries stays the map's.
    table.clear();
    configs.clear();
}
