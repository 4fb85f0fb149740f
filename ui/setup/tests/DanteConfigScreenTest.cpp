/*
 * Checks the Dante configuration screen against a scripted device: which latency options can be
 * chosen, what the rate and encoding boxes list, which choices turn into requests, and what the
 * clock section says. Where there is a device, its fields are set before the model and the screen
 * are built, then the controls are read or operated and device.requests is compared with the
 * expected texts. Reports travel the other way through model.KdanteRefresh and must update the
 * controls without sending anything. The latency rule is also called directly as a static
 * function, so its table of cases needs no screen.
 */
#include "ui/setup/KDanteDeviceSetupConfigScreen.h"
#include "ui/setup/tests/KDanteScreenTestWorld.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"

// The Dante configuration screen: the latency rule, the rate and encoding lists, choices that
// are requests at once (and only when they change something), and the clock section.

namespace
{
    using DanteConfig = KDanteScreenTest::KShownScreen<KDanteDeviceSetupConfigScreen>;
    using KSetupScreenTest::KclickOn;
    using Requests = std::vector<std::string>;

    // The items are read by position and not by ID, because an entry shown without a device list
    // has the ID 99999 and not its position.
    juce::StringArray configItems (juce::ComboBox& box)
    {
        juce::StringArray items;
        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i));
        return items;
    }

    // One character for each option, option 0 leftmost, so "000111" means that options 3, 4 and 5
    // can be chosen. Comparing a string shows the state of all options in a single failure.
    std::string enabledFlags (KDanteDeviceSetupConfigScreen& screen)
    {
        std::string flags;
        for (int i = 0; i < KDanteDeviceSetupConfigScreen::kNumLatencies; ++i)
            flags += screen.KgetLatencyOption (i).isEnabled() ? "1" : "0";
        return flags;
    }

    // Gives -1 when no option is on. The expectation inside the loop fails as soon as a second
    // option is on, and the index returned is then the later one.
    int selectedOption (KDanteDeviceSetupConfigScreen& screen)
    {
        int selected = -1;
        for (int i = 0; i < KDanteDeviceSetupConfigScreen::kNumLatencies; ++i)
            if (screen.KgetLatencyOption (i).getToggleState())
            {
                EXPECT_EQ (-1, selected) << "two options on";
                selected = i;
            }
        return selected;
    }

    /** The device the choices are made for: two rates, two encodings, at 48000, PCM24 and
        250 usec, with a companion latency of 77. */
    void offerChoices (KDanteScreenTest::KDanteDevice& device)
    {
        // The order fixes the item IDs used by the tests: 1 is 48000 and 2 is 96000, 1 is PCM24
        // and 2 is RAW 32. A latency of 250 puts option 1 on. The companion latency of 77 comes
        // back in requests such as "latency 1000 77", which shows that it is passed along
        // unchanged.
        device.sampleRates = { 48000, 96000 };
        device.sampleRate = 48000;
        device.encodings = { 24, 4864 };
        device.encoding = 24;
        device.latency = 250;
        device.companionLatency = 77;
    }

    /** A choice in a box as the user makes it. */
    void chooseItem (juce::ComboBox& box, int itemID)
    {
        // The synchronous notification runs the screen's handler before this returns, so the
        // caller can look at the requests at once.
        box.setSelectedId (itemID, juce::sendNotificationSync);
    }
}

