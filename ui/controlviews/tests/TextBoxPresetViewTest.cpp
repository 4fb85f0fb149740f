/*
 * Drives the text box and preset button views with simulated key presses and clicks, then compares
 * the writes that were recorded with what the views show. A test sets up a control model, binds it
 * to a test parameter, makes a view of it and puts the page on the desktop before any input is
 * simulated. The CTL box is owned by the fixture and built by a helper, while the other controls
 * are locals of their tests. Warning boxes are checked through the requests the answerer has
 * collected.
 */
#include "pages/KControlButtonComponent.h"
#include "pages/KControlPresetButtonComponent.h"
#include "pages/KControlTextBoxComponent.h"
#include "project/KProjectPresetContainer.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/controlviews/KGUIControlButtonComponent.h"
#include "ui/controlviews/KGUIControlPresetButtonViews.h"
#include "ui/controlviews/KGUIControlTextBoxViews.h"
#include "ui/controlviews/tests/KControlViewTestWorld.h"

namespace
{
    using KControlViewsTest::kLevel;

    class TextBoxView : public KControlViewsTest::KControlViewWorld
    {
    protected:
        /** The view and its control go before the world takes the proxies down. */
        void TearDown() override
        {
            // The view goes first because it was made from the model and must not outlive it.
            ctlView.reset();
            ctlModel.reset();
            KControlViewWorld::TearDown();
        }

        // The value type and the hex conversion are set before the view is made, so the view
        // starts out with them. The tests use type 0 for text, 1 for whole numbers and 3 for
        // percentages. Call it once per test: a second call would replace the model while the old
        // view still stands on it. The reference holds until TearDown.
        KGUIControlCTLTextBoxComponent& makeCTLBox (int valueType, int hexConversion)
        {
            ctlModel = std::make_unique<KControlCTLTextBoxComponent>();
            ctlModel->KobjectInitialize();
            ctlModel->KsetValueType (valueType);
            ctlModel->KsetHexConversion (hexConversion);
            // EXPECT and not ASSERT, because a failed ASSERT returns without a value, which a
            // function returning a reference cannot do.
            EXPECT_TRUE (KControlViewsTest::KbindOnline (*ctlModel, kLevel, 120, 24));
            ctlView = KmakeViewOf<KGUIControlCTLTextBoxComponent> (*ctlModel, 1);
            return *ctlView;
        }

        /** Types the text into the label's editor and presses Enter, as the user does after a
            double-click. */
        void typeInto (KClickableLabel& label, const juce::String& text)
        {
            // A failed ASSERT in here leaves only this helper; the calling test runs on, and its
            // own checks then fail as well.
            label.showEditor();
            auto* editor = label.getCurrentTextEditor();
            ASSERT_NE (nullptr, editor);
            ASSERT_TRUE (KTest::KtakeFocus (*editor));
            for (auto c : text)
                KTest::KpressKey (*editor, juce::KeyPress (0, juce::ModifierKeys(), c));
            // Checked before Enter, since the editor is gone afterwards. Equality also shows that
            // the typed characters replaced the text the editor opened with, such as the "42" that
            // stands there when "12abc" is typed.
            EXPECT_EQ (text, editor->getText());
            KTest::KpressKey (*editor, juce::KeyPress (juce::KeyPress::returnKey));
            // The editor hears Enter through a posted message.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([&label] { return label.getCurrentTextEditor() == nullptr; }, 10000));
        }

        // Gives the messages in the order they were requested. Comparing the whole list makes a
        // test fail on an extra box as well as on a missing one.
        juce::StringArray warnings() const
        {
            juce::StringArray lines;
            for (const auto& request : answerer.KgetRequests())
                lines.add (request.message);
            return lines;
        }

        // Declared before the view, so that plain member destruction would also remove the view
        // first.
        std::unique_ptr<KControlCTLTextBoxComponent> ctlModel;
        std::unique_ptr<KGUIControlCTLTextBoxComponent> ctlView;
    };
}

