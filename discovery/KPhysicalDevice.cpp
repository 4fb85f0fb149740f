/*
 * Stands for one discovered unit, on top of a device proxy and, where one is attached, a separate
 * Dante proxy. Both proxies send short text codes; KhandleDeviceAction turns the device codes into
 * listener calls and change notifications, and passes the rest to khandleDanteAction, which serves
 * the two Dante listener lists. A code carries at most a channel number, so the values are read
 * from the proxy when the code arrives. The getters likewise ask the proxy on each call and give a
 * fixed answer without one. Dante values come through kgetDanteSource, which chooses between the
 * two proxies. Listener registration and KsetDanteProxy belong to the message thread.
 */
#include "discovery/KPhysicalDevice.h"

#include "proxies/KDanteDeviceProxy.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KIOBoardDefinition.h"
#include "devices/KDeviceTables.h"
#include "discovery/KDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPhysicalDanteDeviceStatusListener.h"
#include "discovery/KDanteDeviceID.h"
#include "discovery/KPhysicalDeviceStatusListener.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KDeviceProxy.h"
#include "proxies/KPembraDeviceProxy.h"

namespace
{
    constexpr int kPhysicalDeviceWidth = 200;
    constexpr int kPhysicalDeviceHeight = 300;

    // A device without a Dante proxy answers its channel mute states as muted.
    constexpr bool kPhysicalDeviceDefaultMute = true;

    // The clock status that a Dante proxy starts with, and so the answer without one.
    constexpr juce::int32 kPhysicalDeviceDefaultClockStatus = 6;

    // Shared by the two Dante lists. The check is a JUCE debug assertion: it also passes on
    // another thread that holds the message manager lock, and a release build does not test it, so
    // callers must keep the rule themselves.
    template <typename Listener>
    void physicalDeviceAddListener (KListenerList<Listener>& list, Listener* listener)
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
        list.Kadd (listener);
    }

    template <typename Listener>
    void physicalDeviceRemoveListener (KListenerList<Listener>& list, Listener* listener)
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
        list.Kremove (listener);
    }

    // Gives the source's record as a Dante record. A dynamic_cast of a null pointer is null, so a
    // source without a record and one with another kind of record both end as nullptr, and callers
    // need one test only.
    const KDanteDeviceID* physicalDeviceDanteRecord (const KDanteDeviceProxy& source)
    {
        return dynamic_cast<const KDanteDeviceID*> (source.KgetDeviceIDRecord());
    }

    /** The Dante codes whose second form ("flag" true) is a capital letter. */
    enum class PhysicalDeviceChannelEvent { none, txName, txLabel, txRate, txMute, txEnable, rxChannel, rxRate, rxMute, rxConnection };

    // One row of the code table: the text before the '@' of a message, the event it stands for,
    // and the flag handed to the listener so that it can tell the two codes of one event apart.
    struct PhysicalDeviceChannelCode
    {
        const char* code;
        PhysicalDeviceChannelEvent event;
        bool flag;
    };

    // khandleDanteAction searches this table for the text before the '@'. For example "v" and "E"
    // both mean txName, with flag false and true. The two rate events have one code each, and
    // their listener calls take no flag. A new row must not reuse a letter that khandleDanteAction
    // or KhandleDeviceAction already matches as a whole message.
    constexpr PhysicalDeviceChannelCode physicalDeviceChannelCodes[] = {
        { "v", PhysicalDeviceChannelEvent::txName, false },       { "E", PhysicalDeviceChannelEvent::txName, true },
        { "w", PhysicalDeviceChannelEvent::txLabel, false },      { "F", PhysicalDeviceChannelEvent::txLabel, true },
        { "x", PhysicalDeviceChannelEvent::txRate, false },
        { "y", PhysicalDeviceChannelEvent::txMute, false },       { "G", PhysicalDeviceChannelEvent::txMute, true },
        { "z", PhysicalDeviceChannelEvent::txEnable, false },     { "H", PhysicalDeviceChannelEvent::txEnable, true },
        { "A", PhysicalDeviceChannelEvent::rxChannel, false },    { "I", PhysicalDeviceChannelEvent::rxChannel, true },
        { "B", PhysicalDeviceChannelEvent::rxRate, false },
        { "C", PhysicalDeviceChannelEvent::rxMute, false },       { "J", PhysicalDeviceChannelEvent::rxMute, true },
        { "D", PhysicalDeviceChannelEvent::rxConnection, false }, { "K", PhysicalDeviceChannelEvent::rxConnection, true },
    };
}

// Both members are set from the parameter, so the result does not depend on the order in which
// they are declared. Starting with the proxy's present online state means that a first "c" or "O"
// without a real change is not announced.
KPhysicalDevice::KPhysicalDevice (KDeviceProxy* deviceProxy)
    : proxy (deviceProxy),
      online (deviceProxy != nullptr && deviceProxy->KisOnline())
{
    KsetComponentSizeAndPosition (0, 0, kPhysicalDeviceWidth, kPhysicalDeviceHeight);
    // From here on the proxy holds a pointer to this device, which the destructor takes back.
    if (proxy != nullptr)
        proxy->addActionListener (this);
}

void KPhysicalDevice::KobjectInitialize()
{
    // The base goes first, so that whatever name it leaves is replaced below by the one of the
    // unit.
    KNamedComponent::KobjectInitialize();

    // A device shows the name its unit reports, none when the record holds none: never the
    // model's default name. The plain setter sends no "name changed" message.
    if (proxy != nullptr)
        KsetName (KgetDeviceName());
}

// The call leaves this object as it was and does not reach the base class. The caller gets no
// result to test, the log line is the only sign.
void KPhysicalDevice::KobjectClone (KBaseObject*, bool)
{
    // A discovered device stands for one unit on the network: a copy would be a second one.
    KUtility::KwriteLog (K_LOG_ERROR, "KPhysicalDevice::KobjectClone: Does NOT support object clone for Physical Device!");
}

