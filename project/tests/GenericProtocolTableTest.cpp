#include "devices/KBaseDevice.h"
#include "devices/KDanteDevice.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDeviceGenericParameterID.h"
#include "foundation/KLogger.h"
#include "model/KObjectFactory.h"
#include "pages/KControlBaseComponent.h"
#include "project/KProjectContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <gtest/gtest.h>

// The project's table of each device's generic-protocol data: a control on a page of the
// project that addresses a Dante amplifier driven by a generic protocol carries the amplifier's
// device values as the project saves it, as it opens again and as it goes to the units.
namespace
{
    constexpr int tableAmplifierModel = 953000;            // AMP-DANTE-1X1500, driven by protocol 2000002
    constexpr juce::uint32 tableAmplifierProtocol = 2000002; // one device value: the amplifier's address (8 bits)
    constexpr int tableDialObjectID = 112000;
    constexpr const char* tableAmplifierName = "Stage Amplifier";

    class GenericProtocolTableTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (nullptr, site.KgetTouchPage()) << site.KgetFailure();

            auto& project = *site.KgetProject();
            auto made = KObjectFactory::KcreateObjectAs<KDanteDevice> (tableAmplifierModel, &project, nullptr);
            ASSERT_NE (nullptr, made);
            made->KsetName (tableAmplifierName);
            auto* amplifier = made.get();
            project.KaddChild (made.release());

            // The amplifier's own address, which the engineer gave it in its attributes.
            auto* data = amplifier->KgetDeviceAttributeData();
            ASSERT_NE (nullptr, data);
            ASSERT_TRUE (data->KsetUInt8 (0, 42));

            auto dial = KObjectFactory::KcreateObjectAs<KControlBaseComponent> (tableDialObjectID, dynamic_cast<KBaseObject*> (site.KgetTouchPage()), nullptr);
            ASSERT_NE (nullptr, dial);
            dial->KsetParameterKind (KControlBaseComponent::kGenericParameter);
            dial->KremoveAllDSPParameterIDs();
            auto identifier = std::make_unique<KDSPGenericParameterID>();
            identifier->KsetProtocol (tableAmplifierProtocol);
            identifier->KsetDevicePermID (amplifier->KgetComponentID());
            dial->KappendDSPParameterID (std::move (identifier));
            site.KgetTouchPage()->KaddChild (dial.release());
            dialID = (juce::uint16) site.KgetTouchPage()->KgetChild (site.KgetTouchPage()->KgetNumChildren() - 1)->KgetComponentID();
        }

        KDanteDevice* amplifier() const
        {
            auto& project = *site.KgetProject();
            for (int i = 0; i < project.KgetNumChildren(); ++i)
                if (auto* device = dynamic_cast<KDanteDevice*> (project.KgetChild (i)); device != nullptr && device->KgetName() == tableAmplifierName)
                    return device;
            return nullptr;
        }

        /** The amplifier address that the dial on the touch page carries; -1 when it carries none. */
        int carriedAddress() const
        {
            auto* dial = dynamic_cast<KControlBaseComponent*> (site.KgetTouchPage()->KgetChildByID (dialID));
            auto* identifier = dial != nullptr ? dynamic_cast<KDSPGenericParameterID*> (dial->KgetFirstDSPParameterID()) : nullptr;
            juce::uint8 address = 0;
            if (identifier == nullptr || ! identifier->KDeviceGenericParameterID::KgetUInt8 (0, address))
                return -1;
            return address;
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KSampleSite site;
        KTest::KLogCapture log { K_LOG_WARNING };
        KTest::KScriptedDialogAnswerer answerer;
        juce::uint16 dialID = 0;
    };
}

// Before, the table held nothing for any device, so such a control was saved and loaded into
// the units without its device's values.
TEST_F (GenericProtocolTableTest, APageControlCarriesItsDevicesValuesInTheSaveTheFileAndTheUpload)
{
    EXPECT_EQ (-1, carriedAddress());

    // The save hands the table to the pages before it writes them.
    const auto file = log.KgetAppData().KgetHome().getChildFile ("Amplified.pjxml");
    ASSERT_TRUE (site.KgetProject()->KsaveProjectXML (file));
    EXPECT_TRUE (answerer.KgetRequests().empty());
    EXPECT_EQ (42, carriedAddress());

    // The file holds it, so the project opens with it.
    ASSERT_TRUE (site.KreadFile (file)) << site.KgetFailure();
    EXPECT_EQ (42, carriedAddress());

    // The upload hands the table as it stands then.
    auto* device = amplifier();
    ASSERT_NE (nullptr, device);
    ASSERT_TRUE (device->KgetDeviceAttributeData()->KsetUInt8 (0, 7));
    KProjectUploadLists lists;
    juce::String backupMessage, errorText;
    bool backupPossible = false;
    juce::uint32 errorCode = 0;
    EXPECT_TRUE (site.KgetProject()->KcompileProjectForUpload (lists, backupMessage, backupPossible, errorCode, errorText)) << errorText;
    EXPECT_EQ (7, carriedAddress());
}
