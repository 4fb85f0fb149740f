/*
 * Edits the script of a KLuaDriverContainer through a KLuaDriverScriptEditor and checks where the
 * text ends up. In design mode an edit goes straight into the container. In testing mode it stays
 * in the editor's document, Apply hands the whole text to the listeners, and the container changes
 * only if KapplyModifiedScript() is called before the mode is left. The fixture joins driver,
 * editor and a recording listener, and a separate parameterized suite checks the layout of both
 * modes. Console text is also written from worker threads, which need the message thread to keep
 * running.
 */
#include "project/KLuaDriverContainer.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/editors/KLuaDriverEditor.h"
#include "ui/editors/KLuaDriverScriptEditor.h"
#include "ui/widgets/KLookAndFeel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The script page of a Lua driver: what reaches the driver container in design and testing
// mode, what the hosting panel is told, its two layouts and its console fed from a worker.
namespace
{
    // Ends with a line break, so characters typed at the end form a new last line and the expected
    // text is simply this sample with them appended.
    const juce::String scriptSample ("function onConnect()\n    print(\"connected\")\nend\n");

    /** Writes one line per notification: "applied <text>", "<name> clear". */
    class RecordingScriptListener : public KLuaDriverScriptEditorListener
    {
    public:
        explicit RecordingScriptListener (juce::StringArray& sharedCalls, juce::String listenerName = "panel")
            : calls (sharedCalls), name (std::move (listenerName)) {}

        void KluaScriptApplied (const juce::String& script) override { calls.add (name + " applied " + script); }
        void KluaConsoleClearRequested() override { calls.add (name + " clear"); }

        // Refers to a list owned by the test. Several listeners can share it, which makes the
        // order of their calls visible.
        juce::StringArray& calls;
        juce::String name;
    };

    // Tests that replace the editor get one without the recording listener, since only the
    // constructor registers it.
    class LuaScriptEditing : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        std::unique_ptr<KLuaDriverContainer> driver = makeDriver();
        std::unique_ptr<KLuaDriverScriptEditor> editor = std::make_unique<KLuaDriverScriptEditor> (driver.get());
        juce::StringArray calls;
        // Takes a reference to calls, which therefore has to be declared above it.
        RecordingScriptListener listener { calls };
        std::unique_ptr<KTest::KOnDesktop> shown;

        LuaScriptEditing() { editor->KaddScriptEditorListener (&listener); }

        // The editor holds a pointer to the listener, yet as members the listener would be
        // destroyed first. Resetting the editor here, after its window, avoids that.
        ~LuaScriptEditing() override
        {
            shown.reset();
            editor.reset();
        }

        static std::unique_ptr<KLuaDriverContainer> makeDriver()
        {
            auto made = std::make_unique<KLuaDriverContainer>();
            made->KsetDriverScript (scriptSample);
            // Setting the script is part of the set-up, so the flag is cleared before a test looks
            // at it.
            made->KsetModified (false);
            return made;
        }

        /** Sizes the editor as the panel does and puts it on the desktop. */
        void show (int mode = 0)
        {
            // The mode comes first because the size worked out for the available space depends on
            // it.
            editor->KsetDisplayMode (mode);
            editor->KsetAvailableSize (820, 700);
            shown = std::make_unique<KTest::KOnDesktop> (*editor);
        }

        /** Types the characters at the end of the script, as the user does. */
        void typeAtEnd (const juce::String& characters)
        {
            // The caret is moved to the end on each call, so typing continues after earlier edits
            // wherever the caret was left.
            auto& view = editor->KgetScriptView();
            ASSERT_TRUE (KTest::KtakeFocus (view));
            view.moveCaretToEnd (false);
            for (auto c : characters)
                KTest::KpressKey (view, juce::KeyPress ((int) c, {}, c));
        }

        void clickApply() { KTest::Kclick (*editor, editor->KgetApplyButton().getBounds().getCentre()); }

