#pragma once

#include "discovery/KDeviceID.h"

#include <optional>

#include <vector>

/** Identity record of a Dante network-audio device: the base record plus what the device's
    Dante side reports (manufacturer and model IDs, vendor, product and model names and
    versions, current and available sample rates and encodings, capability mask, clock
    flags, receive and transmit channel counts) and the network settings of up to two Dante
    interfaces. Element DEVICE_DANTE.

    Values enter only by reading an element or copying another KDanteDeviceID; there are no
    setters of single fields. The interface count is kept within the two interface slots
    (0..2) wherever it enters. Same ownership and thread rules as KDeviceID. */
class KDanteDeviceID : public KDeviceID
{
public:
    /** Interface slots 0 and 1. */
    static constexpr int kNumInterfaceSlots = 2;

    KDanteDeviceID();
    ~KDanteDeviceID() override;

    /** Base attributes, then this record's. Numbers are read unsigned where the record holds
        them so (IDs, rates, encodings, the mask); a text that is no number of its field gives
        0 with a log line, as does a list piece that is no number (an empty piece is 0). An
        interface count outside 0..2 is brought to the nearer end with a level-1 line. The
        interfaces below the count are read, the others keep their values. Always true. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The element DEVICE_DANTE, in the shape of KDeviceID::KsaveXML. */
    bool KsaveXML (juce::OutputStream& stream) override;

    /** Base attributes, then this record's in a fixed order, the interfaces in use only.
        False at the first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream) override;

    /** False for a record of another class; otherwise the base comparison, the counts, the
        six texts, rate, encoding, mask, clock flags and the interfaces in use (not the two
        IDs or the lists). */
    bool KisEqual (const KDeviceID& other) const override;

    /** The base copy; then, for a source of this class, everything but the two IDs, the
        interfaces below the copied count only. keepLocal plays no part here. */
    void KcopyFrom (const KDeviceID& source, bool keepLocal) override;

    // --- one interface, 0 or 1 (not bounded by the count); others log and give nothing ---

    // Copies, taken under the record's lock; none for another interface number.
    std::optional<KMACBytes> KgetDanteDeviceMac (int interfaceNumber) const;
    std::optional<KIPv4Bytes> KgetDanteDeviceIP (int interfaceNumber) const;
    std::optional<KIPv4Bytes> KgetDanteDeviceSubnetMask (int interfaceNumber) const;
    std::optional<KIPv4Bytes> KgetDanteDeviceGateway (int interfaceNumber) const;
    std::optional<KIPv4Bytes> KgetDanteDeviceDNS (int interfaceNumber) const;
    bool KgetDanteDeviceDHCP (int interfaceNumber) const;

    // --- read access ---

    juce::uint64 KgetManufacturerID() const { const juce::ScopedLock sl (krecordLock()); return manufacturerID; }
    juce::uint64 KgetModelID() const { const juce::ScopedLock sl (krecordLock()); return modelID; }
    juce::String KgetVendorName() const { const juce::ScopedLock sl (krecordLock()); return vendorName; }
    juce::String KgetProductType() const { const juce::ScopedLock sl (krecordLock()); return productType; }
    juce::String KgetProductVersion() const { const juce::ScopedLock sl (krecordLock()); return productVersion; }
    juce::String KgetDanteModelName() const { const juce::ScopedLock sl (krecordLock()); return danteModelName; }
    juce::String KgetSoftwareVersion() const { const juce::ScopedLock sl (krecordLock()); return softwareVersion; }
    juce::String KgetFirmwareVersion() const { const juce::ScopedLock sl (krecordLock()); return firmwareVersion; }
    juce::uint64 KgetSampleRate() const { const juce::ScopedLock sl (krecordLock()); return sampleRate; }
    std::vector<juce::uint64> KgetAvailableSampleRates() const { const juce::ScopedLock sl (krecordLock()); return availableSampleRates; }
    juce::uint64 KgetEncoding() const { const juce::ScopedLock sl (krecordLock()); return encoding; }
    std::vector<juce::uint64> KgetAvailableEncodings() const { const juce::ScopedLock sl (krecordLock()); return availableEncodings; }
    juce::uint32 KgetCapabilityMask() const { const juce::ScopedLock sl (krecordLock()); return capabilityMask; }
    bool KisClockPreferredMaster() const { const juce::ScopedLock sl (krecordLock()); return clockPreferredMaster; }
    bool KisClockSlaveOnly() const { const juce::ScopedLock sl (krecordLock()); return clockSlaveOnly; }
    juce::int32 KgetReceiveChannelCount() const { const juce::ScopedLock sl (krecordLock()); return numIn; }
    juce::int32 KgetTransmitChannelCount() const { const juce::ScopedLock sl (krecordLock()); return numOut; }
    juce::int32 KgetInterfaceCount() const { const juce::ScopedLock sl (krecordLock()); return numInterfaces; }

private:
    struct Interface
    {
        KMACBytes mac {};
        KIPv4Bytes ip {};
        KIPv4Bytes subnetMask {};
        KIPv4Bytes gateway {};
        KIPv4Bytes dns {};
        bool dhcp = false;

        bool operator== (const Interface& other) const noexcept;
    };

    /** The interface of a getter, or null with the getter's log line. */
    const Interface* kfindDanteInterface (int interfaceNumber, const char* getterName) const;

    juce::uint64 manufacturerID = 0;
    juce::uint64 modelID = 0;
    juce::String vendorName;
    juce::String productType;
    juce::String productVersion;
    juce::String danteModelName;
    juce::String softwareVersion;
    juce::String firmwareVersion;
    juce::uint64 sampleRate = 0;
    std::vector<juce::uint64> availableSampleRates;
    juce::uint64 encoding = 0;
    std::vector<juce::uint64> availableEncodings;
    juce::uint32 capabilityMask = 0;
    bool clockPreferredMaster = false;
    bool clockSlaveOnly = false;
    juce::int32 numIn = 0;
    juce::int32 numOut = 0;
    juce::int32 numInterfaces = 0;
    std::array<Interface, kNumInterfaceSlots> interfaces;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDanteDeviceID)
};
