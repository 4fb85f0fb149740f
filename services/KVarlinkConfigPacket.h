#pragma once

#include <juce_core/juce_core.h>

class KVarlinkDeviceID;

/** Typed views into the fixed-size datagrams of the IP-to-serial adapters: the 40-byte
    configuration request the console sends and the 35-byte announcement an adapter answers
    with. The views point into a buffer the caller owns; the packet holds no data of its own.
    A layout operation binds the views, the load and save operations then move fields between
    the buffer and an adapter record.

    Numbers travel little-endian; an IPv4 address a.b.c.d travels as d, c, b, a, so loading
    and saving reverse the four bytes of the record's addresses. The baud rate fills 24 bits,
    the serial parameters the byte after it. */
class KVarlinkConfigPacket
{
public:
    /** Sizes of the three datagrams. */
    static constexpr int kRequestSize = 40;
    static constexpr int kAnnouncementSize = 35;
    static constexpr int kDiscoverySize = 40;

    /** The bytes of the network block that requests and announcements share. */
    static constexpr int kNetworkBlockSize = 21;

    /** The six ASCII bytes every configuration request carries at offset 6, where an
        announcement has its version byte. The value is the console's own choice: adapters that
        want another code get it here and nowhere else. */
    static constexpr const char* kRequestCode = "KCNSL1";

    /** The discovery request: the ten digits four times over, no terminator. */
    static const juce::uint8* KgetDiscoveryPacket() noexcept;

    /** Binds the seven block views at buffer + offset and advances the offset by 21. */
    void KbindNetworkBlock (juce::uint8* buffer, int& offset);

    /** The request layout over buffer + offset (leading views at 0, 6, 33, 35, 36, block at
        12); advances the offset by 21. The buffer holds at least 40 bytes from there. */
    void KbindRequestLayout (int& offset, juce::uint8* buffer);

    /** The announcement layout over buffer + offset (leading views at 0, 6, 28, 30, 31,
        block at 7); advances the offset by 21. The buffer holds at least 35 bytes from there. */
    void KbindAnnouncementLayout (int& offset, juce::uint8* buffer);

    /** Writes the network block from the record. False, with a level-1 line and the block
        left unwritten, for a baud rate that does not fit 24 bits; nothing for null. */
    bool KloadFromDeviceID (const KVarlinkDeviceID* record);

    /** Reads the network block into the record; nothing for null. */
    void KsaveToDeviceID (KVarlinkDeviceID* record) const;

    /** Writes the whole request: MAC, the request code, adapter ID, ID type, subnet mask and
        the network block. False as KloadFromDeviceID; nothing for null. */
    bool KloadRequestFromDeviceID (const KVarlinkDeviceID* record);

    /** Reads a whole announcement into the record; nothing for null. */
    void KsaveAnnouncementToDeviceID (KVarlinkDeviceID* record) const;

private:
    juce::uint8* mac = nullptr;
    juce::uint8* codeOrVersion = nullptr;
    juce::uint8* adapterID = nullptr;
    juce::uint8* idType = nullptr;
    juce::uint8* subnetMask = nullptr;

    juce::uint8* targetIP = nullptr;
    juce::uint8* targetPort = nullptr;
    juce::uint8* adapterIP = nullptr;
    juce::uint8* devicePort = nullptr;
    juce::uint8* gateway = nullptr;
    juce::uint8* mode = nullptr;
    juce::uint8* baudAndParameters = nullptr;
};
