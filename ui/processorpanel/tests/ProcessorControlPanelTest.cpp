/*
 * Drives a KProcessorControlPanel with its compiled-in document and with small documents made
 * here, and checks which page is on show, which is subscribed and in what order subscriptions
 * change. All but the last test use a RecordingPanel, move it by page number or name, and compare
 * the strings from shownPages, subscribedPages and the switches list. The panel loads its pages in
 * its own constructor, so the fixture sets up core objects and registrations first. The
 * compiled-in pages run from 0 to 42, and a current page of -1 stands for no page.
 */
#include "devices/KPembraControlDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KResources.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KControlGraphComponent.h"
#include "dsp/KDSPGraphControlInfo.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "project/KPembraControlPanelContainer.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/controlviews/KGUIControlGraphComponent.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/editors/KControlDisplay.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/processorpanel/KProcessorControlPanel.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

// The configuration-driven control panel with the compiled-in document: its pages, page
// switching by number and by name, scaling, and what it subscribes.
namespace
{
    /** Records every subscription switch of a page ("12 on", "0 off"; "clear" for the
        switch-off of the clearing) and can load another document in place of the compiled-in
        one. */
    class RecordingPanel : public KProcessorControlPanel
    {
    public:
        // The base constructor already loads the compiled-in pages and shows page 0. While it
        // runs, virtual calls reach the base class's own KloadConfigInto and KsetPageSubscription,
        // so that first load ignores document and leaves no entry in switches. A new panel
        // therefore has 43 pages and an empty list.
        RecordingPanel() : KProcessorControlPanel (nullptr, 0, 0) {}

        int numberOf (const KControlDisplay& page) const
        {
            // The search goes by address and gives -1 for a page the panel no longer lists.
            // KclearPages switches pages off while they are still listed, so its first entry can
            // read "0 off clear".
            for (int i = 0; i < KgetNumPages(); ++i)
                if (KgetPage (i) == &page)
                    return i;
            return -1;
        }

        /** The name of a page's container. */
        juce::String nameOf (int page) const
        {
            auto* display = KgetPage (page);
            auto* container = display != nullptr ? dynamic_cast<KPembraControlPanelContainer*> (display->KgetBoundContainer()) : nullptr;
            return container != nullptr ? container->KgetName() : juce::String ("<none>");
        }

        /** The pages that are children of the panel, and those subscribed. */
        juce::String shownPages() const
        {
            // A page counts as shown when the panel is its parent, whatever its visible flag says.
            // "0" means exactly one page is up; "0,12" would mean that an old page was not taken
            // down.
            juce::StringArray shown;
            for (int i = 0; i < KgetNumPages(); ++i)
                if (KgetPage (i)->getParentComponent() == this)
                    shown.add (juce::String (i));
            return shown.joinIntoString (",");
        }
        juce::String subscribedPages() const
        {
            juce::StringArray subscribed;
            for (int i = 0; i < KgetNumPages(); ++i)
                if (KgetPage (i)->KhasControlSubscription())
                    subscribed.add (juce::String (i));
            return subscribed.joinIntoString (",");
        }

        // Without a value the compiled-in document is used; any value, even an empty string,
        // replaces it at the next KloadControlPanelFromConfig. Pages already made are not touched
        // by setting it.
        std::optional<juce::String> document;
        juce::StringArray switches;

    protected:
        bool KloadConfigInto (KPembraControlDevice& device) override
        {
            return document ? device.KloadFromControlPanelDocument (*document) : KProcessorControlPanel::KloadConfigInto (device);
        }

        // Writes the entry first and then lets the base do the real switch, so the pages' own
        // subscription state can be checked beside the list. The first flag gives on or off, and a
        // false second flag adds " clear": page 12 with true, true becomes "12 on", page 0 with
        // false, false becomes "0 off clear".
        void KsetPageSubscription (KControlDisplay& page, bool a, bool b) override
        {
            switches.add (juce::String (numberOf (page)) + (a ? " on" : " off") + (b ? "" : " clear"));
            KProcessorControlPanel::KsetPageSubscription (page, a, b);
        }
    };

