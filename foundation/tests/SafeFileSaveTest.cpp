#include "foundation/KEditionLookups.h"
#include "foundation/KLogger.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlEnvelope.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace
{
    const char* const kKindFileName = "Devices.xml";

    const juce::String kDocument =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
        "<KELVAN>\n"
        "  <KELVAN_HEADER XML_TYPE=\"4\" XML_CONSOLE_APP=\"PembraConsole\" XML_APP_VERSION=\"4.6.6\" "
        "XML_OEM_ID=\"9\"></KELVAN_HEADER>\n"
        "<DEVICES COUNT=\"0\">\n</DEVICES>\n"
        "</KELVAN>";

    bool writeDevices (juce::OutputStream& out)
    {
        return KUtility::KwriteStringToStream (out, "\n<DEVICES COUNT=\"0\">\n</DEVICES>\n");
    }

    class SafeFileSave : public ::testing::Test
    {
    protected:
        void SetUp() override { KUtility::KinitializeEditionID(); }

        KTest::KScopedProcessStateReset stateReset;

        juce::File folderFile (const juce::String& name) const { return folder.KgetFolder().getChildFile (name); }
        juce::File target() const { return folderFile (kKindFileName); }
        juce::File temporary() const { return folderFile (juce::String ("temp_") + kKindFileName); }

        void writeOldTarget() { ASSERT_TRUE (target().replaceWithText ("old content", false, false, nullptr)); }

        void expectOldTargetAndNoTemporary()
        {
            EXPECT_EQ ("old content", target().loadFileAsString());
            EXPECT_FALSE (temporary().exists());
        }

        KTest::KTemporaryFolder folder;
    };
}

TEST_F (SafeFileSave, SaveWritesTheEnvelopedDocumentAndLeavesNoTemporaryFile)
{
    writeOldTarget();
    EXPECT_EQ (K_SAVE_OK, KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
    EXPECT_EQ (kDocument, target().loadFileAsString());
    EXPECT_FALSE (temporary().exists());

    juce::String application, version;
    int edition = 0;
    EXPECT_EQ (K_XML_TYPE_SYSTEM, KUtility::KreadXMLFileHeader (target(), application, version, edition));
}

TEST_F (SafeFileSave, SavedFileIsWellFormedForASecondParser)
{
    ASSERT_EQ (K_SAVE_OK, KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));

    juce::String diagnostics;
    const auto verdict = KTest::KcheckWithXmllint (target(), diagnostics);
    if (verdict == KTest::KXmlLintResult::unavailable)
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ (KTest::KXmlLintResult::wellFormed, verdict) << diagnostics;
}

TEST_F (SafeFileSave, TemporaryFileLiesBesideTheTarget)
{
    const auto elsewhere = folderFile ("projects").getChildFile ("Show.pjxml");
    EXPECT_EQ (folderFile ("projects").getChildFile ("temp_Project.xml"),
               KUtility::KgetTemporarySaveFile (elsewhere, "Project.xml"));
}

TEST_F (SafeFileSave, LeftoverTemporaryFileIsReplaced)
{
    ASSERT_TRUE (temporary().replaceWithText ("half a file from a crash <KEL", false, false, nullptr));
    EXPECT_EQ (K_SAVE_OK, KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
    EXPECT_EQ (kDocument, target().loadFileAsString());
    EXPECT_FALSE (temporary().exists());
}

TEST_F (SafeFileSave, FailedContentLeavesTheTargetAndRemovesTheTemporaryFile)
{
    writeOldTarget();
    const auto partThenFail = [] (juce::OutputStream& out)
    {
        KUtility::KwriteStringToStream (out, "\n<DEVICES");
        return false;
    };

    EXPECT_EQ (K_SAVE_CONTENT_FAILED,
               KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, partThenFail));
    expectOldTargetAndNoTemporary();
}

