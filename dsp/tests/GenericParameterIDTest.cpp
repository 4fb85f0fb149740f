/*
 * Exercises an identifier that holds two separate stores of typed entries, one for its key and one
 * for device data, and derives its key and address from the bytes of the key store. Computed
 * values are cached, so changes to the entries or the IP text show in the key or physical ID only
 * after an update. The same class converts between device and control values, first through an
 * attached value table and otherwise along a straight line. The tests load or build an identifier,
 * act on it, and compare with written-out numbers, expected bytes or a golden file; the fixture
 * supplies a small gain table.
 */
#include "DSPTestSupport.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "tests/support/KTestEnvironment.h"
#include "thirdparty/KGenericValueTable.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    std::unique_ptr<KDSPGenericParameterID> genericLoaded (const juce::String& xml)
    {
        return KDSPTest::KloadedIdentifier<KDSPGenericParameterID> (xml);
    }

    /** An identifier with the range, decimals and table of a control's conversions. */
    std::unique_ptr<KDSPGenericParameterID> genericWithRange (int minimum, int maximum, int decimals)
    {
        // No table is attached here. A test that wants one calls KsetValueTable on the result, and
        // without it the conversions use the straight line.
        return genericLoaded ("<GENERIC_CONTROL DSP_MIN=\"" + juce::String (minimum) + "\" DSP_MAX=\"" + juce::String (maximum)
                              + "\" DSP_DECIMAL=\"" + juce::String (decimals) + "\"/>");
    }

    /** The key and address rules written out: the text hashes of the MD5 text of the bytes. */
    juce::uint64 genericExpectedKey (const Bytes& bytes)
    {
        // The input must be the used bytes including their zero padding, since the padding changes
        // the MD5 text and with it the key.
        return KDSPTest::KtextHash64 (juce::MD5 (bytes.data(), bytes.size()).toHexString());
    }

    juce::uint32 genericExpectedAddress (const Bytes& bytes)
    {
        return KDSPTest::KtextHash32 (juce::MD5 (bytes.data(), bytes.size()).toHexString());
    }

    Bytes genericUsedKeyBytes (const KDSPGenericParameterID& id)
    {
        // Only the used part is taken, not the whole capacity: three small entries may use 16
        // bytes of a 128-byte store. Copying also keeps the result valid when the store later
        // grows and moves.
        const auto& key = id.KgetKeyData();
        return Bytes (key.KgetData(), key.KgetData() + key.KgetUsedSize());
    }

    // Entries of a gain table: device steps 0..3 with display texts at one decimal.
    const char* const genericGainTable =
        "<VALUE_TABLE TABLE_ID=\"1\" NUM_DECIMAL=\"1\">"
        "<ENTRY DSP=\"0\" UI=\"-800\" DS=\"-80.0\"/>"
        "<ENTRY DSP=\"1\" UI=\"-400\" DS=\"-40.0\"/>"
        "<ENTRY DSP=\"2\" UI=\"0\" DS=\"0.0\"/>"
        "<ENTRY DSP=\"3\" UI=\"60\" DS=\"6.0\"/>"
        "</VALUE_TABLE>";

    struct GenericTableFixture : public ::testing::Test
    {
        GenericTableFixture()
        {
            // The parsed element lives only for this statement. If parsing fails the table stays
            // empty, and the tests that expect its entries fail on their values.
            if (auto element = KDSPTest::KparseElement (genericGainTable))
                table.KloadXML (*element);
        }

        // Identifiers keep the address of this table. As a fixture member it outlives the
        // identifiers that are local to a test body.
        KGenericValueTable table;
    };
}

TEST (GenericParameterID, NewIdentifierWritesItsIPOnly)
{
    KDSPGenericParameterID id;
    EXPECT_EQ ("\n<GENERIC_CONTROL IP=\"\">\n</GENERIC_CONTROL>", KDSPTest::KwrittenIdentifier (id));
    // The qualified call reads the cached value of the base class. The unqualified getter would
    // compute the key and so hide whether construction had done it.
    EXPECT_EQ (KDSPParameterID::kKeyNotComputed, id.KDSPParameterID::KgetParameterKey()) << "construction computes nothing";
    // This is a plain 0, not yet the 0x0F00000000000000 that an empty IP text gives once a key has
    // been computed.
    EXPECT_EQ (0u, id.KgetDevicePhysicalID());

    // Periodic reading is on by default, so the attribute is written only when it is off. The IP
    // is written even when empty.
    auto notPeriodic = genericLoaded ("<GENERIC_CONTROL PERIODIC_READ=\"FALSE\"/>");
    EXPECT_EQ ("\n<GENERIC_CONTROL IP=\"\" PERIODIC_READ=\"FALSE\">\n</GENERIC_CONTROL>", KDSPTest::KwrittenIdentifier (*notPeriodic));
}

