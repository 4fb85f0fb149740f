#include "definitions/KCalvoriaDeviceDefinition.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KBaseDevice.h"
#include "devices/KBrastelDevice.h"
#include "devices/KDefaultSchematic.h"
#include "devices/KPembraDSPDevice.h"
#include "devices/tests/DeviceTestSupport.h"
#include "dsp/KDSPParameterID.h"
#include "foundation/KResources.h"
#include "model/KObjectFactory.h"
#include "model/io/KConnectivityComponent.h"
#include "model/io/KModuleConnectivityComponent.h"
#include "model/modules/KCompilableComponent.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KControlMiniControlComponent.h"
#include "project/KCANControllerContainer.h"
#include "project/KControlPanelContainer.h"
#include "project/KExpandableControlPanelContainer.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KCompileFixtures.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

// What a user gets who places a device of the compiled-in libraries: the default design or
// page template its definition names, read from the program's resources and fit for the model.
namespace
{
    constexpr int designsProjectID = 130001;
    constexpr int designsPembraProcessorID = 701008;  // a first-family processor the factory builds
    constexpr int designsWallControllerID = 701021;
    constexpr juce::uint64 designsImageDeviceID = 0x00A0B0C0D0E1ull;
    constexpr int designsLibraryHoldID = 139999;  // no definition of the libraries has it

    const char* const designsDeviceDocuments[] = { "KelvanCalvoriaDeviceComponentConf_xml", "KelvanPembraDeviceComponentConf_xml",
                                                   "Kelvan3rdPartyDeviceConf_xml" };

    /** The DEFINITION elements of a compiled-in definition document. */
    std::vector<std::unique_ptr<juce::XmlElement>> designsDefinitionElements (const char* resourceName)
    {
        int size = 0;
        const char* data = KUtility::KgetNamedResource (resourceName, size);
        std::vector<std::unique_ptr<juce::XmlElement>> elements;
        if (data == nullptr)
            return elements;
        const auto root = juce::XmlDocument (juce::String::fromUTF8 (data, size)).getDocumentElement();
        if (root == nullptr)
            return elements;
        for (auto* library : root->getChildWithTagNameIterator ("LIBRARY"))
            for (auto* definition : library->getChildWithTagNameIterator ("DEFINITION"))
                elements.push_back (std::make_unique<juce::XmlElement> (*definition));
        return elements;
    }

    /** The number of COMPONENT elements of the resource's first element below the root. */
    int designsTemplateControlCount (const juce::String& resourceName)
    {
        int size = 0;
        const char* data = KUtility::KgetNamedResource (resourceName.toRawUTF8(), size);
        const auto root = data != nullptr ? juce::XmlDocument (juce::String::fromUTF8 (data, size)).getDocumentElement() : nullptr;
        int count = 0;
        if (root != nullptr)
            for (auto* page : root->getChildIterator())
                if (page->getTagName() != "KELVAN_HEADER")
                    for (auto* component : page->getChildWithTagNameIterator ("COMPONENT"))
                        count += component != nullptr ? 1 : 0;
        return count;
    }

    // The fields by which a processor definition names its hardware, system and CPU pages,
    // and the two device-resource pages the processor editor opens by name.
    const char* const designsPanelFields[] = { "HW_PANEL_NAME", "SYS_PANEL_NAME", "CPU_PANEL_NAME" };
    const char* const designsDeviceResourcePages[] = { "DeviceResource", "PembraDeviceResource" };
    constexpr int designsExpandablePageID = 130021;
    constexpr int designsAnalogInputModuleID = 3;
    constexpr juce::uint8 designsWholeModuleChannel = 255;

    juce::String designsPanelResource (const juce::String& panelName)
    {
        return "Kelvan_" + panelName + "_xml";
    }

    /** Duplicate policy of each parameter of each DSP module definition, by module NAME and
        parameter ID, read from the compiled-in document. */
    std::map<juce::String, std::map<int, juce::String>> designsParameterPolicies()
    {
        std::map<juce::String, std::map<int, juce::String>> policies;
        for (const auto& module : designsDefinitionElements ("KelvanDSPComponentConf_xml"))
            for (auto* parameter : module->getChildWithTagNameIterator ("DSP_PARAMETER"))
                policies[module->getStringAttribute ("NAME")][parameter->getIntAttribute ("ID")]
                    = parameter->getStringAttribute ("DUPLICATE_POLICY", "MODULE");
        return policies;
    }

