#include "discovery/KPhysicalDevice.h"

#include "proxies/KDanteDeviceProxy.h"

#include "devices/KDeviceTables.h"
#include "discovery/KDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPhysicalDanteDeviceStatusListener.h"
#include "discovery/KPhysicalDeviceStatusListener.h"
#include "proxies/KDeviceProxy.h"

namespace
{
    constexpr int kPhysicalDeviceWidth = 200;
    constexpr int kPhysicalDeviceHeight = 300;

    // A device without a Dante proxy answers its channel mute states as muted.
    constexpr bool kPhysicalDeviceDefaultMute = true;

    // The clock status that a Dante proxy starts with, and so the answer without one.
    constexpr juce::int32 kPhysicalDeviceDefaultClockStatus = 6;

    template <typename Listener>
    void physicalDeviceAddListener (juce::Array<Listener*>& list, Listener* listener)
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

        if (listener != nullptr)
            list.addIfNotAlreadyThere (listener);
    }

    template <typename Listener>
    void physicalDeviceRemoveListener (juce::Array<Listener*>& list, Listener* listener)
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

        list.removeFirstMatchingValue (listener);
    }
}

KPhysicalDevice::KPhysicalDevice (KDeviceProxy* deviceProxy)
    : proxy (deviceProxy),
      online (deviceProxy != nullptr && deviceProxy->KisOnline())
{
    KsetComponentSizeAndPosition (0, 0, kPhysicalDeviceWidth, kPhysicalDeviceHeight);
}

KPhysicalDevice::~KPhysicalDevice()
{
    statusListeners.Kcall ([this] (KPhysicalDeviceStatusListener& l) { l.KdeviceDestroyed (this); });

    statusListeners.Kclear();
    danteStatusListeners.clear();
    danteRefreshListeners.clear();
    danteProxy = nullptr;
    proxy = nullptr;
}

//==============================================================================
juce::String KPhysicalDevice::KgetImageName()
{
    return proxy != nullptr ? proxy->KgetImageName() : KDeviceTables::KgetDefaultImageName();
}

int KPhysicalDevice::KgetChannelCount (int kind, int direction)
{
    return proxy != nullptr ? proxy->KgetIOCount (kind, direction) : 0;
}

juce::String KPhysicalDevice::KgetDanteDeviceName() { return {}; }
juce::String KPhysicalDevice::KgetDanteVendorName() { return {}; }
juce::String KPhysicalDevice::KgetDanteProductType() { return {}; }
juce::String KPhysicalDevice::KgetDanteProductVersion() { return {}; }
juce::String KPhysicalDevice::KgetDanteModelName() { return {}; }
juce::String KPhysicalDevice::KgetDanteSoftwareVersion() { return {}; }
juce::String KPhysicalDevice::KgetDanteFirmwareVersion() { return {}; }
juce::int64 KPhysicalDevice::KgetDanteSampleRate() { return 0; }
const juce::Array<juce::int64>& KPhysicalDevice::KgetDanteAvailableSampleRates() { return KDeviceTables::KgetEmptyDiscoveredDeviceList(); }
juce::int64 KPhysicalDevice::KgetDanteEncoding() { return 0; }
const juce::Array<juce::int64>& KPhysicalDevice::KgetDanteAvailableEncodings() { return KDeviceTables::KgetEmptyDiscoveredDeviceList(); }
juce::int64 KPhysicalDevice::KgetDanteProxyValue1() { return 0; }
juce::int64 KPhysicalDevice::KgetDanteProxyValue2() { return 0; }
juce::int64 KPhysicalDevice::KgetDanteProxyValue3() { return 0; }
juce::int32 KPhysicalDevice::KgetDanteCapabilityMask() { return 0; }
juce::int32 KPhysicalDevice::KgetDanteDeviceClockState (juce::int32) { return 0; }
juce::int32 KPhysicalDevice::KgetDanteClockStatus() { return kPhysicalDeviceDefaultClockStatus; }
juce::String KPhysicalDevice::KgetDanteDeviceClockStateName (juce::int32) { return {}; }
juce::String KPhysicalDevice::KgetDanteStatusText() { return {}; }
bool KPhysicalDevice::KgetDantePreferredMaster() { return false; }
juce::uint16 KPhysicalDevice::KgetDanteProxyValue6() { return 0; }
juce::int32 KPhysicalDevice::KgetDanteInterfaceCount() { return 0; }