TEST (GenericParameterID, FullElementReadsAndWritesBackUnchangedWithItsTextsEscaped)
{
    // The golden text serves as input and as expected output, so a lost attribute, a changed order
    // or a different escape makes the comparison at the end fail.
    const auto golden = KDSPTest::KreadGolden ("GenericControl.xml");
    auto id = genericLoaded (golden);

    EXPECT_EQ ("10.0.1.5", id->KgetIPText());
    EXPECT_FALSE (id->KisPeriodicRead());
    EXPECT_EQ (12, id->KgetDevicePermID());
    EXPECT_EQ (2000101u, id->KgetProtocol());
    EXPECT_EQ (3u, id->KgetWriteMessageID());
    EXPECT_EQ (4u, id->KgetWriteReplyID());
    EXPECT_EQ (5u, id->KgetReadMessageID());
    EXPECT_EQ (6u, id->KgetReadReplyID());
    EXPECT_EQ (60, id->KgetMaximum());
    EXPECT_EQ (-800, id->KgetMinimum());
    EXPECT_EQ (1, id->KgetDecimal());
    EXPECT_EQ ("<dB> & \"gain\"", id->KgetUnit());
    EXPECT_EQ ("Output & gain", id->KgetDescription());

    juce::String text;
    EXPECT_TRUE (id->KgetFieldString (1, text));
    EXPECT_EQ ("VOL \"A\" <1>", text) << "a quote in a key text survives the save";
    EXPECT_FALSE (id->KgetFieldString (0, text)) << "not a text segment";
    EXPECT_EQ (5, id->KgetKeyData().KgetSegmentCount());
    EXPECT_EQ (2, id->KDeviceGenericParameterID::KgetSegmentCount()) << "the device data is the base's";
    // Index 1 exists in both stores: the key data answered VOL "A" <1> for it above, and the
    // device data answers Hall <1>. Mixing up the stores would show here.
    EXPECT_TRUE (static_cast<const KDeviceGenericParameterID&> (*id).KgetString (1, text));
    EXPECT_EQ ("Hall <1>", text);

    const auto written = KDSPTest::KwrittenIdentifier (*id);
    EXPECT_EQ (golden, written);
    KDSPTest::KexpectWellFormed (written);
    KTest::KexpectEveryFailedWriteFails (golden, [&id] (juce::OutputStream& s) { return id->KwriteDSPParamXML (s); });
}

TEST (GenericParameterID, AbsentAttributesReadAsTheirDefaults)
{
    // The three numbers given are the defaults themselves, range 0..1 with no decimals, so writing
    // has to leave them out again although the input named them.
    auto id = genericLoaded ("<GENERIC_CONTROL DSP_MAX=\"1\" DSP_MIN=\"0\" DSP_DECIMAL=\"0\" PERIODIC_READ=\"false\"/>");
    EXPECT_EQ (1, id->KgetMaximum());
    EXPECT_EQ (0, id->KgetMinimum());
    EXPECT_EQ (0, id->KgetDecimal());
    EXPECT_TRUE (id->KisPeriodicRead()) << "only the exact text FALSE switches periodic reading off";
    EXPECT_EQ ("\n<GENERIC_CONTROL IP=\"\">\n</GENERIC_CONTROL>", KDSPTest::KwrittenIdentifier (*id)) << "defaults are not written";

    // Three ways of handling numbers that do not fit: the perm ID keeps its low 16 bits, so 70000
    // becomes 4464; a limit beyond 32 bits falls back on its default; and a protocol of -1 wraps
    // to the highest unsigned value.
    auto wide = genericLoaded ("<GENERIC_CONTROL DEVICE_PERM_ID=\"70000\" DSP_MAX=\"99999999999\" DSP_MIN=\"-99999999999\" PROTOCOL=\"-1\"/>");
    EXPECT_EQ (70000 & 0xffff, wide->KgetDevicePermID());
    EXPECT_EQ (1, wide->KgetMaximum()) << "beyond 32 bits: the default, not a clamped value";
    EXPECT_EQ (0, wide->KgetMinimum());
    EXPECT_EQ (0xffffffffu, wide->KgetProtocol());

    // Reading leaves the caches alone: the owner computes the key afterwards.
    EXPECT_EQ (KDSPParameterID::kKeyNotComputed, genericLoaded ("<GENERIC_CONTROL IP=\"10.0.1.5\"/>")->KDSPParameterID::KgetParameterKey());
}

TEST (GenericParameterID, DefaultIdentifierHasTheKeyOfItsOneTextSegment)
{
    KDSPGenericParameterID id;
    // One entry goes into each store so that KclearData has something to remove from both. The
    // index 0 returned by the next add then proves the key store empty.
    id.KDeviceGenericParameterID::KaddUInt8 (9);
    id.KaddUInt8 (1);
    id.KclearData();
    EXPECT_EQ (0, id.KaddStringData ("Default"));
    EXPECT_EQ (0, id.KDeviceGenericParameterID::KgetSegmentCount()) << "clearing empties the device data too";

    // The final zero is padding from 7 to 8 bytes, not a terminator: a text of exactly 4
    // characters takes 4 bytes without any zero behind it.
    const Bytes used { 'D', 'e', 'f', 'a', 'u', 'l', 't', 0 };
    EXPECT_EQ (used, genericUsedKeyBytes (id)) << "the room's padding belongs to the key";
    EXPECT_EQ (genericExpectedKey (used), id.KgetParameterKey());
    EXPECT_EQ (genericExpectedAddress (used), id.KgetParameterAddress());

    // Pinned as numbers too: proxies are filed under the key, so it must never change.
    EXPECT_EQ (0x93570e274b08579eull, id.KupdateParameterKey());
    EXPECT_EQ (0xc0e53b8cu, id.KupdateParameterAddress());
    EXPECT_EQ (0x0F00000000000000ull, id.KgetDevicePhysicalID());
}

