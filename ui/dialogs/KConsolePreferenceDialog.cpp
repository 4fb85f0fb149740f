/*
 * Shows and changes the console's preferences on three tabbed screens. Each screen's
 * KrefreshScreen copies the current settings into its controls, when the dialog is prepared and
 * whenever its tab becomes current. Listener callbacks write most choices straight into the shared
 * system settings and flag them modified, and the Done button saves the settings only when that
 * flag is set. The language font waits for its own Apply button, while the log level and the
 * advance management flag change the running program without being flagged for saving. List
 * choices rest on one rule: a box item's ID is its table position plus 1, and ID 0 means nothing
 * is selected.
 */
#include "ui/dialogs/KConsolePreferenceDialog.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KResources.h"
#include "foundation/KSettingsFile.h"
#include "foundation/KSystemSettings.h"
#include "ui/widgets/KLookAndFeel.h"
#include "ui/widgets/KScrollWindow.h"

namespace
{
    // Interface text rows.
    constexpr int kPrefTextLanguage = 209;
    constexpr int kPrefTextGeneral = 214;
    constexpr int kPrefTextNetwork = 215;
    constexpr int kPrefTextDone = 219;
    constexpr int kPrefTextOfflineInterval = 265;
    constexpr int kPrefTextDesignEditing = 378;
    constexpr int kPrefTextDebugInfo = 379;
    constexpr int kPrefTextRegion = 380;
    constexpr int kPrefTextVersion = 381;
    constexpr int kPrefTextDataFolder = 382;
    constexpr int kPrefTextSimplifiedGraphic = 383;
    constexpr int kPrefTextDebugLog = 384;
    constexpr int kPrefTextLogFileLocation = 385;
    constexpr int kPrefTextLookAndFeel = 412;
    constexpr int kPrefTextFontSelection = 413;
    constexpr int kPrefTextFont = 414;
    constexpr int kPrefTextFontSize = 415;
    constexpr int kPrefTextApplyFont = 419;
    constexpr int kPrefTextRestoreDefault = 420;
    constexpr int kPrefTextDisplayStartup = 514;
    constexpr int kPrefTextPollingInterval = 534;
    constexpr int kPrefTextLogToFile = 664;
    constexpr int kPrefTextDspDebug = 712;
    constexpr int kPrefTextDebugWarning = 713;
    constexpr int kPrefTextReleaseNote = 740;
    constexpr int kPrefTextSkipDante = 850;
    constexpr int kPrefTextAdvanceManagement = 1003;
    // The notes and the font preview's sentence are dialog messages.
    constexpr int kPrefMessageRestart = 25;
    constexpr int kPrefMessageFontPreview = 127;
    constexpr int kPrefMessageDanteController = 409;

    // Marks an item that has no interface text row; prefItemText then shows its English text as it
    // stands.
    constexpr int kPrefNoRow = -1;

    constexpr juce::uint32 kPrefNoteColour = 0xffff0000;
    constexpr juce::uint32 kPrefOutlineColour = 0xff808080;
    constexpr float kPrefLabelFontHeight = 15.0f;
    constexpr float kPrefBoxTitleFontHeight = 12.0f;
    constexpr int kPrefCaptionLeft = 70;
    constexpr int kPrefCaptionWidth = 120;
    constexpr int kPrefCaptionGap = 4;           // slack beyond a measured text, before the next control
    constexpr int kPrefRightMargin = 70;         // from the controls' right edge to the screen's
    constexpr int kPrefNoteOffset = 40;          // the Dante note, right of its toggle
    constexpr int kPrefFontButtonWidth = 70;
    constexpr int kPrefBoxMargin = 50;           // from a box's edge to the screen's edge
    constexpr int kPrefDebugNoteHeight = 33;     // two lines, ending at the bottom of its box
    // Rows count from 0: a row's top is the box's top + 20 + row * 25. Row 2 of a box at y
    // therefore covers y + 70 to y + 90, with 5 pixels free before row 3.
    constexpr int kPrefRowHeight = 20;
    constexpr int kPrefRowStep = 25;
    constexpr int kPrefFirstRowOffset = 20;

    constexpr const char* kPrefReleaseNotesResource = "ReleaseNotes_txt";

    // Region and language names are not translated.
    const KPreferenceItem kPrefRegionItems[] = {
        { kPrefNoRow, "All", 0 }, { kPrefNoRow, "Europe", 1 }, { kPrefNoRow, "North_America", 2 }, { kPrefNoRow, "South_America", 3 },
        { kPrefNoRow, "Africa", 4 }, { kPrefNoRow, "Asia_Pacific", 5 }, { kPrefNoRow, "China", 6 }, { kPrefNoRow, "Others", 7 },
    };

    // As with the regions, the general screen stores the chosen ID minus 1 and does not read the
    // value field. The rows must therefore stay in the order 0, 1, 2 and so on: moving German from
    // the fourth place would change what the stored number 3 selects.
    const KPreferenceItem kPrefLanguageItems[] = {
        { kPrefNoRow, "English", 0 }, { kPrefNoRow, "Simplify Chinese", 1 }, { kPrefNoRow, "Traditional Chinese", 2 },
        { kPrefNoRow, "German", 3 }, { kPrefNoRow, "Italian", 4 }, { kPrefNoRow, "French", 5 }, { kPrefNoRow, "Spanish", 6 },
    };

    // N is deduced from the argument, so both a named table and a braced list can be passed
    // without stating a count. The array returned holds its own copies of the items.
    template <size_t N>
    juce::Array<KPreferenceItem> prefToArray (const KPreferenceItem (&items)[N])
    {
        return juce::Array<KPreferenceItem> (items, (int) N);
    }

