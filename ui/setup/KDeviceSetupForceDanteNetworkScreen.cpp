/*
 * Edits the Dante address settings of a device and sends them through the device object itself.
 * Binding copies the reported values into the pending settings and the controls; Change opens the
 * fields, and Apply checks, asks, parses the fields into the pending settings and hands them over.
 * The editing flag ties this together: while it is set, device notifications must not reload the
 * controls, so it has to be cleared before values are put back on purpose.
 */
#include "ui/setup/KDeviceSetupForceDanteNetworkScreen.h"

#include "discovery/KCalvoriaPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KNetworkChecks.h"
#include "ui/setup/KSetupScreenLook.h"

namespace
{
    // Dialog messages.
    constexpr int kForceInvalidAddressMessage = 53;
    // These numbers index the message table and the ones further down the interface texts. They
    // are separate tables, so 231 can occur in both with different meanings.
    constexpr int kForceProceedMessage = 36;
    constexpr int kForceSetupFailedMessage = 55;
    constexpr int kForceSettingDanteAddressMessage = 108;
    constexpr int kForceRestartMessage = 231;

    // Interface texts.
    constexpr int kForceNoteRow = 654;
    constexpr int kForceSectionRow = 187;
    constexpr int kForceInterfaceRow = 168;
    constexpr int kForceChangeRow = 228;
    // Drawn from top to bottom at the same 25 pixel step as the controls in resized, so the order
    // must match address, mask, gateway, DHCP.
    constexpr int kForceCaptionRows[] = { 22, 231, 232, 233 };

    const juce::String& forceText (int row) { return KUtility::KgetLocalizedText (row); }
    const juce::String& forceMessage (int row) { return KUtility::KgetLocalizedMessageText (row); }

    // Text that does not convert gives all zeros, whatever the conversion may have written before
    // it failed.
    KIPv4Bytes forceBytesOfText (const juce::String& text)
    {
        KIPv4Bytes bytes {};
        if (! KUtility::KconvertIPTextToBytes (text, bytes.data()))
            bytes = {};
        return bytes;
    }
}

KDeviceSetupForceDanteNetworkScreen::KDeviceSetupForceDanteNetworkScreen()
{
    const auto font = juce::Font (KSetupScreenLook::KscaledHeight (KSetupScreenLook::kCaptionFontHeight));
    for (auto* editor : { &addressEditor, &maskEditor, &gatewayEditor })
    {
        editor->setFont (font);
        editor->addListener (this);
        addChildComponent (editor);
    }
    // The controls are added hidden; KsetPhysicalDevice shows them once a device is bound.
    addChildComponent (dhcpToggle);
    changeButton.setButtonText (forceText (kForceChangeRow));
    applyButton.setButtonText (forceText (KSetupScreenLook::kApplyRow));
    cancelButton.setButtonText (forceText (KSetupScreenLook::kCancelRow));
    for (juce::Button* button : std::initializer_list<juce::Button*> { &dhcpToggle, &changeButton, &applyButton, &cancelButton })
        button->addListener (this);
    setSize (480, kUnboundHeight);
}

KDeviceSetupForceDanteNetworkScreen::~KDeviceSetupForceDanteNetworkScreen()
{
    for (auto* editor : { &addressEditor, &maskEditor, &gatewayEditor })
        editor->removeListener (this);
}

void KDeviceSetupForceDanteNetworkScreen::KsetPhysicalDevice (KPhysicalDevice* device)
{
    // Has to be cleared first, because KloadNetworkSettings returns early while editing and the
    // new device's values would not be loaded.
    editing = false;
    if (device != nullptr)
        KDeviceSetupScreen::KsetPhysicalDevice (device);
    else
        KDeviceSetupScreen::KclearPhysicalDevice();
    // Asks the base what is bound instead of trusting the argument, so hasDevice follows the real
    // binding.
    hasDevice = KgetPhysicalDevice() != nullptr;
    const bool online = KisDeviceOnline();

    for (juce::Component* control : std::initializer_list<juce::Component*> { &addressEditor, &maskEditor, &gatewayEditor, &dhcpToggle })
        control->setVisible (hasDevice);

    if (! hasDevice)
    {
        // Buttons are taken out of the parent, not just hidden; the bound path and kshowEditing
        // add back the ones they need.
        for (juce::Component* button : std::initializer_list<juce::Component*> { &changeButton, &applyButton, &cancelButton })
            removeChildComponent (button);
        sectionTop = 0;
        setSize (getWidth(), kUnboundHeight);
        repaint();
        return;
    }

    KloadNetworkSettings();
    KenableNetworkInput (false);
    sectionTop = kSectionTop;
    addAndMakeVisible (changeButton);
    // An offline device still shows its values, but they cannot be opened for editing.
    changeButton.setEnabled (online);
    removeChildComponent (&applyButton);
    removeChildComponent (&cancelButton);
    setSize (getWidth(), kBoundHeight);
    // setSize lays out only when the size really changes, so a rebinding at the same height needs
    // this call to place the buttons.
    resized();
    repaint();
}

