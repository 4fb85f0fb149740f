/*
 * Checks the XML element a control writes when the device-export argument of KsaveXML is set. A
 * definition parsed from one of the XML texts is bound to a control, deviceExportSaved writes that
 * control into a string, and the string is compared as a whole. The first test also loads the
 * element into a second control and repeats the save on failing streams. The second runs one table
 * over parameter kinds, definitions and steps, and watches the captured log for the line about a
 * step of 0.
 */
#include "definitions/KParameterDefinition.h"
#include "pages/KControlBaseComponent.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // A switch-like parameter: raw 0 to 4, each value with a text of its own.
    constexpr const char* deviceExportMappedDefinition =
        "<PARAMETER ID=\"3\" D_MAX=\"4\" D_MIN=\"0\" D_STEP=\"1\" UNIT=\" x&lt;2\" PRECISION=\"0\" MAP_STR=\"TRUE\""
        " STR_0=\"Off\" STR_1=\"Low\" STR_2=\"Lo &amp; Hi\" STR_3=\"High\" STR_4=\"Max\"/>";

    // The same texts with a step that never leaves the range.
    constexpr const char* deviceExportStuckDefinition =
        "<PARAMETER ID=\"3\" D_MAX=\"4\" D_MIN=\"0\" D_STEP=\"0\" UNIT=\"\" PRECISION=\"0\" MAP_STR=\"TRUE\" STR_0=\"Off\" STR_1=\"On\"/>";

    // A level without texts: only the limits, unit and precision travel.
    constexpr const char* deviceExportLevelDefinition =
        "<PARAMETER ID=\"4\" D_MAX=\"120\" D_MIN=\"-800\" D_STEP=\"5\" UNIT=\"dB\" PRECISION=\"1\"/>";

    // Never returns null: if the text does not parse, the caller gets a definition with nothing
    // loaded into it, and the mistake shows up later as missing attributes in the saved text.
    std::unique_ptr<KParameterDefinition> deviceExportDefinition (const char* xml)
    {
        auto definition = std::make_unique<KParameterDefinition>();
        auto element = KTest::KparseXML (xml);
        if (element != nullptr)
            definition->KloadXML (element.get());
        return definition;
    }

    // A failed write is reported through EXPECT_TRUE, yet whatever reached the stream is still
    // returned, so the caller's text comparison shows how far the save got.
    juce::String deviceExportSaved (KControlBaseComponent& control, int deviceExport, int chain)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (control.KsaveXML (out, 1, deviceExport, chain));
        return out.toString();
    }

    class ControlDeviceExportTest : public ::testing::Test
    {
    protected:
        // Google Test builds a new fixture for each test, but the rows of a table share this one
        // capture and have to count differences.
        KTest::KLogCapture log { 2 };
    };
}

// The panel files carry the effective limits and every value's text of a vendor control; the
// element stays well formed and reads back as the control it was.
TEST_F (ControlDeviceExportTest, MappedVendorControlWritesItsGoldenElement)
{
    // The control is given the raw pointer, so the definition is declared first and thereby
    // destroyed after the control.
    const auto definition = deviceExportDefinition (deviceExportMappedDefinition);
    KControlBaseComponent control;
    control.KobjectInitialize();
    control.KsetObjectID (112000);
    // One below the definition's D_MAX of 4, so that a limit of the control and a limit of the
    // definition differ in this save.
    control.KsetMaximum (3);
    control.KsetParameterDefinition (definition.get());

    const auto saved = deviceExportSaved (control, 1, 0);
    EXPECT_EQ (KTest::KreadGoldenFile (KPAGES_GOLDEN_FOLDER, "ControlDeviceExport.xml"), saved);

    auto element = KTest::KparseXML (saved);
    ASSERT_NE (nullptr, element);
    // The written text is the value's text with the unit behind it: "Lo & Hi" plus " x<2". Both
    // hold characters that XML must escape, and the parser gives them back plain.
    EXPECT_EQ ("Lo & Hi x<2", element->getStringAttribute ("STR_2"));

    // This control gets no definition, so its state comes from the element alone.
    KControlBaseComponent again;
    again.KsetObjectID (112000);
    ASSERT_TRUE (again.KloadXML (*element));
    EXPECT_EQ (3, again.KgetMaximum());
    EXPECT_EQ (KTest::KsavedXML (control), KTest::KsavedXML (again));

    // The lambda has to make the same call as deviceExportSaved (control, 1, 0) above, because the
    // saved text is the reference for it.
    KTest::KexpectEveryFailedWriteFails (saved, [&] (juce::OutputStream& stream) { return control.KsaveXML (stream, 1, 1, 0); });
}

