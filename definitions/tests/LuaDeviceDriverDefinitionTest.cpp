/*
 * Exercises a Lua device driver definition from construction to saved markup. A shared fixture
 * supplies a definition manager and captured application data, and resets the library's
 * process-wide state around each test. Tests get drivers in two ways: constructing one directly,
 * which shows the built-in defaults, or loading a DEFINITION element, which replaces those
 * defaults with what the markup says. The results are then checked through getters, saved text, a
 * signature digest, raw parameter bytes, files in a cache folder and, for the script template, an
 * external Lua compiler.
 */
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KLuaDeviceDriverDefinition.h"
#include "definitions/KLuaDeviceDriverDefinitionLibrary.h"
#include "definitions/tests/KDefinitionTestSupport.h"
#include "definitions/tests/KFixtureDocuments.h"
#include "dsp/KDeviceGenericParameterID.h"
#include "dsp/KGenericProtocolParameter.h"
#include "foundation/KLogger.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <vector>

namespace
{
    using LuaDriverBytes = std::vector<juce::uint8>;

    class LuaDeviceDriverDefinitionTest : public ::testing::Test
    {
    protected:
        // The body runs once log and manager exist, so the reset also covers state that building
        // them may have touched.
        LuaDeviceDriverDefinitionTest() { KLuaDeviceDriverDefinitionLibrary::KresetProcessWideStateForTests(); }
        // The body runs before the members are destroyed, so manager is still alive during the
        // reset.
        ~LuaDeviceDriverDefinitionTest() override { KLuaDeviceDriverDefinitionLibrary::KresetProcessWideStateForTests(); }

        /** A driver read from a DEFINITION element given by its attributes and children. */
        std::unique_ptr<KLuaDeviceDriverDefinition> driverFrom (const juce::String& attributes, const juce::String& children = {})
        {
            // The driver is given the fixture's manager by pointer, so it must not outlive the
            // fixture. Both strings are pasted into the element verbatim, so callers must escape
            // markup characters themselves. The attributes need an ID the loader accepts, because
            // a result of 0 counts as a refused load and fails the test.
            auto driver = std::make_unique<KLuaDeviceDriverDefinition> (&manager);
            const auto element = KTest::KparseElement ("<DEFINITION " + attributes + ">" + children + "</DEFINITION>");
            EXPECT_NE (0, driver->KloadXML (element.get()));
            return driver;
        }

        juce::File cacheFile (int id) const
        {
            // ID 4500001 gives LuaDriverCache/Lua_4500001.xml below the captured application data
            // folder, which is where the cache test plants its files.
            return log.KgetAppData().KgetAppDataFolder().getChildFile ("LuaDriverCache").getChildFile ("Lua_" + juce::String (id) + ".xml");
        }

        // Declared ahead of manager so that it is built first and destroyed last. The manager
        // therefore runs entirely within the capture.
        KTest::KLogCapture log { K_LOG_DEBUG };
        KDefinitionLibraryManager manager;
    };

    bool luaDriverIsDateText (const juce::String& text)
    {
        // regex_match has to cover the whole text, so trailing characters fail. Only the shape is
        // checked: 2024-99-99 99:99:99 would pass.
        return std::regex_match (text.toStdString(), std::regex (R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})"));
    }

    // Gives the in-memory bytes of a number for comparison with a segment. For example, the 16-bit
    // value 4464 is 0x1170 and becomes 0x70, 0x11. Value must be trivially copyable for the memcpy
    // to be valid.
    template <typename Value>
    LuaDriverBytes luaDriverBytesOf (Value value)
    {
        LuaDriverBytes bytes (sizeof (Value));
        std::memcpy (bytes.data(), &value, sizeof (Value)); // the test machines are little-endian, as the segments are
        return bytes;
    }

    // Copies the segment out, so the result stays valid after data is cleared or refilled. A null
    // start yields an empty vector, which then fails the comparison against expected bytes instead
    // of crashing.
    LuaDriverBytes luaDriverSegmentBytes (const KDeviceGenericParameterID& data, int index)
    {
        const auto* start = data.KgetSegmentStart (index);
        return start != nullptr ? LuaDriverBytes (start, start + data.KgetSegmentLength (index)) : LuaDriverBytes();
    }

