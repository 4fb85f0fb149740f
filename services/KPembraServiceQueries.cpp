// The Pembra service's queries of a processor: controller and scheduler state, clock and
// preset table; the image reads and uploads with their progress; the UDP and TCP tests.

#include "services/KPembraService.h"

#include "discovery/KDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "services/KPembraReplyReader.h"

namespace
{
    // The reply block every read starts with; image reads start with their maximum above it.
    constexpr juce::uint32 pembraQueriesReplySize = 1024;

    // Interface text rows of the progress notices.
    constexpr int pembraQueriesReadingNetlistRow = 258;
    constexpr int pembraQueriesReadingSchematicRow = 260;
    constexpr int pembraQueriesReading3rdPartyRow = 488;
    constexpr int pembraQueriesReadingPresetRow = 262;
    constexpr int pembraQueriesReadingCurrentValueRow = 256;
    constexpr int pembraQueriesLoadingNetlistRow = 257;
    constexpr int pembraQueriesLoadingSchematicRow = 259;
    constexpr int pembraQueriesLoadingPresetRow = 261;
    constexpr int pembraQueriesLoadingCardConfigRow = 832;
    constexpr int pembraQueriesLoading3rdPartyRow = 489;
    constexpr int pembraQueriesLoadingGroupListRow = 697;

    // Callers count presets from 0 and the device's targets count from 1, so preset 0 becomes
    // "/Dev/Preset/1". The sum is done in int, so 65535 gives 65536 instead of wrapping to 0.
    // Reads and uploads of presets both build their target here and so address the same slot.
    juce::String pembraQueriesPresetTarget (juce::uint16 presetNumber) { return "/Dev/Preset/" + juce::String ((int) presetNumber + 1); }

    // The pointer belongs to the block and lasts only while the block lives and keeps its size.
    // The methods below therefore call this after the exchange has filled the reply, not before
    // it.
    const juce::uint8* pembraQueriesBytes (const juce::MemoryBlock& block) { return static_cast<const juce::uint8*> (block.getData()); }
}

//==============================================================================
// Controller, scheduler, clock and presets

bool KPembraService::kreadEnableAndHash (KDeviceID* device, const char* enableTarget, const juce::String& path, bool& enabled,
                                         juce::String& hash, const char* const (&lines)[3])
{
    // Both results are reset before anything can fail, so a request that can't be built or
    // exchanged leaves the caller with "disabled" and an empty hash instead of values from an
    // earlier call.
    enabled = false;
    hash = {};

    constexpr auto get = KPembraMessage::kCommandGet;
    KPembraNumericMessage request;
    juce::MemoryBlock reply (pembraQueriesReplySize);
    int replyLength = 0;
    // The order of the conditions matters: the command is set first, then the segment is added (0
    // means it was not), and the exchange runs only on a complete request. The first two texts go
    // along for the exchange to use; the third is kept for the hash step below.
    if (! request.KsetCommand (get) || kaddSegment (request, get, enableTarget, "0") == 0
        || ! kexchangeRequest (device, request, reply, replyLength, lines[0], lines[1]))
        return false;

    KPembraReplyReader::KreadEnable (pembraQueriesBytes (reply), replyLength, enableTarget, enabled);
    // A disabled function is a valid answer: the result is true, the hash stays empty and no
    // second request is made for the file. Callers must look at the enabled flag before they use
    // the hash.
    if (! enabled)
        return true;

    // The file information call delivers a size as well, which is needed only to make the call and
    // is dropped here. If this step fails, the result is false although the enabled flag is
    // already true, so the return value has to be checked first.
    juce::int32 size = 0;
    if (! KreadDeviceFileInfo (device, path, size, hash))
    {
        KUtility::KwriteLog (K_LOG_ERROR, lines[2]);
        return false;
    }
    return true;
}