    /** The page-button views of a page, with the page each asks for. */
    std::vector<std::pair<KGUIDrawingPageButtonComponent*, juce::String>> pageButtonsOf (KControlDisplay& page)
    {
        // The list holds plain pointers to children of the page, so it must not be used after the
        // pages are cleared or reloaded. It can be made for a page that is not on show.
        std::vector<std::pair<KGUIDrawingPageButtonComponent*, juce::String>> buttons;
        for (int i = 0; i < page.KgetNumChildren(); ++i)
            if (auto* view = dynamic_cast<KGUIDrawingPageButtonComponent*> (page.KgetChild (i)))
                if (auto* model = dynamic_cast<KDrawingPageButtonComponent*> (view->KgetDataModel()))
                    buttons.emplace_back (view, model->KgetPageName());
        return buttons;
    }

    /** The controls of a page that follow the device's values by subscription. */
    juce::Array<KControlBaseComponent*> subscribableControlsOf (KControlDisplay& page)
    {
        juce::Array<KControlBaseComponent*> controls;
        for (int i = 0; i < page.KgetNumChildren(); ++i)
            if (auto* view = dynamic_cast<KGUIControlComponent*> (page.KgetChild (i)))
                if (auto* control = view->KgetControl(); control != nullptr && control->KisSubscribable())
                    controls.add (control);
        return controls;
    }

    class ProcessorControlPanelTest : public ::testing::Test
    {
    protected:
        // The members below are constructed before this body runs, so the core objects exist
        // during registration. All three calls must come before the first panel, which builds its
        // pages and their views in its constructor.
        ProcessorControlPanelTest()
        {
            KCanvasViews::KregisterConstructors();
            KControlViews::KregisterConstructors();
            KEditors::KregisterConstructors();
        }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KScriptedDialogAnswerer answerer;
    };

    /** A control device document whose pages carry these display orders, in this order. */
    juce::String documentWithPages (std::initializer_list<int> orders)
    {
        // Each order gives one panel element, in the order of the list and named after its number:
        // { 1, 0, 2 } writes "page 1", "page 0", "page 2". The names let a test tell display order
        // from file order.
        juce::String text = R"(<KELVAN><KELVAN_HEADER XML_TYPE="3"/><PEMBRA_CONTROL_DEVICE DEF_ID="701003" NAME="Test">)";
        for (int order : orders)
            text << R"(<PEMBRA_PANEL DEF_ID="130020" DISPLAY_ORDER=")" << order << R"(" NAME="page )" << order
                 << R"(" CONTAINER_WIDTH="700" CONTAINER_HEIGHT="500"/>)";
        return text + "</PEMBRA_CONTROL_DEVICE></KELVAN>";
    }
}

TEST_F (ProcessorControlPanelTest, MakesEveryPageInDisplayOrderAndShowsHome)
{
    RecordingPanel panel;
    ASSERT_EQ (43, panel.KgetNumPages());
    EXPECT_NE (nullptr, panel.KgetControlDevice());
    EXPECT_EQ (0, panel.KgetCurrentPage());
    EXPECT_EQ ("0", panel.shownPages());
    EXPECT_EQ ("0", panel.subscribedPages());
    EXPECT_EQ (0, (int) answerer.KgetRequests().size());

    const struct
    {
        int page;
        const char* name;
    } names[] = { { 0, "home" }, { 1, "info" }, { 8, "presets 91-100" }, { 9, "presets 76-90" }, { 12, "matrix" },
                  { 17, "input control 1" }, { 18, "input compressor" }, { 34, "output control" }, { 42, "output control 8" } };
    for (const auto& n : names)
        EXPECT_EQ (juce::String (n.name), panel.nameOf (n.page)) << n.page;

    for (int i = 0; i < panel.KgetNumPages(); ++i)
    {
        auto* container = panel.KgetPage (i)->KgetBoundContainer();
        ASSERT_NE (nullptr, container);
        EXPECT_EQ (700, container->KgetContainerWidth()) << i;
        EXPECT_EQ (500, container->KgetContainerHeight()) << i;
        EXPECT_TRUE (panel.KgetPage (i)->KisDrawingItemsClickThrough()) << i;
        EXPECT_GT (panel.KgetPage (i)->KgetNumChildren(), 3) << i; // its items have views
    }

    // Passive drawing items let clicks through to what lies under them; buttons take them.
    int passive = 0, buttons = 0;
    auto& home = *panel.KgetPage (0);
    // The two counters guard the checks inside this loop, which would pass without testing
    // anything if no child matched either cast.
    for (int i = 0; i < home.KgetNumChildren(); ++i)
    {
        bool self = false, children = false;
        if (auto* label = dynamic_cast<KGUIDrawingLabelComponent*> (home.KgetChild (i)))
        {
            label->getInterceptsMouseClicks (self, children);
            EXPECT_FALSE (self);
            EXPECT_TRUE (children);
            ++passive;
        }
        else if (auto* button = dynamic_cast<KGUIDrawingPageButtonComponent*> (home.KgetChild (i)))
        {
            button->getInterceptsMouseClicks (self, children);
            EXPECT_TRUE (self);
            ++buttons;
        }
    }
    EXPECT_GT (passive, 0);
    EXPECT_EQ (10, buttons);
}