    /** Sets an environment variable for the lifetime of this object. */
    class LuaDriverScopedEnvironment
    {
    public:
        LuaDriverScopedEnvironment (const char* variableName, const juce::String& value) : name (variableName)
        {
            if (const char* previous = std::getenv (name))
            {
                hadValue = true;
                // Copied into a string because the pointer from getenv may become invalid as soon
                // as setenv changes the variable.
                previousValue = previous;
            }
            ::setenv (name, value.toRawUTF8(), 1);
        }

        ~LuaDriverScopedEnvironment()
        {
            // A variable that was set but empty is put back as empty, while one that was absent is
            // removed again. hadValue keeps these two cases apart.
            if (hadValue)
                ::setenv (name, previousValue.c_str(), 1);
            else
                ::unsetenv (name);
        }

    private:
        // Only the pointer is kept, and the destructor uses it again, so the text must outlive
        // this object. A string literal does.
        const char* name;
        bool hadValue = false;
        std::string previousValue;
    };
}

// No element is loaded here, so these values come from the constructor alone. Code that relies on
// a fresh driver being custom, unsigned and without parameters depends on them.
TEST_F (LuaDeviceDriverDefinitionTest, NewDriverTakesTheDefaultsOfAUserMadeDriver)
{
    KLuaDeviceDriverDefinition driver (&manager);

    EXPECT_EQ ("Custom Defined", driver.KgetCategory1());
    EXPECT_EQ ("Others", driver.KgetCategory2());
    EXPECT_EQ ("User Defined", driver.KgetManufacturer());
    EXPECT_FALSE (driver.KhasConfigurationMap());
    EXPECT_TRUE (driver.KhasControlMap());
    EXPECT_EQ (0x4001, (int) driver.KgetBootID());
    EXPECT_EQ (1, driver.KgetControlDriverType());
    EXPECT_EQ ("CARD_CUSTOM_MASTER", driver.KgetMasterIOCard());
    EXPECT_EQ ("NewDriver", driver.KgetName());
    EXPECT_EQ ("Custom Lua Driver", driver.KgetDescription());
    EXPECT_EQ (KLuaDeviceDriverDefinition::KgetScriptTemplate(), driver.KgetScript());
    EXPECT_EQ ("1.0.0", driver.KgetVersion());
    EXPECT_TRUE (driver.KisCustom());
    EXPECT_TRUE (luaDriverIsDateText (driver.KgetCreationDate())) << driver.KgetCreationDate();
    // Both dates must be the same text. Two separate clock readings could differ when a second
    // ticks over between them.
    EXPECT_EQ (driver.KgetCreationDate(), driver.KgetModificationDate());
    EXPECT_TRUE (driver.KgetSignature().isEmpty());
    EXPECT_TRUE (driver.KgetDownloadURL().isEmpty());
    EXPECT_EQ (0, driver.KgetParameterCount());
    EXPECT_FALSE (driver.KisCached());
}

TEST_F (LuaDeviceDriverDefinitionTest, NewDriversTakeNamesAndDescriptionsTheLibraryDoesNotHold)
{
    auto& library = manager.KgetLuaDriverLibrary();
    auto first = std::make_unique<KLuaDeviceDriverDefinition> (&manager);
    first->KsetID (4500001);
    // release() gives up the test's ownership, so from here on the library's copy of the pointer
    // is the one that counts and first must not be used again.
    library.kaddDefinition (first.release());

    KLuaDeviceDriverDefinition second (&manager);
    // The driver in the library already holds the plain name and description, so each gets the
    // suffix -1. The second driver itself is never added to the library.
    EXPECT_EQ ("NewDriver-1", second.KgetName());
    EXPECT_EQ ("Custom Lua Driver-1", second.KgetDescription());

    // Names are free again once their driver is gone.
    library.kclearDefinitions();
    KLuaDeviceDriverDefinition third (&manager);
    EXPECT_EQ ("NewDriver", third.KgetName());
}

