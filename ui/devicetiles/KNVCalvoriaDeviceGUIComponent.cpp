/*
 * Builds the popup menu shared by the Calvoria family, carries out its actions, and shows lock,
 * clock and firmware state on the tile. The menu follows the device's definition and the proxy's
 * status, and a chosen item returns through KperformPopupAction, which tries the family's actions
 * before those of the base class. Flows that open a dialog keep a KFlowHold and ask it afterwards
 * whether they may still touch the tile. Subclasses join in through the virtual methods and by
 * setting accessFollowsStatus.
 */
#include "ui/devicetiles/KNVCalvoriaDeviceGUIComponent.h"

#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KDeviceID.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSystemSettings.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/devicetiles/KDeviceSetupLauncher.h"
#include "ui/devicetiles/KDeviceTileRows.h"

using namespace KDeviceTileRows;

KNVCalvoriaDeviceGUIComponent::KNVCalvoriaDeviceGUIComponent (KComponent* model)
    : KNVDeviceGUIComponent (model)
{
}

//==============================================================================
bool KNVCalvoriaDeviceGUIComponent::KhandlesPopupAction (int actionID) const
{
    // The same IDs that kperformFamilyAction carries out; a new action has to go into both. Mute
    // is missing here although kaddFamilyItems can offer it: the processor tile claims and
    // performs it.
    switch (actionID)
    {
        case kPopupLogin:
        case kPopupLogout:
        case kPopupDeviceSetup:
        case kPopupFirmwareUpdate:
        case kPopupFlash:
        case kPopupStopFlash:
        case kPopupReboot:
        case kPopupUSBFirmwareRecovery:
        case kPopupResync:
        case kPopupReconnectWan:
            return true;
        default:
            return KNVDeviceGUIComponent::KhandlesPopupAction (actionID);
    }
}

bool KNVCalvoriaDeviceGUIComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    kaddFamilyItems (menu);
    return true;
}

void KNVCalvoriaDeviceGUIComponent::kaddFamilyItems (juce::PopupMenu& menu)
{
    const bool online = kisProxyOnline();
    // Without a proxy the status is 0, so the device counts as neither muted nor flashing.
    const auto status = kgetFamilyProxy() != nullptr ? kgetFamilyProxy()->KgetDeviceStatus() : 0u;

    if (kisLocked())
    {
        const bool loggedIn = kisLoggedIn();
        // At most one of the pair is enabled: login while logged out, logout while logged in, and
        // neither while offline. Mute and flash below follow the same pattern.
        kaddItem (menu, kPopupLogin, KUtility::KgetLocalizedText (kTextLogin), online && ! loggedIn);
        kaddItem (menu, kPopupLogout, KUtility::KgetLocalizedText (kTextLogout), online && loggedIn);
        menu.addSeparator();
    }

    kaddItem (menu, kPopupDeviceSetup, KUtility::KgetLocalizedText (kTextDeviceSetup), true);
    menu.addSeparator();

    if (const auto* definition = kgetDefinition())
    {
        if (definition->KisMute())
        {
            const bool muted = (status & kStatusMuted) != 0;
            kaddItem (menu, kPopupMute, KUtility::KgetLocalizedText (kTextMute), online && ! muted);
            kaddItem (menu, kPopupUnmute, KUtility::KgetLocalizedText (kTextUnmute), online && muted);
            menu.addSeparator();
        }
        if (definition->KisFlash())
        {
            const bool flashing = (status & kStatusFlashing) != 0;
            kaddItem (menu, kPopupFlash, KUtility::KgetLocalizedText (kTextFlash), online && ! flashing);
            kaddItem (menu, kPopupStopFlash, KUtility::KgetLocalizedText (kTextStopFlash), online && flashing);
            menu.addSeparator();
        }
        if (definition->KisFirmwareUpgrade())
        {
            // PopupMenu drops a separator that follows another one, so each block can add its own
            // without knowing what came before.
            menu.addSeparator();
            kaddItem (menu, kPopupFirmwareUpdate, KUtility::KgetLocalizedText (kTextFirmwareUpdate), online);
        }
        if (definition->KisFrontPanelFirmwareUpgrade())
            kaddItem (menu, kPopupFrontPanelBIOSUpgrade, "Front Panel BIOS Upgrade", online);
        if (definition->KisIOFirmwareUpgrade())
        {
            kaddItem (menu, kPopupIOCardUpdateAll, KUtility::KgetLocalizedText (kTextIOCardsAll), online);
            kaddItem (menu, kPopupIOCardUpdateSingle, KUtility::KgetLocalizedText (kTextIOCardSingle), online);
        }
        auto* processor = kgetFirmwareDevice();
        // The item needs a device that offers this recovery, the advanced management setting, and
        // a tile that claims the action. KhandlesPopupAction is virtual, so the answer is that of
        // the actual tile class.
        if (processor != nullptr && processor->KisHollinRecoveryAvailable() && KUtility::KgetSystemSettings().advanceManagement
            && KhandlesPopupAction (kPopupBootToRecovery))
        {
            menu.addSeparator();
            kaddItem (menu, kPopupBootToRecovery, KUtility::KgetLocalizedText (kTextBootToRecovery), online);
        }
        // Meant for a device that cannot be reached over the network, so it appears only while
        // offline and is then always enabled.
        if (definition->KisFirmwareUpgrade() && ! online && kgetFirmwareType() == kFirmwareTypeImage)
            kaddItem (menu, kPopupUSBFirmwareRecovery, KUtility::KgetLocalizedText (kTextUSBRecovery), true);
        if (definition->KisClearData() || definition->KisFirmwareUpgrade())
            menu.addSeparator();
    }

    // Only for a proxy that is online but in connection state 2, not in state 1, which counts as
    // ready.
    if (online && kgetConnectionState() == 2)
    {
        kaddItem (menu, kPopupResync, KUtility::KgetLocalizedText (kTextResync), true);
        menu.addSeparator();
    }

    auto* proxy = device != nullptr ? device->KgetProxy() : nullptr;
    if (proxy != nullptr && proxy->KisRemoteDevice())
    {
        // Enabled the opposite way from most items: there is something to reconnect only while the
        // remote device is offline.
        kaddItem (menu, kPopupReconnectWan, KUtility::KgetLocalizedText (kTextReconnectWan), ! online);
        menu.addSeparator();
    }

    if (const auto* definition = kgetDefinition(); definition != nullptr && definition->KisRemoteReset())
    {
        kaddItem (menu, kPopupReboot, KUtility::KgetLocalizedText (kTextReboot), online);
        menu.addSeparator();
    }

    // The base class adds its items last, so they stand at the end of the menu. A subclass that
    // wants an item at the top adds it before calling this method, as the processor tile does with
    // the export.
    KNVDeviceGUIComponent::KfillPopupMenu (menu);
}

