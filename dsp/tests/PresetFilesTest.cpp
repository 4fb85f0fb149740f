/*
 * Runs preset files through a whole cycle: values are put on a simulated device, saved to a file,
 * and loaded or recalled into a device with new proxies, where the recorded writes are compared
 * with the originals. The fixture ties this together: giveValues fills the proxies and remembers
 * each value by parameter key, freshDevice drops the proxies and the recorded writes, and
 * knowDevice registers the device so that a recall can mute it. Other tests feed hand-written
 * files to the loaders, make saves fail, save through links, and let two processes save at once.
 */
#include "PresetTestSupport.h"
#include "discovery/KDeviceID.h"
#include "foundation/KResources.h"
#include "foundation/KTextConversions.h"
#include "proxies/KDeviceProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "services/KPembraService.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KSaveTargets.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

// Processor preset and channel preset files of the T4 processors: what they hold, how they
// are written and read back, and recalling a stored slot into the device.

namespace
{
    using KPresetTest::kDevice;

    /** A small model: one input gain and meter; output mutes, a mixer crosspoint, factory
        gains, delays and speaker channel names on two channels; the two stores. */
    const char* const presetSmallModel = R"(<PEMBRA_CONTROL IN_NUM="1" OUT_NUM="2" PHYSICAL_IN="1" PHYSICAL_OUT="2">
<INPUTS>
 <GAIN INDEX="0"><DSP_CONTROL DSP_TYPE="1" CH="0" MN="InGain_0" MID="101" DEVICE_PERM_ID="1" MT="2" C="255" A="0" P="0"/></GAIN>
 <METER INDEX="0"><DSP_CONTROL DSP_TYPE="1" CH="0" MN="RMSMtr_0" MID="102" DEVICE_PERM_ID="1" MT="3" C="0" A="0" P="5"/></METER>
</INPUTS>
<OUTPUTS>
 <MUTE INDEX="0"><DSP_CONTROL DSP_TYPE="1" CH="0" MN="OutMute0" MID="111" DEVICE_PERM_ID="1" MT="2" C="255" A="0" P="1"/>
  <DSP_CONTROL DSP_TYPE="1" CH="1" MN="OutMute1" MID="112" DEVICE_PERM_ID="1" MT="2" C="255" A="0" P="1"/></MUTE>
 <MIXER INDEX="0"><DSP_CONTROL DSP_TYPE="1" MN="MatrixM0" MID="113" DEVICE_PERM_ID="1" MT="4" C="0" A="1" P="4"/></MIXER>
 <GAIN INDEX="1" FACTORY="TRUE"><DSP_CONTROL DSP_TYPE="1" CH="0" MN="OutGain0" MID="121" DEVICE_PERM_ID="1" MT="2" C="255" A="0" P="0"/>
  <DSP_CONTROL DSP_TYPE="1" CH="1" MN="OutGain1" MID="122" DEVICE_PERM_ID="1" MT="2" C="255" A="0" P="0"/></GAIN>
 <DELAY INDEX="0" FACTORY="TRUE"><DSP_CONTROL DSP_TYPE="1" CH="0" MN="Delay__0" MID="123" DEVICE_PERM_ID="1" MT="2" C="255" A="0" P="0"/>
  <DSP_CONTROL DSP_TYPE="1" CH="1" MN="Delay__1" MID="124" DEVICE_PERM_ID="1" MT="2" C="255" A="0" P="0"/>
  <DSP_CONTROL DSP_TYPE="1" CH="0" MN="Delay__0" MID="123" DEVICE_PERM_ID="1" MT="2" C="255" A="0" P="61"/>
  <DSP_CONTROL DSP_TYPE="1" CH="1" MN="Delay__1" MID="124" DEVICE_PERM_ID="1" MT="2" C="255" A="0" P="61"/></DELAY>
 <SPEAKER_CH_NAME FACTORY="TRUE"><DSP_CONTROL DSP_TYPE="1" CH="0" MN="BSTORE_C" MID="131" DEVICE_PERM_ID="65534" PEM_PROC_T="1" MT="5" C="0" A="0" P="2" RW="TRUE"/>
  <DSP_CONTROL DSP_TYPE="1" CH="1" MN="BSTORE_C" MID="132" DEVICE_PERM_ID="65534" PEM_PROC_T="1" MT="5" C="0" A="0" P="2" RW="TRUE"/></SPEAKER_CH_NAME>
</OUTPUTS>
<CURRENT_PRESET_NAME><DSP_CONTROL DSP_TYPE="1" MN="BSTORE_C" MID="63" DEVICE_PERM_ID="65534" PEM_PROC_T="1" MT="5" C="0" A="0" P="2" RW="TRUE"/></CURRENT_PRESET_NAME>
<CURRENT_IMAGE_KEY><DSP_CONTROL DSP_TYPE="1" MN="BSTORE_C" MID="66" DEVICE_PERM_ID="65534" PEM_PROC_T="1" MT="5" C="0" A="0" P="2" RW="TRUE"/></CURRENT_IMAGE_KEY>
</PEMBRA_CONTROL>)";

    juce::String presetCompiledInModel()
    {
        // The resource comes with its length, which is passed on to the conversion. A resource
        // that is not found gives an empty text, and giveValues then stops at its parse check.
        int size = 0;
        const char* data = KUtility::KgetNamedResource (KControlDSPData::kConfigurationResource, size);
        return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
    }

    /** Every DSP_CONTROL element of a model or preset document, with the block it lies in. */
    void presetVisitEntries (const juce::XmlElement& root, const std::function<void (const juce::XmlElement& block, const juce::XmlElement& entry)>& visit)
    {
        // The walk is held in a std::function because a lambda cannot name itself; capturing by
        // reference lets it call itself. It descends through any element that is not a
        // DSP_CONTROL, so it serves models, where entries lie in blocks below a side, as well as
        // preset files with their deeper nesting.
        const std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& e)
        {
            for (const auto* child : e.getChildIterator())
            {
                if (child->hasTagName ("DSP_CONTROL"))
                    visit (e, *child);
                else
                    walk (*child);
            }
        };
        walk (root);
    }

    juce::uint64 presetKeyOf (const juce::XmlElement& entry)
    {
        // Loads an identifier from the entry's own XML, so a model entry, a saved entry and a
        // proxy for the same parameter end up with the same key and can be looked up in one map.
        return KDSPTest::KloadedIdentifier<KDSPKelvanParameterID> (entry.toString())->KgetParameterKey();
    }

    juce::uint64 presetKeyOf (const KDSPProxy* proxy)
    {
        return proxy->KgetDSPParameterID()->KgetParameterKey();
    }

    /** The preset file's FUNCTION children of an element, as "MARK/INDEX". */
    juce::StringArray presetFunctions (const juce::XmlElement& parent)
    {
        juce::StringArray functions;
        // The order of the file is kept, since the tests check the sequence of the blocks and not
        // just which ones are there. A missing attribute shows as an empty half.
        for (const auto* f : parent.getChildWithTagNameIterator ("FUNCTION"))
            functions.add (f->getStringAttribute ("MARK") + "/" + f->getStringAttribute ("INDEX"));
        return functions;
    }

    class PresetFiles : public ::testing::Test
    {
    protected:
        /** Gives every entry of the model a value of its own on the device (byte blocks for
            the byte-block parameters) and remembers it by parameter key. */
        void giveValues (const juce::String& model, int first = 1)
        {
            const auto root = juce::parseXML (model);
            ASSERT_NE (nullptr, root);
            // Numbers go up in document order from first. A second call with another start, such
            // as 100000, gives the device values that cannot be mistaken for those of the first.
            int next = first;
            presetVisitEntries (*root, [&] (const juce::XmlElement&, const juce::XmlElement& e)
            {
                auto id = KDSPTest::KloadedIdentifier<KDSPKelvanParameterID> (e.toString());
                auto* proxy = world.proxies.KgetProxy (kDevice, *id);
                // A failed ASSERT returns from the lambda alone, so the walk goes on with the next
                // entry and the test around it keeps running.
                ASSERT_NE (nullptr, proxy);
                const int n = next++;
                juce::var value = n;
                if (proxy->KgetValueType() == K_VALUE_TYPE_BINARY)
                {
                    // Byte blocks hold the text without a terminating zero, for example "name 12"
                    // as seven bytes.
                    const auto text = "name " + juce::String (n);
                    value = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
                }
                proxy->KsetValueFromNetwork (value);
                values[id->KgetParameterKey()] = value;
            });
        }

        /** A device without the values: new proxies, nothing recorded. */
        void freshDevice()
        {
            // The recorded writes point at proxies of the manager deleted next, so they are
            // cleared with it. Pointers kept from before this call must not be used afterwards;
            // values survives because it goes by key.
            world.proxies.writes.clear();
            KDSPProxyManager::KdeleteInstance();
        }

        /** Makes the device known to the Pembra family, so that it can be muted; its record
            points at the device that stands in for it. */
        void knowDevice (const KTest::KPembraCommandRecorder& device)
        {
            auto record = device.KmakeRecord();
            bool added = false;
            KPembraDeviceProxyManager::KgetInstance()->kaddDeviceProxy (kDevice, "T4", std::make_unique<KDeviceProxy> (std::move (record)), added);
            // added starts as false and must come back true, otherwise the device would count as
            // unknown and a recall would send no mute frames.
            ASSERT_TRUE (added);
        }

        KPresetTest::KPresetWorld world;
        // What giveValues put on the device, by parameter key. Keys come from the identifier and
        // not from the proxy, so they still fit after freshDevice has replaced the proxies.
        std::map<juce::uint64, juce::var> values;
    };

    /** Stands in for the device and notes how many values had gone out when each command
        frame came. */
    class PresetMuteJournal : public KTest::KPembraCommandRecorder
    {
    public:
        // Keeps a reference to the list and does not copy it, so the list must outlive the journal
        // and its size is read at the moment a frame arrives. The observer is set in the body,
        // after all fields it uses have been constructed.
        explicit PresetMuteJournal (const std::vector<KTest::KRecordedDSPWrite>& writesToWatch)
            : KTest::KPembraCommandRecorder (kDevice), writes (writesToWatch)
        {
            Kdevice().KsetRequestObserver ([this] (const std::string& request)
            {
                // KeepAlive frames say nothing about muting, and counting them would upset the
                // exact frame counts the tests expect.
                if (KTest::KPembraDeviceSimulator::KcommandWordOf (request) == "KeepAlive")
                    return;
                // Both lists grow under one lock and stay in step: entry i of valuesSentBefore
                // belongs to entry i of frames.
                const std::lock_guard<std::mutex> lock (journalMutex);
                frames.add (juce::String (request));
                valuesSentBefore.push_back (writes.size());
            });
        }

        // The observer captures this, so it is taken off before the lists and the mutex it uses
        // are destroyed. The base with the simulated device is destroyed after them.
        ~PresetMuteJournal() { Kdevice().KsetRequestObserver ({}); }

        juce::StringArray frames;
        std::vector<size_t> valuesSentBefore;

    private:
        const std::vector<KTest::KRecordedDSPWrite>& writes;
        std::mutex journalMutex;
    };

    // A frame is the escape character, the command and a carriage return. The hexadecimal escape
    // ends before the S, which is no hexadecimal digit.
    const juce::String presetMuteOn = "\x1bSet /Dev/Mute:1\r";
    const juce::String presetMuteOff = "\x1bSet /Dev/Mute:0\r";
}

