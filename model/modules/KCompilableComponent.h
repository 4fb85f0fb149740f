#pragma once

#include "foundation/KListenerList.h"
#include "model/io/KModuleConnectivityComponent.h"
#include "model/modules/KModuleComponentListener.h"
#include "model/modules/KModulePreset.h"

#include <array>
#include <limits>
#include <memory>

class KComponentEditingAttributes;
class KDSPKelvanParameterID;
class KDSPModuleDefinition;
class KParameterDefinition;
class KUniqueAudioIOBufferID;
class KUniqueLogicIOBufferID;

/** The base of every schematic module that is compiled into a device: DSP modules, physical
    IO cards and IO modules, control-logic blocks. On top of the module connectivity component
    it holds the module's parameter values: one current-value list (preset ID 1000) built from
    the DSP module definition, optionally refreshed from the device's parameter proxies, and
    up to 200 stored presets kept to the same keys. All of them are saved inside the module's
    element, exported to and imported from current-value documents (XML type 12), and the
    listeners (controls, schematics) are told when values change.

    It also takes part in the compile of its schematic: the loop check of a new link, the
    hop-count pass from the signal sources onward, and the IO buffers it gives its points,
    level by level, and gives back once every consumer has read them.

    Abstract: the module classes implement the buffer slots of the compile and the processor
    type of their parameters. Owns its presets, current values and editing attributes; the
    listeners are not owned. Message thread only; the one cross-thread access is the copy of
    a proxy's value, taken under the proxy's lock. */
class KCompilableComponent : public KModuleConnectivityComponent
{
public:
    /** The shape of a current-value list: channels (the module level comes after them) and
        aux paths per channel. */
    struct ValueShape
    {
        int channels = 1;
        int auxCount = 1;
    };

    KCompilableComponent();

    /** Deletes the current values, the presets and the editing attributes; the listeners are
        dropped untold. */
    ~KCompilableComponent() override;

    // --- root object operations ---

    /** Editing attributes, current values and presets gone, DSP_TYPE and NUM_AUX 0, nothing
        remembered of a built list; then the module connectivity initialisation. */
    void KobjectInitialize() override;

    /** The module connectivity clone; then DSP_TYPE, NUM_AUX, the current values and every
        preset (a slot empty here is emptied in the clone). Neither the editing attributes, the
        remembered shape nor the listeners. A clone that is no compilable module: a log line. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The connectivity element, then every PRESET child (ID 1000, or 70 in a module of
        DSP_TYPE 0, becomes the current-value list; 0-199 a preset slot; any other ID is
        refused, false), a current-value list built from the definition when none was read,
        and the EDIT_ATTR child. False, with a log line, at the first child that fails. */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The module connectivity attributes, then DSP_TYPE (0 when missing). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The connectivity element; with a true first argument also the current values, the
        presets in slot order and the editing attributes. False at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The module connectivity attributes, then DSP_TYPE. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The module connectivity rebuild; when it succeeds, the current values are built for
        the new shape and, for a definition with DEFINED_PARAM, replaced by its compiled-in
        defaults. Returns the rebuild's result. */
    bool KreConstructIOPointsFromDefinition() override;

    // --- the module's own virtual operations ---

    virtual bool KisSignalSource();   ///< false; module classes answer IS_SIGNAL_SOURCE
    virtual bool KisSignalOutput();   ///< false; module classes answer IS_SIGNAL_OUTPUT
    virtual bool KisSignalSourceAndOutput();

    /** Empty; module classes answer their definition's NAME. */
    virtual juce::String KgetModuleDefinitionName();

    /** 0; module classes answer the DSP core they are placed on. */
    virtual int KgetDSPCore();

