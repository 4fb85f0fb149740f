#include "app/KControlPanel.h"
#include "app/KEditorControlPanel.h"
#include "app/KEditorPanel.h"
#include "app/KMultiPageControlPanel.h"
#include "app/tests/KProjectWorkspace.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "ctl/KCTLCompilableComponent.h"
#include "definitions/KConnectivityObjectDefinition.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KObjectDefinition.h"
#include "definitions/KParameterDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KBaseDevice.h"
#include "devices/KDanteDevice.h"
#include "foundation/KLogger.h"
#include "foundation/KPresetBuffer.h"
#include "foundation/KResources.h"
#include "model/KComponentEditingAttributes.h"
#include "model/KNamedComponent.h"
#include "model/KObjectFactory.h"
#include "model/modules/KModulePreset.h"
#include "model/modules/KModulePresetValue.h"
#include "dsp/KDSPParameterID.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlDialComponent.h"
#include "pages/KControlTextBoxComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "project/KContainerEditingAttributes.h"
#include "project/KControlSchematicContainer.h"
#include "project/KExpandableControlPanelContainer.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KInterfaceLanguage.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KShownParts.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/canvas/KGUISizableComponent.h"
#include "ui/controlviews/KCTLTextBoxConversions.h"
#include "ui/controlviews/KControlComboBox.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/controlviews/KGUIControlDialComponent.h"
#include "ui/controlviews/KGUIControlTextBoxViews.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/editors/KComponentSelectionDisplay.h"
#include "ui/editors/KControlDisplay.h"
#include "ui/editors/KEditorPropertyPanel.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/editors/KProjectEditor.h"
#include "ui/processorpanel/KProcessorControlPanel.h"
#include "ui/widgets/KTitleBar.h"
#include "ui/widgets/KTreeLeafItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

// The live pages that the editor panel opens for modules and devices, built from the
// compiled-in templates.
namespace
{
    constexpr int modulePanelsEqualiserID = 20;   // the parametric equaliser's module
    constexpr int modulePanelsLevelID = 7;
    constexpr int modulePanelsCompressorID = 31;   // its controls repeat per input
    constexpr int modulePanelsToneID = 62;         // a source: no inputs
    const juce::String modulePanelsNoModule ("Cannot locate module for editing. Operation aborted.");

    /** The control views of a display with their controls. */
    std::vector<KGUIControlComponent*> modulePanelsControlViews (KControlDisplay& display)
    {
        return KWorkspaceTest::KcontrolViewsOf (display);
    }

    /** The choices of the display's option boxes that do not read whole in their box, each as
        "choice (control)": the text is wider than the part of the box the label draws it in. */
    juce::StringArray modulePanelsCutChoices (KControlDisplay& display)
    {
        juce::StringArray cut;
        for (auto* view : modulePanelsControlViews (display))
        {
            auto* dial = dynamic_cast<KGUIControlDialComponent*> (view);
            auto* box = dial != nullptr ? dial->KgetOptionBox() : nullptr;
            if (box == nullptr)
                continue;
            juce::Label* label = nullptr;
            for (auto* child : box->getChildren())
                if (auto* found = dynamic_cast<juce::Label*> (child))
                    label = found;
            if (label == nullptr)
                continue;
            const auto area = box->getLookAndFeel().getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());
            for (int i = 0; i < box->getNumItems(); ++i)
                if (box->getItemId (i) != KGUIControlDialComponent::kTooManyItemsID && label->getFont().getStringWidthFloat (box->getItemText (i)) > (float) area.getWidth())
                    cut.add (box->getItemText (i) + " (parameter " + juce::String (view->KgetControl()->KgetFirstDSPParameterID()->KgetParameterNumber()) + ")");
        }
        return cut;
    }

    /** The module definitions the palette offers in that mode, in its order. */
    std::vector<const KDSPModuleDefinition*> modulePanelsPaletteModules (int mode)
    {
        KComponentSelectionDisplay palette;
        palette.KsetPaletteMode (mode);
        std::vector<const KDSPModuleDefinition*> modules;
        if (const auto* entries = palette.KgetCurrentEntryList())
            for (auto* leaf : *entries)
                if (const auto* definition = dynamic_cast<const KDSPModuleDefinition*> (reinterpret_cast<const KObjectDefinition*> (leaf->KgetTag())))
                    modules.push_back (definition);
        return modules;
    }

    /** The parameter addresses of the display's controls for which the module holds no value,
        in hexadecimal: such a control shows nothing offline. */
    juce::StringArray modulePanelsControlsWithoutValue (KControlDisplay& display, KCompilableComponent& module)
    {
        juce::StringArray missing;
        for (auto* view : modulePanelsControlViews (display))
            if (auto* identifier = view->KgetControl()->KgetFirstDSPParameterID())
            {
                juce::var held;
                if (! module.KgetCurrentValue (identifier->KgetParameterAddress(), held))
                    missing.add (juce::String::toHexString ((juce::int64) identifier->KgetParameterAddress()));
            }
        return missing;
    }

    /** A value of the parameter's type that no default gives, so that a control showing it
        shows the block's value: bytes outside ASCII, a fraction, the second choice. */
    juce::var modulePanelsDistinctValue (const KParameterDefinition& parameter, juce::uint32 key)
    {
        const auto bytes = KParameterKeyBytes::KfromKey (key);
        switch (parameter.KgetValueType())
        {
            case 1: return true;
            case 2: return 100.25 + bytes.parameterNumber + (bytes.channel == 255 ? 0 : 10 * (bytes.channel + 1));
            case 3: return "Text " + juce::String (bytes.parameterNumber);
            case 4:
            {
                const juce::uint8 data[] = { (juce::uint8) (0xa0 + bytes.parameterNumber), bytes.channel };
                return juce::var (juce::MemoryBlock (data, sizeof (data)));
            }
            default:
                return juce::jlimit (parameter.KgetRawMinimum(), juce::jmax (parameter.KgetRawMinimum(), parameter.KgetRawMaximum()),
                                     parameter.KgetRawMinimum() + 1);
        }
    }

    /** The device IDs the display's controls address, as one text ("5,5" or "0,0"). */
    juce::String modulePanelsAddressedDevices (KControlDisplay& display)
    {
        juce::StringArray ids;
        for (auto* view : modulePanelsControlViews (display))
            if (view->KgetControl()->KgetNumParameterIDs() > 0)
                ids.addIfNotAlreadyThere (juce::String ((juce::int64) view->KgetControl()->KgetParameterDeviceID (0)));
        return ids.joinIntoString (",");
    }

    /** The texts of the page's labels made from the template, left to right. */
    juce::StringArray modulePanelsTemplateLabels (KExpandableControlPanelContainer& page, const juce::String& markTemplate)
    {
        std::vector<KDrawingLabelComponent*> labels;
        for (int i = 0; i < page.KgetNumChildren(); ++i)
            if (auto* label = dynamic_cast<KDrawingLabelComponent*> (page.KgetChild (i)))
                if (label->KgetDynamicLabelText() == markTemplate)
                    labels.push_back (label);
        std::sort (labels.begin(), labels.end(), [] (auto* a, auto* b) { return a->KgetX() < b->KgetX(); });
        juce::StringArray texts;
        for (auto* label : labels)
            texts.add (label->KgetLabelText());
        return texts;
    }

    constexpr int panelLayoutPageObjectID = 130021;
    // Enough channels, outputs and bands that the copies of each repeating item meet the
    // items beside and below them.
    constexpr int panelLayoutCopies = 3;

    /** The items of the display, each named by its kind, in the bounds their views take: a
        view is never smaller than its kind allows, whatever size the document gives it. */
    std::vector<KTest::KShownPart> panelLayoutItems (KControlDisplay& display)
    {
        std::vector<KTest::KShownPart> items;
        for (int i = 0; i < display.KgetNumChildren(); ++i)
            if (auto* view = dynamic_cast<KGUISizableComponent*> (display.KgetChild (i)->KasGUIComponent()))
            {
                auto* model = dynamic_cast<KBaseObject*> (view->KgetDataModel());
                items.push_back ({ model != nullptr ? juce::String (model->KgetObjectID()) : juce::String ("no model"),
                                   view->getBounds() });
            }
        return items;
    }

    /** A device that hands out two control pages made from module templates. */
    class ModulePanelsPagedDevice : public KNamedComponent, public KBaseDevice
    {
    public:
        ModulePanelsPagedDevice (KComponent& module) : pageModule (module) { KsetName ("Lobby Controller"); }

        bool KcreateObjectControlPanel (KBaseObject* parentView, int&, juce::OwnedArray<KBaseObject>& panels) override
        {
            ++requests;
            for (const auto& [templateName, name] : { std::pair<const char*, const char*> { "PEQ____0", "Main" }, { "Level__0", "Setup" } })
            {
                auto page = KObjectFactory::KcreateObjectAs<KExpandableControlPanelContainer> (130021, nullptr, nullptr);
                if (page == nullptr || ! page->KloadContainerXMLFromResource ("Kelvan_" + juce::String (templateName) + "_xml"))
                    return false;
                page->KexpandMultiChannelControlElements (1, 1, 1, 0, nullptr, nullptr, -1, -1,
                                                          { dynamic_cast<KCompilableComponent*> (&pageModule) });
                page->KsetName (name);
                auto display = page->KcreateControlDisplay (parentView);
                if (display == nullptr)
                    return false;
                panels.add (display.release());
                pages.push_back (std::move (page));
            }
            return true;
        }
        juce::uint16 KgetDeviceComponentID() override { return 77; }
        using KBaseDevice::KsetMappedDeviceID;
        juce::int32 KgetDSPDeviceType() override { return 3; }

        KComponent& pageModule;
        std::vector<std::unique_ptr<KExpandableControlPanelContainer>> pages;
        int requests = 0;
    };

    class ModuleControlPanels : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (nullptr, site.KgetSchematic()) << site.KgetFailure();
            standIns = KWorkspaceTest::KregisterWorkspaceViews();
            KEditorPanels::KsetPropertyPanel (&properties);

            host.setSize (1204, 820);
            top = KWorkspaceTest::KmakeProjectPanel (host, *site.KgetProject(), 1200, 820);
            ASSERT_NE (nullptr, top);
        }

        void TearDown() override
        {
            top.reset();
            KEditorPanels::KsetPropertyPanel (nullptr);
        }

        /** A module of the processor's schematic kind, not placed on it, with its channels. */
        KDSPCompilableComponent* makeModule (int objectID, int channels, const juce::String& name)
        {
            auto module = KObjectFactory::KcreateObjectAs<KDSPCompilableComponent> (objectID, site.KgetSchematic(), nullptr);
            if (module == nullptr)
                return nullptr;
            module->KsetNumInputs (channels);
            // Outputs only where the definition offers them, as the property panel sets them:
            // an equaliser's aux values are its bands.
            const auto* points = dynamic_cast<const KConnectivityObjectDefinition*> (module->KgetDefinition());
            if (points != nullptr && ! points->KgetOutputCountList().isEmpty())
                module->KsetNumOutputs (channels);
            module->KreConstructIOPointsFromDefinition();
            module->kreGenerateCurrentValueList (true, false, 0);
            module->KsetName (name);
            module->KsetComponentSizeAndPosition (100, 200, 140, 70);
            modules.push_back (std::move (module));
            return modules.back().get();
        }

        /** An equaliser of the channels opened as the module under the ID; null when either fails. */
        KControlPanel* openEqualiser (juce::uint16 id, int channels)
        {
            auto* module = makeModule (modulePanelsEqualiserID, channels, "Room EQ");
            if (module == nullptr)
                return nullptr;
            top->KeditDSPParameterRequest (id, module);
            return top->KgetModuleControlPanel (id);
        }

        KExpandableControlPanelContainer* pageOf (juce::uint16 id) const
        {
            auto* panel = top->KgetModuleControlPanel (id);
            auto* display = panel != nullptr ? panel->KgetDisplay() : nullptr;
            return display != nullptr ? dynamic_cast<KExpandableControlPanelContainer*> (display->KgetBoundContainer()) : nullptr;
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KScriptedDialogAnswerer dialogs;
        KTest::KSampleSite site;
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> standIns;
        KWorkspaceTest::KSilentPropertyPanel properties;
        juce::Component host;
        std::vector<std::unique_ptr<KDSPCompilableComponent>> modules;
        std::unique_ptr<KEditorPanel> top;
    };
}

