#pragma once

#include <juce_core/juce_core.h>

/** The computer's own IPv4 addresses and checks of device network settings. Addresses in
    bytes are 4 bytes, most significant first, owned by the caller. No shared state; any
    thread. */
namespace KUtility
{
    /** Rows of the dialog message table for refused network settings. */
    inline constexpr int kMessageZeroAddress = 351;
    inline constexpr int kMessageGatewayOutsideSegment = 352;

    /** Replaces the list with the dotted texts of the computer's IPv4 addresses in the
        framework's order, leaving out the loopback and unspecified addresses and every
        multicast address. Empty when the computer has no usable interface. */
    void KgetLocalIPAddressList (juce::StringArray& addresses);

    /** The same over a given list of IPv4 addresses in place of the computer's, so that the
        choice can be made over any set of interfaces. */
    void KgetLocalIPAddressList (juce::StringArray& addresses, const juce::Array<juce::IPAddress>& found);

    /** True when a and b agree in every bit that is set in the mask, byte by byte. A null
        pointer counts as 0.0.0.0. */
    bool KisSameMaskedAddress (const juce::uint8* a, const juce::uint8* b, const juce::uint8* mask);

    /** True when the address lies, under the mask, in the subnet of at least one listed
        address; a listed text that is no address counts as 0.0.0.0. False for an empty
        list. */
    bool KisAddressInLocalSubnet (const juce::uint8* address, const juce::StringArray& addresses, const juce::uint8* mask);

    /** True when a configuration may be sent: always with DHCP; otherwise when none of
        address, gateway and mask is 0.0.0.0 and address and gateway share their masked
        bytes. On false, message is set to the localised text to show (rows 351 and 352); on
        true it is left alone. The mask is not checked for being a valid mask. A null
        pointer counts as 0.0.0.0. */
    bool KvalidateNetworkSettings (const juce::uint8* address, const juce::uint8* gateway, const juce::uint8* mask,
                                   bool dhcp, juce::String& message);
}
