/*
 * Checks the dialog that shows a control's native command strings, using a fake proxy in place of
 * the one that would talk to a device. The fixture registers that proxy under the real class name,
 * so the dials built by nativeBoundDial() pick it up when they are bound. open() then activates
 * the shared dialog for a control, and the tests read back the screen's sections, texts and sizes.
 * The proxy's counters are the evidence: they show how often texts were taken and whether a
 * command was queued.
 */
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLocalizedText.h"
#include "pages/KControlDialComponent.h"
#include "proxies/KDSPKelvanProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KConsoleNativeControlStringDialog.h"
#include "ui/widgets/KModalDialogResultListener.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // The parameter identifier and the remap both use this value, so the dial is remapped to the
    // device its identifier already names.
    constexpr juce::uint64 kNativeDevice = 0x0A0B0C0D0E21ull;

    /** A native proxy whose command texts name the value it was given and count the calls;
        it never queues anything for a device. */
    class NativeTextProxy : public KDSPKelvanProxy
    {
    public:
        // The counter is raised before it is written, so the first text after a reset ends in
        // "#1". Both text methods share it, which makes the order of the requests visible: a write
        // text "#1" followed by a read text "#2".
        void KobtainDSPWriteCommandString (juce::var newValue, juce::String& commandString) override
        {
            commandString = "AA 01 " + newValue.toString() + " #" + juce::String (++calls);
        }

        void KobtainDSPReadCommandString (juce::String& commandString) override
        {
            commandString = "AA 02 #" + juce::String (++calls);
        }

        // Reports success without sending, so the caller carries on as usual and the attempt is
        // still counted.
        bool kqueueDSPCommand (int) override
        {
            ++queued;
            return true;
        }

        int calls = 0;
        int queued = 0;
    };

    /** A dial bound directly to a parameter of the native device, with the proxy above. */
    std::unique_ptr<KControlDialComponent> nativeBoundDial (juce::uint8 moduleType, juce::uint8 parameter)
    {
        auto dial = std::make_unique<KControlDialComponent>();
        dial->KsetObjectID (112000);
        dial->KobjectInitialize();
        dial->KsetParameterKind (KControlBaseComponent::kVendorParameter);
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleID (4);
        identifier->KsetModuleType (moduleType);
        identifier->KsetParameterNumber (parameter);
        identifier->KsetDevicePermID (5);
        identifier->KsetDevicePhysicalID (kNativeDevice);
        identifier->KupdateParameterKey();
        identifier->KupdateParameterAddress();
        // Ownership of the identifier passes to the dial here, so its fields, key and address are
        // set before this line; the local pointer is empty afterwards.
        dial->KappendDSPParameterID (std::move (identifier));
        dial->KupdateDSPParameterCache();
        dial->KrebuildParameterKeySet();
        dial->KremapToNewDevice (kNativeDevice, nullptr);
        return dial;
    }

    class NativeControlStringTest : public ::testing::Test
    {
    protected:
        // A destructor body runs before the members are destroyed, so the dialogs and proxies go
        // while the core objects and the registered constructor still exist. The dials are locals
        // of the test bodies and are already gone by then.
        ~NativeControlStringTest() override
        {
            KBaseDialog::KreleaseCachedDialogs();
            KDSPProxyManager::KdeleteInstance();
            KDSPProxy::KclearReleasePending();
        }

        // Returns the screen of the one shared dialog. A reference from an earlier call is still
        // used after later calls in the tests, so the activation has to update that screen rather
        // than replace it.
        KConsoleNativeControlStringScreen& open (KControlBaseComponent* control)
        {
            auto* dialog = KConsoleNativeControlStringDialog::KgetInstance();
            KConsoleNativeControlStringDialog::KactivateDialog (control);
            return dialog->KgetScreen();
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KScopedCoreObjects coreObjects;
        // Declared last, so it is registered after the core objects are set up and removed before
        // they are torn down.
        KTest::KScopedConstructor nativeProxies { "KDSPKelvanProxy", [] (void*) { return std::make_unique<NativeTextProxy>(); } };
    };
}