    // A translated text can come back empty, in which case kaddCombo leaves the item out; the
    // English text is not used as a substitute for it.
    juce::String prefItemText (const KPreferenceItem& item)
    {
        if (item.textRow == kPrefNoRow)
            return item.english;
        return KUtility::KgetLocalizedText (item.textRow);
    }

    juce::String prefText (int row)
    {
        return KUtility::KgetLocalizedText (row);
    }

    KSystemSettings& prefSettings()
    {
        return KUtility::KgetSystemSettings();
    }

    /** Sets a setting only when it changes, and flags the settings modified. The field may be
        a plain or an atomic one (those that other threads read). */
    template <typename Field, typename Value>
    void prefStoreSetting (Field& field, Value value)
    {
        // Choosing the value already held must not set the flag, or the Done button would write
        // the file for nothing.
        if (field == value)
            return;
        field = value;
        prefSettings().modified = true;
    }

    // Draws a frame 50 pixels in from both sides of the screen, so a screen 430 wide gets a box
    // from 50 to 380. The title takes y offsets 2 to 17, which keeps it clear of the first row at
    // offset 20.
    void prefDrawBox (juce::Graphics& g, int top, int height, int screenWidth, const juce::String& title)
    {
        g.setColour (juce::Colour (KLookAndFeel::kSectionFrameColour));
        g.drawRoundedRectangle (juce::Rectangle<float> (50.0f, (float) top, (float) (screenWidth - 100), (float) height), 5.0f, 1.0f);
        g.setColour (juce::Colour (KLookAndFeel::kSectionTitleColour));
        g.setFont (juce::Font (kPrefBoxTitleFontHeight));
        g.drawText (title, 55, top + 2, 400, 15, juce::Justification::centredLeft, true);
    }

    /** The width a caption needs to show its text as the label draws it: on one line, in the
        typeface of the language's look-and-feel, squeezed at most to the label's smallest
        horizontal scale. A longer translation moves the controls instead of losing characters. */
    int prefCaptionWidth (const juce::Label& caption)
    {
        // A label's scale of 0 stands for the framework's default, not for text squeezed to
        // nothing. Taken literally it would measure each caption as 0 wide.
        auto scale = caption.getMinimumHorizontalScale();
        if (scale <= 0.0f)
            scale = juce::Font::getDefaultMinimumHorizontalScaleFactor();
        const auto textWidth = caption.getFont().getStringWidthFloat (caption.getText()) * scale;
        // Rounded up so that no part of a pixel is lost. For example, a text 200 wide at scale 0.7
        // with a border of 5 on each side needs 140 + 10 + 4 = 154 pixels.
        return (int) std::ceil (textWidth) + caption.getBorderSize().getLeftAndRight() + kPrefCaptionGap;
    }

    /** The width a font button needs to show its text on one line, as the look-and-feel draws
        a text button: its font at the row's height, squeezed at most to the framework's
        smallest scale, between indents of a quarter of the height plus 2 on each side. */
    int prefButtonWidth (juce::TextButton& button)
    {
        const auto font = button.getLookAndFeel().getTextButtonFont (button, kPrefRowHeight);
        const auto textWidth = font.getStringWidthFloat (button.getButtonText()) * juce::Font::getDefaultMinimumHorizontalScaleFactor();
        // At a row height of 20 the two indents come to 2 * (2 + 5) = 14, so a squeezed text of 60
        // pixels needs 60 + 14 + 4 = 78.
        return (int) std::ceil (textWidth) + 2 * (2 + kPrefRowHeight / 4) + kPrefCaptionGap;
    }

    // Holds the one owner of the cached dialog. It is returned by reference so that KgetInstance
    // can fill it and KreleaseInstance can empty it.
    std::unique_ptr<KConsolePreferenceDialog>& prefCachedDialog()
    {
        static std::unique_ptr<KConsolePreferenceDialog> instance;
        return instance;
    }
}

//==============================================================================
namespace KPreferenceTables
{
    // The values must stay in ascending order, because KgetFirstItemAtLeast stops at the first one
    // that is large enough.
    const juce::Array<KPreferenceItem>& KgetOfflineToleranceItems()
    {
        static const juce::Array<KPreferenceItem> items = prefToArray ({
            { 266, "3 seconds", 3 }, { 267, "6 seconds", 6 }, { 268, "12 seconds", 12 } });
        return items;
    }

    // Values are in seconds, with 0 for disabled, and must stay ascending for
    // KgetFirstItemAtLeast. A stored 45 shows as "1 Minute", ID 5, since 60 is the first value not
    // below it.
    const juce::Array<KPreferenceItem>& KgetPollingIntervalItems()
    {
        static const juce::Array<KPreferenceItem> items = prefToArray ({
            { 269, "Disable", 0 }, { 508, "5 Seconds", 5 }, { 507, "10 Seconds", 10 }, { 479, "30 Seconds", 30 },
            { 270, "1 Minute", 60 }, { 271, "2 Minutes", 120 }, { 272, "5 Minutes", 300 } });
        return items;
    }

    // The value is the object count that gets stored, and 0 means full drawing. The order is not
    // ascending, so this table needs KgetItemEqualTo: a search for the first value of at least 0
    // would stop at the 5-object item.
    const juce::Array<KPreferenceItem>& KgetSimplifiedGraphicItems()
    {
        static const juce::Array<KPreferenceItem> items = prefToArray ({
            { 387, "If more than 5 objects selected, use rectangle as object when moving", 5 },
            { 388, "If more than 10 objects selected, use rectangle as object when moving", 10 },
            { 386, "Use full object draw when moving objects.", 0 } });
        return items;
    }

