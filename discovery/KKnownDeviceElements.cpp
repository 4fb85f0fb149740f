#include "discovery/KPhysicalDeviceManager.h"

#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KDanteDeviceID.h"
#include "discovery/KDeviceIDXmlNames.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KVarlinkDeviceID.h"

// The reader of the known-device file's elements, apart from the manager so that it can be
// exercised on its own.

namespace
{
    /** Control processors report through the first family's service but live in the second
        family's manager: their entries are not handed to the first family. */
    constexpr const char* kKnownDevicePembraControlModel = "PEMBRA_CONTROL";
}

void KPhysicalDeviceManager::KreadKnownDeviceElements (const juce::XmlElement* root, KKnownDeviceHandler& handler)
{
    if (root == nullptr)
        return;

    auto calvoria = std::make_unique<KCalvoriaDeviceID>();
    auto pembra = std::make_unique<KPembraDeviceID>();
    auto dante = std::make_unique<KDanteDeviceID>();
    KVarlinkDeviceID::Ptr varlink (new KVarlinkDeviceID());

    for (auto* devicesElement : root->getChildWithTagNameIterator ("DEVICES"))
    {
        for (auto* element : devicesElement->getChildIterator())
        {
            if (element->hasTagName (KDeviceIDXml::kCalvoriaElement))
            {
                if (calvoria->KloadXML (*element) && calvoria->KgetModelName() != kKnownDevicePembraControlModel)
                    handler.KcalvoriaRecord (*calvoria);
            }
            else if (element->hasTagName (KDeviceIDXml::kPembraElement))
            {
                if (pembra->KloadXML (*element))
                    handler.KpembraRecord (*pembra);
            }
            else if (element->hasTagName (KDeviceIDXml::kDanteElement))
            {
                if (dante->KloadXML (*element))
                    handler.KdanteRecord (*dante);
            }
            else if (element->hasTagName (KDeviceIDXml::kVarlinkElement))
            {
                if (varlink->KloadXML (*element))
                    handler.KvarlinkRecord (*varlink);
            }
        }
    }
}
