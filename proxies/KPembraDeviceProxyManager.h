#pragma once

#include "proxies/KDeviceProxyManagerBase.h"
#include "services/KPembraServiceListeners.h"

#include <map>
#include <memory>

class KDeviceID;
class KDeviceProxy;
class KPembraDSPDeviceProxy;

/** Keeps the live proxy of every device of the Pembra family, found by its 64-bit device ID
    (and by the hash code of its name), made from what the family's service reports: heartbeats
    (spaced at least 100 ms, device information refreshed every 10 s), heartbeat addresses of a
    new device, full information records, status words and progress. The device services
    address a device's commands with the identity record that its proxy holds.

    Any thread: the maps are guarded by the manager's lock, which is re-entrant. */
class KPembraDeviceProxyManager : public KDeviceProxyManagerBase,
                                  public KPembraDeviceServiceListener
{
public:
    /** The process-wide manager, made on first use. */
    static KPembraDeviceProxyManager* KgetInstance();

    /** Deletes the process-wide manager with every proxy it holds, each once the commands
        queued on it have ended; the next KgetInstance makes a new, empty one. Nothing may
        still use a proxy or record of the old manager. */
    static void KdeleteInstance();

    /** An empty manager of its own (tests); the console uses KgetInstance. */
    KPembraDeviceProxyManager();
    ~KPembraDeviceProxyManager() override;

    /** Files a new proxy, which the manager owns from now on, under the device ID (unless it
        is negative as a signed number) and under the hash code of a non-empty name. A device
        ID or name already filed for another proxy is logged (level 1) and then maps to the
        new proxy; the proxy it displaces stays owned, unreachable, until the manager is
        deleted. added tells whether the device ID was new. */
    void kaddDeviceProxy (juce::uint64 deviceID, const juce::String& name, std::unique_ptr<KDeviceProxy> proxy, bool& added);

    /** The device's identity record, by which the family service addresses it, or null when
        no proxy of that ID is known. The record belongs to the proxy. */
    KDeviceID* KgetDeviceService (juce::uint64 deviceID) { return KgetDeviceID (deviceID); }

    /** Appends every DSP processor proxy (in device ID order); true when the array holds at
        least one entry afterwards. */
    bool KgetDSPDeviceProxyList (juce::Array<KPembraDSPDeviceProxy*>& proxies);

    //==============================================================================
    // The family service's reports (service threads).

    /** ignore: the device's last heartbeat that counted came less than 100 ms ago (or the
        clock reads earlier); unknownDevice: no proxy yet; deviceInfoWanted: unknown, never
        refreshed in this run, or its information was last refreshed more than 10000 ms ago
        (the refresh time is then stored). */
    void KDeviceHeartBeatReceived (juce::uint64 deviceID, bool& ignore, bool& unknownDevice, bool& deviceInfoWanted) override;

    /** Makes an identity record from the heartbeat's fields (nothing for an empty model) and
        hands it on as offline, not fresh information. */
    void KDeviceHeartBeatInfoReceived (juce::uint64 deviceID, const juce::String& model, const juce::String& ipAddress,
                                       const juce::String& gateway, const juce::String& subnetMask, bool dhcp) override;

    /** The full information could not be read: the proxy's state becomes 2 (reading failed). */
    void KDeviceInfoRequestFailed (juce::uint64 deviceID, const juce::String& ipAddress, const juce::String& gateway,
                                   const juce::String& subnetMask, bool dhcp) override;

    /** A sign of life with the device's status word. */
    void KDeviceStatusReceived (juce::uint64 deviceID, juce::int32 status) override;

    void KDeviceLocalProgressUpdate (juce::uint64 deviceID, bool started, bool finished, const juce::String& text,
                                     double progress) override;

    /** online: the device answered; fresh: the console asked for the record. */
    void KDeviceInfoReceived (juce::uint64 deviceID, KPembraDeviceID* record, bool online, bool fresh) override;

    /** Offline; fresh when the record says so. */
    void KDeviceInfoReceived (juce::uint64 deviceID, KPembraDeviceID* record);

    /** The device answered the UDP test. */
    void KDeviceUDPTestResponseReceived (juce::uint64 deviceID) override;

    /** Before the values of an "Update" message: a running read of the DSP processor's
        current values ends first. */
    void KDeviceUpdateReceived (juce::uint64 deviceID) override;

    /** Each port named (not 0) becomes the proxy's record's: a record made from a heartbeat,
        whose information could not be read, otherwise sends to port 0. */
    void KDevicePortsReceived (juce::uint64 deviceID, int controlPort, int updatePort) override;

protected:
    std::unique_ptr<KDeviceID> kmakeIdentityRecord() const override;
    void kprepareNewRecord (KDeviceID& record, const KPembraDeviceDefinition& definition) override;
    void kforgetProxy (juce::uint64 deviceID, const KDeviceProxy* proxy) override;

private:
    /** Time of the last heartbeat that was not dropped, by device ID. */
    std::map<juce::uint64, juce::int64> heartbeatTimes;

    /** When each proxy's information was last asked for (none: never). */
    std::map<const KDeviceProxy*, juce::int64> lastRefreshTimes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDeviceProxyManager)
};
