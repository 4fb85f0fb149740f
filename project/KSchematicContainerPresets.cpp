/*
 * Passes preset and third-party control requests on to the components of one schematic. Nearly all
 * methods get their targets from kgetComponentsInOrder, which lists the system components before
 * the modules, and then either visit the whole list or pick one component by its ID. The template
 * argument decides the reach: KCompilableComponent for preset values, KDSPModuleComponent for
 * copying presets and for third-party controls. The schematic stores no preset data here; the
 * components hold the values, and the names come from the project's preset container.
 */
#include "project/KSchematicContainer.h"

#include "compiler/KSchematicImageGeneration.h"
#include "compiler/modules/KDSPModuleComponent.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "project/KProjectPreset.h"
#include "model/modules/KModulePreset.h"

namespace
{
    // Valid IDs run from 0 to kNumPresets - 1.
    bool presetsIsSlot (juce::uint16 presetID) noexcept { return presetID < KModulePreset::kNumPresets; }

    /** The first component of the list with the component ID, or null. */
    template <typename Component>
    Component* presetsFind (const juce::Array<Component*>& components, juce::uint16 componentID)
    {
        // The list order decides between equal IDs: a system component is found before a module.
        for (auto* component : components)
            if (component->KgetComponentID() == componentID)
                return component;

        return nullptr;
    }
}

template <typename Component>
juce::Array<Component*> KSchematicContainer::kgetComponentsInOrder() const
{
    // System components that are not of the requested type are left out, as are children that are
    // no modules. The pointers are borrowed, and the list is built anew for each call, so it
    // should not be kept across changes of the children.
    juce::Array<Component*> components;
    for (auto* system : kgetSystemComponents())
        if (auto* component = dynamic_cast<Component*> (system))
            components.add (component);

    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* module = dynamic_cast<KDSPModuleComponent*> (KgetChild (i)))
            components.add (module);

    return components;
}

bool KSchematicContainer::KapplyPreset (juce::uint16 presetID)
{
    // The ID is passed on unchecked and the components' outcome is not reported: the result is
    // true in every case.
    for (auto* component : kgetComponentsInOrder<KCompilableComponent>())
        component->KapplyPreset (presetID);

    return true;
}

bool KSchematicContainer::KremovePreset (juce::uint16 presetID)
{
    // An ID out of range clears nothing, yet the method still returns true.
    if (presetsIsSlot (presetID))
        for (auto* component : kgetComponentsInOrder<KCompilableComponent>())
            component->KclearPresetSlot (presetID);

    return true;
}

bool KSchematicContainer::KcopyPreset (juce::uint16 sourceID, juce::uint16 targetID)
{
    // Stops at the first component that fails. Components before it keep their copy, so false can
    // mean a partly copied preset.
    for (auto* component : kgetComponentsInOrder<KDSPModuleComponent>())
        if (! component->KcopyPreset (sourceID, targetID))
            return false;

    return true;
}

bool KSchematicContainer::KsetCurrentValueToPreset (juce::uint16 presetID)
{
    // As with copying, a failure ends the loop and leaves the earlier components already changed.
    for (auto* component : kgetComponentsInOrder<KCompilableComponent>())
        if (! component->KsetCurrentValueToPreset (presetID))
            return false;

    return true;
}

juce::Array<juce::uint16> KSchematicContainer::kgetPresetsInUse() const
{
    juce::Array<juce::uint16> inUse;

    const KProjectContainer* project = nullptr;
    // Climbs the parents to the nearest project container. A schematic outside a project, or a
    // project without presets, gives an empty list.
    for (auto* owner = KgetParent(); owner != nullptr && project == nullptr; owner = owner->KgetParent())
        project = dynamic_cast<const KProjectContainer*> (owner);

    const auto* presets = project != nullptr ? project->KgetProjectPresetContainer() : nullptr;
    if (presets == nullptr)
        return inUse;

    const auto slots = KSchematicImageGeneration::KgetPresetSlotCount (dspType);
    // A preset counts as in use only when it has a name; one with an empty name is skipped. The
    // number of slots looked at depends on the device type in dspType.
    for (juce::uint16 id = 0; id < slots; ++id)
        if (const auto* preset = presets->KgetProjectPresetByID (id); preset != nullptr && preset->KgetPresetNameText().isNotEmpty())
            inUse.add (id);

    return inUse;
}

