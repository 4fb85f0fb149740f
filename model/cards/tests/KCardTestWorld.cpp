/*
 * Builds the boards, device models and project the card tests run on, and turns a component's
 * points into lists that are easy to compare. The World constructor writes its definitions as XML
 * text, loads them through the real definition classes and keeps them installed through scoped
 * holders. Devices are then made by object ID and, through addDevice, given their points and
 * handed to the project. The test device writes its card hooks down as text, so a test can check
 * both the calls and their order.
 */
#include "model/cards/tests/KCardTestWorld.h"

#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"

#include <gtest/gtest.h>

namespace KCardTest
{
    namespace
    {
        // Makes a definition by the same XML loading the real library uses. Attributes go on the
        // DEFINITION element and io on an IO child, which is left out when io is empty, as for the
        // devices. If the text does not parse, the test is marked as failed and an unloaded
        // definition is still returned.
        template <typename Definition>
        std::unique_ptr<KObjectDefinition> cardWorldDefinition (int id, const juce::String& name, const juce::String& description,
                                                                const juce::String& attributes, const juce::String& io = {})
        {
            // The values are pasted in without escaping, so a quote, an ampersand or a less-than
            // sign in a name or description would break the XML.
            const auto text = "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\" DESC=\"" + description
                            + "\" MANUFACTURER=\"Kelvan\" " + attributes + ">" + (io.isEmpty() ? juce::String() : "<IO " + io + "/>")
                            + "</DEFINITION>";
            auto element = juce::parseXML (text);
            auto definition = std::make_unique<Definition>();
            EXPECT_NE (nullptr, element) << text;
            if (element != nullptr)
            {
                // KloadXML is expected to return the ID it has read, so any other result marks the
                // definition as not loaded.
                EXPECT_EQ (id, definition->KloadXML (element.get())) << text;
            }
            return definition;
        }

        // Starts each attribute with a space so that the result can follow another attribute
        // directly. For "G_3_T_4_IN", "Line In" and 8 it runs from G_3_T_4_IN_0="Line In 1" to
        // G_3_T_4_IN_7="Line In 8"; a count of 0 gives an empty text.
        juce::String cardWorldLabels (const char* attribute, const char* prefix, int count)
        {
            juce::String labels;
            for (int k = 0; k < count; ++k)
                labels << " " << attribute << "_" << k << "=\"" << prefix << " " << (k + 1) << "\"";
            return labels;
        }

        // One row of the board table. The last two fields are strings and not literals because a
        // row may join its text from several parts, as the 8 x 8 master does with its labels.
        struct CardWorldBoard
        {
            int id;
            const char* name;
            const char* description;
            juce::String attributes;
            juce::String io;
        };
    }

    //==============================================================================
    void Device::KslotCardChanged (int slot, int moduleID, int points)
    {
        // A card of module 65510 with 2 points in slot 1 is recorded as "slot 1 65510 2".
        hooks.add ("slot " + juce::String (slot) + " " + juce::String (moduleID) + " " + juce::String (points));
    }

    void Device::KdanteCardChanged (int moduleID, int count)
    {
        // This hook and the two below share one form, and the leading word tells them apart in the
        // common list: "dante 65520 64" against "logic 65513 16".
        hooks.add ("dante " + juce::String (moduleID) + " " + juce::String (count));
    }

    void Device::KnetworkLogicCardChanged (int moduleID, int count)
    {
        hooks.add ("logic " + juce::String (moduleID) + " " + juce::String (count));
    }

    void Device::KnetworkControlCardChanged (int moduleID, int count)
    {
        hooks.add ("control " + juce::String (moduleID) + " " + juce::String (count));
    }

    bool Device::KaddCardIOPoints (KDeviceIOCard* card, juce::int32 cap, int slotNumber, int index, int pointType, int direction,
                                   juce::OwnedArray<KIO>& oldPoints, juce::OwnedArray<KIO>& newPoints, int& oldCursor)
    {
        // The type is compared first, so at the chosen type the base class is not called and
        // neither the point lists nor oldCursor change. The default of -1 matches none of the
        // point types the boards use.
        return pointType != failAtPointType
            && KCardConnectivityComponent::KaddCardIOPoints (card, cap, slotNumber, index, pointType, direction, oldPoints, newPoints, oldCursor);
    }

