/*
 * Checks that what the compiled-in definitions refer to exists: device models, processors, IO
 * boards, DSP modules, protocols, pictures, child documents and panels. Most tests walk one
 * library through definitionsOf and look up each reference through the fixture's manager().
 * Attributes that the loaded records do not keep are read from the XML documents again, through
 * forEachDefinitionElement. The tables at the top, and those in the KTest namespace, hold the IDs,
 * names and ranges that the definitions must agree with. Several tests also fix exact counts or
 * lists, so adding or removing a definition can call for a change here.
 */
#include "definitions/KCalvoriaDeviceDefinition.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KGenericProtocolDefinition.h"
#include "definitions/KIOBoardDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "definitions/KSmallDefinitions.h"
#include "definitions/tests/KCompiledInLibraries.h"
#include "definitions/tests/KNamedDefinitions.h"
#include "foundation/KOutsideImage.h"
#include "foundation/KResources.h"
#include "model/KObjectIDTable.h"
#include "tests/support/KDeviceModelTable.h"
#include "tests/support/KGTestJuce.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
    const auto& kNamedDefinitions = KTest::kNamedDefinitions;

    // Model names that units report and the code compares, with the proxy class their model
    // makes. Units of the first family get a proxy only from a first-family definition; the
    // two IO units marked false have only their older definition (the first family's document
    // has room for ten).
    struct ReportedModel
    {
        const char* name;
        // Compared with the proxy ID of the device model that the definition found under this name
        // leads to.
        int proxyObjectID;
        // True when the name must lead to a KPembraDeviceDefinition, false when it must lead to
        // another kind.
        bool firstFamilyDefinition;
    };

    const ReportedModel kReportedModels[] = {
        { "T4", 300017, true }, { "T2", 300017, true }, { "Orvel7_AMP", 300017, true }, { "Orvel6_AMP", 300017, true },
        { "Orvel9_AMP", 300017, true }, { "Orvel8_AMP", 300017, true },
        { "JOV-IO-BT", 300013, true }, { "RELVA-AMP", 300013, true },
        { "JOV-IO-XLR", 300013, false }, { "JOV-IO-USB", 300013, false },
        { "PEMBRA_CONTROL", 300009, true }, { "QO-3232", 300007, true },
    };

    const auto& kNamedBootIDs = KTest::kNamedBootIDs;

    // With hardware, a model must name one of two fixed proxies; with none, it may have neither
    // proxy nor network view object. With some, the group asks nothing itself, but any ID that is
    // set must still lead to a fitting class.
    enum class ModelProxy { hardware, some, none };

    // The groups of the device model document: IDs, boot IDs and which proxies their models name.
    struct ModelGroup
    {
        // Both ends belong to the range, for the IDs and for the boot IDs alike.
        int firstID, lastID;
        int lowestBootID, highestBootID;
        ModelProxy proxy;
    };

    // The ID ranges do not overlap, so the first match is the only one. Model 245010 falls just
    // past the range ending at 245009 and has a group of its own, with a single allowed boot ID. A
    // model outside all the ranges fails its test, so new IDs need a row here.
    constexpr ModelGroup kModelGroups[] = {
        { 240000, 240042, 0x2020, 0x2226, ModelProxy::hardware },
        { 243000, 243023, 0x3000, 0x3023, ModelProxy::some },
        { 245000, 245009, 0x0001, 0xffff, ModelProxy::some },
        { 245010, 245010, 0x4001, 0x4001, ModelProxy::some },
        { 320000, 320011, 0x6000, 0x6011, ModelProxy::none },
    };

    // Property panels that panel names name ("Kelvan_" + name).
    const char* const kCataloguePropertyPanels[] = {
        "Kelvan_Calvoria_12DHW_xml", "Kelvan_Calvoria_12HW_xml", "Kelvan_Calvoria_16DHW_xml", "Kelvan_Calvoria_16HW_xml",
        "Kelvan_Calvoria_4HW_xml", "Kelvan_Calvoria_8DHW_xml", "Kelvan_Calvoria_8HW_xml", "Kelvan_Calvoria_CPU_xml",
        "Kelvan_Calvoria_HW_xml", "Kelvan_Calvoria_SYS_xml", "Kelvan_DeviceResource_xml",
        "Kelvan_PembraDeviceResource_xml", "Kelvan_SystemPresetPanel_xml",
    };

    // The hardware, system and CPU modules of the schematics, in the DSP module document.
    constexpr int kSystemModuleDefinitions[] = { 65530, 65531, 65532, 65533, 65534 };

    constexpr int kFirstProtocolID = 2000000;
    constexpr int kLastProtocolID = 2000038;
    constexpr int kLuaDriverType = 1;
    // Lua driver IDs can only be checked against this range, both ends included, because the
    // drivers are not among the compiled-in definitions.
    constexpr int kFirstOfficialLuaDriverID = 4000000;
    constexpr int kLastOfficialLuaDriverID = 4499999;


    // IO point types a card can carry.
    constexpr int kCardPointTypes[] = { 4, 2, 5, 3, 8, 7, 9, 10, 11, 12, 13, 20 };

    // Works for any array whose elements have first and last, and counts both ends as inside. The
    // array is taken by reference so that its size is deduced and the loop needs no separate
    // count.
    template <typename Range, size_t size>
    bool isInAny (const Range (&ranges)[size], int id)
    {
        for (const auto& range : ranges)
            if (id >= range.first && id <= range.last)
                return true;
        return false;
    }

    // Value is deduced from the array and from the argument, and the two must agree. An ID of
    // another integer type has to be converted to the array's element type first, or the call does
    // not compile.
    template <typename Value, size_t size>
    bool contains (const Value (&values)[size], Value value)
    {
        return std::find (std::begin (values), std::end (values), value) != std::end (values);
    }

    // Pictures that pages name by file name (a button's, a page's background, an image item's):
    // each is compiled in under the file-name rule and decodes.
    void expectPicturesOfPagesResolve (const juce::XmlElement& element)
    {
        // An element may carry none of these attributes; an absent one reads as an empty string
        // and is passed over.
        for (const auto* attribute : { "BUTTON_IMG_NAME", "BUTTON_ON_IMG_NAME", "BG_IMAGE", "IMAGE" })
        {
            const auto picture = element.getStringAttribute (attribute);
            if (picture.isEmpty())
                continue;
            int size = 0;
            const auto name = KUtility::KgetResourceNameFromFileName (picture);
            const char* data = KUtility::KgetNamedResource (name.toRawUTF8(), size);
            // The assertion leaves only this call. The rest of this element, its children
            // included, goes unchecked, while the caller goes on with the next sibling.
            ASSERT_NE (nullptr, data) << attribute << " " << picture;
            EXPECT_TRUE (KUtility::KdecodeOutsideImage (data, (size_t) size).isValid()) << picture;
        }
        // Goes down the whole tree, since pictures can be named at any depth of a page.
        for (const auto* child : element.getChildIterator())
            expectPicturesOfPagesResolve (*child);
    }

    bool isCataloguePropertyPanel (const juce::String& panelName)
    {
        // The panel name SystemPresetPanel becomes Kelvan_SystemPresetPanel_xml and is found in
        // the list. The comparison is by content and respects case.
        for (const auto* name : kCataloguePropertyPanels)
            if ("Kelvan_" + panelName + "_xml" == name)
                return true;
        return false;
    }

    juce::String resourceText (const char* resourceName)
    {
        int size = 0;
        const char* data = KUtility::KgetNamedResource (resourceName, size);
        // A missing resource gives an empty string, not a failure, so each caller decides what
        // that means: the design test skips such a device.
        return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
    }

    class CompiledInReferencesTest : public KTest::KCompiledInLibrariesTest
    {
    protected:
        static const KIOBoardDefinition* board (const juce::String& name)
        {
            // Null stands both for an unknown name and for a definition that is not an IO board,
            // so callers need a single check. The lookup by ID below works the same way.
            return dynamic_cast<const KIOBoardDefinition*> (manager().KgetLibrary (K_LIBRARY_IO_BOARD).KgetDefinitionByName (name));
        }

        static const KIOBoardDefinition* boardWithID (int id)
        {
            return dynamic_cast<const KIOBoardDefinition*> (manager().KgetLibrary (K_LIBRARY_IO_BOARD).KgetDefinition (id));
        }

        // A device controlled through a generic protocol (driver type 0) names one of the
        // compiled-in protocols, or none.
        static void expectGenericControlNamesAProtocol (int driverType, int protocol)
        {
            // Other driver types pass without a check, so callers can hand over any device's
            // values without sorting them first.
            if (driverType == 0 && protocol != kNoObjectID)
            {
                EXPECT_NE (nullptr, dynamic_cast<const KGenericProtocolDefinition*> (
                                        manager().KgetLibrary (K_LIBRARY_GENERIC_PROTOCOL).KgetDefinition (protocol))) << protocol;
            }
        }

        static bool isDeviceName (const juce::String& name)
        {
            // The name may belong to either device library, since a device model does not say
            // which kind of definition carries its names.
            return manager().KgetLibrary (K_LIBRARY_PEMBRA_DEVICE).KhasDefinitionName (name)
                || manager().KgetLibrary (K_LIBRARY_CALVORIA_DEVICE).KhasDefinitionName (name);
        }

        // Calls the check with every DEFINITION element of every document: for the attributes
        // that the records resolve and do not keep.
        template <typename Check>
        static void forEachDefinitionElement (Check&& check)
        {
            for (const auto& document : KTest::KgetCompiledInDocuments())
            {
                juce::String error;
                auto root = KDefinitionXml::KparseDocument (resourceText (document.resourceName), error);
                // This assertion ends the walk at the first document that cannot be read, so the
                // documents after it are not checked in that run. The test is marked as failed,
                // but its code after the call still runs.
                ASSERT_NE (nullptr, root) << document.resourceName << ": " << error;
                for (auto* library : root->getChildWithTagNameIterator ("LIBRARY"))
                    for (auto* definition : library->getChildWithTagNameIterator ("DEFINITION"))
                    {
                        // Names the definition in any failure the check reports. An assertion
                        // inside the check leaves only that one call, so the next definition is
                        // still visited.
                        SCOPED_TRACE (definition->getStringAttribute ("NAME").toStdString());
                        check (*definition);
                    }
            }
        }

    };
}

