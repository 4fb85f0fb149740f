/*
 * Registers Lua device drivers by IP address and checks which addresses are accepted, what message
 * a refusal leaves, and how lookup and removal follow. The tests use the manager's shared
 * instance, so drivers left behind would still be there for the next test; the fixture removes
 * them.
 */
#include "thirdparty/KLuaDeviceDriverManager.h"

#include <gtest/gtest.h>

// One Lua driver processor per device address.

namespace
{
    class LuaDeviceDriverManagerTest : public ::testing::Test
    {
    protected:
        // Runs even when a failed ASSERT has left the test body early.
        ~LuaDeviceDriverManagerTest() override { manager.KremoveAllDeviceDrivers(); }

        KLuaDeviceDriverManager& manager = KLuaDeviceDriverManager::KgetInstance();
    };
}

TEST_F (LuaDeviceDriverManagerTest, RegistersOneProcessorPerValidAddress)
{
    // Occupies the address that the "taken" row below tries again.
    ASSERT_TRUE ([this] { juce::String m; return manager.KregisterDeviceDriver ("192.168.1.20", nullptr, nullptr, m); }());

    struct Case
    {
        const char* ip;
        bool registered;
    };

    const Case cases[] = {
        { "192.168.1.21", true },
        { "192.168.1.20", false }, // taken
        { "0.0.0.0", false },
        { "192.168.1", false },
        { "192.168.1.256", false },
        { "", false },
        { "host.example", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ip);
        juce::String message ("before");
        EXPECT_EQ (c.registered, manager.KregisterDeviceDriver (c.ip, nullptr, nullptr, message));
        // A malformed address is refused with the same text as a taken one; success leaves the
        // message alone.
        EXPECT_EQ (c.registered ? juce::String ("before") : "Device Driver already registered for IP address : " + juce::String (c.ip), message);
    }

    auto* processor = manager.KgetDeviceDriverProcessor ("192.168.1.21");
    ASSERT_NE (nullptr, processor);
    EXPECT_EQ ("192.168.1.21", processor->KgetIPAddress());
    EXPECT_EQ (nullptr, manager.KgetDeviceDriverProcessor ("0.0.0.0"));
    // The address registered before the table plus the one accepted row.
    EXPECT_EQ (2, manager.KgetNumDeviceDrivers());

    EXPECT_TRUE (manager.KremoveAllDeviceDrivers());
    EXPECT_EQ (nullptr, manager.KgetDeviceDriverProcessor ("192.168.1.21"));
    EXPECT_EQ (0, manager.KgetNumDeviceDrivers());
}
