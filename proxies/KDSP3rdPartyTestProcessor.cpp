#include "proxies/KDSP3rdPartyTestProcessor.h"

#include "dsp/KDSP3rdPartyParameterID.h"
#include "services/K3rdPartyService.h"

KDSP3rdPartyTestProcessor::KDSP3rdPartyTestProcessor (int testMode, KDSP3rdPartyParameterID* parameter)
    : juce::Thread ("3rdPartyTest_Processor"), mode (testMode), identifier (parameter)
{
    if (identifier != nullptr)
    {
        const juce::ScopedLock sl (KgetResultLock());
        snapshot.KcopyFrom (identifier);
    }
}

KDSP3rdPartyTestProcessor::~KDSP3rdPartyTestProcessor()
{
    // The exchange ends by the service's own time-outs.
    stopThread (-1);
}

juce::CriticalSection& KDSP3rdPartyTestProcessor::KgetResultLock()
{
    static juce::CriticalSection lock;
    return lock;
}

void KDSP3rdPartyTestProcessor::run()
{
    if (identifier == nullptr)
        return;

    auto& service = K3rdPartyService::KgetInstance();
    if (mode == kModeRead || mode == kModeWrite)
    {
        snapshot.KclearTestCommand();
        snapshot.KclearTestReply();
        // A reply that never came leaves the exchange "successful" with no bytes.
        const bool exchanged = mode == kModeRead ? kreadTest (snapshot) : kwriteTest (snapshot);
        const bool received = exchanged && snapshot.KgetTestReply().getSize() > 0;

        const juce::ScopedLock sl (KgetResultLock());
        // replaceAll, unlike assignment, never copies from the null data of an empty block.
        identifier->KgetTestCommand().replaceAll (snapshot.KgetTestCommand().getData(), snapshot.KgetTestCommand().getSize());
        identifier->KgetTestReply().replaceAll (snapshot.KgetTestReply().getData(), snapshot.KgetTestReply().getSize());
        identifier->KsetTestReplyReceived (received);
        return;
    }

    // KtestDeviceConnection opens no socket for an unusable address or port.
    const bool connected = service.KhasTCPClient() && service.KtestDeviceConnection (&snapshot);
    const juce::ScopedLock sl (KgetResultLock());
    identifier->KsetTestState (connected ? kStatusConnected : kStatusNotConnected);
}

KDSP3rdPartyTestProcessor::KTestResults KDSP3rdPartyTestProcessor::KcopyTestResults (const KDSP3rdPartyParameterID& parameter)
{
    const juce::ScopedLock sl (KgetResultLock());
    return { parameter.KgetTestCommand(), parameter.KgetTestReply(), parameter.KgetTestReplyReceived() };
}

void KDSP3rdPartyTestProcessor::KclearTestResults (KDSP3rdPartyParameterID& parameter)
{
    const juce::ScopedLock sl (KgetResultLock());
    parameter.KclearTestCommand();
    parameter.KclearTestReply();
    parameter.KsetTestReplyReceived (false);
}

bool KDSP3rdPartyTestProcessor::kreadTest (KDSP3rdPartyParameterID& work)
{
    // The service refuses other transports and unusable replies with its own lines, and
    // keeps the bytes sent and the reply in the identifier; the value is not shown.
    juce::MemoryBlock message;
    work.KbuildReadMessage (message);
    int value = 0;
    return K3rdPartyService::KgetInstance().KsendDSPTestReadCommand (&work, message, value);
}

bool KDSP3rdPartyTestProcessor::kwriteTest (KDSP3rdPartyParameterID& work)
{
    juce::MemoryBlock message;
    work.KbuildFixedWriteMessage (message);
    const bool sent = K3rdPartyService::KgetInstance().KsendDSPTestWriteCommand (&work, message, 0);

    // Only a TCP write to a device that ends its messages awaits a reply.
    bool hasEnd = false;
    juce::uint8 endByte = 0;
    work.KgetReplyEnd (hasEnd, endByte);
    return sent && hasEnd && work.KgetTransport() == KDSP3rdPartyParameterID::kTransportTCP;
}