bool KSchematicContainer::KisPresetExist (juce::uint16 presetID) const
{
    if (! presetsIsSlot (presetID))
        return false;

    // One component with values for the preset is enough, and the search ends there.
    for (auto* component : kgetComponentsInOrder<KCompilableComponent>())
        if (component->KhasPreset (presetID))
            return true;

    return false;
}

void KSchematicContainer::KcollectPresetValues (KModulePreset::ValueList& list, juce::uint16 presetID, const juce::String& deviceName)
{
    for (auto* component : kgetComponentsInOrder<KCompilableComponent>())
        component->KcollectPresetValues (list, presetID, deviceName);
}

bool KSchematicContainer::KsetModulePresetValue (juce::uint16 presetID, juce::uint16 componentID, juce::uint8 moduleType, juce::uint8 channel,
                                                 juce::uint8 aux, juce::uint8 parameterNumber, const juce::var& value)
{
    // An unknown component ID gives false, just like a value that the component refuses.
    auto* component = presetsFind (kgetComponentsInOrder<KCompilableComponent>(), componentID);
    return component != nullptr && component->KsetPresetValue (presetID, moduleType, channel, aux, parameterNumber, value);
}

bool KSchematicContainer::KreGenerateCurrentValueList (juce::uint64 devicePhysicalID)
{
    for (auto* component : kgetComponentsInOrder<KCompilableComponent>())
        component->kreGenerateCurrentValueList (false, true, devicePhysicalID);

    return true;
}

bool KSchematicContainer::KaddThirdPartyControl (juce::int64 parameterKey, juce::uint16 componentID, const juce::String& controlName,
                                                 KUniqueName& deviceNames, int& deviceCount)
{
    auto* component = presetsFind (kgetComponentsInOrder<KDSPModuleComponent>(), componentID);
    // The key is cut to its low 32 bits before it reaches the module.
    return component != nullptr && component->KinsertThirdPartyControl ((juce::uint32) parameterKey, controlName, deviceNames, deviceCount);
}

bool KSchematicContainer::KremoveThirdPartyControl (juce::int64 parameterKey, juce::uint16 componentID, KUniqueName& deviceNames, int& deviceCount)
{
    // -1 stands for every entry of a module.
    const auto key = (juce::uint32) parameterKey;

    // Component ID 0 addresses all modules. The result is then true even if none of them had a
    // matching entry; with a single module, its own answer is returned.
    if (componentID == 0)
    {
        for (auto* component : kgetComponentsInOrder<KDSPModuleComponent>())
            component->KeraseThirdPartyControl (key, deviceNames, deviceCount);

        return true;
    }

    auto* component = presetsFind (kgetComponentsInOrder<KDSPModuleComponent>(), componentID);
    return component != nullptr && component->KeraseThirdPartyControl (key, deviceNames, deviceCount);
}

void KSchematicContainer::KcollectThirdPartyControls (juce::Array<KDSP3rdPartyConfig*>& rows, juce::uint32& counter,
                                                      juce::uint16 deviceComponentID, const juce::String& deviceName)
{
    // The same rows and counter go through all the calls, so the counting runs on from one module
    // to the next.
    for (auto* component : kgetComponentsInOrder<KDSPModuleComponent>())
        component->KcollectThirdPartyControls (rows, counter, deviceComponentID, deviceName);
}

void KSchematicContainer::KcollectThirdPartyControlNames (KUniqueName& names) const
{
    for (auto* component : kgetComponentsInOrder<KDSPModuleComponent>())
        component->KcollectThirdPartyControlNames (names);
}

void KSchematicContainer::KgetNumOfThirdPartyControls (int& counter) const
{
    // The counter is not reset here, so a caller can total several schematics; it must set the
    // start value itself.
    for (auto* component : kgetComponentsInOrder<KDSPModuleComponent>())
        component->KaddNumOfThirdPartyControls (counter);
}

bool KSchematicContainer::KhasThirdPartyControls() const
{
    for (auto* component : kgetComponentsInOrder<KDSPModuleComponent>())
        if (component->KhasAnyThirdPartyControl())
            return true;

    return false;
}
