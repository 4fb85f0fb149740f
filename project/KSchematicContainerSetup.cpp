/*
 * Takes over what is known about the device, its model name, DSP type and channel counts, and
 * passes it on to the system components and IO modules of the schematic. Values are stored in the
 * container as well as pushed to the components; the stored dspType also decides which card and IO
 * module methods the container accepts. Separately, KloadAWSchematicFromJSON builds a column of
 * modules from a JSON list, using schematicAWSize to find each module's channel count.
 */
#include "project/KSchematicContainer.h"

#include "compiler/modules/KAWDSPModuleComponent.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "compiler/modules/KDSPIOModuleComponent.h"
#include "definitions/KAWDSPModuleDefinition.h"
#include "definitions/KDSPModuleDefinition.h"
#include "foundation/KLogger.h"
#include "foundation/KOutsideJson.h"
#include "proxies/KGallentaControlList.h"

#include <limits>

namespace
{
    constexpr int schematicAWLeft = 10;
    constexpr int schematicAWFirstTop = 10;
    constexpr int schematicAWWidth = 100;
    constexpr int schematicAWHeight = 60;
    // The module height of 60 plus a gap of 10.
    constexpr int schematicAWRowStep = 70;

    // A null component or one of another type is skipped, so callers need not check optional
    // components. The points are rebuilt after the count is set, because they are made from it.
    void schematicSetChannelCount (KComponent* component, juce::uint16 channels)
    {
        if (auto* module = dynamic_cast<KModuleConnectivityComponent*> (component))
        {
            module->KsetNumInputs (channels);
            module->KreConstructIOPointsFromDefinition();
        }
    }

    /** The "size" of the last control-list entry that names the module's AW definition; 0
        without one. The device's number becomes the module's channel count, for which its
        panel is built control by control: a count below 0 or above the offsets the console
        follows in one control is refused, with a log line, and leaves 0. */
    int schematicAWSize (const juce::var& element, const KAWDSPModuleComponent& module)
    {
        const auto* definition = dynamic_cast<const KAWDSPModuleDefinition*> (module.KgetDefinition());
        const auto* controls = element.getProperty ("ctrlList", {}).getArray();
        if (definition == nullptr || controls == nullptr)
            return 0;

        // Kept in 64 bits until the range check is done, so that an oversized number is refused
        // instead of being cut to a small one that looks valid.
        juce::int64 size = 0;
        for (const auto& control : *controls)
            if (control.hasProperty ("ctrl_name") && control.hasProperty ("size")
                && control.getProperty ("ctrl_name", {}).toString() == definition->KgetName())
                size = KGallentaControlList::KreadControlSize (control.getProperty ("size", {}));

        if (size < 0 || size > KGallentaControlList::kMaximumControlSize)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KSchematicContainer::KloadAWSchematicFromJSON: Channel count " + juce::String (size)
                                                      + " of module " + element.getProperty ("mod_name", {}).toString()
                                                      + " outside 0 to " + juce::String (KGallentaControlList::kMaximumControlSize)
                                                      + ". Refused");
            return 0;
        }
        return (int) size;
    }
}

void KSchematicContainer::KsetHardwarePanelName (const juce::String& name)
{
    deviceModelText = name;
}

// Hands out borrowed pointers; the container remains the owner. ioModule is the first IO module
// child with object ID 3, or null if there is none, and the other three are null when the
// component has not been set.
void KSchematicContainer::KgetSystemComponents (juce::String& model, KComponent*& ioModule, KComponent*& hardware,
                                                KComponent*& system, KComponent*& cpu)
{
    constexpr int kPhysicalIOModuleObjectID = 3;

    model = deviceModelText;
    ioModule = nullptr;
    for (int i = 0; i < KgetNumChildren() && ioModule == nullptr; ++i)
        if (auto* module = dynamic_cast<KDSPIOModuleComponent*> (KgetChild (i)); module != nullptr && module->KgetObjectID() == kPhysicalIOModuleObjectID)
            ioModule = module;

    hardware = hardwareComponent.get();
    system = systemComponent.get();
    cpu = cpuComponent.get();
}

