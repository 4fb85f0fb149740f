/*
 * Draws a button control and turns mouse presses into values sent to that control. The numeric
 * style read from the model is mapped to a behaviour, which decides when a value goes out, and to
 * a face, which decides what is painted. Action and toggle styles send at the release only.
 * Momentary styles hand press, release and timer ticks to the press machine, and the step it
 * answers with says what to send and when to tick next. The machine needs its timing and its on
 * and off values before a press, so these are set on reading the model and on each mouse event.
 */
#include "ui/controlviews/KGUIControlButtonComponent.h"

#include "foundation/KLogger.h"
#include "model/KObjectPropertyList.h"
#include "pages/KControlButtonComponent.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/controlviews/KGUIDrawingViews.h"

namespace
{
    const juce::Colour actionGreen (0xFF008000);
    const juce::Colour toggleRed (0xFFFF0000);
    const juce::Colour toggleDarkRed (0xFF630000);
    const juce::Colour dimming = juce::Colours::black.withAlpha (0.4f);
    const juce::Colour pressedTint = juce::Colour (0xFFFFC0CB).withAlpha (0.3f);
    constexpr float cornerSize = 5.0f;

    // Compares whole ARGB values, so just transparent black and transparent white count.
    // 0x00FF0000, also fully transparent, is still treated as a visible border and insets the
    // face.
    bool isTransparentBorder (juce::Colour colour) noexcept
    {
        return colour.getARGB() == 0x00000000u || colour.getARGB() == 0x00FFFFFFu;
    }
}

//==============================================================================
KGUIControlButtonComponent::KBehaviour KGUIControlButtonComponent::KgetBehaviour (int type) noexcept
{
    switch (type)
    {
        case 1: case 2: case 3: case 7: case 9: return kAction;
        case 4: case 5: case 6: case 8: case 10: return kToggle;
        case 11: case 12: case 13: return kMomentary;
        // Type 0, which the view holds until a button model has been read, ends up here.
        default: return kUnknownBehaviour;
    }
}

// Face and behaviour cut across each other: 3, 6 and 11 are all round, yet they are an action, a
// toggle and a momentary style. Neither can be derived from the other, so a new style needs an
// entry in both switches.
KGUIControlButtonComponent::KFace KGUIControlButtonComponent::KgetFace (int type) noexcept
{
    switch (type)
    {
        case 1: case 2: case 4: case 5: return kGradientFace;
        case 3: case 6: case 11: return kRoundFace;
        case 7: case 8: case 12: return kImageFace;
        case 9: case 10: case 13: return kSimpleFace;
        default: return kNoFace;
    }
}

KGUIControlButtonComponent::KGUIControlButtonComponent (KComponent* model) : KGUIControlComponent (model)
{
    offColour = juce::Colour();
}

KGUIControlButtonComponent::~KGUIControlButtonComponent()
{
    // Ends pending ticks while the machine and the clock still exist; the Timer base is destroyed
    // only after these members.
    stopTimer();
}

// Null both without a control and when the control is of another class, so callers test the result
// before using it.
KControlButtonComponent* KGUIControlButtonComponent::kgetButtonModel() const
{
    return KgetControl() != nullptr ? dynamic_cast<KControlButtonComponent*> (KgetControl()) : nullptr;
}

void KGUIControlButtonComponent::KsetClock (KClock newClock)
{
    clock = std::move (newClock);
}

juce::int64 KGUIControlButtonComponent::know() const
{
    // The fraction is cut off: a clock reading of 1234.9 gives 1234. Press, release and tick all
    // read the time here, so they share one time base.
    return (juce::int64) (clock ? clock() : juce::Time::getMillisecondCounterHiRes());
}

juce::int32 KGUIControlButtonComponent::kcurrentValue() const
{
    return KgetControl() != nullptr ? KgetControl()->KgetRawValue() : 0;
}

