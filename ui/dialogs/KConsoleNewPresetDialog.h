#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KAsyncDialog.h"

class KProjectPresetContainer;

/** Makes one new project preset: the engineer picks a free preset number below the slot count
    and types a unique name. The dialog adds the preset to the project's preset container and
    ends with the new preset's ID (0 to 199); Cancel, Escape and the window's close button end
    it with -1, so that a closed dialog is never taken for a created preset 0. One instance for
    the life of the console. Message thread only. */
class KConsoleNewPresetDialog : public KBaseDialog,
                                public juce::Component,
                                public KDialogDismissHandler,
                                private juce::Button::Listener,
                                private juce::TextEditor::Listener
{
public:
    static constexpr int kReleaseRank = 30;
    /** The result of a dialog that created no preset. */
    static constexpr int kNoPresetCreated = -1;

    /** The cached instance, made on first use. */
    static KConsoleNewPresetDialog* KgetInstance();
    static void KreleaseInstance();

    /** Prepares one use: the container (not owned) and the slot count are kept; with a
        container, the prompt is shown, the free numbers below the slot count are offered, the
        lowest chosen and "Preset " + that number proposed. A null container keeps the last
        contents. */
    void KactivateDialog (KProjectPresetContainer* container, int slotCount, const juce::String& prompt);

    /** The create button: refuses a used or missing number (message 86), an empty name (87)
        and a name already used (88, the name emptied) with the dialog left open; otherwise adds
        the preset and ends with its ID, or with -1 after message 89 when the container refuses. */
    void KcreatePreset();

    int KdialogDismissed() override { return kNoPresetCreated; }

    juce::ComboBox& KgetNumberBox() noexcept { return numberBox; }
    juce::TextEditor& KgetNameEditor() noexcept { return nameEditor; }
    juce::ToggleButton& KgetMuteToggle() noexcept { return muteToggle; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    KConsoleNewPresetDialog();

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    KProjectPresetContainer* presetContainer = nullptr;
    int slotCount = 0;
    juce::Label descriptionLabel;
    juce::Label numberLabel;
    juce::ComboBox numberBox;
    juce::Label nameLabel;
    juce::TextEditor nameEditor;
    juce::ToggleButton muteToggle;
    juce::TextButton okButton;
    juce::TextButton cancelButton;

    friend struct std::default_delete<KConsoleNewPresetDialog>;
    JUCE_DECLARE_NON_COPYABLE (KConsoleNewPresetDialog)
};
