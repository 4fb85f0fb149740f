/*
 * Guards the table that maps object ID ranges to a class name, a view, constructor arguments and
 * extras, together with the separate list of reserved ranges. The first tests walk the whole table
 * and check its structure: order, overlaps, look-up at range ends and links from entries to views.
 * The later ones compare it with values written out here, namely the reserved IDs, chosen edge
 * cases and sample rows of each family. Look-up returns a pointer into the table or null, so the
 * tests check for null before they read a row. A deliberate change to the table may need the
 * matching change in these lists.
 */
#include "model/KObjectIDTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // Short names for the enumerators keep the rows of the sample tables below on one line each.
    constexpr auto argNone = KConstructorArgument::none;
    constexpr auto argExtra = KConstructorArgument::extra;
    constexpr auto argExtraAndTwoZeros = KConstructorArgument::extraAndTwoZeros;

    constexpr auto noExtras = KFactoryExtras::none;
    constexpr auto uniqueNames = KFactoryExtras::uniqueNames;
    constexpr auto uniqueNamesAndIDs = KFactoryExtras::uniqueNamesAndIDs;
    constexpr auto pointTypeExtras = KFactoryExtras::pointType;

    // Marks a row without a view in the expected rows. It is the same value that the table uses,
    // so it can be compared directly.
    constexpr int noView = kNoObjectID;

    // Uses EXPECT for each column, so one run reports every column that differs. Both class names
    // must be non-null, because they are turned into strings.
    void expectSameRow (const KObjectIDRow& expected, const KObjectIDRow& actual)
    {
        EXPECT_EQ (expected.first, actual.first);
        EXPECT_EQ (expected.last, actual.last);
        // Comparing the pointers themselves would compare addresses, and equal text may well be
        // stored twice.
        EXPECT_EQ (std::string (expected.className), std::string (actual.className));
        EXPECT_EQ (expected.guiObjectID, actual.guiObjectID);
        EXPECT_EQ (expected.argument, actual.argument);
        EXPECT_EQ (expected.extras, actual.extras);
        EXPECT_EQ (expected.pointType, actual.pointType);
    }

    // Labels the failures inside the loops, which would otherwise not say which entry they belong
    // to.
    std::string describe (int objectID)
    {
        return "object ID " + std::to_string (objectID);
    }
}

TEST (ObjectIDTable, EntriesAreSortedAndNoObjectIDHasTwoMeanings)
{
    const auto& rows = KObjectIDTable::KgetRows();
    const auto& reserved = KObjectIDTable::KgetReservedRanges();
    // An empty table would let the loops below pass without checking anything.
    ASSERT_FALSE (rows.empty());
    ASSERT_FALSE (reserved.empty());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE (describe (rows[i].first));
        // Equality is allowed: a row for a single ID has the same first and last.
        EXPECT_LE (rows[i].first, rows[i].last);

        if (i > 0)
        {
            // This one comparison gives both the order and the absence of overlaps. Rows 1-2 and
            // 3-5 pass because 2 < 3; rows 1-2 and 2-5 fail because 2 < 2 is false. Gaps between
            // rows are allowed.
            EXPECT_LT (rows[i - 1].last, rows[i].first);
        }
    }

    for (size_t i = 0; i < reserved.size(); ++i)
    {
        SCOPED_TRACE ("reserved " + describe (reserved[i].first));
        EXPECT_LE (reserved[i].first, reserved[i].last);

        if (i > 0)
        {
            // Neighbouring reserved ranges may touch but not share a number, as with the rows.
            EXPECT_LT (reserved[i - 1].last, reserved[i].first);
        }

        // The two lists are sorted separately, so their order says nothing about overlaps between
        // them and every pair is compared.
        for (const auto& row : rows)
        {
            // Two ranges are apart when one ends before the other begins. Row 130001 and reserved
            // 130002 pass on the first half, since 130001 < 130002.
            EXPECT_TRUE (row.last < reserved[i].first || reserved[i].last < row.first)
                << "overlaps the entry " << row.first << "-" << row.last << " " << row.className;
        }
    }
}

