#include "app/KQoConsole.h"
#include "app/KQoConsoleParts.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KReadRecord.h"
#include "foundation/KSafeFileSave.h"

// The project life-cycle: open, check, load, new, save, save as and close, and the project panels' requests.

using namespace KQoConsoleParts;

namespace
{
    // The box of a failed save says why the file system refused it, naming the file or the
    // backup: a fresh home has no log to look in.
    void showSaveFailed (const KSaveFailureRecord& record)
    {
        KUtility::KshowWarningOkCancelBox (record.KexplainFailure (KUtility::KgetLocalizedMessageText (kMessageSaveFailed)));
    }
}

bool KQoConsole::kcheckProjectFile (const juce::File& file)
{
    juce::String application, version;
    int edition = kEditionNone;
    KOutsideXmlRefusal refusal;
    const int type = KUtility::KreadXMLFileHeader (file, application, version, edition, &refusal);
    if (type == K_XML_TYPE_FOREIGN)
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageForeignApplication) + application);
        return false;
    }
    if (type != K_XML_TYPE_SYSTEM)
    {
        // A file refused as a document says why, as the load's own refusal does.
        const auto reason = KUtility::KdescribeOutsideXmlRefusal (refusal);
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageInvalidProjectFile)
                                           + (reason.isNotEmpty() ? "\n\n" + reason : juce::String()));
        return false;
    }

    if (! settings().superUser && edition != kEditionNone && edition != kEditionShared && edition != KUtility::KgetEditionID())
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageOtherEdition));
        return false;
    }

    bool converted = false;
    if (application.isEmpty() || application == KXmlNames::kFormerApplication)
    {
        if (! KUtility::KshowYesNoBox (KUtility::KgetLocalizedMessageText (kMessageFormerApplication)))
            return false;
        converted = true;
    }

    // The next save writes this version's format: the file as it was stays beside it.
    if (converted || version != KXmlNames::kThisVersion)
        KUtility::KcopyFileWithSuffix (file, version.isNotEmpty() ? version : juce::String (kUnknownVersionSuffix));
    return true;
}

bool KQoConsole::kloadProject (const juce::String& path)
{
    if (project != nullptr && ! kcloseProject())
        return false;
    if (path.isEmpty())
        return false;

    // A path from the command line may be relative to where the program was started.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (! file.existsAsFile() || ! kcheckProjectFile (file))
        return false;

    auto loaded = KObjectFactory::KcreateObjectAs<KProjectContainer> (kProjectObjectID, nullptr, nullptr);
    if (loaded == nullptr)
        return false;

    juce::String errorText;
    if (! loaded->KloadProjectXML (file, errorText))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "Console->kloadProject: Cannot load project " + file.getFullPathName());
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageInvalidProjectFile) + "\n\n" + errorText);
        return false;
    }

    bool markModified = false;
    errorText = {};
    if (! loaded->KrefreshLuaDriverDevices (markModified, errorText))
    {
        KUtility::KshowWarningOkCancelBox (errorText);
        return false;
    }

    if (loaded->KgetProjectKey().isNotEmpty())
    {
        // Only the hash of the typed text is compared; the text itself goes nowhere.
        juce::String typed;
        if (! KUtility::KshowTextInputBox (KUtility::KgetLocalizedText (kTextEnterPasswordTitle),
                                           KUtility::KgetLocalizedMessageText (kMessageEnterPassword), typed, true))
            return false;
        if (KProjectContainer::KgetPasswordKey (typed) != loaded->KgetProjectKey())
        {
            KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageInvalidPassword));
            return false;
        }
    }

    project = std::move (loaded);
    ksetUpProjectEditorPanel (project->KgetName(), false);
    if (markModified)
        project->KsetModifiedAndNotifyParent (true);

    // What the file holds and the project does not write back (each logged) is told before a
    // save can drop it unnoticed.
    if (const auto& notKept = project->KgetNotKeptByLoad(); ! notKept.KisEmpty())
        KUtility::KshowWarningOkCancelBox (KUtility::KdescribeNotKept (notKept));

    KUtility::KaddRecentProjectFile (file.getFullPathName());
    return true;
}

bool KQoConsole::ksaveProject()
{
    if (project == nullptr)
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageNoProjectToSave));
        return false;
    }

    const auto& path = project->KgetProjectFilePath();
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return ksaveProjectAs();

    const KSaveFailureRecord record;
    if (! project->KsaveProjectXML (juce::File (path)))
    {
        showSaveFailed (record);
        return false;
    }

    project->KsetModified (false);
    if (projectEditorPanel != nullptr)
        projectEditorPanel->khideSaveButton();
    return true;
}