bool KPhysicalDevice::KgetDanteInterfaceOnline (juce::int32) { return false; }
juce::String KPhysicalDevice::KgetDanteDeviceIp (juce::int32) { return {}; }
juce::String KPhysicalDevice::KgetDanteDeviceSubnetMask (juce::int32) { return {}; }
juce::String KPhysicalDevice::KgetDanteDeviceGateway (juce::int32) { return {}; }
bool KPhysicalDevice::KgetDanteDeviceDHCP (juce::int32) { return false; }
juce::String KPhysicalDevice::KgetDanteDeviceMac (juce::int32) { return {}; }
juce::int32 KPhysicalDevice::KgetDanteInterfaceSpeed (juce::int32) { return 0; }
juce::int32 KPhysicalDevice::KgetDanteInterfaceTxUtil (juce::int32) { return 0; }
juce::int32 KPhysicalDevice::KgetDanteInterfaceTxError (juce::int32) { return 0; }
juce::int32 KPhysicalDevice::KgetDanteInterfaceRxUtil (juce::int32) { return 0; }
juce::int32 KPhysicalDevice::KgetDanteInterfaceRxError (juce::int32) { return 0; }

juce::int32 KPhysicalDevice::KgetDanteInputCount() { return 0; }
juce::int32 KPhysicalDevice::KgetDanteOutputCount() { return 0; }

const juce::String* KPhysicalDevice::KgetDanteTransmitChannelNames() { return nullptr; }
const juce::String* KPhysicalDevice::KgetDanteTransmitChannelLabels() { return nullptr; }
const juce::uint8* KPhysicalDevice::KgetDanteTransmitChannelMuteStates() { return nullptr; }
const juce::String* KPhysicalDevice::KgetDanteReceiveChannelNames() { return nullptr; }
const juce::String* KPhysicalDevice::KgetDanteReceiveConnectionNames() { return nullptr; }

juce::String KPhysicalDevice::KgetDanteTransmitChannelName (juce::int32) { return {}; }
juce::String KPhysicalDevice::KgetDanteTransmitChannelLabel (juce::int32) { return {}; }
bool KPhysicalDevice::KgetDanteTransmitChannelMuteState (juce::int32) { return kPhysicalDeviceDefaultMute; }
juce::String KPhysicalDevice::KgetDanteReceiveChannelName (juce::int32) { return {}; }
juce::String KPhysicalDevice::KgetDanteReceiveConnectionName (juce::int32) { return {}; }

void KPhysicalDevice::KsetDanteChannelLabel (juce::int32, const juce::String&) {}
void KPhysicalDevice::KsetDanteChannelName (juce::int32, const juce::String&) {}
void KPhysicalDevice::KaddDanteSubscription (juce::int32, const juce::String&, const juce::String&) {}
void KPhysicalDevice::KremoveDanteSubscription (juce::int32) {}
void KPhysicalDevice::KsetDanteChannelSwitch (juce::int32, juce::int32) {}

void KPhysicalDevice::KsetDanteLatency (juce::int32, juce::int32, juce::uint64) {}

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

    danteProxy = newDanteProxy;
    statusListeners.Kcall ([this] (KPhysicalDeviceStatusListener& l) { l.KdeviceDanteProxyChanged (this); });
}

KDeviceID* KPhysicalDevice::KgetDeviceIDRecord() const
{
    return proxy != nullptr ? proxy->KgetDeviceIDRecord() : nullptr;
}

const juce::uint8* KPhysicalDevice::KgetIPAddress() const
{
    auto* record = KgetDeviceIDRecord();
    return record != nullptr ? record->KgetIPAddress().data() : nullptr;
}

juce::String KPhysicalDevice::KgetDeviceName() const
{
    return proxy != nullptr ? proxy->KgetDeviceName() : juce::String();
}

bool KPhysicalDevice::KisDeviceOnline() const
{
    return proxy != nullptr ? proxy->KisOnline() : online;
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

void KPhysicalDevice::KaddDanteStatusListener (KPhysicalDanteDeviceStatusListener* l) { physicalDeviceAddListener (danteStatusListeners, l); }
void KPhysicalDevice::KremoveDanteStatusListener (KPhysicalDanteDeviceStatusListener* l) { physicalDeviceRemoveListener (danteStatusListeners, l); }
void KPhysicalDevice::KaddDanteRefreshListener (KPhysicalDanteDeviceStatusListener* l) { physicalDeviceAddListener (danteRefreshListeners, l); }
void KPhysicalDevice::KremoveDanteRefreshListener (KPhysicalDanteDeviceStatusListener* l) { physicalDeviceRemoveListener (danteRefreshListeners, l); }

juce::uint64 KPhysicalDevice::KgetDeviceID() const
{
    auto* record = KgetDeviceIDRecord();
    return record != nullptr ? record->KgetDeviceID() : 0;
}

juce::int32 KPhysicalDevice::KgetPembraDeviceIDField() const
{
    const auto* record = dynamic_cast<const KPembraDeviceID*> (KgetDeviceIDRecord());
    return record != nullptr ? record->KgetSamplingRate() : 0;
}

void KPhysicalDevice::KsetStateOffline()
{
    deviceState = KDeviceProxy::kStateOffline;
    if (proxy != nullptr && proxy->KsetProxyState (KDeviceProxy::kStateOffline))
        statusListeners.Kcall ([this] (KPhysicalDeviceStatusListener& l) { l.KdeviceStateChanged (this, KDeviceProxy::kStateOffline); });
}

