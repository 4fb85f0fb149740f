#pragma once

#include "ui/controlviews/KProcessorNameBox.h"
#include "ui/dialogs/KBaseDialog.h"

#include <functional>
#include <memory>

class KBaseObject;
class KControlDSPData;

/** Saves the speaker parameters of a processor's output channels to a channel preset file
    (save mode: the channels with their live names, ticked to save) or loads them from one
    (import mode: the file's entries, each with the output channel it goes to). Made once,
    reactivated by every opening. Message thread. */
class KSpeakerParameterDialog : public KBaseDialog,
                                public juce::Component,
                                public juce::Button::Listener
{
public:
    enum Mode { importMode = 0, saveMode = 1 };

    static constexpr int kReleaseRank = 25;

    /** Sends the load bracket value ("1" before a load, "0" after it) to the device; false
        when the device has no service to send it. */
    using KLoadBracketSender = std::function<bool (juce::uint64 deviceID, const juce::String& value)>;

    ~KSpeakerParameterDialog() override;

    /** The cached dialog, activated for the processor (control data not owned). */
    static KSpeakerParameterDialog* KgetInstance (KControlDSPData* controlData, int mode, juce::uint64 deviceID);
    static void KreleaseInstance();

    /** Stores the three and rebuilds the rows of the mode. */
    void KactivateDialog (juce::uint64 deviceID, KControlDSPData* controlData, int mode);

    void KbuildSaveLayout();
    void KbuildImportLayout();

    /** The target channel chosen for each listed file entry, in row order (0 where none). */
    juce::Array<int> KgetImportTargets() const;

    /** Replaces the sender of the load bracket, which is the processor preset manager's mute
        sender (null restores the device service's). */
    static void KsetLoadBracketSender (KLoadBracketSender sender);

    int KgetMode() const noexcept { return mode; }
    juce::uint64 KgetDeviceID() const noexcept { return deviceID; }
    KControlDSPData* KgetControlData() const noexcept { return controlData; }
    const juce::String& KgetImportFilePath() const noexcept { return importFilePath; }
    juce::TextButton& KgetApplyButton() noexcept { return applyButton; }
    juce::TextButton& KgetExitButton() noexcept { return exitButton; }
    juce::TextButton& KgetImportButton() noexcept { return importButton; }
    const juce::Array<juce::ToggleButton*>& KgetChannelToggles() const noexcept { return channelToggles; }
    const juce::OwnedArray<juce::ComboBox>& KgetImportCombos() const noexcept { return importCombos; }
    const juce::OwnedArray<juce::Label>& KgetImportRowLabels() const noexcept { return importRowLabels; }
    const juce::OwnedArray<KProcessorNameBox>& KgetNameBoxes() const noexcept { return nameBoxes; }
    const juce::OwnedArray<juce::Component>& KgetShownComponents() const noexcept { return shownComponents; }

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    KSpeakerParameterDialog();

    void kclearRows();
    void kclearImportRows();
    juce::Label& kaddLabel (const juce::String& text, juce::Rectangle<int> bounds, juce::Justification justification,
                            juce::OwnedArray<juce::Label>* list = nullptr);
    void kaddNameBox (int channel, int y);
    void kimportFile();
    void kapplyImport();
    void kapplySave();

    int mode = importMode;
    juce::uint64 deviceID = 0;
    KControlDSPData* controlData = nullptr;
    juce::TextButton applyButton { "Apply" }, exitButton { "Exit" }, importButton { "Import" };
    juce::OwnedArray<juce::Component> shownComponents;   ///< headings, channel labels, toggles, name views
    juce::OwnedArray<KProcessorNameBox> nameBoxes;
    juce::OwnedArray<juce::Label> importRowLabels;
    juce::OwnedArray<juce::ComboBox> importCombos;
    juce::Array<juce::ToggleButton*> channelToggles;
    juce::String importFilePath;

    JUCE_DECLARE_NON_COPYABLE (KSpeakerParameterDialog)
};
