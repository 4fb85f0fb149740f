/*
 * Checks how KUniqueName finds, registers and releases names. KgetUniqueName proposes a single
 * step and registers nothing, so a caller repeats it until KhasName reports the name free and only
 * then calls KaddName; registerUniqueName plays that caller. The tests build their own registries,
 * table cases included, so no name carries over from one case to the next.
 */
#include "dsp/KUniqueName.h"
#include "foundation/KLogger.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    // What a container does with a new child's name: step until free, then register.
    juce::String registerUniqueName (KUniqueName& names, juce::String name)
    {
        // One step can land on another taken name, hence a loop: with "Gain_9" and "Gain_10"
        // taken, "Gain_9" steps to "Gain_10" and then to "Gain_11". The check comes first, so a
        // free name is registered as given.
        while (names.KhasName (name))
            name = names.KgetUniqueName (name);
        names.KaddName (name);
        return name;
    }
}

TEST (UniqueName, OneStepRaisesTheTrailingNumberOrAppendsOne)
{
    struct Case { const char* taken; const char* next; };
    // A trailing number is raised only when '-', '_' or a blank stands right before it; otherwise
    // "-1" is appended to the whole name, the empty one included.
    const Case cases[] = {
        { "Gain", "Gain-1" },
        { "Gain-1", "Gain-2" },
        { "Gain_9", "Gain_10" },
        { "Gain 3", "Gain 4" },
        { "Gain 9", "Gain 10" },
        { "Gain_0", "Gain_1" },
        { "Gain-0", "Gain-1" },
        { "Gain_99", "Gain_100" },
        { "Gain3", "Gain3-1" },       // no separator before the number
        { "Gain_007", "Gain_007-1" }, // the character before the 7 is a 0
        { "Gain_00", "Gain_00-1" },
        { "Gain_010", "Gain_010-1" }, // 10 is cut off, leaving "Gain_0"
        { "Gain--5", "Gain--6" },
        { "Gain_", "Gain_-1" },
        { "5", "5-1" },
        { "-5", "-6" },
        { "", "-1" },
        { "Mixer 8x2-12", "Mixer 8x2-13" },
        // numbers longer than any machine integer are raised as text
        { "Gain_99999999999999999999", "Gain_100000000000000000000" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.taken);
        KUniqueName names;
        names.KaddName (c.taken);
        EXPECT_EQ (juce::String (c.next), names.KgetUniqueName (c.taken));
        EXPECT_FALSE (names.KhasName (names.KgetUniqueName (c.taken))); // nothing registered
    }
}

TEST (UniqueName, FreeNameIsReturnedUnchanged)
{
    KUniqueName names;
    names.KaddName ("Gain");
    for (auto* free : { "Gain-1", "Gain 2", "Delay" })
    {
        SCOPED_TRACE (free);
        EXPECT_EQ (juce::String (free), names.KgetUniqueName (free));
    }
}

TEST (UniqueName, NamesDifferingOnlyInLetterCaseCollide)
{
    KUniqueName names;
    names.KaddName ("Gain");

    for (auto* variant : { "Gain", "GAIN", "gain", "gAiN" })
    {
        SCOPED_TRACE (variant);
        EXPECT_TRUE (names.KhasName (variant));
    }
    EXPECT_FALSE (names.KhasName ("Gain "));
    // The proposal keeps the letter case of the name asked for, not that of the registered "Gain".
    EXPECT_EQ ("GAIN-1", names.KgetUniqueName ("GAIN"));

    names.KremoveName ("gAIN");
    EXPECT_FALSE (names.KhasName ("Gain"));
}

TEST (UniqueName, CallerLoopSkipsEveryTakenCandidate)
{
    struct Case { std::vector<const char*> taken; const char* wanted; const char* result; };
    // In the third case "GAIN" steps to "GAIN-1" and "GAIN-2", both taken when case is ignored,
    // and ends at "GAIN-3".
    const Case cases[] = {
        { { "Gain" }, "Gain", "Gain-1" },
        { { "Gain", "Gain-1" }, "Gain", "Gain-2" },
        { { "Gain", "GAIN-1", "gain-2" }, "GAIN", "GAIN-3" },
        { { "Gain_9", "Gain_10" }, "Gain_9", "Gain_11" },
        { { "Gain3", "Gain3-1" }, "Gain3", "Gain3-2" },
        { {}, "Gain", "Gain" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.wanted);
        KUniqueName names;
        for (auto* t : c.taken)
            names.KaddName (t);

        EXPECT_EQ (juce::String (c.result), registerUniqueName (names, c.wanted));
        EXPECT_TRUE (names.KhasName (c.result));
    }
}

TEST (UniqueName, DuplicateAddLogsAndRemoveOfAbsentNameIsHarmless)
{
    KTest::KLogCapture capture (K_LOG_DEBUG);
    KUniqueName names;
    names.KaddName ("Gain");
    names.KremoveName ("Delay");
    EXPECT_TRUE (capture.KgetMessages().isEmpty()) << capture.KgetText();

    // The message quotes the refused spelling, not the one already held.
    names.KaddName ("GAIN");
    EXPECT_EQ (juce::StringArray ("KUniqueName::KaddName: Duplicate name already exists Name=\"GAIN\""),
               capture.KgetMessages());
    EXPECT_TRUE (capture.KgetText().contains ("*ERROR  * KUniqueName::KaddName"));

    // Registered once: one removal frees it.
    names.KremoveName ("Gain");
    EXPECT_FALSE (names.KhasName ("GAIN"));
}
