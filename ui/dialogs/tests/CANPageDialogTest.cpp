/*
 * Checks the dialog that asks for the name, layout and bus ID of a CAN panel page. Each test
 * activates it with a controller and either an existing page or a proposed name, works its fields
 * or window, and reads the stored answer through KgetResult. The dialog creates no page: the tests
 * do that with the answer, as the caller would. Edits go into the stored answer as they are
 * accepted, while the result code tells the receiver whether to use it: 0 for Ok, 1 for the ways
 * of cancelling.
 */
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "project/KCANControllerContainer.h"
#include "project/KControlPanelCANContainer.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KAsyncCANPanelConfigDialog.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KAsyncDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    constexpr int canPageControllerID = 130025;

    // Joins the stored answer into one text, such as "Foyer|CAN_K1_xml|1", so that one comparison
    // covers all three values.
    juce::String canPageAnswer (const KAsyncCANPanelConfigDialog& dialog)
    {
        juce::String name, resource;
        // Lies outside the 0 to 15 the box offers, so a KgetResult that did not set the bus ID
        // would show up in the text.
        juce::uint8 busID = 200;
        dialog.KgetResult (name, resource, busID);
        return name + "|" + resource + "|" + juce::String ((int) busID);
    }

    class CANPageDialog : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Cleared before the test as well as after it, so that listeners left behind by an
            // earlier test cannot hear this one's results.
            KUtility::KclearModalDialogResultListeners();
            controller = KObjectFactory::KcreateObjectAs<KCANControllerContainer> (canPageControllerID, nullptr, nullptr);
            ASSERT_NE (nullptr, controller);
            dialog = KAsyncCANPanelConfigDialog::KgetInstance();
        }

        void TearDown() override
        {
            // The dialog was given a plain pointer to the controller, so it is released here,
            // while the fixture still holds the controller.
            KBaseDialog::KreleaseCachedDialogs();
            KUtility::KclearModalDialogResultListeners();
        }

        /** A page made from a real template, as the editor makes it. */
        KControlPanelCANContainer* canPageAdd (const char* resource, const juce::String& name, int busID)
        {
            auto* page = dynamic_cast<KControlPanelCANContainer*> (controller->KcreateSpecificChild (resource, name, (juce::uint8) busID));
            // An ASSERT cannot be used in a function that returns a value. A failure is recorded
            // and null returned, so callers that go on to use the page assert it themselves.
            EXPECT_NE (nullptr, page) << name;
            return page;
        }

        // Returns the callback ID and the result as heard from the closing dialog: "R:103=0" is
        // callback 103 with result 0.
        juce::String canPageRunInWindow (int callbackID, const std::function<void()>& action)
        {
            return KTest::KrunDialogInWindow (*dialog, "Rename Page", callbackID, action);
        }

        static void canPageClick (juce::Button& button)
        {
            KTest::Kclick (button, button.getLocalBounds().getCentre());
        }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KScriptedDialogAnswerer answerer;
        std::unique_ptr<KCANControllerContainer> controller;
        KAsyncCANPanelConfigDialog* dialog = nullptr;
    };
}