TEST (GenericParameterID, KeyHoldsTheKeyBytesOnly)
{
    KDSPGenericParameterID number, raw;
    // 258 is 0x00000102, stored with the low byte first as 02 01 00 00. The raw entry below holds
    // the same four bytes under another type and must give the same key.
    number.KaddUInt32 (258);
    const juce::uint8 bytes[] = { 0x02, 0x01, 0x00, 0x00 };
    raw.KaddBinaryData (bytes, 4);
    EXPECT_EQ (number.KgetParameterKey(), raw.KgetParameterKey()) << "type codes do not enter the key";

    // Neither the address, the messages nor the device data enter it.
    auto other = genericLoaded ("<GENERIC_CONTROL IP=\"10.0.0.9\" PROTOCOL=\"2000101\" WRITE_MSG_ID=\"3\"><KEY_ATTR T=\"4\" V=\"258\"/>"
                                "<DEV_ATTR T=\"2\" V=\"5\"/></GENERIC_CONTROL>");
    EXPECT_EQ (number.KgetParameterKey(), other->KgetParameterKey());
    EXPECT_EQ (number.KgetParameterAddress(), other->KgetParameterAddress());

    // Setters do not refresh the cache; KupdateParameterKey does.
    const auto before = number.KgetParameterKey();
    number.KsetUInt32 (0, 259);
    EXPECT_EQ (before, number.KgetParameterKey());
    // KupdateParameterKey both refreshes the cache and returns the new key, so the plain getter on
    // the next line already sees it.
    EXPECT_NE (before, number.KupdateParameterKey());
    EXPECT_EQ (genericExpectedKey (genericUsedKeyBytes (number)), number.KgetParameterKey());
}

TEST (GenericParameterID, DevicePhysicalIDFollowsTheIPText)
{
    struct Case { const char* ip; juce::uint64 expected; };
    const Case cases[] = {
        { "10.0.1.5", 0x0F0000000A000105ull },
        { "192.168.1.255", 0x0F000000C0A801FFull },
        { "", 0x0F00000000000000ull },
        { "300.1.1.1", 0x0F00000000000000ull },
        { "10.0.1", 0x0F00000000000000ull },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ip);
        KDSPGenericParameterID id;
        id.KsetIPText (c.ip);
        // The physical ID is renewed together with the key, so setting the IP text alone leaves
        // the old value in place.
        EXPECT_EQ (0u, id.KgetDevicePhysicalID()) << "until the key is computed";
        id.KupdateParameterKey();
        EXPECT_EQ (c.expected, id.KgetDevicePhysicalID());
    }

    KDSPGenericParameterID id;
    id.KsetDevicePhysicalID (0x12345678C0A80102ull);
    EXPECT_EQ ("192.168.1.2", id.KgetIPText());
    EXPECT_EQ (0x0F00000000000000ull, id.KgetDevicePhysicalID()) << "the lower half follows at the next key";
    id.KupdateParameterKey();
    EXPECT_EQ (0x0F000000C0A80102ull, id.KgetDevicePhysicalID());

    id.KsetDevicePermID (77);
    EXPECT_EQ (77, id.KgetDevicePermID());
}

TEST (GenericParameterID, ComparisonsLookAtTheirOwnFieldsOfGenericIdentifiersOnly)
{
    auto a = genericLoaded ("<GENERIC_CONTROL IP=\"10.0.0.1\" DEVICE_PERM_ID=\"1\"><KEY_ATTR T=\"2\" V=\"1\"/></GENERIC_CONTROL>");
    auto b = genericLoaded ("<GENERIC_CONTROL IP=\"10.0.0.1\" DEVICE_PERM_ID=\"2\"><KEY_ATTR T=\"2\" V=\"2\"/></GENERIC_CONTROL>");

    // KisSameParameter compares the cached keys and computes none. Both hold kKeyNotComputed here,
    // so even the different entries 1 and 2 count as equal; callers must update both sides before
    // they compare.
    EXPECT_TRUE (a->KisSameParameter (b.get())) << "keys never computed are equal as they stand";
    a->KupdateParameterKey();
    EXPECT_FALSE (a->KisSameParameter (b.get()));
    b->KupdateParameterKey();
    EXPECT_FALSE (a->KisSameParameter (b.get()));
    // The setter makes the entries equal, but the cache still belongs to the old value 2 until the
    // next line refreshes it.
    b->KsetUInt8 (0, 1);
    b->KupdateParameterKey();
    EXPECT_TRUE (a->KisSameParameter (b.get()));

    EXPECT_TRUE (a->KisSameDevice (b.get())) << "perm IDs are not compared";
    b->KsetIPText ("10.0.0.01");
    EXPECT_FALSE (a->KisSameDevice (b.get())) << "the texts are compared, not the addresses";

    // These are the eight fields that KisSameModuleParameter looks at. The reference adds an IP
    // and a unit to them, and the identifier without those two must still match it.
    const char* base = "PROTOCOL=\"2000101\" WRITE_MSG_ID=\"1\" WRITE_REPLY_ID=\"2\" READ_MSG_ID=\"3\" READ_REPLY_ID=\"4\" DSP_MAX=\"9\" DSP_MIN=\"-9\" DSP_DECIMAL=\"1\"";
    auto reference = genericLoaded (juce::String ("<GENERIC_CONTROL ") + base + " IP=\"1.1.1.1\" DSP_UNIT=\"dB\"/>");
    EXPECT_TRUE (reference->KisSameModuleParameter (genericLoaded (juce::String ("<GENERIC_CONTROL ") + base + "/>").get()))
        << "IP and unit do not count";

    // One entry for each of the eight fields, every one with a value that differs from the base,
    // for example a maximum of 8 against 9. A field left out of the comparison would make its case
    // fail.
    const char* differences[] = {
        "PROTOCOL=\"2000102\"", "WRITE_MSG_ID=\"5\"", "WRITE_REPLY_ID=\"5\"", "READ_MSG_ID=\"5\"",
        "READ_REPLY_ID=\"5\"", "DSP_MAX=\"8\"", "DSP_MIN=\"-8\"", "DSP_DECIMAL=\"2\"",
    };
    for (const auto* difference : differences)
    {
        SCOPED_TRACE (difference);
        // The first occurrence of a repeated attribute counts.
        auto other = genericLoaded (juce::String ("<GENERIC_CONTROL ") + difference + " " + base + "/>");
        EXPECT_FALSE (reference->KisSameModuleParameter (other.get()));
    }

    KDSPKelvanParameterID kelvan;
    KDSPTest::KexpectNoComparisonHolds (*a, &kelvan);
    KDSPTest::KexpectNoComparisonHolds (*a, nullptr);
}