TEST_F (PresetFiles, ProcessorPresetSavedFromTheDeviceLoadsBackTheSameValues)
{
    const auto model = presetCompiledInModel();
    giveValues (model);
    auto& presets = world.Kpresets();
    // Must come after giveValues, which also numbers the CURRENT_ entries of the model and would
    // overwrite the name.
    world.KsetStoreText (K_BLOCK_CURRENT_PRESET_NAME, "Live set");
    const juce::MemoryBlock image ("wiring diagram", 14);
    // Slot -1 stands for the current state of the device rather than a stored slot. The save below
    // uses the same number.
    presets.KsetPresetImage (kDevice, -1, &image);

    const auto file = world.KappDataFile ("Show.spz");
    ASSERT_TRUE (world.Kdata().KsavePresetXML (kDevice, file, -1));
    KPresetTest::KPresetWorld::KexpectLintClean (file);
    EXPECT_TRUE (KTest::KleftTemporaryFiles (file.getParentDirectory()).isEmpty()) << "renamed into place, nothing left";

    // The device's current name and the image its key points to; the counts of the model.
    const auto saved = juce::parseXML (file);
    ASSERT_NE (nullptr, saved);
    EXPECT_EQ ("PEMBRA_PRESET", saved->getTagName());
    // The lambda is called on the spot and joins the attribute names, so the check covers their
    // order as well as their presence.
    EXPECT_EQ ("IN_NUM OUT_NUM PHYSICAL_IN PHYSICAL_OUT PRESET_NAME IMAGE_DATA",
               [&] { juce::StringArray names; for (int i = 0; i < saved->getNumAttributes(); ++i) names.add (saved->getAttributeName (i)); return names.joinIntoString (" "); }());
    EXPECT_EQ ("4 8 4 8", saved->getStringAttribute ("IN_NUM") + " " + saved->getStringAttribute ("OUT_NUM") + " "
                              + saved->getStringAttribute ("PHYSICAL_IN") + " " + saved->getStringAttribute ("PHYSICAL_OUT"));
    EXPECT_EQ ("Live set", saved->getStringAttribute ("PRESET_NAME"));
    // The text form of a JUCE MemoryBlock starts with the byte count and a dot, here 14 for the
    // length of "wiring diagram".
    EXPECT_EQ ("14.2klbo41YfPVZgclbg0F", saved->getStringAttribute ("IMAGE_DATA"));

    // Input side, then output side; blocks by type (meters never), within a type in model order.
    ASSERT_EQ (2, saved->getNumChildElements());
    EXPECT_EQ ("0", saved->getChildElement (0)->getStringAttribute ("MARK"));
    EXPECT_EQ ("1", saved->getChildElement (1)->getStringAttribute ("MARK"));
    EXPECT_EQ ("0/0 1/0 1/1 3/0 4/0 5/0 6/0 7/0 8/0 9/0 11/0", presetFunctions (*saved->getChildElement (0)).joinIntoString (" "));
    // The first number is the block type and rises through the list; the second is the block's
    // INDEX, which follows the model. That is why 1/1 comes before 1/0 and 2/2 before 2/0, and
    // sorting by index would break this.
    EXPECT_EQ ("0/0 0/1 0/2 1/1 1/0 2/2 2/0 2/1 3/0 3/1 3/2 4/0 4/1 4/2 4/3 5/0 5/1 5/2 5/3 5/4 5/5 6/0 6/1 6/2 7/0 7/1 8/0 8/1 "
               "9/0 9/1 9/2 11/0 11/1 12/0 13/0 13/1 14/0 15/0 15/1 15/2 15/3 15/4 16/0",
               presetFunctions (*saved->getChildElement (1)).joinIntoString (" "));

    // Every value in the file is the device's.
    int entries = 0;
    presetVisitEntries (*saved, [&] (const juce::XmlElement&, const juce::XmlElement&) { ++entries; });
    // Makes sure that the file holds a full model. With a nearly empty one the comparisons below
    // would pass without proving much.
    ASSERT_GT (entries, 4000);

    // A device without those values gets exactly them, and the name and image come along.
    freshDevice();
    // With the image file gone, the image found at the end can only have come from the preset.
    ASSERT_TRUE (world.KcurrentImage().deleteFile());
    ASSERT_TRUE (world.Kdata().KloadPresetXML (kDevice, file, -1));

    std::set<juce::uint64> written;
    for (const auto& write : world.proxies.writes)
    {
        const auto key = presetKeyOf (write.proxy);
        // The name and the image key were set apart from the numbered values, so their writes do
        // not match the map. They are left out here and checked by their texts below.
        if (write.proxy == world.KproxyOf (world.Kstore (K_BLOCK_CURRENT_PRESET_NAME))
            || write.proxy == world.KproxyOf (world.Kstore (K_BLOCK_CURRENT_IMAGE_KEY)))
            continue;
        // Looks the key up before indexing, because operator[] on a map would add an empty value
        // for an unknown key.
        ASSERT_EQ (1u, values.count (key));
        // Compares the type too, so a number that came back from the file as text would fail.
        ASSERT_TRUE (write.value.equalsWithSameType (values[key])) << write.value.toString().toStdString();
        written.insert (key);
    }
    // The set drops repeated keys, so equal counts mean that the entries of the file reached that
    // many different parameters.
    EXPECT_EQ ((size_t) entries, written.size()) << "every saved value once";
    EXPECT_EQ (juce::StringArray ("Live set"), world.KstoreWrites (K_BLOCK_CURRENT_PRESET_NAME));
    EXPECT_EQ (juce::StringArray ("-177518780843410778"), world.KstoreWrites (K_BLOCK_CURRENT_IMAGE_KEY));
    juce::MemoryBlock current;
    ASSERT_TRUE (world.KcurrentImage().loadFileAsData (current));
    EXPECT_EQ (image, current);

    // Meters and the readings that exist only for lookups were never written.
    const auto modelRoot = juce::parseXML (model);
    presetVisitEntries (*modelRoot, [&] (const juce::XmlElement& block, const juce::XmlElement& entry)
    {
        // The exceptions go by block and parameter number: a COMPRESSOR entry with P="4" must not
        // be written, one with another number must. CURRENT_ entries belong to them because the
        // loop above skipped the name and image key, not because nothing was sent to those stores.
        const auto keyword = block.getTagName();
        const int number = entry.getIntAttribute ("P");
        const bool reading = keyword == "METER" || (keyword == "COMPRESSOR" && number == 4) || (keyword == "LIMITER" && number == 2)
                          || (keyword == "DYMEQ" && number == 11) || keyword.startsWith ("CURRENT_");
        EXPECT_EQ (! reading, written.count (presetKeyOf (entry)) > 0) << keyword << " " << entry.toString().toStdString();
    });
}

