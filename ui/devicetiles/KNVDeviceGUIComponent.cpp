/*
 * Shows one discovered device as a tile: a body with four information rows, status icons, badges,
 * overlays, a progress bar and the identify button. The status and flag words of the device's
 * record drive the changing parts; they arrive through device notifications or a model refresh,
 * are compared with the last word seen, and then add or remove children, after which resized()
 * lays out what is left. Remove and identify requests go out to the registered listeners. The
 * device pointer may be null at any time, so methods check it, and flows that ask the user check
 * tile and device again after the answer.
 */
#include "ui/devicetiles/KNVDeviceGUIComponent.h"

#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KDeviceID.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KClockTexts.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KDeviceProxy.h"
#include "ui/canvas/KCanvasResources.h"

namespace
{
    // The kText rows are looked up with KgetLocalizedText and the kShort rows with
    // KgetLocalizedShortText, mostly for tooltips. The two are separate lookups, so a row number
    // must not be moved from one group to the other.
    constexpr int kTextRemoveDevice = 38;
    constexpr int kTextIdentify = 958;
    constexpr int kTextLoading = 932;
    constexpr int kTextConfigLoadError = 933;
    constexpr int kTextSamplingRateError = 806;
    constexpr int kTextNoData = 784;
    constexpr int kTextTCPError = 782;
    constexpr int kTextIPIssue = 785;

    constexpr int kShortBusy = 27;
    constexpr int kShortMuted = 28;
    constexpr int kShortUpgradeFailed = 217;
    constexpr int kShortLoading = 219;
    constexpr int kShortConfigLoadError = 220;
    constexpr int kShortSamplingRate = 185;
    constexpr int kShortTCPError = 174;
    constexpr int kShortNoData = 175;
    constexpr int kShortIPIssue = 176;
    constexpr int kShortIdentify = 221;

    constexpr int kTextFirmwareUpdateInProgress = 624;

    // These rows go through KgetLocalizedMessageText. A question is put together from several of
    // them, with the device name set between the parts.
    constexpr int kMessageReboot = 31;
    constexpr int kMessageProceed = 36;
    constexpr int kMessageRebootKeepsData = 477;
    constexpr int kMessageClockQuestion = 397;
    constexpr int kMessageClockWarning = 398;

    // The rows under the information rows, from the tile's bottom up: the button row 20 high,
    // its bottom 3 pixels above the tile's (the body ends 2 above it); over it, a pixel apart,
    // the band of status badges, 14 high. At the network view's 220 by 120 the band starts a
    // pixel below the last information row.
    constexpr int kButtonRowHeight = 20;
    constexpr int kButtonRowBottom = 3;
    constexpr int kBadgeBandHeight = 14;
    constexpr int kRowGap = 1;
    // One less than the band, which leaves a free pixel under the badges. In a tile 120 high the
    // band runs from 82 to 96, the badges from 82 to 95, and the buttons start at 97.
    constexpr int kBadgeHeight = 13;
    constexpr int kConnectionLabelLeft = 6;
    constexpr int kConnectionLabelWidth = 61;
    constexpr int kStatusLabelWidth = 96;
    constexpr int kStatusLabelRightGap = 4; ///< before the place of the Dante mark
    constexpr int kIdentifyWidth = 40;
    constexpr int kIdentifyRightMargin = 10;
    // Between the panel button and what stands beside it in the button row.
    constexpr int kButtonGap = 4;

    constexpr juce::uint32 kYellow = 0xffffff00;
    constexpr juce::uint32 kRed = 0xffff0000;

    struct KStatusLine
    {
        juce::uint32 bit;
        const char* text;
    };

    // The order of the table is the order of the lines in the tooltip. Each text ends with its own
    // line break, so several faults stack without a separator being added.
    constexpr KStatusLine kWarningLines[] = {
        { 0x4000, "Amp DC voltage fault\n" },
        { 0x8000, "Amp over current fault\n" },
        { 0x10000, "Amp over voltage fault\n" },
        { 0x20000, "Amp under voltage fault\n" },
        { 0x80000, "Amp over temp warning\n" },
    };

    constexpr KStatusLine kShutdownLines[] = {
        { 0x40000, "Amp over temp fault. Shutdown!\n" },
        { 0x100000, "Amp fault shutdown\n" },
    };

    // Collects the text of each table line whose bit is set; the table's length is deduced from
    // the array. With kWarningLines the word 0x84000 gives the DC voltage line, then the over temp
    // line; a word with none of the bits gives an empty string.
    template <size_t N>
    juce::String linesOf (const KStatusLine (&lines)[N], juce::uint32 word)
    {
        juce::String text;
        for (const auto& line : lines)
            if ((word & line.bit) != 0)
                text << line.text;
        return text;
    }

    // One lister for all tiles, kept in a function-local static so that it exists as soon as
    // somebody asks for it. It is empty until KsetSerialPortLister fills it.
    KNVDeviceGUIComponent::KSerialPortLister& serialPortLister()
    {
        static KNVDeviceGUIComponent::KSerialPortLister lister;
        return lister;
    }
}

