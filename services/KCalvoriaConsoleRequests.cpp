/*
 * Turns a received TCP frame into an action on the console and a reply frame. KtcpMessageHandler
 * checks the header and picks a handler by payload type; the handler acts, then gives a message
 * object to consoleReqFinish, which stamps it and copies its bytes out. Bulk loads span several
 * frames, so their progress is kept in receiveSlots between calls: a begin, segments numbered from
 * 0, then an end that writes the file. PC files come in a single frame and need no such state.
 * Unknown payload types and commands return a result code with replySize left at 0.
 */
#include "services/KCalvoriaService.h"

#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KSystemDeviceFile.h"
#include "foundation/KAppFolders.h"
#include "foundation/KLogger.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"
#include "services/KCalvoriaDSPMessages.h"
#include "services/KCalvoriaWire.h"

#include <cstring>
#include <vector>

// The requests other devices of the family address to the console, answered as a device
// answers them: names, action flags, bulk loads into temp files and PC files into the
// application data folder, DSP values.

namespace
{
    // Result codes, with 0 for success. A handler that builds a reply puts the code into that
    // frame and returns the same value; for an unknown payload type or command the return value is
    // the sole carrier.
    constexpr juce::uint8 kConsoleReqUnknownPayload = 0x82;
    constexpr juce::uint8 kConsoleReqUnknownCommand = 0x83;
    constexpr juce::uint8 kConsoleReqSlotActive = 0x85;
    constexpr juce::uint8 kConsoleReqSlotInactive = 0x86;
    constexpr juce::uint8 kConsoleReqFileError = 0x87;
    constexpr juce::uint8 kConsoleReqBadSegment = 0x88;
    constexpr juce::uint8 kConsoleReqOldFileKept = 0x89;

    constexpr juce::uint32 kConsoleReqSegmentHeader = 24; // L of a segment frame without data

    // One row per slot: the name of its temp file and the three commands that begin, feed and end
    // a load. The row index also selects the entry of receiveSlots, so rows must not be reordered
    // on one side alone. If kReceiveSlotCount grows without a new row, the language fills the gap
    // with zeros, giving a null file name and a row that matches command 0.
    struct ConsoleReqSlotKind
    {
        const char* file;
        juce::uint16 begin, data, end;
    };

    // Slot numbers are the indexes.
    constexpr ConsoleReqSlotKind kConsoleReqSlots[KCalvoriaService::kReceiveSlotCount] {
        { "TempNetlistReceiveBuffer", 0x14, 0x16, 0x18 },
        { "TempSchematicReceiveBuffer", 0x1C, 0x1E, 0x20 },
        { "TempDigitalUpgradeReceiveBuffer", 0x22, 0x24, 0x26 },
        { "TempPresetReceiveBuffer", 0x2C, 0x2E, 0x30 },
        { "TempFileReceiveBuffer", 0x3D, 0x3F, 0x41 },
        { "TempPanelMiniReceiveBuffer", 0x39, 0x33, 0x3B },
    };

    void consoleReqLog (const juce::String& text) { KUtility::KwriteLogText (K_LOG_ERROR, text); }

    /** Finishes a reply laid over its own buffer (the request's sender as destination, the
        console as source, marker 1, the result) and hands its bytes to the server. */
    void consoleReqFinish (KCalvoriaMessage& message, const juce::uint8* request, juce::uint8 result, juce::MemoryBlock& reply,
                           int& replySize)
    {
        // The handlers may read the sender's address from the request without a further check
        // because KtcpMessageHandler has already turned away frames shorter than the header.
        message.KloadDeviceIDs (request + KCalvoriaMessage::kSourceAt);
        message.KsetTransportMarker (KCalvoriaMessage::kTransportTCP);
        if (auto* bytes = message.KgetBuffer(); bytes != nullptr && message.KgetBufferSize() > KCalvoriaMessage::kResultCodeAt)
            bytes[KCalvoriaMessage::kResultCodeAt] = result;
        // Has to follow the last change to the frame, here the result byte, so that length and CRC
        // describe the bytes that are sent.
        message.KupdateMessageLengthAndCRC();

        juce::uint32 count = 0;
        const auto* bytes = message.KgetSendBuffer (count);
        if (bytes == nullptr || count == 0)
        {
            // With nothing to send, reply keeps its old content, so a caller must go by replySize
            // and not by the size of the block.
            replySize = 0;
            return;
        }
        reply.setSize (count, false);
        reply.copyFrom (bytes, 0, count);
        replySize = (int) count;
    }