        juce::String documentText() { return editor->KgetScriptDocument().getAllContent(); }
    };
}

// Filling the document from the container is itself a change of the document. It must not be taken
// for a user's edit, either by the flags or by the undo history.
TEST_F (LuaScriptEditing, LoadingTheScriptMarksNothing)
{
    EXPECT_EQ (scriptSample, documentText());
    EXPECT_FALSE (driver->KisModified());
    EXPECT_FALSE (editor->KisScriptModified());
    EXPECT_FALSE (editor->KisApplyPending());
    EXPECT_TRUE (editor->KisDesignMode());

    // Undo cannot take the loaded script away again.
    EXPECT_FALSE (editor->KgetScriptDocument().getUndoManager().canUndo());
}

TEST_F (LuaScriptEditing, DesignModeWritesEveryEditAndAnEqualTextMarksNothing)
{
    show();
    typeAtEnd ("-");
    EXPECT_EQ (scriptSample + "-", driver->KgetDriverScript());
    EXPECT_TRUE (driver->KisModified());
    typeAtEnd ("-");
    EXPECT_EQ (scriptSample + "--", driver->KgetDriverScript());

    // The container already holds what the edit makes (a save cleared its flag since).
    driver->KsetDriverScript (scriptSample + "--x");
    // With the flag cleared and the container one character ahead of the document, typing "x"
    // makes both equal. The editor must notice that nothing differs and leave the flag alone.
    driver->KsetModified (false);
    typeAtEnd ("x");
    EXPECT_EQ (scriptSample + "--x", documentText());
    EXPECT_FALSE (driver->KisModified());
    EXPECT_FALSE (editor->KisScriptModified());
    EXPECT_FALSE (editor->KgetApplyButton().isVisible());
    // In design mode the listener hears nothing of the edits; the container is the only receiver.
    EXPECT_TRUE (calls.isEmpty());
}

// Two states are told apart here: whether an edit is waiting for Apply, and whether the text was
// changed during testing. Apply ends the first but not the second, because the container still
// holds the old script.
TEST_F (LuaScriptEditing, TestingModeKeepsEditsUntilOneApplyHandsOverTheWholeText)
{
    show (1);
    EXPECT_TRUE (editor->KgetApplyButton().isVisible());
    EXPECT_FALSE (editor->KgetApplyButton().isEnabled());

    typeAtEnd ("--");
    EXPECT_TRUE (editor->KgetApplyButton().isEnabled());
    EXPECT_TRUE (editor->KisScriptModified());
    EXPECT_EQ (scriptSample, driver->KgetDriverScript());
    EXPECT_FALSE (driver->KisModified());

    clickApply();
    ASSERT_EQ (1, calls.size());
    EXPECT_EQ ("panel applied " + scriptSample + "--", calls[0]);
    EXPECT_FALSE (editor->KgetApplyButton().isEnabled());
    EXPECT_TRUE (editor->KisScriptModified());

    // A second click without a new edit does nothing; a new edit allows one more.
    clickApply();
    EXPECT_EQ (1, calls.size());
    typeAtEnd ("!");
    clickApply();
    ASSERT_EQ (2, calls.size());
    EXPECT_EQ ("panel applied " + scriptSample + "--!", calls[1]);
    EXPECT_EQ (scriptSample, driver->KgetDriverScript());
    EXPECT_FALSE (driver->KisModified());
}

// Leaving testing mode drops the claim of the edits on the container. Whoever wants to keep them
// has to act before the switch.
TEST_F (LuaScriptEditing, SwitchingModesClearsTheFlagAndWritesNothing)
{
    show (1);
    typeAtEnd ("x");
    ASSERT_TRUE (editor->KisScriptModified());

    editor->KsetDisplayMode (0);
    EXPECT_FALSE (editor->KisScriptModified());
    EXPECT_EQ (scriptSample, driver->KgetDriverScript());
    EXPECT_FALSE (driver->KisModified());
    EXPECT_FALSE (editor->KgetApplyButton().isVisible());
    EXPECT_FALSE (editor->KgetConsoleView().isVisible());

    // Once the panel has decided, nothing more goes into the container.
    editor->KapplyModifiedScript();
    // The flag was cleared by the switch, so the call above found nothing to write.
    EXPECT_EQ (scriptSample, driver->KgetDriverScript());
}

