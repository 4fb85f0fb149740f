#include "app/KControlPanel.h"
#include "app/KEditorPanel.h"
#include "app/KMultiPageEditorPanel.h"
#include "app/tests/KProjectWorkspace.h"
#include "definitions/KParameterDefinition.h"
#include "devices/KBaseDevice.h"
#include "dsp/KDSPParameterID.h"
#include "foundation/KLogger.h"
#include "model/KNamedComponent.h"
#include "pages/KControlBaseComponent.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/controlviews/KGUIControlDialComponent.h"
#include "ui/editors/KControlDisplay.h"
#include "ui/editors/KControlPanelEditor.h"
#include "ui/widgets/KTitleBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// A touch page's controls bound by dragging module controls onto it with Ctrl, through the
// framework's drag-and-drop between the panels of the workspace; and the page's look after the
// project has been online.
namespace
{
    /** The name of the parameter a control drives ("" when it has none). */
    juce::String pageBindingParameterName (const KControlBaseComponent& control)
    {
        const auto* definition = control.KgetParameterDefinition();
        return definition != nullptr ? definition->KgetName() : juce::String();
    }

    /** What addresses a control's parameter: device, module, parameter key and module name. */
    juce::String pageBindingAddress (const KControlBaseComponent& control)
    {
        auto* identifier = control.KgetFirstDSPParameterID();
        if (identifier == nullptr)
            return "none";
        return juce::String (identifier->KgetDevicePermID()) + "/" + juce::String (identifier->KgetModuleID()) + "/"
               + identifier->KgetModuleDefinitionName() + "/" + juce::String::toHexString ((juce::int64) identifier->KgetParameterAddress())
               + " x" + juce::String (control.KgetNumParameterIDs());
    }

    /** Whether a control view shows as the design page shows it: no white blocking cover, the
        transparent edit cover on top, editable. */
    juce::String pageBindingDesignLook (KGUIControlComponent& view)
    {
        juce::StringArray wrong;
        if (auto* blocking = view.KgetBlockingThumb(); blocking != nullptr && blocking->getParentComponent() == &view && blocking->isVisible())
            wrong.add ("blocked");
        auto* edit = view.KgetEditThumb();
        if (edit == nullptr || edit->getParentComponent() != &view || view.getIndexOfChildComponent (edit) < view.getNumChildComponents() - 1)
            wrong.add ("no edit cover on top");
        if (view.KgetDisplayMode() != 0)
            wrong.add ("mode " + juce::String (view.KgetDisplayMode()));
        if (! view.KisEditable())
            wrong.add ("not editable");
        return wrong.joinIntoString (", ");
    }

    /** The unit answers for every proxy of the control: online, with its value heard. */
    void pageBindingUnitAnswers (KControlBaseComponent& control)
    {
        for (auto* proxy : control.KgetDSPProxies())
        {
            if (auto* recorded = dynamic_cast<KTest::KDSPRecordingProxy*> (proxy))
                recorded->kmarkValueReceived();
            proxy->KsetOnlineFlag (true);
        }
    }

    class PageControlBinding : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (nullptr, site.KgetSchematic()) << site.KgetFailure();
            standIns = KWorkspaceTest::KregisterWorkspaceViews();
            KEditorPanels::KsetPropertyPanel (&properties);

