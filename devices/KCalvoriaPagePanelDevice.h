#pragma once

#include "compiler/images/KCalvoriaPanelConfig.h"
#include "compiler/images/KCalvoriaPanelImageConfig.h"
#include "devices/KCalvoriaDevice.h"
#include "devices/KCalvoriaPanelSupport.h"
#include "devices/KDeviceTables.h"

/** What the touch and PC panels of the Calvoria family do alike, each with its own kind of
    page, editor, discovered device, proxy and device file: pages with one editor each, the
    control remap before a save, a compile that makes the image list and a push that writes
    the device file into a new panel image and hands both to the panel's proxy (remote command
    17). Never made on its own. Message thread. */
class KCalvoriaPagePanelDevice : public KCalvoriaDevice
{
public:
    /** What tells the two panels apart. */
    struct KPanelKind
    {
        const char* elementName;
        const char* className;
        int pageObjectID;
        const char* pageKind;               ///< in the default child's log line
        int editorObjectID;
        bool (*isPage) (const KBaseObject*);
        bool (*isPanel) (const KPhysicalDevice*);
        bool (*isProxy) (const KBaseProxy*);
        bool collectsImages;                ///< the touch panel sends its page images
        bool pushReleasesImageList;
        const char* fileName;
        KCalvoriaPanelSupport::KDeviceFileFormat format;
    };

    ~KCalvoriaPagePanelDevice() override;

    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** A page of the kind named "Page 1", added; null, logged, when none is made. */
    KBaseObject* KcreateDefaultChild() override;

    /** Panel type 1; one page editor per page of the kind, walking the order indexes up from 0
        and stopping at the first index no child has. True. */
    bool KcreateObjectEditor (KBaseObject* parentView, int& panelType, juce::OwnedArray<KBaseObject>& editors) override;

    /** The page editor of one of the device's pages of the kind; null, logged, otherwise. */
    KBaseObject* KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child) override;

    void KremapControlParameterDevices (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs,
                                        const KDSPTypeTable& dspTypes, const KProtocolDescriptionTable& protocols) override;

    /** Left out (result 1) unless mapped to a panel of the kind; else a new image list
        stamped with the mapped ID, the pages remapped and (touch) their images collected. */
    bool KcompileDevice (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                         const KProtocolDescriptionTable& protocols, bool& mapped, juce::String& mappedDeviceName, bool& online,
                         juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode) override;

    /** Nothing to check: result 0, true. */
    bool KvalidateDevice (juce::uint32& resultCode, juce::String& message) override;

    /** The device file into a new panel image and the upload, then the base's Dante push.
        Not mapped: the message and false. */
    bool KpushDeviceFiles (juce::Array<KPhysicalDevice*>& loadedDevices, bool load, bool skipDanteNames,
                           juce::String& message) override;

    // --- steps the console device shares for the panels linked to it ---

    /** The control remap of every control page among the children; false at the first page
        that fails. */
    static bool KremapPageControls (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                                    const KProtocolDescriptionTable& protocols, const juce::Array<KBaseObject*>& children,
                                    int& resultCode, juce::String& errorText);

    /** The images of every control page among the children into the image list; false at the
        first page that fails and without an image list. */
    static bool KcollectPageImages (const juce::Array<KBaseObject*>& children, KCalvoriaPanelImageConfig* imageList,
                                    int& resultCode, juce::String& errorText);

    const KCalvoriaPanelConfig::Ptr& KgetPanelImage() const noexcept { return panelImage; }
    const KCalvoriaPanelImageConfig::Ptr& KgetImageList() const noexcept { return imageList; }

protected:
    KCalvoriaPagePanelDevice (KPhysicalDevice* physicalDevice, const KPanelKind& kind, KDeviceChildTable childTags);

    /** Writes the device file of the kind to the target. */
    bool ksaveDeviceFile (const juce::File& target);

    /** The upload of the kind's command 17 to a panel of the kind. */
    static bool kloadPanelConfig (const KPanelKind& kind, const juce::String& deviceName, KPhysicalDevice* mappedDevice,
                                  KCalvoriaPanelConfig* panelImage, KCalvoriaPanelImageConfig* imageList,
                                  juce::Array<KPhysicalDevice*>& loadedDevices, juce::String& errorText);

private:
    const KPanelKind& kind;
    KCalvoriaPanelConfig::Ptr panelImage;
    KCalvoriaPanelImageConfig::Ptr imageList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaPagePanelDevice)
};
