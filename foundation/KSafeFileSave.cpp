#include "foundation/KSafeFileSave.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KRegularFile.h"
#include "foundation/KXmlEnvelope.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
    // Matches the buffer of the framework's file output stream.
    constexpr size_t kSaveBufferSize = 32768;

    // Deeper than any chain of links a user makes; a longer one is taken for a circle.
    constexpr int kMaxLinkDepth = 40;

    // A leftover temporary file younger than this may be written by a save in another process.
    constexpr juce::int64 kStaleTemporaryMilliseconds = 60 * 60 * 1000;

    // One lock per target: two saves of one file run one after the other, so that the later
    // save is the one that stays. Locks are never removed: one small entry per file saved.
    std::mutex& saveLockFor (const juce::File& target)
    {
        static std::mutex registryMutex;
        static std::map<juce::String, std::unique_ptr<std::mutex>> locks;

        std::lock_guard<std::mutex> registryLock (registryMutex);
        auto& lock = locks[target.getFullPathName()];
        if (lock == nullptr)
            lock = std::make_unique<std::mutex>();
        return *lock;
    }

    // Hidden, so that it does not show among the user's files while a save runs.
    juce::String temporaryNameStart (const juce::String& kindFileName)
    {
        return "." + juce::String (KXmlNames::kTemporaryPrefix) + kindFileName + "-";
    }

    constexpr int kRandomNameDigits = 16;

    juce::String randomNamePart()
    {
        thread_local std::mt19937_64 generator { std::random_device{}() ^ (std::uint64_t) juce::Time::getHighResolutionTicks() };
        char digits[kRandomNameDigits + 1] = {};
        std::snprintf (digits, sizeof (digits), "%016llx", (unsigned long long) generator());
        return digits;
    }

    bool isTemporaryName (const juce::String& name, const juce::String& start)
    {
        return name.startsWith (start) && name.length() == start.length() + kRandomNameDigits
            && name.substring (start.length()).containsOnly ("0123456789abcdef");
    }

    // The temporary files of this kind that saves cut short left in the folder, once they are old.
    void removeStaleTemporaryFiles (const juce::File& folder, const juce::String& kindFileName)
    {
        const auto start = temporaryNameStart (kindFileName);
        const auto oldest = juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds (kStaleTemporaryMilliseconds);

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, start + "*", juce::File::findFiles))
            if (isTemporaryName (entry.getFile().getFileName(), start) && entry.getModificationTime() < oldest)
                entry.getFile().deleteFile();
    }

    // A temporary file and the mode a new file takes: what the process's umask leaves of
    // read and write for everyone.
    struct TemporaryFile
    {
        juce::File file;
        mode_t defaultMode = 0;
        int error = 0;  // why none could be made
    };

    // Made only where nothing is (no file, folder or link of the user is opened or replaced);
    // a null file when none could be made. It is private to its owner while it fills: the
    // content of a private file must not be readable by others before the rename.
    TemporaryFile makeTemporaryFile (const juce::File& folder, const juce::String& kindFileName)
    {
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            const auto candidate = folder.getChildFile (temporaryNameStart (kindFileName) + randomNamePart());
            const int fd = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0)
            {
                struct stat info {};
                const bool made = ::fstat (fd, &info) == 0 && ::fchmod (fd, S_IRUSR | S_IWUSR) == 0;
                const int error = errno;
                ::close (fd);
                if (made)
                    return { candidate, (mode_t) (info.st_mode & 0777) };

                candidate.deleteFile();
                return { {}, 0, error };
            }

            if (errno != EEXIST)
                return { {}, 0, errno };
        }

        return { {}, 0, EEXIST };
    }

    // The finished temporary file takes the mode of the file it stands for (and its owner and
    // group where the process may set them), or the default mode when there is none: a save
    // neither opens a private file to others nor makes a read-only one writable.
    void giveModeOf (const juce::File& modeSource, const TemporaryFile& temporary)
    {
        const auto path = temporary.file.getFullPathName().toRawUTF8();
        struct stat source {};
        if (modeSource == juce::File() || ::stat (modeSource.getFullPathName().toRawUTF8(), &source) != 0 || ! S_ISREG (source.st_mode))
        {
            ::chmod (path, temporary.defaultMode);
            return;
        }

        // Only a privileged process may give a file away; any process may pass it on to a
        // group it belongs to. The mode follows, since a change of owner clears set-ID bits.
        if (::chown (path, source.st_uid, source.st_gid) != 0)
            (void) ! ::chown (path, (uid_t) -1, source.st_gid);
        ::chmod (path, source.st_mode & 07777);
    }

    // Any write the writer did not check still fails the save.
    class CheckedOutputStream : public juce::OutputStream
    {
    public:
        explicit CheckedOutputStream (juce::OutputStream& destination) : out (destination) {}

        void flush() override { out.flush(); }
        bool setPosition (juce::int64 position) override { errno = 0; return remember (out.setPosition (position)); }
        juce::int64 getPosition() override { return out.getPosition(); }
        bool write (const void* data, size_t numBytes) override { errno = 0; return remember (out.write (data, numBytes)); }
        bool writeRepeatedByte (juce::uint8 byte, size_t numBytes) override { errno = 0; return remember (out.writeRepeatedByte (byte, numBytes)); }

        bool KeveryWriteSucceeded() const noexcept { return ok; }

        /** Why the first write failed; 0 while none did. */
        int KgetError() const noexcept { return error; }

    private:
        bool remember (bool result) noexcept
        {
            // A write the disk cut short sets no error: the disk took no more.
            if (! result && ok)
                error = errno != 0 ? errno : ENOSPC;
            ok = ok && result;
            return result;
        }

        juce::OutputStream& out;
        bool ok = true;
        int error = 0;
    };

    // The file that a save replaces: a symbolic link is followed to the file it names, so that
    // the link stays and that file gets the new content. Null for links in a circle.
    juce::File resolveSaveTarget (const juce::File& target)
    {
        auto file = target;
        for (int depth = 0; depth <= kMaxLinkDepth; ++depth)
        {
            struct stat info {};
            if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
                return file;

            char resolved[PATH_MAX] = {};
            if (::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr)
                return juce::File (juce::String::fromUTF8 (resolved));

            // A link to a file not made yet: the save makes it.
            const auto linked = file.getNativeLinkedTarget();
            if (linked.isEmpty())
                return {};
            file = file.getParentDirectory().getChildFile (linked);
        }

        return {};
    }

    // Flushes and closes the stream; true when every byte handed to it is on the disk (the
    // stream does not record a write that the disk cut short), else false with the reason.
    bool finishWriting (std::unique_ptr<juce::FileOutputStream>& stream, const juce::File& file, int& error)
    {
        const auto handed = stream->getPosition();
        errno = 0;
        stream->flush();
        const bool flushed = stream->getStatus().wasOk();
        error = errno;
        stream.reset();
        if (flushed && file.getSize() == handed)
            return true;

        // A flush cut short, like a size that falls short, means the disk took no more.
        if (flushed || error == 0)
            error = ENOSPC;
        return false;
    }

    // Writes what a save puts into its freshly made temporary file; K_SAVE_OK or the failed step.
    using TemporaryFileWriter = std::function<KSaveResult (juce::OutputStream&)>;

    // Makes a temporary file in the folder and has it filled, flushed to the disk and given
    // the mode of modeSource (the default mode when that is no file). K_SAVE_OK with the file
    // in made, or the failed step with nothing left behind and the system's reason in error
    // (0 when the writer gave up by itself).
    KSaveResult fillTemporaryFile (const juce::File& folder, const juce::String& kindFileName, const TemporaryFileWriter& write,
                                   const juce::File& modeSource, juce::File& made, int& error)
    {
        made = juce::File();
        error = 0;
        const auto temporary = makeTemporaryFile (folder, kindFileName);
        if (temporary.file == juce::File())
        {
            error = temporary.error;
            return K_SAVE_TEMPORARY_FILE_FAILED;
        }

        auto result = K_SAVE_TEMPORARY_FILE_FAILED;
        {
            errno = 0;
            auto stream = std::make_unique<juce::FileOutputStream> (temporary.file, kSaveBufferSize);
            if (stream->failedToOpen())
            {
                error = errno != 0 ? errno : EIO;
            }
            else
            {
                CheckedOutputStream checked (*stream);
                result = write (checked);
                if (result == K_SAVE_OK && ! checked.KeveryWriteSucceeded())
                    result = K_SAVE_CONTENT_FAILED;
                error = checked.KgetError();
                if (result == K_SAVE_OK && ! finishWriting (stream, temporary.file, error))
                    result = K_SAVE_FLUSH_FAILED;
            }
        }

        if (result != K_SAVE_OK)
        {
            temporary.file.deleteFile();
            return result;
        }

        giveModeOf (modeSource, temporary);
        made = temporary.file;
        return K_SAVE_OK;
    }

    // rename(2) replaces the target in one step: at every moment the target holds either its
    // old or its new content. (juce::File::moveFileTo deletes the target first.)
    bool replaceAtOnce (const juce::File& source, const juce::File& target)
    {
        return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    }

    // The whole source, as the content of a temporary file. Only a regular file is read: a
    // named pipe in its place would hold the save for ever.
    KSaveResult copyFrom (const juce::File& source, juce::OutputStream& stream)
    {
        KRegularFileInputStream in (source);
        if (! in.KopenedOk())
            return K_SAVE_CONTENT_FAILED;

        const auto size = in.getTotalLength();
        return stream.writeFromInputStream (in, -1) == size && in.isExhausted() ? K_SAVE_OK : K_SAVE_CONTENT_FAILED;
    }

    juce::File backupFile (const juce::File& projectFile, int number)
    {
        return juce::File (projectFile.getFullPathName() + KXmlNames::kBackupInfix + juce::String (number));
    }

    // What stands at a backup's name: a file or a link is a backup that moves; anything else
    // (a folder, a named pipe, a device) is the user's and stands in the way, as a name that
    // cannot be looked at is.
    enum class BackupEntry { absent, movable, notAFile, unknown };

    BackupEntry backupEntryAt (const juce::File& file)
    {
        struct stat info {};
        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return errno == ENOENT ? BackupEntry::absent : BackupEntry::unknown;
        return S_ISREG (info.st_mode) || S_ISLNK (info.st_mode) ? BackupEntry::movable : BackupEntry::notAFile;
    }

    /** The numbered copies of one project file. A new copy is made whole beside them first.
        KmoveUp then moves the older copies one number up (the third is first set aside under
        a hidden name) and puts the new copy first: each step is one rename into a name the
        step before left free, so that every step can be undone. KkeepMoved makes the move
        final (the third copy set aside goes); without it, the move is undone when the object
        goes, so that every copy is as it was, and the new copy is removed. */
    class ProjectBackups
    {
    public:
        /** Copies the project file, with its mode, when there is one; a copy that cannot be
            made whole is no copy. */
        explicit ProjectBackups (const juce::File& projectFileToKeep)
            : projectFile (projectFileToKeep), projectExists (projectFile.existsAsFile())
        {
            const auto folder = projectFile.getParentDirectory();
            removeStaleTemporaryFiles (folder, backupFile (projectFile, KXmlNames::kNumProjectBackups).getFileName());
            if (! projectExists)
                return;

            const auto newest = backupFile (projectFile, 1);
            removeStaleTemporaryFiles (folder, newest.getFileName());
            fillTemporaryFile (folder, newest.getFileName(),
                               [this] (juce::OutputStream& stream) { return copyFrom (projectFile, stream); }, projectFile, copy,
                               copyError);
        }

        ~ProjectBackups()
        {
            undoMoves();
            if (copy != juce::File())
                copy.deleteFile();
        }

        /** True when there is a project file and no whole copy of it; failure then names the
            first backup, which the copy was to become, and why. */
        bool KcopyFailed (KSaveFailure& failure) const
        {
            if (! projectExists || copy != juce::File())
                return false;

            failure.file = backupFile (projectFile, 1);
            failure.error = copyError;
            return true;
        }

        /** Moves the copies one number up and puts the new copy first; without a project file
            the copies only move. False, with every copy as it was and failure naming the backup
            that stood in the way and why, when a backup's name holds something other than a
            file or a link (a folder), or a backup cannot be moved or replaced (the file system
            refuses: a file made immutable). */
        bool KmoveUp (KSaveFailure& failure)
        {
            if (KcopyFailed (failure))
                return false;

            for (int n = 1; n <= KXmlNames::kNumProjectBackups; ++n)
            {
                const auto backup = backupFile (projectFile, n);
                errno = 0;
                if (const auto entry = backupEntryAt (backup); entry == BackupEntry::notAFile || entry == BackupEntry::unknown)
                {
                    failure.file = backup;
                    failure.notAFile = entry == BackupEntry::notAFile;
                    failure.error = entry == BackupEntry::unknown ? errno : 0;
                    return false;
                }
            }

            const auto last = backupFile (projectFile, KXmlNames::kNumProjectBackups);
            if (backupEntryAt (last) != BackupEntry::absent)
            {
                int error = 0;
                aside = freeAsideName (last, error);
                if (aside == juce::File())
                    return failedAt (last, error, failure);
                if (! moveInto (last, aside))
                    return failedAt (last, errno, failure);
            }

            for (int n = KXmlNames::kNumProjectBackups; n >= 2; --n)
            {
                const auto newer = backupFile (projectFile, n - 1);
                if (backupEntryAt (newer) != BackupEntry::absent && ! moveInto (newer, backupFile (projectFile, n)))
                    return failedAt (newer, errno, failure);
            }

            if (copy != juce::File() && ! moveInto (copy, backupFile (projectFile, 1)))
                return failedAt (backupFile (projectFile, 1), errno, failure);
            return true;
        }

        /** Makes the move final: the former third copy goes. */
        void KkeepMoved()
        {
            if (aside != juce::File())
                ::unlink (aside.getFullPathName().toRawUTF8());
            aside = juce::File();
            copy = juce::File();
            moves.clear();
        }

    private:
        struct Move
        {
            juce::File from, to;
        };

        // rename(2) into a name that holds nothing: the step is undone by the rename back.
        bool moveInto (const juce::File& from, const juce::File& to)
        {
            if (! replaceAtOnce (from, to))
                return false;
            moves.push_back ({ from, to });
            return true;
        }

        // A free hidden name beside the third copy, named as the temporary files of a save
        // are, so that one left by a process that ended mid-save is removed an hour later.
        // Null when none is found, with the reason in error (a name too long for the file
        // system, or every name tried taken).
        static juce::File freeAsideName (const juce::File& last, int& error)
        {
            for (int attempt = 0; attempt < 8; ++attempt)
            {
                const auto candidate = last.getSiblingFile (temporaryNameStart (last.getFileName()) + randomNamePart());
                errno = 0;
                const auto entry = backupEntryAt (candidate);
                if (entry == BackupEntry::absent)
                    return candidate;
                if (entry == BackupEntry::unknown)
                {
                    error = errno;
                    return {};
                }
            }
            error = EEXIST;
            return {};
        }

        // Every step taken is renamed back, the last first.
        void undoMoves()
        {
            for (auto move = moves.rbegin(); move != moves.rend(); ++move)
                std::rename (move->to.getFullPathName().toRawUTF8(), move->from.getFullPathName().toRawUTF8());
            moves.clear();
            aside = juce::File();
        }

        // The copies as they were, and the backup that stood in the way named with the
        // system's reason (taken before the moves back can change it).
        bool failedAt (const juce::File& backup, int error, KSaveFailure& failure)
        {
            undoMoves();
            failure.file = backup;
            failure.error = error;
            return false;
        }

        const juce::File projectFile;
        const bool projectExists;
        juce::File copy;
        int copyError = 0;
        juce::File aside;
        std::vector<Move> moves;

        JUCE_DECLARE_NON_COPYABLE (ProjectBackups)
    };

    // Whether a save keeps the numbered backups of the file it replaces.
    enum class Backups { none, kept };

    // The one road of every save through a temporary file beside the target. The new file
    // takes the mode of modeSource, by default the file it replaces. The backups, when kept,
    // move once the new file is whole, and move back when it cannot replace the target: a
    // save that fails leaves the target and every backup as they were. The result is also
    // failure's step; a failed step there names the file it concerns (the target, or the
    // backup that could not be made or moved) and why.
    KSaveResult replaceThroughTemporaryFile (const juce::File& target, const juce::String& kindFileName,
                                             const TemporaryFileWriter& write, KSaveFailure& failure,
                                             const juce::File* modeSource = nullptr, Backups backups = Backups::none)
    {
        failure = { K_SAVE_OK, target, 0, false };
        const auto failed = [&failure] (KSaveResult step, int error)
        {
            failure.step = step;
            failure.error = error;
            return step;
        };

        // A null target would put the temporary file at the root of the file system.
        if (target.getFullPathName().isEmpty() || kindFileName.isEmpty())
            return failed (K_SAVE_TEMPORARY_FILE_FAILED, 0);

        const auto destination = resolveSaveTarget (target);
        if (destination == juce::File())
            return failed (K_SAVE_TEMPORARY_FILE_FAILED, ELOOP);

        // Something that is no regular file (a folder, a named pipe, a device) is no document
        // of the user's; a copy of it could wait for a writer for ever.
        if (! KUtility::KisRegularFileOrAbsent (destination))
        {
            failure.notAFile = true;
            return failed (K_SAVE_MOVE_FAILED, 0);
        }

        const auto folder = destination.getParentDirectory();
        std::lock_guard<std::mutex> lock (saveLockFor (destination));
        removeStaleTemporaryFiles (folder, kindFileName);

        juce::File filled;
        int error = 0;
        const auto result = fillTemporaryFile (folder, kindFileName, write, modeSource != nullptr ? *modeSource : destination, filled, error);
        if (result != K_SAVE_OK)
            return failed (result, error);

        // The version being replaced is kept first, and the copies moved up: without its copy
        // in first place nothing is replaced.
        std::optional<ProjectBackups> copies;
        if (backups == Backups::kept)
        {
            copies.emplace (target);
            if (copies->KcopyFailed (failure))
            {
                filled.deleteFile();
                failure.step = K_SAVE_BACKUP_FAILED;
                return failure.step;
            }

            if (! copies->KmoveUp (failure))
            {
                filled.deleteFile();
                failure.step = K_SAVE_BACKUPS_NOT_MOVED;
                return failure.step;
            }
        }

        // The copies move back when the project cannot be replaced.
        if (! replaceAtOnce (filled, destination))
        {
            error = errno;
            filled.deleteFile();
            return failed (K_SAVE_MOVE_FAILED, error);
        }

        if (copies.has_value())
            copies->KkeepMoved();
        return K_SAVE_OK;
    }

    // The step of a save, with its failure kept in the thread's records.
    KSaveResult noted (const KSaveFailure& failure)
    {
        if (failure.step != K_SAVE_OK)
            KSaveFailureRecord::KnoteFailure (failure);
        return failure.step;
    }

    // A save whose target's folder is missing, or no folder, fails where the target would be
    // put in place.
    KSaveFailure missingFolder (const juce::File& target)
    {
        const auto folder = resolveSaveTarget (target).getParentDirectory();
        return { K_SAVE_MOVE_FAILED, target, folder.exists() ? ENOTDIR : ENOENT, false };
    }

    // The name is joined to a folder: it must name a file in that folder and nowhere else.
    bool isPlainFileName (const juce::String& name)
    {
        return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\");
    }

    // A suffix is appended to a file name; it must stay a plain name part.
    bool isSafeFileSuffix (const juce::String& suffix)
    {
        if (suffix.contains (".."))
            return false;

        for (auto p = suffix.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                              || c == '.' || c == '-' || c == '_';
            if (! allowed)
                return false;
        }

        return true;
    }

    // A document is saved into a folder that exists: the target cannot be replaced in a
    // missing one, so the save fails at that step (a link is followed to its file's folder).
    // A plain file in the folder's place fails when the temporary file is made.
    bool isInMissingFolder (const juce::File& target, const juce::String& kindFileName)
    {
        if (target.getFullPathName().isEmpty() || kindFileName.isEmpty())
            return false;

        const auto destination = resolveSaveTarget (target);
        return destination != juce::File() && ! destination.getParentDirectory().exists();
    }

    // The header with the document kind, the content and the footer.
    TemporaryFileWriter envelopeWriter (int documentType, const KUtility::KXmlContentWriter& writeContent)
    {
        return [documentType, &writeContent] (juce::OutputStream& stream)
        {
            if (! KUtility::KwriteXMLFileHeader (stream, documentType))
                return K_SAVE_HEADER_FAILED;

            if (writeContent != nullptr && ! writeContent (stream))
                return K_SAVE_CONTENT_FAILED;

            return KUtility::KwriteXMLFileFooter (stream) ? K_SAVE_OK : K_SAVE_FOOTER_FAILED;
        };
    }
}

