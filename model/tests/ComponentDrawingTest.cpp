/*
 * Exports components as DXF text, reads that text back into entities and compares their names,
 * colours and positions with values worked out by hand. An object is given its ID, initialised and
 * sized before it is drawn; drawing then runs the export through drawnDXF and parses the result.
 * DXF counts y upwards while component positions count it downwards, so expected y values are the
 * origin minus the component's y. Drawing a page also leaves its origin in the shared export
 * context, which is why the page tests reset process state first.
 */
#include "export/KDXFEntityWriters.h"
#include "foundation/KDXFExportContext.h"
#include "model/KNamedComponent.h"
#include "project/KNamedContainer.h"
#include "tests/support/KDXFEntityReader.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    constexpr int kDrawnObjectID = 70000;

    // Builds an item that is ready to export. The ID goes in through the qualified KBaseObject
    // call, which bypasses any override in the component class, and has to be there before
    // KobjectInitialize, since a component's initialisation looks up its definition by that ID.
    template <typename Component>
    std::unique_ptr<Component> drawnItem (int x, int y, int width, int height)
    {
        auto c = std::make_unique<Component>();
        c->KBaseObject::KsetObjectID (kDrawnObjectID);
        c->KobjectInitialize();
        c->KsetComponentSizeAndPosition (x, y, width, height);
        return c;
    }

    /** A container that is a drawing page of its own, as the project and schematics are. */
    struct DrawingPage : KNamedContainer
    {
        // These flags are what separates this page from the plain KNamedContainer tested further
        // down: with them the export shows the children, without them it shows a box and a name.
        DrawingPage() { KsetContainerFlags (false, true); }
    };

    // Returns the raw export text. A fatal assertion can't be used in a function that returns a
    // value, so a failed export is recorded and whatever was written still comes back. The handle
    // counter starts at 1 on each call, which keeps the output of one drawing independent of the
    // drawings before it.
    juce::String drawnDXF (KBaseObject& object, juce::Point<int> origin)
    {
        juce::MemoryOutputStream out;
        int handles = 1;
        EXPECT_TRUE (object.KexportDXF (out, origin, { 0, 0 }, handles));
        return out.toString();
    }

    std::vector<KTest::KDXFEntity> drawing (KBaseObject& object, juce::Point<int> origin = { 100, 500 })
    {
        return KTest::KreadDXFEntities (drawnDXF (object, origin));
    }

    /** The value of an MTEXT's text group for the text. */
    juce::String mtextValue (const juce::String& text)
    {
        juce::MemoryOutputStream stream;
        KUtility::KwriteDXFUnicodeText (stream, text);
        return stream.toString().substring (1);
    }

    // DXF group 420 holds a true colour as one decimal number, so 0x808080 is expected as the text
    // 8421504.
    juce::String colourGroup (juce::uint32 colour) { return juce::String ((int) colour); }

    /** Left, top, right and bottom of an outline: its extreme vertices. */
    juce::Array<int> outlineExtent (const KTest::KDXFEntity& outline)
    {
        juce::Array<int> xs, ys;
        for (const auto& v : outline.KgetValues ("10"))
            xs.add (v.getIntValue());
        for (const auto& v : outline.KgetValues ("20"))
            ys.add (v.getIntValue());
        if (xs.isEmpty() || ys.isEmpty())
            return {};

        std::sort (xs.begin(), xs.end());
        std::sort (ys.begin(), ys.end());
        return { xs.getFirst(), ys.getLast(), xs.getLast(), ys.getFirst() };
    }

    // Comparing the whole list of names before indexing protects the tests: after a mismatch the
    // ASSERT stops them from reading entities[1] or entities[3] out of range.
    juce::StringArray entityNames (const std::vector<KTest::KDXFEntity>& entities)
    {
        juce::StringArray names;
        for (const auto& e : entities)
            names.add (e.name);
        return names;
    }
}

