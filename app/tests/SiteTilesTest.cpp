#include "app/KConsoleStartUpDialog.h"
#include "app/tests/KSiteUnitsConsole.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KDeviceID.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "foundation/KLocalizedText.h"
#include "tests/support/KMenuInput.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTargetProxyLookup.h"
#include "tests/support/KUserInput.h"
#include "ui/devicetiles/KDeviceTileRows.h"
#include "ui/devicetiles/KNVCalvoriaDeviceGUIComponent.h"
#include "ui/devicetiles/KNVPembraDSPDeviceGUIComponent.h"
#include "ui/devicetiles/tests/KTileRowSight.h"
#include "ui/setup/KDeviceSetupDialog.h"
#include "ui/setup/KDeviceSetupGeneralScreen.h"

#include <gtest/gtest.h>

// The tiles of a small site's units as a user meets them after the console's start: each unit
// comes online answering what the console reads, and no tile keeps a mark of a step that
// failed.
namespace
{
    using KTest::KSiteUnitsConsole;

    /** What a tile must not show once its unit is online: a progress and the marks of faults. */
    juce::StringArray faultMarksOn (KNVDeviceGUIComponent& tile)
    {
        juce::StringArray marks;
        const std::pair<const char*, juce::Component*> children[] = {
            { "progress bar", tile.KgetProgressBar() },           { "failed upgrade", tile.KgetUpgradeFailedImage() },
            { "amplifier warning", tile.KgetAmpWarningImage() },  { "amplifier shutdown", tile.KgetAmpShutdownImage() },
            { "sampling rate", tile.KgetSamplingRateLabel() },    { "loading", tile.KgetLoadingLabel() },
            { "busy", tile.KgetBusyImage() },
        };
        for (const auto& [what, child] : children)
            if (tile.KisShown (child))
                marks.add (what);
        if (auto* family = dynamic_cast<KNVCalvoriaDeviceGUIComponent*> (&tile))
        {
            const std::pair<const char*, juce::Component*> familyChildren[] = {
                { "incompatible firmware", family->KgetIncompatibleFirmwareImage() },
                { "outdated firmware", family->KgetOutdatedFirmwareImage() },
                { "clock not synchronised", family->KgetClockWarningImage() },
            };
            for (const auto& [what, child] : familyChildren)
                if (tile.KisShown (child))
                    marks.add (what);
        }
        return marks;
    }

    class SiteTiles : public KSiteUnitsConsole
    {
    protected:
        static void rightClick (juce::Component& tile)
        {
            KTest::Kclick (tile, tile.getLocalBounds().getCentre(), juce::ModifierKeys::rightButtonModifier);
        }

        /** Device Setup from the tile's popup (opened already when the menu is open); the
            setup's general page once the dialog shows. */
        static KDeviceSetupGeneralScreen* openSetupFrom (juce::Component& tile, bool menuOpen)
        {
            if (! menuOpen && ! KTest::KopenMenuWith ([&tile] { rightClick (tile); }))
                return nullptr;
            auto* dialog = KDeviceSetupDialog::KgetInstance();
            if (! KTest::KchooseMenuItem (KUtility::KgetLocalizedText (KDeviceTileRows::kTextDeviceSetup))
                || ! KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }, kSiteWaitMs))
                return nullptr;
            return &dialog->KgetGeneralScreen();
        }

        /** Closes the setup dialog with its window's close button and waits until it has gone. */
        static void closeSetup()
        {
            auto* dialog = KDeviceSetupDialog::KgetInstance();
            auto* setupWindow = dialog->findParentComponentOfClass<juce::DialogWindow>();
            ASSERT_NE (nullptr, setupWindow);
            KTest::KcloseWindow (*setupWindow);
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return ! dialog->isShowing(); }, kSiteWaitMs));
        }
    };
}

