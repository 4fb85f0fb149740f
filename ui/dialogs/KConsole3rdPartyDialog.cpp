/*
 * Edits the connection, value format and commands of a 3rd-party parameter on a working copy and
 * writes them to the real parameter only on Ok. KactivateScreen copies the target into the working
 * copy; each list, toggle or text field then changes that copy through its setters, after which
 * the position lists are rebuilt where needed and KrefreshScreen shows what the copy really holds.
 * Connection, write and read tests run on the same copy, so they are ended before it is replaced
 * or destroyed. The dialog around the screen refuses Ok while a command text is unreadable, copies
 * the result into the target and fills unset limits of the control.
 */
#include "ui/dialogs/KConsole3rdPartyDialog.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "pages/KControlBaseComponent.h"
#include "ui/dialogs/KConsole3rdPartyScreenRules.h"
#include "ui/dialogs/KConsole3rdPartyTestDialog.h"

namespace
{
    using ID = KDSP3rdPartyParameterID;
    namespace ScreenRules = K3rdPartyScreenRules;

    std::unique_ptr<KConsole3rdPartyDialog>& cachedAssignmentDialog()
    {
        static std::unique_ptr<KConsole3rdPartyDialog> instance;
        return instance;
    }

    // Tops of the three framed sections. Their bottoms stand in paint(), and the two lists have to
    // be changed together.
    constexpr int kSectionTops[] = { 10, 150, 265 };
    // The screen is built 370 pixels high and grows to this height when it is activated.
    constexpr int kActivatedHeight = 965;
    constexpr int kLabelLeft = 40;
    constexpr int kFieldLeft = 195;
    constexpr int kRowHeight = 24;
    constexpr int kGridLeft = 160;
    constexpr int kGridCellWidth = 34;
    constexpr int kGridCellHeight = 17;

    // Tops of the rows of the commands section.
    constexpr int kStringFormatTop = 290;
    constexpr int kCheckSumTop = 320;
    constexpr int kDelimiterTop = 350;
    constexpr int kWriteBoxTop = 385;
    constexpr int kWriteGridTop = 455;
    constexpr int kWriteTestTop = 600;
    constexpr int kReadBoxTop = 640;
    constexpr int kReadGridTop = 695;
    constexpr int kExpectedTop = 775;
    constexpr int kExpectedGridTop = 835;
    constexpr int kReadTestTop = 920;

    const juce::Colour kDelimiterColour = ScreenRules::KgetTintColour (ScreenRules::kDelimiterTint);
    const juce::Colour kCheckSumColour = ScreenRules::KgetTintColour (ScreenRules::kCheckSumTint);
    const juce::Colour kValueColour = ScreenRules::KgetTintColour (ScreenRules::kValueTint);
    const juce::Colour kLockedColour (0xffaaaaaa);
    const juce::Colour kFieldColour (0xffededed);

    void fillNumbers (juce::ComboBox& box, const juce::Array<int>& values)
    {
        // Cleared without a notification, since comboBoxChanged would otherwise run in the middle
        // of a rebuild.
        box.clear (juce::dontSendNotification);
        // The number itself becomes the item ID, so a selection can be passed straight to the
        // setters. ComboBox reserves ID 0 for "nothing selected", so a 0 cannot be an entry.
        for (int v : values)
            if (v != 0)
                box.addItem (juce::String (v), v);
        // A list without values is greyed out.
        box.setEnabled (! values.isEmpty());
    }

    /** The processor option's text (interface text 460) is empty in the tables; a list entry
        needs a text, so it falls back to the names of the two processor families. */
    void fillTexts (juce::ComboBox& box, std::initializer_list<int> textRows)
    {
        // IDs count from 1 in the order of the text rows. Other code converts them with plus or
        // minus one, so the order given by the caller carries meaning.
        int id = 1;
        for (int row : textRows)
        {
            const auto& text = KUtility::KgetLocalizedText (row);
            box.addItem (text.isNotEmpty() ? text : juce::String ("Pembra / Calvoria"), id++);
        }
    }

    void fillBytes (juce::ComboBox& box)
    {
        // The byte value is also its item ID: 10 is shown as "0a" and has ID 10. Byte 0 gets no
        // entry, because ID 0 means no selection.
        for (int b = 1; b <= 255; ++b)
            box.addItem (juce::String::toHexString (b).paddedLeft ('0', 2), b);
    }

    /** Selects an entry without raising a change; an ID without an entry shows no selection. */
    void selectEntry (juce::ComboBox& box, int id)
    {
        if (box.indexOfItemId (id) >= 0)
            box.setSelectedId (id, juce::dontSendNotification);
        else
            box.setSelectedId (0, juce::dontSendNotification);
    }

    void showText (juce::TextEditor& editor, const juce::String& text)
    {
        // An equal text is left alone. KrefreshScreen runs at each keystroke in a command field,
        // and setting the same text again would disturb the caret.
        if (editor.getText() != text)
            editor.setText (text, false);
    }

    /** The leading decimal number of a text, 0 when there is none (a huge one is kept out of
        the port range). */
    int leadingNumber (const juce::String& text)
    {
        const auto trimmed = text.trimStart();
        juce::int64 value = 0;
        // The limit is applied at each digit, so a long row of digits cannot overflow. "80abc"
        // gives 80, "abc" gives 0, and "99999999" stops at 1000000.
        for (int i = 0; i < trimmed.length() && juce::CharacterFunctions::isDigit (trimmed[i]); ++i)
            value = juce::jmin ((juce::int64) 1000000, value * 10 + (trimmed[i] - '0'));
        return (int) value;
    }

    void warn (int messageRow)
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (messageRow));
    }
}

