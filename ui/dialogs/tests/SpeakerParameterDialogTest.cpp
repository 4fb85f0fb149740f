/*
 * Tests the speaker parameter dialog in its two modes: saving the names of ticked output channels
 * to a .spa file, and listing a file's entries so that they can be loaded into a processor. File
 * choosers and message boxes are answered from a script. During an import the dialog sends the
 * device a mute value of 1 and afterwards 0; the fixture replaces that sender with one that
 * appends to a list, to which some tests also add the boxes shown, so one comparison checks the
 * order of both. The dialog is a single cached instance that changes mode when requested again.
 */
#include "dsp/KControlDSPData.h"
#include "foundation/KSystemSettings.h"
#include "pages/KControlTextBoxComponent.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/dialogs/KSpeakerParameterDialog.h"

#include <gtest/gtest.h>

namespace
{
    // In hexadecimal without leading zeros this reads 100020003, the prefix of the recorded
    // bracket events.
    constexpr juce::uint64 kProcessor = 0x0000000100020003ull;

    /** A channel preset with three stored output channels that hold only their names. */
    juce::String threeEntryPreset()
    {
        juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PEMBRA_CHANNEL_PRESET>\n  <IO MARK=\"1\">\n");
        // Names are stored as the hexadecimal codes of their characters: 53 75 62 stands for S, u,
        // b. The import must decode them before it lists them.
        const char* const names[] = { "4c 65 66 74", "52 69 67 68 74", "53 75 62" }; // Left, Right, Sub
        // Channels are numbered from 0 in the file, while the dialog's rows count from 1.
        for (int k = 0; k < 3; ++k)
            text << "    <CHANNEL MARK=\"" << k << "\" NAME=\"" << k << "\">\n"
                 << "      <FUNCTION MARK=\"16\" INDEX=\"0\" FACTORY=\"1\">\n"
                 << "        <DSP_CONTROL CH=\"" << k << "\" PARAMETER_TYPE=\"1\" V=\"" << names[k] << "\"/>\n"
                 << "      </FUNCTION>\n    </CHANNEL>\n";
        return text + "  </IO>\n</PEMBRA_CHANNEL_PRESET>\n";
    }

    // The processor is a member, and the cached dialog is given its address. TearDown therefore
    // releases the dialog while the processor still exists.
    class SpeakerParameterDialog : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            KControlViews::KregisterConstructors();
            // The tests count on eight outputs for rows, labels and combo entries, so a different
            // number stops them here.
            ASSERT_EQ (8, processor.KgetOutNum());
            previousFolder = KUtility::KgetSystemSettings().lastBrowseFolder;
            KUtility::KgetSystemSettings().lastBrowseFolder = appData.KgetHome();
            // The sender is static but this lambda captures the fixture, so TearDown must remove
            // it before the fixture is destroyed.
            KSpeakerParameterDialog::KsetLoadBracketSender ([this] (juce::uint64 device, const juce::String& value)
            {
                brackets.add (juce::String::toHexString ((juce::int64) device) + "=" + value);
                return true;
            });
        }

        void TearDown() override
        {
            KBaseDialog::KreleaseCachedDialogs();
            KSpeakerParameterDialog::KsetLoadBracketSender (nullptr);
            KUtility::KgetSystemSettings().lastBrowseFolder = previousFolder;
        }

        void click (juce::Button& button)
        {
            KTest::Kclick (button, button.getLocalBounds().getCentre());
        }

        // Joins ID and text, as in "1:Channel 1", so that one comparison covers the IDs, the texts
        // and their order.
        juce::StringArray comboItems (const juce::ComboBox& combo) const
        {
            juce::StringArray items;
            for (int i = 0; i < combo.getNumItems(); ++i)
                items.add (juce::String (combo.getItemId (i)) + ":" + combo.getItemText (i));
            return items;
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KScopedCoreObjects coreObjects;
        KTest::KTemporaryAppData appData;
        juce::File previousFolder;
        KControlDSPData processor;
        KTest::KScriptedDialogAnswerer answers;
        juce::StringArray brackets;
    };
}

