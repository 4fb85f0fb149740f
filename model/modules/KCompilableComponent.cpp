/*
 * Keeps a module's live parameter values, its numbered presets and its editing attributes, and
 * carries them through cloning, XML and changes of the module's shape. Values are addressed by a
 * key built from module type, channel, aux and parameter number. kreGenerateCurrentValueList works
 * out which keys exist by walking the module definition over the channel and aux counts; it
 * compares the shape with the remembered one and either rebuilds the list, moving old values
 * across, or tops up the existing one. Edits through KsetCurrentValue reach the listeners and the
 * parent, while the preset setters here notify nobody.
 */
#include "model/modules/KCompilableComponent.h"

#include "foundation/KCheckedAttributes.h"
#include "model/KElementObject.h"
#include "model/KObjectFactory.h"

#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KParameterDefinition.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KComponentEditingAttributes.h"
#include "model/KObjectXmlNames.h"
#include "model/KRefusedObject.h"
#include "model/modules/KDeviceValueSource.h"
#include "model/modules/KModuleParamCopyBuffer.h"

#include <bitset>
#include <cmath>
#include <utility>

namespace
{
    // Handed to the object factory for numbered presets and for the current value list alike,
    // since both are KModulePreset objects.
    constexpr int kCompilablePresetObjectID = 230000;
    constexpr const char* kPresetLoader = "KCompilableComponent->KloadXML";

    // Files of the processors with DSP_TYPE 0 kept their current values as preset 70.
    constexpr int kCompilableLegacyCurrentValueID = 70;

    // The channel and aux bytes of a key hold no more: channel 255 is the module level. Larger
    // counts (only from a damaged file) would only repeat keys.
    constexpr int kCompilableMaxChannels = 255;
    // Generation walks channels from 0 up to and including their count, but aux only to count - 1,
    // so 255 channels and 256 aux positions both end at byte value 255.
    constexpr int kCompilableMaxAuxCount = 256;

    // Takes the unsigned number, 0 to 255. Null means out of range or unknown to the definition,
    // so callers have to test the result.
    const KParameterDefinition* compilableFindParameter (const KDSPModuleDefinition& definition, int parameterNumber)
    {
        if (parameterNumber < 0 || parameterNumber > 255)
            return nullptr;

        // The definition is asked with a signed byte: number 200 goes in as -56. Loops over the
        // definition's number list cast the other way to get 200 back.
        return definition.KgetParameterDefinition ((juce::int8) (juce::uint8) parameterNumber);
    }

    void compilableLogMissingParameter (int parameterNumber)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCompilableComponent::kreGenerateCurrentValueList: Not able to locate parameter Definition for ID:"
                                                  + juce::String (parameterNumber));
    }
}

KCompilableComponent::KCompilableComponent() = default;
KCompilableComponent::~KCompilableComponent() = default;

//==============================================================================
void KCompilableComponent::KobjectInitialize()
{
    editingAttributes.reset();
    currentValues.reset();
    for (auto& preset : presets)
        preset.reset();

    dspType = 0;
    numAux = 0;
    // No real shape matches -1, because KgetValueShape gives at least one channel and one aux. A
    // list held while these are still -1 is therefore rebuilt at the next generation.
    rememberedChannels = -1;
    rememberedAuxCount = -1;
    rememberedParameterCount = -1;
    KModuleConnectivityComponent::KobjectInitialize();
}

// Copies into an object that already exists. The remembered shape is not copied, so a target still
// at -1 rebuilds its list at the next generation and takes the copied values over into it.
void KCompilableComponent::KobjectClone (KBaseObject* clone, bool deep)
{
    KModuleConnectivityComponent::KobjectClone (clone, deep);
    if (clone == nullptr || clone == this)
        return;

    auto* target = dynamic_cast<KCompilableComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCompilableComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->dspType = dspType;
    target->numAux = numAux;

    target->currentValues.reset();
    if (currentValues != nullptr)
    {
        // The new list gets the target as its parent, not this module; only the contents are then
        // cloned into it. A source without current values leaves the target without them too.
        target->currentValues = kmakePreset (target);
        if (target->currentValues != nullptr)
            currentValues->KobjectClone (target->currentValues.get(), deep);
    }

    for (int id = 0; id < KModulePreset::kNumPresets; ++id)
    {
        const auto slot = (juce::uint16) id;
        if (presets[(size_t) id] == nullptr)
        {
            // A slot that is empty here must be emptied there as well, or the target would end up
            // with a mixture of its own presets and the copied ones.
            target->KdeletePreset (slot);
            continue;
        }

        // Creation reports nothing back, so the slot is looked up again afterwards; it is null if
        // the factory failed, and that preset is then passed over.
        target->kcreateEmptyPreset (slot);
        if (auto* copy = target->KgetPreset (slot))
            presets[(size_t) id]->KobjectClone (copy, deep);
    }
}