// The order matters: first the status listeners hear of the end, then the proxies let go of this
// device, and last the lists and pointers are emptied. The Dante lists get no call of their own
// here.
KPhysicalDevice::~KPhysicalDevice()
{
    // The proxies are still set at this point, so a listener can still use the getters. The part
    // of a derived class is already gone, so a virtual call made from a listener ends at the
    // version of this class or its bases.
    statusListeners.Kcall ([this] (KPhysicalDeviceStatusListener& l) { l.KdeviceDestroyed (this); });

    if (danteProxy != nullptr)
        danteProxy->removeActionListener (this);
    // The proxy is a plain pointer that is not deleted here. It must still exist when the device
    // goes, because this call reaches into it. Without the call it would keep a pointer to a
    // destroyed listener.
    if (proxy != nullptr)
        proxy->removeActionListener (this);

    statusListeners.Kclear();
    danteStatusListeners.Kclear();
    danteRefreshListeners.Kclear();
    danteProxy = nullptr;
    proxy = nullptr;
}

// Asks a Calvoria proxy to abort its USB firmware load and returns that proxy's answer. With
// another kind of proxy, or none, nothing is asked and the answer is false.
bool KPhysicalDevice::KrequestProxyUpdate()
{
    auto* family = dynamic_cast<KCalvoriaDeviceProxy*> (proxy);
    return family != nullptr && family->KabortUSBFirmwareLoad();
}

// Without a proxy the device is shown with the view of a generic device.
int KPhysicalDevice::KgetViewObjectID()
{
    return proxy != nullptr ? proxy->KgetViewObjectID() : kGenericDeviceViewObjectID;
}

// A fixed answer that asks neither proxy. The vendor told by a Dante interface is a separate
// value, see KgetDanteVendorName.
juce::String KPhysicalDevice::KgetVendorName()
{
    return "Unknown";
}

//==============================================================================
void KPhysicalDevice::actionListenerCallback (const juce::String& message)
{
    // The device listens to both of its proxies, so the codes of both arrive here, and the text
    // does not tell which one sent it.
    KhandleDeviceAction (message);
}

// The device codes must match the whole message. What is left goes to khandleDanteAction, and what
// that refuses goes to the base class. The values are taken from the device proxy, even when the
// attached Dante proxy sent the code.
void KPhysicalDevice::KhandleDeviceAction (const juce::String& message)
{
    // Without a device proxy the message ends here, including a Dante code from an attached Dante
    // proxy.
    if (proxy == nullptr)
        return;

    // These three have no listener call of their own; the general change notification is all that
    // they cause.
    if (message == "a" || message == "j" || message == "k")
    {
        KsendChangeNotification();
    }
    else if (message == "b")
    {
        const auto state = proxy->KgetProxyState();
        // The message only says that the state may have changed. Comparing with the last announced
        // state keeps a repeated "b" from reaching the listeners twice.
        if (state != deviceState)
        {
            // Stored before the call, so that a "b" handled while the listeners run finds the
            // state already known and does not announce it again.
            deviceState = state;
            statusListeners.Kcall ([this, state] (KPhysicalDeviceStatusListener& l) { l.KdeviceStateChanged (this, state); });
        }
    }
    else if (message == "c" || message == "O")
    {
        // Both codes lead to the same comparison. If the proxy went offline and came back before
        // the message was handled, the value equals the stored one and no listener is called.
        const bool isOnline = proxy->KisOnline();
        if (isOnline != online)
        {
            online = isOnline;
            statusListeners.Kcall ([this, isOnline] (KPhysicalDeviceStatusListener& l) { l.KdeviceOnlineStatusChanged (this, isOnline); });
        }
    }
    else if (message == "d")
    {
        // A proxy that has lost its record gives an empty name, which then replaces the old one.
        const auto* record = proxy->KgetDeviceIDRecord();
        const auto newName = record != nullptr ? record->KgetDeviceName() : juce::String();
        if (newName != KgetName())
            KsetName (newName);
        // Sent even when the name is the same, unlike the state and online codes, which stay
        // silent without a difference.
        KsendChangeNotification();
    }
    else if (message == "e")
    {
        statusListeners.Kcall ([this] (KPhysicalDeviceStatusListener& l) { l.KdeviceStatusValueChanged (this); });
    }
    else if (message == "f")
    {
        statusListeners.Kcall ([this] (KPhysicalDeviceStatusListener& l) { l.KdeviceFlagsChanged (this); });
    }
    else if (message == "g" || message == "h")
    {
        // The listener gets the same call for both codes and has to ask the device for the
        // details.
        statusListeners.Kcall ([this] (KPhysicalDeviceStatusListener& l) { l.KdeviceOperationProgress (this); });
    }
    else if (message == "i")
    {
        // The manager acts on a changed identity; the device itself shows nothing new.
    }
    else if (! khandleDanteAction (message))
    {
        KComponent::actionListenerCallback (message);
    }
}

// Picks the proxy that answers for Dante. A device whose own proxy is a Dante proxy uses that one,
// even if another has been attached; otherwise the attached one answers, which may be null. A null
// device proxy makes the cast null and so also leads to the attached one.
KDanteDeviceProxy* KPhysicalDevice::kgetDanteSource() const
{
    if (auto* own = dynamic_cast<KDanteDeviceProxy*> (proxy))
        return own;
    return danteProxy;
}

