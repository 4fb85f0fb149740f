/*
 * Shows a device's name, identity and maintenance actions, with rows that depend on what its model
 * and proxy support. KsetPhysicalDevice decides which rows are wanted, stacks them from the top
 * and stores their positions in rows, which paint and resized then read. Name editing runs through
 * the editing flag: Modify opens the field, and Apply or Return calls KapplyDeviceName, whose
 * false result makes the caller cancel the edit. The password, download and reboot actions ask in
 * modal boxes before anything is sent to the device.
 */
#include "ui/setup/KDeviceSetupGeneralScreen.h"

#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KNetworkAddress.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "ui/setup/KSetupScreenLook.h"

namespace
{
    // Dialog messages of the screen.
    constexpr int kProceedMessage = 36;
    constexpr int kNoPasswordMessage = 38;
    constexpr int kPasswordMessage = 39;
    constexpr int kEnterPasswordMessage = 40;
    constexpr int kEnterNewPasswordMessage = 41;
    constexpr int kConfirmPasswordMessage = 42;
    constexpr int kPasswordSetMessage = 43;
    constexpr int kPasswordFailedMessage = 44;
    constexpr int kPasswordClearedMessage = 45;
    constexpr int kPasswordMismatchMessage = 46;
    constexpr int kInvalidPasswordMessage = 47;
    constexpr int kClearPasswordMessage = 48;
    constexpr int kNameSetMessage = 49;
    constexpr int kNameFailedMessage = 50;
    constexpr int kEmptyNameMessage = 51;
    constexpr int kNameTakenMessage = 52;
    constexpr int kSameNameMessage = 101;
    constexpr int kRenameMessage = 103;
    constexpr int kRebootMessage = 31;
    constexpr int kRebootKeepsDataMessage = 477;
    constexpr int kDownloadMessage = 354;

    // Interface texts.
    constexpr int kChangePasswordRow = 223;
    constexpr int kChooserTitleRow = 787;

    // Messages and interface texts are separate tables, so a row number is only meaningful with
    // the matching helper.
    const juce::String& generalMessage (int row) { return KUtility::KgetLocalizedMessageText (row); }
    const juce::String& generalText (int row) { return KUtility::KgetLocalizedText (row); }

    struct KRowTitle
    {
        int titleRow;
        int labelRow; ///< the caption of a one-line row, 0 for none
    };

    // Indexed by row number in paint, so the entries must stay in the order of the KRow values.
    // Only the first has a label.
    constexpr KRowTitle kRowTitles[] = { { 131, 188 }, { 196, 0 }, { 217, 0 }, { 821, 0 }, { 979, 0 }, { 198, 0 } };
}

KDeviceSetupGeneralScreen::KDeviceSetupGeneralScreen()
{
    nameEditor.setFont (juce::Font (KSetupScreenLook::KscaledHeight (KSetupScreenLook::kCaptionFontHeight)));
    // A password character of 0 makes the editor show plain text.
    nameEditor.setPasswordCharacter (0);
    nameEditor.setEnabled (false);

    modifyButton.setButtonText (generalText (KSetupScreenLook::kModifyRow));
    cancelButton.setButtonText (generalText (KSetupScreenLook::kCancelRow));
    clearPasswordButton.setButtonText (generalText (222));
    changePasswordButton.setButtonText (generalText (224));
    diagnosticButton.setButtonText (generalText (786));
    diagnosticButton.setTooltip (KUtility::KgetLocalizedShortText (178));
    logButton.setButtonText (generalText (980));
    logButton.setTooltip (KUtility::KgetLocalizedShortText (226));
    rebootButton.setButtonText (generalText (218));

    // The name editor is not registered here: it gets its listener when editing starts and loses
    // it when editing ends.
    for (auto* button : { &modifyButton, &cancelButton, &clearPasswordButton, &changePasswordButton, &diagnosticButton, &logButton,
                          &rebootButton })
        button->addListener (this);
}

KDeviceSetupGeneralScreen::~KDeviceSetupGeneralScreen()
{
    // An edit may still be open at this point, with the listener attached.
    nameEditor.removeListener (this);
}

