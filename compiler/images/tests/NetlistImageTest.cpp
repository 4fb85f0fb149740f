/*
 * Checks the binary netlist images of the Pembra and Calvoria families byte by byte. Tests build
 * an image through the netlist's own setters, then either look at raw offsets through netlistBytes
 * or hand the buffer to KImageDecoder and compare its listing with a golden file. Initialisation
 * comes first in nearly every case, since it allocates the buffer, fills it with 0xff and fixes
 * where each section starts. Appends then advance a separate position for each core or table, and
 * KwriteCoreEndPositions stores the core positions once the words are in. The remaining tests push
 * tables to their limits and check that a refused write leaves the neighbouring section alone.
 */
#include "ImagesTestSupport.h"

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "tests/support/KImageDecoder.h"

#include <juce_cryptography/juce_cryptography.h>

#include <functional>

namespace
{
    class PembraNetlist : public KImagesTest::KImagesFixture {};
    class CalvoriaNetlist : public KImagesTest::KImagesFixture {};
    class NetlistHeader : public KImagesTest::KImagesFixture {};

    // Decodes the whole allocation, with the unused part of the text area included, whereas
    // KgetFilledNetlistBuffer hands out only the used length.
    KImageDecoder::KPembraNetlist decodeEntire (const KDSPPembraNetlist& netlist)
    {
        juce::uint32 size = 0;
        const auto* data = netlist.KgetEntireNetlistBuffer (size);
        return KImageDecoder::KdecodePembraNetlist (data, size, (int) netlist.KgetCoreCount());
    }

    // The pointer leads into the netlist's own buffer and must not be freed here. Before a
    // successful initialisation it is null, so tests initialise before they add offsets to it.
    const juce::uint8* netlistBytes (const KDSPKelvanNetlist& netlist)
    {
        juce::uint32 size = 0;
        return netlist.KgetEntireNetlistBuffer (size);
    }

    /** A two-core Pembra netlist with something in every section. */
    void fillPembra (KDSPPembraNetlist& netlist)
    {
        // A failed ASSERT returns from this helper only, and the calling test goes on, so the
        // first failure reported is the one to look at.
        ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 2));
        // Ten words, 0x0101 to 0x010a, move core 0 from position 24 to 24 + 10 * 2 = 44. The three
        // words of core 1 below end at 30. Other tests rely on both positions.
        for (juce::uint16 w = 1; w <= 10; ++w)
            ASSERT_TRUE (netlist.KwriteBinaryDataArray (0, (juce::uint16) (0x0100 + w)));
        ASSERT_TRUE (netlist.KwriteBinaryDataArray (1, 0x8005));
        ASSERT_TRUE (netlist.KwriteBinaryDataArray (1, 0xffff));
        ASSERT_TRUE (netlist.KwriteBinaryDataArray (1, 0x0007));

        for (juce::uint32 core = 0; core < 2; ++core)
        {
            netlist.KsetHeaderNumOfModule (core, (juce::uint16) (2 + core));
            netlist.KsetHeaderNumOfAudioIOBuffer (core, 40);
            netlist.KsetHeaderNumOfIOPin (core, 300);
            netlist.KsetHeaderNumOfIIR (core, 1);
            netlist.KsetHeaderNumOfEQ (core, 2);
            netlist.KsetHeaderNumOfBand (core, 3);
            netlist.KsetHeaderNumOfInterCoreAudioBuffer (core, 4);
            netlist.KsetHeaderNumOfFIR (core, 5);
            netlist.KsetHeaderNumOfLogicIOBuffer (core, 0x1234);
            netlist.KsetHeaderSamplingRate (core, 2);
        }

        // The third ID differs between the two tables: 4096 + 12 = 0x100c is stored in full as the
        // dynamic ID, while the mask leaves 12 as the perm ID.
        for (juce::uint16 id : { 10, 11, 4096 + 12 })
        {
            ASSERT_TRUE (netlist.KaddPermID ((juce::uint16) (id & 0xff)));
            ASSERT_TRUE (netlist.KaddDynamicID (id));
        }

        ASSERT_TRUE (netlist.KsetActionTrigger (0, 1, 500));
        ASSERT_TRUE (netlist.KsetActionTrigger (63, 1, 0xfffe));
        ASSERT_TRUE (netlist.KaddNextPresetValueToBuffer ("/DSP/PEMGAIN_/10/3/0/0/1", -60));
        ASSERT_TRUE (netlist.KaddNextPresetValueToBuffer ("/DSP/PEMGAIN_/10/3/1/0/1", 12));
        ASSERT_TRUE (netlist.KaddNextStringSegmentToBuffer ("/D_B/PEMGAIN_/10/3/255/0/9", "0a0b"));
        // Has to follow the words, as it records the position each core has reached by then.
        netlist.KwriteCoreEndPositions();
    }

    /** A Calvoria netlist with two modules and three parameters. */
    void fillCalvoria (KDSPCalvoriaNetlist& netlist)
    {
        ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));
        for (juce::uint16 w : { 0x0001, 0x0002, 0x8003 })
            ASSERT_TRUE (netlist.KwriteBinaryDataArray (0, w));
        netlist.KsetHeaderNumOfModule (0, 2);
        netlist.KsetHeaderSamplingRate (0, 1);

        struct Entry { juce::uint16 module, channel, aux, parameter; juce::uint8 modType; juce::int32 value; };
        // Each pass appends one entry to each of the six tables, so equal indexes describe the
        // same parameter. Leaving out one call would shift that table against the others from
        // there on.
        for (const auto& e : { Entry { 3, 0, 0, 1, 2, -20 }, Entry { 3, 1, 0, 1, 2, 7 }, Entry { 9, 255, 0, 4, 5, 100000 } })
        {
            ASSERT_TRUE (netlist.KaddModuleNumber (e.module));
            ASSERT_TRUE (netlist.KaddModType (e.modType));
            ASSERT_TRUE (netlist.KaddChannelNumber (e.channel));
            ASSERT_TRUE (netlist.KaddAuxNumber (e.aux));
            ASSERT_TRUE (netlist.KaddParameterNumber (e.parameter));
            ASSERT_TRUE (netlist.KaddDefaultValue ((juce::uint32) e.value));
        }

        // Perm ID, dynamic ID and name are tied together by index in the same way. Perm IDs 3 and
        // 9 are the module numbers used by the parameters above, which is how a parameter finds
        // its module's name.
        for (const auto& [perm, dynamic, name] : { std::tuple<int, int, const char*> { 3, 0, "GAIN" },
                                                   std::tuple<int, int, const char*> { 9, 1, "CPU____0" } })
        {
            ASSERT_TRUE (netlist.KaddPermID ((juce::uint16) perm));
            ASSERT_TRUE (netlist.KaddDynamicID ((juce::uint16) dynamic));
            ASSERT_TRUE (netlist.KaddModuleName (name));
        }
        netlist.KwriteCoreEndPositions();
    }
}

