/*
 * Lets the user give a control a 3rd-party name, change it or remove it, and shows the control's
 * type, range and other properties in locked fields. KactivateDialog binds a control to the
 * screen, which the static operations reach through theConfigScreen. Ok, or Return in the name
 * editor, leads through buttonClicked to apply, which compares the edited name with storedName and
 * updates the module or the control. The dialog closes with the Ok result only when apply reports
 * a change; otherwise it stays open.
 */
#include "ui/dialogs/KConsole3rdPartyControlConfigDialog.h"

#include "compiler/modules/KDSPModuleComponent.h"
#include "definitions/KParameterDefinition.h"
#include "devices/KDSPBaseDevice.h"
#include "dsp/KDSPParameterID.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KThirdPartyControlRules.h"

namespace
{
    namespace Rules = KThirdPartyControlRules;

    std::unique_ptr<KConsole3rdPartyControlConfigDialog>& cachedConfigDialog()
    {
        static std::unique_ptr<KConsole3rdPartyControlConfigDialog> instance;
        return instance;
    }

    // The one screen, so that the static operations reach it.
    KConsole3rdPartyControlConfigScreen* theConfigScreen = nullptr;

    constexpr int kCancelEvent = 3;
    constexpr int kReadOnlyModuleType = 1;
    constexpr juce::uint32 kFrameColour = 0xffdddddd;
    constexpr juce::uint32 kTitleColour = 0xff5d5d5d;
    constexpr juce::uint32 kCaptionColour = 0xff323232;
    constexpr juce::uint32 kLockedFieldColour = 0xffaaaaaa;
    // Both tables run parallel to the fields array: entry i gives the row and the caption text
    // number of field i, so a new field needs an entry in each.
    constexpr int kFieldRowTops[] = { 95, 120, 145, 170, 195, 220, 245, 270 };
    constexpr int kFieldCaptions[] = { 494, 159, 474, 475, 495, 496, 497, 498 };

    bool isVendorControl (const KControlBaseComponent& control)
    {
        return control.KgetParameterKind() == KControlBaseComponent::kVendorParameter;
    }

    // The 3rd-party entries the control's processor holds already; 0 when the control reaches
    // no processor.
    int deviceEntryCount (KDSPModuleComponent* module)
    {
        // The walk starts at the module's parent and stops at the nearest enclosing device.
        for (auto* owner = module != nullptr ? module->KgetParent() : nullptr; owner != nullptr; owner = owner->KgetParent())
            if (auto* device = dynamic_cast<KDSPBaseDevice*> (owner))
                return device->KgetThirdPartyControlCount();
        return 0;
    }
}

KConsole3rdPartyControlConfigScreen::KConsole3rdPartyControlConfigScreen()
{
    // Must be set before the dialog calls KaddListener, which does nothing while there is no
    // screen.
    theConfigScreen = this;

    // Label 0 belongs to the name editor, so the label of field i is label i + 1 and there has to
    // be one label more than there are fields.
    labels[0].setText (KUtility::KgetLocalizedText (493), juce::dontSendNotification);
    for (size_t i = 0; i < fields.size(); ++i)
    {
        labels[i + 1].setText (KUtility::KgetLocalizedText (kFieldCaptions[i]), juce::dontSendNotification);
        fields[i].setEnabled (false);
        fields[i].setColour (juce::TextEditor::backgroundColourId, juce::Colour (kLockedFieldColour));
        fields[i].setColour (juce::TextEditor::textColourId, juce::Colours::black);
        addAndMakeVisible (fields[i]);
    }
    for (auto& label : labels)
    {
        label.setJustificationType (juce::Justification::centredRight);
        label.setColour (juce::Label::textColourId, juce::Colour (kCaptionColour));
        addAndMakeVisible (label);
    }

    nameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (KBaseDialog::kEditableFieldColour));
    nameEditor.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    nameEditor.addListener (this);
    addAndMakeVisible (nameEditor);
    // The screen takes no focus itself; the dialog passes its own focus on to the name editor.
    setWantsKeyboardFocus (false);
    setSize (580, 330);
}

KConsole3rdPartyControlConfigScreen::~KConsole3rdPartyControlConfigScreen()
{
    // Cleared only if it still points here, so a screen made later would stay reachable.
    if (theConfigScreen == this)
        theConfigScreen = nullptr;
    nameEditor.removeListener (this);
    KclearControl();
}

