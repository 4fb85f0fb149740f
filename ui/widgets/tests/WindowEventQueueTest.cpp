#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KRepaintProbe.h"
#include "tests/support/KUserInput.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KWindowEventQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    /** An opaque window that counts its paints. Opaque, as the console's main window is: the
        display keeps no picture of what lies under a window laid over it. */
    class PaintedWindow : public juce::Component
    {
    public:
        explicit PaintedWindow (juce::Colour fillColour) : colour (fillColour) { setOpaque (true); }
        void paint (juce::Graphics& g) override
        {
            g.fillAll (colour);
            ++paints;
        }
        const juce::Colour colour;
        int paints = 0;
    };

    /** One way a window over the console goes away outside the display's own event handling:
        shows it (true once it is painted), answers the screen area it covered, and takes it
        away. */
    struct PassingWindowCase
    {
        const char* what;
        std::function<bool()> show;
        std::function<juce::Rectangle<int>()> area;
        std::function<void()> takeAway;
    };
}

// A window that goes away over another uncovers part of it, which the display asks to be
// repainted. When the framework learns of that only at the next input, the picture of the
// window that went away stays (a blank patch where a dialog opened, a dialog's ghost, a drag
// label and its tooltip after a drop) until the mouse moves.
TEST (WindowEventQueue, AWindowThatGoesAwayIsRepaintedOverWithoutFurtherInput)
{
    KTest::KScopedProcessStateReset stateReset;
    const KWindowEventQueueWatcher watcher;

    PaintedWindow backdrop (juce::Colours::lightsteelblue);
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    backdrop.setSize (screen.getWidth(), screen.getHeight());
    const KTest::KOnDesktop shownBackdrop (backdrop, screen.getX(), screen.getY());
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&backdrop] { return backdrop.paints > 0; }));
    KTest::KRepaintProbe probe (backdrop);

    std::unique_ptr<PaintedWindow> cover;
    std::unique_ptr<juce::TooltipWindow> tooltip;
    PaintedWindow dialog (juce::Colours::white);
    dialog.setSize (240, 120);

    const PassingWindowCase cases[] = {
        { "a temporary window taken away by a posted call, as a drag's picture is",
          [&cover] {
              cover = std::make_unique<PaintedWindow> (juce::Colours::white);
              cover->setBounds (300, 200, 220, 16);
              cover->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
              cover->setVisible (true);
              return KTest::KpumpMessagesUntil ([&cover] { return cover->paints > 0; });
          },
          [&cover] { return cover->getScreenBounds(); },
          [&cover] { cover.reset(); } },
        { "a tooltip hidden when its time is up",
          [&tooltip] {
              tooltip = std::make_unique<juce::TooltipWindow> (nullptr, 100000);
              tooltip->displayTip ({ 400, 300 }, "Drag onto the page to add a rectangle.");
              return KTest::KpumpMessagesUntil ([&tooltip] { return tooltip->isShowing(); });
          },
          [&tooltip] { return tooltip->getScreenBounds(); },
          [&tooltip] { tooltip->hideTip(); } },
        { "a dialog ended by its own button",
          [&dialog] {
              KUtility::KlaunchAsyncDialog (&dialog, "Copy Preset", false, true, 0);
              return KTest::KpumpMessagesUntil ([&dialog] { return dialog.paints > 0; });
          },
          [&dialog] { return dialog.getScreenBounds(); },
          [&dialog] {
              if (auto* window = dialog.findParentComponentOfClass<juce::DialogWindow>())
              {
                  window->exitModalState (1);
                  window->setVisible (false);
              }
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (c.show());
        const auto covered = c.area();
        ASSERT_FALSE (covered.isEmpty());
        ASSERT_TRUE (backdrop.getScreenBounds().contains (covered));
        KTest::KdeliverMessages();
        probe.Kforget();

        juce::MessageManager::callAsync (c.takeAway);
        EXPECT_TRUE (probe.KwaitUntilRepainted (covered)) << "painted " << probe.KgetPainted().toString() << " of "
                                                          << probe.getLocalArea (nullptr, covered).toString();
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    }

    tooltip.reset();
    KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; });
}
