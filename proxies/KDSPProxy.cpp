#include "proxies/KDSPProxy.h"

#include "dsp/KDSPParameterID.h"
#include "foundation/KLogger.h"
#include "proxies/KProxyProcessor.h"
#include "proxies/KProxyProcessorPool.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{
    std::atomic<bool> dspProxyReleasePending { false };

    constexpr int dspProxyShortestWriteInterval = 100;
    constexpr int dspProxyLongestWriteInterval = 2000;
    constexpr int dspProxyPauseAfterWrite = 200;

    std::mutex& dspProxyTimingLock()
    {
        static std::mutex lock;
        return lock;
    }

    KDSPProxyTiming& dspProxyTiming()
    {
        static KDSPProxyTiming timing = KDSPProxyTiming::KgetSystemTiming();
        return timing;
    }
}

KDSPProxyTiming KDSPProxyTiming::KgetSystemTiming()
{
    // A steady clock: a wall clock set back would stall writes for as long as it went back.
    return { []
             {
                 const auto now = std::chrono::steady_clock::now().time_since_epoch();
                 return (juce::int64) std::chrono::duration_cast<std::chrono::milliseconds> (now).count();
             },
             [] (int milliseconds) { std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds)); } };
}

void KDSPProxy::KsetTiming (KDSPProxyTiming timing)
{
    const std::lock_guard<std::mutex> guard (dspProxyTimingLock());
    dspProxyTiming() = std::move (timing);
}

KDSPProxyTiming KDSPProxy::KgetTiming()
{
    const std::lock_guard<std::mutex> guard (dspProxyTimingLock());
    return dspProxyTiming();
}

KDSPProxy::KDSPProxy()
    : lifeline (std::make_shared<KDSPProxyLifeline> (this))
{
}

KDSPProxy::~KDSPProxy()
{
    // The references still held learn here that the proxy is gone; one giving its count back
    // at this moment finishes first.
    const std::lock_guard<std::mutex> guard (lifeline->lock);
    lifeline->proxy = nullptr;
}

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
    lastWriteTime = kNoWriteYet;
    parameterID.reset();
    KBaseProxy::KobjectInitialize();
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
    int previousState = K_TRANSFER_IDLE;
    juce::var previousValue;
    {
        const juce::ScopedLock sl (valueLock);

        if (! force && KisSameValue (newValue, value))
            return true;

        // A queued write sends whatever is stored when it runs, so later values only replace
        // it; a value typed while a device value is being applied loses to the device.
        if (transferState == K_TRANSFER_APPLYING_DEVICE_VALUE)
            return true;

        const bool alreadyQueued = transferState == K_TRANSFER_WRITE_QUEUED;
        previousState = transferState;
        previousValue = value;
        value = newValue;
        transferState = K_TRANSFER_WRITE_QUEUED;
        if (alreadyQueued)
            return true;
    }

    if (kqueueDSPCommand (K_DSP_PROXY_WRITE))
        return true;

    {
        // Nothing will send the value: left queued, every later value would be taken as sent
        // and every device value refused. The proxy goes back to what it held, unless a
        // processor queued earlier has taken the value meanwhile (it sends it).
        const juce::ScopedLock sl (valueLock);
        if (transferState != K_TRANSFER_WRITE_QUEUED)
            return true;
        transferState = previousState;
        value = previousValue;
    }

    KUtility::KwriteLog (K_LOG_ERROR, "KDSPProxy->KupdateNetwork: Cannot get processor.");
    return false;
}

bool KDSPProxy::KupdateNetworkWithInterval (const juce::var& newValue, bool force, int interval)
{
    const bool usable = interval >= dspProxyShortestWriteInterval && interval <= dspProxyLongestWriteInterval;
    writeInterval = usable ? interval : -1;
    return KupdateNetwork (newValue, force);
}