// Pages are taken from display order 0 upwards until a number is missing. With { 0, 1, 3, 4 }
// pages 0 and 1 are made and the gap at 2 keeps out both 3 and 4; with { 1, 2 } the gap is at 0.
// Finding no page is not a failed load: the call returns true, the device is there and the current
// page is -1.
TEST_F (ProcessorControlPanelTest, FollowsDisplayOrderUpToTheFirstGap)
{
    const struct
    {
        std::initializer_list<int> orders;
        int pages;
        const char* firstName;
    } cases[] = {
        { { 1, 0, 2 }, 3, "page 0" },  // the file's order does not count
        { { 0, 1, 3, 4 }, 2, "page 0" }, // a gap ends the pages
        { { 1, 2 }, 0, "<none>" },       // no page 0: no pages, nothing shown
    };
    for (const auto& c : cases)
    {
        RecordingPanel panel;
        panel.document = documentWithPages (c.orders);
        EXPECT_TRUE (panel.KloadControlPanelFromConfig (0));
        EXPECT_EQ (c.pages, panel.KgetNumPages());
        EXPECT_EQ (juce::String (c.firstName), panel.nameOf (0));
        EXPECT_EQ (c.pages > 0 ? 0 : -1, panel.KgetCurrentPage());
        EXPECT_NE (nullptr, panel.KgetControlDevice());
    }
}

// A request has to match the page's full name, with case and blanks counting: "matrix" gives page
// 12, while "Matrix" and "matrix " end on page 0. Each case has its own panel, so none depends on
// where the one before ended.
TEST_F (ProcessorControlPanelTest, PageRequestsGoByExactName)
{
    const struct
    {
        const char* request;
        int page;
    } cases[] = {
        { "matrix", 12 }, { "Matrix", 0 }, { "matrix ", 0 }, { "", 0 }, { "presets 76-90", 9 }, { "output control 8", 42 },
    };
    for (const auto& c : cases)
    {
        RecordingPanel panel;
        panel.KpageChangeRequestHandler (c.request);
        EXPECT_EQ (c.page, panel.KgetCurrentPage()) << c.request;
        EXPECT_EQ (juce::String (c.page), panel.shownPages()) << c.request;
        EXPECT_EQ (juce::String (c.page), panel.subscribedPages()) << c.request;
    }
}

TEST_F (ProcessorControlPanelTest, InvalidPageNumbersAreLoggedAndChangeNothing)
{
    RecordingPanel panel;
    // Captured from here: a page's controls tell of every definition the test world lacks.
    KTest::KLogCapture log { K_LOG_DEBUG };
    panel.kchangePage (5);
    // Drops the entries of the move to page 5. From here an empty list shows that an invalid
    // number does not even take the current page down and put it up again.
    panel.switches.clear();
    for (int page : { -1, 43, 1000 })
    {
        panel.kchangePage (page);
        EXPECT_TRUE (log.Kcontains ("KProcessorControlPanel->kchangePage: Invalid Page Number" + juce::String (page))) << page;
    }
    EXPECT_EQ (5, panel.KgetCurrentPage());
    EXPECT_EQ ("5", panel.shownPages());
    EXPECT_EQ ("5", panel.subscribedPages());
    EXPECT_TRUE (panel.switches.isEmpty());
}

