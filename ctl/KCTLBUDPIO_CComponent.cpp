/*
 * Receives and sends UDP through one server socket. Datagrams reach KudpMessageHandler on a server
 * thread and wait in the queue, while input bytes arrive with a control pass, are kept in
 * lastSent, reported and sent. The same pass then publishes one waiting datagram. The process lock
 * guards the settings and both last-bytes buffers; the queue is the crossing point between the
 * threads.
 */
#include "ctl/KCTLBUDPIO_CComponent.h"

#include "ctl/KCTLValues.h"
#include "foundation/KLogger.h"
#include "net/KUDPFamilyServers.h"

KCTLBUDPIO_CComponent::KCTLBUDPIO_CComponent() = default;

KCTLBUDPIO_CComponent::~KCTLBUDPIO_CComponent()
{
    KCTLBUDPIO_CComponent::KreleaseProcessControl();
}

void KCTLBUDPIO_CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    KCTLBUDPIO_CComponent::KreleaseProcessControl();

    txTarget = KmakeReportTarget (kTransmittedParameter);
    rxTarget = KmakeReportTarget (kReceivedParameter);
    remoteAddress = KreadTextParameter (kRemoteAddressParameter);
    remotePort = KreadIntegerParameter (kRemotePortParameter);
    localPort = KreadIntegerParameter (kLocalPortParameter);

    // The server's socket is also the one used for sending, so a local port of 0 gives a block
    // that reports its input but transmits nothing.
    if (localPort > 0)
    {
        server = KmakeControllerServer (*this, localPort, "KCTLBUDPIO_CComponent");
        if (server == nullptr)
            return;
    }

    KsetValueUpdated (true);
}

void KCTLBUDPIO_CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());

    txTarget.clear();
    lastSent.reset();
    lastReceived.reset();
    remoteAddress.clear();
    remotePort = kIdleRemotePort;
    localPort = 0;
    // The server goes first: its callbacks fill the queue, so clearing earlier could leave a
    // datagram for the next run.
    KstopControllerServer (*this, server);
    KclearQueue();
}

bool KCTLBUDPIO_CComponent::KisProcessRequired (const KCTLFlagTable& updatedFlags)
{
    // A waiting datagram is enough by itself; the base class's flag rule is consulted just when
    // the queue is empty.
    return ! KisQueueEmpty() || KCTLNetworkBlockComponent::KisProcessRequired (updatedFlags);
}

void KCTLBUDPIO_CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());

    juce::MemoryBlock input;
    if (KtakeInputBytes (values, presentFlags, updatedFlags, input))
    {
        // Stored ahead of the send, so KgetLastSentBytes returns these bytes even if the send
        // fails or is skipped.
        KUtility::KcopyBytes (lastSent, input);
        Kreport (targets, texts, &txTarget, KCTLValue::KbytesAsText (lastSent));

        // Empty input is reported but not sent.
        if (server != nullptr && lastSent.getSize() > 0
            && ! server->KsendMessage (remoteAddress, remotePort, lastSent.getData(), (int) lastSent.getSize()))
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KCTLBUDPIO_CComponent::KprocessControlModule: Error sending UDP message to remote "
                                                      + remoteAddress + ":" + juce::String (remotePort));
        }
    }

    // Stands outside the input branch so that a pass started by a queued datagram alone still
    // publishes it.
    KpublishNextReceived (values, presentFlags, updatedFlags, targets, texts, rxTarget, lastReceived);
    KsetValueUpdated (false);
}

void KCTLBUDPIO_CComponent::KudpMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result)
{
    KqueueReceived (data.getData(), juce::jlimit (0, (int) data.getSize(), size));
    result = 0;
}

juce::String KCTLBUDPIO_CComponent::KgetRemoteAddress() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return remoteAddress;
}

int KCTLBUDPIO_CComponent::KgetRemotePort() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return remotePort;
}

int KCTLBUDPIO_CComponent::KgetLocalPort() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return localPort;
}

juce::MemoryBlock KCTLBUDPIO_CComponent::KgetLastSentBytes() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return lastSent;
}

juce::MemoryBlock KCTLBUDPIO_CComponent::KgetLastReceivedBytes() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return lastReceived;
}
