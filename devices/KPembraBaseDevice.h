#pragma once

#include "devices/KBaseDevice.h"
#include "model/cards/KCardConnectivityComponent.h"

#include <functional>

class KDeviceProcessorDefinition;
class KPembraDeviceDefinition;

/** The common base of every card-based project device: its IO points come from IO cards
    (KCardConnectivityComponent, the first part) and it is a project device (KBaseDevice, the
    second part), so the factory and the editors reach it as a component and the project and
    the network code as a device.

    On top of the two parts it keeps the mapping attributes in its element and maps again on
    load, shows manufacturer and model, fills its bill-of-material row with its cards, draws
    its picture and MAC line, exchanges Dante channel labels with the mapped device and answers
    the device questions from its KPembraDeviceDefinition (a definition of another kind gives
    each answer's default; nothing is cached).

    Mapping, unmapping and control-IP changes mark the device modified, which climbs to its
    parent. Message thread only. */
class KPembraBaseDevice : public KCardConnectivityComponent,
                          public KBaseDevice
{
public:
    /** Sizes a new device 200 by 300; mapped to the discovered device when one is given. */
    explicit KPembraBaseDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KPembraBaseDevice() override;

    // --- component operations ---

    /** Sets the map-on-load flag, then the card part's initialisation (the points take the
        system-view element names). */
    void KobjectInitialize() override;

    /** The card part's clone; the mapping is not copied. A clone of another class: a log
        line (the card part is cloned all the same). */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The card part's load; then, when the device was initialised and the stored ID is
        positive as a signed number, the mapping to that device (found or not: true). */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The card attributes, then MAPPED_DEVICE_ID (signed; missing or unparsable: 0) and
        MAPPED_CONTROL_IP. False only when the card part fails. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The card attributes, then MAPPED_DEVICE_ID when not 0 and MAPPED_CONTROL_IP when not
        empty. False at the first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The card properties, then 20 manufacturer and 42 model: the definition's, read-only,
        unless its manufacturer is "Unknown", where the component's own texts (when set) are
        shown and may be edited. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The frame and name, the device picture below the title and, for a device that needs
        mapping, its MAC line. False when a write failed. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    /** Manufacturer and model, the connectivity part's row and connections, then the options
        text of the slot cards and the Dante card ("2 x (A), 1 x (B), 1 x (D)"). */
    void KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                       bool mainItem, int& firstCounter, int& secondCounter) override;

    /** The card part's layout; the points are then worked out, so that the device writes
        and reads them as they are. */
    bool KreConstructIOPointsFromDefinition() override;

    /** The card part's points, then every child of the device. */
    bool KsetModifiedWithChildren (bool flag) override;

    /** A label for one of the device's network-audio outputs passes the Dante rule
        (KcheckDuplicateOutputPoint) first; every label then takes the card part's rule. */
    bool KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label, juce::String& message) override;

    /** The device's own component ID. */
    juce::uint16 KgetOwnerDeviceID() override;

    /** The Dante output rule: for a network-audio output of this device an empty label, or
        one that another network-audio output of the device shows, is refused with its
        message; everything else is accepted here. */
    bool KcheckDuplicateOutputPoint (const KIO& point, const juce::String& label, juce::String& message) const;

    // --- device questions ---

    juce::uint16 KgetDeviceComponentID() override;
    juce::String KgetModelName() override;
    juce::String KgetPhysicalModel() override;
    juce::String KgetProcessorName() override;
    bool KisFixedArchitecture() override;
    bool KhasFixedModules() override;

    /** True, with the message to show, when the text is this device's control IP. */
    bool KisControlIPInUse (const juce::String& ip, juce::String& message) override;

    /** The tile of the definition's device model; without one a warning and the generic
        tile. */
    juce::int32 KgetNetworkViewGUIObjectID() override;

    /** The base's mapping; a mapping that took place marks the device modified. */
    bool KmapPhysicalDevice (juce::uint64 deviceID) override;

    /** The base's unmapping, the control-IP setter and clear, each marking the device
        modified. */
    bool KunmapPhysicalDevice() override;
    bool KsetMappedControlIP (const juce::String& ip) override;
    bool KclearMappedControlIP() override;

    bool KcanExportDesign() override;
    bool KcanImportDesign() override;

    /** CONF_MAP, or a Dante option card fitted on a model that offers one. */
    bool KhasConfigurationMap() override;
    bool KhasControlMap() override;

    /** The mapped Dante device's receive names and transmit labels (or names) into the labels
        of the network-audio points whose Dante index is within the device's counts; the
        counts are handed back. A device without Dante: a warning and nothing. */
    void KupdateDanteIONamesFromPhysicalDevice (juce::int32& receiveCount, juce::int32& transmitCount) override;

    /** The mapped device's picture, else the definition's, else the shared default. */
    juce::String KgetDeviceImageName() override;

    juce::int32 KgetDSPDeviceType() override;

    /** The device's own points of a type and direction (0 input, 1 output, 2 in-out). */
    juce::int32 KgetNumberOfIOPoints (juce::int32 pointType, juce::int32 direction) override;

    juce::uint16 KgetMaxAudioIO() override;
    juce::uint16 KgetMaxNetworkIO() override;
    juce::uint16 KgetMaxLogicIO() override;
    juce::uint16 KgetMaxControlIO() override;
    juce::uint16 KgetMaxTriggerIO() override;
    juce::uint16 KgetMaxReservedIO() override;
    juce::uint16 KgetMaxHWChannel() override;
    juce::uint16 KgetHWModuleID() override;
    juce::uint16 KgetMaxCPUChannel() override;
    juce::uint16 KgetCPUModuleID() override;
    juce::uint16 KgetMaxSysChannel() override;
    juce::uint16 KgetSysModuleID() override;

    /** The target report of a device without DSP: not mapped while it needs mapping, or a
        control map without control IP: result 1 and no target; a control IP only: state 3
        with the IP as target text; mapped: state 0, the mapped device's online flag and
        name. True. */
    bool KcompileDevice (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                         const KProtocolDescriptionTable& protocols, bool& mapped, juce::String& mappedDeviceName, bool& online,
                         juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode) override;

    /** Switches the mapped Dante device's transmit channels of the network-audio outputs on
        (KsetDanteChannelsOn) or off (KsetDanteChannelsOff). True. */
    bool KsetDanteChannelsOn (juce::int32& resultCode, juce::String& message) override;
    bool KsetDanteChannelsOff (juce::int32& resultCode, juce::String& message) override;

    /** The Dante labels and subscriptions of the network-audio points to the mapped Dante
        device, unless skipDanteNames is set; channels beyond the points are cleared. True. */
    bool KpushDeviceFiles (juce::Array<KPhysicalDevice*>& monitoredDevices, bool load, bool skipDanteNames,
                           juce::String& message) override;

    // The manufacturer of the device part ("Unknown" here; the families answer their own).
    using KBaseDevice::KgetManufacturer;

    // --- definition answers that are no device operations ---

    /** CTL_PCOL; 9999999 without definition. */
    int KgetControlProtocolID() const;

    /** CTL_DRIVER_TYPE; 0 without definition. */
    int KgetControlDriverType() const;

    /** MAX_PHANTOM; 0 without definition. */
    juce::uint16 KgetMaxPhantomChannels() const;

    /** The flag state of a mapped family device; 2 for a Dante device, else 0. */
    int KgetDeviceFlagState() const;

    /** SERIES_MODEL of the definition; the shared empty list without one. */
    const juce::StringArray& KgetSeriesModelList() const;

    /** Hand a Dante latency setting, or the Dante proxy byte, to the mapped discovered device
        when it carries a Dante proxy or is a Dante device; nothing otherwise. */
    void KsetDanteLatency (juce::int32 latency, juce::int32 second, juce::uint64 value);
    void KsetDanteProxyFlag (juce::uint8 flag);

    /** Whether the device was initialised and so maps again when it is loaded. */
    bool KisMapOnLoad() const noexcept { return mapOnLoad; }