    /** A plain name for a file of the application data folder: no folders, no way up. */
    bool consoleReqPlainFileName (const juce::String& name)
    {
        // Both kinds of slash are refused on each platform, so "a/b" and "a\b" fail alike, as do
        // "." and "..", while "panel.xml" passes. An empty name fails too, since it would leave no
        // file to write.
        return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\");
    }
}

// Entry point for a frame from the TCP server. The result goes back through the last parameter,
// and replySize stays 0 unless a handler has built a reply. The handlers do not check the header
// length again, so the test for kFrameOverhead must stay ahead of the switch.
void KCalvoriaService::KtcpMessageHandler (int, juce::MemoryBlock& data, int size, juce::MemoryBlock& reply, int& replySize,
                                           juce::uint8& result)
{
    replySize = 0;
    // The announced size may exceed the block, so the smaller of the two counts: a size of 200
    // over a block of 120 bytes is handled as 120.
    const int held = juce::jmin (size, (int) data.getSize());
    auto* bytes = static_cast<juce::uint8*> (data.getData());
    const auto type = bytes != nullptr && held > (int) KCalvoriaMessage::kPayloadTypeAt ? bytes[KCalvoriaMessage::kPayloadTypeAt]
                                                                                      : KCalvoriaMessage::kUnknownPayloadType;

    // Every handler needs the whole header, the sender's address among it.
    if (held < (int) KCalvoriaMessage::kFrameOverhead)
    {
        consoleReqLog ("KCalvoriaService->KtcpMessageHandler: Unexpected Payload :" + juce::String (type));
        result = kConsoleReqUnknownPayload;
        return;
    }

    switch (type)
    {
        case KCalvoriaMessage::kPayloadTypeDSP:      result = khandleTCPDSPWriteMessage (bytes, held, reply, replySize); break;
        case KCalvoriaMessage::kPayloadTypeCPU:      result = khandleTCPCPUMessage (bytes, held, reply, replySize); break;
        case KCalvoriaMessage::kPayloadTypeDSPMulti: result = khandleTCPDSPMultiWriteMessage (bytes, held, reply, replySize); break;
        case KCalvoriaMessage::kPayloadTypeCPUData:  result = khandleTCPPCConfigMessage (bytes, held, reply, replySize); break;
        default:
            consoleReqLog ("KCalvoriaService->KtcpMessageHandler: Unexpected Payload :" + juce::String (type));
            result = kConsoleReqUnknownPayload;
            break;
    }
}

