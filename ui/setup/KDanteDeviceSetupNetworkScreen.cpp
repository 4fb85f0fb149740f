/*
 * Shows a Dante device's network settings and traffic counters per interface, and edits the
 * addresses. Values flow from the model into pending and from there into the editors; an edit runs
 * the other way, from the editors into pending and then to the device. Change opens the fields,
 * Cancel reloads them, and Apply confirms, parses, checks and sends before closing them. While
 * editing is set, notices from the model do not reload the fields, so typed text survives.
 * KsetDanteDevice must run first, since it sets the positions, the interface count and pending.
 */
#include "ui/setup/KDanteDeviceSetupNetworkScreen.h"

#include "devices/KDanteConnectionDetailDevice.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KNetworkChecks.h"
#include "proxies/KPembraDeviceProxy.h"
#include "ui/setup/KSetupScreenLook.h"

namespace
{
    // Rows of the interface-text table.
    constexpr int kDanteNetNetworkTitleRow = 187;
    constexpr int kDanteNetStatisticTitleRow = 358;
    constexpr int kDanteNetInterfaceRow = 168;
    constexpr int kDanteNetMacRow = 21;
    constexpr int kDanteNetIPRow = 22;
    constexpr int kDanteNetMaskRow = 231;
    constexpr int kDanteNetGatewayRow = 232;
    constexpr int kDanteNetDHCPRow = 233;
    constexpr int kDanteNetTxRow = 355;
    constexpr int kDanteNetRxRow = 356;
    constexpr int kDanteNetChangeRow = 228;
    constexpr int kDanteNetResetRow = 357;

    // Rows of the dialog-message table.
    constexpr int kDanteNetInvalidAddressMessage = 53;
    constexpr int kDanteNetRequestFailedMessage = 55;
    constexpr int kDanteNetSettingIPMessage = 108;
    constexpr int kDanteNetProceedMessage = 36;
    // Row numbers are separate per table: 231 here is the success message, while kDanteNetMaskRow
    // is also 231 but names the mask label in the interface-text table. Each must go through its
    // own helper.
    constexpr int kDanteNetSuccessMessage = 231;

    constexpr int kDanteNetNetworkTop = 10;
    // The network section ends at 10 + 205 = 215, which leaves a gap of 10 before this one.
    constexpr int kDanteNetStatisticTop = 225;
    constexpr int kDanteNetNetworkHeight = 205;
    constexpr int kDanteNetStatisticHeight = 105;
    constexpr int kDanteNetLeft = 50;
    constexpr int kDanteNetLabelLeft = 75;
    constexpr int kDanteNetLabelWidth = 120;
    constexpr int kDanteNetColumnLeft = 195;
    constexpr int kDanteNetRowHeight = 20;

    // Addresses for the per-interface request all pass through here, so address, mask and gateway
    // share one byte order.
    juce::uint32 danteNetAddressValue (const KIPv4Bytes& bytes)
    {
        return KUtility::KconvertIPBytesToInt (bytes.data());
    }

    juce::String danteNetText (int row) { return KUtility::KgetLocalizedText (row); }
    juce::String danteNetMessage (int row) { return KUtility::KgetLocalizedMessageText (row); }
}

KDanteDeviceSetupNetworkScreen::KDanteDeviceSetupNetworkScreen()
{
    // Controls for the largest number of interfaces are set up once; binding a device only shows
    // or hides them.
    for (size_t i = 0; i < kMaxInterfaces; ++i)
    {
        for (auto* editor : { &ipEditors[i], &maskEditors[i], &gatewayEditors[i] })
        {
            editor->setFont (juce::Font (KSetupScreenLook::KscaledHeight (KSetupScreenLook::kCaptionFontHeight)));
            editor->addListener (this);
        }
        dhcpToggles[i].addListener (this);
    }

    changeButton.setButtonText (danteNetText (kDanteNetChangeRow));
    applyButton.setButtonText (danteNetText (KSetupScreenLook::kApplyRow));
    cancelButton.setButtonText (danteNetText (KSetupScreenLook::kCancelRow));
    resetButton.setButtonText (danteNetText (kDanteNetResetRow));
    for (auto* button : { &changeButton, &applyButton, &cancelButton, &resetButton })
        button->addListener (this);
}

