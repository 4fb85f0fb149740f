#pragma once

#include "compiler/images/KCalvoriaMiniPanelConfig.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "devices/KCalvoriaDevice.h"
#include "devices/KCalvoriaPanelSupport.h"

class KCalvoriaMiniPhysicalDevice;

/** A mini panel of the Calvoria family in a project: one mini page (MINI_PANEL, 130008) made
    from the compiled-in design that the model's CHILD names, one mini-page editor (220005) for
    it, and the load into a discovered mini panel: the compile fills the mini-panel image from
    the pages and makes the schematic image, the push writes "PanelSchematic.xml" (XML type 6,
    options 0, 0, 0) into the schematic image and sends both (remote command 18). Every push
    releases both images, also when the device is not mapped.
    Element CALPANEL_MINI_DEVICE. Message thread. */
class KCalvoriaMiniDevice : public KCalvoriaDevice
{
public:
    explicit KCalvoriaMiniDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KCalvoriaMiniDevice() override;

    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** A mini page loaded from the design the model's CHILD names, added; null, logged, when
        there is no such model, design or page (a page that failed to load is not added). */
    KBaseObject* KcreateDefaultChild() override;

    /** Panel type 0; one mini-page editor for the first child when it is a mini page (false
        when the factory makes none); without one the log line and false. */
    bool KcreateObjectEditor (KBaseObject* parentView, int& panelType, juce::OwnedArray<KBaseObject>& editors) override;

    /** The mini-page editor of one of the device's mini pages; null, logged, otherwise. */
    KBaseObject* KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child) override;

    /** Left out (result 1) unless mapped to a mini panel; else both images made new and the
        pages compiled into the mini-panel image. A failed page compile releases both. */
    bool KcompileDevice (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                         const KProtocolDescriptionTable& protocols, bool& mapped, juce::String& mappedDeviceName, bool& online,
                         juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode) override;

    /** Nothing to check: result 0, true. */
    bool KvalidateDevice (juce::uint32& resultCode, juce::String& message) override;

    /** Needs both images of the compile; the device file into the schematic image and the
        upload, then the base's Dante push. */
    bool KpushDeviceFiles (juce::Array<KPhysicalDevice*>& loadedDevices, bool load, bool skipDanteNames,
                           juce::String& message) override;

    /** Writes "PanelSchematic.xml" to the target; clears the modified flag. */
    bool KsaveMiniPanelDeviceXML (const juce::File& target);

    // --- the steps the console device shares for the panels linked to it ---

    /** A mini page (130008) for the parent, read from the compiled-in design of that file
        name; null for an empty name or a design that is missing or does not read. */
    static std::unique_ptr<KBaseObject> KmakeMiniPage (KBaseObject* parent, const juce::String& designFileName);

    static bool KcompileMiniPages (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                                   const KProtocolDescriptionTable& protocols, const juce::Array<KBaseObject*>& children,
                                   const juce::String& deviceName, KPhysicalDevice* mappedDevice, KCalvoriaMiniPanelConfig* panelImage,
                                   int& resultCode, juce::String& errorText);

    static bool KloadMiniPanelConfigToDevice (const juce::String& deviceName, KPhysicalDevice* mappedDevice,
                                              KCalvoriaMiniPanelConfig* panelImage, KDSPKelvanSchematic* imageList,
                                              juce::Array<KPhysicalDevice*>& loadedDevices, juce::String& errorText);

    const KCalvoriaMiniPanelConfig::Ptr& KgetPanelImage() const noexcept { return panelImage; }
    const KDSPKelvanSchematic::Ptr& KgetImageList() const noexcept { return imageList; }

private:
    void kreleaseImages();

    KCalvoriaMiniPanelConfig::Ptr panelImage;
    KDSPKelvanSchematic::Ptr imageList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaMiniDevice)
};
