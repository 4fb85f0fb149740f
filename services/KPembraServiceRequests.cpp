// The Pembra service's requests to one device: DSP and control-logic values, files and the
// command calls. Each builds one frame per request and hands it to the service's senders.

#include "services/KPembraService.h"

#include "discovery/KDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "net/KTCPPembraClient.h"
#include "services/KPembraReplyReader.h"

#include <cstring>
#include <vector>

namespace
{
    // Interface text rows of the file transfers' progress.
    constexpr int pembraRequestReadingFileRow = 282;
    constexpr int pembraRequestLoadingFileRow = 281;

    // The most DSP values one "Get" asks for.
    constexpr int pembraRequestBatchSize = 20;

    // The reply block a request starts with; the client enlarges it for a longer reply.
    constexpr size_t pembraRequestReplySize = 1024;

    // Returns what the message reports for the added segment; callers take 0 as "not added".
    // Lengths are UTF-8 bytes, and an empty value gives a segment with a value of length 0, as the
    // reads and subscriptions use it.
    juce::uint8 pembraRequestAdd (KPembraMessage& message, KPembraCommandType command, const juce::String& target,
                                  const juce::String& value)
    {
        return message.KaddSegment (command, reinterpret_cast<const juce::uint8*> (target.toRawUTF8()), (int) target.getNumBytesAsUTF8(),
                                    reinterpret_cast<const juce::uint8*> (value.toRawUTF8()), (int) value.getNumBytesAsUTF8());
    }

    /** The codec's shared text of a target of its table. */
    const juce::String& pembraRequestTarget (const char* path)
    {
        // The path is looked up and the codec's own text is returned by reference, so callers can
        // keep the reference without copying the string.
        return KPembraMessage::KgetTargetText (KPembraMessage::KdetermineTargetID (reinterpret_cast<const juce::uint8*> (path),
                                                                                   (int) std::strlen (path)));
    }

    juce::String pembraRequestFlag (bool on) { return on ? "1" : "0"; }

    juce::String pembraRequestIPText (const KIPv4Bytes& address) { return KUtility::KconvertIPBytesToText (address.data()); }

    /** The chunks of a transfer of size bytes: the last may be shorter. */
    int pembraRequestChunkCount (int size)
    {
        // Rounds up. Size 0 gives no chunk, a size of exactly one chunk gives 1, and one byte more
        // gives 2. The sum is made in 64 bits because a size near the largest int would overflow
        // before the division.
        return (int) (((juce::int64) size + KPembraService::kFileChunkSize - 1) / KPembraService::kFileChunkSize);
    }

    /** One chunk of a transfer: the bytes from offset up to end, and its request's target,
        the path followed by "[offset end size]". */
    struct PembraRequestChunk
    {
        // The offset is included and the end is not. If a chunk held 1000 bytes, a file of 2500
        // would end with the chunk "[2000 2500 2500]".
        juce::int64 offset = 0;
        juce::int64 end = 0;
        juce::String address;

        // Members are initialised in the order they are declared: end is computed from offset, and
        // address from both. Reordering the fields would read them before they are set.
        PembraRequestChunk (const juce::String& path, int index, int size)
            : offset ((juce::int64) index * KPembraService::kFileChunkSize),
              end (juce::jmin ((juce::int64) size, offset + KPembraService::kFileChunkSize)),
              address (path + "[" + juce::String (offset) + " " + juce::String (end) + " " + juce::String (size) + "]")
        {
        }

        // The difference is at most one chunk, so it fits an int even though the positions are
        // kept in 64 bits.
        int length() const noexcept { return (int) (end - offset); }
    };

    /** Starts the request over with the chunk's one segment. */
    bool pembraRequestChunkFrame (KPembraMessage& request, KPembraCommandType command, const PembraRequestChunk& chunk,
                                  const juce::uint8* data, int dataLength)
    {
        // Resetting first lets one message object serve a whole transfer; without it the segments
        // of earlier chunks would still be in the frame. Downloads pass no data, as the range in
        // the target says what is wanted.
        return request.KresetMessage (command)
            && request.KaddSegment (command, reinterpret_cast<const juce::uint8*> (chunk.address.toRawUTF8()),
                                    (int) chunk.address.getNumBytesAsUTF8(), data, dataLength)
                   != 0;
    }
}

//==============================================================================
juce::uint8 KPembraService::kaddSegment (KPembraMessage& message, KPembraCommandType command, const juce::String& target,
                                         const juce::String& value)
{
    return pembraRequestAdd (message, command, target, value);
}

