/*
 * Drives control views with synthetic mouse events and a stepped clock, and checks the values that
 * reach the recording proxies, the state the view shows and the detail dialogs it asks for. A test
 * makes its button with makeButton, usually puts the page on the desktop, then presses and
 * releases; sent() turns the recorded writes into a list to compare. Time moves only when a test
 * adds to now, and timed sends are provoked by calling timerCallback by hand. The later tests
 * build unbound controls with detailControl and look at launches instead of writes.
 */
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "foundation/KSystemSettings.h"
#include "model/KObjectPropertyList.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlDialComponent.h"
#include "pages/KControlLedComponent.h"
#include "pages/KControlMeterComponent.h"
#include "pages/KControlTextBoxComponent.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KUserInput.h"
#include "ui/controlviews/KGUIControlButtonComponent.h"
#include "ui/controlviews/KGUIControlDialComponent.h"
#include "ui/controlviews/KGUIControlLedComponent.h"
#include "ui/controlviews/KGUIControlMeterComponent.h"
#include "ui/controlviews/KGUIControlTextBoxViews.h"
#include "ui/controlviews/tests/KControlViewTestWorld.h"

namespace
{
    using KControlViewsTest::kMute;

    /** The live world of one button bound to the 0/1 switch of the test module, online, with a
        clock the test steps. */
    class ButtonView : public KControlViewsTest::KControlViewWorld
    {
    protected:
        /** The view and its control go before the world takes the proxies down. */
        void TearDown() override
        {
            view.reset();
            button.reset();
            KControlViewWorld::TearDown();
        }

        // Sets up the control, binds it online at 80 x 40 and only then makes the view on it. The
        // reference returned is to the view member, so it holds until the next call or TearDown.
        // hold and repeat count in the same unit as now.
        KGUIControlButtonComponent& makeButton (int type, bool reverse = false, int hold = 50, int repeat = 0)
        {
            button = std::make_unique<KControlButtonComponent>();
            button->KobjectInitialize();
            button->KsetButtonType (type);
            button->KsetReverse (reverse);
            button->KsetMinimumHoldTime (hold);
            button->KsetRepeatTime (repeat);
            // Action styles get 1 to send. The other styles get -1, a number no expected list
            // holds, so a toggle or momentary button that sent its action value would stand out.
            button->KsetActionValue (KGUIControlButtonComponent::KgetBehaviour (type) == KGUIControlButtonComponent::kAction ? 1 : -1);
            EXPECT_TRUE (KControlViewsTest::KbindOnline (*button, kMute, 80, 40));
            view = KmakeViewOf<KGUIControlButtonComponent> (*button, 1);
            // The clock reads now through the fixture each time it is asked, so adding to now
            // moves the view's time without waiting.
            view->KsetClock ([this] { return now; });
            return *view;
        }

        /** The values the proxies received, in order. */
        std::vector<int> sent() const
        {
            std::vector<int> values;
            for (const auto& write : recording.writes)
                values.push_back ((int) write.value);
            return values;
        }

        // (40, 20) is the middle of the 80 x 40 view. Press and release are apart so that a test
        // can move the clock or look at the view between them.
        void press() { KTest::KmouseDown (*view, { 40, 20 }); }
        void release() { KTest::KmouseUp (*view, { 40, 20 }); }

        double now = 10000.0;
        std::unique_ptr<KControlButtonComponent> button;
        std::unique_ptr<KGUIControlButtonComponent> view;
    };

    using Sent = std::vector<int>;

    /** An unbound control of that class with a first parameter of that kind. */
    template <typename Model>
    std::unique_ptr<Model> detailControl (int kind, int buttonType = 1)
    {
        auto control = std::make_unique<Model>();
        control->KobjectInitialize();
        // The call is compiled only when Model is the button class, so the other control classes
        // need no KsetButtonType and buttonType has no effect on them.
        if constexpr (std::is_same_v<Model, KControlButtonComponent>)
            control->KsetButtonType (buttonType);
        control->KsetParameterKind (kind);
        if (kind == KControlBaseComponent::k3rdPartyParameter)
            control->KappendDSPParameterID (std::make_unique<KDSP3rdPartyParameterID>());
        else if (kind == KControlBaseComponent::kGenericParameter)
            control->KappendDSPParameterID (std::make_unique<KDSPGenericParameterID>());
        else
            control->KappendDSPParameterID (KControlViewsTest::KmakeViewIdentifier (kMute));
        control->KsetComponentSizeAndPosition (10, 10, 80, 40);
        return control;
    }

