/*
 * Checks what a block's KwriteNetlistParam puts into the parameter section of a netlist, and when
 * it refuses to go on. The fixture sets up a definition with one parameter per duplicate policy
 * and a netlist whose header is initialised. A test makes a block, changes some current values if
 * it needs to, lets the block write, and reads the section back through netlistRecords, so the
 * comparison is made on the stored bytes. The two counters go in by reference and are raised by
 * the writer, so one pair can run on over several blocks.
 */
#include "ctl/tests/KCTLBlockWorld.h"

#include "ctl/KCTLValues.h"

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "definitions/KDSPModuleDefinition.h"

#include <gtest/gtest.h>

namespace
{
    // Must equal the ID attribute in the definition below; a block finds its definition through
    // this number.
    constexpr int netlistPolicyBlock = 800990;

    // One parameter per duplicate policy, a parameter without current value, one of no policy
    // and a DSP parameter, which blocks do not write (DSP parameters load first).
    const char* const netlistPolicyDefinition = R"(
<DEFINITION ID="800990" NAME="POLICY_C" DESC="Policies" DRAG_TYPE="KelvanDSPTreeItem">
  <IO G_1_T_17_IN="1" G_2_T_17_OUT="1" IN_1_TO_64="TRUE"/>
  <CTL_PARAMETER ID="0" NAME="Out" VT="1" DEFAULT="1" MODTYPE="9" DUPLICATE_POLICY="MODULE"/>
  <CTL_PARAMETER ID="1" NAME="Cross" VT="0" DEFAULT="7" MODTYPE="0" DUPLICATE_POLICY="CHANNEL_AUX"/>
  <CTL_PARAMETER ID="2" NAME="Level" VT="2" DEFAULT="0.5" MODTYPE="5" DUPLICATE_POLICY="CHANNEL"/>
  <CTL_PARAMETER ID="3" NAME="Label" VT="3" DEFAULT="" MODTYPE="0" DUPLICATE_POLICY="AUX"/>
  <CTL_PARAMETER ID="4" NAME="Bytes" VT="4" DEFAULT="0aff" MODTYPE="1" DUPLICATE_POLICY="AUX_CHNL0"/>
  <CTL_PARAMETER ID="5" NAME="Meter" VT="0" DEFAULT="3" MODTYPE="1" NON_CURRENT_VALUE_PARAM="TRUE" DUPLICATE_POLICY="MODULE"/>
  <CTL_PARAMETER ID="6" NAME="Unlisted" VT="0" DEFAULT="6" DUPLICATE_POLICY="NONE"/>
  <DSP_PARAMETER ID="7" NAME="Foreign" VT="0" DEFAULT="1" DUPLICATE_POLICY="MODULE"/>
</DEFINITION>)";

    /** The records of a netlist's parameter section as "target:value" texts, read from its
        bytes: each record ends with a zero byte and a CR or ';'. */
    juce::StringArray netlistRecords (const KDSPPembraNetlist& netlist)
    {
        juce::uint32 size = 0;
        const auto* bytes = netlist.KgetEntireNetlistBuffer (size);
        // The section starts at a fixed offset behind the core area, and the text length covers
        // the records only, so start and end enclose just the written text.
        const auto start = netlist.KgetCoreAreaSize() + KDSPPembraNetlist::kParameterTextOffset;
        const auto end = start + netlist.KgetParameterTextLength();
        // A failed expectation does not stop the function; the second condition of the loop below
        // keeps the reads inside the buffer in that case.
        EXPECT_LE (end, size);

        juce::StringArray records;
        juce::MemoryOutputStream record;
        for (auto i = start; i < end && i < size; ++i)
        {
            if (bytes[i] != 0)
            {
                record.writeByte ((char) bytes[i]);
                continue;
            }

            // A record is complete only at its zero byte, so text without one at the end of the
            // section would not show up in the result.
            records.add (record.toUTF8());
            record.reset();
            ++i; // the CR or ';' after the zero byte
        }

        return records;
    }

    // Destruction runs backwards through the members: the netlist goes first, then the definition,
    // then the world.
    class NetlistParamTest : public ::testing::Test
    {
    protected:
        NetlistParamTest()
        {
            // A definition that does not parse or load leaves policyDefinition null without a
            // failure here. The first test catches that by comparing the block's definition name
            // with POLICY_C.
            auto definition = std::make_unique<KDSPModuleDefinition>();
            const auto element = KTest::KparseXML (netlistPolicyDefinition);
            if (element != nullptr && definition->KloadXML (element.get()) != 0)
                policyDefinition = std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_CTL, std::move (definition));

            netlist.KinitializeNetlistHeader (1234, 1);
        }

        /** A block of the policy definition with NUM_IN channels and NUM_OUT auxes, its
            current values built. */
        std::unique_ptr<KCTLCompilableComponent> makePolicyBlock (int numIn, int numOut)
        {
            // The block starts as object 800100 and goes over to the policy definition through
            // KsetObjectID. A null block is handed on, so callers assert the result.
            auto block = world.KmakeBlock (800100, numIn, numOut);
            if (block != nullptr)
                block->KsetObjectID (netlistPolicyBlock);
            return block;
        }

        KCTLTest::KBlockWorld world;
        std::unique_ptr<KTest::KScopedDefinition> policyDefinition;
        KDSPPembraNetlist netlist;
    };
}

