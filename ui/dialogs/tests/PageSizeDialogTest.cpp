/*
 * Checks the dialog for choosing a control page's size, either from a list of presets or as a
 * custom width and height. A test activates the dialog with a size and the preset lists, then acts
 * on the combo box, the fields or the buttons, and reads the result through KgetSize(). Choosing a
 * preset locks the two fields; choosing the custom entry unlocks them. For tests about ending the
 * dialog, pageSizeRunInWindow() runs it in a window and returns the callback that was heard.
 */
#include "tests/support/KDialogResultRecorder.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KAsyncControlPageSizeDialog.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KAsyncDialog.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // The names, widths and heights are parallel lists, so an index must describe the same preset
    // in all three. A preset's item ID is its index plus one: index 1, 1024 by 768, is item 2. The
    // custom entry has ID 10000.
    const juce::StringArray pageSizeNames { "800 x 480", "1024 x 768" };
    const juce::Array<int> pageSizeWidths { 800, 1024 };
    const juce::Array<int> pageSizeHeights { 480, 768 };

    // Keeps the order of the box, so a comparison also shows that the custom entry comes last.
    juce::Array<int> pageSizeItemIDs (juce::ComboBox& box)
    {
        juce::Array<int> ids;
        for (int i = 0; i < box.getNumItems(); ++i)
            ids.add (box.getItemId (i));
        return ids;
    }

    juce::String pageSizeText (KAsyncControlPageSizeDialog& dialog)
    {
        // Starting from -1 makes it visible if KgetSize() leaves a value unwritten, as the tests
        // expect no negative size.
        int w = -1, h = -1;
        dialog.KgetSize (w, h);
        return juce::String (w) + "x" + juce::String (h);
    }

    class PageSizeDialog : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            KUtility::KclearModalDialogResultListeners();
            dialog = KAsyncControlPageSizeDialog::KgetInstance();
            // Activation is not relied on to size the dialog, so it gets its default bounds here;
            // the layout test checks them as 350 by 180.
            dialog->KsetDefaultSize();
        }

        void TearDown() override
        {
            // Entries in the combo box survive a new activation of the same instance, so the
            // cached dialog is released to keep one test's presets out of the next.
            KBaseDialog::KreleaseCachedDialogs();
            KUtility::KclearModalDialogResultListeners();
        }

        /** Launches the dialog as the editor does (callback ID 101), lets the action end it
            and answers what the receiver heard ("" when nothing). */
        juce::String pageSizeRunInWindow (const std::function<void()>& action)
        {
            return KTest::KrunDialogInWindow (*dialog, "Resize Control Page", 101, action);
        }

        KAsyncControlPageSizeDialog* dialog = nullptr;
    };
}