// Null when nothing is bound or the device is of another kind; callers rely on this one test for
// both cases.
KCalvoriaPhysicalDevice* KDeviceSetupGeneralScreen::kgetCalvoriaDevice() const
{
    return dynamic_cast<KCalvoriaPhysicalDevice*> (KgetPhysicalDevice());
}

KCalvoriaDeviceProxy* KDeviceSetupGeneralScreen::kgetCalvoriaProxy() const
{
    auto* calvoria = kgetCalvoriaDevice();
    return calvoria != nullptr ? dynamic_cast<KCalvoriaDeviceProxy*> (calvoria->KgetProxy()) : nullptr;
}

// A button that is not shown leaves the parent and is disabled too, so nothing remains from a
// device bound earlier.
void KDeviceSetupGeneralScreen::kplaceButton (juce::Button& button, bool shown, bool enabled)
{
    if (shown)
        addAndMakeVisible (button);
    else
        removeChildComponent (&button);
    button.setEnabled (shown && enabled);
}

void KDeviceSetupGeneralScreen::KsetPhysicalDevice (KPhysicalDevice* device)
{
    KDeviceSetupScreen::KsetPhysicalDevice (device);
    // Everything below works on the device the base really holds, and stops here if there is none.
    auto* bound = KgetPhysicalDevice();
    if (bound == nullptr)
        return;

    auto* calvoria = kgetCalvoriaDevice();
    auto* calvoriaProxy = kgetCalvoriaProxy();
    const auto* definition = calvoriaProxy != nullptr ? calvoriaProxy->KgetDeviceDefinition() : nullptr;
    // Both the device and its proxy must be of the matching type; otherwise the pointer is null
    // and the row that needs it is left out.
    auto* dspProxy = dynamic_cast<KPembraDSPPhysicalDevice*> (bound) != nullptr ? dynamic_cast<KPembraDSPDeviceProxy*> (bound->KgetProxy()) : nullptr;
    auto* pembraProxy = dynamic_cast<KPembraPhysicalDevice*> (bound) != nullptr ? dynamic_cast<KPembraDeviceProxy*> (bound->KgetProxy()) : nullptr;

    bool wanted[kNumRows] {};
    wanted[kNameRow] = wanted[kIdentityRow] = true;
    wanted[kSecurityRow] = definition != nullptr && definition->KisSetPassword();
    wanted[kDiagnosticRow] = dspProxy != nullptr && dspProxy->KhasReportFile();
    wanted[kLogRow] = pembraProxy != nullptr && pembraProxy->KhasRuntimeLog();
    // A definition can only have come from calvoriaProxy, so testing the definition also covers
    // the proxy call at the end.
    wanted[kRebootRow] = definition != nullptr && definition->KisRemoteReset() && calvoriaProxy->KisLocalPasswordValid();

    const bool online = KisDeviceOnline();
    // Forgets the previous device's layout; rows not wanted now stay unshown and take no space.
    rows = {};
    int y = 10;

    // Name row.
    rows[kNameRow] = { true, y };
    y = 75;
    editing = false;
    // Rebinding drops an edit in progress: the flag and the listener go before the new device's
    // name is put into the field.
    nameEditor.removeListener (this);
    addAndMakeVisible (nameEditor);
    nameEditor.setText (bound->KgetDeviceName(), true);
    kshowNameLocked();
    // Renaming needs a device that is online and whose local password is valid; the name itself is
    // shown in any case.
    kplaceButton (modifyButton, true, online && calvoria != nullptr && calvoria->KisLocalPasswordValid());
    removeChildComponent (&cancelButton);

    // Identity block.
    serialShown = bound->KgetSerialNumber().isNotEmpty();
    // Without a serial number the block is shorter, and paint moves the remaining lines up to
    // match.
    identityHeight = serialShown ? kIdentityHeightWithSerial : kIdentityHeightWithoutSerial;
    rows[kIdentityRow] = { true, y };
    y += 10 + identityHeight;

    // Security row.
    hasPassword = wanted[kSecurityRow] && calvoriaProxy->KisDevicePasswordSet();
    // The proxy behind hasPassword is consulted only when the security row is wanted, which
    // implies that it exists. The caption then tells a first password from a change of one.
    changePasswordButton.setButtonText (generalText (hasPassword ? kChangePasswordRow : 224));
    if (wanted[kSecurityRow])
    {
        rows[kSecurityRow] = { true, y };
        y += kRowStep;
    }
    kplaceButton (changePasswordButton, wanted[kSecurityRow], online);
    // Clearing makes sense only when a password is set.
    kplaceButton (clearPasswordButton, wanted[kSecurityRow], online && hasPassword);

    // The order here is the order on screen. With the log row missing, for example, the reboot row
    // moves up by one kRowStep.
    const std::pair<KRow, juce::Button*> oneButtonRows[] = { { kDiagnosticRow, &diagnosticButton }, { kLogRow, &logButton },
                                                             { kRebootRow, &rebootButton } };
    for (const auto& [row, button] : oneButtonRows)
    {
        if (wanted[row])
        {
            rows[row] = { true, y };
            y += kRowStep;
        }
        // Called for unwanted rows as well, to take away a button left by the previous device.
        kplaceButton (*button, wanted[row], online);
    }

    // y has ended up below the last row and becomes the height, while the width stays as it is.
    setBounds (0, 0, getWidth(), y);
    // setBounds skips the layout when the size is unchanged, but the rows may have moved within
    // the same height.
    resized();
    repaint();
}