TEST_F (GenericTableFixture, CopyTakesEverythingButTheCachedKey)
{
    // The table, the key and the address are all filled in before copying, so that the checks can
    // tell what is carried over from what is left behind.
    auto source = genericLoaded (KDSPTest::KreadGolden ("GenericControl.xml"));
    source->KsetValueTable (&table);
    source->KupdateParameterKey();
    source->KupdateParameterAddress();

    KDSPGenericParameterID copy;
    copy.KcopyFrom (source.get());

    // This has to come before the unqualified key getter further down, which computes the missing
    // key from the copied entries and stores it.
    EXPECT_EQ (KDSPParameterID::kKeyNotComputed, copy.KDSPParameterID::KgetParameterKey());
    EXPECT_EQ (source->KgetParameterAddress(), copy.KgetParameterAddress()) << "the address is copied";
    EXPECT_EQ (source->KgetDevicePhysicalID(), copy.KgetDevicePhysicalID());
    // The copy points to the same table as the source, so the table has to outlive both
    // identifiers.
    EXPECT_EQ (&table, copy.KgetValueTable());
    EXPECT_EQ (KDSPTest::KwrittenIdentifier (*source), KDSPTest::KwrittenIdentifier (copy));
    EXPECT_EQ (source->KgetParameterKey(), copy.KgetParameterKey());

    // A description alone is all another variant gives.
    KDSPKelvanParameterID kelvan;
    // The IP text stays after this copy, and a null source changes nothing.
    kelvan.KsetDescription ("Other");
    copy.KcopyFrom (&kelvan);
    EXPECT_EQ ("Other", copy.KgetDescription());
    EXPECT_EQ ("10.0.1.5", copy.KgetIPText());
    copy.KcopyFrom (nullptr);
    EXPECT_EQ ("Other", copy.KgetDescription());
}

TEST (GenericParameterID, KeyDataOperationsServeTheKeyList)
{
    KDSPGenericParameterID id;
    // Each add returns the index of the new entry, counting from 0. The later reads and writes use
    // these indices.
    EXPECT_EQ (0, id.KaddInt16 (-2));
    EXPECT_EQ (1, id.KaddStringData ("ab"));
    EXPECT_EQ (2, id.KaddDouble (0.5));
    EXPECT_EQ (0, id.KDeviceGenericParameterID::KgetSegmentCount());

    juce::int16 i16 = 0;
    double d = 0;
    EXPECT_TRUE (id.KgetInt16 (0, i16));
    EXPECT_EQ (-2, i16);
    EXPECT_FALSE (id.KgetInt16 (1, i16));
    // The room of this entry grows from 4 to 8 bytes, which pushes the double behind it 4 bytes
    // further. Reading entry 2 afterwards shows that its recorded position moved along with its
    // bytes.
    EXPECT_TRUE (id.KsetString (1, "abcdef"));
    EXPECT_TRUE (id.KgetDouble (2, d));
    EXPECT_EQ (0.5, d);
    // The 16-bit -2 is FE FF followed by zeros: padding is always zero and does not extend the
    // sign. The six characters are padded to 8 in the same way.
    EXPECT_EQ ((Bytes { 0xfe, 0xff, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 0, 0 }),
               Bytes (id.KgetKeyData().KgetData(), id.KgetKeyData().KgetData() + 12)) << "the text's room grew and moved the rest";
    // 4 bytes for the number, 8 for the text and 8 for the double make 20.
    EXPECT_EQ (20u, id.KgetKeyData().KgetUsedSize());
}

