/*
 * Answers questions about a Dante device from two sources: the channel and interface tables held
 * in the proxy, and the identity record, looked up afresh on each call. A getter that takes a
 * channel or interface number passes it through a range check first, which logs a bad number and
 * makes the getter return its default. Record fields are reached through one checked cast, so a
 * missing record and a record of another type give the same empty answers. The constructors fill
 * the tables before any getter can run, and nothing here takes a lock.
 */
#include "proxies/KDanteDeviceProxy.h"

#include "discovery/KDanteDeviceID.h"
#include "foundation/KLogger.h"

namespace
{
    // Counting the letters from a as 0 puts "q" at 16.
    constexpr int kDanteOnlineChangedMessage = 16; // "q"
    constexpr int kDanteTileObjectID = 410007;
    // KgetIOCount answers 0 for any kind other than this one.
    constexpr int kDanteIOKind = 2;

    // The text getters return references, so their fallback must be an object that outlives the
    // call. One static string serves them all.
    const juce::String& danteEmptyText()
    {
        static const juce::String empty;
        return empty;
    }

    // The pieces join into one line, for example "KDanteDeviceProxy->KgetDanteDeviceMac: Invalid
    // interface Number 2". The spacing and the colon come from the what argument, so a new caller
    // must supply them.
    void danteLogInvalid (const char* getter, const char* what, juce::int32 number)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KDanteDeviceProxy->") + getter + what + juce::String (number));
    }
}

KDanteDeviceProxy::KDanteDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context)
    : KDeviceProxy (std::move (identity), context)
{
    // The identity has already been moved into the base class here, so the parameter is empty; the
    // tables do not depend on it.
    kinitialiseTables();
}

// A literal nullptr matches this overload exactly. It fills the tables just as the other
// constructor does, so the getters have defined values to read without a record.
KDanteDeviceProxy::KDanteDeviceProxy (std::nullptr_t, const KNetworkContext& context) : KDeviceProxy (nullptr, context)
{
    kinitialiseTables();
}

KDanteDeviceProxy::~KDanteDeviceProxy() = default;

void KDanteDeviceProxy::kinitialiseTables()
{
    interfaceOnline.fill (false);
    txEnabled.fill (0);
    // The member initialisers leave these bytes 0, which would read as unmuted. Filling them with
    // 1 makes every channel start muted, the same answer the mute getters give for a number out of
    // range.
    txMuted.fill (1);
    rxMuted.fill (1);
}

const KDanteDeviceID* KDanteDeviceProxy::kgetDanteRecord() const
{
    // The cast gives null both when there is no record and when the record is of another type, so
    // callers need a single null test. The pointer is borrowed: use it within the call and do not
    // keep it.
    return dynamic_cast<const KDanteDeviceID*> (KgetDeviceIDRecord());
}

bool KDanteDeviceProxy::KsetOnlineFlag (bool isOnline)
{
    // The shared helper does the work and supplies the result; this class contributes just its own
    // message number.
    return ksetOnlineFlagWithTimer (isOnline, kDanteOnlineChangedMessage);
}

std::optional<KMACBytes> KDanteDeviceProxy::KgetMACAddress() const
{
    const auto* record = kgetDanteRecord();
    // Interface 0 stands for the whole device here. The number is fixed and within range, so it
    // goes to the record without the interface check.
    return record != nullptr ? record->KgetDanteDeviceMac (0) : std::nullopt;
}

std::optional<KIPv4Bytes> KDanteDeviceProxy::KgetIPAddress() const
{
    const auto* record = kgetDanteRecord();
    return record != nullptr ? record->KgetDanteDeviceIP (0) : std::nullopt;
}

bool KDanteDeviceProxy::KisDHCP() const
{
    const auto* record = kgetDanteRecord();
    // The null test must come first, because the right side dereferences the record. Without a
    // record the answer is false.
    return record != nullptr && record->KgetDanteDeviceDHCP (0);
}

