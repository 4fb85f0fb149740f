#include "foundation/KModalDialogs.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KMenuInput.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "tests/support/KWindowManagerSession.h"
#include "ui/widgets/KAlertDialogHandler.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KDialogOwner.h"
#include "ui/widgets/KLookAndFeel.h"
#include "ui/widgets/KWindowEventQueue.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace
{
    constexpr int kOwnedShowTimeoutMs = 20000;

    void* ownedNativeOf (juce::Component& window)
    {
        auto* peer = window.getPeer();
        return peer != nullptr ? peer->getNativeHandle() : nullptr;
    }

    /** How the window manager showed a box: read while the box is open (inside its modal loop
        when it blocks), then the box is closed as a user would leave it. */
    struct OwnedBoxSeen
    {
        bool shown = false;
        void* owner = nullptr;
        bool aboveOwner = false;
        bool aboveMainWindow = false;
        bool focused = false;
    };

    class OwnedBoxWatcher : private juce::Timer
    {
    public:
        /** Watches for the next modal window other than the one given. */
        OwnedBoxWatcher (juce::Component& mainWindowToUse, juce::Component* notThisOne = nullptr)
            : mainWindow (mainWindowToUse), ignored (notThisOne), startedMs (juce::Time::getMillisecondCounter())
        {
            startTimer (20);
        }

        ~OwnedBoxWatcher() override { stopTimer(); }

        OwnedBoxSeen seen;
        bool done = false;
        std::function<void (juce::Component&)> whileOpen;
        /** When given, the box is also waited for (within the same time) until this holds. */
        std::function<bool (juce::Component&)> waitUntil;

    private:
        void timerCallback() override
        {
            auto* modal = juce::Component::getCurrentlyModalComponent();
            auto* box = modal != nullptr ? modal->getTopLevelComponent() : nullptr;
            if (box == nullptr || box == ignored || ownedNativeOf (*box) == nullptr)
                return;

            // Focus follows the window manager's mapping: wait for both, within a time.
            const bool viewable = KTest::KisWindowViewable (ownedNativeOf (*box));
            const bool focused = viewable && KTest::KhasInputFocus (ownedNativeOf (*box));
            const bool settled = focused && (! waitUntil || waitUntil (*box));
            if (! settled && juce::Time::getMillisecondCounter() - startedMs < (juce::uint32) kOwnedShowTimeoutMs)
                return;

            stopTimer();
            seen.shown = viewable;
            seen.focused = focused;
            seen.owner = KTest::KgetTransientFor (ownedNativeOf (*box));
            seen.aboveMainWindow = KTest::KisStackedAbove (ownedNativeOf (*box), ownedNativeOf (mainWindow));
            seen.aboveOwner = seen.owner != nullptr && KTest::KisStackedAbove (ownedNativeOf (*box), seen.owner);
            if (whileOpen)
                whileOpen (*box);
            box->exitModalState (0);
            done = true;
        }

        juce::Component& mainWindow;
        juce::Component* ignored;
        const juce::uint32 startedMs;
    };

    class OwnedDialogScreen : public juce::Component
    {
    public:
        OwnedDialogScreen() { setSize (320, 180); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::lightsteelblue); }
    };

    /** A small dialog in the console's look with an option box of more choices than the
        dialog is high. */
    class OwnedChoiceScreen : public juce::Component
    {
    public:
        static constexpr int kChoices = 30;

        OwnedChoiceScreen()
        {
            setLookAndFeel (&look);
            for (int i = 1; i <= kChoices; ++i)
                choices.addItem ("Format " + juce::String (i), i);
            choices.setSelectedId (1, juce::dontSendNotification);
            addAndMakeVisible (choices);
            setSize (320, 180);
        }

        ~OwnedChoiceScreen() override { setLookAndFeel (nullptr); }

        void resized() override { choices.setBounds (20, 20, 200, 24); }

        KLookAndFeel look;
        juce::ComboBox choices;
    };

    /** A console window under a real window manager, with the real boxes installed. The
        framework's windows are managed only by a window manager that ran before the program
        reached the display: these tests run in a child run of this program, which
        DialogOwner.BoxesStayInFrontUnderAWindowManager starts under one, and are skipped
        anywhere else. */
    class DialogOwnerUnderManager : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! manager.KgetProblem().isEmpty())
                GTEST_SKIP() << "runs in DialogOwner.BoxesStayInFrontUnderAWindowManager: " << manager.KgetProblem();

            KUtility::KsetDialogHandler (&handler);
            mainWindow = std::make_unique<juce::DocumentWindow> ("Console", juce::Colours::lightgrey, juce::DocumentWindow::allButtons);
            mainWindow->setUsingNativeTitleBar (true);
            mainWindow->setContentOwned (new OwnedDialogScreen(), false);
            mainWindow->centreWithSize (800, 600);
            mainWindow->setVisible (true);
            KUtility::KsetMainWindow (mainWindow.get());
            // As a person starts the console and works in it: whether the window manager
            // focuses a new window on its own depends on when it came.
            ASSERT_TRUE (KTest::KactivateWindow (ownedNativeOf (*mainWindow))) << "the window manager activates the main window";
        }

        void TearDown() override
        {
            mainWindow.reset();
            KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; });
        }

        static bool closed()
        {
            return KTest::KpumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, kOwnedShowTimeoutMs);
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KWindowManagerSession manager { false };
        KAlertDialogHandler handler;
        // As the console's main window keeps one: events the framework read into its queue
        // meanwhile (a person's click among them) are handled at once.
        const KWindowEventQueueWatcher eventQueueWatcher;
        std::unique_ptr<juce::DocumentWindow> mainWindow;
    };
}