// Returns whether the message is a Dante code, not whether somebody was told. For example "E@12"
// splits into code "E" and channel 12, and the table gives txName with flag true, so the listeners
// get the name of channel 12. "p@3" is refused, because "p" counts only as the whole message, and
// the caller then passes it to the base class.
bool KPhysicalDevice::khandleDanteAction (const juce::String& message)
{
    const auto at = message.indexOfChar ('@');
    const auto code = at < 0 ? message : message.substring (0, at);
    // A message without '@', and one whose text after it does not begin with a number, gives
    // channel 0. The number is not checked here against the channel count.
    const juce::int32 channel = at < 0 ? 0 : message.substring (at + 1).getIntValue();

    // Only the channel codes and "N" carry a number; the others match the whole text.
    const auto* channelCode = std::find_if (std::begin (physicalDeviceChannelCodes), std::end (physicalDeviceChannelCodes),
                                            [&code] (const PhysicalDeviceChannelCode& c) { return code == c.code; });
    const bool isChannelCode = channelCode != std::end (physicalDeviceChannelCodes);
    const bool isWholeCode = message == "p" || message == "q" || message == "r" || message == "s" || message == "t"
                             || message == "u" || message == "L" || message == "M";

    if (! isChannelCode && ! isWholeCode && code != "N")
        return false;

    auto* source = kgetDanteSource();
    // A known code without a Dante source counts as handled, so that it does not go on to the base
    // class.
    if (source == nullptr)
        return true;

    // May be null although there is a source. Only the identity event below uses it, and it then
    // sends empty vendor and model names.
    const auto* record = physicalDeviceDanteRecord (*source);
    auto& listeners = danteStatusListeners;

    // The one place where the refresh list is called. The listener does not learn which of the
    // four codes came, and the number that may follow "N" is dropped.
    if (message == "t" || message == "L" || message == "M" || code == "N")
    {
        danteRefreshListeners.Kcall ([] (KPhysicalDanteDeviceStatusListener& l) { l.KdanteRefresh(); });
    }
    else if (message == "p")
    {
        const auto name = source->KgetDeviceName();
        const auto vendor = record != nullptr ? record->KgetVendorName() : juce::String();
        const auto model = record != nullptr ? record->KgetDanteModelName() : juce::String();
        listeners.Kcall ([&] (KPhysicalDanteDeviceStatusListener& l) { l.KdanteIdentityChanged (name, vendor, model); });
    }
    else if (message == "q")
    {
        // This is the online state of the Dante source. With an attached Dante proxy it can differ
        // from that of the device, and the "online" member is not touched.
        const bool isOnline = source->KisOnline();
        listeners.Kcall ([this, isOnline] (KPhysicalDanteDeviceStatusListener& l) { l.KdanteOnlineStatusChanged (this, isOnline); });
        KsendChangeNotification();
    }
    else if (message == "r")
    {
        // One message leads to one call per interface: a count of 2 gives the calls (2, 0, ...)
        // and (2, 1, ...), a count of 0 gives none. Interfaces whose address did not change are
        // reported too.
        const auto count = source->KgetDanteInterfaceCount();
        for (juce::int32 i = 0; i < count; ++i)
        {
            const auto mac = source->KgetDanteDeviceMac (i);
            const auto ip = source->KgetDanteDeviceIp (i);
            // An absent address goes to the converter as a null pointer. The optional is kept in a
            // local variable, so its bytes stay valid while they are read.
            const auto macText = KUtility::KconvertMACBytesToText (mac.has_value() ? mac->data() : nullptr);
            const auto ipText = KUtility::KconvertIPBytesToText (ip.has_value() ? ip->data() : nullptr);
            listeners.Kcall ([&] (KPhysicalDanteDeviceStatusListener& l) { l.KdanteInterfaceAddressChanged (count, i, macText, ipText); });
        }
    }
    else if (message == "s")
    {
        const auto count = source->KgetDanteInterfaceCount();
        for (juce::int32 i = 0; i < count; ++i)
        {
            const auto speed = source->KgetDanteInterfaceSpeed (i);
            // The speed event has one code here, so its flag is false in each call.
            listeners.Kcall ([&] (KPhysicalDanteDeviceStatusListener& l) { l.KdanteInterfaceSpeedChanged (i, false, speed); });
        }
        KsendChangeNotification();
    }
    else if (message == "u")
    {
        const auto in = source->KgetDanteInputCount();
        const auto out = source->KgetDanteOutputCount();
        listeners.Kcall ([&] (KPhysicalDanteDeviceStatusListener& l) { l.KdanteChannelCountChanged (in, out); });
    }
    else if (isChannelCode)
    {
        const bool flag = channelCode->flag;
        // Each case first reads the value from the source and then hands the same value to all
        // listeners, so they do not have to ask for it one by one.
        switch (channelCode->event)
        {
            case PhysicalDeviceChannelEvent::txName:
            {
                const auto text = source->KgetDanteTransmitChannelName (channel);
                listeners.Kcall ([&] (KPhysicalDanteDeviceStatusListener& l) { l.KdanteTransmitChannelNameChanged (flag, channel, text); });
                break;
            }
            case PhysicalDeviceChannelEvent::txLabel:
            {
                const auto text = source->KgetDanteTransmitChannelLabel (channel);
                listeners.Kcall ([&] (KPhysicalDanteDeviceStatusListener& l) { l.KdanteTransmitChannelLabelChanged (flag, channel, text); });
                break;
            }
            case PhysicalDeviceChannelEvent::txRate:
            {
                const auto rate = source->KgetDanteTransmitChannelSamplingRate (channel);
                listeners.Kcall ([&] (KPhysicalDanteDeviceStatusListener& l) { l.KdanteTransmitChannelSamplingRateChanged (channel, rate); });
                break;
            }
            case PhysicalDeviceChannelEvent::txMute:
            {
                const bool muted = source->KgetDanteTransmitChannelMuteState (channel);
                listeners.Kcall ([&] (KPhysicalDanteDeviceStatusListener& l) { l.KdanteTransmitChannelMuteChanged (flag, channel, muted); });
                break;
            }
            case PhysicalDeviceChannelEvent::txEnable:
            {
                const bool enabled = source->KgetDanteTransmitChannelEnableState (channel);
                listeners.Kcall ([&] (KPhysicalDanteDeviceStatusListener& l) { l.KdanteTransmitChannelEnableChanged (flag, channel, enabled); });
                break;
            }
            case PhysicalDeviceChannelEvent::rxChannel:
            {
                const auto text = source->KgetDanteReceiveConnectionName (channel);
                listeners.Kcall ([&] (KPhysicalDanteDeviceStatusListener& l) { l.KdanteReceiveChannelChanged (flag, channel, text); });
                break;
            }
            case PhysicalDeviceChannelEvent::rxRate:
            {
                const auto rate = source->KgetDanteReceiveChannelSamplingRate (channel);
                listeners.Kcall ([&] (KPhysicalDanteDeviceStatusListener& l) { l.KdanteReceiveChannelSamplingRateChanged (channel, rate); });
                break;
            }
            case PhysicalDeviceChannelEvent::rxMute:
            {
                const bool muted = source->KgetDanteReceiveChannelMuteState (channel);
                listeners.Kcall ([&] (KPhysicalDanteDeviceStatusListener& l) { l.KdanteReceiveChannelMuteChanged (flag, channel, muted); });
                break;
            }
            case PhysicalDeviceChannelEvent::rxConnection:
            {
                const auto text = source->KgetDanteReceiveConnectionName (channel);
                listeners.Kcall ([&] (KPhysicalDanteDeviceStatusListener& l) { l.KdanteReceiveConnectionChanged (flag, channel, text); });
                break;
            }
            // No row of the table uses this value. It is listed so that the switch names each
            // event without a default, which lets a compiler warn when a new event is left out.
            case PhysicalDeviceChannelEvent::none:
                break;
        }
    }

    return true;
}