    // The values are size codes, not sizes, and are listed from the largest text to the smallest.
    // Their order 0, 4, 5, 1, 2, 3 is not numeric, so a code has to be looked up with
    // KgetItemEqualTo.
    const juce::Array<KPreferenceItem>& KgetFontSizeItems()
    {
        static const juce::Array<KPreferenceItem> items = prefToArray ({
            { 865, "Huge", 0 }, { 425, "Extra Large", 4 }, { 416, "Large", 5 },
            { 866, "Normal", 1 }, { 417, "Medium", 2 }, { 418, "Small", 3 } });
        return items;
    }

    // The levels run upwards without gaps, so level n has ID n + 1 and the at-least search finds
    // the exact level for 0 to 4.
    const juce::Array<KPreferenceItem>& KgetLogLevelItems()
    {
        static const juce::Array<KPreferenceItem> items = prefToArray ({
            { 389, "Disable Log", 0 }, { 390, "Log Error Only", 1 }, { 391, "Log Error and Warning", 2 },
            { 392, "Log Info", 3 }, { 393, "Log Debug Message", 4 } });
        return items;
    }

    // Returns an item ID, not an index, and expects ascending values. With the offline table, 5
    // gives ID 2 (6 seconds), while 20 is beyond the last value and gives 0, which leaves a box
    // without a selection.
    int KgetFirstItemAtLeast (const juce::Array<KPreferenceItem>& items, int value)
    {
        for (int i = 0; i < items.size(); ++i)
            if (items.getReference (i).value >= value)
                return i + 1;
        return 0;
    }

    // Returns the ID of the exact match, in a table of any order. A value that is not in the table
    // gives 0, so the box shows no choice rather than a wrong one.
    int KgetItemEqualTo (const juce::Array<KPreferenceItem>& items, int value)
    {
        for (int i = 0; i < items.size(); ++i)
            if (items.getReference (i).value == value)
                return i + 1;
        return 0;
    }

    // The way back from a box's ID to the value to store. ID 0 and IDs past the end return the
    // fallback; callers usually pass the current setting there, so that it stays as it is.
    int KgetItemValue (const juce::Array<KPreferenceItem>& items, int itemID, int fallback)
    {
        if (itemID < 1 || itemID > items.size())
            return fallback;
        return items.getReference (itemID - 1).value;
    }
}

using namespace KPreferenceTables;

//==============================================================================
KConsolePreferenceScreenBase::KConsolePreferenceScreenBase (int firstHeight, int secondHeight, int height)
    : secondBoxTop (firstBoxTop + firstHeight + 10), firstBoxCaptionWidth (kPrefCaptionWidth),
      secondBoxCaptionWidth (kPrefCaptionWidth), firstBoxHeight (firstHeight), secondBoxHeight (secondHeight),
      screenHeight (height)
{
    // A virtual call from a base constructor does not reach the derived class, so this first
    // sizing cannot run a screen's own resized() before its controls exist. The width is
    // provisional; the dialog sets the real one.
    setSize (430, screenHeight);
}

void KConsolePreferenceScreenBase::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (KLookAndFeel::kTabColour));
    prefDrawBox (g, firstBoxTop, firstBoxHeight, getWidth(), firstBoxTitle);
    prefDrawBox (g, secondBoxTop, secondBoxHeight, getWidth(), secondBoxTitle);
}

// The caption runs from x 70 up to the box's control column. The column depends on the measured
// captions, so kfitCaptions has to come before any layout.
void KConsolePreferenceScreenBase::kplaceCaption (juce::Label& label, int boxTop, int row)
{
    label.setBounds (kPrefCaptionLeft, boxTop + kPrefFirstRowOffset + row * kPrefRowStep,
                     kcontrolLeft (boxTop) - kPrefCaptionLeft, kPrefRowHeight);
}

// A wide translated caption can push the column so far right that the width computed by the caller
// turns negative; the clamp makes it 0.
void KConsolePreferenceScreenBase::kplaceControl (juce::Component& control, int boxTop, int row, int width)
{
    control.setBounds (kcontrolLeft (boxTop), boxTop + kPrefFirstRowOffset + row * kPrefRowStep, juce::jmax (0, width), kPrefRowHeight);
}

// The box is recognised by its top: secondBoxTop selects the second box's column, and any other
// value counts as the first box. With the starting width of 120 the controls begin at x 190.
int KConsolePreferenceScreenBase::kcontrolLeft (int boxTop) const noexcept
{
    return kPrefCaptionLeft + (boxTop == secondBoxTop ? secondBoxCaptionWidth : firstBoxCaptionWidth);
}

// Call this after kaddCaption, since it measures the text and font set there. One width serves the
// whole box, so its controls stay in line. It only grows: captions needing 110 and 154 pixels move
// the column from 190 to 70 + 154 = 224.
void KConsolePreferenceScreenBase::kfitCaptions (int boxTop, std::initializer_list<const juce::Label*> captions)
{
    auto& width = boxTop == secondBoxTop ? secondBoxCaptionWidth : firstBoxCaptionWidth;
    for (const auto* caption : captions)
        width = juce::jmax (width, prefCaptionWidth (*caption));
}

void KConsolePreferenceScreenBase::kaddCaption (juce::Label& label, const juce::String& caption)
{
    label.setText (caption, juce::dontSendNotification);
    label.setFont (juce::Font (kPrefLabelFontHeight));
    label.setColour (juce::Label::textColourId, juce::Colour (KLookAndFeel::kLabelTextColour));
    addAndMakeVisible (label);
}

// Gives item i the ID i + 1, because a combo box keeps 0 for no selection. KgetItemValue relies on
// these IDs to find the table entry again.
void KConsolePreferenceScreenBase::kaddCombo (juce::ComboBox& box, const juce::Array<KPreferenceItem>& items)
{
    // An item without text is left out; its identifier stays used so the others keep theirs.
    for (int i = 0; i < items.size(); ++i)
    {
        const auto name = prefItemText (items.getReference (i));
        if (name.isNotEmpty())
            box.addItem (name, i + 1);
    }
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (KLookAndFeel::kEditableFieldColour));
    box.setColour (juce::ComboBox::textColourId, juce::Colour (KLookAndFeel::kLabelTextColour));
    box.addListener (this);
    addAndMakeVisible (box);
}

