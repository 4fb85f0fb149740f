/*
 * Runs the gestures of a KBaseEditor against a schematic built in memory and reads the result back
 * from the model, the undo buffer and the copy buffer. A test adds modules to the world, opens an
 * editor on them, selects their views and then calls the editor's request handlers or sends it
 * keys. Moves take a detour: they wait in the shared KMouseMoveEventFilter until messages are
 * pumped or the drag ends. What the editor tells the outside lands in two recorders, one for
 * workspace requests and one for the inspector.
 */
#include "foundation/KSystemSettings.h"
#include "model/io/KIO.h"
#include "model/io/KLink.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUILink.h"
#include "ui/editors/KEditorCopyBuffer.h"
#include "ui/editors/KEditorPropertyPanel.h"
#include "ui/editors/tests/KDisplayTestWorld.h"

#include <gtest/gtest.h>

// The editing gestures of an editor on a small schematic: drags through the mouse-move
// filter on the grid, copy and paste with their offsets, delete, keys and the popup.
namespace
{
    /** Writes one line per request the editor makes of the workspace. */
    class RecordingEditorListener : public KEditorListener
    {
    public:
        void KeditContainerRequest (juce::uint16 id, int index, KBaseObject*, int flag) override
        {
            // The object pointer is dropped and just the numbers go into the line, so a test can
            // compare it as plain text even after the object is gone.
            calls.add ("container " + juce::String (id) + " " + juce::String (index) + " " + juce::String (flag));
        }
        void KcloseContainerEditorRequest (juce::uint16 id, KBaseObject*) override { calls.add ("close container " + juce::String (id)); }
        void KeditDSPParameterRequest (juce::uint16 id, KComponent*) override { calls.add ("dsp " + juce::String (id)); }
        void KeditAWDSPParameterRequest (juce::uint16 id, KComponent*) override { calls.add ("aw " + juce::String (id)); }
        void KeditSimpleDSPDeviceParameterRequest (juce::uint16 id, KBaseObject*, KComponent*, KComponent*, KComponent*) override
        {
            calls.add ("simple " + juce::String (id));
        }
        void KeditDSPMicPreParameterRequest (juce::uint16 id, const juce::String&, KComponent*, int, int) override { calls.add ("mic " + juce::String (id)); }
        void KeditDeviceResourceRequest (juce::uint16, KBaseObject*) override {}
        void KcloseParameterEditorRequest (juce::uint16 id) override { calls.add ("close parameters " + juce::String (id)); }
        // Answers through the reference, so a test that passes in true and gets false back knows
        // that the question came as far as this listener.
        void KisParameterEditorOpen (juce::uint16, bool& open) override { open = openAnswer; }
        void KeditCTLParameterRequest (juce::uint16 id, KComponent*) override { calls.add ("ctl " + juce::String (id)); }
        void KeditDeviceControlContainerRequest (juce::uint16 id, KBaseObject*) override { calls.add ("device " + juce::String (id)); }
        void KcloseDeviceEditorRequest (juce::uint16 id, KBaseObject*) override { calls.add ("close device " + juce::String (id)); }
        void KeditComponentRemoveRequest (juce::uint16 id) override { calls.add ("removed " + juce::String (id)); }
        void KeditorResized (int w, int h) override { calls.add ("resized " + juce::String (w) + "x" + juce::String (h)); }
        void KeditorDragOver (int x, int y) override { calls.add ("over " + juce::String (x) + "," + juce::String (y)); }

        // Lines stand in the order the requests came. The list keeps growing for the whole test,
        // so a test that compares it as a whole clears it just before the step it checks.
        juce::StringArray calls;
        bool openAnswer = false;
    };

    /** Counts what the editor hands to the inspector. */
    class RecordingPropertyPanel : public KEditorPropertyPanel
    {
    public:
        void KshowObjectProperties (KUndoableContainer* undo, bool, bool, const juce::Array<KBaseObject*>& objects) override
        {
            ++shown;
            lastUndo = undo;
            // Copies the array, not the objects. An undo or a delete can take a view away while
            // its pointer is still in here, so the tests compare these addresses and never follow
            // them.
            lastObjects = objects;
        }
        void KsetPaletteMode (int mode) override { paletteMode = mode; }

        int shown = 0;
        KUndoableContainer* lastUndo = nullptr;
        juce::Array<KBaseObject*> lastObjects;
        int paletteMode = -1;
    };

    // The state reset is declared first and so destroyed last, after everything that may touch the
    // shared state. The two recorders come after the world and are destroyed before it, while an
    // editor in the display would still hold the listener's address; TearDown therefore takes the
    // display down before the members go.
    class BaseEditor : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        KDisplayTest::World world;
        RecordingEditorListener editorListener;
        RecordingPropertyPanel panel;