//==============================================================================
juce::String KPhysicalDevice::KgetImageName()
{
    return proxy != nullptr ? proxy->KgetImageName() : KDeviceTables::KgetDefaultImageName();
}

juce::String KPhysicalDevice::KgetSerialNumber()
{
    return proxy != nullptr ? proxy->KgetSerialNumber() : juce::String();
}

juce::String KPhysicalDevice::KgetDeviceVersion()
{
    return proxy != nullptr ? proxy->KgetFirmwareVersion() : juce::String();
}

juce::String KPhysicalDevice::KgetVersionDescription()
{
    return proxy != nullptr ? proxy->KgetVersionText() : juce::String();
}

// Kind and direction go to the proxy as they are; a range check is up to the proxy. Without a
// proxy the count is 0.
int KPhysicalDevice::KgetChannelCount (int kind, int direction)
{
    return proxy != nullptr ? proxy->KgetIOCount (kind, direction) : 0;
}

// The Dante identity values come from the Dante source's record; without a source, or for a
// record that is no Dante record, the answers of a device without a Dante interface.
template <typename Result, typename Read>
Result KPhysicalDevice::kreadDanteRecord (Result fallback, Read&& read) const
{
    // Two steps can fail, a missing source and a record of another kind, and both give the
    // fallback. The reader is therefore called with a valid record and needs no null test.
    const auto* source = kgetDanteSource();
    const auto* record = source != nullptr ? physicalDeviceDanteRecord (*source) : nullptr;
    return record != nullptr ? read (*record) : fallback;
}

// Needs only the source, not its record, so a name can be there while the record getters below
// still give their fallbacks.
juce::String KPhysicalDevice::KgetDanteDeviceName()
{
    const auto* source = kgetDanteSource();
    return source != nullptr ? source->KgetDeviceName() : juce::String();
}

juce::String KPhysicalDevice::KgetDanteVendorName()
{
    return kreadDanteRecord (juce::String(), [] (const KDanteDeviceID& r) { return r.KgetVendorName(); });
}

juce::String KPhysicalDevice::KgetDanteProductType()
{
    return kreadDanteRecord (juce::String(), [] (const KDanteDeviceID& r) { return r.KgetProductType(); });
}

juce::String KPhysicalDevice::KgetDanteProductVersion()
{
    return kreadDanteRecord (juce::String(), [] (const KDanteDeviceID& r) { return r.KgetProductVersion(); });
}

juce::String KPhysicalDevice::KgetDanteModelName()
{
    return kreadDanteRecord (juce::String(), [] (const KDanteDeviceID& r) { return r.KgetDanteModelName(); });
}

juce::String KPhysicalDevice::KgetDanteSoftwareVersion()
{
    return kreadDanteRecord (juce::String(), [] (const KDanteDeviceID& r) { return r.KgetSoftwareVersion(); });
}

juce::String KPhysicalDevice::KgetDanteFirmwareVersion()
{
    return kreadDanteRecord (juce::String(), [] (const KDanteDeviceID& r) { return r.KgetFirmwareVersion(); });
}

juce::int64 KPhysicalDevice::KgetDanteSampleRate()
{
    // The result type is written out because a bare 0 would make it int, and the 64-bit value
    // would then be cut on return. The same holds for the encoding.
    return kreadDanteRecord<juce::int64> (0, [] (const KDanteDeviceID& r) { return (juce::int64) r.KgetSampleRate(); });
}

namespace
{
    /** Refills the device's copy of a list of the record (the getters hand out a reference). */
    const juce::Array<juce::int64>& physicalDeviceCopyList (juce::Array<juce::int64>& copy, const std::vector<juce::uint64>& list)
    {
        // Emptied before each refill, as the values would otherwise pile up with each call.
        // clearQuick keeps the allocated storage, so repeated calls seldom need new memory.
        copy.clearQuick();
        for (const auto value : list)
            copy.add ((juce::int64) value);
        return copy;
    }
}

// The reference leads to a member that the next call with a Dante record fills again. A caller who
// wants to keep the list, or compare it with a later one, has to copy it.
const juce::Array<juce::int64>& KPhysicalDevice::KgetDanteAvailableSampleRates()
{
    // The helper works with pointers here, so that the fallback can be the address of the shared
    // empty list. With a list as the result type, the returned reference would lead to a temporary
    // object.
    return *kreadDanteRecord<const juce::Array<juce::int64>*> (
        &KDeviceTables::KgetEmptyDiscoveredDeviceList(),
        [this] (const KDanteDeviceID& r) { return &physicalDeviceCopyList (danteSampleRates, r.KgetAvailableSampleRates()); });
}

juce::int64 KPhysicalDevice::KgetDanteEncoding()
{
    return kreadDanteRecord<juce::int64> (0, [] (const KDanteDeviceID& r) { return (juce::int64) r.KgetEncoding(); });
}

// Uses its own member, so reading the encodings leaves a list of sample rates obtained earlier as
// it is.
const juce::Array<juce::int64>& KPhysicalDevice::KgetDanteAvailableEncodings()
{
    return *kreadDanteRecord<const juce::Array<juce::int64>*> (
        &KDeviceTables::KgetEmptyDiscoveredDeviceList(),
        [this] (const KDanteDeviceID& r) { return &physicalDeviceCopyList (danteEncodings, r.KgetAvailableEncodings()); });
}

// Counterpart of kreadDanteRecord for the values that the Dante proxy keeps itself. It asks for a
// source only, so it also answers when the proxy has no Dante record. The cast brings the member
// that was read to the type of the getter.
template <typename Result, typename Read>
Result KPhysicalDevice::kreadDanteStatus (Result fallback, Read&& read) const
{
    const auto* source = kgetDanteSource();
    return source != nullptr ? (Result) read (source->KgetDanteStatusValues()) : fallback;
}

using PhysicalDeviceDanteStatus = KDanteDeviceProxy::KDanteStatusValues;

juce::int64 KPhysicalDevice::KgetDanteLatency()
{
    return kreadDanteStatus<juce::int64> (0, [] (const PhysicalDeviceDanteStatus& v) { return v.latency; });
}

