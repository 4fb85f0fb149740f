/*
 * Shows and edits an adapter's operating mode, serial line settings and network target. Binding
 * copies the adapter's record, and KrefreshFromDevice loads the working values and controls from
 * the device. Apply reads the controls back through KvalidateSerialFields, and kapply writes the
 * values into the copy and sends it. The mode also drives the layout, because the target section
 * exists only in serial-to-network mode; KupdateControlStates therefore redoes positions,
 * visibility and locking together. The editing flag blocks reloads and selects the buttons, so it
 * has to be set or cleared before those calls.
 */
#include "ui/setup/KVarlinkDeviceSetupSerialScreen.h"

#include "discovery/KVarlinkPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KNetworkAddress.h"
#include "ui/setup/KSetupScreenLook.h"
#include "ui/setup/KVarlinkSerialCoding.h"
#include "ui/setup/KVarlinkSetupSupport.h"

namespace
{
    using namespace KVarlinkSetupSupport;
    namespace Coding = KVarlinkSerialCoding;

    constexpr int kSerialToNetworkRow = 614;
    constexpr int kNetworkToSerialRow = 613;
    constexpr int kOperatingModeRow = 606;
    constexpr int kSerialInterfaceRow = 605;
    constexpr int kTargetSectionRow = 611;
    constexpr int kBaudRateRow = 607;
    constexpr int kDataSizeRow = 608;
    constexpr int kStopByteRow = 609;
    constexpr int kParityRow = 610;
    constexpr int kTargetIPRow = 616;
    constexpr int kSerialToNetworkMessageRow = 206;
    constexpr int kNetworkToSerialMessageRow = 205;

    template <size_t N>
    void addEntries (juce::ComboBox& box, const Coding::KEntry (&entries)[N])
    {
        for (const auto& entry : entries)
            box.addItem (entry.text, entry.itemID);
    }
}

KVarlinkDeviceSetupSerialScreen::KVarlinkDeviceSetupSerialScreen()
{
    // Index 0 of the mode IDs belongs to network-to-serial and index 1 to serial-to-network; the
    // lookups between mode and item ID rely on this pairing.
    modeBox.addItem (KUtility::KgetLocalizedText (kNetworkToSerialRow), Coding::kModeItemIDs[0]);
    modeBox.addItem (KUtility::KgetLocalizedText (kSerialToNetworkRow), Coding::kModeItemIDs[1]);
    for (const auto rate : Coding::kBaudRates)
        baudRateBox.addItem (juce::String (rate), (int) rate + 1);
    addEntries (dataSizeBox, Coding::kDataSizeEntries);
    addEntries (stopBitsBox, Coding::kStopBitsEntries);
    addEntries (parityBox, Coding::kParityEntries);
    for (auto* box : { &modeBox, &baudRateBox, &dataSizeBox, &stopBitsBox, &parityBox })
        box->addListener (this);

    for (auto* editor : { &targetIPEditor, &targetPortEditor })
    {
        editor->setFont (KSetupScreenLook::KscaledHeight (KSetupScreenLook::kCaptionFontHeight));
        editor->addListener (this);
    }

    modifyButton.setButtonText (KUtility::KgetLocalizedText (KSetupScreenLook::kModifyConfigRow));
    applyButton.setButtonText (KUtility::KgetLocalizedText (KSetupScreenLook::kApplyRow));
    cancelButton.setButtonText (KUtility::KgetLocalizedText (KSetupScreenLook::kCancelRow));
    // The controls are not added as children here; kshowSectionControls does that on its first
    // call.
    for (auto* button : { &modifyButton, &applyButton, &cancelButton })
        button->addListener (this);
}

KVarlinkDeviceSetupSerialScreen::~KVarlinkDeviceSetupSerialScreen() = default;

void KVarlinkDeviceSetupSerialScreen::KsetPhysicalDevice (KPhysicalDevice* device)
{
    KDeviceSetupScreen::KsetPhysicalDevice (device);
    // A copy of another adapter's record must never be the one sent.
    recordCopy = KcopyAdapterRecord (device);
    editing = false;
    // The order matters: the refresh runs only with editing cleared, and it loads the mode from
    // which KupdateControlStates derives the layout.
    KrefreshFromDevice();
    KupdateControlStates (false);
    // KupdateControlStates returns at once without an adapter, so layout and visibility are done
    // here. For a null device the sections collapse and the height becomes 10 + 65 = 75.
    if (KasAdapter (device) == nullptr)
    {
        // Not an adapter: the sections are shown empty and nothing can be changed.
        klayOutSections();
        kshowSectionControls();
        modifyButton.setVisible (false);
    }
}