    /** How the processor editor opens a device panel: on which of the processor's components,
        the first of which gives the page its channels. */
    struct DesignsPanelPlacement
    {
        juce::String panelName;
        const char* how;
        juce::Array<KComponent*> components;
    };

    int designsControlCount (const KBaseContainer& page)
    {
        int count = 0;
        for (int i = 0; i < page.KgetNumChildren(); ++i)
            count += dynamic_cast<KControlBaseComponent*> (page.KgetChild (i)) != nullptr ? 1 : 0;
        return count;
    }

    /** The compiled-in libraries in the process-wide manager, the core's classes, a project,
        and nothing asked of the user without the test seeing it. */
    class DefaultDesignsTest : public KDeviceTest::ManagerTest
    {
    protected:
        void SetUp() override
        {
            KDeviceTest::ManagerTest::SetUp();
            ASSERT_TRUE (KDefinitionLibraryManager::KgetInstance().KloadAllLibraries());
            project = KObjectFactory::KcreateObjectAs<KProjectContainer> (designsProjectID, nullptr, nullptr);
            ASSERT_NE (nullptr, project);
        }

        void TearDown() override
        {
            project.reset();
            scoped.clear();
            libraryHold.reset();
            KDefinitionLibraryManager::KgetInstance().KclearAllLibraries();
            KDeviceTest::ManagerTest::TearDown();
        }

        static KDefinitionLibraryManager& manager() { return KDefinitionLibraryManager::KgetInstance(); }

        /** A first-family processor whose definition is the element's, under an ID the
            factory builds the processor class for. */
        std::unique_ptr<KPembraDSPDevice> makePembraProcessor (const juce::XmlElement& element)
        {
            juce::XmlElement copy (element);
            copy.setAttribute ("ID", designsPembraProcessorID);
            copy.setAttribute ("NAME", "DESIGN-" + element.getStringAttribute ("NAME"));
            copy.setAttribute ("DSP_D_TYPE", 1);

            // The libraries are emptied when the last scoped definition goes; a record held for
            // the test's life keeps them while one processor definition replaces the other.
            if (libraryHold == nullptr)
                libraryHold = std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_CONTAINER, designsLibraryHoldID, "DESIGN-HOLD",
                                                                          "Keeps the libraries");
            scoped.clear();
            scoped.push_back (std::make_unique<KTest::KScopedDefinition> (
                K_LIBRARY_PEMBRA_DEVICE, KTest::KloadDefinition (std::make_unique<KPembraDeviceDefinition>(), copy.toString())));
            return KObjectFactory::KcreateObjectAs<KPembraDSPDevice> (designsPembraProcessorID, project.get(), nullptr);
        }

        /** Validates the device and compiles its schematic on that many cores; nothing may be
            asked or reported. */
        void expectCompiles (KBaseDevice& device, KSchematicContainer& schematic, int family, juce::uint32 cores)
        {
            SCOPED_TRACE ("cores " + juce::String ((int) cores));
            schematic.KsetDSPDeviceType (family, cores);
            KTest::KScriptedDialogAnswerer answers;
            juce::uint32 code = 0;
            juce::String message;
            EXPECT_TRUE (device.KvalidateDevice (code, message)) << message;
            EXPECT_EQ (0u, code) << message;

            int result = 0;
            juce::String report;
            auto images = KTest::KmakeCompileImages (family, designsImageDeviceID, cores);
            ASSERT_TRUE (images.initialised);
            EXPECT_TRUE (schematic.KcompileSchematic (&device, images.netlist.get(), images.preset.get(), images.thirdParty.get(),
                                                      &result, &report)) << report;
            for (juce::uint32 core = 0; core < cores; ++core)
                EXPECT_LE (schematic.KgetMIPSUsage ((int) core), 100.0);
            EXPECT_EQ (0, result) << report;
            EXPECT_TRUE (report.isEmpty()) << report;
            EXPECT_TRUE (answers.KgetRequests().empty());
        }

        KTest::KScopedProcessStateReset reset;
        KTest::KTemporaryAppData appData;
        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { K_LOG_ERROR };
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> scoped;
        std::unique_ptr<KTest::KScopedDefinition> libraryHold;
        std::unique_ptr<KProjectContainer> project;
    };
}

