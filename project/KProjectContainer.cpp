/*
 * Holds a project's devices as children and, beside them, a preset container, a schedule container
 * and a control schematic, and moves the whole to and from a project file. A save validates the
 * devices, pre-compiles the control schematic, remaps device references and then writes. A load
 * parses the file, tries its Lua-driver devices, reads the content, looks for feedback loops and
 * finally writes the project back into memory to find what was not kept. The remaining methods
 * search the children, mostly for DSP devices, and keep the schedule and controller options
 * consistent among the Pembra DSP devices.
 */
#include "project/KProjectContainer.h"

#include "definitions/KCalvoriaDeviceDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KCalConsoleDevice.h"
#include "devices/KCalvoriaSMDevice.h"
#include "devices/KDSPBaseDevice.h"
#include "devices/KDanteLuaDevice.h"
#include "devices/KPembraControlDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "devices/KSchematicDeviceOperations.h"
#include "model/KObjectIDTable.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KAppFolders.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KReadRecord.h"
#include "foundation/KXmlEnvelope.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlNames.h"
#include "model/KObjectFactory.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"
#include "model/modules/KCompilableComponent.h"
#include "model/modules/KCompilableLoops.h"
#include "model/KXmlTextAttribute.h"
#include "pages/KDeviceReferenceMaps.h"
#include "project/KControlPanelContainer.h"
#include "project/KControlSchematicContainer.h"
#include "project/KProjectComputedAttributes.h"
#include "project/KProjectPreset.h"
#include "project/KProjectPresetContainer.h"
#include "project/KProjectScheduleContainer.h"
#include "project/KProjectXmlForms.h"
#include "project/KProjectXmlNames.h"
#include "project/KSchematicContainer.h"

namespace
{
    constexpr int kProjectContainerKind = 1;
    constexpr int kPresetContainerObjectID = 78100;
    constexpr int kProjectPresetObjectID = 78101;
    constexpr int kScheduleContainerObjectID = 130017;
    constexpr int kControlSchematicObjectID = 130022;
    constexpr int kProjectEditorObjectID = 220000;
    constexpr const char* kProjectTemporaryFileName = "Project.xml";
    constexpr int kMessageObjectRefused = 514;

    // Lua-driver Dante devices have the object IDs of their drivers.
    constexpr int kFirstLuaDriverID = 4000000;
    // Exclusive end of the range: 4000000 and 5999999 are Lua-driver IDs, 6000000 is not.
    constexpr int kLuaDriverIDEnd = 6000000;

    // A console device compiled as a site manager.
    constexpr int kSiteManagerCompileType = 5;

    constexpr const char* PROJECT = "PROJECT";
    constexpr const char* PROJECT_TYPE = "PROJECT_TYPE";
    constexpr const char* PROJECT_ID = "PROJECT_ID";
    constexpr const char* COMPANY_NAME = "COMPANY_NAME";
    constexpr const char* COMPANY_ADDRESS = "COMPANY_ADDRESS";
    constexpr const char* AUTHOR = "AUTHOR";
    constexpr const char* DESC = "DESC";
    constexpr const char* NOTE = "NOTE";
    constexpr const char* KEY = "KEY";
    constexpr const char* POWERON_PRESET = "POWERON_PRESET";
    constexpr const char* DANTE_DEVICE = "DANTE_DEVICE";
    constexpr const char* DEF_ID = "DEF_ID";

    // Tags are compared without regard to case, so a project element written in lower case is
    // found as well.
    bool projectIsTag (const juce::XmlElement& element, const char* tag)
    {
        return element.getTagName().equalsIgnoreCase (tag);
    }

    /** The leading signed decimal number of the text; 0 without digits, and for a number
        beyond 32 bits, which no object ID reaches. */
    int projectLeadingInteger (const juce::String& text)
    {
        // The range is tested on the 64-bit value before the cast. "4000012abc" gives 4000012,
        // while 4294967297 gives 0 instead of the 1 that a plain cast to 32 bits would leave.
        const auto value = text.trimStart().getLargeIntValue();
        return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max() ? (int) value : 0;
    }

    // Prefix of the log lines written by the helpers of the load, so that they read as coming from
    // KloadProjectXML.
    constexpr const char* kProjectLoader = "KProjectContainer::KloadProjectXML";

    // Null for a null object, for one that is no component and for a component whose definition is
    // of another kind, so callers need a single test.
    KPembraDeviceDefinition* projectPembraDefinition (KBaseObject* object)
    {
        auto* component = dynamic_cast<KComponent*> (object);
        return component != nullptr ? dynamic_cast<KPembraDeviceDefinition*> (component->KgetDefinition()) : nullptr;
    }
}

//==============================================================================
KProjectContainer::KProjectContainer()
{
    KsetContainerKind (kProjectContainerKind);
    KsetContainerFlags (true, true);
    // THIRD_PARTY_DEVICE is accepted as well: such devices write it and must load back.
    KsetAcceptedChildTags ({ "COMPONENT", "CALVORIA_DEVICE", "CALPANEL_MINI_DEVICE", "CALPANEL_TOUCH_DEVICE",
                             "CALPANEL_PC_DEVICE", "CALVORIA_SITE_MASTER_DEVICE", "DANTE_DEVICE", "GENERIC_DEVICE",
                             "CALCONSOLE_DEVICE", "PEMBRA_DSP_DEVICE", "PEMBRA_CONTROL_DEVICE", "BRASTEL_DEVICE",
                             "PEMBRA_JOV_IO_DEVICE", "JOV_FENNA_DEVICE", "GALLENTA_DSP_DEVICE", "THIRD_PARTY_DEVICE" });

    // The three parts are made by the factory with this project as parent and are held outside the
    // child list. The factory may return null, which is why the uses of these pointers test them
    // first. The project listens to the preset container so that KpresetsChanged can drop a
    // power-on preset that no longer exists.
    presetContainer = KObjectFactory::KcreateObjectAs<KProjectPresetContainer> (kPresetContainerObjectID, this, nullptr);
    if (presetContainer != nullptr)
        presetContainer->KaddPresetContainerListener (this);

    scheduleContainer = KObjectFactory::KcreateObjectAs<KProjectScheduleContainer> (kScheduleContainerObjectID, this, nullptr);
    controlSchematic = KObjectFactory::KcreateObjectAs<KControlSchematicContainer> (kControlSchematicObjectID, this, nullptr);
}

