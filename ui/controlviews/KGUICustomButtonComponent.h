#pragma once

#include "dsp/KProcessorPresetListener.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/controlviews/KProcessorNameBox.h"

#include <memory>

class KControlButtonComponent;

/** The command button of a processor page: a button control whose text starts with "&*"
    names one of thirteen commands on its device (a tag, then up to three numbers, all
    separated by "%"). The view links channels in radio groups through the device link table,
    imports and saves presets and diagrams, shows a preset's wiring diagram, opens the speaker parameters to save or import, recalls and deletes
    stored presets, uploads a FIR coefficient file, and shows a preset's name or a box of the
    device's current preset name or of a speaker channel's name; its enabled state follows the
    preset slot.
    Message thread. */
class KGUICustomButtonComponent : public KGUIControlComponent,
                                  public juce::Button::Listener,
                                  public KProcessorPresetListener
{
public:
    enum KCommand : int
    {
        kNoCommand = 0,
        kLink,
        kFIR,
        kImportSpeaker,
        kSaveSpeaker,
        kImportPreset,
        kSavePreset,
        kImportDiagram,
        kWiringDiagram,
        kStorePreset,
        kRecallPreset,
        kDeletePreset,
        kPresetName,
        kSpeakerName
    };

    /** Preset numbers from this one on name no slot: the file goes straight into the device. */
    static constexpr int kFirstUnslottedPreset = 100;
    static constexpr int kMaximumFIRCoefficients = 4096;
    /** The preset-name number that shows an editable box of the device's current preset name. */
    static constexpr int kNameBoxNumber = 255;

    explicit KGUICustomButtonComponent (KComponent* model);
    ~KGUICustomButtonComponent() override;

    /** Parses the button text once; the command stays fixed afterwards. */
    void KobjectInitialize() override;
    /** The model's colours for the face; the command is not parsed again. */
    void KobtainDataFromModel() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void KpresetChanged (juce::uint64 deviceID, int presetNumber) override;

    /** The command of a tag (compared exactly); 0 for an unknown one. */
    static int KgetCommandOfTag (const juce::String& tag);

    int KgetCommand() const noexcept { return command; }
    const juce::String& KgetCommandTag() const noexcept { return commandTag; }
    juce::uint8 KgetNumber (int index) const noexcept { return index == 1 ? number1 : index == 2 ? number2 : number3; }
    juce::uint64 KgetDeviceID() const noexcept { return deviceID; }
    int KgetRadioGroup() const noexcept { return number1 * 10 + number2 + 1; }
    juce::TextButton& KgetCommandButton() noexcept { return commandButton; }
    juce::Label& KgetNameLabel() noexcept { return nameLabel; }
    /** The name box of a current-preset or speaker name button, or null. */
    KProcessorNameBox* KgetNameBox() const noexcept { return nameBox.get(); }

    /** A link button of the same radio group turned off by its sibling. */
    void KswitchLinkOff();

private:
    KControlButtonComponent* kgetButtonModel() const;
    void kparseButtonText();
    void kstyleCommandButton();
    void kclickLink();
    void kmakeNameBox (const KControlButtonComponent& model);
    void kimportFIR();
    void kimportPreset();
    void ksavePreset();
    void kimportDiagram();
    void kshowWiringDiagram();
    void kopenSpeakerParameters (int mode);
    void krecallPreset();
    void kdeletePreset();

    juce::Label nameLabel;
    std::unique_ptr<KProcessorNameBox> nameBox;
    juce::TextButton commandButton;
    juce::String commandTag;
    juce::String onText;
    juce::String offText;
    int command = kNoCommand;
    juce::uint8 number1 = 0;
    juce::uint8 number2 = 0;
    juce::uint8 number3 = 0;
    juce::uint64 deviceID = 0;
    bool listensToPresets = false;

    JUCE_DECLARE_NON_COPYABLE (KGUICustomButtonComponent)
};
