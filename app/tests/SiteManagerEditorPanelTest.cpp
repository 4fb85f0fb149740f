/*
 * Checks the panel that edits a site master under three tabs: web pages on tab 0, the scheduler on
 * tab 1 and the 3rd-party control list on tab 2. The fixture registers editor constructors by
 * name, builds a device with its default children and lets the shared page-panel support make the
 * panel from it. The tests then select tabs and compare the content, page list, left inset,
 * palette mode and list heights. Two further tests cover the refusal of a wrong container and the
 * choice of panel class by KEditorPanel. The device has to outlive the panel, whose editors show
 * it.
 */
#include "app/KEditorPanel.h"
#include "app/KMultiPageEditorPanel.h"
#include "app/KSidePanels.h"
#include "app/KSiteManagerEditorPanel.h"
#include "devices/KCalvoriaSMDevice.h"
#include "foundation/KLogger.h"
#include "model/KNamedComponent.h"
#include "project/KBaseContainer.h"
#include "app/tests/KPageEditorWorld.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/editors/KAvailableHeightEditor.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/editors/KComponentSelectionDisplay.h"
#include "ui/editors/KControlPanelEditor.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/editors/KListEditor.h"
#include "ui/editors/KSM3rdPartyControlEditor.h"
#include "ui/editors/KSchedulerEditor.h"
#include <gtest/gtest.h>

#include <memory>

// A site master's panel: its web pages, scheduler and 3rd-party control list under three
// tabs; the two list editors are stand-ins that record the height they are given.
namespace
{
    // Takes both bases because it is handled as an ordinary editor and also receives the height
    // that is left for a list.
    class SiteListEditor : public KBaseEditor,
                           public KAvailableHeightEditor
    {
    public:
        explicit SiteListEditor (KBaseContainer* container) : KBaseEditor (container) {}
        void KsetAvailableHeight (int height) override { availableHeight = height; }
        void KupdateEditorSize() override { ++sizeUpdates; }

        // Starts at -1, a value no layout gives, so a height that was never passed on can be told
        // from a real one.
        int availableHeight = -1;
        int sizeUpdates = 0;
    };

    std::unique_ptr<KBaseObject> siteListEditorFor (void* extra)
    {
        // A void pointer may only be cast back to the type it came from, so it goes to KBaseObject
        // first and from there to the container by dynamic_cast. An object of another kind gives
        // the editor a null container.
        return std::make_unique<SiteListEditor> (dynamic_cast<KBaseContainer*> (static_cast<KBaseObject*> (extra)));
    }

    // Stands for an editor that could not be made: the constructor is registered but returns no
    // object.
    std::unique_ptr<KBaseObject> siteNoEditor (void*)
    {
        return {};
    }

    class SiteManagerPanel : public KTest::KPagePanelTest<KSiteManagerEditorPanel>
    {
    protected:
        // Owned by the fixture and not by the panel, so both TearDown and showSiteMaster have to
        // drop the panel before this is replaced or released.
        std::unique_ptr<KCalvoriaSMDevice> device;

        // The base class goes first, while the device its panel shows still exists. The palette
        // singleton is deleted last, so its mode does not carry over into the next test.
        void TearDown() override
        {
            KPagePanelTest::TearDown();
            device.reset();
            KComponentSelectionPanel::KdeleteInstance();
        }

        /** A site master with its default children (one web page) and the panel the factory
            makes for it, on the desktop; the list editors are made as the constructors say. */
        void makePanel (KObjectConstructor scheduler = siteListEditorFor, KObjectConstructor thirdParty = siteListEditorFor)
        {
            // Both registrations are locals of this function, so they stay alive while
            // showSiteMaster builds the panel and its editors.
            KTest::KScopedConstructor schedulers ("KSchedulerEditor", scheduler);
            KTest::KScopedConstructor thirdParties ("KSM3rdPartyControlEditor", thirdParty);
            showSiteMaster();
        }