TEST_F (LuaScriptEditing, EndOfTestingKeepsOrDropsTheEditsAsThePanelDecides)
{
    struct Case
    {
        const char* answer;
        bool keep;
        juce::String expectedScript;
        juce::String expectedDocument;
        bool expectedModified;
    };
    // Yes ends with the edit in both the container and the document, No with the old script in
    // both. Only Yes may mark the driver as modified.
    const Case cases[] = {
        { "Yes", true, scriptSample + "x", scriptSample + "x", true },
        { "No", false, scriptSample, scriptSample, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        shown.reset();
        editor.reset();
        driver = makeDriver();
        editor = std::make_unique<KLuaDriverScriptEditor> (driver.get());
        show (1);
        typeAtEnd ("x");

        // What the panel does on the answer, then it leaves testing mode.
        if (c.keep)
            editor->KapplyModifiedScript();
        else
            editor->KreloadScript();
        // Has to follow the decision: switching first would clear the flag, and
        // KapplyModifiedScript() would then write nothing.
        editor->KsetDisplayMode (0);

        EXPECT_EQ (c.expectedScript, driver->KgetDriverScript());
        EXPECT_EQ (c.expectedDocument, documentText());
        EXPECT_EQ (c.expectedModified, driver->KisModified());
        EXPECT_FALSE (editor->KisScriptModified());
    }
}

// The call writes only what was edited during testing. Without such an edit it must not even set
// the modified flag.
TEST_F (LuaScriptEditing, ApplyWithoutATestingEditWritesNothing)
{
    show (1);
    editor->KapplyModifiedScript();
    EXPECT_EQ (scriptSample, driver->KgetDriverScript());
    EXPECT_FALSE (driver->KisModified());
}

// The editor itself leaves the console text as it is and just passes the request on. Both
// listeners write to one list, so its order is the order of the calls.
TEST_F (LuaScriptEditing, ClearIsPassedToEveryListenerLastAddedFirstAndClearsNothing)
{
    RecordingScriptListener second (calls, "second");
    editor->KaddScriptEditorListener (&second);
    show (1);
    editor->KsetConsoleLog ("line 1\n");

    KTest::Kclick (*editor, editor->KgetClearButton().getBounds().getCentre());
    EXPECT_EQ (juce::StringArray ({ "second clear", "panel clear" }), calls);
    EXPECT_EQ ("line 1\n", editor->KgetConsoleDocument().getAllContent());
    // The second listener is a local that dies before the fixture's editor, so it has to be
    // removed here.
    editor->KremoveScriptEditorListener (&second);
}

namespace
{
    struct LayoutCase
    {
        int mode;
        int editorWidth, editorHeight;
        // Expected bounds in the editor's coordinates, in the order in which the table lists them.
        juce::Rectangle<int> title, consoleLabel, clear, console, scriptLabel, apply, script;
    };

    // Holds only the state reset; the test builds its own driver and editor for each mode.
    class LuaScriptLayout : public ::testing::TestWithParam<LayoutCase>
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
    };

    // Width 600 is expected in both modes although the panel offers 500. The script view ends 10
    // above the bottom: 55 + 185 = 240 of 250 in design mode, 395 + 175 = 570 of 580 in testing
    // mode. The console parts have the same bounds in both rows, since they are placed even while
    // hidden.
    const LayoutCase scriptLayoutCases[] = {
        { 0, 600, 250, { 10, 10, 580, 20 }, { 10, 30, 580, 20 }, { 520, 30, 70, 20 }, { 10, 55, 580, 300 },
          { 10, 30, 120, 20 }, { 140, 30, 70, 20 }, { 10, 55, 580, 185 } },
        { 1, 600, 580, { 10, 10, 580, 20 }, { 10, 30, 580, 20 }, { 520, 30, 70, 20 }, { 10, 55, 580, 300 },
          { 10, 370, 120, 20 }, { 140, 370, 70, 20 }, { 10, 395, 580, 175 } },
    };
}

