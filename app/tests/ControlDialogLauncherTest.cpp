/*
 * Starts the user interface and checks that requests to configure a control or set up a device
 * open the right dialog, or none. The fixture builds control models and their views, and the tests
 * read the result from JUCE's currently modal component as well as from the return value of the
 * launch. The dialogs are shared instances, so a shown dialog is recognised by comparing pointers.
 * A window left open would be taken for the result of the next launch, so a test that opens one
 * closes it and pumps messages before going on.
 */
#include "app/KControlDialogLauncher.h"
#include "app/KUserInterfaceStartUp.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "foundation/KSystemSettings.h"
#include "pages/KControlDialComponent.h"
#include "pages/KControlMeterComponent.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KUserInput.h"
#include "ui/controlviews/KControlViewDialogs.h"
#include "ui/controlviews/KGUIControlDialComponent.h"
#include "ui/controlviews/KGUIControlMeterComponent.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/dialogs/KConsole3rdPartyControlConfigDialog.h"
#include "ui/dialogs/KConsole3rdPartyDialog.h"
#include "ui/dialogs/KConsoleGenericControlDialog.h"
#include "ui/dialogs/KConsoleNativeControlStringDialog.h"
#include "ui/devicetiles/KDeviceSetupLauncher.h"
#include "ui/setup/KDeviceSetupDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    /** The control views' dialogs opened through the launcher the user-interface entry
        installs; every window is closed and every cached dialog released afterwards. */
    class ControlDialogLauncher : public ::testing::Test
    {
    protected:
        ControlDialogLauncher() { KConsoleStartUp::KstartUserInterface(); }

        // The order matters: windows are closed while their dialogs still exist, then the cached
        // dialogs go, and the user interface stops last.
        ~ControlDialogLauncher() override
        {
            closeModalWindows();
            KBaseDialog::KreleaseCachedDialogs();
            KConsoleStartUp::KstopUserInterface();
        }

        // Builds a control that belongs to no page. Kind and identifier are set separately, so a
        // null identifier gives a control that has a kind but no parameter.
        template <typename Model>
        static std::unique_ptr<Model> controlWith (std::unique_ptr<KDSPParameterID> identifier, int kind)
        {
            auto control = std::make_unique<Model>();
            control->KobjectInitialize();
            control->KsetParameterKind (kind);
            if (identifier != nullptr)
                control->KappendDSPParameterID (std::move (identifier));
            control->KsetComponentSizeAndPosition (10, 10, 80, 80);
            return control;
        }

        // The caller owns the view; the page only shows it, since JUCE's addAndMakeVisible takes
        // no ownership. The view is built on a pointer to the control, so tests create the control
        // first and it is destroyed after the view.
        template <typename View>
        std::unique_ptr<View> viewOf (KControlBaseComponent& control)
        {
            auto view = std::make_unique<View> (&control);
            view->KobjectInitialize();
            page.addAndMakeVisible (view.get());
            view->KsetDisplayMode (0, true);
            return view;
        }

        // The content of the window the launch opened, or null when none is showing.
        static juce::Component* shownDialog()
        {
            auto* window = juce::Component::getCurrentlyModalComponent();
            if (window == nullptr)
                return nullptr;
            // The casts give the four dialog types one common pointer type for the list.
            // isParentOf looks through every level of nesting, so it does not matter how deep in
            // the window the dialog sits.
            for (auto* dialogs : { (juce::Component*) KConsole3rdPartyDialog::KgetInstance(),
                                   (juce::Component*) KConsoleGenericControlDialog::KgetInstance(),
                                   (juce::Component*) KConsoleNativeControlStringDialog::KgetInstance(),
                                   (juce::Component*) KConsole3rdPartyControlConfigDialog::KgetInstance() })
                if (window->isParentOf (dialogs))
                    return dialogs;
            // A modal window with none of these dialogs is returned itself, so an unexpected
            // window fails a comparison with null instead of passing as nothing shown.
            return window;
        }

        // The dialog of that class in the window shown now, or null.
        template <typename Dialog>
        static Dialog* shownDialogOf()
        {
            auto* window = juce::Component::getCurrentlyModalComponent();
            if (window == nullptr)
                return nullptr;
            // A lambda cannot name itself through auto, so the recursion goes through a
            // std::function captured by reference. The search is depth first and tests a child
            // before its descendants; the window itself is not tested.
            std::function<Dialog* (juce::Component&)> find = [&find] (juce::Component& parent) -> Dialog*
            {
                for (auto* child : parent.getChildren())
                {
                    if (auto* dialog = dynamic_cast<Dialog*> (child))
                        return dialog;
                    if (auto* inner = find (*child))
                        return inner;
                }
                return nullptr;
            };
            return find (*window);
        }

        // Modal windows can be stacked, so the loop ends the top one, waits until it is no longer
        // current, and repeats with the one below.
        static void closeModalWindows()
        {
            while (auto* window = juce::Component::getCurrentlyModalComponent())
            {
                window->exitModalState (0);
                // The pointer is only compared here, never dereferenced, because the window may be
                // deleted while messages are pumped.
                KTest::KpumpMessagesUntil ([window] { return juce::Component::getCurrentlyModalComponent() != window; });
            }
            // The windows delete themselves on the message loop.
            KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; });
        }

        // Declared before the page, so it is constructed before the user interface starts and
        // destroyed last, after the destructor body and the page.
        KTest::KScopedProcessStateReset stateReset;
        juce::Component page;
    };
}

