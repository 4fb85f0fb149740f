/*
 * Checks a KLink as a stored and exported object: its XML attributes, the handling of out-of-range
 * values, geometry copies, DXF output and the bill of materials step. Most tests build a link from
 * an attribute string, act on it and compare the saved XML or the exported entities as text. The
 * links belong to no container, so their component IDs are plain stored numbers here.
 */
#include "dsp/KBOMData.h"
#include "foundation/KDXFExportContext.h"
#include "model/io/KLink.h"
#include "tests/support/KDXFEntityReader.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KHostileNumbers.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"

#include <gtest/gtest.h>

namespace
{
    // The object ID is fixed at 90000 so that the saved text is predictable and matches the DEF_ID
    // that loadLink writes.
    std::unique_ptr<KLink> makeLink()
    {
        auto link = std::make_unique<KLink>();
        link->KBaseObject::KsetObjectID (90000);
        link->KobjectInitialize();
        return link;
    }

    // The attributes are pasted into the element as raw XML, so special characters must already be
    // escaped. A failed load is recorded as a test failure, but the link is still returned.
    std::unique_ptr<KLink> loadLink (const juce::String& attributes)
    {
        auto element = KTest::KparseXML ("<LNK DEF_ID=\"90000\" " + attributes + "/>");
        auto link = makeLink();
        EXPECT_TRUE (link->KloadXML (*element));
        return link;
    }
}

TEST (Link, AttributesAreWrittenInTheirOrderOnlyWhenSetAndReadBack)
{
    auto link = makeLink();
    EXPECT_EQ (" DEF_ID=\"90000\">", KTest::KsavedXML (*link));

    link->KsetInOut (1);
    // The last four arguments are source ID and index, then destination ID and index: 3, 1, 4, 2.
    // The XML groups them differently, both IDs first and then both indices.
    link->KinitializeNewLink (1, 3, 1, 4, 2); // no container: stored, not connected
    link->KsetStartPoint (10, -5);
    link->KsetEndPoint (40, 5);
    link->KsetLinkType (3);
    link->KsetLinkTag (true, "Bus \"A\" & <B>");
    link->KsetBendPoint (0, 20, -5);
    link->KsetBendPoint (1, 20, 0);
    link->KsetBendPoint (4, 0, 9); // beyond the bend count: written all the same
    link->KsetBendPoint (6, 1, 1); // no such bend point

    // Coordinates that are zero are left out, which is why P1Y and P4X are missing although their
    // bend points were set. Bend point 6 leaves no trace.
    const juce::String expected (" DEF_ID=\"90000\" B=\"1\" SRCID=\"3\" DSTID=\"4\" SRCIDX=\"1\" DSTIDX=\"2\" SX=\"10\" SY=\"-5\""
                                 " EX=\"40\" EY=\"5\" T=\"3\" TAG=\"TRUE\" TAG_N=\"Bus &quot;A&quot; &amp; &lt;B&gt;\""
                                 " P0X=\"20\" P0Y=\"-5\" P1X=\"20\" P4Y=\"9\">");
    EXPECT_EQ (expected, KTest::KsavedXML (*link));

    // Removes the DEF_ID and the closing bracket, because loadLink adds its own. Saving the loaded
    // link must then give the same text again.
    auto loaded = loadLink (expected.fromFirstOccurrenceOf ("DEF_ID=\"90000\" ", false, false).upToLastOccurrenceOf (">", false, false));
    EXPECT_EQ (expected, KTest::KsavedXML (*loaded));
    EXPECT_EQ ("Bus \"A\" & <B>", loaded->KgetTag());
    EXPECT_EQ (4, loaded->KgetBendCount());
    // This is a flag and not a count: four bend coordinates were read, and the value is still 1.
    EXPECT_EQ (1, loaded->KgetBendPointsPlaced());

    // The tag name goes with the flag.
    link->KsetLinkTag (false, "ignored");
    EXPECT_EQ ("", link->KgetTag());
    EXPECT_FALSE (link->KhasTagName());
}