//==============================================================================
KNVDeviceGUIComponent::KNVDeviceGUIComponent (KComponent* model)
    : KGUINamedComponent (model)
{
    identifyButton.setButtonText (KUtility::KgetLocalizedText (kTextIdentify));
    identifyButton.setTooltip (KUtility::KgetLocalizedShortText (kShortIdentify));
    identifyButton.addListener (this);
    addAndMakeVisible (identifyButton);

    // A model of another type leaves the pointer null; the tile then stays registered nowhere and
    // shows no information rows.
    device = dynamic_cast<KPhysicalDevice*> (model);
    if (device != nullptr)
        device->KaddStatusListener (this);
}

KNVDeviceGUIComponent::~KNVDeviceGUIComponent()
{
    // KdeviceDestroyed has cleared the pointer if the device went first, so the listener is never
    // taken off a destroyed device.
    if (device != nullptr)
        device->KremoveStatusListener (this);
    KUtility::KunregisterModalDialog (this);
    identifyButton.removeListener (this);
}

// Brings a new tile up to the device's present state. This happens here and not in the constructor
// because the update methods are virtual: called during construction they would not reach the
// overrides of the family tiles.
void KNVDeviceGUIComponent::KobjectInitialize()
{
    KGUINamedComponent::KobjectInitialize();
    positionFromModel = false;
    sizeFromModel = false;
    // A value with all bits set stands for "no word seen yet". Starting at 0 would make the first
    // real word of 0 look unchanged, and the update would be skipped.
    lastStatusWord = 0xffffffffu;
    lastFlagWord = 0xffffffffu;

    // A new device's proxy starts reading the unit as soon as it is made, and the tile comes
    // later: the state and the words it reached by then were announced before the tile
    // listened.
    if (device != nullptr && device->KgetProxy() != nullptr)
    {
        KdeviceStateChanged (device, kgetConnectionState());
        // The status word goes first, while lastFlagWord still holds its start value;
        // KupdateStatusWord allows for that when it looks for a load error.
        KupdateStatusWord (kreadStatusWord());
        KupdateFlagWord (kreadFlagWord());
    }
}

//==============================================================================
bool KNVDeviceGUIComponent::kisProxyOnline() const
{
    auto* proxy = device != nullptr ? device->KgetProxy() : nullptr;
    return proxy != nullptr && proxy->KisOnline();
}

// Null for a device without a proxy as well as for one whose proxy is of another family, so
// callers need a single check for both.
KCalvoriaDeviceProxy* KNVDeviceGUIComponent::kgetFamilyProxy() const
{
    return device != nullptr ? dynamic_cast<KCalvoriaDeviceProxy*> (device->KgetProxy()) : nullptr;
}

const KPembraDeviceDefinition* KNVDeviceGUIComponent::kgetDefinition() const
{
    auto* family = kgetFamilyProxy();
    return family != nullptr ? family->KgetDeviceDefinition() : nullptr;
}

bool KNVDeviceGUIComponent::kisLocked() const
{
    auto* family = kgetFamilyProxy();
    return family != nullptr && family->KisDevicePasswordSet();
}

bool KNVDeviceGUIComponent::kisLoggedIn() const
{
    auto* family = kgetFamilyProxy();
    return family != nullptr && family->KisLocalPasswordValid();
}

// Without a device or proxy the state is 0, which kupdateConnectionLabel treats as nothing to
// report and hides the label.
int KNVDeviceGUIComponent::kgetConnectionState() const
{
    auto* proxy = device != nullptr ? device->KgetProxy() : nullptr;
    return proxy != nullptr ? proxy->KgetProxyState() : 0;
}

bool KNVDeviceGUIComponent::KhandlesPopupAction (int actionID) const
{
    return actionID == kPopupRemoveDevice;
}

// Gate between menu and actions: an item gets into the menu only if KhandlesPopupAction, which
// derived tiles override, accepts its ID. A tile that gains an action has to accept it there too,
// or the item stays out without any message.
void KNVDeviceGUIComponent::kaddItem (juce::PopupMenu& menu, int actionID, const juce::String& text, bool enabled)
{
    if (KhandlesPopupAction (actionID))
        menu.addItem (actionID, text, enabled);
}

// Remembers which tile and which device a question is about. It has to be built before the dialog
// opens, since either of them can be destroyed while the dialog is up.
KNVDeviceGUIComponent::KFlowHold::KFlowHold (KNVDeviceGUIComponent& tileToHold, juce::String flowName)
    : tile (&tileToHold), heldDevice (tileToHold.device), flow (std::move (flowName))
{
}

// True unless the tile is still there and still shows the device it had when the hold was made. A
// tile that had no device to begin with also counts as gone. Being gone is logged under the flow's
// name, so the question should be asked once per answer.
bool KNVDeviceGUIComponent::KFlowHold::Kgone() const
{
    // The tile forgets a destroyed device itself; a device that went with a tile that is gone
    // too is seen through the weak reference.
    if (tile != nullptr && heldDevice != nullptr && tile->device == heldDevice.get())
        return false;

    KUtility::KwriteLogText (K_LOG_WARNING, flow + ": the device or its tile went away while the user was asked. Operation aborted!");
    return true;
}