void KConsole3rdPartyControlConfigScreen::KsetControl (KControlBaseComponent* newControl)
{
    // The static operations below do nothing, or report false, while no screen exists.
    if (theConfigScreen != nullptr)
        theConfigScreen->bind (newControl);
}

bool KConsole3rdPartyControlConfigScreen::KapplyConfiguration()
{
    return theConfigScreen != nullptr && theConfigScreen->apply();
}

void KConsole3rdPartyControlConfigScreen::KaddListener (KDialogScreenListener* listener)
{
    if (theConfigScreen != nullptr && listener != nullptr)
        theConfigScreen->listeners.addIfNotAlreadyThere (listener);
}

void KConsole3rdPartyControlConfigScreen::KremoveListener (KDialogScreenListener* listener)
{
    if (theConfigScreen != nullptr)
        theConfigScreen->listeners.removeAllInstancesOf (listener);
}

// Drops the binding and both names but leaves the visible texts; bind blanks those when it is
// given null.
void KConsole3rdPartyControlConfigScreen::KclearControl()
{
    control = nullptr;
    storedName.clear();
    newName.clear();
}

// Null when no control is bound, when the control is not a vendor one, or when its attached module
// is of another class. Return and applyName treat that as a refusal.
KDSPModuleComponent* KConsole3rdPartyControlConfigScreen::boundModule() const
{
    if (control == nullptr || ! isVendorControl (*control))
        return nullptr;
    return dynamic_cast<KDSPModuleComponent*> (control->KgetAttachedModule());
}

void KConsole3rdPartyControlConfigScreen::bind (KControlBaseComponent* newControl)
{
    control = newControl;
    if (control == nullptr)
    {
        KclearControl();
        nameEditor.setText ({}, false);
        for (auto& field : fields)
            field.setText ({}, false);
        return;
    }

    // storedName is the name the control has now. It is the reference for apply and the text
    // restored after a refusal or Escape.
    control->KgetThirdPartyControlName (storedName);
    newName = storedName;
    // The false argument suppresses the change message, so filling in the name does not run the
    // check in textEditorTextChanged.
    nameEditor.setText (storedName, false);

    const bool vendor = isVendorControl (*control);
    const auto* definition = control->KgetParameterDefinition();
    const auto* dspDefinition = vendor ? dynamic_cast<const KDSPParameterDefinition*> (definition) : nullptr;

    // The range shown is the overlap of the definition's raw range and the control's own: 0 to
    // 1000 with 100 to 800 gives 100 to 800. Without a definition the control's range stands
    // alone, its limits cut to whole numbers.
    const int maximum = definition != nullptr ? juce::jmin (definition->KgetRawMaximum(), (int) control->KgetMaximum())
                                              : (int) control->KgetMaximum();
    const int minimum = definition != nullptr ? juce::jmax (definition->KgetRawMinimum(), (int) control->KgetMinimum())
                                              : (int) control->KgetMinimum();
    // Counts as writable only for a vendor control that has a definition whose module type is not
    // the read-only one.
    const bool readWrite = vendor && definition != nullptr && definition->KgetModuleType() != kReadOnlyModuleType;

    // Without a DSP definition the data type falls back to 0, and the toggle and increment texts
    // below are asked for with true.
    fields[kDataTypeField].setText (Rules::KgetDataTypeText (dspDefinition != nullptr ? dspDefinition->KgetThirdPartyType() : 0), false);
    fields[kCapabilityField].setText (Rules::KgetCapabilityText (! readWrite), false);
    fields[kControlMaxField].setText (control->KgetControlValueText (maximum), false);
    fields[kControlMinField].setText (control->KgetControlValueText (minimum), false);
    fields[kRawMaxField].setText (juce::String (maximum), false);
    fields[kRawMinField].setText (juce::String (minimum), false);
    fields[kToggleField].setText (Rules::KgetYesNoText (dspDefinition == nullptr || dspDefinition->KisThirdPartyToggle()), false);
    fields[kIncrementField].setText (Rules::KgetYesNoText (dspDefinition == nullptr || dspDefinition->KisThirdPartyIncrement()), false);

    // The second frame is 230 high, which leaves 20 below it.
    setSize (getWidth(), kSecondSectionTop + 250);
    // setSize does not lay out again when the size is unchanged, hence the direct call.
    resized();
}

void KConsole3rdPartyControlConfigScreen::showStoredName()
{
    nameEditor.setText (storedName, false);
}

