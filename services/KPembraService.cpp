#include "services/KPembraService.h"

#include "discovery/KDeviceID.h"
#include "foundation/KLogger.h"
#include "services/KPembraMessage.h"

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
    KPembraNumericMessage message;
    const bool built = message.KsetCommand (KPembraMessage::kCommandSet)
                    && message.KaddSegment (KPembraMessage::kCommandSet,
                                            reinterpret_cast<const juce::uint8*> (target.toRawUTF8()), (int) target.getNumBytesAsUTF8(),
                                            reinterpret_cast<const juce::uint8*> (value.toRawUTF8()), (int) value.getNumBytesAsUTF8()) != 0;

    if (! built || ! ktcpSendControlCommandAndGetReply (device, message))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KsendTCPCommand: Error sending message");
        return false;
    }
    return true;
}

bool KPembraService::ktcpSendControlCommandAndGetReply (KDeviceID* device, const KPembraMessage& message)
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
    const juce::MemoryBlock frame (message.KgetMessageBuffer(), (size_t) message.KgetMessageLength());
    juce::MemoryBlock reply;
    if (connection == nullptr || ! connection (*device, frame, reply)
        || KPembraMessage::KextractCommandType (static_cast<const juce::uint8*> (reply.getData()), (int) reply.getSize())
               != KPembraMessage::kCommandOk)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->ktcpSendControlCommandAndGetReply: Error writing TCP message to remote. "
                                          "Checking whether need to retry...");
        return false;
    }
    return true;
}
