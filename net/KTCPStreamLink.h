#pragma once

#include "net/KNetworkSettings.h"
#include "net/KSocketLayer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <memory>

/** What every outgoing stream connection of the request clients shares: the socket to one
    remote with its lock, the state its client looks at (active, stopped, idle time, user
    count, close when idle), the connect, the writer with its three attempts, and the close.
    Each kind of connection derives from it and adds how it reads.

    Lock order: the socket lock, then nothing of the link; the user lock is never held while
    the socket lock is taken. */
class KTCPStreamLink
{
public:
    /** className begins every log line; remoteText names the remote in the writer's lines
        (the binary protocol writes "address:port", the text protocol "deviceID@address:port");
        connectName follows the arrow in the line of a failed connect (null: className).
        Does not connect. */
    KTCPStreamLink (const char* className, const juce::String& remoteText, const juce::String& address, int port,
                    const KNetworkSettings& settings, const char* connectName = nullptr);

    /** Closes the socket under the socket lock. */
    ~KTCPStreamLink();

    /** Connects to the remote, waiting up to the connect wait (3000 ms). Active and not
        stopped when it succeeded; otherwise writes "<class>-><connectName>: Cannot form
        connection to remore host address:port" and stays inactive and stopped. Called once, by the
        connection's constructor. */
    bool Kconnect();

    /** Writes the whole message: up to three attempts without a pause, each waiting up to
        the write wait (3000 ms) for the socket before every piece; a socket the peer has
        broken is connected again before the next attempt. A message of length 0 counts as
        written. When every attempt failed, or connecting again failed, the link is closed.
        False at once, with its line, when the link is no longer active. Takes the socket
        lock. */
    bool KsendMessage (const void* data, int size);

    /** Reads what the socket holds, up to space bytes, waiting at most waitMs when nothing is
        there: the bytes read, 0 when nothing came, -1 when the peer has closed the connection
        (the link then counts as broken), on an error, without a socket or once reads are
        interrupted; 0 for no space. Takes the socket lock, which a caller that reads a whole
        reply holds throughout. */
    int Kread (void* buffer, int space, int waitMs);

    /** Ends the read that waits now (at once) and every later one: its client stops. Any
        thread. */
    void KinterruptReads() noexcept;

    bool KareReadsInterrupted() const noexcept { return interrupted.load(); }

    /** One round of a reader that waits for a frame: -1 when the reader is to give up (told
        to exit, the link stopped, silenceMs already at limitMs, or the peer closed the
        connection); otherwise reads for at most pollMs into the space and answers the bytes
        read, setting silenceMs back to 0 when bytes came and adding pollMs when none did. A
        reader that gives up on a stopped link drops what it had buffered. */
    int kreadRound (bool exiting, void* buffer, int space, int pollMs, int limitMs, int& silenceMs);

    /** Under the socket lock: stopped, inactive, the socket closed and deleted. */
    void Kclose();

    /** Taken for a whole send or exchange, and by every close; re-entrant. */
    juce::CriticalSection& KgetSocketLock() noexcept { return socketLock; }

    /** The connected socket's raw handle, -1 while there is none; read without the socket
        lock, for a poll that watches many connections (a handle closed meanwhile makes that
        poll answer at once, and the read that follows tells). */
    int KgetSocketHandle() const noexcept { return socketHandle.load(); }

    bool KisActive() const noexcept { return active; }

    /** Makes the link inactive without closing it; its client removes it on a later tick. */
    void Kinactivate() noexcept { active = false; }

    /** Set by every close and by a failed connect: a reader stops. */
    bool KisStopped() const noexcept { return stopped; }

    /** True once a read found the connection closed by the peer. */
    bool KisBroken() const noexcept { return broken; }

    bool KisCloseWhenIdle() const noexcept { return closeWhenIdle; }
    void KsetCloseWhenIdle (bool shouldClose) noexcept { closeWhenIdle = shouldClose; }

    /** Set to 0 by every send and every reply poll. */
    void KresetIdleTime() noexcept { idleTime = 0; }

    /** The user count of the callers between getting and giving back the connection, and of
        a reader thread while it reads or delivers. A link that its client has retired takes
        no new users: kenterUse then answers false. */
    bool kenterUse();
    void kleaveUse();

    /** One tick of ageing by tickMs, under the client's lock. True when the link is to be
        removed, and from then on it takes no users: nobody uses it, and it is inactive, or
        the idle limit is -1, or it is close-when-idle and has now been idle for longer than
        the limit. A link in use is left alone. */
    bool kretireAtTick (int idleLimit, int tickMs);

    int kgetUserCount() const;

    const juce::String& KgetAddress() const noexcept { return address; }
    int KgetPort() const noexcept { return port; }
    const KNetworkSettings& KgetSettings() const noexcept { return settings; }

private:
    const juce::String className;
    const juce::String connectName;
    const juce::String remoteText;
    const juce::String address;
    const int port;
    const KNetworkSettings settings;

    juce::CriticalSection socketLock;
    std::unique_ptr<juce::StreamingSocket> socket; // guarded by socketLock

    std::atomic<int> socketHandle { -1 };
    std::atomic<bool> interrupted { false };
    KSocketLayer::KWakeUpDescriptor interruption;
    std::atomic<bool> active { false };
    std::atomic<bool> stopped { true };
    std::atomic<bool> broken { false };
    std::atomic<bool> closeWhenIdle { true };
    std::atomic<int> idleTime { 0 };

    mutable juce::CriticalSection userLock;
    int users = 0;        // guarded by userLock
    bool retired = false; // guarded by userLock

    bool kopenSocket();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTCPStreamLink)
};

/** The remotes a client stays away from after a refused connect, keyed by the client's key
    text, with the ticks of back-off still to run. Guarded by its client's lock. */
class KTCPRefusedRemotes
{
public:
    bool Kcontains (const juce::String& key) const { return ticksLeft.count (key) > 0; }

    /** Enters the key with the given ticks unless it is there already. */
    void Kenter (const juce::String& key, int ticks) { ticksLeft.emplace (key, ticks); }

    /** One tick: every entry runs down by one and leaves when none would be left. */
    void KcountDown()
    {
        for (auto i = ticksLeft.begin(); i != ticksLeft.end();)
        {
            if (--i->second > 0)
                ++i;
            else
                i = ticksLeft.erase (i);
        }
    }

private:
    std::map<juce::String, int> ticksLeft;
};
