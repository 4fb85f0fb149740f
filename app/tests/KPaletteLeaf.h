#pragma once

#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace KTest
{
    /** Opens the branches above a palette leaf and scrolls its tree until the leaf's row is
        in sight, as a person does before dragging it; false when the tree never placed it
        there. Message thread. */
    inline bool KshowPaletteLeaf (juce::TreeView& tree, juce::TreeViewItem& leaf)
    {
        for (auto* parent = leaf.getParentItem(); parent != nullptr; parent = parent->getParentItem())
            parent->setOpen (true);
        KdeliverMessages();
        tree.scrollToKeepItemVisible (&leaf);
        // The tree places its rows on the message loop.
        return KpumpMessagesUntil ([&tree, &leaf]
        {
            const auto centre = leaf.getItemPosition (true).getCentre();
            return tree.getLocalBounds().contains (centre) && tree.getItemAt (centre.y) == &leaf;
        });
    }
}