//==============================================================================
KConsole3rdPartyScreen::KConsole3rdPartyScreen()
{
    // The lists are addressed by their enum value from here on, so all of them have to exist
    // before the first one is filled.
    for (int i = 0; i < kNumLists; ++i)
    {
        auto* box = lists.add (new juce::ComboBox());
        box->addListener (this);
        addAndMakeVisible (box);
    }
    for (int i = 0; i < kNumEditors; ++i)
    {
        auto* editor = editors.add (new juce::TextEditor());
        editor->addListener (this);
        editor->setColour (juce::TextEditor::backgroundColourId, kFieldColour);
        editor->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        addAndMakeVisible (editor);
    }

    // Entry IDs are the parameter's own values plus one: KrefreshScreen adds the one and
    // comboBoxChanged takes it off. The texts must therefore stand in the order of those values,
    // and inserting one in the middle would shift the meaning of the rest.
    fillTexts (*lists[kProtocolList], { 451, 452 });
    fillTexts (*lists[kValueFormatList], { 453, 466, 467, 468, 469, 460 });
    // The entries 0 to 3 get the IDs 1 to 4, as an ID of 0 is not possible.
    for (int d = 0; d <= 3; ++d)
        lists[kDecimalList]->addItem (juce::String (d), d + 1);
    fillTexts (*lists[kStringFormatList], { 461, 463 });
    fillTexts (*lists[kCheckSumList], { 453, 458, 459, 460 });
    // The byte entries occupy the IDs 1 to 255, so kNoneEntry has to lie above them.
    lists[kStartByteList]->addItem (KUtility::KgetLocalizedText (453), kNoneEntry);
    fillBytes (*lists[kStartByteList]);
    lists[kEndByteList]->addItem (KUtility::KgetLocalizedText (453), kNoneEntry);
    // For the end byte the ID less kNoneEntry is passed on as the end type, so kCREntry and
    // kLFEntry must keep the same distance from kNoneEntry as their types have from "none".
    lists[kEndByteList]->addItem ("CR", kCREntry);
    lists[kEndByteList]->addItem ("LF", kLFEntry);
    fillBytes (*lists[kEndByteList]);

    auto addLabel = [this] (int textRow) -> juce::Label*
    {
        auto* label = labels.add (new juce::Label ({}, KUtility::KgetLocalizedText (textRow)));
        label->setFont (juce::Font (15.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (0xff323232));
        addAndMakeVisible (label);
        return label;
    };
    // These twelve are the first labels made, and resized() places them by index from two tables
    // of twelve. A label added or moved here needs the same change there.
    for (int row : { 559, 429, 430, 431, 433, 432, 445, 442, 444, 434, 436, 437 })
        addLabel (row);
    maximumLabel = addLabel (0);
    maximumLabel->setText ("Control Value Max", juce::dontSendNotification);
    minimumLabel = addLabel (0);
    minimumLabel->setText ("Control Value Min", juce::dontSendNotification);
    decimalLabel = addLabel (0);
    decimalLabel->setText ("Num of decimal", juce::dontSendNotification);
    keepLabel = addLabel (450);
    checkSumStartLabel = addLabel (446);
    checkSumLengthLabel = addLabel (447);
    // Two rounds of three labels: indexes 0 to 2 belong to the write command and 3 to 5 to the
    // expected answer. KrefreshScreen and resized() tell them apart with i < 3.
    for (int i = 0; i < 2; ++i)
        for (int row : { 471, 446, 447 })
            positionLabels.add (addLabel (row));
    for (auto* grid : { &writeGridLabels, &expectedGridLabels })
        for (int row : { 480, 478 })
            grid->add (addLabel (row));
    for (int row : { 480, 478 })
        readGridLabels.add (addLabel (row));

    statusLabel.setFont (juce::Font (15.0f));
    addAndMakeVisible (statusLabel);
    connectionTestButton.setButtonText (KUtility::KgetLocalizedText (509));
    writeTestButton.setButtonText (KUtility::KgetLocalizedText (482));
    readTestButton.setButtonText (KUtility::KgetLocalizedText (483));
    for (auto* button : std::initializer_list<juce::Button*> { &connectionTestButton, &writeTestButton, &readTestButton,
                                                               &keepConnectedToggle, &writeToggle, &readToggle })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // This runs resized(), which reaches into all lists, editors and labels, so it has to stay at
    // the end.
    setSize (765, 370);
}

KConsole3rdPartyScreen::~KConsole3rdPartyScreen()
{
    // The timer reads the working copy's test state, so it is stopped before the tests and the
    // copy are taken down.
    stopTimer();
    kstopTests();
    for (auto* box : lists)
        box->removeListener (this);
    for (auto* editor : editors)
        editor->removeListener (this);
}

void KConsole3rdPartyScreen::kstopTests()
{
    // Both tests read or write the working copy: they end (bounded by the transport's
    // time-outs) before it is replaced or goes.
    KConsole3rdPartyTestScreen::KstopTestOn (&working);
    // The request to exit goes out before the object is destroyed, so a running test has already
    // been told to end when the destructor begins.
    if (testThread != nullptr)
        testThread->signalThreadShouldExit();
    testThread.reset();
}

bool KConsole3rdPartyScreen::KisConnectionTestRunning() const
{
    // A thread object that has finished stays in testThread until the next start or stop, so its
    // existence alone does not mean that a test is running.
    return testThread != nullptr && testThread->isThreadRunning();
}

bool KConsole3rdPartyScreen::KhasUnreadableCommand() const noexcept
{
    // The flags stand for the write command, the read command and the expected answer, in that
    // order. One of them is enough to block Ok.
    return unreadable[0] || unreadable[1] || unreadable[2];
}

void KConsole3rdPartyScreen::KactivateScreen (KControlBaseComponent* newControl, KDSP3rdPartyParameterID* newTarget,
                                              bool newReads, bool newWrites)
{
    kstopTests();
    control = newControl;
    target = newTarget;
    reads = newReads;
    writes = newWrites;
    // The flags are reset even for a null target, so a text left over from the previous parameter
    // cannot block Ok.
    unreadable[0] = unreadable[1] = unreadable[2] = false;
    if (target != nullptr)
    {
        // From here on the target is not touched by the screen. Edits stay in the copy until the
        // dialog's Ok.
        working.KcopyFrom (target);
        // The loaded texts decide what Ok may save; a text that did not convert blocks it.
        juce::MemoryBlock bytes;
        juce::StringArray parts;
        const juce::String* texts[] = { &working.KgetWriteRaw(), &working.KgetReadRaw(), &working.KgetReadResultRaw() };
        // A text counts as unreadable when its conversion fails, it is not empty and not a single
        // byte came out. An empty text never blocks Ok, nor does one that gave at least some
        // bytes.
        for (int i = 0; i < 3; ++i)
            unreadable[i] = ! working.KconvertHexTextToData (*texts[i], bytes, parts, false)
                            && texts[i]->length() > 0 && bytes.isEmpty();
    }
    // The state copied from the target may describe an earlier test, so the display starts from
    // idle.
    working.KsetTestState (ID::kTestIdle);
    // The position lists are filled before the refresh, because selectEntry can show a number only
    // if the list already has an entry for it.
    KfillPositionLists();
    KrefreshScreen();
    setSize (getWidth(), kActivatedHeight);
    // On a second activation the size is already the same, and JUCE then does not call resized()
    // from setSize, so it is called directly.
    resized();
}

void KConsole3rdPartyScreen::KfillPositionLists()
{
    // The start and length choices are computed from the working copy as it is now. Whatever may
    // change its bytes or their layout has to call this again, followed by KrefreshScreen, which
    // restores the selections that clearing the lists removed.
    const auto positions = ScreenRules::KmakePositionLists (working);
    fillNumbers (*lists[kCheckSumStartList], positions.checkSumStarts);
    fillNumbers (*lists[kCheckSumLengthList], positions.checkSumLengths);
    fillNumbers (*lists[kWriteStartList], positions.writeStarts);
    fillNumbers (*lists[kWriteLengthList], positions.writeLengths);
    fillNumbers (*lists[kReadStartList], positions.readStarts);
    fillNumbers (*lists[kReadLengthList], positions.readLengths);
}

void KConsole3rdPartyScreen::kshowStatus (int state)
{
    switch (state)
    {
        case ID::kTestRunning:
            statusLabel.setText (KUtility::KgetLocalizedText (511), juce::dontSendNotification);
            statusLabel.setColour (juce::Label::textColourId, juce::Colours::blue);
            break;
        case ID::kTestSucceeded:
            statusLabel.setText (KUtility::KgetLocalizedText (512), juce::dontSendNotification);
            statusLabel.setColour (juce::Label::textColourId, juce::Colours::green);
            break;
        case ID::kTestFailed:
            statusLabel.setText (KUtility::KgetLocalizedText (513), juce::dontSendNotification);
            statusLabel.setColour (juce::Label::textColourId, juce::Colours::red);
            break;
        // Idle and any state without a case of its own show the neutral text.
        default:
            statusLabel.setText (KUtility::KgetLocalizedText (510), juce::dontSendNotification);
            statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xff323232));
            break;
    }
}

