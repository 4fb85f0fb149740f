#include "discovery/KPembraPhysicalDevice.h"

#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPKelvanNetlist.h"
#include "compiler/images/KDSPKelvanPreset.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "proxies/KPembraDSPDeviceProxy.h"

bool KPembraDSPPhysicalDevice::KloadCompiledImages (KDSPKelvanNetlist* netlist, KDSPKelvanPreset* preset, KDSPKelvanSchematic* schematic,
                                                    KDSPKelvan3rdPartyControlConfig* thirdParty, bool hasTapviewDevices,
                                                    const juce::String& deviceName, const juce::String& projectFilePath, bool force)
{
    auto* proxy = dynamic_cast<KPembraDSPDeviceProxy*> (KgetProxy());
    if (proxy == nullptr || netlist == nullptr || preset == nullptr || schematic == nullptr || thirdParty == nullptr)
        return false;

    // The schematic image comes before the preset here, as the proxy reads them.
    const juce::Array<juce::var> values { juce::var (netlist), juce::var (schematic), juce::var (preset), juce::var (thirdParty),
                                          juce::var (hasTapviewDevices), juce::var (deviceName), juce::var (projectFilePath) };
    const int command = force ? KPembraDSPDeviceProxy::kForceLoadImagesCommand : KPembraDSPDeviceProxy::kLoadImagesCommand;
    if (! proxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, command, values))
        return false;

    KsetStateOffline();
    return true;
}
