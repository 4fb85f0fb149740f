/*
 * Drives KProjectOnlineSwitch through going online, loading, watching the loaded devices and going
 * back offline, with a fake host standing for the project, the load dialog and the devices. The
 * host answers from settings made by the test and records in order the actions the switch asks of
 * it, while questions to the user take their answers from a scripted queue. The go-online timer,
 * the dialog's result and the device reports do not come by themselves: a test delivers each one
 * by calling the switch, in the order a real session would. The checks then compare the mode, the
 * readiness, the overlay, the questions and the recorded calls.
 */
#include "app/KProjectOnlineSwitch.h"
#include "discovery/KPhysicalDevice.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <thread>

namespace
{
    /** A project, a load dialog and discovered devices that do what the test says, and a
        record of what the switch asked of them. */
    struct FakeOnlineHost : public KProjectOnlineHost
    {
        // The defaults describe a run in which every step succeeds and nothing is unsaved, so a
        // test sets only what should go differently.
        bool hasProject = true;
        bool modified = false;
        bool collectOk = true;
        // Handed to the switch whatever collectOk says. The cases below fix its meaning for a
        // failed collect: 2 abandons the load, while 1 still opens the dialog.
        juce::uint32 collectCode = 0;
        bool uploadOk = true;
        bool goOfflineOk = true;
        bool applyOk = true;
        // Not owned, and passed on as it stands, so a test can put null or the same device twice
        // into the list to be watched.
        juce::Array<KPhysicalDevice*> devicesToLoad;
        std::set<KPhysicalDevice*> onlineDevices;
        // A device without an entry counts as fully loaded, with a share of 1.0.
        std::map<KPhysicalDevice*, double> shares;
        // Holds actions only. Plain queries leave no entry, and the timer and the overlay are kept
        // as flags instead, so the expected lists below never mention them.
        juce::StringArray calls;
        bool timerRunning = false;
        bool overlay = false;

        bool KhasProject() override { return hasProject; }
        bool KisProjectModified() override { return modified; }
        // Clearing the flag makes the project look unmodified afterwards, as a real save would.
        void KsaveProject() override { calls.add ("save"); modified = false; }
        bool KcollectLoadLists (KProjectLoadLists& lists, juce::uint32& code, juce::String& text) override
        {
            // The entry is written before the lists are filled, so "collect 0" shows that the
            // switch handed over lists without devices. " skip" is added only when skipDante is
            // set.
            calls.add ("collect " + juce::String (lists.upload.devices.size()) + (lists.skipDante ? " skip" : ""));
            // Filled in even when the collect is going to fail. The name comes back in the entry
            // "dialog Processor 1", which shows that the same lists reach the dialog.
            lists.upload.names.add ("Processor 1");
            lists.projectFileText = "checked";
            code = collectCode;
            text = "compile failed";
            return collectOk;
        }
        // Returns at once without a user's choice; the test gives that later through
        // KloadDialogResult.
        bool KopenLoadDialog (KProjectLoadLists& lists) override { calls.add ("dialog " + lists.upload.names.joinIntoString (",")); return true; }
        bool KuploadProject (juce::Array<KPhysicalDevice*>& monitored, KProjectLoadLists&, juce::String& text) override
        {
            calls.add ("upload");
            // The devices are added before the outcome is decided, so a failed push also leaves
            // them in the switch's list.
            monitored.addArray (devicesToLoad);
            if (! uploadOk)
                text = "push failed";
            return uploadOk;
        }
        void KrefreshThirdPartyControls() override { calls.add ("refresh"); }
        bool KisDeviceOnline (KPhysicalDevice& device) override { return onlineDevices.count (&device) > 0; }
        // The count is checked first because operator[] on a map would insert a missing device
        // with a share of 0.
        double KgetDeviceProgressShare (KPhysicalDevice& device) override { return shares.count (&device) > 0 ? shares[&device] : 1.0; }
        void KallDevicesOnline() override { calls.add ("all online"); }
        bool KgoOffline (bool readBack, juce::int32& code, juce::String& text) override
        {
            calls.add (juce::String ("offline readBack=") + (readBack ? "1" : "0"));
            code = goOfflineOk ? 0 : 2;
            text = goOfflineOk ? "" : "read-back failed";
            return goOfflineOk;
        }
        void KstopOnlineServices() override { calls.add ("stop services"); }
        void KonlineModeChanged (bool online) override { calls.add ("mode " + juce::String ((int) online)); }
        void KshowOnlineOverlay (bool show) override { overlay = show; }
        // No real timer runs. The flag tells the test whether it may call KgoOnlineTimerFired, and
        // it stays set until the switch itself stops the timer.
        void KstartGoOnlineTimer() override { timerRunning = true; }
        void KstopGoOnlineTimer() override { timerRunning = false; }
        void KselectNoPreset() override { calls.add ("select no preset"); }
        bool KhasPresetContainer() override { return true; }
        // Recorded before the result is returned, so a refused preset still leaves its "apply"
        // entry.
        bool KapplyProjectPreset (int number, bool online) override { calls.add ("apply " + juce::String (number) + (online ? " online" : "")); return applyOk; }
        void KstorePresetChoice (int number, bool online) override { calls.add ("store " + juce::String (number) + (online ? " online" : "")); }
        void KmarkPresetMembers (int number) override { calls.add ("mark " + juce::String (number)); }
    };