// Every document a definition's CHILD names is compiled in; the names come from the documents.
TEST_F (DefaultDesignsTest, EveryDocumentADefinitionNamesIsCompiledIn)
{
    int named = 0;
    for (const auto* document : designsDeviceDocuments)
        for (const auto& element : designsDefinitionElements (document))
        {
            const auto child = element->getStringAttribute ("CHILD");
            if (child.isEmpty())
                continue;
            ++named;
            EXPECT_TRUE (KUtility::KhasNamedResource (KUtility::KgetResourceNameFromFileName (child)))
                << element->getStringAttribute ("NAME") << " names " << child;
        }
    EXPECT_GT (named, 150);
}

// Each processor model gets its default design, which validates and compiles for the model
// without a question; a two-core model's design compiles on one core and on two.
TEST_F (DefaultDesignsTest, EveryDefaultDesignLoadsValidatesAndCompilesForItsModel)
{
    int designs = 0;
    int twoCoreDesigns = 0;
    for (const auto* document : designsDeviceDocuments)
        for (const auto& element : designsDefinitionElements (document))
        {
            const auto child = element->getStringAttribute ("CHILD");
            const int family = element->getIntAttribute ("DSP_D_TYPE", -1);
            const auto compileType = element->getStringAttribute ("COMPILE_TYPE");
            const bool calvoriaProcessor = compileType == "CALVORIA_DSP";
            const bool pembraProcessor = family == 1 && element->getStringAttribute ("PROCESSOR", "NO_PROCESSOR") != "NO_PROCESSOR";
            if (child.isEmpty() || ! (calvoriaProcessor || pembraProcessor))
                continue;

            SCOPED_TRACE ((element->getStringAttribute ("NAME") + " " + child).toStdString());
            ++designs;
            const int id = element->getIntAttribute ("ID");
            std::unique_ptr<KBaseObject> object;
            juce::uint32 cores = 1;
            if (calvoriaProcessor)
            {
                object.reset (KBaseObject::KcreateObject (id, project.get(), nullptr));
            }
            else
            {
                auto processor = makePembraProcessor (*element);
                ASSERT_NE (nullptr, processor);
                const auto* definition = dynamic_cast<const KPembraDeviceDefinition*> (processor->KgetDefinition());
                ASSERT_NE (nullptr, definition);
                if (definition->KgetProcessor() != nullptr)
                    cores = (juce::uint32) definition->KgetProcessor()->KgetNumberOfDSPCores();
                object = std::move (processor);
            }
            auto* device = dynamic_cast<KBaseDevice*> (object.get());
            ASSERT_NE (nullptr, device);

            auto* schematic = dynamic_cast<KSchematicContainer*> (device->KcreateDefaultChild());
            ASSERT_NE (nullptr, schematic) << log.KgetMessages().joinIntoString ("\n");
            EXPECT_EQ (calvoriaProcessor ? 0 : 1, schematic->KgetDSPType());
            EXPECT_GT (schematic->KgetNumChildren(), 0);
            twoCoreDesigns += cores > 1 ? 1 : 0;
            for (juce::uint32 onCores = 1; onCores <= cores; ++onCores)
                expectCompiles (*device, *schematic, calvoriaProcessor ? 0 : 1, onCores);
        }

    EXPECT_GT (designs, 150);
    EXPECT_GT (twoCoreDesigns, 0); // the two-core models are compiled on both cores
}

// The fixed design of the third platform, which no definition of the libraries names yet,
// reads into a processor of that platform with the platform's link module.
TEST_F (DefaultDesignsTest, TheThirdPlatformsDesignReadsWithItsModules)
{
    juce::XmlElement element ("DEFINITION");
    element.setAttribute ("NAME", "GALLENTA-1");
    element.setAttribute ("PROCESSOR", "GALLENTA_DSP");
    element.setAttribute ("CHILD", "Gallenta_1_Schematic.xml");
    auto device = makePembraProcessor (element);
    ASSERT_NE (nullptr, device);
    auto* schematic = dynamic_cast<KSchematicContainer*> (device->KcreateDefaultChild());
    ASSERT_NE (nullptr, schematic);
    EXPECT_EQ (2u, schematic->KgetCoreCount());
    bool linkModule = false;
    for (int i = 0; i < schematic->KgetNumChildren(); ++i)
        if (auto* component = dynamic_cast<KComponent*> (schematic->KgetChild (i)))
            linkModule = linkModule || component->KgetObjectID() == 65500;
    EXPECT_TRUE (linkModule);
    expectCompiles (*device, *schematic, 1, 2);
}

