/*
 * Checks how a control reports on the parameters bound to it: clearing, comparison, description
 * text, preset membership, 3rd-party names and inspector rows. The helpers build identifiers that
 * point at module 4 on device 5, and the fixture supplies a matching definition, recording proxies
 * and a project in which those IDs have names. Most tests run a table of cases, each with a new
 * control that is given a kind and identifiers and then attached to a module or left online.
 * Attachment decides much of the outcome, since preset, project and 3rd-party queries go through
 * the attached module. Controls are detached or destroyed before the modules and proxies they
 * refer to.
 */
#include "compiler/modules/KDSPModuleComponent.h"
#include "devices/KCalvoriaDSPDevice.h"
#include "dsp/KControlDSPData.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KDeviceLinkTable.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "model/KObjectFactory.h"
#include "model/KObjectPropertyList.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KControlPresetButtonComponent.h"
#include "pages/tests/KPagesTestModule.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace
{
    // A level, a switch that presets never hold and an input that may carry a 3rd-party name.
    const char* const parameterTextsModule = R"XML(<DEFINITION ID="9107" NAME="PARTEXT0" DESC="Parameter texts" DRAG_TYPE="KelvanDSPTreeItem">
      <DSP_PARAMETER ID="2" NAME="Level" VT="0" DEFAULT="0" D_MIN="0" D_MAX="1000" D_STEP="5" PRECISION="2" UNIT="dB"/>
      <DSP_PARAMETER ID="3" NAME="Mute" VT="0" DEFAULT="0" D_MIN="0" D_MAX="1" D_STEP="1" NO_PRESET="TRUE"/>
      <DSP_PARAMETER ID="5" NAME="Input" VT="0" DEFAULT="0" D_MIN="0" D_MAX="8" D_STEP="1" THIRD_TYPE="1"/>
    </DEFINITION>)XML";

    // Repeats the ID in the definition above, so the two must be changed together.
    constexpr int parameterTextsModuleID = 9107;
    // The case tables also write this ID as a plain 5, and the module component ID below as a 4
    // inside expected texts such as "Main EQ (4)". A change here has to be carried through to
    // them.
    constexpr juce::uint16 parameterTextsDeviceID = 5;
    constexpr juce::uint16 parameterTextsModuleComponentID = 4;
    constexpr juce::uint64 parameterTextsDevice = 0x0A0B0C0D0E03ull;

    // Builds a vendor identifier for the test module. Channel and aux are given as stored, from 0,
    // while the texts checked below count from 1. Passing another module name gives an identifier
    // that differs in the module alone.
    std::unique_ptr<KDSPKelvanParameterID> parameterTextsVendor (juce::uint8 parameter = 2, juce::uint8 channel = 0, juce::uint8 aux = 0,
                                                                 const char* module = "PARTEXT0")
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleDefinitionName (module);
        identifier->KsetModuleID (parameterTextsModuleComponentID);
        identifier->KsetModuleType (3);
        identifier->KsetParameterNumber (parameter);
        identifier->KsetChannel (channel);
        identifier->KsetAux (aux);
        identifier->KsetDevicePermID (parameterTextsDeviceID);
        identifier->KsetDevicePhysicalID (parameterTextsDevice);
        // Key and packed address are refreshed once the fields are set. The 3rd-party test stores
        // a name under that address, so a stale one would break the lookup.
        identifier->KupdateParameterKey();
        identifier->KupdateParameterAddress();
        return identifier;
    }

    std::unique_ptr<KDSPGenericParameterID> parameterTextsGeneric (juce::uint16 permID, const char* name)
    {
        auto identifier = std::make_unique<KDSPGenericParameterID>();
        identifier->KsetDevicePermID (permID);
        identifier->KsetDescription (name);
        identifier->KsetMinimum (0);
        identifier->KsetMaximum (100);
        return identifier;
    }

    /** A DSP module whose 3rd-party requests go to this parent, which records them. */
    class ParameterTextsDevice : public KComponent
    {
    public:
        // Keeps each request as text, the key in hex followed by the module ID, for example "1a 4"
        // for key 0x1a on module 4. The second argument is ignored. The result is whatever the
        // test put into answer, which shows whether the caller passes it on.
        bool KremoveDeviceThirdPartyControl (juce::int64 parameterKey, juce::uint16, juce::uint16 moduleID) override
        {
            removals.add (juce::String::toHexString (parameterKey) + " " + juce::String (moduleID));
            return answer;
        }

        juce::StringArray removals;
        bool answer = true;
    };

    class ControlParameterTextsTest : public ::testing::Test
    {
    protected:
        // Runs while the fixture's proxies, definition and project are still alive, since gtest
        // calls it before the members are destroyed.
        void TearDown() override { KPagesTest::KresetOnlineWorld(); }

        /** The project of the description cases: device 5 "Stage Rack" with a schematic that
            holds module 4 "Main EQ"; the module is answered. */
        KPagesTest::KTestModule* parameterTextsBuildProject()
        {
            auto device = std::make_unique<KCalvoriaDSPDevice>();
            // Device and module get the same IDs that parameterTextsVendor writes into its
            // identifiers; the project finds their names by these numbers.
            device->KsetComponentID (parameterTextsDeviceID);
            device->KsetName ("Stage Rack");
            auto schematic = KObjectFactory::KcreateObjectAs<KSchematicContainer> (130005, device.get(), nullptr);
            EXPECT_NE (nullptr, schematic);
            auto schematicModule = std::make_unique<KPagesTest::KTestModule>();
            schematicModule->KsetObjectID (parameterTextsModuleID);
            schematicModule->KsetComponentID (parameterTextsModuleComponentID);
            schematicModule->KsetName ("Main EQ");
            // Taken before the module is moved into the schematic; the object itself stays where
            // it is, so the pointer remains usable afterwards. The local name hides the fixture's
            // definition member called module.
            auto* module = schematicModule.get();
            // Adding a child does not make the container its parent: the chain is set here.
            schematicModule->KsetParent (schematic.get());
            schematic->KsetParent (device.get());
            device->KsetParent (&project);
            schematic->KaddChild (std::move (schematicModule));
            device->KaddChild (std::move (schematic));
            // The device goes in last, with its subtree complete. The project takes a raw pointer,
            // so the unique_ptr has to give up ownership here.
            project.KaddChild (device.release());
            return module;
        }

        // Members are destroyed in reverse order: the project and its modules go first, then the
        // proxies and the definition, and the core objects last. Keep the project at the end when
        // adding members.
        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { 2 };
        KTest::KScopedDefinition module { K_LIBRARY_DSP, KTest::KdspModuleDefinition (parameterTextsModule) };
        KTest::KScopedDSPRecordingProxies recording;
        KProjectContainer project;
    };
}