TEST_F (PresetFiles, ProcessorPresetFileIsByteExact)
{
    giveValues (presetSmallModel);
    KControlDSPData small (presetSmallModel, "Small_xml");
    // The slot has to exist before the save, which is asked for slot 5 and not for the current
    // state. The ampersand in its name takes part in the byte comparison.
    world.KwriteSlot ("5", "<PEMBRA_PRESET PRESET_NAME=\"Evening &amp; night\" IMAGE_DATA=\"3.gI1X\"/>");

    const auto file = world.KappDataFile ("Small.spz");
    ASSERT_TRUE (small.KsavePresetXML (kDevice, file, 5));
    EXPECT_EQ (KDSPTest::KreadGolden ("ProcessorPreset.spz"), file.loadFileAsString());
    KPresetTest::KPresetWorld::KexpectLintClean (file);
}

TEST_F (PresetFiles, ChannelPresetFileIsByteExact)
{
    giveValues (presetSmallModel);
    KControlDSPData small (presetSmallModel, "Small_xml");

    const auto file = world.KappDataFile ("Speaker.spa");
    // The channels are given in descending order, and the listing below returns them in that same
    // order.
    ASSERT_TRUE (small.KsaveSpeakParameter (kDevice, { 1, 0 }, file));
    EXPECT_EQ (KDSPTest::KreadGolden ("ChannelPreset.spa"), file.loadFileAsString());
    KPresetTest::KPresetWorld::KexpectLintClean (file);
    EXPECT_TRUE (KTest::KleftTemporaryFiles (file.getParentDirectory()).isEmpty());

    // The listing reads the stored channels and their names back.
    juce::Array<int> channels { 9 };
    juce::StringArray names { "kept" };
    EXPECT_EQ (2, small.KloadSpeakParameterIO (file, channels, names));
    EXPECT_EQ ((juce::Array<int> { 9, 1, 0 }), channels);
    // giveValues numbers the small model from 1 in document order. The speaker name entries are
    // its 12th and 13th, for channels 0 and 1, so channel 1 holds "name 13" and is listed first.
    EXPECT_EQ ((juce::StringArray { "kept", "name 13", "name 12" }), names);
}

