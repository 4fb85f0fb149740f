/*
 * Runs the parameter block classes through loading, saving, applying, collecting and searching,
 * and compares the results with expectations written out by hand. A TestBlock turns a table row
 * into XML and remembers where its entries sit; the fixture's load() feeds that XML to a new input
 * set and seeds the matching device proxies with values computed from those places. Saved
 * elements, collected entries and recorded writes are then translated back into places, so a wrong
 * list, band, channel or order shows up as a mismatch. The set, the recorded writes and the
 * key-to-place map are shared fixture state that load() resets, so it has to run before any of
 * them is used. The ParameterBlockLoading tests need none of this and build single blocks from
 * literal XML.
 */
#include "DSPTestSupport.h"
#include "dsp/KDSPData.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "dsp/KParameterBlocks.h"
#include "dsp/KProcessorParameter.h"
#include "foundation/KTextConversions.h"
#include "proxies/tests/KDSPRecordingProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

// The block classes, checked against their member table: which lists each has, in which order
// it writes, collects and searches them, how it applies preset elements back.

namespace
{
    // Seeding, saving and applying must name the same device, because proxies are looked up by
    // device and identifier together.
    constexpr juce::uint64 device = 7;
    // Marks a list without bands. The value -1 is used in arithmetic too: seededValue() adds 1 to
    // the band, so such an entry contributes 0 there.
    constexpr int noBand = -1;

    /** One list of a class: its parameter number (for the channel names: 1 read-write, 0 read
        only) and whether it has one list per band. */
    struct ListSpec
    {
        int number;
        // Defaults to false so that a table row can write { 61 } for a plain list; bandLists() is
        // what sets it.
        bool perBand = false;
    };

    /** Where an entry of a test block sits. */
    struct Place
    {
        int list;
        int band;
        int channel;

        // EXPECT_EQ on places needs this, and the stream operator below makes its failure messages
        // readable.
        bool operator== (const Place& o) const { return list == o.list && band == o.band && channel == o.channel; }
    };

    std::ostream& operator<< (std::ostream& os, const Place& p)
    {
        return os << "(list " << p.list << ", band " << p.band << ", channel " << p.channel << ")";
    }

    /** What a block of the class writes per channel: the list's number and band, as the member
        table orders them (per-band numbers band 0 to 7 each). */
    struct MemberCase
    {
        // Serves twice: as the tag name of the block's XML element and as the text from which
        // load() derives the block type.
        const char* keyword;
        std::vector<ListSpec> lists;  // every list, lookup-only ones included
        // Lists that accept entries on loading and hand them out by number, but are left out of
        // writing, collecting and searching. Their numbers therefore must not appear in writeOrder
        // or collectOrder.
        std::vector<int> lookupOnly;
        std::vector<int> writeOrder;  // numbers; per-band ones expand to bands 0 to 7
        // Counted by hand with a per-band list as eight, for example 4 * 8 + 1 = 33 for EQ and 10
        // * 8 + 2 = 82 for DYMEQ. It cross-checks the expansion of writeOrder, so change both
        // together.
        int elementsPerChannel;
        std::vector<int> collectOrder; // numbers; per-band ones band by band, before the others
        // The type number KfindParameter() must put into its output. LOW_SHELF and HIGH_SHELF
        // share 4, HPF and LPF share 8.
        int reportedType;              // -1: a search answers true without outputs
    };

    std::vector<ListSpec> bandLists (std::initializer_list<int> numbers)
    {
        std::vector<ListSpec> lists;
        for (const int n : numbers)
            lists.push_back ({ n, true });
        return lists;
    }

