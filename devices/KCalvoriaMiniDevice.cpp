/*
 * Makes one mini page from a compiled-in design, gives it an editor, and takes it to a mapped mini
 * panel in two stages. The compile makes two images and fills the panel image from the pages; the
 * push writes the device file into the other image, uploads both and then runs the base push. The
 * images are the state shared between the stages, so a push that finds either one missing fails.
 * The page making, page compile and upload steps are static and take all they need as arguments,
 * so another device can run them with its own children and images.
 */
#include "devices/KCalvoriaMiniDevice.h"

#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KDeviceReportLines.h"
#include "devices/KDeviceTables.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "foundation/KLogger.h"
#include "foundation/KResources.h"
#include "project/KControlPanelMiniContainer.h"
#include "proxies/KCalvoriaDeviceProxy.h"

namespace
{
    constexpr int miniDevicePageObjectID = 130008;
    constexpr int miniDeviceEditorObjectID = 220005;
    constexpr int miniDeviceEditorPanelType = 0;
    // Goes out together with a true return: the device is left out, which does not count as a
    // failed compile.
    constexpr juce::uint32 miniDeviceNotMapped = 1;
    constexpr juce::uint16 miniDeviceSchematicProjectValue = 1000;

    // A null object gives false, because dynamic_cast of null is null. Callers can pass the result
    // of a child lookup without testing it first.
    bool miniDeviceIsPage (const KBaseObject* object)
    {
        return dynamic_cast<const KControlPanelMiniContainer*> (object) != nullptr;
    }

    // Null both for no device and for a device of another type, so one null test in the caller
    // covers both cases.
    KCalvoriaMiniPhysicalDevice* miniDevicePanel (KPhysicalDevice* device)
    {
        return dynamic_cast<KCalvoriaMiniPhysicalDevice*> (device);
    }
}

KCalvoriaMiniDevice::KCalvoriaMiniDevice (KPhysicalDevice* physicalDevice) : KCalvoriaDevice (physicalDevice)
{
    KsetAcceptedChildTags (KDeviceTables::KgetChildTags (KDeviceChildTable::miniPanel));
}

KCalvoriaMiniDevice::~KCalvoriaMiniDevice() = default;

bool KCalvoriaMiniDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KsaveCardDeviceElement (stream, "CALPANEL_MINI_DEVICE", a, b, c);
}

KBaseObject* KCalvoriaMiniDevice::KcreateDefaultChild()
{
    auto* definition = KgetPembraDefinition();
    // A missing definition and a design that does not load both end as a null page, so they share
    // the one log line below.
    auto page = definition != nullptr ? KmakeMiniPage (this, definition->KgetChild()) : nullptr;
    if (page == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaMiniDevice::KcreateDefaultChild: Error creating child mini panel");
        return nullptr;
    }

    // Ownership moves to the device here; the caller gets a plain pointer that it must not delete.
    return KaddChild (std::move (page));
}

// The parent is only handed to the factory here. The caller must add the page to its children
// itself, or the page is destroyed with the returned pointer.
std::unique_ptr<KBaseObject> KCalvoriaMiniDevice::KmakeMiniPage (KBaseObject* parent, const juce::String& designFileName)
{
    if (designFileName.isEmpty())
        return nullptr;

    // The factory's raw pointer gets an owner at once, so each early return below also deletes a
    // page that has the wrong type or did not load.
    std::unique_ptr<KBaseObject> page (KcreateObject (miniDevicePageObjectID, parent, nullptr));
    auto* miniPage = dynamic_cast<KControlPanelMiniContainer*> (page.get());
    if (miniPage == nullptr || ! miniPage->KloadContainerXMLFromResource (KUtility::KgetResourceNameFromFileName (designFileName)))
        return nullptr;

    return page;
}

bool KCalvoriaMiniDevice::KcreateObjectEditor (KBaseObject* parentView, int& panelType, juce::OwnedArray<KBaseObject>& editors)
{
    // Set before the checks, so the caller gets the panel type even when the result is false.
    panelType = miniDeviceEditorPanelType;

    // Only the child at index 0 is looked at. A mini page behind a child of another kind is not
    // found, and the call fails.
    auto* first = KgetChild (0);
    if (! miniDeviceIsPage (first))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaMiniDevice::KcreateObjectEditor: Not able to obtain mini panel for device");
        return false;
    }

    std::unique_ptr<KBaseObject> editor (KcreateObject (miniDeviceEditorObjectID, parentView, first));
    if (editor == nullptr)
        return false;

    // The array deletes what it holds, so the unique_ptr has to give up the editor here; with
    // get() it would be deleted twice.
    editors.add (editor.release());
    return true;
}