// Returns false at the first preset or editing attribute that can't be read. What was read before
// it stays in place, so the module is then only partly loaded.
bool KCompilableComponent::KloadXML (const juce::XmlElement& element)
{
    // The base part goes first because the code below depends on dspType, which decides how preset
    // 70 is read, and on the input and output counts that feed KgetValueShape.
    if (! KModuleConnectivityComponent::KloadXML (element))
        return false;

    // A module holds one preset of each number: the one read last stands, and one it stands
    // in place of is counted as left out, so that the user hears of it before a save drops it.
    std::bitset<KModulePreset::kNumPresets> presetRead;
    bool currentValuesRead = false;
    for (auto* child : element.getChildWithTagNameIterator (KObjectXml::PRESET))
    {
        auto preset = kmakePreset (this);
        if (preset == nullptr || ! preset->KloadXML (*child))
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KCompilableComponent->KloadXML: Error loading Preset data!");
            return false;
        }

        const int id = preset->KgetPresetID();
        // With dspType 0, a preset numbered 70 becomes the current value list and never reaches
        // slot 70. With another dspType it is an ordinary preset and is stored there.
        if (id == KModulePreset::kCurrentValueID || (id == kCompilableLegacyCurrentValueID && dspType == 0))
        {
            // std::exchange returns the old flag, so the first current value list passes silently
            // and each further one is noted as a repeat. Old-style and present-day lists share
            // this flag.
            if (std::exchange (currentValuesRead, true))
                KRefusedObjectScope::KnoteLeftOut (*child, kPresetLoader, "repeats a preset of its module");
            // Renumbering gives the list the same ID whichever form the file used.
            preset->KsetPresetID (KModulePreset::kCurrentValueID);
            currentValues = std::move (preset);
        }
        else if (id >= KModulePreset::kNumPresets)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KCompilableComponent->KloadXML: Invalid Preset id:" + juce::String (id));
            return false;
        }
        else
        {
            if (presetRead.test ((size_t) id))
                KRefusedObjectScope::KnoteLeftOut (*child, kPresetLoader, "repeats a preset of its module");
            presetRead.set ((size_t) id);
            presets[(size_t) id] = std::move (preset);
        }
    }

    if (currentValues == nullptr)
    {
        // No current values in the file: build them from the definition's defaults. This also
        // trims the presets just read to the keys of the new list. Without a definition the list
        // stays null.
        kreGenerateCurrentValueList (true, false, 0);
    }
    else
    {
        // The values read are taken as built for the module's present shape.
        const auto* definition = KgetDSPModuleDefinition();
        // Recording the shape stops the next generation from rebuilding a list that already fits;
        // it then only adds missing keys. Without a definition the parameter count stays as it
        // was, -1 after initialisation, which forces a rebuild once a definition can be found.
        krememberShape (KgetValueShape(), definition != nullptr ? definition->KgetParameterNumberList().size() : rememberedParameterCount);
    }

    for (auto* child : element.getChildWithTagNameIterator (KObjectXml::EDIT_ATTR))
    {
        // With several such elements the last one stands. Clearing first means a failed element
        // leaves no attributes behind from an earlier one.
        editingAttributes.reset();

        // Only editing attributes may stand here, whatever object ID the file names.
        int objectID = kNoObjectID;
        auto attributes = KObjectXml::KreadElementClass (*child, objectID) == KObjectXml::KElementClass::named
                            ? KObjectXml::KmakeObjectFromElementAs<KComponentEditingAttributes> (*child, objectID, this, "KCompilableComponent->KloadXML")
                            : nullptr;
        if (attributes == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KCompilableComponent->KloadXML: Error loading Editing Attriubte!");
            return false;
        }

        editingAttributes = std::move (attributes);
    }

    return true;
}

bool KCompilableComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KModuleConnectivityComponent::KloadXMLAttribute (element))
        return false;

    dspType = KUtility::KreadIntAttribute<int> (element, KObjectXml::DSP_TYPE, 0);
    return true;
}