    bool Device::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
    {
        // The chain stops at the first write that fails, so a failure in the opening tag, the
        // content or the closing tag makes the whole save false.
        return KUtility::KwriteStringToStream (stream, "\n<COMPONENT")
            && KCardConnectivityComponent::KsaveXML (stream, a, b, c)
            && KUtility::KwriteStringToStream (stream, "\n</COMPONENT>");
    }

    Project::Project()
    {
        // Lists the one child element the container takes, the same one Device::KsaveXML writes
        // around a component.
        KsetAcceptedChildTags ({ KObjectXml::COMPONENT_ELEMENT });
        KobjectInitialize();
    }

    //==============================================================================
    World::World()
    {
        // In the IO texts the number after T is the point type and the ending gives the side.
        // G_3_T_4_IN="8" means eight inputs of type 4, and a further _0 names the label of the
        // first of them.
        const CardWorldBoard boards[] = {
            { kCustomMaster, "CARD_CUSTOM_MASTER", "Custom Master Card", "IOFIX=\"FALSE\" MASTER=\"TRUE\" NUM_OF_POINTS=\"1\"",
              "G_3_T_9_INOUT=\"1\" G_3_T_9_INOUT_0=\"Control\"" },
            { kMaster8x8, "MASTER_8X8", "8 x 8 Master", "IOFIX=\"TRUE\" MASTER=\"TRUE\"",
              "G_3_T_4_IN=\"8\"" + cardWorldLabels ("G_3_T_4_IN", "Line In", 8) + " G_3_T_4_OUT=\"8\"" },
            { kDante64, "CARD_DANTE_64", "Dante 64x64", "IOFIX=\"TRUE\" NUM_OF_POINTS=\"64\" MIN_NUM_OF_POINTS=\"8\" SUPPORT_RATE=\"0\" CARD_MODULE_ID=\"65520\"",
              "G_3_T_2_IN=\"64\" G_3_T_2_OUT=\"64\"" },
            { kDante32Fast, "CARD_DANTE_32_96K", "Dante 32x32 (96KHz)",
              "IOFIX=\"TRUE\" NUM_OF_POINTS=\"32\" MIN_NUM_OF_POINTS=\"8\" SUPPORT_RATE=\"1\" CARD_MODULE_ID=\"65521\"",
              "G_3_T_2_IN=\"32\" G_3_T_2_OUT=\"32\"" },
            { kTwoIn, "CARD_2_IN", "2 Ch Analog In", "IOFIX=\"TRUE\" NUM_OF_POINTS=\"2\" CARD_MODULE_ID=\"65510\"", "G_3_T_4_IN=\"2\"" },
            { kEightIn, "CARD_8_IN", "8 Ch Analog In", "IOFIX=\"TRUE\" NUM_OF_POINTS=\"8\" SUPPORT_RATE=\"0\" CARD_MODULE_ID=\"65511\"", "G_3_T_4_IN=\"8\"" },
            { kFourOut, "CARD_4_OUT", "4 Ch Analog Out", "IOFIX=\"TRUE\" NUM_OF_POINTS=\"4\" CARD_MODULE_ID=\"65512\" SKU=\"K-4OUT\"", "G_3_T_4_OUT=\"4\"" },
            { kNetLogic, "CARD_NET_LOGIC", "Network Logic", "IOFIX=\"TRUE\" NUM_OF_POINTS=\"16\" MIN_NUM_OF_POINTS=\"4\" CARD_MODULE_ID=\"65513\"",
              "G_3_T_3_IN=\"16\" G_3_T_3_OUT=\"16\"" },
            { kNetControl, "CARD_NET_CONTROL", "Network Control", "IOFIX=\"TRUE\" NUM_OF_POINTS=\"8\" MIN_NUM_OF_POINTS=\"2\" CARD_MODULE_ID=\"65514\"",
              "G_3_T_7_IN=\"8\" G_3_T_7_OUT=\"8\"" },
        };

        // The holders stay in the world's vector, so the boards remain installed for as long as
        // the world lives.
        for (const auto& board : boards)
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (
                K_LIBRARY_IO_BOARD, cardWorldDefinition<KIOBoardDefinition> (board.id, board.name, board.description, board.attributes, board.io)));

