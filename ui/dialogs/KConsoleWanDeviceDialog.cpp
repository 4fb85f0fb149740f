/*
 * Finds a remote device by a typed IP address and, once it has answered, starts a proxy for it
 * under its detected ID. A search validates the address, queues a query on a fresh proxy and ends
 * in the change callback, which fills the labels and decides whether connecting is possible.
 * Connecting replaces the query's proxy with one carrying the real ID and tells the listeners,
 * among them the dialog, which closes with a result. Replaced proxies with running commands are
 * parked and swept by a timer, so none is deleted under its command. The dialog is cached and must
 * register its screen as current before the static screen functions have any effect.
 */
#include "ui/dialogs/KConsoleWanDeviceDialog.h"

#include "discovery/KPembraDeviceID.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KNetworkAddress.h"
#include "model/KObjectFactory.h"
#include "net/KNetworkSettings.h"
#include "proxies/KPembraDeviceProxy.h"
#include "services/KPembraService.h"

#include <algorithm>

namespace
{
    // Interface text rows.
    constexpr int kHeadingRow = 930;
    constexpr int kAddressRow = 210;
    constexpr int kMACRow = 211;
    constexpr int kNameRow = 188;
    constexpr int kModelRow = 23;
    constexpr int kSearchRow = 586;
    constexpr int kConnectRow = 735;
    constexpr int kCancelRow = 80;

    // Message rows.
    constexpr int kInvalidAddressRow = 394;
    // Appended to the invalid-address text, so both rows appear in one warning box.
    constexpr int kOtherAddressRow = 235;
    constexpr int kDetectedRow = 454;
    constexpr int kNotFoundRow = 455;

    constexpr const char* kPromptText = "Please enter the IP address of remote device.";

    // A plain pointer that owns nothing: the dialog owns the screen and sets this, and the
    // screen's destructor clears it. It is returned by reference so that both can assign through
    // it.
    KConsoleWanDeviceScreen*& currentWanScreen()
    {
        static KConsoleWanDeviceScreen* screen = nullptr;
        return screen;
    }

    // Owns the one dialog between uses. The release function registered in KgetInstance empties
    // it, after which another KgetInstance would build a new dialog.
    std::unique_ptr<KConsoleWanDeviceDialog>& cachedWanDeviceDialog()
    {
        static std::unique_ptr<KConsoleWanDeviceDialog> instance;
        return instance;
    }

    void styleWanLabel (juce::Label& label, const juce::String& text, juce::Justification justification, float height,
                        juce::uint32 colour = KBaseDialog::kCaptionColour)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (justification);
        label.setFont (juce::Font (height));
        label.setColour (juce::Label::textColourId, juce::Colour (colour));
    }

    /** Waits for the proxy's commands and deletes it; a proxy whose command outlasts the
        wait is left to that command rather than deleted under it. */
    void deleteWanProxyWhenIdle (std::unique_ptr<KPembraWanDeviceProxy> proxy, int waitMs)
    {
        // Blocks the calling thread for up to waitMs. When the commands end in time, the proxy is
        // deleted as the parameter goes out of scope.
        if (proxy != nullptr && ! proxy->KwaitForCommandsToEnd (waitMs))
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KConsoleWanDeviceScreen::~KConsoleWanDeviceScreen: A command still runs on device "
                                                      + juce::String (proxy->KgetDeviceID64()) + ", its proxy is left to it");
            // Gives up ownership without deleting, since the running command still uses the
            // object.
            proxy.release();
        }
    }
}

