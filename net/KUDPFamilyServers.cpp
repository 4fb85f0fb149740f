/*
 * Runs the receive loops of four datagram servers, each on its own thread. Every round reads at
 * most one datagram into a buffer that lives as long as the loop, checks or cuts it in the way of
 * its protocol, and passes the bytes to kdispatchMessage. Returning from the lambda ends the
 * round, not the loop, so a bad datagram costs only itself. The Pembra and Varlink servers take
 * their port from the settings and ignore the one passed in.
 */
#include "net/KUDPFamilyServers.h"

#include "foundation/KLogger.h"
#include "net/KFraming.h"

#include <vector>

// Every destructor stops the thread, should the owner not have done so: the loop runs code of
// the derived class, which must not run on while that part is destroyed.

namespace
{
    // The dispatch has already run as the argument when this is entered; a false result is only
    // logged, and the loop goes on.
    void familyServerDispatchOrLog (bool dispatched, const char* who)
    {
        if (! dispatched)
            KUtility::KwriteLogText (K_LOG_DEBUG, juce::String (who) + "->run: Error Processing UDP message. Skipped!");
    }
}

//==============================================================================
KUDPPembraServer::KUDPPembraServer (int, bool& ok, const KNetworkContext& context)
    : KUDPServer (context.settings.textProtocolDiscoveryPort, ok, context)
{
}

KUDPPembraServer::~KUDPPembraServer() { stopThread (KgetContext().settings.connectionStopWaitMs); }

void KUDPPembraServer::run()
{
    // At least one byte, so that a setting of 0 or less still gives a valid buffer.
    std::vector<juce::uint8> buffer ((size_t) juce::jmax (1, KgetContext().settings.datagramReceiveBufferSize));

    krunReceiveLoop ("KUDPPembraServer", true, [&]
    {
        const int n = kwaitAndRead (buffer.data(), (int) buffer.size());
        if (n <= 0)
            return;

        // One datagram may carry several text frames. The split yields ranges within the buffer,
        // so they hold only until the next round reads over it.
        const auto split = KFraming::KsplitFrames (buffer.data(), n, [] (const juce::uint8* d, int s)
                                                   { return KFraming::KcutTextFrame (d, s, 0); });

        // Each frame is dispatched by itself: one that fails is logged and those after it still
        // get their turn.
        for (const auto& frame : split.frames)
            familyServerDispatchOrLog (kdispatchMessage (buffer.data() + frame.getStart(), frame.getLength()), "KUDPPembraServer");
    });
}

//==============================================================================
KUDPCalvoriaServer::KUDPCalvoriaServer (int port, bool& ok, const KNetworkContext& context)
    : KUDPServer (port, ok, context)
{
}

KUDPCalvoriaServer::~KUDPCalvoriaServer() { stopThread (KgetContext().settings.connectionStopWaitMs); }

void KUDPCalvoriaServer::run()
{
    std::vector<juce::uint8> buffer ((size_t) juce::jmax (1, KgetContext().settings.datagramReceiveBufferSize));

    // Handed on with the message; the other three loops dispatch without a sender.
    juce::String sender;

    krunReceiveLoop ("KUDPCalvoriaServer", true, [&]
    {
        const int n = kwaitAndRead (buffer.data(), (int) buffer.size(), &sender);
        if (n <= 0)
            return;

        // A datagram is never extended: such a length reads as more than a datagram holds.
        const auto cut = KFraming::KcutLengthFrame (buffer.data(), n, false, 0);

        // Tested before the missing frame, so that a wrong first byte is reported as such and not
        // as a short message. At least one byte was read, so buffer[0] belongs to this datagram.
        if (cut.fault == KFrameCut::Fault::badStart)
        {
            // The byte is logged as a signed number: 200 appears as -56.
            KUtility::KwriteLogText (K_LOG_DEBUG, "KUDPCalvoriaServer->run: Invalid Start Byte Read \""
                                                      + juce::String ((int) (juce::int8) buffer[0]) + "\". Ignore message.");
            return;
        }

        // The datagram ends before its frame does, for example 10 bytes where 24 are expected. The
        // rest is not awaited from a later datagram; the message is dropped.
        if (! cut.KhasFrame())
        {
            KUtility::KwriteLogText (K_LOG_DEBUG, "KUDPCalvoriaServer->run: Message buffer \"" + juce::String (n)
                                                      + "\" shorter than expected message size \"" + juce::String (cut.expected)
                                                      + "\". Ignore message.");
            return;
        }

        // The filter sees only a complete frame, and a rejected one is dropped here without a log
        // line.
        if (kisRejectedByFilter (0, buffer.data(), cut.length))
            return;

        // Only the frame is passed on. Of a 30-byte datagram with a 24-byte frame, the last 6
        // bytes are ignored.
        familyServerDispatchOrLog (kdispatchMessage (buffer.data(), cut.length, sender), "KUDPCalvoriaServer");
    });
}

