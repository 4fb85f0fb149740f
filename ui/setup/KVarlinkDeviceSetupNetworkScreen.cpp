/*
 * Shows an adapter's network settings and lets the user change them in an editing state entered by
 * the change button. Binding copies the adapter's record and loads the editors; Apply validates
 * the text into the working values, writes those into the copy and sends it. Cancel reloads from
 * the device. The editing flag links these paths: while it is set, KrefreshFromDevice does
 * nothing, so a path that wants fresh values must clear it first.
 */
#include "ui/setup/KVarlinkDeviceSetupNetworkScreen.h"

#include "discovery/KVarlinkPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KNetworkAddress.h"
#include "ui/setup/KSetupScreenLook.h"
#include "ui/setup/KVarlinkSetupSupport.h"

namespace
{
    using namespace KVarlinkSetupSupport;

    constexpr int kChangeNetworkRow = 228;
    constexpr int kNetworkSectionRow = 604;
    constexpr int kIPRow = 22;
    constexpr int kSubnetMaskRow = 231;
    constexpr int kGatewayRow = 232;
    // The section starts at 10 and is 155 high; 10 more below it make 175.
    constexpr int kNetworkShownHeight = 175;

    struct DeviceAddresses
    {
        KIPv4Bytes ip {}, mask {}, gateway {};
        juce::uint16 port = 0;
    };

    // Collects the device's current values from two records: the general ID record gives the
    // addresses, the adapter record the port. Whatever has no record stays zero.
    DeviceAddresses addressesOf (KPhysicalDevice* device)
    {
        DeviceAddresses a;
        if (const auto* record = device != nullptr ? device->KgetDeviceIDRecord() : nullptr)
        {
            a.ip = record->KgetIPAddress();
            a.mask = record->KgetSubnetMask();
            a.gateway = record->KgetGateway();
        }
        if (const auto* adapter = KgetAdapterRecord (device))
            a.port = adapter->KgetDevicePort();
        return a;
    }

    juce::String dotted (const KIPv4Bytes& bytes)
    {
        return KUtility::KconvertIPBytesToText (bytes.data());
    }
}

KVarlinkDeviceSetupNetworkScreen::KVarlinkDeviceSetupNetworkScreen()
{
    for (auto* editor : { &ipEditor, &portEditor, &subnetMaskEditor, &gatewayEditor })
    {
        editor->setFont (KSetupScreenLook::KscaledHeight (KSetupScreenLook::kCaptionFontHeight));
        editor->addListener (this);
    }
    changeButton.setButtonText (KUtility::KgetLocalizedText (kChangeNetworkRow));
    applyButton.setButtonText (KUtility::KgetLocalizedText (KSetupScreenLook::kApplyRow));
    cancelButton.setButtonText (KUtility::KgetLocalizedText (KSetupScreenLook::kCancelRow));
    for (auto* button : { &changeButton, &applyButton, &cancelButton })
    {
        button->addListener (this);
        // Added hidden; KsetPhysicalDevice and kshowIdle decide later which controls appear.
        addChildComponent (button);
    }
    for (auto* editor : { &ipEditor, &portEditor, &subnetMaskEditor, &gatewayEditor })
        addChildComponent (editor);
}

KVarlinkDeviceSetupNetworkScreen::~KVarlinkDeviceSetupNetworkScreen() = default;

void KVarlinkDeviceSetupNetworkScreen::KsetPhysicalDevice (KPhysicalDevice* device)
{
    KDeviceSetupScreen::KsetPhysicalDevice (device);
    // A copy of another adapter's record must never be the one sent.
    recordCopy = KcopyAdapterRecord (device);
    // Must precede the refresh below, which would otherwise skip loading the new adapter because
    // of an edit begun on the old one.
    editing = false;
    sectionShown = KasAdapter (device) != nullptr;

    for (auto* editor : { &ipEditor, &portEditor, &subnetMaskEditor, &gatewayEditor })
        editor->setVisible (sectionShown);
    if (! sectionShown)
    {
        for (auto* button : { &changeButton, &applyButton, &cancelButton })
            button->setVisible (false);
        // A null device or one that is not an adapter leaves only an empty strip 10 high.
        setSize (getWidth(), 10);
        return;
    }

    sectionTop = 10;
    KrefreshFromDevice();
    kshowIdle();
    setSize (getWidth(), kNetworkShownHeight);
}

