#pragma once

#include "model/modules/KCompilableComponent.h"

#include <functional>

class KDSP3rdPartyConfig;
class KDSP3rdPartyControlList;
class KDSPModuleDefinition;
class KUniqueName;

/** A module of a processor's DSP schematic: on top of the compilable component it holds the
    module's band count (NUM_FRQ: bands, taps or rooms of a multi-frequency module), its valid
    mark from the last validation, its 3rd-party control list and a second list of listeners
    (the schematic container) told when its band count or its IO points change. Its IO points
    draw their buffer numbers from the compile's active allocators: audio points (type 0)
    from the audio one, logic and control points (types 1 and 6) from the logic one.

    It is saved as one COMPONENT element with the 3rd-party list as its last child. The
    physical IO card modules derive from it; every module of a compile derives from
    KDSPCompilableComponent. Owns its 3rd-party list; the listeners are not owned. Message
    thread. */
class KDSPModuleComponent : public KCompilableComponent
{
public:
    KDSPModuleComponent();
    ~KDSPModuleComponent() override;

    // --- root object operations ---

    /** Valid, band count 0, no 3rd-party list; the compilable initialisation; the DSP point
        element names; then a multi-frequency module takes the first band count its
        definition allows. */
    void KobjectInitialize() override;

    /** The compilable clone; then, into a DSP module clone, the valid mark, the band count and
        a copy of the 3rd-party list (the clone loses its own list when this module has
        none). Another clone: a log line. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The compilable element, then the first DSP_3RDPARTY_LIST child as a new list; a list
        that cannot be read fails the load (logged, list deleted). */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The compilable attributes, then NUM_FRQ (0 when missing) and INVALID (invalid only for
        exactly "TRUE"). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** "\n<COMPONENT", the compilable element, the 3rd-party list and "\n</COMPONENT>". False
        at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The compilable attributes, then NUM_FRQ, and INVALID="TRUE" for an invalid module. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The base properties, then the band count (12; 168 for the room combiner, 180 for the
        FIR filters) with the definition's allowed counts, and for the FIR filter with loadable
        coefficients the load action (181) and its coefficient count (182, read-only). */
    bool KgetPropertyData (KObjectPropertyList& list, bool allowed1, bool allowed2) override;

