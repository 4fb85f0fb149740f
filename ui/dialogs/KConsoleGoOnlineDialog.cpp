/*
 * Lists the devices before going online and lets the user tick which of them to load or connect.
 * The screen works directly on lists owned by the caller: a tick changes them at once, and
 * applyLoadKind derives a row's box and remark from them again. Activation binds the lists, takes
 * the skip-Dante flag from the system settings and then builds the rows, in that order. Ok saves
 * that flag, while Cancel and closing the window do not; all three drop the caller's pointers,
 * since the cached dialog outlives them.
 */
#include "ui/dialogs/KConsoleGoOnlineDialog.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSettingsFile.h"
#include "foundation/KSystemSettings.h"
#include "ui/widgets/KTextExtent.h"

#include <memory>

namespace
{
    // Made before the two holders below, because KgetInstance reaches it before the constructor
    // touches them; KreleaseInstance depends on that order.
    std::unique_ptr<KConsoleGoOnlineDialog>& cachedGoOnlineDialog()
    {
        static std::unique_ptr<KConsoleGoOnlineDialog> instance;
        return instance;
    }

    // Made by the dialog's constructor and deleted by its destructor.
    std::unique_ptr<KConsoleGoOnlineScreen>& goOnlineScreen()
    {
        static std::unique_ptr<KConsoleGoOnlineScreen> screen;
        return screen;
    }

    std::unique_ptr<KScrollWindow>& goOnlineScrollWindow()
    {
        static std::unique_ptr<KScrollWindow> window;
        return window;
    }

    constexpr juce::uint32 kGoOnlineBlack = 0xff000000;
    constexpr juce::uint32 kGoOnlineGrey = 0xff808080;
    constexpr juce::uint32 kGoOnlineOnColour = 0xff008000;
    constexpr float kGoOnlineFontHeight = 18.0f;
    constexpr float kGoOnlineRowFontHeight = 15.0f;
    // Room beside the screen in the dialog: its scroll window's border and scroll bar.
    constexpr int kGoOnlineScreenMargin = 50;
    constexpr int kGoOnlineButtonWidth = 70;
    constexpr int kGoOnlineButtonHeight = 30;
    constexpr int kGoOnlineTextWidth = 750;
    constexpr int kGoOnlineHeaderHeight = 60;

    /** Every remark a row can show, in every language: the load kinds' texts, those of a
        design load with the backup note. */
    juce::StringArray goOnlineRemarkVersions()
    {
        // The remark column is measured with these texts, so they have to match what applyLoadKind
        // can put together. The backup note (934) is joined to 733 and 736 because these are the
        // remarks of ticked design loads; 734 belongs to an unticked row, and 735 and 817 to kinds
        // that get no note. A new remark there needs its row here.
        juce::StringArray remarks;
        const auto backupNotes = KUtility::KgetLocalizedTextVersions (934);
        for (const int row : { 733, 736 })
        {
            const auto versions = KUtility::KgetLocalizedTextVersions (row);
            for (int language = 0; language < versions.size(); ++language)
                remarks.add (versions[language] + backupNotes[language]);
        }
        for (const int row : { 734, 735, 817 })
            remarks.addArray (KUtility::KgetLocalizedTextVersions (row));
        return remarks;
    }

    // The labels let mouse clicks through, so they cannot take a click meant for something beneath
    // them.
    void setUpGoOnlineLabel (juce::Label& label, const juce::String& text, juce::Justification justification,
                     juce::uint32 colour, float fontHeight)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (justification);
        label.setFont (juce::Font (fontHeight));
        label.setColour (juce::Label::textColourId, juce::Colour (colour));
        label.setInterceptsMouseClicks (false, false);
        // A text wider than its label is wrapped, never squeezed.
        label.setMinimumHorizontalScale (1.0f);
    }
}

