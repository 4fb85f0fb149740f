// The module and control list a Gallenta processor answers, as the console walks it: any
// shape of parsed document (arrays, objects, numbers, texts where a list, a control or a size
// is expected) must give only controls with a count from 0 to the maximum, and the walk must
// end. The document is built from the bytes directly rather than read by the framework's JSON
// reader, whose own faults (signed overflow on long numbers) are not the walk's.

#include "proxies/KGallentaControlList.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpectControl (bool condition)
{
    if (! condition)
        std::abort();
}

/** Reads the bytes one value at a time; past their end every read gives zeros. */
struct KDocumentBytes
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;

    std::uint8_t Kbyte() { return position < size ? data[position++] : 0; }

    void Kread (void* target, std::size_t count)
    {
        auto* bytes = static_cast<std::uint8_t*> (target);
        for (std::size_t i = 0; i < count; ++i)
            bytes[i] = Kbyte();
    }

    bool KisAtEnd() const noexcept { return position >= size; }
};

juce::var kmakeValue (KDocumentBytes& bytes, int depth)
{
    static const char* const names[] = { "mod_name", "ctrlList", "ctrl_name", "size", "handle" };
    const auto kind = bytes.Kbyte() % 7;
    switch (depth < 6 && ! bytes.KisAtEnd() ? kind : kind % 3)
    {
        case 0:
        {
            std::int32_t number = 0;
            bytes.Kread (&number, sizeof (number));
            return number;
        }
        case 1:
        {
            // JSON numbers are finite.
            double number = 0;
            bytes.Kread (&number, sizeof (number));
            return std::isfinite (number) ? number : 0.0;
        }
        case 2:
        {
            const auto length = bytes.Kbyte() % 24;
            juce::String text;
            for (int i = 0; i < length; ++i)
                text << (juce::juce_wchar) (0x20 + bytes.Kbyte() % 0x5f);
            return text;
        }
        case 3:
        case 4:
        {
            juce::Array<juce::var> items;
            const auto count = bytes.Kbyte() % 6;
            for (int i = 0; i < count; ++i)
                items.add (kmakeValue (bytes, depth + 1));
            return items;
        }
        case 5:
        {
            auto* object = new juce::DynamicObject();
            juce::var owner (object);
            const auto count = bytes.Kbyte() % 6;
            for (int i = 0; i < count; ++i)
            {
                // A name given twice keeps its first value: replacing one would compare the
                // values, which is the framework's business, not the walk's.
                const juce::Identifier name (names[bytes.Kbyte() % 5]);
                auto value = kmakeValue (bytes, depth + 1);
                if (! object->hasProperty (name))
                    object->setProperty (name, value);
            }
            return owner;
        }
        default:
            return {};
    }
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    KDocumentBytes bytes { input, inputSize };
    const auto list = kmakeValue (bytes, 0);

    juce::int64 offsets = 0;
    KGallentaControlList::KforEachControl (list, [&offsets] (const juce::String&, const juce::String&, int count)
    {
        kexpectControl (count >= 0 && count <= KGallentaControlList::kMaximumControlSize);
        offsets += count;
    });
    kexpectControl (offsets >= 0);
    return 0;
}