    /** Whether the view offers "Detail Config" in the inspector. */
    bool offersDetailConfig (KGUIComponent& view)
    {
        // Looks only at the inspector's list: the slot must be marked as set and also carry the
        // text. Setting the property is a separate path that can open the dialog even where the
        // list does not offer it.
        KObjectPropertyList list;
        view.KgetPropertyData (list, true, true);
        const auto& slot = list[KGUIControlComponent::kPropertyDetailConfig];
        return slot.set && slot.value.toString() == "Detail Config";
    }
}

// Both arrays are indexed by the type number, so they must stay as long as the loop, 15 entries.
// Types 0 and 14 lie just outside the styles 1 to 13 and give no behaviour and no face. Type 7,
// for example, is an action with an image face, and type 8 a toggle with the same face.
TEST_F (ButtonView, EachStyleHasItsBehaviourAndFace)
{
    using V = KGUIControlButtonComponent;
    const V::KBehaviour behaviours[] = { V::kUnknownBehaviour, V::kAction, V::kAction, V::kAction, V::kToggle, V::kToggle,
                                         V::kToggle, V::kAction, V::kToggle, V::kAction, V::kToggle, V::kMomentary,
                                         V::kMomentary, V::kMomentary, V::kUnknownBehaviour };
    const V::KFace faces[] = { V::kNoFace, V::kGradientFace, V::kGradientFace, V::kRoundFace, V::kGradientFace,
                               V::kGradientFace, V::kRoundFace, V::kImageFace, V::kImageFace, V::kSimpleFace,
                               V::kSimpleFace, V::kRoundFace, V::kImageFace, V::kSimpleFace, V::kNoFace };
    for (int type = 0; type <= 14; ++type)
    {
        EXPECT_EQ (behaviours[type], V::KgetBehaviour (type)) << type;
        EXPECT_EQ (faces[type], V::KgetFace (type)) << type;
    }
}

TEST_F (ButtonView, AnActionButtonSendsItsValueOnEveryRelease)
{
    makeButton (1);
    KTest::KOnDesktop shown (page);
    press();
    EXPECT_TRUE (recording.writes.empty()) << "the press only shows the button pressed";
    EXPECT_TRUE (view->KisPressed());
    release();
    EXPECT_FALSE (view->KisPressed());
    KTest::Kclick (*view, { 40, 20 });
    EXPECT_EQ ((Sent { 1, 1 }), sent()) << "the action value is sent even when the control holds it";
}

// The raw value starts at 0, so the first click sends 1 and the second sends 0. KisOn follows each
// click at once, with no timer call between.
TEST_F (ButtonView, AToggleButtonSendsTheOtherEndOfTheRange)
{
    makeButton (4);
    KTest::KOnDesktop shown (page);
    ASSERT_EQ (0, button->KgetRawValue());
    EXPECT_FALSE (view->KisOn());
    KTest::Kclick (*view, { 40, 20 });
    EXPECT_TRUE (view->KisOn());
    KTest::Kclick (*view, { 40, 20 });
    EXPECT_FALSE (view->KisOn());
    EXPECT_EQ ((Sent { 1, 0 }), sent());
}

// Reverse changes how a value is shown, not which value is sent: at 0 the button reads as on, the
// click sends 1 just as a plain toggle would, and 1 then reads as off.
TEST_F (ButtonView, AReversedToggleIsOnAtTheMinimumButTogglesTheSameWay)
{
    makeButton (5, true);
    KTest::KOnDesktop shown (page);
    EXPECT_TRUE (view->KisOn());
    KTest::Kclick (*view, { 40, 20 });
    EXPECT_FALSE (view->KisOn());
    EXPECT_EQ ((Sent { 1 }), sent());
}

