/*
 * Checks schedule entries, the scheduler container that holds them and the systemScheduler.conf
 * file compiled from them. The fixture owns one scheduler; tests fill it through addEntry with
 * times in UTC milliseconds, then read back getters, record text, XML, the compiled file or log
 * lines. Record dates follow the process time zone, so tests that compare them set a zone first.
 * Types run from 0 (OneTime) through Daily, Weekly and Monthly to 4 (Yearly), and a type outside
 * that range makes both the record and the compiled file fail.
 */
#include "foundation/KLocalizedText.h"
#include "foundation/KHashes.h"
#include "foundation/KSystemSettings.h"
#include "project/KProjectScheduleComponent.h"
#include "project/KProjectScheduleContainer.h"
#include "project/tests/KProjectFileChecks.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
    // The IDs the tests hand to the factory. Each kind also answers to a second ID, 78102 for the
    // container and 114001 for the entry, as the first test shows.
    constexpr int scheduleTestContainerID = 130017;
    constexpr int scheduleTestEntryID = 78103;

    // Wednesday 31 January 2024 08:30 and Tuesday 31 December 2024 08:30, UTC.
    constexpr juce::int64 scheduleTestJan31 = 1706689800000;
    constexpr juce::int64 scheduleTestDec31 = 1735633800000;

    /** An editor stand-in that remembers what the factory handed it. */
    struct ScheduleTestEditor : KBaseObject
    {
        explicit ScheduleTestEditor (void* e) : extra (e) {}
        // Untyped and not owned; the editor test compares it with the scheduler's address.
        void* extra;
    };

    // C++ builds members in declaration order and destroys them in reverse. With classes and log
    // declared before scheduler, both exist when the scheduler is made and still exist while it is
    // torn down, so keep that order.
    class ScheduleTest : public ::testing::Test
    {
    protected:
        // Builds an entry under the scheduler and returns a borrowed pointer, because release
        // hands the entry itself to the container. The name read back can differ from the one
        // passed in, as a second Morning becomes Morning-1, and the preset has to fit in 16 bits.
        KProjectScheduleComponent* addEntry (const juce::String& name, int preset, juce::int64 start, juce::int64 end, int type)
        {
            auto entry = KProjectFileTest::make<KProjectScheduleComponent> (scheduleTestEntryID, scheduler.get());
            entry->KsetName (name);
            entry->KsetPresetID ((juce::uint16) preset);
            // The type goes in before the dates because a new entry is OneTime, and leaving that
            // type overwrites the end date. With the end set first, an entry of type 1 would lose
            // its 31 December.
            entry->KsetScheduleType (type);
            entry->KsetDateTime (start);
            entry->KsetEndDate (end);
            auto* raw = entry.get();
            scheduler->KaddChild (entry.release());
            return raw;
        }

        static juce::String record (const KProjectScheduleComponent& entry)
        {
            // A failed write is reported without stopping the test, so the caller still gets
            // whatever text reached the stream.
            juce::MemoryOutputStream out;
            EXPECT_TRUE (entry.KwriteScheduleText (out));
            return out.toString();
        }

        juce::File schedulerFile() const
        {
            return log.KgetAppData().KgetAppDataFolder().getChildFile ("systemScheduler.conf");
        }

        KProjectFileTest::ScopedProjectClasses classes;
        KTest::KLogCapture log { 1 };
        std::unique_ptr<KProjectScheduleContainer> scheduler = KProjectFileTest::make<KProjectScheduleContainer> (scheduleTestContainerID);
    };
}

TEST_F (ScheduleTest, NewEntryAndBothObjectIDs)
{
    for (int objectID : { 78103, 114001 })
    {
        SCOPED_TRACE (objectID);
        // Read before the entry is made, so that two clock readings bracket the defaults: before
        // <= start <= end <= now. Equality cannot be expected, as the clock may advance between
        // the steps.
        const auto before = juce::Time::currentTimeMillis();
        auto entry = KProjectFileTest::make<KProjectScheduleComponent> (objectID, scheduler.get());
        ASSERT_NE (nullptr, entry);
        EXPECT_EQ (1000, entry->KgetPresetID());
        EXPECT_EQ (KProjectScheduleComponent::kOneTime, entry->KgetScheduleType());
        EXPECT_GE (entry->KgetDateTime(), before);
        EXPECT_GE (entry->KgetEndDate(), entry->KgetDateTime());
        EXPECT_LE (entry->KgetEndDate(), juce::Time::currentTimeMillis());
    }

    for (int objectID : { 78102, 130017 })
    {
        SCOPED_TRACE (objectID);
        auto container = KProjectFileTest::make<KProjectScheduleContainer> (objectID);
        ASSERT_NE (nullptr, container);
        EXPECT_EQ (5, container->KgetContainerKind());
        EXPECT_TRUE (container->KhasNameRegistry());
    }

    // The factory's name registry keeps labels unique.
    addEntry ("Morning", 1, 0, 0, 0);
    EXPECT_EQ ("Morning-1", addEntry ("Morning", 1, 0, 0, 0)->KgetName());
}