// Every unit comes online without a mark of a fault on its tile. The T4 runs its fixed design
// and its values reach the console; the units without a design say so ("No Data"), the others
// are ready; the processors' clocks are read and in step.
TEST_F (SiteTiles, EveryUnitComesOnlineWithoutAFaultOnItsTile)
{
    ASSERT_TRUE (startSite()) << "\n" << log.KgetText();

    struct Expected
    {
        const char* model;
        const char* connection; ///< the connection label's text; null: none shown
    };
    const Expected expected[] = {
        { "QO-4080", "No Data" },         { "T4", nullptr },              { "JOV-IO-BT", nullptr },
        { "CALVORIA-0202", "No Data" },   { "CALPANEL-TOUCH7", nullptr }, { "CALVORIA-0202-ND", "No Data" },
        { "GENERIC-DANTE-16X16", nullptr },
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (unitOf (e.model).description);
        auto* tile = tileOf (unitOf (e.model));
        ASSERT_NE (nullptr, tile);
        EXPECT_TRUE (tile->isShowing());
        // The state a unit's online read ends in.
        const juce::String connection (e.connection != nullptr ? e.connection : "");
        const auto shownConnection = [tile]
        {
            auto* label = tile->KgetConnectionLabel();
            return tile->KisShown (label) ? label->getText() : juce::String();
        };
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return shownConnection() == connection; }, kSiteWaitMs))
            << shownConnection() << "\n" << log.KgetText();
    }

    // The T4's values and the QO-4080's clock tell that their reads ran.
    const auto t4Value = [this] { return KTest::KfindTargetProxy (unitOf ("T4").id, "/DSP/InAPem_0/11/1/0/0/5"); };
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return t4Value() != nullptr && t4Value()->KhasValueReceived(); }, kSiteWaitMs))
        << "the values of " << unitOf ("T4").description << " did not reach the console\n" << log.KgetText();
    auto* qo = dynamic_cast<KNVCalvoriaDeviceGUIComponent*> (tileOf (unitOf ("QO-4080")));
    ASSERT_NE (nullptr, qo);
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([qo] { return qo->KisShown (qo->KgetClockOkImage()); }, kSiteWaitMs))
        << "the clock of " << unitOf ("QO-4080").description << " was not read in step";
    ASSERT_TRUE (everyWorkEnded());

    for (const auto& e : expected)
    {
        SCOPED_TRACE (unitOf (e.model).description);
        EXPECT_EQ (juce::StringArray(), faultMarksOn (*tileOf (unitOf (e.model))));
    }
    // The T4's online read ends after its values arrived, and the tile hears of it later.
    auto& t4 = *dynamic_cast<KNVPembraDSPDeviceGUIComponent*> (tileOf (unitOf ("T4")));
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&t4] { return t4.KgetPanelButton().isEnabled(); }, kSiteWaitMs))
        << "the online read of " << unitOf ("T4").description << " did not end: " << t4.KgetPanelButton().getTooltip() << "\n" << log.KgetText();
    EXPECT_EQ (0, log.KcountLines ("error reading or applying Current Value from Device")) << log.KgetText();

    // At the console's start size the view's header and every tile's texts are whole.
    window->setFullScreen (false);
    window->setBounds (0, 0, 800, 600);
    KTest::KdeliverMessages();
    auto& view = KWorkspaceTest::KnetworkViewOf (console());
    EXPECT_FALSE (view.KisHeaderCut()) << view.KgetHeader().getText();
    EXPECT_EQ (juce::StringArray(), KTest::KfindClippedTexts (view));
    for (const auto& unit : units)
        EXPECT_EQ (juce::StringArray(), KTileTest::KfindCutRowTexts (*tileOf (unit))) << unit.model;
    KTest::KwriteSnapshot (*window, "network-view-site-units");
}

// A unit that refuses to give its current values: once the console's read of it has ended,
// its tile shows the unit's name again, with no progress left over it.
TEST_F (SiteTiles, AUnitThatRefusedAReadShowsItsNameAgain)
{
    textUnitOf ("T4").KsetRefusedTargets ({ "/Dev/CurrentValue" });
    ASSERT_TRUE (startSite()) << "\n" << log.KgetText();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this]
    {
        for (const auto& request : textUnitOf ("T4").KgetRequests())
            if (request.rfind ("\x1b" "Download /Dev/CurrentValue:", 0) == 0)
                return true;
        return false;
    }, kSiteWaitMs)) << "the console never asked " << unitOf ("T4").description << " for its values";
    ASSERT_TRUE (everyWorkEnded());

    auto* tile = tileOf (unitOf ("T4"));
    ASSERT_NE (nullptr, tile);
    const auto* record = tile->KgetPhysicalDevice()->KgetDeviceIDRecord();
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([tile] { return ! tile->KisShown (tile->KgetProgressBar()); }, kSiteWaitMs))
        << record->KgetProgressText();
    EXPECT_EQ ("Lobby T4", tile->KgetPhysicalDevice()->KgetName());
    // The name bar is the tile's own: nothing lies over its middle.
    EXPECT_EQ (tile, tile->getComponentAt (tile->getWidth() / 2, tile->KgetPaintPosition() / 2));
}