// Finds the command, carries it out and answers with a command message that repeats the preset
// number and sequence of the request. A failed bulk step still gets a reply, with its code in the
// result byte; an unknown command returns early and gets none. The caller must have made sure that
// data holds a whole header.
juce::uint8 KCalvoriaService::khandleTCPCPUMessage (const juce::uint8* data, int size, juce::MemoryBlock& reply, int& replySize)
{
    const auto held = (juce::uint32) size;
    // The length word counts up to the index of the last byte, so a frame takes n + 1 bytes. It
    // comes from the sender and is therefore capped by what was received.
    const auto n = juce::jmin<juce::uint32> (KCalvoriaWire::KreadWord (data + KCalvoriaMessage::kLengthAt), held);
    const auto command = KCalvoriaCPUMessage::KgetCPUCommand (data, n, held);

    juce::uint16 replyCommand = (juce::uint16) (command | KCalvoriaCPUMessage::kReplyBit);
    juce::uint8 result = 0;

    // A field must lie within both the announced frame and the received bytes. With n = 40 and 60
    // bytes held, a field of width 1 at 40 passes, since 41 is no more than n + 1, and one at 41
    // does not.
    const auto fieldHeld = [&] (juce::uint32 from, juce::uint32 width) { return from + width <= n + 1 && from + width <= held; };

    int slot = -1, action = -1;
    // The commands in the table are all different, so at most one row matches. Command 0x1E, for
    // example, gives slot 1 and action 1, a segment of the schematic load.
    for (int i = 0; i < kReceiveSlotCount; ++i)
    {
        const auto& kind = kConsoleReqSlots[i];
        if (command == kind.begin || command == kind.data || command == kind.end)
        {
            slot = i;
            action = command == kind.begin ? 0 : command == kind.data ? 1 : 2;
        }
    }

    if (slot >= 0)
    {
        result = khandleBulkDataLoadMessage (slot, action, data, size);
    }
    else if (command == 0x0001)
    {
        replyCommand = 0x8001; // the console does not reset
    }
    else if (command == 0x0036)
    {
        replyCommand = 0x8001;
    }
    else if (command == 0x000B)
    {
        constexpr juce::uint32 nameAt = KCalvoriaMessage::kPayloadAt + 6, nameWidth = 32;
        // The field as far as the frame holds it.
        const auto end = juce::jmin (n + 1, held);
        // A short frame gives a shorter name and not a refusal: if the frame ends 10 bytes after
        // nameAt, 10 bytes are read. When end does not pass nameAt the width is 0, which avoids
        // the unsigned wrap of the subtraction, and the name set is empty.
        const auto width = juce::jmin (nameWidth, end > nameAt ? end - nameAt : 0u);
        const auto name = width > 0 ? KUtility::KgetStringFromByteField (data + nameAt, (int) width) : juce::String();
        if (auto* own = KUtility::KgetSystemSettings().systemDeviceID.get())
        {
            own->KsetName (name);
            KUtility::KsaveSystemDeviceXML();
        }
    }
    else if (command == 0x000D)
    {
        constexpr juce::uint32 actionAt = KCalvoriaMessage::kPayloadAt + 6;
        // A missing byte counts as false, as does a value other than 1. The listeners are called
        // in either case.
        const bool flag = fieldHeld (actionAt, 1) && data[actionAt] == 1;
        deviceListeners.Kcall ([&] (KCalvoriaDeviceServiceListener& l) { l.KDeviceActionFlagReceived (flag); });
    }
    else
    {
        consoleReqLog ("KCalvoriaService->khandleTCPCPUMessage: Unexpected CPU command received :"
                       + juce::String::formatted ("0x%4x", (unsigned) command));
        return kConsoleReqUnknownCommand;
    }

    KCalvoriaCPUCommandMessage answer;
    juce::uint16 offset = 0;
    answer.KinitializeMessage (offset, nullptr, 0);
    answer.KloadCommand (replyCommand, KCalvoriaCPUMessage::KgetCPUPresetNumber (data, n, held),
                         KCalvoriaCPUMessage::KgetCPUPayloadSequence (data, n, held));
    consoleReqFinish (answer, data, result, reply, replySize);
    return result;
}