void KVarlinkDeviceSetupSerialScreen::KclearPhysicalDevice()
{
    KDeviceSetupScreen::KclearPhysicalDevice();
    // The copy belongs to the adapter just released; the next binding makes its own.
    recordCopy = nullptr;
    editing = false;
}

void KVarlinkDeviceSetupSerialScreen::KrefreshFromDevice()
{
    if (editing || KasAdapter (KgetPhysicalDevice()) == nullptr)
        return;

    if (const auto* record = KgetAdapterRecord (KgetPhysicalDevice()))
    {
        mode = record->KgetVarlinkMode();
        baudRate = record->KgetBaudRate();
        serialParameter = record->KgetVarlinkParameters();
        targetIP = record->KgetTargetIP();
        targetPort = record->KgetTargetPort();
    }
    else
    {
        // An adapter without a record still needs valid selections, so fixed starting values stand
        // in for it, with the target section open and its address zero.
        mode = Coding::kSerialToNetworkMode;
        baudRate = 600;
        serialParameter = 3;
        targetIP = {};
        targetPort = 0;
    }

    // The controls are set silently. A notification for the mode box would reach comboBoxChanged,
    // which unlocks the fields as if the user were editing.
    modeBox.setSelectedId (Coding::KmodeItemID (mode), juce::dontSendNotification);
    baudRateBox.setSelectedId (Coding::KbaudRateItemID (baudRate), juce::dontSendNotification);
    // One parameter value holds data size, stop bits and parity together. It is split into three
    // item IDs here and joined again by KparameterOfLineIDs on Apply.
    const auto ids = Coding::KlineIDsOfParameter (serialParameter);
    dataSizeBox.setSelectedId (ids.dataSize, juce::dontSendNotification);
    stopBitsBox.setSelectedId (ids.stopBits, juce::dontSendNotification);
    parityBox.setSelectedId (ids.parity, juce::dontSendNotification);
    targetIPEditor.setText (KUtility::KconvertIPBytesToText (targetIP.data()), juce::dontSendNotification);
    targetPortEditor.setText (juce::String (targetPort), juce::dontSendNotification);
}

// Stacks the shown sections from top to bottom and derives the height. In serial-to-network mode
// the tops are 10, 125 and 265, the buttons start at 355 and the height is 420. In another mode
// the target section drops out, so the buttons move up to 265 and the height is 330.
void KVarlinkDeviceSetupSerialScreen::klayOutSections()
{
    const bool bound = KgetPhysicalDevice() != nullptr;
    modeSectionShown = bound;
    serialSectionShown = bound;
    targetSectionShown = bound && mode == Coding::kSerialToNetworkMode;

    int y = 10;
    modeTop = 10;
    if (modeSectionShown)
        y = 125;
    serialTop = y;
    if (serialSectionShown)
        y += 140;
    targetTop = y;
    if (targetSectionShown)
        y += 90;
    buttonsTop = y;
    // The height follows the sections, so Apply stays reachable when the target section opens.
    setSize (getWidth(), buttonsTop + 65);
    // setSize calls resized() only when the size changes; this call places the controls in the
    // other case too.
    resized();
}

void KVarlinkDeviceSetupSerialScreen::kshowSectionControls()
{
    modeBox.setVisible (modeSectionShown);
    for (auto* box : { &baudRateBox, &dataSizeBox, &stopBitsBox, &parityBox })
        box->setVisible (serialSectionShown);
    targetIPEditor.setVisible (targetSectionShown);
    targetPortEditor.setVisible (targetSectionShown);
    // Controls without this parent are added on the first call, and later calls find them in
    // place. Adding does not alter the visibility set above; that of the three buttons is left to
    // the callers.
    for (auto* shown : std::initializer_list<juce::Component*> { &modeBox, &baudRateBox, &dataSizeBox, &stopBitsBox, &parityBox,
                                                                 &targetIPEditor, &targetPortEditor, &modifyButton, &applyButton,
                                                                 &cancelButton })
        if (shown->getParentComponent() != this)
            addChildComponent (shown);
}

// The argument locks or unlocks the fields, while the buttons follow the editing flag. Callers
// must therefore set the flag first, or buttons and fields would show different states.
void KVarlinkDeviceSetupSerialScreen::KupdateControlStates (bool editable)
{
    if (KasAdapter (KgetPhysicalDevice()) == nullptr)
        return;

    klayOutSections();
    kshowSectionControls();

    modifyButton.setVisible (! editing);
    modifyButton.setEnabled (! editing && KisDeviceOnline());
    applyButton.setVisible (editing);
    cancelButton.setVisible (editing);

    for (auto* box : { &modeBox, &baudRateBox, &dataSizeBox, &stopBitsBox, &parityBox })
        KSetupScreenLook::KshowFieldState (*box, editable);
    for (auto* editor : { &targetIPEditor, &targetPortEditor })
        KSetupScreenLook::KshowFieldState (*editor, editable);
    repaint();
}

