#pragma once

#include "devices/KBaseDevice.h"
#include "model/io/KModuleConnectivityComponent.h"

/** A project device whose points are laid out by its model definition (the module
    connectivity part, first) rather than by IO cards, and which is a project device (the
    device base, second): the second family's devices that are not card-based and the third
    platform's. It keeps the mapping in its element, maps again on load, and marks itself
    modified, climbing to its parent, when a mapping changes. Never made on its own. Message
    thread. */
class KModuleBasedDevice : public KModuleConnectivityComponent,
                           public KBaseDevice
{
public:
    /** A new device is 200 by 300; mapped to the discovered device when one is given. */
    explicit KModuleBasedDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KModuleBasedDevice() override;

    /** The module part's initialisation; a new device keeps its size. */
    void KobjectInitialize() override;

    /** The connectivity load; then, for a stored ID above 0, the mapping (found or not: true). */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The module attributes, then the two mapping attributes (the device is not looked up). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The device's own component ID, which the components inside it receive. */
    juce::uint16 KgetOwnerDeviceID() override;

    /** The base's mapping; a mapping that took place marks the device modified. */
    bool KmapPhysicalDevice (juce::uint64 deviceID) override;

    /** The base's unmapping, marking the device modified. */
    bool KunmapPhysicalDevice() override;

    // The manufacturer of the device part.
    using KBaseDevice::KgetManufacturer;

protected:
    /** The device's element of that tag around what the module part writes; false at the
        first failed write. */
    bool KsaveModuleDeviceElement (juce::OutputStream& stream, const char* tag, int a, int b, int c);

    /** The modified flag set, climbing to the parent. */
    void KmarkDeviceModified();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KModuleBasedDevice)
};
