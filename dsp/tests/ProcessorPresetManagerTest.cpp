#include "PresetTestSupport.h"
#include "discovery/KDeviceID.h"
#include "dsp/KControlDSPData.h"
#include "foundation/KCheckedAttributes.h"
#include "proxies/KDeviceProxy.h"
#include "services/KPembraService.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "tests/support/KLogCapture.h"

#include <vector>

// The preset slots of the T4 processors: slot files, names, images and their keys on the
// device, listeners, and recalling a slot into the device.

namespace
{
    using KPresetTest::kDevice;

    juce::MemoryBlock presetBytes (const char* text) { return juce::MemoryBlock (text, std::strlen (text)); }

    juce::String presetSlotDocument (const juce::String& name, const juce::String& image)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PEMBRA_PRESET IN_NUM=\"4\" OUT_NUM=\"8\" PRESET_NAME=\"" + name
             + "\" IMAGE_DATA=\"" + image + "\"/>\r\n";
    }

    class ProcessorPresetManager : public ::testing::Test
    {
    protected:
        KPresetTest::KPresetWorld world;
    };

    /** Records the calls it gets and can remove listeners (itself included) while called. */
    class PresetRecordingListener : public KProcessorPresetListener
    {
    public:
        PresetRecordingListener (const char* listenerName, std::vector<juce::String>& calls) : name (listenerName), journal (calls) {}

        void KpresetChanged (juce::uint64 deviceID, int slotIndex) override
        {
            journal.push_back (name + " " + juce::String ((juce::int64) deviceID) + " " + juce::String (slotIndex));
            for (auto* listener : toRemove)
                KProcessorPresetManager::KgetInstance()->KremoveListener (listener);
            toRemove.clear();
        }

        juce::String name;
        std::vector<juce::String>& journal;
        std::vector<KProcessorPresetListener*> toRemove;
    };
}

TEST_F (ProcessorPresetManager, ImageTextsAndKeysAreTheFrameworksForms)
{
    // bytes, image text, key as the device stores it
    struct Case { const char* bytes; const char* text; const char* key; };
    const Case cases[] = {
        { "abc", "3.gI1X", "540908774710" },               // standard base64 would be "YWJj"
        { "", "0.", "4894" },
        { "wiring diagram", "14.2klbo41YfPVZgclbg0F", "-177518780843410778" },
    };

    auto& presets = world.Kpresets();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        world.proxies.writes.clear();
        const auto bytes = presetBytes (c.bytes);
        presets.KsetPresetImage (kDevice, -1, &bytes);

        EXPECT_EQ (juce::StringArray (c.key), world.KstoreWrites (K_BLOCK_CURRENT_IMAGE_KEY));
        EXPECT_EQ (juce::String (c.key).getLargeIntValue(), presets.KgetCurrentImageKey (kDevice));

        // An empty image leaves no current image behind, so there is nothing to find.
        EXPECT_EQ (bytes.getSize() > 0, world.KcurrentImage().existsAsFile());
        EXPECT_EQ (bytes.getSize() > 0 ? juce::String (c.text) : juce::String(), presets.KgetPresetImage (kDevice, -1));
        if (bytes.getSize() > 0)
        {
            juce::MemoryBlock stored;
            ASSERT_TRUE (world.KcurrentImage().loadFileAsData (stored));
            EXPECT_EQ (bytes, stored);
            auto decoded = presets.KgetPresetImageData (kDevice, -1);
            ASSERT_NE (nullptr, decoded);
            EXPECT_EQ (bytes, *decoded);
        }
    }

    // A null block changes nothing.
    world.proxies.writes.clear();
    presets.KsetPresetImage (kDevice, -1, nullptr);
    presets.KsetPresetImage (kDevice, 3, nullptr);
    EXPECT_TRUE (world.proxies.writes.empty());
}