// Both calls drop identifiers, key set, proxies and module link. The full clear also resets the
// device and type lists and the to-all flag and marks the control as modified; the internal delete
// leaves these as they were.
TEST_F (ControlParameterTextsTest, ClearingTheControlEndsEveryBindingUnlikeTheInternalDelete)
{
    const struct
    {
        const char* name;
        bool clear;   // KremoveAllDSPParameterIDs, else KdeleteAllDSPParameterIDs
        bool online;
    } cases[] = {
        { "clear, offline", true, false },
        { "clear, online", true, true },
        { "internal delete, offline", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KPagesTest::KTestModule schematicModule;
        auto control = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, parameterTextsVendor (2, 0));
        // A second channel of the same parameter, so that the online case holds two proxies and
        // the clear has more than one binding to end.
        control->KappendDSPParameterID (parameterTextsVendor (2, 1));
        control->KrebuildParameterKeySet();
        control->KsetToAllDevices (true);
        // The two lists run in parallel: the first device has type 0, the second type 1.
        control->KsetAllDevices ({ parameterTextsDevice, parameterTextsDevice + 1 }, { 0, 1 });

        KDSPProxy* proxy = nullptr;
        if (c.online)
        {
            // Remapping to a device without a module puts the control online, with one proxy per
            // identifier and one reference on the proxy looked at.
            control->KremapToNewDevice (parameterTextsDevice, nullptr);
            ASSERT_EQ (2, control->KgetDSPProxies().size());
            proxy = control->KgetDSPProxies().getFirst();
            ASSERT_EQ (1, proxy->KgetReferenceCount());
        }
        else
        {
            control->KattachToModule (&schematicModule);
            ASSERT_EQ (&schematicModule, control->KgetAttachedModule());
        }
        // The setup calls may have set the flag. Resetting it here makes the later check speak for
        // the clear or delete alone.
        control->KsetModified (false);

        if (c.clear)
            EXPECT_TRUE (control->KremoveAllDSPParameterIDs());
        else
            control->KdeleteAllDSPParameterIDs();

        EXPECT_EQ (0, control->KgetNumParameterIDs());
        EXPECT_TRUE (control->KgetParameterKeySet().empty());
        EXPECT_TRUE (control->KgetDSPProxies().isEmpty());
        EXPECT_EQ (nullptr, control->KgetAttachedModule());
        EXPECT_EQ (nullptr, control->KgetLastAttachedModule());
        EXPECT_NE (nullptr, control->KgetParameterDefinition()) << "the bound definition stays";
        // The expected value is the case's own flag: true after the full clear, false after the
        // internal delete. The to-all check below uses its inverse, and the two lists go from 2
        // entries to 0 or stay at 2.
        EXPECT_EQ (c.clear, control->KisModified());
        EXPECT_EQ (! c.clear, control->KisToAllDevices());
        EXPECT_EQ (c.clear ? 0 : 2, control->KgetAllDeviceIDs().size());
        EXPECT_EQ (c.clear ? 0 : 2, control->KgetAllDSPTypes().size());
        if (proxy != nullptr)
        {
            // The proxy object has to outlive its last reference for this read, so the manager is
            // deleted only at the end of the case.
            EXPECT_EQ (0, proxy->KgetReferenceCount());
        }

        // A module value no longer reaches the control.
        const auto before = control->KgetCurrentValue();
        // The module outlives the control's binding here. A listener left behind by the clear
        // would pass the module's values on and change the current value.
        schematicModule.knotifyAllValuesChanged();
        EXPECT_EQ (before, control->KgetCurrentValue());

        control.reset();
        // Follows the control's own destruction, so no control still refers to a proxy, and the
        // next case starts with a new manager.
        KDSPProxyManager::KdeleteInstance();
    }
}