            // The project's area takes the panels side by side.
            site.KgetProject()->KsetContainerSize (1300, 820);
            host.setSize (1300, 820);
            top = KWorkspaceTest::KmakeProjectPanel (host, *site.KgetProject(), 1300, 820);
            ASSERT_NE (nullptr, top);
            shown = std::make_unique<KTest::KOnDesktop> (host, 20, 20);
        }

        void TearDown() override
        {
            shown.reset();
            top.reset();
            KEditorPanels::KsetPropertyPanel (nullptr);
        }

        /** The processor's schematic in its panel, and the panel of its "Analog Levels" module
            beside the page's place; null when either does not open. */
        KControlPanel* openLevelsPanel()
        {
            auto* schematic = site.KgetSchematic();
            auto* processor = dynamic_cast<KBaseDevice*> (schematic->KgetParent());
            if (processor == nullptr)
                return nullptr;
            top->KeditContainerRequest (processor->KgetDeviceComponentID(), 0, dynamic_cast<KBaseObject*> (processor), 0);
            auto* schematicPanel = dynamic_cast<KEditorPanel*> (top->KgetChildEditorPanel (processor->KgetDeviceComponentID()));
            if (schematicPanel == nullptr)
                return nullptr;
            schematicPanel->KsetPanelBounds (10, 40, 560, 420);

            KComponent* levels = nullptr;
            for (int i = 0; i < schematic->KgetNumChildren(); ++i)
                if (auto* named = dynamic_cast<KNamedComponent*> (schematic->KgetChild (i)); named != nullptr && named->KgetName() == "Analog Levels")
                    levels = named;
            if (levels == nullptr)
                return nullptr;
            schematicPanel->KeditDSPParameterRequest (levels->KgetComponentID(), levels);
            auto* panel = schematicPanel->KgetModuleControlPanel (levels->KgetComponentID());
            if (panel != nullptr)
                panel->KsetPanelBounds (20, 40, 520, 160);
            return panel;
        }

        /** The touch panel's pages in their panel to the right; its shown page's editor, or null. */
        KControlPanelEditor* openTouchPage()
        {
            auto* page = site.KgetTouchPage();
            auto* pageObject = dynamic_cast<KBaseObject*> (page);
            touchPanel = pageObject != nullptr ? dynamic_cast<KBaseDevice*> (pageObject->KgetParent()) : nullptr;
            if (touchPanel == nullptr)
                return nullptr;
            top->KeditContainerRequest (touchPanel->KgetDeviceComponentID(), 0, dynamic_cast<KBaseObject*> (touchPanel), 0);
            pagePanel = dynamic_cast<KMultiPageEditorPanel*> (top->KgetChildEditorPanel (touchPanel->KgetDeviceComponentID()));
            if (pagePanel == nullptr)
                return nullptr;
            pagePanel->KsetPanelBounds (580, 40, 700, 720);
            return dynamic_cast<KControlPanelEditor*> (pagePanel->KgetEditor());
        }

        /** What the project panel does to its panels when the project goes online (the load
            switches them online) or back to design: no panel stays active, none keeps a
            selection. */
        void switchOnline (bool online)
        {
            top->KsetActivePanel (nullptr);
            top->KsetOnlineMode (online ? 1 : 0, 0, 0, 0);
        }

        /** The control of the panel's display that drives the parameter, with its view. */
        KGUIControlComponent* moduleControl (KControlPanel& panel, const juce::String& parameter)
        {
            for (auto* view : KWorkspaceTest::KcontrolViewsOf (*panel.KgetDisplay()))
                if (pageBindingParameterName (*view->KgetControl()) == parameter)
                    return view;
            return nullptr;
        }

        /** The user Ctrl-drags the control by its part onto the page (see KctrlDragOntoPage). */
        void ctrlDrag (KGUIControlComponent& control, juce::Component& part, juce::Point<int> press, KControlPanelEditor& page,
                       juce::Point<int> at)
        {
            KWorkspaceTest::KctrlDragOntoPage (host, control, part, press, page, at);
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KScriptedDialogAnswerer dialogs;
        KTest::KSampleSite site;
        KTest::KScopedDSPRecordingProxies recording;
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> standIns;
        KWorkspaceTest::KSilentPropertyPanel properties;
        juce::Component host;
        std::unique_ptr<KEditorPanel> top;
        std::unique_ptr<KTest::KOnDesktop> shown;
        KBaseDevice* touchPanel = nullptr;
        KMultiPageEditorPanel* pagePanel = nullptr;
    };
}

