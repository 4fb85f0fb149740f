/*
 * Checks the canvas views of I/O cards, card slots, cables and ports by wrapping models in views
 * and reading back label text, bounds, colours, link decisions and menus. The three fixtures share
 * one pattern: their members set up the process state and the core objects or card world, and the
 * constructor body then creates the canvas resources before a test makes its first view. A test
 * usually changes the model, asks the view to fetch its data or rebuild its labels, and compares
 * the result. For the layout checks the order is initialise, set the size or route, then read the
 * bounds.
 */
#include "compiler/modules/KDSPCompilableComponent.h"
#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "model/cards/tests/KCardTestWorld.h"
#include "model/io/KIO.h"
#include "model/system/KSystemLink.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KGUIPhysicalIOCardComponents.h"
#include "ui/canvas/KGUISystemComponents.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/widgets/KLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    /** A card of that object ID read from its element with the slot and name override. */
    std::unique_ptr<KBaseObject> loadCard (int objectID, int slot, const juce::String& nameOverride)
    {
        // The element asks for no points (NUM_IN_IO and NUM_IN are 0), so the card alone is under
        // test. The override is pasted into the attribute without escaping, so it must not contain
        // quotes, ampersands or angle brackets.
        const auto text = "<COMPONENT DEF_ID=\"" + juce::String (objectID) + "\" COMP_ID=\"1\" X=\"0\" Y=\"0\" WIDTH=\"120\" HEIGHT=\"80\""
                        + " NAME=\"Card\" NUM_IN_IO=\"0\" NUM_IN=\"0\" DSP_TYPE=\"1\" NUM_FRQ=\"0\" Slot=\"" + juce::String (slot)
                        + "\" PointsPerCard=\"0\" NameOverride=\"" + nameOverride + "\" TypeOrder=\"0\"></COMPONENT>";
        // The caller owns the card and has to keep it alive for as long as a view points to it.
        return KTest::KloadObject (text, nullptr);
    }

    // Members are built in declaration order and destroyed in reverse, so the log capture goes
    // first and the process state reset goes last, after the core objects.
    class CardViews : public ::testing::Test
    {
    protected:
        // The body runs after the members below are constructed, so the canvas resources are
        // created with the reset and the core objects already in place.
        CardViews() { KcreateCanvasResources(); }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { K_LOG_WARNING };
    };
}

TEST_F (CardViews, NameLabelShowsTheOverrideOrTheSlot)
{
    // One row gives the card's slot and override, and the text and font height the label must then
    // show.
    struct Case { int slot; const char* nameOverride; const char* text; float height; };
    // The rows with slot 3 differ just in the override: without one the label is "S3" at height
    // 50, with one it is the override at height 30. Slots 31 to 34 show a fixed name instead of
    // "S" and a number, and the two network names use the smaller height 20.
    const Case cases[] = {
        { 3, "", "S3", 50.0f },
        { 33, "", "Network Logic", 20.0f },
        { 34, "", "Network Voltage", 20.0f },
        { 31, "", "Dante", 30.0f },
        { 32, "", "Action Trigger", 30.0f },
        { 3, "Stage Box", "Stage Box", 30.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto card = loadCard (65527, c.slot, c.nameOverride);
        auto* model = dynamic_cast<KComponent*> (card.get());
        // A dynamic_cast of a null pointer gives null, so this one check covers a card that failed
        // to load as well as one of the wrong class.
        ASSERT_NE (nullptr, dynamic_cast<KDSPPhysicalIOCardComponent*> (model));
        // Declared after the card, so the view is destroyed before the model it points to.
        KGUIDSPPhysicalIOCardComponent view (model);
        view.KobjectInitialize();
        EXPECT_EQ (juce::String (c.text), view.KgetNameLabel().getText());
        EXPECT_FLOAT_EQ (c.height, view.KgetNameLabel().getFont().getHeight());
        EXPECT_EQ (&view, view.KgetNameLabel().getParentComponent());
        // JUCE paints children in list order, so the last child is the one in front. A label
        // further down the list could be covered by a sibling.
        EXPECT_EQ (&view.KgetNameLabel(), view.getChildComponent (view.getNumChildComponents() - 1)) << "on top";
        // Both flags start as true, so the check below passes only if the call really wrote false
        // to each of them. With both off, a click on the text falls through to the card behind it.
        bool clicks = true, childClicks = true;
        view.KgetNameLabel().getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks || childClicks);
        EXPECT_TRUE (view.getTooltip().isNotEmpty());
        EXPECT_FALSE (view.KisCopyable() || view.KisDeletable());
    }

    // Placed beside the input points of an input card, beside the outputs of an output card.
    auto output = loadCard (65526, 2, "");
    KGUIDSPPhysicalIOCardComponent outputView (dynamic_cast<KComponent*> (output.get()));
    // Initialising comes before setSize because the label has to be a child of the view when the
    // new size lays it out.
    outputView.KobjectInitialize();
    outputView.setSize (150, 100);
    // In a view of 150 by 100 the label runs from x 25 to 145 and from y 20 to 95, which leaves 5
    // pixels free at the right and at the bottom.
    EXPECT_EQ (juce::Rectangle<int> (25, 20, 120, 75), outputView.KgetNameLabel().getBounds());
}

