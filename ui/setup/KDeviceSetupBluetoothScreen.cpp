/*
 * Shows a device's Bluetooth settings and sends changes back through its proxy. The bool members
 * and lastName are the shared state: a refresh fills them from the proxy, switch clicks flip them,
 * and Apply reads them along with the controls. The editing flag splits the screen in two, since
 * the switches outside the editing group work regardless of it while the group is locked until
 * Modify sets it. Binding, Apply and Cancel all clear that flag.
 */
#include "ui/setup/KDeviceSetupBluetoothScreen.h"

#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "proxies/KPembraJovIODeviceProxy.h"
#include "ui/setup/KSetupScreenLook.h"
#include "ui/widgets/KAlertDialogHandler.h"

const char* const KDeviceSetupBluetoothScreen::kConnectionModeNames[2] = {
    "Manual - Always require pairing button press", "Reconnect - Allow reconnection from host device"
};
const char* const KDeviceSetupBluetoothScreen::kProfileNames[3] = { "HFP", "A2DP + AVRCP", "HFP + A2DP + AVRCP" };

namespace
{
    constexpr int kTitleRow = 962;
    constexpr int kClearPairingRow = 963;
    constexpr int kDisconnectRow = 964;
    constexpr int kNameRow = 966;
    constexpr int kConnectionModeRow = 968;
    constexpr int kBridgingModeRow = 970;

    // Item ids are the array index plus one because a ComboBox uses id 0 for "nothing selected". A
    // null or empty name is skipped without shifting the later ids: if names[1] were empty,
    // names[2] would still get id 3.
    template <size_t N>
    void fillBox (juce::ComboBox& box, const char* const (&names)[N])
    {
        for (size_t i = 0; i < N; ++i)
            if (names[i] != nullptr && names[i][0] != 0)
                box.addItem (names[i], (int) i + 1);
    }
}

KDeviceSetupBluetoothScreen::KDeviceSetupBluetoothScreen()
{
    fillBox (connectionModeBox, kConnectionModeNames);
    fillBox (bridgingModeBox, kProfileNames);
    pinCodeEditor.setPasswordCharacter (KAlertDialogHandler::kPasswordCharacter);

    // The four flags are still false here, so the switches start with the text and colour of that
    // state.
    kshowRefreshedSwitches();
    clearPairingButton.setButtonText (KUtility::KgetLocalizedText (kClearPairingRow));
    disconnectButton.setButtonText (KUtility::KgetLocalizedText (kDisconnectRow));
    modifyButton.setButtonText (KUtility::KgetLocalizedText (KSetupScreenLook::kModifyConfigRow));
    applyButton.setButtonText (KUtility::KgetLocalizedText (KSetupScreenLook::kApplyRow));
    cancelButton.setButtonText (KUtility::KgetLocalizedText (KSetupScreenLook::kCancelRow));

    for (auto* button : { &radioButton, &pairingButton, &ledButton, &pinButton, &clearPairingButton, &disconnectButton,
                          &modifyButton, &applyButton, &cancelButton })
        button->addListener (this);
    connectionModeBox.addListener (this);
    bridgingModeBox.addListener (this);
    nameEditor.addListener (this);
    pinCodeEditor.addListener (this);
}

KDeviceSetupBluetoothScreen::~KDeviceSetupBluetoothScreen() = default;

void KDeviceSetupBluetoothScreen::kshowRefreshedSwitches()
{
    KSetupScreenLook::KshowSwitchState (radioButton, radio, "Radio " + KSetupScreenLook::KstateWord (radio));
    KSetupScreenLook::KshowSwitchState (pairingButton, pairing, "Pairing Button " + KSetupScreenLook::KstateWord (pairing));
    KSetupScreenLook::KshowSwitchState (ledButton, led, "Bluetooth LED " + KSetupScreenLook::KstateWord (led));
    KSetupScreenLook::KshowSwitchState (pinButton, pin, "PIN Code " + KSetupScreenLook::KstateWord (pin));
}

