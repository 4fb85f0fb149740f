#include "dsp/KUniqueAudioIOBufferID.h"

#include "foundation/KLogger.h"

KUniqueAudioIOBufferID* gActiveAudioIOBufferID = nullptr;

KUniqueAudioIOBufferID::KUniqueAudioIOBufferID (std::vector<KIOBufferRange> kindRanges, int firstReserved)
    : numbering ("KUniqueAudioIOBufferID", std::move (kindRanges), firstReserved)
{
    jassert (numbering.KgetKindCount() == kNumKinds);
}

juce::uint16 KUniqueAudioIOBufferID::KgetNextIOBufferID()
{
    if (gActiveAudioIOBufferID == nullptr)
    {
        jassertfalse; // buffer numbers are drawn only while a compile has set its allocator
        KUtility::KwriteLog (K_LOG_ERROR, "KUniqueAudioIOBufferID::KgetNextIOBufferID: No active allocator");
        return kNoIOBufferID;
    }

    return gActiveAudioIOBufferID->numbering.KtakeGeneralNumber();
}

void KUniqueAudioIOBufferID::KreleaseIOBufferID (juce::uint16 number)
{
    if (gActiveAudioIOBufferID == nullptr)
    {
        jassertfalse; // buffer numbers are given back only while a compile has set its allocator
        KUtility::KwriteLog (K_LOG_ERROR, "KUniqueAudioIOBufferID::KreleaseIOBufferID: No active allocator");
        return;
    }

    gActiveAudioIOBufferID->numbering.KreleaseGeneralNumber (number);
}