// A Ctrl-drag of a module panel's control onto the touch page adds a control bound to the
// same parameter, whatever part of the control the user takes hold of.
TEST_F (PageControlBinding, ACtrlDragOfAModuleControlOntoThePageBindsANewControl)
{
    auto* levels = openLevelsPanel();
    ASSERT_NE (nullptr, levels);
    auto* pageEditor = openTouchPage();
    ASSERT_NE (nullptr, pageEditor);
    auto& page = *pageEditor->KgetBoundContainer();

    struct Case
    {
        const char* parameter;
        bool byLabel;           // the slider's value label, else the view itself
        juce::Point<int> press; // in the part; the label's own centre when null
        juce::Point<int> dropAt;
        juce::Point<int> placedAt;
    };
    const Case cases[] = {
        { "Gain", true, {}, { 47, 303 }, { 40, 300 } },
        { "Gain", false, { 1, 1 }, { 57, 353 }, { 50, 350 } },
        { "Mute", false, { 50, 10 }, { 47, 403 }, { 40, 400 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameter) + (c.byLabel ? " by its label" : " by its face"));
        auto* source = moduleControl (*levels, c.parameter);
        ASSERT_NE (nullptr, source);
        juce::Component* part = source;
        if (c.byLabel)
        {
            auto* dial = dynamic_cast<KGUIControlDialComponent*> (source);
            part = dial != nullptr ? dial->KgetValueLabel() : nullptr;
            ASSERT_NE (nullptr, part);
        }
        const auto valueBefore = source->KgetControl()->KgetCurrentValue();

        const int before = page.KgetNumChildren();
        ctrlDrag (*source, *part, c.press.isOrigin() ? part->getLocalBounds().getCentre() : c.press, *pageEditor, c.dropAt);

        ASSERT_EQ (before + 1, page.KgetNumChildren()) << "the page takes the dropped control";
        auto* added = dynamic_cast<KControlBaseComponent*> (page.KgetChild (before));
        ASSERT_NE (nullptr, added);
        EXPECT_EQ (pageBindingAddress (*source->KgetControl()), pageBindingAddress (*added));
        EXPECT_EQ (juce::String (c.parameter), pageBindingParameterName (*added));
        EXPECT_EQ (c.placedAt, juce::Point<int> (added->KgetX(), added->KgetY()));
        EXPECT_EQ (valueBefore, source->KgetControl()->KgetCurrentValue()) << "the gesture leaves the module's value alone";
        EXPECT_FALSE (source->KisSelected()) << "the dragged control is given back its own panel";
    }
    KTest::KwriteSnapshot (host, "PageControlBindingDropped");
}

// Once the project is online, a value typed into the page control that a Ctrl-drag bound
// goes to the module's parameter on the unit, the one the module panel's control drives, and
// the module panel shows it when the unit has taken it.
TEST_F (PageControlBinding, AValueOfTheBoundPageControlReachesTheModule)
{
    auto* levels = openLevelsPanel();
    ASSERT_NE (nullptr, levels);
    auto* pageEditor = openTouchPage();
    ASSERT_NE (nullptr, pageEditor);
    auto& page = *pageEditor->KgetBoundContainer();
    auto* gain = dynamic_cast<KGUIControlDialComponent*> (moduleControl (*levels, "Gain"));
    ASSERT_NE (nullptr, gain);
    ASSERT_NE (nullptr, gain->KgetValueLabel());

    const int before = page.KgetNumChildren();
    ctrlDrag (*gain, *gain->KgetValueLabel(), gain->KgetValueLabel()->getLocalBounds().getCentre(), *pageEditor, { 47, 303 });
    ASSERT_EQ (before + 1, page.KgetNumChildren());
    auto* bound = dynamic_cast<KControlBaseComponent*> (page.KgetChild (before));
    ASSERT_NE (nullptr, bound);

    // Loading the design takes every panel online; the unit answers.
    switchOnline (true);
    pageBindingUnitAnswers (*gain->KgetControl());
    pageBindingUnitAnswers (*bound);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return bound->KisEnabled() && gain->KgetControl()->KisEnabled(); }, 10000));
    ASSERT_FALSE (gain->KgetControl()->KgetDSPProxies().isEmpty());
    auto* proxy = dynamic_cast<KTest::KDSPRecordingProxy*> (gain->KgetControl()->KgetDSPProxies().getFirst());
    ASSERT_NE (nullptr, proxy);

    KGUIControlDialComponent* boundView = nullptr;
    for (auto* view : KWorkspaceTest::KcontrolViewsOf (*pageEditor))
        if (view->KgetControl() == bound)
            boundView = dynamic_cast<KGUIControlDialComponent*> (view);
    ASSERT_NE (nullptr, boundView);
    ASSERT_NE (nullptr, boundView->KgetValueLabel());
    recording.writes.clear();
    ASSERT_TRUE (KTest::KtypeIntoLabel (*boundView->KgetValueLabel(), "-6")) << "a double-click opens the value's editor";

    ASSERT_EQ (1u, recording.writes.size()) << "one write for the typed value";
    EXPECT_EQ (proxy, recording.writes.front().proxy) << "the module's own parameter";
    EXPECT_EQ (-60, (int) recording.writes.front().value);

    // What the unit's worker does with the write: it takes the value, sends it and is done.
    juce::var sent;
    ASSERT_TRUE (proxy->ktakePendingValue (sent));
    EXPECT_EQ (-60, (int) sent);
    ASSERT_TRUE (proxy->kfinishTransfer());
    proxy->sendChangeMessage();
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([gain] { return gain->KgetControl()->KgetRawValue() == -60; }, 10000))
        << gain->KgetControl()->KgetRawValue();
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([gain] { return gain->KgetValueLabel()->getText() == "-6.0dB"; }, 10000))
        << gain->KgetValueLabel()->getText();
    KTest::KwriteSnapshot (host, "PageControlBindingOnline");
    switchOnline (false);
}

