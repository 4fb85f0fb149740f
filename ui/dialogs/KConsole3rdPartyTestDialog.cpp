/*
 * Runs one send or receive test on an identifier and shows the bytes sent, the bytes received and
 * a verdict. kstartTest copies the identifier's framing, clears its old results and starts a
 * worker thread; a timer then copies the results back through KrefreshResults, and paint draws
 * from those copies. The dialog owns the screen, and the screen registers itself in a process-wide
 * pointer through which the static calls reach it. The identifier is held as a plain pointer, so
 * its owner must call KstopTestOn before changing or deleting it.
 */
#include "ui/dialogs/KConsole3rdPartyTestDialog.h"

#include "dsp/KDSP3rdPartyParameterID.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "ui/dialogs/KConsole3rdPartyScreenRules.h"

namespace
{
    // Owns the dialog. It stays null until KgetInstance makes one and becomes null again on
    // release.
    std::unique_ptr<KConsole3rdPartyTestDialog>& cachedTestDialog()
    {
        static std::unique_ptr<KConsole3rdPartyTestDialog> instance;
        return instance;
    }

    // Does not own the screen: the constructor sets this pointer and the destructor clears it, so
    // it is null whenever no dialog exists.
    KConsole3rdPartyTestScreen*& theTestScreen()
    {
        static KConsole3rdPartyTestScreen* screen = nullptr;
        return screen;
    }

    constexpr int kTestLeft = 20;
    constexpr int kTestCellsLeft = 120;
    constexpr int kTestCellWidth = 34;
    constexpr int kTestLineHeight = 18;
    constexpr int kSectionGap = 40;
    constexpr int kFrameHeight = 355;

    void setUpLabel (juce::Component& owner, juce::Label& label, int textRow)
    {
        label.setText (KUtility::KgetLocalizedText (textRow), juce::dontSendNotification);
        label.setFont (juce::Font (14.0f));
        label.setColour (juce::Label::textColourId, juce::Colour (0xff323232));
        owner.addAndMakeVisible (label);
    }
}

//==============================================================================
KConsole3rdPartyTestScreen::KConsole3rdPartyTestScreen()
{
    setUpLabel (*this, sentCaption, 485);
    setUpLabel (*this, sentAscii, 461);
    setUpLabel (*this, sentHex, 478);
    setUpLabel (*this, replyCaption, 486);
    setUpLabel (*this, replyAscii, 461);
    setUpLabel (*this, replyHex, 478);
    setSize (680, 350);
    theTestScreen() = this;
}

KConsole3rdPartyTestScreen::~KConsole3rdPartyTestScreen()
{
    // The timer stops first, then the test is joined, so that neither outlives the members they
    // use.
    stopTimer();
    kstopTest();
    // Clears the pointer only if it still names this object, so a screen made later would keep its
    // registration.
    if (theTestScreen() == this)
        theTestScreen() = nullptr;
}

KConsole3rdPartyTestScreen* KConsole3rdPartyTestScreen::KgetScreen()
{
    return theTestScreen();
}

// A null identifier is ignored. This prepares and starts the test but does not show the dialog.
void KConsole3rdPartyTestScreen::KstartTest (KDSP3rdPartyParameterID* identifier, int mode)
{
    if (identifier == nullptr)
        return;
    // Making the dialog also makes its screen, which registers itself, so the pointer is read
    // again afterwards.
    if (theTestScreen() == nullptr)
        KConsole3rdPartyTestDialog::KgetInstance();
    if (auto* screen = theTestScreen())
        screen->kstartTest (identifier, mode);
}

// Does nothing unless the screen is working on this very identifier, so a test on another one goes
// on undisturbed.
void KConsole3rdPartyTestScreen::KstopTestOn (const KDSP3rdPartyParameterID* target)
{
    auto* screen = theTestScreen();
    if (screen == nullptr || target == nullptr || screen->identifier != target)
        return;

    screen->kstopTest();
    // Forgotten only after the join above. A timer that is still running then finds null in
    // KrefreshResults and empties the display instead of reading an object that may be gone.
    screen->identifier = nullptr;
    screen->repaint();
}

bool KConsole3rdPartyTestScreen::KisTestRunning() const
{
    return testThread != nullptr && testThread->isThreadRunning();
}