// The path names the file whose hash is wanted; it is used only when the device reports the
// controller as enabled.
bool KPembraService::KreadDeviceControllerInfo (KDeviceID* device, const juce::String& path, bool& enabled, juce::String& hash)
{
    // The order of these texts is fixed by kreadEnableAndHash: null device, failed exchange,
    // failed hash read. The parameter is a reference to an array of exactly three, so a list of
    // another length does not compile.
    static const char* const lines[3] = {
        "KPembraService::KreadDeviceControllerInfo: Null device to send to! Operation aborted!",
        "KPembraService->KreadDeviceControllerInfo: Error writing TCP message to remote. Checking whether need to retry...",
        "KPembraService->KreadDeviceControllerInfo: Error reading file hash",
    };
    return kreadEnableAndHash (device, "/Dev/Controller/Enable", path, enabled, hash, lines);
}

// Works as the controller query does and differs only in the enable target and the log texts, so a
// change to the shared sequence affects both.
bool KPembraService::KreadDeviceSchedulerInfo (KDeviceID* device, const juce::String& path, bool& enabled, juce::String& hash)
{
    static const char* const lines[3] = {
        "KPembraService::KreadDeviceSchedulerInfo: Null device to send to! Operation aborted!",
        "KPembraService->KreadDeviceSchedulerInfo: Error writing TCP message to remote. Checking whether need to retry...",
        "KPembraService->KreadDeviceSchedulerInfo: Error reading file hash",
    };
    return kreadEnableAndHash (device, "/Dev/Scheduler/Enable", path, enabled, hash, lines);
}

bool KPembraService::KreadDeviceRTClock (KDeviceID* device, juce::String& clock)
{
    constexpr auto getStr = KPembraMessage::kCommandGetStr;
    KPembraStringMessage request;
    juce::MemoryBlock reply (pembraQueriesReplySize);
    int replyLength = 0;
    if (! request.KsetCommand (getStr) || kaddSegment (request, getStr, "/Sys/Clock", "0") == 0
        || ! kexchangeRequest (device, request, reply, replyLength, "KPembraService::KreadDeviceRTClock: Null device to send to! Operation aborted!",
                               "KPembraService->KreadDeviceRTClock: Error writing TCP message to remote. Checking whether need to retry..."))
        return false;

    // The parser's verdict is the result here, so a reply that arrives but yields no clock also
    // returns false.
    return KPembraReplyReader::KreadClock (pembraQueriesBytes (reply), replyLength, clock);
}

bool KPembraService::KreadDevicePresetInfo (KDeviceID* device, KPresetStates& state, KPresetSizes& size, KPresetTexts& name,
                                            KPresetTexts& hash)
{
    // The table holds only pointers to the caller's four arrays, so the parser writes straight
    // into them and nothing has to be copied back afterwards.
    const KPembraReplyReader::KPresetTable table { &state, &size, &name, &hash };
    // The parser runs once with an empty reply before any request goes out, so the caller's arrays
    // have been through it even when the exchange below fails.
    KPembraReplyReader::KreadPresetInfo (nullptr, 0, table);

    constexpr auto download = KPembraMessage::kCommandDownload;
    KPembraBinaryMessage request;
    juce::MemoryBlock reply (pembraQueriesReplySize);
    int replyLength = 0;
    // The 15 is the length of "/Dev/PresetInfo" without its terminating zero (5 characters for
    // "/Dev/" and 10 for "PresetInfo"). It must change together with the text. The request carries
    // no data, hence the null pointer and 0.
    if (! request.KsetCommand (download) || request.KaddSegment (download, reinterpret_cast<const juce::uint8*> ("/Dev/PresetInfo"), 15, nullptr, 0) == 0
        || ! kexchangeRequest (device, request, reply, replyLength, "KPembraService::KreadDevicePresetInfo: Null device to send to! Operation aborted!",
                               "KPembraService->KreadDevicePresetInfo: Error writing TCP message to remote. Checking whether need to retry..."))
        return false;

    // This second pass fills the same arrays from the real reply. The return value that follows
    // tells that the exchange succeeded, not how many presets were found.
    KPembraReplyReader::KreadPresetInfo (pembraQueriesBytes (reply), replyLength, table);
    return true;
}

