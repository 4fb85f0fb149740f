#include "app/KEditorControlPanel.h"
#include "app/KNetworkViewPanel.h"
#include "app/KQoConsole.h"
#include "app/tests/KSiteUnitsConsole.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "pages/KControlBaseComponent.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/devicetiles/KNVPembraDSPDeviceGUIComponent.h"
#include "ui/processorpanel/KProcessorControlPanelEditorT4.h"
#include "ui/processorpanel/KProcessorControlPanelT4.h"

#include <gtest/gtest.h>

#include <algorithm>

// The T4 processor's own editor, as a user reaches it: from the T4 unit's tile in the network
// view, bound to that unit, with its six tabs, and its shown page following the unit online.
namespace
{
    using KTest::KSiteUnitsConsole;
    using Editor = KProcessorControlPanelEditorT4;

    class T4EditorFromTile : public KSiteUnitsConsole
    {
    protected:
        /** Clicks the T4 tile's "Open Device Panel" once it is enabled; the window it opened,
            or null. */
        KEditorControlPanel* openFromTile()
        {
            auto* tile = dynamic_cast<KNVPembraDSPDeviceGUIComponent*> (tileOf (unitOf ("T4")));
            if (tile == nullptr)
                return nullptr;
            auto& button = tile->KgetPanelButton();
            if (! KTest::KpumpMessagesUntil ([&button] { return button.isEnabled() && button.isShowing(); }, kSiteWaitMs))
                return nullptr;
            EXPECT_EQ ("Open Device Panel", button.getButtonText());
            KTest::Kclick (button, button.getLocalBounds().getCentre());
            auto* view = networkView().KgetDeviceView (unitOf ("T4").id);
            return dynamic_cast<KEditorControlPanel*> (view);
        }

        KNetworkViewPanel& networkView() const { return *console().kgetNetworkViewPanel(); }

        /** The target of the first control the page subscribes on the unit; empty when none. */
        static juce::String firstTargetOf (const KProcessorControlPanelT4& page, KControlBaseComponent*& control)
        {
            for (auto* subscribed : page.KgetSubscriptions())
                if (auto* identifier = dynamic_cast<KDSPKelvanParameterID*> (subscribed->KgetFirstDSPParameterID()))
                {
                    control = subscribed;
                    return identifier->KgetTargetPath();
                }
            return {};
        }

        bool subscribedOn (const juce::String& target)
        {
            const auto subscribed = textUnitOf ("T4").KgetSubscriptions();
            return std::find (subscribed.begin(), subscribed.end(), target.toStdString()) != subscribed.end();
        }

        /** The unit changes the value on its own; true once the control shows it. */
        bool showsWhatTheUnitChanges (KControlBaseComponent& control, const juce::String& target)
        {
            const int raw = control.KgetRawValue() == 1 ? 0 : 1;
            textUnitOf ("T4").KchangeValue (target.toStdString(), juce::String (raw).toStdString());
            return KTest::KpumpMessagesUntil ([&control, raw] { return control.KgetRawValue() == raw; }, kSiteWaitMs);
        }
    };
}

// The tile's button opens the T4 editor bound to the unit: every page addresses the unit, the
// shown page subscribes its values on the unit and shows what the unit changes; each of the
// six tabs shows its page, and a page left behind lets its subscriptions go.
TEST_F (T4EditorFromTile, TheTileOpensTheEditorBoundToTheUnitAndItsPagesFollowTheUnit)
{
    ASSERT_TRUE (startSite()) << "\n" << log.KgetText();
    window->setSize (1400, 950);
    const auto& t4 = unitOf ("T4");

    auto* panel = openFromTile();
    ASSERT_NE (nullptr, panel) << "the T4 tile opens a window: " << networkView().KgetNumDeviceViews() << " views open";
    auto* editor = dynamic_cast<Editor*> (panel->KgetProcessorPanel());
    ASSERT_NE (nullptr, editor) << "the window holds the T4 editor";
    EXPECT_EQ (t4.id, editor->KgetDeviceID());
    EXPECT_EQ (juce::String (t4.name), panel->KgetTitleBar()->KgetTitle());
    EXPECT_EQ (1, panel->KgetOnline());
    ASSERT_NE (nullptr, editor->KgetCurrentPage()) << "the T4's parameter model gives the editor its pages";
    EXPECT_EQ (editor->KgetFixedPage (Editor::kInputOverviewPage), editor->KgetCurrentPage());
    EXPECT_GT (editor->KgetInputChannelPages().size(), 0);
    for (int i = 0; i < Editor::kNumFixedPages; ++i)
        EXPECT_EQ (t4.id, editor->KgetFixedPage ((Editor::KFixedPage) i)->KgetDeviceID()) << i;
    KTest::KwriteSnapshot (*panel, "t4-editor-from-tile");

    // The shown page follows the unit.
    KControlBaseComponent* inputControl = nullptr;
    const auto inputTarget = firstTargetOf (*editor->KgetCurrentPage(), inputControl);
    ASSERT_TRUE (inputTarget.isNotEmpty()) << "the input overview subscribes values";
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return subscribedOn (inputTarget); }, kSiteWaitMs)) << inputTarget;
    EXPECT_TRUE (showsWhatTheUnitChanges (*inputControl, inputTarget)) << inputTarget;

    // Each tab shows its page.
    const std::pair<Editor::KTab, Editor::KFixedPage> tabs[] = {
        { Editor::kInputSelectTab, Editor::kInputRoutingPage }, { Editor::kMixerTab, Editor::kMixerPage },
        { Editor::kOutputSelectTab, Editor::kOutputRoutingPage }, { Editor::kPresetTab, Editor::kPresetPage },
        { Editor::kInputsTab, Editor::kInputOverviewPage }, { Editor::kOutputsTab, Editor::kOutputOverviewPage },
    };
    for (const auto& [tab, page] : tabs)
    {
        auto* button = editor->KgetTab (tab);
        ASSERT_NE (nullptr, button);
        SCOPED_TRACE (button->getButtonText());
        ASSERT_TRUE (button->isShowing());
        KTest::Kclick (*button, button->getLocalBounds().getCentre());
        EXPECT_EQ (editor->KgetFixedPage (page), editor->KgetCurrentPage());
        EXPECT_TRUE (editor->KgetCurrentPage()->isShowing());
        EXPECT_TRUE (button->getToggleState());
    }

    // The output overview, shown last, follows the unit; the input overview let its values go.
    KControlBaseComponent* outputControl = nullptr;
    const auto outputTarget = firstTargetOf (*editor->KgetCurrentPage(), outputControl);
    ASSERT_TRUE (outputTarget.isNotEmpty()) << "the output overview subscribes values";
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return subscribedOn (outputTarget) && ! subscribedOn (inputTarget); }, kSiteWaitMs))
        << outputTarget << " / " << inputTarget;
    EXPECT_TRUE (showsWhatTheUnitChanges (*outputControl, outputTarget)) << outputTarget;
    KTest::KwriteSnapshot (*panel, "t4-editor-from-tile-outputs");

    // At the console's start size the window fits the view and its tabs still show.
    window->setFullScreen (false);
    window->setBounds (0, 0, 800, 600);
    KTest::KdeliverMessages();
    EXPECT_TRUE (editor->KgetTab (Editor::kPresetTab)->isShowing());
    KTest::KwriteSnapshot (*window, "t4-editor-from-tile-800x600");

    // A second click leaves the one window.
    ASSERT_EQ (panel, openFromTile());
    EXPECT_EQ (1, networkView().KgetNumDeviceViews());
}