TEST_F (ScheduleTest, SettersMarkTheEntryAndTheSchedulerButThePresetDoesNot)
{
    auto* entry = addEntry ("Entry", 1, 1000, 2000, 0);
    // Adding the entry ran the marking setters, so the flags are cleared before the preset setter
    // is tried alone.
    entry->KsetModified (false);
    scheduler->KsetModified (false);

    entry->KsetPresetID (9);
    EXPECT_FALSE (entry->KisModified());

    // Unchanged values mark too.
    const std::function<void()> setters[] = { [entry] { entry->KsetDateTime (1000); },
                                              [entry] { entry->KsetEndDate (entry->KgetEndDate()); },
                                              [entry] { entry->KsetScheduleType (entry->KgetScheduleType()); } };
    for (size_t i = 0; i < std::size (setters); ++i)
    {
        SCOPED_TRACE ((int) i);
        // Cleared again for each setter, or the mark left by the one before would satisfy the
        // checks below.
        entry->KsetModified (false);
        scheduler->KsetModified (false);
        setters[i]();
        EXPECT_TRUE (entry->KisModified());
        EXPECT_TRUE (scheduler->KisModified());
    }
}

TEST_F (ScheduleTest, LeavingOneTimeStartsTheEndOneDayAfterTheStart)
{
    // Only a change from type 0 to another type moves the end, to the start plus 86400000 ms: 31
    // January 08:30 gives 1 February 08:30 and the old 31 December is dropped. Going back to 0, or
    // from 0 to 0, keeps the end.
    const struct { int from; int to; juce::int64 end; } cases[] = {
        { 0, 2, scheduleTestJan31 + 86400000 }, // OneTime to Weekly
        { 0, 4, scheduleTestJan31 + 86400000 },
        { 2, 3, scheduleTestDec31 },            // Weekly to Monthly keeps the end
        { 3, 0, scheduleTestDec31 },
        { 0, 0, scheduleTestDec31 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " to " + juce::String (c.to));
        // addEntry writes the end last, so 31 December is in place when the type change under test
        // runs.
        auto* entry = addEntry ("Entry", 3, scheduleTestJan31, scheduleTestDec31, c.from);
        entry->KsetScheduleType (c.to);
        EXPECT_EQ (c.to, entry->KgetScheduleType());
        EXPECT_EQ (c.end, entry->KgetEndDate());
    }
}