//==============================================================================
bool KPembraService::kexchangeRequest (KDeviceID* device, const KPembraMessage& request, juce::MemoryBlock& reply, int& replyLength,
                                       const char* nullDeviceLine, const char* sendFailureLine, bool* answeredError)
{
    // Cleared before the first return, so a caller never sees a length from an earlier exchange.
    // It is set again only on success.
    replyLength = 0;
    if (answeredError != nullptr)
        *answeredError = false;

    // The cast gives null for a null pointer and for a device of another type, so this one test
    // covers both.
    auto* pembra = dynamic_cast<KPembraDeviceID*> (device);
    if (pembra == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, nullDeviceLine);
        return false;
    }

    int length = 0;
    // Stays -1 when there is no client, which leads into the failure branch below like a failed
    // send.
    int got = -1;
    // The client handle lives until the end of this statement and so covers the whole exchange.
    if (const auto command = commandClient.Kget())
        got = command->KsendMessageAndGetReply (pembra->KgetDeviceID(), pembra->KgetIPText(), (int) pembra->KgetControlPort(),
                                                request.KgetMessageBuffer(), request.KgetMessageLength(), reply, length);
    // The parser gets the smaller of the reported count and the block's size, so it cannot read
    // past the block.
    const int frameLength = juce::jmin (got, (int) reply.getSize());

    // The order matters: the count and the block are checked before the command type is read, so
    // an empty reply or a negative length does not reach the codec. An answer other than "Ok"
    // counts as a failure.
    if (got < 1 || reply.getSize() == 0
        || KPembraMessage::KextractCommandType (static_cast<const juce::uint8*> (reply.getData()), frameLength) != KPembraMessage::kCommandOk)
    {
        // Tells a refusal from silence: set when the device did answer "Error" and the answer is
        // not the busy reply, since a busy device has said nothing about the request itself.
        // KqueryDeviceFile depends on this difference.
        if (answeredError != nullptr && got >= 1 && reply.getSize() > 0
            && KPembraMessage::KextractCommandType (static_cast<const juce::uint8*> (reply.getData()), frameLength) == KPembraMessage::kCommandError)
            *answeredError = ! KTCPPembraClient::KisBusyReply (reply, frameLength);

        KUtility::KwriteLog (K_LOG_ERROR, sendFailureLine);
        return false;
    }

    replyLength = frameLength;
    return true;
}

// Sends a bare reset, a command without segments. KsendRemoteResetRequest takes false as the sign
// to broadcast the reset instead.
bool KPembraService::KsendSimpleTCPStringCommand (KDeviceID* device)
{
    KPembraStringMessage message;
    bool sent = false;
    if (message.KsetCommand (KPembraMessage::kCommandReset))
    {
        juce::MemoryBlock reply (pembraRequestReplySize);
        int replyLength = 0;
        sent = ktcpSendControlCommandAndGetReply (device, message, reply, &replyLength);
    }

    // One line covers both a command the message did not accept and a failed send.
    if (! sent)
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KsendSimpleTCPStringCommand: Error sending message");
    return sent;
}

//==============================================================================
// DSP values

bool KPembraService::ksendSubscription (KDeviceID* device, const juce::StringArray& targets, KPembraCommandType command,
                                        const char* operation)
{
    // The operation's name goes into the log lines, so the two public callers can share this body
    // and still be told apart.
    const juce::String name (operation);
    if (device == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraService::" + name + ": Null device to send to! Operation aborted!");
        return false;
    }

    // An empty list is refused here, unlike the multiple reads, which take it as success.
    if (targets.isEmpty())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraService::" + name + ": empty subscription list! Operation aborted!");
        return false;
    }

    KPembraNumericMessage message;
    if (! message.KsetCommand (command))
        return false;

    // All targets go into one frame, each as a segment with an empty value.
    for (const auto& target : targets)
        pembraRequestAdd (message, command, target, {});

    // The result is the sender's; no reply is read here.
    return ktcpSendAysncCommand (device, message);
}

bool KPembraService::KsendDSPSubscriptionMessage (KDeviceID* device, const juce::StringArray& targets)
{
    return ksendSubscription (device, targets, KPembraMessage::kCommandSubscribe, "KsendDSPSubscriptionMessage");
}

bool KPembraService::KsendDSPUnsubscriptionMessage (KDeviceID* device, const juce::StringArray& targets)
{
    return ksendSubscription (device, targets, KPembraMessage::kCommandUnsubscribe, "KsendDSPUnsubscriptionMessage");
}

// Asks for one target and waits for the answer. The caller's value changes only on success, so it
// keeps its previous content when the request, the exchange or the parsing fails.
bool KPembraService::KsendDSPRead (KDeviceID* device, const juce::String& target, juce::uint64 parameterKey, int& value)
{
    constexpr auto get = KPembraMessage::kCommandGet;
    KPembraNumericMessage request;
    // A command or segment the message does not take ends the call before anything is sent.
    if (! request.KsetCommand (get) || pembraRequestAdd (request, get, target, {}) == 0)
        return false;

    juce::MemoryBlock reply (pembraRequestReplySize);
    int replyLength = 0;
    if (! kexchangeRequest (device, request, reply, replyLength, "KPembraService::KsendDSPRead: Null device to send to! Operation aborted!",
                            "KPembraService->KsendDSPRead: Error sending message"))
        return false;

    juce::String text;
    // The flag false asks for a numeric value. The reader still delivers it as text, which is
    // converted below.
    if (! KPembraReplyReader::KreadSingleValue (static_cast<const juce::uint8*> (reply.getData()), replyLength, false, parameterKey, text))
        return false;

    value = KPembraReplyReader::KparseDecimal (text);
    return true;
}