TEST_F (ProcessorControlPanelTest, ChangingPageUnsubscribesTheOldPageFirst)
{
    RecordingPanel panel;
    panel.kchangePage (12);
    panel.kchangePage (12); // the page already shown: taken down and put up again
    // The list starts with "0 off" because the constructor showed page 0 before recording began.
    // Each change then adds an off for the old page and an on for the new one, also when both are
    // page 12.
    EXPECT_EQ ("0 off, 12 on, 12 off, 12 on", panel.switches.joinIntoString (", "));
    EXPECT_EQ ("12", panel.shownPages());
    EXPECT_EQ ("12", panel.subscribedPages());
    EXPECT_TRUE (panel.KgetPage (12)->isVisible());

    panel.switches.clear();
    panel.KclearPages();
    // Clearing switches off all 43 pages, not just the one on show. The device goes too, unlike
    // after a failed load, which leaves a device without pages.
    EXPECT_EQ (43, panel.switches.size());
    EXPECT_EQ ("0 off clear", panel.switches[0]);
    EXPECT_EQ (0, panel.KgetNumPages());
    EXPECT_EQ (-1, panel.KgetCurrentPage());
    EXPECT_EQ (nullptr, panel.KgetControlDevice());
    EXPECT_EQ (0, panel.getNumChildComponents());

    panel.switches.clear();
    panel.KclearPages(); // nothing left: nothing happens
    panel.KshowCurrentPage();
    EXPECT_TRUE (panel.switches.isEmpty());
}

// The scale is the smaller of width / 700 and height / 500, and the bounds are the panel's size
// divided by it, so the scaled page fills the whole panel. For 350 by 500 the ratios are 0.5 and
// 1, the scale is 0.5 and the bounds are 700 by 1000. For 700 by 250 they are 1 and 0.5, which
// gives 1400 by 500.
TEST_F (ProcessorControlPanelTest, PagesAreScaledToThePanel)
{
    const struct
    {
        int width, height;
        float scale;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { 350, 500, 0.5f, { 0, 0, 700, 1000 } },
        { 1400, 1000, 2.0f, { 0, 0, 700, 500 } },
        { 700, 250, 0.5f, { 0, 0, 1400, 500 } },
        { 700, 500, 1.0f, { 0, 0, 700, 500 } },
    };
    RecordingPanel panel;
    for (const auto& c : cases)
    {
        panel.setSize (c.width, c.height);
        // Page 0 is on show and page 42 is not, so the pair proves that a resize reaches pages off
        // show as well.
        for (int page : { 0, 42 })
        {
            auto* display = panel.KgetPage (page);
            EXPECT_EQ (juce::AffineTransform::scale (c.scale), display->getTransform()) << c.width << "x" << c.height;
            EXPECT_EQ (c.bounds, display->getBounds()) << c.width << "x" << c.height;
        }
    }

    panel.setSize (0, 0); // nothing to scale to: the pages keep what they had
    // The expected bounds are those of the last case, 700 by 500, so that case has to stay at the
    // end of the table.
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 700, 500), panel.KgetPage (0)->getBounds());
}

TEST_F (ProcessorControlPanelTest, LogoutRequestsOnlyLog)
{
    RecordingPanel panel;
    KTest::KLogCapture log { K_LOG_DEBUG };
    panel.kchangePage (3);
    panel.switches.clear();

    // Pointers to members let one loop call both handlers. The log is not cleared in between, so
    // the count of 1 for the second line also shows that the first handler did not write it.
    const struct
    {
        void (KProcessorControlPanel::*request)();
        const char* line;
    } cases[] = {
        { &KProcessorControlPanel::KpageLogoutRequestHandler, "KProcessorControlPanel->KpageLogoutRequestHandler" },
        { &KProcessorControlPanel::KpanelLogoutRequestHandler, "KProcessorControlPanel->KpanelLogoutRequestHandler" },
    };
    for (const auto& c : cases)
    {
        (panel.*c.request)();
        EXPECT_EQ (1, log.KcountLines (c.line));
    }
    panel.KprocessorPanelAction (0, 1, 2);
    panel.KsetZoomScale (0.5f);
    EXPECT_EQ (3, panel.KgetCurrentPage());
    EXPECT_EQ ("3", panel.shownPages());
    EXPECT_TRUE (panel.switches.isEmpty());
    EXPECT_EQ (0, (int) answerer.KgetRequests().size());
}

