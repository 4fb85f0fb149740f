#include "discovery/KCalvoriaPhysicalDevice.h"

#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KDeviceID.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/KDeviceProxy.h"

namespace
{
    constexpr int kCalvoriaPhysicalDeviceWidth = 250;
    constexpr int kCalvoriaPhysicalDeviceHeight = 120;

    constexpr juce::uint32 kCalvoriaFirmwareMismatchFlag = 0x8;
    constexpr juce::uint32 kCalvoriaSecondFlagStateFlag = 0x4;

    /** The family record of a device whose proxy is a DSP proxy of the family; else null. */
    const KCalvoriaDeviceID* calvoriaDSPRecordOf (const KPhysicalDevice& device)
    {
        if (dynamic_cast<KCalvoriaDSPDeviceProxy*> (device.KgetProxy()) == nullptr)
            return nullptr;
        return dynamic_cast<const KCalvoriaDeviceID*> (device.KgetDeviceIDRecord());
    }
}

KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice (KDeviceProxy* deviceProxy) : KPhysicalDevice (deviceProxy)
{
    KsetComponentSizeAndPosition (0, 0, kCalvoriaPhysicalDeviceWidth, kCalvoriaPhysicalDeviceHeight);
}

int KCalvoriaPhysicalDevice::KgetDeviceFlagState() const
{
    if (KgetProxy() == nullptr)
        return 0;

    auto* record = KgetDeviceIDRecord();
    const auto flags = record != nullptr ? record->KgetStatusFlags() : 0u;

    if ((flags & kCalvoriaFirmwareMismatchFlag) != 0)
        return 0;

    return (flags & kCalvoriaSecondFlagStateFlag) != 0 ? 1 : 2;
}

//==============================================================================
bool KCalvoriaDSPPhysicalDevice::KloadProjectToDevice (juce::ReferenceCountedObject* netlist, juce::ReferenceCountedObject* preset,
                                                       juce::ReferenceCountedObject* schematic, juce::ReferenceCountedObject* thirdParty,
                                                       const juce::String& text, bool flag)
{
    auto* dspProxy = dynamic_cast<KCalvoriaDSPDeviceProxy*> (KgetProxy());
    if (dspProxy == nullptr)
        return false;

    const juce::Array<juce::var> arguments { juce::var (netlist), juce::var (schematic), juce::var (preset),
                                             juce::var (thirdParty), juce::var (text) };
    const int code = flag ? KCalvoriaDSPDeviceProxy::kLoadDesignWithFlagCommand : KCalvoriaDSPDeviceProxy::kLoadDesignCommand;
    if (! dspProxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, code, arguments))
        return false;

    KsetStateOffline();
    return true;
}

bool KCalvoriaDSPPhysicalDevice::KrequestPresetRecall (juce::uint16 presetNumber)
{
    auto* dspProxy = dynamic_cast<KCalvoriaDSPDeviceProxy*> (KgetProxy());
    return dspProxy != nullptr
        && dspProxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, KCalvoriaDSPDeviceProxy::kRecallPresetCommand,
                                            { juce::var ((int) presetNumber) });
}

juce::String KCalvoriaDSPPhysicalDevice::KgetNetlistHash() const
{
    auto* record = calvoriaDSPRecordOf (*this);
    return record != nullptr ? record->KgetNetlistHash() : juce::String();
}

juce::String KCalvoriaDSPPhysicalDevice::KgetSchematicHash() const
{
    auto* record = calvoriaDSPRecordOf (*this);
    return record != nullptr ? record->KgetSchematicHash() : juce::String();
}