void KConsole3rdPartyTestScreen::kstopTest()
{
    // The thread works on a copy and ends by the transport's own time-outs; the join keeps
    // it from writing its results into an identifier that is about to change or go.
    if (testThread != nullptr)
        testThread->signalThreadShouldExit();
    testThread.reset();
}

// While a test runs, a new one is refused with message 158, and the running test keeps its
// identifier and mode.
void KConsole3rdPartyTestScreen::kstartTest (KDSP3rdPartyParameterID* newIdentifier, int newMode)
{
    if (KisTestRunning())
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (158));
        return;
    }

    identifier = newIdentifier;
    mode = newMode;
    stopTimer();

    // The framing is copied here, so the cells keep the marks the test was started with even if
    // the identifier is edited meanwhile. Ends are one past the last position: start 3 and length
    // 2 give end 5.
    const auto& id = *identifier;
    startSet = id.KgetStartType() != KDSP3rdPartyParameterID::kStartNone;
    endSet = id.KgetEndType() != KDSP3rdPartyParameterID::kEndNone;
    endCount = juce::jmax (1, id.KgetEndDelimiterLength());
    checkSumType = id.KgetCheckSumType();
    checkSumSet = checkSumType != KDSP3rdPartyParameterID::kCheckSumNone;
    valueFormatSet = id.KgetValueFormat() != KDSP3rdPartyParameterID::kValueFormatNone;
    checkSumStart = id.KgetCheckSumStart();
    checkSumEnd = checkSumStart + id.KgetCheckSumLength();
    writeValueStart = id.KgetWriteValueStart();
    writeValueEnd = writeValueStart + id.KgetWriteValueLength();
    readValueStart = id.KgetReadResultValueStart();
    readValueEnd = readValueStart + id.KgetReadResultValueLength();
    tcp = id.KgetTransport() == KDSP3rdPartyParameterID::kTransportTCP;

    for (auto* label : { &replyCaption, &replyAscii, &replyHex })
        label->setVisible (tcp);

    // The order matters: the finished thread object goes first, then the old results are cleared,
    // and only then does the new thread start, so that clearing cannot wipe anything the new test
    // has written.
    testThread.reset();
    KDSP3rdPartyTestProcessor::KclearTestResults (*identifier);
    testThread = std::make_unique<KDSP3rdPartyTestProcessor> (
        mode == kReadTest ? KDSP3rdPartyTestProcessor::kModeRead : KDSP3rdPartyTestProcessor::kModeWrite, identifier);
    testThread->startThread();

    // Shows the cleared state at once instead of leaving the previous results up until the first
    // tick.
    KrefreshResults();
    startTimer (kTimerMs);
}

// Builds all that paint needs: the copied bytes, the verdict and its colour, and the screen
// height. Without an identifier everything is emptied.
void KConsole3rdPartyTestScreen::KrefreshResults()
{
    if (identifier == nullptr)
    {
        shown = {};
        replyShown = false;
        resultText = {};
        return;
    }

    shown = KDSP3rdPartyTestProcessor::KcopyTestResults (*identifier);

    // Only a TCP read, or a TCP write to a device that ends its messages, awaits a reply.
    const bool awaited = tcp && (mode == kReadTest || endSet);
    replyShown = tcp && shown.replyReceived;
    resultText = {};
    resultColour = juce::Colours::red;
    // Other transports show only the sent bytes, so there is no verdict and the height stays as it
    // is.
    if (! tcp)
        return;

    // This text stands from the start of the test until a reply is reported, so it also shows
    // while the thread is still waiting.
    if (awaited && ! shown.replyReceived)
    {
        resultText = KUtility::KgetLocalizedMessageText (148);
    }
    else if (mode == kReadTest)
    {
        int value = 0;
        // A reply alone is not enough for a read test: the value must also be extracted from it.
        // Only that success turns the verdict black; the other texts stay red.
        if (identifier->KreadValueFromReply (shown.reply, value))
        {
            resultText = KUtility::KgetLocalizedMessageText (149) + identifier->KgetValueTextForFormat (value)
                         + identifier->KgetUnit();
            resultColour = juce::Colours::black;
        }
        else
        {
            resultText = KUtility::KgetLocalizedMessageText (150);
        }
    }
    else
    {
        // Reached by a write whose reply has come, and by a write without an end delimiter, which
        // expects none and so gets this text straight away.
        resultText = KUtility::KgetLocalizedMessageText (151);
    }

    // Each byte row takes two text lines, and three more lines are kept for the verdict. Two reply
    // rows thus need 72 + 54 = 126 pixels below the reply top. The height also shrinks again, down
    // to top + 375, when a later reply is shorter.
    const int needed = kreplyTop() + (replyShown ? kbyteRows (shown.reply) * 2 * kTestLineHeight : 0) + 3 * kTestLineHeight;
    const int height = juce::jmax (top + 375, needed);
    if (height != getHeight())
        setSize (getWidth(), height);
}

