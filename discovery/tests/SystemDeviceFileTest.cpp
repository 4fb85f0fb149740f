/*
 * The tests drive KUtility::KloadSystemDeviceXML and KUtility::KsaveSystemDeviceXML against a
 * SystemDevice.xml in a temporary application data folder. A test may first put a stored file
 * there, then calls load, and compares the device held in the process-wide settings with the text
 * on disk. The two may differ on purpose: a load imposes the current addresses on the device in
 * memory, while the file receives them only at a save. Because the settings outlive a single test,
 * the fixture resets the process state around each one.
 */
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KSystemDeviceFile.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KLogger.h"
#include "tests/support/KExpectedAssertion.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

namespace
{
    // The last byte is hexadecimal: 65 is 101 in decimal, the same number the compiled-in device
    // carries as its ID. A stored device may pair this MAC with another ID, as storeFile does with
    // 7.
    const juce::String kConsoleMAC ("00-00-00-00-00-65");

    class SystemDeviceFile : public ::testing::Test
    {
    protected:
        // Each call hands over a new device object. The one address serves both as the address to
        // impose and as the only entry of the local address list.
        static void load (const juce::String& ip, const juce::String& mac = kConsoleMAC)
        {
            KUtility::KloadSystemDeviceXML (std::make_unique<KCalvoriaDeviceID>(), mac, ip, { ip });
        }

        // Dereferences the settings' pointer unchecked, so a load must come first. Fetching it on
        // each call lets a test see the device of the latest load.
        static KCalvoriaDeviceID& device() { return *KUtility::KgetSystemSettings().systemDeviceID; }

        juce::File file() const { return appData.KgetAppDataFolder().getChildFile ("SystemDevice.xml"); }

        /** A stored file as an earlier run wrote it, with the given model name. */
        void storeFile (const juce::String& modelName)
        {
            // Name, ID and IP differ from the compiled-in device and from the addresses the tests
            // impose, so a test can tell where a value came from. A failing ASSERT_TRUE leaves
            // only this helper, not the calling test.
            ASSERT_TRUE (file().replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n"
                                                 "  <KELVAN_HEADER XML_TYPE=\"4\"></KELVAN_HEADER>\n"
                                                 "<DEVICE ID=\"7\" NAME=\"Desk PC\" MODEL_NAME=\"" + modelName + "\" "
                                                 "IP=\"10.0.0.9\" SUBNET_MASK=\"255.0.0.0\" MAC=\"00-00-00-00-00-65\" DHCP=\"1\">\n"
                                                 "</DEVICE>\n</KELVAN>"));
        }

        // Members are destroyed in reverse order, so appData goes first and the state reset last;
        // swapping the two declarations would swap that.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KTemporaryAppData appData;
    };
}

TEST_F (SystemDeviceFile, FirstStartUsesTheCompiledInDefaultAndImposesTheAddresses)
{
    load ("192.168.1.20");

    ASSERT_NE (nullptr, KUtility::KgetSystemSettings().systemDeviceID);
    EXPECT_EQ ("PEMBRA_CONSOLE", device().KgetModelName());
    EXPECT_EQ ("PEMBRA_CONSOLE", device().KgetDeviceName());
    EXPECT_EQ ("192.168.1.20", device().KgetIPText());
    EXPECT_EQ ((KMACBytes { 0, 0, 0, 0, 0, 0x65 }), device().KgetMAC());
    EXPECT_EQ (101u, device().KgetDeviceID());
    EXPECT_EQ ("4.6.6", device().KgetVersion());

    const auto& settings = KUtility::KgetSystemSettings();
    EXPECT_EQ ("192.168.1.20", settings.lastUsedIP);
    EXPECT_EQ (kConsoleMAC, settings.lastUsedMAC);
    EXPECT_EQ (juce::StringArray ({ "192.168.1.20" }), settings.localIPAddresses);

    EXPECT_FALSE (file().exists()) << "written only at the first save";
    // Settings.xml shows that the load did write to this folder, so the missing device file above
    // is not due to looking in the wrong place.
    EXPECT_TRUE (appData.KgetAppDataFolder().getChildFile ("Settings.xml").existsAsFile());
}