// Gives the adapter's own address, all zeros without a record; it replaces an unreadable target
// address.
juce::String KVarlinkDeviceSetupSerialScreen::kadapterIPText() const
{
    const auto* record = KgetAdapterRecord (KgetPhysicalDevice());
    const KIPv4Bytes own = record != nullptr ? record->KgetIPAddress() : KIPv4Bytes {};
    return KUtility::KconvertIPBytesToText (own.data());
}

bool KVarlinkDeviceSetupSerialScreen::KvalidateSerialFields()
{
    mode = Coding::KmodeOfItemID (modeBox.getSelectedId(), mode);
    baudRate = Coding::KbaudRateOfItemID (baudRateBox.getSelectedId(), baudRate);
    serialParameter = Coding::KparameterOfLineIDs (
        { dataSizeBox.getSelectedId(), stopBitsBox.getSelectedId(), parityBox.getSelectedId() }, serialParameter);

    // Returning here also skips the target editors, which are hidden in this mode, so unreadable
    // text left in them cannot block Apply.
    if (mode != Coding::kSerialToNetworkMode)
    {
        // The adapter ignores the target outside mode 1; it goes out cleared.
        targetIP = {};
        targetPort = 0;
        return true;
    }
    if (KasAdapter (KgetPhysicalDevice()) == nullptr)
        return true;

    // Read into a local first, so that targetIP changes only to a complete address.
    KIPv4Bytes typed {};
    if (! KUtility::KconvertIPTextToBytes (targetIPEditor.getText(), typed.data()))
    {
        KwarnInvalidAddress();
        const auto own = kadapterIPText();
        // The working value takes the same address as the editor shows, so the two agree after the
        // refusal.
        KUtility::KconvertIPTextToBytes (own, targetIP.data());
        targetIPEditor.setText (own, juce::dontSendNotification);
        return false;
    }
    targetIP = typed;

    // The address accepted above stays in targetIP even if the port is refused here.
    if (! KreadPortText (targetPortEditor.getText(), targetPort))
    {
        KwarnInvalidAddress();
        targetPortEditor.setText (juce::String (targetPort), juce::dontSendNotification);
        return false;
    }
    return true;
}

void KVarlinkDeviceSetupSerialScreen::kapply()
{
    if (recordCopy != nullptr)
    {
        recordCopy->KsetVarlinkMode (mode);
        recordCopy->KsetBaudRate (baudRate);
        recordCopy->KsetVarlinkParameters (serialParameter);
        // The target address goes through KtargetIPValue before it is stored, whereas
        // KrefreshFromDevice takes it from the record directly.
        recordCopy->KsetTargetIP (KtargetIPValue (targetIP));
        recordCopy->KsetTargetPort (targetPort);
    }
    if (KsendConfiguration (KgetPhysicalDevice(), recordCopy.get()))
        return;
    // The reload needs the editing state left first, or it would keep the refused values.
    editing = false;
    // A refused change may bring back another mode; kleaveEditing, called next by buttonClicked,
    // then fits the sections to it.
    KrefreshFromDevice();
}

void KVarlinkDeviceSetupSerialScreen::kleaveEditing()
{
    // Cleared first, because KupdateControlStates chooses between the modify button and Apply with
    // Cancel by this flag.
    editing = false;
    KupdateControlStates (false);
}

void KVarlinkDeviceSetupSerialScreen::KdeviceOnlineStatusChanged (KPhysicalDevice* device, bool online)
{
    KDeviceSetupScreen::KdeviceOnlineStatusChanged (device, online);
    // The button is hidden during an edit; leaving the edit works out its state again.
    if (! editing && KasAdapter (KgetPhysicalDevice()) != nullptr)
        modifyButton.setEnabled (KisDeviceOnline());
}

void KVarlinkDeviceSetupSerialScreen::buttonClicked (juce::Button* button)
{
    if (button == &modifyButton)
    {
        if (KasAdapter (KgetPhysicalDevice()) == nullptr || ! KisDeviceOnline())
            return;
        // With the flag set first, the next call swaps the buttons as it unlocks the fields. The
        // mode box takes the focus only once it is unlocked.
        editing = true;
        KupdateControlStates (true);
        modeBox.grabKeyboardFocus();
    }
    else if (button == &applyButton)
    {
        if (KasAdapter (KgetPhysicalDevice()) != nullptr && KvalidateSerialFields())
            kapply();
        // Also ends the edit after a refused field or a failed send.
        kleaveEditing();
    }
    else if (button == &cancelButton)
    {
        editing = false;
        // The reload restores the device's mode before kleaveEditing lays out, so a target section
        // opened during the edit closes again if that mode has none.
        KrefreshFromDevice();
        kleaveEditing();
    }
}

