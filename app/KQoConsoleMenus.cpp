#include "app/KQoConsole.h"

#include "foundation/KEditionLookups.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"

// The menu-bar model of the console: which menus the bar lists and what each holds. Every
// item is a command item, so the command table decides whether it is enabled or ticked.
namespace
{
    // Interface text rows of the menu names, in the model's index order.
    constexpr int kMenuNameRows[KQoConsole::kNumMenus] = { 2, 3, 5, 4, 680, 7, 6 };

    // Interface text rows of the items.
    constexpr int kMenuTextNetworkView = 0;
    constexpr int kMenuTextProjectView = 1;
    constexpr int kMenuTextHelp = 7;
    constexpr int kMenuTextAbout = 6;
    constexpr int kMenuTextNewProject = 8;
    constexpr int kMenuTextOpenProject = 9;
    constexpr int kMenuTextSaveProject = 10;
    constexpr int kMenuTextSaveProjectAs = 11;
    constexpr int kMenuTextCloseProject = 12;
    constexpr int kMenuTextExit = 14;
    constexpr int kMenuTextPreferences = 15;
    constexpr int kMenuTextPassword = 16;
    constexpr int kMenuTextPresets = 18;
    constexpr int kMenuTextBillOfMaterial = 19;
    constexpr int kMenuTextProjectInformation = 402;
    constexpr int kMenuTextThirdParty = 544;
    constexpr int kMenuTextPrint = 560;
    constexpr int kMenuTextNotInProjectMode = 683;
    constexpr int kMenuTextFirmwareRecovery = 753;
    constexpr int kMenuTextDiagnosticFirmware = 788;
    constexpr int kMenuTextRecentProjects = 954;

    constexpr const char* kMenuAdvancedTitle = "Advanced (Recovery/Diagnostics)";

    const juce::String& menuText (int row)
    {
        return KUtility::KgetLocalizedText (row);
    }

    /** The recent-project command of a position in the recent list (the identifiers skip
        0x200A to 0x200F). */
    juce::CommandID recentCommand (int position)
    {
        return position < 8 ? KQoConsole::kCommandRecentFirst + position : 0x2010 + (position - 8);
    }
}

juce::String KQoConsole::kgetMenuName (int menuIndex)
{
    return juce::isPositiveAndBelow (menuIndex, (int) kNumMenus) ? menuText (kMenuNameRows[menuIndex]) : juce::String();
}

juce::Array<int> KQoConsole::kgetListedMenus() const
{
    juce::Array<int> listed;
    for (int index = 0; index < kNumMenus; ++index)
        if (index != kMenuDeviceManagement || kgetMenu (index).getNumItems() > 0)
            listed.add (index);
    return listed;
}

juce::StringArray KQoConsole::getMenuBarNames()
{
    juce::StringArray names;
    for (const int index : kgetListedMenus())
        names.add (kgetMenuName (index));
    return names;
}

juce::PopupMenu KQoConsole::getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName)
{
    const auto listed = kgetListedMenus();
    if (juce::isPositiveAndBelow (topLevelMenuIndex, listed.size())
        && (menuName.isEmpty() || kgetMenuName (listed[topLevelMenuIndex]) == menuName))
        return kgetMenu (listed[topLevelMenuIndex]);

    // The bar's list is older than the open project: the name it shows finds the menu.
    for (int index = 0; index < kNumMenus; ++index)
        if (menuName.isNotEmpty() && kgetMenuName (index) == menuName)
            return kgetMenu (index);
    return {};
}

void KQoConsole::menuItemSelected (int, int)
{
    // Menu items are commands: they run through perform.
}

void KQoConsole::krefreshMenuBar()
{
    menuItemsChanged();
}