bool KNVDeviceGUIComponent::kconfirmForDevice (int messageRow, const juce::String& flowName)
{
    // The hold is made before the box opens. The box is an argument of KgoOn, so it has been
    // answered by the time KgoOn runs, and the check sees the situation after the dialog.
    const KFlowHold hold (*this, flowName);
    const auto name = device != nullptr ? device->KgetDeviceName() : juce::String();
    return hold.KgoOn (KUtility::KshowOkCancelBox (KUtility::KgetLocalizedMessageText (messageRow) + name
                                                   + KUtility::KgetLocalizedMessageText (kMessageProceed)));
}

// Asks before restarting the device and says that its data is kept. Without a firmware device
// there is nothing to restart and no question appears.
void KNVDeviceGUIComponent::kaskAndReboot (const juce::String& logName)
{
    // The same ID as the reboot item of the family tiles; it is used only for the log line.
    constexpr int rebootItem = 14;
    KUtility::KwriteLogText (K_LOG_DEBUG, logName + "->KperformPopupAction ID pressed : " + juce::String (rebootItem));
    auto* processor = kgetFirmwareDevice();
    if (processor == nullptr)
        return;

    const KFlowHold hold (*this, logName + "->kaskAndReboot");
    // The processor pointer was fetched before the dialog, so it may be used again only once the
    // hold has agreed to go on.
    if (hold.KgoOn (KUtility::KshowOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageReboot) + processor->KgetDeviceName()
                                                + KUtility::KgetLocalizedMessageText (kMessageRebootKeepsData)
                                                + KUtility::KgetLocalizedMessageText (kMessageProceed))))
        processor->KrequestRemoteReset();
}

// Sets the flag from scratch each time; a device without a family proxy clears it, so an old
// "true" cannot linger after the proxy is gone.
void KNVDeviceGUIComponent::kreadFirmwareUpdateFlag()
{
    auto* family = kgetFamilyProxy();
    firmwareUpdateInProgress = family != nullptr && family->KisFirmwareUpgrading();
}

// Draws the update notice over whatever has been painted so far, so it belongs at the end of a
// paint routine. The white is 70 percent opaque and lets the tile show through faintly.
void KNVDeviceGUIComponent::kpaintFirmwareUpdateOverlay (juce::Graphics& g)
{
    // Read afresh: the proxy announces the flag only as a refresh of the tile.
    kreadFirmwareUpdateFlag();
    if (! firmwareUpdateInProgress)
        return;
    g.fillAll (juce::Colours::white.withAlpha (0.7f));
    g.setColour (juce::Colour (kRed));
    g.setFont (18.0f);
    g.drawFittedText (KUtility::KgetLocalizedText (kTextFirmwareUpdateInProgress), getLocalBounds(), juce::Justification::centred, 10);
}

// Offers removal only while the proxy is missing or offline. Derived tiles put their own entries
// in first and then call this, which is why a separator leads the item.
bool KNVDeviceGUIComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    if (! kisProxyOnline())
    {
        menu.addSeparator();
        kaddItem (menu, kPopupRemoveDevice, KUtility::KgetLocalizedText (kTextRemoveDevice), true);
    }
    return true;
}

void KNVDeviceGUIComponent::KperformPopupAction (int actionID)
{
    if (actionID == kPopupRemoveDevice)
    {
        // The tile does not remove itself or its device; it passes the request to its listeners
        // and leaves the decision to them.
        kcallNVListeners ([this] (KNVDeviceGUIComponentListener& l) { l.KnvDeviceRemoveRequestHandler (this); });
        return;
    }
    KGUINamedComponent::KperformPopupAction (actionID);
}

// The polling way to the same updates that the device's notifications trigger. Comparing with the
// last words keeps a refresh without changes from touching the children or the layout.
void KNVDeviceGUIComponent::KobtainDataFromModel()
{
    const auto status = kreadStatusWord();
    if (status != lastStatusWord)
        KupdateStatusWord (status);
    const auto flags = kreadFlagWord();
    if (flags != lastFlagWord)
        KupdateFlagWord (flags);
    KGUINamedComponent::KobtainDataFromModel();
}

// A missing device or record reads as 0, that is, no status bit set, so the icons, overlays and
// labels driven by the word go away.
juce::uint32 KNVDeviceGUIComponent::kreadStatusWord() const
{
    const auto* record = device != nullptr ? device->KgetDeviceIDRecord() : nullptr;
    return record != nullptr ? record->KgetStatus() : 0;
}

juce::uint32 KNVDeviceGUIComponent::kreadFlagWord() const
{
    const auto* record = device != nullptr ? device->KgetDeviceIDRecord() : nullptr;
    return record != nullptr ? record->KgetStatusFlags() : 0;
}

//==============================================================================
void KNVDeviceGUIComponent::KaddNVListener (KNVDeviceGUIComponentListener* listener)
{
    // Null and repeated registrations are ignored, so a listener is held once and one removal is
    // enough. The list keeps plain pointers and owns nothing: a listener must take itself off
    // before it is destroyed.
    if (listener != nullptr && std::find (nvListeners.begin(), nvListeners.end(), listener) == nvListeners.end())
        nvListeners.push_back (listener);
}

void KNVDeviceGUIComponent::KremoveNVListener (KNVDeviceGUIComponentListener* listener)
{
    nvListeners.erase (std::remove (nvListeners.begin(), nvListeners.end(), listener), nvListeners.end());
}