void KDeviceSetupGeneralScreen::KclearPhysicalDevice()
{
    // Must come before the base call: the device is still bound here, so its real name can be put
    // back.
    KcancelDeviceNameEdit();
    KDeviceSetupScreen::KclearPhysicalDevice();
}

// Changes the look only. The editing flag and the listener are handled by the callers.
void KDeviceSetupGeneralScreen::kshowNameLocked()
{
    nameEditor.setEnabled (false);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, KSetupScreenLook::KfieldColour (false));
    modifyButton.setButtonText (generalText (KSetupScreenLook::kModifyRow));
    removeChildComponent (&cancelButton);
}

void KDeviceSetupGeneralScreen::KcancelDeviceNameEdit()
{
    editing = false;
    nameEditor.removeListener (this);
    auto* bound = KgetPhysicalDevice();
    // With no device bound there is no name to restore, so the text stays as it is.
    nameEditor.setText (bound != nullptr ? bound->KgetDeviceName() : nameEditor.getText(), true);
    kshowNameLocked();
}

// Returns true only when the rename command was accepted. The early returns leave the field
// unlocked, since both callers answer false with KcancelDeviceNameEdit, which restores the name
// and locks it.
bool KDeviceSetupGeneralScreen::KapplyDeviceName()
{
    editing = false;
    nameEditor.removeListener (this);

    auto* calvoria = kgetCalvoriaDevice();
    if (calvoria == nullptr)
        return false;

    const auto oldName = calvoria->KgetDeviceName();
    const auto newName = nameEditor.getText();
    bool result = false;

    auto restoreName = [&] { nameEditor.setText (calvoria->KgetDeviceName(), true); };

    // Compared exactly, so changing "Hall" to "hall" counts as a new name and goes on to the
    // checks below.
    if (newName == oldName)
    {
        KUtility::KshowWarningOkCancelBox (generalMessage (kSameNameMessage));
        return false;
    }
    // Trimming serves this test, so a name of blanks alone is refused like an empty one.
    if (newName.trim().isEmpty())
    {
        KUtility::KshowWarningOkCancelBox (generalMessage (kEmptyNameMessage));
        restoreName();
        return false;
    }
    auto* manager = KPhysicalDeviceManager::KfindInstance();
    // With no device manager the check for a name already in use is skipped.
    if (manager != nullptr && ! manager->KcheckAllDevices (newName))
    {
        KUtility::KshowWarningOkCancelBox (generalMessage (kNameTakenMessage));
        restoreName();
        return false;
    }

    // Answering No leaves result false, so the caller cancels the edit without a further message.
    if (KUtility::KshowYesNoBox (generalMessage (kRenameMessage) + "\"" + newName + "\"" + generalMessage (kProceedMessage)))
    {
        auto* proxy = kgetCalvoriaProxy();
        // A missing proxy counts as a failed command and gives the same message.
        result = proxy != nullptr
                 && proxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, KCalvoriaDeviceProxy::kSetNameCommand, { juce::var (newName) });
        KUtility::KshowInformationBox (generalMessage (result ? kNameSetMessage : kNameFailedMessage));
        if (! result)
            restoreName();
    }

    kshowNameLocked();
    return result;
}

