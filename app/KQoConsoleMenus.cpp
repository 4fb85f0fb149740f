/*
 * Builds the console's menus from command items and runs no action itself. The bar takes its names
 * from getMenuBarNames and asks getMenuForIndex for the content by position; the name passed along
 * is ignored. The command manager supplies each item's state and sends a chosen item to the
 * command target, so enabling rules belong in kisCommandEnabled and not here.
 */
#include "app/KQoConsole.h"
#include "app/KQoConsoleParts.h"

// The menu bar.

using namespace KQoConsoleParts;

juce::StringArray KQoConsole::getMenuBarNames()
{
    // A name's position in this list is the index handed to getMenuForIndex, so this one belongs
    // to case 0 there.
    return { KUtility::KgetLocalizedText (kTextAbout) };
}

juce::PopupMenu KQoConsole::kmakeDeviceManagementMenu() const
{
    juce::PopupMenu menu;
    if (project != nullptr)
    {
        // This item serves as a greyed notice: it borrows the recovery command, which is disabled
        // while a project is open, and replaces its text.
        menu.addCommandItem (commandManager, kCommandUSBRecovery, KUtility::KgetLocalizedText (kTextNotInProjectMode));
        return menu;
    }

    juce::PopupMenu firmware;
    firmware.addCommandItem (commandManager, kCommandUSBRecovery, KUtility::KgetLocalizedText (kTextFirmwareRecovery));
    firmware.addCommandItem (commandManager, kCommandUSBDiagnostic, KUtility::KgetLocalizedText (kTextDiagnosticFirmware));

    // This build's edition has no name of its own: its application title stands in.
    auto title = KUtility::KgetEditionName();
    if (title.isEmpty())
        title = settings().appTitle;

    // Any one of the three settings puts the firmware menu a level deeper: advanced title, edition
    // title, then the two commands. Without them the edition title comes first.
    if (settings().superUser || settings().factoryMode || settings().advanceManagement)
    {
        juce::PopupMenu advanced;
        advanced.addSubMenu (title, firmware);
        menu.addSubMenu (kAdvancedMenuTitle, advanced);
    }
    else
    {
        menu.addSubMenu (title, firmware);
    }
    return menu;
}

juce::PopupMenu KQoConsole::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    // Command items need the manager, so without one the menu stays empty.
    // kmakeDeviceManagementMenu has no such check and relies on this one.
    if (commandManager == nullptr)
        return menu;

    switch (topLevelMenuIndex)
    {
        case 0:
            menu.addCommandItem (commandManager, kCommandAbout, KUtility::KgetLocalizedText (kTextAbout));
            break;
        case 1:
            menu.addCommandItem (commandManager, kCommandPreferences, KUtility::KgetLocalizedText (kTextPreferencesItem));
            break;
        case 2:
            menu.addCommandItem (commandManager, kCommandNetworkView, KUtility::KgetLocalizedText (kTextNetworkView));
            menu.addCommandItem (commandManager, kCommandProjectView, KUtility::KgetLocalizedText (kTextProjectView));
            break;
        case 3:
            menu.addCommandItem (commandManager, kCommandProjectInformation, KUtility::KgetLocalizedText (kTextProjectInformationItem));
            menu.addCommandItem (commandManager, kCommandProjectPassword, KUtility::KgetLocalizedText (kTextPasswordItem));
            menu.addSeparator();
            menu.addCommandItem (commandManager, kCommandPresetManager, KUtility::KgetLocalizedText (kTextPresetsItem));
            menu.addCommandItem (commandManager, kCommandThirdPartyManager, KUtility::KgetLocalizedText (kTextThirdPartyItem));
            menu.addSeparator();
            menu.addCommandItem (commandManager, kCommandPrintProject, KUtility::KgetLocalizedText (kTextPrintItem));
            menu.addCommandItem (commandManager, kCommandBillOfMaterial, KUtility::KgetLocalizedText (kTextBillOfMaterialItem));
            break;
        case 4:
            return kmakeDeviceManagementMenu();
        default:
            break;
    }
    return menu;
}

void KQoConsole::menuItemSelected (int, int)
{
    // Menu items are commands: they run through perform.
}
