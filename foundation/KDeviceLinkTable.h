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

    bool KisChannel (juce::uint64 device, int onSide, juce::uint8 onChannel) const noexcept
    {
        return deviceID == device && side == onSide && channel == onChannel;
    }

    bool KisInGroup (juce::uint64 device, int onSide, int group) const noexcept
    {
        return deviceID == device && side == onSide && linkGroup == group;
    }

    juce::uint64 deviceID = 0;
    int side = 0;
    int linkGroup = -1;
    juce::uint8 channel = 0;
};

/** The process-wide table of linked processor channels: channels of one device and side
    that share a link group take the same value when one of them is set. Records are kept in
    the order they were added; every query works on the first matching record. A cleared link
    keeps its record with group -1.

    Only the table itself is here; the console's loading and saving of its file come with the
    application shell. Message thread. */
class KDeviceLinkTable
{
public:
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

private:
    juce::OwnedArray<KDeviceLink> links;
};