juce::int64 KPhysicalDevice::KgetDanteCompanionLatency()
{
    return kreadDanteStatus<juce::int64> (0, [] (const PhysicalDeviceDanteStatus& v) { return v.companionLatency; });
}

juce::int64 KPhysicalDevice::KgetDanteMinimumLatency()
{
    return kreadDanteStatus<juce::int64> (0, [] (const PhysicalDeviceDanteStatus& v) { return v.minimumLatency; });
}

juce::int32 KPhysicalDevice::KgetDanteCapabilityMask()
{
    return kreadDanteRecord<juce::int32> (0, [] (const KDanteDeviceID& r) { return (juce::int32) r.KgetCapabilityMask(); });
}

juce::int32 KPhysicalDevice::KgetDanteDeviceClockState (juce::int32 n)
{
    // The final "true" makes the log line name KPhysicalDevice instead of the name from
    // kgetDanteLogName. KgetDanteDeviceClockStateName does the same.
    return kreadDanteInterface<juce::int32> (n, "KgetDanteDeviceClockState", [n] (const KDanteDeviceProxy& p) { return p.KgetDanteDeviceClockState (n); }, true);
}

juce::int32 KPhysicalDevice::KgetDanteClockStatus()
{
    // The fallback is 6 and not 0 as for the neighbouring numbers, so a device without a Dante
    // source gives the same answer as a proxy that has just started.
    return kreadDanteStatus<juce::int32> (kPhysicalDeviceDefaultClockStatus, [] (const PhysicalDeviceDanteStatus& v) { return v.clockStatus; });
}

juce::String KPhysicalDevice::KgetDanteDeviceClockStateName (juce::int32 n)
{
    return kreadDanteInterface<juce::String> (n, "KgetDanteDeviceClockStateName", [n] (const KDanteDeviceProxy& p) { return p.KgetDanteDeviceClockStateName (n); }, true);
}

juce::String KPhysicalDevice::KgetDanteStatusText()
{
    return kreadDanteStatus<juce::String> ({}, [] (const PhysicalDeviceDanteStatus& v) { return v.statusText; });
}

// Read from the record, unlike the clock status, so it is false for a source that has no Dante
// record.
bool KPhysicalDevice::KgetDantePreferredMaster()
{
    return kreadDanteRecord (false, [] (const KDanteDeviceID& r) { return r.KisClockPreferredMaster(); });
}

juce::int32 KPhysicalDevice::KgetDanteProxyValue4()
{
    return kreadDanteStatus<juce::int32> (0, [] (const PhysicalDeviceDanteStatus& v) { return v.value4; });
}

juce::int32 KPhysicalDevice::KgetDanteProxyValue5()
{
    return kreadDanteStatus<juce::int32> (0, [] (const PhysicalDeviceDanteStatus& v) { return v.value5; });
}

juce::uint16 KPhysicalDevice::KgetDanteProxyValue6()
{
    return kreadDanteStatus<juce::uint16> (0, [] (const PhysicalDeviceDanteStatus& v) { return v.value6; });
}

juce::int32 KPhysicalDevice::KgetDanteInterfaceCount()
{
    return kreadDanteRecord<juce::int32> (0, [] (const KDanteDeviceID& r) { return r.KgetInterfaceCount(); });
}

// Per-interface getters: without a Dante interface the default at once; an interface number
// of 2 or more is refused with the getter's log line; a negative one is left to the proxy,
// which checks it again.
template <typename Result, typename Read>
Result KPhysicalDevice::kreadDanteInterface (juce::int32 interfaceNumber, const char* getter, Read&& read, bool baseLogName) const
{
    // The source is tested before the number, so asking a device without Dante for interface 5
    // logs nothing. With a source, number 2 in KgetDanteDeviceIp logs "->KgetDanteDeviceIp:
    // Invalid interface Number 2" after the class name. Both paths return an empty value: 0, false
    // or an empty string.
    const auto* source = kgetDanteSource();
    if (source == nullptr)
        return Result {};

    if (interfaceNumber >= KDanteDeviceProxy::kNumInterfaces)
    {
        const char* className = baseLogName ? "KPhysicalDevice" : kgetDanteLogName();
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (className) + "->" + getter + ": Invalid interface Number "
                                                  + juce::String (interfaceNumber));
        return Result {};
    }

    return read (*source);
}

namespace
{
    // Uses the same conversion as the "r" event, so a getter and a listener show the same text for
    // the same address.
    juce::String physicalDeviceIPText (const std::optional<KIPv4Bytes>& bytes)
    {
        return KUtility::KconvertIPBytesToText (bytes.has_value() ? bytes->data() : nullptr);
    }
}

bool KPhysicalDevice::KgetDanteInterfaceOnline (juce::int32 n)
{
    return kreadDanteInterface<bool> (n, "KgetDanteInterfaceOnline", [n] (const KDanteDeviceProxy& p) { return p.KgetDanteInterfaceOnline (n); });
}

juce::String KPhysicalDevice::KgetDanteDeviceIp (juce::int32 n)
{
    return kreadDanteInterface<juce::String> (n, "KgetDanteDeviceIp", [n] (const KDanteDeviceProxy& p) { return physicalDeviceIPText (p.KgetDanteDeviceIp (n)); });
}

juce::String KPhysicalDevice::KgetDanteDeviceSubnetMask (juce::int32 n)
{
    return kreadDanteInterface<juce::String> (n, "KgetDanteDeviceSubnetMask", [n] (const KDanteDeviceProxy& p) { return physicalDeviceIPText (p.KgetDanteDeviceSubnetMask (n)); });
}

juce::String KPhysicalDevice::KgetDanteDeviceGateway (juce::int32 n)
{
    return kreadDanteInterface<juce::String> (n, "KgetDanteDeviceGateway", [n] (const KDanteDeviceProxy& p) { return physicalDeviceIPText (p.KgetDanteDeviceGateway (n)); });
}

juce::String KPhysicalDevice::KgetDanteDeviceDNS (juce::int32 n)
{
    return kreadDanteInterface<juce::String> (n, "KgetDanteDeviceDNS", [n] (const KDanteDeviceProxy& p) { return physicalDeviceIPText (p.KgetDanteDeviceDNS (n)); });
}

bool KPhysicalDevice::KgetDanteDeviceDHCP (juce::int32 n)
{
    return kreadDanteInterface<bool> (n, "KgetDanteDeviceDHCP", [n] (const KDanteDeviceProxy& p) { return p.KgetDanteDeviceDHCP (n); });
}

