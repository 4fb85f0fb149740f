#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Where a popup menu opens. A menu in a window of its own is a temporary window, which the
    framework closes whenever the framed window it was opened from is moved or restacked, and a
    window manager restacks a window when a click raises it: the first click on the menu bar
    or an option box of an inactive console window opened the menu and closed it at once. The
    console's windows (the main window and its dialogs) therefore host the menus opened from
    them, as children that a restack leaves alone; the framework keeps such a menu inside the
    window and scrolls a list longer than the window. Other windows keep menus of their own.
    The console's look-and-feels answer the framework's question through this. Message
    thread. */
namespace KUtility
{
    /** The component the menu of these options opens in: the parent the options already name
        (a submenu's), else the window the menu is opened from (that of its target component,
        or without one that of the component under its target point) when that window hosts
        menus (KMenuHost) and shows; null (a window of its own) otherwise. */
    juce::Component* KgetPopupMenuParent (const juce::PopupMenu::Options& options);

    /** Keeps a menu that opened inside a window (the look-and-feels call it for every menu
        they prepare) from taking the keyboard focus: a click on an item would hand the focus
        to the window, and the component that had it (the editor whose popup command was
        chosen) would no longer hear its keys. A menu in a window of its own takes no keys
        anyway and is left as it is. */
    void KkeepFocusOffHostedMenu (juce::Component& menuWindow);
}

/** Makes a top-level window the home of the menus opened from it while this lives; a member
    of the window. When it goes it closes the menus still open inside the window and takes
    them out: the framework deletes a closed menu only later, on the message loop, and a
    window must not go with a child it does not own. */
class KMenuHost
{
public:
    explicit KMenuHost (juce::Component& window);
    ~KMenuHost();

private:
    juce::Component& window;

    JUCE_DECLARE_NON_COPYABLE (KMenuHost)
};

/** A look-and-feel whose menus open as KUtility::KgetPopupMenuParent says, for the
    components of a console window that bring a look-and-feel of their own. */
template <typename LookAndFeelBase>
class KMenusInWindowLook : public LookAndFeelBase
{
public:
    using LookAndFeelBase::LookAndFeelBase;

    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override
    {
        return KUtility::KgetPopupMenuParent (options);
    }

    void preparePopupMenuWindow (juce::Component& menuWindow) override
    {
        LookAndFeelBase::preparePopupMenuWindow (menuWindow);
        KUtility::KkeepFocusOffHostedMenu (menuWindow);
    }
};