//==============================================================================
TEST_F (NetlistParamTest, EachPolicyGivesItsInstancesChannelsFirstAndTheModuleLevelLast)
{
    // Two channels and two auxes make each policy visible by its number of records: CHANNEL_AUX 4,
    // CHANNEL 2, MODULE 1, AUX 2 and AUX_CHNL0 2.
    auto block = makePolicyBlock (2, 2);
    ASSERT_NE (nullptr, block);
    ASSERT_EQ ("POLICY_C", block->KgetModuleDefinitionName());

    juce::uint32 parameters = 0, polled = 0;
    ASSERT_TRUE (block->KwriteNetlistParam (parameters, polled, &netlist));

    // An address reads name, 12, module type, channel, aux, parameter ID. Channel 255 stands for
    // the module level. Bytes is written with the module level records but carries channel 0, as
    // its policy asks, and the empty Label is written as a single space. Meter has no current
    // value and Unlisted has no policy, so neither appears.
    EXPECT_EQ (juce::StringArray ({
                   "/CTL/POLICY_C/12/0/0/0/1:7", "/CTL/POLICY_C/12/5/0/0/2:0.5",    // channel 0
                   "/CTL/POLICY_C/12/0/0/1/1:7",
                   "/CTL/POLICY_C/12/0/1/0/1:7", "/CTL/POLICY_C/12/5/1/0/2:0.5",    // channel 1
                   "/CTL/POLICY_C/12/0/1/1/1:7",
                   "/CTL/POLICY_C/12/9/255/0/0:1", "/CTL/POLICY_C/12/0/255/0/3: ",  // module level
                   "/CTL/POLICY_C/12/1/0/0/4:0aff",
                   "/CTL/POLICY_C/12/0/255/1/3: ", "/CTL/POLICY_C/12/1/0/1/4:0aff",
               }),
               netlistRecords (netlist));
    // 4 Cross + 2 Level + 1 Out + 2 Label + 2 Bytes.
    EXPECT_EQ (11u, parameters);
    // 2 Level + 1 Out + 2 Bytes; the six records of type 0 do not count.
    EXPECT_EQ (5u, polled); // module types 1, 5 and 9

    // The DSP parameter is no block parameter: logged in every pass and left out.
    EXPECT_EQ (6, world.log.KgetMessages().size());
    // Six messages match two auxes for each of channel 0, channel 1 and the module level.
    EXPECT_TRUE (world.log.Kcontains ("KCTLCompilableComponent::KwriteNetlistParam: Not able to locate parameter Definition for ID:7"));
}

