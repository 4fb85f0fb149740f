#pragma once

#include "discovery/KDeviceID.h"
#include "services/KPembraService.h"

#include <vector>

// Stands in for the devices behind the Pembra service's command connection, for any test
// suite (header only): records every frame the code under test sends and answers "Ok", or
// nothing at all while the devices are told not to answer.
namespace KTest
{
    /** One frame handed to the command connection, in call order. */
    struct KRecordedPembraFrame
    {
        juce::uint64 deviceID = 0;
        juce::String frame; ///< the frame's bytes as text, ESC and CR included
    };

    /** For one scope: installs itself as the service's command connection and puts back the
        connection that was installed before. */
    class KPembraCommandRecorder
    {
    public:
        KPembraCommandRecorder()
            : previous (KPembraService::KgetInstance().KsetCommandConnection (
                  [this] (const KDeviceID& device, const juce::MemoryBlock& frame, juce::MemoryBlock& reply)
                  {
                      frames.push_back ({ device.KgetDeviceID(), frame.toString() });
                      if (! answer)
                          return false;
                      reply = okReply();
                      return true;
                  }))
        {
        }

        ~KPembraCommandRecorder() { KPembraService::KgetInstance().KsetCommandConnection (std::move (previous)); }

        /** The frames as text, in order. */
        juce::StringArray KgetFrames() const
        {
            juce::StringArray texts;
            for (const auto& f : frames)
                texts.add (f.frame);
            return texts;
        }

        /** A numeric "Set" frame with one segment, as the service should send it. */
        static juce::String KsetFrame (const juce::String& target, const juce::String& value)
        {
            return juce::String ("\x1bSet ") + target + ":" + value + "\r";
        }

        std::vector<KRecordedPembraFrame> frames;
        bool answer = true;

    private:
        static juce::MemoryBlock okReply()
        {
            const char bytes[] = "\x1bOk \r";
            return juce::MemoryBlock (bytes, sizeof (bytes) - 1);
        }

        KPembraService::KCommandConnection previous;
        JUCE_DECLARE_NON_COPYABLE (KPembraCommandRecorder)
    };
}
