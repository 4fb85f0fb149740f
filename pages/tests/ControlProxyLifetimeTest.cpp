#include "definitions/KObjectDefinition.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "model/KObjectFactory.h"
#include "pages/KControlGraphComponent.h"
#include "pages/KControlLedComponent.h"
#include "pages/KControlMeterComponent.h"
#include "pages/tests/KGraphTestSupport.h"
#include "pages/tests/KPagesTestModule.h"
#include "project/KControlPanelContainer.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    // A module whose parameters hold current values: the controls' level, and the band
    // parameters that a graph of type 0 draws.
    const char* const lifetimeModule = R"XML(<DEFINITION ID="9151" NAME="LIFETIME" DESC="Lifetime" DRAG_TYPE="KelvanDSPTreeItem">
      <DSP_PARAMETER ID="1" NAME="Gain" VT="0" DEFAULT="0" D_MIN="-150" D_MAX="150" D_STEP="1" PRECISION="1" UNIT="dB"/>
      <DSP_PARAMETER ID="2" NAME="Level" VT="0" DEFAULT="250" D_MIN="0" D_MAX="1000" D_STEP="5" PRECISION="2" UNIT="dB"/>
      <DSP_PARAMETER ID="3" NAME="Bandwidth" VT="0" DEFAULT="10" D_MIN="1" D_MAX="100" D_STEP="1"/>
      <DSP_PARAMETER ID="6" NAME="Bypass" VT="0" DEFAULT="0" D_MIN="0" D_MAX="1" D_STEP="1"/>
    </DEFINITION>)XML";

    constexpr int lifetimePageObjectID = 130020;
    constexpr juce::uint64 lifetimeDevice = 0x0A0B0C0D0E21ull;

    /** A parameter of the test's device that holds a current value. */
    std::unique_ptr<KDSPKelvanParameterID> lifetimeParameter (juce::uint8 module, juce::uint8 number)
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleDefinitionName ("LIFETIME");
        identifier->KsetModuleID (module);
        identifier->KsetModuleType (3);
        identifier->KsetParameterNumber (number);
        identifier->KsetDevicePhysicalID (lifetimeDevice);
        identifier->KupdateParameterKey();
        return identifier;
    }

    /** An initialised control of the class with one parameter. */
    template <typename Control>
    std::unique_ptr<Control> lifetimeControl (juce::uint8 module)
    {
        auto control = std::make_unique<Control>();
        control->KobjectInitialize();
        control->KappendDSPParameterID (lifetimeParameter (module, 2));
        return control;
    }

    /** A graph whose first element draws two bands, each band a proxy of its own. */
    std::unique_ptr<KControlGraphComponent> lifetimeGraph()
    {
        auto graph = lifetimeControl<KControlGraphComponent> (30);
        graph->KsetGraphElement (0, KPagesTest::KmakeGraphRecord (0, 2, "LIFETIME", 31));
        graph->kexpandDSPParameterBasedOnBand();
        return graph;
    }

    /** Pages holding a meter, a LED and a graph bound online to recording proxies, as a
        live page's controls are; a test takes them off the page, so that only the page's
        undo stack holds them, and says how their proxies go. */
    class ControlProxyLifetime : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            page.reset();
            KPagesTest::KresetOnlineWorld();
        }

        /** A new page with its three controls, bound; the proxies they hold, the graph's
            bands' among them. */
        void makeBoundPage()
        {
            page = KObjectFactory::KcreateObjectAs<KControlPanelContainer> (lifetimePageObjectID, nullptr, nullptr);
            ASSERT_NE (nullptr, page);
            holders = { lifetimeControl<KControlMeterComponent> (10).release(), lifetimeControl<KControlLedComponent> (20).release(),
                        lifetimeGraph().release() };
            proxies.clear();
            for (auto* control : holders)
            {
                page->KaddChild (control);
                ASSERT_TRUE (control->kremapAllDSPProxy());
                for (auto* proxy : control->KgetDSPProxies())
                    proxies.push_back (proxy);
            }
            auto* graph = dynamic_cast<KControlGraphComponent*> (holders.back());
            for (int kind = 0; kind < KControlGraphComponent::kNumGraphParameterKinds; ++kind)
                for (const auto& band : graph->KgetBandParameters (0, kind)->proxies)
                    proxies.push_back (band.Kget());
            ASSERT_LT (4u, proxies.size()) << "one proxy for each control, and one for each band of the graph";
            for (auto* proxy : proxies)
                ASSERT_NE (nullptr, proxy);
        }

        /** The controls leave the page and pass to its undo stack, as a deletion the user
            may take back leaves them. */
        void takeTheControlsOffThePage()
        {
            for (auto* control : holders)
                page->KremoveChild (control);
            ASSERT_EQ (0, page->KgetNumChildren());
        }

        /** How many of the controls' proxies the manager still files. */
        int filedProxies() const
        {
            int filed = 0;
            for (auto* proxy : proxies)
                if (auto* identifier = proxy->KgetDSPParameterID())
                    filed += manager().KfindDSPProxy (lifetimeDevice, identifier) == proxy ? 1 : 0;
            return filed;
        }

        static KDSPProxyManager& manager() { return *KDSPProxyManager::KgetInstance(); }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { 1 };
        KTest::KScopedDefinition module { K_LIBRARY_DSP, KTest::KdspModuleDefinition (lifetimeModule) };
        KTest::KScopedDSPRecordingProxies recording;
        std::unique_ptr<KControlPanelContainer> page;
        std::vector<KControlBaseComponent*> holders; ///< owned by the page, then by its undo stack
        std::vector<KDSPProxy*> proxies;
    };
}

