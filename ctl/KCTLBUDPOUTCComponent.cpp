/*
 * Sends block input as UDP datagrams to a configured address. Initialise reads the settings and
 * creates the client; a pass with new input copies it to lastSent, reports it and hands it to that
 * client. A null client means idle, and a pass then still stores and reports its input but sends
 * nothing. The base class decides when a pass is due, and the process lock covers the state.
 */
#include "ctl/KCTLBUDPOUTCComponent.h"

#include "ctl/KCTLValues.h"
#include "foundation/KLogger.h"
#include "net/KUDPClient.h"

KCTLBUDPOUTCComponent::KCTLBUDPOUTCComponent() = default;

KCTLBUDPOUTCComponent::~KCTLBUDPOUTCComponent()
{
    KCTLBUDPOUTCComponent::KreleaseProcessControl();
}

void KCTLBUDPOUTCComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    KCTLBUDPOUTCComponent::KreleaseProcessControl();

    txTarget = KmakeReportTarget (kTransmittedParameter);
    address = KreadTextParameter (kAddressParameter);
    remotePort = KreadIntegerParameter (kRemotePortParameter);
    localPort = KreadIntegerParameter (kLocalPortParameter);

    // Either condition ends the setup, and the message shows the port in both cases: an empty
    // address with port 5000 logs "Port : 5000". The values just read stay visible through the
    // getters, with no client made.
    if (address.isEmpty() || remotePort < 1)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCTLBUDPOUTCComponent::KinitializeProcessControl: Empty IP address or invalid port. Port : "
                                                  + juce::String (remotePort));
        return;
    }

    client = std::make_unique<KUDPClient> (localPort, KgetNetworkContext());
    client->KstartClient();
    KsetValueUpdated (true);
}

void KCTLBUDPOUTCComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());

    lastSent.reset();
    remotePort = kIdleRemotePort;
    localPort = 0;

    // Null on the first initialise, after rejected settings and on a repeated release, so release
    // needs no client to have been made.
    if (client != nullptr)
    {
        client->KstopClient();
        client.reset();
    }
}

void KCTLBUDPOUTCComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());

    juce::MemoryBlock input;
    if (KtakeInputBytes (values, presentFlags, updatedFlags, input))
    {
        KUtility::KcopyBytes (lastSent, input);
        Kreport (targets, texts, &txTarget, KCTLValue::KbytesAsText (lastSent));

        // There is no size test here, so empty input is handed to the client too.
        if (client != nullptr
            && ! client->KsendMessage (address, remotePort, localPort, lastSent.getData(), (int) lastSent.getSize()))
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KCTLBUDPOUTCComponent::KprocessControlModule: Error sending UDP message to remote "
                                                      + address + ":" + juce::String (remotePort));
        }
    }

    KsetValueUpdated (false);
}

// After a release this still gives the last address read, while the port getters give 1024 and 0.
juce::String KCTLBUDPOUTCComponent::KgetAddress() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return address;
}

int KCTLBUDPOUTCComponent::KgetRemotePort() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return remotePort;
}

int KCTLBUDPOUTCComponent::KgetLocalPort() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return localPort;
}

juce::MemoryBlock KCTLBUDPOUTCComponent::KgetLastSentBytes() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return lastSent;
}

bool KCTLBUDPOUTCComponent::KisRunning() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return client != nullptr;
}