    // The IO-buffer slots of the compile: the next buffer of a point type, its return, and
    // the buffers of unconnected inputs and outputs. The counters are raised to the largest
    // buffer number handed out.
    virtual juce::uint16 KgetNextIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer) = 0;
    virtual void KreleaseIOBuffer (int pointType, juce::uint16 buffer) = 0;
    virtual juce::uint16 KgetEmptyInputIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer) = 0;
    virtual juce::uint16 KgetEmptyOutputIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer) = 0;

    virtual int KgetDSPType() { return dspType; }

    /** The processor-type field of the parameter identifier of a parameter of this value
        type, as the module's processor family numbers it. */
    virtual int KgetParameterProcessorType (int valueType) = 0;

    /** The hop-count pass: a signal source gets 1, any other module the largest hop count of
        its connected inputs plus 1 once all of them have one; the count goes out through the
        connected outputs and the pass runs on in the modules behind them, each once. False
        (logged for an input point of another behaviour) while an input is not ready; the
        module is tried again when its other sources are done. */
    virtual bool KcalculateHopCount();

    /** At the module's own hop level, once the compiler has marked it ready: unconnected
        inputs and outputs get the empty buffers, connected outputs a new buffer that their
        links carry to the inputs they feed; then KreleaseIOBuffers. The counters are raised
        by the buffer slots to the largest number handed out. */
    virtual void KassignIOBuffer (int hopLevel, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer);

    /** Gives back the buffer of each output whose links have all been released, and releases
        the link into each connected input that still holds its buffer (once per compile), so
        that the modules feeding it can do the same. */
    virtual void KreleaseIOBuffers();

    /** Null; module classes create their editing attributes on the first request. */
    virtual KComponentEditingAttributes* KgetEditingAttributes();

    // --- preset slots (valid IDs 0 to 199) ---

    /** Puts a new empty preset into slot N, deleting the one there. N above 199, or a preset
        the factory cannot make: a log line and an empty slot at most. */
    void kcreateEmptyPreset (juce::uint16 presetID);

    void KdeletePreset (juce::uint16 presetID);
    bool KclearPresetSlot (juce::uint16 presetID); ///< KdeletePreset; true
    bool KhasPreset (juce::uint16 presetID) const;

    /** The preset of a slot, or null; it stays owned by the module. */
    KModulePreset* KgetPreset (juce::uint16 presetID) const;

    /** Stores a value in preset N, making the preset when the slot is empty. False when N is
        above 199 or the value cannot be stored. */
    bool KsetPresetValue (juce::uint16 presetID, juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux,
                          juce::uint8 parameterNumber, const juce::var& value);

    bool KhasPresetValue (juce::uint16 presetID, juce::uint32 key) const;

    /** Removes a key from preset N, and the preset itself once it is empty. False when N is
        above 199, the slot is empty or the key is absent. */
    bool KremovePresetValue (juce::uint16 presetID, juce::uint32 key);

    /** Copies one current value into preset N (made when needed). False when the current
        values lack the key or N is above 199. */
    bool KcopyCurrentValueToPreset (juce::uint16 presetID, juce::uint32 key);

    /** Makes preset N a copy of the current values. True without doing anything for a module
        without presets (no definition, or NO_PRESET); false without current values or for
        N above 199. */
    bool KsetCurrentValueToPreset (juce::uint16 presetID);

    /** Sets the current values from preset N (keys the current values lack are skipped), tells
        the listeners that every value may have changed and marks the module modified.
        Nothing for N above 199 or an empty slot. */
    void KapplyPreset (juce::uint16 presetID);

    /** Every preset loses the keys that the current values lack. */
    void KtrimPresetsToCurrentValues();

    /** Lists the values of preset N for the preset screens (KModulePreset::KcollectValues with
        the module's name and definition). Nothing for N above 199 or an empty slot. */
    void KcollectPresetValues (KModulePreset::ValueList& list, juce::uint16 presetID, const juce::String& deviceName);

    // --- current values ---

    /** The current-value list, or null before it is built; owned by the module. */
    KModulePreset* KgetCurrentValueList() const noexcept { return currentValues.get(); }

    /** Stores a current value, tells the listeners (key, not all) and marks the module
        modified. False without current values or when the value cannot be stored. */
    bool KsetCurrentValue (juce::uint32 key, const juce::var& value);
    bool KsetCurrentValueByKeyBytes (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterNumber,
                                     const juce::var& value);

    /** Copies a current value out; false without current values or for an absent key. */
    bool KgetCurrentValue (juce::uint32 key, juce::var& value) const;
    bool KgetCurrentValueByKeyBytes (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterNumber,
                                     juce::var& value) const;

    /** Builds the current values from the DSP module definition: one value per parameter and
        (channel, aux) as its duplicate policy says, at its definition default. When the shape
        or the parameter count changed since the last build the list is made anew, keeping
        the value of every surviving key and trimming the presets to the new keys; otherwise
        the present list is refreshed in place (missing keys added). With reset, every value
        goes back to its default. With readFromDevice, no reset and a device ID, each value is
        taken from the parameter's proxy on that device when there is one. Neither tells the
        listeners nor marks the module modified. */
    void kreGenerateCurrentValueList (bool reset, bool readFromDevice, juce::uint64 devicePhysicalID);

    /** Puts the per-channel values of NO_PRESET parameters (duplicate policy CHANNEL or
        CHANNEL_AUX) of one channel back to their defaults, at aux 0. */
    void kreGenerateDefaultValueList (int channel);

    /** kreGenerateDefaultValueList, then listeners told (all) and the module marked modified. */
    void KresetToDefaultValues (int channel);

    /** kreGenerateCurrentValueList (false, true, device ID); true. */
    bool KreadCurrentValuesFromDevice (juce::uint64 devicePhysicalID);

    void KdeleteCurrentValueList();

    /** Empties the process-wide copy buffer and fills it with this module's definition name,
        NUM_IN, NUM_OUT, NUM_AUX and current values. False without definition or current values. */
    bool KcopyParametersToCopyBuffer();

    /** True when the copy buffer came from a module of this definition NAME (exact) and the
        same NUM_IN, NUM_OUT and NUM_AUX. Pasting is the caller's: the buffer applied to the
        current values, then listeners and modified flag as after KapplyPreset. */
    bool KisParamCopyBufferCompatible() const;

    // --- current-value documents ---

    /** Writes the current values as a current-value document (XML type 12) through a
        temporary file of its own beside the target, which is replaced in one step or not at
        all. False with "Internal Error. Code=" and DSP0003 to DSP0009 in error. */
    bool KexportCurrentValueToFile (const juce::File& target, juce::String& error);

    /** Replaces the current values by those of a compiled-in current-value document. False
        when it does not parse (error unchanged), was written for another definition or shape
        (message 292), or holds no current-value PRESET (DSP0010). Presets are not trimmed,
        listeners not told, the module not marked modified. */
    bool KimportCurrentValueFromResource (const juce::String& resourceName, juce::String& error);

    /** The same from a user file; a file of another XML type is refused with message 291, a
        missing or unreadable one with DSP0010. */
    bool KimportCurrentValueFromXML (const juce::File& file, juce::String& error);

    /** Every current value back to its definition default, then the compiled-in defaults of a
        DEFINED_PARAM definition; listeners told (all) and the module marked modified. */
    void KimportDefaultCurrentValues();

    // --- listeners ---

    /** Adds a listener once (null ignored) / removes it. */
    void KaddModuleComponentListener (KModuleComponentListener* listener);
    void KremoveModuleComponentListener (KModuleComponentListener* listener);

    // --- parameters of the definition ---

    /** The parameter's NAME; empty without definition or parameter. */
    juce::String KgetParameterName (int parameterNumber) const;

    /** D_MAX and D_MIN raw and divided by 10^PRECISION, and UNIT; all 0 and empty without
        definition or parameter. */
    void KgetParameterRange (int parameterNumber, double& scaledMax, double& scaledMin, int& rawMax, int& rawMin,
                             juce::String& unit) const;

    /** A DSP module definition without NO_PRESET. */
    bool KsupportsPresets() const;

    /** A DSP module definition with SUPPORT_EXPORT_CONFIG. */
    bool KsupportsExportConfig() const;

    /** True unless one of the input points is connected. */
    bool KhasNoActivePoint() const;

    /** The number of current values equal to 1 of the definition's LIMIT parameters. 0 without
        definition or current values. */
    int KcountLimitValues() const;

    // --- fields ---

    void KsetDSPType (int type) noexcept { dspType = type; }
    int KgetNumAux() const noexcept { return numAux; }
    void KsetHopCount (int count) noexcept { hopCount = count; }
    int KgetHopCount() const noexcept { return hopCount; }
    void KsetDynamicID (juce::uint16 id) noexcept { dynamicID = id; }
    juce::uint16 KgetDynamicID() const noexcept { return dynamicID; }

    /** The editing attributes as they are (null until made), unlike KgetEditingAttributes. */
    KComponentEditingAttributes* KgetEditingAttributesObject() const noexcept { return editingAttributes.get(); }

    /** The module's DSP module definition, or null. */
    KDSPModuleDefinition* KgetDSPModuleDefinition() const;

    // --- compile passes ---

    /** The loop check of a link about to end at this module: false when a walk along the
        output links from here comes back to the origin. A module met before with the same
        walk marker answers true at once, so each walk visits a module once. */
    bool KisLoopFree (KComponent* origin, int value, int marker) override;

    /** Hand a hop count / an IO buffer to the connected compilable input point at that index;
        logged when the index is not below NUM_IN_IO or the point is missing, of another class
        or not connected. */
    void KsetComponentInputHopCount (int index, int hopCount);
    void KsetComponentInputIOBuffer (int index, juce::uint16 buffer);

    /** Install / clear the IO-buffer allocators of the compile in progress, which the buffer
        slots of the module classes draw from (the process-wide active allocators; not owned).
        One compile at a time: every exit of a compile clears them. */
    static void KsetIOBufferAllocators (KUniqueAudioIOBufferID* audio, KUniqueLogicIOBufferID* logic);
    static void KclearIOBufferAllocators();

    bool KisHopCountAssigned() const noexcept { return hopCountAssigned; }
    bool KisReadyForIOBufferAssignment() const noexcept { return readyForIOBufferAssignment; }

    /** The shape the current values have for the present NUM_IN, NUM_OUT and NUM_AUX. */
    ValueShape KgetValueShape() const noexcept;