//==============================================================================
void KNVDeviceGUIComponent::KdeviceOnlineStatusChanged (KPhysicalDevice*, bool)
{
    // Nothing needs storing: paint() asks the proxy for the online state itself when it picks the
    // body colour.
    repaint();
}

void KNVDeviceGUIComponent::KdeviceStateChanged (KPhysicalDevice*, juce::int32 state)
{
    kupdateConnectionLabel (state);
}

void KNVDeviceGUIComponent::KdeviceStatusValueChanged (KPhysicalDevice*)
{
    const auto status = kreadStatusWord();
    if (status != lastStatusWord)
        KupdateStatusWord (status);
}

void KNVDeviceGUIComponent::KdeviceFlagsChanged (KPhysicalDevice*)
{
    const auto flags = kreadFlagWord();
    if (flags != lastFlagWord)
        KupdateFlagWord (flags);
    // Repaints even for an unchanged word, so that a painted state which is read from the proxy,
    // and not from the word, is refreshed as well.
    repaint();
}

void KNVDeviceGUIComponent::KdeviceOperationProgress (KPhysicalDevice*)
{
    // The bar reads its value on its own timer; the text and value follow the record here.
    if (const auto* record = device != nullptr ? device->KgetDeviceIDRecord() : nullptr)
    {
        // The progress bar holds a reference to this member, so assigning it is enough to move the
        // bar; only the text has to be handed over.
        progressValue = record->KgetProgressFraction();
        if (progressBar != nullptr)
            progressBar->setTextToDisplay (record->KgetProgressText());
    }
    repaint();
}

void KNVDeviceGUIComponent::KdeviceDestroyed (KPhysicalDevice* gone)
{
    // The view may keep the tile a moment longer; it must not reach the device after this.
    if (gone == device)
        device = nullptr;
}

//==============================================================================
bool KNVDeviceGUIComponent::KisInSubnetOfAny (const juce::uint8* deviceIP, const juce::uint8* mask, const juce::StringArray& interfaces)
{
    if (deviceIP == nullptr || mask == nullptr)
        return false;

    for (const auto& text : interfaces)
    {
        juce::uint8 local[4] {};
        // An entry that does not parse as an address is passed over and does not end the search.
        if (! KUtility::KconvertIPTextToBytes (text, local))
            continue;

        bool same = true;
        // Compares only the bits the mask keeps, byte by byte, and stops at the first difference.
        // With a mask byte of 240, the bytes 37 and 45 both become 32 and match, while 50 becomes
        // 48 and does not.
        for (int i = 0; i < 4 && same; ++i)
            same = (mask[i] & deviceIP[i]) == (mask[i] & local[i]);
        if (same)
            return true;
    }
    return false;
}

// Turns the proxy's connection state into the badge at the left: hidden for 0 and 1, yellow "no
// data" for 3, red for 2. Each visible case sets text, tooltip and both colours, because the same
// label is reused from state to state.
void KNVDeviceGUIComponent::kupdateConnectionLabel (juce::int32 state)
{
    auto& label = klabelChild (connectionLabel, KUtility::KgetLocalizedText (kTextNoData));
    if (state == 0 || state == 1)
    {
        kshowChild (label, false);
        resized();
        return;
    }

    if (state == 3)
    {
        label.setTooltip (KUtility::KgetLocalizedShortText (kShortNoData));
        label.setText (KUtility::KgetLocalizedText (kTextNoData), juce::dontSendNotification);
        label.setColour (juce::Label::backgroundColourId, juce::Colour (kYellow));
        label.setColour (juce::Label::textColourId, juce::Colours::black);
    }
    else if (state == 2)
    {
        const auto address = device != nullptr ? device->KgetIPAddress() : std::nullopt;
        const auto mask = device != nullptr ? device->KgetSubnetMask() : std::nullopt;
        // Tells two causes of a failed connection apart: a device inside a local subnet gets the
        // TCP error, one outside all of them the IP issue. A device whose address or mask is
        // unknown counts as outside; with no device at all the general TCP error is used.
        const bool inSubnet = device == nullptr
                              || KisInSubnetOfAny (address.has_value() ? address->data() : nullptr, mask.has_value() ? mask->data() : nullptr,
                                                   KUtility::KgetSystemSettings().localIPAddresses);
        label.setTooltip (KUtility::KgetLocalizedShortText (inSubnet ? kShortTCPError : kShortIPIssue));
        label.setText (KUtility::KgetLocalizedText (inSubnet ? kTextTCPError : kTextIPIssue), juce::dontSendNotification);
        label.setColour (juce::Label::backgroundColourId, juce::Colour (kRed));
        label.setColour (juce::Label::textColourId, juce::Colours::white);
    }

    kshowChild (label, true);
    resized();
}

//==============================================================================
juce::String KNVDeviceGUIComponent::KgetAmplifierWarningText (juce::uint32 word)
{
    return linesOf (kWarningLines, word);
}

juce::String KNVDeviceGUIComponent::KgetAmplifierShutdownText (juce::uint32 word)
{
    return linesOf (kShutdownLines, word);
}

