/*
 * Checks how the preset detail table turns a list of module values into cell texts, what it does
 * with cells outside its range, what a project without DSP devices lists, and how the dialog lays
 * itself out. The tests take the shared dialog from KgetInstance, and all but the layout one fill
 * its screen through KshowEntries before reading anything back. The fixture owns the four sample
 * entries and drops the cached dialogs after each test.
 */
#include "foundation/KLocalizedText.h"
#include "model/modules/KModulePresetValue.h"
#include "project/KProjectContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KSnapshot.h"
#include "ui/dialogs/KConsolePresetDetailDialog.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    std::unique_ptr<KModulePresetValue> detailEntry (const char* device, const char* module, int channel, int aux,
                                                     const char* parameter, const char* value)
    {
        auto entry = std::make_unique<KModulePresetValue>();
        entry->deviceName = device;
        entry->moduleName = module;
        entry->channel = channel;
        entry->aux = aux;
        entry->parameterName = parameter;
        entry->displayText = value;
        return entry;
    }

    class PresetDetails : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Channel and aux are zero-based here and shown one higher, so 0 reads as 1 and aux 2
            // as 3. Both -1 and 255 mean that there is none. The order matters too, because a name
            // is left blank only when it repeats the row above.
            made.push_back (detailEntry ("DSP A", "Mixer", 0, -1, "Gain", "-6.0 dB"));
            made.push_back (detailEntry ("DSP A", "Mixer", 1, 2, "Mute", "On"));
            made.push_back (detailEntry ("DSP A", "EQ", 255, 0, "Freq", "1000 Hz"));
            made.push_back (detailEntry ("DSP B", "EQ", 3, -1, "Freq", "80 Hz"));
            for (auto& e : made)
                entries.add (e.get());
        }

        // GoogleTest calls this before the fixture's members are destroyed, so the dialogs are
        // released while the entries they were given still exist.
        void TearDown() override { KBaseDialog::KreleaseCachedDialogs(); }

        // Owns the values, while the list below gets raw pointers to them. Members are destroyed
        // in reverse order, so the owner goes last.
        std::vector<std::unique_ptr<KModulePresetValue>> made;
        KModulePreset::ValueList entries;
    };
}

TEST_F (PresetDetails, NamesShowOncePerModuleAndMissingChannelsReadNA)
{
    auto& screen = KConsolePresetDetailDialog::KgetInstance()->KgetScreen();
    screen.KshowEntries (entries);
    ASSERT_EQ (4, screen.getNumRows());

    const juce::String na = KUtility::KgetLocalizedText (551);
    // The third row blanks the device but names the new module. The fourth repeats "EQ" from the
    // row above and still shows it, because a change of device starts the module names afresh.
    const juce::StringArray expected[] = {
        { "DSP A", "Mixer", "1", na, "Gain", "-6.0 dB" },
        { "", "", "2", "3", "Mute", "On" },
        { "", "EQ", na, "1", "Freq", "1000 Hz" },
        { "DSP B", "EQ", "4", na, "Freq", "80 Hz" },
    };
    for (int row = 0; row < 4; ++row)
    {
        juce::StringArray cells;
        for (int column = 1; column <= 6; ++column)
            cells.add (screen.KgetCellText (row, column));
        EXPECT_EQ (expected[row], cells) << "row " << row;
    }

    auto& header = screen.KgetTable().getHeader();
    ASSERT_EQ (6, header.getNumColumns (false));
    EXPECT_EQ ("Device", header.getColumnName (1));
    EXPECT_EQ (180, header.getColumnWidth (2));
    EXPECT_EQ (120, header.getColumnWidth (6));
}

TEST_F (PresetDetails, CellsOutsideTheTableStayEmptyAndAreLogged)
{
    auto& screen = KConsolePresetDetailDialog::KgetInstance()->KgetScreen();
    screen.KshowEntries (entries);
    KTest::KLogCapture log;
    juce::Image image (juce::Image::ARGB, 50, 20, true);
    juce::Graphics g (image);

    // Valid rows are 0 to 3 and valid columns 1 to 6, so row 4 and column 7 are the first ones
    // past each end.
    screen.paintCell (g, 4, 1, 50, 20, false);
    EXPECT_TRUE (log.Kcontains ("KConsolePresetDetailScreen::paintCell: Invalid row number"));
    screen.paintCell (g, 0, 7, 50, 20, false);
    EXPECT_TRUE (log.Kcontains ("KConsolePresetDetailScreen::paintCell: Invalid Column ID"));
    EXPECT_EQ (juce::String(), screen.KgetCellText (0, 0));
}

TEST_F (PresetDetails, AProjectWithoutDSPDevicesListsNothing)
{
    KProjectContainer project;
    auto& screen = KConsolePresetDetailDialog::KgetInstance()->KgetScreen();
    screen.KshowEntries (entries);
    // The screen already holds four entries, so a count of zero shows that activation replaced
    // them.
    screen.KactivateScreen (&project, 0);
    EXPECT_EQ (0, screen.getNumRows());
}

TEST_F (PresetDetails, TheDialogKeepsTheTableInsideItsScrollWindow)
{
    auto* dialog = KConsolePresetDetailDialog::KgetInstance();
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 760, 580), dialog->getLocalBounds());
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 756, 526), dialog->KgetScrollWindow().getBounds());
    // The screen is 20 narrower than the scroll window: 756 - 20 = 736. At a dialog width of 700
    // the same sum gives 676, yet 680 is expected, so the screen stops shrinking there. The table
    // keeps a margin of 10 on both sides: 680 - 20 = 660.
    EXPECT_EQ (736, dialog->KgetScreen().getWidth());
    EXPECT_EQ (juce::Rectangle<int> (345, 541, 70, 30), dialog->KgetOkButton().getBounds());
    dialog->setSize (700, 500);
    EXPECT_EQ (680, dialog->KgetScreen().getWidth());
    EXPECT_EQ (juce::Rectangle<int> (10, 10, 660, 510), dialog->KgetScreen().KgetTable().getBounds());
}