TEST_F (ScheduleTest, RecordsCarryLocalDatesAndTimes)
{
    // DAY_OF_WEEK counts Monday as 1, Tuesday as 2 and Wednesday as 3. Zones use the POSIX form,
    // whose number is added to local time to reach UTC, so JST-9 lies nine hours east and EST5
    // five hours west: 00:10 UTC on 5 March is 19:10 on 4 March there.
    const struct { const char* zone; juce::int64 start; juce::int64 end; int type; int preset; const char* record; } cases[] = {
        // The daily recall of preset 3 from Wednesday 31 January 2024 08:30 to 31 December.
        { "UTC", scheduleTestJan31, scheduleTestDec31, 1, 3,
          "<SCHEDULE TYPE=\"Daily\" PRESET=\"3\" START_DATE=\"2024-01-31\" END_DATE=\"2024-12-31\" TIME=\"08:30\" MONTH=\"1\" DAY=\"31\" DAY_OF_WEEK=\"3\"></SCHEDULE>\n" },
        // Month and day without a leading zero, date and time with one.
        { "UTC", 1709622300000, scheduleTestDec31, 3, 0,
          "<SCHEDULE TYPE=\"Monthly\" PRESET=\"0\" START_DATE=\"2024-03-05\" END_DATE=\"2024-12-31\" TIME=\"07:05\" MONTH=\"3\" DAY=\"5\" DAY_OF_WEEK=\"2\"></SCHEDULE>\n" },
        // A one-time recall ends on its start date whatever its end date holds.
        { "UTC", 1709622300000, scheduleTestDec31, 0, 199,
          "<SCHEDULE TYPE=\"OneTime\" PRESET=\"199\" START_DATE=\"2024-03-05\" END_DATE=\"2024-03-05\" TIME=\"07:05\" MONTH=\"3\" DAY=\"5\" DAY_OF_WEEK=\"2\"></SCHEDULE>\n" },
        // 00:10 on Tuesday 5 March in Japan is still Monday 4 March in UTC.
        { "JST-9", 1709565000000, 1709565000000, 2, 1,
          "<SCHEDULE TYPE=\"Weekly\" PRESET=\"1\" START_DATE=\"2024-03-05\" END_DATE=\"2024-03-05\" TIME=\"00:10\" MONTH=\"3\" DAY=\"5\" DAY_OF_WEEK=\"2\"></SCHEDULE>\n" },
        // Just after midnight UTC, a zone west of it is still on the day before.
        { "EST5", 1709597400000, scheduleTestDec31, 4, 2,
          "<SCHEDULE TYPE=\"Yearly\" PRESET=\"2\" START_DATE=\"2024-03-04\" END_DATE=\"2024-12-31\" TIME=\"19:10\" MONTH=\"3\" DAY=\"4\" DAY_OF_WEEK=\"1\"></SCHEDULE>\n" },
        // One millisecond before 1970 is the last minute of 1969, a Wednesday.
        { "UTC", -1, -1, 0, 5,
          "<SCHEDULE TYPE=\"OneTime\" PRESET=\"5\" START_DATE=\"1969-12-31\" END_DATE=\"1969-12-31\" TIME=\"23:59\" MONTH=\"12\" DAY=\"31\" DAY_OF_WEEK=\"3\"></SCHEDULE>\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.zone) + " " + juce::String (c.start));
        // The zone has to be in force while the record is written, since the entry is given only
        // UTC milliseconds.
        KProjectFileTest::ScopedTimeZone zone (c.zone);
        auto* entry = addEntry ("Entry", c.preset, c.start, c.end, c.type);
        EXPECT_EQ (juce::String (c.record), record (*entry));
    }
}

TEST_F (ScheduleTest, TypeWithoutTextWritesNothing)
{
    // The nearest values on either side of the valid 0 to 4, and one far away.
    for (int type : { -1, 5, 1000 })
    {
        SCOPED_TRACE (type);
        auto* entry = addEntry ("Entry", 1, scheduleTestJan31, scheduleTestDec31, type);
        // The refusal has to come before the first byte, or a caller that puts many records into
        // one stream would be left with part of a record.
        juce::MemoryOutputStream out;
        EXPECT_FALSE (entry->KwriteScheduleText (out));
        EXPECT_EQ (0u, out.getDataSize());
        EXPECT_TRUE (log.Kcontains ("KProjectScheduleComponent::KwriteScheduleText: Invalid schedule type:" + juce::String (type)));
    }
}

TEST_F (ScheduleTest, ElementIsWrittenAsGoldenAndReadBack)
{
    scheduler->KsetName ("Site");
    // The ampersand and quotes need escaping in XML, and the next entry has times before 1970, so
    // the golden file covers both.
    addEntry ("Morning & \"early\"", 3, scheduleTestJan31, scheduleTestDec31, 1);
    addEntry ("Before 1970", 0, -86400000, -1, 2);
    addEntry ("Power off", 200, scheduleTestJan31, scheduleTestDec31, 4);

    auto reloaded = KProjectFileTest::make<KProjectScheduleContainer> (scheduleTestContainerID);
    KProjectFileTest::expectGoldenRoundTrip (*scheduler, *reloaded, "Scheduler.xml");
    ASSERT_EQ (3, reloaded->KgetNumChildren());

    // Preset 200 writes no schedule attributes and reads back with zeros.
    auto* powerOff = dynamic_cast<KProjectScheduleComponent*> (reloaded->KgetChild (2));
    ASSERT_NE (nullptr, powerOff);
    // This entry was added with type 4 and two dates, but only its preset survives the trip. The
    // zero dates are not the defaults of a new entry, which starts at the current time.
    EXPECT_EQ (200, powerOff->KgetPresetID());
    EXPECT_EQ (0, powerOff->KgetDateTime());
    EXPECT_EQ (0, powerOff->KgetEndDate());
    EXPECT_EQ (0, powerOff->KgetScheduleType());

    auto* early = dynamic_cast<KProjectScheduleComponent*> (reloaded->KgetChild (1));
    ASSERT_NE (nullptr, early);
    // Negative milliseconds keep their sign: -86400000 is 31 December 1969 00:00 UTC, and -1 is
    // the last millisecond of that day.
    EXPECT_EQ (-86400000, early->KgetDateTime());
    EXPECT_EQ (-1, early->KgetEndDate());
}

TEST_F (ScheduleTest, CloneCopiesEveryField)
{
    auto* entry = addEntry ("Copy me", 7, scheduleTestJan31, scheduleTestDec31, 3);
    // A new entry has preset 1000, type 0 and the current time, so the values checked below can
    // only come from the copy.
    auto clone = KProjectFileTest::make<KProjectScheduleComponent> (scheduleTestEntryID, scheduler.get());
    entry->KobjectClone (clone.get(), true);
    EXPECT_EQ ("Copy me", clone->KgetName());
    EXPECT_EQ (7, clone->KgetPresetID());
    EXPECT_EQ (scheduleTestJan31, clone->KgetDateTime());
    EXPECT_EQ (scheduleTestDec31, clone->KgetEndDate());
    EXPECT_EQ (3, clone->KgetScheduleType());

    // A target of another class still receives the name, and the mismatch is logged.
    KNamedComponent other;
    entry->KobjectClone (&other, true);
    EXPECT_EQ ("Copy me", other.KgetName());
    EXPECT_TRUE (log.Kcontains ("KProjectScheduleComponent::KobjectClone: Invalid object type!"));
}

TEST_F (ScheduleTest, SchedulerFileIsWrittenByteForByteWithItsDigest)
{
    KProjectFileTest::ScopedTimeZone zone ("UTC");
    const struct { const char* golden; int entries; } cases[] = { { "EmptyScheduler.conf", 0 }, { "Scheduler.conf", 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.golden);
        // The cases share the fixture's scheduler, so each one starts from an empty list.
        scheduler->KremoveAllChildren();
        if (c.entries > 0)
        {
            addEntry ("Daily", 3, scheduleTestJan31, scheduleTestDec31, 1);
            addEntry ("Once", 12, 1709622300000, scheduleTestDec31, 0);
            addEntry ("Yearly", 1000, scheduleTestDec31, scheduleTestDec31, 4);
        }

        // An older, longer file of that name is replaced, not overwritten in part.
        ASSERT_TRUE (schedulerFile().replaceWithText (juce::String::repeatedString ("old ", 500)));

        // Success replaces the stale digest but leaves the error code and text as the caller
        // passed them.
        juce::String digest ("stale"), errorText ("kept");
        int errorCode = 0;
        ASSERT_TRUE (scheduler->KcompileScheduler (digest, errorCode, errorText));
        EXPECT_EQ (0, errorCode);
        EXPECT_EQ ("kept", errorText);

        const auto golden = KProjectFileTest::readGolden (c.golden);
        juce::MemoryBlock written;
        ASSERT_TRUE (schedulerFile().loadFileAsData (written));
        EXPECT_EQ (golden, written.toString());
        // The digest covers the exact bytes of the file without a terminating zero, so even a
        // changed line ending would alter it.
        EXPECT_EQ (KUtility::KgetMD5Text (golden.toRawUTF8(), (juce::uint32) golden.getNumBytesAsUTF8()), digest);
    }

    EXPECT_EQ (5, juce::StringArray::fromLines (KProjectFileTest::readGolden ("EmptyScheduler.conf")).size());
    EXPECT_FALSE (KProjectFileTest::readGolden ("EmptyScheduler.conf").endsWith ("\n"));
}

TEST_F (ScheduleTest, SchedulerFileFailures)
{
    KProjectFileTest::ScopedTimeZone zone ("UTC");

    // An entry without a type text, or a disk that fills part-way, fails the file with code 2,
    // and the file of the last compile is left as it was, or no file where there was none: an
    // upload must not send the records before the failure as the whole schedule.
    struct Case { const char* what; bool badEntry; bool hadFile; bool diskFills; const char* logLine; };
    const Case cases[] = {
        { "an entry without a type text, over the last file", true, true, false,
          "KProjectScheduleComponent::KwriteScheduleText: Invalid schedule type:7" },
        { "an entry without a type text, without a file", true, false, false,
          "KProjectScheduleComponent::KwriteScheduleText: Invalid schedule type:7" },
        { "a disk that fills part-way", false, true, true,
          "KProjectScheduleContainer::KcompileScheduler: Cannot schedule config files. Data NOT saved!" },
    };

    juce::String digest, errorText;
    int errorCode = 0;
    // A complete schedule without entries, as an earlier compile would have left it.
    const juce::String previous ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n<SCHEDULE_LIST>\n</SCHEDULE_LIST>\n</KELVAN>");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        scheduler->KremoveAllChildren();
        // The good records come first, so a failure strikes after much has been produced. At 140
        // bytes each they need 28000 bytes, far more than the 4096 spare bytes of the full disk
        // case.
        for (int i = 0; i < 200; ++i)
            addEntry ("Good " + juce::String (i), 1, scheduleTestJan31, scheduleTestDec31, 1);
        if (c.badEntry)
            addEntry ("Bad", 2, scheduleTestJan31, scheduleTestDec31, 7);

        // The null line ending makes JUCE write the text as it is. Its default turns each newline
        // into CR LF, and the comparison with previous would then fail.
        if (c.hadFile)
            ASSERT_TRUE (schedulerFile().replaceWithText (previous, false, false, nullptr));
        else
            ASSERT_TRUE (schedulerFile().deleteFile());

        digest = "stale";
        errorText = "Scheduler:";
        errorCode = 0;
        // Two cases expect the same log line, so the count is taken per case and has to grow by
        // exactly one.
        const int linesBefore = log.KcountLines (c.logLine);
        {
            // Room for the log's next lines, not for the schedule's 200 records.
            std::unique_ptr<KTest::KScopedFileSizeLimit> limit;
            // The limit caps any file's size, the log's included, so it is measured from the log's
            // present size. It ends with this block, before the checks below.
            if (c.diskFills)
                limit = std::make_unique<KTest::KScopedFileSizeLimit> (log.KgetLogFile().getSize() + 4096);
            EXPECT_FALSE (scheduler->KcompileScheduler (digest, errorCode, errorText));
        }

        EXPECT_EQ (2, errorCode);
        // The message is added on a new line after the caller's own text instead of replacing it.
        EXPECT_EQ ("Scheduler:\nError generating config file.", errorText);
        EXPECT_TRUE (digest.isEmpty());
        EXPECT_EQ (linesBefore + 1, log.KcountLines (c.logLine));
        EXPECT_EQ (c.hadFile, schedulerFile().existsAsFile());
        if (c.hadFile)
        {
            EXPECT_EQ (previous, schedulerFile().loadFileAsString());
        }
        EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (schedulerFile().getParentDirectory()));
    }

    // A folder of the file's name, or no application data folder, leaves no file to write.
    scheduler->KremoveAllChildren();
    ASSERT_TRUE (schedulerFile().deleteFile());
    ASSERT_TRUE (schedulerFile().createDirectory());

    // folder refers to the shared setting itself, so appData has to be a copy; a second reference
    // would change along with it and could not restore the value.
    auto& folder = KUtility::KgetSystemSettings().appDataFolder;
    const juce::String appData = folder;
    // In the first pass the directory made above occupies the file's name; in the second the
    // setting is empty.
    for (const auto& where : { appData, juce::String() })
    {
        SCOPED_TRACE (where);
        folder = where;
        errorCode = 0;
        errorText = "before";
        EXPECT_FALSE (scheduler->KcompileScheduler (digest, errorCode, errorText));
        folder = appData;

        // When the file cannot be created, the error code and text stay untouched, and only the
        // return value and the log tell of the failure.
        EXPECT_EQ (0, errorCode);
        EXPECT_EQ ("before", errorText);
        EXPECT_TRUE (digest.isEmpty());
    }

    const auto messages = log.KgetMessages();
    EXPECT_EQ (2, (int) std::count (messages.begin(), messages.end(),
                                    "KProjectScheduleContainer::KcompileScheduler: Cannot create config files. Scheduler NOT saved!"));
}

