/*
 * Compares a design rack with discovered devices built from an XML model and a list of reported
 * card numbers. The matching rule is first checked alone through the static KcardsMatch, then
 * through the screen, where fill() hands over both devices and the rows, section bounds and height
 * are read back. The dialog and its screen are cached and shared by successive calls of fill(), so
 * the fixture releases them before and after a test, while a second fill() inside a test reuses
 * them on purpose.
 */
#include "devices/tests/CardDeviceTestWorld.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "proxies/KPembraDeviceProxy.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/setup/KDeviceCardConfigWarningDialog.h"
#include "ui/setup/KSetupScreenLook.h"
#include "ui/widgets/KAsyncDialog.h"

// The warning that puts a discovered device's cards beside the design's: which rows are marked,
// what each box reads, the sections' places, and a second opening that shows only its device.

namespace
{
    using WarningScreen = KDeviceCardConfigWarningScreen;
    constexpr int kCardAPlus = 600110;  // stands in for CARD_A
    // Slot rows run from 0 to kMaxSlots - 1, and the Dante card uses the next index, so the same
    // row functions serve both sections.
    constexpr int kDanteRow = WarningScreen::kMaxSlots;

    const juce::Colour pink (0xFFFFC0CB);
    const juce::Colour locked (KSetupScreenLook::kFieldLocked);

    class CardConfigWarning : public KCardDeviceTest::World
    {
    public:
        CardConfigWarning()
        {
            auto element = juce::parseXML ("<DEFINITION ID=\"600110\" NAME=\"CARD_A_PLUS\" DESC=\"Card A plus\" AFFELIATES=\"600100 600102\""
                                           " IOFIX=\"TRUE\" NUM_OF_POINTS=\"2\"><IO G_3_T_4_IN=\"2\"/></DEFINITION>");
            auto board = std::make_unique<KIOBoardDefinition>();
            EXPECT_EQ (kCardAPlus, board->KloadXML (element.get()));
            affiliated = std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_IO_BOARD, std::move (board));
            // A dialog cached by an earlier test would bring along its old contents, so each test
            // starts without one.
            KBaseDialog::KreleaseCachedDialogs();
        }

        ~CardConfigWarning() override
        {
            // The order follows the plain pointers: the screen was given the devices, the devices
            // point to the proxies and the proxies to the models. Each user is released before
            // what it points to; the models go last, with the remaining members.
            KBaseDialog::KreleaseCachedDialogs();
            physicalDevices.clear();
            proxies.clear();
        }

        /** A discovered main-family device of a model with the attributes, reporting the
            cards (CARD_0 ... and CARD_DANTE). */
        KPhysicalDevice& physical (const juce::String& attributes, std::vector<int> cards, int danteCard)
        {
            // The number of models so far makes id and name distinct within a test: the first
            // device gets 701900 and RACK_0, the second 701901 and RACK_1. The attributes are
            // inserted as they stand and must be well-formed XML.
            auto element = juce::parseXML ("<DEFINITION ID=\"70190" + juce::String ((int) physicalDefinitions.size()) + "\" NAME=\"RACK_"
                                           + juce::String ((int) physicalDefinitions.size()) + "\" DESC=\"Rack\" MANUFACTURER=\"Kelvan\" "
                                           + attributes + "/>");
            physicalDefinitions.push_back (std::make_unique<KPembraDeviceDefinition>());
            EXPECT_GT (physicalDefinitions.back()->KloadXML (element.get()), 0);
            auto record = std::make_unique<KPembraDeviceID>();
            // The position in the list is the slot number, and 0 stands for a slot without a card.
            for (size_t i = 0; i < cards.size(); ++i)
                record->KsetCard ((int) i, cards[i]);
            record->KsetCardDante (danteCard);
            proxies.push_back (std::make_unique<KPembraDeviceProxy> (std::move (record)));
            // The proxy takes over the record but gets only a pointer to the model, which the
            // fixture keeps.
            proxies.back()->KsetDeviceDefinitionCache (physicalDefinitions.back().get());
            physicalDevices.push_back (std::make_unique<KPhysicalDevice> (proxies.back().get()));
            return *physicalDevices.back();
        }

        // Either device may be null; the screen then has nothing to compare and shows no section.
        // The returned reference stays usable after further calls, since they fill the same
        // screen.
        WarningScreen& fill (KComponent* design, KPhysicalDevice* device)
        {
            // Called only for its effect: the dialog has to exist before its screen is asked for.
            KDeviceCardConfigWarningDialog::KgetInstance();
            auto* screen = KDeviceCardConfigWarningDialog::KgetScreen();
            EXPECT_NE (nullptr, screen);
            screen->KsetDevices (design, device);
            return *screen;
        }

        std::unique_ptr<KTest::KScopedDefinition> affiliated;
        // Unique pointers keep the objects in place when a vector grows, so a reference returned
        // by physical() remains valid after the next device is made.
        std::vector<std::unique_ptr<KPembraDeviceDefinition>> physicalDefinitions;
        std::vector<std::unique_ptr<KPembraDeviceProxy>> proxies;
        std::vector<std::unique_ptr<KPhysicalDevice>> physicalDevices;
    };
}

