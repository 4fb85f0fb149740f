/*
 * Tests the preset container and its presets through adding, renaming, removing, looking up,
 * saving, loading and cloning. The fixture gives each test a new container and a log capture, and
 * turns the container's state into short texts, so that one comparison covers the children or the
 * parallel name and ID lists. Refused calls are checked twice, by their result and by the logged
 * message. A recording listener shows when changes are announced and in which order. Numbers 0 to
 * 199 are ordinary presets, 200 is the fixed entry, and 1000 is what a new container or preset
 * starts with.
 */
#include "project/KProjectPreset.h"
#include "project/KProjectPresetContainer.h"
#include "project/tests/KProjectFileChecks.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    constexpr int presetTestContainerID = 78100;
    constexpr int presetTestPresetID = 78101;
    const juce::String presetTestLastPowerOff ("Last Power Off Value");

    // Counts entries equal to the whole text, not entries that contain it. An empty text counts
    // the empty entries, which is how the tests count unused table slots.
    int presetTestCount (const juce::StringArray& texts, const juce::String& text)
    {
        return (int) std::count (texts.begin(), texts.end(), text);
    }

    /** Records the calls it gets, by name, into a shared list. */
    struct PresetTestListener : KProjectPresetContainerListener
    {
        // Keeps a reference to the list, so several listeners can write to one list and show their
        // order. The list must outlive the listener.
        PresetTestListener (juce::StringArray& l, juce::String n) : calls (l), name (std::move (n)) {}

        // The name is recorded before onCall runs, so the call is in the list even when onCall
        // changes the registrations.
        void KpresetsChanged (KComponent* container) override
        {
            calls.add (name);
            lastContainer = container;
            if (onCall)
                onCall();
        }

        juce::StringArray& calls;
        juce::String name;
        KComponent* lastContainer = nullptr;
        std::function<void()> onCall;
    };

    class ProjectPresetTest : public ::testing::Test
    {
    protected:
        /** The presets' numbers, names and flags, in child order, as one text. */
        static juce::String describe (const KProjectPresetContainer& c)
        {
            // A preset whose no-mute flag is false gets a trailing "!": number 4 named "show"
            // without the flag gives "4:show!". Children of another class are skipped.
            juce::StringArray parts;
            for (int i = 0; i < c.KgetNumChildren(); ++i)
                if (auto* p = dynamic_cast<KProjectPreset*> (c.KgetChild (i)))
                    parts.add (juce::String (p->KgetPresetNumber()) + ":" + p->KgetPresetNameText() + (p->KgetPresetNoMute() ? "" : "!"));
            return parts.joinIntoString (" ");
        }

        // Pairs the two lists by index, in the form "ID=name". The ID list holds the preset number
        // plus one, so preset 7 shows as 8 and the fixed entry 200 as 201.
        static juce::String lists (const KProjectPresetContainer& c)
        {
            juce::StringArray parts;
            for (int i = 0; i < c.KgetPresetNameList().size(); ++i)
                parts.add (juce::String (c.KgetPresetIDList()[i]) + "=" + c.KgetPresetNameList()[i]);
            return parts.joinIntoString ("|");
        }

        // The text must be well-formed XML, as the parsed element is dereferenced unchecked. A
        // failed load is only marked, because a gtest ASSERT cannot be used in a function that
        // returns a value.
        std::unique_ptr<KProjectPresetContainer> loaded (const juce::String& xml)
        {
            auto container = KProjectFileTest::make<KProjectPresetContainer> (presetTestContainerID);
            auto element = KTest::KparseXML (xml);
            EXPECT_TRUE (container->KloadXML (*element));
            return container;
        }

        // Members are destroyed in reverse order, so the container goes first, then the log
        // capture, and the class registration last. Keep the container below the other two, as it
        // is built and destroyed while they are in force.
        KProjectFileTest::ScopedProjectClasses classes;
        KTest::KLogCapture log { 1 };
        std::unique_ptr<KProjectPresetContainer> presets = KProjectFileTest::make<KProjectPresetContainer> (presetTestContainerID);
    };
}

