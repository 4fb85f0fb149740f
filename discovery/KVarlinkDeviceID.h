#pragma once

#include "discovery/KDeviceID.h"

/** Identity record of an IP-to-serial adapter: the base record plus the adapter's serial and
    forwarding settings. Element DEVICE_VARLINK.

    Shared by reference count: the setup screens hand a record to the adapter proxy as a
    remote-command argument while others still hold it. Always keep it in a
    KVarlinkDeviceID::Ptr; the destructor is not public, so neither a local record nor a
    unique_ptr can take it. Same thread rules as KDeviceID. */
class KVarlinkDeviceID : public KDeviceID, public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KVarlinkDeviceID>;

    /** Name and model name "ETH-232", DHCP off, mode 2, 115200 baud, serial parameters 3. */
    KVarlinkDeviceID();

    /** Base attributes, then the adapter's; a number that does not fit its field gives 0 with
        a log line, a bad target IP 0.0.0.0. The version text is left as it was. Always true. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The element DEVICE_VARLINK, in the shape of KDeviceID::KsaveXML. */
    bool KsaveXML (juce::OutputStream& stream) override;

    /** Base attributes, then the nine adapter attributes, always. False at the first failed
        write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream) override;

    /** False for a record of another class; otherwise the base comparison and the adapter's
        numbers and target address (not the two texts). */
    bool KisEqual (const KDeviceID& other) const override;

    /** The base copy; then, for a source of this class, every adapter field. */
    void KcopyFrom (const KDeviceID& source, bool keepLocal) override;

    /** The adapter's version text ("major.minor"), not the base VERSION. */
    juce::String KgetVersion() const override { const juce::ScopedLock sl (krecordLock()); return versionText; }

    /** Stores the version byte and its text: the high nibble, ".", the low nibble, both in
        decimal (26 gives "1.10"). */
    void KsetVarlinkVersion (juce::uint8 version);
    juce::uint8 KgetVarlinkVersion() const { const juce::ScopedLock sl (krecordLock()); return versionByte; }

    /** Stores the target address given as a 32-bit value whose lowest byte is the first
        dotted number, and its dotted text. */
    void KsetTargetIP (juce::uint32 address);
    KIPv4Bytes KgetTargetIP() const { const juce::ScopedLock sl (krecordLock()); return targetIP; }
    juce::String KgetTargetIPText() const { const juce::ScopedLock sl (krecordLock()); return targetIPText; }

    void KsetTargetPort (juce::uint16 port) { const juce::ScopedLock sl (krecordLock()); targetPort = port; }
    juce::uint16 KgetTargetPort() const { const juce::ScopedLock sl (krecordLock()); return targetPort; }
    void KsetDevicePort (juce::uint16 port) { const juce::ScopedLock sl (krecordLock()); devicePort = port; }
    juce::uint16 KgetDevicePort() const { const juce::ScopedLock sl (krecordLock()); return devicePort; }
    void KsetVarlinkMode (juce::uint8 code) { const juce::ScopedLock sl (krecordLock()); mode = code; }
    juce::uint8 KgetVarlinkMode() const { const juce::ScopedLock sl (krecordLock()); return mode; }
    void KsetBaudRate (juce::uint32 rate) { const juce::ScopedLock sl (krecordLock()); baudRate = rate; }
    juce::uint32 KgetBaudRate() const { const juce::ScopedLock sl (krecordLock()); return baudRate; }
    void KsetVarlinkParameters (juce::uint8 parameters) { const juce::ScopedLock sl (krecordLock()); serialParameters = parameters; }
    juce::uint8 KgetVarlinkParameters() const { const juce::ScopedLock sl (krecordLock()); return serialParameters; }
    void KsetVarlinkID (juce::uint16 id) { const juce::ScopedLock sl (krecordLock()); adapterID = id; }
    juce::uint16 KgetVarlinkID() const { const juce::ScopedLock sl (krecordLock()); return adapterID; }
    void KsetVarlinkIDType (juce::uint8 type) { const juce::ScopedLock sl (krecordLock()); idType = type; }
    juce::uint8 KgetVarlinkIDType() const { const juce::ScopedLock sl (krecordLock()); return idType; }

protected:
    /** Deleted by its last Ptr only (which deletes through the framework's policy). */
    ~KVarlinkDeviceID() override;
    friend struct juce::ContainerDeletePolicy<KVarlinkDeviceID>;

private:
    juce::uint8 versionByte = 0;
    juce::String versionText;
    juce::String targetIPText;
    KIPv4Bytes targetIP {};
    juce::uint16 targetPort = 0;
    juce::uint16 devicePort = 0;
    juce::uint8 mode = 2;
    juce::uint32 baudRate = 115200;
    juce::uint8 serialParameters = 3;
    juce::uint16 adapterID = 0;
    juce::uint8 idType = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVarlinkDeviceID)
};
