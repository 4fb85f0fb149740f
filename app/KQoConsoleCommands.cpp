/*
 * Decides which console commands are available and carries them out. The command manager takes the
 * identifiers from getAllCommands and the text, enabled state and tick from getCommandInfo; an
 * invoked command arrives in perform, which checks the same enabled state before acting. Commands
 * that open a dialog share one path: a launch row names the dialog, and the preparer installed for
 * it supplies the content. The open project, the view mode and the timer event are the state
 * behind these decisions.
 */
#include "app/KQoConsole.h"
#include "app/KQoConsoleParts.h"

// Commands: the command table's targets, the dialogs they open, help and exit.

using namespace KQoConsoleParts;

namespace
{
    // One sentence in seven languages, a row each, so a new wording has to be made in every row.
    const char* const kNoHelpText[7] = {
        "No help document is available for this edition of the console.",
        "此版本的控制台没有可用的帮助文档。",
        "此版本的控制台沒有可用的說明文件。",
        "Für diese Ausgabe der Konsole ist kein Hilfedokument verfügbar.",
        "Nessun documento di guida disponibile per questa edizione della console.",
        "Aucun document d'aide n'est disponible pour cette édition de la console.",
        "No hay ningún documento de ayuda disponible para esta edición de la consola.",
    };
}

//==============================================================================
// Commands and menus

juce::ApplicationCommandTarget* KQoConsole::getNextCommandTarget()
{
    // A command this console does not take goes on to the nearest parent component that is itself
    // a command target.
    return findFirstTargetParentComponent();
}

void KQoConsole::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& row : kCommandTable)
        commands.add (row.id);
}

bool KQoConsole::kisCommandEnabled (juce::CommandID commandID) const
{
    const bool projectOpen = project != nullptr;
    // Dialog commands are settled here: they need an installed preparer and, where their row says
    // so, an open project. The switch below decides the rest.
    if (const auto* launch = findDialogLaunch (commandID))
        return (projectOpen || ! launch->needsProject) && dialogPreparers[(size_t) launch->dialog] != nullptr;

    switch (commandID)
    {
        case kCommandSaveProject:
        case kCommandSaveProjectAs:
        case kCommandCloseProject:
        case kCommandProjectView:
            return projectOpen;
        case kCommandBackupToSiteManager:
            return false;
        case kCommandUSBRecovery:
        case kCommandUSBDiagnostic:
            return ! projectOpen;
        default:
            // The recent-project commands end here, so they count as enabled even when their slot
            // holds no path.
            return true;
    }
}

void KQoConsole::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    const auto* row = findCommand (commandID);
    if (row == nullptr)
        return;

    // setInfo overwrites the flags with 0, so the active and ticked states must be set after it.
    result.setInfo (row->shortName, row->description, row->category, 0);
    result.setActive (kisCommandEnabled (commandID));
    result.setTicked ((commandID == kCommandNetworkView && viewMode == kViewNetwork)
                      || (commandID == kCommandProjectView && viewMode == kViewProject));
}