// Every request refuses a missing module with its log line and the user's box, and makes no panel.
TEST_F (ModuleControlPanels, MissingModulesAreLoggedAndReportedForEveryRequest)
{
    struct Case
    {
        const char* request;
        std::function<void (KEditorPanel&)> send;
        const char* logLine;
    };
    const Case cases[] = {
        { "DSP", [] (KEditorPanel& p) { p.KeditDSPParameterRequest (5, nullptr); }, "KEditorPanel::KeditDSPParameterRequest: Cannot edit DSP component." },
        { "AW", [] (KEditorPanel& p) { p.KeditAWDSPParameterRequest (5, nullptr); }, "KEditorPanel::KeditAWDSPParameterRequest: Cannot edit DSP component." },
        { "CTL", [] (KEditorPanel& p) { p.KeditCTLParameterRequest (5, nullptr); }, "KEditorPanel::KeditCTLParameterRequest: Cannot edit CTL component." },
        { "simple", [] (KEditorPanel& p) { p.KeditSimpleDSPDeviceParameterRequest (5, nullptr, nullptr, nullptr, nullptr); },
          "KEditorPanel::KeditSimpleDSPDeviceParameterRequest: Cannot edit DSP component." },
        { "mic pre", [] (KEditorPanel& p) { p.KeditDSPMicPreParameterRequest (5, "PEMANLG0", nullptr, 1, 8); },
          "KEditorPanel::KeditDSPMicPreParameterRequest: Cannot edit DSP component." },
        { "resource", [] (KEditorPanel& p) { p.KeditDeviceResourceRequest (5, nullptr); }, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.request);
        const auto asked = dialogs.KgetRequests().size();
        const auto logged = log.KgetMessages().size();
        c.send (*top);
        ASSERT_EQ (asked + 1, dialogs.KgetRequests().size());
        EXPECT_EQ (modulePanelsNoModule, dialogs.KgetRequests().back().message);
        if (c.logLine != nullptr)
            EXPECT_EQ (1, log.KcountLines (c.logLine));
        else
            EXPECT_EQ (logged, log.KgetMessages().size());
        EXPECT_EQ (0, top->KgetNumModuleControlPanels());
        EXPECT_EQ (0, top->KgetOpenChildCount());
    }
}

// Every DSP module the palette offers opens its panel when the user opens the module: none
// answers that it cannot be located, also those without parameters (which show their title).
// The panel shows the module's channels: every control has a value of the module to show, none
// stands for a fixed point (a control input, a source's output) as if it were a channel; every
// option box has room for each of its choices.
TEST_F (ModuleControlPanels, EveryModuleThePaletteOffersOpensItsPanel)
{
    // The console's own look-and-feel, which lays out the option boxes measured below.
    const KTest::KScopedInterfaceLanguage english (0);
    juce::uint16 id = 100;
    juce::StringArray withoutParameters;
    for (const auto* definition : modulePanelsPaletteModules (KComponentSelectionDisplay::kModeDSPSchematic))
    {
        SCOPED_TRACE (definition->KgetName().toStdString());
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (definition->KgetID(), site.KgetSchematic(), nullptr));
        auto* module = dynamic_cast<KCompilableComponent*> (made.get());
        ASSERT_NE (nullptr, module);
        module->KreConstructIOPointsFromDefinition();
        module->KsetName (definition->KgetDescription());

        top->KeditDSPParameterRequest (id, module);
        auto* panel = top->KgetModuleControlPanel (id);
        ASSERT_NE (nullptr, panel);
        EXPECT_TRUE (panel->isVisible());
        EXPECT_EQ (definition->KgetDescription(), panel->KgetTitleBar()->KgetTitle());
        if (definition->KgetParameterNumberList().isEmpty())
            withoutParameters.add (definition->KgetName());
        // Each control shows a value the module holds, and each option box its choices whole.
        EXPECT_EQ (juce::StringArray(), modulePanelsControlsWithoutValue (*panel->KgetDisplay(), *module));
        EXPECT_EQ (juce::StringArray(), modulePanelsCutChoices (*panel->KgetDisplay()));
        // The panel's page shows the module: it goes before the module does.
        top->KremoveModuleControlPanel (id++);
    }
    EXPECT_TRUE (dialogs.KgetRequests().empty()) << dialogs.KgetRequests().front().message;
    EXPECT_GT (id, 200);
    withoutParameters.sort (false);
    EXPECT_EQ (juce::StringArray ({ "AFB____0", "CINVERT0" }), withoutParameters);
}

