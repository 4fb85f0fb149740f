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
    constexpr int kTextLanguage = 209;
    constexpr int kTextGeneral = 214;
    constexpr int kTextNetwork = 215;
    constexpr int kTextDone = 219;
    constexpr int kTextOfflineInterval = 265;
    constexpr int kTextDesignEditing = 378;
    constexpr int kTextDebugInfo = 379;
    constexpr int kTextRegion = 380;
    constexpr int kTextVersion = 381;
    constexpr int kTextDataFolder = 382;
    constexpr int kTextSimplifiedGraphic = 383;
    constexpr int kTextDebugLog = 384;
    constexpr int kTextLogFileLocation = 385;
    constexpr int kTextLookAndFeel = 412;
    constexpr int kTextFontSelection = 413;
    constexpr int kTextFont = 414;
    constexpr int kTextFontSize = 415;
    constexpr int kTextApplyFont = 419;
    constexpr int kTextRestoreDefault = 420;
    constexpr int kTextDisplayStartup = 514;
    constexpr int kTextPollingInterval = 534;
    constexpr int kTextLogToFile = 664;
    constexpr int kTextDspDebug = 712;
    constexpr int kTextDebugWarning = 713;
    constexpr int kTextReleaseNote = 740;
    constexpr int kTextSkipDante = 850;

    constexpr int kNoRow = -1;

    constexpr juce::uint32 kNoteColour = 0xffff0000;
    constexpr juce::uint32 kOutlineColour = 0xff808080;
    constexpr float kLabelFontHeight = 15.0f;
    constexpr float kBoxTitleFontHeight = 12.0f;
    constexpr int kCaptionLeft = 70;
    constexpr int kCaptionWidth = 120;
    constexpr int kControlLeft = 190;
    constexpr int kRowHeight = 20;
    constexpr int kRowStep = 25;
    constexpr int kFirstRowOffset = 20;

    constexpr const char* kReleaseNotesResource = "ReleaseNotes_txt";

    // Region and language names are not translated.
    const KPreferenceItem kRegionItems[] = {
        { kNoRow, "All", 0 }, { kNoRow, "Europe", 1 }, { kNoRow, "North_America", 2 }, { kNoRow, "South_America", 3 },
        { kNoRow, "Africa", 4 }, { kNoRow, "Asia_Pacific", 5 }, { kNoRow, "China", 6 }, { kNoRow, "Others", 7 },
    };

    const KPreferenceItem kLanguageItems[] = {
        { kNoRow, "English", 0 }, { kNoRow, "Simplify Chinese", 1 }, { kNoRow, "Traditional Chinese", 2 },
        { kNoRow, "German", 3 }, { kNoRow, "Italian", 4 }, { kNoRow, "French", 5 }, { kNoRow, "Spanish", 6 },
    };

    template <size_t N>
    juce::Array<KPreferenceItem> toArray (const KPreferenceItem (&items)[N])
    {
        return juce::Array<KPreferenceItem> (items, (int) N);
    }

    juce::String itemText (const KPreferenceItem& item)
    {
        if (item.textRow == kNoRow)
            return item.english;
        return KUtility::KgetLocalizedText (item.textRow);
    }

    juce::String text (int row)
    {
        return KUtility::KgetLocalizedText (row);
    }

    KSystemSettings& settings()
    {
        return KUtility::KgetSystemSettings();
    }

    /** Sets an int setting only when it changes, and flags the settings modified. */
    void storeSetting (int& field, int value)
    {
        if (field == value)
            return;
        field = value;
        settings().modified = true;
    }

    void storeSetting (bool& field, bool value)
    {
        if (field == value)
            return;
        field = value;
        settings().modified = true;
    }

    void drawBox (juce::Graphics& g, int top, int height, int screenWidth, const juce::String& title)
    {
        g.setColour (juce::Colour (KLookAndFeel::kSectionFrameColour));
        g.drawRoundedRectangle (juce::Rectangle<float> (50.0f, (float) top, (float) (screenWidth - 100), (float) height), 5.0f, 1.0f);
        g.setColour (juce::Colour (KLookAndFeel::kSectionTitleColour));
        g.setFont (juce::Font (kBoxTitleFontHeight));
        g.drawText (title, 55, top + 2, 400, 15, juce::Justification::centredLeft, true);
    }

    std::unique_ptr<KConsolePreferenceDialog>& cachedDialog()
    {
        static std::unique_ptr<KConsolePreferenceDialog> instance;
        return instance;
    }
}

