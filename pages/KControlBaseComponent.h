#pragma once

#include "model/KDragableComponent.h"
#include "pages/KDeviceReferenceMaps.h"

#include <memory>

class KDSPParameterID;
class KParameterDefinition;

/** The base of the control-page controls (dials, buttons, meters ...), as far as the
    containers that hold control pages use it: the parameter kind, the owned list of DSP
    parameter identifiers (the first is the primary one), the device the control addresses,
    its own limits and action value narrowed by the bound parameter definition (what the
    control-logic IO modules read when they take their ranges from a control), the
    re-targeting of the identifiers through a device's tables and the re-binding when a page is
    loaded for a device. The proxies, the value road, the XML form, the properties and the web
    entries belong to the control-page subsystem and are not here yet: remapping to a device
    changes nothing and re-binding finds no shared control data. Message thread. */
class KControlBaseComponent : public KDragableComponent
{
public:
    /** What the identifiers of the control address. */
    enum KParameterKind : int
    {
        kVendorParameter = 1,       ///< KDSPKelvanParameterID
        k3rdPartyParameter = 2,     ///< KDSP3rdPartyParameterID
        kGenericParameter = 3,      ///< KDSPGenericParameterID of a generic-protocol device
        kLuaDriverParameter = 4,    ///< KDSPGenericParameterID of a Lua-driver device
        kGallentaParameter = 5      ///< KDSPGallentaParameterID
    };

    KControlBaseComponent();

    /** Deletes the identifiers. */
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

    /** Re-targets the identifiers after the project's devices were mapped to found devices:
        each identifier with a device permanent ID takes the 64-bit device ID that the device
        table gives for it (0 when the table has none), and a generic identifier whose
        permanent ID has generic-protocol data takes a copy of it. Identifiers without a
        permanent ID (0) stay as they are, and so do those of 0xFFFE and 0xFFFF (the
        project's controller and scheduler device), whose project lookup is not built yet.
        The all-devices table and the DSP types serve controls that address every device of
        a list, which this base does not hold. */
    virtual void KremapDeviceIDs (const KDeviceIDMap& deviceIDs, const KDeviceIDMap& allDeviceIDs,
                                  const KGenericProtocolDataMap& protocolData, const KDSPTypeMap& dspTypes);

    /** The 64-bit ID of the device the control addresses. */
    void KsetControlDeviceID (juce::uint64 deviceID) noexcept { controlDeviceID = deviceID; }
    juce::uint64 KgetControlDeviceID() const noexcept { return controlDeviceID; }

    /** 1 after construction; see KParameterKind. */
    int KgetParameterKind() const noexcept { return parameterKind; }
    void KsetParameterKind (int kind) noexcept { parameterKind = kind; }
    bool KisLuaDriverParameter() const noexcept { return parameterKind == kLuaDriverParameter; }

    /** The control's own limits and action value (MAX, MIN, STEP, VALUE); unset they are
        2147483647, -2147483647, 2147483647 and -1. */
    static constexpr juce::int32 kUnsetMaximum = 2147483647;
    static constexpr juce::int32 kUnsetMinimum = -2147483647;
    static constexpr juce::int32 kUnsetStep = 2147483647;
    static constexpr juce::int32 kUnsetValue = -1;

    void KsetMaximum (juce::int32 value) noexcept { maximum = value; }
    void KsetMinimum (juce::int32 value) noexcept { minimum = value; }
    void KsetStep (juce::int32 value) noexcept { step = value; }
    void KsetActionValue (juce::int32 value) noexcept { actionValue = value; }
    juce::int32 KgetActionValue() const noexcept { return actionValue; }

    juce::int32 KgetMaximum() const noexcept { return maximum; }
    juce::int32 KgetMinimum() const noexcept { return minimum; }
    juce::int32 KgetStep() const noexcept { return step; }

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

    /** The definition of the control's primary parameter, owned by the definition library;
        null when none is bound. */
    void KsetParameterDefinition (const KParameterDefinition* definition) noexcept { parameterDefinition = definition; }
    const KParameterDefinition* KgetParameterDefinition() const noexcept { return parameterDefinition; }

    /** The two value mappings of a control: its value is mapped onto MIN..MAX through a
        3rd-party or through a generic-protocol parameter rather than taken raw. */
    void KsetValueMappings (bool thirdParty, bool generic) noexcept { thirdPartyMapping = thirdParty; genericMapping = generic; }
    bool KmapsThroughThirdPartyParameter() const noexcept { return thirdPartyMapping; }
    bool KmapsThroughGenericParameter() const noexcept { return genericMapping; }

    /** One identifier of the list, or null outside it. */
    KDSPParameterID* KgetDSPParameterID (int index) const noexcept { return parameterIDs[index]; }

    /** The primary identifier, or null when the control has none. */
    KDSPParameterID* KgetFirstDSPParameterID() const noexcept { return parameterIDs.getFirst(); }

    /** Appends an identifier as it is (the control owns it from now on); null is ignored.
        The caller gives an identifier of the class that the parameter kind names. */
    void KappendDSPParameterID (std::unique_ptr<KDSPParameterID> identifier);

private:
    juce::uint64 controlDeviceID = 0;
    int parameterKind = kVendorParameter;
    juce::int32 maximum = kUnsetMaximum;
    juce::int32 minimum = kUnsetMinimum;
    juce::int32 step = kUnsetStep;
    juce::int32 actionValue = kUnsetValue;
    juce::OwnedArray<KDSPParameterID> parameterIDs;
    const KParameterDefinition* parameterDefinition = nullptr;
    bool thirdPartyMapping = false;
    bool genericMapping = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlBaseComponent)
};
