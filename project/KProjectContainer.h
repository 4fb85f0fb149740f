#pragma once

#include "project/KDocumentContainer.h"
#include "project/KProject3rdPartyConfigListener.h"
#include "project/KProjectPresetContainerListener.h"

#include "devices/KBaseDevice.h"
#include "foundation/KReadRecord.h"

#include <memory>

class KBaseDevice;
class KControlSchematicContainer;
class KPhysicalDevice;
class KDSPBaseDevice;
class KDSP3rdPartyConfig;
struct KBOMData;
class KProjectPresetContainer;
class KProjectScheduleContainer;

/** What the upload compile learns of each device, one entry per compiled device in compile
    order; the lists belong to the caller. */
struct KProjectUploadLists
{
    juce::Array<KBaseDevice*> devices;
    juce::StringArray names;        ///< component name of a Pembra or Calvoria device, else empty
    juce::Array<bool> mapped;       ///< the compile's first flag
    juce::StringArray mappedNames;  ///< the compile's text
    juce::Array<bool> online;       ///< the compile's second flag
    juce::Array<bool> selected;     ///< the first flag again
    juce::Array<juce::uint32> loadModes;
    juce::Array<bool> needsLoading; ///< load mode not 1, or a scheduler/controller role the device does not report
    juce::Array<bool> receivesBackup;
};

/** The project document: the root of the model while a project is open. Its children are the
    project devices and the project-level system components; it owns, besides them, the preset
    list, the scheduler and the project's control schematic.

    It is saved as one enveloped file of XML type 4 holding the PROJECT element, through the
    device checks, the user's decision, the backups and a temporary file, and read back with a
    check of the Lua-driver devices first. Adding devices keeps the scheduler and controller
    roles of the Pembra DSP devices with one device each.

    Owns its children and the three sub-containers; listeners are not owned. Message thread. */
