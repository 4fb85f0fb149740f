#pragma once

#include "app/KBaseTitleBarPanel.h"
#include "ui/widgets/KTitleBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What a person at the console sees of a component inside the workspace panels. Message
    thread. */
namespace KWorkspaceTest
{
    /** Where the component is cut off or covered in the window: by the edges of each
        component it lies in (scrolled areas show only their part in view), and by the title bar
        of each panel it lies in. Empty when the whole component is in sight. */
    inline juce::StringArray KfindCutOrCovered (juce::Component& window, juce::Component& component)
    {
        juce::StringArray found;
        const auto whole = window.getLocalArea (&component, component.getLocalBounds());
        for (auto* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        {
            const auto shown = window.getLocalArea (parent, parent->getLocalBounds());
            if (! shown.contains (whole))
                found.add ("cut by " + parent->getName() + " " + shown.toString());
            auto* panel = dynamic_cast<KBaseTitleBarPanel*> (parent);
            if (auto* bar = panel != nullptr ? panel->KgetTitleBar() : nullptr;
                bar != nullptr && ! bar->isParentOf (&component) && whole.intersects (window.getLocalArea (bar, bar->getLocalBounds())))
                found.add ("under the title bar of " + panel->getName());
            if (parent == &window)
                break;
        }
        return found;
    }

    /** Whether every corner of the component is the component's own where the user points at
        it in the window: nothing covers it and no scrolled area cuts it off. */
    inline juce::StringArray KfindHiddenCorners (juce::Component& window, juce::Component& component)
    {
        juce::StringArray hidden;
        const auto area = window.getLocalArea (&component, component.getLocalBounds());
        for (const auto corner : { area.getTopLeft(), area.getTopRight() - juce::Point<int> (1, 0),
                                   area.getBottomLeft() - juce::Point<int> (0, 1), area.getBottomRight() - juce::Point<int> (1, 1) })
        {
            auto* hit = window.getComponentAt (corner);
            if (hit != &component && ! component.isParentOf (hit))
                hidden.add (corner.toString() + " shows " + (hit != nullptr ? hit->getName() : juce::String ("nothing")));
        }
        return hidden;
    }

    /** The title-bar buttons of the panel that show, each with the corners of it that the
        user cannot point at; an empty list for a button wholly in sight. */
    inline juce::StringArray KfindHiddenTitleButtons (juce::Component& window, KBaseTitleBarPanel& panel, int& shownButtons)
    {
        juce::StringArray hidden;
        shownButtons = 0;
        auto* bar = panel.KgetTitleBar();
        for (int id = 0; bar != nullptr && id < KTitleBar::kNumButtons; ++id)
            if (auto* button = bar->KgetButton (id); button != nullptr && button->isVisible())
            {
                ++shownButtons;
                for (const auto& corner : KfindHiddenCorners (window, *button))
                    hidden.add ("button " + juce::String (id) + ": " + corner);
            }
        return hidden;
    }
}