TEST_F (ScheduleTest, EditorComesFromTheFactory)
{
    int layout = -1;
    juce::OwnedArray<KBaseObject> editors;
    // Without a parent view no editor is made, yet the layout is still reported.
    EXPECT_FALSE (scheduler->KcreateObjectEditor (nullptr, layout, editors));
    EXPECT_EQ (3, layout);
    EXPECT_TRUE (editors.isEmpty());

    KTest::KScopedConstructor editor ("KSchedulerEditor", [] (void* extra) { return std::make_unique<ScheduleTestEditor> (extra); });
    KNamedComponent view;
    layout = -1;
    ASSERT_TRUE (scheduler->KcreateObjectEditor (&view, layout, editors));
    EXPECT_EQ (3, layout);
    ASSERT_EQ (1, editors.size());

    auto* made = dynamic_cast<ScheduleTestEditor*> (editors[0]);
    ASSERT_NE (nullptr, made);
    // The test editor sets neither its ID nor its parent, so both were assigned while it was being
    // created.
    EXPECT_EQ (220015, made->KgetObjectID());
    EXPECT_EQ (&view, made->KgetParent());
    // The cast matters because extra is a bare address, and the KBaseObject part of an object need
    // not start where the object does.
    EXPECT_EQ (static_cast<KBaseObject*> (scheduler.get()), made->extra);
}