void KConsole3rdPartyTestScreen::timerCallback()
{
    startTimer (kTimerMs);
    KrefreshResults();
    // Called directly because setSize lays out again only when the size changes, while a longer
    // sent block can move the reply labels at an unchanged height.
    resized();
    repaint();
}

// Rounds up, so one byte more than a full row makes two rows. An empty block still counts as one
// row, which keeps the layout steady before results arrive.
int KConsole3rdPartyTestScreen::kbyteRows (const juce::MemoryBlock& bytes) const
{
    return juce::jmax (1, ((int) bytes.getSize() + kCellsPerRow - 1) / kCellsPerRow);
}

// The reply section moves down with the sent rows: one row puts it at top + 40 + 36 + 40 = top +
// 116. The layout, the painting and the height all use this value and so stay aligned.
int KConsole3rdPartyTestScreen::kreplyTop() const
{
    return top + 40 + kbyteRows (shown.sent) * 2 * kTestLineHeight + kSectionGap;
}

void KConsole3rdPartyTestScreen::resized()
{
    const int sentTop = top + 40;
    sentCaption.setBounds (kTestLeft, sentTop - 22, 400, 20);
    sentAscii.setBounds (kTestLeft, sentTop, kTestCellsLeft - kTestLeft, kTestLineHeight);
    // The hex label sits one line below the character label, matching the two lines kpaintBytes
    // draws for each row.
    sentHex.setBounds (kTestLeft, sentTop + kTestLineHeight, kTestCellsLeft - kTestLeft, kTestLineHeight);

    const int replyTop = kreplyTop();
    replyCaption.setBounds (kTestLeft, replyTop - 22, 400, 20);
    replyAscii.setBounds (kTestLeft, replyTop, kTestCellsLeft - kTestLeft, kTestLineHeight);
    replyHex.setBounds (kTestLeft, replyTop + kTestLineHeight, kTestCellsLeft - kTestLeft, kTestLineHeight);
}

// Draws each byte as a cell of two lines, the character above and the hex digits below, with the
// tint behind the hex line.
void KConsole3rdPartyTestScreen::kpaintBytes (juce::Graphics& g, const juce::MemoryBlock& bytes, int y,
                                              int valueStart, int valueEnd) const
{
    K3rdPartyScreenRules::KCellMarks marks;
    marks.startSet = startSet;
    marks.endCount = endSet ? endCount : 0;
    marks.checkSumType = checkSumType;
    marks.checkSumStart = checkSumStart;
    marks.checkSumEnd = checkSumEnd;
    if (valueFormatSet)
    {
        marks.valueStart = valueStart;
        marks.valueEnd = valueEnd;
    }

    const int count = (int) bytes.getSize();
    g.setFont (juce::Font (13.0f));
    for (int i = 0; i < count; ++i)
    {
        const auto byte = static_cast<const juce::uint8*> (bytes.getData())[i];
        const int x = kTestCellsLeft + (i % kCellsPerRow) * kTestCellWidth;
        const int rowTop = y + (i / kCellsPerRow) * 2 * kTestLineHeight;
        // Marks count positions from 1, while i counts from 0.
        const auto tint = K3rdPartyScreenRules::KgetCellTint (marks, i + 1, count);
        if (tint != K3rdPartyScreenRules::kNoTint)
        {
            g.setColour (K3rdPartyScreenRules::KgetTintColour (tint));
            g.fillRect (x, rowTop + kTestLineHeight, kTestCellWidth - 2, kTestLineHeight);
        }
        // Only visible ASCII gets a character. A space or a control byte such as 0x0d leaves the
        // upper line blank and shows just its hex digits.
        if (byte >= 0x21 && byte <= 0x7e)
        {
            g.setColour (juce::Colours::red);
            g.drawText (juce::String::charToString ((juce::juce_wchar) byte), x, rowTop, kTestCellWidth - 2, kTestLineHeight,
                        juce::Justification::centred);
        }
        g.setColour (juce::Colours::black);
        // Padding keeps two digits per byte, so 5 reads as 05.
        g.drawText (juce::String::toHexString ((int) byte).paddedLeft ('0', 2), x, rowTop + kTestLineHeight, kTestCellWidth - 2,
                    kTestLineHeight, juce::Justification::centred);
    }
}

