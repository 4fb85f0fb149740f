/*
 * Binds the resource screen to devices of different kinds and reads its labels back as text.
 * resourcesHeld fills the device record, the screen copies the figures from there, and figuresOf
 * collects what the labels show. The world's proxy notes the read commands it is given, so the
 * tests can tell a request to the device apart from figures that were already stored. A record
 * changed after binding reaches the labels through KdeviceStatusValueChanged.
 */
#include "ui/setup/KDeviceSetupResourceScreen.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"

// The resource screen: one request per binding of an online main-family processor, the
// record's eight figures in their labels, and the no-information line for other devices.

namespace
{
    using ProcessorWorld = KSetupScreenTest::KWorld<KPembraDSPPhysicalDevice, KPembraDSPDeviceProxy>;
    using Figures = std::array<juce::String, KDeviceSetupResourceScreen::kNumFigures>;

    Figures figuresOf (const KDeviceSetupResourceScreen& screen)
    {
        Figures shown;
        for (int i = 0; i < KDeviceSetupResourceScreen::kNumFigures; ++i)
            shown[(size_t) i] = screen.KgetFigureLabel (i).getText();
        return shown;
    }

    /** The record's block: DMDA 1 and 2, PMDA 1 and 2, external memory 1 and 2, temperature,
        DSP write errors. */
    void resourcesHeld (ProcessorWorld& world, juce::int32 temperature)
    {
        // The block is unsigned, so a temperature of -5 is stored as 4294967291. The screen has to
        // read it back as a signed number to show "-5C".
        world.record().KsetResourceUsage ({ 11, 12, 21, 22, 31, 32, (juce::uint32) temperature, 7 });
    }
}

TEST (ResourceScreen, AnOnlineProcessorIsAskedOncePerBinding)
{
    struct Case { const char* what; bool online; int bindings; size_t requests; };
    const Case cases[] = {
        { "online, bound once", true, 1, 1 },
        { "online, bound twice", true, 2, 2 },
        { "offline", false, 2, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorWorld world (c.online);
        resourcesHeld (world, 45);
        KDeviceSetupResourceScreen screen;
        screen.setSize (600, 100);
        for (int i = 0; i < c.bindings; ++i)
            screen.KsetPhysicalDevice (world.device.get());

        // The vector holds the read command c.requests times; with 0 it is empty, so the offline
        // case expects no command at all.
        EXPECT_EQ (std::vector<int> (c.requests, KPembraDSPDeviceProxy::kReadResourceCommand), world.proxy->remoteCommands);
        // The screen lists PMDA before DMDA while the record holds DMDA first, hence 21 and 22
        // ahead of 11 and 12.
        EXPECT_EQ ((Figures { "21", "22", "11", "12", "31", "32", "45C", "7" }), figuresOf (screen))
            << "the stored figures show also without a request";
        EXPECT_EQ (KDeviceSetupResourceScreen::kHeight, screen.getHeight());
        EXPECT_TRUE (world.sent().empty());
    }
}

TEST (ResourceScreen, NewsOfTheDeviceRefreshesTheFiguresAndATemperatureKeepsItsSign)
{
    ProcessorWorld world;
    resourcesHeld (world, 45);
    KDeviceSetupResourceScreen screen;
    screen.KsetPhysicalDevice (world.device.get());

    resourcesHeld (world, -5);
    // The test makes this call itself, in the place of the device's own notification, after the
    // record has changed.
    screen.KdeviceStatusValueChanged (world.device.get());
    EXPECT_EQ ("-5C", screen.KgetFigureLabel (KDeviceSetupResourceScreen::kTemperature).getText());
    EXPECT_TRUE (screen.KgetFigureLabel (KDeviceSetupResourceScreen::kTemperature).isVisible());
}

TEST (ResourceScreen, OtherDevicesShowOnlyTheNoInformationLine)
{
    KPhysicalDevice plain (nullptr);
    KDeviceSetupResourceScreen screen;
    screen.setSize (600, 100);
    // An unbound screen counts as a processor screen, so the false further down is the effect of
    // binding the plain device.
    EXPECT_TRUE (screen.KisProcessor());
    screen.KsetPhysicalDevice (&plain);

    EXPECT_FALSE (screen.KisProcessor());
    for (int i = 0; i < KDeviceSetupResourceScreen::kNumFigures; ++i)
        EXPECT_FALSE (screen.KgetFigureLabel (i).isVisible()) << i;
    EXPECT_EQ (KDeviceSetupResourceScreen::kHeight, screen.getHeight());
}

TEST (ResourceScreen, AProcessorWithoutItsFamilysProxyShowsZeros)
{
    // With no proxy there is no record to read from. Binding must still work and show zeros, with
    // the temperature keeping its unit.
    KPembraDSPPhysicalDevice bare (nullptr);
    KDeviceSetupResourceScreen screen;
    screen.KsetPhysicalDevice (&bare);
    EXPECT_EQ ((Figures { "0", "0", "0", "0", "0", "0", "0C", "0" }), figuresOf (screen));
}