void KDeviceSetupForceDanteNetworkScreen::KclearPhysicalDevice()
{
    editing = false;
    hasDevice = false;
    KDeviceSetupScreen::KclearPhysicalDevice();
}

void KDeviceSetupForceDanteNetworkScreen::KloadNetworkSettings()
{
    auto* device = KgetPhysicalDevice();
    // While the user is typing, a change broadcast or Dante notification must not overwrite the
    // fields.
    if (editing || device == nullptr)
        return;
    pendingAddress = forceBytesOfText (device->KgetDanteDeviceIp (0));
    pendingMask = forceBytesOfText (device->KgetDanteDeviceSubnetMask (0));
    pendingGateway = forceBytesOfText (device->KgetDanteDeviceGateway (0));
    pendingDHCP = device->KgetDanteDeviceDHCP (0);
    // The false argument suppresses the change notification, as this text comes from the device
    // and not from the user.
    addressEditor.setText (KUtility::KconvertIPBytesToText (pendingAddress.data()), false);
    maskEditor.setText (KUtility::KconvertIPBytesToText (pendingMask.data()), false);
    gatewayEditor.setText (KUtility::KconvertIPBytesToText (pendingGateway.data()), false);
    dhcpToggle.setToggleState (pendingDHCP, juce::dontSendNotification);
}

void KDeviceSetupForceDanteNetworkScreen::KenableNetworkInput (bool editingNow)
{
    // With DHCP on, the address fields are closed while the toggle stays usable, so the user can
    // switch back to static settings.
    const bool addresses = editingNow && ! dhcpToggle.getToggleState();
    for (auto* editor : { &addressEditor, &maskEditor, &gatewayEditor })
        KSetupScreenLook::KshowFieldState (*editor, addresses);
    dhcpToggle.setEnabled (editingNow);
}

KIPv4Bytes KDeviceSetupForceDanteNetworkScreen::kdeviceValueOf (const juce::TextEditor& editor) const
{
    auto* device = KgetPhysicalDevice();
    if (device == nullptr)
        return {};
    if (&editor == &addressEditor)
        return forceBytesOfText (device->KgetDanteDeviceIp (0));
    if (&editor == &maskEditor)
        return forceBytesOfText (device->KgetDanteDeviceSubnetMask (0));
    // Any editor other than the address and mask ones counts as the gateway; kpendingOf falls
    // through in the same way.
    return forceBytesOfText (device->KgetDanteDeviceGateway (0));
}

KIPv4Bytes& KDeviceSetupForceDanteNetworkScreen::kpendingOf (const juce::TextEditor& editor)
{
    if (&editor == &addressEditor)
        return pendingAddress;
    if (&editor == &maskEditor)
        return pendingMask;
    return pendingGateway;
}

// On success the parsed bytes go into the pending setting of this field. On failure both the
// pending setting and the text return to the device's value, so the two agree either way.
bool KDeviceSetupForceDanteNetworkScreen::kparseField (juce::TextEditor& editor)
{
    KIPv4Bytes parsed {};
    if (KUtility::KconvertIPTextToBytes (editor.getText(), parsed.data()))
    {
        kpendingOf (editor) = parsed;
        return true;
    }
    // The interface's value goes back before the box opens, so the field never shows the bad
    // text behind it.
    const auto deviceValue = kdeviceValueOf (editor);
    kpendingOf (editor) = deviceValue;
    editor.setText (KUtility::KconvertIPBytesToText (deviceValue.data()), false);
    KUtility::KshowWarningOkCancelBox (forceMessage (kForceInvalidAddressMessage));
    return false;
}

bool KDeviceSetupForceDanteNetworkScreen::KvalidateNetworkInput()
{
    // Stops at the first bad field, so one call shows at most one warning. Fields parsed before it
    // have already updated their pending settings, while pendingDHCP changes only when all three
    // parse.
    if (! kparseField (addressEditor) || ! kparseField (maskEditor) || ! kparseField (gatewayEditor))
        return false;
    pendingDHCP = dhcpToggle.getToggleState();
    return true;
}

void KDeviceSetupForceDanteNetworkScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    kparseField (editor);
}

void KDeviceSetupForceDanteNetworkScreen::kshowEditing (bool on)
{
    editing = on;
    // Reads the DHCP toggle, so the toggle must already hold its final state when this method is
    // called.
    KenableNetworkInput (on);
    if (on)
    {
        removeChildComponent (&changeButton);
        addAndMakeVisible (applyButton);
        addAndMakeVisible (cancelButton);
        // Focus is taken after the field has been enabled.
        addressEditor.grabKeyboardFocus();
    }
    else
    {
        addAndMakeVisible (changeButton);
        removeChildComponent (&applyButton);
        removeChildComponent (&cancelButton);
    }
    resized();
}