TEST_F (PembraNetlist, TwoCoreInitialisationLaysOutTheSectionsOverAFilledBuffer)
{
    KDSPPembraNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 2));

    // Behind the two core blocks of 8192 bytes come 24576 bytes of tables (4096 for perm IDs, 4096
    // for dynamic IDs, 64 * 256 for triggers) and 1048576 bytes for parameter text: 24576 +
    // 1048576 = 1073152.
    EXPECT_EQ (16384u + 1073152u, netlist.KgetBufferSize());
    // An empty netlist already counts its core blocks and tables as used: 16384 + 24576 = 40960.
    // Only the text makes this length grow.
    EXPECT_EQ (40960u, netlist.KgetUsedLength());
    EXPECT_EQ (16384u, netlist.KgetCoreAreaSize());
    EXPECT_EQ (1024u, netlist.KgetModulesPerCore());
    EXPECT_EQ (KImagesTest::kDeviceID, netlist.KgetDeviceID());

    const auto decoded = decodeEntire (netlist);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    KImagesTest::KexpectGolden (decoded.listing, "pembra_netlist_initialised.txt");

    // The sections begin where the layout puts them: the first ID at 16384, the parameter
    // text at 40960.
    ASSERT_TRUE (netlist.KaddPermID (0x0102));
    ASSERT_TRUE (netlist.KaddNextPresetValueToBuffer ("/DSP/X/1/0/0/0/0", 1));
    const auto* bytes = netlistBytes (netlist);
    EXPECT_EQ (0x01, bytes[16384]);
    EXPECT_EQ (0x02, bytes[16385]);
    EXPECT_EQ ('/', bytes[40960]);
    // The byte before the text is the last of the trigger table and must still hold the fill.
    EXPECT_EQ (0xff, bytes[40959]);
}

