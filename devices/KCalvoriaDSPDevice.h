#pragma once

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPCalvoriaPreset.h"
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "devices/KCalvoriaDevice.h"
#include "devices/KDSPBaseDevice.h"
#include "devices/KSchematicDeviceOperations.h"

class KCalvoriaDSPPhysicalDevice;
class KProjectContainer;
class KSchematicContainer;

/** A DSP processor of the second family placed in a project: one schematic as its child, the
    definition's limits copied into it, element CALVORIA_DEVICE.

    Loading a project into the hardware compiles the schematic into four reference-counted
    images (netlist, preset table, schematic file, 3rd-party control configuration), decides
    from the hashes the processor reports whether the design must be loaded at all, and the
    push hands the images to the mapped processor. The device holds the images from a
    successful compile to the next push, which releases them whatever it gives; a failed
    compile releases them at once. Message thread. */
class KCalvoriaDSPDevice : public KCalvoriaDevice,
                           public KDSPBaseDevice
{
public:
    /** The four images of one compile: all absent, or all made by the same compile. */
    struct KCompiledImages
    {
        KDSPCalvoriaNetlist::Ptr netlist;
        KDSPCalvoriaPreset::Ptr preset;
        KDSPKelvanSchematic::Ptr schematic;
        KDSPCalvoria3rdPartyControlConfig::Ptr thirdParty;

        void Krelease()
        {
            netlist = nullptr;
            preset = nullptr;
            schematic = nullptr;
            thirdParty = nullptr;
        }
    };

    explicit KCalvoriaDSPDevice (KPhysicalDevice* physicalDevice = nullptr);

    /** Releases the images, then the device part. */
    ~KCalvoriaDSPDevice() override;

    // --- component operations ---

    /** The card device's load; false when it fails; then the definition's limits into the
        schematics. */
    bool KloadXML (const juce::XmlElement& element) override;

    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** A point of the schematic's IO modules was relabelled: the device's own point of the
        same direction takes the label, by the same index or, with matchByType, as the n-th
        of the same type (n the given point's index); the device then sends its change
        notification. False for a point that is no IO point, an in-out point or no such
        device point. */
    bool KupdateDeviceIOPointLabel (KComponent* sender, KIO* point, KComponent* source, bool matchByType,
                                    const juce::String& label) override;

    /** One of the device's own points was relabelled: the schematic's IO module point of the
        same type, direction and rank among that type takes the label. True in every case. */
    bool KupdateModuleIOPointLabel (KComponent* sender, KIO* point, KComponent* source, const juce::String& label) override;

    // Requests of the device's schematics for the project, passed up with the device's own
    // component ID in place of the one given.
    bool KisDeviceNameFree (juce::uint16 deviceComponentID, const juce::String& name) override;
    bool KaddDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16 deviceComponentID, juce::uint16 moduleID,
                                      const juce::String& controlName) override;
    bool KremoveDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16 deviceComponentID, juce::uint16 moduleID) override;

    // --- device operations ---

    /** Layout 0 and one schematic editor (220001) when the first child is a schematic;
        otherwise a log line and false. */
    bool KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors) override;

    /** The schematic editor of a schematic child of this device; else a log line and null. */
    KBaseObject* KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child) override;

    /** A schematic from the compiled-in document the definition's CHILD names, added and
        given the definition's limits; null, logged, when there is none. */
    KBaseObject* KcreateDefaultChild() override;

    bool KisDSPDevice() override { return true; }

    /** Not mapped to a processor of the family: result 1, true, nothing compiled. Otherwise
        the schematic is compiled into new images for the mapped device, and, when that
        device is online, the load mode is 1 when it already runs this netlist, schematic
        and all 70 presets, else 2. False, with no images held, when the compile fails. */
    bool KcompileDevice (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                         const KProtocolDescriptionTable& protocols, bool& mapped, juce::String& mappedDeviceName, bool& online,
                         juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode) override;

    /** The memory figures of every schematic; false at the first failure. */
    bool KvalidateDevice (juce::uint32& resultCode, juce::String& message) override;

    /** True: KvalidateDevice places every schematic. */
    bool KvalidatesSchematics() override { return true; }

    /** Hands the compiled images to the mapped processor and then the Dante names; the
        images are released whatever happens. */
    bool KpushDeviceFiles (juce::Array<KPhysicalDevice*>& monitoredDevices, bool load, bool skipDanteNames,
                           juce::String& message) override;

    /** Once the mapped processor is online, every schematic reads its current values back;
        false at the first failure. True in every other case. */
    bool KgoOnline (juce::int32& resultCode, juce::String& message) override;

    // --- shared with the console device ---

    /** The compile once the device is mapped to a processor of the family: new images that
        replace the held ones, the project's presets in them, the schematic compiled and,
        when the processor is online, the load mode: 1 when it reports this netlist, this
        schematic and all 70 preset hashes, else 2. Without the project's preset container
        result 2 and no message. On failure the images are released. */
    static bool KgenericCompileProject (KBaseDevice& device, KProjectContainer* project, const juce::String& deviceName,
                                        KCalvoriaDSPPhysicalDevice& processor, KCompiledImages& images, bool& online,
                                        juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode);

    /** Once the processor is online, every schematic child of the device reads its current
        values back; false at the first failure. True in every other case. */
    static bool KgenericGoOnline (KBaseDevice& device, KPhysicalDevice* mappedDevice);

    /** Compiles the first schematic child of the list into the images for the mapped
        processor and reads the saved schematic file into the schematic image. On failure the
        message says why and the images are the caller's to drop; no temporary file is left. */
    static bool KgenericPushProjectToPhysicalDevice (KBaseDevice& device, const juce::String& deviceName,
                                                     KPhysicalDevice* mappedDevice, KDSPKelvanNetlist* netlist,
                                                     KDSPKelvanPreset* preset, KDSPKelvanSchematic* schematic,
                                                     KDSPKelvan3rdPartyControlConfig* thirdParty, juce::uint32& resultCode,
                                                     juce::String& message);

    /** Hands the four images to the mapped processor, which loads them on its own thread;
        the processor joins the monitored list. False, with the message, when it is no
        processor of the family, an image or the schematic is missing, or it refuses. */
    static bool KgenericPushDeviceFiles (KBaseDevice& device, const juce::String& deviceName, KPhysicalDevice* mappedDevice,
                                         KDSPKelvanNetlist* netlist, KDSPKelvanPreset* preset, KDSPKelvanSchematic* schematic,
                                         KDSPKelvan3rdPartyControlConfig* thirdParty,
                                         juce::Array<KPhysicalDevice*>& monitoredDevices, bool load, juce::String& message);

    /** The memory figures of every schematic child of the device; false at the first
        failure, true also without a schematic. */
    static bool KgenericValidateDevice (KBaseDevice& device, juce::uint32& resultCode, juce::String& message);

    /** The definition's panel name, channel counts, DSP type, core count, IO point counts and
        resource limits into the schematic children. Nothing without a definition. */
    void KapplyDefinitionLimits();

    /** Whether the device holds a compile's images (all four, or none). */
    bool KholdsCompiledImages() const noexcept { return images.netlist != nullptr; }

    // --- DSP device answers, on the schematic children ---
    bool KsaveDeviceSchematicXML (const juce::String& path) override;
    bool KloadDeviceSchematicXML (const juce::String& path, juce::String& message) override;
    juce::String KgetModuleNameByID (juce::uint16 moduleID) override;
    juce::String KgetModuleParameterName (juce::uint16 moduleID, int parameterNumber) override;
    void KgetModuleParameterRange (juce::uint16 moduleID, int parameterNumber, double& scaledMax, double& scaledMin,
                                   int& rawMax, int& rawMin, juce::String& unit) override;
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

private:
    /** The device's name as the messages show it. */
    juce::String kgetDeviceName() const;

    KCompiledImages images;

    KSchematicDeviceOperations schematicOperations { *this, this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDSPDevice)
};