bool KQoConsole::ksaveProjectAs()
{
    if (project == nullptr)
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageNoProjectToSave));
        return false;
    }

    const auto file = KUtility::KbrowseForFileToSave (KUtility::KgetLocalizedMessageText (kMessageChooseSaveFile), kProjectFilePattern);
    if (file == juce::File())
        return false;

    // A saved copy is a new project named after its file; a failed save keeps the old one.
    const auto formerName = project->KgetName();
    const auto formerID = project->KgetProjectID();
    project->KsetName (file.getFileNameWithoutExtension());
    project->KgenerateProjectID();

    const KSaveFailureRecord record;
    if (! project->KsaveProjectXML (file))
    {
        project->KsetName (formerName);
        project->KsetProjectID (formerID);
        showSaveFailed (record);
        return false;
    }

    project->KsetProjectFilePath (file.getFullPathName());
    project->KsetModified (false);
    if (projectEditorPanel != nullptr)
    {
        projectEditorPanel->KsetTitle (project->KgetName());
        projectEditorPanel->khideSaveButton();
    }
    KUtility::KaddRecentProjectFile (file.getFullPathName());
    return true;
}

bool KQoConsole::kcloseProject()
{
    if (project == nullptr)
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageNoProjectToSave));
        return false;
    }

    // Unsaved work is never dropped without the user's word.
    if (project->KisModified())
    {
        switch (KUtility::KshowYesNoCancelBox (KUtility::KgetLocalizedMessageText (kMessageSaveProject)))
        {
            case 1:
                if (! ksaveProject())
                    return false;
                break;
            case 2: break;
            default: return false;
        }
    }

    if (projectEditorPanel != nullptr && projectEditorPanel->KisOnline())
    {
        projectEditorPanel->kgoOnline (false, true);
        // Cancel of the read-back question keeps the devices online: the project stays too.
        if (projectEditorPanel->KisOnline())
            return false;
    }

    // Nothing may keep pointing into the project once it is gone.
    if (objectPropertyPanel != nullptr)
        objectPropertyPanel->KgetPropertyDisplay().KshowComponentProperties (nullptr, {}, false, false);
    if (componentSelectionPanel != nullptr)
        componentSelectionPanel->KsetPresetContainer (nullptr);

    if (projectEditorPanel != nullptr)
    {
        removeChildComponent (projectEditorPanel.get());
        projectEditorPanel.reset();
    }
    project.reset();
    kshowNetworkView();
    return true;
}

void KQoConsole::ksetUpProjectEditorPanel (const juce::String& title, bool isNewProject)
{
    if (projectEditorPanel != nullptr)
        removeChildComponent (projectEditorPanel.get());
    projectEditorPanel = std::make_unique<KProjectEditorPanel>();
    addChildComponent (*projectEditorPanel);
    projectEditorPanel->KaddPanelListener (this);
    // The factory's extra argument is read as a KBaseObject: hand it that part of the project.
    std::unique_ptr<KBaseObject> editor (KBaseObject::KcreateObject (kProjectEditorObjectID, nullptr,
                                                                     dynamic_cast<KBaseObject*> (project.get())));
    if (auto* projectEditor = dynamic_cast<KProjectEditor*> (editor.get()))
    {
        editor.release();
        projectEditorPanel->KsetEditor (projectEditor);
    }
    else
    {
        KUtility::KwriteLog (K_LOG_ERROR, "Console->ksetUpProjectEditorPanel: Cannot create the project editor");
    }
    projectEditorPanel->KsetTitle (title);
    if (isNewProject)
        projectEditorPanel->KshowSaveButton();
    else
        projectEditorPanel->khideSaveButton();

    // The editor filled the inspector with the project's own properties as it was set: they
    // stay, as the inspector shows them whenever nothing is selected.
    if (componentSelectionPanel != nullptr)
        componentSelectionPanel->KsetPresetContainer (project->KgetProjectPresetContainer());

    kshowProjectView();
}

bool KQoConsole::kcreateNewProject()
{
    if (project != nullptr && ! kcloseProject())
        return false;

    auto made = KObjectFactory::KcreateObjectAs<KProjectContainer> (kProjectObjectID, nullptr, nullptr);
    if (made == nullptr)
        return false;
    project = std::move (made);
    project->KgenerateProjectID();
    project->KsetModified (true);
    ksetUpProjectEditorPanel (KUtility::KgetLocalizedText (kTextNewProjectTitle), true);
    return true;
}

