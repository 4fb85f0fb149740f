#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "devices/KBaseDevice.h"
#include "devices/KCalConsoleDevice.h"
#include "discovery/KDantePhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "model/system/KSystemIO.h"
#include "foundation/KLogger.h"
#include "model/KObjectFactory.h"
#include "model/KObjectPropertyList.h"
#include "ctl/KCTLModuleComponent.h"
#include "definitions/KParameterDefinition.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPParameterID.h"
#include "pages/KControlBaseComponent.h"
#include "ui/canvas/KGUISizableComponent.h"
#include "project/KControlSchematicContainer.h"
#include "project/KProjectScheduleContainer.h"
#include "model/KNamedComponent.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUILink.h"
#include "ui/dialogs/KConsoleDocumentDataDialog.h"
#include "ui/dialogs/KDeviceCardConfigDialog.h"
#include "ui/editors/BrastelControlPanelEditor.h"
#include "ui/editors/KControlSchematicEditor.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/editors/KMiniControlPanelEditor.h"
#include "ui/editors/KEditorPropertyPanel.h"
#include "ui/editors/KProjectEditor.h"
#include "ui/editors/KSchematicEditor.h"
#include "ui/editors/tests/KDisplayTestWorld.h"
#include "ui/widgets/KMouseMoveEventFilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>