void KConsole3rdPartyScreen::KrefreshScreen()
{
    // The whole display is derived from the working copy, and lists and toggles are set without
    // notifications, so a refresh does not come back as an edit. That makes it usable after a
    // refused change too: the control simply returns to the stored value.
    const auto& w = working;
    showText (*editors[kDescriptionEditor], w.KgetDescription());
    showText (*editors[kIPEditor], w.KgetIP());
    showText (*editors[kPortEditor], juce::String (w.KgetPort()));
    showText (*editors[kMaximumEditor], w.KgetValueTextForFormat (w.KgetMaximum()));
    showText (*editors[kMinimumEditor], w.KgetValueTextForFormat (w.KgetMinimum()));
    showText (*editors[kWriteEditor], w.KgetWriteRaw());
    showText (*editors[kReadEditor], w.KgetReadRaw());
    showText (*editors[kExpectedEditor], w.KgetReadResultRaw());

    selectEntry (*lists[kProtocolList], w.KgetTransport() + 1);
    selectEntry (*lists[kValueFormatList], w.KgetValueFormat() + 1);
    selectEntry (*lists[kDecimalList], w.KgetDecimal() + 1);
    selectEntry (*lists[kStringFormatList], w.KgetStringFormat() + 1);
    selectEntry (*lists[kCheckSumList], w.KgetCheckSumType() + 1);
    selectEntry (*lists[kCheckSumStartList], w.KgetCheckSumStart());
    selectEntry (*lists[kCheckSumLengthList], w.KgetCheckSumLength());
    // A raw start byte selects the entry whose ID is the byte itself, for example 2 for "02".
    // Other start types show the "none" entry.
    selectEntry (*lists[kStartByteList], w.KgetStartType() == ID::kStartRaw ? (int) w.KgetStartRaw() : kNoneEntry);
    // The reverse of the mapping in comboBoxChanged: raw bytes use their own value as ID, while
    // the other end types count up from kNoneEntry.
    selectEntry (*lists[kEndByteList], w.KgetEndType() == ID::kEndRaw ? (int) w.KgetEndRaw() : kNoneEntry + w.KgetEndType());
    selectEntry (*lists[kWriteStartList], w.KgetWriteValueStart());
    selectEntry (*lists[kWriteLengthList], w.KgetWriteValueLength());
    selectEntry (*lists[kReadStartList], w.KgetReadResultValueStart());
    selectEntry (*lists[kReadLengthList], w.KgetReadResultValueLength());

    // The visibility rules get the working copy and both permissions, so the display follows the
    // settings just edited and not those of the target.
    const auto v = ScreenRules::KgetVisibility (w, reads, writes);
    keepConnectedToggle.setToggleState (w.KgetKeepConnected(), juce::dontSendNotification);
    keepConnectedToggle.setVisible (v.keepConnectedVisible);
    keepLabel->setVisible (v.keepConnectedVisible);
    connectionTestButton.setVisible (v.connectionTestVisible);
    statusLabel.setVisible (v.connectionTestVisible);
    // The button is only ever released here. While a test runs, a refresh caused by some other
    // edit leaves it disabled.
    if (! KisConnectionTestRunning())
        connectionTestButton.setEnabled (true);
    kshowStatus (w.KgetTestState());

    for (auto* c : std::initializer_list<juce::Component*> { maximumLabel, minimumLabel, editors[kMaximumEditor], editors[kMinimumEditor] })
        c->setVisible (v.limitsVisible);
    decimalLabel->setVisible (v.decimalsVisible);
    lists[kDecimalList]->setVisible (v.decimalsVisible);
    for (auto* c : std::initializer_list<juce::Component*> { checkSumStartLabel, checkSumLengthLabel, lists[kCheckSumStartList], lists[kCheckSumLengthList] })
        c->setVisible (v.checkSumRowVisible);

    writeToggle.setToggleState (v.writeActive, juce::dontSendNotification);
    writeToggle.setEnabled (v.writeToggleEnabled);
    editors[kWriteEditor]->setEnabled (v.writeEditorEnabled);
    // The colour is switched along with the enabled state, so a locked command field is
    // recognisable as such.
    editors[kWriteEditor]->setColour (juce::TextEditor::backgroundColourId, v.writeEditorEnabled ? kFieldColour : kLockedColour);
    for (auto* label : writeGridLabels)
        label->setVisible (v.writeGridVisible);
    writeTestButton.setVisible (v.writeGridVisible);
    lists[kWriteStartList]->setVisible (v.writePositionsVisible);
    lists[kWriteLengthList]->setVisible (v.writePositionsVisible);
    if (! v.writePositionsVisible)
    {
        // fillNumbers enables these lists whenever they hold numbers, whether or not they are
        // shown, so hidden ones are disabled again here.
        lists[kWriteStartList]->setEnabled (false);
        lists[kWriteLengthList]->setEnabled (false);
    }

    readToggle.setToggleState (v.readActive, juce::dontSendNotification);
    readToggle.setEnabled (v.readToggleEnabled);
    for (auto which : { kReadEditor, kExpectedEditor })
    {
        editors[which]->setEnabled (v.readEditorsEnabled);
        editors[which]->setColour (juce::TextEditor::backgroundColourId, v.readEditorsEnabled ? kFieldColour : kLockedColour);
    }
    for (auto* label : readGridLabels)
        label->setVisible (v.readGridVisible);
    for (auto* label : expectedGridLabels)
        label->setVisible (v.expectedGridVisible);
    lists[kReadStartList]->setVisible (v.readPositionsVisible);
    lists[kReadLengthList]->setVisible (v.readPositionsVisible);
    readTestButton.setVisible (v.readTestVisible);

    // The first three labels follow the write positions and the remaining three those of the
    // expected answer.
    for (int i = 0; i < positionLabels.size(); ++i)
        positionLabels[i]->setVisible (i < 3 ? v.writePositionsVisible : v.readPositionsVisible);

    repaint();
}

