/*
 * Shows a Dante device's name, identity and reset row, and lets the user rename, identify or
 * soft-reset the device. KsetDanteDevice stores the model, decides which controls are offered,
 * fixes the row positions and registers for change notices; KreleaseDanteDevice undoes the
 * registration. A rename starts with Modify and ends through Apply, Return, Cancel or Escape, with
 * the editing flag telling the two states apart. Requests go to the physical device mapped by the
 * model, and their boolean result picks the message shown. Identity values are read from the
 * device on each paint rather than stored here.
 */
#include "ui/setup/KDanteDeviceSetupGeneralScreen.h"

#include "devices/KDanteConnectionDetailDevice.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KTextConversions.h"
#include "ui/setup/KSetupScreenLook.h"

namespace
{
    // Rows of the interface-text table.
    constexpr int kDanteGenIdentifyRow = 628;
    constexpr int kDanteGenSoftResetRow = 342;
    constexpr int kDanteGenNameTitleRow = 131;
    constexpr int kDanteGenIdentityTitleRow = 196;
    constexpr int kDanteGenResetTitleRow = 198;
    constexpr int kDanteGenDanteNameRow = 199;
    constexpr int kDanteGenFixedNameRow = 345;
    // The first six labels pair by position with the values array in paint(). The seventh has no
    // painted value: its offset of 20 + 6 * 25 = 170 is where resized() puts the Identify button.
    constexpr int kDanteGenIdentityLabelRows[] = { 24, 343, 344, 353, 191, 192, 629 };

    // Rows of the dialog-message table.
    constexpr int kDanteGenProceedMessage = 36;
    constexpr int kDanteGenRenameMessage = 99;
    constexpr int kDanteGenRenameToMessage = 100;
    constexpr int kDanteGenSameNameMessage = 101;
    constexpr int kDanteGenInvalidCharactersMessage = 102;
    constexpr int kDanteGenSoftResetQuestion = 104;
    constexpr int kDanteGenResetSentMessage = 105;
    constexpr int kDanteGenRebootWholeDeviceNote = 109;
    constexpr int kDanteGenRebootNotSupportedNote = 110;
    constexpr int kDanteGenIdentifySentMessage = 222;
    constexpr int kDanteGenManufacturerNote = 223;

    /** Bit value of DANTE_CAP_MASK for a Dante module that can be reset on its own. */
    constexpr juce::int32 kDanteGenSoftResetCapability = 2;

    constexpr int kDanteGenLeft = 50;
    constexpr int kDanteGenLabelLeft = 75;
    constexpr int kDanteGenValueLeft = 195;
    constexpr int kDanteGenNameRowHeight = 55;
    // Row heights fit the positions set in KsetDanteDevice with gaps of 10: the name row spans 10
    // to 65, identity 75 to 305 and reset 315 to 370.
    constexpr int kDanteGenIdentityHeight = 230;
    constexpr int kDanteGenResetRowHeight = 55;

    juce::String danteGenText (int row) { return KUtility::KgetLocalizedText (row); }
    // Messages come from a different table than danteGenText, so a row number is only meaningful
    // with the matching helper.
    juce::String danteGenMessage (int row) { return KUtility::KgetLocalizedMessageText (row); }
    juce::String danteGenQuoted (const juce::String& value) { return "\"" + value + "\""; }
}

KDanteDeviceSetupGeneralScreen::KDanteDeviceSetupGeneralScreen()
{
    identifyButton.setButtonText (danteGenText (kDanteGenIdentifyRow));
    cancelButton.setButtonText (danteGenText (KSetupScreenLook::kCancelRow));
    modifyButton.setButtonText (danteGenText (KSetupScreenLook::kModifyRow));
    softResetButton.setButtonText (danteGenText (kDanteGenSoftResetRow));
    for (auto* button : { &identifyButton, &cancelButton, &modifyButton, &softResetButton })
        button->addListener (this);

    nameField.setFont (juce::Font (KSetupScreenLook::KscaledHeight (KSetupScreenLook::kCaptionFontHeight)));
    // A password character of 0 makes the editor show its text plainly.
    nameField.setPasswordCharacter (0);
    // The end of an edit removes this listener again, and buttonClicked adds it back when the next
    // edit starts.
    nameField.addListener (this);
    KSetupScreenLook::KshowFieldState (nameField, false);
}

KDanteDeviceSetupGeneralScreen::~KDanteDeviceSetupGeneralScreen()
{
    // The model may live on after the screen and must not keep a pointer to it.
    if (auto* model = kgetLiveDanteDevice())
        model->KremoveDanteDetailListener (this);
}

