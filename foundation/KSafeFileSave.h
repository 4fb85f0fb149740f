#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The first step of a save through a temporary file that failed, so that each saver can
    log it in its own words. */
enum KSaveResult : int
{
    K_SAVE_OK = 0,
    K_SAVE_TEMPORARY_FILE_FAILED, ///< the temporary file could not be made or opened
    K_SAVE_HEADER_FAILED,
    K_SAVE_CONTENT_FAILED,
    K_SAVE_FOOTER_FAILED,
    K_SAVE_FLUSH_FAILED,          ///< buffered bytes did not all reach the disk
    K_SAVE_MOVE_FAILED,           ///< the temporary file could not replace the target
    K_SAVE_BACKUP_FAILED,         ///< the file to be replaced could not be kept as its first backup
    K_SAVE_BACKUPS_NOT_MOVED      ///< a numbered backup could not move one number up or be replaced
};

/** Why a save through a temporary file failed, as the user can be told: the step, the file of
    the user's it concerns and what the system answered. */
struct KSaveFailure
{
    KSaveResult step = K_SAVE_OK;
    juce::File file;        ///< the file saved, or the numbered backup of a project that could not be made or moved
    int error = 0;          ///< the system's error number (errno); 0 when the content writer gave up by itself
    bool notAFile = false;  ///< no regular file stands at the file's name, but a folder, a pipe or a device
};

/** While it lives, the current record of its thread: a save of the functions below that fails
    on this thread keeps its failure here, so that the box of a command whose save reports only
    a flag, deep inside, can say why. A record keeps the first failure (a later one may follow
    from it); records nest, and each one alive keeps it. The backups and suffixed copies that
    report no failure keep none. Not copyable. */
class KSaveFailureRecord
{
public:
    KSaveFailureRecord() noexcept;
    ~KSaveFailureRecord();

    /** The first failure of a save while this record lived; its step is K_SAVE_OK when none failed. */
    const KSaveFailure& KgetFailure() const noexcept { return failure; }

    /** The text (without the line breaks that end it), then, after a blank line, the reason of
        the failure kept (KdescribeSaveFailure; without the line of the file when the text
        names that file already); the text alone when there is no reason to give. */
    juce::String KexplainFailure (const juce::String& text) const;

    /** Keeps the failure in every record of this thread that holds none yet; the saves below
        call it. */
    static void KnoteFailure (const KSaveFailure& failed);

private:
    KSaveFailure failure;
    KSaveFailureRecord* previous = nullptr;

    JUCE_DECLARE_NON_COPYABLE (KSaveFailureRecord)
};

namespace KUtility
{
    /** Message rows of the reasons of a failed save (KdescribeSaveFailure); a target that is no
        regular file takes kMessageFileNotWritable. */
    inline constexpr int kMessageSaveDiskFull = 540;
    inline constexpr int kMessageSaveNotPermitted = 541;
    inline constexpr int kMessageSaveBackupInTheWay = 542;
    inline constexpr int kMessageSaveSystemReason = 543;  ///< followed by the system's own words

    /** Why a save failed, for the user, in the current message language: what stood in the
        way (no regular file at the name, a full disk or a size limit, no permission, or the
        system's own words for any other reason), then the file on a line of its own. Empty
        for a save that did not fail, and for one whose content writer gave up by itself (the
        file system refused nothing: the saver's log says why). */
    juce::String KdescribeSaveFailure (const KSaveFailure& failure);

    /** Writes the whole content of a file; false when a write failed. */
    using KFileContentWriter = std::function<bool (juce::OutputStream&)>;

    /** Writes the content between the envelope header and footer; false when a write failed. */
    using KXmlContentWriter = KFileContentWriter;