//==============================================================================
void KConsole3rdPartyScreen::comboBoxChanged (juce::ComboBox* box)
{
    if (target == nullptr || box == nullptr)
        return;

    const int id = box->getSelectedId();
    // ID 0 means that nothing is selected, which is no choice to pass on.
    if (id == 0)
        return;

    bool changed = false;
    bool took = false;
    auto& w = working;
    if (box == lists[kProtocolList])
    {
        // The list's IDs start at 1 and the transport values at 0, so the first entry sets
        // transport 0.
        w.KsetTransport (id - 1);
        // Choosing UDP also turns reading off, so the read part of the screen follows the
        // transport in the refresh below.
        if (id - 1 == ID::kTransportUDP)
            w.KsetReadEnable (false, changed);
        took = true;
    }
    else if (box == lists[kValueFormatList])       took = w.KsetValueFormat (id - 1, changed);
    else if (box == lists[kDecimalList])           took = w.KsetDecimal (id - 1, changed);
    else if (box == lists[kStringFormatList])      took = w.KsetStringFormat (id - 1, changed);
    else if (box == lists[kCheckSumList])          took = w.KsetCheckSumType (id - 1, changed);
    else if (box == lists[kCheckSumStartList])     took = w.KsetCheckSumStart (id, changed);
    else if (box == lists[kCheckSumLengthList])    took = w.KsetCheckSumLength (id, changed);
    else if (box == lists[kStartByteList])
    {
        if (id == kNoneEntry)
            took = w.KsetStartType (ID::kStartNone, changed);
        else
        {
            bool rawChanged = false;
            // The byte is stored first, and the type changes to raw only if the byte was accepted.
            // A refused byte thus leaves the start type as it was.
            took = w.KsetStartRaw ((juce::uint8) id, rawChanged) && w.KsetStartType (ID::kStartRaw, changed);
            changed = changed || rawChanged;
        }
    }
    else if (box == lists[kEndByteList])
    {
        // IDs from kNoneEntry upwards name an end type, those below it a raw byte: 13 stores the
        // byte 0d, while kNoneEntry itself gives type 0.
        if (id >= kNoneEntry)
            took = w.KsetEndType (id - kNoneEntry, changed);
        else
        {
            bool rawChanged = false;
            took = w.KsetEndRaw ((juce::uint8) id, rawChanged) && w.KsetEndType (ID::kEndRaw, changed);
            changed = changed || rawChanged;
        }
    }
    // A value field that would run past its bytes is refused without a message.
    else if (box == lists[kWriteStartList])        took = w.KsetWriteValueStart (id, changed);
    else if (box == lists[kWriteLengthList])       took = w.KsetWriteValueLength (id, changed);
    else if (box == lists[kReadStartList])         took = w.KsetReadResultValueStart (id, changed);
    else if (box == lists[kReadLengthList])        took = w.KsetReadResultValueLength (id, changed);

    // An accepted change can move or resize the fields inside the command, so the choices are
    // computed again before they are selected. The refresh runs in either case and puts a refused
    // list back to the stored value.
    if (took)
        KfillPositionLists();
    KrefreshScreen();
}