TEST_F (DialogOwnerUnderManager, EveryBoxOpensInFrontOfTheMainWindowWithTheFocus)
{
    KTest::KTemporaryFolder temporary;
    KUtility::KgetSystemSettings().lastBrowseFolder = temporary.KgetFolder();
    OwnedDialogScreen content;

    struct Case
    {
        const char* what;
        std::function<void()> open; // returns once the box is closed, or at once for one that stays open
    };
    const Case cases[] = {
        { "a dialog launched asynchronously", [&content] { KUtility::KlaunchAsyncDialog (&content, "Document", true, false, 0); } },
        { "a warning box, which blocks", [] { KUtility::KshowWarningOkCancelBox ("The device is offline."); } },
        { "the information box, which stays open", [] { KUtility::KshowInformationBox ("Saved."); } },
        { "a question with three buttons", [] { KUtility::KshowYesNoCancelBox ("Save the project first?"); } },
        { "the text input box", [] { juce::String text ("Page 1"); KUtility::KshowTextInputBox ("Rename Page", "Name", text, false); } },
        { "the file chooser", [] { KUtility::KbrowseForFileToOpen ("Please select the project file to open.", "*.pjxml"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The system's own chooser, where there is one, is another program that ties itself
        // to the active window.
        if (juce::String (c.what) == "the file chooser" && juce::FileChooser::isPlatformDialogAvailable())
            continue;

        OwnedBoxWatcher watcher (*mainWindow);
        c.open();
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&watcher] { return watcher.done; }, kOwnedShowTimeoutMs * 2));
        ASSERT_TRUE (closed());

        EXPECT_TRUE (watcher.seen.shown);
        EXPECT_EQ (ownedNativeOf (*mainWindow), watcher.seen.owner) << "tied to the main window";
        EXPECT_TRUE (watcher.seen.aboveMainWindow);
        EXPECT_TRUE (watcher.seen.focused);
    }
}

