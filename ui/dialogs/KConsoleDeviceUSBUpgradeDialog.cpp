/*
 * Shows the user one USB firmware operation and reports how it ended. KactivateDialog takes a
 * device and an operation code; the code picks an entry of kOperations, from which the title and
 * the success message are built. The dialog then listens to the device, and while it holds one,
 * each notification copies the proxy's progress and status text into the window and sets the
 * button's caption. The button and the window's close button both go through
 * kreleaseUnlessRunning, which refuses to close while the proxy is loading and otherwise lets the
 * device go.
 */
#include "ui/dialogs/KConsoleDeviceUSBUpgradeDialog.h"

#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "proxies/KCalvoriaDeviceProxy.h"

namespace
{
    using KUSBUpgradeVersions = const char* const[7];

    // English, Simplified Chinese, Traditional Chinese, German, Italian, French, Spanish.
    KUSBUpgradeVersions kOkText = { "Ok", "确定", "確定", "OK", "OK", "OK", "Aceptar" };
    // Entries follow the language order given above. A list shorter than seven would still
    // compile, with null pointers in the remaining slots, so a new text needs all seven.
    KUSBUpgradeVersions kCancelText = { "Cancel", "取消", "取消", "Abbrechen", "Annulla", "Annuler", "Cancelar" };
    KUSBUpgradeVersions kRecoveryTitle = { "USB Firmware Recovery", "USB 固件恢复", "USB 韌體復原",
                                           "USB-Firmware-Wiederherstellung", "Ripristino firmware USB",
                                           "Récupération du micrologiciel USB", "Recuperación de firmware USB" };
    KUSBUpgradeVersions kWindowTitle = { "Device USB Firmware Recovery", "设备 USB 固件恢复", "裝置 USB 韌體復原",
                                                          "USB-Firmware-Wiederherstellung des Geräts",
                                                          "Ripristino firmware USB del dispositivo",
                                                          "Récupération du micrologiciel USB de l'appareil",
                                                          "Recuperación de firmware USB del dispositivo" };
    KUSBUpgradeVersions kAbortQuestion = {
        "USB upgrade in progress. Are you sure you want to abort this operation.",
        "USB 升级正在进行。确定要中止此操作吗？",
        "USB 升級正在進行。確定要中止此操作嗎？",
        "USB-Aktualisierung läuft. Möchten Sie diesen Vorgang wirklich abbrechen?",
        "Aggiornamento USB in corso. Interrompere davvero questa operazione?",
        "Mise à jour USB en cours. Voulez-vous vraiment interrompre cette opération ?",
        "Actualización USB en curso. ¿Seguro que desea cancelar esta operación?"
    };
    KUSBUpgradeVersions kFailureMessage = {
        "USB firmware upgrade failure, please retry.",
        "USB 固件升级失败，请重试。",
        "USB 韌體升級失敗，請重試。",
        "USB-Firmware-Aktualisierung fehlgeschlagen, bitte erneut versuchen.",
        "Aggiornamento firmware USB non riuscito, riprovare.",
        "Échec de la mise à jour du micrologiciel USB, veuillez réessayer.",
        "Error en la actualización de firmware USB; vuelva a intentarlo."
    };
    // Used just for a code outside the operation table; codes inside it take their success text
    // from the message rows.
    KUSBUpgradeVersions kDiagnosticSuccess = {
        "Successful. Device will start diagnostic test automatically.\n\nYou can now disconnect the USB connection from the device.",
        "成功。设备将自动开始诊断测试。\n\n现在可以断开设备的 USB 连接。",
        "成功。裝置將自動開始診斷測試。\n\n現在可以中斷裝置的 USB 連線。",
        "Erfolgreich. Das Gerät startet den Diagnosetest automatisch.\n\nSie können die USB-Verbindung zum Gerät jetzt trennen.",
        "Operazione riuscita. Il dispositivo avvierà automaticamente il test diagnostico.\n\nOra è possibile scollegare la connessione USB dal dispositivo.",
        "Réussi. L'appareil lancera automatiquement le test de diagnostic.\n\nVous pouvez maintenant débrancher la connexion USB de l'appareil.",
        "Correcto. El dispositivo iniciará automáticamente la prueba de diagnóstico.\n\nYa puede desconectar la conexión USB del dispositivo."
    };

