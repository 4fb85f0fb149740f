#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KPathLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KScrollWindow;

/** One item of a preference combo: its localised text row (-1: the English text only), the
    English text and the value the item stands for. Item identifiers are list position + 1. */
struct KPreferenceItem
{
    int textRow;
    const char* english;
    int value;
};

/** The value tables of the preference combos, in list order. */
namespace KPreferenceTables
{
    const juce::Array<KPreferenceItem>& KgetOfflineToleranceItems();
    const juce::Array<KPreferenceItem>& KgetPollingIntervalItems();
    const juce::Array<KPreferenceItem>& KgetSimplifiedGraphicItems();
    const juce::Array<KPreferenceItem>& KgetFontSizeItems();
    const juce::Array<KPreferenceItem>& KgetLogLevelItems();

    /** The identifier of the first item whose value is at least the value; 0 (no item) when
        the value is above every item. */
    int KgetFirstItemAtLeast (const juce::Array<KPreferenceItem>& items, int value);

    /** The identifier of the item whose value equals the value; 0 when none does. */
    int KgetItemEqualTo (const juce::Array<KPreferenceItem>& items, int value);

    /** The value of the item with the identifier; the fallback when there is none. */
    int KgetItemValue (const juce::Array<KPreferenceItem>& items, int itemID, int fallback);
}

/** The common look of the three preference screens: the screen colour, two outlined boxes
    with their titles, and the label style. */
class KConsolePreferenceScreenBase : public juce::Component,
                                     public juce::ComboBox::Listener,
                                     public juce::Button::Listener
{
public:
    void paint (juce::Graphics& g) override;

protected:
    KConsolePreferenceScreenBase (int firstBoxHeight, int secondBoxHeight, int screenHeight);

    /** A caption at left 70 in row `row` (0 first) of the box whose top is given. */
    void kplaceCaption (juce::Label& label, int boxTop, int row);
    /** A control at that box's controls' left edge in that row. */
    void kplaceControl (juce::Component& control, int boxTop, int row, int width);
    /** Left edge of the controls of the box whose top is given: 190, or further right where a
        caption of that box needs more than 120 pixels to show its text whole. */
    int kcontrolLeft (int boxTop) const noexcept;
    /** Widens the caption column of the box whose top is given so that each caption's text,
        laid out as the label draws it in the screen's language, fits. */
    void kfitCaptions (int boxTop, std::initializer_list<const juce::Label*> captions);
    void kaddCaption (juce::Label& label, const juce::String& text);
    void kaddCombo (juce::ComboBox& box, const juce::Array<KPreferenceItem>& items);
    void kaddToggle (juce::ToggleButton& toggle);
    static void kmakeNote (juce::Label& label, const juce::String& text, juce::Justification justification);
    /** Sets the screen's height, keeping its width. */
    void ksetScreenHeight();

    int firstBoxTop = 10;
    int secondBoxTop;
    juce::String firstBoxTitle;
    juce::String secondBoxTitle;

private:
    int firstBoxCaptionWidth;
    int secondBoxCaptionWidth;
    int firstBoxHeight;
    int secondBoxHeight;
    int screenHeight;
};

/** "General": region, language, version, data folder, the three start-up toggles and the two
    device supervision intervals. */
class KConsolePreferenceGeneralScreen : public KConsolePreferenceScreenBase
{
public:
    KConsolePreferenceGeneralScreen();
    ~KConsolePreferenceGeneralScreen() override;

    void KrefreshScreen();

    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;

    juce::ComboBox& KgetRegionBox() noexcept { return regionBox; }
    juce::ComboBox& KgetLanguageBox() noexcept { return languageBox; }
    juce::Label& KgetVersionLabel() noexcept { return versionValue; }
    KPathLabel& KgetDataFolderLabel() noexcept { return dataFolderValue; }
    juce::ToggleButton& KgetSkipDanteToggle() noexcept { return skipDanteToggle; }
    juce::Label& KgetDanteNote() noexcept { return danteNote; }
    juce::ToggleButton& KgetDisplayStartupToggle() noexcept { return displayStartupToggle; }
    juce::ToggleButton& KgetAdvanceToggle() noexcept { return advanceToggle; }
    juce::ComboBox& KgetOfflineBox() noexcept { return offlineBox; }
    juce::ComboBox& KgetPollingBox() noexcept { return pollingBox; }

private:
    juce::Label regionCaption, languageCaption, versionCaption, dataFolderCaption;
    juce::Label skipDanteCaption, displayStartupCaption, advanceCaption;
    juce::Label offlineCaption, pollingCaption;
    juce::ComboBox regionBox, languageBox, offlineBox, pollingBox;
    juce::Label versionValue, danteNote, restartNote;
    KPathLabel dataFolderValue;
    juce::ToggleButton skipDanteToggle, displayStartupToggle, advanceToggle;