bool KQoConsole::knewProject (const juce::Array<juce::uint64>& deviceIDs, juce::String& errorText)
{
    errorText = {};
    if (project != nullptr && ! kcloseProject())
        return false;

    auto made = KObjectFactory::KcreateObjectAs<KProjectContainer> (kProjectObjectID, nullptr, nullptr);
    if (made == nullptr)
        return true;
    project = std::move (made);
    project->KgenerateProjectID();

    auto* manager = KPhysicalDeviceManager::KfindInstance();
    int placed = 0;
    juce::StringArray leftOut;
    for (const auto deviceID : deviceIDs)
    {
        auto* found = manager != nullptr ? manager->KgetPhysicalDevice (deviceID) : nullptr;
        if (found == nullptr)
            continue;
        auto device = makeProjectDevice (*found, *project, errorText);
        if (device == nullptr)
        {
            // The user picked it: a device that silently does not appear looks like a fault.
            leftOut.add ("    " + found->KgetDeviceName() + " (" + found->KgetModelName() + ")\n");
            continue;
        }
        if (auto* sizable = dynamic_cast<KSizableComponent*> (device.get()))
            sizable->KsetComponentPosition (kFirstDeviceX + kDeviceStepX * placed, kDeviceRowY);
        ++placed;
        auto* added = device.get();
        project->KaddChild (device.release());
        if (auto* container = dynamic_cast<KBaseDevice*> (added))
            container->KcreateDefaultChild();
        takeSchematicSetting (*found, *added);
    }

    if (! leftOut.isEmpty())
        errorText << KUtility::KgetLocalizedMessageText (kMessageDevicesLeftOut) << leftOut.joinIntoString ({});

    ksetUpProjectEditorPanel (KUtility::KgetLocalizedText (kTextNewProjectTitle), true);
    project->KsetModified (true);
    return true;
}

bool KQoConsole::kopenProject()
{
    if (project != nullptr && ! kcloseProject())
        return false;

    const auto file = KUtility::KbrowseForFileToOpen (KUtility::KgetLocalizedMessageText (kMessageChooseOpenFile), kProjectFilePattern);
    if (file == juce::File())
        return false;
    return kloadProject (file.getFullPathName());
}

void KQoConsole::KnewProjectFromDevicesRequest (const juce::Array<juce::uint64>& deviceIDs)
{
    if (project != nullptr)
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageProjectAlreadyOpen));
        return;
    }

    // A project made with remarks (devices beyond their model's limits) shows them as well.
    juce::String errorText;
    if (! knewProject (deviceIDs, errorText) || errorText.isNotEmpty())
        KUtility::KshowWarningOkCancelBox (errorText);
}

void KQoConsole::KpanelSaveRequest (juce::Component* panel)
{
    if (panel != nullptr && panel == projectEditorPanel.get() && project != nullptr)
        ksaveProject();
}

void KQoConsole::KpanelCloseHandler (juce::Component* panel)
{
    if (panel == nullptr || panel != projectEditorPanel.get())
        return;
    if (project == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "Console->KpanelCloseHandler: Project object does not exists!");
        return;
    }
    if (projectEditorPanel->KisOnline())
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageProjectOnline));
        return;
    }

    // The request comes from inside the panel's own walk over its listeners: closing deletes
    // the panel, so it must happen after that walk has ended.
    juce::MessageManager::callAsync ([console = juce::Component::SafePointer<KQoConsole> (this),
                                      closing = juce::Component::SafePointer<juce::Component> (panel)] {
        if (console != nullptr && closing != nullptr && closing.getComponent() == console->projectEditorPanel.get())
            console->kcloseProject();
    });
}

void KQoConsole::KpanelActivationRequest (juce::Component* panel)
{
    if (projectEditorPanel == nullptr)
        return;
    if (auto* titleBarPanel = dynamic_cast<KBaseTitleBarPanel*> (panel))
        projectEditorPanel->KsetActivePanel (titleBarPanel);
}

void KQoConsole::KpanelPresetNotification (juce::uint16 presetNumber)
{
    if (projectEditorPanel == nullptr || project == nullptr)
        return;
    auto* presets = project->KgetProjectPresetContainer();
    if (presets != nullptr && (int) presetNumber == presets->KgetLastOfflinePreset())
        projectEditorPanel->KmarkPresetMembers (presetNumber);
}
