#pragma once

#include "discovery/KPhysicalDeviceStatusListener.h"
#include "ui/canvas/KGUINamedComponent.h"
#include "ui/devicetiles/KNVDeviceGUIComponentListener.h"
#include "ui/widgets/KModalDialogResultListener.h"

#include <functional>
#include <memory>
#include <vector>

class KCalvoriaDeviceProxy;
class KCalvoriaPhysicalDevice;
class KPembraDeviceDefinition;

/** The network-view tile of one discovered device: its name bar, a green (online) or grey
    body with MAC, IP, model and firmware version, the status icons, labels, overlays and the
    progress bar its identity record's status word and flag word call for, and an "Identify"
    button. Remove, identify and panel requests go to the network view through
    KNVDeviceGUIComponentListener. The family tiles derive from it and add their menus; the
    firmware flows they share (update, recovery, USB recovery, boot to recovery) live here.

    The tile watches its device as a status listener from construction to destruction and
    forgets it when the device goes first. Every child is made on first need and kept after
    it is taken off, so a status bit that comes and goes reuses it. Message thread only. */
class KNVDeviceGUIComponent : public KGUINamedComponent,
                              public KPhysicalDeviceStatusListener,
                              public juce::Button::Listener,
                              public KModalDialogResultListener
{
public:
    // --- popup items of the tiles ---
    static constexpr int kPopupDeviceSetup = 3;
    static constexpr int kPopupFirmwareUpdate = 4;
    static constexpr int kPopupIOCardUpdateAll = 5;
    static constexpr int kPopupIOCardUpdateSingle = 6;
    static constexpr int kPopupFrontPanelBIOSUpgrade = 7;
    static constexpr int kPopupRemoveDevice = 15;
    static constexpr int kPopupUSBFirmwareRecovery = 16;
    static constexpr int kPopupFirmwareRecovery = 18;
    static constexpr int kPopupBootToRecovery = 23;

    // --- status word bits the tile shows ---
    static constexpr juce::uint32 kStatusBusy = 0x1;
    static constexpr juce::uint32 kStatusFlashing = 0x2;
    static constexpr juce::uint32 kStatusMuted = 0x4;
    static constexpr juce::uint32 kStatusLoading = 0x20;
    static constexpr juce::uint32 kStatusRecovery = 0x800;
    static constexpr juce::uint32 kStatusSamplingRate = 0x1000;
    static constexpr juce::uint32 kStatusUpgradeFailed = 0x2000;
    static constexpr juce::uint32 kStatusAmpWarnings = 0x4000 | 0x8000 | 0x10000 | 0x20000 | 0x80000;
    static constexpr juce::uint32 kStatusAmpShutdowns = 0x40000 | 0x100000;

    // --- flag word bits ---
    static constexpr juce::uint32 kFlagProgress = 0x1;
    static constexpr juce::uint32 kFlagConfigLoadError = 0x40;

    /** Dialog result codes of the USB recovery flow. */
    static constexpr int kSerialPortSelectionCode = 1;
    static constexpr int kUSBUpgradeDialogCode = 2;

    /** The model may be any component; only a discovered device is watched. */
    explicit KNVDeviceGUIComponent (KComponent* model);
    ~KNVDeviceGUIComponent() override;

    // --- canvas operations ---

    /** The canvas set-up, then the tile keeps its own geometry (the network view lays tiles
        out) and both last words read "never shown"; a device with a proxy shows the proxy's
        connection state as KdeviceStateChanged does, and the marks of its status and flag
        words as they stand. */
    void KobjectInitialize() override;

    /** With the device's proxy absent or offline: a separator and "Remove Device From
        Zaroziri". True. */
    bool KfillPopupMenu (juce::PopupMenu& menu) override;

    /** Remove reaches the view's receivers; everything else goes to the canvas base. */
    void KperformPopupAction (int actionID) override;

    /** Whether this tile runs the popup action: a menu offers nothing else. The base runs
        only "Remove Device From Zaroziri". */
    virtual bool KhandlesPopupAction (int actionID) const;

    /** Re-reads status word and flag word and applies those that changed. */
    void KobtainDataFromModel() override;

    /** Shows the children of the status word (nothing when it equals the last shown). */
    virtual void KupdateStatusWord (juce::uint32 word);

    /** Shows the progress bar and the load-error label of the flag word (nothing when it
        equals the last shown). */
    virtual void KupdateFlagWord (juce::uint32 word);

    /** After the user asked to set every device's clock: for an online processor whose model
        checks its clock and whose clock is out of step, asks, then sets the clock and after
        that resets the device. */
    void KupdateDeviceClock();

    // --- receivers of the tile's requests (not owned, no duplicates) ---

    void KaddNVListener (KNVDeviceGUIComponentListener* listener);
    void KremoveNVListener (KNVDeviceGUIComponentListener* listener);
    int KgetNumNVListeners() const noexcept { return (int) nvListeners.size(); }

    // --- status notifications of the device ---

    void KdeviceOnlineStatusChanged (KPhysicalDevice* device, bool online) override;
    void KdeviceStateChanged (KPhysicalDevice* device, juce::int32 state) override;
    void KdeviceStatusValueChanged (KPhysicalDevice* device) override;
    void KdeviceFlagsChanged (KPhysicalDevice* device) override;
    void KdeviceOperationProgress (KPhysicalDevice* device) override;
    void KdeviceDestroyed (KPhysicalDevice* device) override;

    /** USB recovery's port selection (code 1) and USB upgrade dialog (code 2). */
    void KmodalDialogResultCallback (int callbackID, int result) override;

    // --- framework ---

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    /** The tooltip at the mouse (KgetTooltipAt). */
    juce::String getTooltip() override;

    /** The tooltip at the point of the tile: the reason of the status icon shown there, else
        the tile's own. The icons let the mouse through to the tile, which takes its clicks. */
    juce::String KgetTooltipAt (juce::Point<int> position);
    void buttonClicked (juce::Button* button) override;

    // --- what the tile shows ---

    /** One information row of the tile: its caption and its value, each with the area it is
        drawn in, in the row font; a text longer than its area is squeezed down to
        kInfoRowMinimumScale of its width, and only then cut with an ellipsis. */
    struct KInfoRow
    {
        juce::String caption, value;
        juce::Rectangle<int> captionArea, valueArea;
    };
    static constexpr float kInfoRowFontHeight = 15.0f;
    static constexpr float kInfoRowMinimumScale = 0.7f;

    /** The rows under the name bar, as painted: MAC address, IP address (with how the device
        got it, and whether it is reached across subnets), model and firmware version. Empty
        without a device. */
    std::vector<KInfoRow> KgetInfoRows() const;

    /** The tile's rows below its information rows, from the bottom up: the button row
        (Identify at its right end, a processor's panel button, the status icons from the left)
        and above it the band of status badges (the connection label at its left, the loading
        and sampling-rate labels, the family's lock mark at its right). At the network view's
        tile size none of them lies over another or over the information rows. */
    juce::Rectangle<int> KgetButtonRow() const noexcept;
    juce::Rectangle<int> KgetBadgeBand() const noexcept;

    KPhysicalDevice* KgetPhysicalDevice() const noexcept { return device; }
    bool KisFirmwareUpdateShown() const noexcept { return firmwareUpdateInProgress; }
    juce::TextButton& KgetIdentifyButton() noexcept { return identifyButton; }
    juce::uint32 KgetLastStatusWord() const noexcept { return lastStatusWord; }
    juce::uint32 KgetLastFlagWord() const noexcept { return lastFlagWord; }

    /** The children by role; null until first needed. */
    juce::ImageComponent* KgetBusyImage() const noexcept { return busyImage.get(); }
    juce::ImageComponent* KgetMuteImage() const noexcept { return muteImage.get(); }
    juce::ImageComponent* KgetUpgradeFailedImage() const noexcept { return upgradeFailedImage.get(); }
    juce::ImageComponent* KgetAmpWarningImage() const noexcept { return ampWarningImage.get(); }
    juce::ImageComponent* KgetAmpShutdownImage() const noexcept { return ampShutdownImage.get(); }
    juce::Label* KgetConnectionLabel() const noexcept { return connectionLabel.get(); }
    juce::Label* KgetSamplingRateLabel() const noexcept { return samplingRateLabel.get(); }
    juce::Label* KgetLoadingLabel() const noexcept { return loadingLabel.get(); }
    juce::Label* KgetFlashingOverlay() const noexcept { return flashingOverlay.get(); }
    juce::Label* KgetRecoveryOverlay() const noexcept { return recoveryOverlay.get(); }
    juce::ProgressBar* KgetProgressBar() const noexcept { return progressBar.get(); }

    /** Whether the child is shown on this tile (made, visible and a child of it). */
    bool KisShown (const juce::Component* child) const;

    // --- rules the tile applies, for its tests and the family tiles ---

    /** True when any of the dotted interface addresses lies in the device's subnet: for all
        four bytes (mask & device IP) equals (mask & interface IP). Texts that are no dotted
        address are skipped. */
    static bool KisInSubnetOfAny (const juce::uint8* deviceIP, const juce::uint8* mask, const juce::StringArray& interfaces);

    /** The tooltip of the amplifier-warning and -shutdown images: the lines of the set bits,
        in bit order. */
    static juce::String KgetAmplifierWarningText (juce::uint32 word);
    static juce::String KgetAmplifierShutdownText (juce::uint32 word);

    /** The firmware flows and the file filter each uses. */
    enum class KFirmwareFlow
    {
        calvoriaUpdate,       ///< value: the model's firmware type
        controlDeviceUpdate,  ///< value: the model's firmware type
        pembraUpdate,         ///< value: the firmware kind (2, 3 or 7)
        recovery,             ///< value: the firmware kind (4 or 5)
        usbRecovery           ///< value: not used
    };

    /** The file chooser's pattern of a flow; empty when the flow has no file for the value. */
    static juce::String KgetFirmwareFileFilter (KFirmwareFlow flow, int value);

    /** The serial ports offered by USB recovery, "description (/dev/name)" -> "/dev/name".
        The port list of the system unless replaced (tests replace it); an empty function
        restores it. */
    using KSerialPortLister = std::function<juce::StringPairArray()>;
    static void KsetSerialPortLister (KSerialPortLister lister);

protected:
    /** A flow's hold on its tile and device across a modal box or file chooser. These run
        the message loop while they wait for the user, and a service may delete the device
        meanwhile (a device heard again as another model, after a reboot into recovery), and
        the network view the tile with it. Taken before the first question; Kgone after each
        one. */
    class KFlowHold
    {
    public:
        KFlowHold (KNVDeviceGUIComponent& tile, juce::String flowName);

        /** True, with a WARNING line naming the flow, when the tile or its device is gone:
            the flow stops there and touches neither. */
        bool Kgone() const;

        /** The answer of a question, false also when the tile or device went meanwhile. */
        bool KgoOn (bool answer) const { return answer && ! Kgone(); }

    private:
        juce::Component::SafePointer<KNVDeviceGUIComponent> tile;
        juce::WeakReference<KComponent> heldDevice;
        juce::String flow;
    };

    /** The device as a processor of the families with firmware work; null otherwise. */
    KCalvoriaPhysicalDevice* kgetFirmwareDevice() const;

    /** The model's firmware type (0 when it has no firmware upgrade or no definition). */
    int kgetFirmwareType() const;

    /** The firmware file step: a chooser with the title of message 215 in the console's last
        folder; a default File when cancelled; when the chosen file is missing the log line
        (missingLogText and the file's name) at level 4 and a default File; a default File
        too when the flow's tile or device went while the chooser was open. */
    juce::File kchooseFirmwareFile (const juce::String& filter, const juce::String& missingLogText, const KFlowHold& hold);

    /** Network firmware update of a processor or control-device tile: confirmation, firmware
        type check (logName heads the log lines), file step, the device's load with kind 1,
        the error text or message 209. */
    void krunFirmwareUpdate (const juce::String& logName, bool controlDevice);

    /** Update of a Pembra processor: main firmware (kind 2, with confirmation), all I/O cards
        (7), one card or the front panel (3). */
    void krunPembraFirmwareUpdate (int kind, const juce::String& logName);

    /** Recovery of a device in recovery mode: confirmation, "*.zfw" file, the device's
        recovery load of the kind (4 or 5). */
    void krunFirmwareRecovery (int kind, const juce::String& missingLogText);

    /** USB recovery: two confirmations, the image file (kept), then the serial-port
        selection, which goes on in KmodalDialogResultCallback. */
    void kstartUSBFirmwareRecovery (const juce::String& logName);

    /** Asks, then tells the device to boot into recovery mode. */
    void kbootToRecovery();

    /** Calls every receiver, the last added first. */
    template <typename Callback>
    void kcallNVListeners (Callback&& callback)
    {
        const auto snapshot = nvListeners;
        for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
            if (std::find (nvListeners.begin(), nvListeners.end(), *it) != nvListeners.end())
                callback (**it);
    }

    KPhysicalDevice* device = nullptr;
    juce::uint32 lastStatusWord = 0xffffffffu;
    juce::uint32 lastFlagWord = 0xffffffffu;
    juce::String usbFirmwarePath;    ///< the image chosen by USB recovery, until the next flow
    juce::String usbRecoveryLogName; ///< the tile's log name of the running USB recovery
    juce::StringPairArray usbOfferedPorts; ///< the ports the serial-port selection offered

    std::unique_ptr<juce::ImageComponent> busyImage, muteImage, clockOkImage, clockWarningImage, outdatedFirmwareImage,
        upgradeFailedImage, incompatibleFirmwareImage, ampWarningImage, ampShutdownImage;
    std::unique_ptr<juce::Label> connectionLabel, samplingRateLabel, loadingLabel, flashingOverlay, recoveryOverlay;
    std::unique_ptr<juce::ProgressBar> progressBar;
    double progressValue = 0.0;
    juce::TextButton identifyButton;

    /** Where a processor tile's panel button goes in the button row: from left, or past the
        status icons where they reach further, to a gap before the Identify button. */
    juce::Rectangle<int> kgetPanelButtonBounds (int left) const noexcept;

    /** Shows the child on the tile (made visible, added, under the identify button) or takes
        it off (kept for later). */
    void kshowChild (juce::Component& child, bool show);

    /** The image child, made on first need with its picture and tooltip. */
    juce::ImageComponent& kimageChild (std::unique_ptr<juce::ImageComponent>& child, const juce::Image& image, const juce::String& tooltip);

    /** The device's proxy is there and online. */
    bool kisProxyOnline() const;

    /** The proxy of the Calvoria and Pembra families and its model definition; null without
        them. */
    KCalvoriaDeviceProxy* kgetFamilyProxy() const;
    const KPembraDeviceDefinition* kgetDefinition() const;

    /** The device reports a password (it is locked); the console holds that password. */
    bool kisLocked() const;
    bool kisLoggedIn() const;

    /** The proxy's connection state (0 without a proxy). */
    int kgetConnectionState() const;

    /** Adds the item when the tile handles it (KhandlesPopupAction). */
    void kaddItem (juce::PopupMenu& menu, int actionID, const juce::String& text, bool enabled);

    /** Asks with the message row, the device name and "\nDo you want to proceed?"; true for
        Ok while the tile and its device are still there (flowName names the flow in the log
        line when they are not). */
    bool kconfirmForDevice (int messageRow, const juce::String& flowName);

    /** The proxy's firmware-update-in-progress flag as last read (KobtainDataFromModel of the
        tiles that show it). */
    bool firmwareUpdateInProgress = false;

    /** Reads the flag afresh, then, while it is set, white at alpha 0.7 over the tile and the
        firmware-update text in red. */
    void kpaintFirmwareUpdateOverlay (juce::Graphics& g);

    /** Reads the proxy's firmware-update flag into firmwareUpdateInProgress. */
    void kreadFirmwareUpdateFlag();

    /** "Reboot Device": logs the item under the tile's log name, asks with the device name,
        then reboots the device (remote command 0). */
    void kaskAndReboot (const juce::String& logName);

private:
    juce::uint32 kreadStatusWord() const;
    juce::uint32 kreadFlagWord() const;
    void kupdateConnectionLabel (juce::int32 state);
    juce::Label& klabelChild (std::unique_ptr<juce::Label>& child, const juce::String& text);
    /** A status label's font: height 15 where its text fits its box squeezed at most to
        kInfoRowMinimumScale; a longer text (a translation) takes a smaller height, down to 11. */
    static void kfitStatusLabelFont (juce::Label& label);
    juce::Label& koverlayChild (std::unique_ptr<juce::Label>& child, const juce::String& text);
    void kshowLoadingLabel (bool error);

    std::vector<KNVDeviceGUIComponentListener*> nvListeners;
    int iconRowEnd = 0; ///< the right edge of the last status icon shown, as last laid out

    JUCE_DECLARE_NON_COPYABLE (KNVDeviceGUIComponent)
};
