#include "ui/widgets/KPopupMenuParent.h"

#include <functional>

namespace
{
    // The framework names the component of every popup menu so.
    constexpr const char* kMenuComponentName = "menu";
    // Marks a window that hosts its menus.
    const juce::Identifier kMenuHostProperty ("KMenuHost");
}

namespace KUtility
{
    juce::Component* KgetPopupMenuParent (const juce::PopupMenu::Options& options)
    {
        JUCE_ASSERT_MESSAGE_THREAD

        if (auto* parent = options.getParentComponent())
            return parent;

        // A menu without a target (a view's popup) opens where it was asked for, at the mouse.
        const juce::Component* openedFrom = options.getTargetComponent();
        if (openedFrom == nullptr)
            openedFrom = juce::Desktop::getInstance().findComponentAt (options.getTargetScreenArea().getCentre());
        auto* window = openedFrom != nullptr ? openedFrom->getTopLevelComponent() : nullptr;
        if (window == nullptr || ! window->isShowing() || ! window->getProperties()[kMenuHostProperty])
            return nullptr;
        return window;
    }

    void KkeepFocusOffHostedMenu (juce::Component& menuWindow)
    {
        JUCE_ASSERT_MESSAGE_THREAD

        if (menuWindow.getParentComponent() == nullptr)
            return;
        // The framework keeps the menu itself from taking the focus, not its items; they are
        // made before the menu is prepared.
        const std::function<void (juce::Component&)> keepOff = [&keepOff] (juce::Component& component)
        {
            component.setMouseClickGrabsKeyboardFocus (false);
            for (auto* child : component.getChildren())
                keepOff (*child);
        };
        keepOff (menuWindow);
    }
}

KMenuHost::KMenuHost (juce::Component& windowToHost)
    : window (windowToHost)
{
    window.getProperties().set (kMenuHostProperty, true);
}

KMenuHost::~KMenuHost()
{
    JUCE_ASSERT_MESSAGE_THREAD

    window.getProperties().remove (kMenuHostProperty);
    // A hidden menu leaves its modal state, which ends it with no choice.
    for (int i = window.getNumChildComponents(); --i >= 0;)
        if (auto* child = window.getChildComponent (i); child->getName() == kMenuComponentName)
        {
            child->setVisible (false);
            window.removeChildComponent (child);
        }
}