bool KDeviceSetupGeneralScreen::kcheckCurrentPassword()
{
    // Nothing to prove when the device has no password, so the user is not asked.
    if (! hasPassword)
        return true;

    juce::String entered;
    // Closing the prompt ends the action silently; only a wrong entry gets a warning.
    if (! KUtility::KshowTextInputBox (generalText (kChangePasswordRow), generalMessage (kEnterPasswordMessage), entered, true))
        return false;

    auto* calvoria = kgetCalvoriaDevice();
    // The entry is converted to upper case before the comparison, so "abc1" matches a stored
    // "ABC1". The device is looked up after the prompt, and its absence counts as a wrong
    // password.
    if (calvoria == nullptr || entered.toUpperCase() != calvoria->KgetDevicePassword())
    {
        KUtility::KshowWarningOkCancelBox (generalMessage (kInvalidPasswordMessage));
        return false;
    }
    return true;
}

bool KDeviceSetupGeneralScreen::ksendPassword (const juce::String& password)
{
    auto* calvoria = kgetCalvoriaDevice();
    // The order matters: the local password is stored only after the device's password request
    // succeeded, so a failed request leaves the local copy alone. Both steps must succeed, and an
    // empty string removes the password.
    return calvoria != nullptr && calvoria->KrequestPasswordChange (password) && calvoria->KsetLocalPassword (password, true);
}

void KDeviceSetupGeneralScreen::KclearPassword()
{
    // The current password is asked for before the confirmation, so someone who does not know it
    // never gets that far.
    if (kgetCalvoriaDevice() == nullptr || ! kcheckCurrentPassword())
        return;
    if (! KUtility::KshowYesNoBox (generalMessage (kClearPasswordMessage)))
        return;

    KUtility::KshowInformationBox (generalMessage (ksendPassword ({}) ? kPasswordClearedMessage : kPasswordFailedMessage));
}

void KDeviceSetupGeneralScreen::KchangePassword()
{
    if (kgetCalvoriaDevice() == nullptr || ! kcheckCurrentPassword())
        return;

    juce::String first, second;
    if (! KUtility::KshowTextInputBox (generalText (kChangePasswordRow), generalMessage (kEnterNewPasswordMessage), first, true))
        return;
    // Cancelling either prompt leaves the password unchanged.
    if (! KUtility::KshowTextInputBox (generalText (kChangePasswordRow), generalMessage (kConfirmPasswordMessage), second, true))
        return;

    // An empty entry would remove the device's protection while reporting a password as set:
    // clearing is left to Clear Password.
    const auto password = first.toUpperCase();
    // Both entries are compared in upper case, so "abc" and "ABC" agree and "ABC" is sent.
    if (password != second.toUpperCase() || password.isEmpty())
    {
        KUtility::KshowInformationBox (generalMessage (kPasswordMismatchMessage));
        return;
    }

    KUtility::KshowInformationBox (generalMessage (ksendPassword (password) ? kPasswordSetMessage : kPasswordFailedMessage));
}

// Declining the question gives an empty File, which the callers test for before sending anything.
juce::File KDeviceSetupGeneralScreen::kchooseDownloadFile()
{
    if (! KUtility::KshowOkCancelBox (generalMessage (kDownloadMessage)))
        return {};
    return KUtility::KbrowseForFileToSave (generalText (kChooserTitleRow), "*");
}