//==============================================================================
KUDPVarlinkServer::KUDPVarlinkServer (int, bool& ok, const KNetworkContext& context)
    : KUDPServer (context.settings.adapterPort, ok, context, true)
{
}

KUDPVarlinkServer::~KUDPVarlinkServer() { stopThread (KgetContext().settings.connectionStopWaitMs); }

void KUDPVarlinkServer::run()
{
    // One byte more than a packet, whatever the setting: a longer datagram then reads as more than
    // kPacketSize and is refused, where a buffer of the exact size would cut it down to a
    // seemingly right length.
    std::vector<juce::uint8> buffer ((size_t) juce::jmax (kPacketSize + 1, KgetContext().settings.adapterReceiveBufferSize));

    krunReceiveLoop ("KUDPVarlinkServer", true, [&]
    {
        // Any other result, be it a timeout, an error or a wrong size, is skipped here without a
        // log line.
        if (kwaitAndRead (buffer.data(), (int) buffer.size()) == kPacketSize)
            familyServerDispatchOrLog (kdispatchMessage (buffer.data(), kPacketSize), "KUDPVarlinkServer");
    });
}

//==============================================================================
KUDPControllerServer::KUDPControllerServer (int port, bool& ok, const KNetworkContext& context)
    : KUDPServer (port, ok, context)
{
}

KUDPControllerServer::~KUDPControllerServer() { stopThread (KgetContext().settings.connectionStopWaitMs); }

bool KUDPControllerServer::KsendMessage (const juce::String& address, int port, const void* data, int size)
{
    return ksendMessageAs ("KUDPControllerServer->KsendMessage", "!! Inactivating the connection.", address, port, data, size);
}

void KUDPControllerServer::run()
{
    std::vector<juce::uint8> buffer ((size_t) juce::jmax (1, KgetContext().settings.controllerReceiveBufferSize));

    krunReceiveLoop ("KUDPControllerServer", true, [&]
    {
        // Waiting and reading are separate steps here, so that a failed wait and a failed read
        // each get their own log line.
        const int ready = kwaitForData();

        if (ready < 0)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KUDPControllerServer->run: ***** UDP socket wait error ***** !");
            // This is the thread's own wait, which stopThread cuts short by notifying the thread,
            // so the pause does not hold up a stop.
            wait (KgetContext().settings.receiveWaitMs); // a lasting error must not spin
            return;
        }

        if (ready == 0)
            return;

        const int n = kreadWaitingData (buffer.data(), (int) buffer.size());

        // An empty datagram gives 0 and is passed over in silence; it is neither an error nor a
        // message.
        if (n < 0)
            KUtility::KwriteLog (K_LOG_ERROR, "KUDPControllerServer->run: ***** UDP socket read error ***** !");
        else if (n > 0)
            familyServerDispatchOrLog (kdispatchMessage (buffer.data(), n), "KUDPControllerServer");
    });
}