protected:
    /** Set by the module classes from their properties; used for the aux count when NUM_OUT
        is 0. */
    void KsetNumAux (int count) noexcept { numAux = count; }

    /** Installs editing attributes (module classes, on the first KgetEditingAttributes). */
    void KsetEditingAttributes (std::unique_ptr<KComponentEditingAttributes> attributes);

    /** Tells the listeners that any value may have changed and marks the module modified, as
        after a preset was applied or pasted. */
    void knotifyAllValuesChanged();

    /** Tells the listeners, the last registered first, that a setting of the module (its band
        count) took that value. Neither marks the module modified. */
    void knotifySettingChanged (int value);

    /** For the compile initialisation of the module classes: hop count -1, largest input hop
        count 0, the compile flags cleared, and the inputs counted as gathered when the module
        has no input point. The walk marker stays. */
    void KresetCompileState() noexcept;

    /** Set by the compiler once it has counted the module in at its hop level. */
    void KsetReadyForIOBufferAssignment (bool ready) noexcept { readyForIOBufferAssignment = ready; }

    /** Makes preset `to` a copy of preset `from`, made when absent. A missing or empty source
        deletes preset `to` (true); `to` above 199 is refused (false). This is the logic of
        the DSP module's copy command, which logs as that class. */
    bool kcopyPreset (juce::uint16 from, juce::uint16 to);