        // Has to happen before an editor is opened: an editor reports itself to the panel on
        // opening, and one test reads exactly that first report.
        void SetUp() override { KEditorPanels::KsetPropertyPanel (&panel); }
        void TearDown() override
        {
            // The panel is unregistered first, so that closing the display cannot call it. The
            // copy buffer is cleared last because it is static: entries left in it would enable
            // Paste in the next test, where the popup is expected to show it disabled.
            KEditorPanels::KsetPropertyPanel (nullptr);
            world.display.reset();
            KEditorCopyBuffer::KclearCopyBuffer();
        }

        KBaseEditor& openEditor()
        {
            // The listener joins once the editor exists, so requests made during opening are not
            // recorded. The editor lives in world.display: after a reset of the display the
            // reference is dead, and a test has to call openEditor again.
            auto& editor = static_cast<KBaseEditor&> (world.open (true));
            editor.KaddEditorListener (&editorListener);
            return editor;
        }

        void select (KBaseEditor& editor, std::initializer_list<KDisplayTest::DisplayModule*> modules)
        {
            // The multiple-select handler adds to what is selected, so the old selection has to go
            // first. The handler takes views, not modules, which is why callers open the editor
            // before they select.
            editor.KclearAllSelection();
            for (auto* module : modules)
                editor.KguiComponentMultipleSelectRequestHandler (world.viewOf (module));
        }

        /** Lets the mouse-move filter deliver the move it holds. */
        static bool deliverMove()
        {
            // False means the filter was still waiting when the pumping gave up. Callers assert on
            // it, since the positions they check next would be those from before the move.
            return KTest::KpumpMessagesUntil ([] { return ! KMouseMoveEventFilter::KgetInstance()->KisWaiting(); });
        }

        static juce::Point<int> at (const KDisplayTest::DisplayModule* module) { return { module->KgetX(), module->KgetY() }; }

        int childrenNamedAt (int x, int y) const
        {
            // Goes by position alone; names play no part. Counting instead of finding lets a test
            // notice a second object on the same spot, or a copy that landed on its source.
            int count = 0;
            for (int i = 0; i < world.schematic.KgetNumChildren(); ++i)
                if (auto* sizable = dynamic_cast<KSizableComponent*> (world.schematic.KgetChild (i)); sizable->KgetX() == x && sizable->KgetY() == y)
                    ++count;
            return count;
        }
    };
}

TEST_F (BaseEditor, MouseDragsMoveTheSelectionByWholeGridStepsTowardZero)
{
    struct Case { int dx, dy; juce::Point<int> expected; };
    // The grid step is 10 and the distance is cut toward zero: 14 gives one step, so 100 becomes
    // 110; -19 gives -1 step and 90, not 80; 29 gives 120; 9 and -9 give no step at all. The last
    // case asks for 100 - 500 = -400 and is held at the area's edge, 0.
    const Case cases[] = { { 14, 0, { 110, 100 } }, { -19, 0, { 90, 100 } }, { 0, 29, { 100, 120 } }, { 9, -9, { 100, 100 } },
                           { -500, 0, { 0, 100 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dx) + "," + juce::String (c.dy));
        auto* module = world.add (1, 1, 100, 100);
        auto& editor = openEditor();
        select (editor, { module });

        editor.KguiComponentDragStartRequestHandler();
        EXPECT_EQ (1, editor.KgetDragState());
        // The handler just passes the distance to the filter; the module moves once deliverMove
        // has let the filter hand it on.
        editor.KguiComponentMoveRequestHandler (c.dx, c.dy, 0, 0);
        ASSERT_TRUE (deliverMove());
        editor.KguiComponentDragEndRequestHandler();

        EXPECT_EQ (c.expected, at (module));
        EXPECT_EQ (0, editor.KgetDragState());
        // A drag listens to the shared filter from its start to its end. A listener left behind
        // would go on receiving the moves of later drags.
        EXPECT_EQ (0, KMouseMoveEventFilter::KgetInstance()->KgetNumListeners());
        // The display goes before the model, so that no view is left showing a module that is
        // being removed. The next case then starts with its own module as the one child.
        world.display.reset();
        world.schematic.KremoveAllChildren();
    }
}