protected:
    /** The device's definition when it is a KPembraDeviceDefinition, else null. */
    KPembraDeviceDefinition* KgetPembraDefinition() const;

    /** The size of a new device of the family levels and of the other makers' devices. */
    static constexpr int kDeviceLevelWidth = 250;
    static constexpr int kDeviceLevelHeight = 120;

    /** The device's element of that tag around what the card part writes and then what the
        class adds inside it (writeChildren, when given); false at the first failed write. */
    bool KsaveCardDeviceElement (juce::OutputStream& stream, const char* tag, int a, int b, int c,
                                 const std::function<bool()>& writeChildren = {});

    /** The page file of that name in the "ThirdPartyControlScreen" folder of the application
        data folder; none when the folder is not absolute or the name would reach outside it
        (the name comes from a definition, which users may install). */
    static juce::File KgetControlScreenFile (const juce::String& childName);

    /** Makes a control page (130020) with this device as parent, reads it from the element
        and adds it as a child. The page; null, with nothing added, when it cannot be made or
        read. */
    KBaseObject* KaddControlPage (const juce::XmlElement& element);

    /** The size of a new device, kept through its initialisation (which would otherwise put
        the sizable part's default back). Set by the constructors. */
    void KsetDefaultSize (int width, int height);

private:
    const KDeviceProcessorDefinition* kgetProcessor() const;

    /** The component's modified flag set, climbing to its parent. */
    void kmarkModified();

    /** The network-audio points of one side, in point order. */
    juce::Array<KIO*> kgetNetworkAudioPoints (bool inputs) const;

    bool kswitchDanteChannels (juce::int32 on);

    bool mapOnLoad = false;
    int defaultWidth = 0;
    int defaultHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraBaseDevice)
};
