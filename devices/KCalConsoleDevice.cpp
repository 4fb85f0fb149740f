/*
 * Implements one project device that behaves as the kind its definition names: DSP, touch, PC,
 * mini, site manager or Pembra control. KgetCompileType reads that kind afresh, and the larger
 * methods switch on it to hand the work to the helpers of the matching device class.
 * KcompileDevice fills the image members for the mapped device, and KpushDeviceFiles takes them
 * over, empties the members and sends them, so each push needs a compile before it. The schematic,
 * preset and third-party control calls work for the DSP kind alone and otherwise return a fixed
 * answer or leave their arguments as they were.
 */
#include "devices/KCalConsoleDevice.h"

#include "definitions/KCalvoriaDeviceDefinition.h"
#include "definitions/KDeviceDefinitionTypes.h"
#include "devices/KCalvoriaMiniDevice.h"
#include "devices/KCalvoriaPCDevice.h"
#include "devices/KCalvoriaPanelSupport.h"
#include "devices/KCalvoriaSMDevice.h"
#include "devices/KCalvoriaTouchDevice.h"
#include "devices/KDefaultSchematic.h"
#include "devices/KDeviceReportLines.h"
#include "devices/KDeviceTables.h"
#include "devices/KPembraControlDevice.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KXmlEnvelope.h"
#include "model/KNamedComponent.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"

namespace
{
    constexpr int consoleWidth = 250;
    constexpr int consoleHeight = 120;
    constexpr juce::int32 consoleTileObjectID = 410001;

    // Result codes for the compile and validate steps. Code 1 goes with a return of true, since an
    // unmapped device is skipped and not failed; code 2 goes with a return of false.
    constexpr juce::uint32 consoleNotMapped = 1;
    constexpr juce::uint32 consoleFailure = 2;

    // Number of the message text that KloadDeviceSchematicXML gives when the device is not of the
    // DSP kind.
    constexpr int consoleDesignNotMadeRow = 140;

    // A file the push writes: the flag B of the device text is always 1.
    constexpr int consoleFileLevel = 0;
    constexpr int consoleFileFlagB = 1;

    // The text names KcreateDefaultChild as its source, so a call from another method would log
    // the wrong place.
    void logConsoleChildError (const char* kind)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KCalConsoleDevice::KcreateDefaultChild: Error creating child ") + kind);
    }
}

KCalConsoleDevice::KCalConsoleDevice (KPhysicalDevice* physicalDevice) : KCalvoriaBaseDevice (physicalDevice)
{
    KsetComponentSizeAndPosition (KgetX(), KgetY(), consoleWidth, consoleHeight);
}

KCalConsoleDevice::~KCalConsoleDevice()
{
    kreleaseImages();
}

int KCalConsoleDevice::KgetCompileType() const
{
    // Never cached: the definition alone says what the device is.
    const auto* definition = KgetCalvoriaDefinition();
    // Gives 0 when there is no definition, so callers can ask for the kind without a null check of
    // their own.
    return definition != nullptr ? definition->KgetCompileType() : 0;
}

bool KCalConsoleDevice::KholdsCompiledImages() const noexcept
{
    // Of the DSP set, the netlist and the schematic are the two looked at. A mini compile fills
    // the schematic together with miniPanelImage, so it counts here as well.
    return dspImages.netlist != nullptr || dspImages.schematic != nullptr || panelImage != nullptr || miniPanelImage != nullptr
        || panelImageList != nullptr || webFileList != nullptr;
}

// Drops this device's references to the images. It runs on destruction, after a failed compile and
// at the start of a push; in the push, the local copies taken just before keep the images alive.
void KCalConsoleDevice::kreleaseImages()
{
    dspImages.Krelease();
    panelImage = nullptr;
    miniPanelImage = nullptr;
    panelImageList = nullptr;
    webFileList = nullptr;
}

//==============================================================================
void KCalConsoleDevice::KobjectInitialize()
{
    // The base step goes first, so that the console's own size is the one set last.
    KCalvoriaBaseDevice::KobjectInitialize();
    KsetComponentSizeAndPosition (KgetX(), KgetY(), consoleWidth, consoleHeight);
}

// Restores the device in a fixed order: the base class reads the element, then the limits are
// applied, then the third-party bookkeeping is rebuilt for a DSP device. If the base load fails,
// neither later step runs.
bool KCalConsoleDevice::KloadXML (const juce::XmlElement& element)
{
    if (! KCalvoriaBaseDevice::KloadXML (element))
        return false;

    // Has to follow the base load, because the limits are taken from the definition and put on the
    // last child as it stands at this moment.
    KapplyDefinitionLimits();
    if (KisDSPDevice())
        schematicOperations.KrebuildThirdPartyBookkeeping();
    return true;
}

bool KCalConsoleDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    // This element name is for the project's own save. Files pushed to a device go through the
    // same helper with the element names listed in KpushDeviceFiles.
    return KsaveModuleDeviceElement (stream, "CALCONSOLE_DEVICE", a, b, c);
}