TEST (ObjectIDTable, LookUpFindsEachEntryAtBothEndsAndNothingJustOutside)
{
    // Held by reference, because the addresses of these rows are compared with what KfindRow
    // returns; a copy would have other addresses.
    const auto& rows = KObjectIDTable::KgetRows();

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (describe (row.first));

        // Compares addresses and not contents, so a different row with equal columns does not
        // pass.
        EXPECT_EQ (&row, KObjectIDTable::KfindRow (row.first));
        EXPECT_EQ (&row, KObjectIDTable::KfindRow (row.last));
        EXPECT_FALSE (KObjectIDTable::KisReserved (row.first));
        EXPECT_FALSE (KObjectIDTable::KisReserved (row.last));

        // The ID just before a row belongs to the previous row if the two touch, and otherwise to
        // none. For the row starting at 65532 the ID before is 65531, the last of the row
        // 65528-65531, so that row is expected. The test of i comes first and keeps the index from
        // going below zero.
        const bool touchesPrevious = i > 0 && rows[i - 1].last == row.first - 1;
        EXPECT_EQ (touchesPrevious ? &rows[i - 1] : nullptr, KObjectIDTable::KfindRow (row.first - 1));

        // The same at the other end. After 1999999 comes 2000000, which is reserved and has no
        // row, so null is expected. The bounds test guards the last row, which has no successor.
        const bool touchesNext = i + 1 < rows.size() && rows[i + 1].first == row.last + 1;
        EXPECT_EQ (touchesNext ? &rows[i + 1] : nullptr, KObjectIDTable::KfindRow (row.last + 1));
    }

    for (const auto& range : KObjectIDTable::KgetReservedRanges())
    {
        SCOPED_TRACE ("reserved " + describe (range.first));
        // A reserved ID must be known to KisReserved and at the same time have no row. Both ends
        // are tried, so a range cut short by one is noticed.
        EXPECT_TRUE (KObjectIDTable::KisReserved (range.first));
        EXPECT_TRUE (KObjectIDTable::KisReserved (range.last));
        EXPECT_EQ (nullptr, KObjectIDTable::KfindRow (range.first));
        EXPECT_EQ (nullptr, KObjectIDTable::KfindRow (range.last));
    }
}

