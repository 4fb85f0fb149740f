/*
 * Checks the rules for static network settings, the comparison of addresses under a mask, the
 * search for a local address in the same subnet, and the list of this machine's usable addresses.
 * Addresses and masks are written as four bytes in tables, with the expected answer beside them.
 * The list is tested twice: first with interfaces given by the test, where the exact result is
 * known, then with the real ones, where only properties that hold on any machine can be stated.
 */
#include "foundation/KLocalizedText.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KNetworkChecks.h"
#include "tests/support/KGTestJuce.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
    using Bytes = std::array<juce::uint8, 4>;

    // Builds the label for a failing case without the converters of KNetworkAddress, so the trace
    // does not depend on them. std::to_string takes each byte as an int and prints its number, not
    // a character.
    std::string dotted (const Bytes& b)
    {
        return std::to_string (b[0]) + "." + std::to_string (b[1]) + "." + std::to_string (b[2]) + "." + std::to_string (b[3]);
    }
}

TEST (NetworkChecks, StaticConfigurationIsCheckedForZeroesAndSegment)
{
    // messageRow is the number of the localized text expected on refusal; 0 means that the
    // settings are accepted.
    struct Case { Bytes address, gateway, mask; bool dhcp; int messageRow; };
    const Case cases[] = {
        { { 192, 168, 1, 10 }, { 192, 168, 1, 1 }, { 255, 255, 255, 0 }, false, 0 },
        { { 192, 168, 1, 10 }, { 192, 168, 2, 1 }, { 255, 255, 255, 0 }, false, 352 },
        { { 192, 168, 1, 10 }, { 192, 168, 2, 1 }, { 255, 255, 0, 0 }, false, 0 },
        { { 192, 168, 1, 10 }, { 192, 168, 1, 1 }, { 0, 0, 0, 0 }, false, 351 },
        { { 0, 0, 0, 0 }, { 192, 168, 1, 1 }, { 255, 255, 255, 0 }, false, 351 },
        { { 192, 168, 1, 10 }, { 0, 0, 0, 0 }, { 255, 255, 255, 0 }, false, 351 },
        { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, true, 0 },
        { { 192, 168, 1, 10 }, { 10, 0, 0, 1 }, { 255, 255, 255, 0 }, true, 0 },
        // the mask is not checked for being a mask; all ones demands equal addresses
        { { 10, 0, 0, 5 }, { 10, 0, 0, 5 }, { 255, 255, 255, 255 }, false, 0 },
        { { 10, 0, 0, 5 }, { 10, 0, 0, 6 }, { 255, 255, 255, 255 }, false, 352 },
        { { 10, 0, 0, 5 }, { 10, 0, 0, 6 }, { 0, 0, 0, 1 }, false, 352 },
        { { 10, 0, 0, 5 }, { 10, 0, 0, 7 }, { 0, 0, 0, 1 }, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (dotted (c.address) + " via " + dotted (c.gateway) + " / " + dotted (c.mask) + (c.dhcp ? " DHCP" : ""));
        // Not empty at the start, so that an accepted configuration which clears or changes the
        // message is noticed.
        juce::String message ("untouched");
        const bool ok = KUtility::KvalidateNetworkSettings (c.address.data(), c.gateway.data(), c.mask.data(), c.dhcp, message);

        EXPECT_EQ (c.messageRow == 0, ok);
        EXPECT_EQ (c.messageRow == 0 ? juce::String ("untouched") : KUtility::KgetLocalizedMessageText (c.messageRow), message);
    }

    // The loop compares with whatever the text table returns for a row. These literals tie the two
    // row numbers to their wording, so a shifted table fails here.
    EXPECT_EQ ("IP or gateway or subnet mask address cannot be 0.0.0.0. Please fix the issue and try again.",
               KUtility::KgetLocalizedMessageText (351));
    EXPECT_EQ ("IP and gateway need to be on the same network segment. Please fix the issue and try again.",
               KUtility::KgetLocalizedMessageText (352));
}

// Two addresses agree when no bit that is set in the mask differs. 5 and 7 differ in the bit of
// value 2: the mask 1 does not see it, the mask 2 does. 0x0f and 0x1f differ in 0x10, which the
// mask 0x0f leaves out.
TEST (NetworkChecks, MaskedAddressesAgreeInEveryMaskedBit)
{
    struct Case { Bytes a, b, mask; bool same; };
    const Case cases[] = {
        { { 192, 168, 1, 10 }, { 192, 168, 1, 1 }, { 255, 255, 255, 0 }, true },
        { { 192, 168, 1, 10 }, { 192, 168, 2, 1 }, { 255, 255, 255, 0 }, false },
        { { 192, 168, 1, 10 }, { 192, 168, 2, 1 }, { 255, 255, 0, 0 }, true },
        { { 1, 2, 3, 4 }, { 9, 8, 7, 6 }, { 0, 0, 0, 0 }, true },
        { { 10, 0, 0, 5 }, { 10, 0, 0, 5 }, { 255, 255, 255, 255 }, true },
        { { 10, 0, 0, 5 }, { 10, 0, 0, 4 }, { 255, 255, 255, 255 }, false },
        // bit by bit, in any byte, whether or not the mask is a prefix
        { { 10, 0, 0, 5 }, { 10, 0, 0, 7 }, { 0, 0, 0, 1 }, true },
        { { 10, 0, 0, 5 }, { 10, 0, 0, 7 }, { 0, 0, 0, 2 }, false },
        { { 0x80, 0, 0, 0 }, { 0x00, 0, 0, 0 }, { 0x80, 0, 0, 0 }, false },
        { { 0x80, 0, 0, 0 }, { 0x00, 0, 0, 0 }, { 0x7f, 255, 255, 255 }, true },
        { { 1, 2, 3, 0x0f }, { 1, 2, 3, 0x1f }, { 255, 0, 255, 0x0f }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (dotted (c.a) + " and " + dotted (c.b) + " / " + dotted (c.mask));
        EXPECT_EQ (c.same, KUtility::KisSameMaskedAddress (c.a.data(), c.b.data(), c.mask.data()));
        EXPECT_EQ (c.same, KUtility::KisSameMaskedAddress (c.b.data(), c.a.data(), c.mask.data())) << "either order";
    }

    // A missing address counts as 0.0.0.0.
    const Bytes address { 0, 0, 1, 9 }, mask { 255, 255, 0, 0 };
    EXPECT_TRUE (KUtility::KisSameMaskedAddress (address.data(), nullptr, mask.data()));
    EXPECT_TRUE (KUtility::KisSameMaskedAddress (address.data(), nullptr, nullptr)) << "no mask compares no bit";
    // The 1 lies in a masked byte, so the missing address no longer matches. The temporary array
    // lives until the end of the whole expression, so its pointer stays valid during the call.
    EXPECT_FALSE (KUtility::KisSameMaskedAddress (Bytes { 1, 0, 0, 0 }.data(), nullptr, mask.data()));
}

TEST (NetworkChecks, SubnetMembershipUnderTheMask)
{
    const juce::StringArray list { "10.0.0.7", "192.168.1.20" };

    struct Case { Bytes address; juce::StringArray addresses; Bytes mask; bool inSubnet; };
    const Case cases[] = {
        { { 192, 168, 1, 99 }, list, { 255, 255, 255, 0 }, true },
        { { 10, 0, 200, 1 }, list, { 255, 255, 0, 0 }, true },
        { { 10, 0, 200, 1 }, list, { 255, 255, 255, 0 }, false },
        { { 172, 16, 0, 1 }, list, { 255, 0, 0, 0 }, false },
        { { 172, 16, 0, 1 }, list, { 0, 0, 0, 0 }, true },
        { { 192, 168, 1, 20 }, list, { 255, 255, 255, 255 }, true },
        { { 192, 168, 1, 21 }, list, { 255, 255, 255, 255 }, false },
        { { 1, 2, 3, 4 }, {}, { 0, 0, 0, 0 }, false },
        // a text that is no address counts as 0.0.0.0
        { { 0, 0, 0, 9 }, { "not an address" }, { 255, 255, 255, 0 }, true },
        { { 0, 0, 1, 9 }, { "not an address" }, { 255, 255, 255, 0 }, false },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE ("case " + std::to_string (i));
        const auto& c = cases[i];
        EXPECT_EQ (c.inSubnet, KUtility::KisAddressInLocalSubnet (c.address.data(), c.addresses, c.mask.data()));
    }
}

// The interfaces are passed in, so the result does not depend on the machine. The addresses kept
// must stay in the order in which they were found.
TEST (NetworkChecks, LocalAddressListLeavesOutLoopbackUnspecifiedAndMulticast)
{
    struct Case { const char* interfaces; juce::StringArray expected; };
    const Case cases[] = {
        { "", {} },
        // a computer whose only interface is the loopback has no usable address
        { "127.0.0.1", {} },
        { "127.0.0.1 0.0.0.0", {} },
        { "127.0.0.1 192.168.1.20 10.0.0.5", { "192.168.1.20", "10.0.0.5" } },
        // multicast is 224.0.0.0 to 239.255.255.255; the neighbours of that block are kept
        { "224.0.0.1 239.255.255.255 192.168.1.20", { "192.168.1.20" } },
        { "223.255.255.255 240.0.0.1", { "223.255.255.255", "240.0.0.1" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.interfaces);
        juce::Array<juce::IPAddress> found;
        for (const auto& text : juce::StringArray::fromTokens (c.interfaces, " ", ""))
            found.add (juce::IPAddress (text));

        // The list starts with an entry of its own, because the call has to replace the contents
        // and not add to them; this matters most where no address is expected.
        juce::StringArray addresses { "stale entry" };
        KUtility::KgetLocalIPAddressList (addresses, found);
        EXPECT_EQ (c.expected, addresses);
    }
}

// Reads the real interfaces. On a machine without a usable one the list is empty, the loop does
// not run and the test still passes.
TEST (NetworkChecks, LocalAddressListHoldsOnlyUsableIPv4Texts)
{
    juce::StringArray addresses { "stale entry" };
    KUtility::KgetLocalIPAddressList (addresses);

    // Whatever this machine's interfaces are, the list holds dotted IPv4 texts other than
    // the loopback, unspecified and multicast addresses.
    EXPECT_FALSE (addresses.contains ("stale entry"));
    for (const auto& text : addresses)
    {
        SCOPED_TRACE (text.toStdString());
        juce::uint8 bytes[4] = {};
        // An IPv6 text would fail here, as the converter takes four decimal numbers only. It also
        // fills the bytes that the multicast check below reads.
        EXPECT_TRUE (KUtility::KconvertIPTextToBytes (text, bytes));
        EXPECT_NE ("127.0.0.1", text);
        EXPECT_NE ("0.0.0.0", text);
        EXPECT_FALSE (bytes[0] >= 224 && bytes[0] <= 239);
    }
}