bool KCalConsoleDevice::KupdateDeviceIOPointLabel (KComponent*, KIO* point, KComponent*, bool matchByType, const juce::String& label)
{
    // The two component arguments are not used: the device passes itself along with the point. For
    // the other kinds the answer is false and no label changes.
    return KisDSPDevice() && KSchematicDeviceOperations::KupdateDevicePointLabel (*this, point, matchByType, label);
}

bool KCalConsoleDevice::KupdateModuleIOPointLabel (KComponent*, KIO* point, KComponent*, const juce::String& label)
{
    if (! KisDSPDevice())
        return false;

    // Takes the first child as the schematic, whereas KapplyDefinitionLimits looks at the last
    // one. With no children, or a first child of another type, a null pointer goes on to the label
    // update.
    auto* schematic = KgetNumChildren() > 0 ? dynamic_cast<KSchematicContainer*> (KgetChild (0)) : nullptr;
    KSchematicDeviceOperations::KupdateModulePointLabel (*this, schematic, point, label);
    // Reports true for a DSP device whatever the update found, so the result tells callers the
    // kind of device and not whether a label changed.
    return true;
}

bool KCalConsoleDevice::KisDeviceNameFree (juce::uint16, const juce::String& name)
{
    // The ID passed in is ignored and the device's own component ID is used instead. A device of
    // another kind answers false, which here means "not free" and not "already taken".
    return KisDSPDevice() && KCalvoriaBaseDevice::KisDeviceNameFree (KgetComponentID(), name);
}

bool KCalConsoleDevice::KaddDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16, juce::uint16 moduleID,
                                                     const juce::String& controlName)
{
    // As in KisDeviceNameFree, the unnamed device ID is replaced by this device's own, so a caller
    // cannot register a control under another device through this call.
    return KisDSPDevice() && KCalvoriaBaseDevice::KaddDeviceThirdPartyControl (parameterKey, KgetComponentID(), moduleID, controlName);
}

bool KCalConsoleDevice::KremoveDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16, juce::uint16 moduleID)
{
    return KisDSPDevice() && KCalvoriaBaseDevice::KremoveDeviceThirdPartyControl (parameterKey, KgetComponentID(), moduleID);
}

//==============================================================================
KBaseObject* KCalConsoleDevice::kaddNamedPage (int objectID)
{
    // The unique_ptr owns the page until KaddChild takes it over. If the created object is not a
    // KNamedComponent, the early return destroys it and the device's children stay as they were.
    std::unique_ptr<KBaseObject> page (KcreateObject (objectID, this, nullptr));
    auto* named = dynamic_cast<KNamedComponent*> (page.get());
    if (named == nullptr)
        return nullptr;

    // The name is set through a plain pointer into the page, before ownership moves to the child
    // list.
    named->KsetName (KDeviceTables::KgetFirstPageName());
    return KaddChild (std::move (page));
}

// Builds the child that a new device of this kind starts with and returns it, or null. Without a
// definition, or with a kind not listed here, null comes back with nothing logged; a failed
// creation is logged first.
KBaseObject* KCalConsoleDevice::KcreateDefaultChild()
{
    const auto* definition = KgetCalvoriaDefinition();
    if (definition == nullptr)
        return nullptr;

    switch (definition->KgetCompileType())
    {
        case K_COMPILE_CALVORIA_DSP:
        {
            auto schematic = KUtility::KmakeDefaultSchematic (this, definition->KgetChild());
            if (schematic == nullptr)
            {
                logConsoleChildError ("schematic");
                return nullptr;
            }
            auto* added = KaddChild (std::move (schematic));
            // Comes after KaddChild because the limits go to the device's last child, which is now
            // the new schematic. Called earlier, it would not reach it.
            KapplyDefinitionLimits();
            return added;
        }

        case K_COMPILE_CALVORIA_TOUCH:
        case K_COMPILE_CALVORIA_PC:
        case K_COMPILE_PEMBRA_CONTROL:
        {
            const int type = definition->KgetCompileType();
            // The last branch stands for Pembra control without testing for it, so a further case
            // label added to this group needs its own test here, or it would get the Pembra page.
            const int objectID = type == K_COMPILE_CALVORIA_TOUCH ? KCalvoriaTouchDevice::KgetPanelKind().pageObjectID
                               : type == K_COMPILE_CALVORIA_PC    ? KCalvoriaPCDevice::KgetPanelKind().pageObjectID
                                                                  : KPembraControlDevice::kPageObjectID;
            auto* page = kaddNamedPage (objectID);
            // The null from kaddNamedPage is logged and then returned as it is. A Pembra control
            // page is logged as "touch panel" too, since only the PC kind has its own wording.
            if (page == nullptr)
                logConsoleChildError (type == K_COMPILE_CALVORIA_PC ? "PC panel" : "touch panel");
            return page;
        }

        case K_COMPILE_CALVORIA_MINI:
        {
            // The mini helper builds the whole page, with the definition's child as its input, so
            // kaddNamedPage and its first-page name play no part here.
            auto page = KCalvoriaMiniDevice::KmakeMiniPage (this, definition->KgetChild());
            if (page == nullptr)
            {
                logConsoleChildError ("mini panel");
                return nullptr;
            }
            return KaddChild (std::move (page));
        }

        case K_COMPILE_CALVORIA_SITE_MANAGER:
        {
            // The helper adds the children to this device itself, so there is no KaddChild here;
            // the web server it returns stands for the whole set.
            auto* webServer = KCalvoriaSMDevice::KaddSiteManagerChildren (*this, this);
            if (webServer == nullptr)
                logConsoleChildError ("web panel");
            return webServer;
        }

        default:
            return nullptr;
    }
}

