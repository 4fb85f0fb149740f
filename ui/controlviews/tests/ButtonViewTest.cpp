#include "pages/KControlButtonComponent.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KUserInput.h"
#include "ui/controlviews/KGUIControlButtonComponent.h"
#include "ui/controlviews/tests/KControlViewTestWorld.h"

namespace
{
    using KControlViewsTest::kMute;

    /** The live world of one button bound to the 0/1 switch of the test module, online, with a
        clock the test steps. */
    class ButtonView : public KControlViewsTest::KControlViewWorld
    {
    protected:
        KGUIControlButtonComponent& makeButton (int type, bool reverse = false, int hold = 50, int repeat = 0)
        {
            button = std::make_unique<KControlButtonComponent>();
            button->KobjectInitialize();
            button->KsetButtonType (type);
            button->KsetReverse (reverse);
            button->KsetMinimumHoldTime (hold);
            button->KsetRepeatTime (repeat);
            button->KsetActionValue (KGUIControlButtonComponent::KgetBehaviour (type) == KGUIControlButtonComponent::kAction ? 1 : -1);
            EXPECT_TRUE (KControlViewsTest::KbindOnline (*button, kMute, 80, 40));
            view = KmakeViewOf<KGUIControlButtonComponent> (*button, 1);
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

        void press() { KTest::KmouseDown (*view, { 40, 20 }); }
        void release() { KTest::KmouseUp (*view, { 40, 20 }); }

        double now = 10000.0;
        std::unique_ptr<KControlButtonComponent> button;
        std::unique_ptr<KGUIControlButtonComponent> view;
    };

    using Sent = std::vector<int>;
}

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

TEST_F (ButtonView, AReversedToggleIsOnAtTheMinimumButTogglesTheSameWay)
{
    makeButton (5, true);
    KTest::KOnDesktop shown (page);
    EXPECT_TRUE (view->KisOn());
    KTest::Kclick (*view, { 40, 20 });
    EXPECT_FALSE (view->KisOn());
    EXPECT_EQ ((Sent { 1 }), sent());
}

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
    button->KupdateNetworkDSPValue (1);
    recording.writes.clear();
    KTest::KOnDesktop shown (page);
    press();
    now += 10;
    release();
    now += 40;
    view->timerCallback();
    EXPECT_EQ ((Sent { 0, 1 }), sent());
}

TEST_F (ButtonView, ALockedButtonIgnoresTheMouse)
{
    makeButton (1);
    button->KsetNonControllable (true);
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
    button->KsetOffColour ("no such colour");
    v.KobtainDataFromModel();
    EXPECT_EQ (v.KgetComponentColour(), v.KgetOffColour());

    const bool bordered = v.KgetBorderColour().getARGB() != 0u && v.KgetBorderColour().getARGB() != 0x00FFFFFFu;
    EXPECT_EQ (bordered ? juce::Rectangle<int> (1, 1, 78, 38) : juce::Rectangle<int> (0, 0, 80, 40), v.KgetFaceRectangle());
}

TEST_F (ButtonView, ImageStylesWithoutPicturesShowThePlaceholder)
{
    auto& v = makeButton (8);
    EXPECT_TRUE (v.KgetOffImage().isValid());
    EXPECT_TRUE (v.KgetOnImage().isValid());
    makeButton (3);
    EXPECT_FALSE (view->KgetOffImage().isValid()) << "styles without pictures load none";
}
