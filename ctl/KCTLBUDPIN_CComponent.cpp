/*
 * Receives datagrams on a UDP port and publishes them one per control pass. The server's thread
 * runs KudpMessageHandler, which just queues the bytes; KisProcessRequired sees that the queue is
 * filled and KprocessControlModule takes from it under the process lock. Initialise begins with a
 * release, so it may be repeated.
 */
#include "ctl/KCTLBUDPIN_CComponent.h"

#include "foundation/KLogger.h"
#include "net/KUDPFamilyServers.h"

KCTLBUDPIN_CComponent::KCTLBUDPIN_CComponent() = default;

KCTLBUDPIN_CComponent::~KCTLBUDPIN_CComponent()
{
    KCTLBUDPIN_CComponent::KreleaseProcessControl();
}

void KCTLBUDPIN_CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    // Takes the process lock a second time, which works because juce::CriticalSection is
    // re-entrant.
    KCTLBUDPIN_CComponent::KreleaseProcessControl();

    rxTarget = KmakeReportTarget (kReceivedParameter);
    port = KreadIntegerParameter (kPortParameter);

    if (port > 0)
    {
        server = KmakeControllerServer (*this, port, "KCTLBUDPIN_CComponent");
        if (server == nullptr)
            return;
    }

    KsetValueUpdated (true);
}

void KCTLBUDPIN_CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());

    rxTarget.clear();
    lastReceived.reset();
    port = kIdlePort;
    // Stopped before the queue is cleared, so a datagram arriving late cannot stay behind for the
    // next run.
    KstopControllerServer (*this, server);
    KclearQueue();
}

bool KCTLBUDPIN_CComponent::KisProcessRequired (const KCTLFlagTable&)
{
    return ! KisQueueEmpty();
}

void KCTLBUDPIN_CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    KpublishNextReceived (values, presentFlags, updatedFlags, targets, texts, rxTarget, lastReceived);
    KsetValueUpdated (false);
}

void KCTLBUDPIN_CComponent::KudpMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result)
{
    // Keeps the length inside the block: size 10 with 4 bytes queues 4, size -1 queues 0.
    KqueueReceived (data.getData(), juce::jlimit (0, (int) data.getSize(), size));
    result = 0;
}

int KCTLBUDPIN_CComponent::KgetPort() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return port;
}

juce::MemoryBlock KCTLBUDPIN_CComponent::KgetLastReceivedBytes() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return lastReceived;
}