TEST (CardConfigWarningMatch, AnAffiliateOrAnEqualTypeStandsIn)
{
    auto element = juce::parseXML ("<DEFINITION ID=\"600120\" NAME=\"CARD_X\" DESC=\"X\" AFFELIATES=\"600100\"><IO G_3_T_4_IN=\"2\"/></DEFINITION>");
    KIOBoardDefinition board;
    ASSERT_EQ (600120, board.KloadXML (element.get()));
    // The board is the definition of the physical card, or null if there is none. The affiliates
    // are thus looked up on the physical side: 600120 names 600100 and can stand in for it, but
    // not for 600101.
    struct Case { const char* what; int slot, slots, physical, design; const KIOBoardDefinition* board; bool match; };
    // Equal numbers match without a definition, and two empty slots count as equal. Card 7 has no
    // definition, so nothing shows that it could replace 600100. A slot at or past the count
    // matches whatever it holds: with four slots, slot 4 is already outside and slot 7 matches
    // even with unrelated cards.
    const Case cases[] = {
        { "equal cards", 0, 4, 600100, 600100, nullptr, true },
        { "both empty", 1, 4, 0, 0, nullptr, true },
        { "affiliate", 0, 4, 600120, 600100, &board, true },
        { "not an affiliate", 0, 4, 600120, 600101, &board, false },
        { "physical empty, design holds one", 2, 4, 0, 600100, nullptr, false },
        { "physical card without definition", 2, 4, 7, 600100, nullptr, false },
        { "physical card, design empty", 2, 4, 600120, 0, &board, false },
        { "slot at N", 4, 4, 0, 600100, nullptr, true },
        { "slot beyond N", 7, 4, 600120, 600101, &board, true },
        { "no slots at all", 0, 0, 0, 600100, nullptr, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.match, WarningScreen::KcardsMatch (c.slot, c.slots, c.physical, c.design, c.board)) << c.what;
}

TEST_F (CardConfigWarning, MismatchedRowsArePinkWithARedLabel)
{
    auto& design = makeRack();  // A, B, A, empty; Dante 4x4
    auto& device = physical ("IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"4\" DANTE_OPTION_AVAILABLE=\"TRUE\"",
                             { kCardAPlus, KCardDeviceTest::kCardB, 0, 0 }, KCardDeviceTest::kDanteCard);
    auto& screen = fill (&design, &device);

    EXPECT_EQ (4, screen.KgetSlotCount());
    // The card section is 75 high plus 25 per slot, so four slots give 175. The Dante section
    // follows at 10 + 175 + 10 = 195, and its 100 with a last margin of 10 make the total of 305.
    EXPECT_EQ (juce::Rectangle<int> (50, 10, screen.getWidth() - 100, 175), screen.KgetCardSection());
    EXPECT_EQ (juce::Rectangle<int> (50, 195, screen.getWidth() - 100, 100), screen.KgetDanteSection());
    EXPECT_EQ (305, screen.getHeight());

    struct Row { int row; bool match; const char* physicalText; const char* designText; };
    // Row 0 matches by affiliation although the two texts differ. Row 2 is the one mismatch, as
    // the design has Card A where the device reports nothing; row 3 is empty on both sides and
    // stays unmarked.
    const Row rows[] = {
        { 0, true, "Card A plus", "Card A" },
        { 1, true, "Card B", "Card B" },
        { 2, false, "Empty Slot", "Card A" },
        { 3, true, "Empty Slot", "Empty Slot" },
        { kDanteRow, true, "Dante 4x4", "Dante 4x4" },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.row);
        EXPECT_EQ (r.match, screen.KrowMatches (r.row));
        EXPECT_EQ (juce::String (r.physicalText), screen.KgetPhysicalBox (r.row).getText());
        EXPECT_EQ (juce::String (r.designText), screen.KgetDesignBox (r.row).getText());
        for (auto* box : { &screen.KgetPhysicalBox (r.row), &screen.KgetDesignBox (r.row) })
        {
            EXPECT_EQ (&screen, box->getParentComponent());
            EXPECT_FALSE (box->isEnabled());
            // Both boxes of a row take the mark, the design's as well as the device's.
            EXPECT_EQ (r.match ? locked : pink, box->findColour (juce::TextEditor::backgroundColourId));
        }
    }
    // The boxes between the model's four slots and the Dante row must not be attached to the
    // screen.
    for (int row = 4; row < kDanteRow; ++row)
        EXPECT_EQ (nullptr, screen.KgetPhysicalBox (row).getParentComponent()) << row;

    // The label of slot 3 is drawn red: look at the pixel row of its text.
    auto* dialog = KDeviceCardConfigWarningDialog::KgetInstance();
    dialog->setSize (600, 460);
    // Slot 3 on the label is row 2, so the strip begins at 10 + 50 + 25 * 2 = 110. The dialog is
    // given its size beforehand, so that the screen is laid out when the image is taken.
    const auto image = screen.createComponentSnapshot ({ 75, 10 + 50 + 25 * 2, 120, 20 });
    bool red = false;
    for (int y = 0; y < image.getHeight() && ! red; ++y)
        for (int x = 0; x < image.getWidth() && ! red; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // The limits leave room for the softened edges of the text but keep out the pink of
            // the boxes, whose green and blue are 192 and 203. One such pixel is enough.
            red = p.getRed() > 200 && p.getGreen() < 60 && p.getBlue() < 60;
        }
    EXPECT_TRUE (red);
    KTest::KwriteSnapshot (*dialog, "card-config-warning");
}

