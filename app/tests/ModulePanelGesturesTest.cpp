#include "app/KControlPanel.h"
#include "app/KEditorPanel.h"
#include "app/KProjectEditorPanel.h"
#include "app/KQoConsole.h"
#include "app/KQoConsoleWindow.h"
#include "app/tests/KConsoleFixture.h"
#include "app/tests/KProjectWorkspace.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "dsp/KDSPParameterID.h"
#include "model/KObjectFactory.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KControlButtonComponent.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KMenuInput.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/controlviews/KControlComboBox.h"
#include "ui/controlviews/KGUIControlButtonComponent.h"
#include "ui/controlviews/KGUIControlDialComponent.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/editors/KControlDisplay.h"
#include "ui/widgets/tests/PropertyBoxRecorder.h"

#include <gtest/gtest.h>

#include <functional>

// What a user does on the sample site's module panels with the mouse, in the whole console:
// the processor's schematic opened with a double-click on the processor, a module's panel with
// a double-click on the module; a click on a toggle, a drag of a slider's cap and of a value
// box's level mark and a choice in an option box each change the module's value and what the
// control shows, and the project saved, closed and opened again holds them; a momentary
// button is on while it is held.
namespace
{
    constexpr int gesturesFeedbackSuppressorID = 71;   // its "Clear Filters" is an action

    /** The module of that name on the schematic. */
    KDSPCompilableComponent* gesturesModuleNamed (const KSchematicContainer& schematic, const juce::String& name)
    {
        for (int i = 0; i < schematic.KgetNumChildren(); ++i)
            if (auto* module = dynamic_cast<KDSPCompilableComponent*> (schematic.KgetChild (i)); module != nullptr && module->KgetName() == name)
                return module;
        return nullptr;
    }

    /** The first control view of the panel bound to that parameter (its first channel or band). */
    KGUIControlComponent* gesturesControlOf (KControlPanel& panel, int parameter)
    {
        auto* display = panel.KgetDisplay();
        for (int i = 0; display != nullptr && i < display->KgetNumChildren(); ++i)
            if (auto* view = dynamic_cast<KGUIControlComponent*> (display->KgetChild (i)->KasGUIComponent()))
                if (auto* control = view->KgetControl(); control != nullptr && control->KgetFirstDSPParameterID() != nullptr
                                                         && control->KgetFirstDSPParameterID()->KgetParameterNumber() == parameter)
                    return view;
        return nullptr;
    }

    /** The module's value under the control's parameter; -1 when it holds none. */
    int gesturesHeld (const KCompilableComponent& module, const KGUIControlComponent& view)
    {
        juce::var held;
        auto* identifier = view.KgetControl()->KgetFirstDSPParameterID();
        return module.KgetCurrentValue (identifier->KgetParameterAddress(), held) ? (int) held : -1;
    }

    /** What the control shows: a button "on" or "off" with the label it draws, a dial its value
        text or its chosen item. */
    juce::String gesturesShown (KGUIControlComponent& view)
    {
        if (auto* button = dynamic_cast<KGUIControlButtonComponent*> (&view))
        {
            auto* model = dynamic_cast<KControlButtonComponent*> (view.KgetControl());
            return button->KisOn() ? "on " + model->KgetOnLabel() : "off " + model->KgetOffLabel();
        }
        auto* dial = dynamic_cast<KGUIControlDialComponent*> (&view);
        if (dial != nullptr && dial->KgetOptionBox() != nullptr)
            return dial->KgetOptionBox()->getText();
        if (dial != nullptr && dial->KgetValueLabel() != nullptr)
            return dial->KgetValueLabel()->getText();
        return {};
    }

    class ModulePanelGestures : public KTest::KConsoleFixture
    {
    protected:
        void SetUp() override
        {
            KConsoleFixture::SetUp();
            if (! started)
                return;
            startOffline();
            startConsole();
            window->setFullScreen (false);
            window->setSize (1600, 1000);
            siteFile = home.KgetHome().getChildFile ("Sample Site.pjxml");
            ASSERT_TRUE (KTest::KgetSampleSiteFile().copyFileTo (siteFile));
        }

        void TearDown() override
        {
            if (window != nullptr && console().kgetProject() != nullptr)
                console().kgetProject()->KsetModifiedWithChildren (false);
            KConsoleFixture::TearDown();
        }

