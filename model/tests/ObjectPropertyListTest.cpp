/*
 * Exercises a list of numbered property slots that merges what several objects offer for the same
 * property. The first offer fixes the kept value and the order of choices; later offers only
 * change the flags or narrow the choices. Each test builds its own list, so the order of calls
 * matters only within a test.
 */
#include "model/KObjectPropertyList.h"

#include <gtest/gtest.h>

TEST (ObjectPropertyList, SlotsKnowTheirNumbersAndStartEmpty)
{
    KObjectPropertyList list;
    for (int i = 0; i < KObjectPropertyList::kNumProperties; ++i)
    {
        EXPECT_EQ (i, list[i].number);
        EXPECT_FALSE (list[i].set);
    }
}

TEST (ObjectPropertyList, OffersFromSeveralObjectsAccumulate)
{
    struct Offer { bool readOnly; juce::var value; };
    struct Case
    {
        const char* name;
        std::vector<Offer> offers;
        juce::var kept;
        bool several, same, readOnly;
    };
    // In "1, 2, 1" the last offer equals the kept 1, yet same stays false: one mismatch is final.
    // Read-only behaves likewise, so a later writable offer does not lift it.
    const Case cases[] = {
        { "one object", { { false, 5 } }, 5, false, true, false },
        { "one read-only object", { { true, "x" } }, "x", false, true, true },
        { "1, 2, 1", { { false, 1 }, { false, 2 }, { false, 1 } }, 1, true, false, false },
        { "all equal", { { false, 3 }, { false, 3 } }, 3, true, true, false },
        { "read-only is sticky", { { true, 1 }, { false, 1 } }, 1, true, true, true },
        { "different types differ", { { false, 1 }, { false, 1.0 } }, 1, true, false, false },
        { "texts compare with case", { { false, "Gain" }, { false, "gain" } }, "Gain", true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KObjectPropertyList list;
        for (const auto& o : c.offers)
            list.KsetProperty (12, o.readOnly, o.value);

        const auto& slot = list[12];
        EXPECT_TRUE (slot.set);
        // Plain var equality treats 1 and 1.0 as equal, so the type has to be compared too.
        EXPECT_TRUE (slot.value.equalsWithSameType (c.kept));
        EXPECT_EQ (c.several, slot.several);
        EXPECT_EQ (c.same, slot.same);
        EXPECT_EQ (c.readOnly, slot.readOnly);
    }
}

TEST (ObjectPropertyList, ResetWithdrawsAPropertyUntilTheNextOffer)
{
    KObjectPropertyList list;
    list.KsetProperty (21, true, "Main");
    list.KsetProperty (21, false, "Other");
    list.KresetProperty (21);

    EXPECT_FALSE (list[21].set);
    EXPECT_FALSE (list[21].several);
    EXPECT_FALSE (list[21].readOnly);

    // After a reset this counts as a first offer, so the value is replaced and several stays
    // false.
    list.KsetProperty (21, false, "Next");
    EXPECT_EQ (juce::var ("Next"), list[21].value);
    EXPECT_FALSE (list[21].several);

    list.KsetProperty (3, false, 1);
    list.KclearProperties();
    for (int i = 0; i < KObjectPropertyList::kNumProperties; ++i)
        EXPECT_FALSE (list[i].set);
}

TEST (ObjectPropertyList, ChoicesAreTheIntersectionInTheFirstOrder)
{
    KObjectPropertyList list;
    list.KmergeChoices (5, { "red", "green", "blue" }, { 1, 2, 3 });
    // Green drops out, and the values 7 and 8 are ignored: red keeps 1 and blue keeps 3.
    list.KmergeChoices (5, { "blue", "red" }, { 7, 8 });

    EXPECT_TRUE (list[5].choicesPresent);
    EXPECT_EQ (juce::StringArray ({ "red", "blue" }), list[5].choiceTexts);
    EXPECT_EQ ((juce::Array<int> { 1, 3 }), list[5].choiceValues);

    list.KmergeChoices (5, { "RED", "blue" }, {});
    EXPECT_EQ (juce::StringArray ({ "blue" }), list[5].choiceTexts);
}

TEST (ObjectPropertyList, MissingChoiceValuesReadAsZero)
{
    KObjectPropertyList list;
    list.KmergeChoices (7, { "a", "b", "c" }, { 9 });
    // The first offer gave c no value, so c reads 0 and does not take over the 1 offered here.
    list.KmergeChoices (7, { "c", "a" }, { 1, 2 });

    EXPECT_EQ (juce::StringArray ({ "a", "c" }), list[7].choiceTexts);
    EXPECT_EQ ((juce::Array<int> { 9, 0 }), list[7].choiceValues);

    list.KresetProperty (7);
    EXPECT_FALSE (list[7].choicesPresent);
    EXPECT_TRUE (list[7].choiceTexts.isEmpty());
}
