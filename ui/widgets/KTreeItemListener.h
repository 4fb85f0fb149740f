#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KTreeLeafItem;

/** Receives what the user does with the items of a palette or page tree. A tag is whatever
    the tree's owner stored in the leaf: often a pointer to a definition, preset or page, so
    it is pointer-sized. Message thread. */
class KTreeItemListener
{
public:
    virtual ~KTreeItemListener() = default;

    /** A leaf with double-click notification was double-clicked. */
    virtual void KtreeItemDoubleClicked (KTreeLeafItem* item, juce::TreeView* treeView, juce::pointer_sized_int tag) = 0;

    /** A leaf became selected. */
    virtual void KtreeItemSelected (juce::TreeView* treeView, juce::pointer_sized_int tag) = 0;

    /** A page leaf was dropped on a branch that accepts drops, at the insert index. */
    virtual void KtreeItemDropped (int insertIndex, juce::pointer_sized_int tag) = 0;
};