void KConsolePreferenceScreenBase::kaddToggle (juce::ToggleButton& toggle)
{
    toggle.addListener (this);
    addAndMakeVisible (toggle);
}

// Only styles the label. The caller adds it to the screen, and so decides whether it starts
// visible or hidden.
void KConsolePreferenceScreenBase::kmakeNote (juce::Label& label, const juce::String& note, juce::Justification justification)
{
    label.setText (note, juce::dontSendNotification);
    label.setFont (juce::Font (kPrefLabelFontHeight));
    label.setColour (juce::Label::textColourId, juce::Colour (kPrefNoteColour));
    label.setJustificationType (justification);
}

// Returns to the height given to the constructor and keeps the current width. When neither
// differs, setSize does not call resized(), so new contents that affect the layout need a call of
// their own.
void KConsolePreferenceScreenBase::ksetScreenHeight()
{
    setSize (getWidth(), screenHeight);
}

//==============================================================================
KConsolePreferenceGeneralScreen::KConsolePreferenceGeneralScreen()
    : KConsolePreferenceScreenBase (255, 80, 405)
{
    firstBoxTitle = prefText (kPrefTextGeneral);
    secondBoxTitle = prefText (kPrefTextNetwork);

    kaddCaption (regionCaption, prefText (kPrefTextRegion));
    kaddCaption (languageCaption, prefText (kPrefTextLanguage));
    kaddCaption (versionCaption, prefText (kPrefTextVersion));
    kaddCaption (dataFolderCaption, prefText (kPrefTextDataFolder));
    kaddCaption (skipDanteCaption, prefText (kPrefTextSkipDante));
    kaddCaption (displayStartupCaption, prefText (kPrefTextDisplayStartup));
    kaddCaption (advanceCaption, prefText (kPrefTextAdvanceManagement));
    kaddCaption (offlineCaption, prefText (kPrefTextOfflineInterval));
    kaddCaption (pollingCaption, prefText (kPrefTextPollingInterval));
    // The two value labels start empty and are filled by KrefreshScreen. They are left out of
    // kfitCaptions below, so a long data folder path cannot widen the caption column.
    kaddCaption (versionValue, {});
    kaddCaption (dataFolderValue, {});
    kfitCaptions (firstBoxTop, { &regionCaption, &languageCaption, &versionCaption, &dataFolderCaption, &skipDanteCaption,
                                 &displayStartupCaption, &advanceCaption });
    kfitCaptions (secondBoxTop, { &offlineCaption, &pollingCaption });

    // This build's edition offers every region and language.
    kaddCombo (regionBox, prefToArray (kPrefRegionItems));
    kaddCombo (languageBox, prefToArray (kPrefLanguageItems));
    kaddCombo (offlineBox, KgetOfflineToleranceItems());
    kaddCombo (pollingBox, KgetPollingIntervalItems());

    kaddToggle (skipDanteToggle);
    kaddToggle (displayStartupToggle);
    kaddToggle (advanceToggle);

    kmakeNote (danteNote, KUtility::KgetLocalizedMessageText (kPrefMessageDanteController), juce::Justification::topLeft);
    // Added hidden, unlike the restart note, because it shows only while the Dante toggle is on.
    addChildComponent (danteNote);
    kmakeNote (restartNote, KUtility::KgetLocalizedMessageText (kPrefMessageRestart), juce::Justification::centred);
    addAndMakeVisible (restartNote);

    // Comes last because a box can show a selection only once its items have been added.
    KrefreshScreen();
}

KConsolePreferenceGeneralScreen::~KConsolePreferenceGeneralScreen() = default;

// Nothing here notifies the listeners, so showing a screen cannot change a setting. A stored
// offline tolerance of 5, for instance, is displayed as "6 seconds"; with a notification,
// comboBoxChanged would store 6 and flag the settings modified.
void KConsolePreferenceGeneralScreen::KrefreshScreen()
{
    auto& s = prefSettings();
    // Region and language numbers start at 0 and IDs at 1, hence the shift here and the reverse
    // shift in comboBoxChanged.
    regionBox.setSelectedId (s.region + 1, juce::dontSendNotification);
    languageBox.setSelectedId (s.language + 1, juce::dontSendNotification);
    versionValue.setText (s.appVersion, juce::dontSendNotification);
    dataFolderValue.KsetPath (s.appDataFolder);
    skipDanteToggle.setToggleState (s.skipDante, juce::dontSendNotification);
    danteNote.setVisible (s.skipDante);
    displayStartupToggle.setToggleState (s.displayStartup, juce::dontSendNotification);
    advanceToggle.setToggleState (s.advanceManagement, juce::dontSendNotification);
    offlineBox.setSelectedId (KgetFirstItemAtLeast (KgetOfflineToleranceItems(), s.offlineTolerance), juce::dontSendNotification);
    pollingBox.setSelectedId (KgetFirstItemAtLeast (KgetPollingIntervalItems(), s.thirdPartyPeriodicRead), juce::dontSendNotification);
    ksetScreenHeight();
}

void KConsolePreferenceGeneralScreen::comboBoxChanged (juce::ComboBox* box)
{
    auto& s = prefSettings();
    const int id = box->getSelectedId();
    // Without a selection there is nothing to store; going on would set the region or the language
    // to -1.
    if (id == 0)
        return;

    if (box == &regionBox)
        prefStoreSetting (s.region, id - 1);
    else if (box == &languageBox)
        prefStoreSetting (s.language, id - 1);
    else if (box == &offlineBox)
        prefStoreSetting (s.offlineTolerance, KgetItemValue (KgetOfflineToleranceItems(), id, s.offlineTolerance));
    else if (box == &pollingBox)
        prefStoreSetting (s.thirdPartyPeriodicRead, KgetItemValue (KgetPollingIntervalItems(), id, s.thirdPartyPeriodicRead));
}