TEST_F (CardViews, CardColourFollowsTheCardKind)
{
    struct Case { int objectID; juce::uint32 colour; };
    // Inputs and outputs differ in colour for the analogue and logic cards but share one for
    // AES/EBU. Logic and relay outputs also share a colour, so a colour does not identify a single
    // card kind.
    const Case cases[] = {
        { 65527, 0xff60a060 }, // analogue input
        { 65526, 0xff8273ff }, // analogue output
        { 65515, 0xff808080 }, // AES/EBU input
        { 65514, 0xff808080 }, // AES/EBU output
        { 65512, 0xffc0c0c0 }, // USB
        { 65523, 0xffe0a050 }, // logic input
        { 65522, 0xffd06a3e }, // logic output
        { 65505, 0xffd06a3e }, // relay output
        { 65506, 0xffe4cd05 }, // serial
        { 65524, 0xffc0c0ff }, // Dante
        { 21, 0xffc0c0ff },    // a module that is no card
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        // Created from the object ID alone, without the element that loadCard supplies, so the
        // colour here follows from the kind of object and not from a slot read from XML.
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (c.objectID, nullptr, nullptr));
        KGUIDSPPhysicalIOCardComponent view (dynamic_cast<KComponent*> (made.get()));
        view.KobjectInitialize();
        EXPECT_EQ (juce::Colour (c.colour), view.KgetCardColour());
    }

    // A card loaded into slot 32 gets the same 0xffc0c0ff as the Dante card. The view is not
    // initialised here, so the colour has to be available straight after construction.
    auto trigger = loadCard (65520, 32, "");
    KGUIDSPPhysicalIOCardComponent triggerView (dynamic_cast<KComponent*> (trigger.get()));
    EXPECT_EQ (juce::Colour (0xffc0c0ff), triggerView.KgetCardColour());

    // Without a model the colour is 0xff6060ff, which differs from the 0xffc0c0ff of a module that
    // is no card. The label object still exists, so KgetNameLabel can return a reference, but it
    // has no text and no parent.
    KGUIDSPPhysicalIOCardComponent orphan (nullptr);
    EXPECT_EQ (juce::Colour (0xff6060ff), orphan.KgetCardColour());
    EXPECT_TRUE (orphan.KgetNameLabel().getText().isEmpty());
    EXPECT_EQ (nullptr, orphan.KgetNameLabel().getParentComponent());
}