// The logon name is taken whole or not at all. At 254 characters it is kept, and at 255 the author
// is empty rather than cut short.
TEST_F (LuaDeviceDriverDefinitionTest, AuthorIsTheLogonNameWhenItFitsItsBuffer)
{
    struct Case { int length; bool kept; };
    const Case cases[] = { { 8, true }, { 254, true }, { 255, false }, { 400, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        const auto name = juce::String::repeatedString ("u", c.length);
        // Must be set before the driver is constructed, since the constructor fills in the author.
        // Being declared first, it also restores USER only after the driver is gone.
        LuaDriverScopedEnvironment user ("USER", name);
        KLuaDeviceDriverDefinition driver (&manager);
        EXPECT_EQ (c.kept ? name : juce::String(), driver.KgetAuthor());
    }
}

TEST_F (LuaDeviceDriverDefinitionTest, ReadsEveryAttributeAndTheDeviceParameters)
{
    // The values probe the edges of parsing. Lower-case "true" does not make the driver custom, -1
    // wraps to 65535 in 16 bits, and "x" reads as 0. Of the children, the lower-case tag is
    // accepted, while the negative ID, the missing ID and the KEY_PARAM_ID element are dropped.
    auto driver = driverFrom ("ID=\"4500001\" NAME=\"PROJ\" DESC=\"Projector\" MANUFACTURER=\"Acme\" SIGN=\"0123456789abcdef0123456789abcdef\""
                              " VERSION=\"2.1\" LUA_SCRIPT=\"print(1)\" CUSTOM=\"true\" AUTHOR=\"me\" C_DATE=\"2024-01-02 03:04:05\""
                              " M_DATE=\"2024-02-03 04:05:06\" DL_URL=\"https://drivers.example/proj.xml\""
                              " NUM_IN=\"70000\" NUM_OUT=\"2\" NUM_NET_IN=\"-1\" NUM_NET_OUT=\"x\"",
                              "<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"3\" NAME=\"Port\" DEFAULT=\"4352\"/>"
                              "<device_param_id ID=\"4\" PARAM_ID_D_TYPE=\"12\" NAME=\"Zone\" DEFAULT=\"A\"/>"
                              "<DEVICE_PARAM_ID ID=\"-2\" NAME=\"Negative\"/>"
                              "<DEVICE_PARAM_ID NAME=\"No ID\"/>"
                              "<KEY_PARAM_ID ID=\"1\" NAME=\"Other list\"/>");

    EXPECT_EQ ("0123456789abcdef0123456789abcdef", driver->KgetSignature());
    EXPECT_EQ ("2.1", driver->KgetVersion());
    EXPECT_EQ ("print(1)", driver->KgetScript());
    EXPECT_FALSE (driver->KisCustom());
    EXPECT_EQ ("me", driver->KgetAuthor());
    EXPECT_EQ ("2024-01-02 03:04:05", driver->KgetCreationDate());
    EXPECT_EQ ("2024-02-03 04:05:06", driver->KgetModificationDate());
    EXPECT_EQ ("https://drivers.example/proj.xml", driver->KgetDownloadURL());
    EXPECT_EQ (4464, (int) driver->KgetNumIn()); // the low 16 bits of 70000
    EXPECT_EQ (2, (int) driver->KgetNumOut());
    EXPECT_EQ (65535, (int) driver->KgetNumNetIn());
    EXPECT_EQ (0, (int) driver->KgetNumNetOut());

    // Stops the test if Port and Zone were not both read, because the following lines dereference
    // the returned pointers.
    ASSERT_EQ (2, driver->KgetParameterCount());
    EXPECT_EQ ("Port", driver->KgetParameter (0)->KgetName());
    // Position and ID are separate things: the entry at index 1 keeps the ID 4 from the markup.
    // Loading does not renumber.
    EXPECT_EQ (4, driver->KgetParameter (1)->KgetID());
    EXPECT_EQ (nullptr, driver->KgetParameter (2));
    EXPECT_EQ (nullptr, driver->KgetParameter (-1));

    // An element without an address keeps the one known; absent texts are emptied.
    const auto again = KTest::KparseElement ("<DEFINITION ID=\"4500001\"/>");
    // Loading into a driver already in use replaces its contents. The parameter list ends up empty
    // instead of keeping the two earlier entries.
    EXPECT_EQ (4500001, driver->KloadXML (again.get()));
    EXPECT_EQ ("https://drivers.example/proj.xml", driver->KgetDownloadURL());
    EXPECT_TRUE (driver->KgetSignature().isEmpty());
    EXPECT_TRUE (driver->KgetScript().isEmpty());
    EXPECT_EQ (0, driver->KgetParameterCount());

    // A card-based refusal leaves the rest unread.
    const auto noID = KTest::KparseElement ("<DEFINITION VERSION=\"9\"/>");
    // Without an ID the load returns 0. The version was emptied by the previous load, so finding
    // it still empty shows that "9" was never taken over.
    EXPECT_EQ (0, driver->KloadXML (noID.get()));
    EXPECT_TRUE (driver->KgetVersion().isEmpty());
}

TEST_F (LuaDeviceDriverDefinitionTest, WritesTheDriverElement)
{
    // The texts contain ampersands, quotes, angle brackets and line breaks in escaped form, so
    // saving has to escape them again to match the golden file.
    auto driver = driverFrom ("ID=\"4500001\" NAME=\"Proj &amp; co\" DESC=\"Projector\" CAT1=\"Custom Defined\" CAT2=\"Others\" MANUFACTURER=\"Acme\""
                              " SIGN=\"a&quot;b&lt;c\" VERSION=\"1.0.0\" CUSTOM=\"TRUE\" AUTHOR=\"O'Neil\" C_DATE=\"2024-01-02 03:04:05\""
                              " M_DATE=\"2024-02-03 04:05:06\" DL_URL=\"https://drivers.example/proj.xml\" NUM_IN=\"2\" NUM_NET_OUT=\"8\""
                              " BOOT_ID=\"0x4001\" CTL_MAP=\"TRUE\" CTL_DRIVER_TYPE=\"1\" CTL_PCOL=\"4500001\" MASTER_IO_CARD=\"CARD_CUSTOM_MASTER\""
                              " LUA_SCRIPT=\"if a &lt; b and c &gt; d then&#10;  KConsoleLog(G_driverID, &quot;x &amp; y&quot;)&#10;end\"",
                              "<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"3\" NAME=\"Port\" DEFAULT=\"4352\"/>"
                              "<DEVICE_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"12\" NAME=\"Zone &quot;A&quot;\" DEFAULT=\"&lt;none&gt;\"/>");

    const auto golden = KTest::KreadGolden ("LuaDriverDefinition.xml");
    EXPECT_EQ (golden, KTest::KsavedAttributes (*driver));
    // The save is repeated on streams supplied by the helper, with the golden text as the complete
    // output. A failed write must be reported through the return value of KsaveXMLAttribute.
    KTest::KexpectEveryFailedWriteFails (golden, [&driver] (juce::OutputStream& s) { return driver->KsaveXMLAttribute (s); });

    // What is written reads back as it was: the signature survives its markup.
    auto reread = driverFrom ("ID=\"1\"");
    const auto element = KTest::KparseElement (golden);
    ASSERT_EQ (4500001, reread->KloadXML (element.get()));
    EXPECT_EQ ("a\"b<c", reread->KgetSignature());
    EXPECT_EQ (driver->KgetScript(), reread->KgetScript());
    // Saving the reread driver must give the same text again, which shows that loading and saving
    // lose nothing and add no second layer of escaping.
    EXPECT_EQ (golden, KTest::KsavedAttributes (*reread));
}

TEST_F (LuaDeviceDriverDefinitionTest, BareDriverWritesCardBasedAttributesSignAndCustomOnly)
{
    // The qualified call bypasses virtual dispatch and writes the base class part alone. The
    // expected text is built from it, so this test does not depend on which attributes the base
    // class writes.
    const auto cardBasedOnly = [] (const KLuaDeviceDriverDefinition& d)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (d.KCardBasedDeviceDefinition::KsaveXMLAttribute (out));
        return out.toString();
    };

    for (const bool custom : { false, true })
    {
        SCOPED_TRACE (custom);
        auto driver = driverFrom (juce::String ("ID=\"4000001\" NAME=\"OFFICIAL\"") + (custom ? " CUSTOM=\"TRUE\"" : ""));
        // SIGN is written even when empty, whereas CUSTOM appears only when true. The author,
        // dates, script, download address and counts are left out when they have no value.
        EXPECT_EQ ("\n<DEFINITION" + cardBasedOnly (*driver) + " SIGN=\"\"" + (custom ? " CUSTOM=\"TRUE\"" : "") + "\n>\n</DEFINITION>",
                   KTest::KsavedAttributes (*driver));
    }
}