// The processors' hardware modules, which the palette does not offer, open their panels too:
// every setting of the module has a control there (one without could not be set), each shows
// a value the module holds and each option box its choices whole.
TEST_F (ModuleControlPanels, EveryHardwareModuleShowsEachOfItsSettings)
{
    const KTest::KScopedInterfaceLanguage english (0);
    struct Case
    {
        int objectID;
        const char* snapshot; // nullptr: none taken
    };
    const Case cases[] = { { 65531, "module_panel_pembra_hardware" }, { 65530, nullptr }, { 65528, nullptr } };
    juce::uint16 id = 400;
    for (const auto& c : cases)
    {
        auto* module = makeModule (c.objectID, 4, "Hardware");
        ASSERT_NE (nullptr, module);
        const auto* definition = dynamic_cast<const KDSPModuleDefinition*> (module->KgetDefinition());
        ASSERT_NE (nullptr, definition);
        SCOPED_TRACE (definition->KgetName().toStdString());

        top->KeditDSPParameterRequest (id, module);
        auto* panel = top->KgetModuleControlPanel (id);
        ASSERT_NE (nullptr, panel);
        std::set<int> shown, settings;
        for (auto* view : modulePanelsControlViews (*panel->KgetDisplay()))
            shown.insert (view->KgetControl()->KgetFirstDSPParameterID()->KgetParameterNumber());
        for (auto number : definition->KgetParameterNumberList())
            settings.insert (number);
        EXPECT_EQ (settings, shown);
        EXPECT_EQ (juce::StringArray(), modulePanelsControlsWithoutValue (*panel->KgetDisplay(), *module));
        EXPECT_EQ (juce::StringArray(), modulePanelsCutChoices (*panel->KgetDisplay()));
        if (c.snapshot != nullptr)
        {
            panel->KsetPanelBounds (10, 10, 760, 800);
            KTest::KwriteSnapshot (*panel, c.snapshot);
        }
        top->KremoveModuleControlPanel (id++);
    }
    EXPECT_TRUE (dialogs.KgetRequests().empty()) << dialogs.KgetRequests().front().message;
}

// Every block the control schematic's palette offers, and the three IO blocks that a page
// control dropped on it makes, opens its property panel offline showing the block's own values:
// none answers that it cannot be located, every control is bound to a value the block holds,
// every text box shows it as its value type reads it, every dial draws its style, every option
// box has its choice.
TEST_F (ModuleControlPanels, EveryBlockPanelShowsTheBlocksValues)
{
    const KTest::KScopedInterfaceLanguage english (0);
    auto blocks = modulePanelsPaletteModules (KComponentSelectionDisplay::kModeControlSchematic);
    for (int ioBlock : { 800000, 800001, 800006 })
        blocks.push_back (dynamic_cast<const KDSPModuleDefinition*> (KDefinitionLibraryManager::KgetInstance().KgetDefinition (ioBlock)));
    juce::uint16 id = 300;
    int panels = 0, textBoxes = 0, dials = 0, buttons = 0;
    for (const auto* definition : blocks)
    {
        ASSERT_NE (nullptr, definition);
        SCOPED_TRACE (definition->KgetName().toStdString());
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (definition->KgetID(), site.KgetControlSchematic(), nullptr));
        auto* block = dynamic_cast<KCompilableComponent*> (made.get());
        ASSERT_NE (nullptr, block);
        // Two channels where the block offers them, so that repeated controls repeat.
        if (definition->KgetInputCountList().contains (2))
            block->KsetNumInputs (2);
        if (definition->KgetOutputCountList().contains (2))
            block->KsetNumOutputs (2);
        block->KreConstructIOPointsFromDefinition();
        block->kreGenerateCurrentValueList (true, false, 0);
        auto* values = block->KgetCurrentValueList();
        ASSERT_NE (nullptr, values);
        for (auto key : values->KgetKeys())
            if (const auto* parameter = definition->KgetParameterDefinition ((juce::int8) KParameterKeyBytes::KfromKey (key).parameterNumber))
                values->KsetValue (key, modulePanelsDistinctValue (*parameter, key));

        top->KeditCTLParameterRequest (id, block);
        auto* panel = top->KgetModuleControlPanel (id);
        ASSERT_NE (nullptr, panel);
        ++panels;
        const auto views = modulePanelsControlViews (*panel->KgetDisplay());
        EXPECT_FALSE (views.empty() && ! definition->KgetParameterNumberList().isEmpty()) << "a panel that shows none of the block's values";
        for (auto* view : views)
        {
            auto* control = view->KgetControl();
            auto* identifier = control->KgetFirstDSPParameterID();
            ASSERT_NE (nullptr, identifier);
            SCOPED_TRACE ("parameter address " + juce::String::toHexString ((juce::int64) identifier->KgetParameterAddress()).toStdString());
            juce::var held;
            ASSERT_TRUE (values->KgetValue (identifier->KgetParameterAddress(), held)) << "a control of no value of the block";

            if (auto* box = dynamic_cast<KGUIControlCTLTextBoxComponent*> (view))
            {
                auto* model = dynamic_cast<KControlCTLTextBoxComponent*> (control);
                ASSERT_NE (nullptr, model);
                bool hexMode = box->KisHexMode();
                const auto shown = KCTLTextBoxConversions::KgetDisplayText (held, model->KgetValueType(), model->KgetHexConversion(), hexMode);
                EXPECT_TRUE (shown.isNotEmpty());
                EXPECT_EQ (shown, box->KgetLabel().getText());
                EXPECT_FALSE (box->KgetLabel().getBounds().isEmpty());
                ++textBoxes;
            }
            else if (auto* dial = dynamic_cast<KGUIControlDialComponent*> (view))
            {
                // A dial without a style draws nothing at all.
                EXPECT_NE (0, dial->KgetStyle());
                if (auto* option = dial->KgetOptionBox())
                {
                    EXPECT_EQ ((int) held, control->KgetRawValue());
                    EXPECT_NE (0, option->getSelectedId());
                    EXPECT_TRUE (option->getText().isNotEmpty());
                }
                else if (auto* valueLabel = dial->KgetValueLabel())
                {
                    EXPECT_EQ (control->KgetValueText(), valueLabel->getText());
                }
                ++dials;
            }
            else if (dynamic_cast<KControlButtonComponent*> (control) != nullptr)
            {
                EXPECT_EQ ((bool) held, control->KgetRawValue() != 0);
                ++buttons;
            }
        }
        EXPECT_EQ (juce::StringArray(), modulePanelsCutChoices (*panel->KgetDisplay()));
        for (const auto& [name, snapshot] : { std::pair<const char*, const char*> { "NIF____C", "block_panel_numeric_if" },
                                              { "BTCPOUTC", "block_panel_tcp_client" }, { "NFB____C", "block_panel_numeric_feedback" },
                                              { "AND____C", "block_panel_logic_and" }, { "BCONST_C", "block_panel_byte_constant" },
                                              { "UIMBTN_C", "block_panel_momentary_button" } })
            if (definition->KgetName() == name)
                KTest::KwriteSnapshot (*panel, snapshot);
        top->KremoveModuleControlPanel (id++);
    }
    EXPECT_TRUE (dialogs.KgetRequests().empty()) << dialogs.KgetRequests().front().message;
    // The catalogue's 59 block panels.
    EXPECT_EQ (59, panels);
    EXPECT_GT (textBoxes, 100);
    EXPECT_GT (dials, 25);
    EXPECT_GT (buttons, 30);
}