        // The devices resolve their card choices against the boards while they load.
        const std::pair<int, const char*> devices[] = {
            { kRack, "MASTER_IO_CARD=\"MASTER_8X8\" IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"4\""
                     " SLOT_TYPE=\"CARD_2_IN CARD_8_IN CARD_4_OUT\" DANTE_OPTION_AVAILABLE=\"TRUE\""
                     " DANTE_TYPE=\"CARD_DANTE_64 CARD_DANTE_32_96K\" MAX_ANALOG_IN=\"16\" MAX_ANALOG_OUT=\"8\"" },
            { kNetworked, "MASTER_IO_CARD=\"MASTER_8X8\" DANTE_DEFAULT_TYPE=\"CARD_DANTE_64 CARD_DANTE_32_96K\""
                          " NETWORK_GPIO_AVAILABLE=\"TRUE\" NETWORK_LOGIC_TYPE=\"CARD_NET_LOGIC\" NETWORK_VOLTAGE_TYPE=\"CARD_NET_CONTROL\"" },
            { kFixedSlots, "MASTER_IO_CARD=\"MASTER_8X8\" IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"30\" IOCARD_0=\"CARD_2_IN\""
                           " IOCARD_23=\"CARD_2_IN\" IOCARD_3=\"NO_SUCH_CARD\"" },
            { kGeneric, "MASTER_IO_CARD=\"CARD_CUSTOM_MASTER\"" },
        };

        // Names follow from the ID, such as "DEVICE_701000". kUndefined has no row here, so a
        // device made with that ID finds no definition.
        for (const auto& [id, attributes] : devices)
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (
                K_LIBRARY_PEMBRA_DEVICE, cardWorldDefinition<KPembraDeviceDefinition> (id, "DEVICE_" + juce::String (id), "Device " + juce::String (id), attributes)));
    }

    // The project goes first, with its devices, while their definitions are still installed.
    World::~World() = default;

    std::unique_ptr<Device> World::makeDevice (int objectID)
    {
        auto device = std::make_unique<Device>();
        device->KsetParent (&project);
        // The qualified call goes straight to the KBaseObject version, past any version a class in
        // between may have. The ID is in place before initialisation, so KobjectInitialize already
        // sees which model this is.
        device->KBaseObject::KsetObjectID (objectID);
        device->KobjectInitialize();
        return device;
    }

    Device* World::addDevice (int objectID, const juce::String& name)
    {
        auto device = makeDevice (objectID);
        device->KsetName (name);
        // A failed layout marks the test as failed but does not stop it; the device still joins
        // the project and is returned.
        EXPECT_TRUE (device->KreConstructIOPointsFromDefinition());
        // Ownership passes from the unique_ptr to the project here. The caller gets a plain
        // pointer that it must not delete and that is good only while the project keeps the
        // device.
        auto* raw = device.release();
        project.KaddChild (raw);
        raw->KsetOwnerComponent (&project);
        return raw;
    }

    //==============================================================================
    juce::StringArray layout (const KConnectivityComponent& component, bool inputs)
    {
        juce::StringArray rows;
        // Goes through points(), so the rows keep index order and a row's position is the point's
        // index on that side.
        for (auto* point : points (component, inputs))
        {
            const auto& info = point->KgetPointInfo();
            rows.add (point->KgetDisplayLabel() + "/" + juce::String (info.pointType) + "/" + juce::String (info.behaviour) + "/"
                      + juce::String (info.number) + "/" + juce::String (point->KgetCardSlot()));
        }
        return rows;
    }

    // Gives borrowed pointers: the points still belong to the component, so the list must not be
    // used after the component drops or rebuilds them.
    juce::Array<KIO*> points (const KConnectivityComponent& component, bool inputs)
    {
        juce::Array<KIO*> result;
        // The count has to come from the same side as the getter in the loop, since the two sides
        // may differ in length, as on a 2-input card.
        const int count = inputs ? component.KgetNumInputPoints() : component.KgetNumOutputPoints();
        for (int i = 0; i < count; ++i)
            result.add (inputs ? component.KgetInputPoint (i) : component.KgetOutputPoint (i));
        return result;
    }

    juce::String readGolden (const char* fileName)
    {
        return KTest::KreadGoldenFile (KCARDS_GOLDEN_FOLDER, fileName);
    }
}