// Runs one step of a bulk load and returns its result code; the reply is left to
// khandleTCPCPUMessage. The segments gather in a memory stream, and the temp file is written only
// at the end, so between a successful begin and the end the old file is already gone and no
// partial one stands in its place.
juce::uint8 KCalvoriaService::khandleBulkDataLoadMessage (int slot, int action, const juce::uint8* data, int size)
{
    if (slot < 0 || slot >= kReceiveSlotCount)
        return kConsoleReqUnknownCommand;

    auto& receive = receiveSlots[(size_t) slot];
    // Resets the flags but leaves the stream alone. The end step depends on this, because it takes
    // the stream after calling clear.
    const auto clear = [&receive]
    {
        receive.active = false;
        receive.expectedSegment = 0;
    };

    switch (action)
    {
        case 0:
        {
            // A second begin does not restart the load: the segments gathered so far and the
            // expected number stay as they are, and the slot is freed by its end step.
            if (receive.active)
                return kConsoleReqSlotActive;

            receive.active = true;
            receive.expectedSegment = 0;
            const auto file = KUtility::KgetAppDataFile (kConsoleReqSlots[slot].file);
            const auto path = file.getFullPathName();

            if (file == juce::File() || (file.exists() && ! file.deleteFile()))
            {
                consoleReqLog ("KCalvoriaService->khandleBulkDataLoadMessage: Error deleting old temp file :" + path);
                clear();
                return kConsoleReqFileError;
            }

            if (file.isDirectory())
            {
                consoleReqLog ("KCalvoriaService->khandleBulkDataLoadMessage: Error opening temp file :" + path);
                clear();
                return kConsoleReqFileError;
            }

            receive.stream = std::make_unique<juce::MemoryOutputStream>();
            return 0;
        }

        case 1:
        {
            if (! receive.active)
                return kConsoleReqSlotInactive;

            if (receive.stream == nullptr)
            {
                consoleReqLog ("KCalvoriaService->khandleBulkDataLoadMessage: Error deleting old temp file :"
                               + KUtility::KgetAppDataFile (kConsoleReqSlots[slot].file).getFullPathName());
                clear();
                return kConsoleReqFileError;
            }

            // The data are the bytes from 25 to L, and must all be held.
            const auto held = (juce::uint32) juce::jmax (0, size);
            const auto length = held > KCalvoriaMessage::kChecksumAt ? (juce::uint32) KCalvoriaWire::KreadWord (data + KCalvoriaMessage::kLengthAt) : 0u;
            const auto number = KCalvoriaCPUMessage::KgetCPUPayloadSequence (data, held, held);
            // Data start at offset 25, so their size is L - 24. For L = 1024 that is 1000 bytes,
            // offsets 25 to 1024, and at least 1025 bytes must be held. A frame without data or
            // one cut short gives 0 and is refused below.
            const juce::uint32 dataSize = length > kConsoleReqSegmentHeader && length + 1 <= held ? length - kConsoleReqSegmentHeader : 0;

            // A refused segment changes nothing: the slot stays active and still expects the same
            // number, so the sender can repeat it. A duplicate of a segment already taken is
            // refused here as well, because the expected number has moved on.
            if (number != receive.expectedSegment || dataSize == 0)
            {
                consoleReqLog ("KCalvoriaService->khandleBulkDataLoadMessage: Invalid sequence with size:" + juce::String (dataSize)
                               + " Expecting sequence:" + juce::String (receive.expectedSegment) + " Got sequence:" + juce::String (number));
                return kConsoleReqBadSegment;
            }

            if (! receive.stream->write (data + kConsoleReqSegmentHeader + 1, dataSize))
            {
                consoleReqLog ("KCalvoriaService->khandleBulkDataLoadMessage: Error writing temp file :"
                               + KUtility::KgetAppDataFile (kConsoleReqSlots[slot].file).getFullPathName());
                return kConsoleReqFileError;
            }

            // Advanced only after a successful write, so that a failed one leaves the expected
            // number on the same segment.
            ++receive.expectedSegment;
            return 0;
        }

        case 2:
        {
            if (! receive.active)
                return kConsoleReqSlotInactive;

            // The file is written whole, or the end is answered as failed.
            clear();
            const auto file = KUtility::KgetAppDataFile (kConsoleReqSlots[slot].file);
            // The local pointer takes over the stream, so the memory is freed on return whether or
            // not the write succeeds, and the slot is ready for a new begin.
            const auto received = std::move (receive.stream);
            if (received == nullptr
                || ! KUtility::KwriteBufferToFile (received->getData(), received->getDataSize(), file.getParentDirectory().getFullPathName(),
                                                   file.getFileName()))
            {
                consoleReqLog ("KCalvoriaService->khandleBulkDataLoadMessage: Error writing temp file :" + file.getFullPathName());
                return kConsoleReqFileError;
            }
            return 0;
        }

        default:
            consoleReqLog ("KCalvoriaService->khandleBulkDataLoadMessage: Unexpected Action :" + juce::String (action));
            return kConsoleReqUnknownCommand;
    }
}