TEST_F (PageSizeDialog, ActivationSelectsTheMatchingPresetOrTheCustomSize)
{
    // The items are the expected IDs in box order, selected is 0 when no entry is selected, and
    // editable stands for both the custom state and the enabled fields.
    struct Case
    {
        const char* what;
        int width, height, count;
        juce::StringArray names;
        bool allowCustom;
        juce::Array<int> items;
        int selected;
        bool editable;
    };

    // A preset matches when width and height agree at the same index. 1024 by 480 takes its width
    // from the second preset and its height from the first, so it counts as custom. The unnamed
    // preset leaves out item 1 without renumbering the other, which stays item 2. Matching the
    // unnamed one therefore selects nothing, yet still locks the fields.
    const Case cases[] = {
        { "the second preset matches: locked fields", 1024, 768, 2, pageSizeNames, true, { 1, 2, 10000 }, 2, false },
        { "no preset matches, custom allowed", 900, 700, 2, pageSizeNames, true, { 1, 2, 10000 }, 10000, true },
        { "no preset matches, custom not allowed: nothing selected", 900, 700, 2, pageSizeNames, false, { 1, 2 }, 0, false },
        { "width alone matching is no match", 1024, 480, 2, pageSizeNames, true, { 1, 2, 10000 }, 10000, true },
        { "an unnamed preset has no item, yet matching it locks the fields", 800, 480, 2, { "", "1024 x 768" }, true, { 2, 10000 }, 0, false },
        { "a count beyond the lists reads only the lists", 1024, 768, 7, pageSizeNames, false, { 1, 2 }, 2, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dialog->KactivateDialog (c.width, c.height, c.count, c.names, pageSizeWidths, pageSizeHeights, c.allowCustom);

        EXPECT_EQ (c.items, pageSizeItemIDs (dialog->KgetSizeBox()));
        EXPECT_EQ (c.selected, dialog->KgetSizeBox().getSelectedId());
        EXPECT_EQ (c.editable, dialog->KisCustomSize());
        // The fields show the size given at activation in all cases, even when neither a preset
        // nor the custom entry is selected.
        EXPECT_EQ (juce::String (c.width), dialog->KgetWidthField().getText());
        EXPECT_EQ (juce::String (c.height), dialog->KgetHeightField().getText());
        EXPECT_EQ (juce::String (c.width) + "x" + juce::String (c.height), pageSizeText (*dialog));

        // The background tells the user whether a field can be edited: light when it can, grey
        // when it is locked.
        const auto colour = juce::Colour (c.editable ? 0xffeeeeee : 0xff9a9a9a);
        for (auto* field : { &dialog->KgetWidthField(), &dialog->KgetHeightField() })
        {
            EXPECT_EQ (c.editable, field->isEnabled());
            EXPECT_EQ (colour, field->findColour (juce::TextEditor::backgroundColourId));
        }
    }
}

TEST_F (PageSizeDialog, WithoutPresetsTheComboBoxKeepsThePreviousActivationsEntries)
{
    dialog->KactivateDialog (1024, 768, 2, pageSizeNames, pageSizeWidths, pageSizeHeights, true);
    ASSERT_EQ (2, dialog->KgetSizeBox().getSelectedId());
    // getItemText() takes a position counted from 0, so 2 is the third entry, the custom one, and
    // not the item with ID 2.
    EXPECT_EQ ("Custom Defined Size", dialog->KgetSizeBox().getItemText (2));

    // With a count of 0 the box is left alone: its entries and its selection, item 2, still come
    // from the first activation. The size and the fields do follow the new call, and the fields
    // are editable because no preset matches.
    dialog->KactivateDialog (640, 360, 0, {}, {}, {}, true);
    EXPECT_EQ ((juce::Array<int> { 1, 2, 10000 }), pageSizeItemIDs (dialog->KgetSizeBox()));
    EXPECT_EQ (2, dialog->KgetSizeBox().getSelectedId());
    EXPECT_TRUE (dialog->KgetWidthField().isEnabled());
    EXPECT_EQ ("640", dialog->KgetWidthField().getText());
    EXPECT_EQ ("640x360", pageSizeText (*dialog));

    // A preset chosen now is out of the new (empty) list: the size stays.
    dialog->KgetSizeBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ ("640x360", pageSizeText (*dialog));
    // The fields are locked by the choice of a preset entry, even though that entry had no size to
    // give.
    EXPECT_FALSE (dialog->KgetWidthField().isEnabled());
}

TEST_F (PageSizeDialog, ASizeTextIsDigitsOnlyBetween200And3000)
{
    struct Case
    {
        const char* text;
        bool valid;
    };

    // The value is judged, not the length of the text: "0200" is 200, and a long run of zeros
    // before 1000 is still 1000. The long run of nines is there because it does not fit an int and
    // must not wrap round into the range. A sign, a space or a decimal point makes a text invalid
    // even when its number would be in range.
    const Case cases[] = {
        { "199", false }, { "200", true }, { "3000", true }, { "3001", false }, { "12a", false }, { "", false },
        { "0200", true }, { "-300", false }, { " 300", false }, { "300.0", false }, { "+300", false },
        { "99999999999999999999", false }, { "0000000000000000001000", true }, { "0", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // This is a static check, so the cases need no activated dialog.
        EXPECT_EQ (c.valid, KAsyncControlPageSizeDialog::KisValidSize (c.text));
    }
}

TEST_F (PageSizeDialog, ChoosingAnEntryTakesItsSizeOrUnlocksTheFields)
{
    // 900 by 700 matches neither preset, so the test starts on the custom entry and the first
    // choice is a real change.
    dialog->KactivateDialog (900, 700, 2, pageSizeNames, pageSizeWidths, pageSizeHeights, true);
    auto& box = dialog->KgetSizeBox();

    // With a synchronous notification the box's handler has finished when the call returns, so the
    // size and the fields can be checked directly.
    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ ("800x480", pageSizeText (*dialog));
    EXPECT_EQ ("800", dialog->KgetWidthField().getText());
    EXPECT_EQ ("480", dialog->KgetHeightField().getText());
    EXPECT_FALSE (dialog->KgetHeightField().isEnabled());
    EXPECT_EQ (juce::Colour (0xff9a9a9a), dialog->KgetHeightField().findColour (juce::TextEditor::backgroundColourId));

    // Custom keeps the preset's numbers, now editable.
    box.setSelectedId (10000, juce::sendNotificationSync);
    EXPECT_EQ ("800x480", pageSizeText (*dialog));
    EXPECT_TRUE (dialog->KgetHeightField().isEnabled());
    EXPECT_EQ (juce::Colour (0xffeeeeee), dialog->KgetHeightField().findColour (juce::TextEditor::backgroundColourId));
}

TEST_F (PageSizeDialog, AFieldTakesAValidEntryOnReturnOrLeavingAndRevertsOtherwise)
{
    // The shown text belongs to the field that was typed in, while the size covers both
    // dimensions, so a change to the wrong dimension is noticed too.
    struct Case
    {
        const char* what;
        bool widthField;
        juce::String typed;
        int how;  // 0 Return, 1 leaving the field, 2 Escape
        juce::String shown;
        juce::String size;
    };

    // The cases start from 900 by 700. Typing 3000 in the height gives "900x3000"; typing 3001
    // there is over the limit, so the field goes back to 700. Escape drops even a valid entry such
    // as 1500.
    const Case cases[] = {
        { "Return with 200", true, "200", 0, "200", "200x700" },
        { "Return with 3000 in the height", false, "3000", 0, "3000", "900x3000" },
        { "Return with 199 reverts", true, "199", 0, "900", "900x700" },
        { "Return with 3001 reverts", false, "3001", 0, "700", "900x700" },
        { "Return with 12a reverts", true, "12a", 0, "900", "900x700" },
        { "Return with nothing reverts", true, "", 0, "900", "900x700" },
        { "leaving with 1280", true, "1280", 1, "1280", "1280x700" },
        { "leaving with 12a reverts", false, "12a", 1, "700", "900x700" },
        { "Escape reverts a valid entry", true, "1500", 2, "900", "900x700" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Starting again from an unmatched size undoes the previous case and leaves the fields
        // unlocked, which they must be to take typed text.
        dialog->KactivateDialog (900, 700, 2, pageSizeNames, pageSizeWidths, pageSizeHeights, true);
        auto& field = c.widthField ? dialog->KgetWidthField() : dialog->KgetHeightField();
        auto& other = c.widthField ? dialog->KgetHeightField() : dialog->KgetWidthField();

        const auto heard = pageSizeRunInWindow ([&] {
            ASSERT_TRUE (KTest::KtakeFocus (field));
            // The second argument makes the editor report a text change, as it would for typed
            // text.
            field.setText (c.typed, true);
            if (c.how == 0)
                KTest::KpressKey (field, juce::KeyPress (juce::KeyPress::returnKey));
            else if (c.how == 1)
                ASSERT_TRUE (KTest::KtakeFocus (other));
            else
                KTest::KpressKey (field, juce::KeyPress (juce::KeyPress::escapeKey));

            // The effect of a key or a change of focus may arrive through the message loop, so
            // messages are handled for up to 2000 ms until the text and the size are both as
            // expected.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return field.getText() == c.shown && pageSizeText (*dialog) == c.size; }, 2000))
                << field.getText();
            EXPECT_EQ (c.size, pageSizeText (*dialog));
            EXPECT_NE (nullptr, juce::Component::getCurrentlyModalComponent()) << "a field's keys leave the window open";
            KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
        });
        // Ok ends with result 0. It must not alter the size either, so the size is compared again
        // after the window has closed.
        EXPECT_EQ ("R:101=0", heard);
        EXPECT_EQ (c.size, pageSizeText (*dialog));
    }
}

TEST_F (PageSizeDialog, OkAnswersTheSizeAndEveryOtherWayOutAnswersNothing)
{
    // The size is what KgetSize() gives once the dialog has ended; after a cancel that is 0 by 0.
    struct Case
    {
        const char* what;
        std::function<void()> end;
        juce::String heard;
        juce::String size;
    };

    // Returns an action to be run later inside the window. The flag is captured by value because
    // the inner lambda outlives this call.
    const auto click = [this] (bool ok) {
        return [this, ok] {
            auto& b = ok ? dialog->KgetOkButton() : dialog->KgetCancelButton();
            KTest::Kclick (b, b.getLocalBounds().getCentre());
        };
    };

    // In the second case the preset gives 800 by 480, the custom entry unlocks the fields, and the
    // width is replaced without Return or leaving the field. Ok still has to take it, giving
    // "1280x480". The ways of cancelling share result 1, and the size reads 0 by 0 instead of the
    // preset chosen before.
    const Case cases[] = {
        { "Ok: the preset chosen", click (true), "R:101=0", "800x480" },
        { "Ok: a number typed but not confirmed counts",
          [this] {
              dialog->KgetSizeBox().setSelectedId (10000, juce::sendNotificationSync);
              dialog->KgetWidthField().setText ("1280", true);
              KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
          },
          "R:101=0", "1280x480" },
        { "Cancel: 0 by 0", click (false), "R:101=1", "0x0" },
        { "close button: as Cancel", [this] { KTest::KcloseWindow (*dialog); }, "R:101=1", "0x0" },
        { "Escape: as Cancel", [this] { KTest::KpressKey (*dialog, juce::KeyPress (juce::KeyPress::escapeKey)); }, "R:101=1", "0x0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dialog->KactivateDialog (1024, 768, 2, pageSizeNames, pageSizeWidths, pageSizeHeights, true);
        // Moves away from the activated 1024 by 768, so that the size after Ok shows the choice
        // made in the dialog and not the one passed in.
        dialog->KgetSizeBox().setSelectedId (1, juce::sendNotificationSync);
        EXPECT_EQ (c.heard, pageSizeRunInWindow (c.end));
        EXPECT_EQ (c.size, pageSizeText (*dialog));
    }
}

TEST_F (PageSizeDialog, TheDefaultSizePlacesTheBoxes)
{
    dialog->KactivateDialog (1024, 768, 2, pageSizeNames, pageSizeWidths, pageSizeHeights, true);
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 350, 180), dialog->getBounds());

    // The quarter is 290 / 4 = 72 in whole pixels, so the second row starts its parts at 30, 102,
    // 174 and 246 and ends at 318, two pixels short of the heading's right edge at 320. The
    // buttons lie symmetrically in the 350 pixels, with 65 free on the outer side of each.
    struct Case
    {
        const char* what;
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };

    // Field width 290, quarter 72, left 30.
    const Case cases[] = {
        { "heading", &dialog->KgetHeadingLabel(), { 30, 20, 290, 20 } },
        { "sizes", &dialog->KgetSizeBox(), { 30, 45, 290, 20 } },
        { "width label", &dialog->KgetWidthLabel(), { 30, 85, 72, 20 } },
        { "width field", &dialog->KgetWidthField(), { 102, 85, 72, 20 } },
        { "height label", &dialog->KgetHeightLabel(), { 174, 85, 72, 20 } },
        { "height field", &dialog->KgetHeightField(), { 246, 85, 72, 20 } },
        { "Ok", &dialog->KgetOkButton(), { 65, 140, 70, 30 } },
        { "Cancel", &dialog->KgetCancelButton(), { 215, 140, 70, 30 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.bounds, c.component->getBounds());
        EXPECT_TRUE (c.component->isVisible());
    }

    EXPECT_EQ ("Select Panel Size", dialog->KgetHeadingLabel().getText());
    EXPECT_EQ ("Width :", dialog->KgetWidthLabel().getText());
    EXPECT_EQ ("Height :", dialog->KgetHeightLabel().getText());
    EXPECT_EQ (juce::Justification::centredRight, dialog->KgetWidthLabel().getJustificationType().getFlags());
    EXPECT_EQ (juce::Colour (0xff555555), dialog->KgetHeadingLabel().findColour (juce::Label::textColourId));

    // Drawn at scale 1, so a pixel of the image is a pixel of the dialog. The first point lies on
    // the left edge and the second inside, clear of the child components, which start at x = 30.
    const auto image = dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (juce::Colour (0xff555555), image.getPixelAt (0, 60));
    EXPECT_EQ (juce::Colour (0xffbfc6cd), image.getPixelAt (10, 10));
}

TEST_F (PageSizeDialog, SnapshotFilled)
{
    dialog->KactivateDialog (900, 700, 2, pageSizeNames, pageSizeWidths, pageSizeHeights, true);
    EXPECT_TRUE (KTest::KwriteSnapshot (*dialog, "page-size-dialog").existsAsFile());
}