int KDanteDeviceProxy::KgetViewObjectID() const
{
    return kDanteTileObjectID;
}

const juce::String& KDanteDeviceProxy::KgetImageName() const
{
    // The static keeps the returned reference valid after the call, and all proxies share the one
    // string.
    static const juce::String image ("device_dante_png");
    return image;
}

// Takes the count straight from the record. Kind 2 with direction 0 gives the receive count and
// with direction 1 the transmit count; kind 2 with direction 5, or kind 1 with any direction,
// gives 0. Nothing is logged for these, unlike a bad channel number.
int KDanteDeviceProxy::KgetIOCount (int kind, int direction) const
{
    const auto* record = kgetDanteRecord();
    if (record == nullptr || kind != kDanteIOKind)
        return 0;
    if (direction == 0)
        return record->KgetReceiveChannelCount();
    if (direction == 1)
        return record->KgetTransmitChannelCount();
    return 0;
}

void KDanteDeviceProxy::KnetworkTimerCallback()
{
}

//==============================================================================
bool KDanteDeviceProxy::kisReceiveChannel (juce::int32 channel, const char* getter) const
{
    const auto* record = kgetDanteRecord();
    // Two limits apply: the table size and, when there is a Dante record, its channel count. With
    // a count of 64, channel 63 passes and 64 fails; without a record, 0 to 127 pass. The table
    // limit holds whatever the record says, so a count of 200 still stops at 127 and the array
    // index stays in bounds. Negative numbers fail before the getters cast them to size_t.
    if (channel >= 0 && channel < kMaxChannels && (record == nullptr || channel < record->KgetReceiveChannelCount()))
        return true;

    danteLogInvalid (getter, ": Invalid Input Channel Number ", channel);
    return false;
}

bool KDanteDeviceProxy::kisTransmitChannel (juce::int32 channel, const char* getter) const
{
    const auto* record = kgetDanteRecord();
    // The same two limits as for receive channels, but against the transmit count, so a number can
    // be valid in one direction and not in the other.
    if (channel >= 0 && channel < kMaxChannels && (record == nullptr || channel < record->KgetTransmitChannelCount()))
        return true;

    danteLogInvalid (getter, ": Invalid Output Channel Number ", channel);
    return false;
}

bool KDanteDeviceProxy::kisInterface (juce::int32 interfaceNumber, const char* getter) const
{
    // The accepted numbers match the two entries of the interface tables. The record's own
    // interface count is not consulted, so interface 1 passes even when the record reports one
    // interface.
    if (interfaceNumber == 0 || interfaceNumber == 1)
        return true;

    danteLogInvalid (getter, ": Invalid interface Number ", interfaceNumber);
    return false;
}

const juce::String& KDanteDeviceProxy::KgetDanteReceiveChannelName (juce::int32 channel) const
{
    // Both branches are existing strings, so the reference binds to one of them and no temporary
    // is made. A freshly built String in the fallback would leave the caller with a dangling
    // reference.
    return kisReceiveChannel (channel, "KgetDanteReceiveChannelName") ? rxChannelName[(size_t) channel] : danteEmptyText();
}

const juce::String& KDanteDeviceProxy::KgetDanteReceiveConnectionName (juce::int32 channel) const
{
    return kisReceiveChannel (channel, "KgetDanteReceiveConnectionName") ? rxConnectionName[(size_t) channel] : danteEmptyText();
}

bool KDanteDeviceProxy::KgetDanteReceiveChannelMuteState (juce::int32 channel) const
{
    // The table holds bytes, so the test against 0 turns the entry into a bool. A rejected number
    // reads as muted.
    return kisReceiveChannel (channel, "KgetDanteReceiveChannelMuteState") ? rxMuted[(size_t) channel] != 0 : true;
}

juce::int32 KDanteDeviceProxy::KgetDanteReceiveChannelSamplingRate (juce::int32 channel) const
{
    return kisReceiveChannel (channel, "KgetDanteReceiveChannelSamplingRate") ? rxSamplingRate[(size_t) channel] : 0;
}

