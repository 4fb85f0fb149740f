/*
 * Lays a component over a window's content and gathers the clip areas it is asked to paint, so
 * that a test can wait until an uncovered part was painted again. The count of visible desktop
 * windows taken at construction decides which paints are recorded.
 */
#include "tests/support/KRepaintProbe.h"

#include "tests/support/KNetTestSupport.h"

namespace KTest
{
    namespace
    {
        int countShownWindows()
        {
            auto& desktop = juce::Desktop::getInstance();
            int shown = 0;
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (desktop.getComponent (i)->isVisible())
                    ++shown;
            return shown;
        }
    }

    KRepaintProbe::KRepaintProbe (juce::Component& parent)
        : host (parent), windowsShownWhenLaid (countShownWindows())
    {
        // The layer lies above the content, so without this it would take the clicks meant for the
        // components below.
        setInterceptsMouseClicks (false, false);
        setBounds (parent.getLocalBounds());
        parent.addAndMakeVisible (this);
    }

    KRepaintProbe::~KRepaintProbe()
    {
        host.removeChildComponent (this);
    }

    void KRepaintProbe::paint (juce::Graphics& g)
    {
        if (countShownWindows() > windowsShownWhenLaid)
            return;

        const auto clip = g.getClipBounds();
        painted = painted.isEmpty() ? clip : painted.getUnion (clip);
    }

    bool KRepaintProbe::KwaitUntilRepainted (juce::Rectangle<int> screenArea, int timeoutMs)
    {
        // The null source means screen coordinates. An area wholly outside the layer becomes empty
        // and gives false at once, without waiting.
        const auto area = getLocalArea (nullptr, screenArea).getIntersection (getLocalBounds());
        return ! area.isEmpty() && KpumpMessagesUntil ([this, area] { return painted.contains (area); }, timeoutMs);
    }
}