TEST_F (DialogOwnerUnderManager, ABoxOpenedFromADialogStaysInFrontOfThatDialog)
{
    OwnedDialogScreen content;
    KUtility::KlaunchAsyncDialog (&content, "Preset Manager", true, false, 0);
    auto* dialog = content.getTopLevelComponent();
    ASSERT_NE (dialog, &content);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return KTest::KhasInputFocus (ownedNativeOf (*dialog)); }, kOwnedShowTimeoutMs));

    OwnedBoxWatcher watcher (*mainWindow, dialog);
    KUtility::KshowWarningOkCancelBox ("The preset could not be copied.");
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&watcher] { return watcher.done; }, kOwnedShowTimeoutMs * 2));

    EXPECT_EQ (ownedNativeOf (*dialog), watcher.seen.owner);
    EXPECT_TRUE (watcher.seen.aboveOwner);
    EXPECT_TRUE (watcher.seen.aboveMainWindow);
    EXPECT_TRUE (watcher.seen.focused);

    dialog->exitModalState (0);
    EXPECT_TRUE (closed());
}

namespace
{
    /** Where the display shows a window's content: its top left read from the X server, which
        the framework's own record of it may lag behind. */
    juce::Rectangle<int> shownContentOf (juce::Component& window)
    {
        int x = 0, y = 0;
        if (! KTest::KgetScreenOrigin (ownedNativeOf (window), x, y))
            return {};
        return { x, y, window.getWidth(), window.getHeight() };
    }

    /** What a failure tells of a window: where it is shown, where the framework has it, its
        frame and its size hints. */
    juce::String describePlacement (juce::Component& window)
    {
        int left = 0, right = 0, top = 0, bottom = 0;
        juce::String text;
        text << "shown at " << shownContentOf (window).toString() << ", the framework has " << window.getScreenBounds().toString();
        if (KTest::KgetFrameExtents (ownedNativeOf (window), left, right, top, bottom))
            text << ", frame " << left << " " << right << " " << top << " " << bottom;
        else
            text << ", no frame told";
        return text << ", " << KTest::KdescribeSizeHints (ownedNativeOf (window));
    }

    /** A Device Setup screen's size, or a smaller prompt's. */
    class SizedScreen : public juce::Component
    {
    public:
        SizedScreen (int width, int height) { setSize (width, height); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::lightsteelblue); }
    };
}

