#pragma once

#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "devices/KDSPBaseDevice.h"
#include "devices/KPembraDevice.h"
#include "devices/KSchematicDeviceOperations.h"

class KCANControllerContainer;
class KControlSchematicContainer;
class KPembraControlDevice;
class KPembraDeviceDefinition;
class KSchematicContainer;

/** A DSP processor of the first family placed in a project. It takes the project-wide roles
    web interface, scheduler and project controller (WEB_OPTION, SCHEDULE_OPTION,
    CONTROLLER_OPTION, written only when on), keeps the component IDs of the panel devices it
    drives (TAPVIEW_ID; 65535 stands for its embedded control device) and knows whether its
    roles still wait for the project to choose them. Its DSP device answers (presets,
    3rd-party entries, module lookups, design export and import) walk its schematics.
    Element PEMBRA_DSP_DEVICE. Message thread. */
class KPembraDSPDevice : public KPembraDevice,
                         public KDSPBaseDevice
{
public:
    /** Inspector rows of the two roles a model may offer. */
    static constexpr int kSchedulerProperty = 166;
    static constexpr int kControllerProperty = 167;

    /** The Tapview entry that stands for the device's embedded control device. */
    static constexpr juce::uint16 kEmbeddedTapviewID = 65535;

    explicit KPembraDSPDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KPembraDSPDevice() override;

    /** Roles off and waiting for the project to choose them, Tapview lists empty and the CAN
        controller deleted, then the card device's initialisation; a model with CAN then gets
        a new CAN controller. */
    void KobjectInitialize() override;

    /** The card device's clone; a clone of this class also takes the three roles, a copy of
        the embedded control device with its pages (re-addressed to the clone) and, for a
        model with CAN, a clone of the CAN controller in place of its own. The Tapview list
        stays the target's, normalised, and the project resolves its devices' lists again. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The card device's load; the 3rd-party control count and names recounted over the
        schematics read; the first PEMBRA_CONTROL_DEVICE element, made through the
        factory from its DEF_ID, becomes the embedded control device (re-addressed to this
        device; one that cannot be read, or whose DEF_ID makes no control device, fails the
        load: written back under another element it would be lost on the next read); then the Tapview list normalised; a model with CAN reads its
        CAN controller from the CAN_CONTROLLER element (the last one when there are several),
        and a controller that cannot be read fails the load. */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The card attributes, then the three roles (on only for "TRUE") and the Tapview IDs
        (blank-, tab- or line-separated decimals, kept as 16 bits). The roles count as read. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The card attributes, then each role that is on as "TRUE" and the Tapview IDs other
        than the embedded device's (none when no other is left). */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The element: the card device's attributes, points and configurable master card, then
        the embedded control device, then the CAN controller of a model with CAN; false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The card device's rows, then the scheduler and controller rows of a model that offers
        the role: "Enable as Master" when on, "Disable" when off. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The card device's rows first. The role rows switch a role on for exactly the text
        "Enable as Master": a device of a project takes it from the project's other devices
        (asking first when one holds it; the scheduler is refused while the project has a site
        manager), so at most one device holds each role. False when nothing changed, also for
        a device outside a project. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    bool KisDSPDevice() override { return true; }

    // Requests addressed to a device climb to the project with this device's component ID in
    // place of the one given (modules of its schematics know no device); the defaults
    // without a parent.
    bool KisDeviceNameFree (juce::uint16 deviceComponentID, const juce::String& name) override;
    KDeviceData* KgetDeviceData (juce::uint16 deviceComponentID) override;
    bool KaddDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16 deviceComponentID, juce::uint16 moduleID,
                                      const juce::String& controlName) override;
    bool KremoveDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16 deviceComponentID, juce::uint16 moduleID) override;

    /** The card device's points and children, then the embedded control device, which is
        no child, so that a save leaves no part of the processor marked. */
    bool KsetModifiedWithChildren (bool flag) override;

    /** The card device's drawing, then, centred across the device near its bottom edge, a
        grey 90 by 15 box with its text for each role the model offers and the device holds:
        "Project Controller" first, the next box 17 units higher. False when a write failed. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    /** A changed role marks the device modified, which reaches the project. */
    void KsetWebOption (bool on);
    void KsetScheduleOption (bool on);
    void KsetControllerOption (bool on);
    bool KisWebOption() const noexcept { return webOption; }
    bool KisScheduleOption() const noexcept { return scheduleOption; }
    bool KisControllerOption() const noexcept { return controllerOption; }

    /** True from initialisation until the roles are read from a file: the project then
        chooses them when it takes the device. */
    bool KareOptionsPending() const noexcept { return optionsPending; }

    /** The component IDs of the driven panel devices, in order. */
    const juce::Array<juce::uint16>& KgetTapviewIDList() const noexcept { return tapviewIDs; }
    void KsetTapviewIDList (const juce::Array<juce::uint16>& ids) { tapviewIDs = ids; }

    /** The driven devices resolved from the ID list, one entry per ID, null where none is
        found (not owned). */
    const juce::Array<KBaseDevice*>& KgetTapviewDevices() const noexcept { return tapviewDevices; }

    /** With an embedded control device the list holds its entry (put first when missing);
        without one its first entry goes. */
    void KnormaliseTapviewIDList();

    /** Schematic editor object ID. */
    static constexpr int kSchematicEditorObjectID = 220001;

    /** One editor (layout code 0): a schematic editor for the first schematic, made through
        the factory with the parent view as parent and the schematic as argument, appended to
        the list (owned by the caller). False, with a log line, without a schematic; false
        also when the factory makes no editor. */
    bool KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors) override;

    /** A schematic editor for a schematic child of this device (owned by the caller); null,
        with a log line, for anything else. */
    KBaseObject* KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child) override;

    /** The first schematic's setting (its sampling-rate code); 0 without a schematic. */
    juce::int32 KgetSampleRateMode() override;

    /** A slot card changed: the first schematic puts the card's module into that slot. */
    void KslotCardChanged (int slotNumber, int cardModuleID, int numberOfPoints) override;

    /** An option card changed: unless the model's architecture is fixed, the first schematic
        puts the card's module into the option's network slot (Dante 31, network control 33,
        network logic 34) with the point count. */
    void KdanteCardChanged (int cardModuleID, int pointCount) override;
    void KnetworkControlCardChanged (int cardModuleID, int pointCount) override;
    void KnetworkLogicCardChanged (int cardModuleID, int pointCount) override;

    /** Network slots of the option cards in the schematic. */
    static constexpr int kDanteSlot = 31;
    static constexpr int kNetworkControlSlot = 33;
    static constexpr int kNetworkLogicSlot = 34;

    /** A schematic IO module's point was relabelled: the device point it stands for takes
        the label and tells its listeners. The point names it by behaviour (inputs or
        outputs) and number, which with matchByType counts only the device's points of its
        type and behaviour. False when no device point matches. */
    bool KupdateDeviceIOPointLabel (KComponent* sender, KIO* point, KComponent* source, bool matchByType,
                                    const juce::String& label) override;

    /** One of the device's input or output points was relabelled: the point of the first
        schematic's IO card modules that stands for it (found by the point's type, side and
        place among the device's points of that type and side) takes the label. Other
        points, and a device without schematic, change nothing. True. */
    bool KupdateModuleIOPointLabel (KComponent* sender, KIO* point, KComponent* source, const juce::String& label) override;

    /** The design of a newly placed device: a schematic read from the compiled-in document
        that the model's CHILD names, added as a child and given the model's limits; then, as
        the model allows, its network cards (Dante unless the Dante card is the user's
        option, network control and network logic when the model has them and its design is
        not fixed) and, for a model whose modules are not fixed, the preset trigger card.
        The Dante card is the model's default for the schematic's setting (the first one for
        a setting beyond the three rates), and the device's Dante point count is kept within
        that board's range. Answers the schematic (owned by the device); null, with a log
        line and no child, when there is no model, no CHILD or no such document. */
    KBaseObject* KcreateDefaultChild() override;

    /** The preset trigger card's module, its slot (the one that takes ordinary cards among
        the network slots) and its point count. */
    static constexpr int kPresetTriggerCardObjectID = 65520;
    static constexpr int kPresetTriggerSlot = 32;
    static constexpr int kPresetTriggerPoints = 8;

    /** The device's layout of its points from its cards; when that succeeds, the model's
        limits reach every schematic again (KapplyDeviceLimits). */
    bool KreConstructIOPointsFromDefinition() override;

    /** Hands the model's limits to every schematic child: the system components' channel
        counts, the DSP type with the processor's core count (1 without processor) and the
        processor's resource limits and sample rates (MIPS 0 without processor). Nothing for
        a device without its model's definition. */
    void KapplyDeviceLimits();

    /** The CAN controller (owned by the device), or null. */
    KCANControllerContainer* KgetCANController() const noexcept { return canController.get(); }
    void KdeleteCANController();

    /** Deletes the embedded control device, if any; a resolved Tapview entry that stood
        for it becomes null rather than point at a deleted device. */
    void KdeleteEmbeddedControlDevice();

    /** The embedded control device (owned by the device), or null. */
    KPembraControlDevice* KgetEmbeddedControlDevice() const noexcept { return embeddedControlDevice.get(); }

    // --- controllers: the driven panel devices (the Tapview lists) seen as control devices ---

    /** Whether the device is among the resolved driven devices. */
    bool KisControlledBy (const KBaseDevice* device) const;

    /** Whether both Tapview lists hold an entry. */
    bool KhasControlDevices() const;

    /** Unlinks a control device: its resolved entry and its component ID leave the two
        Tapview lists (together, so they stay in step), the change is announced and the
        device marked modified. False, with nothing changed, for a device that is not a
        control device, is not among the resolved devices, or whose ID is not listed. */
    bool KremoveControlDevice (KBaseDevice* device);

    /** The CAN flag of the model's definition; false without one. */
    bool KhasCANOption() const;

    /** Rebuilds the driven-device list in ID order: the embedded entry gives the embedded
        control device, another ID the device of the parent container with that component
        ID, null where there is none. */
    void KresolveTapviewDevices();

    // --- DSP device answers ---
    // "Each schematic" is each schematic child in child order; other children are passed over.

    /** Exports the design: the first child, which must be a schematic, copied without its
        slot and network card modules, then the embedded control device, in the XML envelope
        (type 1), saved onto the path through a temporary file of its own beside it. False,
        logged, when a step fails; the path then keeps what it held. */
    bool KsaveDeviceSchematicXML (const juce::String& path) override;

    /** The schematic of an exported design: a copy of the first child, when that is a
        schematic, without slot and network card modules, belonging to no device; else null. */
    std::unique_ptr<KSchematicContainer> KmakeDesignSchematic();

    /** The design file's content as the export writes it: the envelope around the design
        schematic and the embedded control device; false at the first failed write. */
    bool KwriteDesignXML (juce::OutputStream& stream, KSchematicContainer& design);

    /** Imports a design written by the export: the file's schematic, which must be a
        processor design (DSP type 1), replaces every child; the device's limits, a default
        project preset, its own slot, Dante, network and preset-trigger cards, its sampling
        rate (warning with the unsuitable modules), the file's control device as the embedded
        one, the 3rd-party entries recounted and the Tapview lists resolved again. On a
        refusal the message is replaced, false, and the device is left as it was. */
    bool KloadDeviceSchematicXML (const juce::String& path, juce::String& message) override;

    /** Lookups in the first child when it is a schematic (empty or untouched otherwise). */
    juce::String KgetModuleNameByID (juce::uint16 moduleID) override;
    juce::String KgetModuleParameterName (juce::uint16 moduleID, int parameterNumber) override;
    void KgetModuleParameterRange (juce::uint16 moduleID, int parameterNumber, double& scaledMax, double& scaledMin,
                                   int& rawMax, int& rawMin, juce::String& unit) override;

    /** Offline every schematic applies the preset; true. On the device: true and nothing sent
        when not mapped to a processor; false without its DSP proxy; otherwise the proxy's
        answer to the queued command 21 with the preset number. */
    bool KrecallPreset (bool online, juce::uint16 presetID) override;
    bool KisPresetExist (juce::uint16 presetID) override;
    bool KhasThirdPartyControls() override;
    bool KsetCurrentValueToPreset (juce::uint16 presetID) override;
    bool KcopyPreset (juce::uint16 sourceID, juce::uint16 destinationID) override;
    bool KremovePreset (juce::uint16 presetID) override;
    bool KisThirdPartyControlNameFree (const juce::String& name) override;
    void KcountThirdPartyControls (int& counter) override;
    void KcollectThirdPartyControlNames() override;
    void KcollectThirdPartyControls (juce::Array<KDSP3rdPartyConfig*>& table) override;
    void KcollectPresetValues (juce::uint16 presetID, KModulePreset::ValueList& list) override;
    juce::int32 KgetThirdPartyControlCount() override;
    bool KaddThirdPartyControl (juce::uint16 moduleID, juce::int64 parameterKey, const juce::String& controlName) override;
    bool KremoveThirdPartyControl (juce::uint16 moduleID, juce::int64 parameterKey) override;

    // --- compile and push (KPembraDSPDeviceLoad.cpp) ---

    /** State values the compile reports: the processor runs another sampling rate, or holds
        another design than the compiled one. */
    static constexpr juce::uint32 kStateOtherSchematicSetting = 4;
    static constexpr juce::uint32 kStateOtherDesign = 2;

    /** Compiles the device against the processor it is mapped to. Unmapped (or mapped to
        another kind): not mapped, result 1, true. Otherwise mapped with the processor's
        name; without project, preset container or model definition result 2 and false.
        Then new netlist, preset, schematic and 3rd-party images replace the held ones: the
        named project presets 0 to 199, the control-logic parameters of a project controller,
        the schematic compile, the TapviewConfig.xml file, the roles and the IO-card table.
        A failure releases the images. For an online processor, online is set and the
        state becomes 4 when its sampling rate differs from the schematic's (nothing is
        hashed then), 2 when the netlist, schematic, Tapview or any preset hash differs.
        The images stay until the push. */
    bool KcompileDevice (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                         const KProtocolDescriptionTable& protocols, bool& mapped, juce::String& mappedDeviceName, bool& online,
                         juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode) override;

    /** Completes the netlist with the network routing tables, the generic protocols
        (ControlGenericProtocol.xml) and the installed drivers of a project controller, hands
        the images to the processor's proxy (command 14 with load set, else 13), releases
        them whatever happened, then runs the card device's Dante push. False, with a line
        appended to the message, when the device is not mapped, has no images or no
        schematic, when the protocol file could not be written whole, or when the processor
        refuses the load. */
    bool KpushDeviceFiles (juce::Array<KPhysicalDevice*>& monitoredDevices, bool load, bool skipDanteNames,
                           juce::String& message) override;

    /** Brings every schematic's resource figures up to date for this device
        (KvalidateSchematics over the device's schematics). */
    bool KvalidateDevice (juce::uint32& resultCode, juce::String& message) override;

    /** True: KvalidateDevice places every schematic. */
    bool KvalidatesSchematics() override { return true; }

    /** The memory-usage pass of the schematic compile on each schematic, in order; false
        at the first that fails, with its result code and report lines. */
    bool KvalidateSchematics (const juce::Array<KSchematicContainer*>& schematics, juce::uint32& resultCode, juce::String& message);

    /** Reads the run-time values of an online processor back into every schematic; true
        with nothing done when the device is not mapped to an online processor. */
    bool KgoOnline (juce::int32& resultCode, juce::String& message) override;

    /** Whether the mapped processor's controller (scheduler) differs from this device's
        role: switched on or off otherwise, or both on with another configuration hash than
        the given one. False when not mapped to a processor of the family. */
    bool KisControllerStateDifferent (const juce::String& hash) const;
    bool KisSchedulerStateDifferent (const juce::String& hash) const;

    /** The hash of the held netlist image; empty when none is held. */
    juce::String KgetNetlistHash() const;

    /** The images of the last compile; null before a compile and after the push. */
    KDSPPembraNetlist* KgetCompiledNetlist() const noexcept { return compiledNetlist.get(); }
    KDSPPembraPreset* KgetCompiledPreset() const noexcept { return compiledPreset.get(); }
    KDSPKelvanSchematic* KgetCompiledSchematic() const noexcept { return compiledSchematic.get(); }
    KDSPPembra3rdPartyControlConfig* KgetCompiledThirdPartyConfig() const noexcept { return compiledThirdParty.get(); }

    /** Drops the held images (a proxy still loading keeps its own references). */
    void KreleaseCompiledImages();

    /** ControlGenericProtocol.xml: the envelope (XML type 4) around a LIBRARY element with
        the element of each listed protocol the generic-protocol library holds, in list
        order. Every failed write is logged and writing goes on; false when any failed. */
    static bool KwriteControlGenericProtocolXML (juce::OutputStream& stream, const juce::Array<juce::uint32>& protocols);

    /** The per-device temporary files in the application data folder: the device ID as a
        signed decimal, "temp_" and the name. */
    static juce::File KgetDeviceTemporaryFile (juce::uint64 deviceID, const char* name);

