#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** One property slot of the inspector's list. When several objects are selected each offers
    its value into the same slot: the slot keeps the first value and records whether more
    than one object offered it, whether all offered the same value, whether any offered it
    read-only, and the choices that all of them have in common. */
class KObjectPropertyAccumulator
{
public:
    KObjectPropertyAccumulator();

    /** Clears the flags and the choices; the value stays but counts as absent. */
    void Kreset();

    /** Offers one object's value; returns true when the slot now holds values of more than
        one object. */
    bool KsetValue (bool readOnly, const juce::var& offered);

    /** Merges one object's choices: the first list is copied, later ones keep only the texts
        they share with it (in the first list's order, with its values). */
    void KmergeChoices (const juce::StringArray& texts, const juce::Array<int>& values);

    int number = 0;
    juce::var value;
    bool set = false;
    bool several = false;
    bool readOnly = false;
    bool same = false;
    bool choicesPresent = false;
    juce::StringArray choiceTexts;
    juce::Array<int> choiceValues;
};

/** The record through which the property inspector and the selected objects exchange
    properties: one slot per property number 0..210. Message thread. */
class KObjectPropertyList
{
public:
    static constexpr int kNumProperties = 211;

    KObjectPropertyList();

    void KsetProperty (int propertyNumber, bool readOnly, const juce::var& value);
    void KmergeChoices (int propertyNumber, const juce::StringArray& texts, const juce::Array<int>& values);
    void KresetProperty (int propertyNumber);
    void KclearProperties();

    const KObjectPropertyAccumulator& operator[] (int propertyNumber) const;

private:
    KObjectPropertyAccumulator& slot (int propertyNumber);

    std::array<KObjectPropertyAccumulator, kNumProperties> slots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KObjectPropertyList)
};