TEST_F (LuaDeviceDriverDefinitionTest, CopyTakesScriptCustomFlagAndParametersOnly)
{
    // Each value here differs from the target's, so a field that is copied by mistake shows up in
    // the checks below.
    auto source = driverFrom ("ID=\"4500001\" NAME=\"SRC\" DESC=\"Source\" SIGN=\"s\" VERSION=\"3\" LUA_SCRIPT=\"x = 1\" DL_URL=\"u\""
                              " AUTHOR=\"a\" C_DATE=\"c\" M_DATE=\"m\" NUM_IN=\"1\" NUM_OUT=\"2\" NUM_NET_IN=\"3\" NUM_NET_OUT=\"4\"",
                              "<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"2\" NAME=\"P\" DEFAULT=\"5\"/>");
    auto target = driverFrom ("ID=\"4500002\" NAME=\"DST\" CUSTOM=\"TRUE\" VERSION=\"1\"");

    // The argument is the destination: source stays as it is and target is overwritten.
    source->KcopyDefinition (target.get());
    EXPECT_EQ ("SRC", target->KgetName());
    EXPECT_EQ ("x = 1", target->KgetScript());
    // The target began as custom, so false proves that the flag was copied rather than only ever
    // switched on.
    EXPECT_FALSE (target->KisCustom());
    ASSERT_EQ (1, target->KgetParameterCount());
    // The parameter must be a separate object, so that editing or deleting one driver leaves the
    // other's list intact.
    EXPECT_NE (source->KgetParameter (0), target->KgetParameter (0));
    EXPECT_EQ ("5", target->KgetParameter (0)->KgetDefault());

    // From here on the checks cover what must stay behind. Version keeps the target's own "1", and
    // the rest remain empty as the target was loaded.
    EXPECT_TRUE (target->KgetSignature().isEmpty());
    EXPECT_EQ ("1", target->KgetVersion());
    EXPECT_TRUE (target->KgetDownloadURL().isEmpty());
    EXPECT_TRUE (target->KgetAuthor().isEmpty());
    EXPECT_TRUE (target->KgetCreationDate().isEmpty());
    // The counts are unsigned, so they cannot cancel each other out and a sum of 0 means that all
    // four are 0.
    EXPECT_EQ (0, (int) target->KgetNumIn() + target->KgetNumOut() + target->KgetNumNetIn() + target->KgetNumNetOut());
}

