/*
 * Builds the small schematic that the IO tests run in. The world replaces the library's
 * definitions and factory classes with test ones, and modules made through the factory then get
 * their points and links from those replacements. Each test class wraps its base class's saved
 * output in an element of its own, so a saved schematic nests modules, points and links. Modules
 * enter through addModule, links through connect, and a call to startClean then separates the
 * setting up from what a test wants to observe on the undo stack.
 */
#include "model/io/tests/KIOTestWorld.h"

#include "definitions/KConnectivityObjectDefinition.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"

#include <gtest/gtest.h>

namespace KIOTest
{
    void TestKindIO::KobjectInitialize()
    {
        KIO::KobjectInitialize();
        KsetPointType (kindType);
    }

    // Links are read after the base class has accepted the element; if it refuses, the && stops
    // and no link is loaded. The last argument is the text handed down for a refused link.
    bool TestKindIO::KloadXML (const juce::XmlElement& element)
    {
        return KIO::KloadXML (element)
            && kloadLinkElements (element, KIOPointTypes::KgetLinkElementName (kindType), "TestKindIO::KloadXML: link refused");
    }

    // The opening tag is written without its closing bracket, because the base class continues
    // inside it with the attributes. A failed write stops the chain and returns false, which
    // leaves a partial element in the stream.
    bool TestKindIO::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
    {
        const auto name = KgetElementName();
        return KUtility::KwriteStringToStream (stream, "\n<" + name)
            && KIO::KsaveXML (stream, a, b, c)
            && KUtility::KwriteStringToStream (stream, "</" + name + ">");
    }

    bool TestKindLink::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
    {
        const auto name = KgetElementName();
        return KUtility::KwriteStringToStream (stream, "\n<" + name)
            && KLink::KsaveXML (stream, a, b, c)
            && KUtility::KwriteStringToStream (stream, "\n</" + name + ">");
    }

    // The base initialisation runs first and the DSP names are set on top of it. The module
    // receives the address of the shared name table, not a table of its own.
    void TestModule::KobjectInitialize()
    {
        KModuleConnectivityComponent::KobjectInitialize();
        KsetElementNames (&KIOPointTypes::KgetDSPElementNames());
    }

    // The tag is fixed to COMPONENT, the one child tag that TestSchematic accepts, so the two must
    // change together.
    bool TestModule::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
    {
        return KUtility::KwriteStringToStream (stream, "\n<COMPONENT")
            && KModuleConnectivityComponent::KsaveXML (stream, a, b, c)
            && KUtility::KwriteStringToStream (stream, "\n</COMPONENT>");
    }

