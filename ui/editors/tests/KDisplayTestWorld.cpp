/*
 * Builds a schematic of module models, links them and shows them in a display whose views can be
 * looked up by model. The constructor puts the definition and the object constructors in place
 * first, because add makes its modules through the object factory. A test adds and links its
 * modules, then calls open, which makes the display and has it create the views.
 */
#include "ui/editors/tests/KDisplayTestWorld.h"

#include "model/KSizableComponent.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KGUIIO.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace KDisplayTest
{
    namespace
    {
        // The ID has to equal kDisplayModule, the number add hands to the factory.
        const char* const displayModuleDefinition = R"(
<DEFINITION ID="21" NAME="GAIN__0" DRAG_TYPE="KelvanDSPTreeItem">
  <IO G_1_T_0_IN="1" G_1_T_0_IN_0="In" G_2_T_0_OUT="1" G_2_T_0_OUT_0="Out"/>
</DEFINITION>)";
    }

    std::vector<std::unique_ptr<KTest::KScopedConstructor>> KstandInModuleViews()
    {
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> standIns;
        for (const char* name : { "KGUIDSPModuleComponent", "KGUIDSPIOModuleComponent", "KDeviceGUIComponent", "KCalvoriaDeviceGUIComponent",
                                  "KPembraDSPDeviceGUIComponent", "KPembraControlDeviceGUIComponent", "KPembraDeviceGUIComponent",
                                  "KGUICTLModuleComponent", "KGUISystemComponent" })
            standIns.push_back (std::make_unique<KTest::KScopedConstructor> (name, [] (void* extra) -> std::unique_ptr<KBaseObject>
            {
                auto* model = dynamic_cast<KComponent*> (static_cast<KBaseObject*> (extra));
                // A module narrower than 100 becomes 120 wide and at least 60 high, at the same
                // position: 80 x 60 turns into 120 x 60, 80 x 90 into 120 x 90. One that is 100
                // wide or more keeps its size.
                if (auto* sizable = dynamic_cast<KSizableComponent*> (model); sizable != nullptr && sizable->KgetWidth() < 100)
                    sizable->KsetComponentSizeAndPosition (sizable->KgetX(), sizable->KgetY(), 120, std::max (60, sizable->KgetHeight()));
                return std::make_unique<KGUIModuleConnectivityComponent> (model);
            }));
        return standIns;
    }

    World::World()
    {
        KcreateCanvasResources();
        KCanvasViews::KregisterConstructors();
        definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (displayModuleDefinition)));
        constructors.push_back (std::make_unique<KTest::KScopedConstructor> ("KDSPCompilableComponent", [] (void*)
        {
            return std::make_unique<DisplayModule>();
        }));
        // The module view kind is not built yet: its connectivity base stands in.
        constructors.push_back (std::make_unique<KTest::KScopedConstructor> ("KGUIDSPModuleComponent", [] (void* extra)
        {
            auto* model = dynamic_cast<KComponent*> (static_cast<KBaseObject*> (extra));
            return std::make_unique<KGUIModuleConnectivityComponent> (model);
        }));

        schematic.KobjectInitialize();
        schematic.KsetContainerSize (640, 400);
    }

    World::~World()
    {
        // The listener member is declared after the display and would be destroyed before it, so
        // the display, which has it registered, is let go here by hand.
        display.reset();
        schematic.KremoveAllChildren();
        schematic.KclearUndoBuffer();
    }

    DisplayModule* World::add (int inputs, int outputs, int x, int y)
    {
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (kDisplayModule, &schematic, nullptr));
        auto* module = dynamic_cast<DisplayModule*> (made.get());
        EXPECT_NE (nullptr, module);
        if (module == nullptr)
            return nullptr;

        // Up to here made owns the object, so a failed cast deletes it on return; from here on it
        // is handed to the schematic.
        made.release();
        module->KsetNumInputs (inputs);
        module->KsetNumOutputs (outputs);
        EXPECT_TRUE (module->KreConstructIOPointsFromDefinition());
        module->KsetComponentSizeAndPosition (x, y, 80, 60);
        schematic.KaddChild (module);
        module->KsetOwnerComponent (&schematic);
        return module;
    }

    bool World::link (DisplayModule* from, int output, DisplayModule* to, int input)
    {
        auto* point = from->KgetOutputPoint (output);
        // False when the output point does not exist or no link comes back. The ends are named by
        // component ID and point index, not by pointer.
        return point != nullptr && point->KcreateNewOutputLink (from->KgetComponentID(), output, to->KgetComponentID(), input) != nullptr;
    }

    KSelectableDisplay& World::open (bool asEditor)
    {
        if (asEditor)
            display = std::make_unique<KBaseEditor> (&schematic);
        else
            display = std::make_unique<KSelectableDisplay> (&schematic);
        display->setSize (schematic.KgetContainerWidth(), schematic.KgetContainerHeight());
        // Registered before the views are made, so whatever the display tells while making them is
        // recorded as well.
        display->KaddSelectableDisplayListener (&listener);
        display->KinstantiateContainerGUIComponent();
        return *display;
    }

    KGUIConnectivityComponent* World::viewOf (const KBaseObject* model) const
    {
        if (display == nullptr)
            return nullptr;
        // Models are compared by address and the first match is returned; children of other kinds
        // are skipped.
        for (int i = 0; i < display->KgetNumChildren(); ++i)
            if (auto* view = dynamic_cast<KGUIConnectivityComponent*> (display->KgetChild (i)); view != nullptr && view->KgetDataModel() == model)
                return view;
        return nullptr;
    }

    int World::countViews() const
    {
        // Counts the display's children whatever their kind, and gives 0 while no display is open.
        return display != nullptr ? display->KgetNumChildren() : 0;
    }
}
