#pragma once

#include "ui/dialogs/KBaseDialog.h"

class KComponent;

/** The "Device Option Configuration" dialog as far as the project editor needs it: made
    once, given the newly placed card-based device it configures, and ended with 1 from its
    Ok button or 0 when closed. Message thread only. */
class KDeviceCardConfigDialog : public KBaseDialog,
                                public juce::Component,
                                public juce::Button::Listener
{
public:
    static constexpr int kReleaseRank = 31;

    ~KDeviceCardConfigDialog() override;
    static KDeviceCardConfigDialog* KgetInstance();
    static void KreleaseInstance();

    /** Remembers the device (not owned) and shows its name. */
    void KactivateDialog (KComponent* device);
    KComponent* KgetDevice() const noexcept { return device; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    KDeviceCardConfigDialog();

    KComponent* device = nullptr;
    juce::Label summary;
    juce::TextButton okButton;

    JUCE_DECLARE_NON_COPYABLE (KDeviceCardConfigDialog)
};