TEST_F (ProcessorPresetManager, ImageTextsFromFilesAreDecodedWithinWhatTheyCarry)
{
    // IMAGE_DATA of a slot file, the bytes it gives ("" for none)
    struct Case { const char* text; const char* bytes; };
    const Case cases[] = {
        { "3.gI1X", "abc" },
        { "2.gI1X", "ab" },            // fewer bytes than the characters carry
        { "3.gI", "" },                // more bytes than the characters carry
        { "4000000000.gI1X", "" },     // a count that must not be allocated
        { "99999999999999999999.gI1X", "" },
        { "-3.gI1X", "" },
        { ".gI1X", "" },
        { "3gI1X", "" },
        { "0.", "" },
    };

    auto& presets = world.Kpresets();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        world.KwriteSlot ("1", presetSlotDocument ("One", c.text));
        const auto bytes = presets.KgetPresetImageData (kDevice, 1);
        ASSERT_NE (nullptr, bytes);
        EXPECT_EQ (juce::String (c.bytes), bytes->toString()) << "size " << bytes->getSize();
    }
}

TEST_F (ProcessorPresetManager, CurrentImageKeyIsReadAsASignedDecimalNumber)
{
    struct Case { const char* stored; juce::int64 key; };
    const Case cases[] = {
        { "540908774710", 540908774710 },
        { "-177518780843410778", -177518780843410778 },
        { "9223372036854775807", 9223372036854775807 },
        { "-9223372036854775808", (juce::int64) 0x8000000000000000ull },
        { "9223372036854775808", 0 },   // out of range
        { "12abc", 0 },
        { " 12", 0 },
        { "-", 0 },
        { "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        world.KsetStoreText (K_BLOCK_CURRENT_IMAGE_KEY, c.stored);
        EXPECT_EQ (c.key, world.Kpresets().KgetCurrentImageKey (kDevice));
    }

    world.proxies.writes.clear();
    world.Kpresets().KsetCurrentImageKey (kDevice, -42);
    EXPECT_EQ (juce::StringArray ("-42"), world.KstoreWrites (K_BLOCK_CURRENT_IMAGE_KEY));
}

TEST_F (ProcessorPresetManager, ImagesAreFoundByKeyCurrentImageFirst)
{
    auto& presets = world.Kpresets();
    world.KwriteSlot ("4", presetSlotDocument ("Four", "3.gI1X"));
    world.KwriteSlot ("9", presetSlotDocument ("Nine", "14.2klbo41YfPVZgclbg0F"));
    world.KwriteSlot ("12", presetSlotDocument ("Twelve", "3.gI1X"));

    EXPECT_EQ ("3.gI1X", presets.KfindPresetImageByKey (kDevice, 540908774710));
    EXPECT_EQ ("14.2klbo41YfPVZgclbg0F", presets.KfindPresetImageByKey (kDevice, -177518780843410778));
    EXPECT_EQ ("", presets.KfindPresetImageByKey (kDevice, 1));

    // The device's key picks the image; "Current.png" is looked at before the slots.
    ASSERT_TRUE (world.KcurrentImage().replaceWithData ("x", 1));
    world.KsetStoreText (K_BLOCK_CURRENT_IMAGE_KEY, "50959211");
    EXPECT_EQ ("1.3A", presets.KgetPresetImage (kDevice, -1));
    world.KsetStoreText (K_BLOCK_CURRENT_IMAGE_KEY, "540908774710");
    EXPECT_EQ ("3.gI1X", presets.KgetPresetImage (kDevice, -1));

    // A slot file that does not parse ends the search, even before a match.
    auto& log = world.log;
    world.KwriteSlot ("2", "<PEMBRA_PRESET IMAGE_DATA/>");
    EXPECT_EQ ("", presets.KfindPresetImageByKey (kDevice, 540908774710));
    EXPECT_TRUE (log.Kcontains ("KProcessorPresetManager::KgetPresetImage: Cannot Parse XML from resource:2 *** Error : "));
}

TEST_F (ProcessorPresetManager, SlotNamesAndImagesLiveInTheSlotFiles)
{
    auto& presets = world.Kpresets();
    const auto slot = world.KwriteSlot ("7", presetSlotDocument ("Evening", "3.gI1X"));

    EXPECT_EQ ("Evening", presets.KgetPresetname (kDevice, 7));
    EXPECT_EQ ("3.gI1X", presets.KgetPresetImage (kDevice, 7));
    EXPECT_EQ (presetBytes ("abc"), *presets.KgetPresetImageData (kDevice, 7));

    presets.KsetPresetname (kDevice, 7, "Late & \"loud\"");
    const auto image = presetBytes ("wiring diagram");
    presets.KsetPresetImage (kDevice, 7, &image);
    EXPECT_EQ ("Late & \"loud\"", presets.KgetPresetname (kDevice, 7));
    EXPECT_EQ ("14.2klbo41YfPVZgclbg0F", presets.KgetPresetImage (kDevice, 7));
    EXPECT_EQ ("4", juce::parseXML (slot)->getStringAttribute ("IN_NUM")) << "the rest of the file stays";
    EXPECT_TRUE (slot.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    KPresetTest::KPresetWorld::KexpectLintClean (slot);

    // Missing slots are not made, and nothing goes to the device for them.
    presets.KsetPresetname (kDevice, 8, "Never");
    presets.KsetPresetImage (kDevice, 8, &image);
    EXPECT_FALSE (world.KslotFile ("8").exists());
    EXPECT_EQ ("", presets.KgetPresetname (kDevice, 8));
    EXPECT_EQ ("", presets.KgetPresetImage (kDevice, 8));
    EXPECT_EQ (nullptr, presets.KgetPresetImageData (kDevice, 8));
    EXPECT_TRUE (world.proxies.writes.empty());

    // A slot whose file does not parse answers empty, is logged by its file name and is left
    // as it was.
    auto& log = world.log;
    const juce::String broken = "<PEMBRA_PRESET PRESET_NAME/>";
    const auto brokenSlot = world.KwriteSlot ("3", broken);
    EXPECT_EQ ("", presets.KgetPresetname (kDevice, 3));
    EXPECT_TRUE (log.Kcontains ("KProcessorPresetManager::KgetPresetname: Cannot Parse XML from resource:3 *** Error : "));
    presets.KsetPresetname (kDevice, 3, "Fixed");
    presets.KsetPresetImage (kDevice, 3, &image);
    EXPECT_EQ (broken, brokenSlot.loadFileAsString());
    EXPECT_TRUE (log.Kcontains ("KProcessorPresetManager::KsetPresetname: Cannot Parse XML from resource:3 *** Error : "));
}

// A preset name is a one-line text: a 50 MB name in a slot file or in a preset file loaded
// into the device is cut to the bound of every one-line text, with one log line, so that the
// preset menus that list it open at once. The picture of the same file is not cut.
TEST_F (ProcessorPresetManager, OverlongPresetNamesAreCutWithOneLine)
{
    auto& presets = world.Kpresets();
    auto& log = world.log;
    const auto bound = KUtility::kMaxLineTextLength;
    const auto cutLines = [&log] { return log.KcountLines ("Attribute PRESET_NAME of PEMBRA_PRESET holds"); };

    // Just past the bound: cut; the picture beside it is no name and stays whole.
    const auto longer = juce::String::repeatedString ("n", bound + 1);
    const auto image = juce::String::repeatedString ("A", 3 * bound);
    world.KwriteSlot ("5", presetSlotDocument (longer, image));
    EXPECT_EQ (longer.substring (0, bound), presets.KgetPresetname (kDevice, 5));
    EXPECT_EQ (image, presets.KgetPresetImage (kDevice, 5));
    EXPECT_EQ (1, log.KcountLines ("Attribute PRESET_NAME of PEMBRA_PRESET holds " + juce::String (bound + 1) + " characters; cut to "
                                   + juce::String (bound)));

    // A 50 MB name of a slot, and of a preset file loaded into the device's current state:
    // the cut name is what the menus list and what the device gets.
    const auto huge = juce::String::repeatedString ("Evening ", 6 * 1024 * 1024 + 1);
    world.KwriteSlot ("6", presetSlotDocument (huge, "0."));
    EXPECT_EQ (huge.substring (0, bound), presets.KgetPresetname (kDevice, 6));
    EXPECT_EQ (2, cutLines());

    auto* data = KControlDSPData::KgetInstance();
    ASSERT_NE (nullptr, data->KgetConfiguration());
    world.proxies.writes.clear();
    ASSERT_TRUE (data->KloadPresetXML (kDevice, world.KslotFile ("6"), -1));
    EXPECT_EQ (juce::StringArray (huge.substring (0, bound)), world.KstoreWrites (K_BLOCK_CURRENT_PRESET_NAME));
    EXPECT_EQ (3, cutLines());
}

TEST_F (ProcessorPresetManager, CurrentStateNameIsTheDevicesStore)
{
    auto& presets = world.Kpresets();
    world.KsetStoreText (K_BLOCK_CURRENT_PRESET_NAME, juce::String::fromUTF8 ("Stage \xc3\xa4"));
    for (const int index : { -1, 100, 120, -7 })
        EXPECT_EQ (juce::String::fromUTF8 ("Stage \xc3\xa4"), presets.KgetPresetname (kDevice, index)) << index;

    world.proxies.writes.clear();
    presets.KsetPresetname (kDevice, -1, juce::String::fromUTF8 ("Matin\xc3\xa9" "e"));
    EXPECT_EQ (juce::StringArray (juce::String::fromUTF8 ("Matin\xc3\xa9" "e")), world.KstoreWrites (K_BLOCK_CURRENT_PRESET_NAME));
    EXPECT_FALSE (world.KslotFile ("-1").exists());

    // The name the device already holds is not sent again, the empty one included.
    for (const auto* name : { "Stage", "" })
    {
        SCOPED_TRACE (name);
        world.KsetStoreText (K_BLOCK_CURRENT_PRESET_NAME, name);
        world.proxies.writes.clear();
        presets.KsetPresetname (kDevice, -1, name);
        EXPECT_TRUE (world.proxies.writes.empty());
    }
}

TEST_F (ProcessorPresetManager, StoreAndDeleteNormaliseTheIndexAndTellListeners)
{
    std::vector<juce::String> calls;
    PresetRecordingListener listener ("L", calls);
    auto& presets = world.Kpresets();
    presets.KaddListener (&listener);

    const auto source = world.KappDataFile ("chosen.spz");
    ASSERT_TRUE (source.replaceWithText (presetSlotDocument ("Chosen", "")));

    // index given, file used, index the listeners hear
    struct Case { int index; const char* file; int told; };
    const Case cases[] = { { 0, "0", 0 }, { 99, "99", 99 }, { 100, "-1", -1 }, { 120, "-1", -1 }, { -1, "-1", -1 }, { -5, "-1", -1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        calls.clear();
        EXPECT_TRUE (presets.KstorePreset (kDevice, c.index, source));
        EXPECT_EQ (source.loadFileAsString(), world.KslotFile (c.file).loadFileAsString()) << "stored unchanged";
        EXPECT_TRUE (presets.KdeletePreset (kDevice, c.index));
        EXPECT_FALSE (world.KslotFile (c.file).exists());
        const auto told = "L " + juce::String ((juce::int64) kDevice) + " " + juce::String (c.told);
        EXPECT_EQ ((std::vector<juce::String> { told, told }), calls);
    }

    // KisPresetStored and the store ask for the file of the index as given.
    EXPECT_TRUE (presets.KstorePreset (kDevice, 120, source));
    EXPECT_FALSE (presets.KisPresetStored (kDevice, 120));
    EXPECT_TRUE (presets.KisPresetStored (kDevice, -1));
    world.KwriteSlot ("120", presetSlotDocument ("Odd", ""));
    EXPECT_TRUE (presets.KisPresetStored (kDevice, 120));

    // No source, an empty one or a folder: nothing stored, nobody told.
    calls.clear();
    const auto empty = world.KappDataFile ("empty.spz");
    ASSERT_TRUE (empty.create());
    EXPECT_FALSE (presets.KstorePreset (kDevice, 5, empty));
    EXPECT_FALSE (presets.KstorePreset (kDevice, 5, world.KappDataFile ("missing.spz")));
    EXPECT_FALSE (presets.KstorePreset (kDevice, 5, world.KpresetFolder()));
    EXPECT_FALSE (world.KslotFile ("5").exists());
    EXPECT_TRUE (calls.empty());

    presets.KremoveListener (&listener);
}

TEST_F (ProcessorPresetManager, IsPresetStoredMakesThePresetFolder)
{
    ASSERT_FALSE (world.KpresetFolder().exists());
    EXPECT_FALSE (world.Kpresets().KisPresetStored (kDevice, 0));
    EXPECT_TRUE (world.KpresetFolder().isDirectory());
}

TEST_F (ProcessorPresetManager, ListenersAreCalledLastFirstAndMayRemoveThemselves)
{
    std::vector<juce::String> calls;
    PresetRecordingListener a ("A", calls), b ("B", calls), c ("C", calls), d ("D", calls);
    auto& presets = world.Kpresets();

    presets.KaddListener (&a);
    presets.KaddListener (&b);
    presets.KaddListener (&a); // held once
    presets.KaddListener (nullptr);
    presets.KaddListener (&c);
    presets.KaddListener (&d);

    // D removes itself, C removes A (below it): A is not called in this walk, nobody twice.
    d.toRemove = { &d };
    c.toRemove = { &a };
    presets.KnotifyListeners (1, 2);
    EXPECT_EQ ((std::vector<juce::String> { "D 1 2", "C 1 2", "B 1 2" }), calls);

    calls.clear();
    presets.KnotifyListeners (3, -1);
    EXPECT_EQ ((std::vector<juce::String> { "C 3 -1", "B 3 -1" }), calls);

    // A listener removing every listener ends the walk.
    calls.clear();
    c.toRemove = { &c, &b };
    presets.KnotifyListeners (4, 5);
    EXPECT_EQ ((std::vector<juce::String> { "C 4 5" }), calls);

    // A new manager starts without listeners.
    presets.KaddListener (&a);
    KProcessorPresetManager::KdeleteInstance();
    calls.clear();
    world.Kpresets().KnotifyListeners (6, 7);
    EXPECT_TRUE (calls.empty());
}

// Every load of many values (a recall, a preset file, speaker parameters) goes through one
// bracket: the device is muted before the load and unmuted after it, whatever the load
// answered, and the bracket answers what the load did. A caller that tells the user while the
// device is muted is given the load's answer between the load and the unmute.
TEST_F (ProcessorPresetManager, ALoadRunsInsideTheMuteBracketWhateverItAnswers)
{
    struct Case { const char* name; bool hasLoad; bool loadAnswers; bool expected; };
    const Case cases[] {
        { "a load that succeeds", true, true, true },
        { "a load that fails", true, false, false },
        { "no load", false, false, false },
    };

    juce::StringArray sent;
    KProcessorPresetManager::KsetMuteSender ([&sent] (juce::uint64 device, const juce::String& value) {
        sent.add (juce::String::toHexString ((juce::int64) device) + "=" + value);
        return true;
    });

    for (const auto& c : cases)
        for (const bool tellWhileMuted : { false, true })
        {
            SCOPED_TRACE (c.name);
            SCOPED_TRACE (tellWhileMuted ? "told while muted" : "told afterwards");
            sent.clear();
            juce::StringArray sentDuringLoad;
            std::function<bool()> load;
            if (c.hasLoad)
                load = [&] { sentDuringLoad = sent; return c.loadAnswers; };
            std::function<void (bool)> whileMuted;
            if (tellWhileMuted)
                whileMuted = [&sent] (bool loaded) { sent.add (loaded ? "told: loaded" : "told: failed"); };

            EXPECT_EQ (c.expected, KProcessorPresetManager::KloadMuted (0x1234, load, whileMuted));
            if (tellWhileMuted)
            {
                EXPECT_EQ (juce::StringArray ({ "1234=1", c.expected ? "told: loaded" : "told: failed", "1234=0" }), sent);
            }
            else
            {
                EXPECT_EQ (juce::StringArray ({ "1234=1", "1234=0" }), sent);
            }
            if (c.hasLoad)
            {
                EXPECT_EQ (juce::StringArray ({ "1234=1" }), sentDuringLoad);
            }
        }
    KProcessorPresetManager::KsetMuteSender (nullptr);
}
