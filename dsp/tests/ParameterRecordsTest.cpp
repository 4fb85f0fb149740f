/*
 * Tests the two small records a DSP_CONTROL element is read into: the module reference (name,
 * module ID, device IDs) and the four-byte parameter address. Both follow the same path: fields
 * are set, written as attributes, wrapped into an element, parsed and loaded into another record.
 * Each reader knows a compact and a long attribute form and picks one by MOD_DEF_NAME. The address
 * record also keeps a packed copy of its bytes, which goes stale on purpose until it is updated,
 * so the order of setting, reading and updating matters in those tests.
 */
#include "DSPTestSupport.h"
#include "dsp/KDSPModuleReference.h"
#include "dsp/KDSPParameterAddress.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    juce::String writtenModuleReference (const KDSPModuleReference& reference)
    {
        return KDSPTest::KwrittenText ([&reference] (juce::OutputStream& s) { return reference.KwriteModuleRefXML (s); });
    }

    juce::String writtenAddress (const KDSPParameterAddress& address)
    {
        return KDSPTest::KwrittenText ([&address] (juce::OutputStream& s) { return address.KwriteParamAddressXML (s); });
    }

    // The attributes written by the records, put into an element the reader can take.
    std::unique_ptr<juce::XmlElement> asElement (const juce::String& attributes)
    {
        return KDSPTest::KparseElement ("<DSP_CONTROL" + attributes + "/>");
    }

    KDSPModuleReference reference (const char* name, juce::uint16 moduleID, juce::uint64 physicalID, juce::uint16 permID)
    {
        KDSPModuleReference r;
        // The name goes through utf8 because some cases hold characters outside ASCII, such as the
        // u umlaut in "Bühne".
        r.KsetModuleDefinitionName (KTest::utf8 (name));
        r.KsetModuleID (moduleID);
        r.KsetDevicePhysicalID (physicalID);
        r.KsetDevicePermID (permID);
        return r;
    }
}

TEST (ModuleReference, EmptyReferenceWritesOnlyAnEmptyName)
{
    // Fields that are zero are left out, while MN is written even when the name is empty.
    EXPECT_EQ (" MN=\"\"", writtenModuleReference (KDSPModuleReference()));
}

TEST (ModuleReference, CompactFormRoundTripKeepsEveryField)
{
    const KDSPModuleReference cases[] = {
        reference ("CPU____0", 1, 0, 0),
        reference ("RMSMtr_0", 918, 0x0F000000C0A80114ull, 65534), // above 2^32
        reference ("SYSTEM_0", 65535, 0xFFFFFFFFFFFFFFFEull, 1),   // written as a negative number
        reference ("Bühne \"A\" & <B>", 7, 1, 2),                  // escaped on writing
    };

    for (const auto& original : cases)
    {
        SCOPED_TRACE (original.KgetModuleDefinitionName());
        const auto attributes = writtenModuleReference (original);
        KDSPTest::KexpectWellFormed ("<DSP_CONTROL" + attributes + "/>");
        auto element = asElement (attributes);
        ASSERT_NE (nullptr, element);

        KDSPModuleReference copy;
        EXPECT_TRUE (copy.KloadModuleRefXML (*element));
        EXPECT_EQ (original.KgetModuleDefinitionName(), copy.KgetModuleDefinitionName());
        EXPECT_EQ (original.KgetModuleID(), copy.KgetModuleID());
        EXPECT_EQ (original.KgetDevicePhysicalID(), copy.KgetDevicePhysicalID());
        EXPECT_EQ (original.KgetDevicePermID(), copy.KgetDevicePermID());
        // Writing the copy again must give the same text, which also covers which fields are left
        // out and how the name is escaped.
        EXPECT_EQ (attributes, writtenModuleReference (copy));
    }
}