void KVarlinkDeviceSetupNetworkScreen::KclearPhysicalDevice()
{
    KDeviceSetupScreen::KclearPhysicalDevice();
    recordCopy = nullptr;
    editing = false;
}

void KVarlinkDeviceSetupNetworkScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    KrefreshFromDevice();
}

void KVarlinkDeviceSetupNetworkScreen::KrefreshFromDevice()
{
    // Device news arriving during an edit must not overwrite what the user is typing.
    if (editing || KasAdapter (KgetPhysicalDevice()) == nullptr)
        return;

    const auto a = addressesOf (KgetPhysicalDevice());
    ipAddress = a.ip;
    subnetMask = a.mask;
    gateway = a.gateway;
    devicePort = a.port;
    ipEditor.setText (dotted (ipAddress), juce::sendNotification);
    portEditor.setText (juce::String (devicePort), juce::sendNotification);
    subnetMaskEditor.setText (dotted (subnetMask), juce::sendNotification);
    gatewayEditor.setText (dotted (gateway), juce::sendNotification);
}

void KVarlinkDeviceSetupNetworkScreen::KsetFieldsEditable (bool editable)
{
    for (auto* editor : { &ipEditor, &portEditor, &subnetMaskEditor, &gatewayEditor })
        KSetupScreenLook::KshowFieldState (*editor, editable);
}

void KVarlinkDeviceSetupNetworkScreen::kshowIdle()
{
    editing = false;
    KsetFieldsEditable (false);
    changeButton.setVisible (true);
    // Changes need a reachable device, so the button follows the online state each time the screen
    // turns idle.
    changeButton.setEnabled (KisDeviceOnline());
    applyButton.setVisible (false);
    cancelButton.setVisible (false);
    repaint();
}

bool KVarlinkDeviceSetupNetworkScreen::kacceptAddress (juce::TextEditor& editor, KIPv4Bytes& working,
                                                       const KIPv4Bytes& deviceValue, bool notify)
{
    // Parsing goes into a local, so a failed attempt cannot leave half an address in the working
    // value.
    KIPv4Bytes typed {};
    if (KUtility::KconvertIPTextToBytes (editor.getText(), typed.data()))
    {
        working = typed;
        return true;
    }
    KwarnInvalidAddress();
    // The working value and the editor fall back together to the device's present address, not to
    // the last one accepted here.
    working = deviceValue;
    editor.setText (dotted (working), notify);
    return false;
}

bool KVarlinkDeviceSetupNetworkScreen::kacceptPort (bool notify)
{
    juce::uint16 typed = 0;
    if (KreadPortText (portEditor.getText(), typed))
    {
        devicePort = typed;
        return true;
    }
    KwarnInvalidAddress();
    // Unlike an address, a bad port falls back to the working value: the port last loaded or
    // accepted. With 5000 accepted and unreadable text typed, 5000 is shown again.
    portEditor.setText (juce::String (devicePort), notify);
    return false;
}

bool KVarlinkDeviceSetupNetworkScreen::KvalidateNetworkFields()
{
    const auto device = addressesOf (KgetPhysicalDevice());
    // The chain stops at the first bad field, so the user gets one warning at a time. With a bad
    // subnet mask, the IP address and port are already in the working values and the gateway is
    // not read.
    return kacceptAddress (ipEditor, ipAddress, device.ip, true) && kacceptPort (true)
        && kacceptAddress (subnetMaskEditor, subnetMask, device.mask, true)
        && kacceptAddress (gatewayEditor, gateway, device.gateway, true);
}

void KVarlinkDeviceSetupNetworkScreen::kapply()
{
    if (recordCopy != nullptr)
    {
        recordCopy->KsetIPAddress (ipAddress);
        recordCopy->KsetSubnetMask (subnetMask);
        // A broadcast address follows from IP address and mask, so both must be in the copy before
        // this call.
        recordCopy->KupdateBroadcastAddress();
        recordCopy->KsetGateway (gateway);
        recordCopy->KsetDevicePort (devicePort);
    }
    // After a successful send the editors keep the applied values; buttonClicked then returns the
    // screen to idle.
    if (KsendConfiguration (KgetPhysicalDevice(), recordCopy.get()))
        return;
    // The reload needs the editing state left first, or it would keep the refused values.
    editing = false;
    KrefreshFromDevice();
}