TEST (GenericParameterID, TypedKeyEntriesGrowShrinkAndRefuseByType)
{
    // Each case builds an identifier's key entries, acts on them, and gives what the entries
    // hold afterwards: the store must then be exactly those values, each padded with zeros to
    // a multiple of 4 and lying right behind the one before.
    using Build = std::function<void (KDSPGenericParameterID&)>;
    using Act = std::function<bool (KDSPGenericParameterID&)>;
    // The entries list the bare values without padding. Act's answer combines its own checks, so
    // for a refused read it is false only if the call returned false and also left the caller's
    // variable at 9.
    struct Case { const char* label; Build build; Act act; bool answer; juce::uint32 capacity; std::vector<Bytes> entries; };

    // Consecutive byte values make a shifted or lost byte visible. The cast wraps past 255, so a
    // run of 300 starting at 7 ends at 50.
    const auto run = [] (int first, int count)
    {
        Bytes bytes;
        for (int i = 0; i < count; ++i)
            bytes.push_back ((juce::uint8) (first + i));
        return bytes;
    };
    const auto addBytes = [] (KDSPGenericParameterID& id, const Bytes& bytes) { return id.KaddBinaryData (bytes.data(), (juce::uint32) bytes.size()); };
    const auto setBytes = [] (KDSPGenericParameterID& id, int index, const Bytes& bytes) { return id.KsetBinaryData (index, bytes.data(), (juce::uint32) bytes.size()); };
    // The rooms are 8, 4 and 4 bytes, 16 in use. Setting the first entry to 10 bytes needs a room
    // of 12 and moves the others back by 4; setting it to 2 bytes needs 4 and moves them 4 bytes
    // forward.
    const Build threeEntries = [&] (KDSPGenericParameterID& id) { addBytes (id, run (1, 6)); id.KaddInt32 (-2); id.KaddStringData ("tail"); };
    const Bytes minusTwo { 0xfe, 0xff, 0xff, 0xff };
    const Bytes tail { 't', 'a', 'i', 'l' };

    // The small cases stay at a capacity of 128. Adding 12 bytes to 120 gives 132 and leads to
    // 256, and 300 more give 432 and lead to 512. Replacing a 4-byte last entry behind 120 bytes
    // by 20 bytes needs 140, so a setter can also enlarge the store. Refused calls must leave
    // entries and capacity as they were.
    const Case cases[] = {
        { "120 + 12 bytes grow the store to 256", [&] (auto& id) { addBytes (id, run (0, 120)); },
          [&] (auto& id) { return addBytes (id, run (120, 12)) == 1; }, true, 256, { run (0, 120), run (120, 12) } },
        { "300 more grow it to 512", [&] (auto& id) { addBytes (id, run (0, 120)); addBytes (id, run (120, 12)); },
          [&] (auto& id) { return addBytes (id, run (7, 300)) == 2; }, true, 512, { run (0, 120), run (120, 12), run (7, 300) } },
        { "the caller's write position moves with the data",
          [&] (auto& id) { addBytes (id, run (0, 120)); },
          [] (auto& id) {
              // A pointer into the store would dangle once the data moves. KgrowBuffer takes it by
              // reference and sets it to the same offset in the new memory, where byte 118 of the
              // run still has the value 118.
              auto* position = const_cast<juce::uint8*> (id.KgetKeyData().KgetData()) + 118;
              // The order of the conditions matters: the comparison may ask for the data address
              // only after the growth has happened.
              return id.KgrowBuffer (300, position) && position == id.KgetKeyData().KgetData() + 118 && *position == 118;
          }, true, 512, { run (0, 120) } },
        { "a middle entry from 6 to 10 bytes: two padding zeros, later entries 4 further on", threeEntries,
          [&] (auto& id) { return setBytes (id, 0, run (20, 10)); }, true, 128, { run (20, 10), minusTwo, tail } },
        { "a middle entry from 6 to 2 bytes", threeEntries,
          [&] (auto& id) { return setBytes (id, 0, run (20, 2)); }, true, 128, { run (20, 2), minusTwo, tail } },
        { "the last entry grows", threeEntries,
          [] (auto& id) { return id.KsetString (2, "longer tail"); }, true, 128, { run (1, 6), minusTwo, Bytes { 'l', 'o', 'n', 'g', 'e', 'r', ' ', 't', 'a', 'i', 'l' } } },
        { "the last entry grows past the capacity", [&] (auto& id) { addBytes (id, run (0, 120)); addBytes (id, run (0, 4)); },
          [&] (auto& id) { return setBytes (id, 1, run (50, 20)); }, true, 256, { run (0, 120), run (50, 20) } },
        { "the last entry shrinks", [&] (auto& id) { threeEntries (id); id.KsetString (2, "longer tail"); },
          [] (auto& id) { return id.KsetString (2, "t"); }, true, 128, { run (1, 6), minusTwo, Bytes { 't' } } },
        { "the empty text has length 0", threeEntries,
          [] (auto& id) { return id.KsetString (2, {}); }, true, 128, { run (1, 6), minusTwo, Bytes() } },
        { "a uint8 into a signed 32-bit entry", threeEntries,
          [] (auto& id) { return id.KsetUInt8 (1, 7); }, false, 128, { run (1, 6), minusTwo, tail } },
        { "a text into a raw-byte entry", threeEntries,
          [] (auto& id) { return id.KsetString (0, "abcdefghijk"); }, false, 128, { run (1, 6), minusTwo, tail } },
        { "bytes into an entry that does not exist", threeEntries,
          [&] (auto& id) { return setBytes (id, 3, run (0, 9)) || setBytes (id, -1, run (0, 9)); }, false, 128, { run (1, 6), minusTwo, tail } },
        { "reading entry 5 of 3", threeEntries,
          [] (auto& id) { juce::int32 value = 9; return id.KgetInt32 (5, value) || value != 9; }, false, 128, { run (1, 6), minusTwo, tail } },
        { "reading an entry as another type", threeEntries,
          [] (auto& id) { juce::uint32 value = 9; return id.KgetUInt32 (1, value) || value != 9; }, false, 128, { run (1, 6), minusTwo, tail } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        KDSPGenericParameterID id;
        c.build (id);
        EXPECT_EQ (c.answer, c.act (id));

        const auto& key = id.KgetKeyData();
        EXPECT_EQ (c.capacity, key.KgetCapacity());
        // This stops the test on a wrong count, so the loop below does not ask for entries that
        // are not there.
        ASSERT_EQ ((int) c.entries.size(), key.KgetSegmentCount());

        Bytes expected;
        for (size_t i = 0; i < c.entries.size(); ++i)
        {
            SCOPED_TRACE (i);
            // Rounds the length up to a multiple of 4: 10 gives 12, 4 stays 4, and an empty text
            // gives 0 and so takes no room at all.
            const auto room = (juce::uint32) ((c.entries[i].size() + 3) & ~(size_t) 3);
            // The bytes collected so far are all the earlier entries with their padding, so their
            // number is the offset at which this entry has to start.
            EXPECT_EQ ((long) expected.size(), (long) (key.KgetSegmentStart ((int) i) - key.KgetData()));
            EXPECT_EQ ((juce::uint32) c.entries[i].size(), key.KgetSegmentLength ((int) i));
            EXPECT_EQ (room, key.KgetSegmentRoom ((int) i));
            expected.insert (expected.end(), c.entries[i].begin(), c.entries[i].end());
            // Fills the rest of the room with zeros, two of them for an entry of 10 bytes. Old
            // bytes left over from a longer value would differ from these.
            expected.resize (expected.size() + room - c.entries[i].size(), 0);
        }
        EXPECT_EQ (expected, genericUsedKeyBytes (id));
        EXPECT_EQ (0, id.KDeviceGenericParameterID::KgetSegmentCount()) << "the device entries are another store";
    }
}

TEST (GenericParameterID, LinearMapsWithoutATable)
{
    // The line sends minimum to atMin and maximum to atMax, and values outside the range are
    // carried on rather than held: 20 on 0..10 gives 200 on 0..100. The double form divides the
    // result by the power of ten of the decimals, so 1000 at one decimal is 100.0, while the text
    // form prints the undivided integer.
    struct Case { int minimum, maximum, decimals, atMax, atMin, value; int expected; double expectedDouble; const char* text; };
    const Case cases[] = {
        { 0, 10, 0, 100, 0, 5, 50, 50.0, "50" },
        { 0, 3, 0, 100, 0, 1, 33, 33.0, "33" },                 // truncated
        { 0, 3, 0, -100, 0, 1, -33, -33.0, "-33" },             // toward zero
        { -800, 60, 1, 1000, 0, 60, 1000, 100.0, "1000" },
        { -800, 60, 2, 0, 1000, -800, 1000, 10.0, "1000" },     // reversed target
        { 0, 1, 4, 2147483647, -2147483647 - 1, 1, 2147483647, -214748.3649, "-2147483649" },  // the target span wraps to -1
        { 0, 10, 5, 100, 0, 20, 200, 200.0, "200" },            // no scale for 5 decimals
        // An empty range has no slope: the target at minimum, not a division by zero.
        { 7, 7, 0, 100, 10, 7, 10, 10.0, "10" },
        { 7, 7, 1, 100, -10, 123, -10, -1.0, "-10" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.minimum) + ".." + juce::String (c.maximum) + " value " + juce::String (c.value));
        auto id = genericWithRange (c.minimum, c.maximum, c.decimals);
        EXPECT_EQ (c.expected, id->KscaleValueToRange (c.atMax, c.atMin, c.value));
        EXPECT_DOUBLE_EQ (c.expectedDouble, id->KscaleValueToRangeDouble (c.atMax, c.atMin, c.value));
        EXPECT_EQ (juce::String (c.text), id->KscaleValueToRangeText (c.atMax, c.atMin, c.value));
    }

    // The text and double forms keep the 64-bit result that the integer form cuts.
    auto wide = genericWithRange (0, 1, 0);
    // Value 2 lies at twice the range 0..1, so the result is 2 × 2147483647 = 4294967294. Its low
    // 32 bits read as a signed number are -2, which is what the integer form returns.
    EXPECT_EQ ("4294967294", wide->KscaleValueToRangeText (2147483647, 0, 2));
    EXPECT_EQ (-2, wide->KscaleValueToRange (2147483647, 0, 2));
}