bool KCompilableComponent::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    if (! KModuleConnectivityComponent::KsaveXML (stream, a, b, c))
        return false;

    // With a at 0 only the base part is written: no values, no presets, no editing attributes.
    if (a == 0)
        return true;

    if (currentValues != nullptr && ! currentValues->KsaveXML (stream, a, b, c))
        return false;

    // Empty slots write nothing. Loading sorts presets by their own ID, so gaps between the slots
    // do no harm.
    for (auto& preset : presets)
        if (preset != nullptr && ! preset->KsaveXML (stream, a, b, c))
            return false;

    return editingAttributes == nullptr || editingAttributes->KsaveXML (stream, a, b, c);
}

bool KCompilableComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KModuleConnectivityComponent::KsaveXMLAttribute (stream, b, c)
        && kwriteAttribute (stream, KObjectXml::DSP_TYPE, juce::String (dspType));
}

// New connection points can change the channel and aux counts, so the value list has to follow. It
// is brought to the new shape first, keeping the values that still have a place, and the defined
// defaults are imported after that.
bool KCompilableComponent::KreConstructIOPointsFromDefinition()
{
    const bool rebuilt = KModuleConnectivityComponent::KreConstructIOPointsFromDefinition();
    if (rebuilt)
    {
        kreGenerateCurrentValueList (false, false, 0);
        kimportDefinedDefaults();
    }

    return rebuilt;
}

//==============================================================================
bool KCompilableComponent::KisSignalSource() { return false; }
bool KCompilableComponent::KisSignalOutput() { return false; }
bool KCompilableComponent::KisSignalSourceAndOutput() { return KisSignalSource() && KisSignalOutput(); }
juce::String KCompilableComponent::KgetModuleDefinitionName() { return {}; }
int KCompilableComponent::KgetDSPCore() { return 0; }
KComponentEditingAttributes* KCompilableComponent::KgetEditingAttributes() { return nullptr; }

//==============================================================================
void KCompilableComponent::kcreateEmptyPreset (juce::uint16 presetID)
{
    if (presetID >= KModulePreset::kNumPresets)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCompilableComponent::kcreateEmptyPreset: Invalid Preset ID:" + juce::String (presetID));
        return;
    }

    // Whatever the slot held is destroyed here, so a pointer obtained earlier from KgetPreset for
    // this slot is no longer valid. If the factory fails, the slot stays empty.
    auto& slot = presets[presetID];
    slot.reset();
    slot = kmakePreset (this);

    if (slot == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCompilableComponent::kcreateEmptyPreset: Error creating Preset ID:" + juce::String (presetID));
        return;
    }

    // A preset carries its own number, and KloadXML goes by that number to choose a slot, so it
    // has to agree with the position in the array.
    slot->KsetPresetID (presetID);
}

// Null means the number is out of range or the factory failed; an existing preset is returned with
// its contents untouched.
KModulePreset* KCompilableComponent::kgetOrCreatePreset (juce::uint16 presetID)
{
    if (! KhasPreset (presetID))
        kcreateEmptyPreset (presetID);

    return KgetPreset (presetID);
}

void KCompilableComponent::KdeletePreset (juce::uint16 presetID)
{
    if (presetID < KModulePreset::kNumPresets)
        presets[presetID].reset();
}

// Reports success even when the slot was already empty or the number is out of range.
bool KCompilableComponent::KclearPresetSlot (juce::uint16 presetID)
{
    KdeletePreset (presetID);
    return true;
}

bool KCompilableComponent::KhasPreset (juce::uint16 presetID) const
{
    return KgetPreset (presetID) != nullptr;
}

// The module keeps ownership; the pointer lasts until the slot is deleted, recreated or loaded
// again. Out of range and empty both give null, so the lookups built on this need no range test of
// their own.
KModulePreset* KCompilableComponent::KgetPreset (juce::uint16 presetID) const
{
    return presetID < KModulePreset::kNumPresets ? presets[presetID].get() : nullptr;
}

bool KCompilableComponent::KsetPresetValue (juce::uint16 presetID, juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux,
                                            juce::uint8 parameterNumber, const juce::var& value)
{
    // Nothing can be stored above slot 199, and the caller is told so.
    auto* preset = kgetOrCreatePreset (presetID);
    return preset != nullptr && preset->KsetValueByKeyBytes (moduleType, channel, aux, parameterNumber, value);
}