// The main road of design on the sample site: modules dragged from the palette onto the
// processor schematic, linked, moved and taken back step by step; and the project editor
// placing a device whose options want configuring.
namespace
{
    /** One palette entry: a leaf that starts the framework's drag-and-drop of a definition,
        in a window that is the drag's container. */
    class PaletteStandIn : public juce::Component,
                           public juce::DragAndDropContainer
    {
    public:
        class Leaf : public juce::Component
        {
        public:
            // Called for every move of a drag, but starts the framework's drag once: later moves
            // find it active and return. With no data set, a drag of the leaf does nothing.
            void mouseDrag (const juce::MouseEvent&) override
            {
                auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
                if (data == nullptr || container == nullptr || container->isDragAndDropActive())
                    return;
                // The var holds a counted reference to the data. A one-pixel transparent image is
                // given because JUCE would otherwise take a picture of the leaf, and the last
                // argument lets the drag leave this window for the editor's, which is a separate
                // one.
                container->startDragging (juce::var (data.get()), this, juce::ScaledImage (juce::Image (juce::Image::ARGB, 1, 1, true), 1.0), true);
            }
            // Set by dragOnto for the length of one drag and null otherwise.
            KDragAndDropData::Ptr data;
        };

        PaletteStandIn()
        {
            addAndMakeVisible (leaf);
            setSize (160, 40);
            leaf.setBounds (0, 0, 160, 40);
        }

        /** Drags the definition from the leaf and lets it go over the target at the point. */
        void dragOnto (int kind, void* definition, juce::Component& target, juce::Point<int> at)
        {
            // The leaf's counted pointer owns the new data, so nothing has to delete it by hand.
            leaf.data = new KDragAndDropData (kind, definition);
            const juce::Point<int> press { 10, 10 };
            // The mouse events are all sent to the leaf, even those over the target, so the
            // target's point is converted into the leaf's coordinates.
            const auto over = leaf.getLocalPoint (&target, at);
            KTest::KmouseDown (leaf, press);
            // The first move goes 8 pixels sideways, from (10, 10) to (18, 10), and starts the
            // drag while still on the leaf. The next two approach the target one pixel off and
            // then exactly, so that the target sees movement before the drop.
            KTest::KmouseDrag (leaf, press + juce::Point<int> (8, 0));
            KTest::KmouseDrag (leaf, over + juce::Point<int> (1, 0));
            KTest::KmouseDrag (leaf, over);
            KTest::KmouseUp (leaf, over, {});
            // Counted after the release, so a window that the drop has already opened by then
            // belongs to the count and does not hold up the wait below.
            const int desktop = juce::Desktop::getInstance().getNumComponents();
            // The framework fades the drag's picture out on the desktop after the drop.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([this, desktop]
            {
                auto& screen = juce::Desktop::getInstance();
                return ! isDragAndDropActive() && ! screen.getAnimator().isAnimating() && screen.getNumComponents() <= desktop;
            }, 20000));
            leaf.data = nullptr;
        }

        Leaf leaf;
    };

    /** Writes the open and close requests the site's editors make. */
    class SiteEditorListener : public KEditorListener
    {
    public:
        // The container is kept beside the text, since the text holds just the ID, the index and
        // the flag. A request written as "container 65535 0 0" therefore still lets a test check
        // which object was meant.
        void KeditContainerRequest (juce::uint16 id, int index, KBaseObject* container, int flag) override
        {
            calls.add ("container " + juce::String (id) + " " + juce::String (index) + " " + juce::String (flag));
            containers.add (container);
        }
        void KcloseContainerEditorRequest (juce::uint16 id, KBaseObject*) override { calls.add ("close container " + juce::String (id)); }
        void KeditDSPParameterRequest (juce::uint16 id, KComponent*) override { calls.add ("dsp " + juce::String (id)); }
        // Requests with an empty body leave no trace in calls, so a test that compares calls
        // cannot tell whether they were made.
        void KeditAWDSPParameterRequest (juce::uint16, KComponent*) override {}
        void KeditSimpleDSPDeviceParameterRequest (juce::uint16, KBaseObject*, KComponent*, KComponent*, KComponent*) override {}
        void KeditDSPMicPreParameterRequest (juce::uint16 id, const juce::String& name, KComponent* card, int a, int b) override
        {
            calls.add ("mic pre " + juce::String (id) + " " + name + " " + juce::String (a) + " " + juce::String (b));
            cards.add (card);
        }
        void KeditDeviceResourceRequest (juce::uint16, KBaseObject*) override {}
        void KcloseParameterEditorRequest (juce::uint16 id) override { calls.add ("close parameters " + juce::String (id)); }
        // Answers that the panel is open whatever the ID, which is what the state query in
        // ModuleViewsAskTheWorkspaceForTheirPanels expects to hear.
        void KisParameterEditorOpen (juce::uint16, bool& open) override { open = true; }
        void KeditCTLParameterRequest (juce::uint16 id, KComponent*) override { calls.add ("ctl " + juce::String (id)); }
        void KeditDeviceControlContainerRequest (juce::uint16, KBaseObject*) override {}
        void KcloseDeviceEditorRequest (juce::uint16, KBaseObject*) override {}
        void KeditComponentRemoveRequest (juce::uint16) override {}
        void KeditorResized (int, int) override {}
        // Counted rather than written to calls, because one drag reports many positions and their
        // number is not fixed.
        void KeditorDragOver (int, int) override { ++dragOvers; }

        // In order of arrival, so that comparing the whole array checks the order of the requests
        // as well as their content.
        juce::StringArray calls;
        // One entry for each "container" line in calls, in the same order. The pointers are not
        // owned.
        juce::Array<KBaseObject*> containers;
        // One entry for each "mic pre" line in calls. The pointers are not owned, and a card may
        // be gone by the time the next case runs, so they are cleared along with calls.
        juce::Array<KComponent*> cards;
        int dragOvers = 0;
    };

    // Takes the inspector's place and keeps how often it was asked to show something and what it
    // was asked last. Tests compare the count before and after a step to see that a refresh took
    // place.
    class CountingPropertyPanel : public KEditorPropertyPanel
    {
    public:
        void KshowObjectProperties (KUndoableContainer*, bool, bool, const juce::Array<KBaseObject*>& objects) override
        {
            ++shown;
            // Copies the array but not the objects: the pointers are for comparing and may outlive
            // what they point to.
            lastShown = objects;
        }
        void KsetPaletteMode (int) override {}
        int shown = 0;
        juce::Array<KBaseObject*> lastShown;
    };

    /** A discovered Dante unit with 16 channels each way, named after their side and number. */
    class NamedChannelsUnit : public KDantePhysicalDevice
    {
    public:
        NamedChannelsUnit() : KDantePhysicalDevice (nullptr)
        {
            // Both arrays are filled to their full length, although the unit reports 16 channels
            // each way. Index 0 is "Rx 1" and index 15 is "Rx 16", so a name's number is always
            // one above its channel index.
            for (int i = 0; i < 128; ++i)
            {
                receive[i] = "Rx " + juce::String (i + 1);
                transmit[i] = "Tx " + juce::String (i + 1);
            }
        }

        juce::int32 KgetDanteInputCount() override { return 16; }
        juce::int32 KgetDanteOutputCount() override { return 16; }
        // Hands out the member array itself, so the names can be read for as long as the unit
        // lives.
        const juce::String* KgetDanteReceiveChannelNames() override { return receive; }
        const juce::String* KgetDanteTransmitChannelNames() override { return transmit; }

        juce::String receive[128], transmit[128];
    };

    /** The network-audio (Dante) ports of one side of a device, in point order. */
    juce::Array<KSystemNetworkAudioIO*> danteSideOf (KConnectivityComponent& device, bool inputs)
    {
        // Points of other kinds are left out, so a position in the result counts network-audio
        // ports and may differ from the point's index on the device. The ports still belong to the
        // device.
        juce::Array<KSystemNetworkAudioIO*> ports;
        const int count = inputs ? device.KgetNumInputPoints() : device.KgetNumOutputPoints();
        for (int i = 0; i < count; ++i)
            if (auto* port = dynamic_cast<KSystemNetworkAudioIO*> (inputs ? device.KgetInputPoint (i) : device.KgetOutputPoint (i)))
                ports.add (port);
        return ports;
    }

    // Owns the editor under test through its base class. Tests that need the derived type keep a
    // plain pointer of their own and move the editor in here, so that TearDown destroys it even
    // when an assertion ends the test early.
    class SampleSiteEditor : public ::testing::Test
    {
    protected:
        // A failed assertion here keeps the test's body from running, so the tests may use the
        // schematic without checking it again.
        void SetUp() override
        {
            ASSERT_NE (nullptr, site.KgetSchematic()) << site.KgetFailure();
            KcreateCanvasResources();
            KCanvasViews::KregisterConstructors();
            standIns = KDisplayTest::KstandInModuleViews();
            // The editors reach the inspector through this global pointer. It refers to a member
            // of the fixture and has to be withdrawn before the fixture goes.
            KEditorPanels::KsetPropertyPanel (&panel);
        }

        // The order matters: the windows go before the components they were made from, the option
        // dialog is released while the editor that may be listening for its answer still exists,
        // and the property panel is withdrawn once no editor is left to use it.
        void TearDown() override
        {
            shownPalette.reset();
            shownEditor.reset();
            KDeviceCardConfigDialog::KreleaseInstance();
            editor.reset();
            KEditorPanels::KsetPropertyPanel (nullptr);
        }

        // Finds the view by the identity of its model, which still works when several modules
        // share a name, as modules dropped from one definition may. Returns null when the model
        // has no view in the current editor.
        KGUIConnectivityComponent* viewOf (const KBaseObject* model) const
        {
            for (int i = 0; i < editor->KgetNumChildren(); ++i)
                if (auto* view = dynamic_cast<KGUIConnectivityComponent*> (editor->KgetChild (i)); view != nullptr && view->KgetDataModel() == model)
                    return view;
            return nullptr;
        }

        // Looks at the container's direct children and returns the first of that name, or null. A
        // second module of the same name further on is not found this way.
        KComponent* moduleNamed (KBaseContainer& container, const juce::String& name) const
        {
            for (int i = 0; i < container.KgetNumChildren(); ++i)
                if (auto* named = dynamic_cast<KNamedComponent*> (container.KgetChild (i)); named != nullptr && named->KgetName() == name)
                    return named;
            return nullptr;
        }

        // Needs an editor that already exists, and sizes it before it goes on the desktop. The
        // palette stands at 20 and is 160 wide, so it ends at 180 and leaves the editor's window
        // at 240 uncovered.
        void show (KBaseEditor& shownEditorComponent, int width, int height)
        {
            shownEditorComponent.setSize (width, height);
            shownEditor = std::make_unique<KTest::KOnDesktop> (shownEditorComponent, 240, 40);
            shownPalette = std::make_unique<KTest::KOnDesktop> (palette, 20, 40);
        }

        /** Presses on the point, drags onto the other one and lets go there, as a person
            draws a link; waits until the drag's picture has left the desktop. */
        void drawLink (KGUIIO& from, KGUIIO& onto)
        {
            // The same spot inside both points is used: (5, 5) of the far point, expressed in the
            // coordinates of the near one, which receives all the events of the drag.
            const juce::Point<int> press { 5, 5 };
            const auto over = from.getLocalPoint (&onto, press);
            // Counted before the press, so the wait ends when the desktop holds no more than it
            // did before the drag's picture appeared.
            const int desktopBefore = juce::Desktop::getInstance().getNumComponents();
            KTest::KmouseDown (from, press);
            // A short move first, so that the drag begins on the point itself before the pointer
            // jumps to the other one.
            KTest::KmouseDrag (from, press + juce::Point<int> (8, 0));
            KTest::KmouseDrag (from, over + juce::Point<int> (1, 0));
            KTest::KmouseDrag (from, over);
            KTest::KmouseUp (from, over, {});
            // The drag's picture leaves the desktop only once its fade has ended, which on a
            // loaded machine takes a while.
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([&from, desktopBefore]
            {
                return ! from.isDragAndDropActive() && juce::Desktop::getInstance().getNumComponents() <= desktopBefore;
            }, 20000));
        }

        // Declared first and so destroyed last, after the site, the log capture and everything
        // else the fixture holds.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KSampleSite site;
        // Kept for the whole test, because views may be made at any time: when an editor is
        // filled, and again when a module is dropped or pasted.
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> standIns;
        CountingPropertyPanel panel;
        // Each fixture has one palette, whose single leaf is given new data for each drag.
        PaletteStandIn palette;
        std::unique_ptr<KBaseEditor> editor;
        std::unique_ptr<KTest::KOnDesktop> shownEditor, shownPalette;
    };
}