TEST_F (TextBoxView, ACTLBoxSendsATypedIntegerAndShowsItsValue)
{
    auto& box = makeCTLBox (1, 0);
    KTest::KOnDesktop shown (page);
    EXPECT_FALSE (box.KgetModeButton().isVisible()) << "HEX_CONV 0 hides the switch";
    // With the switch hidden, the label takes up the whole box.
    EXPECT_EQ (box.getLocalBounds(), box.KgetLabel().getBounds());

    typeInto (box.KgetLabel(), "42");
    ASSERT_EQ (1u, recording.writes.size());
    EXPECT_EQ (42, (int) recording.writes[0].value);
    EXPECT_EQ ("42", box.KgetLabel().getText());

    // The entry begins with a valid number on purpose: it has to be refused as a whole, not read
    // as 12.
    typeInto (box.KgetLabel(), "12abc");
    EXPECT_EQ (1u, recording.writes.size()) << "a refused entry sends nothing";
    EXPECT_EQ ("42", box.KgetLabel().getText()) << "and the value comes back";
    EXPECT_TRUE (warnings().isEmpty());
}

// A whole number outside the range of the parameter's definition (a port beyond 65535) is
// refused as an entry that does not read: nothing sent, no box, the value shown again.
TEST_F (TextBoxView, ACTLIntegerBoxTakesOnlyWholeNumbersInTheParametersRange)
{
    auto& box = makeCTLBox (1, 0);
    KTest::KOnDesktop shown (page);
    // The rows build on each other, as they run in order on one box. 1000 is written once, the
    // next three entries are refused and leave one write and 1000 on show, and 0 then makes the
    // second write.
    struct Entry
    {
        const char* typed;
        int held; ///< the value written last, shown after the entry
        size_t writes;
    };
    // The level parameter spans 0 to 1000.
    const Entry entries[] = { { "1000", 1000, 1 }, { "1001", 1000, 1 }, { "-1", 1000, 1 }, { "2147483647", 1000, 1 }, { "0", 0, 2 } };
    for (const auto& entry : entries)
    {
        SCOPED_TRACE (entry.typed);
        typeInto (box.KgetLabel(), entry.typed);
        // An ASSERT, because back() on an empty list in the next line would be undefined.
        ASSERT_EQ (entry.writes, recording.writes.size());
        EXPECT_EQ (entry.held, (int) recording.writes.back().value);
        EXPECT_EQ (juce::String (entry.held), box.KgetLabel().getText());
    }
    EXPECT_TRUE (warnings().isEmpty());
}

TEST_F (TextBoxView, AValueTextBoxSendsTheTypedTextAndShowsTheValueItHolds)
{
    // Locals are destroyed in reverse order, so the page leaves the desktop first, then the view
    // goes, then its model.
    KControlTextBoxComponent model;
    model.KobjectInitialize();
    ASSERT_TRUE (KControlViewsTest::KbindOnline (model, kLevel, 100, 24));
    auto view = KmakeViewOf<KGUIControlTextBoxComponent> (model, 1);
    KTest::KOnDesktop shown (page);
    EXPECT_EQ (view->getLocalBounds(), view->KgetLabel().getBounds());
    EXPECT_TRUE (view->KgetLabel().isEditableOnDoubleClick());
    EXPECT_FALSE (view->KgetLabel().isEditableOnSingleClick());

    typeInto (view->KgetLabel(), "Stage");
    ASSERT_EQ (1u, recording.writes.size());
    EXPECT_EQ (juce::var ("Stage"), recording.writes[0].value);
    EXPECT_EQ ("Stage", view->KgetLabel().getText());

    // Set on the model, not typed: the label has to follow without an editor and without messages
    // being pumped.
    model.KsetCurrentValue ("Foyer");
    EXPECT_EQ ("Foyer", view->KgetLabel().getText()) << "a value from the device is shown";
}

