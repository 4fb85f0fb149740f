#pragma once

#include "discovery/KPhysicalDeviceStatusListener.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KAsyncDialog.h"

class KPhysicalDevice;

/** The progress window of one firmware operation over a device's USB-serial link: a title
    that names the operation, the proxy's status text and progress, and one button that asks
    to abort while the operation runs and closes the window (result 0) once it has ended.
    The operation itself runs in the device's proxy; the dialog follows it through the
    device's status notifications and tells the user the outcome. One instance for the life
    of the console, reused for every operation. Message thread only. */
class KConsoleDeviceUSBUpgradeDialog : public KBaseDialog,
                                       public KPhysicalDeviceStatusListener,
                                       public juce::Component,
                                       public juce::Button::Listener,
                                       public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 19;
    static constexpr juce::uint32 kTitleColour = 0xff323232;
    static constexpr juce::uint32 kStatusColour = 0xffff0000;
    static constexpr juce::uint32 kProgressColour = 0xff808080;

    /** Operation codes of the callers (the table knows 0 to 13). */
    static constexpr int kUSBFirmwareRecovery = 0;
    static constexpr int kDiagnosticFirmware = 1;
    static constexpr int kRecoveryBoot = 6;

    /** The cached instance, made on first use. */
    static KConsoleDeviceUSBUpgradeDialog* KgetInstance();
    static void KreleaseInstance();

    ~KConsoleDeviceUSBUpgradeDialog() override;

    /** Follows the device (null allowed) through the operation of the code: leaves the
        device held before, registers with the new one, takes its proxy's progress and
        status and sets the title by the code. */
    void KactivateDialog (KPhysicalDevice* device, int operationCode);

    /** The device's USB firmware status: a progress step (false, false), success (true,
        false) or failure (false, true). The argument is not used: the held device is. */
    void KdeviceModeChanged (KPhysicalDevice* device, bool succeeded, bool failed) override;

    /** A held device that goes away is forgotten (it is already dropping its listeners). */
    void KdeviceDestroyed (KPhysicalDevice* device) override;

    /** The title of an operation code; "Unknown component" outside the table. */
    static juce::String KgetOperationTitle (int operationCode);

    /** The message shown when the operation of the code succeeded. */
    static juce::String KgetSuccessMessage (int operationCode);

    /** The fixed texts in the current language: the window title of the device tiles'
        launch, the abort question and the failure message. */
    static juce::String KgetWindowTitle();
    static juce::String KgetAbortQuestion();
    static juce::String KgetFailureMessage();

    KPhysicalDevice* KgetDevice() const noexcept { return device; }
    int KgetOperationCode() const noexcept { return operationCode; }
    double KgetProgress() const noexcept { return progress; }
    juce::Label& KgetTitleLabel() noexcept { return titleLabel; }
    juce::Label& KgetStatusLabel() noexcept { return statusLabel; }
    juce::ProgressBar& KgetProgressBar() noexcept { return *progressBar; }
    juce::TextButton& KgetButton() noexcept { return button; }

    /** While the operation runs: asks whether to abort it (Ok asks the device to) and stays
        open. Afterwards: releases the device and closes with result 0. */
    void buttonClicked (juce::Button* clicked) override;

    /** The window's close button does what the button does: the abort question while the
        operation runs (the window stays open), else the release and result 0. */
    int KdialogDismissed() override;
    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    KConsoleDeviceUSBUpgradeDialog();

    /** The button's work: false, after the abort question, while the operation runs; true
        once the device (if any) is released and the window may close. */
    bool kreleaseUnlessRunning();

    /** Copies the held device's proxy progress and status text into the window (the proxy
        hands out copies taken under its own guard, as its thread writes them). */
    void kshowProxyStatus();

    KPhysicalDevice* device = nullptr;
    int operationCode = 0;
    double progress = 0.0;
    juce::Label titleLabel;
    juce::Label statusLabel;
    std::unique_ptr<juce::ProgressBar> progressBar;
    juce::TextButton button;

    JUCE_DECLARE_NON_COPYABLE (KConsoleDeviceUSBUpgradeDialog)
};
