#pragma once

#include "ui/devicetiles/KNVDeviceGUIComponent.h"

/** The tile of the Calvoria and Pembra families: device lock with login and logout, device
    setup, front-panel flashing, firmware update and USB recovery, re-synchronising, the
    reconnection of a remote device and rebooting, with the clock and firmware icons, the lock
    icon and an overlay while a firmware update runs.

    The menu offers only what the tile can do (KhandlesPopupAction): family tiles that add
    actions (mute, I/O-card firmware, recovery, design export) say so and the same menu
    builder offers their items. Everything the menu and the icons depend on is read afresh
    from the device and its proxy each time. Message thread. */
class KNVCalvoriaDeviceGUIComponent : public KNVDeviceGUIComponent
{
public:
    // --- popup items of the family ---
    static constexpr int kPopupLogin = 1;
    static constexpr int kPopupLogout = 2;
    static constexpr int kPopupMute = 8;
    static constexpr int kPopupUnmute = 9;
    static constexpr int kPopupFlash = 10;
    static constexpr int kPopupStopFlash = 11;
    static constexpr int kPopupExportDesign = 12;
    static constexpr int kPopupClearData = 13;
    static constexpr int kPopupReboot = 14;
    static constexpr int kPopupResync = 21;
    static constexpr int kPopupReconnectWan = 22;
    static constexpr int kPopupSyncPresetFiles = 24;
    static constexpr int kPopupClearPresetFiles = 25;

    // --- flag word bits of the family ---
    static constexpr juce::uint32 kFlagClockNotInSync = 0x2;
    static constexpr juce::uint32 kFlagOutdatedFirmware = 0x4;
    static constexpr juce::uint32 kFlagIncompatibleFirmware = 0x8;
    static constexpr juce::uint32 kFlagSettingVersionDiffers = 0x80;

    explicit KNVCalvoriaDeviceGUIComponent (KComponent* model);

    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;

    /** Keeps the proxy's firmware-update flag, then the tile base's. */
    void KobtainDataFromModel() override;

    /** The tile base's, then the clock, outdated- and incompatible-firmware images. */
    void KupdateFlagWord (juce::uint32 word) override;

    bool KhandlesPopupAction (int actionID) const override;

    /** The tile's tooltip after the lock state: logged in, locked, or none when unlocked. */
    virtual void KupdateAccessState();

    /** The base's, then the access state on the tiles whose access follows the status. */
    void KsetSelected (bool selected) override;
    void KdeviceOnlineStatusChanged (KPhysicalDevice* device, bool online) override;
    void KdeviceStateChanged (KPhysicalDevice* device, juce::int32 state) override;


    void paint (juce::Graphics& g) override;

    // --- what the tile reads, for the family tiles and tests ---

    /** The mark the tile draws in its corner: none for an unlocked device, the lock while the
        console does not hold the device's password, the open lock once it does. */
    enum class KLockMark { none, locked, loggedIn };
    KLockMark KgetLockMark() const;

    /** Where the lock mark is drawn: at the right end of the badge band, above the Identify
        button, its right edge 5 pixels in from the tile's. */
    juce::Rectangle<int> KgetLockMarkBounds() const noexcept;

    juce::ImageComponent* KgetClockOkImage() const noexcept { return clockOkImage.get(); }
    juce::ImageComponent* KgetClockWarningImage() const noexcept { return clockWarningImage.get(); }
    juce::ImageComponent* KgetOutdatedFirmwareImage() const noexcept { return outdatedFirmwareImage.get(); }
    juce::ImageComponent* KgetIncompatibleFirmwareImage() const noexcept { return incompatibleFirmwareImage.get(); }

protected:
    /** The menu of the family, in its order; items the tile does not handle are left out. */
    void kaddFamilyItems (juce::PopupMenu& menu);

    /** The actions of the family; false for an ID it does not run. */
    bool kperformFamilyAction (int actionID);

    /** Login and logout. */
    void klogin();
    void klogout();

    /** Asks, then mutes or unmutes the device. */
    void kmute (bool on);

    /** Panel button of the processor tiles: enabled only with access granted; text and
        tooltip after the first failing condition. With reloadOffer, flag-word bit 0x80 on an
        online device turns it into the settings reload. */
    void kupdatePanelButton (juce::TextButton& button, bool reloadOffer);

    /** Processor tiles refresh their access state on selection, online and connection
        changes; a plain family tile only after login and logout. */
    bool accessFollowsStatus = false;

    /** The log name of the tile's class in the firmware flows. */
    virtual juce::String kgetLogName() const { return "KNVCalvoriaDeviceGUIComponent"; }

private:
    JUCE_DECLARE_NON_COPYABLE (KNVCalvoriaDeviceGUIComponent)
};

/** The touch-panel, site-manager, PC-panel and mini-panel tiles: the family's tile. */
class KNVCalvoriaTouchDeviceGUIComponent : public KNVCalvoriaDeviceGUIComponent
{
public:
    using KNVCalvoriaDeviceGUIComponent::KNVCalvoriaDeviceGUIComponent;
};

class KNVCalvoriaSMDeviceGUIComponent : public KNVCalvoriaDeviceGUIComponent
{
public:
    using KNVCalvoriaDeviceGUIComponent::KNVCalvoriaDeviceGUIComponent;
};

class KNVCalvoriaPCDeviceGUIComponent : public KNVCalvoriaDeviceGUIComponent
{
public:
    using KNVCalvoriaDeviceGUIComponent::KNVCalvoriaDeviceGUIComponent;
};

class KNVCalvoriaMiniDeviceGUIComponent : public KNVCalvoriaDeviceGUIComponent
{
public:
    using KNVCalvoriaDeviceGUIComponent::KNVCalvoriaDeviceGUIComponent;
};