TEST_F (ControlDialogLauncher, TheUserInterfaceEntryInstallsTheLauncherAndTheStopRemovesIt)
{
    EXPECT_TRUE (KControlViewDialogs::KhasLauncher());
    KConsoleStartUp::KstopUserInterface();
    EXPECT_FALSE (KControlViewDialogs::KhasLauncher());
    // A start after a stop must install the launcher anew. It also leaves the interface started
    // for the destructor to stop.
    KConsoleStartUp::KstartUserInterface();
    EXPECT_TRUE (KControlViewDialogs::KhasLauncher());
}

// "Detail Config" on a dial and on a meter opens the 3rd-party dialog on that control, with
// what each view does with the parameter; closing the window is a Cancel that reaches the view.
TEST_F (ControlDialogLauncher, DetailConfigOpensTheThirdPartyDialogOnTheViewsControl)
{
    auto dial = controlWith<KControlDialComponent> (std::make_unique<KDSP3rdPartyParameterID>(), KControlBaseComponent::k3rdPartyParameter);
    auto meter = controlWith<KControlMeterComponent> (std::make_unique<KDSP3rdPartyParameterID>(), KControlBaseComponent::k3rdPartyParameter);
    auto dialView = viewOf<KGUIControlDialComponent> (*dial);
    auto meterView = viewOf<KGUIControlMeterComponent> (*meter);

    struct Case
    {
        KGUIControlComponent* view;
        KControlBaseComponent* control;
    };
    for (const auto& c : { Case { dialView.get(), dial.get() }, Case { meterView.get(), meter.get() } })
    {
        // Setting this property is what opens the dialog; the value passed is empty. As the dialog
        // is shared, the second pass also shows that its screen has moved from the dial to the
        // meter.
        ASSERT_TRUE (c.view->KsetPropertyData (KGUIControlComponent::kPropertyDetailConfig, {}));
        auto* dialog = KConsole3rdPartyDialog::KgetInstance();
        EXPECT_EQ ((juce::Component*) dialog, shownDialog());
        EXPECT_EQ (c.control, dialog->KgetScreen().KgetControl());
        KTest::KcloseWindow (*dialog);
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }));
    }
}