TEST_F (ProjectPresetTest, NewContainerHoldsOnlyTheFixedEntry)
{
    ASSERT_NE (nullptr, presets);
    EXPECT_EQ ("201=" + presetTestLastPowerOff, lists (*presets));
    EXPECT_EQ (1000, presets->KgetLastOnlinePreset());
    EXPECT_EQ (1000, presets->KgetLastOfflinePreset());
    EXPECT_EQ (0, presets->KgetContainerWidth());
    EXPECT_EQ (0, presets->KgetContainerHeight());

    const auto table = presets->KgetPresetNameTable();
    // One slot for each ordinary number, 0 to 199. The fixed entry, 200, has no slot, so all 200
    // are empty here.
    EXPECT_EQ (200, table.size());
    EXPECT_EQ (200, presetTestCount (table, {}));

    // The accepted masks are those with bit 4 set: 0xffff contains it, while 0, 1, 2, 8 and 256 do
    // not.
    const struct { int mask; bool accepted; } masks[] = { { 4, true }, { 0xffff, true }, { 0, false }, { 1, false },
                                                          { 2, false }, { 8, false }, { 256, false } };
    for (const auto& m : masks)
    {
        SCOPED_TRACE (m.mask);
        EXPECT_EQ (m.accepted, presets->KacceptsContainerMask (m.mask));
    }

    // These starting values differ from what a loaded element without attributes gives, which is
    // number 200 and a false flag.
    auto preset = KProjectFileTest::make<KProjectPreset> (presetTestPresetID, presets.get());
    ASSERT_NE (nullptr, preset);
    EXPECT_EQ (1000, preset->KgetPresetNumber());
    EXPECT_TRUE (preset->KgetPresetNoMute());
    EXPECT_TRUE (preset->KgetPresetNameText().isEmpty());
}

TEST_F (ProjectPresetTest, AddRefusesWhatCouldNotBeKeptOrRemoved)
{
    // Added before the listener is registered, so that the call list holds only what the attempts
    // below cause.
    ASSERT_TRUE (presets->KaddProjectPresetData (3, "Show", true));

    juce::StringArray calls;
    PresetTestListener listener (calls, "l");
    presets->KaddPresetContainerListener (&listener);

    // The first three numbers lie above the ordinary range, the fourth name is empty, and the last
    // two rows clash with "3:Show", one by number and one by name.
    const struct { int number; const char* name; const char* logged; } refusals[] = {
        { 200, "Power", "KProjectPresetContainer::KaddProjectPresetData: Invalid preset ID:200" },
        { 201, "Other", "KProjectPresetContainer::KaddProjectPresetData: Invalid preset ID:201" },
        { 65535, "Other", "KProjectPresetContainer::KaddProjectPresetData: Invalid preset ID:65535" },
        { 5, "", "KProjectPresetContainer::KaddProjectPresetData: Preset name cannot be empty string." },
        { 3, "Other", "KProjectPresetContainer::KaddProjectPresetData: Duplicate ID or name" },
        { 4, "Show", "KProjectPresetContainer::KaddProjectPresetData: Duplicate ID or name" },
    };

    for (const auto& r : refusals)
    {
        SCOPED_TRACE (r.number);
        EXPECT_FALSE (presets->KaddProjectPresetData ((juce::uint16) r.number, r.name, true));
        EXPECT_TRUE (log.Kcontains (r.logged));
    }

    // A refused add leaves the children and both lists as they were and tells no listener.
    EXPECT_EQ ("3:Show", describe (*presets));
    EXPECT_EQ ("201=" + presetTestLastPowerOff + "|4=Show", lists (*presets));
    EXPECT_TRUE (calls.isEmpty());

    // Names are told apart by letter case; the highest ordinary number is accepted.
    EXPECT_TRUE (presets->KaddProjectPresetData (4, "show", false));
    EXPECT_TRUE (presets->KaddProjectPresetData (199, "Last", true));
    EXPECT_EQ ("3:Show 4:show! 199:Last", describe (*presets));
    // Two accepted adds give two calls, one for each.
    EXPECT_EQ ((juce::StringArray { "l", "l" }), calls);
    EXPECT_EQ (presets.get(), listener.lastContainer);
    // The listener is a local and dies before the fixture's container, which would otherwise keep
    // a pointer to it.
    presets->KremovePresetContainerListener (&listener);
}