bool KCompilableComponent::KhasPresetValue (juce::uint16 presetID, juce::uint32 key) const
{
    const auto* preset = KgetPreset (presetID);
    return preset != nullptr && preset->KhasValue (key);
}

// Returns false when there was nothing to remove. Taking out the last value deletes the whole
// preset, so KhasPreset turns false and pointers to that preset become invalid.
bool KCompilableComponent::KremovePresetValue (juce::uint16 presetID, juce::uint32 key)
{
    auto* preset = KgetPreset (presetID);
    if (preset == nullptr || ! preset->KremoveValue (key))
        return false;

    if (preset->KisEmpty())
        KdeletePreset (presetID);

    return true;
}

bool KCompilableComponent::KcopyCurrentValueToPreset (juce::uint16 presetID, juce::uint32 key)
{
    juce::var value;
    // Both tests come before the preset is created; otherwise a key without a current value would
    // leave an empty preset behind in the slot.
    if (presetID >= KModulePreset::kNumPresets || ! KgetCurrentValue (key, value))
        return false;

    auto* preset = kgetOrCreatePreset (presetID);
    return preset != nullptr && preset->KsetValue (key, value);
}

// A module whose definition takes no presets, or that has no definition, counts as done and
// returns true, so false is kept for real failures. On success the whole preset is overwritten
// with the current values.
bool KCompilableComponent::KsetCurrentValueToPreset (juce::uint16 presetID)
{
    if (! KsupportsPresets())
        return true;

    if (currentValues == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCompilableComponent::KsetCurrentValueToPreset: Current value does not exists!");
        return false;
    }

    auto* preset = kgetOrCreatePreset (presetID);
    if (preset == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCompilableComponent::KsetCurrentValueToPreset: Error copying Preset ID:" + juce::String (presetID));
        return false;
    }

    preset->KcopyPreset (*currentValues);
    return true;
}

// Does nothing, and notifies nobody, if the slot is empty or there are no current values.
// Otherwise listeners get one call for the whole list instead of one per key.
void KCompilableComponent::KapplyPreset (juce::uint16 presetID)
{
    const auto* preset = KgetPreset (presetID);
    if (preset == nullptr || currentValues == nullptr)
        return;

    preset->KapplyPreset (*currentValues);
    knotifyAllValuesChanged();
}

bool KCompilableComponent::kcopyPreset (juce::uint16 from, juce::uint16 to)
{
    if (to >= KModulePreset::kNumPresets)
        return false;

    // An out-of-range source looks the same as an empty one: copying from 250 to 3 deletes preset
    // 3 and returns true. Copying nothing thus clears the target and does not keep its old values.
    const auto* source = KgetPreset (from);
    if (source == nullptr || source->KisEmpty())
    {
        KdeletePreset (to);
        return true;
    }

    auto* target = kgetOrCreatePreset (to);
    if (target == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KDSPModuleComponent::KcopyPreset: Error copying Preset to ID:" + juce::String (to));
        return false;
    }

    target->KcopyPreset (*source);
    return true;
}

void KCompilableComponent::KtrimPresetsToCurrentValues()
{
    // Without current values there is nothing to trim to; the presets stay as they are.
    if (currentValues == nullptr)
        return;

    // A preset that loses all its values here stays in its slot as an empty one, unlike in
    // KremovePresetValue.
    for (auto& preset : presets)
        if (preset != nullptr)
            preset->KremoveValuesNotIn (*currentValues);
}

void KCompilableComponent::KcollectPresetValues (KModulePreset::ValueList& list, juce::uint16 presetID, const juce::String& deviceName)
{
    if (auto* preset = KgetPreset (presetID))
        preset->KcollectValues (list, deviceName, KgetName(), KgetDSPModuleDefinition());
}

//==============================================================================
bool KCompilableComponent::KsetCurrentValue (juce::uint32 key, const juce::var& value)
{
    // A refused value returns before any notification, so listeners hear only of values that were
    // stored. The store has to come first, since a listener may read the value back.
    if (currentValues == nullptr || ! currentValues->KsetValue (key, value))
        return false;

    ktellListeners (key, false);
    KsetModifiedAndNotifyParent (true);
    return true;
}

bool KCompilableComponent::KsetCurrentValueByKeyBytes (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux,
                                                       juce::uint8 parameterNumber, const juce::var& value)
{
    return KsetCurrentValue (KParameterKeyBytes { moduleType, channel, aux, parameterNumber }.KgetKey(), value);
}