KProjectContainer::~KProjectContainer()
{
    // The listener is taken off before the container is destroyed, so that nothing the container
    // does while it goes can call back into a project that is itself being destroyed.
    if (presetContainer != nullptr)
        presetContainer->KremovePresetContainerListener (this);

    presetContainer.reset();
    scheduleContainer.reset();
    controlSchematic.reset();
    thirdPartyListeners.clear();
}

//==============================================================================
bool KProjectContainer::KsaveProjectXML (const juce::File& target)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (! kdecideSave())
        return false;

    // The references are remapped after the user has agreed and before anything is written, so a
    // refused save leaves them alone and the file holds the remapped ones. A write that fails
    // afterwards does not undo the remapping in memory.
    kremapDeviceReferences (kbuildDeviceTables());

    // The backups move only with the new file: a save that fails leaves the file and every
    // backup as they were.
    const auto writeContent = [this] (juce::OutputStream& stream) { return KsaveXML (stream, 1, 0, 0); };
    // Doubles as the result of the switch: an empty text means success, so each failing case has
    // to set it.
    juce::String failure;
    // Made before the save runs, because the case for backups that could not be moved reads from
    // it which file stood in the way.
    const KSaveFailureRecord record;

    switch (KUtility::KsaveProjectFileWithBackups (target, kProjectTemporaryFileName, K_XML_TYPE_SYSTEM, writeContent))
    {
        case K_SAVE_OK:
            break;
        case K_SAVE_TEMPORARY_FILE_FAILED:
            failure = "KProjectContainer::KsaveProjectXML: Error creating temp file";
            break;
        case K_SAVE_HEADER_FAILED:
            failure = "KProjectContainer::KsaveProjectXML: Error writing header";
            break;
        case K_SAVE_CONTENT_FAILED:
            failure = "KProjectContainer::KsaveProjectXML: Error writing project XML";
            break;
        case K_SAVE_FOOTER_FAILED:
            failure = "KProjectContainer::KsaveProjectXML: Error writing footer";
            break;
        case K_SAVE_BACKUP_FAILED:
            failure = "KProjectContainer::KsaveProjectXML: Error keeping the project file as its backup (the disk may be full); "
                      "the project file was not replaced";
            break;
        case K_SAVE_BACKUPS_NOT_MOVED:
            failure = "KProjectContainer::KsaveProjectXML: Error moving the project file's backups one number up: "
                      + record.KgetFailure().file.getFullPathName() + " cannot be replaced (a folder, or a file that may not be changed); "
                      "the project file and its backups were not changed";
            break;
        // Shares its text with the move failure and with any result code not listed, so that an
        // unknown result counts as a failed save and not as a successful one.
        case K_SAVE_FLUSH_FAILED:
        case K_SAVE_MOVE_FAILED:
        default:
            failure = "KProjectContainer::KsaveProjectXML: Error copying temp file";
            break;
    }

    if (failure.isNotEmpty())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, failure);
        return false;
    }

    // Reached after a successful save alone; a save that fails leaves the project marked as
    // modified.
    KsetModifiedWithChildren (false);
    return true;
}

// Decides whether a save may go on, from the device checks and the control schematic's pre-compile
// check. With no complaint it returns true without a dialog. Severity 2 from either side refuses
// the save; a lesser complaint leaves the decision to the user. For example, devices reporting 1,
// 2 and 1 give a worst severity of 2 and a refusal, while 0 and 1 give the OK/Cancel question.
bool KProjectContainer::kdecideSave()
{
    juce::uint32 worstSeverity = 0;
    bool clean = true;
    juce::String message;

    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* device = dynamic_cast<KBaseDevice*> (KgetChild (i));
        if (device == nullptr)
            continue;

        // Starts at 0 for each device, so that a device which fails without setting a severity
        // does not inherit the one before it. Such a device still clears the clean flag and so
        // leads to the question.
        juce::uint32 severity = 0;
        if (! device->KvalidateDevice (severity, message))
        {
            clean = false;
            // The worst severity only rises: 2 replaces whatever was there, and 1 is taken just
            // when nothing was recorded yet.
            if (severity == 2)
                worstSeverity = 2;
            else if (severity == 1 && worstSeverity == 0)
                worstSeverity = 1;
        }
    }

    // A project without a control schematic counts as compiled, so the device checks alone decide.
    bool compiled = true;
    int compileSeverity = 0;
    if (controlSchematic != nullptr)
        compiled = controlSchematic->KpreCompileCheck (compileSeverity, message);

    bool refuse = false;
    if (compiled)
    {
        if (clean)
            return true;
        refuse = worstSeverity == 2;
    }
    else
    {
        refuse = compileSeverity == 2 || worstSeverity == 2;
    }

    if (refuse)
    {
        // The answer to this box is not looked at: the save is refused whichever button closes it.
        KUtility::KshowWarningOkCancelBox (message);
        return false;
    }

    // The same message string went through the device checks and the schematic check; here OK
    // continues the save and Cancel ends it.
    return KUtility::KshowOkCancelBox (message);
}

void KProjectContainer::kremapDeviceReferences (const DeviceTables& tables)
{
    // Children that are not both a device and a component are passed over. The four tables come
    // from kbuildDeviceTables and are the same for every device, so the order of the children does
    // not matter for what they are given.
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* device = dynamic_cast<KBaseDevice*> (KgetChild (i)); device != nullptr && dynamic_cast<KComponent*> (KgetChild (i)) != nullptr)
            device->KremapControlParameterDevices (tables.deviceIDs, tables.dspDeviceIDs, tables.dspTypes, tables.protocols);
}