TEST_F (CANPageDialog, ActivationShowsANewPageOnTheFreeBusIDOrAnExistingPageWithoutItsSuffix)
{
    canPageAdd ("CAN_S4_xml", "Hall", 0);
    auto* foyer = canPageAdd ("CAN_K1_xml", "Foyer", 1);
    ASSERT_NE (nullptr, foyer);
    // The controller appends the bus ID to the name it is given. The dialog has to take this
    // suffix off again, or it would show it as part of the name to edit.
    ASSERT_EQ ("Foyer (ID:1)", foyer->KgetName());

    // The boxes use item IDs from 1 up, since juce keeps 0 for no selection. An item ID in the bus
    // box is the bus ID plus one: bus 2 is item 3. The layouts are 1 for CAN_S4K1_xml, 2 for
    // CAN_S4_xml and 3 for CAN_K1_xml.
    struct Case
    {
        const char* what;
        KControlPanelCANContainer* page;
        juce::String proposed;
        juce::String field;
        int layoutID;
        bool layoutEnabled;
        int busItemID;
        juce::String answer;
    };

    const Case cases[] = {
        { "new page: bus IDs 0 and 1 in use, 2 offered", nullptr, "Panel 1", "Panel 1", 1, true, 3, "Panel 1|CAN_S4K1_xml|2" },
        { "existing page: its suffix stripped, its layout fixed", foyer, "ignored", "Foyer", 3, false, 2, "Foyer|CAN_K1_xml|1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dialog->KactivateDialog (controller.get(), c.page, c.proposed);
        EXPECT_EQ (c.field, dialog->KgetNameField().getText());
        EXPECT_EQ (c.layoutID, dialog->KgetLayoutBox().getSelectedId());
        EXPECT_EQ (c.layoutEnabled, dialog->KgetLayoutBox().isEnabled());
        EXPECT_EQ (c.busItemID, dialog->KgetBusIDBox().getSelectedId());
        EXPECT_EQ (c.answer, canPageAnswer (*dialog));
    }

    // A page whose name lost its suffix keeps its name whole; only its own bus ID's suffix
    // is taken out.
    foyer->KsetName ("Foyer (ID:7) Left");
    // The page is on bus 1, so "(ID:7)" in the middle of its name is ordinary text to the dialog.
    dialog->KactivateDialog (controller.get(), foyer, {});
    EXPECT_EQ ("Foyer (ID:7) Left", dialog->KgetNameField().getText());
}

TEST_F (CANPageDialog, TheBoxesOfferTheThreeLayoutsAndSixteenBusIDs)
{
    auto& layouts = dialog->KgetLayoutBox();
    ASSERT_EQ (3, layouts.getNumItems());
    EXPECT_EQ ("4 Buttons 1 Knob", layouts.getItemText (0));
    EXPECT_EQ ("4 Buttons", layouts.getItemText (1));
    EXPECT_EQ ("1 Knob", layouts.getItemText (2));
    // Index and ID differ by one: the third layout has index 2 and ID 3, and the last bus ID, 15,
    // has ID 16.
    EXPECT_EQ (3, layouts.getItemId (2));

    auto& busIDs = dialog->KgetBusIDBox();
    ASSERT_EQ (16, busIDs.getNumItems());
    EXPECT_EQ ("0", busIDs.getItemText (0));
    EXPECT_EQ ("15", busIDs.getItemText (15));
    EXPECT_EQ (16, busIDs.getItemId (15));
}

TEST_F (CANPageDialog, ABusIDInUseIsRefusedWithTheMessageAndTheBoxGoesBack)
{
    auto* hall = canPageAdd ("CAN_S4_xml", "Hall", 4);
    canPageAdd ("CAN_K1_xml", "Foyer", 9);
    ASSERT_NE (nullptr, hall);

    // The busID is what must remain after the choices, and refusals is how many messages they
    // caused. For a new page the dialog starts on bus 0, free here because the two pages sit on 4
    // and 9; that is where the box returns after 9 is refused.
    struct Case
    {
        const char* what;
        KControlPanelCANContainer* page;
        juce::Array<int> chosenIDs;  // bus IDs chosen one after the other
        int busID;
        int refusals;
    };

    // The check asks the controller, and choosing in the dialog does not move the page. After 7
    // has been taken, Hall still occupies 4, so going back to 4 is refused and the box returns to
    // 7, the last accepted choice, not to the ID it opened with.
    const Case cases[] = {
        { "new page: a free bus ID is taken", nullptr, { 12 }, 12, 0 },
        { "new page: another page's bus ID is refused", nullptr, { 9 }, 0, 1 },
        { "edited page: a free bus ID is taken", hall, { 7 }, 7, 0 },
        { "edited page: its own bus ID after another counts as used", hall, { 7, 4 }, 7, 1 },
        { "edited page: refused, then a free one taken", hall, { 9, 12 }, 12, 1 },
    };

    const auto refusal = KUtility::KgetLocalizedMessageText (428);
    ASSERT_EQ ("CAN Bus ID already in use. Please select a different CAN bus ID", refusal);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The answerer is shared by all cases and its list keeps growing, so each case looks only
        // at the requests from this position on.
        const auto asked = answerer.KgetRequests().size();
        dialog->KactivateDialog (controller.get(), c.page, "Panel 1");
        // The synchronous notification lets the dialog accept or refuse a choice before the next
        // one is made, which the cases with two choices need.
        for (int busID : c.chosenIDs)
            dialog->KgetBusIDBox().setSelectedId (busID + 1, juce::sendNotificationSync);

        EXPECT_EQ (c.busID + 1, dialog->KgetBusIDBox().getSelectedId());
        // The stored answer must agree with the box; a refused bus ID must not remain in it.
        EXPECT_TRUE (canPageAnswer (*dialog).endsWith ("|" + juce::String (c.busID)));
        ASSERT_EQ (asked + (size_t) c.refusals, answerer.KgetRequests().size());
        for (auto i = asked; i < answerer.KgetRequests().size(); ++i)
        {
            EXPECT_EQ (KDialogKind::information, answerer.KgetRequests()[i].kind);
            EXPECT_EQ (refusal, answerer.KgetRequests()[i].message);
        }
    }
}