//==============================================================================
void KNVCalvoriaDeviceGUIComponent::KperformPopupAction (int actionID)
{
    if (! kperformFamilyAction (actionID))
        KNVDeviceGUIComponent::KperformPopupAction (actionID);
}

// Returns true for every ID it knows, even if the device is missing and nothing was done, so the
// base class is not asked about it as well. False means only that the ID is not one of the
// family's.
bool KNVCalvoriaDeviceGUIComponent::kperformFamilyAction (int actionID)
{
    auto* processor = kgetFirmwareDevice();
    switch (actionID)
    {
        case kPopupLogin:
            if (processor != nullptr)
                klogin();
            return true;
        case kPopupLogout:
            if (processor != nullptr)
                klogout();
            return true;
        case kPopupDeviceSetup:
            if (device != nullptr)
                KDeviceTiles::KopenDeviceSetup (device);
            return true;
        case kPopupFirmwareUpdate:
            krunFirmwareUpdate (kgetLogName(), false);
            return true;
        case kPopupFlash:
        case kPopupStopFlash:
            if (processor != nullptr)
                processor->KrequestFrontPanelFlashing (actionID == kPopupFlash);
            return true;
        case kPopupReboot:
            kaskAndReboot (kgetLogName());
            return true;
        case kPopupUSBFirmwareRecovery:
            kstartUSBFirmwareRecovery (kgetLogName());
            return true;
        case kPopupResync:
            // Does no more than mark the proxy as offline; no request is sent from here.
            if (auto* family = kgetFamilyProxy())
                family->KsetOnlineFlag (false);
            return true;
        case kPopupReconnectWan:
            if (processor != nullptr)
                processor->KrequestRemoteDeviceQuery();
            return true;
        default:
            return false;
    }
}