// The text counterpart of KsendDSPRead: "GetStr" in a string message, and the reader writes
// straight into the caller's value with no conversion.
bool KPembraService::KsendCTLRead (KDeviceID* device, const juce::String& target, juce::uint64 parameterKey, juce::String& value)
{
    constexpr auto getStr = KPembraMessage::kCommandGetStr;
    KPembraStringMessage request;
    if (! request.KsetCommand (getStr) || pembraRequestAdd (request, getStr, target, {}) == 0)
        return false;

    juce::MemoryBlock reply (pembraRequestReplySize);
    int replyLength = 0;
    if (! kexchangeRequest (device, request, reply, replyLength, "KPembraService::KsendCTLRead: Null device to send to! Operation aborted!",
                            "KPembraService->KsendCTLRead: Error sending message"))
        return false;

    return KPembraReplyReader::KreadSingleValue (static_cast<const juce::uint8*> (reply.getData()), replyLength, true, parameterKey, value);
}

// Passes the values of one reply to the DSP listeners. The reply is parsed completely first, so
// one that fails to parse reaches no listener at all.
bool KPembraService::kdeliverValues (juce::uint64 deviceID, const juce::MemoryBlock& reply, int replyLength, bool textValues)
{
    std::vector<KPembraReplyReader::KTargetValue> values;
    if (! KPembraReplyReader::KreadValues (static_cast<const juce::uint8*> (reply.getData()), replyLength, textValues, values))
        return false;

    // One call per value, in the order the reader listed them, so a listener may be called many
    // times for one reply.
    for (const auto& value : values)
        dspListeners.Kcall ([&] (KPembraDSPServiceListener& l) { l.KDSPPembraDataUpdated (deviceID, value.first, value.second); });
    return true;
}

// Reads the parameters in batches, one exchange each: 45 parameters go as 20, 20 and 5. The first
// failed exchange or unreadable reply ends the call with false, but values from earlier batches
// have already been delivered to the listeners.
bool KPembraService::KsendDeviceDSPMultipleRead (KDeviceID* device, const juce::Array<KDSPParameterID*>& parameters)
{
    // Tested before the device, so an empty list succeeds even with a null device.
    if (parameters.isEmpty())
        return true;

    KUtility::KwriteLogText (K_LOG_ERROR, "KPembraService::KsendDeviceDSPMultipleRead: ************ Using DSP Periodic Sync ************ "
                                          "Trying to sync number of parameters : "
                                              + juce::String (parameters.size()));

    constexpr const char* nullLine = "KPembraService::KsendDeviceDSPMultipleRead: Null device to send to! Operation aborted!";
    // The exchange makes the same check; the cast is needed here for the device ID that goes with
    // the delivered values.
    auto* pembra = dynamic_cast<KPembraDeviceID*> (device);
    if (pembra == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, nullLine);
        return false;
    }

    constexpr auto get = KPembraMessage::kCommandGet;
    // Read with a client held, as every request reads the context: a restart changes it in between.
    int pauseMs = 0;
    if (const auto command = commandClient.Kget())
        pauseMs = KgetNetworkContext().settings.pembraBatchPauseMs;
    juce::MemoryBlock reply (pembraRequestReplySize);

    for (int first = 0; first < parameters.size(); first += pembraRequestBatchSize)
    {
        // A new message per batch, so the targets of the previous batch are not asked for again.
        KPembraNumericMessage request;
        if (! request.KsetCommand (get))
            return false;

        // Limits the last batch to what is left: with 45 parameters and first at 40, end is 45 and
        // not 60.
        const int end = juce::jmin (parameters.size(), first + pembraRequestBatchSize);
        // Entries of another parameter type have no target path and are skipped. They still count
        // towards the batch, so a request may hold fewer than 20 segments.
        for (int i = first; i < end; ++i)
            if (auto* parameter = dynamic_cast<KDSPKelvanParameterID*> (parameters.getUnchecked (i)))
                pembraRequestAdd (request, get, parameter->KgetTargetPath(), {});

        int replyLength = 0;
        if (! kexchangeRequest (device, request, reply, replyLength, nullLine, "KPembraService->KsendDeviceDSPMultipleRead: Error sending message"))
            return false;

        if (! kdeliverValues (pembra->KgetDeviceID(), reply, replyLength, false))
            return false;

        // Blocks the calling thread after each batch, the last one included. With a pause of 10
        // ms, three batches add 30 ms to the call.
        juce::Thread::sleep (pauseMs);
    }
    return true;
}

