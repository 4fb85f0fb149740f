/*
 * Checks that a save through KUtility either puts a complete new file at the name or leaves what
 * stood there, with no temporary file behind. A save runs a content writer on a hidden file beside
 * the target and then moves that file over it; a project save also moves the numbered backups up.
 * The tests get in the way at each stage with size limits, folders, pipes, links, permissions and
 * immutable files. They then compare the KSaveResult, the texts and the folder's listing, and
 * KSaveFailureRecord supplies the reason and the file concerned.
 */
#include "foundation/KEditionLookups.h"
#include "foundation/KLogger.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlEnvelope.h"
#include "tests/support/KFifoOpenProbe.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSanitizerReports.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
    // Serves both as the kind's file name given to the saves and as the name of the fixture's
    // target, so a listing that holds just this name means the target alone is there.
    const char* const kKindFileName = "Devices.xml";

    // The exact text that a save with writeDevices must give. The line breaks before and after the
    // DEVICES element come from that writer, the rest is the envelope, and nothing follows the
    // closing tag. A change to either one has to be made here too.
    const juce::String kDocument =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
        "<KELVAN>\n"
        "  <KELVAN_HEADER XML_TYPE=\"4\" XML_CONSOLE_APP=\"PembraConsole\" XML_APP_VERSION=\"4.6.6\" "
        "XML_OEM_ID=\"9\"></KELVAN_HEADER>\n"
        "<DEVICES COUNT=\"0\">\n</DEVICES>\n"
        "</KELVAN>";

    // Writes just the part between header and footer. Its result is the writer's verdict on the
    // save: false makes the save fail with K_SAVE_CONTENT_FAILED.
    bool writeDevices (juce::OutputStream& out)
    {
        return KUtility::KwriteStringToStream (out, "\n<DEVICES COUNT=\"0\">\n</DEVICES>\n");
    }

    /** Every entry of the folder, hidden ones too, links not followed, sorted. */
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        // The sort heeds case, so capitals come before small letters and a full stop before both.
        // Expected lists have to be written in that order, such as "Devices.xml", "loop", "other".
        names.sort (false);
        return names;
    }

    bool isSymbolicLink (const juce::File& file)
    {
        struct stat info {};
        // lstat looks at the link itself, where stat would follow it. A link to a file that does
        // not exist therefore still counts, and a missing name gives false.
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
    }

    /** A file made immutable (as chattr +i makes it) while this lives; KisSet is false where
        the process (without the right to) or the file system does not allow it. */
    class ScopedImmutableFile
    {
    public:
        explicit ScopedImmutableFile (const juce::File& fileToLock) : file (fileToLock) { set = setImmutable (true); }
        // Takes the flag off only where the constructor could set it. An immutable file cannot be
        // deleted, so this object has to go before the temporary folder that holds the file.
        ~ScopedImmutableFile() { if (set) setImmutable (false); }

        bool KisSet() const noexcept { return set; }

    private:
        bool setImmutable (bool immutable) const
        {
            // Opened for reading because an immutable file refuses to be opened for writing, and
            // the flag calls need no more than that. O_NONBLOCK keeps the open from waiting on a
            // pipe.
            const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                return false;
            int flags = 0;
            // Reads the present flags first, so that one bit changes and the others are written
            // back as they were. If the read fails, done is false and the second ioctl is not
            // reached, so the zero in flags is never stored.
            bool done = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
            flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = done && ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
            ::close (fd);
            return done;
        }

        juce::File file;
        bool set = false;
        JUCE_DECLARE_NON_COPYABLE (ScopedImmutableFile)
    };

    /** A project file, its three backups, all of different content, and what stands in the
        way of a save, in a folder of their own. */
    class ProjectWithBackups
    {
    public:
        ProjectWithBackups()
        {
            // Each file holds a text that names its own place, from "current" to "backup 3", so a
            // copy that has moved shows by its content.
            for (int n = 0; n <= 3; ++n)
                file (n).replaceWithText (content (n), false, false, nullptr);
        }

        /** The project (0) or its backup n. */
        juce::File file (int n) const
        {
            const auto project = folder.KgetFolder().getChildFile ("Show.pjxml");
            // The suffix goes after the extension: backup 2 of Show.pjxml is Show.pjxml_Backup_2.
            return n == 0 ? project : juce::File (project.getFullPathName() + "_Backup_" + juce::String (n));
        }

        static juce::String content (int n) { return n == 0 ? "current" : "backup " + juce::String (n); }

        /** A folder of the user's with a file inside in place of backup n. */
        bool putFolderAt (int n) const
        {
            // The file has to go first, since its name is needed for the folder. Creating mine.txt
            // makes that folder as its parent, and the file inside keeps the folder from being
            // empty, so a plain rename cannot replace it.
            return file (n).deleteFile() && file (n).getChildFile ("mine.txt").create().wasOk();
        }

        /** The project and every backup as they were (a folder in place of backup
            folderAt, its file inside; none for -1), and nothing else in the folder. */
        void expectEveryFileAsItWas (const juce::StringArray& namesBefore, int folderAt = -1) const
        {
            // Compares the text under each name, because a listing alone would look the same after
            // two backups had changed places. With folderAt at -1 no number matches and all four
            // are read as files.
            for (int n = 0; n <= 3; ++n)
            {
                SCOPED_TRACE (file (n).getFileName());
                if (n == folderAt)
                {
                    EXPECT_TRUE (file (n).getChildFile ("mine.txt").existsAsFile());
                }
                else
                {
                    EXPECT_EQ (content (n), file (n).loadFileAsString());
                }
            }
            EXPECT_EQ (namesBefore, namesIn (folder.KgetFolder())) << "no temporary or set-aside file stays";
        }

        juce::StringArray names() const { return namesIn (folder.KgetFolder()); }

    private:
        KTest::KTemporaryFolder folder;
    };

    class SafeFileSave : public ::testing::Test
    {
    protected:
        // Runs before each test body, so no save in these tests happens with the edition still
        // unset.
        void SetUp() override { KUtility::KinitializeEditionID(); }

        KTest::KScopedProcessStateReset stateReset;

        juce::File folderFile (const juce::String& name) const { return folder.KgetFolder().getChildFile (name); }
        // Gives a path and makes nothing: a test that needs an older file calls writeOldTarget
        // first.
        juce::File target() const { return folderFile (kKindFileName); }

        void writeOldTarget() { ASSERT_TRUE (target().replaceWithText ("old content", false, false, nullptr)); }

        void expectOldTargetAndNoTemporary()
        {
            EXPECT_EQ ("old content", target().loadFileAsString());
            // The single name shows at once that the target is there and that nothing else is, so
            // this suits only tests that put no further file in the folder.
            EXPECT_EQ (juce::StringArray { kKindFileName }, namesIn (folder.KgetFolder()));
        }

        KTest::KTemporaryFolder folder;
    };
}