// Every hardware, system and CPU page that a processor definition names is compiled in, and so
// are the editor's two device-resource pages; the names come from the documents.
TEST_F (DefaultDesignsTest, EveryPanelADefinitionNamesIsCompiledIn)
{
    std::set<juce::String> named (std::begin (designsDeviceResourcePages), std::end (designsDeviceResourcePages));
    int fields = 0;
    for (const auto* document : designsDeviceDocuments)
        for (const auto& element : designsDefinitionElements (document))
            for (const auto* field : designsPanelFields)
                if (const auto name = element->getStringAttribute (field); name.isNotEmpty())
                {
                    ++fields;
                    named.insert (name);
                }

    EXPECT_GT (fields, 3 * 150);
    for (const auto& name : named)
        EXPECT_TRUE (KUtility::KhasNamedResource (designsPanelResource (name))) << name;
}

// Each processor's pages, opened as the editor opens them on its default design, load as
// expandable pages whose every control is bound to the system component whose parameter it
// shows: a parameter set per channel once on each channel of the opening module, any other
// once for the whole module.
TEST_F (DefaultDesignsTest, EachProcessorsPanelsBindToItsSystemComponentsOnEveryChannel)
{
    const auto policies = designsParameterPolicies();
    std::map<juce::String, int> placedPanels;
    int processors = 0, multiChannelPages = 0;
    for (const auto* document : designsDeviceDocuments)
        for (const auto& element : designsDefinitionElements (document))
        {
            const auto hardwarePanel = element->getStringAttribute ("HW_PANEL_NAME");
            if (hardwarePanel.isEmpty() || element->getStringAttribute ("CHILD").isEmpty())
                continue;

            SCOPED_TRACE (element->getStringAttribute ("NAME").toStdString());
            ++processors;
            std::unique_ptr<KBaseObject> object;
            if (element->getStringAttribute ("COMPILE_TYPE") == "CALVORIA_DSP")
                object.reset (KBaseObject::KcreateObject (element->getIntAttribute ("ID"), project.get(), nullptr));
            else
                object = makePembraProcessor (*element);
            auto* device = dynamic_cast<KBaseDevice*> (object.get());
            ASSERT_NE (nullptr, device);
            auto* schematic = dynamic_cast<KSchematicContainer*> (device->KcreateDefaultChild());
            ASSERT_NE (nullptr, schematic);

            auto* hardware = schematic->KgetHardwareComponent();
            auto* system = schematic->KgetSystemComponent();
            auto* cpu = schematic->KgetCPUComponent();
            ASSERT_TRUE (hardware != nullptr && system != nullptr && cpu != nullptr);
            KComponent* analogInputs = nullptr;
            for (int i = 0; i < schematic->KgetNumChildren() && analogInputs == nullptr; ++i)
                if (auto* module = dynamic_cast<KComponent*> (schematic->KgetChild (i));
                    module != nullptr && module->KgetObjectID() == designsAnalogInputModuleID)
                    analogInputs = module;

            // The microphone and line page of the analog inputs takes the hardware panel's
            // name (a design without analog input module has none); the system and CPU pages
            // are pages of the system and CPU components, the named one first; the
            // device-resource page opens on the hardware and the second core's system
            // component.
            std::vector<DesignsPanelPlacement> placements;
            if (analogInputs != nullptr)
                placements.push_back ({ hardwarePanel, "mic/line", { analogInputs, system, hardware } });
            placements.push_back ({ element->getStringAttribute ("SYS_PANEL_NAME"), "system", { system, cpu } });
            placements.push_back ({ element->getStringAttribute ("CPU_PANEL_NAME"), "CPU", { cpu, system } });
            for (const auto* resourcePage : designsDeviceResourcePages)
                if (hardwarePanel == resourcePage || element->getStringAttribute ("CPU_PANEL_NAME") == resourcePage)
                {
                    juce::Array<KComponent*> components { hardware };
                    if (auto* secondSystem = schematic->KgetSecondSystemComponent())
                        components.add (secondSystem);
                    placements.push_back ({ resourcePage, "device resource", components });
                }

            for (const auto& placement : placements)
            {
                SCOPED_TRACE ((juce::String (placement.how) + " " + placement.panelName).toStdString());
                // The first component's input and output counts size the page; an element of a
                // page without channels stays as drawn, on the first channel.
                auto* first = dynamic_cast<KModuleConnectivityComponent*> (placement.components.getFirst());
                ASSERT_NE (nullptr, first);
                const int inputs = first->KgetNumInputs(), outputs = first->KgetNumOutputs();
                const int channels = juce::jmax (1, outputs != 0 ? outputs : inputs);

                // The page binds its controls to the DSP modules among the components; the
                // others it names by their definition.
                juce::Array<KCompilableComponent*> modules;
                std::map<juce::String, KCompilableComponent*> byName;
                for (auto* component : placement.components)
                {
                    ASSERT_NE (nullptr, component->KgetDefinition());
                    auto* module = dynamic_cast<KCompilableComponent*> (component);
                    if (module != nullptr)
                        modules.add (module);
                    byName[component->KgetDefinition()->KgetName()] = module;
                }

                auto page = KObjectFactory::KcreateObjectAs<KExpandableControlPanelContainer> (designsExpandablePageID, nullptr, nullptr);
                ASSERT_NE (nullptr, page);
                ASSERT_TRUE (page->KloadContainerXMLFromResource (designsPanelResource (placement.panelName)));
                ASSERT_TRUE (page->KexpandMultiChannelControlElements (inputs, outputs, 0, 0, nullptr, nullptr, -1, -1, modules));
                ++placedPanels[placement.panelName];
                multiChannelPages += channels > 1 ? 1 : 0;

                std::map<std::pair<juce::String, int>, std::set<int>> shown;
                EXPECT_GT (designsControlCount (*page), 0);
                for (int i = 0; i < page->KgetNumChildren(); ++i)
                {
                    auto* control = dynamic_cast<KControlBaseComponent*> (page->KgetChild (i));
                    if (control == nullptr)
                        continue;
                    const auto* parameter = control->KgetFirstDSPParameterID();
                    if (parameter == nullptr)
                    {
                        EXPECT_TRUE (control->KisNonControllable()); // a figure the page only shows
                        continue;
                    }
                    const auto& moduleName = parameter->KgetModuleDefinitionName();
                    const auto named = byName.find (moduleName);
                    ASSERT_NE (byName.end(), named) << moduleName << " is not among the components the page opens on";
                    EXPECT_EQ (named->second, control->KgetAttachedModule()) << moduleName;
                    shown[{ moduleName, (int) parameter->KgetParameterNumber() }].insert ((int) parameter->KgetChannel());
                }

                for (const auto& [key, shownChannels] : shown)
                {
                    SCOPED_TRACE ((key.first + " parameter " + juce::String (key.second)).toStdString());
                    const auto module = policies.find (key.first);
                    ASSERT_NE (policies.end(), module);
                    const auto policy = module->second.find (key.second);
                    ASSERT_NE (module->second.end(), policy);
                    std::set<int> expected;
                    if (policy->second == "CHANNEL")
                        for (int c = 0; c < channels; ++c)
                            expected.insert (c);
                    else
                        expected.insert (designsWholeModuleChannel);
                    EXPECT_EQ (expected, shownChannels);
                }
            }
        }

    EXPECT_GT (processors, 150);
    EXPECT_GT (multiChannelPages, 150);
    for (const auto* resourcePage : designsDeviceResourcePages)
        EXPECT_GT (placedPanels[resourcePage], 0) << resourcePage;
    EXPECT_GE (placedPanels.size(), 13u);
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetMessages().joinIntoString ("\n");
}

