#include "app/KEditorPanel.h"
#include "app/KMultiPageControlPanel.h"
#include "app/tests/KProjectWorkspace.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KObjectDefinition.h"
#include "devices/KDanteDevice.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "model/KNamedComponent.h"
#include "model/KObjectFactory.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "project/KControlPanelContainer.h"
#include "project/KProjectContainer.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KDSP3rdPartyProxy.h"
#include "proxies/KDSPGenericProxy.h"
#include "proxies/KProxyProcessorPool.h"
#include "services/K3rdPartyService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "tests/support/sim/KThirdPartyPeerSimulators.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/editors/KControlDisplay.h"
#include "ui/editors/KProjectEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The pages of a 3rd-party device, opened as one live panel: which of their controls read
// their values from the device, and when. Controls of other makers' devices whose values are
// polled are read at once when the panel opens online, when the project goes online and when
// a page is shown, so that they show their values without waiting for the next poll.
namespace
{
    constexpr const char* kPagedDeviceModel = "DIGITAL-MIXER-24"; // a protocol with two pages
    constexpr int kPageButtonObjectID = 112016;
    constexpr int kDialObjectID = 112000;

    std::unique_ptr<KDSP3rdPartyParameterID> thirdPartyIdentifier (const juce::String& attributes)
    {
        auto identifier = std::make_unique<KDSP3rdPartyParameterID>();
        const auto element = KTest::KparseXML ("<THIRD_PARTY_CONTROL " + attributes + "/>");
        EXPECT_NE (nullptr, element);
        if (element != nullptr)
        {
            EXPECT_TRUE (identifier->KloadDSPParamXML (*element));
        }
        return identifier;
    }

    std::unique_ptr<KDSPGenericParameterID> genericIdentifier (bool polled)
    {
        auto identifier = std::make_unique<KDSPGenericParameterID>();
        identifier->KloadDSPParamXMLAttribute (*KTest::KparseXML (polled ? "<GENERIC_CONTROL/>" : "<GENERIC_CONTROL PERIODIC_READ=\"FALSE\"/>"));
        return identifier;
    }

    /** A proxy whose commands are taken and never run: the tests that count the reads asked
        for leave no read running against a device that is not there. */
    template <typename Proxy>
    struct QuietProxy : Proxy
    {
        QuietProxy() { this->KobjectInitialize(); }

    protected:
        bool kqueueDSPCommand (int) override { return true; }
    };

    template <typename Proxy>
    std::unique_ptr<KTest::KScopedConstructor> quietProxies (const char* className)
    {
        return std::make_unique<KTest::KScopedConstructor> (className, [] (void*) -> std::unique_ptr<KBaseObject>
                                                            { return std::make_unique<QuietProxy<Proxy>>(); });
    }

    /** A control of a page that counts the reads it is asked for. */
    struct CountingControl : KControlBaseComponent
    {
        void KrequestDSPRead() override { ++reads; }
        int reads = 0;
    };

    /** The pages of the device, in display order. */
    std::vector<KControlPanelContainer*> pagesOf (KDanteDevice& device)
    {
        std::vector<KControlPanelContainer*> pages;
        for (int order = 0; order < device.KgetNumChildren(); ++order)
            for (int i = 0; i < device.KgetNumChildren(); ++i)
                if (auto* page = dynamic_cast<KControlPanelContainer*> (device.KgetChild (i)); page != nullptr && page->KgetDisplayOrder() == order)
                    pages.push_back (page);
        return pages;
    }

    juce::String nameOf (KBaseObject* object)
    {
        auto* named = dynamic_cast<KNamedComponent*> (object);
        return named != nullptr ? named->KgetName() : juce::String();
    }