TEST_F (SafeFileSave, SaveWritesTheEnvelopedDocumentAndLeavesNoTemporaryFile)
{
    // With an older file in place, the save has to replace it and not just create one.
    writeOldTarget();
    EXPECT_EQ (K_SAVE_OK, KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
    EXPECT_EQ (kDocument, target().loadFileAsString());
    EXPECT_EQ (juce::StringArray { kKindFileName }, namesIn (folder.KgetFolder()));

    juce::String application, version;
    int edition = 0;
    // Reads the saved file back through the program's own reader, which must return the same kind
    // that was given to the save.
    EXPECT_EQ (K_XML_TYPE_SYSTEM, KUtility::KreadXMLFileHeader (target(), application, version, edition));
}

TEST_F (SafeFileSave, SavedFileIsWellFormedForASecondParser)
{
    ASSERT_EQ (K_SAVE_OK, KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));

    juce::String diagnostics;
    // A parser that shares no code with the program's writer gives the verdict. Where the tool is
    // not installed there is no verdict, which skips the test and does not fail it.
    const auto verdict = KTest::KcheckWithXmllint (target(), diagnostics);
    if (verdict == KTest::KXmlLintResult::unavailable)
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ (KTest::KXmlLintResult::wellFormed, verdict) << diagnostics;
}

TEST_F (SafeFileSave, TemporaryFileIsAHiddenFileOfItsOwnBesideTheTarget)
{
    const auto projects = folderFile ("projects");
    ASSERT_TRUE (projects.createDirectory().wasOk());
    const auto show = projects.getChildFile ("Show.pjxml");

    juce::StringArray seen;
    // The save calls this while its temporary file exists, which makes it the one moment at which
    // that file's name can be seen from outside. It then writes the usual content, so the save
    // goes on to succeed.
    const auto noteTheFolder = [&] (juce::OutputStream& out)
    {
        auto names = namesIn (projects);
        // From the second save on, the target of the first is in the folder too and must not be
        // taken for a temporary file.
        names.removeString ("Show.pjxml");
        seen.addArray (names);
        return writeDevices (out);
    };

    for (int save = 0; save < 2; ++save)
        ASSERT_EQ (K_SAVE_OK, KUtility::KsaveEnvelopedXMLFile (show, "Project.xml", K_XML_TYPE_SYSTEM, noteTheFolder));

    // One file per save, in the target's folder, named as no user names a file.
    ASSERT_EQ (2, seen.size()) << seen.joinIntoString (" ");
    EXPECT_NE (seen[0], seen[1]);
    for (const auto& name : seen)
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (name.startsWithChar ('.'));
        EXPECT_NE ("temp_Project.xml", name);
    }
    EXPECT_EQ (juce::StringArray { "Show.pjxml" }, namesIn (projects));
    // The parent folder holds nothing but "projects", so the temporary file was made beside the
    // target and none was left one level up.
    EXPECT_EQ (juce::StringArray { "projects" }, namesIn (folder.KgetFolder()));
}

