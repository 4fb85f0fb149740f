/*
 * Tests the Lua driver container from file to file: loading a driver with its pages, saving it
 * with a new date and signature, installing the saved file in the definition libraries, and the
 * edits, editors, parameter list and copies in between. The fixture registers the project classes,
 * captures log lines and offers a data folder to write in. It also resets the driver library's
 * process-wide state before and after each test, so that no test depends on an earlier one. The
 * golden file serves as the byte-exact reference once its date has been put back into the saved
 * text.
 */
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KLuaDeviceDriverDefinition.h"
#include "definitions/KLuaDeviceDriverDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "definitions/KPembraDeviceDefinitionLibrary.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KGenericProtocolParameter.h"
#include "foundation/KHashes.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "pages/KControlBaseComponent.h"
#include "project/KControlPanelLuaContainer.h"
#include "project/KLuaDriverContainer.h"
#include "project/tests/KProjectFileChecks.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
    constexpr int luaTestDriverID = 4500123;

    // The save time varies; comparisons put the golden file's value in its place.
    const juce::String luaTestGoldenModificationDate ("2024-03-06 09:00:00");

    /** A Lua-driver control that writes its element with the device its identifier addresses,
        so that a file shows which driver the pages were given. */
    struct LuaTestControl : KControlBaseComponent
    {
        // Starts with a generic kind and a protocol chosen by the test, so that a change of either
        // by the container shows in the written element.
        explicit LuaTestControl (juce::uint32 protocol)
        {
            auto identifier = std::make_unique<KDSPGenericParameterID>();
            identifier->KsetProtocol (protocol);
            identifier->KaddStringData ("Volume");
            KappendDSPParameterID (std::move (identifier));
            KsetParameterKind (kGenericParameter);
        }

        bool KsaveXML (juce::OutputStream& stream, int, int, int) override
        {
            // The result is used without a null test; it relies on the identifier that the
            // constructor appended.
            const auto* generic = dynamic_cast<KDSPGenericParameterID*> (KgetFirstDSPParameterID());
            return KUtility::KwriteStringToStream (stream, "\n<COMPONENT PROTOCOL=\"" + juce::String (generic->KgetProtocol())
                                                               + "\" KIND=\"" + juce::String (KgetParameterKind()) + "\">\n</COMPONENT>");
        }
    };

    /** A Lua-driver control whose identifier's first field names a driver parameter. */
    KControlBaseComponent* luaTestNamedControl (const char* parameterName)
    {
        // Returned as a raw pointer because the callers hand it straight to a page's KaddChild.
        auto* control = new KControlBaseComponent();
        control->KsetParameterKind (KControlBaseComponent::kLuaDriverParameter);
        auto identifier = std::make_unique<KDSPGenericParameterID>();
        identifier->KaddStringData (parameterName);
        control->KappendDSPParameterID (std::move (identifier));
        return control;
    }

    /** An editor that remembers what it was made for. */
    struct LuaTestEditor : KBaseObject
    {
        // A void pointer carries no type, so this cast is right only if the factory was given a
        // pointer that had been converted to KBaseObject first. The editor test compares target
        // with pointers converted that way.
        explicit LuaTestEditor (void* edited) : target (static_cast<KBaseObject*> (edited)) {}
        KBaseObject* target;
    };

    juce::String luaTestReadFile (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        return bytes.toString();
    }

    /** The text with the value of its first M_DATE attribute replaced. */
    juce::String luaTestWithModificationDate (const juce::String& text, const juce::String& date, juce::String* found = nullptr)
    {
        // The leading space keeps an attribute whose longer name merely ends in M_DATE from
        // matching.
        const juce::String attribute (" M_DATE=\"");
        const int start = text.indexOf (attribute);
        // Without the attribute the text comes back unchanged and found is not written, so a
        // caller's string stays empty.
        if (start < 0)
            return text;

        // The searched text is 9 characters long. If it starts at 100, the value starts at 109,
        // and a 19-character date ends before the quote at 128. That quote belongs to the tail, so
        // it is kept when the value is exchanged.
        const int valueStart = start + attribute.length();
        const int valueEnd = text.indexOfChar (valueStart, '"');
        if (found != nullptr)
            *found = text.substring (valueStart, valueEnd);
        return text.substring (0, valueStart) + date + text.substring (valueEnd);
    }

    class LuaDriverContainerTest : public ::testing::Test
    {
    protected:
        // The body runs once log and classes exist, and the destructor's body runs before they go,
        // so both resets happen with the log capture and the registrations in place.
        LuaDriverContainerTest() { KLuaDeviceDriverDefinitionLibrary::KresetProcessWideStateForTests(); }
        ~LuaDriverContainerTest() override { KLuaDeviceDriverDefinitionLibrary::KresetProcessWideStateForTests(); }

        std::unique_ptr<KLuaDriverContainer> makeDriver()
        {
            auto driver = KProjectFileTest::make<KLuaDriverContainer> (KLuaDriverContainer::kObjectID);
            // An ASSERT cannot be used in a function that returns a value, so a failed creation is
            // reported here and null goes back to the test.
            EXPECT_NE (nullptr, driver);
            return driver;
        }

        /** A page made through the factory as a child of the driver, named. */
        KControlPanelLuaContainer* addPage (KLuaDriverContainer& driver, const juce::String& name)
        {
            // The cast names the base through which the driver becomes a KBaseObject; the editor
            // test converts its expected pointer in the same way.
            auto page = KProjectFileTest::make<KControlPanelLuaContainer> (KLuaDriverContainer::kLuaPageObjectID,
                                                                            static_cast<KNamedComponent*> (&driver));
            page->KsetName (name);
            // The smart pointer lets go before the page becomes the driver's child. The pointer
            // returned is for access only, and a test must not delete it.
            auto* added = page.release();
            driver.KaddChild (added);
            return added;
        }

        juce::File dataFolder() const { return log.KgetAppData().KgetAppDataFolder(); }

        /** The golden driver file copied into the data folder. */
        juce::File goldenCopy() const
        {
            const auto file = dataFolder().getChildFile ("golden.xml");
            // The null line-ending argument leaves line ends as they are. JUCE's default would
            // turn them into CR LF, and the copy would no longer match the golden bytes.
            EXPECT_TRUE (file.replaceWithText (KProjectFileTest::readGolden ("LuaDriver.xml"), false, false, nullptr));
            return file;
        }

        // Declared before classes and so destroyed after it: the registrations are undone while
        // the log capture still exists.
        KTest::KLogCapture log { K_LOG_ERROR };
        KProjectFileTest::ScopedProjectClasses classes;
    };
}