        /** Opens the site and the Hall Processor's schematic as the user does: a double-click
            on the processor. */
        void openSchematic()
        {
            ASSERT_TRUE (console().kloadProject (siteFile.getFullPathName()));
            schematic = KTest::KfindSampleSchematic (*console().kgetProject());
            ASSERT_NE (nullptr, schematic);
            auto* processor = dynamic_cast<KComponent*> (dynamic_cast<KBaseObject*> (schematic)->KgetParent());
            ASSERT_NE (nullptr, processor);
            auto* projectPanel = console().kgetProjectEditorPanel();
            ASSERT_NE (nullptr, projectPanel);
            KTest::KhandlePostedMessages();   // the overview lays its views out
            auto* processorView = KWorkspaceTest::KviewOf (*projectPanel->KgetEditor(), processor);
            ASSERT_TRUE (processorView != nullptr && processorView->isShowing());
            KTest::KdoubleClick (*processorView, { processorView->getWidth() / 2, 8 });
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] {
                schematicPanel = dynamic_cast<KEditorPanel*> (projectPanel->KgetChildEditorPanel (processor->KgetComponentID()));
                return schematicPanel != nullptr && schematicPanel->isShowing();
            }));
            schematicPanel->KsetPanelBounds (0, 0, 1500, 900);
        }

        /** Opens the module's panel with a double-click on the module, placed where the whole
            panel is in sight. */
        KControlPanel* openPanel (const juce::String& moduleName)
        {
            auto* module = gesturesModuleNamed (*schematic, moduleName);
            EXPECT_NE (nullptr, module) << moduleName;
            auto* moduleView = module != nullptr ? KWorkspaceTest::KviewOf (*schematicPanel->KgetEditor(), module) : nullptr;
            EXPECT_NE (nullptr, moduleView) << moduleName;
            if (moduleView == nullptr)
                return nullptr;
            KTest::KdoubleClick (*moduleView, moduleView->getLocalBounds().getCentre());
            KControlPanel* panel = nullptr;
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] {
                panel = schematicPanel->KgetModuleControlPanel (module->KgetComponentID());
                return panel != nullptr && panel->isShowing();
            })) << moduleName;
            if (panel != nullptr)
                panel->KsetPanelBounds (20, 40, panel->getWidth(), panel->getHeight());
            KTest::KhandlePostedMessages();
            return panel;
        }

        KTest::KTemporaryAppData home; // a first start: no start-up dialog
        juce::File siteFile;
        KSchematicContainer* schematic = nullptr;
        KEditorPanel* schematicPanel = nullptr;
    };

    /** A gesture on a control's view and what the module and the control hold after it. */
    struct GestureCase
    {
        const char* module;
        int parameter;
        const char* kind;
        std::function<void (KGUIControlComponent&)> gesture;
        int held;                 // the module's value after the gesture; -2: the control's maximum
        const char* shown;        // what the control shows after it; null: the maximum's value text
    };

    void gestureDrag (KGUIControlComponent& view, juce::Point<int> far)
    {
        auto* dial = dynamic_cast<KGUIControlDialComponent*> (&view);
        ASSERT_NE (nullptr, dial);
        auto* grip = dial->KgetMainThumb();
        ASSERT_NE (nullptr, grip);
        ASSERT_FALSE (grip->getBounds().isEmpty()) << "a grip to take hold of";
        const auto start = grip->getLocalBounds().getCentre();
        KTest::KmouseDown (*grip, start);
        KTest::KmouseDrag (*grip, start + juce::Point<int> (far.x > 0 ? 1 : 0, far.y < 0 ? -1 : 0));
        KTest::KmouseDrag (*grip, start + far);
        const int maximum = view.KgetEffectiveMaximum();
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return view.KgetControl()->KgetRawValue() == maximum; }, 10000))
            << view.KgetControl()->KgetRawValue();
        KTest::KmouseUp (*grip, start + far);
    }
}

