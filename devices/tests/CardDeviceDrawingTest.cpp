#include "devices/tests/CardDeviceTestWorld.h"

#include "foundation/KDXFExportContext.h"
#include "tests/support/KDXFEntityReader.h"

namespace
{
    class CardDeviceDrawingTest : public KCardDeviceTest::World
    {
    protected:
        /** The entities the device draws at the origin, with a drawing's image list emptied
            afterwards. */
        std::vector<KTest::KDXFEntity> draw (KPembraBaseDevice& device, juce::Point<int> origin)
        {
            juce::MemoryOutputStream out;
            int handles = 100;
            EXPECT_TRUE (device.KexportDXF (out, origin, { 0, 0 }, handles));
            return KTest::KreadDXFEntities (out.toString());
        }

        /** The text of an MTEXT value, read back from its "\U+XXXX" form. */
        static juce::String decode (const juce::String& encoded)
        {
            juce::String text;
            for (const auto& piece : juce::StringArray::fromTokens (encoded.replace ("\\U+", "|"), "|", ""))
                if (piece.isNotEmpty())
                    text << juce::String::charToString ((juce::juce_wchar) piece.getHexValue32());
            return text;
        }

        static std::vector<KTest::KDXFEntity> named (const std::vector<KTest::KDXFEntity>& entities, const char* name)
        {
            std::vector<KTest::KDXFEntity> found;
            for (const auto& entity : entities)
                if (entity.name == name)
                    found.push_back (entity);
            return found;
        }

        // The drawing state is process-wide: the images the drawings registered go again.
        void TearDown() override
        {
            KDXFExportContext::KgetInstance().Kreset();
            KCardDeviceTest::World::TearDown();
        }
    };
}

// The picture hangs from 19 units below the device's top, 3 in from its left, within the
// width less 4; a device that needs mapping writes its MAC line near its bottom edge.
TEST_F (CardDeviceDrawingTest, PictureAndMacLineOfMappedAndUnmappedDevices)
{
    struct Case
    {
        const char* name;
        bool map;
        juce::String text;
        juce::uint32 colour;
    };

    auto& discovered = addDevice (42);
    KIPv4Bytes address { 10, 1, 2, 3 };
    discovered.KgetDeviceIDRecord()->KsetIPAddress (address);

    for (const auto& c : { Case { "unmapped", false, "Mac : Not Mapped", 0xB85252 }, Case { "mapped", true, "Mac : 10.1.2.3", 0x5A5A5A } })
    {
        SCOPED_TRACE (c.name);
        KDXFExportContext::KgetInstance().Kreset();

        auto& device = makeDevice<KPembraBaseDevice> (KCardDeviceTest::kGeneric);
        device.KsetComponentSizeAndPosition (30, 40, 250, 120);
        if (c.map)
        {
            ASSERT_TRUE (device.KmapPhysicalDevice (42));
        }

        const auto entities = draw (device, { 1000, 2000 });

        const auto images = named (entities, "IMAGE");
        ASSERT_EQ (1u, images.size());
        const auto scale = images[0].KgetValue ("11").getFloatValue();
        const auto pixelsWide = images[0].KgetValue ("13").getFloatValue();
        const auto pixelsHigh = images[0].KgetValue ("23").getFloatValue();
        EXPECT_NEAR (1000 + 30 + 3 + (250 - 4) / 2.0f, images[0].KgetValue ("10").getFloatValue() + scale * pixelsWide / 2, 0.01f);
        EXPECT_NEAR (2000 - 40 - 19, images[0].KgetValue ("20").getFloatValue() + scale * pixelsHigh, 0.01f);
        EXPECT_LE (scale * pixelsWide, 246.01f);

        const auto& registered = KDXFExportContext::KgetInstance().imageReferences;
        ASSERT_EQ (1, registered.size());
        EXPECT_EQ (juce::String (c.map ? "device_calvoria_png" : "device_default_png"), registered[0]->name); // the mapped device's picture first
        EXPECT_EQ (juce::String (registered[0]->handle), images[0].KgetValue ("340"));

        // Under the picture, the box of a container (the device holds its schematics) and its name.
        ASSERT_FALSE (entities.empty());
        EXPECT_EQ ("HATCH", entities[0].name);
        EXPECT_EQ (juce::String (0xc0c0c0), entities[0].KgetValue ("420"));

        const auto texts = named (entities, "MTEXT");
        ASSERT_EQ (2u, texts.size());
        EXPECT_EQ (device.KgetName(), decode (texts[0].KgetValue ("1")));
        const auto& macLine = texts[1];
        EXPECT_EQ (c.text, decode (macLine.KgetValue ("1")));
        EXPECT_EQ (juce::String ((int) c.colour), macLine.KgetValue ("420"));
        EXPECT_EQ ("1033", macLine.KgetValue ("10"));
        EXPECT_EQ ("244", macLine.KgetValue ("41"));
        EXPECT_EQ (juce::String (2000 - 120 - 40 + 12 - 5 / 2), macLine.KgetValue ("20"));
    }
}

TEST_F (CardDeviceDrawingTest, PictureIsDefinedOncePerDrawingAndNoMacLineWithoutMapping)
{
    auto& rack = makeDevice<K3rdPartyDevice> (KCardDeviceTest::kThirdParty);
    auto& second = makeDevice<K3rdPartyDevice> (KCardDeviceTest::kThirdParty);

    const auto first = draw (rack, { 0, 0 });
    draw (second, { 0, 0 });

    EXPECT_EQ (1, KDXFExportContext::KgetInstance().imageReferences.size());
    // Only the name: no Dante card, so the rack needs no mapping and has no MAC line.
    const auto texts = named (first, "MTEXT");
    ASSERT_EQ (1u, texts.size());
    EXPECT_EQ (rack.KgetName(), decode (texts[0].KgetValue ("1")));
}