//==============================================================================
TEST_F (LuaDriverContainerTest, DriverFileRoundTripsByteForByte)
{
    const auto golden = KProjectFileTest::readGolden ("LuaDriver.xml");
    auto driver = makeDriver();
    ASSERT_TRUE (driver->KloadDriverXML (goldenCopy().getFullPathName()));

    // These values mirror the content of LuaDriver.xml, so an edit to that file has to be repeated
    // here.
    EXPECT_EQ ("Projector", driver->KgetDriverName());
    EXPECT_EQ ("Projector & screen", driver->KgetDriverDescription());
    EXPECT_EQ (2, driver->KgetNumInputs());
    EXPECT_EQ (2, driver->KgetNumNetworkInputs());
    EXPECT_EQ (3, driver->KgetNumDriverParameters());
    EXPECT_EQ (2, driver->KgetNumChildren());
    EXPECT_EQ (luaTestGoldenModificationDate, driver->KgetDriverModificationDate());
    EXPECT_FALSE (driver->KisModified());

    // Changing the version and setting it back leaves the data equal to the golden file but the
    // modified mark set. The save can then be compared byte for byte and also be seen to clear the
    // mark.
    driver->KsetDriverVersion ("1.2.1");
    driver->KsetDriverVersion ("1.2.0");
    ASSERT_TRUE (driver->KisModified());

    const auto target = dataFolder().getChildFile ("Projector.xml");
    ASSERT_TRUE (driver->KsaveDriverXML (target.getFullPathName()));
    EXPECT_FALSE (driver->KisModified());
    EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (dataFolder()));

    // The save stamps M_DATE with its own time; the signature does not cover it, so the
    // golden file's signature stays.
    juce::String stamped;
    // The date found in the file goes to stamped before the golden date takes its place, so one
    // call serves both the text comparison and the date checks below.
    const auto saved = luaTestWithModificationDate (luaTestReadFile (target), luaTestGoldenModificationDate, &stamped);
    EXPECT_EQ (golden, saved);
    EXPECT_NE (luaTestGoldenModificationDate, stamped);
    EXPECT_EQ (stamped, driver->KgetDriverModificationDate());
    // A date such as 2024-03-06 09:00:00 has 10 characters for the day, one space and 8 for the
    // time.
    EXPECT_EQ (19, stamped.length());

    // The signature covers these four fields, joined in this order without separators. The
    // modification date is not among them, which is why a later save keeps the signature.
    const auto signatureText = driver->KgetDriverDescription() + driver->KgetDriverManufacturer() + driver->KgetDriverAuthor()
                             + driver->KgetDriverCreationDate();
    // The length is the count of UTF-8 bytes, not of characters; a character beyond ASCII takes
    // several bytes, and a character count would cut the hashed text short.
    EXPECT_EQ (KUtility::KgetMD5Text (signatureText.toRawUTF8(), (juce::uint32) signatureText.getNumBytesAsUTF8()),
               driver->KgetDriverDefinition().KgetSignature());
    EXPECT_TRUE (golden.contains ("SIGN=\"" + driver->KgetDriverDefinition().KgetSignature() + "\""));

    juce::String diagnostics;
    const auto lint = KTest::KcheckWithXmllint (target, diagnostics);
    // A machine without xmllint skips this check instead of failing the test.
    if (lint != KTest::KXmlLintResult::unavailable)
    {
        EXPECT_EQ (KTest::KXmlLintResult::wellFormed, lint) << diagnostics;
    }

    // The element form fails with every write that fails.
    const auto elementForm = KTest::KsavedXML (*driver);
    KTest::KexpectEveryFailedWriteFails (elementForm, [&driver] (juce::OutputStream& s) { return driver->KsaveXML (s, 1, 0, 0); });
    // Placed last so that it covers the load, the save and the failing writes alike: none of them
    // may leave a line in the captured log.
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (LuaDriverContainerTest, SavedDriverIsInstalledFromTheCacheAndFoundBySignature)
{
    auto driver = makeDriver();
    // The ID is set first because the cache path below is asked for with the same number, and the
    // libraries are later searched by it.
    driver->KsetDriverID (4500321);
    driver->KsetDriverName ("Matrix");
    driver->KsetDriverDescription ("Video matrix");
    driver->KsetDriverManufacturer ("Acme");
    driver->KsetDriverAuthor ("Ann");
    driver->KsetNumOutputs (8);
    driver->KsetNumNetworkOutputs (1);
    driver->KsetDriverScript ("function LuaTimerCallback()\nend\n");
    int index = -1;
    driver->KaddDriverParameter (index)->KsetName ("Port");
    ASSERT_NE (nullptr, driver->KcreateDefaultChild());

    const auto cacheFile = juce::File (KLuaDeviceDriverDefinitionLibrary::KgetDriverCacheFilePath (4500321));
    // The folder is made here, so the test does not rely on the save to create it.
    ASSERT_TRUE (cacheFile.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (driver->KsaveDriverXML (cacheFile.getFullPathName()));

    KDefinitionLibraryManager manager;
    // Both libraries read the same file: the first yields the Lua definition checked below, the
    // second a Pembra device definition under the same ID.
    ASSERT_TRUE (manager.KgetLuaDriverLibrary().KinstallLuaDriverXML (cacheFile.getFullPathName())) << log.KgetText();
    ASSERT_TRUE (manager.KgetPembraDeviceLibrary().KreInstallLuaDriverDeviceXML (cacheFile.getFullPathName())) << log.KgetText();

    // Read after the save, because the save is what computes the signature; a driver that was
    // never saved has an empty one. An MD5 text has 32 hexadecimal digits.
    const auto& signature = driver->KgetDriverDefinition().KgetSignature();
    EXPECT_EQ (32, signature.length());
    EXPECT_EQ (4500321, manager.KgetLuaDriverDeviceID (signature));

    const auto* installed = manager.KgetLuaDeviceDriverDefinition (4500321);
    ASSERT_NE (nullptr, installed);
    EXPECT_EQ ("Matrix", installed->KgetName());
    EXPECT_EQ (8, installed->KgetNumOut());
    // True because the driver was given one network output; the test of the network counts shows
    // the rule.
    EXPECT_TRUE (installed->KhasConfigurationMap());
    EXPECT_EQ (4500321, installed->KgetControlProtocol());
    EXPECT_EQ (1, installed->KgetParameterCount());
    EXPECT_TRUE (installed->KisCached());
    // The driver file carries no Lua version, which reads as one that differs.
    EXPECT_TRUE (installed->KisCachedVersionDifferent());
    EXPECT_NE (nullptr, dynamic_cast<KPembraDeviceDefinition*> (manager.KgetPembraDeviceLibrary().KgetDefinition (4500321)));

    // Read back into a fresh container, the driver writes the same element again.
    auto fresh = makeDriver();
    ASSERT_TRUE (fresh->KloadDriverXML (cacheFile.getFullPathName()));
    // The element forms are compared, not the files, so the date stamped into the file header or
    // definition is taken from what each container holds now.
    EXPECT_EQ (KTest::KsavedXML (*driver), KTest::KsavedXML (*fresh));
    ASSERT_EQ (1, fresh->KgetNumChildren());
    EXPECT_EQ ("Page 1", dynamic_cast<KNamedComponent*> (fresh->KgetChild (0))->KgetName());
}

TEST_F (LuaDriverContainerTest, PagesTakeTheDriverIDBeforeTheyAreWritten)
{
    auto driver = makeDriver();
    driver->KsetDriverID (4500777);
    auto* page = addPage (*driver, "Main");
    // The protocol differs from the driver's ID on purpose: 4500000 has to become 4500777 during
    // the save, and the generic kind has to become the Lua driver kind.
    auto* control = new LuaTestControl (4500000);
    page->KaddChild (control);

    const auto target = dataFolder().getChildFile ("driver.xml");
    ASSERT_TRUE (driver->KsaveDriverXML (target.getFullPathName()));

    // The control writes its state at the moment it is saved, so finding the new ID in the file
    // proves that the pages were updated before they were written. The next check shows that the
    // live control was changed as well.
    EXPECT_TRUE (luaTestReadFile (target).contains ("<COMPONENT PROTOCOL=\"4500777\" KIND=\"4\">"));
    EXPECT_EQ (KControlBaseComponent::kLuaDriverParameter, control->KgetParameterKind());
}

//==============================================================================
TEST_F (LuaDriverContainerTest, DriverFilesThatDoNotLoad)
{
    const juce::String definition ("<DEFINITION ID=\"4500123\" NAME=\"P\"/>");
    const juce::String pages ("<LUA_INTERFACE_DEF NAME=\"Pages\"/>");

    // The cases break the chain KELVAN, LIBRARY, DRIVER_DEF, DEFINITION with an ID,
    // LUA_INTERFACE_DEF at one place after another. A wrong root or an absent LIBRARY is refused
    // silently, while faults inside LIBRARY leave a line. A definition without an ID counts as no
    // driver at all, hence the same message for both.
    const struct
    {
        const char* name;
        juce::String content;    // null: no file
        const char* logLine;     // empty: no line at all
    } cases[] = {
        { "missing.xml", {}, "KLuaDriverContainer::KloadDriverXML: Driver file does not exists :" },
        { "bad.xml", "<KELVAN><LIBRARY>", "KLuaDriverContainer::KloadDriverXML: Cannot Parse XML from file:bad.xml *** Error : " },
        { "other-root.xml", "<PROJECT><LIBRARY><DRIVER_DEF>" + definition + "</DRIVER_DEF>" + pages + "</LIBRARY></PROJECT>", "" },
        { "no-library.xml", "<KELVAN><KELVAN_HEADER XML_TYPE=\"15\"/></KELVAN>", "" },
        { "no-driver.xml", "<KELVAN><LIBRARY>" + pages + "</LIBRARY></KELVAN>", "KLuaDriverContainer::KloadXML: Driver tag not found!" },
        { "no-id.xml", "<KELVAN><LIBRARY><DRIVER_DEF><DEFINITION NAME=\"P\"/></DRIVER_DEF>" + pages + "</LIBRARY></KELVAN>",
          "KLuaDriverContainer::KloadXML: Driver tag not found!" },
        { "no-pages.xml", "<KELVAN><LIBRARY><DRIVER_DEF>" + definition + "</DRIVER_DEF></LIBRARY></KELVAN>",
          "KLuaDriverContainer::KloadXML: Interface tag not found!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared for each case, so that the lines read below come from this load alone.
        log.KgetLogFile().deleteFile();

        const auto file = dataFolder().getChildFile (c.name);
        // A case without content leaves the file unwritten, which makes it the missing-file case.
        if (c.content.isNotEmpty())
        {
            ASSERT_TRUE (file.replaceWithText (c.content));
        }

        auto driver = makeDriver();
        EXPECT_FALSE (driver->KloadDriverXML (file.getFullPathName()));

        const auto messages = log.KgetMessages();
        if (juce::String (c.logLine).isEmpty())
        {
            EXPECT_TRUE (messages.isEmpty()) << log.KgetText();
        }
        else
        {
            // The definition's own reader may log first; the container's line comes last.
            ASSERT_FALSE (messages.isEmpty());
            EXPECT_TRUE (messages[messages.size() - 1].startsWith (c.logLine)) << log.KgetText();
        }
    }

    log.KgetLogFile().deleteFile();
    auto driver = makeDriver();
    // The data folder exists but is not a file, and it has to be reported just like a path that
    // does not exist.
    EXPECT_FALSE (driver->KloadDriverXML (dataFolder().getFullPathName()));
    EXPECT_TRUE (log.Kcontains ("Driver file does not exists :" + dataFolder().getFullPathName()));
}

TEST_F (LuaDriverContainerTest, FirstDefinitionThatLoadsIsTaken)
{
    const auto file = dataFolder().getChildFile ("two.xml");
    // The first DRIVER_DEF is passed over because its definition has no ID. The lower-case
    // driver_def is accepted too, and its first definition, 4500002, wins over 4500003 and
    // 4500004. Of the interface elements the first is taken, so the container is named "First" and
    // holds one page.
    ASSERT_TRUE (file.replaceWithText ("<KELVAN><LIBRARY>"
                                       "<DRIVER_DEF><DEFINITION NAME=\"No ID\"/></DRIVER_DEF>"
                                       "<driver_def><DEFINITION ID=\"4500002\" NAME=\"Second\"/><DEFINITION ID=\"4500003\" NAME=\"Third\"/></driver_def>"
                                       "<DRIVER_DEF><DEFINITION ID=\"4500004\" NAME=\"Fourth\"/></DRIVER_DEF>"
                                       "<LUA_INTERFACE_DEF NAME=\"First\"><LUA_PANEL DEF_ID=\"130027\" NAME=\"A\"/></LUA_INTERFACE_DEF>"
                                       "<LUA_INTERFACE_DEF NAME=\"Second\"><LUA_PANEL DEF_ID=\"130027\" NAME=\"B\"/></LUA_INTERFACE_DEF>"
                                       "</LIBRARY></KELVAN>"));

    auto driver = makeDriver();
    // The edit sets the modified mark and a name that the load must replace, so the last check
    // shows that loading clears the mark.
    driver->KsetDriverName ("Edited");
    ASSERT_TRUE (driver->KloadDriverXML (file.getFullPathName())) << log.KgetText();
    EXPECT_EQ (4500002, driver->KgetDriverDefinition().KgetID());
    EXPECT_EQ ("Second", driver->KgetDriverName());
    EXPECT_EQ ("First", driver->KgetName());
    EXPECT_EQ (1, driver->KgetNumChildren());
    EXPECT_FALSE (driver->KisModified());
}

//==============================================================================
TEST_F (LuaDriverContainerTest, SavesThatFail)
{
    auto driver = makeDriver();
    // No save would write this text as a date, so the checks below can tell an untouched date from
    // a stamped one.
    driver->KgetDriverDefinition().KsetModificationDate ("before");

    // A folder as target fails before anything changes.
    log.KgetLogFile().deleteFile();
    EXPECT_FALSE (driver->KsaveDriverXML (dataFolder().getFullPathName()));
    // Comparing the whole list also proves that nothing else was logged.
    EXPECT_EQ ((juce::StringArray { "KLuaDriverContainer::KsaveDriverXML: Error copying temp file" }), log.KgetMessages());
    EXPECT_EQ ("before", driver->KgetDriverModificationDate());
    EXPECT_TRUE (driver->KgetDriverDefinition().KgetSignature().isEmpty());

    // When the temporary file cannot be made (its folder is a plain file) the save fails
    // after the signature and the date were taken; the target is not made.
    log.KgetLogFile().deleteFile();
    const auto plainFile = dataFolder().getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("not a folder"));
    const auto target = plainFile.getChildFile ("driver.xml");
    // Marks the driver as modified, so that the check below can show that a failed save leaves the
    // mark standing.
    driver->KsetDriverVersion ("2.0");
    EXPECT_FALSE (driver->KsaveDriverXML (target.getFullPathName()));
    EXPECT_FALSE (target.exists());
    EXPECT_NE ("before", driver->KgetDriverModificationDate());
    EXPECT_EQ (32, driver->KgetDriverDefinition().KgetSignature().length());
    EXPECT_TRUE (driver->KisModified());
    // Unlike the folder target above, this failure is reported through the return value alone.
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();

    // A folder of the user that bears the name temporary files once had is no obstacle and stays.
    const auto userFolder = dataFolder().getChildFile ("mine").getChildFile ("temp_LuaDriver.xml");
    // JUCE's create also makes missing parent folders, so this one line sets up the target folder
    // "mine" as well.
    ASSERT_TRUE (userFolder.getChildFile ("notes.txt").create().wasOk());
    EXPECT_TRUE (driver->KsaveDriverXML (userFolder.getSiblingFile ("driver.xml").getFullPathName())) << log.KgetText();
    EXPECT_TRUE (userFolder.getChildFile ("notes.txt").existsAsFile());
}

//==============================================================================
TEST_F (LuaDriverContainerTest, SettersMarkOnlyChanges)
{
    using Container = KLuaDriverContainer;
    // Binds a member function pointer into a callable that takes the value as text, so that every
    // row of the table can be driven by the same loop.
    const auto text = [] (void (Container::*set) (const juce::String&)) {
        return [set] (Container& d, const juce::String& v) { (d.*set) (v); };
    };
    // The text is narrowed to 16 bits; the value "65535" in the table is the largest that passes
    // through unchanged.
    const auto count = [] (void (Container::*set) (juce::uint16)) {
        return [set] (Container& d, const juce::String& v) { (d.*set) ((juce::uint16) v.getIntValue()); };
    };

    const struct
    {
        const char* name;
        std::function<void (Container&, const juce::String&)> set;
        std::function<juce::String (const Container&)> get;
        // Must differ from what a new driver holds. The script row therefore uses an empty text,
        // since a new driver starts with a script.
        const char* newValue;
    } fields[] = {
        { "NAME", text (&Container::KsetDriverName), [] (const Container& d) { return d.KgetDriverName(); }, "Matrix" },
        { "DESC", text (&Container::KsetDriverDescription), [] (const Container& d) { return d.KgetDriverDescription(); }, "Video matrix" },
        { "CAT1", text (&Container::KsetDriverCategory1), [] (const Container& d) { return d.KgetDriverDefinition().KgetCategory1(); }, "Video" },
        { "CAT2", text (&Container::KsetDriverCategory2), [] (const Container& d) { return d.KgetDriverCategory2(); }, "Switchers" },
        { "MANUFACTURER", text (&Container::KsetDriverManufacturer), [] (const Container& d) { return d.KgetDriverManufacturer(); }, "Acme" },
        { "VERSION", text (&Container::KsetDriverVersion), [] (const Container& d) { return d.KgetDriverVersion(); }, "1.0.1" },
        { "LUA_SCRIPT", text (&Container::KsetDriverScript), [] (const Container& d) { return d.KgetDriverScript(); }, "" },
        { "AUTHOR", text (&Container::KsetDriverAuthor), [] (const Container& d) { return d.KgetDriverAuthor(); }, "Someone Else" },
        { "NUM_IN", count (&Container::KsetNumInputs), [] (const Container& d) { return juce::String (d.KgetNumInputs()); }, "4" },
        { "NUM_OUT", count (&Container::KsetNumOutputs), [] (const Container& d) { return juce::String (d.KgetNumOutputs()); }, "65535" },
        { "NUM_NET_IN", count (&Container::KsetNumNetworkInputs), [] (const Container& d) { return juce::String (d.KgetNumNetworkInputs()); }, "2" },
        { "NUM_NET_OUT", count (&Container::KsetNumNetworkOutputs), [] (const Container& d) { return juce::String (d.KgetNumNetworkOutputs()); }, "1" },
        { "ID", [] (Container& d, const juce::String& v) { d.KsetDriverID (v.getIntValue()); },
          [] (const Container& d) { return juce::String (d.KgetDriverDefinition().KgetID()); }, "4500001" },
    };

    // The mark climbs to the owner of the driver.
    KNamedComponent owner;
    for (const auto& field : fields)
    {
        SCOPED_TRACE (field.name);
        auto driver = makeDriver();
        // The owner is a plain local object that does not hold the driver as a child; setting the
        // parent alone is enough for the mark to climb.
        driver->KsetParent (&owner);
        driver->KsetModifiedWithChildren (false);
        owner.KsetModified (false);

        // Writing back the value already held must mark neither the driver nor its owner.
        field.set (*driver, field.get (*driver));
        EXPECT_FALSE (driver->KisModified());
        EXPECT_FALSE (owner.KisModified());

        const juce::String newValue (field.newValue);
        // Guards the table: if a default ever became equal to the new value, the checks after it
        // would say nothing about a change.
        ASSERT_NE (newValue, field.get (*driver));
        field.set (*driver, newValue);
        EXPECT_EQ (newValue, field.get (*driver));
        EXPECT_TRUE (driver->KisModified());
        EXPECT_TRUE (owner.KisModified());
        // Detached at the end of the pass, so the driver is destroyed without a parent and the
        // owner can serve the next row.
        driver->KsetParent (nullptr);
    }
}

TEST_F (LuaDriverContainerTest, NetworkCountsSetTheConfigurationMapAndIDSetsTheProtocol)
{
    auto driver = makeDriver();
    // A reference to the driver's own definition, so the checks below see every later change
    // without asking again.
    const auto& definition = driver->KgetDriverDefinition();
    EXPECT_FALSE (definition.KhasConfigurationMap());

    // The steps build on one another. The inputs and outputs go 2/0, 2/3, 2/0, 0/0 and 0/1, and
    // the map is present while either count is above zero. The third step matters most: outputs
    // falling to zero must not drop the map while two inputs remain.
    const struct { const char* step; bool inputs; juce::uint16 count; bool map; } steps[] = {
        { "inputs 2", true, 2, true },
        { "outputs 3", false, 3, true },
        { "outputs 0", false, 0, true },
        { "inputs 0", true, 0, false },
        { "outputs 1", false, 1, true },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.step);
        if (s.inputs)
            driver->KsetNumNetworkInputs (s.count);
        else
            driver->KsetNumNetworkOutputs (s.count);
        EXPECT_EQ (s.map, definition.KhasConfigurationMap());
    }

    driver->KsetDriverID (4500042);
    EXPECT_EQ (4500042, definition.KgetID());
    EXPECT_EQ (4500042, definition.KgetControlProtocol());
}

