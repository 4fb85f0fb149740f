#pragma once

#include "proxies/KDeviceProxy.h"

class KPembraDeviceID;

/** The proxy of a discovered processor of the Pembra family. Its identity record is a
    KPembraDeviceID. Commands 13 and 14 load a compiled design (netlist, schematic image,
    preset, 3rd-party configuration, has-Tapview flag, device name, project file path); 13
    lets the proxy skip a netlist and schematic the processor already holds, 14 loads them
    unconditionally. The transfer to the device comes with the proxy's network side; until
    then the codes fall through to the base. */
class KPembraDSPDeviceProxy : public KDeviceProxy
{
public:
    static constexpr int kLoadImagesCommand = 13;
    static constexpr int kForceLoadImagesCommand = 14;
    static constexpr int kLoadImagesValueCount = 7;
    /** Recalls on the processor the preset given as the one value. */
    static constexpr int kRecallPresetCommand = 21;

    explicit KPembraDSPDeviceProxy (std::unique_ptr<KPembraDeviceID> identity);
    ~KPembraDSPDeviceProxy() override;

    /** The identity record as the family's record; null without one. */
    KPembraDeviceID* KgetPembraDeviceID() const;

    /** True when the device reports no password or the local password the console keeps for
        it is the device's; false without a record of the family. */
    bool KisLocalPasswordValid() const;

    /** Keeps the text as the record's local password; true when force is set or the device
        takes it (no device password, or the text is it); false without a record of the
        family. */
    bool KsetLocalPassword (const juce::String& password, bool force);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDSPDeviceProxy)
};