TEST_F (SafeFileSave, UserFilesNamedLikeATemporaryFileAreLeftAlone)
{
    // Names that saves once used for their temporary file: a user may hold them.
    struct Case { const char* what; std::function<bool (const juce::File&)> make, kept; };
    // Each case pairs a function that puts the user's item in place with one that tells whether it
    // is unchanged, since a file and a folder need different checks.
    const Case cases[] = {
        { "a file",
          [] (const juce::File& f) { return f.replaceWithText ("my notes", false, false, nullptr); },
          [] (const juce::File& f) { return f.loadFileAsString() == "my notes"; } },
        { "a folder",
          [] (const juce::File& f)
          {
              return f.createDirectory().wasOk() && f.getChildFile ("inside.txt").replaceWithText ("mine", false, false, nullptr);
          },
          [] (const juce::File& f) { return f.getChildFile ("inside.txt").loadFileAsString() == "mine"; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KTemporaryFolder caseFolder;
        // The name is temp_Devices.xml, without the leading full stop that the saves' own
        // temporary files have.
        const auto userItem = caseFolder.KgetFolder().getChildFile (juce::String ("temp_") + kKindFileName);
        ASSERT_TRUE (c.make (userItem));
        const auto caseTarget = caseFolder.KgetFolder().getChildFile (kKindFileName);

        EXPECT_EQ (K_SAVE_OK, KUtility::KsaveEnvelopedXMLFile (caseTarget, kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
        EXPECT_EQ (kDocument, caseTarget.loadFileAsString());
        EXPECT_TRUE (c.kept (userItem));
        // Both names and no third: the save neither took the user's item for its own nor left a
        // file of its own.
        EXPECT_EQ ((juce::StringArray { kKindFileName, userItem.getFileName() }), namesIn (caseFolder.KgetFolder()));
    }
}

TEST_F (SafeFileSave, SaveThroughASymbolicLinkWritesTheLinkedFileAndKeepsTheLink)
{
    const auto other = folderFile ("other");
    ASSERT_TRUE (other.createDirectory().wasOk());

    struct Case
    {
        const char* what;
        // The text is stored in the link exactly as written and, when relative, is resolved from
        // the link's own folder. The later comparison with the link's text would show a save that
        // had rewritten it.
        std::vector<std::pair<const char*, juce::String>> links; // link name in the folder -> what it holds
        juce::File linked;
        // False for the link whose file is still to be made: the save then has to create it at the
        // far end of the link.
        bool linkedExists;
    };
    const Case cases[] = {
        { "relative, same folder", { { kKindFileName, "real.xml" } }, folderFile ("real.xml"), true },
        { "absolute, other folder", { { kKindFileName, other.getChildFile ("real.xml").getFullPathName() } },
          other.getChildFile ("real.xml"), true },
        { "relative, other folder", { { kKindFileName, "other/../other/real.xml" } }, other.getChildFile ("real.xml"), true },
        { "two links", { { kKindFileName, "middle" }, { "middle", "other/real.xml" } }, other.getChildFile ("real.xml"), true },
        { "file not made yet", { { kKindFileName, "other/new.xml" } }, other.getChildFile ("new.xml"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (const auto& link : c.links)
        {
            ASSERT_EQ (0, ::symlink (link.second.toRawUTF8(), folderFile (link.first).getFullPathName().toRawUTF8()));
        }
        if (c.linkedExists)
        {
            ASSERT_TRUE (c.linked.replaceWithText ("old content", false, false, nullptr));
        }

        EXPECT_EQ (K_SAVE_OK, KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
        EXPECT_EQ (kDocument, c.linked.loadFileAsString());
        for (const auto& link : c.links)
        {
            EXPECT_TRUE (isSymbolicLink (folderFile (link.first))) << link.first;
            EXPECT_EQ (link.second, folderFile (link.first).getNativeLinkedTarget()) << link.first;
        }

        // Builds the listing the case should leave. For "two links" that is Devices.xml, middle
        // and other, as the real file lies in the other folder; for "relative, same folder" it is
        // Devices.xml, other and real.xml.
        auto expected = juce::StringArray { "other" };
        for (const auto& link : c.links)
            expected.add (link.first);
        if (c.linked.getParentDirectory() == folder.KgetFolder())
            expected.add (c.linked.getFileName());
        expected.sort (false);
        EXPECT_EQ (expected, namesIn (folder.KgetFolder()));
        // The linked file's folder is looked at as well, because a temporary file could be left
        // there instead of beside the link.
        EXPECT_EQ (c.linked.getParentDirectory() == other ? juce::StringArray { c.linked.getFileName() } : juce::StringArray(),
                   namesIn (other));

        // The cases share one folder, and symlink fails on a name that is taken, so links and file
        // go before the next case. Deleting a link leaves its file, which is removed separately.
        for (const auto& link : c.links)
        {
            ASSERT_TRUE (folderFile (link.first).deleteFile());
        }
        ASSERT_TRUE (c.linked.deleteFile());
    }

    // Links that lead round in a circle name no file: the save fails and both stay links.
    ASSERT_EQ (0, ::symlink ("loop", target().getFullPathName().toRawUTF8()));
    // Closes the circle: Devices.xml leads to loop, and loop leads back to Devices.xml.
    ASSERT_EQ (0, ::symlink (kKindFileName, folderFile ("loop").getFullPathName().toRawUTF8()));
    EXPECT_NE (K_SAVE_OK, KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
    EXPECT_TRUE (isSymbolicLink (target()));
    EXPECT_TRUE (isSymbolicLink (folderFile ("loop")));
    EXPECT_EQ ((juce::StringArray { kKindFileName, "loop", "other" }), namesIn (folder.KgetFolder()));
}

TEST_F (SafeFileSave, LeftoverOfASaveCutShortGoesOnceItIsOld)
{
    // A save whose process ends in the middle of the write.
    const auto pid = ::fork();
    ASSERT_NE (-1, pid);
    // The child ends inside the content writer, so its save gets no chance to remove the temporary
    // file. Exit code 0 means it ended there; 1 would mean that the save came back, and the parent
    // does not accept that.
    if (pid == 0)
    {
        KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, [] (juce::OutputStream& out)
        {
            KUtility::KwriteStringToStream (out, "\n<DEVICES");
            // Pushes the first bytes out of the stream's buffer, so the leftover is a partly
            // written file and not an empty one.
            out.flush();
            KTest::KendChildProcess (0);
            return true;
        });
        KTest::KendChildProcess (1);
    }
    int status = 0;
    ASSERT_EQ (pid, ::waitpid (pid, &status, 0));
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);

    auto names = namesIn (folder.KgetFolder());
    // One name, and by the check below a hidden one: the interrupted save left its temporary file
    // and no target.
    ASSERT_EQ (1, names.size());
    const auto leftover = folderFile (names[0]);
    EXPECT_TRUE (names[0].startsWithChar ('.'));

    // A young one may be the file of a save still running in another process: it stays.
    ASSERT_EQ (K_SAVE_OK, KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
    EXPECT_TRUE (leftover.existsAsFile());

    // Sets the leftover's time two hours back in place of waiting. The test shows that a fresh
    // file stays and one of this age goes; it does not pin down where the limit between them lies.
    ASSERT_TRUE (leftover.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2)));
    ASSERT_EQ (K_SAVE_OK, KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
    EXPECT_EQ (kDocument, target().loadFileAsString());
    EXPECT_EQ (juce::StringArray { kKindFileName }, namesIn (folder.KgetFolder()));
}

TEST_F (SafeFileSave, FailedContentLeavesTheTargetAndRemovesTheTemporaryFile)
{
    writeOldTarget();
    const auto partThenFail = [] (juce::OutputStream& out)
    {
        // Some bytes are written before the writer reports failure, so the temporary file has
        // content that must not reach the target.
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
        // The limit lasts for this block alone, so it is lifted before the checks read the folder.
        // At 1000 bytes it lies far below the 8000 characters of the attribute, and the buffer
        // cannot be written out whole.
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
        // 200 lines of 1001 bytes are about 200,000 bytes, four times the limit set below, so the
        // refusal comes while the content is still being written. The writer stops at the first
        // line that is not taken.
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

    // Asks only that the save fails. What matters here is the old file, not the stage at which the
    // refusal is noticed.
    EXPECT_NE (K_SAVE_OK, result);
    expectOldTargetAndNoTemporary();
}

TEST_F (SafeFileSave, TemporaryFileThatCannotBeMadeFailsTheSave)
{
    // A plain file where the target's folder should be.
    const auto plain = folderFile ("plain");
    ASSERT_TRUE (plain.replaceWithText ("a file", false, false, nullptr));

    // Nothing can be created below a plain file, so the save fails at its first step. The file in
    // the way must keep its text.
    EXPECT_EQ (K_SAVE_TEMPORARY_FILE_FAILED,
               KUtility::KsaveEnvelopedXMLFile (plain.getChildFile (kKindFileName), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
    EXPECT_EQ ("a file", plain.loadFileAsString());
    EXPECT_EQ (juce::StringArray { "plain" }, namesIn (folder.KgetFolder()));

    // An empty path names no folder in which a temporary file could be made, and it gives the same
    // result.
    EXPECT_EQ (K_SAVE_TEMPORARY_FILE_FAILED,
               KUtility::KsaveEnvelopedXMLFile (juce::File(), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
}

TEST_F (SafeFileSave, ReadOnlyFolderFailsTheSave)
{
    writeOldTarget();
    ASSERT_TRUE (folder.KgetFolder().setReadOnly (true));

    // A user such as root may write here in spite of the mode, and the save would then succeed.
    // The folder is made writable again before the skip, so that it can be removed.
    if (::access (folder.KgetFolder().getFullPathName().toRawUTF8(), W_OK) == 0)
    {
        folder.KgetFolder().setReadOnly (false);
        GTEST_SKIP() << "this user may write into read-only folders";
    }

    const auto result = KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices);
    // Write access comes back before the checks, so the folder can be cleared whatever they find.
    folder.KgetFolder().setReadOnly (false);

    EXPECT_EQ (K_SAVE_TEMPORARY_FILE_FAILED, result);
    expectOldTargetAndNoTemporary();
}

TEST_F (SafeFileSave, TargetThatCannotBeReplacedStaysAndTheTemporaryFileGoes)
{
    // A folder with content where the file should go: rename(2) refuses to replace it.
    ASSERT_TRUE (target().createDirectory().wasOk());
    ASSERT_TRUE (target().getChildFile ("keep.txt").replaceWithText ("kept", false, false, nullptr));

    // The content is written in full this time and the last step fails, so the temporary file has
    // to be removed after a refused move.
    EXPECT_EQ (K_SAVE_MOVE_FAILED, KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
    EXPECT_EQ ("kept", target().getChildFile ("keep.txt").loadFileAsString());
    EXPECT_EQ (juce::StringArray { kKindFileName }, namesIn (folder.KgetFolder()));
}

TEST_F (SafeFileSave, TargetInAMissingFolderFailsAndMakesNoFolder)
{
    bool written = false;
    // The assignment is also the value returned, so one expression notes the call and reports
    // success. The flag tells whether the save got as far as asking for content.
    const auto writeNothing = [&written] (juce::OutputStream&) { return written = true; };

    for (const auto& path : { juce::String ("missing/") + kKindFileName, juce::String ("missing/deeper/") + kKindFileName })
    {
        SCOPED_TRACE (path);
        // A missing folder gives the result of a failed move although no content was asked for. A
        // plain file in the folder's place gives K_SAVE_TEMPORARY_FILE_FAILED instead, so callers
        // can tell the two apart.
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
        // Takes the letter by value, because the returned writer is used after contentOf has
        // returned.
        return [letter] (juce::OutputStream& out)
        {
            // A line has 516 characters and there are 200 of them, so each document holds over
            // 100,000 bytes and is written in many pieces. Two saves that shared a temporary file
            // would leave a mixture of letters.
            const auto line = "\n<LINE TEXT=\"" + juce::String::repeatedString (juce::String::charToString (letter), 500) + "\"/>";
            for (int i = 0; i < 200; ++i)
                if (! KUtility::KwriteStringToStream (out, line))
                    return false;
            return true;
        };
    };

    // Atomic because both threads add to it. The expectations wait until the threads have been
    // joined.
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
    EXPECT_EQ (juce::StringArray { kKindFileName }, namesIn (folder.KgetFolder()));

    // Builds the whole expected document with the same header, writer and footer as the save, but
    // in memory.
    const auto documentOf = [&] (char letter)
    {
        juce::MemoryOutputStream out;
        KUtility::KwriteXMLFileHeader (out, K_XML_TYPE_SYSTEM);
        contentOf (letter) (out);
        KUtility::KwriteXMLFileFooter (out);
        return out.toUTF8();
    };

    const auto text = target().loadFileAsString();
    // Which thread saves last is open, so either document is right as long as it is complete.
    EXPECT_TRUE (text == documentOf ('a') || text == documentOf ('b')) << "the saved file is not one writer's whole document";
}

TEST_F (SafeFileSave, BufferIsWrittenWholeThroughATemporaryFile)
{
    // The zeros in the middle would end a text early, so the comparison shows that the buffer is
    // written by its size.
    const juce::uint8 bytes[] = { 0x1b, 0xc0, 0x84, 0xae, 0x00, 0x00, 0x00, 0x10, 0x00, 0x0a, 0x0d, 0xff };
    const auto image = folderFile ("recovery.zfw");
    // Longer than the 12 bytes that follow, so an end left over from the older file would show in
    // the comparison.
    ASSERT_TRUE (image.replaceWithText ("an earlier, longer image"));

    EXPECT_TRUE (KUtility::KwriteBufferToFile (bytes, sizeof (bytes), folder.KgetFolder().getFullPathName(), "recovery.zfw"));
    juce::MemoryBlock written;
    ASSERT_TRUE (image.loadFileAsData (written));
    EXPECT_EQ (juce::MemoryBlock (bytes, sizeof (bytes)), written);
    EXPECT_EQ (juce::StringArray { "recovery.zfw" }, namesIn (folder.KgetFolder()));

    // A null pointer is accepted as long as the size is 0. The same pointer with a size of 5 is
    // refused, as the table of bad arguments further down shows.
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
        // The second argument clears the memory, so the bytes offered to the save have a known
        // value.
        juce::HeapBlock<char> bytes (size, true);
        // Starts as true, so the false expected below has to come from the call.
        bool written = true;
        {
            KTest::KScopedFileSizeLimit limit (1000);
            written = KUtility::KwriteBufferToFile (bytes, size, folder.KgetFolder().getFullPathName(), "recovery.zfw");
        }

        EXPECT_FALSE (written);
        EXPECT_EQ ("old content", image.loadFileAsString());
        EXPECT_EQ (juce::StringArray { "recovery.zfw" }, namesIn (folder.KgetFolder()));
    }
}

TEST_F (SafeFileSave, BufferGoesOnlyIntoTheNamedFileOfAnAbsoluteFolder)
{
    const char data[] = "bytes";
    const auto inner = folderFile ("inner");
    ASSERT_TRUE (inner.createDirectory().wasOk());

    struct Case { const char* what; juce::String folderText; juce::String name; const void* data; };
    // Each row spoils one argument: the name must be a plain file name, the folder an absolute
    // path, and the data must be there when the size is not 0.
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
        // The size is 5, the letters of "bytes" without their closing zero.
        EXPECT_FALSE (KUtility::KwriteBufferToFile (c.data, 5, c.folderText, c.name));
        // Searches all levels, since "../escaped.bin" would land beside the inner folder and
        // "a\b.bin" inside it. A file made from the relative folder could lie outside this search,
        // so there the returned false is the evidence.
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

    // Each backup goes one number up, the oldest is dropped and the project is copied to 1. In
    // "gap at two" nothing moves to 3, and the old b3 still goes. Without a project the backups
    // move all the same and leave number 1 empty.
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

        // The project is copied and not moved, so it is still there exactly when it was there
        // before.
        EXPECT_EQ (c.project, project.existsAsFile());
        // Counts the project and the backups expected for the case, so "all three present" has to
        // end with four files and "first backup" with two.
        int expectedFiles = c.project ? 1 : 0;
        for (const char* content : c.after)
            expectedFiles += content != nullptr ? 1 : 0;
        EXPECT_EQ (expectedFiles, namesIn (caseFolder.KgetFolder()).size()) << "no temporary file stays";
    }
}

TEST_F (SafeFileSave, BackupCutShortLeavesEveryEarlierCopyWhole)
{
    const auto project = folderFile ("Show.pjxml");
    const auto backup = [&] (int n) { return juce::File (project.getFullPathName() + "_Backup_" + juce::String (n)); };
    // 20,000 times 10 characters make 200,000 bytes, and the limit below is half of that, so the
    // copy breaks off in the middle.
    const auto big = juce::String::repeatedString ("<PROJECT/>", 20000);
    ASSERT_TRUE (project.replaceWithText (big, false, false, nullptr));
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE (backup (n).replaceWithText ("backup " + juce::String (n), false, false, nullptr));

    // The disk takes only part of the copy, as when the process ends in the middle of it.
    {
        KTest::KScopedFileSizeLimit limit (big.length() / 2);
        KUtility::KbackupProjectFile (project);
    }

    // Each backup still has its own number: the copy must be complete before the first one moves,
    // or "backup 1" would already stand at 2.
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ ("backup " + juce::String (n), backup (n).loadFileAsString()) << n;
    EXPECT_EQ (4, namesIn (folder.KgetFolder()).size());

    // The same call without the limit turns the copies as usual, so the failed attempt left
    // nothing that stands in its way. The text "backup 3" is the one that drops out.
    KUtility::KbackupProjectFile (project);
    EXPECT_EQ (big, backup (1).loadFileAsString());
    EXPECT_EQ ("backup 1", backup (2).loadFileAsString());
    EXPECT_EQ ("backup 2", backup (3).loadFileAsString());
}

// A folder of a backup's name is the user's, not a backup: the save fails before anything is
// replaced, names it, and the project and every backup stay. Before, the project was replaced
// first and the backups then moved as far as they could: the second copy was gone, the folder
// moved among the copies, and the version the save replaced was in no file.
TEST_F (SafeFileSave, AFolderOfABackupsNameFailsTheSaveAndKeepsEveryFile)
{
    for (int n = 1; n <= 3; ++n)
    {
        SCOPED_TRACE ("a folder in place of backup " + juce::String (n));
        ProjectWithBackups site;
        ASSERT_TRUE (site.putFolderAt (n));
        const auto before = site.names();

        {
            // A record keeps the first failure of its lifetime, so it gets a scope of its own and
            // holds just the failure of this save.
            const KSaveFailureRecord record;
            EXPECT_EQ (K_SAVE_BACKUPS_NOT_MOVED,
                       KUtility::KsaveProjectFileWithBackups (site.file (0), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
            // The failure names the backup that is in the way, not the project that was to be
            // saved, so the user learns which item to move.
            EXPECT_EQ (site.file (n), record.KgetFailure().file);
            EXPECT_EQ ("The project's backups cannot move one number up: a folder, a pipe or a device stands at the name of this "
                       "backup.\n" + site.file (n).getFullPathName(), KUtility::KdescribeSaveFailure (record.KgetFailure()));
        }
        site.expectEveryFileAsItWas (before, n);

        // The backups alone do not move either.
        KUtility::KbackupProjectFile (site.file (0));
        site.expectEveryFileAsItWas (before, n);

        // With the folder gone the save goes through.
        ASSERT_TRUE (site.file (n).deleteRecursively());
        // The first refused save must leave nothing that hinders a later one: the name is merely
        // free now, and the version being replaced becomes backup 1.
        EXPECT_EQ (K_SAVE_OK, KUtility::KsaveProjectFileWithBackups (site.file (0), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
        EXPECT_EQ (kDocument, site.file (0).loadFileAsString());
        EXPECT_EQ ("current", site.file (1).loadFileAsString());
    }
}

// A backup the file system will not move or replace (made immutable) fails the save as a
// folder does; and when the project itself cannot be replaced once the backups have moved up,
// they move back. Needs the right to make a file immutable (root, as in CI) on a file system
// that has the flag.
TEST_F (SafeFileSave, ABackupThatCannotBeReplacedFailsTheSaveAndKeepsEveryFile)
{
    {
        ProjectWithBackups probe;
        // The lock is a temporary object that ends with this condition, so the flag is off again
        // before the skip or the end of the block.
        if (! ScopedImmutableFile (probe.file (1)).KisSet())
            GTEST_SKIP() << "files cannot be made immutable here (needs root and a file system with the flag)";
    }

    struct Case { const char* what; int immutable; KSaveResult result; };
    // The number picks the locked file, with 0 for the project. A locked backup stops the save
    // before the project is touched. A locked project is noticed only at the last move, after the
    // backups have gone up, which is why its result differs.
    const Case cases[] = {
        { "backup 1 immutable", 1, K_SAVE_BACKUPS_NOT_MOVED },
        { "backup 2 immutable", 2, K_SAVE_BACKUPS_NOT_MOVED },
        { "backup 3 immutable", 3, K_SAVE_BACKUPS_NOT_MOVED },
        { "the project immutable: the backups move back", 0, K_SAVE_MOVE_FAILED },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProjectWithBackups site;
        const auto before = site.names();
        {
            // Declared inside the block and after the site, so the lock comes off before the
            // site's folder is removed.
            const ScopedImmutableFile locked (site.file (c.immutable));
            ASSERT_TRUE (locked.KisSet());

            const KSaveFailureRecord record;
            EXPECT_EQ (c.result, KUtility::KsaveProjectFileWithBackups (site.file (0), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
            EXPECT_EQ (site.file (c.immutable), record.KgetFailure().file);
            EXPECT_EQ ("The file cannot be written, moved or replaced: you have no permission to change it or its folder.\n"
                       + site.file (c.immutable).getFullPathName(), KUtility::KdescribeSaveFailure (record.KgetFailure()));
            // For the locked project this is the check of the way back: the three backups had
            // already moved and each must be under its old number again.
            site.expectEveryFileAsItWas (before);

            // Left out for the project: rotation alone merely copies it, so its lock is no reason
            // for the backups to stay where they are.
            if (c.immutable != 0)
            {
                KUtility::KbackupProjectFile (site.file (0));
                site.expectEveryFileAsItWas (before);
            }
        }
    }
}

// Each failed save keeps, for the box that tells the user, what stood in the way and of which
// file: a full disk (a file-size limit stands for it), no regular file at the name, no folder,
// a backup the file system will not move (a name it cannot give the backup on its way, which
// holds for root too); a content writer that gives up by itself leaves no reason of the file
// system. Before, the reason went to the log alone, and a fresh home has no log.
TEST_F (SafeFileSave, AFailedSaveKeepsWhatStoodInTheWayOfWhichFile)
{
    // One write of 200,000 bytes, too large to wait in the buffer, so under a limit of 50,000 the
    // refusal reaches the content writer and the step is K_SAVE_CONTENT_FAILED.
    const auto hugeContent = [] (juce::OutputStream& out)
    {
        return KUtility::KwriteStringToStream (out, juce::String::repeatedString ("<DEVICE/>\n", 20000));
    };
    const auto bufferedContent = [] (juce::OutputStream& out)
    {
        // Stays inside the stream's buffer, so every write succeeds until the flush.
        return KUtility::KwriteStringToStream (out, "\n<DEVICES TEXT=\"" + juce::String::repeatedString ("x", 8000) + "\"/>\n");
    };
    const auto givesUp = [] (juce::OutputStream&) { return false; };
    // The reasons end in a line break because the description puts the file's path on the next
    // line.
    const juce::String diskFull ("The file cannot be written: the disk is full, or the file would be larger than the system allows.\n");
    const juce::String noFile ("The file cannot be written: it is no regular file, but a folder, a pipe or a device.\n");
    // Takes the system's own words for the error number, so the expected text follows the platform
    // and is not spelled out here.
    const auto system = [] (int error) { return "The file cannot be written, moved or replaced: " + juce::String (std::strerror (error)) + "\n"; };

    // A project whose third backup's hidden name on its way up is longer than a file name may be.
    const auto longProject = folderFile (juce::String::repeatedString ("n", 225) + ".pjxml");
    const auto longBackup = [&longProject] (int n) { return juce::File (longProject.getFullPathName() + "_Backup_" + juce::String (n)); };
    const auto plain = folderFile ("plain");
    const auto folderTarget = folderFile ("Folder.xml");

    struct Case
    {
        const char* what;
        // Runs later, in the loop, and refers to the locals above, so the files it needs can be
        // set up after the table. KsaveFileSafely gives only a bool, which its case turns into a
        // step; the step in the record is what is checked there.
        std::function<KSaveResult()> save;
        KSaveResult step;
        juce::File file;
        juce::String reason;  // before the file's line; empty: no reason to give
    };
    const Case cases[] = {
        { "the disk fills while the file is written",
          [&] { const KTest::KScopedFileSizeLimit limit (50000); return KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, hugeContent); },
          K_SAVE_CONTENT_FAILED, target(), diskFull },
        { "the disk fills at the flush",
          [&] { const KTest::KScopedFileSizeLimit limit (1000); return KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, bufferedContent); },
          K_SAVE_FLUSH_FAILED, target(), diskFull },
        { "the disk has no room for the copy of the project",
          [&]
          {
              // Written before the limit is set, because the limit would hold for this file too.
              EXPECT_TRUE (longProject.getSiblingFile ("Big.pjxml").replaceWithText (juce::String::repeatedString ("<PROJECT/>", 20000)));
              // Lasts until the lambda returns and so covers the whole save. The copy to backup 1
              // needs 200,000 bytes and gets 4096, and the failure names that backup.
              const KTest::KScopedFileSizeLimit limit (4096);
              return KUtility::KsaveProjectFileWithBackups (folderFile ("Big.pjxml"), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices);
          },
          K_SAVE_BACKUP_FAILED, juce::File (folderFile ("Big.pjxml").getFullPathName() + "_Backup_1"), diskFull },
        { "a folder at the file's name", [&] { return KUtility::KsaveEnvelopedXMLFile (folderTarget, kKindFileName, K_XML_TYPE_SYSTEM, writeDevices); },
          K_SAVE_MOVE_FAILED, folderTarget, noFile },
        { "a plain file where the folder should be",
          [&] { return KUtility::KsaveEnvelopedXMLFile (plain.getChildFile (kKindFileName), kKindFileName, K_XML_TYPE_SYSTEM, writeDevices); },
          K_SAVE_TEMPORARY_FILE_FAILED, plain.getChildFile (kKindFileName), system (ENOTDIR) },
        { "a missing folder", [&] { return KUtility::KsaveFileSafely (folderFile ("missing/Drawing.dxf"), writeDevices) ? K_SAVE_OK : K_SAVE_MOVE_FAILED; },
          K_SAVE_MOVE_FAILED, folderFile ("missing/Drawing.dxf"), system (ENOENT) },
        { "a backup that cannot be moved up",
          [&] { return KUtility::KsaveProjectFileWithBackups (longProject, kKindFileName, K_XML_TYPE_SYSTEM, writeDevices); },
          K_SAVE_BACKUPS_NOT_MOVED, longBackup (3), system (ENAMETOOLONG) },
        { "a content writer that gives up", [&] { return KUtility::KsaveEnvelopedXMLFile (target(), kKindFileName, K_XML_TYPE_SYSTEM, givesUp); },
          K_SAVE_CONTENT_FAILED, target(), {} },
    };

    writeOldTarget();
    ASSERT_TRUE (folderTarget.createDirectory().wasOk());
    ASSERT_TRUE (folderTarget.getChildFile ("keep.txt").replaceWithText ("kept", false, false, nullptr));
    ASSERT_TRUE (plain.replaceWithText ("a file", false, false, nullptr));
    // All three have to exist, since the move that fails in this case is the one of the third
    // backup.
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE (longBackup (n).replaceWithText ("backup " + juce::String (n), false, false, nullptr));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // New for each case, because a record that already holds a failure would keep it and hide
        // the next one.
        const KSaveFailureRecord record;
        EXPECT_EQ (c.step, c.save());
        EXPECT_EQ (c.step, record.KgetFailure().step);
        EXPECT_EQ (c.file, record.KgetFailure().file);
        // Without a reason the description is empty altogether and does not give the path either,
        // although the record still knows step and file.
        EXPECT_EQ (c.reason.isEmpty() ? juce::String() : c.reason + c.file.getFullPathName(), KUtility::KdescribeSaveFailure (record.KgetFailure()));
    }

    // Three of the cases failed on this target, and its text is still the one from before the
    // loop.
    EXPECT_EQ ("old content", target().loadFileAsString());
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ ("backup " + juce::String (n), longBackup (n).loadFileAsString());
    EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (folder.KgetFolder()));
}

// A record keeps the first failure while it lives, also inside another record, and only on
// its own thread; a box that names the file already is not given it twice.
TEST_F (SafeFileSave, FailureRecordsKeepTheFirstFailureOfTheirThread)
{
    const auto plain = folderFile ("plain");
    ASSERT_TRUE (plain.replaceWithText ("a file", false, false, nullptr));
    // The two paths fail for different reasons, a plain file in the way and a missing folder, so a
    // record shows which of the failures it kept.
    const auto first = plain.getChildFile ("First.xml");
    const auto second = folderFile ("missing/Second.xml");

    const KSaveFailureRecord outer;
    {
        const KSaveFailureRecord inner;
        EXPECT_FALSE (KUtility::KsaveFileSafely (first, writeDevices));
        EXPECT_FALSE (KUtility::KsaveFileSafely (second, writeDevices));
        EXPECT_EQ (first, inner.KgetFailure().file);
    }
    // Read after the inner record has gone: the failure was noted in both, and the end of the
    // inner one does not take it from the outer.
    EXPECT_EQ (first, outer.KgetFailure().file);

    std::thread other ([&] { EXPECT_FALSE (KUtility::KsaveFileSafely (folderFile ("missing/Other.xml"), writeDevices)); });
    other.join();
    EXPECT_EQ (first, outer.KgetFailure().file);

    const auto reason = "The file cannot be written, moved or replaced: " + juce::String (std::strerror (ENOTDIR));
    // The message does not hold the path, so reason and path are added below it. In the next line
    // the message already names the file, and just the reason follows.
    EXPECT_EQ ("Not saved.\n\n" + reason + "\n" + first.getFullPathName(), outer.KexplainFailure ("Not saved."));
    EXPECT_EQ ("Not saved: " + first.getFullPathName() + "\n\n" + reason, outer.KexplainFailure ("Not saved: " + first.getFullPathName()));

    // Made after the failures above, so it holds none of them. Its step reads K_SAVE_OK and the
    // message comes back unchanged.
    const KSaveFailureRecord clean;
    EXPECT_EQ (K_SAVE_OK, clean.KgetFailure().step);
    EXPECT_EQ ("Not saved.", clean.KexplainFailure ("Not saved."));
}

TEST_F (SafeFileSave, FileIsCopiedWholeOrNotAtAll)
{
    const auto source = folderFile ("drawing.dxf");
    // 20,000 times 7 characters make 140,000 bytes, and the limit of half that size cuts the copy
    // short.
    const auto big = juce::String::repeatedString ("0\nLINE\n", 20000);
    ASSERT_TRUE (source.replaceWithText (big, false, false, nullptr));
    const auto copy = folderFile ("copy.dxf");
    ASSERT_TRUE (copy.replaceWithText ("previous", false, false, nullptr));

    {
        KTest::KScopedFileSizeLimit limit (big.length() / 2);
        EXPECT_FALSE (KUtility::KcopyFileSafely (source, copy));
    }
    EXPECT_EQ ("previous", copy.loadFileAsString());

    // A source that is not there must not empty or remove the copy that already exists.
    EXPECT_FALSE (KUtility::KcopyFileSafely (folderFile ("missing.dxf"), copy));
    EXPECT_EQ ("previous", copy.loadFileAsString());
    EXPECT_EQ ((juce::StringArray { "copy.dxf", "drawing.dxf" }), namesIn (folder.KgetFolder()));

    EXPECT_TRUE (KUtility::KcopyFileSafely (source, copy));
    EXPECT_EQ (big, copy.loadFileAsString());
    EXPECT_EQ ((juce::StringArray { "copy.dxf", "drawing.dxf" }), namesIn (folder.KgetFolder()));
}

TEST_F (SafeFileSave, CopyWithAVersionSuffixReplacesAnOlderCopy)
{
    const auto project = folderFile ("Show.pjxml");
    project.replaceWithText ("current");
    // The function puts an underscore between name and suffix. The suffix shows what is accepted:
    // letters, digits, single full stops, hyphens and underscores.
    const juce::File copy (project.getFullPathName() + "_4.5.1-beta_2");
    copy.replaceWithText ("older copy");

    KUtility::KcopyFileWithSuffix (project, "4.5.1-beta_2");
    EXPECT_EQ ("current", copy.loadFileAsString());
}

TEST_F (SafeFileSave, SuffixThatIsNoPlainNameIsRefusedAndLogged)
{
    // Refused are two full stops in a row, slashes of either kind, a space, a line break and
    // letters outside ASCII. A single full stop as in "4.6" is no reason by itself.
    const char* const suffixes[] = { "../../escaped", "..", "4.6..6", "a/b", "4.6 beta", "x\ny", "v\\1", "4.6\xc3\xa9" };

    for (const char* suffix : suffixes)
    {
        SCOPED_TRACE (suffix);
        // Made anew in each pass, so the message found at the end was logged for this suffix.
        KTest::KLogCapture log (K_LOG_ERROR);
        KTest::KTemporaryFolder caseFolder;
        // The project lies two folders down, so a copy that climbs out by way of its suffix still
        // lands inside caseFolder and is counted by the search through all levels.
        const auto inner = caseFolder.KgetFolder().getChildFile ("a").getChildFile ("b");
        ASSERT_TRUE (inner.createDirectory().wasOk());
        const auto project = inner.getChildFile ("Show.pjxml");
        project.replaceWithText ("current");

        KUtility::KcopyFileWithSuffix (project, juce::String::fromUTF8 (suffix));

        EXPECT_EQ (1, caseFolder.KgetFolder().findChildFiles (juce::File::findFiles, true).size());
        EXPECT_TRUE (log.Kcontains ("KUtility::KcopyFileWithSuffix: Refused"));
    }
}

namespace
{
    mode_t modeOf (const juce::File& file)
    {
        struct stat info {};
        // Keeps the permission bits with the set-id and sticky bits and drops the file type. A
        // file that cannot be looked up gives 0, which matches none of the modes expected in these
        // tests.
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : (mode_t) 0;
    }

    /** Sets the process's umask for one scope. */
    class ScopedUmask
    {
    public:
        // umask returns the old mask as it sets the new one, so one call does both. The mask
        // belongs to the whole process, so other threads are affected for as long as this lives.
        explicit ScopedUmask (mode_t mask) : previous (::umask (mask)) {}
        ~ScopedUmask() { ::umask (previous); }

    private:
        mode_t previous;
    };
}

// A save keeps the mode of the file it replaces: a private file (a project may hold a wall
// controller's passwords) stays private, a read-only one stays read-only although the save
// still replaces it. Before, every saved file came out 0644.
TEST_F (SafeFileSave, SavesKeepTheModeOfTheFileTheyReplace)
{
    const auto source = folderFile ("source.txt");
    ASSERT_TRUE (source.replaceWithText ("copied content", false, false, nullptr));

    struct Saver { const char* what; std::function<bool (const juce::File&)> save; };
    // Each way of saving is brought to the same shape, from a file to a bool, so that the loop can
    // try every one of them with every mode.
    const Saver savers[] = {
        { "enveloped document", [] (const juce::File& f) { return KUtility::KsaveEnvelopedXMLFile (f, kKindFileName, K_XML_TYPE_SYSTEM, writeDevices) == K_SAVE_OK; } },
        { "whole file", [] (const juce::File& f) { return KUtility::KsaveFileSafely (f, [] (juce::OutputStream& s) { return s.writeText ("bytes", false, false, nullptr); }); } },
        { "buffer", [] (const juce::File& f) { return KUtility::KwriteBufferToFile ("buffer", 6, f.getParentDirectory().getFullPathName(), f.getFileName()); } },
        { "copy", [&source] (const juce::File& f) { return KUtility::KcopyFileSafely (source, f); } },
    };
    const mode_t modes[] = { 0600, 0444, 0640, 0604 };

    for (const auto& saver : savers)
        for (const auto mode : modes)
        {
            // The mode is shown in hexadecimal: 0600 appears as 180 in a failure message.
            SCOPED_TRACE (juce::String (saver.what) + " over " + juce::String::toHexString ((int) mode));
            const auto target = folderFile ("target.xml");
            target.setReadOnly (false);
            ASSERT_TRUE (target.replaceWithText ("old", false, false, nullptr));
            // Set after the old text is written, because 0444 would refuse that write to an
            // ordinary user. Unlike the mode of a new file, this one is not cut down by the umask.
            ASSERT_EQ (0, ::chmod (target.getFullPathName().toRawUTF8(), mode));

            EXPECT_TRUE (saver.save (target));
            // The mode would also be right if the save had done nothing, so the text has to have
            // changed as well.
            EXPECT_NE ("old", target.loadFileAsString());
            EXPECT_EQ (mode, modeOf (target));
            ::chmod (target.getFullPathName().toRawUTF8(), 0600);
            EXPECT_TRUE (target.deleteFile());
        }
}

// A path that names a named pipe or a folder names no document of the user's: every save
// refuses it at once and leaves it as it was, and a pipe as the source of a copy or as the
// project to back up is never read. Before, saving a project as an existing pipe opened the
// pipe for its backup copy and waited for a writer for ever, with an empty temporary file
// behind it.
TEST_F (SafeFileSave, PipesAndFoldersAreNeitherReadNorReplaced)
{
    KTest::KFifoOpenProbe pipe (folderFile ("pipe.pjxml"));
    ASSERT_TRUE (pipe.KisReady());
    const auto folderTarget = folderFile ("folder.pjxml");
    ASSERT_TRUE (folderTarget.createDirectory().wasOk());
    const auto source = folderFile ("source.txt");
    ASSERT_TRUE (source.replaceWithText ("copied content", false, false, nullptr));
    // Taken after all the setup, so any name that is added or lost later comes from a save.
    const auto namesBefore = namesIn (folder.KgetFolder());

    struct Saver { const char* what; std::function<bool (const juce::File&)> save; };
    const Saver savers[] = {
        { "enveloped document", [] (const juce::File& f) { return KUtility::KsaveEnvelopedXMLFile (f, kKindFileName, K_XML_TYPE_SYSTEM, writeDevices) == K_SAVE_OK; } },
        { "project with backups", [] (const juce::File& f) { return KUtility::KsaveProjectFileWithBackups (f, kKindFileName, K_XML_TYPE_SYSTEM, writeDevices) == K_SAVE_OK; } },
        { "whole file", [] (const juce::File& f) { return KUtility::KsaveFileSafely (f, [] (juce::OutputStream& s) { return s.writeText ("bytes", false, false, nullptr); }); } },
        { "buffer", [] (const juce::File& f) { return KUtility::KwriteBufferToFile ("buffer", 6, f.getParentDirectory().getFullPathName(), f.getFileName()); } },
        { "copy", [&source] (const juce::File& f) { return KUtility::KcopyFileSafely (source, f); } },
    };

    // Five ways of saving onto two targets give ten attempts, and each has to come back with
    // false, not wait.
    for (const auto& target : { pipe.KgetFile(), folderTarget })
        for (const auto& saver : savers)
        {
            SCOPED_TRACE (juce::String (saver.what) + " onto " + target.getFileName());
            EXPECT_FALSE (saver.save (target));
        }

    // The pipe was only looked at, never opened; the folder is still a folder.
    struct stat info {};
    ASSERT_EQ (0, ::lstat (pipe.KgetFile().getFullPathName().toRawUTF8(), &info));
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
    EXPECT_FALSE (pipe.KwasOpened());
    EXPECT_TRUE (folderTarget.isDirectory());
    EXPECT_EQ (namesBefore, namesIn (folder.KgetFolder())) << "nothing made, no temporary file left";

    // As a source the pipe gives nothing: a read that waited would have taken the probe's text.
    const auto copy = folderFile ("copy.txt");
    ASSERT_TRUE (copy.replaceWithText ("previous", false, false, nullptr));
    // The pipe is the source here and the target an ordinary file, so the refusal must come from
    // looking at the source, and the older copy keeps its text.
    EXPECT_FALSE (KUtility::KcopyFileSafely (pipe.KgetFile(), copy));
    EXPECT_EQ ("previous", copy.loadFileAsString());
    KUtility::KbackupProjectFile (pipe.KgetFile());
    KUtility::KcopyFileWithSuffix (pipe.KgetFile(), "4.5.1");
    // The one name more is copy.txt. Neither the backup nor the copy with a suffix made a file out
    // of the pipe.
    EXPECT_EQ (namesBefore.size() + 1, namesIn (folder.KgetFolder()).size()) << namesIn (folder.KgetFolder()).joinIntoString (" ");
}

// A new file takes the mode that the process's umask gives, and the temporary file is
// readable by its owner alone while it fills, whatever the target becomes.
TEST_F (SafeFileSave, NewFilesTakeTheUmasksModeAndFillPrivately)
{
    struct Case { mode_t umask; mode_t expected; };
    // A new file gets 0666 without the bits in the mask: 027 takes write from the group and
    // everything from others, which leaves 0640.
    const Case cases[] = { { 022, 0644 }, { 027, 0640 }, { 077, 0600 }, { 002, 0664 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.umask));
        const auto target = folderFile ("new.xml");
        // Stays 0 if no temporary file is seen while the writer runs, and the check for 0600 then
        // fails.
        mode_t whileFilling = 0;
        {
            const ScopedUmask mask (c.umask);
            EXPECT_TRUE (KUtility::KsaveFileSafely (target, [this, &whileFilling] (juce::OutputStream& stream)
            {
                // Looks from inside the writer, while the temporary file is open and before it
                // takes its final mode and name.
                for (const auto& name : namesIn (folder.KgetFolder()))
                    if (name.startsWith (".temp_"))
                        whileFilling = modeOf (folderFile (name));
                return stream.writeText ("new", false, false, nullptr);
            }));
        }
        EXPECT_EQ ((mode_t) 0600, whileFilling);
        EXPECT_EQ (c.expected, modeOf (target));
        // The next pass needs a new file again: a save over this one would keep its mode and
        // ignore the next mask.
        EXPECT_TRUE (target.deleteFile());
    }
}

// The copies that keep a project (the numbered backups, the copy of an older version's file)
// are as private as the project.
TEST_F (SafeFileSave, CopiesOfAProjectKeepItsMode)
{
    const auto project = folderFile ("Show.pjxml");
    const auto backup = [&] (int n) { return juce::File (project.getFullPathName() + "_Backup_" + juce::String (n)); };
    ASSERT_TRUE (project.replaceWithText ("passwords inside", false, false, nullptr));
    ASSERT_EQ (0, ::chmod (project.getFullPathName().toRawUTF8(), 0600));

    // This mask would give a new file 0644, so a copy with 0600 must have taken its mode from the
    // project.
    const ScopedUmask mask (022);
    KUtility::KbackupProjectFile (project);
    // The second call moves the first copy to number 2 and makes a new number 1, so both a fresh
    // copy and a moved one are checked.
    KUtility::KbackupProjectFile (project);
    KUtility::KcopyFileWithSuffix (project, "4.5.1");

    for (const auto& copy : { backup (1), backup (2), juce::File (project.getFullPathName() + "_4.5.1") })
    {
        SCOPED_TRACE (copy.getFileName());
        EXPECT_EQ ("passwords inside", copy.loadFileAsString());
        EXPECT_EQ ((mode_t) 0600, modeOf (copy));
    }
}

// The new file keeps the owner and group of the file it replaces where the process may set
// them (a privileged process, as the test runs in CI; otherwise there is nothing to check).
TEST_F (SafeFileSave, SavesKeepTheOwnerAndGroupWhereAllowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a privileged process may give a file to another owner";

    const auto file = target();
    ASSERT_TRUE (file.replaceWithText ("old", false, false, nullptr));
    // Owner and group have different numbers, so a mix-up of the two would show. The numbers need
    // not belong to an account on the machine.
    ASSERT_EQ (0, ::chown (file.getFullPathName().toRawUTF8(), 4321, 4322));
    ASSERT_EQ (0, ::chmod (file.getFullPathName().toRawUTF8(), 0640));

    EXPECT_EQ (K_SAVE_OK, KUtility::KsaveEnvelopedXMLFile (file, kKindFileName, K_XML_TYPE_SYSTEM, writeDevices));
    struct stat info {};
    ASSERT_EQ (0, ::stat (file.getFullPathName().toRawUTF8(), &info));
    EXPECT_EQ ((uid_t) 4321, info.st_uid);
    EXPECT_EQ ((gid_t) 4322, info.st_gid);
    // The mode is checked together with the owner, because the new file has to take over both from
    // the one it replaces.
    EXPECT_EQ ((mode_t) 0640, info.st_mode & 07777);
    EXPECT_EQ (kDocument, file.loadFileAsString());
}