TEST_F (NetlistHeader, CoreCountsAFamilyCannotHoldAreRefusedAndChangeNothing)
{
    struct Case { const char* name; std::function<std::unique_ptr<KDSPKelvanNetlist>()> make; juce::uint32 cores; const char* message; };
    const Case cases[] = {
        { "Pembra, 3 cores", [] { return std::make_unique<KDSPPembraNetlist>(); }, 3,
          "KDSPPembraNetlist::KinitializeNetlistHeader: exceed max number of core" },
        { "Calvoria, 2 cores", [] { return std::make_unique<KDSPCalvoriaNetlist>(); }, 2,
          "KDSPCalvoriaNetlist::KinitializeNetlistHeader: number of core must be 1" },
        { "Calvoria, no core", [] { return std::make_unique<KDSPCalvoriaNetlist>(); }, 0,
          "KDSPCalvoriaNetlist::KinitializeNetlistHeader: number of core must be 1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Counted before and after, because both Calvoria cases log the same message; merely
        // finding it in the log would prove nothing for the second one.
        const auto refusals = KcountMessages (c.message);
        auto netlist = c.make();
        EXPECT_FALSE (netlist->KinitializeNetlistHeader (KImagesTest::kDeviceID, c.cores));
        EXPECT_EQ (refusals + 1, KcountMessages (c.message));

        // 99 is a marker: the call must overwrite it with 0 even though it has no buffer to
        // return.
        juce::uint32 size = 99;
        EXPECT_EQ (nullptr, netlist->KgetEntireNetlistBuffer (size));
        EXPECT_EQ (0u, size);
        EXPECT_EQ (0u, netlist->KgetDeviceID());
        // One core is what a netlist reports before any successful initialisation; the refused
        // count must not show up here.
        EXPECT_EQ (1u, netlist->KgetCoreCount());
    }
}

TEST_F (PembraNetlist, FilledImageDecodesSectionBySection)
{
    KDSPPembraNetlist netlist;
    fillPembra (netlist);

    juce::uint32 size = 0;
    const auto* data = netlist.KgetFilledNetlistBuffer (size);
    const auto decoded = KImageDecoder::KdecodePembraNetlist (data, size, 2);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    // The filled image stops where the text ends, so its size depends on the records and not on
    // the 1 MiB set aside for them.
    EXPECT_EQ (16384u + 24576u + decoded.textLength, size);
    KImagesTest::KexpectGolden (decoded.listing, "pembra_netlist_filled.txt");

    ASSERT_EQ (2u, decoded.cores.size());
    EXPECT_EQ (10u, decoded.cores[0].words.size());
    // fillPembra set 1, 2, 3 and 5 for these counts on core 0, yet a Pembra image decodes to zero
    // for all four.
    EXPECT_EQ (0u, decoded.cores[0].numOfIIR + decoded.cores[0].numOfEQ + decoded.cores[0].numOfBand + decoded.cores[0].numOfFIR);
    ASSERT_EQ (3u, decoded.records.size());
    EXPECT_TRUE (decoded.records[2].textValue);
}

TEST_F (PembraNetlist, EndWordHoldsTheWritePositionAfterTenWords)
{
    KDSPPembraNetlist netlist;
    fillPembra (netlist);

    const auto* bytes = netlistBytes (netlist);
    // The last four bytes of a block hold its write position, high byte first and followed by two
    // zero bytes: 44 = 0x002c for core 0 and 30 = 0x001e for core 1.
    EXPECT_EQ (KImageDecoder::KhexText (bytes + 8188, 4), "00 2c 00 00");
    EXPECT_EQ (44, netlist.KgetNetlistPos (0));
    EXPECT_EQ (KImageDecoder::KhexText (bytes + 8192 + 8188, 4), "00 1e 00 00");
}

TEST_F (PembraNetlist, TextRecordAfterTwoValueRecordsTurnsTheClosingCRIntoASeparator)
{
    KDSPPembraNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));
    ASSERT_TRUE (netlist.KaddNextPresetValueToBuffer ("/DSP/A/1/0/0/0/1", 5));
    ASSERT_TRUE (netlist.KaddNextPresetValueToBuffer ("/DSP/A/1/0/0/0/2", -7));
    ASSERT_TRUE (netlist.KaddNextStringSegmentToBuffer ("/CTL/B/2/0/0/0/0", "on"));

    const juce::String expected ("/DSP/A/1/0/0/0/1:5;/DSP/A/1/0/0/0/2:-7;/CTL/B/2/0/0/0/0:on");
    const auto start = 8192u + 24576u;
    // The records come to 58 characters, and the two closing bytes 00 0d make the text 60 bytes
    // long. With one core the text starts at 8192 + 24576 = 32768, so 32828 bytes are in use.
    EXPECT_EQ ((juce::uint32) expected.length() + 2, netlist.KgetParameterTextLength());
    EXPECT_EQ (start + netlist.KgetParameterTextLength(), netlist.KgetUsedLength());

    const auto* bytes = netlistBytes (netlist) + start;
    EXPECT_EQ (expected, juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), expected.length()));
    // The 0xff after the closing pair shows that nothing was written past the counted length.
    EXPECT_EQ (KImageDecoder::KhexText (bytes + expected.length(), 3), "00 0d ff");
}

