/*
 * Checks what a module leaves in a Calvoria or Pembra netlist, by writing it with
 * KwriteNetlistParam or KwriteActionTriggerParam and decoding the finished buffer again. Modules
 * come from the fixture's World, and a netlist that is to be decoded has its header initialised
 * first. The parameter and meter counters go in by reference and run on from one call to the next.
 * The expected records follow from the World's definitions, the order in which the writer walks
 * channels and auxes, and the current values a test has set.
 */
#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/modules/KDSPActionTriggerCompilableComponent.h"
#include "compiler/modules/tests/ModuleParameterDataTestWorld.h"
#include "tests/support/KImageDecoder.h"

#include <string>

namespace
{
    using namespace KModuleParameterTest;

    // The size goes in as 0 and is filled in by the netlist, so the decoder gets the length that
    // belongs to this buffer.
    KImageDecoder::KCalvoriaNetlist decodeCalvoria (const KDSPCalvoriaNetlist& netlist)
    {
        juce::uint32 size = 0;
        const auto* data = netlist.KgetEntireNetlistBuffer (size);
        return KImageDecoder::KdecodeCalvoriaNetlist (data, size);
    }

    // The decoder is told the number of cores as well, which comes from the netlist object and not
    // from the buffer.
    KImageDecoder::KPembraNetlist decodePembra (const KDSPPembraNetlist& netlist)
    {
        juce::uint32 size = 0;
        const auto* data = netlist.KgetEntireNetlistBuffer (size);
        return KImageDecoder::KdecodePembraNetlist (data, size, (int) netlist.KgetCoreCount());
    }

    /** A Calvoria parameter entry as "module type/channel/aux/parameter=value". */
    juce::StringArray entries (const KImageDecoder::KCalvoriaNetlist& decoded, juce::uint16 moduleID)
    {
        juce::StringArray texts;
        for (const auto& p : decoded.parameters)
        {
            // A record of another module fails the test but is still listed, so the comparison
            // that follows shows where it stood.
            EXPECT_EQ (moduleID, p.moduleNumber);
            // The cast reads the stored value as signed, so a default of -3 is listed as "-3" and
            // not as a large positive number.
            texts.add (juce::String (p.modType) + "/" + juce::String (p.channel) + "/" + juce::String (p.aux) + "/"
                       + juce::String (p.parameterNumber) + "=" + juce::String ((juce::int32) p.defaultValue));
        }
        return texts;
    }

    class ModuleNetlistParamTest : public ::testing::Test
    {
    protected:
        // Both headers are made ready before a test body runs. The checks are EXPECT because
        // ASSERT returns from the function, which a constructor does not allow.
        ModuleNetlistParamTest()
        {
            EXPECT_TRUE (calvoria->KinitializeNetlistHeader (kDeviceID, 1));
            EXPECT_TRUE (pembra->KinitializeNetlistHeader (kDeviceID, 1));
        }

        // Declared first, so it is built before the netlists and destroyed after them. Its log
        // gathers the messages that the tests count.
        KModuleParameterTest::World world;
        KDSPCalvoriaNetlist::Ptr calvoria { new KDSPCalvoriaNetlist() };
        KDSPPembraNetlist::Ptr pembra { new KDSPPembraNetlist() };
        // Both start at 0 for each test. A record of module type 1 counts as a meter in addition
        // to counting as a parameter.
        juce::uint32 parameters = 0;
        juce::uint32 meters = 0;
    };
}