TEST_F (PresetFiles, ChannelPresetCopiesAChannelOntoTheTargetsOnly)
{
    giveValues (presetCompiledInModel());
    auto& data = world.Kdata();
    const auto file = world.KappDataFile ("Speaker.spa");
    ASSERT_TRUE (data.KsaveSpeakParameter (kDevice, { 3, 5 }, file));
    KPresetTest::KPresetWorld::KexpectLintClean (file);

    const auto saved = juce::parseXML (file);
    ASSERT_NE (nullptr, saved);
    EXPECT_EQ ("PEMBRA_CHANNEL_PRESET", saved->getTagName());
    EXPECT_EQ (0, saved->getNumAttributes());
    ASSERT_EQ (1, saved->getNumChildElements());
    const auto* side = saved->getChildElement (0);
    // Side 1 is the output side, the one side a channel preset contains.
    EXPECT_EQ ("1", side->getStringAttribute ("MARK"));
    ASSERT_EQ (2, side->getNumChildElements());
    for (int i = 0; i < 2; ++i)
    {
        const auto* channel = side->getChildElement (i);
        EXPECT_EQ ("CHANNEL", channel->getTagName());
        EXPECT_EQ (juce::String (i == 0 ? "3" : "5"), channel->getStringAttribute ("MARK"));
        // NAME is the channel's number as text. The speaker's own name is an ordinary value inside
        // the function block 16/0.
        EXPECT_EQ (juce::String (i == 0 ? "3" : "5"), channel->getStringAttribute ("NAME"));
        // Factory blocks only: no meters, no mixers, none of the plain output blocks.
        EXPECT_EQ ("0/1 0/2 2/0 2/1 3/1 3/2 4/2 4/3 5/4 5/5 6/1 6/2 7/0 7/1 8/0 8/1 9/0 9/1 9/2 12/0 13/0 13/1 14/0 15/2 15/3 15/4 16/0",
                   presetFunctions (*channel).joinIntoString (" "));
    }

    // Counts the entries of the first stored channel alone. The load below gives a target to that
    // channel only, so this is the number of writes to expect.
    int savedEntries = 0;
    for (const auto* f : side->getChildElement (0)->getChildIterator())
        savedEntries += f->getNumChildElements();

    // A device that holds other values everywhere.
    const auto saved3 = values;
    freshDevice();
    giveValues (presetCompiledInModel(), 100000);
    world.proxies.writes.clear();

    // What the stored channel 3 held is what channel 7 must get: entries of one output block
    // with the same parameter number and band, on the two channels.
    std::map<KDSPProxy*, juce::var> expected;
    const auto modelRoot = juce::parseXML (presetCompiledInModel());
    const auto* outputs = modelRoot->getChildByName ("OUTPUTS");
    ASSERT_NE (nullptr, outputs);
    for (const auto* block : outputs->getChildIterator())
    {
        // The maps start anew for every block, since the same number and band occur in different
        // blocks. Within one block a pair belongs to one entry per channel, and the insert checks
        // make sure of it: a repeated slot would silently lose a value.
        std::map<juce::String, juce::uint64> three;
        std::map<juce::String, KDSPProxy*> seven;
        for (const auto* e : block->getChildIterator())
        {
            const auto slot = e->getStringAttribute ("P") + "/" + e->getStringAttribute ("A");
            auto id = KDSPTest::KloadedIdentifier<KDSPKelvanParameterID> (e->toString());
            if (e->getIntAttribute ("CH") == 3)
            {
                ASSERT_TRUE (three.insert ({ slot, id->KgetParameterKey() }).second);
            }
            if (e->getIntAttribute ("CH") == 7)
            {
                ASSERT_TRUE (seven.insert ({ slot, world.proxies.KgetProxy (kDevice, *id) }).second);
            }
        }
        // Pairs the channels by slot, for example "0/1" on channel 3 with "0/1" on channel 7, and
        // skips slots that channel 7 lacks. All output blocks are covered, so expected may hold
        // more than the preset writes; the exact number comes from savedEntries.
        for (const auto& [slot, key] : three)
            if (seven.count (slot) > 0)
                expected[seven[slot]] = saved3.at (key);
    }
    world.proxies.writes.clear();

    // Targets are matched to the stored channels by position and count from 1, with 0 meaning no
    // target. Stored channel 3 therefore goes to target 8, which is CH 7 in the model, and stored
    // channel 5 is passed over while the call still succeeds.
    ASSERT_TRUE (data.KloadSpeakParameter (kDevice, file, { 8, 0 }));
    EXPECT_EQ ((size_t) savedEntries, world.proxies.writes.size());
    for (const auto& write : world.proxies.writes)
    {
        ASSERT_EQ (1u, expected.count (write.proxy)) << "a value went to another channel";
        EXPECT_TRUE (write.value.equalsWithSameType (expected[write.proxy]));
    }

    // More stored channels than targets: the channels with a target are applied, then false.
    world.proxies.writes.clear();
    // Stored channel 3 goes to target 2, and stored channel 5 finds the list at its end. The first
    // channel's values stay sent although the answer is false.
    EXPECT_FALSE (data.KloadSpeakParameter (kDevice, file, { 2 }));
    EXPECT_EQ ((size_t) savedEntries, world.proxies.writes.size());
    world.proxies.writes.clear();
    EXPECT_FALSE (data.KloadSpeakParameter (kDevice, file, {}));
    EXPECT_TRUE (world.proxies.writes.empty());
}