void KConsole3rdPartyControlConfigScreen::warnAndShowStoredName (const juce::String& message)
{
    KUtility::KshowWarningOkCancelBox (message);
    // Runs after the message has been requested and puts back the whole stored name, not the last
    // accepted keystroke.
    showStoredName();
}

void KConsole3rdPartyControlConfigScreen::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor != &nameEditor)
        return;
    // Checked at each edit, so a refused text is replaced before Ok can read it.
    if (const auto verdict = Rules::KcheckNameText (editor.getText(), true); ! verdict.KisAccepted())
        warnAndShowStoredName (verdict.message);
}

void KConsole3rdPartyControlConfigScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    const auto text = editor.getText();
    // Return on an unchanged name does nothing and leaves the dialog open.
    if (&editor != &nameEditor || control == nullptr || text == storedName)
        return;

    auto* module = boundModule();
    // With no module to ask, the name counts as taken.
    if (const auto verdict = Rules::KcheckNameFree (module != nullptr && module->KisDeviceNameFree (0, text)); ! verdict.KisAccepted())
    {
        warnAndShowStoredName (verdict.message);
        return;
    }

    // A listener may close the dialog and so change the list.
    const auto told = listeners;
    for (auto* listener : told)
        if (listeners.contains (listener))
            listener->KscreenActionHandler (kOkEvent);
}

void KConsole3rdPartyControlConfigScreen::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &nameEditor)
        showStoredName();
}

// Returns true only when a name was added, changed or removed. Examples: "" to "Gain" adds, "Gain"
// to "Level" changes, "Gain" to "" removes, and "Gain" to "Gain" returns false, as does "" to "".
bool KConsole3rdPartyControlConfigScreen::apply()
{
    if (control == nullptr)
        return false;

    newName = nameEditor.getText();
    const int dspType = control->KgetDSPType();

    if (storedName.isEmpty())
    {
        if (newName.isEmpty())
            return false;

        // The entry limit is tested only for a control without a stored name; changing a name
        // skips it.
        const auto verdict = Rules::KcheckEntryLimit (deviceEntryCount (boundModule()), dspType);
        if (! verdict.KisAccepted())
        {
            warnAndShowStoredName (verdict.message);
            return false;
        }
        return applyName();
    }

    if (newName.isEmpty())
    {
        // storedName is still intact here, so a failed removal can show the old name again.
        if (! control->KremoveThirdPartyControlName())
        {
            warnAndShowStoredName (KUtility::KgetLocalizedMessageText (153));
            return false;
        }
        storedName.clear();
        return true;
    }

    if (newName == storedName)
        return false;
    return applyName();
}

// Registers newName under the address of the control's parameter. It needs a bound module and
// exactly one parameter ID; a control with none or with several gets the warning instead.
bool KConsole3rdPartyControlConfigScreen::applyName()
{
    auto* module = boundModule();
    auto* identifier = control->KgetNumParameterIDs() == 1 ? control->KgetFirstDSPParameterID() : nullptr;
    if (module == nullptr || identifier == nullptr || ! module->KaddThirdPartyControl (identifier->KgetParameterAddress(), newName))
    {
        warnAndShowStoredName (KUtility::KgetLocalizedMessageText (152));
        return false;
    }
    // Updated only after success, so a failure leaves the earlier name as the one to restore.
    storedName = newName;
    return true;
}

void KConsole3rdPartyControlConfigScreen::resized()
{
    // At a width of 580 the fields are 320 wide and end at 495, inside the section frame, whose
    // right edge is at 530.
    const int fieldWidth = getWidth() - 260;
    labels[0].setBounds (70, 30, 100, 20);
    nameEditor.setBounds (175, 30, fieldWidth, 20);
    for (size_t i = 0; i < fields.size(); ++i)
    {
        labels[i + 1].setBounds (70, kFieldRowTops[i], 100, 20);
        fields[i].setBounds (175, kFieldRowTops[i], fieldWidth, 20);
    }
}