bool KProjectContainer::KloadProjectXML (const juce::File& source, juce::String& message)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (source.getFullPathName().isEmpty() || ! source.existsAsFile())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KProjectContainer::KloadProjectXML: Project file does not exists!");
        return false;
    }

    // Stored before the file is parsed, so the path is that of the last existing file a load was
    // asked for, also when a later step refuses it.
    filePath = source.getFullPathName();

    message.clear();
    // Emptied before parsing, so that a load refused further down does not leave the findings of
    // an earlier file behind.
    notKeptByLoad = {};
    KOutsideXmlRefusal refusal;
    KOutsideXmlDecoding decoding;
    const auto document = KUtility::KparseOutsideXMLFile (source, refusal, &decoding);
    if (document == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KProjectContainer::KloadProjectXML: Project Node not found, Invalid XML file!");
        KUtility::KwriteLogText (K_LOG_ERROR, "KProjectContainer::KloadProjectXML: File refused: " + refusal.logText);
        message = KUtility::KdescribeOutsideXmlRefusal (refusal);
        return false;
    }

    // The first PROJECT element directly under the root is the one read; the search stops there
    // and does not look deeper.
    const juce::XmlElement* projectElement = nullptr;
    for (auto* child : document->getChildIterator())
        if (projectIsTag (*child, PROJECT))
        {
            projectElement = child;
            break;
        }

    if (projectElement == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KProjectContainer::KloadProjectXML: Project Node not found, Invalid XML file!");
        message = KUtility::KgetLocalizedMessageText (kMessageObjectRefused) + PROJECT;
        return false;
    }

    // Runs on the parsed element before KloadXML, so a file whose Lua drivers fail the check is
    // refused while this project's content is still untouched.
    if (! KcheckLuaDriverDevices (*projectElement, message))
        return false;

    // Has to exist before the load starts, because it is compared afterwards with the text the
    // project writes back.
    const KReadRecord record;
    if (! KloadXML (*projectElement))
    {
        message = KUtility::KgetLocalizedMessageText (kMessageObjectRefused) + kobjectRefusedByLoad();
        return false;
    }

    // Loops can be looked for once the modules and links are loaded. A hidden loop therefore
    // refuses the file after its content has already been read into this project, whereas visible
    // loops are collected and reported with the other findings.
    juce::StringArray loops;
    if (! kfindFeedbackLoops (loops, message))
        return false;

    // The comparison is handed notKeptByLoad to fill; the decoding counts and the loops are added
    // after it, so they stand whatever the comparison wrote, even when it was skipped. The file
    // size is held at 0 or above because a negative value would become a huge one as size_t.
    kfindWhatLoadDidNotKeep (*document, record, (size_t) juce::jmax ((juce::int64) 0, source.getSize()));
    notKeptByLoad.replacedCharacters = decoding.replacedCharacters;
    notKeptByLoad.firstReplacedLine = decoding.firstReplacedLine;
    notKeptByLoad.feedbackLoops = loops;
    return true;
}

// Returns false at the first loop closed by a hidden link and puts the reason into message; other
// loops are described in loops and do not stop the search. The lambda does this for one design,
// and the method calls it for the schematics of the devices that validate them and then for the
// control schematic.
bool KProjectContainer::kfindFeedbackLoops (juce::StringArray& loops, juce::String& message) const
{
    // A loop the editor shows is the user's to mend there, so the project opens and is told
    // of it. One through a link that a module holds for another is drawn from the module the
    // link names: the editor shows no loop, and every save would be refused for it.
    const auto tell = [&] (const std::vector<KCompilableLoops::KLoop>& found, const juce::String& place)
    {
        for (const auto& loop : found)
        {
            const auto described = KCompilableLoops::KdescribeLoop (loop, place);
            // hiddenLink decides between the two outcomes. When it is set, hiddenLinkHolder is the
            // module that holds the link and is read without a further test, so whoever fills a
            // KLoop has to set the two together.
            if (loop.hiddenLink != nullptr)
            {
                // The module as the other refusals name an object, where the user finds it.
                const auto holder = juce::String (KObjectXml::COMPONENT_ELEMENT) + " \"" + loop.hiddenLinkHolder->KgetName() + "\"";
                const auto link = KCompilableLoops::KdescribeLink (*loop.hiddenLink);
                KUtility::KwriteLogText (K_LOG_ERROR, juce::String (kProjectLoader) + ": " + holder + " holds the link " + link
                                                          + " of another module, which closes the loop " + described + ". Load refused");
                // The place is put in front once, followed by a colon when there is one, and the
                // loop is then described with an empty place so that it is not named twice.
                message = KUtility::KgetLocalizedMessageText (kMessageHiddenLoop) + (place.isNotEmpty() ? place + ": " : juce::String())
                        + holder + "; " + link + "; " + KCompilableLoops::KdescribeLoop (loop, {});
                return false;
            }

            KUtility::KwriteLogText (K_LOG_WARNING, juce::String (kProjectLoader) + ": Modules feed each other in a loop that no save compiles: "
                                                        + described + ". Opening it");
            loops.add (described);
        }
        return true;
    };

    // The designs a save compiles: those of the devices whose check places them, and the
    // control schematic.
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* device = dynamic_cast<KBaseDevice*> (KgetChild (i)); device != nullptr && device->KvalidatesSchematics())
            for (auto* schematic : KSchematicDeviceOperations (*device).KgetSchematics())
                if (! tell (schematic->KfindFeedbackLoops(), schematic->KgetFeedbackLoopPlace()))
                    return false;

    // Reached when no device schematic refused the load. A missing control schematic counts as
    // passed.
    return controlSchematic == nullptr || tell (controlSchematic->KfindFeedbackLoops(), KControlSchematicContainer::KgetFeedbackLoopPlace());
}