// Brings the children in line with a new status word. Children are made the first time their bit
// is set and later only added or removed, so a quiet device never builds them.
void KNVDeviceGUIComponent::KupdateStatusWord (juce::uint32 word)
{
    if (word == lastStatusWord)
        return;
    lastStatusWord = word;

    // Hiding leaves an image that was never made unmade; only the showing branch creates one.
    auto showImage = [this] (std::unique_ptr<juce::ImageComponent>& child, bool show, const juce::Image& image, int tooltipRow)
    {
        if (show)
            kshowChild (kimageChild (child, image, KUtility::KgetLocalizedShortText (tooltipRow)), true);
        else if (child != nullptr)
            kshowChild (*child, false);
    };
    // The same pattern for the full-size overlays, whose text is fixed when they are first made.
    auto showOverlay = [this] (std::unique_ptr<juce::Label>& child, bool show, const char* text)
    {
        if (show)
            kshowChild (koverlayChild (child, text), true);
        else if (child != nullptr)
            kshowChild (*child, false);
    };

    showImage (busyImage, (word & kStatusBusy) != 0, gImagePleaseWait, kShortBusy);
    showImage (muteImage, (word & kStatusMuted) != 0, gImageMuteIcon, kShortMuted);
    showOverlay (flashingOverlay, (word & kStatusFlashing) != 0, "Flashing");
    showOverlay (recoveryOverlay, (word & kStatusRecovery) != 0, "FW Recovery");

    if ((word & kStatusSamplingRate) != 0)
    {
        auto& label = klabelChild (samplingRateLabel, KUtility::KgetLocalizedText (kTextSamplingRateError));
        label.setTooltip (KUtility::KgetLocalizedShortText (kShortSamplingRate));
        label.setColour (juce::Label::backgroundColourId, juce::Colour (kRed));
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        kshowChild (label, true);
    }
    else if (samplingRateLabel != nullptr)
    {
        kshowChild (*samplingRateLabel, false);
    }

    showImage (upgradeFailedImage, (word & kStatusUpgradeFailed) != 0, gImageWarningIcon, kShortUpgradeFailed);

    if ((word & kStatusAmpWarnings) != 0)
    {
        auto& image = kimageChild (ampWarningImage, gImageWarningIcon, {});
        // Set on each new word and not just at creation, since the set of faults can change while
        // the icon stays up. For example, 0x4000 followed by 0xC000 keeps the icon but adds the
        // over current line.
        image.setTooltip (KgetAmplifierWarningText (word));
        kshowChild (image, true);
    }
    else if (ampWarningImage != nullptr)
    {
        kshowChild (*ampWarningImage, false);
    }

    if ((word & kStatusAmpShutdowns) != 0)
    {
        auto& image = kimageChild (ampShutdownImage, gImageErrorIcon, {});
        image.setTooltip (KgetAmplifierShutdownText (word));
        kshowChild (image, true);
    }
    else if (ampShutdownImage != nullptr)
    {
        kshowChild (*ampShutdownImage, false);
    }

    // A load error in the flag word takes the label over from the loading text.
    const bool loadError = lastFlagWord != 0xffffffffu && (lastFlagWord & kFlagConfigLoadError) != 0;
    if (loadError)
        kshowLoadingLabel (true);
    else if ((word & kStatusLoading) != 0)
        kshowLoadingLabel (false);
    else if (loadingLabel != nullptr)
        kshowChild (*loadingLabel, false);

    // Icons close up when one disappears, so the row has to be laid out again after each change.
    resized();
}

// One label serves both the loading text and the load error, so text, tooltip and colours are all
// set on each call; anything left out would carry over from the other use.
void KNVDeviceGUIComponent::kshowLoadingLabel (bool error)
{
    auto& label = klabelChild (loadingLabel, {});
    label.setText (KUtility::KgetLocalizedText (error ? kTextConfigLoadError : kTextLoading), juce::dontSendNotification);
    label.setTooltip (KUtility::KgetLocalizedShortText (error ? kShortConfigLoadError : kShortLoading));
    label.setColour (juce::Label::backgroundColourId, error ? juce::Colour (kRed) : juce::Colours::white);
    label.setColour (juce::Label::textColourId, error ? juce::Colours::white : juce::Colour (0xff808080));
    kshowChild (label, true);
}

void KNVDeviceGUIComponent::KupdateFlagWord (juce::uint32 word)
{
    if (word == lastFlagWord)
        return;
    lastFlagWord = word;

    const auto* record = device != nullptr ? device->KgetDeviceIDRecord() : nullptr;
    // The bar needs the record for its value and text, so the progress bit alone does not show it.
    if ((word & kFlagProgress) != 0 && record != nullptr)
    {
        if (progressBar == nullptr)
            progressBar = std::make_unique<juce::ProgressBar> (progressValue);
        progressValue = record->KgetProgressFraction();
        progressBar->setTextToDisplay (record->KgetProgressText());
        kshowChild (*progressBar, true);
    }
    else if (progressBar != nullptr)
    {
        kshowChild (*progressBar, false);
    }

    if ((word & kFlagConfigLoadError) != 0)
        kshowLoadingLabel (true);
    else if (loadingLabel != nullptr)
        kshowChild (*loadingLabel, false);

    resized();
}