void KDeviceSetupGeneralScreen::KdownloadDiagnosticReport()
{
    auto* bound = KgetPhysicalDevice();
    if (dynamic_cast<KPembraDSPPhysicalDevice*> (bound) == nullptr)
        return;

    const auto file = kchooseDownloadFile();
    // The device may have gone while the chooser was open.
    auto* proxy = KgetPhysicalDevice() != nullptr ? dynamic_cast<KPembraDSPDeviceProxy*> (KgetPhysicalDevice()->KgetProxy()) : nullptr;
    // The command is queued with the full path of the chosen file, so this method does not wait
    // for the report.
    if (file != juce::File() && proxy != nullptr)
        proxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, KPembraDSPDeviceProxy::kReadReportCommand, { juce::var (file.getFullPathName()) });
}

void KDeviceSetupGeneralScreen::KdownloadLogFile()
{
    auto* bound = KgetPhysicalDevice();
    if (dynamic_cast<KPembraPhysicalDevice*> (bound) == nullptr)
        return;

    const auto file = kchooseDownloadFile();
    // Looked up again after the modal boxes for the same reason as in the diagnostic download.
    auto* proxy = KgetPhysicalDevice() != nullptr ? dynamic_cast<KPembraDeviceProxy*> (KgetPhysicalDevice()->KgetProxy()) : nullptr;
    if (file != juce::File() && proxy != nullptr)
        proxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, KPembraDeviceProxy::kReadRuntimeLogCommand, { juce::var (file.getFullPathName()) });
}

void KDeviceSetupGeneralScreen::KrebootDevice()
{
    auto* calvoria = kgetCalvoriaDevice();
    if (calvoria == nullptr)
        return;

    // The device's name sits between two message parts, so the user sees which device will
    // restart. It is looked up again after the answer, and nothing is sent if it has gone.
    if (KUtility::KshowOkCancelBox (generalMessage (kRebootMessage) + calvoria->KgetDeviceName() + generalMessage (kRebootKeepsDataMessage)
                                    + generalMessage (kProceedMessage)))
        if (auto* stillBound = kgetCalvoriaDevice())
            stillBound->KrequestRemoteReset();
}

void KDeviceSetupGeneralScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A repaint is enough for the identity values, which paint reads from the device and its proxy
    // each time. Rows and buttons are rebuilt only by KsetPhysicalDevice.
    repaint();
}

void KDeviceSetupGeneralScreen::buttonClicked (juce::Button* button)
{
    if (button == &modifyButton)
    {
        // The same button serves as Modify and Apply, and the editing flag tells which one a click
        // means.
        if (! editing)
        {
            editing = true;
            modifyButton.setButtonText (generalText (KSetupScreenLook::kApplyRow));
            nameEditor.setEnabled (true);
            nameEditor.setColour (juce::TextEditor::backgroundColourId, KSetupScreenLook::KfieldColour (true));
            nameEditor.addListener (this);
            addAndMakeVisible (cancelButton);
            // Gives the Cancel button, just added, its place.
            resized();
            nameEditor.grabKeyboardFocus();
        }
        else if (! KapplyDeviceName())
        {
            KcancelDeviceNameEdit();
        }
    }
    else if (button == &cancelButton)
        KcancelDeviceNameEdit();
    else if (button == &clearPasswordButton)
        KclearPassword();
    else if (button == &changePasswordButton)
        KchangePassword();
    else if (button == &diagnosticButton)
        KdownloadDiagnosticReport();
    else if (button == &logButton)
        KdownloadLogFile();
    else if (button == &rebootButton)
        KrebootDevice();
    repaint();
}

void KDeviceSetupGeneralScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // Return acts like Apply. The editing test keeps a key press outside an edit from sending a
    // rename.
    if (&editor == &nameEditor && editing && ! KapplyDeviceName())
        KcancelDeviceNameEdit();
}

void KDeviceSetupGeneralScreen::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &nameEditor && editing)
        KcancelDeviceNameEdit();
}

