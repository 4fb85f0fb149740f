#pragma once

#include "proxies/KDeviceProxy.h"

#include <array>
#include <vector>

class KDanteDeviceID;

/** The proxy of a Dante network-audio device (or of a device's Dante interface). It answers
    the Dante view's questions: the state of up to 128 receive and 128 transmit channels, and
    of two network interfaces, whose addresses come from its identity record (a
    KDanteDeviceID). A discovered device that carries one, or that is a Dante device, counts
    as Dante-capable.

    The channel and interface tables are written by the constructor only; the getters, on the
    message thread, read them without a lock. A number outside its range is logged and gives
    the getter's default. The proxy has no offline countdown of its own: it goes offline when
    its manager or another caller says so. Action message "q": the online flag changed. */
class KDanteDeviceProxy : public KDeviceProxy
{
public:
    static constexpr int kMaxChannels = 128;
    static constexpr int kNumInterfaces = 2;

    /** Takes the record (null: none); every channel muted, none enabled, names empty, rates 0. */
    explicit KDanteDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context = {});
    explicit KDanteDeviceProxy (std::nullptr_t, const KNetworkContext& context = {});
    ~KDanteDeviceProxy() override;

    /** A byte the Dante setup screens hand on (0 after a network setup). */
    void KsetProxyFlag (juce::uint8 flag) noexcept { proxyFlag = flag; }
    juce::uint8 KgetProxyFlag() const noexcept { return proxyFlag; }

    /** Stores the flag; a change sends "q" and joins (online) or leaves (offline) the timer. */
    bool KsetOnlineFlag (bool isOnline) override;

    /** Interface 0 of the Dante record; null or false for another record. */
    std::optional<KMACBytes> KgetMACAddress() const override;
    std::optional<KIPv4Bytes> KgetIPAddress() const override;
    bool KisDHCP() const override;

    /** The Dante device's tile (410007) and picture ("device_dante_png"). */
    int KgetViewObjectID() const override;
    const juce::String& KgetImageName() const override;

    /** Kind 2: receive (direction 0) or transmit (1) channel count; 0 otherwise. */
    int KgetIOCount (int kind, int direction) const override;

    /** Nothing: the manager or another caller takes a Dante proxy offline. */
    void KnetworkTimerCallback() override;

    //==============================================================================
    // Channels: 0 .. 127 and below the record's channel count.
    const juce::String& KgetDanteReceiveChannelName (juce::int32 channel) const;
    const juce::String& KgetDanteReceiveConnectionName (juce::int32 channel) const;
    bool KgetDanteReceiveChannelMuteState (juce::int32 channel) const;
    juce::int32 KgetDanteReceiveChannelSamplingRate (juce::int32 channel) const;
    const juce::String& KgetDanteTransmitChannelName (juce::int32 channel) const;
    const juce::String& KgetDanteTransmitChannelLabel (juce::int32 channel) const;
    bool KgetDanteTransmitChannelEnableState (juce::int32 channel) const;
    bool KgetDanteTransmitChannelMuteState (juce::int32 channel) const;
    juce::int32 KgetDanteTransmitChannelSamplingRate (juce::int32 channel) const;

    // The whole tables, kMaxChannels entries each (the views walk them up to the record's
    // channel counts); flags are 1 (set) or 0.
    const juce::String* KgetDanteTransmitChannelNames() const noexcept { return txChannelName.data(); }
    const juce::String* KgetDanteTransmitChannelLabels() const noexcept { return txChannelLabel.data(); }
    const juce::uint8* KgetDanteTransmitChannelMuteStates() const noexcept { return txMuted.data(); }
    const juce::uint8* KgetDanteTransmitChannelEnableStates() const noexcept { return txEnabled.data(); }
    const juce::int32* KgetDanteTransmitChannelSamplingRates() const noexcept { return txSamplingRate.data(); }
    const juce::String* KgetDanteReceiveChannelNames() const noexcept { return rxChannelName.data(); }
    const juce::String* KgetDanteReceiveConnectionNames() const noexcept { return rxConnectionName.data(); }
    const juce::uint8* KgetDanteReceiveChannelMuteStates() const noexcept { return rxMuted.data(); }
    const juce::int32* KgetDanteReceiveChannelSamplingRates() const noexcept { return rxSamplingRate.data(); }

    // Interfaces 0 and 1. The addresses point into the identity record (null for a record
    // that is not a Dante record).
    std::optional<KMACBytes> KgetDanteDeviceMac (juce::int32 interfaceNumber) const;
    std::optional<KIPv4Bytes> KgetDanteDeviceIp (juce::int32 interfaceNumber) const;
    std::optional<KIPv4Bytes> KgetDanteDeviceSubnetMask (juce::int32 interfaceNumber) const;
    std::optional<KIPv4Bytes> KgetDanteDeviceGateway (juce::int32 interfaceNumber) const;
    std::optional<KIPv4Bytes> KgetDanteDeviceDNS (juce::int32 interfaceNumber) const;
    bool KgetDanteDeviceDHCP (juce::int32 interfaceNumber) const;
    juce::int32 KgetDanteInterfaceSpeed (juce::int32 interfaceNumber) const;
    bool KgetDanteInterfaceOnline (juce::int32 interfaceNumber) const;
    juce::uint16 KgetDanteIfstatFlags (juce::int32 interfaceNumber) const;
    juce::int32 KgetDanteIfstatRxErrorCount (juce::int32 interfaceNumber) const;
    juce::int32 KgetDanteIfstatTxErrorCount (juce::int32 interfaceNumber) const;
    juce::int32 KgetDanteIfstatRxUtilitization (juce::int32 interfaceNumber) const;
    juce::int32 KgetDanteIfstatTxUtilitization (juce::int32 interfaceNumber) const;
    const juce::String& KgetDanteDeviceClockStateName (juce::int32 interfaceNumber) const;
    juce::int32 KgetDanteDeviceClockState (juce::int32 interfaceNumber) const;

    // The record's counts and clock flags; 0 or false for another record.
    juce::int32 KgetDanteInputCount() const;
    juce::int32 KgetDanteOutputCount() const;
    juce::int32 KgetDanteInterfaceCount() const;
    bool KisDantePreferredMaster() const;
    juce::uint32 KgetDanteCapabilityMask() const;

    // The identity fields the setup screens show; 0, empty text or an empty list for
    // another record.
    juce::uint64 KgetDanteManufacturerID() const;
    juce::String KgetDanteVendorName() const;
    juce::String KgetDanteProductType() const;
    juce::String KgetDanteProductVersion() const;
    juce::String KgetDanteModelName() const;
    juce::String KgetDanteSWVersion() const;
    juce::String KgetDanteFWVersion() const;
    juce::uint64 KgetDanteSampleRate() const;
    std::vector<juce::uint64> KgetDanteAvailableSampleRates() const;
    juce::uint64 KgetDanteEncoding() const;
    std::vector<juce::uint64> KgetDanteAvailableEncodings() const;

    /** What the proxy keeps of the device's Dante side beyond its record: the latency, the
        companion latency passed back with a latency request and the lowest latency the device
        takes (microseconds), two further 32-bit values and a 16-bit one whose meaning is the
        Dante transport's, the device clock status (3 locked, 6 not known) and its status
        text. No Dante control transport of this program fills them, so a proxy keeps these
        starting values unless a subclass that speaks to the device sets them. */
    struct KDanteStatusValues
    {
        juce::int64 latency = 0;
        juce::int64 companionLatency = 0;
        juce::int64 minimumLatency = 0;
        juce::int32 value4 = 0;
        juce::int32 value5 = 0;
        juce::uint16 value6 = 0;
        juce::int32 clockStatus = 6;
        juce::String statusText;
    };

    /** Read on the message thread. */
    const KDanteStatusValues& KgetDanteStatusValues() const noexcept { return statusValues; }

