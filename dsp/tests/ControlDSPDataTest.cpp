/*
 * Checks the control document compiled into the program and the KControlDSPData model loaded from
 * it. The helpers parse the document on their own with JUCE, so the tests can compare the model's
 * answers with the raw XML entries instead of with the model itself. The first tests look at the
 * document alone: its block table, its closing tags and its module addresses. The next ones use
 * the shared instance for lookup, search and a save and apply round trip through recording
 * proxies. The last ones feed small documents to local KControlDSPData objects and finally
 * recreate the shared instance.
 */
#include "DSPTestSupport.h"
#include "dsp/KControlDSPData.h"
#include "dsp/KDSPData.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "dsp/KParameterBlocks.h"
#include "foundation/KLogger.h"
#include "foundation/KResources.h"
#include "foundation/KTextConversions.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <vector>

// The compiled-in model of the T4 processor line and the control data that holds it.

namespace
{
    // Physical ID given to searched identifiers and used for the proxies, the save and the apply.
    // The round trip needs the same value in all three places, or the blocks would address other
    // parameters than the recorded ones.
    constexpr juce::uint64 kControlDevice = 0x0F00C0A80164ull;

    juce::String compiledInDocument()
    {
        int size = 0;
        // The resource comes with its size, so the text is cut by length and needs no terminating
        // zero. A missing resource gives an empty string, which then fails to parse in
        // documentRoot.
        const char* data = KUtility::KgetNamedResource (KControlDSPData::kConfigurationResource, size);
        return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
    }

    /** The document as the strict second parser reads it, parsed once per test program. */
    const juce::XmlElement& documentRoot()
    {
        // Function-local statics keep the tree alive until the program ends, which is what lets
        // the helpers hand out plain element pointers. When parsing fails, the EMPTY element takes
        // its place, so a test fails on its expectations and not on a null pointer.
        static const std::unique_ptr<juce::XmlElement> root = juce::parseXML (compiledInDocument());
        static const juce::XmlElement empty ("EMPTY");
        return root != nullptr ? *root : empty;
    }

    /** One block element of the document with its side (0 inputs, 1 outputs). */
    struct DocumentBlock
    {
        // The element belongs to the static tree of documentRoot and is not owned here. A block
        // without INDEX reads as index 0, because getIntAttribute returns 0 for an absent
        // attribute.
        int side;
        const juce::XmlElement* element;

        int type() const { return KgetProcessorBlockType (element->getTagName()); }
        juce::uint8 index() const { return (juce::uint8) element->getIntAttribute ("INDEX"); }
    };

    std::vector<DocumentBlock> documentBlocks()
    {
        std::vector<DocumentBlock> blocks;
        for (const auto* sideElement : documentRoot().getChildIterator())
        {
            // Children of the root that are neither side, such as the two stores, get -1 and are
            // left out. Blocks keep their document order, which the block table test relies on
            // when it compares by position.
            const int side = sideElement->hasTagName ("INPUTS") ? 0 : sideElement->hasTagName ("OUTPUTS") ? 1 : -1;
            if (side >= 0)
                for (const auto* block : sideElement->getChildIterator())
                    blocks.push_back ({ side, block });
        }
        return blocks;
    }

    /** Every DSP_CONTROL entry of the document, the stores' included, in document order. */
    std::vector<const juce::XmlElement*> allDocumentEntries()
    {
        std::vector<const juce::XmlElement*> entries;
        // The walk is a std::function because a lambda cannot call itself by name. It stops at
        // each DSP_CONTROL and descends into everything else, so it reaches entries at any depth,
        // including those of the stores that documentBlocks leaves out.
        const std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& e)
        {
            for (const auto* child : e.getChildIterator())
            {
                if (child->hasTagName ("DSP_CONTROL"))
                    entries.push_back (child);
                else
                    walk (*child);
            }
        };
        walk (documentRoot());
        return entries;
    }

    /** The identifier of one entry of a block of the document; null when there is no such
        entry. A band of -1 ignores the aux byte. */
    std::unique_ptr<KDSPKelvanParameterID> documentEntry (int side, const char* keyword, int index, int channel, int number, int band = -1)
    {
        for (const auto& block : documentBlocks())
        {
            if (block.side != side || ! block.element->hasTagName (keyword) || block.element->getIntAttribute ("INDEX") != index)
                continue;
            // The first match wins. Absent attributes read as 0, so a mixer entry, which has no
            // CH, is found with channel 0, and with band -1 the result is the first of its
            // crosspoints that has the wanted P.
            for (const auto* e : block.element->getChildIterator())
                if (e->getIntAttribute ("CH") == channel && e->getIntAttribute ("P") == number
                    && (band < 0 || e->getIntAttribute ("A") == band))
                    return KDSPTest::KloadedIdentifier<KDSPKelvanParameterID> (e->toString());
        }
        return {};
    }

    /** Lookup-only entries: gain-reduction readings of compressors and limiters and the band
        gain readings of the dynamic equalisers. */
    bool isLookupOnly (const juce::String& keyword, int number)
    {
        // A block search must answer false for these entries although the document lists them;
        // EveryEntryIsFoundInItsOwnBlock expects exactly that.
        return (keyword == "COMPRESSOR" && number == 4) || (keyword == "LIMITER" && number == 2) || (keyword == "DYMEQ" && number == 11);
    }

    /** Every test that reaches the shared instance leaves none behind. */
    class ControlDSPData : public ::testing::Test
    {
    protected:
        // The destructor also runs when an ASSERT has left the test body early, so a failed test
        // cannot pass its instance on to the next one.
        ~ControlDSPData() override { KControlDSPData::KdeleteInstance(); }
    };
}

