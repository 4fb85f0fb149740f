/*
 * Checks what module views on the canvas offer and do: their popup menus, preset actions,
 * parameter copy and paste, coefficient loading, export and import, and their appearance. The
 * fixture registers small module definitions, builds models in a schematic under a real project
 * and shows views in an editor that records requests instead of performing them. Menus are turned
 * into text lines and compared by item ID, while a scripted answerer replies to dialogs and keeps
 * what was asked. Answers must be queued before the action that needs them, and views must go
 * before the models they point to.
 */
#include "compiler/modules/KAWDSPModuleComponent.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "compiler/modules/KDSPIOModuleComponent.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KObjectDefinition.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "model/KNamedComponent.h"
#include "model/modules/KModuleParamCopyBuffer.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "project/KUndoableContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/tests/KMenuLines.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KGUIModuleComponents.h"
#include "ui/canvas/KGUIPhysicalIOCardComponents.h"
#include "ui/dialogs/KConsoleNewPresetDialog.h"
#include "ui/editors/KBaseEditor.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int kExportableModule = 21; // one audio input and output per channel; export supported
    constexpr int kNoPresetModule = 22;   // the same without presets
    constexpr int kCoefficientFIR = 66;   // loadable coefficients; 1, 3 or 13 bands

    // The IDs must match the three constants above. The texts are registered by the fixture's
    // constructor, before add() creates a module from them.
    const char* const moduleDefinitions[] = {
        R"XML(<DEFINITION ID="21" NAME="GAIN___0" DESC="Gain" DRAG_TYPE="KelvanDSPTreeItem" SUPPORT_EXPORT_CONFIG="TRUE">
             <IO G_1_T_0_IN="1" G_1_T_0_IN_0="In" G_2_T_0_OUT="1" G_2_T_0_OUT_0="Out" IN_1="TRUE" IN_2="TRUE" OUT_1="TRUE" OUT_2="TRUE"/>
             <DSP_PARAMETER ID="0" NAME="Gain" DEFAULT="0" D_MIN="-800" D_MAX="120" PRECISION="1" UNIT="dB" DUPLICATE_POLICY="CHANNEL"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="22" NAME="METER__0" DESC="Meter" DRAG_TYPE="KelvanDSPTreeItem" NO_PRESET="TRUE">
             <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_1="TRUE" OUT_1="TRUE"/>
             <DSP_PARAMETER ID="0" NAME="Hold" DEFAULT="0" D_MIN="0" D_MAX="1" DUPLICATE_POLICY="MODULE"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="66" NAME="FIRLOAD0" DESC="FIR Filter (loaded)" DRAG_TYPE="KelvanDSPTreeItem" IS_MULTI_FREQUENCY="TRUE">
             <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_1="TRUE"/>
             <DSP_FREQUENCY FRQ_1="TRUE" FRQ_3="TRUE" FRQ_13="TRUE"/>
             <DSP_PARAMETER ID="6" NAME="Coefficients" VT="4" DUPLICATE_POLICY="MODULE"/>
           </DEFINITION>)XML",
    };

    /** An editor that records the requests the module views send it and keeps the selection
        of the real display. */
    class RecordingEditor : public KBaseEditor
    {
    public:
        // These overrides replace the real editor's handlers. The selection handlers are not among
        // them, so selecting still works as in KBaseEditor.
        void KguiCopyValueToPresetRequestHandler (int n) override { calls.add ("copyToPreset " + juce::String (n)); }
        void KguiRemovePresetRequestHandler (int n) override { calls.add ("removePreset " + juce::String (n)); }
        void KguiComponentStateQueryHandler (KGUIComponent*, bool& answer) override
        {
            // Stands in for the editor's knowledge of whether a parameter editor is open; a test
            // sets it before the view asks.
            answer = editorOpen;
            calls.add ("stateQuery");
        }
        void KguiComponentDoubleClickRequestHandler (KGUIComponent*) override { calls.add ("doubleClick"); }
        void KguiComponentActionRequestHandler (KGUIComponent*) override { calls.add ("action"); }
        void KguiComponentDeleteRequestHandler() override { calls.add ("delete"); }
        void KguiComponentCopyRequestHandler() override { calls.add ("copy"); }

        juce::StringArray calls;
        bool editorOpen = false;
    };

    // Leaves the texts out, so expectations rest on IDs and states and not on localized wording.
    juce::StringArray describe (const juce::PopupMenu& menu) { return KTest::KdescribeMenu (menu); }

    // Finds an item by its ID in the menu or a submenu and returns its line without indent, for
    // example "80 off"; "absent" when there is none.
    juce::String itemState (const juce::PopupMenu& menu, int id)
    {
        // The part before the first space is compared as a whole, so "  201 ticked" matches 201,
        // while 20 does not match it.
        for (const auto& line : describe (menu))
            if (line.trim().upToFirstOccurrenceOf (" ", false, false) == juce::String (id))
                return line.trim();
        return "absent";
    }

    // Supplies the project, editor and dialog answers that the tests share, with helpers to make
    // models and show them.
    class ModuleViews : public ::testing::Test
    {
    protected:
        // Resources and view constructors come first, then the definitions that modules are built
        // from; the schematic is set up last and hung under the project whose presets the tests
        // use.
        ModuleViews()
        {
            KcreateCanvasResources();
            KCanvasViews::KregisterConstructors();
            for (const char* text : moduleDefinitions)
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text)));
            schematic.KobjectInitialize();
            schematic.KsetParent (&project);
        }

        // Views hold pointers to their models, so they go first; the schematic is emptied after
        // that and finally taken out of the project.
        ~ModuleViews() override
        {
            // Every view detaches its owned views while all the others are still alive, since
            // links and points can refer to views across modules; deletion follows in a second
            // step.
            for (auto& view : views)
                view->KremoveOwnedViews();
            views.clear();
            schematic.KremoveAllChildren();
            schematic.KsetParent (nullptr);
        }

        // Creates a module from its definition and puts it into the schematic. Returns null, with
        // a failed expectation, when the object is not a compilable DSP module.
        KDSPCompilableComponent* add (int objectID, int inputs = 1, int outputs = 1)
        {
            // Held by a unique_ptr until the type is confirmed, so an object of the wrong type is
            // deleted on the early return.
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (objectID, &schematic, nullptr));
            auto* module = dynamic_cast<KDSPCompilableComponent*> (made.get());
            EXPECT_NE (nullptr, module);
            if (module == nullptr)
                return nullptr;
            // Ownership is given up here, just before the module is handed to the schematic;
            // callers get a plain pointer they must not delete.
            made.release();
            module->KsetNumInputs (inputs);
            module->KsetNumOutputs (outputs);
            // The counts have to be set by now, because the I/O points are built from them
            // together with the definition.
            EXPECT_TRUE (module->KreConstructIOPointsFromDefinition());
            schematic.KaddChild (module);
            module->KsetOwnerComponent (&schematic);
            return module;
        }

        // Wraps a model in a view of the requested kind, displays it in the editor in editable
        // design mode and keeps it in views until the test or the fixture removes it.
        template <typename View = KGUIDSPModuleComponent>
        View* show (KComponent* model, bool select = true)
        {
            auto view = std::make_unique<View> (model);
            auto* shown = view.get();
            view->KsetParent (&editor);
            view->KobjectInitialize();
            view->KaddGUIComponentListener (&editor);
            editor.addAndMakeVisible (*view);
            view->KsetDisplayMode (0, true);
            view->KaddToDisplay();
            // This adds to the selection and does not replace it, so showing two views this way
            // leaves two selected. Tests that need a single selection pass false or show one view.
            if (select)
                editor.KguiComponentMultipleSelectRequestHandler (shown);
            // Moving the unique_ptr leaves the view itself where it is, so the returned pointer
            // stays valid until the entry is removed from views.
            views.push_back (std::move (view));
            return shown;
        }

        // Builds a fresh menu on every call, so a test sees the state of the moment and not that
        // of an earlier menu.
        static juce::PopupMenu menuOf (KGUIComponent& view)
        {
            juce::PopupMenu menu;
            EXPECT_TRUE (view.KfillPopupMenu (menu));
            return menu;
        }

        // IDs count from 0, and preset 4 is named "P4". A failed ASSERT ends this helper but not
        // the test that called it.
        void namePresets (std::initializer_list<int> ids)
        {
            for (int id : ids)
                ASSERT_TRUE (presets().KaddProjectPresetData ((juce::uint16) id, "P" + juce::String (id), true));
        }

        KProjectPresetContainer& presets() { return *project.KgetProjectPresetContainer(); }

        // Empty when nothing has been asked, so a comparison with an expected message fails
        // cleanly and back() is not called on an empty list.
        juce::String lastMessage() const
        {
            const auto& requests = answerer.KgetRequests();
            return requests.empty() ? juce::String() : requests.back().message;
        }

        // Declared first and therefore destroyed last, after the project, schematic and editor
        // that may still change process state.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KScopedCoreObjects coreObjects;
        KTest::KScopedEmptyCopyBuffer emptyCopyBuffer;
        // A definition stays registered as long as its entry lives, so these are declared ahead of
        // the project and schematic and outlast the modules.
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KScriptedDialogAnswerer answerer;
        KProjectContainer project;
        KUndoableContainer schematic;
        RecordingEditor editor;
        std::vector<std::unique_ptr<KGUIConnectivityComponent>> views;
    };
}