TEST_F (SpeakerParameterDialog, SaveModeListsEveryOutputWithItsLiveNameBox)
{
    auto* dialog = KSpeakerParameterDialog::KgetInstance (&processor, KSpeakerParameterDialog::saveMode, kProcessor);

    // Both counts are asserted because the loop below indexes the lists up to 7.
    ASSERT_EQ (8, dialog->KgetChannelToggles().size());
    ASSERT_EQ (8, dialog->KgetNameBoxes().size());
    juce::StringArray labels;
    // The shown components include other widgets, so the channel captions are picked out by type
    // and by their "Ch " prefix.
    for (auto* component : dialog->KgetShownComponents())
        if (auto* label = dynamic_cast<juce::Label*> (component); label != nullptr && label->getText().startsWith ("Ch "))
            labels.add (label->getText());
    EXPECT_EQ (juce::StringArray ({ "Ch 1:", "Ch 2:", "Ch 3:", "Ch 4:", "Ch 5:", "Ch 6:", "Ch 7:", "Ch 8:" }), labels);
    for (int k = 0; k < 8; ++k)
    {
        SCOPED_TRACE (k);
        auto* box = dialog->KgetNameBoxes()[k]->KgetControl();
        ASSERT_NE (nullptr, box);
        EXPECT_EQ (4, box->KgetValueType());
        EXPECT_EQ (3, box->KgetHexConversion());
        // Ties each name box to the device ID given to the dialog, which is what makes the names
        // live.
        EXPECT_EQ (kProcessor, box->KgetParameterDeviceID (0));
        EXPECT_FALSE (dialog->KgetChannelToggles()[k]->getToggleState());
        // Rows are 40 pixels apart: the first toggle is at y = 60 and the eighth at y = 340.
        EXPECT_EQ (juce::Rectangle<int> (395, 60 + 40 * k, 25, 30), dialog->KgetChannelToggles()[k]->getBounds());
    }
    EXPECT_FALSE (dialog->KgetImportButton().isVisible());
    EXPECT_EQ (juce::Rectangle<int> (510, 80, 100, 30), dialog->KgetApplyButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (510, 130, 100, 30), dialog->KgetExitButton().getBounds());
    dialog->setSize (650, 400);
    KTest::KwriteSnapshot (*dialog, "speaker-parameters-save");
}

TEST_F (SpeakerParameterDialog, SaveWritesTheTickedChannelsAndWarnsWhenTheFileIsNotWritten)
{
    // The stored count of -1 marks the row whose file is not read back, because that row ends
    // after its warning has been checked.
    struct Case { const char* name; std::vector<int> ticked; bool blocked; int storedChannels; };
    const Case cases[] {
        { "none ticked", {}, false, 0 },
        { "two ticked", { 1, 6 }, false, 2 },
        { "target is a folder", { 0 }, true, -1 },
    };
    auto* dialog = KSpeakerParameterDialog::KgetInstance (&processor, KSpeakerParameterDialog::saveMode, kProcessor);
    KTest::KOnDesktop shown (*dialog);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new answerer for each row starts with an empty log, so the save chooser is at index 0
        // every time.
        KTest::KScriptedDialogAnswerer scripted;
        dialog->KactivateDialog (kProcessor, &processor, KSpeakerParameterDialog::saveMode);
        for (int k : c.ticked)
            click (*dialog->KgetChannelToggles()[k]);
        const auto target = appData.KgetHome().getChildFile (juce::String (c.name).replace (" ", "-") + ".spa");
        if (c.blocked)
        {
            // Creating a file inside also creates the target as its parent folder. Because that
            // folder is not empty, a plain delete cannot clear it out of the way either.
            ASSERT_TRUE (target.getChildFile ("inside").create().wasOk());
        }
        scripted.KaddAnswer (0, target.getFullPathName());

        click (dialog->KgetApplyButton());

        ASSERT_GE (scripted.KgetRequests().size(), 1u);
        EXPECT_EQ (KDialogKind::saveFile, scripted.KgetRequests()[0].kind);
        EXPECT_EQ ("*.spa", scripted.KgetRequests()[0].filePatterns);
        if (c.blocked)
        {
            ASSERT_EQ (2u, scripted.KgetRequests().size());
            EXPECT_EQ (KDialogKind::warningOkCancel, scripted.KgetRequests()[1].kind);
            EXPECT_EQ ("Failed to save speaker parameters.\n\nThe file cannot be written: it is no regular file, but a folder, a pipe "
                       "or a device.\n" + target.getFullPathName(),
                       scripted.KgetRequests()[1].message);
            continue;
        }
        EXPECT_EQ (1u, scripted.KgetRequests().size()) << "a written file needs no message";
        juce::Array<int> channels;
        juce::StringArray names;
        // Reads the file back through the processor's own loader. With nothing ticked it returns
        // 0, so an export without channels still leaves a file that can be read.
        EXPECT_EQ (c.storedChannels, processor.KloadSpeakParameterIO (target, channels, names));
        juce::Array<int> expected;
        for (int k : c.ticked)
            expected.add (k);
        // Channels are stored from 0, so the toggles at 1 and 6, labelled Ch 2 and Ch 7, come back
        // as 1 and 6.
        EXPECT_EQ (expected, channels);
    }
}

