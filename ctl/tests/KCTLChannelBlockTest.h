#pragma once

#include "ctl/tests/KCTLBlockWorld.h"
#include "ctl/tests/KCTLTestScheduler.h"

#include "ctl/KCTLValues.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/** What the tests of the byte-stream and conversion blocks share: streams written as
    hexadecimal text, and a fixture that makes a block with its buffers numbered and its
    run-time state initialised. */
namespace KCTLTest
{
    /** The bytes of hexadecimal text ("01 02 ff"). */
    inline juce::MemoryBlock Kbytes (const char* hex)
    {
        return KCTLValue::KparseBytes (hex);
    }

    /** A byte-stream value of the value table. */
    inline juce::var KstreamValue (const char* hex)
    {
        return juce::var (Kbytes (hex));
    }

    /** The hexadecimal text of a value holding bytes; "(no stream)" for any other value. */
    inline juce::String KstreamText (const juce::var& value)
    {
        const auto* bytes = value.getBinaryData();
        return bytes != nullptr ? KCTLValue::KbytesText (*bytes) : juce::String ("(no stream)");
    }

    class KChannelBlockTest : public ::testing::Test
    {
    protected:
        /** A block of the object type with the channels, through the factory; numbered and,
            unless told otherwise, initialised. Null with a test failure when it cannot be
            made. */
        template <typename T>
        std::unique_ptr<T> KmakeReady (int objectID, int channels, bool initialise = true)
        {
            auto block = world.KmakeBlock<T> (objectID, channels);
            if (block != nullptr)
            {
                scheduler.KnumberBlock (*block);
                if (initialise)
                    block->KinitializeProcessControl();
            }
            return block;
        }

        /** A block of the object type with one channel per input, its settings sent to the
            block (channel 255) as (parameter, text) pairs, run once with every input
            written. */
        template <typename T>
        std::unique_ptr<T> KrunConfigured (int objectID, std::initializer_list<std::pair<int, const char*>> settings,
                                           const std::vector<juce::var>& inputs)
        {
            auto block = KmakeReady<T> (objectID, (int) inputs.size());
            if (block == nullptr)
                return nullptr;

            for (const auto& [parameter, text] : settings)
                block->KparameterUpdated (255, 0, (juce::uint8) parameter, text);

            for (size_t c = 0; c < inputs.size(); ++c)
                scheduler.KsetInput (*block, (int) c, inputs[c]);

            scheduler.KrunPass (*block);
            return block;
        }

        /** The hexadecimal text of an output of a block (a standard string, so that it
            compares with literals). */
        std::string KoutputStream (const KCTLCompilableComponent& block, int output) const
        {
            return KstreamText (scheduler.KgetOutput (block, output)).toStdString();
        }

        KBlockWorld world;
        KTestScheduler scheduler;
    };
}