TEST (GenericParameterID, NumbersAndTextsWithoutATable)
{
    // The number is scaled by the decimals and then rounded as if by adding a half and rounding
    // down: 1.25 gives 12.5 and so 13, while -1.25 gives -12.5 and so -12. Five decimals do not
    // scale, so 7.5 becomes 8. Results beyond the int range are held at its limits, and a NaN
    // gives 0.
    struct RawCase { int decimals; double number; int expected; };
    const RawCase raws[] = {
        { 1, 1.25, 13 }, { 1, -1.25, -12 },     // halves toward plus infinity
        { 2, 1.005, 100 },                      // 1.005 × 100 lies just below 100.5
        { 0, 2.5, 3 }, { 0, -2.5, -2 }, { 4, 1.23456, 12346 }, { 5, 7.5, 8 },
        { 0, 1e12, std::numeric_limits<int>::max() }, { 0, -1e12, std::numeric_limits<int>::min() },
        { 0, std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    for (const auto& c : raws)
    {
        SCOPED_TRACE (juce::String (c.number) + " at " + juce::String (c.decimals));
        EXPECT_EQ (c.expected, genericWithRange (0, 1, c.decimals)->KgetRawValue (c.number));
    }

    // Text and number part ways at four decimals: the text stays the plain integer 12345 while the
    // number is divided to 1.2345. With -1 decimals neither is scaled. The value -5 at two
    // decimals keeps both its sign and its leading zeros.
    struct TextCase { int decimals; int value; const char* text; double number; };
    const TextCase texts[] = {
        { 0, 1234, "1234", 1234.0 }, { 1, 1234, "123.4", 123.4 }, { 2, 1234, "12.34", 12.34 },
        { 3, -1234, "-1.234", -1.234 }, { 4, 12345, "12345", 1.2345 }, { 2, -5, "-0.05", -0.05 },
        { -1, 7, "7", 7.0 },
    };
    for (const auto& c : texts)
    {
        SCOPED_TRACE (juce::String (c.value) + " at " + juce::String (c.decimals));
        auto id = genericWithRange (0, 1, c.decimals);
        EXPECT_EQ (juce::String (c.text), id->KgetValueText (c.value));
        EXPECT_DOUBLE_EQ (c.number, id->KgetDoubleValue (c.value));
    }
}

TEST_F (GenericTableFixture, TableAnswersFirstAndAloneForTexts)
{
    auto id = genericWithRange (0, 3, 1);
    id->KsetValueTable (&table);

    // The straight line alone would turn device value 1 into 33, so -400 can only come from the
    // table. Device value 9 has no entry and is carried along the line from 0..3 to 0..100, giving
    // 300, or 30.0 at one decimal.
    struct Case { int device; int control; double controlDouble; const char* text; };
    const Case cases[] = {
        { 1, -400, -40.0, "-40.0" },
        { 3, 60, 6.0, "6.0" },
        { 2, 0, 0.0, "0.0" },
        // Not in the table: the integer forms fall back on the linear map, the text is empty.
        { 9, 300, 30.0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.device);
        EXPECT_EQ (c.control, id->KscaleValueToRange (100, 0, c.device));
        EXPECT_DOUBLE_EQ (c.controlDouble, id->KscaleValueToRangeDouble (100, 0, c.device));
        EXPECT_EQ (juce::String (c.text), id->KscaleValueToRangeText (100, 0, c.device));
    }

    // The result is the control value and not the device step: 6.0 gives 60, although its entry
    // belongs to device value 3. 6.04 also gives 60, as it is the same number at one decimal.
    struct RawCase { double number; int expected; };
    const RawCase raws[] = {
        { -40.0, -400 }, { 6.0, 60 }, { 6.04, 60 },   // the display number at the table's precision
        { 2.5, 25 },                                  // no entry: scaled by the identifier's decimals
    };
    for (const auto& c : raws)
    {
        SCOPED_TRACE (c.number);
        EXPECT_EQ (c.expected, id->KgetRawValue (c.number));
    }

    // 60 leads to device value 3 and from there to its display text. With a table attached, a
    // value without an entry, such as 61, gets an empty text and not a formatted number.
    EXPECT_EQ ("6.0", id->KgetValueText (60)) << "a UI value, through its device value";
    EXPECT_EQ ("", id->KgetValueText (61));
    EXPECT_DOUBLE_EQ (6.1, id->KgetDoubleValue (61)) << "the number ignores the table";

    // Detaching the table brings the plain formatting back: 61 at one decimal reads 6.1.
    id->KsetValueTable (nullptr);
    EXPECT_EQ ("6.1", id->KgetValueText (61));
}

TEST (GenericParameterID, SnapMovesInnerValuesDownOntoTheStepGrid)
{
    // The grid starts at the minimum and not at 0, so from 2 in steps of 5 it runs 2, 7, 12, 17,
    // 22, and both 18 and 21 drop to 17. The maximum 100 is not on the grid and still stays. In
    // the last case the distance is 4000000000; the nearest multiple of 3 below it is 3999999999,
    // which lands on 1999999999.
    struct Case { int value, maximum, minimum, step, expected; };
    const Case cases[] = {
        { 17, 100, 2, 5, 17 },
        { 18, 100, 2, 5, 17 },
        { 21, 100, 2, 5, 17 },
        { 2, 100, 2, 5, 2 },                          // the limits stay
        { 100, 100, 2, 5, 100 },
        { 150, 100, 2, 5, 150 },                      // outside stays
        { 18, 100, 2, 0x7fffffff, 18 },               // "no step"
        { 18, 100, 2, 0, 18 },                        // no grid, no division by zero
        { 18, 100, 2, -5, 18 },
        { 2000000000, 2100000000, -2000000000, 3, 1999999999 },  // distances beyond 32 bits
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + " step " + juce::String (c.step));
        EXPECT_EQ (c.expected, KDSPGenericParameterID::KsnapToStep (c.value, c.maximum, c.minimum, c.step));
    }
}

TEST (GenericParameterID, EditingSettersCheckTheirRulesAndReportChanges)
{
    using Set = std::function<bool (KDSPGenericParameterID&, bool&)>;
    using Get = std::function<juce::String (const KDSPGenericParameterID&)>;
    // Result tells whether the value was accepted, changed whether it differs from the stored one.
    // Setting the present value again is therefore accepted without reporting a change, and a
    // refused value does neither.
    struct Case { const char* label; Set set; bool result; bool changed; Get get; const char* after; };

    const Get decimals = [] (const KDSPGenericParameterID& id) { return juce::String (id.KgetDecimal()); };
    // Both limits are shown because each setter is checked against the other limit; equal limits
    // are allowed. Moving 0..100 to 200..300 thus has to begin with the maximum, as a minimum of
    // 200 would be refused first.
    const Get range = [] (const KDSPGenericParameterID& id) { return juce::String (id.KgetMinimum()) + ".." + juce::String (id.KgetMaximum()); };
    // All five numbers go into one text, so a setter that wrote to a neighbouring field would be
    // noticed too.
    const Get messages = [] (const KDSPGenericParameterID& id)
    {
        return juce::String (id.KgetProtocol()) + ":" + juce::String (id.KgetWriteMessageID()) + "/" + juce::String (id.KgetWriteReplyID())
               + "/" + juce::String (id.KgetReadMessageID()) + "/" + juce::String (id.KgetReadReplyID());
    };
    const Get unit = [] (const KDSPGenericParameterID& id) { return id.KgetUnit(); };

    // Each case starts from range 0..100, 2 decimals, unit "dB", protocol 7, messages 1/2/3/4.
    const Case cases[] = {
        { "five decimals", [] (auto& id, bool& c) { return id.KsetDecimal (5, c); }, false, false, decimals, "2" },
        { "four decimals", [] (auto& id, bool& c) { return id.KsetDecimal (4, c); }, true, true, decimals, "4" },
        { "the same decimals", [] (auto& id, bool& c) { return id.KsetDecimal (2, c); }, true, false, decimals, "2" },
        { "minimum above the maximum", [] (auto& id, bool& c) { return id.KsetMinimum (101, c); }, false, false, range, "0..100" },
        { "minimum at the maximum", [] (auto& id, bool& c) { return id.KsetMinimum (100, c); }, true, true, range, "100..100" },
        { "the same minimum", [] (auto& id, bool& c) { return id.KsetMinimum (0, c); }, true, false, range, "0..100" },
        { "maximum below the minimum", [] (auto& id, bool& c) { return id.KsetMaximum (-1, c); }, false, false, range, "0..100" },
        { "maximum at the minimum", [] (auto& id, bool& c) { return id.KsetMaximum (0, c); }, true, true, range, "0..0" },
        { "protocol", [] (auto& id, bool& c) { return id.KsetProtocol (2500001, c); }, true, true, messages, "2500001:1/2/3/4" },
        { "the same protocol", [] (auto& id, bool& c) { return id.KsetProtocol (7, c); }, true, false, messages, "7:1/2/3/4" },
        { "write message", [] (auto& id, bool& c) { return id.KsetWriteMessageID (11, c); }, true, true, messages, "7:11/2/3/4" },
        { "write reply", [] (auto& id, bool& c) { return id.KsetWriteReplyID (12, c); }, true, true, messages, "7:1/12/3/4" },
        { "read message", [] (auto& id, bool& c) { return id.KsetReadMessageID (13, c); }, true, true, messages, "7:1/2/13/4" },
        { "read reply", [] (auto& id, bool& c) { return id.KsetReadReplyID (14, c); }, true, true, messages, "7:1/2/3/14" },
        { "the same read reply", [] (auto& id, bool& c) { return id.KsetReadReplyID (4, c); }, true, false, messages, "7:1/2/3/4" },
        { "another unit", [] (auto& id, bool& c) { return id.KsetUnit ("dBu", c); }, true, true, unit, "dBu" },
        { "the same unit", [] (auto& id, bool& c) { return id.KsetUnit ("dB", c); }, true, false, unit, "dB" },
        { "a unit differing in case only", [] (auto& id, bool& c) { return id.KsetUnit ("DB", c); }, true, true, unit, "DB" },
        { "no unit", [] (auto& id, bool& c) { return id.KsetUnit ({}, c); }, true, true, unit, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto id = genericLoaded ("<GENERIC_CONTROL DSP_MIN=\"0\" DSP_MAX=\"100\" DSP_DECIMAL=\"2\" DSP_UNIT=\"dB\" PROTOCOL=\"7\""
                                 " WRITE_MSG_ID=\"1\" WRITE_REPLY_ID=\"2\" READ_MSG_ID=\"3\" READ_REPLY_ID=\"4\"/>");
        ASSERT_EQ ("dB", id->KgetUnit());
        // The flag starts as the opposite of what is expected, so a setter that never wrote to it
        // would fail the check.
        bool changed = ! c.changed;
        EXPECT_EQ (c.result, c.set (*id, changed));
        EXPECT_EQ (c.changed, changed);
        EXPECT_EQ (juce::String (c.after), c.get (*id));
    }
}

TEST_F (GenericTableFixture, ScalingFromAControlRangeMapsOntoTheDeviceRange)
{
    // Value is a display number that is first scaled by the decimals, while intValue is already a
    // control value: at one decimal 2.5 means 25, but an integer 2 stays 2. In the negative case
    // the quotient is cut before the device minimum is added: 200 / 3 gives 66, and -100 + 66 is
    // -34.
    struct Case { const char* label; int minimum, maximum, decimals; bool withTable; int high, low; double value; int expected; int intValue; int expectedInt; };
    const Case cases[] = {
        // 2.5 at one decimal is 25; 25 of 0..10 on 0..100 is 250.
        { "one decimal", 0, 100, 1, false, 10, 0, 2.5, 250, 2, 20 },
        { "halves round up", 0, 1000, 0, false, 100, 0, 2.5, 30, 3, 30 },
        { "negative truncates toward zero", -100, 100, 0, false, 3, 0, 1.0, -34, 1, -34 },
        { "two decimals scale by exactly 100", 0, 1000, 2, false, 1000, 0, 1.005, 100, 100, 100 },
        { "reversed control", 0, 100, 0, false, 0, 10, 2.0, 80, 2, 80 },
        // The table knows control value 60 (device 3) and -400 (device 1).
        { "a table hit", 0, 3, 1, true, 100, -800, 6.0, 3, -400, 1 },
        { "a table miss falls back on the map", 0, 1000, 0, true, 1000, 0, 7.0, 7, 2, 2 },
        // An empty control range has no slope: DSP_MIN, not a division by zero.
        { "empty control range", 5, 100, 0, false, 10, 10, 3.0, 5, 3, 5 },
        { "empty control range with decimals", -7, 7, 2, false, -3, -3, 1.5, -7, -3, -7 },
        // Spans beyond 32 bits multiply without overflow and are held within 32 bits.
        { "wide spans", -2147483647 - 1, 2147483647, 0, false, 2147483647, -2147483647 - 1, 2147483647.0, 2147483647, 2, 2 },
        { "beyond the control range", 0, 100, 0, false, 1, 0, 1.0e8, 2147483647, 1000000000, 2147483647 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto id = genericWithRange (c.minimum, c.maximum, c.decimals);
        if (c.withTable)
            id->KsetValueTable (&table);
        // Here results beyond 32 bits are held at the limit, whereas KscaleValueToRange cuts them.
        // In the wide case a full 32-bit span is multiplied by another, about 1.8e19, which is
        // more than a signed 64-bit number can hold, so the calculation needs more room than that.
        EXPECT_EQ (c.expected, id->KscaleFromRange (c.high, c.low, c.value));
        EXPECT_EQ (c.expectedInt, id->KscaleIntFromRange (c.high, c.low, c.intValue));
    }
}
