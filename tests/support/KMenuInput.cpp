#include "tests/support/KMenuInput.h"

#include "tests/support/KNetTestSupport.h"
#include "tests/support/KUserInput.h"

#include <algorithm>
#include <vector>

namespace KTest
{
    namespace
    {
        // The framework names the window of every popup menu so.
        constexpr const char* kMenuWindowName = "menu";
        // A menu takes a release as a choice only this long after it opened.
        constexpr juce::uint32 kMenuGuardMs = 300;
        constexpr int kMenuOpenTimeoutMs = 3000;
        constexpr int kBarMenuAttempts = 3;

        /** When each menu window was first seen; the guard time counts from there. */
        struct SeenMenu
        {
            juce::Component::SafePointer<juce::Component> window;
            juce::uint32 firstSeenMs;
        };

        std::vector<SeenMenu>& seenMenus()
        {
            static std::vector<SeenMenu> seen;
            return seen;
        }

        void noteOpenMenus()
        {
            auto& seen = seenMenus();
            seen.erase (std::remove_if (seen.begin(), seen.end(), [] (const SeenMenu& s) { return s.window == nullptr; }), seen.end());
            for (auto* window : KgetOpenMenus())
                if (std::none_of (seen.begin(), seen.end(), [window] (const SeenMenu& s) { return s.window == window; }))
                    seen.push_back ({ window, juce::Time::getMillisecondCounter() });
        }

        juce::uint32 firstSeenMs (juce::Component* window)
        {
            for (const auto& s : seenMenus())
                if (s.window == window)
                    return s.firstSeenMs;
            return juce::Time::getMillisecondCounter();
        }

        juce::String itemText (juce::Component& item)
        {
            auto* handler = item.getAccessibilityHandler();
            return handler != nullptr ? handler->getTitle() : juce::String();
        }

        /** The bar's own item components (the bar's other children are not menu items). */
        juce::Array<juce::Component*> barItems (juce::MenuBarComponent& bar)
        {
            juce::Array<juce::Component*> items;
            for (auto* child : bar.getChildren())
                if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                    items.add (child);
            return items;
        }

        juce::Component* barItemNamed (juce::MenuBarComponent& bar, const juce::String& name)
        {
            for (auto* item : barItems (bar))
                if (itemText (*item) == name)
                    return item;
            return nullptr;
        }

        juce::Component* findItem (juce::Component& window, const juce::String& text)
        {
            for (auto* child : window.getChildren())
                if (child->isVisible() && itemText (*child) == text)
                    return child;
            return nullptr;
        }

        juce::Component* lastMenu()
        {
            const auto menus = KgetOpenMenus();
            return menus.isEmpty() ? nullptr : menus.getLast();
        }

        /** The system's pointer goes to the point of the screen, and the display is asked
            until it tells so (the framework's timers read it from there). */
        void moveSystemPointer (juce::Point<int> screenPosition)
        {
            juce::Desktop::setMousePosition (screenPosition);
            KpumpMessagesUntil ([screenPosition] { return juce::Desktop::getMousePosition() == screenPosition; }, kMenuOpenTimeoutMs);
        }

        /** The pointer goes to the point, the system's as well as the framework's. */
        void pointAt (juce::Component& component, juce::Point<int> position)
        {
            juce::Component::SafePointer<juce::Component> target (&component);
            moveSystemPointer (component.localPointToGlobal (position));
            if (target != nullptr)
                KmouseMove (component, position);
        }
    }

