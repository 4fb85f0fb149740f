#pragma once

#include "DSPTestSupport.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "foundation/KTextConversions.h"

#include <initializer_list>
#include <memory>

// What the tests of identifiers for other makers' devices share: identifiers read from a
// THIRD_PARTY_CONTROL element given by its attributes, and bytes written as hex text.
namespace KThirdPartyTest
{
    inline std::unique_ptr<KDSP3rdPartyParameterID> KfromAttributes (const juce::String& attributes)
    {
        return KDSPTest::KloadedIdentifier<KDSP3rdPartyParameterID> ("<THIRD_PARTY_CONTROL " + attributes + "/>");
    }

    /** Lower-case hex pairs between blanks, "" for no bytes. */
    inline juce::String Khex (const juce::MemoryBlock& bytes)
    {
        return KUtility::KconvertMemoryBlockToHexText (bytes);
    }

    inline juce::MemoryBlock Kbytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (auto v : values)
        {
            const auto byte = (juce::uint8) v;
            block.append (&byte, 1);
        }
        return block;
    }

    /** The bytes of a text of blank-separated hex pairs. */
    inline juce::MemoryBlock KbytesOfHex (const juce::String& hex)
    {
        juce::MemoryBlock block;
        block.loadFromHexString (hex);
        return block;
    }
}