// Stacks the texts from the top down, each starting below the bottom of the one before, and leaves
// firstRowTop for KbuildDeviceRows and paint. The device rows themselves are made at activation.
KConsoleGoOnlineScreen::KConsoleGoOnlineScreen()
{
    // The texts above the rows take the lines that their longest translation needs, so the
    // screen looks the same in every language and nothing is cut; the rows follow below them.
    const juce::Font font (kGoOnlineFontHeight);
    const auto heightOf = [&font] (const juce::StringArray& versions, int atLeast)
    {
        return KTextExtent::KgetLabelHeight (font, versions, kGoOnlineTextWidth, atLeast);
    };
    // The backup line can switch between these two messages while the dialog is open, so its
    // height allows for the longer one in any language.
    juce::StringArray backupTexts = KUtility::KgetLocalizedMessageTextVersions (457);
    backupTexts.addArray (KUtility::KgetLocalizedMessageTextVersions (458));

    int top = 10;
    setUpGoOnlineLabel (introLabel, KUtility::KgetLocalizedMessageText (287), juce::Justification::centred, kGoOnlineBlack, kGoOnlineFontHeight);
    introLabel.setBounds (50, top, kGoOnlineTextWidth, heightOf (KUtility::KgetLocalizedMessageTextVersions (287), 55));
    top = introLabel.getBottom() + 10;
    setUpGoOnlineLabel (danteHintLabel, KUtility::KgetLocalizedMessageText (410), juce::Justification::centred, kGoOnlineGrey, kGoOnlineFontHeight);
    danteHintLabel.setBounds (50, top, kGoOnlineTextWidth, heightOf (KUtility::KgetLocalizedMessageTextVersions (410), 20));
    top = danteHintLabel.getBottom() + 5;
    setUpGoOnlineLabel (skipDanteCaption, KUtility::KgetLocalizedText (850), juce::Justification::centredRight, kIssueColour, kGoOnlineFontHeight);
    // The right-aligned caption ends at 50 + 720 = 770, exactly where its box begins.
    skipDanteCaption.setBounds (50, top, 720, 20);
    skipDanteBox.setBounds (770, top, 30, 20);
    skipDanteBox.addListener (this);
    top += 30;
    setUpGoOnlineLabel (backupLabel, KUtility::KgetLocalizedMessageText (410), juce::Justification::centredLeft, kGoOnlineGrey, kGoOnlineFontHeight);
    backupLabel.setBounds (50, top, kGoOnlineTextWidth, heightOf (backupTexts, 20));
    const int headersTop = backupLabel.getBottom() + 5;
    firstRowTop = headersTop + kGoOnlineHeaderHeight + 10;

    const juce::Font rowFont (kGoOnlineRowFontHeight);
    // Both widths have to be settled before the headers are placed and the screen is sized; the
    // rows use the same widths later.
    mappedWidth = KTextExtent::KgetLabelWidth (rowFont, KUtility::KgetLocalizedTextVersions (732), mappedWidth);
    remarkWidth = KTextExtent::KgetLabelWidth (rowFont, goOnlineRemarkVersions(), remarkWidth);
    const int statusLeft = KgetStatusColumnLeft();

    for (auto* c : { (juce::Component*) &introLabel, (juce::Component*) &danteHintLabel, (juce::Component*) &skipDanteCaption,
                     (juce::Component*) &skipDanteBox, (juce::Component*) &backupLabel })
        addAndMakeVisible (c);

    // The headers join without gaps: 50 + 150 = 200 for the mapped name, then 70 pixels of status,
    // 100 for the load box and the remark. KbuildDeviceRows and paint place their cells by the
    // same left edges, so a change here has to be made there too.
    struct Header { int textRow, left, width; };
    for (const auto& h : { Header { 730, 50, 150 }, Header { 731, 200, mappedWidth }, Header { 726, statusLeft, 70 },
                           Header { 727, statusLeft + 70, 100 }, Header { 728, statusLeft + 170, remarkWidth } })
    {
        auto* header = headers.add (std::make_unique<juce::Label>());
        setUpGoOnlineLabel (*header, KUtility::KgetLocalizedText (h.textRow), juce::Justification::centredLeft, kGoOnlineBlack, kGoOnlineFontHeight);
        header->setColour (juce::Label::backgroundColourId, juce::Colour (kGoOnlineGrey));
        header->setBounds (h.left, headersTop, h.width, kGoOnlineHeaderHeight);
        addAndMakeVisible (header);
    }

    // The height is provisional; KbuildDeviceRows sets the real one.
    setSize (kgetScreenWidth(), 50);
}

