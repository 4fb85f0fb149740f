#pragma once

#include "foundation/KConcurrentListenerList.h"
#include "net/KServerListener.h"
#include "services/KDeviceService.h"
#include "services/KOtherServiceListeners.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

class KDeviceID;
class KUDPClient;
class KUDPServer;
class KVarlinkDeviceID;

/** The service of the IP-to-serial adapters: their discovery broadcast and configuration
    packets on the adapter port (1500). One object for the whole run, made on first use; its
    thread is "Varlink Network Service".

    The console starts it with KstartUDPClient, KstartUDPServer and KstartServiceThread, and
    stops it with KstopUDPServer, KstopServiceThread and KstopUDPClient. A port that cannot be
    bound is not reported: the service then runs without its server. Start and stop calls belong
    to the message thread; the listener list may change on any thread while announcements
    are delivered. */
class KVarlinkService : public KDeviceService,
                        public KServerListener
{
public:
    static KVarlinkService& KgetInstance();

    ~KVarlinkService() override;

    /** Makes the UDP client (local port: the adapter port), registered with the network timer
        and running; an earlier one is stopped and deleted first. */
    void KstartUDPClient();

    /** Stops and deletes the UDP client. */
    void KstopUDPClient();

    /** Clears the stop request, sets the discovery countdown so that the first discovery goes
        out at once, and makes the adapter server, replacing an earlier one. When it is bound
        the service listens to it, its thread starts and the record (not owned) is kept.
        False when the port could not be bound. */
    bool KstartUDPServer (const KDeviceID* systemDevice);

    /** Stops the adapter server, waits for its thread (up to the server stop wait) and
        deletes it. */
    void KstopUDPServer();

    void KaddDeviceServiceListener (KVarlinkDeviceServiceListener* listener) { deviceListeners.Kadd (listener); }
    void KremoveDeviceServiceListener (KVarlinkDeviceServiceListener* listener) { deviceListeners.Kremove (listener); }

    /** Broadcasts the discovery request to the adapter port. Needs the UDP client (without
        it: a level-1 line, nothing sent); the datagram leaves through the adapter server's
        socket when the server runs, else through the client, always from the adapter port. */
    void ksendDiscoveryMessage();

    /** Broadcasts a configuration request built from the record, then, after the settle wait
        (100 ms), the discovery request, so that the adapter announces its new settings. False,
        with a level-1 line, for no record, no UDP client, a record that does not fit the
        request or a failed send. Caller's thread. */
    bool KsendVarlinkConfig (const KVarlinkDeviceID* record);

    /** An adapter's announcement: a datagram of at least 35 bytes (its first 35 count) is
        read into a fresh record and handed to every listener, the last added first. A shorter
        one gets a level-1 line and goes no further. */
    void KudpMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result) override;

    /** Adapters speak no stream protocol: one line, nothing else. */
    void KtcpMessageHandler (int connectionID, juce::MemoryBlock& data, int size,
                             juce::MemoryBlock& reply, int& replySize, juce::uint8& result) override;

    /** The discovery countdown: a request whenever it reaches the discovery period (the
        first one at once after a start), then one wake period counted per turn. */
    void run() override;

    bool KhasUDPClient() const { const juce::ScopedLock guard (sendLock); return udpClient != nullptr; }
    bool KhasUDPServer() const { const juce::ScopedLock guard (sendLock); return udpServer != nullptr; }
    KUDPClient* KgetUDPClient() const { const juce::ScopedLock guard (sendLock); return udpClient.get(); }

    /** Milliseconds counted towards the next discovery broadcast. */
    int KgetDiscoveryCountdown() const noexcept { return discoveryCountdown; }

private:
    KVarlinkService();

    enum class SendResult { sent, failed, noClient };

    /** Sends one datagram to the broadcast address at the adapter port, under the send lock. */
    SendResult ksendToAdapters (const juce::uint8* data, int size);

    // Guards the two transport pointers: sends come from the service thread and the
    // callers of KsendVarlinkConfig while the message thread starts and stops them.
    mutable juce::CriticalSection sendLock;
    std::unique_ptr<KUDPClient> udpClient;
    std::unique_ptr<KUDPServer> udpServer;
    std::atomic<int> discoveryCountdown { 0 };
    const KDeviceID* systemDevice = nullptr;
    KConcurrentListenerList<KVarlinkDeviceServiceListener> deviceListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVarlinkService)
};