private:
    /** The schematic compile and the two files of a compile: the first schematic child's
        modules checked and compiled into the images, its XML read into the schematic image
        through a temporary file, then TapviewConfig.xml for the Tapview devices and its hash
        (empty without devices). */
    bool KgenericCompileDSPDevice (const juce::String& deviceName, KPhysicalDevice* physicalDevice, KDSPPembraNetlist& netlist,
                                   KDSPPembraPreset& preset, KDSPKelvanSchematic& schematic,
                                   KDSPPembra3rdPartyControlConfig& thirdParty, const juce::Array<KBaseDevice*>& tapviewDevices,
                                   juce::String& tapviewHash, juce::uint32& resultCode, juce::String& message);

    /** Hands the images to the processor and adds it to the monitored devices. */
    bool KgenericPushProjectToPhysicalDevice (const juce::String& deviceName, const juce::String& projectFilePath,
                                              KPhysicalDevice* physicalDevice, bool hasTapviewDevices,
                                              juce::Array<KPhysicalDevice*>& monitoredDevices, bool force, juce::String& message);

    /** The compile's IO-card table of the netlist from the model's definition. */
    void kfillCardTable (KDSPPembraNetlist& netlist) const;

    /** The compile's comparison with an online processor's identity record. */
    void kcompareWithProcessor (KPhysicalDevice& processor, const juce::String& tapviewHash, juce::uint32& loadMode);

    /** The push's network-logic and network-voltage tables. */
    void kwriteRoutingTables (KDSPPembraNetlist& netlist) const;

    /** The push's generic-protocol block and installed-driver text; false when the protocol
        file could not be written whole (nothing of it is then read). */
    static bool kwriteControlLogicData (KDSPPembraNetlist& netlist, const KControlSchematicContainer& controlSchematic,
                                        const juce::File& protocolFile);

    /** Switches a role (0 scheduler, 1 controller) for the inspector; false when nothing
        changed. */
    bool ksetRoleFromProperty (int role, const juce::var& value);

    bool khasCAN() const;

    /** Puts the device's cards into an imported schematic as card modules. */
    void kputBackCards (KSchematicContainer& schematic, const KPembraDeviceDefinition& definition, int setting);

    void kreplaceNetworkCard (int cardModuleID, int slot, int pointCount);

    /** Puts the card module of the IO board of that name into the schematic's network slot;
        nothing for an empty name or one that names no IO board. */
    static void kputNetworkBoard (KSchematicContainer& schematic, const juce::String& boardName, int slot, int pointCount);