KDanteDeviceSetupNetworkScreen::~KDanteDeviceSetupNetworkScreen()
{
    // Keeps a model that outlives the screen from notifying a destroyed listener.
    if (auto* model = kgetLiveDanteDevice())
        model->KremoveDanteDetailListener (this);
}

//==============================================================================
void KDanteDeviceSetupNetworkScreen::KsetDanteDevice (KDanteConnectionDetailDevice* model, bool refresh)
{
    // A null model changes nothing; KreleaseDanteDevice is the way to unbind.
    if (model == nullptr)
        return;

    // Must come before the base class call, while kgetLiveDanteDevice still gives the old model.
    if (auto* bound = kgetLiveDanteDevice())
        bound->KremoveDanteDetailListener (this);
    KDanteDeviceSetupScreen::KsetDanteDevice (model, refresh);

    // Cleared before KloadNetworkSettings below, which returns at once while an edit is open.
    editing = false;
    showNetwork = showStatistic = true;
    networkTop = kDanteNetNetworkTop;
    statisticTop = kDanteNetStatisticTop;
    // A negative count is raised to 0, and a model without a mapped device counts as having no
    // interfaces.
    interfaceCount = model->KgetMappedPhysicalDevice() != nullptr ? juce::jmax (0, model->KgetDanteInterfaceCount()) : 0;

    // Both interfaces' pending settings come from this device: the network record of the
    // Calvoria family carries both, also one the screen does not show. One the device does not
    // report goes out empty with DHCP on.
    for (int i = 0; i < kMaxInterfaces; ++i)
    {
        if (i < kshownInterfaces())
        {
            pending[(size_t) i] = kcurrentSettings (i);
        }
        else
        {
            pending[(size_t) i] = {};
            pending[(size_t) i].dhcp = true;
        }
    }

    KloadNetworkSettings();
    for (int i = 0; i < kMaxInterfaces; ++i)
    {
        const auto shown = i < kshownInterfaces();
        // The casts give the braced list one element type, since editors and toggles are different
        // classes.
        for (juce::Component* control : { (juce::Component*) &ipEditors[(size_t) i], (juce::Component*) &maskEditors[(size_t) i],
                                          (juce::Component*) &gatewayEditors[(size_t) i], (juce::Component*) &dhcpToggles[(size_t) i] })
        {
            if (shown)
                addAndMakeVisible (control);
            else
            {
                removeChildComponent (control);
                control->setVisible (false);
            }
        }
        // Fields and toggles start locked and open only through Change.
        if (shown)
            KenableNetworkInput (i, false);
    }

    kshowEditButtons (false);
    addAndMakeVisible (resetButton);
    // The show flags and positions are already set at this point, because a size change runs
    // resized(), which needs them.
    setSize (getWidth(), kBoundHeight);
    model->KaddDanteDetailListener (this);
    // Covers a rebind at an unchanged size, for which setSize does not trigger a layout.
    resized();
    repaint();
}

void KDanteDeviceSetupNetworkScreen::KreleaseDanteDevice()
{
    // Unregisters while the model can still be reached, before the base class lets go of it.
    if (auto* model = kgetLiveDanteDevice())
        model->KremoveDanteDetailListener (this);
    editing = false;
    KDanteDeviceSetupScreen::KreleaseDanteDevice();

    // With both flags off, paint() draws just the background and resized() returns at once.
    // pending keeps its old contents, which the next binding overwrites for every interface.
    showNetwork = showStatistic = false;
    interfaceCount = 0;
    for (size_t i = 0; i < kMaxInterfaces; ++i)
        for (juce::Component* control : { (juce::Component*) &ipEditors[i], (juce::Component*) &maskEditors[i],
                                          (juce::Component*) &gatewayEditors[i], (juce::Component*) &dhcpToggles[i] })
            removeChildComponent (control);
    for (auto* button : { &changeButton, &applyButton, &cancelButton, &resetButton })
        removeChildComponent (button);
    setSize (getWidth(), kUnboundHeight);
    repaint();
}