TEST (ObjectIDTable, EntriesAreWellFormed)
{
    for (const auto& row : KObjectIDTable::KgetRows())
    {
        SCOPED_TRACE (describe (row.first));
        // Constructing a std::string from a null pointer is undefined, so the test has to stop
        // here if a name is missing.
        ASSERT_NE (nullptr, row.className);
        const std::string className (row.className);
        EXPECT_FALSE (className.empty());
        // npos means that no character outside the list was found. An empty name gives npos as
        // well, which is why emptiness is checked separately. The class name is the key under
        // which constructors are registered, so a stray space would make the look-up fail.
        EXPECT_EQ (std::string::npos, className.find_first_not_of ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_"))
            << className;

        // The point type has a meaning just for rows with the pointType extra. Such a row must
        // hold one of the listed values, while the others must hold -1, so that a value put in the
        // wrong row shows up.
        if (row.extras == pointTypeExtras)
        {
            EXPECT_TRUE (row.pointType == 2 || row.pointType == 3 || row.pointType == 4
                         || row.pointType == 5 || row.pointType == 7 || row.pointType == 8) << row.pointType;
        }
        else
        {
            EXPECT_EQ (-1, row.pointType);
        }

        // A view object ID must name a view: an entry that takes the model object and has no view.
        if (row.guiObjectID != kNoObjectID)
        {
            // Follows the link from an entry to its view. Row 1 names 500000, whose own row takes
            // the extra argument and has no view, so the chain ends after one step.
            const auto* view = KObjectIDTable::KfindRow (row.guiObjectID);
            ASSERT_NE (nullptr, view) << "view " << row.guiObjectID;
            EXPECT_EQ (argExtra, view->argument) << view->className;
            EXPECT_EQ (kNoObjectID, view->guiObjectID) << view->className;
        }
    }
}

TEST (ObjectIDTable, ReservedObjectIDsAreExactlyTheReservedList)
{
    // They build nothing and are not reported as unknown; a number added to or missing from
    // this list changes what loading a file logs.
    const std::vector<std::pair<int, int>> expected {
        { 0, 0 }, { 120000, 120000 }, { 130000, 130000 }, { 130002, 130002 }, { 130006, 130006 },
        { 130011, 130011 }, { 130018, 130018 }, { 220016, 220016 }, { 230001, 230002 }, { 240000, 240040 },
        { 243000, 243020 }, { 245000, 245001 }, { 245010, 245010 }, { 310000, 310000 }, { 610000, 610017 },
        { 2000000, 3999999 },
    };

    std::vector<std::pair<int, int>> actual;
    // Joins ranges that touch, and relies on the list being sorted. Entries 230001 and 230002
    // would become 230001-230002, since 230001 + 1 equals the next first. 130000 and 130002 stay
    // apart because 130001 lies between them.
    for (const auto& range : KObjectIDTable::KgetReservedRanges())
    {
        // Neighbouring ranges count as one: the list says which numbers are reserved, not how
        // the table splits them.
        if (! actual.empty() && actual.back().second + 1 == range.first)
            actual.back().second = range.last;
        else
            actual.emplace_back (range.first, range.last);
    }

    // Compares both directions at once: a missing range, an added one and a shifted end each make
    // the vectors differ.
    EXPECT_EQ (expected, actual);
}

TEST (ObjectIDTable, EdgeObjectIDs)
{
    struct Case
    {
        int objectID;
        const char* className;     // null: no entry
        // This column and those after it, apart from reserved, are not compared when the class
        // name is null.
        int guiObjectID;
        KConstructorArgument argument;
        KFactoryExtras extras;
        int pointType;
        bool reserved;
    };

    // Picks IDs at the borders between ranges and rows that differ from their surroundings. A null
    // class name covers two situations, told apart by the last column: 2000000 is reserved, while
    // 6000000 is neither reserved nor in the table. Around the start of the Dante range, 949999
    // must find nothing and 950000 must find KDanteDevice. The rows with pointTypeExtras check the
    // concrete point types, which the sample rows further down do not contain. The extreme int
    // values make sure that the look-up copes with any input.
    const Case cases[] = {
        { 1,       "KDSPCompilableComponent",          500000, argNone,  noExtras,          -1, false },
        { 37,      nullptr,                            0,      argNone,  noExtras,          -1, false },  // between two ranges of one row
        { 38,      nullptr,                            0,      argNone,  noExtras,          -1, false },
        { 3,       "KDSPAudioIOModuleComponent",       500001, argNone,  pointTypeExtras,    4, false },
        { 63,      "KDSPNetworkIOModuleComponent",     500001, argNone,  pointTypeExtras,    2, false },
        { 121,     "KDSPLogicIOModuleComponent",       500001, argNone,  pointTypeExtras,    5, false },
        { 123,     "KDSPControlIOModuleComponent",     500001, argNone,  pointTypeExtras,    8, false },
        { 65506,   "KDSPSerialPhysicalIOCardComponent", 500002, argNone, pointTypeExtras,    7, false },
        { 65511,   "KDSPNetworkLogicPhysicalIOCardComponent", 500002, argNone, pointTypeExtras, 3, false },
        { 137,     "KDSPCompilableComponent",          500002, argNone,  noExtras,          -1, false },  // physical IO card view
        { 138,     "KDSPCompilableComponent",          500002, argNone,  noExtras,          -1, false },
        { 65532,   "KSystemComponent",                 501000, argNone,  noExtras,          -1, false },
        { 65534,   "KSystemComponent",                 501000, argNone,  noExtras,          -1, false },
        { 66000,   "KSystemComponent",                 501000, argNone,  noExtras,          -1, false },
        { 70000,   "KSystemComponent",                 501000, argNone,  noExtras,          -1, false },
        { 70009,   "KSystemComponent",                 501000, argNone,  noExtras,          -1, false },
        { 80001,   "KCompilableIO",                    500101, argNone,  noExtras,          -1, false },
        { 80003,   "KCompilableIO",                    500150, argNone,  noExtras,          -1, false },
        { 90001,   "KCompilableLink",                  500201, argNone,  noExtras,          -1, false },
        { 90003,   "KCompilableLink",                  500250, argNone,  noExtras,          -1, false },
        { 130001,  "KProjectContainer",                noView, argNone,  uniqueNamesAndIDs, -1, false },
        { 130005,  "KSchematicContainer",              noView, argNone,  uniqueNamesAndIDs, -1, false },
        { 130012,  "KCalvoriaTouchDevice",             400004, argExtra, uniqueNames,       -1, false },  // a device among containers
        { 130017,  "KProjectScheduleContainer",        noView, argNone,  uniqueNames,       -1, false },
        { 220100,  "KProcessorControlPanelEditorT4",   noView, argExtraAndTwoZeros, noExtras, -1, false },
        { 701200,  "KProcessorControlPanelEditorT4",   noView, argExtraAndTwoZeros, noExtras, -1, false },
        { 320005,  "KCalvoriaPCPhysicalDevice",        400005, argExtra, noExtras,          -1, false },
        { 320006,  "KCalvoriaSMPhysicalDevice",        400005, argExtra, noExtras,          -1, false },
        { 320009,  "KPembraControlPhysicalDevice",     400009, argExtra, noExtras,          -1, false },
        { 320011,  "KTapviewPhysicalDevice",           400009, argExtra, noExtras,          -1, false },
        { 320012,  "KBrastelPhysicalDevice",           400013, argExtra, noExtras,          -1, false },
        { 320014,  "KJovFennaPhysicalDevice",          400013, argExtra, noExtras,          -1, false },
        { 400008,  "KPembraDSPDeviceGUIComponent",     noView, argExtra, noExtras,          -1, false },
        { 400014,  "KPembraDSPDeviceGUIComponent",     noView, argExtra, noExtras,          -1, false },
        { 501303,  "KGUIControlButtonComponent",       noView, argExtra, noExtras,          -1, false },
        { 701008,  "KPembraDSPDevice",                 400008, argExtra, uniqueNames,       -1, false },
        { 701038,  "KPembraJovIODevice",               400014, argExtra, uniqueNames,       -1, false },  // the compiled-in wall I/O unit
        { 702100,  "KPembraDSPDevice",                 400008, argExtra, noExtras,          -1, false },
        { 0,       nullptr,                            0,      argNone,  noExtras,          -1, true },
        { 130002,  nullptr,                            0,      argNone,  noExtras,          -1, true },
        { 240020,  nullptr,                            0,      argNone,  noExtras,          -1, true },
        { 610017,  nullptr,                            0,      argNone,  noExtras,          -1, true },
        { 900001,  "KDanteDevice",                     400007, argExtra, noExtras,          -1, false },
        { 900007,  nullptr,                            0,      argNone,  noExtras,          -1, false },
        { 949999,  nullptr,                            0,      argNone,  noExtras,          -1, false },
        { 950000,  "KDanteDevice",                     400007, argExtra, noExtras,          -1, false },
        { 1999999, "KDanteDevice",                     400007, argExtra, noExtras,          -1, false },
        { 2000000, nullptr,                            0,      argNone,  noExtras,          -1, true },
        { 3999999, nullptr,                            0,      argNone,  noExtras,          -1, true },
        { 4000000, "KDanteLuaDevice",                  400007, argExtra, noExtras,          -1, false },
        { 5999999, "KDanteLuaDevice",                  400007, argExtra, noExtras,          -1, false },
        { 6000000, nullptr,                            0,      argNone,  noExtras,          -1, false },
        { 9999999, nullptr,                            0,      argNone,  noExtras,          -1, false },  // "no object"
        { -1,      nullptr,                            0,      argNone,  noExtras,          -1, false },
        { INT_MIN, nullptr,                            0,      argNone,  noExtras,          -1, false },
        { INT_MAX, nullptr,                            0,      argNone,  noExtras,          -1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.objectID));
        // Checked for each case before the row, so an ID that has a row is also shown not to be
        // reserved.
        EXPECT_EQ (c.reserved, KObjectIDTable::KisReserved (c.objectID));
        const auto* row = KObjectIDTable::KfindRow (c.objectID);

        // The row must be absent, and the loop moves on because there are no columns to read.
        if (c.className == nullptr)
        {
            EXPECT_EQ (nullptr, row);
            continue;
        }

        // Stops before the pointer is used. This ends the whole test, so the cases after a missing
        // row are not tried; the trace names the ID.
        ASSERT_NE (nullptr, row);
        EXPECT_EQ (std::string (c.className), std::string (row->className));
        EXPECT_EQ (c.guiObjectID, row->guiObjectID);
        EXPECT_EQ (c.argument, row->argument);
        EXPECT_EQ (c.extras, row->extras);
        EXPECT_EQ (c.pointType, row->pointType);
    }
}

