/*
 * Tests the Lua driver library together with the manager that joins it to the device library,
 * where a driver ID can have a second definition. Small XML documents are built from strings,
 * written to a temporary folder or parsed directly, and passed to the install, reload, cache and
 * official list calls. The tests then look the results up by ID, name, description and signature,
 * and compare the captured log lines exactly. Driver names, the ID high-water mark and the system
 * settings are process-wide, so the fixture resets or restores them around each test. Tests that
 * check the log midway have to empty it first.
 */
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KLuaDeviceDriverDefinition.h"
#include "definitions/KLuaDeviceDriverDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "definitions/KPembraDeviceDefinitionLibrary.h"
#include "definitions/tests/KDefinitionTestSupport.h"
#include "definitions/tests/KFixtureDocuments.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
    // A manager with the fixture models and processors, which the device side of a driver
    // looks up, and a temporary application data folder with its driver cache.
    class LuaDriverLibraryTest : public ::testing::Test
    {
    protected:
        // The settings are copied before a test can change them. The members declared above them,
        // the manager included, are already constructed when the reset in the body runs, so each
        // test starts with no driver names and the mark at 4500000.
        LuaDriverLibraryTest()
            : savedListVersion (KUtility::KgetSystemSettings().luaDriverListVersion),
              savedDriverIDs (KUtility::KgetSystemSettings().luaDriverIds)
        {
            KLuaDeviceDriverDefinitionLibrary::KresetProcessWideStateForTests();
        }

        // The body runs before the members are destroyed, so the manager still exists while the
        // settings are put back and the shared driver state is reset. Without this, names and IDs
        // from one test would show up in the next.
        ~LuaDriverLibraryTest() override
        {
            KUtility::KgetSystemSettings().luaDriverListVersion = savedListVersion;
            KUtility::KgetSystemSettings().luaDriverIds = savedDriverIDs;
            KLuaDeviceDriverDefinitionLibrary::KresetProcessWideStateForTests();
        }

        void SetUp() override
        {
            documents.KsetFromFixture ("KelvanDeviceModelComponentConf_xml", "models.xml");
            documents.KsetFromFixture ("KelvanDeviceProcessorConf_xml", "processors.xml");
            // Fatal assertions need a function returning void, which is why the loading happens
            // here and not in the constructor. A failed load stops the test before its body runs.
            ASSERT_TRUE (manager.KgetLibrary (K_LIBRARY_DEVICE_MODEL).KloadLibraryXML ("KelvanDeviceModelComponentConf_xml"));
            ASSERT_TRUE (manager.KgetLibrary (K_LIBRARY_DEVICE_PROCESSOR).KloadLibraryXML ("KelvanDeviceProcessorConf_xml"));
            // Drops whatever the fixture loads logged, so that a test can compare the whole
            // message list with just its own lines.
            log.KgetLogFile().deleteFile();
        }

        KLuaDeviceDriverDefinitionLibrary& library() { return manager.KgetLuaDriverLibrary(); }

        // Gives null both for an ID the library does not hold and for a definition of another
        // type, since a dynamic_cast of null is null.
        KLuaDeviceDriverDefinition* driver (int id)
        {
            return dynamic_cast<KLuaDeviceDriverDefinition*> (library().KgetDefinition (id));
        }

        // The device side of a driver is kept in its own library under the same ID, so the same
        // number passed to driver() and device() finds two separate objects, or just one of them.
        KPembraDeviceDefinition* device (int id)
        {
            return dynamic_cast<KPembraDeviceDefinition*> (manager.KgetPembraDeviceLibrary().KgetDefinition (id));
        }

        juce::File dataFolder() const { return log.KgetAppData().KgetAppDataFolder(); }

        // The path the cache load is expected to read: ID 4500001 gives
        // LuaDriverCache/Lua_4500001.xml below the data folder.
        juce::File cacheFile (int id) const
        {
            return dataFolder().getChildFile ("LuaDriverCache").getChildFile ("Lua_" + juce::String (id) + ".xml");
        }

        /** A driver file in the enveloped form, with the DEFINITION elements in one DRIVER_DEF. */
        juce::File writeDriverFile (const juce::File& file, const juce::String& definitions, int xmlType = 15)
        {
            // EXPECT is used because ASSERT cannot appear in a function that returns a value;
            // after a failure here the test carries on with a file that may be absent.
            EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
            // The LUA_INTERFACE_DEF block holds a DEFINITION with ID 9 outside DRIVER_DEF. It is
            // bait: an install that picked up definitions from the whole LIBRARY would add it.
            EXPECT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KELVAN>\n"
                                               "<KELVAN_HEADER XML_TYPE=\"" + juce::String (xmlType) + "\" XML_LUA_VERSION=\"1.0.0\"/>\n"
                                               "<LIBRARY><DRIVER_DEF>" + definitions + "</DRIVER_DEF>"
                                               "<LUA_INTERFACE_DEF><DEFINITION ID=\"9\"/></LUA_INTERFACE_DEF></LIBRARY>\n</KELVAN>\n"));
            return file;
        }

        juce::File writeCacheFile (int id, const juce::String& definitions, int xmlType = 15)
        {
            return writeDriverFile (cacheFile (id), definitions, xmlType);
        }

        // Declared before the manager, so the capture and its temporary data folder exist when the
        // manager is constructed and are still there while it is destroyed. Keep this order.
        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KFixtureDocuments documents;
        KDefinitionLibraryManager manager;

    private:
        juce::String savedListVersion;
        juce::Array<int> savedDriverIDs;
    };

    // The description is derived from the name, so "PROJ" gets "PROJ driver". Further attributes
    // go in as raw text, without escaping, and must already be well formed.
    juce::String luaLibraryDriver (int id, const juce::String& name, const juce::String& extra = {})
    {
        return "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\" DESC=\"" + name + " driver\" PROCESSOR=\"\" " + extra + "/>";
    }

    // The expected line ends in the bare file name, not the full path, so it does not depend on
    // where the temporary folder lies.
    juce::String luaLibraryInvalidIDLine (const char* fileName)
    {
        return juce::String ("KLuaDeviceDriverDefinitionLibrary->KinstallLuaDriverXML: Cannot obtain proper protocol ID for file : ") + fileName;
    }
}