TEST_F (LuaDeviceDriverDefinitionTest, SignatureIsTheMD5OfDescriptionManufacturerAuthorAndDate)
{
    // The ü is spelled as its two UTF-8 bytes. The second escape ends at the l because that is not
    // a hex digit; a letter from a to f there would be absorbed into it.
    auto driver = driverFrom (juce::String::fromUTF8 ("ID=\"4500001\" DESC=\"Custom Lua Driver\" MANUFACTURER=\"M\xc3\xbcller Audio\""
                                                      " AUTHOR=\"tester\" C_DATE=\"2024-05-06 07:08:09\" LUA_SCRIPT=\"a\""));

    // printf '%s' "Custom Lua DriverMüller Audiotester2024-05-06 07:08:09" | md5sum
    const juce::String expected = "479d59603893b1cd8c2a73e9573561b8";
    // The digest is both returned and stored in the driver. The name contributes two bytes for ü,
    // as in the shell command above.
    EXPECT_EQ (expected, driver->KupdateSignature());
    EXPECT_EQ (expected, driver->KgetSignature());

    struct Case { const char* attributes; bool changes; };
    // The first four cases each alter one hashed input, down to a single second in the date, and
    // must change the digest. The last two alter only the script, or the ID, name and version, and
    // must leave it alone.
    const Case cases[] = {
        { "ID=\"4500001\" DESC=\"Other\" MANUFACTURER=\"M\xc3\xbcller Audio\" AUTHOR=\"tester\" C_DATE=\"2024-05-06 07:08:09\"", true },
        { "ID=\"4500001\" DESC=\"Custom Lua Driver\" MANUFACTURER=\"Mueller Audio\" AUTHOR=\"tester\" C_DATE=\"2024-05-06 07:08:09\"", true },
        { "ID=\"4500001\" DESC=\"Custom Lua Driver\" MANUFACTURER=\"M\xc3\xbcller Audio\" AUTHOR=\"other\" C_DATE=\"2024-05-06 07:08:09\"", true },
        { "ID=\"4500001\" DESC=\"Custom Lua Driver\" MANUFACTURER=\"M\xc3\xbcller Audio\" AUTHOR=\"tester\" C_DATE=\"2024-05-06 07:08:10\"", true },
        { "ID=\"4500001\" DESC=\"Custom Lua Driver\" MANUFACTURER=\"M\xc3\xbcller Audio\" AUTHOR=\"tester\" C_DATE=\"2024-05-06 07:08:09\" LUA_SCRIPT=\"b\"", false },
        { "ID=\"4500009\" NAME=\"n\" DESC=\"Custom Lua Driver\" MANUFACTURER=\"M\xc3\xbcller Audio\" AUTHOR=\"tester\" C_DATE=\"2024-05-06 07:08:09\" VERSION=\"9\"", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto other = driverFrom (juce::String::fromUTF8 (c.attributes));
        EXPECT_EQ (c.changes, other->KupdateSignature() != expected);
    }
}

TEST_F (LuaDeviceDriverDefinitionTest, ParametersAreAddedAndRemovedByIndex)
{
    KLuaDeviceDriverDefinition driver (&manager);
    for (int i = 0; i < 3; ++i)
    {
        // Filled in by KaddParameter with the position of the new entry. Starting at -1 makes an
        // index that was never written fail the check.
        int index = -1;
        auto* entry = driver.KaddParameter (index);
        ASSERT_NE (nullptr, entry);
        EXPECT_EQ (i, index);
        EXPECT_EQ (i, entry->KgetID());
        EXPECT_EQ (12, entry->KgetDataType());
        EXPECT_EQ ("New Parameter", entry->KgetName());
        EXPECT_EQ ("Default", entry->KgetDefault());
        // Distinct names let the checks after the removal tell which entries are left.
        entry->KsetName ("P" + juce::String (i));
    }

    // With three entries the valid indexes are 0 to 2, so 3 and -1 are refused and the list stays
    // unchanged.
    EXPECT_FALSE (driver.KremoveParameter (3));
    EXPECT_FALSE (driver.KremoveParameter (-1));
    EXPECT_TRUE (driver.KremoveParameter (0));

    ASSERT_EQ (2, driver.KgetParameterCount());
    EXPECT_EQ ("P1", driver.KgetParameter (0)->KgetName());
    // Removing an entry renumbers those behind it: P1 goes from ID 1 to 0, and P2 from 2 to 1. IDs
    // therefore follow position here, unlike after loading, where gaps in the markup are kept.
    EXPECT_EQ (0, driver.KgetParameter (0)->KgetID());
    EXPECT_EQ ("P2", driver.KgetParameter (1)->KgetName());
    EXPECT_EQ (1, driver.KgetParameter (1)->KgetID());
}

TEST_F (LuaDeviceDriverDefinitionTest, DefaultParameterIdentifierReadsEachDefaultByItsType)
{
    // A segmentType of -1 means that the default must add no segment at all, as for the types 0
    // and 14.
    struct Case { int type; const char* text; int segmentType; LuaDriverBytes bytes; };
    // Numbers too large for their type keep the low bits: 300 is 0x12C and leaves 0x2C in one
    // byte, and 70000 - 65536 leaves 4464 in two. Parsing stops at the first character that does
    // not belong, so "-100000abc" gives -100000. For type 11 "1" gives 1, while "2" and "true"
    // both give 0.
    const Case cases[] = {
        { 1, "0A ff 7", 1, { 0x0a, 0xff, 0x07 } },
        { 1, "0A  ff", 1, { 0x0a, 0x00, 0xff } },       // two blanks leave an empty piece
        { 1, "", 1, { 0x00 } },
        { 1, "\t1FF x", 1, { 0x00, 0xff, 0x00 } },      // a leading separator; digits only, low 8 bits
        { 2, "300", 2, { 0x2c } },
        { 3, "70000", 3, luaDriverBytesOf<juce::uint16> (4464) },
        { 4, "4294967295", 4, luaDriverBytesOf<juce::uint32> (0xffffffffu) },
        { 5, "1099511627776", 5, luaDriverBytesOf<juce::uint64> (1ull << 40) },
        { 6, "-1", 6, { 0xff } },
        { 7, "-2", 7, luaDriverBytesOf<juce::int16> (-2) },
        { 8, "-100000abc", 8, luaDriverBytesOf<juce::int32> (-100000) },
        { 9, "-5000000000", 9, luaDriverBytesOf<juce::int64> (-5000000000ll) },
        { 10, "2.5", 10, luaDriverBytesOf<double> (2.5) },
        { 11, "1", 11, { 1 } },
        { 11, "2", 11, { 0 } },
        { 11, "true", 11, { 0 } },
        { 12, "Hall <1>", 12, { 'H', 'a', 'l', 'l', ' ', '<', '1', '>' } },
        { 13, "0.1", 13, luaDriverBytesOf<float> (0.1f) },
        { 14, "7", -1, {} },                            // no such type: nothing added
        { 0, "7", -1, {} },
    };

    // Shared by all cases on purpose, so that segments left over from one case would spoil the
    // count in the next.
    KDeviceGenericParameterID data;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " \"" + c.text + "\"");
        KLuaDeviceDriverDefinition driver (&manager);
        int index = 0;
        auto* entry = driver.KaddParameter (index);
        entry->KsetDataType (c.type);
        entry->KsetDefault (c.text);

        // Leaves a stray segment in place before the fill. Without the clearing, the count below
        // would be one too high, even for types that add nothing.
        data.KaddUInt8 (99); // cleared first
        driver.KfillDefaultParameterID (&data);
        ASSERT_EQ (c.segmentType < 0 ? 0 : 1, data.KgetSegmentCount());
        if (c.segmentType >= 0)
        {
            EXPECT_EQ (c.segmentType, data.KgetSegmentType (0));
            EXPECT_EQ (c.bytes, luaDriverSegmentBytes (data, 0));
        }
    }

    // A null target must be accepted without effect. There is nothing to compare, so the check is
    // simply that the call returns.
    KLuaDeviceDriverDefinition (&manager).KfillDefaultParameterID (nullptr);
}

