/*
 * Checks the preference dialog with its three tabs: 0 for general settings, 1 for look and feel, 2
 * for debug information. A screen reads the system settings when it is refreshed or its tab is
 * shown, and its controls write a change back to them at once. Most changes also set the settings'
 * modified flag, and Done uses that flag to decide whether to write the file. The fixture points
 * the settings at a temporary folder and restores the global log level. As the dialog is cached
 * and takes its texts when it is made, the language tests release it before each switch.
 */
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KSettingsFile.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KInterfaceLanguage.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KConsolePreferenceDialog.h"
#include "ui/widgets/KLookAndFeel.h"

#include <gtest/gtest.h>

namespace KUtility
{
    // Declared by hand for makeLookAndFeel(). The signature has to match the definition, as a
    // difference would not show before linking.
    void KinstallLookAndFeelFactory();
}

namespace
{
    class PreferenceDialog : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The settings are set up first and the folder is replaced after that, so the
            // temporary folder is the one that remains in force.
            KUtility::KinitializeSystemSettings();
            KUtility::KgetSystemSettings().appDataFolder = appData.KgetAppDataFolder().getFullPathName();
            // The log level is a global of the logger and not part of the settings, so it is saved
            // here and put back in TearDown().
            savedLevel = gLogLevel.load();
        }

        void TearDown() override
        {
            // The desktop holder refers to the dialog, so it goes first; the dialog itself is
            // released after it.
            shown.reset();
            KBaseDialog::KreleaseCachedDialogs();
            gLogLevel = savedLevel;
        }

        // Returns the cached dialog and sets it to 580 by 420 on each call. A test that needs
        // another size has to set it after this call, and calling it again undoes that size.
        KConsolePreferenceDialog& dialog()
        {
            auto* instance = KConsolePreferenceDialog::KgetInstance();
            instance->setSize (580, 420);
            return *instance;
        }

        /** A person chooses the item in the combo box (its handler runs at once). */
        static void choose (juce::ComboBox& box, const juce::String& itemText)
        {
            for (int i = 0; i < box.getNumItems(); ++i)
                if (box.getItemText (i) == itemText)
                {
                    // A combo box sends no change when the chosen item is already the selected
                    // one, so a test has to start from a different item if it wants the handler to
                    // run.
                    box.setSelectedId (box.getItemId (i), juce::sendNotificationSync);
                    return;
                }
            ADD_FAILURE() << "no item " << itemText;
        }

        /** Clicks the button as a person would; the dialog stays on the desktop until the
            test ends. */
        void click (juce::Component& dialogComponent, juce::Button& button)
        {
            // The holder is made at the first click and kept for later ones, so a test passes the
            // same dialog to all its clicks.
            if (shown == nullptr)
                shown = std::make_unique<KTest::KOnDesktop> (dialogComponent);
            KTest::Kclick (button, button.getLocalBounds().getCentre());
        }

        juce::File settingsFile() const { return appData.KgetAppDataFolder().getChildFile ("Settings.xml"); }

        KSystemSettings& settings() { return KUtility::KgetSystemSettings(); }

        // Members are destroyed in reverse order, so the process state is reset last, after the
        // desktop holder and the temporary folder are gone.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KTemporaryAppData appData;
        std::unique_ptr<KTest::KOnDesktop> shown;
        int savedLevel = 1;
    };

    /** Makes the application look-and-feel for the tests that apply fonts. */
    void makeLookAndFeel()
    {
        KUtility::KinstallLookAndFeelFactory();
        ASSERT_TRUE (KUtility::KcreateLookAndFeels());
    }
}

