/*
 * Shows a control's value in an editable label and hands typed text back to the control. The
 * shared base styles the label, ties editing to the lock and passes Ctrl gestures on to the view;
 * the two derived views decide how a value is shown and how an entry is sent. One sends the text
 * as typed, the other first converts it by value type and hex mode. The label is filled without
 * notification, so showing a value does not count as an entry.
 */
#include "ui/controlviews/KGUIControlTextBoxViews.h"

#include "definitions/KParameterDefinition.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "pages/KControlTextBoxComponent.h"
#include "ui/controlviews/KCTLTextBoxConversions.h"

#include <utility>

namespace
{
    /** The warning of a refused entry; nothing for an entry refused without a message. */
    void warnRefused (int messageRow, const juce::String& suffix)
    {
        if (messageRow > 0)
            KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (messageRow) + suffix);
    }

    /** Whether a whole number lies in the range that the bound parameter's definition gives (a
        port up to 65535). Only integer parameters have one: a number shown whole takes any. */
    bool fitsDefinedRange (const KControlBaseComponent& control, int value)
    {
        const auto* definition = control.KgetParameterDefinition();
        if (definition == nullptr || definition->KgetValueType() != K_VALUE_TYPE_INT)
            return true;
        // Both limits belong to the range: with 0 and 65535 as limits, 65535 passes and 65536 does
        // not.
        return control.KgetEffectiveMinimum() <= value && value <= control.KgetEffectiveMaximum();
    }
}

//==============================================================================
KGUIControlTextViewBase::KGUIControlTextViewBase (KComponent* model) : KGUIControlComponent (model) {}

KGUIControlTextViewBase::~KGUIControlTextViewBase()
{
    // The view listens to its own label through two interfaces, and each registration has to be
    // undone separately.
    label.removeListener (this);
    label.KremoveListener (this);
}

void KGUIControlTextViewBase::kstyleLabel()
{
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::textColourId, textColour);
    label.setJustificationType (juce::Justification::centred);
}

void KGUIControlTextViewBase::KrefreshFromModel()
{
    kstyleLabel();
    // The three flags mean no editing on a single click, editing on a double-click, and keeping
    // the typed text when the editor loses the focus.
    label.setEditable (false, true, false);
    label.addListener (this);
    label.KaddListener (this);
    // The check keeps a repeated refresh from adding the label again.
    if (label.getParentComponent() != this)
        addAndMakeVisible (label);
    KGUIControlComponent::KrefreshFromModel();
}

void KGUIControlTextViewBase::KobtainDataFromModel()
{
    KGUIControlComponent::KobtainDataFromModel();
    kstyleLabel();
    // A font size of 0 or less in the model becomes a height of 1.
    if (auto* model = kgetSizableModel())
        label.setFont (juce::Font ((float) juce::jmax (1, model->KgetFontSize())));
    // Replaces the double-click editing that KrefreshFromModel turns on regardless of the lock: a
    // locked view gets a label that cannot be edited.
    label.setEditable (false, ! locked, false);
    kshowValue();
}

void KGUIControlTextViewBase::KcontrolValueChanged (KControlBaseComponent* changed)
{
    kshowValue();
    KGUIControlComponent::KcontrolValueChanged (changed);
}

void KGUIControlTextViewBase::paint (juce::Graphics& g)
{
    backgroundColour = componentColour;
    KGUIControlComponent::paint (g);
}

// The editor is a component of its own, opened by the label for each edit, so the font and colours
// have to be set on it again. Selected text keeps the normal text colour.
void KGUIControlTextViewBase::editorShown (juce::Label*, juce::TextEditor& editor)
{
    if (auto* model = kgetSizableModel())
        editor.setFont (juce::Font ((float) juce::jmax (1, model->KgetFontSize())));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, textColour);
    editor.setColour (juce::TextEditor::highlightedTextColourId, textColour);
}