// The channel plays no part: parameter 2 on channel 0 equals parameter 2 on channel 3. If either
// control has no identifier, they count as the same, so a caller that needs two bound controls
// must check for that separately.
TEST_F (ControlParameterTextsTest, SameParameterComparesModuleNameTypeAndParameterOfThePrimaryIdentifiers)
{
    const struct
    {
        const char* name;
        bool ownBound, otherBound;
        juce::uint8 otherParameter, otherChannel;
        const char* otherModule;
        // Gives the other control a generic identifier in place of a vendor one; the parameter,
        // channel and module columns are then unused.
        bool generic;
        bool same;
    } cases[] = {
        { "neither bound", false, false, 2, 0, "PARTEXT0", false, true },
        { "only one bound", true, false, 2, 0, "PARTEXT0", false, true },
        { "another channel of the parameter", true, true, 2, 3, "PARTEXT0", false, true },
        { "another parameter", true, true, 3, 0, "PARTEXT0", false, false },
        { "another module", true, true, 2, 0, "OTHERMOD", false, false },
        { "a generic parameter", true, true, 2, 0, "PARTEXT0", true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KControlBaseComponent own, other;
        own.KobjectInitialize();
        other.KobjectInitialize();
        if (c.ownBound)
            own.KappendDSPParameterID (parameterTextsVendor());
        if (c.otherBound && c.generic)
            other.KappendDSPParameterID (parameterTextsGeneric (0, "Fader"));
        else if (c.otherBound)
            other.KappendDSPParameterID (parameterTextsVendor (c.otherParameter, c.otherChannel, 0, c.otherModule));

        EXPECT_EQ (c.same, own.KisSameDSPParameter (other));
        // Asked in both directions, because the rows with one bound control or two identifier
        // classes reach the comparison from different sides.
        EXPECT_EQ (c.same, other.KisSameDSPParameter (own));
    }
}

TEST_F (ControlParameterTextsTest, ADefaultGenericParameterMakesALuaDriverControlOverItsRange)
{
    KControlBaseComponent control;
    control.KobjectInitialize();
    control.KsetMaximum (100);
    control.KsetMinimum (-20);
    // Setting the limits may mark the control as modified; the check at the end is meant for the
    // added parameter only.
    control.KsetModified (false);

    control.KaddDefaultGenericParameter();

    EXPECT_EQ (KControlBaseComponent::kLuaDriverParameter, control.KgetParameterKind());
    ASSERT_EQ (1, control.KgetNumParameterIDs());
    // The list hands out the base class, so the cast also proves that the new identifier is of the
    // generic class.
    auto* generic = dynamic_cast<KDSPGenericParameterID*> (control.KgetFirstDSPParameterID());
    ASSERT_NE (nullptr, generic);
    EXPECT_EQ ("Default", generic->KgetDescription());
    EXPECT_EQ (generic, control.KgetGenericParameterID()) << "the new identifier is the bound one";
    // The key set already contains the new address, so the caller needs no KrebuildParameterKeySet
    // of its own.
    EXPECT_EQ (1u, control.KgetParameterKeySet().count (generic->KgetParameterAddress()));
    // The identifier takes over the control's own range, -20 to 100, and not a fixed default.
    EXPECT_EQ (100, generic->KgetMaximum());
    EXPECT_EQ (-20, generic->KgetMinimum());
    EXPECT_TRUE (control.KisModified());

    // Its values now map one to one onto the device.
    control.KattachToModule (nullptr);
    // Identifier and control both span -20 to 100, so a device value of 40 has the same place in
    // either range and arrives as 40. With different ranges it would be scaled.
    EXPECT_TRUE (control.KupdateNetworkDSPValue (40));
    EXPECT_EQ (40, (int) control.KgetCurrentValue());
}

// The type comes from the bound identifier: 1 for the target path, 0 for a vendor identifier left
// at its default, 2 where no vendor identifier is bound. The project depends on the control's kind
// instead, so an unbound control of the vendor kind still finds it.
TEST_F (ControlParameterTextsTest, DSPTypeAndModuleProjectBelongToBoundVendorControls)
{
    auto* schematicModule = parameterTextsBuildProject();

    auto targetPath = parameterTextsVendor();
    targetPath->KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
    auto vendor = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, std::move (targetPath));
    auto numeric = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, parameterTextsVendor());
    auto generic = KPagesTest::KmakeBoundControl (KControlBaseComponent::kGenericParameter, parameterTextsGeneric (5, "Fader"));
    KControlBaseComponent unbound;
    unbound.KobjectInitialize();

    const struct
    {
        const char* name;
        KControlBaseComponent* control;
        int dspType;
        bool hasProject;
    } cases[] = {
        { "vendor, control path", vendor.get(), 1, true },
        { "vendor, DSP path", numeric.get(), 0, true },
        { "generic", generic.get(), 2, false },
        { "unbound, of the vendor kind", &unbound, 2, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.dspType, c.control->KgetDSPType());
        // Before attachment there is no module to start from, so even the vendor controls have no
        // project.
        EXPECT_EQ (nullptr, c.control->KgetModuleProjectContainer()) << "online";
        c.control->KattachToModule (schematicModule);
        // The search goes up from the attached module through schematic and device, which works
        // because parameterTextsBuildProject sets each parent by hand.
        EXPECT_EQ (c.hasProject ? &project : nullptr, c.control->KgetModuleProjectContainer());
        // Ends the link to the project's module before the next control is attached to it.
        c.control->KremoveAllDSPParameterIDs();
    }
}

