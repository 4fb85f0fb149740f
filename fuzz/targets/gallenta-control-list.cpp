// The module and control list a Gallenta processor answers, as the console walks it: any
// bytes, read as JSON, must give only controls with a count from 0 to the maximum, and the
// walk must end.

#include "proxies/KGallentaControlList.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpectControl (bool condition)
{
    if (! condition)
        std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (input), (int) inputSize);
    const auto list = juce::JSON::parse (text);

    juce::int64 offsets = 0;
    KGallentaControlList::KforEachControl (list, [&offsets] (const juce::String&, const juce::String&, int count)
    {
        kexpectControl (count >= 0 && count <= KGallentaControlList::kMaximumControlSize);
        offsets += count;
    });
    kexpectControl (offsets >= 0);
    return 0;
}
