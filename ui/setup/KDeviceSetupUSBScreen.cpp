/*
 * Switches a device's USB port and edits its name and connection type. The flag editing separates
 * a locked state from an unlocked one: Modify enters the second, Apply and Cancel leave it, and
 * KupdateControlStates shows the result. KrefreshFromDevice copies the proxy's values into the
 * controls on binding, on status notifications and on Cancel. It also keeps the name in
 * storedName, which KvalidateNameEntry puts back when an entry is refused.
 */
#include "ui/setup/KDeviceSetupUSBScreen.h"

#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "proxies/KPembraJovIODeviceProxy.h"
#include "ui/setup/KSetupScreenLook.h"

const char* const gUSBAudioModeNames[3] = { "Speakerphone: Disable Computer AEC", "Speakerphone: Enabled Computer AEC",
                                            "Line In/Out" };

KDeviceSetupUSBScreen::KDeviceSetupUSBScreen()
{
    nameEditor.addListener (this);
    connectionTypeBox.addListener (this);
    // Item ids start at 1 because a ComboBox uses 0 for no selection: value 0 gets id 1 and value
    // 2, "Line In/Out", gets id 3.
    for (int value = 0; value < (int) std::size (gUSBAudioModeNames); ++value)
        connectionTypeBox.addItem (gUSBAudioModeNames[value], value + 1);

    KSetupScreenLook::KshowSwitchState (portButton, false, {});
    portButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (KSetupScreenLook::kSwitchOff));
    kshowPortText();

    modifyButton.setButtonText (KUtility::KgetLocalizedText (KSetupScreenLook::kModifyConfigRow));
    applyButton.setButtonText (KUtility::KgetLocalizedText (KSetupScreenLook::kApplyRow));
    cancelButton.setButtonText (KUtility::KgetLocalizedText (KSetupScreenLook::kCancelRow));
    // All four buttons report to buttonClicked, which tells them apart by address.
    for (auto* button : { &portButton, &modifyButton, &applyButton, &cancelButton })
        button->addListener (this);
}

KDeviceSetupUSBScreen::~KDeviceSetupUSBScreen() = default;

void KDeviceSetupUSBScreen::KsetPhysicalDevice (KPhysicalDevice* device)
{
    KDeviceSetupScreen::KsetPhysicalDevice (device);
    // Reads the device that the base call has just stored; for any other kind of device the
    // controls are not added here.
    auto* io = kgetJovIODevice();
    if (io == nullptr)
        return;

    // An edit begun on the device bound before does not carry over to this one.
    editing = false;
    for (auto* shown : std::initializer_list<juce::Component*> { &nameEditor, &portButton, &connectionTypeBox, &modifyButton })
        addAndMakeVisible (shown);
    // Added without being made visible; KupdateControlStates decides when these two appear.
    addChildComponent (applyButton);
    addChildComponent (cancelButton);

    if (KisDeviceOnline())
        io->KrequestUSBInfo();

    KrefreshFromDevice();
    KupdateControlStates();
    setSize (getWidth(), kHeight);
}

void KDeviceSetupUSBScreen::KdeviceStatusValueChanged (KPhysicalDevice*)
{
    KrefreshFromDevice();
    repaint();
}

void KDeviceSetupUSBScreen::kshowPortText()
{
    portButton.setButtonText ("USB port " + KSetupScreenLook::KstateWord (portEnabled));
}

void KDeviceSetupUSBScreen::KrefreshFromDevice()
{
    if (kgetJovIODevice() == nullptr)
        return;

    juce::uint32 type = 0;
    bool haveRecord = false;
    // The values are read only when the proxy has a record of the expected class; haveRecord
    // remembers this for the type selection below.
    if (auto* proxy = kgetJovIOProxy(); proxy != nullptr && dynamic_cast<KPembraDeviceID*> (proxy->KgetDeviceIDRecord()) != nullptr)
    {
        proxy->KgetUSBInfo (portEnabled, storedName, type);
        haveRecord = true;
    }

    // Setting the text without a notification keeps a refresh from looking like user input to the
    // listeners.
    nameEditor.setText (storedName, juce::dontSendNotification);
    kshowPortText();
    // Without a record there is no type to show: the box keeps its selection.
    if (haveRecord)
        connectionTypeBox.setSelectedId ((int) type + 1, juce::dontSendNotification);
}