void KConsolePreferenceGeneralScreen::buttonClicked (juce::Button* button)
{
    auto& s = prefSettings();
    // The toggle has already switched when its listener is called, so this is the new state.
    const bool on = button->getToggleState();
    if (button == &skipDanteToggle)
    {
        prefStoreSetting (s.skipDante, on);
        danteNote.setVisible (on);
    }
    else if (button == &displayStartupToggle)
    {
        prefStoreSetting (s.displayStartup, on);
    }
    else if (button == &advanceToggle)
    {
        // Not stored in the file: the flag lasts for this run.
        s.advanceManagement = on;
    }
}

void KConsolePreferenceGeneralScreen::resized()
{
    const int w = getWidth();
    // A caption's place in this array is its row number. It must match the row passed for its
    // control below, and the loop's limit must match the array's length.
    juce::Label* captions[] = { &regionCaption, &languageCaption, &versionCaption, &dataFolderCaption,
                                &skipDanteCaption, &displayStartupCaption, &advanceCaption };
    for (int row = 0; row < 7; ++row)
        kplaceCaption (*captions[row], firstBoxTop, row);

    // What is left between the control column and the right margin. On a screen 556 wide with the
    // starting caption width this is 556 - 70 - 190 = 296.
    const int controlWidth = w - kPrefRightMargin - kcontrolLeft (firstBoxTop);
    kplaceControl (regionBox, firstBoxTop, 0, controlWidth);
    kplaceControl (languageBox, firstBoxTop, 1, controlWidth);
    kplaceControl (versionValue, firstBoxTop, 2, controlWidth);
    // A path shows as much of its end as reaches the box's edge.
    kplaceControl (dataFolderValue, firstBoxTop, 3, w - kPrefBoxMargin - kcontrolLeft (firstBoxTop));
    kplaceControl (skipDanteToggle, firstBoxTop, 4, 30);
    // The note may run on over the row below, whose toggle stands left of it.
    const int noteLeft = kcontrolLeft (firstBoxTop) + kPrefNoteOffset;
    // The height of 25 + 20 covers rows 4 and 5. Toggles are 30 wide and the note starts 40 right
    // of the column, so it does not cover the toggle in row 5.
    danteNote.setBounds (noteLeft, skipDanteToggle.getY(), juce::jmax (0, w - kPrefRightMargin - noteLeft),
                         kPrefRowStep + kPrefRowHeight);
    kplaceControl (displayStartupToggle, firstBoxTop, 5, 30);
    kplaceControl (advanceToggle, firstBoxTop, 6, 30);
    // Row 7, the first one below the captions, centred between equal margins of 70.
    restartNote.setBounds (70, firstBoxTop + kPrefFirstRowOffset + 7 * kPrefRowStep, juce::jmax (0, w - 140), kPrefRowHeight);

    kplaceCaption (offlineCaption, secondBoxTop, 0);
    // The second box has its own caption width, so its controls may start at another x than those
    // above.
    const int networkControlWidth = w - kPrefRightMargin - kcontrolLeft (secondBoxTop);
    kplaceControl (offlineBox, secondBoxTop, 0, networkControlWidth);
    kplaceCaption (pollingCaption, secondBoxTop, 1);
    kplaceControl (pollingBox, secondBoxTop, 1, networkControlWidth);
}

//==============================================================================
KConsolePreferenceEditingScreen::KConsolePreferenceEditingScreen()
    : KConsolePreferenceScreenBase (55, 165, 280)
{
    firstBoxTitle = prefText (kPrefTextDesignEditing);
    secondBoxTitle = prefText (kPrefTextFontSelection);

    kaddCaption (simplifiedCaption, prefText (kPrefTextSimplifiedGraphic));
    kaddCaption (fontCaption, prefText (kPrefTextFont));
    kaddCaption (sizeCaption, prefText (kPrefTextFontSize));

    kfitCaptions (firstBoxTop, { &simplifiedCaption });
    kfitCaptions (secondBoxTop, { &fontCaption, &sizeCaption });

    kaddCombo (simplifiedBox, KgetSimplifiedGraphicItems());
    kaddCombo (sizeBox, KgetFontSizeItems());

    // The typefaces the look-and-feel found; none without one.
    int id = 1;
    // These IDs only make the items selectable. The typeface is read back by its name, so a
    // different set of installed fonts does not change the meaning of a stored choice.
    for (const auto& name : KUtility::KgetInstalledFontNames())
        if (name.isNotEmpty())
            fontBox.addItem (name, id++);
    fontBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (KLookAndFeel::kEditableFieldColour));
    fontBox.setColour (juce::ComboBox::textColourId, juce::Colour (KLookAndFeel::kLabelTextColour));
    // Set as text rather than by ID, so that the current font's name shows even when it is not
    // among the listed typefaces.
    fontBox.setText (KUtility::KgetLanguageFontName(), juce::dontSendNotification);
    fontBox.addListener (this);
    addAndMakeVisible (fontBox);

    previewLabel.setText (KUtility::KgetLocalizedMessageText (kPrefMessageFontPreview), juce::dontSendNotification);
    previewLabel.setColour (juce::Label::textColourId, juce::Colour (KLookAndFeel::kLabelTextColour));
    previewLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (previewLabel);

    restoreButton.setButtonText (prefText (kPrefTextRestoreDefault));
    restoreButton.addListener (this);
    addAndMakeVisible (restoreButton);
    applyButton.setButtonText (prefText (kPrefTextApplyFont));
    applyButton.addListener (this);
    // There is nothing to apply yet; kfontChoiceChanged enables the button when the boxes differ
    // from the font in use.
    applyButton.setEnabled (false);
    addAndMakeVisible (applyButton);

    KrefreshScreen();
}