TEST_F (CompiledInReferencesTest, NamedDefinitionsAreFoundByIDAndByName)
{
    for (const auto& named : kNamedDefinitions)
    {
        SCOPED_TRACE (named.id);
        auto* definition = manager().KgetLibrary (named.library).KgetDefinition (named.id);
        ASSERT_NE (nullptr, definition);
        // The manager's lookup over all libraries must give the very object that the named library
        // holds. Two libraries sharing an ID could make the two answers differ.
        EXPECT_EQ (definition, manager().KgetDefinition (named.id));

        // A null name in the table means that the entry is checked by its ID only.
        if (named.name != nullptr)
        {
            EXPECT_EQ (juce::String (named.name), definition->KgetName());
            EXPECT_EQ (definition, manager().KgetDefinitionByName (named.name));
        }
    }
}

TEST_F (CompiledInReferencesTest, ModelNamesThatUnitsReportFindTheirDefinitionAndProxy)
{
    for (const auto& reported : kReportedModels)
    {
        SCOPED_TRACE (reported.name);
        const auto* definition = manager().KgetDefinitionByName (reported.name);
        ASSERT_NE (nullptr, definition);

        // Stays null when the definition is of neither device kind, which the assertion below
        // reports before the model is used.
        const KDeviceModelDefinition* model = nullptr;
        if (const auto* pembra = dynamic_cast<const KPembraDeviceDefinition*> (definition))
            model = pembra->KgetDeviceModel();
        else if (const auto* calvoria = dynamic_cast<const KCalvoriaDeviceDefinition*> (definition))
            model = calvoria->KgetDeviceModel();

        // Checks the kind in both directions: a name marked false that gained a first-family
        // definition fails here too, and its row then has to change.
        EXPECT_EQ (reported.firstFamilyDefinition, dynamic_cast<const KPembraDeviceDefinition*> (definition) != nullptr);
        ASSERT_NE (nullptr, model);
        EXPECT_EQ (reported.proxyObjectID, model->KgetProxyObjectID());
    }
}

