/*
 * Tests which child elements a device accepts when it loads, and how it finds particular kinds of
 * container among its children. The loading test registers constructors for three class names and
 * recognises the loaded children by object ID, while the other tests add children directly and
 * compare pointers or settings. Child order carries much of the meaning: container lookups and the
 * schematic setting use the first match, but schematic info looks only at the first child.
 */
#include "devices/tests/DeviceTestSupport.h"

#include "tests/support/KGTestJuce.h"
#include "tests/support/KModelTestSupport.h"

#include <vector>

namespace
{
    using KDeviceTest::Child;
    using KDeviceTest::Schematic;
    using KDeviceTest::TestDevice;

    // The IDs 130005, 130014 and 130020 are also written as DEF_ID text in the loading test's XML,
    // so the two must be changed together.
    constexpr int kSchematicID = 130005;
    constexpr int kWebServerID = 130014;
    constexpr int kThirdPartyID = 130016;
    constexpr int kScheduleID = 130017;
    constexpr int kProjectScheduleID = 78102;   // the same class under its project-level ID
    constexpr int kPanelID = 130020;

    /** Child kinds that a device element may hold, made as plain containers. */
    class BaseDeviceLoading : public ::testing::Test
    {
    protected:
        // As fixture members, these registrations are in place before the test body runs and end
        // with the fixture.
        KTest::KScopedConstructor schematics { "KSchematicContainer", [] (void*) { return std::make_unique<Schematic>(); } };
        KTest::KScopedConstructor webServers { "KProjectWebServerContainer", [] (void*) { return std::make_unique<Child> (kWebServerID); } };
        KTest::KScopedConstructor panels { "KPembraControlPanelContainer", [] (void*) { return std::make_unique<Child> (kPanelID); } };

        // Returns the IDs in child order, so comparing the vectors checks order and number as well
        // as kind.
        static std::vector<int> loadedObjectIDs (TestDevice& device, const juce::String& children)
        {
            const auto element = KTest::KparseXML ("<DEVICE>" + children + "</DEVICE>");
            EXPECT_TRUE (device.KloadContainerXML (*element));

            std::vector<int> ids;
            for (int i = 0; i < device.KgetNumChildren(); ++i)
                ids.push_back (device.KgetChild (i)->KgetObjectID());
            return ids;
        }
    };

    TEST_F (BaseDeviceLoading, ADeviceLoadsOnlyTheChildElementsOfItsTable)
    {
        // IDs 130014 and 130020 each stand under two element names, yet the default table is
        // expected to load each of them once. The element name therefore decides, not the ID
        // alone.
        const juce::String children = "<SCHEMATIC DEF_ID=\"130005\"/>"
                                      "<EXPANABLE_PANEL DEF_ID=\"130014\"/>"
                                      "<EXPANDABLE_PANEL DEF_ID=\"130014\"/>"
                                      "<PC_PANEL/>"
                                      "<BRASTEL_PANEL DEF_ID=\"130020\"/>"
                                      "<PEMBRA_PANEL DEF_ID=\"130020\"/>";

        struct Case { const char* name; KDeviceChildTable table; std::vector<int> loaded; };
        const Case cases[] = {
            // The default table spells its last name as files do; a child without DEF_ID is no child.
            { "default", KDeviceChildTable::deviceDefault, { kSchematicID, kWebServerID, kPanelID } },
            { "Pembra DSP", KDeviceChildTable::pembraDSP, { kSchematicID } },
            { "Brastel", KDeviceChildTable::brastel, { kPanelID } },
            { "Pembra control", KDeviceChildTable::pembraControl, { kPanelID } },
            { "PC panel", KDeviceChildTable::pcPanel, {} },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // A new device for each case, so children loaded under one table cannot show up in the
            // next result.
            TestDevice device;
            // The default case leaves the table unset, which checks that a device starts with it.
            if (c.table != KDeviceChildTable::deviceDefault)
                device.useChildTable (c.table);

            EXPECT_EQ (c.loaded, loadedObjectIDs (device, children));
        }
    }

    TEST (BaseDeviceChildren, EachContainerKindIsTheFirstChildOfItsClassInChildOrder)
    {
        TestDevice device;
        EXPECT_EQ (nullptr, device.KgetThirdPartyControlContainer());
        EXPECT_EQ (nullptr, device.KgetScheduleContainer());
        EXPECT_EQ (nullptr, device.KgetWebServerContainer());

        // A child of another kind comes first, so a lookup that simply returned child 0 would
        // fail. The schedule with the project-level ID precedes the one with 130017; a lookup that
        // knew only 130017 would return the second.
        auto* other = new Child (kPanelID);
        auto* schedule = new Child (kProjectScheduleID);
        auto* secondSchedule = new Child (kScheduleID);
        auto* thirdParty = new Child (kThirdPartyID);
        auto* webServer = new Child (kWebServerID);
        for (auto* child : { other, schedule, secondSchedule, thirdParty, webServer })
            device.KaddChild (child);

        EXPECT_EQ (schedule, device.KgetScheduleContainer()) << "either object ID of the class counts";
        EXPECT_EQ (thirdParty, device.KgetThirdPartyControlContainer());
        EXPECT_EQ (webServer, device.KgetWebServerContainer());
    }

    TEST (BaseDeviceChildren, TheSchematicSettingLivesInTheFirstSchematicChild)
    {
        TestDevice device;
        EXPECT_EQ (0, device.KgetChildSchematicSetting());
        device.KsetChildSchematicSetting (3);
        EXPECT_EQ (0, device.KgetChildSchematicSetting()) << "nothing stores it without a schematic";

        // The panel makes the first schematic child 1, so the setting must be found by searching
        // rather than by taking child 0.
        device.KaddChild (new Child (kPanelID));
        auto* first = new Schematic();
        auto* second = new Schematic();
        device.KaddChild (first);
        device.KaddChild (second);

        // The second schematic staying at 0 shows that the value is stored once, not spread over
        // all schematics.
        device.KsetChildSchematicSetting (4);
        EXPECT_EQ (4, first->setting);
        EXPECT_EQ (0, second->setting);
        EXPECT_EQ (4, device.KgetChildSchematicSetting());
    }

    TEST (BaseDeviceChildren, SchematicInfoComesOnlyFromAFirstChildThatIsASchematic)
    {
        KComponent* cpu = nullptr;
        KComponent* system = nullptr;
        KComponent* hardware = nullptr;

        TestDevice withSchematicFirst;
        auto* schematic = new Schematic();
        withSchematicFirst.KaddChild (schematic);
        withSchematicFirst.KgetChildSchematicInfo (cpu, system, hardware);
        // Comparing addresses checks that the schematic's own members are handed out, not copies.
        EXPECT_EQ (&schematic->cpu, cpu);
        EXPECT_EQ (&schematic->system, system);
        EXPECT_EQ (&schematic->hardware, hardware);

        // The three pointers still hold the first device's values here, so the nulls expected
        // below show that the call clears its outputs rather than leaving them alone.
        TestDevice withSchematicSecond;
        withSchematicSecond.KaddChild (new Child (kPanelID));
        withSchematicSecond.KaddChild (new Schematic());
        withSchematicSecond.KgetChildSchematicInfo (cpu, system, hardware);
        EXPECT_EQ (nullptr, cpu);
        EXPECT_EQ (nullptr, system);
        EXPECT_EQ (nullptr, hardware);
    }
}