// Four steps are recorded, namely two drops, one link and one move, and then taken back in
// reverse. The checks after each undo show that every step was a single entry: the move of two
// modules returns with one undo, not two.
TEST_F (SampleSiteEditor, ModulesDroppedLinkedAndMovedAreTakenBackStepByStep)
{
    auto& schematic = *site.KgetSchematic();
    auto* device = dynamic_cast<KBaseDevice*> (schematic.KgetParent());
    ASSERT_NE (nullptr, device);
    auto schematicEditor = std::make_unique<KSchematicEditor> (&schematic);
    schematicEditor->KsetDeviceModel (dynamic_cast<KComponent*> (device)->KgetModel(), device->KgetProcessorName());
    // The fixture knows the editor by its base class; this pointer keeps the derived type within
    // reach after the move on the next line.
    auto* shownSchematic = schematicEditor.get();
    editor = std::move (schematicEditor);
    editor->KinstantiateContainerGUIComponent();
    SiteEditorListener listener;
    editor->KaddEditorListener (&listener);
    show (*editor, 1300, 900);
    // Emptied so that the buffer holds the test's own steps and nothing from before them. The
    // check for an empty buffer at the end relies on this.
    schematic.KclearUndoBuffer();
    const int before = schematic.KgetNumChildren();

    // Two filters of the site's kind, dropped on empty page below the design.
    auto* lowCut = moduleNamed (schematic, "Low Cut");
    ASSERT_NE (nullptr, lowCut);
    palette.dragOnto (KBaseEditor::kDragKindModule, lowCut->KgetDefinition(), *editor, { 203, 587 });
    palette.dragOnto (KBaseEditor::kDragKindModule, lowCut->KgetDefinition(), *editor, { 605, 582 });
    ASSERT_EQ (before + 2, schematic.KgetNumChildren());
    // New modules are appended, so the first drop sits at index before and the second right after
    // it.
    auto* first = dynamic_cast<KSizableComponent*> (schematic.KgetChild (before));
    auto* second = dynamic_cast<KSizableComponent*> (schematic.KgetChild (before + 1));
    ASSERT_TRUE (first != nullptr && second != nullptr);
    // Drops land on a grid of ten, rounded down on both axes: (203, 587) becomes (200, 580), and
    // the 587 does not go up to 590.
    EXPECT_EQ (juce::Point<int> (200, 580), juce::Point<int> (first->KgetX(), first->KgetY()));
    EXPECT_EQ (juce::Point<int> (600, 580), juce::Point<int> (second->KgetX(), second->KgetY()));
    // A drop selects what it brought in and replaces the selection before it, so two drops leave
    // one view selected.
    EXPECT_EQ (1, shownSchematic->KgetSelectedComponents().size());
    // The workspace heard where the drags went, to scroll along.
    EXPECT_GT (listener.dragOvers, 0);

    // Linked by dragging from the first one's output onto the second one's input.
    auto* from = viewOf (first)->KgetOutputPointView (0);
    auto* onto = viewOf (second)->KgetInputPointView (0);
    ASSERT_TRUE (from != nullptr && onto != nullptr);
    drawLink (*from, *onto);
    ASSERT_EQ (1u, from->KgetOutputLinks().size()) << log.KgetMessages().joinIntoString ("\n");

    // Both moved by a mouse drag of the first one's view.
    editor->KclearAllSelection();
    // The multiple-select request adds to the selection, which is why it is cleared first. With
    // both views selected, a drag on one moves the other along.
    editor->KguiComponentMultipleSelectRequestHandler (viewOf (first));
    editor->KguiComponentMultipleSelectRequestHandler (viewOf (second));
    auto* firstView = viewOf (first);
    // The drag covers 74 - 20 = 54 pixels. Added to 200 and 600 that gives 254 and 654, which the
    // grid takes down to 250 and 650.
    KTest::KmouseDown (*firstView, { 20, 10 });
    KTest::KmouseDrag (*firstView, { 74, 10 });
    // The release must not overtake the move, so messages are pumped until the filter has passed
    // it on.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return ! KMouseMoveEventFilter::KgetInstance()->KisWaiting(); }));
    KTest::KmouseUp (*firstView, { 74, 10 });
    EXPECT_EQ (250, first->KgetX());
    EXPECT_EQ (650, second->KgetX());
    EXPECT_TRUE (KTest::KwriteSnapshot (*editor, "sample-site-schematic-editor").existsAsFile());

    // Taken back: the move, the link, then each drop.
    schematic.KundoLastAction();
    EXPECT_EQ (200, first->KgetX());
    EXPECT_EQ (600, second->KgetX());
    schematic.KundoLastAction();
    // The view is asked for afresh from the model, so the check does not depend on a view pointer
    // from before the undo.
    EXPECT_TRUE (viewOf (first)->KgetOutputPointView (0)->KgetOutputLinks().empty());
    schematic.KundoLastAction();
    EXPECT_EQ (before + 1, schematic.KgetNumChildren());
    schematic.KundoLastAction();
    EXPECT_EQ (before, schematic.KgetNumChildren());
    // Nothing else was recorded along the way: a selection, a snapshot or a drag that left an
    // entry of its own would show up here.
    EXPECT_TRUE (schematic.KisUndoBufferEmpty());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetMessages().joinIntoString ("\n");
    // The listener is a local of this test while the editor lives on until TearDown, so it is
    // taken off before it goes out of scope.
    editor->KremoveEditorListener (&listener);
}

