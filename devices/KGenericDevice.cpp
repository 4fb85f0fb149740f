/*
 * Supplies a device whose control pages are read from a prepared file instead of being built by
 * the program. KcreateDefaultChild goes from the definition's child name to a file, checks the
 * file's type, parses it and turns its panel elements into child pages. Saving and the other
 * card-device behaviour come from the base class.
 */
#include "devices/KGenericDevice.h"

#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KDeviceXmlNames.h"
#include "foundation/KLogger.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlEnvelope.h"
#include "project/KProjectXmlNames.h"

namespace
{
    constexpr juce::int32 kGenericDeviceTile = 410000;
    constexpr int kGenericDevicePageFileType = 4;
}

KGenericDevice::KGenericDevice (KPhysicalDevice* physicalDevice) : KPembraBaseDevice (physicalDevice)
{
    KsetDefaultSize (kDeviceLevelWidth, kDeviceLevelHeight);
}

KGenericDevice::~KGenericDevice() = default;

bool KGenericDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KsaveCardDeviceElement (stream, KDeviceXml::GENERIC_DEVICE, a, b, c);
}

bool KGenericDevice::KcreateObjectControlPanel (KBaseObject*, int&, juce::OwnedArray<KBaseObject>&)
{
    return true;
}

KBaseObject* KGenericDevice::KcreateDefaultChild()
{
    auto* definition = KgetPembraDefinition();
    // A definition of the wrong kind and an empty name end here quietly, without a log entry.
    if (definition == nullptr || definition->KgetChild().isEmpty())
        return nullptr;

    const auto file = KgetControlScreenFile (definition->KgetChild());
    if (! file.existsAsFile())
        return nullptr;

    juce::String application, version;
    int edition = 0;
    // The header is read before the document is parsed, so a file of another type is turned away
    // without building its element tree.
    if (KUtility::KreadXMLFileHeader (file, application, version, edition) != kGenericDevicePageFileType)
        return nullptr;

    const auto root = KUtility::KparseOutsideXMLFile (file);
    if (root == nullptr)
        return nullptr;

    // Stays null when no element matches, which is how a file without pages is reported to the
    // caller.
    KBaseObject* lastPage = nullptr;
    for (auto* element : root->getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase (KProjectXml::PEMBRA_PANEL))
            continue;

        lastPage = KaddControlPage (*element);
        // Pages added earlier are not taken back. With three panels of which the third fails, two
        // pages remain as children and the answer is still null, so null does not mean that
        // nothing was added.
        if (lastPage == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KGenericDevice::KcreateDefaultChild: Error loading panel. Aborted!");
            return nullptr;
        }
    }

    return lastPage;
}

juce::int32 KGenericDevice::KgetNetworkViewGUIObjectID()
{
    return kGenericDeviceTile;
}