//==============================================================================
bool KNVDeviceGUIComponent::KisShown (const juce::Component* child) const
{
    // The visible flag alone would not do: kshowChild hides a child by taking it out of the tile
    // and leaves its flag set. The parent check is what tells a hidden child from a shown one.
    return child != nullptr && child->isVisible() && child->getParentComponent() == this;
}

// Shows a child by adding it to the tile and hides it by removing it; the child object itself
// stays with its unique_ptr. Repeated calls with the same value do no harm.
void KNVDeviceGUIComponent::kshowChild (juce::Component& child, bool show)
{
    if (show)
    {
        child.setVisible (true);
        if (child.getParentComponent() != this)
            addChildComponent (child);
        // Overlays and labels stay under the identify button so it keeps taking clicks.
        identifyButton.toFront (false);
    }
    else if (child.getParentComponent() == this)
    {
        removeChildComponent (&child);
    }
}

// Makes the image on the first call and afterwards returns the same one. Picture and tooltip count
// only on that first call, so a tooltip that changes must be set by the caller.
juce::ImageComponent& KNVDeviceGUIComponent::kimageChild (std::unique_ptr<juce::ImageComponent>& child, const juce::Image& image,
                                                          const juce::String& tooltip)
{
    if (child == nullptr)
    {
        child = std::make_unique<juce::ImageComponent>();
        child->setImage (image);
        child->setTooltip (tooltip);
        // Clicks and hovering go through to the tile, which keeps its menu and double click
        // working over an icon. The icon's own tooltip is therefore served by the tile's
        // getTooltip().
        child->setInterceptsMouseClicks (false, false);
    }
    return *child;
}

// Makes a badge label on first use with the yellow and black default look. Text and colours are
// not applied again later, so callers that need another look set it themselves.
juce::Label& KNVDeviceGUIComponent::klabelChild (std::unique_ptr<juce::Label>& child, const juce::String& text)
{
    if (child == nullptr)
    {
        child = std::make_unique<juce::Label> (juce::String(), text);
        child->setFont (juce::Font (15.0f));
        // The boxes are 13 high: the text takes all of it, and squeezes where it is long.
        child->setBorderSize ({ 0, 2, 0, 2 });
        child->setMinimumHorizontalScale (kInfoRowMinimumScale);
        child->setJustificationType (juce::Justification::centred);
        child->setColour (juce::Label::backgroundColourId, juce::Colour (kYellow));
        child->setColour (juce::Label::textColourId, juce::Colours::black);
    }
    return *child;
}

// Lowers the font from 15 in steps of a half, not below 11, until the text fits the label when
// squeezed to the minimum scale. The connection label, 61 wide with a border of 2 on each side,
// offers 57 pixels.
void KNVDeviceGUIComponent::kfitStatusLabelFont (juce::Label& label)
{
    const auto room = (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();
    float height = 15.0f;
    while (height > 11.0f && juce::Font (height).getStringWidthFloat (label.getText()) * kInfoRowMinimumScale > room)
        height -= 0.5f;
    label.setFont (juce::Font (height));
}

juce::Label& KNVDeviceGUIComponent::koverlayChild (std::unique_ptr<juce::Label>& child, const juce::String& text)
{
    if (child == nullptr)
    {
        child = std::make_unique<juce::Label> (juce::String(), text);
        child->setFont (juce::Font (25.0f));
        child->setJustificationType (juce::Justification::centred);
        child->setColour (juce::Label::textColourId, juce::Colour (0xff00ff00));
        child->setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha (0.5f));
        // The overlay covers the whole tile, so it must let clicks through to the tile under it.
        child->setInterceptsMouseClicks (false, true);
    }
    return *child;
}

