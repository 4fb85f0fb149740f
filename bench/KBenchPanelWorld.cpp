/*
 * Runs global set-up steps in a fixed order, object classes first, then the views and last the
 * shared canvas resources, and keeps no state of its own.
 */
#include "bench/KBenchPanelWorld.h"

#include "startup/KCoreObjectRegistration.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/editors/KEditorRegistration.h"

namespace KBench
{
    void KpreparePanelWorld()
    {
        KObjectFactory::KregisterCoreObjects();
        KCanvasViews::KregisterConstructors();
        KControlViews::KregisterConstructors();
        KEditors::KregisterConstructors();
        KcreateCanvasResources();
    }
}