TEST_F (BaseEditor, OneDragIsOneUndoStepAndRecordsTheStateOnce)
{
    auto* a = world.add (1, 1, 100, 100);
    auto* b = world.add (1, 1, 300, 100);
    auto& editor = openEditor();
    // Adding the modules may have been recorded too; emptied here, the buffer holds nothing but
    // the drag when it is compared below.
    world.schematic.KclearUndoBuffer();
    select (editor, { a, b });

    editor.KguiComponentDragStartRequestHandler();
    for (int step = 1; step <= 3; ++step)
    {
        // The distances are 20, 40 and 60, each counted from the start of the drag and not from
        // the last move. Were they added up, a would end at 220 instead of 160.
        editor.KguiComponentMoveRequestHandler (step * 20, 10, 0, 0);
        ASSERT_TRUE (deliverMove());
    }
    editor.KguiComponentDragEndRequestHandler();
    EXPECT_EQ (juce::Point<int> (160, 110), at (a));
    // Two modules and three delivered moves leave three entries. The number does not grow with the
    // moves, because the state before the drag is recorded one time.
    EXPECT_EQ ((juce::Array<int> { 4, 2, 2 }), world.schematic.KgetUndoActions());

    // A single undo has to bring both modules back to where the drag began, not to the position of
    // the second move.
    world.schematic.KundoLastAction();
    EXPECT_EQ (juce::Point<int> (100, 100), at (a));
    EXPECT_EQ (juce::Point<int> (300, 100), at (b));
}

TEST_F (BaseEditor, ArrowKeysMoveByOneStepButStopAtTheAreaEdge)
{
    auto* module = world.add (1, 1, 10, 100);
    auto& editor = openEditor();
    // Puts the editor on the desktop for the key presses. Being a local, it is gone before
    // TearDown deletes the editor.
    KTest::KOnDesktop shown (editor);
    select (editor, { module });

    EXPECT_TRUE (KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (juce::Point<int> (0, 100), at (module));
    // At the edge: nothing moves, and the drag still ends.
    EXPECT_TRUE (KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (juce::Point<int> (0, 100), at (module));
    // A key press runs through the same start, move and end as a mouse drag. The end must come
    // even when the move is refused, or the editor would stay in drag state 1 and keep listening
    // to the filter.
    EXPECT_EQ (0, editor.KgetDragState());
    EXPECT_EQ (0, KMouseMoveEventFilter::KgetInstance()->KgetNumListeners());
    EXPECT_TRUE (KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::downKey)));
    // The refused step has left nothing behind: the next key moves the module from y 100 to 110 as
    // usual.
    EXPECT_EQ (juce::Point<int> (0, 110), at (module));
}