//==============================================================================
namespace
{
    thread_local KSaveFailureRecord* currentSaveFailureRecord = nullptr;
}

KSaveFailureRecord::KSaveFailureRecord() noexcept : previous (currentSaveFailureRecord)
{
    currentSaveFailureRecord = this;
}

KSaveFailureRecord::~KSaveFailureRecord()
{
    jassert (currentSaveFailureRecord == this); // records end in the reverse order of their start
    currentSaveFailureRecord = previous;
}

void KSaveFailureRecord::KnoteFailure (const KSaveFailure& failed)
{
    for (auto* record = currentSaveFailureRecord; record != nullptr; record = record->previous)
        if (record->failure.step == K_SAVE_OK)
            record->failure = failed;
}

juce::String KSaveFailureRecord::KexplainFailure (const juce::String& text) const
{
    auto reason = KUtility::KdescribeSaveFailure (failure);
    if (reason.isEmpty())
        return text;

    // A box that names the file already shows it once.
    const auto path = failure.file.getFullPathName();
    if (text.contains (path))
        reason = reason.upToLastOccurrenceOf ("\n" + path, false, false);
    return text.trimEnd() + "\n\n" + reason;
}

namespace KUtility
{
    juce::String KdescribeSaveFailure (const KSaveFailure& failure)
    {
        if (failure.step == K_SAVE_OK)
            return {};

        juce::String reason;
        if (failure.notAFile)
        {
            reason = KgetLocalizedMessageText (failure.step == K_SAVE_BACKUPS_NOT_MOVED ? kMessageSaveBackupInTheWay : kMessageFileNotWritable);
        }
        else
        {
            switch (failure.error)
            {
                case 0:
                    return {};
                case ENOSPC:
                case EDQUOT:
                case EFBIG:
                    reason = KgetLocalizedMessageText (kMessageSaveDiskFull);
                    break;
                case EACCES:
                case EPERM:
                case EROFS:
                    reason = KgetLocalizedMessageText (kMessageSaveNotPermitted);
                    break;
                default:
                    reason = KgetLocalizedMessageText (kMessageSaveSystemReason) + juce::String (std::strerror (failure.error));
                    break;
            }
        }

        return reason + "\n" + failure.file.getFullPathName();
    }

