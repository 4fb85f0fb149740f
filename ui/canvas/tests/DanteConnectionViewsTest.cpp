/*
 * Drives Dante channel points with drops, pointer moves and clicks, and checks which subscription
 * request comes out. A Side builds one device end to end: a fake discovered device that logs
 * requests, the connection-detail device over it, the point models, and a canvas block holding
 * their views. A test sends input to a view, then reads the fake's request log and the marker or
 * highlight on the point models. The request is expected at the receiving device, whichever end
 * was dragged. Canvas resources are created before each test and released after it.
 */
#include "ui/canvas/KGUISystemDanteConnectionDetail.h"

#include "devices/KDanteConnectionDetailDevice.h"
#include "discovery/KDantePhysicalDevice.h"
#include "model/system/KSystemIO.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/canvas/KDeviceGUIComponent.h"
#include "ui/widgets/KMouseMoveEventFilter.h"

namespace
{
    /** A discovered Dante device with a name, a rate and channel names, recording the
        subscription requests it is handed and answering them as told. */
    class ViewsDante : public KDantePhysicalDevice
    {
    public:
        ViewsDante (juce::String nameIn, juce::int64 rateIn) : KDantePhysicalDevice (nullptr), name (nameIn), rate (rateIn) {}

        juce::String KgetDanteDeviceName() override { return name; }
        juce::int64 KgetDanteSampleRate() override { return rate; }
        // Channel indexes start at 0 while names start at 1, so index 2 gives "Tx3".
        juce::String KgetDanteTransmitChannelName (juce::int32 c) override { return "Tx" + juce::String (c + 1); }
        // Differs from every channel name on purpose: a request built from the label would read
        // "Label@Stage" and fail the comparison.
        juce::String KgetDanteTransmitChannelLabel (juce::int32) override { return "Label"; }

        // The channel number is the receiver's own, while the two strings name the transmitting
        // device and channel. The request is logged before the answer is given, so a refused one
        // still counts in requests.
        bool KaddDanteSubscription (juce::int32 c, const juce::String& device, const juce::String& channel) override
        {
            requests.add ("subscribe " + juce::String (c) + " " + channel + "@" + device);
            return accepts;
        }

        juce::String name;
        juce::int64 rate;
        bool accepts = true;
        juce::StringArray requests;
    };

    /** A device block that shows its points as the headers or the grid do. */
    class ViewsOwner : public KDeviceGUIComponent
    {
    public:
        // The start position of 10, 10 is the same offset Side adds when it places the point
        // views; the expected marker positions rely on both agreeing.
        ViewsOwner (KComponent* model, int layout) : KDeviceGUIComponent (model)
        {
            KsetPointOrientation (layout);
            KsetPointContainerStartPosition (10, 10);
        }
    };

    /** One Dante device: its connection-detail device, its channel points and their views in
        one block of the given layout (1 a transmit row, 2 a receive column, 3 the grid). */
    struct Side
    {
        // The device takes the address of dante and the owner takes that of device, so the members
        // must stay declared in that order for each to exist when the next is built.
        Side (juce::String name, juce::int64 rate, int layout, int receive, int transmit)
            : dante (name, rate), device (&dante), owner (&device, layout)
        {
            // Transmit points (1) are made before receive points (0), so points and views both
            // hold the transmitters first. With 3 transmitters, receive channel 1 is at index 4.
            // The accessors below and the direct points[] lookups in the tests depend on this.
            for (int behaviour : { 1, 0 })
            {
                const int count = behaviour == 0 ? receive : transmit;
                for (int n = 0; n < count; ++n)
                {
                    auto* point = points.add (new KSystemDanteConnectionDetailIO());
                    point->KobjectInitialize();
                    point->KsetIOBehaviour (behaviour);
                    point->KsetNumber (n);
                    point->KsetParent (&device);

                    auto* view = new KGUISystemDanteConnectionDetailIO (point); // the block owns its point views
                    views.add (view);
                    view->KsetParent (&owner);
                    view->KsetOrientation (layout);
                    if (layout == KDantePatching::kLayoutGrid)
                    {
                        // In the grid a receive point is a full row and a transmit point a full
                        // column, with 13 pixels per channel. With 3 by 3 channels a row is 39 by
                        // 13 and a column 13 by 39, so a row and a column view overlap at their
                        // crossing.
                        view->KsetPointSize (behaviour == 0 ? 13 * transmit : 13, behaviour == 0 ? 13 : 13 * receive);
                        view->KsetPointPosition (behaviour == 0 ? 10 : 10 + 13 * n, behaviour == 0 ? 10 + 13 * n : 10);
                    }
                    else
                    {
                        // Headers step along one axis only: transmit channel 2 sits at x 36, y 3,
                        // and receive channel 1 at x 3, y 23.
                        view->KsetPointPosition (behaviour == 1 ? 10 + 13 * n : 3, behaviour == 1 ? 3 : 10 + 13 * n);
                    }
                    owner.addAndMakeVisible (view);
                    if (behaviour == 0)
                        owner.KaddInputPointView (n, view);
                    else
                        owner.KaddOutputPointView (n, view);
                }
            }
        }