//==============================================================================
KIPv4Bytes KDanteDeviceSetupNetworkScreen::kcurrentValue (int interfaceNumber, KField field) const
{
    // Starts as zeros, so a missing model or device reads as 0.0.0.0.
    KIPv4Bytes bytes {};
    auto* model = kgetLiveDanteDevice();
    if (model == nullptr || model->KgetMappedPhysicalDevice() == nullptr)
        return bytes;

    const auto value = field == KField::ip     ? model->KgetDanteDeviceIp (interfaceNumber)
                     : field == KField::mask   ? model->KgetDanteDeviceSubnetMask (interfaceNumber)
                                               : model->KgetDanteDeviceGateway (interfaceNumber);
    // A value the device does not report reads as 0.0.0.0 (the parse clears the bytes).
    KUtility::KconvertIPTextToBytes (value, bytes.data());
    return bytes;
}

// Reads what the device reports now, not what the editors hold. ksendChangedInterfaces compares
// pending against this.
KDanteDeviceSetupNetworkScreen::KInterfaceSettings KDanteDeviceSetupNetworkScreen::kcurrentSettings (int interfaceNumber) const
{
    KInterfaceSettings settings;
    settings.ip = kcurrentValue (interfaceNumber, KField::ip);
    settings.mask = kcurrentValue (interfaceNumber, KField::mask);
    settings.gateway = kcurrentValue (interfaceNumber, KField::gateway);
    auto* model = kgetLiveDanteDevice();
    settings.dhcp = model != nullptr && model->KgetDanteDeviceDHCP (interfaceNumber);
    return settings;
}

juce::TextEditor& KDanteDeviceSetupNetworkScreen::keditorOf (int interfaceNumber, KField field)
{
    const auto i = (size_t) interfaceNumber;
    // Anything but ip and mask means the gateway. kpendingOf makes the same choice, and the two
    // must agree or a field would be stored under another one's value.
    return field == KField::ip ? ipEditors[i] : field == KField::mask ? maskEditors[i] : gatewayEditors[i];
}

KIPv4Bytes& KDanteDeviceSetupNetworkScreen::kpendingOf (int interfaceNumber, KField field)
{
    auto& settings = pending[(size_t) interfaceNumber];
    return field == KField::ip ? settings.ip : field == KField::mask ? settings.mask : settings.gateway;
}

void KDanteDeviceSetupNetworkScreen::KloadNetworkSettings()
{
    // Notices can arrive in the middle of an edit, and loading then would overwrite the typed
    // text. Code that ends an edit therefore clears editing before calling this.
    if (editing || kgetLiveDanteDevice() == nullptr || interfaceCount < 1)
        return;

    for (int i = 0; i < kshownInterfaces(); ++i)
    {
        for (auto field : { KField::ip, KField::mask, KField::gateway })
        {
            kpendingOf (i, field) = kcurrentValue (i, field);
            // The text is made from the parsed bytes, so a value the device does not report
            // appears as an address of zeros.
            keditorOf (i, field).setText (KUtility::KconvertIPBytesToText (kpendingOf (i, field).data()), juce::sendNotification);
        }
        pending[(size_t) i].dhcp = kgetLiveDanteDevice()->KgetDanteDeviceDHCP (i);
        // No notification is sent, because buttonClicked would take it for a user's click and open
        // the address fields.
        dhcpToggles[(size_t) i].setToggleState (pending[(size_t) i].dhcp, juce::dontSendNotification);
    }
}

