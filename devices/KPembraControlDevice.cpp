#include "devices/KPembraControlDevice.h"

#include "devices/KDeviceTables.h"
#include "devices/KDeviceXmlNames.h"
#include "foundation/KLogger.h"
#include "project/KControlPanelContainer.h"

KPembraControlDevice::KPembraControlDevice (KPhysicalDevice* physicalDevice) : KPembraBaseDevice (physicalDevice)
{
    KsetAcceptedChildTags (KDeviceTables::KgetChildTags (KDeviceChildTable::pembraControl));
}

KPembraControlDevice::~KPembraControlDevice() = default;

void KPembraControlDevice::KobjectClone (KBaseObject* clone, bool deep)
{
    KPembraBaseDevice::KobjectClone (clone, deep);

    if (dynamic_cast<KPembraControlDevice*> (clone) == nullptr)
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraControlDevice::KobjectClone: Invalid object type!");
}

bool KPembraControlDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KsaveCardDeviceElement (stream, KDeviceXml::PEMBRA_CONTROL_DEVICE, a, b, c);
}

void KPembraControlDevice::KsetPageParametersDevice (juce::uint16 permID, juce::uint64 physicalID)
{
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* page = dynamic_cast<KControlPanelContainer*> (KgetChild (i)))
            page->KsetControlLogicParameterDevice (permID, physicalID);
}

bool KPembraControlDevice::KloadPembraControlDeviceXML (const juce::String& path)
{
    const juce::File file (path);
    if (! file.existsAsFile())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraControlDevice::KloadPembraControlDeviceXML: Panel Device file does not exists!");
        return false;
    }

    const auto root = juce::parseXML (file);
    if (root == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraControlDevice::KloadPembraControlDeviceXML: Panel Device file cannot be read!");
        return false;
    }

    const auto* element = root->getChildByName (KDeviceXml::PEMBRA_CONTROL_DEVICE);
    return element != nullptr && KloadXML (*element);
}
