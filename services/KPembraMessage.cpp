#include "services/KPembraMessage.h"

#include "foundation/KLogger.h"

#include <cstring>

namespace
{
    constexpr juce::uint8 pembraStartByte = 0x1B;
    constexpr juce::uint8 pembraEndByte = 0x0D;
    constexpr juce::uint8 pembraBlank = 0x20;

    // Indexed by KPembraCommandType.
    const char* const pembraCommandWords[] = {
        "*", "Ok", "Error", "KeepAlive", "DevInfo", "HeartBeat", "ProjectGroup", "Get", "GetStr", "Set", "SetStr",
        "Subscribe", "Unsubscribe", "Update", "UpdateStr", "Upload", "Download", "GetFileInfo", "UploadFile",
        "DownloadFile", "DeleteFile", "Lock", "Unlock", "Run", "Reset", "SetEthernet"
    };

    constexpr int pembraCommandCount = (int) (sizeof (pembraCommandWords) / sizeof (pembraCommandWords[0]));

    int pembraLongestCommandWord()
    {
        static const int longest = []
        {
            int l = 0;
            for (auto* word : pembraCommandWords)
                l = juce::jmax (l, (int) std::strlen (word));
            return l;
        }();
        return longest;
    }

    // The position of the first of the two bytes at or after from; length when neither comes.
    int pembraFindEither (const juce::uint8* bytes, int from, int length, juce::uint8 a, juce::uint8 b)
    {
        while (from < length && bytes[from] != a && bytes[from] != b)
            ++from;
        return from;
    }
}

KPembraCommandType KPembraMessage::KextractCommandType (const juce::uint8* bytes, int length)
{
    if (bytes == nullptr || length < 2 || bytes[0] != pembraStartByte || bytes[length - 1] != pembraEndByte)
        return 0;

    const int longest = pembraLongestCommandWord();

    for (int position = 1; position - 1 <= longest && position < length - 1; ++position)
    {
        if (bytes[position] != pembraBlank)
            continue;

        // A blank that matches no word does not end the walk.
        const int wordLength = position - 1;
        for (KPembraCommandType type = 1; type < pembraCommandCount; ++type)
            if ((int) std::strlen (pembraCommandWords[type]) == wordLength
                && std::memcmp (bytes + 1, pembraCommandWords[type], (size_t) wordLength) == 0)
                return type;
    }

    return 0;
}

bool KPembraMessage::KinterpretMessageBuffer (const juce::uint8* bytes, int length)
{
    if (bytes == nullptr || length <= 0)
        return false;

    frame = bytes;
    frameLength = length;
    readPosition = 0;

    commandType = KextractCommandType (bytes, length);
    if (commandType == 0)
        return false;

    readPosition = (int) std::strlen (pembraCommandWords[commandType]) + 2;

    if (readPosition < frameLength && frame[readPosition] == '<')
    {
        int close = readPosition + 1;
        while (close < frameLength && frame[close] != '>' && frame[close] != '/')
            ++close;

        if (close == frameLength || frame[close] != '>')
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KPembraMessage::KinterpretMessageBuffer: cannot find message ID termination char");
            return false;
        }

        readPosition = close + 1;
    }

    return true;
}

bool KPembraMessage::KinterpretNextSegment (const juce::uint8*& target, int& targetLength,
                                            const juce::uint8*& data, int& dataLength)
{
    target = nullptr;
    data = nullptr;
    targetLength = 0;
    dataLength = 0;

    if (frame == nullptr || readPosition >= frameLength || frame[readPosition] != '/')
        return false;

    const int begin = readPosition;
    int position = begin + 1;
    while (position < frameLength && frame[position] != ':' && frame[position] != ';' && frame[position] != pembraEndByte)
        ++position;

    if (position == frameLength)
        return false;

    if (frame[position] != ':')
    {
        if (frame[position] == ';')
            ++position;
        readPosition = position;
        return false;
    }

    target = frame + begin;
    targetLength = position - begin;
    readPosition = position + 1;

    if (! kreadData (data, dataLength))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraMessage::KinterpretNextSegment: Found target, but cannot find data");
        return false;
    }

    if (readPosition < frameLength && frame[readPosition] == ';')
        ++readPosition;

    return true;
}

bool KPembraNumericMessage::kreadData (const juce::uint8*& data, int& length)
{
    data = nullptr;
    length = 0;

    const int end = pembraFindEither (frame, readPosition, frameLength, ';', pembraEndByte);

    if (end == frameLength)
    {
        readPosition = frameLength;
        return true;
    }

    if (end > readPosition)
    {
        data = frame + readPosition;
        length = end - readPosition;
    }

    readPosition = end + 1;
    return true;
}