TEST_F (CompiledInReferencesTest, DeviceModelsFallIntoTheirGroupsWithOneModelPerBootID)
{
    const auto models = definitionsOf<KDeviceModelDefinition> (K_LIBRARY_DEVICE_MODEL);
    int modelsWithCardTable = 0;

    for (const auto* model : models)
    {
        SCOPED_TRACE (model->KgetName().toStdString());
        const auto group = std::find_if (std::begin (kModelGroups), std::end (kModelGroups), [model] (const ModelGroup& g)
                                         { return model->KgetID() >= g.firstID && model->KgetID() <= g.lastID; });
        ASSERT_NE (std::end (kModelGroups), group);
        EXPECT_GE (model->KgetBootID(), group->lowestBootID);
        EXPECT_LE (model->KgetBootID(), group->highestBootID);
        // Asking for the same object back proves that boot IDs are unique: if two models shared
        // one, the lookup could return only one of them and the other would fail. The lookup is
        // given 16 bits with a sign, so a boot ID of 0xffff, 65535 as an int, goes in as -1.
        EXPECT_EQ (model, manager().KgetDeviceModelEntry ((juce::int16) model->KgetBootID()));

        const auto proxy = model->KgetProxyObjectID();
        const auto tile = model->KgetNetworkViewObjectID();
        if (group->proxy == ModelProxy::hardware)
        {
            EXPECT_TRUE (proxy == 300002 || proxy == 300003);
        }
        if (group->proxy == ModelProxy::none)
        {
            EXPECT_EQ (0, proxy + tile);
        }
        if (proxy != 0)
        {
            // The row is tested for null first, and the && keeps className from being read when
            // there is none. The network view object below is checked the same way, by the start
            // of its class name.
            EXPECT_TRUE (KObjectIDTable::KfindRow (proxy) != nullptr && juce::String (KObjectIDTable::KfindRow (proxy)->className).endsWith ("Proxy"));
        }
        if (tile != 0)
        {
            EXPECT_TRUE (KObjectIDTable::KfindRow (tile) != nullptr && juce::String (KObjectIDTable::KfindRow (tile)->className).startsWith ("KNV"));
        }

        // The USB recovery offers these names and finds the device under the name, or the
        // name followed by "-N" or "-ND".
        for (const auto& typeName : model->KgetTypeNameList())
            EXPECT_TRUE (isDeviceName (typeName) || isDeviceName (typeName + "-N") || isDeviceName (typeName + "-ND")) << typeName;

        // Set as soon as one card code leads to a board. A board ID of 0 means that the model has
        // no board for that code.
        bool hasCardTable = false;
        for (int code = 0; code <= 22; ++code)
        {
            const auto boardID = model->KgetIOBoardDefinitionID (code);
            if (boardID == 0)
                continue;
            hasCardTable = true;
            EXPECT_NE (nullptr, boardWithID (boardID)) << "card type " << code;
        }
        if (hasCardTable)
        {
            ++modelsWithCardTable;
            // Card tables are allowed only in this ID range, and the count after the loop demands
            // exactly two models that have one.
            EXPECT_TRUE (model->KgetID() >= 245000 && model->KgetID() <= 245009);
        }
    }

    EXPECT_EQ (2, modelsWithCardTable);
    for (auto bootID : kNamedBootIDs)
        EXPECT_NE (nullptr, manager().KgetDeviceModelEntry ((juce::int16) bootID)) << bootID;
}

