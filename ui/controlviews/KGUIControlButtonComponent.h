#pragma once

#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/controlviews/KMomentaryPressMachine.h"

#include <functional>

class KControlButtonComponent;

/** The view of a button control in one of its thirteen styles: action styles (1, 2, 3, 7, 9)
    send the action value on release, toggle styles (4, 5, 6, 8, 10) send the other end of
    the range on release, momentary styles (11, 12, 13) send on at the press and off at the
    release, keeping on for at least the hold time and repeating while held when a repeat time
    is set. Faces: gradient, round, image or flat fill as the style says. Every value goes
    through the control's value road. Message thread. */
class KGUIControlButtonComponent : public KGUIControlComponent,
                                   private juce::Timer
{
public:
    /** The behaviour of a style; kUnknownBehaviour outside 1 to 13. */
    enum KBehaviour
    {
        kUnknownBehaviour,
        kAction,
        kToggle,
        kMomentary
    };

    /** The face of a style, drawn over the base background. */
    enum KFace
    {
        kNoFace,
        kGradientFace,
        kRoundFace,
        kImageFace,
        kSimpleFace
    };

    static KBehaviour KgetBehaviour (int buttonType) noexcept;
    static KFace KgetFace (int buttonType) noexcept;
    /** Styles 8 and 12 show an on image besides the off image (7 shows the off image only). */
    static bool KhasOnImage (int buttonType) noexcept { return buttonType == 8 || buttonType == 12; }

    /** The milliseconds the momentary timing reads; the program's high-resolution counter. */
    using KClock = std::function<double()>;

    explicit KGUIControlButtonComponent (KComponent* model);
    ~KGUIControlButtonComponent() override;

    void KobjectInitialize() override;
    void KobtainDataFromModel() override;

    /** The model's properties, then "Detail Config" for a 3rd-party control, or a generic one
        in super-user mode; setting that entry opens the control's detail dialog. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** Press and release in live mode; both do nothing while the view is locked. */
    void kcontrolMouseDown (const juce::MouseEvent& event);
    void kcontrolMouseUp (const juce::MouseEvent& event);
    void KliveMouseDown (const juce::MouseEvent& event) override { kcontrolMouseDown (event); }
    void KliveMouseUp (const juce::MouseEvent& event) override { kcontrolMouseUp (event); }

    /** Replaces the clock (tests step their own); an empty one restores the program's. */
    void KsetClock (KClock newClock);

    /** On: the current value differs from the effective minimum (equals it with REVERSE). */
    bool KisOn() const;
    bool KisPressed() const noexcept { return pressed; }
    int KgetButtonType() const noexcept { return buttonType; }
    int KgetHoldTime() const noexcept { return holdTime; }
    int KgetRepeatTime() const noexcept { return repeatTime; }
    juce::Colour KgetOffColour() const noexcept { return offColour; }
    const juce::Image& KgetOffImage() const noexcept { return offImage; }
    const juce::Image& KgetOnImage() const noexcept { return onImage; }
    const KMomentaryPressMachine& KgetPressMachine() const noexcept { return machine; }

    /** The face rectangle: the whole view, or one pixel in on each side under a visible border. */
    juce::Rectangle<int> KgetFaceRectangle() const;

    void paint (juce::Graphics& g) override;

    /** The momentary timing's tick; public so that tests drive it with a stepped clock. */
    void timerCallback() override;

private:
    KControlButtonComponent* kgetButtonModel() const;
    /** Reads style, off colour, timing and images; answers whether the style changed. */
    bool kreadButtonModel();
    void kloadButtonImages (KControlButtonComponent& model);
    void kapplyCursor();
    void kupdateMachineValues();
    void kfollowStep (const KMomentaryPressMachine::KStep& step);
    void ksend (juce::int32 value);
    juce::int64 know() const;
    juce::int32 kcurrentValue() const;

    int buttonType = 0;
    bool pressed = false;
    juce::Image onImage;
    juce::Image offImage;
    int holdTime = 50;
    int repeatTime = 0;
    juce::Colour offColour;
    KMomentaryPressMachine machine;
    KClock clock;

    JUCE_DECLARE_NON_COPYABLE (KGUIControlButtonComponent)
};