TEST_F (TextBoxView, ACTLPercentageBoxWarnsAboutAValueOutOfRange)
{
    auto& box = makeCTLBox (3, 0);
    KTest::KOnDesktop shown (page);
    // Just above the upper limit. Unlike the whole-number box, which refuses silently, this one
    // also opens a warning box.
    typeInto (box.KgetLabel(), "100.01");
    EXPECT_TRUE (recording.writes.empty());
    EXPECT_EQ (juce::StringArray ("Percentage value need to be within 0.0 and 100.0"), warnings());
}

TEST_F (TextBoxView, TheSwitchRefusesToLeaveHexForAValueThatIsNoASCII)
{
    auto& box = makeCTLBox (0, 1);
    KTest::KOnDesktop shown (page);
    EXPECT_TRUE (box.KisHexMode());
    EXPECT_TRUE (box.KgetModeButton().isVisible());
    EXPECT_EQ ("Hex", box.KgetModeButton().getButtonText());
    // The box is 120 by 24. The label takes the left 80 pixels; the switch starts there and is 39
    // wide, ending at 119, which leaves one pixel free at the right, and one each above and below
    // (1 + 22 + 1 = 24).
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 80, 24), box.KgetLabel().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (80, 1, 39, 22), box.KgetModeButton().getBounds());

    // G is no hex digit, so the click must leave the mode as it is and warn.
    ctlModel->KsetCurrentValue ("4G");
    KTest::Kclick (box.KgetModeButton(), { 10, 10 });
    EXPECT_TRUE (box.KisHexMode());
    EXPECT_EQ (juce::StringArray ("Hex data contains non ASCII data, cannot switch to ASCII display mode."), warnings());

    // Reads as the pairs 41 and 42, both ASCII, so the same click now goes through. The label then
    // shows the value as it is held, "4142", and not the decoded "AB".
    ctlModel->KsetCurrentValue ("4142");
    KTest::Kclick (box.KgetModeButton(), { 10, 10 });
    EXPECT_FALSE (box.KisHexMode());
    EXPECT_EQ ("ASCII", box.KgetModeButton().getButtonText());
    EXPECT_EQ ("4142", box.KgetLabel().getText());
}

TEST_F (TextBoxView, ATextTypedInHexIsReadButNotSent)
{
    auto& box = makeCTLBox (0, 1);
    KTest::KOnDesktop shown (page);
    // In hex mode the label shows the character codes: h is 68 and i is 69.
    ctlModel->KsetCurrentValue ("hi");
    EXPECT_EQ ("68 69", box.KgetLabel().getText());
    // Well-formed pairs, yet nothing is written and the label returns to the value the model still
    // holds.
    typeInto (box.KgetLabel(), "41 42");
    EXPECT_TRUE (recording.writes.empty());
    EXPECT_EQ ("68 69", box.KgetLabel().getText());
}

TEST_F (TextBoxView, APresetButtonRecallsItsPresetOnEveryRelease)
{
    auto* presets = project.KgetProjectPresetContainer();
    ASSERT_NE (nullptr, presets);
    ASSERT_TRUE (presets->KaddProjectPresetData (3, "Evening", true));
    KControlPresetButtonComponent preset;
    preset.KsetParent (&project);
    preset.KobjectInitialize();
    preset.KsetPresetID (3);
    // By now the container has the entry for 3 and the button has its ID; the name is checked only
    // after this notification.
    presets->KnotifyPresetListeners();
    EXPECT_EQ (juce::String ("Evening"), preset.KgetPresetName());
    ASSERT_TRUE (KControlViewsTest::KbindOnline (preset, kLevel, 80, 40));
    auto view = KmakeViewOf<KGUIControlPresetButtonComponent> (preset, 1);
    KTest::KOnDesktop shown (page);

    EXPECT_FALSE (view->KisCurrentPreset());
    // Press and release are sent separately to show that the press alone changes the look and
    // writes nothing.
    KTest::KmouseDown (*view, { 40, 20 });
    EXPECT_TRUE (view->KisPressed());
    EXPECT_TRUE (recording.writes.empty());
    KTest::KmouseUp (*view, { 40, 20 });
    EXPECT_TRUE (view->KisCurrentPreset());
    // A full second click while the preset is already current. The recall must not be dropped as a
    // repeated value.
    KTest::Kclick (*view, { 40, 20 });
    ASSERT_EQ (2u, recording.writes.size()) << "sent again while 3 is already the value";
    EXPECT_EQ (3, (int) recording.writes[0].value);
    EXPECT_EQ (3, (int) recording.writes[1].value);
}