    // Takes the first vector by value and appends to that copy, which keeps the per-band lists
    // ahead of the plain ones in the order TestBlock writes them.
    std::vector<ListSpec> join (std::vector<ListSpec> a, std::initializer_list<ListSpec> b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    // The table is a function-local static, built on first use and alive until the program ends,
    // so references to its rows stay valid.
    const std::vector<MemberCase>& memberTable()
    {
        // Read the DELAY row like this: it has lists 0 and 61, writes 0 before 61, gives two
        // elements per channel, collects 61 before 0 and reports type 3. Write and collect orders
        // are independent and often reversed, so neither can be derived from the other.
        static const std::vector<MemberCase> table = {
            { "GAIN", { { 0 } }, {}, { 0 }, 1, { 0 }, 0 },
            { "MUTE", { { 0 } }, {}, { 0 }, 1, { 0 }, 1 },
            { "POLARITY", { { 0 } }, {}, { 0 }, 1, { 0 }, 2 },
            { "DELAY", { { 0 }, { 61 } }, {}, { 0, 61 }, 2, { 61, 0 }, 3 },
            { "LOW_SHELF", { { 0 }, { 1 }, { 2 }, { 61 } }, {}, { 0, 1, 2, 61 }, 4, { 61, 2, 1, 0 }, 4 },
            { "HIGH_SHELF", { { 0 }, { 1 }, { 2 }, { 61 } }, {}, { 0, 1, 2, 61 }, 4, { 61, 2, 1, 0 }, 4 },
            { "EQ", join (bandLists ({ 0, 1, 2, 3 }), { { 61 } }), {}, { 3, 2, 1, 0, 61 }, 33, { 3, 2, 1, 0, 61 }, 6 },
            { "HPF", { { 0 }, { 1 }, { 2 }, { 61 } }, {}, { 61, 2, 1, 0 }, 4, { 61, 2, 1, 0 }, 8 },
            { "LPF", { { 0 }, { 1 }, { 2 }, { 61 } }, {}, { 61, 2, 1, 0 }, 4, { 61, 2, 1, 0 }, 8 },
            { "COMPRESSOR", { { 0 }, { 1 }, { 2 }, { 3 }, { 4 }, { 61 } }, { 4 }, { 61, 3, 2, 1, 0 }, 5, { 61, 3, 2, 1, 0 }, 9 },
            { "METER", { { 0 } }, {}, {}, 0, {}, -1 },
            { "FIR", { { 62 }, { 6 } }, {}, { 6, 62 }, 2, { 62, 6 }, 12 },
            { "DYMEQ", join (bandLists ({ 2, 15, 3, 4, 5, 7, 8, 9, 10, 11, 6 }), { { 62 }, { 1 } }), { 11 },
              { 2, 15, 3, 4, 5, 7, 8, 9, 10, 6, 62, 1 }, 82, { 2, 15, 3, 4, 5, 7, 8, 9, 10, 6, 62, 1 }, 13 },
            { "LIMITER", { { 0 }, { 1 }, { 2 }, { 61 } }, { 2 }, { 61, 0, 1 }, 3, { 61, 1, 0 }, 14 },
            { "ALLPASS", { { 0 }, { 1 }, { 2 } }, {}, { 0, 1, 2 }, 3, { 2, 1, 0 }, 15 },
            { "SPEAKER_CH_NAME", { { 0 }, { 1 } }, {}, { 1 }, 1, { 0, 1 }, -1 },
        };
        return table;
    }

    // An unknown keyword records a test failure and falls back to the first row, because a
    // reference has to be returned and the test goes on running.
    const MemberCase& member (const char* keyword)
    {
        for (const auto& c : memberTable())
            if (juce::String (c.keyword) == keyword)
                return c;
        ADD_FAILURE() << "no member row " << keyword;
        return memberTable().front();
    }

    // A number that is not in the row counts as a plain list.
    bool isPerBand (const MemberCase& c, int number)
    {
        for (const auto& l : c.lists)
            if (l.number == number)
                return l.perBand;
        return false;
    }

    // The four classes named here have a single list, so their saved elements carry no
    // PARAMETER_TYPE and placeOfElement() takes list 0 for them.
    bool isNumbered (const MemberCase& c)
    {
        const juce::String k (c.keyword);
        return ! (k == "GAIN" || k == "MUTE" || k == "POLARITY" || k == "METER");
    }

    bool isText (const MemberCase& c) { return juce::String (c.keyword) == "SPEAKER_CH_NAME"; }

    /** A block element of the class with `channels` channels and one entry per list and band
        of each channel. Each channel has its own module; channel names differ in module ID
        between their read-only (100 + channel) and read-write (200 + channel) entries. */
    struct TestBlock
    {
        juce::String xml;
        std::vector<std::pair<Place, juce::String>> entries; // in document order

        // Lets the mixer test fill in the XML and the entries itself, since crosspoints do not fit
        // the list, band and channel loops below.
        TestBlock() = default;

        // Loops over channel, then list, then band, which differs from the write order (list,
        // band, channel). A block that merely repeated its document order would fail the order
        // tests for classes with several lists.
        TestBlock (const MemberCase& c, int channels, const juce::String& blockAttributes = {})
        {
            const juce::String name = isText (c) ? "BSTORE_C" : juce::String (c.keyword) == "FIR" ? "CUSTFIR0" : "Test___0";
            xml = "<" + juce::String (c.keyword) + blockAttributes + ">";
            for (int channel = 0; channel < channels; ++channel)
                for (const auto& list : c.lists)
                    for (int band = 0; band < (list.perBand ? 8 : 1); ++band)
                    {
                        // The two channel-name lists cannot be told apart by number, since both
                        // entries carry P="2". The RW flag decides: the table's list 1 is the
                        // read-write one.
                        const bool readWrite = isText (c) && list.number == 1;
                        const int moduleID = (readWrite ? 200 : 100) + channel;
                        const int number = isText (c) ? 2 : list.number;
                        const auto element = "<DSP_CONTROL CH=\"" + juce::String (channel) + "\" DSP_TYPE=\"1\" MN=\"" + name
                                           + "\" MID=\"" + juce::String (moduleID) + "\" DEVICE_PERM_ID=\"1\" MT=\"0\" C=\"255\" A=\""
                                           + juce::String (list.perBand ? band : 0) + "\" P=\"" + juce::String (number) + "\""
                                           + (readWrite ? " RW=\"TRUE\"" : "") + "/>";
                        // The place keeps noBand for a plain list although the element itself says
                        // A="0", so expected places can tell "no band" from band 0.
                        entries.push_back ({ { list.number, list.perBand ? band : noBand, channel }, element });
                        xml += element;
                    }
            xml += "</" + juce::String (c.keyword) + ">";
        }
    };

    /** The value a test gives the device's parameter at a place: a number, or three bytes for
        byte-block parameters. */
    juce::var seededValue (const Place& p, bool bytes)
    {
        if (bytes)
        {
            // Three bytes from the place, with the band shifted by one: list 6, no band, channel 1
            // gives 6, 0, 1.
            const char raw[] = { (char) p.list, (char) (p.band + 1), (char) p.channel };
            return juce::MemoryBlock (raw, sizeof (raw));
        }
        // List 3, band 2, channel 1 gives 300 + 30 + 1 = 331. The digits stay separate as long as
        // there are fewer than ten channels and bands end at 7, so two places never share a value.
        return p.list * 100 + (p.band + 1) * 10 + p.channel;
    }

    /** A set that holds one test block of a class, with recording proxies behind its entries. */
    class ParameterBlocks : public ::testing::Test
    {
    protected:
        /** Loads the block through an input set, as the control data does, seeds every entry's
            proxy with its seeded value and answers the block of that keyword and index. */
        KParameterBase* load (const TestBlock& block, const char* keyword, juce::uint8 index = 0)
        {
            // A parse failure is recorded but does not stop the helper, hence the null check
            // below; the caller's ASSERT_NE on the returned block ends the test.
            auto element = juce::parseXML ("<INPUTS>" + block.xml + "</INPUTS>");
            EXPECT_NE (nullptr, element);
            // Replaces the set of the previous round. A block pointer from an earlier load()
            // should not be used after this point.
            set = std::make_unique<KProcessorInParameter>();
            if (element != nullptr)
                set->KloadXML (*element);

            // Fresh proxies: a write queued by an earlier round would keep device values out.
            KDSPProxyManager::KdeleteInstance();
            proxies.writes.clear();
            places.clear();
            for (const auto& [place, text] : block.entries)
            {
                // The identifier is built from the entry's own XML and not fetched from the block,
                // so the seeding does not depend on the code under test.
                auto id = KDSPTest::KloadedIdentifier<KDSPKelvanParameterID> (text);
                auto* proxy = proxies.KgetProxy (device, *id);
                EXPECT_NE (nullptr, proxy);
                // Reverse map from parameter key to place, with which placeOf() and the collecting
                // test find out which entry they were given.
                places[id->KgetParameterKey()] = place;
                // The proxy's value type decides between bytes and number, so the seeded value has
                // the form that parameter expects.
                if (proxy != nullptr)
                    proxy->KsetValueFromNetwork (seededValue (place, proxy->KgetValueType() == K_VALUE_TYPE_BINARY));
            }

            // The index must equal the INDEX attribute in the block's XML; a block without that
            // attribute is found under 0.
            return set->KgetParameter ((juce::uint32) KgetProcessorBlockType (keyword), index);
        }

        /** Gives every entry's device parameter another value, so that applying sends again. */
        void changeDeviceValues (const TestBlock& block)
        {
            for (const auto& [place, text] : block.entries)
            {
                auto id = KDSPTest::KloadedIdentifier<KDSPKelvanParameterID> (text);
                // This text equals none of the seeded values, so applying a seeded value
                // afterwards is a real change.
                proxies.KgetProxy (device, *id)->KsetValueFromNetwork (juce::var ("changed on the device"));
            }
            // Cleared last, so that the list afterwards holds just what the following apply sends.
            proxies.writes.clear();
        }

        /** Where the entry behind a recorded write sits. */
        Place placeOf (const KTest::KRecordedDSPWrite& write)
        {
            auto* id = write.proxy->KgetDSPParameterID();
            const auto found = places.find (id->KgetParameterKey());
            EXPECT_NE (places.end(), found);
            // EXPECT_NE does not leave the function, so an unknown key needs an answer too. A
            // place of -99 matches no expected place and makes the caller's comparison fail as
            // well.
            return found != places.end() ? found->second : Place { -99, -99, -99 };
        }

        // Members are destroyed in reverse order of declaration, so the map and the set go before
        // the recording proxies, and the proxies go before the write pause guard. Keep this order
        // when adding members.
        KDSPTest::KScopedWritePause noPause;
        KTest::KScopedDSPRecordingProxies proxies { KDSPTest::KprocessorValueType };
        std::unique_ptr<KProcessorInParameter> set;
        std::map<juce::uint64, Place> places;
    };

    /** The places a block of the class writes, in order, for channels 0 .. channels-1. */
    std::vector<Place> expectedWrites (const MemberCase& c, int channels)
    {
        // List is the outermost loop and channel the innermost. DELAY with two channels gives list
        // 0 channel 0, list 0 channel 1, list 61 channel 0, list 61 channel 1.
        std::vector<Place> places;
        for (const int number : c.writeOrder)
            for (int band = 0; band < (isPerBand (c, number) ? 8 : 1); ++band)
                for (int channel = 0; channel < channels; ++channel)
                    places.push_back ({ number, isPerBand (c, number) ? band : noBand, channel });
        return places;
    }

    std::vector<Place> expectedCollect (const MemberCase& c, int channel)
    {
        // Here the band is the outer loop, unlike in expectedWrites(). EQ starts with lists 3, 2,
        // 1, 0 of band 0, then the same four of band 1, and ends with list 61 after band 7.
        std::vector<Place> places;
        for (int band = 0; band < 8; ++band)
            for (const int number : c.collectOrder)
                if (isPerBand (c, number))
                    places.push_back ({ number, band, channel });
        for (const int number : c.collectOrder)
            if (! isPerBand (c, number))
                places.push_back ({ number, noBand, channel });
        return places;
    }

    /** The place an element written by a block stands for, read from its attributes. */
    Place placeOfElement (const MemberCase& c, const juce::XmlElement& e)
    {
        // The -99 defaults turn a missing attribute into a mismatch instead of a plausible 0,
        // while a missing A legitimately means a plain list.
        const int number = isNumbered (c) ? e.getIntAttribute ("PARAMETER_TYPE", -99) : 0;
        return { number, e.hasAttribute ("A") ? e.getIntAttribute ("A") : noBand, e.getIntAttribute ("CH", -99) };
    }

    juce::StringArray attributeNames (const juce::XmlElement& e)
    {
        juce::StringArray names;
        for (int i = 0; i < e.getNumAttributes(); ++i)
            names.add (e.getAttributeName (i));
        return names;
    }
}

// Channel -1 asks for all channels. The test checks the function's own attributes, then the
// number, order, attribute names and value text of its children.
TEST_F (ParameterBlocks, WriteAllChannelsInTheMemberTableOrder)
{
    for (const auto& c : memberTable())
    {
        SCOPED_TRACE (c.keyword);
        auto* block = load (TestBlock (c, 2), c.keyword);
        ASSERT_NE (nullptr, block);

        juce::XmlElement function ("FUNCTION");
        EXPECT_TRUE (block->KsaveValuesXML (device, function, -1));
        // The block was loaded without INDEX and FACTORY: the index is still written, as 0, while
        // the factory flag is left out.
        EXPECT_EQ ("0", function.getStringAttribute ("INDEX"));
        EXPECT_FALSE (function.hasAttribute ("FACTORY"));

        const auto expected = expectedWrites (c, 2);
        ASSERT_EQ ((int) expected.size(), function.getNumChildElements());
        // Compares with the hand-counted number, which catches a table row whose writeOrder and
        // element count disagree.
        EXPECT_EQ (c.elementsPerChannel * 2, function.getNumChildElements());

        int i = 0;
        for (const auto* e : function.getChildIterator())
        {
            const auto& place = expected[(size_t) i++];
            // The counter has already been advanced, so the trace numbers the elements from 1.
            SCOPED_TRACE (i);
            EXPECT_EQ ("DSP_CONTROL", e->getTagName());
            EXPECT_EQ (place, placeOfElement (c, *e));

            // Attribute order is part of the expected format: A for per-band lists, then CH,
            // PARAMETER_TYPE where the class has it, and V.
            juce::StringArray names;
            if (place.band != noBand)
                names.add ("A");
            names.add ("CH");
            if (isNumbered (c))
                names.add ("PARAMETER_TYPE");
            names.add ("V");
            EXPECT_EQ (names, attributeNames (*e));

            // Among these classes, byte values occur in list 6 of FIR and in the channel names.
            // They are saved as hex text, other values as plain numbers.
            const bool bytes = juce::String (c.keyword) == "FIR" ? place.list == 6 : isText (c);
            const auto value = seededValue (place, bytes);
            EXPECT_EQ (bytes ? KUtility::KconvertMemoryBlockToHexText (*value.getBinaryData()) : value.toString(),
                       e->getStringAttribute ("V"));
            if (isText (c))
            {
                EXPECT_EQ ("1", e->getStringAttribute ("PARAMETER_TYPE"));
            }
        }
    }
}

// Asks for the middle one of three channels, so that taking the first, the last or all of them
// would be noticed.
TEST_F (ParameterBlocks, WriteOneChannelGivesOneElementPerList)
{
    for (const auto& c : memberTable())
    {
        SCOPED_TRACE (c.keyword);
        auto* block = load (TestBlock (c, 3), c.keyword);
        ASSERT_NE (nullptr, block);

        juce::XmlElement function ("FUNCTION");
        EXPECT_TRUE (block->KsaveValuesXML (device, function, 1));
        const auto expected = expectedWrites (c, 3);
        // Filtering the full expectation keeps its order, so a one-channel save must follow the
        // same list and band order as a save of all channels.
        std::vector<Place> ofChannel;
        for (const auto& p : expected)
            if (p.channel == 1)
                ofChannel.push_back (p);

        ASSERT_EQ (c.elementsPerChannel, function.getNumChildElements());
        int i = 0;
        for (const auto* e : function.getChildIterator())
        {
            EXPECT_EQ (ofChannel[(size_t) i++], placeOfElement (c, *e));
        }

        // A channel the block does not have.
        juce::XmlElement beyond ("FUNCTION");
        // Three channels are numbered 0 to 2, so 3 is the first missing one. The save answers
        // false, except for a class that writes no elements at all, where nothing can be missing
        // and it answers true.
        EXPECT_EQ (c.elementsPerChannel == 0, block->KsaveValuesXML (device, beyond, 3));
        EXPECT_EQ (0, beyond.getNumChildElements());
    }
}

// Collecting hands out the block's data entries themselves. Each is turned into an identifier for
// the test device and looked up in the places map.
TEST_F (ParameterBlocks, CollectsAChannelInTheMemberTableOrder)
{
    for (const auto& c : memberTable())
    {
        SCOPED_TRACE (c.keyword);
        auto* block = load (TestBlock (c, 2), c.keyword);
        ASSERT_NE (nullptr, block);

        juce::Array<KDSPData*> collected;
        const auto expected = expectedCollect (c, 1);
        EXPECT_EQ ((int) expected.size(), block->KgetChannelDSPData (1, collected));
        ASSERT_EQ ((int) expected.size(), collected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            auto id = collected[(int) i]->KcreateParameterIDForDevice (device);
            // An unknown key makes the map insert a place of zeros. That still fails, because the
            // expected entries all have channel 1.
            EXPECT_EQ (expected[i], places[id->KgetParameterKey()]) << i;
        }

        juce::Array<KDSPData*> none;
        EXPECT_EQ (0, block->KgetChannelDSPData (2, none));
    }
}

// Searches for every loaded entry in turn and checks both the answer and the three outputs.
TEST_F (ParameterBlocks, SearchReportsTypeIndexAndChannelButNotLookupOnlyEntries)
{
    for (const auto& c : memberTable())
    {
        SCOPED_TRACE (c.keyword);
        const TestBlock testBlock (c, 2, " INDEX=\"5\"");
        auto* block = load (testBlock, c.keyword, 5);
        ASSERT_NE (nullptr, block);

        for (const auto& [place, text] : testBlock.entries)
        {
            SCOPED_TRACE (text);
            auto id = KDSPTest::KloadedIdentifier<KDSPKelvanParameterID> (text);
            // 99 is a marker that no expected output uses, so a value still at 99 proves that the
            // search left that output alone.
            juce::uint32 type = 99;
            juce::uint8 index = 99, channel = 99;
            const bool lookupOnly = std::find (c.lookupOnly.begin(), c.lookupOnly.end(), place.list) != c.lookupOnly.end();

            EXPECT_EQ (! lookupOnly, block->KfindParameter (id.get(), type, index, channel));
            // Outputs stay untouched in two cases: a lookup-only entry, where the answer is false,
            // and a class with reportedType -1, where the answer is true all the same.
            const bool reports = ! lookupOnly && c.reportedType >= 0;
            EXPECT_EQ (reports ? (juce::uint32) c.reportedType : 99u, type);
            EXPECT_EQ (reports ? 5 : 99, index);
            EXPECT_EQ (reports ? place.channel : 99, channel);
        }

        // An identifier with another module name and ID must not be found, and neither must a null
        // one.
        auto stranger = KDSPTest::KloadedIdentifier<KDSPKelvanParameterID> ("<DSP_CONTROL MN=\"Other__0\" MID=\"1\"/>");
        juce::uint32 type = 99;
        juce::uint8 index = 99, channel = 99;
        EXPECT_FALSE (block->KfindParameter (stranger.get(), type, index, channel));
        EXPECT_FALSE (block->KfindParameter (nullptr, type, index, channel));
    }
}

// A round trip: save, change the device, apply the saved element, then expect the original values
// to be sent in the order they were saved.
TEST_F (ParameterBlocks, WrittenValuesApplyBackToTheirEntries)
{
    for (const auto& c : memberTable())
    {
        SCOPED_TRACE (c.keyword);
        const TestBlock testBlock (c, 2);
        auto* block = load (testBlock, c.keyword);
        ASSERT_NE (nullptr, block);

        juce::XmlElement function ("FUNCTION");
        block->KsaveValuesXML (device, function, -1);
        changeDeviceValues (testBlock);

        // METER has saved no elements and answers false here.
        EXPECT_EQ (c.elementsPerChannel > 0, block->KapplyValuesXML (device, function, -1));

        const auto expected = expectedWrites (c, 2);
        ASSERT_EQ (expected.size(), proxies.writes.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (expected[i], placeOf (proxies.writes[i]));
            const auto* native = dynamic_cast<const KDSPKelvanProxy*> (proxies.writes[i].proxy);
            // Bytes or number is taken from the proxy that received the write, as load() did when
            // seeding.
            const bool bytes = native != nullptr && native->KgetValueType() == K_VALUE_TYPE_BINARY;
            // Compares the type as well as the value, so a number sent as text, or bytes sent as
            // hex text, fails.
            EXPECT_TRUE (proxies.writes[i].value.equalsWithSameType (seededValue (expected[i], bytes))) << i;
        }
    }
}

namespace
{
    /** One element applied to a block of two channels, and where its value lands. */
    struct ApplyCase
    {
        const char* keyword;
        const char* attributes; // of the DSP_CONTROL element
        // -1 takes the channel from the element's CH; any other number overrides CH. With channel
        // 1, the DELAY element with CH="0" lands on channel 1.
        int channel;            // the apply's channel argument
        bool lands;
        Place place;
        // Conversion from the V text is checked too: " 7 ms" becomes 7, "fast" becomes 0, and "4
        // 1, 4-2" is read as the hex digits 41 42, the bytes of "AB". Left empty when nothing
        // lands.
        juce::var value;
    };

