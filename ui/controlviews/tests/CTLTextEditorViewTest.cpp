/*
 * Tests the Lua script editor view through real key presses, button clicks and queued dialog
 * answers. makeEditor builds the control, its view and the desktop window in that order, either
 * online or offline. Online, an edit waits in the document until Submit sends it; offline, each
 * edit goes straight into the control's value. Scripts pass between document and control in
 * encoded form, with each carriage return written as a backslash and an r. Load and Save tests
 * queue their answers before the click, then look at the requests the dialogs made.
 */
#include "foundation/KLocalizedText.h"
#include "foundation/KRegularFile.h"
#include "pages/KControlTextBoxComponent.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "ui/controlviews/KGUIControlCTLTextEditorComponent.h"
#include "ui/controlviews/tests/KControlViewTestWorld.h"

#include <unistd.h>

namespace
{
    using KControlViewsTest::kLevel;
    using ScriptView = KGUIControlCTLTextEditorComponent;

    class ScriptEditorView : public KControlViewsTest::KControlViewWorld
    {
    protected:
        void TearDown() override
        {
            // Undoes makeEditor in reverse: the page leaves the desktop, the view goes before the
            // control it was made on, and the world's own teardown comes last.
            shown.reset();
            view.reset();
            model.reset();
            KControlViewWorld::TearDown();
        }

        /** The editor of a script control bound online, or attached offline to the module. */
        ScriptView& makeEditor (bool online)
        {
            model = std::make_unique<KControlCTLTextEditorComponent>();
            model->KobjectInitialize();
            if (online)
            {
                EXPECT_TRUE (KControlViewsTest::KbindOnline (*model, kLevel, 420, 260));
            }
            else
            {
                // Offline the control is given its parameter by hand: the identifier comes first,
                // then the cache and the key set are refreshed, and the module is attached last.
                // The size is the same 420 x 260 as online.
                auto* module = KbuildProjectModule();
                model->KsetParameterKind (KControlBaseComponent::kVendorParameter);
                model->KappendDSPParameterID (KControlViewsTest::KmakeViewIdentifier (kLevel));
                model->KupdateDSPParameterCache();
                model->KrebuildParameterKeySet();
                model->KsetComponentSizeAndPosition (10, 10, 420, 260);
                model->KattachToModule (module);
            }
            page.setSize (460, 300);
            view = KmakeViewOf<ScriptView> (*model, 1);
            view->KobtainDataFromModel();
            shown = std::make_unique<KTest::KOnDesktop> (page);
            return *view;
        }

        // A line feed in keys is typed as the return key, other characters as plain text input. A
        // failed ASSERT here leaves only this helper, and the calling test runs on with the
        // failure recorded.
        void typeKeys (const juce::String& keys)
        {
            auto* editor = view->KgetEditor();
            ASSERT_NE (nullptr, editor);
            ASSERT_TRUE (KTest::KtakeFocus (*editor));
            for (auto c : keys)
                KTest::KpressKey (*editor, c == '\n' ? juce::KeyPress (juce::KeyPress::returnKey)
                                                     : juce::KeyPress (0, juce::ModifierKeys(), c));
        }

        void click (juce::Button& button) { KTest::Kclick (button, button.getLocalBounds().getCentre()); }

        juce::Colour submitColour() { return view->KgetSubmitButton().findColour (juce::TextButton::buttonColourId); }

        juce::File folder() { return temporary.KgetFolder(); }

        std::unique_ptr<KControlCTLTextEditorComponent> model;
        std::unique_ptr<ScriptView> view;
        std::unique_ptr<KTest::KOnDesktop> shown;
        KTest::KTemporaryFolder temporary;
    };
}

// Only the carriage return changes; the line feed stays a real one. The four characters a, CR, LF,
// b become five: a, backslash, r, LF, b.
TEST (ScriptEditorText, CarriageReturnsTravelAsBackslashR)
{
    EXPECT_EQ ("a\\r\nb", ScriptView::KencodeScript ("a\r\nb"));
    EXPECT_EQ ("a\r\nb", ScriptView::KdecodeScript ("a\\r\nb"));
    EXPECT_EQ ("x = 1", ScriptView::KencodeScript ("x = 1"));
}