// Every dialog and box opens with its content centred on the content of the main window,
// wherever that lies and however often it is opened, and the framework knows where it is (a
// stale record would move the window when its content changes size). Before, a second launch
// of a dialog could open at the screen's top left over the console's menu bar, or some 20
// pixels off the centre.
TEST_F (DialogOwnerUnderManager, EveryDialogAndBoxOpensCentredOnTheMainWindowWhereverItLies)
{
    constexpr int kTolerance = 1; // a centre is a whole pixel: half a pixel each side
    KTest::KTemporaryFolder temporary;
    KUtility::KgetSystemSettings().lastBrowseFolder = temporary.KgetFolder();
    SizedScreen setupA (600, 460), setupB (640, 420), prompt (320, 180);

    struct Opener
    {
        const char* what;
        std::function<void()> open; // returns once the box is closed, or at once for one that stays open
    };
    const Opener openers[] = {
        { "Device Setup", [&setupA] { KUtility::KlaunchAsyncDialog (&setupA, "Device Setup", true, true, 0); } },
        { "the same Device Setup again", [&setupA] { KUtility::KlaunchAsyncDialog (&setupA, "Device Setup", true, true, 0); } },
        { "another tile's Device Setup", [&setupB] { KUtility::KlaunchAsyncDialog (&setupB, "Device Setup", true, true, 0); } },
        { "a prompt of a fixed size", [&prompt] { KUtility::KlaunchAsyncDialog (&prompt, "Rename Page", false, true, 0); } },
        { "the information box", [] { KUtility::KshowInformationBox ("The project is online. Take it offline first."); } },
        { "a question box", [] { KUtility::KshowYesNoBox ("This will mute the device. Go on?"); } },
        { "the file chooser", [] { KUtility::KbrowseForFileToOpen ("Please select the project file to open.", "*.pjxml"); } },
    };

    struct Place
    {
        const char* what;
        juce::Rectangle<int> bounds; // empty: full screen, as the console's window is
    };
    const Place places[] = {
        { "a main window of 800x600 in the middle", { 400, 200, 800, 600 } },
        { "a main window of 800x600 at the top left", { 1, 30, 800, 600 } },
        { "a main window of 800x600 at the lower right", { 780, 380, 800, 600 } },
        { "a small main window off the centre", { 900, 120, 640, 480 } },
        { "a full-screen main window", {} },
    };

    // As the console's main window is. The switch makes the native window anew, which the
    // window manager frames and places again.
    mainWindow->setResizable (true, false);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] {
        int left = 0, right = 0, top = 0, bottom = 0;
        return KTest::KgetFrameExtents (ownedNativeOf (*mainWindow), left, right, top, bottom)
            && shownContentOf (*mainWindow) == mainWindow->getScreenBounds();
    }, kOwnedShowTimeoutMs)) << describePlacement (*mainWindow);

    for (const auto& place : places)
    {
        SCOPED_TRACE (place.what);
        if (place.bounds.isEmpty())
            mainWindow->setFullScreen (true);
        else
            mainWindow->setBounds (place.bounds);
        // The window manager moves the frame; the framework hears of it after.
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([this, &place] {
            const auto shown = shownContentOf (*mainWindow);
            // Full screen: the window is sized before it is moved, so wait for both.
            const bool there = place.bounds.isEmpty() ? shown.getWidth() > 1200 && shown.getX() < 50 && shown.getY() < 50 : shown == place.bounds;
            return there && shown == mainWindow->getScreenBounds();
        }, kOwnedShowTimeoutMs)) << describePlacement (*mainWindow);
        const auto ownerCentre = shownContentOf (*mainWindow).getCentre();

        for (const auto& opener : openers)
        {
            SCOPED_TRACE (opener.what);
            if (juce::String (opener.what) == "the file chooser" && juce::FileChooser::isPlatformDialogAvailable())
                continue;

            juce::Rectangle<int> shown, known;
            juce::String placement;
            OwnedBoxWatcher watcher (*mainWindow);
            // Until the window manager has framed the window and the framework has heard where
            // it lies: while it frames it, the window passes through other places.
            watcher.waitUntil = [] (juce::Component& box) {
                int left = 0, right = 0, top = 0, bottom = 0;
                return KTest::KgetFrameExtents (ownedNativeOf (box), left, right, top, bottom) && shownContentOf (box) == box.getScreenBounds();
            };
            watcher.whileOpen = [&] (juce::Component& box) {
                shown = shownContentOf (box);
                known = box.getScreenBounds();
                placement = describePlacement (box);
            };
            opener.open();
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([&watcher] { return watcher.done; }, kOwnedShowTimeoutMs * 2));
            ASSERT_TRUE (closed());
            ASSERT_TRUE (watcher.seen.shown && watcher.seen.focused);

            EXPECT_NEAR (ownerCentre.x, shown.getCentreX(), kTolerance) << placement << ", main window centre " << ownerCentre.toString();
            EXPECT_NEAR (ownerCentre.y, shown.getCentreY(), kTolerance) << placement << ", main window centre " << ownerCentre.toString();
            EXPECT_EQ (shown, known) << "the framework knows where the window is";
        }
    }
}

