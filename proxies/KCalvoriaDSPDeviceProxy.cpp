#include "proxies/KCalvoriaDSPDeviceProxy.h"

#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "proxies/KCalvoriaCurrentValueBlock.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "services/KCalvoriaService.h"

#include <new>

namespace
{
    bool calvoriaDspFail (const juce::String& text)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, text);
        return false;
    }

    /** Netlist data the parameter tables can be read from: a buffer of the family's size
        whose used part covers it whole. */
    bool calvoriaDspNetlistIsValid (const KDSPCalvoriaNetlist& netlist)
    {
        juce::uint32 size = 0;
        return netlist.KgetEntireNetlistBuffer (size) != nullptr && size == KDSPCalvoriaNetlist::kImageSize
            && netlist.KgetUsedLength() == KDSPCalvoriaNetlist::kImageSize;
    }
}

KCalvoriaDSPDeviceProxy::~KCalvoriaDSPDeviceProxy()
{
    kreleaseBoundDSPProxies();
}

void KCalvoriaDSPDeviceProxy::kreleaseBoundDSPProxies()
{
    const juce::ScopedLock sl (dspLock);
    for (auto* proxy : boundDSPProxies)
        if (proxy != nullptr)
            proxy->KremoveReference();
    boundDSPProxies.clearQuick();
    boundDSPProxies.minimiseStorageOverheads();
}

int KCalvoriaDSPDeviceProxy::KgetBoundDSPProxyCount() const
{
    const juce::ScopedLock sl (dspLock);
    return boundDSPProxies.size();
}

bool KCalvoriaDSPDeviceProxy::kapplyDeviceCurrentValueToDSPProxy (const juce::uint8* block, juce::uint32 size)
{
    auto* manager = KDSPProxyManager::KgetInstance();
    if (manager == nullptr)
        return calvoriaDspFail ("KCalvoriaDSPDeviceProxy->kapplyDeviceCurrentValueToDSPProxy: Cannot obtian DSP Proxy manager");
    if (! calvoriaDspNetlistIsValid (netlist))
        return calvoriaDspFail ("KCalvoriaDSPDeviceProxy->kapplyDeviceCurrentValueToDSPProxy: Invalid Netlist Data");

    const auto deviceID = KgetDeviceID64();
    const auto result = KCalvoriaCurrentValueBlock::KwalkBlock (block, size, netlist,
                                                               [this, manager, deviceID] (KDSPKelvanParameterID& identifier,
                                                                                          juce::uint32 value, juce::uint32)
    {
        // The netlist names the parameter on its own device ID; the values belong to this one.
        identifier.KsetDevicePhysicalID (deviceID);
        if (! manager->KhasDSPProxy (deviceID, &identifier))
        {
            auto* proxy = manager->KgetDSPProxy (deviceID, &identifier);
            if (proxy == nullptr)
                return;

            // Each proxy the device's values reach is held once, so that the release pass
            // keeps it while this device lives.
            const juce::ScopedLock sl (dspLock);
            if (! boundDSPProxies.contains (proxy))
            {
                boundDSPProxies.add (proxy);
                proxy->KaddReference();
            }
        }
        manager->KsetDSPProxyValue (&identifier, (int) value);
    });

    switch (result)
    {
        case KCalvoriaCurrentValueBlock::KWalkResult::wrongSize:
            return calvoriaDspFail ("KCalvoriaDSPDeviceProxy->kapplyDeviceCurrentValueToDSPProxy: Current Value block of wrong size:"
                                    + juce::String (block == nullptr ? 0 : size));
        case KCalvoriaCurrentValueBlock::KWalkResult::notEnabled:
            return calvoriaDspFail ("KCalvoriaDSPDeviceProxy->kapplyDeviceCurrentValueToDSPProxy: Current Preset Value not enabled");
        case KCalvoriaCurrentValueBlock::KWalkResult::walked:
            break;
    }
    return true;
}

bool KCalvoriaDSPDeviceProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    if (values.isEmpty())
    {
        switch (code)
        {
            case kOfflineCommand:
                if (auto* manager = KDSPProxyManager::KgetInstance())
                    manager->KsetDeviceDSPProxiesOnline (KgetDeviceID64(), false);
                return true;
            case kReadCurrentValueCommand:
                return kreadDeviceCurrentValue();
            default:
                break;
        }
    }
    else if (values.size() == 1 && code == kRecallPresetCommand)
    {
        return KCalvoriaService::KgetInstance().KsendDevicePresetRecallRequest (KgetDeviceIDRecord(), (int) values.getReference (0));
    }
    return KDeviceProxy::KperformRemoteCommand (code, values);
}

bool KCalvoriaDSPDeviceProxy::kreadDeviceCurrentValue()
{
    // Test and set in one step, so that two reads started at once cannot both pass.
    bool expected = false;
    if (! currentValueReadBusy.compare_exchange_strong (expected, true))
        return true;

    if (! loadingInProgress.load())
    {
        stepCount = 1;
        stepsDone = 0;
    }

    std::unique_ptr<juce::uint8[]> block (new (std::nothrow) juce::uint8[KCalvoriaCurrentValueBlock::kBlockSize]);
    const bool result = block != nullptr
                     && KCalvoriaService::KgetInstance().KreadPresetBlockFromDevice (KgetDeviceIDRecord(), block.get())
                     && kapplyDeviceCurrentValueToDSPProxy (block.get(), KCalvoriaCurrentValueBlock::kBlockSize);

    loadingInProgress = false;
    stepCount = 0;
    stepsDone = 0;
    currentValueReadBusy = false;
    return result;
}
