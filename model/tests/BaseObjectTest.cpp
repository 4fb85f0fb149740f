/*
 * Pins down the behaviour that the base object gives to everything derived from it: what
 * initialisation resets, what cloning copies, what is saved and loaded, and which properties it
 * answers. It also checks the defaults for drawing and for making a view, including what happens
 * when the factory returns something that is not a view. Most tests start from an object that has
 * been initialised but has no object ID.
 */
#include "model/KBaseObject.h"
#include "model/KObjectFactory.h"
#include "model/KObjectPropertyList.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    std::unique_ptr<KBaseObject> initialised()
    {
        auto object = std::make_unique<KBaseObject>();
        object->KobjectInitialize();
        return object;
    }

    // Saves to memory and also fails the test if the save reports an error.
    juce::String saved (KBaseObject& object)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (object.KsaveXML (out, 1, 0, 0));
        return out.toString();
    }
}

TEST (BaseObject, ConstructionAndInitialisation)
{
    KBaseObject object;
    EXPECT_EQ (kNoObjectID, object.KgetObjectID());
    EXPECT_EQ (nullptr, object.KgetParent());
    EXPECT_EQ (0, object.KgetComponentID());

    object.KsetDisplayOrder (4);
    object.KsetGUIObjectID (500000);
    object.KsetKeepFlag (true);
    object.KsetComponentID (9);
    object.KsetObjectID (12);
    // Initialisation resets the display order, view ID and keep flag but leaves the component ID
    // and object ID alone, so it can run after they are assigned.
    object.KobjectInitialize();

    EXPECT_EQ (-1, object.KgetDisplayOrder());
    EXPECT_EQ (kNoObjectID, object.KgetGUIObjectID());
    EXPECT_FALSE (object.KgetKeepFlag());
    EXPECT_EQ (9, object.KgetComponentID());
    EXPECT_EQ (12, object.KgetObjectID());
}

TEST (BaseObject, WritesDefIdThenClosesTheStartTag)
{
    auto object = initialised();
    EXPECT_EQ (" DEF_ID=\"9999999\">", saved (*object));

    object->KsetObjectID (130001);
    EXPECT_EQ (" DEF_ID=\"130001\">", saved (*object));
}

TEST (BaseObject, FailedWriteStopsTheElement)
{
    auto object = initialised();
    // The whole text is 18 characters, so 0 fails at once, 3 fails inside the attribute name and
    // 17 leaves room for all but the closing bracket.
    for (size_t allowance : { (size_t) 0, (size_t) 3, (size_t) 17 })
    {
        SCOPED_TRACE ((int) allowance);
        KTest::KFailingOutputStream out (allowance);
        EXPECT_FALSE (object->KsaveXML (out, 1, 0, 0));
        EXPECT_FALSE (out.KgetWritten().toString().endsWith (">"));
    }
}

TEST (BaseObject, CloneCopiesViewComponentIDAndOrderOnly)
{
    KBaseObject parent;
    KBaseObject source;
    source.KsetObjectID (7);
    source.KsetParent (&parent);
    source.KsetComponentID (33);
    source.KsetDisplayOrder (5);
    source.KsetGUIObjectID (500000);
    source.KsetKeepFlag (true);

    KBaseObject clone;
    // Initialised first, so that the expected values can only have come from the source.
    clone.KobjectInitialize();
    source.KobjectClone (&clone, false);

    EXPECT_EQ (33, clone.KgetComponentID());
    EXPECT_EQ (5, clone.KgetDisplayOrder());
    EXPECT_EQ (500000, clone.KgetGUIObjectID());
    EXPECT_EQ (kNoObjectID, clone.KgetObjectID());
    EXPECT_EQ (nullptr, clone.KgetParent());
    EXPECT_FALSE (clone.KgetKeepFlag());
}

TEST (BaseObject, PropertiesOfTheRoot)
{
    auto object = initialised();
    object->KsetComponentID (42);

    KObjectPropertyList list;
    EXPECT_TRUE (object->KgetPropertyData (list, true, true));
    EXPECT_TRUE (list[0].set);
    EXPECT_TRUE (list[0].readOnly);
    EXPECT_EQ (juce::var (42), list[0].value);
    // Only property 0, the component ID, is filled in, and it is read-only.
    for (int i = 1; i < KObjectPropertyList::kNumProperties; ++i)
        EXPECT_FALSE (list[i].set);

    // Number 0 is refused like the others, so the component ID stays 42.
    for (int number : { 0, 1, 100, 210 })
        EXPECT_FALSE (object->KsetPropertyData (number, 5));
    EXPECT_EQ (42, object->KgetComponentID());
}

TEST (BaseObject, DrawsNothingByDefault)
{
    auto object = initialised();
    juce::MemoryOutputStream out;
    juce::Point<int> origin (50, 50);
    int handles = 1000;

    EXPECT_TRUE (object->KexportDXF (out, origin, { 100, 100 }, handles));
    EXPECT_EQ (0u, out.getDataSize());
    EXPECT_EQ (1000, handles);
}

TEST (BaseObject, ObjectWithoutAViewNeverAsksTheFactory)
{
    auto object = initialised();
    EXPECT_EQ (nullptr, object->KcreateGUIComponent (nullptr));
}

TEST (BaseObject, SomethingThatIsNoViewIsDeleted)
{
    // Static because a local class cannot use the automatic variables of the function around it.
    static int destroyed = 0;
    struct NotAView : KBaseObject
    {
        ~NotAView() override { ++destroyed; }
    };
    // This is the class name that view ID 500000 leads to, so the factory hands back an object
    // that is not a view.
    KObjectFactory::KregisterConstructor ("KGUIDSPModuleComponent", [] (void*) { return std::make_unique<NotAView>(); });

    auto object = initialised();
    object->KsetGUIObjectID (500000);
    EXPECT_EQ (nullptr, object->KcreateGUIComponent (nullptr));
    EXPECT_EQ (1, destroyed);
    // The registration belongs to the factory, not to this test, and would otherwise stay in force
    // for later ones.
    KObjectFactory::KunregisterConstructor ("KGUIDSPModuleComponent");
}

TEST (BaseObject, LoadingReadsNothingOfItsOwn)
{
    auto object = initialised();
    object->KsetObjectID (3);
    juce::XmlElement element ("COMPONENT");
    // Differs from the object's ID of 3, so a load that took over DEF_ID would show.
    element.setAttribute ("DEF_ID", 99);
    EXPECT_TRUE (object->KloadXML (element));
    EXPECT_EQ (3, object->KgetObjectID());
}