// Which controls carry the device-export attributes, and the text series each gets. A step of
// 0 or less would never leave the range: no series then, and a line says why.
TEST_F (ControlDeviceExportTest, DeviceExportAttributesByKindDefinitionAndStep)
{
    // The first row shows how the series is made: minimum 1 and step 2 come from the control, the
    // upper limit 4 from the definition, so the values are 1 and 3 and the texts STR_1 and STR_3.
    // In the last three rows a definition is bound, but the kind's own mark is the one thing
    // written.
    const struct
    {
        const char* name;
        int kind;
        const char* definition;   // nullptr: no definition bound
        int deviceExport;
        juce::int32 minimum;
        juce::int32 step;
        // Compared as part of the complete element, so an extra or reordered attribute fails as
        // well.
        const char* expected;     // the text behind the chain's colours, before ">"
        bool loggedStep;
    } cases[] = {
        { "vendor, step from the control", KControlBaseComponent::kVendorParameter, deviceExportMappedDefinition, 1, 1, 2,
          " MIN=\"1\" STEP=\"2\" D_MAX=\"4\" D_MIN=\"1\" D_STEP=\"2\" UNIT=\" x&lt;2\" PRECISION=\"0\" MAP_STR=\"TRUE\""
          " STR_1=\"Low x&lt;2\" STR_3=\"High x&lt;2\"",
          false },
        { "path-addressed level", KControlBaseComponent::kGallentaParameter, deviceExportLevelDefinition, 1,
          KControlBaseComponent::kUnsetMinimum, KControlBaseComponent::kUnsetStep,
          " GALLENTA=\"TRUE\" D_MAX=\"120\" D_MIN=\"-800\" D_STEP=\"5\" UNIT=\"dB\" PRECISION=\"1\"", false },
        { "step 0 ends without texts", KControlBaseComponent::kVendorParameter, deviceExportStuckDefinition, 1,
          KControlBaseComponent::kUnsetMinimum, KControlBaseComponent::kUnsetStep,
          " D_MAX=\"4\" D_MIN=\"0\" D_STEP=\"0\" UNIT=\"\" PRECISION=\"0\" MAP_STR=\"TRUE\"", true },
        { "project form", KControlBaseComponent::kVendorParameter, deviceExportMappedDefinition, 0,
          KControlBaseComponent::kUnsetMinimum, KControlBaseComponent::kUnsetStep, "", false },
        { "no definition", KControlBaseComponent::kVendorParameter, nullptr, 1, KControlBaseComponent::kUnsetMinimum,
          KControlBaseComponent::kUnsetStep, "", false },
        { "3rd party", KControlBaseComponent::k3rdPartyParameter, deviceExportMappedDefinition, 1, KControlBaseComponent::kUnsetMinimum,
          KControlBaseComponent::kUnsetStep, " THIRD_PARTY=\"TRUE\"", false },
        { "generic", KControlBaseComponent::kGenericParameter, deviceExportMappedDefinition, 1, KControlBaseComponent::kUnsetMinimum,
          KControlBaseComponent::kUnsetStep, " GENERIC=\"TRUE\"", false },
        { "Lua driver", KControlBaseComponent::kLuaDriverParameter, deviceExportLevelDefinition, 1, KControlBaseComponent::kUnsetMinimum,
          KControlBaseComponent::kUnsetStep, " LUA_DRIVER=\"TRUE\"", false },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.name);
        const juce::String stepLine ("KControlBaseComponent->KsaveXMLAttribute: No value texts written for a step of 0");
        // Taken before the save, since earlier rows may have logged the same line already.
        const int stepLinesBefore = log.KcountLines (stepLine);
        // Stays null in the row without a definition; declared ahead of the control so that it
        // outlives it.
        std::unique_ptr<KParameterDefinition> definition;
        if (row.definition != nullptr)
            definition = deviceExportDefinition (row.definition);

        KControlBaseComponent control;
        control.KobjectInitialize();
        control.KsetObjectID (112000);
        control.KsetParameterKind (row.kind);
        control.KsetMinimum (row.minimum);
        control.KsetStep (row.step);
        control.KsetParameterDefinition (definition.get());

        const auto saved = deviceExportSaved (control, row.deviceExport, 0);
        EXPECT_EQ (juce::String ("\n<COMPONENT DEF_ID=\"112000\" WIDTH=\"60\" HEIGHT=\"40\" COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\" TEXT_COLOR=\"white\"")
                       + row.expected + ">\n</COMPONENT>",
                   saved);
        // Exactly one line for the stuck step, however many texts the definition has, and none for
        // the other rows.
        EXPECT_EQ (row.loggedStep ? 1 : 0, log.KcountLines (stepLine) - stepLinesBefore);
        EXPECT_NE (nullptr, KTest::KparseXML (saved));
    }
}