// Runs two editors against two keys. Delete and Ctrl+Z reach the same end by different ways, one
// by removing the selected link and the other by undoing the drawing of it, so the same checks
// serve both.
TEST_F (SampleSiteEditor, ALinkJustDrawnIsWhatDeleteAndUndoTake)
{
    // In each editor an output that already feeds one input is drawn onto a free input: in the
    // schematic, of a filter dropped from the palette for it (the design feeds all its inputs).
    struct Case
    {
        const char* editorName;
        const char* source;
        const char* destination;
    };
    // A null destination stands for a filter that is dropped from the palette during the case.
    const Case cases[] = {
        { "schematic", "High Band Limiter", nullptr },
        { "control schematic", "Not Busy", "Either Call" },
    };
    struct Key
    {
        const char* name;
        juce::KeyPress key;
    };
    const Key keys[] = {
        { "Delete", juce::KeyPress (juce::KeyPress::deleteKey) },
        { "Ctrl+Z", juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.editorName);
        // The case's name doubles as the switch between the two editors, so renaming it in the
        // table would change which editor is built.
        const bool schematicCase = juce::String (c.editorName) == "schematic";
        KUndoableContainer* container = nullptr;
        if (schematicCase)
        {
            container = site.KgetSchematic();
            editor = std::make_unique<KSchematicEditor> (site.KgetSchematic());
        }
        else
        {
            container = site.KgetControlSchematic();
            editor = std::make_unique<KControlSchematicEditor> (site.KgetControlSchematic());
        }
        editor->KinstantiateContainerGUIComponent();
        show (*editor, 1300, 900);
        KComponent* destination = nullptr;
        if (c.destination != nullptr)
        {
            destination = moduleNamed (*container, c.destination);
        }
        else
        {
            auto* lowCut = moduleNamed (*container, "Low Cut");
            ASSERT_NE (nullptr, lowCut);
            palette.dragOnto (KBaseEditor::kDragKindModule, lowCut->KgetDefinition(), *editor, { 605, 582 });
            // The dropped filter was appended, which makes it the container's last child.
            destination = dynamic_cast<KComponent*> (container->KgetChild (container->KgetNumChildren() - 1));
        }
        // Cleared after the drop, so that Ctrl+Z later meets the drawn link and not the dropped
        // filter.
        container->KclearUndoBuffer();

        auto* source = moduleNamed (*container, c.source);
        ASSERT_TRUE (source != nullptr && destination != nullptr);
        auto* from = viewOf (source)->KgetOutputPointView (0);
        ASSERT_NE (nullptr, from);
        // The first input of the destination that nothing feeds yet and that takes the output.
        KGUIIO* onto = nullptr;
        auto* destinationView = viewOf (destination);
        // The loop stops at the first point that qualifies. Being linkable matters because a
        // module can have inputs of another kind than the source's output.
        for (int i = 0; i < destinationView->KgetNumInputPointViews() && onto == nullptr; ++i)
            if (auto* point = destinationView->KgetInputPointView (i);
                point != nullptr && point->KgetInputLink() == nullptr && point->KisLinkableWith (from->KgetPointIdentity()))
                onto = point;
        ASSERT_NE (nullptr, onto);
        // The output already feeds something, so the checks compare with this count and not with
        // zero.
        const size_t linksBefore = from->KgetOutputLinks().size();

        for (const auto& k : keys)
        {
            SCOPED_TRACE (k.name);
            // Each key starts from a link drawn anew, since the key before it took the last one
            // away. After Delete the buffer still holds older steps, but the newest is this
            // drawing, and that is what Ctrl+Z takes back.
            drawLink (*from, *onto);
            ASSERT_EQ (linksBefore + 1, from->KgetOutputLinks().size()) << log.KgetMessages().joinIntoString ("\n");
            auto* drawn = onto->KgetInputLink();
            // Read back from the input side, which shows that both ends know of the link and gives
            // the pointer that the selection and the inspector are compared with.
            ASSERT_NE (nullptr, drawn);

            // Drawn selected, shown in the inspector, and the keys go to the editor.
            EXPECT_EQ (juce::Array<KGUILink*> { drawn }, editor->KgetSelectedLinks());
            EXPECT_EQ (juce::Array<KBaseObject*> { drawn }, panel.lastShown);
            // Focus arrives by way of the message loop, so it is waited for. A key pressed without
            // it would say nothing about where a user's keys go after drawing.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] { return editor->hasKeyboardFocus (false); }));

            if (schematicCase && k.key.getKeyCode() == juce::KeyPress::deleteKey)
                EXPECT_TRUE (KTest::KwriteSnapshot (*editor, "sample-site-schematic-link-drawn").existsAsFile());

            KTest::KpressKey (*editor, k.key);
            EXPECT_EQ (linksBefore, from->KgetOutputLinks().size());
            // Both ends must let go of the link: the output's list is back to its old size and the
            // input is free for the next key.
            EXPECT_EQ (nullptr, onto->KgetInputLink());
            EXPECT_TRUE (editor->KgetSelectedLinks().isEmpty());
        }
        // The window goes before the editor it shows, and both before the next case puts its own
        // editor in their place.
        shownEditor.reset();
        editor.reset();
    }
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetMessages().joinIntoString ("\n");
}

