#pragma once

#include "compiler/modules/KDSP3rdPartyConfig.h"
#include "model/KBaseObject.h"

class KDSPModuleDefinition;
class KUniqueName;

/** The 3rd-party control configurations of one DSP module: at most one per parameter key,
    each with a name unique in the device. The device-wide name registry and configuration
    count belong to the device's schematic container, which hands them in.

    The configurations are kept in the order of the framework's hash map (101 slots, a new key
    at the front of its slot's chain, doubling when the entries exceed one and a half times
    the slots), which is the order of the saved list and of the compiled images. Object ID
    230003; owned by its module, owns its configurations. Message thread. */
class KDSP3rdPartyControlList : public KBaseObject
{
public:
    static constexpr int kDefaultMaxConfig = 100;

    /** The key that stands for every configuration of a module. */
    static constexpr juce::uint32 kAllConfigs = 0xffffffffu;

    KDSP3rdPartyControlList();
    ~KDSP3rdPartyControlList() override;

    /** The root object's defaults and MAX_CONFIG 100; the configurations stay. */
    void KobjectInitialize() override;

    /** The root object's copy, MAX_CONFIG and a copy of every configuration (name and
        address) added to the target. A target that is no list: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The attributes, then every DSP_3RD_PARTY child as a configuration; a second one of a
        key is logged and dropped. */
    bool KloadXML (const juce::XmlElement& element) override;

    /** MAX_CONFIG, 100 when missing; true. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** "\n<DSP_3RDPARTY_LIST", the attributes, ">", the configurations in order and
        "\n</DSP_3RDPARTY_LIST>". False at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The root object's attributes, then MAX_CONFIG. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** Takes the configuration under its key. False, logged, for null or a key already held
        (the configuration is then deleted). */
    bool kaddConfig (std::unique_ptr<KDSP3rdPartyConfig> config);

    /** Removes and deletes a configuration of this list. False, logged, for null or one the
        list does not hold. */
    bool kremoveConfig (KDSP3rdPartyConfig* config);

    /** Adds a new configuration with the name and address of the given one. */
    bool KaddConfigCopy (const KDSP3rdPartyConfig& config);

    /** Renames the configuration of the key, or adds one: false when the registry already
        holds the new name, or a new one would make the device count exceed MAX_CONFIG.
        Keeps the registry and the device count in step. Renaming to the present name is
        true and touches nothing. */
    bool KsetConfig (juce::uint32 key, const juce::String& name, KUniqueName& registry, int& deviceCount);

    /** Removes the configuration of the key, its name from the registry and one from the
        device count (never below 0). False when the key has none. */
    bool KremoveConfigByKey (juce::uint32 key, KUniqueName& registry, int& deviceCount);

    /** The same for every configuration; true. */
    bool KremoveAllConfig (KUniqueName& registry, int& deviceCount);

    /** Numbers every configuration in order with the running counter, fills its row and
        inserts it into the row table in export order (after the rows it compares equal to).
        The table holds pointers into this list. */
    void KcollectConfigs (juce::Array<KDSP3rdPartyConfig*>& rows, juce::uint32& counter, juce::uint16 deviceComponentID,
                          const juce::String& deviceName, juce::uint16 moduleComponentID, const juce::String& moduleName,
                          const KDSPModuleDefinition* definition);

    /** Registers every configuration's name. */
    void KregisterAllNames (KUniqueName& registry) const;

    /** The name of the key's configuration; false and empty when there is none. */
    bool KgetConfigName (juce::uint32 key, juce::String& name) const;

    bool KhasConfig (juce::uint32 key) const;
    int KgetNumberOfConfig() const noexcept { return table.size(); }
    bool KisEmpty() const noexcept { return table.size() == 0; }
    void KsetMaxConfig (int count) noexcept { maxConfig = count; }
    int KgetMaxConfig() const noexcept { return maxConfig; }

    /** The configurations in the list's order; they stay owned by the list. */
    juce::Array<KDSP3rdPartyConfig*> KgetConfigsInOrder() const;

    /** Writes every configuration, in the list's order, as the next value of the module's
        3rd-party image (KDSP3rdPartyConfig::KwriteConfigValue). False at the first one that
        cannot be written; the values before it stay in the image. */
    bool KwriteConfigData (juce::uint16 moduleID, KDSPKelvan3rdPartyControlConfig* image, const KDSPModuleDefinition* definition) const;

private:
    KDSP3rdPartyConfig* kfind (juce::uint32 key) const;
    void kdeleteAll();

    // The map decides the order; the array owns what the map points to.
    juce::HashMap<juce::uint32, KDSP3rdPartyConfig*> table;
    juce::OwnedArray<KDSP3rdPartyConfig> configs;
    int maxConfig = kDefaultMaxConfig;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSP3rdPartyControlList)
};