//==============================================================================
KConsoleWanDeviceScreen::KConsoleWanDeviceScreen()
{
    const auto left = juce::Justification::centredLeft;
    const auto right = juce::Justification::centredRight;
    styleWanLabel (heading, KUtility::KgetLocalizedText (kHeadingRow), juce::Justification::centred, 18.0f);
    styleWanLabel (addressCaption, KUtility::KgetLocalizedText (kAddressRow), right, 15.0f);
    styleWanLabel (macCaption, KUtility::KgetLocalizedText (kMACRow), right, 15.0f);
    styleWanLabel (nameCaption, KUtility::KgetLocalizedText (kNameRow), right, 15.0f);
    styleWanLabel (modelCaption, KUtility::KgetLocalizedText (kModelRow), right, 15.0f);
    styleWanLabel (macValue, {}, left, 15.0f);
    styleWanLabel (nameValue, {}, left, 15.0f);
    styleWanLabel (modelValue, {}, left, 15.0f);
    styleWanLabel (messageLabel, {}, juce::Justification::centred, 15.0f, kMessageColour);

    addressField.setFont (juce::Font (18.0f));
    addressField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (KBaseDialog::kEditableFieldColour));
    // Readable on the light field whatever the look-and-feel's own text colour.
    addressField.setColour (juce::TextEditor::textColourId, juce::Colour (KBaseDialog::kCaptionColour));

    searchButton.setButtonText (KUtility::KgetLocalizedText (kSearchRow));
    connectButton.setButtonText (KUtility::KgetLocalizedText (kConnectRow));
    cancelButton.setButtonText (KUtility::KgetLocalizedText (kCancelRow));

    for (auto* label : { &heading, &addressCaption, &macCaption, &nameCaption, &modelCaption, &macValue, &nameValue, &modelValue, &messageLabel })
        addAndMakeVisible (label);
    addAndMakeVisible (addressField);
    for (auto* button : { &searchButton, &connectButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

KConsoleWanDeviceScreen::~KConsoleWanDeviceScreen()
{
    stopTimer();
    for (auto* button : { &searchButton, &connectButton, &cancelButton })
        button->removeListener (this);

    if (deviceProxy != nullptr)
    {
        // The proxy may outlive this screen if its command outlasts the wait below, and a later
        // broadcast would then reach a destroyed listener. Proxies already retired were detached
        // in kretireProxy.
        deviceProxy->removeChangeListener (this);
        retiredProxies.push_back (std::move (deviceProxy));
    }

    // At shutdown the processor pool has already stopped, so what still runs is only waited
    // for here when the screen goes earlier.
    const int waitMs = KNetworkSettings().proxyPoolStopWaitMs;
    // The wait applies to each proxy in turn, so three busy ones can hold the thread for up to
    // three times waitMs.
    for (auto& proxy : retiredProxies)
        deleteWanProxyWhenIdle (std::move (proxy), waitMs);
    retiredProxies.clear();

    // Cleared only while it still points here, so that destroying an older screen would not
    // unregister a newer one.
    if (currentWanScreen() == this)
        currentWanScreen() = nullptr;
}

KConsoleWanDeviceScreen* KConsoleWanDeviceScreen::KgetCurrentScreen() noexcept
{
    return currentWanScreen();
}

// The dialog is cached, so the texts of an earlier use would otherwise still stand. Connecting
// stays disabled until a search detects a device. Without a current screen nothing happens.
void KConsoleWanDeviceScreen::KresetScreen()
{
    auto* screen = currentWanScreen();
    if (screen == nullptr)
        return;

    screen->addressField.clear();
    screen->messageLabel.setText (kPromptText, juce::dontSendNotification);
    for (auto* label : { &screen->macValue, &screen->nameValue, &screen->modelValue })
        label->setText ({}, juce::dontSendNotification);
    screen->searchButton.setEnabled (true);
    screen->connectButton.setEnabled (false);
}

// Registers with the current screen only: without one, or with a null listener, the call is
// dropped silently. Adding the same listener twice still gets it told once.
void KConsoleWanDeviceScreen::KaddScreenListener (KDialogScreenListener* listener)
{
    if (auto* screen = currentWanScreen(); screen != nullptr && listener != nullptr)
        screen->screenListeners.addIfNotAlreadyThere (listener);
}

void KConsoleWanDeviceScreen::KremoveScreenListener (KDialogScreenListener* listener)
{
    if (auto* screen = currentWanScreen())
        screen->screenListeners.removeAllInstancesOf (listener);
}

//==============================================================================
void KConsoleWanDeviceScreen::KcreateDeviceProxy()
{
    // Carries the members as they stand at the call: the query ID during a search, the detected ID
    // when connecting. The address is the one last searched for, not what the field holds now.
    std::unique_ptr<KDeviceID> record = std::make_unique<KPembraDeviceID>();
    record->KsetDeviceID (deviceID);
    record->KsetIPAddress (ipAddress);

    // The proxy takes the record over; when none is made the record goes with this scope.
    auto made = KObjectFactory::KcreateObjectAs<KPembraWanDeviceProxy> (kWanProxyObjectID, nullptr, &record);

    // The old proxy is retired even when no new one could be made, so deviceProxy is then null and
    // callers must check it.
    if (deviceProxy != nullptr)
        kretireProxy (std::move (deviceProxy));
    deviceProxy = std::move (made);
}

void KConsoleWanDeviceScreen::kretireProxy (std::unique_ptr<KPembraWanDeviceProxy> proxy)
{
    // Its late broadcast must not show an older answer on the screen.
    proxy->removeChangeListener (this);
    proxy->KleaveTimerForRemoval();
    // With no command left, the proxy is deleted on return, because the parameter owns it.
    // Otherwise it is parked until a sweep finds its count at zero.
    if (proxy->KgetCommandCount() == 0)
        return;

    retiredProxies.push_back (std::move (proxy));
    startTimer (kRetiredSweepMs);
}

void KConsoleWanDeviceScreen::kdeleteIdleProxies()
{
    retiredProxies.erase (std::remove_if (retiredProxies.begin(), retiredProxies.end(),
                                          [] (const std::unique_ptr<KPembraWanDeviceProxy>& p) { return p->KgetCommandCount() == 0; }),
                          retiredProxies.end());
    // The timer runs only while something is parked; the next kretireProxy that parks a proxy
    // starts it again.
    if (retiredProxies.empty())
        stopTimer();
}

void KConsoleWanDeviceScreen::timerCallback()
{
    kdeleteIdleProxies();
}

//==============================================================================
void KConsoleWanDeviceScreen::buttonClicked (juce::Button* button)
{
    if (button == &searchButton)
        ksearch();
    else if (button == &connectButton)
        kconnect();
    else if (button == &cancelButton)
        knotifyScreenListeners (kCancelAction);
}

void KConsoleWanDeviceScreen::ksearch()
{
    // Keeps a second search from starting while one is pending. The change callback enables the
    // button again, as does the invalid-address branch below.
    searchButton.setEnabled (false);

    if (! KUtility::KconvertIPTextToBytes (addressField.getText(), ipAddress.data()))
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kInvalidAddressRow)
                                           + KUtility::KgetLocalizedMessageText (kOtherAddressRow));
        addressField.clear();
        searchButton.setEnabled (true);
        return;
    }

    // The real ID comes from the device's MAC address, which is unknown until it answers, so the
    // query goes out under a fixed ID that the callback replaces.
    deviceID = kQueryDeviceID;
    KcreateDeviceProxy();
    if (deviceProxy == nullptr)
        return;

    // Attached before the command is queued, so that a quick answer cannot be broadcast before
    // anyone listens.
    deviceProxy->addChangeListener (this);
    // A query that could not be started never broadcasts: it ends here as one unanswered.
    if (! deviceProxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, kDeviceQueryCommand, {}))
        changeListenerCallback (deviceProxy.get());
}

