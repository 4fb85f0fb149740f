#include "dsp/KUniqueLogicIOBufferID.h"

#include "foundation/KLogger.h"

KUniqueLogicIOBufferID* gActiveLogicIOBufferID = nullptr;

KUniqueLogicIOBufferID::KUniqueLogicIOBufferID (std::vector<KIOBufferRange> kindRanges, int firstReserved)
    : numbering ("KUniqueLogicIOBufferID", std::move (kindRanges), firstReserved)
{
    jassert (numbering.KgetKindCount() == kNumKinds);
}

juce::uint16 KUniqueLogicIOBufferID::KgetNextIOBufferID()
{
    if (gActiveLogicIOBufferID == nullptr)
    {
        jassertfalse; // buffer numbers are drawn only while a compile has set its allocator
        KUtility::KwriteLog (K_LOG_ERROR, "KUniqueLogicIOBufferID::KgetNextIOBufferID: No active allocator");
        return kNoIOBufferID;
    }

    return gActiveLogicIOBufferID->numbering.KtakeGeneralNumber();
}

void KUniqueLogicIOBufferID::KreleaseIOBufferID (juce::uint16 number)
{
    if (gActiveLogicIOBufferID == nullptr)
    {
        jassertfalse; // buffer numbers are given back only while a compile has set its allocator
        KUtility::KwriteLog (K_LOG_ERROR, "KUniqueLogicIOBufferID::KreleaseIOBufferID: No active allocator");
        return;
    }

    gActiveLogicIOBufferID->numbering.KreleaseGeneralNumber (number);
}
