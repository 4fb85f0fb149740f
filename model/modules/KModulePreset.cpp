/*
 * Keeps a set of parameter values, at most one record per 32-bit key, and moves them between XML,
 * other presets and the sorted listing. New records enter through KaddValue, which refuses a key
 * already held, while KsetValue changes an existing record in place. The set, get and has calls by
 * key bytes pack the four bytes into the key and pass on to the calls by key. The map owns the
 * records; KgetRecord and KcollectValues only lend pointers, which end with the record.
 */
#include "model/modules/KModulePreset.h"

#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KParameterDefinition.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"
#include "model/KRefusedObject.h"

#include <algorithm>

namespace
{
    constexpr juce::uint32 kPresetMeterModuleType = 1;

    bool presetIsValidID (juce::uint16 id)
    {
        return id < KModulePreset::kNumPresets || id == KModulePreset::kCurrentValueID;
    }

    // The listing order of the preset screens.
    bool presetListsBefore (const KModulePresetValue& a, const KModulePresetValue& b)
    {
        // The first field that differs decides, so channel 1 with parameter 9 lists before channel
        // 2 with parameter 1. Records equal in all five fields give false both ways round, as a
        // strict ordering must.
        if (const int byDevice = a.deviceName.compare (b.deviceName))
            return byDevice < 0;
        if (const int byModule = a.moduleName.compare (b.moduleName))
            return byModule < 0;
        if (a.channel != b.channel)
            return a.channel < b.channel;
        if (a.aux != b.aux)
            return a.aux < b.aux;
        return a.keyBytes.parameterNumber < b.keyBytes.parameterNumber;
    }
}

KModulePreset::KModulePreset() = default;
KModulePreset::~KModulePreset() = default;

//==============================================================================
void KModulePreset::KobjectInitialize()
{
    KBaseObject::KobjectInitialize();
    presetID = 0;
}

void KModulePreset::KobjectClone (KBaseObject* clone, bool flag)
{
    KBaseObject::KobjectClone (clone, flag);
    if (clone == nullptr || clone == this)
        return;

    auto* target = dynamic_cast<KModulePreset*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KModulePreset::KobjectClone: Invalid object type!");
        return;
    }

    // The copies are added, not merged: where the target already holds a key, its own record stays
    // and KaddValue logs an error. The target should therefore start without values.
    target->presetID = presetID;
    for (const auto& [key, record] : values)
        target->KaddValueCopy (*record);
}

bool KModulePreset::KloadXML (const juce::XmlElement& element)
{
    KloadXMLAttribute (element);

    // A preset holds one value per parameter: a second value of one is left out, and counted
    // so that the user hears of it before a save drops it.
    for (auto* child : element.getChildWithTagNameIterator (KObjectXml::DSP_V))
    {
        // The key is known only once the record has read its element, so the test for a duplicate
        // comes after the load. The first value of a parameter wins, and loading goes on with the
        // next child.
        auto record = std::make_unique<KModulePresetValue>();
        record->KloadXML (*child);
        if (! KaddValue (std::move (record)))
            KRefusedObjectScope::KnoteLeftOut (*child, "KModulePreset::KloadXML", "holds a parameter its preset holds already");
    }

    return true;
}

bool KModulePreset::KloadXMLAttribute (const juce::XmlElement& element)
{
    // An ID that does not fit 16 bits would otherwise wrap onto a valid one (66536 onto the
    // current-value list); it becomes one that every module refuses.
    const auto id = element.getStringAttribute (KObjectXml::ID).getLargeIntValue();
    // A missing or non-numeric attribute reads as 0 and so gives preset 0.
    presetID = (id >= 0 && id <= 0xffff) ? (juce::uint16) id : (juce::uint16) 0xffff;
    return true;
}