//==============================================================================
// Image reads

bool KPembraService::kreadImage (KDeviceID* device, const juce::String& target, int textRow, juce::uint8* buffer, juce::uint32 maximumSize,
                                 juce::uint32 replyBlockSize, juce::uint32& dataLength, const char* const (&lines)[3])
{
    // The reply block's size is separate from the maximum for the caller's buffer: the first is
    // where the network reply lands, the second limits what the parser may hand on. Most image
    // reads derive one from the other, the current value read does not.
    juce::MemoryBlock reply ((size_t) replyBlockSize);
    constexpr auto download = KPembraMessage::kCommandDownload;
    KPembraBinaryMessage request;
    // The outcome is kept instead of returned at once, so that the device check below comes first
    // and logs its text whatever became of the request. The target's length is in UTF-8 bytes
    // without the terminating zero, matching the raw pointer.
    const bool built = request.KsetCommand (download)
                    && request.KaddSegment (download, reinterpret_cast<const juce::uint8*> (target.toRawUTF8()), (int) target.getNumBytesAsUTF8(),
                                            nullptr, 0)
                           != 0;

    // The cast gives null both for a null pointer and for a device of another family, so one test
    // turns both away. It has to stand before the progress notice, which dereferences the device.
    if (dynamic_cast<KPembraDeviceID*> (device) == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, lines[0]);
        return false;
    }

    kreportProgress (*device, true, false, KUtility::KgetLocalizedText (textRow), 0.0);

    int replyLength = 0;
    if (! built || ! kexchangeRequest (device, request, reply, replyLength, lines[0], lines[1]))
        return false;

    // The parser gets the target, to match the reply against the request, and the maximum size
    // along with the buffer it fills. The length it reports goes back to the caller through
    // dataLength.
    if (! KPembraReplyReader::KreadImage (pembraQueriesBytes (reply), replyLength, target, maximumSize, buffer, dataLength))
    {
        KUtility::KwriteLog (K_LOG_ERROR, lines[2]);
        return false;
    }

    // The finish notice is sent only after the image has been parsed. Every failure after the
    // start notice returns without it, so a listener can't rely on each start being followed by a
    // finish.
    kreportProgress (*device, false, true, KUtility::KgetLocalizedText (textRow), 1.0);
    return true;
}

bool KPembraService::KreadDeviceNetlist (KDeviceID* device, juce::uint8* buffer, juce::uint32 maximumSize)
{
    static const char* const lines[3] = {
        "KPembraService::KreadDeviceNetlist: Null device to send to! Operation aborted!",
        "KPembraService->KreadDeviceNetlist: Error writing TCP message to remote. Checking whether need to retry...",
        "KPembraService->KreadDeviceNetlist: Error reading back Netlist data",
    };
    // The length is needed for the call but not passed on: callers of this read learn only whether
    // it succeeded. The schematic, third-party and preset reads do the same.
    juce::uint32 length = 0;
    // The reply block is never smaller than 1024 bytes: a maximum of 500 gives a block of 1024, a
    // maximum of 65536 gives one of 65536. The limit passed for the caller's buffer stays at the
    // maximum itself.
    return kreadImage (device, "/Dev/Netlist", pembraQueriesReadingNetlistRow, buffer, maximumSize,
                       juce::jmax (pembraQueriesReplySize, maximumSize), length, lines);
}

bool KPembraService::KreadDeviceSchematic (KDeviceID* device, juce::uint8* buffer, juce::uint32 maximumSize)
{
    static const char* const lines[3] = {
        "KPembraService::KreadDeviceSchematic: Null device to send to! Operation aborted!",
        "KPembraService->KreadDeviceSchematic: Error writing TCP message to remote. Checking whether need to retry...",
        "KPembraService->KreadDeviceSchematic: Error reading back Schematic data",
    };
    juce::uint32 length = 0;
    return kreadImage (device, "/Dev/Schematic", pembraQueriesReadingSchematicRow, buffer, maximumSize,
                       juce::jmax (pembraQueriesReplySize, maximumSize), length, lines);
}