TEST_F (CompiledInReferencesTest, ProcessorsNameTheSchematicSystemModules)
{
    for (const auto* processor : definitionsOf<KDeviceProcessorDefinition> (K_LIBRARY_DEVICE_PROCESSOR))
    {
        SCOPED_TRACE (processor->KgetName().toStdString());
        // The entry for devices without a processor must offer no capacity at all. It is left
        // before the module checks, which do not apply to it.
        if (processor->KgetName() == "NO_PROCESSOR")
        {
            EXPECT_EQ (0, processor->KgetMaxMIPS());
            for (auto size : processor->KgetMaxMemory())
                EXPECT_EQ (0, size);
            EXPECT_EQ (0, processor->KgetMaxAudioIO() + processor->KgetMaxNetworkIO() + processor->KgetMaxReservedIO()
                              + processor->KgetMaxLogicIO() + processor->KgetMaxControlIO() + processor->KgetMaxTriggerIO());
            continue;
        }
        for (int definition : { (int) processor->KgetHWModuleDefinition(), (int) processor->KgetSysModuleDefinition(),
                                (int) processor->KgetCPUModuleDefinition() })
        {
            // Two separate demands: the ID must be one of the five system modules, and the DSP
            // library must hold a definition for it. Either could hold without the other.
            EXPECT_TRUE (contains (kSystemModuleDefinitions, definition)) << definition;
            EXPECT_NE (nullptr, manager().KgetLibrary (K_LIBRARY_DSP).KgetDefinition (definition)) << definition;
        }
        EXPECT_FALSE (processor->KgetSampleRates().isEmpty());
    }
}

TEST_F (CompiledInReferencesTest, CardBasedDevicesFindTheirModelsProcessorsAndBoards)
{
    for (const auto* device : definitionsOf<KPembraDeviceDefinition> (K_LIBRARY_PEMBRA_DEVICE))
    {
        SCOPED_TRACE (device->KgetName().toStdString());
        // A boot ID of 0 marks a device that needs no device model, so the model is asked for only
        // when there is one to find.
        if (device->KgetBootID() != 0)
        {
            EXPECT_NE (nullptr, device->KgetDeviceModel());
        }
        EXPECT_NE (nullptr, device->KgetProcessor());
        EXPECT_NE (nullptr, board (device->KgetMasterIOCard()));

        // The two network boards are looked up only where the device offers network GPIO; for
        // other devices their names are not checked.
        if (device->KisNetworkGPIOAvailable())
        {
            EXPECT_NE (nullptr, board (device->KgetNetworkLogicType()));
            EXPECT_NE (nullptr, board (device->KgetNetworkVoltageType()));
        }
        for (auto boardID : device->KgetHardcodedCards())
            EXPECT_NE (nullptr, boardWithID (boardID));
        // More than one name is required because a list can hold an empty entry for a slot left
        // free, and that entry alone offers no card. Only the first sample rate is looked at here.
        for (int slot = 0; slot < device->KgetIOCardMax(); ++slot)
            EXPECT_GT (device->KgetSlotOptions (slot, 0).names.size(), 1) << "slot " << slot << " offers no card";

        // A generic protocol of the compiled-in document, or (driver type 1) an official Lua
        // driver, which comes from the maker's driver list.
        const auto protocol = device->KgetControlProtocol();
        if (device->KgetControlDriverType() == kLuaDriverType)
        {
            EXPECT_TRUE (protocol >= kFirstOfficialLuaDriverID && protocol <= kLastOfficialLuaDriverID) << protocol;
        }
        else
        {
            EXPECT_TRUE (protocol == kNoObjectID || (protocol >= kFirstProtocolID && protocol <= kLastProtocolID)) << protocol;
        }
        // The range above is not enough by itself: it spans 39 IDs, 2000000 to 2000038, while the
        // library holds 38 protocols. For driver type 0 this call also asks for the definition
        // itself.
        expectGenericControlNamesAProtocol (device->KgetControlDriverType(), protocol);
    }
}

// A model whose cards the engineer chooses offers, at every sample rate, only boards that its
// units can report (its device model has a card code for each): the mapping compares what a
// unit reports with the design slot by slot, and a board without a code would always differ.
TEST_F (CompiledInReferencesTest, CardConfigurableModelsOfferOnlyBoardsTheirUnitsCanReport)
{
    int configurable = 0;
    for (const auto* device : definitionsOf<KPembraDeviceDefinition> (K_LIBRARY_PEMBRA_DEVICE))
    {
        // A device is left out only when it has neither configurable cards nor a Dante option; one
        // of the two is enough to be checked.
        if (! device->KisIOCardConfigurable() && ! device->KisDanteOptionAvailable())
            continue;
        SCOPED_TRACE (device->KgetName().toStdString());
        ++configurable;
        std::set<int> reportable;
        // Collects every board that the units can report. Several codes may lead to the same
        // board, which the set holds once.
        for (int code = 1; code <= 22; ++code)
            reportable.insert (device->KgetIOBoardDefinitionID (code));

        const auto expectReportable = [this, &reportable] (const KCardOptions& options)
        {
            for (const auto& name : options.names)
            {
                // An empty name is the choice of no card and needs no code.
                if (name.isEmpty())
                    continue;
                // Cards are offered by name but reported by ID, so the name has to be resolved
                // before it can be looked up in the set.
                const auto* offered = board (name);
                ASSERT_NE (nullptr, offered) << name;
                EXPECT_EQ (1u, reportable.count (offered->KgetID())) << name << " has no card code";
            }
        };
        for (int rate = 0; rate < 3; ++rate)
        {
            for (int slot = 0; slot < device->KgetIOCardMax(); ++slot)
                expectReportable (device->KgetSlotOptions (slot, rate));
            expectReportable (device->KgetDanteOptions (rate));
        }
        EXPECT_TRUE (device->KgetMaxAnalogIn() > 0 && device->KgetMaxAnalogOut() > 0);
    }
    // The loop skips devices that do not qualify, so without this count the test would pass even
    // if none were left.
    EXPECT_GE (configurable, 1) << "no shipped model lets the engineer choose its cards";
}

