/*
 * Shows and edits a device's IPv4 settings and runs its TCP, UDP and statistic network tests.
 * Binding a device decides which sections exist, attaches the screen to the DSP proxy's action
 * messages and starts the clock poll; unbinding undoes this and must come before another device is
 * bound. Typed values pass from the editors through the pending members to the device's setup
 * request, while the proxy's reported values refill the fields when no edit is in progress. The
 * editing flag guards that refill, so it has to be cleared before a reload that should take
 * effect. Test results are not stored here: painting reads them from the proxy each time.
 */
#include "ui/setup/KDeviceSetupNetworkScreen.h"

#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KNetworkChecks.h"
#include "foundation/KSystemSettings.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "ui/dialogs/KNetworkInterfaceSelectionDialog.h"
#include "ui/setup/KSetupScreenLook.h"
#include "ui/widgets/KAsyncDialog.h"

namespace
{
    // Dialog messages.
    constexpr int kInvalidAddressMessage = 53;
    constexpr int kSetupDoneMessage = 54;
    constexpr int kSetupFailedMessage = 55;
    constexpr int kTestReadyMessage = 56;
    constexpr int kTestUnavailableMessage = 59;
    constexpr int kNoInterfaceMessage = 365;
    constexpr int kChooseInterfaceMessage = 366;

    // Interface texts.
    constexpr int kStartRow = 770;
    constexpr int kStopRow = 771;
    constexpr int kStatisticRow = 772;
    constexpr int kInterfaceSelectionTitleRow = 206;

    const juce::String& networkText (int row) { return KUtility::KgetLocalizedText (row); }
    const juce::String& networkMessage (int row) { return KUtility::KgetLocalizedMessageText (row); }

    // An address the device has not reported becomes four zero bytes, so the callers need no
    // separate path for a missing value.
    KIPv4Bytes bytesOf (const std::optional<KIPv4Bytes>& value)
    {
        return value.value_or (KIPv4Bytes {});
    }
}

// The bar's height is the counter's share of kBarAreaHeight, rounded down; nothing sent gives an
// empty bar and avoids the division by zero. The products are formed in 64 bits because a 32-bit
// counter times the height or 100 could overflow. With 50 of 200 the bar takes a quarter of the
// area and reads "25.0%"; 1 of 300 still gets a label, "0.0%".
KDeviceSetupNetworkScreen::KStatisticBar KDeviceSetupNetworkScreen::KgetStatisticBar (juce::uint32 counter, juce::uint32 sent)
{
    KStatisticBar bar;
    if (sent == 0)
        return bar;

    bar.height = (int) ((juce::uint64) counter * kBarAreaHeight / sent);
    if (counter > 0)
    {
        // A whole percent (integer division), shown with one decimal.
        const auto percent = (double) ((juce::uint64) counter * 100 / sent);
        bar.label = juce::String (percent, 1) + "%";
    }
    return bar;
}

// The state is an index into the four message rows, so it is range-checked first: 2 gives row 57,
// while 4, a negative value or a missing proxy gives the unavailable text.
juce::String KDeviceSetupNetworkScreen::KgetTestStateText (int state, bool available)
{
    if (! available || state < 0 || state > 3)
        return networkMessage (kTestUnavailableMessage);
    // Rows 56 (ready), 60 (in progress), 57 (OK), 58 (failed).
    constexpr int rows[] = { kTestReadyMessage, 60, 57, 58 };
    return networkMessage (rows[state]);
}

KDeviceSetupNetworkScreen::KDeviceSetupNetworkScreen()
{
    const auto font = juce::Font (KSetupScreenLook::KscaledHeight (KSetupScreenLook::kCaptionFontHeight));
    for (auto* editor : { &addressEditor, &maskEditor, &gatewayEditor, &dnsEditor })
    {
        editor->setFont (font);
        editor->addListener (this);
    }

    changeButton.setButtonText (networkText (228));
    applyButton.setButtonText (networkText (KSetupScreenLook::kApplyRow));
    cancelButton.setButtonText (networkText (KSetupScreenLook::kCancelRow));
    tcpButton.setButtonText (networkText (226));
    udpButton.setButtonText (networkText (227));
    kshowStatisticText();
    for (juce::Button* button : { (juce::Button*) &dhcpToggle, (juce::Button*) &changeButton, (juce::Button*) &applyButton,
                                  (juce::Button*) &cancelButton, (juce::Button*) &tcpButton, (juce::Button*) &udpButton,
                                  (juce::Button*) &statisticButton })
        button->addListener (this);
}