KConsolePreferenceEditingScreen::~KConsolePreferenceEditingScreen() = default;

// Changes the preview label alone, so a font can be tried without being applied. The size code is
// turned into a font height by KUtility, and an empty typeface name keeps the default typeface.
void KConsolePreferenceEditingScreen::kshowPreview (const juce::String& typeface, int sizeCode)
{
    juce::Font font (KUtility::KgetFontSizeForScaleOption (sizeCode));
    if (typeface.isNotEmpty())
        font.setTypefaceName (typeface);
    previewLabel.setFont (font);
}

// Reads the font in use back into the boxes and the preview, which drops a choice that was not
// applied, for example after switching to another tab and back.
void KConsolePreferenceEditingScreen::KrefreshScreen()
{
    auto& s = prefSettings();
    simplifiedBox.setSelectedId (KgetItemEqualTo (KgetSimplifiedGraphicItems(), s.editingSimplifyCount), juce::dontSendNotification);
    fontBox.setText (KUtility::KgetLanguageFontName(), juce::dontSendNotification);
    sizeBox.setSelectedId (KgetItemEqualTo (KgetFontSizeItems(), KUtility::KgetLanguageFontSize()), juce::dontSendNotification);
    kshowPreview (KUtility::KgetLanguageFontName(), KUtility::KgetLanguageFontSize());
    ksetScreenHeight();
}

// Compares both boxes with the font in use, so choosing another typeface and then the old one
// again disables Apply. With no size selected, the current size code stands in and only the
// typeface counts as a change.
void KConsolePreferenceEditingScreen::kfontChoiceChanged()
{
    const auto typeface = fontBox.getText();
    const int sizeCode = KgetItemValue (KgetFontSizeItems(), sizeBox.getSelectedId(), KUtility::KgetLanguageFontSize());
    applyButton.setEnabled (typeface != KUtility::KgetLanguageFontName() || sizeCode != KUtility::KgetLanguageFontSize());
    kshowPreview (typeface, sizeCode);
}

// The simplified drawing choice is stored at once, whereas a typeface or size only updates the
// preview and waits for Apply.
void KConsolePreferenceEditingScreen::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &simplifiedBox)
    {
        if (box->getSelectedId() != 0)
            prefStoreSetting (prefSettings().editingSimplifyCount, KgetItemValue (KgetSimplifiedGraphicItems(), box->getSelectedId(), 0));
    }
    else if (box == &fontBox || box == &sizeBox)
    {
        kfontChoiceChanged();
    }
}

void KConsolePreferenceEditingScreen::buttonClicked (juce::Button* button)
{
    // Both buttons need the look-and-feel that applies the fonts.
    if (prefSettings().lookAndFeel == nullptr)
        return;

    if (button == &applyButton)
    {
        // Each setter stores, applies and flags the change only when the value differs.
        KUtility::KsetLanguageFontName (fontBox.getText());
        // Without this check an empty size box would yield the fallback 0, which is the code for
        // "Huge".
        if (sizeBox.getSelectedId() != 0)
            KUtility::KsetLanguageFontSize (KgetItemValue (KgetFontSizeItems(), sizeBox.getSelectedId(), 0));
        // Shows the font that is in use after the setters have run, rather than assuming that both
        // choices were taken.
        KrefreshScreen();
    }
    else if (button == &restoreButton)
    {
        KUtility::KpickPreferredLanguageFont();
        KrefreshScreen();
    }
}

void KConsolePreferenceEditingScreen::resized()
{
    const int w = getWidth();
    kplaceCaption (simplifiedCaption, firstBoxTop, 0);
    kplaceControl (simplifiedBox, firstBoxTop, 0, w - kPrefRightMargin - kcontrolLeft (firstBoxTop));

    // The two buttons end where the other controls end, 70 wide or as wide as a translation
    // needs; the font boxes end 10 pixels before them.
    const int buttonWidth = juce::jmax (kPrefFontButtonWidth, prefButtonWidth (restoreButton), prefButtonWidth (applyButton));
    const int buttonLeft = w - kPrefRightMargin - buttonWidth;
    // With a screen 556 wide, buttons of 70 and captions of 120, the buttons start at 416 and the
    // boxes are 416 - 10 - 190 = 216 wide.
    const int fontBoxWidth = buttonLeft - 10 - kcontrolLeft (secondBoxTop);
    kplaceCaption (fontCaption, secondBoxTop, 0);
    kplaceControl (fontBox, secondBoxTop, 0, fontBoxWidth);
    // Takes its y from the font box, which must therefore be placed first.
    restoreButton.setBounds (buttonLeft, fontBox.getY(), buttonWidth, kPrefRowHeight);
    kplaceCaption (sizeCaption, secondBoxTop, 1);
    kplaceControl (sizeBox, secondBoxTop, 1, fontBoxWidth);
    // The preview starts in row 2 and is taller than a row; Apply sits beside its top.
    const int previewTop = secondBoxTop + kPrefFirstRowOffset + 2 * kPrefRowStep;
    previewLabel.setBounds (kcontrolLeft (secondBoxTop) + 5, previewTop, juce::jmax (0, fontBoxWidth - 5), 80);
    applyButton.setBounds (buttonLeft, previewTop, buttonWidth, kPrefRowHeight);
}

