#include "foundation/KRefusedFiles.h"

#include "foundation/KLogger.h"
#include "foundation/KXmlNames.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace
{
    // Kept copies of one refused file are numbered after the first; past this many the file
    // is refused without a further copy.
    constexpr int kMaxKeptRefusedCopies = 100;

    juce::File refusedCopyOf (const juce::File& file, int number)
    {
        return file.getSiblingFile (file.getFileName() + KXmlNames::kRefusedSuffix
                                    + (number > 1 ? "-" + juce::String (number) : juce::String()));
    }

    // The file under the first free kept name, or a null file. A hard link takes no name
    // that is in use, so an earlier kept copy is never replaced, not even by a copy that
    // another process keeps at the same moment.
    juce::File moveAside (const juce::File& file)
    {
        const auto from = file.getFullPathName().toStdString();
        for (int number = 1; number <= kMaxKeptRefusedCopies; ++number)
        {
            const auto kept = refusedCopyOf (file, number);
            const auto to = kept.getFullPathName().toStdString();
            const bool linked = ::link (from.c_str(), to.c_str()) == 0;
            if (! linked && errno == EEXIST)
                continue;

            // A file system without hard links: a rename, where no file is in the way.
            if (linked)
                file.deleteFile();
            if (linked || (! kept.exists() && std::rename (from.c_str(), to.c_str()) == 0))
                return kept;
            break;
        }

        return {};
    }
}

namespace KUtility
{
    juce::File KkeepRefusedFile (const juce::File& file, const juce::String& statement, const juce::String& consequence)
    {
        if (! file.existsAsFile())
        {
            KwriteLogText (K_LOG_ERROR, statement + "; " + consequence);
            return {};
        }

        const auto kept = moveAside (file);
        if (kept == juce::File())
            KwriteLogText (K_LOG_ERROR, statement + " and could not be kept; " + consequence);
        else
            KwriteLogText (K_LOG_ERROR, statement + "; kept as " + kept.getFileName() + ", " + consequence);
        return kept;
    }
}
