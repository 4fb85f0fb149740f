#pragma once

#include "ui/dialogs/KBaseDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The frame of the two questions of a first start on a computer account: a prompt above a
    drop-down list and an Ok button that ends the dialog with result 1 (the window's close
    button ends it with 0; the choice stays what is selected either way). Message thread. */
class KConsoleChoiceSetupDialog : public KBaseDialog,
                                  public juce::Component,
                                  public juce::Button::Listener
{
public:
    static constexpr int kDialogWidth = 460;
    static constexpr int kDialogHeight = 380;
    static constexpr int kResultOk = 1;

    ~KConsoleChoiceSetupDialog() override;

    juce::Label& KgetPromptLabel() noexcept { return promptLabel; }
    juce::ComboBox& KgetChoiceBox() noexcept { return choiceBox; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

protected:
    /** The prompt is an interface text row. */
    explicit KConsoleChoiceSetupDialog (int promptRow);

    /** Empties the list, then adds each non-empty name of the indexes 0 to count - 1 (id =
        index + 1, in index order) and selects the entry of the index to select, or the first
        entry when that index is not listed. */
    void kfillChoices (int count, const std::function<juce::String (int)>& nameOf, int indexToSelect);

    /** The index of the selected entry (its id minus 1); -1 when nothing is selected. */
    int kgetSelectedIndex() const;

private:
    juce::Label promptLabel;
    juce::ComboBox choiceBox;
    juce::TextButton okButton;

    JUCE_DECLARE_NON_COPYABLE (KConsoleChoiceSetupDialog)
};

/** "Language Setup": the language of the interface, asked once at the first start. Made once
    by KgetInstance and released with the other cached dialogs. Message thread. */
class KConsoleLanguageSetupDialog : public KConsoleChoiceSetupDialog
{
public:
    static constexpr int kReleaseRank = 30;
    static constexpr int kTitleRow = 714;

    static KConsoleLanguageSetupDialog* KgetInstance();
    static void KreleaseInstance();

    /** Lists each of the seven languages that the edition allows and whose name is not empty
        (id = language index + 1, in language order) and selects the first entry. */
    void KactivateDialog();

    /** The selected language index (the selected id minus 1). */
    int KgetSelectedLanguage() const { return kgetSelectedIndex(); }

private:
    KConsoleLanguageSetupDialog();
    friend std::default_delete<KConsoleLanguageSetupDialog>;
};

/** "Region Setup": the region the console offers definitions for, asked once at the first
    start after the language. Lists the regions of the edition with the region of the settings
    selected. Made once by KgetInstance and released with the other cached dialogs. Message
    thread. */
class KConsoleRegionSetupDialog : public KConsoleChoiceSetupDialog
{
public:
    static constexpr int kReleaseRank = 30;
    static constexpr int kTitleRow = 532;

    static KConsoleRegionSetupDialog* KgetInstance();
    static void KreleaseInstance();

    /** The selected region index; -1 when nothing is selected. */
    int KgetSelectedRegion() const { return kgetSelectedIndex(); }

private:
    KConsoleRegionSetupDialog();
    friend std::default_delete<KConsoleRegionSetupDialog>;
};