void KDeviceSetupForceDanteNetworkScreen::kapply()
{
    auto* device = KgetPhysicalDevice();
    if (device == nullptr)
        return;

    // Static settings that no device can use are refused as on the other network screens,
    // before the question; the fields stay open for a correction.
    if (! dhcpToggle.getToggleState())
    {
        KIPv4Bytes address {}, mask {}, gateway {};
        juce::String problem;
        // Text that does not parse skips this check and is left to KvalidateNetworkInput, which
        // names the problem and restores the field. Note that KvalidateNetworkSettings takes the
        // gateway before the mask, unlike the order of the fields.
        if (KUtility::KconvertIPTextToBytes (addressEditor.getText(), address.data())
            && KUtility::KconvertIPTextToBytes (maskEditor.getText(), mask.data())
            && KUtility::KconvertIPTextToBytes (gatewayEditor.getText(), gateway.data())
            && ! KUtility::KvalidateNetworkSettings (address.data(), gateway.data(), mask.data(), false, problem))
        {
            KUtility::KshowWarningOkCancelBox (problem);
            return;
        }
    }

    const auto question = forceMessage (kForceSettingDanteAddressMessage) + device->KgetDanteDeviceName() + forceMessage (kForceProceedMessage);
    // The fields are parsed after the user agrees, so refusing the question leaves the pending
    // settings as they were.
    if (KUtility::KshowOkCancelBox (question) && KvalidateNetworkInput())
    {
        // Stays false for a device that is not a KCalvoriaPhysicalDevice, which then gets the
        // failure message. The three zero addresses and the final true are the second interface's
        // settings: no static values, DHCP on.
        bool handedOver = false;
        if (auto* calvoria = dynamic_cast<KCalvoriaPhysicalDevice*> (device))
            handedOver = calvoria->KrequestDanteNetworkSetup (pendingAddress, pendingMask, pendingGateway, pendingDHCP,
                                                              KIPv4Bytes {}, KIPv4Bytes {}, KIPv4Bytes {}, true);
        KUtility::KshowInformationBox (forceMessage (handedOver ? kForceRestartMessage : kForceSetupFailedMessage));
    }
    kshowEditing (false);
}

void KDeviceSetupForceDanteNetworkScreen::buttonClicked (juce::Button* button)
{
    if (! hasDevice)
        return;
    if (button == &changeButton)
    {
        kshowEditing (true);
    }
    else if (button == &dhcpToggle)
    {
        pendingDHCP = dhcpToggle.getToggleState();
        // The toggle is enabled only during editing, so true is right here; the call opens or
        // closes the address fields for the new DHCP state.
        KenableNetworkInput (true);
    }
    else if (button == &cancelButton)
    {
        // Cleared before loading, or KloadNetworkSettings would return early and the user's text
        // would remain.
        editing = false;
        KloadNetworkSettings();
        kshowEditing (false);
    }
    else if (button == &applyButton)
    {
        kapply();
    }
}

void KDeviceSetupForceDanteNetworkScreen::KdanteDetailModifiedHandler()
{
    KloadNetworkSettings();
}

void KDeviceSetupForceDanteNetworkScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    KloadNetworkSettings();
}

void KDeviceSetupForceDanteNetworkScreen::paint (juce::Graphics& g)
{
    using namespace KSetupScreenLook;
    KfillBackground (g, *this);
    const auto w = getWidth();

    g.setColour (juce::Colours::red);
    g.setFont (juce::Font (KscaledHeight (kCaptionFontHeight)));
    // The note is drawn with or without a device and fits the unbound height; the section starts
    // below it.
    g.drawFittedText (forceText (kForceNoteRow), 0, 0, w, 50, juce::Justification::centred, 10);

    if (! hasDevice)
        return;
    KdrawSectionFrame (g, { 50, sectionTop, w - 100, 180 });
    KdrawSectionTitle (g, forceText (kForceSectionRow), { 55, sectionTop + 2, 400, 15 });
    g.setColour (juce::Colour (kCaption));
    // Takes its horizontal place and width from the address field, so the heading stays centred
    // over the column when the width changes.
    g.drawText (forceText (kForceInterfaceRow) + "1", addressEditor.getBounds().withY (sectionTop + 2).withHeight (18),
                juce::Justification::centred, true);
    int row = sectionTop + 20;
    for (int caption : kForceCaptionRows)
    {
        KdrawCaption (g, forceText (caption), { 75, row, 120, 20 });
        row += 25;
    }
}

void KDeviceSetupForceDanteNetworkScreen::resized()
{
    const auto w = getWidth();
    // At the initial width of 480 this gives 60, the minimum; at 600 it gives 180.
    const auto fieldWidth = juce::jmax (60, w - 420);
    int row = sectionTop + 20;
    for (auto* editor : { &addressEditor, &maskEditor, &gatewayEditor })
    {
        editor->setBounds (195, row, fieldWidth, 20);
        row += 25;
    }
    dhcpToggle.setBounds (195, row, 40, 20);
    // With the section at 80 the buttons run from 230 to 255, inside the frame that ends at 260
    // and the bound height of 270.
    const auto buttonsTop = sectionTop + 150;
    changeButton.setBounds ((w - 220) / 2, buttonsTop, 220, 25);
    // Apply and Cancel sit around the middle with a 10 pixel gap: at width 480 Apply spans 135 to
    // 235 and Cancel starts at 245.
    applyButton.setBounds (w / 2 - 105, buttonsTop, 100, 25);
    cancelButton.setBounds (w / 2 + 5, buttonsTop, 100, 25);
}
