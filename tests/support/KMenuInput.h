#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What a person does with menus, synthesized for the window suites: a menu of a window's
    menu bar is opened with a click on its name, an item is chosen with a click on it, a
    submenu is opened by pointing at its item. The events go in through the windows' native
    peers (see KUserInput.h), and the system's pointer is moved along, as the open menus
    follow it on their own timer. The window must be showing on the desktop. Message thread. */
namespace KTest
{
    /** The popup menus open on the desktop or inside a window, in the order they opened (a
        submenu after the menu it belongs to). */
    juce::Array<juce::Component*> KgetOpenMenus();

    /** The texts of the items of the menu opened last, a separator as an empty text; empty
        when no menu is open. */
    juce::StringArray KgetOpenMenuItemTexts();

    /** Whether the item with that text in the menu opened last can be chosen. */
    bool KisOpenMenuItemEnabled (const juce::String& text);

    /** The names the bar shows, in order (other children of the bar are left out). */
    juce::StringArray KgetBarMenuNames (juce::MenuBarComponent& bar);

    /** Runs the click (a person's click made some way) and waits until a new popup shows and
        has stood through the time in which a menu ignores the release of the click that opened
        it; false when none opened or it did not stay open. */
    bool KopenMenuWith (const std::function<void()>& click);

    /** Clicks the component once at the position (its local one), as a person does to open
        a menu (an option box's list, a button's menu; with the right button, a view's popup,
        which opens where the pointer is), with the window as it is (active or not), and waits
        until a new popup shows and has stood through the time in which a menu ignores the
        release of the click that opened it; false when none opened or it did not stay open. */
    bool KclickToOpenMenu (juce::Component& component, juce::Point<int> position,
                           juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

    /** Where the bar shows the menu's name, in the bar's coordinates; empty when the bar lists
        no such menu. */
    juce::Rectangle<int> KgetBarMenuArea (juce::MenuBarComponent& bar, const juce::String& name);

    /** Clicks the name of the bar's menu once, as a person does, with the window as it is
        (active or not), and waits until its popup shows and has stood through the time in
        which a menu ignores the release of the click that opened it; false when the bar lists
        no such menu or no popup stayed open. */
    bool KclickBarMenu (juce::MenuBarComponent& bar, const juce::String& name);

    /** Opens the bar's menu for a test that is about what the menu does: the window is made
        the focused one first, and the name is clicked again when the popup closed at once;
        false when the bar lists no such menu or no popup stayed open. */
    bool KopenBarMenu (juce::MenuBarComponent& bar, const juce::String& name);

    /** Chooses the item with that text in the menu opened last that shows it (a submenu that
        opened of itself under the pointer is left for its menu's item): an item with a submenu is
        pointed at until its submenu opens; any other item is clicked, once the menu takes
        clicks (a menu ignores a release in its first quarter second: the release of the click
        that opened it), and the menus close. False when no open menu shows the item or it did
        not react. */
    bool KchooseMenuItem (const juce::String& text);

    /** Closes every open popup menu and waits until they have gone. */
    void KdismissMenus();
}