TEST_F (ModuleViews, PresetSubmenuOffersNamedPresetsAndANewOneWhileANumberIsFree)
{
    auto* module = add (kExportableModule);
    auto* view = show (module);

    namePresets ({ 0, 1, 4 });
    // Storing values in preset 1 is what gives item 201 its tick; presets 0 and 4 are named but
    // hold nothing for this module.
    ASSERT_TRUE (module->KsetCurrentValueToPreset (1));
    const auto lines = describe (menuOf (*view));
    // (The menu drops a separator that would come first.)
    const juce::StringArray expectedStart { "sub", "  200", "  201 ticked", "  204", "  -", "  401", "80 off", "-" };
    // Compares the beginning only. Should the menu be shorter, the index yields an empty string
    // and the expectation fails.
    for (int i = 0; i < expectedStart.size(); ++i)
        EXPECT_EQ (expectedStart[i], lines[i]) << i;

    // The names of the three presets, numbered from 1.
    juce::PopupMenu menu = menuOf (*view);
    // The second argument makes the iterator enter submenus, which is where item 204 is.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID == 204)
        {
            // Item 204 is preset ID 4, shown to the user as number 5 because displayed numbers
            // start at 1.
            EXPECT_EQ ("(5) - P4", it.getItem().text);
        }

    // Every number of a 70-preset module named: 70 items and no new preset.
    for (int id = 0; id < 70; ++id)
        if (id != 0 && id != 1 && id != 4)
            namePresets ({ id });
    const auto full = describe (menuOf (*view));
    int presetItems = 0;
    // Preset items are the indented lines with IDs from 200 to 399. getIntValue() reads the
    // leading digits, so "201 ticked" counts as 201 and the new-preset item 401 stays out.
    for (const auto& line : full)
        presetItems += line.startsWith ("  ") && line.trim().getIntValue() >= 200 && line.trim().getIntValue() < 400 ? 1 : 0;
    // IDs 0 to 69 become items 200 to 269. With no number left, the new-preset item and the
    // separator above it disappear together.
    EXPECT_EQ (70, presetItems);
    EXPECT_FALSE (full.contains ("  401"));
    EXPECT_FALSE (full.contains ("  -"));

    // A module of another processor family offers up to 200 numbers, and no 3rd-party item.
    module->KsetDSPType (1);
    // The type was changed on the model, so the view has to read it again before its menu can
    // follow.
    view->KobtainDataFromModel();
    const auto wide = describe (menuOf (*view));
    EXPECT_TRUE (wide.contains ("  401"));
    EXPECT_FALSE (wide.contains ("81 off"));
    // Number 150 lies beyond the 70 of the first family; it appears as item 200 + 150 = 350.
    namePresets ({ 150 });
    EXPECT_TRUE (describe (menuOf (*view)).contains ("  350"));
}

