#pragma once

#include "foundation/KNetworkAddress.h"

#include <juce_core/juce_core.h>

#include <map>

/** What one device on the network reports about itself (device ID, names, firmware
    version, MAC, IP configuration, preset hashes) plus a little console-side status (status
    word, status flags, progress). The base of one identity class per device family; each
    family writes the same element shape under its own element name, base attributes first.

    Records are owned by value or unique_ptr by whoever holds them (a reply parser, a proxy,
    a discovered device, the settings). A proxy's record is shared between threads: the
    service threads copy fresh reports into it while proxy threads and the message thread read
    and write its fields. So every field, the families' included, is read and written under
    the record's one lock, and readers get copies (texts, addresses, tables), never references
    into the record that a copy could free under them.

    Invariant: after any change of IP or mask through the setters or the reader, the
    broadcast bytes are (IP AND mask) OR (NOT mask) byte by byte and the broadcast text is
    their dotted form; the IP text is the dotted form of the IP bytes. */
class KDeviceID
{
public:
    /** Preset numbers that can carry a hash: 0 .. kNumPresetHashes - 1. */
    static constexpr int kNumPresetHashes = 200;

    /** Status-flag bit meaning that an operation with progress is running. */
    static constexpr juce::uint32 kProgressFlag = 0x1;

    KDeviceID();
    virtual ~KDeviceID();

    // --- XML (known-device file, system-device file) ---

    /** Reads the record from an element through KloadXMLAttribute. Always true. */
    virtual bool KloadXML (const juce::XmlElement& element);

    /** Reads this class's attributes; the tag name plays no part. Every attribute field is
        overwritten: a missing attribute gives its reading default (DHCP false, zero
        addresses, empty texts), a bad MAC or IP text gives zero bytes, a missing or empty
        preset-hash attribute removes that entry, an ID that is no whole unsigned 64-bit
        number gives 0 with a log line. Then the IP text and the broadcast address are
        recomputed. Status and progress are kept. Always true. */
    virtual bool KloadXMLAttribute (const juce::XmlElement& element);

    /** Writes the whole element: LF, start tag, the attributes, end of the start tag, LF, end
        tag. False at the first failed write; what was written stays in the stream. */
    virtual bool KsaveXML (juce::OutputStream& stream);

    /** Writes this class's attributes, each as a blank, the name, "=" and the quoted value,
        in a fixed order. False at the first failed write. */
    virtual bool KsaveXMLAttribute (juce::OutputStream& stream);

    // --- comparing and copying reported information ---

    /** True when device ID, name, model name, version, MAC, IP, gateway, subnet mask and
        DHCP are equal (texts case-sensitive). Preset hashes, status and progress do not
        count. Family overrides also require the other record to be of their class. */
    virtual bool KisEqual (const KDeviceID& other) const;

    /** Copies device ID, names, version, IP and broadcast texts, MAC, IP, gateway, subnet
        mask, broadcast bytes and DHCP; with keepLocal false also replaces the preset hashes
        by the source's. Status and progress are never copied. */
    virtual void KcopyFrom (const KDeviceID& source, bool keepLocal);

    /** The firmware version text. */
    virtual juce::String KgetVersion() const;

    // --- addresses ---

    /** Recomputes the broadcast bytes from IP and subnet mask and their dotted text. */
    void KupdateBroadcastAddress();

    /** Stores the IP bytes and their dotted text, then updates the broadcast address. */
    void KsetIPAddress (const KIPv4Bytes& address);

    /** Stores the mask, then updates the broadcast address. */
    void KsetSubnetMask (const KIPv4Bytes& mask);

    /** Stores the gateway only. */
    void KsetGateway (const KIPv4Bytes& gateway);

    // --- preset hashes ---

    /** Stores the hash under the number, replacing an earlier one; numbers of
        kNumPresetHashes and above are ignored. */
    void KsetPresetHash (juce::uint16 presetNumber, const juce::String& hash);

    /** The stored hash, or the empty text when the number has none. */
    juce::String KgetPresetHash (juce::int16 presetNumber) const;

    /** Replaces the whole table at once (numbers of kNumPresetHashes and above are left
        out), so that a reader on another thread never sees it half refilled. */
    void KsetPresetHashes (std::map<juce::uint16, juce::String> hashes);

    /** Forgets every stored hash. */
    void KclearPresetHashes() { const juce::ScopedLock sl (krecordLock()); presetHashes.clear(); }

    /** Every stored hash by preset number, ascending. */
    std::map<juce::uint16, juce::String> KgetPresetHashes() const { const juce::ScopedLock sl (krecordLock()); return presetHashes; }

    // --- console-side status ---

    /** Sets the progress flag and stores text and fraction (0.0 to 1.0). */
    void KsetProgress (const juce::String& text, double fraction);

    /** Clears the progress flag, the fraction and the text. */
    void KclearProgress();

    void KsetStatus (juce::uint32 status) { const juce::ScopedLock sl (krecordLock()); statusWord = status; }

    /** With on true: when no bit of the mask is set, sets the mask's bits and gives true;
        else false and no change. With on false: when any bit of the mask is set, clears the
        mask's bits and gives true; else false. */
    bool KsetStatusFlags (juce::uint32 mask, bool on);

    // --- plain getters and setters ---