// What a user types into the boxes of the network and feedback blocks' panels is the blocks':
// an address, the ports and an initial value stay through a save and a reopen of the project,
// and the controller netlist that the compile writes carries each under its block's target.
TEST_F (ModuleControlPanels, ValuesTypedIntoABlockPanelAreSavedAndCompiled)
{
    struct Placed
    {
        int objectID;
        const char* name;
    };
    const Placed placed[] = { { 800004, "Lobby display link" }, { 800003, "Door sensor listener" }, { 800601, "Last scene" } };

    struct Typed
    {
        int block;           ///< index into placed
        int parameter;
        int moduleType;
        int channel;
        const char* text;
        juce::var value;     ///< the value the block holds afterwards
    };
    const Typed typed[] = {
        { 0, 4, 0, 255, "192.168.1.20", juce::var ("192.168.1.20") },
        { 0, 5, 0, 255, "5000", juce::var (5000) },
        { 1, 1, 0, 255, "7000", juce::var (7000) },
        { 2, 2, 0, 0, "3.5", juce::var (3.5) },
    };

    auto* schematic = site.KgetControlSchematic();
    ASSERT_NE (nullptr, schematic);
    std::vector<KCTLCompilableComponent*> blocks;
    for (const auto& p : placed)
    {
        auto made = KObjectFactory::KcreateObjectAs<KCTLCompilableComponent> (p.objectID, schematic, nullptr);
        ASSERT_NE (nullptr, made);
        ASSERT_TRUE (made->KreConstructIOPointsFromDefinition());
        made->KsetName (p.name);
        made->KsetComponentSizeAndPosition (600, 100 + 100 * (int) blocks.size(), 120, 80);
        blocks.push_back (made.get());
        schematic->KaddChild (made.release());
    }

    KTest::KOnDesktop shown (host);
    for (const auto& t : typed)
    {
        SCOPED_TRACE (t.text);
        auto* block = blocks[(size_t) t.block];
        const auto id = (juce::uint16) (400 + t.block);
        top->KeditCTLParameterRequest (id, block);
        auto* panel = top->KgetModuleControlPanel (id);
        ASSERT_NE (nullptr, panel);

        KGUIControlCTLTextBoxComponent* box = nullptr;
        for (auto* view : modulePanelsControlViews (*panel->KgetDisplay()))
            if (view->KgetControl()->KgetFirstDSPParameterID()->KgetParameterNumber() == t.parameter)
                box = dynamic_cast<KGUIControlCTLTextBoxComponent*> (view);
        ASSERT_NE (nullptr, box);

        // A double-click opens the box's editor; the text typed and Enter enter it.
        auto& label = box->KgetLabel();
        ASSERT_TRUE (KTest::KtypeIntoLabel (label, t.text));
        EXPECT_EQ (juce::String (t.text), label.getText());

        juce::var held;
        ASSERT_TRUE (block->KgetCurrentValueByKeyBytes ((juce::uint8) t.moduleType, (juce::uint8) t.channel, 0, (juce::uint8) t.parameter, held));
        EXPECT_EQ (t.value, held);
    }
    EXPECT_TRUE (dialogs.KgetRequests().empty()) << dialogs.KgetRequests().front().message;
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();

    // Saved, the panels and the editor go with the project; the file is read into a new one.
    KTest::KTemporaryFolder folder;
    const auto file = folder.KgetFolder().getChildFile ("Lobby.pjxml");
    ASSERT_TRUE (site.KgetProject()->KsaveProjectXML (file));
    top.reset();
    blocks.clear();
    ASSERT_TRUE (site.KreadFile (file)) << site.KgetFailure();
    schematic = site.KgetControlSchematic();
    ASSERT_NE (nullptr, schematic);
    for (const auto& p : placed)
        for (int i = 0; i < schematic->KgetNumChildren(); ++i)
            if (auto* block = dynamic_cast<KCTLCompilableComponent*> (schematic->KgetChild (i)); block != nullptr && block->KgetName() == p.name)
                blocks.push_back (block);
    ASSERT_EQ (std::size (placed), blocks.size());

    KDSPPembraNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (1234, 1));
    juce::uint32 parameters = 0, meters = 0;
    int result = 0;
    juce::String report;
    ASSERT_TRUE (schematic->KgenerateNetlistParam (parameters, meters, &netlist, result, report)) << report;

    // The parameter text's records: target, ':', the value text.
    juce::uint32 size = 0;
    const auto* image = netlist.KgetEntireNetlistBuffer (size);
    ASSERT_NE (nullptr, image);
    const auto* text = image + KDSPPembraNetlist::kCoreBlockSize + KDSPPembraNetlist::kParameterTextOffset;
    std::map<juce::String, juce::String> records;
    juce::uint32 position = 0;
    const char* target = nullptr;
    const char* value = nullptr;
    juce::uint32 targetLength = 0, valueLength = 0;
    while (KUtility::KreadNextPresetRecord (text, netlist.KgetParameterTextLength(), position, target, targetLength, value, valueLength))
        records[juce::String::fromUTF8 (target, (int) targetLength)] = juce::String::fromUTF8 (value, (int) valueLength);

    for (const auto& t : typed)
    {
        SCOPED_TRACE (t.text);
        auto* block = blocks[(size_t) t.block];
        juce::var held;
        ASSERT_TRUE (block->KgetCurrentValueByKeyBytes ((juce::uint8) t.moduleType, (juce::uint8) t.channel, 0, (juce::uint8) t.parameter, held));
        EXPECT_EQ (t.value, held);

        const auto path = "/CTL/" + block->KgetModuleDefinitionName() + "/" + juce::String (block->KgetComponentID()) + "/" + juce::String (t.moduleType)
                          + "/" + juce::String (t.channel) + "/0/" + juce::String (t.parameter);
        ASSERT_EQ (1u, records.count (path)) << path;
        EXPECT_EQ (juce::String (t.text), records[path]);
    }
}

// A module whose template is not compiled in gets no panel, only the box.
TEST_F (ModuleControlPanels, AMissingTemplateMakesNoPanel)
{
    auto* module = makeModule (modulePanelsEqualiserID, 1, "Room EQ");
    ASSERT_NE (nullptr, module);
    top->KeditDSPMicPreParameterRequest (9, "NoSuchPreamp", module, 1, 1);
    EXPECT_EQ (nullptr, top->KgetModuleControlPanel (9));
    ASSERT_FALSE (dialogs.KgetRequests().empty());
    EXPECT_EQ (modulePanelsNoModule, dialogs.KgetRequests().back().message);
}

// The same module twice shows one panel; after its channel count changed the page is expanded again.
TEST_F (ModuleControlPanels, ASecondRequestShowsTheSamePanelReExpanded)
{
    auto* module = makeModule (modulePanelsCompressorID, 1, "Zone Compressor");
    ASSERT_NE (nullptr, module);
    top->KeditDSPParameterRequest (11, module);
    auto* panel = top->KgetModuleControlPanel (11);
    ASSERT_NE (nullptr, panel);
    EXPECT_EQ (top->KgetContentHolder(), panel->getParentComponent());
    EXPECT_TRUE (panel->isVisible());
    ASSERT_NE (nullptr, pageOf (11));
    EXPECT_EQ (module->KgetNumInputPoints(), pageOf (11)->KgetStoredInputCount());
    const auto controlsForOne = modulePanelsControlViews (*panel->KgetDisplay()).size();
    EXPECT_GT (controlsForOne, 0u);

    panel->KhidePanel();
    module->KsetNumInputs (4);
    module->KsetNumOutputs (4);
    module->KreConstructIOPointsFromDefinition();
    top->KeditDSPParameterRequest (11, module);
    EXPECT_EQ (panel, top->KgetModuleControlPanel (11));
    EXPECT_EQ (1, top->KgetNumModuleControlPanels());
    EXPECT_FALSE (panel->KisHidden());
    EXPECT_EQ (module->KgetNumInputPoints(), pageOf (11)->KgetStoredInputCount());
    EXPECT_GT (module->KgetNumInputPoints(), 1);
    EXPECT_GT (modulePanelsControlViews (*panel->KgetDisplay()).size(), controlsForOne);
    EXPECT_EQ (2, top->KgetOpenChildCount());

    bool shown = false;
    top->KisParameterEditorOpen (11, shown);
    EXPECT_TRUE (shown);
    top->KcloseParameterEditorRequest (11);
    EXPECT_EQ (nullptr, top->KgetModuleControlPanel (11));
    EXPECT_EQ (nullptr, top->KgetModulePage (11));
    top->KisParameterEditorOpen (11, shown);
    EXPECT_FALSE (shown);
}

