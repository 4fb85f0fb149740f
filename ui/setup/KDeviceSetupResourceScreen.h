#pragma once

#include "ui/setup/KDeviceSetupScreen.h"

#include <array>

/** The read-only screen of a main-family processor's DSP resource use per core, its
    temperature and its DSP error count. Binding to an online processor asks its proxy once for
    the figures (remote command 32); they arrive as KdeviceStatusValueChanged. Any other device
    gets one line saying that no information is available. */
class KDeviceSetupResourceScreen : public KDeviceSetupScreen,
                                   public juce::TextEditor::Listener,
                                   public juce::ComboBox::Listener
{
public:
    /** The eight figures, in the order of the labels. */
    enum KFigure
    {
        kProgramMemoryCore1,
        kProgramMemoryCore2,
        kDataMemoryCore1,
        kDataMemoryCore2,
        kExternalMemoryCore1,
        kExternalMemoryCore2,
        kTemperature,
        kDSPErrorCount,
        kNumFigures
    };

    static constexpr int kHeight = 310;

    KDeviceSetupResourceScreen();
    ~KDeviceSetupResourceScreen() override;

    void KsetPhysicalDevice (KPhysicalDevice* device) override;
    void KdeviceStatusValueChanged (KPhysicalDevice* device) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox*) override {}

    /** The record's figures into the labels; all 0 without the processor proxy or record. */
    void KrefreshFromDevice();

    bool KisProcessor() const noexcept { return processor; }
    const juce::Label& KgetFigureLabel (int figure) const { return *labels[(size_t) figure]; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::array<std::unique_ptr<juce::Label>, kNumFigures> labels;
    bool processor = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceSetupResourceScreen)
};