juce::String KPhysicalDevice::KgetDanteDeviceMac (juce::int32 n)
{
    return kreadDanteInterface<juce::String> (n, "KgetDanteDeviceMac", [n] (const KDanteDeviceProxy& p)
    {
        // The optional has to live in a local variable: the pointer passed to the converter leads
        // into it.
        const auto mac = p.KgetDanteDeviceMac (n);
        return KUtility::KconvertMACBytesToText (mac.has_value() ? mac->data() : nullptr);
    });
}

juce::int32 KPhysicalDevice::KgetDanteInterfaceSpeed (juce::int32 n)
{
    return kreadDanteInterface<juce::int32> (n, "KgetDanteInterfaceSpeed", [n] (const KDanteDeviceProxy& p) { return p.KgetDanteInterfaceSpeed (n); });
}

juce::int32 KPhysicalDevice::KgetDanteInterfaceTxUtil (juce::int32 n)
{
    return kreadDanteInterface<juce::int32> (n, "KgetDanteInterfaceTxUtil", [n] (const KDanteDeviceProxy& p) { return p.KgetDanteIfstatTxUtilitization (n); });
}

juce::int32 KPhysicalDevice::KgetDanteInterfaceTxError (juce::int32 n)
{
    return kreadDanteInterface<juce::int32> (n, "KgetDanteInterfaceTxError", [n] (const KDanteDeviceProxy& p) { return p.KgetDanteIfstatTxErrorCount (n); });
}

juce::int32 KPhysicalDevice::KgetDanteInterfaceRxUtil (juce::int32 n)
{
    return kreadDanteInterface<juce::int32> (n, "KgetDanteInterfaceRxUtil", [n] (const KDanteDeviceProxy& p) { return p.KgetDanteIfstatRxUtilitization (n); });
}

juce::int32 KPhysicalDevice::KgetDanteInterfaceRxError (juce::int32 n)
{
    return kreadDanteInterface<juce::int32> (n, "KgetDanteInterfaceRxError", [n] (const KDanteDeviceProxy& p) { return p.KgetDanteIfstatRxErrorCount (n); });
}

juce::int32 KPhysicalDevice::KgetDanteInterfaceFlags (juce::int32 n)
{
    return kreadDanteInterface<juce::int32> (n, "KgetDanteInterfaceFlags", [n] (const KDanteDeviceProxy& p) { return (juce::int32) p.KgetDanteIfstatFlags (n); });
}

// Inputs are the channels that the unit receives from the Dante network, and outputs those it
// transmits. The count comes from the record, so it is 0 when the source has no Dante record.
juce::int32 KPhysicalDevice::KgetDanteInputCount()
{
    const auto* source = kgetDanteSource();
    const auto* record = source != nullptr ? dynamic_cast<const KDanteDeviceID*> (source->KgetDeviceIDRecord()) : nullptr;
    return record != nullptr ? record->KgetReceiveChannelCount() : 0;
}

juce::int32 KPhysicalDevice::KgetDanteOutputCount()
{
    const auto* source = kgetDanteSource();
    const auto* record = source != nullptr ? dynamic_cast<const KDanteDeviceID*> (source->KgetDeviceIDRecord()) : nullptr;
    return record != nullptr ? record->KgetTransmitChannelCount() : 0;
}

// Calls the given table getter on the current source. The result is a bare pointer without a
// length, and null without a source, so the caller must test it and know the size. After
// KsetDanteProxy another source may answer, so the pointer should be fetched again rather than
// kept.
template <typename Entry>
const Entry* KPhysicalDevice::kreadDanteTable (const Entry* (KDanteDeviceProxy::*table)() const noexcept) const
{
    const auto* source = kgetDanteSource();
    return source != nullptr ? (source->*table)() : nullptr;
}

// In these getters the entry type follows from the member function passed, which has to be const,
// noexcept and without parameters to fit.
const juce::String* KPhysicalDevice::KgetDanteTransmitChannelNames() { return kreadDanteTable (&KDanteDeviceProxy::KgetDanteTransmitChannelNames); }
const juce::String* KPhysicalDevice::KgetDanteTransmitChannelLabels() { return kreadDanteTable (&KDanteDeviceProxy::KgetDanteTransmitChannelLabels); }
const juce::uint8* KPhysicalDevice::KgetDanteTransmitChannelMuteStates() { return kreadDanteTable (&KDanteDeviceProxy::KgetDanteTransmitChannelMuteStates); }
const juce::uint8* KPhysicalDevice::KgetDanteTransmitChannelEnableStates() { return kreadDanteTable (&KDanteDeviceProxy::KgetDanteTransmitChannelEnableStates); }
const juce::int32* KPhysicalDevice::KgetDanteTransmitChannelSamplingRates() { return kreadDanteTable (&KDanteDeviceProxy::KgetDanteTransmitChannelSamplingRates); }
const juce::String* KPhysicalDevice::KgetDanteReceiveChannelNames() { return kreadDanteTable (&KDanteDeviceProxy::KgetDanteReceiveChannelNames); }
const juce::String* KPhysicalDevice::KgetDanteReceiveConnectionNames() { return kreadDanteTable (&KDanteDeviceProxy::KgetDanteReceiveConnectionNames); }
const juce::uint8* KPhysicalDevice::KgetDanteReceiveChannelMuteStates() { return kreadDanteTable (&KDanteDeviceProxy::KgetDanteReceiveChannelMuteStates); }
const juce::int32* KPhysicalDevice::KgetDanteReceiveChannelSamplingRates() { return kreadDanteTable (&KDanteDeviceProxy::KgetDanteReceiveChannelSamplingRates); }

// Channel getters: the Dante source checks the channel number itself.
juce::String KPhysicalDevice::KgetDanteTransmitChannelName (juce::int32 channel)
{
    const auto* source = kgetDanteSource();
    return source != nullptr ? source->KgetDanteTransmitChannelName (channel) : juce::String();
}

juce::String KPhysicalDevice::KgetDanteTransmitChannelLabel (juce::int32 channel)
{
    const auto* source = kgetDanteSource();
    return source != nullptr ? source->KgetDanteTransmitChannelLabel (channel) : juce::String();
}