//==============================================================================
void KGUIControlButtonComponent::KobjectInitialize()
{
    KGUIControlComponent::KobjectInitialize();
    pressed = false;
    gradient = true;
    backgroundColour = juce::Colour (0xFFFF0000);
    gradientColour = juce::Colour (0xFF000000);
    // Provisional until kreadButtonModel below looks up the model's own off colour; without a
    // button model it stays.
    offColour = componentColour;
    holdTime = 50;
    repeatTime = 0;
    machine.Kreset();

    buttonType = 0;
    if (auto* model = kgetButtonModel())
    {
        // Stored before the read, so kreadButtonModel sees no change of style, and its answer can
        // be ignored here.
        buttonType = model->KgetButtonType();
        kreadButtonModel();
    }
    gradient = KgetFace (buttonType) != kSimpleFace;
    kapplyCursor();
}

bool KGUIControlButtonComponent::kreadButtonModel()
{
    auto* model = kgetButtonModel();
    if (model == nullptr)
        return false;

    // Compared before the member is overwritten on the next line; the other way round a change
    // would go unnoticed.
    const bool typeChanged = model->KgetButtonType() != buttonType;
    buttonType = model->KgetButtonType();

    const auto name = model->KgetOffColour().trim();
    // An empty or unknown colour name gives the control colour, and then on and off look the same
    // in the styles painted with the state colour.
    offColour = name.isEmpty() ? componentColour : juce::Colours::findColourForName (name.toLowerCase(), componentColour);

    const bool momentary = KgetBehaviour (buttonType) == kMomentary;
    // Styles that are not momentary get 50 and 0, the same values KobjectInitialize sets, so
    // nothing of an earlier momentary style's timing remains.
    holdTime = momentary ? model->KgetMinimumHoldTime() : 50;
    repeatTime = momentary ? model->KgetRepeatTime() : 0;
    machine.KsetTiming (holdTime, repeatTime);

    // Must follow the assignment of buttonType, which decides whether images are needed and how
    // many.
    kloadButtonImages (*model);
    return typeChanged;
}

void KGUIControlButtonComponent::kloadButtonImages (KControlButtonComponent& model)
{
    if (KgetFace (buttonType) != kImageFace)
        return;

    juce::String error;
    // The file is read only when the model holds no bytes or asks for a reload. A failed load is
    // just logged, and decoding goes on with whatever the model then holds.
    if (model.KgetOffImage().data.isEmpty() || model.KisOffImageToReload())
        if (! model.KloadButtonImageFile (error))
            KUtility::KwriteLogText (K_LOG_DEBUG, "KGUIControlButtonComponent->KloadButtonImages: " + error);
    offImage = KControlViews::KdecodePictureOrPlaceholder (model.KgetOffImage().data);

    // Style 7 stops here and leaves onImage as it was; paint does not pick that image for style 7.
    if (! KhasOnImage (buttonType))
        return;
    if (model.KgetOnImage().data.isEmpty() || model.KisOnImageToReload())
        if (! model.KloadButtonOnImageFile (error))
            KUtility::KwriteLogText (K_LOG_DEBUG, "KGUIControlButtonComponent->KloadButtonImages: " + error);
    onImage = KControlViews::KdecodePictureOrPlaceholder (model.KgetOnImage().data);
}

void KGUIControlButtonComponent::KobtainDataFromModel()
{
    // The base reads the colours first, so that the off colour falls back to the current
    // control colour.
    KGUIControlComponent::KobtainDataFromModel();
    const bool typeChanged = kreadButtonModel();
    gradient = KgetFace (buttonType) != kSimpleFace;
    kapplyCursor();
    if (typeChanged)
    {
        resized();
        repaint();
    }
}

bool KGUIControlButtonComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    const bool result = KGUIControlComponent::KgetPropertyData (list, editFlag, editableFlag);
    kofferDetailConfig (list, true);
    // The added entry does not affect the answer, which is the base view's.
    return result;
}

bool KGUIControlButtonComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (propertyNumber != kPropertyDetailConfig)
        return KGUIControlComponent::KsetPropertyData (propertyNumber, value);
    const auto behaviour = KgetBehaviour (buttonType);
    // The middle argument is true for the styles with an on and an off state: style 4 passes true,
    // style 3 passes false.
    return kopenDetailConfig (true, behaviour == kToggle || behaviour == kMomentary, true);
}