// The card frame the palette offers: the Dante option card of each sample rate its processor
// runs, and control cards in its last two slots only.
TEST_F (CompiledInReferencesTest, TheCardFrameOffersADanteCardAtEachSampleRateOfItsProcessor)
{
    const auto* frame = dynamic_cast<const KPembraDeviceDefinition*> (manager().KgetDefinitionByName ("QO-3232"));
    ASSERT_NE (nullptr, frame);
    EXPECT_FALSE (frame->KisHidden());
    EXPECT_EQ ("KelvanDeviceTreeItem", frame->KgetDragType());
    EXPECT_EQ (1, frame->KgetDSPDeviceType());
    EXPECT_TRUE (frame->KisDanteOptionAvailable());
    // The frame has to list all three rates, as the loops below use 0 to 2 as indexes of the
    // expected Dante lists.
    EXPECT_EQ (juce::Array<int> ({ 0, 1, 2 }), frame->KgetSampleRates());

    // Indexed by sample rate. Each list begins with an empty name, and the order counts, because
    // whole lists are compared.
    const juce::StringArray dante[] = { { "", "CARD_DANTE_64_48K", "CARD_DANTE_16" },
                                        { "", "CARD_DANTE_32_96K", "CARD_DANTE_16" },
                                        { "", "CARD_DANTE_16" } };
    for (int rate = 0; rate < 3; ++rate)
        EXPECT_EQ (dante[rate], frame->KgetDanteOptions (rate).names) << "rate " << rate;

    // Fatal because the loop below relies on eight slots.
    ASSERT_EQ (8, frame->KgetIOCardMax());
    // The comparison yields the expected answer for each slot: false for 0 to 5, where a serial
    // card must be absent, and true for 6 and 7, where it must be offered.
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ (slot >= 6, frame->KgetSlotOptions (slot, 0).names.contains ("CARD_SERIAL")) << "slot " << slot;
}

// The data the palette's filters read: the devices driven by an official Lua driver, the ones
// offered in some regions only, and the DSP modules kept for old designs.
TEST_F (CompiledInReferencesTest, PaletteMarksStandOnTheDefinitionsThatCarryThem)
{
    // Each entry joins a device name with the value that marks it, so one comparison covers which
    // devices are marked, their values and their order in the library. A new marked device has to
    // be added to the expected list.
    juce::StringArray luaDriven, regional;
    for (const auto* device : definitionsOf<KPembraDeviceDefinition> (K_LIBRARY_PEMBRA_DEVICE))
    {
        if (device->KgetControlDriverType() == kLuaDriverType)
            luaDriven.add (device->KgetName() + "=" + juce::String (device->KgetControlProtocol()));
        if (device->KgetRegion().isNotEmpty())
            regional.add (device->KgetName() + "=" + device->KgetRegion());
    }
    EXPECT_EQ (juce::StringArray ({ "VIDEO-CODEC-ROOM=4000001", "VIDEO-CODEC-SMALL=4000002" }), luaDriven);
    EXPECT_EQ (juce::StringArray ({ "DAB-FM-TUNER=Europe Asia_Pacific" }), regional);

    juce::StringArray obsolete;
    for (const auto* module : definitionsOf<KDSPModuleDefinition> (K_LIBRARY_DSP))
        if (module->KisObsolete())
            obsolete.add (module->KgetName() + "=" + module->KgetCategory1());
    // The category is part of the text, so an obsolete module that is moved out of LEGACY fails as
    // well.
    EXPECT_EQ (juce::StringArray ({ "XOVER2W=LEGACY", "XOVER3W=LEGACY", "XOVER4W=LEGACY", "HPF12__0=LEGACY" }), obsolete);
}

TEST_F (CompiledInReferencesTest, CalvoriaDevicesFindTheirModelsAndNameTheirProcessorsAndModules)
{
    auto& processors = manager().KgetLibrary (K_LIBRARY_DEVICE_PROCESSOR);
    for (const auto* device : definitionsOf<KCalvoriaDeviceDefinition> (K_LIBRARY_CALVORIA_DEVICE))
    {
        SCOPED_TRACE (device->KgetName().toStdString());
        EXPECT_NE (nullptr, device->KgetDeviceModel());
        // These devices are asked for their processor by name, so the check is that the processor
        // library knows that name.
        EXPECT_TRUE (processors.KhasDefinitionName (device->KgetProcessorName()));
        expectGenericControlNamesAProtocol (device->KgetControlDriverType(), device->KgetControlProtocol());
        EXPECT_NE (0, device->KgetCompileType());

        // The three system modules are required only of devices with compile type 1; for other
        // types the values are not looked at.
        if (device->KgetCompileType() == 1)
        {
            for (int definition : { (int) device->KgetHWModuleDefinition(), (int) device->KgetSysModuleDefinition(),
                                    (int) device->KgetCPUModuleDefinition() })
            {
                EXPECT_TRUE (contains (kSystemModuleDefinitions, definition)) << definition;
                EXPECT_NE (nullptr, manager().KgetLibrary (K_LIBRARY_DSP).KgetDefinition (definition)) << definition;
            }
        }
    }
}