TEST_F (LuaDriverLibraryTest, InstallAddsDriversAndRegistersCustomSignatures)
{
    // One file carries two drivers, and the second has an ID that differs from the one in the file
    // name. Both are expected to be installed.
    const auto file = writeCacheFile (4500001, luaLibraryDriver (4500001, "PROJ", "SIGN=\"sig-custom\" VERSION=\"1.0.0\"")
                                               + luaLibraryDriver (4000001, "OFFICIAL", "SIGN=\"sig-official\""));

    EXPECT_TRUE (library().KinstallLuaDriverXML (file.getFullPathName()));
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();

    ASSERT_NE (nullptr, driver (4500001));
    ASSERT_NE (nullptr, driver (4000001));
    EXPECT_TRUE (driver (4500001)->KisCached());
    EXPECT_FALSE (driver (4500001)->KisCachedVersionDifferent());
    EXPECT_EQ (nullptr, library().KgetDefinition (9)); // the driver's pages are not read

    // Asked in lower case although the driver is named PROJ: the name check ignores letter case.
    EXPECT_TRUE (KLuaDeviceDriverDefinitionLibrary::KhasDriverName ("proj"));
    EXPECT_TRUE (KLuaDeviceDriverDefinitionLibrary::KhasDriverDescription ("OFFICIAL driver"));
    EXPECT_EQ (4500001, manager.KgetLuaDriverDeviceID ("sig-custom"));
    EXPECT_EQ (0, manager.KgetLuaDriverDeviceID ("sig-official")); // only custom drivers go by signature
    EXPECT_EQ (0, manager.KgetLuaDriverDeviceID ("unknown"));

    // The lookup over all kinds does not ask the driver library.
    EXPECT_EQ (nullptr, manager.KgetDefinition (4500001));
}