// Ends with the remark column: the 170 are the 70 pixel status column and the 100 pixel load
// column in front of it.
int KConsoleGoOnlineScreen::kgetScreenWidth() const
{
    return KgetStatusColumnLeft() + 170 + remarkWidth;
}

// KfinishScreen does something here only if lists are still bound; after Ok, Cancel or a closed
// window the skip-Dante pointer is already null and there are no rows left.
KConsoleGoOnlineScreen::~KConsoleGoOnlineScreen()
{
    KfinishScreen();
    skipDanteBox.removeListener (this);
}

// Keeps the pointers, not copies, so the lists must live until KfinishScreen or KdropCallerLists.
// The names alone set the number of devices; the other lists may be null or shorter, as the three
// readers below allow for that.
void KConsoleGoOnlineScreen::KsetCallerLists (juce::StringArray* newNames, juce::Array<bool>* newMapped,
                                              juce::StringArray* newMappedNames, juce::Array<bool>* newOnline,
                                              juce::Array<bool>* newSelected, juce::Array<bool>* newLoad, bool* newSkipDante,
                                              juce::Array<bool>* newBackupTargets, const juce::String& newBackupStatus,
                                              bool newBackupPossible, juce::Array<int>* newKinds)
{
    deviceCount = newNames != nullptr ? newNames->size() : 0;
    names = newNames;
    mapped = newMapped;
    mappedNames = newMappedNames;
    online = newOnline;
    selected = newSelected;
    load = newLoad;
    skipDante = newSkipDante;
    backupTargets = newBackupTargets;
    backupStatus = newBackupStatus;
    backupPossible = newBackupPossible;
    kinds = newKinds;
    // A copy, because the caller's list changes with the ticks while buttonClicked has to know how
    // a row started.
    initialLoad = load != nullptr ? *load : juce::Array<bool>();
}

// A missing or short list reads as false.
bool KConsoleGoOnlineScreen::flagAt (const juce::Array<bool>* list, int index) const
{
    return list != nullptr && juce::isPositiveAndBelow (index, list->size()) && list->getUnchecked (index);
}

// StringArray gives an empty string for an index out of range, so no bounds check is needed.
juce::String KConsoleGoOnlineScreen::textAt (const juce::StringArray* list, int index) const
{
    return list != nullptr ? (*list)[index] : juce::String();
}

// Without a list the rows count as design loads; an index beyond a given list reads as 0, the
// Array default.
int KConsoleGoOnlineScreen::kindAt (int index) const
{
    return kinds != nullptr ? (*kinds)[index] : kLoadDesign;
}