    // Uses strlen, so the terminating zero does not become part of the block.
    juce::var bytesOf (const char* text) { return juce::MemoryBlock (text, strlen (text)); }

    /** A block element of the class as given, loaded into a new block. */
    template <typename Block>
    std::unique_ptr<Block> loadedBlock (const juce::String& xml)
    {
        auto block = std::make_unique<Block>();
        auto element = juce::parseXML (xml);
        EXPECT_NE (nullptr, element) << xml;
        if (element != nullptr)
        {
            EXPECT_TRUE (block->KloadXML (*element));
        }
        // The block is returned even after a failed load, so callers can dereference it; the
        // failure has already been recorded.
        return block;
    }

    // The module ID is 100 plus the channel, so entries of different channels belong to different
    // modules. The aux value becomes the band for classes that have bands.
    juce::String control (int channel, int number, int aux = 0, const char* extra = "")
    {
        return "<DSP_CONTROL CH=\"" + juce::String (channel) + "\" MN=\"Test___0\" MID=\"" + juce::String (100 + channel)
             + "\" C=\"255\" A=\"" + juce::String (aux) + "\" P=\"" + juce::String (number) + "\" " + extra + "/>";
    }
}

TEST_F (ParameterBlocks, ApplyPicksTheListByParameterTypeBandAndChannel)
{
    const juce::var seven (7);
    // Without PARAMETER_TYPE the element means list 0, so nothing lands in FIR and DYMEQ, which
    // have no list 0. Without A it means band 0. The equalisers check the band before the list:
    // list 61 of EQ accepts A="5" although it has no bands, but refuses A="9". GAIN ignores the
    // number, a lookup-only list takes no value, and for channel names PARAMETER_TYPE works as a
    // flag, so "yes" picks list 1 just as "1" does.
    const ApplyCase cases[] = {
        { "DELAY", "CH=\"1\" V=\"7\"", -1, true, { 0, noBand, 1 }, seven },
        { "DELAY", "CH=\"0\" PARAMETER_TYPE=\"61\" V=\" 7 ms\"", -1, true, { 61, noBand, 0 }, seven },
        { "DELAY", "CH=\"0\" PARAMETER_TYPE=\"5\" V=\"7\"", -1, false, {}, {} },
        { "DELAY", "CH=\"0\" PARAMETER_TYPE=\"0\" V=\"7\"", 1, true, { 0, noBand, 1 }, seven },
        { "DELAY", "PARAMETER_TYPE=\"0\" V=\"7\"", -1, false, {}, {} },
        { "DELAY", "CH=\"1\" PARAMETER_TYPE=\"0\" V=\"fast\"", -1, true, { 0, noBand, 1 }, juce::var (0) },
        { "GAIN", "CH=\"1\" PARAMETER_TYPE=\"61\" V=\"7\"", -1, true, { 0, noBand, 1 }, seven },
        { "COMPRESSOR", "CH=\"1\" PARAMETER_TYPE=\"4\" V=\"7\"", -1, false, {}, {} },
        { "COMPRESSOR", "CH=\"1\" V=\"7\"", -1, true, { 0, noBand, 1 }, seven },
        { "LIMITER", "CH=\"1\" PARAMETER_TYPE=\"2\" V=\"7\"", -1, false, {}, {} },
        { "FIR", "CH=\"1\" V=\"7\"", -1, false, {}, {} },
        { "FIR", "CH=\"1\" PARAMETER_TYPE=\"6\" V=\"4 1, 4-2\"", -1, true, { 6, noBand, 1 }, bytesOf ("AB") },
        { "FIR", "CH=\"1\" PARAMETER_TYPE=\"62\" V=\"7\"", -1, true, { 62, noBand, 1 }, seven },
        { "EQ", "CH=\"1\" A=\"2\" V=\"7\"", -1, true, { 0, 2, 1 }, seven },
        { "EQ", "CH=\"1\" PARAMETER_TYPE=\"3\" V=\"7\"", -1, true, { 3, 0, 1 }, seven },
        { "EQ", "CH=\"1\" A=\"7\" PARAMETER_TYPE=\"3\" V=\"7\"", -1, true, { 3, 7, 1 }, seven },
        { "EQ", "CH=\"1\" A=\"5\" PARAMETER_TYPE=\"61\" V=\"7\"", -1, true, { 61, noBand, 1 }, seven },
        { "EQ", "CH=\"1\" A=\"9\" PARAMETER_TYPE=\"61\" V=\"7\"", -1, false, {}, {} },
        { "EQ", "CH=\"1\" A=\"8\" PARAMETER_TYPE=\"0\" V=\"7\"", -1, false, {}, {} },
        { "EQ", "CH=\"1\" A=\"-1\" PARAMETER_TYPE=\"0\" V=\"7\"", -1, false, {}, {} },
        { "DYMEQ", "CH=\"1\" A=\"3\" V=\"7\"", -1, false, {}, {} },
        { "DYMEQ", "CH=\"1\" A=\"3\" PARAMETER_TYPE=\"11\" V=\"7\"", -1, false, {}, {} },
        { "DYMEQ", "CH=\"1\" A=\"3\" PARAMETER_TYPE=\"15\" V=\"7\"", -1, true, { 15, 3, 1 }, seven },
        { "DYMEQ", "CH=\"1\" A=\"3\" PARAMETER_TYPE=\"62\" V=\"7\"", -1, true, { 62, noBand, 1 }, seven },
        { "DYMEQ", "CH=\"1\" A=\"8\" PARAMETER_TYPE=\"1\" V=\"7\"", -1, false, {}, {} },
        { "SPEAKER_CH_NAME", "CH=\"1\" PARAMETER_TYPE=\"1\" V=\"41 42\"", -1, true, { 1, noBand, 1 }, bytesOf ("AB") },
        { "SPEAKER_CH_NAME", "CH=\"1\" PARAMETER_TYPE=\"0\" V=\"41 42\"", -1, true, { 0, noBand, 1 }, bytesOf ("AB") },
        { "SPEAKER_CH_NAME", "CH=\"1\" V=\"41 42\"", -1, true, { 0, noBand, 1 }, bytesOf ("AB") },
        { "SPEAKER_CH_NAME", "CH=\"1\" PARAMETER_TYPE=\"yes\" V=\"4142\"", -1, true, { 1, noBand, 1 }, bytesOf ("AB") },
        { "METER", "CH=\"1\" V=\"7\"", -1, false, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.keyword) + " " + c.attributes + " channel " + juce::String (c.channel));
        // Loading afresh for each case brings new proxies and seeded values, so no case is
        // affected by what an earlier one sent.
        auto* block = load (TestBlock (member (c.keyword), 2), c.keyword);
        ASSERT_NE (nullptr, block);
        proxies.writes.clear();

        // The OTHER element has a valid channel and value, and must be skipped because of its tag.
        // If it were applied, the count of writes below would be too high.
        auto function = juce::parseXML ("<FUNCTION><OTHER CH=\"1\" V=\"9\"/><DSP_CONTROL " + juce::String (c.attributes) + "/></FUNCTION>");
        ASSERT_NE (nullptr, function);
        // The answer does not tell whether a value landed: it is true even for elements that are
        // dropped, and false just for METER.
        EXPECT_EQ (juce::String (c.keyword) != "METER", block->KapplyValuesXML (device, *function, c.channel));

        ASSERT_EQ (c.lands ? 1u : 0u, proxies.writes.size());
        if (c.lands)
        {
            EXPECT_EQ (c.place, placeOf (proxies.writes[0]));
            EXPECT_TRUE (proxies.writes[0].value.equalsWithSameType (c.value));
        }
    }
}