TEST_F (SpeakerParameterDialog, ImportListsTheFileEntriesAndLoadsInsideTheBracket)
{
    auto* dialog = KSpeakerParameterDialog::KgetInstance (&processor, KSpeakerParameterDialog::importMode, kProcessor);
    KTest::KOnDesktop shown (*dialog);
    const auto preset = appData.KgetHome().getChildFile ("three.spa");
    ASSERT_TRUE (preset.replaceWithText (threeEntryPreset()));

    // Cancelled: nothing listed.
    click (dialog->KgetImportButton());
    EXPECT_TRUE (dialog->KgetImportCombos().isEmpty());

    // The first click had no answer queued, which counts as a cancelled chooser; this one supplies
    // the file.
    answers.KaddAnswer (0, preset.getFullPathName());
    click (dialog->KgetImportButton());

    ASSERT_EQ (3, dialog->KgetImportCombos().size());
    juce::StringArray rows;
    for (auto* label : dialog->KgetImportRowLabels())
        rows.add (label->getText());
    // Each entry contributes two labels, its number and then its decoded name, so three entries
    // make six texts.
    EXPECT_EQ (juce::StringArray ({ "1", "Left", "2", "Right", "3", "Sub" }), rows);
    juce::StringArray channels;
    for (int k = 1; k <= 8; ++k)
        channels.add (juce::String (k) + ":Channel " + juce::String (k));
    for (auto* combo : dialog->KgetImportCombos())
    {
        EXPECT_EQ (channels, comboItems (*combo));
        // ID 0 means that nothing is selected, so no entry has a target until the user chooses
        // one. That is why the import targets below are three zeros.
        EXPECT_EQ (0, combo->getSelectedId());
    }
    EXPECT_EQ (preset.getFullPathName(), dialog->KgetImportFilePath());
    EXPECT_EQ (preset.getParentDirectory(), KUtility::KgetSystemSettings().lastBrowseFolder);

    // The box is shown while the device is muted; the unmute follows it.
    const auto asked = answers.KgetRequests().size();
    // Set after the chooser has been answered, so only the box that follows Apply is added to the
    // list of sent values.
    answers.KsetWhileAsked ([this] (const KDialogRequest& request) { brackets.add ("box: " + request.message); });
    click (dialog->KgetApplyButton());

    EXPECT_EQ ((juce::Array<int> { 0, 0, 0 }), dialog->KgetImportTargets());
    ASSERT_EQ (asked + 1, answers.KgetRequests().size());
    EXPECT_EQ (KDialogKind::information, answers.KgetRequests().back().kind);
    // Mute, box, unmute: the closing 0 is sent once the box has returned, not as soon as the load
    // is done.
    EXPECT_EQ (juce::StringArray ({ "100020003=1", "box: Successfully imported speaker parameters.", "100020003=0" }), brackets);
}

TEST_F (SpeakerParameterDialog, ImportOfAnUnreadableFileListsNothingAndApplyDoesNothing)
{
    auto* dialog = KSpeakerParameterDialog::KgetInstance (&processor, KSpeakerParameterDialog::importMode, kProcessor);
    KTest::KOnDesktop shown (*dialog);
    const auto broken = appData.KgetHome().getChildFile ("broken.spa");
    // The text breaks off inside a tag, so it cannot be parsed as XML.
    ASSERT_TRUE (broken.replaceWithText ("<PEMBRA_CHANNEL_PRESET><IO MARK"));
    answers.KaddAnswer (0, broken.getFullPathName());
    click (dialog->KgetImportButton());
    EXPECT_TRUE (dialog->KgetImportCombos().isEmpty());

    // Counted after the import click, so that whatever the failed import itself asked is left out
    // and the comparison concerns Apply alone.
    const auto asked = answers.KgetRequests().size();
    click (dialog->KgetApplyButton());
    EXPECT_EQ (asked, answers.KgetRequests().size());
    // With no entries listed, Apply must not even mute the device.
    EXPECT_TRUE (brackets.isEmpty());
}