// With the origin at (100, 500), the loaded box at (20, 30) sized 100 by 40 runs from x 120 to 220
// and from y 470 down to 430. The grey fill stays the same whatever the border colour is.
TEST (ComponentDrawing, SizableComponentIsAGreyBoxOutlinedInItsBorderColour)
{
    struct Case { const char* border; juce::uint32 outline; };
    const Case cases[] = {
        { "darkslategrey", 0x2f4f4f },
        { "Navy", 0x000080 },
        { "black", 0x000000 },          // a colour of its own, not "no colour"
        { "NoSuchColour", 0xffffff },   // an unknown name outlines in white
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.border);
        // The starting box differs from the one in the XML, so the extent check further down also
        // proves that loading replaced the geometry.
        auto item = drawnItem<KSizableComponent> (0, 0, 10, 10);
        auto changed = KTest::KparseXML ("<COMPONENT DEF_ID=\"70000\" X=\"20\" Y=\"30\" WIDTH=\"100\" HEIGHT=\"40\" BORDER_COLOR=\""
                                         + juce::String (c.border) + "\"/>");
        ASSERT_TRUE (item->KloadXML (*changed));

        const auto entities = drawing (*item);
        ASSERT_EQ (juce::StringArray ({ "HATCH", "LWPOLYLINE" }), entityNames (entities));
        EXPECT_EQ (colourGroup (0x808080), entities[0].KgetValue ("420"));
        EXPECT_EQ (colourGroup (c.outline), entities[1].KgetValue ("420"));
        // Top-left at (origin x + x, origin y - y), reaching down by the height.
        EXPECT_EQ (juce::Array<int> ({ 120, 470, 220, 430 }), outlineExtent (entities[1]));
    }
}

TEST (ComponentDrawing, NamedComponentAddsANameStripHalfTheFontSizeHigh)
{
    // Text height is the font size halved in integers: 15 gives 7, 9 gives 4, and 1 gives 0
    // without making the export fail or dropping the text entity.
    struct Case { int fontSize; const char* textHeight; };
    const Case cases[] = { { 15, "7" }, { 12, "6" }, { 9, "4" }, { 1, "0" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fontSize);
        auto item = drawnItem<KNamedComponent> (20, 30, 100, 40);
        auto element = KTest::KparseXML ("<COMPONENT DEF_ID=\"70000\" X=\"20\" Y=\"30\" WIDTH=\"100\" HEIGHT=\"40\" COMP_COLOR=\"Navy\""
                                         " TEXT_COLOR=\"yellow\" F_SIZE=\"" + juce::String (c.fontSize) + "\" NAME=\"Gain &amp; Trim\"/>");
        ASSERT_TRUE (item->KloadXML (*element));

        const auto entities = drawing (*item);
        ASSERT_EQ (juce::StringArray ({ "HATCH", "LWPOLYLINE", "HATCH", "MTEXT" }), entityNames (entities));
        EXPECT_EQ (colourGroup (0x808080), entities[0].KgetValue ("420"));
        EXPECT_EQ (colourGroup (0x000080), entities[2].KgetValue ("420"));

        const auto& name = entities[3];
        EXPECT_EQ (mtextValue ("Gain & Trim"), name.KgetValue ("1"));
        EXPECT_EQ (juce::String (c.textHeight), name.KgetValue ("40"));
        EXPECT_EQ (colourGroup (0xffff00), name.KgetValue ("420"));
        // Attachment point 5 is middle centre in DXF, so groups 10 and 20 must hold the centre of
        // the strip and not its corner.
        EXPECT_EQ ("5", name.KgetValue ("71"));
        // A strip 3 in from the sides and 2 below the top, 15 high: centred in it.
        EXPECT_EQ ("94", name.KgetValue ("41"));
        // The strip starts at 120 + 3 = 123 and is 100 - 6 = 94 wide, so its centre is 123 + 47 =
        // 170.
        EXPECT_EQ ("170", name.KgetValue ("10"));
        // The strip's top is 470 - 2 = 468; half of 15 is 7 in integers, which puts the centre at
        // 461.
        EXPECT_EQ ("461", name.KgetValue ("20"));
    }
}

TEST (ComponentDrawing, ContainerThatIsNoPageIsALightGreyBoxWithoutItsChildren)
{
    KNamedContainer container;
    container.KBaseObject::KsetObjectID (kDrawnObjectID);
    container.KobjectInitialize();
    container.KsetComponentSizeAndPosition (0, 0, 200, 100);
    // The child would add four entities of its own if it were drawn, so the exact list of four
    // below shows that it was left out.
    container.KaddChild (drawnItem<KNamedComponent> (10, 10, 50, 50).release());

    const auto entities = drawing (container);
    ASSERT_EQ (juce::StringArray ({ "HATCH", "LWPOLYLINE", "HATCH", "MTEXT" }), entityNames (entities));
    EXPECT_EQ (colourGroup (0xc0c0c0), entities[0].KgetValue ("420"));
    EXPECT_EQ (mtextValue ("Name"), entities[3].KgetValue ("1"));
}