TEST_F (NetlistParamTest, AModuleParameterIsWrittenOnceAndAChannelAuxParameterPerChannelAndAux)
{
    // With four channels and two auxes, Cross must give 4 x 2 = 8 records while Out still gives
    // one.
    auto block = makePolicyBlock (4, 2);
    ASSERT_NE (nullptr, block);

    juce::uint32 parameters = 0, polled = 0;
    ASSERT_TRUE (block->KwriteNetlistParam (parameters, polled, &netlist));
    const auto records = netlistRecords (netlist);

    juce::StringArray module, channelAux;
    for (const auto& record : records)
    {
        // The value is cut off first, so that only the address decides. Its last part is the
        // parameter ID, and the slash in the pattern keeps an ID that merely ends in the same
        // digit from matching.
        if (record.upToFirstOccurrenceOf (":", false, false).endsWith ("/0"))
            module.add (record);
        if (record.upToFirstOccurrenceOf (":", false, false).endsWith ("/1"))
            channelAux.add (record);
    }

    EXPECT_EQ (juce::StringArray ({ "/CTL/POLICY_C/12/9/255/0/0:1" }), module);
    EXPECT_EQ (juce::StringArray ({ "/CTL/POLICY_C/12/0/0/0/1:7", "/CTL/POLICY_C/12/0/0/1/1:7", "/CTL/POLICY_C/12/0/1/0/1:7",
                                    "/CTL/POLICY_C/12/0/1/1/1:7", "/CTL/POLICY_C/12/0/2/0/1:7", "/CTL/POLICY_C/12/0/2/1/1:7",
                                    "/CTL/POLICY_C/12/0/3/0/1:7", "/CTL/POLICY_C/12/0/3/1/1:7" }),
               channelAux);
}

TEST_F (NetlistParamTest, CurrentValuesAreWrittenAndTheDefaultStandsInForAMissingOne)
{
    auto block = makePolicyBlock (1, 1);
    ASSERT_NE (nullptr, block);
    // The arguments are module type, channel, aux, parameter ID and value, the same order as in
    // the record's address.
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (9, 255, 0, 0, false));
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (0, 0, 0, 1, 42));
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (5, 0, 0, 2, 1000000.0));
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (0, 255, 0, 3, "Hall"));
    // Takes away the only instance of Bytes, so its record below can get 0aff from nowhere but the
    // definition's default.
    ASSERT_TRUE (block->KgetCurrentValueList()->KremoveValue (KCTLValue::KmakeKey (1, 0, 0, 4)));

    juce::uint32 parameters = 0, polled = 0;
    ASSERT_TRUE (block->KwriteNetlistParam (parameters, polled, &netlist));
    // The false set on Out shows as 0 although its default is 1, and 1000000.0 comes out in the
    // short form 1e+06.
    EXPECT_EQ (juce::StringArray ({ "/CTL/POLICY_C/12/0/0/0/1:42", "/CTL/POLICY_C/12/5/0/0/2:1e+06", "/CTL/POLICY_C/12/9/255/0/0:0",
                                    "/CTL/POLICY_C/12/0/255/0/3:Hall", "/CTL/POLICY_C/12/1/0/0/4:0aff" }),
               netlistRecords (netlist));
}

TEST_F (NetlistParamTest, ABlockOfTheCompiledInDocumentWritesBooleansAsOneAndZero)
{
    // The last argument, 7, returns as the number behind the name in each address, where the
    // policy blocks show 12.
    auto block = world.KmakeBlock (800100, 2, 1, 7);
    ASSERT_NE (nullptr, block);
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (9, 1, 0, 0, true));

    // Starting above zero shows that the writer adds to the counts: three records, each of module
    // type 9, take 3 to 6 and 10 to 13.
    juce::uint32 parameters = 3, polled = 10;
    ASSERT_TRUE (block->KwriteNetlistParam (parameters, polled, &netlist));
    EXPECT_EQ (juce::StringArray ({ "/CTL/AND____C/7/9/0/0/0:0", "/CTL/AND____C/7/9/1/0/0:1", "/CTL/AND____C/7/9/255/0/1:0" }),
               netlistRecords (netlist));
    EXPECT_EQ (6u, parameters);
    EXPECT_EQ (13u, polled);
}

