/*
 * Tests the parts of the Dante view at two levels. The plain rules for card order, clock text,
 * column width and label bounds are called directly as functions. The overview cards, the two
 * headers and the detail grid are built over fake devices and checked for the names, markers,
 * geometry and drop behaviour they show. Components are initialized before use, and the grid gets
 * its bounds after its points, because placing it puts the blocking label in front of them.
 */
#include "ui/canvas/KDanteViewComponents.h"

#include "devices/KDanteConnectionDetailDevice.h"
#include "discovery/KDantePhysicalDevice.h"
#include "model/system/KSystemIO.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KSnapshot.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/canvas/KGUISystemDanteConnectionDetail.h"

namespace
{
    /** A discovered Dante device with two interfaces, its clock and channel tables. */
    class CardDante : public KDantePhysicalDevice
    {
    public:
        CardDante (juce::String nameIn, int receive, int transmit)
            : KDantePhysicalDevice (nullptr), name (nameIn), receiveCount (receive), transmitCount (transmit) {}

        juce::String KgetDanteDeviceName() override { return name; }
        juce::int32 KgetDanteInterfaceCount() override { return interfaces; }
        // The first interface is always online; only the second follows the test's setting, which
        // gives cards with one or two working interfaces.
        bool KgetDanteInterfaceOnline (juce::int32 i) override { return i == 0 || secondaryOnline; }
        juce::int32 KgetDanteInterfaceSpeed (juce::int32) override { return 1000; }
        juce::String KgetDanteDeviceIp (juce::int32 i) override { return "169.254.0." + juce::String (10 + i); }
        // Only the second interface has a clock state that can be set. State 6 goes with the name
        // "Locked"; anything else reads "Idle".
        juce::int32 KgetDanteDeviceClockState (juce::int32 i) override { return i == 1 ? secondaryClock : 0; }
        juce::String KgetDanteDeviceClockStateName (juce::int32 i) override { return i == 1 && secondaryClock == 6 ? "Locked" : "Idle"; }
        juce::int32 KgetDanteClockStatus() override { return 3; }
        juce::String KgetDanteStatusText() override { return "Follower"; }
        bool KgetDantePreferredMaster() override { return preferred; }
        juce::int32 KgetDanteInputCount() override { return receiveCount; }
        juce::int32 KgetDanteOutputCount() override { return transmitCount; }
        juce::String KgetDanteTransmitChannelName (juce::int32 c) override { return "Out " + juce::String (c + 1); }
        // Only channel 0 has a label and the rest return an empty one, so both kinds of channel
        // occur in one device.
        juce::String KgetDanteTransmitChannelLabel (juce::int32 c) override { return c == 0 ? "Vocal" : juce::String(); }
        juce::String KgetDanteReceiveChannelName (juce::int32 c) override { return "In " + juce::String (c + 1); }

        juce::String name;
        int receiveCount, transmitCount;
        int interfaces = 2;
        bool secondaryOnline = true;
        int secondaryClock = 6;
        bool preferred = false;
    };

    class DanteViewComponentsTest : public ::testing::Test
    {
    protected:
        // Needed by the tests that build components. The rule tests use plain TEST, since they
        // work on values alone.
        void SetUp() override { KcreateCanvasResources(); }
        void TearDown() override { KreleaseCanvasResources(); }
    };
}