//==============================================================================
namespace KPreferenceTables
{
    const juce::Array<KPreferenceItem>& KgetOfflineToleranceItems()
    {
        static const juce::Array<KPreferenceItem> items = toArray ({
            { 266, "3 seconds", 3 }, { 267, "6 seconds", 6 }, { 268, "12 seconds", 12 } });
        return items;
    }

    const juce::Array<KPreferenceItem>& KgetPollingIntervalItems()
    {
        static const juce::Array<KPreferenceItem> items = toArray ({
            { 269, "Disable", 0 }, { 508, "5 Seconds", 5 }, { 507, "10 Seconds", 10 }, { 479, "30 Seconds", 30 },
            { 270, "1 Minute", 60 }, { 271, "2 Minutes", 120 }, { 272, "5 Minutes", 300 } });
        return items;
    }

    const juce::Array<KPreferenceItem>& KgetSimplifiedGraphicItems()
    {
        static const juce::Array<KPreferenceItem> items = toArray ({
            { 387, "If more than 5 objects selected, use rectangle as object when moving", 5 },
            { 388, "If more than 10 objects selected, use rectangle as object when moving", 10 },
            { 386, "Use full object draw when moving objects.", 0 } });
        return items;
    }

    const juce::Array<KPreferenceItem>& KgetFontSizeItems()
    {
        static const juce::Array<KPreferenceItem> items = toArray ({
            { 865, "Huge", 0 }, { 425, "Extra Large", 4 }, { 416, "Large", 5 },
            { 866, "Normal", 1 }, { 417, "Medium", 2 }, { 418, "Small", 3 } });
        return items;
    }

    const juce::Array<KPreferenceItem>& KgetLogLevelItems()
    {
        static const juce::Array<KPreferenceItem> items = toArray ({
            { 389, "Disable Log", 0 }, { 390, "Log Error Only", 1 }, { 391, "Log Error and Warning", 2 },
            { 392, "Log Info", 3 }, { 393, "Log Debug Message", 4 } });
        return items;
    }

    int KgetFirstItemAtLeast (const juce::Array<KPreferenceItem>& items, int value)
    {
        for (int i = 0; i < items.size(); ++i)
            if (items.getReference (i).value >= value)
                return i + 1;
        return 0;
    }

    int KgetItemEqualTo (const juce::Array<KPreferenceItem>& items, int value)
    {
        for (int i = 0; i < items.size(); ++i)
            if (items.getReference (i).value == value)
                return i + 1;
        return 0;
    }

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
    : secondBoxTop (firstBoxTop + firstHeight + 10), firstBoxHeight (firstHeight), secondBoxHeight (secondHeight),
      screenHeight (height)
{
    setSize (430, screenHeight);
}

void KConsolePreferenceScreenBase::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (KLookAndFeel::kTabColour));
    drawBox (g, firstBoxTop, firstBoxHeight, getWidth(), firstBoxTitle);
    drawBox (g, secondBoxTop, secondBoxHeight, getWidth(), secondBoxTitle);
}

void KConsolePreferenceScreenBase::kplaceCaption (juce::Label& label, int boxTop, int row)
{
    label.setBounds (kCaptionLeft, boxTop + kFirstRowOffset + row * kRowStep, kCaptionWidth, kRowHeight);
}

void KConsolePreferenceScreenBase::kplaceControl (juce::Component& control, int boxTop, int row, int width)
{
    control.setBounds (kControlLeft, boxTop + kFirstRowOffset + row * kRowStep, juce::jmax (0, width), kRowHeight);
}

void KConsolePreferenceScreenBase::kaddCaption (juce::Label& label, const juce::String& caption)
{
    label.setText (caption, juce::dontSendNotification);
    label.setFont (juce::Font (kLabelFontHeight));
    label.setColour (juce::Label::textColourId, juce::Colour (KLookAndFeel::kLabelTextColour));
    addAndMakeVisible (label);
}

