#pragma once

#include "foundation/KListenerList.h"
#include "foundation/KNetworkAddress.h"
#include "model/KNamedComponent.h"

#include <optional>

class KDanteDeviceProxy;
class KDeviceID;
class KDeviceProxy;
class KPhysicalDanteDeviceStatusListener;
class KPhysicalDeviceStatusListener;

/** One device present on the network, as the network view, the Dante view, setup screens and
    mapped project devices see it. It owns no network state: what it shows is read through its
    proxy and, for a Dante interface, a second proxy. The discovered-device manager owns it.

    It keeps its proxies, its own online flag and state and its three listener lists, turns
    the proxies' action codes into listener calls, answers its picture and IO counts and reads
    the Dante values from its Dante interface (its own proxy when that is a Dante proxy, else
    the attached Dante proxy); without one, or for a record that is no Dante record, the Dante
    getters give their defaults. Family classes and test fakes override them.

    Message thread. It may be destroyed on another thread only while that thread holds the
    message manager's lock (the proxy managers do), so that its watchers, which live on the
    message thread, are not running at the same time. The proxies are not owned. */
class KPhysicalDevice : public KNamedComponent
{
public:
    /** The proxy may be null; the device copies its online flag (false without one) and
        listens to the proxy's action messages. The proxy must outlive the device. */
    explicit KPhysicalDevice (KDeviceProxy* proxy);

    /** Tells every status listener KdeviceDestroyed, the last registered first, before
        anything else is taken down, then stops listening to both proxies. */
    ~KPhysicalDevice() override;

    /** The component's start values, then, with a proxy, the name its record holds (empty
        when it holds none or the proxy has no record): the name bar shows it from the
        device's first report on, not only after a later report changes it. Without a
        proxy the component's default name stays. */
    void KobjectInitialize() override;

    /** Refused with a log line: a discovered device is never copied. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The proxies' action messages arrive here on the message thread. */
    void actionListenerCallback (const juce::String& message) override;

    /** Turns one device action code of a proxy into listener calls (see the source for the
        table); nothing without a proxy. A code it does not know goes to the component's
        default handling. Family devices handle their own codes first. */
    virtual void KhandleDeviceAction (const juce::String& message);

    // --- device information ---

    /** The network-view tile of a device without proxy. */
    static constexpr int kGenericDeviceViewObjectID = 410000;

    /** The object ID of the network-view tile to make for the device: the proxy's, or the
        generic tile without a proxy. */
    virtual int KgetViewObjectID();

    /** The maker's name as the views show it; "Unknown" here. */
    virtual juce::String KgetVendorName();

    /** The proxy's picture, or the shared default without a proxy. */
    virtual juce::String KgetImageName();

    /** The proxy's serial number (SERIAL_NO of a Pembra record); empty without a proxy. */
    virtual juce::String KgetSerialNumber();

    /** The proxy's VERSION text and its version description (the families build their own);
        empty without a proxy. */
    virtual juce::String KgetDeviceVersion();
    virtual juce::String KgetVersionDescription();

    /** The proxy's number of IO points of a kind and direction (0 in, 1 out); 0 without a
        proxy. */
    virtual int KgetChannelCount (int kind, int direction);

    // --- Dante interface (defaults: no Dante proxy) ---

    virtual juce::String KgetDanteDeviceName();
    virtual juce::String KgetDanteVendorName();
    virtual juce::String KgetDanteProductType();
    virtual juce::String KgetDanteProductVersion();
    virtual juce::String KgetDanteModelName();
    virtual juce::String KgetDanteSoftwareVersion();
    virtual juce::String KgetDanteFirmwareVersion();
    virtual juce::int64 KgetDanteSampleRate();
    virtual const juce::Array<juce::int64>& KgetDanteAvailableSampleRates();
    virtual juce::int64 KgetDanteEncoding();
    virtual const juce::Array<juce::int64>& KgetDanteAvailableEncodings();
    /** The latency values the Dante interface's proxy keeps (microseconds); 0 without one. */
    virtual juce::int64 KgetDanteLatency();
    virtual juce::int64 KgetDanteCompanionLatency();
    virtual juce::int64 KgetDanteMinimumLatency();
    virtual juce::int32 KgetDanteCapabilityMask();
    virtual juce::int32 KgetDanteDeviceClockState (juce::int32 interfaceNumber);
    /** The Dante proxy's clock status (3 locked); 6 without one. */
    virtual juce::int32 KgetDanteClockStatus();
    virtual juce::String KgetDanteDeviceClockStateName (juce::int32 interfaceNumber);
    virtual juce::String KgetDanteStatusText();
    virtual bool KgetDantePreferredMaster();

