#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The top-level panel of an open project. Its editors and the road online come with the
    project view; the console asks it only whether its project is online. Message thread. */
class KProjectEditorPanel : public juce::Component
{
public:
    KProjectEditorPanel() { setName ("ProjectEditorPanel"); }

    /** 1 while the project is online, 0 in design mode. A change switches the periodic reads
        of other makers' devices with it: they run only while the project is online. */
    void KsetOnlineMode (int mode);
    bool KisOnline() const noexcept { return online == 1; }

private:
    int online = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProjectEditorPanel)
};