TEST_F (ModuleViews, RemoveFromCurrentPresetNeedsACurrentPresetTheModuleHoldsValuesFor)
{
    auto* module = add (kExportableModule);
    auto* view = show (module);
    namePresets ({ 2 });

    // current is the project's last preset and holds says whether the module has values stored for
    // preset 2.
    struct Case { int current; bool holds; const char* expected; };
    // 1000 acts as "no current preset". The first row shows that stored values alone are not
    // enough, the second that a current preset alone is not enough either.
    const Case cases[] = {
        { 1000, true, "80 off" },
        { 2, false, "80 off" },
        { 2, true, "80" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.current);
        presets().KsetLastOfflinePreset ((juce::uint16) c.current);
        // Cleared in every round, so that values stored by an earlier case cannot enable the item
        // in a later one.
        module->KclearPresetSlot (2);
        if (c.holds)
        {
            ASSERT_TRUE (module->KsetCurrentValueToPreset (2));
        }
        EXPECT_EQ (juce::String (c.expected), itemState (menuOf (*view), 80));
    }

    // The last case left preset 2 current and filled, so the action has something to remove.
    view->KperformPopupAction (80);
    EXPECT_EQ ("removePreset 2", editor.calls.joinIntoString ("|"));
    presets().KsetLastOfflinePreset (1000);
    // Calls the action directly, past the disabled menu item, to show that the action makes the
    // same check itself.
    view->KperformPopupAction (80);
    EXPECT_EQ (1, editor.calls.size()) << "no current preset, no request";
}

TEST_F (ModuleViews, ModuleWithoutPresetsShowsTheOtherItemsOnly)
{
    auto* view = show (add (kNoPresetModule));
    // A named preset exists, so the missing submenu comes from the module's definition and not
    // from an empty project.
    namePresets ({ 0 });
    const auto lines = describe (menuOf (*view));
    EXPECT_FALSE (lines.contains ("sub"));
    EXPECT_EQ ("absent", itemState (menuOf (*view), 80));
    EXPECT_EQ ("81 off", itemState (menuOf (*view), 81)) << "no 3rd-party entries";
    // Presence is all that counts here; the items may be enabled or off.
    for (int id : { 82, 83, 84, 41, 40, 42, 43 })
        EXPECT_NE ("absent", itemState (menuOf (*view), id)) << id;
    EXPECT_EQ ("absent", itemState (menuOf (*view), 85)) << "no export support";
}

