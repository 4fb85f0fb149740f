#include "services/KPembraService.h"

#include "discovery/KDeviceID.h"
#include "foundation/KLogger.h"

#include <cstring>

namespace
{
    // Frame bytes of the text protocol: a frame runs from ESC to CR, the command word ends
    // at the first blank, and a segment is target, colon and value.
    constexpr char kPembraFrameStart = 0x1b;
    constexpr char kPembraFrameEnd = 0x0d;
    constexpr const char* kPembraWordSet = "Set";
    constexpr const char* kPembraWordOk = "Ok";

    juce::MemoryBlock pembraNumericFrame (const char* word, const juce::String& target, const juce::String& value)
    {
        juce::MemoryOutputStream frame;
        frame.writeByte (kPembraFrameStart);
        frame << word;
        frame.writeByte (' ');
        frame << target;
        frame.writeByte (':');
        frame << value;
        frame.writeByte (kPembraFrameEnd);
        return frame.getMemoryBlock();
    }

    /** Whether the reply is a whole frame whose command word is "Ok". */
    bool pembraIsOkReply (const juce::MemoryBlock& reply)
    {
        const auto size = reply.getSize();
        const auto* bytes = static_cast<const char*> (reply.getData());
        const size_t wordLength = std::strlen (kPembraWordOk);
        if (size < wordLength + 3 || bytes[0] != kPembraFrameStart || bytes[size - 1] != kPembraFrameEnd)
            return false;
        return std::memcmp (bytes + 1, kPembraWordOk, wordLength) == 0 && bytes[wordLength + 1] == ' ';
    }
}

KPembraService::KPembraService() = default;
KPembraService::~KPembraService() = default;

KPembraService& KPembraService::KgetInstance()
{
    static KPembraService service;
    return service;
}

KPembraService::KCommandConnection KPembraService::KsetCommandConnection (KCommandConnection connection)
{
    const juce::ScopedLock sl (connectionLock);
    std::swap (commandConnection, connection);
    return connection;
}

bool KPembraService::KsendTCPCommand (KDeviceID* device, const juce::String& target, const juce::String& value)
{
    if (! ktcpSendControlCommandAndGetReply (device, pembraNumericFrame (kPembraWordSet, target, value)))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KsendTCPCommand: Error sending message");
        return false;
    }
    return true;
}

bool KPembraService::ktcpSendControlCommandAndGetReply (KDeviceID* device, const juce::MemoryBlock& frame)
{
    if (device == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::ktcpSendControlCommandAndGetReply: Null device to send to! Operation aborted!");
        return false;
    }

    KCommandConnection connection;
    {
        const juce::ScopedLock sl (connectionLock);
        connection = commandConnection;
    }

    // Called outside the lock: the round trip may take seconds.
    juce::MemoryBlock reply;
    if (connection == nullptr || ! connection (*device, frame, reply) || ! pembraIsOkReply (reply))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->ktcpSendControlCommandAndGetReply: Error writing TCP message to remote. "
                                          "Checking whether need to retry...");
        return false;
    }
    return true;
}