// The timer, the modal dialog registration and the proxy's listener list can each still refer to
// this screen, so they are released before its members go.
KDeviceSetupNetworkScreen::~KDeviceSetupNetworkScreen()
{
    stopTimer();
    KUtility::KunregisterModalDialog (this);
    // The remembered pointer is compared, not dereferenced: the listener is removed through the
    // device's present proxy, and just when that is the object it was added to.
    if (auto* proxy = kgetDSPProxy(); proxy != nullptr && proxy == listenedProxy)
        proxy->removeActionListener (this);
}

KCalvoriaPhysicalDevice* KDeviceSetupNetworkScreen::kgetCalvoriaDevice() const
{
    return dynamic_cast<KCalvoriaPhysicalDevice*> (KgetPhysicalDevice());
}

// Null when no device is bound, when the device is of another kind or when its proxy is; callers
// have to test the result.
KCalvoriaDeviceProxy* KDeviceSetupNetworkScreen::kgetCalvoriaProxy() const
{
    auto* device = kgetCalvoriaDevice();
    return device != nullptr ? dynamic_cast<KCalvoriaDeviceProxy*> (device->KgetProxy()) : nullptr;
}

KPembraDSPDeviceProxy* KDeviceSetupNetworkScreen::kgetDSPProxy() const
{
    auto* device = KgetPhysicalDevice();
    return device != nullptr ? dynamic_cast<KPembraDSPDeviceProxy*> (device->KgetProxy()) : nullptr;
}

void KDeviceSetupNetworkScreen::KsetPhysicalDevice (KPhysicalDevice* device)
{
    // Another device's listener and running statistic are released while that device is still
    // bound. After the base call the getters below would already answer for the new one.
    if (device != KgetPhysicalDevice() && KgetPhysicalDevice() != nullptr)
        KclearPhysicalDevice();
    KDeviceSetupScreen::KsetPhysicalDevice (device);
    if (KgetPhysicalDevice() == nullptr)
        return;

    // Two flags steer the rest of the screen: calvoria shows the address section, and mainFamily
    // adds the editable DNS row to it.
    calvoria = kgetCalvoriaDevice() != nullptr;
    mainFamily = dynamic_cast<KPembraPhysicalDevice*> (device) != nullptr;
    listenedProxy = kgetDSPProxy();
    if (listenedProxy != nullptr)
        listenedProxy->addActionListener (this);

    // Has to precede KloadNetworkSettings below, which returns at once while an edit is open and
    // would leave the former device's addresses in the fields.
    editing = false;
    const auto* proxy = kgetCalvoriaProxy();
    const auto* definition = proxy != nullptr ? proxy->KgetDeviceDefinition() : nullptr;
    // Without a proxy or a definition both permissions are false: the test section is left out and
    // the change button stays disabled.
    testAllowed = definition != nullptr && definition->KisNetworkTest();
    setupAllowed = definition != nullptr && definition->KisSetNetwork();
    const bool online = KisDeviceOnline();

    // y is the top of the next section and ends as the height of the whole screen. It starts at
    // 10, so a section that is present has a top above 0, and 0 can stand for an absent one. With
    // both present, controlTop is 10 and testTop is 10 + kControlSectionStep.
    int y = 10;
    controlTop = testTop = 0;
    if (calvoria)
    {
        controlTop = y;
        y += kControlSectionStep;
        for (juce::Component* c : { (juce::Component*) &addressEditor, (juce::Component*) &maskEditor,
                                    (juce::Component*) &gatewayEditor, (juce::Component*) &dhcpToggle })
            addAndMakeVisible (c);
        if (mainFamily)
            addAndMakeVisible (dnsEditor);
        else
            removeChildComponent (&dnsEditor);

        KenableNetworkInput (false);
        KloadNetworkSettings();
        // These devices have no DNS field, but the setup request takes a DNS address all the same.
        // The device's own value is kept ready so that applying other settings passes it along.
        if (! mainFamily)
            pendingDNS = bytesOf (kgetCalvoriaDevice() != nullptr ? kgetCalvoriaDevice()->KgetDNSAddress() : std::nullopt);

        addAndMakeVisible (changeButton);
        changeButton.setEnabled (online && setupAllowed);
        // The tooltip explains a button that is disabled for lack of the permission; when the
        // device is merely offline it stays empty.
        changeButton.setTooltip (setupAllowed ? juce::String() : KUtility::KgetLocalizedShortText (177));
        removeChildComponent (&applyButton);
        removeChildComponent (&cancelButton);
    }
    else
    {
        for (juce::Component* c : { (juce::Component*) &addressEditor, (juce::Component*) &maskEditor,
                                    (juce::Component*) &gatewayEditor, (juce::Component*) &dhcpToggle, (juce::Component*) &dnsEditor,
                                    (juce::Component*) &changeButton, (juce::Component*) &applyButton, (juce::Component*) &cancelButton })
            removeChildComponent (c);
    }

    if (testAllowed)
    {
        testTop = y;
        y += kTestSectionStep;
        for (auto* button : { &tcpButton, &udpButton, &statisticButton })
        {
            addAndMakeVisible (button);
            button->setEnabled (online);
        }
        statisticRunning = false;
        kshowStatisticText();
    }
    else
    {
        for (auto* button : { &tcpButton, &udpButton, &statisticButton })
            removeChildComponent (button);
    }

    startTimer (kClockPollMs);
    // A component's resized runs from setBounds just when the size changes. The section tops may
    // have moved at an unchanged size, so the layout is also run explicitly.
    setBounds (0, 0, getWidth(), y);
    resized();
    repaint();
}

