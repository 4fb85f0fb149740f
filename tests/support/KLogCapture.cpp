/*
 * Turns on file logging for the life of an object and reads the written lines back as message
 * texts. The queries all go through the file, which is read anew on each call, so they see what
 * has been written up to then.
 */
#include "tests/support/KLogCapture.h"

#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"

namespace KTest
{
    namespace
    {
        const char* const kTimerRestartLine = "***** Detected failed timer, need to restart timer";
    }

    KLogCapture::KLogCapture (int level)
        : previousLevel (gLogLevel.load()),
          previousLogToFile (KUtility::KgetSystemSettings().logToFile.load())
    {
        // The logger holds on to the file of its first line; without this reset, lines could go on
        // into a file opened before the capture.
        KUtility::kresetLogFile();
        gLogLevel = level;
        KUtility::KgetSystemSettings().logToFile = true;
    }

    KLogCapture::~KLogCapture()
    {
        KUtility::KgetSystemSettings().logToFile = previousLogToFile;
        gLogLevel = previousLevel;
        // Runs before appData is destroyed, since members go after this body, so the logger lets
        // go of the file first.
        KUtility::kresetLogFile();
    }

    juce::File KLogCapture::KgetLogFile() const
    {
        // The logger keeps the file it made at its first line, even when a test (or the
        // start-up's application-folder step) moves the folder afterwards.
        return KUtility::kgetLogFile();
    }

    juce::String KLogCapture::KgetText() const
    {
        return KgetLogFile().loadFileAsString();
    }

    juce::StringArray KLogCapture::KgetMessages() const
    {
        auto messages = KgetAllMessages();
        messages.removeString (kTimerRestartLine);
        return messages;
    }

    juce::StringArray KLogCapture::KgetAllMessages() const
    {
        juce::StringArray messages;
        // The stamp fills 0 to 22, the stars stand at 24 and 32, and the text starts at 34. Lines
        // of another shape, or without text, are skipped.
        for (const auto& line : juce::StringArray::fromLines (KgetText()))
        {
            // "YYYY-MM-DD hh:mm:ss.mmm *LEVEL  * text"
            if (line.length() >= 35 && line[24] == '*' && line[32] == '*')
                messages.add (line.substring (34));
        }
        return messages;
    }

    bool KLogCapture::Kcontains (const juce::String& fragment) const
    {
        for (const auto& m : KgetAllMessages())
            if (m.contains (fragment))
                return true;
        return false;
    }

    int KLogCapture::KcountLines (const juce::String& fragment) const
    {
        int count = 0;
        for (const auto& m : KgetAllMessages())
            count += m.contains (fragment) ? 1 : 0;
        return count;
    }
}