TEST_P (LuaScriptLayout, APanelOf500By300GivesTheModesSizeAndPlaces)
{
    const auto& c = GetParam();
    KLuaDriverContainer driver;
    KLuaDriverScriptEditor editor (&driver);
    // Set before the size, as show() does, so that the layout is worked out for the right mode.
    editor.KsetDisplayMode (c.mode);
    editor.KsetAvailableSize (500, 300);

    EXPECT_EQ (c.editorWidth, driver.KgetContainerWidth());
    EXPECT_EQ (c.editorHeight, driver.KgetContainerHeight());
    EXPECT_EQ (juce::Rectangle<int> (0, 0, c.editorWidth, c.editorHeight), editor.getBounds());
    EXPECT_EQ (c.title, editor.KgetTitleLabel().getBounds());
    EXPECT_EQ (c.consoleLabel, editor.KgetConsoleLabel().getBounds());
    EXPECT_EQ (c.clear, editor.KgetClearButton().getBounds());
    EXPECT_EQ (c.console, editor.KgetConsoleView().getBounds());
    EXPECT_EQ (c.scriptLabel, editor.KgetScriptLabel().getBounds());
    EXPECT_EQ (c.apply, editor.KgetApplyButton().getBounds());
    EXPECT_EQ (c.script, editor.KgetScriptView().getBounds());

    const bool testing = c.mode != 0;
    EXPECT_EQ (testing, editor.KgetConsoleView().isVisible());
    EXPECT_EQ (testing, editor.KgetConsoleLabel().isVisible());
    EXPECT_EQ (testing, editor.KgetClearButton().isVisible());
    EXPECT_EQ (testing, editor.KgetApplyButton().isVisible());
    // The console only displays text, so it stays disabled even when it is visible.
    EXPECT_FALSE (editor.KgetConsoleView().isEnabled());
    EXPECT_TRUE (editor.KgetScriptView().isEnabled());
}

// Names the two instances by mode instead of by number, so a failure tells at once which layout is
// meant.
INSTANTIATE_TEST_SUITE_P (BothModes, LuaScriptLayout, ::testing::ValuesIn (scriptLayoutCases),
                          [] (const auto& info) { return info.param.mode == 0 ? std::string ("Design") : std::string ("Testing"); });

TEST_F (LuaScriptEditing, ConsoleTextFromAWorkerArrivesAndAStoppingWorkerDropsIt)
{
    show (1);
    std::atomic<bool> done { false };
    std::thread worker ([this, &done] {
        editor->KsetConsoleLog ("connected\nsent 3 bytes\n");
        done = true;
    });
    // The worker's call needs the message thread to give way, so messages are handled until it is
    // done. Joining straight away would leave the two threads waiting for each other.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&done] { return done.load(); }, 30000));
    worker.join();
    EXPECT_EQ ("connected\nsent 3 bytes\n", editor->KgetConsoleDocument().getAllContent());

    // A worker that is being stopped does not wait for the message thread, which here waits
    // for it and so never lets the lock go.
    struct StoppingWorker : juce::Thread
    {
        explicit StoppingWorker (KLuaDriverScriptEditor& e) : juce::Thread ("console worker"), target (e) {}
        void run() override
        {
            // The thread marks itself as stopping before it writes, so the call finds the exit
            // request already set.
            signalThreadShouldExit();
            target.KsetConsoleLog ("dropped");
        }
        KLuaDriverScriptEditor& target;
    } stopping (*editor);
    stopping.startThread();
    // Blocks without handling messages, unlike the wait above. That the thread ends at all shows
    // that the write gave up instead of waiting.
    EXPECT_TRUE (stopping.waitForThreadToExit (30000));
    EXPECT_EQ ("connected\nsent 3 bytes\n", editor->KgetConsoleDocument().getAllContent());
}