bool KModulePreset::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    // The start tag is begun without its closing bracket, so the base class has to write before
    // the values do. A failed write returns at once and leaves a partial element in the stream.
    if (! KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KObjectXml::PRESET)
        || ! KBaseObject::KsaveXML (stream, a, b, c))
        return false;

    for (const auto& [key, record] : values)
        if (! record->KsaveXML (stream))
            return false;

    return KUtility::KwriteStringToStream (stream, juce::String ("\n</") + KObjectXml::PRESET + ">");
}

bool KModulePreset::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KBaseObject::KsaveXMLAttribute (stream, b, c)
        && kwriteAttribute (stream, KObjectXml::ID, juce::String (presetID));
}

//==============================================================================
void KModulePreset::KsetPresetID (juce::uint16 id)
{
    // A refused ID changes nothing: the preset keeps the one it had.
    if (! presetIsValidID (id))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KModulePreset::KsetPresetID: Error Setting preset ID:" + juce::String (id));
        return;
    }

    presetID = id;
}

bool KModulePreset::KaddValue (std::unique_ptr<KModulePresetValue> record)
{
    // Ownership passes in either way, so a refused record is destroyed here and the one already
    // held stays. The map files a record under the key it has now; its key bytes must not change
    // while it is held.
    if (record == nullptr || values.count (record->KgetKey()) != 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KModulePreset::KaddValue: Error adding DSP value to preset");
        return false;
    }

    const auto key = record->KgetKey();
    values.emplace (key, std::move (record));
    return true;
}

bool KModulePreset::KaddValueCopy (const KModulePresetValue& record)
{
    auto copy = std::make_unique<KModulePresetValue>();
    copy->KcopyFrom (record);
    return KaddValue (std::move (copy));
}

bool KModulePreset::KsetValue (juce::uint32 key, const juce::var& value)
{
    const auto found = values.find (key);
    if (found != values.end())
    {
        // Changing the record in place keeps pointers lent out earlier valid, and listings see the
        // new value.
        found->second->KsetValue (value);
        return true;
    }

    return KaddValue (std::make_unique<KModulePresetValue> (KParameterKeyBytes::KfromKey (key), value));
}

bool KModulePreset::KsetValueByKeyBytes (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterNumber,
                                         const juce::var& value)
{
    return KsetValue (KParameterKeyBytes { moduleType, channel, aux, parameterNumber }.KgetKey(), value);
}

bool KModulePreset::KgetValue (juce::uint32 key, juce::var& value) const
{
    // On a missing key the caller's value is left untouched, so it can be preset to a default.
    const auto found = values.find (key);
    if (found == values.end())
        return false;

    value = found->second->value;
    return true;
}

bool KModulePreset::KgetValueByKeyBytes (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterNumber,
                                         juce::var& value) const
{
    return KgetValue (KParameterKeyBytes { moduleType, channel, aux, parameterNumber }.KgetKey(), value);
}

bool KModulePreset::KhasValue (juce::uint32 key) const
{
    return values.count (key) != 0;
}

bool KModulePreset::KhasValueByKeyBytes (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterNumber) const
{
    return KhasValue (KParameterKeyBytes { moduleType, channel, aux, parameterNumber }.KgetKey());
}

const KModulePresetValue* KModulePreset::KgetRecord (juce::uint32 key) const
{
    const auto found = values.find (key);
    return found != values.end() ? found->second.get() : nullptr;
}

juce::Array<juce::uint32> KModulePreset::KgetKeys() const
{
    // The keys are a snapshot, so a caller may add or remove values while going through them.
    juce::Array<juce::uint32> keys;
    keys.ensureStorageAllocated ((int) values.size());
    for (const auto& entry : values)
        keys.add (entry.first);
    return keys;
}

bool KModulePreset::KremoveValue (juce::uint32 key)
{
    if (values.erase (key) == 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KModulePreset::KremoveValue: Error removing DSP value from preset");
        return false;
    }

    return true;
}

void KModulePreset::KremoveValuesNotIn (const KModulePreset& other)
{
    for (auto it = values.begin(); it != values.end();)
        it = other.KhasValue (it->first) ? std::next (it) : values.erase (it);
}