// Controls that only the undo stack holds still hold their proxies: the release pass keeps
// them, and deletes them at the first pass after the stack let the controls go.
TEST_F (ControlProxyLifetime, TheUndoStackKeepsItsControlsProxiesUntilItLetsThemGo)
{
    ASSERT_NO_FATAL_FAILURE (makeBoundPage());
    ASSERT_NO_FATAL_FAILURE (takeTheControlsOffThePage());
    KDSPProxy::KclearReleasePending();
    auto unheld = lifetimeParameter (40, 2);
    ASSERT_TRUE (manager().KholdDSPProxy (lifetimeDevice, unheld.get())) << "held and let go at once";
    ASSERT_TRUE (KDSPProxy::KisReleasePending());

    manager().KnetworkTimerCallback();
    EXPECT_FALSE (manager().KhasDSPProxy (lifetimeDevice, unheld.get())) << "nobody held that one";
    EXPECT_EQ ((int) proxies.size(), filedProxies());
    for (auto* proxy : proxies)
        EXPECT_TRUE (proxy->KisInUse());

    page->KclearUndoBuffer();
    EXPECT_TRUE (KDSPProxy::KisReleasePending());
    manager().KnetworkTimerCallback();
    bool hasProxies = true;
    manager().KhasDeviceDSPProxies (lifetimeDevice, hasProxies);
    EXPECT_FALSE (hasProxies);
}

// The manager deleted first (as the console's shutdown deletes it before the project and its
// panels) takes every proxy with it: the controls, on the page or in its undo stack, learn
// that their proxies are gone and are deleted later without touching them (the sanitizers
// see any touch) and without making a new manager.
TEST_F (ControlProxyLifetime, ControlsOutliveTheManagerThatDeletedTheirProxies)
{
    const struct
    {
        const char* name;
        bool offThePage;
    } cases[] = { { "in the undo stack", true }, { "on the page", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NO_FATAL_FAILURE (makeBoundPage());
        if (c.offThePage)
        {
            ASSERT_NO_FATAL_FAILURE (takeTheControlsOffThePage());
        }
        KDSPProxy::KclearReleasePending();

        KDSPProxyManager::KdeleteInstance();
        for (auto* control : holders)
        {
            EXPECT_TRUE (control->KgetDSPProxies().isEmpty());
            control->KrefreshFromDSPProxy();
            control->KrequestDSPRead();
        }
        auto* graph = dynamic_cast<KControlGraphComponent*> (holders.back());
        EXPECT_EQ (nullptr, graph->KgetBandParameters (0, 0)->proxies.front().Kget());

        page.reset();
        EXPECT_EQ (nullptr, KDSPProxyManager::KfindInstance()) << "letting go of gone proxies asks no manager";
        EXPECT_FALSE (KDSPProxy::KisReleasePending());
        EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetMessages().joinIntoString ("\n");
    }
}