    /** Saves an enveloped document: writes the header with the document kind, the content and
        the footer into a temporary file of its own, flushes it to the disk and renames it onto
        the target in one atomic step. On any failure the target keeps its previous content
        and the temporary file is removed. The new file keeps the mode of the file it replaces
        (and its owner and group where the process may set them); a new file gets the mode
        that the process's umask gives. Until the rename the temporary file is readable by its
        owner only.

        The temporary file lies in the target's folder (the rename never crosses file systems)
        under a hidden name with a random part, made only where nothing is, so that no file or
        folder of the user is deleted or stands in the way. A leftover of a save that was cut
        short (the process ended) is removed by a later save of the same kind once it is an
        hour old. A target that is a symbolic link is followed: the file it names gets the new
        content and the link stays; links in a circle fail the save.

        A target whose folder does not exist, and one that is there but is no regular file (a
        folder, a named pipe, a device), fails with K_SAVE_MOVE_FAILED before anything is
        made. Saves of one target are serialised (any thread); the writer must not save the
        same target again from inside. Logs nothing: the caller logs the failed step it is
        given. A failure is kept in the thread's KSaveFailureRecord, as every save below keeps
        its own. */
    KSaveResult KsaveEnvelopedXMLFile (const juce::File& target, const juce::String& kindFileName,
                                       int documentType, const KXmlContentWriter& writeContent);

    /** Saves a project file as KsaveEnvelopedXMLFile saves, and keeps its numbered backups
        as KbackupProjectFile keeps them, but only once the new file is whole: the copy of the
        file being replaced is made while the new file waits, then the copies move one number
        up, and they move back when the new file cannot replace the project. A save that fails
        at any step leaves the project file and every backup as they were. A copy of the file
        being replaced that cannot be made whole (a disk with room for the new file but not
        for the copy) fails the save with K_SAVE_BACKUP_FAILED, and a backup that cannot move
        up or be replaced (a folder of a backup's name, a file made immutable) fails it with
        K_SAVE_BACKUPS_NOT_MOVED; either before anything is replaced: the version the user
        expects to find as the first backup is never lost. The failure kept in the thread's
        KSaveFailureRecord names that backup. */
    KSaveResult KsaveProjectFileWithBackups (const juce::File& target, const juce::String& kindFileName,
                                             int documentType, const KXmlContentWriter& writeContent);

    /** Writes the bytes as the whole content of folder + "/" + name, saved as
        KsaveEnvelopedXMLFile saves (a temporary file of its own beside it, flushed to the
        disk, one atomic rename, the temporary file removed on failure; the file is left as it
        was by a failed save); a missing folder is made. True only when every byte reached the
        file. False, writing
        nothing, for a folder that is not an absolute path, a name that is not one plain file
        name (empty, ".", "..", or holding a '/' or '\\') and for null data with a size above
        0. Any thread; logs nothing. */
    bool KwriteBufferToFile (const void* data, size_t size, const juce::String& folder, const juce::String& name);

    /** Saves the writer's bytes as the whole content of the target, as KsaveEnvelopedXMLFile
        saves (without the envelope): a temporary file of its own beside it, flushed to the
        disk and checked for size, one atomic rename; a failed save leaves the target as it
        was and no temporary file. A write the writer did not check fails the save too. The
        target's folder must exist. True when the new content is in place. Any thread; logs
        nothing. */
    bool KsaveFileSafely (const juce::File& target, const KFileContentWriter& writeContent);

    /** Copies the source onto the target as KsaveEnvelopedXMLFile saves: the target holds
        either its previous content or the whole copy. A source that is no regular file (or
        link to one) is not read. True when the copy is in place. Any thread; logs nothing. */
    bool KcopyFileSafely (const juce::File& source, const juce::File& target);

    /** Copies a project file, as KcopyFileSafely does, to a new "<path>_Backup_1", and only
        once that copy is whole moves "_Backup_1" and "_2" one number up (the former third copy
        is lost). A copy that fails, or a backup that cannot move up or be replaced, leaves
        every earlier backup as it was; a missing project file only shifts the copies. The new
        copy takes the project file's mode. Failures are not reported. A save keeps the
        backups with KsaveProjectFileWithBackups. */
    void KbackupProjectFile (const juce::File& projectFile);

    /** Copies the file to "<path>_<suffix>", replacing a file there. The suffix comes from
        the version text of a file being opened, so only letters, digits, '.', '-' and '_'
        without ".." are accepted; another suffix is refused and logged. The copy is made as
        KcopyFileSafely makes one, with the file's mode. Failures are otherwise ignored. */
    void KcopyFileWithSuffix (const juce::File& file, const juce::String& suffix);
}
