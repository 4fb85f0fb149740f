#include "proxies/KDSP3rdPartyTestProcessor.h"

#include "dsp/KDSP3rdPartyParameterID.h"
#include "services/K3rdPartyService.h"

KDSP3rdPartyTestProcessor::KDSP3rdPartyTestProcessor (int testMode, KDSP3rdPartyParameterID* parameter)
    : juce::Thread ("3rdPartyTest_Processor"), mode (testMode), identifier (parameter)
{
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

    KDSP3rdPartyParameterID work;
    {
        const juce::ScopedLock sl (KgetResultLock());
        work.KcopyFrom (identifier);
    }

    auto& service = K3rdPartyService::KgetInstance();
    if (mode == kModeRead || mode == kModeWrite)
    {
        work.KclearTestCommand();
        work.KclearTestReply();
        if (mode == kModeRead)
            kreadTest (work);
        else
            kwriteTest (work);

        const juce::ScopedLock sl (KgetResultLock());
        identifier->KgetTestCommand() = work.KgetTestCommand();
        identifier->KgetTestReply() = work.KgetTestReply();
        return;
    }

    // KtestDeviceConnection opens no socket for an unusable address or port.
    const bool connected = service.KgetTCPClient() != nullptr && service.KtestDeviceConnection (&work);
    const juce::ScopedLock sl (KgetResultLock());
    identifier->KsetTestState (connected ? kStatusConnected : kStatusNotConnected);
}

void KDSP3rdPartyTestProcessor::kreadTest (KDSP3rdPartyParameterID& work)
{
    // The service refuses other transports and unusable replies with its own lines, and
    // keeps the bytes sent and the reply in the identifier; the value is not shown.
    juce::MemoryBlock message;
    work.KbuildReadMessage (message);
    int value = 0;
    K3rdPartyService::KgetInstance().KsendDSPTestReadCommand (&work, message, value);
}

void KDSP3rdPartyTestProcessor::kwriteTest (KDSP3rdPartyParameterID& work)
{
    juce::MemoryBlock message;
    work.KbuildFixedWriteMessage (message);
    K3rdPartyService::KgetInstance().KsendDSPTestWriteCommand (&work, message, 0);
}
