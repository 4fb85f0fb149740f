#pragma once

#include "ui/widgets/KPropertyInputBox.h"

/** A property box that offers a list of choices. Position 0 always holds the disabled marker
    item "<-->" (ID kMixedValueID); positions from 1 hold the entries of the last lists given
    to KsetItemList that have a text and a non-zero ID. A choice of the user is reported
    through the kind's KselectionChanged; choices made by the box itself are not reported.
    Message thread only. */
class KBaseComboBox : public KPropertyInputBox,
                      public juce::ComboBox::Listener
{
public:
    KBaseComboBox();
    ~KBaseComboBox() override;

    void KsetEnabled (bool shouldBeEnabled) override;
    juce::Component* KgetComponent() override { return &comboBox; }

    /** Selects the marker item (nothing while the box has no items). */
    void KshowMixedValue() override;

    /** Fills the box from the two lists (an ID missing at the end counts as 0); entries with
        an empty text or ID 0 are left out. Giving the lists the box already holds changes
        nothing; other lists clear the selection. */
    void KsetItemList (const juce::StringArray& texts, const juce::Array<int>& ids);

    /** Selects the item at the position (nothing when there is none), unless it is already
        the remembered one; the marker in the mixed state. */
    void KselectItem (int position);

    /** A choice of the user at the position (from 1) that differs from the remembered one. */
    virtual void KselectionChanged (juce::ComboBox& source) = 0;

    juce::ComboBox& KgetComboBox() noexcept { return comboBox; }

    /** The position last selected by the box or the user; 0 after a list change. */
    int KgetRememberedSelection() const noexcept { return rememberedSelection; }

    void comboBoxChanged (juce::ComboBox* source) override;

protected:
    /** The common start of the typed setters: true when the setter stops, because the box
        is mixed (the marker is then shown) or the value is the same and an item is selected. */
    bool KstopsTypedSetter (bool sameValue);

    /** The choice of the boxes whose value is the item's text: the chosen text becomes the
        value and is reported when it differs or the box is mixed; the marker is never reported. */
    void KreportChosenText (juce::String& value, juce::ComboBox& source);

    /** The index into the stored lists of the entry shown at the position, or -1 for the
        marker and for positions that hold no entry. */
    int KgetStoredIndexAt (int position) const noexcept;

    /** The position of the first shown entry that matches, or -1 when none does. */
    int KfindPosition (const std::function<bool (int storedIndex)>& matches) const;

    const juce::StringArray& KgetItemTexts() const noexcept { return itemTexts; }
    const juce::Array<int>& KgetItemIDs() const noexcept { return itemIDs; }

private:
    juce::ComboBox comboBox;
    int rememberedSelection = 0;
    juce::StringArray itemTexts;
    juce::Array<int> itemIDs;

    // Entries without a text or with ID 0 are not shown, so positions and stored indexes
    // part after the first of them; choices are read through this map (position -> index).
    juce::Array<int> storedIndexOfPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBaseComboBox)
};

/** Choices of texts; reports the chosen text as a String. */
class KStringComboBox : public KBaseComboBox
{
public:
    /** Selects the first item with exactly this text, the marker when there is none. */
    void KsetValue (const juce::String& text);

    const juce::String& KgetValue() const noexcept { return value; }

    void KselectionChanged (juce::ComboBox& source) override;

private:
    juce::String value;
};

/** Choices of numbers, the item IDs; reports the chosen number as an int. */
class KNumberComboBox : public KBaseComboBox
{
public:
    /** Selects the first item with this ID; a number no item has leaves the selection. */
    void KsetValue (juce::int32 number);

    juce::int32 KgetValue() const noexcept { return value; }

    void KselectionChanged (juce::ComboBox& source) override;

private:
    juce::int32 value = kMixedValueID;
};

/** "True" (ID 1) and "False" (ID 2); reports a bool. Starts on "False". */
class KBooleanComboBox : public KBaseComboBox
{
public:
    KBooleanComboBox();

    void KsetValue (bool flag);

    bool KgetValue() const noexcept { return value; }

    void KselectionChanged (juce::ComboBox& source) override;

private:
    bool value = false;
};

/** The 140 named colours of the colour-name table, item k with ID k and a swatch of the
    colour as its icon; reports the chosen name as a String. Starts with nothing selected. */
class KColorComboBox : public KBaseComboBox
{
public:
    KColorComboBox();

    /** Selects the first colour whose name equals the name ignoring case; an unknown name
        leaves the selection. */
    void KsetColourValue (const juce::String& name);

    const juce::String& KgetValue() const noexcept { return value; }

    void KselectionChanged (juce::ComboBox& source) override;

private:
    juce::String value;
};

/** The swatch of a colour item: a 350 x 150 rectangle filled with the colour, which the menu
    scales into its icon area. */
class KColourThumb : public juce::DrawableRectangle
{
public:
    /** Filled with the framework's colour of that name, black when it knows none. */
    explicit KColourThumb (const juce::String& colourName);
};