// Compares the file with what the project would write now. It cannot fail the load: when the
// writing or the comparison does not work, the check is logged as skipped. The buffer starts at
// the file's size plus an eighth plus 4096 bytes, so a file of 800000 bytes reserves 904096.
void KProjectContainer::kfindWhatLoadDidNotKeep (const juce::XmlElement& root, const KReadRecord& record, size_t sizeRead)
{
    // What the project writes back, envelope and all, as a save writes it; what the file
    // holds and that lacks is what a save would drop.
    // About as much as was read: the text is written without growing its buffer many times.
    juce::MemoryOutputStream written (sizeRead + sizeRead / 8 + 4096);
    // Header, content and footer come in the order of a file on disk, with the same document type
    // and the same arguments 1, 0, 0 as KsaveProjectXML uses. If the two drifted apart, the check
    // would report differences that a real save does not make.
    if (! KUtility::KwriteXMLFileHeader (written, K_XML_TYPE_SYSTEM) || ! KsaveXML (written, 1, 0, 0)
        || ! KUtility::KwriteXMLFileFooter (written))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KProjectContainer::KloadProjectXML: Project cannot be written back. Skipping the check of what it keeps");
        return;
    }

    if (! record.KcompareWithWrittenText (root, written.getData(), written.getDataSize(), notKeptByLoad, kProjectLoader,
                                          KProjectXml::KgetComputedAttributes()))
        KUtility::KwriteLog (K_LOG_ERROR, "KProjectContainer::KloadProjectXML: Project written back does not read. Skipping the check of what it keeps");
}

// Names the element to blame after a failed KloadXML. The project is asked first, then presets,
// schedules and the control schematic, and the first one that recorded a refused child gives the
// name. The casts bring the four pointers to one type, which the braced list needs.
juce::String KProjectContainer::kobjectRefusedByLoad() const
{
    for (const KBaseContainer* loaded : { static_cast<const KBaseContainer*> (this),
                                          static_cast<const KBaseContainer*> (presetContainer.get()),
                                          static_cast<const KBaseContainer*> (scheduleContainer.get()),
                                          static_cast<const KBaseContainer*> (controlSchematic.get()) })
        if (loaded != nullptr && loaded->KgetChildRefusedByLoad().isNotEmpty())
            return loaded->KgetChildRefusedByLoad();

    // The project's own element, when no child of it was refused.
    return PROJECT;
}

// Builds each Lua-driver device of the file on trial and asks it whether its driver is valid. It
// goes on after a failure, so message gathers the texts of all devices that failed. A trial that
// cannot be made or loaded is skipped here and left to the real load to judge. The trial objects
// are dropped at the end of their turn and do not become children.
bool KProjectContainer::KcheckLuaDriverDevices (const juce::XmlElement& projectElement, juce::String& message)
{
    message.clear();
    bool result = true;

    for (auto* element : projectElement.getChildIterator())
    {
        if (! projectIsTag (*element, DANTE_DEVICE) || ! element->hasAttribute (DEF_ID))
            continue;

        // Only Lua-driver devices are made on trial: an object of any ID that a file names
        // would otherwise be built, and a device's constructor may reach out to the network.
        const int objectID = projectLeadingInteger (element->getStringAttribute (DEF_ID));
        // A DEF_ID of 4000012 goes on to the trial; 3999999, 6000000 and a text without digits,
        // which reads as 0, do not.
        if (objectID < kFirstLuaDriverID || objectID >= kLuaDriverIDEnd)
            continue;

        auto trial = KObjectFactory::KcreateObjectAs<KDanteLuaDevice> (objectID, this, nullptr);
        if (trial == nullptr || ! trial->KloadXML (*element))
            continue;

        int newID = 0;
        bool renewed = false;
        juce::String text;
        // The new ID and the renewed flag are not used here, since the trial is thrown away;
        // KrefreshLuaDriverDevices applies them to the project's real devices.
        if (! trial->KcheckValidCustomLuaDriver (newID, renewed, text))
        {
            result = false;
            message += text;
        }
    }

    return result;
}

// Works in two passes: the first gives renewed devices their new object ID and records it under
// the device's component ID, the second carries the complete map to the controls that address
// those devices. A device that fails the check adds its text and does not stop the others. Unlike
// KcheckLuaDriverDevices, this appends to the message without clearing it first.
bool KProjectContainer::KrefreshLuaDriverDevices (bool& changed, juce::String& message)
{
    changed = false;
    bool result = true;
    KGenericDeviceObjectIDMap renewedIDs;

    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* device = dynamic_cast<KDanteLuaDevice*> (KgetChild (i));
        if (device == nullptr)
            continue;

        int newID = 0;
        bool renewed = false;
        juce::String text;
        if (! device->KcheckValidCustomLuaDriver (newID, renewed, text))
        {
            result = false;
            message += text;
        }
        else if (renewed)
        {
            device->KsetObjectID (newID);
            // Keyed by component ID, which stays the same while the object ID changes, so a
            // control can still be matched to its device.
            renewedIDs[device->KgetComponentID()] = (juce::uint32) newID;
            changed = true;
        }
    }

    // Without a renewed device the map is empty and the walk over the pages is spared.
    if (changed)
    {
        // Controls of any device's pages and the control schematic's blocks may address a
        // renewed device; those that address none of them stay as they are.
        for (int i = 0; i < KgetNumChildren(); ++i)
            if (auto* device = dynamic_cast<KBaseContainer*> (KgetChild (i)); device != nullptr && dynamic_cast<KBaseDevice*> (device) != nullptr)
                for (int p = 0; p < device->KgetNumChildren(); ++p)
                    if (auto* page = dynamic_cast<KControlPanelContainer*> (device->KgetChild (p)))
                        page->KremapGenericParameterDevices (renewedIDs);

        if (controlSchematic != nullptr)
            controlSchematic->KremapGenericProtocols (renewedIDs);
    }

    return result;
}