TEST_F (PembraNetlist, TextAppendsAreRefusedWithoutTextAreaAndWhenFull)
{
    KDSPPembraNetlist netlist;
    // Without an initialisation there is no text area, and the append must fail instead of
    // writing.
    EXPECT_FALSE (netlist.KaddNextPresetValueToBuffer ("/DSP/A/1/0/0/0/1", 5));
    EXPECT_FALSE (netlist.KaddNextStringSegmentToBuffer ("/CTL/A/1/0/0/0/1", "x"));

    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));
    const juce::String target ("/CTL/" + juce::String::repeatedString ("T", 1000));
    // The 3 stands for the colon after the target and the two closing bytes. The target has 1005
    // characters, so 1005 + 1 + 1047568 + 2 = 1048576.
    const juce::String data (juce::String::repeatedString ("d", 1048576 - target.length() - 3));
    ASSERT_TRUE (netlist.KaddNextStringSegmentToBuffer (target, data)); // exactly fills the 1 MiB
    EXPECT_EQ (1048576u, netlist.KgetParameterTextLength());
    EXPECT_EQ (netlist.KgetBufferSize(), netlist.KgetUsedLength());

    // Even a tiny record is refused now, and the length must stay as it was, since a half-written
    // record would spoil the text already there.
    EXPECT_FALSE (netlist.KaddNextPresetValueToBuffer ("/DSP/A", 1));
    EXPECT_EQ (1048576u, netlist.KgetParameterTextLength());
}

TEST_F (PembraNetlist, StringRecordOfANumberTargetIsWrittenWithAWarning)
{
    KDSPPembraNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));
    // The target prefix leads to a warning only; the record is accepted and the call reports
    // success.
    EXPECT_TRUE (netlist.KaddNextStringSegmentToBuffer ("/DSP/A/1/0/0/0/1", "x"));
    EXPECT_TRUE (log.Kcontains ("KUtility::KaddNextStringSegmentToBuffer: Detected writing non CTL and D_B target as string. Warning this can cause error !!!!"));
}

TEST_F (PembraNetlist, WordsOfACoreStopAtTheEndOfItsOwnBlock)
{
    KDSPPembraNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 2));

    int written = 0;
    while (netlist.KwriteBinaryDataArray (0, 0x1111))
        ++written;

    // Words fit from 24 up to 8188; the next one would reach the block's last two bytes.
    EXPECT_EQ (4083, written);
    // The accepted words end at 8190. The refused one moves the position on to the block size, so
    // it no longer tells where the last word ended.
    EXPECT_EQ (8192, netlist.KgetNetlistPos (0));

    const auto decoded = decodeEntire (netlist);
    // Core 1 starts at 8192, directly behind, so a word too many would show up as its module
    // count.
    EXPECT_EQ (0, decoded.cores[1].numOfModule);
    EXPECT_TRUE (decoded.cores[1].words.empty());
    EXPECT_TRUE (decoded.permIDs.empty());
}

TEST_F (CalvoriaNetlist, CoreTakes2035WordsAndPinsThePositionAtTheEnd)
{
    KDSPCalvoriaNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));

    // The words start behind the 24 header bytes: 24 + 2035 * 2 = 4094.
    for (int i = 0; i < 2035; ++i)
        ASSERT_TRUE (netlist.KwriteBinaryDataArray (0, (juce::uint16) i)) << i;
    EXPECT_EQ (4094, netlist.KgetNetlistPos (0));
    // Words are stored high byte first: 2034 = 0x07f2, so the byte at 4092 is 7.
    EXPECT_EQ (2034 / 256, netlistBytes (netlist)[4092]); // the last word landed at 4092

    EXPECT_FALSE (netlist.KwriteBinaryDataArray (0, 0xabcd));
    // The refusal sets the position to the block size of 4096, while the two bytes at 4094 keep
    // their fill.
    EXPECT_EQ (4096, netlist.KgetNetlistPos (0));
    EXPECT_EQ (0xff, netlistBytes (netlist)[4094]);
}