TEST_F (ModuleViews, ParameterItemsNeedASingleSelectionAndExportSupport)
{
    auto* first = show (add (kExportableModule));
    ASSERT_TRUE (first->KgetDataModel() != nullptr);

    // A bare ID as the whole line means the item is there, enabled and not ticked.
    for (int id : { 82, 84, 85, 86 })
        EXPECT_EQ (juce::String (id), itemState (menuOf (*first), id));
    EXPECT_EQ ("83 off", itemState (menuOf (*first), 83)) << "empty copy buffer";

    // Shown with the default selection, so it joins the first view and makes two selected.
    show (add (kExportableModule));
    for (int id : { 82, 83, 84, 85, 86 })
        EXPECT_EQ (juce::String (id) + " off", itemState (menuOf (*first), id)) << "two selected";
}

TEST_F (ModuleViews, PasteNeedsValuesFromAModuleOfTheSameShape)
{
    auto* source = add (kExportableModule, 2, 2);
    auto* sameShape = add (kExportableModule, 2, 2);
    // One input where the source has two, which is enough to make the shapes differ.
    auto* otherShape = add (kExportableModule, 1, 2);
    // None is selected on showing, so the select requests below can make one view at a time the
    // single selection.
    auto* sourceView = show (source, false);
    auto* sameView = show (sameShape, false);
    auto* otherView = show (otherShape, false);

    // 55 differs from the default of 0, so the value found after pasting must have come from the
    // source.
    ASSERT_TRUE (source->KsetCurrentValue (0, juce::var (55)));
    editor.KguiComponentSelectRequestHandler (sourceView);
    sourceView->KperformPopupAction (82);
    // Copying runs without a question or message.
    EXPECT_TRUE (answerer.KgetRequests().empty());

    editor.KguiComponentSelectRequestHandler (sameView);
    EXPECT_EQ ("83", itemState (menuOf (*sameView), 83));
    sameView->KperformPopupAction (83);
    juce::var pasted;
    ASSERT_TRUE (sameShape->KgetCurrentValue (0, pasted));
    EXPECT_EQ (55, (int) pasted);

    editor.KguiComponentSelectRequestHandler (otherView);
    EXPECT_EQ ("83 off", itemState (menuOf (*otherView), 83));
    // The item is off, but the action is called anyway: it has to refuse by itself and say why.
    otherView->KperformPopupAction (83);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (162), lastMessage());
}

TEST_F (ModuleViews, LiveModeAndViewKindsDecideTheEditItems)
{
    auto* dsp = show (add (kExportableModule));
    // Mode 1 is live operation, in which a design menu has nothing to offer; the second argument
    // says whether the view may be edited.
    dsp->KsetDisplayMode (1, true);
    EXPECT_TRUE (describe (menuOf (*dsp)).isEmpty());

    dsp->KsetDisplayMode (0, false);
    EXPECT_EQ ("absent", itemState (menuOf (*dsp), 41)) << "not editable";

    // The same model in an I/O view: the items are still there but disabled, so the kind of view
    // decides and not the module.
    auto* io = show<KGUIDSPIOModuleComponent> (add (kExportableModule));
    EXPECT_EQ ("41 off", itemState (menuOf (*io), 41));
    EXPECT_EQ ("40 off", itemState (menuOf (*io), 40));

    std::unique_ptr<KBaseObject> logic (KBaseObject::KcreateObject (800000, nullptr, nullptr));
    auto* logicModel = dynamic_cast<KComponent*> (logic.get());
    if (logicModel != nullptr)
    {
        auto* ctlIO = show<KGUICTLIOModuleComponent> (logicModel, false);
        // Compares the complete menu: this kind of view offers these two items and none of the DSP
        // ones.
        EXPECT_EQ (juce::StringArray ({ "41 off", "40" }), describe (menuOf (*ctlIO)));
        ctlIO->KsetDisplayMode (0, false);
        EXPECT_TRUE (describe (menuOf (*ctlIO)).isEmpty());
        // The empty menu does not block the action; a call with ID 40 still sends the delete
        // request on.
        ctlIO->KperformPopupAction (40);
        EXPECT_TRUE (editor.calls.contains ("delete"));
        // logic is a local and frees its model at the end of the test, before the fixture destroys
        // its views. The view, last in the list, therefore has to go here.
        views.back()->KremoveOwnedViews();
        views.pop_back();
    }
}