TEST (T4ControlConfiguration, DocumentHoldsTheBlockTable)
{
    const auto& root = documentRoot();
    ASSERT_TRUE (root.hasTagName ("PEMBRA_CONTROL"));
    EXPECT_EQ (4, root.getIntAttribute ("IN_NUM"));
    EXPECT_EQ (8, root.getIntAttribute ("OUT_NUM"));
    EXPECT_EQ (4, root.getIntAttribute ("PHYSICAL_IN"));
    EXPECT_EQ (8, root.getIntAttribute ("PHYSICAL_OUT"));

    // side, keyword, INDEX, FACTORY ("" when absent), entries
    struct Row { int side; const char* keyword; const char* index; const char* factory; int entries; };
    // INDEX is compared as text, because a number could not tell an absent attribute from "0": the
    // input MUTE has none while the input MIXER says "0", and both would read as 0. The entry
    // counts are products of channels and parameters; the output EQ with index 2, for example, has
    // 8 channels of 33 entries, which makes 264.
    const Row table[] = {
        { 0, "METER", "0", "", 64 }, { 0, "MUTE", "", "", 64 }, { 0, "MIXER", "0", "", 384 }, { 0, "METER", "1", "", 8 },
        { 0, "COMPRESSOR", "", "", 24 }, { 0, "DELAY", "", "", 8 }, { 0, "GAIN", "", "", 8 }, { 0, "MUTE", "1", "", 8 },
        { 0, "LOW_SHELF", "", "", 32 }, { 0, "HIGH_SHELF", "", "", 16 }, { 0, "EQ", "", "", 132 }, { 0, "HPF", "", "", 16 },
        { 0, "LPF", "", "", 16 },
        { 1, "MIXER", "", "", 192 }, { 1, "HIGH_SHELF", "0", "", 32 }, { 1, "HIGH_SHELF", "1", "", 32 },
        { 1, "ALLPASS", "0", "", 24 }, { 1, "ALLPASS", "1", "", 24 }, { 1, "LOW_SHELF", "0", "", 32 },
        { 1, "LOW_SHELF", "1", "", 32 }, { 1, "HIGH_SHELF", "2", "", 32 }, { 1, "HIGH_SHELF", "3", "", 32 },
        { 1, "EQ", "0", "", 136 }, { 1, "GAIN", "0", "", 8 }, { 1, "MUTE", "1", "", 8 }, { 1, "DELAY", "0", "", 16 },
        { 1, "POLARITY", "2", "", 8 }, { 1, "ALLPASS", "2", "TRUE", 24 }, { 1, "LOW_SHELF", "2", "TRUE", 32 },
        { 1, "HIGH_SHELF", "4", "TRUE", 32 }, { 1, "EQ", "1", "TRUE", 264 }, { 1, "HPF", "0", "TRUE", 32 },
        { 1, "LPF", "0", "TRUE", 32 }, { 1, "DELAY", "1", "TRUE", 16 }, { 1, "POLARITY", "0", "TRUE", 8 },
        { 1, "GAIN", "1", "TRUE", 8 }, { 1, "FIR", "", "TRUE", 16 }, { 1, "LOW_SHELF", "3", "TRUE", 32 },
        { 1, "HIGH_SHELF", "5", "TRUE", 32 }, { 1, "EQ", "2", "TRUE", 264 }, { 1, "HPF", "1", "TRUE", 32 },
        { 1, "LPF", "1", "TRUE", 32 }, { 1, "ALLPASS", "3", "TRUE", 24 }, { 1, "ALLPASS", "4", "TRUE", 24 },
        { 1, "DELAY", "2", "TRUE", 16 }, { 1, "POLARITY", "1", "TRUE", 8 }, { 1, "GAIN", "2", "TRUE", 8 },
        { 1, "DYMEQ", "0", "TRUE", 720 }, { 1, "DYMEQ", "1", "TRUE", 720 }, { 1, "COMPRESSOR", "0", "TRUE", 48 },
        { 1, "COMPRESSOR", "1", "TRUE", 48 }, { 1, "COMPRESSOR", "2", "TRUE", 48 }, { 1, "LIMITER", "", "TRUE", 32 },
        { 1, "METER", "1", "", 8 }, { 1, "MIXER", "1", "", 576 }, { 1, "METER", "", "", 64 }, { 1, "MUTE", "0", "", 64 },
        { 1, "SPEAKER_CH_NAME", "", "TRUE", 8 },
    };

    const auto blocks = documentBlocks();
    // The sizes must agree before the loop, which uses one index for both lists. This has to be an
    // ASSERT, since a longer document would otherwise read past the end of the table.
    ASSERT_EQ (std::size (table), blocks.size());
    int total = 0;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const auto& row = table[i];
        const auto& block = *blocks[i].element;
        SCOPED_TRACE (juce::String (row.side) + " " + row.keyword + " " + row.index);
        EXPECT_EQ (row.side, blocks[i].side);
        EXPECT_EQ (juce::String (row.keyword), block.getTagName());
        EXPECT_EQ (juce::String (row.index), block.getStringAttribute ("INDEX"));
        EXPECT_EQ (juce::String (row.factory), block.getStringAttribute ("FACTORY"));
        EXPECT_EQ (row.entries, block.getNumChildElements());
        total += block.getNumChildElements();
    }
    // The input side contributes 780 entries and the output side 3880. The two stores are not
    // counted here.
    EXPECT_EQ (4660, total);

    // The two stores: one read-write entry each of the control processor's byte store.
    for (const auto& [keyword, moduleID] : { std::pair<const char*, int> { "CURRENT_PRESET_NAME", 63 }, { "CURRENT_IMAGE_KEY", 66 } })
    {
        SCOPED_TRACE (keyword);
        const auto* store = root.getChildByName (keyword);
        ASSERT_NE (nullptr, store);
        ASSERT_EQ (1, store->getNumChildElements());
        const auto* entry = store->getChildElement (0);
        EXPECT_EQ ("BSTORE_C", entry->getStringAttribute ("MN"));
        EXPECT_EQ (moduleID, entry->getIntAttribute ("MID"));
        EXPECT_EQ (65534, entry->getIntAttribute ("DEVICE_PERM_ID"));
        EXPECT_EQ (1, entry->getIntAttribute ("PEM_PROC_T"));
        EXPECT_EQ (5, entry->getIntAttribute ("MT"));
        // Joining the three attributes as text makes a missing one visible: without A the result
        // would be "0  2", while a numeric read would quietly give 0.
        EXPECT_EQ ("0 0 2", entry->getStringAttribute ("C") + " " + entry->getStringAttribute ("A") + " " + entry->getStringAttribute ("P"));
        EXPECT_EQ ("TRUE", entry->getStringAttribute ("RW"));
    }
}