void KConsole3rdPartyTestScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (KBaseDialog::kBackgroundColour));
    // At the least height KrefreshResults sets, top + 375, this gives exactly 355; a taller screen
    // stretches the frame with it.
    const int frameHeight = juce::jmax (kFrameHeight, getHeight() - top - 20);
    g.setColour (juce::Colour (0xffdddddd));
    g.drawRoundedRectangle (10.0f, (float) top, (float) getWidth() - 20.0f, (float) frameHeight, 5.0f, 1.0f);
    g.setColour (juce::Colour (0xff5d5d5d));
    g.setFont (juce::Font (12.0f));
    g.drawText (KUtility::KgetLocalizedText (481), 15, top + 2, 300, 14, juce::Justification::centredLeft);

    kpaintBytes (g, shown.sent, top + 40, writeValueStart, writeValueEnd);
    if (! tcp)
        return;

    const int replyTop = kreplyTop();
    if (replyShown)
        kpaintBytes (g, shown.reply, replyTop, readValueStart, readValueEnd);

    // Without a reply one empty row is still reserved, so the verdict does not overlap the reply
    // labels.
    const int resultTop = replyTop + kbyteRows (shown.reply) * 2 * kTestLineHeight + 10;
    g.setColour (resultColour);
    g.setFont (juce::Font (15.0f));
    g.drawText (resultText, kTestLeft, resultTop, getWidth() - 2 * kTestLeft, 20, juce::Justification::centredLeft);
}

//==============================================================================
KConsole3rdPartyTestDialog::KConsole3rdPartyTestDialog()
    : screen (std::make_unique<KConsole3rdPartyTestScreen>()),
      scrollWindow (std::make_unique<KScrollWindow>())
{
    // The screen stays owned by its unique_ptr, so the destructor must detach it before deleting
    // it.
    scrollWindow->setViewedComponent (screen.get(), false);
    addAndMakeVisible (*scrollWindow);
    okButton.setButtonText (KUtility::KgetLocalizedText (79));
    okButton.addListener (this);
    addAndMakeVisible (okButton);
    // Comes last because it triggers resized(), which uses both the scroll window and the screen.
    setSize (700, 430);
}

KConsole3rdPartyTestDialog::~KConsole3rdPartyTestDialog()
{
    okButton.removeListener (this);
    scrollWindow->setViewedComponent (nullptr, false);
    // Deleting the screen also stops its timer and joins a running test, so this call can wait for
    // the transport's time-out.
    screen.reset();
    scrollWindow.reset();
}

KConsole3rdPartyTestDialog* KConsole3rdPartyTestDialog::KgetInstance()
{
    auto& instance = cachedTestDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsole3rdPartyTestDialog());
        // Registered once for each instance made; a call after a release makes and registers a new
        // one.
        KregisterCachedDialogRelease (kReleaseRank, &KConsole3rdPartyTestDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsole3rdPartyTestDialog::KreleaseInstance()
{
    cachedTestDialog().reset();
}

void KConsole3rdPartyTestDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    scrollWindow->setBounds (0, 0, w, h - 50);
    // Only the width follows the dialog, never going below 680; the height is left as
    // KrefreshResults set it for the byte rows.
    screen->setSize (juce::jmax (680, w - 20), screen->getHeight());
    okButton.setBounds ((w - 70) / 2, h - 40, 70, 30);
}

void KConsole3rdPartyTestDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

// Closing does not stop a test here; the thread and the timer belong to the screen, which lives on
// with the cached dialog.
void KConsole3rdPartyTestDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        KcloseWithResult (kOkResult);
}