bool KDSPProxy::KreadProxyDSPValueFromNetwork()
{
    if (kqueueDSPCommand (K_DSP_PROXY_READ))
        return true;

    KUtility::KwriteLog (K_LOG_ERROR, "KDSPProxy->KreadProxyDSPValueFromNetwork: Cannot get processor.");
    return false;
}

bool KDSPProxy::kqueueDSPCommand (int code)
{
    // Held until the processor has started: the console may release the pool meanwhile.
    const auto pool = KProxyProcessorPool::KholdInstance();
    auto* processor = pool ? pool->KgetProxyProcessor() : nullptr;
    if (processor == nullptr)
        return false;

    // Held before the thread exists, so that the release pass cannot delete the proxy
    // between queueing and the start of the command.
    KaddReference();
    processor->KsetRemoteCommand (this, code, {});
    if (processor->KstartRemoteCommand())
        return true;

    KremoveReference();
    return false;
}

void KDSPProxy::KbeginRemoteCommand()
{
}

void KDSPProxy::KendRemoteCommand()
{
    KremoveReference();
}

bool KDSPProxy::KprocessRemoteCommand (int, int, const juce::Array<juce::var>&)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KDSPProxy->KprocessRemoteCommand: DSPProxy does not support this calling method!");
    return false;
}

bool KDSPProxy::KprocessRemoteCommandsInOrder (int, const std::vector<KRemoteCommand>&)
{
    // The reference that a queued command of this proxy carries is taken only by its own queue.
    KUtility::KwriteLog (K_LOG_ERROR, "KDSPProxy->KprocessRemoteCommand: DSPProxy does not support this calling method!");
    return false;
}

bool KDSPProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    if (! values.isEmpty())
        return KBaseProxy::KperformRemoteCommand (code, values);

    if (code == K_DSP_PROXY_READ)
    {
        kDSPRead();
        return true;
    }

    if (code == K_DSP_PROXY_WRITE)
    {
        kDSPWrite();
        return true;
    }

    KUtility::KwriteLog (K_LOG_ERROR, "KDSPProxy->KperformRemoteCommand: DSPProxy does not support this calling method!");
    return false;
}

bool KDSPProxy::kDSPWrite()
{
    return false;
}

bool KDSPProxy::kDSPRead()
{
    return false;
}

void KDSPProxy::KobtainDSPWriteCommandString (juce::var, juce::String& commandString)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KDSPProxy::KobtainDSPWriteCommandString: obtain string method not defined yet!");
    commandString = {};
}

void KDSPProxy::KobtainDSPReadCommandString (juce::String& commandString)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KDSPProxy::KobtainDSPReadCommandString: obtain string method not defined yet!");
    commandString = {};
}

void KDSPProxy::kpaceWrite()
{
    const auto timing = KgetTiming();
    const auto last = lastWriteTime.load();
    const auto interval = writeInterval.load();

    if (last != kNoWriteYet)
    {
        const auto now = timing.now();
        // The whole interval, not what is left of it, as devices were paced before.
        if (interval > dspProxyShortestWriteInterval && last + interval > now)
            timing.sleep (interval);
        else if (interval <= dspProxyShortestWriteInterval && last + dspProxyShortestWriteInterval > now)
            timing.sleep (dspProxyShortestWriteInterval);
    }

    lastWriteTime = timing.now();
}

void KDSPProxy::kcompleteWrite()
{
    KgetTiming().sleep (dspProxyPauseAfterWrite);
    if (kfinishTransfer())
        sendChangeMessage();
}

void KDSPProxy::KremoveReference() noexcept
{
    // One read-modify-write: a decrement and a clamp done apart would wipe out a hold taken
    // between them on another thread, and the release pass would then delete a proxy in use.
    int count = referenceCount.load();
    int released = 0;
    do
        released = count > 0 ? count - 1 : 0;
    while (! referenceCount.compare_exchange_weak (count, released));

    if (released < 1)
        dspProxyReleasePending = true;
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
    if (! KBaseProxy::KsetOnlineFlag (isOnline))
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
