/*
 * Carries out a DSP device's operations by finding the schematics among the device's children and
 * forwarding each call to all of them, or to one for saving and module lookups. The children are
 * searched afresh on each call, so no schematic pointer is kept between calls. The object's own
 * state is the third-party name set and its count, which change only through the add, remove,
 * collect and rebuild methods. Loading a design replaces the children and then runs the caller's
 * limits step. Two static helpers carry a point's label between the device's points and a
 * schematic's IO modules.
 */
#include "devices/KSchematicDeviceOperations.h"

#include "compiler/modules/KDSPModuleComponent.h"
#include "foundation/KLocalizedText.h"
#include "model/KObjectFactory.h"
#include "model/io/KConnectivityComponent.h"
#include "model/io/KIO.h"
#include "model/io/KIOPointTypes.h"
#include "model/modules/KCompilableComponent.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"

namespace
{
    /** The schematic's setting of design files saved for a device. */
    constexpr int schematicDeviceSaveFlag = 1;
    // The object ID given to the factory when a design is loaded; the object made must be a
    // KSchematicContainer.
    constexpr int schematicDeviceObjectID = 130005;

    // Dialog message rows of a design load.
    constexpr int schematicDeviceNotMadeRow = 140;
    // Row 260 is for a file that fails to load, row 261 for one that loads but has another DSP
    // type.
    constexpr int schematicDeviceNotReadRow = 260;
    constexpr int schematicDeviceWrongTypeRow = 261;
}

// Only a reference and a pointer are stored, and nothing is called on them here, so a device can
// pass itself while it is still being constructed. Both must outlive this object.
KSchematicDeviceOperations::KSchematicDeviceOperations (KBaseContainer& owner, KComponent* ownerComponent, KModuleLookup moduleLookup)
    : device (owner), component (ownerComponent), lookup (moduleLookup)
{
}

// The result is a snapshot of borrowed pointers. Other children are skipped, so a position in it
// is not a child index: for a panel followed by schematics A and B, A is at 0 here but is child 1.
juce::Array<KSchematicContainer*> KSchematicDeviceOperations::KgetSchematics() const
{
    juce::Array<KSchematicContainer*> result;
    for (int i = 0; i < device.KgetNumChildren(); ++i)
        if (auto* schematic = dynamic_cast<KSchematicContainer*> (device.KgetChild (i)))
            result.add (schematic);
    return result;
}

// Searches past children of other kinds. For a panel followed by a schematic it returns the
// schematic, where KgetLeadingSchematic returns null.
KSchematicContainer* KSchematicDeviceOperations::KgetFirstSchematic() const
{
    for (int i = 0; i < device.KgetNumChildren(); ++i)
        if (auto* schematic = dynamic_cast<KSchematicContainer*> (device.KgetChild (i)))
            return schematic;
    return nullptr;
}

KSchematicContainer* KSchematicDeviceOperations::KgetLeadingSchematic() const
{
    return device.KgetNumChildren() > 0 ? dynamic_cast<KSchematicContainer*> (device.KgetChild (0)) : nullptr;
}

// Stops at the first failure and undoes nothing: with three schematics and a failure in the
// second, the first keeps its change and the third is never asked.
bool KSchematicDeviceOperations::kallSucceed (const std::function<bool (KSchematicContainer&)>& step) const
{
    for (auto* schematic : KgetSchematics())
        if (! step (*schematic))
            return false;
    return true;
}

void KSchematicDeviceOperations::KapplyChannelLimits (const KChannelLimits& limits) const
{
    for (auto* schematic : KgetSchematics())
        KapplyChannelLimits (*schematic, limits);
}

void KSchematicDeviceOperations::KapplyChannelLimits (KSchematicContainer& schematic, const KChannelLimits& limits)
{
    schematic.KsetHardwarePanelName (limits.panelName);
    schematic.KsetSystemComponentValues (limits.hwChannels, limits.sysChannels, limits.cpuChannels, limits.micPreChannels,
                                         limits.logicOutChannels);
    schematic.KsetDSPDeviceType (limits.dspType, limits.cores);

    // For any other DSP type the IO modules keep the point counts they have; the limits' in and
    // out numbers are then not used.
    if (limits.dspType == 0)
    {
        schematic.KsetIOModuleChannelCounts (K_IO_SYSTEM_AUDIO, limits.numIn, limits.numOut);
        schematic.KsetIOModuleChannelCounts (K_IO_NETWORK_AUDIO, limits.numNetIn, limits.numNetOut);
        schematic.KsetIOModuleChannelCounts (K_IO_SYSTEM_LOGIC, limits.numLogicIn, limits.numLogicOut);
    }
}