// A crosspoint is addressed by three numbers: C is the input, A the output and P the parameter
// number.
TEST_F (ParameterBlocks, MixerFindsCrosspointsByInputAndOutput)
{
    // Three inputs onto two outputs, levels (4) before switches (5).
    TestBlock mixer;
    mixer.xml = "<MIXER INDEX=\"1\">";
    for (const int number : { 4, 5 })
        for (int input = 0; input < 3; ++input)
            for (int output = 0; output < 2; ++output)
            {
                const auto text = "<DSP_CONTROL DSP_TYPE=\"1\" MN=\"MatrixM0\" MID=\"896\" DEVICE_PERM_ID=\"1\" MT=\"0\" C=\""
                                + juce::String (input) + "\" A=\"" + juce::String (output) + "\" P=\"" + juce::String (number) + "\"/>";
                // Reuses Place with other meanings: band holds the output and channel holds the
                // input. Input 2, output 1, number 5 is seeded with 500 + 20 + 2 = 522.
                mixer.entries.push_back ({ { number, output, input }, text });
                mixer.xml += text;
            }
    mixer.xml += "</MIXER>";

    auto* block = dynamic_cast<KParameterMixer*> (load (mixer, "MIXER", 1));
    ASSERT_NE (nullptr, block);

    auto* crosspoint = block->KgetDSPData (2, 1, 5);
    ASSERT_NE (nullptr, crosspoint);
    EXPECT_EQ (2, crosspoint->KgetAddressChannel());
    EXPECT_EQ (1, crosspoint->KgetAddressAux());
    EXPECT_EQ (5, crosspoint->KgetAddressParameter());
    // Inputs end at 2 and the parameter numbers are 4 and 5, so an input or number outside these
    // gives null.
    EXPECT_EQ (nullptr, block->KgetDSPData (3, 0, 4));
    EXPECT_EQ (nullptr, block->KgetDSPData (2, 1, 6));

    // Every crosspoint, whichever channel is asked for, each naming its input and output.
    for (const int channel : { -1, 1 })
    {
        SCOPED_TRACE (channel);
        juce::XmlElement function ("FUNCTION");
        EXPECT_TRUE (block->KsaveValuesXML (device, function, channel));
        ASSERT_EQ ((int) mixer.entries.size(), function.getNumChildElements());
        int i = 0;
        for (const auto* e : function.getChildIterator())
        {
            const auto& place = mixer.entries[(size_t) i++].first;
            // The mixer writes CH before A, the reverse of the per-band classes.
            EXPECT_EQ ((juce::StringArray { "CH", "A", "PARAMETER_TYPE", "V" }), attributeNames (*e));
            EXPECT_EQ (place.channel, e->getIntAttribute ("CH"));
            EXPECT_EQ (place.band, e->getIntAttribute ("A"));
            EXPECT_EQ (place.list, e->getIntAttribute ("PARAMETER_TYPE"));
            EXPECT_EQ (seededValue (place, false).toString(), e->getStringAttribute ("V"));
        }
    }

    // Applied back, also with a channel given, every crosspoint gets its own value again.
    juce::XmlElement function ("FUNCTION");
    block->KsaveValuesXML (device, function, -1);
    changeDeviceValues (mixer);
    // The channel argument is 0, yet it does not redirect the values as it does in the DELAY case
    // above; they return to the inputs named in the elements.
    EXPECT_TRUE (block->KapplyValuesXML (device, function, 0));
    ASSERT_EQ (mixer.entries.size(), proxies.writes.size());
    for (size_t i = 0; i < mixer.entries.size(); ++i)
    {
        EXPECT_EQ (mixer.entries[i].first, placeOf (proxies.writes[i]));
        EXPECT_TRUE (proxies.writes[i].value.equalsWithSameType (seededValue (mixer.entries[i].first, false)));
    }

    juce::Array<KDSPData*> collected;
    // Input 1 has four entries, two outputs times two numbers, but just the two of output 0 are
    // collected, level before switch.
    EXPECT_EQ (2, block->KgetChannelDSPData (1, collected));
    EXPECT_EQ (block->KgetDSPData (1, 0, 4), collected[0]);
    EXPECT_EQ (block->KgetDSPData (1, 0, 5), collected[1]);
    // The array still holds the two entries from before, so the 0 is the number found by this call
    // and not the size of the array.
    EXPECT_EQ (0, block->KgetChannelDSPData (3, collected));

    auto id = crosspoint->KcreateParameterID();
    juce::uint32 type = 99;
    juce::uint8 index = 99, channel = 99;
    EXPECT_TRUE (block->KfindParameter (id.get(), type, index, channel));
    EXPECT_EQ (11u, type);
    EXPECT_EQ (1, index);
    // The search overwrites the marker 99 with 0 here, unlike the classes that leave their outputs
    // untouched.
    EXPECT_EQ (0, channel) << "crosspoints have no channel of their own";
}

