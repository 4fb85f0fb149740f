#include "definitions/KCalvoriaDeviceDefinition.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "definitions/tests/KCompiledInLibraries.h"
#include "definitions/tests/KFixtureDocuments.h"
#include "foundation/KLogger.h"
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

// Devices may report a physical model that no definition is named by: the definition whose
// model field names it is taken, of the first family's class before the second family's own.
TEST (ReportedModelFieldResolutionTest, AModelFieldNamesTheDefinitionWhenNoNameDoes)
{
    KTest::KLogCapture log { K_LOG_DEBUG };
    KTest::KFixtureDocuments documents;
    documents.Kset ("KelvanPembraDeviceComponentConf_xml",
                    KTest::KmakeDocument ("<DEFINITION ID=\"701100\" NAME=\"RACK-A\" DESC=\"Rack\" PHYSICAL_MODEL=\"RACK-A-HW\"/>"
                                          "<DEFINITION ID=\"701101\" NAME=\"SHARED-NAME\" DESC=\"First\" PHYSICAL_MODEL=\"SHARED-HW\"/>"));
    documents.Kset ("KelvanCalvoriaDeviceComponentConf_xml",
                    KTest::KmakeDocument ("<DEFINITION ID=\"200300\" NAME=\"CV-X\" DESC=\"Second family unit\" PHYSICAL_MODEL=\"CV-X-HW\"/>"
                                          "<DEFINITION ID=\"200301\" NAME=\"CV-Y\" DESC=\"Second\" PHYSICAL_MODEL=\"SHARED-HW\"/>"));
    KDefinitionLibraryManager manager;
    ASSERT_TRUE (manager.KgetLibrary (K_LIBRARY_PEMBRA_DEVICE).KloadLibraryXML ("KelvanPembraDeviceComponentConf_xml"));
    ASSERT_TRUE (manager.KgetLibrary (K_LIBRARY_CALVORIA_DEVICE).KloadLibraryXML ("KelvanCalvoriaDeviceComponentConf_xml"));

    struct FieldCase
    {
        const char* model;
        const char* definitionName;
        int definitionID;
    };
    const FieldCase cases[] = {
        { "RACK-A-HW", "RACK-A", 701100 },
        { "CV-X-HW", "CV-X", 200300 },
        { "SHARED-HW", "SHARED-NAME", 701101 }, // the first family's class comes first
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        const auto* resolved = manager.KresolveReportedModel (c.model);
        ASSERT_NE (nullptr, resolved);
        EXPECT_EQ (juce::String (c.definitionName), resolved->KgetName());
        EXPECT_EQ (c.definitionID, resolved->KgetID());
    }

    // Cleared libraries take the records read for the second family with them.
    manager.KclearAllLibraries();
    EXPECT_EQ (nullptr, manager.KresolveReportedModel ("CV-X-HW"));
}