KSchematicDeviceOperations::KChannelLimits KSchematicDeviceOperations::KgetDefinitionChannelLimits (const KPembraDeviceDefinition& definition)
{
    const auto* processor = definition.KgetProcessor();
    KChannelLimits limits;
    limits.panelName = definition.KgetHWPanelName();
    limits.hwChannels = definition.KgetMaxHWChannels();
    limits.sysChannels = definition.KgetMaxSysChannels();
    limits.cpuChannels = definition.KgetMaxCPUChannels();
    limits.micPreChannels = definition.KgetMaxHWMicPreChannels();
    limits.logicOutChannels = definition.KgetMaxHWLogicOutChannels();
    limits.dspType = definition.KgetDSPDeviceType();
    // Without a processor the count is 1, the same as the struct's default. A negative count is
    // raised to 0 before the cast, since -1 cast to an unsigned 32-bit value would become
    // 4294967295.
    limits.cores = processor != nullptr ? (juce::uint32) juce::jmax (0, processor->KgetNumberOfDSPCores()) : 1u;
    limits.numIn = definition.KgetNumIn();
    limits.numOut = definition.KgetNumOut();
    limits.numNetIn = definition.KgetNumNetIn();
    limits.numNetOut = definition.KgetNumNetOut();
    limits.numLogicIn = definition.KgetNumLogicIn();
    limits.numLogicOut = definition.KgetNumLogicOut();
    return limits;
}

bool KSchematicDeviceOperations::KsaveDeviceSchematicXML (const juce::String& path) const
{
    // Further schematics are not written by this call.
    auto* schematic = KgetFirstSchematic();
    return schematic != nullptr && schematic->KsaveSchematicXML (path, schematicDeviceSaveFlag);
}

// The new schematic is made, read and checked before any child is removed, which is why each early
// return leaves the device's children as they were. The message is written only on those returns,
// so after a success it still holds what the caller put in.
bool KSchematicDeviceOperations::KloadDeviceSchematicXML (const juce::String& path, int schematicType, juce::String& message,
                                                          const std::function<void()>& applyLimits)
{
    // A null component takes the same path as a failed creation. Past the check below, component
    // is known to be set, and the project lookup at the end relies on that.
    auto schematic = component != nullptr ? KObjectFactory::KcreateObjectAs<KSchematicContainer> (schematicDeviceObjectID, component, nullptr)
                                          : nullptr;
    if (schematic == nullptr)
    {
        message = KUtility::KgetLocalizedMessageText (schematicDeviceNotMadeRow);
        return false;
    }

    if (! schematic->KloadSchematicXML (path))
    {
        message = KUtility::KgetLocalizedMessageText (schematicDeviceNotReadRow);
        return false;
    }

    // The type can be compared only after the load, because it is the design in the file that is
    // being checked.
    if (schematic->KgetDSPType() != schematicType)
    {
        message = KUtility::KgetLocalizedMessageText (schematicDeviceWrongTypeRow);
        return false;
    }

    // The children are listed first and removed afterwards, because removal shifts the indexes:
    // with A and B, removing child 0 moves B to 0, and a loop going on to index 1 would miss it.
    // Children of every kind go, not just schematics.
    juce::Array<KBaseObject*> previous;
    for (int i = 0; i < device.KgetNumChildren(); ++i)
        previous.add (device.KgetChild (i));
    for (auto* child : previous)
        device.KremoveChild (child);

    // The schematic has to be a child before the limits step runs, since a step that reaches it
    // through KgetSchematics would otherwise find none. The variable is moved from here and must
    // not be used below.
    device.KaddChild (std::move (schematic));
    if (applyLimits != nullptr)
        applyLimits();

    // A component outside a KProjectContainer gets no default preset, and the load still succeeds.
    if (auto* project = dynamic_cast<KProjectContainer*> (component->KgetProjectContainer()))
        project->KcreateDefaultProjectPreset();
    return true;
}

// The two lookups differ in where they search and in what they accept. A compilable module that is
// not a KDSPModuleComponent is found by firstSchematic but gives null under leadingSchematic.
KCompilableComponent* KSchematicDeviceOperations::kfindParameterModule (juce::uint16 moduleID) const
{
    if (lookup == KModuleLookup::leadingSchematic)
    {
        auto* schematic = KgetLeadingSchematic();
        return schematic != nullptr ? dynamic_cast<KDSPModuleComponent*> (schematic->KgetChildByID (moduleID)) : nullptr;
    }

    auto* schematic = KgetFirstSchematic();
    return schematic != nullptr ? dynamic_cast<KCompilableComponent*> (schematic->KgetChildByID (moduleID)) : nullptr;
}