// Derives a row's tick, the visibility of its box and its remark from the caller's flags, and
// changes none of them. It writes to backupText only if the row is ticked and a backup target, so
// a caller looping over the rows ends up with the last such device.
void KConsoleGoOnlineScreen::applyLoadKind (int row, juce::String& backupText)
{
    auto* box = loadBoxes[row];
    auto* remark = remarkLabels[row];
    const int kind = kindAt (row);
    const bool isMapped = flagAt (mapped, row);
    const bool isOnline = flagAt (online, row);
    const bool isSelected = flagAt (selected, row);
    const bool isLoaded = flagAt (load, row);

    bool ticked = false;
    bool shown = false;
    juce::String remarkText;
    juce::uint32 colour = kDesignRemarkColour;

    switch (kind)
    {
        // A mapped, online device with either flag set is ticked with remark 736. If it is
        // offline, the tick, the remark and the box all go, whatever the flags say.
        case kLoadDesign:
            ticked = isMapped && isOnline && (isSelected || isLoaded);
            remarkText = ticked ? KUtility::KgetLocalizedText (736) : juce::String();
            break;
        // Being selected is not enough here: with selected true and load false the row stays
        // unticked and shows 734. Once the user ticks it, buttonClicked sets both flags and the
        // remark becomes 733.
        case kSameDesign:
            ticked = isMapped && isOnline && isLoaded;
            remarkText = KUtility::KgetLocalizedText (ticked ? 733 : 734);
            break;
        case kDesignDiffers:
            ticked = isMapped && isOnline && (isSelected || isLoaded);
            remarkText = ticked ? KUtility::KgetLocalizedText (733) : juce::String();
            break;
        // The online flag plays no part for this kind, so the box can be ticked while the device's
        // state is not known.
        case kConnectOnly:
            ticked = isMapped && isSelected;
            shown = isMapped;
            remarkText = ticked ? KUtility::KgetLocalizedText (735) : juce::String();
            colour = kConnectRemarkColour;
            break;
        // Both ticked and shown stay false, so the row has no box and cannot be chosen.
        case kSampleRateMismatch:
            remarkText = KUtility::KgetLocalizedText (817);
            colour = kIssueColour;
            break;
        default:
            // An unknown kind leaves the row as it was made.
            return;
    }

    // Depends on the numbering of the kinds: those that load a design must not lie above
    // kDesignDiffers, and the others must.
    if (kind <= kDesignDiffers)
    {
        shown = isMapped && isOnline;
        if (ticked && flagAt (backupTargets, row))
        {
            remarkText += KUtility::KgetLocalizedText (934);
            backupText = KUtility::KgetLocalizedMessageText (456) + textAt (mappedNames, row);
        }
    }

    // Set silently, or the update would call buttonClicked, which updates the row again.
    box->setToggleState (ticked, juce::dontSendNotification);
    box->setEnabled (shown);
    box->setVisible (shown);
    remark->setText (remarkText, juce::dontSendNotification);
    remark->setColour (juce::Label::textColourId, juce::Colour (colour));
}

// A missing target comes before an unselected one, and both replace the given text. With two
// targets of which one is selected, the text stays and is grey; with neither selected, message 458
// appears in the issue colour. If no backup is possible, the given text stays, but in the issue
// colour.
void KConsoleGoOnlineScreen::updateBackupLine (const juce::String& backupText)
{
    bool targetExists = false;
    bool selectedTargetExists = false;
    for (int i = 0; i < deviceCount; ++i)
    {
        if (flagAt (backupTargets, i))
        {
            targetExists = true;
            selectedTargetExists = selectedTargetExists || flagAt (selected, i);
        }
    }

    juce::String text = backupText;
    if (backupPossible && ! targetExists)
        text = KUtility::KgetLocalizedMessageText (457);
    else if (backupPossible && ! selectedTargetExists)
        text = KUtility::KgetLocalizedMessageText (458);

    backupLabel.setText (text, juce::dontSendNotification);
    backupLabel.setColour (juce::Label::textColourId,
                           juce::Colour (backupPossible && selectedTargetExists ? kGoOnlineGrey : kIssueColour));
}

