#include "app/KEditorControlPanel.h"
#include "app/KNetworkViewDisplay.h"
#include "app/KNetworkViewPanel.h"
#include "app/KProjectEditorPanel.h"
#include "app/KQoConsole.h"
#include "app/tests/KSiteUnitsConsole.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "project/KPembraControlPanelContainer.h"
#include "tests/support/KMenuInput.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/controlviews/KGUIControlMeterComponent.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/devicetiles/KNVPembraDSPDeviceGUIComponent.h"
#include "ui/dialogs/KConsoleGoOnlineDialog.h"
#include "ui/editors/KControlDisplay.h"
#include "ui/processorpanel/KProcessorControlPanel.h"
#include "ui/widgets/KProjectTitleBar.h"

#include <gtest/gtest.h>

#include <algorithm>

// The processor's own control panel as a user reaches it: the first family's processor
// "Stage Rack" runs a design loaded from a project made of its tile; back in the network view
// its tile's "Open Device Panel" opens the panel of its pages, whose meters follow the levels
// the unit reports.
namespace
{
    using KTest::KSiteUnitsConsole;

    constexpr const char* kProcessorModel = "QO-4080";

    class ProcessorPanelFromTile : public KSiteUnitsConsole
    {
    protected:
        KNetworkViewPanel& networkView() const { return *console().kgetNetworkViewPanel(); }

        /** A project made of the processor's tile alone, loaded onto the unit with Load Design
            (the new project saved first); true once the project is online. */
        ::testing::AssertionResult loadADesignOntoTheProcessor()
        {
            auto* tile = tileOf (unitOf (kProcessorModel));
            if (tile == nullptr)
                return ::testing::AssertionFailure() << "no tile";
            KTest::Kclick (*tile, { 4, tile->getHeight() / 2 });
            auto& newProject = networkView().KgetNewProjectButton();
            KTest::Kclick (newProject, newProject.getLocalBounds().getCentre());
            auto* project = console().kgetProjectEditorPanel();
            if (console().kgetProject() == nullptr || project == nullptr)
                return ::testing::AssertionFailure() << "New Project made no project of the tile";

            answerer->KaddAnswer (0); // save the new project
            answerer->KaddAnswer (0, log.KgetAppData().KgetHome().getChildFile ("Stage.pjxml").getFullPathName());
            auto* mode = dynamic_cast<juce::Button*> (project->KgetProjectTitleBar()->findChildWithID ("mode"));
            if (mode == nullptr)
                return ::testing::AssertionFailure() << "no mode button";
            KTest::Kclick (*mode, mode->getLocalBounds().getCentre());
            auto* dialog = KConsoleGoOnlineDialog::KgetInstance();
            if (! KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }, kSiteWaitMs))
                return ::testing::AssertionFailure() << "Load Design showed no dialog";
            KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
            if (! KTest::KpumpMessagesUntil ([project] { return project->KgetOnlineSwitch().KisOnlineReady(); }, kSiteWaitMs))
                return ::testing::AssertionFailure() << "the project did not go online\n" << log.KgetText();
            return ::testing::AssertionSuccess();
        }

        /** View > Network View, then the processor tile's "Open Device Panel" once it is
            enabled: the processor's control panel it opened, or null. */
        KProcessorControlPanel* openFromTile()
        {
            auto& bar = *dynamic_cast<juce::MenuBarComponent*> (window->getMenuBarComponent());
            if (! KTest::KopenBarMenu (bar, "View") || ! KTest::KchooseMenuItem ("Network View"))
                return nullptr;
            auto* tile = dynamic_cast<KNVPembraDSPDeviceGUIComponent*> (tileOf (unitOf (kProcessorModel)));
            if (tile == nullptr)
                return nullptr;
            auto& button = tile->KgetPanelButton();
            if (! KTest::KpumpMessagesUntil ([&button] { return button.isEnabled() && button.isShowing(); }, kSiteWaitMs))
                return nullptr;
            KTest::Kclick (button, button.getLocalBounds().getCentre());
            auto* opened = dynamic_cast<KEditorControlPanel*> (networkView().KgetDeviceView (unitOf (kProcessorModel).id));
            return opened != nullptr ? dynamic_cast<KProcessorControlPanel*> (opened->KgetProcessorPanel()) : nullptr;
        }

        /** Clicks the shown page's button to the page of that name, as the user does; false
            when the page has no such button or the panel did not change to it. */
        static bool pressPageButton (KProcessorControlPanel& panel, const juce::String& pageName)
        {
            auto& page = *panel.KgetPage (panel.KgetCurrentPage());
            for (int i = 0; i < page.KgetNumChildren(); ++i)
                if (auto* view = dynamic_cast<KGUIDrawingPageButtonComponent*> (page.KgetChild (i)))
                    if (auto* button = dynamic_cast<KDrawingPageButtonComponent*> (view->KgetDataModel());
                        button != nullptr && button->KgetPageName() == pageName)
                    {
                        // The page button lets clicks through to the page, which hands them on.
                        KTest::Kclick (panel, panel.getLocalPoint (view, view->getLocalBounds().getCentre()));
                        return KTest::KpumpMessagesUntil ([&] { return nameOfShownPage (panel) == pageName; }, kSiteWaitMs);
                    }
            return false;
        }

        static juce::String nameOfShownPage (KProcessorControlPanel& panel)
        {
            auto* page = panel.KgetPage (panel.KgetCurrentPage());
            auto* container = dynamic_cast<KPembraControlPanelContainer*> (page->KgetBoundContainer());
            return container != nullptr ? container->KgetName() : juce::String();
        }

        /** The meter views of the panel's shown page, in page order. */
        static std::vector<KGUIControlMeterComponent*> metersOf (KProcessorControlPanel& panel)
        {
            std::vector<KGUIControlMeterComponent*> meters;
            auto& page = *panel.KgetPage (panel.KgetCurrentPage());
            for (int i = 0; i < page.KgetNumChildren(); ++i)
                if (auto* meter = dynamic_cast<KGUIControlMeterComponent*> (page.KgetChild (i)))
                    meters.push_back (meter);
            return meters;
        }

        static juce::String targetOf (const KGUIControlMeterComponent& meter)
        {
            auto* identifier = dynamic_cast<KDSPKelvanParameterID*> (meter.KgetControl()->KgetFirstDSPParameterID());
            return identifier != nullptr ? identifier->KgetTargetPath() : juce::String();
        }

        bool subscribedOn (const juce::String& target)
        {
            const auto subscribed = textUnitOf (kProcessorModel).KgetSubscriptions();
            return std::find (subscribed.begin(), subscribed.end(), target.toStdString()) != subscribed.end();
        }

        /** The unit reports the level (in tenths of a dB, as its meters count); the segments
            the meter lit when it drew the level, or -1 when it did not draw the level's segments. */
        int pushLevel (KGUIControlMeterComponent& meter, const juce::String& target, int tenths)
        {
            textUnitOf (kProcessorModel).KchangeValue (target.toStdString(), std::to_string (tenths));
            const int due = KGUIControlMeterComponent::KgetLitCount (tenths, meter.KgetEffectiveMinimum(), meter.KgetEffectiveMaximum(),
                                                                     meter.KgetSegmentCount());
            if (! KTest::KpumpMessagesUntil ([&] { return meter.KgetControl()->KgetRawValue() == tenths && meter.KgetLitSegments() == due; },
                                             kSiteWaitMs))
                return -1;
            return meter.KgetLitSegments();
        }
    };
}