juce::String KSchematicDeviceOperations::KgetModuleNameByID (juce::uint16 moduleID) const
{
    // Here the schematic itself is asked for the name, with no cast to a module type. An ID can
    // therefore have a name although kfindParameterModule returns null for it and its parameter
    // name is empty.
    if (lookup == KModuleLookup::leadingSchematic)
    {
        auto* schematic = KgetLeadingSchematic();
        return schematic != nullptr ? schematic->KgetChildNameByID (moduleID) : juce::String();
    }

    auto* schematic = KgetFirstSchematic();
    auto* module = schematic != nullptr ? dynamic_cast<KCompilableComponent*> (schematic->KgetChildByID (moduleID)) : nullptr;
    return module != nullptr ? module->KgetName() : juce::String();
}

juce::String KSchematicDeviceOperations::KgetModuleParameterName (juce::uint16 moduleID, int parameterNumber) const
{
    auto* module = kfindParameterModule (moduleID);
    return module != nullptr ? module->KgetParameterName (parameterNumber) : juce::String();
}

// There is no return value to tell that the module was missing, so a caller that needs to know
// must preset the five outputs and look for a change.
void KSchematicDeviceOperations::KgetModuleParameterRange (juce::uint16 moduleID, int parameterNumber, double& scaledMax,
                                                           double& scaledMin, int& rawMax, int& rawMin, juce::String& unit) const
{
    if (auto* module = kfindParameterModule (moduleID))
        module->KgetParameterRange (parameterNumber, scaledMax, scaledMin, rawMax, rawMin, unit);
}

// The result is true even without schematics, so it does not tell whether the preset was there;
// KisPresetExist answers that.
bool KSchematicDeviceOperations::KapplyPreset (juce::uint16 presetID) const
{
    for (auto* schematic : KgetSchematics())
        schematic->KapplyPreset (presetID);
    return true;
}

// One schematic with the preset is enough, unlike the set, copy and remove calls below, which need
// every schematic to succeed.
bool KSchematicDeviceOperations::KisPresetExist (juce::uint16 presetID) const
{
    for (auto* schematic : KgetSchematics())
        if (schematic->KisPresetExist (presetID))
            return true;
    return false;
}

bool KSchematicDeviceOperations::KhasThirdPartyControls() const
{
    for (auto* schematic : KgetSchematics())
        if (schematic->KhasThirdPartyControls())
            return true;
    return false;
}

bool KSchematicDeviceOperations::KsetCurrentValueToPreset (juce::uint16 presetID) const
{
    return kallSucceed ([&] (KSchematicContainer& schematic) { return schematic.KsetCurrentValueToPreset (presetID); });
}

bool KSchematicDeviceOperations::KcopyPreset (juce::uint16 sourceID, juce::uint16 destinationID) const
{
    return kallSucceed ([&] (KSchematicContainer& schematic) { return schematic.KcopyPreset (sourceID, destinationID); });
}

bool KSchematicDeviceOperations::KremovePreset (juce::uint16 presetID) const
{
    return kallSucceed ([&] (KSchematicContainer& schematic) { return schematic.KremovePreset (presetID); });
}

void KSchematicDeviceOperations::KcountThirdPartyControls (int& counter) const
{
    for (auto* schematic : KgetSchematics())
        schematic->KgetNumOfThirdPartyControls (counter);
}

void KSchematicDeviceOperations::KcollectThirdPartyControlNames()
{
    // Cleared first so that names from schematics that are gone drop out. All schematics then fill
    // the one set, so a name is looked up across the whole device.
    names.KclearNames();
    for (auto* schematic : KgetSchematics())
        schematic->KcollectThirdPartyControlNames (names);
}

void KSchematicDeviceOperations::KrebuildThirdPartyBookkeeping()
{
    // The reset must come first because KcountThirdPartyControls adds to what it is given: a
    // stored 5 with five entries present would end as 10.
    count = 0;
    KcountThirdPartyControls (count);
    KcollectThirdPartyControlNames();
}

void KSchematicDeviceOperations::KcollectPresetValues (juce::uint16 presetID, KModulePreset::ValueList& list,
                                                       const juce::String& deviceName) const
{
    for (auto* schematic : KgetSchematics())
        schematic->KcollectPresetValues (list, presetID, deviceName);
}

