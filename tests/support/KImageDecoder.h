#pragma once

// A second reader of the compiled device images, for tests: netlists, preset slots and their
// cache files, 3rd-party control configurations and mini-panel images. It is written from the
// layout tables of the images alone and shares no code with their writers (no header of
// compiler/images, none of the foundation's record functions), so that a writer's mistake
// cannot hide behind the same mistake in the check.
//
// Each decoder takes the bytes as a device or a cache file would receive them and returns
// what they hold, a list of problems (bytes that are neither part of a field nor the 0xFF
// fill, padding that is not zero, records that do not parse) and a text listing for golden
// files. The listing begins with the size and the MD5 of all the bytes, so a golden listing
// pins every byte while showing what they mean.

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace KImageDecoder
{
    /** One parameter record of a text area: target ':' value, closed by ';' or CR; a text
        value (targets "/CTL..." and "/D_B...") ends with a zero byte before it. */
    struct KTextRecord
    {
        juce::String target;
        juce::String value;
        bool textValue = false;
        bool lastRecord = false; ///< closed by CR rather than ';'
    };

    /** A core block of a netlist: the 24-byte header, the module words and the end word. */
    struct KNetlistCore
    {
        juce::uint32 offset = 0;
        juce::uint16 numOfModule = 0, numOfAudioIOBuffer = 0, numOfIOPin = 0, numOfIIR = 0, numOfEQ = 0,
                     numOfBand = 0, numOfInterCoreAudioBuffer = 0, numOfLogicIOBuffer = 0;
        juce::uint32 numOfFIR = 0;
        juce::uint8 samplingRate = 0;
        bool closed = false;            ///< the end word is written
        juce::uint16 endPosition = 0;   ///< the end word's position, when closed
        std::vector<juce::uint16> words; ///< module words from offset 24 on
    };

    struct KActionTrigger
    {
        int channel = 0;
        juce::uint8 enable = 0;
        juce::uint16 value = 0;
    };

    struct KPembraNetlist
    {
        std::vector<KNetlistCore> cores;
        std::vector<juce::uint16> permIDs;    ///< up to the first 0xFFFF
        std::vector<juce::uint16> dynamicIDs; ///< up to the first 0xFFFF
        std::vector<KActionTrigger> actionTriggers;
        std::vector<KTextRecord> records;
        juce::uint32 textLength = 0;
        juce::StringArray problems;
        juce::String listing;
    };

    /** A Pembra netlist of `cores` cores: the whole buffer, or its filled part. */
    KPembraNetlist KdecodePembraNetlist (const void* data, size_t size, int cores);

    struct KCalvoriaParameter
    {
        juce::uint16 moduleNumber = 0, channel = 0, aux = 0, parameterNumber = 0;
        juce::uint8 modType = 0;
        juce::uint32 defaultValue = 0;
    };

    struct KCalvoriaNetlist
    {
        KNetlistCore core;
        std::vector<KCalvoriaParameter> parameters; ///< up to the first module number 0xFFFF
        juce::StringArray moduleNames;              ///< up to the first unwritten entry
        std::vector<juce::uint16> permIDs;
        std::vector<juce::uint16> dynamicIDs;
        juce::StringArray problems;
        juce::String listing;
    };

    /** A Calvoria netlist of 65536 bytes. */
    KCalvoriaNetlist KdecodeCalvoriaNetlist (const void* data, size_t size);

    struct KPembraPresetSlot
    {
        juce::uint16 presetID = 0;
        juce::uint32 dataSize = 0;
        juce::uint8 noMute = 0;
        juce::String name;
        juce::String hash; ///< the hash field: 32 characters, or empty while it is all 0xFF
        std::vector<KTextRecord> records;
        juce::StringArray problems;
        juce::String listing;
    };

    /** A Pembra preset slot: its filled part (80 + data size) or the whole slot. */
    KPembraPresetSlot KdecodePembraPresetSlot (const void* data, size_t size);

    struct KCalvoriaPresetSlot
    {
        bool used = false;      ///< byte 0 is 0
        bool empty = false;     ///< every byte is 0xFF
        juce::String name;
        juce::String hash;
        juce::uint8 noMute = 0;
        std::vector<std::pair<int, juce::uint32>> values; ///< present values by index
        juce::StringArray problems;
        juce::String listing;
    };

    /** A Calvoria preset slot of 20992 bytes. */
    KCalvoriaPresetSlot KdecodeCalvoriaPresetSlot (const void* data, size_t size);

    struct KPresetCacheFile
    {
        std::vector<KPembraPresetSlot> pembraSlots;
        std::vector<KCalvoriaPresetSlot> calvoriaSlots;
        juce::StringArray problems;
        juce::String listing;
    };

    /** The blocks of a Pembra "_Preset.dat": header and text back to back. */
    KPresetCacheFile KdecodePembraPresetCacheFile (const void* data, size_t size);

    /** The slots of a Calvoria "_Preset.dat": 20992 bytes each. */
    KPresetCacheFile KdecodeCalvoriaPresetCacheFile (const void* data, size_t size);

    struct KThirdPartyRecord
    {
        juce::String name;
        juce::uint8 flags = 0, stringType = 0, decimals = 0;
        juce::uint32 scale = 0;
        juce::int32 minimum = 0, maximum = 0;
        juce::String target;                                           ///< Pembra
        juce::uint32 moduleID = 0, channel = 0, aux = 0, parameter = 0; ///< Calvoria
    };

    struct KThirdPartyConfig
    {
        juce::uint32 count = 0;
        std::vector<KThirdPartyRecord> records;
        juce::StringArray problems;
        juce::String listing;
    };

    KThirdPartyConfig KdecodePembra3rdPartyConfig (const void* data, size_t size);
    KThirdPartyConfig KdecodeCalvoria3rdPartyConfig (const void* data, size_t size);

    struct KMiniPanelRecord
    {
        bool blank = false; ///< all 64 bytes 0xFF
        juce::uint64 deviceID = 0;
        juce::uint16 moduleID = 0;
        juce::uint8 moduleType = 0;
        std::array<juce::uint8, 8> definitionName {};
        juce::uint8 channel = 0, aux = 0, parameterNumber = 0;
        std::array<juce::int32, 3> values {};
        juce::uint32 fourthValue = 0;
        juce::uint8 option1 = 0, option2 = 0;
    };

    struct KMiniPanel
    {
        std::vector<KMiniPanelRecord> records; ///< up to the last record that is not blank
        juce::StringArray problems;
        juce::String listing;
    };

    /** A mini-panel image (the whole 15360 bytes, or its rounded part). */
    KMiniPanel KdecodeMiniPanel (const void* data, size_t size);

    /** Lower-case hex of bytes, separated by blanks. */
    juce::String KhexText (const void* data, size_t size);
}
