/*
 * Decodes the "<count>.<characters>" text form into a memory block, but only after the stated
 * count has been checked against a limit and against what the characters can hold. Both public
 * functions go through the same checked decoder and differ in where the text comes from and what
 * they log on refusal. An empty text is handled before the decoder, so that it fails without a log
 * line.
 */
#include "foundation/KMemoryBlockText.h"

#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"

namespace KUtility
{
    namespace
    {
        // The characters the framework's reader takes, each as six bits: '+' to 'z'. Others
        // (blanks, line breaks) it skips, so they carry nothing.
        constexpr juce::juce_wchar memoryBlockFirstCharacter = '+';
        constexpr juce::juce_wchar memoryBlockLastCharacter = 'z';

        // Each accepted character carries six bits and the result is rounded down to whole bytes:
        // 4 characters give 3 bytes, 2 characters give 12 bits and so 1 byte.
        juce::int64 memoryBlockBytesCarried (juce::String::CharPointerType p)
        {
            juce::int64 characters = 0;
            while (! p.isEmpty())
            {
                const auto c = p.getAndAdvance();
                if (c >= memoryBlockFirstCharacter && c <= memoryBlockLastCharacter)
                    ++characters;
            }
            return characters * 6 / 8;
        }

        bool memoryBlockDecodeChecked (const juce::String& text, juce::MemoryBlock& block, juce::int64 maxBytes)
        {
            const int dot = text.indexOfChar ('.');
            juce::int64 count = 0;
            // The order of the tests matters. A missing full stop (-1) or a leading one (0) ends
            // the test before the substring is taken, and count is compared only once it has been
            // parsed. "3.ABCD" passes, since four characters carry 3 bytes; "4.ABCD" is refused.
            if (dot <= 0 || text.startsWithChar ('-') || ! KparseCheckedInteger (text.substring (0, dot), 0, maxBytes, count)
                || count > memoryBlockBytesCarried (text.getCharPointer() + dot + 1))
                return false;

            // Decoding goes into a local block that is swapped in at the end, so every refusal
            // above leaves the caller's block untouched.
            juce::MemoryBlock decoded;
            decoded.fromBase64Encoding (text);
            block.swapWith (decoded);
            return true;
        }
    }

    bool KdecodeMemoryBlockText (const juce::String& text, juce::MemoryBlock& block, const juce::String& refusalLogLine,
                                 juce::int64 maxBytes)
    {
        if (text.isEmpty())
            return false;

        if (memoryBlockDecodeChecked (text, block, maxBytes))
            return true;

        KwriteLogText (K_LOG_ERROR, refusalLogLine);
        return false;
    }

    bool KreadMemoryBlockAttribute (const juce::XmlElement& element, const juce::Identifier& name, juce::MemoryBlock& block)
    {
        const auto text = element.getStringAttribute (name);
        if (text.isEmpty())
            return false;

        if (memoryBlockDecodeChecked (text, block, kMaxMemoryBlockTextBytes))
            return true;

        // The text itself may be megabytes: the line shows its start only.
        constexpr int shownCharacters = 32;
        const auto shown = text.length() > shownCharacters ? text.substring (0, shownCharacters) + "..." : text;
        KwriteLogText (K_LOG_ERROR, "Attribute " + name.toString() + "=\"" + shown + "\" of " + element.getTagName()
                                        + " is no memory block of at most " + juce::String (kMaxMemoryBlockTextBytes)
                                        + " bytes that its characters carry; left out");
        return false;
    }
}