TEST_F (ModuleViews, PresetActionsAndNewPresetResultsReachTheEditor)
{
    auto* view = show (add (kExportableModule));
    // Items from 200 on carry the preset ID as an offset: 250 - 200 = 50.
    view->KperformPopupAction (250);
    EXPECT_EQ ("copyToPreset 50", editor.calls.joinIntoString ("|"));
    editor.calls.clear();

    struct Case { int callbackID; int result; const char* expected; };
    // Preset 0 is a real result and must be copied, while -1 means nothing was created and 200 is
    // past the last valid ID, 199. A callback ID other than 1 belongs to some other dialog and is
    // ignored.
    const Case cases[] = {
        { 1, 5, "copyToPreset 5" },
        { 1, 0, "copyToPreset 0" },
        { 1, -1, "" },
        { 1, 200, "" },
        { 2, 5, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.callbackID) + " " + juce::String (c.result));
        // Registered again in every round, because dispatching a result also ends the
        // registration, as checked below.
        KUtility::KregisterModalDialog (view);
        KUtility::KdispatchModalDialogResult (c.callbackID, c.result);
        EXPECT_EQ (juce::String (c.expected), editor.calls.joinIntoString ("|"));
        EXPECT_FALSE (KUtility::KisModalDialogRegistered (view));
        editor.calls.clear();
    }

    // A view destroyed while it waits for the dialog is never called.
    KUtility::KregisterModalDialog (view);
    views.back()->KremoveOwnedViews();
    views.pop_back();
    // Destroying the view must take it off the listener list; a leftover entry would be a dangling
    // pointer at the next dispatch.
    EXPECT_EQ (0, KUtility::KgetNumModalDialogResultListeners());
}

TEST_F (ModuleViews, NewPresetDialogEndsWithTheCreatedPresetOrMinusOne)
{
    namePresets ({ 0, 1, 2 });
    auto* dialog = KConsoleNewPresetDialog::KgetInstance();
    dialog->KactivateDialog (&presets(), 70, "Prompt");
    // 70 numbers less the three already named.
    EXPECT_EQ (67, dialog->KgetNumberBox().getNumItems());
    // Box entries count from 1: IDs 0 to 2 are taken, so the first free one is ID 3, offered as
    // number 4.
    EXPECT_EQ (4, dialog->KgetNumberBox().getSelectedId());
    EXPECT_EQ ("Preset 4", dialog->KgetNameEditor().getText());

    // Keeps the results in order and ignores the callback ID, since this dialog reports to it
    // alone.
    struct Recorder : KModalDialogResultListener
    {
        void KmodalDialogResultCallback (int, int result) override { results.add (result); }
        juce::Array<int> results;
    } recorder;
    dialog->KaddResultListener (&recorder);

    EXPECT_EQ (-1, dialog->KdialogDismissed()) << "Escape and the close button create nothing";
    dialog->KgetCancelButton().triggerClick();
    // triggerClick() only posts the click, so messages must be delivered before the cancel result
    // can arrive.
    KTest::KdeliverMessages();

    // "P1" already belongs to preset 1. The name is refused with a message and the field emptied,
    // and no result is reported.
    dialog->KgetNameEditor().setText ("P1");
    dialog->KcreatePreset();
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (88), lastMessage());
    EXPECT_TRUE (dialog->KgetNameEditor().isEmpty());

    dialog->KgetNameEditor().setText ("Evening");
    dialog->KcreatePreset();
    // -1 comes from the cancel button and 3 from the created preset; the refused name between them
    // adds no entry.
    EXPECT_EQ (juce::Array<int> ({ -1, 3 }), recorder.results);
    EXPECT_EQ ("Evening", presets().KgetPresetName (3));
    // The recorder is a local while the dialog is a cached instance, so it must be taken off
    // before it goes out of scope.
    dialog->KremoveResultListener (&recorder);
    KBaseDialog::KreleaseCachedDialogs();
}

TEST_F (ModuleViews, SizeChangesAskForTheParameterEditorOnlyWhenItIsOpen)
{
    auto* module = add (kExportableModule, 1, 1);
    auto* view = show (module);

    // With the parameter editor closed, the view asks about its state and leaves it at that.
    EXPECT_TRUE (view->KsetPropertyData (10, juce::var (2)));
    EXPECT_EQ ("stateQuery", editor.calls.joinIntoString ("|"));
    editor.calls.clear();

    editor.editorOpen = true;
    EXPECT_TRUE (view->KsetPropertyData (11, juce::var (3)));
    // The order matters: the query comes first, and its answer decides whether the double-click
    // request follows.
    EXPECT_EQ ("stateQuery|doubleClick", editor.calls.joinIntoString ("|"));
    editor.calls.clear();

    // A property the view does not know changes nothing, so the editor is not even asked.
    EXPECT_FALSE (view->KsetPropertyData (9999, juce::var (1)));
    EXPECT_TRUE (editor.calls.isEmpty());

    // The coefficient button belongs to the DSP module views: a control-logic view answers
    // as its model does and starts no reload.
    std::unique_ptr<KBaseObject> logic (KBaseObject::KcreateObject (800000, nullptr, nullptr));
    auto* logicModel = dynamic_cast<KComponent*> (logic.get());
    ASSERT_NE (nullptr, logicModel);
    // Declared after logic and therefore destroyed before the model it points to.
    KGUICTLModuleComponent logicView (logicModel);
    // Compared with the model's own answer and not with a fixed value, so the test holds whichever
    // way the model replies.
    EXPECT_EQ (logicModel->KsetPropertyData (181, juce::var()), logicView.KsetPropertyData (181, juce::var()));
    EXPECT_TRUE (answerer.KgetRequests().empty());
}