// The reset request and the listener removal need the bound device and its proxy, so both come
// before the base class releases it. A running statistic is reset on the device, as its stop
// button would be gone from the user's reach.
void KDeviceSetupNetworkScreen::KclearPhysicalDevice()
{
    if (statisticRunning)
        if (auto* device = kgetCalvoriaDevice())
            device->KrequestNetworkTestReset();
    statisticRunning = false;
    kshowStatisticText();

    if (auto* proxy = kgetDSPProxy(); proxy != nullptr && proxy == listenedProxy)
        proxy->removeActionListener (this);
    listenedProxy = nullptr;

    KDeviceSetupScreen::KclearPhysicalDevice();
    calvoria = mainFamily = false;
    stopTimer();
}

// The value a field falls back to, as the proxy reports it now. DNS comes from the more specific
// proxy type, the others from the base one; an editor that is none of the first three is taken as
// the gateway. A missing proxy or value gives zeros.
KIPv4Bytes KDeviceSetupNetworkScreen::kdeviceValueOf (const juce::TextEditor& editor) const
{
    if (&editor == &dnsEditor)
    {
        const auto* proxy = kgetCalvoriaProxy();
        return bytesOf (proxy != nullptr ? proxy->KgetDNSIP() : std::nullopt);
    }
    const auto* proxy = KgetPhysicalDevice() != nullptr ? KgetPhysicalDevice()->KgetProxy() : nullptr;
    if (proxy == nullptr)
        return {};
    if (&editor == &addressEditor)
        return bytesOf (proxy->KgetIPAddress());
    if (&editor == &maskEditor)
        return bytesOf (proxy->KgetSubnetMask());
    return bytesOf (proxy->KgetGateway());
}

void KDeviceSetupNetworkScreen::KloadNetworkSettings()
{
    // A change message may arrive while the user is typing; reloading then would overwrite the
    // unfinished input.
    if (editing)
        return;
    const auto* proxy = KgetPhysicalDevice() != nullptr ? KgetPhysicalDevice()->KgetProxy() : nullptr;
    if (proxy == nullptr)
        return;

    pendingAddress = kdeviceValueOf (addressEditor);
    pendingMask = kdeviceValueOf (maskEditor);
    pendingGateway = kdeviceValueOf (gatewayEditor);
    pendingDHCP = proxy->KisDHCP();
    addressEditor.setText (KUtility::KconvertIPBytesToText (pendingAddress.data()), false);
    maskEditor.setText (KUtility::KconvertIPBytesToText (pendingMask.data()), false);
    gatewayEditor.setText (KUtility::KconvertIPBytesToText (pendingGateway.data()), false);
    // The toggle must change silently: a click notification would reach buttonClicked, whose DHCP
    // branch unlocks the fields outside an edit.
    dhcpToggle.setToggleState (pendingDHCP, juce::dontSendNotification);

    // A DNS address not yet reported leaves both the field and pendingDNS as they were, instead of
    // showing zeros.
    if (mainFamily)
        if (const auto* calvoriaProxy = kgetCalvoriaProxy(); calvoriaProxy != nullptr && calvoriaProxy->KgetDNSIP().has_value())
        {
            pendingDNS = *calvoriaProxy->KgetDNSIP();
            dnsEditor.setText (KUtility::KconvertIPBytesToText (pendingDNS.data()), false);
        }
}