void KConsole3rdPartyScreen::buttonClicked (juce::Button* button)
{
    if (target == nullptr)
        return;

    bool changed = false;
    if (button == &keepConnectedToggle)
        working.KsetKeepConnected (keepConnectedToggle.getToggleState());
    else if (button == &writeToggle)
    {
        // If the setter refuses, the refresh at the end returns the toggle to the stored state.
        if (working.KsetWriteEnable (writeToggle.getToggleState(), changed))
            KfillPositionLists();
    }
    else if (button == &readToggle)
    {
        if (working.KsetReadEnable (readToggle.getToggleState(), changed))
            KfillPositionLists();
    }
    else if (button == &connectionTestButton)
    {
        // The test start sets the button and the status itself, so the general refresh is skipped.
        kstartConnectionTest();
        return;
    }
    else if (button == &writeTestButton || button == &readTestButton)
    {
        const bool write = button == &writeTestButton;
        auto* dialog = KConsole3rdPartyTestDialog::KgetInstance();
        // The test dialog works on the working copy, so what is tried out are the settings on
        // screen, including those not yet confirmed with Ok.
        dialog->KsetIdentifier (&working);
        // The identifier is set and the test started before the dialog is launched.
        KConsole3rdPartyTestScreen::KstartTest (&working, write ? KConsole3rdPartyTestScreen::kWriteTest
                                                                : KConsole3rdPartyTestScreen::kReadTest);
        KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (write ? 482 : 483), true, false, 0);
        return;
    }
    KrefreshScreen();
}

void KConsole3rdPartyScreen::kstartConnectionTest()
{
    connectionTestButton.setEnabled (false);
    kshowStatus (ID::kTestRunning);
    // A second start while a test is running is refused with a message. The refresh then shows the
    // running state again and, because of that test, leaves the button disabled.
    if (KisConnectionTestRunning())
    {
        warn (158);
        KrefreshScreen();
        return;
    }

    testThread.reset();
    // The state is set to running before the thread starts. Set afterwards, it could overwrite the
    // result of a test that ended at once, and the display would stay on "running".
    working.KsetTestState (ID::kTestRunning);
    testThread = std::make_unique<KDSP3rdPartyTestProcessor> (KDSP3rdPartyTestProcessor::kModeConnection, &working);
    testThread->startThread();
    startTimer (kTimerMs);
}

void KConsole3rdPartyScreen::timerCallback()
{
    // The outcome is picked up by polling the working copy's state on the timer, so the labels and
    // the button are changed from the timer callback and not by the test itself.
    const int state = working.KgetTestState();
    if (state == ID::kTestRunning)
    {
        startTimer (kTimerMs);
        connectionTestButton.setEnabled (false);
    }
    else
    {
        connectionTestButton.setEnabled (true);
    }
    kshowStatus (state);
}

void KConsole3rdPartyScreen::kapplyCommandText (juce::TextEditor& editor, bool warnIfRefused)
{
    bool changed = false;
    bool took = true;
    int index = 0;
    // The editor decides which text is set and which flag goes with it. Any editor other than the
    // write and read ones is treated as the expected answer, so callers must pass only one of the
    // three command fields.
    if (&editor == editors[kWriteEditor])
        took = working.KsetWriteRaw (editor.getText(), changed);
    else if (&editor == editors[kReadEditor])
    {
        index = 1;
        took = working.KsetReadRaw (editor.getText(), changed);
    }
    else
    {
        index = 2;
        took = working.KsetReadResultRaw (editor.getText(), changed);
    }

    // The flag follows the latest attempt in both directions: a refused text blocks Ok, and a
    // later readable one lifts the block. It is recorded even when no warning is shown.
    unreadable[index] = ! took;
    // New bytes mean new possible start and length positions. A refused text leaves the lists as
    // they are.
    if (took)
        KfillPositionLists();
    else if (warnIfRefused)
        warn (147);
}

void KConsole3rdPartyScreen::textEditorTextChanged (juce::TextEditor& editor)
{
    if (target == nullptr)
        return;
    // While typing the text is taken silently: a half-typed command is often unreadable, and
    // the warning comes when the user leaves the field or presses Return.
    if (&editor == editors[kWriteEditor] || &editor == editors[kReadEditor] || &editor == editors[kExpectedEditor])
    {
        // Other fields are left alone while typing. An address or a limit is checked when the
        // field is left or Return is pressed.
        kapplyCommandText (editor, false);
        KrefreshScreen();
    }
}

void KConsole3rdPartyScreen::textEditorFocusLost (juce::TextEditor& editor)
{
    if (target == nullptr)
        return;
    // The refresh that follows also normalises the field: it shows the stored value wherever the
    // typed text was not taken over as it stood.
    kapplyEditor (editor, true);
    KrefreshScreen();
}

void KConsole3rdPartyScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (target == nullptr)
        return;
    // Return applies the text just as leaving the field does, except that it does not set the test
    // state to idle.
    kapplyEditor (editor, false);
    KrefreshScreen();
}

void KConsole3rdPartyScreen::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    if (target == nullptr)
        return;
    // Shows the stored values again, also where a text was being typed.
    for (auto* editor : editors)
        editor->setText ({}, false);
    KrefreshScreen();
}

void KConsole3rdPartyScreen::kapplyEditor (juce::TextEditor& editor, bool focusLost)
{
    const auto text = editor.getText();
    if (&editor == editors[kWriteEditor] || &editor == editors[kReadEditor] || &editor == editors[kExpectedEditor])
    {
        // Here the user has finished with the text, so a refusal is announced.
        kapplyCommandText (editor, true);
    }
    else if (&editor == editors[kDescriptionEditor])
    {
        working.KsetDescription (text);
    }
    else if (&editor == editors[kIPEditor])
    {
        // An emptied address is dropped without a message. The stored one returns with the
        // caller's refresh.
        if (text.isEmpty())
            return;
        if (! ScreenRules::KisUsableAddress (text))
        {
            warn (53);
            // The stored address is put back at once, so the refused text cannot raise the same
            // warning again when the focus leaves later.
            editor.setText (working.KgetIP(), false);
            return;
        }
        working.KsetIP (text);
        // A test result shown for the earlier address says nothing about the new one, so the state
        // returns to idle when the field is left.
        if (focusLost)
            working.KsetTestState (ID::kTestIdle);
    }
    else if (&editor == editors[kPortEditor])
    {
        const int port = leadingNumber (text);
        // A text that amounts to the stored port changes nothing and keeps the test result. With
        // port 80 stored, "80abc" ends here and the refresh shows "80" again.
        if (port == working.KgetPort())
            return;
        // Ports 1 to 65535 are taken. A text without leading digits reads as 0 and is refused, and
        // so is a very long number, which leadingNumber holds at 1000000.
        if (port < 1 || port > 65535)
        {
            warn (143);
            editor.setText (juce::String (working.KgetPort()), false);
            return;
        }
        working.KsetPort (port);
        if (focusLost)
            working.KsetTestState (ID::kTestIdle);
    }
    else if (&editor == editors[kMaximumEditor])
    {
        kapplyLimit (editor, true);
    }
    else if (&editor == editors[kMinimumEditor])
    {
        kapplyLimit (editor, false);
    }
}

