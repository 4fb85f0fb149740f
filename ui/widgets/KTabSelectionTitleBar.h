#pragma once

#include "foundation/KListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Hears which tab of a tab selection bar the user chose. */
class KTabSelectionTitleBarListener
{
public:
    virtual ~KTabSelectionTitleBarListener() = default;

    virtual void KtabSelectionChanged (int tabIndex, const juce::String& tabName) = 0;
};

/** A strip of named tabs across the top of a panel (the site-manager editor's), framed in
    grey. The tabs carry no pages of their own: the panel shows what the chosen tab names.
    Message thread. */
class KTabSelectionTitleBar : public juce::TabbedComponent
{
public:
    static constexpr int kTabBarDepth = 25;
    static constexpr juce::uint32 kFrameColour = 0xff808080;

    /** One tab per name, all in the tab colour; the first is current. */
    KTabSelectionTitleBar (const juce::StringArray& tabNames, juce::Colour tabColour);
    ~KTabSelectionTitleBar() override = default;

    /** Appends the listener (not owned); null and one already present are ignored. */
    void KaddListener (KTabSelectionTitleBarListener* listener);
    void KremoveListener (KTabSelectionTitleBarListener* listener);

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    KListenerList<KTabSelectionTitleBarListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTabSelectionTitleBar)
};