// A single module keeps its panel's place and scale in its own editing attributes; the mic/line
// pre panel always opens at its page size and scale 1.0 and leaves the card's attributes alone.
TEST_F (ModuleControlPanels, OneModuleRemembersItsLayoutTheMicPrePanelNever)
{
    auto* equaliser = makeModule (modulePanelsEqualiserID, 1, "Room EQ");
    ASSERT_NE (nullptr, equaliser);
    top->KeditDSPParameterRequest (12, equaliser);
    auto* page = pageOf (12);
    ASSERT_NE (nullptr, page);
    auto* attributes = equaliser->KgetEditingAttributesObject();
    ASSERT_NE (nullptr, attributes);
    EXPECT_EQ (page->KgetContainerWidth() + 4, attributes->KgetWidth());
    EXPECT_EQ (page->KgetContainerHeight() + 27, attributes->KgetHeight());
    EXPECT_DOUBLE_EQ (1.0, attributes->KgetScale());
    EXPECT_EQ (attributes, top->KgetModuleControlPanel (12)->KgetEditingAttributes());

    // A later opening takes what the attributes hold.
    top->KremoveModuleControlPanel (12);
    attributes->KsetPosition (50, 60);
    attributes->KsetSize (300, 200);
    top->KeditDSPParameterRequest (12, equaliser);
    auto* reopened = top->KgetModuleControlPanel (12);
    ASSERT_NE (nullptr, reopened);
    EXPECT_EQ (juce::Rectangle<int> (50, 60, 300, 200), reopened->KgetNormalBounds());

    auto* card = makeModule (modulePanelsLevelID, 2, "Input Card");
    ASSERT_NE (nullptr, card);
    top->KeditDSPMicPreParameterRequest (13, "Level__0", card, 1, 2);
    auto* micPre = top->KgetModuleControlPanel (13);
    ASSERT_NE (nullptr, micPre);
    EXPECT_EQ (nullptr, card->KgetEditingAttributesObject());
    EXPECT_EQ (nullptr, micPre->KgetEditingAttributes());
    EXPECT_EQ (pageOf (13)->KgetContainerWidth() + 4, micPre->KgetNormalBounds().getWidth());
    EXPECT_EQ (pageOf (13)->KgetContainerHeight() + 17, micPre->KgetNormalBounds().getHeight());
    EXPECT_DOUBLE_EQ (1.0, micPre->KgetZoom());
    EXPECT_EQ (juce::String ("Mic/Line Pre Control Panel"), micPre->KgetTitleBar()->KgetTitle());
}

// A preset marks the controls whose values it holds; a preset the module lacks and the number
// 200 clear every mark.
TEST_F (ModuleControlPanels, PresetMarksFollowThePresetAndTwoHundredClearsThem)
{
    auto* panel = openEqualiser (14, 2);
    ASSERT_NE (nullptr, panel);
    auto* module = modules.back().get();
    ASSERT_TRUE (module->KsetCurrentValueToPreset (3));
    const auto views = modulePanelsControlViews (*panel->KgetDisplay());
    ASSERT_FALSE (views.empty());

    struct Case
    {
        juce::uint16 preset;
        bool marksSome;
    };
    for (const auto& c : { Case { 3, true }, Case { 4, false }, Case { 3, true }, Case { 200, false } })
    {
        SCOPED_TRACE (c.preset);
        top->KmarkPresetMembers (c.preset);
        int marked = 0;
        for (auto* view : views)
        {
            marked += view->KhasPresetMark() ? 1 : 0;
            // Only a control that can be stored in a preset carries a mark.
            EXPECT_TRUE (! view->KhasPresetMark() || view->KgetControl()->KcanStoreInPreset());
        }
        EXPECT_EQ (c.marksSome, marked > 0);
    }
}

// Online with a device the page is subscribed and addresses it; offline every control goes back
// to device 0 and the subscription is off; online with device 0 stays unsubscribed.
TEST_F (ModuleControlPanels, OnlineModeRetargetsTheControlsAndSwitchesTheSubscription)
{
    auto* panel = openEqualiser (15, 2);
    ASSERT_NE (nullptr, panel);
    auto& display = *panel->KgetDisplay();

    struct Step
    {
        int online;
        juce::uint32 low, high;
        bool subscribed;
        const char* devices;
        bool editsTheModule;
    };
    const Step steps[] = {
        { 1, 0x1234, 0x1, true, "4294971956", false },
        { 0, 0x1234, 0x1, false, "0", true },
        { 1, 0, 0, false, "0", false },
        { 0, 0, 0, false, "0", true },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.online);
        top->KsetOnlineMode (step.online, step.low, step.high, 2);
        EXPECT_EQ (step.subscribed, display.KhasControlSubscription());
        EXPECT_EQ (juce::String (step.devices), modulePanelsAddressedDevices (display));
        EXPECT_EQ (step.online, panel->KgetOnline());
        // Offline the page edits the module's own values.
        for (auto* view : modulePanelsControlViews (display))
            EXPECT_EQ (step.editsTheModule ? modules.back().get() : nullptr, view->KgetControl()->KgetAttachedModule());
    }
}

