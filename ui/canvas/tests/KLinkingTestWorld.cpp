/*
 * Sets up a small schematic with an editor for the point and link tests, and drags between its
 * points with simulated mouse events. World::add builds a module model from an installed
 * definition, World::show wraps that model in a view listening to the editor, and World::dragPoint
 * works on the points of such views. Requests from the views reach LinkingEditor, which records
 * each one first and then updates its selection lists or brackets an undo group on the schematic.
 * The selection lists hold plain pointers to views, so they have to follow every change and
 * removal.
 */
#include "ui/canvas/tests/KLinkingTestWorld.h"

#include "tests/support/KNetTestSupport.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"

#include <gtest/gtest.h>

namespace KLinkingTest
{
    namespace
    {
        // The ID is what World::add is called with: 21 here is kAudioModule in the header, and 22
        // and 23 match the other two constants. The two places must be changed together.
        const char* const linkingAudioDefinition = R"(
<DEFINITION ID="21" NAME="AUDIO__0" DRAG_TYPE="KelvanDSPTreeItem">
  <IO G_1_T_0_IN="1" G_1_T_0_IN_0="In" G_2_T_0_OUT="1" G_2_T_0_OUT_0="Out"/>
</DEFINITION>)";

        const char* const linkingLogicDefinition = R"(
<DEFINITION ID="22" NAME="LOGIC__0" DRAG_TYPE="KelvanDSPTreeItem">
  <IO G_1_T_1_IN="1" G_1_T_1_IN_0="In" G_2_T_1_OUT="1" G_2_T_1_OUT_0="Out"/>
</DEFINITION>)";

        const char* const linkingInOutDefinition = R"(
<DEFINITION ID="23" NAME="INOUT__0" DRAG_TYPE="KelvanDSPTreeItem">
  <IO G_0_T_0_INOUT="1" G_0_T_0_INOUT_0="Bus" G_2_T_0_OUT="1" G_2_T_0_OUT_0="Out"/>
