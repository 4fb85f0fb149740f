#include "compiler/modules/tests/IOCardTestWorld.h"

#include "export/KDXFEntityWriters.h"
#include "tests/support/KDXFEntityReader.h"

namespace
{
    using IOCardWorld = KIOCardTest::World;

    /** The entities of the component's drawing on a page whose origin is (100, 500). */
    std::vector<KTest::KDXFEntity> moduleDrawing (KBaseObject& component)
    {
        juce::MemoryOutputStream out;
        juce::Point<int> origin (100, 500);
        int handles = 1;
        EXPECT_TRUE (component.KexportDXF (out, origin, { 0, 0 }, handles));
        return KTest::KreadDXFEntities (out.toString());
    }

    juce::String moduleMText (const juce::String& text)
    {
        juce::MemoryOutputStream stream;
        KUtility::KwriteDXFUnicodeText (stream, text);
        return stream.toString().substring (1);
    }

    juce::String moduleColour (juce::uint32 colour) { return juce::String ((int) colour); }
}

TEST (ModuleDrawing, CardFillFollowsSlotThenKindAndDirection)
{
    IOCardWorld world;

    struct Case { int objectID; int slot; juce::uint32 fill; };
    const Case cases[] = {
        { 65527, 3, 0xff60a060 },  // analog input
        { 65526, 3, 0xff8273ff },  // analog output
        { 65515, 3, 0xff808080 },  // AES/EBU, either direction
        { 65514, 3, 0xff808080 },
        { 65512, 3, 0xffc0c0c0 },  // USB
        { 65523, 3, 0xffe0a050 },  // logic input
        { 65522, 3, 0xffd06a3e },  // logic output
        { 65521, 3, 0xffe0a050 },  // control-voltage input
        { 65505, 3, 0xffd06a3e },  // relay
        { 65507, 3, 0xffe4cd05 },  // serial
        { 65524, 31, 0xffc0c0ff }, // Dante, network logic, network control
        { 65511, 33, 0xffc0c0ff },
        { 65508, 34, 0xffc0c0ff },
        { 65520, 5, 0x006060ff },  // any other card
        { 65520, 32, 0x00c0c0ff }, // the trigger slot goes before the kind
        { 65527, 32, 0x00c0c0ff },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.objectID) + " in slot " + juce::String (c.slot));
        auto* card = world.placeCard (c.objectID, c.slot, 2);
        ASSERT_NE (nullptr, card);

        const auto entities = moduleDrawing (*card);
        ASSERT_GE (entities.size(), 3u);
        EXPECT_EQ ("HATCH", entities[0].name);
        EXPECT_EQ (moduleColour (c.fill), entities[0].KgetValue ("420"));
        EXPECT_EQ ("LWPOLYLINE", entities[1].name);
        EXPECT_EQ ("MTEXT", entities[2].name);
    }
}

TEST (ModuleDrawing, CardLabelNamesTheSlotAndClearsAnOutputCardsPoints)
{
    IOCardWorld world;

    struct Case { int objectID; int slot; const char* label; int insertionX; };
    // The card's box starts at x 120 and its label box is 105 wide; an output card's label
    // box starts 22.5 further right, cut to 142.
    const Case cases[] = {
        { 65527, 12, "S12", 172 },
        { 65526, 3, "S3", 194 },
        { 65524, 31, "Dante", 194 },
        { 65520, 32, "Action Trigger", 194 },
        { 65511, 33, "Netowrk Logic", 172 },
        { 65509, 34, "Netowrk Voltage", 172 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto* card = world.placeCard (c.objectID, c.slot, 2);
        ASSERT_NE (nullptr, card);
        card->KsetComponentSizeAndPosition (20, 30, 120, 85);

        const auto entities = moduleDrawing (*card);
        ASSERT_GE (entities.size(), 5u);
        const auto& label = entities[2];
        EXPECT_EQ ("MTEXT", label.name);
        EXPECT_EQ (moduleMText (c.label), label.KgetValue ("1"));
        EXPECT_EQ (juce::String (c.insertionX), label.KgetValue ("10"));
        EXPECT_EQ ("420", label.KgetValue ("20")); // 15 below the top (470), half of 85 - 15 lower
        EXPECT_EQ ("105", label.KgetValue ("41"));
        EXPECT_EQ ("11", label.KgetValue ("40")); // font size 15 less 4
        EXPECT_EQ ("5", label.KgetValue ("71"));
        EXPECT_EQ (moduleColour (0xffffff), label.KgetValue ("420"));

        // Then the card's name strip, as every named component has.
        EXPECT_EQ ("HATCH", entities[3].name);
        EXPECT_EQ (moduleMText (card->KgetName()), entities[4].KgetValue ("1"));
    }
}

TEST (ModuleDrawing, ModuleFillShowsWhetherItIsValid)
{
    IOCardWorld world;
    auto* module = world.add (21, 1, 1);
    ASSERT_NE (nullptr, module);

    EXPECT_EQ (moduleColour (0x5a0a0a), moduleDrawing (*module).at (0).KgetValue ("420"));
    module->KsetValid (false);
    EXPECT_EQ (moduleColour (0x555555), moduleDrawing (*module).at (0).KgetValue ("420"));
}