void KConsole3rdPartyScreen::kapplyLimit (juce::TextEditor& editor, bool maximum)
{
    const auto text = editor.getText().trim();
    // A text that is not a decimal number is replaced by the stored limit without a warning.
    if (! ScreenRules::KisDecimalText (text))
    {
        editor.setText (working.KgetValueTextForFormat (maximum ? working.KgetMaximum() : working.KgetMinimum()), false);
        return;
    }

    bool changed = false;
    // Limits are typed and shown in the form of the chosen value format but stored as raw
    // integers, so the text is converted here and converted back for display.
    const int raw = working.KgetRawValueForFormat (text.getDoubleValue());
    // The setter decides whether the limit stands, and the two limits have separate messages for a
    // refusal.
    if (maximum && ! working.KsetMaximum (raw, changed))
        warn (145);
    else if (! maximum && ! working.KsetMinimum (raw, changed))
        warn (146);
    // The stored value is shown in either case: after a refusal the old limit returns, and an
    // accepted one appears in the format's own notation.
    editor.setText (working.KgetValueTextForFormat (maximum ? working.KgetMaximum() : working.KgetMinimum()), false);
}

//==============================================================================
void KConsole3rdPartyScreen::resized()
{
    const int w = getWidth();
    // Rows share one height, so a caller gives just the position and the width. Grid labels are
    // lower and are placed without this helper.
    auto place = [] (juce::Component* c, int x, int y, int width) { c->setBounds (x, y, width, kRowHeight); };

    // Labels in the order of their making.
    const int labelTops[] = { 30, 60, 90, 120, 170, 290, 320, 350, 350, kWriteBoxTop + 10, kReadBoxTop + 10, kExpectedTop };
    const int labelLefts[] = { kLabelLeft, kLabelLeft, kLabelLeft, kLabelLeft, kLabelLeft, kLabelLeft, kLabelLeft,
                               kLabelLeft, 400, 70, 70, 70 };
    // The 12 matches the labels made in the first loop of the constructor; both tables above run
    // in that same order.
    for (int i = 0; i < 12; ++i)
        place (labels[i], labelLefts[i], labelTops[i], 150);
    place (maximumLabel, kLabelLeft, 200, 150);
    place (minimumLabel, 400, 200, 150);
    place (decimalLabel, 400, 170, 150);
    place (keepLabel, 430, 120, 150);
    place (checkSumStartLabel, 400, kCheckSumTop, 70);
    place (checkSumLengthLabel, 560, kCheckSumTop, 70);
    for (int i = 0; i < positionLabels.size(); ++i)
    {
        // Index 0 to 2 lands in the write box at y = 385 + 40 = 425, index 3 to 5 below the
        // expected answer at 775 + 30 = 805. Within a group the first label is the wide caption,
        // and the other two stand before the start and length lists.
        const int top = i < 3 ? kWriteBoxTop + 40 : kExpectedTop + 30;
        const int lefts[] = { 70, 330, 490 };
        place (positionLabels[i], lefts[i % 3], top, i % 3 == 0 ? 240 : 70);
    }
    const int gridTops[] = { kWriteGridTop, kExpectedGridTop };
    for (int g = 0; g < 2; ++g)
    {
        auto& grid = g == 0 ? writeGridLabels : expectedGridLabels;
        // The two captions lie 17 pixels apart, the same step kpaintGrid uses between the entered
        // part and the byte below it, so captions and cells line up.
        grid[0]->setBounds (50, gridTops[g], 110, kGridCellHeight);
        grid[1]->setBounds (50, gridTops[g] + kGridCellHeight, 110, kGridCellHeight);
    }
    readGridLabels[0]->setBounds (50, kReadGridTop, 110, kGridCellHeight);
    readGridLabels[1]->setBounds (50, kReadGridTop + kGridCellHeight, 110, kGridCellHeight);

    place (editors[kDescriptionEditor], kFieldLeft, 30, 300);
    place (editors[kIPEditor], kFieldLeft, 60, 150);
    place (&connectionTestButton, 360, 60, 140);
    place (&statusLabel, 510, 60, w - 530);
    place (editors[kPortEditor], kFieldLeft, 90, 80);
    place (lists[kProtocolList], kFieldLeft, 120, 150);
    place (&keepConnectedToggle, 400, 120, 26);
    place (lists[kValueFormatList], kFieldLeft, 170, 195);
    place (lists[kDecimalList], 555, 170, 70);
    place (editors[kMaximumEditor], kFieldLeft, 200, 100);
    place (editors[kMinimumEditor], 555, 200, 100);
    place (lists[kStringFormatList], kFieldLeft, kStringFormatTop, 150);
    place (lists[kCheckSumList], kFieldLeft, kCheckSumTop, 195);
    place (lists[kCheckSumStartList], 470, kCheckSumTop, 70);
    place (lists[kCheckSumLengthList], 630, kCheckSumTop, 70);
    place (lists[kStartByteList], kFieldLeft, kDelimiterTop, 80);
    place (lists[kEndByteList], 555, kDelimiterTop, 80);
    place (&writeToggle, 45, kWriteBoxTop + 10, 26);
    // The command fields take the width that remains: on a screen 825 wide they are 825 - 195 - 40
    // = 590 pixels.
    place (editors[kWriteEditor], kFieldLeft, kWriteBoxTop + 10, w - kFieldLeft - 40);
    place (lists[kWriteStartList], 410, kWriteBoxTop + 40, 70);
    place (lists[kWriteLengthList], 570, kWriteBoxTop + 40, 70);
    place (&writeTestButton, w - 200, kWriteTestTop, 160);
    place (&readToggle, 45, kReadBoxTop + 10, 26);
    place (editors[kReadEditor], kFieldLeft, kReadBoxTop + 10, w - kFieldLeft - 40);
    place (editors[kExpectedEditor], kFieldLeft, kExpectedTop, w - kFieldLeft - 40);
    place (lists[kReadStartList], 410, kExpectedTop + 30, 70);
    place (lists[kReadLengthList], 570, kExpectedTop + 30, 70);
    place (&readTestButton, w - 200, kReadTestTop, 160);
}