    juce::Array<juce::Component*> KgetOpenMenus()
    {
        // A menu is a window of its own, or lies inside the window it was opened from.
        const auto isMenu = [] (juce::Component& c) { return c.getName() == kMenuWindowName && c.isVisible(); };
        juce::Array<juce::Component*> menus;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* window = desktop.getComponent (i);
            if (isMenu (*window))
            {
                menus.add (window);
                continue;
            }
            for (auto* child : window->getChildren())
                if (isMenu (*child))
                    menus.add (child);
        }
        return menus;
    }

    juce::StringArray KgetOpenMenuItemTexts()
    {
        juce::StringArray texts;
        if (auto* window = lastMenu())
            for (auto* child : window->getChildren())
                if (child->isVisible())
                    texts.add (itemText (*child));
        return texts;
    }

    bool KisOpenMenuItemEnabled (const juce::String& text)
    {
        auto* window = lastMenu();
        auto* item = window != nullptr ? findItem (*window, text) : nullptr;
        auto* handler = item != nullptr ? item->getAccessibilityHandler() : nullptr;
        return handler != nullptr && handler->getActions().contains (juce::AccessibilityActionType::press);
    }

    juce::StringArray KgetBarMenuNames (juce::MenuBarComponent& bar)
    {
        juce::StringArray names;
        for (auto* item : barItems (bar))
            names.add (itemText (*item));
        return names;
    }

    bool KopenMenuWith (const std::function<void()>& click)
    {
        const int before = KgetOpenMenus().size();
        click();
        if (! KpumpMessagesUntil ([before] { return KgetOpenMenus().size() > before; }, kMenuOpenTimeoutMs))
            return false;
        noteOpenMenus();

        // A menu that the raise of its window closes goes at once; one that stood through its
        // guard time stays.
        juce::Component::SafePointer<juce::Component> opened (lastMenu());
        const auto guardEnd = firstSeenMs (opened.getComponent()) + kMenuGuardMs;
        KpumpMessagesUntil ([guardEnd] { return juce::Time::getMillisecondCounter() > guardEnd; }, (int) kMenuGuardMs * 2);
        return opened != nullptr && opened->isVisible();
    }

    bool KclickToOpenMenu (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods)
    {
        juce::Component::SafePointer<juce::Component> target (&component);
        return KopenMenuWith ([&target, position, mods] {
            moveSystemPointer (target->localPointToGlobal (position));
            if (target != nullptr)
                Kclick (*target, position, mods);
        });
    }

    juce::Rectangle<int> KgetBarMenuArea (juce::MenuBarComponent& bar, const juce::String& name)
    {
        auto* nameItem = barItemNamed (bar, name);
        return nameItem != nullptr ? bar.getLocalArea (nameItem, nameItem->getLocalBounds()) : juce::Rectangle<int>();
    }

    bool KclickBarMenu (juce::MenuBarComponent& bar, const juce::String& name)
    {
        const auto area = KgetBarMenuArea (bar, name);
        return ! area.isEmpty() && KclickToOpenMenu (bar, area.getCentre());
    }

    bool KopenBarMenu (juce::MenuBarComponent& bar, const juce::String& name)
    {
        if (barItemNamed (bar, name) == nullptr)
            return false;

        // A menu closes itself while its window is not the one in front.
        if (auto* peer = bar.getPeer())
            KpumpMessagesUntil ([peer] {
                if (! peer->isFocused() || ! juce::Process::isForegroundProcess())
                    peer->grabFocus();
                return peer->isFocused() && juce::Process::isForegroundProcess();
            });

        // A display without a window manager may tell a window of its raise only after the
        // click opened the menu, which closes a menu in a window of its own: clicked again.
        for (int attempt = 0; attempt < kBarMenuAttempts; ++attempt)
            if (KclickBarMenu (bar, name))
                return true;
        return false;
    }

    bool KchooseMenuItem (const juce::String& text)
    {
        noteOpenMenus();
        // A submenu opens of itself for the item the pointer rests on when its menu opens:
        // an item of a menu before it is still there to be pointed at, as a person does.
        juce::Component* window = nullptr;
        juce::Component* item = nullptr;
        const auto menus = KgetOpenMenus();
        for (int i = menus.size(); --i >= 0 && item == nullptr;)
            if ((item = findItem (*menus[i], text)) != nullptr)
                window = menus[i];
        if (item == nullptr)
            return false;

        auto* handler = item->getAccessibilityHandler();
        if (handler != nullptr && handler->getActions().contains (juce::AccessibilityActionType::showMenu))
        {
            // The menu opens a submenu for an item the pointer rests on.
            const int before = KgetOpenMenus().size();
            pointAt (*item, item->getLocalBounds().getCentre());
            const bool opened = KpumpMessagesUntil ([before] { return KgetOpenMenus().size() > before; }, kMenuOpenTimeoutMs);
            noteOpenMenus();
            return opened;
        }

        const auto guardEnd = firstSeenMs (window) + kMenuGuardMs;
        juce::Component::SafePointer<juce::Component> shown (window);
        KpumpMessagesUntil ([guardEnd] { return juce::Time::getMillisecondCounter() > guardEnd; }, (int) kMenuGuardMs * 2);
        // The menu may have gone meanwhile (or rebuilt its items).
        if (shown == nullptr || (item = findItem (*shown, text)) == nullptr)
            return false;

        const auto centre = item->getLocalBounds().getCentre();
        juce::Component::SafePointer<juce::Component> chosen (item);
        pointAt (*item, centre);
        if (chosen == nullptr)
            return false;
        KmouseDown (*item, centre);
        if (chosen == nullptr)
            return false;
        KmouseUp (*item, centre);
        return KpumpMessagesUntil ([] { return KgetOpenMenus().isEmpty(); }, kMenuOpenTimeoutMs);
    }

    void KdismissMenus()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        KpumpMessagesUntil ([] { return KgetOpenMenus().isEmpty(); }, kMenuOpenTimeoutMs);
    }
}