TEST_F (LuaDriverLibraryTest, SameFileTwiceUpdatesTheDriverInPlace)
{
    const auto file = writeCacheFile (4500001, luaLibraryDriver (4500001, "PROJ", "SIGN=\"first\""));
    ASSERT_TRUE (library().KinstallLuaDriverXML (file.getFullPathName()));
    // The pointer is kept across the reloads to prove that the same object is updated. Code
    // holding a driver relies on this, as a replaced object would leave it with a stale pointer.
    auto* held = driver (4500001);
    ASSERT_TRUE (library().KinstallLuaDriverXML (file.getFullPathName()));
    EXPECT_EQ (held, driver (4500001));
    EXPECT_EQ (4500001, library().KgetLuaDriverDeviceID ("first"));

    // Overwrites the same cache file, so the path in `file` now leads to a new name, signature and
    // version for the ID already held.
    writeCacheFile (4500001, luaLibraryDriver (4500001, "PROJECTOR", "SIGN=\"second\" VERSION=\"2\""));
    ASSERT_TRUE (library().KinstallLuaDriverXML (file.getFullPathName()));

    EXPECT_EQ (held, driver (4500001));
    EXPECT_EQ ("PROJECTOR", held->KgetName());
    // The first document had no VERSION and this one says 2, so the reload marks the driver as
    // different from what was held before.
    EXPECT_TRUE (held->KisCachedVersionDifferent());
    EXPECT_EQ (held, library().KgetDefinitionByName ("PROJECTOR"));
    EXPECT_EQ (nullptr, library().KgetDefinitionByName ("PROJ"));
    EXPECT_FALSE (KLuaDeviceDriverDefinitionLibrary::KhasDriverName ("PROJ"));
    EXPECT_TRUE (KLuaDeviceDriverDefinitionLibrary::KhasDriverName ("PROJECTOR"));

    // One signature per driver: the earlier one leads nowhere now.
    EXPECT_EQ (0, library().KgetLuaDriverDeviceID ("first"));
    EXPECT_EQ (4500001, library().KgetLuaDriverDeviceID ("second"));
    EXPECT_EQ (juce::Array<int> (4500001), library().KgetDefinitionIDList());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText(); // no duplicate lines for a reload
}

TEST_F (LuaDriverLibraryTest, BadDefinitionsFailTheInstallButNotTheOthers)
{
    // Six definitions, of which four are refused: one without an ID, 701037, and the two just
    // outside the driver range, 3999999 and 6000000. That accounts for the four equal log lines
    // below, while 4500001 and 4500002 are installed from either end of the file.
    const auto file = writeDriverFile (dataFolder().getChildFile ("Lua_mixed.xml"),
                                       luaLibraryDriver (4500001, "FIRST")
                                       + "<DEFINITION NAME=\"NO_ID\"/>"
                                       + luaLibraryDriver (701037, "PEMBRA_DSP_16")   // a device, not a driver
                                       + luaLibraryDriver (3999999, "BELOW")
                                       + luaLibraryDriver (6000000, "ABOVE")
                                       + luaLibraryDriver (4500002, "LAST"));

    EXPECT_FALSE (library().KinstallLuaDriverXML (file.getFullPathName()));
    juce::StringArray expected;
    for (int i = 0; i < 4; ++i)
        expected.add (luaLibraryInvalidIDLine ("Lua_mixed.xml"));
    EXPECT_EQ (expected, log.KgetMessages());

    // Sorted before comparing, because the order in which the library lists its IDs is not what
    // this test is about.
    auto ids = library().KgetDefinitionIDList();
    ids.sort();
    EXPECT_EQ (juce::Array<int> ({ 4500001, 4500002 }), ids);
}