    /** The further values the Dante proxy keeps (their meaning is the Dante transport's); 0
        without one. */
    virtual juce::int32 KgetDanteProxyValue4();
    virtual juce::int32 KgetDanteProxyValue5();
    virtual juce::uint16 KgetDanteProxyValue6();
    virtual juce::int32 KgetDanteInterfaceCount();

    // Per-interface getters, read from the Dante interface (the own proxy when it is a Dante
    // proxy); each refuses an interface number of 2 or more with a log line.
    virtual bool KgetDanteInterfaceOnline (juce::int32 interfaceNumber);
    virtual juce::String KgetDanteDeviceIp (juce::int32 interfaceNumber);
    virtual juce::String KgetDanteDeviceSubnetMask (juce::int32 interfaceNumber);
    virtual juce::String KgetDanteDeviceGateway (juce::int32 interfaceNumber);
    virtual juce::String KgetDanteDeviceDNS (juce::int32 interfaceNumber);
    virtual bool KgetDanteDeviceDHCP (juce::int32 interfaceNumber);
    virtual juce::String KgetDanteDeviceMac (juce::int32 interfaceNumber);
    virtual juce::int32 KgetDanteInterfaceSpeed (juce::int32 interfaceNumber);
    virtual juce::int32 KgetDanteInterfaceTxUtil (juce::int32 interfaceNumber);
    virtual juce::int32 KgetDanteInterfaceTxError (juce::int32 interfaceNumber);
    virtual juce::int32 KgetDanteInterfaceRxUtil (juce::int32 interfaceNumber);
    virtual juce::int32 KgetDanteInterfaceRxError (juce::int32 interfaceNumber);
    virtual juce::int32 KgetDanteInterfaceFlags (juce::int32 interfaceNumber);

    virtual juce::int32 KgetDanteInputCount();
    virtual juce::int32 KgetDanteOutputCount();

    // Per-channel tables of the Dante interface (the first of 128 entries; flags 1 or 0),
    // null without a Dante proxy.
    virtual const juce::String* KgetDanteTransmitChannelNames();
    virtual const juce::String* KgetDanteTransmitChannelLabels();
    virtual const juce::uint8* KgetDanteTransmitChannelMuteStates();
    virtual const juce::uint8* KgetDanteTransmitChannelEnableStates();
    virtual const juce::int32* KgetDanteTransmitChannelSamplingRates();
    virtual const juce::String* KgetDanteReceiveChannelNames();
    virtual const juce::String* KgetDanteReceiveConnectionNames();
    virtual const juce::uint8* KgetDanteReceiveChannelMuteStates();
    virtual const juce::int32* KgetDanteReceiveChannelSamplingRates();

    // Per-channel getters.
    virtual juce::String KgetDanteTransmitChannelName (juce::int32 channel);
    virtual juce::String KgetDanteTransmitChannelLabel (juce::int32 channel);
    virtual bool KgetDanteTransmitChannelMuteState (juce::int32 channel);
    virtual bool KgetDanteTransmitChannelEnableState (juce::int32 channel);
    virtual juce::int32 KgetDanteTransmitChannelSamplingRate (juce::int32 channel);
    virtual juce::String KgetDanteReceiveChannelName (juce::int32 channel);
    virtual juce::String KgetDanteReceiveConnectionName (juce::int32 channel);
    virtual bool KgetDanteReceiveChannelMuteState (juce::int32 channel);
    virtual juce::int32 KgetDanteReceiveChannelSamplingRate (juce::int32 channel);

    // Dante setting requests of the Dante setup screens and connection views. The discovered
    // devices of this program do not act on them.
    virtual void KdanteRequestA();
    /** After the yes/no confirmation on the Dante general screen. */
    virtual void KrequestDanteGeneralActionA();
    virtual void KrequestDanteGeneralActionB();
    virtual void KdanteRequestB();
    virtual void KapplyDanteNetworkSettings();
    virtual void KsetDanteConfigOption (juce::int32 option);
    virtual void KdanteRequestC (juce::int32 value);

    // Dante settings of the Dante setup screens. Each answers whether the request was handed
    // to a device; the discovered devices of this program have no way to the Dante side and
    // answer false, so that no screen reports a change that did not leave the console.

    /** One of KgetDanteAvailableSampleRates. */
    virtual bool KsetDanteSampleRate (juce::int64 sampleRate);
    /** One of KgetDanteAvailableEncodings. */
    virtual bool KsetDanteEncoding (juce::int64 encoding);