// Placing a panel of each kind gives its template page with the template's controls.
TEST_F (DefaultDesignsTest, EachPanelKindGetsItsTemplatePageWithItsControls)
{
    struct PageCase
    {
        const char* name;
        juce::String resource;
        std::function<KBaseContainer*()> place;
    };

    std::vector<std::unique_ptr<KBaseObject>> placed;
    const auto placeModel = [this, &placed] (int id) -> KBaseContainer*
    {
        std::unique_ptr<KBaseObject> object (KBaseObject::KcreateObject (id, project.get(), nullptr));
        auto* device = dynamic_cast<KBaseDevice*> (object.get());
        if (device == nullptr)
            return nullptr;
        auto* page = dynamic_cast<KBaseContainer*> (device->KcreateDefaultChild());
        placed.push_back (std::move (object));
        return page;
    };

    auto can = KObjectFactory::KcreateObjectAs<KCANControllerContainer> (130025, project.get(), nullptr);
    ASSERT_NE (nullptr, can);
    scoped.push_back (KTest::KscopedPembraModel (designsWallControllerID, "WALL-CONTROLLER", " CHILD=\"Panel_Brastel.xml\""));

    std::vector<PageCase> cases;
    for (const auto& element : designsDefinitionElements ("KelvanCalvoriaDeviceComponentConf_xml"))
        if (element->getStringAttribute ("COMPILE_TYPE") == "CALVORIA_MINI")
        {
            const int id = element->getIntAttribute ("ID");
            cases.push_back ({ "mini panel", KUtility::KgetResourceNameFromFileName (element->getStringAttribute ("CHILD")),
                               [placeModel, id] { return placeModel (id); } });
        }
    for (const auto* resource : { "CAN_K1_xml", "CAN_S4_xml", "CAN_S4K1_xml" })
        cases.push_back ({ "CAN page", resource, [&can, resource] {
                               return dynamic_cast<KBaseContainer*> (can->KcreateSpecificChild (resource, "Page", (juce::uint8) can->KgetFreeBusID()));
                           } });
    cases.push_back ({ "wall controller", "Panel_Brastel_xml", [placeModel] { return placeModel (designsWallControllerID); } });
    cases.push_back ({ "Dante device", "GenericDante_xml", [placeModel] { return placeModel (900002); } });

    ASSERT_EQ (10u, cases.size());
    int templatesWithControls = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((juce::String (c.name) + " " + c.resource).toStdString());
        auto* page = c.place();
        ASSERT_NE (nullptr, page) << log.KgetMessages().joinIntoString ("\n");
        EXPECT_NE (nullptr, dynamic_cast<KControlPanelContainer*> (page));
        const int controls = designsTemplateControlCount (c.resource);
        templatesWithControls += controls > 0 ? 1 : 0;
        EXPECT_EQ (controls, designsControlCount (*page));
        if (c.resource.startsWith ("PanelMini"))
        {
            // Each key and knob is numbered on the panel, from 1 in reading order.
            for (int i = 0; i < page->KgetNumChildren(); ++i)
            {
                auto* control = dynamic_cast<KControlMiniControlComponent*> (page->KgetChild (i));
                ASSERT_NE (nullptr, control);
                EXPECT_EQ (i + 1, (int) control->KgetControllerID());
            }
        }
    }
    EXPECT_EQ (8, templatesWithControls); // all but the one-knob mini panel and the Dante page
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetMessages().joinIntoString ("\n");
}

