/*
 * Checks how a control handles the DSP parameter identifiers it owns and the module it is attached
 * to, without proxies or loaded definitions. Small factories build identifiers and pack them into
 * a control of a chosen kind; the tests then call one setter, remap, clone or attach and read the
 * identifiers back. Cached keys are compared with those of a freshly built identifier, so a setter
 * that changes bytes without refreshing the key is noticed. Refusals show in the captured log. The
 * attach tests depend on lifetime: modules and controls are deleted in both orders while bound.
 */
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "model/modules/KCompilableComponent.h"
#include "pages/KControlBaseComponent.h"
#include "pages/tests/KPagesTestModule.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    /** A vendor identifier of a module, addressed by its bytes. */
    std::unique_ptr<KDSPKelvanParameterID> controlTestVendor (juce::uint64 device, juce::uint8 channel = 0, juce::uint8 aux = 0,
                                                              int dspType = 0)
    {
        // The parameter key is not refreshed here; tests that need a key to compare with call
        // KupdateParameterKey on the result themselves.
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleDefinitionName ("GAIN___0");
        identifier->KsetModuleID (4);
        identifier->KsetParameterNumber (2);
        identifier->KsetChannel (channel);
        identifier->KsetAux (aux);
        identifier->KsetDevicePhysicalID (device);
        identifier->KsetDSPType (dspType);
        return identifier;
    }

    // A Gallenta identifier at the given offset, with its key already refreshed, so that the key
    // comparison after a clone has a computed key on the source side.
    std::unique_ptr<KDSPGallentaParameterID> controlTestGallenta (int offset)
    {
        auto identifier = std::make_unique<KDSPGallentaParameterID>();
        identifier->KsetModuleText ("EQ");
        identifier->KsetHandle ("gain");
        identifier->KsetOffset (offset);
        identifier->KupdateParameterKey();
        return identifier;
    }

    // The permanent ID is what the remap table is searched by, and the object ID, kept as the
    // protocol, is the value the remap replaces.
    std::unique_ptr<KDSPGenericParameterID> controlTestGeneric (juce::uint16 permID, juce::uint32 objectID)
    {
        auto identifier = std::make_unique<KDSPGenericParameterID>();
        identifier->KsetDevicePermID (permID);
        identifier->KsetProtocol (objectID);
        return identifier;
    }

    /** A control of a kind holding the identifiers given. */
    template <typename... Identifiers>
    std::unique_ptr<KControlBaseComponent> controlTestMake (int kind, Identifiers... identifiers)
    {
        auto control = std::make_unique<KControlBaseComponent>();
        // The fold over the comma operator appends from left to right, so an identifier's index in
        // the control is its position among the arguments. With no arguments it expands to nothing
        // and the control stays without identifiers.
        control->KsetParameterKind (kind);
        (control->KappendDSPParameterID (std::move (identifiers)), ...);
        return control;
    }

    using ControlTestModule = KPagesTest::KTestModule;

    /** A control that records the module value updates it is told of. */
    struct ControlTestListeningControl : KControlBaseComponent
    {
        // Counts deliveries without calling the base handler, so neither the address nor the
        // forced flag influences the count.
        void KcurrentValueUpdatedHandler (juce::uint32, bool) override { ++updates; }
        int updates = 0;
    };

    class ControlBaseComponentTest : public ::testing::Test
    {
    protected:
        // The test framework builds a new fixture for each test, so a check for an empty or exact
        // log sees the messages of that test alone.
        KTest::KLogCapture log { 2 };
    };
}