TEST_F (LuaDriverLibraryTest, UnusableFilesInstallNothing)
{
    // A valid driver goes into most of the files, so that an empty library at the end shows the
    // file itself was refused and not its definition.
    const juce::String definitions = luaLibraryDriver (4500004, "X");
    const auto folder = dataFolder().getChildFile ("files");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("Lua_bad.xml").replaceWithText ("<KELVAN><KELVAN_HEADER XML_TYPE=\"15\"/><LIBRARY><DRIVER_DEF>"));
    ASSERT_TRUE (folder.getChildFile ("Lua_root.xml").replaceWithText ("<DRIVERS><KELVAN_HEADER XML_TYPE=\"15\"/><LIBRARY><DRIVER_DEF>"
                                                                       + definitions + "</DRIVER_DEF></LIBRARY></DRIVERS>"));
    ASSERT_TRUE (folder.getChildFile ("Lua_noheader.xml").replaceWithText ("<KELVAN><LIBRARY><DRIVER_DEF>" + definitions + "</DRIVER_DEF></LIBRARY></KELVAN>"));
    writeDriverFile (folder.getChildFile ("Lua_type4.xml"), definitions, 4);
    // The definition is complete before the deep nesting starts. Nothing may be installed from it,
    // so the document has to be judged as a whole first.
    ASSERT_TRUE (folder.getChildFile ("Lua_deep.xml").replaceWithText ("<KELVAN><KELVAN_HEADER XML_TYPE=\"15\"/><LIBRARY><DRIVER_DEF>"
                                                                       + definitions + "</DRIVER_DEF></LIBRARY>"
                                                                       + KTest::KdeeplyNestedElements()));
    // Cut off inside the closing root tag, after the complete definition; it must fail just like a
    // file that breaks off early.
    ASSERT_TRUE (folder.getChildFile ("Lua_cut.xml").replaceWithText ("<KELVAN><KELVAN_HEADER XML_TYPE=\"15\"/><LIBRARY><DRIVER_DEF>"
                                                                      + definitions + "</DRIVER_DEF></LIBRARY></KELV"));

    const juce::String invalidType = "KLuaDeviceDriverDefinitionLibrary->KinstallLuaDriverXML: invalid XML Type detected in file:";
    const juce::String notFound = "KLuaDeviceDriverDefinitionLibrary->KinstallLuaDriverXML: Driver file not found. Skipping config file : ";
    struct Case { juce::String path; juce::String line; };
    // Two kinds of failure: a file that exists but has a wrong form or type, and a path that is no
    // file. A folder counts as not found, and an empty path leaves nothing after the prefix. Lines
    // name the last part of the path only.
    const Case cases[] = {
        { folder.getChildFile ("Lua_bad.xml").getFullPathName(), invalidType + "Lua_bad.xml" },
        { folder.getChildFile ("Lua_root.xml").getFullPathName(), invalidType + "Lua_root.xml" },
        { folder.getChildFile ("Lua_noheader.xml").getFullPathName(), invalidType + "Lua_noheader.xml" },
        { folder.getChildFile ("Lua_type4.xml").getFullPathName(), invalidType + "Lua_type4.xml" },
        { folder.getChildFile ("Lua_deep.xml").getFullPathName(), invalidType + "Lua_deep.xml" },
        { folder.getChildFile ("Lua_cut.xml").getFullPathName(), invalidType + "Lua_cut.xml" },
        { folder.getChildFile ("Lua_missing.xml").getFullPathName(), notFound + "Lua_missing.xml" },
        { folder.getFullPathName(), notFound + "files" },
        { "LuaDriverCache/Lua_4500005.xml", notFound + "Lua_4500005.xml" },
        { "", notFound },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        // Emptied in each round, so the comparison below demands exactly one line per case.
        log.KgetLogFile().deleteFile();
        EXPECT_FALSE (library().KinstallLuaDriverXML (c.path));
        EXPECT_EQ (juce::StringArray (c.line), log.KgetMessages());
    }
    EXPECT_TRUE (library().KgetDefinitionIDList().isEmpty());
}

TEST_F (LuaDriverLibraryTest, ReloadComponentDefinition)
{
    // The parsed element is a temporary that is gone at the end of the statement, so the lookups
    // that follow can only work on what the library took over from it.
    EXPECT_TRUE (library().KreloadComponentDefinition (KTest::KparseElement (luaLibraryDriver (4500001, "NEW", "SIGN=\"s1\"")).get()));
    auto* held = driver (4500001);
    ASSERT_NE (nullptr, held);
    EXPECT_EQ (4500001, library().KgetLuaDriverDeviceID ("s1"));

    EXPECT_TRUE (library().KreloadComponentDefinition (KTest::KparseElement (luaLibraryDriver (4500001, "RENAMED", "SIGN=\"s2\"")).get()));
    EXPECT_EQ (held, driver (4500001));
    EXPECT_EQ (held, library().KgetDefinitionByName ("RENAMED"));
    EXPECT_EQ (0, library().KgetLuaDriverDeviceID ("s1"));
    EXPECT_EQ (4500001, library().KgetLuaDriverDeviceID ("s2"));
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();

    // No ID: quietly false; a foreign ID: false with a line.
    EXPECT_FALSE (library().KreloadComponentDefinition (KTest::KparseElement ("<DEFINITION NAME=\"NO_ID\"/>").get()));
    // A null element is treated like one without an ID: false, and no log line.
    EXPECT_FALSE (library().KreloadComponentDefinition (nullptr));
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
    EXPECT_FALSE (library().KreloadComponentDefinition (KTest::KparseElement (luaLibraryDriver (702222, "DEVICE")).get()));
    EXPECT_EQ (juce::StringArray ("KLuaDeviceDriverDefinitionLibrary::KreloadComponentDefinition: Cannot obtain proper protocol ID : 702222"),
               log.KgetMessages());
    EXPECT_EQ (nullptr, library().KgetDefinition (702222));
}