TEST_F (CardViews, PhysicalPointsCarryOneLinkAndNeverJoinTwoCards)
{
    std::unique_ptr<KBaseObject> outMade (KBaseObject::KcreateObject (280014, nullptr, nullptr));
    auto* outPoint = dynamic_cast<KIO*> (outMade.get());
    ASSERT_NE (nullptr, outPoint);
    // The link checks below compare against type 14. If the object had another type they would
    // fail, or pass, for the wrong reason.
    ASSERT_EQ (14, outPoint->KgetPointInfo().pointType);
    outPoint->KsetIOBehaviour (K_IO_OUTPUT);
    KGUIDSPPhysicalAudioIO output (outPoint);
    EXPECT_EQ ("Physical Audio I/O", output.getTooltip());
    EXPECT_EQ (15, output.KgetPointWidth());

    // The braces hold the other point's type, its behaviour and a third value left at 0. An output
    // takes an input or an in/out point of its own type, but no second output.
    EXPECT_TRUE (output.KisLinkableWith ({ 14, K_IO_INPUT, 0 }));
    EXPECT_TRUE (output.KisLinkableWith ({ 14, K_IO_INOUT, 0 }));
    EXPECT_FALSE (output.KisLinkableWith ({ 14, K_IO_OUTPUT, 0 }));
    // The direction would fit here, so the refusal comes from type 4 against type 14.
    EXPECT_FALSE (output.KisLinkableWith ({ 4, K_IO_INPUT, 0 })) << "another point type";

    // Both views share this one KIO, so the change also applies to the first view's model. As an
    // in/out point it refuses a plain input and a plain output alike, although an output accepts
    // an in/out point.
    outPoint->KsetIOBehaviour (K_IO_INOUT);
    KGUIDSPPhysicalLogicIO inOut (outPoint);
    EXPECT_FALSE (inOut.KisLinkableWith ({ 14, K_IO_INPUT, 0 }));
    EXPECT_FALSE (inOut.KisLinkableWith ({ 14, K_IO_OUTPUT, 0 }));

    // A view without a point has no type or direction to compare, so it refuses the link instead
    // of reading through the null pointer.
    KGUIDSPPhysicalControlIO withoutPoint (nullptr);
    EXPECT_FALSE (withoutPoint.KisLinkableWith ({ 14, K_IO_OUTPUT, 0 }));

    auto cardA = loadCard (65527, 1, "");
    auto cardB = loadCard (65526, 2, "");
    std::unique_ptr<KBaseObject> module (KBaseObject::KcreateObject (21, nullptr, nullptr));
    // Two separate cards count as "not different", just like a card and itself, which is what
    // keeps a link from joining two cards. A card and a module do count as different, whichever of
    // them comes first.
    EXPECT_FALSE (output.KisDifferentComponent (cardA.get(), cardB.get()));
    EXPECT_FALSE (output.KisDifferentComponent (cardA.get(), cardA.get()));
    EXPECT_TRUE (output.KisDifferentComponent (cardA.get(), module.get()));
    EXPECT_TRUE (output.KisDifferentComponent (module.get(), cardA.get()));
}