    JUCE_DECLARE_NON_COPYABLE (KConsolePreferenceGeneralScreen)
};

/** "Look & Feel": the drawing of moved objects and the typeface and text size of the current
    language, with a preview. */
class KConsolePreferenceEditingScreen : public KConsolePreferenceScreenBase
{
public:
    KConsolePreferenceEditingScreen();
    ~KConsolePreferenceEditingScreen() override;

    void KrefreshScreen();

    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;

    juce::ComboBox& KgetSimplifiedBox() noexcept { return simplifiedBox; }
    juce::ComboBox& KgetFontBox() noexcept { return fontBox; }
    juce::ComboBox& KgetSizeBox() noexcept { return sizeBox; }
    juce::Label& KgetPreviewLabel() noexcept { return previewLabel; }
    juce::TextButton& KgetApplyButton() noexcept { return applyButton; }
    juce::TextButton& KgetRestoreButton() noexcept { return restoreButton; }

private:
    /** The Apply button and the preview follow the chosen typeface and size. */
    void kfontChoiceChanged();
    void kshowPreview (const juce::String& typeface, int sizeCode);

    juce::Label simplifiedCaption, fontCaption, sizeCaption, previewLabel;
    juce::ComboBox simplifiedBox, fontBox, sizeBox;
    juce::TextButton restoreButton, applyButton;

    JUCE_DECLARE_NON_COPYABLE (KConsolePreferenceEditingScreen)
};

/** "Debug Info": the logger's level, the log file and the DSP debug data, and the release
    notes. */
class KConsolePreferenceDebugScreen : public KConsolePreferenceScreenBase
{
public:
    KConsolePreferenceDebugScreen();
    ~KConsolePreferenceDebugScreen() override;

    void KrefreshScreen();

    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;

    /** The release notes compiled into the program. */
    static juce::String KgetReleaseNotes();

    juce::ComboBox& KgetLevelBox() noexcept { return levelBox; }
    KPathLabel& KgetLogFileLabel() noexcept { return logFileValue; }
    juce::ToggleButton& KgetLogToFileToggle() noexcept { return logToFileToggle; }
    juce::ToggleButton& KgetDspDebugToggle() noexcept { return dspDebugToggle; }
    juce::Label& KgetReleaseNotesLabel() noexcept { return releaseNotes; }

private:
    juce::Label levelCaption, logFileCaption, logToFileCaption, dspDebugCaption;
    juce::Label debugNote, releaseNotes;
    KPathLabel logFileValue;
    juce::ComboBox levelBox;
    juce::ToggleButton logToFileToggle, dspDebugToggle;
    std::unique_ptr<KScrollWindow> notesWindow;

    JUCE_DECLARE_NON_COPYABLE (KConsolePreferenceDebugScreen)
};

/** The "System Preference" dialog: three tabs ("General", "Look & Feel", "Debug Info"), each a
    screen in a scroll window, and Done. Every control writes its setting at once and flags the
    settings modified; Done writes the settings file only when they are. One instance for the
    run. Message thread. */
class KConsolePreferenceDialog : public KBaseDialog,
                                 public juce::TabbedComponent,
                                 public juce::Button::Listener
{
public:
    static constexpr int kReleaseRank = 36;
    static constexpr int kResultID = 4;

    static KConsolePreferenceDialog* KgetInstance();
    static void KreleaseInstance();

    ~KConsolePreferenceDialog() override;

    /** Takes the tab control's current index and refreshes that screen (before each opening). */
    void KprepareToShow();

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    int KgetCurrentScreenIndex() const noexcept { return currentScreen; }
    juce::TextButton& KgetDoneButton() noexcept { return doneButton; }
    KConsolePreferenceGeneralScreen& KgetGeneralScreen() noexcept { return *generalScreen; }
    KConsolePreferenceEditingScreen& KgetEditingScreen() noexcept { return *editingScreen; }
    KConsolePreferenceDebugScreen& KgetDebugScreen() noexcept { return *debugScreen; }

private:
    KConsolePreferenceDialog();
    void krefreshScreen (int index);

    juce::TextButton doneButton;
    int currentScreen = 0;
    std::unique_ptr<KConsolePreferenceGeneralScreen> generalScreen;
    std::unique_ptr<KConsolePreferenceEditingScreen> editingScreen;
    std::unique_ptr<KConsolePreferenceDebugScreen> debugScreen;
    std::unique_ptr<KScrollWindow> generalWindow, editingWindow, debugWindow;

    JUCE_DECLARE_NON_COPYABLE (KConsolePreferenceDialog)
};