bool KCompilableComponent::KgetCurrentValue (juce::uint32 key, juce::var& value) const
{
    return currentValues != nullptr && currentValues->KgetValue (key, value);
}

bool KCompilableComponent::KgetCurrentValueByKeyBytes (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux,
                                                       juce::uint8 parameterNumber, juce::var& value) const
{
    return KgetCurrentValue (KParameterKeyBytes { moduleType, channel, aux, parameterNumber }.KgetKey(), value);
}

// Outputs decide the aux count; numAux is used only when there are none. With 4 outputs it is 4,
// with no outputs and numAux 3 it is 3, with neither it is 1. Inputs are held to 1 to 255, so 0
// inputs still give one channel and 300 give 255.
KCompilableComponent::ValueShape KCompilableComponent::KgetValueShape() const noexcept
{
    const int outputs = KgetNumOutputs();
    const int auxCount = outputs >= 1 ? outputs : (numAux >= 1 ? numAux : 1);
    return { juce::jlimit (1, kCompilableMaxChannels, KgetNumInputs()), juce::jmin (auxCount, kCompilableMaxAuxCount) };
}

// Brings the current values into line with the definition and the present shape. With reset,
// defaults replace the values held; with readFromDevice, values the proxy gives replace them; with
// neither, existing values stay and only missing ones are added. Without a definition nothing
// changes.
void KCompilableComponent::kreGenerateCurrentValueList (bool reset, bool readFromDevice, juce::uint64 devicePhysicalID)
{
    const auto* definition = KgetDSPModuleDefinition();
    if (definition == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCompilableComponent::kreGenerateCurrentValueList: Module definition not found");
        return;
    }

    const auto parameterNumbers = definition->KgetParameterNumberList();
    const auto shape = KgetValueShape();

    KDSPKelvanParameterID identifier;
    identifier.KsetModuleDefinitionName (definition->KgetName());
    identifier.KsetDSPType (dspType);

    // Only the number of parameters is compared, not which ones they are. If that number and the
    // shape are unchanged, the list is kept and the loop below adds any key it lacks.
    const bool rebuild = currentValues == nullptr || shape.channels != rememberedChannels || shape.auxCount != rememberedAuxCount
                      || parameterNumbers.size() != rememberedParameterCount;

    std::unique_ptr<KModulePreset> rebuilt;
    if (rebuild)
    {
        // The new list is built to one side, so a factory failure leaves the old values as they
        // were.
        rebuilt = kmakePreset (this);
        if (rebuilt == nullptr)
            return; // the factory has said why

        rebuilt->KsetPresetID (KModulePreset::kCurrentValueID);
    }

    // Reset wins over the device, and a physical ID of 0 means there is no device to ask.
    const bool fromDevice = ! reset && readFromDevice && devicePhysicalID != 0;

    // The channel loop takes one step more than there are channels: with 2 channels, 3 aux
    // positions and 10 parameters it tests 3 x 3 x 10 = 90 combinations. KhasInstanceAt decides
    // from the duplicate policy which of them carry a value.
    for (int channel = 0; channel <= shape.channels; ++channel)
    {
        for (int aux = 0; aux < shape.auxCount; ++aux)
        {
            for (const auto number : parameterNumbers)
            {
                // The list holds signed bytes, so an entry of -56 becomes parameter number 200
                // again.
                const int parameterNumber = (juce::uint8) number;
                const auto* parameter = compilableFindParameter (*definition, parameterNumber);
                if (parameter == nullptr)
                {
                    compilableLogMissingParameter (parameterNumber);
                    continue;
                }

                juce::uint8 channelByte = 0;
                if (parameter->KisNonCurrentValue()
                    || ! KParameterDefinition::KhasInstanceAt (parameter->KgetDuplicatePolicy(), channel, aux, shape.channels, channelByte))
                    continue;

                // The key uses the channel byte KhasInstanceAt filled in, not the loop's channel,
                // since the two may differ.
                const KParameterKeyBytes bytes { parameter->KgetModuleType(), channelByte, (juce::uint8) aux, (juce::uint8) parameterNumber };
                juce::var value = parameter->KgetDefaultValue();

                // Only a value a proxy gave replaces one the module holds: a failed lookup must
                // not put definition defaults over the user's values.
                const bool valueFromDevice = fromDevice && kreadDeviceValue (identifier, devicePhysicalID, *parameter, bytes, value);

                if (rebuild)
                {
                    // Takes the value object out of the old list. Growing from 2 to 3 channels
                    // thus keeps values whose keys still exist and gives new keys their defaults.
                    // What is left in the old list has no place in the new shape and goes with it.
                    auto kept = currentValues != nullptr
                              ? currentValues->KtakeValueByKeyBytes (bytes.moduleType, bytes.channel, bytes.aux, bytes.parameterNumber)
                              : nullptr;

                    if (kept != nullptr)
                    {
                        // A value carried over keeps its content unless a reset was asked for or
                        // the device supplied a fresh one.
                        if (reset || valueFromDevice)
                            kept->KsetValue (value);

                        rebuilt->KaddValue (std::move (kept));
                    }
                    else if (! rebuilt->KsetValueByKeyBytes (bytes.moduleType, bytes.channel, bytes.aux, bytes.parameterNumber, value))
                    {
                        KUtility::KwriteLogText (K_LOG_ERROR, "KCompilableComponent::kreGenerateCurrentValueList: Error setting new parameter ID:"
                                                                  + juce::String (parameterNumber));
                    }

                    continue;
                }

                const auto where = KgetName() + "(" + KgetModuleDefinitionName() + ")" + " Channel:" + juce::String (bytes.channel)
                                 + " Parameter ID:" + juce::String (parameterNumber);
                const auto key = bytes.KgetKey();

                // The shape matches but the key is absent, as when a loaded file lacked this
                // value. It is added with the default or the device's value.
                if (! currentValues->KhasValue (key))
                {
                    if (! currentValues->KsetValue (key, value))
                        KUtility::KwriteLogText (K_LOG_ERROR, "KCompilableComponent::kreGenerateCurrentValueList: Error creating current value :" + where);
                    continue;
                }

                // This write and the next exclude each other: valueFromDevice can't be true while
                // reset is, because fromDevice requires reset to be off.
                if (reset && ! currentValues->KsetValue (key, value))
                    KUtility::KwriteLogText (K_LOG_ERROR, "KCompilableComponent::kreGenerateCurrentValueList: Error resetting current value :" + where);

                if (valueFromDevice && ! currentValues->KsetValue (key, value))
                    KUtility::KwriteLogText (K_LOG_ERROR, "KCompilableComponent::kreGenerateCurrentValueList: Error settinbg current value from proxy :" + where);
            }
        }
    }

    if (rebuild)
    {
        // The new list must be in place before trimming, which compares the presets with
        // currentValues. It drops preset values whose keys vanished, for example those of a
        // removed channel.
        currentValues = std::move (rebuilt);
        krememberShape (shape, parameterNumbers.size());
        KtrimPresetsToCurrentValues();
    }
}