TEST_F (ProjectPresetTest, ListsTableAndLookupsFollowAddRemoveAndRename)
{
    ASSERT_TRUE (presets->KaddProjectPresetData (7, "Evening", true));
    ASSERT_TRUE (presets->KaddProjectPresetData (0, "Morning", false));
    ASSERT_TRUE (presets->KaddProjectPresetData (12, "Night", true));
    // Both lists follow the order of adding, not the numbers: 7, 0, 12 appear as 8, 1, 13, after
    // the fixed entry.
    EXPECT_EQ ("201=" + presetTestLastPowerOff + "|8=Evening|1=Morning|13=Night", lists (*presets));
    EXPECT_TRUE (presets->KisModified());

    auto table = presets->KgetPresetNameTable();
    EXPECT_EQ ("Morning", table[0]);
    EXPECT_EQ ("Evening", table[7]);
    EXPECT_EQ ("Night", table[12]);

    // A rename takes any name, even one in use; the table follows it.
    EXPECT_TRUE (presets->KmodifyProjectPresetName (12, "Morning"));
    EXPECT_EQ ("Morning", presets->KgetPresetNameTable()[12]);
    EXPECT_EQ (0, presets->KgetPresetIDByName ("Morning")); // the first in child order
    EXPECT_EQ ("201=" + presetTestLastPowerOff + "|8=Evening|1=Morning|13=Morning", lists (*presets));

    EXPECT_TRUE (presets->KremoveProjectPresetData (0));
    EXPECT_EQ ("7:Evening 12:Morning", describe (*presets));
    EXPECT_TRUE (presets->KgetPresetNameTable()[0].isEmpty());
    // With preset 0 gone, the search by name goes on to the next child called "Morning", number
    // 12.
    EXPECT_EQ (12, presets->KgetPresetIDByName ("Morning"));

    // Both 200 and 1000 give the fixed entry's name. An unknown number gives the text "Invalid
    // Preset" and a log message.
    const struct { int number; const char* name; } names[] = {
        { 200, "Last Power Off Value" }, { 1000, "Last Power Off Value" }, { 7, "Evening" }, { 3, "Invalid Preset" } };
    for (const auto& n : names)
    {
        SCOPED_TRACE (n.number);
        EXPECT_EQ (juce::String (n.name), presets->KgetPresetName ((juce::uint16) n.number));
    }
    EXPECT_TRUE (log.Kcontains ("KProjectPresetContainer::KgetPresetName: Cannot locate preset:3"));

    // The fixed name gives 1000, not 200, and an unknown name gives 1000 too, so the result alone
    // does not tell these cases apart.
    EXPECT_EQ (1000, presets->KgetPresetIDByName (presetTestLastPowerOff));
    EXPECT_EQ (1000, presets->KgetPresetIDByName ("Unknown"));
    EXPECT_EQ (nullptr, presets->KgetProjectPresetByID (0));
    ASSERT_NE (nullptr, presets->KgetProjectPresetByID (7));
    EXPECT_EQ ("Evening", presets->KgetProjectPresetByID (7)->KgetPresetNameText());

    EXPECT_FALSE (presets->KremoveProjectPresetData (0));
    EXPECT_TRUE (log.Kcontains ("KProjectPresetContainer::KremoveProjectPresetData: Cannot locate preset:0"));
    EXPECT_FALSE (presets->KmodifyProjectPresetName (0, "Back"));
    EXPECT_TRUE (log.Kcontains ("KProjectPresetContainer::KmodifyProjectPresetName: Cannot locate preset:0"));
}

