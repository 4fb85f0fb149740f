/*
 * Checks what a schematic does when modules are placed, dropped, deleted or revalidated, by
 * comparing verdicts, dialog messages and the resulting model. The shared fixture prepares the
 * process state, a 3000 x 2000 schematic and the view constructors, and a scripted answerer
 * records the dialog requests so that their texts can be read back. In the placement tests the
 * module types are defined and the processor is set first, since modules are then created by type
 * number. Modules enter the schematic either directly, which skips the checks and only builds a
 * starting state, or through the editor, whose decision is under test.
 */
#include "compiler/modules/KDSPModuleComponent.h"
#include "definitions/KDSPModuleDefinition.h"
#include "foundation/KLogger.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUILink.h"
#include "ui/editors/KControlSchematicEditor.h"
#include "ui/editors/KModulePlacement.h"
#include "ui/editors/KSchematicEditor.h"

#include <gtest/gtest.h>

// The processor's limits as the schematic editor enforces them when a module is placed, and
// the fixed-architecture and sampling-rate rules of the schematic.
namespace
{
    // The exclusion lists in the first test spell these numbers out as text, "31" and "30 32", so
    // a changed value must be changed there too.
    constexpr int kLimitedType = 30;
    constexpr int kPartnerType = 31;
    constexpr int kPlainType = 32;

    /** A module type with one audio input and output, with the given attributes and cost rows. */
    juce::String placementDefinition (int id, const juce::String& name, const juce::String& attributes, const juce::String& costs = {})
    {
        // The attributes are pasted right behind a closing quote, so a text that is not empty must
        // begin with a space. The costs are whole child elements and go in after the IO row.
        return "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\" DRAG_TYPE=\"KelvanDSPTreeItem\"" + attributes + ">"
               "<IO G_1_T_0_IN=\"1\" G_1_T_0_IN_0=\"In\" G_2_T_0_OUT=\"1\" G_2_T_0_OUT_0=\"Out\"/>" + costs + "</DEFINITION>";
    }

    // Turns a backslash followed by the letter n into a real line break, so that a message holding
    // the two-character form equals an expected text written with line breaks.
    juce::String withNewlines (const juce::String& text) { return text.replace ("\\n", "\n"); }

    // Members are destroyed in reverse order of declaration: the schematic goes first, then the
    // constructors and definitions, and the core objects and process state last. Keep that order
    // when adding a member.
    class SchematicPlacement : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KScriptedDialogAnswerer answerer;
        // Holds the scoped definitions of the running test; clearing the vector ends their scopes
        // before the end of the test.
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> constructors;
        KSchematicContainer schematic;

        void SetUp() override
        {
            schematic.KobjectInitialize();
            // The placement test depends on this width: a module 200 wide can start at 3000 - 200
            // = 2800 at the latest.
            schematic.KsetContainerSize (3000, 2000);
            KcreateCanvasResources();
            KCanvasViews::KregisterConstructors();
            // The module view kind is not built yet: its connectivity base stands in.
            constructors.push_back (std::make_unique<KTest::KScopedConstructor> ("KGUIDSPModuleComponent", [] (void* extra)
            {
                // A void pointer cannot be cast dynamically, so it first goes back to KBaseObject
                // and from there to KComponent. This requires the caller to pass the object as a
                // KBaseObject pointer. An object that is no KComponent yields a null model.
                auto* model = dynamic_cast<KComponent*> (static_cast<KBaseObject*> (extra));
                return std::make_unique<KGUIModuleConnectivityComponent> (model);
            }));
        }

        // Runs before the members are destroyed, so the modules leave the schematic while their
        // definitions and the core objects still exist.
        void TearDown() override { schematic.KremoveAllChildren(); }