void KConsole3rdPartyScreen::kpaintGrid (juce::Graphics& g, const juce::MemoryBlock& bytes, const juce::StringArray& parts,
                                         const juce::String& text, int top, int valueStart, int valueLength,
                                         bool tintValue) const
{
    auto tokens = parts;
    // Where the entered parts are not at hand but a text is, the text is split again for display.
    // The bytes gained on the way are thrown away, as the grid shows those passed in.
    if (tokens.isEmpty() && text.isNotEmpty())
    {
        juce::MemoryBlock rebuilt;
        working.KconvertHexTextToData (text, rebuilt, tokens, true);
    }

    // A start of -1 with length 0 tells the marking that there is no value field, which is how the
    // read command is drawn.
    const auto marks = ScreenRules::KmakeCellMarks (working, tintValue ? valueStart : -1, tintValue ? valueLength : 0);
    const int count = (int) bytes.getSize();
    // With a start byte in front, the byte at index i belongs to the entered part i - 1, so the
    // offset is 1; otherwise it is 0.
    const int s = working.KgetStartType() != ID::kStartNone ? 1 : 0;
    g.setFont (juce::Font (13.0f));
    for (int i = 0; i < count; ++i)
    {
        // A start byte takes a cell of its own so that entered bytes line up by fifteen.
        const int k = i - s;
        // With a start byte and fifteen cells per row, byte 0 stands alone in column 0, bytes 1 to
        // 15 fill columns 1 to 15 of the first row, and byte 16 has k = 15 and opens the second
        // row, again in column 1. The first test is needed because k is -1 for the start byte.
        const int column = s == 1 && i == 0 ? 0 : s + k % kCellsPerRow;
        const int row = s == 1 && i == 0 ? 0 : k / kCellsPerRow;
        const int x = kGridLeft + column * kGridCellWidth;
        const int y = top + row * 2 * kGridCellHeight;
        // Positions are counted from 1 in the marks, so index 0 is passed as 1.
        const auto cellTint = ScreenRules::KgetCellTint (marks, i + 1, count);
        if (cellTint != ScreenRules::kNoTint)
        {
            g.setColour (ScreenRules::KgetTintColour (cellTint));
            g.fillRect (x, y, kGridCellWidth - 2, 2 * kGridCellHeight);
        }
        // The start byte and bytes beyond the entered parts have no entered text. Their upper half
        // stays empty, and only the hex value below is drawn.
        if (k >= 0 && k < tokens.size())
        {
            g.setColour (juce::Colours::red);
            g.drawText (tokens[k], x, y, kGridCellWidth - 2, kGridCellHeight, juce::Justification::centred);
        }
        g.setColour (juce::Colours::black);
        g.drawText (juce::String::toHexString ((int) static_cast<const juce::uint8*> (bytes.getData())[i]).paddedLeft ('0', 2),
                    x, y + kGridCellHeight, kGridCellWidth - 2, kGridCellHeight, juce::Justification::centred);
    }
}

void KConsole3rdPartyScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffbfc6cd));
    const int w = getWidth();
    // The third section reaches down to 10 pixels above the screen's end but is at least 100 high:
    // 365 at the initial height of 370, and 955 once the screen has grown to 965.
    const int bottoms[] = { 140, 255, juce::jmax (kSectionTops[2] + 100, getHeight() - 10) };
    const int titles[] = { 427, 428, 476 };
    for (int i = 0; i < 3; ++i)
    {
        g.setColour (juce::Colour (0xffdddddd));
        g.drawRoundedRectangle (10.0f, (float) kSectionTops[i], (float) w - 20.0f, (float) (bottoms[i] - kSectionTops[i]), 5.0f, 1.0f);
        g.setColour (juce::Colour (0xff5d5d5d));
        g.setFont (juce::Font (12.0f));
        g.drawText (KUtility::KgetLocalizedText (titles[i]), 15, kSectionTops[i] + 2, 400, 14, juce::Justification::centredLeft);
    }
    // Before the screen is bound to a parameter, just the section frames and titles are drawn.
    if (target == nullptr)
        return;

    const auto v = ScreenRules::KgetVisibility (working, reads, writes);
    const juce::Rectangle<int> writeBox (30, kWriteBoxTop, w - 60, kReadBoxTop - kWriteBoxTop - 10);
    // The read box runs from 640 to 955 and so encloses the expected answer and the read test
    // button. The write box ends at 630, 10 pixels above it.
    const juce::Rectangle<int> readBox (30, kReadBoxTop, w - 60, kReadTestTop + 35 - kReadBoxTop);
    // A direction the control does not use is covered with a half-transparent grey instead of a
    // frame, so its box reads as unavailable.
    for (const auto& [box, enabled] : { std::pair { writeBox, writes }, std::pair { readBox, reads } })
    {
        if (enabled)
        {
            g.setColour (juce::Colour (0xff9a9a9a));
            g.drawRect (box);
        }
        else
        {
            g.setColour (juce::Colour (0x80808080));
            g.fillRect (box);
        }
    }

    // Patches behind the delimiter lists and bands behind the checksum and position rows.
    g.setColour (kDelimiterColour);
    if (working.KgetStartType() != ID::kStartNone)
        g.fillRect (kFieldLeft - 4, kDelimiterTop - 3, 88, kRowHeight + 6);
    if (working.KgetEndType() != ID::kEndNone)
        g.fillRect (551, kDelimiterTop - 3, 88, kRowHeight + 6);
    if (working.KgetCheckSumType() != ID::kCheckSumNone)
    {
        g.setColour (kCheckSumColour.withAlpha (0.5f));
        g.fillRect (30, kCheckSumTop - 3, w - 60, kRowHeight + 6);
    }
    g.setColour (kValueColour.withAlpha (0.5f));
    // The band appears only if there is a value format, at least one byte and a visible grid,
    // since without these there is no value position to choose.
    if (working.KgetValueFormat() != ID::kValueFormatNone && working.KgetWriteBytes().getSize() > 0 && v.writeGridVisible)
        g.fillRect (40, kWriteBoxTop + 37, w - 80, kRowHeight + 6);
    if (working.KgetValueFormat() != ID::kValueFormatNone && working.KgetReadResultBytes().getSize() > 0 && v.expectedGridVisible)
        g.fillRect (40, kExpectedTop + 27, w - 80, kRowHeight + 6);

    if (v.writeGridVisible)
        kpaintGrid (g, working.KgetWriteBytes(), working.KgetWriteParts(), working.KgetWriteRaw(), kWriteGridTop,
                    working.KgetWriteValueStart(), working.KgetWriteValueLength(), true);
    // The read command carries no value of its own, so it is drawn without the value tint. The
    // value is looked for in the expected answer.
    if (v.readGridVisible)
        kpaintGrid (g, working.KgetReadBytes(), working.KgetReadParts(), working.KgetReadRaw(), kReadGridTop, -1, 0, false);
    if (v.expectedGridVisible)
        kpaintGrid (g, working.KgetReadResultBytes(), working.KgetReadResultParts(), working.KgetReadResultRaw(),
                    kExpectedGridTop, working.KgetReadResultValueStart(), working.KgetReadResultValueLength(), true);
}