const juce::String& KDanteDeviceProxy::KgetDanteTransmitChannelName (juce::int32 channel) const
{
    return kisTransmitChannel (channel, "KgetDanteTransmitChannelName") ? txChannelName[(size_t) channel] : danteEmptyText();
}

const juce::String& KDanteDeviceProxy::KgetDanteTransmitChannelLabel (juce::int32 channel) const
{
    return kisTransmitChannel (channel, "KgetDanteTransmitChannelLabel") ? txChannelLabel[(size_t) channel] : danteEmptyText();
}

bool KDanteDeviceProxy::KgetDanteTransmitChannelEnableState (juce::int32 channel) const
{
    // The default is the opposite of the mute getter's: channel 128 reads as not enabled here and
    // as muted there, with a log line from each call.
    return kisTransmitChannel (channel, "KgetDanteTransmitChannelEnableState") ? txEnabled[(size_t) channel] != 0 : false;
}

bool KDanteDeviceProxy::KgetDanteTransmitChannelMuteState (juce::int32 channel) const
{
    return kisTransmitChannel (channel, "KgetDanteTransmitChannelMuteState") ? txMuted[(size_t) channel] != 0 : true;
}

juce::int32 KDanteDeviceProxy::KgetDanteTransmitChannelSamplingRate (juce::int32 channel) const
{
    return kisTransmitChannel (channel, "KgetDanteTransmitChannelSamplingRate") ? txSamplingRate[(size_t) channel] : 0;
}

std::optional<KMACBytes> KDanteDeviceProxy::KgetDanteDeviceMac (juce::int32 interfaceNumber) const
{
    // The number is checked before the record is fetched, so a bad number is logged even when
    // there is no record. Both failures end in the same null pointer, and the next line tests for
    // it once.
    const auto* record = kisInterface (interfaceNumber, "KgetDanteDeviceMac") ? kgetDanteRecord() : nullptr;
    return record != nullptr ? record->KgetDanteDeviceMac (interfaceNumber) : std::nullopt;
}

std::optional<KIPv4Bytes> KDanteDeviceProxy::KgetDanteDeviceIp (juce::int32 interfaceNumber) const
{
    const auto* record = kisInterface (interfaceNumber, "KgetDanteDeviceIp") ? kgetDanteRecord() : nullptr;
    return record != nullptr ? record->KgetDanteDeviceIP (interfaceNumber) : std::nullopt;
}

std::optional<KIPv4Bytes> KDanteDeviceProxy::KgetDanteDeviceSubnetMask (juce::int32 interfaceNumber) const
{
    const auto* record = kisInterface (interfaceNumber, "KgetDanteDeviceSubnetMask") ? kgetDanteRecord() : nullptr;
    return record != nullptr ? record->KgetDanteDeviceSubnetMask (interfaceNumber) : std::nullopt;
}

std::optional<KIPv4Bytes> KDanteDeviceProxy::KgetDanteDeviceGateway (juce::int32 interfaceNumber) const
{
    const auto* record = kisInterface (interfaceNumber, "KgetDanteDeviceGateway") ? kgetDanteRecord() : nullptr;
    return record != nullptr ? record->KgetDanteDeviceGateway (interfaceNumber) : std::nullopt;
}

std::optional<KIPv4Bytes> KDanteDeviceProxy::KgetDanteDeviceDNS (juce::int32 interfaceNumber) const
{
    const auto* record = kisInterface (interfaceNumber, "KgetDanteDeviceDNS") ? kgetDanteRecord() : nullptr;
    return record != nullptr ? record->KgetDanteDeviceDNS (interfaceNumber) : std::nullopt;
}

bool KDanteDeviceProxy::KgetDanteDeviceDHCP (juce::int32 interfaceNumber) const
{
    const auto* record = kisInterface (interfaceNumber, "KgetDanteDeviceDHCP") ? kgetDanteRecord() : nullptr;
    return record != nullptr && record->KgetDanteDeviceDHCP (interfaceNumber);
}

