#include "foundation/KSafeFileSave.h"

#include "foundation/KLogger.h"
#include "foundation/KXmlEnvelope.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace
{
    // Matches the buffer of the framework's file output stream.
    constexpr size_t kSaveBufferSize = 32768;

    // One lock per temporary file: two saves of the same kind would otherwise write into the
    // same temporary file at once. Locks are never removed; there are only a few kinds.
    std::mutex& saveLockFor (const juce::File& temporary)
    {
        static std::mutex registryMutex;
        static std::map<juce::String, std::unique_ptr<std::mutex>> locks;

        std::lock_guard<std::mutex> registryLock (registryMutex);
        auto& lock = locks[temporary.getFullPathName()];
        if (lock == nullptr)
            lock = std::make_unique<std::mutex>();
        return *lock;
    }

    // Writes what a save puts into its freshly made temporary file; K_SAVE_OK or the failed step.
    using TemporaryFileWriter = std::function<KSaveResult (juce::OutputStream&)>;

    // The one road of every save through a temporary file beside the target.
    KSaveResult replaceThroughTemporaryFile (const juce::File& target, const juce::String& kindFileName,
                                             const TemporaryFileWriter& write)
    {
        // A null target would put the temporary file at the root of the file system.
        if (target.getFullPathName().isEmpty() || kindFileName.isEmpty())
            return K_SAVE_TEMPORARY_FILE_FAILED;

        const auto temporary = KUtility::KgetTemporarySaveFile (target, kindFileName);
        std::lock_guard<std::mutex> lock (saveLockFor (temporary));

        auto result = K_SAVE_TEMPORARY_FILE_FAILED;
        {
            KUtility::KRewrittenFile file (temporary, kSaveBufferSize);
            if (file.KisOpen())
            {
                result = write (file.KgetStream());
                if (result == K_SAVE_OK && ! file.KfinishWriting())
                    result = K_SAVE_FLUSH_FAILED;
            }
        }

        // rename(2) replaces the target in one step: at every moment the target holds either
        // its old or its new content. (juce::File::moveFileTo deletes the target first.)
        if (result == K_SAVE_OK
            && std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
            result = K_SAVE_MOVE_FAILED;

        if (result != K_SAVE_OK && temporary.existsAsFile())
            temporary.deleteFile();

        return result;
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

    juce::File backupFile (const juce::File& projectFile, int number)
    {
        return juce::File (projectFile.getFullPathName() + KXmlNames::kBackupInfix + juce::String (number));
    }
}

namespace KUtility
{
    KRewrittenFile::KRewrittenFile (const juce::File& target, size_t bufferSize) : file (target)
    {
        if (file.getFullPathName().isEmpty() || file.isDirectory())
            return;

        if (file.existsAsFile())
            file.deleteFile();

        if (file.create().failed() || ! file.existsAsFile())
            return;

        stream = std::make_unique<juce::FileOutputStream> (file, bufferSize);
        if (stream->failedToOpen())
            stream.reset();
    }

    bool KRewrittenFile::KfinishWriting()
    {
        if (stream == nullptr)
            return false;

        const auto handed = stream->getPosition();
        stream->flush();
        const bool flushed = stream->getStatus().wasOk();
        stream.reset();
        return flushed && file.getSize() == handed;
    }

    juce::File KgetTemporarySaveFile (const juce::File& target, const juce::String& kindFileName)
    {
        return target.getParentDirectory().getChildFile (KXmlNames::kTemporaryPrefix + kindFileName);
    }

    KSaveResult KsaveEnvelopedXMLFile (const juce::File& target, const juce::String& kindFileName,
                                       int documentType, const KXmlContentWriter& writeContent)
    {
        // A document is saved into a folder that exists: making the temporary file would
        // otherwise make the missing folders, and a mistyped path would leave them behind.
        // The target cannot be replaced there, so the save fails at that step. (A plain file
        // in the folder's place already fails when the temporary file is made.)
        if (target.getFullPathName().isNotEmpty() && kindFileName.isNotEmpty() && ! target.getParentDirectory().exists())
            return K_SAVE_MOVE_FAILED;

        return replaceThroughTemporaryFile (target, kindFileName, [&] (juce::OutputStream& stream)
        {
            if (! KwriteXMLFileHeader (stream, documentType))
                return K_SAVE_HEADER_FAILED;

            if (writeContent != nullptr && ! writeContent (stream))
                return K_SAVE_CONTENT_FAILED;

            return KwriteXMLFileFooter (stream) ? K_SAVE_OK : K_SAVE_FOOTER_FAILED;
        });
    }

    bool KwriteBufferToFile (const void* data, size_t size, const juce::String& folder, const juce::String& name)
    {
        if (! juce::File::isAbsolutePath (folder) || ! isPlainFileName (name) || (data == nullptr && size > 0))
            return false;

        const auto target = juce::File (folder).getChildFile (name);
        return replaceThroughTemporaryFile (target, name, [data, size] (juce::OutputStream& stream)
        {
            return size == 0 || stream.write (data, size) ? K_SAVE_OK : K_SAVE_CONTENT_FAILED;
        }) == K_SAVE_OK;
    }

    void KbackupProjectFile (const juce::File& projectFile)
    {
        for (int n = KXmlNames::kNumProjectBackups; n >= 2; --n)
        {
            const auto older = backupFile (projectFile, n);
            const auto newer = backupFile (projectFile, n - 1);

            if (older.exists())
                older.deleteFile();
            if (newer.exists())
                newer.moveFileTo (older);
        }

        const auto newest = backupFile (projectFile, 1);
        if (newest.exists())
            newest.deleteFile();

        projectFile.copyFileTo (newest);
    }

    void KcopyFileWithSuffix (const juce::File& file, const juce::String& suffix)
    {
        if (! isSafeFileSuffix (suffix))
        {
            KwriteLogText (K_LOG_ERROR, "KUtility::KcopyFileWithSuffix: Refused a version suffix that is not a plain "
                                        "name; no copy made of " + file.getFullPathName());
            return;
        }

        const juce::File copy (file.getFullPathName() + "_" + suffix);
        if (copy.exists())
            copy.deleteFile();

        file.copyFileTo (copy);
    }
}
