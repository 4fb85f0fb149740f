// The identity records over an element from a file: the input is parsed as a DEVICE* element
// and read by the record of every family; what a record writes must read back into a fresh
// record of its family and be written again byte for byte.

#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KDanteDeviceID.h"
#include "discovery/KGallentaDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KVarlinkDeviceID.h"
#include "KFuzzText.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpectIdentity (bool condition)
{
    if (! condition)
        std::abort();
}

juce::String kwriteIdentity (KDeviceID& record)
{
    juce::MemoryOutputStream stream;
    kexpectIdentity (record.KsaveXML (stream));
    return stream.toUTF8();
}

// Reads, writes, reads the written element into a fresh record and writes again.
void kroundTrip (const juce::XmlElement& element, const std::function<void (const std::function<void (KDeviceID&)>&)>& withFresh)
{
    juce::String first;
    withFresh ([&] (KDeviceID& record) {
        kexpectIdentity (record.KloadXML (element));
        first = kwriteIdentity (record);
    });

    const auto written = juce::parseXML (first);
    kexpectIdentity (written != nullptr);

    withFresh ([&] (KDeviceID& record) {
        kexpectIdentity (record.KloadXML (*written));
        kexpectIdentity (kwriteIdentity (record) == first);
    });
}

template <typename Record>
void kwithFresh (const std::function<void (KDeviceID&)>& use)
{
    Record record;
    use (record);
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    // As the console decodes a file's bytes.
    const auto text = kfuzzInputAsText (input, inputSize);
    juce::XmlDocument document (text);
    const auto element = document.getDocumentElement (true); // the outer element is all a record reads
    if (element == nullptr)
        return 0;

    kroundTrip (*element, kwithFresh<KDeviceID>);
    kroundTrip (*element, kwithFresh<KCalvoriaDeviceID>);
    kroundTrip (*element, kwithFresh<KPembraDeviceID>);
    kroundTrip (*element, kwithFresh<KGallentaDeviceID>);
    kroundTrip (*element, kwithFresh<KDanteDeviceID>);
    kroundTrip (*element, [] (const std::function<void (KDeviceID&)>& use) {
        const KVarlinkDeviceID::Ptr record (new KVarlinkDeviceID());
        use (*record);
    });
    return 0;
}
