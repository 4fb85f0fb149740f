#include "proxies/KDSPProxy.h"

#include "dsp/KDSPParameterID.h"
#include "foundation/KLogger.h"

#include <cstring>

namespace
{
    std::atomic<bool> dspProxyReleasePending { false };

    constexpr int dspProxyShortestWriteInterval = 100;
    constexpr int dspProxyLongestWriteInterval = 2000;
}

KDSPProxy::KDSPProxy() = default;
KDSPProxy::~KDSPProxy() = default;

void KDSPProxy::KobjectInitialize()
{
    {
        const juce::ScopedLock sl (valueLock);
        transferState = K_TRANSFER_IDLE;
        value = 0;
    }
    valueReceived = false;
    referenceCount = 0;
    writeInterval = -1;
    parameterID.reset();
    online = false;
    KBaseObject::KobjectInitialize();
}

void KDSPProxy::KinitializeDSPProxyObject (const KDSPParameterID*)
{
}

bool KDSPProxy::KisSameValue (const juce::var& first, const juce::var& second)
{
    const auto* firstBytes = first.getBinaryData();
    const auto* secondBytes = second.getBinaryData();
    if (firstBytes == nullptr || secondBytes == nullptr)
        return first.equalsWithSameType (second);

    const auto size = firstBytes->getSize();
    return size == secondBytes->getSize() && (size == 0 || std::memcmp (firstBytes->getData(), secondBytes->getData(), size) == 0);
}

bool KDSPProxy::KupdateNetwork (const juce::var& newValue, bool force)
{
    const juce::ScopedLock sl (valueLock);

    if (! force && KisSameValue (newValue, value))
        return true;

    // A queued write sends whatever is stored when it runs, so later values only replace it;
    // a value typed while a device value is being applied loses to the device.
    if (transferState == K_TRANSFER_APPLYING_DEVICE_VALUE)
        return true;

    value = newValue;
    transferState = K_TRANSFER_WRITE_QUEUED;

    // The write waits here until a proxy processor takes it (ktakePendingValue).
    return true;
}

bool KDSPProxy::KupdateNetworkWithInterval (const juce::var& newValue, bool force, int interval)
{
    const bool usable = interval >= dspProxyShortestWriteInterval && interval <= dspProxyLongestWriteInterval;
    writeInterval = usable ? interval : -1;
    return KupdateNetwork (newValue, force);
}

bool KDSPProxy::KreadProxyDSPValueFromNetwork()
{
    KUtility::KwriteLog (K_LOG_ERROR, "KDSPProxy->KreadProxyDSPValueFromNetwork: Cannot get processor.");
    return false;
}

void KDSPProxy::KremoveReference() noexcept
{
    if (--referenceCount < 1)
    {
        referenceCount = 0;
        dspProxyReleasePending = true;
    }
}

bool KDSPProxy::KisReleasePending() noexcept
{
    return dspProxyReleasePending.load();
}

void KDSPProxy::KclearReleasePending() noexcept
{
    dspProxyReleasePending = false;
}

bool KDSPProxy::KsetValueFromNetwork (const juce::var& newValue)
{
    {
        const juce::ScopedLock sl (valueLock);

        if (KisSameValue (newValue, value))
            return true;

        if (transferState == K_TRANSFER_APPLYING_DEVICE_VALUE)
        {
            value = newValue;
            return true;
        }

        // A user value on its way to the device wins over what the device still reports.
        if (transferState != K_TRANSFER_IDLE)
            return true;

        value = newValue;
        transferState = K_TRANSFER_APPLYING_DEVICE_VALUE;
    }

    sendChangeMessage();

    const juce::ScopedLock sl (valueLock);
    transferState = K_TRANSFER_IDLE;
    return true;
}

bool KDSPProxy::KsetOnlineFlag (bool isOnline)
{
    if (online.exchange (isOnline) == isOnline)
        return false;

    if (! isOnline)
        valueReceived = false;

    sendChangeMessage();
    return true;
}

juce::var KDSPProxy::KgetCachedValueData() const
{
    const juce::ScopedLock sl (valueLock);
    return value;
}

bool KDSPProxy::ktakePendingValue (juce::var& pendingValue)
{
    const juce::ScopedLock sl (valueLock);

    if (transferState != K_TRANSFER_WRITE_QUEUED)
        return false;

    pendingValue = value;
    transferState = K_TRANSFER_WRITING;
    return true;
}

bool KDSPProxy::kfinishTransfer()
{
    const juce::ScopedLock sl (valueLock);

    if (transferState != K_TRANSFER_IDLE && transferState != K_TRANSFER_WRITING)
        return false;

    transferState = K_TRANSFER_IDLE;
    return true;
}

void KDSPProxy::kmarkValueReceived()
{
    if (! valueReceived.exchange (true))
        sendChangeMessage();
}