juce::int32 KDanteDeviceProxy::KgetDanteInterfaceSpeed (juce::int32 interfaceNumber) const
{
    // Read from the proxy's own table, so it needs no Dante record, unlike the address getters
    // above.
    return kisInterface (interfaceNumber, "KgetDanteInterfaceSpeed") ? interfaceSpeed[(size_t) interfaceNumber] : 0;
}

bool KDanteDeviceProxy::KgetDanteInterfaceOnline (juce::int32 interfaceNumber) const
{
    return kisInterface (interfaceNumber, "KgetDanteInterfaceOnline") ? interfaceOnline[(size_t) interfaceNumber] : false;
}

juce::uint16 KDanteDeviceProxy::KgetDanteIfstatFlags (juce::int32 interfaceNumber) const
{
    // The cast gives both branches the type uint16; a plain 0 would turn the whole expression into
    // an int.
    return kisInterface (interfaceNumber, "KgetDanteIfstatFlags") ? interfaceFlags[(size_t) interfaceNumber] : (juce::uint16) 0;
}

juce::int32 KDanteDeviceProxy::KgetDanteIfstatRxErrorCount (juce::int32 interfaceNumber) const
{
    return kisInterface (interfaceNumber, "KgetDanteIfstatRxErrorCount") ? rxErrorCount[(size_t) interfaceNumber] : 0;
}

juce::int32 KDanteDeviceProxy::KgetDanteIfstatTxErrorCount (juce::int32 interfaceNumber) const
{
    return kisInterface (interfaceNumber, "KgetDanteIfstatTxErrorCount") ? txErrorCount[(size_t) interfaceNumber] : 0;
}

juce::int32 KDanteDeviceProxy::KgetDanteIfstatRxUtilitization (juce::int32 interfaceNumber) const
{
    return kisInterface (interfaceNumber, "KgetDanteIfstatRxUtilitization") ? rxUtilisation[(size_t) interfaceNumber] : 0;
}

juce::int32 KDanteDeviceProxy::KgetDanteIfstatTxUtilitization (juce::int32 interfaceNumber) const
{
    return kisInterface (interfaceNumber, "KgetDanteIfstatTxUtilitization") ? txUtilisation[(size_t) interfaceNumber] : 0;
}

const juce::String& KDanteDeviceProxy::KgetDanteDeviceClockStateName (juce::int32 interfaceNumber) const
{
    // The name and the numeric state sit in separate tables, and neither getter derives one from
    // the other. Code that sets one must set the other to keep them in step.
    return kisInterface (interfaceNumber, "KgetDanteDeviceClockStateName") ? clockStateName[(size_t) interfaceNumber] : danteEmptyText();
}

juce::int32 KDanteDeviceProxy::KgetDanteDeviceClockState (juce::int32 interfaceNumber) const
{
    return kisInterface (interfaceNumber, "KgetDanteDeviceClockState") ? clockState[(size_t) interfaceNumber] : 0;
}

juce::int32 KDanteDeviceProxy::KgetDanteInputCount() const
{
    const auto* record = kgetDanteRecord();
    // The record's count is passed on uncapped, while the channel getters also stop at
    // kMaxChannels. It equals KgetIOCount (2, 0).
    return record != nullptr ? record->KgetReceiveChannelCount() : 0;
}

juce::int32 KDanteDeviceProxy::KgetDanteOutputCount() const
{
    const auto* record = kgetDanteRecord();
    return record != nullptr ? record->KgetTransmitChannelCount() : 0;
}

juce::int32 KDanteDeviceProxy::KgetDanteInterfaceCount() const
{
    const auto* record = kgetDanteRecord();
    return record != nullptr ? record->KgetInterfaceCount() : 0;
}

bool KDanteDeviceProxy::KisDantePreferredMaster() const
{
    const auto* record = kgetDanteRecord();
    return record != nullptr && record->KisClockPreferredMaster();
}

