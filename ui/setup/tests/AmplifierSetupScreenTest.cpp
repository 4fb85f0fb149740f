/*
 * Operates the screen through clicks, typed text and pumped messages, then compares three places:
 * the controls, the amplifier record and the commands the world collected. Tests that need an
 * amplifier build a fresh world with known names and values, so the expected command lists are
 * complete and in order. The world is declared before the screen, which makes the screen go first
 * on the way out. Polling is observed by counting read commands, not by sleeping.
 */
#include "foundation/KLocalizedText.h"
#include "ui/setup/KDeviceSetupRelvaAmpScreen.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"

// The amplifier screen against a simulated amplifier: the test switches and their states, the
// tone and volume, the names with their check, nothing sent offline, and the poll that pauses
// while a name is edited.

namespace
{
    using KSetupScreenTest::KclickOn;
    using KSetupScreenTest::KJovIOWorld;
    using Sent = std::vector<std::string>;
    using Amp = KDeviceSetupRelvaAmpScreen;

    // The default interval of one minute keeps poll ticks out of tests that expect an exact number
    // of reads; the polling test passes 10 ms instead.
    struct AmpScreen : KSetupScreenTest::KShownScreen<KDeviceSetupRelvaAmpScreen>
    {
        explicit AmpScreen (KJovIOWorld& world, int pollMs = 60000)
            : KShownScreen (*world.device, { 600, 100 }, [pollMs] (Amp& screen) { screen.KsetPollInterval (pollMs); })
        {
        }
    };

    // The record is filled before a screen is bound, since the tests expect these values right
    // after binding. They rely on the volume 30, on a stored tone that shows as item id 2, and on
    // the switches they click starting at 0.
    std::unique_ptr<KJovIOWorld> ampWorld (bool online = true)
    {
        auto world = std::make_unique<KJovIOWorld> (online, "RELVA-AMP");
        KPembraDeviceID::KAmplifierInfo info;
        info.names = { "Lectern", "Front", "Rear", "Hall", "Foyer" };
        info.values = { 1, 0, 1, 2, 3, 0, 0, 0, 0, 1, 30, 0 };
        world->record().KsetAmplifierInfo (info);
        return world;
    }

    // Reads are counted from the proxy's command codes. They do not appear in world->sent(), so a
    // test can expect that list to be empty although the binding has already asked the amplifier.
    size_t ampReads (KJovIOWorld& world)
    {
        const auto& codes = world.proxy->remoteCommands;
        return (size_t) std::count (codes.begin(), codes.end(), KPembraJovIODeviceProxy::kReadAmpCommand);
    }

    /** Counts ticks of its own interval: a clock to wait on instead of sleeping. */
    struct TickCounter : juce::Timer
    {
        explicit TickCounter (int ms) { startTimer (ms); }
        ~TickCounter() override { stopTimer(); }
        void timerCallback() override { ++ticks; }
        int ticks = 0;
    };
}

TEST (AmplifierSetupScreen, BindingShowsTheAmplifierAndAsksWhenOnline)
{
    auto world = ampWorld();
    AmpScreen s (*world);

    EXPECT_EQ (1u, ampReads (*world));
    EXPECT_EQ ("Lectern", s.screen.KgetNameEditor (0).getText());
    EXPECT_EQ ("Foyer", s.screen.KgetNameEditor (4).getText());
    EXPECT_EQ ("White Noise", s.screen.KgetTestToneBox().getText());
    EXPECT_EQ (30.0, s.screen.KgetTestVolumeSlider().getValue());
    EXPECT_EQ (Amp::kHeight, s.screen.getHeight());
    EXPECT_TRUE (s.screen.KisPolling());
    for (int k = 0; k < Amp::kNumNames; ++k)
    {
        EXPECT_TRUE (s.screen.KgetModifyButton (k).isVisible()) << k;
        EXPECT_FALSE (s.screen.KgetNameEditor (k).isEnabled()) << k;
        EXPECT_EQ (juce::Colour (0xFFAAAAAA), s.screen.KgetNameEditor (k).findColour (juce::TextEditor::backgroundColourId));
    }
    EXPECT_EQ ("Test Tone", s.screen.KgetTestButton (0).getButtonText());
    EXPECT_EQ ("Initiate Speaker Test", s.screen.KgetAllSpeakersButton().getButtonText());
    // Filling the tone box and the volume slider from the record must not come back as Set
    // commands.
    EXPECT_TRUE (world->sent().empty());

    s.screen.KclearPhysicalDevice();
    EXPECT_FALSE (s.screen.KisPolling());
}