// With DHCP on, the address, mask and gateway stay locked even during an edit, while DNS and the
// toggle itself remain open. Outside an edit the whole group is locked.
void KDeviceSetupNetworkScreen::KenableNetworkInput (bool editingNow)
{
    const bool addresses = editingNow && ! dhcpToggle.getToggleState();
    for (auto* editor : { &addressEditor, &maskEditor, &gatewayEditor })
        KSetupScreenLook::KshowFieldState (*editor, addresses);
    KSetupScreenLook::KshowFieldState (dnsEditor, editingNow);
    dhcpToggle.setEnabled (editingNow);
}

// Parses into a local, so a text that fails halfway cannot leave a mixed address in pending.
// Afterwards the field and pending agree in either case: on the typed address, or on the device's
// value.
bool KDeviceSetupNetworkScreen::kparseField (juce::TextEditor& editor, KIPv4Bytes& pending, const KIPv4Bytes& deviceValue)
{
    KIPv4Bytes parsed {};
    if (KUtility::KconvertIPTextToBytes (editor.getText(), parsed.data()))
    {
        pending = parsed;
        return true;
    }
    // The device's value goes back before the box opens, so the field never shows the bad text
    // behind it.
    pending = deviceValue;
    editor.setText (KUtility::KconvertIPBytesToText (deviceValue.data()), false);
    KUtility::KshowWarningOkCancelBox (networkMessage (kInvalidAddressMessage));
    return false;
}

// Stops at the first bad field, so the user gets one warning at a time; fields before it have
// already stored their values. DNS is parsed just where its editor is shown, since elsewhere
// pendingDNS holds the device's own address and an unseen field must not replace it.
bool KDeviceSetupNetworkScreen::KvalidateNetworkInput()
{
    if (! kparseField (addressEditor, pendingAddress, kdeviceValueOf (addressEditor))
        || ! kparseField (maskEditor, pendingMask, kdeviceValueOf (maskEditor))
        || ! kparseField (gatewayEditor, pendingGateway, kdeviceValueOf (gatewayEditor)))
        return false;
    if (mainFamily && ! kparseField (dnsEditor, pendingDNS, kdeviceValueOf (dnsEditor)))
        return false;
    pendingDHCP = dhcpToggle.getToggleState();
    return true;
}

// Return checks and stores the one field; nothing is sent to the device before the apply button.
void KDeviceSetupNetworkScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &addressEditor)
        kparseField (editor, pendingAddress, kdeviceValueOf (editor));
    else if (&editor == &maskEditor)
        kparseField (editor, pendingMask, kdeviceValueOf (editor));
    else if (&editor == &gatewayEditor)
        kparseField (editor, pendingGateway, kdeviceValueOf (editor));
    else if (&editor == &dnsEditor)
        kparseField (editor, pendingDNS, kdeviceValueOf (editor));
}

