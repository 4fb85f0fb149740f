#pragma once

#include "model/KBaseObject.h"
#include "model/modules/KModulePresetValue.h"

#include <map>
#include <memory>

class KDSPModuleDefinition;

/** One set of parameter values of a schematic module, one typed value per 32-bit parameter
    key: either the module's current-value list (preset ID 1000) or one of its stored presets
    (IDs 0 to 199). Owned by its module (KCompilableComponent); object ID 230000.

    Written as a PRESET element with one DSP_V element per value, in ascending key order so
    that the same values always give the same bytes; readers accept any order. Values are
    compared, copied and applied key by key. Message thread only. */
class KModulePreset : public KBaseObject
{
public:
    /** The preset ID of a module's current-value list. */
    static constexpr juce::uint16 kCurrentValueID = 1000;

    /** Stored presets have IDs 0 to kNumPresets - 1. */
    static constexpr int kNumPresets = 200;

    /** Records sorted for the preset screens; they stay owned by their preset. */
    using ValueList = juce::Array<KModulePresetValue*>;

    KModulePreset();
    ~KModulePreset() override;

    // --- root object operations ---

    /** The root object's defaults and preset ID 0; the values are not touched. */
    void KobjectInitialize() override;

    /** The root object's copy, then the preset ID and a copy of every value (keys the clone
        already has are refused there, with a log line). A clone that is no preset: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The ID, then a value for every DSP_V child in document order (a duplicate key is logged
        and dropped); other children are ignored. True. */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The preset ID from ID, without the range test of KsetPresetID. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** "\n<PRESET", the attributes, ">", the DSP_V elements, "\n</PRESET>"; false at the first
        failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** DEF_ID, then ID. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    // --- preset ID ---

    /** Stores IDs below 200 and 1000; any other ID is logged and the old one kept. */
    void KsetPresetID (juce::uint16 id);
    juce::uint16 KgetPresetID() const noexcept { return presetID; }

    // --- values ---

    bool KisEmpty() const noexcept { return values.empty(); }
    int KgetNumValues() const noexcept { return (int) values.size(); }

    /** Takes the record and files it under its key. A null record or a key already present is
        logged and refused (the record is then deleted). */
    bool KaddValue (std::unique_ptr<KModulePresetValue> record);

    /** Adds a new record with the other record's value kind, a copy of its value and its key. */
    bool KaddValueCopy (const KModulePresetValue& record);

    /** Replaces the value (and its kind) of a present key, or adds a record for it. */
    bool KsetValue (juce::uint32 key, const juce::var& value);
    bool KsetValueByKeyBytes (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterNumber,
                              const juce::var& value);

    /** Copies the value of a present key into value; false, value untouched, otherwise. */
    bool KgetValue (juce::uint32 key, juce::var& value) const;
    bool KgetValueByKeyBytes (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterNumber,
                              juce::var& value) const;

    bool KhasValue (juce::uint32 key) const;
    bool KhasValueByKeyBytes (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterNumber) const;

    /** The record of a key, or null; it stays owned by the preset. */
    const KModulePresetValue* KgetRecord (juce::uint32 key) const;

    /** Every key, ascending. */
    juce::Array<juce::uint32> KgetKeys() const;

    /** Removes and deletes the record of a key; an absent key is logged, false. */
    bool KremoveValue (juce::uint32 key);

    /** Removes every record whose key the other preset lacks. */
    void KremoveValuesNotIn (const KModulePreset& other);

    /** Makes this preset hold exactly the source's keys with copies of its values. */
    void KcopyPreset (const KModulePreset& source);

    /** Sets in the target every value of this preset whose key the target holds; a key the
        target lacks is logged and skipped, so the target gains no keys. */
    void KapplyPreset (KModulePreset& target) const;

    /** Removes the record of a key from the preset and hands it over; null when absent. */
    std::unique_ptr<KModulePresetValue> KtakeValueByKeyBytes (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux,
                                                              juce::uint8 parameterNumber);

    /** The number of records of that parameter number whose value read as an integer is 1. */
    int KcountValuesEqualToOne (juce::uint8 parameterNumber) const;

    /** Fills the listing fields of every record whose parameter the module definition knows
        and inserts the records that presets list (not meters, not NO_PRESET parameters) into
        the list, sorted by device name, module name, channel, aux and parameter number.
        Nothing without a definition. The list is valid while the preset lives. */
    void KcollectValues (ValueList& list, const juce::String& deviceName, const juce::String& moduleName,
                         const KDSPModuleDefinition* moduleDefinition);

protected:
    /** Deletes every record. */
    void kclearValues() noexcept { values.clear(); }

private:
    // Ordered, so that writing and every key walk go in ascending key order.
    using ValueMap = std::map<juce::uint32, std::unique_ptr<KModulePresetValue>>;

    juce::uint16 presetID = 0;
    ValueMap values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KModulePreset)
};