    // With the flag set, the label is turned down before the base class sees it, so nothing is
    // propagated. The message is written here on refusal; otherwise it is left to the base class.
    bool TestModule::KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label, juce::String& message)
    {
        if (refusesLabels)
        {
            message = "Label " + label + " refused";
            return false;
        }

        return KModuleConnectivityComponent::KcheckLabel (propagate, sender, origin, label, message);
    }

    // The world holds the schematic as a plain member instead of making it through the factory, so
    // the constructor runs the initialisation itself, after the accepted tags are set.
    TestSchematic::TestSchematic()
    {
        KsetAcceptedChildTags ({ "COMPONENT" });
        KobjectInitialize();
    }

    bool TestSchematic::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
    {
        return KUtility::KwriteStringToStream (stream, "\n<SCHEMATIC")
            && KUndoableContainer::KsaveXML (stream, a, b, c)
            && KUtility::KwriteStringToStream (stream, "\n</SCHEMATIC>");
    }

    // Writes source and destination as component.point: a link from point 1 of component 3 to
    // point 0 of component 4 gives "in-out 3.1>4.0". Tests compare these strings exactly.
    void RecordingIOListener::KIONewInputAndOutputSourceLinkCreatedHandler (KComponent*, juce::uint16 s, int si, juce::uint16 d, int di)
    {
        events.add ("in-out " + juce::String (s) + "." + juce::String (si) + ">" + juce::String (d) + "." + juce::String (di));
    }

    void RecordingIOListener::KIONewOutputSourceLinkCreatedHandler (KComponent*, juce::uint16 s, int si, juce::uint16 d, int di)
    {
        events.add ("output " + juce::String (s) + "." + juce::String (si) + ">" + juce::String (d) + "." + juce::String (di));
    }

    // The attributes are pasted into the XML as they are, so they must already be valid there.
    // Loading is expected to return the definition's own ID. If the text does not parse, the test
    // is marked as failed but an unloaded definition is still returned, never null.
    std::unique_ptr<KObjectDefinition> makeDefinition (int id, const juce::String& ioAttributes)
    {
        const auto text = "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"TEST_MODULE_" + juce::String (id)
                        + "\" DRAG_TYPE=\"SCHEMATIC\"><IO " + ioAttributes + "/></DEFINITION>";
        auto element = juce::parseXML (text);
        auto definition = std::make_unique<KConnectivityObjectDefinition>();
        EXPECT_NE (nullptr, element);
        if (element != nullptr)
        {
            EXPECT_EQ (id, definition->KloadXML (element.get()));
        }
        return definition;
    }

    World::World()
    {
        // The core's classes are registered first (coreObjects); the test kinds and modules
        // then take the rows of the real ones for the test.

        const std::pair<int, const char*> layouts[] = {
            { kExampleModule, "G_0_T_1_IN=\"1\" G_0_T_1_IN_0=\"Mute\" G_1_T_0_IN=\"1\" G_1_T_0_IN_0=\"In\" G_1_T_0_OUT=\"1\""
                              " G_1_T_0_OUT_0=\"Out\" IN_2=\"TRUE\" IN_1=\"TRUE\" IN_4=\"TRUE\"" },
            { kPassThrough, "G_1_T_0_IN=\"1\" G_1_T_0_IN_0=\"In\" G_1_T_0_OUT=\"1\" G_1_T_0_OUT_0=\"Out\" IN_1=\"TRUE\" IN_2=\"TRUE\"" },
            { kNoPropagation, "G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1=\"TRUE\" IN_2=\"TRUE\" SUPPORT_PROPAGATE=\"FALSE\"" },
            { kInOutModule, "G_0_T_0_INOUT=\"2\" G_0_T_0_OUT=\"1\"" },
            { kHugeModule, "G_1_T_0_IN=\"300\" IN_1=\"TRUE\"" },
            { kChannelModule, "G_0_T_1_IN=\"1\" G_0_T_1_IN_0=\"Mute\" G_0_T_1_OUT=\"1\" G_1_T_0_IN=\"1\" G_1_T_0_IN_0=\"In\""
                              " G_1_T_0_OUT=\"1\" G_1_T_0_OUT_0=\"Out\" IN_4=\"TRUE\" IN_2=\"TRUE\" IN_1=\"TRUE\"" },
        };

        for (const auto& [id, attributes] : layouts)
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, makeDefinition (id, attributes)));

        // A point's object ID is the first point ID plus its type, and the table row for it gives
        // the class name to replace. The row is used at once, so a type added here needs a row.
        // The lambda copies the type because it runs long after the loop variable is gone.
        for (int type : { (int) K_IO_LOCAL_AUDIO, (int) K_IO_LOCAL_LOGIC, (int) K_IO_PHYSICAL_AUDIO, (int) K_IO_CTL_LOGIC })
        {
            const auto* row = KObjectIDTable::KfindRow (KIOPointTypes::kFirstPointObjectID + type);
            constructors.push_back (std::make_unique<KTest::KScopedConstructor> (row->className, [type] (void*)
            {
                return std::make_unique<TestKindIO> (type);
            }));
        }

        // Links are replaced in the same way, through the link object ID of each type. Physical
        // audio has a test point above but no test link.
        for (int type : { (int) K_IO_LOCAL_AUDIO, (int) K_IO_LOCAL_LOGIC, (int) K_IO_CTL_LOGIC })
        {
            const int linkID = KIOPointTypes::KgetLinkObjectID (type);
            constructors.push_back (std::make_unique<KTest::KScopedConstructor> (KObjectIDTable::KfindRow (linkID)->className, [type] (void*)
            {
                return std::make_unique<TestKindLink> (type);
            }));
        }

        // One class name serves the modules of all the layouts above. The cast in addModule
        // depends on this replacement being installed.
        constructors.push_back (std::make_unique<KTest::KScopedConstructor> ("KDSPCompilableComponent", [] (void*)
        {
            return std::make_unique<TestModule>();
        }));
    }

    // The schematic is destroyed first, as a closing project is: its modules go while their
    // definitions and classes are still installed, without detaching their links first.
    World::~World() = default;

    // The input count is set before the points are built from the definition, since the layout
    // repeats its points per input: kPassThrough with 2 gives two inputs and two outputs. A
    // negative count leaves the module's own value.
    TestModule* World::addModule (int objectID, int numInputs)
    {
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (objectID, &schematic, nullptr));
        auto* module = dynamic_cast<TestModule*> (made.get());
        EXPECT_NE (nullptr, module);
        if (module == nullptr)
            return nullptr;

        // Until here a failed cast lets the unique_ptr delete the object. From here the raw
        // pointer is on its way to the schematic, which owns the module once it is added.
        made.release();
        if (numInputs >= 0)
            module->KsetNumInputs (numInputs);

        EXPECT_TRUE (module->KreConstructIOPointsFromDefinition());
        schematic.KaddChild (module);
        module->KsetOwnerComponent (&schematic);
        return module;
    }

    // Clearing the stack also deletes removed objects that it was keeping, so pointers to them
    // must not be used afterwards.
    void World::startClean()
    {
        schematic.KclearUndoBuffer();
        schematic.KsetModifiedWithChildren (false);
    }

    KLink* World::connect (TestModule* source, int outputIndex, TestModule* destination, int inputIndex)
    {
        return KTest::KconnectPoints (*source, outputIndex, *destination, inputIndex);
    }

    juce::String World::saved (KBaseObject& object)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (object.KsaveXML (out, 1, 0, 0));
        return out.toString();
    }
}
