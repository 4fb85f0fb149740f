/*
 * Drives the Dante channel screen against a scripted device and checks both directions: what the
 * device holds must appear in the rows, and what a test types or clicks must arrive as text
 * entries in device.requests. A test fills the device first, then wraps it in a
 * KDanteConnectionDetailDevice model and binds the screen to that, because the rows are expected
 * to be right straight after binding. Device, model and screen are locals declared in that order,
 * so the screen goes first on destruction and nothing it is bound to disappears before it.
 */
#include "ui/setup/KDanteDeviceSetupChannelScreen.h"
#include "ui/setup/tests/KDanteScreenTestWorld.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"
#include "tests/support/KLogCapture.h"

// The Dante channel screen: rows for the counts the device reports (never more than it has
// room for), edits and mute presses as requests to the device, and the rows following the
// model's connection events.

namespace
{
    using DanteChannels = KDanteScreenTest::KShownScreen<KDanteDeviceSetupChannelScreen>;
    using KSetupScreenTest::KclickOn;
    using Requests = std::vector<std::string>;
    using ChannelScreen = KDanteDeviceSetupChannelScreen;

    // The parent is compared by address, so a part nested one level deeper counts as absent, and
    // so does one that is attached but hidden. isVisible reads the part's own flag, which keeps
    // the answer independent of whether the screen itself is on a desktop.
    bool isChannelChild (juce::Component& screen, juce::Component& part)
    {
        return part.getParentComponent() == &screen && part.isVisible();
    }

    /** How many receive boxes and transmit rows are children of the screen. */
    std::pair<int, int> childRows (ChannelScreen& screen)
    {
        // Every slot up to kMaxChannels is asked, not just those below the reported count, so a
        // row left attached above the count is counted too and makes the comparison in the caller
        // fail.
        int receive = 0, transmit = 0;
        for (int i = 0; i < ChannelScreen::kMaxChannels; ++i)
        {
            receive += isChannelChild (screen, *screen.KgetReceiveNameBox (i).KgetComponent()) ? 1 : 0;
            const bool label = isChannelChild (screen, *screen.KgetTransmitLabelBox (i).KgetComponent());
            // The label box, the name label and the mute button of a transmit row have to come and
            // go together; once that holds, the label alone can stand for the row in the count.
            // EXPECT is needed here, since the ASSERT macros return without a value and this
            // function returns a pair.
            EXPECT_EQ (label, isChannelChild (screen, screen.KgetTransmitNameLabel (i)));
            EXPECT_EQ (label, isChannelChild (screen, screen.KgetMuteButton (i)));
            transmit += label ? 1 : 0;
        }
        return { receive, transmit };
    }

    /** A device with channels named after their side and number, every odd transmit muted. */
    void fillChannels (KDanteScreenTest::KDanteDevice& device, juce::int32 receive, juce::int32 transmit)
    {
        // The counts are stored as given, even when negative or larger than the tables, while the
        // loop below always writes kTableSize entries. With 300 each way the device therefore
        // claims 300 channels but has names only for the table's entries.
        device.receiveCount = receive;
        device.transmitCount = transmit;
        for (int i = 0; i < KDanteScreenTest::kTableSize; ++i)
        {
            device.receiveNames[(size_t) i] = "rx" + juce::String (i);
            device.transmitNames[(size_t) i] = "tx" + juce::String (i);
            device.transmitLabels[(size_t) i] = "label" + juce::String (i);
            // The remainder makes channel 0 and 2 unmuted (0) and channel 1 and 3 muted (1). The
            // tests below depend on this when they expect "Mute" on channel 2 and "UnMute" on
            // channel 3.
            device.transmitMutes[(size_t) i] = (juce::uint8) (i % 2);
        }
    }

    /** Counts how often a row's widget joined or left a parent. */
    struct ParentMoves : juce::ComponentListener
    {
        // The listener is registered for the lifetime of this object and removed in the
        // destructor, so the watched component has to outlive it. Declare it after the screen that
        // owns the component.
        explicit ParentMoves (juce::Component& c) : watched (c) { watched.addComponentListener (this); }
        ~ParentMoves() override { watched.removeComponentListener (this); }
        // JUCE also sends this when an ancestor higher up gets a new parent, so the screen itself
        // must stay where it is while moves are being counted.
        void componentParentHierarchyChanged (juce::Component&) override { ++moves; }
        juce::Component& watched;
        int moves = 0;
    };
}

