/*
 * Holds one outgoing TCP socket and does all its work under a re-entrant socket lock: connect,
 * send with reconnect, bounded read, close. State that others poll, such as the active and stopped
 * flags, the raw handle and the idle time, is atomic, so it can be looked at while a send or read
 * holds the lock. The user count has a lock of its own, which lets a client's tick retire an
 * unused link without waiting for socket work. A closed link has no socket, and its sends and
 * reads then fail at once.
 */
#include "net/KTCPStreamLink.h"

#include "foundation/KLogger.h"
#include "net/KSocketLayer.h"

namespace
{
    // Writes tried for one message, the first one included.
    constexpr int streamLinkWriteAttempts = 3;
}

KTCPStreamLink::KTCPStreamLink (const char* name, const juce::String& remote, const juce::String& a, int p,
                                const KNetworkSettings& s, const char* connector)
    : className (name),
      connectName (connector != nullptr ? connector : name),
      remoteText (remote),
      address (a),
      port (p),
      settings (s)
{
}

KTCPStreamLink::~KTCPStreamLink()
{
    const juce::ScopedLock sl (socketLock);
    if (socket != nullptr && socket->isConnected())
        socket->close();
    socket.reset();
}

bool KTCPStreamLink::kopenSocket()
{
    // A reconnect after a failed write reuses the socket object; a new one is made only where none
    // exists.
    if (socket == nullptr)
        socket = std::make_unique<juce::StreamingSocket>();

    // JUCE asserts on a port out of range; such a remote simply cannot be reached.
    broken = false;
    const bool connected = KSocketLayer::KisValidPort (port) && socket->connect (address, port, settings.connectWaitMs);
    socketHandle = connected ? socket->getRawSocketHandle() : -1;
    return connected;
}

bool KTCPStreamLink::Kconnect()
{
    const juce::ScopedLock sl (socketLock);

    if (! kopenSocket())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, className + "->" + connectName + ": Cannot form connection to remore host "
                                                  + address + ":" + juce::String (port));
        socket.reset();
    }

    // The failed branch has reset the socket, so the pointer itself now tells the outcome.
    active = socket != nullptr;
    stopped = ! active;
    return active;
}

bool KTCPStreamLink::KsendMessage (const void* data, int size)
{
    const juce::ScopedLock sl (socketLock);

    if (! active)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, className + "->KsendMessage: Connective already inactive. Waiting for cleanup");
        return false;
    }

    // Reset before the write, so a send that fails still counts as use.
    idleTime = 0;

    // Counts 2, 1, 0, which is also the number of retries the log line reports as left.
    for (int attemptsLeft = streamLinkWriteAttempts - 1; attemptsLeft >= 0; --attemptsLeft)
    {
        if (size == 0)
            return true;

        int lastResult = 0;
        if (socket != nullptr && KSocketLayer::KwriteStream (*socket, settings.writeWaitMs, data, size, lastResult))
            return true;

        KUtility::KwriteLogText (K_LOG_ERROR, className + "->KsendMessage: Error writing TCP message to " + remoteText
                                                  + " : error =" + juce::String (lastResult) + ". Retry "
                                                  + juce::String (attemptsLeft) + "...");

        // A failed write means the peer has gone; a wait that ran out leaves the connection
        // as it was, for the next attempt to wait again.
        if (lastResult < 0)
            broken = true;

        // The flag may also stem from an earlier read that found the peer gone; a write that
        // merely timed out then reconnects too. A successful reconnect has cleared it again.
        if (socket != nullptr && broken && ! kopenSocket())
        {
            KUtility::KwriteLogText (K_LOG_ERROR, className + "->KsendMessage: Cannot form connection to remote host "
                                                      + remoteText + ". Abort message sent");
            // The socket is null from here on, so the rounds that remain write nothing and only
            // log.
            Kclose();
        }
    }

    Kclose();
    KUtility::KwriteLogText (K_LOG_ERROR, className + "->KsendMessage: All retry failed writing TCP message to " + address
                                              + ":" + juce::String (port) + ". Inactivating the connection.");
    return false;
}

int KTCPStreamLink::Kread (void* buffer, int space, int waitMs)
{
    const juce::ScopedLock sl (socketLock);

    if (interrupted)
        return -1;
    if (space <= 0)
        return 0;
    if (socket == nullptr)
        return -1;

    const int n = KSocketLayer::KreadStream (*socket, buffer, space, waitMs, &interruption);
    // Tested before the result is used: a read that was woken must not mark a healthy connection
    // as broken, and bytes that arrived together with the interruption are not reported.
    if (interrupted)
        return -1;
    if (n < 0)
        broken = true;
    return n;
}

void KTCPStreamLink::KinterruptReads() noexcept
{
    // The flag goes up before the wake, so that the woken read sees it. The socket lock is not
    // taken here, because the waiting read holds it. Nothing in this class lowers the flag again.
    interrupted = true;
    interruption.Kwake();
}

int KTCPStreamLink::kreadRound (bool exiting, void* buffer, int space, int pollMs, int limitMs, int& silenceMs)
{
    if (exiting || stopped || silenceMs >= limitMs)
        return -1;

    const int n = Kread (buffer, space, pollMs);

    if (n < 0)
        return -1; // the peer closed the connection: the link counts as broken

    // Silence is counted in whole polls, not measured. With pollMs 200 and limitMs 500, three
    // empty rounds give 200, 400 and 600, and the fourth call gives up before reading.
    silenceMs = n > 0 ? 0 : silenceMs + pollMs;
    return n;
}

void KTCPStreamLink::Kclose()
{
    const juce::ScopedLock sl (socketLock);

    stopped = true;
    active = false;
    socketHandle = -1;

    if (socket != nullptr && socket->isConnected())
        socket->close();
    socket.reset();
}

bool KTCPStreamLink::kenterUse()
{
    const juce::ScopedLock ul (userLock);

    // Tested under the same lock that kretireAtTick decides under: either the user is counted
    // first and the tick leaves the link alone, or the link is retired first and the user is
    // refused.
    if (retired)
        return false;

    ++users;
    return true;
}

void KTCPStreamLink::kleaveUse()
{
    const juce::ScopedLock ul (userLock);
    --users;
}

bool KTCPStreamLink::kretireAtTick (int idleLimit, int tickMs)
{
    const juce::ScopedLock ul (userLock);

    if (users > 0)
        return false;

    // Idle time grows only when the tests before it have not decided, so an active link that is
    // not close-when-idle does not age. With a limit of 2000 and ticks of 1000, it reaches 1000,
    // 2000, then 3000, and the third tick retires the link.
    retired = ! active || idleLimit == -1 || (closeWhenIdle && (idleTime += tickMs) > idleLimit);
    return retired;
}

int KTCPStreamLink::kgetUserCount() const
{
    const juce::ScopedLock ul (userLock);
    return users;
}