TEST_F (PresetFiles, RecallMutesTheDeviceAroundTheValuesAndTellsTheUser)
{
    giveValues (presetCompiledInModel());
    world.KsetStoreText (K_BLOCK_CURRENT_PRESET_NAME, "Live set");
    const juce::MemoryBlock image ("abc", 3);
    world.Kpresets().KsetPresetImage (kDevice, -1, &image);

    const auto file = world.KappDataFile ("Show.spz");
    ASSERT_TRUE (world.Kdata().KsavePresetXML (kDevice, file, -1));
    // Storing copies an existing file into the slot, so the preset is saved to disk first and then
    // recalled by its number.
    ASSERT_TRUE (world.Kpresets().KstorePreset (kDevice, 7, file));

    freshDevice();
    ASSERT_TRUE (world.KcurrentImage().deleteFile());
    // Created after freshDevice has emptied the list, so the count noted with the first frame
    // really starts at 0.
    PresetMuteJournal device (world.proxies.writes);
    knowDevice (device);

    ASSERT_TRUE (world.Kpresets().KrecallPreset (kDevice, 7));
    EXPECT_EQ ((juce::StringArray { presetMuteOn, presetMuteOff }), device.frames);
    ASSERT_EQ (2u, device.valuesSentBefore.size());
    EXPECT_EQ (0u, device.valuesSentBefore[0]) << "muted before the first value";
    // The list holds the name and image key writes too, so these also go out before the device is
    // unmuted.
    EXPECT_EQ (world.proxies.writes.size(), device.valuesSentBefore[1]) << "unmuted after the last";
    EXPECT_GT (world.proxies.writes.size(), 4000u);

    EXPECT_EQ (juce::StringArray ("Live set"), world.KstoreWrites (K_BLOCK_CURRENT_PRESET_NAME));
    EXPECT_EQ (juce::StringArray ("540908774710"), world.KstoreWrites (K_BLOCK_CURRENT_IMAGE_KEY));
    EXPECT_EQ (image, [&] { juce::MemoryBlock b; world.KcurrentImage().loadFileAsData (b); return b; }());

    const auto& asked = world.dialogs.KgetRequests();
    // Exactly one box is expected; a second message during the recall would fail here.
    ASSERT_EQ (1u, asked.size());
    EXPECT_EQ (KDialogKind::information, asked[0].kind);
    EXPECT_EQ ("The preset call was successful.", asked[0].message);
}