TEST_F (PreferenceDialog, IntervalCombosShowTheFirstItemAtLeastTheSettingAndStoreTheChosenValue)
{
    // The polling flag picks both the combo box and the setting behind it. The stored values are
    // seconds, also where the item speaks of minutes.
    struct Case { const char* name; bool polling; int stored; const char* shown; const char* chosen; int storedAfter; };
    // A box shows its smallest item that is not below the setting: 5 gives "6 seconds", and 45
    // gives "1 Minute", which is 60. 301 lies above the 300 of "5 Minutes", so nothing is shown,
    // and the same goes for 20 in the offline box.
    const Case cases[] = {
        { "offline 3 exact", false, 3, "3 seconds", "12 seconds", 12 },
        { "offline 5 rounds up", false, 5, "6 seconds", "3 seconds", 3 },
        { "offline 20 above every item", false, 20, "", "6 seconds", 6 },
        { "polling 0 is Disable", true, 0, "Disable", "1 Minute", 60 },
        { "polling 45 rounds up", true, 45, "1 Minute", "5 Minutes", 300 },
        { "polling 301 above every item", true, 301, "", "Disable", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& general = dialog().KgetGeneralScreen();
        // A reference to the setting itself, so the assignment below changes what the screen reads
        // and the later load sees what the screen wrote.
        auto& field = c.polling ? settings().thirdPartyPeriodicRead : settings().offlineTolerance;
        auto& box = c.polling ? general.KgetPollingBox() : general.KgetOfflineBox();
        field = c.stored;
        // Cleared after the direct write, so the flag checked at the end comes from using the
        // dialog.
        settings().modified = false;

        general.KrefreshScreen();
        EXPECT_EQ (juce::String (c.shown), box.getText());
        // A selected ID of 0 means that no item is selected, which must go together with the empty
        // text.
        EXPECT_EQ (juce::String (c.shown).isEmpty(), box.getSelectedId() == 0);

        choose (box, c.chosen);
        EXPECT_EQ (c.storedAfter, field.load());
        EXPECT_TRUE (settings().modified.load());
    }
}

TEST_F (PreferenceDialog, ChoosingTheValueAlreadyStoredLeavesTheSettingsUnmodified)
{
    auto& general = dialog().KgetGeneralScreen();
    settings().offlineTolerance = 5; // shows "6 seconds"
    general.KrefreshScreen();
    settings().modified = false;

    // The flag marks a difference from the stored value and not the mere use of a control.
    choose (general.KgetRegionBox(), "Europe"); // REGION starts at 1, Europe's value
    EXPECT_FALSE (settings().modified.load());

    choose (general.KgetRegionBox(), "China");
    EXPECT_EQ (6, settings().region);
    EXPECT_TRUE (settings().modified.load());
}

TEST_F (PreferenceDialog, ExactMatchCombosShowNoItemForAnUnlistedValue)
{
    // The size flag picks the font size box with its codes; otherwise the stored number is the
    // object count of the simplified drawing box.
    struct Case { const char* name; bool size; int stored; const char* shown; };
    // Unlike the interval boxes, these do not round up: a count of 7 shows nothing although an
    // item for 10 exists. The size codes are not heights, as 5 stands for "Large" and 0 for
    // "Huge".
    const Case cases[] = {
        { "simplified 10", false, 10, "If more than 10 objects selected, use rectangle as object when moving" },
        { "simplified 0", false, 0, "Use full object draw when moving objects." },
        { "simplified 7 unlisted", false, 7, "" },
        { "size code 5", true, 5, "Large" },
        { "size code 0", true, 0, "Huge" },
        { "size code 9 unlisted", true, 9, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& editing = dialog().KgetEditingScreen();
        // The font size is kept per language, so the entry of the current language has to be
        // changed for the screen to show it.
        if (c.size)
            settings().fontSize[(size_t) settings().language] = c.stored;
        else
            settings().editingSimplifyCount = c.stored;

        editing.KrefreshScreen();
        const auto& box = c.size ? editing.KgetSizeBox() : editing.KgetSimplifiedBox();
        EXPECT_EQ (juce::String (c.shown), box.getText());
    }
}

TEST_F (PreferenceDialog, SimplifiedGraphicStoresTheChosenCount)
{
    auto& editing = dialog().KgetEditingScreen();
    // The number in the item's text is the count that gets stored, here 5.
    choose (editing.KgetSimplifiedBox(), "If more than 5 objects selected, use rectangle as object when moving");
    EXPECT_EQ (5, settings().editingSimplifyCount);
    EXPECT_TRUE (settings().modified.load());
}

TEST_F (PreferenceDialog, LogLevelComboSetsTheLoggerButNotTheSettings)
{
    struct Case { const char* name; int level; const char* shown; };
    // A level without an item leaves the box blank instead of showing the nearest one.
    const Case cases[] = {
        { "level 0", 0, "Disable Log" },
        { "level 3", 3, "Log Info" },
        { "level 5 is not offered", 5, "" },
    };
    auto& debug = dialog().KgetDebugScreen();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        gLogLevel = c.level;
        debug.KrefreshScreen();
        EXPECT_EQ (juce::String (c.shown), debug.KgetLevelBox().getText());
    }

    // The chosen level goes straight to the logger as 4. It is not a stored setting, so the flag
    // must stay clear and Done has no reason to write the file because of it.
    settings().modified = false;
    choose (debug.KgetLevelBox(), "Log Debug Message");
    EXPECT_EQ (4, gLogLevel.load());
    EXPECT_FALSE (settings().modified.load());
}

TEST_F (PreferenceDialog, SkipDanteToggleShowsAndHidesTheNoteAtOnce)
{
    auto& d = dialog();
    auto& general = d.KgetGeneralScreen();
    // The general tab is brought to the front, as its toggle is about to be clicked where it lies
    // on the screen.
    d.setCurrentTabIndex (0);
    ASSERT_FALSE (general.KgetDanteNote().isVisible());

    // The toggle writes the setting and updates the note in the same step, without the tab being
    // shown again. The second click below checks the way back.
    click (d, general.KgetSkipDanteToggle());
    EXPECT_TRUE (settings().skipDante);
    EXPECT_TRUE (general.KgetDanteNote().isVisible());
    EXPECT_TRUE (settings().modified.load());

    click (d, general.KgetSkipDanteToggle());
    EXPECT_FALSE (settings().skipDante);
    EXPECT_FALSE (general.KgetDanteNote().isVisible());
}

TEST_F (PreferenceDialog, TogglesWriteTheirSettingsAndAdvanceManagementIsNotStored)
{
    auto& d = dialog();
    d.setCurrentTabIndex (0);
    // This toggle changes the settings in memory but leaves the modified flag alone, so on its own
    // it does not cause the file to be written.
    click (d, d.KgetGeneralScreen().KgetAdvanceToggle());
    EXPECT_TRUE (settings().advanceManagement);
    EXPECT_FALSE (settings().modified.load());

    click (d, d.KgetGeneralScreen().KgetDisplayStartupToggle());
    EXPECT_FALSE (settings().displayStartup); // starts on
    EXPECT_TRUE (settings().modified.load());

    d.setCurrentTabIndex (2);
    // The startup toggle above has set the flag, so it is cleared before the debug toggles are
    // tried.
    settings().modified = false;
    click (d, d.KgetDebugScreen().KgetDspDebugToggle());
    EXPECT_TRUE (settings().logDspDebug);
    click (d, d.KgetDebugScreen().KgetLogToFileToggle());
    EXPECT_TRUE (settings().logToFile.load());
    EXPECT_TRUE (settings().modified.load());
}

TEST_F (PreferenceDialog, LargeAppliedShowsItsPreviewAgainWhenTheTabIsReopened)
{
    // Applying a font changes nothing unless a look-and-feel exists, so it is made before the
    // dialog is used.
    makeLookAndFeel();
    auto& d = dialog();
    d.setCurrentTabIndex (1);
    auto& editing = d.KgetEditingScreen();

    // Choosing a size updates the preview at once, to 16.5 for "Large", but stores nothing yet.
    // Apply then stores code 5.
    choose (editing.KgetSizeBox(), "Large");
    EXPECT_FLOAT_EQ (16.5f, editing.KgetPreviewLabel().getFont().getHeight());
    ASSERT_TRUE (editing.KgetApplyButton().isEnabled());
    settings().modified = false;

    click (d, editing.KgetApplyButton());
    EXPECT_EQ (5, KUtility::KgetLanguageFontSize());
    EXPECT_TRUE (settings().modified.load());

    d.setCurrentTabIndex (0);
    // The preview gets a wrong font while its tab is hidden, so the 16.5 found afterwards can come
    // only from the refresh when the tab is shown again.
    editing.KgetPreviewLabel().setFont (juce::Font (10.0f));
    d.setCurrentTabIndex (1);
    EXPECT_EQ ("Large", editing.KgetSizeBox().getText());
    EXPECT_FLOAT_EQ (16.5f, editing.KgetPreviewLabel().getFont().getHeight());
}

TEST_F (PreferenceDialog, ApplyIsEnabledOnlyWhileTypefaceOrSizeDiffersFromTheStoredOnes)
{
    makeLookAndFeel();
    auto& editing = dialog().KgetEditingScreen();
    // The typeface is stored per language like the size. The refresh makes the screen take this
    // name as the stored one.
    settings().selectedFont[(size_t) settings().language] = "Stored Sans";
    editing.KrefreshScreen();

    struct Case { const char* name; const char* typeface; const char* size; bool enabled; };
    // The cases run in order on the same screen, each starting from the state the previous one
    // left. The last one therefore shows that Apply is disabled again once both values are back,
    // not merely that it starts out disabled.
    const Case cases[] = {
        { "stored typeface and size", "Stored Sans", "Normal", false },
        { "other size", "Stored Sans", "Small", true },
        { "other typeface", "Other Serif", "Normal", true },
        { "back to the stored pair", "Stored Sans", "Normal", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // setText() accepts a name that is not in the list, so the cases do not depend on the
        // fonts installed on the machine.
        editing.KgetFontBox().setText (c.typeface, juce::sendNotificationSync);
        choose (editing.KgetSizeBox(), c.size);
        EXPECT_EQ (c.enabled, editing.KgetApplyButton().isEnabled());
    }
}

TEST_F (PreferenceDialog, FontButtonsChangeNothingWithoutALookAndFeel)
{
    // The fixture makes no look-and-feel, and this test relies on that; the font tests above call
    // makeLookAndFeel() themselves.
    ASSERT_EQ (nullptr, settings().lookAndFeel);
    auto& d = dialog();
    d.setCurrentTabIndex (1);
    auto& editing = d.KgetEditingScreen();
    // A size other than the stored one is chosen so that Apply would have something to store.
    // "Huge" is code 0, so the size still being 1 at the end shows that neither button stored
    // anything.
    choose (editing.KgetSizeBox(), "Huge");
    settings().modified = false;

    click (d, editing.KgetApplyButton());
    click (d, editing.KgetRestoreButton());
    EXPECT_EQ (1, KUtility::KgetLanguageFontSize());
    EXPECT_FALSE (settings().modified.load());
}

TEST_F (PreferenceDialog, DoneWritesTheSettingsFileOnlyWhenModified)
{
    auto& d = dialog();
    d.setCurrentTabIndex (0);

    // Unmodified: no file is written.
    settings().modified = false;
    // The text reads as callback ID 4 with result 0. Done ends the dialog in the same way whether
    // or not a file is written.
    EXPECT_EQ ("R:4=0", KTest::KrunDialogInWindow (d, "System Preference", 4, [&d] {
                  KTest::Kclick (d.KgetDoneButton(), d.KgetDoneButton().getLocalBounds().getCentre());
              }));
    EXPECT_FALSE (settingsFile().existsAsFile());

    // A change, then Done: the file holds the new value and the flag is cleared.
    choose (d.KgetGeneralScreen().KgetOfflineBox(), "12 seconds");
    EXPECT_EQ ("R:4=0", KTest::KrunDialogInWindow (d, "System Preference", 4, [&d] {
                  KTest::Kclick (d.KgetDoneButton(), d.KgetDoneButton().getLocalBounds().getCentre());
              }));
    ASSERT_TRUE (settingsFile().existsAsFile());
    // The attribute name is compared as it is written in the file, spelling included, and its
    // value is in seconds.
    EXPECT_TRUE (settingsFile().loadFileAsString().contains ("OFFLINE_TORANCE=\"12\""));
    EXPECT_FALSE (settings().modified.load());
}

TEST_F (PreferenceDialog, ClosingWithoutDoneLeavesTheFileAsItWas)
{
    settings().offlineTolerance = 6;
    // Writes a file that holds 6, so there is a known content to compare with after the dialog has
    // closed.
    ASSERT_TRUE (KUtility::KsaveSystemSettings());
    const auto before = settingsFile().loadFileAsString();

    auto& d = dialog();
    d.setCurrentTabIndex (0);
    KTest::KrunDialogInWindow (d, "System Preference", 4, [&d] {
        // Item 1 is "3 seconds", so the setting changes from 6 to 3 in memory as soon as it is
        // chosen. Closing the window does not take that back: the value and the flag stay, and
        // just the file keeps its old content.
        d.KgetGeneralScreen().KgetOfflineBox().setSelectedId (1, juce::sendNotificationSync);
        KTest::KcloseWindow (d);
    });

    EXPECT_EQ (3, settings().offlineTolerance);
    EXPECT_TRUE (settings().modified.load());
    EXPECT_EQ (before, settingsFile().loadFileAsString());
}

TEST_F (PreferenceDialog, EachTabRefreshesFromTheSettingsWhenShown)
{
    auto& d = dialog();
    // Setting the tab that is already current does nothing, so another tab is shown first. The
    // settings are then changed behind the dialog's back, and the switch to tab 0 has to pick them
    // up.
    d.setCurrentTabIndex (2);
    settings().offlineTolerance = 12;
    settings().skipDante = true;
    d.setCurrentTabIndex (0);
    EXPECT_EQ ("12 seconds", d.KgetGeneralScreen().KgetOfflineBox().getText());
    EXPECT_TRUE (d.KgetGeneralScreen().KgetDanteNote().isVisible());
    EXPECT_EQ (0, d.KgetCurrentScreenIndex());

    // The same check in the other direction: the debug screen was shown before this change, so its
    // toggle is right only if showing the tab reads the settings again.
    settings().logDspDebug = true;
    d.setCurrentTabIndex (2);
    EXPECT_TRUE (d.KgetDebugScreen().KgetDspDebugToggle().getToggleState());
    EXPECT_EQ (2, d.KgetCurrentScreenIndex());
    EXPECT_TRUE (d.KgetDebugScreen().KgetReleaseNotesLabel().getText().isNotEmpty());
    EXPECT_TRUE (d.KgetDebugScreen().KgetLogFileLabel().getText().endsWith ("/PembraSystem.log"));
}

TEST_F (PreferenceDialog, LayoutFollowsTheDialogWidth)
{
    struct Case { const char* name; int width; int screenWidth; };
    // The screen is 24 pixels narrower than the dialog, 580 - 24 = 556, but not below 430; at 400
    // the subtraction would give 376.
    const Case cases[] = { { "wide", 580, 556 }, { "narrow", 400, 430 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& d = dialog();
        d.setSize (c.width, 420);
        EXPECT_EQ (c.screenWidth, d.KgetGeneralScreen().getWidth());
        // The Done button is centred in the width less 4 pixels: (580 - 4 - 70) / 2 = 253, and 163
        // for the narrow dialog. Its top stays 49 above the lower edge, at 371.
        EXPECT_EQ (juce::Rectangle<int> ((c.width - 4 - 70) / 2, 420 - 49, 70, 30), d.KgetDoneButton().getBounds());
    }
    // dialog() sets the width back to 580 here. The heights differ from one screen to the next and
    // do not follow the dialog's 420.
    EXPECT_EQ (405, dialog().KgetGeneralScreen().getHeight());
    EXPECT_EQ (280, dialog().KgetEditingScreen().getHeight());
    EXPECT_EQ (495, dialog().KgetDebugScreen().getHeight());
}

TEST_F (PreferenceDialog, SnapshotsOfEachTab)
{
    // Turned on so that the note belonging to this toggle is visible in the picture of the general
    // tab.
    settings().skipDante = true;
    auto& d = dialog();
    const char* names[] = { "PreferencesGeneral", "PreferencesLookAndFeel", "PreferencesDebugInfo" };
    for (int tab = 0; tab < 3; ++tab)
    {
        d.setCurrentTabIndex (tab);
        EXPECT_TRUE (KTest::KwriteSnapshot (d, names[tab]).existsAsFile());
    }
}

TEST_F (PreferenceDialog, EveryTextIsWholeInEveryLanguage)
{
    // The dialog takes its texts when it is made, as after a restart in the language. Its
    // captions are as wide as the language needs; German, Simplified Chinese and French are
    // photographed.
    struct Case { int language; const char* name; bool snapshot; };
    const char* tabs[] = { "General", "LookAndFeel", "DebugInfo" };
    const Case cases[] = { { 0, "English", false }, { 1, "SimplifiedChinese", true }, { 2, "TraditionalChinese", false },
                           { 3, "German", true }, { 5, "French", true }, { 6, "Spanish", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A cached dialog would keep the captions of the previous language, so it is released
        // before the language changes and made anew by dialog() below.
        KBaseDialog::KreleaseCachedDialogs();
        KTest::KScopedInterfaceLanguage language (c.language);
        // Shows the note as well, so that its text is among those checked for clipping.
        settings().skipDante = true;
        auto& d = dialog();
        EXPECT_EQ (KUtility::KgetLocalizedText (219), d.KgetDoneButton().getButtonText());
        for (int tab = 0; tab < 3; ++tab)
        {
            d.setCurrentTabIndex (tab);
            if (c.snapshot)
            {
                EXPECT_TRUE (KTest::KwriteSnapshot (d, juce::String ("Preferences") + tabs[tab] + "-" + c.name).existsAsFile());
            }
            // The data and log file paths, this test's long temporary folder, show their end.
            const auto clipped = KTest::KfindClippedTexts (d);
            // On failure the message lists the tab and the clipped texts, as the trace names just
            // the language.
            EXPECT_TRUE (clipped.isEmpty()) << tabs[tab] << ":\n" << clipped.joinIntoString ("\n");
        }
        // Released while the language is still in force, since the scoped language ends with the
        // loop body.
        KBaseDialog::KreleaseCachedDialogs();
    }
}

// The log file's and the data folder's paths show whole where they fit, else their end after
// an ellipsis with the whole path as the tooltip: before, an ordinary home folder showed as
// "/home/.../VostraConsole/P..." on the Debug Info page.
TEST_F (PreferenceDialog, PathsShowTheirEndAndTheWholePathAsTooltip)
{
    struct Case { int language; const char* name; int width; const char* folder; };
    // The cases vary what competes for the room: longer captions in German, a longer path and a
    // wider dialog. At a width of 1000 the paths have to fit completely.
    const Case cases[] = {
        { 0, "English, an ordinary home folder", 580, "/home/anna/.config/VostraConsole" },
        { 3, "German, an ordinary home folder", 580, "/home/anna/.config/VostraConsole" },
        { 3, "German, a long folder", 580, "/home/anna.maria.schneider-lindqvist/.config/VostraConsole" },
        { 0, "English, the dialog widened", 1000, "/home/anna/.config/VostraConsole" },
        { 3, "German, the dialog widened", 1000, "/home/anna/.config/VostraConsole" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KBaseDialog::KreleaseCachedDialogs();
        KTest::KScopedInterfaceLanguage language (c.language);
        // Set before the dialog is made and its tabs are shown, because the labels take the path
        // from the settings at that time.
        settings().appDataFolder = c.folder;
        auto& d = dialog();
        d.setSize (c.width, 420);
        // Both tabs with a path are shown once, so that both labels are refreshed at the current
        // width. The debug label is checked below although its tab is no longer in front.
        d.setCurrentTabIndex (2);
        d.setCurrentTabIndex (0);

        // Holds the label by reference, as its text and tooltip are read from the live component.
        struct Shown { const char* what; KPathLabel& label; juce::String path; };
        const Shown shown[] = {
            { "log file", d.KgetDebugScreen().KgetLogFileLabel(), juce::String (c.folder) + "/PembraSystem.log" },
            { "data folder", d.KgetGeneralScreen().KgetDataFolderLabel(), c.folder },
        };
        for (const auto& s : shown)
        {
            SCOPED_TRACE (s.what);
            const auto text = s.label.getText();
            EXPECT_EQ (s.path, s.label.getTooltip());
            // The ellipsis is a single character, so substring (1) leaves the part that was kept,
            // and that part must be the exact end of the path. A text cut in the middle or at its
            // end would fail.
            EXPECT_TRUE (text == s.path || (text.startsWithChar (KPathLabel::kEllipsis) && s.path.endsWith (text.substring (1)))) << text;
            EXPECT_TRUE (KTest::KfindClippedTexts (s.label, KTest::KTextFit::unsqueezed).isEmpty()) << text;
            if (c.width >= 1000)
            {
                EXPECT_EQ (s.path, text) << "a wide dialog shows the whole path";
            }
        }
        // However much is cut, the file name and the folder directly above it must remain
        // readable.
        EXPECT_TRUE (d.KgetDebugScreen().KgetLogFileLabel().getText().endsWith ("/VostraConsole/PembraSystem.log"));
        KBaseDialog::KreleaseCachedDialogs();
    }
}

TEST_F (PreferenceDialog, AdvanceManagementIsAnInterfaceText)
{
    KTest::KScopedInterfaceLanguage german (3);
    auto& screen = dialog().KgetGeneralScreen();
    const auto caption = KUtility::KgetLocalizedText (1003);
    // Makes sure the German text differs from the English one; otherwise a caption fixed in
    // English would pass the search below.
    EXPECT_NE (juce::String ("Advance Management"), caption);
    bool found = false;
    // The caption label is looked for among the screen's direct children by its text.
    for (auto* child : screen.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            found = found || label->getText() == caption;
    EXPECT_TRUE (found);
    // The German dialog must not stay cached for later use, so it goes before the scoped language
    // ends.
    KBaseDialog::KreleaseCachedDialogs();
}

TEST_F (PreferenceDialog, CaptionColumnsWidenOnlyWhereACaptionNeedsIt)
{
    // English keeps the 120-pixel captions of the general box, whose controls stay at 190; the
    // offline interval's caption needs a wider column in the network box. French needs one in
    // both. The controls keep their right edge.
    struct Case { int language; bool widerGeneral; bool widerNetwork; };
    // Greater than 190 means that the caption column has grown and pushed the control's left edge
    // to the right.
    for (const auto& c : { Case { 0, false, true }, Case { 5, true, true } })
    {
        SCOPED_TRACE (c.language);
        KBaseDialog::KreleaseCachedDialogs();
        KTest::KScopedInterfaceLanguage language (c.language);
        auto& general = dialog().KgetGeneralScreen();
        const auto& region = general.KgetRegionBox();
        const auto& offline = general.KgetOfflineBox();
        EXPECT_EQ (c.widerGeneral, region.getX() > 190) << region.getX();
        EXPECT_EQ (c.widerNetwork, offline.getX() > 190) << offline.getX();
        // The right edge is fixed at 70 pixels from the screen's own, 556 - 70 = 486 here, so a
        // wider caption makes the control narrower instead of moving it out of line.
        EXPECT_EQ (general.getWidth() - 70, region.getRight());
        EXPECT_EQ (general.getWidth() - 70, offline.getRight());
        KBaseDialog::KreleaseCachedDialogs();
    }
}