void KDanteDeviceSetupNetworkScreen::KenableNetworkInput (int interfaceNumber, bool editingNow)
{
    if (interfaceNumber < 0 || interfaceNumber >= kMaxInterfaces)
        return;

    const auto i = (size_t) interfaceNumber;
    dhcpToggles[i].setEnabled (editingNow);
    // With DHCP on, an edit enables the toggle but keeps the three address fields locked. Turning
    // DHCP off opens them. pending[i].dhcp must be up to date before this call.
    const auto open = editingNow && ! pending[i].dhcp;
    for (auto field : { KField::ip, KField::mask, KField::gateway })
        KSetupScreenLook::KshowFieldState (keditorOf (interfaceNumber, field), open);
}

bool KDanteDeviceSetupNetworkScreen::kreadField (int interfaceNumber, KField field)
{
    auto& editor = keditorOf (interfaceNumber, field);
    auto& value = kpendingOf (interfaceNumber, field);
    // Parses straight into pending, so a success needs no further store, while a failure can leave
    // the bytes altered.
    if (KUtility::KconvertIPTextToBytes (editor.getText(), value.data()))
        return true;

    KUtility::KshowWarningOkCancelBox (danteNetMessage (kDanteNetInvalidAddressMessage));
    // Goes back to the device's current value, not to what pending held before, and shows the same
    // value in the field.
    value = kcurrentValue (interfaceNumber, field);
    editor.setText (KUtility::KconvertIPBytesToText (value.data()), juce::sendNotification);
    return false;
}

bool KDanteDeviceSetupNetworkScreen::KvalidateNetworkInput()
{
    if (kgetLiveDanteDevice() == nullptr)
        return false;

    // Stops at the first bad field, so one warning appears at a time. Fields read before it have
    // already been stored in pending.
    for (int i = 0; i < kshownInterfaces(); ++i)
    {
        for (auto field : { KField::ip, KField::mask, KField::gateway })
            if (! kreadField (i, field))
                return false;
        pending[(size_t) i].dhcp = dhcpToggles[(size_t) i].getToggleState();
    }
    return true;
}

juce::String KDanteDeviceSetupNetworkScreen::KformatUtilisation (juce::uint32 kilobits)
{
    // Integer division drops the remainder: 999 gives "999Kbps", 1000 gives "1Mbps" and 1999 still
    // gives "1Mbps".
    if (kilobits >= 1000)
        return juce::String (kilobits / 1000) + "Mbps";
    return juce::String (kilobits) + "Kbps";
}

//==============================================================================
void KDanteDeviceSetupNetworkScreen::KdanteDetailModifiedHandler()
{
    KloadNetworkSettings();
    // Needed even during an edit, when the load above does nothing, because the counters are read
    // while painting.
    repaint();
}

void KDanteDeviceSetupNetworkScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    KloadNetworkSettings();
}

// Checks and stores the one field in which Return was pressed. Nothing goes to the device until
// Apply.
void KDanteDeviceSetupNetworkScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    for (int i = 0; i < kshownInterfaces(); ++i)
        for (auto field : { KField::ip, KField::mask, KField::gateway })
            if (&keditorOf (i, field) == &editor)
            {
                kreadField (i, field);
                return;
            }
}

