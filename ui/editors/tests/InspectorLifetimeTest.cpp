/*
 * Drives the property inspector through a table of cases: each shows something from a small
 * two-module world, takes a part of that world away, and then sends a property edit. Inspected
 * builds the world, a LifetimeCase supplies the show and remove steps, and the test body checks
 * whether the inspector emptied and where the edit went. The removals work on the models, the
 * editor or the container, not on the inspector, so it has to notice them by itself.
 */
#include "model/io/KIO.h"
#include "project/KUndoableContainer.h"
#include "tests/support/KProcessState.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUILink.h"
#include "ui/editors/KObjectPropertyDisplay.h"
#include "ui/editors/tests/KDisplayTestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The inspector follows the lifetime of what it shows: once a shown view, link, point, editor
// or container goes, however it goes, the inspector shows nothing and an edit in it writes
// nowhere; what it does not show may go without touching it.
namespace
{
    constexpr int kPropertyX = 3;

    /** Two linked modules in an editor, an inspector and a container of their own. */
    struct Inspected
    {
        // The link is made before the editor opens, so that linkView can find its view among those
        // made there.
        Inspected()
        {
            source = world.add (1, 1, 20, 20);
            destination = world.add (1, 1, 200, 20);
            world.link (source, 0, destination, 0);
            world.open (true);
            world.schematic.KclearUndoBuffer();
            page->KobjectInitialize();
            display.KsetDisplaySize (300, 800);
        }

        // Empties the inspector while the world is still there; passing no container and no views
        // is how it is told to show nothing.
        ~Inspected() { display.KshowComponentProperties (nullptr, {}, true, true); }

        // Needs an open display. The world has a single link, so the first match is the one
        // wanted; null means there is no link view, which the test asserts against.
        KGUILink* linkView() const
        {
            for (int i = 0; i < world.display->getNumChildComponents(); ++i)
                if (auto* link = dynamic_cast<KGUILink*> (world.display->getChildComponent (i)))
                    return link;
            return nullptr;
        }

        KTest::KScopedProcessStateReset stateReset;
        KDisplayTest::World world;
        // Held by pointer so that a case can delete it while the modules, which sit in the
        // schematic, stay.
        std::unique_ptr<KUndoableContainer> page = std::make_unique<KUndoableContainer>();
        KObjectPropertyDisplay display;
        KDisplayTest::DisplayModule* source = nullptr;
        KDisplayTest::DisplayModule* destination = nullptr;
    };

    struct LifetimeCase
    {
        const char* name;
        std::function<void (Inspected&)> show;
        std::function<void (Inspected&)> remove;
        bool forgets;
    };
}

TEST (InspectorLifetime, ForgetsEverythingOnceAnythingItShowsGoes)
{
    using Modules = KDisplayTest::DisplayModule;
    const auto removeModule = [] (Inspected& s, Modules* module) { s.world.schematic.KremoveChild (module); };

    const LifetimeCase cases[] = {
        { "a selected module view",
          [] (Inspected& s) { s.display.KshowComponentProperties (&s.world.schematic, { s.world.viewOf (s.source) }, true, true); },
          [&] (Inspected& s) { removeModule (s, s.source); }, true },
        { "one of two selected module views",
          [] (Inspected& s) {
              // Only the destination goes. The source view stays, yet the inspector has to empty
              // rather than carry on with what is left.
              s.display.KshowComponentProperties (&s.world.schematic, { s.world.viewOf (s.source), s.world.viewOf (s.destination) }, true, true);
          },
          [&] (Inspected& s) { removeModule (s, s.destination); }, true },
        { "a selected link view",
          [] (Inspected& s) { s.display.KshowLinkProperties (&s.world.schematic, { s.linkView() }, true, true); },
          [] (Inspected& s) {
              auto* point = s.source->KgetOutputPoint (0);
              point->KremoveLinkNotifyRemoved (point->KgetOutputLinks()[0]);
          }, true },
        { "a selected point view, with its module",
          [] (Inspected& s) {
              s.display.KshowIOProperties (&s.world.schematic, { s.world.viewOf (s.source)->KgetOutputPointView (0) }, true, true);
          },
          [&] (Inspected& s) { removeModule (s, s.source); }, true },
        { "the editor, nothing selected",
          [] (Inspected& s) { s.display.KshowObjectProperties (&s.world.schematic, s.world.display.get(), true, true); },
          [] (Inspected& s) { s.world.display.reset(); }, true },
        { "the container that records the edits",
          [] (Inspected& s) { s.display.KshowComponentProperties (s.page.get(), { s.world.viewOf (s.source) }, true, true); },
          [] (Inspected& s) { s.page.reset(); }, true },
        { "the editor's container, with the editor",
          [] (Inspected& s) { s.display.KshowObjectProperties (s.page.get(), s.world.display.get(), true, true); },
          [] (Inspected& s) { s.world.display.reset(); s.page.reset(); }, true },
        { "a module that is not shown",
          [] (Inspected& s) { s.display.KshowComponentProperties (&s.world.schematic, { s.world.viewOf (s.source) }, true, true); },
          [&] (Inspected& s) { removeModule (s, s.destination); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Inspected s;
        ASSERT_NE (nullptr, s.source);
        ASSERT_NE (nullptr, s.linkView());
        c.show (s);
        // Without this, a case that showed nothing at all could pass the checks for an empty
        // inspector.
        ASSERT_TRUE (s.display.KisPropertyShown (0)) << "shown before";

        c.remove (s);
        EXPECT_EQ (! c.forgets, s.display.KisPropertyShown (0));
        EXPECT_EQ (c.forgets, s.display.getHeight() == 0);

        // An edit afterwards writes to what is still shown, and to nothing gone.
        const auto undoBefore = s.world.schematic.KgetUndoActions();
        // The new value 40 differs from the source's x of 20, so a write can be told from none.
        // The undo actions were read after the removal, which keeps its records out of the
        // comparison.
        s.display.KpropertyValueChanged (kPropertyX, 40);
        if (c.forgets)
        {
            EXPECT_EQ (undoBefore, s.world.schematic.KgetUndoActions()) << "no group, no record";
            EXPECT_FALSE (s.display.KisPropertyShown (kPropertyX));
            if (s.page == nullptr)
            {
                EXPECT_EQ (20, s.source->KgetX()) << "the module that stays is not written";
            }
        }
        else
        {
            // Only the unshown destination went, so the edit reaches the source: x goes from 20 to
            // 40, and the inspector's own list shows the same 40.
            EXPECT_EQ (40, s.source->KgetX());
            EXPECT_EQ (40, (int) s.display.KgetPropertyList()[kPropertyX].value);
        }
    }
}