bool KPembraService::KreadDevice3rdPartyConfig (KDeviceID* device, juce::uint8* buffer, juce::uint32 maximumSize)
{
    static const char* const lines[3] = {
        "KPembraService::KreadDevice3rdPartyConfig: Null device to send to! Operation aborted!",
        "KPembraService->KreadDevice3rdPartyConfig: Error writing TCP message to remote. Checking whether need to retry...",
        "KPembraService->KreadDevice3rdPartyConfig: Error reading back 3rd party config data",
    };
    juce::uint32 length = 0;
    return kreadImage (device, "/Dev/3rdPartyConfig", pembraQueriesReading3rdPartyRow, buffer, maximumSize,
                       juce::jmax (pembraQueriesReplySize, maximumSize), length, lines);
}

bool KPembraService::KreadDevicePresetData (KDeviceID* device, juce::uint16 presetNumber, juce::uint8* buffer, juce::uint32 maximumSize)
{
    static const char* const lines[3] = {
        "KPembraService::KreadDevicePresetData: Null device to send to! Operation aborted!",
        "KPembraService->KreadDevicePresetData: Error writing TCP message to remote. Checking whether need to retry...",
        "KPembraService->KreadDevicePresetData: Error reading back preset data",
    };
    juce::uint32 length = 0;
    return kreadImage (device, pembraQueriesPresetTarget (presetNumber), pembraQueriesReadingPresetRow, buffer, maximumSize,
                       juce::jmax (pembraQueriesReplySize, maximumSize), length, lines);
}

// The size works in both directions: on entry it is the room in the buffer, on return the number
// of bytes read. A caller that repeats the read must set it again each time.
bool KPembraService::KreadDeviceCurrentDSPValue (KDeviceID* device, juce::uint8* buffer, juce::uint32& size)
{
    static const char* const lines[3] = {
        "KPembraService::KreadDeviceCurrentDSPValue: Null device to send to! Operation aborted!",
        "KPembraService->KreadDeviceCurrentDSPValue: Error writing TCP message to remote. Checking whether need to retry...",
        "KPembraService->KreadDeviceCurrentDSPValue: Error reading back current value data",
    };
    juce::uint32 length = 0;
    // The size is passed by value as the maximum, while the result goes into a separate variable,
    // so the caller's figure stays untouched until the read is over.
    const bool read = kreadImage (device, "/Dev/CurrentValue", pembraQueriesReadingCurrentValueRow, buffer, size, pembraQueriesReplySize,
                                  length, lines);
    // With room for 4096 bytes and an image of 600, the caller gets 600 back; after a failed read
    // it gets 0, even if a length had been stored before the failure.
    size = read ? length : 0;
    return read;
}

//==============================================================================
// Uploads

bool KPembraService::kuploadImage (KDeviceID* device, KPembraCommandType command, const juce::String& target, int textRow,
                                   const juce::uint8* data, int length)
{
    // The check comes first because the progress notice dereferences the device. Unlike the image
    // reads, a null device is refused here without a log entry, and the device's family is not
    // tested.
    if (device == nullptr)
        return false;

    kreportProgress (*device, true, false, KUtility::KgetLocalizedText (textRow), 0.0);
    // The result of the send decides the outcome. If it fails, the start notice has already gone
    // out and no finish notice follows.
    if (! KsendTCPBinaryCommand (device, command, target, data, length))
        return false;

    kreportProgress (*device, false, true, KUtility::KgetLocalizedText (textRow), 1.0);
    return true;
}

bool KPembraService::KuploadDeviceNetlist (KDeviceID* device, const juce::uint8* data, int length)
{
    return kuploadImage (device, KPembraMessage::kCommandUpload, "/Dev/Netlist", pembraQueriesLoadingNetlistRow, data, length);
}