// Stores a file that arrives in a single frame and tells the listeners. Commands 0x8200 and 0x8204
// write to fixed names; 0x8202 uses the name carried in the message. Once the command is known a
// reply is built for success and failure alike, with command + 1 as its command, such as 0x8201
// for 0x8200.
juce::uint8 KCalvoriaService::khandleTCPPCConfigMessage (juce::uint8* data, int size, juce::MemoryBlock& reply, int& replySize)
{
    // A frame too short for the command word yields 0xFFFF, which matches no case and so ends in
    // the default branch.
    const auto held = (juce::uint32) size;
    const auto command = held >= KCalvoriaMessage::kPayloadAt + 2 ? KCalvoriaWire::KreadWord (data + KCalvoriaMessage::kPayloadAt)
                                                                  : (juce::uint16) 0xFFFF;

    const char* fixedName = nullptr;
    const char* removalFailure = nullptr;
    bool firmware = false;
    switch (command)
    {
        case 0x8200:
            fixedName = "ControlPanelConfig.xml";
            removalFailure = "KCalvoriaService::khandleTCPPCConfigMessage: error removing old config File:";
            break;
        case 0x8202:
            removalFailure = "KCalvoriaService::khandleTCPPCConfigMessage: error removing old iamge File:";
            break;
        case 0x8204:
            fixedName = "PembraControlFW.zip";
            removalFailure = "KCalvoriaService::khandleTCPPCConfigMessage: error removing old firmware File:";
            firmware = true;
            break;
        default:
            consoleReqLog ("KCalvoriaService->khandleTCPPCConfigMessage: Unexpected CPU command received :"
                           + juce::String::formatted ("0x%4x", (unsigned) command));
            return kConsoleReqUnknownCommand;
    }

    // Read from a copy: the message writes its payload type into the buffer it lies over.
    std::vector<juce::uint8> copy (data, data + held);
    KCalvoriaCPUPCDataLoadMessage request;
    juce::uint16 offset = 0;
    request.KinitializeMessage (offset, copy.data(), (juce::uint32) copy.size());

    juce::String carriedName;
    const juce::uint8* content = nullptr;
    juce::uint32 contentSize = 0;

    // The work sits in a lambda so that each early return leaves only the lambda, and the reply
    // below still goes out with that code.
    const auto result = [&]() -> juce::uint8
    {
        // A size beyond the bytes received is not read.
        if (! request.KgetDataSizeAndBufferFromMessage (carriedName, content, contentSize))
            return kConsoleReqBadSegment;

        // A name from the peer stays inside the application data folder.
        const juce::String name = fixedName != nullptr ? juce::String (fixedName) : carriedName;
        if (! consoleReqPlainFileName (name))
        {
            consoleReqLog ("KCalvoriaService->khandleTCPPCConfigMessage: refused file name :" + name);
            return kConsoleReqFileError;
        }

        const auto file = KUtility::KgetAppDataFile (name);
        if (file == juce::File())
        {
            consoleReqLog ("KCalvoriaService->khandleTCPPCConfigMessage: no application data folder for :" + name);
            return kConsoleReqFileError;
        }

        // A folder in the file's place is left alone; a file there is replaced only whole.
        if (file.isDirectory())
        {
            consoleReqLog (juce::String (removalFailure) + file.getFileName());
            return kConsoleReqOldFileKept;
        }

        const bool written = KUtility::KwriteBufferToFile (content, contentSize, file.getParentDirectory().getFullPathName(), file.getFileName());

        // A file that could not be written is not announced.
        if (! written)
        {
            consoleReqLog ("KCalvoriaService->khandleTCPPCConfigMessage: error writing File:" + file.getFileName());
            return kConsoleReqFileError;
        }

        // Only 0x8204 is announced as firmware; 0x8200 and 0x8202 both reach the listeners as a PC
        // config file. This comes after the write, so a listener that opens the file finds the new
        // content.
        deviceListeners.Kcall ([&] (KCalvoriaDeviceServiceListener& l)
                               {
                                   if (firmware)
                                       l.KPCFirmwareFileReceived();
                                   else
                                       l.KPCConfigFileReceived();
                               });
        return 0;
    }();

    // The PC data form (62 bytes), its name and size left empty: a CPU message of the same
    // payload length carrying the data payload type.
    KCalvoriaCPUFileInfoMessage answer;
    offset = 0;
    answer.KinitializeMessage (offset, nullptr, 0);
    answer.KloadCommand ((juce::uint16) (command + 1), 0, 0);
    // The type byte is replaced after KinitializeMessage, which would otherwise write its own over
    // it, and before consoleReqFinish computes the CRC.
    if (auto* bytes = answer.KgetBuffer(); bytes != nullptr && answer.KgetBufferSize() > KCalvoriaMessage::kPayloadTypeAt)
        bytes[KCalvoriaMessage::kPayloadTypeAt] = KCalvoriaMessage::kPayloadTypeCPUData;
    consoleReqFinish (answer, data, result, reply, replySize);
    return result;
}

