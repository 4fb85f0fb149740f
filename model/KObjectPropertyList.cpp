/*
 * Lets several selected objects offer properties into numbered slots, each of which folds the
 * offers into one result. KObjectPropertyList picks the slot and KObjectPropertyAccumulator does
 * the folding. Slots hold state between calls, so they need a reset before a new selection is
 * collected.
 */
#include "model/KObjectPropertyList.h"

KObjectPropertyAccumulator::KObjectPropertyAccumulator()
{
    Kreset();
}

void KObjectPropertyAccumulator::Kreset()
{
    set = several = readOnly = same = choicesPresent = false;
    choiceTexts.clearQuick();
    choiceTexts.minimiseStorageOverheads();
    choiceValues.clear();
}

bool KObjectPropertyAccumulator::KsetValue (bool offeredReadOnly, const juce::var& offered)
{
    if (offeredReadOnly)
        readOnly = true;

    if (set)
    {
        several = true;
        // Each offer is compared with the first value, and type counts: int 1 and double 1.0
        // differ. Offers 1, 2, 1 leave same false.
        if (! value.equalsWithSameType (offered))
            same = false;
    }
    else
    {
        value = offered;
        set = true;
        same = true;
    }

    return several;
}

void KObjectPropertyAccumulator::KmergeChoices (const juce::StringArray& texts, const juce::Array<int>& values)
{
    // The flag is tested, not the list's size, so a list whose common choices ran out stays empty
    // instead of adopting the next one.
    if (! choicesPresent)
    {
        choicesPresent = true;
        choiceTexts = texts;
        choiceValues = values;
        return;
    }

    juce::StringArray keptTexts;
    juce::Array<int> keptValues;

    for (int i = 0; i < choiceTexts.size(); ++i)
    {
        if (texts.contains (choiceTexts[i]))
        {
            keptTexts.add (choiceTexts[i]);
            // Texts without a matching value get 0: with values {5}, the text at index 1 is kept
            // with 0.
            keptValues.add (i < choiceValues.size() ? choiceValues[i] : 0);
        }
    }

    choiceTexts = std::move (keptTexts);
    choiceValues = std::move (keptValues);
}

KObjectPropertyList::KObjectPropertyList()
{
    for (int i = 0; i < kNumProperties; ++i)
        slots[(size_t) i].number = i;
}

KObjectPropertyAccumulator& KObjectPropertyList::slot (int propertyNumber)
{
    jassert (propertyNumber >= 0 && propertyNumber < kNumProperties); // property numbers come from the property table
    // Without assertions, a bad number lands in an end slot: 300 gives 210.
    return slots[(size_t) juce::jlimit (0, kNumProperties - 1, propertyNumber)];
}

const KObjectPropertyAccumulator& KObjectPropertyList::operator[] (int propertyNumber) const
{
    return const_cast<KObjectPropertyList&> (*this).slot (propertyNumber);
}

void KObjectPropertyList::KsetProperty (int propertyNumber, bool readOnly, const juce::var& value)
{
    slot (propertyNumber).KsetValue (readOnly, value);
}

void KObjectPropertyList::KmergeChoices (int propertyNumber, const juce::StringArray& texts, const juce::Array<int>& values)
{
    slot (propertyNumber).KmergeChoices (texts, values);
}

void KObjectPropertyList::KresetProperty (int propertyNumber)
{
    slot (propertyNumber).Kreset();
}

void KObjectPropertyList::KclearProperties()
{
    for (auto& s : slots)
        s.Kreset();
}
