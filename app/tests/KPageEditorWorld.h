#pragma once

#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/editors/KEditorPropertyPanel.h"
#include "ui/editors/KEditorRegistration.h"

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

        void KshowObjectProperties (KUndoableContainer*, bool, bool, const juce::Array<KBaseObject*>&) override {}
        void KsetPaletteMode (int) override {}

        JUCE_DECLARE_NON_COPYABLE (KPageEditorWorld)
    };
}
