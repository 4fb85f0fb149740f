/*
 * Builds the Pembra netlist image, whose fixed sections follow the core blocks and whose parameter
 * text grows at the end, and keeps the tables and blocks that travel beside it.
 * KinitializeNetlistHeader sets the core count and the empty text; the add methods then append
 * records through kappendRecord, which keeps the text length and the used length in step. Section
 * positions derive from the core count, so that count must be settled before anything is written.
 * KdumpParamDebugFile reads the same sections back as text.
 */
#include "compiler/images/KDSPPembraNetlist.h"

#include "compiler/images/KImageBytes.h"
#include "compiler/images/KImageCacheFile.h"
#include "foundation/KLogger.h"
#include "foundation/KPresetBuffer.h"

#include <cstdio>

namespace
{
    void pembraNetlistSetNetworkEntry (std::array<juce::uint8, KDSPPembraNetlist::kNetworkTableSize>& table, int index,
                                       juce::uint64 deviceID, juce::uint32 point, const char* message)
    {
        if (index < 0 || index >= KDSPPembraNetlist::kNetworkTableEntries)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, juce::String (message) + juce::String (index));
            return;
        }

        // Entry 2 starts at byte 24: the device ID takes bytes 24 to 31 and the point 32 to 35.
        // The last entry, 63, ends at byte 767 of the 768.
        auto* entry = table.data() + index * KDSPPembraNetlist::kNetworkTableEntrySize;
        KImageBytes::KputU64 (entry, deviceID);
        KImageBytes::KputU32 (entry + 8, point);
    }
}

KDSPPembraNetlist::KDSPPembraNetlist() = default;
KDSPPembraNetlist::~KDSPPembraNetlist() = default;

bool KDSPPembraNetlist::KinitializeNetlistHeader (juce::uint64 newDeviceID, juce::uint32 cores)
{
    if (cores > kMaxCores)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPPembraNetlist::KinitializeNetlistHeader: exceed max number of core");
        return false;
    }

    modulesPerCore = kModulesPerCore;
    KDSPKelvanNetlist::KinitializeNetlistHeader (newDeviceID, cores);
    parameterTextLength = 0;
    KclearCardConfigList();
    // Comes after the base call because the text start depends on the core count: 8192 + 24576 =
    // 32768 for one core, 40960 for two. An empty text therefore still counts the sections before
    // it as used.
    usedLength = kgetTextStart();
    return true;
}

void KDSPPembraNetlist::KallocateNetlistBuffer (juce::uint32 cores)
{
    if (cores > kMaxCores)
    {
        jassertfalse; // KinitializeNetlistHeader refuses such counts
        return;
    }

    const auto sectionsStart = cores * kCoreBlockSize;
    // One core takes 8192 + 1073152 = 1081344 bytes, two take 1089536. The full text area is
    // reserved at once, so appending does not move the buffer.
    kprepareBuffer (cores, kCoreBlockSize, sectionsStart + kSectionsSize);
    usedLength = 0;

    // The sections depend only on the core count, so a buffer loaded without initialisation
    // still finds them.
    permIDSection = sectionsStart;
    dynamicIDSection = sectionsStart + kIDSectionSize;
    // One entry for every two bytes, 2048 in each ID section.
    idSectionEntries = kIDSectionSize / 2;
}

template <typename Appender>
bool KDSPPembraNetlist::kappendRecord (Appender&& append)
{
    if (! khasBuffer())
        return false;

    // The appender gets the text length by reference and advances it itself. When it refuses, the
    // used length below stays as it was.
    if (! append (kat (kgetTextStart()), kParameterTextSize, parameterTextLength))
        return false;

    // With one core and 100 bytes of text this gives 32768 + 100 = 32868.
    usedLength = kgetTextStart() + parameterTextLength;
    return true;
}

bool KDSPPembraNetlist::KaddNextPresetValueToBuffer (const juce::String& target, juce::int32 value)
{
    // A named string, because the appender reads its characters through a raw pointer; those of a
    // temporary could be gone by then.
    const juce::String number (value);
    return kappendRecord ([&] (juce::uint8* text, juce::uint32 capacity, juce::uint32& used) {
        return KUtility::KaddNextPresetValueToBuffer (text, capacity, used, target.toRawUTF8(),
                                                      (juce::uint32) target.getNumBytesAsUTF8(),
                                                      number.toRawUTF8(), (juce::uint32) number.getNumBytesAsUTF8());
    });
}

bool KDSPPembraNetlist::KaddNextStringSegmentToBuffer (const juce::String& target, const juce::String& data)
{
    // Lengths are UTF-8 byte counts without the closing zero, not character counts, so text beyond
    // ASCII is copied whole.
    return kappendRecord ([&] (juce::uint8* text, juce::uint32 capacity, juce::uint32& used) {
        return KUtility::KaddNextStringSegmentToBuffer (text, capacity, used, target.toRawUTF8(),
                                                        (juce::uint32) target.getNumBytesAsUTF8(),
                                                        data.toRawUTF8(), (juce::uint32) data.getNumBytesAsUTF8());
    });
}

bool KDSPPembraNetlist::KsetActionTrigger (juce::uint8 channel, juce::uint8 enable, juce::uint16 value)
{
    if (channel >= kActionTriggerRecords || ! khasBuffer())
        return false;

    // For channel 2 with one core: 8192 + 8192 + 2 × 256 = byte 16896.
    auto* record = kat (kgetSectionsStart() + kActionTriggerOffset + channel * kActionTriggerRecordSize);
    // Clears bytes 3 to 255, so nothing from an earlier setting of this channel remains.
    KImageBytes::Kfill (record + 3, kActionTriggerRecordSize - 3);
    record[0] = enable;
    KImageBytes::KputU16 (record + 1, value);
    return true;
}

