// The known-device file as the console reads it at start-up: the input is parsed as the whole
// file and its elements are read up to the records handed to the families' proxy managers.
// Every handed record is one of the family elements inside a DEVICES child of the root, and
// writes itself out again.

#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KDanteDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "discovery/KVarlinkDeviceID.h"
#include "foundation/KOutsideXml.h"
#include "KFuzzText.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpectKnownDevice (bool condition)
{
    if (! condition)
        std::abort();
}

class KnownDeviceFuzzHandler : public KPhysicalDeviceManager::KKnownDeviceHandler
{
public:
    void KcalvoriaRecord (KCalvoriaDeviceID& record) override { khanded (record); }
    void KpembraRecord (KPembraDeviceID& record) override { khanded (record); }
    void KdanteRecord (KDanteDeviceID& record) override { khanded (record); }
    void KvarlinkRecord (KVarlinkDeviceID& record) override { khanded (record); }

    int handed = 0;

private:
    void khanded (KDeviceID& record)
    {
        ++handed;
        juce::MemoryOutputStream stream;
        kexpectKnownDevice (record.KsaveXML (stream));
    }
};

int kcountFamilyElements (const juce::XmlElement& root)
{
    int count = 0;
    for (auto* devices : root.getChildWithTagNameIterator ("DEVICES"))
        for (auto* element : devices->getChildIterator())
            if (element->hasTagName ("DEVICE_CALVORIA") || element->hasTagName ("DEVICE_PEMBRA")
                || element->hasTagName ("DEVICE_DANTE") || element->hasTagName ("DEVICE_VARLINK"))
                ++count;
    return count;
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    if (inputSize > 65536)
        return 0;

    // As the console reads the file: through the reader of documents from outside.
    const auto text = kfuzzInputAsText (input, inputSize);
    const auto root = KUtility::KparseOutsideXMLText (text);

    KnownDeviceFuzzHandler handler;
    KPhysicalDeviceManager::KreadKnownDeviceElements (root.get(), handler);

    if (root == nullptr)
        kexpectKnownDevice (handler.handed == 0);
    else
        kexpectKnownDevice (handler.handed <= kcountFamilyElements (*root));
    return 0;
}