// With the default hold of 50, the press at 10000 sends 1 at once. The release at 10010 comes too
// early, the timer at 10049 still sends nothing, and the timer at 10050 sends the 0.
TEST_F (ButtonView, AMomentaryClickKeepsTheOnValueForTheHoldTime)
{
    makeButton (13);
    KTest::KOnDesktop shown (page);
    press();
    EXPECT_EQ ((Sent { 1 }), sent());
    now += 10;
    release();
    EXPECT_EQ ((Sent { 1 }), sent()) << "the release is deferred to the end of the hold time";
    now += 39;
    view->timerCallback();
    EXPECT_EQ ((Sent { 1 }), sent());
    now += 1;
    view->timerCallback();
    EXPECT_EQ ((Sent { 1, 0 }), sent());
    now += 100;
    view->timerCallback();
    EXPECT_EQ ((Sent { 1, 0 }), sent()) << "nothing after the deferred release";
}

TEST_F (ButtonView, AHeldMomentaryButtonRepeatsUntilReleased)
{
    makeButton (11, false, 50, 100);
    KTest::KOnDesktop shown (page);
    press();
    for (int tick = 0; tick < 4; ++tick)
    {
        now += 50;
        view->timerCallback();
    }
    EXPECT_EQ ((Sent { 1, 0, 1, 0, 1 }), sent()) << "on at 0, off at 50, on at 100, off at 150, on at 200";
    // This release comes at 220 after the press, inside the hold of the on value sent at 200. Its
    // 0 therefore waits until 200 + 50 = 250, and no further on value follows.
    now += 20;
    release();
    EXPECT_EQ ((Sent { 1, 0, 1, 0, 1 }), sent());
    now += 30;
    view->timerCallback();
    EXPECT_EQ ((Sent { 1, 0, 1, 0, 1, 0 }), sent());
}

TEST_F (ButtonView, AReversedMomentaryButtonPressesToTheMinimum)
{
    makeButton (12, true);
    // The value 1 arrives as if from the network, so that the press to 0 is a real change.
    // Clearing the list afterwards leaves just the writes the mouse causes.
    button->KupdateNetworkDSPValue (1);
    recording.writes.clear();
    KTest::KOnDesktop shown (page);
    press();
    now += 10;
    release();
    // The return to 1 obeys the same hold as a plain momentary button: 10 + 40 = 50 after the
    // press.
    now += 40;
    view->timerCallback();
    EXPECT_EQ ((Sent { 0, 1 }), sent());
}

TEST_F (ButtonView, ALockedButtonIgnoresTheMouse)
{
    makeButton (1);
    button->KsetNonControllable (true);
    // The flag is set on the control after the view was made, so the view reads its model again
    // before the lock is checked.
    view->KobtainDataFromModel();
    ASSERT_TRUE (view->KisLocked());
    KTest::KOnDesktop shown (page);
    press();
    EXPECT_FALSE (view->KisPressed());
    release();
    EXPECT_TRUE (recording.writes.empty());
}

TEST_F (ButtonView, AVisibleBorderShrinksTheFaceAndTheOffColourIsLookedUpByName)
{
    auto& v = makeButton (10);
    button->KsetOffColour ("DarkBlue");
    v.KobtainDataFromModel();
    EXPECT_EQ (juce::Colours::darkblue, v.KgetOffColour());
    // A name that is no known colour falls back to the component colour.
    button->KsetOffColour ("no such colour");
    v.KobtainDataFromModel();
    EXPECT_EQ (v.KgetComponentColour(), v.KgetOffColour());

    // ARGB 0 and 0x00FFFFFF, both with alpha 0, count as no border. A visible border takes 1 pixel
    // from each side, which turns 80 x 40 into 78 x 38 at (1, 1). The expected rectangle follows
    // whatever border colour the new control has.
    const bool bordered = v.KgetBorderColour().getARGB() != 0u && v.KgetBorderColour().getARGB() != 0x00FFFFFFu;
    EXPECT_EQ (bordered ? juce::Rectangle<int> (1, 1, 78, 38) : juce::Rectangle<int> (0, 0, 80, 40), v.KgetFaceRectangle());
}