// Unlike the DSP read this makes no batches: the targets go into one "GetStr" frame and come back
// in one reply, so either the whole reply is delivered or nothing is.
bool KPembraService::KsendDeviceCTLMultipleRead (KDeviceID* device, const juce::Array<KDSPParameterID*>& parameters)
{
    if (parameters.isEmpty())
        return true;

    constexpr auto getStr = KPembraMessage::kCommandGetStr;
    KPembraStringMessage request;
    if (! request.KsetCommand (getStr))
        return false;

    for (auto* entry : parameters)
        if (auto* parameter = dynamic_cast<KDSPKelvanParameterID*> (entry))
            pembraRequestAdd (request, getStr, parameter->KgetTargetPath(), {});

    juce::MemoryBlock reply (pembraRequestReplySize);
    int replyLength = 0;
    if (! kexchangeRequest (device, request, reply, replyLength,
                            "KPembraService::KsendDeviceCTLMultipleRead: Null device to send to! Operation aborted!",
                            "KPembraService->KsendDeviceCTLMultipleRead: Error sending message"))
        return false;

    // The device cannot be null here, because the exchange returns false for a null device.
    return kdeliverValues (device->KgetDeviceID(), reply, replyLength, true);
}

namespace
{
    // Builds a frame as for sending but hands back its text and sends nothing. The result is
    // cleared first, so it is empty whenever the call returns false.
    bool pembraRequestCommandString (KPembraCommandType command, const juce::String& target, const juce::String& value,
                                     juce::String& result)
    {
        result = {};
        KPembraNumericMessage message;
        if (! message.KsetCommand (command))
            return false;
        pembraRequestAdd (message, command, target, value);

        const int length = message.KgetMessageLength();
        // Below three bytes nothing lies between the first and the last byte, and the length
        // passed on would be zero or negative. A frame of 20 bytes gives the 18 from the second
        // byte on.
        if (length < 3)
            return false;

        // The frame's inner bytes: the word, the blank and the segment, without ESC and CR;
        // counted in bytes, as a target may hold characters of several bytes.
        result = juce::String::fromUTF8 (reinterpret_cast<const char*> (message.KgetMessageBuffer()) + 1, length - 2);
        return true;
    }
}

// A read has no value, so its segment carries the target with an empty one; the write below
// differs just in the command and the value.
bool KPembraService::KgetDSPReadCommandString (const juce::String& target, juce::String& result)
{
    return pembraRequestCommandString (KPembraMessage::kCommandGet, target, {}, result);
}

bool KPembraService::KgetDSPWriteCommandString (const juce::String& target, const juce::String& value, juce::String& result)
{
    return pembraRequestCommandString (KPembraMessage::kCommandSet, target, value, result);
}

bool KPembraService::KsendStringValueCommand (KDeviceID* device, const juce::String& target, const juce::String& text)
{
    return KsendTCPStringCommand (device, KPembraMessage::kCommandSetStr, target, text);
}

// The number travels as decimal text, so -5 is sent as "-5".
bool KPembraService::KsendNumericValueCommand (KDeviceID* device, const juce::String& target, int number)
{
    return KsendTCPCommand (device, target, juce::String (number));
}

//==============================================================================
// Files

void KPembraService::kreportProgress (const KDeviceID& device, bool started, bool finished, const juce::String& text, double progress)
{
    // Listeners get the device's ID, not the object. A transfer reports started with 0.0, then
    // neither flag with a rising share, and finished with 1.0.
    const auto id = device.KgetDeviceID();
    deviceListeners.Kcall ([&] (KPembraDeviceServiceListener& l) { l.KDeviceLocalProgressUpdate (id, started, finished, text, progress); });
}

