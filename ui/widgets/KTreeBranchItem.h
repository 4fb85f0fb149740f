#pragma once

#include "foundation/KListenerList.h"
#include "ui/widgets/KTreeItemListener.h"

#include <array>

/** Text colours of the branch headings, one per level 0..3; opaque black at start.
    Message thread only. */
extern std::array<juce::Colour, 4> gTreeLevelColours;

/** A heading of a palette or page tree, drawn in its level's colour and size. Once it
    accepts drops, a page leaf (drag kind 10) dropped on it is reported to its listeners with
    the page's tag. Owned by its tree view or parent item. Message thread only. */
class KTreeBranchItem : public juce::TreeViewItem
{
public:
    static constexpr int kItemHeight = 18;
    static constexpr int kNumLevels = 4;
    static constexpr juce::int32 kDragKindPage = 10;

    KTreeBranchItem() = default;
    ~KTreeBranchItem() override = default;

    void KsetText (const juce::String& newText) { text = newText; }
    const juce::String& KgetText() const noexcept { return text; }

    /** The heading level 0..3; another level is taken as the nearest of them. */
    void KsetLevel (int newLevel) noexcept;
    int KgetLevel() const noexcept { return level; }

    /** From now on the branch accepts dropped pages. */
    void KsetAcceptsDrops() noexcept { acceptsDrops = true; }

    void KaddListener (KTreeItemListener* listener) { listeners.Kadd (listener); }

    /** Sets the heading colour of a level 0..3 for every branch; another level is logged as an
        error and changes nothing. */
    static void KsetTextColour (int level, juce::Colour colour);

    /** Puts the four heading colours back to black. */
    static void KresetTextColours();

    bool mightContainSubItems() override { return true; }
    int getItemWidth() const override { return -1; }
    int getItemHeight() const override { return kItemHeight; }
    void paintItem (juce::Graphics& g, int width, int height) override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex) override;

private:
    juce::String text;
    int level = 0;
    bool acceptsDrops = false;
    KListenerList<KTreeItemListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTreeBranchItem)
};