// Back in design after the project was online, every control of the page, open all along or
// opened again, looks and behaves as on a page never taken live: no white blocked cover, the
// editor's cover on top, editable; a click selects it.
TEST_F (PageControlBinding, APageOnlineAndBackIsInDesignAgainOpenOrReopened)
{
    struct Case
    {
        const char* name;
        bool closedBeforeOnline;
        bool closedWhileOnline;
    };
    const Case cases[] = {
        { "open all along", false, false },
        { "closed before, opened after", true, false },
        { "closed while online, opened after", false, true },
    };

    auto* pageEditor = openTouchPage();
    ASSERT_NE (nullptr, pageEditor);
    const auto designLook = [this] (const char* when)
    {
        SCOPED_TRACE (when);
        auto* shownEditor = openTouchPage();
        ASSERT_NE (nullptr, shownEditor);
        const auto views = KWorkspaceTest::KcontrolViewsOf (*shownEditor);
        ASSERT_FALSE (views.empty());
        for (auto* view : views)
        {
            SCOPED_TRACE (pageBindingParameterName (*view->KgetControl()) + " at " + view->getBounds().toString());
            EXPECT_EQ (juce::String(), pageBindingDesignLook (*view));
            KTest::Kclick (*view, view->getLocalBounds().getCentre());
            EXPECT_TRUE (view->KisSelected()) << "a click selects the control";
        }
    };
    designLook ("before the project goes online");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* close = pagePanel->KgetTitleBar()->KgetButton (KTitleBar::kCloseButton);
        ASSERT_NE (nullptr, close);
        if (c.closedBeforeOnline)
            KTest::Kclick (*close, close->getLocalBounds().getCentre());

        // The load goes ahead with no unit answering: the live page's controls are blocked.
        switchOnline (true);
        for (auto* view : KWorkspaceTest::KcontrolViewsOf (*pageEditor))
        {
            EXPECT_EQ (1, view->KgetDisplayMode());
            auto* blocking = view->KgetBlockingThumb();
            EXPECT_TRUE (blocking != nullptr && blocking->getParentComponent() == view) << "no unit answers for it";
        }
        if (c.closedWhileOnline)
            KTest::Kclick (*close, close->getLocalBounds().getCentre());
        EXPECT_EQ (! (c.closedBeforeOnline || c.closedWhileOnline), pagePanel->isShowing());

        switchOnline (false);
        designLook ("back in design");
    }
    KTest::KwriteSnapshot (host, "PageControlBindingBackInDesign");
}
