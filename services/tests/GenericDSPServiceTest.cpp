#include "dsp/KDeviceGenericParameterID.h"
#include "dsp/KGenericProtocolDescription.h"
#include "services/KGenericDSPService.h"

#include <gtest/gtest.h>

// The protocol registrations that pushed devices leave with the generic DSP service.

namespace
{
    class GenericDSPServiceTest : public ::testing::Test
    {
    protected:
        ~GenericDSPServiceTest() override { service.KstopAllGenericProtocolProcessing(); }

        KGenericDSPService& service = KGenericDSPService::KgetInstance();
    };
}

TEST_F (GenericDSPServiceTest, KeepsWhatEachRegistrationWasGivenUntilStopped)
{
    KGenericProtocolDescription description;
    KDeviceGenericParameterID data;
    data.KaddString ("Hall");
    juce::MemoryOutputStream dataXml;
    ASSERT_TRUE (data.KwriteDevAttrXML (dataXml));

    juce::String message ("untouched");
    EXPECT_TRUE (service.KregisterGenericProtocolProcessing ("10.0.0.5", &description, &data, message));
    EXPECT_TRUE (service.KregisterGenericProtocolProcessing ("10.0.0.6", &description, nullptr, message));

    // The copy does not follow later changes of the device's data.
    data.KsetString (0, "Foyer");

    const auto registrations = service.KgetRegistrations();
    ASSERT_EQ (2u, registrations.size());
    EXPECT_EQ ("10.0.0.5", registrations[0].ipAddress);
    EXPECT_EQ (&description, registrations[0].description);
    EXPECT_TRUE (registrations[0].hasDeviceData);
    EXPECT_EQ (dataXml.toString(), registrations[0].deviceDataXml);
    EXPECT_EQ ("10.0.0.6", registrations[1].ipAddress);
    EXPECT_FALSE (registrations[1].hasDeviceData);
    EXPECT_EQ ("untouched", message);

    service.KstopAllGenericProtocolProcessing();
    EXPECT_TRUE (service.KgetRegistrations().empty());
}

TEST_F (GenericDSPServiceTest, RefusesAMissingDescription)
{
    juce::String message;
    EXPECT_FALSE (service.KregisterGenericProtocolProcessing ("10.0.0.5", nullptr, nullptr, message));
    EXPECT_TRUE (service.KgetRegistrations().empty());
}