// Passes the frame to the UDP handler, so both transports share one way of applying a value, and
// then acknowledges it. The result is 0 in each case: the reply confirms receipt and does not tell
// whether the value was applied.
juce::uint8 KCalvoriaService::khandleTCPDSPWriteMessage (const juce::uint8* data, int size, juce::MemoryBlock& reply, int& replySize)
{
    khandleUDPDSPWriteMessage (data, size);

    // The reply carries the address received.
    KCalvoriaDSPReadMessage answer;
    juce::uint16 offset = 0;
    answer.KinitializeMessage (offset, nullptr, 0);
    constexpr auto addressLength = KCalvoriaDSPReadPayload::kAddressLength;
    // The address is copied as raw bytes, so the write flag in the module ID comes back just as it
    // was received. A frame too short for an address leaves the field as KinitializeMessage set
    // it.
    if (answer.KgetBuffer() != nullptr && (juce::uint32) size >= KCalvoriaMessage::kPayloadAt + addressLength)
        std::memcpy (answer.KgetBuffer() + KCalvoriaMessage::kPayloadAt, data + KCalvoriaMessage::kPayloadAt, addressLength);
    consoleReqFinish (answer, data, 0, reply, replySize);
    return 0;
}

// Applies the list through the UDP handler, then acknowledges it with a single address and result
// 0. The number of entries is worked out again here, since the UDP handler's outcome is not used.
juce::uint8 KCalvoriaService::khandleTCPDSPMultiWriteMessage (const juce::uint8* data, int size, juce::MemoryBlock& reply,
                                                              int& replySize)
{
    khandleUDPDSPMultiWriteMessage (data, size);

    // The reply carries the address of the last entry passed on: the count, at most 70 and
    // no more than the frame holds.
    const auto held = (juce::uint32) size;
    const auto length = (juce::uint32) KCalvoriaWire::KreadWord (data + KCalvoriaMessage::kLengthAt);
    constexpr juce::uint32 entriesAt = KCalvoriaMessage::kPayloadAt + 2, entryLength = KCalvoriaDSPMultiWritePayload::kEntryLength;
    const auto end = juce::jmin (length + 1, held);
    const auto fits = end > entriesAt ? (end - entriesAt) / entryLength : 0u;
    const auto announced = held >= entriesAt ? (juce::uint32) KCalvoriaWire::KreadWord (data + KCalvoriaMessage::kPayloadAt) : 0u;
    // The smallest of three limits: with 5 entries announced but room for only 3 in the frame,
    // passed is 3 and the reply carries the address at index 2.
    const auto passed = juce::jmin (announced, fits, (juce::uint32) KCalvoriaDSPEntryListPayload::kMaxEntries);

    // Stays false when no listener answers for the device, and the reply then carries no address.
    // The test for passed > 0 below also keeps passed - 1 from wrapping.
    bool hasProxies = false;
    const auto deviceID = KCalvoriaMessage::KgetDeviceID (data, held, held);
    dspListeners.Kcall ([&] (KCalvoriaDSPServiceListener& l) { l.KhasDeviceDSPProxies (deviceID, hasProxies); });

    KCalvoriaDSPReadMessage answer;
    juce::uint16 offset = 0;
    answer.KinitializeMessage (offset, nullptr, 0);
    if (answer.KgetBuffer() != nullptr && hasProxies && passed > 0)
        std::memcpy (answer.KgetBuffer() + KCalvoriaMessage::kPayloadAt, data + entriesAt + (passed - 1) * entryLength,
                     KCalvoriaDSPReadPayload::kAddressLength);
    consoleReqFinish (answer, data, 0, reply, replySize);
    return 0;
}
