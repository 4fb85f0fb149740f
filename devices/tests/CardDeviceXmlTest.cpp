/*
 * Checks what the card devices write into the project XML and what they make of it when it is read
 * back. Devices are filled through their setters or built from a small element by loadDevice, then
 * saved to text that is compared with a golden file, loaded again or searched for single
 * attributes. A device maps only to a unit already known, so the tests that expect a mapping call
 * addDevice before they make or load anything. The last test turns to output streams that fail.
 */
#include "devices/tests/CardDeviceTestWorld.h"

#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

namespace
{
    constexpr juce::uint64 kCardDeviceXmlStageBox = 0x1122334455ull;

    class CardDeviceXmlTest : public KCardDeviceTest::World
    {
    protected:
        /** The text inside the file envelope passes xmllint. */
        static void expectWellFormed (const juce::String& elements) { KTest::KexpectWellFormedInEnvelope (elements); }

        /** A device of the model read from a minimal element with these further attributes. */
        std::unique_ptr<KPembraBaseDevice> loadDevice (const juce::String& attributes)
        {
            // The attributes land directly behind the closing quote of NAME, so a caller has to
            // start its text with a space, as in " MAPPED_CONTROL_IP=...".
            auto loaded = KTest::KloadObject ("<THIRD_PARTY_DEVICE DEF_ID=\"701005\" NAME=\"Loaded\"" + attributes + "/>", &project);
            auto* device = dynamic_cast<KPembraBaseDevice*> (loaded.get());
            EXPECT_NE (nullptr, device);
            if (device == nullptr)
                return nullptr;

            // Ownership moves only once the cast has succeeded. Releasing earlier would leak an
            // object of another class, because on the null path above it is loaded that destroys
            // it.
            loaded.release();
            return std::unique_ptr<KPembraBaseDevice> (device);
        }
    };
}

// The project file keeps the devices with their cards and both mapping attributes: what one
// save writes, a fresh device reads and writes again byte for byte.
TEST_F (CardDeviceXmlTest, DevicesWithCardsAndMappingRoundTripByteIdentical)
{
    struct Case
    {
        int objectID;
        const char* golden;
    };

    addDevice (kCardDeviceXmlStageBox);

    for (const auto& c : { Case { KCardDeviceTest::kThirdParty, "ThirdPartyDevice.xml" }, Case { KCardDeviceTest::kGeneric, "GenericDevice.xml" } })
    {
        SCOPED_TRACE (c.golden);

        auto& device = makeDevice<KPembraBaseDevice> (c.objectID);
        device.KsetName ("Stage Rack");
        ASSERT_TRUE (device.KsetSlotIOBoard (0, KCardDeviceTest::kCardA));
        ASSERT_TRUE (device.KsetSlotIOBoard (1, KCardDeviceTest::kCardB));
        if (c.objectID == KCardDeviceTest::kThirdParty)
        {
            ASSERT_TRUE (device.KsetDanteOptionCard (KCardDeviceTest::kDanteCard));
        }
        ASSERT_TRUE (device.KmapPhysicalDevice (kCardDeviceXmlStageBox));
        ASSERT_TRUE (device.KsetMappedControlIP ("10.0.0.7"));

        const auto saved = KTest::KsavedXML (device);
        EXPECT_EQ (KTest::KreadGoldenFile (KDEVICES_GOLDEN_FOLDER, c.golden), saved);
        expectWellFormed (saved);

        auto fresh = KTest::KloadObject (saved, &project);
        ASSERT_NE (nullptr, fresh);
        auto* loaded = dynamic_cast<KPembraBaseDevice*> (fresh.get());
        ASSERT_NE (nullptr, loaded);
        // The unit added at the top is still known, so the ID in the text is enough to map the
        // fresh device again.
        EXPECT_TRUE (loaded->KisMapped());
        EXPECT_EQ ("10.0.0.7", loaded->KgetMappedControlIP());
        EXPECT_EQ (KCardDeviceTest::kCardB, loaded->KgetSlotCardID (1));
        EXPECT_EQ (saved, KTest::KsavedXML (*loaded));
    }
}

