/*
 * Links module points by simulated mouse drags and checks what each drop leaves behind: the number
 * of links, the undo stack, the dialogs asked, the drop highlight and the global drag state.
 * Modules come from World::add, their views from World::show, and World::dragPoint then presses,
 * moves and releases the mouse. The two table tests build a new World for each row, while the
 * IOPointLinking tests get one from the fixture. Tests call startClean before the step they look
 * at, so that the undo stack holds only what follows.
 */
#include "foundation/KLocalizedText.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/tests/KLinkingTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
    using KLinkingTest::kAudioModule;
    using KLinkingTest::kInOutModule;
    using KLinkingTest::kLogicModule;

    // The in-out point of a kInOutModule is reached through here as well: it sits among the
    // module's input points, at index 0, even though the tests add that module with 0 inputs.
    KGUIIO& ioTestInputOf (KGUIConnectivityComponent* view, int index)
    {
        auto* point = view->KgetInputPointView (index);
        EXPECT_NE (nullptr, point);
        return *point;
    }

    KGUIIO& ioTestOutputOf (KGUIConnectivityComponent* view, int index)
    {
        auto* point = view->KgetOutputPointView (index);
        EXPECT_NE (nullptr, point);
        return *point;
    }

    /** Selects a run of outputs of a view as the editor would. */
    void ioTestSelectOutputs (KLinkingTest::World& w, KGUIConnectivityComponent* view, std::initializer_list<int> indexes)
    {
        // The view's flag and the editor's list are set together, as the editor's own handlers do.
        // The later press on one of these points then finds it selected, and
        // KguiIOSelectRequestHandler returns without clearing the run. With outputs 0, 1 and 2
        // selected, a drag from output 0 still carries three.
        for (int i : indexes)
        {
            ioTestOutputOf (view, i).KsetSelected (true);
            w.editor.selectedPoints.add (&ioTestOutputOf (view, i));
        }
    }

    class IOPointLinking : public ::testing::Test
    {
    protected:
        // The order of these members matters. The state reset is built before the world and
        // destroyed after it, so it spans the world's whole life.
        KTest::KScopedProcessStateReset stateReset;
        KLinkingTest::World world;
        // Refers to the world's editor, so it must be declared after the world in order to be
        // destroyed first.
        KTest::KOnDesktop shown { world.editor };

        KGUIIO& inputOf (KGUIConnectivityComponent* view, int index) { return ioTestInputOf (view, index); }
        KGUIIO& outputOf (KGUIConnectivityComponent* view, int index) { return ioTestOutputOf (view, index); }
        void selectOutputs (KGUIConnectivityComponent* view, std::initializer_list<int> indexes) { ioTestSelectOutputs (world, view, indexes); }
    };

    /** Counts the times a view asks to be painted again; the view paints as it would without
        it. The view owns it once given. */
    class RepaintCounter : public juce::CachedComponentImage
    {
    public:
        // Keeps references only. The view owns this object, so the counter has to outlive the
        // view.
        RepaintCounter (juce::Component& viewToWatch, int& counter) : view (viewToWatch), count (counter) {}
        void paint (juce::Graphics& g) override { view.paint (g); }
        // Answering true tells JUCE to pass the repaint on to the window as well, so counting does
        // not swallow it.
        bool invalidateAll() override { ++count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
        void releaseResources() override {}

    private:
        juce::Component& view;
        int& count;
    };

    /** Whether the point view keeps the link, at either end. */
    bool ioTestRefersTo (const KGUIIO& point, const KGUILink* link)
    {
        // A link can sit in four places of a point: the single input link, the output list, or one
        // of the two in-out lists. Looking in all four spares the caller from knowing the kind of
        // the point or which end it is.
        const auto has = [link] (const std::vector<KGUILink*>& list) { return std::find (list.begin(), list.end(), link) != list.end(); };
        return point.KgetInputLink() == link || has (point.KgetOutputLinks()) || has (point.KgetInOutSourceLinks())
            || has (point.KgetInOutDestLinks());
    }

    /** Where a drag starts and ends, and what the world holds before it. */
    struct LinkabilityCase
    {
        const char* name;
        // Builds the row's modules in the world it is given and returns the drag's start first,
        // its target second. The points belong to views of that world and must not be used after
        // it is gone.
        std::function<std::pair<KGUIIO*, KGUIIO*> (KLinkingTest::World&)> setUp;
        // Expected answer of dragPoint: whether the target showed its highlight just before the
        // mouse button went up.
        bool highlighted;
        // Total in the world after the drop, not the number added. A link made during set-up
        // counts too, so a refused drop can still expect 1.
        int linksAfter;
    };
}