protected:
    /** Replaces the status values; message thread, where they are read without a lock. */
    void ksetDanteStatusValues (const KDanteStatusValues& values) { statusValues = values; }

private:
    const KDanteDeviceID* kgetDanteRecord() const;

    /** Whether the number is a receive (or transmit) channel; logs the getter's line if not. */
    bool kisReceiveChannel (juce::int32 channel, const char* getter) const;
    bool kisTransmitChannel (juce::int32 channel, const char* getter) const;
    bool kisInterface (juce::int32 interfaceNumber, const char* getter) const;

    void kinitialiseTables();

    juce::uint8 proxyFlag = 0;
    KDanteStatusValues statusValues;

    std::array<bool, kNumInterfaces> interfaceOnline {};
    std::array<juce::int32, kNumInterfaces> clockState {};
    std::array<juce::String, kNumInterfaces> clockStateName;
    std::array<juce::int32, kNumInterfaces> txUtilisation {};
    std::array<juce::int32, kNumInterfaces> rxUtilisation {};
    std::array<juce::int32, kNumInterfaces> txErrorCount {};
    std::array<juce::int32, kNumInterfaces> rxErrorCount {};
    std::array<juce::uint16, kNumInterfaces> interfaceFlags {};
    std::array<juce::int32, kNumInterfaces> interfaceSpeed {};
    std::array<juce::String, kMaxChannels> txChannelName;
    std::array<juce::String, kMaxChannels> txChannelLabel;
    // The flag tables are bytes (1 set, 0 clear) because the views read them as byte tables.
    std::array<juce::int32, kMaxChannels> txSamplingRate {};
    std::array<juce::uint8, kMaxChannels> txEnabled {};
    std::array<juce::uint8, kMaxChannels> txMuted {};
    std::array<juce::String, kMaxChannels> rxChannelName;
    std::array<juce::String, kMaxChannels> rxConnectionName;
    std::array<juce::int32, kMaxChannels> rxSamplingRate {};
    std::array<juce::uint8, kMaxChannels> rxMuted {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDanteDeviceProxy)
};