void KDeviceSetupUSBScreen::KupdateControlStates()
{
    KSetupScreenLook::KshowFieldState (nameEditor, editing);
    KSetupScreenLook::KshowFieldState (connectionTypeBox, editing);
    applyButton.setVisible (editing);
    cancelButton.setVisible (editing);
    // Modify is the opposite of Apply and Cancel, so the two sets are not shown together.
    modifyButton.setVisible (! editing);
}

bool KDeviceSetupUSBScreen::KvalidateNameEntry()
{
    return KSetupScreenLook::KacceptNameOrRestore (nameEditor, "USB ", storedName);
}

void KDeviceSetupUSBScreen::buttonClicked (juce::Button* button)
{
    auto* io = kgetJovIODevice();
    const bool online = KisDeviceOnline();

    if (button == &portButton)
    {
        if (io != nullptr && online)
        {
            // Flipped before it is used, so the button text and the value written are both the new
            // state.
            portEnabled = ! portEnabled;
            kshowPortText();
            if (auto* proxy = kgetJovIOProxy())
                proxy->KsetUSBEnable (portEnabled);
        }
    }
    else if (button == &modifyButton)
    {
        if (online)
        {
            editing = true;
            KupdateControlStates();
        }
    }
    else if (button == &applyButton)
    {
        editing = false;
        KupdateControlStates();
        // A proxy that is not null means io is not null either, since kgetJovIOProxy finds it
        // through the same device cast; io therefore needs no check of its own below.
        if (auto* proxy = kgetJovIOProxy(); proxy != nullptr && online)
        {
            proxy->KsetUSBName (nameEditor.getText());
            // Turns the item id back into the value: id 3 gives 2. With nothing selected the id is
            // 0, the result is -1 and no type is written.
            const auto type = connectionTypeBox.getSelectedId() - 1;
            if (type >= 0)
                proxy->KsetUSBID (type);
            // Comes after the name and type have been handed over; the request that follows reads
            // the device's values back.
            proxy->KapplyUSBConfig();
            io->KrequestUSBInfo();
        }
    }
    else if (button == &cancelButton)
    {
        editing = false;
        if (online)
            KrefreshFromDevice();
        KupdateControlStates();
    }
    repaint();
}

void KDeviceSetupUSBScreen::paint (juce::Graphics& g)
{
    using namespace KSetupScreenLook;
    KfillBackground (g, *this);
    const auto w = getWidth();
    KdrawSectionFrame (g, { 50, 10, w - 100, 155 });
    // The inner frame holds the fields that need Modify and their buttons; the port switch at y
    // 130 lies below it because it works without editing.
    KdrawSectionFrame (g, { 65, 27, w - 170, 90 });
    KdrawSectionTitle (g, "USB Configuration", { 55, 10, 400, 15 });
    KdrawCaption (g, "USB Device Name", { 75, 30, 120, 20 });
    KdrawCaption (g, "Connection Type", { 75, 55, 120, 20 });
    KdrawCaption (g, "USB Port Enable", { 75, 130, 120, 20 });
}

void KDeviceSetupUSBScreen::resized()
{
    nameEditor.setBounds (195, 30, 265, 18);
    connectionTypeBox.setBounds (195, 55, 265, 18);
    // Modify spans x 225 to 325 and overlaps Cancel (155 to 255) and Apply (295 to 395). This
    // works only because KupdateControlStates shows either Modify or the other two.
    cancelButton.setBounds (155, 85, 100, 20);
    modifyButton.setBounds (225, 85, 100, 20);
    applyButton.setBounds (295, 85, 100, 20);
    portButton.setBounds (195, 130, 265, 18);
}