TEST_F (ProjectPresetTest, ListenersAreToldOnceEachTheLastRegisteredFirst)
{
    juce::StringArray calls;
    PresetTestListener first (calls, "first"), second (calls, "second"), third (calls, "third");
    presets->KaddPresetContainerListener (&first);
    presets->KaddPresetContainerListener (&second);
    presets->KaddPresetContainerListener (&first);
    presets->KaddPresetContainerListener (&third);
    presets->KaddPresetContainerListener (nullptr);

    // The third removes the second while it is told: the second is not told any more.
    third.onCall = [&] { presets->KremovePresetContainerListener (&second); };
    ASSERT_TRUE (presets->KaddProjectPresetData (1, "One", true));
    // The first was added twice but is told once, and the null was ignored. Telling runs from the
    // last registered back: the third, then the second, which has just been removed, then the
    // first.
    EXPECT_EQ ((juce::StringArray { "third", "first" }), calls);

    calls.clear();
    third.onCall = nullptr;
    presets->KremovePresetContainerListener (&third);
    EXPECT_TRUE (presets->KmodifyProjectPresetName (1, "Uno"));
    EXPECT_TRUE (presets->KremoveProjectPresetData (1));
    // One call for the rename and one for the removal.
    EXPECT_EQ ((juce::StringArray { "first", "first" }), calls);
    presets->KremovePresetContainerListener (&first);
}

TEST_F (ProjectPresetTest, LastOfflinePresetMarksTheContainerAndItsParent)
{
    KComponent parent;
    presets->KsetParent (&parent);

    // The online preset can change without marking the container as modified; only a change of the
    // offline one does.
    presets->KsetLastOnlinePreset (4);
    EXPECT_EQ (4, presets->KgetLastOnlinePreset());
    EXPECT_FALSE (presets->KisModified());

    // 1000 is already the value held, so setting it again is no change and leaves no mark.
    presets->KsetLastOfflinePreset (1000);
    EXPECT_FALSE (presets->KisModified());

    presets->KsetLastOfflinePreset (5);
    EXPECT_EQ (5, presets->KgetLastOfflinePreset());
    EXPECT_TRUE (presets->KisModified());
    EXPECT_TRUE (parent.KisModified());

    // The parent hears only of a change of the container's own mark.
    parent.KsetModified (false);
    // The container is still marked from the change to 5, so going to 6 does not alter its own
    // mark and the parent stays unmarked.
    presets->KsetLastOfflinePreset (6);
    EXPECT_FALSE (parent.KisModified());
    // The parent is a local that dies before the container, so the pointer to it must be cleared
    // here.
    presets->KsetParent (nullptr);
}

TEST_F (ProjectPresetTest, ElementIsWrittenAsGoldenAndReadBack)
{
    // The names hold characters that XML must escape, so a slip in writing or reading them would
    // change the texts compared below.
    ASSERT_TRUE (presets->KaddProjectPresetData (0, "Morning & \"Day\"", true));
    ASSERT_TRUE (presets->KaddProjectPresetData (9, "<Quiet>", false));
    // Neither 9 nor 0 is a value that a new container or a missing attribute would give (1000 and
    // 200), so a lost attribute would show.
    presets->KsetLastOnlinePreset (9);
    presets->KsetLastOfflinePreset (0);

    juce::StringArray calls;
    auto reloaded = KProjectFileTest::make<KProjectPresetContainer> (presetTestContainerID);
    PresetTestListener listener (calls, "l");
    reloaded->KaddPresetContainerListener (&listener);
    KProjectFileTest::expectGoldenRoundTrip (*presets, *reloaded, "ProjectPresetList.xml");
    reloaded->KremovePresetContainerListener (&listener);
    // The listener was registered before the load, so the empty list shows that loading presets
    // does not announce them.
    EXPECT_TRUE (calls.isEmpty());

    EXPECT_EQ ("0:Morning & \"Day\" 9:<Quiet>!", describe (*reloaded));
    EXPECT_EQ (lists (*presets), lists (*reloaded));
    EXPECT_EQ (9, reloaded->KgetLastOnlinePreset());
    EXPECT_EQ (0, reloaded->KgetLastOfflinePreset());
}