TEST_F (ModulePanelGestures, ClicksAndDragsChangeTheModuleAndSurviveSaveAndReopen)
{
    openSchematic();
    ASSERT_NE (nullptr, schematicPanel);

    const GestureCase cases[] = {
        { "Low Band Compressor", 61, "toggle", [] (KGUIControlComponent& v) { KTest::Kclick (v, v.getLocalBounds().getCentre()); }, 1, "on Bypassed" },
        { "Low Band Compressor", 6, "toggle of two settings", [] (KGUIControlComponent& v) { KTest::Kclick (v, v.getLocalBounds().getCentre()); },
          1, "on Soft" },
        { "Low Band Compressor", 0, "slider", [] (KGUIControlComponent& v) { gestureDrag (v, { 2000, 0 }); }, -2, nullptr },
        { "Low Band Compressor", 3, "option box", [] (KGUIControlComponent& v) {
              auto* box = dynamic_cast<KGUIControlDialComponent&> (v).KgetOptionBox();
              ASSERT_NE (nullptr, box);
              KTest::Kclick (*box, box->getLocalBounds().getCentre());
              ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return KTest::KgetOpenMenuItemTexts().contains ("8:1"); }))
                  << KTest::KgetOpenMenuItemTexts().joinIntoString ("|");
              ASSERT_TRUE (KTest::KchooseMenuItem ("8:1"));
          }, 5, "8:1" },
        { "Analog EQ", 3, "band toggle", [] (KGUIControlComponent& v) { KTest::Kclick (v, v.getLocalBounds().getCentre()); }, 1, "on Bypassed" },
        { "Analog EQ", 0, "value box", [] (KGUIControlComponent& v) { gestureDrag (v, { 0, -2000 }); }, -2, nullptr },
    };

    struct Outcome
    {
        int held;
        juce::String shown;
    };
    std::vector<Outcome> outcomes;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.module) + ", " + c.kind);
        auto* panel = openPanel (c.module);
        ASSERT_NE (nullptr, panel);
        auto* view = gesturesControlOf (*panel, c.parameter);
        ASSERT_NE (nullptr, view);
        auto* module = gesturesModuleNamed (*schematic, c.module);
        const int before = gesturesHeld (*module, *view);
        const auto shownBefore = gesturesShown (*view);

        c.gesture (*view);
        // An option box tells its choice on the message loop.
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return gesturesHeld (*module, *view) != before; }, 10000));
        const int held = gesturesHeld (*module, *view);
        EXPECT_NE (before, held) << "the module's value changed";
        EXPECT_EQ (view->KgetControl()->KgetRawValue(), held);
        if (c.held == -2)
        {
            EXPECT_EQ (view->KgetEffectiveMaximum(), held);
        }
        else if (c.held >= 0)
        {
            EXPECT_EQ (c.held, held);
        }
        const auto shown = gesturesShown (*view);
        EXPECT_NE (shownBefore, shown) << "what the control shows changed";
        EXPECT_EQ (c.shown != nullptr ? juce::String (c.shown) : view->KgetControl()->KgetValueText(), shown);
        outcomes.push_back ({ held, shown });
    }
    KTest::KwriteSnapshot (*window, "module_panel_gestures");

    ASSERT_TRUE (console().ksaveProject());
    ASSERT_TRUE (console().kcloseProject());
    openSchematic();
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (juce::String (c.module) + ", " + c.kind + ", reopened");
        auto* panel = openPanel (c.module);
        ASSERT_NE (nullptr, panel);
        auto* view = gesturesControlOf (*panel, c.parameter);
        ASSERT_NE (nullptr, view);
        EXPECT_EQ (outcomes[i].held, gesturesHeld (*gesturesModuleNamed (*schematic, c.module), *view));
        EXPECT_EQ (outcomes[i].shown, gesturesShown (*view));
    }
}

// An action of the device (the feedback suppressor's "Clear Filters") is a momentary button:
// the module holds the on value while the button is held and the off value after the release.
TEST_F (ModulePanelGestures, AMomentaryButtonIsOnWhileItIsHeld)
{
    openSchematic();
    ASSERT_NE (nullptr, schematicPanel);
    auto module = KObjectFactory::KcreateObjectAs<KDSPCompilableComponent> (gesturesFeedbackSuppressorID, schematic, nullptr);
    ASSERT_NE (nullptr, module);
    module->KreConstructIOPointsFromDefinition();
    module->kreGenerateCurrentValueList (true, false, 0);
    module->KsetName ("Lectern Suppressor");
    const juce::uint16 id = 900;
    // The panel goes before the module it shows, also when a check below stops the test.
    struct PanelCloser
    {
        KEditorPanel& editorPanel;
        juce::uint16 panelID;
        ~PanelCloser() { editorPanel.KremoveModuleControlPanel (panelID); }
    } closer { *schematicPanel, id };
    schematicPanel->KeditDSPParameterRequest (id, module.get());
    auto* panel = schematicPanel->KgetModuleControlPanel (id);
    ASSERT_NE (nullptr, panel);
    panel->KsetPanelBounds (20, 40, panel->getWidth(), panel->getHeight());
    KTest::KhandlePostedMessages();

    auto* view = dynamic_cast<KGUIControlButtonComponent*> (gesturesControlOf (*panel, 6));
    ASSERT_NE (nullptr, view);
    ASSERT_EQ (0, gesturesHeld (*module, *view));
    const auto centre = view->getLocalBounds().getCentre();
    KTest::KmouseDown (*view, centre);
    EXPECT_EQ (1, gesturesHeld (*module, *view));
    EXPECT_TRUE (view->KisOn());
    KTest::KmouseUp (*view, centre);
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return gesturesHeld (*module, *view) == 0; }, 10000));
    EXPECT_FALSE (view->KisOn());
}
