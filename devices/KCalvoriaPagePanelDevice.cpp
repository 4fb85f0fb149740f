/*
 * Does the common work of panels that are made of pages, with a KPanelKind supplying the names,
 * object IDs, type tests and flags in which the kinds differ. The compile makes a new image list,
 * remaps the devices of the page controls and, for kinds that want it, collects the page images.
 * The push makes the panel image, fills it from the device file and uploads it with the image
 * list. The list must therefore last from the compile to the push, while the panel image is made
 * anew by each push to a mapped device.
 */
#include "devices/KCalvoriaPagePanelDevice.h"

#include "devices/KDeviceReportLines.h"
#include "devices/KDeviceTables.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KLogger.h"
#include "model/KNamedComponent.h"
#include "project/KControlPanelContainer.h"
#include "proxies/KCalvoriaDeviceProxy.h"

namespace
{
    constexpr int pagePanelEditorPanelType = 1;
    // Goes out with a true return, so a panel that is not mapped is left out without failing the
    // compile.
    constexpr juce::uint32 pagePanelNotMapped = 1;
}

KCalvoriaPagePanelDevice::KCalvoriaPagePanelDevice (KPhysicalDevice* physicalDevice, const KPanelKind& panelKind,
                                                    KDeviceChildTable childTags)
    : KCalvoriaDevice (physicalDevice), kind (panelKind)
{
    KsetAcceptedChildTags (KDeviceTables::KgetChildTags (childTags));
}

KCalvoriaPagePanelDevice::~KCalvoriaPagePanelDevice() = default;

bool KCalvoriaPagePanelDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KsaveCardDeviceElement (stream, kind.elementName, a, b, c);
}

KBaseObject* KCalvoriaPagePanelDevice::KcreateDefaultChild()
{
    std::unique_ptr<KBaseObject> page (KcreateObject (kind.pageObjectID, this, nullptr));
    // One test covers two failures: the factory made nothing, or it made an object that cannot be
    // named. In the second case the unique_ptr deletes the object on return.
    auto* named = dynamic_cast<KNamedComponent*> (page.get());
    if (named == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (kind.className) + "::KcreateDefaultChild: Error creating child "
                                                  + kind.pageKind);
        return nullptr;
    }

    // The name is set before the page joins the device, so the page is never a child without it.
    named->KsetName (KDeviceTables::KgetFirstPageName());
    return KaddChild (std::move (page));
}

bool KCalvoriaPagePanelDevice::KcreateObjectEditor (KBaseObject* parentView, int& panelType, juce::OwnedArray<KBaseObject>& editors)
{
    panelType = pagePanelEditorPanelType;

    // Pages after a gap in the order indexes get no editor.
    int order = 0;
    while (auto* child = KgetChildByOrder (order))
    {
        if (! kind.isPage (child))
            continue;

        std::unique_ptr<KBaseObject> editor (KcreateObject (kind.editorObjectID, parentView, child));
        // A page whose editor cannot be made is passed over and the result is still true, so the
        // array can hold fewer editors than there are pages.
        if (editor != nullptr)
            editors.add (editor.release());
    }

    return true;
}

KBaseObject* KCalvoriaPagePanelDevice::KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child)
{
    // Kept in a local variable because toRawUTF8 points into the string, which has to outlive the
    // call below.
    const auto notFound = juce::String (kind.className) + "->KcreateObjectEditorForChild: Child not found!";
    return kcreateChildEditor (kind.editorObjectID, parentView, child, [this] (KBaseObject* c) { return kind.isPage (c); },
                               notFound.toRawUTF8());
}

void KCalvoriaPagePanelDevice::KremapControlParameterDevices (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs,
                                                              const KDSPTypeTable& dspTypes, const KProtocolDescriptionTable& protocols)
{
    // The page remap reports nothing that a save could act on.
    int unusedCode = 0;
    juce::String unusedText;
    // The result is dropped as well. A page that fails still ends the remap, so the pages after it
    // keep their present device references.
    KremapPageControls (deviceIDs, dspDeviceIDs, dspTypes, protocols, KCalvoriaPanelSupport::KgetChildList (*this), unusedCode,
                        unusedText);
}