TEST_F (ProjectPresetTest, FileValuesThatNoAddWouldGiveStillLoad)
{
    auto c = loaded ("<PROJECT_PRESET_LIST>"
                     "<PROJECT_PRESET DEF_ID=\"78101\" ID=\"4\" NAME=\"No flag\"/>"
                     "<PROJECT_PRESET DEF_ID=\"78101\"/>"
                     "<PROJECT_PRESET DEF_ID=\"78101\" ID=\"250\" NAME=\"High\" NOMUTE=\"TRUE\"/>"
                     "<PROJECT_PRESET DEF_ID=\"78101\" ID=\"6\" NAME=\"\" NOMUTE=\"true\"/>"
                     "</PROJECT_PRESET_LIST>");

    // Missing LAST_ONLINE and LAST_OFFLINE read as 200, though a new container holds 1000; a
    // missing NOMUTE reads false and a missing ID 200.
    EXPECT_EQ (200, c->KgetLastOnlinePreset());
    EXPECT_EQ (200, c->KgetLastOfflinePreset());
    // The flag of preset 6 is written "true" in lower case and reads as false; only "TRUE" in
    // preset 250 sets it.
    EXPECT_EQ ("4:No flag! 200:! 250:High 6:!", describe (*c));
    EXPECT_EQ ("201=" + presetTestLastPowerOff + "|5=No flag|201=|251=High|7=", lists (*c));
    // Three of the four elements are reported, yet kept as children: 200 and 250 for their
    // numbers, 6 for its empty name.
    EXPECT_EQ (3, presetTestCount (log.KgetMessages(), "KProjectPresetContainer::KaddChild: Invalid preset ID or name"));

    const auto table = c->KgetPresetNameTable();
    EXPECT_EQ ("No flag", table[4]);
    // Only slot 4 holds a name: 200 and 250 lie outside the table, and preset 6 has an empty name.
    EXPECT_EQ (199, presetTestCount (table, {}));

    // Numbers of 200 and more stay; one below 200 without a name goes.
    for (int number : { 200, 250 })
    {
        SCOPED_TRACE (number);
        // The call returns true although the child stays, as the description below shows. The
        // refusal is seen only in the log, once for each of the two numbers.
        EXPECT_TRUE (c->KremoveProjectPresetData ((juce::uint16) number));
    }
    EXPECT_TRUE (c->KremoveProjectPresetData (6));
    EXPECT_EQ ("4:No flag! 200:! 250:High", describe (*c));
    EXPECT_EQ (2, presetTestCount (log.KgetMessages(), "KProjectPresetContainer::KremoveChild: Invalid preset ID"));

    // The fixed entry writes no attributes of its own and reads back as itself.
    auto fixed = KProjectFileTest::make<KProjectPreset> (presetTestPresetID, c.get());
    fixed->KsetPresetNumber (200);
    fixed->KsetPresetNameText ("ignored");
    const auto saved = KTest::KsavedXML (*fixed);
    // With number 200 only DEF_ID is written, so the name set above is lost. Reading it back still
    // gives 200, because that is what a missing ID reads as.
    EXPECT_EQ ("\n<PROJECT_PRESET DEF_ID=\"78101\">\n</PROJECT_PRESET>", saved);

    auto reread = KProjectFileTest::make<KProjectPreset> (presetTestPresetID, c.get());
    ASSERT_TRUE (reread->KloadXML (*KTest::KparseXML (saved)));
    EXPECT_EQ (200, reread->KgetPresetNumber());
    EXPECT_FALSE (reread->KgetPresetNoMute());
}

TEST_F (ProjectPresetTest, CloneCopiesNameNumberAndFlag)
{
    // The three values set here differ from those of a new preset (1000, empty, true), so a field
    // that was not copied would show in the clone.
    auto preset = KProjectFileTest::make<KProjectPreset> (presetTestPresetID, presets.get());
    preset->KsetPresetNumber (17);
    preset->KsetPresetNameText ("Stage");
    preset->KsetPresetNoMute (false);

    auto clone = KProjectFileTest::make<KProjectPreset> (presetTestPresetID, presets.get());
    preset->KobjectClone (clone.get(), true);
    EXPECT_EQ (17, clone->KgetPresetNumber());
    EXPECT_EQ ("Stage", clone->KgetPresetNameText());
    EXPECT_FALSE (clone->KgetPresetNoMute());

    // A target of another class is reported in the log.
    KComponent other;
    preset->KobjectClone (&other, true);
    EXPECT_TRUE (log.Kcontains ("KProjectPreset::KobjectClone: Invalid object type!"));
}
