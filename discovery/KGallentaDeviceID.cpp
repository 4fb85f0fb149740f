/*
 * Reads and writes the two Dante interface blocks that this record adds to the base identity
 * record. Both directions take their attribute names from one lookup by interface number, so a
 * block is read from the same attributes it was written to. Loading and saving run the base part
 * first, then interface 1 and interface 2, under one hold of the record lock that the accessors
 * also take.
 */
#include "discovery/KGallentaDeviceID.h"

#include "discovery/KDeviceIDXmlNames.h"
#include "foundation/KCheckedAttributes.h"

namespace
{
    // The five attribute names of interface 1 or 2, in the order they are written.
    struct GallentaInterfaceNames
    {
        const char* mac;
        const char* ip;
        const char* gateway;
        const char* subnet;
        const char* dhcp;
    };

    GallentaInterfaceNames gallentaInterfaceNames (int number)
    {
        using namespace KDeviceIDXml;
        // Any number other than 1 selects the names of the second interface, so callers must pass
        // 1 or 2.
        if (number == 1)
            return { kDanteMAC1, kDanteIP1, kDanteGateway1, kDanteSubnet1, kDanteDHCP1 };
        return { kDanteMAC2, kDanteIP2, kDanteGateway2, kDanteSubnet2, kDanteDHCP2 };
    }
}

KGallentaDeviceID::KGallentaDeviceID() = default;

KGallentaDeviceID::~KGallentaDeviceID() = default;

bool KGallentaDeviceID::KloadXMLAttribute (const juce::XmlElement& element)
{
    const juce::ScopedLock sl (krecordLock());
    if (! KDeviceID::KloadXMLAttribute (element))
        return false;

    // Both blocks are replaced under the lock taken above, so a getter on another thread cannot
    // see one new and one old block.
    interface1 = kreadGallentaInterface (element, 1);
    interface2 = kreadGallentaInterface (element, 2);
    return true;
}

bool KGallentaDeviceID::KsaveXML (juce::OutputStream& stream)
{
    return ksaveXMLElement (stream, KDeviceIDXml::kGallentaElement);
}

bool KGallentaDeviceID::KsaveXMLAttribute (juce::OutputStream& stream)
{
    const juce::ScopedLock sl (krecordLock());
    return KDeviceID::KsaveXMLAttribute (stream)
        && ksaveGallentaInterface (stream, interface1, 1)
        && ksaveGallentaInterface (stream, interface2, 2);
}

bool KGallentaDeviceID::ksaveGallentaInterface (juce::OutputStream& stream, const KInterface& settings, int number)
{
    const auto names = gallentaInterfaceNames (number);
    return kwriteAttribute (stream, names.mac, kmacText (settings.mac))
        && kwriteAttribute (stream, names.ip, kdottedText (settings.ip))
        && kwriteAttribute (stream, names.gateway, kdottedText (settings.gateway))
        && kwriteAttribute (stream, names.subnet, kdottedText (settings.subnetMask))
        && kwriteAttribute (stream, names.dhcp, juce::String ((int) settings.dhcp));
}

KGallentaDeviceID::KInterface KGallentaDeviceID::kreadGallentaInterface (const juce::XmlElement& element, int number)
{
    const auto names = gallentaInterfaceNames (number);
    KInterface settings;
    settings.mac = kreadMACAttribute (element, names.mac);
    settings.ip = kreadIPAttribute (element, names.ip);
    settings.gateway = kreadIPAttribute (element, names.gateway);
    settings.subnetMask = kreadIPAttribute (element, names.subnet);
    // A missing attribute gives 0, although a fresh KInterface starts with 1: a loaded block need
    // not equal a default one.
    settings.dhcp = KUtility::KreadIntAttribute<juce::uint8> (element, names.dhcp, 0);
    return settings;
}