        /** A site master with its default children and its panel on the desktop, with the
            editors the registered constructors make. */
        void showSiteMaster()
        {
            // The editors of an earlier panel go before the device they show.
            dropPanel();
            device = std::make_unique<KCalvoriaSMDevice>();
            device->KobjectInitialize();
            // A failed ASSERT returns from this helper only, not from the calling test; the panel
            // is then not made.
            ASSERT_NE (nullptr, device->KcreateDefaultChild());
            showPagePanel (*device, 2, &KSiteManagerEditorPanel::KsetSiteManagerEditors);
        }

        // Reads the mode from the process-wide palette panel, creating it if needed, as the tabs
        // set the mode there and not in the editor panel.
        int paletteMode() { return KComponentSelectionPanel::KgetInstance()->KgetPalette().KgetPaletteMode(); }
    };
}

TEST_F (SiteManagerPanel, TabsShowTheirEditorOrKeepTheContentWhenItIsMissing)
{
    const struct
    {
        const char* name;
        KObjectConstructor scheduler, thirdParty;
        bool hasScheduler, hasThirdParty;
    } cases[] = {
        { "both editors", siteListEditorFor, siteListEditorFor, true, true },
        { "no scheduler editor", siteNoEditor, siteListEditorFor, false, true },
        { "no 3rd-party control editor", siteListEditorFor, siteNoEditor, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The log keeps growing over the cases, so each one compares its count with the one taken
        // before its panel was made.
        const int missingBefore = log.KcountLines ("Not all editors are available");
        makePanel (c.scheduler, c.thirdParty);
        auto* page = panel->KgetPageEditor (0);
        ASSERT_NE (nullptr, page);
        EXPECT_EQ (page, panel->KgetEditor()) << "the first tab shows the web pages";
        EXPECT_EQ (device->KgetWebServerContainer(), panel->KgetPageContainer());
        EXPECT_EQ (device->KgetScheduleContainer(), panel->KgetScheduleContainer());
        EXPECT_EQ (device->KgetThirdPartyControlContainer(), panel->KgetThirdPartyControlContainer());
        // One message is expected whether the scheduler or the 3rd-party editor is missing. For
        // "no scheduler editor" the condition is true && false, so the difference must be 1; with
        // both editors it is 0.
        EXPECT_EQ (c.hasScheduler && c.hasThirdParty ? 0 : 1,
                   log.KcountLines ("KSiteManagerEditorPanel::KsetSiteManagerEditors. Not all editors are available! Abort.") - missingBefore);

        // Read inside the loop because makePanel builds a new panel with new editors for each
        // case.
        const struct { int tab; bool has; KBaseEditor* editor; } tabs[] = {
            { 1, c.hasScheduler, panel->KgetSchedulerEditor() },
            { 2, c.hasThirdParty, panel->KgetThirdPartyControlEditor() },
        };
        for (const auto& tab : tabs)
        {
            panel->KtabSelected (tab.tab);
            EXPECT_EQ (tab.tab, panel->KgetCurrentTab());
            // Without an editor the tab is still selected, the page list hidden and the inset 0;
            // just the content remains the web page.
            EXPECT_EQ (tab.has ? tab.editor : page, panel->KgetEditor()) << "tab " << tab.tab;
            EXPECT_FALSE (panel->KgetPageList().isVisible());
            EXPECT_EQ (0, panel->KgetLeftInset());
            // Returning to tab 0 makes the page the current content again before the next tab.
            // Otherwise a missing editor on tab 2 could leave the scheduler showing and not the
            // page expected above.
            panel->KtabSelected (0);
            EXPECT_EQ (page, panel->KgetEditor()) << "back on the web pages";
            EXPECT_TRUE (panel->KgetPageList().isVisible());
            EXPECT_EQ (KMultiPageEditorPanel::kPageListWidth, panel->KgetLeftInset());
        }
    }
}

TEST_F (SiteManagerPanel, EveryTabSelectionSetsThePaletteAndARepeatedTabSwitchesNothing)
{
    makePanel();
    // Expected palette modes: 5 for the scheduler, 0 for the 3rd-party list and 4 for the web
    // pages. Tab 2 comes up twice, reached once from tab 1 and once from tab 0, and the sequence
    // ends there for the repeat below.
    const struct { int tab; int palette; } cases[] = { { 1, 5 }, { 2, 0 }, { 0, 4 }, { 2, 0 } };
    for (const auto& c : cases)
    {
        panel->KtabSelected (c.tab);
        EXPECT_EQ (c.palette, paletteMode()) << "tab " << c.tab;
    }

    // Tab 2 again: the palette is set again, the content stays.
    auto* list = panel->KgetThirdPartyControlEditor();
    ASSERT_EQ (list, panel->KgetEditor());
    // The mode is changed behind the panel's back, so the 0 read afterwards can only come from
    // selecting tab 2 again.
    KComponentSelectionPanel::KgetInstance()->KgetPalette().KsetPaletteMode (4);
    panel->KtabSelected (2);
    EXPECT_EQ (0, paletteMode());
    EXPECT_EQ (list, panel->KgetEditor());

    // Indices beyond the tabs do nothing.
    panel->KtabSelected (3);
    EXPECT_EQ (0, paletteMode());
    EXPECT_EQ (2, panel->KgetCurrentTab());
}

TEST_F (SiteManagerPanel, LayoutPlacesTheTabsAndGivesTheListEditorsTheirHeight)
{
    makePanel();
    // The default children include one web page, which gives the list its single row.
    ASSERT_EQ (1, panel->KgetPageList().KgetNumRows());
    KTest::KwriteSnapshot (*panel, "SiteManagerEditorPanel");
    const int title = panel->KgetTitleBarHeight();
    // The tab bar is 25 high with a 2 pixel margin above and at both sides, hence the width less
    // 4.
    EXPECT_EQ (juce::Rectangle<int> (2, title + 2, panel->getWidth() - 4, 25), panel->KgetTabBar().getBounds());
    EXPECT_EQ (title + 25 + 2, panel->KgetPageList().getY()) << "the page list starts under the tabs";

    for (int tab : { 1, 2 })
    {
        panel->KtabSelected (tab);
        auto* editor = dynamic_cast<SiteListEditor*> (panel->KgetEditor());
        ASSERT_NE (nullptr, editor);
        // The 29 is the 27 pixels down to the lower edge of the tabs, 2 + 25, and 2 more. A panel
        // 600 high with a title bar of 20 would give the list 600 - 20 - 29 = 551.
        EXPECT_EQ (panel->getHeight() - title - 29, editor->availableHeight) << "tab " << tab;
        EXPECT_GT (editor->sizeUpdates, 0);
    }

    // The page list collapsed on the first tab leaves its strip when the tab comes back.
    panel->KtabSelected (0);
    // The inset follows the list's collapsed state on tab 0 and is 0 on the list tabs. That state
    // must survive the visit to tab 1, so the inset returns to the collapsed width and not to
    // kPageListWidth.
    panel->KgetPageList().KsetCollapsed (true);
    EXPECT_EQ (KMultiPageEditorPanel::kCollapsedPageListWidth, panel->KgetLeftInset());
    panel->KtabSelected (1);
    EXPECT_EQ (0, panel->KgetLeftInset());
    panel->KtabSelected (0);
    EXPECT_EQ (KMultiPageEditorPanel::kCollapsedPageListWidth, panel->KgetLeftInset());
    EXPECT_EQ (KMultiPageEditorPanel::kCollapsedPageListWidth, panel->KgetPageList().getWidth());
}

TEST_F (SiteManagerPanel, AnotherContainerIsRefused)
{
    // This is a container, but not a site master, so the refusal must come from the check of its
    // kind and not from a null pointer.
    auto other = std::unique_ptr<KBaseObject> (KBaseObject::KcreateObject (130014, nullptr, nullptr));
    juce::OwnedArray<KBaseObject> editors;
    KSiteManagerEditorPanel refusing (nullptr);
    refusing.KsetSiteManagerEditors (nullptr, editors, dynamic_cast<KBaseContainer*> (other.get()));
    EXPECT_TRUE (log.Kcontains ("KSiteManagerEditorPanel::KsetSiteManagerEditors. Invalid container object! Abort."));
    // A refused container leaves the panel as it was constructed, with no page container and no
    // pages.
    EXPECT_EQ (nullptr, refusing.KgetPageContainer());
    EXPECT_EQ (0, refusing.KgetNumPages());
}

TEST_F (SiteManagerPanel, TheEditorPanelMakesThePagePanelsOfTheirPanelTypes)
{
    // Kept until the end of the test, because the panels and their editors are made later, when
    // KeditContainerRequest is called.
    KTest::KScopedConstructor schedulers ("KSchedulerEditor", siteListEditorFor);
    KTest::KScopedConstructor thirdParties ("KSM3rdPartyControlEditor", siteListEditorFor);
    device = std::make_unique<KCalvoriaSMDevice>();
    device->KobjectInitialize();
    ASSERT_NE (nullptr, device->KcreateDefaultChild());
    auto* webServer = device->KgetWebServerContainer();

    KEditorPanel top (nullptr, 1);
    top.KsetPanelBounds (0, 0, 1200, 800);
    auto topEditor = std::make_unique<KBaseEditor> (device->KgetScheduleContainer());
    // The top panel takes over the editor here, so the unique_ptr gives it up with release().
    top.KsetEditor (topEditor.release());

    // A web server without pages still gets its panel, to add the first page there.
    std::unique_ptr<KBaseObject> emptyServer (KBaseObject::KcreateObject (130014, nullptr, nullptr));
    auto* empty = dynamic_cast<KBaseContainer*> (emptyServer.get());
    ASSERT_NE (nullptr, empty);

    // The pages column is the container the finished panel must report. For the site master that
    // is its web server, not the device that was passed in.
    const struct { const char* name; KBaseContainer* container; bool siteManager; KBaseContainer* pages; int count; } cases[] = {
        { "web pages", webServer, false, webServer, 1 },
        { "no pages", empty, false, empty, 0 },
        { "site master", device.get(), true, webServer, 1 },
    };
    juce::uint16 key = 100;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The key goes up before each request, giving 101, 102 and 103, so each lookup below finds
        // the panel made for its own case.
        top.KeditContainerRequest (++key, 0, dynamic_cast<KBaseObject*> (c.container), 0);
        auto* made = dynamic_cast<KMultiPageEditorPanel*> (top.KgetChildEditorPanel (key));
        ASSERT_NE (nullptr, made);
        // The site master's panel is also a KMultiPageEditorPanel, so the cast above succeeds in
        // all three cases; this second cast tells the two classes apart.
        EXPECT_EQ (c.siteManager, dynamic_cast<KSiteManagerEditorPanel*> (made) != nullptr);
        EXPECT_EQ (c.pages, made->KgetPageContainer());
        EXPECT_EQ (c.count, made->KgetNumPages());
        EXPECT_EQ (made->KgetPageEditor (0), made->KgetEditor());
    }
    EXPECT_FALSE (log.Kcontains ("Invalid panelType"));
}

// With the console's own scheduler and 3rd-party control editors, each tab shows its editor at
// the height the panel leaves it.
TEST_F (SiteManagerPanel, TheConsolesListEditorsTakeTheHeightThePanelLeaves)
{
    KEditors::KregisterConstructors();
    showSiteMaster();
    EXPECT_NE (nullptr, dynamic_cast<KSchedulerEditor*> (panel->KgetSchedulerEditor()));
    EXPECT_NE (nullptr, dynamic_cast<KSM3rdPartyControlEditor*> (panel->KgetThirdPartyControlEditor()));

    const int title = panel->KgetTitleBarHeight();
    for (int tab : { 1, 2 })
    {
        SCOPED_TRACE (tab);
        panel->KtabSelected (tab);
        auto* editor = dynamic_cast<KListEditor*> (panel->KgetEditor());
        ASSERT_NE (nullptr, editor);
        EXPECT_EQ (panel->getHeight() - title - 29, editor->KgetMinimumHeight());
        // The minimum is a lower bound: a list may become taller than the space left for it, but
        // not shorter.
        EXPECT_GE (editor->getHeight(), editor->KgetMinimumHeight());
    }
}