void KDSPPembraNetlist::KsetNetworkVoltageConfig (int index, juce::uint64 linkedDeviceID, juce::uint32 point)
{
    pembraNetlistSetNetworkEntry (networkVoltageTable, index, linkedDeviceID, point,
                                  "KDSPPembraNetlist->KsetNetworkVoltageConfig: Invalid Index : ");
}

void KDSPPembraNetlist::KsetNetworkLogicConfig (int index, juce::uint64 linkedDeviceID, juce::uint32 point)
{
    pembraNetlistSetNetworkEntry (networkLogicTable, index, linkedDeviceID, point,
                                  "KDSPPembraNetlist->KsetNetworkLogicConfig: Invalid Index : ");
}

const juce::uint8* KDSPPembraNetlist::KgetNetworkVoltageConfig (juce::uint32& size) const
{
    size = kNetworkTableSize;
    return networkVoltageTable.data();
}

const juce::uint8* KDSPPembraNetlist::KgetNetworkLogicConfig (juce::uint32& size) const
{
    size = kNetworkTableSize;
    return networkLogicTable.data();
}

void KDSPPembraNetlist::KsetCardConfigList (juce::uint32 count, const juce::Array<juce::uint32>& values)
{
    // Both limits are checked before the first write, so a refused call leaves the old list whole;
    // they also make the unchecked reads below valid.
    if (count > kMaxCardConfigs || count > (juce::uint32) values.size())
        return;

    for (juce::uint32 i = 0; i < count; ++i)
        cardConfigs[i] = values.getUnchecked ((int) i);
    // Entries past the count keep their former values: going from five to three leaves the old
    // fourth and fifth in the array. Readers of KgetCardConfigList must stop at the count.
    cardConfigCount = count;
}

void KDSPPembraNetlist::KaddCardConfig (juce::uint32 value)
{
    if (cardConfigCount < kMaxCardConfigs)
        cardConfigs[cardConfigCount++] = value;
}

void KDSPPembraNetlist::KclearCardConfigList()
{
    cardConfigs.fill (0);
    cardConfigCount = 0;
}

juce::uint8* KDSPPembraNetlist::KallocateProtocolDefinitionBuffer (juce::uint32 size)
{
    // At least one byte is allocated, so a size of 0 still gives a block while the recorded size
    // stays 0. The bytes are not zeroed, and the former block's contents are lost.
    protocolDefinition.allocate (juce::jmax ((juce::uint32) 1, size), false);
    protocolDefinitionSize = size;
    return protocolDefinition.get();
}

void KDSPPembraNetlist::KreleaseProtocolDefinitionBuffer()
{
    // From here the getter returns null with size 0, which tells a released block from an empty
    // one.
    protocolDefinition.free();
    protocolDefinitionSize = 0;
}

const juce::uint8* KDSPPembraNetlist::KgetProtocolDefinitionBuffer (juce::uint32& size) const
{
    size = protocolDefinitionSize;
    return protocolDefinition.get();
}

void KDSPPembraNetlist::KdumpParamDebugFile()
{
    if (! khasBuffer())
        return;

    juce::String text;
    kappendDebugSection (text, "\n\n******** Perm ID Section *********** \n", permIDSection, kIDSectionSize);
    kappendDebugSection (text, "\n\n******** Dynamic ID Section *********** \n", dynamicIDSection, kIDSectionSize);

    text += "******** Action Trigger section *********** \n";
    // A row needs 61 characters and the closing zero, which fits in 80.
    char row[80];
    for (juce::uint32 channel = 0; channel < kActionTriggerRecords; ++channel)
    {
        text += "     * Channel : " + juce::String (channel) + "\n";
        const auto* record = kat (kgetSectionsStart() + kActionTriggerOffset + channel * kActionTriggerRecordSize);
        // Records are 256 bytes, a multiple of 16, so each gives 16 full rows and b[15] stays
        // inside the record.
        for (juce::uint32 at = 0; at < kActionTriggerRecordSize; at += 16)
        {
            const auto* b = record + at;
            std::snprintf (row, sizeof (row),
                           "        %02x %02x %02x %02x  %02x %02x %02x %02x    %02x %02x %02x %02x  %02x %02x %02x %02x\n",
                           b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
            text += row;
        }
    }

    text += "******** Parameter section *********** \n";
    const auto* records = kat (kgetTextStart());
    // The used length is 0 right after allocation. An unguarded unsigned subtraction of 32768
    // would wrap to 4294934528 and send the reader far past the buffer.
    const auto length = usedLength > kgetTextStart() ? usedLength - kgetTextStart() : 0;
    juce::uint32 position = 0;
    const char* target = nullptr;
    const char* value = nullptr;
    juce::uint32 targetLength = 0;
    juce::uint32 valueLength = 0;

    // Each call moves `position` past one record and points target and value into the text itself,
    // so both are used with their lengths rather than as zero-terminated strings.
    while (KUtility::KreadNextPresetRecord (records, length, position, target, targetLength, value, valueLength))
    {
        // An empty target is shown as "Null Target", but an empty value is shown as blank; "Null
        // Data" stands for a null pointer alone.
        const auto targetText = target != nullptr && targetLength > 0
                                    ? KImageBytes::KgetText (reinterpret_cast<const juce::uint8*> (target), targetLength)
                                    : juce::String ("Null Target");
        const auto valueText = value != nullptr
                                   ? KImageBytes::KgetText (reinterpret_cast<const juce::uint8*> (value), valueLength)
                                   : juce::String ("Null Data");
        text += targetText + " : " + valueText + "\n";
    }

    KImageCacheFile::KwriteDebugTextFile ("DSP_paramDebug.txt", text);
}