    // Interface and message rows of the operation table.
    constexpr int kRecoveryRow = 678;
    constexpr int kBIOSUpdateRow = 975;
    constexpr int kRecoverySuccessRow = 255;
    constexpr int kUpdateSuccessRow = 319;
    constexpr int kCPUBoardSuccessRow = 320;
    constexpr int kRecoveryBootRow = 332;
    constexpr int kDiagnosticBootRow = 334;

    /** One row of the operation table: the title's literal and interface row (0: none), the
        success message's literal and message row (0: none). */
    struct KUSBOperation
    {
        const char* titleText;
        int titleRow;
        const char* successText;
        // Above 0 in each entry of the table, so KgetSuccessMessage appends the row without the
        // test that KgetOperationTitle makes for the title row.
        int successRow;
    };

    // The index is the operation code, so the order is fixed: kUSBFirmwareRecovery (0),
    // kDiagnosticFirmware (1) and kRecoveryBoot (6) must keep meeting their entries. An entry
    // added at the end becomes valid through the array's size.
    constexpr KUSBOperation kOperations[] = {
        { "", kRecoveryRow, "", kRecoverySuccessRow },
        { "Calvoria Diagnostic firmware ", 0, "Calvoria Diagnostic ", kUpdateSuccessRow },
        { "Pembra Main Board ", kBIOSUpdateRow, "Pembra Main Board ", kUpdateSuccessRow },
        { "Pembra CPU Board ", kRecoveryRow, "", kCPUBoardSuccessRow },
        { "Pembra I/O Board ", kBIOSUpdateRow, "Pembra I/O Board ", kUpdateSuccessRow },
        { "Pembra Vexa Front Panel ", kBIOSUpdateRow, "Pembra Vexa Front Panel ", kUpdateSuccessRow },
        { "Booting recovery mode", 0, "Recovery boot ", kRecoveryBootRow },
        { "Booting (Quick Test) diagnostic mode", 0, "Quick Diagnostic boot ", kDiagnosticBootRow },
        { "Booting (Full Test) diagnostic mode", 0, "Full Diagnostic boot ", kDiagnosticBootRow },
        { "Fenna ", kBIOSUpdateRow, "Fenna ", kUpdateSuccessRow },
        { "Mirt BT ", kBIOSUpdateRow, "Mirt BT ", kUpdateSuccessRow },
        { "Mirt USB ", kBIOSUpdateRow, "Mirt USB ", kUpdateSuccessRow },
        { "Mirt XLR ", kBIOSUpdateRow, "Mirt XLR ", kUpdateSuccessRow },
        { "Relva Amp ", kBIOSUpdateRow, "Relva Amp ", kUpdateSuccessRow },
    };

    const KUSBOperation* usbOperationOf (int operationCode)
    {
        // Fourteen entries make 0 to 13 valid; -1 and 14 both give null, which the callers turn
        // into their "unknown" texts.
        if (operationCode < 0 || operationCode >= (int) std::size (kOperations))
            return nullptr;
        return &kOperations[operationCode];
    }

    // Null covers three cases that the callers treat alike: no device, a device without a proxy
    // (dynamic_cast passes null through) and a proxy of another type.
    KCalvoriaDeviceProxy* usbProxyOf (const KPhysicalDevice* device)
    {
        return device != nullptr ? dynamic_cast<KCalvoriaDeviceProxy*> (device->KgetProxy()) : nullptr;
    }

    std::unique_ptr<KConsoleDeviceUSBUpgradeDialog>& cachedUSBUpgradeDialog()
    {
        static std::unique_ptr<KConsoleDeviceUSBUpgradeDialog> instance;
        return instance;
    }

    void styleUSBLabel (juce::Label& label, juce::uint32 colour)
    {
        label.setJustificationType (juce::Justification::centred);
        label.setFont (juce::Font (18.0f, juce::Font::plain));
        label.setColour (juce::Label::textColourId, juce::Colour (colour));
    }
}