TEST_F (CardDeviceXmlTest, MappedDeviceIDIsReadSignedAndMapsOnlyWhenPositiveAndKnown)
{
    struct Case
    {
        const char* name;
        juce::String attribute;
        juce::uint64 storedID;
        bool mapped;
        const char* written; // the MAPPED_DEVICE_ID the device writes back, or null
    };

    addDevice (kCardDeviceXmlStageBox);

    // The text is read as a signed 64-bit number and held in an unsigned one: -5 is stored as
    // 18446744073709551611 and written as -5 again. 9223372036854775808 is one more than the
    // largest signed value and ends as 0, like the text with letters. The unknown 77 is kept and
    // written back although it maps nothing.
    const Case cases[] = {
        { "missing", {}, 0, false, nullptr },
        { "negative", "-5", (juce::uint64) (juce::int64) -5, false, "-5" },
        { "zero", "0", 0, false, nullptr },
        { "not a number", "12ab", 0, false, nullptr },
        { "beyond 64 bits", "9223372036854775808", 0, false, nullptr },
        { "no such device", "77", 77, false, "77" },
        { "known device", juce::String ((juce::int64) kCardDeviceXmlStageBox), kCardDeviceXmlStageBox, true, "73588229205" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The missing case leaves the attribute out altogether instead of writing an empty one.
        const auto attributes = c.attribute.isEmpty() ? juce::String() : " MAPPED_DEVICE_ID=\"" + c.attribute + "\"";
        auto device = loadDevice (attributes);
        ASSERT_NE (nullptr, device);

        EXPECT_EQ (c.storedID, device->KgetMappedDeviceID());
        EXPECT_EQ (c.mapped, device->KisMapped());
        EXPECT_EQ (c.mapped, device->KisModified()); // a mapping made while loading marks the device

        const auto saved = KTest::KsavedXML (*device);
        if (c.written == nullptr)
        {
            EXPECT_FALSE (saved.contains ("MAPPED_DEVICE_ID"));
        }
        else
        {
            EXPECT_TRUE (saved.contains (juce::String ("MAPPED_DEVICE_ID=\"") + c.written + "\"")) << saved;
        }
    }
}

TEST_F (CardDeviceXmlTest, ControlIPIsKeptAsTextAndEscaped)
{
    auto device = loadDevice (" MAPPED_CONTROL_IP=\"not &quot;an&quot; address\"");
    ASSERT_NE (nullptr, device);

    EXPECT_EQ ("not \"an\" address", device->KgetMappedControlIP());
    // Text that is no address is kept for the file, but its control key is 0.
    EXPECT_EQ (0u, (juce::uint32) device->KgetMappedControlKey());
    EXPECT_TRUE (KTest::KsavedXML (*device).contains ("MAPPED_CONTROL_IP=\"not &quot;an&quot; address\""));

    auto plain = loadDevice ({});
    ASSERT_NE (nullptr, plain);
    EXPECT_FALSE (plain->KhasMappedControlIP());
    EXPECT_FALSE (KTest::KsavedXML (*plain).contains ("MAPPED_CONTROL_IP"));
}

TEST_F (CardDeviceXmlTest, EveryFailedWriteFailsTheDevice)
{
    auto& rack = makeRack();
    rack.KsetName ("Rack");
    ASSERT_TRUE (rack.KsetMappedControlIP ("10.0.0.7"));

    // The lambda hands back the answer of KsaveXML itself, so a write error has to travel through
    // the whole save to be seen. The rack is captured by reference and must outlive the call.
    KTest::KexpectEveryFailedWriteFails (KTest::KsavedXML (rack), [&rack] (juce::OutputStream& stream) { return rack.KsaveXML (stream, 1, 0, 0); });
}