TEST_F (SystemDeviceFile, NoNetworkGivesTheEmptyAddress)
{
    load ({});
    EXPECT_EQ ("0.0.0.0", device().KgetIPText());
    EXPECT_TRUE (KUtility::KgetSystemSettings().lastUsedIP.isEmpty());
}

TEST_F (SystemDeviceFile, EmptyMACKeepsTheStoredIdentity)
{
    // The explicit empty text replaces the default argument kConsoleMAC. It is recorded in the
    // settings but not imposed on the device.
    load ("10.0.0.1", {});
    EXPECT_EQ ((KMACBytes { 0, 0, 0, 0, 0, 0x65 }), device().KgetMAC()); // from the compiled-in element
    EXPECT_EQ (101u, device().KgetDeviceID());
    EXPECT_TRUE (KUtility::KgetSystemSettings().lastUsedMAC.isEmpty());
}

TEST_F (SystemDeviceFile, StoredFileWithAnotherModelIsRewrittenBeforeTheAddressesAreImposed)
{
    storeFile ("OLD_MODEL");
    load ("192.168.1.20");

    EXPECT_EQ ("PEMBRA_CONSOLE", device().KgetModelName());
    EXPECT_EQ ("Desk PC", device().KgetDeviceName());
    EXPECT_EQ ("192.168.1.20", device().KgetIPText());

    const auto written = file().loadFileAsString();
    EXPECT_TRUE (written.contains ("MODEL_NAME=\"PEMBRA_CONSOLE\""));
    EXPECT_TRUE (written.contains ("IP=\"10.0.0.9\"")) << "the start-up values reach the file at the next save";
}

TEST_F (SystemDeviceFile, StoredFileWithTheConsoleModelIsNotRewritten)
{
    storeFile ("PEMBRA_CONSOLE");
    const auto before = file().loadFileAsString();

    load ("192.168.1.20");
    EXPECT_EQ ("Desk PC", device().KgetDeviceName());
    EXPECT_EQ (before, file().loadFileAsString());
}

TEST_F (SystemDeviceFile, UnreadableStoredFileIsReplacedByAFreshIdentity)
{
    // The second text holds a complete DEVICE element before the part that makes the document
    // unreadable. An empty device name afterwards proves that nothing was taken from it.
    const juce::String stored[] = {
        "this is not XML <<<",
        "<KELVAN><DEVICE ID=\"7\" NAME=\"Desk PC\" MODEL_NAME=\"PEMBRA_CONSOLE\"></DEVICE>" + KTest::KdeeplyNestedElements(),
    };

    for (const auto& text : stored)
    {
        SCOPED_TRACE (text.substring (0, 40));
        ASSERT_TRUE (file().replaceWithText (text));
        load ("192.168.1.20");

        EXPECT_EQ ("PEMBRA_CONSOLE", device().KgetModelName());
        // Unlike the first start, where the name is PEMBRA_CONSOLE, the identity made after an
        // unreadable file has no name, and it is written at once.
        EXPECT_TRUE (device().KgetDeviceName().isEmpty());
        EXPECT_TRUE (file().loadFileAsString().contains ("<DEVICE"));
    }
}