// Starts from an empty screen, so it may be called again for new lists. The four arrays grow
// together, and entry i of each belongs to device i; KupdateDeviceRow and buttonClicked rely on
// that.
void KConsoleGoOnlineScreen::KbuildDeviceRows()
{
    KclearDeviceRows();
    juce::String backupText = backupStatus;
    juce::String issueText;
    bool issue = false;
    int y = firstRowTop;

    for (int i = 0; i < deviceCount; ++i)
    {
        auto* nameLabel = nameLabels.add (std::make_unique<juce::Label>());
        setUpGoOnlineLabel (*nameLabel, textAt (names, i), juce::Justification::centredLeft, kRowTextColour, kGoOnlineRowFontHeight);
        nameLabel->setBounds (50, y, 150, 20);
        addAndMakeVisible (nameLabel);

        auto* mappedLabel = mappedLabels.add (std::make_unique<juce::Label>());
        if (flagAt (mapped, i))
            setUpGoOnlineLabel (*mappedLabel, textAt (mappedNames, i), juce::Justification::centredLeft, kRowTextColour, kGoOnlineRowFontHeight);
        else
            setUpGoOnlineLabel (*mappedLabel, KUtility::KgetLocalizedText (732), juce::Justification::centredLeft, kIssueColour, kGoOnlineRowFontHeight);
        mappedLabel->setBounds (200, y, mappedWidth, 20);
        addAndMakeVisible (mappedLabel);

        auto* box = loadBoxes.add (std::make_unique<juce::ToggleButton>());
        box->setBounds (KgetStatusColumnLeft() + 80, y, 100, 20);
        box->addListener (this);
        addAndMakeVisible (box);

        auto* remark = remarkLabels.add (std::make_unique<juce::Label>());
        setUpGoOnlineLabel (*remark, {}, juce::Justification::centredLeft, kRowTextColour, kGoOnlineRowFontHeight);
        remark->setBounds (KgetStatusColumnLeft() + 170, y, remarkWidth, 20);
        addAndMakeVisible (remark);

        y += kRowHeight;
        // Has to follow the creation of the box and the remark, which it looks up by row.
        applyLoadKind (i, backupText);

        if (kindAt (i) == kSampleRateMismatch)
        {
            issueText << "\"" << textAt (mappedNames, i) << "\"" << " : " << KUtility::KgetLocalizedText (817);
            issue = true;
        }
    }

    // Shows the value that KactivateDialog has just put into the caller's flag.
    if (skipDante != nullptr)
        skipDanteBox.setToggleState (*skipDante, juce::dontSendNotification);

    // One warning names every device that cannot be loaded; the rows are shown anyway.
    if (issue)
        KUtility::KshowWarningOkCancelBox (issueText + KUtility::KgetLocalizedMessageText (372));

    updateBackupLine (backupText);
    // After the loop y lies just below the last row, so it serves as the height; without devices
    // it is firstRowTop.
    setSize (kgetScreenWidth(), y);
}

void KConsoleGoOnlineScreen::KupdateDeviceRow (int row)
{
    // Checks the rows built as well as the device count, since lists may be bound before their
    // rows exist and a call may come after they were dropped.
    if (! juce::isPositiveAndBelow (row, juce::jmin (deviceCount, loadBoxes.size())))
        return;

    // Starts again from the caller's status text, so a device name in the backup line does not
    // linger once its row is unticked.
    juce::String backupText = backupStatus;
    nameLabels[row]->setText (textAt (names, row), juce::dontSendNotification);
    mappedLabels[row]->setText (flagAt (mapped, row) ? textAt (mappedNames, row) : KUtility::KgetLocalizedText (732),
                                juce::dontSendNotification);
    applyLoadKind (row, backupText);
    updateBackupLine (backupText);
}

// Takes the components off the screen and off the listener list before the arrays delete them.
// Calling it without rows does nothing.
void KConsoleGoOnlineScreen::KclearDeviceRows()
{
    for (auto* array : { &nameLabels, &mappedLabels })
        for (auto* label : *array)
            removeChildComponent (label);
    for (auto* box : loadBoxes)
    {
        box->removeListener (this);
        removeChildComponent (box);
    }
    for (auto* label : remarkLabels)
        removeChildComponent (label);

    nameLabels.clear();
    mappedLabels.clear();
    loadBoxes.clear();
    remarkLabels.clear();
}

// Writes the system settings only if the flag differs from the stored one, which saves needless
// file writes. The saving has to come before the drop, which sets the pointer to null.
void KConsoleGoOnlineScreen::KfinishScreen()
{
    if (skipDante != nullptr)
    {
        auto& settings = KUtility::KgetSystemSettings();
        if (settings.skipDante != *skipDante)
        {
            settings.skipDante = *skipDante;
            settings.modified = true;
            KUtility::KsaveSystemSettings();
        }
    }

    KdropCallerLists();
}

// Leaves no pointer to the caller's data behind. Zero devices also makes paint draw no status
// words and KupdateDeviceRow return at once, so the screen may go on existing without lists.
void KConsoleGoOnlineScreen::KdropCallerLists()
{
    KclearDeviceRows();
    deviceCount = 0;
    names = nullptr;
    mapped = nullptr;
    mappedNames = nullptr;
    online = nullptr;
    load = nullptr;
    selected = nullptr;
    skipDante = nullptr;
    backupTargets = nullptr;
    kinds = nullptr;
}