// The hosted processor panel keeps the aspect 1000 by 720, rounding to the nearest pixel.
TEST (EditorControlPanelAspect, ResizesKeepTheAspectRoundedToTheNearestPixel)
{
    struct Case
    {
        int width, height, keptWidth, keptHeight;
    };
    const Case cases[] = {
        { 1390, 1000, 1389, 1000 },   // 1388.8888 rounds up
        { 1000, 720, 1000, 720 },
        { 1000, 1000, 1000, 720 },
        { 500, 100, 139, 100 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        EXPECT_EQ (juce::Point<int> (c.keptWidth, c.keptHeight), KEditorControlPanel::KkeepAspect (c.width, c.height));
    }
}

// A device's own module opens titled by the device and addresses the device's mapped ID with
// type 0, whatever the editor panel addresses.
TEST_F (ModuleControlPanels, ADevicesOwnModuleAddressesTheDevice)
{
    auto* module = makeModule (modulePanelsEqualiserID, 1, "CPU");
    ASSERT_NE (nullptr, module);
    ModulePanelsPagedDevice device (*module);
    device.KsetMappedDeviceID (0x500000009ull);
    top->KsetOnlineMode (1, 0xabc, 0x2, 5);

    top->KeditSimpleDSPDeviceParameterRequest (41, &device, module, nullptr, nullptr);
    auto* panel = top->KgetModuleControlPanel (41);
    ASSERT_NE (nullptr, panel);
    EXPECT_EQ (juce::String ("Lobby Controller"), panel->KgetTitleBar()->KgetTitle());
    EXPECT_EQ (0x9u, panel->KgetDeviceIDLow());
    EXPECT_EQ (0x5u, panel->KgetDeviceIDHigh());
    EXPECT_EQ (0, panel->KgetDeviceType());
    EXPECT_EQ (juce::String ((juce::int64) 0x500000009ll), modulePanelsAddressedDevices (*panel->KgetDisplay()));

    // The panel follows the device when the editor panel goes offline and online again.
    top->KsetOnlineMode (0, 0xabc, 0x2, 5);
    top->KsetOnlineMode (1, 0xabc, 0x2, 5);
    EXPECT_EQ (0x9u, panel->KgetDeviceIDLow());
    EXPECT_EQ (0x5u, panel->KgetDeviceIDHigh());

    top->KeditComponentRemoveRequest (41);
    EXPECT_EQ (nullptr, top->KgetModuleControlPanel (41));
    EXPECT_EQ (0, log.KcountLines ("component editing panel not found"));
}

// On a processor's schematic the resource button opens the resource monitor of its system
// component, and the mic/line pre page button the pre-amplifier page of its model.
TEST_F (ModuleControlPanels, TheSchematicsResourceButtonAndPreampPageButtonOpenTheirPanels)
{
    auto* schematic = site.KgetSchematic();
    const auto id = dynamic_cast<KComponent*> (schematic)->KgetComponentID();
    top->KeditContainerRequest (id, 0, schematic, 0);
    auto* child = dynamic_cast<KEditorPanel*> (top->KgetChildEditorPanel (id));
    ASSERT_NE (nullptr, child);

    juce::String model;
    KComponent *ioModule = nullptr, *hardware = nullptr, *system = nullptr, *cpu = nullptr;
    schematic->KgetSystemComponents (model, ioModule, hardware, system, cpu);
    ASSERT_NE (nullptr, system);
    ASSERT_NE (nullptr, cpu);

    child->KtitleButtonActionHandler (KTitleBar::kDeviceResourceButton);
    auto* resource = child->KgetModuleControlPanel (system->KgetComponentID());
    ASSERT_NE (nullptr, resource);
    EXPECT_EQ (juce::String ("Device Resource"), resource->KgetTitleBar()->KgetTitle());

    child->KpageChangeRequestHandler ("Kelvan_MicPrePanel");
    EXPECT_NE (nullptr, child->KgetModuleControlPanel (cpu->KgetComponentID())) << model;
    const auto panels = child->KgetNumModuleControlPanels();
    child->KpageChangeRequestHandler ("Main");
    EXPECT_EQ (panels, child->KgetNumModuleControlPanels());
}

// A layout change marks every item of the expanded page modified.
TEST_F (ModuleControlPanels, ALayoutChangeMarksTheExpandedPageModified)
{
    auto* panel = openEqualiser (16, 1);
    ASSERT_NE (nullptr, panel);
    auto* page = pageOf (16);
    ASSERT_NE (nullptr, page);
    ASSERT_GT (page->KgetNumChildren(), 0);
    for (int i = 0; i < page->KgetNumChildren(); ++i)
        dynamic_cast<KComponent*> (page->KgetChild (i))->KsetModified (false);

    panel->KlayoutChanged();
    for (int i = 0; i < page->KgetNumChildren(); ++i)
        EXPECT_TRUE (dynamic_cast<KComponent*> (page->KgetChild (i))->KisModified()) << i;
}

// Module panels tile and untile with the editor panel's other children.
TEST_F (ModuleControlPanels, ModulePanelsTileWithTheOtherChildren)
{
    auto* first = openEqualiser (17, 1);
    auto* second = openEqualiser (18, 1);
    ASSERT_NE (nullptr, first);
    ASSERT_NE (nullptr, second);
    ASSERT_EQ (2, top->KgetOpenChildCount());

    top->KtileChildPanels();
    EXPECT_TRUE (first->KisTiled());
    EXPECT_TRUE (second->KisTiled());
    first->KmaximisePanel();
    EXPECT_TRUE (top->KisAnyChildMaximised());
    first->KrestorePanel();
    top->KuntileChildPanels();
    EXPECT_FALSE (first->KisTiled());
    EXPECT_FALSE (second->KisTiled());
}

// The hosted processor panel fills the panel under its title bar, and a resize keeps the aspect.
TEST_F (ModuleControlPanels, TheEditorControlPanelKeepsItsAspectAndPlacesTheProcessorPanel)
{
    juce::Component area;
    area.setSize (1600, 1200);
    KEditorControlPanel panel (nullptr);
    area.addAndMakeVisible (panel);
    panel.KupdateArea();
    panel.KsetProcessorPanel (std::make_unique<KProcessorControlPanel> (nullptr, 0, 0));
    auto* processor = panel.KgetProcessorPanel();
    ASSERT_NE (nullptr, processor);
    EXPECT_EQ (&panel, processor->getParentComponent());
    EXPECT_EQ (juce::Rectangle<int> (3, 18, 994, 699), processor->getBounds());

    panel.setSize (1390, 1000);
    EXPECT_EQ (1389, panel.getWidth());
    EXPECT_EQ (1000, panel.getHeight());
    EXPECT_EQ (juce::Rectangle<int> (3, 18, 1383, 979), processor->getBounds());

    // A second processor panel takes the place of the first.
    panel.KsetProcessorPanel (std::make_unique<KProcessorControlPanel> (nullptr, 0, 0));
    ASSERT_NE (nullptr, panel.KgetProcessorPanel());
    EXPECT_NE (processor, panel.KgetProcessorPanel());
    EXPECT_EQ (&panel, panel.KgetProcessorPanel()->getParentComponent());
}

// A device's pages in one panel: page buttons by name (case ignored), invalid numbers logged,
// every page re-targeted, and the editor panel keeps its own identity.
TEST_F (ModuleControlPanels, DevicePagesSwitchByNameAndFollowTheOnlineMode)
{
    auto* module = makeModule (modulePanelsEqualiserID, 1, "Room EQ");
    ASSERT_NE (nullptr, module);
    ModulePanelsPagedDevice device (*module);
    device.KsetMappedControlIP ("10.0.0.7");
    top->KsetOnlineMode (0, 0xabc, 0x2, 5);

    top->KeditDeviceControlContainerRequest (21, &device);
    auto* panel = top->KgetDeviceControlPanel (21);
    ASSERT_NE (nullptr, panel);
    ASSERT_EQ (2, panel->KgetNumPages());
    EXPECT_EQ (0, panel->KgetCurrentPage());
    EXPECT_EQ (juce::String ("Lobby Controller"), panel->KgetTitleBar()->KgetTitle());

    // First opening: first page size + (4, 27) at scale 1.0, kept in the device's attributes.
    auto* first = panel->KgetPage (0)->KgetBoundContainer();
    auto* attributes = device.KgetEditingAttributesIfAny();
    ASSERT_NE (nullptr, attributes);
    EXPECT_EQ (first->KgetContainerWidth() + 4, attributes->KgetWidth());
    EXPECT_EQ (first->KgetContainerHeight() + 27, attributes->KgetHeight());
    EXPECT_DOUBLE_EQ (1.0, attributes->KgetScale());

    // The mend: the editor panel still addresses its own device.
    EXPECT_EQ (0xabcu, top->KgetDeviceIDLow());
    EXPECT_EQ (0x2u, top->KgetDeviceIDHigh());
    EXPECT_EQ (5, top->KgetDeviceType());
    EXPECT_EQ ((juce::uint32) (device.KgetMappedControlKey() & 0xffffffffu), panel->KgetDeviceIDLow());
    EXPECT_EQ (0x0F000000u, panel->KgetDeviceIDHigh());
    EXPECT_EQ (3, panel->KgetDeviceType());

    // Every control on every page carries the device's permanent ID.
    for (int page = 0; page < panel->KgetNumPages(); ++page)
        for (auto* view : modulePanelsControlViews (*panel->KgetPage (page)))
        {
            auto* identifier = view->KgetControl()->KgetDSPParameterID (0);
            EXPECT_EQ (77, identifier != nullptr ? identifier->KgetDevicePermID() : 77);
        }

    panel->KpageChangeRequestHandler ("SETUP");
    EXPECT_EQ (1, panel->KgetCurrentPage());
    EXPECT_EQ (panel->KgetPage (1), panel->KgetDisplay());
    panel->KpageChangeRequestHandler ("Nowhere");
    EXPECT_EQ (1, panel->KgetCurrentPage());

    for (const int invalid : { -1, 2 })
    {
        panel->kchangePage (invalid);
        EXPECT_EQ (1, panel->KgetCurrentPage());
        EXPECT_EQ (1, log.KcountLines ("KMultiPageControlPanel->kchangePage: Invalid Page Number" + juce::String (invalid)));
    }

    // A zoom scales every page, the hidden one too, at its page's size.
    panel->KsetZoom (1.5f);
    for (int page = 0; page < panel->KgetNumPages(); ++page)
    {
        auto* display = panel->KgetPage (page);
        EXPECT_EQ (juce::AffineTransform::scale (1.5f), display->getTransform()) << page;
        EXPECT_EQ (display->KgetBoundContainer()->KgetContainerWidth(), display->getWidth()) << page;
    }
    panel->KsetZoom (1.0f);

    // Hidden pages stay bound: online and offline reach both pages.
    top->KsetOnlineMode (1, 0xabc, 0x2, 5);
    const auto controlKey = juce::String ((juce::int64) device.KgetMappedControlKey());
    EXPECT_EQ (controlKey, modulePanelsAddressedDevices (*panel->KgetPage (0)));
    EXPECT_EQ (controlKey, modulePanelsAddressedDevices (*panel->KgetPage (1)));
    top->KsetOnlineMode (0, 0xabc, 0x2, 5);
    EXPECT_EQ (juce::String ("0"), modulePanelsAddressedDevices (*panel->KgetPage (0)));
    EXPECT_EQ (juce::String ("0"), modulePanelsAddressedDevices (*panel->KgetPage (1)));

    // A second request shows the same panel; a later opening takes the stored attributes.
    top->KeditDeviceControlContainerRequest (21, &device);
    EXPECT_EQ (1, device.requests);
    EXPECT_TRUE (top->KremoveDeviceControlPanel (21));
    EXPECT_FALSE (top->KremoveDeviceControlPanel (21));
    attributes->KsetPosition (40, 50);
    attributes->KsetSize (500, 400);
    top->KeditDeviceControlContainerRequest (21, &device);
    ASSERT_NE (nullptr, top->KgetDeviceControlPanel (21));
    EXPECT_EQ (juce::Rectangle<int> (40, 50, 500, 400), top->KgetDeviceControlPanel (21)->KgetNormalBounds());
    top->KeditComponentRemoveRequest (21);
    EXPECT_EQ (nullptr, top->KgetDeviceControlPanel (21));
}

// The resource monitor of a processor without channels of its own is the load meter; one with
// input channels gets the per-channel page. What the user sees: a four-channel equaliser and the
// load meter.
TEST_F (ModuleControlPanels, EqualiserAndResourcePanelsDrawTheirPages)
{
    auto* withChannels = makeModule (modulePanelsLevelID, 2, "Hardware");
    auto* withoutChannels = makeModule (modulePanelsToneID, 1, "System");
    ASSERT_NE (nullptr, withChannels);
    ASSERT_NE (nullptr, withoutChannels);
    ASSERT_EQ (0, withoutChannels->KgetNumInputPoints());
    top->KeditDeviceResourceRequest (33, withChannels);
    ASSERT_NE (nullptr, pageOf (33));
    EXPECT_GT (pageOf (33)->KgetNumChildren(), 3);
    top->KremoveModuleControlPanel (33);

    auto* equaliser = makeModule (modulePanelsEqualiserID, 1, "Room EQ");
    ASSERT_NE (nullptr, equaliser);
    ASSERT_TRUE (equaliser->KsetPropertyData (12, 4));   // four bands
    top->KeditDSPParameterRequest (31, equaliser);
    top->KeditDeviceResourceRequest (32, withoutChannels);
    ASSERT_NE (nullptr, top->KgetModuleControlPanel (31));
    // The bands are numbered from 1, one label per band.
    EXPECT_EQ (juce::StringArray ({ "1", "2", "3", "4" }), modulePanelsTemplateLabels (*pageOf (31), "#f"));
    ASSERT_NE (nullptr, pageOf (32));
    EXPECT_EQ (3, pageOf (32)->KgetNumChildren());   // heading, caption and the load meter
    EXPECT_EQ (juce::String ("Device Resource"), top->KgetModuleControlPanel (32)->KgetTitleBar()->KgetTitle());
    top->KgetModuleControlPanel (31)->KsetPanelBounds (40, 300, 620, 420);
    KTest::KwriteSnapshot (*top, "module_control_panels");

    // Offline, the panel shows the module's values: every control of the four bands has a value
    // of the module, and every value box shows it as drawn.
    EXPECT_EQ (juce::StringArray(), modulePanelsControlsWithoutValue (*top->KgetModuleControlPanel (31)->KgetDisplay(), *equaliser));
    int valueBoxes = 0;
    for (auto* view : modulePanelsControlViews (*top->KgetModuleControlPanel (31)->KgetDisplay()))
    {
        auto* dial = dynamic_cast<KGUIControlDialComponent*> (view);
        auto* control = dynamic_cast<KControlDialComponent*> (view->KgetControl());
        if (dial == nullptr || control == nullptr)
            continue;
        SCOPED_TRACE ((int) control->KgetFirstDSPParameterID()->KgetParameterNumber());
        EXPECT_NE (0, control->KgetDialType());
        if (control->KgetDialType() != 4)
            continue;
        ASSERT_NE (nullptr, dial->KgetValueLabel());
        // The value is drawn where the box shows it.
        EXPECT_FALSE (dial->KgetValueLabel()->getBounds().isEmpty());
        EXPECT_TRUE (control->KgetValueText().isNotEmpty());
        EXPECT_EQ (control->KgetValueText(), dial->KgetValueLabel()->getText());
        ++valueBoxes;
    }
    EXPECT_EQ (3 * 4, valueBoxes);   // gain, frequency and Q of four bands
}

// The sample site's equaliser, as its processor's design places it (two channels, four bands),
// shows each band's values offline: every value box and option box of every band reads a
// value the module holds, the frequencies the module's 1000 Hz.
TEST_F (ModuleControlPanels, TheSiteEqualiserShowsTheValuesOfEachOfItsBands)
{
    KDSPCompilableComponent* equaliser = nullptr;
    for (int i = 0; i < site.KgetSchematic()->KgetNumChildren(); ++i)
        if (auto* module = dynamic_cast<KDSPCompilableComponent*> (site.KgetSchematic()->KgetChild (i)); module != nullptr && module->KgetName() == "Analog EQ")
            equaliser = module;
    ASSERT_NE (nullptr, equaliser);
    ASSERT_EQ (4, equaliser->KgetBandCount());

    top->KeditDSPParameterRequest (equaliser->KgetComponentID(), equaliser);
    auto* panel = top->KgetModuleControlPanel (equaliser->KgetComponentID());
    ASSERT_NE (nullptr, panel);
    EXPECT_EQ (juce::StringArray ({ "1", "2", "3", "4" }), modulePanelsTemplateLabels (*pageOf (equaliser->KgetComponentID()), "#f"));

    EXPECT_EQ (juce::StringArray(), modulePanelsControlsWithoutValue (*panel->KgetDisplay(), *equaliser));
    juce::StringArray frequencies;
    for (auto* view : modulePanelsControlViews (*panel->KgetDisplay()))
    {
        auto* dial = dynamic_cast<KGUIControlDialComponent*> (view);
        if (dial != nullptr && dial->KgetValueLabel() != nullptr && view->KgetControl()->KgetFirstDSPParameterID()->KgetParameterNumber() == 1)
            frequencies.add (dial->KgetValueLabel()->getText());
    }
    EXPECT_EQ (juce::StringArray ({ "1000Hz", "1000Hz", "1000Hz", "1000Hz" }), frequencies);
    EXPECT_EQ (juce::StringArray(), modulePanelsCutChoices (*panel->KgetDisplay()));
}

// A device of another maker placed on a site gets the compiled-in page of the protocol it is
// controlled by, one page per sixteen channels, and its live panel shows them.
TEST_F (ModuleControlPanels, ThirdPartyDevicesShowTheirProtocolsPages)
{
    const struct
    {
        const char* model;
        int pages;
        const char* snapshot;
    } cases[] = {
        { "AMP-DANTE-4X600", 1, "third-party-page-amplifier" },
        { "MEDIA-PLAYER", 1, "third-party-page-media-player" },
        { "DIGITAL-MIXER-24", 2, "third-party-page-mixer" },
    };

    juce::uint16 id = 40;
    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.model);
        const auto* definition = KDefinitionLibraryManager::KgetInstance().KgetDefinitionByName (row.model);
        ASSERT_NE (nullptr, definition);
        auto device = KObjectFactory::KcreateObjectAs<KDanteDevice> (definition->KgetID(), site.KgetProject(), nullptr);
        ASSERT_NE (nullptr, device);
        ASSERT_NE (nullptr, device->KcreateDefaultChild()) << log.KgetText();
        EXPECT_EQ (row.pages, device->KgetNumChildren());

        top->KeditDeviceControlContainerRequest (++id, device.get());
        auto* panel = top->KgetDeviceControlPanel (id);
        ASSERT_NE (nullptr, panel);
        ASSERT_EQ (row.pages, panel->KgetNumPages());
        EXPECT_GT (modulePanelsControlViews (*panel->KgetPage (0)).size(), 3u);
        KTest::KwriteSnapshot (*panel, row.snapshot);
        top->KcloseDeviceControlPanel (id);
    }
}