void KVarlinkDeviceSetupNetworkScreen::KdeviceOnlineStatusChanged (KPhysicalDevice* device, bool online)
{
    KDeviceSetupScreen::KdeviceOnlineStatusChanged (device, online);
    // During an edit the button is hidden, and kshowIdle sets its state again at the end.
    if (! editing && KasAdapter (KgetPhysicalDevice()) != nullptr)
        changeButton.setEnabled (KisDeviceOnline());
}

void KVarlinkDeviceSetupNetworkScreen::buttonClicked (juce::Button* button)
{
    if (button == &changeButton)
    {
        // Without an adapter, or while it is offline, a click leaves the screen idle.
        if (KasAdapter (KgetPhysicalDevice()) == nullptr || ! KisDeviceOnline())
            return;
        // Set before the fields are unlocked, so that from here on no refresh touches the editors.
        editing = true;
        KsetFieldsEditable (true);
        ipEditor.grabKeyboardFocus();
        changeButton.setVisible (false);
        applyButton.setVisible (true);
        cancelButton.setVisible (true);
        repaint();
    }
    else if (button == &applyButton)
    {
        if (KasAdapter (KgetPhysicalDevice()) != nullptr && KvalidateNetworkFields())
            kapply();
        // Runs after a refused field as well: the warning has been given, nothing was sent and the
        // edit is over.
        kshowIdle();
    }
    else if (button == &cancelButton)
    {
        // Cleared before the reload, which would otherwise return at once and leave the typed text
        // standing.
        editing = false;
        KrefreshFromDevice();
        kshowIdle();
    }
}

void KVarlinkDeviceSetupNetworkScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (KasAdapter (KgetPhysicalDevice()) == nullptr)
        return;

    const auto device = addressesOf (KgetPhysicalDevice());
    // A good address goes straight into its working value, and a bad one is replaced by the
    // device's, just as on Apply.
    if (&editor == &ipEditor)
        kacceptAddress (editor, ipAddress, device.ip, true);
    else if (&editor == &subnetMaskEditor)
        kacceptAddress (editor, subnetMask, device.mask, true);
    else if (&editor == &gatewayEditor)
        kacceptAddress (editor, gateway, device.gateway, true);
    else if (&editor == &portEditor)
    {
        // A good port is taken by Apply; Return only checks it.
        juce::uint16 typed = 0;
        if (! KreadPortText (editor.getText(), typed))
        {
            KwarnInvalidAddress();
            editor.setText (juce::String (devicePort), juce::sendNotification);
        }
    }
}

void KVarlinkDeviceSetupNetworkScreen::paint (juce::Graphics& g)
{
    KSetupScreenLook::KfillBackground (g, *this);
    if (! sectionShown)
        return;
    KdrawSection (g, *this, sectionTop, 155, KUtility::KgetLocalizedText (kNetworkSectionRow));
    // The captions must stand in the same order as the editors in resized(), since both place row
    // i at 20 + 25 * i: 20, 45, 70 and 95.
    const int rows[] = { kIPRow, kEthernetPortRow, kSubnetMaskRow, kGatewayRow };
    for (int i = 0; i < 4; ++i)
        KdrawRowCaption (g, sectionTop, 20 + 25 * i, KUtility::KgetLocalizedText (rows[i]));
}

void KVarlinkDeviceSetupNetworkScreen::resized()
{
    const auto w = getWidth();
    juce::TextEditor* editors[] = { &ipEditor, &portEditor, &subnetMaskEditor, &gatewayEditor };
    for (int i = 0; i < 4; ++i)
        editors[i]->setBounds (KfieldBounds (*this, sectionTop, 20 + 25 * i));
    // The change button shares its row with Apply and Cancel, which are shown only while it is
    // hidden. Those two lie evenly about the middle: at a width of 576 they start at 158 and 338,
    // each 80 wide.
    changeButton.setBounds ((w - 150) / 2, sectionTop + 120, 150, 25);
    applyButton.setBounds (w / 2 - 130, sectionTop + 120, 80, 25);
    cancelButton.setBounds (w / 2 + 50, sectionTop + 120, 80, 25);
}