        void define (int id, const juce::String& name, const juce::String& attributes, const juce::String& costs = {})
        {
            auto text = placementDefinition (id, name, attributes, costs);
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text.toRawUTF8())));
        }

        /** A new module of the type, 200 x 100 at (x, y), not yet placed. */
        std::unique_ptr<KDSPModuleComponent> make (int id, int x = 100, int y = 100)
        {
            // The schematic is passed to the factory, but the module does not become its child
            // here; the caller owns it until it is placed.
            auto module = KObjectFactory::KcreateObjectAs<KDSPModuleComponent> (id, &schematic, nullptr);
            // ASSERT_NE cannot be used in a function that returns a value, so a failed creation is
            // recorded here and the null pointer is returned for the caller to handle.
            EXPECT_NE (nullptr, module);
            if (module != nullptr)
            {
                // One input and one output, matching the IO row of the definition text.
                module->KsetNumInputs (1);
                module->KsetNumOutputs (1);
                module->KsetComponentSizeAndPosition (x, y, 200, 100);
            }
            return module;
        }

        // Skips both the placement check and the editor, so a test can build states that the
        // editor would refuse. The returned pointer is for looking only and ends with the removal
        // of the children.
        KDSPModuleComponent* placeDirectly (int id, int x = 100, int y = 100)
        {
            auto module = make (id, x, y);
            if (module == nullptr)
                return nullptr;
            // Builds the connection points from the definition's IO row; the link test later joins
            // point 0 of one module to point 0 of another.
            module->KreConstructIOPointsFromDefinition();
            auto* raw = module.release();
            schematic.KaddChild (raw);
            return raw;
        }

        // Reaches the definition through a throwaway module that is never added as a child, so
        // asking for it does not raise the number of placed modules.
        const KDSPModuleDefinition& definitionOf (int id)
        {
            auto module = make (id);
            return *dynamic_cast<KDSPModuleDefinition*> (module->KgetDefinition());
        }

        // Lists the texts in the order of the requests, so the last entry is the most recent
        // dialog.
        juce::StringArray messages() const
        {
            juce::StringArray texts;
            for (const auto& request : answerer.KgetRequests())
                texts.add (request.message);
            return texts;
        }
    };
}

