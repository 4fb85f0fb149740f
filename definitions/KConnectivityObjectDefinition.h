#pragma once

#include "definitions/KDragableDefinition.h"

#include <array>
#include <map>

/** A definition of a component that carries IO points: for each IO point class (group 0-3,
    type 0-20, direction 0 input, 1 output, 2 in-out) how many points it has and their
    labels, which input and output counts a resizable module offers, and two settings. Read
    from the IO child of the DEFINITION element; read-only afterwards. The base of the DSP
    module, IO board, Calvoria device, container, system component and mini panel kinds.

    Owned by its kind library; the definition owns its label texts and lists. Loaded on the
    message thread, read from any thread once loaded. */
class KConnectivityObjectDefinition : public KDragableDefinition
{
public:
    static constexpr int kNumIOGroups = 4;
    static constexpr int kNumIOTypes = 21;
    static constexpr int kNumIODirections = 3;
    static constexpr int kNumIOClasses = kNumIOGroups * kNumIOTypes * kNumIODirections;

    /** Labels are keyed class key x 256 + point index; a component holds at most 256 points
        of a class, so only indexes below this carry labels. */
    static constexpr int kMaxLabelledPoints = 256;

    KConnectivityObjectDefinition();
    ~KConnectivityObjectDefinition() override;

    /** The dragable layer; when it succeeds, every IO child (tag compared without case): its
        SUPPORT_PROPAGATE and INPUTOUTPUT_OFFSET, the point count and labels of each class
        ("G_1_T_0_IN", "G_1_T_0_IN_0", ...; a class given twice is logged and keeps its first
        values) and the allowed input and output counts (appended, never cleared). Returns the
        dragable layer's result. */
    int KloadXML (const juce::XmlElement* element) override;

    /** The number of points of that class (despite the name, a count); 0 when it has none or
        the class is out of range. */
    int KgetIOObjectID (int group, int type, int direction) const;

    /** The label of point `index` of that class; empty when it has none. */
    juce::String KgetIOPointLabel (int group, int type, int direction, juce::uint16 index) const;

    /** Whether any class of that group / type / direction has points; false out of range. */
    bool KisGroupUsed (int group) const;
    bool KisTypeUsed (int type) const;
    bool KisDirectionUsed (int direction) const;

    const juce::Array<int>& KgetInputCountList() const noexcept { return inputCounts; }
    const juce::StringArray& KgetInputCountTexts() const noexcept { return inputCountTexts; }
    const juce::Array<int>& KgetOutputCountList() const noexcept { return outputCounts; }
    const juce::StringArray& KgetOutputCountTexts() const noexcept { return outputCountTexts; }

    /** False only when SUPPORT_PROPAGATE was exactly "FALSE". */
    bool KisPropagationSupported() const noexcept { return propagationSupported; }
    int KgetInputOutputOffset() const noexcept { return inputOutputOffset; }

    /** (group x 21 + type) x 3 + direction; -1 when a part is out of range. */
    static int KgetIOClassKey (int group, int type, int direction) noexcept;

    /** The attribute name of a class key ("G_1_T_0_IN" for 63), built once; empty out of
        range. Any thread. */
    static const juce::String& KgetIOClassAttributeName (int classKey);

private:
    using Base = KDragableDefinition;

    void kreadIOElement (const juce::XmlElement& io);

    int inputOutputOffset = 0;
    bool propagationSupported = true;
    std::array<int, kNumIOClasses> pointCounts {};        // 0: no entry
    std::map<juce::int64, juce::String> pointLabels;
    juce::Array<int> inputCounts;
    juce::StringArray inputCountTexts;
    juce::Array<int> outputCounts;
    juce::StringArray outputCountTexts;
    std::array<bool, kNumIOGroups> groupUsed {};
    std::array<bool, kNumIOTypes> typeUsed {};
    std::array<bool, kNumIODirections> directionUsed {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KConnectivityObjectDefinition)
};
