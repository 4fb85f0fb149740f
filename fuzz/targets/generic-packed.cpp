// A packed value message of a protocol marked for special handling, as a device sends it: the
// input is decoded into identifiers of two key layouts (the text and byte slots these
// messages fill, and a key with slots of other kinds). Nothing may read past the input, every
// report needs its tag, and the key layout never changes: slots are only written in place.

#include "dsp/KDSPGenericParameterID.h"
#include "foundation/KLogger.h"
#include "services/KGenericPackedDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
void kexpectPacked (bool condition)
{
    if (! condition)
        std::abort();
}

void kfillPackedLayout (KDSPGenericParameterID& parameter, bool packedSlots)
{
    const juce::uint8 none[4] {};
    if (packedSlots)
    {
        parameter.KaddBinaryData (none, 4);
        for (int i = 0; i < 4; ++i)
            parameter.KaddUInt8 (0);
    }
    else
    {
        parameter.KaddStringData ("Hall");
        parameter.KaddUInt16 (1);
        parameter.KaddBinaryData (none, 4);
    }
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    gLogLevel = K_LOG_NONE;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    if (inputSize > (1u << 16))
        return 0;

    // Exactly the bytes given, so that the sanitizer sees any read past their end.
    const std::vector<juce::uint8> received (input, input + inputSize);
    for (const bool packedSlots : { true, false })
    {
        KDSPGenericParameterID parameter;
        kfillPackedLayout (parameter, packedSlots);
        const int segments = parameter.KgetKeyData().KgetSegmentCount();

        std::size_t reports = 0;
        KGenericPackedDecoder::Kdecode (received.data(), (int) received.size(), parameter,
                                        [&] (KDSPGenericParameterID& filled, const juce::var& value)
                                        {
                                            kexpectPacked (&filled == &parameter && value.isInt());
                                            ++reports;
                                        });
        kexpectPacked (reports <= inputSize);
        kexpectPacked (parameter.KgetKeyData().KgetSegmentCount() == segments);
        if (packedSlots)
            kexpectPacked (parameter.KgetKeyData().KgetSegmentLength (0) % 4 == 0);
    }
    return 0;
}