// A person's click on an option box of a dialog opens its list, which stays open for a choice
// while the window manager raises the dialog and restacks the full-screen main window under it
// on that click, and lies inside the dialog. Before, the list was a window of its own, which
// the framework closed when a window under it was restacked.
TEST_F (DialogOwnerUnderManager, AnOptionListOfADialogStaysOpenForAChoice)
{
    constexpr int kWatchAfterClickMs = 500;
    struct Case
    {
        const char* what;
        bool turnedAway; // the user worked in another program meanwhile
        int choice;
    };
    const Case cases[] = {
        { "the dialog as it opened, with the focus", false, 3 },
        { "the dialog after the user turned to another program", true, 5 },
    };

    // As the console's main window is.
    mainWindow->setResizable (true, false);
    mainWindow->setFullScreen (true);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] {
        // The window manager keeps its frame round the window.
        return mainWindow->getScreenBounds().getWidth() >= juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getWidth() * 9 / 10;
    }, kOwnedShowTimeoutMs));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OwnedChoiceScreen content;
        KUtility::KlaunchAsyncDialog (&content, "Export Drawings", false, true, 0);
        juce::Component::SafePointer<juce::Component> dialog (content.getTopLevelComponent());
        ASSERT_NE (dialog.getComponent(), &content);
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return KTest::KhasInputFocus (ownedNativeOf (*dialog)); }, kOwnedShowTimeoutMs));
        std::unique_ptr<KTest::KOtherProgramWindow> other;
        if (c.turnedAway)
        {
            other = std::make_unique<KTest::KOtherProgramWindow> (1200, 760, 320, 200);
            ASSERT_TRUE (other->KactivateAbove (ownedNativeOf (*dialog)));
        }

        int x = 0, y = 0;
        ASSERT_TRUE (KTest::KgetScreenOrigin (ownedNativeOf (*dialog), x, y));
        const auto centre = juce::Point<int> (x, y) + dialog->getLocalPoint (&content.choices, content.choices.getLocalBounds().getCentre());
        ASSERT_TRUE (KTest::KopenMenuWith ([centre, &content] {
            ASSERT_TRUE (KTest::KclickOnScreen (centre.x, centre.y, [&content] { return KTest::KisPointerSeenOver (content.choices); }));
        }));
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return KTest::KhasInputFocus (ownedNativeOf (*dialog)); }, kOwnedShowTimeoutMs))
            << "the window manager activates the dialog on the click";
        const auto watchEnd = juce::Time::getMillisecondCounter() + kWatchAfterClickMs;
        KTest::KpumpMessagesUntil ([watchEnd] {
            return KTest::KgetOpenMenus().isEmpty() || juce::Time::getMillisecondCounter() > watchEnd;
        }, kWatchAfterClickMs * 4);
        ASSERT_EQ (1, KTest::KgetOpenMenus().size()) << "the list stays open";

        auto* list = KTest::KgetOpenMenus().getFirst();
        EXPECT_TRUE (dialog->getScreenBounds().contains (list->getScreenBounds()))
            << list->getScreenBounds().toString() << " in " << dialog->getScreenBounds().toString();
        ASSERT_TRUE (KTest::KchooseMenuItem ("Format " + juce::String (c.choice)));
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&content, &c] { return content.choices.getSelectedId() == c.choice; }));

        dialog->exitModalState (0);
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog == nullptr; }, kOwnedShowTimeoutMs));
    }
}

// A dialog closed from its title bar while its list is open goes with the list (a window
// that went with a child it does not own trips the framework's check) and blocks nothing
// after.
TEST_F (DialogOwnerUnderManager, ADialogClosedWithItsListOpenTakesTheListAlong)
{
    OwnedChoiceScreen content;
    KUtility::KlaunchAsyncDialog (&content, "Export Drawings", false, true, 0);
    juce::Component::SafePointer<juce::Component> dialog (content.getTopLevelComponent());
    ASSERT_NE (dialog.getComponent(), &content);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return KTest::KhasInputFocus (ownedNativeOf (*dialog)); }, kOwnedShowTimeoutMs));
    ASSERT_TRUE (KTest::KclickToOpenMenu (content.choices, content.choices.getLocalBounds().getCentre()));

    dialog->userTriedToCloseWindow();
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog == nullptr && KTest::KgetOpenMenus().isEmpty(); }, kOwnedShowTimeoutMs));
    EXPECT_EQ (nullptr, juce::Component::getCurrentlyModalComponent());
    EXPECT_FALSE (mainWindow->isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_EQ (1, content.choices.getSelectedId()) << "nothing was chosen";
}