//==============================================================================
void KDanteDeviceSetupGeneralScreen::KsetDanteDevice (KDanteConnectionDetailDevice* model, bool refresh)
{
    // Null is ignored and leaves the current binding in place; unbinding is the job of
    // KreleaseDanteDevice.
    if (model == nullptr)
        return;

    // Done before the base class takes the new model, while the old one can still be reached
    // through kgetLiveDanteDevice.
    if (auto* bound = kgetLiveDanteDevice())
        bound->KremoveDanteDetailListener (this);
    KDanteDeviceSetupScreen::KsetDanteDevice (model, refresh);

    auto* device = model->KgetMappedPhysicalDevice();
    showNameRow = showIdentity = showResetRow = true;
    // Tests a single bit, so other capabilities don't matter: a mask of 3 gives 3 & 2 = 2 and
    // offers the reset, a mask of 5 gives 0 and does not. Without a device, or when refresh is
    // false, it is not offered either.
    softResetSupported = refresh && device != nullptr && (device->KgetDanteCapabilityMask() & kDanteGenSoftResetCapability) != 0;
    nameChangeable = refresh;
    // Binding ends a running edit; the typed text is replaced by the device's name just below.
    editing = false;

    nameTop = 10;
    auto y = 75;
    addAndMakeVisible (nameField);
    // kdanteName() reads through the bound model, so this has to follow the base class call.
    nameField.setText (kdanteName(), juce::sendNotification);
    klockNameField();
    if (nameChangeable)
        addAndMakeVisible (modifyButton);
    else
        removeChildComponent (&modifyButton);
    removeChildComponent (&cancelButton);

    identityTop = y;
    y += 240;
    addAndMakeVisible (identifyButton);

    resetTop = y;
    y += 65;
    if (softResetSupported)
        addAndMakeVisible (softResetButton);
    else
        removeChildComponent (&softResetButton);

    // The width is kept. The height comes to 75 + 240 + 65 = 380, which equals kBoundHeight.
    setBounds (0, 0, getWidth(), y);
    model->KaddDanteDetailListener (this);
    // setBounds lays out the children only when the size changes, so a rebind at the same size
    // needs this call.
    resized();
    repaint();
}

void KDanteDeviceSetupGeneralScreen::KreleaseDanteDevice()
{
    // Unregisters while the model is still bound, since the base class call below lets go of it.
    // The row flags stay set, and paint() then draws the identity rows without values.
    if (auto* model = kgetLiveDanteDevice())
        model->KremoveDanteDetailListener (this);
    editing = false;
    KDanteDeviceSetupScreen::KreleaseDanteDevice();
}

//==============================================================================
juce::String KDanteDeviceSetupGeneralScreen::kdanteName() const
{
    auto* model = kgetLiveDanteDevice();
    auto* device = model != nullptr ? model->KgetMappedPhysicalDevice() : nullptr;
    return device != nullptr ? device->KgetDanteDeviceName() : juce::String();
}

// Callers put this first in an && chain, so the mapped device is dereferenced only when it holds.
bool KDanteDeviceSetupGeneralScreen::khasDanteSide() const
{
    auto* model = kgetLiveDanteDevice();
    return model != nullptr && model->KisMappedDanteCapable();
}

juce::String KDanteDeviceSetupGeneralScreen::KgetResetNote() const
{
    auto* model = kgetLiveDanteDevice();
    // Empty while the Soft Reset button is shown, because the note is painted in the same place.
    if (model == nullptr || softResetSupported)
        return {};

    auto* device = model->KgetMappedPhysicalDevice();
    const auto mask = device != nullptr ? device->KgetDanteCapabilityMask() : 0;
    // The bit can be set although no reset is offered, namely when the screen was bound with
    // refresh false. A mask of 2 then gives the whole-device note, while a mask of 0 or no device
    // gives the not-supported note.
    return danteGenMessage ((mask & kDanteGenSoftResetCapability) != 0 ? kDanteGenRebootWholeDeviceNote : kDanteGenRebootNotSupportedNote);
}

// Restores only the look of the idle state. The editing flag and the text listener are left to the
// callers.
void KDanteDeviceSetupGeneralScreen::klockNameField()
{
    KSetupScreenLook::KshowFieldState (nameField, false);
    modifyButton.setButtonText (danteGenText (KSetupScreenLook::kModifyRow));
    removeChildComponent (&cancelButton);
}

