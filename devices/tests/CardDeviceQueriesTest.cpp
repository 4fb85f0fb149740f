/*
 * Checks what card-based project devices answer about themselves: property texts, bill of
 * materials, definition limits, sizes, mapping, compile results, cloning and flags. Devices come
 * mostly from the world's makeDevice or makeRack, which put them in the project and keep them
 * until the test ends, so a device from an earlier case is still there in the next one. A
 * discovered device has to be added with addDevice before KmapPhysicalDevice can find it. Many
 * tests walk a table of cases, and fallbacks that only show in the log are read back from the
 * world's log capture.
 */
#include "devices/tests/CardDeviceTestWorld.h"

#include "devices/KCalvoriaDevice.h"
#include "devices/KPembraDevice.h"
#include "dsp/KBOMData.h"
#include "model/KObjectPropertyList.h"

namespace
{
    // The IDs under which KsetPropertyData writes and KObjectPropertyList returns the two texts.
    // The model's 42 has nothing to do with the discovered device ID 42 used in the mapping tests.
    constexpr int kCardDeviceQueriesManufacturer = 20;
    constexpr int kCardDeviceQueriesModel = 42;

    class CardDeviceQueriesTest : public KCardDeviceTest::World
    {
    };

    /** A device of the second family's level, as a family class makes one. */
    class CalvoriaLevelDevice : public KCalvoriaDevice
    {
    };
}