TEST_F (CompiledInReferencesTest, DanteDefaultsNameAtMostOneBoardPerSampleRate)
{
    forEachDefinitionElement ([] (const juce::XmlElement& definition)
    {
        // Read from the XML because the default is a list of board names, from which at most one
        // may fit a given rate.
        const auto tokens = KDefinitionXml::KsplitListText (definition.getStringAttribute ("DANTE_DEFAULT_TYPE"), true);
        for (int rate = 0; rate < 3; ++rate)
        {
            int qualifying = 0;
            // A token that names no board is passed over, and the null check comes before the
            // board is asked about its rates. If one board fits only rate 0 and another only rate
            // 1, the counts are 1 and 1 and pass; two boards for rate 0 give 2 and fail.
            for (const auto& token : tokens)
                if (const auto* dante = board (token); dante != nullptr && dante->KsupportsRate (rate))
                    ++qualifying;
            EXPECT_LE (qualifying, 1) << "rate " << rate;
        }
    });
}

TEST_F (CompiledInReferencesTest, ImagesChildrenAndPanelsNameResources)
{
    // Holds the names already dealt with, for pictures and child documents alike, so that one used
    // by many definitions is read only once. A name goes in before its check, so a missing picture
    // is reported for the first definition that names it.
    std::set<juce::String> decoded;
    forEachDefinitionElement ([&decoded] (const juce::XmlElement& definition)
    {
        for (const auto* attribute : { "IMAGE", "DRAG_CUR" })
        {
            const auto image = definition.getStringAttribute (attribute);
            if (image.isEmpty() || ! decoded.insert (image).second)
                continue;
            int size = 0;
            const char* data = KUtility::KgetNamedResource (image.toRawUTF8(), size);
            ASSERT_NE (nullptr, data) << attribute << " " << image;
            EXPECT_TRUE (KUtility::KdecodeOutsideImage (data, (size_t) size).isValid()) << image;
        }

        // The child document is compiled in, and so is every picture its pages name.
        const auto child = definition.getStringAttribute ("CHILD");
        const auto childResource = KUtility::KgetResourceNameFromFileName (child);
        EXPECT_TRUE (child.isEmpty() || KUtility::KhasNamedResource (childResource)) << child;
        // The pages are walked only the first time a child document turns up, while the check
        // above, that the document exists, runs for each definition.
        if (child.isNotEmpty() && decoded.insert (childResource).second)
            if (const auto document = juce::XmlDocument::parse (resourceText (childResource.toRawUTF8())))
                expectPicturesOfPagesResolve (*document);

        for (const auto* attribute : { "HW_PANEL_NAME", "SYS_PANEL_NAME", "CPU_PANEL_NAME" })
        {
            const auto panel = definition.getStringAttribute (attribute);
            EXPECT_TRUE (panel.isEmpty() || isCataloguePropertyPanel (panel)) << attribute << " " << panel;
        }
    });
}

TEST_F (CompiledInReferencesTest, IOBoardsDescribeCardPointsAndNameCardModules)
{
    for (const auto* io : definitionsOf<KIOBoardDefinition> (K_LIBRARY_IO_BOARD))
    {
        SCOPED_TRACE (io->KgetName().toStdString());
        // Cards may use none of these three groups, and below, only the point types in the list.
        // Of the types 0 to 20 that rules out 0, 1, 6 and 14 to 19.
        for (int group = 0; group < 3; ++group)
            EXPECT_FALSE (io->KisGroupUsed (group)) << "group " << group;
        for (int type = 0; type < 21; ++type)
            if (io->KisTypeUsed (type))
            {
                EXPECT_TRUE (contains (kCardPointTypes, type)) << "type " << type;
            }

        const auto module = io->KgetCardModuleID();
        // A board need not have a card module. One that does needs both a row in the object table,
        // with a fitting class, and a definition in the DSP library under the same ID.
        if (module != kNoObjectID)
        {
            const auto* row = KObjectIDTable::KfindRow (module);
            ASSERT_NE (nullptr, row) << module;
            EXPECT_TRUE (juce::String (row->className).endsWith ("CardComponent")) << row->className;
            EXPECT_NE (nullptr, manager().KgetLibrary (K_LIBRARY_DSP).KgetDefinition (module)) << module;
        }
        // Affiliates are IDs of other boards, and each must lead to a board definition.
        for (auto affiliate : io->KgetAffiliates())
            EXPECT_NE (nullptr, boardWithID (affiliate)) << affiliate;
    }

    // The custom master card: the user sets its points; it starts with one in-out control port.
    const auto* custom = boardWithID (600000);
    ASSERT_NE (nullptr, custom);
    EXPECT_TRUE (custom->KisMaster());
    EXPECT_FALSE (custom->KisIOFixed());
    EXPECT_EQ (1, custom->KgetIOObjectID (3, 9, 2));
    EXPECT_EQ ("Control", custom->KgetIOPointLabel (3, 9, 2, 0));
    EXPECT_FALSE (boardWithID (600001)->KisIOFixed());
}