// Readers address segments by index, so segment 0 must be Host, 1 Port and 2 Prefix, just as the
// parameters are listed. Mixed types make a swapped order fail the typed reads.
TEST_F (LuaDeviceDriverDefinitionTest, DefaultParameterIdentifierKeepsTheListOrder)
{
    auto driver = driverFrom ("ID=\"4500001\"",
                              "<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"12\" NAME=\"Host\" DEFAULT=\"10.0.0.9\"/>"
                              "<DEVICE_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"3\" NAME=\"Port\" DEFAULT=\"4352\"/>"
                              "<DEVICE_PARAM_ID ID=\"2\" PARAM_ID_D_TYPE=\"1\" NAME=\"Prefix\" DEFAULT=\"02 30\"/>");
    KDeviceGenericParameterID data;
    driver->KfillDefaultParameterID (&data);

    ASSERT_EQ (3, data.KgetSegmentCount());
    juce::String host;
    EXPECT_TRUE (data.KgetString (0, host));
    EXPECT_EQ ("10.0.0.9", host);
    juce::uint16 port = 0;
    EXPECT_TRUE (data.KgetUInt16 (1, port));
    EXPECT_EQ (4352, (int) port);
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // separate macro arguments.
    EXPECT_EQ ((LuaDriverBytes { 0x02, 0x30 }), luaDriverSegmentBytes (data, 2));
}