TEST_F (NativeControlStringTest, SectionsFollowTheControlAndShowItsProxysTexts)
{
    auto level = nativeBoundDial (3, 2);
    auto meter = nativeBoundDial (1, 7);
    ASSERT_FALSE (level->KgetDSPProxies().isEmpty());
    // Guards the rest of the test: without the fake proxy the counted texts below would mean
    // nothing.
    ASSERT_NE (nullptr, dynamic_cast<NativeTextProxy*> (level->KgetDSPProxies().getFirst()));

    // The expected positions follow from 90 pixels of heading and 90 for a shown section. With
    // both sections the write part starts at 90, the read part at 180, and the height is 90 + 90 +
    // 90 = 270. Without the write part the read part moves up to 90 and the height is 180.
    const struct
    {
        const char* what;
        KControlBaseComponent* control;
        bool write, read;
        int writeTop, readTop, height;
    } cases[] = {
        { "writable", level.get(), true, true, 90, 180, 270 },
        { "meter", meter.get(), false, true, 90, 90, 180 },
        { "none", nullptr, false, false, 90, 90, 90 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& screen = open (c.control);
        EXPECT_EQ (c.write, screen.KisWriteShown());
        EXPECT_EQ (c.read, screen.KisReadShown());
        // A field counts as shown when it is visible and also a child of the screen; either
        // condition failing means hidden.
        EXPECT_EQ (c.write, screen.KgetWriteField().isVisible() && screen.KgetWriteField().getParentComponent() == &screen);
        EXPECT_EQ (c.read, screen.KgetReadField().isVisible() && screen.KgetReadField().getParentComponent() == &screen);
        // A hidden section's position is not compared, so its number in the table has no effect.
        if (c.write)
        {
            EXPECT_EQ (c.writeTop, screen.KgetWriteTop());
        }
        if (c.read)
        {
            EXPECT_EQ (c.readTop, screen.KgetReadTop());
        }
        EXPECT_EQ (c.height, screen.getHeight());
        for (auto* field : { &screen.KgetWriteField(), &screen.KgetReadField() })
            if (field->isVisible())
            {
                EXPECT_FALSE (field->isEnabled()) << "locked";
                EXPECT_TRUE (field->isMultiLine());
            }
    }

    // The texts are those of the control's first proxy, with the value at the opening, taken
    // once per opening.
    auto* proxy = dynamic_cast<NativeTextProxy*> (level->KgetDSPProxies().getFirst());
    // The loop above has already opened this control, so the count starts again from zero to make
    // the numbers below exact.
    proxy->calls = 0;
    auto& screen = open (level.get());
    const auto value = level->KgetCurrentValue().toString();
    EXPECT_EQ ("AA 01 " + value + " #1", screen.KgetWriteField().getText());
    EXPECT_EQ ("AA 02 #2", screen.KgetReadField().getText());
    // The meter has no write section, so the write field is hidden but not cleared. The next
    // opening of the level control continues at "#3", which shows that the meter's opening took no
    // text from the level's proxy.
    open (meter.get());
    EXPECT_EQ ("AA 01 " + value + " #1", screen.KgetWriteField().getText()) << "the hidden field keeps its text";
    open (level.get());
    EXPECT_EQ ("AA 01 " + value + " #3", screen.KgetWriteField().getText());
    EXPECT_EQ ("AA 02 #4", screen.KgetReadField().getText());

    auto* dialog = KConsoleNativeControlStringDialog::KgetInstance();
    dialog->setSize (800, 340);
    // setSize() lays out the component when its size changes; the direct call makes sure the
    // layout has run in either case.
    dialog->resized();
    // The screen is 24 pixels narrower than the dialog: 800 - 24 = 776. At 500 that would give
    // 476, but the screen stays at its minimum of 580.
    EXPECT_EQ (776, screen.getWidth());
    KTest::KwriteSnapshot (*dialog, "NativeControlString");
    dialog->setSize (500, 340);
    dialog->resized();
    EXPECT_EQ (580, screen.getWidth());
}

TEST_F (NativeControlStringTest, OkEndsWithOneAndSendsNothing)
{
    auto level = nativeBoundDial (3, 2);
    auto* proxy = dynamic_cast<NativeTextProxy*> (level->KgetDSPProxies().getFirst());
    ASSERT_NE (nullptr, proxy);
    // Taken before the opening, so the final comparison covers the opening as well as the click.
    // The text count is taken after it, because the opening itself fetches texts.
    const int queuedBefore = proxy->queued;
    open (level.get());
    const int callsAfterOpening = proxy->calls;

    // Keeps each callback as "id=result", so that a wrong ID, a wrong result and a repeated
    // callback can be told apart.
    struct ResultTaker : KModalDialogResultListener
    {
        void KmodalDialogResultCallback (int id, int result) override { heard.add (juce::String (id) + "=" + juce::String (result)); }
        juce::StringArray heard;
    } taker;
    auto* dialog = KConsoleNativeControlStringDialog::KgetInstance();
    dialog->KsetResultID (KConsoleNativeControlStringDialog::kCallbackID);
    dialog->KaddResultListener (&taker);
    dialog->setVisible (true);
    dialog->addToDesktop (0);
    KTest::Kclick (dialog->KgetOkButton(), { 5, 5 });
    // The entries are joined with a space, so a second callback would lengthen the text and fail
    // the comparison.
    EXPECT_EQ ("6=1", taker.heard.joinIntoString (" "));
    EXPECT_EQ (callsAfterOpening, proxy->calls);
    EXPECT_EQ (queuedBefore, proxy->queued) << "nothing goes to the device";
    // The listener is a local of this test while the dialog lives until the fixture is destroyed,
    // so it has to be taken off before it goes out of scope.
    dialog->KremoveResultListener (&taker);
}
