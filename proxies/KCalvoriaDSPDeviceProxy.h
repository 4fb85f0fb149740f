#pragma once

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPCalvoriaPreset.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "proxies/KDeviceProxy.h"

#include <atomic>

class KDSPProxy;

/** The proxy of a Calvoria DSP processor. Its remote commands 13 and 14 load a compiled
    design (netlist, schematic, preset table, 3rd-party control configuration and the device
    name) into the processor, 21 recalls a preset; the loading routine and its hash checks
    come with the family's proxy manager. It keeps the console's copy of the processor's
    netlist and hands the device's current values to the DSP parameter proxies, holding each
    proxy it reached once until it goes. */
class KCalvoriaDSPDeviceProxy : public KDeviceProxy
{
public:
    using KDeviceProxy::KDeviceProxy;
    ~KCalvoriaDSPDeviceProxy() override;

    /** Remote command codes of this proxy. */
    static constexpr int kLoadDesignCommand = 13;
    static constexpr int kLoadDesignWithFlagCommand = 14;
    static constexpr int kRecallPresetCommand = 21;
    static constexpr int kOfflineCommand = 7;
    static constexpr int kReadCurrentValueCommand = 15;

    /** 7: every DSP parameter proxy of the device goes offline (true); 15: the current-value
        read; 21 with the preset number: the recall, true when the device acknowledged.
        Other codes go to the base. */
    bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override;

    /** Reads the device's current-value block and applies it. A read already running makes
        this one return true at once. Clears the loading flag and both step counters. */
    bool kreadDeviceCurrentValue();

    /** Hands the values of a current-value block (preset number 70 as read from the device)
        to the DSP proxy manager, one per parameter the netlist names. False, changing no
        proxy, without the manager, without valid netlist data, for a block of another size
        than 20992 bytes and when its byte 0 is not 0; each with its log line. */
    bool kapplyDeviceCurrentValueToDSPProxy (const juce::uint8* block, juce::uint32 size);

    /** Lets go of every DSP parameter proxy this proxy holds (the destructor does it too). */
    void kreleaseBoundDSPProxies();

    int KgetBoundDSPProxyCount() const;

    /** The console's copy of the processor's netlist. */
    KDSPCalvoriaNetlist& KgetNetlist() noexcept { return netlist; }

    /** The processor's presets and its schematic document as last read from it; the schematic
        export reads them. */
    KDSPCalvoriaPreset& KgetPreset() noexcept { return preset; }
    KDSPKelvanSchematic& KgetSchematic() noexcept { return schematic; }

private:
    juce::CriticalSection dspLock;
    KDSPCalvoriaNetlist netlist;
    KDSPCalvoriaPreset preset;
    KDSPKelvanSchematic schematic;
    juce::Array<KDSPProxy*> boundDSPProxies;
    std::atomic<bool> currentValueReadBusy { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDSPDeviceProxy)
};