TEST_F (ProcessorControlPanelTest, ADocumentWithoutTheDeviceIsReportedAndLoadsNothing)
{
    RecordingPanel panel;
    {
        KTest::KLogCapture log { K_LOG_DEBUG };
        // The first document is well-formed but has no device element, the second is not XML. The
        // first failure also removes the constructor's 43 pages; the second meets a panel already
        // without pages.
        for (const juce::String& document : { juce::String ("<KELVAN><PEMBRA_PANEL/></KELVAN>"), juce::String ("not a document") })
        {
            panel.document = document;
            EXPECT_FALSE (panel.KloadControlPanelFromConfig (0));
            EXPECT_EQ (0, panel.KgetNumPages());
            EXPECT_EQ (-1, panel.KgetCurrentPage());
            EXPECT_NE (nullptr, panel.KgetControlDevice()); // the device stays, without pages
            EXPECT_EQ (0, panel.getNumChildComponents());
        }
        EXPECT_EQ (2, log.KcountLines ("MainControl->~KloadControlPanelFromConfig: Error Loading in File:ControlPanelConfig_xml"));
        ASSERT_EQ (2u, answerer.KgetRequests().size());
        EXPECT_EQ (KUtility::KgetLocalizedMessageText (19), answerer.KgetRequests()[0].message);
        EXPECT_EQ ("Error loading in config file. Please retry.", answerer.KgetRequests()[0].message);
    }

    // Loading the compiled-in document again brings the pages back.
    panel.document.reset();
    EXPECT_TRUE (panel.KloadControlPanelFromConfig (0));
    EXPECT_EQ (43, panel.KgetNumPages());
    EXPECT_EQ ("0", panel.shownPages());
}

// Walks the pages breadth first from home along their buttons. A page is marked when it is queued,
// not when it is taken out, so it enters the queue at most once and the loop ends although buttons
// may lead back.
TEST_F (ProcessorControlPanelTest, PageButtonsReachEveryPage)
{
    RecordingPanel panel;
    std::vector<bool> reached ((size_t) panel.KgetNumPages(), false);
    std::deque<int> waiting { 0 };
    reached[0] = true;
    while (! waiting.empty())
    {
        const int page = waiting.front();
        waiting.pop_front();
        for (const auto& [view, target] : pageButtonsOf (*panel.KgetPage (page)))
        {
            // The request before may have moved the panel away, so it returns to the page that
            // holds the button before the next request.
            panel.kchangePage (page);
            panel.KpageChangeRequestHandler (target);
            ASSERT_EQ (target, panel.nameOf (panel.KgetCurrentPage())) << "a button of " << panel.nameOf (page);
            if (! reached[(size_t) panel.KgetCurrentPage()])
            {
                reached[(size_t) panel.KgetCurrentPage()] = true;
                waiting.push_back (panel.KgetCurrentPage());
            }
        }
    }
    for (int i = 0; i < panel.KgetNumPages(); ++i)
        EXPECT_TRUE (reached[(size_t) i]) << panel.nameOf (i) << " is reached by no page button";
}

