/*
 * Runs the dialog that gives a module parameter's control a name for outside systems, against a
 * tree of project, processor, schematic and module, so an accepted name can be read back from the
 * control and asked for at the device. The fixture builds that tree, hands out controls attached
 * to the module, and binds the dialog to one before a name is entered. KapplyConfiguration stands
 * for Ok, and its result tells whether anything was changed. Refusals are read as the last message
 * the answerer recorded and compared by localized message row. The dialog is a shared instance, so
 * TearDown releases it after each test.
 */
#include "compiler/modules/KDSPModuleComponent.h"
#include "foundation/KLocalizedText.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/controlviews/tests/KControlViewTestWorld.h"
#include "ui/dialogs/KConsole3rdPartyControlConfigDialog.h"

#include <gtest/gtest.h>

namespace
{
    // The second processor of the two-device test holds a module with this same ID, so the number
    // identifies a module only within its own processor.
    constexpr juce::uint16 configModuleComponentID = 4;

    /** A processor ("Stage Rack", device 5) whose schematic holds a real DSP module of the test
        definition, so that names travel the whole chain: module, schematic, device, project
        and back to the module's list. */
    class ThirdPartyConfig : public KControlViewsTest::KControlViewWorld
    {
    protected:
        void SetUp() override
        {
            // Cleared here and again in TearDown, so that a listener left by one test cannot hear
            // the dialog results of the next.
            KUtility::KclearModalDialogResultListeners();
            device = buildDevice ("Stage Rack", KControlViewsTest::kViewDeviceComponentID, module);
            dialog = KConsole3rdPartyControlConfigDialog::KgetInstance();
        }

        void TearDown() override
        {
            // The controls go first, while the module they are attached to and the dialog still
            // exist. The base class teardown runs last.
            controls.clear();
            KBaseDialog::KreleaseCachedDialogs();
            KUtility::KclearModalDialogResultListeners();
            KControlViewsTest::KControlViewWorld::TearDown();
        }

        // Builds the tree from the top but links it before filling it: all parents are set first,
        // then the module moves into the schematic, the schematic into the processor and the
        // processor into the project. The results are plain pointers to objects the tree owns. If
        // the schematic cannot be created the result is null and made keeps its old value.
        KCalvoriaDSPDevice* buildDevice (const juce::String& name, juce::uint16 id, KDSPModuleComponent*& made)
        {
            auto processor = std::make_unique<KCalvoriaDSPDevice>();
            processor->KsetComponentID (id);
            processor->KsetName (name);
            auto schematic = KObjectFactory::KcreateObjectAs<KSchematicContainer> (130005, processor.get(), nullptr);
            EXPECT_NE (nullptr, schematic);
            if (schematic == nullptr)
                return nullptr;
            auto dspModule = std::make_unique<KDSPModuleComponent>();
            dspModule->KsetObjectID (KControlViewsTest::kViewModuleID);
            dspModule->KsetComponentID (configModuleComponentID);
            dspModule->KsetName ("Main EQ");
            // Taken before the move below, after which dspModule is null. The same holds for
            // placed and processor.
            made = dspModule.get();
            dspModule->KsetParent (schematic.get());
            schematic->KsetParent (processor.get());
            processor->KsetParent (&project);
            schematic->KaddChild (std::move (dspModule));
            processor->KaddChild (std::move (schematic));
            auto* placed = processor.get();
            project.KaddChild (processor.release());
            return placed;
        }

        /** A control of one parameter of the module (channel as given), attached offline. */
        KControlBaseComponent& control (juce::uint8 parameter, juce::uint8 channel = 0, KDSPModuleComponent* to = nullptr,
                                        int dspType = KDSPKelvanParameterID::kDSPTypeNumeric)
        {
            // The list stores pointers, so a reference returned earlier stays valid while the list
            // grows; the limit test keeps its first control through some hundred further calls.
            controls.push_back (KmakeControl (parameter, channel, dspType));
            controls.back()->KattachToModule (to != nullptr ? to : module);
            return *controls.back();
        }