void KConsole3rdPartyControlConfigScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (KBaseDialog::kBackgroundColour));
    struct Section { int top, height, title; };
    // Each entry is a frame's top, its height and the text number of its title; the first frame
    // surrounds the name row, the second the locked fields.
    for (const auto& s : { Section { kFirstSectionTop, 55, 502 }, Section { kSecondSectionTop, 230, 477 } })
    {
        g.setColour (juce::Colour (kFrameColour));
        g.drawRoundedRectangle (50.0f, (float) s.top, (float) (getWidth() - 100), (float) s.height, 5.0f, 1.0f);
        g.setColour (juce::Colour (kTitleColour));
        g.setFont (juce::Font (12.0f));
        g.drawText (KUtility::KgetLocalizedText (s.title), 55, s.top + 2, 400, 15, juce::Justification::centredLeft);
    }
}

KConsole3rdPartyControlConfigDialog::KConsole3rdPartyControlConfigDialog()
    : screen (std::make_unique<KConsole3rdPartyControlConfigScreen>()),
      scrollWindow (std::make_unique<KScrollWindow>())
{
    KConsole3rdPartyControlConfigScreen::KaddListener (this);
    // The false argument leaves ownership with the screen pointer; the destructor detaches the
    // screen before deleting it.
    scrollWindow->setViewedComponent (screen.get(), false);
    addAndMakeVisible (*scrollWindow);
    okButton.setButtonText (KUtility::KgetLocalizedText (79));
    cancelButton.setButtonText (KUtility::KgetLocalizedText (80));
    for (auto* button : { &okButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
    setWantsKeyboardFocus (true);
    // Comes last because it triggers resized, which places the scroll window, the screen and the
    // buttons.
    setSize (600, 380);
}

KConsole3rdPartyControlConfigDialog::~KConsole3rdPartyControlConfigDialog()
{
    // The listener has to go while the screen still exists, since KremoveListener works through
    // it.
    KConsole3rdPartyControlConfigScreen::KremoveListener (this);
    okButton.removeListener (this);
    cancelButton.removeListener (this);
    // Detached first, so the scroll window does not hold a pointer to a deleted screen.
    scrollWindow->setViewedComponent (nullptr, false);
    screen.reset();
    scrollWindow.reset();
}

KConsole3rdPartyControlConfigDialog* KConsole3rdPartyControlConfigDialog::KgetInstance()
{
    auto& instance = cachedConfigDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsole3rdPartyControlConfigDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KConsole3rdPartyControlConfigDialog::KdeleteInstance);
    }
    return instance.get();
}

void KConsole3rdPartyControlConfigDialog::KdeleteInstance()
{
    cachedConfigDialog().reset();
}

// Call it before each showing: it reloads the name and the fields, discarding text left from a
// cancelled edit. Null empties the screen.
void KConsole3rdPartyControlConfigDialog::KactivateDialog (KControlBaseComponent* control)
{
    KConsole3rdPartyControlConfigScreen::KsetControl (control);
}

// Screen actions take the same path as the buttons, so Return is applied and closed exactly like
// Ok; other action numbers are ignored.
void KConsole3rdPartyControlConfigDialog::KscreenActionHandler (int action)
{
    if (action == KConsole3rdPartyControlConfigScreen::kOkEvent)
        buttonClicked (&okButton);
    else if (action == kCancelEvent)
        buttonClicked (&cancelButton);
}

void KConsole3rdPartyControlConfigDialog::focusGained (FocusChangeType)
{
    screen->KgetNameEditor().grabKeyboardFocus();
}

void KConsole3rdPartyControlConfigDialog::resized()
{
    const int w = getWidth() - 4;
    const int h = getHeight();
    scrollWindow->setBounds (scrollWindow->getX(), scrollWindow->getY(), w, h - 54);
    // At the initial width of 600, w is 596 and the screen keeps its minimum of 580; at 624, w is
    // 620 and the screen becomes 600 wide. The 20 left over is beside the screen.
    screen->setSize (w >= 600 ? w - 20 : 580, screen->getHeight());
    // The buttons lie symmetrically about w / 2. At a height of 380 the scroll window is 326 high
    // and the buttons run from 341 to 371.
    okButton.setBounds (w / 2 - 110, h - 39, 70, 30);
    cancelButton.setBounds (w / 2 + 40, h - 39, 70, 30);
}

void KConsole3rdPartyControlConfigDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

void KConsole3rdPartyControlConfigDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        // A refused or unchanged name keeps the dialog open, so the user can correct it or cancel.
        if (KConsole3rdPartyControlConfigScreen::KapplyConfiguration())
            KcloseWithResult (kOkResult);
    }
    else if (button == &cancelButton)
        KcloseWithResult (kCancelResult);
}
