#pragma once

#include "net/KFraming.h"

#include <string>

namespace KTest
{
    /** The control bytes the tests frame messages with, as text. */
    inline const std::string esc = "\x1b";
    inline const std::string cr = "\r";
    inline const std::string lf = "\n";

    /** A binary-protocol frame of size bytes: 0x04, the length size - 2, filler bytes, 0x05. */
    inline std::string KbinaryFrame (int size, char filler = 'x')
    {
        std::string f ((size_t) size, filler);
        f[0] = 0x04;
        f[1] = (char) (((size - 2) >> 8) & 0xFF);
        f[2] = (char) ((size - 2) & 0xFF);
        f[(size_t) size - 1] = 0x05;
        return f;
    }

    /** Framing parameters of a user-defined protocol. */
    inline KFramingParameters Kframing (int frameType, const std::string& start, const std::string& stop)
    {
        KFramingParameters f;
        f.frameType = frameType;
        f.startBytes = juce::MemoryBlock (start.data(), start.size());
        f.stopBytes = juce::MemoryBlock (stop.data(), stop.size());
        return f;
    }
}