juce::int32 KCalConsoleDevice::KgetNetworkViewGUIObjectID()
{
    return consoleTileObjectID;
}

bool KCalConsoleDevice::KisDSPDevice()
{
    // This test guards the schematic, preset and third-party calls below. It reads the definition
    // anew each time, so a changed definition takes effect at the next call.
    return KgetCompileType() == K_COMPILE_CALVORIA_DSP;
}

const juce::String& KCalConsoleDevice::KgetManufacturer()
{
    const auto* definition = KgetCalvoriaDefinition();
    // The method returns a reference, so both branches must yield an existing string. If one of
    // them returned by value, the conditional would make a temporary and the caller would hold a
    // dangling reference.
    return definition != nullptr ? definition->KgetManufacturer() : KDeviceTables::KgetMakerName();
}

juce::String KCalConsoleDevice::KgetDeviceImageName()
{
    // The mapped hardware's image comes before the definition's, so the picture can change when
    // the device is mapped. The default image is the last resort, for a device with neither.
    if (auto* device = KgetMappedPhysicalDevice())
        return device->KgetImageName();

    const auto* definition = KgetCalvoriaDefinition();
    return definition != nullptr ? definition->KgetImage() : KDeviceTables::KgetDefaultImageName();
}

void KCalConsoleDevice::KremapControlParameterDevices (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs,
                                                       const KDSPTypeTable& dspTypes, const KProtocolDescriptionTable& protocols)
{
    // A remap before a save reports nothing the save could act on.
    int code = 0;
    // The Pembra helper takes an unsigned code and the other two take an int, hence two variables.
    // Both are dropped on return, as is the text.
    juce::uint32 pembraCode = 0;
    juce::String text;
    const auto children = KCalvoriaPanelSupport::KgetChildList (*this);

    switch (KgetCompileType())
    {
        case K_COMPILE_CALVORIA_TOUCH:
            KCalvoriaTouchDevice::KremapPageControls (deviceIDs, dspDeviceIDs, dspTypes, protocols, children, code, text);
            break;
        case K_COMPILE_CALVORIA_PC:
            KCalvoriaPCDevice::KremapPageControls (deviceIDs, dspDeviceIDs, dspTypes, protocols, children, code, text);
            break;
        case K_COMPILE_PEMBRA_CONTROL:
            KPembraControlDevice::KremapPages (deviceIDs, dspDeviceIDs, dspTypes, protocols, children, pembraCode, text);
            break;
        // The DSP, mini and site manager kinds are not remapped by this call. The mini and site
        // manager kinds hand the same ID tables to their own compile helpers instead.
        default:
            break;
    }
}

//==============================================================================
bool KCalConsoleDevice::KcompileDevice (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                                        const KProtocolDescriptionTable& protocols, bool& mapped, juce::String& mappedDeviceName,
                                        bool& online, juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode)
{
    auto* physical = KgetMappedPhysicalDevice();
    // An unmapped device is no error: the caller gets true, mapped false and code 1, while online,
    // loadMode and message stay as they came in. Images from an earlier compile are not touched on
    // this path.
    if (KgetMappedDeviceID() == 0 || physical == nullptr)
    {
        mapped = false;
        resultCode = consoleNotMapped;
        return true;
    }

    mapped = true;
    mappedDeviceName = physical->KgetDeviceName();

    auto* project = dynamic_cast<KProjectContainer*> (KgetProjectContainer());
    // From here on the definition and the project are needed, as kcompileKind takes the project by
    // reference. This check fails after mapped and the device name have been set, so the caller
    // can still say which device it was.
    if (KgetCalvoriaDefinition() == nullptr || project == nullptr)
    {
        KDeviceReportLines::KappendInternalError (message, "COM0001");
        resultCode = consoleFailure;
        return false;
    }

    const int compileType = KgetCompileType();
    if (! kcompileKind (compileType, *project, *physical, deviceIDs, dspDeviceIDs, dspTypes, protocols, online, loadMode, message,
                        resultCode))
    {
        // A failed compile leaves nothing behind for a push to send.
        kreleaseImages();
        return false;
    }

    // The range test depends on the numeric order of the compile constants, so renumbering them or
    // adding one in between changes which kinds come here. The flag is only ever raised: for an
    // offline device the caller's value remains.
    if (compileType >= K_COMPILE_CALVORIA_TOUCH && compileType <= K_COMPILE_PEMBRA_CONTROL && dynamic_cast<KCalvoriaPhysicalDevice*> (physical) != nullptr
        && physical->KisDeviceOnline())
        online = true;

    return true;
}

