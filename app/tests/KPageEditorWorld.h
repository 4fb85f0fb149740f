#pragma once

#include "tests/support/KNetTestSupport.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/editors/KEditorPropertyPanel.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/editors/KPageSelectionDisplay.h"
#include "ui/widgets/KTreeLeafItem.h"

namespace KTest
{
    /** What the page editors need while a test lives: the canvas images, the view and editor
        constructors and a property panel that shows nothing. Made after the process-state
        reset; its end drops the property panel and the cached dialogs the test opened. */
    class KPageEditorWorld : public KEditorPropertyPanel
    {
    public:
        KPageEditorWorld()
        {
            KcreateCanvasResources();
            KCanvasViews::KregisterConstructors();
            KEditors::KregisterConstructors();
            KEditorPanels::KsetPropertyPanel (this);
        }

        ~KPageEditorWorld() override
        {
            KBaseDialog::KreleaseCachedDialogs();
            KEditorPanels::KsetPropertyPanel (nullptr);
        }

        /** Waits on the message loop until the list's tree has laid out all its rows; false
            when it never did. */
        static bool KwaitForRows (KPageSelectionDisplay& list)
        {
            auto& tree = list.KgetTreeView();
            return KpumpMessagesUntil ([&tree] {
                auto* content = tree.getViewport()->getViewedComponent();
                // Each shown row has its own component once the tree has laid itself out.
                return content != nullptr && content->getHeight() >= tree.getNumRowsInTree() * KTreeLeafItem::kItemHeight
                    && content->getNumChildComponents() >= tree.getNumRowsInTree();
            });
        }

        void KshowObjectProperties (KUndoableContainer*, bool, bool, const juce::Array<KBaseObject*>&) override {}
        void KsetPaletteMode (int) override {}

        JUCE_DECLARE_NON_COPYABLE (KPageEditorWorld)
    };
}