// Another maker's model leaves manufacturer and model to the user; the maker's own models
// show the definition's texts, locked.
TEST_F (CardDeviceQueriesTest, ManufacturerAndModelPropertiesFollowTheUnknownMakerRule)
{
    struct Case
    {
        const char* name;
        int objectID;
        juce::String ownManufacturer, ownModel;
        juce::String manufacturer, model;
        bool readOnly;
    };

    // Each text falls back on its own: with only a model set, the manufacturer still comes from
    // the definition ("Unknown") while the model is "AX-9". Fallback texts are the definition's
    // MANUFACTURER and DESC. Without a definition the device's own texts stand and stay editable.
    const Case cases[] = {
        { "unknown maker, own texts", KCardDeviceTest::kThirdParty, "Acme", "AX-9", "Acme", "AX-9", false },
        { "unknown maker, no own texts", KCardDeviceTest::kThirdParty, {}, {}, "Unknown", "Rack from elsewhere", false },
        { "unknown maker, own model only", KCardDeviceTest::kThirdParty, {}, "AX-9", "Unknown", "AX-9", false },
        { "own maker, own texts ignored", KCardDeviceTest::kGeneric, "Acme", "AX-9", "Kelvan", "Generic panel", true },
        { "no definition", KCardDeviceTest::kUndefined, "Acme", "AX-9", "Acme", "AX-9", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& device = makeDevice<KPembraBaseDevice> (c.objectID);
        // An empty text in the table means the property is never written, so the row tests an
        // unset value and not one set to empty.
        if (c.ownManufacturer.isNotEmpty())
            device.KsetPropertyData (kCardDeviceQueriesManufacturer, c.ownManufacturer);
        if (c.ownModel.isNotEmpty())
            device.KsetPropertyData (kCardDeviceQueriesModel, c.ownModel);

        KObjectPropertyList list;
        ASSERT_TRUE (device.KgetPropertyData (list, true, true));
        EXPECT_EQ (c.manufacturer, list[kCardDeviceQueriesManufacturer].value.toString());
        EXPECT_EQ (c.model, list[kCardDeviceQueriesModel].value.toString());
        EXPECT_EQ (c.readOnly, list[kCardDeviceQueriesManufacturer].readOnly);
        EXPECT_EQ (c.readOnly, list[kCardDeviceQueriesModel].readOnly);
    }
}

TEST_F (CardDeviceQueriesTest, BillOfMaterialsCountsEqualCardsAndAddsTheDanteCard)
{
    // Slots 0 to 2 hold cards A, B, A and slot 3 stays empty, so the list below has two of A, one
    // of B and nothing for the empty slot.
    auto& rack = makeRack();
    rack.KsetName ("Rack");
    rack.KsetPropertyData (kCardDeviceQueriesModel, "AX-9");

    juce::OwnedArray<KBOMData> records;
    auto record = std::make_unique<KBOMData>();
    // Text already in the record is kept and the card list is appended straight after it, which is
    // why the expected string starts with "Rack mount2 x".
    record->deviceOptions = "Rack mount";
    bool added = false;
    int first = 0, second = 0;
    rack.KfillBOMList (record.get(), true, added, records, true, first, second);
    // This must hold before the release below: once added, the record belongs to the owned array,
    // and keeping it in the unique_ptr too would delete it twice. If it was not added, the
    // unique_ptr still frees it.
    ASSERT_TRUE (added);
    auto* filled = record.release();

    // Card A has an SKU, card B only a description; equal names in order of first appearance.
    EXPECT_EQ ("Rack mount2 x (SKU-A), 1 x (Card B), 1 x (DANTE-4)", filled->deviceOptions);
    // No own manufacturer was set, so the definition's text appears, while the model is the rack's
    // own "AX-9".
    EXPECT_EQ ("Unknown", *filled->manufacturer);
    EXPECT_EQ ("AX-9", *filled->model);
    EXPECT_EQ ("Rack", *filled->name);
    EXPECT_EQ (1, filled->itemNumber);

    // Without cards only the Dante entry remains, with an empty name when none is fitted.
    auto& bare = makeDevice<K3rdPartyDevice> (KCardDeviceTest::kThirdParty);
    // This record lives on the stack, so it must not end up in the owned array, which would try to
    // delete it; the call passes false where the first one passed true.
    KBOMData bareRecord;
    bare.KfillBOMList (&bareRecord, false, added, records, true, first, second);
    EXPECT_EQ ("1 x ()", bareRecord.deviceOptions);
    EXPECT_EQ ("Rack from elsewhere", *bareRecord.model);

    // A null record is reported in the log instead of being written to.
    bare.KfillBOMList (nullptr, true, added, records, true, first, second);
    EXPECT_TRUE (log.Kcontains ("KPembraBaseDevice::KfillBOMList: null bomData"));
}

TEST_F (CardDeviceQueriesTest, DefinitionAnswersAndTheirDefaults)
{
    auto& generic = makeDevice<KPembraBaseDevice> (KCardDeviceTest::kGeneric);
    auto& undefined = makeDevice<KPembraBaseDevice> (KCardDeviceTest::kUndefined);

    EXPECT_EQ ("GENERIC_PANEL", generic.KgetModelName());
    EXPECT_EQ ("GP-1", generic.KgetPhysicalModel());
    EXPECT_EQ ("TEST_PROCESSOR", generic.KgetProcessorName());
    EXPECT_FALSE (generic.KisFixedArchitecture());
    EXPECT_TRUE (generic.KhasFixedModules());
    EXPECT_TRUE (generic.KcanExportDesign());
    // The definition sets EXPORT_DSG but nothing for import, so this is the default answer.
    EXPECT_FALSE (generic.KcanImportDesign());
    EXPECT_EQ (3, generic.KgetDSPDeviceType());
    EXPECT_EQ (4711, generic.KgetControlProtocolID());
    EXPECT_EQ (2, generic.KgetControlDriverType());
    EXPECT_EQ (4, generic.KgetMaxPhantomChannels());

    // The values come from two definitions. The IO limits and module IDs are those of
    // TEST_PROCESSOR, reached through the device's PROCESSOR name; the hardware, system and CPU
    // channel counts (12, 6, 5) are the device definition's own. The module IDs up to 65534 just
    // fit the 16-bit type.
    const std::pair<juce::uint16, juce::uint16> limits[] = {
        { generic.KgetMaxAudioIO(), 64 },   { generic.KgetMaxNetworkIO(), 32 }, { generic.KgetMaxLogicIO(), 16 },
        { generic.KgetMaxControlIO(), 8 },  { generic.KgetMaxTriggerIO(), 4 },  { generic.KgetMaxReservedIO(), 3 },
        { generic.KgetMaxHWChannel(), 12 }, { generic.KgetHWModuleID(), 65532 }, { generic.KgetMaxCPUChannel(), 5 },
        { generic.KgetCPUModuleID(), 65534 }, { generic.KgetMaxSysChannel(), 6 }, { generic.KgetSysModuleID(), 65533 },
    };
    for (const auto& [answer, expected] : limits)
        EXPECT_EQ (expected, answer);

    // Without a definition every answer takes its default.
    EXPECT_TRUE (undefined.KisFixedArchitecture());
    EXPECT_FALSE (undefined.KhasFixedModules());
    EXPECT_FALSE (undefined.KhasConfigurationMap());
    EXPECT_FALSE (undefined.KhasControlMap());
    EXPECT_EQ (9999999, undefined.KgetControlProtocolID());
    // With no definition there is no processor to ask either, so the limits are 0.
    EXPECT_EQ (0, undefined.KgetMaxAudioIO());
    EXPECT_EQ (0, undefined.KgetMaxHWChannel());
    EXPECT_EQ ("device_default_png", undefined.KgetDeviceImageName());

    // The rack needs mapping only once a Dante card is fitted.
    auto& rack = makeDevice<K3rdPartyDevice> (KCardDeviceTest::kThirdParty);
    // The rack's definition has CTL_MAP but no CONF_MAP, so only the Dante card can turn this
    // answer to true.
    EXPECT_FALSE (rack.KhasConfigurationMap());
    ASSERT_TRUE (rack.KsetDanteOptionCard (KCardDeviceTest::kDanteCard));
    EXPECT_TRUE (rack.KhasConfigurationMap());
    EXPECT_TRUE (rack.KhasControlMap());
    EXPECT_EQ (rack.KgetDantePointCount(), rack.KgetNumberOfIOPoints (K_IO_NETWORK_AUDIO, K_IO_OUTPUT));
    // The Dante card has separate input and output points, and neither kind counts as in-out.
    EXPECT_EQ (0, rack.KgetNumberOfIOPoints (K_IO_NETWORK_AUDIO, K_IO_INOUT));

    // A model without a device model record has no tile of its own.
    EXPECT_EQ (410000, rack.KgetNetworkViewGUIObjectID());
    EXPECT_TRUE (log.Kcontains ("KPembraBaseDevice::KgetNetworkViewGUIObjectID: Cannot obtain Network View Object ID! Trying Generic Object"));
}

TEST_F (CardDeviceQueriesTest, SizesManufacturersAndOwnIDOfTheDeviceLevels)
{
    auto& rack = makeDevice<K3rdPartyDevice> (KCardDeviceTest::kThirdParty);
    auto& generic = makeDevice<KGenericDevice> (KCardDeviceTest::kGeneric);
    // These three are built directly, without object ID or definition, so they show what the class
    // levels answer by themselves.
    KPembraBaseDevice base;
    CalvoriaLevelDevice calvoria;
    KPembraDevice pembra;

    // The casts give the list one element type and make every size be read through the common
    // base.
    for (const auto* sized : { static_cast<const KSizableComponent*> (&rack), static_cast<const KSizableComponent*> (&generic),
                               static_cast<const KSizableComponent*> (&calvoria), static_cast<const KSizableComponent*> (&pembra) })
    {
        EXPECT_EQ (250, sized->KgetWidth());
        EXPECT_EQ (120, sized->KgetHeight());
    }

    EXPECT_EQ (200, base.KgetWidth());
    EXPECT_EQ (300, base.KgetHeight());

    // The families' level answers its maker; the base and other makers' devices "Unknown".
    EXPECT_EQ ("Kelvan", calvoria.KgetManufacturer());
    EXPECT_EQ ("Kelvan", pembra.KgetManufacturer());
    EXPECT_EQ ("Unknown", rack.KgetManufacturer());

    // Parent and object ID have to be in place before KobjectInitialize, which uses the ID to find
    // the definition. From then on the definition's manufacturer replaces the class's "Kelvan",
    // while the size stays.
    calvoria.KsetParent (&project);
    calvoria.KBaseObject::KsetObjectID (KCardDeviceTest::kThirdParty);
    calvoria.KobjectInitialize();
    EXPECT_EQ ("Unknown", calvoria.KgetManufacturer()); // the definition's own text
    EXPECT_EQ (250, calvoria.KgetWidth());

    EXPECT_EQ (rack.KgetComponentID(), rack.KgetDeviceComponentID());
    EXPECT_EQ (rack.KgetComponentID(), rack.KgetOwnerDeviceID());
}

TEST_F (CardDeviceQueriesTest, MappingAndControlIPChangesMarkTheDeviceAndItsParent)
{
    auto& device = makeDevice<K3rdPartyDevice> (KCardDeviceTest::kThirdParty);
    addDevice (42);

    // The order matters, as each change works on the state the previous one left: there must be a
    // mapping to unmap and a control IP to clear.
    const std::pair<const char*, std::function<bool()>> changes[] = {
        { "map", [&device] { return device.KmapPhysicalDevice (42); } },
        { "unmap", [&device] { return device.KunmapPhysicalDevice(); } },
        { "set control IP", [&device] { return device.KsetMappedControlIP ("10.1.1.1"); } },
        { "clear control IP", [&device] { return device.KclearMappedControlIP(); } },
    };

    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE (name);
        // Both flags are cleared before each change; otherwise a flag left by the step before
        // would let the checks pass.
        device.KsetModified (false);
        project.KsetModified (false);

        EXPECT_TRUE (change());
        EXPECT_TRUE (device.KisModified());
        EXPECT_TRUE (project.KisModified());
    }

    // A mapping that finds no device changes nothing.
    device.KsetModified (false);
    EXPECT_FALSE (device.KmapPhysicalDevice (43));
    EXPECT_FALSE (device.KisModified());
}

