#pragma once

#include "proxies/KPembraDSPDeviceProxy.h"
#include "proxies/KPembraDefaultDesign.h"

/** The proxy of the Vostra processors and amplifiers of the Pembra family ("T4", "T2" and
    the "Orvel" amplifiers), which run a fixed design per model. Besides what a processor
    proxy does, it keeps the model's default design (built from the program's resources),
    marks in the record (flag bit 0x80) whether the device runs another netlist, and loads
    the default design, the model's touch-panel configuration and the product name into a
    device that it finds empty. Its online read reads no presets.

    Threads: as the processor proxy's; the default load runs inside the online read. */
class KPembraVostraDeviceProxy : public KPembraDSPDeviceProxy
{
public:
    explicit KPembraVostraDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context = {});
    ~KPembraVostraDeviceProxy() override;

    /** The processor proxy's, then the model's default design, touch-panel document and
        product name by the record's model name (exactly); another name is logged and leaves
        them as they were. */
    void KsetDeviceDefinitionCache (const KPembraDeviceDefinition* definitionToUse) override;

    /** Configuration, device files, the netlist and schematic that differ (or forced), the
        default-design mark, the default design for an empty device, then the current values. */
    bool kcheckDSPDeviceOnlineAction (bool forceRead, bool readCurrentValues, bool updateCache) override;

    /** Loads the default netlist and schematic, the touch-panel configuration with the
        device's ID, and the product name into the device, then runs the netlist. */
    bool kreloadDefaultNetlistSchematic();

    const KPembraDefaultDesign& KgetDefaultDesign() const noexcept { return defaultDesign; }
    const juce::String& KgetTapviewConfigResource() const noexcept { return tapviewConfigResource; }
    const juce::String& KgetProductName() const noexcept { return productName; }

    /** The touch-panel document with the decimal device ID written at the start of every
        DEVICE_PHYSICAL_ID value. */
    static juce::String KinsertPhysicalID (const juce::String& document, juce::uint64 deviceID);

private:
    KPembraDefaultDesign defaultDesign;
    juce::String tapviewConfigResource;
    juce::String productName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraVostraDeviceProxy)
};