void KConsolePreferenceScreenBase::kaddCombo (juce::ComboBox& box, const juce::Array<KPreferenceItem>& items)
{
    // An item without text is left out; its identifier stays used so the others keep theirs.
    for (int i = 0; i < items.size(); ++i)
    {
        const auto name = itemText (items.getReference (i));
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

void KConsolePreferenceScreenBase::kmakeNote (juce::Label& label, const juce::String& note, juce::Justification justification)
{
    label.setText (note, juce::dontSendNotification);
    label.setFont (juce::Font (kLabelFontHeight));
    label.setColour (juce::Label::textColourId, juce::Colour (kNoteColour));
    label.setJustificationType (justification);
}

void KConsolePreferenceScreenBase::ksetScreenHeight()
{
    setSize (getWidth(), screenHeight);
}

//==============================================================================
KConsolePreferenceGeneralScreen::KConsolePreferenceGeneralScreen()
    : KConsolePreferenceScreenBase (255, 80, 405)
{
    firstBoxTitle = text (kTextGeneral);
    secondBoxTitle = text (kTextNetwork);

    kaddCaption (regionCaption, text (kTextRegion));
    kaddCaption (languageCaption, text (kTextLanguage));
    kaddCaption (versionCaption, text (kTextVersion));
    kaddCaption (dataFolderCaption, text (kTextDataFolder));
    kaddCaption (skipDanteCaption, text (kTextSkipDante));
    kaddCaption (displayStartupCaption, text (kTextDisplayStartup));
    kaddCaption (advanceCaption, "Advance Management");
    kaddCaption (offlineCaption, text (kTextOfflineInterval));
    kaddCaption (pollingCaption, text (kTextPollingInterval));
    kaddCaption (versionValue, {});
    kaddCaption (dataFolderValue, {});

    // This build's edition offers every region and language.
    kaddCombo (regionBox, toArray (kRegionItems));
    kaddCombo (languageBox, toArray (kLanguageItems));
    kaddCombo (offlineBox, KgetOfflineToleranceItems());
    kaddCombo (pollingBox, KgetPollingIntervalItems());

    kaddToggle (skipDanteToggle);
    kaddToggle (displayStartupToggle);
    kaddToggle (advanceToggle);

    kmakeNote (danteNote, "Use Audinate Dante Controller to config Dante connections", juce::Justification::centredLeft);
    addChildComponent (danteNote);
    kmakeNote (restartNote, "Changes will take effect after application is restarted.", juce::Justification::centred);
    addAndMakeVisible (restartNote);

    KrefreshScreen();
}

KConsolePreferenceGeneralScreen::~KConsolePreferenceGeneralScreen() = default;

void KConsolePreferenceGeneralScreen::KrefreshScreen()
{
    auto& s = settings();
    regionBox.setSelectedId (s.region + 1, juce::dontSendNotification);
    languageBox.setSelectedId (s.language + 1, juce::dontSendNotification);
    versionValue.setText (s.appVersion, juce::dontSendNotification);
    dataFolderValue.setText (s.appDataFolder, juce::dontSendNotification);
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
    auto& s = settings();
    const int id = box->getSelectedId();
    if (id == 0)
        return;

    if (box == &regionBox)
        storeSetting (s.region, id - 1);
    else if (box == &languageBox)
        storeSetting (s.language, id - 1);
    else if (box == &offlineBox)
        storeSetting (s.offlineTolerance, KgetItemValue (KgetOfflineToleranceItems(), id, s.offlineTolerance));
    else if (box == &pollingBox)
        storeSetting (s.thirdPartyPeriodicRead, KgetItemValue (KgetPollingIntervalItems(), id, s.thirdPartyPeriodicRead));
}

void KConsolePreferenceGeneralScreen::buttonClicked (juce::Button* button)
{
    auto& s = settings();
    const bool on = button->getToggleState();
    if (button == &skipDanteToggle)
    {
        storeSetting (s.skipDante, on);
        danteNote.setVisible (on);
    }
    else if (button == &displayStartupToggle)
    {
        storeSetting (s.displayStartup, on);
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
    juce::Label* captions[] = { &regionCaption, &languageCaption, &versionCaption, &dataFolderCaption,
                                &skipDanteCaption, &displayStartupCaption, &advanceCaption };
    for (int row = 0; row < 7; ++row)
        kplaceCaption (*captions[row], firstBoxTop, row);

    kplaceControl (regionBox, firstBoxTop, 0, w - 260);
    kplaceControl (languageBox, firstBoxTop, 1, w - 260);
    kplaceControl (versionValue, firstBoxTop, 2, w - 260);
    kplaceControl (dataFolderValue, firstBoxTop, 3, w - 260);
    kplaceControl (skipDanteToggle, firstBoxTop, 4, 30);
    danteNote.setBounds (230, skipDanteToggle.getY(), juce::jmax (0, w - 300), kRowHeight);
    kplaceControl (displayStartupToggle, firstBoxTop, 5, 30);
    kplaceControl (advanceToggle, firstBoxTop, 6, 30);
    restartNote.setBounds (70, firstBoxTop + kFirstRowOffset + 7 * kRowStep, juce::jmax (0, w - 140), kRowHeight);

    kplaceCaption (offlineCaption, secondBoxTop, 0);
    kplaceControl (offlineBox, secondBoxTop, 0, w - 260);
    kplaceCaption (pollingCaption, secondBoxTop, 1);
    kplaceControl (pollingBox, secondBoxTop, 1, w - 260);
}

//==============================================================================
KConsolePreferenceEditingScreen::KConsolePreferenceEditingScreen()
    : KConsolePreferenceScreenBase (55, 165, 280)
{
    firstBoxTitle = text (kTextDesignEditing);
    secondBoxTitle = text (kTextFontSelection);

    kaddCaption (simplifiedCaption, text (kTextSimplifiedGraphic));
    kaddCaption (fontCaption, text (kTextFont));
    kaddCaption (sizeCaption, text (kTextFontSize));

    kaddCombo (simplifiedBox, KgetSimplifiedGraphicItems());
    kaddCombo (sizeBox, KgetFontSizeItems());

    // The typefaces the look-and-feel found; none without one.
    int id = 1;
    for (const auto& name : KUtility::KgetInstalledFontNames())
        if (name.isNotEmpty())
            fontBox.addItem (name, id++);
    fontBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (KLookAndFeel::kEditableFieldColour));
    fontBox.setColour (juce::ComboBox::textColourId, juce::Colour (KLookAndFeel::kLabelTextColour));
    fontBox.setText (KUtility::KgetLanguageFontName(), juce::dontSendNotification);
    fontBox.addListener (this);
    addAndMakeVisible (fontBox);

    previewLabel.setText ("This is how the selected sized text will appear.", juce::dontSendNotification);
    previewLabel.setColour (juce::Label::textColourId, juce::Colour (KLookAndFeel::kLabelTextColour));
    previewLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (previewLabel);

    restoreButton.setButtonText (text (kTextRestoreDefault));
    restoreButton.addListener (this);
    addAndMakeVisible (restoreButton);
    applyButton.setButtonText (text (kTextApplyFont));
    applyButton.addListener (this);
    applyButton.setEnabled (false);
    addAndMakeVisible (applyButton);

    KrefreshScreen();
}

KConsolePreferenceEditingScreen::~KConsolePreferenceEditingScreen() = default;

void KConsolePreferenceEditingScreen::kshowPreview (const juce::String& typeface, int sizeCode)
{
    juce::Font font (KUtility::KgetFontSizeForScaleOption (sizeCode));
    if (typeface.isNotEmpty())
        font.setTypefaceName (typeface);
    previewLabel.setFont (font);
}

void KConsolePreferenceEditingScreen::KrefreshScreen()
{
    auto& s = settings();
    simplifiedBox.setSelectedId (KgetItemEqualTo (KgetSimplifiedGraphicItems(), s.editingSimplifyCount), juce::dontSendNotification);
    fontBox.setText (KUtility::KgetLanguageFontName(), juce::dontSendNotification);
    sizeBox.setSelectedId (KgetItemEqualTo (KgetFontSizeItems(), KUtility::KgetLanguageFontSize()), juce::dontSendNotification);
    kshowPreview (KUtility::KgetLanguageFontName(), KUtility::KgetLanguageFontSize());
    ksetScreenHeight();
}

void KConsolePreferenceEditingScreen::kfontChoiceChanged()
{
    const auto typeface = fontBox.getText();
    const int sizeCode = KgetItemValue (KgetFontSizeItems(), sizeBox.getSelectedId(), KUtility::KgetLanguageFontSize());
    applyButton.setEnabled (typeface != KUtility::KgetLanguageFontName() || sizeCode != KUtility::KgetLanguageFontSize());
    kshowPreview (typeface, sizeCode);
}

void KConsolePreferenceEditingScreen::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &simplifiedBox)
    {
        if (box->getSelectedId() != 0)
            storeSetting (settings().editingSimplifyCount, KgetItemValue (KgetSimplifiedGraphicItems(), box->getSelectedId(), 0));
    }
    else if (box == &fontBox || box == &sizeBox)
    {
        kfontChoiceChanged();
    }
}

