#pragma once

#include "foundation/KListenerList.h"
#include "ui/widgets/KTreeItemListener.h"

/** An entry of a palette or page tree: drawn as its text (grey while inactive), with a
    localised tooltip; it can be dragged (its drag kind and tag travel as a KDragAndDropData,
    kind 0 while inactive), selected and double-clicked, each reported to its listeners with
    its tag. Owned by its tree view or parent item. Message thread only. */
class KTreeLeafItem : public juce::TreeViewItem
{
public:
    static constexpr int kItemHeight = 16;
    static constexpr juce::uint32 kSelectedFillColour = 0x4c0000ff;
    static constexpr int kDragAutoRepeatMs = 50;

    /** dragKind: what a drag of the leaf carries (10 pages, 14 palette entries);
        tooltipIndex: the row of the tooltip text. */
    KTreeLeafItem (int dragKind, int tooltipIndex);
    ~KTreeLeafItem() override = default;

    void KsetText (const juce::String& newText) { text = newText; }
    const juce::String& KgetText() const noexcept { return text; }

    /** A further text that a search finds the leaf by, besides the text it shows: a palette
        keeps its search copies under their codes, and the user searches by what the tree shows. */
    void KsetAlsoFoundBy (const juce::String& otherText) { alsoFoundBy = otherText; }

    /** Whether the text it shows, or the further text, contains the search text (ignoring case). */
    bool KisFoundBy (const juce::String& searchText) const;

    /** What the leaf stands for, handed back with every report and drag (not owned). */
    void KsetTag (juce::pointer_sized_int newTag) noexcept { tag = newTag; }
    juce::pointer_sized_int KgetTag() const noexcept { return tag; }

    void KsetTooltipIndex (int index) noexcept { tooltipIndex = index; }
    void KsetActive (bool isActive) noexcept { active = isActive; }
    bool KisActive() const noexcept { return active; }
    void KsetDoubleClickNotify (bool shouldNotify) noexcept { doubleClickNotify = shouldNotify; }
    bool KisDoubleClickNotify() const noexcept { return doubleClickNotify; }
    void KsetColours (juce::Colour newTextColour, juce::Colour newInactiveColour);

    /** Appends the listener (not owned); null and one already present are ignored. */
    void KaddListener (KTreeItemListener* listener) { listeners.Kadd (listener); }
    void KremoveListener (KTreeItemListener* listener) { listeners.Kremove (listener); }

    bool mightContainSubItems() override { return false; }
    int getItemWidth() const override { return -1; }
    int getItemHeight() const override { return kItemHeight; }
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemDoubleClicked (const juce::MouseEvent& e) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::String getTooltip() override;
    juce::var getDragSourceDescription() override;

private:
    juce::String text;
    juce::String alsoFoundBy;
    juce::Colour textColour { 0xffffffff };
    juce::Colour inactiveColour { 0xff808080 };
    int tooltipIndex;
    juce::pointer_sized_int tag = 0;
    bool active = true;
    bool doubleClickNotify = false;
    const int dragKind;
    KListenerList<KTreeItemListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTreeLeafItem)
};