TEST_F (CompiledInReferencesTest, ControlsOnlyTheFirstFamilyServesArePembraOnly)
{
    int pembraOnly = 0;
    for (const auto* control : definitionsOf<KControlDefinition> (K_LIBRARY_CONTROL))
        pembraOnly += control->KisPembraOnly() ? 1 : 0;
    // An exact count, so that marking or unmarking a control by accident shows up here. Whoever
    // changes the marks on purpose has to change this number.
    EXPECT_EQ (7, pembraOnly);

    // The project's schedule and 3rd-party control containers refuse Pembra-only entries.
    for (int entry : { 114000, 114001 })
    {
        // Looked up through the manager, because the entries are known here only by their IDs and
        // not by their library.
        const auto* control = dynamic_cast<const KControlDefinition*> (manager().KgetDefinition (entry));
        ASSERT_NE (nullptr, control) << entry;
        EXPECT_FALSE (control->KisPembraOnly()) << entry;
    }

    // In these two libraries every control must carry the mark, unlike the control library above,
    // where only a fixed number may.
    for (auto member : { K_LIBRARY_THIRD_PARTY_CONTROL, K_LIBRARY_GENERIC_CONTROL })
        for (const auto* control : definitionsOf<KControlDefinition> (member))
            EXPECT_TRUE (control->KisPembraOnly()) << control->KgetName();
}

TEST_F (CompiledInReferencesTest, ObjectsTheFactoryBuildsFindTheirDefinitions)
{
    // Every row of a class that reads its definition, whatever its kind, through the manager.
    int checked = 0;
    for (const auto& row : KObjectIDTable::KgetRows())
    {
        if (isInAny (KTest::kKnowinglyUndefined, row.first) && isInAny (KTest::kKnowinglyUndefined, row.last))
            continue;
        for (int id = row.first; id <= row.last; ++id)
        {
            // An ID counts only if it lies in a span that should be defined and is in neither list
            // of exceptions. An ID outside those spans is passed over without a failure, so a new
            // span has to be entered in the table before it is checked.
            if (! isInAny (KTest::kDefinedSpans, id) || isInAny (KTest::kKnowinglyUndefined, id) || contains (KTest::kUndefinedDSPModuleIDs, id))
                continue;
            ++checked;
            EXPECT_NE (nullptr, manager().KgetDefinition (id)) << id << " " << row.className;
        }
    }
    // The sum is 816, so at least 817 IDs must have been looked up. This catches tables that have
    // shrunk or exceptions that have grown until little is left to check.
    EXPECT_GT (checked, 600 + 157 + 59);

    // What is left undefined is undefined indeed.
    for (int id : KTest::kUndefinedDSPModuleIDs)
        EXPECT_EQ (nullptr, manager().KgetLibrary (K_LIBRARY_DSP).KgetDefinition (id)) << id;
}

TEST_F (CompiledInReferencesTest, EveryDeviceDefinitionBuildsADevice)
{
    // Starts from the definitions and looks for their rows, the opposite way to the test before,
    // which starts from the rows. Together they show a gap on either side.
    for (auto member : { K_LIBRARY_CALVORIA_DEVICE, K_LIBRARY_PEMBRA_DEVICE })
        for (auto id : manager().KgetLibrary (member).KgetDefinitionIDList())
            EXPECT_NE (nullptr, KObjectIDTable::KfindRow (id)) << id;

    // The units of the Jov line build the Jov line's project device, whose live page their
    // tiles open.
    for (int id : { 701037, 701038 })
    {
        const auto* row = KObjectIDTable::KfindRow (id);
        ASSERT_NE (nullptr, row) << id;
        // The class name is a C string, so it is compared by its content and not by its address.
        EXPECT_STREQ ("KPembraJovIODevice", row->className) << id;
    }
}

TEST_F (CompiledInReferencesTest, ReportedModelNamesFindTheirDefinitionAndModel)
{
    // An empty table would let the loop pass without checking a thing.
    ASSERT_GT (std::size (KTest::kDeviceModels), 0u);
    for (const auto& entry : KTest::kDeviceModels)
    {
        SCOPED_TRACE (entry.name);
        const auto* definition = manager().KgetDefinitionByName (entry.name);
        ASSERT_NE (nullptr, definition);
        EXPECT_EQ (entry.definitionID, definition->KgetID());

        // The model is found here by boot ID and below through the definition. Both ways must end
        // at the same object, or a unit's name and its boot ID would describe different devices.
        const auto* model = manager().KgetDeviceModelEntry ((juce::int16) entry.bootID);
        ASSERT_NE (nullptr, model);
        EXPECT_NE (0, model->KgetProxyObjectID());
        if (const auto* pembra = dynamic_cast<const KPembraDeviceDefinition*> (definition))
        {
            EXPECT_EQ (model, pembra->KgetDeviceModel());
        }
        if (const auto* calvoria = dynamic_cast<const KCalvoriaDeviceDefinition*> (definition))
        {
            EXPECT_EQ (model, calvoria->KgetDeviceModel());
        }
    }
}