// Covers the difference between a channel missing from all lists, which leaves the function
// without children, and one missing from a later list.
TEST_F (ParameterBlocks, OneChannelWriteStopsAtTheFirstMissingEntry)
{
    auto* delay = load (TestBlock (member ("DELAY"), 4), "DELAY");
    ASSERT_NE (nullptr, delay);
    juce::XmlElement beyond ("FUNCTION");
    EXPECT_FALSE (delay->KsaveValuesXML (device, beyond, 5));
    EXPECT_EQ (0, beyond.getNumChildElements());

    // List 61 shorter than list 0: the element of list 0 stays.
    auto shortDelay = loadedBlock<KParameterDelay> ("<DELAY>" + control (0, 0) + control (1, 0) + control (2, 0) + control (3, 0)
                                                    + control (0, 61) + control (1, 61) + "</DELAY>");
    juce::XmlElement function ("FUNCTION");
    // DELAY writes list 0 before list 61. Channel 3 exists in list 0 but not in list 61, so one
    // element is already in place when the save fails. An answer of false therefore does not mean
    // that the function is unchanged.
    EXPECT_FALSE (shortDelay->KsaveValuesXML (device, function, 3));
    ASSERT_EQ (1, function.getNumChildElements());
    EXPECT_EQ ("0", function.getChildElement (0)->getStringAttribute ("PARAMETER_TYPE"));
    EXPECT_EQ ("3", function.getChildElement (0)->getStringAttribute ("CH"));
}

