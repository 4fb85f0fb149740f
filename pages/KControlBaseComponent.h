#pragma once

#include "model/KDragableComponent.h"

class KParameterDefinition;

/** The base of the control-page controls (dials, buttons, meters ...), as far as the
    containers that load control pages use it: the device the control addresses and its
    re-binding when a page is loaded for a device. The controls' parameters, proxies, drawing
    and web entries belong to the control-page subsystem and are not here yet: this base has
    no parameter identifiers, so remapping changes nothing and re-binding finds no shared
    control data. Of the limits it has what the control-logic IO modules read when they take
    their ranges from a control. Message thread. */
class KControlBaseComponent : public KDragableComponent
{
public:
    KControlBaseComponent();
    ~KControlBaseComponent() override;

    /** Number of DSP parameter identifiers the control is bound to. */
    virtual int KgetNumParameterIDs() const;

    /** The device physical ID of one parameter identifier; 0 outside the list. */
    virtual juce::uint64 KgetParameterDeviceID (int index) const;

    /** Re-targets the control's parameters to another device. */
    virtual void KremapToNewDevice (juce::uint64 deviceID, int reserved);

    /** Re-binds the first parameter for the device from the shared control data; false when
        that data does not know the parameter. */
    virtual bool KrebindFromControlData (juce::uint64 deviceID);

    /** The 64-bit ID of the device the control addresses. */
    void KsetControlDeviceID (juce::uint64 deviceID) noexcept { controlDeviceID = deviceID; }
    juce::uint64 KgetControlDeviceID() const noexcept { return controlDeviceID; }

    // --- limits ---

    /** The "unset" values of MAX and STEP, and of MIN. */
    static constexpr int kUnsetLimit = 2147483647;
    static constexpr int kUnsetMinimum = -2147483647;

    /** The control's range: the bound parameter definition's D_MAX / D_MIN when one is bound,
        else the control's own MAX / MIN. */
    virtual int KgetMaximumValue() const;
    virtual int KgetMinimumValue() const;

    /** The control's own limits narrowed by the bound definition: the smaller maximum, the
        larger minimum, and the definition's step unless the control's own step is set and
        larger. Without a definition the control's own. */
    int KgetEffectiveMaximum() const;
    int KgetEffectiveMinimum() const;
    int KgetEffectiveStep() const;

    /** A raw value in display units: the bound definition's scaled value; 0.0 without one. */
    virtual double KgetDisplayValueOf (int raw) const;

    void KsetMaximum (int value) noexcept { maximum = value; }
    void KsetMinimum (int value) noexcept { minimum = value; }
    void KsetStep (int value) noexcept { step = value; }
    int KgetMaximum() const noexcept { return maximum; }
    int KgetMinimum() const noexcept { return minimum; }
    int KgetStep() const noexcept { return step; }

    /** The definition of the control's primary parameter, owned by the definition library;
        null when none is bound. */
    void KsetParameterDefinition (const KParameterDefinition* definition) noexcept { parameterDefinition = definition; }
    const KParameterDefinition* KgetParameterDefinition() const noexcept { return parameterDefinition; }

    /** The two value mappings of a control: its value is mapped onto MIN..MAX through a
        3rd-party or through a generic-protocol parameter rather than taken raw. */
    void KsetValueMappings (bool thirdParty, bool generic) noexcept { thirdPartyMapping = thirdParty; genericMapping = generic; }
    bool KmapsThroughThirdPartyParameter() const noexcept { return thirdPartyMapping; }
    bool KmapsThroughGenericParameter() const noexcept { return genericMapping; }

private:
    juce::uint64 controlDeviceID = 0;
    int maximum = kUnsetLimit;
    int minimum = kUnsetMinimum;
    int step = kUnsetLimit;
    const KParameterDefinition* parameterDefinition = nullptr;
    bool thirdPartyMapping = false;
    bool genericMapping = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlBaseComponent)
};