//==============================================================================
KConsoleDeviceUSBUpgradeDialog::KConsoleDeviceUSBUpgradeDialog()
{
    styleUSBLabel (titleLabel, kTitleColour);
    styleUSBLabel (statusLabel, kStatusColour);
    titleLabel.setText (KUtility::KgetFixedText (kRecoveryTitle), juce::dontSendNotification);

    // The bar keeps a reference to progress and reads it on its own timer, so later updates just
    // assign the member, which must outlive the bar.
    progressBar = std::make_unique<juce::ProgressBar> (progress);
    progressBar->setColour (juce::ProgressBar::foregroundColourId, juce::Colour (kProgressColour));
    progressBar->setPercentageDisplay (true);

    button.setButtonText (KUtility::KgetFixedText (kOkText));
    button.addListener (this);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (statusLabel);
    addAndMakeVisible (*progressBar);
    addAndMakeVisible (button);
    // Comes last because setSize calls resized, which dereferences progressBar.
    setSize (500, 250);
}

KConsoleDeviceUSBUpgradeDialog::~KConsoleDeviceUSBUpgradeDialog()
{
    // Unregister first, or the device would go on notifying a deleted dialog. A device destroyed
    // earlier was already cleared by KdeviceDestroyed and is not touched here.
    if (device != nullptr)
        device->KremoveStatusListener (this);
    device = nullptr;

    button.removeListener (this);
    progressBar.reset();
}