// Drops a device of a model that the test defines itself and follows the option dialog from its
// opening to the refresh that its closing brings about.
TEST_F (SampleSiteEditor, ProjectEditorOpensTheOptionsOfANewCardDevice)
{
    // The returned object stays in scope for the whole test. The definition it stands for is
    // looked up below by the same name, CARD_DSP.
    auto model = KTest::KscopedPembraModel (701018, "CARD_DSP", " PROCESSOR=\"TEST_CORE\" DSP_D_TYPE=\"1\" IOCARD_CONFIGURABLE=\"TRUE\"");
    auto& project = *site.KgetProject();
    editor = std::make_unique<KProjectEditor> (&project);
    editor->KinstantiateContainerGUIComponent();
    show (*editor, 1300, 900);
    EXPECT_TRUE (editor->KhasZoomSlider());
    EXPECT_EQ (project.KgetNumChildren(), editor->KgetNumChildren());

    // Taken before the drop, so it is both the old count and the index at which the new device
    // will stand.
    const int devices = project.KgetNumChildren();
    const int pageWidth = project.KgetContainerWidth();
    auto* definition = KDefinitionLibraryManager::KgetInstance().KgetDefinitionByName ("CARD_DSP");
    ASSERT_NE (nullptr, definition);
    palette.dragOnto (KBaseEditor::kDragKindDevice, definition, *editor, { 655, 44 });
    ASSERT_EQ (devices + 1, project.KgetNumChildren());
    auto* device = dynamic_cast<KSizableComponent*> (project.KgetChild (devices));
    ASSERT_NE (nullptr, device);
    // On the grid at the drop point, moved in where it would stick out of the page.
    const int expectedX = std::min (650, (pageWidth - device->KgetWidth()) / 10 * 10);
    // The expected position takes the smaller of two grid places. On a page 800 wide, a device 173
    // wide could start no further right than (800 - 173) / 10 * 10 = 620, so it would stand at 620
    // and not at 650. The drop at 44 goes down to 40.
    EXPECT_EQ (juce::Point<int> (expectedX, 40), juce::Point<int> (device->KgetX(), device->KgetY()));

    EXPECT_TRUE (KTest::KwriteSnapshot (*editor, "sample-site-project-editor").existsAsFile());

    // The option dialog shows the new device; its answer (callback 2) refreshes the inspector.
    auto* dialog = KDeviceCardConfigDialog::KgetInstance();
    EXPECT_EQ (device, dialog->KgetDevice());
    EXPECT_TRUE (dialog->isShowing());
    // Cast down to KProjectEditor first and then to its listener base, because registration goes
    // by the listener's address, which need not be the address of the editor's other bases.
    EXPECT_TRUE (KUtility::KisModalDialogRegistered (static_cast<KModalDialogResultListener*> (static_cast<KProjectEditor*> (editor.get()))));
    // Both figures are taken with the dialog still open. The wait then needs a further refresh of
    // the inspector and one desktop component fewer, so a dialog that closes without passing on
    // its answer fails.
    const int shownBefore = panel.shown;
    const int desktop = juce::Desktop::getInstance().getNumComponents();
    KTest::KcloseWindow (*dialog);
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([this, shownBefore, desktop]
    {
        return panel.shown > shownBefore && juce::Desktop::getInstance().getNumComponents() < desktop;
    }));
    // The registration ends with the answer; a listener left behind would outlive the editor that
    // TearDown destroys.
    EXPECT_FALSE (KUtility::KisModalDialogRegistered (static_cast<KModalDialogResultListener*> (static_cast<KProjectEditor*> (editor.get()))));
}

// Opens the same dialog in two ways and waits each time until the editor is no longer registered
// as its listener. The second opening starts from a clean state only because the first was waited
// out.
TEST_F (SampleSiteEditor, DocumentDetailsOpenFromTheirPropertyAndTheTitleBlock)
{
    auto& schematic = *site.KgetSchematic();
    auto documentEditor = std::make_unique<KSchematicEditor> (&schematic);
    auto* shownDocument = documentEditor.get();
    editor = std::move (documentEditor);
    editor->KinstantiateContainerGUIComponent();
    show (*editor, 1300, 900);

    KObjectPropertyList list;
    EXPECT_TRUE (editor->KgetPropertyData (list, true, true));
    // The list is read by the property's own ID, the one that is passed back below to open the
    // dialog.
    EXPECT_EQ ("Document Details", list[KDocumentEditor::kDocumentDetailsProperty].value.toString());

    auto* dialog = KConsoleDocumentDataDialog::KgetInstance();
    // Counted before the dialog opens, so the waits below end when the desktop is back to this
    // number. The project editor test counts with its dialog open and waits for fewer instead.
    const int desktop = juce::Desktop::getInstance().getNumComponents();
    // Setting this property opens the dialog and changes no value at once, and the result is false
    // accordingly. The empty var shows that the value passed does not matter here.
    EXPECT_FALSE (editor->KsetPropertyData (KDocumentEditor::kDocumentDetailsProperty, juce::var()));
    EXPECT_TRUE (dialog->isShowing());
    EXPECT_EQ (site.KgetProject(), dialog->KgetProject());
    EXPECT_EQ (&schematic, dialog->KgetDocument());
    EXPECT_TRUE (KUtility::KisModalDialogRegistered (shownDocument));
    KTest::KcloseWindow (*dialog);
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([shownDocument, desktop]
    {
        return ! KUtility::KisModalDialogRegistered (shownDocument) && juce::Desktop::getInstance().getNumComponents() <= desktop;
    }));

    // A double click on the title block opens them too.
    const auto block = shownDocument->KgetTitleBlockArea();
    // The event is built by hand and given straight to the editor: the centre of the title block
    // in the editor's own coordinates, with a click count of 2.
    editor->mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), block.getCentre().toFloat(), {}, 0.0f, 0.0f, 0.0f,
                                                0.0f, 0.0f, editor.get(), editor.get(), juce::Time::getCurrentTime(), block.getCentre().toFloat(),
                                                juce::Time::getCurrentTime(), 2, false));
    // The same instance is shown again, since closing the dialog does not delete it.
    EXPECT_TRUE (dialog->isShowing());
    KTest::KcloseWindow (*dialog);
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([shownDocument, desktop]
    {
        return ! KUtility::KisModalDialogRegistered (shownDocument) && juce::Desktop::getInstance().getNumComponents() <= desktop;
    }));
    // TearDown releases the card dialog but not this one, so the test that asked for the instance
    // releases it too.
    KConsoleDocumentDataDialog::KreleaseInstance();
}

