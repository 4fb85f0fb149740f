/*
 * Binds the option tab to processors whose models are parsed from short XML strings and checks the
 * layout and slot texts that result. CardTab ties the parts together: it gives the parsed model to
 * the proxy, and bind() then shows the screen on the device. Cards and flags are therefore put
 * into the record before bind(), apart from the refresh test, which alters them later and sends a
 * change message. The record holds only card numbers; the texts come from board definitions
 * registered by cardBoard, so a test needs both.
 */
#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "tests/support/KModelTestSupport.h"
#include "ui/setup/KDeviceSetupCardConfigScreen.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"

// The option tab of a main-family processor with model definitions of its own: the sections
// and the height they give, the slot texts from the reported cards, what follows a refresh,
// the old-BIOS warning and the devices that have no options.

namespace
{
    using ProcessorWorld = KSetupScreenTest::KWorld<KPembraDSPPhysicalDevice, KPembraDSPDeviceProxy>;
    using CardScreen = KDeviceSetupCardConfigScreen;

    const juce::String& emptySlotText() { return KUtility::KgetLocalizedText (CardScreen::kEmptySlotRow); }

    // The attributes are pasted unchanged into the element and must be well-formed, quotes
    // included. The model is not put into a library: the caller owns it and the proxy only gets a
    // pointer. The load is checked with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    std::unique_ptr<KPembraDeviceDefinition> cardModel (const juce::String& attributes)
    {
        auto definition = std::make_unique<KPembraDeviceDefinition>();
        auto element = juce::parseXML ("<DEFINITION ID=\"701901\" NAME=\"CARD_RACK\" DESC=\"Card Rack\" MANUFACTURER=\"Kelvan\" "
                                       + attributes + "/>");
        EXPECT_EQ (701901, definition->KloadXML (element.get()));
        return definition;
    }

    // Registers a board under the given id so that a card number in a record can be turned into
    // its description. Tests keep the returned object in a local variable until they end.
    std::unique_ptr<KTest::KScopedDefinition> cardBoard (int id, const juce::String& description)
    {
        auto element = juce::parseXML ("<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"CARD_" + juce::String (id) + "\" DESC=\""
                                       + description + "\" MANUFACTURER=\"Kelvan\"><IO G_3_T_4_IN=\"2\"/></DEFINITION>");
        auto definition = std::make_unique<KIOBoardDefinition>();
        EXPECT_EQ (id, definition->KloadXML (element.get()));
        return std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_IO_BOARD, std::move (definition));
    }

    /** A processor whose proxy holds the model, with the tab bound to it on the desktop. */
    struct CardTab
    {
        explicit CardTab (const juce::String& attributes) : definition (cardModel (attributes))
        {
            world.proxy->KsetDeviceDefinitionCache (definition.get());
        }

        // Members are destroyed in reverse order, so the model goes before the world that owns the
        // proxy. Taking the pointer away first keeps the proxy from holding a deleted model.
        ~CardTab() { world.proxy->KsetDeviceDefinitionCache (nullptr); }

        // Kept apart from the constructor so that a test can fill the record and register boards
        // first. The width of 600 enters the expected box bounds; the height of 100 is replaced by
        // the one the layout gives.
        CardScreen& bind()
        {
            shown = std::make_unique<KSetupScreenTest::KShownScreen<CardScreen>> (*world.device, juce::Point<int> { 600, 100 });
            return shown->screen;
        }

        // The order of these three members matters: the screen is destroyed first, then the model,
        // and last the world with the device and the proxy.
        ProcessorWorld world;
        std::unique_ptr<KPembraDeviceDefinition> definition;
        std::unique_ptr<KSetupScreenTest::KShownScreen<CardScreen>> shown;
    };

    int visibleSlotBoxes (const CardScreen& screen)
    {
        int count = 0;
        // Goes through all possible slots, not just the model's, so a box left over from an
        // earlier binding is counted. Both conditions are needed, because a box removed from its
        // parent keeps its own visible flag.
        for (int i = 0; i < CardScreen::kNumSlots; ++i)
            count += screen.KgetSlotBox (i).getParentComponent() == &screen && screen.KgetSlotBox (i).isVisible() ? 1 : 0;
        return count;
    }
}