// The base call comes first so that the device lookup after it sees the new binding. Without a
// device of the expected kind, nothing below runs.
void KDeviceSetupBluetoothScreen::KsetPhysicalDevice (KPhysicalDevice* device)
{
    KDeviceSetupScreen::KsetPhysicalDevice (device);
    if (kgetJovIODevice() == nullptr)
        return;

    // Binding drops an unfinished edit; KupdateControlStates below then brings back the Modify
    // button and locks the fields.
    editing = false;
    // The controls become children on the first suitable binding, so the screen has none before
    // that. On later bindings this call finds them already attached and changes nothing.
    for (auto* shown : std::initializer_list<juce::Component*> { &radioButton, &nameEditor, &pairingButton, &connectionModeBox,
                                                                 &ledButton, &bridgingModeBox, &pinButton, &pinCodeEditor,
                                                                 &clearPairingButton, &disconnectButton, &modifyButton })
        addAndMakeVisible (shown);
    // Apply and Cancel are added without being shown, because KupdateControlStates decides their
    // visibility. They are always added as a pair, so checking one parent covers both.
    if (applyButton.getParentComponent() != this)
    {
        addChildComponent (applyButton);
        addChildComponent (cancelButton);
    }

    if (auto* proxy = kgetJovIOProxy(); proxy != nullptr && KisDeviceOnline())
        proxy->KprocessRemoteCommand (0, KPembraJovIODeviceProxy::kReadBluetoothCommand, {});

    // This does not wait for the callback that reports the read above; it shows whatever the proxy
    // holds at this moment.
    KrefreshFromDevice();
    KupdateControlStates();
    // The width stays as it was. The height of 310 leaves 20 pixels below the outer frame, which
    // runs from y 10 to 290.
    setSize (getWidth(), kHeight);
}

void KDeviceSetupBluetoothScreen::KdeviceStatusValueChanged (KPhysicalDevice*)
{
    KrefreshFromDevice();
    repaint();
}

// Copies the proxy's settings into the members first and then into the controls. Without a record
// the flags and lastName keep their former values and are simply shown again.
void KDeviceSetupBluetoothScreen::KrefreshFromDevice()
{
    if (kgetJovIODevice() == nullptr)
        return;

    auto* proxy = kgetJovIOProxy();
    const bool haveRecord = proxy != nullptr && dynamic_cast<KPembraDeviceID*> (proxy->KgetDeviceIDRecord()) != nullptr;
    juce::uint32 mode = 0, profile = 0;
    juce::String pinCode;
    // The arguments are filled in place: radio, lastName, pairing, led and pin are members, while
    // mode, profile and pinCode live only for this refresh.
    if (haveRecord)
        proxy->KgetBluetoothInfo (radio, lastName, pairing, led, mode, profile, pin, pinCode);

    kshowRefreshedSwitches();
    // The change notification has no effect on this screen, which reacts to Return, Escape and
    // lost focus but not to text changes.
    nameEditor.setText (lastName, true);
    // Without a record there is no mode or profile to select: the boxes keep what they show.
    if (haveRecord)
    {
        // Values start at 0 and item ids at 1, so mode 1 selects item 2, the "Reconnect" entry.
        connectionModeBox.setSelectedId ((int) mode + 1, juce::dontSendNotification);
        bridgingModeBox.setSelectedId ((int) profile + 1, juce::dontSendNotification);
    }
    pinCodeEditor.setText (pinCode, true);
}

// Must run after each change of the editing flag, since nothing else updates the locks and button
// visibility. Modify is shown exactly when Apply and Cancel are hidden.
void KDeviceSetupBluetoothScreen::KupdateControlStates()
{
    KSetupScreenLook::KshowFieldState (nameEditor, editing);
    KSetupScreenLook::KshowFieldState (pinCodeEditor, editing);
    KSetupScreenLook::KshowFieldState (connectionModeBox, editing);
    KSetupScreenLook::KshowFieldState (bridgingModeBox, editing);
    pinButton.setEnabled (editing);
    applyButton.setVisible (editing);
    cancelButton.setVisible (editing);
    modifyButton.setVisible (! editing);
}

bool KDeviceSetupBluetoothScreen::KvalidateNameEntry()
{
    return KSetupScreenLook::KacceptNameOrRestore (nameEditor, "Bluetooth ", lastName);
}