// Without a source the channel counts as muted, while KgetDanteTransmitChannelEnableState says not
// enabled, so both answers describe a channel that passes no audio.
bool KPhysicalDevice::KgetDanteTransmitChannelMuteState (juce::int32 channel)
{
    const auto* source = kgetDanteSource();
    return source != nullptr ? source->KgetDanteTransmitChannelMuteState (channel) : kPhysicalDeviceDefaultMute;
}

bool KPhysicalDevice::KgetDanteTransmitChannelEnableState (juce::int32 channel)
{
    const auto* source = kgetDanteSource();
    return source != nullptr && source->KgetDanteTransmitChannelEnableState (channel);
}

juce::int32 KPhysicalDevice::KgetDanteTransmitChannelSamplingRate (juce::int32 channel)
{
    const auto* source = kgetDanteSource();
    return source != nullptr ? source->KgetDanteTransmitChannelSamplingRate (channel) : 0;
}

bool KPhysicalDevice::KgetDanteReceiveChannelMuteState (juce::int32 channel)
{
    const auto* source = kgetDanteSource();
    return source != nullptr ? source->KgetDanteReceiveChannelMuteState (channel) : kPhysicalDeviceDefaultMute;
}

juce::int32 KPhysicalDevice::KgetDanteReceiveChannelSamplingRate (juce::int32 channel)
{
    const auto* source = kgetDanteSource();
    return source != nullptr ? source->KgetDanteReceiveChannelSamplingRate (channel) : 0;
}

juce::String KPhysicalDevice::KgetDanteReceiveChannelName (juce::int32 channel)
{
    const auto* source = kgetDanteSource();
    return source != nullptr ? source->KgetDanteReceiveChannelName (channel) : juce::String();
}

juce::String KPhysicalDevice::KgetDanteReceiveConnectionName (juce::int32 channel)
{
    const auto* source = kgetDanteSource();
    return source != nullptr ? source->KgetDanteReceiveConnectionName (channel) : juce::String();
}

// The Dante commands from here on have no effect in this class. Those with a result answer false,
// so a caller can tell that nothing was done; the void ones give no sign. KsetDanteProxyFlag
// further down is the exception and does reach a proxy.
void KPhysicalDevice::KdanteRequestA() {}
void KPhysicalDevice::KrequestDanteGeneralActionA() {}
void KPhysicalDevice::KrequestDanteGeneralActionB() {}
void KPhysicalDevice::KdanteRequestB() {}
void KPhysicalDevice::KapplyDanteNetworkSettings() {}
void KPhysicalDevice::KsetDanteConfigOption (juce::int32) {}
void KPhysicalDevice::KdanteRequestC (juce::int32) {}
bool KPhysicalDevice::KsetDanteSampleRate (juce::int64) { return false; }
bool KPhysicalDevice::KsetDanteEncoding (juce::int64) { return false; }
bool KPhysicalDevice::KsetDanteDeviceName (const juce::String&) { return false; }
bool KPhysicalDevice::KrequestDanteSoftReset() { return false; }
bool KPhysicalDevice::KrequestDanteIdentify() { return false; }
bool KPhysicalDevice::KsetDanteInterfaceDHCP (juce::int32) { return false; }
bool KPhysicalDevice::KsetDanteInterfaceStatic (juce::int32, juce::uint32, juce::uint32, juce::uint32, juce::uint32) { return false; }
bool KPhysicalDevice::KresetDanteErrorCounters() { return false; }
bool KPhysicalDevice::KsetDantePreferredMaster (bool) { return false; }
bool KPhysicalDevice::KsetDanteLatency (juce::int64, juce::int64) { return false; }
bool KPhysicalDevice::KsetDanteReceiveChannelName (juce::int32, const juce::String&) { return false; }
bool KPhysicalDevice::KsetDanteTransmitChannelLabel (juce::int32, const juce::String&) { return false; }
bool KPhysicalDevice::KsetDanteTransmitChannelMute (juce::int32, bool) { return false; }
void KPhysicalDevice::KsetDanteChannelSetting (juce::int32, juce::int32, juce::int32, juce::int32) {}
void KPhysicalDevice::KdanteRequestD (juce::int32, juce::int32) {}
void KPhysicalDevice::KdanteRequestE (juce::int32, juce::int32) {}
void KPhysicalDevice::KsetDanteDeviceOption (juce::int32) {}
void KPhysicalDevice::KsetDanteChannelLabel (juce::int32, const juce::String&) {}
void KPhysicalDevice::KsetDanteChannelName (juce::int32, const juce::String&) {}
bool KPhysicalDevice::KaddDanteSubscription (juce::int32, const juce::String&, const juce::String&) { return false; }
bool KPhysicalDevice::KremoveDanteSubscription (juce::int32) { return false; }
void KPhysicalDevice::KsetDanteChannelSwitch (juce::int32, juce::int32) {}

// An overload of the two-argument KsetDanteLatency above. The number of arguments decides which is
// called, and this one returns nothing.
void KPhysicalDevice::KsetDanteLatency (juce::int32, juce::int32, juce::uint64) {}

// Here the attached Dante proxy comes first and the device's own proxy second, the reverse of
// kgetDanteSource. With both present, the flag goes to another proxy than the one that answers the
// getters.
void KPhysicalDevice::KsetDanteProxyFlag (juce::uint8 flag)
{
    auto* dante = danteProxy != nullptr ? danteProxy : dynamic_cast<KDanteDeviceProxy*> (proxy);
    if (dante != nullptr)
        dante->KsetProxyFlag (flag);
}

//==============================================================================
void KPhysicalDevice::KsetDanteProxy (KDanteDeviceProxy* newDanteProxy)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (danteProxy != nullptr)
        danteProxy->removeActionListener (this);
    // The old proxy is released before the pointer changes, as it could not be reached afterwards
    // and would go on sending its codes here. Null detaches the Dante proxy. Passing the same one
    // again removes and adds the registration, so it is not doubled.
    danteProxy = newDanteProxy;
    if (danteProxy != nullptr)
        danteProxy->addActionListener (this);
    // Called after the change, so a listener that reads Dante values already gets those of the new
    // source. It is also called when the same proxy is set again. The Dante lists are not told.
    statusListeners.Kcall ([this] (KPhysicalDeviceStatusListener& l) { l.KdeviceDanteProxyChanged (this); });
}

