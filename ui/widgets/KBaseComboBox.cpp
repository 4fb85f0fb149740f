/*
 * Connects a combo box to a typed value, with an extra first entry that stands for objects whose
 * values differ. The base class fills the box, remembers the selected position and translates
 * positions into indices of the stored lists; the derived boxes hold the value and compare it. A
 * setter goes through KstopsTypedSetter and KfindPosition to KselectItem, which changes the box
 * without a report. A user's choice comes back through comboBoxChanged to KselectionChanged, which
 * reports it when it differs from the value or the box is mixed.
 */
#include "ui/widgets/KBaseComboBox.h"

#include "foundation/KColourNames.h"

namespace
{
    // Parallel lists: the text and the ID at the same index make one item.
    struct KComboItemLists
    {
        juce::StringArray texts;
        juce::Array<int> ids;
    };

    // Built on the first construction of a box of the kind and shared by all of them.
    const KComboItemLists& booleanComboItems()
    {
        static const KComboItemLists lists { { "True", "False" }, { 1, 2 } };
        return lists;
    }

    const KComboItemLists& colourComboItems()
    {
        static const KComboItemLists lists = [] {
            KComboItemLists made;
            made.texts = KUtility::KgetColourNames();
            // IDs count from 1, because the framework keeps 0 for no selection and KsetItemList
            // skips items with that ID.
            for (int id = 1; id <= made.texts.size(); ++id)
                made.ids.add (id);
            return made;
        }();
        return lists;
    }
}

KBaseComboBox::KBaseComboBox()
{
    comboBox.addListener (this);
}

KBaseComboBox::~KBaseComboBox()
{
    comboBox.removeListener (this);
}

void KBaseComboBox::KsetEnabled (bool shouldBeEnabled)
{
    comboBox.setEnabled (shouldBeEnabled);
    comboBox.setColour (juce::ComboBox::backgroundColourId,
                        juce::Colour (shouldBeEnabled ? kEnabledBackgroundColour : kDisabledBackgroundColour));
}

void KBaseComboBox::KshowMixedValue()
{
    // Position 0 makes the next real choice count as a change, even when it is the item selected
    // before.
    rememberedSelection = 0;
    comboBox.setSelectedItemIndex (0, juce::sendNotificationAsync);
}

void KBaseComboBox::KsetItemList (const juce::StringArray& texts, const juce::Array<int>& ids)
{
    // The same lists again leave the box and its selection untouched.
    if (texts == itemTexts && ids == itemIDs)
        return;

    // No change message for emptying the box: the box chose nothing.
    comboBox.clear (juce::dontSendNotification);
    itemTexts = texts;
    itemIDs = ids;
    storedIndexOfPosition.clearQuick();

    // The mixed entry takes position 0 and has no stored index. Skipped items shift the later
    // positions: texts A, empty, B with IDs 5, 6, 7 give the stored indices -1, 0, 2, so B is at
    // position 2 but index 2 comes from the third text.
    comboBox.addItem (kMixedValueText, kMixedValueID);
    storedIndexOfPosition.add (-1);
    for (int i = 0; i < itemTexts.size(); ++i)
    {
        const auto id = ids[i]; // 0 beyond the end of the list
        if (itemTexts[i].isEmpty() || id == 0)
            continue;
        comboBox.addItem (itemTexts[i], id);
        storedIndexOfPosition.add (i);
    }

    // The user cannot pick the mixed entry, while KshowMixedValue can still select it from code.
    comboBox.setItemEnabled (kMixedValueID, false);
    comboBox.setSelectedId (0, juce::dontSendNotification);
    rememberedSelection = 0;
}

void KBaseComboBox::KselectItem (int position)
{
    if (KisMixed())
    {
        KshowMixedValue();
        return;
    }

    if (position != rememberedSelection)
    {
        // Remembered before the box changes, so that the asynchronous change message finds the
        // same position in comboBoxChanged and is not reported as a user's choice.
        rememberedSelection = position;
        comboBox.setSelectedItemIndex (position, juce::sendNotificationAsync);
    }
}

void KBaseComboBox::comboBoxChanged (juce::ComboBox* source)
{
    if (source != &comboBox)
        return;

    const int position = comboBox.getSelectedItemIndex();
    if (position != 0 && position != rememberedSelection)
    {
        rememberedSelection = position;
        KselectionChanged (comboBox);
    }
}

int KBaseComboBox::KgetStoredIndexAt (int position) const noexcept
{
    return position >= 1 && position < storedIndexOfPosition.size() ? storedIndexOfPosition.getUnchecked (position) : -1;
}

