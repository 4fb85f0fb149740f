/*
 * Checks what a module writes into a preset image and into a 3rd-party control image. The written
 * buffer is decoded again and compared with expected values worked out by hand. A Calvoria preset
 * value carries no address, just its position, so the order has to match the netlist; a Pembra
 * record carries its own target path. The fixture makes a fresh world for each test, so preset
 * values set in one do not reach another.
 */
#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPCalvoriaPreset.h"
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "compiler/modules/KDSP3rdPartyConfig.h"
#include "compiler/modules/KDSP3rdPartyControlList.h"
#include "compiler/modules/tests/ModuleParameterDataTestWorld.h"
#include "tests/support/KImageDecoder.h"

namespace
{
    using namespace KModuleParameterTest;

    constexpr juce::uint32 presetSentinel = 0x5a5a5a5a;

    // Packs an address into one byte each for module type, channel, aux and parameter, highest
    // first: (1, 255, 0, 5) becomes 0x01ff0005. The arguments must lie within 0 to 255, since a
    // larger one would spill into the byte above.
    juce::uint32 presetKey (int moduleType, int channel, int aux, int parameter)
    {
        return ((juce::uint32) moduleType << 24) | ((juce::uint32) channel << 16) | ((juce::uint32) aux << 8) | (juce::uint32) parameter;
    }

    /** Records the value positions a module writes, without the image's own slot rules. */
    class RecordingCalvoriaPreset : public KDSPCalvoriaPreset
    {
    public:
        using KDSPCalvoriaPreset::KwriteNextPresetValue;

        // Returning true without storing lets the module go on to its next position. The using
        // line above keeps other base overloads of this name visible, which the override would
        // otherwise hide.
        bool KwriteNextPresetValue (juce::uint16 presetID, juce::uint32 value) override
        {
            calls.add (juce::String (presetID) + " " + juce::String ((juce::int32) value));
            return true;
        }

        bool KwriteNextDisabledPresetValue (juce::uint16 presetID) override
        {
            calls.add (juce::String (presetID) + " off");
            return true;
        }

        juce::StringArray calls;
    };

    class ModulePresetDataTest : public ::testing::Test
    {
    protected:
        /** The hardware module on 4 channels, mic-pre limit 3 and logic-out limit 1, with values
            in preset 7 on parameters inside and outside the netlist. */
        std::unique_ptr<KDSPCompilableComponent> hardwareModule (int family)
        {
            auto m = world.module (kHardware, family, 4, 0);
            if (m == nullptr)
                return m;

            // Channels count from 0, so a limit of 3 admits channels 0 to 2, and the Phantom value
            // on channel 3 below gets no place on Calvoria.
            m->KsetHardwareChannelLimits (3, 1);
            EXPECT_TRUE (m->KsetPresetValue (7, 0, 1, 0, 0, 11));   // Phantom, channel 1: in the netlist
            EXPECT_TRUE (m->KsetPresetValue (7, 0, 3, 0, 0, 4));    // Phantom, channel 3: above the mic-pre limit
            EXPECT_TRUE (m->KsetPresetValue (7, 0, 1, 0, 2, 9));    // Pair, channel 1: odd
            // 12.9 reaches both images as 12: it is cut, not rounded to 13.
            EXPECT_TRUE (m->KsetPresetValue (7, 0, 3, 0, 3, 12.9)); // Trim, channel 3
            EXPECT_TRUE (m->KsetPresetValue (7, 0, 0, 0, 4, 5));    // Clip: kept out of presets
            return m;
        }

        KModuleParameterTest::World world;
    };
}