    virtual bool KsetDanteDeviceName (const juce::String& name);
    virtual bool KrequestDanteSoftReset();
    virtual bool KrequestDanteIdentify();
    virtual bool KsetDanteInterfaceDHCP (juce::int32 interfaceNumber);
    /** Addresses as 32-bit values, first dotted number most significant. */
    virtual bool KsetDanteInterfaceStatic (juce::int32 interfaceNumber, juce::uint32 address, juce::uint32 mask,
                                           juce::uint32 dns, juce::uint32 gateway);
    virtual bool KresetDanteErrorCounters();

    // Requests of the Dante configuration and channel screens, answered the same way.
    virtual bool KsetDantePreferredMaster (bool preferred);
    /** Latency and companion latency in microseconds; the companion is passed back as read. */
    virtual bool KsetDanteLatency (juce::int64 latency, juce::int64 companionLatency);
    virtual bool KsetDanteReceiveChannelName (juce::int32 channel, const juce::String& name);
    virtual bool KsetDanteTransmitChannelLabel (juce::int32 channel, const juce::String& label);
    virtual bool KsetDanteTransmitChannelMute (juce::int32 channel, bool muted);

    virtual void KsetDanteChannelSetting (juce::int32 first, juce::int32 second, juce::int32 third, juce::int32 fourth);
    virtual void KdanteRequestD (juce::int32 first, juce::int32 second);
    virtual void KdanteRequestE (juce::int32 first, juce::int32 second);
    virtual void KsetDanteDeviceOption (juce::int32 option);

    // Per-channel Dante requests of the project devices (channel 0 to 127). The discovered
    // devices of this program do not act on them; a Dante-capable kind checks the channel
    // and passes them to its proxy.

    /** A new label of transmit channel `channel`. */
    virtual void KsetDanteChannelLabel (juce::int32 channel, const juce::String& label);

    /** A new name of receive channel `channel`. */
    virtual void KsetDanteChannelName (juce::int32 channel, const juce::String& name);

    /** Subscribes receive channel `channel` to a transmit channel of another Dante device.
        True only when the request was handed to something that sends it; the discovered
        devices of this program have no Dante control transport and answer false, so that a
        view never shows a request as pending when nothing went out. */
    virtual bool KaddDanteSubscription (juce::int32 channel, const juce::String& deviceName, const juce::String& channelName);

    /** Removes the subscription of receive channel `channel`; true as for a subscription. */
    virtual bool KremoveDanteSubscription (juce::int32 channel);

    /** Switches transmit channel `channel` on (1) or off (0). */
    virtual void KsetDanteChannelSwitch (juce::int32 channel, juce::int32 on);

    /** A Dante latency setting (latency, a second value and a 64-bit value); the discovered
        devices of this program take it without effect. */
    virtual void KsetDanteLatency (juce::int32 latency, juce::int32 second, juce::uint64 value);

    /** Stores the byte in the device's Dante proxy (its own proxy when that is the Dante
        one); nothing without one. */
    void KsetDanteProxyFlag (juce::uint8 flag);

    // --- proxies and state ---

    KDeviceProxy* KgetProxy() const noexcept { return proxy; }
    KDanteDeviceProxy* KgetDanteProxy() const noexcept { return danteProxy; }

    /** Asks a running USB firmware operation of the device's proxy to stop: true when the
        proxy is a KCalvoriaDeviceProxy whose USB load is in progress (its abort request is
        then set); false, with nothing changed, otherwise. */
    bool KrequestProxyUpdate();

    /** Replaces the Dante proxy (null allowed), moves the device's action listening over to
        it and tells every status listener KdeviceDanteProxyChanged. */
    void KsetDanteProxy (KDanteDeviceProxy* newDanteProxy);

    /** The device's own copy of the online flag (used where it has no proxy). */
    bool KisOnline() const noexcept { return online; }

    /** The proxy's online flag, or the device's own copy without a proxy. */
    bool KisDeviceOnline() const;

    /** Whether the proxy is busy loading firmware or files into the device or reading it, so
        that it takes no second such job; false without a proxy. */
    bool KisProxyBusy() const;

    /** The proxy's identity record; null without a proxy or record. */
    KDeviceID* KgetDeviceIDRecord() const;

    /** NAME of the proxy's identity record; empty without a proxy or record. */
    juce::String KgetDeviceName() const;

    /** The 64-bit device ID of the proxy's identity record; 0 without a proxy or record. */
    juce::uint64 KgetDeviceID() const;

    /** The Pembra device-ID field: the sampling rate of a Pembra identity record, which a
        processor compares with a schematic's setting; 0 without such a record. */
    juce::int32 KgetPembraDeviceIDField() const;

    /** The device is being loaded: its state and its proxy's become 3 (offline until the
        proxy reports it online again); when the proxy's state changed, every status
        listener hears KdeviceStateChanged. */
    void KsetStateOffline();