bool KSchematicDeviceOperations::KaddThirdPartyControl (juce::uint16 moduleID, juce::int64 parameterKey, const juce::String& controlName)
{
    // The schematic takes the parameter key before the module ID, the reverse of this method's
    // order. Both are integers, so a mix-up could still compile, with the key cut to 16 bits.
    return kallSucceed ([&] (KSchematicContainer& schematic) { return schematic.KaddThirdPartyControl (parameterKey, moduleID, controlName, names, count); });
}

bool KSchematicDeviceOperations::KremoveThirdPartyControl (juce::uint16 moduleID, juce::int64 parameterKey)
{
    return kallSucceed ([&] (KSchematicContainer& schematic) { return schematic.KremoveThirdPartyControl (parameterKey, moduleID, names, count); });
}

//==============================================================================
bool KSchematicDeviceOperations::KupdateDevicePointLabel (KConnectivityComponent& device, KIO* point, bool matchByType,
                                                          const juce::String& label)
{
    if (point == nullptr)
        return false;

    const auto& info = point->KgetPointInfo();
    if (info.behaviour != K_IO_INPUT && info.behaviour != K_IO_OUTPUT)
        return false;

    const bool inputs = info.behaviour == K_IO_INPUT;
    // This local count is the number of device points in the given direction; being static, the
    // method has no access to the member of that name.
    const int count = inputs ? device.KgetNumInputPoints() : device.KgetNumOutputPoints();
    KIO* target = nullptr;

    if (! matchByType)
    {
        // With 8 points, indexes 0 to 7 pass; anything else leaves the target null and the method
        // returns false.
        if (info.number >= 0 && info.number < count)
            target = inputs ? device.KgetInputPoint (info.number) : device.KgetOutputPoint (info.number);
    }
    else
    {
        int rank = 0;
        for (int i = 0; i < count && target == nullptr; ++i)
        {
            auto* candidate = inputs ? device.KgetInputPoint (i) : device.KgetOutputPoint (i);
            if (candidate == nullptr || candidate->KgetBehaviour() != info.behaviour || candidate->KgetPointInfo().pointType != info.pointType)
                continue;
            // The rank is compared before it is raised, so it counts from 0. For inputs of types
            // A, B, A and a type A point with number 1, index 0 has rank 0, index 1 is skipped,
            // and index 2 has rank 1 and is taken.
            if (rank++ == info.number)
                target = candidate;
        }
    }

    // The input array also holds in-out points, which mirror no module point.
    if (target == nullptr || target->KgetBehaviour() != info.behaviour)
        return false;

    // The label is set before the notification, so a listener that reads the point sees the new
    // text.
    target->KsetPointLabel (label);
    device.KsendChangeNotification();
    return true;
}

void KSchematicDeviceOperations::KupdateModulePointLabel (KConnectivityComponent& device, KSchematicContainer* schematic, KIO* point,
                                                          const juce::String& label)
{
    if (point == nullptr || schematic == nullptr)
        return;

    const auto& info = point->KgetPointInfo();
    const bool inputs = info.behaviour == K_IO_INPUT;
    const int count = inputs ? device.KgetNumInputPoints() : device.KgetNumOutputPoints();
    // The reverse of the matchByType search: it turns a device point into its rank among points of
    // its type and direction. In a list of types A, B, A, the point at index 2 gets rank 1.
    int rank = 0;
    for (int i = 0; i < count; ++i)
    {
        auto* candidate = inputs ? device.KgetInputPoint (i) : device.KgetOutputPoint (i);
        // The point is recognised by its address and tested before the rank is raised, so it does
        // not count itself. A point that is not in the list ends the loop with no label set.
        if (candidate == point)
        {
            schematic->KsetIOModulePointLabel (info.pointType, info.behaviour, rank, label);
            return;
        }
        if (candidate != nullptr && candidate->KgetBehaviour() == info.behaviour && candidate->KgetPointInfo().pointType == info.pointType)
            ++rank;
    }
}

void KSchematicDeviceOperations::KcollectThirdPartyControls (juce::Array<KDSP3rdPartyConfig*>& table, juce::uint16 deviceComponentID,
                                                             const juce::String& deviceName) const
{
    // A local counter, started at 0 for each call and passed to every schematic in turn; the
    // member count plays no part. The table is not cleared first, so entries already in it stay.
    juce::uint32 counter = 0;
    for (auto* schematic : KgetSchematics())
        schematic->KcollectThirdPartyControls (table, counter, deviceComponentID, deviceName);
}