TEST_F (CardViews, PhysicalPointWithALinkRefusesASecondOne)
{
    // The definition has the ID 21 that KcreateObject is given below, so the modules can rebuild
    // their points from it. It is declared before the schematic and therefore outlives it.
    KTest::KScopedDefinition definition (K_LIBRARY_DSP, KTest::KdspModuleDefinition (
        R"XML(<DEFINITION ID="21" NAME="GAIN___0" DESC="Gain" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" G_2_T_0_OUT="1" IN_1="TRUE" OUT_1="TRUE"/></DEFINITION>)XML"));
    KUndoableContainer schematic;
    schematic.KobjectInitialize();
    // Holds plain pointers for access by index; the array does not own the modules.
    juce::Array<KDSPCompilableComponent*> modules;
    for (int i = 0; i < 2; ++i)
    {
        auto* module = dynamic_cast<KDSPCompilableComponent*> (KBaseObject::KcreateObject (21, &schematic, nullptr));
        ASSERT_NE (nullptr, module);
        // The counts are set before the rebuild, which should produce one input and one output for
        // each module. The later accesses to point 0 depend on that.
        module->KsetNumInputs (1);
        module->KsetNumOutputs (1);
        ASSERT_TRUE (module->KreConstructIOPointsFromDefinition());
        schematic.KaddChild (module);
        module->KsetOwnerComponent (&schematic);
        modules.add (module);
    }
    // Links output 0 of the first module to input 0 of the second. The first module's own input
    // stays free and serves as the counter-check at the end.
    ASSERT_NE (nullptr, KTest::KconnectPoints (*modules[0], 0, *modules[1], 0));

    auto* linkedInput = modules[1]->KgetInputPoint (0);
    KGUIDSPPhysicalAudioIO input (linkedInput);
    // The type is taken from the linked point itself, so type and direction both fit and the
    // existing link is the one reason left for a refusal.
    const int type = linkedInput->KgetPointInfo().pointType;
    EXPECT_FALSE (input.KisLinkableWith ({ type, K_IO_OUTPUT, 0 }));
    KGUIDSPPhysicalAudioIO output (modules[0]->KgetOutputPoint (0));
    EXPECT_FALSE (output.KisLinkableWith ({ type, K_IO_INPUT, 0 })) << "an output carries one link too";
    // This input sits on a module whose output is already linked. It still accepts a link, so the
    // limit counts links on the point and not on its module.
    KGUIDSPPhysicalAudioIO freeInput (modules[0]->KgetInputPoint (0));
    EXPECT_TRUE (freeInput.KisLinkableWith ({ type, K_IO_OUTPUT, 0 }));
    schematic.KremoveAllChildren();
}

namespace
{
    // The world is declared after the state reset, so it is torn down first, while the reset
    // object still exists.
    class SlotLabels : public ::testing::Test
    {
    protected:
        SlotLabels()
        {
            KcreateCanvasResources();
            // These tests look at the point views inside a card view, so the view constructors are
            // registered before a view is initialised.
            KCanvasViews::KregisterConstructors();
        }

        /** The labels of one side as "text top height tooltip". */
        static juce::StringArray labels (const KGUICardConnectivityComponent& view, bool input)
        {
            // Slot views that are not juce::Label are skipped, so this list can be shorter than
            // KgetNumCardSlotViews says.
            juce::StringArray lines;
            for (int i = 0; i < view.KgetNumCardSlotViews (input); ++i)
                if (auto* label = dynamic_cast<juce::Label*> (view.KgetCardSlotView (input, i)))
                    lines.add (label->getText() + " " + juce::String (label->getY()) + " " + juce::String (label->getHeight()) + " "
                               + label->getTooltip());
            return lines;
        }

        KTest::KScopedProcessStateReset stateReset;
        KCardTest::World world;
    };
}

TEST_F (SlotLabels, EachRunOfOneSlotsPointsGetsALabelOnEachSide)
{
    auto* rack = world.addDevice (KCardTest::kRack, "Rack");
    // KsetSlotIOBoard counts slots from 0, while KsetCardSlot and the label text count from 1. The
    // board set at index 0 is therefore labelled "S1" and the one at index 2 "S3".
    ASSERT_TRUE (rack->KsetSlotIOBoard (0, KCardTest::kTwoIn));
    ASSERT_TRUE (rack->KsetSlotIOBoard (2, KCardTest::kFourOut));

    KGUICardConnectivityComponent view (rack);
    view.KobjectInitialize();
    view.setSize (120, 300);
    ASSERT_NE (nullptr, view.KgetInputPointView (0));
    // The expected positions are built on the first point's real top, so they depend on the pitch
    // of 10 but not on where the column starts.
    const int top = view.KgetInputPointView (0)->KgetPointTop();

    // Inputs from slots 1, 1, 1, 2, 2 and none after them.
    for (int i = 0; i < rack->KgetNumInputPoints(); ++i)
        rack->KgetInputPoint (i)->KsetCardSlot (i < 3 ? 1 : i < 5 ? 2 : -1);
    // Rebuilds the labels from the card slots just written to the points. Points with slot -1
    // belong to no run and get no label.
    view.KbuildSlotLabels();
    juce::StringArray expected;
    // A run of n points is 10 * n - 1 high, so three points give 29. The next run starts 30 below
    // the first, and its two points give 19.
    expected.add ("S1 " + juce::String (top) + " 29 Option Card Slot 1: CARD_2_IN");
    // No board was put into the second slot, so the expected name is read from the rack instead of
    // being written out.
    expected.add ("S2 " + juce::String (top + 30) + " 19 Option Card Slot 2: " + rack->KgetSlotCardNameField (1));
    EXPECT_EQ (expected, labels (view, true));
    auto* first = dynamic_cast<juce::Label*> (view.KgetCardSlotView (true, 0));
    ASSERT_NE (nullptr, first);
    // The view is 120 wide, so its middle is at 60. The input label covers 31 to 59, one pixel
    // left of the middle, and the output label below starts at 61, one pixel right of it.
    EXPECT_EQ (60 - 29, first->getX());
    EXPECT_EQ (28, first->getWidth());
    bool clicks = true, childClicks = true;
    first->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);
    EXPECT_EQ (juce::Colour (0x4c0000ff), first->findColour (juce::Label::backgroundColourId));
    EXPECT_FLOAT_EQ (gFontHeight18, first->getFont().getHeight());

    // The outputs come from slot 3 after the master card's; their separator is " - ".
    const auto outputs = labels (view, false);
    // The four points of the output board form one run, 4 * 10 - 1 = 39 high. The vertical
    // position lies between the two compared parts of the string and is left open.
    ASSERT_EQ (1, outputs.size());
    EXPECT_TRUE (outputs[0].startsWith ("S3 ")) << outputs[0];
    EXPECT_TRUE (outputs[0].endsWith (" 39 Option Card Slot 3 - CARD_4_OUT")) << outputs[0];
    EXPECT_EQ (61, view.KgetCardSlotView (false, 0)->getX());

    // Points without a slot between two runs of one slot: two labels for it.
    for (int i = 0; i < rack->KgetNumInputPoints(); ++i)
        rack->KgetInputPoint (i)->KsetCardSlot (i == 0 || i == 3 ? 1 : -1);
    // Points 0 and 3 have slot 1 and the two between them have none. A run ends at such a gap, so
    // there are two labels of one point each, 9 high and 30 apart, with the same text.
    view.KbuildSlotLabels();
    expected.clear();
    expected.add ("S1 " + juce::String (top) + " 9 Option Card Slot 1: CARD_2_IN");
    expected.add ("S1 " + juce::String (top + 30) + " 9 Option Card Slot 1: CARD_2_IN");
    EXPECT_EQ (expected, labels (view, true));
}