// Makes new images for the current compile, stamped with the mapped device's ID. The image list
// starts empty for KcollectPageImages to fill. With false, panelImageList is left alone, as the
// Pembra kind sends no image list.
void KCalConsoleDevice::kmakePanelImages (bool withImageList)
{
    panelImage = new KCalvoriaPanelConfig();
    panelImage->KsetDeviceID (KgetMappedDeviceID());
    if (! withImageList)
        return;

    panelImageList = new KCalvoriaPanelImageConfig();
    panelImageList->KsetDeviceID (KgetMappedDeviceID());
    panelImageList->KclearImageList();
}

// Compiles for one kind and puts the result into the image members. On false, the caller releases
// whatever was made so far, so the cases can return early without tidying up.
bool KCalConsoleDevice::kcompileKind (int compileType, KProjectContainer& project, KPhysicalDevice& mapped,
                                      const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                                      const KProtocolDescriptionTable& protocols, bool& online, juce::uint32& loadMode,
                                      juce::String& message, juce::uint32& resultCode)
{
    const auto children = KCalvoriaPanelSupport::KgetChildList (*this);
    // Most helpers take the code as an int reference, so it is copied in here and copied back at
    // the end. Cases that return early have to set resultCode themselves, because the copy back is
    // not reached.
    auto code = (int) resultCode;
    bool compiled = true;

    switch (compileType)
    {
        case K_COMPILE_CALVORIA_DSP:
        {
            // The mapped hardware has to be a DSP device for the project to be compiled against
            // it. A mapping to another type ends with code 2 before any DSP image is made.
            auto* processor = dynamic_cast<KCalvoriaDSPPhysicalDevice*> (&mapped);
            if (processor == nullptr)
            {
                resultCode = consoleFailure;
                return false;
            }
            // The family's DSP device decides the load from all three kinds of hash.
            return KCalvoriaDSPDevice::KgenericCompileProject (*this, &project, KgetName(), *processor, dspImages, online, loadMode,
                                                               message, resultCode);
        }

        case K_COMPILE_CALVORIA_TOUCH:
            kmakePanelImages (true);
            // The order matters: the controls are remapped first and the images are collected only
            // if that worked. After a failure, the code and message are those of the step that
            // failed.
            compiled = KCalvoriaTouchDevice::KremapPageControls (deviceIDs, dspDeviceIDs, dspTypes, protocols, children, code, message)
                    && KCalvoriaTouchDevice::KcollectPageImages (children, panelImageList.get(), code, message);
            break;

        case K_COMPILE_CALVORIA_PC:
            kmakePanelImages (true);
            compiled = KCalvoriaPCDevice::KremapPageControls (deviceIDs, dspDeviceIDs, dspTypes, protocols, children, code, message)
                    && KCalvoriaPCDevice::KcollectPageImages (children, panelImageList.get(), code, message);
            break;

        case K_COMPILE_CALVORIA_MINI:
            // The mini kind uses two images. The panel image is filled by KcompileMiniPages; the
            // schematic image gets the device ID and the power-on preset here, and its data buffer
            // receives the device file during the push.
            miniPanelImage = new KCalvoriaMiniPanelConfig();
            miniPanelImage->KsetDeviceID (KgetMappedDeviceID());
            dspImages.schematic = new KDSPKelvanSchematic();
            dspImages.schematic->KsetDeviceID (KgetMappedDeviceID(), {}, project.KgetPowerOnPreset());
            compiled = KCalvoriaMiniDevice::KcompileMiniPages (deviceIDs, dspDeviceIDs, dspTypes, protocols, children, KgetName(), &mapped,
                                                                miniPanelImage.get(), code, message);
            break;

        case K_COMPILE_CALVORIA_SITE_MANAGER:
            if (! kcompileSiteManager (project, deviceIDs, dspDeviceIDs, dspTypes, protocols, code, message))
            {
                // Whatever the step reported, the load cannot go on without the site's files.
                KDeviceReportLines::KappendInternalError (message, "COM0001");
                // Overrides whatever the step left in code, which is not copied back on this path.
                // The caller sees 2 for every site manager failure.
                resultCode = consoleFailure;
                return false;
            }
            break;

        case K_COMPILE_PEMBRA_CONTROL:
            kmakePanelImages (false);
            // Passes resultCode straight on, as this helper takes the unsigned type, and returns
            // at once so that the older value in code cannot overwrite it.
            return KPembraControlDevice::KremapPages (deviceIDs, dspDeviceIDs, dspTypes, protocols, children, resultCode, message);

        default:
            // A kind with nothing to compile counts as compiled, and resultCode stays as the
            // caller set it.
            return true;
    }

    // Runs for failed compiles too, so that a code reported by a helper reaches the caller
    // together with false.
    resultCode = (juce::uint32) code;
    return compiled;
}