// Sends clicks through the panel instead of calling the request handler. The cases form a path, 0
// to 12 to 0 to 14 to 17, each starting where the one before ended, so their order is fixed.
TEST_F (ProcessorControlPanelTest, APressedPageButtonShowsItsPage)
{
    RecordingPanel panel;
    panel.setSize (700, 500);
    KTest::KOnDesktop shown (panel);

    const struct
    {
        int from;
        const char* target;
        int to;
    } cases[] = { { 0, "matrix", 12 }, { 12, "home", 0 }, { 0, "input control", 14 }, { 14, "input control 1", 17 } };
    for (const auto& c : cases)
    {
        ASSERT_EQ (c.from, panel.KgetCurrentPage());
        KGUIDrawingPageButtonComponent* button = nullptr;
        for (const auto& [view, target] : pageButtonsOf (*panel.KgetPage (c.from)))
            if (target == c.target)
                button = view;
        ASSERT_NE (nullptr, button) << c.target;

        // The button lies inside a page that carries its own transform, so its centre is converted
        // to the panel's coordinates for the click.
        const auto centre = panel.getLocalPoint (button, button->getLocalBounds().getCentre());
        KTest::Kclick (panel, centre);
        // The new page need not be up when Kclick returns, so messages are run until it is or the
        // limit is reached. The shown and subscribed pages are read after that.
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&panel, &c] { return panel.KgetCurrentPage() == c.to; }, 10000)) << c.target;
        EXPECT_EQ (juce::String (c.to), panel.shownPages());
        EXPECT_EQ (juce::String (c.to), panel.subscribedPages());
    }
}

TEST_F (ProcessorControlPanelTest, EachEqualiserPageShowsItsResponseGraphAndSavesIt)
{
    // Declared before the panel, so the proxies are in place while its pages are built and are
    // destroyed after it.
    KTest::KScopedDSPRecordingProxies proxies;
    RecordingPanel panel;
    panel.setSize (700, 500);
    for (int channel = 1; channel <= 4; ++channel)
    {
        const auto name = "input control " + juce::String (channel) + " PEQ";
        SCOPED_TRACE (name);
        panel.KpageChangeRequestHandler (name);
        ASSERT_EQ (name, panel.nameOf (panel.KgetCurrentPage()));
        auto& page = *panel.KgetPage (panel.KgetCurrentPage());

        // The graph is made from its element, shown by its view, and its bands take the
        // addresses of the page's gain, frequency and Q dials.
        KGUIControlGraphComponent* view = nullptr;
        juce::Array<juce::uint32> dialAddresses;
        for (int i = 0; i < page.KgetNumChildren(); ++i)
        {
            // The graph's view takes the first branch, which keeps its addresses out of
            // dialAddresses. If they got in, the band check below could match the graph against
            // itself.
            if (auto* graphView = dynamic_cast<KGUIControlGraphComponent*> (page.KgetChild (i)))
                view = graphView;
            else if (auto* control = dynamic_cast<KGUIControlComponent*> (page.KgetChild (i)); control != nullptr && control->KgetControl() != nullptr)
                if (auto* identifier = control->KgetControl()->KgetDSPParameterID (0))
                    dialAddresses.add (identifier->KgetParameterAddress());
        }
        ASSERT_NE (nullptr, view);
        EXPECT_TRUE (view->isVisible());
        EXPECT_EQ (juce::Rectangle<int> (20, 60, 660, 192), view->getBounds());
        auto* graph = view->KgetGraph();
        ASSERT_NE (nullptr, graph);
        auto* record = graph->KgetGraphElement (0);
        ASSERT_NE (nullptr, record);
        EXPECT_EQ ("PEQ____0", record->KgetModuleDefinitionName());
        EXPECT_EQ (8, (int) graph->KgetBandCount (0));
        // Each of these kinds has one identifier per band, with the band number 0 to 7 as its aux
        // value. Its address must be among those of the dials, so that graph and dial mean the
        // same parameter.
        for (int kind : { 0, 1, 2 })
        {
            auto* bands = graph->KgetBandParameters (0, kind);
            ASSERT_NE (nullptr, bands);
            ASSERT_EQ (8, bands->parameterIDs.size()) << kind;
            for (int band = 0; band < 8; ++band)
            {
                EXPECT_EQ (band, (int) bands->parameterIDs[band]->KgetAux());
                EXPECT_TRUE (dialAddresses.contains (bands->parameterIDs[band]->KgetParameterAddress())) << kind << " " << band;
            }
        }
        EXPECT_EQ (8, graph->KgetBandParameters (0, 5)->parameterIDs.size()) << "the band bypasses";

        // The page saves the graph with its record, and the saved element makes the same graph.
        juce::MemoryOutputStream saved;
        auto* container = dynamic_cast<KPembraControlPanelContainer*> (page.KgetBoundContainer());
        ASSERT_NE (nullptr, container);
        ASSERT_TRUE (container->KsaveXML (saved, 0, 0, 0));
        const auto element = KTest::KparseXML (saved.toString());
        ASSERT_NE (nullptr, element);
        const juce::XmlElement* graphElement = nullptr;
        for (auto* child : element->getChildIterator())
            if (child->getIntAttribute ("DEF_ID") == 112010)
                graphElement = child;
        ASSERT_NE (nullptr, graphElement);
        auto* savedRecord = graphElement->getChildByName ("GRAPH_CONTROL");
        ASSERT_NE (nullptr, savedRecord);
        EXPECT_EQ (record->KgetModuleID(), savedRecord->getIntAttribute ("GRAPH_MODULE_ID"));
        EXPECT_EQ (8, savedRecord->getIntAttribute ("GRAPH_NUM_BAND"));
        // The element is loaded on its own, outside a page, so the cast and the band counts prove
        // that what was saved is enough to rebuild the graph.
        const auto reloaded = KTest::KloadObject (graphElement->toString (juce::XmlElement::TextFormat().withoutHeader()), nullptr);
        auto* copy = dynamic_cast<KControlGraphComponent*> (reloaded.get());
        ASSERT_NE (nullptr, copy);
        EXPECT_EQ (8, (int) copy->KgetBandCount (0));
        EXPECT_EQ (8, copy->KgetBandParameters (0, 1)->parameterIDs.size());
        if (channel == 1)
        {
            EXPECT_TRUE (KTest::KwriteSnapshot (panel, "input control 1 PEQ").existsAsFile());
        }
    }
}