TEST (DanteChannelScreen, RowsAndCaptionsFollowTheCounts)
{
    // rows is the larger of the two counts after limiting, and the height is that number plus
    // five, times 23. For 3 receive and 0 transmit channels this is (3 + 5) * 23 = 184; for 300
    // each way it is (128 + 5) * 23 = 3059.
    struct Case { const char* what; juce::int32 receive, transmit; int rows, height; bool muteAll; };
    const Case cases[] = {
        { "2 receive, 8 transmit", 2, 8, 8, (8 + 5) * 23, true },
        { "no transmit channel", 3, 0, 3, (3 + 5) * 23, false },
        { "300 reported each way", 300, 300, 128, (128 + 5) * 23, true },
        { "a negative count", -4, 1, 1, (1 + 5) * 23, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KScopedProcessStateReset stateReset;
        KDanteScreenTest::KDanteDevice device;
        fillChannels (device, c.receive, c.transmit);
        KDanteConnectionDetailDevice model (&device);
        DanteChannels s (model);

        // The limit mirrors what the screen has to do with odd counts: -4 becomes 0 and 300
        // becomes 128, while 2 and 8 pass unchanged.
        const auto expectedReceive = juce::jlimit (0, 128, (int) c.receive);
        const auto expectedTransmit = juce::jlimit (0, 128, (int) c.transmit);
        EXPECT_EQ (std::make_pair (expectedReceive, expectedTransmit), childRows (s.screen));
        EXPECT_EQ (c.height, s.screen.getHeight());
        // Mute All is attached only when there is a transmit row to mute, whereas UnMute All is
        // expected in each case, also with 3 receive and no transmit channels.
        EXPECT_EQ (c.muteAll, isChannelChild (s.screen, s.screen.KgetMuteAllButton()));
        EXPECT_TRUE (isChannelChild (s.screen, s.screen.KgetUnMuteAllButton()));
        // Index 1 exists only from two channels on. The case with -4 and 1 channels shows no
        // receive row and one transmit row, so it skips both text blocks.
        if (expectedReceive > 1)
        {
            EXPECT_EQ ("rx1", s.screen.KgetReceiveNameBox (1).KgetEditor().getText());
        }
        if (expectedTransmit > 1)
        {
            EXPECT_EQ ("label1", s.screen.KgetTransmitLabelBox (1).KgetEditor().getText());
            EXPECT_EQ ("tx1", s.screen.KgetTransmitNameLabel (1).getText());
            // The caption names what a press would do, not the present state: channel 1 is muted
            // and offers "UnMute", channel 0 is not and offers "Mute".
            EXPECT_EQ ("UnMute", s.screen.KgetMuteButton (1).getButtonText());
            EXPECT_EQ ("Mute", s.screen.KgetMuteButton (0).getButtonText());
        }
        // The reported counts, not the limited ones, go into the name, for example
        // "dante-channels-300-300", so each case has a snapshot name of its own.
        KTest::KwriteSnapshot (s.screen, juce::String ("dante-channels-") + juce::String (c.receive) + "-" + juce::String (c.transmit));
    }

    // Captions count from one while the index counts from zero, so index 7 reads "Output 8". The
    // functions are static and need no bound screen.
    EXPECT_EQ ("Input 1", ChannelScreen::KgetReceiveCaption (0));
    EXPECT_EQ ("Input 2", ChannelScreen::KgetReceiveCaption (1));
    EXPECT_EQ ("Output 8", ChannelScreen::KgetTransmitCaption (7));
}

TEST (DanteChannelScreen, ButtonsAndEditsAreRequests)
{
    // act is performed once on the bound screen; requests is the complete list the device must
    // have recorded afterwards, in order, so an extra request fails as well as a missing one.
    struct Case
    {
        const char* what;
        juce::int32 transmit;
        bool danteSide;
        std::function<void (ChannelScreen&)> act;
        Requests requests;
    };
    // A mute request carries the channel and then 1 for mute or 0 for unmute. Channel 2 starts
    // unmuted, and two presses give "mute 2 1" twice: the second does not toggle back, because no
    // report has changed the state yet. Channel 3 starts muted, so one press asks for "mute 3 0".
    const Case cases[] = {
        { "receive 0's name", 8, true, [] (ChannelScreen& s) { KSetupScreenTest::KtypeAndReturn (s.KgetReceiveNameBox (0).KgetEditor(), "Vox"); },
          { "receive name 0 Vox" } },
        { "transmit 127's label", 128, true,
          [] (ChannelScreen& s) { KSetupScreenTest::KtypeAndReturn (s.KgetTransmitLabelBox (127).KgetEditor(), "Mon"); },
          { "transmit label 127 Mon" } },
        { "an emptied label goes as typed", 8, true,
          [] (ChannelScreen& s) { KSetupScreenTest::KtypeAndReturn (s.KgetTransmitLabelBox (2).KgetEditor(), ""); }, { "transmit label 2 " } },
        { "mute pressed twice before the report", 8, true,
          [] (ChannelScreen& s) { KclickOn (s.KgetMuteButton (2)); KclickOn (s.KgetMuteButton (2)); }, { "mute 2 1", "mute 2 1" } },
        { "a muted channel unmutes", 8, true, [] (ChannelScreen& s) { KclickOn (s.KgetMuteButton (3)); }, { "mute 3 0" } },
        { "UnMute All without transmit channels", 0, true, [] (ChannelScreen& s) { KclickOn (s.KgetUnMuteAllButton()); }, {} },
        { "no Dante side", 8, false, [] (ChannelScreen& s) {
              // Three separate actions, which is where the three expected messages come from. Mute
              // All covers eight channels here but still counts as one action with one message.
              KclickOn (s.KgetMuteButton (2));
              KclickOn (s.KgetMuteAllButton());
              KSetupScreenTest::KtypeAndReturn (s.KgetReceiveNameBox (0).KgetEditor(), "Vox");
          }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KScopedProcessStateReset stateReset;
        // The answerer has to be in place before act runs, because the messages raised there are
        // counted through it.
        KTest::KScriptedDialogAnswerer answers;
        // The flag removes only the Dante side. fillChannels still gives the device counts and
        // names, so the rows exist and can be pressed and edited in that case too.
        KDanteScreenTest::KDanteDevice device (nullptr, c.danteSide);
        fillChannels (device, 2, c.transmit);
        KDanteConnectionDetailDevice model (&device);
        DanteChannels s (model);

        c.act (s.screen);
        EXPECT_EQ (c.requests, device.requests);
        // Each of the three actions with nowhere to go is said once.
        EXPECT_EQ (c.danteSide ? 0u : 3u, answers.KgetRequests().size());
        // The button follows the device's report, not the press.
        if (c.transmit > 2)
        {
            // No mute report reaches the model in this test, so channel 2 must still offer "Mute",
            // even in the case that pressed it twice.
            EXPECT_EQ ("Mute", s.screen.KgetMuteButton (2).getButtonText());
        }
    }
}

// A device that reports more channels than the screen has rows: Mute All stays within the 128
// rows (and the device's 128-entry tables).
TEST (DanteChannelScreen, MuteAllTouchesOnlyTheRows)
{
    KTest::KScopedProcessStateReset stateReset;
    KDanteScreenTest::KDanteDevice device;
    fillChannels (device, 300, 300);
    KDanteConnectionDetailDevice model (&device);
    DanteChannels s (model);

    // The odd half of the rows is muted already, yet 128 requests are expected: the button asks
    // for each row whatever its present state.
    KclickOn (s.screen.KgetMuteAllButton());
    // The size is asserted and not just expected, because front() and back() on an empty vector
    // are undefined.
    ASSERT_EQ (128u, device.requests.size());
    EXPECT_EQ ("mute 0 1", device.requests.front());
    EXPECT_EQ ("mute 127 1", device.requests.back());

    // Without clearing, the requests of the second press would be added to the first 128 and the
    // count would be 256.
    device.requests.clear();
    KclickOn (s.screen.KgetUnMuteAllButton());
    ASSERT_EQ (128u, device.requests.size());
    EXPECT_EQ ("mute 127 0", device.requests.back());
}

TEST (DanteChannelScreen, ConnectionEvents)
{
    KTest::KScopedProcessStateReset stateReset;
    // The refused channel numbers and the unknown property are judged by their log lines, so the
    // capture starts before the screen is built.
    KTest::KLogCapture log (K_LOG_DEBUG);
    KDanteScreenTest::KDanteDevice device;
    fillChannels (device, 4, 4);
    KDanteConnectionDetailDevice model (&device);
    DanteChannels s (model);

    // The tables get the new values before the events go out. Event and device then agree, and the
    // checks hold whether a row takes the value from the event or reads it back from the device.
    device.receiveNames[1] = "Kick";
    device.transmitNames[2] = "Main L";
    device.transmitLabels[2] = "FOH";
    device.transmitMutes[2] = 1;

    // Through the model, as the discovered device reports them.
    model.KdanteReceiveChannelChanged (false, 1, "Kick");
    model.KdanteTransmitChannelNameChanged (true, 2, "Main L");
    model.KdanteTransmitChannelLabelChanged (false, 2, "FOH");
    model.KdanteTransmitChannelMuteChanged (true, 2, true);
    EXPECT_EQ ("Kick", s.screen.KgetReceiveNameBox (1).KgetEditor().getText());
    EXPECT_EQ ("Main L", s.screen.KgetTransmitNameLabel (2).getText());
    EXPECT_EQ ("FOH", s.screen.KgetTransmitLabelBox (2).KgetEditor().getText());
    // Channel 2 is even and so was unmuted at binding; the changed caption can come only from the
    // event.
    EXPECT_EQ ("UnMute", s.screen.KgetMuteButton (2).getButtonText());

    // handler is just the label for the trace; output picks which of the two handlers is called,
    // and line is the full log text expected from it.
    struct Case { const char* handler; bool output; juce::int32 channel; const char* line; };
    // Rows run from 0 to 127, so 128 and -1 are the nearest numbers outside on each side, and 5000
    // is one far beyond.
    const Case cases[] = {
        { "input 128", false, 128, "KdanteConnectionInputModifiedHandler: channel number too large:128" },
        { "output 128", true, 128, "KdanteConnectionOutputModifiedHandler: channel number too large:128" },
        { "output 5000", true, 5000, "KdanteConnectionOutputModifiedHandler: channel number too large:5000" },
        { "input -1", false, -1, "KdanteConnectionInputModifiedHandler: negative channel number:-1" },
        { "output -1", true, -1, "KdanteConnectionOutputModifiedHandler: negative channel number:-1" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.handler);
        // Eight event codes are sent for each bad channel number, and each must be turned away
        // with one line, which gives the 8 below. Adding a code here means raising that number.
        for (auto event : { 0, 4, 7, 8, 9, 12, 13, 14 })
        {
            if (c.output)
                s.screen.KdanteConnectionOutputModifiedHandler (event, &model, c.channel);
            else
                s.screen.KdanteConnectionInputModifiedHandler (event, &model, c.channel);
        }
        // The log is not cleared between cases. The count stays right because the lines differ in
        // handler name or number from case to case.
        EXPECT_EQ (8, log.KcountLines (c.line));
    }

    s.screen.KpropertyValueChanged (3001, juce::var ("x"));
    EXPECT_TRUE (log.Kcontains ("KDanteDeviceSetupChannelScreen::KpropertyDataChangedHandler: Invalid Property ID:3001"));
    // This covers the whole test: accepted reports, refused channel numbers and the unknown
    // property must not be sent back to the device as requests.
    EXPECT_EQ (Requests {}, device.requests);
}

TEST (DanteChannelScreen, RebindingWithTheSameCountsKeepsTheRows)
{
    KTest::KScopedProcessStateReset stateReset;
    KDanteScreenTest::KDanteDevice first, second, smaller;
    fillChannels (first, 16, 16);
    fillChannels (second, 16, 16);
    fillChannels (smaller, 8, 8);
    // The differing texts sit in the first receive row and the last transmit row, index 15 of 16,
    // so both ends of the rows have to be refilled on rebinding.
    second.receiveNames[0] = "Second rx0";
    second.transmitLabels[15] = "Second label15";
    KDanteConnectionDetailDevice firstModel (&first), secondModel (&second), smallerModel (&smaller);
    DanteChannels s (firstModel);

    // Receive row 0 exists for all three devices, while transmit row 15 exists with 16 channels
    // but not with 8. The second one therefore shows when rows are really taken away.
    ParentMoves receiveRow (*s.screen.KgetReceiveNameBox (0).KgetComponent());
    ParentMoves transmitRow (s.screen.KgetMuteButton (15));
    // Both devices report 16 channels each way, so only the texts may change; no moves means the
    // widgets were neither removed nor added again.
    s.screen.KsetDanteDevice (&secondModel, true);
    EXPECT_EQ (0, receiveRow.moves);
    EXPECT_EQ (0, transmitRow.moves);
    EXPECT_EQ ("Second rx0", s.screen.KgetReceiveNameBox (0).KgetEditor().getText());
    EXPECT_EQ ("Second label15", s.screen.KgetTransmitLabelBox (15).KgetEditor().getText());

    // Only the connection listener of the bound model hears of the events now.
    first.transmitLabels[3] = "stale";
    // The first device holds "stale" as well, so a screen still tied to it would show that text by
    // either route. "label3" is what the second device holds.
    firstModel.KdanteTransmitChannelLabelChanged (false, 3, "stale");
    EXPECT_EQ ("label3", s.screen.KgetTransmitLabelBox (3).KgetEditor().getText());

    s.screen.KsetDanteDevice (&smallerModel, true);
    // Going from 16 to 8 channels takes row 15 off the screen exactly once.
    EXPECT_EQ (1, transmitRow.moves);
    EXPECT_EQ (std::make_pair (8, 8), childRows (s.screen));

    // The counts survive a release.
    s.screen.KreleaseDanteDevice();
    // The rows stay countable after the release although the device pointer is null, so code using
    // the count must not take it as a sign of a bound device.
    EXPECT_EQ (8, s.screen.KgetShownTransmitCount());
    EXPECT_EQ (nullptr, s.screen.KgetDanteDevice());
}

// An edit or a press that the device does not take, or that finds no Dante side to go to,
// does not stay on the screen as if applied: the screen says so once (also for all channels
// at once) and the row shows the device's text again. A device that takes it keeps the
// user's text, with nothing said.
TEST (DanteChannelScreen, EditsAndPressesTheDeviceDoesNotTakeAreSaidOnceAndUndone)
{
    // shown reads the text to be judged after act: typed is expected when the device took the
    // request, device otherwise. For the mute actions both are equal, since captions wait for a
    // report.
    struct ActionCase
    {
        const char* what;
        std::function<void (ChannelScreen&)> act;
        Requests requests;
        std::function<juce::String (ChannelScreen&)> shown;
        juce::String typed, device;
    };
    // One request for each of the eight transmit channels that fillChannels sets up below, "mute 0
    // 1" to "mute 7 1". The two numbers have to change together.
    Requests muteAll;
    for (int i = 0; i < 8; ++i)
        muteAll.push_back ("mute " + std::to_string (i) + " 1");
    const ActionCase actions[] = {
        { "receive name", [] (auto& s) { KSetupScreenTest::KtypeAndReturn (s.KgetReceiveNameBox (0).KgetEditor(), "Vox"); },
          { "receive name 0 Vox" }, [] (auto& s) { return s.KgetReceiveNameBox (0).KgetEditor().getText(); }, "Vox", "rx0" },
        { "transmit label", [] (auto& s) { KSetupScreenTest::KtypeAndReturn (s.KgetTransmitLabelBox (2).KgetEditor(), "Mon"); },
          { "transmit label 2 Mon" }, [] (auto& s) { return s.KgetTransmitLabelBox (2).KgetEditor().getText(); }, "Mon", "label2" },
        { "one channel's mute", [] (auto& s) { KclickOn (s.KgetMuteButton (3)); }, { "mute 3 0" },
          [] (auto& s) { return s.KgetMuteButton (3).getButtonText(); }, "UnMute", "UnMute" },
        { "Mute All", [] (auto& s) { KclickOn (s.KgetMuteAllButton()); }, muteAll,
          [] (auto& s) { return s.KgetMuteButton (0).getButtonText() + " " + s.KgetMuteButton (1).getButtonText(); }, "Mute UnMute",
          "Mute UnMute" },
    };
    const auto notSent = KDanteDeviceSetupScreen::KgetNotSentText();

    // Each way of answering is combined with each action, on a fresh device and screen, so an undo
    // in one pair cannot hide behind the state of another.
    for (const auto& d : KDanteScreenTest::kAnsweringCases)
        for (const auto& a : actions)
        {
            SCOPED_TRACE (juce::String (d.what) + ", " + a.what);
            KTest::KScopedProcessStateReset stateReset;
            KTest::KScriptedDialogAnswerer answers;
            KDanteScreenTest::KDanteDevice device;
            KDanteScreenTest::KanswerAs (device, d.answering);
            fillChannels (device, 2, 8);
            KDanteConnectionDetailDevice model (&device);
            DanteChannels s (model);

            a.act (s.screen);
            // Whatever the screen has deferred is handled before the requests, messages and texts
            // are read.
            KSetupScreenTest::KdrainMessages();
            const auto taken = d.answering == KDanteScreenTest::KAnswering::takes;
            const auto side = d.answering != KDanteScreenTest::KAnswering::noDanteSide;
            // A device that refuses has still been asked, so the requests are expected from it
            // too; only the case without a Dante side leaves the list empty.
            EXPECT_EQ (side ? a.requests : Requests {}, device.requests);
            EXPECT_EQ (KDanteScreenTest::KexpectedMessages (d.answering, notSent), KDanteScreenTest::KmessagesOf (answers));
            // For the receive name this is "Vox" when the device takes it and "rx0" from the
            // device's table when it does not.
            EXPECT_EQ (taken ? a.typed : a.device, a.shown (s.screen));
        }
}