TEST_F (SlotLabels, ACardSlotChoiceOnTheCanvasIsHeldToTheAnalogLimits)
{
    // Sixteen analog inputs already (the model's maximum) and four outputs of eight.
    auto* rack = world.addDevice (KCardTest::kRack, "Rack");
    ASSERT_TRUE (rack->KsetSlotIOBoard (0, KCardTest::kEightIn));
    ASSERT_TRUE (rack->KsetSlotIOBoard (1, KCardTest::kEightIn));
    ASSERT_TRUE (rack->KsetSlotIOBoard (2, KCardTest::kFourOut));
    KGUICardConnectivityComponent view (rack);
    view.KobjectInitialize();

    // The property number is 114 plus the slot index counted from 0. The last field is the card ID
    // the slot must hold afterwards, with 9999999 for a slot without a card.
    struct Case
    {
        int property;
        const char* text;
        bool taken;
        const char* warning;
        int cardAfter;
    };
    // The rows run in order on one rack, so each starts from what the one before left behind. Two
    // more inputs would make 16 + 2 = 18 and are refused. In the last row the eight inputs of slot
    // index 0 are replaced, which gives 16 - 8 + 2 = 10.
    const Case cases[] = {
        { 114 + 3, "2 Ch Analog In", false, "The number of analog input channels is limited to a maximum of 16.", 9999999 },
        { 114 + 3, "4 Ch Analog Out", true, "", KCardTest::kFourOut },
        { 114 + 3, "None", true, "", 9999999 },
        { 114 + 0, "2 Ch Analog In", true, "", KCardTest::kTwoIn }, // the card it replaces does not count
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.property) + " " + c.text);
        // Requests pile up in the answerer over the whole loop, so the count is taken before the
        // call and compared with the count after it.
        const auto asked = world.answerer.KgetRequests().size();
        EXPECT_EQ (c.taken, view.KsetPropertyData (c.property, juce::String (c.text)));
        // Checked for refused choices too: a refusal must leave the slot as it was, not just
        // return false.
        EXPECT_EQ (c.cardAfter, rack->KgetSlotCardID (c.property - 114));
        if (c.taken)
        {
            EXPECT_EQ (asked, world.answerer.KgetRequests().size());
        }
        else
        {
            // This has to be an ASSERT, because back() on an empty list would be undefined
            // behaviour.
            ASSERT_EQ (asked + 1, world.answerer.KgetRequests().size());
            EXPECT_EQ (KDialogKind::warningOkCancel, world.answerer.KgetRequests().back().kind);
            EXPECT_EQ (juce::String (c.warning), world.answerer.KgetRequests().back().message);
        }
    }

    // Other properties go to the model unchecked; a view without a card model takes none.
    EXPECT_TRUE (view.KsetPropertyData (1, juce::String ("Stage rack")));
    EXPECT_EQ ("Stage rack", rack->KgetName());
    KGUICardConnectivityComponent empty (nullptr);
    EXPECT_FALSE (empty.KsetPropertyData (114, juce::String ("2 Ch Analog In")));
}