    /** The switch on a fake host, with its dialog answers and two discovered devices. */
    struct OnlineWorld
    {
        /** The mode button, then the timer, as the panel forwards them. */
        void pressModeAndRunTimer()
        {
            // The timer is fired only if the press started it; a press that asks to go offline
            // therefore does not set off a load.
            onlineSwitch.KmodeButtonPressed();
            if (host.timerRunning)
                onlineSwitch.KgoOnlineTimerFired();
        }

        /** The start of each question's first line. */
        juce::StringArray askedMessages() const
        {
            juce::StringArray asked;
            // Cutting at 31 characters keeps the expected texts short: "Do you wish to save the
            // hardware..." is compared as "Do you wish to save the hardwar". A message whose first
            // line is empty still yields an entry, the empty string.
            for (const auto& request : answerer.KgetRequests())
                asked.add (request.message.upToFirstOccurrenceOf ("\n", false, false).substring (0, 31));
            return asked;
        }

        KTest::KScriptedDialogAnswerer answerer;
        FakeOnlineHost host;
        KPhysicalDevice first { nullptr };
        KPhysicalDevice second { nullptr };
        // Declared last because it holds on to the host and may watch the devices: members are
        // destroyed in reverse order, so the switch goes first, while everything it refers to
        // still exists.
        KProjectOnlineSwitch onlineSwitch { host };
    };

    // Kept apart from OnlineWorld so that a test can create further worlds without a second state
    // reset or log capture.
    struct OnlineTestState
    {
        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { 1 };
    };

    // The order of the bases matters: the state reset and the log capture are set up before the
    // switch is built and outlive it, so its construction and destruction fall within both.
    class ProjectOnline : public ::testing::Test, protected OnlineTestState, protected OnlineWorld
    {
    };
}

