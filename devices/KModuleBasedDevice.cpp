/*
 * Joins the module connectivity part, which handles points, size and XML, to the device base,
 * which handles the mapping to a discovered device. Loading reads the stored ID first and maps
 * afterwards, and saving writes the module attributes before the mapping ones. Mapping changes
 * pass through the overrides here so that the project learns of them.
 */
#include "devices/KModuleBasedDevice.h"

#include "foundation/KTextConversions.h"

namespace
{
    constexpr int moduleDeviceWidth = 200;
    constexpr int moduleDeviceHeight = 300;
}

KModuleBasedDevice::KModuleBasedDevice (KPhysicalDevice* physicalDevice) : KBaseDevice (physicalDevice)
{
    KsetComponentSizeAndPosition (KgetX(), KgetY(), moduleDeviceWidth, moduleDeviceHeight);
}

KModuleBasedDevice::~KModuleBasedDevice() = default;

void KModuleBasedDevice::KobjectInitialize()
{
    KModuleConnectivityComponent::KobjectInitialize();

    // The sizable part's initialisation puts its own default size back.
    KsetComponentSizeAndPosition (KgetX(), KgetY(), moduleDeviceWidth, moduleDeviceHeight);
}

// Mapping needs the ID, so it follows the module part's load. The signed cast makes the test
// exclude large values as well as 0: an ID with all 64 bits set reads as -1 and is skipped. A
// successful mapping here also marks the device modified.
bool KModuleBasedDevice::KloadXML (const juce::XmlElement& element)
{
    if (! KModuleConnectivityComponent::KloadXML (element))
        return false;

    // A negative ID never maps; an ID whose device is not found stays and is written back.
    if ((juce::int64) KgetMappedDeviceID() > 0)
        KmapPhysicalDevice (KgetMappedDeviceID());
    return true;
}

bool KModuleBasedDevice::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KModuleConnectivityComponent::KloadXMLAttribute (element))
        return false;

    KloadMappingAttributes (element);
    return true;
}

bool KModuleBasedDevice::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KModuleConnectivityComponent::KsaveXMLAttribute (stream, b, c) && KsaveMappingAttributes (stream);
}

juce::uint16 KModuleBasedDevice::KgetOwnerDeviceID()
{
    return KgetComponentID();
}

// The flag is set after the base has accepted the device, so a refused mapping leaves it
// untouched.
bool KModuleBasedDevice::KmapPhysicalDevice (juce::uint64 deviceID)
{
    if (! KBaseDevice::KmapPhysicalDevice (deviceID))
        return false;

    KmarkDeviceModified();
    return true;
}

bool KModuleBasedDevice::KunmapPhysicalDevice()
{
    if (! KBaseDevice::KunmapPhysicalDevice())
        return false;

    KmarkDeviceModified();
    return true;
}

// The opening tag is written without its closing bracket, which has to come from the module part.
// That part is called by its qualified name: a plain KsaveXML call would reach the derived class,
// which calls this method again, without end.
bool KModuleBasedDevice::KsaveModuleDeviceElement (juce::OutputStream& stream, const char* tag, int a, int b, int c)
{
    return KUtility::KwriteStringToStream (stream, juce::String ("\n<") + tag)
        && KModuleConnectivityComponent::KsaveXML (stream, a, b, c)
        && KUtility::KwriteStringToStream (stream, juce::String ("\n</") + tag + ">");
}

void KModuleBasedDevice::KmarkDeviceModified()
{
    KsetModifiedAndNotifyParent (true);
}