TEST_F (TextBoxView, ASamplePageShowsTheThirteenButtonStylesTwoTextBoxesAndAPresetButton)
{
    page.setSize (560, 250);
    // Declared before the views, so that the views are destroyed before the buttons they show.
    std::vector<std::unique_ptr<KControlButtonComponent>> buttons;
    std::vector<std::unique_ptr<KGUIControlComponent>> views;
    for (int type = 1; type <= 13; ++type)
    {
        auto button = std::make_unique<KControlButtonComponent>();
        button->KobjectInitialize();
        button->KsetButtonType (type);
        button->KsetOffLabel ("Off " + juce::String (type));
        button->KsetOnLabel ("On " + juce::String (type));
        button->KsetOffColour ("grey");
        ASSERT_TRUE (KControlViewsTest::KbindOnline (*button, KControlViewsTest::kMute, 100, 40, (juce::uint8) type));
        // Five buttons to a row, in steps of 110 across and 50 down. Type 7 lands in column 6 % 5
        // = 1 and row 6 / 5 = 1, at (120, 60). Type 13 is the last, at (230, 110), and ends at
        // 150, above the text boxes at 170.
        button->KsetComponentSizeAndPosition (10 + ((type - 1) % 5) * 110, 10 + ((type - 1) / 5) * 50, 100, 40);
        // Every other toggle and momentary button is shown on.
        if (type % 2 == 0)
            button->KupdateNetworkDSPValue (1);
        views.push_back (KmakeViewOf<KGUIControlButtonComponent> (*button, 1, "b" + juce::String (type)));
        buttons.push_back (std::move (button));
    }

    KControlTextBoxComponent valueBox;
    valueBox.KobjectInitialize();
    ASSERT_TRUE (KControlViewsTest::KbindOnline (valueBox, kLevel, 100, 24));
    valueBox.KsetComponentSizeAndPosition (10, 170, 100, 24);
    valueBox.KupdateNetworkDSPValue (250);
    views.push_back (KmakeViewOf<KGUIControlTextBoxComponent> (valueBox, 1, "value"));

    auto& box = makeCTLBox (0, 2);
    ctlModel->KsetComponentSizeAndPosition (120, 170, 120, 24);
    ctlModel->KsetCurrentValue ("Lobby");
    // This model gets its place and value after its view was made, the other way round from the
    // other controls on the page, so the view is refreshed by hand.
    box.KrefreshFromModel();

    ASSERT_TRUE (project.KgetProjectPresetContainer()->KaddProjectPresetData (3, "Evening", true));
    KControlPresetButtonComponent preset;
    preset.KsetParent (&project);
    preset.KobjectInitialize();
    preset.KsetPresetID (3);
    project.KgetProjectPresetContainer()->KnotifyPresetListeners();
    ASSERT_TRUE (KControlViewsTest::KbindOnline (preset, kLevel, 100, 40, 1));
    preset.KsetComponentSizeAndPosition (250, 160, 100, 40);
    // The same number as the preset's ID, so the button is drawn for the preset that is in force.
    preset.KupdateNetworkDSPValue (3);
    views.push_back (KmakeViewOf<KGUIControlPresetButtonComponent> (preset, 1, "preset"));

    KTest::KOnDesktop shown (page);
    EXPECT_EQ ("Lobby", box.KgetLabel().getText());
    // Checks only that the picture was written; its content is not compared with anything.
    EXPECT_TRUE (KTest::KwriteSnapshot (page, "ButtonTextBoxPresetViews").existsAsFile());
}