// Of the five values in preset 7, Phantom on channel 1 and Trim on channel 3 appear, at positions
// 5 and 12. The other three take no enabled position, and the mark written after the module lands
// on 14, the number of netlist parameters.
TEST_F (ModulePresetDataTest, CalvoriaValuePositionsNameTheNetlistEntries)
{
    auto m = hardwareModule (0);
    ASSERT_NE (nullptr, m);

    KDSPCalvoriaNetlist::Ptr netlist (new KDSPCalvoriaNetlist());
    ASSERT_TRUE (netlist->KinitializeNetlistHeader (kDeviceID, 1));
    juce::uint32 parameters = 0, meters = 0;
    ASSERT_TRUE (m->KwriteNetlistParam (parameters, meters, netlist.get()));
    juce::uint32 netlistSize = 0;
    const auto* netlistBytes = netlist->KgetEntireNetlistBuffer (netlistSize);
    const auto decodedNetlist = KImageDecoder::KdecodeCalvoriaNetlist (netlistBytes, netlistSize);
    ASSERT_EQ (14u, decodedNetlist.parameters.size());

    struct Case
    {
        juce::uint16 preset;
        // Pairs of position and value. Disabled positions do not show up here, which is why preset
        // 8 lists just the mark.
        std::vector<std::pair<int, juce::uint32>> values;
    };

    // Preset 7 holds values; preset 8 holds none and still takes every position, disabled.
    const Case cases[] = {
        { 7, { { 5, 11u }, { 12, 12u }, { 14, presetSentinel } } },
        { 8, { { 14, presetSentinel } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        KDSPCalvoriaPreset::Ptr preset (new KDSPCalvoriaPreset());
        preset->KinitializePreset (kDeviceID);
        ASSERT_TRUE (preset->KenablePreset (c.preset, "Scene", false));

        ASSERT_TRUE (m->KwritePresetData (c.preset, preset.get()));
        ASSERT_TRUE (preset->KwriteNextPresetValue (c.preset, presetSentinel)); // marks how many positions were taken

        juce::uint32 size = 0;
        const auto* data = preset->KgetFilledPresetBuffer (c.preset, size);
        const auto decoded = KImageDecoder::KdecodeCalvoriaPresetSlot (data, data != nullptr ? size : 0);
        EXPECT_EQ (c.values, decoded.values);
        EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");

        // Each enabled value sits at the netlist entry of its own address.
        for (const auto& [index, value] : c.values)
        {
            // The mark stands at 14, one past the last netlist entry, so looking it up would read
            // outside the list.
            if (value == presetSentinel)
                continue;

            const auto& entry = decodedNetlist.parameters[(size_t) index];
            juce::var stored;
            // Takes the address from the netlist entry and looks it up in the module's own store.
            // Position 12 leads to Trim on channel 3, whose stored 12.9 reads as the integer 12.
            ASSERT_TRUE (m->KgetPreset (c.preset)->KgetValue (presetKey (entry.modType, entry.channel, entry.aux, entry.parameterNumber), stored));
            EXPECT_EQ ((juce::int32) value, KDSPCompilableComponent::KgetValueAsInteger (stored));
        }
    }

    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

// Four of the five values come out here, against two on Calvoria. The last four parts of a target
// are module type, channel, aux and parameter, so 0/3/0/3:12 is Trim on channel 3. As a record
// names its target, a preset without values needs no placeholders and gives no records.
TEST_F (ModulePresetDataTest, PembraSlotsTakeTheStoredValuesOnEveryChannel)
{
    auto m = hardwareModule (1);
    ASSERT_NE (nullptr, m);

    KDSPPembraPreset::Ptr preset (new KDSPPembraPreset());
    preset->KinitializePreset (kDeviceID);
    ASSERT_TRUE (preset->KenablePreset (7, "Scene", false));
    ASSERT_TRUE (preset->KenablePreset (8, "Empty", false));

    ASSERT_TRUE (m->KwritePresetData (7, preset.get()));
    ASSERT_TRUE (m->KwritePresetData (8, preset.get()));

    // Reads one slot back as target:value texts in record order, so the comparison also fixes that
    // order: by channel, then by parameter.
    auto records = [&preset] (juce::uint16 id)
    {
        juce::uint32 size = 0;
        const auto* data = preset->KgetFilledPresetBuffer (id, size);
        const auto decoded = KImageDecoder::KdecodePembraPresetSlot (data, data != nullptr ? size : 0);
        EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
        juce::StringArray texts;
        for (const auto& r : decoded.records)
            texts.add (r.target + ":" + r.value);
        return texts;
    };

    // No hardware limits here, no NO_PRESET parameter, every value in its integer form.
    EXPECT_EQ ((juce::StringArray { "/DSP/HWGATE_0/123/0/1/0/0:11", "/DSP/HWGATE_0/123/0/1/0/2:9",
                                    "/DSP/HWGATE_0/123/0/3/0/0:4", "/DSP/HWGATE_0/123/0/3/0/3:12" }),
               records (7));
    EXPECT_TRUE (records (8).isEmpty());
}

// Preset 200 refuses a value, yet writing it succeeds and takes the same 14 positions, disabled,
// so they still line up with the netlist.
TEST_F (ModulePresetDataTest, PresetNumbersFromTwoHundredHaveNoValues)
{
    auto m = hardwareModule (0);
    ASSERT_NE (nullptr, m);
    EXPECT_FALSE (m->KsetPresetValue (200, 0, 1, 0, 0, 11));

    // KenablePreset is not needed here, as the recording overrides accept whatever preset number
    // they are given.
    RecordingCalvoriaPreset preset;
    ASSERT_TRUE (m->KwritePresetData (200, &preset));
    EXPECT_EQ (14, preset.calls.size());
    for (const auto& call : preset.calls)
        EXPECT_EQ ("200 off", call);

    KTest::KLogCapture caseLog { K_LOG_ERROR };
    EXPECT_FALSE (m->KwritePresetData (7, nullptr));
    EXPECT_TRUE (caseLog.Kcontains ("KDSPCompilableComponent::KwritePresetData: Cannot obtain Module Definition. Preset build failed"));
}

TEST_F (ModulePresetDataTest, ThirdPartyEntriesCarryFlagsRangeAndTarget)
{
    auto m = world.module (kValueTypes, 1, 1, 0);
    ASSERT_NE (nullptr, m);
    // Has to come before the list is created: without a list the image is not needed, so even null
    // succeeds.
    EXPECT_TRUE (m->Kwrite3rdPartyControlConfigData (nullptr)); // no list: nothing to write

    m->KcreateThirdPartyControlList();
    auto* list = m->KgetThirdPartyControlList();
    ASSERT_NE (nullptr, list);
    ASSERT_TRUE (list->KaddConfigCopy (KDSP3rdPartyConfig (presetKey (1, 255, 0, 5), "Peak")));
    ASSERT_TRUE (list->KaddConfigCopy (KDSP3rdPartyConfig (presetKey (0, 255, 0, 2), "Factor")));
    ASSERT_TRUE (list->KaddConfigCopy (KDSP3rdPartyConfig (presetKey (0, 255, 0, 0), "Count")));

    KDSPPembra3rdPartyControlConfig::Ptr pembra (new KDSPPembra3rdPartyControlConfig());
    KDSPCalvoria3rdPartyControlConfig::Ptr calvoria (new KDSPCalvoria3rdPartyControlConfig());
    ASSERT_TRUE (m->Kwrite3rdPartyControlConfigData (pembra.get()));
    ASSERT_TRUE (m->Kwrite3rdPartyControlConfigData (calvoria.get()));

    juce::uint32 pembraSize = 0, calvoriaSize = 0;
    const auto* pembraBytes = pembra->KgetConfigBuffer (pembraSize);
    const auto* calvoriaBytes = calvoria->KgetConfigBuffer (calvoriaSize);
    const auto pembraDecoded = KImageDecoder::KdecodePembra3rdPartyConfig (pembraBytes, pembraSize);
    const auto calvoriaDecoded = KImageDecoder::KdecodeCalvoria3rdPartyConfig (calvoriaBytes, calvoriaSize);
    EXPECT_TRUE (pembraDecoded.problems.isEmpty()) << pembraDecoded.problems.joinIntoString ("\n");
    EXPECT_TRUE (calvoriaDecoded.problems.isEmpty()) << calvoriaDecoded.problems.joinIntoString ("\n");
    ASSERT_EQ (3u, pembraDecoded.records.size());
    ASSERT_EQ (3u, calvoriaDecoded.records.size());

    struct Expected
    {
        const char* name;
        juce::uint8 flags, stringType, decimals;
        juce::uint32 scale;
        juce::int32 minimum, maximum;
        const char* target;
        juce::uint32 parameter;
    };

    // Toggle 1 + type 2 times 4, plus 16 off the meter module type; a value that is not an
    // integer is reached through the block target.
    const Expected expected[] = {
        { "Peak", 9, 3, 0, 1, -10, 20, "/DSP/VALUES_0/122/1/255/0/5", 5 },
        { "Factor", 25, 0, 2, 100, 0, 100, "/D_B/VALUES_0/122/0/255/0/2", 2 },
        { "Count", 16, 0, 0, 1, 0, 1, "/DSP/VALUES_0/122/0/255/0/0", 0 },
    };

    // Worked flags: Peak is 1 + 8 = 9 as a meter, Factor 1 + 8 + 16 = 25, Count 16 alone. The
    // scale follows the decimals as a power of ten: 0 gives 1 and 2 gives 100.
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        // Finds a record by name, so the order in the image does not matter. After a miss it
        // returns an empty record, so the checks below fail by value and the remaining rows still
        // run.
        auto find = [&e] (const KImageDecoder::KThirdPartyConfig& decoded)
        {
            for (const auto& r : decoded.records)
                if (r.name == e.name)
                    return r;
            ADD_FAILURE() << "no record";
            return KImageDecoder::KThirdPartyRecord {};
        };

        const auto p = find (pembraDecoded);
        const auto c = find (calvoriaDecoded);
        for (const auto& r : { p, c })
        {
            EXPECT_EQ (e.flags, r.flags);
            EXPECT_EQ (e.stringType, r.stringType);
            EXPECT_EQ (e.decimals, r.decimals);
            EXPECT_EQ (e.scale, r.scale);
            EXPECT_EQ (e.minimum, r.minimum);
            EXPECT_EQ (e.maximum, r.maximum);
        }

        EXPECT_EQ (juce::String (e.target), p.target);
        EXPECT_EQ (122u, c.moduleID);
        EXPECT_EQ (255u, c.channel);
        EXPECT_EQ (0u, c.aux);
        EXPECT_EQ (e.parameter, c.parameter);
    }

    // A configuration of a parameter the definition lacks fails the image, without a message.
    ASSERT_TRUE (list->KaddConfigCopy (KDSP3rdPartyConfig (presetKey (0, 255, 0, 9), "Gone")));
    // A fresh image, so the result does not depend on what the earlier write left behind. The
    // three known entries are still in the list; the one unknown parameter 9 is enough to make the
    // write return false.
    KDSPCalvoria3rdPartyControlConfig::Ptr again (new KDSPCalvoria3rdPartyControlConfig());
    EXPECT_FALSE (m->Kwrite3rdPartyControlConfigData (again.get()));
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}