TEST (ComponentDrawing, PageDrawsOnlyItsChildrenInOrderIndexOrder)
{
    KTest::KScopedProcessStateReset stateReset; // the export context's page origin

    DrawingPage page;
    page.KBaseObject::KsetObjectID (kDrawnObjectID);
    page.KobjectInitialize();
    page.KsetComponentSizeAndPosition (40, 40, 500, 500);

    // Sets the name and order while the pointer is still held, then releases the child to the
    // page. The order must survive KaddChild: numbering by insertion would draw "two" before
    // "zero".
    auto addChild = [&page] (std::unique_ptr<KBaseObject> child, const juce::String& name, int order)
    {
        if (auto* named = dynamic_cast<KNamedComponent*> (child.get()))
            named->KsetName (name);
        child->KsetDisplayOrder (order);
        page.KaddChild (child.release());
    };

    // Out of array order, with a gap after 2 and two children sharing index 6.
    addChild (drawnItem<KNamedComponent> (0, 0, 50, 50), "two", 2);
    addChild (drawnItem<KNamedComponent> (0, 0, 50, 50), "zero", 0);
    addChild (drawnItem<KNamedComponent> (0, 0, 50, 50), "sixFirst", 6);
    auto inner = std::make_unique<DrawingPage>();
    inner->KBaseObject::KsetObjectID (kDrawnObjectID);
    inner->KobjectInitialize();
    // This grandchild keeps its default name, so if the inner page were drawn, an extra text would
    // turn up in the list of names.
    inner->KaddChild (drawnItem<KNamedComponent> (0, 0, 50, 50).release());
    addChild (std::move (inner), "innerPage", 1);
    addChild (drawnItem<KNamedComponent> (0, 0, 50, 50), "sixSecond", 6);
    addChild (drawnItem<KNamedComponent> (0, 0, 50, 50), "five", 5);

    juce::StringArray names;
    const auto entities = drawing (page, { 50, 2050 });
    for (const auto& entity : entities)
        if (entity.name == "MTEXT")
            names.add (entity.KgetValue ("1"));

    // No page box or name strip: four entities per drawn child, the inner page left out.
    juce::StringArray expected;
    for (const char* name : { "zero", "two", "five", "sixFirst", "sixSecond" })
        expected.add (mtextValue (name));
    EXPECT_EQ (expected, names);
    EXPECT_EQ (5u * 4u, entities.size());
    // The context keeps the origin exactly as passed; the page's own position of (40, 40) is not
    // added.
    EXPECT_EQ (50, KDXFExportContext::KgetInstance().originX);
    EXPECT_EQ (2050, KDXFExportContext::KgetInstance().originY);

    // A page drawn through its coloured operation alone adds nothing.
    juce::MemoryOutputStream out;
    juce::Point<int> origin (50, 2050);
    int handles = 1;
    EXPECT_TRUE (page.KexportDXFColoured (out, origin, { 0, 0 }, handles, 0x00123456));
    EXPECT_EQ (0u, out.getDataSize());
}

TEST (ComponentDrawing, EveryFailedWriteFailsTheDrawing)
{
    KTest::KScopedProcessStateReset stateReset;

    auto named = drawnItem<KNamedComponent> (20, 30, 100, 40);
    DrawingPage page;
    page.KBaseObject::KsetObjectID (kDrawnObjectID);
    page.KobjectInitialize();
    // With two children, a write that fails in the second one must also reach the caller, not just
    // a failure in the first.
    for (int order = 0; order < 2; ++order)
    {
        auto child = drawnItem<KNamedComponent> (0, 60 * order, 50, 50);
        child->KsetDisplayOrder (order);
        page.KaddChild (child.release());
    }

    for (KBaseObject* object : { static_cast<KBaseObject*> (named.get()), static_cast<KBaseObject*> (&page) })
    {
        // The complete text comes from a successful export, and the lambda then repeats that
        // export on the helper's stream. It rebuilds the origin and handle counter on each call,
        // so that one attempt can't change what the next one writes.
        KTest::KexpectEveryFailedWriteFails (drawnDXF (*object, { 100, 500 }), [object] (juce::OutputStream& stream)
        {
            juce::Point<int> origin (100, 500);
            int handles = 1;
            return object->KexportDXF (stream, origin, { 0, 0 }, handles);
        });
    }
}
