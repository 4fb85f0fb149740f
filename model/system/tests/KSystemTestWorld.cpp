/*
 * Sets up a small system-view project for tests: two box definitions built from XML text, a
 * project to hold boxes and devices, and helpers for ports, cables and golden files. World
 * installs the definitions first, since addBox and addDevice build their IO points from them.
 * Ownership moves inwards as things are added: the project takes the boxes and devices, and a
 * source port takes its cable, so the raw pointers handed back are valid only while that owner
 * lives. ScopedDXFContext guards the one piece of global state, the shared export context.
 */
#include "model/system/tests/KSystemTestWorld.h"

#include "definitions/KSmallDefinitions.h"
#include "export/KDXFImageReference.h"
#include "foundation/KDXFExportContext.h"
#include "foundation/KTextConversions.h"
#include "startup/KCoreObjectRegistration.h"
#include "model/KObjectXmlNames.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

namespace KSystemTest
{
    namespace
    {
        std::unique_ptr<KObjectDefinition> systemDefinition (int id, const juce::String& name, const juce::String& image,
                                                             const juce::String& ioAttributes)
        {
            // The arguments are pasted in without escaping, so they must already be valid XML: a
            // bare ampersand or a quote in a name would make the parse fail.
            const auto text = "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\" DESC=\"" + name
                            + "\" MANUFACTURER=\"Kelvan\" IMAGE=\"" + image + "\" DRAG_TYPE=\"KelvanSystemTreeItem\"><IO "
                            + ioAttributes + "/></DEFINITION>";
            auto element = juce::parseXML (text);
            auto definition = std::make_unique<KSystemComponentDefinition>();
            EXPECT_NE (nullptr, element) << text;
            // EXPECT_NE records a failure but does not stop, so the null case needs its own check.
            // The definition is then returned without content.
            if (element != nullptr)
            {
                EXPECT_EQ (id, definition->KloadXML (element.get()));
            }
            return definition;
        }

        void initialiseBox (KModuleConnectivityComponent& box, KBaseObject& parent, int objectID, const juce::String& name)
        {
            // The object ID must be set before the IO points are built, as nothing else here says
            // which definition to use. The name follows the initialisation so that it is not
            // reset.
            box.KsetParent (&parent);
            box.KsetObjectID (objectID);
            box.KobjectInitialize();
            box.KsetName (name);
            EXPECT_TRUE (box.KreConstructIOPointsFromDefinition());
        }
    }

    //==============================================================================
    Project::Project()
    {
        // Limits the children to COMPONENT, the element that Device writes for itself below.
        KsetAcceptedChildTags ({ KObjectXml::COMPONENT_ELEMENT });
        KobjectInitialize();
    }

    bool Project::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
    {
        // The start tag has no closing bracket here, because the container's KsaveXML still has to
        // add its attributes.
        return KUtility::KwriteStringToStream (stream, "\n<SYSTEM_VIEW")
            && KUndoableContainer::KsaveXML (stream, a, b, c)
            && KUtility::KwriteStringToStream (stream, "\n</SYSTEM_VIEW>");
    }

    void Device::KobjectInitialize()
    {
        KModuleConnectivityComponent::KobjectInitialize();
        // initialiseBox calls this method before it builds the IO points, so the system element
        // names are in place by the time the points exist.
        KsetElementNames (&KIOPointTypes::KgetSystemElementNames());
    }

    bool Device::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
    {
        return KUtility::KwriteStringToStream (stream, "\n<COMPONENT")
            && KModuleConnectivityComponent::KsaveXML (stream, a, b, c)
            && KUtility::KwriteStringToStream (stream, "\n</COMPONENT>");
    }

    ScopedDXFContext::ScopedDXFContext (int originX, int originY)
    {
        auto& context = KDXFExportContext::KgetInstance();
        previousX = context.originX;
        previousY = context.originY;
        // Only the number of image references is kept, not a copy of the list, so a test may
        // append to the list but must not remove or reorder earlier entries.
        previousImages = context.imageReferences.size();
        context.originX = originX;
        context.originY = originY;
    }

    ScopedDXFContext::~ScopedDXFContext()
    {
        auto& context = KDXFExportContext::KgetInstance();
        context.originX = previousX;
        context.originY = previousY;
        // Drops what was appended during the scope: with 2 references before and 5 now, it removes
        // 3 starting at index 2. Nested scopes must end in reverse order.
        context.imageReferences.removeRange (previousImages, context.imageReferences.size() - previousImages);
    }