KBaseObject* KCalvoriaMiniDevice::KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child)
{
    return kcreateChildEditor (miniDeviceEditorObjectID, parentView, child, miniDeviceIsPage,
                               "KCalvoriaMiniDevice->KcreateObjectEditorForChild: Child not found!");
}

bool KCalvoriaMiniDevice::KcompileDevice (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs,
                                          const KDSPTypeTable& dspTypes, const KProtocolDescriptionTable& protocols,
                                          bool& mapped, juce::String& mappedDeviceName, bool& online, juce::uint32& loadMode,
                                          juce::String& message, juce::uint32& resultCode)
{
    auto* panel = miniDevicePanel (KgetMappedPhysicalDevice());
    // A mapped ID alone is not enough: the physical device must also be there and be a mini panel.
    // The other output arguments keep the caller's values on this path, and images from an earlier
    // compile stay in place.
    if (KgetMappedDeviceID() == 0 || panel == nullptr)
    {
        mapped = false;
        resultCode = miniDeviceNotMapped;
        return true;
    }

    mapped = true;
    mappedDeviceName = panel->KgetDeviceName();
    loadMode = 0;

    // Assigning new images drops this device's references to those of an earlier compile, so
    // nothing from that compile is mixed into this one.
    panelImage = new KCalvoriaMiniPanelConfig();
    panelImage->KsetDeviceID (KgetMappedDeviceID());
    imageList = new KDSPKelvanSchematic();
    imageList->KsetDeviceID (KgetMappedDeviceID(), {}, miniDeviceSchematicProjectValue);

    // The page compile works with an int and the interface with a juce::uint32. The code starts
    // with the caller's value and is copied back before the result is tested, so a failing page's
    // code reaches the caller too.
    auto code = (int) resultCode;
    const bool compiled = KcompileMiniPages (deviceIDs, dspDeviceIDs, dspTypes, protocols, KCalvoriaPanelSupport::KgetChildList (*this),
                                             KgetName(), panel, panelImage.get(), code, message);
    resultCode = (juce::uint32) code;
    if (! compiled)
    {
        // A failed page can leave the panel image partly filled. With both images gone, a later
        // push to a mapped device reports that there is no compiled data instead of sending the
        // rest.
        kreleaseImages();
        return false;
    }

    // Only ever raised, never cleared: for an offline panel the caller's value stands, so the
    // caller must set it beforehand.
    if (panel->KisDeviceOnline())
        online = true;

    return true;
}

bool KCalvoriaMiniDevice::KvalidateDevice (juce::uint32& resultCode, juce::String&)
{
    resultCode = 0;
    return true;
}

bool KCalvoriaMiniDevice::KpushDeviceFiles (juce::Array<KPhysicalDevice*>& loadedDevices, bool load, bool skipDanteNames,
                                            juce::String& message)
{
    // A local copy, because the upload step below captures it by reference. That step may
    // therefore run only while this method is still running.
    const auto name = KgetName();
    if (! KisMapped())
    {
        kreleaseImages();
        KDeviceReportLines::KappendNotMapped (message, name);
        return false;
    }

    // The images are made by the compile, not here, and a push gives them up. A second push
    // therefore needs another compile first.
    if (panelImage == nullptr || imageList == nullptr)
    {
        kreleaseImages();
        KDeviceReportLines::KappendFailure (message, KDeviceReportLines::kNoCompiledDataRow, name);
        return false;
    }

    KCalvoriaPanelSupport::KPushSteps steps;
    steps.fileName = "PanelSchematic.xml";
    steps.saveFailedMessage = KDeviceReportLines::kDesignNotSavedRow;
    steps.recreateFile = false;
    steps.write = [this] (const juce::File& file) { return KsaveMiniPanelDeviceXML (file); };
    // The file's bytes go into the schematic image. The panel image already has its content from
    // the page compile, so the hash step here concerns the schematic image alone.
    steps.allocate = [this] (juce::uint32 size) { return imageList->KallocateDataBuffer (size); };
    steps.hash = [this] { imageList->KgenerateHash(); };
    steps.release = [this] { kreleaseImages(); };
    // The upload gets plain pointers from the two members, so the release step must not run before
    // it.
    steps.upload = [this, &name, &loadedDevices, &message]
    {
        return KloadMiniPanelConfigToDevice (name, KgetMappedPhysicalDevice(), panelImage.get(), imageList.get(), loadedDevices, message);
    };

    // The base push runs only after the panel's own files went through; a failure here skips it.
    if (! KCalvoriaPanelSupport::KpushThroughFile (name, KgetMappedDeviceID(), steps, message))
        return false;

    return KPembraBaseDevice::KpushDeviceFiles (loadedDevices, load, skipDanteNames, message);
}