void KDanteDeviceSetupNetworkScreen::buttonClicked (juce::Button* button)
{
    if (kgetLiveDanteDevice() == nullptr)
        return;

    for (int i = 0; i < kshownInterfaces(); ++i)
    {
        if (button == &dhcpToggles[(size_t) i])
        {
            // Stored before KenableNetworkInput, which reads this flag to decide whether the
            // address fields open. The fixed true fits because the toggles are enabled only during
            // an edit.
            pending[(size_t) i].dhcp = dhcpToggles[(size_t) i].getToggleState();
            KenableNetworkInput (i, true);
            repaint();
            return;
        }
    }

    if (button == &changeButton)
    {
        editing = true;
        for (int i = 0; i < kshownInterfaces(); ++i)
            KenableNetworkInput (i, true);
        // The focus is taken only when the field is on screen, as JUCE expects.
        if (kshownInterfaces() > 0 && ipEditors[0].isShowing())
            ipEditors[0].grabKeyboardFocus();
        kshowEditButtons (true);
        repaint();
    }
    else if (button == &applyButton)
    {
        kapply();
    }
    else if (button == &cancelButton)
    {
        // The order matters: KloadNetworkSettings does nothing while editing is set, so the flag
        // goes first and the device's values then replace the typed ones.
        editing = false;
        KloadNetworkSettings();
        kleaveEditMode();
    }
    else if (button == &resetButton)
    {
        auto* model = kgetLiveDanteDevice();
        // The capability test comes before the mapped device is dereferenced. The repaint below
        // then reads the counters again.
        if (model->KisMappedDanteCapable())
            model->KgetMappedPhysicalDevice()->KresetDanteErrorCounters();
        repaint();
    }
}

// Asks, parses, checks and sends, in that order. A parse error or a refused setting returns with
// the edit still open, so the user can correct it; once something has been sent, the edit closes
// whatever the result.
void KDanteDeviceSetupNetworkScreen::kapply()
{
    auto* model = kgetLiveDanteDevice();
    auto* device = model->KgetMappedPhysicalDevice();
    const auto danteName = device != nullptr ? device->KgetDanteDeviceName() : juce::String();
    if (! KUtility::KshowOkCancelBox (danteNetMessage (kDanteNetSettingIPMessage) + danteName + danteNetMessage (kDanteNetProceedMessage)))
    {
        kleaveEditMode();
        return;
    }

    if (! KvalidateNetworkInput())
        return;

    // Every shown interface is checked before any is sent, so a refusal for the second cannot
    // leave the first already changed.
    for (int i = 0; i < kshownInterfaces(); ++i)
    {
        const auto& settings = pending[(size_t) i];
        juce::String refusal;
        // This check takes the gateway before the mask, whereas the requests below take the mask
        // first.
        if (! KUtility::KvalidateNetworkSettings (settings.ip.data(), settings.gateway.data(), settings.mask.data(), settings.dhcp, refusal))
        {
            KUtility::KshowWarningOkCancelBox (refusal);
            return;
        }
    }

    auto* calvoria = dynamic_cast<KCalvoriaPhysicalDevice*> (device);
    // The combined request needs a Calvoria device that has a Dante proxy and whose main proxy is
    // not a Pembra one. Everything else, including a null device, which the cast passes on as
    // null, goes interface by interface.
    if (calvoria != nullptr && calvoria->KgetDanteProxy() != nullptr
        && dynamic_cast<KPembraDeviceProxy*> (calvoria->KgetProxy()) == nullptr)
    {
        const auto& first = pending[0];
        const auto& second = pending[1];
        // One request carries both interfaces and goes out even if nothing was edited, unlike the
        // branch below.
        const auto sent = calvoria->KrequestDanteNetworkSetup (first.ip, first.mask, first.gateway, first.dhcp,
                                                               second.ip, second.mask, second.gateway, second.dhcp);
        KUtility::KshowInformationBox (danteNetMessage (sent ? kDanteNetSuccessMessage : kDanteNetRequestFailedMessage));
    }
    else
    {
        auto handed = true;
        // No box appears when no setting differs from the device.
        if (ksendChangedInterfaces (handed))
            KUtility::KshowInformationBox (handed ? danteNetMessage (kDanteNetSuccessMessage) : KgetNotSentText());
    }

    kleaveEditMode();
}