bool KCalvoriaPagePanelDevice::KcompileDevice (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs,
                                               const KDSPTypeTable& dspTypes, const KProtocolDescriptionTable& protocols,
                                               bool& mapped, juce::String& mappedDeviceName, bool& online, juce::uint32& loadMode,
                                               juce::String& message, juce::uint32& resultCode)
{
    auto* panel = KgetMappedPhysicalDevice();
    // The device has to be mapped, present and of this kind. Otherwise only mapped and resultCode
    // are written, and the image list of an earlier compile is left as it is.
    if (KgetMappedDeviceID() == 0 || panel == nullptr || ! kind.isPanel (panel))
    {
        mapped = false;
        resultCode = pagePanelNotMapped;
        return true;
    }

    mapped = true;
    mappedDeviceName = panel->KgetDeviceName();

    // Made new for each compile, so page images from an earlier one cannot carry over. The panel
    // image is not touched here; the push makes it.
    imageList = new KCalvoriaPanelImageConfig();
    imageList->KsetDeviceID (KgetMappedDeviceID());
    imageList->KclearImageList();
    loadMode = 0;

    const auto children = KCalvoriaPanelSupport::KgetChildList (*this);
    auto code = (int) resultCode;
    // The order matters: images are collected only when every page has been remapped. For a PC
    // panel collectsImages is false, so the bracket is true at once, KcollectPageImages is not
    // called and the list stays empty.
    const bool compiled = KremapPageControls (deviceIDs, dspDeviceIDs, dspTypes, protocols, children, code, message)
                          && (! kind.collectsImages || KcollectPageImages (children, imageList.get(), code, message));
    // Copied back before the test, so the caller also gets the code of the page that failed.
    resultCode = (juce::uint32) code;
    if (! compiled)
        return false;

    // An offline panel leaves the flag as it was, so one flag can gather the answer over several
    // devices.
    if (panel->KisDeviceOnline())
        online = true;

    return true;
}

bool KCalvoriaPagePanelDevice::KvalidateDevice (juce::uint32& resultCode, juce::String&)
{
    // Written even though nothing is checked, so a code left in the variable by an earlier step
    // does not pass for this device's result.
    resultCode = 0;
    return true;
}

bool KCalvoriaPagePanelDevice::KpushDeviceFiles (juce::Array<KPhysicalDevice*>& loadedDevices, bool load, bool skipDanteNames,
                                                 juce::String& message)
{
    const auto name = KgetName();
    if (! KisMapped())
    {
        KDeviceReportLines::KappendNotMapped (message, name);
        return false;
    }

    // Made here and not in the compile, because its content is the device file that the steps
    // below write and read into its buffer.
    panelImage = new KCalvoriaPanelConfig();
    panelImage->KsetDeviceID (KgetMappedDeviceID());

    KCalvoriaPanelSupport::KPushSteps steps;
    steps.fileName = kind.fileName;
    steps.saveFailedMessage = KDeviceReportLines::kPanelConfigNotSavedRow;
    steps.recreateFile = true;
    steps.write = [this] (const juce::File& file) { return ksaveDeviceFile (file); };
    steps.allocate = [this] (juce::uint32 size) { return panelImage->KallocateDataBuffer (size); };
    steps.hash = [this] { panelImage->KgenerateHash(); };
    // The panel image goes after each push, the image list only for kinds that ask for it. A kind
    // that keeps the list can push again without a new compile.
    steps.release = [this]
    {
        panelImage = nullptr;
        if (kind.pushReleasesImageList)
            imageList = nullptr;
    };
    // If no compile has made the image list, a null pointer is passed on and kloadPanelConfig
    // marks the images as missing. The name and the other references are valid only during this
    // call.
    steps.upload = [this, &name, &loadedDevices, &message]
    {
        return kloadPanelConfig (kind, name, KgetMappedPhysicalDevice(), panelImage.get(), imageList.get(), loadedDevices, message);
    };

    // On failure the base push is skipped, so it runs only for a panel that got its own files.
    if (! KCalvoriaPanelSupport::KpushThroughFile (name, KgetMappedDeviceID(), steps, message))
        return false;

    return KPembraBaseDevice::KpushDeviceFiles (loadedDevices, load, skipDanteNames, message);
}