// The name is asserted before each picture is written, since an unknown name would store a picture
// of another page under it.
TEST_F (ProcessorControlPanelTest, WritesSnapshotsOfItsMainPages)
{
    RecordingPanel panel;
    panel.setSize (700, 500);
    for (const char* name : { "home", "input control 1", "matrix" })
    {
        panel.KpageChangeRequestHandler (name);
        ASSERT_EQ (juce::String (name), panel.nameOf (panel.KgetCurrentPage()));
        EXPECT_TRUE (KTest::KwriteSnapshot (panel, name).existsAsFile()) << name;
    }
}

// The constructor takes the id in two halves, low word first: 0x0000001200A0B0C1 is passed as
// 0x00A0B0C1 and 0x00000012. The proxies must carry the whole 64-bit value again, which would fail
// if the halves were swapped.
TEST_F (ProcessorControlPanelTest, ThePanelsProcessorServesTheShownPageOnly)
{
    constexpr juce::uint64 processor = 0x0000001200A0B0C1ull;
    KTest::KScopedDSPRecordingProxies proxies;
    {
        KProcessorControlPanel panel (nullptr, (juce::uint32) (processor & 0xffffffffu), (juce::uint32) (processor >> 32));
        ASSERT_EQ (43, panel.KgetNumPages());

        const int inputs = 14, outputs = 34;
        const auto inputMeters = subscribableControlsOf (*panel.KgetPage (inputs));
        const auto outputMeters = subscribableControlsOf (*panel.KgetPage (outputs));
        ASSERT_EQ (4, inputMeters.size());
        ASSERT_EQ (8, outputMeters.size());
        for (auto* control : inputMeters)
            for (auto* proxy : control->KgetDSPProxies())
                EXPECT_EQ (processor, proxy->KgetDSPParameterID()->KgetDevicePhysicalID());

        // Counts the subscribed controls, so a page with just some of them switched is caught: the
        // move to page 14 must give 4 and 0, the move to page 34 must give 0 and 8.
        const auto subscribed = [] (const juce::Array<KControlBaseComponent*>& controls) {
            int count = 0;
            for (auto* control : controls)
                count += control->KisSubscribed() ? 1 : 0;
            return count;
        };
        panel.kchangePage (inputs);
        EXPECT_EQ (4, subscribed (inputMeters));
        EXPECT_EQ (0, subscribed (outputMeters));
        panel.kchangePage (outputs);
        EXPECT_EQ (0, subscribed (inputMeters));
        EXPECT_EQ (8, subscribed (outputMeters));
        panel.KclearPages();
    }
}
