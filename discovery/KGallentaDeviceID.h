#pragma once

#include "discovery/KDeviceID.h"

/** Identity record of a device of the Gallenta DSP platform: the base record plus the
    network settings of the device's two Dante interfaces. Element DEVICE_GALLENTA.

    A device announcement fills the base fields only; the interface blocks come from the
    known-device file. Comparing and copying are the base record's, so a refresh never
    touches the interface blocks. Same ownership and thread rules as KDeviceID. */
class KGallentaDeviceID : public KDeviceID
{
public:
    /** One Dante interface, addresses in the order of their text forms. */
    struct KInterface
    {
        KMACBytes mac {};
        KIPv4Bytes ip {};
        KIPv4Bytes gateway {};
        KIPv4Bytes subnetMask {};
        juce::uint8 dhcp = 1;
    };

    KGallentaDeviceID();
    ~KGallentaDeviceID() override;

    /** Base attributes, then both interface blocks: bad or missing addresses give zeros, a
        DHCP value that is no byte gives 0 with a log line, a missing one 0. Always true. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The element DEVICE_GALLENTA, in the shape of KDeviceID::KsaveXML. */
    bool KsaveXML (juce::OutputStream& stream) override;

    /** Base attributes, then the ten interface attributes, always. False at the first failed
        write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream) override;

    /** Interface 1 or 2. */
    KInterface KgetDanteInterface1() const { const juce::ScopedLock sl (krecordLock()); return interface1; }
    KInterface KgetDanteInterface2() const { const juce::ScopedLock sl (krecordLock()); return interface2; }
    void KsetDanteInterface1 (const KInterface& settings) { const juce::ScopedLock sl (krecordLock()); interface1 = settings; }
    void KsetDanteInterface2 (const KInterface& settings) { const juce::ScopedLock sl (krecordLock()); interface2 = settings; }

private:
    bool ksaveGallentaInterface (juce::OutputStream& stream, const KInterface& settings, int number);
    static KInterface kreadGallentaInterface (const juce::XmlElement& element, int number);

    KInterface interface1;
    KInterface interface2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGallentaDeviceID)
};
