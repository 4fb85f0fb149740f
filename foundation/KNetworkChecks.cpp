/*
 * Picks the computer's usable IPv4 addresses and compares addresses under a subnet mask.
 * KisSameMaskedAddress does the comparing for both the subnet search and the settings check. The
 * list function without a given list only gathers addresses and leaves the filtering to its
 * overload.
 */
#include "foundation/KNetworkChecks.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KNetworkAddress.h"

namespace
{
    // The range is the one whose top four bits are 1110, so the first byte alone decides.
    bool isMulticast (juce::uint8 firstByte) { return firstByte >= 224 && firstByte <= 239; }

    bool isUnusableLocalAddress (const juce::String& text)
    {
        for (const auto* unusable : KUtility::kUnusableLocalAddresses)
            if (text == unusable)
                return true;
        return false;
    }

    bool isZeroAddress (const juce::uint8* bytes)
    {
        return bytes == nullptr || (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0);
    }
}

namespace KUtility
{
    bool KisSameMaskedAddress (const juce::uint8* a, const juce::uint8* b, const juce::uint8* mask)
    {
        // Zeros stand in for a null pointer. A null or all-zero mask therefore clears every bit
        // and makes any two addresses agree.
        static constexpr juce::uint8 zero[4] = {};
        const auto* first = a != nullptr ? a : zero;
        const auto* second = b != nullptr ? b : zero;
        const auto* bits = mask != nullptr ? mask : zero;

        for (int k = 0; k < 4; ++k)
            if ((first[k] & bits[k]) != (second[k] & bits[k]))
                return false;
        return true;
    }

    void KgetLocalIPAddressList (juce::StringArray& addresses)
    {
        juce::Array<juce::IPAddress> found;
        juce::IPAddress::findAllAddresses (found, false);
        KgetLocalIPAddressList (addresses, found);
    }

    void KgetLocalIPAddressList (juce::StringArray& addresses, const juce::Array<juce::IPAddress>& found)
    {
        addresses.clear();

        for (const auto& ip : found)
        {
            const auto text = ip.toString();
            if (isUnusableLocalAddress (text))
                continue;

            // A text that cannot be read leaves zeros here, so it does not count as multicast and
            // stays in the list.
            juce::uint8 bytes[4] = {};
            KconvertIPTextToBytes (text, bytes);
            if (isMulticast (bytes[0]))
                continue;

            addresses.add (text);
        }
    }

    bool KisAddressInLocalSubnet (const juce::uint8* address, const juce::StringArray& addresses, const juce::uint8* mask)
    {
        // The assertion is silent in release builds; the return then keeps a null mask from
        // matching every listed address.
        if (address == nullptr || mask == nullptr)
        {
            jassertfalse; // both must point to four bytes
            return false;
        }

        for (const auto& text : addresses)
        {
            juce::uint8 listed[4] = {};
            KconvertIPTextToBytes (text, listed);

            if (KisSameMaskedAddress (address, listed, mask))
                return true;
        }

        return false;
    }

    bool KvalidateNetworkSettings (const juce::uint8* address, const juce::uint8* gateway, const juce::uint8* mask,
                                   bool dhcp, juce::String& message)
    {
        if (dhcp)
            return true;

        // This must come before the segment test, which a zero mask would always pass.
        if (isZeroAddress (address) || isZeroAddress (gateway) || isZeroAddress (mask))
        {
            message = KgetLocalizedMessageText (kMessageZeroAddress);
            return false;
        }

        if (! KisSameMaskedAddress (address, gateway, mask))
        {
            message = KgetLocalizedMessageText (kMessageGatewayOutsideSegment);
            return false;
        }

        return true;
    }
}
