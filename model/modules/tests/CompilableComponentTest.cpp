/*
 * Tests how a module keeps its current values and its stored presets in step with its definition
 * and its shape, meaning its input, output and aux counts. Most tests build a module in a fresh
 * KModuleTest::World, change it through its public calls, and then compare keys, typed values, log
 * lines or listener events. Values are addressed by the packed key of module type, channel, aux
 * and parameter number, in that argument order. The defaults that the checks rely on, such as -100
 * for parameter 1 and 80 for parameter 8, come from the definition of the policy module.
 */
#include "model/modules/tests/KModuleTestWorld.h"

#include "model/KComponentEditingAttributes.h"
#include "model/io/KLink.h"

#include <algorithm>

namespace
{
    using KModuleTest::currentValue;
    using KModuleTest::key;
    using KModuleTest::keysOf;
    using KModuleTest::valueOf;
    using KModuleTest::TestModule;

    // The keys of one parameter across a run of aux paths (or channels).
    juce::Array<juce::uint32> acrossAux (int moduleType, int channel, int parameter, int count)
    {
        juce::Array<juce::uint32> keys;
        for (int aux = 0; aux < count; ++aux)
            keys.add (key (moduleType, channel, aux, parameter));
        return keys;
    }

    juce::Array<juce::uint32> acrossChannels (int moduleType, int aux, int parameter, int count)
    {
        juce::Array<juce::uint32> keys;
        for (int channel = 0; channel < count; ++channel)
            keys.add (key (moduleType, channel, aux, parameter));
        return keys;
    }

    // Takes the array by value, so the caller's array keeps its order.
    juce::Array<juce::uint32> sorted (juce::Array<juce::uint32> keys)
    {
        std::sort (keys.begin(), keys.end());
        return keys;
    }

    // Array comparison goes element by element, and a preset gives its keys in ascending order, so
    // the expected keys have to be sorted after the parts are put together.
    juce::Array<juce::uint32> joined (std::initializer_list<juce::Array<juce::uint32>> parts)
    {
        juce::Array<juce::uint32> all;
        for (const auto& part : parts)
            all.addArray (part);
        return sorted (all);
    }

}