void KDeviceSetupGeneralScreen::paint (juce::Graphics& g)
{
    using namespace KSetupScreenLook;
    KfillBackground (g, *this);
    const auto w = getWidth();

    for (int row = 0; row < kNumRows; ++row)
    {
        const auto& place = rows[(size_t) row];
        if (! place.shown)
            continue;
        // The identity block has its own height because its number of lines varies; the other rows
        // share kRowHeight.
        KdrawSectionFrame (g, { 50, place.top, w - 100, row == kIdentityRow ? identityHeight : kRowHeight });
        KdrawSectionTitle (g, generalText (kRowTitles[row].titleRow), { 55, place.top + 2, 400, 15 });
        if (kRowTitles[row].labelRow != 0)
            KdrawCaption (g, generalText (kRowTitles[row].labelRow), { 75, place.top + 20, 120, 20 });
    }

    auto* bound = KgetPhysicalDevice();
    const auto identityTop = rows[kIdentityRow].top;
    // Closes the gap of a missing serial line: the three other lines start at 45, 70 and 95 below
    // the block's top with a serial number, and at 20, 45 and 70 without one.
    const int shift = serialShown ? 0 : -25;
    if (rows[kIdentityRow].shown)
    {
        if (serialShown)
            KdrawCaption (g, generalText (957), { 75, identityTop + 20, 120, 20 });
        KdrawCaption (g, generalText (21), { 75, identityTop + 45 + shift, 120, 20 });
        KdrawCaption (g, generalText (23), { 75, identityTop + 70 + shift, 120, 20 });
        KdrawCaption (g, generalText (192), { 75, identityTop + 95 + shift, 120, 20 });
    }

    if (bound != nullptr && rows[kIdentityRow].shown)
    {
        const auto* proxy = bound->KgetProxy();
        // Both a missing proxy and an unknown MAC address end as an empty text beside the caption.
        const auto mac = proxy != nullptr ? proxy->KgetMACAddress() : std::nullopt;
        if (serialShown)
            KdrawCaption (g, bound->KgetSerialNumber(), { 195, identityTop + 20, w - 265, 20 });
        KdrawCaption (g, mac.has_value() ? KUtility::KconvertMACBytesToText (mac->data()) : juce::String(), { 195, identityTop + 45 + shift, w - 265, 20 });
        KdrawCaption (g, proxy != nullptr ? proxy->KgetModelName() : juce::String(), { 195, identityTop + 70 + shift, w - 265, 20 });
        KdrawCaption (g, proxy != nullptr ? proxy->KgetFirmwareVersion() : juce::String(), { 195, identityTop + 95 + shift, w - 265, 20 });
    }

    // The width stops the message before the Clear Password button: at width 600 the text ends at
    // 325 and the button starts at 350.
    if (rows[kSecurityRow].shown)
        KdrawCaption (g, generalMessage (hasPassword ? kPasswordMessage : kNoPasswordMessage), { 75, rows[kSecurityRow].top + 20, w - 350, 20 });
}

void KDeviceSetupGeneralScreen::resized()
{
    const auto w = getWidth();
    // Controls sit 20 below their row's top, under the section title. Buttons of unshown rows get
    // bounds too, without visible effect, as they are not in the parent.
    const auto nameTop = rows[kNameRow].top + 20;
    // At width 600 the field spans 195 to 425, Modify starts at 430 and Cancel ends at 530, inside
    // the frame's edge at 550.
    nameEditor.setBounds (195, nameTop, w - 370, 20);
    modifyButton.setBounds (w - 170, nameTop, 50, 25);
    cancelButton.setBounds (w - 120, nameTop, 50, 25);

    const auto securityTop = rows[kSecurityRow].top + 20;
    clearPasswordButton.setBounds (w - 250, securityTop, 90, 25);
    changePasswordButton.setBounds (w - 160, securityTop, 90, 25);
    diagnosticButton.setBounds ((w - 200) / 2, rows[kDiagnosticRow].top + 20, 200, 25);
    logButton.setBounds ((w - 200) / 2, rows[kLogRow].top + 20, 200, 25);
    rebootButton.setBounds ((w - 150) / 2, rows[kRebootRow].top + 20, 150, 25);
}