// Fetches a file chunk by chunk into the caller's buffer, which must hold size bytes. Size 0 is
// allowed with a null buffer: it requests nothing, reports start and finish and returns true.
// After a failure the earlier chunks remain in the buffer, and the return value, not a finished
// report, tells the caller.
bool KPembraService::KreadDeviceFile (KDeviceID* device, const juce::String& path, juce::uint8* destination, int size)
{
    // A negative size or a missing buffer cannot be read into; nothing is sent.
    if (size < 0 || (size > 0 && destination == nullptr))
        return false;

    // Starts at a chunk's size rather than the usual reply size, because the replies carry file
    // data. The same block serves all chunks.
    juce::MemoryBlock reply ((size_t) kFileChunkSize);
    constexpr auto download = KPembraMessage::kCommandDownloadFile;
    KPembraBinaryMessage request;
    if (! request.KsetCommand (download))
        return false;

    // Checked before the first progress report, which dereferences the device.
    if (dynamic_cast<KPembraDeviceID*> (device) == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::KreadDeviceFile: Null device to send to! Operation aborted!");
        return false;
    }

    const auto& text = KUtility::KgetLocalizedText (pembraRequestReadingFileRow);
    kreportProgress (*device, true, false, text, 0.0);

    const int chunks = pembraRequestChunkCount (size);
    for (int i = 0; i < chunks; ++i)
    {
        // Chunks are asked for in ascending order, and a new one starts only after the previous
        // reply was stored.
        const PembraRequestChunk chunk (path, i, size);
        int replyLength = 0;
        if (! pembraRequestChunkFrame (request, download, chunk, nullptr, 0)
            || ! kexchangeRequest (device, request, reply, replyLength, "KPembraService::KreadDeviceFile: Null device to send to! Operation aborted!",
                                   "KPembraService->KreadDeviceFile: Error writing TCP message to remote. Checking whether need to retry..."))
            return false;

        // The reader is given the length this chunk must bring and its place in the buffer. For a
        // shorter last chunk that length is the remainder, which keeps the write inside size
        // bytes.
        if (! KPembraReplyReader::KreadFileChunk (static_cast<const juce::uint8*> (reply.getData()), replyLength, chunk.length(),
                                                  destination + chunk.offset))
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KreadDeviceFile: Error reading back firmware data");
            return false;
        }

        // With 4 chunks this reports 0.25, 0.5, 0.75 and 1.0. The casts matter, as an integer
        // division would give 0 until the last chunk.
        kreportProgress (*device, false, false, text, (double) (i + 1) / (double) chunks);
    }

    kreportProgress (*device, false, true, text, 1.0);
    return true;
}

// For callers that need just success or failure; why it failed is dropped here.
bool KPembraService::KreadDeviceFileInfo (KDeviceID* device, const juce::String& path, juce::int32& size, juce::String& hash)
{
    bool answeredError = false;
    return kreadFileInfo (device, path, size, hash, answeredError);
}

// Sorts the outcome into three states. Held means the file information could be read. Absent needs
// an actual "Error" answer that is not the busy reply. The rest is unknown: no device, no
// connection, a busy device, or an "Ok" that does not parse. Callers should not take unknown for
// absent.
KPembraService::KDeviceFileState KPembraService::KqueryDeviceFile (KDeviceID* device, const juce::String& path)
{
    juce::int32 size = 0;
    juce::String hash;
    bool answeredError = false;
    if (kreadFileInfo (device, path, size, hash, answeredError))
        return KDeviceFileState::held;
    return answeredError ? KDeviceFileState::absent : KDeviceFileState::unknown;
}

// Shared by the two calls above. answeredError is written only once the exchange starts, so
// callers must set it to false beforehand, as both do.
bool KPembraService::kreadFileInfo (KDeviceID* device, const juce::String& path, juce::int32& size, juce::String& hash,
                                    bool& answeredError)
{
    constexpr auto info = KPembraMessage::kCommandGetFileInfo;
    KPembraStringMessage request;
    // The outcome is kept until the device has been checked, so that a wrong device is logged even
    // if the request could not be built.
    const bool built = request.KsetCommand (info) && pembraRequestAdd (request, info, path, "0") != 0;
    // Cleared before any return, so a failed call leaves size 0 and an empty hash.
    size = 0;
    hash = {};

    if (dynamic_cast<KPembraDeviceID*> (device) == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::KreadDeviceFileInfo: Null device to send to! Operation aborted!");
        return false;
    }

    juce::MemoryBlock reply (pembraRequestReplySize);
    int replyLength = 0;
    // A request that could not be built stops here without touching the connection.
    if (! built
        || ! kexchangeRequest (device, request, reply, replyLength, "KPembraService::KreadDeviceFileInfo: Null device to send to! Operation aborted!",
                               "KPembraService->KreadDeviceFileInfo: Error writing TCP message to remote. Checking whether need to retry...",
                               &answeredError))
        return false;

    return KPembraReplyReader::KreadFileInfo (static_cast<const juce::uint8*> (reply.getData()), replyLength, size, hash);
}

// Success means that the control command's sender accepted the exchange; the reply's content is
// not looked at here.
bool KPembraService::KdeleteDeviceFile (KDeviceID* device, const juce::String& path)
{
    if (device == nullptr)
        return false;

    constexpr auto remove = KPembraMessage::kCommandDeleteFile;
    KPembraStringMessage request;
    juce::MemoryBlock reply (pembraRequestReplySize);
    int replyLength = 0;
    // The conditions run from left to right, so the request is sent only when both the command and
    // its segment were accepted.
    if (! request.KsetCommand (remove) || pembraRequestAdd (request, remove, path, "0") == 0
        || ! ktcpSendControlCommandAndGetReply (device, request, reply, &replyLength))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KdeleteDeviceFile: Error sending file delete message");
        return false;
    }
    return true;
}