//==============================================================================
KConsole3rdPartyDialog::KConsole3rdPartyDialog()
    : screen (std::make_unique<KConsole3rdPartyScreen>()),
      scrollWindow (std::make_unique<KScrollWindow>())
{
    // The screen stays owned by its unique_ptr, so the scroll window is told not to delete it.
    scrollWindow->setViewedComponent (screen.get(), false);
    addAndMakeVisible (*scrollWindow);
    okButton.setButtonText (KUtility::KgetLocalizedText (79));
    cancelButton.setButtonText (KUtility::KgetLocalizedText (80));
    for (auto* button : { &okButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
    // Last, because resized() lays out the scroll window, the screen and both buttons. A width of
    // 845 gives the screen its minimum of 825.
    setSize (845, 610);
}

KConsole3rdPartyDialog::~KConsole3rdPartyDialog()
{
    okButton.removeListener (this);
    cancelButton.removeListener (this);
    // The scroll window releases the screen first, so it does not refer to a component that the
    // next line destroys.
    scrollWindow->setViewedComponent (nullptr, false);
    screen.reset();
    scrollWindow.reset();
}

KConsole3rdPartyDialog* KConsole3rdPartyDialog::KgetInstance()
{
    auto& instance = cachedAssignmentDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsole3rdPartyDialog());
        // Registered once per created instance, so the shared release of cached dialogs also
        // reaches one made again after KreleaseInstance.
        KregisterCachedDialogRelease (kReleaseRank, &KConsole3rdPartyDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsole3rdPartyDialog::KreleaseInstance()
{
    cachedAssignmentDialog().reset();
}

void KConsole3rdPartyDialog::KactivateDialog (KControlBaseComponent* newControl, KDSP3rdPartyParameterID* identifier,
                                              bool reads, bool writes)
{
    // Both pointers are borrowed. They are used again on Ok and so have to stay valid until the
    // dialog has closed.
    control = newControl;
    target = identifier;
    screen->KactivateScreen (newControl, identifier, reads, writes);
}

void KConsole3rdPartyDialog::KacceptChanges()
{
    // The dialog stays open after the message, and neither the target nor the control has been
    // changed.
    if (screen->KhasUnreadableCommand())
    {
        // Saving would keep a text whose bytes say something else.
        warn (147);
        return;
    }

    // This is the one place where the edits reach the real parameter. It comes before the control
    // is filled, so that an identifier which is the target already holds the new limits.
    if (target != nullptr)
        target->KcopyFrom (&screen->KgetWorking());

    if (control != nullptr && control->KgetParameterKind() == KControlBaseComponent::k3rdPartyParameter
        && control->KhasDSPParameterID())
    {
        // Only the control's first parameter is looked at, and the cast skips one that is not of
        // the 3rd-party kind.
        if (auto* identifier = dynamic_cast<KDSP3rdPartyParameterID*> (control->KgetDSPParameterID (0)))
        {
            bool filled = false;
            // Limits are taken over only while the control still has its unset marker, so a range
            // that was already set survives a later change of the parameter.
            if (control->KgetMaximum() == KControlBaseComponent::kUnsetMaximum)
            {
                control->KsetMaximum (identifier->KgetMaximum());
                filled = true;
            }
            if (control->KgetMinimum() == KControlBaseComponent::kUnsetMinimum)
            {
                control->KsetMinimum (identifier->KgetMinimum());
                filled = true;
            }
            if (control->KgetStep() == KControlBaseComponent::kUnsetStep)
            {
                control->KsetStep (1);
                filled = true;
            }
            // One notification covers up to three filled values, and none is sent when the control
            // already had its own.
            if (filled)
                control->KsetModifiedAndNotifyParent (true);
        }
    }
    KcloseWithResult (kOkResult);
}

void KConsole3rdPartyDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The lower 50 pixels belong to the buttons: at a height of 610 the window ends at 560 and the
    // buttons run from 570 to 600.
    scrollWindow->setBounds (0, 0, w, h - 50);
    // A dialog narrower than 845 keeps the screen at 825 and lets it scroll sideways, as the fixed
    // positions in the screen's layout need that room.
    screen->setSize (juce::jmax (825, w - 20), screen->getHeight());
    okButton.setBounds (w / 2 - 80, h - 40, 70, 30);
    cancelButton.setBounds (w / 2 + 10, h - 40, 70, 30);
}

void KConsole3rdPartyDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

void KConsole3rdPartyDialog::buttonClicked (juce::Button* button)
{
    // Ok may leave the dialog open, depending on KacceptChanges. Cancel just closes it, and the
    // edits stay behind in the working copy, which the next activation with a target overwrites.
    if (button == &okButton)
        KacceptChanges();
    else if (button == &cancelButton)
        KcloseWithResult (kCancelResult);
}