TEST_F (SpeakerParameterDialog, SwitchingModesMovesTheButtonsAndClearsTheRows)
{
    const auto preset = appData.KgetHome().getChildFile ("three.spa");
    ASSERT_TRUE (preset.replaceWithText (threeEntryPreset()));
    auto* dialog = KSpeakerParameterDialog::KgetInstance (&processor, KSpeakerParameterDialog::importMode, kProcessor);
    KTest::KOnDesktop shown (*dialog);
    answers.KaddAnswer (0, preset.getFullPathName());
    click (dialog->KgetImportButton());
    // Rows have to exist before the switch, or finding none afterwards would prove nothing.
    ASSERT_EQ (3, dialog->KgetImportCombos().size());
    KTest::KwriteSnapshot (*dialog, "speaker-parameters-import");

    struct Step { int mode; bool importShown; juce::Rectangle<int> apply, exit; };
    // Leaves import mode and comes back. Apply moves from (470, 120) to (510, 80) and back again,
    // and Exit stays 50 pixels below it in both modes.
    const Step steps[] {
        { KSpeakerParameterDialog::saveMode, false, { 510, 80, 100, 30 }, { 510, 130, 100, 30 } },
        { KSpeakerParameterDialog::importMode, true, { 470, 120, 100, 30 }, { 470, 170, 100, 30 } },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.mode);
        // Requesting the dialog with another mode returns the same object already switched, so
        // pointers held by a caller stay valid.
        EXPECT_EQ (dialog, KSpeakerParameterDialog::KgetInstance (&processor, step.mode, kProcessor));
        EXPECT_EQ (step.mode, dialog->KgetMode());
        EXPECT_EQ (step.importShown, dialog->KgetImportButton().isVisible());
        EXPECT_EQ (step.apply, dialog->KgetApplyButton().getBounds());
        EXPECT_EQ (step.exit, dialog->KgetExitButton().getBounds());
        // Checked in both steps: returning to import mode does not bring back the rows listed
        // earlier, although the file path is kept.
        EXPECT_TRUE (dialog->KgetImportCombos().isEmpty());
    }
    EXPECT_TRUE (dialog->KgetNameBoxes().isEmpty());
    EXPECT_EQ (preset.getFullPathName(), dialog->KgetImportFilePath()) << "an activation keeps the last file";
}

TEST_F (SpeakerParameterDialog, ImportReportsALoadThatFailsAndStillClosesTheBracket)
{
    // Events in order: the mute values sent and the boxes shown.
    struct Case { const char* name; bool service; juce::StringArray events; };
    // The row without a sender must stay last, because it removes the sender and nothing in this
    // test installs it again.
    const Case cases[] {
        { "with a device service", true, { "100020003=1", "box: Failed to import speaker parameters.", "100020003=0" } },
        { "without one", false, { "box: Failed to import speaker parameters." } },
    };
    auto* dialog = KSpeakerParameterDialog::KgetInstance (&processor, KSpeakerParameterDialog::importMode, kProcessor);
    KTest::KOnDesktop shown (*dialog);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        brackets.clear();
        if (! c.service)
            KSpeakerParameterDialog::KsetLoadBracketSender (nullptr);
        const auto preset = appData.KgetHome().getChildFile ("gone.spa");
        // Written anew for each row, since the row before deleted it.
        ASSERT_TRUE (preset.replaceWithText (threeEntryPreset()));
        KTest::KScriptedDialogAnswerer scripted;
        scripted.KaddAnswer (0, preset.getFullPathName());
        scripted.KsetWhileAsked ([this] (const KDialogRequest& request) {
            // This answerer also sees the file chooser, so the filter keeps that request out of
            // the events.
            if (request.kind == KDialogKind::warningOkCancel)
                brackets.add ("box: " + request.message);
        });
        click (dialog->KgetImportButton());
        ASSERT_EQ (3, dialog->KgetImportCombos().size());
        // The rows were already read from the file, and deleting it now makes the load fail at
        // Apply. Apply therefore has to open the file again instead of using what was listed.
        ASSERT_TRUE (preset.deleteFile());

        click (dialog->KgetApplyButton());

        // Exactly the chooser and the warning, so no success message follows the failed load.
        ASSERT_EQ (2u, scripted.KgetRequests().size());
        EXPECT_EQ (KDialogKind::warningOkCancel, scripted.KgetRequests()[1].kind);
        EXPECT_EQ ("Failed to import speaker parameters.", scripted.KgetRequests()[1].message);
        EXPECT_EQ (c.events, brackets) << "the device stays muted until the warning is closed";
    }
}