    class DevicePageReads : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (nullptr, site.KgetProject()) << site.KgetFailure();
            standIns = KWorkspaceTest::KregisterWorkspaceViews();
            KEditorPanels::KsetPropertyPanel (&properties);
            host.setSize (1204, 820);
            top = KWorkspaceTest::KmakeProjectPanel (host, *site.KgetProject(), 1200, 820);
            ASSERT_NE (nullptr, top);
            shown = std::make_unique<KTest::KOnDesktop> (host, 0, 0);

            // The device placed in the project, with the pages of its protocol.
            const auto* definition = KDefinitionLibraryManager::KgetInstance().KgetDefinitionByName (kPagedDeviceModel);
            ASSERT_NE (nullptr, definition);
            auto made = KObjectFactory::KcreateObjectAs<KDanteDevice> (definition->KgetID(), site.KgetProject(), nullptr);
            ASSERT_NE (nullptr, made);
            ASSERT_NE (nullptr, made->KcreateDefaultChild()) << log.KgetText();
            made->KsetComponentSizeAndPosition (700, 500, 200, 90);
            device = made.get();
            site.KgetProject()->KaddChild (static_cast<KBaseObject*> (made.release()));
            pages = pagesOf (*device);
            ASSERT_EQ (2u, pages.size());

            // The protocol's own controls read too: their reads are taken and never run.
            standIns.push_back (quietProxies<KDSPGenericProxy> ("KDSPGenericProxy"));
        }

        void TearDown() override
        {
            shown.reset();
            top.reset();
            KEditorPanels::KsetPropertyPanel (nullptr);
            // No read may still run once the definitions it reads go with the site.
            if (auto* pool = KProxyProcessorPool::KfindInstance())
            {
                EXPECT_TRUE (pool->KreleaseProcessors (20000));
            }
            KDSPProxyManager::KdeleteInstance();
            KDSPProxy::KclearReleasePending();
        }

        /** Opens the device's pages as the user does, with a double-click on the device in
            the project; the panel, or null. */
        KMultiPageControlPanel* openPages()
        {
            auto* view = KWorkspaceTest::KviewOf (*top->KgetEditor(), device);
            if (view == nullptr)
                return nullptr;
            KTest::KdoubleClick (*view, view->getLocalBounds().getCentre());
            auto* panel = top->KgetDeviceControlPanel (device->KgetComponentID());
            if (panel != nullptr)
                panel->KsetPanelBounds (20, 20, 900, 700);
            return panel;
        }

        /** A page button on the first page that opens the second. */
        KDrawingPageButtonComponent* addPageButton()
        {
            auto button = KObjectFactory::KcreateObjectAs<KDrawingPageButtonComponent> (kPageButtonObjectID, pages[0], nullptr);
            if (button == nullptr)
                return nullptr;
            button->KsetPageName (nameOf (pages[1]).toUpperCase());
            button->KsetLabel ("Next");
            button->KsetComponentSizeAndPosition (10, 10, 80, 30);
            auto* added = button.get();
            pages[0]->KaddChild (static_cast<KBaseObject*> (button.release()));
            return added;
        }

        /** The user goes online with the project: the panels take the online mode, then the
            3rd-party controls of the open panels are refreshed, as the project's online switch
            does it. */
        void projectOnline()
        {
            top->KsetOnlineMode (1, 0, 0, 0);
            top->KrefreshThirdPartyControls();
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KScriptedDialogAnswerer dialogs;
        KTest::KSampleSite site;
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> standIns;
        KWorkspaceTest::KSilentPropertyPanel properties;
        juce::Component host;
        std::unique_ptr<KEditorPanel> top;
        std::unique_ptr<KTest::KOnDesktop> shown;
        KDanteDevice* device = nullptr;
        std::vector<KControlPanelContainer*> pages;
    };
}