// The kind chooses the form of the text, and the identifier must be of the class that goes with
// it, or the result is "Unknown". Stored channel 2 and aux 10 read as "Ch: 3 Aux: 11". A generic
// parameter on a device without a name keeps its second line: "Unknown", then "Fader 3". A
// 3rd-party text is the description alone and needs no project.
TEST_F (ControlParameterTextsTest, DescriptionTextNamesDeviceModuleAndParameterByKind)
{
    parameterTextsBuildProject();
    // Two preconditions of the table: the fallback text is loaded, and the project can resolve the
    // parameter name. If either fails, the test stops here and not with a row of misleading text
    // differences.
    ASSERT_EQ ("Unknown", KUtility::KgetLocalizedText (60));
    ASSERT_EQ ("Level", project.KgetDSPParameterName (parameterTextsDeviceID, parameterTextsModuleComponentID, 2));

    auto thirdPartyName = [] (const char* name)
    {
        auto identifier = std::make_unique<KDSP3rdPartyParameterID>();
        identifier->KsetDescription (name);
        return identifier;
    };

    const struct
    {
        const char* name;
        int kind;
        // Makes a new identifier on each call, since the control takes ownership of it. An empty
        // function stands for a control without identifiers.
        std::function<std::unique_ptr<KDSPParameterID>()> make;
        bool inProject;
        const char* text;
    } cases[] = {
        { "vendor, channel and aux counted from 1", KControlBaseComponent::kVendorParameter, [] { return parameterTextsVendor (2, 0, 0); }, true,
          "Stage Rack\nMain EQ\nCh: 1 Aux: 1 - Level" },
        { "vendor, channel 3 aux 11", KControlBaseComponent::kVendorParameter, [] { return parameterTextsVendor (2, 2, 10); }, true,
          "Stage Rack\nMain EQ\nCh: 3 Aux: 11 - Level" },
        { "vendor outside a project", KControlBaseComponent::kVendorParameter, [] { return parameterTextsVendor(); }, false, "Unknown" },
        { "generic on device 0", KControlBaseComponent::kGenericParameter, [] { return parameterTextsGeneric (0, "Fader 3"); }, true, "Unknown\nFader 3" },
        { "Lua driver on the project's device", KControlBaseComponent::kLuaDriverParameter, [] { return parameterTextsGeneric (5, "Fader 3"); }, true,
          "Stage Rack\nFader 3" },
        { "3rd party, also outside a project", KControlBaseComponent::k3rdPartyParameter, [thirdPartyName] { return thirdPartyName ("Volume"); }, false,
          "Volume" },
        { "an identifier of another class", KControlBaseComponent::kGenericParameter, [] { return parameterTextsVendor(); }, true, "Unknown" },
        { "no identifier", KControlBaseComponent::kVendorParameter, nullptr, true, "Unknown" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KControlBaseComponent control;
        control.KobjectInitialize();
        control.KsetParameterKind (c.kind);
        if (c.make != nullptr)
            control.KappendDSPParameterID (c.make());
        // Sets only the upward link, which is how the control finds its project. It does not
        // become a child, so the link is taken back before the control goes out of scope.
        if (c.inProject)
            control.KsetParent (&project);

        // A text left over from an earlier use must be replaced, not kept or appended to.
        juce::String text ("stale");
        control.KgetParameterDescriptionText (text);
        EXPECT_EQ (juce::String (c.text), text);
        control.KsetParent (nullptr);
    }
}

// Membership needs a vendor control that is attached to a module, and one identifier found in the
// slot is enough. Any other situation, including a slot number that is too high, gives false and
// not an error.
TEST_F (ControlParameterTextsTest, PresetMembershipAndCapabilitiesFollowTheModuleAndTheDefinition)
{
    KPagesTest::KTestModule schematicModule;
    auto inPreset = parameterTextsVendor (2, 1);
    // Stores 300 in slot 7 for channel 1 of parameter 2. The slot is addressed by module type,
    // channel, aux and parameter number, so a control on channel 0 of the same parameter isn't
    // found there.
    ASSERT_TRUE (schematicModule.KsetPresetValue (7, inPreset->KgetModuleType(), inPreset->KgetChannel(), inPreset->KgetAux(),
                                                  inPreset->KgetParameterNumber(), 300));
    ASSERT_TRUE (schematicModule.KhasPreset (7));

    const struct
    {
        const char* name;
        juce::uint8 channel;
        bool second;   // a second identifier, the one in the preset
        bool offline;
        juce::uint16 preset;
        bool member;
    } cases[] = {
        { "the parameter in the preset", 1, false, true, 7, true },
        { "another channel", 0, false, true, 7, false },
        { "the second identifier is in it", 0, true, true, 7, true },
        { "an empty slot", 1, false, true, 8, false },
        { "past the last slot", 1, false, true, 200, false },
        { "online", 1, false, false, 7, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto control = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, parameterTextsVendor (2, c.channel));
        // The first identifier, on channel 0, is not in the slot. The expected true shows that the
        // search goes on past the primary identifier.
        if (c.second)
            control->KappendDSPParameterID (parameterTextsVendor (2, 1));
        if (c.offline)
            control->KattachToModule (&schematicModule);
        EXPECT_EQ (c.member, control->KisParameterInPreset (c.preset));
    }

    // A control of another kind is never in a preset; nor is one without a module.
    auto generic = KPagesTest::KmakeBoundControl (KControlBaseComponent::kGenericParameter, parameterTextsGeneric (5, "Fader"));
    // The same module with the same filled slot as above, so only the control's kind can be the
    // reason for the false.
    generic->KattachToModule (&schematicModule);
    EXPECT_FALSE (generic->KisParameterInPreset (7));
    auto alone = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, parameterTextsVendor (2, 1));
    alone->KattachToModule (nullptr);
    EXPECT_FALSE (alone->KisParameterInPreset (7));

    // Capabilities by the definition's NO_PRESET and THIRD_TYPE.
    const struct
    {
        const char* name;
        int kind;
        // Numbers from the XML at the top: 2 is plain, 3 has NO_PRESET, 5 has THIRD_TYPE. 9 isn't
        // declared there, and without a definition both capabilities are false.
        juce::uint8 parameter;
        bool storable, thirdType;
    } capabilities[] = {
        { "a level", KControlBaseComponent::kVendorParameter, 2, true, false },
        { "NO_PRESET", KControlBaseComponent::kVendorParameter, 3, false, false },
        { "THIRD_TYPE", KControlBaseComponent::kVendorParameter, 5, true, true },
        { "no definition", KControlBaseComponent::kVendorParameter, 9, false, false },
        { "a Gallenta control", KControlBaseComponent::kGallentaParameter, 5, false, false },
    };

    for (const auto& c : capabilities)
    {
        SCOPED_TRACE (c.name);
        auto control = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, parameterTextsVendor (c.parameter));
        // The kind is changed after the binding, so the Gallenta row differs from the THIRD_TYPE
        // row in nothing but the kind, and still loses both capabilities.
        control->KsetParameterKind (c.kind);
        EXPECT_EQ (c.storable, control->KcanStoreInPreset());
        EXPECT_EQ (c.thirdType, control->KisThirdPartyType());
    }
}