// Covers the duplicate policies of one definition. CHANNEL_AUX gives a record per channel and aux,
// CHANNEL one per channel, MODULE a single one, and AUX_CHNL0 one per aux under channel 0.
TEST_F (ModuleNetlistParamTest, CalvoriaRecordsFollowTheDuplicatePoliciesInWalkOrder)
{
    // 4 inputs and 3 outputs: channels 0-3, then the module pass; aux 0-2 each time.
    auto mixer = world.module (kMixer, 0, 4, 3);
    ASSERT_NE (nullptr, mixer);
    mixer->KsetDynamicID (4096 + 9);
    // The key bytes are module type, channel, aux and parameter, in the order that entries()
    // prints them. This one replaces the default -3 at channel 2, aux 1.
    ASSERT_TRUE (mixer->KsetCurrentValueByKeyBytes (0, 2, 1, 1, 1.75)); // truncated to 1
    // Channel 255 is the key of a value that belongs to the whole module. The fraction is dropped
    // towards zero, so -2.5 gives -2 and not -3.
    ASSERT_TRUE (mixer->KsetCurrentValueByKeyBytes (0, 255, 0, 0, -2.5)); // truncated to -2

    ASSERT_TRUE (mixer->KwriteNetlistParam (parameters, meters, calvoria.get()));

    juce::StringArray expected;
    for (int channel = 0; channel < 4; ++channel)
        for (int aux = 0; aux < 3; ++aux)
        {
            expected.add ("0/" + juce::String (channel) + "/" + juce::String (aux) + "/1=" + (channel == 2 && aux == 1 ? "1" : "-3"));
            // The per-channel Level record comes within the aux loop, right after parameter 1 at
            // aux 0. Channel 0 thus reads 0/0/0/1, 1/0/0/5, 0/0/1/1, 0/0/2/1.
            if (aux == 0)
                expected.add ("1/" + juce::String (channel) + "/0/5=-1000");
        }

    // The module pass comes after the last channel. Parameter 3 (policy NONE) and parameter 4
    // (NON_CURRENT_VALUE_PARAM) are absent from the list, because neither gets a record.
    expected.addArray ({ "0/255/0/0=-2", "0/0/0/2=7", "0/0/1/2=7", "0/0/2/2=7" });

    const auto decoded = decodeCalvoria (*calvoria);
    EXPECT_EQ (expected, entries (decoded, 121));
    EXPECT_EQ (20u, parameters); // 12 CHANNEL_AUX + 4 meters + 1 MODULE + 3 AUX_CHNL0
    // The four Level records, one per input channel, are counted here and also among the 20
    // parameters.
    EXPECT_EQ (4u, meters);
    EXPECT_EQ (std::vector<juce::uint16> { 121 }, decoded.permIDs);
    EXPECT_EQ (std::vector<juce::uint16> { 4096 + 9 }, decoded.dynamicIDs);
    EXPECT_EQ (juce::StringArray { "MIXER__0" }, decoded.moduleNames);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (ModuleNetlistParamTest, DefaultsAreWrittenWhereTheModuleHasNoCurrentValue)
{
    auto mixer = world.module (kMixer, 0, 1, 1);
    ASSERT_NE (nullptr, mixer);
    // With the list gone the writer has no current value to find and takes DEFAULT from the
    // definition, so Master is written as 5.
    mixer->KdeleteCurrentValueList();

    ASSERT_TRUE (mixer->KwriteNetlistParam (parameters, meters, calvoria.get()));
    EXPECT_EQ ((juce::StringArray { "0/0/0/1=-3", "1/0/0/5=-1000", "0/255/0/0=5", "0/0/0/2=7" }), entries (decodeCalvoria (*calvoria), 121));
}

// A target is made of the prefix, module name, module ID, module type, channel, aux and parameter.
// Integers lose their fraction here too, so 12.9 becomes 12.
TEST_F (ModuleNetlistParamTest, PembraRecordsAreTextByValueType)
{
    auto values = world.module (kValueTypes, 1, 1, 0);
    ASSERT_NE (nullptr, values);
    ASSERT_TRUE (values->KsetCurrentValueByKeyBytes (0, 255, 0, 0, 12.9));

    ASSERT_TRUE (values->KwriteNetlistParam (parameters, meters, pembra.get()));

    const auto decoded = decodePembra (*pembra);
    juce::StringArray records;
    for (const auto& r : decoded.records)
        records.add (r.target + ":" + r.value);

    // Integers as numbers; the binary value through the block target; an empty text as " ".
    EXPECT_EQ ((juce::StringArray { "/DSP/VALUES_0/122/0/255/0/0:12", "/DSP/VALUES_0/122/0/255/0/1: ",
                                    "/DSP/VALUES_0/122/0/255/0/2:1.5", "/D_B/VALUES_0/122/0/255/0/3: ",
                                    "/DSP/VALUES_0/122/0/255/0/4:1", "/DSP/VALUES_0/122/1/255/0/5:0" }),
               records);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");

    // Every value that is not an integer is a text segment closed by a zero byte, whatever
    // its target; the text writer warns of those on "/DSP/".
    using namespace std::string_literals;
    // The raw text is searched as well as the decoded records, as the closing zero bytes do not
    // show in the decoded values.
    juce::uint32 size = 0;
    const auto* text = pembra->KgetEntireNetlistBuffer (size) + KDSPPembraNetlist::kCoreBlockSize + KDSPPembraNetlist::kParameterTextOffset;
    // Comparing as hex keeps the zero bytes visible. The bytes are set apart by spaces, so a match
    // cannot begin in the middle of one.
    const auto area = KImageDecoder::KhexText (text, pembra->KgetParameterTextLength());
    // The s suffix keeps the full length of each literal. Built from a plain char pointer, the
    // string would end at the first zero byte and lose the semicolon.
    for (const auto& record : { "/0/1: \0;"s, "/0/2:1.5\0;"s, "/0/3: \0;"s, "/0/4:1\0;"s })
        EXPECT_TRUE (area.contains (KImageDecoder::KhexText (record.data(), record.size()))) << record;
    // Label, Factor and Enabled are the three non-integer values on "/DSP/". Table goes to "/D_B/"
    // and adds no message.
    EXPECT_EQ (3, world.log.KgetMessages().size()) << world.log.KgetText();
    EXPECT_EQ (std::vector<juce::uint16> { 122 }, decoded.permIDs);
    EXPECT_EQ (6u, parameters);
    EXPECT_EQ (1u, meters);
}

TEST_F (ModuleNetlistParamTest, HardwareChannelLimitsGateTheirParameters)
{
    auto hardware = world.module (kHardware, 0, 4, 0);
    ASSERT_NE (nullptr, hardware);
    // The first limit is for mic-pre and USB parameters, the second for logic outputs. Trim and
    // Clip carry neither flag and appear on all four channels, which gives 3 + 1 + 2 + 4 + 4 = 14
    // records.
    hardware->KsetHardwareChannelLimits (3, 1);

    ASSERT_TRUE (hardware->KwriteNetlistParam (parameters, meters, calvoria.get()));

    // Mic-pre below 3, logic-out below 1, USB on even channels below 3.
    EXPECT_EQ ((juce::StringArray { "0/0/0/0=0", "0/0/0/1=0", "0/0/0/2=0", "0/0/0/3=0", "0/0/0/4=0",
                                    "0/1/0/0=0", "0/1/0/3=0", "0/1/0/4=0",
                                    "0/2/0/0=0", "0/2/0/2=0", "0/2/0/3=0", "0/2/0/4=0",
                                    "0/3/0/3=0", "0/3/0/4=0" }),
               entries (decodeCalvoria (*calvoria), 123));
}

// The parameter counter is raised and checked before the meter counter. A call that fails on
// parameters therefore leaves meters at 0, while one that fails on meters has already raised
// parameters to 1.
TEST_F (ModuleNetlistParamTest, CountersStopAtTheFamilyLimits)
{
    struct Case
    {
        const char* what;
        // 0 makes a Calvoria module and netlist, 1 a Pembra pair.
        int family;
        juce::uint32 parameters, meters;
        bool result;
        juce::uint32 parametersAfter, metersAfter;
    };

    // A failing call leaves its counter one past the value that passed.
    const Case cases[] = {
        { "Calvoria at 4094 parameters", 0, 4094, 0, true, 4095, 1 },
        { "Calvoria at 4095 parameters", 0, 4095, 0, false, 4096, 0 },
        { "Calvoria at 1024 meters", 0, 0, 1024, true, 1, 1025 },
        { "Calvoria at 1025 meters", 0, 0, 1025, false, 1, 1026 },
        { "Pembra reaching 16385 parameters", 1, 16384, 0, true, 16385, 1 },
        { "Pembra at 16385 parameters", 1, 16385, 0, false, 16386, 0 },
        { "Pembra at 2049 meters", 1, 0, 2049, false, 1, 2050 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto meter = world.module (kMeter, c.family, 1, 0);
        ASSERT_NE (nullptr, meter);
        // The cast gives both branches of the conditional a common base type; the two netlist
        // classes would not convert to each other. A new netlist per case means that the counters
        // alone decide the result.
        KDSPKelvanNetlist::Ptr netlist (c.family == 0 ? (KDSPKelvanNetlist*) new KDSPCalvoriaNetlist() : new KDSPPembraNetlist());
        ASSERT_TRUE (netlist->KinitializeNetlistHeader (kDeviceID, 1));

        // Copies, because the call changes its arguments and the cases are const.
        juce::uint32 p = c.parameters, m = c.meters;
        EXPECT_EQ (c.result, meter->KwriteNetlistParam (p, m, netlist.get()));
        EXPECT_EQ (c.parametersAfter, p);
        EXPECT_EQ (c.metersAfter, m);
    }

    // Reaching a limit is told by the return value alone, for the cases that fail as well.
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

// The counters are still 0, so the failure comes from the netlist's own storage. Filling the aux
// numbers up to kMaxParameters is enough to leave no place for the meter's single parameter.
TEST_F (ModuleNetlistParamTest, AFullCalvoriaSectionFailsWithoutAMessage)
{
    for (int i = 0; i < (int) KDSPCalvoriaNetlist::kMaxParameters; ++i)
        ASSERT_TRUE (calvoria->KaddAuxNumber (0));

    auto meter = world.module (kMeter, 0, 1, 0);
    ASSERT_NE (nullptr, meter);
    EXPECT_FALSE (meter->KwriteNetlistParam (parameters, meters, calvoria.get()));
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

// The netlist type is looked at when a parameter is to be written. A module with no parameter to
// write therefore succeeds even with DSP_TYPE 2, and its ID is still recorded.
TEST_F (ModuleNetlistParamTest, ModulesWithoutAMatchingNetlistFailAtTheirFirstParameter)
{
    struct Case
    {
        const char* what;
        int objectID, family;
        bool pembraNetlist;
        bool result;
    };

    const Case cases[] = {
        { "unknown DSP_TYPE with a module parameter", kMixer, 2, false, false },
        { "unknown DSP_TYPE without a selected parameter", kChannelOnly, 2, false, true },
        { "Calvoria module into a Pembra netlist", kMixer, 0, true, false },
        { "Pembra module into a Calvoria netlist", kMixer, 1, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A capture of its own for each case, so that the message count below does not include
        // those of earlier cases.
        KTest::KLogCapture caseLog { K_LOG_ERROR };
        auto m = world.module (c.objectID, c.family, 2, 0);
        ASSERT_NE (nullptr, m);
        KDSPKelvanNetlist::Ptr netlist (c.pembraNetlist ? (KDSPKelvanNetlist*) new KDSPPembraNetlist() : new KDSPCalvoriaNetlist());
        ASSERT_TRUE (netlist->KinitializeNetlistHeader (kDeviceID, 1));

        EXPECT_EQ (c.result, m->KwriteNetlistParam (parameters, meters, netlist.get()));
        EXPECT_EQ (c.result ? 0 : 1, caseLog.KgetMessages().size()) << caseLog.KgetText();
        EXPECT_EQ (! c.result, caseLog.Kcontains ("KDSPCompilableComponent::KwriteNetlistParam: Cannot determine what netlist to write to"));
        // A failed module leaves no ID behind, while the one that succeeds adds exactly one.
        EXPECT_EQ (c.result ? 1 : 0, (int) netlist->KgetPermIDCount());
    }

    KTest::KLogCapture caseLog { K_LOG_ERROR };
    auto mixer = world.module (kMixer, 0, 1, 0);
    // A null netlist is refused with a different message from that of a netlist of the wrong type.
    EXPECT_FALSE (mixer->KwriteNetlistParam (parameters, meters, nullptr));
    EXPECT_TRUE (caseLog.Kcontains ("KDSPCompilableComponent::KwriteNetlistParam: Cannot obtain Module Definition. Netlist build failed"));
}

// Names lie side by side in fields of eight bytes. SHORT is filled up with three zeros, and
// LONGNAME10 loses its last two characters, which leaves LONGNAME with no closing zero.
TEST_F (ModuleNetlistParamTest, ModuleNamesArePaddedOrCutToEightBytes)
{
    auto shortName = world.module (kShortName, 0, 1, 0);
    auto longName = world.module (kLongName, 0, 1, 0);
    ASSERT_NE (nullptr, shortName);
    ASSERT_NE (nullptr, longName);

    ASSERT_TRUE (shortName->KwriteNetlistParam (parameters, meters, calvoria.get()));
    ASSERT_TRUE (longName->KwriteNetlistParam (parameters, meters, calvoria.get()));

    juce::uint32 size = 0;
    const auto* bytes = calvoria->KgetEntireNetlistBuffer (size) + KDSPCalvoriaNetlist::kModuleNameSection;
    EXPECT_EQ ("53 48 4f 52 54 00 00 00 4c 4f 4e 47 4e 41 4d 45", KImageDecoder::KhexText (bytes, 16));
    // These two definitions have no parameters, yet both modules get a name and an ID.
    EXPECT_EQ (0u, parameters);

    const auto decoded = decodeCalvoria (*calvoria);
    EXPECT_EQ ((std::vector<juce::uint16> { 125, 126 }), decoded.permIDs);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
}

// The highest channel that can be written is 63. Having more channels does no harm by itself; the
// call fails when a channel above 63 is enabled.
TEST_F (ModuleNetlistParamTest, ActionTriggersOfEnabledChannelsFillTheirRecords)
{
    struct Case
    {
        const char* what;
        int channels;
        int enabledChannel;
        bool result;
    };

    const Case cases[] = {
        { "channel 63 enabled", 64, 63, true },
        { "channel 64 enabled", 65, 64, false },
        { "channel 64 present but not enabled", 65, -1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::unique_ptr<KDSPCompilableComponent> loaded (world.module (kActionTrigger, 1, c.channels, 0).release());
        // A borrowed pointer; loaded keeps ownership to the end of the pass.
        auto* cpu = dynamic_cast<KDSPActionTriggerCompilableComponent*> (loaded.get());
        ASSERT_NE (nullptr, cpu);
        KDSPPembraNetlist::Ptr netlist (new KDSPPembraNetlist());
        ASSERT_TRUE (netlist->KinitializeNetlistHeader (kDeviceID, 1));

        for (int channel = 0; channel < c.channels; ++channel)
        {
            // Channel 2 is enabled in each case, so there is a record ahead of the one being
            // tested and the result shows whether it survives a failure.
            ASSERT_TRUE (cpu->KsetCurrentValueByKeyBytes (7, (juce::uint8) channel, 0, 7, channel == c.enabledChannel || channel == 2 ? 1 : 0));
            // Disabled channels get a value too, and since it contains the channel number (channel
            // 63 holds 1063), a record filled from the wrong channel would show.
            ASSERT_TRUE (cpu->KsetCurrentValueByKeyBytes (7, (juce::uint8) channel, 0, 8, 1000 + channel));
        }

        EXPECT_EQ (c.result, cpu->KwriteActionTriggerParam (netlist.get()));

        const auto decoded = decodePembra (*netlist);
        std::vector<int> written;
        for (const auto& trigger : decoded.actionTriggers)
        {
            written.push_back (trigger.channel);
            EXPECT_EQ (1, trigger.enable);
            EXPECT_EQ (1000 + trigger.channel, trigger.value);
        }

        // Channels are written in rising order, so when channel 64 fails the record of channel 2
        // is already in place and stays there.
        std::vector<int> expected { 2 };
        if (c.result && c.enabledChannel >= 0)
            expected.push_back (c.enabledChannel);
        EXPECT_EQ (expected, written);
        EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    }

    auto cpu = world.module (kActionTrigger, 1, 1, 0);
    KDSPCalvoriaNetlist::Ptr other (new KDSPCalvoriaNetlist());
    // Action triggers go into Pembra netlists, so a Calvoria one is refused. Casting to a
    // reference throws if the module has another type, where a pointer cast would give null.
    EXPECT_FALSE (dynamic_cast<KDSPActionTriggerCompilableComponent&> (*cpu).KwriteActionTriggerParam (other.get()));
}