TEST (DanteConfigScreen, LatencyRule)
{
    // selected is the first option whose value is not below current, and enabled marks the options
    // not below minimum. A current value of 150 fits option 0, but 151 needs option 1, and 251
    // needs option 2.
    struct Case { juce::int64 current, minimum; int selected; const char* enabled; };
    // The two results do not depend on each other: with 0 and 6000, option 0 is selected although
    // no option is enabled. A minimum of 150 enables all six, while 200 drops option 0. A negative
    // current value selects option 0, as zero does.
    const Case cases[] = {
        { 0, 0, 0, "011111" },        // a minimum of 0 counts as 200
        { 150, 0, 0, "011111" },
        { 151, 0, 1, "011111" },
        { 251, 0, 2, "011111" },
        { 1000, 1000, 3, "000111" },
        { 2001, 200, 5, "011111" },
        { 5001, 0, 5, "011111" },     // beyond the last option: 5 msec
        { 0, 6000, 0, "000000" },
        { 0, 150, 0, "111111" },
        { -5, 0, 0, "011111" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + " / " + juce::String (c.minimum));
        const auto state = KDanteDeviceSetupConfigScreen::KgetLatencyState (c.current, c.minimum);
        EXPECT_EQ (c.selected, state.selected);
        std::string flags;
        // Built in the same order as enabledFlags, so the table here and the checks on the bound
        // screen use the same notation.
        for (auto on : state.enabled)
            flags += on ? "1" : "0";
        EXPECT_EQ (c.enabled, flags);
    }
}

// The bound screen shows the rule's state, follows the device's detail reports and sends
// nothing while it does so.
TEST (DanteConfigScreen, LatencyOptionsFollowTheDeviceWithoutSending)
{
    KTest::KScopedProcessStateReset stateReset;
    KDanteScreenTest::KDanteDevice device;
    // 251 is just past option 1 and selects option 2, while the minimum of 1000 enables only
    // options 3 to 5. The screen has to show a selected option that cannot be chosen.
    device.latency = 251;
    device.minimumLatency = 1000;
    KDanteConnectionDetailDevice model (&device);
    DanteConfig s (model);

    EXPECT_EQ (2, selectedOption (s.screen));
    EXPECT_EQ ("000111", enabledFlags (s.screen));

    device.latency = 5001;
    device.minimumLatency = 0;
    device.preferredMaster = true;
    // The refresh makes the model report the changed fields. 5001 lies beyond the last option and
    // falls back to option 5, and the minimum of 0 counts as 200, so only option 0 stays disabled.
    model.KdanteRefresh();
    EXPECT_EQ (5, selectedOption (s.screen));
    EXPECT_EQ ("011111", enabledFlags (s.screen));
    EXPECT_TRUE (s.screen.KgetPreferredMasterToggle().getToggleState());
    // Setting the options and the toggle from a report must not pass for a click, or each report
    // would send the device its own values back.
    EXPECT_EQ (Requests {}, device.requests);
    EXPECT_EQ (KDanteDeviceSetupConfigScreen::kBoundHeight, s.screen.getHeight());
}

