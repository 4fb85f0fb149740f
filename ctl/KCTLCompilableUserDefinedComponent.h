#pragma once

#include "ctl/KCTLCompilableComponent.h"

/** The base of the Lua block (ULUA): the user sets its numbers of logic, numeric and
    byte-stream inputs and outputs, which it saves and loads per point type (U_IN_<t>,
    U_OUT_<t>) and offers to the inspector as properties 193 to 198. */
class KCTLCompilableUserDefinedComponent : public KCTLCompilableComponent
{
public:
    /** The inspector's properties of the six counts, in this order. */
    static constexpr int kFirstCountProperty = 193;
    static constexpr int kLastCountProperty = 198;

    KCTLCompilableUserDefinedComponent();
    ~KCTLCompilableUserDefinedComponent() override;

    /** The block initialisation, then the points counted per type by the user. */
    void KobjectInitialize() override;

    /** The module properties, then 193 logic inputs, 194 logic outputs, 195 numeric inputs,
        196 numeric outputs, 197 byte-stream inputs, 198 byte-stream outputs, each shown as
        the count plus 1; editable when both flags are set and the block is editable. */
    bool KgetPropertyData (KObjectPropertyList& list, bool allowed1, bool allowed2) override;

    /** 193 to 198 set the count to the value minus 1: false when it does not change, or
        when the points cannot be built for it (the old count stays); otherwise the points
        are rebuilt and the block is marked modified up the parent chain (true). Other
        properties go to the module. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLCompilableUserDefinedComponent)
};