// The first and last entry of each object ID family, in full: a shifted family or a column read
// from the wrong family shows here without copying the table.
TEST (ObjectIDTable, FirstAndLastRowOfEachFamily)
{
    // The values follow the column order of KObjectIDRow: first, last, class name, view, argument,
    // extras, point type. Samples need not be sorted, since each is looked up on its own: 78000
    // stands before 70017 here. IDs that share a row appear as one range, so 65528-65531 is a
    // single entry.
    const KObjectIDRow samples[] = {
        // DSP schematic modules, IO modules and physical IO card modules; system components 65532-65534 and 66000
        { 1,     2,     "KDSPCompilableComponent", 500000, argNone, noExtras, -1 },
        { 65528, 65531, "KDSPCompilableComponent", 500000, argNone, noExtras, -1 },
        { 65532, 65534, "KSystemComponent",        501000, argNone, noExtras, -1 },
        { 66000, 66000, "KSystemComponent",        501000, argNone, noExtras, -1 },
        // System-view components and drawing items
        { 70000, 70009, "KSystemComponent",         501000, argNone, noExtras, -1 },
        { 78000, 78000, "KSystemComponent",         501000, argNone, noExtras, -1 },
        { 70017, 70017, "KDrawingEllipseComponent", 501315, argNone, noExtras, -1 },
        // Project presets, schedules and 3rd-party control items
        { 78100, 78100, "KProjectPresetContainer",            noView, argNone, noExtras, -1 },
        { 78105, 78105, "KProjectThirdPartyControlComponent", noView, argNone, noExtras, -1 },
        // Base IO points and links
        { 80000, 80000, "KIO",             500100, argNone, noExtras, -1 },
        { 90003, 90003, "KCompilableLink", 500250, argNone, noExtras, -1 },
        // Control-page controls and drawing items
        { 112000, 112002, "KControlDialComponent",    501301, argNone, noExtras, -1 },
        { 116001, 116001, "KControlDialComponent",    501301, argNone, noExtras, -1 },
        { 113005, 113005, "KControlCANDialComponent", 501321, argNone, noExtras, -1 },
        // Project schedule and 3rd-party control entries
        { 114000, 114000, "KProjectThirdPartyControlComponent", noView, argNone, noExtras, -1 },
        { 114001, 114001, "KProjectScheduleComponent",          noView, argNone, noExtras, -1 },
        // Control-page controls and drawing items
        { 116004, 116004, "KControlTextBoxComponent",       501317, argNone, noExtras, -1 },
        { 116006, 116006, "KControlCTLTextEditorComponent", 501322, argNone, noExtras, -1 },
        // Containers
        { 130001, 130001, "KProjectContainer",         noView, argNone, uniqueNamesAndIDs, -1 },
        { 130027, 130027, "KControlPanelLuaContainer", noView, argNone, noExtras,          -1 },
        // Console devices
        { 200000, 200238, "KCalConsoleDevice", 400001, argExtra, uniqueNames, -1 },
        // Mini control-panel containers
        { 210000, 210005, "KControlPanelMiniContainer", noView, argNone, noExtras, -1 },
        // Run-time control display and editors
        { 215000, 215000, "KControlDisplay",                noView, argExtra,            noExtras, -1 },
        { 220100, 220100, "KProcessorControlPanelEditorT4", noView, argExtraAndTwoZeros, noExtras, -1 },
        // Module presets, 3rd-party control lists and editing attributes
        { 230000, 230000, "KModulePreset",                  noView, argNone, noExtras, -1 },
        { 231002, 231002, "KDSPComponentEditingAttributes", noView, argNone, noExtras, -1 },
        // Typed IO points and links
        { 280000, 280000, "KLocalAudioIO",  500102, argNone, noExtras, -1 },
        { 290017, 290017, "KSystemUSBLink", 501213, argNone, noExtras, -1 },
        // Device proxies
        { 300000, 300000, "KDeviceProxy",             noView, argExtra, noExtras, -1 },
        { 300017, 300017, "KPembraVostraDeviceProxy", noView, argExtra, noExtras, -1 },
        // DSP parameter proxies
        { 310001, 310001, "KDSPKelvanProxy",   noView, argNone, noExtras, -1 },
        { 310004, 310004, "KDSPGallentaProxy", noView, argNone, noExtras, -1 },
        // Discovered devices
        { 320000, 320000, "KPhysicalDevice",            400000, argExtra, noExtras, -1 },
        { 320015, 320015, "KGallentaDSPPhysicalDevice", 400015, argExtra, noExtras, -1 },
        // Device views, network-view tiles and Dante views
        { 400000, 400000, "KDeviceGUIComponent",             noView, argExtra, noExtras, -1 },
        { 420003, 420003, "KDVDanteVerReceiverGUIComponent", noView, argExtra, noExtras, -1 },
        // Canvas views and control views
        { 500000, 500000, "KGUIDSPModuleComponent",                noView, argExtra, noExtras, -1 },
        { 501324, 501324, "KGUIDrawingPanelLogoutButtonComponent", noView, argExtra, noExtras, -1 },
        // IO cards of card-based devices
        { 600000, 600034, "KDeviceIOCard", noView, argExtra, noExtras, -1 },
        { 601000, 601097, "KDeviceIOCard", noView, argExtra, noExtras, -1 },
        // Project devices by product model; some model numbers build the processor panel editor
        { 700000, 700039, "KCalvoriaDSPDevice",           400002, argExtra, noExtras, -1 },
        { 701204, 701204, "KCalvoriaDSPDevice",           400002, argExtra, noExtras, -1 },
        { 702000, 702000, "KDanteConnectionDetailDevice", 420001, argExtra, noExtras, -1 },
        // Control-logic blocks
        { 800000, 800000, "KCTLLogicIOModuleComponent", 500005, argNone, noExtras, -1 },
        { 800800, 800800, "KCTLULUA___CComponent",      500004, argNone, noExtras, -1 },
        // Dante and Lua-driver devices
        { 900001,  900006,  "KDanteDevice",    400007, argExtra, noExtras, -1 },
        { 950000,  1999999, "KDanteDevice",    400007, argExtra, noExtras, -1 },
        { 4000000, 5999999, "KDanteLuaDevice", 400007, argExtra, noExtras, -1 },
    };

    for (const auto& expected : samples)
    {
        SCOPED_TRACE (describe (expected.first));

        // Looks up both ends and compares the full row each time, including its bounds. If the
        // range 950000-1999999 were split in two, both look-ups would still find KDanteDevice, but
        // the first would return a smaller last and the second a larger first, and the test would
        // fail.
        for (int objectID : { expected.first, expected.last })
        {
            const auto* row = KObjectIDTable::KfindRow (objectID);
            // expectSameRow takes a reference, so a null result has to end the test before the
            // pointer is dereferenced. The ID is printed because the trace names just the first
            // end of the range.
            ASSERT_NE (nullptr, row) << objectID;
            expectSameRow (expected, *row);
        }
    }
}