TEST_F (ModuleViews, FIRReloadAsksForTheBandCountsMaximumAndStoresTheCoefficients)
{
    auto* module = add (kCoefficientFIR);
    auto* view = show (module);
    // Property 180 sets the band count, which decides the maximum the reload asks about; property
    // 181 below starts the reload.
    ASSERT_TRUE (module->KsetPropertyData (180, juce::var (3)));
    ASSERT_EQ (3, module->KgetBandCount());

    juce::TemporaryFile file ("coefficients.txt");
    juce::StringArray numbers;
    // 300 numbers stay under the maximum of 384 for three bands, so the whole file can be stored.
    for (int i = 0; i < 300; ++i)
        numbers.add (juce::String (0.001 * i));
    ASSERT_TRUE (file.getFile().replaceWithText (numbers.joinIntoString (",")));

    // Answers are used up in the order of the dialogs: the question first, then the file chooser.
    answerer.KaddAnswer (0);                                      // proceed
    answerer.KaddAnswer (0, file.getFile().getFullPathName());    // the file
    EXPECT_TRUE (view->KsetPropertyData (181, juce::var()));

    const auto& requests = answerer.KgetRequests();
    // The question, the chooser and the closing message that reports the number of coefficients
    // read.
    ASSERT_EQ (3u, requests.size());
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (405) + "384" + KUtility::KgetLocalizedMessageText (406), requests[0].message);
    EXPECT_EQ (KDialogKind::openFile, requests[1].kind);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (408) + "300", requests[2].message);
    juce::var stored;
    ASSERT_TRUE (module->KgetCurrentValue (KGUIDSPModuleComponent::kCoefficientKey, stored));
    ASSERT_NE (nullptr, stored.getBinaryData());
    // 300 coefficients at 4 bytes each make 1200 bytes: the block is as long as the file's
    // contents, not as the maximum.
    EXPECT_EQ (1200u, stored.getBinaryData()->getSize());
}

TEST_F (ModuleViews, FIRReloadRefusesABandCountWithoutAKnownMaximum)
{
    EXPECT_EQ (128, KGUIDSPModuleComponent::KgetMaxFIRCoefficients (1));
    EXPECT_EQ (2048, KGUIDSPModuleComponent::KgetMaxFIRCoefficients (8));
    EXPECT_EQ (4096, KGUIDSPModuleComponent::KgetMaxFIRCoefficients (12));
    // 0 means no maximum is known. 13 is the telling case, since the module's definition allows 13
    // bands.
    for (int outside : { 0, 13, -1 })
        EXPECT_EQ (0, KGUIDSPModuleComponent::KgetMaxFIRCoefficients (outside));

    auto* module = add (kCoefficientFIR);
    auto* view = show (module);
    ASSERT_TRUE (module->KsetPropertyData (180, juce::var (13)));
    juce::var before, after;
    module->KgetCurrentValue (KGUIDSPModuleComponent::kCoefficientKey, before);
    // True says that the view handled the property, not that anything was loaded.
    EXPECT_TRUE (view->KsetPropertyData (181, juce::var()));
    ASSERT_EQ (1u, answerer.KgetRequests().size()) << "neither the question nor a file chooser";
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (407), lastMessage());
    module->KgetCurrentValue (KGUIDSPModuleComponent::kCoefficientKey, after);
    // Nothing written: the block keeps its size (comparing two empty blocks byte by byte is
    // not defined).
    ASSERT_EQ (before.isBinaryData(), after.isBinaryData());
    // The block may be binary or not, depending on what the module held before; either way it has
    // to match the state read beforehand.
    if (before.isBinaryData())
        EXPECT_EQ (before.getBinaryData()->getSize(), after.getBinaryData()->getSize());
    else
        EXPECT_TRUE (before.equalsWithSameType (after));
}