void KSchematicContainer::KsetSystemComponentValues (juce::uint16 hw, juce::uint16 sys, juce::uint16 cpu, juce::uint16 mic, juce::uint16 logic)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (hardwareComponent != nullptr)
    {
        schematicSetChannelCount (hardwareComponent.get(), hw);
        // The microphone and logic limits go to the hardware component only, and only if it is a
        // compilable one.
        if (auto* hardware = dynamic_cast<KDSPCompilableComponent*> (hardwareComponent.get()))
            hardware->KsetHardwareChannelLimits (mic, logic);
    }

    schematicSetChannelCount (systemComponent.get(), sys);
    // The second system component shares the count of the first; it may be absent.
    schematicSetChannelCount (secondSystemComponent.get(), sys);
    schematicSetChannelCount (cpuComponent.get(), cpu);
}

// Stores the type first and then tells the system components and modules. The card methods test
// the stored value, so it has to be set before cards are placed.
void KSchematicContainer::KsetDSPDeviceType (int type, juce::uint32 cores)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    dspType = type;
    coreCount = cores;

    for (auto* component : kgetSystemComponents())
        if (auto* module = dynamic_cast<KCompilableComponent*> (component))
            module->KsetDSPType (type);

    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* module = dynamic_cast<KDSPModuleComponent*> (KgetChild (i)))
            module->KsetDSPType (type);
}

void KSchematicContainer::KsetIOModuleChannelCounts (int type, int inputs, int outputs)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (type < 0 || type >= kNumIOPointTypes)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KSchematicContainer::KsetIOModuleChannelCounts: Invalid IO type " + juce::String (type));
        return;
    }

    // The counts are kept even when no module of this type exists.
    inputCounts[(size_t) type] = inputs;
    outputCounts[(size_t) type] = outputs;

    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* module = dynamic_cast<KDSPIOModuleComponent*> (KgetChild (i));
        if (module == nullptr || module->KgetPointKind() != type)
            continue;

        const auto* definition = dynamic_cast<const KDSPModuleDefinition*> (module->KgetDefinition());
        if (definition == nullptr)
            continue;

        // An input module's channels are its outputs: it shows the device's inputs in use.
        if (definition->KisSignalSource())
            module->KsetNumOfActivePhysicalOutputs (inputs);
        else
            module->KsetNumOfActivePhysicalInputs (outputs);
    }
}

// Returns false for null data, broken JSON or an unknown class. Valid JSON that is no array adds
// nothing and still returns true.
bool KSchematicContainer::KloadAWSchematicFromJSON (const void* data, size_t size)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (data == nullptr || size > (size_t) std::numeric_limits<int>::max())
        return false;

    juce::var parsed;
    if (KUtility::KparseOutsideJSON (juce::String::fromUTF8 (static_cast<const char*> (data), (int) size), parsed).failed())
        return false;

    const auto* elements = parsed.getArray();
    if (elements == nullptr)
        return true;

    int top = schematicAWFirstTop;
    for (const auto& element : *elements)
    {
        // An incomplete element is passed over and takes no row.
        if (! element.hasProperty ("mod_name") || ! element.hasProperty ("classID"))
            continue;

        // The device numbers its classes in the low 16 bits.
        const int objectID = element.getProperty ("classID", {}).toString().getIntValue() & 0xffff;
        auto module = KObjectFactory::KcreateObjectAs<KAWDSPModuleComponent> (objectID, this, nullptr);
        // Ends the whole load. Modules added for earlier elements stay in the container.
        if (module == nullptr)
            return false;

        module->KsetComponentSizeAndPosition (schematicAWLeft, top, schematicAWWidth, schematicAWHeight);
        module->KsetName (element.getProperty ("mod_name", {}).toString());
        // The size lookup reads the module's definition, so it needs the created module, and it
        // must come before the move into KaddChild.
        module->KsetNumChannels (schematicAWSize (element, *module));
        KaddChild (std::move (module));
        // Modules get tops of 10, 80, 150 and so on.
        top += schematicAWRowStep;
    }

    return true;
}
