/*
 * Exercises the list of third-party control configurations: adding, renaming, removing, ordering,
 * saving, loading and cloning. KsetConfig and the removal calls work on three things together,
 * namely the list, a registry of names and a count, the last two passed in by the caller to stand
 * for the whole device. The tests check that these stay in step, also after a refused call.
 * Loading and cloning are checked mostly by comparing saved text, which shows limit, entries and
 * order at once.
 */
#include "compiler/modules/KDSP3rdPartyControlList.h"
#include "compiler/modules/tests/DSPModuleTestWorld.h"
#include "dsp/KUniqueName.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

namespace
{
    using KDSPModuleTest::key;

    // kaddConfig, KaddConfigCopy and the loading of a duplicate key are all expected to log this
    // same text.
    const char* const addError = "KDSP3rdPartyControlList::kaddConfig: Error adding 3rd party config to list";

    class ThirdPartyControlListTest : public ::testing::Test
    {
    protected:
        ThirdPartyControlListTest()
        {
            // The lists made inside the tests repeat these two steps, because their saved XML must
            // carry the same DEF_ID as this one.
            list.KobjectInitialize();
            list.KsetObjectID (230003);
        }

        juce::Array<juce::uint32> keysInOrder() const
        {
            juce::Array<juce::uint32> keys;
            for (auto* config : list.KgetConfigsInOrder())
                keys.add (config->KgetKey());
            return keys;
        }

        // The result of KgetConfigName is dropped, so an absent key and an entry without a name
        // both give an empty string. Use KhasConfig to tell them apart.
        juce::String nameOf (juce::uint32 k) const
        {
            juce::String name;
            list.KgetConfigName (k, name);
            return name;
        }

        KDSPModuleTest::World world;
        KDSP3rdPartyControlList list;
        // Registry and count belong to the device rather than to the list, so a test can change
        // them directly to imitate other modules.
        KUniqueName registry;
        int deviceCount = 0;
    };
}

TEST_F (ThirdPartyControlListTest, AKeyHoldsOneConfiguration)
{
    ASSERT_TRUE (list.KsetConfig (key (0, 1, 0, 2), "Zone 1 Mute", registry, deviceCount));

    // These adding calls take neither registry nor count; a duplicate key or a null pointer is
    // refused by the list itself.
    EXPECT_FALSE (list.kaddConfig (std::make_unique<KDSP3rdPartyConfig> (key (0, 1, 0, 2), "Intruder")));
    EXPECT_FALSE (list.KaddConfigCopy (KDSP3rdPartyConfig (key (0, 1, 0, 2), "Copy")));
    EXPECT_FALSE (list.kaddConfig (nullptr));
    EXPECT_EQ (juce::StringArray ({ addError, addError, addError }), world.log.KgetMessages());

    EXPECT_EQ (1, list.KgetNumberOfConfig());
    EXPECT_EQ ("Zone 1 Mute", nameOf (key (0, 1, 0, 2)));

    // Equal key and name are not enough: removal goes by the object's identity, so this separate
    // object must not take out the stored entry.
    KDSP3rdPartyConfig stranger (key (0, 1, 0, 2), "Zone 1 Mute");
    EXPECT_FALSE (list.kremoveConfig (&stranger));
    EXPECT_FALSE (list.kremoveConfig (nullptr));
    EXPECT_TRUE (world.log.Kcontains ("KDSP3rdPartyControlList::kremoveConfig: Error removing 3rd party config from list"));
    EXPECT_TRUE (list.KhasConfig (key (0, 1, 0, 2)));
}