// Calls the editor's request handlers as a view would and reads the outcome from the listener. No
// window is shown, since no mouse or key event takes part.
TEST_F (SampleSiteEditor, ModuleViewsAskTheWorkspaceForTheirPanels)
{
    auto& schematic = *site.KgetSchematic();
    editor = std::make_unique<KSchematicEditor> (&schematic);
    editor->KinstantiateContainerGUIComponent();
    SiteEditorListener listener;
    editor->KaddEditorListener (&listener);

    auto* lowCut = moduleNamed (schematic, "Low Cut");
    ASSERT_NE (nullptr, lowCut);
    auto* view = viewOf (lowCut);
    const juce::String id (lowCut->KgetComponentID());
    // The double click accounts for the "dsp" line and the action request after it for "close
    // parameters". The state query leaves no line and answers through its reference argument.
    editor->KguiComponentDoubleClickRequestHandler (view);
    editor->KguiComponentActionRequestHandler (view);
    bool open = false;
    editor->KguiComponentStateQueryHandler (view, open);
    EXPECT_TRUE (open);

    // The project's scheduler and control schematic open from any view of the project.
    editor->KguiComponentOpenEditorRequestHandler (view, 1);
    editor->KguiComponentOpenEditorRequestHandler (view, 2);
    // Requests 1 and 2 account for the two "container" lines below, with the flags 0 and 1.
    // Request 9 adds no line, so a number without a container passes quietly.
    editor->KguiComponentOpenEditorRequestHandler (view, 9);
    const juce::StringArray expected { "dsp " + id, "close parameters " + id, juce::String ("container 65535 0 0"), juce::String ("container 65534 0 1") };
    EXPECT_EQ (expected, listener.calls);
    ASSERT_EQ (2, listener.containers.size());
    // The containers are recorded as KBaseObject pointers, so the expected ones are cast to the
    // same base before the addresses are compared.
    EXPECT_EQ (dynamic_cast<KBaseObject*> (site.KgetProject()->KgetProjectScheduleContainer()), listener.containers[0]);
    EXPECT_EQ (dynamic_cast<KBaseObject*> (site.KgetProject()->KgetControlSchematic()), listener.containers[1]);
    editor->KremoveEditorListener (&listener);
}

