/*
 * Checks the Dante general screen, where a device is renamed, identified and soft-reset. The
 * binding flag and the device's capability mask decide which buttons are attached. A rename runs
 * from Modify through the typed name and Return to the name rules, then a question, and on Yes to
 * a request, after which the field is locked again. Answers are queued in the answerer before the
 * click that raises the question, and the dialogs are read back in order and compared with
 * localized texts by number, while device.requests shows what left.
 */
#include "ui/setup/KDanteDeviceSetupGeneralScreen.h"
#include "ui/setup/tests/KDanteScreenTestWorld.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"
#include "tests/support/KSnapshot.h"

// The Dante general screen: what the binding flag and the capability mask offer, the name
// rules of a generalRename, and confirmations that say a request left only when the device took it.

namespace
{
    using DanteGeneral = KDanteScreenTest::KShownScreen<KDanteDeviceSetupGeneralScreen>;
    using KSetupScreenTest::KclickOn;
    using KDanteScreenTest::Kmessage;

    // The answer handed to KaddAnswer for Yes; the tests use 1 for No.
    constexpr int kGeneralYes = 0;

    // Only the parent is compared, not visibility: a button that is not offered has to be detached
    // from the screen, and hiding it would not be enough.
    bool isGeneralChild (juce::Component& parent, juce::Component& child)
    {
        return child.getParentComponent() == &parent;
    }

    /** Modify, the new name typed into the field, Return. */
    void generalRename (KDanteDeviceSetupGeneralScreen& screen, const juce::String& name)
    {
        // The field is disabled until Modify is pressed, so this click has to come first. Return
        // may raise a question, so callers queue their answer before calling this.
        KclickOn (screen.KgetModifyButton());
        KSetupScreenTest::KtypeAndReturn (screen.KgetNameField(), name);
    }
}