protected:
    /** The model's compiled-in schematic (CHILD) added as a child with the model's limits;
        null, with the log line, without model, CHILD or a readable document. */
    KSchematicContainer* kcreateDefaultSchematic (const char* failureLog);

    /** Without a Dante option in the model: the device's Dante count kept within the range of
        the model's Dante card of the schematic's rate (the first beyond the three rates), and
        that card's module in the Dante slot unless the design is fixed. */
    void kputDefaultDanteCard (KSchematicContainer& design, const KPembraDeviceDefinition& definition);

private:
    /** Points an embedded control device's control-logic parameters at this processor, with
        no physical device. */
    void kreaddressEmbeddedControlDevice (KPembraControlDevice& device);

    /** A new CAN controller of this device, null when the factory makes none. */
    std::unique_ptr<KCANControllerContainer> kmakeCANController();

    bool webOption = false;
    bool scheduleOption = false;
    bool controllerOption = false;
    bool optionsPending = false;
    juce::Array<juce::uint16> tapviewIDs;
    juce::Array<KBaseDevice*> tapviewDevices;
    std::unique_ptr<KPembraControlDevice> embeddedControlDevice;
    std::unique_ptr<KCANControllerContainer> canController;
    KSchematicDeviceOperations schematicOperations { *this, this, KSchematicDeviceOperations::KModuleLookup::leadingSchematic };
    KDSPPembraNetlist::Ptr compiledNetlist;
    KDSPPembraPreset::Ptr compiledPreset;
    KDSPKelvanSchematic::Ptr compiledSchematic;
    KDSPPembra3rdPartyControlConfig::Ptr compiledThirdParty;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDSPDevice)
};