TEST (DanteConfigScreen, RateAndEncodingLists)
{
    // The two selected values are item IDs, which count from 1 in the order of the list. 0 is
    // JUCE's ID for no selection, and 99999 is the ID of the single entry shown when the device
    // gives no list.
    struct Case
    {
        const char* what;
        juce::Array<juce::int64> rates;
        juce::int64 rate;
        juce::Array<juce::int64> encodings;
        juce::int64 encoding;
        juce::StringArray rateItems;
        int rateSelected;
        juce::StringArray encodingItems;
        int encodingSelected;
    };
    // Localized texts 106 and 107 stand in the rate and encoding boxes when there is neither a
    // list nor a current value.
    const auto none106 = KDanteScreenTest::Kmessage (106);
    const auto none107 = KDanteScreenTest::Kmessage (107);
    // 96000 is second in its list and gets ID 2. 44100 is missing from { 48000 }, so it is not
    // added and nothing is selected. Without a list, a current rate of 48000 becomes the only
    // entry, and a current value of 0 counts as none.
    const Case cases[] = {
        { "lists with the current values", { 48000, 96000 }, 96000, { 24, 4864 }, 24,
          { "48000", "96000" }, 2, { "PCM24", "RAW 32" }, 1 },
        { "current values not in the lists", { 48000 }, 44100, { 16, 32 }, 24, { "48000" }, 0, { "PCM16", "PCM32" }, 0 },
        { "no lists, current values", {}, 48000, {}, 4864, { "48000" }, 99999, { "RAW 32" }, 99999 },
        { "no lists, nothing current", {}, 0, {}, 0, { none106 }, 99999, { none107 }, 99999 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KScopedProcessStateReset stateReset;
        KDanteScreenTest::KDanteDevice device;
        device.sampleRates = c.rates;
        device.sampleRate = c.rate;
        device.encodings = c.encodings;
        device.encoding = c.encoding;
        KDanteConnectionDetailDevice model (&device);
        DanteConfig s (model);

        EXPECT_EQ (c.rateItems, configItems (s.screen.KgetSampleRateBox()));
        EXPECT_EQ (c.rateSelected, s.screen.KgetSampleRateBox().getSelectedId());
        EXPECT_EQ (c.encodingItems, configItems (s.screen.KgetEncodingBox()));
        EXPECT_EQ (c.encodingSelected, s.screen.KgetEncodingBox().getSelectedId());
        // Filling the boxes and selecting the current value is not a choice by the user, so
        // nothing may be sent.
        EXPECT_EQ (Requests {}, device.requests);
    }
}

TEST (DanteConfigScreen, EveryChoiceIsARequestAtOnce)
{
    // requests is the full list expected after one call of act, so an empty list means that the
    // choice must stay silent on the device's side.
    struct Case
    {
        const char* what;
        bool danteSide;
        std::function<void (KDanteDeviceSetupConfigScreen&)> act;
        Requests requests;
    };
    // Rate and encoding are sent only when they differ from what the device runs. A latency click
    // is sent even for the option already on: option 1 is 250 and gives "latency 250 77", the
    // chosen value followed by the companion latency.
    const Case cases[] = {
        { "the rate the device runs", true, [] (auto& s) { chooseItem (s.KgetSampleRateBox(), 1); }, {} },
        { "another rate", true, [] (auto& s) { chooseItem (s.KgetSampleRateBox(), 2); }, { "rate 96000" } },
        { "another encoding", true, [] (auto& s) { chooseItem (s.KgetEncodingBox(), 2); }, { "encoding 4864" } },
        { "the encoding the device runs", true, [] (auto& s) { chooseItem (s.KgetEncodingBox(), 1); }, {} },
        { "preferred master on", true, [] (auto& s) { KclickOn (s.KgetPreferredMasterToggle()); }, { "preferred master 1" } },
        { "1 msec", true, [] (auto& s) { KclickOn (s.KgetLatencyOption (3)); }, { "latency 1000 77" } },
        { "the selected option again", true, [] (auto& s) { KclickOn (s.KgetLatencyOption (1)); }, { "latency 250 77" } },
        { "no Dante side", false, [] (auto& s) {
              // Three choices in three different controls; each is expected to raise a message of
              // its own, which makes the 3 checked below.
              chooseItem (s.KgetSampleRateBox(), 2);
              KclickOn (s.KgetPreferredMasterToggle());
              KclickOn (s.KgetLatencyOption (3));
          }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KScopedProcessStateReset stateReset;
        KTest::KScriptedDialogAnswerer answers;
        KDanteScreenTest::KDanteDevice device (nullptr, c.danteSide);
        // The values have to be there before the screen is bound, because the cases pick rate and
        // encoding by item ID, and ID 2 exists only once the lists hold two entries.
        offerChoices (device);
        KDanteConnectionDetailDevice model (&device);
        DanteConfig s (model);

        c.act (s.screen);
        EXPECT_EQ (c.requests, device.requests);
        // Each of the three choices with nowhere to go is said once.
        EXPECT_EQ (c.danteSide ? 0u : 3u, answers.KgetRequests().size());
    }
}

TEST (DanteConfigScreen, WithoutADiscoveredDevice)
{
    KTest::KScopedProcessStateReset stateReset;
    // The model exists but has no discovered device behind it. The screen still has to bind and
    // show defaults for everything it would otherwise read.
    KDanteConnectionDetailDevice model (nullptr);
    DanteConfig s (model);

    EXPECT_EQ (juce::StringArray ({ KDanteScreenTest::Kmessage (106) }), configItems (s.screen.KgetSampleRateBox()));
    EXPECT_EQ (juce::StringArray ({ KDanteScreenTest::Kmessage (107) }), configItems (s.screen.KgetEncodingBox()));
    EXPECT_FALSE (s.screen.KgetPreferredMasterToggle().getToggleState());
    // The same result as the rule gives for a latency and a minimum of 0: option 0 is on, but
    // disabled, since the minimum counts as 200.
    EXPECT_EQ (0, selectedOption (s.screen));
    EXPECT_EQ ("011111", enabledFlags (s.screen));
    EXPECT_EQ (juce::String(), s.screen.KgetClockStateText());
    EXPECT_EQ (juce::String(), s.screen.KgetInterfaceClockLine());
    // Opaque yellow in JUCE's ARGB order, the colour that the clock section also uses for
    // "Unlocked", although the clock text is empty here.
    EXPECT_EQ (juce::Colour (0xFFFFFF00), s.screen.KgetClockIndicatorColour());

    // Nothing to send to, and nothing breaks: the placeholder asks nothing; a latency asks
    // and is said not to have gone, the option of the model's latency shown again.
    KTest::KScriptedDialogAnswerer answers;
    chooseItem (s.screen.KgetSampleRateBox(), KDanteDeviceSetupConfigScreen::kPlaceholderItemID);
    EXPECT_TRUE (answers.KgetRequests().empty());
    // Option 2 is among the enabled ones, so the click gets through to the screen. Afterwards
    // option 0 has to be on again.
    KclickOn (s.screen.KgetLatencyOption (2));
    EXPECT_EQ (juce::StringArray { KDanteDeviceSetupScreen::KgetNotSentText() }, KDanteScreenTest::KmessagesOf (answers));
    EXPECT_EQ (0, selectedOption (s.screen));
}

TEST (DanteConfigScreen, ClockSection)
{
    // status is the clock state of the device as a whole, while each interface has its own state
    // and name. text and colour come from combining them; line lists the interfaces alone.
    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::int32, const char*>> interfaces; ///< clock state and its name
        juce::int32 status;
        const char* text;
        juce::uint32 colour;
        const char* line;
    };
    // An interface in state 6 wins over the device's status, even as the second one: status 0
    // still gives "SYNC" in green. Without such an interface, status 3 gives "Locked", also green,
    // and 5 gives "Unlocked" in yellow. With no interface the line is empty but the status is
    // still shown.
    const Case cases[] = {
        { "primary in sync", { { 6, "Sync" } }, 0, "SYNC", 0xFF00FF00, "Primary: Sync" },
        { "secondary in sync", { { 2, "Listening" }, { 6, "Sync" } }, 0, "SYNC", 0xFF00FF00, "Primary: Listening    Secondary: Sync" },
        { "locked, not in sync", { { 2, "Listening" } }, 3, "Locked", 0xFF00FF00, "Primary: Listening" },
        { "neither", { { 1, "Unknown" } }, 5, "Unlocked", 0xFFFFFF00, "Primary: Unknown" },
        { "no interface", {}, 5, "Unlocked", 0xFFFFFF00, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KScopedProcessStateReset stateReset;
        KDanteScreenTest::KDanteDevice device;
        // The order matters: the first interface added is named "Primary" in the line and the
        // second "Secondary".
        for (const auto& [state, name] : c.interfaces)
        {
            KDanteScreenTest::KInterface i;
            i.clockState = state;
            i.clockName = name;
            device.interfaces.push_back (i);
        }
        device.clockStatus = c.status;
        // The two cases in sync have status 0, so the device itself says "Unlocked" there. The
        // screen must not show that text when an interface is in sync.
        device.clockStatusText = c.status == 3 ? "Locked" : "Unlocked";
        KDanteConnectionDetailDevice model (&device);
        DanteConfig s (model);

        EXPECT_EQ (juce::String (c.text), s.screen.KgetClockStateText());
        EXPECT_EQ (juce::Colour (c.colour), s.screen.KgetClockIndicatorColour());
        EXPECT_EQ (juce::String (c.line), s.screen.KgetInterfaceClockLine());
    }
}

TEST (DanteConfigScreen, ReleaseStopsRequestsAndNotifications)
{
    KTest::KScopedProcessStateReset stateReset;
    KDanteScreenTest::KDanteDevice device;
    device.latency = 500;
    KDanteConnectionDetailDevice model (&device);
    DanteConfig s (model);
    s.screen.KreleaseDanteDevice();

    device.latency = 5000;
    model.KdanteRefresh();
    // The released screen keeps option 2 from the latency of 500. Had it still followed the model,
    // 5000 would have moved it to option 5.
    EXPECT_EQ (2, selectedOption (s.screen));
    // The device is still alive and recording, so a request that left after the release would
    // appear in its list.
    KclickOn (s.screen.KgetPreferredMasterToggle());
    KclickOn (s.screen.KgetLatencyOption (4));
    EXPECT_EQ (Requests {}, device.requests);
}

// A choice that the device does not take, or that finds no Dante side to go to, does not stay
// on the screen as if applied: the screen says so once and shows the device's values again.
// A device that takes it keeps the user's choice on the screen, with nothing said.
TEST (DanteConfigScreen, ChoicesTheDeviceDoesNotTakeAreSaidOnceAndUndone)
{
    /** What the user does, and what each screen shows afterwards: the user's choice or the
        device's value. */
    struct ActionCase
    {
        // request is a single text because each action sends exactly one. chosen is expected on
        // the screen when the device takes the request, device in the other cases.
        const char* what;
        std::function<void (KDanteDeviceSetupConfigScreen&)> act;
        std::string request;
        std::function<std::string (KDanteDeviceSetupConfigScreen&)> shown;
        std::string chosen, device;
    };
    // The two expected values differ in each action, so a missing undo and a needless one both
    // show. For the latency they are option numbers: 1000 is option 3, and the device's 250 is
    // option 1.
    const ActionCase actions[] = {
        { "sampling rate", [] (auto& s) { chooseItem (s.KgetSampleRateBox(), 2); }, "rate 96000",
          [] (auto& s) { return s.KgetSampleRateBox().getText().toStdString(); }, "96000", "48000" },
        { "encoding", [] (auto& s) { chooseItem (s.KgetEncodingBox(), 2); }, "encoding 4864",
          [] (auto& s) { return s.KgetEncodingBox().getText().toStdString(); }, "RAW 32", "PCM24" },
        { "preferred master", [] (auto& s) { KclickOn (s.KgetPreferredMasterToggle()); }, "preferred master 1",
          [] (auto& s) { return std::string (s.KgetPreferredMasterToggle().getToggleState() ? "on" : "off"); }, "on", "off" },
        { "latency", [] (auto& s) { KclickOn (s.KgetLatencyOption (3)); }, "latency 1000 77",
          [] (auto& s) { return std::to_string (selectedOption (s)); }, "3", "1" },
    };
    const auto notSent = KDanteDeviceSetupScreen::KgetNotSentText();

    for (const auto& d : KDanteScreenTest::kAnsweringCases)
        for (const auto& a : actions)
        {
            SCOPED_TRACE (std::string (d.what) + ", " + a.what);
            KTest::KScopedProcessStateReset stateReset;
            KTest::KScriptedDialogAnswerer answers;
            KDanteScreenTest::KDanteDevice device;
            KDanteScreenTest::KanswerAs (device, d.answering);
            // offerChoices sets values only, so the way of answering chosen just before stays in
            // force.
            offerChoices (device);
            KDanteConnectionDetailDevice model (&device);
            DanteConfig s (model);

            a.act (s.screen);
            const auto taken = d.answering == KDanteScreenTest::KAnswering::takes;
            const auto side = d.answering != KDanteScreenTest::KAnswering::noDanteSide;
            // A refusing device has received the request before turning it down, so the text is
            // expected in its list as well; without a Dante side nothing arrives.
            EXPECT_EQ (side ? Requests { a.request } : Requests {}, device.requests);
            EXPECT_EQ (KDanteScreenTest::KexpectedMessages (d.answering, notSent), KDanteScreenTest::KmessagesOf (answers));
            // For the sampling rate the box reads "96000" when the device takes the choice, and
            // "48000" again when it does not.
            EXPECT_EQ (taken ? a.chosen : a.device, a.shown (s.screen));
        }
}
