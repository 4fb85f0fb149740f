#pragma once

#include "proxies/KDSP3rdPartyTestProcessor.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KScrollWindow.h"

#include <memory>

class KDSP3rdPartyParameterID;

/** Shows one send/receive test of a 3rd-party identifier: the bytes sent and the bytes read
    back, tinted where the start, end, checksum and value bytes are, and a one-line result,
    refreshed once a second. The identifier belongs to the opener; the screen reads it only on
    the message thread and never while its owner may be gone (KstopTestOn). One process-wide
    object, made with its dialog. Message thread. */
class KConsole3rdPartyTestScreen : public juce::Component,
                                   private juce::Timer
{
public:
    static constexpr int kWriteTest = 0;
    static constexpr int kReadTest = 1;
    static constexpr int kTimerMs = 1000;
    static constexpr int kCellsPerRow = 15;

    KConsole3rdPartyTestScreen();

    /** Stops the timer and waits for a running test to end (bounded by the transport's
        time-outs) before the thread object goes. */
    ~KConsole3rdPartyTestScreen() override;

    /** Starts a test of the identifier on the one screen (made with its dialog when there is
        none): while the previous test still runs only message 158 shows; otherwise the
        buffers are emptied and a test thread is started in read (screen mode 1) or write
        (screen mode 0) mode. A null identifier does nothing. */
    static void KstartTest (KDSP3rdPartyParameterID* identifier, int mode);

    /** Waits for a test running on this identifier to end and forgets the identifier, so
        that its owner may change or delete it. Does nothing when no screen exists. */
    static void KstopTestOn (const KDSP3rdPartyParameterID* identifier);

    /** The one screen, or null while there is none. */
    static KConsole3rdPartyTestScreen* KgetScreen();

    /** Takes copies of the test's bytes and received flag and works out what is shown. */
    void KrefreshResults();

    bool KisTestRunning() const;
    bool KisReplyShown() const noexcept { return replyShown; }
    const juce::String& KgetResultText() const noexcept { return resultText; }
    juce::Colour KgetResultColour() const noexcept { return resultColour; }
    const KDSP3rdPartyTestProcessor::KTestResults& KgetShownResults() const noexcept { return shown; }
    const KDSP3rdPartyParameterID* KgetIdentifier() const noexcept { return identifier; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void kstartTest (KDSP3rdPartyParameterID* newIdentifier, int newMode);
    void kstopTest();
    void timerCallback() override;
    void kpaintBytes (juce::Graphics& g, const juce::MemoryBlock& bytes, int top, int valueStart, int valueEnd) const;
    int kbyteRows (const juce::MemoryBlock& bytes) const;
    int kreplyTop() const;

    KDSP3rdPartyParameterID* identifier = nullptr;
    int mode = kWriteTest;
    std::unique_ptr<KDSP3rdPartyTestProcessor> testThread;
    int top = 10;

    // Taken from the identifier when a test starts.
    bool startSet = false, endSet = false, checkSumSet = false, valueFormatSet = false;
    bool tcp = true;
    int endCount = 1;
    int checkSumType = 0;
    int checkSumStart = -1, checkSumEnd = -1;
    int writeValueStart = -1, writeValueEnd = -1;
    int readValueStart = -1, readValueEnd = -1;

    KDSP3rdPartyTestProcessor::KTestResults shown;
    bool replyShown = false;
    juce::String resultText;
    juce::Colour resultColour { juce::Colours::red };

    juce::Label sentCaption, sentAscii, sentHex, replyCaption, replyAscii, replyHex;

    JUCE_DECLARE_NON_COPYABLE (KConsole3rdPartyTestScreen)
};

/** Hosts the test screen in a scroll window above an "Ok" button that ends it with 0. One
    instance for the life of the console. */
class KConsole3rdPartyTestDialog : public KBaseDialog,
                                   public juce::Component,
                                   public juce::Button::Listener
{
public:
    // Released before the assignment dialog whose identifier it may test.
    static constexpr int kReleaseRank = 30;
    static constexpr int kOkResult = 0;

    ~KConsole3rdPartyTestDialog() override;

    static KConsole3rdPartyTestDialog* KgetInstance();
    static void KreleaseInstance();

    /** The identifier under test, as the opener hands it over. */
    void KsetIdentifier (KDSP3rdPartyParameterID* newIdentifier) noexcept { identifier = newIdentifier; }
    KDSP3rdPartyParameterID* KgetIdentifier() const noexcept { return identifier; }

    KConsole3rdPartyTestScreen& KgetScreen() noexcept { return *screen; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    KConsole3rdPartyTestDialog();

    KDSP3rdPartyParameterID* identifier = nullptr;
    std::unique_ptr<KConsole3rdPartyTestScreen> screen;
    std::unique_ptr<KScrollWindow> scrollWindow;
    juce::TextButton okButton;

    friend struct std::default_delete<KConsole3rdPartyTestDialog>;
    JUCE_DECLARE_NON_COPYABLE (KConsole3rdPartyTestDialog)
};