bool KCalConsoleDevice::kcompileSiteManager (KProjectContainer& project, const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs,
                                             const KDSPTypeTable& dspTypes, const KProtocolDescriptionTable& protocols, int& code,
                                             juce::String& message)
{
    // The web file list is only emptied here; KbuildSiteManagerFileList receives it during the
    // push. Both lists exist before the containers are checked, and if that check fails
    // KcompileDevice releases them.
    webFileList = new KCalvoriaWebFileListConfig();
    webFileList->KsetDeviceID (KgetMappedDeviceID());
    webFileList->KclearFileList();
    panelImageList = new KCalvoriaPanelImageConfig();
    panelImageList->KsetDeviceID (KgetMappedDeviceID());
    panelImageList->KclearImageList();

    auto* webServer = KgetWebServerContainer();
    auto* scheduler = KgetScheduleContainer();
    auto* thirdParty = KgetThirdPartyControlContainer();
    // The site manager needs all three containers. One missing container fails the compile before
    // any page is handled.
    if (webServer == nullptr || scheduler == nullptr || thirdParty == nullptr)
        return false;

    const auto webPages = KCalvoriaPanelSupport::KgetChildList (*webServer);
    // The chain stops at the first step that returns false, so later steps do not run and the
    // message ends with that step's report. The web pages are compiled before their images are
    // collected.
    return KCalvoriaSMDevice::KgenericCompileWebPanels (&project, deviceIDs, dspDeviceIDs, dspTypes, protocols, webPages, code, message)
        && KCalvoriaSMDevice::KcollectPageImages (webPages, panelImageList.get(), code, message)
        && KCalvoriaSMDevice::KgenericCompileScheduler (KCalvoriaPanelSupport::KgetChildList (*scheduler), code, message)
        && KCalvoriaSMDevice::KgenericCompile3rdPartyControl (KCalvoriaPanelSupport::KgetChildList (*thirdParty), deviceIDs, code,
                                                              message);
}

bool KCalConsoleDevice::KvalidateDevice (juce::uint32& resultCode, juce::String& message)
{
    if (KgetCalvoriaDefinition() == nullptr)
    {
        KDeviceReportLines::KappendInternalError (message, "VAL0001");
        resultCode = consoleFailure;
        return false;
    }

    // The DSP kind is checked by the family's shared validation, which sets the code and message
    // itself.
    if (KvalidatesSchematics())
        return KCalvoriaDSPDevice::KgenericValidateDevice (*this, resultCode, message);

    const int compileType = KgetCompileType();
    // The same numeric range as in KcompileDevice. Kinds inside it get code 0; for a kind outside
    // it the caller's code is left as it was, and the result is true either way.
    if (compileType >= K_COMPILE_CALVORIA_TOUCH && compileType <= K_COMPILE_PEMBRA_CONTROL)
        resultCode = 0;
    return true;
}

bool KCalConsoleDevice::KvalidatesSchematics()
{
    return KgetCalvoriaDefinition() != nullptr && KgetCompileType() == K_COMPILE_CALVORIA_DSP;
}

//==============================================================================
bool KCalConsoleDevice::kwriteDeviceFile (const juce::File& target, const KDeviceFile& file)
{
    // An empty target is refused before anything is written. The envelope helper supplies the
    // stream and the lambda writes the device element into it; any result other than K_SAVE_OK
    // counts as a failure.
    return target != juce::File()
        && KUtility::KsaveEnvelopedXMLFile (target, target.getFileName(), file.xmlType, [this, &file] (juce::OutputStream& out)
           {
               return KsaveModuleDeviceElement (out, file.element, consoleFileLevel, file.flagA, consoleFileFlagB);
           }) == K_SAVE_OK;
}

bool KCalConsoleDevice::kpushDeviceFile (const KDeviceFile& file, const std::function<juce::uint8* (juce::uint32)>& allocate,
                                         const std::function<void()>& hash, const std::function<bool()>& upload, juce::String& message)
{
    // Gathers the steps for the shared file push: write the file, provide a buffer, hash it,
    // upload. The write step holds the description by reference, so it must not be kept and run
    // after this method returns.
    KCalvoriaPanelSupport::KPushSteps steps;
    steps.fileName = file.fileName;
    steps.saveFailedMessage = KDeviceReportLines::kDesignNotSavedRow;
    steps.recreateFile = true;
    steps.write = [this, &file] (const juce::File& target) { return kwriteDeviceFile (target, file); };
    steps.allocate = allocate;
    steps.hash = hash;
    steps.release = [] {}; // the caller's references go when the push returns
    steps.upload = upload;
    return KCalvoriaPanelSupport::KpushThroughFile (KgetName(), KgetMappedDeviceID(), steps, message);
}