// Each kind of request opens its own dialog; a request without what its dialog edits opens
// nothing and says so, so the view does not wait for an answer that never comes.
TEST_F (ControlDialogLauncher, EachRequestOpensItsDialogOrNothingWhenItLacksWhatItEdits)
{
    KUtility::KgetSystemSettings().superUser = true;
    auto thirdParty = controlWith<KControlDialComponent> (std::make_unique<KDSP3rdPartyParameterID>(), KControlBaseComponent::k3rdPartyParameter);
    auto generic = controlWith<KControlDialComponent> (std::make_unique<KDSPGenericParameterID>(), KControlBaseComponent::kGenericParameter);
    auto bare = controlWith<KControlDialComponent> (nullptr, KControlBaseComponent::k3rdPartyParameter);

    using R = KControlDialogRequest;
    struct Case
    {
        R::KDialog dialog;
        KControlBaseComponent* control;
        juce::Component* expected;  // null: nothing opens
    };
    // The rows that open nothing pair a dialog with a control of the other kind, a control without
    // an identifier, no control, or no preset container. The dialog pointers are taken once, when
    // the table is built, so the cached dialogs must not be released inside the loop.
    const Case cases[] {
        { R::kThirdPartyDetailConfig, thirdParty.get(), KConsole3rdPartyDialog::KgetInstance() },
        { R::kGenericDetailConfig, generic.get(), KConsoleGenericControlDialog::KgetInstance() },
        { R::kNativeControlString, thirdParty.get(), KConsoleNativeControlStringDialog::KgetInstance() },
        { R::kThirdPartyControlConfig, thirdParty.get(), KConsole3rdPartyControlConfigDialog::KgetInstance() },
        { R::kThirdPartyDetailConfig, generic.get(), nullptr },
        { R::kGenericDetailConfig, thirdParty.get(), nullptr },
        { R::kThirdPartyDetailConfig, bare.get(), nullptr },
        { R::kNativeControlString, nullptr, nullptr },
        { R::kThirdPartyControlConfig, nullptr, nullptr },
        { R::kNewPreset, thirdParty.get(), nullptr },  // no preset container
    };
    for (const auto& c : cases)
    {
        R request;
        request.dialog = c.dialog;
        request.control = c.control;
        request.title = "Title";
        request.callbackID = 7;
        // Return value and screen must agree: for a third-party request on the generic control,
        // the launch must return false and no modal window may show.
        const bool launched = KControlViewDialogs::Klaunch (request);
        EXPECT_EQ (c.expected != nullptr, launched) << (int) c.dialog;
        EXPECT_EQ (c.expected, shownDialog()) << (int) c.dialog;
        // Without this, the window of the fourth row would still be modal in the fifth, which
        // expects null.
        closeModalWindows();
    }
    // The second row put the generic control in this dialog; the later request with the
    // third-party control was refused and must not have replaced it.
    EXPECT_EQ (generic.get(), KConsoleGenericControlDialog::KgetInstance()->KgetScreen().KgetControl());
}

// The tiles' "Device Setup..." reaches the setup dialog the device needs: a processor whose
// model has no Dante interface gets the plain device setup.
TEST_F (ControlDialogLauncher, ATilesDeviceSetupOpensThePlainSetupForADeviceWithoutDante)
{
    EXPECT_TRUE (KDeviceTiles::KhasDeviceSetupOpener());
    auto record = std::make_unique<KCalvoriaDeviceID>();
    record->KsetDeviceID (0x601);
    record->KsetModelName ("NO-DANTE");
    KCalvoriaDeviceProxy proxy (std::move (record));
    // The device holds a pointer to the proxy, so it is declared after it and destroyed first.
    KCalvoriaPhysicalDevice device (&proxy);
    device.KobjectInitialize();

    EXPECT_TRUE (KDeviceTiles::KopenDeviceSetup (&device));
    auto* dialog = KDeviceSetupDialog::KgetInstance();
    // shownDialog does not know this dialog class and would return the window, so the dialog is
    // searched for by type.
    EXPECT_EQ (dialog, shownDialogOf<KDeviceSetupDialog> ());
    closeModalWindows();
    // The fixture's destructor runs only after the local device and proxy are gone, so the dialog
    // opened on them is released here, while they still exist.
    KBaseDialog::KreleaseCachedDialogs();
}