class KProjectContainer : public KDocumentContainer,
                          public KProjectRoot,
                          public KProjectPresetContainerListener
{
public:
    /** Name of the power-on preset property. */
    static constexpr int kPowerOnPresetProperty = 113;

    /** Power-on preset meaning the last power-off value. */
    static constexpr juce::uint16 kLastPowerOffPreset = 1000;

    /** Container kind 1, a document and a drawing page of its own; the sub-containers made
        through the object factory with the project as parent. */
    KProjectContainer();

    /** The sub-containers in the order preset list, scheduler, control schematic; then the
        children. */
    ~KProjectContainer() override;

    // --- the file ---

    /** Writes one DXF drawing of the document containers of the list (others are skipped),
        side by side from x 50 with 50 between pages, with its pictures in the folder beside
        it named after it with "_images" appended. The drawing is streamed into a temporary
        file of its own beside the target and replaces the target (a link: the file it names)
        only when it is complete. False, with the target untouched, for an empty list, a
        missing section template, a failed write or a failed rename. Message thread; one
        drawing at a time. Defined with the exporters. */
    static bool KsaveDXF (const juce::Array<KBaseContainer*>& containers, const juce::String& targetPath);

    /** One drawing per document container of the list, at the i-th folder text followed by
        the i-th file name (an empty text where a list is shorter; the file name reduced to
        one component), each through KsaveDXF. True: the print screen reads no result. */
    static bool KsaveDXFForContainers (const juce::Array<KBaseContainer*>& containers, const juce::StringArray& folders,
                                       const juce::StringArray& fileNames);

    /** Saves the project into the target: device checks and trial compile of the control
        schematic, the decision (refusal and Cancel write nothing), the device tables handed
        to the devices, then the file through a temporary file of its own beside the target,
        which replaces the target (a link: the file it names) in one step; only then do the
        backups of the target move up, so that a failed save leaves the target and every
        backup as they were. A target that is no regular file (a folder, a named pipe) is
        refused. True when the file was written; then the whole tree is unmodified. A write
        that failed is logged and kept in the thread's KSaveFailureRecord, with the file or
        backup it concerns and why. */
    bool KsaveProjectXML (const juce::File& target);

    /** Reads the file into this fresh project; message receives the texts of failed Lua
        driver checks. False, with a log line, when the file is missing; false, with the
        reason for the user in message, when the file is refused as a document (cut short,
        not well formed, nested too deeply), holds no PROJECT element, holds an object that
        cannot be made or read, or holds a loop of modules through a link that the editor
        does not show (held by another module than the one it leaves); false when a check
        fails. */
    bool KloadProjectXML (const juce::File& source, juce::String& message);

    /** Message row of the open's refusal of a loop through a link the editor does not show. */
    static constexpr int kMessageHiddenLoop = 539;

    /** The Lua-driver devices of the element must have their drivers installed: each
        DANTE_DEVICE element with a DEF_ID in the Lua-driver range becomes a trial device that
        checks its driver; the texts of failed checks are appended to message. */
    bool KcheckLuaDriverDevices (const juce::XmlElement& projectElement, juce::String& message);

    /** After a load: every Lua-driver device checks its driver again and moves to the ID of
        a renewed driver (changed then true); failures' texts are appended to message. */
    bool KrefreshLuaDriverDevices (bool& changed, juce::String& message);

    // --- the PROJECT element ---

    bool KloadXML (const juce::XmlElement& element) override;
    bool KloadXMLAttribute (const juce::XmlElement& element) override;
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The document's properties; with project type 1 also the power-on preset choice. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editable, bool flag) override;

    /** The document's properties, then the power-on preset by its choice text. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    // --- container operations ---

    /** A project editor for one of the children; null, logged, for any other object. */
    KBaseObject* KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child) override;

    /** Bit 0. */
    bool KacceptsContainerMask (int mask) override;

    /** Devices and the system view's components and drawing items (their object IDs). */
    bool KholdsChild (KBaseObject& child) override;

    /** The document's add; then a newly placed Pembra DSP device takes the free scheduler and
        controller roles, and a site master takes the scheduler role from every device. */
    void KaddChild (KBaseObject* child) override;

    /** A control device leaves the driven-device lists of every Pembra DSP device first, so
        that none keeps driving it; then the document's remove. */
    void KremoveChild (KBaseObject* child) override;

    /** The project, its children and the three sub-containers. */
    bool KsetModifiedWithChildren (bool flag) override;

    // --- 3rd-party control requests, routed to the DSP device of that component ID ---

    bool KisDeviceNameFree (juce::uint16 deviceID, const juce::String& name) override;
    bool KaddDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16 deviceID, juce::uint16 moduleID,
                                      const juce::String& controlName) override;
    bool KremoveDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16 deviceID, juce::uint16 moduleID) override;

    /** That device's number of 3rd-party controls; 0 without one. */
    juce::int32 KgetThirdPartyControlCount (juce::uint16 deviceID);

    /** True, with the device's message, when a device with a control map uses the IP. */
    bool KisControlIPInUse (const juce::String& ip, juce::String& message);

    // --- listeners ---

    /** Appends the listener unless it is null or registered already. */
    void KaddThirdPartyConfigListener (KProject3rdPartyConfigListener* listener);
    void KremoveThirdPartyConfigListener (KProject3rdPartyConfigListener* listener);

    /** Every listener, the last registered first; one removed before its turn is skipped. */
    void KnotifyThirdPartyConfigChanged();

    /** A power-on preset that no longer exists falls back to the last power-off value. */
    void KpresetsChanged (KComponent* presetContainer) override;

    // --- fields ---

    /** PROJECT_ID becomes the present time in milliseconds since 1970 (UTC). */
    void KgenerateProjectID();

    /** KEY becomes the text hash of the password (empty for none) and the project is marked
        modified; the password itself is neither kept nor logged. */
    void KsetProjectPassword (const juce::String& password);

    /** The KEY text of a password: the framework's 64-bit string hash as signed decimal. */
    static juce::String KgetPasswordKey (const juce::String& password);

    /** Whether the entry's hash text equals KEY exactly. The empty entry hashes to "0" here,
        so a file written with KEY="0" opens with an empty entry; no entry matches an empty
        KEY. Neither the entry nor the hash is logged. */
    bool KmatchesPassword (const juce::String& entry) const;

    juce::int32 KgetProjectType() const noexcept { return projectType; }
    void KsetProjectType (juce::int32 type) noexcept { projectType = type; }
    const juce::String& KgetProjectID() const noexcept { return projectID; }
    void KsetProjectID (const juce::String& text) { projectID = text; }
    const juce::String& KgetCompanyName() const noexcept { return companyName; }
    void KsetCompanyName (const juce::String& text) { companyName = text; }
    const juce::String& KgetCompanyAddress() const noexcept { return companyAddress; }
    void KsetCompanyAddress (const juce::String& text) { companyAddress = text; }
    const juce::String& KgetAuthor() const noexcept { return author; }
    void KsetAuthor (const juce::String& text) { author = text; }
    const juce::String& KgetDescription() const noexcept { return description; }
    void KsetDescription (const juce::String& text) { description = text; }
    const juce::String& KgetNote() const noexcept { return note; }
    void KsetNote (const juce::String& text) { note = text; }
    juce::uint16 KgetPowerOnPreset() const noexcept { return powerOnPreset; }
    void KsetPowerOnPreset (juce::uint16 number) noexcept { powerOnPreset = number; }

    /** The KEY text, for reading and writing in place. */
    juce::String& KgetProjectKey() noexcept { return projectKey; }

    /** What the last load read from its file and the project will not save again: the
        elements and attributes that the loaded project does not write back (a section given
        twice, an element or attribute no loader takes, a number outside its field), text
        read with replacement characters, and the loops of modules that keep every save from
        compiling. The console tells the user once after the load, before a save can drop
        them unnoticed or refuse them unexplained. */
    const KNotKeptReport& KgetNotKeptByLoad() const noexcept { return notKeptByLoad; }

    /** The path the project was read from or saved to; never written into the file. */
    void KsetProjectFilePath (const juce::String& path) { filePath = path; }
    const juce::String& KgetProjectFilePath() const noexcept { return filePath; }

    KProjectPresetContainer* KgetProjectPresetContainer() const noexcept { return presetContainer.get(); }
    KProjectScheduleContainer* KgetProjectScheduleContainer() const noexcept { return scheduleContainer.get(); }
    KControlSchematicContainer* KgetControlSchematic() const noexcept { return controlSchematic.get(); }

    /** Component ID of the first Pembra DSP device with the scheduler role (0) or the
        controller role (1); 0 when none has it and for any other argument. */
    juce::uint16 KgetOptionDeviceCompID (int which);

    /** The device part of the first Pembra DSP device with the controller role; null. */
    KBaseDevice* KgetFirstFlaggedDSPDevice();

    // --- walks over the DSP devices ---

    /** A project preset "Preset n+1" for every number 0 to 199 that a DSP device holds and
        the project does not. */
    void KcreateDefaultProjectPreset();

    /** Option 0 scheduler, 1 controller: switched off on every Pembra DSP device. */
    void KclearDeviceOption (int option);

    /** Whether some Pembra DSP device has the option (0 or 1) on; false for others. */
    bool KisDeviceOptionUsed (int option);

    /** A site master, or a console device compiled as a site manager. */
    bool KhasCalvoriaSiteManager();

    /** Every Pembra DSP device rebuilds its list of driven panel devices. */
    void KresolveDeviceLinks();

    /** Appends the Pembra DSP devices; true when there was one. */
    bool KgetPembraDSPDevices (juce::Array<KBaseObject*>& devices);

    /** The 200 preset names by number. */
    juce::StringArray KgetProjectPresetNameTable() const;

    /** Writes "project.conf" into the application data folder for a site master: the project
        name and, in child order, one DEVICE line per DSP device with the ID of the discovered
        device it is mapped to ("0x" and at least twelve upper-case hex digits; zeros when not
        mapped). False, logged, when the file cannot be made or a byte of it did not reach the
        disk. */
    bool KgenerateProjectWebConfigFile();

    // --- the upload ---

    /** Compiles for an upload: the control devices first, then every other device (the
        first failing compile ends it with false, the lists holding the devices compiled so
        far), the scheduler and the control schematic into "ProjectControlSchematic.xml";
        then the backup check and the Pembra DSP devices whose scheduler or controller state
        on the device differs from the project's. */
    bool KcompileProjectForUpload (KProjectUploadLists& lists, juce::String& backupMessage, bool& backupPossible,
                                   juce::uint32& errorCode, juce::String& errorText);

    /** Firmware and login of every mapped, online device of the configuration map (severity
        2) and the Dante sampling rates (a mismatch raises severity to 1). Severity and message
        are added to. */
    bool KcheckDevicesForUpload (juce::uint32& severity, juce::String& message);

    /** Whether the saved project file can go to the scheduler host as the backup; the message
        always says why. */
    bool KcheckProjectBackup (juce::String& message);

    /** Zips the saved project file into "TempProjectXML.zip" when the backup check passes,
        then pushes every device i with (selected[i] or loadModes[i] = 3) and toPush[i];
        entries past a list's end count as false. Every such device is pushed even after a
        failure; true when every push succeeded. */
    bool KprepareProjectUpload (juce::Array<KPhysicalDevice*>& monitoredDevices, const juce::Array<KBaseDevice*>& devices,
                                const juce::Array<bool>& selected, const juce::Array<bool>& toPush,
                                const juce::Array<juce::uint32>& loadModes, const juce::Array<bool>& load,
                                bool& skipDanteNames, juce::String& message);

    /** Every online device goes online (the AND of their answers); the control schematic's
        logic regenerates its values for the controller. The project is marked modified when a
        device was online. */
    bool KgoOnline (juce::int32& resultCode, juce::String& message);

    /** The first child that is a DSP device with that component ID; null. */
    KDSPBaseDevice* KfindDSPDevice (juce::uint16 deviceID);

    /** The name of a module of the DSP device with that component ID; empty when there is no
        such device or module. */
    juce::String KgetDSPModuleName (juce::uint16 deviceID, juce::uint16 moduleID);

    /** The name of a parameter of a module of the DSP device with that component ID; empty
        when there is no such device, module or parameter. */
    juce::String KgetDSPParameterName (juce::uint16 deviceID, juce::uint16 moduleID, int parameterNumber);

    /** The range of a parameter of a module of the DSP device with that component ID; the
        results stay untouched when there is no such device, module or parameter. */
    void KgetDSPParameterRange (juce::uint16 deviceID, juce::uint16 moduleID, int parameterNumber, double& scaledMax,
                                double& scaledMin, int& rawMax, int& rawMin, juce::String& unit);

    /** Every DSP device recalls the preset: online on its discovered device (a device without
        one counts as done), offline in its schematics. The AND over the devices, every device
        visited. */
    bool KapplyProjectPreset (bool online, juce::uint16 presetID);

    /** Every DSP device removes (copies) the preset in its schematics; the AND over the
        devices, every device visited; the project is marked modified when it has a DSP
        device, whatever the result. A copy from "Last Power Off Value" (1000 or 200) stores
        the modules' current values in the target. */
    bool KremoveProjectPreset (juce::uint16 presetID);
    bool KcopyProjectPreset (juce::uint16 sourceID, juce::uint16 targetID);

    /** Appends the 3rd-party control entries of every DSP device's schematics. */
    void KcollectThirdPartyControls (juce::Array<KDSP3rdPartyConfig*>& table);

    /** A bill-of-material record for every device and system component child, in child
        order; the list owns the records it takes. The item and cable counters run on across
        the children, so every device has a number of its own. */
    void KfillBOMList (juce::OwnedArray<KBOMData>& records);
    using KNamedComponent::KfillBOMList;

    /** The component ID of the first processor (KPembraDSPDevice) among the children whose
        CONTROLLER_OPTION (mode 1) or SCHEDULE_OPTION (mode 0) is set; 0 when there is none. */
    juce::uint16 KfindControllerDevice (int mode);

