#pragma once

#include "compiler/images/KCalvoriaPanelImageConfig.h"
#include "compiler/images/KCalvoriaWebFileListConfig.h"
#include "devices/KCalvoriaDevice.h"

class KProjectContainer;

/** The second family's site master placed in a project: a controller that serves the web
    control pages, runs the schedules and translates 3rd-party control requests. Its children
    are a web server (WEB_SERVER, its children the web pages), a 3rd-party control list
    (THIRD_PARTY_CONTROL) and a scheduler (SCHEDULER). The compile writes the controller's
    configuration files into the application data folder and its "web" folder and collects
    the pages' images; the push lists every file with its place on the controller and hands
    the list, the images and the name to the controller's proxy (remote command 20). A
    project holding one runs no scheduler on its Pembra DSP devices.

    The static operations take their inputs as arguments so that the console device, which
    carries the same three containers, runs the same steps. Element
    CALVORIA_SITE_MASTER_DEVICE. Message thread. */
class KCalvoriaSMDevice : public KCalvoriaDevice
{
public:
    explicit KCalvoriaSMDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KCalvoriaSMDevice() override;

    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** Makes the web server (with its one default page), the 3rd-party control list and the
        scheduler, adds them in that order and answers the web server; when one is not made,
        none is added, a line is logged and null answered. */
    KBaseObject* KcreateDefaultChild() override;

    /** The web-page editors in child order, then the scheduler's editor, then the 3rd-party
        control editor; panel type 2 whatever the containers report. True. */
    bool KcreateObjectEditor (KBaseObject* parentView, int& panelType, juce::OwnedArray<KBaseObject>& editors) override;

    /** None: the device's editors come only as the whole set. */
    KBaseObject* KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child) override;

    /** Left out (result 1) unless mapped to a discovered site master. Otherwise a new file
        list and image list stamped with the mapped ID, then the page images, the web files,
        the scheduler file and the translator file. False without a text when the project or
        a child container is missing; false at the first step that fails. */
    bool KcompileDevice (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                         const KProtocolDescriptionTable& protocols, bool& mapped, juce::String& mappedDeviceName, bool& online,
                         juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode) override;

    /** Nothing to check: result 0, true. */
    bool KvalidateDevice (juce::uint32& resultCode, juce::String& message) override;

    /** The file list and the upload, then the base's Dante push. The two lists stay for the
        next compile to replace. */
    bool KpushDeviceFiles (juce::Array<KPhysicalDevice*>& loadedDevices, bool load, bool skipDanteNames,
                           juce::String& message) override;

    // --- the steps the console device shares ---

    /** Makes the web server (with its one default page), the 3rd-party control list and the
        scheduler for the parent, adds them to the device in that order and answers the web
        server; when one is not made, none is added and null is answered. */
    static KBaseObject* KaddSiteManagerChildren (KBaseContainer& device, KBaseObject* parent);

    /** The images of every web page among the pages into the image list; false at the first
        page that fails and without an image list. */
    static bool KcollectPageImages (const juce::Array<KBaseObject*>& webPages, KCalvoriaPanelImageConfig* imageList,
                                    int& resultCode, juce::String& errorText);

    /** Writes "index.html", "webserver.conf" and "password.conf" into the web folder of the
        application data folder and every web page's own two files, then lets the project
        write "project.conf". False, logged only, when the files cannot be made; result 2 and
        a text for a page or a record that fails; false without a text when no project is
        given. */
    static bool KgenericCompileWebPanels (KProjectContainer* project, const KDeviceIDTable& deviceIDs,
                                          const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                                          const KProtocolDescriptionTable& protocols, const juce::Array<KBaseObject*>& webPages,
                                          int& resultCode, juce::String& errorText);

    /** Writes "scheduler.conf" into the application data folder from the schedule entries
        among the items (others are skipped). False, logged only, when it cannot be made;
        result 2 and a text for an entry that fails. */
    static bool KgenericCompileScheduler (const juce::Array<KBaseObject*>& items, int& resultCode, juce::String& errorText);

    /** Writes "translator.conf" into the application data folder, one record per 3rd-party
        assignment with its device resolved through the table. False, logged only, when it
        cannot be made; result 2 and a text for an item that is no assignment, does not
        resolve or fails to write. */
    static bool KgenericCompile3rdPartyControl (const juce::Array<KBaseObject*>& items, const KDeviceIDTable& deviceIDs,
                                                int& resultCode, juce::String& errorText);

    /** Lists the six configuration files, the 40 web resources and every web page's two files
        with their targets on the controller into the file list, adds the mapped device to the
        loaded devices and hands the file list, the image list and the name to the
        controller's proxy (remote command 20); an accepted upload leaves the controller
        offline until discovered again. False with the not-mapped or refused text; false
        without a text when there is no file list. */
    static bool KbuildSiteManagerFileList (const juce::String& deviceName, KPhysicalDevice* mappedDevice,
                                           const juce::Array<KBaseObject*>& webPages, KCalvoriaWebFileListConfig* fileList,
                                           KCalvoriaPanelImageConfig* imageList, juce::Array<KPhysicalDevice*>& loadedDevices,
                                           juce::String& errorText);

    const KCalvoriaWebFileListConfig::Ptr& KgetFileList() const noexcept { return fileList; }
    const KCalvoriaPanelImageConfig::Ptr& KgetImageList() const noexcept { return imageList; }

private:
    KCalvoriaWebFileListConfig::Ptr fileList;
    KCalvoriaPanelImageConfig::Ptr imageList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaSMDevice)
};