TEST (DanteViewRules, CardReorderRenumbersTheCardsDensely)
{
    struct Case
    {
        const char* name;
        // Holds one order number per card, and expected uses the same card positions. The dragged
        // and target values are order numbers too, not indexes into this list.
        std::vector<int> orders;
        int dragged, target;
        bool after;
        std::vector<int> expected;
    };
    // In the first case card 0 moves behind card 2, giving the sequence 1, 2, 0, 3; read back per
    // card that is 2, 0, 1, 3. In the sparse case 5, 9, 2 sorts to 2, 5, 9, and moving 2 behind 9
    // gives 5, 9, 2, so the cards become 0, 1, 2. An unknown dragged card moves nothing.
    const Case cases[] = {
        { "first card after the third", { 0, 1, 2, 3 }, 0, 2, true, { 2, 0, 1, 3 } },
        { "last card before the first", { 0, 1, 2, 3 }, 3, 0, false, { 1, 2, 3, 0 } },
        { "sparse numbers become 0 to m - 1", { 5, 9, 2 }, 2, 9, true, { 0, 1, 2 } },
        { "dragged card not among them", { 0, 1, 2 }, -1, 1, false, { 0, 1, 2 } },
        { "onto itself keeps the order", { 0, 1, 2 }, 1, 1, false, { 0, 1, 2 } },
        { "no cards", {}, -1, 0, false, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.expected, KDanteView::KreorderCards (c.orders, c.dragged, c.target, c.after)) << c.name;
}

TEST (DanteViewRules, ClockLineColumnsAndBlockingLabel)
{
    struct ClockCase
    {
        std::vector<int> states;
        int status;
        const char* text;
        bool green;
    };
    // A state of 6 on one interface is enough for "SYNC" in green, even with status 1. Without it
    // the text passed in is shown, green for status 3 and not for 1. An empty state list is valid
    // and falls back in the same way.
    const ClockCase clocks[] = {
        { { 0, 6 }, 1, "SYNC", true }, { { 0, 0 }, 3, "Follower", true }, { { 0, 0 }, 1, "Follower", false }, { {}, 0, "Follower", false },
    };
    for (const auto& c : clocks)
    {
        const auto line = KDanteView::KgetClockLine (c.states, c.status, "Follower");
        EXPECT_EQ (juce::String (c.text), line.text);
        EXPECT_EQ (c.green, line.green) << c.text << " " << c.status;
    }

    // In a card 300 wide, one interface gets 229 pixels and two share them, 229 / 2 rounded down
    // to 114. A count of 0 gives the same width as 1, so no division by zero can arise.
    EXPECT_EQ (229, KDanteView::KgetInterfaceColumnWidth (300, 1));
    EXPECT_EQ (114, KDanteView::KgetInterfaceColumnWidth (300, 2));
    EXPECT_EQ (229, KDanteView::KgetInterfaceColumnWidth (300, 0));
    // Eight transmit columns and four receive rows at 13 pixels each make 104 by 52, starting at
    // the points' offset of 10, 10.
    EXPECT_EQ (juce::Rectangle<int> (10, 10, 104, 52), KDanteView::KgetBlockingLabelBounds (8, 4));
}

TEST_F (DanteViewComponentsTest, CardsHeadersAndGridShowTheMappedDevice)
{
    CardDante stageDante ("Stage Box", 4, 8), deskDante ("FOH Desk", 4, 4), ampDante ("Amp Rack", 4, 2);
    KDanteConnectionDetailDevice stage (&stageDante), desk (&deskDante), amp (&ampDante);
    // The three devices are set up differently, one preferred and one with its second interface
    // offline and unlocked, so the snapshot shows several card states at once.
    stageDante.preferred = true;
    ampDante.secondaryClock = 0;
    ampDante.secondaryOnline = false;

    juce::Component view;
    view.setSize (1000, 560);
    std::vector<std::unique_ptr<KDVDanteOverviewGUIComponent>> cards;
    int x = 0;
    for (auto* device : { &stage, &desk, &amp })
    {
        cards.push_back (std::make_unique<KDVDanteOverviewGUIComponent> (device));
        cards.back()->KobjectInitialize();
        cards.back()->setBounds (x, 0, 300, 110);
        view.addAndMakeVisible (*cards.back());
        // Cards are 300 wide, so a step of 310 leaves a gap of 10 between them.
        x += 310;
    }
    cards[1]->KsetMarker (true);
    EXPECT_TRUE (cards[1]->KgetMarker());

    KDVDanteHorTransmitterGUIComponent transmitter (&stage);
    transmitter.KobjectInitialize();
    transmitter.setBounds (200, 130, 130, 150);
    // Brings the device name from the model into the view; the label text checked next depends on
    // it.
    transmitter.KobtainDataFromModel();
    ASSERT_NE (nullptr, transmitter.KgetNameLabel());
    EXPECT_EQ ("Stage Box", transmitter.KgetNameLabel()->KgetText());
    view.addAndMakeVisible (transmitter);

    KDVDanteVerReceiverGUIComponent receiver (&desk);
    receiver.KobjectInitialize();
    receiver.setBounds (20, 290, 170, 80);
    receiver.KobtainDataFromModel();
    ASSERT_NE (nullptr, receiver.KgetNameLabel());
    EXPECT_EQ ("FOH Desk", receiver.KgetNameLabel()->KgetText());
    view.addAndMakeVisible (receiver);

    // The receiving desk's grid block against the stage's eight transmit channels, with two
    // requests pending.
    KDVDanteDetailGUIComponent grid (&desk);
    grid.KobjectInitialize();
    ASSERT_NE (nullptr, grid.KgetBlockingLabel()) << "made with the point views, not when painted";
    std::vector<std::unique_ptr<KSystemDanteConnectionDetailIO>> points;
    // Eight transmit columns come first, then four receive rows, so the rows end up in front of
    // the columns they cross.
    for (int behaviour : { 1, 0 })
        for (int n = 0; n < (behaviour == 1 ? 8 : 4); ++n)
        {
            points.push_back (std::make_unique<KSystemDanteConnectionDetailIO>());
            auto& point = *points.back();
            point.KobjectInitialize();
            point.KsetIOBehaviour (behaviour);
            point.KsetNumber (n);
            point.KsetParent (&desk);
            auto* port = new KGUISystemDanteConnectionDetailIO (&point); // the block owns it
            port->KsetParent (&grid);
            port->KsetOrientation (KDantePatching::kLayoutGrid);
            // A row spans all eight columns, 8 * 13 = 104, and a column spans all four rows, 4 *
            // 13 = 52. The 12 pixel thickness leaves one pixel free between neighbours at the 13
            // pixel step.
            port->KsetPointSize (behaviour == 0 ? 104 : 12, behaviour == 0 ? 12 : 52);
            port->KsetPointPosition (behaviour == 0 ? 10 : 10 + 13 * n, behaviour == 0 ? 10 + 13 * n : 10);
            if (behaviour == 0)
                grid.KaddInputPointView (n, port);
            else
                grid.KaddOutputPointView (n, port);
            grid.addAndMakeVisible (port);
            // Rows 1 and 3 get a pending mark, in the coordinates of the surrounding view: grid
            // left 200, offset 10, then column n + 2. That is 249 for row 1 and 275 for row 3.
            if (behaviour == 0 && n % 2 == 1)
                point.KsetMarkerPosition (200 + 10 + 13 * (n + 2));
            // Comes after the mark is set on the model, because the view takes over its marker
            // from there.
            port->KobtainDataFromModel();
        }
    // Placed once its points are there: the label goes in front of them.
    grid.setBounds (200, 290, 130, 80);
    view.addAndMakeVisible (grid);
    // The last child is drawn in front, so the label must have the highest index to cover the
    // crossings beneath it.
    EXPECT_EQ (grid.getNumChildComponents() - 1, grid.getIndexOfChildComponent (grid.KgetBlockingLabel()));
    const auto file = KTest::KwriteSnapshot (view, "dante-view");
    EXPECT_TRUE (file.existsAsFile());

    ASSERT_NE (nullptr, grid.KgetBlockingLabel());
    // The desk has 4 by 4 channels of its own, so the label is 52 by 52 and covers only the first
    // four of the eight columns shown.
    EXPECT_EQ (juce::Rectangle<int> (10, 10, 13 * 4, 13 * 4), grid.KgetBlockingLabel()->getBounds()) << "the desk's own crossings";
    // The block hands back its general point view type; the cast is needed to reach the marker.
    // Row 1 was given a mark above and row 0 was not.
    auto* pendingRow = dynamic_cast<KGUISystemDanteConnectionDetailIO*> (grid.KgetInputPointView (1));
    ASSERT_NE (nullptr, pendingRow);
    EXPECT_NE (nullptr, pendingRow->KgetMarker());
    EXPECT_EQ (nullptr, dynamic_cast<KGUISystemDanteConnectionDetailIO*> (grid.KgetInputPointView (0))->KgetMarker());
    view.removeAllChildren();
}

TEST_F (DanteViewComponentsTest, DroppingACardInTheLowerHalfOfAnotherPlacesItAfterIt)
{
    CardDante a ("A", 2, 2), b ("B", 2, 2), c ("C", 2, 2);
    KDanteConnectionDetailDevice first (&a), second (&b), third (&c);
    juce::Component display;
    display.setSize (400, 400);
    std::vector<std::unique_ptr<KDVDanteOverviewGUIComponent>> cards;
    int order = 0;
    for (auto* device : { &first, &second, &third })
    {
        // Uses the counter before it is raised a few lines down, so the cards get orders 0, 1, 2
        // and tops 0, 110, 220.
        device->KsetDisplayOrder (order);
        cards.push_back (std::make_unique<KDVDanteOverviewGUIComponent> (device));
        cards.back()->KobjectInitialize();
        cards.back()->setBounds (0, 110 * order++, 300, 100);
        display.addAndMakeVisible (*cards.back());
    }

    auto& target = *cards[1];
    const KDragAndDropData::Ptr data (new KDragAndDropData (KDragAndDropData::kDragKindDanteOverview, cards[0].get()));
    // The position is local to the target card: y 70 in a card 100 high lies below the middle at
    // 50, so the drop counts as "after".
    const juce::DragAndDropTarget::SourceDetails lowerHalf (juce::var (data.get()), cards[0].get(), { 20, 70 });
    EXPECT_FALSE (cards[0]->isInterestedInDragSource (lowerHalf)) << "not onto itself";
    // No drag-move call follows, so the drop side read next is already settled by this query.
    ASSERT_TRUE (target.isInterestedInDragSource (lowerHalf));
    EXPECT_TRUE (target.KgetDropAfter());
    EXPECT_FALSE (target.KgetDropBefore());

    // The sequence A, B, C becomes B, A, C, so the models get orders 1, 0, 2. The drop also clears
    // the target's drop side, so no insertion hint is left behind.
    target.itemDropped (lowerHalf);
    EXPECT_FALSE (target.KgetDropAfter());
    EXPECT_EQ (1, first.KgetDisplayOrder()) << "after B";
    EXPECT_EQ (0, second.KgetDisplayOrder());
    EXPECT_EQ (2, third.KgetDisplayOrder());
    EXPECT_EQ (1, cards[0]->KgetDisplayOrder()) << "the view follows its model";
    display.removeAllChildren();
}

TEST_F (DanteViewComponentsTest, EachComponentTakesTheGeometryOfItsRole)
{
    CardDante dante ("Desk", 4, 8);
    KDanteConnectionDetailDevice device (&dante);
    KDVDanteOverviewGUIComponent card (&device);
    KDVDanteDetailGUIComponent detail (&device);
    KDVDanteHorTransmitterGUIComponent transmitter (&device);
    KDVDanteVerReceiverGUIComponent receiver (&device);

    struct Case
    {
        const char* name;
        KDanteConnectionDetailDeviceGUIComponent* view;
        int minimumWidth, minimumHeight, maximumWidth, maximumHeight;
        int inputSide, outputSide, firstOffset, secondOffset, layout;
        bool takesClicks;
    };
    // The layout numbers are the ones the point views use: 1 a transmit row, 2 a receive column, 3
    // the grid. The two headers mirror each other in their offsets, 10, 3 for the row and 3, 10
    // for the column, and each has a side value for just the direction it shows.
    const Case cases[] = {
        { "overview", &card, 100, 70, 300, 800, 0, 0, 3, 35, 0, true },
        { "detail", &detail, 50, 50, 99999999, 99999999, 5, 5, 10, 10, 3, false },
        { "transmitter", &transmitter, 50, 50, 600, 600, 0, 2, 10, 3, 1, false },
        { "receiver", &receiver, 50, 50, 600, 600, 4, 0, 3, 10, 2, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Sizes, sides and offsets are read only after initialization.
        c.view->KobjectInitialize();
        EXPECT_EQ (c.minimumWidth, c.view->KgetMinimumWidth());
        EXPECT_EQ (c.minimumHeight, c.view->KgetMinimumHeight());
        EXPECT_EQ (c.maximumWidth, c.view->KgetMaximumWidth());
        EXPECT_EQ (c.maximumHeight, c.view->KgetMaximumHeight());
        EXPECT_EQ (c.inputSide, c.view->KgetInputSide());
        EXPECT_EQ (c.outputSide, c.view->KgetOutputSide());
        EXPECT_EQ (juce::Point<int> (c.firstOffset, c.secondOffset), c.view->KgetPointContainerStartPosition());
        EXPECT_EQ (c.layout, c.view->KgetPointOrientation());
        bool self = false, children = false;
        // Returns two answers: whether the component takes clicks itself and whether its children
        // may. An overview card takes them itself, while the other three leave them to their point
        // views.
        c.view->getInterceptsMouseClicks (self, children);
        EXPECT_EQ (c.takesClicks, self);
        if (! c.takesClicks)
        {
            EXPECT_TRUE (children) << "its points take them";
        }
    }
    EXPECT_EQ (1, transmitter.KgetNameStyle());
    EXPECT_EQ (2, receiver.KgetNameStyle());

    // The detail block's label covers the device's own crossings (8 transmit columns, 4
    // receive rows); without a connection-detail model it makes no label at all.
    ASSERT_NE (nullptr, detail.KgetBlockingLabel());
    EXPECT_EQ (juce::Rectangle<int> (10, 10, 13 * 8, 13 * 4), detail.KgetBlockingLabel()->getBounds());
    KDVDanteDetailGUIComponent orphan (nullptr);
    orphan.KobjectInitialize();
    EXPECT_EQ (nullptr, orphan.KgetBlockingLabel());
}