// A name is read only with one vendor identifier and a DSP module attached. Removal has the same
// conditions but doesn't ask whether a name exists: on channel 1, which has none, the request
// still goes to the device.
TEST_F (ControlParameterTextsTest, ThirdPartyNamesNeedOneVendorParameterOfAnAttachedDSPModule)
{
    // Declared before the module that uses it as parent, so it is destroyed after that module.
    ParameterTextsDevice device;
    auto made = std::make_unique<KDSPModuleComponent>();
    made->KsetComponentID (parameterTextsModuleComponentID);
    made->KsetParent (&device);

    auto named = parameterTextsVendor (5, 0);
    // The name is filed under the packed address, which includes the channel. Parameter 5 on
    // channel 0 therefore has the name, and channel 1 does not.
    const auto key = named->KgetParameterAddress();
    made->KcreateThirdPartyControlList();
    KUniqueName registry;
    int deviceCount = 0;
    // The list must exist before a name can go into it, hence the create call above.
    ASSERT_TRUE (made->KinsertThirdPartyControl (key, "Stage Input", registry, deviceCount));

    const struct
    {
        const char* name;
        juce::uint8 channel;
        bool second, offline, dspModule;
        bool has;
        const char* text;
        bool removable;   // the request reaches the module's device
    } cases[] = {
        { "the named parameter", 0, false, true, true, true, "Stage Input", true },
        { "another channel", 1, false, true, true, false, "", true },
        { "two identifiers", 0, true, true, true, false, "", false },
        { "online", 0, false, false, true, false, "", false },
        { "a plain schematic module", 0, false, true, false, false, "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KPagesTest::KTestModule plainModule;
        auto control = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, parameterTextsVendor (5, c.channel));
        if (c.second)
            control->KappendDSPParameterID (parameterTextsVendor (2, 0));
        control->KrebuildParameterKeySet();
        // The cast gives both branches one pointer type. The plain module can be attached too, but
        // it isn't a DSP module and so has no list of names.
        if (c.offline)
            control->KattachToModule (c.dspModule ? static_cast<KCompilableComponent*> (made.get()) : &plainModule);

        EXPECT_EQ (c.has, control->KhasThirdPartyControlName());
        juce::String text ("stale");
        EXPECT_EQ (c.has, control->KgetThirdPartyControlName (text));
        // Without a name the text comes back empty, not with its former content, so it can be
        // shown even after a false result.
        EXPECT_EQ (juce::String (c.text), text);

        device.removals.clear();
        EXPECT_EQ (c.removable, control->KremoveThirdPartyControlName());
        // The count separates a request that was never sent from one that the device turned down.
        EXPECT_EQ (c.removable ? 1 : 0, device.removals.size());
        control.reset();
    }

    // The request carries the parameter's packed address and the module's ID; the answer is
    // the device's.
    auto control = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, parameterTextsVendor (5, 0));
    control->KattachToModule (made.get());
    device.removals.clear();
    device.answer = false;
    EXPECT_FALSE (control->KremoveThirdPartyControlName()) << "the device's answer";
    ASSERT_EQ (1, device.removals.size());
    // The cast matches the signed 64-bit key that the device recorded, so both sides give the same
    // hex digits. The 4 is the module's component ID.
    EXPECT_EQ (juce::String::toHexString ((juce::int64) key) + " 4", device.removals[0]);
    // The control goes before the module it is attached to, and the module before its parent
    // device.
    control.reset();
    made.reset();
}