TEST_F (LuaDeviceDriverDefinitionTest, CacheStateFollowsTheDriversCacheFile)
{
    // Writes the smallest cache file the test needs: a root and a header. A null luaVersion leaves
    // the attribute out altogether, which is a different case from writing an empty one.
    const auto writeCacheFile = [this] (int id, int xmlType, const char* luaVersion)
    {
        const auto file = cacheFile (id);
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (file.replaceWithText ("<KELVAN><KELVAN_HEADER XML_TYPE=\"" + juce::String (xmlType) + "\""
                                           + (luaVersion != nullptr ? juce::String (" XML_LUA_VERSION=\"") + luaVersion + "\"" : juce::String())
                                           + "/></KELVAN>"));
    };

    // The files are in place before any driver is loaded, so the outcome does not depend on when a
    // driver looks at its cache file.
    writeCacheFile (4500001, 15, "1.0.0");
    writeCacheFile (4500002, 15, "0.9");
    writeCacheFile (4500003, 4, "1.0.0");
    writeCacheFile (4500004, 15, nullptr);
    // Creates a folder under the name a cache file would have, so that a mere existence check
    // would wrongly report the driver as cached.
    ASSERT_TRUE (cacheFile (4500005).createDirectory().wasOk());

    // versionDiffers is expected only together with cached: a driver without a usable cache file
    // reports false for both.
    struct Case { int id; bool cached; bool versionDiffers; };
    const Case cases[] = {
        { 4500001, true, false },
        { 4500002, true, true },
        { 4500003, false, false }, // another file type
        { 4500004, true, true },   // no Lua version: an empty one
        { 4500005, false, false }, // a folder
        { 4500006, false, false }, // none
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Version 1.0.0 is the reference for the comparison, so the file with 0.9 and the one
        // without a version both count as different.
        auto driver = driverFrom ("ID=\"" + juce::String (c.id) + "\" VERSION=\"1.0.0\"");
        EXPECT_EQ (c.cached, driver->KisCached());
        EXPECT_EQ (c.versionDiffers, driver->KisCachedVersionDifferent());
    }
}