TEST_F (NetlistHeader, InvalidCoresAreLoggedAndWriteNothing)
{
    KDSPPembraNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));

    struct Case { const char* message; std::function<void()> call; };
    // With one core, index 1 is the first that is out of range. The setters return nothing, so the
    // log line, which ends in the refused number, is the only sign a caller gets. KgetNetlistPos
    // answers 0.
    const Case cases[] = {
        { "KDSPKelvanNetlist::KwriteBinaryDataArray: Invalid core number :1", [&] { EXPECT_FALSE (netlist.KwriteBinaryDataArray (1, 1)); } },
        { "KDSPKelvanNetlist::KgetNetlistPos: Invalid core number :2", [&] { EXPECT_EQ (0, netlist.KgetNetlistPos (2)); } },
        { "KDSPKelvanNetlist::KsetHeaderNumOfModule: Invalid core number :1", [&] { netlist.KsetHeaderNumOfModule (1, 1); } },
        { "KDSPKelvanNetlist::KsetHeaderNumOfAudioIOBuffer: Invalid core number :1", [&] { netlist.KsetHeaderNumOfAudioIOBuffer (1, 1); } },
        { "KDSPKelvanNetlist::KsetHeaderNumOfIOPin: Invalid core number :1", [&] { netlist.KsetHeaderNumOfIOPin (1, 1); } },
        { "KDSPKelvanNetlist::KsetHeaderNumOfIIR: Invalid core number :1", [&] { netlist.KsetHeaderNumOfIIR (1, 1); } },
        { "KDSPKelvanNetlist::KsetHeaderNumOfEQ: Invalid core number :1", [&] { netlist.KsetHeaderNumOfEQ (1, 1); } },
        { "KDSPKelvanNetlist::KsetHeaderNumOfBand: Invalid core number :1", [&] { netlist.KsetHeaderNumOfBand (1, 1); } },
        { "KDSPKelvanNetlist::KsetHeaderNumOfInterCoreAudioBuffer: Invalid core number :1",
          [&] { netlist.KsetHeaderNumOfInterCoreAudioBuffer (1, 1); } },
        { "KDSPKelvanNetlist::KsetHeaderNumOfFIR: Invalid core number :1", [&] { netlist.KsetHeaderNumOfFIR (1, 1); } },
        { "KDSPKelvanNetlist::KsetHeaderNumOfLogicIOBuffer: Invalid core number :1", [&] { netlist.KsetHeaderNumOfLogicIOBuffer (1, 1); } },
        { "KDSPKelvanNetlist::KsetHeaderSamplingRate: Invalid core number :1", [&] { netlist.KsetHeaderSamplingRate (1, 1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        c.call();
        EXPECT_TRUE (log.Kcontains (c.message));
    }

    const auto decoded = decodeEntire (netlist);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    // Index 1 must not fall back to core 0 either: its module count would then read 1.
    EXPECT_EQ (0, decoded.cores[0].numOfModule);
}

TEST_F (NetlistHeader, NetlistWithoutCoresIgnoresCoreWritesSilently)
{
    KDSPPembraNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 0));
    // With no cores at all a word counts as written and nothing is logged, unlike an index past
    // the end of a netlist that has cores.
    EXPECT_TRUE (netlist.KwriteBinaryDataArray (0, 1));
    netlist.KsetHeaderNumOfModule (0, 1);
    netlist.KwriteCoreEndPositions();

    EXPECT_FALSE (log.Kcontains ("Invalid core number"));
    // Only the ID and trigger tables remain: 4096 + 4096 + 16384 = 24576. The core area has size
    // 0, so the perm IDs start at the front of the buffer.
    EXPECT_EQ (24576u, netlist.KgetUsedLength());
    EXPECT_EQ (1073152u, netlist.KgetBufferSize());
    const auto decoded = decodeEntire (netlist);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
}

TEST_F (NetlistHeader, HashCoversTheCoreAreaOnly)
{
    KDSPPembraNetlist netlist;
    fillPembra (netlist);

    const auto hash = netlist.KgenerateHash();
    // 16384 is two core blocks of 8192 bytes; the hash ends where the perm IDs begin.
    EXPECT_EQ (juce::MD5 (netlistBytes (netlist), 16384).toHexString(), hash);
    EXPECT_EQ (hash, netlist.KgetHash());

    // Parameter values and IDs change nothing in the hash; a module word does.
    ASSERT_TRUE (netlist.KaddNextPresetValueToBuffer ("/DSP/PEMGAIN_/10/3/2/0/1", 0));
    ASSERT_TRUE (netlist.KaddPermID (77));
    EXPECT_EQ (hash, netlist.KgenerateHash());
    // The word goes to position 30 of core 1, byte 8222 of the image. That alone changes the hash;
    // the end words are not rewritten in between.
    ASSERT_TRUE (netlist.KwriteBinaryDataArray (1, 1));
    EXPECT_NE (hash, netlist.KgenerateHash());
}