void KConsoleWanDeviceScreen::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the current proxy's answer may reach the labels. A call from any other source just
    // serves as an extra chance to sweep the parked proxies.
    if (deviceProxy == nullptr || source != deviceProxy.get())
    {
        kdeleteIdleProxies();
        return;
    }

    // One answer ends the search: later broadcasts of this proxy no longer arrive here. Its
    // connections are released and it is marked offline, as it is now needed only for the record
    // read below.
    deviceProxy->removeChangeListener (this);
    auto* record = deviceProxy->KgetDeviceIDRecord();
    KPembraService::KgetInstance().KreleaseDeviceConnections (record, true);
    deviceProxy->KsetOnlineFlag (false);

    const auto mac = deviceProxy->KgetMACAddress();
    macText = mac.has_value() ? KUtility::KconvertMACBytesToText (mac->data()) : juce::String();

    // The ID is computed from the same text that is shown, so the two cannot disagree. A missing
    // MAC gives an empty text; if that or any other text fails to parse, the bytes are zeroed,
    // dropping whatever a partial parse wrote, and the ID becomes 0.
    KMACBytes parsed {};
    if (! KUtility::KconvertMACTextToBytes (macText, parsed.data()))
        parsed.fill (0);
    deviceID = KUtility::KconvertMACBytesToInt64 (parsed.data());
    // A device that did not answer left its record's MAC at zero: none is known.
    if (deviceID == 0)
        macText = {};

    macValue.setText (macText, juce::dontSendNotification);
    nameValue.setText (record != nullptr ? record->KgetDeviceName() : juce::String(), juce::dontSendNotification);
    modelValue.setText (record != nullptr ? record->KgetModelName() : juce::String(), juce::dontSendNotification);
    // A nonzero ID is the single sign of success: it selects the message and enables connecting,
    // while searching is possible again either way.
    messageLabel.setText (KUtility::KgetLocalizedMessageText (deviceID != 0 ? kDetectedRow : kNotFoundRow), juce::dontSendNotification);
    connectButton.setEnabled (deviceID != 0);
    searchButton.setEnabled (true);
}