TEST_F (SafeFileSave, BytesTheDiskRefusesAtTheFlushFailTheSave)
{
    writeOldTarget();
    const auto bigContent = [] (juce::OutputStream& out)
    {
        // Stays inside the stream's buffer, so every write succeeds until the flush.
        return KUtility::KwriteStringToStream (out, "\n<DEVICES TEXT=\"" + juce::String::repeatedString ("x", 8000) + "\"/>\n");
    };

    KSaveResult result;
    {
        KTest::KScopedFileSizeLimit limit (1000);
        result = KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, bigContent);
    }

    EXPECT_EQ (K_SAVE_FLUSH_FAILED, result);
    expectOldTargetAndNoTemporary();
}

TEST_F (SafeFileSave, WritesTheDiskRefusesFailTheSave)
{
    writeOldTarget();
    const auto hugeContent = [] (juce::OutputStream& out)
    {
        const auto line = juce::String::repeatedString ("y", 1000) + "\n";
        for (int i = 0; i < 200; ++i)
            if (! KUtility::KwriteStringToStream (out, line))
                return false;
        return true;
    };

    KSaveResult result;
    {
        KTest::KScopedFileSizeLimit limit (50000);
        result = KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, hugeContent);
    }

    EXPECT_NE (K_SAVE_OK, result);
    expectOldTargetAndNoTemporary();
}