// The box has already changed its state when this runs, so getToggleState() is the new state.
// Changes go straight into the caller's lists and are not undone by Cancel.
void KConsoleGoOnlineScreen::buttonClicked (juce::Button* button)
{
    if (button == &skipDanteBox)
    {
        if (skipDante != nullptr)
            *skipDante = skipDanteBox.getToggleState();
        return;
    }

    // The skip-Dante box is dealt with above and the screen listens otherwise just to the load
    // boxes, which is why the cast holds.
    const int row = loadBoxes.indexOf (static_cast<juce::ToggleButton*> (button));
    if (row < 0 || row >= deviceCount || selected == nullptr || load == nullptr)
        return;

    // Both flags move together, so each kind that offers a box comes out ticked whichever flag it
    // looks at. Unticking asks first if the load flag was set at activation. A row that began
    // unloaded is cleared without a question; one that began loaded asks each time, even after
    // being ticked again.
    if (button->getToggleState())
    {
        selected->set (row, true);
        load->set (row, true);
    }
    else if (! initialLoad[row] || KUtility::KshowYesNoBox (KUtility::KgetLocalizedMessageText (336)))
    {
        selected->set (row, false);
        load->set (row, false);
    }

    // Also puts the tick back after "No".
    KupdateDeviceRow (row);
}

void KConsoleGoOnlineScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (KBaseDialog::kBackgroundColour));
    g.setFont (juce::Font (13.0f));
    for (int i = 0; i < deviceCount; ++i)
    {
        // Steps by kRowHeight from firstRowTop like KbuildDeviceRows, so the painted words stay
        // level with the labels.
        const int y = firstRowTop + 2 + kRowHeight * i;
        // A connect-only row shows text 60 in place of the online or offline word, in keeping with
        // applyLoadKind, which ignores the online flag for it.
        if (kindAt (i) == kConnectOnly)
        {
            g.setColour (juce::Colour (kGoOnlineBlack));
            g.drawText (KUtility::KgetLocalizedText (60), KgetStatusColumnLeft() + 5, y, 70, 20, juce::Justification::centredLeft);
        }
        else
        {
            const bool isOnline = flagAt (online, i);
            g.setColour (juce::Colour (isOnline ? kGoOnlineOnColour : kIssueColour));
            g.drawText (KUtility::KgetLocalizedText (isOnline ? 25 : 26), KgetStatusColumnLeft() + 12, y, 26, 13, juce::Justification::centred);
        }
    }
}

// The screen and its window live in the static holders, not in members, so a second dialog would
// replace those of the first; KgetInstance keeps it to one.
KConsoleGoOnlineDialog::KConsoleGoOnlineDialog()
{
    goOnlineScrollWindow() = std::make_unique<KScrollWindow>();
    goOnlineScreen() = std::make_unique<KConsoleGoOnlineScreen>();
    goOnlineScrollWindow()->setViewedComponent (goOnlineScreen().get(), false);
    addAndMakeVisible (*goOnlineScrollWindow());

    okButton.setButtonText (KUtility::KgetLocalizedText (79));
    cancelButton.setButtonText (KUtility::KgetLocalizedText (80));
    juce::StringArray buttonTexts = KUtility::KgetLocalizedTextVersions (79);
    buttonTexts.addArray (KUtility::KgetLocalizedTextVersions (80));
    // Measured over both texts in all languages, so the two buttons share one width and keep it
    // whatever the language.
    buttonWidth = KTextExtent::KgetTextButtonWidth (okButton, kGoOnlineButtonHeight, buttonTexts, kGoOnlineButtonWidth);
    for (auto* button : { &okButton, &cancelButton })
    {
        button->addListener (this);
        // The size is set after this loop because resized() needs the scroll window and
        // buttonWidth. A screen 880 wide gives 880 + 50 = 930, while a narrower one leaves the
        // dialog at 900.
        addAndMakeVisible (button);
    }
    // Wide enough for the screen where its columns grew for their texts.
    setSize (juce::jmax (900, goOnlineScreen()->getWidth() + kGoOnlineScreenMargin), 490);
}

