/*
 * Builds a small project in a test world, two racks and a mixed box with three cables between the
 * racks, then opens an editor on it and checks what appears. The fixture sets up canvas resources
 * and view constructors before the test body runs. Cable properties and box positions are set
 * before the editor creates its child components, which the test then inspects for icons and label
 * texts.
 */
#include "model/system/tests/KSystemTestWorld.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KGUISystemComponents.h"
#include "ui/editors/KBaseEditor.h"

#include <gtest/gtest.h>

namespace
{
    class SystemViewShown : public ::testing::Test
    {
    protected:
        SystemViewShown()
        {
            KcreateCanvasResources();
            KCanvasViews::KregisterConstructors();
        }

        // The cast is checked with EXPECT_NE because gtest's ASSERT macros need a void function. A
        // link of another type therefore fails the test without a null dereference, and the
        // remaining cables are still made.
        static KSystemLink* cable (KLink* link, const char* type, const char* id, const char* colour)
        {
            auto* systemLink = dynamic_cast<KSystemLink*> (link);
            EXPECT_NE (nullptr, systemLink);
            if (systemLink != nullptr)
            {
                systemLink->KsetPropertyData (38, juce::var (type));
                systemLink->KsetPropertyData (34, juce::var (id));
                systemLink->KsetPropertyData (41, juce::var (colour));
            }
            return systemLink;
        }

        // Declared before the world, so it is constructed first and destroyed last, after the
        // world has gone.
        KTest::KScopedProcessStateReset stateReset;
        KSystemTest::World world;
    };
}

TEST_F (SystemViewShown, SampleProjectViewWithCablesLabelsAndPictures)
{
    auto* stage = world.addBox (KSystemTest::kRack, "Stage Rack");
    auto* foh = world.addBox (KSystemTest::kRack, "FOH Rack");
    auto* control = world.addBox (KSystemTest::kMixedBox, "Control");
    ASSERT_NE (nullptr, stage);
    ASSERT_NE (nullptr, foh);
    ASSERT_NE (nullptr, control);

    // Each cable fills a different mix of type and id, and the expected labels follow from that:
    // both give "Cat6 ID:12", an id alone "ID:7", a type alone "RS485".
    cable (world.connect (*stage, KSystemTest::kRackOutputs::tx1, *foh, KSystemTest::kRackInputs::rx1), "Cat6", "12", "");
    cable (world.connect (*stage, KSystemTest::kRackOutputs::audio, *foh, KSystemTest::kRackInputs::audio), "", "7", "green");
    cable (world.connect (*stage, KSystemTest::kRackOutputs::rs485, *foh, KSystemTest::kRackInputs::rs485), "RS485", "", "orange");

    stage->KsetComponentSizeAndPosition (40, 60, 120, 150);
    foh->KsetComponentSizeAndPosition (420, 40, 120, 150);
    control->KsetComponentSizeAndPosition (250, 230, 120, 100);

    // The project's display makes the boxes, their ports and the cables.
    KBaseEditor editor (&world.project);
    editor.setSize (700, 360);
    KTest::KOnDesktop shown { editor };
    editor.KinstantiateContainerGUIComponent();

    // The picture named by the definition is each box's icon.
    int boxes = 0;
    for (int i = 0; i < editor.getNumChildComponents(); ++i)
        if (auto* box = dynamic_cast<KGUISystemComponent*> (editor.getChildComponent (i)))
        {
            ++boxes;
            EXPECT_TRUE (box->KgetIcon().isValid());
        }
    EXPECT_EQ (3, boxes);

    juce::StringArray labels;
    for (int i = 0; i < editor.getNumChildComponents(); ++i)
        if (auto* label = dynamic_cast<juce::Label*> (editor.getChildComponent (i)))
            labels.add (label->getText());
    // Sorting removes any dependence on child order, since StringArray equality compares position
    // by position. An extra or missing label also fails.
    labels.sort (false);
    juce::StringArray expected;
    for (const char* text : { "Cat6 ID:12", "ID:7", "RS485" })
        expected.add (text);
    EXPECT_EQ (expected, labels);
    for (int i = 0; i < editor.getNumChildComponents(); ++i)
        if (auto* label = dynamic_cast<juce::Label*> (editor.getChildComponent (i)))
        {
            EXPECT_GT (label->getX(), 100) << "beside the stage rack's outputs";
        }

    EXPECT_TRUE (KTest::KwriteSnapshot (editor, "system-view-cables").existsAsFile());
}