TEST_F (CardConfigWarning, ASecondOpeningShowsOnlyItsOwnSections)
{
    auto& design = makeRack();
    auto& first = physical ("IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"4\" DANTE_OPTION_AVAILABLE=\"TRUE\"", { 0, 0, 0, 0 }, 0);
    auto& screen = fill (&design, &first);
    // Confirms that the last slot's box is really on the screen, so that its absence after the
    // second filling means something.
    ASSERT_EQ (&screen, screen.KgetPhysicalBox (3).getParentComponent());
    EXPECT_FALSE (screen.KrowMatches (kDanteRow)) << "the design's Dante card is missing";

    // Two slots, no Dante option: slots 2 and 3 are beyond N, unmarked and gone.
    auto& second = physical ("IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"2\"", { kCardAPlus, KCardDeviceTest::kCardB, 0, 0 }, 0);
    fill (&design, &second);
    EXPECT_EQ (2, screen.KgetSlotCount());
    EXPECT_FALSE (screen.KisDanteSectionShown());
    // Two slots give 75 + 50 = 125, and without a Dante section only the two margins are added.
    EXPECT_EQ (10 + 125 + 10, screen.getHeight());
    for (int row : { 2, 3, kDanteRow })
    {
        EXPECT_EQ (nullptr, screen.KgetPhysicalBox (row).getParentComponent()) << row;
        EXPECT_EQ (nullptr, screen.KgetDesignBox (row).getParentComponent()) << row;
    }
    // The design has Card A in this slot and the device reports none, which would be a mismatch in
    // a four-slot model; here the slot lies beyond the count of 2 and is not compared.
    EXPECT_TRUE (screen.KrowMatches (2));

    struct Case { const char* what; bool withDesign; const char* attributes; };
    // Each case lacks one side of the comparison: first the design, though the model has slots,
    // then the slots, though the device reports a card. Neither section may be shown.
    const Case empty[] = {
        { "no design device", false, "IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"4\"" },
        { "a model without cards", true, "SCHEDULER=\"TRUE\"" },
    };
    for (const auto& c : empty)
    {
        SCOPED_TRACE (c.what);
        auto& other = physical (c.attributes, { 600100 }, 0);
        fill (c.withDesign ? &design : nullptr, &other);
        EXPECT_FALSE (screen.KisCardSectionShown() || screen.KisDanteSectionShown());
        EXPECT_EQ (45, screen.getHeight());
        EXPECT_EQ (nullptr, screen.KgetPhysicalBox (0).getParentComponent());
    }
    // The device may be missing as well, and the screen then shrinks to the same 45.
    fill (&design, nullptr);
    EXPECT_EQ (45, screen.getHeight());
}

TEST_F (CardConfigWarning, OkClosesTheWindowAndEscapeToo)
{
    auto& design = makeRack();
    auto& device = physical ("IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"4\"", { 0, 0, 0, 0 }, 0);
    auto* dialog = KDeviceCardConfigWarningDialog::KgetInstance();
    KDeviceCardConfigWarningDialog::KgetScreen()->KsetDevices (&design, &device);
    EXPECT_EQ (juce::String ("A card configuration mismatch exists.\nThis could result in unexpected I/O behavior"),
               dialog->KgetWarningLabel().getText());

    // Taken before the first launch, so that the window opened in each pass can be seen to have
    // left the desktop again.
    const auto desktopBefore = juce::Desktop::getInstance().getNumComponents();
    // Both passes use the same cached dialog, so closing it with Ok must leave it fit to be opened
    // again for Escape.
    for (bool escape : { false, true })
    {
        SCOPED_TRACE (escape);
        KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (KDeviceCardConfigWarningDialog::kTitleRow), true, true, 0);
        // The launch does not wait for the dialog, so the message loop runs until it is on screen;
        // a button or key event sent earlier would have no open window to close.
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }, 20000));
        // The button is 70 by 30, centred, with its top 40 above the lower edge, which leaves a
        // gap of 10 below it.
        EXPECT_EQ (juce::Rectangle<int> ((dialog->getWidth() - 70) / 2, dialog->getHeight() - 40, 70, 30), dialog->KgetOkButton().getBounds());
        if (escape)
            KTest::KpressKey (*dialog, juce::KeyPress (juce::KeyPress::escapeKey));
        else
            KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
        // The window deletes itself after it closes.
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] {
            return ! dialog->isShowing() && juce::Desktop::getInstance().getNumComponents() <= desktopBefore;
        }, 20000));
    }
}