bool KQoConsole::perform (const InvocationInfo& info)
{
    const auto commandID = info.commandID;
    // False means that the command was not handled here; a command from the table answers true
    // even when it does nothing.
    if (findCommand (commandID) == nullptr)
        return false;

    // A command invoked while disabled (a stale menu, a direct call) does nothing.
    if (! kisCommandEnabled (commandID))
        return true;

    // For example, 0x2009 is slot 7 and 0x2010 is slot 8. The path is copied before the project
    // closes, so a list that changes meanwhile cannot alter the choice.
    if (const int recent = recentIndex (commandID); recent >= 0)
    {
        // The open project is closed first, also when the slot is empty.
        const auto path = settings().recentProjects[(size_t) recent];
        if (project != nullptr && ! kcloseProject())
            return true;
        if (path.isNotEmpty())
            kloadProject (path);
        return true;
    }

    switch (commandID)
    {
        case kCommandNewProject: kcreateNewProject(); break;
        case kCommandOpenProject: kopenProject(); break;
        case kCommandSaveProject: ksaveProject(); break;
        case kCommandSaveProjectAs: ksaveProjectAs(); break;
        case kCommandCloseProject: kcloseProject(); break;
        case kCommandExit: kexitApplication(); break;
        case kCommandPrintProject:
        case kCommandBillOfMaterial:
            // Both commands have a launch row, so the lookup result can be used without a null
            // check.
            if (ksaveBeforeExport())
                klaunchCommandDialog (findDialogLaunch (commandID)->dialog);
            break;
        case kCommandUSBRecovery: kstartUSBFirmwareRecovery(); break;
        case kCommandUSBDiagnostic: kstartUSBFirmwareDiagnostic(); break;
        case kCommandNetworkView: kshowNetworkView(); break;
        case kCommandProjectView: kshowProjectView(); break;
        case kCommandHelp: kopenHelp(); break;
        default:
            if (const auto* launch = findDialogLaunch (commandID))
                klaunchCommandDialog (launch->dialog);
            break; // 0x2026 does nothing
    }
    return true;
}

void KQoConsole::ksetDialogPreparer (KCommandDialog which, KDialogPreparer preparer)
{
    // The bounds check makes the enumerator count, which is no dialog, a harmless argument.
    const auto index = (size_t) which;
    if (index < dialogPreparers.size())
        dialogPreparers[index] = std::move (preparer);
}

bool KQoConsole::klaunchCommandDialog (KCommandDialog which)
{
    const auto* launch = findDialogLaunch (which);
    const auto& preparer = dialogPreparers[(size_t) which];
    if (launch == nullptr || preparer == nullptr || (launch->needsProject && project == nullptr))
        return false;

    // The preferences and About get null even while a project is open.
    auto* content = preparer (launch->needsProject ? project.get() : nullptr);
    if (content == nullptr)
        return false;

    // The preferences' answer may change which menus the bar lists; the project data shows
    // in the inspector and the editors' title blocks.
    if (which == KCommandDialog::preferences || which == KCommandDialog::projectInformation)
        KUtility::KregisterModalDialog (this);
    KUtility::KlaunchAsyncDialog (content, KUtility::KgetLocalizedText (launch->titleRow), true, false, launch->callbackID);
    return true;
}

bool KQoConsole::ksaveBeforeExport()
{
    if (project == nullptr)
        return false;
    // An unmodified project is exported without a question. Otherwise the user must agree and then
    // complete a Save As; a cancel at either step stops the export.
    if (! project->KisModified())
        return true;
    if (! KUtility::KshowYesCancelBox (KUtility::KgetLocalizedMessageText (kMessageSaveBeforeExport)))
        return false;
    return ksaveProjectAs();
}

void KQoConsole::kexitApplication()
{
    if (! kqueryShutdown())
        return;

    // During the start-up the stages own the timer; the quit waits for the user's next try.
    if (timerEvent != kTimerIdle)
        return;

    // The quit is left to the next timer tick, 50 ms later, so perform has returned before the
    // application is asked to end.
    timerEvent = kTimerQuit;
    startTimer (kExitTimerMs);
}

void KQoConsole::ksetHelpLauncher (KHelpLauncher launcher)
{
    helpLauncher() = std::move (launcher);
}

void KQoConsole::kopenHelp()
{
    // Only spaces are escaped: "user guide.pdf" becomes "user%20guide.pdf". An empty address stays
    // empty, which the next test relies on.
    const auto address = KUtility::KgetHelpDocumentURL (KUtility::KgetEditionID()).replace (" ", "%20");
    if (address.isEmpty())
    {
        // No browser is started on an empty address; the user is told why nothing opens.
        KUtility::KwriteLog (K_LOG_ERROR, "Console->perform: No help document for this edition.");
        KUtility::KshowInformationBox (KUtility::KgetFixedText (kNoHelpText));
        return;
    }

    if (auto& launcher = helpLauncher())
        launcher (address);
    else
        juce::URL (address).launchInDefaultBrowser();
}
