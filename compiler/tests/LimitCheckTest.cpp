/*
 * Pins the verdict of KcheckLimits on a design's MIPs figure and its seven memory percentages.
 * Scripted answers take the place of the user, so a case checks the verdict together with the text
 * that would have been shown. A MIPs figure over the recommended limit asks a question whose
 * answer decides, while one over the hard limit, or memory above 100 percent, shows a warning and
 * fails. A failure sets the result to 2 and replaces the report; a pass leaves both as they were.
 */
#include "compiler/KSchematicLimitCheck.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <gtest/gtest.h>

namespace
{
    const juce::String limitTestMIPSOver = "\nCalculated design required MIPs is over the device maximum MIPs\n\nDesign MIPs is ";
    const juce::String limitTestQuestion = "The MIPs required by this design is above the maximum recommended limit and may result in unexpected performance.\n\n\nDo you still want to proceed?";
    const juce::String limitTestCannotLoad = "The MIPs required by this design is above the maximum recommended limit. Cannot load design into device.";
    const juce::String limitTestFailure = "Design exceed device limit. Please reduce design and try again.";
}

TEST (LimitCheck, MIPSAboveTheHardLimitFailsAndAboveTheRecommendedAsks)
{
    struct Case
    {
        int family;
        bool superUser;
        double mips;
        int answer; // -1: no scripted answer (the negative button)
        bool goesOn;
        juce::String asked;
    };

    // Family 0 asks at 119 and fails at 121; family 1 asks at 129 and fails at 131.5, or at 301
    // for a super user. The failing rows script answer 0 as well, which shows that agreeing cannot
    // rescue a design over the hard limit.
    const Case cases[] = {
        { 0, false, 100.0, -1, true, {} },
        { 0, false, 119.0, 0, true, limitTestQuestion },
        { 0, false, 121.0, 0, false, limitTestMIPSOver + "121%\n\n" + limitTestCannotLoad },
        { 1, false, 129.0, 0, true, limitTestQuestion },
        { 1, false, 129.0, -1, false, limitTestQuestion },
        { 1, false, 131.5, 0, false, limitTestMIPSOver + "131.5%\n\n" + limitTestCannotLoad },
        { 1, true, 131.0, 0, true, limitTestQuestion },
        { 1, true, 301.0, 0, false, limitTestMIPSOver + "301%\n\n" + limitTestCannotLoad },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.family) + " " + juce::String ((int) c.superUser) + " " + juce::String (c.mips));
        KTest::KScopedProcessStateReset stateReset;
        KTest::KScriptedDialogAnswerer dialogs;
        if (c.answer >= 0)
            dialogs.KaddAnswer (c.answer);
        KUtility::KgetSystemSettings().superUser = c.superUser;

        int result = 0;
        // The earlier text tells a report left alone from one that was replaced.
        juce::String report = "earlier\n";
        EXPECT_EQ (c.goesOn, KSchematicLimitCheck::KcheckLimits (c.family, c.mips, {}, result, report));

        if (c.asked.isEmpty())
            EXPECT_TRUE (dialogs.KgetRequests().empty());
        else
        {
            // This has to be an ASSERT, because the next checks index the first request.
            ASSERT_EQ (1u, dialogs.KgetRequests().size());
            EXPECT_EQ (c.asked, dialogs.KgetRequests()[0].message);
            EXPECT_EQ (juce::String (c.asked == limitTestQuestion ? "Please Select" : "Warning Detected."), dialogs.KgetRequests()[0].title);
        }

        EXPECT_EQ (c.goesOn ? 0 : 2, result);
        EXPECT_EQ (c.goesOn ? juce::String ("earlier\n") : limitTestFailure, report);
    }
}

TEST (LimitCheck, AnyMemoryAreaAbove100PercentFailsWithEveryFigure)
{
    KTest::KScriptedDialogAnswerer dialogs;
    KSchematicLimitCheck::MemoryMaxima maxima { 100.0, 0.0, 12.5, 0.0, 0.0, 0.0, 100.0 };

    int result = 0;
    juce::String report;
    EXPECT_TRUE (KSchematicLimitCheck::KcheckLimits (1, 50.0, maxima, result, report)) << "exactly 100 percent fits";
    EXPECT_TRUE (dialogs.KgetRequests().empty());

    // Index 6 is the external memory, the last figure in the message. 100.0001 is over the limit,
    // yet it prints as 100% once cut to six digits.
    maxima[6] = 100.0001;
    EXPECT_FALSE (KSchematicLimitCheck::KcheckLimits (1, 50.0, maxima, result, report));
    ASSERT_EQ (1u, dialogs.KgetRequests().size());
    // Six significant digits, as every figure of the console is shown.
    EXPECT_EQ ("Design memory requirement is higher than device maximum.\n\nDesign memory : Data Mem A 100% : Data Mem B 0% : "
               "Program Mem A 12.5% : Program Mem B 0% : Instruction Mem A 0% : Instruction Mem B 0% : External Mem 100%\n\n"
                   + limitTestCannotLoad,
               dialogs.KgetRequests()[0].message);
    EXPECT_EQ (2, result);
    EXPECT_EQ (limitTestFailure, report);
}
