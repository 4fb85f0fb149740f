#pragma once

#include "model/modules/KCompilableComponent.h"

#include <map>
#include <memory>

class KComponentEditingAttributes;
class KDeviceGenericParameterID;
class KDSPParameterID;

/** The run-time value table of a control schematic: one variant per IO buffer number, owned
    by the caller; a null entry is a buffer without a value object. */
using KCTLValueTable = juce::Array<juce::var*>;

/** Per IO buffer number one byte: present (the buffer holds a value) or updated (written in
    the current cycle). Owned by the caller. */
using KCTLFlagTable = juce::Array<juce::uint8>;

/** The targets of a pass's reports, parallel to their value texts; an entry may be null when
    the block has no path for a report. The paths stay owned by the blocks. */
using KCTLTargetList = juce::Array<const juce::String*>;

/** The caller's tables that one pass of a block reads and writes. */
struct KCTLPassTables
{
    const KCTLValueTable& values;
    KCTLFlagTable& presentFlags;
    KCTLFlagTable& updatedFlags;
    KCTLTargetList& targets;
    juce::StringArray& texts;
};

/** Told by a block that it received input it wants processed (the network blocks call it
    from their transport threads). The console implements none and adds none. */
class KCTLModuleListener
{
public:
    virtual ~KCTLModuleListener() = default;
    virtual void KmoduleInputAvailable() = 0;
};

/** The root of every control-logic block of the project's control schematic: gates,
    arithmetic, timers, stores, network blocks, IO modules and the Lua block. On top of the
    compilable module it keeps the block's compiled number (COMPILED_ID), an optional binding
    to one DSP parameter of a device (a Kelvan, 3rd-party or generic parameter identifier,
    saved as the block's child element), the control-logic point element names, and the
    run-time contract through which a control netlist could be executed on the computer:
    initialise, release, the pass test, one processing pass and a parameter change.

    The console builds and compiles blocks but runs none: nothing in it calls the run-time
    operations. Their state is the value-updated flag, guarded by the block's own re-entrant
    lock, which a pass holds from start to end. Model work runs on the message thread. The
    block owns its identifier; the module listeners are not owned. */
class KCTLModuleComponent : public KCompilableComponent
{
public:
    /** The kinds of parameter identifier a block can hold. */
    enum class KParameterIDKind
    {
        kelvan,      ///< DSP_CONTROL
        thirdParty,  ///< THIRD_PARTY_CONTROL (older files: 3RD_PARTY_CONTROL)
        generic      ///< GENERIC_CONTROL
    };

    KCTLModuleComponent();

    /** Forgets the listeners and deletes the identifier. */
    ~KCTLModuleComponent() override;

    // --- root object operations ---

    /** COMPILED_ID 0, no identifier, value updated false; the compilable initialisation; then
        the control-logic point element names (CL_, CN_, CB_ with IN, OUT and INOUT). */
    void KobjectInitialize() override;

    /** The compilable clone; into another control-logic block also COMPILED_ID and a copy of
        the identifier (of the same kind, key recomputed). A block without identifier leaves
        the target's own. A target of another class: a level-1 line after the base part. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The compilable element, then each DSP_CONTROL, THIRD_PARTY_CONTROL, 3RD_PARTY_CONTROL
        and GENERIC_CONTROL child in that order of passes; the last loaded identifier wins. A
        generic identifier whose protocol is a defined generic protocol takes the value table
        its messages name. A child that does not load: its kind's level-1 line and false
        (identifiers loaded before stay). */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The compilable attributes, then COMPILED_ID (0 when missing). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** "\n<COMPONENT", the compilable element (attributes, current values, presets), the
        identifier's element, "\n</COMPONENT>". False at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The compilable attributes, then COMPILED_ID. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The NAME of the block's module definition; empty without one. */
    juce::String KgetModuleDefinitionName() override;

    /** 1 for every value type: block parameters are addressed by "/CTL/" targets. */
    int KgetParameterProcessorType (int valueType) override;

    /** The block's editing attributes, made through the factory (231000) on the first call. */
    KComponentEditingAttributes* KgetEditingAttributes() override;