TEST (Link, ReadingEdgeCases)
{
    struct Case { const char* attributes; bool tagged; int routeType; int bendCount; int placed; };
    const Case cases[] = {
        { "TAG=\"true\" TAG_N=\"x\"", false, 0, 0, 0 },      // only the exact upper-case TRUE
        { "TAG=\"TRUE\"", true, 0, 0, 0 },
        { "P2Y=\"-7\"", false, 0, 0, 1 },                   // any bend coordinate marks them placed
        { "T=\"2\"", false, 2, 2, 0 },
        { "T=\"3\"", false, 3, 4, 0 },
        { "T=\"4\"", false, 4, 6, 0 },
        { "T=\"1\"", false, 1, 0, 0 },                      // the route type stays, no bend points
        { "T=\"7\"", false, 7, 0, 0 },
    };

    // The bend count follows from the route type alone: types 2, 3 and 4 give 2, 4 and 6, and the
    // other types in the table give 0. A lone P2Y sets the placed flag but leaves the count at 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto link = loadLink (c.attributes);
        EXPECT_EQ (c.tagged, link->KgetTagFlag());
        EXPECT_EQ (c.routeType, link->KgetRouteType());
        EXPECT_EQ (c.bendCount, link->KgetBendCount());
        EXPECT_EQ (c.placed, link->KgetBendPointsPlaced());
    }

    // 65535 is the largest component ID and must not turn negative as a signed 16-bit number
    // would. The index and the in-out value come back as given, even when negative or above 1.
    auto wide = loadLink ("SRCID=\"65535\" DSTIDX=\"-3\" B=\"5\"");
    EXPECT_EQ (65535, wide->KgetSourceComponentID());
    EXPECT_EQ (-3, wide->KgetDestinationIndex());
    EXPECT_EQ (5, wide->KgetInOut());
}

TEST (Link, EndsOutsideTheComponentIDRangeBindToNoComponent)
{
    // A wrapped ID would bind the link to another component; 0 binds it to none.
    for (const char* attribute : { "SRCID", "DSTID" })
        for (const auto& text : KTest::KhostileIntegerTexts (0, 65535))
        {
            SCOPED_TRACE (juce::String (attribute) + "=\"" + text + "\"");
            // The capture has to exist before the load, because the message it looks for is logged
            // while the attributes are read.
            KTest::KLogCapture log (1);
            const bool source = juce::String (attribute) == "SRCID";
            const auto hostile = juce::String (attribute) + "=\"" + text + "\"";
            // The other end gets an ordinary ID, which shows that a bad value clears only its own
            // end.
            auto link = loadLink (source ? hostile + " DSTID=\"4\"" : "SRCID=\"3\" " + hostile);
            EXPECT_EQ (source ? 0 : 3, link->KgetSourceComponentID());
            EXPECT_EQ (source ? 4 : 0, link->KgetDestinationComponentID());
            EXPECT_TRUE (log.Kcontains ("Attribute " + hostile + " of LNK"));
        }
}

TEST (Link, GeometryCopiedWithAnOffsetMovesOnlyTheBendPointsInUse)
{
    auto from = loadLink ("SRCID=\"1\" DSTID=\"2\" SX=\"1\" SY=\"2\" EX=\"3\" EY=\"4\" T=\"2\" P0X=\"5\" P0Y=\"6\" P1X=\"7\" P1Y=\"8\" P2X=\"9\" P5Y=\"11\"");
    auto to = loadLink ("SRCID=\"7\" DSTID=\"8\" TAG=\"TRUE\" TAG_N=\"keep\" B=\"1\"");

    // Type 2 uses bend points 0 and 1, so P0X goes from 5 to 15 and P1Y from 8 to 28. P2X and P5Y
    // are copied without the offset. The target keeps its own ends, tag and in-out value.
    from->KcopyGeometryWithOffset (to.get(), 10, 20);
    // A null target must be accepted without effect.
    from->KcopyGeometryWithOffset (nullptr, 1, 1);

    EXPECT_EQ (" DEF_ID=\"90000\" B=\"1\" SRCID=\"7\" DSTID=\"8\" SX=\"11\" SY=\"22\" EX=\"13\" EY=\"24\" T=\"2\" TAG=\"TRUE\" TAG_N=\"keep\""
               " P0X=\"15\" P0Y=\"26\" P1X=\"17\" P1Y=\"28\" P2X=\"9\" P5Y=\"11\">",
               KTest::KsavedXML (*to));
    EXPECT_EQ (2, to->KgetBendCount());
    EXPECT_EQ (1, to->KgetBendPointsPlaced());
}