TEST_F (ButtonView, ImageStylesWithoutPicturesShowThePlaceholder)
{
    // Type 8 has the image face and no picture was set on the control, yet both images must be
    // valid; type 3 below has a round face.
    auto& v = makeButton (8);
    EXPECT_TRUE (v.KgetOffImage().isValid());
    EXPECT_TRUE (v.KgetOnImage().isValid());
    makeButton (3);
    EXPECT_FALSE (view->KgetOffImage().isValid()) << "styles without pictures load none";
}

TEST_F (ButtonView, DetailConfigOpensTheDialogOfA3rdPartyOrGenericControl)
{
    // offered and request are checked apart, because the inspector may hide an entry that still
    // opens its dialog when set.
    struct DetailCase
    {
        int kind;
        int buttonType;
        bool superUser;
        bool offered;
        const char* request;   // the launch recorded by setting the entry; "" for none
    };
    // For 3rd-party controls the reads part depends on the behaviour: 1 for toggle style 4 and
    // momentary style 12, 0 for action style 1, while writes stays 1. The generic entry is offered
    // only with superUser on, yet setting it opens the dialog in both rows. The vendor kind gives
    // neither an entry nor a dialog.
    const DetailCase cases[] {
        { KControlBaseComponent::k3rdPartyParameter, 4, false, true, "thirdPartyDetail cb=4 reads=1 writes=1" },
        { KControlBaseComponent::k3rdPartyParameter, 12, false, true, "thirdPartyDetail cb=4 reads=1 writes=1" },
        { KControlBaseComponent::k3rdPartyParameter, 1, false, true, "thirdPartyDetail cb=4 reads=0 writes=1" },
        { KControlBaseComponent::kGenericParameter, 1, true, true, "genericDetail cb=5" },
        { KControlBaseComponent::kGenericParameter, 1, false, false, "genericDetail cb=5" },
        { KControlBaseComponent::kVendorParameter, 1, true, false, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.kind) + " style " + juce::String (c.buttonType));
        // The world's process-state reset puts the setting back after the test.
        KUtility::KgetSystemSettings().superUser = c.superUser;
        // Emptied for each row, so that the count of one request below belongs to this row alone.
        launches.requests.clear();
        auto control = detailControl<KControlButtonComponent> (c.kind, c.buttonType);
        auto detailView = KmakeViewOf<KGUIControlButtonComponent> (*control, 0);
        EXPECT_EQ (c.offered, offersDetailConfig (*detailView));
        EXPECT_EQ (juce::String (c.request).isNotEmpty(), detailView->KsetPropertyData (KGUIControlComponent::kPropertyDetailConfig, {}));
        if (juce::String (c.request).isEmpty())
        {
            EXPECT_TRUE (launches.requests.isEmpty());
            continue;
        }
        ASSERT_EQ (1, launches.requests.size());
        const auto& line = launches.requests[0];
        // The request is split at its spaces and each part is looked for anywhere in the line, so
        // the order of the fields and further fields do not matter.
        for (const auto& part : juce::StringArray::fromTokens (c.request, " ", {}))
            EXPECT_TRUE (line.contains (part)) << line;
        // The title is the same for the 3rd-party and the generic dialog.
        EXPECT_TRUE (line.contains ("title=3rd Party Control Device Config")) << line;
        EXPECT_TRUE (line.contains ("escape=1")) << line;
        EXPECT_EQ (control.get(), launches.lastControl);
    }
}