void KConsolePreferenceEditingScreen::buttonClicked (juce::Button* button)
{
    // Both buttons need the look-and-feel that applies the fonts.
    if (settings().lookAndFeel == nullptr)
        return;

    if (button == &applyButton)
    {
        // Each setter stores, applies and flags the change only when the value differs.
        KUtility::KsetLanguageFontName (fontBox.getText());
        if (sizeBox.getSelectedId() != 0)
            KUtility::KsetLanguageFontSize (KgetItemValue (KgetFontSizeItems(), sizeBox.getSelectedId(), 0));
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
    kplaceControl (simplifiedBox, firstBoxTop, 0, w - 260);

    kplaceCaption (fontCaption, secondBoxTop, 0);
    kplaceControl (fontBox, secondBoxTop, 0, w - 340);
    restoreButton.setBounds (w - 140, fontBox.getY(), 70, kRowHeight);
    kplaceCaption (sizeCaption, secondBoxTop, 1);
    kplaceControl (sizeBox, secondBoxTop, 1, w - 340);
    const int previewTop = secondBoxTop + kFirstRowOffset + 2 * kRowStep;
    previewLabel.setBounds (195, previewTop, juce::jmax (0, w - 350), 80);
    applyButton.setBounds (w - 140, previewTop, 70, kRowHeight);
}

//==============================================================================
KConsolePreferenceDebugScreen::KConsolePreferenceDebugScreen()
    : KConsolePreferenceScreenBase (155, 280, 495)
{
    firstBoxTitle = text (kTextDebugInfo);
    secondBoxTitle = text (kTextReleaseNote);

    kaddCaption (levelCaption, text (kTextDebugLog));
    kaddCaption (logFileCaption, text (kTextLogFileLocation));
    kaddCaption (logToFileCaption, text (kTextLogToFile));
    kaddCaption (dspDebugCaption, text (kTextDspDebug));
    kaddCaption (logFileValue, {});

    kaddCombo (levelBox, KgetLogLevelItems());
    kaddToggle (logToFileToggle);
    kaddToggle (dspDebugToggle);

    kmakeNote (debugNote, text (kTextDebugWarning), juce::Justification::centredLeft);
    addAndMakeVisible (debugNote);

    releaseNotes.setJustificationType (juce::Justification::topLeft);
    releaseNotes.setColour (juce::Label::textColourId, juce::Colour (KLookAndFeel::kLabelTextColour));
    releaseNotes.setFont (juce::Font (kLabelFontHeight));
    notesWindow = std::make_unique<KScrollWindow>();
    notesWindow->setViewedComponent (&releaseNotes, false);
    addAndMakeVisible (*notesWindow);

    KrefreshScreen();
}

KConsolePreferenceDebugScreen::~KConsolePreferenceDebugScreen()
{
    notesWindow->setViewedComponent (nullptr, false);
}

juce::String KConsolePreferenceDebugScreen::KgetReleaseNotes()
{
    int size = 0;
    const char* data = KUtility::KgetNamedResource (kReleaseNotesResource, size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::String::fromUTF8 (data, size);
}

void KConsolePreferenceDebugScreen::KrefreshScreen()
{
    auto& s = settings();
    // The asynchronous change stores the same level again, which is harmless.
    levelBox.setSelectedId (KgetFirstItemAtLeast (KgetLogLevelItems(), gLogLevel.load()), juce::sendNotificationAsync);
    logFileValue.setText (s.appDataFolder + "/" + KUtility::kLogFileName, juce::dontSendNotification);
    logToFileToggle.setToggleState (s.logToFile.load(), juce::dontSendNotification);
    dspDebugToggle.setToggleState (s.logDspDebug, juce::dontSendNotification);
    releaseNotes.setText (KgetReleaseNotes(), juce::dontSendNotification);
    ksetScreenHeight();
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
    auto& s = settings();
    const bool on = button->getToggleState();
    if (button == &logToFileToggle)
    {
        if (s.logToFile.load() != on)
        {
            s.logToFile = on;
            s.modified = true;
        }
    }
    else if (button == &dspDebugToggle)
    {
        storeSetting (s.logDspDebug, on);
    }
}

void KConsolePreferenceDebugScreen::resized()
{
    const int w = getWidth();
    kplaceCaption (levelCaption, firstBoxTop, 0);
    kplaceControl (levelBox, firstBoxTop, 0, w - 260);
    kplaceCaption (logFileCaption, firstBoxTop, 1);
    kplaceControl (logFileValue, firstBoxTop, 1, w - 260);
    kplaceCaption (logToFileCaption, firstBoxTop, 2);
    kplaceControl (logToFileToggle, firstBoxTop, 2, 30);
    kplaceCaption (dspDebugCaption, firstBoxTop, 3);
    kplaceControl (dspDebugToggle, firstBoxTop, 3, 30);
    kplaceControl (debugNote, firstBoxTop, 4, w - 260);

    notesWindow->setBounds (70, 195, juce::jmax (0, w - 140), 250);
    const int labelWidth = juce::jmax (0, w - 160);
    juce::AttributedString laidOut;
    laidOut.append (releaseNotes.getText(), releaseNotes.getFont());
    juce::TextLayout layout;
    layout.createLayout (laidOut, (float) juce::jmax (1, labelWidth));
    releaseNotes.setSize (labelWidth, (int) std::ceil (layout.getHeight()) + 50);
}

//==============================================================================
KConsolePreferenceDialog* KConsolePreferenceDialog::KgetInstance()
{
    auto& instance = cachedDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsolePreferenceDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KConsolePreferenceDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsolePreferenceDialog::KreleaseInstance()
{
    cachedDialog().reset();
}

KConsolePreferenceDialog::KConsolePreferenceDialog()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    KsetResultID (kResultID);
    doneButton.setButtonText (text (kTextDone));
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);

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
    addTab (text (kTextGeneral), tabColour, generalWindow.get(), false);
    addTab (text (kTextLookAndFeel), tabColour, editingWindow.get(), false);
    addTab (text (kTextDebugInfo), tabColour, debugWindow.get(), false);
    setTabBarDepth (25);
    setSize (580, 420);
}

KConsolePreferenceDialog::~KConsolePreferenceDialog()
{
    // Removing the tabs would hand a focused control's focus to a window that is going away.
    if (hasKeyboardFocus (true))
        giveAwayKeyboardFocus();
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
        default: break;
    }
}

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

    auto& s = settings();
    if (s.modified.load() && ! KUtility::KsaveSystemSettings())
        KUtility::KwriteLog (K_LOG_ERROR, "KConsolePreferenceDialog::buttonClicked: Cannot write the settings file.");

    KcloseWithResult (0);
}

void KConsolePreferenceDialog::resized()
{
    juce::TabbedComponent::resized();
    const int w = getWidth() - 4;
    const int h = getHeight();
    for (auto* window : { generalWindow.get(), editingWindow.get(), debugWindow.get() })
        window->setSize (w, juce::jmax (0, h - 79));

    const int screenWidth = w >= 450 ? w - 20 : 430;
    for (juce::Component* screen : { (juce::Component*) generalScreen.get(), (juce::Component*) editingScreen.get(),
                                     (juce::Component*) debugScreen.get() })
        screen->setSize (screenWidth, screen->getHeight());

    doneButton.setBounds ((w - 70) / 2, h - 49, 70, 30);
}

void KConsolePreferenceDialog::paint (juce::Graphics& g)
{
    juce::TabbedComponent::paint (g);
    g.setColour (juce::Colour (kOutlineColour));
    g.drawRect (getLocalBounds(), 1);
}