//==============================================================================
void KNVDeviceGUIComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The canvas base paints by its own size fields; the view lays the tile out by bounds.
    width = w;
    height = h;

    if (busyImage != nullptr)
        busyImage->setBounds ((w - gImagePleaseWaitWidth) / 2, (h - gImagePleaseWaitHeight) / 2, gImagePleaseWaitWidth,
                              gImagePleaseWaitHeight);

    // The icon row: only shown images take a place, one after the other; the clock images of
    // the processor tiles close the row.
    int x = 8;
    // Puts the bottom of the mute icon 7 pixels above the tile's bottom. The other icons share
    // this top edge, whatever their height.
    const int rowY = h - gImageMuteIconHeight - 7;
    // An image that is not shown takes no room: with only the mute and upgrade-failed icons up,
    // the first stands at 8 and the second directly after it.
    auto place = [this, &x, rowY] (juce::ImageComponent* image, int imageWidth, int imageHeight)
    {
        if (image != nullptr && KisShown (image))
        {
            image->setBounds (x, rowY, imageWidth, imageHeight);
            x += imageWidth;
        }
    };
    place (muteImage.get(), gImageMuteIconWidth, gImageMuteIconHeight);
    place (outdatedFirmwareImage.get(), gImageWarningIconWidth, gImageWarningIconHeight);
    place (upgradeFailedImage.get(), gImageWarningIconWidth, gImageWarningIconHeight);
    place (incompatibleFirmwareImage.get(), gImageErrorIconWidth, gImageErrorIconHeight);
    place (ampWarningImage.get(), gImageWarningIconWidth, gImageWarningIconHeight);
    place (ampShutdownImage.get(), gImageErrorIconWidth, gImageErrorIconHeight);
    place (clockOkImage.get(), gImageClockOkIcon.getWidth(), gImageClockOkIcon.getHeight());
    place (clockWarningImage.get(), gImageClockWarningIcon.getWidth(), gImageClockWarningIcon.getHeight());

    // kgetPanelButtonBounds starts the panel button after this point, so it must be asked only
    // once this layout has run.
    iconRowEnd = x;

    // The badges stand in their band, above the buttons and clear of the information rows.
    const auto band = KgetBadgeBand();
    if (connectionLabel != nullptr)
        connectionLabel->setBounds (kConnectionLabelLeft, band.getY(), kConnectionLabelWidth, kBadgeHeight);
    // The sampling rate and loading labels share this one place, which is counted from the right
    // edge and leaves room for the Dante mark.
    const juce::Rectangle<int> statusLabel (w - gImageDanteIconWidth - kStatusLabelRightGap - kStatusLabelWidth, band.getY(),
                                            kStatusLabelWidth, kBadgeHeight);
    if (samplingRateLabel != nullptr)
        samplingRateLabel->setBounds (statusLabel);
    if (loadingLabel != nullptr)
        loadingLabel->setBounds (statusLabel);
    // Has to follow the setBounds calls, as the font is chosen from the label's current width.
    for (auto* label : { connectionLabel.get(), samplingRateLabel.get(), loadingLabel.get() })
        if (label != nullptr)
            kfitStatusLabelFont (*label);
    if (flashingOverlay != nullptr)
        flashingOverlay->setBounds (0, 0, w, h);
    if (recoveryOverlay != nullptr)
        recoveryOverlay->setBounds (0, 0, w, h);
    if (progressBar != nullptr)
        progressBar->setBounds (37, 2, w - 40, 15);
    // Takes 50 pixels off the right of the button row and gives up the outer 10. In a tile 220
    // wide the button runs from 170 to 210.
    identifyButton.setBounds (KgetButtonRow().removeFromRight (kIdentifyWidth + kIdentifyRightMargin).withTrimmedRight (kIdentifyRightMargin));
}

// Counted from the bottom edge: in a tile 120 high the row starts at 97 and ends at 117.
juce::Rectangle<int> KNVDeviceGUIComponent::KgetButtonRow() const noexcept
{
    return { 0, getHeight() - kButtonRowBottom - kButtonRowHeight, getWidth(), kButtonRowHeight };
}

juce::Rectangle<int> KNVDeviceGUIComponent::KgetBadgeBand() const noexcept
{
    return { 0, KgetButtonRow().getY() - kRowGap - kBadgeBandHeight, getWidth(), kBadgeBandHeight };
}

// The room left for a panel button between the icon row and the identify button, starting no
// further left than the caller's limit. It relies on iconRowEnd and the identify button's
// position, both set in resized().
juce::Rectangle<int> KNVDeviceGUIComponent::kgetPanelButtonBounds (int left) const noexcept
{
    const int from = juce::jmax (left, iconRowEnd + kButtonGap);
    const int to = identifyButton.getX() - kButtonGap;
    // If the icons reach past the identify button the result is empty, not reversed: a start of
    // 180 against an end of 166 gives a width of 0 at 180.
    return KgetButtonRow().withLeft (from).withRight (juce::jmax (from, to));
}

void KNVDeviceGUIComponent::paint (juce::Graphics& g)
{
    // Set directly: the setter repaints, which would paint again without end.
    backgroundColour = juce::Colours::transparentBlack;
    gradient = false;
    // A discovered device names no colours; its name bar would be invisible without these.
    if (componentColour.isTransparent())
        componentColour = juce::Colour (0xff404040);
    if (textColour.isTransparent())
        textColour = juce::Colours::white;
    KGUINamedComponent::paint (g);

    const int w = getWidth();
    const int h = getHeight();
    const int top = KgetPaintPosition();
    auto* proxy = device != nullptr ? device->KgetProxy() : nullptr;
    const bool online = proxy != nullptr && proxy->KisOnline();

    // Green for an online proxy, grey for an offline or missing one.
    g.setColour (juce::Colour (online ? 0xff008000 : 0xff808080));
    g.fillRoundedRectangle (juce::Rectangle<int> (3, top, w - 6, h - top - 2).toFloat(), 5.0f);

    g.setFont (juce::Font (kInfoRowFontHeight));
    for (const auto& row : KgetInfoRows())
    {
        g.setColour (juce::Colour (0xffd3d3d3));
        g.drawFittedText (row.caption, row.captionArea, juce::Justification::centredRight, 1, kInfoRowMinimumScale);
        g.setColour (juce::Colours::white);
        g.drawFittedText (row.value, row.valueArea, juce::Justification::centredLeft, 1, kInfoRowMinimumScale);
    }
}