bool KCalvoriaMiniDevice::KsaveMiniPanelDeviceXML (const juce::File& target)
{
    static const KCalvoriaPanelSupport::KDeviceFileFormat format { "KCalvoriaMiniDevice::KsaveMiniPanelDeviceXML: ", 6, 0, 0, 0 };
    return KCalvoriaPanelSupport::KwriteDeviceFile (*this, target, format);
}

bool KCalvoriaMiniDevice::KcompileMiniPages (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs,
                                             const KDSPTypeTable& dspTypes, const KProtocolDescriptionTable& protocols,
                                             const juce::Array<KBaseObject*>& children, const juce::String& deviceName,
                                             KPhysicalDevice* mappedDevice, KCalvoriaMiniPanelConfig* panelImage, int& resultCode,
                                             juce::String& errorText)
{
    // KcompileDevice has already made this test, but the method is static and public, so a call
    // with another device has to be caught here.
    if (miniDevicePanel (mappedDevice) == nullptr)
    {
        KDeviceReportLines::KappendNotMapped (errorText, deviceName);
        return false;
    }


    // Children that are not mini pages are passed over, and an empty list succeeds. The first page
    // that fails ends the loop with the earlier pages already in the image, so the caller has to
    // discard that image.
    for (auto* child : children)
        if (auto* page = dynamic_cast<KControlPanelMiniContainer*> (child))
            if (! page->KcompileMiniPanelConfig (deviceIDs, dspDeviceIDs, protocols, dspTypes, panelImage, resultCode, errorText))
                return false;

    return true;
}

bool KCalvoriaMiniDevice::KloadMiniPanelConfigToDevice (const juce::String& deviceName, KPhysicalDevice* mappedDevice,
                                                        KCalvoriaMiniPanelConfig* panelImage, KDSPKelvanSchematic* imageList,
                                                        juce::Array<KPhysicalDevice*>& loadedDevices, juce::String& errorText)
{
    KCalvoriaPanelSupport::KUpload upload;
    // The checks build on each other: a device of another type gives a null panel, and a null
    // panel gives a null proxy without being asked for one.
    upload.panel = miniDevicePanel (mappedDevice);
    upload.proxy = upload.panel != nullptr ? dynamic_cast<KCalvoriaMiniDeviceProxy*> (upload.panel->KgetProxy()) : nullptr;
    upload.haveImages = panelImage != nullptr && imageList != nullptr;
    upload.hash = [panelImage] { panelImage->KgenerateHash(); };
    upload.command = KCalvoriaDeviceProxy::kLoadMiniPanelConfigCommand;
    upload.refusedMessage = KDeviceReportLines::kLoadNetlistFailedRow;
    // Each var holds a counted reference, so the images live at least as long as these values,
    // even if the device drops its own. The order is the command's argument order: panel image,
    // schematic image, device name, flag. Without both images the list stays empty.
    if (upload.haveImages)
        upload.values = { juce::var (static_cast<juce::ReferenceCountedObject*> (panelImage)),
                          juce::var (static_cast<juce::ReferenceCountedObject*> (imageList)), juce::var (deviceName), juce::var (true) };

    return KCalvoriaPanelSupport::KuploadToPanel (deviceName, upload, loadedDevices, errorText);
}

void KCalvoriaMiniDevice::kreleaseImages()
{
    // Drops this device's references only; an image that a var or another pointer still holds
    // lives on.
    panelImage = nullptr;
    imageList = nullptr;
}
