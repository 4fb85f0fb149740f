/*
 * Implements the site master device: its child containers, their editors, the compile into
 * configuration files and the push to the controller. KcompileDevice makes a fresh file list and
 * image list, fills the images from the web pages and runs the three generic compile steps.
 * KpushDeviceFiles then fills the file list with source and target paths and queues both lists to
 * the proxy, so a compile has to come before a push. The static steps take containers and lists as
 * arguments and touch no member, which lets another device run them on its own children.
 */
#include "devices/KCalvoriaSMDevice.h"

#include "devices/KCalvoriaPanelSupport.h"
#include "devices/KDeviceReportLines.h"
#include "devices/KDeviceTables.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "foundation/KAppFolders.h"
#include "foundation/KLogger.h"
#include "foundation/KPathTexts.h"
#include "project/KControlPanelWebContainer.h"
#include "project/KProjectContainer.h"
#include "project/KProjectXmlNames.h"
#include "proxies/KCalvoriaDeviceProxy.h"

namespace
{
    constexpr int siteMasterEditorPanelType = 2;
    constexpr juce::uint32 siteMasterNotMapped = 1;
    constexpr int siteMasterWebServerID = 130014;
    constexpr int siteMasterThirdPartyID = 130016;
    constexpr int siteMasterSchedulerID = 130017;

    KCalvoriaSMPhysicalDevice* siteMasterController (KPhysicalDevice* device)
    {
        return dynamic_cast<KCalvoriaSMPhysicalDevice*> (device);
    }

    /** The container's editors made into a list of their own; the first of them, or null. */
    std::unique_ptr<KBaseObject> siteMasterFirstEditor (KBaseContainer* container, KBaseObject* parentView)
    {
        // Callers pass the result of a container lookup directly, so a missing container simply
        // yields no editor.
        if (container == nullptr)
            return {};

        int unusedType = 0;
        juce::OwnedArray<KBaseObject> made;
        container->KcreateObjectEditor (parentView, unusedType, made);
        // Ownership of the first editor passes to the caller. Any further ones are deleted with
        // the local array when the function returns.
        return made.isEmpty() ? nullptr : std::unique_ptr<KBaseObject> (made.removeAndReturn (0));
    }

    /** The full path of a file in the application data folder; empty while it is unset. */
    juce::String siteMasterPath (const juce::String& name)
    {
        const auto file = KUtility::KgetAppDataFile (name);
        // The unset case is tested explicitly so that callers get an empty string and not a path
        // built from no folder.
        return file == juce::File() ? juce::String() : file.getFullPathName();
    }

    juce::String siteMasterWebFile (const juce::String& name)
    {
        return siteMasterPath (juce::String (KProjectXml::kWebFolderName) + "/" + name);
    }

    // Wraps the pointer as a counted reference, so the object stays alive as long as the var or a
    // copy of it exists, even if the device replaces its own list meanwhile.
    juce::var siteMasterValue (juce::ReferenceCountedObject* object)
    {
        return juce::var (object);
    }
}

KCalvoriaSMDevice::KCalvoriaSMDevice (KPhysicalDevice* physicalDevice) : KCalvoriaDevice (physicalDevice)
{
    KsetAcceptedChildTags (KDeviceTables::KgetChildTags (KDeviceChildTable::siteMaster));
}

KCalvoriaSMDevice::~KCalvoriaSMDevice() = default;

bool KCalvoriaSMDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KsaveCardDeviceElement (stream, "CALVORIA_SITE_MASTER_DEVICE", a, b, c);
}

KBaseObject* KCalvoriaSMDevice::KcreateDefaultChild()
{
    // Here the device is both the container that receives the children and the parent they are
    // made with. The shared step keeps the two apart as separate arguments.
    auto* added = KaddSiteManagerChildren (*this, this);
    if (added == nullptr)
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaSMDevice::KcreateDefaultChild: Error creating child web panel");
    return added;
}

KBaseObject* KCalvoriaSMDevice::KaddSiteManagerChildren (KBaseContainer& device, KBaseObject* parent)
{
    // All three are made before any is added. If one is missing, the early return lets the
    // unique_ptrs delete the others and the device is left unchanged.
    std::unique_ptr<KBaseObject> webServer (KcreateObject (siteMasterWebServerID, parent, nullptr));
    std::unique_ptr<KBaseObject> thirdParty (KcreateObject (siteMasterThirdPartyID, parent, nullptr));
    std::unique_ptr<KBaseObject> scheduler (KcreateObject (siteMasterSchedulerID, parent, nullptr));

    // The cast gives null both when nothing was made and when the object is no container, so one
    // test covers both cases.
    auto* webServerContainer = dynamic_cast<KBaseContainer*> (webServer.get());
    if (webServerContainer == nullptr || thirdParty == nullptr || scheduler == nullptr)
        return nullptr;

    // Must happen before the move below, while this function still owns the web server.
    webServerContainer->KcreateDefaultChild();
    auto* added = device.KaddChild (std::move (webServer));
    device.KaddChild (std::move (thirdParty));
    device.KaddChild (std::move (scheduler));
    return added;
}

