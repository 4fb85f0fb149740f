#pragma once

#include "app/KSidePanels.h"
#include "definitions/KObjectDefinition.h"
#include "project/KBaseContainer.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/editors/KComponentSelectionDisplay.h"
#include "ui/widgets/KTreeLeafItem.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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

    /** The first palette leaf below the item whose drag passes the test; null when none. */
    inline KTreeLeafItem* KfindPaletteLeaf (juce::TreeViewItem* item, const std::function<bool (const KDragAndDropData&)>& takes)
    {
        if (item == nullptr)
            return nullptr;
        if (auto* leaf = dynamic_cast<KTreeLeafItem*> (item))
        {
            const auto description = leaf->getDragSourceDescription(); // holds the drag data
            const auto* data = KDragAndDropData::KfromDescription (description);
            return data != nullptr && takes (*data) ? leaf : nullptr;
        }
        for (int i = 0; i < item->getNumSubItems(); ++i)
            if (auto* found = KfindPaletteLeaf (item->getSubItem (i), takes))
                return found;
        return nullptr;
    }

    /** The ID of the definition a palette drag carries; 0 when it carries none. */
    inline int KgetDraggedDefinitionID (const KDragAndDropData& data)
    {
        const auto* definition = static_cast<const KObjectDefinition*> (data.dragPayload);
        return definition != nullptr ? definition->KgetID() : 0;
    }

    /** The console's palette tree (the component selection panel must exist). */
    inline juce::TreeView& KgetPaletteTree()
    {
        return KComponentSelectionPanel::KfindInstance()->KgetPalette().KgetTreeView();
    }

    /** Drags the palette leaf onto the editor at the point (the editor's coordinates) through
        the window that shows both, as a person does, and answers what the editor's container
        has more, or null. */
    inline KBaseObject* KdropPaletteLeaf (juce::Component& window, KTreeLeafItem& leaf, KBaseEditor& editor, juce::Point<int> at)
    {
        auto& tree = KgetPaletteTree();
        if (! KshowPaletteLeaf (tree, leaf))
            return nullptr;
        auto* container = editor.KgetBoundContainer();
        const int before = container->KgetNumChildren();
        const auto from = window.getLocalPoint (&tree, leaf.getItemPosition (true).getCentre());
        Kdrag (window, from, window.getLocalPoint (&editor, at), 8);
        auto& palette = KComponentSelectionPanel::KfindInstance()->KgetPalette();
        EXPECT_TRUE (KpumpMessagesUntil ([&palette] { return ! palette.isDragAndDropActive(); }, 20000));
        return container->KgetNumChildren() == before + 1 ? container->KgetChild (before) : nullptr;
    }
}