TEST_F (PembraNetlist, ActionTriggerRecordsAreChannelsBelow64)
{
    KDSPPembraNetlist netlist;
    EXPECT_FALSE (netlist.KsetActionTrigger (0, 1, 1)); // no table before initialisation

    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));
    // The record of channel 64 would start at 16384 + 64 * 256 = 32768, where the parameter text
    // of a one-core netlist begins.
    EXPECT_FALSE (netlist.KsetActionTrigger (64, 1, 1));
    ASSERT_TRUE (netlist.KsetActionTrigger (63, 1, 0x0203));

    // One core block, then 8192 bytes for the two ID tables, then 256 bytes per channel. A record
    // opens with the second argument in one byte, followed by the third as 16 bits, high byte
    // first.
    const auto* record = netlistBytes (netlist) + 8192 + 8192 + 63 * 256;
    EXPECT_EQ (KImageDecoder::KhexText (record, 4), "01 02 03 ff");
    const auto decoded = decodeEntire (netlist);
    ASSERT_EQ (1u, decoded.actionTriggers.size());
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
}

TEST_F (PembraNetlist, NetworkTablesTakeIndexes0To63)
{
    KDSPPembraNetlist netlist;
    // These tables take values without an initialisation; they are fetched through their own
    // getters and not as part of the image.
    netlist.KsetNetworkLogicConfig (0, 0x0102030405060708ull, 0x0a0b0c0d);
    netlist.KsetNetworkVoltageConfig (63, 7, 9);

    // The index is signed, so both ends of the range have to be checked.
    for (const auto& [index, message] : { std::pair<int, const char*> { 64, "KDSPPembraNetlist->KsetNetworkLogicConfig: Invalid Index : 64" },
                                          std::pair<int, const char*> { -1, "KDSPPembraNetlist->KsetNetworkLogicConfig: Invalid Index : -1" } })
    {
        netlist.KsetNetworkLogicConfig (index, 1, 1);
        EXPECT_TRUE (log.Kcontains (message));
    }
    netlist.KsetNetworkVoltageConfig (64, 1, 1);
    EXPECT_TRUE (log.Kcontains ("KDSPPembraNetlist->KsetNetworkVoltageConfig: Invalid Index : 64"));

    juce::uint32 size = 0;
    const auto* logic = netlist.KgetNetworkLogicConfig (size);
    // 64 entries of 12 bytes each: a 64-bit value and a 32-bit value, both high byte first.
    EXPECT_EQ (768u, size);
    // The thirteenth byte already belongs to entry 1. It and the 755 after it must be zero, which
    // also shows that the refused indexes wrote nowhere in the table.
    EXPECT_EQ (KImageDecoder::KhexText (logic, 13), "01 02 03 04 05 06 07 08 0a 0b 0c 0d 00");
    EXPECT_EQ (juce::String::repeatedString (" 00", 755).trimStart(), KImageDecoder::KhexText (logic + 13, 755));

    const auto* voltage = netlist.KgetNetworkVoltageConfig (size);
    EXPECT_EQ (768u, size);
    // Index 63 starts at 63 * 12 = 756 and ends exactly at 768.
    EXPECT_EQ (KImageDecoder::KhexText (voltage + 63 * 12, 12), "00 00 00 00 00 00 00 07 00 00 00 09");
}

TEST_F (PembraNetlist, CardConfigurationListHoldsAtMost24Values)
{
    KDSPPembraNetlist netlist;
    juce::Array<juce::uint32> values;
    for (juce::uint32 v = 0; v < 25; ++v)
        values.add (1000 + v);

    // A list is taken whole or not at all: 25 values are over the limit, and the next call claims
    // 3 values but brings 2. Neither leaves a partial list behind.
    netlist.KsetCardConfigList (25, values);
    EXPECT_EQ (0u, netlist.KgetCardConfigCount());
    netlist.KsetCardConfigList (3, { 1, 2 });
    EXPECT_EQ (0u, netlist.KgetCardConfigCount());

    // The count decides, not the array: 25 values are passed and the first 23 are kept.
    netlist.KsetCardConfigList (23, values);
    EXPECT_EQ (23u, netlist.KgetCardConfigCount());
    // This value takes the last free place, index 23. The one after it is dropped without a
    // report, so callers have to compare the count if they need to know.
    netlist.KaddCardConfig (9999999);
    netlist.KaddCardConfig (5);
    EXPECT_EQ (24u, netlist.KgetCardConfigCount());
    EXPECT_EQ (9999999u, netlist.KgetCardConfigList()[23]);

    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));
    // Initialising clears the list, so card values have to be set after it to survive.
    EXPECT_EQ (0u, netlist.KgetCardConfigCount());
    EXPECT_EQ (0u, netlist.KgetCardConfigList()[0]);
}