TEST_F (ScheduleTest, ListsAreSortedByNameOrByStartTime)
{
    // Insertion order (b, c, a), name order (a, b, c) and time order (c, a, b) all differ, so a
    // list left unsorted or sorted by the wrong key fails.
    auto* late = addEntry ("b", 1, 300, 400, 0);
    auto* early = addEntry ("c", 1, 100, 400, 0);
    auto* middle = addEntry ("a", 1, 200, 400, 0);

    juce::Array<KProjectScheduleComponent*> byName, byTime;
    scheduler->KgetScheduleList (byName, true);
    scheduler->KgetScheduleList (byTime, false);
    EXPECT_EQ ((juce::Array<KProjectScheduleComponent*> { middle, late, early }), byName);
    EXPECT_EQ ((juce::Array<KProjectScheduleComponent*> { early, middle, late }), byTime);
}

TEST_F (ScheduleTest, RenamingAndDeletingAnswerWithTheirMessages)
{
    auto* morning = addEntry ("Morning", 1, 100, 200, 0);
    addEntry ("Evening", 2, 100, 200, 0);
    // Made without a parent, so the scheduler has to refuse it although the name Noon is free.
    auto stranger = KProjectFileTest::make<KProjectScheduleComponent> (scheduleTestEntryID, nullptr);
    const auto text = [] (int row) { return KUtility::KgetLocalizedMessageText (row); };

    struct Case { const char* name; KProjectScheduleComponent* entry; const char* newName; bool renamed; int row; const char* after; };
    // The cases share one entry and run in order: the refusals and the rename to its own name
    // leave it as Morning, and only the last one changes it. Row 0 marks a success, where the
    // message stays empty.
    for (const auto& c : { Case { "not a child", stranger.get(), "Noon", false, 273, "Morning" },
                           Case { "empty", morning, "", false, 274, "Morning" },
                           Case { "same name", morning, "Morning", true, 0, "Morning" },
                           Case { "used", morning, "Evening", false, 279, "Morning" },
                           Case { "free", morning, "Dawn", true, 0, "Dawn" } })
    {
        SCOPED_TRACE (c.name);
        juce::String message;
        EXPECT_EQ (c.renamed, scheduler->KrenameSchedule (c.entry, c.newName, message));
        EXPECT_EQ (c.renamed ? juce::String() : text (c.row), message);
        EXPECT_EQ (juce::String (c.after), morning->KgetName());
    }

    juce::String message;
    EXPECT_FALSE (scheduler->KdeleteSchedule (stranger.get(), message));
    EXPECT_EQ (text (278), message);
    // morning has to be left alone after this call, since the scheduler has deleted it; only
    // Evening remains.
    EXPECT_TRUE (scheduler->KdeleteSchedule (morning, message));
    EXPECT_EQ (1, scheduler->KgetNumChildren());
}