// Works out captions, values and their places without drawing, so paint() only has to go through
// the list. Without a device the list is empty; without a proxy the rows stay, but the MAC and
// model values are blank.
std::vector<KNVDeviceGUIComponent::KInfoRow> KNVDeviceGUIComponent::KgetInfoRows() const
{
    if (device == nullptr)
        return {};

    juce::String mac, ip, model;
    auto* proxy = device->KgetProxy();
    const auto* record = device->KgetDeviceIDRecord();
    if (proxy != nullptr)
    {
        // The address is empty until the proxy knows it; the row then shows its caption alone.
        if (const auto bytes = proxy->KgetMACAddress())
            mac = juce::MACAddress (bytes->data()).toString().toUpperCase();
        ip = proxy->KgetIPAddressText();
        model = proxy->KgetModelName();
    }
    ip << (record != nullptr && record->KgetDHCP() != 0 ? " (DHCP)" : " (FIXED IP)");
    if (proxy != nullptr && proxy->KisRemoteDevice())
        ip << " (Remote)";

    const juce::String captions[] = { KUtility::KgetLocalizedText (21), KUtility::KgetLocalizedText (22),
                                      KUtility::KgetLocalizedText (23), KUtility::KgetLocalizedText (381) };
    const juce::String values[] = { mac, ip, model, device->KgetDeviceVersion() };

    // The values end where the tile's body ends, 3 pixels in from its right edge: past it
    // white text would stand on the view's background.
    const int top = KgetPaintPosition();
    // The value column starts at 73 and stops 3 short of the right edge, which makes 144 pixels in
    // a tile 220 wide. A tile narrower than 76 would give a negative width, hence the jmax below.
    const int valueWidth = getWidth() - 3 - 73;
    std::vector<KInfoRow> rows;
    for (int row = 0; row < 4; ++row)
    {
        // The rows start 4, 19, 34 and 49 pixels below the top of the body.
        const int rowY = top + 4 + row * 15;
        rows.push_back ({ captions[row], values[row], { 3, rowY, 65, 15 }, { 73, rowY, juce::jmax (0, valueWidth), 15 } });
    }
    return rows;
}

// The icons let the mouse through, so the tooltip window asks the tile, and the tile finds the
// icon under the pointer.
juce::String KNVDeviceGUIComponent::getTooltip()
{
    return KgetTooltipAt (getMouseXYRelative());
}

// The first shown icon at the position that has a tooltip wins, so the order of the list decides
// where icons overlap; the busy image comes first. Elsewhere the base's tooltip applies.
juce::String KNVDeviceGUIComponent::KgetTooltipAt (juce::Point<int> position)
{
    for (auto* icon : { busyImage.get(), muteImage.get(), outdatedFirmwareImage.get(), upgradeFailedImage.get(),
                        incompatibleFirmwareImage.get(), ampWarningImage.get(), ampShutdownImage.get(), clockOkImage.get(),
                        clockWarningImage.get() })
        if (KisShown (icon) && icon->getBounds().contains (position) && icon->getTooltip().isNotEmpty())
            return icon->getTooltip();
    return KGUINamedComponent::getTooltip();
}

// A double click is a shortcut for device setup. The call is virtual, so a derived tile that runs
// this action opens its dialog here, while the plain tile hands the ID to its base.
void KNVDeviceGUIComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    KperformPopupAction (kPopupDeviceSetup);
    KGUINamedComponent::mouseDoubleClick (event);
}

void KNVDeviceGUIComponent::buttonClicked (juce::Button* button)
{
    // Without the null check, listeners would be handed a null device once the device has been
    // destroyed and the tile is still on screen.
    if (button == &identifyButton && device != nullptr)
        kcallNVListeners ([this] (KNVDeviceGUIComponentListener& l) { l.KnvDeviceIdentifyRequestHandler (device); });
}

//==============================================================================
void KNVDeviceGUIComponent::KupdateDeviceClock()
{
    auto* calvoria = dynamic_cast<KCalvoriaPhysicalDevice*> (device);
    if (calvoria == nullptr || ! calvoria->KisDeviceOnline() || ! calvoria->KhasRealTimeClock())
        return;

    bool clockAhead = false;
    if (! calvoria->KgetDeviceFlagBits (clockAhead))
        return;

    const auto message = KUtility::KgetLocalizedMessageText (kMessageClockQuestion) + calvoria->KgetDeviceName() + " -> "
                         + KUtility::KgetCurrentTimeText() + KUtility::KgetLocalizedMessageText (kMessageClockWarning);
    // The pointer in calvoria was taken before the question; the hold makes sure it still names
    // the tile's device before the request below uses it.
    const KFlowHold hold (*this, "KNVDeviceGUIComponent->KupdateDeviceClock");
    if (! hold.KgoOn (KUtility::KshowOkCancelBox (message)))
        return;

    calvoria->KrequestRTClockThenReset();
}

// Replaces the lister for all tiles at once, including those that already exist.
void KNVDeviceGUIComponent::KsetSerialPortLister (KSerialPortLister lister)
{
    serialPortLister() = std::move (lister);
}

// The firmware flows are in KNVDeviceGUIComponentFirmware.cpp.
KNVDeviceGUIComponent::KSerialPortLister& kgetTileSerialPortLister();
// The lister's storage is private to this source file; this function has external linkage and
// gives the firmware flows access to the same object.
KNVDeviceGUIComponent::KSerialPortLister& kgetTileSerialPortLister()
{
    return serialPortLister();
}
