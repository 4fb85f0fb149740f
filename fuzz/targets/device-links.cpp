// The device-link file as the console reads it at start-up: any bytes parse (or are refused)
// into records without reading past the text, every record read has a link group of 0 or
// more, and what the table then writes reads back into the same records.

#include "foundation/KDeviceLinkTable.h"
#include "foundation/KOutsideXml.h"
#include "KFuzzText.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpectDeviceLinks (bool condition)
{
    if (! condition)
        std::abort();
}

juce::String kwriteContent (const KDeviceLinkTable& table)
{
    juce::MemoryOutputStream stream;
    kexpectDeviceLinks (table.KwriteDeviceLinks (stream));
    return stream.toString();
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    if (inputSize > 65536)
        return 0;

    const auto root = KUtility::KparseOutsideXMLText (kfuzzInputAsText (input, inputSize));
    if (root == nullptr)
        return 0;

    KDeviceLinkTable table;
    table.KreadDeviceLinks (*root);

    // Records are written in order and all of them are linked, so the written file reads
    // back into a table that writes the same text.
    const auto written = kwriteContent (table);
    const auto reread = KUtility::KparseOutsideXMLText ("<KELVAN>" + written + "</KELVAN>");
    kexpectDeviceLinks (reread != nullptr);

    KDeviceLinkTable again;
    again.KreadDeviceLinks (*reread);
    kexpectDeviceLinks (again.KgetNumRecords() == table.KgetNumRecords());
    kexpectDeviceLinks (kwriteContent (again) == written);
    return 0;
}
