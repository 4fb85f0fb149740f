#pragma once

#include "discovery/KPhysicalDevice.h"

/** The discovered device of the Calvoria family and the base of the Pembra family's
    discovered devices. So far its kinds exist for the type tests of project devices; the
    family's answers, requests and firmware work come with the family's discovered devices. */
class KCalvoriaPhysicalDevice : public KPhysicalDevice
{
public:
    explicit KCalvoriaPhysicalDevice (KDeviceProxy* proxy);

    /** From the status flags of the proxy's identity record: 0 when flag 0x8 is set (the
        firmware does not match), else 1 when flag 0x4 is set, else 2 (also when the proxy has
        no record); 0 without a proxy. */
    int KgetDeviceFlagState() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaPhysicalDevice)
};

/** A discovered Calvoria DSP processor. Its requests need the proxy to be a
    KCalvoriaDSPDeviceProxy and answer false, or the empty text, without one. */
class KCalvoriaDSPPhysicalDevice : public KCalvoriaPhysicalDevice
{
public:
    using KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice;

    /** Starts the load of a compiled design: remote command 14 when the flag is set, 13
        otherwise, on a pooled thread, with the images in the order netlist, schematic,
        preset, 3rd-party configuration, then the text. The command holds its own
        references, so the caller may release the images at once. When it started the
        device's state becomes 3 (KsetStateOffline) and the answer is true. */
    bool KloadProjectToDevice (juce::ReferenceCountedObject* netlist, juce::ReferenceCountedObject* preset,
                               juce::ReferenceCountedObject* schematic, juce::ReferenceCountedObject* thirdParty,
                               const juce::String& text, bool flag);

    /** Remote command 21 with the preset number; true when it started. */
    bool KrequestPresetRecall (juce::uint16 presetNumber);

    /** NETLIST_HASH and SCHEMATIC_HASH of the proxy's identity record when that is a
        KCalvoriaDeviceID; empty otherwise. */
    juce::String KgetNetlistHash() const;
    juce::String KgetSchematicHash() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDSPPhysicalDevice)
};

/** A discovered Calvoria mini panel. */
class KCalvoriaMiniPhysicalDevice : public KCalvoriaPhysicalDevice
{
public:
    using KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaMiniPhysicalDevice)
};

/** A discovered Calvoria touch panel. */
class KCalvoriaTouchPhysicalDevice : public KCalvoriaPhysicalDevice
{
public:
    using KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaTouchPhysicalDevice)
};

/** A discovered Calvoria PC panel. */
class KCalvoriaPCPhysicalDevice : public KCalvoriaPhysicalDevice
{
public:
    using KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaPCPhysicalDevice)
};

/** A discovered Calvoria site master; its proxy takes the web files (remote command 20). */
class KCalvoriaSMPhysicalDevice : public KCalvoriaPhysicalDevice
{
public:
    using KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaSMPhysicalDevice)
};