TEST_F (ModuleViews, ExportFailureKeepsTheFileThatWasThereAndARoundTripRestoresValues)
{
    auto* module = add (kExportableModule);
    auto* view = show (module);
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto target = folder.getFile().getChildFile ("gain.dspxml");
    // Recognizable content that no export would produce, so a touched file shows at once.
    ASSERT_TRUE (target.replaceWithText ("the user's earlier export"));

    // The disk takes only part of the new file: the old file stays as it was.
    answerer.KaddAnswer (0, target.getFullPathName());
    answerer.KaddAnswer (0); // Yes, replace the earlier export
    {
        // The braces end the limit right after this export. The 100 bytes are too few for the new
        // file, so writing breaks off partway.
        KTest::KScopedFileSizeLimit limit (100);
        view->KperformPopupAction (85);
    }
    EXPECT_EQ ("the user's earlier export", target.loadFileAsString());
    EXPECT_EQ (KDialogKind::warningOkCancel, answerer.KgetRequests().back().kind);

    ASSERT_TRUE (module->KsetCurrentValue (0, juce::var (-120)));
    // The file still exists, so this export again needs a path and a yes to replacing it.
    answerer.KaddAnswer (0, target.getFullPathName());
    answerer.KaddAnswer (0);
    view->KperformPopupAction (85);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (289) + "gain.dspxml", lastMessage());

    // The value is moved away from the exported -120, so finding -120 later proves that the import
    // wrote it.
    ASSERT_TRUE (module->KsetCurrentValue (0, juce::var (40)));
    // Importing replaces no file, so a path is the one answer it needs.
    answerer.KaddAnswer (0, target.getFullPathName());
    view->KperformPopupAction (86);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (290), lastMessage());
    EXPECT_TRUE (editor.calls.contains ("action")) << "the parameter editors are closed first";
    juce::var value;
    ASSERT_TRUE (module->KgetCurrentValue (0, value));
    EXPECT_EQ (-120, (int) value);

    // A cancelled chooser does nothing more.
    const auto asked = answerer.KgetRequests().size();
    view->KperformPopupAction (86);
    // No answer is queued, so the chooser counts as cancelled; the single extra request is the
    // chooser itself, with no message after it.
    EXPECT_EQ (asked + 1, answerer.KgetRequests().size());
}

TEST_F (ModuleViews, PerModulePresetActionsAnswerForTheirModel)
{
    auto* module = add (kExportableModule);
    auto* view = show (module);
    EXPECT_TRUE (view->KcopyValueToPreset (7));
    EXPECT_TRUE (module->KhasPreset (7));
    // Removing a preset the module never held counts as success, so callers need not check
    // beforehand.
    EXPECT_TRUE (view->KremovePreset (250));
    EXPECT_TRUE (view->KremovePreset (7));
    EXPECT_FALSE (module->KhasPreset (7));

    // A view without a model must report failure and log it instead of dereferencing the null
    // pointer.
    KGUIDSPModuleComponent orphan (nullptr);
    EXPECT_FALSE (orphan.KcopyValueToPreset (1));
    EXPECT_FALSE (orphan.KremovePreset (1));
    EXPECT_TRUE (log.Kcontains ("KGUIDSPModuleComponent->KcopyValueToPreset: Invalid data model"));
    EXPECT_TRUE (log.Kcontains ("KGUIDSPModuleComponent->KremovePreset: Invalid data model"));
}

TEST_F (ModuleViews, SnapshotOfEveryModuleKindAndACard)
{
    editor.setSize (760, 330);
    KTest::KOnDesktop shownEditor (editor);
    // Sets the box in the model before the view is shown; a model that has no size is left alone.
    const auto place = [] (KComponent* model, int x, int y, int w, int h)
    {
        if (auto* sizable = dynamic_cast<KSizableComponent*> (model))
            sizable->KsetComponentSizeAndPosition (x, y, w, h);
    };

    auto* gain = add (kExportableModule, 2, 2);
    gain->KsetName ("Gain");
    place (gain, 20, 20, 120, 80);
    // Shown unselected, like the others here, so that no selection marks appear in the picture.
    auto* gainView = show (gain, false);
    gainView->KsetThirdPartyControlMark (true);

    auto* invalid = add (kExportableModule, 1, 1);
    invalid->KsetName ("Unsupported");
    // Marked invalid so that the picture includes the look of a module that cannot be used.
    invalid->KsetValid (false);
    place (invalid, 20, 140, 120, 60);
    show (invalid, false);

    auto* io = add (kExportableModule, 0, 3);
    io->KsetName ("Analog In");
    place (io, 180, 20, 120, 90);
    show<KGUIDSPIOModuleComponent> (io, false);

    auto* feedback = add (kNoPresetModule, 1, 1);
    feedback->KsetName ("Feedback");
    place (feedback, 180, 140, 120, 70);
    show<KGUIDSPFeedbackModuleComponent> (feedback, false);

    std::unique_ptr<KBaseObject> logic (KBaseObject::KcreateObject (800000, nullptr, nullptr));
    auto* logicModel = dynamic_cast<KComponent*> (logic.get());
    ASSERT_NE (nullptr, logicModel);
    if (auto* named = dynamic_cast<KNamedComponent*> (logicModel))
        named->KsetName ("Logic In");
    place (logicModel, 340, 20, 130, 110);
    show<KGUICTLIOModuleComponent> (logicModel, false);

    std::unique_ptr<KBaseObject> aw (KBaseObject::KcreateObject (2057, nullptr, nullptr));
    auto* awModel = dynamic_cast<KComponent*> (aw.get());
    ASSERT_NE (nullptr, awModel);
    if (auto* named = dynamic_cast<KNamedComponent*> (awModel))
        named->KsetName ("AW Mixer");
    place (awModel, 340, 160, 130, 80);
    if (auto* awModule = dynamic_cast<KAWDSPModuleComponent*> (awModel))
        awModule->KsetNumChannels (0);
    // Set up by hand and held apart from views, so the cleanup at the end has to release it
    // separately.
    auto awView = std::make_unique<KGUIAWDSPModuleComponent> (awModel);
    awView->KsetParent (&editor);
    awView->KobjectInitialize();
    editor.addAndMakeVisible (*awView);
    awView->KaddToDisplay();
    // The model was given 0 channels above; the view must still show one.
    EXPECT_EQ (1, awView->KgetChannelCount()) << "NUM_CH 0 shows as one channel";

    // The card is loaded from XML and not created by ID, so its slot, size and name come from the
    // attributes.
    std::unique_ptr<KBaseObject> card (KTest::KloadObject (
        "<COMPONENT DEF_ID=\"65527\" COMP_ID=\"9\" X=\"510\" Y=\"20\" WIDTH=\"200\" HEIGHT=\"120\" NAME=\"Analog Card\" NUM_IN_IO=\"0\""
        " NUM_IN=\"0\" DSP_TYPE=\"1\" NUM_FRQ=\"0\" Slot=\"3\" PointsPerCard=\"0\" NameOverride=\"\" TypeOrder=\"0\"></COMPONENT>",
        nullptr));
    auto* cardModel = dynamic_cast<KComponent*> (card.get());
    ASSERT_NE (nullptr, cardModel);
    show<KGUIDSPPhysicalIOCardComponent> (cardModel, false);

    EXPECT_TRUE (KTest::KwriteSnapshot (editor, "module-views").existsAsFile());
    // The logic, mixer and card models are locals and are freed before the fixture's destructor
    // runs. Their views must therefore be removed here, after the picture is written.
    awView.reset();
    for (auto& view : views)
        view->KremoveOwnedViews();
    views.clear();
}