TEST (CardConfigScreen, TheSectionsShownGiveThePositionsAndTheHeight)
{
    struct Case
    {
        const char* attributes;
        int slots;
        int cardHeight;
        bool dante;
        int danteTop;
        int height;
        bool noOptionsText;
    };
    // A card section is 50 high plus 25 for each slot, with margins of 10. Four slots give 50 +
    // 100 = 150, the Dante section then starts at 10 + 150 + 10 = 170, and with its 55 and the
    // last margin the screen is 235 high. A maximum of 30 is cut to 24 slots. With no section the
    // height is 45, but a configurable model with a maximum of 0 does not show the no-options
    // text.
    const Case cases[] = {
        { "IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"4\" DANTE_OPTION_AVAILABLE=\"TRUE\"", 4, 150, true, 170, 235, false },
        { "IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"20\"", 20, 550, false, 0, 570, false },
        { "IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"0\"", 0, 0, false, 0, 45, false },
        { "IOCARD_MAX=\"4\" DANTE_OPTION_AVAILABLE=\"TRUE\"", 0, 0, true, 10, 75, false },
        { "IOCARD_MAX=\"4\"", 0, 0, false, 0, 45, true },
        { "IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"30\"", 24, 650, false, 0, 670, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        CardTab tab (c.attributes);
        auto& screen = tab.bind();

        EXPECT_EQ (c.slots, screen.KgetSlotCount());
        EXPECT_EQ (c.slots > 0, screen.KisCardSectionShown());
        EXPECT_EQ (c.slots > 0 ? 10 : 0, screen.KgetCardSectionTop());
        EXPECT_EQ (c.cardHeight, screen.KgetCardSectionHeight());
        EXPECT_EQ (c.dante, screen.KisDanteSectionShown());
        EXPECT_EQ (c.danteTop, screen.KgetDanteSectionTop());
        EXPECT_EQ (c.height, screen.getHeight());
        EXPECT_EQ (c.noOptionsText, screen.KshowsNoOptionsText());
        EXPECT_EQ (c.slots, visibleSlotBoxes (screen));
        EXPECT_EQ (c.dante, screen.KgetDanteBox().isVisible() && screen.KgetDanteBox().getParentComponent() == &screen);
        if (c.slots > 0)
        {
            // The last box is checked since an error in the row pitch adds up there: for four
            // slots its top is 10 + 45 + 75 = 130. With no slots the index would be -1, hence the
            // condition.
            EXPECT_EQ (juce::Rectangle<int> (195, 10 + 45 + 25 * (c.slots - 1), 600 - 265, 20), screen.KgetSlotBox (c.slots - 1).getBounds());
        }
    }
}

TEST (CardConfigScreen, SlotsShowTheReportedBoardsWithTheirVersions)
{
    // The boards go after the tab: the tab's process-state reset must come last.
    CardTab tab ("IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"5\" DANTE_OPTION_AVAILABLE=\"TRUE\"");
    const auto analogue = cardBoard (601701, "8 Analog Inputs");
    const auto digital = cardBoard (601702, "AES Outputs");
    const auto dante = cardBoard (601703, "Dante 64x64");
    auto& record = tab.world.record();
    record.KsetCard (0, 601701);
    record.KsetInfoTextAt (0, "1.05");
    record.KsetCard (1, 601702);
    record.KsetCard (2, 0);
    // Slot 2 has a version text but no card; the version alone must not make it look filled.
    record.KsetInfoTextAt (2, "2.00");
    // No board is registered under this number, so the slot is expected to read as empty although
    // a card is reported.
    record.KsetCard (3, 601999);
    // Slot 5 lies outside a model with five slots, 0 to 4. Its card is known and registered, yet
    // the box must stay empty and uncounted.
    record.KsetCard (5, 601701);
    record.KsetCardDante (601703);
    auto& screen = tab.bind();

    struct Case { int slot; juce::String text; bool filled; };
    // The version is added only when the record has one: slot 0 shows it, while slot 1 shows the
    // bare description.
    const Case cases[] = {
        { 0, "8 Analog Inputs ( Version: 1.05)", true },
        { 1, "AES Outputs", true },
        { 2, emptySlotText(), false },
        { 3, emptySlotText(), false },
        { 4, emptySlotText(), false },
        { 5, emptySlotText(), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slot);
        const auto& box = screen.KgetSlotBox (c.slot);
        EXPECT_EQ (c.text, box.getText());
        EXPECT_FALSE (box.isEnabled());
        // The colours separate a filled slot, darker grey, from an empty one; both kinds of box
        // stay disabled.
        EXPECT_EQ (juce::Colour (c.filled ? 0xFFAAAAAA : 0xFFEDEDED), box.findColour (juce::TextEditor::backgroundColourId));
    }
    EXPECT_EQ ("Dante 64x64", screen.KgetDanteBox().getText());
    EXPECT_EQ (juce::Colour (0xFFAAAAAA), screen.KgetDanteBox().findColour (juce::TextEditor::backgroundColourId));
    EXPECT_EQ (5, visibleSlotBoxes (screen));
}

TEST (CardConfigScreen, AChangeBroadcastRefreshesTheSlotsAndDropsTheRowsBeyondTheCount)
{
    CardTab tab ("IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"4\"");
    const auto analogue = cardBoard (601711, "8 Analog Inputs");
    auto& screen = tab.bind();
    ASSERT_EQ (4, visibleSlotBoxes (screen));
    EXPECT_EQ (emptySlotText(), screen.KgetSlotBox (1).getText());

    const auto smaller = cardModel ("IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"2\"");
    // Model and card are both exchanged before the message is sent, so a single refresh has to
    // pick up the two changes.
    tab.world.proxy->KsetDeviceDefinitionCache (smaller.get());
    tab.world.record().KsetCard (1, 601711);
    tab.world.device->sendChangeMessage();
    // A change message is delivered later from the message loop, so the loop must run before the
    // new count can be seen.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return screen.KgetSlotCount() == 2; }));

    EXPECT_EQ (2, visibleSlotBoxes (screen));
    // The surplus row is taken out of the screen, not merely hidden.
    EXPECT_EQ (nullptr, screen.KgetSlotBox (2).getParentComponent());
    EXPECT_EQ ("8 Analog Inputs", screen.KgetSlotBox (1).getText());
    // Two slots make a section of 50 + 50 = 100, and the margins above and below bring it to 120.
    EXPECT_EQ (120, screen.getHeight());
    // The smaller model was declared after the tab and is destroyed before it, so the proxy must
    // point to the tab's own model again before this scope ends.
    tab.world.proxy->KsetDeviceDefinitionCache (tab.definition.get());
}

TEST (CardConfigScreen, TheOldBiosWarningGoesWithTheCardSectionOnly)
{
    // The warning needs both the flag and a card section. In the last case the flag is set but
    // only the Dante section is shown, so no warning may appear.
    struct Case { const char* attributes; bool flag; bool warning; };
    const Case cases[] = {
        { "IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"2\"", true, true },
        { "IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"2\"", false, false },
        { "DANTE_OPTION_AVAILABLE=\"TRUE\"", true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.attributes) + (c.flag ? " flagged" : ""));
        CardTab tab (c.attributes);
        tab.world.record().KsetStatusFlags (CardScreen::kOldBiosFlag, c.flag);
        auto& screen = tab.bind();
        EXPECT_EQ (c.warning, screen.KshowsOldBiosWarning());
    }
}

