// The reader of JSON that comes from outside: any bytes parse or are refused without
// overflowing a counter, and a refused text is one with a number beyond the bounds.

#include "foundation/KOutsideJson.h"
#include "KFuzzText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    if (inputSize > 65536)
        return 0;

    const auto text = kfuzzInputAsText (input, inputSize);
    juce::var parsed;
    const auto result = KUtility::KparseOutsideJSON (text, parsed);
    // A broken promise is a finding: abort, so that libFuzzer keeps the input.
    if (result.failed() && result.getErrorMessage() == "Number malformed or too long" && KUtility::KhasBoundedJSONNumbers (text))
        std::abort();
    return 0;
}