// Each row names an object ID, the container to bind and a test for the resulting class. The
// lambdas capture nothing, so they convert to the plain function pointer in the row.
TEST_F (SampleSiteEditor, FactoryMakesEachEditorForItsContainer)
{
    // Has to come before the first KcreateObject below, which finds the editors by the IDs
    // registered here.
    KEditors::KregisterConstructors();
    auto& project = *site.KgetProject();
    struct Case { int objectID; KBaseContainer* container; bool (*isRightKind) (KBaseObject*); };
    const Case cases[] = {
        { 220000, &project, [] (KBaseObject* o) { return dynamic_cast<KProjectEditor*> (o) != nullptr; } },
        { 220001, site.KgetSchematic(), [] (KBaseObject* o) { return dynamic_cast<KSchematicEditor*> (o) != nullptr; } },
        { 220017, site.KgetControlSchematic(), [] (KBaseObject* o) { return dynamic_cast<KControlSchematicEditor*> (o) != nullptr; } },
        { 220005, site.KgetSchematic(), [] (KBaseObject* o) { return dynamic_cast<KMiniControlPanelEditor*> (o) != nullptr; } },
        { 220019, site.KgetSchematic(), [] (KBaseObject* o) { return dynamic_cast<KMiniControlPanelEditor*> (o) != nullptr; } },
        { 220018, site.KgetSchematic(), [] (KBaseObject* o) { return dynamic_cast<BrastelControlPanelEditor*> (o) != nullptr; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        // The container travels as a KBaseObject and comes back as the editor's bound container,
        // which is checked further down. The unique_ptr owns the editor for one pass of the loop.
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (c.objectID, nullptr, dynamic_cast<KBaseObject*> (c.container)));
        ASSERT_NE (nullptr, made);
        EXPECT_TRUE (c.isRightKind (made.get()));
        auto* madeEditor = dynamic_cast<KBaseEditor*> (made.get());
        ASSERT_NE (nullptr, madeEditor);
        EXPECT_EQ (c.container, madeEditor->KgetBoundContainer());
        // The three IDs named here make the panel editors, which have no zoom slider; the project
        // and the two schematic editors have one.
        EXPECT_EQ (c.objectID != 220005 && c.objectID != 220018 && c.objectID != 220019, madeEditor->KhasZoomSlider());
    }
}

// Drops each control of a touch page on the control schematic through the drag-and-drop calls
// themselves, without mouse events, and compares the block that appears with the control it came
// from.
TEST_F (SampleSiteEditor, ControlsDraggedFromThePageBecomeTheirIOBlocks)
{
    auto* page = KTest::KfindSampleTouchPage (*site.KgetProject());
    ASSERT_NE (nullptr, page);
    auto& controlSchematic = *site.KgetControlSchematic();
    auto controlEditor = std::make_unique<KControlSchematicEditor> (&controlSchematic);
    auto* shownControls = controlEditor.get();
    editor = std::move (controlEditor);
    editor->KinstantiateContainerGUIComponent();

    // Counts the controls dropped and also sets their kind and place: an even count makes the next
    // one switch-like, an odd one level-like.
    int dropped = 0;
    for (int i = 0; i < page->KgetNumChildren(); ++i)
    {
        // The site's items are not bound yet: each takes a generic parameter, switch-like (0 to
        // 1) and level-like (0 to 10) in turn.
        auto* control = dynamic_cast<KControlBaseComponent*> (page->KgetChild (i));
        if (control == nullptr)
            continue;
        control->KaddDefaultGenericParameter();
        auto* generic = dynamic_cast<KDSPGenericParameterID*> (control->KgetFirstDSPParameterID());
        ASSERT_NE (nullptr, generic);
        generic->KsetMinimum (0);
        generic->KsetMaximum (dropped % 2 == 0 ? 1 : 10);
        // A control left with more than its new parameter, or with none, is passed over. The count
        // does not advance, so the alternation goes on unbroken at the next control.
        if (control->KgetNumParameterIDs() != 1)
            continue;
        SCOPED_TRACE (i);
        const auto* cached = control->KgetParameterDefinition();
        // Asks the editor's own rule which block the control calls for, with 2 as the value type
        // where the control has no definition to take it from.
        const int expected = KControlSchematicEditor::KgetIOBlockObjectID (control->KgetParameterKind(), cached != nullptr ? cached->KgetValueType() : 2,
                                                                          control->KgetMaximumValue(), control->KgetMinimumValue());
        KGUISizableComponent view (control);
        // A global list carries the dragged views, and the drag data holds a pointer to it. It is
        // emptied first so that this control's view is alone in it.
        gDraggedComponents.clear();
        gDraggedComponents.add (&view);
        const juce::var description (new KDragAndDropData (KDragAndDropData::kDragKindComponents, &gDraggedComponents));
        // Every drop stands 10 further to the right, at 400, 410, 420 and so on, so no two blocks
        // are dropped at the same point.
        const juce::DragAndDropTarget::SourceDetails details (description, &view, { 400 + 10 * dropped, 803 });
        EXPECT_TRUE (shownControls->isInterestedInDragSource (details));

        const int before = controlSchematic.KgetNumChildren();
        shownControls->itemDropped (details);
        // The view is a local of this pass, so the global list must let go of it before the pass
        // ends.
        gDraggedComponents.clear();
        ASSERT_EQ (before + 1, controlSchematic.KgetNumChildren());
        auto* block = dynamic_cast<KCTLModuleComponent*> (controlSchematic.KgetChild (before));
        ASSERT_NE (nullptr, block);
        EXPECT_EQ (expected, block->KgetObjectID());
        // The check above follows the editor's rule; this one fixes the outcome itself. A range of
        // 0 to 1 gives the logic block and a range of 0 to 10 the numeric one.
        EXPECT_EQ (dropped % 2 == 0 ? KControlSchematicEditor::kLogicIOBlock : KControlSchematicEditor::kNumericIOBlock, block->KgetObjectID());
        EXPECT_TRUE (block->KgetName().startsWith ("Device Element"));
        ASSERT_TRUE (block->KhasParameterID());
        juce::String text;
        control->KgetParameterDescriptionText (text);
        // The block must carry the control's parameter with it, which shows in the two
        // descriptions being the same text.
        EXPECT_EQ (text, block->KgetParameterID()->KgetDescription());
        ++dropped;
    }
    // With fewer than two drops, one of the two kinds of block would have gone unchecked.
    EXPECT_GE (dropped, 2);

    // Two views at once are not taken.
    KGUISizableComponent first (nullptr), second (nullptr);
    gDraggedComponents.add (&first);
    gDraggedComponents.add (&second);
    const juce::var two (new KDragAndDropData (KDragAndDropData::kDragKindComponents, &gDraggedComponents));
    EXPECT_FALSE (shownControls->isInterestedInDragSource ({ two, &first, { 10, 10 } }));
    // The list is global and the two views are locals, so it is emptied before they go.
    gDraggedComponents.clear();
}

// Links a card to a varying number of components and sees from the listener which panel a double
// click asks for. All three must be there for the preamp panel; with fewer, the request is the one
// every other module makes.
TEST_F (SampleSiteEditor, CardModulesWithTheirPreampPartsOpenThePreampPanel)
{
    auto& schematic = *site.KgetSchematic();
    editor = std::make_unique<KSchematicEditor> (&schematic);
    editor->KinstantiateContainerGUIComponent();
    SiteEditorListener listener;
    editor->KaddEditorListener (&listener);

    // Modules of the site stand in for the hardware, system and CPU components a card edits;
    // a processor's own system and CPU components are plain system boxes that hold no values.
    auto* lowCut = moduleNamed (schematic, "Low Cut");
    ASSERT_NE (nullptr, lowCut);
    // These own the components for the whole test, while each card is made and dropped within one
    // pass, so a card never outlives what it is linked to.
    std::vector<std::unique_ptr<KComponent>> parts;
    for (int i = 0; i < 3; ++i)
    {
        parts.push_back (KObjectFactory::KcreateObjectAs<KComponent> (lowCut->KgetDefinition()->KgetID(), nullptr, nullptr));
        ASSERT_NE (nullptr, parts.back());
    }
    std::vector<std::unique_ptr<KComponent>> processorParts;
    // In the order in which KsetLinkedComponents takes them: hardware, system, CPU.
    for (int objectID : { 65531, 65533, 65532 })
    {
        processorParts.push_back (KObjectFactory::KcreateObjectAs<KComponent> (objectID, nullptr, nullptr));
        ASSERT_NE (nullptr, processorParts.back());
    }

    struct Case { int objectID; int linkedParts; bool processorsOwn; bool preampPanel; };
    const Case cases[] = {
        { 65526, 3, false, true },  // an analogue card
        { 65520, 3, false, true },  // the trigger card is a card too
        { 65527, 3, true, true },   // linked to a processor's hardware, system and CPU components
        { 65526, 2, false, false }, // without its CPU component: the module panel, as for any module
        { 65526, 0, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.objectID) + " with " + juce::String (c.linkedParts));
        auto card = KObjectFactory::KcreateObjectAs<KDSPPhysicalIOCardComponent> (c.objectID, nullptr, nullptr);
        ASSERT_NE (nullptr, card);
        // The slot and the points, 3 and 4, come back as the last two numbers of the "mic pre"
        // request.
        card->KsetCardSlotAndPoints (3, 4);
        const auto& linked = c.processorsOwn ? processorParts : parts;
        // Parts are given from the front, so a count of 2 leaves out the third, the CPU component,
        // and a count of 0 passes three nulls.
        card->KsetLinkedComponents (c.linkedParts > 0 ? linked[0].get() : nullptr, c.linkedParts > 1 ? linked[1].get() : nullptr,
                                    c.linkedParts > 2 ? linked[2].get() : nullptr);
        KGUIModuleConnectivityComponent view (card.get());
        // Each case is judged by its own requests. The recorded cards are dropped as well, since
        // the card of the pass before no longer exists.
        listener.calls.clear();
        listener.cards.clear();
        // The view is built straight on the card and is not a child of the editor; the handler
        // works from the view it is given.
        editor->KguiComponentDoubleClickRequestHandler (&view);

        const juce::String id (view.KgetComponentID());
        if (c.preampPanel)
        {
            // The card's page is named by its module definition, as every module's is.
            EXPECT_EQ (juce::StringArray ("mic pre " + id + " " + card->KgetModuleDefinitionName() + " 3 4"), listener.calls);
            ASSERT_EQ (1, listener.cards.size());
            EXPECT_EQ (card.get(), listener.cards[0]);
        }
        else
        {
            EXPECT_EQ (juce::StringArray ("dsp " + id), listener.calls);
        }
    }
    editor->KremoveEditorListener (&listener);
}