//==============================================================================
KConsolePreferenceDebugScreen::KConsolePreferenceDebugScreen()
    : KConsolePreferenceScreenBase (155, 280, 495)
{
    firstBoxTitle = prefText (kPrefTextDebugInfo);
    secondBoxTitle = prefText (kPrefTextReleaseNote);

    kaddCaption (levelCaption, prefText (kPrefTextDebugLog));
    kaddCaption (logFileCaption, prefText (kPrefTextLogFileLocation));
    kaddCaption (logToFileCaption, prefText (kPrefTextLogToFile));
    kaddCaption (dspDebugCaption, prefText (kPrefTextDspDebug));
    kaddCaption (logFileValue, {});
    kfitCaptions (firstBoxTop, { &levelCaption, &logFileCaption, &logToFileCaption, &dspDebugCaption });

    kaddCombo (levelBox, KgetLogLevelItems());
    kaddToggle (logToFileToggle);
    kaddToggle (dspDebugToggle);

    kmakeNote (debugNote, prefText (kPrefTextDebugWarning), juce::Justification::topLeft);
    addAndMakeVisible (debugNote);

    releaseNotes.setJustificationType (juce::Justification::topLeft);
    releaseNotes.setColour (juce::Label::textColourId, juce::Colour (KLookAndFeel::kLabelTextColour));
    releaseNotes.setFont (juce::Font (kPrefLabelFontHeight));
    notesWindow = std::make_unique<KScrollWindow>();
    // The window does not own the label, which is a member of this screen; false keeps it from
    // deleting the label.
    notesWindow->setViewedComponent (&releaseNotes, false);
    addAndMakeVisible (*notesWindow);

    // This refresh ends in resized(), which uses notesWindow, so the window has to exist by now.
    KrefreshScreen();
}

KConsolePreferenceDebugScreen::~KConsolePreferenceDebugScreen()
{
    // Takes the label out of the window while both still exist, so the order in which the members
    // are destroyed does not matter.
    notesWindow->setViewedComponent (nullptr, false);
}

// Reads the embedded text as UTF-8 with an explicit length, so it does not depend on a terminating
// zero. A missing or empty resource gives an empty string, and the notes window then stays blank.
juce::String KConsolePreferenceDebugScreen::KgetReleaseNotes()
{
    int size = 0;
    const char* data = KUtility::KgetNamedResource (kPrefReleaseNotesResource, size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::String::fromUTF8 (data, size);
}

void KConsolePreferenceDebugScreen::KrefreshScreen()
{
    auto& s = prefSettings();
    // The asynchronous change stores the same level again, which is harmless.
    levelBox.setSelectedId (KgetFirstItemAtLeast (KgetLogLevelItems(), gLogLevel.load()), juce::sendNotificationAsync);
    logFileValue.KsetPath (s.appDataFolder.Kget() + "/" + KUtility::kLogFileName);
    logToFileToggle.setToggleState (s.logToFile.load(), juce::dontSendNotification);
    dspDebugToggle.setToggleState (s.logDspDebug, juce::dontSendNotification);
    releaseNotes.setText (KgetReleaseNotes(), juce::dontSendNotification);
    ksetScreenHeight();
    // The label's height depends on the text just set, and ksetScreenHeight does not trigger a
    // layout when the size is unchanged. Without this call a longer text would keep the old height
    // and be cut off.
    resized();
}

void KConsolePreferenceDebugScreen::comboBoxChanged (juce::ComboBox* box)
{
    // The level changes the logger only; it is not stored.
    if (box == &levelBox && box->getSelectedId() != 0)
        gLogLevel = KgetItemValue (KgetLogLevelItems(), box->getSelectedId(), gLogLevel.load());
}

void KConsolePreferenceDebugScreen::buttonClicked (juce::Button* button)
{
    auto& s = prefSettings();
    const bool on = button->getToggleState();
    if (button == &logToFileToggle)
    {
        // The same rule as prefStoreSetting, with the atomic flag read explicitly: only a real
        // change marks the settings for saving.
        if (s.logToFile.load() != on)
        {
            s.logToFile = on;
            s.modified = true;
        }
    }
    else if (button == &dspDebugToggle)
    {
        prefStoreSetting (s.logDspDebug, on);
    }
}

void KConsolePreferenceDebugScreen::resized()
{
    const int w = getWidth();
    kplaceCaption (levelCaption, firstBoxTop, 0);
    const int controlWidth = w - kPrefRightMargin - kcontrolLeft (firstBoxTop);
    kplaceControl (levelBox, firstBoxTop, 0, controlWidth);
    kplaceCaption (logFileCaption, firstBoxTop, 1);
    kplaceControl (logFileValue, firstBoxTop, 1, w - kPrefBoxMargin - kcontrolLeft (firstBoxTop));
    kplaceCaption (logToFileCaption, firstBoxTop, 2);
    kplaceControl (logToFileToggle, firstBoxTop, 2, 30);
    kplaceCaption (dspDebugCaption, firstBoxTop, 3);
    kplaceControl (dspDebugToggle, firstBoxTop, 3, 30);
    // The note runs to the box's right edge and down to its bottom, two lines.
    kplaceControl (debugNote, firstBoxTop, 4, w - kPrefBoxMargin - kcontrolLeft (firstBoxTop));
    // kplaceControl gives the height of one row, so the height is corrected afterwards. Row 4
    // starts at offset 120, and 33 pixels take the note to 153 in a box 155 high.
    debugNote.setSize (debugNote.getWidth(), kPrefDebugNoteHeight);

    // These bounds are fixed and do not follow secondBoxTop, so a change to the first box's height
    // needs a matching change here.
    notesWindow->setBounds (70, 195, juce::jmax (0, w - 140), 250);
    const int labelWidth = juce::jmax (0, w - 160);
    juce::AttributedString laidOut;
    laidOut.append (releaseNotes.getText(), releaseNotes.getFont());
    juce::TextLayout layout;
    // Measures how high the notes become when wrapped at the label's width. The minimum of 1 keeps
    // the layout width positive when the screen is too narrow to leave any.
    layout.createLayout (laidOut, (float) juce::jmax (1, labelWidth));
    // The label gets its full text height, and the window around it scrolls. The layout leaves the
    // label's border out of account, and the extra 50 pixels give slack for that.
    releaseNotes.setSize (labelWidth, (int) std::ceil (layout.getHeight()) + 50);
}

//==============================================================================
KConsolePreferenceDialog* KConsolePreferenceDialog::KgetInstance()
{
    auto& instance = prefCachedDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsolePreferenceDialog());
        // Registered once for each instance made, not on each call. After a release the next call
        // builds a new dialog and registers it again.
        KregisterCachedDialogRelease (kReleaseRank, &KConsolePreferenceDialog::KreleaseInstance);
    }
    return instance.get();
}