int KBaseComboBox::KfindPosition (const std::function<bool (int storedIndex)>& matches) const
{
    // Starts after the mixed entry, so a match is always 1 or higher.
    for (int position = 1; position < storedIndexOfPosition.size(); ++position)
        if (matches (storedIndexOfPosition.getUnchecked (position)))
            return position;
    return -1;
}

bool KBaseComboBox::KstopsTypedSetter (bool sameValue)
{
    if (KisMixed())
    {
        KshowMixedValue();
        return true;
    }
    // An equal value may be skipped only while an item is selected. After KshowMixedValue or a new
    // item list the remembered position is 0, and the same value has to be selected again.
    return sameValue && rememberedSelection != 0;
}

void KBaseComboBox::KreportChosenText (juce::String& value, juce::ComboBox& source)
{
    const int index = KgetStoredIndexAt (source.getSelectedItemIndex());
    if (index < 0)
        return;

    const auto text = itemTexts[index];
    if (text == kMixedValueText)
        return;
    // In the mixed state even an equal text is reported, because the other objects may hold
    // something else.
    if (text != value || KisMixed())
    {
        value = text;
        KreportValue (text);
    }
}

//==============================================================================
void KStringComboBox::KsetValue (const juce::String& text)
{
    if (KstopsTypedSetter (text == value))
        return;

    value = text;
    const auto& texts = KgetItemTexts();
    // An unknown text falls back to position 0, the mixed entry.
    KselectItem (juce::jmax (0, KfindPosition ([&texts, &text] (int i) { return texts[i] == text; })));
}

void KStringComboBox::KselectionChanged (juce::ComboBox& source)
{
    KreportChosenText (value, source);
}

//==============================================================================
void KNumberComboBox::KsetValue (juce::int32 number)
{
    if (KstopsTypedSetter (number == value))
        return;

    value = number;
    const auto& ids = KgetItemIDs();
    const int position = KfindPosition ([&ids, number] (int i) { return ids[i] == number; });
    // A number that is not in the list becomes the value, but the box keeps its selection.
    if (position > 0)
        KselectItem (position);
}

void KNumberComboBox::KselectionChanged (juce::ComboBox& source)
{
    const int index = KgetStoredIndexAt (source.getSelectedItemIndex());
    if (index < 0)
        return;

    const juce::int32 number = KgetItemIDs()[index];
    if (number == kMixedValueID)
        return;
    if (number != value || KisMixed())
    {
        value = number;
        KreportValue (number);
    }
}

//==============================================================================
KBooleanComboBox::KBooleanComboBox()
{
    const auto& lists = booleanComboItems();
    KsetItemList (lists.texts, lists.ids);
    // Position 2 is False, after the mixed entry and True.
    KselectItem (2);
}

void KBooleanComboBox::KsetValue (bool flag)
{
    if (KstopsTypedSetter (flag == value))
        return;

    value = flag;
    KselectItem (flag ? 1 : 2);
}

void KBooleanComboBox::KselectionChanged (juce::ComboBox& source)
{
    const int index = KgetStoredIndexAt (source.getSelectedItemIndex());
    if (index < 0)
        return;

    // Stored index 0 is True and 1 is False, the order of booleanComboItems.
    const bool flag = (index == 0);
    if (flag != value || KisMixed())
    {
        value = flag;
        KreportValue (flag);
    }
}

//==============================================================================
KColorComboBox::KColorComboBox()
{
    const auto& lists = colourComboItems();
    KsetItemList (lists.texts, lists.ids);

    // Each colour item carries its swatch as the menu icon.
    for (juce::PopupMenu::MenuItemIterator items (*KgetComboBox().getRootMenu()); items.next();)
    {
        // A reference to the menu's own item, so the image set here stays in the box.
        auto& item = items.getItem();
        if (item.itemID != kMixedValueID)
            item.image = std::make_unique<KColourThumb> (item.text);
    }
}

void KColorComboBox::KsetColourValue (const juce::String& name)
{
    if (KstopsTypedSetter (name == value))
        return;

    value = name;
    const auto& texts = KgetItemTexts();
    // Letter case is ignored in finding the item, while the value keeps the caller's spelling.
    const int position = KfindPosition ([&texts, &name] (int i) { return texts[i].equalsIgnoreCase (name); });
    if (position > 0)
        KselectItem (position);
}

void KColorComboBox::KselectionChanged (juce::ComboBox& source)
{
    KreportChosenText (value, source);
}

KColourThumb::KColourThumb (const juce::String& colourName)
{
    setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 350.0f, 150.0f)));
    // A name the framework does not know is drawn black.
    setFill (juce::Colours::findColourForName (colourName, juce::Colours::black));
}
