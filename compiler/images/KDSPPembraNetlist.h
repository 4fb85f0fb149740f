#pragma once

#include "compiler/images/KDSPKelvanNetlist.h"

/** The netlist of the Pembra processors (one or two cores; also the project's control-logic
    netlist). After the core blocks of 8192 bytes (S = cores × 8192) come the Perm ID (S, 4096
    bytes) and Dynamic ID (S + 4096, 4096 bytes) sections, the action-trigger table (S + 8192,
    64 records of 256 bytes) and the parameter text (S + 24576, 1 MiB) of target:value
    records. The used length is S + 24576 plus the text's length.

    Beside the image it carries what the proxy uploads as separate device files: the network
    logic and voltage tables, the card configuration list and the protocol definition. */
class KDSPPembraNetlist : public KDSPKelvanNetlist
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KDSPPembraNetlist>;

    static constexpr juce::uint32 kCoreBlockSize = 8192;
    static constexpr juce::uint32 kModulesPerCore = 1024;
    static constexpr juce::uint32 kIDSectionSize = 4096;
    static constexpr juce::uint32 kActionTriggerRecords = 64;
    static constexpr juce::uint32 kActionTriggerRecordSize = 256;
    static constexpr juce::uint32 kActionTriggerOffset = 2 * kIDSectionSize;
    static constexpr juce::uint32 kParameterTextOffset = kActionTriggerOffset + kActionTriggerRecords * kActionTriggerRecordSize;
    static constexpr juce::uint32 kParameterTextSize = 1048576;
    /** Bytes after the core blocks: 1073152. */
    static constexpr juce::uint32 kSectionsSize = kParameterTextOffset + kParameterTextSize;

    static constexpr int kNetworkTableEntries = 64;
    static constexpr int kNetworkTableEntrySize = 12;
    static constexpr juce::uint32 kNetworkTableSize = kNetworkTableEntries * kNetworkTableEntrySize;
    static constexpr juce::uint32 kMaxCardConfigs = 24;

    KDSPPembraNetlist();
    ~KDSPPembraNetlist() override;

    /** Refuses more than two cores ("exceed max number of core", nothing changed). */
    bool KinitializeNetlistHeader (juce::uint64 deviceID, juce::uint32 cores) override;

    /** Buffer of cores × 8192 + 1073152 bytes; the used length becomes 0. */
    void KallocateNetlistBuffer (juce::uint32 cores) override;

    /** The ID sections, the action-trigger table and one line per parameter record. */
    void KdumpParamDebugFile() override;

    /** Appends a number record (target, ':', the value in decimal, CR) to the parameter text;
        false, nothing written, when there is no text area or the record does not fit. */
    bool KaddNextPresetValueToBuffer (const juce::String& target, juce::int32 value);

    /** Appends a text record (target, ':', the data, a zero byte, CR); as above. A target
        beginning with neither "/CTL" nor "/D_B" is logged and written all the same. */
    bool KaddNextStringSegmentToBuffer (const juce::String& target, const juce::String& data);

    /** Record `channel` of the action-trigger table: the enable byte, the value as u16, then
        0xFF. False for a channel of 64 or more or without a table. */
    bool KsetActionTrigger (juce::uint8 channel, juce::uint8 enable, juce::uint16 value);

    /** The parameter text's length in bytes. */
    juce::uint32 KgetParameterTextLength() const noexcept { return parameterTextLength; }

    // Entry `index` (0 to 63) of a network table: the linked device's ID and the linked
    // point's number, big-endian. Another index is logged and changes nothing.
    void KsetNetworkVoltageConfig (int index, juce::uint64 deviceID, juce::uint32 point);
    void KsetNetworkLogicConfig (int index, juce::uint64 deviceID, juce::uint32 point);
    const juce::uint8* KgetNetworkVoltageConfig (juce::uint32& size) const;
    const juce::uint8* KgetNetworkLogicConfig (juce::uint32& size) const;

    /** Takes the first `count` values; ignored when count is above 24 or above the list's
        size. */
    void KsetCardConfigList (juce::uint32 count, const juce::Array<juce::uint32>& values);
    /** Appends one value; ignored when 24 are held. */
    void KaddCardConfig (juce::uint32 value);
    void KclearCardConfigList();
    juce::uint32 KgetCardConfigCount() const noexcept { return cardConfigCount; }
    const std::array<juce::uint32, kMaxCardConfigs>& KgetCardConfigList() const noexcept { return cardConfigs; }

    /** The installed Lua drivers of the project controller, as the push writes them (IDs
        separated by one blank); empty until set. */
    void KsetInstalledDriverText (const juce::String& text) { installedDriverText = text; }
    const juce::String& KgetInstalledDriverText() const noexcept { return installedDriverText; }

    /** A new protocol definition block of `size` bytes, for the caller to fill. */
    juce::uint8* KallocateProtocolDefinitionBuffer (juce::uint32 size);
    void KreleaseProtocolDefinitionBuffer();
    const juce::uint8* KgetProtocolDefinitionBuffer (juce::uint32& size) const;

private:
    juce::uint32 kgetSectionsStart() const noexcept { return coreCount * kCoreBlockSize; }
    juce::uint32 kgetTextStart() const noexcept { return kgetSectionsStart() + kParameterTextOffset; }

    /** Runs one of the preset-buffer appenders on the parameter text and keeps the lengths. */
    template <typename Appender>
    bool kappendRecord (Appender&& append);

    juce::uint32 parameterTextLength = 0;
    juce::uint32 cardConfigCount = 0;
    std::array<juce::uint32, kMaxCardConfigs> cardConfigs {};
    juce::HeapBlock<juce::uint8> protocolDefinition;
    juce::uint32 protocolDefinitionSize = 0;
    juce::String installedDriverText;
    std::array<juce::uint8, kNetworkTableSize> networkLogicTable {};
    std::array<juce::uint8, kNetworkTableSize> networkVoltageTable {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPPembraNetlist)
};