// Uses the lock as it stands at the call, so it is called again each time the model is read.
// Without a global stop cursor a locked view hides the pointer.
void KGUIControlButtonComponent::kapplyCursor()
{
    if (locked)
        setMouseCursor (gStopCursor != nullptr ? *gStopCursor : juce::MouseCursor (juce::MouseCursor::NoCursor));
    else
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

//==============================================================================
bool KGUIControlButtonComponent::KisOn() const
{
    auto* model = kgetButtonModel();
    // Only the minimum counts as off. In a range of 0 to 100 a value of 1 is already on; with
    // reverse, 0 is on and 1 to 100 are off.
    const bool atMinimum = kcurrentValue() == effectiveMinimum;
    return model != nullptr && model->KisReverse() ? atMinimum : ! atMinimum;
}

// With a range of 0 to 1 the machine gets 1 and 0, or 0 and 1 with reverse, matching what KisOn
// reports. Timer ticks do not refresh the values; they work with those of the last press or
// release.
void KGUIControlButtonComponent::kupdateMachineValues()
{
    auto* model = kgetButtonModel();
    const bool reverse = model != nullptr && model->KisReverse();
    machine.KsetValues (reverse ? effectiveMinimum : effectiveMaximum, reverse ? effectiveMaximum : effectiveMinimum);
}

void KGUIControlButtonComponent::ksend (juce::int32 value)
{
    if (auto* control = KgetControl())
        control->KupdateNetworkDSPValue ((int) value);
}

void KGUIControlButtonComponent::kfollowStep (const KMomentaryPressMachine::KStep& step)
{
    if (step.send)
        ksend (step.value);
    // A negative delay means no further tick. As timerCallback has already stopped the timer, such
    // a step ends the sequence.
    if (step.timerDelay >= 0)
        startTimer (step.timerDelay);
}

void KGUIControlButtonComponent::kcontrolMouseDown (const juce::MouseEvent&)
{
    if (locked)
        return;
    // Drives only the tint in paint; what is sent does not depend on it.
    pressed = true;
    if (kgetButtonModel() == nullptr)
        return;

    switch (KgetBehaviour (buttonType))
    {
        case kAction:
        case kToggle:
            break;
        case kMomentary:
            // A tick still pending from the previous release must not fall into the new press.
            stopTimer();
            kupdateMachineValues();
            kfollowStep (machine.Kpress (know()));
            break;
        case kUnknownBehaviour:
            KUtility::KwriteLogText (K_LOG_ERROR, "KGUIControlButtonComponent->kcontrolMouseDown: Unknown button type :"
                                                      + juce::String (buttonType));
            break;
    }
    repaint();
}

void KGUIControlButtonComponent::kcontrolMouseUp (const juce::MouseEvent&)
{
    if (locked)
        return;
    pressed = false;
    auto* model = kgetButtonModel();
    if (model == nullptr)
        return;

    switch (KgetBehaviour (buttonType))
    {
        case kAction:
            ksend (model->KgetActionValue());
            break;
        case kToggle:
            // Any value other than the minimum goes to the minimum: with 0 to 100, 0 becomes 100,
            // while both 30 and 100 become 0. Reverse plays no part, since it changes only which
            // end is shown as on.
            ksend (kcurrentValue() == effectiveMinimum ? effectiveMaximum : effectiveMinimum);
            break;
        case kMomentary:
            stopTimer();
            kupdateMachineValues();
            // The release time lets the machine measure the press. When its step carries a delay,
            // timerCallback carries on from there.
            kfollowStep (machine.Krelease (know(), kcurrentValue()));
            break;
        case kUnknownBehaviour:
            KUtility::KwriteLogText (K_LOG_ERROR, "KGUIControlButtonComponent->kcontrolMouseUp: Unknown button type :"
                                                      + juce::String (buttonType));
            break;
    }
    repaint();
}

void KGUIControlButtonComponent::timerCallback()
{
    // JUCE timers repeat, so each tick is made a single shot, and kfollowStep starts the next one
    // with its own delay.
    stopTimer();
    if (kgetButtonModel() == nullptr)
        return;
    const auto step = machine.Ktick (know(), kcurrentValue());
    kfollowStep (step);
    if (step.send)
        repaint();
}

//==============================================================================
juce::Rectangle<int> KGUIControlButtonComponent::KgetFaceRectangle() const
{
    // A view of 100 by 40 gives 0, 0, 100, 40 here and 1, 1, 98, 38 under a visible border.
    if (isTransparentBorder (borderColour))
        return { 0, 0, getWidth(), getHeight() };
    return { 1, 1, getWidth() - 2, getHeight() - 2 };
}

void KGUIControlButtonComponent::paint (juce::Graphics& g)
{
    auto* model = kgetButtonModel();
    if (model == nullptr)
        return;

    const bool on = KisOn();
    const auto face = KgetFaceRectangle().toFloat();
    const auto stateColour = on ? componentColour : offColour;

    // Sets the base view's colour members, so it has to run before the base paint below draws with
    // them.
    switch (buttonType)
    {
        case 1: backgroundColour = actionGreen; gradientColour = juce::Colours::white; break;
        case 2: backgroundColour = componentColour; gradientColour = juce::Colours::white; break;
        case 3: case 6: case 7: case 8: case 11: case 12:
            // Nothing opaque is drawn behind a round or image face, so the corners around an
            // ellipse stay clear.
            backgroundColour = gradientColour = juce::Colours::transparentBlack;
            break;
        case 4: backgroundColour = toggleRed; gradientColour = toggleDarkRed; break;
        case 5: backgroundColour = stateColour; gradientColour = juce::Colours::white; break;
        case 9: backgroundColour = gradientColour = componentColour; break;
        case 10: case 13: backgroundColour = gradientColour = stateColour; break;
        default:
            KUtility::KwriteLogText (K_LOG_ERROR, "KGUIControlButtonComponent->paint: Unknown button type :" + juce::String (buttonType));
            break;
    }

    KGUIControlComponent::paint (g);

    const auto faceKind = KgetFace (buttonType);
    if (faceKind == kRoundFace)
    {
        // A radial gradient: the state colour at the centre of the view, turning to white at its
        // bottom left corner.
        g.setGradientFill (juce::ColourGradient (stateColour, (float) getWidth() / 2.0f, (float) getHeight() / 2.0f,
                                                 juce::Colours::white, 0.0f, (float) getHeight(), true));
        g.fillEllipse (face);
    }

    g.setColour (dimming);
    // Style 4 has the same red in both states, so the dark layer is what shows that it is on.
    if (buttonType == 4 && on)
        g.fillRoundedRectangle (face, cornerSize);
    const auto actionValueSet = model->KgetActionValue();
    // An action button is dimmed while the control has another value than the one it would send:
    // with action value 5 it is dim at 3 and clear at 5. An action value of -1 counts as unset and
    // never dims.
    if (KgetBehaviour (buttonType) == kAction && actionValueSet != -1 && kcurrentValue() != actionValueSet)
    {
        if (buttonType == 3)
            g.fillEllipse (face);
        else if (buttonType != 7)
            g.fillRoundedRectangle (face, cornerSize);
    }

    if (faceKind == kImageFace)
    {
        // The picture is stretched over the whole view, not the inset face, and its proportions
        // are not kept.
        const auto& picture = (KhasOnImage (buttonType) && on) ? onImage : offImage;
        if (picture.isValid())
            g.drawImage (picture, 0, 0, getWidth(), getHeight(), 0, 0, picture.getWidth(), picture.getHeight());
    }
    else if (faceKind != kNoFace)
    {
        // These are the action styles with text. They have one label, so the on label is used only
        // by toggle and momentary styles.
        const bool fixedText = buttonType == 1 || buttonType == 2 || buttonType == 3 || buttonType == 9;
        g.setColour (textColour);
        g.setFont ((float) juce::jmax (1, model->KgetFontSize()));
        g.drawFittedText (fixedText || ! on ? model->KgetOffLabel() : model->KgetOnLabel(), face.toNearestInt(),
                          juce::Justification::centred, 10, 0.0f);
    }

    // Painted last, so that the tint also covers the label or the picture.
    if (pressed)
    {
        g.setColour (pressedTint);
        if (faceKind == kRoundFace)
            g.fillEllipse (face);
        else
            g.fillRoundedRectangle (face, cornerSize);
    }
}