TEST (CardConfigScreen, DevicesWithoutAMainFamilyModelShowTheNoOptionsLine)
{
    KTest::KScopedProcessStateReset reset;
    auto calvoriaProxy = std::make_unique<KCalvoriaDeviceProxy> (std::make_unique<KCalvoriaDeviceID>());
    KCalvoriaPhysicalDevice calvoria (calvoriaProxy.get());
    KPembraDSPPhysicalDevice withoutProxy (nullptr);
    CardTab withoutModel ("IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"4\"");
    // The constructor has just stored a model in the proxy; clearing it leaves a proper processor
    // and proxy with no model to ask.
    withoutModel.world.proxy->KsetDeviceDefinitionCache (nullptr);

    struct Case { const char* what; KPhysicalDevice* device; };
    const Case cases[] = {
        { "a foreign proxy", &calvoria },
        { "no proxy", &withoutProxy },
        { "a proxy without model", withoutModel.world.device.get() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Bound first to a model with slots, so that the boxes must be taken away again.
        CardTab before ("IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"4\" DANTE_OPTION_AVAILABLE=\"TRUE\"");
        auto& screen = before.bind();
        ASSERT_EQ (4, visibleSlotBoxes (screen));

        // Rebinding the same screen must undo the earlier layout: four slot boxes and the Dante
        // box go, and the height falls to the 45 of a screen without sections.
        screen.KsetPhysicalDevice (c.device);
        EXPECT_TRUE (screen.KshowsNoOptionsText());
        EXPECT_FALSE (screen.KshowsOldBiosWarning());
        EXPECT_EQ (0, visibleSlotBoxes (screen));
        EXPECT_EQ (nullptr, screen.KgetDanteBox().getParentComponent());
        EXPECT_EQ (45, screen.getHeight());
        // The case devices live outside the loop, while the screen ends with this pass; it is
        // unbound before it is destroyed.
        screen.KclearPhysicalDevice();
    }
}