juce::PopupMenu KQoConsole::kgetMenu (int menuIndex) const
{
    juce::PopupMenu menu;
    if (commandManager == nullptr)
        return menu;

    switch (menuIndex)
    {
        case kMenuFile: return kmakeFileMenu();
        case kMenuSettings:
            menu.addCommandItem (commandManager, kCommandPreferences, menuText (kMenuTextPreferences));
            break;
        case kMenuView:
            menu.addCommandItem (commandManager, kCommandNetworkView, menuText (kMenuTextNetworkView));
            menu.addCommandItem (commandManager, kCommandProjectView, menuText (kMenuTextProjectView));
            break;
        case kMenuProject: return kmakeProjectMenu();
        case kMenuDeviceManagement: return kmakeDeviceManagementMenu();
        case kMenuHelp:
            menu.addCommandItem (commandManager, kCommandHelp, menuText (kMenuTextHelp));
            break;
        case kMenuAbout:
            menu.addCommandItem (commandManager, kCommandAbout, menuText (kMenuTextAbout));
            break;
        default: break;
    }
    return menu;
}

juce::PopupMenu KQoConsole::kmakeFileMenu() const
{
    juce::PopupMenu menu;
    menu.addCommandItem (commandManager, kCommandNewProject, menuText (kMenuTextNewProject));
    menu.addCommandItem (commandManager, kCommandOpenProject, menuText (kMenuTextOpenProject));
    const auto recent = kmakeRecentProjectsMenu();
    menu.addSubMenu (menuText (kMenuTextRecentProjects), recent, recent.getNumItems() > 0);
    menu.addSeparator();
    menu.addCommandItem (commandManager, kCommandSaveProject, menuText (kMenuTextSaveProject));
    menu.addCommandItem (commandManager, kCommandSaveProjectAs, menuText (kMenuTextSaveProjectAs));
    menu.addCommandItem (commandManager, kCommandCloseProject, menuText (kMenuTextCloseProject));
    menu.addSeparator();
    menu.addCommandItem (commandManager, kCommandExit, menuText (kMenuTextExit));
    return menu;
}

juce::PopupMenu KQoConsole::kmakeRecentProjectsMenu() const
{
    juce::PopupMenu menu;
    const auto& recent = KUtility::KgetSystemSettings().recentProjects;
    for (int position = 0; position < (int) recent.size(); ++position)
    {
        const auto& path = recent[(size_t) position];
        if (path.isEmpty())
            continue;
        // Named as the file is; the command opens the whole path kept in its slot.
        const auto name = juce::File::getCurrentWorkingDirectory().getChildFile (path).getFileName();
        menu.addCommandItem (commandManager, recentCommand (position), name);
    }
    return menu;
}

juce::PopupMenu KQoConsole::kmakeProjectMenu() const
{
    juce::PopupMenu menu;
    menu.addCommandItem (commandManager, kCommandProjectInformation, menuText (kMenuTextProjectInformation));
    menu.addCommandItem (commandManager, kCommandProjectPassword, menuText (kMenuTextPassword));
    menu.addSeparator();
    menu.addCommandItem (commandManager, kCommandPresetManager, menuText (kMenuTextPresets));
    menu.addCommandItem (commandManager, kCommandThirdPartyManager, menuText (kMenuTextThirdParty));
    menu.addSeparator();
    menu.addCommandItem (commandManager, kCommandPrintProject, menuText (kMenuTextPrint));
    menu.addCommandItem (commandManager, kCommandBillOfMaterial, menuText (kMenuTextBillOfMaterial));
    return menu;
}

juce::PopupMenu KQoConsole::kmakeDeviceManagementMenu() const
{
    juce::PopupMenu menu;
    if (project != nullptr)
    {
        menu.addCommandItem (commandManager, kCommandUSBRecovery, menuText (kMenuTextNotInProjectMode));
        return menu;
    }

    // The recovery commands are offered only to those who asked for advanced management.
    const auto& settings = KUtility::KgetSystemSettings();
    if (! (settings.superUser || settings.factoryMode || settings.advanceManagement))
        return menu;

    juce::PopupMenu firmware;
    firmware.addCommandItem (commandManager, kCommandUSBRecovery, menuText (kMenuTextFirmwareRecovery));
    firmware.addCommandItem (commandManager, kCommandUSBDiagnostic, menuText (kMenuTextDiagnosticFirmware));

    // This build's edition has no name of its own: its application title stands in.
    auto title = KUtility::KgetEditionName();
    if (title.isEmpty())
        title = settings.appTitle;

    juce::PopupMenu advanced;
    advanced.addSubMenu (title, firmware);
    menu.addSubMenu (kMenuAdvancedTitle, advanced);
    return menu;
}