TEST (ModuleReference, WrittenAttributesAreByteExact)
{
    // The physical ID is written as a signed 64-bit number, so 0xFFFFFFFFFFFFFFFE becomes -2. The
    // 16-bit perm ID stays unsigned and keeps 65534.
    EXPECT_EQ (" MN=\"RMSMtr_0\" MID=\"918\" DEVICE_PHYSICAL_ID=\"-2\" DEVICE_PERM_ID=\"65534\"",
               writtenModuleReference (reference ("RMSMtr_0", 918, 0xFFFFFFFFFFFFFFFEull, 65534)));
    // A name without markup characters is written as it stands; one with them is escaped.
    EXPECT_EQ (" MN=\"A&amp;B &quot;1&quot; &lt;2&gt;\" DEVICE_PERM_ID=\"3\"",
               writtenModuleReference (reference ("A&B \"1\" <2>", 0, 0, 3)));
}

TEST (ModuleReference, ReaderChoosesTheFormByANonEmptyLongName)
{
    struct Case
    {
        const char* attributes;
        const char* name;
        juce::uint16 moduleID;
        juce::uint64 physicalID;
        juce::uint16 permID;
    };
    // IDs are cut to 16 bits: 70000 - 65536 gives 4464, 65537 gives 1 and -1 gives 65535, while
    // text that is no number reads as 0. The physical ID keeps 64 bits, as 12884901888 is 3 *
    // 2^32. In the long form DEV_ID fills the perm ID and the physical ID becomes 0, even though
    // the element carries DEVICE_PHYSICAL_ID="77"; MN and MID are ignored there too.
    const Case cases[] = {
        { "", "", 0, 0, 0 },
        { " MN=\"EQ_____3\" MID=\"70000\" DEVICE_PHYSICAL_ID=\"12884901888\" DEVICE_PERM_ID=\"65537\"", "EQ_____3", 4464, 12884901888ull, 1 },
        { " MOD_DEF_NAME=\"\" MN=\"EQ_____3\" MID=\"5\"", "EQ_____3", 5, 0, 0 }, // empty long name: compact
        { " MOD_DEF_NAME=\"MIX____1\" MOD_ID=\"70000\" DEV_ID=\"9\" DEVICE_PHYSICAL_ID=\"77\" MN=\"X\" MID=\"4\"", "MIX____1", 4464, 0, 9 },
        { " MN=\"A\" MID=\"abc\" DEVICE_PERM_ID=\"-1\"", "A", 0, 0, 65535 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto element = asElement (c.attributes);
        ASSERT_NE (nullptr, element);

        auto r = reference ("old", 1, 2, 3); // every field is replaced
        EXPECT_TRUE (r.KloadModuleRefXML (*element));
        EXPECT_EQ (juce::String (c.name), r.KgetModuleDefinitionName());
        EXPECT_EQ (c.moduleID, r.KgetModuleID());
        EXPECT_EQ (c.physicalID, r.KgetDevicePhysicalID());
        EXPECT_EQ (c.permID, r.KgetDevicePermID());
    }
}

TEST (ModuleReference, NameFromBytesKeepsShortTextsWholeAndCutsLongOnes)
{
    struct Case
    {
        const char* label;
        std::vector<juce::uint8> bytes; // zero-terminated by the test
        juce::String expected;
    };
    // Up to eight bytes are taken whole, and a 0xFF among them becomes the character with that
    // code. Longer input ends at the first 0xFF or after eight bytes, whichever comes first:
    // "GAIN" stops at its fifth byte, "MIXER__0" at the eighth. The six bytes of the last case
    // decode as UTF-8 to five characters.
    const Case cases[] = {
        { "empty", {}, "" },
        { "short", { 'E', 'Q', '_', '1' }, "EQ_1" },
        { "eight", { 'C', 'P', 'U', '_', '_', '_', '_', '0' }, "CPU____0" },
        { "eight with 0xFF kept whole", { 'C', 'P', 'U', 0xff, '_', '_', '_', '0' },
          juce::String ("CPU") + juce::String::charToString ((juce::juce_wchar) 0xff) + "___0" },
        { "twelve cut to eight", { 'M', 'I', 'X', 'E', 'R', '_', '_', '0', 'x', 'y', 'z', 'w' }, "MIXER__0" },
        { "twelve cut at 0xFF", { 'G', 'A', 'I', 'N', 0xff, 'a', 'b', 'c', 'd', 'e', 'f', 'g' }, "GAIN" },
        { "UTF-8 kept as text", { 'B', 0xc3, 0xbc, 'h', 'n', 'e' }, KTest::utf8 ("Bühne") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The case is const, so the terminator goes onto a copy. It also gives the empty case a
        // real pointer to a single zero byte, which keeps it apart from the null pointer tested
        // below.
        auto bytes = c.bytes;
        bytes.push_back (0);

        KDSPModuleReference r;
        r.KsetModuleDefinitionName ("old");
        r.KsetModuleDefinitionNameFromBytes (bytes.data());
        EXPECT_EQ (c.expected, r.KgetModuleDefinitionName());
    }

    KDSPModuleReference r;
    r.KsetModuleDefinitionName ("old");
    // Null clears the name here, whereas KcopyFrom with null leaves the record as it was.
    r.KsetModuleDefinitionNameFromBytes (nullptr);
    EXPECT_EQ ("", r.KgetModuleDefinitionName());
}

TEST (ModuleReference, ComparisonsNeedNamedModulesAndMatchingFields)
{
    const auto base = reference ("EQ_____1", 4, 100, 7);

    struct Case
    {
        const char* label;
        KDSPModuleReference other;
        bool same, sameModuleID, sameDevice, sameDefinition;
    };
    // The device comparison needs both the physical and the perm ID to match, so changing either
    // one makes it false. The module ID and the definition name are each compared alone, the name
    // with regard to case. KisSame is true just for the row in which all four fields agree.
    const Case cases[] = {
        { "equal", reference ("EQ_____1", 4, 100, 7), true, true, true, true },
        { "other module ID", reference ("EQ_____1", 5, 100, 7), false, false, true, true },
        { "other physical ID", reference ("EQ_____1", 4, 101, 7), false, true, false, true },
        { "other perm ID", reference ("EQ_____1", 4, 100, 8), false, true, false, true },
        { "other name", reference ("EQ_____2", 4, 100, 7), false, true, true, false },
        { "name differs in case", reference ("eq_____1", 4, 100, 7), false, true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (c.same, base.KisSame (&c.other));
        EXPECT_EQ (c.sameModuleID, base.KisSameModuleID (&c.other));
        EXPECT_EQ (c.sameDevice, base.KisSameDevice (&c.other));
        EXPECT_EQ (c.sameDefinition, base.KisSameModuleDefinition (&c.other));
    }

    // Two records with equal but empty names do not count as the same module or definition. The
    // device comparison does not look at the name and still holds.
    const auto unnamed = reference ("", 4, 100, 7);
    const auto unnamedTwin = reference ("", 4, 100, 7);
    EXPECT_FALSE (unnamed.KisSame (&unnamedTwin));
    EXPECT_FALSE (unnamed.KisSameModuleDefinition (&unnamedTwin));
    EXPECT_TRUE (unnamed.KisSameDevice (&unnamedTwin));

    EXPECT_FALSE (base.KisSame (nullptr));
    EXPECT_FALSE (base.KisSameModuleID (nullptr));
    EXPECT_FALSE (base.KisSameDevice (nullptr));
    EXPECT_FALSE (base.KisSameModuleDefinition (nullptr));
}

TEST (ModuleReference, CopyTakesEveryFieldAndIgnoresNull)
{
    // The source needs a name, because KisSame answers false for unnamed records and could not
    // confirm the copy.
    const auto source = reference ("DLY____2", 12, 0x0F000000C0A80101ull, 3);
    KDSPModuleReference copy;
    copy.KcopyFrom (&source);
    EXPECT_TRUE (copy.KisSame (&source));

    copy.KcopyFrom (nullptr);
    EXPECT_TRUE (copy.KisSame (&source));
}

TEST (ParameterAddress, PacksModuleTypeHighAndParameterNumberLow)
{
    KDSPParameterAddress a;
    // This first read computes the address of the fresh record and keeps it as 0, which is why the
    // setters below do not show until the update.
    EXPECT_EQ (0u, a.KgetPackedAddress());

    a.KsetModuleType (7);
    a.KsetChannel (255);
    a.KsetAux (0);
    a.KsetParameterNumber (9);
    EXPECT_EQ (0u, a.KgetPackedAddress()) << "setters leave the cache alone";
    // Type, channel, aux and number fill the bytes from high to low: 7, 255, 0 and 9 give 07 FF 00
    // 09.
    EXPECT_EQ (0x07FF0009u, a.KupdatePackedAddress());
    EXPECT_EQ (0x07FF0009u, a.KgetPackedAddress());

    // Splitting is the reverse of packing: C8, FF, 01 and 02 become 200, 255, 1 and 2.
    a.KsetFromPackedAddress (0xC8FF0102u);
    EXPECT_EQ (200, a.KgetModuleType());
    EXPECT_EQ (255, a.KgetChannel());
    EXPECT_EQ (1, a.KgetAux());
    EXPECT_EQ (2, a.KgetParameterNumber());
    EXPECT_EQ (0x07FF0009u, a.KgetPackedAddress()) << "splitting leaves the cache alone";
    EXPECT_EQ (0xC8FF0102u, a.KupdatePackedAddress());
}

TEST (ParameterAddress, AllOnesAddressIsRecomputedEveryTime)
{
    KDSPParameterAddress a;
    // All ones is also the mark for a cache that was not computed. An address with this value can
    // therefore not be kept, and each read works it out from the bytes again.
    a.KsetFromPackedAddress (0xffffffffu);
    EXPECT_EQ (0xffffffffu, a.KgetPackedAddress());

    // The cache reads "not computed", so a change shows without an update.
    a.KsetParameterNumber (0);
    EXPECT_EQ (0xffffff00u, a.KgetPackedAddress());
    // By now the cache holds a real address, and reading it again gives the same answer.
    EXPECT_EQ (0xffffff00u, a.KgetPackedAddress());
}

TEST (ParameterAddress, ComparisonsLookAtTheirBytesOnly)
{
    KDSPParameterAddress a;
    a.KsetFromPackedAddress (0x01020304u);

    struct Case { juce::uint32 other; bool number, aux, channel, moduleParameter, address; };
    // Each row changes at most one byte of 0x01020304. The module parameter comparison looks at
    // type and number together, so a different aux (04 for 03) or channel (03 for 02) leaves it
    // true, while a different type or number makes it false. The full address needs all four
    // bytes.
    const Case cases[] = {
        { 0x01020304u, true, true, true, true, true },
        { 0x01020305u, false, true, true, false, false },
        { 0x01020404u, true, false, true, true, false },
        { 0x01030304u, true, true, false, true, false },
        { 0x02020304u, true, true, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.other));
        KDSPParameterAddress b;
        b.KsetFromPackedAddress (c.other);
        EXPECT_EQ (c.number, a.KisSameParameterNumber (&b));
        EXPECT_EQ (c.aux, a.KisSameAux (&b));
        EXPECT_EQ (c.channel, a.KisSameChannel (&b));
        EXPECT_EQ (c.moduleParameter, a.KisSameModuleParameter (&b));
        EXPECT_EQ (c.address, a.KisSameAddress (&b));
    }

    EXPECT_FALSE (a.KisSameParameterNumber (nullptr));
    EXPECT_FALSE (a.KisSameAux (nullptr));
    EXPECT_FALSE (a.KisSameChannel (nullptr));
    EXPECT_FALSE (a.KisSameModuleParameter (nullptr));
    EXPECT_FALSE (a.KisSameAddress (nullptr));
}

TEST (ParameterAddress, CopyTakesTheBytesButNotTheCache)
{
    KDSPParameterAddress source;
    source.KsetFromPackedAddress (0x0105000Cu);
    source.KupdatePackedAddress();

    KDSPParameterAddress copy;
    // Gives the copy a cached value of its own. Without it the read after KcopyFrom would compute
    // the new address and could not show that the cache was left out.
    copy.KupdatePackedAddress(); // caches 0
    copy.KcopyFrom (&source);
    // This holds although the two caches differ (0 and 0x0105000C), so the comparison works on the
    // bytes.
    EXPECT_TRUE (copy.KisSameAddress (&source));
    EXPECT_EQ (0u, copy.KgetPackedAddress());
    EXPECT_EQ (0x0105000Cu, copy.KupdatePackedAddress());

    copy.KcopyFrom (nullptr);
    EXPECT_TRUE (copy.KisSameAddress (&source));
}

TEST (ParameterAddress, BothFormsReadAndBytesAreCutToEightBits)
{
    struct Case { const char* attributes; juce::uint32 packed; };
    // Values keep their low eight bits: 300 is 0x12C and gives 2C, -1 gives FF, 256 gives 00, and
    // "x" reads as 0. As with the module reference, an empty MOD_DEF_NAME selects the compact
    // attributes. A filled one selects MOD_TYPE, CHNL_ID, AUX_ID and PARAM_ID and ignores MT and
    // P.
    const Case cases[] = {
        { "", 0 },
        { " MT=\"9\" C=\"255\" A=\"0\" P=\"3\"", 0x09FF0003u },
        { " MT=\"300\" C=\"-1\" A=\"256\" P=\"x\"", 0x2CFF0000u },
        { " MOD_DEF_NAME=\"\" MT=\"1\" MOD_TYPE=\"2\"", 0x01000000u },
        { " MOD_DEF_NAME=\"UIBTN__C\" MOD_TYPE=\"9\" CHNL_ID=\"255\" AUX_ID=\"1\" PARAM_ID=\"3\" MT=\"4\" P=\"4\"", 0x09FF0103u },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto element = asElement (c.attributes);
        ASSERT_NE (nullptr, element);

        KDSPParameterAddress a;
        // Fills all four bytes and the cache with a nonzero pattern, so that a byte the reader
        // failed to reset for a missing attribute would show up as 55 in the result.
        a.KsetFromPackedAddress (0x55555555u);
        a.KupdatePackedAddress();
        EXPECT_TRUE (a.KloadParamAddressXML (*element));
        EXPECT_EQ (0x55555555u, a.KgetPackedAddress()) << "reading leaves the cache alone";
        EXPECT_EQ (c.packed, a.KupdatePackedAddress());
    }
}

TEST (ParameterAddress, WritesAllFourBytesAndReadsThemBack)
{
    KDSPParameterAddress a;
    // Unlike the module reference, the address writes its zeros too.
    EXPECT_EQ (" MT=\"0\" C=\"0\" A=\"0\" P=\"0\"", writtenAddress (a));

    a.KsetFromPackedAddress (0xC8FF0009u);
    const auto written = writtenAddress (a);
    EXPECT_EQ (" MT=\"200\" C=\"255\" A=\"0\" P=\"9\"", written);
    KDSPTest::KexpectWellFormed ("<DSP_CONTROL" + written + "/>");

    auto element = asElement (written);
    ASSERT_NE (nullptr, element);
    KDSPParameterAddress copy;
    copy.KloadParamAddressXML (*element);
    EXPECT_TRUE (copy.KisSameAddress (&a));
}