// A project holding one device of each model of the device libraries, each with its default
// child, saves and reads back into a project that saves the same bytes.
TEST_F (DefaultDesignsTest, AProjectWithOneDeviceOfEachModelSavesAndReadsBackByteForByte)
{
    int devices = 0;
    for (auto member : { K_LIBRARY_CALVORIA_DEVICE, K_LIBRARY_PEMBRA_DEVICE })
        for (const int id : manager().KgetLibrary (member).KgetDefinitionIDList())
        {
            if (id >= 900000)
                continue; // devices of other makers: their pages come from files
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (id, project.get(), nullptr));
            auto* device = dynamic_cast<KBaseDevice*> (made.get());
            if (device == nullptr)
                continue;
            // As a drop on the project places it: the points of its definition, then its child.
            if (auto* connectivity = dynamic_cast<KConnectivityComponent*> (made.get()))
                connectivity->KreConstructIOPointsFromDefinition();
            project->KaddChild (made.release());
            device->KcreateDefaultChild();
            ++devices;
        }
    EXPECT_GT (devices, 200);

    const auto first = appData.KgetAppDataFolder().getChildFile ("First.pjxml");
    const auto second = appData.KgetAppDataFolder().getChildFile ("Second.pjxml");
    ASSERT_TRUE (project->KsaveProjectXML (first));

    auto fresh = KObjectFactory::KcreateObjectAs<KProjectContainer> (designsProjectID, nullptr, nullptr);
    ASSERT_NE (nullptr, fresh);
    juce::String message;
    ASSERT_TRUE (fresh->KloadProjectXML (first, message)) << message;
    EXPECT_EQ (project->KgetNumChildren(), fresh->KgetNumChildren());
    ASSERT_TRUE (fresh->KsaveProjectXML (second));

    juce::MemoryBlock a, b;
    ASSERT_TRUE (first.loadFileAsData (a));
    ASSERT_TRUE (second.loadFileAsData (b));
    EXPECT_TRUE (a == b) << "the second save differs from the first";
}