TEST_F (PresetFiles, RecallOutcomes)
{
    world.KwriteSlot ("2", "<PEMBRA_PRESET PRESET_NAME=\"Two\"><IO MARK=\"1\"><FUNCTION MARK=\"0\" INDEX=\"1\">"
                           "<DSP_CONTROL CH=\"6\" V=\"-12\"/></FUNCTION></IO></PEMBRA_PRESET>");
    // An attribute without a value is not well-formed XML, so this slot exists as a file but
    // cannot be parsed.
    world.KwriteSlot ("3", "<PEMBRA_PRESET PRESET_NAME><IO MARK=\"1\"/></PEMBRA_PRESET>");
    world.KwriteSlot ("120", "<PEMBRA_PRESET PRESET_NAME=\"Odd\"/>");

    // slot, device known to the family, answer, frames, values sent, success box
    struct Case { const char* what; int slot; bool known; bool answer; int frames; bool values; bool box; };
    // A missing slot is noticed before anything is sent, hence no frames. The slot that does not
    // parse fails between muting and unmuting: two frames, no values, and the device is audible
    // again. Slot 120 holds just a name, and writing that name is what counts as a value sent. The
    // success box follows the answer in every row.
    const Case cases[] = {
        { "stored slot", 2, true, true, 2, true, true },
        { "without service record the preset goes out unmuted", 2, false, true, 0, true, true },
        { "missing slot", 4, true, false, 0, false, false },
        { "slot that does not parse is no success", 3, true, false, 2, false, false },
        { "index 120 names the file 120", 120, true, true, 2, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Forgets the device registered by the previous case; otherwise the row without a service
        // record would still find one and be muted.
        KPembraDeviceProxyManager::KdeleteInstance();
        PresetMuteJournal device (world.proxies.writes);
        if (c.known)
            knowDevice (device);
        freshDevice();
        // A new answerer for each case, so the number of boxes starts from zero.
        KTest::KScriptedDialogAnswerer dialogs;

        EXPECT_EQ (c.answer, world.Kpresets().KrecallPreset (kDevice, c.slot));
        EXPECT_EQ (c.frames, device.frames.size());
        // The frames are compared in detail only where there are two. The count above already
        // covers the rows that expect none.
        if (c.frames == 2)
        {
            EXPECT_EQ ((juce::StringArray { presetMuteOn, presetMuteOff }), device.frames);
        }
        EXPECT_EQ (c.values, ! world.proxies.writes.empty());
        EXPECT_EQ (c.box ? 1u : 0u, dialogs.KgetRequests().size());
    }
}

TEST_F (PresetFiles, RecallOfASlotWithoutImageClearsTheCurrentImage)
{
    const juce::MemoryBlock image ("abc", 3);
    world.Kpresets().KsetPresetImage (kDevice, -1, &image);
    // Proves that there is an image to remove, without which the check after the recall would pass
    // even if the recall did nothing.
    ASSERT_TRUE (world.KcurrentImage().existsAsFile());
    world.KwriteSlot ("0", "<PEMBRA_PRESET PRESET_NAME=\"Plain\"/>");
    // Drops what setting the image may have recorded, so the texts read below come from the recall
    // alone.
    world.proxies.writes.clear();

    ASSERT_TRUE (world.Kpresets().KrecallPreset (kDevice, 0));
    EXPECT_FALSE (world.KcurrentImage().exists());
    // The key store is written as well when the slot has no image, with the fixed text "4894". The
    // device therefore does not keep pointing at the earlier image.
    EXPECT_EQ (juce::StringArray ("4894"), world.KstoreWrites (K_BLOCK_CURRENT_IMAGE_KEY));
    EXPECT_EQ (juce::StringArray ("Plain"), world.KstoreWrites (K_BLOCK_CURRENT_PRESET_NAME));
}

TEST_F (PresetFiles, LoadersTakeWhatTheyKnowAndPassOverTheRest)
{
    auto& data = world.Kdata();
    // The first argument is the side and the last the block's INDEX, matching the MARK of IO and
    // the INDEX of FUNCTION in the file below.
    auto* outGain = dynamic_cast<KParameterGain*> (data.KgetParameter (1, K_BLOCK_GAIN, 1));
    auto* inGain = dynamic_cast<KParameterGain*> (data.KgetParameter (0, K_BLOCK_GAIN, 0));
    ASSERT_NE (nullptr, outGain);
    ASSERT_NE (nullptr, inGain);

    // Any root name, element names in any case, unknown sides, blocks and children skipped,
    // a missing MARK or one naming no block skipped, a missing INDEX meaning 0.
    const auto file = world.KappDataFile ("Odd.spz");
    ASSERT_TRUE (file.replaceWithText ("<SOMETHING_ELSE IN_NUM=\"99\"><NOTE/>"
                                       "<io MARK=\"0\"><function MARK=\"0\"><DSP_CONTROL CH=\"2\" V=\"-3\"/></function></io>"
                                       "<IO MARK=\"2\"><FUNCTION MARK=\"0\" INDEX=\"1\"><DSP_CONTROL CH=\"0\" V=\"7\"/></FUNCTION></IO>"
                                       "<IO><FUNCTION MARK=\"0\" INDEX=\"1\"><DSP_CONTROL CH=\"0\" V=\"8\"/></FUNCTION></IO>"
                                       "<IO MARK=\"1\"><OTHER/><FUNCTION INDEX=\"1\"><DSP_CONTROL CH=\"1\" V=\"9\"/></FUNCTION>"
                                       "<FUNCTION MARK=\"19\"><DSP_CONTROL CH=\"1\" V=\"10\"/></FUNCTION>"
                                       "<FUNCTION MARK=\"0\" INDEX=\"7\"><DSP_CONTROL CH=\"1\" V=\"11\"/></FUNCTION>"
                                       "<FUNCTION MARK=\"0\" INDEX=\"1\"><DSP_CONTROL CH=\"5\" V=\"12\"/></FUNCTION></IO>"
                                       "</SOMETHING_ELSE>"));
    ASSERT_TRUE (data.KloadPresetXML (kDevice, file, -1));

    // Collects integers only, which leaves out the name and image key writes. Of the seven values
    // in the file two remain: -3 for input channel 2, whose block has no INDEX, and 12 for output
    // channel 5. The values 7 to 11 each sit under a side or block that is missing or unknown.
    std::vector<std::pair<KDSPProxy*, int>> sent;
    for (const auto& write : world.proxies.writes)
        if (write.value.isInt())
            sent.push_back ({ write.proxy, (int) write.value });
    // The vectors are compared in order, so the writes must also follow the order of the file.
    EXPECT_EQ ((std::vector<std::pair<KDSPProxy*, int>> { { world.KproxyOf (*inGain->KgetDSPData (2)), -3 },
                                                          { world.KproxyOf (*outGain->KgetDSPData (5)), 12 } }),
               sent);
    EXPECT_EQ (juce::StringArray (""), world.KstoreWrites (K_BLOCK_CURRENT_PRESET_NAME)) << "no name is the empty name";
}

TEST_F (PresetFiles, FailuresAreReportedAndLeaveNothingHalfDone)
{
    auto& log = world.log;
    auto& data = world.Kdata();
    const auto missing = world.KappDataFile ("missing.spz");
    const auto broken = world.KappDataFile ("broken.spz");
    // The IO element has an attribute without a value, which makes the file unreadable although
    // its tags are balanced.
    ASSERT_TRUE (broken.replaceWithText ("<PEMBRA_PRESET><IO MARK><CHANNEL MARK=\"0\"/></IO></PEMBRA_PRESET>"));
    const auto cut = world.KappDataFile ("cut.spz");
    ASSERT_TRUE (cut.replaceWithText ("<PEMBRA_PRESET><IO><CHANNEL MARK=\"0\"/></IO></PEMBRA_PRES"));
    const auto deep = world.KappDataFile ("deep.spz");
    ASSERT_TRUE (deep.replaceWithText ("<PEMBRA_PRESET><IO><CHANNEL MARK=\"0\"/></IO>" + KTest::KdeeplyNestedElements()));
    juce::Array<int> channels;
    juce::StringArray names;

    // Missing files and files that do not parse (cut short, nested too deep) load nothing, and say so.
    for (const auto& source : { missing, broken, cut, deep })
    {
        SCOPED_TRACE (source.getFileName());
        EXPECT_FALSE (data.KloadPresetXML (kDevice, source, -1));
        EXPECT_FALSE (data.KloadSpeakParameter (kDevice, source, { 1, 2 }));
        // The listing has no separate sign of failure: an unreadable file gives 0, the same as a
        // file without output channels, and the lists stay untouched.
        EXPECT_EQ (0, data.KloadSpeakParameterIO (source, channels, names));
    }
    EXPECT_TRUE (world.proxies.writes.empty());
    EXPECT_TRUE (channels.isEmpty());

    // A target that cannot be replaced: the saver says so and leaves no temporary file; a
    // file of the name the saves once shared in the application data folder is not touched.
    const auto target = world.KappDataFile ("Folder.spz");
    // Creating a file inside makes the target a folder with content, which a saved file cannot
    // replace.
    ASSERT_TRUE (target.getChildFile ("inside").create());
    struct Saver { const char* formerTemporary; const char* line; std::function<bool()> save; };
    const Saver savers[] = {
        { "temp_Preset.xml", "KControlDSPData::KsavePresetXML: Error copying temp file",
          [&] { return data.KsavePresetXML (kDevice, target, -1); } },
        { "temp_ChannelPreset.xml", "KControlDSPData::KsaveSpeakParameter: Error copying temp file",
          [&] { return data.KsaveSpeakParameter (kDevice, { 0 }, target); } },
    };
    for (const auto& saver : savers)
    {
        SCOPED_TRACE (saver.formerTemporary);
        const auto former = world.KappDataFile (saver.formerTemporary);
        ASSERT_TRUE (former.replaceWithText ("the user's own"));
        // The log line names the saver that failed, so each saver is checked against its own text.
        EXPECT_FALSE (saver.save());
        EXPECT_TRUE (log.Kcontains (saver.line));
        EXPECT_TRUE (target.isDirectory());
        EXPECT_EQ ("the user's own", former.loadFileAsString());
        ASSERT_TRUE (former.deleteFile());
        EXPECT_TRUE (KTest::KleftTemporaryFiles (target.getParentDirectory()).isEmpty());
    }

    // Without a processor model every preset operation does nothing.
    KControlDSPData none ("", "Broken_xml");
    // An empty model text leaves the object usable but without a configuration, which is the state
    // the calls below rely on.
    ASSERT_EQ (nullptr, none.KgetConfiguration());
    const auto good = world.KappDataFile ("good.spz");
    // This file exists and parses, so the false answers of the loaders come from the missing model
    // and not from the file.
    ASSERT_TRUE (good.replaceWithText ("<PEMBRA_PRESET><IO MARK=\"1\"><CHANNEL MARK=\"0\"/></IO></PEMBRA_PRESET>"));
    const auto written = world.KappDataFile ("never.spz");
    EXPECT_FALSE (none.KsavePresetXML (kDevice, written, -1));
    EXPECT_FALSE (none.KsaveSpeakParameter (kDevice, { 0 }, written));
    // The saver gives up before it creates the target.
    EXPECT_FALSE (written.exists());
    EXPECT_FALSE (none.KloadPresetXML (kDevice, good, -1));
    EXPECT_FALSE (none.KloadSpeakParameter (kDevice, good, { 1 }));
    EXPECT_EQ (0, none.KloadSpeakParameterIO (good, channels, names));
    EXPECT_TRUE (world.proxies.writes.empty());
}

// The user's preset file is written whole or not at all: a file reached through a link gets
// the preset and the link stays; a link into a missing folder makes the save fail and stays
// as it was. Before, the move deleted the target first: the link became a plain file, and the
// link into nowhere was replaced while the save reported success.
TEST_F (PresetFiles, SavesKeepALinkedTargetAndFailWithoutLoss)
{
    // The values are given once, since both savers only read the device.
    giveValues (presetSmallModel);
    KControlDSPData small (presetSmallModel, "Small_xml");
    struct Saver
    {
        const char* what;
        KTest::KFileSaver save;
    };
    const Saver savers[] = {
        { "processor preset", [&] (const juce::File& f) { return small.KsavePresetXML (kDevice, f, -1); } },
        { "channel preset", [&] (const juce::File& f) { return small.KsaveSpeakParameter (kDevice, { 1, 0 }, f); } },
    };
    for (const auto& saver : savers)
    {
        SCOPED_TRACE (saver.what);
        // The saver is wrapped so that the check for leftover files runs after every save the
        // helper makes, including those that are meant to fail. The result is passed on unchanged,
        // because the helper judges success and failure itself.
        KTest::KexpectWholeSaveThroughLinks (world.KappDataFile ("user presets"), ".spz", [&] (const juce::File& f)
        {
            const bool saved = saver.save (f);
            // The name "Presets" serves just to reach the parent directory, which is the
            // application data folder.
            EXPECT_TRUE (KTest::KleftTemporaryFiles (world.KappDataFile ("Presets").getParentDirectory()).isEmpty())
                << "no save leaves a temporary file in the application data folder";
            return saved;
        });
    }
}

// Two consoles save presets at the same moment, each its own: every file holds what its own
// console saved. Before, both wrote one fixed file in the application data folder and copied
// it to their target, so that one console's preset could land in the other's file.
TEST_F (PresetFiles, TwoConsolesSavingAtOnceEachGetTheirOwnFile)
{
    giveValues (presetSmallModel);
    KControlDSPData small (presetSmallModel, "Small_xml");
    // The slots fit 5 + process below, so process 0 saves slot 5 and process 1 slot 6. Different
    // names make it visible when one process's preset ends up in the other's file.
    world.KwriteSlot ("5", "<PEMBRA_PRESET PRESET_NAME=\"First console\"/>");
    world.KwriteSlot ("6", "<PEMBRA_PRESET PRESET_NAME=\"Second console\"/>");
    KTest::KTemporaryFolder presets;

    const std::pair<const char*, std::function<bool (int, const juce::File&)>> exports[] = {
        { "processor presets", [&] (int process, const juce::File& target) { return small.KsavePresetXML (kDevice, target, 5 + process); } },
        { "channel presets", [&] (int process, const juce::File& target) { return small.KsaveSpeakParameter (kDevice, { process }, target); } },
    };
    for (const auto& [what, save] : exports)
    {
        SCOPED_TRACE (what);
        KTest::KexpectExportsOfTwoProcessesStayApart (presets.KgetFolder(), save);
    }
}

TEST_F (PresetFiles, ChannelListingReadsOutputChannelsAndTheirNames)
{
    // "Sub" + o umlaut, as the device's bytes in hexadecimal, with other characters between.
    const juce::String name = "<FUNCTION MARK=\"16\"><DSP_CONTROL CH=\"0\" V=\"53 75 62-c3b6\"/></FUNCTION>";

    struct Case { const char* what; juce::String body; int count; juce::Array<int> channels; juce::StringArray names; };
    // The first side marked 0 or 1 decides: an input side ends the search with nothing even if an
    // output side follows, while side 5 is passed over. Channels with a missing or negative MARK
    // are skipped, but 0 is valid. A name is added only when there is one, so names can be shorter
    // than channels, as in the first case with two channels and one name, and its positions then
    // do not match.
    const Case cases[] = {
        { "output side", "<IO MARK=\"1\"><CHANNEL MARK=\"4\">" + name + "</CHANNEL><CHANNEL MARK=\"6\"/></IO>", 2, { 4, 6 },
          { juce::String::fromUTF8 ("Sub\xc3\xb6") } },
        { "input side first", "<IO MARK=\"0\"><CHANNEL MARK=\"1\"/></IO><IO MARK=\"1\"><CHANNEL MARK=\"2\"/></IO>", 0, {}, {} },
        { "other sides passed over", "<IO MARK=\"5\"><CHANNEL MARK=\"1\"/></IO><IO MARK=\"1\"><CHANNEL MARK=\"2\"/></IO>", 1, { 2 }, {} },
        { "channels without MARK skipped", "<IO MARK=\"1\"><CHANNEL/><CHANNEL MARK=\"-2\"/><CHANNEL MARK=\"0\"/></IO>", 1, { 0 }, {} },
        { "name block without value", "<IO MARK=\"1\"><CHANNEL MARK=\"3\"><FUNCTION MARK=\"16\"/></CHANNEL></IO>", 1, { 3 }, {} },
        { "no side", "<NOTE/>", 0, {}, {} },
    };

    auto& data = world.Kdata();
    const auto file = world.KappDataFile ("List.spa");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (file.replaceWithText ("<PEMBRA_CHANNEL_PRESET>" + c.body + "</PEMBRA_CHANNEL_PRESET>"));
        // New lists for each case, because the listing appends to what it is given.
        juce::Array<int> channels;
        juce::StringArray names;
        EXPECT_EQ (c.count, data.KloadSpeakParameterIO (file, channels, names));
        EXPECT_EQ (c.channels, channels);
        EXPECT_EQ (c.names, names);
    }
}