void KNVCalvoriaDeviceGUIComponent::klogin()
{
    auto* processor = kgetFirmwareDevice();
    if (processor == nullptr)
        return;

    // Two dialogs can open in this flow, and the tile may be removed during either. The hold is
    // therefore asked after each one, before members are used again.
    const KFlowHold hold (*this, "KNVCalvoriaDeviceGUIComponent->klogin");
    juce::String typed;
    if (! hold.KgoOn (KUtility::KshowTextInputBox (KUtility::KgetLocalizedText (kTextChangePassword),
                                                   KUtility::KgetLocalizedMessageText (kMessageEnterPassword), typed, true)))
        return;

    // A refused password is not kept: the device's lock stays as it was.
    if (! processor->KloginWithPassword (typed.toUpperCase()))
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageInvalidPassword));
        if (hold.Kgone())
            return;
    }

    KupdateAccessState();
    repaint();
}

void KNVCalvoriaDeviceGUIComponent::klogout()
{
    auto* processor = kgetFirmwareDevice();
    if (processor == nullptr)
    {
        // Without a device there is nothing to log out of, but tooltip and lock mark are still
        // brought up to date.
        KupdateAccessState();
        repaint();
        return;
    }

    const KFlowHold hold (*this, "KNVCalvoriaDeviceGUIComponent->klogout");
    // The answer is kept in a local so that the check for a removed tile comes before anything is
    // done with it. On cancel only the display is refreshed.
    const bool confirmed = KUtility::KshowOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageLogout));
    if (hold.Kgone())
        return;
    if (confirmed)
        processor->KsetLocalPassword ({}, false);

    KupdateAccessState();
    repaint();
}

void KNVCalvoriaDeviceGUIComponent::kmute (bool on)
{
    auto* processor = kgetFirmwareDevice();
    // The device is looked up first, so without one no question is asked. The request goes out
    // only once the user has confirmed.
    if (processor != nullptr && kconfirmForDevice (on ? kMessageMute : kMessageUnmute, "KNVCalvoriaDeviceGUIComponent->kmute"))
        processor->KrequestMute (on);
}

//==============================================================================
void KNVCalvoriaDeviceGUIComponent::KobtainDataFromModel()
{
    // Comes before the base class's refresh, so that this already works with the current flag.
    kreadFirmwareUpdateFlag();
    KNVDeviceGUIComponent::KobtainDataFromModel();
}

void KNVCalvoriaDeviceGUIComponent::KupdateFlagWord (juce::uint32 word)
{
    // An unchanged word ends here, which spares the images and the layout. The comparison must
    // stay ahead of the base call, as lastFlagWord is not set in this method.
    if (word == lastFlagWord)
        return;
    KNVDeviceGUIComponent::KupdateFlagWord (word);

    // An image is created the first time it has to be shown. Hiding one that was never needed does
    // nothing, so a device without trouble gets no hidden children.
    auto showImage = [this] (std::unique_ptr<juce::ImageComponent>& child, bool show, const juce::Image& image, int tooltipRow)
    {
        if (show)
            kshowChild (kimageChild (child, image, KUtility::KgetLocalizedShortText (tooltipRow)), true);
        else if (child != nullptr)
            kshowChild (*child, false);
    };

    // One bit drives both images, so showing one hides the other. If the definition has no clock
    // check, neither is touched.
    if (const auto* definition = kgetDefinition(); definition != nullptr && definition->KisCheckClock())
    {
        const bool outOfStep = (word & kFlagClockNotInSync) != 0;
        showImage (clockOkImage, ! outOfStep, gImageClockOkIcon, kShortClockOk);
        showImage (clockWarningImage, outOfStep, gImageClockWarningIcon, kShortClockWarning);
    }
    showImage (outdatedFirmwareImage, (word & kFlagOutdatedFirmware) != 0, gImageWarningIcon, kShortOutdatedFirmware);
    showImage (incompatibleFirmwareImage, (word & kFlagIncompatibleFirmware) != 0, gImageErrorIcon, kShortIncompatibleFirmware);
    // Images may have appeared or gone, so the tile is laid out again.
    resized();
}

void KNVCalvoriaDeviceGUIComponent::KupdateAccessState()
{
    // A device without a lock gets an empty tooltip, which also clears one left from the time it
    // was locked.
    if (kisLocked())
        setTooltip (KUtility::KgetLocalizedShortText (kisLoggedIn() ? kShortLoggedIn : kShortLocked));
    else
        setTooltip ({});
}

