#pragma once

#include <juce_core/juce_core.h>

/** One link record: a channel of one side (0 inputs, 1 outputs) of a processor and the link
    group it belongs to (-1: not linked). */
struct KDeviceLink
{
    KDeviceLink (juce::uint64 deviceID, int side, int linkGroup, juce::uint8 channel) noexcept
        : deviceID (deviceID), side (side), linkGroup (linkGroup), channel (channel)
    {
    }

    juce::uint8 KgetChannel() const noexcept { return channel; }
    int KgetLinkGroup() const noexcept { return linkGroup; }
    void KsetLinkGroup (int group) noexcept { linkGroup = group; }
    void KclearLink() noexcept { linkGroup = -1; }

    bool KisChannel (juce::uint64 device, int onSide, juce::uint8 onChannel) const noexcept
    {
        return deviceID == device && side == onSide && channel == onChannel;
    }

    bool KisInGroup (juce::uint64 device, int onSide, int group) const noexcept
    {
        return deviceID == device && side == onSide && linkGroup == group;
    }

    /** Writes the record's DEVICE element after a line feed: its start tag with the four
        attributes, a line feed and its end tag. False at the first write that fails; nothing
        after it is written. */
    bool KwriteXML (juce::OutputStream& stream) const;

    /** Writes ` ID="…" IO="…" CH="…" LINK_CH="…"` in decimal; false at the first failed write. */
    bool KwriteXMLAttributes (juce::OutputStream& stream) const;

    juce::uint64 deviceID = 0;
    int side = 0;
    int linkGroup = -1;
    juce::uint8 channel = 0;
};

/** The process-wide table of linked processor channels: channels of one device and side
    that share a link group take the same value when one of them is set. Records are kept in
    the order they were added; every query works on the first matching record. A cleared link
    keeps its record with group -1 and is left out of the file.

    The console loads "DeviceLinks.xml" from the application data folder once at its
    construction and saves it at its destruction. Message thread; no lock. */
class KDeviceLinkTable
{
public:
    KDeviceLinkTable() = default;

    /** The table, made empty on first use. */
    static KDeviceLinkTable* KgetInstance();

    /** Deletes the table and its records; the next KgetInstance makes an empty one. */
    static void KdeleteInstance();

    /** The link group of the first record of (device, side, channel); -1 when there is none. */
    int KfindLink (juce::uint64 deviceID, int side, juce::uint8 channel) const;

    /** The first record of (device, side, channel) takes the group; without one a record is
        appended. */
    void KsetLink (juce::uint64 deviceID, int side, int linkGroup, juce::uint8 channel);

    /** The first record of (device, side, channel) becomes unlinked (group -1). */
    void KremoveLink (juce::uint64 deviceID, int side, juce::uint8 channel);

    /** How many records of the device and side are in the group. */
    int KcountLinkedChannels (juce::uint64 deviceID, int side, int linkGroup) const;

    /** The channel of the n-th record (from 0, in table order) of the group; 0 when there is
        no such record. */
    juce::uint8 KgetLinkedChannel (juce::uint64 deviceID, int side, int linkGroup, int n) const;

    /** Writes "DeviceLinks.xml" into the application data folder through a temporary file of
        its own: the envelope of type 16 around a DEVICE_LINKS element with one
        DEVICE element per linked record, in table order. True only when every byte was
        written and the file moved into place; on any failure the previous file stays as it
        was. Logs nothing. */
    bool KsaveDeviceLinksXML() const;

    /** Appends the records of "DeviceLinks.xml" in the application data folder (see
        KreadDeviceLinks); a missing or empty file adds nothing. A file that does not parse
        adds nothing, and one whose reading ended at an unlinked record adds the records
        before it: either is first kept beside it as "DeviceLinks.xml.refused" (numbered
        after the first), with one log line, so that the save at exit cannot write over the
        only copy of the user's links. */
    void KloadDeviceLinksXML();

    /** The content of the file between envelope header and footer; false at the first failed
        write. */
    bool KwriteDeviceLinks (juce::OutputStream& stream) const;

    /** Appends the records of a parsed file: every DEVICE in every DEVICE_LINKS under the root
        (element names in any letter case), in document order, without a test for keys
        already present. The first record without a link group of 0 or more ends the reading;
        the records before it stay. False when such a record ended it. */
    bool KreadDeviceLinks (const juce::XmlElement& root);

    /** How many records the table holds, cleared ones included. */
    int KgetNumRecords() const noexcept { return links.size(); }

private:
    juce::OwnedArray<KDeviceLink> links;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceLinkTable)
};