void KConsoleWanDeviceScreen::kconnect()
{
    if (deviceID == 0)
        return;

    // The query's proxy was built with the query ID and has been set offline, so a new one is made
    // with the detected ID.
    KcreateDeviceProxy();
    if (deviceProxy == nullptr)
        return;

    // No change listener is attached this time, so the answer does not come back to this screen.
    // The listeners are told at once, without waiting for the command to finish.
    deviceProxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, kDeviceQueryCommand, {});
    knotifyScreenListeners (kConnectAction);
}

void KConsoleWanDeviceScreen::knotifyScreenListeners (int action)
{
    // A listener may remove itself while it is told.
    const auto listeners = screenListeners;
    // Walks a copy but checks the live list, so if the first listener removes the second, the
    // second is skipped. One added during the round is first told in the next.
    for (auto* listener : listeners)
        if (screenListeners.contains (listener))
            listener->KscreenActionHandler (action);
}

void KConsoleWanDeviceScreen::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    heading.setBounds (75, 20, 450, 20);
    messageLabel.setBounds (75, 60, 450, 20);
    addressCaption.setBounds (75, 100, 150, 20);
    addressField.setBounds (225, 100, 220, 20);
    searchButton.setBounds (455, 95, 70, 30);
    macCaption.setBounds (75, 140, 150, 20);
    macValue.setBounds (225, 140, 300, 20);
    nameCaption.setBounds (75, 160, 150, 20);
    nameValue.setBounds (225, 160, 300, 20);
    modelCaption.setBounds (75, 180, 150, 20);
    modelValue.setBounds (225, 180, 300, 20);
    // Only these two buttons follow the screen's size. At 596 by 276, (596 - 60) / 2 is 268, so
    // they start at x 198 and 328, 60 pixels apart and centred on 298, with their top at 241.
    connectButton.setBounds ((w - 60) / 2 - 70, h - 35, 70, 30);
    cancelButton.setBounds ((w - 60) / 2 + 60, h - 35, 70, 30);
}

//==============================================================================
KConsoleWanDeviceDialog::KConsoleWanDeviceDialog()
{
    // This already triggers resized(), but the screen does not exist yet and is skipped there,
    // hence the explicit call at the end.
    setBounds (0, 0, 600, 280);
    screen = std::make_unique<KConsoleWanDeviceScreen>();
    // Must come before KaddScreenListener, which looks the screen up through this pointer and
    // would otherwise do nothing.
    currentWanScreen() = screen.get();
    KConsoleWanDeviceScreen::KaddScreenListener (this);
    addAndMakeVisible (*screen);
    resized();
}

KConsoleWanDeviceDialog::~KConsoleWanDeviceDialog()
{
    // Has to run while the screen still exists, since the screen's destructor clears the current
    // pointer that this call goes through.
    KConsoleWanDeviceScreen::KremoveScreenListener (this);
    removeChildComponent (screen.get());
    screen.reset();
}

KConsoleWanDeviceDialog* KConsoleWanDeviceDialog::KgetInstance()
{
    auto& instance = cachedWanDeviceDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsoleWanDeviceDialog());
        // Registered each time a dialog is made, not on each call, so one instance has one
        // release.
        KregisterCachedDialogRelease (kReleaseRank, &KConsoleWanDeviceDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsoleWanDeviceDialog::KreleaseInstance()
{
    cachedWanDeviceDialog().reset();
}

// Connecting closes with 0 and cancelling with -1; other actions leave the dialog open.
void KConsoleWanDeviceDialog::KscreenActionHandler (int action)
{
    if (action == KConsoleWanDeviceScreen::kConnectAction)
        KcloseWithResult (0);
    else if (action == KConsoleWanDeviceScreen::kCancelAction)
        KcloseWithResult (-1);
}

void KConsoleWanDeviceDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

void KConsoleWanDeviceDialog::resized()
{
    // The screen stays at the top left, so a 600 by 280 dialog gives it 596 by 276 and shows its
    // own background in the 4 pixels at the right and bottom.
    if (screen != nullptr)
        screen->setSize (getWidth() - 4, getHeight() - 4);
}
