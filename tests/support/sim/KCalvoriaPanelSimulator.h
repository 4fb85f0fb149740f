#pragma once

#include "tests/support/sim/KCalvoriaDeviceSimulator.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// What a panel of the binary protocol was given, read back from the request frames the
// simulator kept (written from the wire format: the CPU payload starts at frame offset 19
// with the three big-endian command words; its data follow at 25; the frame ends with 0x05).
namespace KTest
{
    namespace KCalvoriaPanelSim
    {
        using Bytes = KCalvoriaDeviceSimulator::Bytes;

        inline constexpr int kFileLoadBegin = 0x003D;
        inline constexpr int kFileLoadData = 0x003F;
        inline constexpr int kFileLoadEnd = 0x0041;
        inline constexpr int kNetlistInfoLoad = 0x0012;
        inline constexpr int kSchematicInfoLoad = 0x001A;

        inline constexpr size_t kDataAt = 25;

        inline std::string textAt (const Bytes& frame, size_t at, size_t width)
        {
            if (frame.size() < at + width)
                return {};
            const auto* text = reinterpret_cast<const char*> (frame.data() + at);
            return std::string (text, ::strnlen (text, width));
        }

        inline juce::uint32 longAt (const Bytes& frame, size_t at)
        {
            juce::uint32 value = 0;
            for (size_t i = 0; i < 4 && at + i < frame.size(); ++i)
                value = (value << 8) | frame[at + i];
            return value;
        }

        /** One file sent with the file-load sequence: begin (path of 120 bytes, MD5 text of
            32, size), the 4096-byte data segments, end. */
        struct FileLoad
        {
            std::string path;
            std::string hash;
            juce::uint32 size = 0;
            Bytes data;
            bool ended = false;
        };

        inline std::vector<FileLoad> KfileLoadsOf (const std::vector<Bytes>& requests)
        {
            std::vector<FileLoad> loads;
            for (const auto& frame : requests)
            {
                const int command = KCalvoriaDeviceSimulator::KcpuCommandOf (frame);
                if (command == kFileLoadBegin)
                    loads.push_back ({ textAt (frame, kDataAt, 120), textAt (frame, kDataAt + 120, 32), longAt (frame, kDataAt + 152), {}, false });
                else if (command == kFileLoadData && ! loads.empty() && frame.size() > kDataAt)
                    loads.back().data.insert (loads.back().data.end(), frame.begin() + (std::ptrdiff_t) kDataAt, frame.end() - 1);
                else if (command == kFileLoadEnd && ! loads.empty())
                    loads.back().ended = true;
            }
            return loads;
        }

        /** The size and hash of each configuration (netlist) or schematic information load. */
        struct InfoLoad
        {
            int command = 0;
            juce::uint32 size = 0;
            std::string hash;
        };

        inline std::vector<InfoLoad> KinfoLoadsOf (const std::vector<Bytes>& requests)
        {
            std::vector<InfoLoad> loads;
            for (const auto& frame : requests)
            {
                const int command = KCalvoriaDeviceSimulator::KcpuCommandOf (frame);
                if (command == kNetlistInfoLoad || command == kSchematicInfoLoad)
                    loads.push_back ({ command, longAt (frame, kDataAt), textAt (frame, kDataAt + 4, 32) });
            }
            return loads;
        }
    }
}
