#pragma once

#include "ui/setup/KDeviceSetupScreen.h"

#include <array>

/** The "Amp Config" tab of the network amplifier: the microphone and four channel names, the
    microphone's power and each loudspeaker line's state, a test tone per channel, the tone,
    its volume and a test of all speakers. While bound to an online amplifier and no name is
    being edited it polls the amplifier's information (remote command 44) once per interval;
    the replies arrive as KdeviceStatusValueChanged. Each change goes to the amplifier at once
    with one command, sent from the message thread, whose result is not shown (the next poll
    shows what the amplifier holds). */
class KDeviceSetupRelvaAmpScreen : public KDeviceSetupScreen,
                                   public juce::TextEditor::Listener,
                                   public juce::ComboBox::Listener,
                                   public juce::Slider::Listener,
                                   private juce::Timer
{
public:
    static constexpr int kNumNames = 5; ///< microphone, channels 1 to 4
    static constexpr int kNumChannels = 4;
    static constexpr int kDefaultPollIntervalMs = 1000;
    static constexpr int kHeight = 500;

    /** The twelve numbers of the amplifier information, by index. */
    enum KValue
    {
        kInputStatus = 0,
        kOutput1Status = 1,
        kChannel1Test = 5,
        kTestTone = 9,
        kTestVolume = 10,
        kStartTest = 11,
        kNumValues = 12
    };

    KDeviceSetupRelvaAmpScreen();
    ~KDeviceSetupRelvaAmpScreen() override;

    void KsetPhysicalDevice (KPhysicalDevice* device) override;

    /** Stops the poll, then unbinds. */
    void KclearPhysicalDevice() override;

    void KdeviceStatusValueChanged (KPhysicalDevice* device) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override { KvalidateNameEntry (editor); }
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override { KvalidateNameEntry (editor); }
    void textEditorFocusLost (juce::TextEditor& editor) override { KvalidateNameEntry (editor); }

    /** The proxy's amplifier information into the screen and its controls. */
    void KrefreshFromDevice();

    /** Visibility, enabling, colours and texts from the editing index and the information. */
    void KupdateControlStates();

    /** True for a name editor's text of 1 to 32 characters; otherwise warns and puts the
        stored name back. False for an editor that is not a name editor. */
    bool KvalidateNameEntry (juce::TextEditor& editor);

    /** The poll interval; tests shorten it. Takes effect at the next binding. */
    void KsetPollInterval (int milliseconds) noexcept { pollIntervalMs = milliseconds; }
    bool KisPolling() const noexcept { return isTimerRunning(); }

    /** 0 when no name is edited, 1 for the microphone, 2 to 5 for channels 1 to 4. */
    int KgetEditingIndex() const noexcept { return editingIndex; }
    const juce::String& KgetName (int index) const { return names[(size_t) index]; }
    juce::int32 KgetValue (int index) const { return values[(size_t) index]; }

    /** "<volume - 50>dB". */
    static juce::String KgetTestVolumeText (int volume);

    /** The text beside a loudspeaker line's mark; empty outside 0 to 3. */
    static juce::String KgetOutputStatusText (int status);

    /** The text beside the microphone's mark; empty outside 0 and 1. */
    static juce::String KgetInputStatusText (int status);

    juce::TextEditor& KgetNameEditor (int index) noexcept { return *nameEditors[(size_t) index]; }
    juce::TextButton& KgetModifyButton (int index) noexcept { return *modifyButtons[(size_t) index]; }
    juce::TextButton& KgetApplyButton (int index) noexcept { return *applyButtons[(size_t) index]; }
    juce::TextButton& KgetCancelButton (int index) noexcept { return *cancelButtons[(size_t) index]; }
    juce::TextButton& KgetTestButton (int channel) noexcept { return *testButtons[(size_t) channel]; }
    juce::ComboBox& KgetTestToneBox() noexcept { return testToneBox; }
    juce::Slider& KgetTestVolumeSlider() noexcept { return testVolumeSlider; }
    juce::TextButton& KgetAllSpeakersButton() noexcept { return allSpeakersButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;

    /** The proxy when it holds the record the writes go to, else null. */
    KPembraJovIODeviceProxy* kgetAmplifierProxy() const;

    /** Writes the name (index 0 to 4) to the record and the amplifier. */
    void ksendName (int index);

    /** Toggles the number, stores it and sends it. */
    void ktoggleValue (int index);

    /** Stores a number and sends it. */
    void ksendValue (int index, int value);

    int sectionTops[3] { 10, 100, 430 };
    std::array<std::unique_ptr<juce::TextEditor>, kNumNames> nameEditors;
    std::array<std::unique_ptr<juce::TextButton>, kNumNames> modifyButtons, applyButtons, cancelButtons;
    std::array<std::unique_ptr<juce::TextButton>, kNumChannels> testButtons;
    juce::ComboBox testToneBox;
    juce::Slider testVolumeSlider;
    juce::TextButton allSpeakersButton;

    std::array<juce::String, kNumNames> names;
    std::array<juce::int32, kNumValues> values {};
    int editingIndex = 0;
    int pollIntervalMs = kDefaultPollIntervalMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceSetupRelvaAmpScreen)
};