// A processor on firmware of an older major version than its model's current one, found at
// the console's first start: its tile marks the firmware as incompatible at once, and where
// the mouse rests on the mark the tile tells why, beside the lock's text elsewhere on the
// tile. The unit restarted on its model's current firmware loses the mark.
TEST_F (SiteTiles, AnOlderFirmwareIsMarkedWithItsReasonUntilTheUnitRunsTheCurrentOne)
{
    replaceBinaryUnit ("CALVORIA-0202", [] (Binary::Identity& identity) { identity.version = "3.2.1"; }, false);
    ASSERT_TRUE (startSite()) << log.KgetText();

    auto* tile = dynamic_cast<KNVCalvoriaDeviceGUIComponent*> (tileOf (unitOf ("CALVORIA-0202")));
    ASSERT_NE (nullptr, tile);
    const auto marked = [tile] { return tile->KisShown (tile->KgetIncompatibleFirmwareImage()); };
    const auto locked = KUtility::KgetLocalizedShortText (KDeviceTileRows::kShortLocked);
    const juce::Point<int> onNameBar { tile->getWidth() / 2, tile->KgetPaintPosition() / 2 };
    ASSERT_TRUE (KTest::KpumpMessagesUntil (marked, kSiteWaitMs)) << "the older firmware is not marked";
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return tile->KgetTooltipAt (onNameBar) == locked; }, kSiteWaitMs))
        << tile->KgetTooltipAt (onNameBar);

    const auto onMark = tile->KgetIncompatibleFirmwareImage()->getBounds().getCentre();
    EXPECT_EQ (tile, tile->getComponentAt (onMark)) << "the mouse over the mark reaches the tile";
    EXPECT_EQ (KUtility::KgetLocalizedShortText (KDeviceTileRows::kShortIncompatibleFirmware), tile->KgetTooltipAt (onMark));
    KTest::KwriteSnapshot (*tile, "tile-incompatible-firmware");

    // Restarted on the current firmware, the unit is no longer marked.
    replaceBinaryUnit ("CALVORIA-0202", [] (Binary::Identity& identity) { identity.version = "5.4.1"; }, true);
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! marked(); }, kSiteWaitMs)) << log.KgetText();
    EXPECT_EQ (locked, tile->KgetTooltipAt (onMark));
}

// The known-device file keeps no password. Exited and started again with the same home
// folder while the units run on, the console shows the two locked units locked again: their
// lock mark, their enabled Login item and "Device password." on their setup page. As on the
// network where the fault was met, the second start's broadcast reaches no unit: only their
// heartbeats tell the console about them.
TEST_F (SiteTiles, LockedUnitsShowTheirLockAfterTheConsoleStartsAgain)
{
    using KLockMark = KNVCalvoriaDeviceGUIComponent::KLockMark;
    const char* const lockedModels[] = { "CALVORIA-0202", "CALPANEL-TOUCH7" };
    const auto tileOfModel = [this] (const char* model) { return dynamic_cast<KNVCalvoriaDeviceGUIComponent*> (tileOf (unitOf (model))); };
    const auto shownLocked = [&] (const char* model)
    {
        return KTest::KpumpMessagesUntil ([&] { auto* tile = tileOfModel (model); return tile != nullptr && tile->KgetLockMark() == KLockMark::locked; },
                                          kSiteWaitMs);
    };

    ASSERT_TRUE (startSite()) << log.KgetText();
    for (const auto* model : lockedModels)
        ASSERT_TRUE (shownLocked (model)) << unitOf (model).description << " is not shown locked at the first start";

    // File > Exit; the application takes the window down as it quits.
    int quits = 0;
    KQoConsole::ksetQuitRequestHandler ([&quits] { ++quits; });
    auto& bar = *dynamic_cast<juce::MenuBarComponent*> (window->getMenuBarComponent());
    ASSERT_TRUE (KTest::KopenBarMenu (bar, "File") && KTest::KchooseMenuItem ("Exit"));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&quits] { return quits == 1; }));
    window.reset();

    const auto remembered = KPhysicalDeviceManager::KgetDeviceListFile().loadFileAsString();
    for (const auto& unit : units)
        EXPECT_TRUE (remembered.contains ("\"" + unit.name + "\"")) << unit.description << " is not remembered";
    EXPECT_FALSE (remembered.contains ("PASSWORD0")) << "passwords stay off the disk";
    EXPECT_FALSE (remembered.contains (juce::String (binaryUnits.front()->KgetIdentity().password)));

    network.KgetContext().settings.broadcastAddress = "127.0.0.1";
    useLoopbackUnits (network.KgetContext());
    window = std::make_unique<KQoConsoleWindow>();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this]
    {
        // A console that ran before greets the user with its start-up dialog: closed, it
        // shows the network view.
        if (auto* dialog = KConsoleStartUpDialog::KgetInstance(); dialog->isShowing())
            KTest::KcloseWindow (*dialog);
        return console().kisStageTwoDone();
    }, kStartUpTimeoutMs));
    answerer.emplace();
    ASSERT_TRUE (untilNoneLeft ([this] { return unitsNotOnline(); }, "units not online under their names after the second start"));

    for (const auto* model : lockedModels)
    {
        const auto& unit = unitOf (model);
        SCOPED_TRACE (unit.description);
        ASSERT_TRUE (shownLocked (model)) << "no lock mark\n" << log.KgetText();
        auto& tile = *tileOfModel (model);

        const auto login = KUtility::KgetLocalizedText (KDeviceTileRows::kTextLogin);
        ASSERT_TRUE (KTest::KopenMenuWith ([&tile] { rightClick (tile); }));
        EXPECT_TRUE (KTest::KgetOpenMenuItemTexts().contains (login)) << KTest::KgetOpenMenuItemTexts().joinIntoString (" | ");
        EXPECT_TRUE (KTest::KisOpenMenuItemEnabled (login));
        auto* setup = openSetupFrom (tile, true);
        ASSERT_NE (nullptr, setup);

        auto& general = *setup;
        EXPECT_EQ (tile.KgetPhysicalDevice(), general.KgetPhysicalDevice());
        EXPECT_TRUE (general.KhasPassword()) << "the page says \"Device has no password.\"";
        EXPECT_EQ (KUtility::KgetLocalizedText (223), general.KgetChangePasswordButton().getButtonText()) << "offers Add Password";
        if (model == lockedModels[0])
            KTest::KwriteSnapshot (*general.getTopLevelComponent(), "setup-general-locked-after-restart");
        ASSERT_NO_FATAL_FAILURE (closeSetup());
    }
    KTest::KwriteSnapshot (*window, "network-view-locked-after-restart");
}