// The counterpart of KreadDeviceFile: sends size bytes from source in ascending chunks and stops
// at the first that fails, with the earlier ones already sent. Size 0 with a null source is
// allowed; it sends nothing, reports start and finish and returns true.
bool KPembraService::KloadDeviceFile (KDeviceID* device, const juce::String& path, const juce::uint8* source, int size)
{
    juce::MemoryBlock reply (pembraRequestReplySize);
    // The device is checked before the first progress report, which dereferences it; a negative
    // size or a missing source is refused before any pointer is formed from them.
    if (device == nullptr || size < 0 || (size > 0 && source == nullptr))
        return false;

    constexpr auto upload = KPembraMessage::kCommandUploadFile;
    KPembraBinaryMessage request;
    if (! request.KsetCommand (upload))
        return false;
    const auto& text = KUtility::KgetLocalizedText (pembraRequestLoadingFileRow);
    kreportProgress (*device, true, false, text, 0.0);

    const int chunks = pembraRequestChunkCount (size);
    for (int i = 0; i < chunks; ++i)
    {
        const PembraRequestChunk chunk (path, i, size);
        int replyLength = 0;
        // The target names the range and the data is that same range of the source. Using the
        // chunk's own length keeps the shorter last chunk from reading past the end of source.
        if (! pembraRequestChunkFrame (request, upload, chunk, source + chunk.offset, chunk.length())
            || ! ktcpSendControlCommandAndGetReply (device, request, reply, &replyLength))
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KloadDeviceFile: Error sending message");
            return false;
        }

        // Reported after the chunk was sent, so the share counts finished chunks.
        kreportProgress (*device, false, false, text, (double) (i + 1) / (double) chunks);
    }

    kreportProgress (*device, false, true, text, 1.0);
    return true;
}

//==============================================================================
// Command calls

bool KPembraService::KsendRunCommand (KDeviceID* device)
{
    // Run commands carry their argument as text; here it is the flag "1".
    return KsendTCPStringCommand (device, KPembraMessage::kCommandRun, pembraRequestTarget ("/Dev/NetlistRun"), pembraRequestFlag (true));
}

bool KPembraService::KsendNetlistInitCommand (KDeviceID* device)
{
    return KsendTCPStringCommand (device, KPembraMessage::kCommandRun, pembraRequestTarget ("/Dev/NetlistInit"), pembraRequestFlag (true));
}

// Deletes several presets with one frame: the same target is repeated with a different value.
// Presets 3 and 7 give two segments, with the values "3" and "7".
bool KPembraService::KremoveDevicePreset (KDeviceID* device, const juce::Array<juce::uint16>& presets)
{
    constexpr auto set = KPembraMessage::kCommandSet;
    constexpr const char* failure = "KPembraService->KremoveDevicePreset: Error sending message";
    const auto& target = pembraRequestTarget ("/Dev/PresetDelete");

    KPembraNumericMessage message;
    bool built = message.KsetCommand (set);
    // Stops at the first segment the message does not take. Nothing is sent then, so a list that
    // does not fit is never sent in part.
    for (int i = 0; built && i < presets.size(); ++i)
        built = pembraRequestAdd (message, set, target, juce::String ((int) presets.getUnchecked (i))) != 0;

    juce::MemoryBlock reply (pembraRequestReplySize);
    int replyLength = 0;
    if (! built || ! ktcpSendControlCommandAndGetReply (device, message, reply, &replyLength))
    {
        KUtility::KwriteLog (K_LOG_ERROR, failure);
        return false;
    }
    return true;
}

// Writes the five values that KreadDeviceConfigInfo reads back, in one command.
bool KPembraService::KsendDeviceMultiSegmentCommand (KDeviceID* device, const juce::String& projectID, const juce::String& netlistHash,
                                                     juce::uint32 netlistSize, const juce::String& schematicHash, juce::uint32 schematicSize)
{
    juce::StringArray targets;
    for (const char* path : { "/Dev/ProjectID", "/Dev/Netlist/Hash", "/Dev/Netlist/Size", "/Dev/Schematic/Hash", "/Dev/Schematic/Size" })
        targets.add (pembraRequestTarget (path));

    // Targets and values are matched by position, so both lists must keep the same order. The
    // sizes are converted as unsigned numbers, so those above the largest int do not turn
    // negative.
    const juce::StringArray values { projectID, netlistHash, juce::String (netlistSize), schematicHash, juce::String (schematicSize) };
    return KsendTCPMultiSegmentStringCommand (device, targets, values);
}

// Types 0 to 8 are accepted; -1 and 9 are logged and refused before anything is sent. The type is
// set on the same target that the run request below starts, and both use the sender without a
// reply, so true does not show that the device has acted.
bool KPembraService::KsendDeviceFirmwareUpgradeSetRequest (KDeviceID* device, int upgradeType)
{
    if (upgradeType < 0 || upgradeType > 8)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KsendDeviceFirmwareUpgradeSetRequest: Error invalid Pembra FW upgrade type");
        return false;
    }

    return KsendTCPStringCommandNoReply (device, KPembraMessage::kCommandSetStr, pembraRequestTarget ("/Dev/FirmwareRun"),
                                         juce::String (upgradeType));
}

