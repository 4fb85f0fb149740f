/*
 * Checks the subnet test on address texts, each turned into four bytes before the call.
 */
#include "foundation/KNetworkAddress.h"
#include "ui/devicetiles/KNVDeviceGUIComponent.h"

#include <gtest/gtest.h>

// The rules a tile applies without a window: the subnet test, the amplifier tooltips and the
// firmware file filters.
namespace
{
    struct SubnetCase
    {
        const char* deviceIP;
        const char* mask;
        const char* interfaces; ///< dotted addresses joined by "|"
        bool inSubnet;
    };

    class TileSubnetTest : public testing::TestWithParam<SubnetCase> {};

    TEST_P (TileSubnetTest, ComparesEveryInterfaceUnderTheDeviceMask)
    {
        const auto& c = GetParam();
        juce::uint8 ip[4] {}, mask[4] {};
        // A fatal check, since a text that fails to convert would leave no useful bytes to
        // compare.
        ASSERT_TRUE (KUtility::KconvertIPTextToBytes (c.deviceIP, ip));
        ASSERT_TRUE (KUtility::KconvertIPTextToBytes (c.mask, mask));
        EXPECT_EQ (KNVDeviceGUIComponent::KisInSubnetOfAny (ip, mask, juce::StringArray::fromTokens (c.interfaces, "|", {})), c.inSubnet);
    }

    INSTANTIATE_TEST_SUITE_P (Cases, TileSubnetTest, testing::Values (
        SubnetCase { "192.168.1.5", "255.255.255.0", "192.168.1.0", true },
        SubnetCase { "192.168.1.5", "255.255.255.0", "192.168.2.0", false },
        SubnetCase { "192.168.1.5", "255.255.255.0", "192.168.2.0|192.168.1.77", true },
        SubnetCase { "192.168.1.5", "255.255.0.0", "192.168.2.9", true },
        SubnetCase { "192.168.1.5", "255.255.255.0", "", false },
        SubnetCase { "192.168.1.5", "255.255.255.0", "not an address|192.168.1", false }));
}