        KGUISystemDanteConnectionDetailIO& transmitView (int n) { return *views[n]; }
        // Receivers follow the transmitters in views, so transmitCount must be the count the Side
        // was built with. A Side without transmitters passes 0.
        KGUISystemDanteConnectionDetailIO& receiveView (int n, int transmitCount) { return *views[transmitCount + n]; }

        // Members are destroyed in reverse order: the owner goes first and deletes its point
        // views, then the point models go, then the devices they refer to.
        ViewsDante dante;
        KDanteConnectionDetailDevice device;
        juce::OwnedArray<KSystemDanteConnectionDetailIO> points; // outlive the views
        ViewsOwner owner;
        juce::Array<KGUISystemDanteConnectionDetailIO*> views;
    };

    class DanteConnectionViewsTest : public ::testing::Test
    {
    protected:
        void SetUp() override { KcreateCanvasResources(); }
        void TearDown() override
        {
            // The filter is a single shared instance, so it is deleted here to keep one test's
            // pointer tracking out of the next.
            KMouseMoveEventFilter::KdeleteInstance();
            KreleaseCanvasResources();
        }

        juce::Point<int> centreInWindow (juce::Component& c) { return window.getLocalPoint (&c, c.getLocalBounds().getCentre()); }

        juce::Component window;
        KTest::KScriptedDialogAnswerer answerer;
    };
}