// Destroys the dialog, so pointers obtained from KgetInstance must not be used afterwards. Does
// nothing when no dialog was made.
void KConsolePreferenceDialog::KreleaseInstance()
{
    prefCachedDialog().reset();
}

KConsolePreferenceDialog::KConsolePreferenceDialog()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    KsetResultID (kResultID);
    doneButton.setButtonText (prefText (kPrefTextDone));
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);

    // Screens and windows are made before the tabs are added and the size is set, because
    // resized() uses them without checking for null.
    generalScreen = std::make_unique<KConsolePreferenceGeneralScreen>();
    generalWindow = std::make_unique<KScrollWindow>();
    generalWindow->setViewedComponent (generalScreen.get(), false);
    editingScreen = std::make_unique<KConsolePreferenceEditingScreen>();
    editingWindow = std::make_unique<KScrollWindow>();
    editingWindow->setViewedComponent (editingScreen.get(), false);
    debugScreen = std::make_unique<KConsolePreferenceDebugScreen>();
    debugWindow = std::make_unique<KScrollWindow>();
    debugWindow->setViewedComponent (debugScreen.get(), false);

    const juce::Colour tabColour (KLookAndFeel::kTabColour);
    // The order of the tabs fixes the indexes that krefreshScreen switches on. The last argument
    // keeps the tab component from deleting the windows, which belong to this dialog's own
    // pointers.
    addTab (prefText (kPrefTextGeneral), tabColour, generalWindow.get(), false);
    addTab (prefText (kPrefTextLookAndFeel), tabColour, editingWindow.get(), false);
    addTab (prefText (kPrefTextDebugInfo), tabColour, debugWindow.get(), false);
    setTabBarDepth (25);
    setSize (580, 420);
}

KConsolePreferenceDialog::~KConsolePreferenceDialog()
{
    // Removing the tabs would hand a focused control's focus to a window that is going away.
    if (hasKeyboardFocus (true))
        giveAwayKeyboardFocus();
    // The tabs let go of the windows first, then the windows let go of the screens; after that the
    // owning pointers can delete them in any order.
    clearTabs();
    for (auto* window : { generalWindow.get(), editingWindow.get(), debugWindow.get() })
        window->setViewedComponent (nullptr, false);
}

void KConsolePreferenceDialog::krefreshScreen (int index)
{
    switch (index)
    {
        case 0: generalScreen->KrefreshScreen(); break;
        case 1: editingScreen->KrefreshScreen(); break;
        case 2: debugScreen->KrefreshScreen(); break;
        // Covers -1, the tab component's index for no current tab.
        default: break;
    }
}

// The cached dialog may still show values from its last use. Refreshing the current screen is
// enough here, as the other two are refreshed when their tabs are chosen.
void KConsolePreferenceDialog::KprepareToShow()
{
    currentScreen = getCurrentTabIndex();
    krefreshScreen (currentScreen);
}

void KConsolePreferenceDialog::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    currentScreen = newCurrentTabIndex;
    // Tabs are added before the screens can be refreshed from the constructor's point of view.
    if (generalScreen != nullptr && editingScreen != nullptr && debugScreen != nullptr)
        krefreshScreen (newCurrentTabIndex);
}

void KConsolePreferenceDialog::buttonClicked (juce::Button* button)
{
    if (button != &doneButton)
        return;

    // The choices are already in the settings in memory, so Done has only the file left to write.
    // A failed write is logged, and the dialog closes with result 0 all the same.
    auto& s = prefSettings();
    if (s.modified.load() && ! KUtility::KsaveSystemSettings())
        KUtility::KwriteLog (K_LOG_ERROR, "KConsolePreferenceDialog::buttonClicked: Cannot write the settings file.");

    KcloseWithResult (0);
}

void KConsolePreferenceDialog::resized()
{
    // The base class lays out the tab bar and the tab contents first; the window sizes set below
    // then replace the ones it chose.
    juce::TabbedComponent::resized();
    const int w = getWidth() - 4;
    const int h = getHeight();
    for (auto* window : { generalWindow.get(), editingWindow.get(), debugWindow.get() })
        window->setSize (w, juce::jmax (0, h - 79));

    // Screens do not get narrower than 430; in a smaller dialog they extend beyond their window.
    // At the initial 580, w is 576 and the screens become 556 wide, which makes them lay out their
    // controls.
    const int screenWidth = w >= 450 ? w - 20 : 430;
    for (juce::Component* screen : { (juce::Component*) generalScreen.get(), (juce::Component*) editingScreen.get(),
                                     (juce::Component*) debugScreen.get() })
        screen->setSize (screenWidth, screen->getHeight());

    doneButton.setBounds ((w - 70) / 2, h - 49, 70, 30);
}

void KConsolePreferenceDialog::paint (juce::Graphics& g)
{
    // The base class paints first, so that its background cannot cover the outline.
    juce::TabbedComponent::paint (g);
    g.setColour (juce::Colour (kPrefOutlineColour));
    g.drawRect (getLocalBounds(), 1);
}