// Tries the four switches first and then the action buttons. A null proxy means there is nothing
// to send to, but the editing flag and the controls may still change.
void KDeviceSetupBluetoothScreen::buttonClicked (juce::Button* button)
{
    const bool active = kgetJovIODevice() != nullptr && KisDeviceOnline();
    auto* proxy = active ? kgetJovIOProxy() : nullptr;

    // Each row ties a button to the member flag it flips and the proxy method that sends it.
    // clickPrefix goes before the state word after a click; a null send marks a switch whose value
    // waits for Apply.
    struct Switch { juce::TextButton* button; bool* flag; const char* clickPrefix; bool (KPembraJovIODeviceProxy::*send) (bool); };
    const Switch switches[] = {
        { &radioButton, &radio, "", &KPembraJovIODeviceProxy::KsetBluetoothEnable },
        { &pairingButton, &pairing, "Pairing Button ", &KPembraJovIODeviceProxy::KsetBluetoothPairing },
        { &ledButton, &led, "LED ", &KPembraJovIODeviceProxy::KsetBluetoothLED },
        { &pinButton, &pin, "PIN Code ", nullptr },
    };

    // Leaving the loop by break, for an immediate switch without an online device, keeps its flag
    // as it was. The button matches none of the branches below, so the click ends in a repaint.
    for (const auto& s : switches)
    {
        if (button != s.button)
            continue;
        // The PIN switch belongs to the editing group (enabled only then) and is sent by Apply.
        if (s.send != nullptr && ! active)
            break;
        *s.flag = ! *s.flag;
        KSetupScreenLook::KshowSwitchState (*s.button, *s.flag, s.clickPrefix + KSetupScreenLook::KstateWord (*s.flag));
        if (s.send != nullptr && proxy != nullptr)
            (proxy->*s.send) (*s.flag);
        repaint();
        return;
    }

    if (button == &clearPairingButton || button == &disconnectButton)
    {
        if (proxy != nullptr)
            button == &clearPairingButton ? proxy->KclearBluetoothPairing() : proxy->KdisconnectBluetooth();
    }
    else if (button == &modifyButton)
    {
        if (active)
        {
            editing = true;
            KupdateControlStates();
        }
    }
    else if (button == &applyButton)
    {
        // Editing ends whether or not the device is still online; when it is not, nothing is sent.
        editing = false;
        KupdateControlStates();
        if (active)
        {
            lastName = nameEditor.getText();
            if (proxy != nullptr)
            {
                proxy->KsetBluetoothBroadcastName (lastName);
                // With nothing selected the id is 0, which gives -1 and skips the write. Item 2
                // gives mode 1, the reverse of the mapping in KrefreshFromDevice.
                if (const auto mode = connectionModeBox.getSelectedId() - 1; mode >= 0)
                    proxy->KsetBluetoothConnectionMode (mode);
                if (const auto profile = bridgingModeBox.getSelectedId() - 1; profile >= 0)
                    proxy->KsetBluetoothProfile (profile);
                proxy->KsetBluetoothPinCode (pinCodeEditor.getText());
                proxy->KsetBluetoothPIN (pin);
                // Comes last, after the name, modes, PIN code and PIN switch have been passed to
                // the proxy.
                proxy->KapplyBluetoothConfig();
            }
        }
    }
    else if (button == &cancelButton)
    {
        editing = false;
        // Puts the proxy's values back over the edited ones. This includes the pin flag, which a
        // click on the PIN switch changes directly during editing.
        if (active)
            KrefreshFromDevice();
        KupdateControlStates();
    }
    repaint();
}

void KDeviceSetupBluetoothScreen::paint (juce::Graphics& g)
{
    using namespace KSetupScreenLook;
    KfillBackground (g, *this);
    const auto w = getWidth();
    KdrawSectionFrame (g, { 50, 10, w - 100, 280 });
    // The inner frame, y 50 to 190, encloses the group that Apply sends and its buttons. The
    // switches and actions that work at once lie outside it.
    KdrawSectionFrame (g, { 70, 50, w - 170, 140 });
    KdrawSectionTitle (g, KUtility::KgetLocalizedText (kTitleRow), { 55, 10, 400, 15 });
    KdrawCaption (g, KUtility::KgetLocalizedText (kNameRow), { 75, 55, 120, 20 });
    KdrawCaption (g, KUtility::KgetLocalizedText (kConnectionModeRow), { 75, 80, 120, 20 });
    KdrawCaption (g, KUtility::KgetLocalizedText (kBridgingModeRow), { 75, 105, 120, 20 });
}

void KDeviceSetupBluetoothScreen::resized()
{
    // Rows are 25 pixels apart from y 30 to 130. The captions in paint use the same y values, 55,
    // 80 and 105, so both must move together.
    radioButton.setBounds (195, 30, 100, 18);
    nameEditor.setBounds (195, 55, 265, 18);
    connectionModeBox.setBounds (195, 80, 265, 18);
    bridgingModeBox.setBounds (195, 105, 265, 18);
    pinButton.setBounds (195, 130, 100, 18);
    pinCodeEditor.setBounds (305, 130, 155, 18);
    // Modify spans x 225 to 325 and overlaps both Cancel (155 to 255) and Apply (295 to 395). This
    // works because they are not visible together.
    cancelButton.setBounds (155, 160, 100, 20);
    modifyButton.setBounds (225, 160, 100, 20);
    applyButton.setBounds (295, 160, 100, 20);
    pairingButton.setBounds (195, 205, 265, 18);
    ledButton.setBounds (195, 230, 265, 18);
    clearPairingButton.setBounds (195, 255, 130, 18);
    disconnectButton.setBounds (330, 255, 130, 18);
}