// The drop reaches the target as the framework delivers it at the end of a point drag.
TEST_F (DanteConnectionViewsTest, DroppingATransmitChannelOnAReceiveChannelAsksOnceWithTheChannelName)
{
    struct Case
    {
        const char* name;
        bool accepts;
        juce::int64 receiveRate;
        bool fromReceiveSide;
        int requests;
        bool pending;
    };
    // Only the last case has two known and different rates, 48000 against 96000. The second case
    // uses a receive rate of 0, which does not count as a mismatch, so the request still goes out.
    const Case cases[] = {
        { "accepted request stays pending", true, 48000, false, 1, true },
        { "receive dropped on transmit asks the same", true, 0, true, 1, true },
        { "refused request clears the pending mark", false, 48000, false, 1, false },
        { "rate mismatch asks nothing", true, 96000, false, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Made anew for each case, so the number of warnings read below belongs to this case
        // alone.
        KTest::KScriptedDialogAnswerer warnings;
        Side stage ("Stage", 48000, KDantePatching::kLayoutRow, 0, 4);
        Side desk ("Desk", c.receiveRate, KDantePatching::kLayoutColumn, 4, 0);
        desk.dante.accepts = c.accepts;
        // The stage block's left edge at 60 enters the expected marker position, so changing these
        // bounds changes the numbers below.
        stage.owner.setBounds (60, 0, 80, 30);
        desk.owner.setBounds (0, 40, 40, 70);

        auto* source = c.fromReceiveSide ? &desk.receiveView (1, 0) : &stage.transmitView (2);
        auto& target = c.fromReceiveSide ? stage.transmitView (2) : desk.receiveView (1, 0);
        juce::Array<KGUIIO*> dragged { source };
        // The payload is reference counted; data keeps it alive until the drop has been handled.
        const KDragAndDropData::Ptr data (new KDragAndDropData (KDragAndDropData::kDragKindIOPoints, &dragged));
        const juce::DragAndDropTarget::SourceDetails details (juce::var (data.get()), source, { 5, 5 });
        ASSERT_TRUE (target.isInterestedInDragSource (details));
        target.itemDropped (details);

        EXPECT_EQ (c.requests, desk.dante.requests.size());
        if (c.requests == 1)
        {
            // Receive channel 1 asks for transmit index 2, named "Tx3". The text is the same for
            // both drag directions, which shows that the two ends are sorted by role and not by
            // which was dragged.
            EXPECT_EQ ("subscribe 1 Tx3@Stage", desk.dante.requests[0]) << "the channel name, not its label";
        }
        // The pending mark is the transmit point's x in the parent's coordinates: block left 60,
        // start offset 10, two channels of 13, so 96. No mark reads as -1. It is kept on the
        // receive point even when that point was the one dragged.
        EXPECT_EQ (c.pending ? 60 + 10 + 13 * 2 : -1, desk.points[1]->KgetMarkerPosition());
        // A warning belongs to the mismatch, where nothing is sent. A request the device refuses
        // raises none.
        EXPECT_EQ (c.requests == 0 ? 1u : 0u, warnings.KgetRequests().size());
        EXPECT_TRUE (stage.dante.requests.isEmpty()) << "the receiving device is asked";
    }
}

TEST_F (DanteConnectionViewsTest, GridHighlightsTheCrossingUnderThePointerAndAClickAsksForIt)
{
    Side grid ("Rack", 0, KDantePatching::kLayoutGrid, 3, 3);
    grid.owner.setBounds (0, 0, 60, 60);
    window.setSize (60, 60);
    window.addAndMakeVisible (grid.owner);
    KTest::KOnDesktop shown (window);

    auto& row = grid.receiveView (1, 3);
    // Row and column views overlap here, so the row is brought to the front to be the one the
    // pointer hits.
    row.toFront (false);
    // The point is 15, 28: five pixels into the cell of column 0 and row 1.
    KTest::KmouseMove (window, { 10 + 13 * 0 + 5, 10 + 13 * 1 + 5 });
    EXPECT_TRUE (grid.points[3 + 1]->KisHighlighted()) << "the row under the pointer";
    EXPECT_TRUE (grid.points[0]->KisHighlighted()) << "the column at the pointer";

    // The next column is taken through the mouse-move filter on the message loop.
    KTest::KmouseMove (window, { 10 + 13 * 2 + 5, 10 + 13 * 1 + 5 });
    // Column 2 covers x 36 to 48, so x 41 falls inside it. The highlight changes later on the
    // message loop, which is why the test pumps messages instead of checking at once.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&grid] { return grid.points[2]->KisHighlighted(); }, 20000));
    EXPECT_FALSE (grid.points[0]->KisHighlighted());
    EXPECT_EQ (&grid.transmitView (2), row.KgetHoveredPoint());

    // Press and release at the same spot make a click, which asks for the crossing without a drag.
    KTest::KmouseDown (window, { 10 + 13 * 2 + 5, 10 + 13 * 1 + 5 });
    KTest::KmouseUp (window, { 10 + 13 * 2 + 5, 10 + 13 * 1 + 5 });
    EXPECT_EQ ((juce::StringArray { "subscribe 1 Tx3@Rack" }), grid.dante.requests);
    // The block lies at x 0, so the mark is 10 + 26 = 36, with no block offset as in the drop
    // test.
    EXPECT_EQ (10 + 13 * 2, grid.points[3 + 1]->KgetMarkerPosition());

    // 59, 59 is still inside the window but past the crossings, which end at 10 + 39 = 49, so both
    // the row and the column must lose their highlight.
    KTest::KmouseMove (window, { 59, 59 });
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&grid] { return ! grid.points[2]->KisHighlighted(); }, 20000));
    EXPECT_FALSE (grid.points[3 + 1]->KisHighlighted());
    // The window belongs to the fixture and outlives the grid, so the block is detached while both
    // still exist.
    window.removeAllChildren();
}

TEST_F (DanteConnectionViewsTest, ReceivePointWithALinkOrATextTakesNoNewLinkEnd)
{
    Side desk ("Desk", 0, KDantePatching::kLayoutColumn, 1, 1);
    auto& receive = desk.receiveView (0, 1);
    // Describes a transmit end (behaviour 1) of the same point type as the desk's own points.
    const KGUIIO::KPointIdentity transmitEnd { desk.points[0]->KgetPointInfo().pointType, 1, 0 };
    EXPECT_TRUE (receive.KisLinkableWith (transmitEnd));

    // Numbers pile up in the order they arrive, one to a line. While there is text the point
    // refuses a new link end, and clearing the text makes it linkable again.
    receive.KIOTextNumberAppended (7);
    receive.KIOTextNumberAppended (9);
    EXPECT_EQ ("7\n9", receive.getTooltip()) << "the column shows the text as its tooltip";
    EXPECT_FALSE (receive.KisLinkableWith (transmitEnd));

    receive.KIOTextCleared();
    EXPECT_TRUE (receive.KisLinkableWith (transmitEnd));
    // The same check from the other side: a free transmit point accepts a receive end (behaviour
    // 0).
    EXPECT_TRUE (desk.transmitView (0).KisLinkableWith ({ transmitEnd.pointType, 0, 0 }));
}