// Which controls read, on which occasion: the polled 3rd-party and generic-protocol controls of
// every page when the panel opens online and when the project goes online, only those of the
// page shown when the user switches pages online, and none while offline. Controls that are not
// polled and vendor controls read nothing here.
TEST_F (DevicePageReads, PolledControlsOfOtherMakersReadWhenTheirPagesComeOnlineOrAreShown)
{
    struct Row
    {
        const char* name;
        int page;
        int kind;
        std::function<std::unique_ptr<KDSPParameterID>()> identifier;
        int readsOpenedOnline;  // opened while the project is online
        int readsSecondShown;   // then the second page shown with its page button
        int readsProjectOnline; // opened offline, then the project goes online
    };
    const auto thirdParty = [] (bool polled) { return [polled] { return std::unique_ptr<KDSPParameterID> (thirdPartyIdentifier (polled ? "READ_ENABLE=\"TRUE\"" : "READ_ENABLE=\"TRUE\" PERIODIC_READ=\"FALSE\"")); }; };
    const auto generic = [] (bool polled) { return [polled] { return std::unique_ptr<KDSPParameterID> (genericIdentifier (polled)); }; };
    const auto vendor = [] { return std::unique_ptr<KDSPParameterID> (std::make_unique<KDSPKelvanParameterID>()); };
    const Row rows[] = {
        { "3rd party, polled, first page", 0, KControlBaseComponent::k3rdPartyParameter, thirdParty (true), 1, 0, 1 },
        { "3rd party, not polled, first page", 0, KControlBaseComponent::k3rdPartyParameter, thirdParty (false), 0, 0, 0 },
        { "generic, polled, first page", 0, KControlBaseComponent::kGenericParameter, generic (true), 1, 0, 1 },
        { "generic, not polled, first page", 0, KControlBaseComponent::kGenericParameter, generic (false), 0, 0, 0 },
        { "vendor, first page", 0, KControlBaseComponent::kVendorParameter, vendor, 0, 0, 0 },
        { "3rd party, polled, second page", 1, KControlBaseComponent::k3rdPartyParameter, thirdParty (true), 1, 1, 1 },
        { "generic, polled, second page", 1, KControlBaseComponent::kGenericParameter, generic (true), 1, 1, 1 },
        { "vendor, second page", 1, KControlBaseComponent::kVendorParameter, vendor, 0, 0, 0 },
    };

    standIns.push_back (quietProxies<KDSP3rdPartyProxy> ("KDSP3rdPartyProxy"));
    std::vector<CountingControl*> controls;
    for (const auto& row : rows)
    {
        auto* control = new CountingControl();
        control->KsetParameterKind (row.kind);
        control->KappendDSPParameterID (row.identifier());
        pages[(size_t) row.page]->KaddChild (control);
        controls.push_back (control);
    }
    auto* pageButton = addPageButton();
    ASSERT_NE (nullptr, pageButton);
    const auto reads = [&controls] {
        std::vector<int> counts;
        for (auto* control : controls)
        {
            counts.push_back (control->reads);
            control->reads = 0;
        }
        return counts;
    };
    const auto expectReads = [&rows, &reads] (int Row::*column, const char* occasion) {
        SCOPED_TRACE (occasion);
        const auto counted = reads();
        for (size_t i = 0; i < std::size (rows); ++i)
        {
            SCOPED_TRACE (rows[i].name);
            EXPECT_EQ (rows[i].*column, counted[i]);
        }
    };

    // Opened online; then the second page shown with the first page's button.
    top->KsetOnlineMode (1, 0, 0, 0);
    auto* panel = openPages();
    ASSERT_NE (nullptr, panel) << "a double-click on the device opens its pages";
    ASSERT_EQ (2, panel->KgetNumPages());
    EXPECT_EQ (0, panel->KgetCurrentPage());
    expectReads (&Row::readsOpenedOnline, "opened online");

    auto* buttonView = KWorkspaceTest::KviewOf (*panel->KgetPage (0), pageButton);
    ASSERT_NE (nullptr, buttonView);
    KTest::Kclick (*buttonView, buttonView->getLocalBounds().getCentre());
    EXPECT_EQ (1, panel->KgetCurrentPage());
    expectReads (&Row::readsSecondShown, "the second page shown");
    KTest::KwriteSnapshot (*panel, "device-pages-second-page-online");

    // Offline nothing reads, neither a page shown nor a refresh.
    top->KsetOnlineMode (0, 0, 0, 0);
    panel->kchangePage (0);
    top->KrefreshThirdPartyControls();
    for (const auto count : reads())
        EXPECT_EQ (0, count) << "offline";

    // Opened in design mode, then the project goes online.
    top->KcloseDeviceControlPanel (device->KgetComponentID());
    ASSERT_NE (nullptr, openPages());
    for (const auto count : reads())
        EXPECT_EQ (0, count) << "opened in design mode";
    projectOnline();
    expectReads (&Row::readsProjectOnline, "the project online");
    top->KsetOnlineMode (0, 0, 0, 0);
}