TEST_F (BaseEditor, KeysFollowTheModifiersAndTheEditMode)
{
    auto* module = world.add (1, 1, 100, 100);
    auto& editor = openEditor();
    KTest::KOnDesktop shown (editor);
    select (editor, { module });

    const juce::ModifierKeys ctrlShift (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    // With Shift held as well, key 67 is still answered with true but copies nothing; with Ctrl
    // alone the same key fills the buffer. The two checks of the buffer tell the cases apart, not
    // the return value.
    EXPECT_TRUE (KTest::KpressKey (editor, juce::KeyPress (67, ctrlShift, 0)));
    EXPECT_TRUE (KEditorCopyBuffer::KisEmpty());
    EXPECT_TRUE (KTest::KpressKey (editor, juce::KeyPress (67, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (1u, KEditorCopyBuffer::KgetEntries().size());

    // Outside edit mode only Escape works, and it still clears the selection.
    editor.KsetEditMode (false);
    EXPECT_TRUE (KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::deleteKey)));
    // The Delete key was answered with true and yet the module is still there, so the return value
    // does not say that something was done.
    EXPECT_EQ (1, world.schematic.KgetNumChildren());
    EXPECT_TRUE (KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (editor.KgetSelectedComponents().isEmpty());

    editor.KsetEditMode (true);
    // Escape has emptied the selection, so the module has to be selected again before Ctrl with
    // key 88 can cut it.
    select (editor, { module });
    EXPECT_TRUE (KTest::KpressKey (editor, juce::KeyPress (88, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (0, world.schematic.KgetNumChildren());
    // Ctrl with key 90 undoes the cut. One press is enough, so the cut has been recorded as one
    // step.
    EXPECT_TRUE (KTest::KpressKey (editor, juce::KeyPress (90, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (1, world.schematic.KgetNumChildren());
}

TEST_F (BaseEditor, PasteOffsetsFollowTheBufferShapeAndTheCounter)
{
    struct Case
    {
        const char* shape;
        std::vector<juce::Point<int>> positions;
        juce::Point<int> firstOffset;
    };
    // Modules are 80 x 60: a row goes down by 60 + 10, a column right by 80 + 70.
    const Case cases[] = {
        { "row", { { 100, 100 }, { 200, 100 }, { 300, 100 } }, { 0, 70 } },
        { "column", { { 100, 100 }, { 100, 200 } }, { 150, 0 } },
        { "scattered", { { 100, 100 }, { 200, 150 } }, { 20, 20 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shape);
        // Leaves enough room on all sides. The offsets are then not cut at the container's edge,
        // which PasteIsClampedAtTheRightEdgeAndNeverNegative checks separately.
        world.schematic.KsetContainerSize (2000, 2000);
        std::vector<KDisplayTest::DisplayModule*> modules;
        for (auto position : c.positions)
            modules.push_back (world.add (1, 1, position.x, position.y));
        auto& editor = openEditor();
        // Does by hand what select does, because an initializer list cannot be made from a vector
        // whose length differs from case to case.
        editor.KclearAllSelection();
        for (auto* module : modules)
            editor.KguiComponentMultipleSelectRequestHandler (world.viewOf (module));
        editor.KcopySelection();
        // The counter is the factor of the next offset and starts at 1, so even the first paste is
        // moved away from its source.
        EXPECT_EQ (1, KEditorCopyBuffer::KgetPasteCounter());

        editor.KpasteCopyBuffer();
        editor.KpasteCopyBuffer();
        const auto first = c.positions.front();
        // For the row the first module at (100, 100) is copied to (100, 170) and then to (100,
        // 240); for the column to (250, 100) and (400, 100); for the scattered pair to (120, 120)
        // and (140, 140).
        EXPECT_EQ (1, childrenNamedAt (first.x + c.firstOffset.x, first.y + c.firstOffset.y));
        EXPECT_EQ (1, childrenNamedAt (first.x + 2 * c.firstOffset.x, first.y + 2 * c.firstOffset.y));
        // The source modules and two pastes make three times the number. The selection checked
        // next has the size of one paste, so the second paste has replaced the selection made by
        // the first.
        EXPECT_EQ ((int) c.positions.size() * 3, world.schematic.KgetNumChildren());
        // The pasted views are the new selection.
        EXPECT_EQ ((int) c.positions.size(), editor.KgetSelectedComponents().size());

        // A new copy starts the offsets again.
        editor.KcopySelection();
        EXPECT_EQ (1, KEditorCopyBuffer::KgetPasteCounter());
        world.display.reset();
        world.schematic.KremoveAllChildren();
    }
    // None of the pastes had a reason to ask or tell the user anything.
    EXPECT_TRUE (world.answerer.KgetRequests().empty());
}

TEST_F (BaseEditor, PasteIsClampedAtTheRightEdgeAndNeverNegative)
{
    world.schematic.KsetContainerSize (640, 400);
    // A single module counts neither as a row nor as a column. It takes the offset (20, 20) of a
    // scattered buffer, as the unclamped y of 120 shows.
    auto* near = world.add (1, 1, 550, 100);
    auto& editor = openEditor();
    select (editor, { near });
    editor.KcopySelection();
    editor.KpasteCopyBuffer();
    // 550 + 80 + 20 would pass 640: the copy moves only 10 and ends at the edge.
    EXPECT_EQ (1, childrenNamedAt (560, 120));

    // A buffer already past the edge is not moved left of where it was.
    world.display.reset();
    world.schematic.KremoveAllChildren();
    // The module needs the wide container to be placed and copied at 1000. The container shrinks
    // to 640 afterwards, which leaves a room of 640 - 1080 = -440 to the right; the offset must
    // become 0 then, not negative.
    world.schematic.KsetContainerSize (2000, 400);
    auto* far = world.add (1, 1, 1000, 100);
    auto& wide = openEditor();
    select (wide, { far });
    wide.KcopySelection();
    world.schematic.KsetContainerSize (640, 400);
    wide.KpasteCopyBuffer();
    // The sum leaves the y of the copy open and pins its x. With the copy at (1000, 120) it is 1 +
    // 1, with the copy on top of its source it is 0 + 2; a copy moved left would make it 1.
    EXPECT_EQ (2, childrenNamedAt (1000, 120) + childrenNamedAt (1000, 100));
}

TEST_F (BaseEditor, PasteLargerThanTheContainerEnlargesItOnlyWhereItMayGrow)
{
    struct Case { bool mayGrow; int width, height; };
    // The buffer reaches to 1080 x 560 (a module at 1000, 500); the container is 640 x 400.
    const Case cases[] = { { false, 640, 400 }, { true, 1080, 560 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mayGrow);
        // Reset for each case, since the case before has left the container small or grown. The
        // module must fit when it is added and copied.
        world.schematic.KsetContainerSize (2000, 2000);
        auto* far = world.add (1, 1, 1000, 500);
        auto& editor = openEditor();
        select (editor, { far });
        editor.KcopySelection();
        world.schematic.KsetContainerSize (640, 400);
        world.schematic.KsetGrowOnPaste (c.mayGrow);

        editor.KpasteCopyBuffer();
        // The container grows to the bounds of the buffer itself, without the paste offset: 1000 +
        // 80 and 500 + 60. Without the permission it keeps its size.
        EXPECT_EQ (juce::Point<int> (c.width, c.height),
                   juce::Point<int> (world.schematic.KgetContainerWidth(), world.schematic.KgetContainerHeight()));
        // The paste goes through in both cases. A container that may not grow still takes the
        // module, although it reaches past the edge.
        EXPECT_EQ (2, world.schematic.KgetNumChildren());
        world.display.reset();
        world.schematic.KremoveAllChildren();
    }
}

TEST_F (BaseEditor, PasteRebuildsLinksBetweenPastedModulesAsOneUndoStep)
{
    auto* a = world.add (1, 1, 20, 20);
    auto* b = world.add (1, 1, 200, 20);
    ASSERT_TRUE (world.link (a, 0, b, 0));
    auto& editor = openEditor();
    select (editor, { a, b });
    editor.KcopySelection();
    // Forgets how the modules and their link were made, so that the undo below can concern the
    // paste alone.
    world.schematic.KclearUndoBuffer();

    editor.KpasteCopyBuffer();
    ASSERT_EQ (4, world.schematic.KgetNumChildren());
    // Pasted objects are added behind the existing children, so index 2 is the first copy, the one
    // of a.
    auto* copyA = dynamic_cast<KDisplayTest::DisplayModule*> (world.schematic.KgetChild (2));
    ASSERT_NE (nullptr, copyA);
    ASSERT_NE (nullptr, copyA->KgetOutputPoint (0));
    // The copy of a has a link of its own. The link came along because both of its ends were in
    // the buffer.
    EXPECT_EQ (1, copyA->KgetOutputPoint (0)->KgetNumOutputLinks());
    EXPECT_TRUE (world.answerer.KgetRequests().empty());

    // Both copies have to go with one undo. A step for each object would leave three children
    // here.
    world.schematic.KundoLastAction();
    EXPECT_EQ (2, world.schematic.KgetNumChildren());
}

TEST_F (BaseEditor, RefusedObjectsOfAPasteAreReportedOnce)
{
    auto* a = world.add (1, 1, 20, 20);
    auto* b = world.add (1, 1, 200, 20);
    auto& editor = openEditor();
    select (editor, { a, b });
    editor.KcopySelection();
    // Changes the entries in the buffer itself through the reference. The mask keeps bit 5 alone,
    // so the schematic has to refuse both objects.
    for (auto& entry : KEditorCopyBuffer::KgetEntries())
        entry.placementMask = 1 << 5; // meant for another kind of container

    editor.KpasteCopyBuffer();
    EXPECT_EQ (2, world.schematic.KgetNumChildren());
    // Two objects are refused but one message appears, so the refusals are gathered during the
    // paste and reported after it.
    ASSERT_EQ (1u, world.answerer.KgetRequests().size());
    EXPECT_EQ ("Some components cannot be pasted into this container. Please try again.", world.answerer.KgetRequests()[0].message);
}

TEST_F (BaseEditor, DeletingLinksAndModulesIsUndoneByOneStep)
{
    auto* a = world.add (1, 1, 20, 20);
    auto* b = world.add (1, 1, 300, 20);
    auto* c = world.add (1, 1, 300, 200);
    ASSERT_TRUE (world.link (a, 0, b, 0));
    ASSERT_TRUE (world.link (b, 0, c, 0));
    auto& editor = openEditor();
    world.schematic.KclearUndoBuffer();

    auto* link = world.viewOf (a)->KgetOutputPointView (0)->KgetOutputLinks().front();
    editor.KclearAllSelection();
    // Selects the link from a to b and the module c, but not the link from b to c. That link has
    // to go too, because one of its ends is deleted.
    editor.KguiLinkMultipleSelectRequestHandler (link);
    editor.KguiComponentMultipleSelectRequestHandler (world.viewOf (c));
    editor.KguiComponentDeleteRequestHandler();

    EXPECT_EQ (2, world.schematic.KgetNumChildren());
    EXPECT_EQ (0, a->KgetOutputPoint (0)->KgetNumOutputLinks());
    EXPECT_EQ (0, b->KgetOutputPoint (0)->KgetNumOutputLinks());
    // The module is still read here although it has left the schematic, so a deleted module must
    // stay alive while the undo buffer can bring it back.
    EXPECT_TRUE (editorListener.calls.contains ("removed " + juce::String (c->KgetComponentID())));
    EXPECT_TRUE (editor.KgetSelectedLinks().isEmpty());

    world.schematic.KundoLastAction();
    EXPECT_EQ (3, world.schematic.KgetNumChildren());
    EXPECT_EQ (1, a->KgetOutputPoint (0)->KgetNumOutputLinks());
    // Module and links came back together and nothing is left to undo, so the whole delete was one
    // step.
    EXPECT_TRUE (world.schematic.KisUndoBufferEmpty());
}

TEST_F (BaseEditor, PopupOffersPasteAndUndoOnlyWhenThereIsSomething)
{
    auto* module = world.add (1, 1, 100, 100);
    auto& editor = openEditor();
    world.schematic.KclearUndoBuffer();

    // Builds a new menu for each question, because whether an item is enabled is settled when the
    // items are added. A missing item is a failure of its own and does not pass for a disabled
    // one.
    auto itemEnabled = [&editor] (int id)
    {
        juce::PopupMenu menu;
        EXPECT_TRUE (editor.KaddDisplayPopupMenuItems (menu));
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == id)
                return it.getItem().isEnabled;
        ADD_FAILURE() << "no item " << id;
        return false;
    };

    EXPECT_FALSE (itemEnabled (KBaseEditor::kPopupPaste));
    // A lone group marker is no undo: the item is disabled and the marker dropped.
    world.schematic.KpushUndoStart();
    EXPECT_FALSE (itemEnabled (KBaseEditor::kPopupUndo));
    // Asking for the menu changes the undo buffer here: the marker without any action after it is
    // gone once the items are added.
    EXPECT_TRUE (world.schematic.KgetUndoActions().isEmpty());

    select (editor, { module });
    editor.KcopySelection();
    editor.KperformDisplayPopupAction (KBaseEditor::kPopupPaste);
    EXPECT_EQ (2, world.schematic.KgetNumChildren());
    EXPECT_TRUE (itemEnabled (KBaseEditor::kPopupPaste));
    EXPECT_TRUE (itemEnabled (KBaseEditor::kPopupUndo));
    editor.KperformDisplayPopupAction (KBaseEditor::kPopupUndo);
    EXPECT_EQ (1, world.schematic.KgetNumChildren());

    editor.KsetEditMode (false);
    juce::PopupMenu empty;
    // The answer is still true outside edit mode; the empty menu is what shows that nothing is
    // offered.
    EXPECT_TRUE (editor.KaddDisplayPopupMenuItems (empty));
    EXPECT_EQ (0, empty.getNumItems());
}

TEST_F (BaseEditor, InspectorGetsTheSelectionOrTheEditorItself)
{
    auto* a = world.add (1, 1, 20, 20);
    auto& editor = openEditor();
    // Nothing has been selected yet. Opening alone has handed the panel one object, the editor
    // itself, together with the schematic as the place where changes are undone.
    EXPECT_EQ (1, panel.lastObjects.size());
    EXPECT_EQ (static_cast<KBaseObject*> (static_cast<KComponent*> (&editor)), panel.lastObjects[0]);
    EXPECT_EQ (&world.schematic, panel.lastUndo);

    select (editor, { a });
    // Announces that the selection is complete, after which the panel must hold the view of the
    // module, not the module.
    editor.KguiSelectionChangeEndHandler();
    ASSERT_EQ (1, panel.lastObjects.size());
    EXPECT_EQ (static_cast<KBaseObject*> (world.viewOf (a)), panel.lastObjects[0]);
}

// After an undo the inspector gets what the undo left selected: nothing (the editor itself)
// when the undo took a paste or a move back, the module it put back when it took a delete
// back. Before, it kept the views the undo had deleted. A module that the undo takes away is
// reported to the workspace as a deleted one is, so that its panels close; nothing else is.
TEST_F (BaseEditor, AnUndoHandsTheInspectorWhatItLeftSelectedAndReportsWhatItTookAway)
{
    auto* module = world.add (1, 1, 100, 100);
    auto& editor = openEditor();
    world.schematic.KclearUndoBuffer();
    // The address under which the panel receives the editor when nothing is selected. It is cast
    // by way of KComponent, so that the same base object is compared.
    auto* const itself = static_cast<KBaseObject*> (static_cast<KComponent*> (&editor));

    // A paste, undone.
    select (editor, { module });
    editor.KcopySelection();
    editor.KpasteCopyBuffer();
    ASSERT_EQ (2, world.schematic.KgetNumChildren());
    ASSERT_EQ (1, panel.lastObjects.size());
    ASSERT_NE (static_cast<KBaseObject*> (world.viewOf (module)), panel.lastObjects[0]) << "the pasted copy";
    auto* copy = dynamic_cast<KComponent*> (world.schematic.KgetChild (1));
    ASSERT_NE (nullptr, copy);
    // Taken before the undo, because the copy may not be read any more once the undo has removed
    // it.
    const auto removedCopy = "removed " + juce::String (copy->KgetComponentID());
    editorListener.calls.clear();
    // Undone on the model, past the editor. The next two undos go through the popup action and
    // through Ctrl+Z; the inspector has to be told in all three cases.
    world.schematic.KundoLastAction();
    ASSERT_EQ (1, world.schematic.KgetNumChildren());
    EXPECT_EQ (juce::Array<KBaseObject*> { itself }, panel.lastObjects);
    // Compares the whole list, so a second report of the copy or a report about the module that
    // stays would fail.
    EXPECT_EQ (juce::StringArray { removedCopy }, editorListener.calls);

    // A move by the arrow key, undone: the module stays but is no longer selected.
    select (editor, { module });
    // Calls the key handler directly, so the editor needs neither the desktop nor the focus.
    editor.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    ASSERT_EQ (110, module->KgetX());
    editorListener.calls.clear();
    editor.KperformDisplayPopupAction (KBaseEditor::kPopupUndo);
    EXPECT_EQ (100, module->KgetX());
    EXPECT_EQ (juce::Array<KBaseObject*> { itself }, panel.lastObjects);
    EXPECT_TRUE (editorListener.calls.isEmpty());

    // A delete, undone: the module comes back selected with a new view, which the inspector gets.
    select (editor, { module });
    editorListener.calls.clear();
    editor.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    ASSERT_EQ (0, world.schematic.KgetNumChildren());
    EXPECT_EQ (juce::Array<KBaseObject*> { itself }, panel.lastObjects);
    EXPECT_EQ (juce::StringArray { "removed " + juce::String (module->KgetComponentID()) }, editorListener.calls) << "once";
    editor.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    ASSERT_EQ (1, world.schematic.KgetNumChildren());
    ASSERT_EQ (1, editor.KgetSelectedComponents().size());
    // The view is read from the editor's selection, since the one from before the delete is gone
    // and its address must not be handed on.
    EXPECT_EQ (juce::Array<KBaseObject*> { editor.KgetSelectedComponents().getFirst() }, panel.lastObjects);
}

TEST_F (BaseEditor, ModuleRequestsReachTheWorkspace)
{
    auto* a = world.add (1, 1, 20, 20);
    auto& editor = openEditor();
    editor.KcontainerResized (800, 600);
    EXPECT_TRUE (editorListener.calls.contains ("resized 800x600"));

    // Starts as true, so the false below has to come from the listener's answer.
    bool open = true;
    editor.KguiComponentStateQueryHandler (world.viewOf (a), open);
    EXPECT_FALSE (open);
}

TEST_F (BaseEditor, EditModeAndEditableSetTheTiledBackground)
{
    auto& editor = openEditor();
    // The return value is the mode that results, not a success: true when edit mode is on, false
    // when it is off or when the editor is not editable.
    EXPECT_TRUE (editor.KsetEditMode (true));
    editor.KsetEditable (false);
    EXPECT_FALSE (editor.KsetEditMode (true));
    // Made editable again, so that the next false comes from the argument and not from the flag.
    editor.KsetEditable (true);
    EXPECT_FALSE (editor.KsetEditMode (false));
    // Nothing can be deleted or moved outside edit mode.
    auto* module = world.add (1, 1, 100, 100);
    select (editor, { module });
    editor.KguiComponentDeleteRequestHandler();
    EXPECT_EQ (1, world.schematic.KgetNumChildren());
}

TEST_F (BaseEditor, BaseDropWithoutContainerIsRefusedAndLogged)
{
    // Built by hand, because an editor from the world has a schematic behind it and the refusal
    // needs the null container.
    KBaseEditor editor (nullptr);
    EXPECT_FALSE (editor.KdropOrPasteComponentToContainer (nullptr));
    // Compares the logged text to the letter, its spelling included. A change to the message has
    // to be made here as well.
    EXPECT_TRUE (world.log.Kcontains ("KBaseEditor::KdropOrPasteComponentToContainer: Errro data Model Container is NULL"));
}

TEST_F (BaseEditor, BringToFrontAndSendToBackReorderModelsAndViews)
{
    auto* a = world.add (1, 1, 20, 20);
    auto* b = world.add (1, 1, 60, 40);
    auto* c = world.add (1, 1, 100, 60);
    auto& editor = openEditor();

    select (editor, { a });
    editor.KguiComponentBringToFrontRequestHandler();
    // The orders were a 0, b 1, c 2. Moving a to the top closes the gap it left: b and c each go
    // down by one and keep their order to each other.
    EXPECT_EQ (2, a->KgetDisplayOrder());
    EXPECT_EQ (0, b->KgetDisplayOrder());
    EXPECT_EQ (1, c->KgetDisplayOrder());
    // In JUCE a child with a higher index is drawn later and so lies in front. The views have to
    // follow the model's order.
    EXPECT_GT (editor.getIndexOfChildComponent (world.viewOf (a)), editor.getIndexOfChildComponent (world.viewOf (c)));

    select (editor, { c });
    editor.KguiComponentSendToBackRequestHandler();
    // Starts from b 0, c 1, a 2. Only what lay behind c moves up, so b becomes 1 and a stays at 2.
    EXPECT_EQ (0, c->KgetDisplayOrder());
    EXPECT_EQ (1, b->KgetDisplayOrder());
    EXPECT_EQ (2, a->KgetDisplayOrder());
    EXPECT_LT (editor.getIndexOfChildComponent (world.viewOf (c)), editor.getIndexOfChildComponent (world.viewOf (b)));

    // Not outside edit mode.
    editor.KsetEditMode (false);
    // Were the request carried out, c would go from 0 to 2.
    editor.KguiComponentBringToFrontRequestHandler();
    EXPECT_EQ (0, c->KgetDisplayOrder());
}

TEST_F (BaseEditor, LargeSelectionsDragOutlinesAndShowTheViewsAtTheEnd)
{
    auto& settings = KUtility::KgetSystemSettings();
    const int savedCount = settings.editingSimplifyCount;
    // With a limit of 1, the two selected modules are enough to count as a large selection. The
    // setting is process-wide and is put back at the end.
    settings.editingSimplifyCount = 1;
    auto* a = world.add (1, 1, 100, 100);
    auto* b = world.add (1, 1, 300, 100);
    auto& editor = openEditor();
    select (editor, { a, b });

    editor.KguiComponentDragStartRequestHandler();
    // The outlines are there from the start of the drag, before any move, one for each selected
    // module, and the views are hidden meanwhile.
    EXPECT_TRUE (editor.KisOutlineMode());
    EXPECT_EQ (2, editor.KgetNumOutlines());
    EXPECT_FALSE (world.viewOf (a)->isVisible());
    editor.KguiComponentMoveRequestHandler (20, 0, 0, 0);
    ASSERT_TRUE (deliverMove());
    editor.KguiComponentDragEndRequestHandler();

    EXPECT_FALSE (editor.KisOutlineMode());
    EXPECT_EQ (0, editor.KgetNumOutlines());
    // Ending the drag has to show the views again, or the modules would be in the model at their
    // new places but invisible.
    EXPECT_TRUE (world.viewOf (a)->isVisible());
    EXPECT_EQ (juce::Point<int> (120, 100), at (a));
    EXPECT_EQ (juce::Point<int> (320, 100), at (b));
    settings.editingSimplifyCount = savedCount;
}

TEST_F (BaseEditor, AMoveStillInTheFilterAtReleaseIsNotLost)
{
    auto* module = world.add (1, 1, 100, 100);
    auto& editor = openEditor();
    world.schematic.KclearUndoBuffer();
    select (editor, { module });

    editor.KguiComponentDragStartRequestHandler();
    editor.KguiComponentMoveRequestHandler (37, 0, 0, 0);
    // Makes sure the move is still waiting. Had it been delivered already, the rest would check an
    // ordinary drag.
    ASSERT_TRUE (KMouseMoveEventFilter::KgetInstance()->KgetPendingEvent().pending);
    editor.KguiComponentDragEndRequestHandler();

    // The release itself carries out the waiting move, on the grid as usual: 37 gives three whole
    // steps, so x becomes 130. It must also belong to the same undo step, which the undo below
    // takes back.
    EXPECT_EQ (juce::Point<int> (130, 100), at (module));
    EXPECT_FALSE (KMouseMoveEventFilter::KgetInstance()->KgetPendingEvent().pending);
    world.schematic.KundoLastAction();
    EXPECT_EQ (juce::Point<int> (100, 100), at (module));
}