bool KDanteDeviceSetupGeneralScreen::KapplyDanteDeviceName()
{
    // Cleared before any box opens, so a Return or Escape arriving meanwhile finds no edit and
    // does nothing.
    editing = false;
    nameField.removeListener (this);

    const auto oldName = kdanteName();
    const auto newName = nameField.getText();
    // The comparison is exact, so a change of upper or lower case alone counts as a new name.
    if (newName == oldName)
    {
        KUtility::KshowWarningOkCancelBox (danteGenMessage (kDanteGenSameNameMessage));
        return false;
    }

    juce::String invalid;
    // The check fills invalid with text that is appended to the warning.
    if (! KUtility::KisValidNameText (newName, invalid))
    {
        KUtility::KshowWarningOkCancelBox (danteGenMessage (kDanteGenInvalidCharactersMessage) + invalid);
        return false;
    }

    // Three message rows wrap the two quoted names: row 99, the old name, row 100, the new name,
    // then row 36.
    if (! KUtility::KshowYesNoBox (danteGenMessage (kDanteGenRenameMessage) + danteGenQuoted (oldName) + danteGenMessage (kDanteGenRenameToMessage) + danteGenQuoted (newName)
                                   + danteGenMessage (kDanteGenProceedMessage)))
        return false;

    klockNameField();
    // Looked up only after the boxes have closed. If the model went away while one was open,
    // khasDanteSide() is false and nothing is dereferenced.
    auto* model = kgetLiveDanteDevice();
    const auto sent = khasDanteSide() && model->KgetMappedPhysicalDevice()->KsetDanteDeviceName (newName);
    if (! sent)
    {
        // The name did not leave the console: say so, and the caller shows the old name again.
        KUtility::KshowInformationBox (KgetNotSentText());
        return false;
    }
    // The field keeps the new name as typed; it is not read back from the device.
    return true;
}

void KDanteDeviceSetupGeneralScreen::KcancelDanteDeviceNameEdit()
{
    editing = false;
    nameField.removeListener (this);
    // Takes the name from the device afresh rather than from a copy saved when the edit began.
    nameField.setText (kdanteName(), juce::sendNotification);
    klockNameField();
}

// Shared by Apply and Return. Every failure, including a declined question, ends the edit and
// restores the device's name, so the user starts again with Modify.
void KDanteDeviceSetupGeneralScreen::kcommitFromEdit()
{
    if (! KapplyDanteDeviceName())
        KcancelDanteDeviceNameEdit();
}

//==============================================================================
void KDanteDeviceSetupGeneralScreen::KdanteDetailModifiedHandler()
{
    // Refreshes the painted values only. The name field holds its own text, so a notice during an
    // edit leaves the typing alone.
    repaint();
}

void KDanteDeviceSetupGeneralScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

void KDanteDeviceSetupGeneralScreen::buttonClicked (juce::Button* button)
{
    auto* model = kgetLiveDanteDevice();
    if (model == nullptr)
        return;

    if (button == &modifyButton)
    {
        // One button plays two parts: the first click opens the field and changes the caption to
        // Apply, the second commits.
        if (! editing)
        {
            editing = true;
            modifyButton.setButtonText (danteGenText (KSetupScreenLook::kApplyRow));
            KSetupScreenLook::KshowFieldState (nameField, true);
            // JUCE expects a component to be on screen before it takes the keyboard focus.
            if (nameField.isShowing())
                nameField.grabKeyboardFocus();
            // Needed because the previous edit removed the listener. On the first edit it is still
            // registered from the constructor, and JUCE ignores the repeated add.
            nameField.addListener (this);
            addAndMakeVisible (cancelButton);
        }
        else
        {
            kcommitFromEdit();
        }
    }
    else if (button == &cancelButton)
    {
        KcancelDanteDeviceNameEdit();
    }
    else if (button == &softResetButton)
    {
        if (! KUtility::KshowYesNoBox (danteGenMessage (kDanteGenSoftResetQuestion) + danteGenQuoted (kdanteName())))
            return;
        // khasDanteSide() looks the model up again after the question. If none is left, the &&
        // stops before the pointer fetched at the top is used.
        const auto sent = khasDanteSide() && model->KgetMappedPhysicalDevice()->KrequestDanteSoftReset();
        KUtility::KshowInformationBox (sent ? danteGenMessage (kDanteGenResetSentMessage) : KgetNotSentText());
    }
    else if (button == &identifyButton)
    {
        // Sent without a question, and offered for either value of the binding flag.
        const auto sent = khasDanteSide() && model->KgetMappedPhysicalDevice()->KrequestDanteIdentify();
        KUtility::KshowInformationBox (sent ? danteGenMessage (kDanteGenIdentifySentMessage) : KgetNotSentText());
    }
}

void KDanteDeviceSetupGeneralScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // Return in the locked field is ignored, since only an open edit may be committed.
    if (&editor == &nameField && editing && kgetLiveDanteDevice() != nullptr)
        kcommitFromEdit();
}

void KDanteDeviceSetupGeneralScreen::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &nameField && editing && kgetLiveDanteDevice() != nullptr)
        KcancelDanteDeviceNameEdit();
}