// A stored file that gives no device is saved over at once: it is first kept beside it under a
// name that says so, with one log line, and a later refused file does not take its place.
// Before, the load wrote the fresh identity over the only copy without a word.
TEST_F (SystemDeviceFile, AStoredFileThatGivesNoDeviceIsKeptBeforeItIsSavedOver)
{
    KTest::KLogCapture log (K_LOG_ERROR);
    // The log capture brings its own application data folder, and the load is expected to work
    // there, so the fixture's file() is not used in this test.
    const auto stored = log.KgetAppData().KgetAppDataFolder().getChildFile ("SystemDevice.xml");

    // The cases depend on their order: the first leaves SystemDevice.xml.refused behind, so the
    // second must be kept as SystemDevice.xml.refused-2.
    struct Case { const char* what; juce::String text; const char* keptAs; const char* reason; };
    const Case cases[] = {
        { "cut short", "<KELVAN><DEVICE ID=\"7\" NAME=\"Desk PC\" MODEL_NAME=\"PEMBRA_CONS", "SystemDevice.xml.refused", " was refused (" },
        { "without a device", "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\"/></KELVAN>", "SystemDevice.xml.refused-2",
          " was refused (it holds no DEVICE element)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The null line ending leaves the text as it stands, so the kept copy can be compared with
        // it exactly.
        ASSERT_TRUE (stored.replaceWithText (c.text, false, false, nullptr));
        const int linesBefore = log.KcountLines ("was refused");
        load ("192.168.1.20");

        EXPECT_EQ (linesBefore + 1, log.KcountLines ("was refused")) << log.KgetText();
        EXPECT_TRUE (log.Kcontains ("KUtility::KloadSystemDeviceXML: The system device file " + stored.getFullPathName() + c.reason));
        EXPECT_TRUE (log.Kcontains (juce::String ("; kept as ") + c.keptAs + ", a new system device is saved in its place"));
        EXPECT_EQ (c.text, stored.getSiblingFile (c.keptAs).loadFileAsString());
        EXPECT_TRUE (stored.loadFileAsString().contains ("MODEL_NAME=\"PEMBRA_CONSOLE\""));
    }

    // The file the load wrote reads at the next start without a word.
    const int linesBefore = log.KcountLines ("was refused");
    load ("192.168.1.20");
    EXPECT_EQ (linesBefore, log.KcountLines ("was refused"));
}

TEST_F (SystemDeviceFile, SavedFileIsTheEnvelopeWithOneDeviceElement)
{
    load ("192.168.1.20");
    ASSERT_TRUE (KUtility::KsaveSystemDeviceXML());

    const auto text = file().loadFileAsString();
    juce::StringArray lines;
    lines.addTokens (text, "\n", "");

    ASSERT_EQ (6, lines.size());
    EXPECT_EQ ("<KELVAN>", lines[1]);
    EXPECT_TRUE (lines[2].startsWith ("  <KELVAN_HEADER XML_TYPE=\"4\""));
    EXPECT_TRUE (lines[3].startsWith ("<DEVICE ID=\"101\" NAME=\"PEMBRA_CONSOLE\" MODEL_NAME=\"PEMBRA_CONSOLE\" VERSION=\"4.6.6\""));
    EXPECT_TRUE (lines[3].endsWith (">"));
    EXPECT_EQ ("</DEVICE>", lines[4]);
    EXPECT_EQ ("</KELVAN>", lines[5]);
    EXPECT_FALSE (text.endsWithChar ('\n'));

    juce::String diagnostics;
    const auto lint = KTest::KcheckWithXmllint (file(), diagnostics);
    // Where xmllint cannot be run the check is skipped, so the test does not depend on that tool.
    if (lint != KTest::KXmlLintResult::unavailable)
    {
        EXPECT_EQ (KTest::KXmlLintResult::wellFormed, lint) << diagnostics;
    }

    // What was saved loads back as the same identity.
    const auto saved = device().KgetIPText();
    load (saved);
    EXPECT_EQ ("PEMBRA_CONSOLE", device().KgetDeviceName());
    EXPECT_EQ ("192.168.1.20", device().KgetIPText());
}

TEST_F (SystemDeviceFile, FailedSaveKeepsThePreviousFile)
{
    load ("192.168.1.20");
    ASSERT_TRUE (KUtility::KsaveSystemDeviceXML());
    const auto before = file().loadFileAsString();

    // A disk that takes only part of the file makes the save fail.
    device().KsetName ("Changed");
    {
        // Half the previous length is too little for the new text. The inner block lifts the limit
        // again before the file is read back.
        KTest::KScopedFileSizeLimit limit (before.length() / 2);
        EXPECT_FALSE (KUtility::KsaveSystemDeviceXML());
    }
    // An exact comparison catches both a cut-off file and one that already carries the changed
    // name.
    EXPECT_EQ (before, file().loadFileAsString());
}

TEST_F (SystemDeviceFile, SaveWithoutASystemDeviceFails)
{
    // Leaves no system device to save. file() still works, as it depends on appData alone.
    KUtility::KreleaseSystemSettingsObjects();
    {
        // Saving before the start-up made the system device is a programming error.
        KTest::KScopedExpectedAssertion expected;
        EXPECT_FALSE (KUtility::KsaveSystemDeviceXML());
    }
    EXPECT_FALSE (file().exists());
}
