#include "foundation/KLogger.h"
#include "model/KObjectFactory.h"
#include "model/io/KConnectivityComponent.h"
#include "model/io/KIO.h"
#include "project/KControlSchematicContainer.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <gtest/gtest.h>

#include <map>

// The sample site that the snapshot suites open is a real project file: it reads with what
// it was built with, and it is what its generator writes today.
namespace
{
    constexpr int sampleSiteProjectID = 130001;

    /** Links leaving the container's children, counted by point type. */
    std::map<int, int> sampleSiteLinksByKind (const KBaseContainer& container)
    {
        std::map<int, int> kinds;
        for (int i = 0; i < container.KgetNumChildren(); ++i)
            if (auto* component = dynamic_cast<KConnectivityComponent*> (container.KgetChild (i)))
                for (int p = 0; p < component->KgetNumOutputPoints(); ++p)
                    if (auto* point = component->KgetOutputPoint (p))
                        kinds[point->KgetPointInfo().pointType] += point->KgetNumOutputLinks();
        return kinds;
    }

    /** Children that a display shows: sizable ones whose view is not the hidden kind. */
    int sampleSiteShownChildren (const KBaseContainer& container)
    {
        int shown = 0;
        for (int i = 0; i < container.KgetNumChildren(); ++i)
            if (auto* child = dynamic_cast<KBaseObject*> (container.KgetChild (i)); child != nullptr && child->KgetGUIObjectID() != 9999999)
                ++shown;
        return shown;
    }

    class SampleSiteTest : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KScriptedDialogAnswerer answerer;
    };
}

TEST_F (SampleSiteTest, CommittedFileReadsWithItsDevicesModulesLinksAndItems)
{
    using Figures = KTest::KSampleSiteFigures;
    KTest::KSampleSite site;
    ASSERT_NE (nullptr, site.KgetProject()) << site.KgetFailure();
    EXPECT_EQ ("Sample Site", site.KgetProject()->KgetName());
    EXPECT_EQ (Figures::processors + 1, site.KgetProject()->KgetNumChildren()); // and the touch panel

    auto* schematic = site.KgetSchematic();
    ASSERT_NE (nullptr, schematic);
    EXPECT_EQ (Figures::schematicModules, sampleSiteShownChildren (*schematic));
    const auto kinds = sampleSiteLinksByKind (*schematic);
    EXPECT_EQ ((std::map<int, int> { { 0, Figures::audioLinks }, { 1, Figures::logicLinks }, { 6, Figures::controlLinks } }), kinds);

    auto* controls = site.KgetControlSchematic();
    ASSERT_NE (nullptr, controls);
    EXPECT_EQ (Figures::controlBlocks, controls->KgetNumChildren());
    int blockLinks = 0;
    for (const auto& [kind, count] : sampleSiteLinksByKind (*controls))
        blockLinks += count;
    EXPECT_EQ (Figures::controlBlockLinks, blockLinks);

    auto* page = site.KgetTouchPage();
    ASSERT_NE (nullptr, page);
    EXPECT_EQ (Figures::touchPageItems, page->KgetNumChildren());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetMessages().joinIntoString ("\n");
}

// The generator builds the site through the model and saves it; the committed file saves to
// the same bytes. KSAMPLESITE_WRITE_FIXTURE=1 writes the generator's output over it.
TEST_F (SampleSiteTest, CommittedFileIsWhatTheGeneratorWrites)
{
    KTest::KSampleSite site;
    auto fresh = KObjectFactory::KcreateObjectAs<KProjectContainer> (sampleSiteProjectID, nullptr, nullptr);
    ASSERT_NE (nullptr, fresh);
    juce::String failure;
    ASSERT_TRUE (KTest::KbuildSampleSite (*fresh, failure)) << failure << "\n" << log.KgetMessages().joinIntoString ("\n");

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("console_sample_site_" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());
    const auto generated = folder.getChildFile ("Generated.pjxml");
    const auto resaved = folder.getChildFile ("Resaved.pjxml");
    ASSERT_TRUE (fresh->KsaveProjectXML (generated));
    EXPECT_TRUE (answerer.KgetRequests().empty());

    if (juce::SystemStats::getEnvironmentVariable ("KSAMPLESITE_WRITE_FIXTURE", {}).isNotEmpty())
    {
        ASSERT_TRUE (generated.copyFileTo (KTest::KgetSampleSiteFile()));
        site.KreadFile (KTest::KgetSampleSiteFile());
    }

    ASSERT_NE (nullptr, site.KgetProject()) << site.KgetFailure();
    ASSERT_TRUE (site.KgetProject()->KsaveProjectXML (resaved));
    EXPECT_EQ (generated.loadFileAsString(), resaved.loadFileAsString())
        << "the committed sample site is out of date: run this test with KSAMPLESITE_WRITE_FIXTURE=1";
    folder.deleteRecursively();
}
