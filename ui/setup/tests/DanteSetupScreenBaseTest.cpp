#include "ui/setup/KDanteDeviceSetupGeneralScreen.h"
#include "ui/setup/KDanteDeviceSetupNetworkScreen.h"
#include "ui/setup/tests/KDanteScreenTestWorld.h"

// The Dante screen base keeps one change and one destroyed registration on the bound model,
// moves them on rebinding, drops them when the model goes, and each screen keeps its detail
// registration in step with them.

namespace
{
    /** A base screen that counts the change messages it gets. */
    class DanteCountingScreen : public KDanteDeviceSetupScreen
    {
    public:
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    };

    /** Whether the screen stands registered with the model: destroyed listener, and a change
        message of the model reaching it. */
    bool danteDestroyedRegistered (KDanteConnectionDetailDevice& model, KComponentDestroyedListener& screen)
    {
        return model.KgetComponentDestroyedListeners().Kcontains (&screen);
    }

    int danteChangesAfterNotifying (KDanteConnectionDetailDevice& model, DanteCountingScreen& screen)
    {
        screen.changes = 0;
        model.sendSynchronousChangeMessage();
        return screen.changes;
    }
}

TEST (DanteSetupScreenBase, BindingMovesAndDropsTheRegistrations)
{
    enum class Step { bindFirst, bindSecond, bindSecondAgain, destroySecond, release, releaseAgain };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        bool boundToFirst, boundToSecond;
    };
    const Case cases[] = {
        { "bound", { Step::bindFirst }, true, false },
        { "rebound to a second model", { Step::bindFirst, Step::bindSecond }, false, true },
        { "bound twice to the same model", { Step::bindSecond, Step::bindSecondAgain }, false, true },
        { "bound model destroyed", { Step::bindFirst, Step::bindSecond, Step::destroySecond }, false, false },
        { "destroyed, then released", { Step::bindSecond, Step::destroySecond, Step::release }, false, false },
        { "released twice", { Step::bindFirst, Step::release, Step::releaseAgain }, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KScopedProcessStateReset stateReset;
        KDanteScreenTest::KDanteDevice device;
        KDanteConnectionDetailDevice first (&device);
        auto second = std::make_unique<KDanteConnectionDetailDevice> (&device);
        DanteCountingScreen screen;

        for (auto step : c.steps)
        {
            switch (step)
            {
                case Step::bindFirst: screen.KsetDanteDevice (&first, true); break;
                case Step::bindSecond:
                case Step::bindSecondAgain: screen.KsetDanteDevice (second.get(), true); break;
                case Step::destroySecond: second.reset(); break;
                case Step::release:
                case Step::releaseAgain: screen.KreleaseDanteDevice(); break;
            }
        }

        EXPECT_EQ (c.boundToFirst, danteDestroyedRegistered (first, screen));
        EXPECT_EQ (c.boundToFirst ? 1 : 0, danteChangesAfterNotifying (first, screen));
        if (second != nullptr)
        {
            EXPECT_EQ (c.boundToSecond, danteDestroyedRegistered (*second, screen));
            EXPECT_EQ (c.boundToSecond ? 1 : 0, danteChangesAfterNotifying (*second, screen));
        }

        KDanteConnectionDetailDevice* expected = c.boundToFirst ? &first : c.boundToSecond ? second.get() : nullptr;
        EXPECT_EQ (expected, screen.KgetDanteDevice());
    }
}

// The network and general screens leave the bound model's detail listeners when they are
// rebound, released or destroyed, and a model destroyed under them leaves them unbound with
// nothing left to reach.
TEST (DanteSetupScreenBase, TheScreensKeepTheirDetailRegistrationInStep)
{
    KTest::KScopedProcessStateReset stateReset;
    KTest::KScriptedDialogAnswerer answers;
    KDanteScreenTest::KDanteDevice device;
    device.interfaces = { KDanteScreenTest::kStaticInterface ("192.168.1.20", "192.168.1.1") };
    KDanteConnectionDetailDevice first (&device);
    auto second = std::make_unique<KDanteConnectionDetailDevice> (&device);

    auto network = std::make_unique<KDanteDeviceSetupNetworkScreen>();
    KDanteDeviceSetupGeneralScreen general;
    network->setSize (700, 100);
    general.setSize (700, 100);

    network->KsetDanteDevice (&first, true);
    general.KsetDanteDevice (&first, true);
    network->KsetDanteDevice (second.get(), true);
    general.KsetDanteDevice (second.get(), true);

    // Only the second model tells them of detail changes now: the network screen reloads.
    device.interfaces[0].ip = "192.168.1.33";
    first.KdanteRefresh();
    EXPECT_EQ ("192.168.1.20", network->KgetIPEditor (0).getText());
    second->KdanteRefresh();
    EXPECT_EQ ("192.168.1.33", network->KgetIPEditor (0).getText());

    network.reset(); // goes while bound: the model must not call it again
    second->KdanteRefresh();

    second.reset();
    EXPECT_EQ (nullptr, general.KgetDanteDevice());
    general.KreleaseDanteDevice();
    EXPECT_TRUE (answers.KgetRequests().empty());
}
