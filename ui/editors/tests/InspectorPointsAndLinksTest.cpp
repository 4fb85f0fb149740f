#include "model/io/KIO.h"
#include "model/io/KLink.h"
#include "tests/support/KProcessState.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/editors/KObjectPropertyDisplay.h"
#include "ui/editors/tests/KDisplayTestWorld.h"

#include <gtest/gtest.h>

namespace
{
    /** Two linked modules of a schematic that keeps undo, and an inspector. */
    class InspectorPointsAndLinks : public ::testing::Test
    {
    protected:
        InspectorPointsAndLinks()
        {
            source = world.add (1, 1, 20, 20);
            destination = world.add (1, 1, 200, 20);
            if (source != nullptr && destination != nullptr)
                world.link (source, 0, destination, 0);
            world.schematic.KclearUndoBuffer();
            display.KsetDisplaySize (300, 800);
        }

        ~InspectorPointsAndLinks() override { display.KshowComponentProperties (nullptr, {}, true, true); }

        /** The object of the newest undo record, after checking it is a record of a modified
            object under one group start. */
        KComponent* newestRecord()
        {
            EXPECT_EQ ((juce::Array<int> { 4, 2 }), world.schematic.KgetUndoActions());
            int action = 0;
            KComponent* object = nullptr;
            if (! world.schematic.KpopUndoBuffer (action, object))
                return nullptr;
            held.reset (object);
            return object;
        }

        KTest::KScopedProcessStateReset stateReset;
        KDisplayTest::World world;
        KObjectPropertyDisplay display;
        KDisplayTest::DisplayModule* source = nullptr;
        KDisplayTest::DisplayModule* destination = nullptr;
        std::unique_ptr<KComponent> held;
    };
}

// A point's edit is recorded as a change of the module that holds it: that is what undo
// puts back.
TEST_F (InspectorPointsAndLinks, APointsEditIsRecordedForItsModule)
{
    ASSERT_NE (nullptr, source);
    auto* point = source->KgetOutputPoint (0);
    ASSERT_NE (nullptr, point);

    display.KshowIOProperties (&world.schematic, { point, nullptr }, true, true);
    EXPECT_TRUE (display.KisPropertyShown (73));
    EXPECT_TRUE (display.KisSectionShown (20));

    display.KpropertyValueChanged (73, "Mic 1");
    EXPECT_EQ ("Mic 1", point->KgetPointLabel());
    EXPECT_EQ ("Mic 1", display.KgetPropertyList()[73].value.toString());

    auto* record = newestRecord();
    ASSERT_NE (nullptr, record);
    EXPECT_NE (nullptr, dynamic_cast<KDisplayTest::DisplayModule*> (record));
    EXPECT_EQ (source->KgetComponentID(), record->KgetComponentID());
}

// Views are asked through their models; a link's edit is recorded for the link.
TEST_F (InspectorPointsAndLinks, ViewsAndLinksAreAskedThroughTheirModels)
{
    ASSERT_NE (nullptr, source);
    auto* point = source->KgetOutputPoint (0);
    ASSERT_NE (nullptr, point);
    ASSERT_EQ (1, point->KgetOutputLinks().size());
    auto* link = point->KgetOutputLinks()[0];

    auto& editor = world.open (true);
    juce::ignoreUnused (editor);
    auto* moduleView = world.viewOf (source);
    ASSERT_NE (nullptr, moduleView);

    display.KshowComponentProperties (&world.schematic, { moduleView }, true, true);
    EXPECT_EQ ((int) source->KgetComponentID(), (int) display.KgetPropertyList()[0].value);

    display.KshowLinkProperties (&world.schematic, { link }, true, true);
    EXPECT_TRUE (display.KisSectionShown (21));
    display.KpropertyValueChanged (36, "Out L");
    EXPECT_EQ ("Out L", display.KgetPropertyList()[36].value.toString());

    auto* record = newestRecord();
    ASSERT_NE (nullptr, record);
    EXPECT_NE (nullptr, dynamic_cast<KLink*> (record));
}