TEST_F (LuaScriptEditing, WithoutADriverTheEditorWritesAndSizesNothing)
{
    KBaseContainer other;
    // A size that differs from what the editor would choose, so an unwanted resize of the
    // container would be seen.
    other.KsetContainerSize (300, 200);
    KLuaDriverScriptEditor foreign (&other);
    foreign.KsetAvailableSize (900, 900);
    EXPECT_EQ (300, other.KgetContainerWidth());
    // The document itself still accepts text; there is just no driver to receive it, and nothing
    // becomes pending.
    foreign.KgetScriptDocument().insertText (0, "x");
    EXPECT_FALSE (foreign.KisApplyPending());
    EXPECT_EQ ("x", foreign.KgetScriptDocument().getAllContent());
}

TEST_F (LuaScriptEditing, TheDriverMakesBothEditorsThroughTheFactory)
{
    // The driver creates its editors through registered constructors, so these have to be in place
    // before the call below.
    KEditors::KregisterConstructors();
    int layout = 0;
    // Owns the editors and deletes them at the end of the test, while the fixture's driver still
    // exists.
    juce::OwnedArray<KBaseObject> editors;
    ASSERT_TRUE (driver->KcreateObjectEditor (nullptr, layout, editors));
    ASSERT_EQ (2, editors.size());
    // The order is part of the check: the description page comes first, the script page second.
    auto* parameterEditor = dynamic_cast<KLuaDriverEditor*> (editors[0]);
    auto* scriptEditor = dynamic_cast<KLuaDriverScriptEditor*> (editors[1]);
    ASSERT_NE (nullptr, parameterEditor);
    ASSERT_NE (nullptr, scriptEditor);
    EXPECT_EQ (driver.get(), parameterEditor->KgetBoundContainer());
    EXPECT_EQ (scriptSample, scriptEditor->KgetScriptDocument().getAllContent());
}

TEST_F (LuaScriptEditing, SnapshotsOfBothModes)
{
    // Drawn with the program's look, as the running console shows it.
    KLookAndFeel lookAndFeel;
    // Set before the new editor is made, and taken back at the end once the editor is gone,
    // because the look is a local object.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    editor = std::make_unique<KLuaDriverScriptEditor> (driver.get());
    show (0);
    editor->KsetAvailableSize (820, 700);
    // The views lay their lines out on the message loop.
    auto drawn = std::make_shared<bool> (false);
    // A message posted now is handled after those already waiting, so the picture is taken once
    // the views have done their layout.
    juce::MessageManager::callAsync ([drawn] { *drawn = true; });
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([drawn] { return *drawn; }, 30000));
    EXPECT_TRUE (KTest::KwriteSnapshot (*editor, "lua-script-editor-design").existsAsFile());

    editor->KsetDisplayMode (1);
    // The size is given again because testing mode needs a taller layout, with the console above
    // the script.
    editor->KsetAvailableSize (820, 700);
    editor->KsetConsoleLog ("onConnect called\nsent 12 bytes to 192.168.1.40\n");
    typeAtEnd ("-- edited while testing");
    *drawn = false;
    // The same flag is used a second time, after it was set back to false, to wait for the console
    // text and the typed line.
    juce::MessageManager::callAsync ([drawn] { *drawn = true; });
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([drawn] { return *drawn; }, 30000));
    EXPECT_TRUE (KTest::KwriteSnapshot (*editor, "lua-script-editor-testing").existsAsFile());

    shown.reset();
    editor.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