TEST (ParameterBlockLoading, IndexIsEightBitsAndFactoryAFlagWrittenAsOne)
{
    struct Case { const char* attributes; int index; bool factory; };
    // The index keeps its low eight bits: 300 - 256 = 44, and -1 becomes 255. For FACTORY, "TRUE",
    // "1", "yes" and "t" count as set; "FALSE", "0", an empty text and a missing attribute do not.
    const Case cases[] = {
        { "", 0, false },
        { " INDEX=\"300\" FACTORY=\"TRUE\"", 44, true },
        { " INDEX=\"2\" FACTORY=\"1\"", 2, true },
        { " INDEX=\"-1\" FACTORY=\"yes\"", 255, true },
        { " FACTORY=\"t\"", 0, true },
        { " FACTORY=\"FALSE\"", 0, false },
        { " FACTORY=\"0\"", 0, false },
        { " FACTORY=\"\"", 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto block = loadedBlock<KParameterDelay> ("<DELAY" + juce::String (c.attributes) + "/>");
        EXPECT_EQ (c.index, block->KgetIndex());
        EXPECT_EQ (c.factory, block->KisFactory());

        juce::XmlElement function ("FUNCTION");
        // An attribute set beforehand must survive the save and stay in front of the ones the
        // block adds.
        function.setAttribute ("MARK", 3);
        // With -1 an empty block saves successfully, whereas asking for one particular missing
        // channel answers false.
        EXPECT_TRUE (block->KsaveValuesXML (1, function, -1));
        const juce::StringArray expected = c.factory ? juce::StringArray { "MARK", "INDEX", "FACTORY" }
                                                     : juce::StringArray { "MARK", "INDEX" };
        EXPECT_EQ (expected, attributeNames (function));
        EXPECT_EQ (juce::String (c.index), function.getStringAttribute ("INDEX"));
        // A missing attribute reads as an empty string, which is the expected text when the flag
        // is not set.
        EXPECT_EQ (juce::String (c.factory ? "1" : ""), function.getStringAttribute ("FACTORY"));
    }
}

// Entries are appended to their list in document order, and the first argument of KgetDSPData() is
// the position in that list. It agrees with the CH attribute only when no earlier channel was left
// out.
TEST (ParameterBlockLoading, EntriesGoToTheListOfTheirNumberOrAreDropped)
{
    // One list for every number.
    auto gain = loadedBlock<KParameterGain> ("<GAIN>" + control (0, 0) + control (1, 5) + control (2, 61) + "</GAIN>");
    for (juce::uint8 channel = 0; channel < 3; ++channel)
    {
        ASSERT_NE (nullptr, gain->KgetDSPData (channel));
        EXPECT_EQ (channel, gain->KgetDSPData (channel)->KgetChannel());
    }
    EXPECT_EQ (nullptr, gain->KgetDSPData (3));

    // A number the class does not have takes no place.
    auto delay = loadedBlock<KParameterDelay> ("<DELAY>" + control (0, 0) + control (1, 5) + control (1, 0) + control (0, 61)
                                               + "<OTHER P=\"0\"/></DELAY>");
    ASSERT_NE (nullptr, delay->KgetDSPData (1, 0));
    EXPECT_EQ (1, delay->KgetDSPData (1, 0)->KgetChannel());
    EXPECT_NE (nullptr, delay->KgetDSPData (0, 61));
    EXPECT_EQ (nullptr, delay->KgetDSPData (0, 5));
    EXPECT_EQ (nullptr, delay->KgetDSPData (2, 0));

    // An equaliser takes no entry of a band it does not have, not even into its list 61.
    auto peq = loadedBlock<KParameterPEQ> ("<EQ>" + control (0, 61, 8) + control (1, 61, 5) + control (0, 0, 8) + control (1, 0, 2)
                                           + "</EQ>");
    ASSERT_NE (nullptr, peq->KgetDSPData (0, 3, 61));
    EXPECT_EQ (1, peq->KgetDSPData (0, 3, 61)->KgetChannel());
    // List 61 has no bands, so any band from 0 to 7 should find the entry, as 3 does above, but
    // the lookup still refuses band 8.
    EXPECT_EQ (nullptr, peq->KgetDSPData (0, 8, 61));
    ASSERT_NE (nullptr, peq->KgetDSPData (0, 2, 0));
    EXPECT_EQ (1, peq->KgetDSPData (0, 2, 0)->KgetChannel());
    EXPECT_EQ (nullptr, peq->KgetDSPData (1, 2, 0));
    EXPECT_EQ (nullptr, peq->KgetDSPData (0, 2, 4));

    // Lookup-only lists are handed out.
    auto compressor = loadedBlock<KParameterComperssor> ("<COMPRESSOR>" + control (0, 4) + "</COMPRESSOR>");
    EXPECT_NE (nullptr, compressor->KgetDSPData (0, 4));
    auto limiter = loadedBlock<KParameterLimiter> ("<LIMITER>" + control (0, 2) + "</LIMITER>");
    EXPECT_NE (nullptr, limiter->KgetDSPData (0, 2));
    auto deq = loadedBlock<KParameterDymeq> ("<DYMEQ>" + control (0, 11, 3) + control (0, 62, 7) + "</DYMEQ>");
    EXPECT_NE (nullptr, deq->KgetDSPData (0, 3, 11));
    // The entry was loaded with A="7" and is found with band 0, since list 62 is not divided by
    // band.
    EXPECT_NE (nullptr, deq->KgetDSPData (0, 0, 62));
    EXPECT_EQ (nullptr, deq->KgetDSPData (0, 8, 62));

    // Channel names by their read-write flag.
    auto names = loadedBlock<KParameterCtlChName> ("<SPEAKER_CH_NAME>" + control (0, 2, 0, "RW=\"TRUE\"") + control (0, 2) + "</SPEAKER_CH_NAME>");
    ASSERT_NE (nullptr, names->KgetDSPData (0, true));
    ASSERT_NE (nullptr, names->KgetDSPData (0, false));
    EXPECT_TRUE (names->KgetDSPData (0, true)->KisReadWrite());
    EXPECT_FALSE (names->KgetDSPData (0, false)->KisReadWrite());

    // Loading again replaces what was loaded.
    auto element = juce::parseXML ("<DELAY>" + control (0, 0) + "</DELAY>");
    // Fewer entries than before, so anything kept from the first load would show up in the checks
    // below.
    delay->KloadXML (*element);
    EXPECT_NE (nullptr, delay->KgetDSPData (0, 0));
    EXPECT_EQ (nullptr, delay->KgetDSPData (1, 0));
    EXPECT_EQ (nullptr, delay->KgetDSPData (0, 61));
}

TEST (ParameterBlockLoading, CollectingStopsAtAGapExceptInTheFIRAndTheDynamicEQ)
{
    auto filter = loadedBlock<KParameterHLPF> ("<HPF>" + control (0, 0) + control (1, 0) + control (0, 1) + control (1, 1)
                                               + control (0, 2) + control (1, 2) + control (0, 61) + "</HPF>");
    juce::Array<KDSPData*> collected;
    // Channel 1 is present in lists 0, 1 and 2, but collecting begins with list 61 and ends at
    // that gap, before it reaches them.
    EXPECT_EQ (0, filter->KgetChannelDSPData (1, collected)) << "list 61 comes first and has no channel 1";
    EXPECT_EQ (4, filter->KgetChannelDSPData (0, collected));

    auto fir = loadedBlock<KParameterFIR> ("<FIR>" + control (0, 6) + control (0, 62) + control (1, 6) + "</FIR>");
    // Emptied so that position 0 below can only be the entry collected from the FIR.
    collected.clear();
    // FIR looks in list 62 first, which has no channel 1, and still goes on to collect the entry
    // of list 6.
    EXPECT_EQ (1, fir->KgetChannelDSPData (1, collected));
    EXPECT_EQ (6, collected[0]->KgetAddressParameter());
}

// The block's own INDEX and FACTORY are still saved and the save answers true; just the channel
// elements are absent, although the block was loaded with two entries.
TEST_F (ParameterBlocks, MeterKeepsNothingInPresets)
{
    auto* meter = load (TestBlock (member ("METER"), 2, " INDEX=\"1\" FACTORY=\"TRUE\""), "METER", 1);
    ASSERT_NE (nullptr, meter);
    juce::XmlElement function ("FUNCTION");
    EXPECT_TRUE (meter->KsaveValuesXML (device, function, -1));
    EXPECT_EQ ((juce::StringArray { "INDEX", "FACTORY" }), attributeNames (function));
    EXPECT_EQ (0, function.getNumChildElements());
}