TEST (T4ControlConfiguration, DocumentIsWellFormedForAStrictParser)
{
    const auto text = compiledInDocument();
    // The closing tag is looked for in the raw text, because a parsed tree no longer shows how an
    // element was closed.
    EXPECT_TRUE (text.contains ("</CURRENT_IMAGE_KEY>")) << "the image-key store closes with its own tag";
    KDSPTest::KexpectXmllintAccepts (text);
}

TEST (T4ControlConfiguration, ModulesAndAddressesFollowTheRules)
{
    // Entries with these module names share one module per block and are told apart by address.
    // Entries with other names must have a module for each channel, and the loop below checks the
    // two groups by different rules.
    const std::set<juce::String> oneModule = { "InAPem_0", "OutAPem0", "RMSMtr_0", "MatrixM0" };
    // 63 and 66 belong to the stores, which documentBlocks does not return. They are listed so
    // that no channel module may take them, and for the same reason they are missing from the set
    // expected at the end.
    const std::set<int> fixedIDs = { 11, 12, 63, 66, 113, 114, 896, 918, 939 };
    std::map<int, juce::String> instanceOfID; // module ID -> the block and channel that own it
    std::set<int> fixedSeen;

    for (const auto& block : documentBlocks())
    {
        const auto keyword = block.element->getTagName();
        // The owner name joins side, keyword, INDEX and channel, as in "1EQ2/5" for channel 5 of
        // the output EQ with index 2. The "-" keeps a block without INDEX apart from one with
        // INDEX 0.
        const auto blockName = juce::String (block.side) + keyword + block.element->getStringAttribute ("INDEX", "-");
        for (const auto* e : block.element->getChildIterator())
        {
            SCOPED_TRACE (e->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
            EXPECT_EQ (1, e->getIntAttribute ("DSP_TYPE"));
            const auto name = e->getStringAttribute ("MN");
            const int moduleID = e->getIntAttribute ("MID");
            const int moduleType = e->getIntAttribute ("MT");
            const int channel = e->getIntAttribute ("CH");

            if (oneModule.count (name) > 0)
            {
                // One module for the whole block, addressed by channel or crosspoint.
                EXPECT_TRUE (fixedIDs.count (moduleID) > 0);
                fixedSeen.insert (moduleID);
                if (keyword == "MIXER")
                {
                    // A crosspoint is addressed by an input and an output, so a single channel
                    // number would not describe it.
                    EXPECT_FALSE (e->hasAttribute ("CH"));
                }
                else
                {
                    EXPECT_EQ (channel, e->getIntAttribute ("C"));
                    EXPECT_EQ (0, e->getIntAttribute ("A"));
                }
                continue;
            }

            // Per channel: a module of its own, never a fixed ID.
            EXPECT_EQ (0, fixedIDs.count (moduleID));
            const auto owner = blockName + "/" + juce::String (channel);
            // insert leaves an existing pair alone, so the iterator points to the first owner of
            // this module ID. Further entries of the same channel match that owner; an entry from
            // another channel or block does not, and the next line reports it.
            const auto [it, added] = instanceOfID.insert ({ moduleID, owner });
            EXPECT_EQ (owner, it->second) << "module " << moduleID << " serves two channels";
            juce::ignoreUnused (added);

            // Among the per-channel modules, type 1 is addressed with C 0 and the others with C
            // 255. The shared modules have left the loop by now, as their C holds the channel.
            EXPECT_EQ (moduleType == 1 ? 0 : 255, e->getIntAttribute ("C"));
            // In a banded entry A holds the band, so it may differ from 0. P 61 of an EQ and P 1
            // and 62 of a DYMEQ apply to the whole channel and must keep A at 0, like the entries
            // of the other blocks.
            const bool banded = (keyword == "EQ" && e->getIntAttribute ("P") != 61)
                             || (keyword == "DYMEQ" && e->getIntAttribute ("P") != 62 && e->getIntAttribute ("P") != 1);
            if (! banded)
            {
                EXPECT_EQ (0, e->getIntAttribute ("A"));
            }
        }
    }

    EXPECT_EQ ((std::set<int> { 11, 12, 113, 114, 896, 918, 939 }), fixedSeen);
    // Together with the owner check above, the count shows that no channel uses a second module:
    // an extra one would pass the owner check but raise the number of IDs.
    EXPECT_EQ (368u, instanceOfID.size()) << "one module instance per channel of each per-channel block";
}

TEST_F (ControlDSPData, CompiledInModelAnswersCountsAndBlocks)
{
    auto* data = KControlDSPData::KgetInstance();
    ASSERT_NE (nullptr, data);
    EXPECT_EQ (data, KControlDSPData::KgetInstance());
    ASSERT_NE (nullptr, data->KgetConfiguration());
    EXPECT_EQ (4, data->KgetInNum());
    EXPECT_EQ (8, data->KgetOutNum());
    EXPECT_EQ (4, data->KgetConfiguration()->physicalInputCount);
    EXPECT_EQ (8, data->KgetConfiguration()->physicalOutputCount);

    // The third output equaliser: a factory block of 8 channels with 33 entries each.
    auto* eq = dynamic_cast<KParameterPEQ*> (data->KgetParameter (1, K_BLOCK_EQ, 2));
    ASSERT_NE (nullptr, eq);
    EXPECT_TRUE (eq->KisFactory());
    int entries = 0;
    // The loop runs one channel past the last, 0 to 8, so that an entry for a ninth channel would
    // push the count over 264. Each real channel gives 8 bands with 4 codes and one entry for code
    // 61, which is 33.
    for (juce::uint8 channel = 0; channel <= 8; ++channel)
    {
        for (juce::uint8 band = 0; band < 8; ++band)
            for (const int code : { 0, 1, 2, 3 })
                entries += eq->KgetDSPData (channel, band, code) != nullptr ? 1 : 0;
        entries += eq->KgetDSPData (channel, 0, 61) != nullptr ? 1 : 0;
    }
    EXPECT_EQ (264, entries);

    // Side 2 is neither inputs nor outputs but the place where the model answers for the stores.
    // They ignore the index, so 0 and 9 give the same block.
    auto* presetName = data->KgetParameter (2, K_BLOCK_CURRENT_PRESET_NAME, 0);
    auto* imageKey = data->KgetParameter (2, K_BLOCK_CURRENT_IMAGE_KEY, 0);
    ASSERT_NE (nullptr, dynamic_cast<KParameterCtlChName*> (presetName));
    ASSERT_NE (nullptr, dynamic_cast<KParameterCtlChName*> (imageKey));
    EXPECT_EQ (presetName, data->KgetParameter (2, K_BLOCK_CURRENT_PRESET_NAME, 9)) << "any index";
    // The module IDs show that the two stores have not been swapped, which the type check above
    // could not tell, as both are KParameterCtlChName.
    EXPECT_EQ (63, dynamic_cast<KParameterCtlChName*> (presetName)->KgetDSPData (0, true)->KcreateParameterID()->KgetModuleID());
    EXPECT_EQ (66, dynamic_cast<KParameterCtlChName*> (imageKey)->KgetDSPData (0, true)->KcreateParameterID()->KgetModuleID());

    struct Miss { int side, type, index; };
    // Stores answer only under side 2, and ordinary blocks never do. The rest are sides outside 0
    // to 2, an index just past the last output EQ (0, 1 and 2 exist) and unknown types; each must
    // give null.
    const Miss misses[] = { { 0, K_BLOCK_CURRENT_PRESET_NAME, 0 }, { 1, K_BLOCK_CURRENT_IMAGE_KEY, 0 }, { 2, K_BLOCK_SPEAKER_CH_NAME, 0 },
                            { 3, K_BLOCK_GAIN, 0 }, { -1, K_BLOCK_GAIN, 0 }, { 1, K_BLOCK_EQ, 3 }, { 0, -1, 0 }, { 1, 99, 0 } };
    for (const auto& m : misses)
    {
        EXPECT_EQ (nullptr, data->KgetParameter (m.side, m.type, (juce::uint8) m.index)) << m.side << " " << m.type << " " << m.index;
    }

    // The input mixer's crosspoint of input 3 onto output 5.
    auto* mixer = dynamic_cast<KParameterMixer*> (data->KgetParameter (0, K_BLOCK_MIXER, 0));
    ASSERT_NE (nullptr, mixer);
    // The arguments are input, output and parameter code, and they come back as channel, aux and
    // parameter of the address. Code 6 has no entry at this crosspoint and gives null.
    auto* crosspoint = mixer->KgetDSPData (3, 5, 4);
    ASSERT_NE (nullptr, crosspoint);
    EXPECT_EQ (3, crosspoint->KgetAddressChannel());
    EXPECT_EQ (5, crosspoint->KgetAddressAux());
    EXPECT_EQ (4, crosspoint->KgetAddressParameter());
    EXPECT_EQ (nullptr, mixer->KgetDSPData (3, 5, 6));
}

TEST_F (ControlDSPData, SearchReportsSideBlockIndexAndChannel)
{
    auto* data = KControlDSPData::KgetInstance();

    // When found is false, the reported type is not used, because the test then expects the
    // outputs to be untouched.
    struct Case { const char* what; int side; const char* keyword; int index; int channel; int number; int band;
                  bool found; int reportedType; };
    // The model tells high from low shelves and HPF from LPF, which a block's own search does not
    // do. Meters, speaker channel names and gain reduction readings are expected to be missed by
    // the model's search, even though blocks of the first two kinds find their entries themselves.
    const Case cases[] = {
        { "input equaliser", 0, "EQ", 0, 3, 2, 5, true, K_BLOCK_EQ },
        { "input mixer crosspoint", 0, "MIXER", 0, 0, 5, -1, true, K_BLOCK_MIXER },
        { "output high shelf", 1, "HIGH_SHELF", 4, 2, 1, -1, true, K_BLOCK_HIGH_SHELF },
        { "output low shelf", 1, "LOW_SHELF", 2, 2, 1, -1, true, K_BLOCK_LOW_SHELF },
        { "output high-pass filter", 1, "HPF", 0, 7, 0, -1, true, K_BLOCK_HPF },
        { "output low-pass filter", 1, "LPF", 1, 6, 61, -1, true, K_BLOCK_LPF },
        { "third output equaliser", 1, "EQ", 2, 5, 3, 7, true, K_BLOCK_EQ },
        { "dynamic equaliser", 1, "DYMEQ", 1, 4, 15, 6, true, K_BLOCK_DYMEQ },
        { "input meter", 0, "METER", 0, 5, 5, -1, false, 0 },
        { "output RMS meter", 1, "METER", 1, 5, 0, -1, false, 0 },
        { "speaker channel name", 1, "SPEAKER_CH_NAME", 0, 3, 2, -1, false, 0 },
        { "compressor gain reduction", 1, "COMPRESSOR", 1, 2, 4, -1, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto id = documentEntry (c.side, c.keyword, c.index, c.channel, c.number, c.band);
        ASSERT_NE (nullptr, id);
        // The identifier now carries the physical ID of a device, and the search has to match it
        // with the model's entries all the same.
        id->KsetDevicePhysicalID (kControlDevice);

        // 99 is used by none of the cases, so a failed search that still wrote to one of its
        // outputs would show up below.
        int side = 99, type = 99;
        juce::uint8 index = 99, channel = 99;
        EXPECT_EQ (c.found, data->KfindParameter (id.get(), &side, &type, &index, &channel));
        EXPECT_EQ (c.found ? c.side : 99, side);
        EXPECT_EQ (c.found ? c.reportedType : 99, type);
        EXPECT_EQ (c.found ? c.index : 99, index);
        if (c.found)
        {
            // Crosspoints have no CH, so the mixer reports channel 0 for them.
            EXPECT_EQ (juce::String (c.keyword) == "MIXER" ? 0 : c.channel, channel);
        }
    }

    // Each call below leaves out one of the five pointers and keeps the others, so every null
    // check is exercised separately.
    auto id = documentEntry (1, "GAIN", 1, 0, 0);
    int side = 0, type = 0;
    juce::uint8 index = 0, channel = 0;
    EXPECT_FALSE (data->KfindParameter (nullptr, &side, &type, &index, &channel));
    EXPECT_FALSE (data->KfindParameter (id.get(), nullptr, &type, &index, &channel));
    EXPECT_FALSE (data->KfindParameter (id.get(), &side, nullptr, &index, &channel));
    EXPECT_FALSE (data->KfindParameter (id.get(), &side, &type, nullptr, &channel));
    EXPECT_FALSE (data->KfindParameter (id.get(), &side, &type, &index, nullptr));
}

TEST_F (ControlDSPData, EveryEntryIsFoundInItsOwnBlock)
{
    auto* data = KControlDSPData::KgetInstance();
    // Shelves of both kinds report LOW_SHELF and both filter kinds report LPF when the block
    // itself is asked. Code that needs the exact kind has to use KControlDSPData::KfindParameter,
    // which tells them apart.
    const std::map<juce::String, int> reported = { { "LOW_SHELF", K_BLOCK_LOW_SHELF }, { "HIGH_SHELF", K_BLOCK_LOW_SHELF },
                                                   { "HPF", K_BLOCK_LPF }, { "LPF", K_BLOCK_LPF } };
    int checked = 0;
    for (const auto& documentBlock : documentBlocks())
    {
        const auto keyword = documentBlock.element->getTagName();
        SCOPED_TRACE (juce::String (documentBlock.side) + " " + keyword + " " + juce::String (documentBlock.index()));
        auto* block = data->KgetParameter (documentBlock.side, documentBlock.type(), documentBlock.index());
        ASSERT_NE (nullptr, block);
        // Blocks of these two kinds find their entries, but what they write to type, index and
        // channel is not part of the check.
        const bool reportsPosition = keyword != "METER" && keyword != "SPEAKER_CH_NAME";
        const int reportedType = reported.count (keyword) > 0 ? reported.at (keyword) : documentBlock.type();

        for (const auto* e : documentBlock.element->getChildIterator())
        {
            auto id = KDSPTest::KloadedIdentifier<KDSPKelvanParameterID> (e->toString());
            const bool lookupOnly = isLookupOnly (keyword, e->getIntAttribute ("P"));
            juce::uint32 type = 99;
            juce::uint8 index = 99, channel = 99;
            // ASSERT stops at the first wrong entry, which keeps one fault from printing thousands
            // of failures.
            ASSERT_EQ (! lookupOnly, block->KfindParameter (id.get(), type, index, channel)) << e->toString();
            if (! lookupOnly && reportsPosition)
            {
                ASSERT_EQ ((juce::uint32) reportedType, type);
                ASSERT_EQ (documentBlock.index(), index);
                ASSERT_EQ (e->getIntAttribute ("CH"), channel);
            }
            ++checked;
        }
    }
    // Counting the entries keeps the test from passing when the document is empty and the loops
    // never run.
    EXPECT_EQ (4660, checked);
}

TEST_F (ControlDSPData, BlocksWrittenAndAppliedBackSendExactlyTheRecordedValues)
{
    KDSPTest::KScopedWritePause noPause;
    // The recording proxies must exist before the first KgetProxy call and outlive the last block,
    // because the maps below hold plain pointers to them.
    KTest::KScopedDSPRecordingProxies proxies (KDSPTest::KprocessorValueType);
    auto* data = KControlDSPData::KgetInstance();

    // Every parameter of the device gets a value of its own.
    std::map<KDSPProxy*, juce::var> recorded;
    // The map gives the expected value for a proxy, while this list is used to overwrite all of
    // them between save and apply.
    std::vector<KDSPProxy*> all;
    int next = 1;
    for (const auto* e : allDocumentEntries())
    {
        auto id = KDSPTest::KloadedIdentifier<KDSPKelvanParameterID> (e->toString());
        auto* proxy = proxies.KgetProxy (kControlDevice, *id);
        ASSERT_NE (nullptr, proxy);
        const int n = next++;
        juce::var value = n;
        // Binary parameters get the bytes of the counter, the others the integer itself. Each
        // proxy thus holds a distinct value of its own type, and a value that ends up at the wrong
        // parameter cannot match by chance.
        if (proxy->KgetValueType() == K_VALUE_TYPE_BINARY)
            value = juce::MemoryBlock (&n, sizeof (n));
        proxy->KsetValueFromNetwork (value);
        recorded[proxy] = value;
        all.push_back (proxy);
    }
    // The 4660 block entries and the 2 store entries make 4662. Two entries with the same address
    // would share a proxy and therefore one key, leaving the map smaller.
    EXPECT_EQ (4662u, recorded.size()) << "every entry addresses a parameter of its own";

    std::vector<std::pair<KParameterBase*, juce::String>> blocks;
    for (const auto& b : documentBlocks())
        blocks.push_back ({ data->KgetParameter (b.side, b.type(), b.index()), b.element->getTagName() });
    blocks.push_back ({ data->KgetParameter (2, K_BLOCK_CURRENT_PRESET_NAME, 0), "CURRENT_PRESET_NAME" });
    blocks.push_back ({ data->KgetParameter (2, K_BLOCK_CURRENT_IMAGE_KEY, 0), "CURRENT_IMAGE_KEY" });

    for (const auto& [block, keyword] : blocks)
    {
        SCOPED_TRACE (keyword + " " + juce::String (block != nullptr ? block->KgetIndex() : -1));
        ASSERT_NE (nullptr, block);
        juce::XmlElement function ("FUNCTION");
        EXPECT_TRUE (block->KsaveValuesXML (kControlDevice, function, -1));

        // Overwriting every proxy after the save makes sure that a value that matches later was
        // taken from the XML and not from what the proxy still held.
        for (auto* proxy : all)
            proxy->KsetValueFromNetwork (juce::var ("changed on the device"));
        // Cleared right before the apply, so that the list holds only what the apply writes.
        proxies.writes.clear();

        // Meter blocks save successfully, yet applying them answers false. The comparison of
        // writes with saved elements below holds for them as well.
        EXPECT_EQ (keyword != "METER", block->KapplyValuesXML (kControlDevice, function, -1));
        ASSERT_EQ ((size_t) function.getNumChildElements(), proxies.writes.size());
        std::set<KDSPProxy*> written;
        for (const auto& write : proxies.writes)
        {
            // equalsWithSameType is stricter than ==, which would accept the text "5" for the
            // number 5. A value must keep its type through the XML.
            ASSERT_TRUE (write.value.equalsWithSameType (recorded[write.proxy]));
            written.insert (write.proxy);
        }
        // A proxy written twice would be in the set once, so equal sizes rule out repeated writes.
        EXPECT_EQ (proxies.writes.size(), written.size()) << "each entry once";

        // The next block starts from what the device holds.
        for (auto& [proxy, value] : recorded)
        {
            juce::var pending;
            // The write left by the apply is taken and its transfer finished before the recorded
            // value is set again. This is done for all proxies, not only for those of the block
            // just tested, because the overwrite above changed all of them.
            dynamic_cast<KTest::KDSPRecordingProxy*> (proxy)->ktakePendingValue (pending);
            dynamic_cast<KTest::KDSPRecordingProxy*> (proxy)->kfinishTransfer();
            proxy->KsetValueFromNetwork (value);
        }
    }
}

// These tests build their own objects and do not need the fixture. Their suite has a name of its
// own, because GoogleTest does not allow TEST and TEST_F in one suite.
TEST (ControlDSPDataDocuments, UnreadableDocumentLeavesNoRecord)
{
    for (const auto* text : { "<PEMBRA_CONTROL IN_NUM=\"4\"><INPUTS>", "", "no XML" })
    {
        SCOPED_TRACE (text);
        // The capture has to start before the object is constructed, since loading happens in the
        // constructor and the message is logged there.
        KTest::KLogCapture log (K_LOG_ERROR);
        KControlDSPData data (text, "Broken_xml");
        EXPECT_EQ (nullptr, data.KgetConfiguration());

        const auto messages = log.KgetMessages();
        ASSERT_EQ (1, messages.size());
        // Only the beginning is compared; the parser's own error text follows it and differs
        // between the three documents.
        EXPECT_TRUE (messages[0].startsWith ("KControlDSPData->KloadControlDspXML: Cannot Parse XML from resource:Broken_xml *** Error : "))
            << messages[0];

        EXPECT_EQ (0, data.KgetInNum());
        EXPECT_EQ (0, data.KgetOutNum());
        EXPECT_EQ (nullptr, data.KgetParameter (0, K_BLOCK_GAIN, 0));
        EXPECT_EQ (nullptr, data.KgetParameter (2, K_BLOCK_CURRENT_PRESET_NAME, 0));
        KDSPKelvanParameterID id;
        int side = 0, type = 0;
        juce::uint8 index = 0, channel = 0;
        EXPECT_FALSE (data.KfindParameter (&id, &side, &type, &index, &channel));
        // Loading again fails too. It comes last, so that anything it logs cannot disturb the
        // count of one message taken above.
        EXPECT_FALSE (data.KloadControlDspXML());
    }
}

TEST (ControlDSPDataDocuments, LoaderTakesSidesStoresAndBlocksAsTheyCome)
{
    // The entry has no CH and therefore belongs to channel 0. The module number tells later which
    // of the two gain blocks survived.
    const auto gain = [] (int module) { return "<GAIN><DSP_CONTROL MN=\"Level__0\" MID=\"" + juce::String (module) + "\" C=\"255\"/></GAIN>"; };
    // The variations the loader has to accept are packed into one document: any root name,
    // lower-case tags, a side and a store given twice, unknown elements, and counts that are too
    // large or no number.
    const juce::String document = "<ANY_ROOT IN_NUM=\"260\" OUT_NUM=\"x\">"
                                  "<INPUTS>" + gain (1) + "<MUTE/></INPUTS>"
                                  "<inputs>" + gain (2) + "<LOW_SHELF INDEX=\"3\"/><high_shelf INDEX=\"3\"/><UNKNOWN/></inputs>"
                                  "<CURRENT_PRESET_NAME/><CURRENT_PRESET_NAME INDEX=\"4\"/><OTHER/></ANY_ROOT>";
    KControlDSPData data (document, "Variant_xml");
    ASSERT_NE (nullptr, data.KgetConfiguration());
    // 260 is 256 + 4, so 4 remains in 8 bits. The "x" of OUT_NUM has no digits and reads as 0.
    EXPECT_EQ (4, data.KgetInNum()) << "low 8 bits";
    EXPECT_EQ (0, data.KgetOutNum());

    // The second input side replaced the first whole.
    auto* inputGain = dynamic_cast<KParameterGain*> (data.KgetParameter (0, K_BLOCK_GAIN, 0));
    ASSERT_NE (nullptr, inputGain);
    EXPECT_EQ (2, inputGain->KgetDSPData (0)->KcreateParameterID()->KgetModuleID());
    // The MUTE stood only in the first input side. Its absence shows that the second side replaced
    // the first and was not merged into it.
    EXPECT_EQ (nullptr, data.KgetParameter (0, K_BLOCK_MUTE, 0));

    // A low and a high shelf of the same index are two blocks.
    auto* low = data.KgetParameter (0, K_BLOCK_LOW_SHELF, 3);
    auto* high = data.KgetParameter (0, K_BLOCK_HIGH_SHELF, 3);
    EXPECT_NE (nullptr, low);
    EXPECT_NE (nullptr, high);
    EXPECT_NE (low, high);

    // No output side: nothing there, and the search passes it by.
    EXPECT_EQ (nullptr, data.KgetParameter (1, K_BLOCK_GAIN, 0));
    auto id = inputGain->KgetDSPData (0)->KcreateParameterID();
    int side = 99, type = 99;
    juce::uint8 index = 99, channel = 99;
    EXPECT_TRUE (data.KfindParameter (id.get(), &side, &type, &index, &channel));
    EXPECT_EQ (0, side);
    EXPECT_EQ (K_BLOCK_GAIN, type);

    // The later store replaced the earlier one; the missing one stays absent.
    ASSERT_NE (nullptr, data.KgetParameter (2, K_BLOCK_CURRENT_PRESET_NAME, 0));
    // The store is asked for with index 0 but reports 4, the INDEX of the later element, which
    // proves both the replacement and that the requested index is ignored.
    EXPECT_EQ (4, data.KgetParameter (2, K_BLOCK_CURRENT_PRESET_NAME, 0)->KgetIndex());
    EXPECT_EQ (nullptr, data.KgetParameter (2, K_BLOCK_CURRENT_IMAGE_KEY, 0));
}

TEST_F (ControlDSPData, DeletedInstanceIsMadeAgain)
{
    ASSERT_NE (nullptr, KControlDSPData::KgetInstance()->KgetConfiguration());
    KControlDSPData::KdeleteInstance();
    auto* again = KControlDSPData::KgetInstance();
    ASSERT_NE (nullptr, again);
    // The old and new pointers are not compared, because the new object may be given the same
    // memory. A correct output count shows that the document was loaded again.
    EXPECT_EQ (8, again->KgetOutNum());
}