// Covers far less than a full reset: one channel, aux 0, and only the parameters picked out below.
// The list must already exist; it is not created here.
void KCompilableComponent::kreGenerateDefaultValueList (int channel)
{
    const auto* definition = KgetDSPModuleDefinition();
    if (definition == nullptr || currentValues == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCompilableComponent::kreGenerateCurrentValueList: Module definition not found");
        return;
    }

    for (const auto number : definition->KgetParameterNumberList())
    {
        const int parameterNumber = (juce::uint8) number;
        const auto* parameter = compilableFindParameter (*definition, parameterNumber);
        if (parameter == nullptr)
        {
            compilableLogMissingParameter (parameterNumber);
            continue;
        }

        const int policy = parameter->KgetDuplicatePolicy();
        // Only parameters that are kept out of presets and repeated per channel, or per channel
        // and aux, go back to their defaults. The others keep their values.
        if (! parameter->KisNoPreset() || (policy != K_DUPLICATE_CHANNEL && policy != K_DUPLICATE_CHANNEL_AUX))
            continue;

        // The channel is cut to one byte, so callers have to pass 0 to 255; 256 would land on
        // channel 0.
        if (! currentValues->KsetValueByKeyBytes (parameter->KgetModuleType(), (juce::uint8) channel, 0, (juce::uint8) parameterNumber,
                                                  parameter->KgetDefaultValue()))
            KUtility::KwriteLogText (K_LOG_ERROR, "KCompilableComponent::kreGenerateCurrentValueList: Error setting parameter ID:"
                                                      + juce::String (parameterNumber));
    }
}

