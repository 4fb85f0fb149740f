#pragma once

#include <juce_core/juce_core.h>

namespace KUtility
{
    /** The boot ID of a firmware or recovery file on disk: the big-endian 16 bits at offset 4,
        when the big-endian CRC-32 at offset 0 is that of bytes 4 to the end. 0 for an empty
        path, a folder, a missing, unreadable or damaged file and a file shorter than its
        6-byte header; callers compare with a device's non-zero boot ID, so a failure never
        matches. Reads the whole file; any thread; logs nothing. */
    juce::uint16 KreadFirmwareFileBootID (const juce::String& path);
}