        KConsole3rdPartyControlConfigScreen& screen() { return dialog->KgetScreen(); }

        /** Binds the dialog, types the name and presses Ok. */
        bool nameControl (KControlBaseComponent& target, const juce::String& text)
        {
            // Binding comes before typing, because Ok applies the editor's text to the control
            // bound last. The false below keeps the editor from telling its listeners, so the
            // typing checks stay out and the checks made on Ok decide.
            dialog->KactivateDialog (&target);
            screen().KgetNameEditor().setText (text, false);
            return KConsole3rdPartyControlConfigScreen::KapplyConfiguration();
        }

        static juce::String nameOf (KControlBaseComponent& target)
        {
            juce::String text;
            target.KgetThirdPartyControlName (text);
            return text;
        }

        juce::String lastMessage() const
        {
            // With nothing asked yet the result is an empty string, which keeps back() from being
            // called on an empty list.
            return answerer.KgetRequests().empty() ? juce::String() : answerer.KgetRequests().back().message;
        }

        // Neither module nor device is owned here; both live in the tree under the project.
        KDSPModuleComponent* module = nullptr;
        KCalvoriaDSPDevice* device = nullptr;
        KConsole3rdPartyControlConfigDialog* dialog = nullptr;
        std::vector<std::unique_ptr<KControlBaseComponent>> controls;
    };
}

// Create, rename, clear to remove: each through Ok, each reaching the module's list.
TEST_F (ThirdPartyConfig, OkCreatesRenamesAndRemovesTheName)
{
    ASSERT_NE (nullptr, device);
    auto& input = control (KControlViewsTest::kInput);

    dialog->KactivateDialog (&input);
    EXPECT_EQ ("", screen().KgetNameEditor().getText());
    // Empty text equals the stored state, so false means "nothing to do" here and no message
    // appears. Repeating Stage_Input further down is the same case.
    EXPECT_FALSE (KConsole3rdPartyControlConfigScreen::KapplyConfiguration()) << "an empty name on a control without one";
    EXPECT_TRUE (answerer.KgetRequests().empty());

    EXPECT_TRUE (nameControl (input, "Stage_Input"));
    EXPECT_EQ ("Stage_Input", nameOf (input));
    EXPECT_EQ ("Stage_Input", screen().KgetStoredName());
    EXPECT_FALSE (KConsole3rdPartyControlConfigScreen::KapplyConfiguration()) << "a second Ok without a change";

    EXPECT_TRUE (nameControl (input, "Lobby_Input"));
    EXPECT_EQ ("Lobby_Input", nameOf (input));
    // A rename must also release the old name on the device, or Stage_Input could not be given to
    // another control.
    EXPECT_FALSE (device->KisThirdPartyControlNameFree ("Lobby_Input"));
    EXPECT_TRUE (device->KisThirdPartyControlNameFree ("Stage_Input"));

    // Empty text on a named control is a real change, the removal, and so returns true, unlike the
    // first Ok of this test.
    EXPECT_TRUE (nameControl (input, ""));
    EXPECT_FALSE (input.KhasThirdPartyControlName()) << "the view then offers Create";
    EXPECT_EQ ("", screen().KgetStoredName());
    EXPECT_TRUE (answerer.KgetRequests().empty());
}

TEST_F (ThirdPartyConfig, FieldsShowWhatAnOutsideSystemSees)
{
    auto& input = control (KControlViewsTest::kInput);
    dialog->KactivateDialog (&input);
    using Field = KConsole3rdPartyControlConfigScreen;
    EXPECT_EQ ("Boolean", screen().KgetFieldText (Field::kDataTypeField));
    EXPECT_EQ ("Read and Write", screen().KgetFieldText (Field::kCapabilityField));
    EXPECT_EQ ("8", screen().KgetFieldText (Field::kRawMaxField));
    EXPECT_EQ ("0", screen().KgetFieldText (Field::kRawMinField));
    // The raw maximum 8 is turned into text by the control itself, so the field must follow the
    // control's own formatting.
    EXPECT_EQ (input.KgetControlValueText (8), screen().KgetFieldText (Field::kControlMaxField));
    EXPECT_EQ ("No", screen().KgetFieldText (Field::kToggleField));
    EXPECT_EQ ("No", screen().KgetFieldText (Field::kIncrementField));
    EXPECT_EQ (325, screen().getHeight());

    // With no control bound the field has to be empty instead of keeping the last control's value.
    KConsole3rdPartyControlConfigScreen::KsetControl (nullptr);
    EXPECT_EQ ("", screen().KgetFieldText (Field::kDataTypeField));
}