void KModulePreset::KcopyPreset (const KModulePreset& source)
{
    if (&source == this)
        return;

    // Afterwards both presets hold the same keys, but the preset ID is not copied. With A=1, B=2
    // here and B=5, C=3 in the source, A is removed, the record of B is kept and set to 5, and C
    // is added. The clone keeps arrays and objects inside a value from being shared between the
    // presets.
    KremoveValuesNotIn (source);
    for (const auto& [key, record] : source.values)
        KsetValue (key, record->value.clone());
}

void KModulePreset::KapplyPreset (KModulePreset& target) const
{
    for (const auto& [key, record] : values)
    {
        // Only parameters the target already has are set, since KsetValue alone would add the
        // others. An unknown key is logged and the rest still apply; key 0x1020304 is logged as
        // 01020304.
        if (target.KhasValue (key))
            target.KsetValue (key, record->value.clone());
        else
            KUtility::KwriteLogText (K_LOG_ERROR, "KModulePreset::KapplyPreset: Error applying preset value key:"
                                                      + juce::String::toHexString ((juce::int64) key).paddedLeft ('0', 8));
    }
}

std::unique_ptr<KModulePresetValue> KModulePreset::KtakeValueByKeyBytes (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux,
                                                                         juce::uint8 parameterNumber)
{
    const auto found = values.find (KParameterKeyBytes { moduleType, channel, aux, parameterNumber }.KgetKey());
    if (found == values.end())
        return nullptr;

    // The record is moved out before the erase, which would otherwise destroy it. The caller
    // becomes its owner, and an absent value gives null without a log entry.
    auto record = std::move (found->second);
    values.erase (found);
    return record;
}

int KModulePreset::KcountValuesEqualToOne (juce::uint8 parameterNumber) const
{
    return (int) std::count_if (values.begin(), values.end(), [parameterNumber] (const auto& entry)
    {
        // Counts across all module types, channels and auxes: values 1, 0 and 1 on three channels
        // give 2. The cast to int also counts true, and 1.5, which truncates to 1.
        return entry.second->keyBytes.parameterNumber == parameterNumber && (int) entry.second->value == 1;
    });
}

void KModulePreset::KcollectValues (ValueList& list, const juce::String& deviceName, const juce::String& moduleName,
                                    const KDSPModuleDefinition* moduleDefinition)
{
    if (moduleDefinition == nullptr)
        return;

    for (auto& [key, record] : values)
    {
        // A record whose parameter the definition does not know is neither refilled nor listed.
        const auto* parameter = moduleDefinition->KgetParameterDefinition ((juce::int8) record->keyBytes.parameterNumber);
        if (parameter == nullptr)
            continue;

        // Refilled on every listing: the device may have been renamed and the value changed
        // since the last one.
        record->deviceName = deviceName;
        record->moduleName = moduleName;
        record->channel = record->keyBytes.channel;
        // Here -1 marks a module without auxes, which keeps it apart from aux 0.
        record->aux = moduleDefinition->KisUseAux() ? (int) record->keyBytes.aux : -1;
        record->parameterName = parameter->KgetName();
        record->displayText = parameter->KgetMapString ((int) record->value) + parameter->KgetUnit();
        record->described = true;

        // These parameters stay out of the list, but their records have been described by now, so
        // their texts are current all the same.
        if (parameter->KgetModuleType() == kPresetMeterModuleType || parameter->KisNoPreset())
            continue;

        const auto* inserted = record.get();
        int index = 0;
        // Inserts in sorted place, so several presets can be collected into one list. The
        // comparison reads the names and numbers filled in above, which is why they are set first.
        // An equal entry goes after those present: channel 2 into channels 1, 2, 3 lands at index
        // 2.
        while (index < list.size() && ! presetListsBefore (*inserted, *list.getUnchecked (index)))
            ++index;

        list.insert (index, record.get());
    }
}