bool KCalConsoleDevice::KpushDeviceFiles (juce::Array<KPhysicalDevice*>& monitoredDevices, bool load, bool skipDanteNames,
                                          juce::String& message)
{
    // The images go with this push whatever it gives: a further push needs a new compile.
    const auto dsp = dspImages;
    const auto panel = panelImage;
    const auto mini = miniPanelImage;
    const auto imageList = panelImageList;
    const auto webFiles = webFileList;
    // The copies above must come first, or the images would be gone before they are sent. Even a
    // push refused below uses them up: for an unmapped device the result is false, and
    // KholdsCompiledImages answers false afterwards.
    kreleaseImages();

    const auto name = KgetName();
    auto* mapped = KgetMappedPhysicalDevice();
    if (! KisMapped())
    {
        KDeviceReportLines::KappendNotMapped (message, name);
        return false;
    }

    if (KgetCalvoriaDefinition() == nullptr)
    {
        KDeviceReportLines::KappendInternalError (message, "PSH0001");
        return false;
    }

    // One description for each kind that sends a device file. The element names differ from the
    // CALCONSOLE_DEVICE used for saving, so the file names the particular panel kind and not the
    // console.
    static const KDeviceFile touchFile { "PanelDevice.xml", "CALPANEL_TOUCH_DEVICE", 3, 1 };
    static const KDeviceFile miniFile { "PanelSchematic.xml", "CALPANEL_MINI_DEVICE", 6, 0 };
    static const KDeviceFile pcFile { "PCPanelDevice.xml", "CALPANEL_PC_DEVICE", 3, 0 };
    static const KDeviceFile pembraFile { "PembraControlDevice.xml", "PEMBRA_CONTROL_DEVICE", 3, 1 };

    // Returns false so that it can stand as the other branch of the conditionals below, reporting
    // the missing compile and failing the push in one expression.
    const auto noCompiledData = [&message, &name]
    {
        KDeviceReportLines::KappendFailure (message, KDeviceReportLines::kNoCompiledDataRow, name);
        return false;
    };
    // Neither lambda checks panel for null. They are safe to call only from the cases that have
    // tested it first, and a new case using them has to do the same.
    const auto intoPanel = [&panel] (juce::uint32 size) { return panel->KallocateDataBuffer (size); };
    const auto hashPanel = [&panel] { panel->KgenerateHash(); };

    bool pushed = true;
    switch (KgetCompileType())
    {
        case K_COMPILE_CALVORIA_DSP:
            // Unlike the panel cases, this one has no null check of its own: the four DSP pointers
            // go to the shared push as they stand.
            pushed = KCalvoriaDSPDevice::KgenericPushDeviceFiles (*this, name, mapped, dsp.netlist.get(), dsp.preset.get(),
                                                                  dsp.schematic.get(), dsp.thirdParty.get(), monitoredDevices, load,
                                                                  message);
            break;

        case K_COMPILE_CALVORIA_TOUCH:
            // Both images are required, because the upload step sends the panel together with its
            // image list. With either one missing, no file is written and the push fails.
            pushed = panel != nullptr && imageList != nullptr
                       ? kpushDeviceFile (touchFile, intoPanel, hashPanel, [&] {
                             return KCalvoriaTouchDevice::KloadPanelConfigToDevice (name, mapped, panel.get(), imageList.get(),
                                                                                    monitoredDevices, message);
                         }, message)
                       : noCompiledData();
            break;

        case K_COMPILE_CALVORIA_MINI:
            // Here the device file goes into the schematic image's buffer, and that image is
            // hashed, not the mini panel's. Both then travel together in the upload step.
            pushed = mini != nullptr && dsp.schematic != nullptr
                       ? kpushDeviceFile (
                             miniFile, [&dsp] (juce::uint32 size) { return dsp.schematic->KallocateDataBuffer (size); },
                             [&dsp] { dsp.schematic->KgenerateHash(); },
                             [&] {
                                 return KCalvoriaMiniDevice::KloadMiniPanelConfigToDevice (name, mapped, mini.get(), dsp.schematic.get(),
                                                                                           monitoredDevices, message);
                             },
                             message)
                       : noCompiledData();
            break;

        case K_COMPILE_CALVORIA_PC:
            pushed = panel != nullptr && imageList != nullptr
                       ? kpushDeviceFile (pcFile, intoPanel, hashPanel, [&] {
                             return KCalvoriaPCDevice::KloadPanelConfigToDevice (name, mapped, panel.get(), imageList.get(),
                                                                                 monitoredDevices, message);
                         }, message)
                       : noCompiledData();
            break;

        case K_COMPILE_CALVORIA_SITE_MANAGER:
        {
            // The site manager receives its files as the dedicated site-master device sends them.
            auto* webServer = KgetWebServerContainer();
            // No device file is written for this kind. If the web server child is missing, an
            // empty page list is passed on and the push still goes ahead.
            pushed = webFiles != nullptr && imageList != nullptr
                       ? KCalvoriaSMDevice::KbuildSiteManagerFileList (
                             name, mapped, webServer != nullptr ? KCalvoriaPanelSupport::KgetChildList (*webServer) : juce::Array<KBaseObject*>(),
                             webFiles.get(), imageList.get(), monitoredDevices, message)
                       : noCompiledData();
            break;
        }

        case K_COMPILE_PEMBRA_CONTROL:
            // Only the panel image is tested, since the Pembra compile makes no image list.
            pushed = panel != nullptr
                       ? kpushDeviceFile (pembraFile, intoPanel, hashPanel, [&] {
                             return KPembraControlDevice::KsendPanelConfigToDevice (name, mapped, panel.get(), monitoredDevices, {},
                                                                                    message);
                         }, message)
                       : noCompiledData();
            break;

        default:
            break;
    }

    // The base push runs only if this kind's own push worked. A kind that no case handles leaves
    // pushed at true and so goes straight to the base push.
    return pushed && KCalvoriaBaseDevice::KpushDeviceFiles (monitoredDevices, load, skipDanteNames, message);
}

