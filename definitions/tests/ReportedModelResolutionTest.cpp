#include "definitions/KCalvoriaDeviceDefinition.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "definitions/tests/KCompiledInLibraries.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

// A device reports its physical model; the proxy managers and the discovered-device manager
// both take the device definition for it from one resolution over the compiled-in libraries.

namespace
{
    class ReportedModelResolutionTest : public KTest::KCompiledInLibrariesTest
    {
    };

    struct ResolvedModelCase
    {
        const char* model;
        const char* definitionName; // null: no definition
        int proxyObjectID;
        const char* processorName;
    };

    // Models of both families, each resolving to a record that says which proxy class to make.
    const ResolvedModelCase kResolvedModels[] = {
        { "T4", "T4", 300017, nullptr },                                              // first family, by NAME
        { "CALVORIA-0202", "CALVORIA-0202", 300002, "CALVORIA_LITE_DSP" },            // second family's own definition
        { "CALVORIA-0202-ND", "CALVORIA-0202-ND", 300002, "CALVORIA_LITE_DSP" },
        { "HW_CALVORIA_0202", nullptr, 0, nullptr },                                  // a hardware model record is no device definition
        { "NO-SUCH-MODEL", nullptr, 0, nullptr },
        { "", nullptr, 0, nullptr },
    };
}

TEST_F (ReportedModelResolutionTest, EachReportedModelResolvesToTheDeviceDefinitionOfItsFamilyOrToNone)
{
    KTest::KLogCapture log;
    for (const auto& c : kResolvedModels)
    {
        SCOPED_TRACE (c.model);
        const auto* resolved = manager().KresolveReportedModel (c.model);
        if (c.definitionName == nullptr)
        {
            EXPECT_EQ (nullptr, resolved);
            continue;
        }

        ASSERT_NE (nullptr, resolved);
        EXPECT_EQ (juce::String (c.definitionName), resolved->KgetName());
        EXPECT_EQ (c.proxyObjectID, resolved->KgetProxyObjectID());
        if (c.processorName != nullptr)
        {
            ASSERT_NE (nullptr, resolved->KgetProcessor());
            EXPECT_EQ (juce::String (c.processorName), resolved->KgetProcessor()->KgetName());
        }
    }
}

TEST_F (ReportedModelResolutionTest, AFirstFamilyModelResolvesToTheLibrarysOwnRecord)
{
    const auto* named = dynamic_cast<KPembraDeviceDefinition*> (manager().KgetDefinitionByName ("T2"));
    ASSERT_NE (nullptr, named);
    EXPECT_EQ (named, manager().KresolveReportedModel ("T2"));
}

TEST_F (ReportedModelResolutionTest, ASecondFamilyModelIsReadFromItsOwnDefinitionOnceAndAddsNothingToTheLibraries)
{
    auto& pembra = manager().KgetLibrary (K_LIBRARY_PEMBRA_DEVICE);
    auto& calvoria = manager().KgetLibrary (K_LIBRARY_CALVORIA_DEVICE);
    const int pembraCount = pembra.KgetDefinitionIDList().size();
    const int calvoriaCount = calvoria.KgetDefinitionIDList().size();

    const auto* first = manager().KresolveReportedModel ("CALVORIA-0808");
    ASSERT_NE (nullptr, first);
    EXPECT_EQ (first, manager().KresolveReportedModel ("CALVORIA-0808"));

    // The record carries what the family's own definition says of the model.
    const auto* family = dynamic_cast<KCalvoriaDeviceDefinition*> (calvoria.KgetDefinitionByName ("CALVORIA-0808"));
    ASSERT_NE (nullptr, family);
    EXPECT_EQ (family->KgetID(), first->KgetID());
    EXPECT_EQ (family->KgetDescription(), first->KgetDescription());
    EXPECT_EQ (family->KgetBootID(), first->KgetBootID());
    EXPECT_EQ (family->KgetBaseName(), first->KgetBaseName());
    EXPECT_EQ (family->KgetNumIn(), first->KgetNumIn());
    EXPECT_EQ (family->KgetNumOut(), first->KgetNumOut());
    ASSERT_NE (nullptr, first->KgetDeviceModel());
    EXPECT_EQ (juce::String ("HW_CALVORIA_0808"), first->KgetDeviceModel()->KgetName());

    EXPECT_EQ (pembraCount, pembra.KgetDefinitionIDList().size());
    EXPECT_EQ (calvoriaCount, calvoria.KgetDefinitionIDList().size());
}