</DEFINITION>)";
    }

    LinkingEditor::LinkingEditor (KUndoableContainer& container) : schematic (container)
    {
        // Large enough for the layouts used in the linking tests: a module at (300, 200) measuring
        // 80 by 40 ends at (380, 240).
        setSize (640, 400);
    }

    void LinkingEditor::KguiUndoGroupRequestHandler (bool begin)
    {
        recorder.KguiUndoGroupRequestHandler (begin);
        // Starts and ends have to come in pairs, since what the schematic records between them is
        // undone as one step.
        if (begin)
            schematic.KbeginUndoGroup();
        else
            schematic.KendUndoGroup();
    }

    void LinkingEditor::KguiIOSelectRequestHandler (KGUIComponent* view)
    {
        recorder.KguiIOSelectRequestHandler (view);
        // A press on an already selected point changes nothing, which lets a run of selected
        // points be dragged together.
        if (view == nullptr || view->KisSelected())
            return;
        // The flags are cleared through the list, so this must happen before the list is emptied.
        for (auto* point : selectedPoints)
            point->KsetSelected (false);
        selectedPoints.clearQuick();
        view->KsetSelected (true);
        selectedPoints.add (view);
    }

    void LinkingEditor::KguiIOToggleSelectRequestHandler (KGUIComponent* view)
    {
        recorder.KguiIOToggleSelectRequestHandler (view);
        if (view == nullptr)
            return;
        view->KsetSelected (! view->KisSelected());
        // Asks the view again after the flip, so the list follows the state the view really has.
        if (view->KisSelected())
            selectedPoints.addIfNotAlreadyThere (view);
        else
            selectedPoints.removeAllInstancesOf (view);
    }

    // Changes a link's flag and its list entry together. KgetNumSelectedLinks answers from the
    // list, so the two must not drift apart. Repeating a call does no harm: no link is entered
    // twice.
    void LinkingEditor::selectLink (KGUIComponent* view, bool select)
    {
        if (view == nullptr)
            return;
        view->KsetSelected (select);
        if (select)
            selectedLinks.addIfNotAlreadyThere (view);
        else
            selectedLinks.removeAllInstancesOf (view);
    }

    void LinkingEditor::KguiLinkSelectRequestHandler (KGUIComponent* view)
    {
        recorder.KguiLinkSelectRequestHandler (view);
        if (view == nullptr || view->KisSelected())
            return;
        // Walks a copy, because selectLink takes entries out of selectedLinks while the loop runs.
        for (auto* link : juce::Array<KGUIComponent*> (selectedLinks))
            selectLink (link, false);
        selectLink (view, true);
    }

    void LinkingEditor::KguiLinkMultipleSelectRequestHandler (KGUIComponent* view)
    {
        recorder.KguiLinkMultipleSelectRequestHandler (view);
        selectLink (view, true);
    }

    void LinkingEditor::KguiLinkToggleSelectRequestHandler (KGUIComponent* view)
    {
        recorder.KguiLinkToggleSelectRequestHandler (view);
        if (view != nullptr)
            selectLink (view, ! view->KisSelected());
    }

    void LinkingEditor::KguiLinkDeSelectRequestHandler (KGUIComponent* view)
    {
        recorder.KguiLinkDeSelectRequestHandler (view);
        selectLink (view, false);
    }

    void LinkingEditor::KguiLinkRemovedHandler (KGUIComponent* view)
    {
        recorder.KguiLinkRemovedHandler (view);
        // Only the list is changed, as the view is going away. An entry left behind would be
        // deselected through a dead pointer at the next link selection.
        selectedLinks.removeAllInstancesOf (view);
    }

    //==============================================================================
    World::World()
    {
        KcreateCanvasResources();
        KCanvasViews::KregisterConstructors();

        // Each definition is held by a scoped object in the world, so it stays installed as long
        // as the world needs it.
        for (const char* text : { linkingAudioDefinition, linkingLogicDefinition, linkingInOutDefinition })
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text)));

        // Makes the factory build LinkingModule for this class name; the cast in World::add
        // depends on it.
        constructors.push_back (std::make_unique<KTest::KScopedConstructor> ("KDSPCompilableComponent", [] (void*)
        {
            return std::make_unique<LinkingModule>();
        }));

        schematic.KobjectInitialize();
    }

    // The views go first (they leave the models' listener lists), then the schematic with its
    // modules while their definitions and classes are still installed.
    World::~World()
    {
        // All views give up what they own before the first one is deleted, since a link touches
        // points of two modules.
        for (auto& view : views)
            view->KremoveOwnedViews();
        views.clear();
        // These pointers refer to views that are now deleted.
        editor.selectedLinks.clear();
        editor.selectedPoints.clear();
        schematic.KremoveAllChildren();
    }

    LinkingModule* World::add (int objectID, int inputs, int outputs, int x, int y)
    {
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (objectID, &schematic, nullptr));
        auto* module = dynamic_cast<LinkingModule*> (made.get());
        EXPECT_NE (nullptr, module);
        // On this early return the unique_ptr still owns the object and frees it.
        if (module == nullptr)
            return nullptr;

        made.release();
        // The counts are set before the points are built from the definition: with 3 and 3 the
        // module gets inputs 0 to 2 and outputs 0 to 2.
        module->KsetNumInputs (inputs);
        module->KsetNumOutputs (outputs);
        EXPECT_TRUE (module->KreConstructIOPointsFromDefinition());
        schematic.KaddChild (module);
        module->KsetOwnerComponent (&schematic);
        module->KsetComponentSizeAndPosition (x, y, 80, 40);
        modules.add (module);
        return module;
    }

    KGUIConnectivityComponent* World::show (LinkingModule* module)
    {
        auto view = std::make_unique<KGUIConnectivityComponent> (module);
        view->KsetParent (&editor);
        view->KobjectInitialize();
        view->KaddGUIComponentListener (&editor);
        editor.addAndMakeVisible (*view);
        view->KsetDisplayMode (0, true);
        view->KaddToDisplay();
        views.push_back (std::move (view));
        // The pointer stays good when the vector grows, because only the owning pointers move, not
        // the views.
        return views.back().get();
    }

    bool World::dragPoint (KGUIIO& from, KGUIIO& onto, juce::ModifierKeys mods)
    {
        // Counted before the drag adds its picture to the desktop, as the level to wait for at the
        // end.
        const int desktopComponents = juce::Desktop::getInstance().getNumComponents();
        const juce::Point<int> press { 7, 5 };
        // The events all go to the starting point, so the target's position is put in its
        // coordinates. A target 100 pixels to the right gives (107, 5).
        const auto over = from.getLocalPoint (&onto, juce::Point<int> { 7, 5 });

        KTest::KmouseDown (from, press, mods);
        // Moves from (7, 5) to (15, 5) to get the drag going before it jumps to the target.
        KTest::KmouseDrag (from, press + juce::Point<int> (8, 0), mods);
        KTest::KmouseDrag (from, over + juce::Point<int> (1, 0), mods);
        KTest::KmouseDrag (from, over, mods);
        // Has to be read before the button goes up, because the drop clears the highlight.
        const bool highlighted = onto.KhasDropHighlight();
        KTest::KmouseUp (from, over, mods.withoutMouseButtons());
        // The framework fades the drag's picture out on the desktop after the drop.
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&from, desktopComponents]
        {
            return ! from.isDragAndDropActive() && juce::Desktop::getInstance().getNumComponents() <= desktopComponents;
        }));
        return highlighted;
    }

    int World::countLinks() const
    {
        // Each link is counted at its source end only; adding input or in-out destination links
        // would count it twice.
        int count = 0;
        for (auto* module : modules)
        {
            for (int i = 0; i < module->KgetNumOutputPoints(); ++i)
                if (auto* point = module->KgetOutputPoint (i))
                    count += point->KgetOutputLinks().size();
            // In-out points are listed among the inputs, so their source links are found here.
            for (int i = 0; i < module->KgetNumInputPoints(); ++i)
                if (auto* point = module->KgetInputPoint (i))
                    count += point->KgetInOutSourceLinks().size();
        }
        return count;
    }
}