TEST (IOPointLinkability, OverPointTypesAndStates)
{
    KTest::KScopedProcessStateReset stateReset;
    using World = KLinkingTest::World;
    const auto pair = [] (KGUIIO& a, KGUIIO& b) { return std::pair<KGUIIO*, KGUIIO*> (&a, &b); };

    // The set-up functions capture the pair helper by reference, so they can run only while this
    // test does.
    const LinkabilityCase cases[] = {
        { "an output onto an input of another module", [&] (World& w)
          {
              auto* a = w.show (w.add (kAudioModule, 1, 1, 20, 20));
              auto* b = w.show (w.add (kAudioModule, 1, 1, 300, 20));
              return pair (ioTestOutputOf (a, 0), ioTestInputOf (b, 0));
          }, true, 1 },
        { "an input onto an output of another module", [&] (World& w)
          {
              auto* a = w.show (w.add (kAudioModule, 1, 1, 20, 20));
              auto* b = w.show (w.add (kAudioModule, 1, 1, 300, 20));
              return pair (ioTestInputOf (b, 0), ioTestOutputOf (a, 0));
          }, true, 1 },
        { "a point of the same module", [&] (World& w)
          {
              auto* a = w.show (w.add (kAudioModule, 1, 1, 20, 20));
              return pair (ioTestOutputOf (a, 0), ioTestInputOf (a, 0));
          }, false, 0 },
        { "an output onto an output", [&] (World& w)
          {
              auto* a = w.show (w.add (kAudioModule, 1, 1, 20, 20));
              auto* b = w.show (w.add (kAudioModule, 1, 1, 300, 20));
              return pair (ioTestOutputOf (a, 0), ioTestOutputOf (b, 0));
          }, false, 0 },
        { "an input onto an input", [&] (World& w)
          {
              auto* a = w.show (w.add (kAudioModule, 1, 1, 20, 20));
              auto* b = w.show (w.add (kAudioModule, 1, 1, 300, 20));
              return pair (ioTestInputOf (a, 0), ioTestInputOf (b, 0));
          }, false, 0 },
        { "an audio output onto a logic input", [&] (World& w)
          {
              auto* a = w.show (w.add (kAudioModule, 1, 1, 20, 20));
              auto* b = w.show (w.add (kLogicModule, 1, 1, 300, 20));
              return pair (ioTestOutputOf (a, 0), ioTestInputOf (b, 0));
          }, false, 0 },
        { "an input that already carries a link", [&] (World& w)
          {
              auto* c = w.add (kAudioModule, 1, 1, 20, 200);
              auto* bModel = w.add (kAudioModule, 1, 1, 300, 20);
              // The link from c to b is made in the models before a view exists, so b's input is
              // already taken when the drag from a reaches it. That one link is the 1 expected
              // afterwards.
              KTest::KconnectPoints (*c, 0, *bModel, 0);
              auto* a = w.show (w.add (kAudioModule, 1, 1, 20, 20));
              w.show (c);
              auto* b = w.show (bModel);
              return pair (ioTestOutputOf (a, 0), ioTestInputOf (b, 0));
          }, false, 1 },
        { "three outputs onto an input with only two inputs after it", [&] (World& w)
          {
              auto* a = w.show (w.add (kAudioModule, 3, 3, 20, 20));
              auto* b = w.show (w.add (kAudioModule, 3, 3, 300, 20));
              ioTestSelectOutputs (w, a, { 0, 1, 2 });
              // Three outputs dropped on input 1 would need inputs 1, 2 and 3, but b ends at 2.
              // The drop is refused as a whole: 0 links, not the two that would fit.
              return pair (ioTestOutputOf (a, 0), ioTestInputOf (b, 1));
          }, false, 0 },
        { "three outputs onto the first of three inputs", [&] (World& w)
          {
              auto* a = w.show (w.add (kAudioModule, 3, 3, 20, 20));
              auto* b = w.show (w.add (kAudioModule, 3, 3, 300, 20));
              ioTestSelectOutputs (w, a, { 0, 1, 2 });
              // From input 0 on there is room for all three, so outputs 0, 1 and 2 take inputs 0,
              // 1 and 2.
              return pair (ioTestOutputOf (a, 0), ioTestInputOf (b, 0));
          }, true, 3 },
        { "an input onto an in-out point", [&] (World& w)
          {
              auto* x = w.show (w.add (kInOutModule, 0, 1, 20, 20));
              auto* b = w.show (w.add (kAudioModule, 1, 1, 300, 20));
              return pair (ioTestInputOf (b, 0), ioTestInputOf (x, 0));
          }, true, 1 },
        { "an in-out point onto an in-out point", [&] (World& w)
          {
              auto* x = w.show (w.add (kInOutModule, 0, 1, 20, 20));
              auto* y = w.show (w.add (kInOutModule, 0, 1, 300, 20));
              return pair (ioTestInputOf (x, 0), ioTestInputOf (y, 0));
          }, true, 1 },
        { "an output onto an in-out point without an input link", [&] (World& w)
          {
              auto* a = w.show (w.add (kAudioModule, 1, 1, 20, 20));
              auto* x = w.show (w.add (kInOutModule, 0, 1, 300, 20));
              return pair (ioTestOutputOf (a, 0), ioTestInputOf (x, 0));
          }, true, 1 },
        { "a target that is not editable", [&] (World& w)
          {
              auto* a = w.show (w.add (kAudioModule, 1, 1, 20, 20));
              auto* b = w.show (w.add (kAudioModule, 1, 1, 300, 20));
              // World::show made the view with true here; turning it off after that leaves only
              // the target without editing, while the drag's start keeps it.
              b->KsetDisplayMode (0, false);
              return pair (ioTestOutputOf (a, 0), ioTestInputOf (b, 0));
          }, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new world for each row keeps links, dialogs and selection of one row out of the next,
        // so the expected numbers are absolute.
        KLinkingTest::World w;
        KTest::KOnDesktop caseShown (w.editor);
        const auto [from, onto] = c.setUp (w);
        // The rest dereferences both points, so a failed set-up has to stop the test here.
        ASSERT_NE (nullptr, from);
        ASSERT_NE (nullptr, onto);
        w.startClean();

        EXPECT_EQ (c.highlighted, w.dragPoint (*from, *onto));
        EXPECT_EQ (c.linksAfter, w.countLinks());
        // Refusals for type, place, room or an occupied input are silent. Only a signal loop
        // brings up a dialog, as tested further down.
        EXPECT_TRUE (w.answerer.KgetRequests().empty());
        // The marks have to be gone after a refused drop as well as after a successful one.
        EXPECT_FALSE (onto->KhasDropHighlight());
        // This list and the flag below are globals that outlive the row's world, so anything left
        // in them would carry over into the next row.
        EXPECT_TRUE (gDropTargetIOPoints.isEmpty());
        EXPECT_FALSE (gIODragActive);
    }
}

TEST_F (IOPointLinking, DropMakesLinkViewsAndOneUndoStepTakesThemAllBack)
{
    auto* a = world.show (world.add (kAudioModule, 3, 3, 20, 20));
    auto* b = world.show (world.add (kAudioModule, 3, 3, 300, 20));
    selectOutputs (a, { 0, 1, 2 });
    // Adding the modules may have left entries on the undo stack. Without this, the checks on the
    // first action and on the empty stack would also see those.
    world.startClean();

    // The drag starts at one point only; the other two outputs come along because they are
    // selected.
    ASSERT_TRUE (world.dragPoint (outputOf (a, 0), inputOf (b, 0)));
    ASSERT_EQ (3, world.countLinks());
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        // Stops before front() is called on an empty list.
        ASSERT_EQ (1u, outputOf (a, i).KgetOutputLinks().size());
        auto* link = outputOf (a, i).KgetOutputLinks().front();
        EXPECT_EQ (link, inputOf (b, i).KgetInputLink()); // attached at both ends
        EXPECT_EQ (&world.editor, link->getParentComponent());
        EXPECT_EQ (1, link->KgetRoute().routeType); // level ends: straight
    }
    // One group start for the whole drop, then the three links' entries.
    const auto actions = world.schematic.KgetUndoActions();
    ASSERT_FALSE (actions.isEmpty());
    EXPECT_EQ (4, actions.getFirst());
    EXPECT_EQ (1, (int) std::count (actions.begin(), actions.end(), 4));

    // One step has to remove all three links. Had each link opened its own group, this call would
    // leave two of them.
    world.schematic.KundoLastAction();
    // Work still queued as messages is carried out before the views are looked at.
    KTest::KdeliverMessages();
    EXPECT_EQ (0, world.countLinks());
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_TRUE (outputOf (a, i).KgetOutputLinks().empty());
        EXPECT_EQ (nullptr, inputOf (b, i).KgetInputLink());
    }
    // Nothing is left, so the drop recorded nothing outside its single group.
    EXPECT_TRUE (world.schematic.KisUndoBufferEmpty());
}