TEST (AmplifierSetupScreen, TestSwitchesToggleStoreAndSend)
{
    // The button is looked up by a function because each case creates its own screen, so no button
    // exists yet when the table is built.
    struct Case { const char* what; std::function<juce::TextButton& (Amp&)> button; int valueIndex; const char* target; };
    const Case cases[] = {
        { "channel 1", [] (Amp& a) -> juce::TextButton& { return a.KgetTestButton (0); }, Amp::kChannel1Test, "Ch1Test" },
        { "channel 4", [] (Amp& a) -> juce::TextButton& { return a.KgetTestButton (3); }, Amp::kChannel1Test + 3, "Ch4Test" },
        { "all speakers", [] (Amp& a) -> juce::TextButton& { return a.KgetAllSpeakersButton(); }, Amp::kStartTest, "StartTest" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto world = ampWorld();
        AmpScreen s (*world);
        const std::string prefix = std::string ("Set /CPU/RELVA-AMP/") + c.target + "=";

        KclickOn (c.button (s.screen));
        // One click has to reach the command list, the screen's own value and the record alike; a
        // switch stored in only one of them would show a wrong state after the next refresh.
        EXPECT_EQ (Sent { prefix + "1" }, world->sent());
        EXPECT_EQ (1, s.screen.KgetValue (c.valueIndex));
        EXPECT_EQ (1u, world->record().KgetAmplifierInfo().values[(size_t) c.valueIndex]);

        KclickOn (c.button (s.screen));
        // The list accumulates, so the second click is expected as a second entry that sets the
        // switch back to 0.
        EXPECT_EQ ((Sent { prefix + "1", prefix + "0" }), world->sent());
        EXPECT_EQ (0, s.screen.KgetValue (c.valueIndex));
    }
}

TEST (AmplifierSetupScreen, ARunningSpeakerTestLocksEverythingButItsOwnButton)
{
    auto world = ampWorld();
    AmpScreen s (*world);
    // Channel 2 is put under test first, so the lock below is also checked on a button whose own
    // test is running.
    KclickOn (s.screen.KgetTestButton (1));
    EXPECT_EQ ("Testing", s.screen.KgetTestButton (1).getButtonText());
    EXPECT_EQ ("Test Tone", s.screen.KgetTestButton (0).getButtonText());

    KclickOn (s.screen.KgetAllSpeakersButton());
    EXPECT_EQ ("All Speakers Test in Progress", s.screen.KgetAllSpeakersButton().getButtonText());
    for (int k = 0; k < Amp::kNumNames; ++k)
    {
        EXPECT_FALSE (s.screen.KgetModifyButton (k).isVisible()) << k;
        EXPECT_FALSE (s.screen.KgetNameEditor (k).isEnabled()) << k;
    }
    for (int n = 0; n < Amp::kNumChannels; ++n)
        EXPECT_FALSE (s.screen.KgetTestButton (n).isEnabled()) << n;
    EXPECT_FALSE (s.screen.KgetTestToneBox().isEnabled());
    EXPECT_FALSE (s.screen.KgetTestVolumeSlider().isEnabled());
    // This button has to stay usable, as the second click on it is what ends the test and brings
    // the Modify buttons back.
    EXPECT_TRUE (s.screen.KgetAllSpeakersButton().isEnabled());

    KclickOn (s.screen.KgetAllSpeakersButton());
    EXPECT_EQ ("Set /CPU/RELVA-AMP/StartTest=0", world->sent().back());
    EXPECT_TRUE (s.screen.KgetModifyButton (0).isVisible());
}

TEST (AmplifierSetupScreen, ToneAndVolumeGoOutAsTheyChange)
{
    auto world = ampWorld();
    AmpScreen s (*world);
    s.screen.KgetTestToneBox().setSelectedId (3);
    // Both controls report changes asynchronously by default, so the messages are drained after
    // each change; that lets the handler run and fixes the order of the two commands. Item id 3
    // goes out as tone 2, one less than the id.
    KSetupScreenTest::KdrainMessages();
    s.screen.KgetTestVolumeSlider().setValue (12.0);
    KSetupScreenTest::KdrainMessages();
    EXPECT_EQ ((Sent { "Set /CPU/RELVA-AMP/TestTone=2", "Set /CPU/RELVA-AMP/TestVol=12" }), world->sent());
    EXPECT_EQ (12u, world->record().KgetAmplifierInfo().values[Amp::kTestVolume]);
}

TEST (AmplifierSetupScreen, AnOfflineAmplifierTakesNoChange)
{
    auto world = ampWorld (false);
    AmpScreen s (*world);
    EXPECT_EQ (0u, ampReads (*world));

    KclickOn (s.screen.KgetTestButton (0));
    KclickOn (s.screen.KgetAllSpeakersButton());
    KclickOn (s.screen.KgetModifyButton (1));
    s.screen.KgetTestToneBox().setSelectedId (3);
    s.screen.KgetTestVolumeSlider().setValue (5.0);
    // The box and the slider take the new values at once; only the delivered change messages let
    // the screen refuse them and put the stored values back.
    KSetupScreenTest::KdrainMessages();

    EXPECT_TRUE (world->sent().empty());
    // The editing index is 0 when no name is being edited and the name's index plus one otherwise,
    // so name 0 counts as 1.
    EXPECT_EQ (0, s.screen.KgetEditingIndex());
    EXPECT_EQ ("Test Tone", s.screen.KgetTestButton (0).getButtonText());
    EXPECT_EQ (2, s.screen.KgetTestToneBox().getSelectedId()) << "the box returns to the stored tone";
    EXPECT_EQ (30.0, s.screen.KgetTestVolumeSlider().getValue());
}

TEST (AmplifierSetupScreen, NamesOfOneToThirtyTwoCharactersAreAppliedOthersRestored)
{
    struct Case { const char* what; int index; juce::String typed; int messageRow; juce::String prefix; };
    const Case cases[] = {
        { "microphone, 32 characters", 0, juce::String::repeatedString ("m", 32), 0, {} },
        { "channel 2, 33 characters", 2, juce::String::repeatedString ("c", 33), 491, "Channel 2 " },
        { "microphone, empty", 0, {}, 490, "Mic " },
    };
    // Indexed by the case's name index, microphone first. A case for index 3 or 4 needs its target
    // added here.
    const char* const targets[] = { "MicName", "Ch1Name", "Ch2Name" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto world = ampWorld();
        AmpScreen s (*world);
        // Taken before the editing starts, since a refused name must fall back to it.
        const auto before = s.screen.KgetName (c.index);

        KclickOn (s.screen.KgetModifyButton (c.index));
        EXPECT_EQ (c.index + 1, s.screen.KgetEditingIndex());
        EXPECT_TRUE (s.screen.KgetApplyButton (c.index).isVisible());
        EXPECT_TRUE (s.screen.KgetNameEditor (c.index).isEnabled());
        KSetupScreenTest::KtypeAndReturn (s.screen.KgetNameEditor (c.index), c.typed);
        // Collected before Apply is clicked, so the warning is known to come from the Return key.
        const auto warnings = KSetupScreenTest::KwarningsOf (world->answers);
        KclickOn (s.screen.KgetApplyButton (c.index));

        // After a refused name, Apply still sends a command, but with the restored name: 33
        // characters typed for index 2 end in "Ch2Name=Rear".
        const auto name = c.messageRow == 0 ? c.typed : before;
        EXPECT_EQ (Sent { std::string ("SetStr /CPU/RELVA-AMP/") + targets[c.index] + "=" + name.toStdString() }, world->sent());
        EXPECT_EQ (name, s.screen.KgetName (c.index));
        EXPECT_EQ (name, world->record().KgetAmplifierInfo().names[(size_t) c.index]);
        if (c.messageRow == 0)
            EXPECT_TRUE (warnings.isEmpty());
        else
            EXPECT_EQ (juce::StringArray (c.prefix + KUtility::KgetLocalizedMessageText (c.messageRow)), warnings);
        EXPECT_EQ (0, s.screen.KgetEditingIndex());
    }
}

TEST (AmplifierSetupScreen, CancelAndAnotherModifyLeaveTheStoredName)
{
    auto world = ampWorld();
    AmpScreen s (*world);
    KclickOn (s.screen.KgetModifyButton (1));
    s.screen.KgetNameEditor (1).setText ("Changed", false);
    // Modify on another name moves the editing there without applying the first: the index goes
    // from 2 to 4, field 1 locks again and "Changed" is never sent.
    KclickOn (s.screen.KgetModifyButton (3));
    EXPECT_EQ (4, s.screen.KgetEditingIndex());
    EXPECT_FALSE (s.screen.KgetNameEditor (1).isEnabled());
    EXPECT_TRUE (s.screen.KgetModifyButton (1).isVisible());

    KclickOn (s.screen.KgetCancelButton (3));
    EXPECT_EQ (0, s.screen.KgetEditingIndex());
    EXPECT_EQ ("Hall", s.screen.KgetNameEditor (3).getText());
    EXPECT_TRUE (world->sent().empty());
}

TEST (AmplifierSetupScreen, ThePollPausesWhileANameIsEdited)
{
    constexpr int pollMs = 10;
    auto world = ampWorld();
    AmpScreen s (*world, pollMs);
    // Three reads are the binding's own and at least two from the timer, which proves the poll is
    // running before the pause is tested.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return ampReads (*world) >= 3; }));

    KclickOn (s.screen.KgetModifyButton (0));
    const auto whileEditing = ampReads (*world);
    {
        // The counter has the screen's interval and runs on the same message loop, so six ticks
        // give a poll that had not paused ample chance to add a read.
        TickCounter clock (pollMs);
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return clock.ticks >= 6; }));
    }
    EXPECT_EQ (whileEditing, ampReads (*world));

    KclickOn (s.screen.KgetCancelButton (0));
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return ampReads (*world) > whileEditing; }));
}