private:
    /** The decision after the device checks; false ends the save. */
    bool kdecideSave();
    /** The object whose reading failed the last load, as the user is told of it. */
    juce::String kobjectRefusedByLoad() const;

    /** The loops of modules that feed each other in the loaded project's processor designs
        and control schematic, described where the user finds them; false, with the reason
        for the user in message, at a loop through a link the editor does not show. */
    bool kfindFeedbackLoops (juce::StringArray& loops, juce::String& message) const;

    /** Compares the document read (root, from a file of sizeRead bytes) with what the loaded
        project writes back, into notKeptByLoad. */
    void kfindWhatLoadDidNotKeep (const juce::XmlElement& root, const KReadRecord& record, size_t sizeRead);

    struct DeviceTables
    {
        KDeviceIDTable deviceIDs, dspDeviceIDs;
        KDSPTypeTable dspTypes;
        KProtocolDescriptionTable protocols;
    };
    DeviceTables kbuildDeviceTables();
    /** Hands the tables to every device, whose control pages re-point their parameters to the
        devices as mapped now. */
    void kremapDeviceReferences (const DeviceTables& tables);

    /** The children that are DSP devices of the project's three kinds, in child order. */
    juce::Array<KDSPBaseDevice*> kgetProjectDSPDevices();
    bool kcompileDeviceForUpload (KBaseDevice& device, const DeviceTables& tables, KProjectUploadLists& lists,
                                  juce::uint32& errorCode, juce::String& errorText);

    juce::int32 projectType = 0;
    juce::String projectID;
    juce::String filePath;
    KNotKeptReport notKeptByLoad;
    juce::String companyName;
    juce::String companyAddress;
    juce::String author;
    juce::String description;
    juce::String note;
    juce::String projectKey;
    juce::uint16 powerOnPreset = kLastPowerOffPreset;

    std::unique_ptr<KProjectPresetContainer> presetContainer;
    std::unique_ptr<KProjectScheduleContainer> scheduleContainer;
    std::unique_ptr<KControlSchematicContainer> controlSchematic;
    juce::Array<KProject3rdPartyConfigListener*> thirdPartyListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProjectContainer)
};