TEST_F (CANPageDialog, ANameInUseIsOfferedAsAUniqueVariant)
{
    // A controller that keeps its pages' names unique (the question depends on it).
    controller->KcreateUniqueRegistries (true, false);
    canPageAdd ("CAN_S4_xml", "Hall", 0);
    ASSERT_TRUE (controller->KhasNameRegistry());
    // Asked from the controller instead of written out, so the test does not depend on how a
    // variant is formed. The used name includes its suffix, because that is the page's full name.
    const auto variant = controller->KgetUniqueChildName ("Hall (ID:0)");
    ASSERT_NE ("Hall (ID:0)", variant);

    // The field's text and the stored name are expected separately, since they part after Yes: the
    // variant is stored while the field still shows what was typed.
    struct Case
    {
        const char* what;
        juce::String typed;
        juce::KeyPress key;
        int answer;  // button of the question: 0 Yes, 1 No, -1 no question expected
        juce::String field;
        juce::String name;
    };

    const Case cases[] = {
        { "a free name is taken as typed", "Stage", juce::KeyPress (juce::KeyPress::returnKey), -1, "Stage", "Stage" },
        { "a used name, Yes: the variant is stored, the field keeps the text", "Hall (ID:0)", juce::KeyPress (juce::KeyPress::returnKey), 0,
          "Hall (ID:0)", variant },
        { "a used name, No: the field shows the stored name again", "Hall (ID:0)", juce::KeyPress (juce::KeyPress::returnKey), 1,
          "Panel 1", "Panel 1" },
        { "Escape: the field shows the stored name again", "Stage", juce::KeyPress (juce::KeyPress::escapeKey), -1, "Panel 1", "Panel 1" },
    };

    const auto question = KUtility::KgetLocalizedMessageText (121) + variant;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dialog->KactivateDialog (controller.get(), nullptr, "Panel 1");
        const auto asked = answerer.KgetRequests().size();
        if (c.answer >= 0)
            answerer.KaddAnswer (c.answer);

        // The action runs while the dialog is in its window. An ASSERT in it leaves only the
        // lambda, so without focus Ok is not clicked and the checks below report the failure.
        const auto heard = canPageRunInWindow (103, [&] {
            auto& field = dialog->KgetNameField();
            ASSERT_TRUE (KTest::KtakeFocus (field));
            field.setText (c.typed, true);
            KTest::KpressKey (field, c.key);
            // Waits for the stored name and the field together, before Ok is clicked, so that it
            // is the key and not the button whose effect is seen.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return canPageAnswer (*dialog).startsWith (c.name + "|") && field.getText() == c.field; }, 2000))
                << canPageAnswer (*dialog) << " / " << field.getText();
            canPageClick (dialog->KgetOkButton());
        });

        EXPECT_EQ ("R:103=0", heard);
        // Hall has bus 0, so the new page is offered bus 1; the layout stays at the first one,
        // which no case touches.
        EXPECT_EQ (c.name + "|CAN_S4K1_xml|1", canPageAnswer (*dialog));
        const auto questions = answerer.KgetRequests().size() - asked;
        if (c.answer < 0)
            continue;
        ASSERT_GE (questions, 1u);
        EXPECT_EQ (KDialogKind::yesNo, answerer.KgetRequests()[asked].kind);
        EXPECT_EQ (question, answerer.KgetRequests()[asked].message);
    }
}