//==============================================================================
bool KProjectContainer::KloadXML (const juce::XmlElement& element)
{
    // The base reads the project element first; the loops below then pick out the presets, the
    // scheduler and the control schematic, which are not children of the project.
    if (! KDocumentContainer::KloadXML (element))
        return false;

    // The first preset list is read; one given again is not, and the open names it.
    bool hadPresetList = false;
    for (auto* child : element.getChildIterator())
    {
        if (! projectIsTag (*child, KProjectXml::PROJECT_PRESET_LIST))
            continue;

        if (hadPresetList)
        {
            // A repeated list is noted and passed over. With two lists in the file, the presets
            // come from the first and the second appears in the open's notice.
            KReadRecord::KnoteReplaced (*child);
            continue;
        }

        // Set even when the list turns out to be empty, so that the fallback for presets directly
        // under the project applies just to files without any list.
        hadPresetList = true;
        if (presetContainer == nullptr || ! presetContainer->KloadXML (*child))
            return false;
    }

    if (! hadPresetList && presetContainer != nullptr)
    {
        // Older files keep their presets directly under the project.
        for (auto* child : element.getChildIterator())
        {
            if (! projectIsTag (*child, KProjectXml::PROJECT_PRESET))
                continue;

            auto preset = KObjectFactory::KcreateObjectAs<KProjectPreset> (kProjectPresetObjectID, presetContainer.get(), nullptr);
            if (preset == nullptr || ! preset->KloadXML (*child))
                return false;

            // The next save writes it inside the preset list, where it is compared.
            KReadRecord::KnoteMoved (*child, KProjectXml::PROJECT_PRESET_LIST);
            // release() hands the preset over to the container; until then the smart pointer
            // deletes it if its load fails and the method returns.
            presetContainer->KaddChild (preset.release());
        }
        // The lists are rebuilt once, after the last preset is in, and not for each one added.
        presetContainer->KrebuildPresetLists();
    }

    // Every scheduler and every control schematic is read in turn, each over the one before:
    // the last of each wins, and the open names the ones it replaced.
    const juce::XmlElement* lastScheduler = nullptr;
    const juce::XmlElement* lastControlSchematic = nullptr;
    for (auto* child : element.getChildIterator())
    {
        if (projectIsTag (*child, KProjectXml::SCHEDULER) && scheduleContainer != nullptr)
        {
            if (lastScheduler != nullptr)
                KReadRecord::KnoteReplaced (*lastScheduler);
            lastScheduler = child;
            // Emptied before each read so that the schedules of two elements do not mix. With
            // three SCHEDULER elements the first and second are noted as replaced and the content
            // of the third remains.
            scheduleContainer->KremoveAllChildren();
            if (! scheduleContainer->KloadXML (*child))
                return false;
        }
        else if (projectIsTag (*child, KProjectXml::CTL_SCHEMATIC) && controlSchematic != nullptr)
        {
            if (lastControlSchematic != nullptr)
                KReadRecord::KnoteReplaced (*lastControlSchematic);
            lastControlSchematic = child;
            controlSchematic->KremoveAllChildren();
            // The undo steps belong to the content just removed, so they are dropped before the
            // new content is read.
            controlSchematic->KclearUndoBuffer();
            if (! controlSchematic->KloadXML (*child))
                return false;
        }
    }

    // Done after the base has read the devices, because a link can be resolved only when the
    // device it points to is among the children.
    KresolveDeviceLinks();
    // Comes last: reading adds children and sets values, which marks containers as modified, and a
    // freshly opened project has to start unmarked.
    KsetModifiedWithChildren (false);
    return true;
}

// Takes the project's own attributes after the base's. A missing PROJECT_TYPE becomes 0 and a
// missing POWERON_PRESET becomes kLastPowerOffPreset, the value that KsaveXMLAttribute leaves out.
// An attribute added here needs its counterpart there, or the next save loses it.
bool KProjectContainer::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KDocumentContainer::KloadXMLAttribute (element))
        return false;

    projectType = KUtility::KreadLeadingIntAttribute (element, PROJECT_TYPE, 0, std::numeric_limits<juce::int32>::min(),
                                                      std::numeric_limits<juce::int32>::max());
    projectID = element.getStringAttribute (PROJECT_ID);
    companyName = KUtility::KreadLineTextAttribute (element, COMPANY_NAME);
    companyAddress = element.getStringAttribute (COMPANY_ADDRESS);
    author = KUtility::KreadLineTextAttribute (element, AUTHOR);
    description = KUtility::KreadLineTextAttribute (element, DESC);
    note = element.getStringAttribute (NOTE);
    projectKey = element.getStringAttribute (KEY);
    powerOnPreset = KProjectXml::KgetUInt16Attribute (element, POWERON_PRESET, kLastPowerOffPreset);
    return true;
}

// Writes the base's part, the presets, the schedules and the control schematic inside one PROJECT
// element. The && chain ends at the first failed write and passes the failure on; a part that does
// not exist is skipped and counts as written.
bool KProjectContainer::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KProjectXml::KwriteElement (stream, PROJECT, [&] {
        return KDocumentContainer::KsaveXML (stream, a, b, c)
            && (presetContainer == nullptr || presetContainer->KsaveXML (stream, a, b, c))
            && (scheduleContainer == nullptr || scheduleContainer->KsaveXML (stream, a, b, c))
            && (controlSchematic == nullptr || controlSchematic->KsaveXML (stream, a, b, c));
    });
}