KConsoleDeviceUSBUpgradeDialog* KConsoleDeviceUSBUpgradeDialog::KgetInstance()
{
    auto& instance = cachedUSBUpgradeDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsoleDeviceUSBUpgradeDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KConsoleDeviceUSBUpgradeDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsoleDeviceUSBUpgradeDialog::KreleaseInstance()
{
    cachedUSBUpgradeDialog().reset();
}

//==============================================================================
juce::String KConsoleDeviceUSBUpgradeDialog::KgetOperationTitle (int code)
{
    const auto* operation = usbOperationOf (code);
    if (operation == nullptr)
        return "Unknown component";

    // CharPointer_UTF8 states the encoding, as juce::String expects ASCII from a bare char
    // pointer. Code 2 gives "Pembra Main Board " plus the text of row 975; code 6 has title row 0
    // and stays "Booting recovery mode".
    juce::String title (juce::CharPointer_UTF8 (operation->titleText));
    if (operation->titleRow > 0)
        title += KUtility::KgetLocalizedText (operation->titleRow);
    return title;
}

juce::String KConsoleDeviceUSBUpgradeDialog::KgetSuccessMessage (int code)
{
    const auto* operation = usbOperationOf (code);
    if (operation == nullptr)
        return "Unknown Component " + KUtility::KgetFixedText (kDiagnosticSuccess);

    return juce::String (juce::CharPointer_UTF8 (operation->successText)) + KUtility::KgetLocalizedMessageText (operation->successRow);
}

juce::String KConsoleDeviceUSBUpgradeDialog::KgetWindowTitle()
{
    return KUtility::KgetFixedText (kWindowTitle);
}

juce::String KConsoleDeviceUSBUpgradeDialog::KgetAbortQuestion()
{
    return KUtility::KgetFixedText (kAbortQuestion);
}

juce::String KConsoleDeviceUSBUpgradeDialog::KgetFailureMessage()
{
    return KUtility::KgetFixedText (kFailureMessage);
}

//==============================================================================
void KConsoleDeviceUSBUpgradeDialog::KactivateDialog (KPhysicalDevice* newDevice, int code)
{
    // Leave the former device before its pointer is overwritten. Activating the same device again
    // also passes here, so the dialog is not registered with it twice.
    if (device != nullptr)
        device->KremoveStatusListener (this);

    device = newDevice;
    operationCode = code;

    if (device != nullptr)
    {
        device->KaddStatusListener (this);
        // Reads the member, so the new device must be stored first. Without this call the former
        // operation's progress would stay until the next notification.
        kshowProxyStatus();
        button.setButtonText (KUtility::KgetFixedText (kCancelText));
    }

    titleLabel.setText (KgetOperationTitle (operationCode), juce::dontSendNotification);
}

void KConsoleDeviceUSBUpgradeDialog::kshowProxyStatus()
{
    // Without a usable proxy the window shows 0 and an empty status. juce::ProgressBar draws an
    // indeterminate animation for values outside 0.0 to 1.0, hence the clamp: 1.2 becomes 1.0 and
    // -0.1 becomes 0.0.
    const auto* proxy = usbProxyOf (device);
    progress = proxy != nullptr ? juce::jlimit (0.0, 1.0, proxy->KgetUSBProgress()) : 0.0;
    statusLabel.setText (proxy != nullptr ? proxy->KgetUSBStatusText() : juce::String(), juce::dontSendNotification);
}

void KConsoleDeviceUSBUpgradeDialog::KdeviceModeChanged (KPhysicalDevice*, bool succeeded, bool failed)
{
    if (device != nullptr)
    {
        kshowProxyStatus();
        // The caption follows the two flags, whereas the effect of a click is decided by the
        // proxy's KisUSBLoading.
        button.setButtonText (KUtility::KgetFixedText (succeeded || failed ? kOkText : kCancelText));
    }

    // The window is brought up to date before a message box opens. Success is tested first, so it
    // wins if both flags are set; a progress step sets neither and opens no box.
    if (succeeded)
        KUtility::KshowInformationBox (KgetSuccessMessage (operationCode));
    else if (failed)
        KUtility::KshowInformationBox (KgetFailureMessage());
}

// Notifications about another device leave the held one alone. With the pointer null,
// kreleaseUnlessRunning has nothing to ask or release and lets the window close.
void KConsoleDeviceUSBUpgradeDialog::KdeviceDestroyed (KPhysicalDevice* destroyed)
{
    // The device is emptying its listener list itself; unregistering here would touch it.
    if (destroyed != nullptr && destroyed == device)
        device = nullptr;
}

//==============================================================================
void KConsoleDeviceUSBUpgradeDialog::buttonClicked (juce::Button* clicked)
{
    // The button is compared first because kreleaseUnlessRunning has effects of its own: it may
    // ask the question or let the device go.
    if (clicked == &button && kreleaseUnlessRunning())
        KcloseWithResult (0);
}

int KConsoleDeviceUSBUpgradeDialog::KdialogDismissed()
{
    // The close button must not leave an upgrade running unseen, nor the device held: it
    // does what the dialog's own button does.
    return kreleaseUnlessRunning() ? 0 : KUtility::kDialogStaysOpen;
}

// Returns false even when the user confirms the abort: the request is merely passed to the device,
// and the dialog stays registered so that the outcome can still reach KdeviceModeChanged. A later
// click closes the window once the proxy no longer reports loading. The proxy pointer must not be
// used after the question, since the device may be gone by then.
bool KConsoleDeviceUSBUpgradeDialog::kreleaseUnlessRunning()
{
    if (const auto* proxy = usbProxyOf (device); proxy != nullptr && proxy->KisUSBLoading())
    {
        // The question runs the message loop: the device may be gone when it returns (the
        // dialog then forgot it).
        if (KUtility::KshowOkCancelBox (KgetAbortQuestion()) && device != nullptr)
            device->KrequestProxyUpdate();
        return false;
    }

    if (device != nullptr)
    {
        // Both calls need the pointer, so it is cleared last; that also keeps the destructor from
        // unregistering again.
        device->KrequestProxyUpdate();
        device->KremoveStatusListener (this);
        device = nullptr;
    }
    return true;
}

void KConsoleDeviceUSBUpgradeDialog::resized()
{
    // At the initial 500 by 250 the labels and the bar are 356 wide, and the button sits at x 213,
    // y 206.
    const int w = getWidth();
    const int h = getHeight();
    titleLabel.setBounds (70, 20, w - 144, 20);
    statusLabel.setBounds (70, 70, w - 144, 20);
    progressBar->setBounds (70, 95, w - 144, 20);
    button.setBounds ((w - 74) / 2, h - 44, 70, 30);
}