    KSaveResult KsaveEnvelopedXMLFile (const juce::File& target, const juce::String& kindFileName,
                                       int documentType, const KXmlContentWriter& writeContent)
    {
        if (isInMissingFolder (target, kindFileName))
            return noted (missingFolder (target));

        KSaveFailure failure;
        replaceThroughTemporaryFile (target, kindFileName, envelopeWriter (documentType, writeContent), failure);
        return noted (failure);
    }

    KSaveResult KsaveProjectFileWithBackups (const juce::File& target, const juce::String& kindFileName,
                                             int documentType, const KXmlContentWriter& writeContent)
    {
        if (isInMissingFolder (target, kindFileName))
            return noted (missingFolder (target));

        KSaveFailure failure;
        replaceThroughTemporaryFile (target, kindFileName, envelopeWriter (documentType, writeContent), failure, nullptr, Backups::kept);
        return noted (failure);
    }

    bool KwriteBufferToFile (const void* data, size_t size, const juce::String& folder, const juce::String& name)
    {
        if (! juce::File::isAbsolutePath (folder) || ! isPlainFileName (name) || (data == nullptr && size > 0))
            return false;

        const auto target = juce::File (folder).getChildFile (name);
        target.getParentDirectory().createDirectory();
        KSaveFailure failure;
        replaceThroughTemporaryFile (target, name, [data, size] (juce::OutputStream& stream)
        {
            return size == 0 || stream.write (data, size) ? K_SAVE_OK : K_SAVE_CONTENT_FAILED;
        }, failure);
        return noted (failure) == K_SAVE_OK;
    }