// Listeners are told that everything changed even if no value was written.
void KCompilableComponent::KresetToDefaultValues (int channel)
{
    kreGenerateDefaultValueList (channel);
    knotifyAllValuesChanged();
}

// Returns true whatever happened, including when there is no definition or the proxy gave no
// values, so the result says nothing about the device.
bool KCompilableComponent::KreadCurrentValuesFromDevice (juce::uint64 devicePhysicalID)
{
    kreGenerateCurrentValueList (false, true, devicePhysicalID);
    return true;
}

void KCompilableComponent::KdeleteCurrentValueList()
{
    // The remembered shape stays, yet a null list is enough to force a rebuild at the next
    // generation. Until then, getting or setting a current value returns false.
    currentValues.reset();
}

bool KCompilableComponent::KcopyParametersToCopyBuffer()
{
    const auto* definition = KgetDSPModuleDefinition();
    if (definition == nullptr || currentValues == nullptr)
        return false;

    auto& buffer = KModuleParamCopyBuffer::KgetInstance();
    // The buffer is a shared instance, so this discards an earlier copy. The checks above come
    // first so that a failed copy leaves the buffer as it was.
    buffer.KclearAll();
    buffer.KsetSource (definition->KgetName(), KgetNumInputs(), KgetNumOutputs(), numAux);
    buffer.KcopyPreset (*currentValues);
    return true;
}

// Keys contain channel and aux, so the buffer fits only a module with the same definition name and
// equal input, output and aux counts. Values copied from a module with 2 inputs are refused for
// one with 4.
bool KCompilableComponent::KisParamCopyBufferCompatible() const
{
    const auto* definition = KgetDSPModuleDefinition();
    if (definition == nullptr)
        return false;

    const auto& buffer = KModuleParamCopyBuffer::KgetInstance();
    return buffer.KgetSourceDefinitionName() == definition->KgetName() && buffer.KgetSourceNumIn() == KgetNumInputs()
        && buffer.KgetSourceNumOut() == KgetNumOutputs() && buffer.KgetSourceNumAux() == numAux;
}

//==============================================================================
void KCompilableComponent::KaddModuleComponentListener (KModuleComponentListener* listener)
{
    // Registration belongs on the message thread or under the message manager lock. By default
    // JUCE makes this check only in debug builds.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    listeners.Kadd (listener);
}

void KCompilableComponent::KremoveModuleComponentListener (KModuleComponentListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    listeners.Kremove (listener);
}

// With all set, the key carries no meaning and callers pass 0, so listeners must test all before
// using the key.
void KCompilableComponent::ktellListeners (juce::uint32 key, bool all)
{
    listeners.Kcall ([key, all] (KModuleComponentListener& listener) { listener.KcurrentValueUpdatedHandler (key, all); });
}

void KCompilableComponent::knotifyAllValuesChanged()
{
    ktellListeners (0, true);
    KsetModifiedAndNotifyParent (true);
}

// Unlike a value change, this does not mark the module as modified.
void KCompilableComponent::knotifySettingChanged (int value)
{
    listeners.Kcall ([value] (KModuleComponentListener& listener) { listener.KmoduleSettingChangedHandler (value); });
}

//==============================================================================
juce::String KCompilableComponent::KgetParameterName (int parameterNumber) const
{
    const auto* definition = KgetDSPModuleDefinition();
    const auto* parameter = definition != nullptr ? compilableFindParameter (*definition, parameterNumber) : nullptr;
    return parameter != nullptr ? parameter->KgetName() : juce::String();
}

// Raw limits are integers, and the scaled ones are those divided by ten to the power of the
// precision: raw maximum 1000 with precision 2 gives 1000 / 100 = 10.0. An unknown parameter gives
// zeros and an empty unit.
void KCompilableComponent::KgetParameterRange (int parameterNumber, double& scaledMax, double& scaledMin, int& rawMax, int& rawMin,
                                               juce::String& unit) const
{
    const auto* definition = KgetDSPModuleDefinition();
    const auto* parameter = definition != nullptr ? compilableFindParameter (*definition, parameterNumber) : nullptr;
    if (parameter == nullptr)
    {
        scaledMax = scaledMin = 0.0;
        rawMax = rawMin = 0;
        unit.clear();
        return;
    }

    const double divisor = std::pow (10.0, (double) parameter->KgetPrecision());
    rawMax = parameter->KgetRawMaximum();
    rawMin = parameter->KgetRawMinimum();
    scaledMax = rawMax / divisor;
    scaledMin = rawMin / divisor;
    unit = parameter->KgetUnit();
}

