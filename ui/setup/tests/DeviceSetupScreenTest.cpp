/*
 * Exercises the screen base directly against bare devices, with no dialog around it.
 * CountingScreen overrides the hooks that the base calls and counts them, and registrationsOf
 * sends a change message to see whether the device still reaches the screen. The tests bind,
 * rebind, clear and destroy either side, then compare both the device's list and the messages
 * received. The last test puts the screen on the desktop, because its paints have to be real ones.
 */
#include "discovery/KPhysicalDevice.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KUserInput.h"
#include "ui/setup/KDeviceSetupScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The binding rules every setup screen inherits: one registration of each kind with the bound
// device, none anywhere else, and none left when either side goes away.

namespace
{
    /** Counts what the base hands on: change messages, unbinds and paints. */
    class CountingScreen : public KDeviceSetupScreen
    {
    public:
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        // Counts and then passes on to the base, which does the actual unbinding. Without that
        // call the device would keep its registrations.
        void KclearPhysicalDevice() override
        {
            ++clears;
            KDeviceSetupScreen::KclearPhysicalDevice();
        }
        void paint (juce::Graphics&) override { ++paints; }

        int changes = 0, clears = 0, paints = 0;
    };

    /** How often the device reaches the screen: status list entries and change callbacks of one
        synchronous change message. */
    struct Registrations
    {
        bool listed;
        int changes;
    };

    // The message is sent synchronously, so the listeners have run when the call returns and no
    // message loop is needed. The difference to the earlier count is taken because the counter is
    // never reset.
    Registrations registrationsOf (KPhysicalDevice& device, CountingScreen& screen)
    {
        const auto before = screen.changes;
        device.sendSynchronousChangeMessage();
        return { device.KgetStatusListeners().Kcontains (&screen), screen.changes - before };
    }

    void expectRegistered (KPhysicalDevice& device, CountingScreen& screen, bool registered)
    {
        const auto r = registrationsOf (device, screen);
        EXPECT_EQ (registered, r.listed);
        EXPECT_EQ (registered ? 1 : 0, r.changes);
    }
}

TEST (DeviceSetupScreen, BindingKeepsOneRegistrationOfEachKindWithTheBoundDeviceOnly)
{
    struct Case
    {
        const char* what;
        // Receives the devices as arguments, since a and b are made anew for each case and do not
        // exist when the table is built.
        std::function<void (CountingScreen&, KPhysicalDevice& a, KPhysicalDevice& b)> act;
        bool aRegistered, bRegistered;
        // Names the expected device in the same late way: a plain function that picks a, b or null
        // once they exist.
        KPhysicalDevice* (*bound) (KPhysicalDevice& a, KPhysicalDevice& b);
    };
    // The return type has to be spelled out: a bare nullptr would give the lambda another return
    // type, and it would no longer convert to the function pointer in Case.
    const auto none = [] (KPhysicalDevice&, KPhysicalDevice&) -> KPhysicalDevice* { return nullptr; };
    const auto first = [] (KPhysicalDevice& a, KPhysicalDevice&) -> KPhysicalDevice* { return &a; };
    const auto second = [] (KPhysicalDevice&, KPhysicalDevice& b) -> KPhysicalDevice* { return &b; };

    const Case cases[] = {
        { "never bound", [] (CountingScreen&, KPhysicalDevice&, KPhysicalDevice&) {}, false, false, none },
        { "bind A", [] (CountingScreen& s, KPhysicalDevice& a, KPhysicalDevice&) { s.KsetPhysicalDevice (&a); }, true, false, first },
        { "bind A twice",
          [] (CountingScreen& s, KPhysicalDevice& a, KPhysicalDevice&) {
              s.KsetPhysicalDevice (&a);
              s.KsetPhysicalDevice (&a);
          },
          true, false, first },
        { "bind A then B",
          [] (CountingScreen& s, KPhysicalDevice& a, KPhysicalDevice& b) {
              s.KsetPhysicalDevice (&a);
              s.KsetPhysicalDevice (&b);
          },
          false, true, second },
        { "bind A then clear",
          [] (CountingScreen& s, KPhysicalDevice& a, KPhysicalDevice&) {
              s.KsetPhysicalDevice (&a);
              s.KclearPhysicalDevice();
          },
          false, false, none },
        { "clear unbound, twice",
          [] (CountingScreen& s, KPhysicalDevice&, KPhysicalDevice&) {
              s.KclearPhysicalDevice();
              s.KclearPhysicalDevice();
          },
          false, false, none },
        { "A's destruction news for another device",
          [] (CountingScreen& s, KPhysicalDevice& a, KPhysicalDevice& b) {
              s.KsetPhysicalDevice (&a);
              // Only news about the bound device may unbind the screen. Another device and a null
              // pointer are both to be ignored, so the screen stays on A.
              s.KdeviceDestroyed (&b);
              s.KdeviceDestroyed (nullptr);
          },
          true, false, first },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The screen is declared after the devices and so is destroyed before them, while they can
        // still be told to forget it.
        KPhysicalDevice a (nullptr), b (nullptr);
        CountingScreen screen;
        c.act (screen, a, b);

        expectRegistered (a, screen, c.aRegistered);
        expectRegistered (b, screen, c.bRegistered);
        EXPECT_EQ (c.bound (a, b), screen.KgetPhysicalDevice());
        // Kcontains would not notice a second entry, so the size is compared too. For "bind A
        // twice" the list must still hold one.
        EXPECT_EQ (c.aRegistered ? 1 : 0, a.KgetStatusListeners().Ksize());
    }
}

