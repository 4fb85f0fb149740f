/*
 * Exercises renaming of a KNamedComponent inside a container that keeps a table of names in use. A
 * rename goes through KsetPropertyData, which shows a dialog on refusal, or directly through
 * KreplaceName, which reserves the new name and releases the old one. The fixture captures error
 * logs and answers dialogs, so each test can check the name, the modified marks and what the user
 * was told.
 */
#include "dsp/KBOMData.h"
#include "foundation/KLogger.h"
#include "model/KNamedComponent.h"
#include "project/KNamedContainer.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <gtest/gtest.h>

namespace
{
    /** A container with a name table holding two named children, "Gain" and "Mute". */
    class NamedComponentTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The name table is switched on and the ID table left off. It has to exist before the
            // children are added, so that their names get into it.
            container.KcreateUniqueRegistries (true, false);
            gain = addChild ("Gain");
            mute = addChild ("Mute");
        }

        // The name is set before KaddChild because KsetName does not enter it in the table, as the
        // test with the unregistered name shows. The returned pointer is borrowed; the container
        // is handed the child.
        KNamedComponent* addChild (const juce::String& name)
        {
            auto child = std::make_unique<KNamedComponent>();
            child->KsetParent (&container);
            child->KobjectInitialize();
            child->KsetName (name);
            auto* raw = child.get();
            container.KaddChild (child.release());
            // Clears the marks left by the setup, so that a mark seen in a test comes from the
            // rename.
            container.KsetModifiedWithChildren (false);
            return raw;
        }

        // Members are destroyed in reverse order, so the log and the answerer outlive the
        // container and its children.
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KScriptedDialogAnswerer answerer;
        KNamedContainer container;
        KNamedComponent* gain = nullptr;
        KNamedComponent* mute = nullptr;
    };
}

TEST_F (NamedComponentTest, RenameThroughThePropertyDisplay)
{
    EXPECT_TRUE (gain->KsetPropertyData (1, "Level"));
    EXPECT_EQ ("Level", gain->KgetName());
    EXPECT_TRUE (gain->KisModified());
    EXPECT_TRUE (container.KisModified());
    EXPECT_TRUE (answerer.KgetRequests().empty());

    // The old name is free again, the new one taken, whatever the letter case.
    EXPECT_TRUE (mute->KreplaceName ("gain"));
    EXPECT_FALSE (mute->KreplaceName ("LEVEL"));
}

TEST_F (NamedComponentTest, TheSameNameChangesNothing)
{
    // The two results differ in meaning: KsetPropertyData says whether something changed,
    // KreplaceName whether the name is accepted. The same name therefore gives false here and true
    // below.
    EXPECT_FALSE (gain->KsetPropertyData (1, "Gain"));
    EXPECT_FALSE (gain->KisModified());
    EXPECT_TRUE (gain->KreplaceName ("Gain"));
    EXPECT_TRUE (answerer.KgetRequests().empty());
}

TEST_F (NamedComponentTest, EmptyNameIsRefusedWithAWarning)
{
    EXPECT_FALSE (gain->KsetPropertyData (1, ""));
    EXPECT_EQ ("Gain", gain->KgetName());
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    EXPECT_EQ ("Component name cannot be empty. Please Retry.", answerer.KgetRequests()[0].message);
    EXPECT_FALSE (gain->KisModified());
}

TEST_F (NamedComponentTest, NameOfASiblingInOtherLetterCaseIsRefused)
{
    EXPECT_FALSE (gain->KsetPropertyData (1, "mUTE"));
    EXPECT_EQ ("Gain", gain->KgetName());
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    EXPECT_EQ ("Warning Detected.", answerer.KgetRequests()[0].title);
    EXPECT_EQ ("Name already used. Please select a different name.", answerer.KgetRequests()[0].message);
    EXPECT_TRUE (log.Kcontains ("KNamedComponent::KreplaceName: Cannot use name :mUTE in container"));
    EXPECT_FALSE (container.KisModified());
}

TEST_F (NamedComponentTest, NameMissingFromTheTableCannotBeReleased)
{
    // KsetName bypasses the table, which still holds "Gain" while the component calls itself
    // "Unregistered". KreplaceName reserves "Fresh" first and then fails to release the old name,
    // so the component keeps its name.
    gain->KsetName ("Unregistered");
    EXPECT_FALSE (gain->KreplaceName ("Fresh"));
    EXPECT_EQ ("Unregistered", gain->KgetName());
    EXPECT_TRUE (log.Kcontains ("KNamedComponent::KreplaceName: Cannot release name :Unregistered in container"));
    // The new name stays reserved.
    EXPECT_FALSE (mute->KreplaceName ("fresh"));
}

TEST_F (NamedComponentTest, WithoutAContainerThereIsNoRename)
{
    KNamedComponent loose;
    loose.KobjectInitialize();
    EXPECT_FALSE (loose.KsetPropertyData (1, "Other"));
    EXPECT_EQ ("Name", loose.KgetName());
    EXPECT_TRUE (log.Kcontains ("KNamedComponent::KreplaceName: Error container is null"));
    ASSERT_EQ (1u, answerer.KgetRequests().size());

    // A parent that is not a container is no better than none.
    KNamedComponent parent;
    KNamedComponent child;
    child.KsetParent (&parent);
    EXPECT_FALSE (child.KreplaceName ("X"));
}

TEST_F (NamedComponentTest, ContainerWithoutTableAcceptsEveryName)
{
    // No registries are created here, so "b" is accepted although a sibling is called "B".
    KNamedContainer open;
    KNamedComponent a, b;
    a.KsetParent (&open);
    b.KsetParent (&open);
    a.KsetName ("A");
    b.KsetName ("B");
    EXPECT_TRUE (a.KreplaceName ("b"));
    EXPECT_TRUE (b.KreplaceName ("B2"));
    EXPECT_EQ ("b", a.KgetName());
}

TEST_F (NamedComponentTest, CloneCopiesTheName)
{
    KNamedComponent copy;
    copy.KobjectInitialize();
    gain->KobjectClone (&copy, false);
    EXPECT_EQ ("Gain", copy.KgetName());

    KSizableComponent notNamed;
    gain->KobjectClone (&notNamed, false);
    EXPECT_TRUE (log.Kcontains ("KNamedComponent::KobjectClone: Invalid object type!"));
}

TEST_F (NamedComponentTest, BillOfMaterialRecordRefersToTheName)
{
    juce::OwnedArray<KBOMData> records;
    int first = 3, second = 0;
    bool added = false;
    auto record = std::make_unique<KBOMData>();
    // Once added is true the array owns the record, so the unique_ptr has to let go of it or both
    // would delete it.
    gain->KfillBOMList (record.get(), true, added, records, true, first, second);
    ASSERT_TRUE (added);
    record.release();
    ASSERT_NE (nullptr, records[0]->name);
    EXPECT_EQ ("Gain", *records[0]->name);
    // One more than the 3 passed in first.
    EXPECT_EQ (4, records[0]->itemNumber);

    // added is still true from the call above, so the false below shows that a null record resets
    // it.
    gain->KfillBOMList (nullptr, true, added, records, true, first, second);
    EXPECT_FALSE (added);
    EXPECT_TRUE (log.Kcontains ("KNamedComponent::KfillBOMList: null bomData"));
}