    // --- run-time operations (never called by the console) ---

    /** Makes the block ready for passes: sets value updated. */
    virtual void KinitializeProcessControl();

    /** Frees the run-time state; nothing here. */
    virtual void KreleaseProcessControl();

    /** Whether the block needs a pass, given the updated flags by buffer number; false here. */
    virtual bool KisProcessRequired (const KCTLFlagTable& updatedFlags);

    /** One processing pass: reads inputs from the value table at the block's input buffers,
        writes outputs in place (setting their present and updated flags) and appends a
        target and a value text per report. The reserved argument is read by no block. Here
        it only clears value updated, under the lock. */
    virtual void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                        juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts);

    /** A parameter of the block changed (channel 255 for a per-module parameter); the value
        comes as text. Here it only sets value updated, under the lock. */
    virtual void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value);

    /** The value-updated flag, read under the lock. */
    bool KisValueUpdated() const;

    /** The lock of the block's run-time state (re-entrant). A caller that changes parameters
        on another thread than the one running passes holds it across the change. */
    juce::CriticalSection& KgetProcessLock() const noexcept { return processLock; }

    // --- binding to a DSP parameter ---

    /** The identifier, owned by the block; null when the block is bound to no parameter. */
    KDSPParameterID* KgetParameterID() const noexcept { return parameterID.get(); }
    bool KhasParameterID() const noexcept { return parameterID != nullptr; }

    /** The identifier's description; empty without identifier. */
    juce::String KgetParameterDescription() const;

    /** Binds the block to a copy of the identifier (of its kind, key recomputed) and marks it
        modified up the parent chain. False, changing nothing, when the block already has an
        identifier or the given one is null or of another kind. */
    bool KassignParameterID (const KDSPParameterID* identifier);

    /** A generic identifier takes the protocol that the map gives for its permanent device ID,
        when the map has one and it differs. */
    void KupdateGenericProtocolReference (const std::map<juce::uint16, juce::uint32>& protocolsByPermID);

    /** Appends the protocol of a generic identifier unless the list holds it already. */
    void KcollectGenericProtocol (juce::Array<juce::uint32>& protocols) const;

    /** An identifier with a permanent device ID other than 0 takes the 64-bit device ID that
        the device map gives for it, 0 when the map has none (a generic identifier then keeps
        its address); a generic identifier also copies the device record that the record map
        gives for it. */
    void KremapParameterDevice (const std::map<juce::uint16, juce::uint64>& deviceIDsByPermID,
                                const std::map<juce::uint16, const KDeviceGenericParameterID*>& recordsByPermID);

    /** A copy of the identifier when it is of one of the three kinds a block holds (its key
        recomputed); null otherwise. */
    static std::unique_ptr<KDSPParameterID> KcopyParameterID (const KDSPParameterID* identifier);

    // --- module listeners ---

    /** Adds a listener once (null ignored) / removes it. Not owned. */
    void KaddModuleListener (KCTLModuleListener* listener);
    void KremoveModuleListener (KCTLModuleListener* listener);

    // --- fields ---

    juce::uint16 KgetCompiledID() const noexcept { return compiledID; }
    void KsetCompiledID (juce::uint16 id) noexcept { compiledID = id; }

protected:
    /** Sets or clears value updated under the lock. */
    void KsetValueUpdated (bool updated);

    /** Tells the module listeners, the last added first, that input is waiting. */
    void KnotifyInputAvailable();

    /** Makes an empty identifier of a kind for the load. */
    virtual std::unique_ptr<KDSPParameterID> KmakeParameterID (KParameterIDKind kind);

private:
    bool kloadParameterIDs (const juce::XmlElement& element, const char* tagName, KParameterIDKind kind, const char* failure);

    std::unique_ptr<KDSPParameterID> parameterID;
    bool valueUpdated = false;
    mutable juce::CriticalSection processLock;
    juce::Array<KCTLModuleListener*> moduleListeners;
    juce::uint16 compiledID = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLModuleComponent)
};