TEST_F (ButtonView, AValueTextBoxOffersOnlyTheGenericDetailConfig)
{
    // Without superUser the generic entry would not be offered, as the button cases above show.
    KUtility::KgetSystemSettings().superUser = true;
    auto thirdParty = detailControl<KControlTextBoxComponent> (KControlBaseComponent::k3rdPartyParameter);
    auto thirdPartyView = KmakeViewOf<KGUIControlTextBoxComponent> (*thirdParty, 0, "t1");
    EXPECT_FALSE (offersDetailConfig (*thirdPartyView));
    EXPECT_FALSE (thirdPartyView->KsetPropertyData (KGUIControlComponent::kPropertyDetailConfig, {}));

    auto generic = detailControl<KControlTextBoxComponent> (KControlBaseComponent::kGenericParameter);
    auto genericView = KmakeViewOf<KGUIControlTextBoxComponent> (*generic, 0, "t2");
    EXPECT_TRUE (offersDetailConfig (*genericView));
    EXPECT_TRUE (genericView->KsetPropertyData (KGUIControlComponent::kPropertyDetailConfig, {}));
    // One request after both attempts also proves that the 3rd-party attempt launched nothing.
    ASSERT_EQ (1, launches.requests.size());
    EXPECT_TRUE (launches.requests[0].startsWith ("genericDetail cb=5")) << launches.requests[0];
}

// Dials, meters and LEDs offer the same "Detail Config" as buttons; the 3rd-party dialog gets
// the toggle flag from a dial only, and a vendor parameter has no detail dialog.
TEST_F (ButtonView, DialsMetersAndLedsOpenTheDetailDialogOfTheirControl)
{
    KUtility::KgetSystemSettings().superUser = true;
    // model and viewClass are passed for their types alone: the control class comes from the
    // element type of the empty pointer and the view class from the type of the null pointer. The
    // result is the launch line, or "none" when no dialog opened.
    const auto detail = [this] (auto model, auto* viewClass, int kind) -> juce::String
    {
        using View = std::remove_pointer_t<decltype (viewClass)>;
        auto control = detailControl<typename decltype (model)::element_type> (kind);
        auto view = KmakeViewOf<View> (*control, 0, "d" + juce::String (kind));
        launches.requests.clear();
        const bool offered = offersDetailConfig (*view);
        const bool opened = view->KsetPropertyData (KGUIControlComponent::kPropertyDetailConfig, {});
        // With superUser on, offer and launch must agree; a generic control of an ordinary user
        // would break this equality.
        EXPECT_EQ (offered, opened);
        EXPECT_EQ (opened ? 1 : 0, launches.requests.size());
        return opened ? launches.requests[0] : juce::String ("none");
    };
    // Whether the launch line holds every part of the expected request.
    const auto holds = [] (const juce::String& line, const char* request)
    {
        for (const auto& part : juce::StringArray::fromTokens (request, " ", {}))
            if (! line.contains (part))
                return false;
        return true;
    };
    using Dial = std::unique_ptr<KControlDialComponent>;
    using Meter = std::unique_ptr<KControlMeterComponent>;
    using Led = std::unique_ptr<KControlLedComponent>;
    // These stay null and are never dereferenced.
    KGUIControlDialComponent* dial = nullptr;
    KGUIControlMeterComponent* meter = nullptr;
    KGUIControlLedComponent* led = nullptr;

    // reads is 1 for all three classes, but writes is 1 for the dial and 0 for the meter and the
    // LED.
    EXPECT_TRUE (holds (detail (Dial(), dial, KControlBaseComponent::k3rdPartyParameter), "thirdPartyDetail cb=4 reads=1 writes=1"));
    EXPECT_TRUE (holds (detail (Meter(), meter, KControlBaseComponent::k3rdPartyParameter), "thirdPartyDetail cb=4 reads=1 writes=0"));
    EXPECT_TRUE (holds (detail (Led(), led, KControlBaseComponent::k3rdPartyParameter), "thirdPartyDetail cb=4 reads=1 writes=0"));
    EXPECT_TRUE (holds (detail (Dial(), dial, KControlBaseComponent::kGenericParameter), "genericDetail cb=5"));
    EXPECT_TRUE (holds (detail (Led(), led, KControlBaseComponent::kGenericParameter), "genericDetail cb=5"));
    EXPECT_EQ ("none", detail (Meter(), meter, KControlBaseComponent::kVendorParameter));
}