void KGUIControlTextViewBase::KlabelMouseDown (const juce::MouseEvent& event)
{
    // Decided once at the press and kept in the flag, so drag and release follow the press and not
    // the current state of the key. While the view is locked, the press goes through only if
    // kpassesLockedPress allows it; the drag and the release are then still held back by their own
    // lock test.
    labelCtrlGesture = event.mods.isCtrlDown() && (! locked || kpassesLockedPress());
    // The event arrives in the label's coordinates, while the view's mouse methods work in the
    // view's.
    if (labelCtrlGesture)
        mouseDown (event.getEventRelativeTo (this));
}

void KGUIControlTextViewBase::KlabelMouseUp (const juce::MouseEvent& event)
{
    // Also when Ctrl was let go before the button: the view's drag ends only here.
    if (std::exchange (labelCtrlGesture, false) && ! locked)
        mouseUp (KasCtrlGesture (event).getEventRelativeTo (this));
}

void KGUIControlTextViewBase::KlabelMouseDrag (const juce::MouseEvent& event)
{
    if (labelCtrlGesture && ! locked)
        mouseDrag (KasCtrlGesture (event).getEventRelativeTo (this));
}

//==============================================================================
KGUIControlTextBoxComponent::KGUIControlTextBoxComponent (KComponent* model) : KGUIControlTextViewBase (model)
{
    KsetMinimumSize (40, 20);
}

bool KGUIControlTextBoxComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    const bool result = KGUIControlTextViewBase::KgetPropertyData (list, editFlag, editableFlag);
    kofferDetailConfig (list, false);
    return result;
}

bool KGUIControlTextBoxComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (propertyNumber != kPropertyDetailConfig)
        return KGUIControlTextViewBase::KsetPropertyData (propertyNumber, value);
    return kopenDetailConfig (false, false, false);
}

void KGUIControlTextBoxComponent::KobtainDataFromModel()
{
    KGUIControlTextViewBase::KobtainDataFromModel();
    // Has to follow the shared step, whose kshowValue has just filled the label from the current
    // value: after a data load the text comes from KgetValueText, after a value change or an entry
    // from kshowValue.
    if (auto* control = KgetControl())
        label.setText (control->KgetValueText(), juce::dontSendNotification);
}

void KGUIControlTextBoxComponent::resized()
{
    KGUIControlComponent::resized();
    if (dynamic_cast<KControlTextBoxComponent*> (KgetControl()) != nullptr)
        label.setBounds (getLocalBounds());
}

void KGUIControlTextBoxComponent::kshowValue()
{
    if (auto* control = KgetControl())
        label.setText (control->KgetCurrentValue().toString(), juce::dontSendNotification);
}

void KGUIControlTextBoxComponent::labelTextChanged (juce::Label* changed)
{
    auto* control = KgetControl();
    if (changed != &label || dynamic_cast<KControlTextBoxComponent*> (control) == nullptr)
        return;
    // The text goes out without a type or range check here, unlike in the control-logic view
    // below.
    control->KupdateNetworkDSPValue (label.getText());
    kshowValue();
}

//==============================================================================
KGUIControlCTLTextBoxComponent::KGUIControlCTLTextBoxComponent (KComponent* model) : KGUIControlTextViewBase (model)
{
    KsetMinimumSize (70, 18);
}

KGUIControlCTLTextBoxComponent::~KGUIControlCTLTextBoxComponent()
{
    modeButton.removeListener (this);
}

KControlCTLTextBoxComponent* KGUIControlCTLTextBoxComponent::kgetBoxModel() const
{
    return dynamic_cast<KControlCTLTextBoxComponent*> (KgetControl());
}

bool KGUIControlCTLTextBoxComponent::kshowsSwitch() const
{
    auto* model = kgetBoxModel();
    return model != nullptr && (model->KgetHexConversion() == 1 || model->KgetHexConversion() == 2);
}

void KGUIControlCTLTextBoxComponent::kshowMode()
{
    // The caption names the mode in use, not the one a click would switch to.
    modeButton.setButtonText (hexMode ? "Hex" : "ASCII");
}

void KGUIControlCTLTextBoxComponent::KobjectInitialize()
{
    hexMode = true;
    KGUIControlTextViewBase::KobjectInitialize();
}