// Returns whether any interface differed, and reports through handed whether the device took every
// change. If two interfaces changed and only the first was accepted, the result is true with
// handed false, and the caller shows the not-sent text.
bool KDanteDeviceSetupNetworkScreen::ksendChangedInterfaces (bool& handed)
{
    auto* model = kgetLiveDanteDevice();
    auto* device = model->KgetMappedPhysicalDevice();
    auto changed = false;
    handed = true;
    for (int i = 0; i < kshownInterfaces(); ++i)
    {
        const auto& settings = pending[(size_t) i];
        // Read at the time of sending, so a value the device has meanwhile taken on by itself is
        // not sent again.
        const auto current = kcurrentSettings (i);
        if (settings.ip == current.ip && settings.mask == current.mask && settings.gateway == current.gateway
            && settings.dhcp == current.dhcp)
            continue;

        changed = true;
        auto sent = false;
        if (model->KisMappedDanteCapable())
            sent = settings.dhcp ? device->KsetDanteInterfaceDHCP (i)
                                 : device->KsetDanteInterfaceStatic (i, danteNetAddressValue (settings.ip), danteNetAddressValue (settings.mask), 0,
                                                                     danteNetAddressValue (settings.gateway));
        // A failure is remembered but does not stop the loop, so the remaining interfaces still
        // get their request.
        handed = handed && sent;
    }
    return changed;
}

// Locks the fields and swaps the buttons but reloads nothing; Cancel loads the device's values
// before calling it.
void KDanteDeviceSetupNetworkScreen::kleaveEditMode()
{
    editing = false;
    for (int i = 0; i < kshownInterfaces(); ++i)
        KenableNetworkInput (i, false);
    kshowEditButtons (false);
    repaint();
}

// Change and the Apply/Cancel pair share one row and overlap there, so only one set may be a child
// at a time.
void KDanteDeviceSetupNetworkScreen::kshowEditButtons (bool editingNow)
{
    if (editingNow)
    {
        removeChildComponent (&changeButton);
        addAndMakeVisible (applyButton);
        addAndMakeVisible (cancelButton);
    }
    else
    {
        addAndMakeVisible (changeButton);
        removeChildComponent (&applyButton);
        removeChildComponent (&cancelButton);
    }
}