TEST_F (ThirdPartyControlListTest, NamesAreUniqueInTheDeviceAndRenamesKeepTheRegistryInStep)
{
    ASSERT_TRUE (list.KsetConfig (key (0, 0, 0, 1), "Lobby Mute", registry, deviceCount));
    ASSERT_TRUE (list.KsetConfig (key (0, 0, 0, 2), "Lobby Trim", registry, deviceCount));
    // Registered directly, so the name is taken while the count stays at 2.
    registry.KaddName ("Bar Level"); // a name of another module of the device
    EXPECT_EQ (2, deviceCount);

    struct Case { juce::uint32 k; const char* name; bool accepted; const char* nameAfter; int countAfter; };
    // The rows share state and must run in this order. The fourth renames Lobby Mute to Lobby Off,
    // and that frees the name which the fifth gives to a new key, raising the count to 3.
    const Case cases[] = {
        { key (0, 0, 0, 1), "Bar Level", false, "Lobby Mute", 2 },  // used elsewhere in the device
        { key (0, 0, 0, 1), "LOBBY TRIM", false, "Lobby Mute", 2 }, // letter case does not set names apart
        { key (0, 0, 0, 3), "bar level", false, "", 2 },
        { key (0, 0, 0, 1), "Lobby Off", true, "Lobby Off", 2 },
        { key (0, 0, 0, 3), "Lobby Mute", true, "Lobby Mute", 3 },   // the old name was released
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.accepted, list.KsetConfig (c.k, c.name, registry, deviceCount));
        EXPECT_EQ (juce::String (c.nameAfter), nameOf (c.k));
        EXPECT_EQ (c.countAfter, deviceCount);
    }

    EXPECT_TRUE (registry.KhasName ("Lobby Off"));
    EXPECT_TRUE (registry.KhasName ("Lobby Mute"));

    // Renaming to its own name succeeds without asking the registry.
    registry.KremoveName ("Lobby Off");
    // The name was taken out of the registry first to make the shortcut visible: had the call
    // registered it again, the next check would find it.
    EXPECT_TRUE (list.KsetConfig (key (0, 0, 0, 1), "Lobby Off", registry, deviceCount));
    EXPECT_FALSE (registry.KhasName ("Lobby Off"));
    // A name that is already taken is an ordinary refusal, reported by the return value and not as
    // an error in the log.
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (ThirdPartyControlListTest, AFullDeviceRefusesNewConfigurationsButNotRenames)
{
    ASSERT_TRUE (list.KsetConfig (key (0, 0, 0, 1), "Gain 1", registry, deviceCount));
    // The list holds one entry, yet the limit, 100 by default, is compared with the device's
    // count.
    deviceCount = 100;

    EXPECT_FALSE (list.KsetConfig (key (0, 0, 0, 2), "Gain 2", registry, deviceCount));
    EXPECT_FALSE (list.KhasConfig (key (0, 0, 0, 2)));
    // A refused configuration must not leave its name reserved, or the later attempt with the same
    // name would fail.
    EXPECT_FALSE (registry.KhasName ("Gain 2"));

    // A rename adds no entry, so it passes at the limit and leaves the count at 100.
    EXPECT_TRUE (list.KsetConfig (key (0, 0, 0, 1), "Main Gain", registry, deviceCount));
    EXPECT_EQ (100, deviceCount);

    list.KsetMaxConfig (1000);
    EXPECT_TRUE (list.KsetConfig (key (0, 0, 0, 2), "Gain 2", registry, deviceCount));
    EXPECT_EQ (101, deviceCount);
}

TEST_F (ThirdPartyControlListTest, RemovalsGiveBackNamesAndCountsButNeverBelowZero)
{
    ASSERT_TRUE (list.KsetConfig (key (0, 0, 0, 1), "A", registry, deviceCount));
    ASSERT_TRUE (list.KsetConfig (key (0, 1, 0, 1), "B", registry, deviceCount));
    ASSERT_TRUE (list.KsetConfig (key (0, 2, 0, 1), "C", registry, deviceCount));

    // An unknown key is refused and must not lower the count.
    EXPECT_FALSE (list.KremoveConfigByKey (key (0, 9, 0, 1), registry, deviceCount));
    EXPECT_EQ (3, deviceCount);

    EXPECT_TRUE (list.KremoveConfigByKey (key (0, 1, 0, 1), registry, deviceCount));
    EXPECT_FALSE (registry.KhasName ("B"));
    EXPECT_EQ (2, deviceCount);

    // Two entries, A and C, remain. Subtracting 2 from 1 would go negative, so the result has to
    // be held at 0 while both names are still released.
    deviceCount = 1; // a count that lost step with the lists stops at 0
    EXPECT_TRUE (list.KremoveAllConfig (registry, deviceCount));
    EXPECT_EQ (0, deviceCount);
    EXPECT_TRUE (list.KisEmpty());
    EXPECT_FALSE (registry.KhasName ("A"));
    EXPECT_FALSE (registry.KhasName ("C"));
}