// Open Device Panel of a first-family processor, then the page of its input channels: each
// meter is typed and subscribed on the unit, and the levels the unit reports light its
// segments: none at the bottom of the range, more for a louder level, every one at the top,
// with the peak segment held after the level fell back.
TEST_F (ProcessorPanelFromTile, ItsMetersLightTheLevelsTheUnitReports)
{
    ASSERT_TRUE (startSite()) << "\n" << log.KgetText();
    window->setSize (1600, 1000);
    ASSERT_TRUE (loadADesignOntoTheProcessor());

    auto* panel = openFromTile();
    ASSERT_NE (nullptr, panel) << "the processor's tile opens its control panel: " << networkView().KgetNumDeviceViews() << " windows open";
    ASSERT_TRUE (pressPageButton (*panel, "input control")) << "the home page leads to the input channels";

    const auto meters = metersOf (*panel);
    ASSERT_EQ (4u, meters.size()) << "a level meter per input channel";
    for (auto* meter : meters)
        EXPECT_EQ (3, meter->KgetMeterType()) << "a vertical peak meter";
    auto& meter = *meters.front();
    const auto target = targetOf (meter);
    ASSERT_TRUE (target.isNotEmpty());
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return subscribedOn (target); }, kSiteWaitMs)) << target << " is not subscribed on the unit";
    ASSERT_GT (meter.KgetSegmentCount(), 0);
    // The meter spans its parameter's range, -100 dB to +20 dB.
    EXPECT_EQ (-1000, meter.KgetEffectiveMinimum());
    EXPECT_EQ (200, meter.KgetEffectiveMaximum());

    EXPECT_EQ (0, pushLevel (meter, target, -1000)) << "silence lights nothing";
    const int quiet = pushLevel (meter, target, -550);
    const int loud = pushLevel (meter, target, 120);
    EXPECT_GT (quiet, 0) << "-55 dB";
    EXPECT_GT (loud, quiet) << "+12 dB";
    EXPECT_LT (loud, meter.KgetSegmentCount());
    EXPECT_EQ (meter.KgetSegmentCount(), pushLevel (meter, target, 200)) << "the top of the range lights every segment";
    KTest::KwriteSnapshot (*window, "processor-panel-input-meters");

    EXPECT_EQ (quiet, pushLevel (meter, target, -550));
    EXPECT_EQ (meter.KgetSegmentCount(), meter.KgetPeakSegment()) << "the peak stays after the level fell";
    KTest::KwriteSnapshot (*panel, "processor-panel-input-meters-peak");
}