// The inspector names a control's parameter by the project's device, module and parameter
// names: a vendor control as module type, parameter and one control-list row per identifier;
// a preset button, which stands for one parameter, by device, module, channel and aux; a
// generic or Lua-driver control with one identifier by its device, with several by the list.
TEST_F (ControlParameterTextsTest, InspectorNamesTheParameterByKindAndIdentifierCount)
{
    parameterTextsBuildProject();
    // Super-user rights would add a generic control's device settings; they are restored.
    struct NoSuperUser
    {
        NoSuperUser() { KUtility::KgetSystemSettings().superUser = false; }
        ~NoSuperUser() { KUtility::KgetSystemSettings().superUser = previous; }
        // Member initializers run before the constructor's body, so this holds the old setting and
        // not the false written there. The destructor restores it even when a failed ASSERT leaves
        // the test early.
        const bool previous = KUtility::KgetSystemSettings().superUser;
    } noSuperUser;

    using Offer = std::pair<int, juce::var>;
    // Makes the value expected for number 19: a var that holds an array with one text per
    // identifier.
    const auto rows = [] (std::initializer_list<const char*> texts)
    {
        juce::StringArray entries;
        for (const auto* text : texts)
            entries.add (text);
        return juce::var (entries);
    };

    const struct
    {
        const char* name;
        int kind;
        bool presetButton;
        bool inProject;
        std::function<void (KControlBaseComponent&)> bind;
        // In the preset button row, 16 is the module type 3 set by the helper, while 17 and 18 are
        // channel 2 and aux 10 counted from 1, hence 3 and 11. A device the project doesn't know,
        // such as 9, leaves its name empty but keeps the row: "\n  Fader 4". An empty list means
        // that none of the numbers 13 to 19 may be offered.
        std::vector<Offer> offered;   // of the numbers 13 to 19; 19 editable, the others read-only
    } cases[] = {
        { "vendor control with two identifiers", KControlBaseComponent::kVendorParameter, false, true,
          [] (KControlBaseComponent& c) { c.KappendDSPParameterID (parameterTextsVendor (2, 0, 0)); c.KappendDSPParameterID (parameterTextsVendor (2, 2, 10)); },
          { { 15, "Level (2)" }, { 16, 3 }, { 19, rows ({ "Stage Rack\n  Main EQ (4): Ch 1 Aux 1", "Stage Rack\n  Main EQ (4): Ch 3 Aux 11" }) } } },
        { "preset button", KControlBaseComponent::kVendorParameter, true, true,
          [] (KControlBaseComponent& c) { c.KappendDSPParameterID (parameterTextsVendor (5, 2, 10)); },
          { { 13, "Stage Rack" }, { 14, "Main EQ (4)" }, { 15, "Input (5)" }, { 16, 3 }, { 17, 3 }, { 18, 11 } } },
        { "vendor control outside a project", KControlBaseComponent::kVendorParameter, false, false,
          [] (KControlBaseComponent& c) { c.KappendDSPParameterID (parameterTextsVendor()); }, {} },
        { "vendor kind with a generic identifier", KControlBaseComponent::kVendorParameter, false, true,
          [] (KControlBaseComponent& c) { c.KappendDSPParameterID (parameterTextsGeneric (5, "Fader 3")); }, {} },
        { "generic control with one identifier", KControlBaseComponent::kGenericParameter, false, true,
          [] (KControlBaseComponent& c) { c.KappendDSPParameterID (parameterTextsGeneric (5, "Fader 3")); }, { { 13, "Stage Rack" } } },
        { "Lua driver on device 0", KControlBaseComponent::kLuaDriverParameter, false, true,
          [] (KControlBaseComponent& c) { c.KappendDSPParameterID (parameterTextsGeneric (0, "Fader 3")); }, { { 13, "" } } },
        { "Lua driver outside a project", KControlBaseComponent::kLuaDriverParameter, false, false,
          [] (KControlBaseComponent& c) { c.KappendDSPParameterID (parameterTextsGeneric (5, "Fader 3")); }, {} },
        { "generic control with two identifiers", KControlBaseComponent::kGenericParameter, false, true,
          [] (KControlBaseComponent& c) { c.KappendDSPParameterID (parameterTextsGeneric (5, "Fader 3")); c.KappendDSPParameterID (parameterTextsGeneric (9, "Fader 4")); },
          { { 19, rows ({ "Stage Rack\n  Fader 3", "\n  Fader 4" }) } } },
        { "Lua driver with two identifiers", KControlBaseComponent::kLuaDriverParameter, false, true,
          [] (KControlBaseComponent& c) { c.KappendDSPParameterID (parameterTextsGeneric (5, "Fader 3")); c.KappendDSPParameterID (parameterTextsGeneric (5, "Fader 4")); },
          { { 19, rows ({ "Stage Rack\n  Fader 3", "Stage Rack\n  Fader 4" }) } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<KControlBaseComponent> control;
        // The same kind and the same sort of identifier give other rows in a preset button, so
        // here the control's class matters and not only its kind.
        if (c.presetButton)
            control = std::make_unique<KControlPresetButtonComponent>();
        else
            control = std::make_unique<KControlBaseComponent>();
        control->KobjectInitialize();
        control->KsetParameterKind (c.kind);
        c.bind (*control);
        if (c.inProject)
            control->KsetParent (&project);

        KObjectPropertyList list;
        ASSERT_TRUE (control->KgetPropertyData (list, true, true));
        for (int number = 13; number <= 19; ++number)
        {
            SCOPED_TRACE (number);
            const auto offer = std::find_if (c.offered.begin(), c.offered.end(), [number] (const Offer& o) { return o.first == number; });
            // Works in both directions: a number in the table must be set, and one that is absent
            // must not be. A number offered by mistake therefore fails as well.
            ASSERT_EQ (offer != c.offered.end(), list[number].set);
            if (offer == c.offered.end())
                continue;
            EXPECT_EQ (offer->second, list[number].value);
            EXPECT_EQ (number != 19, list[number].readOnly);
        }

        // Several identifiers of a generic kind keep only their shared decimals and unit.
        EXPECT_EQ (c.kind != KControlBaseComponent::kVendorParameter && (c.inProject || c.kind == KControlBaseComponent::kLuaDriverParameter),
                   list[144].set);
        control->KsetParent (nullptr);
    }
}