void KDeviceSetupNetworkScreen::kshowEditing (bool on)
{
    editing = on;
    KenableNetworkInput (on);
    if (on)
    {
        removeChildComponent (&changeButton);
        addAndMakeVisible (applyButton);
        addAndMakeVisible (cancelButton);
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

void KDeviceSetupNetworkScreen::kapply()
{
    auto* device = kgetCalvoriaDevice();
    if (device != nullptr && KvalidateNetworkInput())
    {
        juce::String problem;
        // The fields are well-formed by now; this checks them against each other and fills in the
        // text to show. The early return keeps the edit open with the typed values, so the user
        // can correct them.
        if (! KUtility::KvalidateNetworkSettings (pendingAddress.data(), pendingGateway.data(), pendingMask.data(), pendingDHCP, problem))
        {
            KUtility::KshowWarningOkCancelBox (problem);
            return;
        }

        const bool handedOver = device->KrequestEthernetSetup (pendingAddress, pendingMask, pendingGateway, pendingDHCP, pendingDNS);
        // Cleared ahead of the reload in the failure branch, which would otherwise do nothing.
        // After a successful request the typed values stay in the fields until the next reload.
        editing = false;
        if (handedOver)
        {
            KUtility::KshowInformationBox (networkMessage (kSetupDoneMessage));
        }
        else
        {
            KUtility::KshowInformationBox (networkMessage (kSetupFailedMessage));
            KloadNetworkSettings();
        }
    }
    kshowEditing (false);
}

// The button's text is a start or stop word followed directly by the common part, so it has to be
// refreshed after each change of statisticRunning.
void KDeviceSetupNetworkScreen::kshowStatisticText()
{
    statisticButton.setButtonText (networkText (statisticRunning ? kStopRow : kStartRow) + networkText (kStatisticRow));
}

// Marks the statistic as running even if no device is found, so callers check for the device
// first.
void KDeviceSetupNetworkScreen::kstartStatistic (const juce::String& interfaceText)
{
    statisticRunning = true;
    if (auto* device = kgetCalvoriaDevice())
        device->KrequestUdpTestOnInterface (interfaceText);
}

// Stopping resets the test on the device. Starting needs a local interface: a single one is used
// at once, several open a selection dialog, and with none the statistic stays off. In the dialog
// case the start is left to KmodalDialogResultCallback.
void KDeviceSetupNetworkScreen::ktoggleStatistic()
{
    auto* device = kgetCalvoriaDevice();
    if (device == nullptr)
        return;

    if (statisticRunning)
    {
        statisticRunning = false;
        device->KrequestNetworkTestReset();
    }
    else
    {
        // Kept in a member because the dialog's result is an index into this very list; reading
        // the system's addresses again later could give another order.
        interfaces = KUtility::KgetSystemSettings().localIPAddresses;
        if (interfaces.size() == 1)
        {
            kstartStatistic (interfaces[0]);
        }
        else if (interfaces.size() > 1)
        {
            auto* dialog = KNetworkInterfaceSelectionDialog::KgetInstance();
            KNetworkInterfaceSelectionDialog::KactivateDialog (networkMessage (kChooseInterfaceMessage), interfaces);
            KUtility::KregisterModalDialog (this);
            KUtility::KlaunchAsyncDialog (dialog, networkText (kInterfaceSelectionTitleRow), true, false,
                                          kInterfaceCallbackID);
        }
    }
    kshowStatisticText();
    repaint();
}

// Results count from 1: with three interfaces, 2 selects interfaces[1], while 0 or 4 brings up the
// no-interface message. A valid choice whose device is gone passes without a message.
void KDeviceSetupNetworkScreen::KmodalDialogResultCallback (int callbackID, int result)
{
    KUtility::KunregisterModalDialog (this);
    if (callbackID != kInterfaceCallbackID)
        return;

    // The device may have been released while the dialog was open: nothing to start then.
    if (result >= 1 && result <= interfaces.size() && kgetCalvoriaDevice() != nullptr)
        kstartStatistic (interfaces[result - 1]);
    else if (result < 1 || result > interfaces.size())
        KUtility::KshowOkCancelBox (networkMessage (kNoInterfaceMessage));
    kshowStatisticText();
    repaint();
}

void KDeviceSetupNetworkScreen::buttonClicked (juce::Button* button)
{
    if (button == &changeButton)
    {
        kshowEditing (true);
    }
    else if (button == &cancelButton)
    {
        // KloadNetworkSettings skips its work during an edit, so the flag falls first; otherwise
        // the discarded input would remain in the fields.
        editing = false;
        KloadNetworkSettings();
        kshowEditing (false);
    }
    else if (button == &applyButton)
    {
        kapply();
    }
    else if (button == &dhcpToggle)
    {
        // The toggle can be clicked during an edit alone, hence the fixed true; the call locks or
        // frees the three address fields to match the new state.
        pendingDHCP = dhcpToggle.getToggleState();
        KenableNetworkInput (true);
    }
    else if (button == &tcpButton || button == &udpButton)
    {
        // The commands are queued and the outcome is not awaited here; it shows up later in the
        // proxy's state, which the result lines beside the buttons read.
        if (auto* proxy = kgetCalvoriaProxy())
            proxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode,
                                          button == &tcpButton ? KCalvoriaDeviceProxy::kConnectionTestCommand : KCalvoriaDeviceProxy::kUdpTestCommand, {});
    }
    else if (button == &statisticButton)
    {
        ktoggleStatistic();
    }
    repaint();
}

void KDeviceSetupNetworkScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    KloadNetworkSettings();
    // Runs during an edit too: without a DNS field there is no typed value to lose, and the next
    // apply should carry the device's latest address.
    if (calvoria && ! mainFamily)
        if (auto* device = kgetCalvoriaDevice())
            pendingDNS = bytesOf (device->KgetDNSAddress());
    repaint();
}

