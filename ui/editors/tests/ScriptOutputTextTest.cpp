#include "tests/support/KNetTestSupport.h"
#include "ui/editors/KScriptOutputText.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
    /** A worker that writes each of its texts into the document, as a running script reports
        its output, and counts the writes that were refused. */
    class OutputWriter : public juce::Thread
    {
    public:
        OutputWriter (juce::CodeDocument& document, juce::StringArray texts)
            : juce::Thread ("Script output"), document (document), texts (std::move (texts))
        {
        }

        void run() override
        {
            for (const auto& text : texts)
            {
                if (KScriptOutputText::KreplaceText (document, text))
                    ++written;
                else
                    ++dropped;
            }
            finished = true;
        }

        juce::CodeDocument& document;
        juce::StringArray texts;
        std::atomic<int> written { 0 }, dropped { 0 };
        std::atomic<bool> finished { false };
    };
}

TEST (ScriptOutputText, AWorkerReplacesTheShownOutputWhileTheMessageLoopRuns)
{
    // The document is shown, so every change also reaches an editor's view on its thread.
    juce::CodeDocument document;
    juce::CodeEditorComponent view (document, nullptr);
    view.setSize (300, 120);
    document.replaceAllContent ("old output");

    juce::StringArray texts;
    for (int i = 0; i < 50; ++i)
        texts.add ("line " + juce::String (i) + "\nready");
    OutputWriter writer (document, texts);
    writer.startThread();

    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return writer.finished.load(); }, 60000));
    writer.stopThread (60000);
    EXPECT_EQ (50, writer.written.load());
    EXPECT_EQ (0, writer.dropped.load());
    EXPECT_EQ ("line 49\nready", document.getAllContent());

    // On the message thread itself the lock is the thread's own.
    EXPECT_TRUE (KScriptOutputText::KreplaceText (document, "direct"));
    EXPECT_EQ ("direct", document.getAllContent());
}

TEST (ScriptOutputText, AWorkerAskedToStopDropsItsTextInsteadOfWaitingForTheLock)
{
    juce::CodeDocument document;
    document.replaceAllContent ("kept");
    OutputWriter writer (document, { "never shown" });

    // The message loop does not run while the worker is stopped, so the lock cannot be had.
    writer.startThread();
    EXPECT_TRUE (writer.stopThread (60000));
    EXPECT_EQ (0, writer.written.load());
    EXPECT_EQ (1, writer.dropped.load());
    EXPECT_EQ ("kept", document.getAllContent());
}
