#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KAsyncDialog.h"

class KCANControllerContainer;
class KControlPanelCANContainer;

/** Sets up a CAN page of a CAN controller: its name, its layout (one of three page templates)
    and its bus ID. Serves a new page (the layout free to choose) and an existing one (layout
    fixed). The stored name, layout and bus ID are the answer and change while the dialog is
    open; Ok ends it with 0, Cancel and closing the window with 1, so the receiver acts on
    them only for 0. Message thread. */
class KAsyncCANPanelConfigDialog : public KBaseDialog,
                                   public juce::Component,
                                   public juce::Button::Listener,
                                   public juce::TextEditor::Listener,
                                   public juce::ComboBox::Listener,
                                   public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 1;

    /** The layouts offered (combo id i + 1) and the page template each is made from. */
    static constexpr int kNumLayouts = 3;
    static const char* const kLayoutNames[kNumLayouts];
    static const char* const kLayoutResources[kNumLayouts];

    ~KAsyncCANPanelConfigDialog() override;

    static KAsyncCANPanelConfigDialog* KgetInstance();
    static void KreleaseInstance();

    /** A new page (page null): the proposed name, the first layout and the controller's
        lowest free bus ID. An existing page: its name without its bus-ID suffix, its layout
        (not changeable) and its bus ID. Neither pointer is owned; both must outlive the
        launch. */
    void KactivateDialog (KCANControllerContainer* controller, KControlPanelCANContainer* page, const juce::String& proposedName);

    /** The stored answer. */
    void KgetResult (juce::String& outName, juce::String& outResourceName, juce::uint8& outBusID) const;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    int KdialogDismissed() override;

    juce::ComboBox& KgetLayoutBox() noexcept { return layoutBox; }
    juce::ComboBox& KgetBusIDBox() noexcept { return busIDBox; }
    juce::TextEditor& KgetNameField() noexcept { return nameField; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }

private:
    KAsyncCANPanelConfigDialog();

    /** The typed name, or the controller's unique variant of it when the engineer agrees. */
    void ktakeNameEntry();

    juce::ComboBox layoutBox;
    juce::ComboBox busIDBox;
    juce::TextEditor nameField;
    juce::TextButton okButton;
    juce::TextButton cancelButton;
    KCANControllerContainer* controller = nullptr;
    KControlPanelCANContainer* page = nullptr;
    juce::String pageName;
    juce::String resourceName;
    juce::uint8 busID = 0;

    JUCE_DECLARE_NON_COPYABLE (KAsyncCANPanelConfigDialog)
};
