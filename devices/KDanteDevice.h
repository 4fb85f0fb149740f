#pragma once

#include "devices/KPembraBaseDevice.h"

class KGenericProtocolDefinition;
class KLuaDeviceDriverDefinition;
class KObjectDefinition;
class KObjectDefinitionLibrary;

/** A device on a Dante audio network. Its audio travels as Dante channels, so the network
    counts of its master card follow what the mapped Dante device reports; its control side,
    when it has one, is a generic protocol (CTL_DRIVER_TYPE 0) or a Lua driver (1) named by
    CTL_PCOL, whose device-level values the device keeps as its attribute data (DEV_ATTR
    children of its element) and registers for its control IP when it is pushed. Its default
    pages come from a compiled-in design or a page file (CHILD), or from the Lua driver's
    cached file. A new one is 250 by 120. Message thread. */
class KDanteDevice : public KPembraBaseDevice
{
public:
    static constexpr int kNoControlProtocol = 9999999;
    static constexpr int kGenericProtocolDriver = 0;
    static constexpr int kLuaDriver = 1;

    explicit KDanteDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KDanteDevice() override;

    // --- component operations ---

    /** The card device's initialisation; the master card's network counts are then shown
        (properties 107 and 108). */
    void KobjectInitialize() override;

    /** The card device's load (mapping included); then the attribute data is made from the
        definition when missing and replaced by the element's DEV_ATTR children (none: an
        empty list). False only when the card part fails. */
    bool KloadXML (const juce::XmlElement& element) override;

    /** DANTE_DEVICE around what the card part writes, with the attribute data's DEV_ATTR
        elements last; false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** Gives the master card these counts: network audio (index 1) in and out, and the
        interface count (input index 6; a negative one is the mapped device's). */
    virtual void KsetDanteChannelConfig (juce::int32 interfaceCount, juce::uint32 networkInputs, juce::uint32 networkOutputs);

    // --- device operations ---

    /** A display (215000) for every page child in display order 0, 1, 2 ... up to the first
        order no child has, into the panels. True. */
    bool KcreateObjectControlPanel (KBaseObject* parentView, int& value, juce::OwnedArray<KBaseObject>& panels) override;

    /** The default pages, added as children; the last page added. Null without definition,
        pages, or when a page cannot be read (logged; the pages before it stay). */
    KBaseObject* KcreateDefaultChild() override;

    /** True without a configuration map; else the mapped device's proxy's online flag. */
    bool KisMappedDeviceOnline() override;

    /** The Dante tile, whatever the definition says. */
    juce::int32 KgetNetworkViewGUIObjectID() override;

    /** The attribute data, made on first use from the protocol's or driver's device
        parameters; null while the definition has none. */
    KDeviceGenericParameterID* KgetDeviceAttributeData() override;

    /** The attribute data: the device-level values of the generic protocol or Lua driver
        that drives the device, which its generic controls carry. */
    const KDeviceGenericParameterID* KgetGenericProtocolData() override;

    /** The device parameters of the protocol or driver; null without one. */
    const std::vector<std::unique_ptr<KGenericProtocolParameter>>* KgetDeviceAttributeList() override;

    /** Switch the mapped Dante device's channel of every network-audio point on or off,
        numbered in point order. True. */
    bool KsetDanteChannelsOn (juce::int32& resultCode, juce::String& message) override;
    bool KsetDanteChannelsOff (juce::int32& resultCode, juce::String& message) override;

    /** The card device's push, then, with a control map and a control IP, the registration
        of the protocol or Lua driver for that IP. False when either refuses; the message
        holds their texts. */
    bool KpushDeviceFiles (juce::Array<KPhysicalDevice*>& monitoredDevices, bool load, bool skipDanteNames,
                           juce::String& message) override;

    /** The mapped device's new channel counts: inputs and outputs of the network audio. */
    void KdanteChannelCountChanged (juce::int32 inputCount, juce::int32 outputCount) override;

protected:
    /** The generic protocol or Lua driver that CTL_PCOL names for the driver type; null when
        the definition names none of that type. */
    KGenericProtocolDefinition* KgetControlProtocolDefinition() const;
    KLuaDeviceDriverDefinition* KgetControlDriverDefinition() const;

private:
    /** The definition that CTL_PCOL names in the library, when CTL_DRIVER_TYPE is that type. */
    KObjectDefinition* kgetControlDefinition (int driverType, const KObjectDefinitionLibrary& library) const;

    KBaseObject* kcreateLuaDriverPages (int driverID);

    /** A page for every element, in order; the last page added. Null, with the line logged,
        at the first page that cannot be made or read (the pages before it stay). */
    KBaseObject* kaddPages (const juce::Array<const juce::XmlElement*>& elements, const char* failureLine);
    bool kswitchChannels (juce::int32 on);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDanteDevice)
};
