/*
 * Runs a TCP client as a control block: input bytes go to one configured remote, and what comes
 * back is queued and put out one message per pass. Initialization reads the settings, then creates
 * and starts the client with the block as listener; release takes it down and precedes each
 * initialization. A pass publishes first, sends second and then compares the two connection states
 * with those last published.
 */
#include "ctl/KCTLBTCPOUTCComponent.h"

#include "ctl/KCTLValues.h"
#include "foundation/KLogger.h"
#include "net/KTCPControllerClient.h"

KCTLBTCPOUTCComponent::KCTLBTCPOUTCComponent() = default;

KCTLBTCPOUTCComponent::~KCTLBTCPOUTCComponent()
{
    // Takes the client down while the queue and the other members its callbacks rely on still
    // exist.
    KCTLBTCPOUTCComponent::KreleaseProcessControl();
}

void KCTLBTCPOUTCComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    KCTLBTCPOUTCComponent::KreleaseProcessControl();

    txTarget = KmakeReportTarget (kTransmittedParameter);
    rxTarget = KmakeReportTarget (kReceivedParameter);
    connectingTarget = KmakeReportTarget (kConnectingParameter);
    connectedTarget = KmakeReportTarget (kConnectedParameter);
    address = KreadTextParameter (kAddressParameter);
    port = KreadIntegerParameter (kPortParameter);
    keepConnected = KreadIntegerParameter (kKeepConnectedParameter) == 1;

    // Returning here leaves the client null. Passes still run and report their input, but send
    // nothing.
    if (address.isEmpty() || port < 1)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCTLBTCPOUTCComponent::KinitializeProcessControl: Empty IP address or invalid port. Port : "
                                                  + juce::String (port));
        return;
    }

    client = std::make_unique<KTCPControllerClient> (KgetNetworkContext());
    // The listener is added before the start, so that nothing the client delivers is missed.
    client->KaddListener (this);
    client->KstartClient();
    KsetValueUpdated (true);
}

void KCTLBTCPOUTCComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());

    txTarget.clear();
    rxTarget.clear();
    connectingTarget.clear();
    connectedTarget.clear();
    address.clear();
    lastSent.reset();
    lastReceived.reset();
    connecting = false;
    connected = false;
    port = kIdlePort;

    // The connections are dropped and the client stopped before the block leaves as listener and
    // the client is deleted. The queue is cleared last, so a message arriving during the stop does
    // not survive into the next run.
    if (client != nullptr)
    {
        client->KinactivateAllConnections();
        client->KstopClient();
        client->KremoveListener (this);
        client.reset();
    }

    KclearQueue();
}

bool KCTLBTCPOUTCComponent::KisProcessRequired (const KCTLFlagTable&)
{
    return true;
}

void KCTLBTCPOUTCComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());

    // Published before the send below, so a reply to this pass's bytes appears in a later pass at
    // the earliest.
    KpublishNextReceived (values, presentFlags, updatedFlags, targets, texts, rxTarget, lastReceived);

    // Stays false unless the send below opens a connection, also when there is no input or no
    // client.
    bool created = false;
    juce::MemoryBlock input;
    if (KtakeInputBytes (values, presentFlags, updatedFlags, input))
    {
        KUtility::KcopyBytes (lastSent, input);
        Kreport (targets, texts, &txTarget, KCTLValue::KbytesAsText (lastSent));
        KUtility::KlogHexBytes (lastSent.getData(), "Sending TCP message : ", (unsigned int) lastSent.getSize());

        // The client writes the "Failed to get connection" line itself when it has none.
        if (client != nullptr)
            client->KsendMessage (address, port, ! keepConnected, lastSent.getData(), (int) lastSent.getSize(), created);
    }

    // Works as a pulse: the pass that opens a connection publishes true, the next one that opens
    // none publishes false, and further such passes publish nothing.
    if (created != connecting)
    {
        connecting = created;
        KpublishLogic (values, presentFlags, updatedFlags, targets, texts, kConnectingOutput, connectingTarget, connecting);
    }

    // Asked after the send, so a connection opened in this pass can show at once. KisConnected
    // takes the process lock again, which is re-entrant.
    const bool nowConnected = KisConnected();
    if (nowConnected != connected)
    {
        connected = nowConnected;
        KpublishLogic (values, presentFlags, updatedFlags, targets, texts, kConnectedOutput, connectedTarget, connected);
    }

    KsetValueUpdated (false);
    KUtility::KwriteLogText (K_LOG_ERROR, "Processing TCP Output  module : " + juce::String (KgetDynamicID()));
}

void KCTLBTCPOUTCComponent::KprocessGenericMessage (int transport, const juce::String&, int, const juce::uint8* data, int size)
{
    // The sender's address and port are not used; other transports are dropped.
    if (transport == 0)
        KqueueReceived (data, size);
}

bool KCTLBTCPOUTCComponent::KisConnected()
{
    const juce::ScopedLock sl (KgetProcessLock());
    // The arguments must stay the same as those given to KsendMessage, so that the question
    // concerns the connection the block sends on.
    return client != nullptr && client->KisConnected (address, port, ! keepConnected);
}

juce::String KCTLBTCPOUTCComponent::KgetAddress() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return address;
}

int KCTLBTCPOUTCComponent::KgetPort() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return port;
}

bool KCTLBTCPOUTCComponent::KisKeepConnected() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return keepConnected;
}

bool KCTLBTCPOUTCComponent::KgetConnectingState() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return connecting;
}

bool KCTLBTCPOUTCComponent::KgetConnectedState() const
{
    // The state as the last pass published it, whereas KisConnected asks the client at the moment
    // of the call.
    const juce::ScopedLock sl (KgetProcessLock());
    return connected;
}

juce::MemoryBlock KCTLBTCPOUTCComponent::KgetLastSentBytes() const
{
    // The copy is made under the lock, so the caller can keep it while later passes replace the
    // bytes; after a release it is empty.
    const juce::ScopedLock sl (KgetProcessLock());
    return lastSent;
}

juce::MemoryBlock KCTLBTCPOUTCComponent::KgetLastReceivedBytes() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return lastReceived;
}