// The record of the device proxy, never that of an attached Dante proxy. The address, model name
// and device ID getters build on it.
KDeviceID* KPhysicalDevice::KgetDeviceIDRecord() const
{
    return proxy != nullptr ? proxy->KgetDeviceIDRecord() : nullptr;
}

// An empty optional means that there is no record. The subnet mask and the gateway come from the
// proxy itself, so they can be present or absent independently of this address.
std::optional<KIPv4Bytes> KPhysicalDevice::KgetIPAddress() const
{
    auto* record = KgetDeviceIDRecord();
    return record != nullptr ? std::make_optional (record->KgetIPAddress()) : std::nullopt;
}

std::optional<KIPv4Bytes> KPhysicalDevice::KgetSubnetMask() const
{
    return proxy != nullptr ? proxy->KgetSubnetMask() : std::nullopt;
}

std::optional<KIPv4Bytes> KPhysicalDevice::KgetGateway() const
{
    return proxy != nullptr ? proxy->KgetGateway() : std::nullopt;
}

juce::String KPhysicalDevice::KgetModelName() const
{
    auto* record = KgetDeviceIDRecord();
    return record != nullptr ? record->KgetModelName() : juce::String();
}

namespace
{
    /** One slot of the card check: an empty slot, the wanted type itself and a type without
        IO board definition pass; another board must list the wanted type among its affiliates. */
    bool physicalDeviceCardFits (juce::int32 installed, juce::int32 wanted)
    {
        if (installed == 0 || installed == wanted)
            return true;

        // The list of the installed board decides, not that of the wanted one, so the check is not
        // symmetric. With type 7 installed and 9 wanted, the slot fits if the board definition of
        // 7 lists 9, and also if 7 has no such definition.
        const auto* board = dynamic_cast<const KIOBoardDefinition*> (KDefinitionLibraryManager::KgetInstance().KgetDefinition (installed));
        return board == nullptr || board->KgetAffiliates().contains (wanted);
    }
}

// Tells whether the installed cards can take a configuration made for the given card types. The
// check stops at the first slot that does not fit. Neither the device nor the configuration is
// changed.
bool KPhysicalDevice::KisCardConfigurationCompatible (const juce::Array<juce::int32>& cardTypes, juce::int32 masterCardType) const
{
    // Both the proxy and its record must be of the Pembra kind. Otherwise the record is null, each
    // slot below counts as empty, and the answer is true.
    const auto* record = dynamic_cast<const KPembraDeviceProxy*> (proxy) != nullptr
                             ? dynamic_cast<const KPembraDeviceID*> (proxy->KgetDeviceIDRecord())
                             : nullptr;

    // The shorter of the two lengths limits the loop, so wanted types beyond the last card slot
    // are ignored, and so are slots for which no type is given. An empty array leaves only the
    // check of the Dante card.
    const auto slots = juce::jmin ((int) KPembraDeviceID::kNumCardSlots, cardTypes.size());
    for (int slot = 0; slot < slots; ++slot)
        if (! physicalDeviceCardFits (record != nullptr ? record->KgetCardType (slot) : 0, cardTypes.getUnchecked (slot)))
            return false;

    // The Dante card has its own field in the record, outside the numbered slots, but follows the
    // same rule.
    return physicalDeviceCardFits (record != nullptr ? record->KgetCardDanteType() : 0, masterCardType);
}

juce::String KPhysicalDevice::KgetDeviceName() const
{
    return proxy != nullptr ? proxy->KgetDeviceName() : juce::String();
}

// Asks the proxy directly. Between a change in the proxy and the handling of its "c" or "O"
// message, this answer can therefore be newer than what the listeners were last told. The stored
// flag serves only a device without a proxy.
bool KPhysicalDevice::KisDeviceOnline() const
{
    return proxy != nullptr ? proxy->KisOnline() : online;
}

bool KPhysicalDevice::KisProxyBusy() const
{
    // The proxy's busy flag is the one that refuses a second load while one runs.
    return proxy != nullptr && proxy->KisLoadingInProgress();
}

//==============================================================================
void KPhysicalDevice::KaddStatusListener (KPhysicalDeviceStatusListener* l)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    statusListeners.Kadd (l);
}

void KPhysicalDevice::KremoveStatusListener (KPhysicalDeviceStatusListener* l)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    statusListeners.Kremove (l);
}

// The two Dante lists are independent. A listener that wants the refresh as well as the other
// events must be added to both, and removed from both before it is destroyed.
void KPhysicalDevice::KaddDanteStatusListener (KPhysicalDanteDeviceStatusListener* l) { physicalDeviceAddListener (danteStatusListeners, l); }
void KPhysicalDevice::KremoveDanteStatusListener (KPhysicalDanteDeviceStatusListener* l) { physicalDeviceRemoveListener (danteStatusListeners, l); }
void KPhysicalDevice::KaddDanteRefreshListener (KPhysicalDanteDeviceStatusListener* l) { physicalDeviceAddListener (danteRefreshListeners, l); }
void KPhysicalDevice::KremoveDanteRefreshListener (KPhysicalDanteDeviceStatusListener* l) { physicalDeviceRemoveListener (danteRefreshListeners, l); }

// The answer 0 stands for a missing proxy or record, so a caller should not take it for the ID of
// a unit.
juce::uint64 KPhysicalDevice::KgetDeviceID() const
{
    auto* record = KgetDeviceIDRecord();
    return record != nullptr ? record->KgetDeviceID() : 0;
}

// Returns the sampling rate from the record of a Pembra device. For another kind of record, or
// none, the answer is 0.
juce::int32 KPhysicalDevice::KgetPembraDeviceIDField() const
{
    const auto* record = dynamic_cast<const KPembraDeviceID*> (KgetDeviceIDRecord());
    return record != nullptr ? record->KgetSamplingRate() : 0;
}

// Forces the offline state from outside, without waiting for a message. The listeners are called
// only if the proxy accepts the change; without a proxy just the stored state changes, and nobody
// is told.
void KPhysicalDevice::KsetStateOffline()
{
    // Set before the proxy is asked, so that a "b" message following from this change finds no
    // difference and the listeners are not called a second time.
    deviceState = KDeviceProxy::kStateOffline;
    if (proxy != nullptr && proxy->KsetProxyState (KDeviceProxy::kStateOffline))
        statusListeners.Kcall ([this] (KPhysicalDeviceStatusListener& l) { l.KdeviceStateChanged (this, KDeviceProxy::kStateOffline); });
}