bool KCalConsoleDevice::KgoOnline (juce::int32&, juce::String&)
{
    // The other kinds have nothing to start here and report success. The two unnamed arguments are
    // left unchanged for every kind.
    return ! KisDSPDevice() || KCalvoriaDSPDevice::KgenericGoOnline (*this, KgetMappedPhysicalDevice());
}

//==============================================================================
void KCalConsoleDevice::KapplyDefinitionLimits()
{
    // Does nothing for a missing definition or another kind, so KloadXML can call it without a
    // test of its own.
    const auto* definition = KgetCalvoriaDefinition();
    if (definition == nullptr || definition->KgetCompileType() != K_COMPILE_CALVORIA_DSP)
        return;

    // The family's definitions name no microphone or logic-output channels and one core.
    KSchematicDeviceOperations::KChannelLimits limits;
    limits.panelName = definition->KgetHWPanelName();
    limits.hwChannels = definition->KgetMaxHWChannels();
    limits.sysChannels = definition->KgetMaxSysChannels();
    limits.cpuChannels = definition->KgetMaxCPUChannels();
    limits.dspType = definition->KgetDSPDeviceType();
    limits.cores = 1;
    limits.numIn = definition->KgetNumIn();
    limits.numOut = definition->KgetNumOut();
    limits.numNetIn = definition->KgetNumNetIn();
    limits.numNetOut = definition->KgetNumNetOut();
    limits.numLogicIn = definition->KgetNumLogicIn();
    limits.numLogicOut = definition->KgetNumLogicOut();
    // The channel limits are applied before the search for a schematic, so they take effect even
    // when the last child is not one and the method returns early.
    schematicOperations.KapplyChannelLimits (limits);

    // Only a schematic standing last takes the resource limits.
    auto* last = KgetNumChildren() > 0 ? dynamic_cast<KSchematicContainer*> (KgetChild (KgetNumChildren() - 1)) : nullptr;
    if (last == nullptr)
        return;

    // Slots that the definition does not fill stay 0, and the loop ends at the shorter of the two
    // tables. Negative entries become 0 before the cast: entries of 100 and -1 give 100 and 0,
    // whereas casting -1 directly would give 4294967295, practically no limit.
    KSchematicContainer::MemoryLimits memory {};
    for (size_t i = 0; i < memory.size() && i < definition->KgetMaxMemory().size(); ++i)
        memory[i] = (juce::uint32) juce::jmax (0, definition->KgetMaxMemory()[i]);
    last->KsetDSPResourceLimits ((juce::uint32) juce::jmax (0, definition->KgetMaxMIPS()), memory, definition->KgetMaxIO(),
                                 definition->KgetMaxNetworkIO(), definition->KgetSampleRates());
}

//==============================================================================
bool KCalConsoleDevice::KsaveDeviceSchematicXML (const juce::String& path)
{
    return KisDSPDevice() && schematicOperations.KsaveDeviceSchematicXML (path);
}

bool KCalConsoleDevice::KloadDeviceSchematicXML (const juce::String& path, juce::String& message)
{
    // On refusal the message is replaced, not added to, unlike the report lines in the compile and
    // push methods.
    if (! KisDSPDevice())
    {
        message = KUtility::KgetLocalizedMessageText (consoleDesignNotMadeRow);
        return false;
    }

    // The family's DSP schematics are of type 0.
    return schematicOperations.KloadDeviceSchematicXML (path, 0, message, [this] { KapplyDefinitionLimits(); });
}

juce::String KCalConsoleDevice::KgetModuleNameByID (juce::uint16 moduleID)
{
    return KisDSPDevice() ? schematicOperations.KgetModuleNameByID (moduleID) : juce::String();
}