    /** 12, 168 and 180 set the band count: the current values are rebuilt for it, the own
        listeners told (for 180 the compilable listeners too) and the module marked modified.
        Others go to the base. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    // --- compilable operations ---

    juce::String KgetModuleDefinitionName() override;

    /** Type 0: the audio allocator's next general number; types 1 and 6: the logic one's. The
        largest number of that kind is raised to it. Another type: logged, 0. */
    juce::uint16 KgetNextIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer) override;

    /** Gives the number back to the allocator of the type; another type: logged. */
    void KreleaseIOBuffer (int pointType, juce::uint16 buffer) override;

    /** The allocator's empty-input / empty-output number (audio for type 0, logic for types 1
        and 6), raising the largest number of that kind. Another type: logged, 0. */
    juce::uint16 KgetEmptyInputIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer) override;
    juce::uint16 KgetEmptyOutputIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer) override;

    /** 2 (the binary-block target "/D_B/") for binary values, 0 ("/DSP/") for the others. */
    int KgetParameterProcessorType (int valueType) override;

    /** The module's KDSPComponentEditingAttributes, made on the first request (null when the
        factory cannot make them). Owned by the module. */
    KComponentEditingAttributes* KgetEditingAttributes() override;

    // --- the DSP module's own virtual operations ---

    /** 2 for system audio points (type 4), else 0. */
    virtual int KgetPointTypeValue (int pointType);

    /** -1: no active physical count; the IO modules answer theirs. */
    virtual int KgetNumOfActivePhysicalInputs();
    virtual int KgetNumOfActivePhysicalOutputs();

    /** 0; the IO card modules answer their first channel. */
    virtual int KgetCardChannelOffset();

    // --- band count and validation ---

    int KgetBandCount() const noexcept { return bandCount; }

    bool KisValid() const noexcept { return valid; }
    void KsetValid (bool isValid) noexcept { valid = isValid; }

    /** The definition's answer; a false one also marks the module invalid. False, the mark
        kept, without a DSP module definition. */
    bool KvalidateProcessorSupported (const juce::String& processorName);
    bool KvalidateIDNotExcluded (int samplingRateCode);

    /** Makes preset `to` a copy of preset `from` (made when absent; a missing or empty source
        deletes it); false, logged, for `to` above 199. */
    bool KcopyPreset (juce::uint16 from, juce::uint16 to) { return kcopyPreset (from, to); }

    /** Adds a listener to the own listeners (null and one already there ignored) / removes
        its first entry. */
    void KaddModuleListener (KModuleComponentListener* listener);
    void KremoveModuleListener (KModuleComponentListener* listener);

    /** The paste-parameters command: with a copy buffer from a module of the same definition
        NAME, NUM_IN, NUM_OUT and band count, and current values, the buffer's values are
        written into them, the compilable listeners told that all values may have changed and
        the module marked modified; true. Otherwise false and nothing changes. */
    bool KpasteParamCopyBuffer();

    // --- 3rd-party controls ---

    /** Requests an entry for the parameter key under that name from the device, up the parent
        chain with this module's COMP_ID; the chain's answer, false without a parent. */
    bool KaddThirdPartyControl (juce::uint32 key, const juce::String& name);

    /** Requests the removal of the key's entry (kAllConfigs: all of them) the same way. */
    bool KremoveThirdPartyControl (juce::uint32 key);

    /** The name of the key's entry; false and empty without list or entry. */
    bool KgetThirdPartyControlName (juce::uint32 key, juce::String& name) const;
    bool KhasThirdPartyControl (juce::uint32 key) const;

    /** Replaces the list by an empty one (object ID 230003) holding up to 100 configurations
        in a Calvoria module (DSP_TYPE 0), 1000 in any other. */
    void KcreateThirdPartyControlList();
    void KdeleteThirdPartyControlList();

    /** The list, or null; owned by the module. */
    KDSP3rdPartyControlList* KgetThirdPartyControlList() const noexcept { return thirdPartyList.get(); }

    /** The device's side of an added entry: creates the list when needed, sets the
        configuration and marks the module modified when that succeeded. */
    bool KinsertThirdPartyControl (juce::uint32 key, const juce::String& name, KUniqueName& registry, int& deviceCount);

    /** The device's side of a removal (kAllConfigs: every configuration); false without list
        or configuration, else the module is marked modified. */
    bool KeraseThirdPartyControl (juce::uint32 key, KUniqueName& registry, int& deviceCount);

    /** The list's rows for the project's 3rd-party screens, with this module's COMP_ID, NAME
        and DSP module definition; nothing without a list. */
    void KcollectThirdPartyControls (juce::Array<KDSP3rdPartyConfig*>& rows, juce::uint32& counter,
                                     juce::uint16 deviceComponentID, const juce::String& deviceName);

    void KcollectThirdPartyControlNames (KUniqueName& registry) const;
    void KaddNumOfThirdPartyControls (int& counter) const;
    bool KhasAnyThirdPartyControl() const;

protected:
    /** A plain box filled dark red, or dark grey while the module is marked invalid. */
    bool kexportDXFBox (juce::OutputStream& stream, const juce::Point<int>& origin, int& handleCounter) override;

    /** Tells the own listeners, the last registered first, that the module changed. */
    void knotifyModuleChanged();

private:
    bool ksetBandCount (int propertyNumber, int count);

    /** The definition's answer to a test; a false one marks the module invalid. False without
        a DSP module definition. */
    bool kvalidate (const std::function<bool (const KDSPModuleDefinition&)>& test);

    int bandCount = 0;
    std::unique_ptr<KDSP3rdPartyControlList> thirdPartyList;
    bool valid = true;
    KListenerList<KModuleComponentListener> moduleListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPModuleComponent)
};