    /** The state recorded last (-1 until one is recorded, so the first "b" reports). */
    juce::int32 KgetDeviceState() const noexcept { return deviceState; }

    /** The four bytes of the IP address in the proxy's identity record (in the order of its
        dotted text), as a copy; none without a proxy or record. */
    std::optional<KIPv4Bytes> KgetIPAddress() const;

    /** The four bytes of the subnet mask and of the gateway, from the proxy's getters; none
        without a proxy or record. */
    std::optional<KIPv4Bytes> KgetSubnetMask() const;
    std::optional<KIPv4Bytes> KgetGateway() const;

    /** MODEL_NAME of the proxy's identity record; empty without a proxy or record. */
    juce::String KgetModelName() const;

    /** Whether the cards the device reports can stand in for the wanted ones: for each slot
        below 24 and the list's length, and then for the Dante card, an installed card (type
        not 0) of another type must name the wanted type among its IO board's affiliates (an
        empty list refuses it); an installed type without definition, an empty slot and an
        equal type pass. Only a Pembra proxy's Pembra record reports cards; otherwise every
        slot counts as empty. */
    bool KisCardConfigurationCompatible (const juce::Array<juce::int32>& cardTypes, juce::int32 masterCardType) const;

    // --- listeners (not owned; no duplicates, no nulls) ---

    /** Append unless null or present / remove the first occurrence. */
    void KaddStatusListener (KPhysicalDeviceStatusListener* listener);
    void KremoveStatusListener (KPhysicalDeviceStatusListener* listener);
    void KaddDanteStatusListener (KPhysicalDanteDeviceStatusListener* listener);
    void KremoveDanteStatusListener (KPhysicalDanteDeviceStatusListener* listener);
    void KaddDanteRefreshListener (KPhysicalDanteDeviceStatusListener* listener);
    void KremoveDanteRefreshListener (KPhysicalDanteDeviceStatusListener* listener);

    const KListenerList<KPhysicalDeviceStatusListener>& KgetStatusListeners() const noexcept { return statusListeners; }
    const KListenerList<KPhysicalDanteDeviceStatusListener>& KgetDanteStatusListeners() const noexcept { return danteStatusListeners; }
    const KListenerList<KPhysicalDanteDeviceStatusListener>& KgetDanteRefreshListeners() const noexcept { return danteRefreshListeners; }

protected:
    /** The class name at the head of the per-interface getters' refusal lines (the two
        clock-state getters always use this base's). */
    virtual const char* kgetDanteLogName() const { return "KPhysicalDevice"; }

    /** The status listeners, for the family devices' own calls. */
    KListenerList<KPhysicalDeviceStatusListener>& kgetStatusListeners() noexcept { return statusListeners; }

private:
    /** The proxy whose Dante values the Dante codes read: the own proxy when it is a Dante
        proxy, else the Dante proxy; null without one. */
    KDanteDeviceProxy* kgetDanteSource() const;

    /** The value a read gives on the Dante source, or the default without one or for an
        interface number of 2 or more (logged with the getter's name, under this base's name
        when baseLogName is set, else the class's). */
    template <typename Result, typename Read>
    Result kreadDanteInterface (juce::int32 interfaceNumber, const char* getter, Read&& read, bool baseLogName = false) const;

    /** A value the Dante source keeps beside its record, or the fallback without one. */
    template <typename Result, typename Read>
    Result kreadDanteStatus (Result fallback, Read&& read) const;

    /** The value a read gives on the Dante source's Dante record, or the fallback. */
    template <typename Result, typename Read>
    Result kreadDanteRecord (Result fallback, Read&& read) const;

    /** One of the Dante source's channel tables; null without a Dante source. */
    template <typename Entry>
    const Entry* kreadDanteTable (const Entry* (KDanteDeviceProxy::*table)() const noexcept) const;

    /** Handles a Dante code; false when the code is none. */
    bool khandleDanteAction (const juce::String& message);

    KDeviceProxy* proxy = nullptr;
    KDanteDeviceProxy* danteProxy = nullptr;
    bool online = false;
    juce::int32 deviceState = -1;
    KListenerList<KPhysicalDeviceStatusListener> statusListeners;
    KListenerList<KPhysicalDanteDeviceStatusListener> danteStatusListeners;
    KListenerList<KPhysicalDanteDeviceStatusListener> danteRefreshListeners;

    // The copies of the Dante record's lists that the list getters hand out.
    juce::Array<juce::int64> danteSampleRates;
    juce::Array<juce::int64> danteEncodings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPhysicalDevice)
};