//==============================================================================
void KDanteDeviceSetupNetworkScreen::paint (juce::Graphics& g)
{
    KSetupScreenLook::KfillBackground (g, *this);
    const auto w = getWidth();
    // Two columns share the width left of the labels and margins. At 600 this is 335 / 2 = 167, so
    // the first value area spans 195 to 357 and the second 362 to 524. resized() repeats the
    // formula, and the two must stay equal.
    const auto column = (w - 265) / 2;
    auto* model = kgetLiveDanteDevice();
    auto* device = model != nullptr ? model->KgetMappedPhysicalDevice() : nullptr;
    const auto valueArea = [column] (int i, int y) { return juce::Rectangle<int> (kDanteNetColumnLeft + i * column, y, column - 5, kDanteNetRowHeight); };

    if (showNetwork)
    {
        KSetupScreenLook::KdrawSectionFrame (g, { kDanteNetLeft, networkTop, w - 100, kDanteNetNetworkHeight });
        KSetupScreenLook::KdrawSectionTitle (g, danteNetText (kDanteNetNetworkTitleRow), { kDanteNetLeft + 5, networkTop + 2, w - 110, 15 });

        // The offsets 65 to 140 match the editor and toggle rows in resized(). The MAC address at
        // 40 has no control and is painted below.
        const std::pair<int, int> labels[] = { { kDanteNetMacRow, 40 }, { kDanteNetIPRow, 65 }, { kDanteNetMaskRow, 90 }, { kDanteNetGatewayRow, 115 }, { kDanteNetDHCPRow, 140 } };
        for (const auto& [row, offset] : labels)
            KSetupScreenLook::KdrawCaption (g, danteNetText (row), { kDanteNetLabelLeft, networkTop + offset, kDanteNetLabelWidth, kDanteNetRowHeight });

        g.setFont (KSetupScreenLook::KscaledHeight (KSetupScreenLook::kCaptionFontHeight));
        for (int i = 0; i < kshownInterfaces(); ++i)
        {
            g.setColour (juce::Colour (KSetupScreenLook::kCaption));
            // Interfaces are numbered from 0 in the code and from 1 on screen.
            g.drawText (danteNetText (kDanteNetInterfaceRow) + juce::String (i + 1), valueArea (i, networkTop + 15), juce::Justification::centred);
            const auto mac = device != nullptr ? device->KgetDanteDeviceMac (i) : juce::String();
            KSetupScreenLook::KdrawCaption (g, mac, valueArea (i, networkTop + 40));
        }
    }

    if (showStatistic)
    {
        KSetupScreenLook::KdrawSectionFrame (g, { kDanteNetLeft, statisticTop, w - 100, kDanteNetStatisticHeight });
        KSetupScreenLook::KdrawSectionTitle (g, danteNetText (kDanteNetStatisticTitleRow), { kDanteNetLeft + 5, statisticTop + 2, w - 110, 15 });
        KSetupScreenLook::KdrawCaption (g, danteNetText (kDanteNetTxRow), { kDanteNetLabelLeft, statisticTop + 20, kDanteNetLabelWidth, kDanteNetRowHeight });
        KSetupScreenLook::KdrawCaption (g, danteNetText (kDanteNetRxRow), { kDanteNetLabelLeft, statisticTop + 45, kDanteNetLabelWidth, kDanteNetRowHeight });

        for (int i = 0; i < kshownInterfaces(); ++i)
        {
            // Takes the getter as a member pointer so that the four counters share one null check,
            // and a missing device reads as 0. The cast keeps a counter with its top bit set from
            // printing as negative.
            const auto read = [device, i] (juce::int32 (KPhysicalDevice::*getter) (juce::int32))
            {
                return device != nullptr ? (juce::uint32) (device->*getter) (i) : 0u;
            };
            const auto tx = KformatUtilisation (read (&KPhysicalDevice::KgetDanteInterfaceTxUtil)) + "  Error: "
                          + juce::String (read (&KPhysicalDevice::KgetDanteInterfaceTxError));
            const auto rx = KformatUtilisation (read (&KPhysicalDevice::KgetDanteInterfaceRxUtil)) + "  Error : "
                          + juce::String (read (&KPhysicalDevice::KgetDanteInterfaceRxError));
            KSetupScreenLook::KdrawCaption (g, tx, valueArea (i, statisticTop + 20));
            KSetupScreenLook::KdrawCaption (g, rx, valueArea (i, statisticTop + 45));
        }
    }
}

void KDanteDeviceSetupNetworkScreen::resized()
{
    // The section positions are set when a device is bound, so there is nothing to place before
    // that.
    if (! showNetwork)
        return;

    const auto w = getWidth();
    const auto column = (w - 265) / 2;
    for (int i = 0; i < kshownInterfaces(); ++i)
    {
        const auto left = kDanteNetColumnLeft + i * column;
        ipEditors[(size_t) i].setBounds (left, networkTop + 65, column - 5, kDanteNetRowHeight);
        maskEditors[(size_t) i].setBounds (left, networkTop + 90, column - 5, kDanteNetRowHeight);
        gatewayEditors[(size_t) i].setBounds (left, networkTop + 115, column - 5, kDanteNetRowHeight);
        dhcpToggles[(size_t) i].setBounds (left, networkTop + 140, column - 5, kDanteNetRowHeight);
    }
    changeButton.setBounds ((w - 150) / 2, networkTop + 165, 150, 25);
    // At a width of 600 Apply spans 170 to 250 and Cancel 350 to 430, on either side of the
    // middle.
    applyButton.setBounds (w / 2 - 130, networkTop + 165, 80, 25);
    cancelButton.setBounds (w / 2 + 50, networkTop + 165, 80, 25);
    resetButton.setBounds ((w - 150) / 2, statisticTop + 70, 150, 20);
}