// Texts that are not set are left out, while PROJECT_TYPE is written even when it is 0. The
// power-on preset is left out when it equals kLastPowerOffPreset, which a load assumes for a
// missing attribute, so the value survives the round trip.
bool KProjectContainer::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KDocumentContainer::KsaveXMLAttribute (stream, b, c)
        && KUtility::KwriteTextAttributeIfSet (stream, COMPANY_NAME, companyName)
        && kwriteAttribute (stream, PROJECT_TYPE, juce::String (projectType))
        && KUtility::KwriteTextAttributeIfSet (stream, PROJECT_ID, projectID)
        && KUtility::KwriteTextAttributeIfSet (stream, COMPANY_ADDRESS, companyAddress)
        && KUtility::KwriteTextAttributeIfSet (stream, AUTHOR, author)
        && KUtility::KwriteTextAttributeIfSet (stream, DESC, description)
        && KUtility::KwriteTextAttributeIfSet (stream, NOTE, note)
        && KUtility::KwriteTextAttributeIfSet (stream, KEY, projectKey)
        && (powerOnPreset == kLastPowerOffPreset || kwriteAttribute (stream, POWERON_PRESET, juce::String (powerOnPreset)));
}

bool KProjectContainer::KgetPropertyData (KObjectPropertyList& list, bool editable, bool flag)
{
    if (! KDocumentContainer::KgetPropertyData (list, editable, flag))
        return false;

    // The power-on preset is offered for project type 1 alone. Its value is shown as the preset's
    // name, and the choices pair the names with their IDs.
    if (projectType == 1 && presetContainer != nullptr)
    {
        list.KsetProperty (kPowerOnPresetProperty, false, presetContainer->KgetPresetName (powerOnPreset));
        list.KmergeChoices (kPowerOnPresetProperty, presetContainer->KgetPresetNameList(), presetContainer->KgetPresetIDList());
    }
    return true;
}

bool KProjectContainer::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (KDocumentContainer::KsetPropertyData (propertyNumber, value))
        return true;

    if (propertyNumber != kPowerOnPresetProperty || presetContainer == nullptr)
        return false;

    const auto number = presetContainer->KgetPresetIDByName (value.toString());
    // Choosing the preset already set returns false, as an unknown property does, and leaves the
    // project unmarked.
    if (number == powerOnPreset)
        return false;

    powerOnPreset = number;
    KsetModifiedAndNotifyParent (true);
    return true;
}

//==============================================================================
KBaseObject* KProjectContainer::KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child)
{
    if (child == nullptr || ! KisChild (child))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KProjectContainer->KcreateObjectEditorForChild: Child not found!");
        return nullptr;
    }

    // The editor is given the project and not the child as its argument, so whichever child was
    // asked for, the same project editor is made.
    return KBaseObject::KcreateObject (kProjectEditorObjectID, parentView, static_cast<KBaseObject*> (this));
}

bool KProjectContainer::KacceptsContainerMask (int mask)
{
    // Tests the lowest bit: a mask of 5 (binary 101) is accepted, a mask of 4 (binary 100) is not.
    return (mask & 1) != 0;
}

bool KProjectContainer::KholdsChild (KBaseObject& child)
{
    return dynamic_cast<KBaseDevice*> (&child) != nullptr || KObjectIDTable::KisSystemViewObjectID (child.KgetObjectID());
}

// Before a Pembra control device leaves, each Pembra DSP device resolves its links and lets go of
// it. This has to come before the base removal, after which the pointer may no longer be used. A
// control device that is not a child of this project changes nothing in the processors.
void KProjectContainer::KremoveChild (KBaseObject* child)
{
    if (auto* control = dynamic_cast<KPembraControlDevice*> (child); control != nullptr && KisChild (child))
        for (int i = 0; i < KgetNumChildren(); ++i)
            if (auto* processor = dynamic_cast<KPembraDSPDevice*> (KgetChild (i)))
            {
                processor->KresolveTapviewDevices();
                processor->KremoveControlDevice (control);
            }

    KDocumentContainer::KremoveChild (child);
}

// After the base add, settles who holds the schedule and controller options. A Pembra DSP device
// whose options are still pending gets those its definition allows and no other device holds; one
// with settled options stays as it is. Adding a Calvoria site manager takes the schedule option
// from the DSP devices.
void KProjectContainer::KaddChild (KBaseObject* child)
{
    KDocumentContainer::KaddChild (child);

    if (auto* dspDevice = dynamic_cast<KPembraDSPDevice*> (child))
    {
        if (! dspDevice->KareOptionsPending())
            return;

        const auto* definition = projectPembraDefinition (child);
        const bool scheduler = definition != nullptr && definition->KisScheduler();
        const bool controller = definition != nullptr && definition->KisController();

        // The device itself does not count: its flags are what is being decided.
        dspDevice->KsetScheduleOption (false);
        // Both flags are cleared first because the device is already among the children that
        // KisDeviceOptionUsed walks; its own flag would make the option look taken.
        dspDevice->KsetControllerOption (false);
        // Option 0 is the schedule, option 1 the controller. If a first device already holds the
        // schedule, a second one that could do both gets the controller option alone, provided
        // that is free. A site manager in the project rules out the schedule option but not the
        // controller option.
        dspDevice->KsetScheduleOption (scheduler && ! KisDeviceOptionUsed (0) && ! KhasCalvoriaSiteManager());
        dspDevice->KsetControllerOption (controller && ! KisDeviceOptionUsed (1));
    }
    else if (dynamic_cast<KCalvoriaSMDevice*> (child) != nullptr)
    {
        KclearDeviceOption (0);
    }
}

bool KProjectContainer::KsetModifiedWithChildren (bool flag)
{
    // The base does not know the three parts held outside the child list, so they are passed the
    // flag one by one below. Without that a saved project would keep modified presets, schedules
    // or control blocks.
    KDocumentContainer::KsetModifiedWithChildren (flag);

    if (presetContainer != nullptr)
        presetContainer->KsetModifiedWithChildren (flag);
    if (scheduleContainer != nullptr)
        scheduleContainer->KsetModifiedWithChildren (flag);
    if (controlSchematic != nullptr)
        controlSchematic->KsetModifiedWithChildren (flag);
    return true;
}

