#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What a person does with menus, synthesized for the window suites: a menu of a window's
    menu bar is opened with a click on its name, an item is chosen with a click on it, a
    submenu is opened by pointing at its item. The events go in through the windows' native
    peers (see KUserInput.h), and the system's pointer is moved along, as the open menus
    follow it on their own timer. The window must be showing on the desktop. Message thread. */
namespace KTest
{
    /** The popup menus open on the desktop, in the order they opened (a submenu after the
        menu it belongs to). */
    juce::Array<juce::Component*> KgetOpenMenus();

    /** The texts of the items of the menu opened last, a separator as an empty text; empty
        when no menu is open. */
    juce::StringArray KgetOpenMenuItemTexts();

    /** Whether the item with that text in the menu opened last can be chosen. */
    bool KisOpenMenuItemEnabled (const juce::String& text);

    /** The names the bar shows, in order (other children of the bar are left out). */
    juce::StringArray KgetBarMenuNames (juce::MenuBarComponent& bar);

    /** Clicks the name of the bar's menu, as a person opens it, and waits until its popup
        shows and takes clicks (clicked again when the raise of the window closed it at once,
        as a display without a window manager makes it do); false when the bar lists no such
        menu or no popup stayed open. */
    bool KopenBarMenu (juce::MenuBarComponent& bar, const juce::String& name);

    /** Chooses the item with that text in the menu opened last: an item with a submenu is
        pointed at until its submenu opens; any other item is clicked, once the menu takes
        clicks (a menu ignores a release in its first quarter second: the release of the click
        that opened it), and the menus close. False when no open menu shows the item or it did
        not react. */
    bool KchooseMenuItem (const juce::String& text);

    /** Closes every open popup menu and waits until they have gone. */
    void KdismissMenus();
}