TEST (AmplifierSetupScreen, AHiddenScreenStopsPollingAndTheNextBindingStartsAgain)
{
    auto world = ampWorld();
    // This screen is never placed in a window, so it counts as hidden. The interval is set before
    // the binding because binding starts the poll.
    Amp screen;
    screen.KsetPollInterval (5);
    screen.KsetPhysicalDevice (world->device.get());
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! screen.KisPolling(); }));
    EXPECT_EQ (2u, ampReads (*world)) << "the binding's read and the tick that found the screen hidden";

    screen.KsetPhysicalDevice (world->device.get());
    EXPECT_TRUE (screen.KisPolling());
}

TEST (AmplifierSetupScreen, TextsOfVolumeAndLineStates)
{
    // Slider values and decibels are 50 apart at both ends of the checked range.
    EXPECT_EQ ("0dB", Amp::KgetTestVolumeText (50));
    EXPECT_EQ ("-50dB", Amp::KgetTestVolumeText (0));
    // States 2 and 3 share a text, while 4 and -1 check that a status outside the known range
    // gives an empty text.
    const std::pair<int, const char*> outputs[] = { { 0, "Not Connected" }, { 1, "Cable Fault" }, { 2, "Connected" },
                                                     { 3, "Connected" }, { 4, "" }, { -1, "" } };
    for (const auto& [status, text] : outputs)
        EXPECT_EQ (juce::String (text), Amp::KgetOutputStatusText (status)) << status;
    EXPECT_EQ ("PoE Power off", Amp::KgetInputStatusText (0));
    EXPECT_EQ ("PoE Active", Amp::KgetInputStatusText (1));
    EXPECT_EQ (juce::String(), Amp::KgetInputStatusText (2));
}