TEST_F (PembraNetlist, ProtocolDefinitionBlockIsReplacedAndReleased)
{
    KDSPPembraNetlist netlist;
    // The netlist keeps hold of the block it returns, and the caller fills it in place. After the
    // release below the pointer must no longer be used.
    auto* block = netlist.KallocateProtocolDefinitionBuffer (5);
    ASSERT_NE (nullptr, block);
    std::fill (block, block + 5, (juce::uint8) 'x');

    juce::uint32 size = 0;
    EXPECT_EQ (block, netlist.KgetProtocolDefinitionBuffer (size));
    EXPECT_EQ (5u, size);

    netlist.KreleaseProtocolDefinitionBuffer();
    EXPECT_EQ (nullptr, netlist.KgetProtocolDefinitionBuffer (size));
    EXPECT_EQ (0u, size);
}

TEST_F (CalvoriaNetlist, FilledImageDecodesSectionBySection)
{
    KDSPCalvoriaNetlist netlist;
    fillCalvoria (netlist);

    juce::uint32 size = 0;
    const auto* data = netlist.KgetFilledNetlistBuffer (size);
    // A Calvoria image has a fixed size, however little of it is filled, as it has no growing text
    // at its end.
    EXPECT_EQ (65536u, size);
    const auto decoded = KImageDecoder::KdecodeCalvoriaNetlist (data, size);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    KImagesTest::KexpectGolden (decoded.listing, "calvoria_netlist_filled.txt");

    ASSERT_EQ (3u, decoded.parameters.size());
    EXPECT_EQ (100000u, decoded.parameters[2].defaultValue);
    EXPECT_EQ (juce::StringArray ({ "GAIN", "CPU____0" }), decoded.moduleNames);
}

TEST_F (CalvoriaNetlist, EveryParameterTableTakes4094Entries)
{
    using Add = std::function<bool (KDSPCalvoriaNetlist&, juce::uint32)>;
    const std::pair<const char*, Add> tables[] = {
        { "module number", [] (KDSPCalvoriaNetlist& n, juce::uint32 v) { return n.KaddModuleNumber ((juce::uint16) v); } },
        { "channel number", [] (KDSPCalvoriaNetlist& n, juce::uint32 v) { return n.KaddChannelNumber ((juce::uint16) v); } },
        { "aux number", [] (KDSPCalvoriaNetlist& n, juce::uint32 v) { return n.KaddAuxNumber ((juce::uint16) v); } },
        { "parameter number", [] (KDSPCalvoriaNetlist& n, juce::uint32 v) { return n.KaddParameterNumber ((juce::uint16) v); } },
        { "mod type", [] (KDSPCalvoriaNetlist& n, juce::uint32 v) { return n.KaddModType ((juce::uint8) v); } },
        { "default value", [] (KDSPCalvoriaNetlist& n, juce::uint32 v) { return n.KaddDefaultValue (v); } },
    };

    KDSPCalvoriaNetlist netlist;
    for (const auto& [name, add] : tables)
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (add (netlist, 1)); // no buffer yet
    }

    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));
    for (const auto& [name, add] : tables)
    {
        SCOPED_TRACE (name);
        // The remainder keeps the values below 200, so they also fit the one-byte mod type table.
        // The last one is 4093 % 200 = 93 = 0x5d.
        for (juce::uint32 i = 0; i < 4094; ++i)
            ASSERT_TRUE (add (netlist, i % 200)) << i;
        EXPECT_FALSE (add (netlist, 1));
    }

    // The last entries end just before each table's two reserved entries.
    const auto* bytes = netlistBytes (netlist);
    // Each table has room for 4096 entries. The six bytes cover the last module number and both
    // reserved entries; the eight bytes on the next line cover the last default value and the
    // first reserved one.
    EXPECT_EQ (KImageDecoder::KhexText (bytes + 4096 + 2 * 4093, 6), "00 5d ff ff ff ff");
    EXPECT_EQ (KImageDecoder::KhexText (bytes + 40960 + 4 * 4093, 8), "00 00 00 5d ff ff ff ff");
}