// Tried as a user would: a dial of a value on another maker's device, on a device page opened
// while the project is online and the device polling is off ("Disable" in the preferences),
// shows the device's value at once.
TEST_F (DevicePageReads, APageOpenedOnlineShowsItsThirdPartyValuesAtOnce)
{
    KUtility::KgetSystemSettings().thirdPartyPeriodicRead = 0;
    KTest::KServiceTestNetwork network;
    KTest::KRawThirdPartyDeviceSimulator mixer;
    mixer.KsetReply ("VAL 137\r");
    auto& service = K3rdPartyService::KgetInstance();
    service.KsetNetworkContext (network.KgetContext());
    service.KstartClients();
    struct StopAfter
    {
        K3rdPartyService& service;
        ~StopAfter() { service.KstopClients(); }
    } stop { service };

    auto dial = KObjectFactory::KcreateObjectAs<KControlBaseComponent> (kDialObjectID, pages[0], nullptr);
    ASSERT_NE (nullptr, dial);
    dial->KsetParameterKind (KControlBaseComponent::k3rdPartyParameter);
    dial->KappendDSPParameterID (thirdPartyIdentifier ("IP=\"127.0.0.1\" PORT=\"" + juce::String (mixer.KgetTcpPort())
                                                       + "\" TRANSPORT=\"0\" TCP_KEEP=\"FALSE\" DSP_MAX=\"999\" END_TYPE=\"1\" "
                                                         "VALUE_FORMAT=\"1\" READ_ENABLE=\"TRUE\" READ_RAW=\"GET\" READ_RESULT_RAW=\"VAL 000\" "
                                                         "READ_RESULT_VALUE_START=\"5\" READ_RESULT_VALUE_LENGTH=\"3\""));
    dial->KsetMinimum (0);
    dial->KsetMaximum (999);
    dial->KsetStep (1);
    dial->KupdateDSPParameterCache();
    dial->KsetComponentSizeAndPosition (20, 460, 80, 80);
    auto* control = dial.get();
    pages[0]->KaddChild (static_cast<KBaseObject*> (dial.release()));

    top->KsetOnlineMode (1, 0, 0, 0);
    auto* panel = openPages();
    ASSERT_NE (nullptr, panel);
    ASSERT_TRUE (mixer.KwaitForRequests (1)) << "the page asked the device for its value";
    EXPECT_EQ ("GET\r", mixer.KgetRequests()[0]);
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([control] { return control->KgetRawValue() == 137; }, 20000))
        << "the dial shows " << control->KgetRawValue() << " (" << control->KgetCurrentValue().toString() << ")\n" << log.KgetText();
    KTest::KwriteSnapshot (*panel, "device-pages-third-party-value-online");
    top->KsetOnlineMode (0, 0, 0, 0);
    // The read's processor ends before the service it sent through stops.
    if (auto* pool = KProxyProcessorPool::KfindInstance())
    {
        EXPECT_TRUE (pool->KreleaseProcessors (20000));
    }
}