// Each locked unit is logged into from its tile with the password it reports, four digits as
// the console has a unit's password typed: another unit's password is refused and the lock
// stays; the unit's own clears it, and the unit's setup then opens unlocked (its name can be
// changed and it can be restarted).
TEST_F (SiteTiles, ALockedUnitIsLoggedIntoFromItsTileWithItsOwnPassword)
{
    using KLockMark = KNVCalvoriaDeviceGUIComponent::KLockMark;
    struct Case
    {
        const char* model;
        const char* otherModel; ///< whose password is tried first
    };
    const Case cases[] = { { "CALVORIA-0202", "CALPANEL-TOUCH7" }, { "CALPANEL-TOUCH7", "CALVORIA-0202" } };

    ASSERT_TRUE (startSite()) << log.KgetText();
    for (const auto& c : cases)
    {
        const auto& unit = unitOf (c.model);
        SCOPED_TRACE (unit.description);
        auto* tile = dynamic_cast<KNVCalvoriaDeviceGUIComponent*> (tileOf (unit));
        ASSERT_NE (nullptr, tile);
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([tile] { return tile->KgetLockMark() == KLockMark::locked; }, kSiteWaitMs))
            << "the unit is not shown locked";
        auto* device = dynamic_cast<KCalvoriaPhysicalDevice*> (tile->KgetPhysicalDevice());
        ASSERT_NE (nullptr, device);

        const auto warned = [this]
        {
            const auto& asked = answerer->KgetRequests();
            return asked.size() == 2 && asked[1].message == KUtility::KgetLocalizedMessageText (KDeviceTileRows::kMessageInvalidPassword);
        };

        // Another unit's password: refused, and the unit stays locked.
        ASSERT_TRUE (loginFromTile (unit, binaryUnitOf (c.otherModel).KgetIdentity().password));
        EXPECT_TRUE (warned()) << "the wrong password is refused with the warning";
        EXPECT_FALSE (device->KisLocalPasswordValid());
        EXPECT_EQ (KLockMark::locked, tile->KgetLockMark());

        // Its own password clears the lock.
        ASSERT_TRUE (loginFromTile (unit, binaryUnitOf (c.model).KgetIdentity().password));
        EXPECT_FALSE (warned()) << answerer->KgetRequests().back().message;
        EXPECT_TRUE (device->KisLocalPasswordValid());
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([tile] { return tile->KgetLockMark() == KLockMark::loggedIn; }, kSiteWaitMs));

        // The setup opens unlocked.
        answerer.emplace();
        auto* setup = openSetupFrom (*tile, false);
        ASSERT_NE (nullptr, setup);
        auto& general = *setup;
        EXPECT_EQ (device, general.KgetPhysicalDevice());
        EXPECT_TRUE (general.KhasPassword());
        EXPECT_TRUE (general.KgetModifyButton().isEnabled()) << "the name can be changed";
        EXPECT_TRUE (general.KisRowShown (KDeviceSetupGeneralScreen::kRebootRow)) << "the unit can be restarted";
        EXPECT_TRUE (general.KgetRebootButton().isEnabled());
        if (c.model == cases[0].model)
            KTest::KwriteSnapshot (*general.getTopLevelComponent(), "setup-general-logged-in");
        ASSERT_NO_FATAL_FAILURE (closeSetup());
    }
    KTest::KwriteSnapshot (*window, "network-view-logged-in");
}
