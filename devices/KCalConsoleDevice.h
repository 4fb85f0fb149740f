#pragma once

#include "compiler/images/KCalvoriaMiniPanelConfig.h"
#include "compiler/images/KCalvoriaPanelConfig.h"
#include "compiler/images/KCalvoriaPanelImageConfig.h"
#include "compiler/images/KCalvoriaWebFileListConfig.h"
#include "devices/KCalvoriaBaseDevice.h"
#include "devices/KCalvoriaDSPDevice.h"
#include "devices/KDSPBaseDevice.h"
#include "devices/KSchematicDeviceOperations.h"

#include <functional>

/** A device of the Calvoria library placed in a project, element CALCONSOLE_DEVICE. What it
    is follows from its definition's COMPILE_TYPE, read again on every call: 1 a DSP
    processor (one schematic), 2 a touch panel, 3 a mini panel, 4 a PC panel, 5 a site
    manager, 6 a Pembra control processor; any other type has no kind of its own and every
    kind-specific operation gives its neutral answer.

    The compile makes the kind's images and the device holds them until the next push, which
    releases them whatever it gives; the panel kinds write their device file into a temporary
    file that is read back into an image and deleted on every path. Message thread. */
class KCalConsoleDevice : public KCalvoriaBaseDevice,
                          public KDSPBaseDevice
{
public:
    explicit KCalConsoleDevice (KPhysicalDevice* physicalDevice = nullptr);

    /** Releases every image, then the device part. */
    ~KCalConsoleDevice() override;

    // --- component operations ---

    /** The family initialisation; the device keeps its own size of 250 by 120. */
    void KobjectInitialize() override;

    /** The module device's load and mapping; then the definition's limits and, for a DSP
        device, the 3rd-party control bookkeeping. */
    bool KloadXML (const juce::XmlElement& element) override;

    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** A DSP device's own point follows its schematic's IO module point (as the family's DSP
        device does); false for every other kind. */
    bool KupdateDeviceIOPointLabel (KComponent* sender, KIO* point, KComponent* source, bool matchByType,
                                    const juce::String& label) override;

    /** A DSP device's schematic IO module point follows one of its own points; true. False
        for every other kind. */
    bool KupdateModuleIOPointLabel (KComponent* sender, KIO* point, KComponent* source, const juce::String& label) override;

    // A DSP device passes its schematics' requests up with its own component ID; the other
    // kinds pass nothing and answer false.
    bool KisDeviceNameFree (juce::uint16 deviceComponentID, const juce::String& name) override;
    bool KaddDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16 deviceComponentID, juce::uint16 moduleID,
                                      const juce::String& controlName) override;
    bool KremoveDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16 deviceComponentID, juce::uint16 moduleID) override;

    // --- device operations ---

    /** The kind's children: a schematic from the design CHILD names (1), a page named
        "Page 1" (2, 4, 6), a mini page from CHILD (3), the web server, 3rd-party control and
        scheduler containers (5; the web server returned). Null, logged, when one cannot be
        made; null without a log for the other kinds. */
    KBaseObject* KcreateDefaultChild() override;

    juce::int32 KgetNetworkViewGUIObjectID() override;
    bool KisDSPDevice() override;

    /** The definition's manufacturer; "Kelvan" without a definition. */
    const juce::String& KgetManufacturer() override;

    /** The mapped device's picture, else the definition's, else the default picture. */
    juce::String KgetDeviceImageName() override;

    /** The pages of the panel kinds re-target their controls; what that reports is dropped. */
    void KremapControlParameterDevices (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs,
                                        const KDSPTypeTable& dspTypes, const KProtocolDescriptionTable& protocols) override;

    /** Not mapped: result 1, true. Without a definition or a project: internal error COM0001,
        result 2, false. Otherwise the kind's compile into new images (a failed one releases
        them); the panel kinds report a mapped family device online. */
    bool KcompileDevice (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                         const KProtocolDescriptionTable& protocols, bool& mapped, juce::String& mappedDeviceName, bool& online,
                         juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode) override;

    /** A DSP device checks its schematics' memory; the other kinds have nothing to check. */
    bool KvalidateDevice (juce::uint32& resultCode, juce::String& message) override;

    /** True for a DSP device with its definition, whose KvalidateDevice places every
        schematic. */
    bool KvalidatesSchematics() override;

    /** Hands the compile's images (and, for the panel kinds, the device file) to the mapped
        device, then the family's Dante push. The device holds no image afterwards. */
    bool KpushDeviceFiles (juce::Array<KPhysicalDevice*>& monitoredDevices, bool load, bool skipDanteNames,
                           juce::String& message) override;

    /** A DSP device mapped to an online processor reads its current values back. True in
        every other case. */
    bool KgoOnline (juce::int32& resultCode, juce::String& message) override;

    /** For a DSP device, the definition's panel name, channel counts, DSP type and IO counts
        into every schematic, and its resource limits into the last child when that is a
        schematic. Nothing for the other kinds. */
    void KapplyDefinitionLimits();

    /** The definition's compile type; 0 without a definition of the family. */
    int KgetCompileType() const;

    /** Whether the device holds images of a compile. */
    bool KholdsCompiledImages() const noexcept;

    // --- DSP device answers, on the schematic children; neutral for the other kinds ---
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
    /** How a panel kind's device file is written. */
    struct KDeviceFile
    {
        const char* fileName;
        const char* element;
        int xmlType;
        int flagA;
    };

    bool kcompileKind (int compileType, KProjectContainer& project, KPhysicalDevice& mapped, const KDeviceIDTable& deviceIDs,
                       const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes, const KProtocolDescriptionTable& protocols,
                       bool& online, juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode);

    /** New web-file and image lists, then the site manager's web pages, page images,
        schedules and 3rd-party translations; false at the first step that fails or without
        the three containers. */
    bool kcompileSiteManager (KProjectContainer& project, const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs,
                              const KDSPTypeTable& dspTypes, const KProtocolDescriptionTable& protocols, int& code,
                              juce::String& message);

    /** New panel image and image list stamped with the mapped device ID. */
    void kmakePanelImages (bool withImageList);

    /** The device file into a temporary file, read back through allocate and hash, then the
        upload; false with the message appended when a step fails. */
    bool kpushDeviceFile (const KDeviceFile& file, const std::function<juce::uint8* (juce::uint32)>& allocate,
                          const std::function<void()>& hash, const std::function<bool()>& upload, juce::String& message);

    /** The envelope of the file's XML type around the device's element. */
    bool kwriteDeviceFile (const juce::File& target, const KDeviceFile& file);

    KBaseObject* kaddNamedPage (int objectID);

    void kreleaseImages();

    KCalvoriaDSPDevice::KCompiledImages dspImages;
    KCalvoriaPanelConfig::Ptr panelImage;
    KCalvoriaMiniPanelConfig::Ptr miniPanelImage;
    KCalvoriaPanelImageConfig::Ptr panelImageList;
    KCalvoriaWebFileListConfig::Ptr webFileList;

    KSchematicDeviceOperations schematicOperations { *this, this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalConsoleDevice)
};