TEST_F (SchematicPlacement, ChecksDecideByProcessorRateCountAndExclusions)
{
    // One row sets up processor, rate and modules already placed, then gives the expected verdict.
    // An empty message means that no message at all may appear.
    struct Case
    {
        const char* name;
        juce::String attributes;
        juce::String costs;
        int dspType;
        int cores;
        int samplingRate;
        int alreadyPlaced;
        bool partnerPlaced;
        KModulePlacement::KVerdict verdict;
        juce::String message;
    };

    // Ends the messages of the two verdicts that still place the module; the refusals end without
    // it.
    const juce::String stillPlaced = "\n\nWill still place the module in the design.\nBut may not be able to bring this design ONLINE for this device.";
    // The maximum is the smaller of TOTAL_LIMIT and PER_CORE_LIMIT times the cores. With 2 per
    // core on 2 cores the product is 4, so a fixed 2 wins; with 1 per core on 3 cores and no fixed
    // limit it is 3. A fixed 2 alone stays 2 even on 4 cores. With dspType 0 the PEMBRA row gives
    // nothing, so the maximum is 0 and even the first module is refused.
    const Case cases[] = {
        { "unsupported processor", " SUPPORTED_PROCESSOR=\"(SHARC)\"", {}, 1, 1, 0, 0, false, KModulePlacement::KVerdict::placeUnsupported,
          "DSP module type \"LIMITED\" is not supported by device model \"DM-1\"" + stillPlaced },
        { "excluded sampling rate", " EXCLUDED_SAMPLING_RATE=\"1\"", {}, 1, 1, 1, 0, false, KModulePlacement::KVerdict::placeUnsupportedRate,
          "DSP module type \"LIMITED\" is not supported for device sampling rate : 96KHz" + stillPlaced },
        { "fixed maximum 2 without a processor limit", " LIMITED_OBJ=\"TRUE\" TOTAL_LIMIT=\"2\"", {}, 1, 4, 0, 2, false,
          KModulePlacement::KVerdict::refuseMaximum, "DSP module type \"LIMITED\" has reached the maximum: 2 for this design." },
        { "second of fixed maximum 2", " LIMITED_OBJ=\"TRUE\" TOTAL_LIMIT=\"2\"", {}, 1, 4, 0, 1, false, KModulePlacement::KVerdict::place, {} },
        { "product 4 and fixed 2", " LIMITED_OBJ=\"TRUE\" TOTAL_LIMIT=\"2\"", "<DSP_PEMBRA_MIPS PER_CORE_LIMIT=\"2\"/>", 1, 2, 0, 2, false,
          KModulePlacement::KVerdict::refuseMaximum, "DSP module type \"LIMITED\" has reached the maximum: 2 for this design." },
        { "product 3 without a fixed maximum", " LIMITED_OBJ=\"TRUE\"", "<DSP_PEMBRA_MIPS PER_CORE_LIMIT=\"1\"/>", 1, 3, 0, 3, false,
          KModulePlacement::KVerdict::refuseMaximum, "DSP module type \"LIMITED\" has reached the maximum: 3 for this design." },
        { "the other family's limit does not count", " LIMITED_OBJ=\"TRUE\"", "<DSP_PEMBRA_MIPS PER_CORE_LIMIT=\"1\"/>", 0, 3, 0, 0, false,
          KModulePlacement::KVerdict::refuseMaximum, "DSP module type \"LIMITED\" has reached the maximum: 0 for this design." },
        { "its own exclusion list names a placed type", " EXCLUSIVE_MOD_ID=\"31\"", {}, 1, 1, 0, 0, true,
          KModulePlacement::KVerdict::refuseCoexistence,
          "DSP module type \"LIMITED\" cannot co-exists with module type \"PARTNER\" for this design." },
        { "unsupported and refused shows both", " SUPPORTED_PROCESSOR=\"(SHARC)\" LIMITED_OBJ=\"TRUE\" TOTAL_LIMIT=\"1\"", {}, 1, 1, 0, 1, false,
          KModulePlacement::KVerdict::refuseMaximum, "DSP module type \"LIMITED\" has reached the maximum: 1 for this design." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Ends the scopes of the previous row, because the same two type numbers are defined again
        // with this row's attributes.
        definitions.clear();
        define (kLimitedType, "LIMITED", c.attributes, c.costs);
        // The partner names the limited type in its own list: that never refuses the limited one.
        define (kPartnerType, "PARTNER", " EXCLUSIVE_MOD_ID=\"30 32\"");
        // Starts the count of placed modules at zero again, since all rows share one schematic.
        schematic.KremoveAllChildren();
        schematic.KsetDSPDeviceType (c.dspType, (juce::uint32) c.cores);
        schematic.KsetSamplingRate (c.samplingRate);
        // Modules are 100 high, so steps of 150 put them at y 100, 250 and 400 without overlap.
        for (int i = 0; i < c.alreadyPlaced; ++i)
            placeDirectly (kLimitedType, 100, 100 + 150 * i);
        if (c.partnerPlaced)
            placeDirectly (kPartnerType, 600, 100);

        // Asks about one more module than is placed: with a maximum of 2, one placed module still
        // allows another, while two lead to a refusal.
        const auto result = KModulePlacement::KcheckModule (definitionOf (kLimitedType), kLimitedType, schematic, "DM-1", "ADAU");
        EXPECT_EQ ((int) c.verdict, (int) result.verdict);
        // Only the last message is compared, so a refusal may have other messages before it. With
        // no messages the index is -1, for which a StringArray returns an empty string, and the
        // comparison fails without a crash.
        if (c.message.isEmpty())
            EXPECT_TRUE (result.messages.isEmpty());
        else
            EXPECT_EQ (c.message, withNewlines (result.messages[result.messages.size() - 1]));
    }
}

TEST_F (SchematicPlacement, EditorPlacesMarksOrRefusesAndMovesModulesInside)
{
    // Unsupported and limited at once, so the same type shows the marked placement twice and then
    // the refusal.
    define (kLimitedType, "LIMITED", " SUPPORTED_PROCESSOR=\"(SHARC)\" LIMITED_OBJ=\"TRUE\" TOTAL_LIMIT=\"2\"");
    define (kPlainType, "PLAIN", {});
    schematic.KsetDSPDeviceType (1, 1);
    KSchematicEditor editor (&schematic);
    editor.KsetDeviceModel ("DM-1", "ADAU");

    // Unsupported: placed with its mark, and the message shown.
    auto first = make (kLimitedType);
    // Keeps the address for the later checks, because release leaves the unique_ptr empty.
    auto* firstModule = first.get();
    // True means that the editor has taken the module over, hence release here. On a refusal the
    // caller still owns it, so the third module is passed with get.
    EXPECT_TRUE (editor.KdropOrPasteComponentToContainer (first.release()));
    EXPECT_FALSE (firstModule->KisValid());
    EXPECT_EQ (1, (int) answerer.KgetRequests().size());
    auto second = make (kLimitedType);
    EXPECT_TRUE (editor.KdropOrPasteComponentToContainer (second.release()));
    // The third reaches the maximum: refused, left to the caller.
    auto third = make (kLimitedType);
    EXPECT_FALSE (editor.KdropOrPasteComponentToContainer (third.get()));
    EXPECT_EQ (2, schematic.KgetNumChildren());
    EXPECT_TRUE (messages()[messages().size() - 1].contains ("has reached the maximum: "));

    // A module 200 wide that would stick out of the 3000-wide page ends at 2800, on the grid.
    auto plain = make (kPlainType, 2950, 137);
    auto* plainModule = plain.get();
    EXPECT_TRUE (editor.KdropOrPasteComponentToContainer (plain.release()));
    EXPECT_EQ (2800, plainModule->KgetX());
    // The grid step is 10 and positions are rounded down, not to the nearest line: 137 becomes
    // 130, not 140.
    EXPECT_EQ (130, plainModule->KgetY());
    EXPECT_TRUE (plainModule->KisValid());
}

TEST_F (SchematicPlacement, PaletteDropSnapsToTheGridAndSelectsTheModule)
{
    define (kPlainType, "PLAIN", {});
    schematic.KsetDSPDeviceType (1, 1);
    KSchematicEditor editor (&schematic);
    editor.setSize (3000, 2000);
    editor.KinstantiateContainerGUIComponent();

    auto* definition = KDefinitionLibraryManager::KgetInstance().KgetDefinitionByName ("PLAIN");
    ASSERT_NE (nullptr, definition);
    // The var holds a counted reference to the new object, so nothing has to delete it by hand.
    const juce::var description (new KDragAndDropData (KBaseEditor::kDragKindModule, definition));
    // The drop point 137, 58 lies off the grid and must end as 130, 50.
    const juce::DragAndDropTarget::SourceDetails details (description, &editor, { 137, 58 });
    EXPECT_TRUE (editor.isInterestedInDragSource (details));
    editor.itemDropped (details);

    ASSERT_EQ (1, schematic.KgetNumChildren());
    auto* module = dynamic_cast<KDSPModuleComponent*> (schematic.KgetChild (0));
    ASSERT_NE (nullptr, module);
    EXPECT_EQ (130, module->KgetX());
    EXPECT_EQ (50, module->KgetY());
    EXPECT_EQ ("PLAIN", module->KgetName());
    ASSERT_EQ (1, editor.KgetSelectedComponents().size());
    // The selection holds views, so the module is compared with the model behind the view.
    EXPECT_EQ (module, editor.KgetSelectedComponents()[0]->KgetDataModel());

    // Another kind, or outside edit mode, is not taken.
    const juce::var other (new KDragAndDropData (KBaseEditor::kDragKindControlBlock, definition));
    EXPECT_FALSE (editor.isInterestedInDragSource ({ other, &editor, { 0, 0 } }));
    editor.KsetEditMode (false);
    EXPECT_FALSE (editor.isInterestedInDragSource (details));
    // The drop is sent although interest was just denied, because itemDropped must itself leave
    // the schematic alone outside edit mode.
    editor.itemDropped (details);
    EXPECT_EQ (1, schematic.KgetNumChildren());
}

TEST_F (SchematicPlacement, FixedArchitectureRefusesModulesButLetsLinksGo)
{
    // Held in a variable so that the model's scope lasts for the whole test; the editor finds it
    // by the name FIXED_DSP set below.
    auto model = KTest::KscopedPembraModel (701017, "FIXED_DSP", " FIXED_ARCHI=\"TRUE\"");
    define (kPlainType, "PLAIN", {});
    schematic.KsetDSPDeviceType (1, 1);
    // Placed directly, since the editor refuses modules for this model.
    auto* a = placeDirectly (kPlainType, 100, 100);
    auto* b = placeDirectly (kPlainType, 500, 100);
    ASSERT_NE (nullptr, KTest::KconnectPoints (*a, 0, *b, 0));

    KSchematicEditor editor (&schematic);
    editor.setSize (3000, 2000);
    editor.KsetDeviceModel ("FIXED_DSP", "ADAU");
    // Comes after the modules and their link are in the schematic, because the test then looks for
    // the views of both.
    editor.KinstantiateContainerGUIComponent();
    const juce::String message = "This device is a fixed architecture device, you cannot add/delete modules into/from the design.";

    auto extra = make (kPlainType);
    EXPECT_FALSE (editor.KdropOrPasteComponentToContainer (extra.get()));
    EXPECT_EQ (juce::StringArray { message }, messages());

    // A module in the selection: nothing is deleted.
    KGUIConnectivityComponent* viewOfA = nullptr;
    // Finds the view by its model instead of by position, so the test does not depend on the order
    // of the editor's children.
    for (int i = 0; i < editor.KgetNumChildren(); ++i)
        if (auto* view = dynamic_cast<KGUIConnectivityComponent*> (editor.KgetChild (i)); view != nullptr && view->KgetDataModel() == a)
            viewOfA = view;
    ASSERT_NE (nullptr, viewOfA);
    auto* link = viewOfA->KgetOutputPointView (0)->KgetOutputLinks().front();
    // Selects the link and then the module as well. The mixed selection must be refused as a
    // whole: the link stays too, and the message count goes from 1 to 2.
    editor.KguiLinkMultipleSelectRequestHandler (link);
    editor.KguiComponentMultipleSelectRequestHandler (viewOfA);
    editor.KguiComponentDeleteRequestHandler();
    EXPECT_EQ (2, schematic.KgetNumChildren());
    EXPECT_EQ (1, a->KgetOutputPoint (0)->KgetNumOutputLinks());
    EXPECT_EQ (2, messages().size());

    // Links alone go.
    editor.KclearAllSelection();
    editor.KguiLinkMultipleSelectRequestHandler (link);
    editor.KguiComponentDeleteRequestHandler();
    EXPECT_EQ (0, a->KgetOutputPoint (0)->KgetNumOutputLinks());
    EXPECT_EQ (2, schematic.KgetNumChildren());
    // Still 2, so deleting a link alone shows no message.
    EXPECT_EQ (2, messages().size());
}

TEST_F (SchematicPlacement, SamplingRateChangeRevalidatesTheModules)
{
    define (kLimitedType, "LIMITED", " EXCLUDED_SAMPLING_RATE=\"1\"");
    schematic.KsetDSPDeviceType (1, 1);
    // The module is placed at rate 0, which its definition allows, so only the later change can
    // make it invalid.
    schematic.KsetSamplingRate (0);
    auto* module = placeDirectly (kLimitedType);
    KSchematicEditor editor (&schematic);
    editor.KsetDeviceModel ("DM-1", "ADAU");
    // Queued before the change, because setting the property opens a dialog that needs an answer.
    // With this answer the change goes through.
    answerer.KaddAnswer (0);

    // Property value 2 is stored as rate 1, the very rate that LIMITED excludes. The module stays
    // in the schematic and only loses its valid state.
    EXPECT_TRUE (editor.KsetPropertyData (KSchematicEditor::kSamplingRateProperty, 2));
    EXPECT_EQ (1, schematic.KgetSamplingRate());
    EXPECT_FALSE (module->KisValid());
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    EXPECT_EQ (KDialogKind::warningOkCancel, answerer.KgetRequests()[0].kind);
}

TEST_F (SchematicPlacement, ControlBlockKindFollowsTheParameterAndTheRange)
{
    struct Case { int parameterKind, valueType, maximum, minimum, objectID; };
    // A range from minimum to minimum + 1 gives a binary or logic block, so 1 to 2 counts just
    // like 0 to 1. Within it, parameter kind 1 with value type 4 gives the binary block and the
    // other listed pairs give the logic one. A range of 0 to 10, or the empty 0 to 0, gives the
    // numeric block.
    const Case cases[] = {
        { 1, 4, 1, 0, KControlSchematicEditor::kBinaryIOBlock },
        { 1, 2, 1, 0, KControlSchematicEditor::kLogicIOBlock },
        { 3, 4, 1, 0, KControlSchematicEditor::kLogicIOBlock },
        { 1, 2, 10, 0, KControlSchematicEditor::kNumericIOBlock },
        { 1, 2, 0, 0, KControlSchematicEditor::kNumericIOBlock },
        { 2, 2, 2, 1, KControlSchematicEditor::kLogicIOBlock },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.objectID, KControlSchematicEditor::KgetIOBlockObjectID (c.parameterKind, c.valueType, c.maximum, c.minimum))
            << c.parameterKind << " " << c.valueType << " " << c.maximum << " " << c.minimum;
}

TEST_F (SchematicPlacement, AModelWithFixedModulesEmptiesThePaletteAndOthersOnlyStoreTheTexts)
{
    auto fixed = KTest::KscopedPembraModel (701018, "FIXED_MODS_DSP", " FIXED_MODS=\"TRUE\"");
    auto free = KTest::KscopedPembraModel (701019, "FREE_DSP", {});
    const int shownMode = schematic.KgetContainerKind();
    // The last case expects 0, so a start at 0 would prove nothing.
    ASSERT_NE (0, shownMode);

    struct Case { const char* model; int modeAfter; };
    // The order matters: all cases share one schematic, and the model with fixed modules leaves
    // its kind at 0, so the cases that expect the starting kind have to run first.
    for (const auto& c : { Case { "NO_SUCH_MODEL", shownMode }, Case { "FREE_DSP", shownMode }, Case { "FIXED_MODS_DSP", 0 } })
    {
        SCOPED_TRACE (c.model);
        KSchematicEditor editor (&schematic);
        editor.KsetDeviceModel (c.model, "ADAU");
        EXPECT_EQ (c.modeAfter, schematic.KgetContainerKind());
    }
}