TEST (DeviceSetupScreen, DestroyingTheBoundDeviceUnbindsThroughTheVirtualClear)
{
    CountingScreen screen;
    auto other = std::make_unique<KPhysicalDevice> (nullptr);
    {
        KPhysicalDevice bound (nullptr);
        screen.KsetPhysicalDevice (&bound);

        other.reset(); // another device's end leaves the screen bound
        EXPECT_EQ (&bound, screen.KgetPhysicalDevice());
        // Zero also shows that the first binding itself did not go through the virtual clear.
        EXPECT_EQ (0, screen.clears);
    }
    EXPECT_EQ (nullptr, screen.KgetPhysicalDevice());
    // Exactly one call: the device's end runs the override, so a derived screen gets the chance to
    // do its own clean-up.
    EXPECT_EQ (1, screen.clears);

    // A new binding after that works as on a fresh screen.
    KPhysicalDevice next (nullptr);
    screen.KsetPhysicalDevice (&next);
    expectRegistered (next, screen, true);
}

TEST (DeviceSetupScreen, DestroyingABoundScreenLeavesNoRegistration)
{
    KPhysicalDevice device (nullptr);
    {
        CountingScreen screen;
        screen.KsetPhysicalDevice (&device);
        // Makes sure there was a registration to lose; otherwise the empty list below would prove
        // nothing.
        ASSERT_EQ (1, device.KgetStatusListeners().Ksize());
    }
    EXPECT_TRUE (device.KgetStatusListeners().KisEmpty());
    device.sendSynchronousChangeMessage(); // would reach a dead screen if still registered
}

TEST (DeviceSetupScreen, TheNewsAScreenShowsRepaintsItAndTheRestChangesNothing)
{
    KPhysicalDevice device (nullptr);
    CountingScreen screen;
    screen.setSize (200, 100);
    KTest::KOnDesktop shown (screen);
    screen.KsetPhysicalDevice (&device);
    // Waits for the first paint, so that the painting caused by showing the screen is not taken
    // for a reaction to the news below.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return screen.paints > 0; }));

    struct Case { const char* what; std::function<void()> tell; };
    const Case repainting[] = {
        { "online", [&] { screen.KdeviceOnlineStatusChanged (&device, true); } },
        { "status value", [&] { screen.KdeviceStatusValueChanged (&device); } },
        { "flags", [&] { screen.KdeviceFlagsChanged (&device); } },
        { "operation progress", [&] { screen.KdeviceOperationProgress (&device); } },
    };
    for (const auto& c : repainting)
    {
        SCOPED_TRACE (c.what);
        // Repaint requests are carried out later by the message loop, so the count is taken before
        // telling and then polled until it grows.
        const auto before = screen.paints;
        c.tell();
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return screen.paints > before; }));
    }

    // For this news the checks cover the binding: the same device, no clear and working
    // registrations. Paints are not compared here.
    const Case quiet[] = {
        { "state", [&] { screen.KdeviceStateChanged (&device, 3); } },
        { "value", [&] { screen.KdeviceValueChanged (1, 2); } },
        { "Dante proxy", [&] { screen.KdeviceDanteProxyChanged (&device); } },
        { "mode", [&] { screen.KdeviceModeChanged (&device, true, false); } },
    };
    for (const auto& c : quiet)
    {
        SCOPED_TRACE (c.what);
        c.tell();
        EXPECT_EQ (&device, screen.KgetPhysicalDevice());
        EXPECT_EQ (0, screen.clears);
        expectRegistered (device, screen, true);
    }
}