TEST (Link, DrawnAsOnePolylineFromTheContainerOrigin)
{
    KTest::KScopedProcessStateReset stateReset; // the export context's origin
    auto& context = KDXFExportContext::KgetInstance();
    context.originX = 100;
    context.originY = 500;

    struct Case { const char* attributes; juce::StringArray xs; juce::StringArray ys; };
    // The origin is added to x, but y is subtracted from it because DXF counts upward: x 10
    // becomes 110 and y 5 becomes 495.
    const Case cases[] = {
        { "SX=\"10\" SY=\"5\" EX=\"40\" EY=\"5\"", { "110", "140" }, { "495", "495" } },
        // Bend count 2: only bend points 0 and 1 are drawn, whatever P4X holds.
        { "SX=\"10\" SY=\"5\" EX=\"40\" EY=\"25\" T=\"2\" P0X=\"20\" P0Y=\"5\" P1X=\"20\" P1Y=\"25\" P4X=\"99\"",
          { "110", "120", "120", "140" }, { "495", "495", "475", "475" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto link = loadLink (c.attributes);
        juce::MemoryOutputStream out;
        int handles = 20;
        // This point must not influence the drawing; if it were added, the first x would be 117
        // instead of 110.
        juce::Point<int> unused (7, 7);
        ASSERT_TRUE (link->KexportDXF (out, unused, { 1, 1 }, handles));
        // The whole link takes one handle, however many bends it has.
        EXPECT_EQ (21, handles);

        const auto entities = KTest::KreadDXFEntities (out.toString());
        ASSERT_EQ (1u, entities.size());
        EXPECT_EQ ("LWPOLYLINE", entities[0].name);
        // In an LWPOLYLINE, group 90 holds the number of vertices, and groups 10 and 20 repeat
        // once per vertex for x and y.
        EXPECT_EQ (juce::String (c.xs.size()), entities[0].KgetValue ("90"));
        EXPECT_EQ (c.xs, entities[0].KgetValues ("10"));
        EXPECT_EQ (c.ys, entities[0].KgetValues ("20"));
        EXPECT_TRUE (entities[0].KgetValues ("420").isEmpty()); // opaque black writes no colour
    }

}

TEST (Link, BillOfMaterialStepReportsTheRecordAsAdded)
{
    auto link = makeLink();
    juce::OwnedArray<KBOMData> records;
    int items = 3, subItems = 7;
    bool added = false;

    KBOMData own;
    // The link fills the record it is handed and adds nothing to the list. The item number is
    // taken over as 3, while the sub-item number is the next one after 7.
    link->KfillBOMList (&own, false, added, records, false, items, subItems);
    EXPECT_TRUE (added);
    EXPECT_TRUE (records.isEmpty());
    EXPECT_EQ (3, own.itemNumber);
    EXPECT_EQ (8, own.subItemNumber);

    added = false;
    // Without a record there is nothing to fill, so the added flag stays false. The item counter
    // is still 3 after both calls.
    link->KfillBOMList (nullptr, true, added, records, true, items, subItems);
    EXPECT_FALSE (added);
    EXPECT_EQ (3, items);
}