bool KCalvoriaSMDevice::KcreateObjectEditor (KBaseObject* parentView, int& panelType, juce::OwnedArray<KBaseObject>& editors)
{
    // The web server adds its editors straight to the caller's array, one or many, while the other
    // two containers contribute at most their first editor each.
    if (auto* webServer = KgetWebServerContainer())
        webServer->KcreateObjectEditor (parentView, panelType, editors);

    for (auto* container : { KgetScheduleContainer(), KgetThirdPartyControlContainer() })
        if (auto editor = siteMasterFirstEditor (container, parentView))
            editors.add (editor.release());

    // The editor panel lays the pages and both lists out together, whatever each reports.
    panelType = siteMasterEditorPanelType;
    return true;
}

KBaseObject* KCalvoriaSMDevice::KcreateObjectEditorForChild (KBaseObject*, KBaseObject*)
{
    return nullptr;
}

bool KCalvoriaSMDevice::KcompileDevice (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs,
                                        const KDSPTypeTable& dspTypes, const KProtocolDescriptionTable& protocols, bool& mapped,
                                        juce::String& mappedDeviceName, bool& online, juce::uint32& loadMode,
                                        juce::String& message, juce::uint32& resultCode)
{
    auto* controller = siteMasterController (KgetMappedPhysicalDevice());
    // Being unmapped is not an error: the method returns true and reports the state through mapped
    // and the result code. A device mapped to another class of hardware is treated the same way.
    if (KgetMappedDeviceID() == 0 || controller == nullptr)
    {
        mapped = false;
        resultCode = siteMasterNotMapped;
        return true;
    }

    mapped = true;
    mappedDeviceName = controller->KgetDeviceName();

    // New objects are made for each compile instead of clearing the old ones, so a reference still
    // held from an earlier push keeps its contents.
    fileList = new KCalvoriaWebFileListConfig();
    fileList->KsetDeviceID (KgetMappedDeviceID());
    fileList->KclearFileList();
    imageList = new KCalvoriaPanelImageConfig();
    imageList->KsetDeviceID (KgetMappedDeviceID());
    imageList->KclearImageList();
    loadMode = 0;

    auto* project = dynamic_cast<KProjectContainer*> (KgetProjectContainer());
    auto* webServer = KgetWebServerContainer();
    auto* scheduler = KgetScheduleContainer();
    auto* thirdParty = KgetThirdPartyControlContainer();
    // At this point mapped is already true and both lists exist but are empty. The result code
    // still holds whatever the caller passed in.
    if (project == nullptr || webServer == nullptr || scheduler == nullptr || thirdParty == nullptr)
        return false;

    const auto webPages = KCalvoriaPanelSupport::KgetChildList (*webServer);
    // The shared steps take an int reference while this method reports an unsigned value, so the
    // code is carried through a local and copied back afterwards, on failure too.
    auto code = (int) resultCode;
    // The && chain fixes the order and stops at the first failure, so later steps do not run and
    // the code and message stay those of the step that failed.
    const bool compiled = KcollectPageImages (webPages, imageList.get(), code, message)
                          && KgenericCompileWebPanels (project, deviceIDs, dspDeviceIDs, dspTypes, protocols, webPages, code, message)
                          && KgenericCompileScheduler (KCalvoriaPanelSupport::KgetChildList (*scheduler), code, message)
                          && KgenericCompile3rdPartyControl (KCalvoriaPanelSupport::KgetChildList (*thirdParty), deviceIDs, code,
                                                             message);
    resultCode = (juce::uint32) code;
    if (! compiled)
        return false;

    // Only ever raises the flag. For an offline controller the caller's value is left as it was.
    if (controller->KisDeviceOnline())
        online = true;

    return true;
}

bool KCalvoriaSMDevice::KvalidateDevice (juce::uint32& resultCode, juce::String&)
{
    resultCode = 0;
    return true;
}

bool KCalvoriaSMDevice::KpushDeviceFiles (juce::Array<KPhysicalDevice*>& loadedDevices, bool load, bool skipDanteNames,
                                          juce::String& message)
{
    const auto name = KgetName();
    if (! KisMapped())
    {
        KDeviceReportLines::KappendNotMapped (message, name);
        return false;
    }

    auto* webServer = KgetWebServerContainer();
    if (webServer == nullptr)
    {
        message << "Error getting web server config container";
        return false;
    }

    // Without an earlier compile the file list is null and this step returns false. The base class
    // push below runs only after the proxy has accepted the upload.
    if (! KbuildSiteManagerFileList (name, KgetMappedPhysicalDevice(), KCalvoriaPanelSupport::KgetChildList (*webServer),
                                     fileList.get(), imageList.get(), loadedDevices, message))
        return false;

    return KPembraBaseDevice::KpushDeviceFiles (loadedDevices, load, skipDanteNames, message);
}

