#pragma once

#include "devices/KDanteConnectionListener.h"
#include "ui/setup/KDanteDeviceSetupScreen.h"
#include "ui/widgets/KBaseInputTextBox.h"

#include <array>

class KPhysicalDevice;

/** The Dante channel tab: a name box per receive channel, and per transmit channel its name, a
    label box and a Mute/UnMute button, with Mute All and UnMute All. Edits and mute presses are
    requests to the bound model's discovered device (only when it has a Dante side); the rows
    follow the model's Dante connection events. An edit or a press that the device does not
    take (or that has no device to go to) is said once, and its rows show the device's texts
    again.

    The screen has room for 128 channels per direction, made once by the constructor. A device
    may report more: the counts are clamped to 128, so the fill, the layout and the Mute All
    loops never leave the rows (nor the device's 128-entry tables). A binding with the counts
    of the last one keeps the rows as children and refreshes their texts only.

    Message thread only. */
class KDanteDeviceSetupChannelScreen : public KDanteDeviceSetupScreen,
                                       public KDanteConnectionListener,
                                       public KPropertyInputBoxListener
{
public:
    static constexpr int kMaxChannels = 128;
    static constexpr int kReceiveNameFirstID = 1001;
    static constexpr int kTransmitLabelFirstID = 2001;
    static constexpr int kRowPitch = 23;

    KDanteDeviceSetupChannelScreen();
    ~KDanteDeviceSetupChannelScreen() override;

    void KsetDanteDevice (KDanteConnectionDetailDevice* model, bool refresh) override;
    void KreleaseDanteDevice() override;

    // --- for the dialogs and tests ---
    int KgetShownReceiveCount() const noexcept { return shownReceiveCount; }
    int KgetShownTransmitCount() const noexcept { return shownTransmitCount; }
    KStringInputTextBox& KgetReceiveNameBox (int channel) { return receiveNames[(size_t) channel]; }
    KStringInputTextBox& KgetTransmitLabelBox (int channel) { return transmitLabels[(size_t) channel]; }
    juce::Label& KgetTransmitNameLabel (int channel) { return transmitNames[(size_t) channel]; }
    juce::TextButton& KgetMuteButton (int channel) { return muteButtons[(size_t) channel]; }
    juce::TextButton& KgetMuteAllButton() noexcept { return muteAllButton; }
    juce::TextButton& KgetUnMuteAllButton() noexcept { return unMuteAllButton; }

    /** "Input n" / "Output n": the caption of a shown row (n the channel + 1). */
    static juce::String KgetReceiveCaption (int channel);
    static juce::String KgetTransmitCaption (int channel);

    // --- listeners ---
    void KpropertyValueChanged (int propertyID, const juce::var& value) override;
    void KdanteConnectionInputModifiedHandler (juce::int32 eventType, KBaseDevice* device, juce::int32 channel) override;
    void KdanteConnectionOutputModifiedHandler (juce::int32 eventType, KBaseDevice* device, juce::int32 channel) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** The model's discovered device when it has a Dante side; null otherwise. */
    KPhysicalDevice* kdanteSide() const;
    void kshowRows (int receiveCount, int transmitCount);
    void kfillTexts();
    void kshowMuteState (int channel);
    /** Logs a channel number outside the rows; true when it may be used. */
    static bool kisRowChannel (juce::int32 channel, const char* handler);

    int shownReceiveCount = 0;
    int shownTransmitCount = 0;

    std::array<KStringInputTextBox, kMaxChannels> receiveNames;
    std::array<KStringInputTextBox, kMaxChannels> transmitLabels;
    std::array<juce::Label, kMaxChannels> transmitNames;
    std::array<juce::TextButton, kMaxChannels> muteButtons;
    juce::TextButton muteAllButton;
    juce::TextButton unMuteAllButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDanteDeviceSetupChannelScreen)
};
