#pragma once

#include "compiler/images/KDSPKelvanNetlist.h"

class KDSPParameterID;

/** The netlist of the Calvoria processors: one core block of 4096 bytes, six parallel
    parameter tables (entry i of each describes parameter i, at most 4094 entries), the module
    names, a reserved network section and the ID sections, 65536 bytes in all; the used length
    is always the whole buffer. */
class KDSPCalvoriaNetlist : public KDSPKelvanNetlist
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KDSPCalvoriaNetlist>;

    static constexpr juce::uint32 kCoreBlockSize = 4096;
    static constexpr juce::uint32 kImageSize = 65536;
    static constexpr juce::uint32 kModulesPerCore = 512;
    static constexpr juce::uint32 kMaxParameters = 4094;

    // Section offsets.
    static constexpr juce::uint32 kModuleNumberSection = 4096;
    static constexpr juce::uint32 kChannelNumberSection = 12288;
    static constexpr juce::uint32 kAuxNumberSection = 20480;
    static constexpr juce::uint32 kParameterNumberSection = 28672;
    static constexpr juce::uint32 kModTypeSection = 36864;
    static constexpr juce::uint32 kDefaultValueSection = 40960;
    static constexpr juce::uint32 kModuleNameSection = 57344;
    static constexpr juce::uint32 kModuleNameSectionSize = 4096;
    static constexpr juce::uint32 kModuleNameSize = 8;
    static constexpr juce::uint32 kNetworkConfigSection = 61440;
    static constexpr juce::uint32 kPermIDSection = 62464;
    static constexpr juce::uint32 kDynamicIDSection = 63488;
    static constexpr juce::uint32 kIDSectionSize = 1024;

    KDSPCalvoriaNetlist();
    ~KDSPCalvoriaNetlist() override;

    /** Refuses any core count but 1 ("number of core must be 1", nothing changed). */
    bool KinitializeNetlistHeader (juce::uint64 deviceID, juce::uint32 cores) override;

    /** Buffer and used length of 65536 bytes for the one core. */
    void KallocateNetlistBuffer (juce::uint32 cores) override;

    /** Also rebuilds the module name map from the Module Name section. */
    void KrebuildModuleMaps (juce::uint32 length) override;

    /** Every section after the core block, as rows of 16 bytes. */
    void KdumpParamDebugFile() override;

    // Append one entry to a parameter table and raise its count; false when it already holds
    // 4094 entries or there is no buffer.
    bool KaddModuleNumber (juce::uint16 value);
    bool KaddChannelNumber (juce::uint16 value);
    bool KaddAuxNumber (juce::uint16 value);
    bool KaddParameterNumber (juce::uint16 value);
    bool KaddModType (juce::uint8 value);
    bool KaddDefaultValue (juce::uint32 value);

    /** Appends the name's first 8 bytes, zero-padded; false once the section is full. */
    bool KaddModuleName (const juce::String& name);

    /** Names parameter `index` of the tables: device, module ID and name, module type,
        channel, aux and parameter number, then the key. False for an index of 4094 or more
        (logged) and for an entry without parameter (module number 0xFFFF). */
    bool KobtainParamIDFromIndex (const juce::uint32& index, KDSPParameterID& id);

private:
    /** Appends at a table's count: `width` bytes per entry. */
    bool kaddEntry (juce::uint32 section, juce::uint16& count, int width, juce::uint32 value);

    juce::uint16 moduleNumberCount = 0;
    juce::uint16 channelNumberCount = 0;
    juce::uint16 auxNumberCount = 0;
    juce::uint16 parameterNumberCount = 0;
    juce::uint16 modTypeCount = 0;
    juce::uint16 defaultValueCount = 0;
    juce::uint16 moduleNamePosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPCalvoriaNetlist)
};