void KDeviceSetupNetworkScreen::actionListenerCallback (const juce::String& actionMessage)
{
    // The message carries no data; the repaint fetches the current test states and counters from
    // the proxy.
    if (actionMessage == "o")
        repaint();
}

// Asks for the device's clock at each tick; devices without a DSP proxy are skipped.
void KDeviceSetupNetworkScreen::timerCallback()
{
    if (auto* proxy = kgetDSPProxy())
        proxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, KPembraDeviceProxy::kReadClockCommand, {});
}

juce::Rectangle<int> KDeviceSetupNetworkScreen::KgetTestLineArea (const juce::Button& button) const
{
    // To the section's edge: a longer translation of the result keeps its end.
    const int left = button.getRight() + 10;
    // The TCP button ends at 75 + 130 = 205, so its line starts at 215. On a narrow screen the
    // width stops at 0 instead of going negative.
    return { left, button.getY(), juce::jmax (0, getWidth() - kSectionMargin - 5 - left), button.getHeight() };
}

juce::Rectangle<int> KDeviceSetupNetworkScreen::KgetStatisticBox() const
{
    return { kHistogramLeft, testTop + 110, getWidth() - 295, 100 };
}

// Used by the painting code for its labels. The box is the one the bars are drawn in, so labels
// and columns line up; with the statistic stopped or no proxy the list is empty.
std::vector<KNetworkStatisticLayout::KText> KDeviceSetupNetworkScreen::KgetStatisticTexts() const
{
    const auto* proxy = kgetCalvoriaProxy();
    if (! statisticRunning || proxy == nullptr)
        return {};

    KNetworkStatisticLayout::KInput input;
    input.box = KgetStatisticBox();
    input.countsRow = KgetTestLineArea (statisticButton);
    input.captionLeft = kSectionMargin + 5;
    input.bottomLimit = testTop + kTestSectionHeight - 2;
    input.counters = proxy->KgetUdpTestBuckets();
    input.sent = proxy->KgetUdpTestSentCount();
    input.failed = proxy->KgetUdpTestFailedCount();
    input.captionHeight = KSetupScreenLook::KscaledHeight (KSetupScreenLook::kCaptionFontHeight);
    input.labelHeight = KSetupScreenLook::KscaledHeight (KSetupScreenLook::kTitleFontHeight);
    return KNetworkStatisticLayout::Klayout (input);
}

void KDeviceSetupNetworkScreen::kpaintStatistic (juce::Graphics& g) const
{
    const auto* proxy = kgetCalvoriaProxy();
    if (! statisticRunning || proxy == nullptr)
        return;

    const auto box = KgetStatisticBox();
    const auto sent = proxy->KgetUdpTestSentCount();
    const auto buckets = proxy->KgetUdpTestBuckets();

    g.setColour (juce::Colours::white);
    g.fillRect (box);
    g.setColour (juce::Colours::black);
    g.drawRect (box);

    // Integer division: pixels left over stay blank at the right edge of the box. Bars grow
    // upwards from the bottom, inset by one pixel on either side so that neighbours do not touch.
    const auto columnWidth = box.getWidth() / kNumColumns;
    for (int i = 0; i < kNumColumns; ++i)
    {
        const auto bar = KgetStatisticBar (buckets[(size_t) i], sent);
        if (bar.height > 0)
        {
            // Columns from index 10 on are red to set them apart from the blue ones.
            g.setColour (i >= 10 ? juce::Colours::red : juce::Colours::lightblue);
            g.fillRect (box.getX() + i * columnWidth + 1, box.getBottom() - bar.height, columnWidth - 2, bar.height);
        }
    }

    using Kind = KNetworkStatisticLayout::KTextKind;
    for (const auto& text : KgetStatisticTexts())
    {
        const bool failedColumn = text.kind == Kind::columnLabel && text.column == kNumColumns - 1;
        const bool caption = text.kind == Kind::counts || text.kind == Kind::axisCaption;
        g.setColour (failedColumn ? juce::Colours::red : (caption ? juce::Colour (KSetupScreenLook::kCaption) : juce::Colours::black));
        g.setFont (juce::Font (text.fontHeight));
        const auto justification = text.kind == Kind::counts ? juce::Justification::centredLeft
                                 : text.kind == Kind::axisCaption ? juce::Justification::centredRight : juce::Justification::centred;
        g.drawText (text.text, text.bounds, justification, false);
    }
}

