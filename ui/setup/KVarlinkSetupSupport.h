#pragma once

#include "discovery/KVarlinkDeviceID.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KPhysicalDevice;
class KVarlinkPhysicalDevice;

/** What the adapter's setup screens share: finding the adapter and its record, the private
    record copy that a configuration write hands to the proxy, the field checks and the
    section drawing. Message thread. */
namespace KVarlinkSetupSupport
{
    /** Message rows of the adapter screens. */
    constexpr int kInvalidAddressMessageRow = 53;
    constexpr int kSetupDoneMessageRow = 54;
    constexpr int kSetupFailedMessageRow = 55;

    /** "Ethernet Port", a caption of the network and serial screens. */
    constexpr int kEthernetPortRow = 612;

    /** The device when it is an adapter, else null. */
    KVarlinkPhysicalDevice* KasAdapter (KPhysicalDevice* device);

    /** The adapter record of the device's proxy; null without one. */
    KVarlinkDeviceID* KgetAdapterRecord (KPhysicalDevice* device);

    /** A new record holding a copy of the device's adapter record; null without one. */
    KVarlinkDeviceID::Ptr KcopyAdapterRecord (KPhysicalDevice* device);

    /** The decimal number the text starts with (0 without leading digits); true when it lies
        in 1..65535. */
    bool KreadPortText (const juce::String& text, juce::uint16& port);

    /** The 32-bit form the record's target setter takes: the first dotted number lowest. */
    juce::uint32 KtargetIPValue (const KIPv4Bytes& address);

    /** Hands the edited record (null: none) to the adapter as its new configuration and tells
        the user: "Device IP setup successful." when the adapter took the command, its failure
        text without an adapter proxy or record. Answers whether it was taken. */
    bool KsendConfiguration (KPhysicalDevice* device, KVarlinkDeviceID* record);

    /** Warns "Invalid IP address format. Please retry." */
    void KwarnInvalidAddress();

    /** A section frame of the given height with its title, at the screen's section width. */
    void KdrawSection (juce::Graphics& g, const juce::Component& screen, int top, int height, const juce::String& title);

    /** A caption at a row offset of a section. */
    void KdrawRowCaption (juce::Graphics& g, int top, int offset, const juce::String& text);

    /** The bounds of a row's field or value. */
    juce::Rectangle<int> KfieldBounds (const juce::Component& screen, int top, int offset);
}
