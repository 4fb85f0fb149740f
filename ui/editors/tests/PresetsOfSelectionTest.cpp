#include "compiler/modules/KDSPCompilableComponent.h"
#include "model/modules/KModulePreset.h"
#include "project/KProjectPresetContainer.h"
#include "project/KSchematicContainer.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KGUIModuleComponents.h"
#include "ui/controlviews/tests/KControlViewTestWorld.h"
#include "ui/editors/KSelectableDisplay.h"
#include "ui/editors/tests/KDisplayTestWorld.h"

namespace
{
    constexpr int kGainModule = 21;
    constexpr juce::uint32 kGainKey = 0; // module type 0, channel 0, aux 0, parameter 0

    const char* const gainModuleDefinition =
        R"XML(<DEFINITION ID="21" NAME="GAIN___0" DESC="Gain" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" G_1_T_0_IN_0="In" G_2_T_0_OUT="1" G_2_T_0_OUT_0="Out" IN_1="TRUE" OUT_1="TRUE"/>
             <DSP_PARAMETER ID="0" NAME="Gain" DEFAULT="0" D_MIN="-800" D_MAX="120" PRECISION="1" UNIT="dB" DUPLICATE_POLICY="CHANNEL"/>
           </DEFINITION>)XML";

    /** A display holding a DSP module view and a control view, each with a model whose values
        the presets take: the gain module in the schematic of a project device, and a level
        control bound to the world's project module. */
    class PresetsOfSelection : public KControlViewsTest::KControlViewWorld
    {
    protected:
        PresetsOfSelection()
        {
            KcreateCanvasResources();
            KCanvasViews::KregisterConstructors();
            display.setSize (600, 400);
            display.KaddSelectableDisplayListener (&listener);
        }

        ~PresetsOfSelection() override { display.KremoveSelectableDisplayListener (&listener); }

        /** The gain module, made by the factory, in the schematic that holds the world's
            project module, with its gain at -120. */
        KDSPCompilableComponent* addGainModule (KPagesTest::KTestModule& neighbour)
        {
            auto* schematic = dynamic_cast<KSchematicContainer*> (neighbour.KgetParent());
            EXPECT_NE (nullptr, schematic);
            if (schematic == nullptr)
                return nullptr;
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (kGainModule, schematic, nullptr));
            auto* module = dynamic_cast<KDSPCompilableComponent*> (made.get());
            if (module == nullptr)
                return nullptr;
            module->KsetParent (schematic);
            module->KsetNumInputs (1);
            module->KsetNumOutputs (1);
            EXPECT_TRUE (module->KreConstructIOPointsFromDefinition());
            schematic->KaddChild (std::move (made));
            EXPECT_TRUE (module->KsetCurrentValue (kGainKey, juce::var (-120)));
            return module;
        }

        /** A view of that kind of the model, added to the display and selected. */
        template <typename View>
        View* showSelected (KComponent& model)
        {
            auto made = std::make_unique<View> (&model);
            auto* view = made.get();
            view->KsetParent (&display);
            view->KobjectInitialize();
            display.KaddChild (made.release());
            view->KsetDisplayMode (1, true);
            display.KguiComponentMultipleSelectRequestHandler (view);
            return view;
        }

        static juce::var storedValue (KCompilableComponent& module, int preset, juce::uint32 key)
        {
            juce::var value;
            if (auto* stored = module.KgetPreset ((juce::uint16) preset))
                stored->KgetValue (key, value);
            return value;
        }

        KTest::KScopedDefinition gainDefinition { K_LIBRARY_DSP, KTest::KdspModuleDefinition (gainModuleDefinition) };
        // The models outlive the display, which owns the views.
        std::unique_ptr<KControlBaseComponent> level;
        KControlBaseComponent unboundControl;
        KSelectableDisplay display { nullptr };
        KDisplayTest::RecordingDisplayListener listener;
    };
}