    bool KsaveFileSafely (const juce::File& target, const KFileContentWriter& writeContent)
    {
        // As KsaveEnvelopedXMLFile: a missing folder fails the save and is not made.
        if (target.getFullPathName().isEmpty() || writeContent == nullptr)
            return false;

        const auto destination = resolveSaveTarget (target);
        if (destination == juce::File())
            return noted ({ K_SAVE_TEMPORARY_FILE_FAILED, target, ELOOP, false }) == K_SAVE_OK;
        if (! destination.getParentDirectory().isDirectory())
            return noted (missingFolder (target)) == K_SAVE_OK;

        KSaveFailure failure;
        replaceThroughTemporaryFile (target, destination.getFileName(), [&writeContent] (juce::OutputStream& stream)
        {
            return writeContent (stream) ? K_SAVE_OK : K_SAVE_CONTENT_FAILED;
        }, failure);
        return noted (failure) == K_SAVE_OK;
    }

    bool KcopyFileSafely (const juce::File& source, const juce::File& target)
    {
        if (! source.existsAsFile())
            return false;

        KSaveFailure failure;
        replaceThroughTemporaryFile (target, target.getFileName(), [&source] (juce::OutputStream& stream) { return copyFrom (source, stream); },
                                     failure);
        return noted (failure) == K_SAVE_OK;
    }

    void KbackupProjectFile (const juce::File& projectFile)
    {
        ProjectBackups backups (projectFile);
        KSaveFailure notReported;
        if (backups.KmoveUp (notReported))
            backups.KkeepMoved();
    }

    void KcopyFileWithSuffix (const juce::File& file, const juce::String& suffix)
    {
        if (! isSafeFileSuffix (suffix))
        {
            KwriteLogText (K_LOG_ERROR, "KUtility::KcopyFileWithSuffix: Refused a version suffix that is not a plain "
                                        "name; no copy made of " + file.getFullPathName());
            return;
        }

        // The copy is as private as the file it keeps.
        const juce::File copy (file.getFullPathName() + "_" + suffix);
        KSaveFailure notReported;
        if (file.existsAsFile())
            replaceThroughTemporaryFile (copy, copy.getFileName(),
                                         [&file] (juce::OutputStream& stream) { return copyFrom (file, stream); }, notReported, &file);
    }
}