private:
    std::unique_ptr<KModulePreset> kmakePreset (KBaseObject* parent) const;
    KModulePreset* kgetOrCreatePreset (juce::uint16 presetID);
    bool kreadDeviceValue (KDSPKelvanParameterID& identifier, juce::uint64 devicePhysicalID, const KParameterDefinition& parameter,
                           KParameterKeyBytes bytes, juce::var& value);
    void ktellListeners (juce::uint32 key, bool all);
    void krememberShape (ValueShape shape, int parameterCount);
    bool kimportCurrentValueDocument (const juce::XmlElement& root, juce::String& error);
    void kimportDefinedDefaults();

    // Compile state: transient, neither saved, cloned nor reset by KobjectInitialize.
    int hopCount = -1;
    int largestInputHopCount = 0;
    bool inputHopCountsGathered = false;
    bool hopCountAssigned = false;
    bool readyForIOBufferAssignment = false;
    bool allOutputLinksReleased = false;
    int walkMarker = std::numeric_limits<int>::min(); // no walk has visited the module yet

    juce::uint16 dynamicID = 0;
    int dspType = 0;
    int numAux = 0;
    std::unique_ptr<KModulePreset> currentValues;
    std::array<std::unique_ptr<KModulePreset>, KModulePreset::kNumPresets> presets;
    std::unique_ptr<KComponentEditingAttributes> editingAttributes;
    int rememberedChannels = -1;
    int rememberedAuxCount = -1;
    int rememberedParameterCount = -1;
    KListenerList<KModuleComponentListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCompilableComponent)
};