    juce::uint64 KgetDeviceID() const { const juce::ScopedLock sl (krecordLock()); return deviceID; }
    juce::String KgetDeviceName() const { const juce::ScopedLock sl (krecordLock()); return name; }
    juce::String KgetModelName() const { const juce::ScopedLock sl (krecordLock()); return modelName; }
    juce::String KgetIPText() const { const juce::ScopedLock sl (krecordLock()); return ipText; }
    juce::String KgetBroadcastText() const { const juce::ScopedLock sl (krecordLock()); return broadcastText; }
    KMACBytes KgetMAC() const { const juce::ScopedLock sl (krecordLock()); return mac; }
    KIPv4Bytes KgetIPAddress() const { const juce::ScopedLock sl (krecordLock()); return ip; }
    KIPv4Bytes KgetGateway() const { const juce::ScopedLock sl (krecordLock()); return gateway; }
    KIPv4Bytes KgetSubnetMask() const { const juce::ScopedLock sl (krecordLock()); return subnetMask; }
    KIPv4Bytes KgetBroadcastAddress() const { const juce::ScopedLock sl (krecordLock()); return broadcast; }
    juce::uint8 KgetDHCP() const { const juce::ScopedLock sl (krecordLock()); return dhcp; }
    juce::uint32 KgetStatus() const { const juce::ScopedLock sl (krecordLock()); return statusWord; }
    juce::uint32 KgetStatusFlags() const { const juce::ScopedLock sl (krecordLock()); return statusFlags; }
    juce::String KgetProgressText() const { const juce::ScopedLock sl (krecordLock()); return progressText; }
    double KgetProgressFraction() const { const juce::ScopedLock sl (krecordLock()); return progressFraction; }

    /** For the code that fills a record from a reply or imposes the console's own MAC:
        the device ID of the processor families is the MAC read as a 48-bit number. */
    void KsetDeviceID (juce::uint64 id) { const juce::ScopedLock sl (krecordLock()); deviceID = id; }
    void KsetName (const juce::String& text) { const juce::ScopedLock sl (krecordLock()); name = text; }
    void KsetModelName (const juce::String& text) { const juce::ScopedLock sl (krecordLock()); modelName = text; }
    void KsetVersion (const juce::String& text) { const juce::ScopedLock sl (krecordLock()); version = text; }
    void KsetMAC (const KMACBytes& address) { const juce::ScopedLock sl (krecordLock()); mac = address; }
    void KsetDHCP (juce::uint8 on) { const juce::ScopedLock sl (krecordLock()); dhcp = on; }

protected:
    /** The record's lock, which guards every field of the record, the families' included.
        Re-entrant, so that a family's operation may call the base's. */
    juce::CriticalSection& krecordLock() const noexcept { return recordLock; }

    /** Holds the locks of this record and another for an operation that reads both (compare,
        copy): taken in address order, so that two threads working on one pair of records in
        opposite directions cannot block each other. */
    class KPairLock
    {
    public:
        KPairLock (const KDeviceID& a, const KDeviceID& b) noexcept
            : first (&a < &b ? a.recordLock : b.recordLock), second (&a < &b ? b.recordLock : a.recordLock)
        {
            first.enter();
            second.enter();
        }

        ~KPairLock()
        {
            second.exit();
            first.exit();
        }

    private:
        juce::CriticalSection& first;
        juce::CriticalSection& second;
        JUCE_DECLARE_NON_COPYABLE (KPairLock)
    };

    /** Writes LF, "<" and the element name, the attributes through KsaveXMLAttribute, then
        ">", LF and the end tag; the shape of every family's element. */
    bool ksaveXMLElement (juce::OutputStream& stream, const char* elementName);

    /** Writes one attribute as a single piece: blank, name, "=", quoted value (as given:
        the caller escapes texts). */
    static bool kwriteAttribute (juce::OutputStream& stream, const char* attributeName, const juce::String& value);

    /** Writes attributes in turn as kwriteAttribute does; after the first failed write it
        writes nothing more, so only a prefix of the element reaches the stream. */
    class KAttributeWriter
    {
    public:
        explicit KAttributeWriter (juce::OutputStream& target) noexcept : stream (target) {}

        void Kwrite (const juce::String& attributeName, const juce::String& value);

        /** The text escaped, and only when it is not empty. */
        void KwriteText (const juce::String& attributeName, const juce::String& text);

        /** False once a write failed. */
        bool KallWritten() const noexcept { return written; }

    private:
        juce::OutputStream& stream;
        bool written = true;
    };

    /** Reads a dotted IPv4 attribute; missing or bad gives 0.0.0.0. */
    static KIPv4Bytes kreadIPAttribute (const juce::XmlElement& element, const char* attributeName);

    /** Reads a MAC attribute (pairs separated by "-" or ":"); missing or bad gives zeros. */
    static KMACBytes kreadMACAttribute (const juce::XmlElement& element, const char* attributeName);

    /** The flags written as "TRUE"/"FALSE": only that exact "TRUE" reads as set. */
    static bool kreadFlagAttribute (const juce::XmlElement& element, const char* attributeName);

    static juce::String kdottedText (const KIPv4Bytes& bytes);
    static juce::String kmacText (const KMACBytes& bytes);
    static juce::String kflagText (bool on);

private:
    mutable juce::CriticalSection recordLock;

    juce::uint64 deviceID = 0;
    juce::String name;
    juce::String modelName;
    juce::String version;
    juce::String ipText;
    juce::String broadcastText;
    KMACBytes mac {};
    KIPv4Bytes ip {};
    KIPv4Bytes gateway {};
    KIPv4Bytes subnetMask {};
    KIPv4Bytes broadcast {};
    juce::uint8 dhcp = 1;
    std::map<juce::uint16, juce::String> presetHashes;
    juce::uint32 statusWord = 0;
    juce::uint32 statusFlags = 0;
    juce::String progressText;
    double progressFraction = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceID)
};