// Without a proxy the 0 passed as state has no effect, because the false second argument already
// selects the unavailable text.
juce::String KDeviceSetupNetworkScreen::KgetTCPTestLine() const
{
    const auto* proxy = calvoria ? kgetCalvoriaProxy() : nullptr;
    return KgetTestStateText (proxy != nullptr ? proxy->KgetCPUCommandState() : 0, proxy != nullptr);
}

juce::String KDeviceSetupNetworkScreen::KgetUDPTestLine() const
{
    const auto* proxy = calvoria ? kgetCalvoriaProxy() : nullptr;
    return KgetTestStateText (proxy != nullptr ? proxy->KgetUdpTestState() : 0, proxy != nullptr);
}

void KDeviceSetupNetworkScreen::paint (juce::Graphics& g)
{
    using namespace KSetupScreenLook;
    KfillBackground (g, *this);
    const auto w = getWidth();

    if (calvoria)
    {
        KdrawSectionFrame (g, { 50, controlTop, w - 100, 180 });
        KdrawSectionTitle (g, networkText (229), { 55, controlTop + 2, 400, 15 });
        const int labels[] = { 22, 231, 232, 233, 686 };
        // The captions share the 25-pixel steps of resized and must move with them: the fifth,
        // DNS, lies at controlTop + 20 + 100, where resized puts dnsEditor. Devices outside the
        // main family stop after the fourth.
        for (int i = 0; i < (mainFamily ? 5 : 4); ++i)
            KdrawCaption (g, networkText (labels[i]), { 75, controlTop + 20 + 25 * i, 120, 20 });
    }

    // A top of 0 means that the device has no test section.
    if (testTop > 0)
    {
        KdrawSectionFrame (g, { kSectionMargin, testTop, w - 2 * kSectionMargin, kTestSectionHeight });
        KdrawSectionTitle (g, networkText (230), { 55, testTop + 2, 400, 15 });
        KdrawCaption (g, KgetTCPTestLine(), KgetTestLineArea (tcpButton));
        KdrawCaption (g, KgetUDPTestLine(), KgetTestLineArea (udpButton));
        kpaintStatistic (g);
    }
}

// Positions hidden controls as well, so a button that is swapped in already has its place. Fields
// shrink with the screen down to 60 pixels: a width of 800 gives 380, and anything below 480 gives
// 60.
void KDeviceSetupNetworkScreen::resized()
{
    const auto w = getWidth();
    const auto fieldWidth = juce::jmax (60, w - 420);
    int row = controlTop + 20;
    for (auto* editor : { &addressEditor, &maskEditor, &gatewayEditor })
    {
        editor->setBounds (195, row, fieldWidth, 20);
        row += 25;
    }
    dhcpToggle.setBounds (195, row, 40, 20);
    dnsEditor.setBounds (195, row + 25, fieldWidth, 20);
    const auto buttonsTop = controlTop + 150;
    // Change shares its place with Apply and Cancel, as either it or the pair is shown. At a width
    // of 800 it spans 290 to 510, and the pair spans 295 to 395 and 405 to 505.
    changeButton.setBounds ((w - 220) / 2, buttonsTop, 220, 25);
    applyButton.setBounds (w / 2 - 105, buttonsTop, 100, 25);
    cancelButton.setBounds (w / 2 + 5, buttonsTop, 100, 25);

    tcpButton.setBounds (75, testTop + 25, 130, 25);
    udpButton.setBounds (75, testTop + 55, 130, 25);
    statisticButton.setBounds (75, testTop + 85, 130, 25);
}