// Typing checks characters and length at once; Return checks the device's names.
TEST_F (ThirdPartyConfig, TypingAndReturnFollowTheNameRules)
{
    auto& input = control (KControlViewsTest::kInput);
    // Takes the name on this device first, so that Return further down meets a duplicate.
    ASSERT_TRUE (nameControl (input, "Stage_Input"));
    auto& level = control (KControlViewsTest::kLevel);
    dialog->KactivateDialog (&level);
    auto& editor = screen().KgetNameEditor();

    // The suffix lists the refused characters after the message text. For a"= the quote is typed
    // first, yet the message names the equals sign first. Excess length has no suffix.
    struct { const char* what; juce::String typed; int messageRow; juce::String suffix; } cases[] = {
        { "space", "Main Level", 154, " " },
        { "equals and quote", "a\"=", 154, "=\"" },
        { "33 characters", juce::String::repeatedString ("m", 33), 280, {} },
    };
    for (const auto& c : cases)
    {
        // The editor tells its listeners through the message loop.
        const auto before = answerer.KgetRequests().size();
        editor.setText (c.typed, true);
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return answerer.KgetRequests().size() > before; })) << c.what;
        EXPECT_EQ (KUtility::KgetLocalizedMessageText (c.messageRow) + c.suffix, lastMessage()) << c.what;
        EXPECT_EQ ("", editor.getText()) << c.what;
    }

    const auto asked = answerer.KgetRequests().size();
    editor.setText (juce::String::repeatedString ("m", 32), true);
    // The condition never holds, so the pump runs its whole span and a late refusal would still
    // show in the count below.
    KTest::KpumpMessagesUntil ([] { return false; }, 200);
    EXPECT_EQ (asked, answerer.KgetRequests().size()) << "32 characters";
    EXPECT_EQ (32, editor.getText().length());

    // Set without telling the listeners, so the message can only come from Return.
    editor.setText ("Stage_Input", false);
    screen().textEditorReturnKeyPressed (editor);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (155), lastMessage());
    EXPECT_EQ ("", editor.getText());

    // Main_Level is free on this device, so the empty editor comes from Escape and not from a
    // refusal.
    editor.setText ("Main_Level", false);
    screen().textEditorEscapeKeyPressed (editor);
    EXPECT_EQ ("", editor.getText());
}

// Return with a free name acts as Ok and ends the dialog with 1; a name used only on another
// device is free.
TEST_F (ThirdPartyConfig, ReturnWithAFreeNameClosesWithOne)
{
    KDSPModuleComponent* otherModule = nullptr;
    auto* other = buildDevice ("Foyer Rack", 6, otherModule);
    ASSERT_NE (nullptr, other);
    ASSERT_TRUE (nameControl (control (KControlViewsTest::kInput, 0, otherModule), "Shared_Name"));

    auto& input = control (KControlViewsTest::kInput);
    dialog->KactivateDialog (&input);
    // The returned text joins the number passed in and the dialog's result: 2 and 1 give R:2=1.
    const auto heard = KTest::KrunDialogInWindow (*dialog, KUtility::KgetLocalizedText (477), 2, [&]
    {
        auto& editor = screen().KgetNameEditor();
        editor.setText ("Shared_Name", false);
        // A failing ASSERT leaves only this lambda, not the whole test.
        ASSERT_TRUE (KTest::KtakeFocus (editor));
        KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::returnKey));
    });
    EXPECT_EQ ("R:2=1", heard);
    EXPECT_EQ ("Shared_Name", nameOf (input));
}

