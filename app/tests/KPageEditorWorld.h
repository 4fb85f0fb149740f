#pragma once

#include "foundation/KLogger.h"
#include "project/KBaseContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/editors/KEditorPropertyPanel.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/editors/KPageSelectionDisplay.h"
#include "ui/widgets/KTreeLeafItem.h"

#include <gtest/gtest.h>

#include <memory>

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

    /** A page panel of this kind under test, in a fresh process state with the core objects and
        the page editors' world; errors are logged to `log`. The end drops the panel. */
    template <typename Panel>
    class KPagePanelTest : public ::testing::Test
    {
    public:
        KScopedProcessStateReset stateReset;
        KScopedCoreObjects coreObjects;
        KLogCapture log { K_LOG_ERROR };
        KPageEditorWorld pageEditors;
        std::unique_ptr<Panel> panel;
        std::unique_ptr<KOnDesktop> shown;

    protected:
        void TearDown() override { dropPanel(); }

        /** The panel and its place on the desktop go; the editors it holds go with it, before
            the container they show. */
        void dropPanel()
        {
            shown.reset();
            panel.reset();
        }

        /** How the panel takes the editors of its container. */
        using EditorsSetter = void (Panel::*) (KBaseObject*, juce::OwnedArray<KBaseObject>&, KBaseContainer*);

        /** Shows a new panel on the desktop with the editors `container` makes for it, handed
            over by `setEditors`, and waits for the page list's rows. The container must ask for
            the panel of `layoutCode`. */
        void showPagePanel (KBaseContainer& container, int layoutCode, EditorsSetter setEditors)
        {
            dropPanel();
            int type = -1;
            juce::OwnedArray<KBaseObject> editors;
            ASSERT_TRUE (container.KcreateObjectEditor (nullptr, type, editors));
            EXPECT_EQ (layoutCode, type);
            panel = std::make_unique<Panel> (nullptr);
            panel->setSize (900, 600);
            panel->KsetPanelBounds (0, 0, 900, 600);
            ((*panel).*setEditors) (nullptr, editors, &container);
            shown = std::make_unique<KOnDesktop> (*panel);
            EXPECT_TRUE (KPageEditorWorld::KwaitForRows (panel->KgetPageList()));
        }
    };
}
