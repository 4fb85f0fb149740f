#pragma once

#include "model/io/KConnectivityComponent.h"

#include <array>

class KConnectivityObjectDefinition;

/** The connectivity component whose points are laid out by its connectivity definition:
    schematic DSP modules, control-logic blocks, system components and devices derive from it.
    The definition describes points by group, point type and direction; the per-input group
    (1) is repeated NUM_IN times and the per-output group (2) NUM_OUT times, the fixed group
    (0) and group 3 once. A user-defined control-logic block instead has user-set counts per
    point type (U_IN_<t>, U_OUT_<t>).

    Rebuilding keeps every point that is still of the expected type and behaviour at its
    place, with its links, so that lowering a count keeps the channels before the cut.
    Only subclasses are made by the factory. Message thread only. */
class KModuleConnectivityComponent : public KConnectivityComponent
{
public:
    /** The point types a user-defined block can have, in their order. */
    static constexpr std::array<int, 6> kUserPointTypes { 0, 1, 6, 17, 18, 19 };

    KModuleConnectivityComponent();
    ~KModuleConnectivityComponent() override;

    /** User counts 0, not user-defined; the connectivity initialisation; then NUM_IN and
        NUM_OUT the first counts the definition offers (0 without one). */
    void KobjectInitialize() override;

    /** NUM_IN, NUM_OUT (and the user counts of a user-defined block) and the user-defined
        flag, then the connectivity clone, which rebuilds the target's points. A target of
        another class: a log line and only the connectivity part. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The connectivity attributes, then NUM_IN, NUM_OUT and, for a user-defined block, the
        user counts U_IN_<t> and U_OUT_<t> of the six configurable types (0 when missing). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The connectivity attributes, then NUM_IN and NUM_OUT when not 0 and, for a
        user-defined block, the user counts above 0 (U_IN_0, U_OUT_0, U_IN_1, ...). */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The named properties, then (unless user-defined) 10 and 11 with the definition's count
        choices. */
    bool KgetPropertyData (KObjectPropertyList& list, bool allowed1, bool allowed2) override;

    /** 10 and 11 set NUM_IN / NUM_OUT, rebuild the points and mark the module modified; true.
        A count whose layout would pass the point limit is refused (false, the old count
        kept). Without a connectivity definition the count is set and nothing is rebuilt. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** Builds the input array (inputs and in-outs) and the output array anew in order,
        keeping each point that is already of the right type and behaviour at its place. False,
        with a log line and nothing changed, without a connectivity definition or when an
        array would hold more than 256 points. */
    bool KreConstructIOPointsFromDefinition() override;

    int KgetNumInputs() const noexcept { return numInputs; }
    int KgetNumOutputs() const noexcept { return numOutputs; }
    void KsetNumInputs (int count) noexcept { numInputs = count; }
    void KsetNumOutputs (int count) noexcept { numOutputs = count; }

    bool KhasUserDefinedPoints() const noexcept { return userDefinedPoints; }

    /** The user counts of a point type (0 for a type outside 0..20). */
    int KgetUserInputCount (int type) const noexcept;
    int KgetUserOutputCount (int type) const noexcept;
    void KsetUserInputCount (int type, int count) noexcept;
    void KsetUserOutputCount (int type, int count) noexcept;

protected:
    /** Set by the initialisation of the user-defined blocks, before anything is read. */
    void KsetUserDefinedPoints (bool userDefined) noexcept { userDefinedPoints = userDefined; }

private:
    struct Placement;

    void kplacePoint (Placement& placement, int type, int behaviour, const juce::String& baseLabel, int groupType, int groupIndex);
    bool kcountPoints (const KConnectivityObjectDefinition& definition, juce::int64& inputs, juce::int64& outputs) const;
    int krepeatCount (int group) const noexcept;

    int numInputs = 0;
    int numOutputs = 0;
    std::array<int, K_NUM_IO_POINT_TYPES> userInputCounts {};
    std::array<int, K_NUM_IO_POINT_TYPES> userOutputCounts {};
    bool userDefinedPoints = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KModuleConnectivityComponent)
};