// Every network-audio port of a CALVORIA-0202-N is a Dante channel of its own, counted from 0 on
// each side, however the device came to be: made by the factory and built from its definition,
// copied and pasted by the engineer in the project editor (the palette offers the project only
// the device library, so pasting is how this family's devices are placed there), saved with the
// project and opened again, or opened from a file that a console numbering no port wrote.
// Mapped to a Dante unit, each port then shows its own channel's name (all of them showed the
// name of channel 1 when every port was channel 0).
TEST_F (SampleSiteEditor, EveryDantePortOfAModuleDeviceIsAChannelOfItsOwn)
{
    // The same ID is used to enter the unit with the device manager and to map each device to it.
    constexpr juce::uint64 unitID = 0x00AB00CD0001ull;
    ASSERT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (unitID, std::make_unique<NamedChannelsUnit>()));
    auto* definition = KDefinitionLibraryManager::KgetInstance().KgetDefinitionByName ("CALVORIA-0202-N");
    ASSERT_NE (nullptr, definition);
    KTest::KScriptedDialogAnswerer answers;
    // Owns the device of the first case, which is never added to the project. The devices of the
    // other cases belong to the project, so each case can return a plain pointer.
    std::unique_ptr<KCalConsoleDevice> loose;

    /** A device of the model in the site's project, as a project file gives it. */
    const auto place = [this, definition]() -> KCalConsoleDevice*
    {
        auto& project = *site.KgetProject();
        auto made = KObjectFactory::KcreateObjectAs<KCalConsoleDevice> (definition->KgetID(), &project, nullptr);
        if (made == nullptr)
            return nullptr;
        // The object from the factory is given its ports here, from its definition. The name set
        // next is the one by which the device is found again after reading.
        made->KreConstructIOPointsFromDefinition();
        made->KsetName ("Stage Rack");
        made->KsetComponentPosition (650, 40);
        auto* placed = made.get();
        // Ownership passes to the project, which is why the plain pointer is taken on the line
        // before.
        project.KaddChild (made.release());
        return placed;
    };

    /** A device placed, the project saved, the file changed as given and opened again; the
        device as read. */
    const auto placeSaveAndOpen = [&] (const std::function<juce::String (const juce::String&)>& change) -> KCalConsoleDevice*
    {
        if (place() == nullptr)
            return nullptr;
        const auto file = log.KgetAppData().KgetHome().getChildFile ("Reopened.pjxml");
        EXPECT_TRUE (site.KgetProject()->KsaveProjectXML (file));
        EXPECT_TRUE (file.replaceWithText (change (file.loadFileAsString())));
        // Reading the file puts a new project in place of the one the editor shows, so the window
        // and the editor go first.
        shownEditor.reset();
        editor.reset();
        EXPECT_TRUE (site.KreadFile (file)) << site.KgetFailure();
        if (site.KgetProject() == nullptr)
            return nullptr;
        // Asked for again after the reading, since a reference from before it would belong to the
        // old project.
        auto& project = *site.KgetProject();
        // The cases share one site, so the project can hold several devices of this name. The
        // first in child order is taken.
        for (int i = 0; i < project.KgetNumChildren(); ++i)
            if (auto* device = dynamic_cast<KCalConsoleDevice*> (project.KgetChild (i)); device != nullptr && device->KgetName() == "Stage Rack")
                return device;
        return nullptr;
    };

    struct Case
    {
        const char* road;
        std::function<KCalConsoleDevice*()> make;
    };
    const Case cases[] = {
        { "made and built from its definition", [&]
          {
              loose = KObjectFactory::KcreateObjectAs<KCalConsoleDevice> (definition->KgetID(), site.KgetProject(), nullptr);
              if (loose != nullptr)
                  loose->KreConstructIOPointsFromDefinition();
              return loose.get();
          } },
        { "copied and pasted in the project editor", [&]() -> KCalConsoleDevice*
          {
              auto* source = place();
              if (source == nullptr)
                  return nullptr;
              auto& project = *site.KgetProject();
              editor = std::make_unique<KProjectEditor> (&project);
              editor->KinstantiateContainerGUIComponent();
              show (*editor, 1300, 900);
              auto* view = viewOf (dynamic_cast<KBaseObject*> (source));
              if (view == nullptr)
                  return nullptr;
              // The click selects the device's view, and the focus taken next sends the two keys
              // to the editor. Copy works on the selection, so the order of these steps counts.
              KTest::Kclick (*view, view->getLocalBounds().getCentre());
              EXPECT_TRUE (KTest::KtakeFocus (*editor));
              const int before = project.KgetNumChildren();
              KTest::KpressKey (*editor, juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 0));
              KTest::KpressKey (*editor, juce::KeyPress ('v', juce::ModifierKeys::ctrlModifier, 0));
              EXPECT_EQ (before + 1, project.KgetNumChildren());
              // The pasted device is appended like any new child. Comparing it with the source
              // guards against checking the original by mistake.
              auto* pasted = dynamic_cast<KCalConsoleDevice*> (project.KgetChild (project.KgetNumChildren() - 1));
              EXPECT_NE (source, pasted);
              return pasted;
          } },
        { "saved and opened again", [&] { return placeSaveAndOpen ([] (const juce::String& text) { return text; }); } },
        // As a console that numbered no port wrote the file: every port at channel 0.
        { "opened from a file that gives every port channel 0", [&]
          {
              return placeSaveAndOpen ([] (const juce::String& text)
              {
                  // Sixteen ports are numbered 0 to 15, so the saved file must hold a 15. Were the
                  // attribute written differently, the replacement below would find nothing and
                  // the case would test an unchanged file.
                  EXPECT_TRUE (text.contains (" DANTE_IDX=\"15\""));
                  // Takes the attribute out altogether, blank and all, instead of writing a 0, so
                  // the reader has to cope with ports that give no number.
                  const auto cut = std::regex_replace (text.toStdString(), std::regex (" DANTE_IDX=\"[0-9]+\""), "");
                  return juce::String (cut);
              });
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.road);
        auto* device = c.make();
        ASSERT_NE (nullptr, device);

        // Both sides are numbered on their own: the receive ports run from 0 to 15 and the
        // transmit ports do so again.
        for (const bool inputs : { true, false })
        {
            SCOPED_TRACE (inputs ? "receive side" : "transmit side");
            const auto ports = danteSideOf (*device, inputs);
            ASSERT_EQ (16, ports.size());
            for (int i = 0; i < ports.size(); ++i)
                EXPECT_EQ (i, ports[i]->KgetDanteIndex());

            ASSERT_TRUE (device->KmapPhysicalDevice (unitID));
            // The call needs these for its results, but the test judges by the labels and does not
            // read them.
            juce::int32 receiveCount = 0, transmitCount = 0;
            device->KupdateDanteIONamesFromPhysicalDevice (receiveCount, transmitCount);
            juce::StringArray expected, named;
            for (int i = 0; i < ports.size(); ++i)
            {
                // Port 0 must show "Rx 1" and port 15 "Rx 16". The labels are gathered first and
                // compared as a whole, so a failure shows the entire side at once.
                expected.add ((inputs ? "Rx " : "Tx ") + juce::String (i + 1));
                named.add (ports[i]->KgetDisplayLabel());
            }
            EXPECT_EQ (expected, named);
        }
        // The devices of all four cases map to the same unit, so each lets go of it before the
        // next is made.
        device->KunmapPhysicalDevice();
    }
}