//==============================================================================
KDSPBaseDevice* KProjectContainer::KfindDSPDevice (juce::uint16 deviceID)
{
    // A child has to be of both device types, report itself as a DSP device and carry the ID; the
    // first match in child order is returned. The name, parameter and 3rd-party methods below go
    // through this search and give an empty, zero or false result when it finds nothing.
    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* child = KgetChild (i);
        auto* device = dynamic_cast<KBaseDevice*> (child);
        auto* dspDevice = dynamic_cast<KDSPBaseDevice*> (child);
        if (device != nullptr && dspDevice != nullptr && device->KisDSPDevice() && child->KgetComponentID() == deviceID)
            return dspDevice;
    }
    return nullptr;
}

// Mode 1 looks for the controller option and every other mode for the schedule option. The result
// is the component ID of the first device that has it, or 0 for none.
juce::uint16 KProjectContainer::KfindControllerDevice (int mode)
{
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* processor = dynamic_cast<KPembraDSPDevice*> (KgetChild (i)))
            if (mode == 1 ? processor->KisControllerOption() : processor->KisScheduleOption())
                return processor->KgetComponentID();
    return 0;
}

juce::String KProjectContainer::KgetDSPModuleName (juce::uint16 deviceID, juce::uint16 moduleID)
{
    auto* device = KfindDSPDevice (deviceID);
    return device != nullptr ? device->KgetModuleNameByID (moduleID) : juce::String();
}

juce::String KProjectContainer::KgetDSPParameterName (juce::uint16 deviceID, juce::uint16 moduleID, int parameterNumber)
{
    auto* device = KfindDSPDevice (deviceID);
    return device != nullptr ? device->KgetModuleParameterName (moduleID, parameterNumber) : juce::String();
}

// False has two meanings here: the name is taken, or there is no DSP device with this ID.
bool KProjectContainer::KisDeviceNameFree (juce::uint16 deviceID, const juce::String& name)
{
    auto* device = KfindDSPDevice (deviceID);
    return device != nullptr && device->KisThirdPartyControlNameFree (name);
}

juce::int32 KProjectContainer::KgetThirdPartyControlCount (juce::uint16 deviceID)
{
    auto* device = KfindDSPDevice (deviceID);
    return device != nullptr ? device->KgetThirdPartyControlCount() : 0;
}

bool KProjectContainer::KaddDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16 deviceID, juce::uint16 moduleID,
                                                     const juce::String& controlName)
{
    auto* device = KfindDSPDevice (deviceID);
    if (device == nullptr || ! device->KaddThirdPartyControl (moduleID, parameterKey, controlName))
        return false;

    // The listeners are told after the device has accepted the control; a refused one changes
    // nothing and is not announced. The removal below keeps the same order.
    KnotifyThirdPartyConfigChanged();
    return true;
}

bool KProjectContainer::KremoveDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16 deviceID, juce::uint16 moduleID)
{
    auto* device = KfindDSPDevice (deviceID);
    if (device == nullptr || ! device->KremoveThirdPartyControl (moduleID, parameterKey))
        return false;

    KnotifyThirdPartyConfigChanged();
    return true;
}

// Devices without a control map are not asked. The search ends at the first device that reports
// the address in use, so message is not extended by later ones.
bool KProjectContainer::KisControlIPInUse (const juce::String& ip, juce::String& message)
{
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* device = dynamic_cast<KBaseDevice*> (KgetChild (i)))
            if (device->KhasControlMap() && device->KisControlIPInUse (ip, message))
                return true;
    return false;
}

//==============================================================================
void KProjectContainer::KaddThirdPartyConfigListener (KProject3rdPartyConfigListener* listener)
{
    // A listener registered twice is held once, so a single removal is enough. The list does not
    // delete its listeners: each has to remove itself before it is destroyed.
    if (listener != nullptr)
        thirdPartyListeners.addIfNotAlreadyThere (listener);
}

void KProjectContainer::KremoveThirdPartyConfigListener (KProject3rdPartyConfigListener* listener)
{
    thirdPartyListeners.removeFirstMatchingValue (listener);
}

// Goes from the last listener to the first, so one that removes itself shifts just those already
// called. With three listeners, the one at index 2 can leave and indexes 1 and 0 are still
// reached.
void KProjectContainer::KnotifyThirdPartyConfigChanged()
{
    // The length is read again before each call: a listener may remove itself.
    for (int i = thirdPartyListeners.size(); --i >= 0;)
        if (i < thirdPartyListeners.size())
            thirdPartyListeners.getUnchecked (i)->KthirdPartyConfigChanged();
}

void KProjectContainer::KpresetsChanged (KComponent*)
{
    // Called by the preset container when its presets change. If the chosen power-on preset is
    // gone, the setting falls back to kLastPowerOffPreset, so that it does not point to a number
    // without a preset.
    if (powerOnPreset != kLastPowerOffPreset && presetContainer != nullptr
        && presetContainer->KgetProjectPresetByID (powerOnPreset) == nullptr)
        powerOnPreset = kLastPowerOffPreset;
}

//==============================================================================
void KProjectContainer::KgenerateProjectID()
{
    // The current time in milliseconds since 1970, as decimal text.
    projectID = juce::String (juce::Time::currentTimeMillis());
}

juce::String KProjectContainer::KgetPasswordKey (const juce::String& password)
{
    // An empty password gives an empty key, which stands for no password and is left out of the
    // saved file.
    return password.isEmpty() ? juce::String() : juce::String ((juce::int64) password.hashCode64());
}

bool KProjectContainer::KmatchesPassword (const juce::String& entry) const
{
    // The entry has to be turned into text exactly as KgetPasswordKey does it, or saved keys would
    // no longer match. A project without a key matches no entry, not even an empty one.
    return projectKey.isNotEmpty() && projectKey == juce::String ((juce::int64) entry.hashCode64());
}

void KProjectContainer::KsetProjectPassword (const juce::String& password)
{
    projectKey = KgetPasswordKey (password);
    KsetModifiedAndNotifyParent (true);
}