TEST_F (LuaDeviceDriverDefinitionTest, ScriptTemplateHoldsTheEntryPointsAndCompiles)
{
    const auto& script = KLuaDeviceDriverDefinition::KgetScriptTemplate();

    // The processor calls these by name with these parameters.
    const char* const entryPoints[] = {
        "function LuaDriverInitialization(id, ip, deviceParamTable)\n",
        "function LuaTCPServerConnectionCreatedCallback(serverId, connectionId)\n",
        "function LuaTCPServerConnectionClosedCallback(serverId, connectionId)\n",
        "function LuaTCPServerMessageReceivedCallback(serverId, connectionId, receivedData)\n",
        "function LuaTCPClientMessageReceivedCallback(clientId, receivedData)\n",
        "function LuaUDPServerMessageReceivedCallback(serverId, receivedData)\n",
        "function LuaUIUpdatedCallback(objectName, strData)\n",
        "function LuaTimerCallback()\n",
    };
    for (const auto* entryPoint : entryPoints)
    {
        SCOPED_TRACE (entryPoint);
        const int start = script.indexOf (entryPoint);
        ASSERT_GE (start, 0);
        // Cuts at the first "end" that stands alone at the start of a line, which closes the
        // function. An indented "end" of an inner block does not match, so the log call is looked
        // for in this function's own body.
        const auto body = script.substring (start).upToFirstOccurrenceOf ("\nend\n", false, false);
        EXPECT_TRUE (body.contains ("KConsoleLog(G_driverID, "));
    }
    // Counts the functions that start a line. Each replacement drops one character, so the loss in
    // length equals the number of matches. Eight agrees with the list above, so an entry point
    // added to the template must be added there too.
    EXPECT_EQ (8, script.length() - script.replace ("\nfunction ", "\nfunctio ").length());
    EXPECT_TRUE (script.contains ("G_driverID = id\n    G_deviceIP = ip\n"));
    EXPECT_TRUE (script.contains ("G_connectionID = connectionId\n"));
    // The closed callback must set the connection back to 0 before it logs, mirroring the
    // assignment checked on the line above.
    EXPECT_TRUE (script.contains ("G_connectionID = 0\n    KConsoleLog"));

    const juce::File compiler ("/usr/bin/luac5.4");
    // Skipping this late means the text checks above still run on machines without the compiler.
    if (! compiler.existsAsFile())
        GTEST_SKIP() << "luac5.4 (Debian package lua5.4) is not installed";

    KTest::KTemporaryFolder folder;
    const auto file = folder.KgetFolder().getChildFile ("driver.lua");
    ASSERT_TRUE (file.replaceWithText (script));

    juce::ChildProcess check;
    // With -p the compiler only parses and writes no output file. Capturing stderr along with
    // stdout puts its syntax errors into the failure message.
    ASSERT_TRUE (check.start (juce::StringArray { compiler.getFullPathName(), "-p", file.getFullPathName() },
                              juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    // Reading comes before waiting because a child that fills its output pipe would block until
    // someone drains it. The wait is limited to 10 seconds and comes before the exit code is read.
    const auto output = check.readAllProcessOutput();
    check.waitForProcessToFinish (10000);
    EXPECT_EQ (0u, check.getExitCode()) << output;
}