//==============================================================================
TEST_F (NetlistParamTest, TheCountsOfTheWholeNetlistAreLimited)
{
    // The counts a block starts from, and how far it must get with them.
    struct Case
    {
        juce::uint32 parameters, polled;
        bool result;
        int records;
    };

    // Polled values sit at records 2, 5, 7, 9 and 11 of the eleven. From 2048, record 2 makes 2049
    // and record 5 makes 2050, so writing ends after five. From 2047 the same count is reached at
    // record 7, and from 2044 the five values end exactly on 2049.
    const Case cases[] = {
        { 16384, 0, false, 1 },  // the 16385th is written, the 16386th refused before it is
        { 16383, 0, false, 2 },
        { 16374, 0, true, 11 },  // exactly reaches 16385
        { 0, 2048, false, 5 },   // the 2049th polled value is written, the 2050th refused once written
        { 0, 2047, false, 7 },
        { 0, 2044, true, 11 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameters) + " " + juce::String (c.polled));
        // Each case needs an empty netlist of its own, or the records of earlier cases would be
        // counted too.
        KDSPPembraNetlist fresh;
        ASSERT_TRUE (fresh.KinitializeNetlistHeader (1234, 1));
        auto block = makePolicyBlock (2, 2);
        ASSERT_NE (nullptr, block);

        KTest::KLogCapture log (K_LOG_ERROR);
        juce::uint32 parameters = c.parameters, polled = c.polled;
        EXPECT_EQ (c.result, block->KwriteNetlistParam (parameters, polled, &fresh));
        EXPECT_EQ (c.records, netlistRecords (fresh).size());
        // Reaching a limit is told by the result alone, not by the error line that a missing
        // definition gives.
        EXPECT_FALSE (log.Kcontains ("Netlist build failed"));
    }
}

TEST_F (NetlistParamTest, AFullSectionStopsTheWriterAndKeepsWhatItHolds)
{
    auto block = makePolicyBlock (2, 2);
    ASSERT_NE (nullptr, block);

    // Leave room for exactly the first record, "/CTL/POLICY_C/12/0/0/0/1:7" and its two bytes.
    const juce::String filler ("/CTL/F");
    // The filler record takes its address, a colon, the value and two end bytes, hence length + 3.
    // The first block record is 26 characters plus two end bytes, 28 in all, so it fits to the
    // last byte and the second finds no room.
    const auto room = (int) KDSPPembraNetlist::kParameterTextSize - 28 - (int) filler.length() - 3;
    ASSERT_TRUE (netlist.KaddNextStringSegmentToBuffer (filler, juce::String::repeatedString ("x", room)));

    juce::uint32 parameters = 0, polled = 0;
    EXPECT_FALSE (block->KwriteNetlistParam (parameters, polled, &netlist));
    const auto records = netlistRecords (netlist);
    // The filler and the first block record; a refused record leaves no part of itself behind.
    ASSERT_EQ (2, records.size());
    EXPECT_EQ ("/CTL/POLICY_C/12/0/0/0/1:7", records[1]);
}

TEST_F (NetlistParamTest, WithoutModuleDefinitionOrControlNetlistNothingIsWritten)
{
    const juce::String failure ("KCTLCompilableComponent::KwriteNetlistParam: Cannot obtain Module Definition. Netlist build failed");

    auto block = makePolicyBlock (1, 1);
    ASSERT_NE (nullptr, block);
    KDSPCalvoriaNetlist calvoria;
    ASSERT_TRUE (calvoria.KinitializeNetlistHeader (1234, 1));

    auto undefined = makePolicyBlock (1, 1);
    ASSERT_NE (nullptr, undefined);
    // No definition is set up for this ID, so the block exists but cannot describe its parameters.
    undefined->KsetObjectID (800991);

    struct Case
    {
        KCTLCompilableComponent* block;
        KDSPKelvanNetlist* netlist;
    };

    // Another kind of netlist, no netlist and a block without definition all end in the same
    // single error line.
    const Case cases[] = { { block.get(), &calvoria }, { block.get(), nullptr }, { undefined.get(), &netlist } };
    for (const auto& c : cases)
    {
        KTest::KLogCapture log (K_LOG_ERROR);
        juce::uint32 parameters = 0, polled = 0;
        EXPECT_FALSE (c.block->KwriteNetlistParam (parameters, polled, c.netlist));
        EXPECT_EQ (juce::StringArray (failure), log.KgetMessages());
        EXPECT_EQ (0u, parameters);
    }

    // Only the third case was given this netlist, and it wrote nothing into it.
    EXPECT_EQ (0u, netlist.KgetParameterTextLength());
}