void KNVCalvoriaDeviceGUIComponent::KsetSelected (bool selected)
{
    KNVDeviceGUIComponent::KsetSelected (selected);
    // The call is virtual, so a subclass that sets the flag gets its own version run here and in
    // the two handlers below, after the base class has taken in the change.
    if (accessFollowsStatus)
        KupdateAccessState();
}

void KNVCalvoriaDeviceGUIComponent::KdeviceOnlineStatusChanged (KPhysicalDevice* changed, bool online)
{
    KNVDeviceGUIComponent::KdeviceOnlineStatusChanged (changed, online);
    if (accessFollowsStatus)
        KupdateAccessState();
}

void KNVCalvoriaDeviceGUIComponent::KdeviceStateChanged (KPhysicalDevice* changed, juce::int32 state)
{
    KNVDeviceGUIComponent::KdeviceStateChanged (changed, state);
    if (accessFollowsStatus)
        KupdateAccessState();
}

// Enables the button only if all four conditions hold, and has the tooltip name the first that
// fails. With reloadOffer set, a differing setting version turns the button into an upgrade offer
// instead.
void KNVCalvoriaDeviceGUIComponent::kupdatePanelButton (juce::TextButton& button, bool reloadOffer)
{
    const bool online = kisProxyOnline();
    const bool ready = kgetConnectionState() == 1;
    auto* processor = kgetFirmwareDevice();
    // A flag state of 0 counts as incompatible firmware, and so does a missing device.
    const bool compatible = processor != nullptr && processor->KgetDeviceFlagState() != 0;
    const bool loggedIn = kgetFamilyProxy() != nullptr && kisLoggedIn();
    button.setEnabled (online && ready && compatible && loggedIn);

    const auto flags = kgetFamilyProxy() != nullptr ? kgetFamilyProxy()->KgetDeviceStatusFlags() : 0u;
    // Only the text and tooltip change for the offer; whether the button is enabled was settled
    // above. The early return keeps the panel texts from overwriting them.
    if (reloadOffer && online && (flags & kFlagSettingVersionDiffers) != 0)
    {
        button.setButtonText (KUtility::KgetLocalizedText (kTextUpgradeSoftware));
        button.setTooltip (KUtility::KgetLocalizedShortText (kShortReloadSetting));
        return;
    }

    button.setButtonText (KUtility::KgetLocalizedText (kTextOpenPanel));
    // The starting value is what remains if every other check passes but the login is missing. The
    // order matters: a device that is offline and not logged in says "not online", as that has to
    // be put right first.
    int tooltip = kShortNotLoggedIn;
    if (! online)
        tooltip = kShortNotOnline;
    else if (! ready)
        tooltip = kShortNotReady;
    else if (! compatible)
        tooltip = kShortFirmwareNotSupported;
    else if (loggedIn)
        tooltip = kShortOpenPanel;
    button.setTooltip (KUtility::KgetLocalizedShortText (tooltip));
}

//==============================================================================
KNVCalvoriaDeviceGUIComponent::KLockMark KNVCalvoriaDeviceGUIComponent::KgetLockMark() const
{
    // The lock is asked first, so a device without one gets no mark whatever its login state.
    if (! kisLocked())
        return KLockMark::none;
    return kisLoggedIn() ? KLockMark::loggedIn : KLockMark::locked;
}

void KNVCalvoriaDeviceGUIComponent::paint (juce::Graphics& g)
{
    KNVDeviceGUIComponent::paint (g);

    if (const auto mark = KgetLockMark(); mark != KLockMark::none)
    {
        // The open lock stands for a logged-in device, the closed one for a device still waiting
        // for its password.
        const auto& icon = mark == KLockMark::loggedIn ? gImageUnlockIcon : gImageLockIcon;
        g.drawImageAt (icon, KgetLockMarkBounds().getX(), KgetLockMarkBounds().getY());
    }
    // Drawn after the lock mark, so that a running update covers it too.
    kpaintFirmwareUpdateOverlay (g);
}

juce::Rectangle<int> KNVCalvoriaDeviceGUIComponent::KgetLockMarkBounds() const noexcept
{
    // Both marks are of one size; in the tile's bottom corner they would lie under the Identify button.
    constexpr int rightMargin = 5;
    // Measured from the right edge: on a tile 200 wide, an icon 16 wide would start at 200 - 5 -
    // 16 = 179. Its top is that of the badge band.
    return { getWidth() - rightMargin - gImageLockIconWidth, KgetBadgeBand().getY(), gImageLockIconWidth, gImageLockIconHeight };
}