TEST_F (SlotLabels, NoLabelsWithoutConfigurableCardsAndOldOnesRemoved)
{
    auto* rack = world.addDevice (KCardTest::kRack, "Rack");
    ASSERT_TRUE (rack->KsetSlotIOBoard (0, KCardTest::kTwoIn));
    KGUICardConnectivityComponent view (rack);
    view.KobjectInitialize();
    view.setSize (120, 300);
    view.KbuildSlotLabels();
    ASSERT_EQ (1, view.KgetNumCardSlotViews (true));
    // A SafePointer turns null when its component is deleted. It shows that the rebuild destroys
    // the old label, which an empty list alone would not prove.
    juce::Component::SafePointer<juce::Component> old (view.KgetCardSlotView (true, 0));

    // The board value -1 empties a slot. It is applied to each slot index because one remaining
    // card would be enough for KhasSlotCards to return true.
    for (int slot = 0; slot < KCardConnectivityComponent::kNumSlots; ++slot)
        rack->KsetSlotIOBoard (slot, -1);
    if (rack->KhasSlotCards())
        GTEST_SKIP() << "the rack keeps a card";
    // The labels are removed by this rebuild, so it has to run even when there is nothing left to
    // label.
    view.KbuildSlotLabels();
    EXPECT_EQ (0, view.KgetNumCardSlotViews (true));
    EXPECT_EQ (nullptr, old.getComponent());

    auto* fixed = world.addDevice (KCardTest::kGeneric, "Generic");
    KGUICardConnectivityComponent genericView (fixed);
    genericView.KobjectInitialize();
    genericView.KbuildSlotLabels();
    EXPECT_EQ (0, genericView.KgetNumCardSlotViews (true));
    EXPECT_EQ (0, genericView.KgetNumCardSlotViews (false));
}

namespace
{
    // The editor is declared last, so it is destroyed before the log capture, the core objects and
    // the state reset.
    class SystemViews : public ::testing::Test
    {
    protected:
        SystemViews()
        {
            KcreateCanvasResources();
            KCanvasViews::KregisterConstructors();
            editor.setSize (400, 300);
        }