TEST (DanteGeneralScreen, TheFlagAndTheCapabilityDecideWhatIsOffered)
{
    // note is the number of the localized text that explains why there is no soft reset, or 0 when
    // the button is offered and no note is shown.
    struct Case { const char* what; bool flag; juce::int32 mask; bool modify, softReset; int note; };
    // Soft reset needs both the flag and the bit of value 2. A mask of 1 lacks the bit and gives
    // note 110. The mask 2 | 4 = 6 has it, but the flag is off, which gives note 109. With
    // neither, note 110 is the one shown.
    const Case cases[] = {
        { "Dante dialog, module resets alone", true, 2, true, true, 0 },
        { "Dante dialog, whole device resets", true, 1, true, false, 110 },
        { "found-interface dialog, module resets alone", false, 2 | 4, false, false, 109 },
        { "found-interface dialog, no capability", false, 0, false, false, 110 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KScopedProcessStateReset stateReset;
        KDanteScreenTest::KDanteDevice device;
        device.capabilityMask = c.mask;
        KDanteConnectionDetailDevice model (&device);
        DanteGeneral s (model, c.flag);

        EXPECT_EQ ("Stage-Left", s.screen.KgetNameField().getText());
        // The field is locked at binding even where the name may be changed; Modify unlocks it,
        // and Cancel is attached only during an edit.
        EXPECT_FALSE (s.screen.KgetNameField().isEnabled());
        EXPECT_EQ (c.modify, isGeneralChild (s.screen, s.screen.KgetModifyButton()));
        EXPECT_EQ (c.modify, s.screen.KisNameChangeable());
        EXPECT_FALSE (isGeneralChild (s.screen, s.screen.KgetCancelButton()));
        EXPECT_TRUE (isGeneralChild (s.screen, s.screen.KgetIdentifyButton()));
        EXPECT_EQ (c.softReset, isGeneralChild (s.screen, s.screen.KgetSoftResetButton()));
        EXPECT_EQ (c.note == 0 ? juce::String() : Kmessage (c.note), s.screen.KgetResetNote());
        EXPECT_EQ (KDanteDeviceSetupGeneralScreen::kBoundHeight, s.screen.getHeight());
    }
}

// Each new name meets the rules in order: the same name, characters outside letters, digits
// and '-', then the generalRename question; only Yes sends it, and the field shows the device's name
// again whenever the name did not leave.
TEST (DanteGeneralScreen, NameRules)
{
    // yes is true in the refused cases too, so their empty request lists are due to the rule and
    // not to a No.
    struct Case
    {
        const char* what;
        juce::String name;
        juce::String refusal;   ///< the warning, empty when the question is reached
        bool yes;
        std::vector<std::string> requests;
    };
    // The refusal is text 102 followed by the offending characters in the order they occur:
    // "Stage_Left.2" gives "_.". An empty name has none and differs from the old one, so it
    // reaches the question. "stage-left" counts as a new name because the comparison respects
    // case.
    const Case cases[] = {
        { "unchanged", "Stage-Left", Kmessage (101), true, {} },
        { "a space", "Stage Left", Kmessage (102) + " ", true, {} },
        { "underscore then full stop", "Stage_Left.2", Kmessage (102) + "_.", true, {} },
        { "empty name reaches the question", "", {}, false, {} },
        { "case-only change reaches the question", "stage-left", {}, true, { "name stage-left" } },
        { "declined", "Stage-Right", {}, false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KScopedProcessStateReset stateReset;
        KTest::KScriptedDialogAnswerer answers;
        KDanteScreenTest::KDanteDevice device;
        KDanteConnectionDetailDevice model (&device);
        DanteGeneral s (model);

        KclickOn (s.screen.KgetModifyButton());
        EXPECT_TRUE (s.screen.KisEditing());
        EXPECT_TRUE (s.screen.KgetNameField().isEnabled());
        EXPECT_TRUE (isGeneralChild (s.screen, s.screen.KgetCancelButton()));
        // The answer must be waiting before Return is typed, since that is what brings up the
        // dialog.
        answers.KaddAnswer (c.yes ? kGeneralYes : 1);
        KSetupScreenTest::KtypeAndReturn (s.screen.KgetNameField(), c.name);

        const auto shown = KDanteScreenTest::KmessagesOf (answers);
        // Exactly one dialog in each case: a refused name is not followed by the question, and a
        // name that was sent is not followed by another message.
        ASSERT_EQ (1, shown.size());
        if (c.refusal.isNotEmpty())
            EXPECT_EQ (c.refusal, shown[0]);
        else
            EXPECT_EQ (Kmessage (99) + "\"Stage-Left\"" + Kmessage (100) + "\"" + c.name + "\"" + Kmessage (36), shown[0]);

        EXPECT_EQ (c.requests, device.requests);
        EXPECT_FALSE (s.screen.KisEditing());
        EXPECT_FALSE (s.screen.KgetNameField().isEnabled());
        EXPECT_FALSE (isGeneralChild (s.screen, s.screen.KgetCancelButton()));
        // A declined "Stage-Right" leaves "Stage-Left" in the field; an accepted "stage-left"
        // stays as typed.
        EXPECT_EQ (c.requests.empty() ? juce::String ("Stage-Left") : c.name, s.screen.KgetNameField().getText());
    }
}

// Rename, identify and soft reset with a device that takes the request and with ones that
// cannot: the success texts only for a request that left, the same plain text otherwise.
TEST (DanteGeneralScreen, ConfirmationsOnlyForRequestsThatLeft)
{
    // refuses has a Dante side that turns requests down, noDanteSide has nowhere to send them, and
    // unmapped gives the model no discovered device at all.
    enum class Device { accepts, refuses, noDanteSide, unmapped };
    struct Case { const char* what; Device device; bool sent; };
    const Case cases[] = {
        { "device takes the requests", Device::accepts, true },
        { "device does not take them", Device::refuses, false },
        { "no Dante side", Device::noDanteSide, false },
        { "no discovered device", Device::unmapped, false },
    };
    const juce::String notSent = KDanteDeviceSetupScreen::KgetNotSentText();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KScopedProcessStateReset stateReset;
        KTest::KScriptedDialogAnswerer answers;
        KDanteScreenTest::KDanteDevice device (nullptr, c.device != Device::noDanteSide);
        device.accepts = c.device != Device::refuses;
        // For unmapped the device object still exists but is not handed to the model, so its
        // request list must stay empty.
        KDanteConnectionDetailDevice model (c.device == Device::unmapped ? nullptr : &device);
        DanteGeneral s (model);

        KclickOn (s.screen.KgetIdentifyButton());
        // A refusing device still records what it was asked, so requests are expected from it
        // although the messages say that nothing was sent.
        const auto danteSide = c.device == Device::accepts || c.device == Device::refuses;
        if (isGeneralChild (s.screen, s.screen.KgetSoftResetButton()))
        {
            // The same button is pressed twice, first answered No and then Yes. That is why
            // question 104 is expected twice but "soft reset" only once among the requests.
            answers.KaddAnswer (1); // No: nothing at all
            KclickOn (s.screen.KgetSoftResetButton());
            answers.KaddAnswer (kGeneralYes);
            KclickOn (s.screen.KgetSoftResetButton());
        }
        answers.KaddAnswer (kGeneralYes);
        generalRename (s.screen, "Stage-Right");

        std::vector<std::string> expectedRequests;
        // The messages are listed in the order of the clicks: the identify result, two reset
        // questions and the reset result, then the rename question. That makes five when the
        // device accepts. A rename that does not leave adds one more, giving six, and without a
        // discovered device the reset part drops out, leaving three.
        juce::StringArray expectedMessages { c.sent ? Kmessage (222) : notSent };
        if (c.device != Device::unmapped)
        {
            expectedMessages.add (Kmessage (104) + "\"Stage-Left\"");
            expectedMessages.add (Kmessage (104) + "\"Stage-Left\"");
            expectedMessages.add (c.sent ? Kmessage (105) : notSent);
        }
        // Without a discovered device the old name is empty, so the question shows an empty pair
        // of quotes in its place.
        expectedMessages.add (Kmessage (99) + "\"" + (c.device == Device::unmapped ? "" : "Stage-Left") + "\"" + Kmessage (100)
                              + "\"Stage-Right\"" + Kmessage (36));
        if (! c.sent)
            expectedMessages.add (notSent);
        if (danteSide)
            expectedRequests = { "identify", "soft reset", "name Stage-Right" };

        EXPECT_EQ (expectedRequests, device.requests);
        EXPECT_EQ (expectedMessages, KDanteScreenTest::KmessagesOf (answers));
        const juce::String expectedName = c.sent ? "Stage-Right" : (c.device == Device::unmapped ? "" : "Stage-Left");
        EXPECT_EQ (expectedName, s.screen.KgetNameField().getText());
        if (c.device == Device::accepts)
        {
            EXPECT_TRUE (KTest::KwriteSnapshot (s.screen, "setup-dante-general").existsAsFile());
        }
    }
}

// Escape and Cancel end an edit without a question and show the device's name again.
TEST (DanteGeneralScreen, EscapeAndCancelEndTheEdit)
{
    KTest::KScopedProcessStateReset stateReset;
    KTest::KScriptedDialogAnswerer answers;
    KDanteScreenTest::KDanteDevice device;
    KDanteConnectionDetailDevice model (&device);
    DanteGeneral s (model);

    KclickOn (s.screen.KgetModifyButton());
    // The false keeps JUCE from sending a text change message, so the typed text is simply there
    // to be thrown away.
    s.screen.KgetNameField().setText ("Typed", false);
    // Asserted, because a key press without focus would not reach the edit and the checks after it
    // would say nothing about Escape.
    ASSERT_TRUE (KTest::KtakeFocus (s.screen.KgetNameField()));
    KTest::KpressKey (s.screen.KgetNameField(), juce::KeyPress (juce::KeyPress::escapeKey));
    KSetupScreenTest::KdrainMessages();
    EXPECT_FALSE (s.screen.KisEditing());
    EXPECT_EQ ("Stage-Left", s.screen.KgetNameField().getText());

    // The second edit starts on the same screen, so it also needs Escape to have left Modify
    // usable.
    KclickOn (s.screen.KgetModifyButton());
    s.screen.KgetNameField().setText ("Typed", false);
    KclickOn (s.screen.KgetCancelButton());
    EXPECT_FALSE (s.screen.KisEditing());
    EXPECT_EQ ("Stage-Left", s.screen.KgetNameField().getText());
    // The button has its normal caption, text 220, again once the edit is over.
    EXPECT_EQ (KUtility::KgetLocalizedText (220), s.screen.KgetModifyButton().getButtonText());
    // No answer was queued in this test: neither way of leaving the edit may ask anything or send
    // a name.
    EXPECT_TRUE (answers.KgetRequests().empty());
    EXPECT_TRUE (device.requests.empty());
}