juce::uint32 KDanteDeviceProxy::KgetDanteCapabilityMask() const
{
    const auto* record = kgetDanteRecord();
    // A result of 0 can mean a record with no bits set or no Dante record at all; the caller
    // cannot tell them apart from this value.
    return record != nullptr ? record->KgetCapabilityMask() : 0;
}

//==============================================================================
// Identity fields

namespace
{
    /** The field of the Dante record, or the type's empty value without one. */
    template <typename Value, typename Getter>
    Value danteProxyField (const KDanteDeviceID* record, Getter getter)
    {
        // The getter runs only with a record present, so the lambdas may use their reference
        // without a test. Value is named at each call because it cannot be deduced from the
        // arguments; Value {} gives 0, an empty string or an empty vector.
        return record != nullptr ? Value (getter (*record)) : Value {};
    }
}

juce::uint64 KDanteDeviceProxy::KgetDanteManufacturerID() const
{
    return danteProxyField<juce::uint64> (kgetDanteRecord(), [] (const KDanteDeviceID& r) { return r.KgetManufacturerID(); });
}

juce::String KDanteDeviceProxy::KgetDanteVendorName() const
{
    // Returned by value, unlike the channel names, so the caller's text does not depend on the
    // record staying alive.
    return danteProxyField<juce::String> (kgetDanteRecord(), [] (const KDanteDeviceID& r) { return r.KgetVendorName(); });
}

juce::String KDanteDeviceProxy::KgetDanteProductType() const
{
    return danteProxyField<juce::String> (kgetDanteRecord(), [] (const KDanteDeviceID& r) { return r.KgetProductType(); });
}

juce::String KDanteDeviceProxy::KgetDanteProductVersion() const
{
    return danteProxyField<juce::String> (kgetDanteRecord(), [] (const KDanteDeviceID& r) { return r.KgetProductVersion(); });
}

juce::String KDanteDeviceProxy::KgetDanteModelName() const
{
    return danteProxyField<juce::String> (kgetDanteRecord(), [] (const KDanteDeviceID& r) { return r.KgetDanteModelName(); });
}

juce::String KDanteDeviceProxy::KgetDanteSWVersion() const
{
    return danteProxyField<juce::String> (kgetDanteRecord(), [] (const KDanteDeviceID& r) { return r.KgetSoftwareVersion(); });
}

juce::String KDanteDeviceProxy::KgetDanteFWVersion() const
{
    return danteProxyField<juce::String> (kgetDanteRecord(), [] (const KDanteDeviceID& r) { return r.KgetFirmwareVersion(); });
}

juce::uint64 KDanteDeviceProxy::KgetDanteSampleRate() const
{
    // This is the device's rate from the record. The per-channel rates come from the proxy's
    // tables and are not compared with it.
    return danteProxyField<juce::uint64> (kgetDanteRecord(), [] (const KDanteDeviceID& r) { return r.KgetSampleRate(); });
}

std::vector<juce::uint64> KDanteDeviceProxy::KgetDanteAvailableSampleRates() const
{
    // The caller receives its own list and may keep or change it. Without a record it is empty, so
    // a loop over it simply does nothing.
    return danteProxyField<std::vector<juce::uint64>> (kgetDanteRecord(),
                                                       [] (const KDanteDeviceID& r) { return r.KgetAvailableSampleRates(); });
}

juce::uint64 KDanteDeviceProxy::KgetDanteEncoding() const
{
    return danteProxyField<juce::uint64> (kgetDanteRecord(), [] (const KDanteDeviceID& r) { return r.KgetEncoding(); });
}

std::vector<juce::uint64> KDanteDeviceProxy::KgetDanteAvailableEncodings() const
{
    return danteProxyField<std::vector<juce::uint64>> (kgetDanteRecord(),
                                                       [] (const KDanteDeviceID& r) { return r.KgetAvailableEncodings(); });
}