// Every panel that shows a zoom slider lays its title bar out again when it shows the slider:
// the project's panel, a schematic, a module's page and a device's page each show their title
// from the left edge with the slider after it and before the buttons. The slider stayed where
// the bar made it, over the start of the title, unless the panel happened to change size after:
// the project's panel never did, and a page opened in a project as narrow as at the console's
// start size took the whole area and kept the size it was made at.
TEST_F (ModuleControlPanels, TheZoomSliderOfEveryPanelStandsBetweenTheTitleAndTheButtons)
{
    const auto sliderProblems = [] (KBaseTitleBarPanel* panel)
    {
        juce::StringArray found;
        auto* bar = panel != nullptr ? panel->KgetTitleBar() : nullptr;
        auto* slider = bar != nullptr ? bar->KgetZoomSlider() : nullptr;
        if (slider == nullptr || ! slider->isVisible())
            return juce::StringArray ("no slider shows");
        const auto title = bar->KgetTitleArea();
        if (title.isEmpty())
            found.add ("the title has no room");
        if (slider->getX() < title.getRight())
            found.add ("the slider " + slider->getBounds().toString() + " lies over the title " + title.toString());
        for (int id = 0; id < KTitleBar::kNumButtons; ++id)
            if (auto* button = bar->KgetButton (id); button != nullptr && button->isVisible()
                                                     && slider->getBounds().intersects (button->getBounds()))
                found.add ("the slider lies over button " + juce::String (id));
        return found;
    };
    EXPECT_TRUE (sliderProblems (top.get()).isEmpty()) << "the project's panel: " << sliderProblems (top.get()).joinIntoString ("; ");

    top->KsetPanelBounds (0, 0, 290, 520);
    auto* schematic = site.KgetSchematic();
    const auto schematicID = dynamic_cast<KComponent*> (schematic)->KgetComponentID();
    top->KeditContainerRequest (schematicID, 0, schematic, 0);
    ASSERT_NE (nullptr, openEqualiser (41, 2));
    const auto* definition = KDefinitionLibraryManager::KgetInstance().KgetDefinitionByName ("GENERIC-DANTE-2X2");
    ASSERT_NE (nullptr, definition);
    auto dante = KObjectFactory::KcreateObjectAs<KDanteDevice> (definition->KgetID(), site.KgetProject(), nullptr);
    ASSERT_NE (nullptr, dante);
    ASSERT_NE (nullptr, dante->KcreateDefaultChild());
    top->KeditDeviceControlContainerRequest (42, dante.get());

    const struct
    {
        const char* name;
        KBaseTitleBarPanel* panel;
    } cases[] = {
        { "the schematic's panel", top->KgetChildEditorPanel (schematicID) },
        { "the module's page", top->KgetModuleControlPanel (41) },
        { "the device's page", top->KgetDeviceControlPanel (42) },
    };
    for (const auto& c : cases)
    {
        const auto found = sliderProblems (c.panel);
        EXPECT_TRUE (found.isEmpty()) << c.name << ": " << found.joinIntoString ("; ");
    }
    top->KcloseDeviceControlPanel (42);
}