// The same target as the upgrade type, but with the run command and the package's path on the
// device as its value.
bool KPembraService::KsendDeviceFirmwareUpgradeRunRequest (KDeviceID* device)
{
    return KsendTCPStringCommandNoReply (device, KPembraMessage::kCommandRun, pembraRequestTarget ("/Dev/FirmwareRun"),
                                         "/root/tmp/Firmware.zip");
}

bool KPembraService::KsendDeviceNameChangeRequest (KDeviceID* device, const juce::String& name)
{
    return KsendTCPStringCommand (device, KPembraMessage::kCommandSetStr, pembraRequestTarget ("/Dev/Name"), name);
}

// The command carries text, so the bytes are sent as their hex digits.
bool KPembraService::KsendSetStringCommand (KDeviceID* device, const juce::String& target, const juce::MemoryBlock& bytes)
{
    return KsendTCPStringCommand (device, KPembraMessage::kCommandSetStr, target, KUtility::KconvertMemoryBlockToHexText (bytes));
}

// Reaches a device by its MAC address when its command connection fails. The frame starts with the
// sender's and the receiver's MAC, followed by the given pairs; both lists may be empty, as for a
// reset.
bool KPembraService::kbroadcastByMAC (const KDeviceID& device, KPembraCommandType command, const juce::StringArray& targets,
                                      const juce::StringArray& values)
{
    KPembraStringMessage message;
    if (! message.KsetCommand (command))
        return false;

    // The console's own MAC while the service keeps its record; empty before the start and
    // after the stop.
    pembraRequestAdd (message, command, pembraRequestTarget ("/Int/SrcMac"), kgetOwnMACText());
    // The broadcast goes out on all interfaces, so this segment is what names the device it is
    // meant for.
    pembraRequestAdd (message, command, pembraRequestTarget ("/Int/DestMac"), KUtility::KconvertMACBytesToText (device.KgetMAC().data()));
    // Pairs by position up to the shorter list; surplus entries of the longer one are left out.
    for (int i = 0; i < targets.size() && i < values.size(); ++i)
        pembraRequestAdd (message, command, targets[i], values[i]);

    return kudpSendBroadcastCommandToAllInterfaces (message);
}

// Sends the network setup over the command connection and falls back to a broadcast if that fails.
// The same five settings are sent in both ways, as packed bytes first and as separate texts
// second.
bool KPembraService::KsendDeviceEthernetSetupRequest (KDeviceID* device, const KIPv4Bytes& ipAddress, const KIPv4Bytes& gateway,
                                                      const KIPv4Bytes& subnetMask, bool dhcp, const KIPv4Bytes& dnsServer)
{
    // The layout is fixed: bytes 0 to 3 the address, 4 to 7 the gateway, 8 to 11 the subnet mask,
    // 12 the DHCP flag and 13 to 16 the DNS server, 17 in all. The single flag byte is why the DNS
    // server starts at 13.
    std::array<juce::uint8, 17> block {};
    std::copy (ipAddress.begin(), ipAddress.end(), block.begin());
    std::copy (gateway.begin(), gateway.end(), block.begin() + 4);
    std::copy (subnetMask.begin(), subnetMask.end(), block.begin() + 8);
    block[12] = dhcp ? 1 : 0;
    std::copy (dnsServer.begin(), dnsServer.end(), block.begin() + 13);

    if (KsendTCPBinaryCommand (device, KPembraMessage::kCommandUpload, pembraRequestTarget ("/Sys/NetworkConfig"), block.data(),
                               (int) block.size()))
        return true;

    // The device did not take it on its command connection (often because its address is not
    // reachable from here): the broadcast reaches it by its MAC address.
    if (device == nullptr)
        return false;

    juce::StringArray targets;
    for (const char* path : { "/Sys/Ip", "/Sys/Gateway", "/Sys/Subnet", "/Sys/Dhcp", "/Sys/DNSIp" })
        targets.add (pembraRequestTarget (path));
    // Must keep the order of the targets above. The DHCP flag is the text "1" or "0" here, not a
    // byte.
    const juce::StringArray values { pembraRequestIPText (ipAddress), pembraRequestIPText (gateway), pembraRequestIPText (subnetMask),
                                     pembraRequestFlag (dhcp), pembraRequestIPText (dnsServer) };
    return kbroadcastByMAC (*device, KPembraMessage::kCommandSetEthernet, targets, values);
}

bool KPembraService::KsendRemoteResetRequest (KDeviceID* device)
{
    if (KsendSimpleTCPStringCommand (device))
        return true;

    // The broadcast needs the device's MAC address and takes a reference, so a null device ends
    // here.
    if (device == nullptr)
        return false;
    // The empty lists leave the two MAC segments as the frame's content.
    return kbroadcastByMAC (*device, KPembraMessage::kCommandReset, {}, {});
}