//==============================================================================
TEST_F (LuaDriverContainerTest, DeviceParameters)
{
    auto driver = makeDriver();
    EXPECT_EQ (0, driver->KgetNumDriverParameters());

    for (int expected = 0; expected < 3; ++expected)
    {
        // Starts at an impossible index, so a call that did not fill it in would fail the first
        // comparison.
        int index = -1;
        auto* parameter = driver->KaddDriverParameter (index);
        ASSERT_NE (nullptr, parameter);
        EXPECT_EQ (expected, index);
        EXPECT_EQ (expected, parameter->KgetID());
        EXPECT_EQ ("New Parameter", parameter->KgetName());
        EXPECT_EQ (12, parameter->KgetDataType());
        EXPECT_EQ ("Default", parameter->KgetDefault());
        EXPECT_EQ (parameter, driver->KgetDriverParameter (expected));
    }

    EXPECT_EQ (nullptr, driver->KgetDriverParameter (3));
    EXPECT_EQ (nullptr, driver->KgetDriverParameter (-1));

    driver->KgetDriverParameter (2)->KsetName ("Last");
    // With three parameters the valid indexes are 0 to 2, so 3 is refused and nothing is removed.
    EXPECT_FALSE (driver->KremoveDriverParameter (3));
    EXPECT_TRUE (driver->KremoveDriverParameter (0));
    ASSERT_EQ (2, driver->KgetNumDriverParameters());
    // Removing the first parameter moves the others down and renumbers them: "Last" had index and
    // ID 2 and now has 1 for both. Code that keeps a parameter's ID across a removal would
    // therefore point at another one.
    EXPECT_EQ (1, driver->KgetDriverParameter (1)->KgetID());
    EXPECT_EQ ("Last", driver->KgetDriverParameter (1)->KgetName());
}

