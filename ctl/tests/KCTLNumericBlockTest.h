#pragma once

#include "ctl/tests/KCTLBlockWorld.h"
#include "ctl/tests/KCTLTestScheduler.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

/** The fixture of the numeric block tests: a block world and a scheduler, blocks made through
    the factory with their channel count, numbered and initialised, and the target paths the
    reports name (blocks are made with component ID 12). */
namespace KCTLTest
{
    class KNumericBlockTest : public ::testing::Test
    {
    protected:
        /** A block of the object type with the channel count, numbered by the scheduler and
            initialised; null (with a test failure) when it cannot be made. */
        template <typename Block>
        std::unique_ptr<Block> KmakeRunning (int objectID, int channels = -1)
        {
            auto block = world.KmakeBlock<Block> (objectID, channels);
            if (block != nullptr)
            {
                scheduler.KnumberBlock (*block);
                block->KinitializeProcessControl();
            }
            return block;
        }

        /** The report line of a parameter: "/CTL/<name>/12/<type>/<channel>/0/<parameter>=<text>". */
        static juce::String Kreport (const char* name, int moduleType, int channel, int parameter, const juce::String& text)
        {
            return "/CTL/" + juce::String (name) + "/12/" + juce::String (moduleType) + "/" + juce::String (channel) + "/0/"
                 + juce::String (parameter) + "=" + text;
        }

        /** Report lines as KTestScheduler::KtakeReports gives them. */
        static juce::StringArray Klines (std::initializer_list<juce::String> lines)
        {
            juce::StringArray array;
            for (const auto& line : lines)
                array.add (line);
            return array;
        }

        /** A run-time value (module type 9) of the block itself (channel 255). */
        static juce::String KmoduleReport (const char* name, int parameter, const juce::String& text)
        {
            return Kreport (name, 9, 255, parameter, text);
        }

        KBlockWorld world;
        KTestScheduler scheduler;
    };
}