// Needs the raised limit, since 152 entries exceed the default of 100. The order matters because
// saving writes the entries in it.
TEST_F (ThirdPartyControlListTest, ConfigurationsKeepTheFrameworkMapOrderAcrossAGrowth)
{
    // Keys 0, 202 and 404 share the first slot of 101 and of 202 slots. A new key goes to the
    // front of its slot's chain; the growth at the 152nd entry moves each chain over front
    // first, each entry to the front of its new chain, which turns the chain round.
    list.KsetMaxConfig (1000);
    juce::Array<juce::uint32> keys { 0, 202, 404 };
    // Three keys and 148 fillers make 151 entries, one short of the growth. Filler 101 also falls
    // into slot 0 of 101.
    for (juce::uint32 filler = 1; filler <= 148; ++filler)
        keys.add (filler);

    for (auto k : keys)
        ASSERT_TRUE (list.KsetConfig (k, "k" + juce::String (k), registry, deviceCount));

    auto before = keysInOrder();
    // Keeps the first six keys; JUCE cuts a range that runs past the end of the array.
    before.removeRange (6, before.size());
    // Slot 0 received 0, 202, 404 and then 101, each at the front, so it reads 101, 404, 202, 0.
    // Slot 1 received 1 and then 102.
    EXPECT_EQ (juce::Array<juce::uint32> ({ 101, 404, 202, 0, 102, 1 }), before);

    ASSERT_TRUE (list.KsetConfig (149, "k149", registry, deviceCount));
    auto after = keysInOrder();
    EXPECT_EQ (152, after.size());
    after.removeRange (6, after.size());
    // With 202 slots, 101 moves to slot 101 and 102 to slot 102. The chain 404, 202, 0 is turned
    // round to 0, 202, 404, and slots 1, 2 and 3 hold one key each.
    EXPECT_EQ (juce::Array<juce::uint32> ({ 0, 202, 404, 1, 2, 3 }), after);

    // The saved list names them in the same order.
    auto element = KTest::KparseXML (KDSPModuleTest::saved (list));
    ASSERT_NE (nullptr, element);
    juce::StringArray savedNames;
    for (auto* child : element->getChildWithTagNameIterator ("DSP_3RD_PARTY"))
        savedNames.add (child->getStringAttribute ("N"));

    juce::StringArray expectedNames;
    for (auto k : keysInOrder())
        expectedNames.add ("k" + juce::String (k));
    EXPECT_EQ (expectedNames, savedNames);
}

TEST_F (ThirdPartyControlListTest, ElementWithEscapedNamesRoundTrips)
{
    list.KsetMaxConfig (1000);
    ASSERT_TRUE (list.KsetConfig (key (0, 1, 0, 2), "Stage \"A\" & <B>", registry, deviceCount));
    // The four parts of a key come out as MT, C, A and P, so this one is saved as 1, 255, 3 and 7.
    ASSERT_TRUE (list.KsetConfig (key (1, 255, 3, 7), "Level's", registry, deviceCount));

    // The two names together cover the five characters that XML escapes: both quotes, ampersand
    // and the angle brackets.
    const juce::String golden = "\n<DSP_3RDPARTY_LIST DEF_ID=\"230003\" MAX_CONFIG=\"1000\">"
                                "\n<DSP_3RD_PARTY MT=\"0\" C=\"1\" A=\"0\" P=\"2\" N=\"Stage &quot;A&quot; &amp; &lt;B&gt;\"></DSP_3RD_PARTY>"
                                "\n<DSP_3RD_PARTY MT=\"1\" C=\"255\" A=\"3\" P=\"7\" N=\"Level&apos;s\"></DSP_3RD_PARTY>"
                                "\n</DSP_3RDPARTY_LIST>";
    EXPECT_EQ (golden, KDSPModuleTest::saved (list));

    KTest::KTemporaryFolder folder;
    const auto file = folder.KgetFolder().getChildFile ("list.xml");
    ASSERT_TRUE (file.replaceWithText (golden.trimStart()));
    juce::String diagnostics;
    const auto lint = KTest::KcheckWithXmllint (file, diagnostics);
    // Fails on a malformed verdict alone; whatever else the check returns is accepted.
    EXPECT_NE (KTest::KXmlLintResult::malformed, lint) << diagnostics;

    KDSP3rdPartyControlList copy;
    copy.KobjectInitialize();
    copy.KsetObjectID (230003);
    auto element = KTest::KparseXML (golden);
    ASSERT_NE (nullptr, element);
    ASSERT_TRUE (copy.KloadXML (*element));
    // Saving the loaded copy must give the same text again, which covers the limit, the unescaped
    // names and the order.
    EXPECT_EQ (golden, KDSPModuleTest::saved (copy));

    KTest::KexpectEveryFailedWriteFails (golden, [&] (juce::OutputStream& stream) { return list.KsaveXML (stream, 1, 0, 0); });
}

