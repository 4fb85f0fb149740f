/*
 * Appends time-stamped lines to one log file in the application data folder. A line is first
 * filtered by level and by the logToFile setting, then formatted, and only then written under a
 * single lock, which also covers choosing and emptying the file. The file is made by the first
 * line that passes, or earlier by an explicit open, and stays the same until the logger is reset.
 * The stream is opened and closed for each line, so nothing is held open between lines.
 */
#include "foundation/KLogger.h"

#include "foundation/KAppFolders.h"
#include "foundation/KSystemSettings.h"

#include <mutex>

std::atomic<int> gLogLevel { K_LOG_ERROR };

namespace
{
    // Indexed by level, so the order must follow KLogLevel. The names are padded to seven
    // characters so that the texts after them line up.
    const char* const kLevelNames[] = { "NONE   ", "ERROR  ", "WARNING", "INFO   ", "DEBUG  ", "TUNING " };

    // One lock serialises the first creation of the file and every append, so lines from
    // several threads never interleave and the file is emptied exactly once.
    std::mutex& logMutex()
    {
        static std::mutex m;
        return m;
    }

    // Has three states: null while no file has been settled on, an empty path when this run has no
    // log, and otherwise the file to append to. Touch it only with logMutex held.
    std::unique_ptr<juce::File>& logFileObject()
    {
        static std::unique_ptr<juce::File> file;
        return file;
    }

    // The caller must hold logMutex. The function doesn't lock it itself, because a std::mutex
    // can't be locked twice by the same thread.
    void openLogFileLocked()
    {
        auto& file = logFileObject();
        if (file != nullptr)
            return;

        auto& settings = KUtility::KgetSystemSettings();
        // The pointer stays null here, so turning the setting on later still makes the file at the
        // next call.
        if (! settings.logToFile)
            return;

        // An empty file stands for "no log this run": no usable data folder, or a folder
        // sits where the log should be, which is never deleted.
        file = std::make_unique<juce::File> (KUtility::KgetAppDataFile (KUtility::kLogFileName));
        if (file->getFullPathName().isEmpty() || file->isDirectory())
        {
            *file = juce::File();
            return;
        }

        if (file->existsAsFile())
            file->deleteFile();

        file->create();
    }

    // Every LF not already preceded by CR becomes CR LF; lone CRs stay.
    juce::String toCrLf (const juce::String& line)
    {
        juce::String out;
        out.preallocateBytes (line.getNumBytesAsUTF8() + 8);
        juce::juce_wchar previous = 0;

        // "a\nb\r\n" becomes "a\r\nb\r\n": the first LF gains a CR, the second already has one and
        // is copied as it is.
        for (auto p = line.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (c == '\n' && previous != '\r')
                out << "\r\n";
            else
                out += juce::String::charToString (c);
            previous = c;
        }

        return out;
    }

    void writeLine (int level, const juce::String& text)
    {
        // Read once, so that both tests below see the same level even if another thread changes it
        // meanwhile. With ERROR (1) configured, a WARNING (2) is dropped and an ERROR passes.
        const int configured = gLogLevel.load();

        // Levels outside the six names are refused: nothing reads past the name table.
        if (configured == K_LOG_TUNING || level > configured || level < K_LOG_NONE || level > K_LOG_TUNING)
            return;

        if (! KUtility::KgetSystemSettings().logToFile)
            return;

        const auto line = KUtility::KgetLogTimeStamp() + " *" + kLevelNames[level] + "* " + text + "\n";
        const auto bytes = toCrLf (line);

        std::lock_guard<std::mutex> lock (logMutex());
        openLogFileLocked();

        if (auto& file = logFileObject(); file != nullptr && file->getFullPathName().isNotEmpty())
        {
            // The stream starts at the end of an existing file, which is what makes this an
            // append. If it can't be opened, the line is dropped silently.
            juce::FileOutputStream out (*file);
            if (out.openedOk())
            {
                out.write (bytes.toRawUTF8(), bytes.getNumBytesAsUTF8());
                out.flush();
            }
        }
    }
}

namespace KUtility
{
    void KwriteLog (int level, const char* text)
    {
        writeLine (level, juce::String (juce::CharPointer_UTF8 (text != nullptr ? text : "")));
    }

    void KwriteLogText (int level, const juce::String& text)
    {
        writeLine (level, text);
    }

    juce::String KgetLogTimeStamp()
    {
        const auto now = juce::Time::getCurrentTime();
        // juce::Time counts months from 0, hence the + 1.
        return juce::String::formatted ("%4d-%02d-%02d %02d:%02d:%02d.%03d",
                                        now.getYear(), now.getMonth() + 1, now.getDayOfMonth(),
                                        now.getHours(), now.getMinutes(), now.getSeconds(),
                                        now.getMilliseconds());
    }

    void KopenLogFile()
    {
        std::lock_guard<std::mutex> lock (logMutex());
        openLogFileLocked();
    }

    void KlogHexBytes (const void* data, juce::String prefix, unsigned int count)
    {
        auto text = std::move (prefix);
        const auto* bytes = static_cast<const juce::uint8*> (data);

        // Null data logs the prefix alone. The bytes 0x0a and 0xff add "0a ff " to it.
        for (unsigned int i = 0; bytes != nullptr && i < count; ++i)
            text << juce::String::formatted ("%02x ", bytes[i]);

        KwriteLogText (K_LOG_ERROR, text);
    }

    juce::File kgetLogFile()
    {
        std::lock_guard<std::mutex> lock (logMutex());
        // Tests the pointer, not the path: once a run has been settled as having no log, this
        // returns the empty file.
        if (const auto& file = logFileObject())
            return *file;
        return KgetAppDataFile (kLogFileName);
    }

    void kmoveAppDataFolder (const juce::String& folder)
    {
        std::lock_guard<std::mutex> lock (logMutex());
        // openLogFileLocked works out the log's path under this same lock, so it sees either the
        // old folder or the new one.
        KgetSystemSettings().appDataFolder = folder;
    }

    void kresetLogFile()
    {
        std::lock_guard<std::mutex> lock (logMutex());
        // Forgets only the path. The file on disk stays until the next open, which deletes it if
        // the path comes out the same.
        logFileObject().reset();
    }

    void KresetLogger()
    {
        gLogLevel = K_LOG_ERROR;
        kresetLogFile();
    }
}