// The user deletes a link and takes the delete back: both its points are drawn again as
// linked, whichever end of the link the model put back first.
TEST (IOPointLinkUndo, BothEndsOfALinkPutBackAreDrawnAgain)
{
    KTest::KScopedProcessStateReset stateReset;
    using World = KLinkingTest::World;
    const auto pair = [] (KGUIIO& a, KGUIIO& b) { return std::pair<KGUIIO*, KGUIIO*> (&a, &b); };

    struct UndoCase
    {
        const char* name;
        std::function<std::pair<KGUIIO*, KGUIIO*> (World&)> setUp;
    };
    // The rows differ in the kind of link and in the end at which the drag starts, so the source
    // cannot be taken from the row and is worked out after the drop.
    const UndoCase cases[] = {
        { "an output onto an input", [&] (World& w)
          {
              auto* a = w.show (w.add (kAudioModule, 1, 1, 20, 20));
              auto* b = w.show (w.add (kAudioModule, 1, 1, 300, 20));
              return pair (ioTestOutputOf (a, 0), ioTestInputOf (b, 0));
          } },
        { "an input onto an in-out point", [&] (World& w)
          {
              auto* x = w.show (w.add (kInOutModule, 0, 1, 20, 20));
              auto* b = w.show (w.add (kAudioModule, 1, 1, 300, 20));
              return pair (ioTestInputOf (b, 0), ioTestInputOf (x, 0));
          } },
        { "an output onto an in-out point", [&] (World& w)
          {
              auto* a = w.show (w.add (kAudioModule, 1, 1, 20, 20));
              auto* x = w.show (w.add (kInOutModule, 0, 1, 300, 20));
              return pair (ioTestOutputOf (a, 0), ioTestInputOf (x, 0));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Counted until the world is gone: its points repaint while it is taken down.
        int sourcePaints = 0, destinationPaints = 0;
        World w;
        KTest::KOnDesktop caseShown (w.editor);
        const auto [from, onto] = c.setUp (w);
        ASSERT_NE (nullptr, from);
        ASSERT_NE (nullptr, onto);
        // The link is made by a real drop, so that both views hold it as they would for a user.
        ASSERT_TRUE (w.dragPoint (*from, *onto));
        ASSERT_EQ (1, w.countLinks());

        // The end that owns the link's view is its source.
        auto* source = ! from->KgetOutputLinks().empty() || ! from->KgetInOutSourceLinks().empty() ? from : onto;
        auto* destination = source == from ? onto : from;
        // Decides which list holds the link and which removal call fits it. It is read now because
        // after the delete both lists are empty.
        const bool inOut = ! source->KgetInOutSourceLinks().empty();
        auto* link = inOut ? source->KgetInOutSourceLinks().front() : source->KgetOutputLinks().front();
        ASSERT_TRUE (ioTestRefersTo (*destination, link));
        // Drops the entries of the drag, so the delete is the only thing left to undo.
        w.startClean();

        // The counters go in only after the drag, whose own repaints would otherwise be counted.
        // Each view takes ownership of its counter, hence the bare new.
        source->setCachedComponentImage (new RepaintCounter (*source, sourcePaints));
        destination->setCachedComponentImage (new RepaintCounter (*destination, destinationPaints));

        // Delete, as the editor deletes a selected link.
        if (inOut)
            source->KremoveLinkNotifyReplaced (link->KgetDataModel());
        else
            source->KremoveLinkNotifyRemoved (link->KgetDataModel());
        KTest::KdeliverMessages();
        // From here the old link pointer is not used again, since its view goes with the link.
        ASSERT_EQ (0, w.countLinks());
        EXPECT_FALSE (destination->KgetIOModel()->KisConnected());
        // The exact number of repaints does not matter, only that each end asked for at least one.
        EXPECT_GT (sourcePaints, 0) << "the source drawn unlinked";
        EXPECT_GT (destinationPaints, 0) << "the destination drawn unlinked";

        // Undo: the model's points carry the link again and their views draw it.
        sourcePaints = destinationPaints = 0;
        w.schematic.KundoLastAction();
        KTest::KdeliverMessages();
        ASSERT_EQ (1, w.countLinks());
        // Looked up afresh, since the link put back need not have the view it had before.
        auto* back = inOut ? source->KgetInOutSourceLinks().front() : source->KgetOutputLinks().front();
        // The source was just shown to hold the link; this shows that the other end refers to the
        // very same view.
        EXPECT_TRUE (ioTestRefersTo (*destination, back));
        EXPECT_TRUE (destination->KgetIOModel()->KisConnected());
        EXPECT_GT (sourcePaints, 0) << "the source drawn linked";
        EXPECT_GT (destinationPaints, 0) << "the destination drawn linked";
    }
}

TEST_F (IOPointLinking, SignalLoopIsRefusedWithItsMessageAndLeavesNoMarks)
{
    auto* aModel = world.add (kAudioModule, 1, 1, 20, 20);
    auto* bModel = world.add (kAudioModule, 1, 1, 300, 20);
    auto* a = world.show (aModel);
    auto* b = world.show (bModel);
    ASSERT_TRUE (world.dragPoint (outputOf (a, 0), inputOf (b, 0)));
    ASSERT_EQ (1, world.countLinks());
    // This link is part of the loop that the refused drop would close, so it is the one that gets
    // marked.
    auto* existing = outputOf (a, 0).KgetOutputLinks().front();
    // Taken before the refused drop, as the mark changes the colour and there would be nothing to
    // compare with afterwards.
    const auto colourBefore = existing->KgetWireColour();
    world.startClean();

    // b's output back onto a's input would close a -> b -> a.
    world.dragPoint (outputOf (b, 0), inputOf (a, 0));
    EXPECT_EQ (1, world.countLinks());
    // Must hold before the first request is read by index.
    ASSERT_EQ (1u, world.answerer.KgetRequests().size());
    EXPECT_EQ (KDialogKind::warningOkCancel, world.answerer.KgetRequests()[0].kind);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (163), world.answerer.KgetRequests()[0].message);
    EXPECT_EQ (colourBefore, existing->KgetWireColour()); // the loop mark is gone again
    EXPECT_FLOAT_EQ (1.0f, existing->KgetWireThickness());

    // The same from the other end (an input dropped onto an output) is refused alike.
    world.dragPoint (inputOf (a, 0), outputOf (b, 0));
    EXPECT_EQ (1, world.countLinks());
    // The answerer keeps its requests between drags, so 2 means one dialog for each attempt.
    EXPECT_EQ (2u, world.answerer.KgetRequests().size());
    EXPECT_EQ (colourBefore, existing->KgetWireColour());
}

TEST_F (IOPointLinking, DropOntoAnInOutPointIsNotCheckedForLoops)
{
    auto* x = world.show (world.add (kInOutModule, 0, 1, 20, 20));
    auto* b = world.show (world.add (kAudioModule, 1, 1, 300, 20));
    ASSERT_TRUE (world.dragPoint (outputOf (x, 0), inputOf (b, 0)));
    // Forgets undo entries only. The link from x to b stays and is what makes the next drop a
    // loop.
    world.startClean();

    // b's output onto x's in-out point closes x -> b -> x, but in-out points are exempt.
    EXPECT_TRUE (world.dragPoint (outputOf (b, 0), inputOf (x, 0)));
    // The link from x plus the new one. The same shape between ordinary points stops at 1 and
    // asks.
    EXPECT_EQ (2, world.countLinks());
    EXPECT_TRUE (world.answerer.KgetRequests().empty());
}

TEST_F (IOPointLinking, InOutPointWithAnInputLinkRefusesOutputsButTakesInputsAndInOutPoints)
{
    auto* a = world.show (world.add (kAudioModule, 1, 1, 20, 20));
    auto* b = world.show (world.add (kAudioModule, 2, 2, 20, 200));
    auto* x = world.show (world.add (kInOutModule, 0, 1, 300, 20));
    auto* y = world.show (world.add (kInOutModule, 0, 1, 300, 200));
    // Uses input 1 of b, so that input 0 stays free for the drag onto the in-out point below.
    ASSERT_TRUE (world.dragPoint (outputOf (a, 0), inputOf (b, 1)));
    auto* someLink = outputOf (a, 0).KgetOutputLinks().front();

    auto& inOut = inputOf (x, 0);
    // The link is borrowed: it runs from a to b's input 1 and is only entered by hand in x's view.
    // This gives x an input link without another link in the schematic, so the count starts at 1.
    inOut.KaddInputLink (someLink);
    world.startClean();

    // With the input link present an output is turned away and the count stays at 1. The two drops
    // that follow are accepted and bring it to 2 and then 3.
    EXPECT_FALSE (world.dragPoint (outputOf (b, 0), inOut));
    EXPECT_EQ (1, world.countLinks());
    EXPECT_TRUE (world.dragPoint (inputOf (b, 0), inOut));
    EXPECT_EQ (2, world.countLinks());
    EXPECT_TRUE (world.dragPoint (inputOf (y, 0), inOut));
    EXPECT_EQ (3, world.countLinks());

    // Takes the borrowed link out again before the world is torn down, so that x's view does not
    // hold on to a link of two other modules.
    inOut.KremoveInputLink (someLink);
}

TEST_F (IOPointLinking, LinkListsKeepOneEntryAndRefuseAbsentRemovals)
{
    auto* a = world.show (world.add (kAudioModule, 1, 1, 20, 20));
    auto* b = world.show (world.add (kAudioModule, 1, 1, 300, 20));
    auto* c = world.show (world.add (kAudioModule, 1, 1, 20, 200));
    auto* d = world.show (world.add (kAudioModule, 1, 1, 300, 200));
    ASSERT_TRUE (world.dragPoint (outputOf (a, 0), inputOf (b, 0)));
    // A second, unrelated link, needed below as one that b's input does not yet hold.
    ASSERT_TRUE (world.dragPoint (outputOf (c, 0), inputOf (d, 0)));
    auto& out = outputOf (a, 0);
    auto* link = out.KgetOutputLinks().front();
    auto* other = outputOf (c, 0).KgetOutputLinks().front();

    // Adding a link twice counts as success: the call answers true, the list stays at one entry
    // and a warning is logged.
    EXPECT_TRUE (out.KaddOutputLink (link));
    EXPECT_EQ (1u, out.KgetOutputLinks().size());
    EXPECT_EQ (1, world.log.KcountLines ("KGUIIO::KaddOutputLink: IO point already has the link added"));

    // The link is in b's input slot, not in its in-out list, so the removal finds nothing, answers
    // false and logs it.
    EXPECT_FALSE (inputOf (b, 0).KremoveInOutDestLink (link));
    EXPECT_EQ (1, world.log.KcountLines ("KGUIIO::KremoveInOutDestLink: Cannot remove input and output link"));

    // A second input link is refused and the first stays.
    auto& in = inputOf (b, 0);
    // The answer is true although the link is not taken. The answer alone cannot tell, so the held
    // link is read back.
    EXPECT_TRUE (in.KaddInputLink (other));
    EXPECT_EQ (link, in.KgetInputLink());
    EXPECT_EQ (1, world.log.KcountLines ("KGUIIO::KaddInputLink: Adding input link to IO points that already has input connected"));
}