void KVarlinkDeviceSetupSerialScreen::comboBoxChanged (juce::ComboBox* box)
{
    // Only the mode affects the layout; the choices in the other boxes are read on Apply.
    if (box != &modeBox)
        return;
    // Taken at once, since the layout depends on it. Switching to serial-to-network opens the
    // target section and raises the height from 330 to 420; Cancel undoes it by reloading.
    mode = Coding::KmodeOfItemID (modeBox.getSelectedId(), mode);
    KupdateControlStates (true);
}

void KVarlinkDeviceSetupSerialScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (KasAdapter (KgetPhysicalDevice()) == nullptr)
        return;

    if (&editor == &targetIPEditor)
    {
        KIPv4Bytes typed {};
        if (KUtility::KconvertIPTextToBytes (editor.getText(), typed.data()))
        {
            // A good address is kept at once, whereas a good port is only checked below and read
            // again on Apply.
            targetIP = typed;
            return;
        }
        KwarnInvalidAddress();
        const auto own = kadapterIPText();
        KUtility::KconvertIPTextToBytes (own, targetIP.data());
        editor.setText (own, juce::sendNotification);
    }
    else if (&editor == &targetPortEditor)
    {
        juce::uint16 typed = 0;
        if (KreadPortText (editor.getText(), typed))
            return;
        KwarnInvalidAddress();
        // The text returns to the working port, which Return itself does not change.
        editor.setText (juce::String (targetPort), juce::sendNotification);
    }
}

void KVarlinkDeviceSetupSerialScreen::paint (juce::Graphics& g)
{
    KSetupScreenLook::KfillBackground (g, *this);
    const auto text = [] (int row) { return KUtility::KgetLocalizedText (row); };

    if (modeSectionShown)
    {
        KdrawSection (g, *this, modeTop, 105, text (kOperatingModeRow));
        KdrawRowCaption (g, modeTop, 20, text (kOperatingModeRow));
        // Row 0 stands for no message, so a mode that is neither of the two shows only its caption
        // and box.
        const int messageRow = mode == Coding::kSerialToNetworkMode   ? kSerialToNetworkMessageRow
                             : mode == Coding::kNetworkToSerialMode ? kNetworkToSerialMessageRow
                                                                    : 0;
        if (messageRow != 0)
        {
            g.setColour (juce::Colour (KSetupScreenLook::kCaption));
            g.setFont (KSetupScreenLook::KscaledHeight (KSetupScreenLook::kCaptionFontHeight));
            // The text starts at 45 under the mode box and is 60 high, which ends it at 105, the
            // height of the section.
            g.drawFittedText (KUtility::KgetLocalizedMessageText (messageRow), KfieldBounds (*this, modeTop, 45).withHeight (60),
                              juce::Justification::topLeft, 4);
        }
    }
    if (serialSectionShown)
    {
        KdrawSection (g, *this, serialTop, 130, text (kSerialInterfaceRow));
        // The order must match the boxes in resized(), because both place row i at 20 + 25 * i.
        const int rows[] = { kBaudRateRow, kDataSizeRow, kStopByteRow, kParityRow };
        for (int i = 0; i < 4; ++i)
            KdrawRowCaption (g, serialTop, 20 + 25 * i, text (rows[i]));
    }
    if (targetSectionShown)
    {
        KdrawSection (g, *this, targetTop, 80, text (kTargetSectionRow));
        KdrawRowCaption (g, targetTop, 20, text (kTargetIPRow));
        KdrawRowCaption (g, targetTop, 45, text (kEthernetPortRow));
    }
}

void KVarlinkDeviceSetupSerialScreen::resized()
{
    // The tops come from klayOutSections, so a change of sections has to pass through it before
    // the controls can be placed.
    const auto w = getWidth();
    modeBox.setBounds (KfieldBounds (*this, modeTop, 20));
    juce::ComboBox* serialBoxes[] = { &baudRateBox, &dataSizeBox, &stopBitsBox, &parityBox };
    for (int i = 0; i < 4; ++i)
        serialBoxes[i]->setBounds (KfieldBounds (*this, serialTop, 20 + 25 * i));
    targetIPEditor.setBounds (KfieldBounds (*this, targetTop, 20));
    targetPortEditor.setBounds (KfieldBounds (*this, targetTop, 45));
    // The buttons start 20 below buttonsTop and are 25 high; the 65 added in klayOutSections
    // leaves 20 beneath them.
    modifyButton.setBounds ((w - 150) / 2, buttonsTop + 20, 150, 25);
    applyButton.setBounds (w / 2 - 130, buttonsTop + 20, 80, 25);
    cancelButton.setBounds (w / 2 + 50, buttonsTop + 20, 80, 25);
}