// The device side reloaded in place is handed to the library again, so that it is found by
// its new name, and by nothing it was called before.
TEST_F (LuaDriverLibraryTest, DeviceSideReloadedInPlaceIsFoundByItsNewName)
{
    auto& devices = manager.KgetPembraDeviceLibrary();
    ASSERT_TRUE (devices.KreloadComponentDefinition (KTest::KparseElement (luaLibraryDriver (4500001, "NEW")).get()));
    auto* held = device (4500001);
    ASSERT_NE (nullptr, held);
    EXPECT_EQ (held, devices.KgetDefinitionByName ("NEW"));

    ASSERT_TRUE (devices.KreloadComponentDefinition (KTest::KparseElement (luaLibraryDriver (4500001, "RENAMED")).get()));
    EXPECT_EQ (held, device (4500001));
    // The description is read through the pointer obtained before the rename, which shows that the
    // held object itself took the new values.
    EXPECT_EQ ("RENAMED driver", held->KgetDescription());
    EXPECT_EQ (held, devices.KgetDefinitionByName ("RENAMED"));
    EXPECT_EQ (nullptr, devices.KgetDefinitionByName ("NEW"));
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (LuaDriverLibraryTest, SignatureMapHoldsOneSignaturePerCustomDriver)
{
    ASSERT_TRUE (library().KreloadComponentDefinition (KTest::KparseElement (luaLibraryDriver (4500001, "A", "SIGN=\"a\"")).get()));
    ASSERT_TRUE (library().KreloadComponentDefinition (KTest::KparseElement (luaLibraryDriver (4500002, "B", "SIGN=\"b\"")).get()));

    // 4499999 is the last ID below the custom range, so the signature is refused and not stored.
    EXPECT_FALSE (library().KregisterSignature (4499999, "x"));
    EXPECT_EQ (0, library().KgetLuaDriverDeviceID ("x"));
    // Registering again for the same driver replaces its signature: "b" stops resolving and "b2"
    // takes over.
    EXPECT_TRUE (library().KregisterSignature (4500002, "b2"));
    EXPECT_EQ (0, library().KgetLuaDriverDeviceID ("b"));
    EXPECT_EQ (4500002, library().KgetLuaDriverDeviceID ("b2"));

    // A removed driver is found by its signature no more, nor a withdrawn one.
    EXPECT_TRUE (library().KremoveDefinitionByID (4500001));
    EXPECT_EQ (0, manager.KgetLuaDriverDeviceID ("a"));
    EXPECT_FALSE (KLuaDeviceDriverDefinitionLibrary::KhasDriverName ("A"));
    // Withdrawing does not remove the definition, which is why driver (4500002) can still be used
    // afterwards to undo it; just the signature lookup stops answering.
    driver (4500002)->KsetWithdrawn (true);
    EXPECT_EQ (0, manager.KgetLuaDriverDeviceID ("b2"));

    // Clearing keeps the map, whose entries then lead to no driver.
    driver (4500002)->KsetWithdrawn (false);
    library().kclearDefinitions();
    EXPECT_EQ (0, manager.KgetLuaDriverDeviceID ("b2"));
    EXPECT_FALSE (KLuaDeviceDriverDefinitionLibrary::KhasDriverName ("B"));
}

TEST_F (LuaDriverLibraryTest, FreeNamesAndDescriptions)
{
    // The name length keeps the IDs apart: "Driver" has 6 letters and gets 4500007, "Driver-1" has
    // 8 and gets 4500009.
    for (const auto* name : { "Driver", "Driver-1" })
        ASSERT_TRUE (library().KreloadComponentDefinition (KTest::KparseElement (luaLibraryDriver (4500001 + (int) std::strlen (name), name)).get()));

    // "driver" clashes with "Driver" and "driver-1" with "Driver-1", so 2 is the first free
    // number. The result keeps the letter case of the request.
    EXPECT_EQ ("driver-2", KLuaDeviceDriverDefinitionLibrary::KgetUniqueDriverName ("driver")); // letter case is ignored
    EXPECT_EQ ("Other", KLuaDeviceDriverDefinitionLibrary::KgetUniqueDriverName ("Other"));
    // Descriptions are checked apart from names. "Driver driver" is taken, but the other one is
    // "Driver-1 driver", so the suffix 1 is still free.
    EXPECT_EQ ("Driver driver-1", KLuaDeviceDriverDefinitionLibrary::KgetUniqueDriverDescription ("Driver driver"));
    EXPECT_TRUE (KLuaDeviceDriverDefinitionLibrary::KhasDriverDescription ("Driver-1 driver"));
}

TEST_F (LuaDriverLibraryTest, IDsPathsAndTheDriverIDMark)
{
    const auto folder = dataFolder().getFullPathName() + "/LuaDriverCache/";
    EXPECT_EQ (folder, KLuaDeviceDriverDefinitionLibrary::KgetDriverCacheFolder());
    EXPECT_EQ ("Lua_4500012.xml", KLuaDeviceDriverDefinitionLibrary::KgetDriverFileName (4500012));
    EXPECT_EQ (folder + "Lua_4500012.xml", KLuaDeviceDriverDefinitionLibrary::KgetDriverCacheFilePath (4500012));

    struct Case { int id; bool driver; bool custom; };
    // Driver IDs run from 4000000 to 5999999, and custom ones start at 4500000. The custom test
    // has no upper limit at 6000000, so a true answer there does not by itself mean that the ID is
    // a driver's.
    const Case cases[] = {
        { 3999999, false, false }, { 4000000, true, false }, { 4499999, true, false },
        { 4500000, true, true }, { 5999999, true, true }, { 6000000, false, true }, { 0, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (c.driver, KLuaDeviceDriverDefinitionLibrary::KisLuaDriverID (c.id));
        EXPECT_EQ (c.custom, KLuaDeviceDriverDefinitionLibrary::KisCustomLuaDriverID (c.id));
    }

    // The mark starts at 4500000 and only rises: the official ID 4000001 leaves it alone, 4500007
    // lifts it, and the lower 4500003 does not bring it back. The call returns the mark that
    // results.
    EXPECT_EQ (4500000, KLuaDeviceDriverDefinitionLibrary::KgetLuaDriverIDHighWater());
    EXPECT_EQ (4500000, KLuaDeviceDriverDefinitionLibrary::KraiseLuaDriverIDHighWater (4000001));
    EXPECT_EQ (4500007, KLuaDeviceDriverDefinitionLibrary::KraiseLuaDriverIDHighWater (4500007));
    EXPECT_EQ (4500007, KLuaDeviceDriverDefinitionLibrary::KraiseLuaDriverIDHighWater (4500003));
}

TEST_F (LuaDriverLibraryTest, CacheLoadReportsEachFailingDriverAndInstallsTheRest)
{
    // `good` is the highest of these IDs, so the mark checked at the end must be 4500010.
    const int good = 4500010, older = 4500005, typeFour = 4500006, brokenRoot = 4500007, noID = 4500008, missing = 4500009;
    writeCacheFile (good, luaLibraryDriver (good, "GOOD", "BOOT_ID=\"0x4001\""));
    writeCacheFile (older, luaLibraryDriver (older, "OLDER"));
    writeCacheFile (typeFour, luaLibraryDriver (typeFour, "TYPE_FOUR"), 4);
    ASSERT_TRUE (cacheFile (brokenRoot).replaceWithText ("<DRIVERS><KELVAN_HEADER XML_TYPE=\"15\"/></DRIVERS>"));
    // The driver side fails on the definition without ID, so the device side is not asked,
    // although it would have installed the first definition.
    writeCacheFile (noID, luaLibraryDriver (noID, "HALF") + "<DEFINITION NAME=\"NO_ID\"/>");

    // The console hands over its list without repeats: a, b, a arrives as a, b.
    KUtility::KgetSystemSettings().luaDriverIds = juce::Array<int> ({ good, older, good, 0, typeFour, brokenRoot, noID, missing });
    juce::Array<int> ids;
    KUtility::KcopyLuaDriverIdsTo (ids);
    // The copy drops the second `good` and keeps the first position of each ID. The 0 is passed on
    // as it stands.
    EXPECT_EQ (juce::Array<int> ({ good, older, 0, typeFour, brokenRoot, noID, missing }), ids);

    juce::String errorText;
    EXPECT_FALSE (manager.KloadLuaDriverDefinitionCache (ids, errorText));

    // One line for each failing ID, in the order of the list. The 0 adds no line, so the cache
    // load passes over it without calling it an error.
    juce::String expected;
    for (const int id : { typeFour, brokenRoot, noID, missing })
        expected << "Lua Driver ID : " << juce::String (id) << " Error loading in driver definition cache file : "
                 << cacheFile (id).getFullPathName() << "\n";
    EXPECT_EQ (expected, errorText);

    for (const int id : { good, older })
    {
        SCOPED_TRACE (id);
        EXPECT_NE (nullptr, driver (id));
        EXPECT_NE (nullptr, device (id));
    }
    // Only GOOD was written with a BOOT_ID, and its device side must be linked to a model from the
    // fixture loaded in SetUp.
    ASSERT_NE (nullptr, device (good)->KgetDeviceModel());
    EXPECT_EQ (245010, device (good)->KgetDeviceModel()->KgetID());
    // The first definition was installed before the second one failed and is not rolled back, so
    // this ID ends with a driver but no device.
    EXPECT_NE (nullptr, driver (noID));
    EXPECT_EQ (nullptr, device (noID));
    EXPECT_EQ (nullptr, driver (typeFour));
    EXPECT_EQ (nullptr, device (typeFour));
    EXPECT_EQ (good, KLuaDeviceDriverDefinitionLibrary::KgetLuaDriverIDHighWater());
}

TEST_F (LuaDriverLibraryTest, CacheLoadOfTheSameListTwiceKeepsOneDefinitionEach)
{
    writeCacheFile (4500011, luaLibraryDriver (4500011, "TWICE", "SIGN=\"twice\""));
    // The higher ID comes first on purpose: the mark must end at the highest ID seen, not at the
    // last one loaded.
    const juce::Array<int> ids { 4500011, 4500002 };
    writeCacheFile (4500002, luaLibraryDriver (4500002, "LOWER"));

    // The second round meets drivers that are already held and must succeed as an update, without
    // an error text or a second entry.
    for (int round = 0; round < 2; ++round)
    {
        juce::String errorText;
        EXPECT_TRUE (manager.KloadLuaDriverDefinitionCache (ids, errorText));
        EXPECT_TRUE (errorText.isEmpty());
    }

    auto driverIDs = library().KgetDefinitionIDList();
    driverIDs.sort();
    // ids[1] is 4500002, the lower of the two, and so comes first after sorting.
    EXPECT_EQ (ids[1], driverIDs[0]);
    EXPECT_EQ (2, driverIDs.size());
    EXPECT_EQ (4500011, manager.KgetLuaDriverDeviceID ("twice"));
    EXPECT_EQ (4500011, KLuaDeviceDriverDefinitionLibrary::KgetLuaDriverIDHighWater()); // a, then the lower b
}

TEST_F (LuaDriverLibraryTest, CacheLoadWithoutDataFolderLoadsNothing)
{
    // The fixture's destructor does not restore this setting, so the test saves it and puts it
    // back itself. The results are collected in between and checked once the folder is valid
    // again.
    const auto saved = KUtility::KgetSystemSettings().appDataFolder;
    KUtility::KgetSystemSettings().appDataFolder = {};
    juce::String errorText;
    const bool result = manager.KloadLuaDriverDefinitionCache (juce::Array<int> (4500001), errorText);
    const int mark = KLuaDeviceDriverDefinitionLibrary::KgetLuaDriverIDHighWater();
    const bool listResult = manager.KloadLuaOfficalDriverListFromFile();
    KUtility::KgetSystemSettings().appDataFolder = saved;

    // With no folder there is nothing to read, which counts as success: no error text for 4500001,
    // and the mark stays at its start value.
    EXPECT_TRUE (result);
    EXPECT_TRUE (errorText.isEmpty());
    EXPECT_EQ (4500000, mark);
    EXPECT_TRUE (listResult);
}

TEST_F (LuaDriverLibraryTest, OfficialListInstallsBothSidesAndKeepsTheLastVersion)
{
    const auto listFile = dataFolder().getChildFile ("LuaOfficalDriver.xml");
    // Two lists with different versions, the second with its tag in lower case, and a driver under
    // OTHER that must be ignored. The entry without an ID and the device ID 702222 are skipped
    // without failing the load.
    ASSERT_TRUE (listFile.replaceWithText (
        "<DRIVERS>"
        "<LUA_DRIVER_LIST DRIVER_FILE_VERSION=\"2024.1\">"
        + luaLibraryDriver (4000001, "OFFICIAL_A", "DL_URL=\"https://drivers.example/a.xml\" CUSTOM=\"FALSE\" BOOT_ID=\"0x4001\"")
        + "<DEFINITION NAME=\"NO_ID\"/>"
        + luaLibraryDriver (702222, "PEMBRA_CONTROL")
        + "</LUA_DRIVER_LIST>"
        "<OTHER>" + luaLibraryDriver (4000003, "NOT_IN_A_LIST") + "</OTHER>"
        "<lua_driver_list DRIVER_FILE_VERSION=\"2024.2\">"
        + luaLibraryDriver (4000001, "OFFICIAL_A", "VERSION=\"2\"")
        + luaLibraryDriver (4000002, "OFFICIAL_B")
        + "</lua_driver_list>"
        "</DRIVERS>"));

    EXPECT_TRUE (manager.KloadLuaOfficalDriverListFromFile());
    // Each list sets the version, so 2024.2 from the later one replaces 2024.1.
    EXPECT_EQ ("2024.2", KUtility::KgetSystemSettings().luaDriverListVersion);

    auto* first = driver (4000001);
    ASSERT_NE (nullptr, first);
    EXPECT_EQ ("2", first->KgetVersion());
    EXPECT_EQ ("https://drivers.example/a.xml", first->KgetDownloadURL()); // kept by the entry without one
    EXPECT_NE (nullptr, device (4000001));
    EXPECT_NE (nullptr, driver (4000002));
    EXPECT_NE (nullptr, device (4000002));
    EXPECT_EQ (nullptr, driver (4000003));
    EXPECT_EQ (nullptr, device (702222));

    // Both sides are offered each entry, the driver library first, so 702222 is refused twice in
    // this order. The entry without an ID leaves no line.
    juce::StringArray expected;
    expected.add ("KLuaDeviceDriverDefinitionLibrary::KreloadComponentDefinition: Cannot obtain proper protocol ID : 702222");
    expected.add ("KPembraDeviceDefinitionLibrary::KreloadComponentDefinition: Cannot obtain proper protocol ID : 702222");
    EXPECT_EQ (expected, log.KgetMessages());
}

TEST_F (LuaDriverLibraryTest, OfficialListMissingOrUnreadable)
{
    // A missing list is a success with a log line, while an unreadable one below is a failure
    // without any.
    EXPECT_TRUE (manager.KloadLuaOfficalDriverListFromFile());
    EXPECT_EQ (juce::StringArray ("KDefinitionLibraryManager::KloadLuaOfficalDriverListFromFile: File not found"), log.KgetMessages());

    log.KgetLogFile().deleteFile();
    ASSERT_TRUE (dataFolder().getChildFile ("LuaOfficalDriver.xml").replaceWithText ("not xml at all"));
    EXPECT_FALSE (manager.KloadLuaOfficalDriverListFromFile());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (LuaDriverLibraryTest, LookupListAndWithdrawal)
{
    for (const int id : { 4500003, 4000002, 4500001 })
        ASSERT_TRUE (library().KreloadComponentDefinition (KTest::KparseElement (luaLibraryDriver (id, "D" + juce::String (id), "SIGN=\"s" + juce::String (id) + "\"")).get()));
    // The two libraries overlap only in part: 4500003 and 4000002 have both sides, 4500001 just a
    // driver and 4000009 just a device. The cases below depend on this.
    for (const int id : { 4500003, 4000002, 4000009 })
        ASSERT_TRUE (manager.KgetPembraDeviceLibrary().KreloadComponentDefinition (KTest::KparseElement (luaLibraryDriver (id, "D" + juce::String (id))).get()));
    log.KgetLogFile().deleteFile();

    EXPECT_EQ (driver (4500001), manager.KgetLuaDeviceDriverDefinition (4500001));
    EXPECT_EQ (nullptr, manager.KgetLuaDeviceDriverDefinition (4000009)); // only a device definition
    EXPECT_EQ (juce::StringArray ("KDefinitionLibraryManager->KgetLuaDeviceDriverDefinition: Definition ID not found: 4000009"),
               log.KgetMessages());

    // The 7 shows that the call replaces the contents of the array and does not append. The IDs
    // come back ascending, although 4500003 was added first.
    juce::Array<int> ids { 7 };
    manager.KgetLuaDriverDefinitionList (ids);
    EXPECT_EQ (juce::Array<int> ({ 4000002, 4500001, 4500003 }), ids);

    struct Case { int id; bool result; bool driverWithdrawn; bool deviceWithdrawn; };
    // The result is true only when both sides were found, yet a side that exists is withdrawn even
    // when the other is missing and the answer is false.
    const Case cases[] = {
        { 4500003, true, true, true },
        { 4500001, false, true, false },  // no device definition
        { 4000009, false, false, true },  // no driver
        { 4999999, false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (c.result, manager.KwithdrawLuaDriver (c.id));
        // The null check comes first because some cases have no such definition; a missing one
        // counts as not withdrawn.
        EXPECT_EQ (c.driverWithdrawn, driver (c.id) != nullptr && driver (c.id)->KisWithdrawn());
        EXPECT_EQ (c.deviceWithdrawn, device (c.id) != nullptr && device (c.id)->KisWithdrawn());
    }

    // 4500003 and 4500001 were withdrawn above and drop out of the list, the latter although its
    // call returned false.
    manager.KgetLuaDriverDefinitionList (ids);
    EXPECT_EQ (juce::Array<int> (4000002), ids);
    EXPECT_EQ (0, manager.KgetLuaDriverDeviceID ("s4500003"));
}