juce::String KCalConsoleDevice::KgetModuleParameterName (juce::uint16 moduleID, int parameterNumber)
{
    return KisDSPDevice() ? schematicOperations.KgetModuleParameterName (moduleID, parameterNumber) : juce::String();
}

void KCalConsoleDevice::KgetModuleParameterRange (juce::uint16 moduleID, int parameterNumber, double& scaledMax, double& scaledMin,
                                                  int& rawMax, int& rawMin, juce::String& unit)
{
    // For another kind, none of the output arguments is written, so callers should give them
    // starting values.
    if (KisDSPDevice())
        schematicOperations.KgetModuleParameterRange (moduleID, parameterNumber, scaledMax, scaledMin, rawMax, rawMin, unit);
}

bool KCalConsoleDevice::KrecallPreset (bool online, juce::uint16 presetID)
{
    // With no presets to recall, the answer is true, so a caller that treats false as a failure is
    // not held up by a panel.
    if (! KisDSPDevice())
        return true;

    // Offline, the preset is applied to the schematic in the project. Online, the project values
    // are not changed here; the hardware is asked to recall the preset.
    if (! online)
        return schematicOperations.KapplyPreset (presetID);

    auto* processor = dynamic_cast<KCalvoriaDSPPhysicalDevice*> (KgetMappedPhysicalDevice());
    // A missing mapping, or hardware that is not a DSP device, also counts as success; false can
    // come only from the request itself.
    return processor == nullptr || processor->KrequestPresetRecall (presetID);
}

bool KCalConsoleDevice::KisPresetExist (juce::uint16 presetID) { return KisDSPDevice() && schematicOperations.KisPresetExist (presetID); }
bool KCalConsoleDevice::KhasThirdPartyControls() { return KisDSPDevice() && schematicOperations.KhasThirdPartyControls(); }

bool KCalConsoleDevice::KsetCurrentValueToPreset (juce::uint16 presetID)
{
    // Gives false for the other kinds, whereas KcopyPreset and KremovePreset below give true for
    // them. Code that loops over mixed devices has to allow for this difference.
    return KisDSPDevice() && schematicOperations.KsetCurrentValueToPreset (presetID);
}

bool KCalConsoleDevice::KcopyPreset (juce::uint16 sourceID, juce::uint16 destinationID)
{
    // True for another kind means there was nothing to copy, not that a copy was made.
    return ! KisDSPDevice() || schematicOperations.KcopyPreset (sourceID, destinationID);
}

bool KCalConsoleDevice::KremovePreset (juce::uint16 presetID)
{
    return ! KisDSPDevice() || schematicOperations.KremovePreset (presetID);
}

bool KCalConsoleDevice::KisThirdPartyControlNameFree (const juce::String& name)
{
    // As with KisDeviceNameFree, false from another kind does not mean that the name is in use.
    return KisDSPDevice() && schematicOperations.KisThirdPartyControlNameFree (name);
}

void KCalConsoleDevice::KcountThirdPartyControls (int& counter)
{
    if (KisDSPDevice())
        schematicOperations.KcountThirdPartyControls (counter);
}

void KCalConsoleDevice::KcollectThirdPartyControlNames()
{
    // Gives nothing back despite the name: it rebuilds the stored bookkeeping, just as KloadXML
    // does after loading.
    if (KisDSPDevice())
        schematicOperations.KrebuildThirdPartyBookkeeping();
}

void KCalConsoleDevice::KcollectThirdPartyControls (juce::Array<KDSP3rdPartyConfig*>& table)
{
    // The device's ID and name go along with the table so that entries from several devices can be
    // told apart.
    if (KisDSPDevice())
        schematicOperations.KcollectThirdPartyControls (table, KgetDeviceComponentID(), KgetName());
}

void KCalConsoleDevice::KcollectPresetValues (juce::uint16 presetID, KModulePreset::ValueList& list)
{
    if (KisDSPDevice())
        schematicOperations.KcollectPresetValues (presetID, list, KgetName());
}

juce::int32 KCalConsoleDevice::KgetThirdPartyControlCount()
{
    return KisDSPDevice() ? schematicOperations.KgetThirdPartyControlCount() : 0;
}

bool KCalConsoleDevice::KaddThirdPartyControl (juce::uint16 moduleID, juce::int64 parameterKey, const juce::String& controlName)
{
    // The module ID comes first here, while KaddDeviceThirdPartyControl takes the parameter key
    // first. Both are integers, so swapped arguments would still compile and the 64-bit key could
    // be cut down to 16 bits.
    return KisDSPDevice() && schematicOperations.KaddThirdPartyControl (moduleID, parameterKey, controlName);
}

bool KCalConsoleDevice::KremoveThirdPartyControl (juce::uint16 moduleID, juce::int64 parameterKey)
{
    return KisDSPDevice() && schematicOperations.KremoveThirdPartyControl (moduleID, parameterKey);
}
