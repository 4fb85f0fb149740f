#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** Which module a response-graph control draws and which parameter numbers of that module
    hold each property of one filter section, saved as GRAPH_CONTROL. Owned by the graph
    control. The graph type (0 to 9) decides which of the twelve slots a section uses. */
class KDSPGraphControlInfo
{
public:
    /** Slots of the parameter numbers. The first seven are read from and written to XML;
        the last five hold fixed numbers for the types that use them. */
    enum Slot
    {
        kSlotGain = 0,
        kSlotFrequency,
        kSlotBandwidth,
        kSlotSlope,
        kSlotAngle,
        kSlotBypass,
        kSlotFilterType,
        kSlotFixed0,
        kSlotFixed1,
        kSlotFixed3,
        kSlotFixed4,
        kSlotFixed6,
        kNumSlots
    };

    static constexpr int kNumGraphTypes = 10;

    /** A slot's number when the section has no such parameter. */
    static constexpr juce::uint16 kNoParameter = 0xffff;

    KDSPGraphControlInfo();

    /** Whether sections of the type (0 to 9) have the slot; false outside those ranges. */
    static bool KtypeHasSlot (int type, int slot) noexcept;

    /** Copies every field; nothing for null. */
    void KcopyFrom (const KDSPGraphControlInfo* other);

    /** Reads a GRAPH_CONTROL element, or a control's own element in the older combined form
        (GRAPH_TYPE 100): then the type the record already holds (0, 5 or 6) picks the
        attributes of its section and stays. Always true. */
    bool KloadXML (const juce::XmlElement& element);

    /** Writes the element: type, module ID and name always, the first seven slots that hold
        a parameter, the band count when not 0. False at the first failed write. */
    bool KwriteXML (juce::OutputStream& stream) const;

    int KgetGraphType() const noexcept { return graphType; }
    juce::uint16 KgetModuleID() const noexcept { return moduleID; }
    const juce::String& KgetModuleDefinitionName() const noexcept { return moduleDefinitionName; }
    /** kNoParameter for a slot outside 0 to kNumSlots - 1. */
    juce::uint16 KgetParameterNumber (int slot) const noexcept;
    juce::uint8 KgetBandCount() const noexcept { return bandCount; }

    void KsetGraphType (int type) noexcept { graphType = type; }
    void KsetModuleID (juce::uint16 id) noexcept { moduleID = id; }
    void KsetModuleDefinitionName (const juce::String& name) { moduleDefinitionName = name; }
    /** Nothing for a slot outside 0 to kNumSlots - 1. */
    void KsetParameterNumber (int slot, juce::uint16 number) noexcept;
    void KsetBandCount (juce::uint8 count) noexcept { bandCount = count; }

private:
    void kloadCombinedForm (const juce::XmlElement& element);

    int graphType = 0;
    juce::uint16 moduleID = 0;
    juce::String moduleDefinitionName;
    std::array<juce::uint16, kNumSlots> parameterNumbers;
    juce::uint8 bandCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPGraphControlInfo)
};