TEST_F (PresetsOfSelection, EveryModuleAndControlViewStoresItsValuesInThePreset)
{
    auto* projectModule = KbuildProjectModule();
    auto* gain = addGainModule (*projectModule);
    ASSERT_NE (nullptr, gain);
    level = KmakeControl (KControlViewsTest::kLevel);
    level->KattachToModule (projectModule);
    ASSERT_TRUE (level->KupdateNetworkDSPValue (420));
    const auto levelKey = level->KgetDSPParameterID (0)->KgetParameterAddress();

    showSelected<KGUIDSPModuleComponent> (*gain);
    auto* levelView = showSelected<KControlViewsTest::KTestDialView> (*level);
    project.KsetModifiedWithChildren (false);

    // "Save Module Parameters to Preset" slot 5 on the control view: the display stores the
    // values of both selected views.
    levelView->KperformPopupAction (KGUIControlComponent::kPopupFirstPreset + 5);
    EXPECT_EQ (-120, (int) storedValue (*gain, 5, kGainKey)) << "the module's whole value set";
    EXPECT_EQ (420, (int) storedValue (*projectModule, 5, levelKey)) << "the control's parameter";
    EXPECT_TRUE (project.KisModified());
    EXPECT_TRUE (listener.calls.contains ("content"));

    // Values changed later do not reach the stored preset; a second store takes them.
    ASSERT_TRUE (gain->KsetCurrentValue (kGainKey, juce::var (-60)));
    ASSERT_TRUE (level->KupdateNetworkDSPValue (300));
    EXPECT_EQ (-120, (int) storedValue (*gain, 5, kGainKey));
    display.KguiCopyValueToPresetRequestHandler (6);
    EXPECT_EQ (-60, (int) storedValue (*gain, 6, kGainKey));
    EXPECT_EQ (300, (int) storedValue (*projectModule, 6, levelKey));

    // "Remove from Current Preset": the module loses its preset, the control its key (and the
    // preset, left empty, goes with it).
    listener.calls.clear();
    display.KguiRemovePresetRequestHandler (5);
    EXPECT_FALSE (gain->KhasPreset (5));
    EXPECT_FALSE (projectModule->KhasPreset (5));
    EXPECT_TRUE (gain->KhasPreset (6)) << "other presets stay";
    EXPECT_TRUE (projectModule->KhasPresetValue (6, levelKey));
    EXPECT_EQ (juce::StringArray ({ "content" }), listener.calls);
}

TEST_F (PresetsOfSelection, StoringFromTheModuleMenuMarksTheProjectModified)
{
    auto* projectModule = KbuildProjectModule();
    auto* gain = addGainModule (*projectModule);
    ASSERT_NE (nullptr, gain);
    auto* gainView = showSelected<KGUIDSPModuleComponent> (*gain);
    display.KsetDisplayMode (0);
    project.KsetModifiedWithChildren (false);

    gainView->KperformPopupAction (200 + 7);
    EXPECT_EQ (-120, (int) storedValue (*gain, 7, kGainKey));
    EXPECT_TRUE (project.KisModified()) << "a stored preset is saved with the project";

    project.KsetModifiedWithChildren (false);
    display.KguiRemovePresetRequestHandler (8);
    EXPECT_FALSE (project.KisModified()) << "nothing was there to remove";
    display.KguiRemovePresetRequestHandler (7);
    EXPECT_FALSE (gain->KhasPreset (7));
    EXPECT_TRUE (project.KisModified());
}

TEST_F (PresetsOfSelection, ViewsOfOtherKindsAndViewsWithoutModelsAreSkipped)
{
    auto* projectModule = KbuildProjectModule();
    auto* gain = addGainModule (*projectModule);
    ASSERT_NE (nullptr, gain);
    showSelected<KGUIDSPModuleComponent> (*gain);

    // A module view and a control view whose models are of another kind log and store nothing;
    // the module view beside them still stores its values.
    auto* orphanModuleView = showSelected<KGUIDSPModuleComponent> (unboundControl);
    showSelected<KGUIControlComponent> (*gain);
    ASSERT_NE (nullptr, orphanModuleView);

    display.KguiCopyValueToPresetRequestHandler (3);
    EXPECT_TRUE (gain->KhasPreset (3));
    EXPECT_TRUE (log.Kcontains ("KGUIDSPModuleComponent->KcopyValueToPreset: Invalid data model"));
    EXPECT_TRUE (log.Kcontains ("KGUIControlComponent->KcopyValueToPreset: Invalid data model"));

    display.KguiRemovePresetRequestHandler (3);
    EXPECT_FALSE (gain->KhasPreset (3));
    EXPECT_TRUE (log.Kcontains ("KGUIDSPModuleComponent->KremovePreset: Invalid data model"));
    EXPECT_TRUE (log.Kcontains ("KGUIControlComponent->KremovePreset: Invalid data model"));
}