bool KCompilableComponent::KsupportsPresets() const
{
    const auto* definition = KgetDSPModuleDefinition();
    return definition != nullptr && ! definition->KisNoPreset();
}

bool KCompilableComponent::KsupportsExportConfig() const
{
    const auto* definition = KgetDSPModuleDefinition();
    return definition != nullptr && definition->KisExportConfigSupported();
}

// Only inputs count: a module with connected outputs and no connected input still returns true, as
// does one without inputs.
bool KCompilableComponent::KhasNoActivePoint() const
{
    for (int i = 0; i < KgetNumInputIO(); ++i)
        if (const auto* point = KgetInputPoint (i); point != nullptr && point->KisConnected())
            return false;

    return true;
}

int KCompilableComponent::KcountLimitValues() const
{
    const auto* definition = KgetDSPModuleDefinition();
    if (definition == nullptr || currentValues == nullptr)
        return 0;

    // Counted by the LIMIT parameter's own number: counting by its place in the list would
    // count another parameter's values wherever the numbers have a gap.
    int count = 0;
    for (const auto number : definition->KgetParameterNumberList())
    {
        const auto* parameter = dynamic_cast<const KDSPParameterDefinition*> (compilableFindParameter (*definition, (juce::uint8) number));
        // The cast gives null both for a parameter that wasn't found and for one of another kind,
        // so one test skips the two. Each LIMIT parameter adds the number of its values equal to
        // one.
        if (parameter != nullptr && parameter->KisLimitParameter())
            count += currentValues->KcountValuesEqualToOne ((juce::uint8) number);
    }

    return count;
}

//==============================================================================
KDSPModuleDefinition* KCompilableComponent::KgetDSPModuleDefinition() const
{
    // Null if there is no definition or it isn't a DSP module definition, which is why callers
    // test it before use.
    return dynamic_cast<KDSPModuleDefinition*> (KgetDefinition());
}

// Takes over ownership and destroys the attributes held before; passing null simply clears them.
void KCompilableComponent::KsetEditingAttributes (std::unique_ptr<KComponentEditingAttributes> attributes)
{
    editingAttributes = std::move (attributes);
}

std::unique_ptr<KModulePreset> KCompilableComponent::kmakePreset (KBaseObject* parent) const
{
    return KObjectFactory::KcreateObjectAs<KModulePreset> (kCompilablePresetObjectID, parent, nullptr);
}

// To be called only when currentValues has been built or read for this very shape, since a match
// makes later generations skip the rebuild.
void KCompilableComponent::krememberShape (ValueShape shape, int parameterCount)
{
    rememberedChannels = shape.channels;
    rememberedAuxCount = shape.auxCount;
    rememberedParameterCount = parameterCount;
}

void KCompilableComponent::kimportDefinedDefaults()
{
    const auto* definition = KgetDSPModuleDefinition();
    if (definition == nullptr || ! definition->KisDefinedParameter())
        return;

    juce::String ignoredError;
    // A definition named Gain looks for the resource Gain_Param_xml. The outcome is not passed on,
    // so a failed import goes unreported.
    KimportCurrentValueFromResource (definition->KgetName() + "_Param_xml", ignoredError);
}

// The identifier is reused from one parameter to the next: the caller sets definition name and DSP
// type once, and the parts that vary are filled in here. The key is updated last, when every part
// is in place. False means the proxy gave no value.
bool KCompilableComponent::kreadDeviceValue (KDSPKelvanParameterID& identifier, juce::uint64 devicePhysicalID,
                                             const KParameterDefinition& parameter, KParameterKeyBytes bytes, juce::var& value)
{
    identifier.KsetDevicePhysicalID (devicePhysicalID);
    identifier.KsetModuleID (KgetComponentID());
    identifier.KsetProcessorTarget (KgetParameterProcessorType (parameter.KgetValueType()));
    identifier.KsetModuleType (bytes.moduleType);
    identifier.KsetChannel (bytes.channel);
    identifier.KsetAux (bytes.aux);
    identifier.KsetParameterNumber (bytes.parameterNumber);
    identifier.KupdateParameterKey();

    return KDeviceValueSource::KreadValue (devicePhysicalID, identifier, value);
}