TEST_F (CalvoriaNetlist, ModuleNamesAreEightZeroPaddedBytesUntilTheSectionIsFull)
{
    KDSPCalvoriaNetlist netlist;
    EXPECT_FALSE (netlist.KaddModuleName ("GAIN"));
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));

    ASSERT_TRUE (netlist.KaddModuleName ("MIXER"));
    ASSERT_TRUE (netlist.KaddModuleName ("ABCDEFGHIJ"));
    const auto* names = netlistBytes (netlist) + 57344;
    // MIXER is padded with three zero bytes. The ten-letter name is cut after H and fills its
    // place completely, so a reader cannot count on a closing zero.
    EXPECT_EQ (KImageDecoder::KhexText (names, 16), "4d 49 58 45 52 00 00 00 41 42 43 44 45 46 47 48");

    // Two names are in already, so this brings the count to 512. 512 * 8 = 4096 bytes fill the
    // section from 57344 up to 61440.
    for (int i = 2; i < 512; ++i)
        ASSERT_TRUE (netlist.KaddModuleName ("M" + juce::String (i))) << i;
    EXPECT_FALSE (netlist.KaddModuleName ("ONEMORE"));
    EXPECT_EQ (0xff, netlistBytes (netlist)[61440]); // the network section stays untouched
}

TEST_F (CalvoriaNetlist, ParameterEntryNamesAnIdentifier)
{
    KDSPCalvoriaNetlist netlist;
    fillCalvoria (netlist);
    // One entry in each of five tables, behind the three from fillCalvoria, makes up entry 3.
    ASSERT_TRUE (netlist.KaddModuleNumber (0x0102));
    ASSERT_TRUE (netlist.KaddModType (6));
    ASSERT_TRUE (netlist.KaddChannelNumber (0x0307));
    ASSERT_TRUE (netlist.KaddAuxNumber (0x0402));
    ASSERT_TRUE (netlist.KaddParameterNumber (0x0509));
    netlist.KrebuildModuleMaps (65536); // what a load does: the names become known

    KDSPKelvanParameterID id;
    ASSERT_TRUE (netlist.KobtainParamIDFromIndex (0, id));
    EXPECT_EQ (KImagesTest::kDeviceID, id.KgetDevicePhysicalID());
    // Entry 0 holds module number 3. Perm ID 3 is first in its table, and so is GAIN among the
    // names.
    EXPECT_EQ (3, id.KgetModuleID());
    EXPECT_EQ ("GAIN", id.KgetModuleDefinitionName());
    EXPECT_EQ (2, id.KgetModuleType());
    EXPECT_EQ (1, id.KgetParameterNumber());

    // Device ID, channel and aux are left at their defaults here, and the key must still match.
    // KupdateParameterKey comes last, so that it sees all the fields set before it.
    KDSPKelvanParameterID expected;
    expected.KsetModuleID (3);
    expected.KsetModuleDefinitionName ("GAIN");
    expected.KsetModuleType (2);
    expected.KsetParameterNumber (1);
    EXPECT_EQ (expected.KupdateParameterKey(), id.KgetParameterKey());

    // Entry 3 belongs to a module without a recorded name; the 16-bit fields give their low
    // bytes.
    KDSPKelvanParameterID other;
    ASSERT_TRUE (netlist.KobtainParamIDFromIndex (3, other));
    // The module number keeps all 16 bits, whereas channel 0x0307 gives 7, aux 0x0402 gives 2 and
    // parameter 0x0509 gives 9.
    EXPECT_EQ (0x0102, other.KgetModuleID());
    EXPECT_EQ ("", other.KgetModuleDefinitionName());
    EXPECT_EQ (7, other.KgetChannel());
    EXPECT_EQ (2, other.KgetAux());
    EXPECT_EQ (9, other.KgetParameterNumber());
    EXPECT_EQ (6, other.KgetModuleType());
}

TEST_F (CalvoriaNetlist, ParameterEntryOutsideTheTablesIsRefused)
{
    KDSPCalvoriaNetlist netlist;
    fillCalvoria (netlist);
    netlist.KrebuildModuleMaps (65536);
    KDSPKelvanParameterID id;

    // 4093 is the last index the tables can hold, but only three entries are filled. An empty
    // entry is refused quietly, while an index past the tables is also logged. The absence of the
    // message has to be checked before the second call writes it.
    EXPECT_FALSE (netlist.KobtainParamIDFromIndex (4093, id));
    EXPECT_FALSE (log.Kcontains ("KobtainParamIDFromIndex"));

    EXPECT_FALSE (netlist.KobtainParamIDFromIndex (4094, id));
    EXPECT_TRUE (log.Kcontains ("KDSPCalvoriaNetlist->KobtainParamIDFromIndex: Index out of range. Max number of module:2 index:4094"));
}