//==============================================================================
void KDanteDeviceSetupGeneralScreen::paint (juce::Graphics& g)
{
    KSetupScreenLook::KfillBackground (g, *this);
    const auto w = getWidth();
    auto* model = kgetLiveDanteDevice();
    auto* device = model != nullptr ? model->KgetMappedPhysicalDevice() : nullptr;

    // Draws the frame and title common to all three rows. At a width of 600 the frame runs from 50
    // to 550 and the title from 55 to 545.
    const auto section = [&g, w] (int top, int height, int titleRow)
    {
        KSetupScreenLook::KdrawSectionFrame (g, { kDanteGenLeft, top, w - 100, height });
        KSetupScreenLook::KdrawSectionTitle (g, danteGenText (titleRow), { kDanteGenLeft + 5, top + 2, w - 110, 15 });
    };

    if (showNameRow)
    {
        section (nameTop, kDanteGenNameRowHeight, kDanteGenNameTitleRow);
        KSetupScreenLook::KdrawCaption (g, danteGenText (kDanteGenDanteNameRow), { kDanteGenLabelLeft, nameTop + 20, 120, 20 });
        // Takes the place of the Modify button, which is not shown in this case.
        if (! nameChangeable)
        {
            g.setColour (juce::Colour (KSetupScreenLook::kSectionTitle));
            g.setFont (KSetupScreenLook::KscaledHeight (KSetupScreenLook::kCaptionFontHeight));
            g.drawText (danteGenText (kDanteGenFixedNameRow), juce::Rectangle<int> (w - 170, nameTop + 20, 100, 20), juce::Justification::centredLeft, true);
        }
    }

    if (showIdentity)
    {
        section (identityTop, kDanteGenIdentityHeight, kDanteGenIdentityTitleRow);
        int offset = 20;
        for (auto row : kDanteGenIdentityLabelRows)
        {
            KSetupScreenLook::KdrawCaption (g, danteGenText (row), { kDanteGenLabelLeft, identityTop + offset, 120, 20 });
            offset += 25;
        }

        if (model != nullptr)
        {
            // The order must follow kDanteGenIdentityLabelRows, since label and value are matched
            // only by their shared offsets. A model without a mapped device gives empty strings.
            const juce::String values[] = {
                device != nullptr ? device->KgetDanteVendorName() : juce::String(),
                device != nullptr ? device->KgetDanteProductType() : juce::String(),
                device != nullptr ? device->KgetDanteProductVersion() : juce::String(),
                device != nullptr ? device->KgetDanteModelName() : juce::String(),
                device != nullptr ? device->KgetDanteSoftwareVersion() : juce::String(),
                device != nullptr ? device->KgetDanteFirmwareVersion() : juce::String(),
            };
            offset = 20;
            // Steps through the same offsets as the labels, 20 to 145, leaving 170 for the
            // Identify button and 195 for the note below it.
            for (const auto& value : values)
            {
                KSetupScreenLook::KdrawCaption (g, value, { kDanteGenValueLeft, identityTop + offset, w - kDanteGenValueLeft - 60, 20 });
                offset += 25;
            }

            g.setColour (juce::Colour (KSetupScreenLook::kCaption));
            g.drawFittedText (danteGenMessage (kDanteGenManufacturerNote), { kDanteGenValueLeft, identityTop + 195, w - kDanteGenValueLeft - 60, 30 },
                              juce::Justification::topLeft, 2);
        }
    }

    if (showResetRow)
    {
        section (resetTop, kDanteGenResetRowHeight, kDanteGenResetTitleRow);
        const auto note = KgetResetNote();
        if (note.isNotEmpty())
        {
            g.setColour (juce::Colour (KSetupScreenLook::kCaption));
            g.setFont (KSetupScreenLook::KscaledHeight (KSetupScreenLook::kCaptionFontHeight));
            g.drawText (note, juce::Rectangle<int> (kDanteGenLeft, resetTop + 20, w - 100, 25), juce::Justification::centred, true);
        }
    }
}

void KDanteDeviceSetupGeneralScreen::resized()
{
    const auto w = getWidth();
    // At a width of 600 the field spans 195 to 425, Modify 430 to 480 and Cancel 480 to 530, all
    // inside the frame that ends at 550.
    nameField.setBounds (195, nameTop + 20, w - 370, 20);
    modifyButton.setBounds (w - 170, nameTop + 20, 50, 25);
    cancelButton.setBounds (w - 120, nameTop + 20, 50, 25);
    identifyButton.setBounds (195, identityTop + 170, 200, 25);
    softResetButton.setBounds ((w - 150) / 2, resetTop + 20, 150, 25);
}
