#include "ui/widgets/KTabSelectionTitleBar.h"

KTabSelectionTitleBar::KTabSelectionTitleBar (const juce::StringArray& tabNames, juce::Colour tabColour)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    for (const auto& name : tabNames)
    {
        // An empty placeholder, owned and deleted by the tabbed component.
        auto placeholder = std::make_unique<juce::Component>();
        addTab (name, tabColour, placeholder.release(), true);
    }
    setTabBarDepth (kTabBarDepth);
}

void KTabSelectionTitleBar::KaddListener (KTabSelectionTitleBarListener* listener)
{
    listeners.Kadd (listener);
}

void KTabSelectionTitleBar::KremoveListener (KTabSelectionTitleBarListener* listener)
{
    listeners.Kremove (listener);
}

void KTabSelectionTitleBar::currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName)
{
    listeners.Kcall ([newCurrentTabIndex, name = newCurrentTabName] (KTabSelectionTitleBarListener& l) {
        l.KtabSelectionChanged (newCurrentTabIndex, name);
    });
}

void KTabSelectionTitleBar::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the tabs so that the frame closes round the whole bar.
    g.setColour (juce::Colour (kFrameColour));
    g.drawRect (getLocalBounds(), 1);
}