void KGUIControlCTLTextBoxComponent::KrefreshFromModel()
{
    // HEX_CONV 2 starts in ASCII, any other number in hex, so a refresh also undoes a mode chosen
    // with the button. This is settled before the shared refresh, so that a value shown from there
    // on uses the right mode.
    if (auto* model = kgetBoxModel())
        hexMode = model->KgetHexConversion() != 2;
    kshowMode();
    modeButton.addListener (this);
    if (modeButton.getParentComponent() != this)
        addAndMakeVisible (modeButton);
    KGUIControlTextViewBase::KrefreshFromModel();
}

void KGUIControlCTLTextBoxComponent::KobtainDataFromModel()
{
    KGUIControlTextViewBase::KobtainDataFromModel();
    kshowMode();
    modeButton.setVisible (kshowsSwitch());
}

void KGUIControlCTLTextBoxComponent::resized()
{
    KGUIControlComponent::resized();
    if (kshowsSwitch())
    {
        // At width 100 the label takes 0 to 60 and the button starts at 60 with a width of 39,
        // which leaves one pixel free at the right, as at the top and bottom.
        label.setBounds (0, 0, getWidth() - kSwitchWidth, getHeight());
        modeButton.setBounds (getWidth() - kSwitchWidth, 1, kSwitchWidth - 1, getHeight() - 2);
    }
    else
        label.setBounds (getLocalBounds());
}

void KGUIControlCTLTextBoxComponent::kshowValue()
{
    auto* model = kgetBoxModel();
    if (model == nullptr)
        return;
    // The conversion works with hexMode itself and may switch it while making the text; the
    // comparison catches that, so that the button's caption follows.
    const bool wasHex = hexMode;
    label.setText (KCTLTextBoxConversions::KgetDisplayText (model->KgetCurrentValue(), model->KgetValueType(),
                                                           model->KgetHexConversion(), hexMode),
                   juce::dontSendNotification);
    if (wasHex != hexMode)
        kshowMode();
}

void KGUIControlCTLTextBoxComponent::labelTextChanged (juce::Label* changed)
{
    auto* model = kgetBoxModel();
    if (changed != &label || model == nullptr)
        return;

    using Entry = KCTLTextBoxConversions::KEntry;
    // The same text can give different results here: it is read by the mode in force at the time,
    // and the kind of the result tells which of its members holds the value to send.
    const auto entry = KCTLTextBoxConversions::KconvertEntry (label.getText(), model->KgetValueType(), model->KgetHexConversion(),
                                                              hexMode, model->KgetMaximumLength());
    switch (entry.kind)
    {
        case Entry::kRefused: warnRefused (entry.messageRow, entry.messageSuffix); break;
        case Entry::kNotSent: break;
        case Entry::kText: model->KupdateNetworkDSPValue (entry.text); break;
        // Out of range it is refused as an entry that does not read: the value shows again.
        case Entry::kInteger:
            if (fitsDefinedRange (*model, entry.integer))
                model->KupdateNetworkDSPValue (entry.integer);
            break;
        case Entry::kNumber: model->KupdateNetworkDSPValue (entry.number); break;
        case Entry::kBytes: model->KupdateNetworkDSPValue (entry.bytes); break;
    }
    kshowValue();
}

void KGUIControlCTLTextBoxComponent::buttonClicked (juce::Button* clicked)
{
    auto* model = kgetBoxModel();
    if (clicked != &modeButton || model == nullptr)
        return;
    // Tested only on the way out of hex; going back to hex has no condition. A refusal leaves
    // mode, caption and text as they were.
    if (hexMode && ! KCTLTextBoxConversions::KcanLeaveHexMode (model->KgetCurrentValue(), model->KgetValueType()))
    {
        warnRefused (KCTLTextBoxConversions::kMessageNotASCII, {});
        return;
    }
    hexMode = ! hexMode;
    kshowMode();
    // Only the display changes, nothing is sent. The caption is set first because this call may
    // switch the mode back, and then corrects the caption itself.
    kshowValue();
}
