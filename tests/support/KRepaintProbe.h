#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What a window painted again after another window over it went away, for the window suites.
    The display asks a window to paint what a window laid over it uncovers; a request handled
    late leaves the picture of the window that went away on the screen. Message thread. */
namespace KTest
{
    /** A transparent layer over the whole of a window's content that records which part of it
        was painted while no more windows showed on the desktop than when the layer was laid:
        painting under a window that still shows does not reach the screen. */
    class KRepaintProbe : public juce::Component
    {
    public:
        /** Lays itself over the parent's whole area, above its children. */
        explicit KRepaintProbe (juce::Component& parent);

        /** Takes itself off the parent. */
        ~KRepaintProbe() override;

        /** Forgets what was painted so far. */
        void Kforget() { painted = {}; }

        /** Pumps the message loop until the screen area was painted over since the last
            Kforget; false when the time ran out. */
        bool KwaitUntilRepainted (juce::Rectangle<int> screenArea, int timeoutMs = 3000);

        /** What was painted since the last Kforget, in the layer's coordinates. */
        juce::Rectangle<int> KgetPainted() const noexcept { return painted; }

        void paint (juce::Graphics& g) override;

    private:
        juce::Component& host;
        int windowsShownWhenLaid = 0;
        juce::Rectangle<int> painted;

        JUCE_DECLARE_NON_COPYABLE (KRepaintProbe)
    };
}
