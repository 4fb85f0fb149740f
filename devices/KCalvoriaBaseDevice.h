#pragma once

#include "devices/KModuleBasedDevice.h"

class KCalvoriaDeviceDefinition;
class KIO;

/** The base of the second family's devices that are not card-based: their points come from
    their model definition (the module connectivity part, first) and they are project devices
    (the device base, second). It answers the device questions from its
    KCalvoriaDeviceDefinition (a definition of another kind counts as none), keeps the mapping
    in its element and maps again on load, makes the editors of its children through the
    object factory, exchanges Dante channel names with the mapped device, checks Dante output
    labels, and fills the bill of materials, the properties and the drawing with its data.

    Mapping, unmapping and control-IP changes mark the device modified, which climbs to its
    parent. Never made on its own. Message thread. */
class KCalvoriaBaseDevice : public KModuleBasedDevice
{
public:
    using KModuleBasedDevice::KModuleBasedDevice;
    ~KCalvoriaBaseDevice() override;

    // --- component operations ---

    /** The module-based initialisation; the points take the system-view element names. */
    void KobjectInitialize() override;

    /** The module part's clone; a clone of another class is logged. The mapping is not
        copied. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The module properties, then manufacturer (20) and model (42). */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The frame and name, always in opaque black, then the device picture below the title. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    /** Manufacturer and model texts, then the connectivity part's row. A null record: a log
        line and nothing else. */
    void KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                       bool mainItem, int& firstCounter, int& secondCounter) override;

    /** The module part's points, then every child of the device. */
    bool KsetModifiedWithChildren (bool flag) override;

    /** A label for one of the device's network-audio outputs passes the Dante rule first;
        every label then takes the connectivity part's rule. */
    bool KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label, juce::String& message) override;

    /** The Dante output rule: an empty label, or one another network-audio output of the
        device shows, is refused with its message; anything else is accepted here. */
    bool KcheckDuplicateOutputPoint (const KIO& point, const juce::String& label, juce::String& message) const;

    /** The device's points do not follow its schematic: nothing to relabel. True. */
    bool KupdateDeviceIOPointLabel (KComponent* sender, KIO* point, KComponent* source, bool matchByType,
                                    const juce::String& label) override;

    // --- device operations ---

    /** The editors of the first child: one for a schematic (220001) or a mini page (220005),
        one per page in display order for PC pages (220004), touch pages and control pages
        (220011). False, logged, for any other first child; false when the single editor is
        not made. */
    bool KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors) override;

    /** The editor of one of the device's children by its class; null, logged, otherwise. */
    KBaseObject* KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child) override;

    juce::uint16 KgetDeviceComponentID() override;
    juce::String KgetModelName() override;
    juce::String KgetPhysicalModel() override;
    juce::String KgetProcessorName() override;
    bool KisFixedArchitecture() override;

    /** True, with the message to show (replacing what it held), when the text is this
        device's control IP (compared with letter case). */
    bool KisControlIPInUse (const juce::String& ip, juce::String& message) override;

    /** The tile of the definition's device model; 410000 without one (logged without a
        definition). */
    juce::int32 KgetNetworkViewGUIObjectID() override;

    /** The base operation; a change that took place marks the device modified. */
    bool KsetMappedControlIP (const juce::String& ip) override;
    bool KclearMappedControlIP() override;

    bool KcanExportDesign() override;
    bool KcanImportDesign() override;
    bool KhasConfigurationMap() override;
    bool KhasControlMap() override;

    /** The mapped Dante device's receive names into the input network-audio ports and its
        transmit names into the output ones, each port by its Dante index below the count and
        the table's length; the two counts are handed back. A pass whose table the device
        does not hand out is skipped. A device without Dante: a warning and nothing. */
    void KupdateDanteIONamesFromPhysicalDevice (juce::int32& receiveCount, juce::int32& transmitCount) override;

    juce::int32 KgetDSPDeviceType() override;

    /** System audio, network audio and system logic inputs and outputs from the definition;
        any other case the base's answer. */
    juce::int32 KgetNumberOfIOPoints (juce::int32 pointType, juce::int32 direction) override;

    juce::uint16 KgetMaxAudioIO() override;
    juce::uint16 KgetMaxNetworkIO() override;
    juce::uint16 KgetMaxLogicIO() override;
    juce::uint16 KgetMaxReservedIO() override;
    juce::uint16 KgetMaxHWChannel() override;
    juce::uint16 KgetHWModuleID() override;
    juce::uint16 KgetMaxCPUChannel() override;
    juce::uint16 KgetCPUModuleID() override;
    juce::uint16 KgetMaxSysChannel() override;
    juce::uint16 KgetSysModuleID() override;

    /** Switches the mapped Dante device's channels of the network-audio outputs on or off. True. */
    bool KsetDanteChannelsOn (juce::int32& resultCode, juce::String& message) override;
    bool KsetDanteChannelsOff (juce::int32& resultCode, juce::String& message) override;

    /** The labels of the network-audio ports to the mapped Dante device where they differ
        from its channel names, the subscriptions of the inputs, and the channels beyond the
        ports cleared. A pass whose table the device does not hand out is skipped. True. */
    bool KpushDeviceFiles (juce::Array<KPhysicalDevice*>& monitoredDevices, bool load, bool skipDanteNames,
                           juce::String& message) override;

protected:
    /** The device's definition when it is a KCalvoriaDeviceDefinition, else null. */
    KCalvoriaDeviceDefinition* KgetCalvoriaDefinition() const;

private:
    /** The network-audio ports of one side, in point order. */
    juce::Array<KIO*> kgetNetworkAudioPorts (bool inputs) const;

    bool kswitchDanteChannels (juce::int32 on);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaBaseDevice)
};