// Every compiled-in panel document, expanded as a module's page is, shows each of its items
// clear of every other: a view that its kind makes taller than the document's box (a dial, a
// meter) must not reach into the row below. No document stacks items on purpose (no caption
// lies on its control, no frame groups controls), so any two items that meet are a fault.
TEST_F (ModuleControlPanels, NoTwoItemsOfACompiledInPanelOverlap)
{
    const KTest::KScopedInterfaceLanguage english (0);
    const auto files = juce::File (CONSOLE_EMBEDDED_PANELS_DIR).findChildFiles (juce::File::findFiles, false, "*.xml");
    ASSERT_GT (files.size(), 200);
    for (const auto& file : files)
    {
        const auto name = KUtility::KgetResourceNameFromFileName (file.getFileName());
        SCOPED_TRACE (name.toStdString());
        ASSERT_TRUE (KUtility::KhasNamedResource (name)) << "not compiled in";
        auto page = KObjectFactory::KcreateObjectAs<KExpandableControlPanelContainer> (panelLayoutPageObjectID, nullptr, nullptr);
        ASSERT_NE (nullptr, page);
        ASSERT_TRUE (page->KloadContainerXMLFromResource (name));
        page->KexpandMultiChannelControlElements (panelLayoutCopies, panelLayoutCopies, panelLayoutCopies, 0, nullptr, nullptr,
                                                  -1, -1, {});
        auto made = page->KcreateControlDisplay (top->KgetEditor());
        auto* display = dynamic_cast<KControlDisplay*> (made.get());
        ASSERT_NE (nullptr, display);
        display->KinstantiateContainerGUIComponent();
        const auto items = panelLayoutItems (*display);
        EXPECT_GT (items.size(), 0u);
        EXPECT_EQ (juce::StringArray(), KTest::KfindOverlaps (items));
        // The display shows the page: it goes first.
        made.reset();
    }
}

// Every IO card that a processor from the palette carries opens its page on a double-click in
// the processor's schematic, as a placed processor is given it: each control shows a value that
// the processor's hardware module holds for the card's channel (counted from the card's first
// channel), none is bound to the card, which holds no values. A card whose settings the
// hardware module does not keep shows its title.
TEST_F (ModuleControlPanels, EveryCardOfAPaletteProcessorOpensItsPageWithItsChannelsValues)
{
    const KTest::KScopedInterfaceLanguage english (0);
    KComponentSelectionDisplay palette;
    palette.KsetPaletteMode (KComponentSelectionDisplay::kModeProject);
    auto* editor = top->KgetEditor();
    std::set<int> cardKinds;
    int controls = 0;
    for (auto* leaf : *palette.KgetCurrentEntryList())
    {
        const auto* definition = reinterpret_cast<const KObjectDefinition*> (leaf->KgetTag());
        if (dynamic_cast<const KPembraDeviceDefinition*> (definition) == nullptr)
            continue;
        auto* device = dynamic_cast<KBaseDevice*> (KBaseObject::KcreateObject (definition->KgetID(), site.KgetProject(), nullptr));
        ASSERT_NE (nullptr, device) << definition->KgetName();
        // As the project editor takes a processor dropped from the palette.
        ASSERT_TRUE (editor->KdropOrPasteComponentToContainer (dynamic_cast<KBaseObject*> (device)));
        for (int s = 0; s < device->KgetNumChildren(); ++s)
        {
            auto* schematic = dynamic_cast<KSchematicContainer*> (device->KgetChild (s));
            if (schematic == nullptr)
                continue;
            juce::String model;
            KComponent *ioModule = nullptr, *hardware = nullptr, *system = nullptr, *cpu = nullptr;
            schematic->KgetSystemComponents (model, ioModule, hardware, system, cpu);
            for (int c = 0; c < schematic->KgetNumChildren(); ++c)
            {
                auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (schematic->KgetChild (c));
                if (card == nullptr)
                    continue;
                SCOPED_TRACE ((definition->KgetName() + ": " + card->KgetName()).toStdString());
                cardKinds.insert (card->KgetObjectID());
                KGUIModuleConnectivityComponent view (card);
                editor->KguiComponentDoubleClickRequestHandler (&view);
                // The request names the view's component ID.
                auto* panel = top->KgetModuleControlPanel (view.KgetComponentID());
                ASSERT_NE (nullptr, panel);
                EXPECT_EQ (card->KgetName(), panel->KgetTitleBar()->KgetTitle());
                for (auto* control : modulePanelsControlViews (*panel->KgetDisplay()))
                {
                    auto* identifier = control->KgetControl()->KgetFirstDSPParameterID();
                    ASSERT_NE (nullptr, identifier);
                    SCOPED_TRACE ((int) identifier->KgetParameterNumber());
                    auto* bound = control->KgetControl()->KgetAttachedModule();
                    ASSERT_NE (nullptr, bound);
                    EXPECT_EQ (dynamic_cast<KBaseObject*> (hardware), dynamic_cast<KBaseObject*> (bound));
                    juce::var held;
                    EXPECT_TRUE (bound->KgetCurrentValue (identifier->KgetParameterAddress(), held));
                    const int channel = identifier->KgetChannel();
                    EXPECT_TRUE (channel == 255 || (channel >= card->KgetCardChannelOffset()
                                                    && channel < card->KgetCardChannelOffset() + card->KgetPointsPerCard()))
                        << "channel " << channel;
                    ++controls;
                }
                EXPECT_EQ (juce::StringArray(), modulePanelsCutChoices (*panel->KgetDisplay()));
                top->KremoveModuleControlPanel (view.KgetComponentID());
            }
        }
    }
    EXPECT_TRUE (dialogs.KgetRequests().empty()) << dialogs.KgetRequests().front().message;
    // The palette's processors carry analog input and output cards and the action trigger.
    EXPECT_EQ (1u, cardKinds.count (65527)) << "no palette processor carries an analog input card";
    EXPECT_EQ (1u, cardKinds.count (65526)) << "no palette processor carries an analog output card";
    EXPECT_GT (controls, 0);
}