TEST (AmplifierSetupScreen, NewsFromAnAmplifierGoneOfflineEndsTheEditing)
{
    auto world = ampWorld();
    AmpScreen s (*world);
    KclickOn (s.screen.KgetModifyButton (2));
    ASSERT_EQ (3, s.screen.KgetEditingIndex());

    // The flag has to change first, because the status callback, called by hand here, must already
    // find the amplifier offline.
    world->proxy->KsetOnlineFlag (false);
    s.screen.KdeviceStatusValueChanged (world->device.get());
    EXPECT_EQ (0, s.screen.KgetEditingIndex());
    EXPECT_FALSE (s.screen.KgetApplyButton (2).isVisible());
    EXPECT_TRUE (s.screen.KgetModifyButton (2).isVisible());
}

TEST (AmplifierSetupScreen, TheAmplifiersDestructionStopsThePoll)
{
    auto world = ampWorld();
    AmpScreen s (*world);
    ASSERT_TRUE (s.screen.KisPolling());
    // Destroys the device while the screen is still bound. The screen has to drop its pointer and
    // stop the timer, or the next tick would use a deleted device.
    world->device.reset();
    EXPECT_EQ (nullptr, s.screen.KgetPhysicalDevice());
    EXPECT_FALSE (s.screen.KisPolling());
}