// The window is made to let go of the screen first, since it does not own it. The screen goes
// next, and its destructor still saves the skip-Dante flag if lists are bound.
KConsoleGoOnlineDialog::~KConsoleGoOnlineDialog()
{
    okButton.removeListener (this);
    cancelButton.removeListener (this);
    if (auto& scroll = goOnlineScrollWindow())
        scroll->setViewedComponent (nullptr, false);
    goOnlineScreen().reset();
    goOnlineScrollWindow().reset();
}

// Registers the release with each dialog made, so that one made after a release is released as
// well.
KConsoleGoOnlineDialog* KConsoleGoOnlineDialog::KgetInstance()
{
    auto& instance = cachedGoOnlineDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsoleGoOnlineDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KConsoleGoOnlineDialog::KreleaseInstance);
    }
    return instance.get();
}

// Has to run before static objects are destroyed: the screen and window holders are younger than
// the dialog's holder and would go first, while the dialog's destructor still uses them.
void KConsoleGoOnlineDialog::KreleaseInstance()
{
    cachedGoOnlineDialog().reset();
}

// Null before the dialog is made and after it is released, which is why the callers here check it.
KConsoleGoOnlineScreen* KConsoleGoOnlineDialog::KgetScreen()
{
    return goOnlineScreen().get();
}

KScrollWindow* KConsoleGoOnlineDialog::KgetScrollWindow()
{
    return goOnlineScrollWindow().get();
}

void KConsoleGoOnlineDialog::KactivateDialog (juce::StringArray* names, juce::Array<bool>* mapped,
                                              juce::StringArray* mappedNames, juce::Array<bool>* online,
                                              juce::Array<bool>* selected, juce::Array<bool>* load, bool* skipDante,
                                              juce::Array<bool>* backupTargets, juce::String backupStatus,
                                              bool backupPossible, juce::Array<int>* kinds)
{
    auto* screen = KgetScreen();
    if (screen == nullptr)
        return;

    // Binding comes first, because the rows are read through the stored pointers.
    screen->KsetCallerLists (names, mapped, mappedNames, online, selected, load, skipDante, backupTargets,
                             backupStatus, backupPossible, kinds);
    // The system setting replaces whatever the caller passed in, and must do so before the rows
    // are built, as the box takes its tick from this flag.
    if (skipDante != nullptr)
        *skipDante = KUtility::KgetSystemSettings().skipDante;
    screen->KbuildDeviceRows();
}

// At 900 by 490 with 70 pixel buttons the middle is 448: Ok spans 343 to 413 and Cancel 483 to
// 553, centred on 378 and 518. The scroll window ends at 436, ten pixels above the buttons.
void KConsoleGoOnlineDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Centred 70 pixels either side of the middle, however wide their texts make them.
    okButton.setBounds ((w - 4) / 2 - 70 - buttonWidth / 2, h - 44, buttonWidth, kGoOnlineButtonHeight);
    cancelButton.setBounds ((w - 4) / 2 + 70 - buttonWidth / 2, h - 44, buttonWidth, kGoOnlineButtonHeight);
    if (auto* scroll = KgetScrollWindow())
        scroll->setBounds (0, 0, w - 4, h - 54);
}

void KConsoleGoOnlineDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

// The ticks are already in the caller's lists, so Ok has only the skip-Dante flag left to store.
// In both branches the screen lets go of the lists before the dialog reports its result.
void KConsoleGoOnlineDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        if (auto* screen = KgetScreen())
            screen->KfinishScreen();
        KcloseWithResult (kGoOnline);
    }
    else if (button == &cancelButton)
    {
        // The caller's lists may be gone before the next activation: keep none of them.
        if (auto* screen = KgetScreen())
            screen->KdropCallerLists();
        KcloseWithResult (kStayOffline);
    }
}

// Returns the result itself and does not call KcloseWithResult. As on Cancel, the skip-Dante
// choice is not saved to the settings.
int KConsoleGoOnlineDialog::KdialogDismissed()
{
    // A closed window is a Cancel: only "Ok" takes the project online.
    if (auto* screen = KgetScreen())
        screen->KdropCallerLists();
    return kStayOffline;
}