// Sends the service's prepared request bytes, so it calls the client itself instead of going
// through kexchangeRequest, which takes a message object.
bool KPembraService::KsendDeviceInfoRequest (KDeviceID* device)
{
    auto* pembra = dynamic_cast<KPembraDeviceID*> (device);
    if (pembra == nullptr)
        return false;

    juce::MemoryBlock reply (pembraRequestReplySize);
    int length = 0;
    int got = -1;
    {
        // The inner block ends the hold on the client before the reply is handled and the device
        // possibly marked unread.
        const auto command = commandClient.Kget();
        // Works on a copy of the request, which stays unchanged during the exchange. An empty copy
        // sends nothing, and got stays at -1.
        const auto request = kcopyDeviceInfoRequest();
        if (command && ! request.isEmpty())
            got = command->KsendMessageAndGetReply (pembra->KgetDeviceID(), pembra->KgetIPText(), (int) pembra->KgetControlPort(),
                                                    static_cast<const juce::uint8*> (request.getData()), (int) request.getSize(), reply,
                                                    length);
    }

    // Only "Ok" carries the information: a device answering "Error" told nothing.
    const auto* frame = static_cast<const juce::uint8*> (reply.getData());
    const int frameLength = juce::jmin (got, (int) reply.getSize());
    KPembraStringMessage message;
    // Each test relies on the one before: a reply exists, it is "Ok", it parses, and the service
    // takes its content. Any failure takes the same path.
    if (got < 1 || KPembraMessage::KextractCommandType (frame, frameLength) != KPembraMessage::kCommandOk
        || ! message.KinterpretMessageBuffer (frame, frameLength) || ! khandleDeviceInfoMessage (message))
    {
        // Asked again at its next heartbeat that wants a refresh, as after a heartbeat's request.
        kmarkDeviceUnread (pembra->KgetDeviceID(), true);
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::KsendDeviceInfoRequest: Error getting device info from device");
        return false;
    }
    return true;
}

// Queries the device on the WAN control port instead of the port in its record and writes the
// answer into the given device object. On failure it only logs; it does not mark the device unread
// as KsendDeviceInfoRequest does.
bool KPembraService::KsendWanDeviceInfoQueryRequest (KDeviceID* device)
{
    auto* pembra = dynamic_cast<KPembraDeviceID*> (device);
    juce::MemoryBlock reply (pembraRequestReplySize);
    int length = 0;
    int got = -1;
    // A null or foreign device skips the exchange and leaves got at -1.
    if (pembra != nullptr)
    {
        const auto command = commandClient.Kget();
        const auto request = kcopyDeviceInfoRequest();
        if (command && ! request.isEmpty())
            got = command->KsendMessageAndGetReply (pembra->KgetDeviceID(), pembra->KgetIPText(), kWanControlPort,
                                                    static_cast<const juce::uint8*> (request.getData()), (int) request.getSize(), reply,
                                                    length);
    }

    KPembraStringMessage message;
    juce::uint64 deviceID = 0;
    // The count must be tested first: it is below 1 whenever pembra is null, which keeps the
    // dereference in the last condition from being reached.
    if (got < 1 || ! message.KinterpretMessageBuffer (static_cast<const juce::uint8*> (reply.getData()), juce::jmin (got, (int) reply.getSize()))
        || ! kfillDeviceInfo (message, *pembra, deviceID))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::KsendWanDeviceInfoQueryRequest: Error getting device info from device");
        return false;
    }
    return true;
}

// Uses the device's update port, the same ID, address and port by which KreleaseDeviceConnections
// later closes the connection.
bool KPembraService::KopenDeviceUpdateConnection (KDeviceID* device)
{
    auto* pembra = dynamic_cast<KPembraDeviceID*> (device);
    if (pembra == nullptr)
        return false;
    return kcheckAndCreateUpdateTCPConnection (pembra->KgetDeviceID(), pembra->KgetIPText(), (int) pembra->KgetUpdatePort());
}

// Closes the update connection and, if asked, the command connection. True means that the device
// was of the right type; it does not tell whether a connection was open.
bool KPembraService::KreleaseDeviceConnections (KDeviceID* device, bool releaseCommandConnection)
{
    auto* pembra = dynamic_cast<KPembraDeviceID*> (device);
    if (pembra == nullptr)
        return false;

    const auto id = pembra->KgetDeviceID();
    const auto& ip = pembra->KgetIPText();
    // Optional, so a caller can drop the updates and still send requests to the device.
    if (releaseCommandConnection)
        if (const auto command = commandClient.Kget())
            command->KreleaseConnection (id, ip, (int) pembra->KgetControlPort());

    if (const auto update = updateClient.Kget())
    {
        const int port = (int) pembra->KgetUpdatePort();
        // Unsubscribing comes before the release, while the connection it concerns still stands.
        kunscribeAllforUpdateTCPConnection (id, ip, port);
        update->KreleaseConnection (id, ip, port);
    }
    return true;
}