//==============================================================================
TEST_F (LuaDriverContainerTest, DefaultPagesAndEditors)
{
    auto driver = makeDriver();
    auto* first = driver->KcreateDefaultChild();
    auto* second = driver->KcreateDefaultChild();
    ASSERT_NE (nullptr, first);
    ASSERT_NE (nullptr, second);
    EXPECT_EQ ("Page 1", dynamic_cast<KNamedComponent*> (second)->KgetName());   // no uniqueness test
    EXPECT_EQ (2, driver->KgetNumChildren());

    // Counts the editors asked for across all three classes; the lambdas hold it by reference, so
    // it is declared before the registrations.
    int asked = 0;
    std::vector<std::unique_ptr<KTest::KScopedConstructor>> editors;
    for (const char* className : { "KLuaDriverEditor", "KLuaDriverScriptEditor", "KControlPanelEditor" })
        editors.push_back (std::make_unique<KTest::KScopedConstructor> (className, [&asked] (void* extra) -> std::unique_ptr<KBaseObject> {
            // The fourth editor (the second page's) is refused and skipped.
            if (++asked == 4)
                return nullptr;
            return std::make_unique<LuaTestEditor> (extra);
        }));

    int layout = -1;
    juce::OwnedArray<KBaseObject> made;
    // A leftover object in the list. Three editors are made below and the size must be 3, not 4,
    // so the call has to empty the list before it fills it.
    made.add (new KBaseObject());
    EXPECT_TRUE (driver->KcreateObjectEditor (nullptr, layout, made));
    EXPECT_EQ (1, layout);
    ASSERT_EQ (3, made.size());

    // The driver editors get the container as its model object, the page editor its page.
    KBaseObject* const driverObject = static_cast<KNamedComponent*> (driver.get());
    // The order is part of the check: the two driver editors come first, then the editor of the
    // first page. The refused second page leaves no empty slot behind.
    const struct { int objectID; KBaseObject* target; } expected[] = {
        { 220021, driverObject },
        { 220020, driverObject },
        { 220008, first },
    };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (expected[i].objectID, made[i]->KgetObjectID());
        const auto* editor = dynamic_cast<LuaTestEditor*> (made[i]);
        ASSERT_NE (nullptr, editor);
        EXPECT_EQ (expected[i].target, editor->target);
    }

    // The result is owned by the caller, unlike the editors above, which belong to the list.
    std::unique_ptr<KBaseObject> forChild (driver->KcreateObjectEditorForChild (nullptr, first));
    ASSERT_NE (nullptr, forChild);
    EXPECT_EQ (first, dynamic_cast<LuaTestEditor*> (forChild.get())->target);

    // A page of the right class that was never added to this driver, so the search among the
    // children has to fail.
    KControlPanelLuaContainer stranger;
    EXPECT_EQ (nullptr, driver->KcreateObjectEditorForChild (nullptr, &stranger));
    EXPECT_TRUE (log.Kcontains ("KPembraControlDevice->KcreateObjectEditorForChild: Child not found!"));

    // Overrides the page class registered by the fixture until the test ends. A page that cannot
    // be made gives null and leaves the two existing children alone.
    KTest::KScopedConstructor noPages ("KControlPanelLuaContainer", [] (void*) { return nullptr; });
    EXPECT_EQ (nullptr, driver->KcreateDefaultChild());
    EXPECT_TRUE (log.Kcontains ("KLuaDriverContainer::KcreateDefaultChild: Error creating child panel"));
    EXPECT_EQ (2, driver->KgetNumChildren());
}