TEST_F (ModuleViews, NewPresetFromTheMenuFillsTheCreatedPresetAndNothingWhenTheWindowIsClosed)
{
    auto* view = show (add (kExportableModule));
    namePresets ({ 0 });
    // Null when no modal component is open or when it is no dialog window.
    const auto openWindow = [] { return dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent()); };
    // Pumps messages until no top-level window is left, since closing a window takes effect only
    // once its messages have been handled.
    const auto waitUntilClosed = [] { return KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }); };

    // Closed by its close button, and by Escape: no preset, no values written (preset 0 is
    // not taken for a created one).
    for (const bool escape : { false, true })
    {
        SCOPED_TRACE (escape ? "Escape" : "close button");
        view->KperformPopupAction (KGUIDSPModuleComponent::kPopupNewPreset);
        // The action returns with the window still open; the registration is what links the later
        // result to this view.
        EXPECT_TRUE (KUtility::KisModalDialogRegistered (view));
        auto* window = openWindow();
        ASSERT_NE (nullptr, window);
        if (escape)
            KTest::KpressKey (*KConsoleNewPresetDialog::KgetInstance(), juce::KeyPress (juce::KeyPress::escapeKey));
        else
            KTest::KcloseWindow (*window);
        ASSERT_TRUE (waitUntilClosed());
        // The result can arrive after the window has gone, so messages are pumped until the view
        // is no longer waiting, with 1000 as the limit. The next line tells whether that happened.
        KTest::KpumpMessagesUntil ([view] { return ! KUtility::KisModalDialogRegistered (view); }, 1000);
        EXPECT_FALSE (KUtility::KisModalDialogRegistered (view));
        // A close reported as 0 instead of -1 would show up here as "copyToPreset 0".
        EXPECT_TRUE (editor.calls.isEmpty()) << editor.calls.joinIntoString ("|");
    }

    // Created: the new preset (the lowest free number, 2, so ID 1) receives the values.
    view->KperformPopupAction (KGUIDSPModuleComponent::kPopupNewPreset);
    ASSERT_NE (nullptr, openWindow());
    auto& ok = KConsoleNewPresetDialog::KgetInstance()->KgetOkButton();
    // A real click on the button, with the number and name left as the dialog proposed them.
    KTest::Kclick (ok, ok.getLocalBounds().getCentre());
    ASSERT_TRUE (waitUntilClosed());
    KTest::KpumpMessagesUntil ([this] { return ! editor.calls.isEmpty(); }, 1000);
    // Number 2 in the dialog is ID 1: the copy request uses the ID, counted from 0, and the
    // proposed name uses the number.
    EXPECT_EQ ("copyToPreset 1", editor.calls.joinIntoString ("|"));
    EXPECT_EQ ("Preset 2", presets().KgetPresetName (1));
    // The dialog instance is cached between uses; releasing it keeps it from living on into the
    // next test.
    KBaseDialog::KreleaseCachedDialogs();
}