TEST_F (ThirdPartyConfig, CancelAndClosingEndWithZero)
{
    auto& input = control (KControlViewsTest::kInput);
    dialog->KactivateDialog (&input);
    EXPECT_EQ ("R:3=0", KTest::KrunDialogInWindow (*dialog, "Config", 3, [&]
    {
        KTest::Kclick (dialog->KgetCancelButton(), dialog->KgetCancelButton().getLocalBounds().getCentre());
    }));
    // The same dialog runs a second time, so the first Cancel must leave it usable. Closing the
    // window counts as Cancel.
    EXPECT_EQ ("R:3=0", KTest::KrunDialogInWindow (*dialog, "Config", 3, [&] { KTest::KcloseWindow (*dialog); }));
    EXPECT_FALSE (input.KhasThirdPartyControlName());
}

// A DSP_TYPE 0 parameter allows 100 names per device, others 1000; renaming is never limited.
TEST_F (ThirdPartyConfig, NewNamesStopAtTheDevicesLimit)
{
    // This control takes channel 0 and the loop adds channels 1 to 99, which makes exactly 100
    // names.
    auto& input = control (KControlViewsTest::kInput, 0, nullptr, 0);
    ASSERT_TRUE (nameControl (input, "Name_0"));
    for (int channel = 1; channel < 100; ++channel)
        ASSERT_TRUE (nameControl (control (KControlViewsTest::kLevel, (juce::uint8) channel), "Name_" + juce::String (channel)));
    ASSERT_EQ (100, device->KgetThirdPartyControlCount());

    // Channel 120 is unused, so this would be entry 101. The message carries the limit at its end.
    EXPECT_FALSE (nameControl (control (KControlViewsTest::kLevel, 120, nullptr, 0), "One_Too_Many"));
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (156) + "100", lastMessage());
    EXPECT_EQ ("", screen().KgetNameEditor().getText());

    EXPECT_TRUE (nameControl (input, "Renamed_0"));
    // Another DSP type passes the entry check; then the device's own list decides, and a
    // module of this processor holds 100.
    EXPECT_FALSE (nameControl (control (KControlViewsTest::kLevel, 121, nullptr, KDSPKelvanParameterID::kDSPTypeTargetPath), "Number_101"));
    // Message 152 instead of 156 shows that the device refused and not the entry check.
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (152), lastMessage());
}

// The device refuses: message 152, and the project stays as it was.
TEST_F (ThirdPartyConfig, RefusedNamesLeaveTheDialogOpen)
{
    auto& level = control (KControlViewsTest::kLevel);
    ASSERT_TRUE (nameControl (level, "Main_Level"));
    auto& input = control (KControlViewsTest::kInput);
    // Ok leaves the duplicate to the device and reports 152, whereas Return finds it beforehand
    // and reports 155.
    EXPECT_FALSE (nameControl (input, "Main_Level"));
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (152), lastMessage());
    EXPECT_FALSE (input.KhasThirdPartyControlName());

    auto loose = KmakeControl (KControlViewsTest::kInput);
    EXPECT_FALSE (nameControl (*loose, "Loose_Input")) << "a control without a DSP module";
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (152), lastMessage());
    // Unbinds the local control before it goes out of scope. Ok without a control must then return
    // false.
    KConsole3rdPartyControlConfigScreen::KsetControl (nullptr);
    EXPECT_FALSE (KConsole3rdPartyControlConfigScreen::KapplyConfiguration());
}

TEST_F (ThirdPartyConfig, SnapshotOfANamedControl)
{
    auto& input = control (KControlViewsTest::kInput);
    ASSERT_TRUE (nameControl (input, "Stage_Input"));
    dialog->KactivateDialog (&input);
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (477), true, true, 0);
    auto* window = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (nullptr, window);
    EXPECT_TRUE (KTest::KwriteSnapshot (*window, "thirdparty-config").existsAsFile());
    KTest::Kclick (dialog->KgetCancelButton(), dialog->KgetCancelButton().getLocalBounds().getCentre());
    // The window disappears through the message loop; waiting for it keeps TearDown from releasing
    // a dialog still on screen.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }));
}
