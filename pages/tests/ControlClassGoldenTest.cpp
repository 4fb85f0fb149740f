/*
 * Loads stored XML into a newly made control of the matching class and requires the control's
 * saved XML to equal the stored text exactly. A table pairs each golden file name with a factory,
 * so one loop drives the different classes through KControlBaseComponent.
 */
#include "pages/KControlBrastelControlComponent.h"
#include "pages/KControlCANControlComponent.h"
#include "pages/KControlMiniControlComponent.h"
#include "pages/KControlPresetButtonComponent.h"
#include "pages/KControlTextBoxComponent.h"
#include "proxies/KDSPProxy.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    struct ClassGoldenRow
    {
        const char* golden;
        std::function<std::unique_ptr<KControlBaseComponent>()> make;
    };

    template <typename Control>
    ClassGoldenRow classGoldenRow (const char* golden)
    {
        // The control is made when the row's function is called, not when the table is built, and
        // the caller owns it.
        return { golden, [] { return std::unique_ptr<KControlBaseComponent> (std::make_unique<Control>()); } };
    }

    class ControlClassGoldenTest : public ::testing::Test
    {
    protected:
        // Runs before the fixture's members are destroyed, so the recording proxies and core
        // objects still exist during the call.
        void TearDown() override { KDSPProxy::KclearReleasePending(); }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KScopedDSPRecordingProxies recording;
        KTest::KLogCapture log { 2 };
    };
}

// Each class's element as a page file holds it: read, it writes the same bytes again, its own
// attributes in their place after the control's and before the identifiers.
TEST_F (ControlClassGoldenTest, EachClassReadsBackToItsGoldenElement)
{
    const ClassGoldenRow rows[] = {
        classGoldenRow<KControlTextBoxComponent> ("ControlTextBox.xml"),
        classGoldenRow<KControlCTLTextBoxComponent> ("ControlCTLTextBox.xml"),
        classGoldenRow<KControlCTLTextEditorComponent> ("ControlCTLTextEditor.xml"),
        classGoldenRow<KControlPresetButtonComponent> ("ControlPresetButton.xml"),
        classGoldenRow<KControlPresetUpdateComponent> ("ControlPresetUpdate.xml"),
        classGoldenRow<KControlCANButtonComponent> ("ControlCANButton.xml"),
        classGoldenRow<KControlCANDialComponent> ("ControlCANDial.xml"),
        classGoldenRow<KControlMiniButtonComponent> ("ControlMiniButton.xml"),
        classGoldenRow<KControlMiniDialComponent> ("ControlMiniDial.xml"),
        classGoldenRow<KControlBrastelControlComponent> ("ControlWallItem.xml"),
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.golden);
        const auto golden = KTest::KreadGoldenFile (KPAGES_GOLDEN_FOLDER, row.golden);
        auto element = KTest::KparseXML (golden);
        // A parse failure ends the whole test, skipping the remaining rows, because the element is
        // dereferenced below.
        ASSERT_NE (nullptr, element);

        auto control = row.make();
        // The ID comes from the golden element itself and is set before initialising; a missing
        // DEF_ID would give 0.
        control->KsetObjectID (element->getIntAttribute ("DEF_ID"));
        control->KobjectInitialize();
        ASSERT_TRUE (control->KloadXML (*element));
        // Compared as text, so attribute order and spacing count as well as values.
        EXPECT_EQ (golden, KTest::KsavedXML (*control));
        EXPECT_EQ (1, control->KgetNumParameterIDs());
    }
}