TEST_F (ScriptEditorView, OnlineAnEditMarksSubmitPinkAndSendsOnlyOnSubmit)
{
    auto& editor = makeEditor (true);
    // The value is given in encoded form, as a device would hold it, and the document below must
    // show a real carriage return.
    model->KsetCurrentValue ("x = 1\\r\ny = 2");
    EXPECT_EQ ("x = 1\r\ny = 2", editor.KgetDocument().getAllContent());
    EXPECT_FALSE (editor.KgetSubmitButton().isEnabled());
    EXPECT_EQ (juce::Colour (ScriptView::kIdleSubmitColour), submitColour());
    EXPECT_TRUE (editor.KgetLoadButton().isVisible());
    // In the 420 x 260 control this leaves 2 pixels at the left, right and bottom (420 - 4 = 416,
    // 37 + 221 = 258) and 37 at the top.
    EXPECT_EQ (juce::Rectangle<int> (2, 37, 416, 221), editor.KgetEditor()->getBounds());

    typeKeys ("z\n");
    EXPECT_TRUE (editor.KisChanged());
    EXPECT_TRUE (editor.KgetSubmitButton().isEnabled());
    EXPECT_EQ (juce::Colour (ScriptView::kChangedSubmitColour), submitColour());
    EXPECT_TRUE (recording.writes.empty()) << "nothing is sent before Submit";

    // The script is taken from the document before the click, so the check holds wherever the
    // caret stood when z was typed.
    const auto script = editor.KgetDocument().getAllContent();
    ASSERT_TRUE (script.contains ("z")) << script;
    click (editor.KgetSubmitButton());
    ASSERT_EQ (1u, recording.writes.size());
    EXPECT_EQ (juce::var (ScriptView::KencodeScript (script)), recording.writes[0].value);
    EXPECT_FALSE (recording.writes[0].value.toString().containsChar ('\r'));
    EXPECT_FALSE (editor.KisChanged());
    EXPECT_FALSE (editor.KgetSubmitButton().isEnabled());
    EXPECT_EQ (juce::Colour (ScriptView::kIdleSubmitColour), submitColour());

    // A second edit is left unsent on purpose, to be overwritten by the value that arrives next.
    // The write count must still be 1 at the end, so the lost edit was never sent.
    typeKeys ("q");
    ASSERT_TRUE (editor.KgetSubmitButton().isEnabled());
    EXPECT_TRUE (KTest::KwriteSnapshot (page, "ScriptEditorView").existsAsFile());
    model->KsetCurrentValue ("from device");
    EXPECT_EQ ("from device", editor.KgetDocument().getAllContent()) << "a value from the device replaces the edit";
    EXPECT_FALSE (editor.KisChanged());
    EXPECT_FALSE (editor.KgetSubmitButton().isEnabled());
    EXPECT_EQ (1u, recording.writes.size());
}

TEST_F (ScriptEditorView, OfflineEveryEditIsStoredAtOnce)
{
    auto& editor = makeEditor (false);
    ASSERT_EQ (0, model->KgetOnlineMode());
    const auto before = editor.KgetDocument().getAllContent();
    typeKeys ("a");
    EXPECT_EQ (before + "a", model->KgetCurrentValue().toString()) << "the whole script, after one key";
    // The return key puts a carriage return into the document, so the stored value must now hold
    // the backslash and r.
    typeKeys ("\nb");
    EXPECT_EQ (ScriptView::KencodeScript (editor.KgetDocument().getAllContent()), model->KgetCurrentValue().toString());
    EXPECT_TRUE (model->KgetCurrentValue().toString().contains ("\\r"));
    EXPECT_FALSE (editor.KgetSubmitButton().isEnabled()) << "Submit stays off offline";
    EXPECT_FALSE (editor.KisChanged());
}

TEST_F (ScriptEditorView, LoadReplacesTheScriptAndAnEmptyFileChangesNothing)
{
    auto& editor = makeEditor (true);
    model->KsetCurrentValue ("old");
    const auto empty = folder().getChildFile ("empty.lua");
    ASSERT_TRUE (empty.create());
    // Answers are queued ahead because the dialog is asked for during the click. Here 0 with a
    // path accepts that file, and -1 further down cancels.
    answerer.KaddAnswer (0, empty.getFullPathName());
    click (editor.KgetLoadButton());
    EXPECT_EQ ("old", editor.KgetDocument().getAllContent());
    EXPECT_FALSE (editor.KisChanged());
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    EXPECT_EQ ("Select Lua Script file", answerer.KgetRequests()[0].title);
    EXPECT_EQ ("*.lua", answerer.KgetRequests()[0].filePatterns);

    const auto script = folder().getChildFile ("mixer.lua");
    ASSERT_TRUE (script.replaceWithText ("print(\"hi\")"));
    answerer.KaddAnswer (0, script.getFullPathName());
    click (editor.KgetLoadButton());
    EXPECT_EQ ("print(\"hi\")", editor.KgetDocument().getAllContent());
    // Loading counts as an edit: the document changes at once, but no write goes out until Submit.
    EXPECT_TRUE (editor.KisChanged()) << "a loaded script waits for Submit online";
    EXPECT_TRUE (recording.writes.empty());
    EXPECT_EQ (folder(), answerer.KgetRequests().back().startFolder) << "the chosen folder is remembered";

    answerer.KaddAnswer (-1);
    click (editor.KgetLoadButton());
    EXPECT_EQ ("print(\"hi\")", editor.KgetDocument().getAllContent()) << "a cancel changes nothing";
}