TEST_F (CANPageDialog, OkWithARealControllerMakesThePageFromEachLayout)
{
    struct Case
    {
        int layoutID;
        const char* resource;
    };

    const Case cases[] = { { 1, "CAN_S4K1_xml" }, { 2, "CAN_S4_xml" }, { 3, "CAN_K1_xml" } };

    // The cases build on each other: every pass leaves its page in the controller. The bus IDs
    // offered are therefore 0, 1 and 2, which is why the layout ID less one serves as the expected
    // bus ID.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.resource);
        const auto proposed = controller->KgetUniqueChildName ("Panel 1");
        dialog->KactivateDialog (controller.get(), nullptr, proposed);
        dialog->KgetLayoutBox().setSelectedId (c.layoutID, juce::sendNotificationSync);
        ASSERT_EQ ("R:103=0", canPageRunInWindow (103, [this] { canPageClick (dialog->KgetOkButton()); }));

        // What the editor does with result 0.
        juce::String name, resource;
        juce::uint8 busID = 0;
        dialog->KgetResult (name, resource, busID);
        EXPECT_EQ (juce::String (c.resource), resource);
        // Counted after the dialog has closed, so the one page more comes from the call below.
        const int before = controller->KgetNumChildren();
        auto* page = dynamic_cast<KControlPanelCANContainer*> (controller->KcreateSpecificChild (resource, name, busID));
        ASSERT_NE (nullptr, page);
        EXPECT_EQ (before + 1, controller->KgetNumChildren());
        EXPECT_EQ (juce::String (c.resource), page->KgetResourceName());
        EXPECT_EQ (c.layoutID - 1, page->KgetBusID()) << "each page takes the next free bus ID";
        EXPECT_EQ (proposed + " (ID:" + juce::String (c.layoutID - 1) + ")", page->KgetName());
        EXPECT_GT (page->KgetNumChildren(), 0) << "the layout's controls";
    }
}

TEST_F (CANPageDialog, CancelAndClosingTheWindowAnswerOne)
{
    struct Case
    {
        const char* what;
        // The way of ending gets the dialog as an argument, because the table of cases is not tied
        // to the fixture's member.
        std::function<void (KAsyncCANPanelConfigDialog&)> end;
    };

    const Case cases[] = {
        { "Cancel", [] (KAsyncCANPanelConfigDialog& d) { KTest::Kclick (d.KgetCancelButton(), d.KgetCancelButton().getLocalBounds().getCentre()); } },
        { "close button", [] (KAsyncCANPanelConfigDialog& d) { KTest::KcloseWindow (d); } },
        { "Escape, the name field not focused (there Escape only reverts the name)", [] (KAsyncCANPanelConfigDialog& d) {
              // With the name field focused, Escape would be used up there and the dialog would
              // stay open.
              juce::Component::unfocusAllComponents();
              KTest::KpressKey (d, juce::KeyPress (juce::KeyPress::escapeKey));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dialog->KactivateDialog (controller.get(), nullptr, "Panel 1");
        // Item 6 is bus 5. Changing it before cancelling shows that the choice is stored at once
        // and is not undone by cancelling.
        dialog->KgetBusIDBox().setSelectedId (6, juce::sendNotificationSync);
        EXPECT_EQ ("R:104=1", canPageRunInWindow (104, [&] { c.end (*dialog); }));
        // The stored answer stays as it was; the receiver ignores it for result 1.
        EXPECT_EQ ("Panel 1|CAN_S4K1_xml|5", canPageAnswer (*dialog));
        EXPECT_EQ (0, controller->KgetNumChildren());
    }
}

TEST_F (CANPageDialog, TheFieldsSitBesideTheirCaptions)
{
    dialog->KactivateDialog (controller.get(), nullptr, "Panel 1");
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 500, 280), dialog->getBounds());
    EXPECT_EQ (juce::Rectangle<int> (225, 70, 200, 20), dialog->KgetNameField().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (225, 95, 200, 20), dialog->KgetLayoutBox().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (225, 120, 200, 20), dialog->KgetBusIDBox().getBounds());
    // The two buttons are centred 75 to the left and right of the middle: 175 and 325 in a dialog
    // 500 wide. They end 10 above the bottom, 240 + 30 + 10 = 280.
    EXPECT_EQ (juce::Rectangle<int> (140, 240, 70, 30), dialog->KgetOkButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (290, 240, 70, 30), dialog->KgetCancelButton().getBounds());

    // The captions are painted, right-aligned, in the shared text colour before the fields.
    const auto image = dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 1.0f);
    // The strip searched lies left of the name field, which starts at 225, and within its row, 70
    // to 90. A pixel there that differs from the background must belong to the name caption,
    // whatever the font draws exactly.
    bool captionInk = false;
    for (int x = 150; x < 195 && ! captionInk; ++x)
        for (int y = 72; y < 88 && ! captionInk; ++y)
            captionInk = image.getPixelAt (x, y) != juce::Colour (0xffbfc6cd);
    EXPECT_TRUE (captionInk) << "the name caption";
    EXPECT_EQ (juce::Colour (0xff555555), image.getPixelAt (0, 150));

    EXPECT_TRUE (KTest::KwriteSnapshot (*dialog, "can-page-dialog").existsAsFile());
}