TEST_F (LuaDriverContainerTest, PageParameterListAndInspector)
{
    auto driver = makeDriver();
    // "Volume" sits on both pages and is added before "Input". The expected list names it once and
    // after "Input", so the names are gathered over all pages, sorted and stripped of duplicates,
    // with a line end after each.
    addPage (*driver, "Main")->KaddChild (luaTestNamedControl ("Volume"));
    auto* setup = addPage (*driver, "Setup");
    setup->KaddChild (luaTestNamedControl ("Input"));
    setup->KaddChild (luaTestNamedControl ("Volume"));

    // The list is built on request, so it is refreshed after the last control was added and before
    // it is read.
    driver->KupdatePanelParameterList();
    EXPECT_EQ ("Input\nVolume\n", driver->KgetPanelParameterList());

    KObjectPropertyList list;
    ASSERT_TRUE (driver->KgetPropertyData (list, true, true));
    EXPECT_TRUE (list[KLuaDriverContainer::kPropertyPageParameterList].set);
    EXPECT_TRUE (list[KLuaDriverContainer::kPropertyPageParameterList].readOnly);
    EXPECT_EQ ("Input\nVolume\n", list[KLuaDriverContainer::kPropertyPageParameterList].value.toString());
    // The complete set is compared, so a property that is newly offered or no longer offered fails
    // here and has to be a deliberate change.
    EXPECT_EQ ("0,2,203", KProjectFileTest::offeredProperties (*driver));
}

TEST_F (LuaDriverContainerTest, CopyTakesPagesAndTheDefinition)
{
    auto source = makeDriver();
    source->KsetDriverScript ("-- copied");
    int index = -1;
    source->KaddDriverParameter (index)->KsetName ("Port");
    addPage (*source, "Main");

    auto target = makeDriver();
    // Although the call is named for children, the target must also receive the definition with
    // its script and parameters. The target starts as a new driver without pages or parameters, so
    // what is found below came from the source.
    source->KcopyChildrenInto (target.get());

    EXPECT_EQ ("-- copied", target->KgetDriverScript());
    ASSERT_EQ (1, target->KgetNumDriverParameters());
    EXPECT_EQ ("Port", target->KgetDriverParameter (0)->KgetName());
    ASSERT_EQ (1, target->KgetNumChildren());
    // The copied page has to keep its own class, not merely arrive as some child.
    EXPECT_NE (nullptr, dynamic_cast<KControlPanelLuaContainer*> (target->KgetChild (0)));
}