TEST_F (ThirdPartyControlListTest, LoadingAcceptsBothAddressFormsAndDropsASecondEntryOfAKey)
{
    // The second entry spells out the same key as the first, in the long form, and is dropped. The
    // third has no name but is kept, and OTHER is skipped for its tag.
    auto element = KTest::KparseXML (R"(<DSP_3RDPARTY_LIST DEF_ID="230003">
        <DSP_3RD_PARTY MT="0" C="2" A="0" P="1" N="First"/>
        <DSP_3RD_PARTY MOD_DEF_NAME="GAIN___0" MOD_TYPE="0" CHNL_ID="2" AUX_ID="0" PARAM_ID="1" N="Second"/>
        <DSP_3RD_PARTY MOD_DEF_NAME="GAIN___0" MOD_TYPE="0" CHNL_ID="3" AUX_ID="1" PARAM_ID="0"/>
        <OTHER MT="0" C="4" A="0" P="1" N="Ignored"/>
      </DSP_3RDPARTY_LIST>)");
    ASSERT_NE (nullptr, element);
    // Set to a value other than the default, so that the check for 100 shows that loading resets
    // the limit.
    list.KsetMaxConfig (7);

    // A dropped duplicate is logged once but does not fail the load.
    EXPECT_TRUE (list.KloadXML (*element));
    EXPECT_EQ (juce::StringArray (addError), world.log.KgetMessages());
    EXPECT_EQ (100, list.KgetMaxConfig()); // missing: the default
    EXPECT_EQ (2, list.KgetNumberOfConfig());
    EXPECT_EQ ("First", nameOf (key (0, 2, 0, 1)));
    EXPECT_TRUE (list.KhasConfig (key (0, 3, 1, 0)));
    EXPECT_EQ ("", nameOf (key (0, 3, 1, 0)));
}

TEST_F (ThirdPartyControlListTest, CloneCopiesTheEntriesIntoAListOnly)
{
    ASSERT_TRUE (list.KsetConfig (key (0, 1, 0, 2), "One", registry, deviceCount));
    ASSERT_TRUE (list.KsetConfig (key (0, 2, 0, 2), "Two", registry, deviceCount));
    // Differs from the default, so the clone's limit must have been copied.
    list.KsetMaxConfig (1000);

    KDSP3rdPartyControlList copy;
    copy.KobjectInitialize();
    copy.KsetObjectID (230003);
    list.KobjectClone (&copy, true);
    EXPECT_EQ (1000, copy.KgetMaxConfig());
    EXPECT_EQ (2, copy.KgetNumberOfConfig());
    EXPECT_EQ (KDSPModuleTest::saved (list), KDSPModuleTest::saved (copy));

    // The copies belong to the clone.
    copy.KremoveAllConfig (registry, deviceCount);
    // Emptying the clone must leave the source's two entries in place; shared entries would have
    // gone with it.
    EXPECT_EQ (2, list.KgetNumberOfConfig());

    // A plain base object is no valid target; the call has no result to test, so the logged error
    // is what tells.
    KBaseObject notAList;
    list.KobjectClone (&notAList, true);
    EXPECT_TRUE (world.log.Kcontains ("KDSP3rdPartyControlList::KobjectClone: Invalid object type!"));
}