//==============================================================================
TEST (CompilableComponent, EachDuplicatePolicyGivesItsKeysForTheModuleShape)
{
    KModuleTest::World world;

    // Channels follow the input count and aux paths follow the outputs, or NUM_AUX when there are
    // none. With two inputs and three outputs the parts add up to 1 + 2 + 3 + 3 + 3 + 3 + 2 = 17
    // keys; with one input and two outputs they add up to 9.
    const struct { const char* name; int numIn, numOut, numAux; juce::Array<juce::uint32> keys; } cases[] = {
        // CHANNEL_AUX on both channels and three aux paths, MODULE once at channel 255, AUX_CHNL0 under channel 0.
        { "two inputs, three outputs", 2, 3, 0,
          joined ({ { key (0, 255, 0, 1) }, acrossChannels (0, 0, 2, 2), acrossAux (0, 255, 3, 3), acrossAux (0, 0, 4, 3),
                    acrossAux (2, 0, 5, 3), acrossAux (2, 1, 5, 3), acrossChannels (0, 0, 8, 2) }) },
        // NUM_IN 0 counts as one channel; no outputs and no aux count as one aux path.
        { "no inputs", 0, 0, 0,
          joined ({ { key (0, 255, 0, 1), key (0, 0, 0, 2), key (0, 255, 0, 3), key (0, 0, 0, 4), key (2, 0, 0, 5), key (0, 0, 0, 8) } }) },
        // Without outputs the aux count is NUM_AUX.
        { "no outputs, eight aux", 1, 0, 8,
          joined ({ { key (0, 255, 0, 1), key (0, 0, 0, 2), key (0, 0, 0, 8) }, acrossAux (0, 255, 3, 8), acrossAux (0, 0, 4, 8),
                    acrossAux (2, 0, 5, 8) }) },
        // Outputs win over NUM_AUX.
        { "outputs and aux", 1, 2, 8,
          joined ({ { key (0, 255, 0, 1), key (0, 0, 0, 2), key (0, 0, 0, 8) }, acrossAux (0, 255, 3, 2), acrossAux (0, 0, 4, 2),
                    acrossAux (2, 0, 5, 2) }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto module = world.makeModule (KModuleTest::kPolicyModule, c.numIn, c.numOut, c.numAux);
        ASSERT_NE (nullptr, module->KgetCurrentValueList());
        EXPECT_EQ (c.keys, keysOf (*module->KgetCurrentValueList()));
        EXPECT_EQ (1000, module->KgetCurrentValueList()->KgetPresetID());
    }

    // The values are the typed definition defaults.
    auto module = world.makeModule (KModuleTest::kPolicyModule, 2, 3);
    // equalsWithSameType also compares the type, where a plain comparison would let true pass for
    // 1. The last three keys lie on the highest channel or aux path, so the far end of the shape
    // is checked for defaults too.
    EXPECT_TRUE (juce::var (-100).equalsWithSameType (currentValue (*module, key (0, 255, 0, 1))));
    EXPECT_TRUE (juce::var (true).equalsWithSameType (currentValue (*module, key (0, 1, 0, 2))));
    EXPECT_TRUE (juce::var (0.5).equalsWithSameType (currentValue (*module, key (0, 0, 2, 4))));
    EXPECT_TRUE (juce::var ("a&b").equalsWithSameType (currentValue (*module, key (2, 1, 2, 5))));
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

// A change of shape replaces the list object, while a refresh for an unchanged shape keeps it, so
// the test tells the two apart by comparing list pointers. Both paths must keep edited values
// unless a reset is asked for.
TEST (CompilableComponent, ANewShapeRebuildsTheListKeepingSurvivingValuesAndTrimmingPresets)
{
    KModuleTest::World world;
    auto module = world.makeModule (KModuleTest::kPolicyModule, 2, 3);

    // Two edits with different fates: the first key exists for any shape with two inputs and must
    // keep false, the second lies on aux path 2 and must vanish when the outputs drop from three
    // to two.
    ASSERT_TRUE (module->KsetCurrentValue (key (0, 1, 0, 2), false));
    ASSERT_TRUE (module->KsetCurrentValue (key (0, 255, 2, 3), 9));
    ASSERT_TRUE (module->KsetCurrentValueToPreset (4));
    // Preset 5 holds nothing but a value on aux path 2, so trimming leaves it empty. Preset 4 is a
    // full copy of the current values and must end up with the same keys as the new list.
    ASSERT_TRUE (module->KsetPresetValue (5, 0, 255, 2, 3, 7));
    // Kept for comparing addresses only; after the rebuild the list it points to must not be read
    // through it.
    const auto* before = module->KgetCurrentValueList();

    // Two outputs instead of three: aux path 2 goes from the list and from every preset.
    module->KsetNumOutputs (2);
    ASSERT_TRUE (module->KreConstructIOPointsFromDefinition());

    EXPECT_NE (before, module->KgetCurrentValueList());
    EXPECT_FALSE (module->KgetCurrentValueList()->KhasValue (key (0, 255, 2, 3)));
    EXPECT_TRUE (juce::var (false).equalsWithSameType (currentValue (*module, key (0, 1, 0, 2))));
    EXPECT_EQ (keysOf (*module->KgetCurrentValueList()), keysOf (*module->KgetPreset (4)));
    EXPECT_TRUE (module->KgetPreset (5)->KisEmpty());

    // The same shape again refreshes in place: values stay, a lost key comes back at its default.
    const auto* rebuilt = module->KgetCurrentValueList();
    // Removes the record straight from the list, behind the module's back, so that the refresh has
    // a gap to fill. The key comes back with its default 80.
    ASSERT_TRUE (module->KgetCurrentValueList()->KremoveValue (key (0, 0, 0, 8)));
    module->kreGenerateCurrentValueList (false, false, 0);
    EXPECT_EQ (rebuilt, module->KgetCurrentValueList());
    EXPECT_TRUE (juce::var (false).equalsWithSameType (currentValue (*module, key (0, 1, 0, 2))));
    EXPECT_EQ (80, (int) currentValue (*module, key (0, 0, 0, 8)));

    // A reset puts every value back to its default, in either mode.
    module->kreGenerateCurrentValueList (true, false, 0);
    EXPECT_TRUE (juce::var (true).equalsWithSameType (currentValue (*module, key (0, 1, 0, 2))));
    module->KsetCurrentValue (key (0, 1, 0, 2), false);
    // The input count changes without rebuilding the IO points, so the call below has to notice
    // the new shape by itself while it resets. Channel 1 goes, and with it the key edited just
    // above.
    module->KsetNumInputs (1);
    module->kreGenerateCurrentValueList (true, false, 0);
    EXPECT_TRUE (juce::var (true).equalsWithSameType (currentValue (*module, key (0, 0, 0, 2))));
    EXPECT_FALSE (module->KgetCurrentValueList()->KhasValue (key (0, 1, 0, 2)));

    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

// Without a definition there is no list at all, so the calls that need one must cope with null:
// setting a value fails, counting gives 0 and a parameter name is empty.
TEST (CompilableComponent, AModuleWithoutDefinitionHasNoValues)
{
    KModuleTest::World world;
    auto module = world.createModule (KModuleTest::kUndefinedModule);
    ASSERT_NE (nullptr, module);

    module->kreGenerateCurrentValueList (true, false, 0);
    EXPECT_TRUE (world.log.Kcontains ("KCompilableComponent::kreGenerateCurrentValueList: Module definition not found"));
    EXPECT_EQ (nullptr, module->KgetCurrentValueList());
    EXPECT_FALSE (module->KsetCurrentValue (1, 1));
    EXPECT_EQ (0, module->KcountLimitValues());
    EXPECT_FALSE (module->KsupportsPresets());
    EXPECT_TRUE (module->KsetCurrentValueToPreset (3)); // nothing to do for a module without presets
    EXPECT_FALSE (module->KhasPreset (3));
    EXPECT_EQ ("", module->KgetParameterName (1));
}

//==============================================================================
TEST (CompilableComponent, PresetSlotsHoldIDsUpTo199)
{
    KModuleTest::World world;
    auto module = world.makeModule (KModuleTest::kPolicyModule);

    // A preset without values still counts as present; 199 is the highest slot, and 200 is the
    // first ID refused.
    module->kcreateEmptyPreset (199);
    ASSERT_TRUE (module->KhasPreset (199));
    EXPECT_EQ (199, module->KgetPreset (199)->KgetPresetID());

    module->kcreateEmptyPreset (200);
    EXPECT_TRUE (world.log.Kcontains ("KCompilableComponent::kcreateEmptyPreset: Invalid Preset ID:200"));
    EXPECT_FALSE (module->KhasPreset (200));

    // Storing into slot 200 stores nothing and says so.
    EXPECT_FALSE (module->KsetPresetValue (200, 0, 255, 0, 1, 5));
    EXPECT_TRUE (module->KsetPresetValue (199, 0, 255, 0, 1, 5));
    EXPECT_TRUE (module->KhasPresetValue (199, key (0, 255, 0, 1)));

    // The refused ID 200 must not have landed in some other slot, so all the lower ones are
    // checked for being empty.
    for (int slot = 0; slot < 199; ++slot)
        EXPECT_FALSE (module->KhasPreset ((juce::uint16) slot)) << slot;

    // Removing the last value removes the preset.
    EXPECT_FALSE (module->KremovePresetValue (199, key (0, 0, 0, 2)));
    EXPECT_FALSE (module->KremovePresetValue (200, key (0, 255, 0, 1)));
    EXPECT_FALSE (module->KremovePresetValue (3, key (0, 255, 0, 1)));
    EXPECT_TRUE (module->KremovePresetValue (199, key (0, 255, 0, 1)));
    EXPECT_FALSE (module->KhasPreset (199));

    // One current value into a preset.
    EXPECT_TRUE (module->KcopyCurrentValueToPreset (8, key (0, 255, 0, 1)));
    EXPECT_EQ (juce::Array<juce::uint32> ({ key (0, 255, 0, 1) }), keysOf (*module->KgetPreset (8)));
    // Channel 9 is outside the module's shape, so there is no current value to copy.
    EXPECT_FALSE (module->KcopyCurrentValueToPreset (8, key (0, 9, 0, 1)));
    EXPECT_FALSE (module->KcopyCurrentValueToPreset (200, key (0, 255, 0, 1)));
    EXPECT_TRUE (module->KclearPresetSlot (8));
    EXPECT_FALSE (module->KhasPreset (8));
}

TEST (CompilableComponent, TheCurrentValuesBecomeAPresetOnlyWhereTheModuleHasPresets)
{
    KModuleTest::World world;

    auto module = world.makeModule (KModuleTest::kPolicyModule);
    // 33 differs from the default -100, so the preset is seen to take the current value and not
    // the definition's.
    module->KsetCurrentValue (key (0, 255, 0, 1), 33);
    ASSERT_TRUE (module->KsetCurrentValueToPreset (0));
    EXPECT_EQ (keysOf (*module->KgetCurrentValueList()), keysOf (*module->KgetPreset (0)));
    EXPECT_EQ (33, (int) valueOf (*module->KgetPreset (0), key (0, 255, 0, 1)));

    EXPECT_FALSE (module->KsetCurrentValueToPreset (200));
    EXPECT_TRUE (world.log.Kcontains ("KCompilableComponent::KsetCurrentValueToPreset: Error copying Preset ID:200"));

    // With the list gone there is nothing to store. This is an error for a module that supports
    // presets, unlike the case below.
    module->KdeleteCurrentValueList();
    EXPECT_FALSE (module->KsetCurrentValueToPreset (1));
    EXPECT_TRUE (world.log.Kcontains ("KCompilableComponent::KsetCurrentValueToPreset: Current value does not exists!"));

    auto noPresets = world.makeModule (KModuleTest::kNoPresetModule);
    // True means only that nothing went wrong: a module that does not support presets reports
    // success and stores nothing, so a caller must ask KhasPreset to learn whether the slot is
    // filled.
    EXPECT_TRUE (noPresets->KsetCurrentValueToPreset (1));
    EXPECT_FALSE (noPresets->KhasPreset (1));
}

TEST (CompilableComponent, CopyingAPresetMakesTheTargetOrRemovesItForAnEmptySource)
{
    KModuleTest::World world;
    auto module = world.makeModule (KModuleTest::kPolicyModule);
    // The two presets have no key in common. If copying merged them, preset 2 would end with three
    // keys; the single key found afterwards shows that its old values are replaced.
    module->KsetPresetValue (1, 0, 255, 0, 1, 11);
    module->KsetPresetValue (2, 0, 0, 0, 2, false);
    module->KsetPresetValue (2, 0, 0, 0, 8, 3);

    EXPECT_TRUE (module->kcopyPreset (1, 2));
    EXPECT_EQ (juce::Array<juce::uint32> ({ key (0, 255, 0, 1) }), keysOf (*module->KgetPreset (2)));
    EXPECT_TRUE (module->kcopyPreset (1, 3));
    EXPECT_EQ (11, (int) valueOf (*module->KgetPreset (3), key (0, 255, 0, 1)));

    EXPECT_FALSE (module->kcopyPreset (1, 200));

    // A missing (or empty) source removes the target.
    EXPECT_TRUE (module->kcopyPreset (9, 3));
    EXPECT_FALSE (module->KhasPreset (3));
    // A source ID out of range is treated like an empty slot and removes the target, while a
    // target ID out of range, as with 200 above, makes the call fail.
    EXPECT_TRUE (module->kcopyPreset (250, 2));
    EXPECT_FALSE (module->KhasPreset (2));

    // A preset the factory cannot make.
    KTest::KScopedConstructor noPresets ("KModulePreset", [] (void*) { return std::unique_ptr<KBaseObject>(); });
    EXPECT_FALSE (module->kcopyPreset (1, 4));
    EXPECT_TRUE (world.log.Kcontains ("KCompilableComponent::kcreateEmptyPreset: Error creating Preset ID:4"));
    EXPECT_TRUE (world.log.Kcontains ("KDSPModuleComponent::KcopyPreset: Error copying Preset to ID:4"));
    EXPECT_FALSE (module->KhasPreset (4));
}

TEST (CompilableComponent, ApplyingAPresetChangesOnlyKeysTheCurrentValuesHave)
{
    KModuleTest::World world;
    auto module = world.makeModule (KModuleTest::kPolicyModule);
    juce::StringArray events;
    KModuleTest::RecordingListener listener (events, "L");
    // The listener joins before the preset is filled, so the single event expected below also
    // shows that storing preset values does not notify listeners.
    module->KaddModuleComponentListener (&listener);

    module->KsetPresetValue (6, 0, 255, 0, 1, 44);
    // Channel 9 and parameter 1 pack to 9 << 16 | 1, which is the 00090001 of the log line. The
    // key is skipped, but the rest of the preset is still applied.
    module->KsetPresetValue (6, 0, 9, 0, 1, 45); // a key the module does not have
    module->KapplyPreset (6);

    EXPECT_EQ (44, (int) currentValue (*module, key (0, 255, 0, 1)));
    EXPECT_FALSE (module->KgetCurrentValueList()->KhasValue (key (0, 9, 0, 1)));
    EXPECT_TRUE (world.log.Kcontains ("KModulePreset::KapplyPreset: Error applying preset value key:00090001"));
    // Applying a preset sends one event for the whole list, not one for each value.
    EXPECT_EQ (juce::StringArray ("L 0 all"), events);
    EXPECT_TRUE (module->KisModified());

    // An empty slot or one out of range does nothing.
    module->KsetModified (false);
    module->KapplyPreset (7);
    module->KapplyPreset (200);
    EXPECT_EQ (1, events.size());
    EXPECT_FALSE (module->KisModified());

    // The listener is declared after the module and therefore destroyed before it, so it has to be
    // taken off while both exist.
    module->KremoveModuleComponentListener (&listener);
}

//==============================================================================
TEST (CompilableComponent, ListenersAreToldLastRegisteredFirstAndMayLeaveDuringTheCall)
{
    KModuleTest::World world;
    auto module = world.makeModule (KModuleTest::kPolicyModule);
    KComponent parent;
    module->KsetParent (&parent);

    juce::StringArray events;
    KModuleTest::RecordingListener first (events, "first"), second (events, "second"), third (events, "third");
    // Registration order is first, second, third, and notification runs backwards from third. The
    // repeated registration of second and the null pointer must add nothing to the events.
    module->KaddModuleComponentListener (&first);
    module->KaddModuleComponentListener (&second);
    module->KaddModuleComponentListener (&second); // once only
    module->KaddModuleComponentListener (nullptr);
    module->KaddModuleComponentListener (&third);

    // The third takes the second off while it is told: the second is not told any more.
    third.during = [&] { module->KremoveModuleComponentListener (&second); };
    ASSERT_TRUE (module->KsetCurrentValue (key (0, 255, 0, 1), 5));
    // The event shows the key in hexadecimal without leading zeros: channel 255 and parameter 1
    // give 255 << 16 | 1 = ff0001. For parameter 2 on channel 0 it is just 2.
    EXPECT_EQ (juce::StringArray ({ "third ff0001", "first ff0001" }), events);

    // A changed value marks the module and its parent.
    EXPECT_TRUE (module->KisModified());
    EXPECT_TRUE (parent.KisModified());

    events.clear();
    // The removal has been done, so the callback is dropped before the next change.
    third.during = nullptr;
    ASSERT_TRUE (module->KsetCurrentValueByKeyBytes (0, 0, 0, 2, false));
    EXPECT_EQ (juce::StringArray ({ "third 2", "first 2" }), events);

    juce::var value;
    EXPECT_TRUE (module->KgetCurrentValueByKeyBytes (0, 0, 0, 2, value));
    EXPECT_TRUE (juce::var (false).equalsWithSameType (value));

    // A value that cannot be stored tells nobody.
    events.clear();
    // Deleting the list makes the store fail, and listeners may only hear of values that were
    // really stored.
    module->KdeleteCurrentValueList();
    EXPECT_FALSE (module->KsetCurrentValue (key (0, 255, 0, 1), 6));
    EXPECT_TRUE (events.isEmpty());

    module->KremoveModuleComponentListener (&first);
    module->KremoveModuleComponentListener (&third);
    // The parent is declared after the module and destroyed first, so the module must let go of it
    // here.
    module->KsetParent (nullptr);
}

// A listener that leaves during its own call, as a control re-bound to another module does,
// does not stop the others; one that joins during a call is told from the next change on.
TEST (CompilableComponent, AListenerLeavingOrJoiningDuringACallLeavesTheOthersTold)
{
    KModuleTest::World world;
    auto module = world.makeModule (KModuleTest::kPolicyModule);

    juce::StringArray events;
    KModuleTest::RecordingListener first (events, "first"), second (events, "second"), late (events, "late");
    module->KaddModuleComponentListener (&first);
    module->KaddModuleComponentListener (&second);

    // The list changes in two ways while it is being walked: second takes itself off, and late
    // joins at the end. First must neither be skipped nor told twice, and late must not hear of
    // the change in progress.
    second.during = [&]
    {
        module->KremoveModuleComponentListener (&second);
        module->KaddModuleComponentListener (&late);
    };
    ASSERT_TRUE (module->KsetCurrentValue (key (0, 255, 0, 1), 5));
    EXPECT_EQ (juce::StringArray ({ "second ff0001", "first ff0001" }), events);

    events.clear();
    ASSERT_TRUE (module->KsetCurrentValue (key (0, 255, 0, 1), 6));
    // Late now stands after first in the list, so it is told before it. Second is gone, and its
    // callback does not run again.
    EXPECT_EQ (juce::StringArray ({ "late ff0001", "first ff0001" }), events);

    module->KremoveModuleComponentListener (&first);
    module->KremoveModuleComponentListener (&late);
}

TEST (CompilableComponent, ResettingAChannelPutsItsNoPresetValuesBackAndTellsEveryone)
{
    KModuleTest::World world;
    auto module = world.makeModule (KModuleTest::kPolicyModule, 2, 1);
    juce::StringArray events;
    KModuleTest::RecordingListener listener (events, "L");

    // Moves both parameters off their defaults, 80 and true, on both channels. That way the checks
    // can tell a reset that is too wide, by channel or by parameter, from the right one.
    for (int channel : { 0, 1 })
    {
        module->KsetCurrentValueByKeyBytes (0, (juce::uint8) channel, 0, 8, 1);
        module->KsetCurrentValueByKeyBytes (0, (juce::uint8) channel, 0, 2, false);
    }

    // The listener joins and the flag is cleared only after these edits, so that the event and the
    // modified state seen below come from the reset alone.
    module->KaddModuleComponentListener (&listener);
    module->KsetModified (false);
    module->KresetToDefaultValues (1);

    // Only the NO_PRESET parameter of channel 1 is reset; the others keep their values.
    EXPECT_EQ (80, (int) currentValue (*module, key (0, 1, 0, 8)));
    EXPECT_EQ (1, (int) currentValue (*module, key (0, 0, 0, 8)));
    EXPECT_TRUE (juce::var (false).equalsWithSameType (currentValue (*module, key (0, 1, 0, 2))));
    EXPECT_EQ (juce::StringArray ("L 0 all"), events);
    EXPECT_TRUE (module->KisModified());
    module->KremoveModuleComponentListener (&listener);
}

//==============================================================================
TEST (CompilableComponent, SavedModulesLoadBackWithTheirValuesPresetsAndEditingAttributes)
{
    KModuleTest::World world;
    auto module = world.makeModule (KModuleTest::kPolicyModule, 2, 3);
    module->KsetDSPType (1);
    module->KsetCurrentValue (key (0, 255, 0, 1), 12);
    // The angle brackets would break the element if they were written unescaped, so this value
    // also checks that text survives the round trip.
    module->KsetCurrentValue (key (2, 1, 2, 5), "<x>");
    // Slot 199 is filled before slot 3, so the order in the saved text shows slot order and not
    // the order in which the presets were made.
    module->KsetPresetValue (199, 0, 255, 0, 1, 1);
    module->KsetPresetValue (3, 0, 0, 0, 2, true);
    auto attributes = std::make_unique<KComponentEditingAttributes>();
    attributes->KsetObjectID (231000);
    attributes->KsetPosition (10, 20);
    module->KsetEditingAttributes (std::move (attributes));

    const auto saved = KTest::KsavedXML (*module);

    // Current values first, then the presets in slot order, then the editing attributes.
    const int list = saved.indexOf ("<PRESET DEF_ID=\"230000\" ID=\"1000\">");
    const int slot3 = saved.indexOf ("<PRESET DEF_ID=\"230000\" ID=\"3\">");
    const int slot199 = saved.indexOf ("<PRESET DEF_ID=\"230000\" ID=\"199\">");
    const int editing = saved.indexOf ("<EDIT_ATTR DEF_ID=\"231000\" X=\"10\" Y=\"20\">");
    // indexOf gives -1 for a text it does not find. Starting from list > 0, the rising chain
    // therefore proves that all four elements are there as well as their order.
    EXPECT_TRUE (list > 0 && list < slot3 && slot3 < slot199 && slot199 < editing) << saved;
    EXPECT_TRUE (saved.contains (" DSP_TYPE=\"1\"")) << saved;

    auto loaded = world.loadModule (saved);
    ASSERT_NE (nullptr, loaded);
    EXPECT_EQ (1, loaded->KgetDSPType());
    // Saving the loaded module must give the same text again. This holds because values are
    // written in ascending key order, whatever order they were set in.
    EXPECT_EQ (saved, KTest::KsavedXML (*loaded));
    ASSERT_NE (nullptr, loaded->KgetEditingAttributesObject());
    EXPECT_EQ (20, loaded->KgetEditingAttributesObject()->KgetY());

    // Loaded values count as built for the module's shape: the next build only refreshes.
    const auto* read = loaded->KgetCurrentValueList();
    loaded->kreGenerateCurrentValueList (false, false, 0);
    EXPECT_EQ (read, loaded->KgetCurrentValueList());

    // Without the first pass-through argument only the module's own element is written.
    juce::MemoryOutputStream bare;
    ASSERT_TRUE (module->KsaveXML (bare, 0, 0, 0));
    EXPECT_FALSE (bare.toString().contains ("PRESET"));
    EXPECT_FALSE (bare.toString().contains ("EDIT_ATTR"));

    // The first argument is 1, so the writes of the values, presets and editing attributes are
    // tested too, not just those of the module's own element.
    KTest::KexpectEveryFailedWriteFails (saved, [&module] (juce::OutputStream& s) { return module->KsaveXML (s, 1, 0, 0); });
}

TEST (CompilableComponent, ReadPresetsGoWhereTheirIDAndTheModulesDSPTypeSay)
{
    // ID 70 is the ambiguous one: with DSP type 0 it holds the current values, with type 1 it is
    // an ordinary preset. IDs from 200 to 999 belong to neither group, and the cases take both
    // ends of that gap.
    const struct { const char* name; int dspType; int presetID; bool loads; bool isCurrentList; } cases[] = {
        { "legacy current values", 0, 70, true, true },
        { "preset 70 of a text-addressed processor", 1, 70, true, false },
        { "current values", 1, 1000, true, true },
        { "last slot", 0, 199, true, false },
        { "beyond the slots", 0, 200, false, false },
        { "between slots and current values", 1, 999, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KModuleTest::World world;
        // The element carries one value, 77, for a key whose default is -100, so reading that key
        // back tells where the preset went.
        const auto xml = "<COMPONENT DEF_ID=\"5\" DSP_TYPE=\"" + juce::String (c.dspType) + "\"><PRESET DEF_ID=\"230000\" ID=\""
                       + juce::String (c.presetID) + "\"><DSP_V MT=\"0\" C=\"255\" A=\"0\" P=\"1\" V=\"77\"/></PRESET></COMPONENT>";
        auto module = world.loadModule (xml, c.loads);
        ASSERT_NE (nullptr, module);

        EXPECT_EQ (! c.loads, world.log.Kcontains ("KCompilableComponent->KloadXML: Invalid Preset id:" + juce::String (c.presetID)));
        if (! c.loads)
            continue;

        // A legacy list read with ID 70 must have become 1000. When the file held only a preset, a
        // current list must exist all the same, filled with defaults.
        EXPECT_EQ (1000, module->KgetCurrentValueList()->KgetPresetID());
        EXPECT_EQ (c.isCurrentList ? 77 : -100, (int) currentValue (*module, key (0, 255, 0, 1)));
        EXPECT_EQ (! c.isCurrentList, module->KhasPreset ((juce::uint16) c.presetID));
    }
}

TEST (CompilableComponent, AModuleReadWithoutValuesGetsDefaultsAndRefusesStrangeEditingAttributes)
{
    KModuleTest::World world;
    // The element names two inputs but holds no values, so the list has to be built from the
    // definition for that shape; the key on channel 1 proves that NUM_IN was taken into account.
    auto module = world.loadModule ("<COMPONENT DEF_ID=\"5\" NUM_IN=\"2\"/>");
    ASSERT_NE (nullptr, module->KgetCurrentValueList());
    EXPECT_EQ (-100, (int) currentValue (*module, key (0, 255, 0, 1)));
    EXPECT_TRUE (module->KgetCurrentValueList()->KhasValue (key (0, 1, 0, 2)));

    // Only editing attributes may stand in EDIT_ATTR, whatever object ID the file names.
    auto strange = world.loadModule ("<COMPONENT DEF_ID=\"5\"><EDIT_ATTR DEF_ID=\"230000\" X=\"1\"/></COMPONENT>", false);
    EXPECT_EQ (nullptr, strange->KgetEditingAttributesObject());
    EXPECT_TRUE (world.log.Kcontains ("KCompilableComponent->KloadXML: Error loading Editing Attriubte!"));
}

TEST (CompilableComponent, AClonedModuleHasTheSameValuesAndPresetsButNoneOfTheOthers)
{
    KModuleTest::World world;
    // Aux path 3 exists here only because NUM_AUX is 4 and there are no outputs. The target starts
    // with another shape, so the value on that path arrives only if the clone takes over the aux
    // count as well.
    auto source = world.makeModule (KModuleTest::kPolicyModule, 1, 0, 4);
    source->KsetDSPType (1);
    source->KsetCurrentValue (key (0, 255, 3, 3), 6);
    source->KsetPresetValue (10, 0, 255, 0, 1, 2);

    auto target = world.makeModule (KModuleTest::kPolicyModule);
    // A preset that only the target has; cloning replaces the target's presets, so slot 11 must be
    // empty afterwards.
    target->KsetPresetValue (11, 0, 255, 0, 1, 3);
    source->KobjectClone (target.get(), true);

    EXPECT_EQ (1, target->KgetDSPType());
    EXPECT_EQ (4, target->KgetNumAux());
    EXPECT_EQ (keysOf (*source->KgetCurrentValueList()), keysOf (*target->KgetCurrentValueList()));
    EXPECT_EQ (6, (int) currentValue (*target, key (0, 255, 3, 3)));
    EXPECT_EQ (2, (int) valueOf (*target->KgetPreset (10), key (0, 255, 0, 1)));
    EXPECT_FALSE (target->KhasPreset (11));
    EXPECT_EQ (10, target->KgetPreset (10)->KgetPresetID());

    // Each keeps its own values.
    target->KsetCurrentValue (key (0, 255, 3, 3), 7);
    EXPECT_EQ (6, (int) currentValue (*source, key (0, 255, 3, 3)));

    KComponent notAModule;
    source->KobjectClone (&notAModule, true);
    EXPECT_TRUE (world.log.Kcontains ("KCompilableComponent::KobjectClone: Invalid object type!"));
}

//==============================================================================
TEST (CompilableComponent, TheCopyBufferTakesAModulesValuesForModulesOfTheSameKindAndShape)
{
    KModuleTest::World world;
    // The copy buffer is one shared instance, so values left by one test could otherwise be seen
    // by another.
    KModuleTest::ScopedEmptyCopyBuffer emptyBuffer;
    auto& buffer = KModuleParamCopyBuffer::KgetInstance();

    auto source = world.makeModule (KModuleTest::kPolicyModule, 2, 0, 3);
    source->KsetCurrentValue (key (0, 255, 1, 3), 8);
    // Copying must replace what the buffer holds and not add to it; if this key stayed, the key
    // comparison below would fail.
    buffer.KsetValue (12345, 1); // left over from an earlier copy
    ASSERT_TRUE (source->KcopyParametersToCopyBuffer());

    EXPECT_EQ ("POLICY_0", buffer.KgetSourceDefinitionName());
    EXPECT_EQ (2, buffer.KgetSourceNumIn());
    EXPECT_EQ (0, buffer.KgetSourceNumOut());
    EXPECT_EQ (3, buffer.KgetSourceNumAux());
    EXPECT_EQ (keysOf (*source->KgetCurrentValueList()), keysOf (buffer));

    // A paste is allowed only when the definition and all three counts match. Each failing case
    // differs from the first in exactly one of them.
    const struct { const char* name; int objectID, numIn, numOut, numAux; bool compatible; } cases[] = {
        { "same kind and shape", KModuleTest::kPolicyModule, 2, 0, 3, true },
        { "other inputs", KModuleTest::kPolicyModule, 1, 0, 3, false },
        { "other outputs", KModuleTest::kPolicyModule, 2, 3, 3, false },
        { "other aux count", KModuleTest::kPolicyModule, 2, 0, 4, false },
        { "other kind", KModuleTest::kLimitModule, 2, 0, 3, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.compatible, world.makeModule (c.objectID, c.numIn, c.numOut, c.numAux)->KisParamCopyBufferCompatible());
    }

    // Pasting is the buffer applied to the target's current values.
    auto target = world.makeModule (KModuleTest::kPolicyModule, 2, 0, 3);
    // KapplyPreset sets only keys that the target already holds, so pasting cannot add keys to a
    // module's current values.
    buffer.KapplyPreset (*target->KgetCurrentValueList());
    EXPECT_EQ (8, (int) currentValue (*target, key (0, 255, 1, 3)));

    // The source fields stay when the values are cleared.
    buffer.KclearAll();
    EXPECT_TRUE (buffer.KisEmpty());
    EXPECT_EQ ("POLICY_0", buffer.KgetSourceDefinitionName());

    source->KdeleteCurrentValueList();
    EXPECT_FALSE (source->KcopyParametersToCopyBuffer());
}

//==============================================================================
TEST (CompilableComponent, ParameterFactsComeFromTheDefinition)
{
    KModuleTest::World world;
    auto module = world.makeModule (KModuleTest::kPolicyModule);

    EXPECT_EQ ("Level", module->KgetParameterName (1));
    EXPECT_EQ ("", module->KgetParameterName (99));
    EXPECT_EQ ("", module->KgetParameterName (-1));

    // The outputs start with values that no expected result has, so an output left unwritten would
    // show.
    double scaledMax = -1, scaledMin = -1;
    int rawMax = -1, rawMin = -1;
    juce::String unit ("x");
    // The maxima come before the minima in the argument list. The raw range of -800 to 120 is in
    // tenths of the unit: 120 gives 12.0 dB and -800 gives -80.0 dB.
    module->KgetParameterRange (1, scaledMax, scaledMin, rawMax, rawMin, unit);
    EXPECT_EQ (120, rawMax);
    EXPECT_EQ (-800, rawMin);
    EXPECT_DOUBLE_EQ (12.0, scaledMax);
    EXPECT_DOUBLE_EQ (-80.0, scaledMin);
    EXPECT_EQ ("dB", unit);

    // The variables still hold the range of parameter 1, so the zeros and the empty unit show that
    // an unknown number clears all five outputs.
    module->KgetParameterRange (99, scaledMax, scaledMin, rawMax, rawMin, unit);
    EXPECT_EQ (0, rawMax);
    EXPECT_EQ (0, rawMin);
    EXPECT_DOUBLE_EQ (0.0, scaledMax);
    EXPECT_DOUBLE_EQ (0.0, scaledMin);
    EXPECT_EQ ("", unit);

    EXPECT_TRUE (module->KsupportsPresets());
    EXPECT_FALSE (module->KsupportsExportConfig());
    auto noPresets = world.makeModule (KModuleTest::kNoPresetModule);
    EXPECT_FALSE (noPresets->KsupportsPresets());
    EXPECT_TRUE (noPresets->KsupportsExportConfig());
}

TEST (CompilableComponent, LimitValuesAreCountedOnTheLimitParameterItself)
{
    KModuleTest::World world;
    auto module = world.makeModule (KModuleTest::kLimitModule, 2, 2);

    // Parameter 2 (at place 1 of the list) is the LIMIT parameter: four values, all 1.
    EXPECT_EQ (4, module->KcountLimitValues());

    // Only the first of these two edits touches parameter 2; the other belongs to parameter 0. The
    // count therefore falls from 4 to 3, not to 2.
    module->KsetCurrentValue (key (0, 1, 1, 2), 0);
    module->KsetCurrentValue (key (0, 0, 0, 0), 0);
    EXPECT_EQ (3, module->KcountLimitValues());

    // Values of parameter 1 (the place, not the number) do not count.
    module->KgetCurrentValueList()->KsetValue (key (0, 0, 0, 1), 1);
    EXPECT_EQ (3, module->KcountLimitValues());
}

TEST (CompilableComponent, AModuleIsActiveOnceAnInputIsConnected)
{
    KModuleTest::World world;
    auto module = world.makeModule (KModuleTest::kPointModule);
    // The checks below need exactly one input point, since that single link has to decide whether
    // the module is active.
    ASSERT_EQ (1, module->KgetNumInputIO());
    EXPECT_TRUE (module->KhasNoActivePoint());

    KLink link;
    auto* input = module->KgetInputPoint (0);
    ASSERT_NE (nullptr, input);
    ASSERT_TRUE (input->KaddInputLink (&link));
    EXPECT_FALSE (module->KhasNoActivePoint());
    // The link is a local declared after the module and destroyed first, so it must be unhooked;
    // this also shows that the state goes back with the last link.
    ASSERT_TRUE (input->KremoveInputLink (&link));
    EXPECT_TRUE (module->KhasNoActivePoint());

    // A module without any points has nothing that could be connected and so counts as not active.
    auto withoutPoints = world.makeModule (KModuleTest::kPolicyModule);
    EXPECT_TRUE (withoutPoints->KhasNoActivePoint());
}