TEST_F (SafeFileSave, TemporaryFileThatCannotBeMadeFailsTheSave)
{
    writeOldTarget();
    ASSERT_TRUE (temporary().getChildFile ("in the way").create().wasOk());

    EXPECT_EQ (K_SAVE_TEMPORARY_FILE_FAILED,
               KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
    EXPECT_EQ ("old content", target().loadFileAsString());
    EXPECT_TRUE (temporary().isDirectory());

    EXPECT_EQ (K_SAVE_TEMPORARY_FILE_FAILED,
               KUtility::KsaveEnvelopedXMLFile (juce::File(), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
}

TEST_F (SafeFileSave, ReadOnlyFolderFailsTheSave)
{
    writeOldTarget();
    ASSERT_TRUE (folder.KgetFolder().setReadOnly (true));

    if (::access (folder.KgetFolder().getFullPathName().toRawUTF8(), W_OK) == 0)
    {
        folder.KgetFolder().setReadOnly (false);
        GTEST_SKIP() << "this user may write into read-only folders";
    }

    const auto result = KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices);
    folder.KgetFolder().setReadOnly (false);

    EXPECT_EQ (K_SAVE_TEMPORARY_FILE_FAILED, result);
    expectOldTargetAndNoTemporary();
}

TEST_F (SafeFileSave, TargetThatCannotBeReplacedStaysAndTheTemporaryFileGoes)
{
    // A folder with content where the file should go: rename(2) refuses to replace it.
    ASSERT_TRUE (target().createDirectory().wasOk());
    ASSERT_TRUE (target().getChildFile ("keep.txt").replaceWithText ("kept", false, false, nullptr));

    EXPECT_EQ (K_SAVE_MOVE_FAILED, KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
    EXPECT_EQ ("kept", target().getChildFile ("keep.txt").loadFileAsString());
    EXPECT_FALSE (temporary().exists());
}

TEST_F (SafeFileSave, TargetInAMissingFolderFailsAndMakesNoFolder)
{
    bool written = false;
    const auto writeNothing = [&written] (juce::OutputStream&) { return written = true; };

    for (const auto& path : { juce::String ("missing/") + kKindFileName, juce::String ("missing/deeper/") + kKindFileName })
    {
        SCOPED_TRACE (path);
        EXPECT_EQ (K_SAVE_MOVE_FAILED, KUtility::KsaveEnvelopedXMLFile (folderFile (path), kKindFileName, K_XML_TYPE_SYSTEM, writeNothing));
    }

    EXPECT_FALSE (written);
    EXPECT_FALSE (folderFile ("missing").exists());
    EXPECT_EQ (0, folder.KgetFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories));
}

TEST_F (SafeFileSave, ConcurrentSavesOfOneKindNeverMixTheirFiles)
{
    const auto contentOf = [] (char letter)
    {
        return [letter] (juce::OutputStream& out)
        {
            const auto line = "\n<LINE TEXT=\"" + juce::String::repeatedString (juce::String::charToString (letter), 500) + "\"/>";
            for (int i = 0; i < 200; ++i)
                if (! KUtility::KwriteStringToStream (out, line))
                    return false;
            return true;
        };
    };

    std::atomic<int> failures { 0 };
    const auto saveRepeatedly = [&] (char letter)
    {
        for (int i = 0; i < 10; ++i)
            if (KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, contentOf (letter)) != K_SAVE_OK)
                ++failures;
    };

    std::thread a (saveRepeatedly, 'a');
    std::thread b (saveRepeatedly, 'b');
    a.join();
    b.join();

    EXPECT_EQ (0, failures.load());
    EXPECT_FALSE (temporary().exists());

    const auto documentOf = [&] (char letter)
    {
        juce::MemoryOutputStream out;
        KUtility::KwriteXMLFileHeader (out, K_XML_TYPE_SYSTEM);
        contentOf (letter) (out);
        KUtility::KwriteXMLFileFooter (out);
        return out.toUTF8();
    };

    const auto text = target().loadFileAsString();
    EXPECT_TRUE (text == documentOf ('a') || text == documentOf ('b')) << "the saved file is not one writer's whole document";
}

TEST_F (SafeFileSave, BufferIsWrittenWholeThroughATemporaryFile)
{
    const juce::uint8 bytes[] = { 0x1b, 0xc0, 0x84, 0xae, 0x00, 0x00, 0x00, 0x10, 0x00, 0x0a, 0x0d, 0xff };
    const auto image = folderFile ("recovery.zfw");
    ASSERT_TRUE (image.replaceWithText ("an earlier, longer image"));

    EXPECT_TRUE (KUtility::KwriteBufferToFile (bytes, sizeof (bytes), folder.KgetFolder().getFullPathName(), "recovery.zfw"));
    juce::MemoryBlock written;
    ASSERT_TRUE (image.loadFileAsData (written));
    EXPECT_EQ (juce::MemoryBlock (bytes, sizeof (bytes)), written);
    EXPECT_FALSE (folderFile ("temp_recovery.zfw").exists());

    EXPECT_TRUE (KUtility::KwriteBufferToFile (nullptr, 0, folder.KgetFolder().getFullPathName(), "recovery.zfw"));
    EXPECT_EQ (0, image.getSize()) << "no bytes make an empty file";
}

TEST_F (SafeFileSave, BufferTheDiskCutsShortFailsAndLeavesTheFile)
{
    const auto image = folderFile ("recovery.zfw");
    ASSERT_TRUE (image.replaceWithText ("old content"));

    // Both above and below the stream's buffer, so that the write and the flush are each
    // refused once.
    for (const size_t size : { (size_t) 4000, (size_t) 100000 })
    {
        SCOPED_TRACE ((int) size);
        juce::HeapBlock<char> bytes (size, true);
        bool written = true;
        {
            KTest::KScopedFileSizeLimit limit (1000);
            written = KUtility::KwriteBufferToFile (bytes, size, folder.KgetFolder().getFullPathName(), "recovery.zfw");
        }

        EXPECT_FALSE (written);
        EXPECT_EQ ("old content", image.loadFileAsString());
        EXPECT_FALSE (folderFile ("temp_recovery.zfw").exists());
    }
}

TEST_F (SafeFileSave, BufferGoesOnlyIntoTheNamedFileOfAnAbsoluteFolder)
{
    const char data[] = "bytes";
    const auto inner = folderFile ("inner");
    ASSERT_TRUE (inner.createDirectory().wasOk());

    struct Case { const char* what; juce::String folderText; juce::String name; const void* data; };
    const Case cases[] = {
        { "parent reference", inner.getFullPathName(), "..", data },
        { "current folder", inner.getFullPathName(), ".", data },
        { "path in the name", inner.getFullPathName(), "../escaped.bin", data },
        { "backslash in the name", inner.getFullPathName(), "a\\b.bin", data },
        { "empty name", inner.getFullPathName(), {}, data },
        { "relative folder", "inner", "file.bin", data },
        { "empty folder", {}, "file.bin", data },
        { "no data for its size", inner.getFullPathName(), "file.bin", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (KUtility::KwriteBufferToFile (c.data, 5, c.folderText, c.name));
        EXPECT_EQ (1, folder.KgetFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size())
            << "only the inner folder";
    }
}

TEST_F (SafeFileSave, ProjectBackupsRotate)
{
    struct Case
    {
        const char* what;
        bool project;
        const char* before[3]; // backups 1..3, nullptr for none
        const char* after[3];
    };

    const Case cases[] = {
        { "first backup", true, { nullptr, nullptr, nullptr }, { "project", nullptr, nullptr } },
        { "all three present", true, { "b1", "b2", "b3" }, { "project", "b1", "b2" } },
        { "gap at two", true, { "b1", nullptr, "b3" }, { "project", "b1", nullptr } },
        { "new project not saved yet", false, { "b1", "b2", nullptr }, { nullptr, "b1", "b2" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KTemporaryFolder caseFolder;
        const auto project = caseFolder.KgetFolder().getChildFile ("Show.pjxml");
        const auto backup = [&] (int n) { return juce::File (project.getFullPathName() + "_Backup_" + juce::String (n)); };

        if (c.project)
            project.replaceWithText ("project");
        for (int n = 1; n <= 3; ++n)
            if (c.before[n - 1] != nullptr)
                backup (n).replaceWithText (c.before[n - 1]);

        KUtility::KbackupProjectFile (project);

        for (int n = 1; n <= 3; ++n)
        {
            SCOPED_TRACE (n);
            if (c.after[n - 1] == nullptr)
            {
                EXPECT_FALSE (backup (n).exists());
            }
            else
            {
                EXPECT_EQ (juce::String (c.after[n - 1]), backup (n).loadFileAsString());
            }
        }

        EXPECT_EQ (c.project, project.existsAsFile());
    }
}

TEST_F (SafeFileSave, CopyWithAVersionSuffixReplacesAnOlderCopy)
{
    const auto project = folderFile ("Show.pjxml");
    project.replaceWithText ("current");
    const juce::File copy (project.getFullPathName() + "_4.5.1-beta_2");
    copy.replaceWithText ("older copy");

    KUtility::KcopyFileWithSuffix (project, "4.5.1-beta_2");
    EXPECT_EQ ("current", copy.loadFileAsString());
}

TEST_F (SafeFileSave, SuffixThatIsNoPlainNameIsRefusedAndLogged)
{
    const char* const suffixes[] = { "../../escaped", "..", "4.6..6", "a/b", "4.6 beta", "x\ny", "v\\1", "4.6\xc3\xa9" };

    for (const char* suffix : suffixes)
    {
        SCOPED_TRACE (suffix);
        KTest::KLogCapture log (K_LOG_ERROR);
        KTest::KTemporaryFolder caseFolder;
        const auto inner = caseFolder.KgetFolder().getChildFile ("a").getChildFile ("b");
        ASSERT_TRUE (inner.createDirectory().wasOk());
        const auto project = inner.getChildFile ("Show.pjxml");
        project.replaceWithText ("current");

        KUtility::KcopyFileWithSuffix (project, juce::String::fromUTF8 (suffix));

        EXPECT_EQ (1, caseFolder.KgetFolder().findChildFiles (juce::File::findFiles, true).size());
        EXPECT_TRUE (log.Kcontains ("KUtility::KcopyFileWithSuffix: Refused"));
    }
}