TEST_F (CardDeviceQueriesTest, ControlIPConflictNamesTheDevice)
{
    auto& device = makeDevice<K3rdPartyDevice> (KCardDeviceTest::kThirdParty);
    device.KsetName ("Amp Rack");
    device.KsetMappedControlIP ("10.0.0.9");

    juce::String message ("untouched");
    EXPECT_FALSE (device.KisControlIPInUse ("10.0.0.8", message));
    // Without a conflict the caller's message is left as it was.
    EXPECT_EQ ("untouched", message);

    EXPECT_TRUE (device.KisControlIPInUse ("10.0.0.9", message));
    EXPECT_TRUE (message.startsWith ("Device Config IP address 10.0.0.9")) << message;
    EXPECT_TRUE (message.contains ("is being used by device Amp Rack")) << message;
}

// What the load learns about each device without DSP.
TEST_F (CardDeviceQueriesTest, CompileReportsTheTargetOfADeviceWithoutDSP)
{
    struct Case
    {
        const char* name;
        int objectID;
        bool map;
        juce::String controlIP;
        bool hasTarget;
        // The test presets both values to 99 and the target to "-", so these in a row mean that
        // the compile left that output alone. For example, an unmapped generic panel gets result 1
        // but its state stays 99.
        juce::uint32 state, result;
        juce::String target;
        bool online;
    };

    auto& discovered = addDevice (42);
    // The mapped rows expect to be online, so the flag is set before any device is compiled.
    proxies.getLast()->KsetOnlineFlag (true);
    (void) discovered;

    // The generic panel needs mapping; the rack (no Dante card) has a control map.
    const Case cases[] = {
        { "needs mapping, not mapped", KCardDeviceTest::kGeneric, false, "10.0.0.5", false, 99, 1, "-", false },
        { "needs mapping, mapped", KCardDeviceTest::kGeneric, true, {}, true, 0, 99, "Stage Left", true },
        { "control map without IP", KCardDeviceTest::kThirdParty, false, {}, false, 3, 1, "-", false },
        { "control map, invalid IP", KCardDeviceTest::kThirdParty, false, "ten", false, 3, 1, "-", false },
        { "control IP only", KCardDeviceTest::kThirdParty, false, "10.0.0.5", true, 3, 99, "10.0.0.5", false },
        { "control IP and mapped", KCardDeviceTest::kThirdParty, true, "10.0.0.5", true, 0, 99, "Stage Left", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& device = makeDevice<KPembraBaseDevice> (c.objectID);
        if (c.map)
        {
            // The device of an earlier row may still be mapped to 42, and mapping another one to
            // it has to succeed all the same.
            ASSERT_TRUE (device.KmapPhysicalDevice (42));
        }
        if (c.controlIP.isNotEmpty())
            device.KsetMappedControlIP (c.controlIP);

        // Both start as the opposite of what is expected, so a value the compile forgets to write
        // fails the check.
        bool hasTarget = ! c.hasTarget, online = ! c.online;
        juce::String target ("-"), message;
        juce::uint32 state = 99, result = 99;
        // The call returns true in every row; a missing target shows in hasTarget and result, not
        // in the return value.
        EXPECT_TRUE (device.KcompileDevice ({}, {}, {}, {}, hasTarget, target, online, state, message, result));
        EXPECT_EQ (c.hasTarget, hasTarget);
        EXPECT_EQ (c.state, state);
        EXPECT_EQ (c.result, result);
        EXPECT_EQ (c.target, target);
        // The online answer is only compared when there is a target.
        if (c.hasTarget)
        {
            EXPECT_EQ (c.online, online);
        }
        EXPECT_TRUE (message.isEmpty());
    }
}

TEST_F (CardDeviceQueriesTest, CloneCopiesTheCardsButNeverTheMapping)
{
    addDevice (42);
    auto& rack = makeRack();
    ASSERT_TRUE (rack.KmapPhysicalDevice (42));
    ASSERT_TRUE (rack.KsetMappedControlIP ("10.0.0.7"));

    auto& clone = makeDevice<K3rdPartyDevice> (KCardDeviceTest::kThirdParty);
    rack.KobjectClone (&clone, true);
    EXPECT_EQ (KCardDeviceTest::kCardB, clone.KgetSlotCardID (1));
    EXPECT_EQ (KCardDeviceTest::kDanteCard, clone.KgetDanteCardID());
    EXPECT_FALSE (clone.KisMapped());
    EXPECT_EQ (0u, clone.KgetMappedDeviceID());
    EXPECT_FALSE (clone.KhasMappedControlIP());

    // A target that is not a device is turned down with a log entry.
    KDeviceTest::Child notADevice (130020);
    rack.KobjectClone (&notADevice, true);
    EXPECT_TRUE (log.Kcontains ("KPembraBaseDevice::KobjectClone: Invalid object type!"));
}

TEST_F (CardDeviceQueriesTest, ModifiedFlagReachesPointsAndChildren)
{
    auto& rack = makeRack();
    // The test never deletes the child, so it relies on the rack taking it over.
    auto* child = new KDeviceTest::Child (130020);
    rack.KaddChild (child);

    rack.KsetModifiedWithChildren (true);
    EXPECT_TRUE (rack.KisModified());
    EXPECT_TRUE (rack.KgetInputPoint (0)->KisModified());
    EXPECT_TRUE (child->KisModified());

    EXPECT_TRUE (rack.KsetModifiedWithChildren (false));
    EXPECT_FALSE (rack.KgetOutputPoint (0)->KisModified());
    EXPECT_FALSE (child->KisModified());
}

TEST_F (CardDeviceQueriesTest, FlagStateOfTheMappedDevice)
{
    struct Case
    {
        const char* name;
        juce::uint32 flags;
        int state;
    };

    auto& family = addDevice (42);
    auto& rack = makeDevice<K3rdPartyDevice> (KCardDeviceTest::kThirdParty);
    EXPECT_EQ (0, rack.KgetDeviceFlagState()); // not mapped
    ASSERT_TRUE (rack.KmapPhysicalDevice (42));

    // 0xC also contains the 0x4 bit, yet gives 0 and not 1, so the mismatch has to be decided
    // before flag 4 is looked at.
    for (const auto& c : { Case { "firmware mismatch", 0xC, 0 }, Case { "flag 4", 0x4, 1 }, Case { "neither", 0x1, 2 } })
    {
        SCOPED_TRACE (c.name);
        auto* record = family.KgetDeviceIDRecord();
        // Setting flags only adds bits, so all are cleared first. Without this, the last case
        // would hold 0xC, 0x4 and 0x1 together and answer 0 instead of 2.
        record->KsetStatusFlags (0xFFFFFFFF, false);
        record->KsetStatusFlags (c.flags, true);
        EXPECT_EQ (c.state, rack.KgetDeviceFlagState());
    }

    // The rack is mapped over to a Dante device without unmapping first; with no status flags set
    // here, it answers 2.
    addDevice<KDantePhysicalDevice> (955002);
    ASSERT_TRUE (rack.KmapPhysicalDevice (955002));
    EXPECT_EQ (2, rack.KgetDeviceFlagState());
}