// A unit reporting a model of the maker's own families is mapped to the project device that
// stands for it, Dante or not: every definition of such a model (its device model names a
// proxy) offers the mapping, so that its design can be loaded and the upload checks its unit.
TEST_F (CompiledInReferencesTest, EveryModelOfTheMakersFamiliesThatAUnitReportsIsMappedToItsUnit)
{
    // A device without a device model counts as not reported, as does one whose model names no
    // proxy; neither needs the mapping.
    const auto reportedByAUnit = [] (const KDeviceModelDefinition* model) { return model != nullptr && model->KgetProxyObjectID() != 0; };
    int processors = 0, others = 0;
    for (const auto* device : definitionsOf<KCalvoriaDeviceDefinition> (K_LIBRARY_CALVORIA_DEVICE))
        if (reportedByAUnit (device->KgetDeviceModel()))
        {
            // The choice yields one of the two counters itself, not a copy, so the increment
            // reaches the right one. Compile type 1 counts as a processor and everything else goes
            // to the others.
            ++(device->KgetCompileType() == 1 ? processors : others);
            EXPECT_TRUE (device->KhasConfigurationMap()) << device->KgetName() << " " << device->KgetID();
        }
    // This library is narrowed by manufacturer too, so a device of another maker is not asked for
    // the mapping even if its model names a proxy.
    for (const auto* device : definitionsOf<KPembraDeviceDefinition> (K_LIBRARY_PEMBRA_DEVICE))
        if (device->KgetManufacturer() == "Kelvan" && reportedByAUnit (device->KgetDeviceModel()))
        {
            ++others;
            EXPECT_TRUE (device->KhasConfigurationMap()) << device->KgetName() << " " << device->KgetID();
        }
    // The second family's 170 processors and the Zel line's 14, the 14 panels and managers, the
    // first family's devices.
    EXPECT_EQ (170 + 14, processors);
    // A lower bound of 26, unlike the exact 184 for the processors, so further devices can be
    // added without a change here.
    EXPECT_GE (others, 14 + 12);

    // The definitions that the models units report find.
    for (const auto& entry : KTest::kDeviceModels)
    {
        // The table's definitions are checked again by ID, whatever their manufacturer, so a
        // device that the loops above filtered out is still covered if a unit reports it.
        const auto* definition = manager().KgetDefinition (entry.definitionID);
        const auto* calvoria = dynamic_cast<const KCalvoriaDeviceDefinition*> (definition);
        const auto* pembra = dynamic_cast<const KPembraDeviceDefinition*> (definition);
        EXPECT_TRUE ((calvoria != nullptr && calvoria->KhasConfigurationMap()) || (pembra != nullptr && pembra->KhasConfigurationMap()))
            << entry.name;
    }
}

// The processor designs compiled in so far belong to the models that name them: a schematic
// of the model's DSP type whose system components are those of the model's processor and
// whose modules are all defined.
TEST_F (CompiledInReferencesTest, CompiledInDesignsFitTheirModels)
{
    auto& modules = manager().KgetLibrary (K_LIBRARY_DSP);
    int designs = 0;
    for (const auto* device : definitionsOf<KPembraDeviceDefinition> (K_LIBRARY_PEMBRA_DEVICE))
    {
        const auto resourceName = KUtility::KgetResourceNameFromFileName (device->KgetChild());
        const auto text = resourceText (resourceName.toRawUTF8());
        // A device that names no child document, or whose document is not compiled in, has no
        // design to check here.
        if (device->KgetChild().isEmpty() || text.isEmpty())
            continue;

        SCOPED_TRACE (device->KgetName().toStdString());
        ++designs;
        const auto root = juce::XmlDocument (text).getDocumentElement();
        ASSERT_NE (nullptr, root);
        if (root->getChildByName ("PEMBRA_PANEL") != nullptr)
            continue; // the control page of a device without a processor
        const auto* schematic = root->getChildByName ("SCHEMATIC");
        ASSERT_NE (nullptr, schematic);
        // The default of -1 keeps a schematic without the attribute from being taken for one of
        // type 0.
        EXPECT_EQ (device->KgetDSPDeviceType(), schematic->getIntAttribute ("DSP_TYPE", -1));

        const auto* processor = device->KgetProcessor();
        ASSERT_NE (nullptr, processor);
        // Pairs each holder element with the module that the device's processor names for it, so
        // that one loop can check all three.
        const std::pair<const char*, int> systemComponents[] = { { "HW_COMP", (int) processor->KgetHWModuleDefinition() },
                                                                 { "SYS_COMP", (int) processor->KgetSysModuleDefinition() },
                                                                 { "CPU_COMP", (int) processor->KgetCPUModuleDefinition() } };
        for (const auto& [tag, definitionID] : systemComponents)
        {
            const auto* holder = schematic->getChildByName (tag);
            ASSERT_NE (nullptr, holder) << tag;
            // The component is the first element inside its holder. An empty holder stops the test
            // here, before its DEF_ID is read.
            ASSERT_NE (nullptr, holder->getFirstChildElement()) << tag;
            EXPECT_EQ (definitionID, holder->getFirstChildElement()->getIntAttribute ("DEF_ID")) << tag;
        }
        // Visits the components directly under the schematic. A DEF_ID without a DSP definition is
        // reported under the component's name, and the loop goes on to the next one.
        for (const auto* component : schematic->getChildWithTagNameIterator ("COMPONENT"))
            EXPECT_NE (nullptr, modules.KgetDefinition (component->getIntAttribute ("DEF_ID"))) << component->getStringAttribute ("NAME");
    }
    EXPECT_GE (designs, 1);
}