bool KCalvoriaSMDevice::KcollectPageImages (const juce::Array<KBaseObject*>& webPages, KCalvoriaPanelImageConfig* imageList,
                                            int& resultCode, juce::String& errorText)
{
    // Checked before the loop because each page is handed the list by reference.
    if (imageList == nullptr)
        return false;

    // Children of other types are passed over and do not count as failures. Images from pages
    // saved before a failing one remain in the list.
    for (auto* child : webPages)
        if (auto* page = dynamic_cast<KControlPanelWebContainer*> (child))
            if (! page->KsaveImageFiles (*imageList, resultCode, errorText))
                return false;

    return true;
}

// Builds the list in three passes (configuration files, resource folders, page files) and then
// uploads it. Entries are appended without clearing the list first; KcompileDevice supplies an
// empty one.
bool KCalvoriaSMDevice::KbuildSiteManagerFileList (const juce::String& deviceName, KPhysicalDevice* mappedDevice,
                                                   const juce::Array<KBaseObject*>& webPages, KCalvoriaWebFileListConfig* fileList,
                                                   KCalvoriaPanelImageConfig* imageList, juce::Array<KPhysicalDevice*>& loadedDevices,
                                                   juce::String& errorText)
{
    // A null device also casts to null, so an unmapped device and one of the wrong class both get
    // the not-mapped text.
    auto* controller = siteMasterController (mappedDevice);
    if (controller == nullptr)
    {
        KDeviceReportLines::KappendNotMapped (errorText, deviceName);
        return false;
    }

    if (fileList == nullptr)
        return false;

    struct ConfigFile
    {
        const char* name;
        bool inWebFolder;
    };

    // The flag says only where the source file lies: in the "web" folder or directly in the data
    // folder. The target is worked out separately in the loop below.
    static constexpr ConfigFile configFiles[] = { { "project.conf", false },    { "webserver.conf", true },
                                                  { "translator.conf", false }, { "scheduler.conf", false },
                                                  { "index.html", true },       { "password.conf", true } };

    for (const auto& file : configFiles)
    {
        const juce::String name (file.name);
        const auto source = file.inWebFolder ? siteMasterWebFile (name) : siteMasterPath (name);
        // Targets are relative: "index.html" keeps its plain name, while "webserver.conf", for
        // example, becomes "../conf/webserver.conf", outside the folder that holds the pages.
        fileList->KaddFile (source, name == "index.html" ? name : "../conf/" + name);
    }

    static constexpr std::pair<KWebFileList, const char*> resourceFolders[] = { { KWebFileList::imagesAndStyles, "styles/" },
                                                                                { KWebFileList::browserScripts, "javascript/" },
                                                                                { KWebFileList::serverScripts, "cgi/" } };

    // The folder prefix already ends in a slash, so it is joined to the resource name as it
    // stands.
    for (const auto& [list, folder] : resourceFolders)
        for (const auto& name : KDeviceTables::KgetWebFiles (list))
            fileList->KaddFolder (name, folder + name);

    int pageNumber = 0;
    for (auto* child : webPages)
    {
        auto* page = dynamic_cast<KControlPanelWebContainer*> (child);
        // Skipped before the counter is used, so a child that is no web page takes no number. With
        // a page, another item and a page, the scripts are numbered 0 and 1.
        if (page == nullptr)
            continue;

        const auto pageFile = KUtility::KgetWebPageFileBase (page->KgetName()) + ".html";
        const auto script = juce::String (KProjectXml::kWebScriptFolderName) + "/" + KProjectXml::kWebObjectListPrefix
                          + juce::String (pageNumber++) + ".js";
        // The same relative name serves twice: under the local web folder as the source, and
        // unchanged as the target on the controller.
        fileList->KaddFile (siteMasterWebFile (pageFile), pageFile);
        fileList->KaddFile (siteMasterWebFile (script), script);
    }

    // Added before the command is sent, so the controller is listed as loaded even when the proxy
    // turns the upload down.
    loadedDevices.add (controller);

    auto* proxy = dynamic_cast<KCalvoriaSMDeviceProxy*> (controller->KgetProxy());
    // The order of the values matters, as they travel as a bare array: file list, image list,
    // device name. The controller goes offline only if the command is accepted; a missing proxy
    // falls through to the same failure text as a refusal.
    if (proxy != nullptr
        && proxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, KCalvoriaDeviceProxy::kLoadSiteManagerCommand,
                                         { siteMasterValue (fileList), siteMasterValue (imageList), juce::var (deviceName) }))
    {
        controller->KsetStateOffline();
        return true;
    }

    KDeviceReportLines::KappendFailure (errorText, KDeviceReportLines::kLoadPanelConfigFailedRow, deviceName);
    return false;
}