TEST_F (ControlBaseComponentTest, ChannelAndAuxRenumberTheSingleParameterAndRefreshItsKey)
{
    // Both cases start from channel 3 and aux 1 and list both expected bytes, which also proves
    // that setting one leaves the other as it was.
    const struct
    {
        const char* name;
        std::function<void (KControlBaseComponent&)> set;
        juce::uint8 channel, aux;
    } cases[] = {
        { "channel", [] (KControlBaseComponent& c) { c.KsetDSPParameterChannelID (7); }, 7, 1 },
        { "aux", [] (KControlBaseComponent& c) { c.KsetDSPParameterAuxID (9); }, 3, 9 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto control = controlTestMake (KControlBaseComponent::kVendorParameter, controlTestVendor (1, 3, 1));
        c.set (*control);

        auto* identifier = control->KgetFirstDSPParameterID();
        EXPECT_EQ (c.channel, identifier->KgetChannel());
        EXPECT_EQ (c.aux, identifier->KgetAux());

        // The cached key is the one a fresh identifier with these bytes has.
        EXPECT_EQ (controlTestVendor (1, c.channel, c.aux)->KupdateParameterKey(), identifier->KgetParameterKey());
    }

    // A control without identifiers takes neither, quietly.
    auto empty = controlTestMake (KControlBaseComponent::kVendorParameter);
    empty->KsetDSPParameterChannelID (7);
    empty->KsetDSPParameterAuxID (9);
    EXPECT_EQ (0, log.KgetMessages().size());
}

TEST_F (ControlBaseComponentTest, ChannelAndAuxRefuseAControlWithSeveralParameters)
{
    auto control = controlTestMake (KControlBaseComponent::kVendorParameter, controlTestVendor (1, 3, 1), controlTestVendor (1, 4, 2));
    control->KsetDSPParameterChannelID (7);
    control->KsetDSPParameterAuxID (9);

    // Both bytes still have their starting values, 3 and 2, and not the 7 and 9 that were asked
    // for: a refusal changes no identifier, not even the first.
    EXPECT_EQ (3, control->KgetDSPParameterID (0)->KgetChannel());
    EXPECT_EQ (2, control->KgetDSPParameterID (1)->KgetAux());
    // The whole list is compared, so a refusal logs exactly one message per call. The texts are
    // matched literally and have to be changed together with those in the control.
    EXPECT_EQ ((juce::StringArray { "KControlBaseComponent::KsetDSPParameterChannelID: Cannot setup Channel ID for multiple DSP paremeter",
                                    "KControlBaseComponent::KsetDSPParameterAuxID: Cannot setup Aux ID for multiple DSP paremeter" }),
               log.KgetMessages());
}

TEST_F (ControlBaseComponentTest, ModuleAndDeviceReachEveryParameterAndDSPTypeOnlyVendorControls)
{
    auto control = controlTestMake (KControlBaseComponent::kVendorParameter, controlTestVendor (1), controlTestVendor (2, 5));
    control->KsetDSPParameterModuleID (33);
    control->KsetDSPParameterDevicePermID (12);

    for (int i = 0; i < 2; ++i)
    {
        auto* identifier = control->KgetDSPParameterID (i);
        EXPECT_EQ (33, identifier->KgetModuleID());
        EXPECT_EQ (12, identifier->KgetDevicePermID());

        // The expected identifier has device 0 and no permanent ID, while the control's have
        // devices 1 and 2 and permanent ID 12. That the keys still agree shows that the device
        // takes no part in this key; the module ID does, so it is set to 33 here as well.
        auto expected = controlTestVendor (0, identifier->KgetChannel());
        expected->KsetModuleID (33);
        EXPECT_EQ (expected->KupdateParameterKey(), identifier->KgetParameterKey());
    }

    // DSP type 1 addresses by target path: the key becomes the path's hash.
    control->KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
    auto* first = dynamic_cast<KDSPKelvanParameterID*> (control->KgetFirstDSPParameterID());
    EXPECT_EQ (KDSPKelvanParameterID::kDSPTypeTargetPath, first->KgetDSPType());
    // The path holds the definition name, the module ID 33 set above and, at its end, the
    // parameter number 2; the zeros between agree with an identifier whose channel and aux were
    // left at 0.
    EXPECT_EQ ("/DSP/GAIN___0/33/0/0/0/2", first->KgetTargetPath());
    // The hash is signed and the key unsigned, so the cast keeps the same 64 bits for the
    // comparison.
    EXPECT_EQ ((juce::uint64) first->KgetTargetPath().hashCode64(), first->KgetParameterKey());

    // Other kinds keep their identifiers' DSP type.
    for (int kind : { 2, 3, 4, 5 })
    {
        SCOPED_TRACE (kind);
        // These controls hold a vendor identifier too, so it is the control's kind that blocks the
        // change and not the class of the identifier.
        auto other = controlTestMake (kind, controlTestVendor (1));
        other->KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
        EXPECT_EQ (0, dynamic_cast<KDSPKelvanParameterID*> (other->KgetFirstDSPParameterID())->KgetDSPType());
    }
}

TEST_F (ControlBaseComponentTest, GallentaOffsetRebuildsThePathsOfGallentaParametersOnly)
{
    // One identifier starts at offset 0 and one already at 3, and both must end with the same
    // path. The vendor identifier appended behind them must be passed over, which its unchanged
    // channel 6 confirms below.
    auto control = controlTestMake (KControlBaseComponent::kGallentaParameter, controlTestGallenta (0), controlTestGallenta (3));
    control->KappendDSPParameterID (controlTestVendor (1, 6));
    control->KsetGallentaParameterOffset (3);

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ ("/dspcName/0/EQ/gain/3/1", dynamic_cast<KDSPGallentaParameterID*> (control->KgetDSPParameterID (i))->KgetPath());
    EXPECT_EQ (6, control->KgetDSPParameterID (2)->KgetChannel());
}

TEST_F (ControlBaseComponentTest, GenericDeviceIsRemappedThroughTheTableByPermanentID)
{
    // Maps a device's permanent ID to the object ID its parameters are to take: an identifier of
    // device 7 changes from 4500000 to 4500001, while device 9 has no row and keeps its 2000001.
    const KGenericDeviceObjectIDMap table { { 7, 4500001u }, { 8, 2500000u } };

    const struct
    {
        const char* name;
        std::function<std::unique_ptr<KControlBaseComponent>()> make;
        juce::uint32 expected;
    } cases[] = {
        { "listed device", [] { return controlTestMake (4, controlTestGeneric (7, 4500000)); }, 4500001u },
        { "unlisted device", [] { return controlTestMake (3, controlTestGeneric (9, 2000001)); }, 2000001u },
        // Only the primary identifier is re-pointed.
        { "behind a vendor", [] { return controlTestMake (1, controlTestVendor (1), controlTestGeneric (7, 4500000)); }, 4500000u },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto control = c.make();
        control->KremapGenericParameterDevice (table);

        KDSPGenericParameterID* generic = nullptr;
        // Searches by class because the generic identifier is at index 0 in two cases and at index
        // 1 behind the vendor one in the third.
        for (int i = 0; i < control->KgetNumParameterIDs() && generic == nullptr; ++i)
            generic = dynamic_cast<KDSPGenericParameterID*> (control->KgetDSPParameterID (i));
        ASSERT_NE (nullptr, generic);
        EXPECT_EQ (c.expected, generic->KgetProtocol());
    }
}

TEST_F (ControlBaseComponentTest, DeviceIDsAreCollectedOnceFromVendorControls)
{
    // The list already holds 0x22, so the call has to skip a device collected earlier as well as
    // 0x11, which the control names twice. New devices go to the end in identifier order, giving
    // 0x22, 0x11, 0x33.
    juce::Array<juce::uint64> devices { 0x22 };

    auto vendor = controlTestMake (1, controlTestVendor (0x11), controlTestVendor (0x22), controlTestVendor (0x11), controlTestVendor (0x33));
    vendor->KcollectDeviceIDs (devices);
    EXPECT_EQ ((juce::Array<juce::uint64> { 0x22, 0x11, 0x33 }), devices);

    // A Gallenta control has a device too, but only vendor controls are asked for theirs.
    auto gallenta = controlTestMake (5, controlTestGallenta (0));
    gallenta->KgetFirstDSPParameterID()->KsetDevicePhysicalID (0x44);
    gallenta->KcollectDeviceIDs (devices);
    EXPECT_EQ (3, devices.size());
}

TEST_F (ControlBaseComponentTest, KeySetHoldsEachPackedAddressOnce)
{
    // The first two identifiers differ in their device alone. The device is no part of the packed
    // address, so three identifiers give two entries.
    auto control = controlTestMake (1, controlTestVendor (1, 3, 1), controlTestVendor (2, 3, 1), controlTestVendor (1, 4, 0));
    control->KrebuildParameterKeySet();

    // Channel in bits 16 and up, aux in bits 8 to 15, parameter number 2 in the low byte: channel
    // 3 with aux 1 gives 0x030102.
    const auto address = [] (int channel, int aux) { return (juce::uint32) ((channel << 16) | (aux << 8) | 2); };
    EXPECT_EQ ((std::set<juce::uint32> { address (3, 1), address (4, 0) }), control->KgetParameterKeySet());

    // Rebuilt from the identifiers as they stand, nothing kept from before.
    control->KgetDSPParameterID (2)->KsetChannel (9);
    control->KrebuildParameterKeySet();
    EXPECT_EQ ((std::set<juce::uint32> { address (3, 1), address (9, 0) }), control->KgetParameterKeySet());
}

TEST_F (ControlBaseComponentTest, CloneCopiesTheSettingsAndIdentifiersOfItsKind)
{
    auto source = controlTestMake (KControlBaseComponent::kGallentaParameter, controlTestGallenta (2));
    source->KsetUseAux (true);
    source->KsetOnlineDisable (true);
    source->KsetMaximum (8);
    source->KsetMinimum (-3);
    source->KsetStep (2);
    source->KsetActionValue (5);

    // The target has had no kind set, so the kind checked below must come from the source; it also
    // decides which class of identifier is made.
    KControlBaseComponent clone;
    source->KobjectClone (&clone, true);

    EXPECT_EQ (KControlBaseComponent::kGallentaParameter, clone.KgetParameterKind());
    EXPECT_TRUE (clone.KisUseAux());
    EXPECT_TRUE (clone.KisOnlineDisable());
    EXPECT_EQ (8, clone.KgetMaximum());
    // No definition is bound here, so the effective minimum and step are the control's own values
    // and show directly what was copied.
    EXPECT_EQ (-3, clone.KgetEffectiveMinimum());
    EXPECT_EQ (2, clone.KgetEffectiveStep());
    EXPECT_EQ (5, clone.KgetActionValue());

    ASSERT_EQ (1, clone.KgetNumParameterIDs());
    auto* copy = dynamic_cast<KDSPGallentaParameterID*> (clone.KgetFirstDSPParameterID());
    ASSERT_NE (nullptr, copy);
    // A control owns its identifiers, so the clone must hold a new object with an equal key, not
    // the source's pointer.
    EXPECT_NE (source->KgetFirstDSPParameterID(), copy);
    EXPECT_EQ (source->KgetFirstDSPParameterID()->KgetParameterKey(), copy->KgetParameterKey());
    // The test does not rebuild the key set itself, so this proves that cloning does it for the
    // target.
    EXPECT_EQ (std::set<juce::uint32> { copy->KgetParameterAddress() }, clone.KgetParameterKeySet());

    // A clone replaces what the target held.
    auto vendor = controlTestMake (1, controlTestVendor (1, 3));
    vendor->KobjectClone (&clone, true);
    ASSERT_EQ (1, clone.KgetNumParameterIDs());
    EXPECT_NE (nullptr, dynamic_cast<KDSPKelvanParameterID*> (clone.KgetFirstDSPParameterID()));
    // Channel 3, aux 0 and parameter 2. The Gallenta address from the first clone must be gone
    // from the set.
    EXPECT_EQ (std::set<juce::uint32> { 0x030002u }, clone.KgetParameterKeySet());

    // The clone itself reports nothing; only the definitions it looks up (none loaded here)
    // may be missed.
    EXPECT_FALSE (log.Kcontains ("KobjectClone"));
}

TEST_F (ControlBaseComponentTest, CloneRefusesAnUnknownKindAndAnotherClass)
{
    // Kind 7 is outside the kinds 1 to 5, so there is no identifier class to copy to: the target
    // stays empty and the log names the reason.
    auto control = controlTestMake (7, controlTestVendor (1));
    KControlBaseComponent clone;
    control->KobjectClone (&clone, true);
    EXPECT_EQ (0, clone.KgetNumParameterIDs());
    EXPECT_TRUE (log.Kcontains ("KControlBaseComponent::KobjectClone: Invalid Control Type"));

    // The source still has its unknown kind, yet the wrong class of the target is reported, with a
    // text of its own that the first clone's message cannot satisfy.
    KExpandableComponent other;
    control->KobjectClone (&other, true);
    EXPECT_TRUE (log.Kcontains ("KControlBaseComponent::KobjectClone: Invalid object type!"));
}

TEST_F (ControlBaseComponentTest, AttachingBindsVendorControlsToTheModuleOrTheLastOne)
{
    // The modules are held by pointer so that one can be deleted while the control is still bound
    // to it.
    auto first = std::make_unique<ControlTestModule>();
    auto second = std::make_unique<ControlTestModule>();
    ControlTestListeningControl control;

    // Each attach reads the module's value once itself; the counts below are the module's.
    control.KattachToModule (first.get());
    EXPECT_EQ (1, control.updates);
    control.updates = 0;
    EXPECT_EQ (0, control.KgetOnlineMode());
    EXPECT_EQ (first.get(), control.KgetAttachedModule());
    first->knotifyAllValuesChanged();
    EXPECT_EQ (1, control.updates);

    // Another module takes the first one's place in every respect.
    control.KattachToModule (second.get());
    control.updates = 0;
    EXPECT_EQ (second.get(), control.KgetLastAttachedModule());
    // Both modules notify but one update is counted, so attaching to the second has taken the
    // control off the first one's list.
    first->knotifyAllValuesChanged();
    second->knotifyAllValuesChanged();
    EXPECT_EQ (1, control.updates);

    // No module: the last one again, and listening once only.
    control.KattachToModule (nullptr);
    control.KattachToModule (nullptr);
    control.updates = 0;
    second->knotifyAllValuesChanged();
    EXPECT_EQ (1, control.updates);

    // A module deleted while bound is forgotten as bound and as last module.
    second.reset();
    EXPECT_EQ (nullptr, control.KgetAttachedModule());
    EXPECT_EQ (nullptr, control.KgetLastAttachedModule());
    // With the last module forgotten there is nothing to fall back to, so attaching to no module
    // leaves the control unbound.
    control.KattachToModule (nullptr);
    EXPECT_EQ (nullptr, control.KgetAttachedModule());
}

TEST_F (ControlBaseComponentTest, AttachingKeepsNoDanglingModule)
{
    // The module the control moved away from may go without telling it.
    auto first = std::make_unique<ControlTestModule>();
    auto second = std::make_unique<ControlTestModule>();
    auto control = std::make_unique<KControlBaseComponent>();
    control->KattachToModule (first.get());
    control->KattachToModule (second.get());
    // The control has already left this module, and deleting it must not disturb the binding to
    // the second one.
    first.reset();
    EXPECT_EQ (second.get(), control->KgetAttachedModule());

    // A control deleted while bound leaves the module's lists.
    control.reset();
    // There is no value to check: a control left in the module's list would be called here after
    // its deletion.
    second->knotifyAllValuesChanged();
}

TEST_F (ControlBaseComponentTest, ControlsWithoutModuleValuesBecomeReadOnlyOffline)
{
    // Shared by the four kinds and declared outside the loop, so it outlives each control that was
    // attached to it.
    auto module = std::make_unique<ControlTestModule>();

    for (int kind : { 2, 3, 4, 5 })
    {
        SCOPED_TRACE (kind);
        ControlTestListeningControl control;
        control.KsetParameterKind (kind);
        EXPECT_FALSE (control.KisOfflineReadOnly());

        control.KattachToModule (module.get());
        EXPECT_TRUE (control.KisOfflineReadOnly());
        EXPECT_EQ (0, control.KgetOnlineMode());
        // Although a module was passed, these kinds do not keep it, which is why the later
        // notification leaves the count at 1.
        EXPECT_EQ (nullptr, control.KgetAttachedModule());

        // The attach's own read of the value, and nothing from the module.
        EXPECT_EQ (1, control.updates);
        module->knotifyAllValuesChanged();
        EXPECT_EQ (1, control.updates);
    }
}