    //==============================================================================
    World::World()
    {
        // In the IO attributes a key without an index holds a count and the indexed keys hold
        // names. This box has four points: an input and an in/out of type 7, and an input and an
        // output of type 20.
        definitions.push_back (std::make_unique<KTest::KScopedDefinition> (
            K_LIBRARY_SYSTEM_COMPONENT,
            systemDefinition (kMixedBox, "MIXED_BOX", "Audio_Symbol_png",
                              "G_0_T_7_IN=\"1\" G_0_T_7_IN_0=\"Ctl In\" G_0_T_7_INOUT=\"1\" G_0_T_7_INOUT_0=\"Ctl Bus\""
                              " G_0_T_20_IN=\"1\" G_0_T_20_IN_0=\"Host\" G_0_T_20_OUT=\"1\" G_0_T_20_OUT_0=\"Device\"")));

        // Thirteen points: two inputs and two outputs of type 2, one of each for types 3, 4 and 7,
        // and an input, an in/out and an output of type 11. Only type 2 is given names.
        definitions.push_back (std::make_unique<KTest::KScopedDefinition> (
            K_LIBRARY_SYSTEM_COMPONENT,
            systemDefinition (kRack, "RACK", "Speaker_Symbol_png",
                              "G_0_T_2_IN=\"2\" G_0_T_2_IN_0=\"Rx 1\" G_0_T_2_IN_1=\"Rx 2\" G_0_T_2_OUT=\"2\" G_0_T_2_OUT_0=\"Tx 1\""
                              " G_0_T_2_OUT_1=\"Tx 2\" G_0_T_3_IN=\"1\" G_0_T_3_OUT=\"1\" G_0_T_4_IN=\"1\" G_0_T_4_OUT=\"1\""
                              " G_0_T_7_IN=\"1\" G_0_T_7_OUT=\"1\" G_0_T_11_IN=\"1\" G_0_T_11_INOUT=\"1\" G_0_T_11_OUT=\"1\"")));
    }

    // The project goes first, with its boxes and devices, while their definitions are still
    // installed.
    World::~World() = default;

    KSystemComponent* World::addBox (int objectID, const juce::String& name)
    {
        auto box = make<KSystemComponent> (objectID, &project);
        if (box == nullptr)
            return nullptr;

        box->KsetName (name);
        EXPECT_TRUE (box->KreConstructIOPointsFromDefinition());
        // The unique_ptr gives the box up here, and the project owns it from the next line on.
        auto* raw = box.release();
        project.KaddChild (raw);
        raw->KsetOwnerComponent (&project);
        return raw;
    }

    Device* World::addDevice (KPhysicalDevice* mapped, const juce::String& name)
    {
        // Constructed directly because it takes the mapped device as an argument; initialiseBox
        // then does the set-up. Every device uses the kRack definition.
        auto device = std::make_unique<Device> (mapped);
        initialiseBox (*device, project, kRack, name);
        auto* raw = device.release();
        project.KaddChild (raw);
        raw->KsetOwnerComponent (&project);
        return raw;
    }

    KLink* World::connect (KConnectivityComponent& source, int output, KConnectivityComponent& destination, int input)
    {
        return KTest::KconnectPoints (source, output, destination, input);
    }

    //==============================================================================
    std::unique_ptr<KSystemIO> port (int objectID, int behaviour)
    {
        // The port is made without a parent and belongs to the caller, who gets null when it could
        // not be made.
        auto made = make<KSystemIO> (objectID);
        if (made != nullptr)
            made->KsetIOBehaviour (behaviour);
        return made;
    }

    KSystemLink* addCable (KSystemIO& source, int cableObjectID)
    {
        auto cable = make<KSystemLink> (cableObjectID, &source);
        if (cable == nullptr)
            return nullptr;

        // The first argument is 1 for an in/out source and 0 otherwise, in step with the list the
        // cable is added to below.
        EXPECT_TRUE (cable->KinitializeNewLink (source.KgetBehaviour() == K_IO_INOUT ? 1 : 0, 3, 0, 4, 0));
        // Ownership stays with the unique_ptr until the port has accepted the cable, so a refused
        // cable is deleted on return.
        auto* raw = cable.get();
        const bool added = source.KgetBehaviour() == K_IO_INOUT ? source.KaddInOutSourceLink (raw) : source.KaddOutputLink (raw);
        EXPECT_TRUE (added);
        if (! added)
            return nullptr;

        cable.release(); // the port owns it
        return raw;
    }

    void setText (KBaseObject& object, int property, const juce::String& text)
    {
        // Goes through the same entry point as a property edit, so side effects such as the
        // modified mark happen too. A failure prints the property number.
        EXPECT_TRUE (object.KsetPropertyData (property, text)) << property;
    }

    juce::String readGolden (const char* fileName)
    {
        return KTest::KreadGoldenFile (KSYSTEM_GOLDEN_FOLDER, fileName);
    }

    void expectWellFormed (const juce::String& xml)
    {
        KTest::KTemporaryFolder folder;
        const auto file = folder.KgetFolder().getChildFile ("written.xml");
        // ASSERT_TRUE leaves only this helper; the calling test carries on after the failure.
        ASSERT_TRUE (file.replaceWithText (xml));

        juce::String diagnostics;
        const auto result = KTest::KcheckWithXmllint (file, diagnostics);
        // Only a malformed verdict fails the test; any other result passes.
        EXPECT_NE (KTest::KXmlLintResult::malformed, result) << diagnostics << xml;
    }
}