TEST_F (ProjectOnline, ScriptsEndInTheirModeAfterTheirQuestions)
{
    struct Case
    {
        const char* what;
        std::function<void (OnlineWorld&, FakeOnlineHost&, KTest::KScriptedDialogAnswerer&)> script;
        bool online;
        bool ready;
        // Every question in order. An empty list means that none may be asked, whereas { "" }
        // means one box whose first line is empty.
        juce::StringArray asked;
        // Only the end of the recorded calls, so a case can leave out the steps of a load that an
        // earlier case already spells out.
        juce::StringArray calls;
        bool overlay;
    };
    using Self = OnlineWorld;
    using Host = FakeOnlineHost;
    using Answers = KTest::KScriptedDialogAnswerer;
    // Answers are button indexes and must be queued before the press that raises the question. For
    // unsaved changes 0 saves and 1 cancels; for the read-back 0 saves, 1 discards and 2 cancels.
    // The failed read-back needs two answers, one for Save and one for the error box, and ends
    // online but not ready, since the services were stopped and no "mode 0" followed.
    const Case cases[] = {
        { "a load that adds no device is ready at once",
          [] (Self& t, Host&, Answers&) { t.pressModeAndRunTimer(); t.onlineSwitch.KloadDialogResult (1); },
          true, true, {}, { "mode 1", "collect 0", "dialog Processor 1", "upload", "refresh", "all online", "select no preset" }, false },
        { "cancelling the load dialog goes back offline at once",
          [] (Self& t, Host&, Answers&) { t.pressModeAndRunTimer(); t.onlineSwitch.KloadDialogResult (-1); },
          false, false, {}, { "mode 1", "collect 0", "dialog Processor 1", "offline readBack=0", "stop services", "mode 0" }, false },
        { "unsaved changes saved before the load",
          [] (Self& t, Host& h, Answers& a) { h.modified = true; a.KaddAnswer (0); t.pressModeAndRunTimer(); },
          true, false, { "Do you wish to save new changes" }, { "mode 1", "save", "collect 0", "dialog Processor 1" }, true },
        { "unsaved changes, Cancel: back offline without a load",
          [] (Self& t, Host& h, Answers& a) { h.modified = true; a.KaddAnswer (1); t.pressModeAndRunTimer(); },
          false, false, { "Do you wish to save new changes" }, { "mode 1", "offline readBack=0", "stop services", "mode 0" }, false },
        { "a compile error 2 is shown and goes back offline",
          [] (Self& t, Host& h, Answers&) { h.collectOk = false; h.collectCode = 2; t.pressModeAndRunTimer(); },
          false, false, { "" }, { "mode 1", "collect 0", "offline readBack=0", "stop services", "mode 0" }, false },
        { "another failed collect still opens the dialog",
          [] (Self& t, Host& h, Answers&) { h.collectOk = false; h.collectCode = 1; t.pressModeAndRunTimer(); },
          true, false, {}, { "mode 1", "collect 0", "dialog Processor 1" }, true },
        { "a failed push is shown and goes back offline",
          [] (Self& t, Host& h, Answers&) { h.uploadOk = false; t.pressModeAndRunTimer(); t.onlineSwitch.KloadDialogResult (1); },
          false, false, { "push failed" }, { "mode 1", "collect 0", "dialog Processor 1", "upload", "offline readBack=0", "stop services", "mode 0" }, false },
        { "no project at the dialog result",
          [] (Self& t, Host& h, Answers&) { t.pressModeAndRunTimer(); h.hasProject = false; t.onlineSwitch.KloadDialogResult (1); },
          false, false, { "" }, { "mode 1", "collect 0", "dialog Processor 1", "offline readBack=0", "stop services", "mode 0" }, false },
        { "ready, then back with read-back Save",
          [] (Self& t, Host&, Answers& a) { t.pressModeAndRunTimer(); t.onlineSwitch.KloadDialogResult (1); a.KaddAnswer (0); t.onlineSwitch.KmodeButtonPressed(); },
          false, false, { "Do you wish to save the hardwar" }, { "select no preset", "offline readBack=1", "stop services", "mode 0" }, false },
        { "ready, then back with Discard",
          [] (Self& t, Host&, Answers& a) { t.pressModeAndRunTimer(); t.onlineSwitch.KloadDialogResult (1); a.KaddAnswer (1); t.onlineSwitch.KmodeButtonPressed(); },
          false, false, { "Do you wish to save the hardwar" }, { "select no preset", "offline readBack=0", "stop services", "mode 0" }, false },
        { "ready, then Cancel stays online and changes nothing",
          [] (Self& t, Host&, Answers& a) { t.pressModeAndRunTimer(); t.onlineSwitch.KloadDialogResult (1); a.KaddAnswer (2); t.onlineSwitch.KmodeButtonPressed(); },
          true, true, { "Do you wish to save the hardwar" }, { "all online", "select no preset" }, false },
        { "a failed read-back keeps the project online",
          [] (Self& t, Host& h, Answers& a) { t.pressModeAndRunTimer(); t.onlineSwitch.KloadDialogResult (1); h.goOfflineOk = false; a.KaddAnswer (0); a.KaddAnswer (0); t.onlineSwitch.KmodeButtonPressed(); },
          true, false, { "Do you wish to save the hardwar", "Error Setting Project OFFLINE:" }, { "select no preset", "offline readBack=1", "stop services" }, false },
        { "the mode button while the timer runs takes it back before the dialog",
          [] (Self& t, Host& h, Answers& a) { t.onlineSwitch.KmodeButtonPressed(); a.KaddAnswer (1); t.onlineSwitch.KmodeButtonPressed(); EXPECT_FALSE (h.timerRunning); },
          false, false, { "Do you wish to save the hardwar" }, { "mode 1", "offline readBack=0", "stop services", "mode 0" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new world for each case, so that no mode, queued answer or recorded call carries over;
        // the fixture's own switch is not used here.
        OnlineWorld run;
        c.script (run, run.host, run.answerer);
        EXPECT_EQ (c.online, run.onlineSwitch.KisOnline());
        EXPECT_EQ (c.ready, run.onlineSwitch.KisOnlineReady());
        EXPECT_EQ (c.overlay, run.host.overlay);
        // No case loads a device, so there is nothing to watch, even in those that end online and
        // ready.
        EXPECT_FALSE (run.onlineSwitch.KisMonitoring());
        EXPECT_EQ (c.asked, run.askedMessages());
        auto calls = run.host.calls;
        // Keeps as many calls from the end as the case expects: with ten recorded and four
        // expected, the first six are dropped. If fewer were recorded than expected, nothing is
        // removed and the comparison fails.
        calls.removeRange (0, calls.size() - c.calls.size());
        EXPECT_EQ (c.calls, calls) << run.host.calls.joinIntoString (" | ").toStdString();
    }
}

TEST_F (ProjectOnline, AlreadyInTheModeOnlyLogs)
{
    // A new switch starts offline, so this asks for the mode it already has.
    onlineSwitch.kgoOnline (false, true);
    EXPECT_TRUE (log.Kcontains ("KProjectEditorPanel::kgoOnline: Already in the same mode. Abort! Mode is :Offline"));
    pressModeAndRunTimer();
    onlineSwitch.KloadDialogResult (1);
    // Drops the calls of the load, so that the check below sees only what the repeated request
    // causes.
    host.calls.clear();
    onlineSwitch.kgoOnline (true, true);
    EXPECT_TRUE (log.Kcontains ("KProjectEditorPanel::kgoOnline: Already in the same mode. Abort! Mode is :Online"));
    EXPECT_TRUE (host.calls.isEmpty());
    EXPECT_TRUE (answerer.KgetRequests().empty());
}

TEST_F (ProjectOnline, WatchesLoadedDevicesWithoutTimeOutUntilAllReportOnline)
{
    // The null entry must neither crash the watching nor hold up readiness, yet it stays in the
    // count used for the progress.
    host.devicesToLoad = { &first, nullptr, &second };
    pressModeAndRunTimer();
    onlineSwitch.KloadDialogResult (1);
    ASSERT_TRUE (onlineSwitch.KisMonitoring());
    EXPECT_TRUE (host.overlay);
    EXPECT_FALSE (onlineSwitch.KisOnlineReady());

    // Devices that never report keep the panel loading, however often others do.
    host.onlineDevices.insert (&first);
    for (int i = 0; i < 20; ++i)
        onlineSwitch.KdeviceStateChanged (&first, 1);
    EXPECT_TRUE (onlineSwitch.KisMonitoring());
    EXPECT_TRUE (host.overlay);
    EXPECT_FALSE (host.calls.contains ("all online"));

    host.shares[&first] = 1.0;
    host.shares[&second] = 0.5;
    onlineSwitch.KdeviceOperationProgress (&second);
    // The report names one device, but the progress covers the whole list: 1.0 for the first, 0
    // for the null entry and 0.5 for the second make 1.5 over 3 entries.
    EXPECT_DOUBLE_EQ (1.5 / 3.0, onlineSwitch.KgetLoadProgress()) << "a null entry adds 0 but counts";

    host.onlineDevices.insert (&second);
    // The second device's share is still 0.5 here: readiness follows KisDeviceOnline, not the
    // progress. This report completes the set, which ends the watching and empties the list.
    onlineSwitch.KdeviceStateChanged (&second, 1);
    EXPECT_FALSE (onlineSwitch.KisMonitoring());
    EXPECT_TRUE (onlineSwitch.KisOnlineReady());
    EXPECT_FALSE (host.overlay);
    EXPECT_TRUE (onlineSwitch.KgetMonitoredDevices().isEmpty());
    EXPECT_EQ (juce::StringArray ("all online", "select no preset"), juce::StringArray (host.calls.strings.end() - 2, 2));
}

TEST_F (ProjectOnline, TheModeButtonWhileWatchingAsksAndYesStopsWithoutReadBack)
{
    // The device is never entered in onlineDevices, so the watching can end only through the mode
    // button.
    host.devicesToLoad = { &first };
    pressModeAndRunTimer();
    onlineSwitch.KloadDialogResult (1);
    ASSERT_TRUE (onlineSwitch.KisMonitoring());

    answerer.KaddAnswer (1);
    onlineSwitch.KmodeButtonPressed();
    EXPECT_TRUE (onlineSwitch.KisOnline()) << "No keeps watching";
    EXPECT_TRUE (onlineSwitch.KisMonitoring());

    answerer.KaddAnswer (0);
    onlineSwitch.KmodeButtonPressed();
    EXPECT_FALSE (onlineSwitch.KisOnline());
    EXPECT_FALSE (onlineSwitch.KisMonitoring());
    EXPECT_FALSE (host.overlay);
    // Each press raised the same question once. A read-back question after the Yes would appear
    // here as a third entry.
    EXPECT_EQ (juce::StringArray ("You are trying to switch back t", "You are trying to switch back t"), askedMessages())
        << "no read-back question";
    EXPECT_TRUE (host.calls.contains ("offline readBack=0"));
}

TEST_F (ProjectOnline, ASecondGoOnlineWhileWatchingIsRefusedAndEndsTheWatching)
{
    host.devicesToLoad = { &first };
    pressModeAndRunTimer();
    onlineSwitch.KloadDialogResult (1);
    // Back offline through the console's close while the devices still load.
    onlineSwitch.kgoOnline (false, true);
    ASSERT_FALSE (onlineSwitch.KisMonitoring());

    // Start watching again by hand, as a load still running would leave it.
    onlineSwitch.KgetLoadLists().upload.names.add ("x");
    // The switch is offline at this point but watching, a state the mode button alone does not
    // produce in these tests.
    onlineSwitch.kstartMonitorDevieList();
    answerer.KaddAnswer (0);
    onlineSwitch.kgoOnline (true, false);
    EXPECT_FALSE (onlineSwitch.KisOnline());
    EXPECT_FALSE (onlineSwitch.KisMonitoring());
    // The count covers the whole test, so it also proves that going offline through kgoOnline
    // above asked nothing.
    EXPECT_EQ (1, (int) answerer.KgetRequests().size());
    EXPECT_TRUE (answerer.KgetRequests()[0].message.startsWith ("Already trying to put Project ONLINE."));
}

TEST_F (ProjectOnline, AWatchedDeviceDeletedOnAnotherThreadLeavesTheList)
{
    auto doomed = std::make_unique<KPhysicalDevice> (nullptr);
    // Listed twice to show that a deletion removes every entry of the device, not just the first.
    host.devicesToLoad = { doomed.get(), &first, doomed.get() };
    pressModeAndRunTimer();
    onlineSwitch.KloadDialogResult (1);
    ASSERT_EQ (3, onlineSwitch.KgetMonitoredDevices().size());

    std::atomic<bool> done { false };
    std::thread deleter ([&] {
        // The lock is granted only while the message thread dispatches messages, and it keeps that
        // thread out of the switch while the device is destroyed.
        const juce::MessageManagerLock lock;
        doomed.reset();
        done = true;
    });
    // Joining straight away would deadlock: the deleter waits for the message thread, which would
    // be waiting for the deleter. Dispatching in short turns lets the lock through.
    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    deleter.join();

    EXPECT_EQ (juce::Array<KPhysicalDevice*> ({ &first }), onlineSwitch.KgetMonitoredDevices());
    EXPECT_TRUE (onlineSwitch.KisMonitoring()) << "no readiness check on a deletion";
    host.onlineDevices.insert (&first);
    // The deletion left only a device that is yet to report, and this report triggers the check
    // that makes the project ready.
    onlineSwitch.KdeviceStateChanged (&first, 1);
    EXPECT_TRUE (onlineSwitch.KisOnlineReady());
}

// With no watched devices the average is 0 over 0, which is NaN in floating point, so whoever
// shows the progress cannot count on a value from 0 to 1. A null device is accepted as well.
TEST_F (ProjectOnline, ProgressOfAnEmptyListIsNotANumber)
{
    onlineSwitch.KdeviceOperationProgress (nullptr);
    EXPECT_TRUE (std::isnan (onlineSwitch.KgetLoadProgress()));
}

TEST_F (ProjectOnline, MisusedMonitorOperationsAreLoggedAndIgnored)
{
    // Stop and check come first because they must find the watching off; the check then answers
    // true. The first start below is a proper one, even with an empty list, and puts the second
    // start and the clear in the wrong state.
    onlineSwitch.kstopMonitorDevieList();
    EXPECT_TRUE (onlineSwitch.kcheckMonitoredDeviceReady());
    onlineSwitch.kstartMonitorDevieList();
    onlineSwitch.kstartMonitorDevieList();
    onlineSwitch.kclearDeviceMonitorList();
    for (const char* line : { "kstopMonitorDevieList: Monitoring NOT started! Error!", "kcheckMonitoredDeviceReady: Monitoring NOT started! Error!",
                              "kstartMonitorDevieList: Monitoring already started! Error!", "kclearDeviceMonitorList: Monitoring in progress! Cannot clear list! Error!" })
        EXPECT_TRUE (log.Kcontains (juce::String ("KProjectEditorPanel::") + line)) << line;
}

// Item n stands for preset n - 1, and item 0 does nothing. Items 1 to 200 apply, store and mark
// their preset and show one box. Item 201 gives preset 200, which is stored and marked without
// being applied. Item 202 would be preset 201 and is only logged. When applying fails, as for item
// 5, the box still appears but nothing is stored or marked.
TEST_F (ProjectOnline, PresetItemsRecallMarkAndReport)
{
    struct Case { int item; bool applyOk; juce::StringArray calls; int boxes; bool logged; };
    const Case cases[] = {
        { 0, true, {}, 0, false },
        { 1, true, { "apply 0", "store 0", "mark 0" }, 1, false },
        { 200, true, { "apply 199", "store 199", "mark 199" }, 1, false },
        { 201, true, { "store 200", "mark 200" }, 0, false },
        { 202, true, {}, 0, true },
        { 5, false, { "apply 4" }, 1, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        host.calls.clear();
        host.applyOk = c.applyOk;
        // The requests pile up over all cases, so each case counts only those added after this
        // point.
        const auto asked = answerer.KgetRequests().size();
        onlineSwitch.KpresetItemChosen (c.item);
        EXPECT_EQ (c.calls, host.calls);
        EXPECT_EQ ((size_t) c.boxes, answerer.KgetRequests().size() - asked);
    }
    // The log names the preset number, not the item: 201 comes from item 202.
    EXPECT_TRUE (log.Kcontains ("KProjectEditorPanel::KtitleComboBoxActionHandler: Invalid presetID :201"));
}
