/*
 * Turns a text file of numbers into a block of big-endian floats, or into a localised message
 * saying why it was refused. The file is read whole into memory, a byte scanner cuts it into
 * number texts, and these are converted one by one into a list. The caller's block is resized only
 * after the list has passed the checks for emptiness and length, which is what keeps it untouched
 * on failure.
 */
#include "foundation/KFIRCoefficientFile.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KRegularFile.h"

#include <cstring>
#include <vector>

namespace
{
    // These characters only start a number. Once inside one, other ASCII characters that are no
    // separators are kept, so the exponent in "1e-3" stays part of its text.
    bool isNumberCharacter (juce::uint8 c)
    {
        return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    }

    // Tab and semicolon are deliberately no separators: they stay inside a number's text,
    // whose conversion then stops at them.
    bool isCoefficientSeparator (juce::uint8 c)
    {
        return c == '\n' || c == '\r' || c == ' ' || c == ',';
    }

    void appendValue (std::vector<float>& values, const juce::uint8* text, size_t length)
    {
        const auto number = juce::String::fromUTF8 (reinterpret_cast<const char*> (text), (int) length);
        values.push_back ((float) number.getDoubleValue());
    }

    // Two-state scan: outside a number it skips bytes until one can start a number, inside it runs
    // on to a separator. "3;4 5" gives the texts "3;4" and "5", hence the values 3 and 5.
    std::vector<float> scanValues (const juce::uint8* data, size_t size)
    {
        std::vector<float> values;
        bool inNumber = false;
        size_t start = 0;

        for (size_t i = 0; i < size; ++i)
        {
            const auto c = data[i];

            if (! inNumber)
            {
                if (isNumberCharacter (c))
                {
                    inNumber = true;
                    start = i;
                }
            }
            else if (isCoefficientSeparator (c))
            {
                appendValue (values, data + start, i - start);
                inNumber = false;
            }
            else if (c > 127)
            {
                // A number glued to a non-ASCII character (a unit sign) is no coefficient.
                inNumber = false;
            }
        }

        // The last number has no separator after it when the file ends without a line break, so it
        // is added here.
        if (inNumber)
            appendValue (values, data + start, size - start);

        return values;
    }
}

namespace KUtility
{
    bool KimportFIRCoefficientFile (const juce::File& file, juce::MemoryBlock& block, int maxTaps, juce::String& message)
    {
        const auto path = file.getFullPathName();

        if (path.isEmpty() || ! file.existsAsFile())
        {
            message = KgetLocalizedMessageText (kMessageCannotOpenFile) + path;
            return false;
        }

        juce::MemoryBlock content;
        {
            // A pipe or a device the user picked is refused without waiting on it.
            KRegularFileInputStream stream (file);
            if (! stream.KopenedOk() || stream.getTotalLength() <= 0)
            {
                message = KgetLocalizedMessageText (kMessageNoCoefficientData);
                return false;
            }

            stream.readIntoMemoryBlock (content);
        }

        const auto values = scanValues (static_cast<const juce::uint8*> (content.getData()), content.getSize());

        if (values.empty())
        {
            message = KgetLocalizedMessageText (kMessageNoCoefficientData);
            return false;
        }

        // Both sides are signed 64-bit, so a negative maxTaps refuses the file instead of turning
        // into a huge unsigned limit.
        if ((juce::int64) values.size() > (juce::int64) maxTaps)
        {
            message = KgetLocalizedMessageText (kMessageCoefficientCountIs) + juce::String ((juce::int64) values.size())
                      + KgetLocalizedMessageText (kMessageCoefficientCountTooLarge);
            return false;
        }

        block.setSize (values.size() * 4);
        auto* out = static_cast<juce::uint8*> (block.getData());
        for (const auto value : values)
        {
            juce::uint32 bits = 0;
            // Copies the bit pattern without converting the value. The shifts then give the same
            // byte order on any host: 1.0f is 0x3F800000 and is stored as 3F 80 00 00.
            std::memcpy (&bits, &value, sizeof (bits));
            *out++ = (juce::uint8) (bits >> 24);
            *out++ = (juce::uint8) (bits >> 16);
            *out++ = (juce::uint8) (bits >> 8);
            *out++ = (juce::uint8) bits;
        }

        return true;
    }
}
