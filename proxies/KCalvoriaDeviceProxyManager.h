#pragma once

#include "proxies/KDeviceProxyManagerBase.h"
#include "services/KCalvoriaServiceListeners.h"

#include <map>
#include <memory>
#include <set>

/** Keeps the live proxy of every device of the Calvoria family, made from the information
    blocks the family's service reports. A heartbeat of a known device that is online, or that
    does not ask for attention, is a sign of life; the heartbeats of a device without proxy
    (or of an offline one that asks) are counted, and the device information is asked for
    again at the 1st, 2nd, 4th ... 128th of them and then at every 128th (the service sends
    the first request of a device in a broadcast it shares with others, later ones to the
    device alone).

    A heartbeat carries no address: a device whose heartbeats come from another address than
    its record holds (its lease changed, or it is back from the known-device file at a new
    one) is counted and asked in the same way until its information brings the address. An
    online one stays alive meanwhile; an offline one comes online with its information, so
    that its online work meets it where it is. A device back from the known-device file is
    asked the same way wherever it sends from, until its first information of the run: the
    file keeps no password, so only the unit tells whether it is locked.

    Any thread: the maps and the counts are guarded by the manager's lock. */
class KCalvoriaDeviceProxyManager : public KDeviceProxyManagerBase,
                                    public KCalvoriaDeviceServiceListener
{
public:
    static KCalvoriaDeviceProxyManager* KgetInstance();

    /** Deletes the process-wide manager with its proxies; the next KgetInstance makes a new
        one. */
    static void KdeleteInstance();

    /** An empty manager of its own (tests); the console uses KgetInstance. */
    KCalvoriaDeviceProxyManager();
    ~KCalvoriaDeviceProxyManager() override;

    /** Files a proxy, owned from now on, by device ID and name (see the base). */
    void kaddDeviceProxy (juce::uint64 deviceID, const juce::String& name, std::unique_ptr<KDeviceProxy> proxy, bool& added);

    /** Heartbeats counted for the device since it was last seen alive; 0 when none. */
    int KgetMissedHeartbeatCount (juce::uint64 deviceID);

    //==============================================================================
    void KDeviceHeartBeatReceived (juce::uint64 deviceID, juce::uint16 status) override;
    void KDeviceLocalProgressUpdate (juce::uint64 deviceID, bool started, bool finished, const juce::String& text,
                                     double progress) override;

    /** online: the device sent the record itself. */
    void KDeviceInfoReceived (juce::uint64 deviceID, KCalvoriaDeviceID* record, bool online) override;

    /** A record remembered from an earlier run (the known-device file): the device offline,
        and asked for its information at its first heartbeat, wherever that comes from. */
    void KDeviceInfoReceived (juce::uint64 deviceID, KCalvoriaDeviceID* record);

    /** The processor loaded a preset: its DSP proxy reads the current values again. */
    void KDevicePresetInfoChanged (juce::uint64 deviceID) override;

    /** A DSP processor asks for its online check: remote command 8 on a pooled thread. */
    void KDeviceOnlineCheckRequested (juce::uint64 deviceID) override;

    void KDeviceUDPTestResponseReceived (juce::uint64 deviceID) override;

protected:
    std::unique_ptr<KDeviceID> kmakeIdentityRecord() const override;
    void kforgetProxy (juce::uint64 deviceID, const KDeviceProxy* proxy) override;

    /** Asks for the device's information through the family's service, which coalesces the
        requests of many devices into few broadcasts. */
    virtual void ksendDeviceInfoRequest (juce::uint64 deviceID);

    /** The address the device's last heartbeat came from, as the family's service saw it;
        empty when it did not. */
    virtual juce::String kgetHeartBeatAddress (juce::uint64 deviceID);

private:
    std::map<juce::uint64, juce::uint32> missedHeartbeats;

    /** Devices back from the known-device file that have sent no information yet. */
    std::set<juce::uint64> restoredDevices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDeviceProxyManager)
};