bool KCalvoriaPagePanelDevice::KremapPageControls (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs,
                                                   const KDSPTypeTable& dspTypes, const KProtocolDescriptionTable& protocols,
                                                   const juce::Array<KBaseObject*>& children, int& resultCode, juce::String& errorText)
{

    // Children that are not control panel pages are passed over, and an empty list succeeds. The
    // first failure ends the loop, but pages handled before it stay remapped.
    for (auto* child : children)
        if (auto* page = dynamic_cast<KControlPanelContainer*> (child))
            if (! page->KremapControlDevices (deviceIDs, dspDeviceIDs, protocols, dspTypes, resultCode, errorText))
                return false;

    return true;
}

bool KCalvoriaPagePanelDevice::KcollectPageImages (const juce::Array<KBaseObject*>& children, KCalvoriaPanelImageConfig* imageList,
                                                   int& resultCode, juce::String& errorText)
{
    // This failure leaves resultCode and errorText untouched, so a caller that passes no list has
    // to report it itself.
    if (imageList == nullptr)
        return false;

    // All pages add to the same list. After a failure it holds the images of the pages before the
    // failing one.
    for (auto* child : children)
        if (auto* page = dynamic_cast<KControlPanelContainer*> (child))
            if (! page->KsaveImageFiles (*imageList, resultCode, errorText))
                return false;

    return true;
}

bool KCalvoriaPagePanelDevice::ksaveDeviceFile (const juce::File& target)
{
    return KCalvoriaPanelSupport::KwriteDeviceFile (*this, target, kind.format);
}

// Static, so the panel kind comes in as an argument and the mapped device and images need not
// belong to a device of this class.
bool KCalvoriaPagePanelDevice::kloadPanelConfig (const KPanelKind& kind, const juce::String& deviceName, KPhysicalDevice* mappedDevice,
                                                 KCalvoriaPanelConfig* panelImage, KCalvoriaPanelImageConfig* imageList,
                                                 juce::Array<KPhysicalDevice*>& loadedDevices, juce::String& errorText)
{
    KCalvoriaPanelSupport::KUpload upload;
    // The device is tested against the kind first, and only a panel that passes is asked for its
    // proxy. A device of another kind therefore leaves both null.
    upload.panel = mappedDevice != nullptr && kind.isPanel (mappedDevice) ? mappedDevice : nullptr;
    upload.proxy = upload.panel != nullptr && kind.isProxy (upload.panel->KgetProxy()) ? upload.panel->KgetProxy() : nullptr;
    upload.haveImages = panelImage != nullptr && imageList != nullptr;
    upload.hash = [panelImage] { panelImage->KgenerateHash(); };
    upload.command = KCalvoriaDeviceProxy::kLoadPanelConfigCommand;
    upload.refusedMessage = KDeviceReportLines::kLoadPanelConfigFailedRow;
    // The vars hold counted references, which keep both images alive for as long as the values
    // exist. The order is panel image, image list, device name; without both images no values are
    // set.
    if (upload.haveImages)
        upload.values = { juce::var (static_cast<juce::ReferenceCountedObject*> (panelImage)),
                          juce::var (static_cast<juce::ReferenceCountedObject*> (imageList)), juce::var (deviceName) };

    return KCalvoriaPanelSupport::KuploadToPanel (deviceName, upload, loadedDevices, errorText);
}