bool KPembraService::KuploadDeviceSchematic (KDeviceID* device, const juce::uint8* data, int length)
{
    return kuploadImage (device, KPembraMessage::kCommandUpload, "/Dev/Schematic", pembraQueriesLoadingSchematicRow, data, length);
}

bool KPembraService::KuploadDevicePreset (KDeviceID* device, juce::uint16 presetNumber, const juce::uint8* data, int length)
{
    return kuploadImage (device, KPembraMessage::kCommandUpload, pembraQueriesPresetTarget (presetNumber), pembraQueriesLoadingPresetRow,
                         data, length);
}

bool KPembraService::KuploadDeviceCardConfig (KDeviceID* device, const juce::uint8* data, int length)
{
    return kuploadImage (device, KPembraMessage::kCommandUpload, "/Dev/SlotInfo", pembraQueriesLoadingCardConfigRow, data, length);
}

bool KPembraService::KuploadDevice3rdPartyConfig (KDeviceID* device, const juce::uint8* data, int length)
{
    return kuploadImage (device, KPembraMessage::kCommandUpload, "/Dev/3rdPartyConfig", pembraQueriesLoading3rdPartyRow, data, length);
}

// Shares the upload path for its progress notices, but travels under the project group command
// instead of the upload command.
bool KPembraService::KsendDeviceGroupList (KDeviceID* device, const juce::uint8* data, int length)
{
    return kuploadImage (device, KPembraMessage::kCommandProjectGroup, "/Dev/GroupID", pembraQueriesLoadingGroupListRow, data, length);
}

//==============================================================================
// Reachability tests

bool KPembraService::kbuildUdpTestMessage (const KDeviceID& device, KPembraMessage& message) const
{
    // The segments are added in a fixed order, source, destination, then the test itself, and the
    // chain stops at the first that fails, so a true result means that all three are in the
    // message.
    constexpr auto run = KPembraMessage::kCommandRun;
    // The console's own MAC while the service keeps its record; empty before the start.
    return message.KsetCommand (run)
        && kaddSegment (message, run, "/Int/SrcMac", kgetOwnMACText()) != 0
        && kaddSegment (message, run, "/Int/DestMac", KUtility::KconvertMACBytesToText (device.KgetMAC().data())) != 0
        && kaddSegment (message, run, "/Int/UdpTest", "1") != 0;
}

bool KPembraService::KperformUdpTest (KDeviceID* device)
{
    if (device == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::KperformUdpTest: Null device to send to! Operation aborted!");
        return false;
    }

    KPembraStringMessage message;
    // The message goes out as a broadcast, so the destination MAC inside it is what singles out
    // the device under test. The return value tells only that a device was given; the device's
    // answer comes separately, through KDeviceUDPTestResponseReceived.
    if (kbuildUdpTestMessage (*device, message))
        kudpSendBroadcastCommandToAllInterfaces (message);
    return true;
}

bool KPembraService::KperformUdpTestOnInterface (KDeviceID* device, const juce::String& interfaceAddress)
{
    if (device == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::KperformUdpTestOnInterface: Null device to send to! Operation aborted!");
        return false;
    }

    KPembraStringMessage message;
    // Sends the same message as the general test but limits it to the given interface address,
    // which helps to tell which network path reaches the device. As there, true does not mean that
    // the device answered.
    if (kbuildUdpTestMessage (*device, message))
        kudpSendBroadcastCommandToSpecificInterfaces (message, interfaceAddress);
    return true;
}

bool KPembraService::KperformTcpTest (KDeviceID* device)
{
    // The result is that of the TCP command itself, so unlike the UDP tests it does reflect the
    // sending. A null device is passed on unchecked and left to that call.
    return KsendTCPStringCommand (device, KPembraMessage::kCommandRun, "/Int/TcpTest", "1");
}