// Where a dialog goes: centred on its owner, and where that would leave the work area, moved
// into it (leaving room for the frame of a window with a title bar), and only then shrunk.
TEST (DialogOwner, ADialogIsPlacedOverItsOwnerInsideTheWorkArea)
{
    const juce::Rectangle<int> screen (0, 0, 1600, 1000);
    const juce::BorderSize<int> frame (20, 1, 1, 1);
    struct Case
    {
        const char* what;
        juce::Rectangle<int> owner;
        juce::Rectangle<int> size;
        juce::BorderSize<int> frameRoom;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        { "over an owner filling the screen", { 0, 20, 1600, 980 }, { 0, 0, 600, 460 }, frame, { 500, 280, 600, 460 } },
        { "over a small owner off the centre", { 900, 500, 400, 300 }, { 0, 0, 320, 180 }, frame, { 940, 560, 320, 180 } },
        { "an owner near the lower right", { 1300, 800, 300, 200 }, { 0, 0, 600, 460 }, frame, { 999, 539, 600, 460 } },
        { "an owner partly above the screen", { 100, -300, 400, 400 }, { 0, 0, 300, 200 }, frame, { 150, 20, 300, 200 } },
        { "a box without a title bar at the top", { 100, -300, 400, 400 }, { 0, 0, 300, 200 }, {}, { 150, 0, 300, 200 } },
        { "a dialog taller than the screen", { 0, 20, 1600, 980 }, { 0, 0, 600, 1200 }, frame, { 500, 20, 600, 979 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.expected, KUtility::KgetDialogPlace (c.size, c.owner, screen, c.frameRoom));
    }
}

// A dialog opens centred on the console's window wherever that lies, the first time and every
// time after, and so does a box: before, the launch centred a dialog on the screen, and a box
// on whichever window was active.
TEST (DialogOwner, ADialogLaunchedTwiceAndABoxOpenCentredOnTheMainWindow)
{
    KTest::KScopedProcessStateReset stateReset;
    KAlertDialogHandler handler;
    KUtility::KsetDialogHandler (&handler);
    juce::DocumentWindow mainWindow ("Console", juce::Colours::lightgrey, juce::DocumentWindow::allButtons);
    mainWindow.setBounds (700, 380, 800, 600);
    mainWindow.setVisible (true);
    KUtility::KsetMainWindow (&mainWindow);
    OwnedDialogScreen setup;

    for (const auto* what : { "the first launch", "the second launch" })
    {
        SCOPED_TRACE (what);
        KUtility::KlaunchAsyncDialog (&setup, "Device Setup", true, true, 0);
        auto* dialog = setup.getTopLevelComponent();
        ASSERT_NE (dialog, &setup);
        EXPECT_EQ (mainWindow.getScreenBounds().getCentre(), dialog->getScreenBounds().getCentre());
        dialog->exitModalState (0);
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&setup] { return setup.getParentComponent() == nullptr; }));
    }

    KUtility::KshowInformationBox ("The project is online. Take it offline first.");
    auto* box = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (nullptr, box);
    EXPECT_EQ (mainWindow.getScreenBounds().getCentre(), box->getScreenBounds().getCentre());
    box->exitModalState (0);
    // The closed windows delete themselves on the message loop.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 1; }));
    KUtility::KsetMainWindow (nullptr);
}

// Under a window manager a box tied to no window may open behind the main window, where the
// console then looks frozen.
TEST (DialogOwner, BoxesStayInFrontUnderAWindowManager)
{
    KTest::KWindowManagerSession manager (true);
    if (! manager.KgetProblem().isEmpty())
        GTEST_SKIP() << "needs a window manager: " << manager.KgetProblem();

    juce::String output;
    EXPECT_TRUE (manager.KrunTestsUnderIt ("DialogOwnerUnderManager.*", output)) << output;
}