        std::unique_ptr<KSystemLink> makeCable (int objectID, const juce::String& type, const juce::String& id,
                                                const juce::String& colour = {})
        {
            std::unique_ptr<KSystemLink> cable (dynamic_cast<KSystemLink*> (KBaseObject::KcreateObject (objectID, nullptr, nullptr)));
            // ASSERT_NE needs a function returning void, so the failure is recorded with EXPECT_NE
            // and a null pointer is returned.
            EXPECT_NE (nullptr, cable);
            if (cable == nullptr)
                return cable;
            // Property 38 holds the cable type, 34 the ID and 41 the colour name.
            cable->KsetPropertyData (38, juce::var (type));
            cable->KsetPropertyData (34, juce::var (id));
            cable->KsetPropertyData (41, juce::var (colour));
            return cable;
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { K_LOG_ERROR };
        KBaseEditor editor;
    };
}

TEST_F (SystemViews, CableLabelNamesTypeAndIDBesideTheStart)
{
    struct Case { const char* type; const char* id; const char* text; };
    // The space and the "ID:" prefix appear only as needed: an empty type leaves no leading space,
    // an empty ID leaves no "ID:", and with both empty the text is empty.
    const Case cases[] = {
        { "Cat6", "12", "Cat6 ID:12" },
        { "", "12", "ID:12" },
        { "Cat6", "", "Cat6" },
        { "", "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (juce::String (c.text), KGUISystemLink::KbuildLabelText (c.type, c.id)) << c.text;

    // The cable hangs under a component shown in the editor, as a port's cable does.
    std::unique_ptr<KBaseObject> boxModel (KBaseObject::KcreateObject (70000, nullptr, nullptr));
    KGUISystemComponent box (dynamic_cast<KComponent*> (boxModel.get()));
    // Sets the parent without adding the box as a child component, so the label is the editor's
    // one child and the count of 0 near the end is meaningful.
    box.KsetParent (&editor);

    auto cable = makeCable (290004, "RG58 1", "");
    KGUISystemLink view (cable.get());
    view.KsetParent (&box);
    view.KobtainDataFromModel();
    // The route is returned by reference, so the changes to start and bends below act directly on
    // the view. The label moves only when kupdateCableLabel is called again.
    auto& route = view.KgetRouteForEdit();
    route.start = { 100, 50 };
    route.bendCount = 1;
    route.bends[0] = { 150, 50 };
    view.kupdateCableLabel();

    auto* label = view.KgetLabel();
    ASSERT_NE (nullptr, label);
    EXPECT_EQ (&editor, label->getParentComponent());
    // The first bend lies to the right, so the label starts 3 pixels right of the start point: 100
    // + 3 = 103.
    EXPECT_EQ (juce::Rectangle<int> (103, 50, 38, 9), label->getBounds()) << "6 characters: 38 wide, 9 high";
    EXPECT_EQ (juce::Colour (0xffffff00), label->findColour (juce::Label::backgroundColourId));

    // Leaving towards the left (or straight down): left of the start, clamped at the edge.
    route.bends[0] = { 100, 90 };
    view.kupdateCableLabel();
    // The label now ends 3 pixels left of the start: 100 - 3 - 38 = 59. A bend straight below the
    // start counts as leftwards.
    EXPECT_EQ (juce::Rectangle<int> (59, 50, 38, 9), label->getBounds());
    route.start = { 20, 50 };
    route.bends[0] = { 10, 50 };
    view.kupdateCableLabel();
    // Here 20 - 3 - 38 would give -21, so the position is held at the editor's left edge.
    EXPECT_EQ (0, label->getX());

    // Type and ID gone: the label goes too.
    cable->KsetPropertyData (38, juce::var (juce::String()));
    // The view has to fetch the cleared type from the model before the label is updated. The ID
    // was empty from the start, so no text remains.
    view.KobtainDataFromModel();
    view.kupdateCableLabel();
    EXPECT_EQ (nullptr, view.KgetLabel());
    EXPECT_EQ (0, editor.getNumChildComponents());

    // Without an editor the label cannot be shown.
    KGUISystemLink loose (makeCable (290004, "Cat6", "1").release());
    loose.KobtainDataFromModel();
    loose.kupdateCableLabel();
    EXPECT_TRUE (log.Kcontains ("KGUISystemLink->kupdateCableLabel : Null container to show label"));
    delete loose.KgetDataModel();
}

TEST_F (SystemViews, CableColourComesFromItsColourName)
{
    struct Case { int objectID; const char* name; juce::uint32 colour; };
    // The name is matched without regard to case or surrounding spaces. An unknown name gives
    // fully transparent, while an empty one gives a default that differs between the two kinds of
    // cable.
    const Case cases[] = {
        { 290004, "Red", 0xffff0000 },
        { 290004, "RED", 0xffff0000 },
        { 290004, "  red ", 0xffff0000 },
        { 290004, "nosuchcolour", 0x00000000 },
        { 290004, "", 0xff2020a0 },
        { 290002, "", 0xff202020 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.objectID) + " '" + c.name + "'");
        auto cable = makeCable (c.objectID, "", "", c.name);
        // A base class pointer lets the same checks run on both view classes. The cable is
        // declared first, so it outlives the view.
        std::unique_ptr<KGUISystemLink> view;
        if (c.objectID == 290002)
            view = std::make_unique<KGUISystemNetworkLink> (cable.get());
        else
            view = std::make_unique<KGUISystemLink> (cable.get());
        view->KobtainDataFromModel();
        EXPECT_EQ (juce::Colour (c.colour), view->KgetCableColour());
        EXPECT_EQ (juce::Colour (c.colour), view->KgetWireColour());

        // Selection replaces the colour and raises the thickness from 1 to 4, even for a cable
        // whose own colour is transparent. Clearing it must bring back both values.
        view->KsetSelected (true);
        EXPECT_EQ (juce::Colour (0xffffa500), view->KgetWireColour());
        EXPECT_FLOAT_EQ (4.0f, view->KgetWireThickness());
        view->KsetSelected (false);
        EXPECT_EQ (juce::Colour (c.colour), view->KgetWireColour());
        EXPECT_FLOAT_EQ (1.0f, view->KgetWireThickness());

        // The loop highlight is the same red as the first three rows, so it is the remaining rows
        // that show the colour changing and returning.
        view->KsetLoopHighlight (true);
        EXPECT_EQ (juce::Colour (0xffff0000), view->KgetWireColour());
        view->KsetLoopHighlight (false);
        EXPECT_EQ (juce::Colour (c.colour), view->KgetWireColour());
    }
}

TEST_F (SystemViews, PortsCableOnlyToTheirOwnKindAndPaintByState)
{
    std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (280010, nullptr, nullptr));
    auto* rs232 = dynamic_cast<KIO*> (made.get());
    ASSERT_NE (nullptr, rs232);
    ASSERT_EQ (10, rs232->KgetPointInfo().pointType);
    rs232->KsetIOBehaviour (K_IO_INPUT);
    KGUISystemRS232IO port (rs232);
    // Direction alone is not enough: an output of type 11 or 20 is refused by this input of type
    // 10.
    EXPECT_TRUE (port.KisLinkableWith ({ 10, K_IO_OUTPUT, 0 }));
    EXPECT_FALSE (port.KisLinkableWith ({ 11, K_IO_OUTPUT, 0 })) << "RS485";
    EXPECT_FALSE (port.KisLinkableWith ({ 20, K_IO_OUTPUT, 0 })) << "USB";

    std::unique_ptr<KBaseObject> networkMade (KBaseObject::KcreateObject (280002, nullptr, nullptr));
    auto* network = dynamic_cast<KIO*> (networkMade.get());
    ASSERT_NE (nullptr, network);
    network->KsetIOBehaviour (K_IO_INPUT);
    KGUISystemNetworkAudioIO networkPort (network);
    networkPort.setSize (15, 10);

    // Each call paints into a new, cleared image, so the pixel shows one paint and nothing from
    // the state before. It samples the middle of the port's path, where the fill is.
    const auto centreColour = [&networkPort]
    {
        juce::Image image (juce::Image::ARGB, 15, 10, true);
        juce::Graphics g (image);
        networkPort.paint (g);
        const auto bounds = gPathAudioIn->getBounds();
        return image.getPixelAt ((int) bounds.getCentreX(), (int) bounds.getCentreY());
    };
    // Checks just the alpha, since colour channels read back from a half-transparent ARGB pixel
    // can be off through rounding.
    EXPECT_EQ (0x66u, centreColour().getAlpha()) << "unlinked: 66202020";
    networkPort.KsetSelected (true);
    EXPECT_EQ (juce::Colour (0xffc6802f), centreColour());
    // The port is still selected at this point, so the red result shows that the drop highlight
    // wins over the selection colour.
    networkPort.KsetDropHighlight (true);
    EXPECT_EQ (juce::Colour (0xffff0000), centreColour());
    networkPort.KsetSelected (false);
    networkPort.KsetDropHighlight (false);

    // A port without an IO point is drawn as the plain white port.
    KGUISystemAudioIO plain (nullptr);
    plain.setSize (15, 10);
    juce::Image image (juce::Image::ARGB, 15, 10, true);
    juce::Graphics g (image);
    plain.paint (g);
    // Pixel (7, 5) is the middle of the 15 by 10 image. It starts out transparent, so opaque white
    // must come from the paint call.
    EXPECT_EQ (juce::Colour (0xffffffff), image.getPixelAt (7, 5));
}

TEST_F (SystemViews, SystemComponentMenuAndMinimumSize)
{
    std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (70000, nullptr, nullptr));
    auto* model = dynamic_cast<KSizableComponent*> (made.get());
    ASSERT_NE (nullptr, model);
    // The stored size of 50 by 40 is below the view's minimum in both directions, so initialising
    // must raise it to 80 by 60.
    model->KsetComponentSizeAndPosition (10, 20, 50, 40);
    KGUISystemComponent view (model);
    view.KobjectInitialize();
    EXPECT_EQ (80, view.KgetComponentWidth());
    EXPECT_EQ (60, view.KgetComponentHeight());
    EXPECT_EQ (juce::Colour (0xff808080), view.KgetBackgroundColour());

    juce::PopupMenu menu;
    EXPECT_TRUE (view.KfillPopupMenu (menu));
    juce::Array<int> ids;
    // Separators are recorded as 0, so the comparison checks their place in the menu along with
    // the order of the items.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        ids.add (it.getItem().isSeparator ? 0 : it.getItem().itemID);
    EXPECT_EQ (juce::Array<int> ({ 41, 40, 0, 42, 43 }), ids);

    // In these two display modes the call still returns true but adds nothing, so a caller cannot
    // take true to mean that the menu has items.
    for (const auto& mode : { std::pair<int, bool> { 1, true }, std::pair<int, bool> { 0, false } })
    {
        view.KsetDisplayMode (mode.first, mode.second);
        juce::PopupMenu none;
        EXPECT_TRUE (view.KfillPopupMenu (none));
        EXPECT_EQ (0, none.getNumItems());
    }
}