TEST_F (ScriptEditorView, SaveWritesTheScriptAndAFailedWriteKeepsTheOldFile)
{
    auto& editor = makeEditor (true);
    model->KsetCurrentValue ("a = 1\\r\nb = 2");
    const auto target = folder().getChildFile ("out.lua");
    ASSERT_TRUE (target.replaceWithText ("previous"));

    answerer.KaddAnswer (0, target.getFullPathName());
    // Saving over an existing file takes two answers, the file and then the question whether to
    // replace it.
    answerer.KaddAnswer (0); // replace it
    click (editor.KgetSaveButton());
    ASSERT_EQ (2u, answerer.KgetRequests().size());
    EXPECT_EQ ("Select the Lua Script file to save", answerer.KgetRequests()[0].title);
    EXPECT_EQ (KDialogKind::saveFile, answerer.KgetRequests()[0].kind);
    EXPECT_EQ (KDialogKind::yesNo, answerer.KgetRequests()[1].kind) << "asked before the file is replaced";
    EXPECT_EQ ("a = 1\r\nb = 2", target.loadFileAsString()) << "the document's own line ends";
    // out.lua itself is the one file counted.
    EXPECT_EQ (1, folder().getNumberOfChildFiles (juce::File::findFiles)) << "no temporary file is left";

    // Root ignores the folder permission set below, so the write would succeed. The checks above
    // have already run by then, though the test is reported as skipped.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder";
    model->KsetCurrentValue ("new");
    // A read-only folder lets no new file be made in it, while the old one can still be read for
    // the comparison.
    ASSERT_TRUE (folder().setReadOnly (true));
    answerer.KaddAnswer (0, target.getFullPathName());
    answerer.KaddAnswer (0);
    // This third answer is for the warning. With the two requests of the first save that makes
    // five, and the warning is the one at index 4.
    answerer.KaddAnswer (0);
    click (editor.KgetSaveButton());
    // Made writable again before the checks, so that a failing ASSERT cannot leave a folder that
    // resists deletion.
    folder().setReadOnly (false);
    EXPECT_EQ ("a = 1\r\nb = 2", target.loadFileAsString()) << "a failed write keeps the old file";
    ASSERT_EQ (5u, answerer.KgetRequests().size()) << "the user is told";
    EXPECT_EQ (KDialogKind::warningOkCancel, answerer.KgetRequests()[4].kind);
}

TEST_F (ScriptEditorView, AFailedSaveIsToldInTheInterfaceLanguage)
{
    auto& editor = makeEditor (true);
    model->KsetCurrentValue ("a = 1");
    KUtility::KsetTextLanguage (1);
    // A folder where the file should be: no file can replace it, whoever runs the test.
    const auto target = folder().getChildFile ("out.lua");
    ASSERT_TRUE (target.createDirectory());

    answerer.KaddAnswer (0, target.getFullPathName());
    // This answer goes to the warning: with a folder at the path no replace question is asked, so
    // the save makes two requests instead of three.
    answerer.KaddAnswer (0);
    click (editor.KgetSaveButton());
    ASSERT_EQ (2u, answerer.KgetRequests().size());
    EXPECT_EQ (KDialogKind::warningOkCancel, answerer.KgetRequests()[1].kind);
    // The reason of the file system follows in the message language.
    EXPECT_EQ (KUtility::KgetLocalizedText (1006) + target.getFullPathName() + "\n\n" + KUtility::KgetLocalizedMessageText (KUtility::kMessageFileNotWritable),
               answerer.KgetRequests()[1].message);
    // The comparison above takes its expected text through the same lookup, so it could also hold
    // if the language had not changed. This check fails if the message begins with the English
    // words.
    EXPECT_FALSE (answerer.KgetRequests()[1].message.startsWith ("The script"));
    // The failed save must leave the folder in place.
    EXPECT_TRUE (target.isDirectory());
}