// Takes 0 for the schedule and 1 for the controller option, a numbering shared with
// KisDeviceOptionUsed and KclearDeviceOption. The result 0 stands for an unknown option as well as
// for no device holding it.
juce::uint16 KProjectContainer::KgetOptionDeviceCompID (int which)
{
    if (which != 0 && which != 1)
        return 0;

    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* device = dynamic_cast<KPembraDSPDevice*> (KgetChild (i)))
            if (which == 0 ? device->KisScheduleOption() : device->KisControllerOption())
                return device->KgetComponentID();
    return 0;
}

// The flag meant here is the controller option; a device that holds just the schedule option is
// not returned.
KBaseDevice* KProjectContainer::KgetFirstFlaggedDSPDevice()
{
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* device = dynamic_cast<KPembraDSPDevice*> (KgetChild (i)); device != nullptr && device->KisControllerOption())
            return device;
    return nullptr;
}

//==============================================================================
void KProjectContainer::KcreateDefaultProjectPreset()
{
    if (presetContainer == nullptr)
        return;

    // Fills gaps and leaves existing project presets alone: a number without one gets an entry if
    // at least one DSP device has a preset stored under it. Numbers count from 0 and names from 1,
    // so number 0 becomes "Preset 1".
    for (int number = 0; number < KProjectPresetContainer::kNumPresets; ++number)
    {
        const auto preset = (juce::uint16) number;
        if (presetContainer->KgetProjectPresetByID (preset) != nullptr)
            continue;

        for (int i = 0; i < KgetNumChildren(); ++i)
        {
            auto* device = dynamic_cast<KDSPBaseDevice*> (KgetChild (i));
            if (device != nullptr && device->KisPresetExist (preset))
            {
                presetContainer->KaddProjectPresetData (preset, "Preset " + juce::String (number + 1), true);
                // One device with the preset is enough; going on would add the same number again
                // for the next device.
                break;
            }
        }
    }
}

// Takes the option from each Pembra DSP device that holds it. Devices without it are not touched,
// and an option other than 0 or 1 changes nothing.
void KProjectContainer::KclearDeviceOption (int option)
{
    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* device = dynamic_cast<KPembraDSPDevice*> (KgetChild (i));
        if (device == nullptr)
            continue;

        if (option == 0 && device->KisScheduleOption())
            device->KsetScheduleOption (false);
        else if (option == 1 && device->KisControllerOption())
            device->KsetControllerOption (false);
    }
}

bool KProjectContainer::KisDeviceOptionUsed (int option)
{
    if (option != 0 && option != 1)
        return false;

    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* device = dynamic_cast<KPembraDSPDevice*> (KgetChild (i)))
            if (option == 0 ? device->KisScheduleOption() : device->KisControllerOption())
                return true;
    return false;
}

// A site manager is either a device of that type or a console device whose definition has the
// site-manager compile type. KaddChild asks this before it grants the schedule option.
bool KProjectContainer::KhasCalvoriaSiteManager()
{
    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* child = KgetChild (i);
        if (dynamic_cast<KCalvoriaSMDevice*> (child) != nullptr)
            return true;

        if (auto* console = dynamic_cast<KCalConsoleDevice*> (child))
            if (auto* definition = dynamic_cast<KCalvoriaDeviceDefinition*> (console->KgetDefinition()))
                if (definition->KgetCompileType() == kSiteManagerCompileType)
                    return true;
    }
    return false;
}

void KProjectContainer::KresolveDeviceLinks()
{
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* device = dynamic_cast<KPembraDSPDevice*> (KgetChild (i)))
            device->KresolveTapviewDevices();
}

// Appends to the array without clearing it; the result tells whether this call added a device, not
// whether the array holds one.
bool KProjectContainer::KgetPembraDSPDevices (juce::Array<KBaseObject*>& devices)
{
    bool found = false;
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* device = dynamic_cast<KPembraDSPDevice*> (KgetChild (i)))
        {
            devices.add (device);
            found = true;
        }
    return found;
}

juce::StringArray KProjectContainer::KgetProjectPresetNameTable() const
{
    return presetContainer != nullptr ? presetContainer->KgetPresetNameTable() : juce::StringArray();
}

bool KProjectContainer::KgenerateProjectWebConfigFile()
{
    const auto file = KUtility::KgetAppDataFile (KProjectXml::kProjectWebConfigFileName);
    // An empty path or a folder of that name cannot be written to, so it is refused before the
    // text is built.
    if (file == juce::File() || file.isDirectory())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KProjectContainer::KgenerateProjectWebConfigFile: Cannot create web config file!");
        return false;
    }

    // The controller reads the name as an attribute value: escaped, so that a quote or an
    // ampersand in it cannot break the file (plain names are written as they are).
    juce::String text ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n");
    text << "<" << KXmlNames::kRoot << ">\n<PROJECT NAME=\"" << KUtility::KescapeXMLText (KgetName()) << "\">\n";

    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* child = KgetChild (i);
        auto* device = dynamic_cast<KBaseDevice*> (child);
        // The same device test as in KfindDSPDevice; other children are left out of the file.
        if (device == nullptr || dynamic_cast<KDSPBaseDevice*> (child) == nullptr || ! device->KisDSPDevice())
            continue;

        // The ID is written as upper-case hexadecimal, filled with zeros to 12 digits: 0xA1B2C3
        // becomes "0x000000A1B2C3". The case is changed before the prefix is joined, so the x
        // stays small.
        text << "    <DEVICE ID=\"0x" << juce::String::toHexString ((juce::int64) device->KgetMappedDeviceID()).toUpperCase().paddedLeft ('0', 12)
             << "\"></DEVICE>\n";
    }

    text << "</PROJECT>\n</" << KXmlNames::kRoot << ">\n";

    // A file cut short would hand the controller a project without its devices.
    if (! KUtility::KsaveFileSafely (file, [&text] (juce::OutputStream& stream) { return KUtility::KwriteStringToStream (stream, text); }))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KProjectContainer::KgenerateProjectWebConfigFile: Cannot create web config file!");
        return false;
    }
    return true;
}
