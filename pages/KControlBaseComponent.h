#pragma once

#include "model/KDragableComponent.h"
#include "model/modules/KModuleComponentListener.h"
#include "pages/KDeviceReferenceMaps.h"

#include <functional>
#include <memory>
#include <set>

class KDSPParameterID;
class KParameterDefinition;

/** The base of the control-page controls (dials, buttons, meters ...), as far as the
    containers that hold control pages use it: the parameter kind, the owned list of DSP
    parameter identifiers (the first is the primary one) with the set of their packed
    addresses, the device the control addresses, its own limits and action value narrowed by the
    bound parameter definition (what the control-logic IO modules read when they take their
    ranges from a control), USE_AUX and ONLINE_DISABLE, the identifier setters that re-number
    and re-target a control, the binding to a schematic module in offline edit mode, and the
    COMPONENT element of the fields it holds with its identifiers as child elements. The
    proxies, the value road, the properties, the web entries and the control fields not listed
    here belong to the control-page subsystem and are not here yet: remapping to a device
    changes nothing, re-binding finds no shared control data, a read request sends nothing and
    a module's value update is not taken. Message thread. */
class KControlBaseComponent : public KDragableComponent,
                              public KComponentDestroyedListener,
                              public KModuleComponentListener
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

    /** Leaves the attached module (its listener lists no longer hold the control), then
        deletes the identifiers. */
    ~KControlBaseComponent() override;

    /** The dragable part's clone, then, into a clone that is a control: the parameter kind,
        ONLINE_DISABLE, SHOW_UNIT, MAX, MIN, STEP, VALUE, CTRL_DESC, NON_CONTROLLABLE,
        NET_DELAY, TO_ALL_DEVICES with the device and type lists, USE_AUX, ALWAYS_ONLINE and a
        copy of every identifier, of the
        class the kind names, with its key refreshed and its packed address in the clone's key
        set. Another class: "KControlBaseComponent::KobjectClone: Invalid object type!"; a kind
        outside 1 to 5: "KControlBaseComponent::KobjectClone: Invalid Control Type", the
        identifiers copied so far stay. Neither the module binding nor the device is copied. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    // --- XML form ---

    /** "\n<COMPONENT", the component chain's attributes and ">", the element of every
        identifier in list order (only the first with TO_ALL_DEVICES), the control's further
        child elements, "\n</COMPONENT>".
        False at the first failed write; what was written stays. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The component chain's attributes, then the kind flag (THIRD_PARTY, GENERIC, LUA_DRIVER
        or GALLENTA for kinds 2 to 5, nothing for 1), SHOW_UNIT "FALSE" when off, MAX, MIN,
        STEP and VALUE when set, CTRL_DESC (escaped) when not empty, NON_CONTROLLABLE,
        ONLINE_DISABLE, USE_AUX and ALWAYS_ONLINE when true, NET_DELAY when not -1, then with
        TO_ALL_DEVICES the flag and the device and type lists (each entry after a blank, up to
        the shorter list). */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The component chain's attributes, then the kind (2 for THIRD_PARTY or 3RD_PARTY "TRUE",
        else 3, 4, 5 for GENERIC, LUA_DRIVER, GALLENTA "TRUE", else 1), SHOW_UNIT (off only
        for "FALSE" exactly), the limits, the action value and NET_DELAY (their unset values
        when absent; a present text is read up to its first character that cannot continue the
        number, so one that is no number reads 0), CTRL_DESC and the flags ("TRUE" exactly).
        With TO_ALL_DEVICES the two lists are split at every blank, tab, CR and LF (two in a
        row give an empty piece, which reads 0) and each position present in both is appended.
        An element with a non-empty MOD_DEF_NAME carries a vendor
        identifier of an older file on itself: it is read and appended; when it cannot be
        read, a level-1 line and false. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The attributes, then the identifier children in the order of their tags, DSP_CONTROL,
        THIRD_PARTY_CONTROL, 3RD_PARTY_CONTROL, GENERIC_CONTROL, GALLENTA_CONTROL (each of the
        class its tag names, whatever the kind), each appended with its key refreshed and its
        packed address in the key set (a generic identifier without description takes
        CTRL_DESC, and one of a generic protocol, 2000000 to 3999999, the value table its
        messages name; with TO_ALL_DEVICES and a device list a DSP_CONTROL is expanded to every
        device instead, so the last one read stays); then the control's further child elements. A child
        that cannot be read: its tag's level-1 line and false, the identifiers read before it
        stay. */
    bool KloadXML (const juce::XmlElement& element) override;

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
        A control with TO_ALL_DEVICES instead takes its device list from the all-devices
        table (see kremapToAllDevices). */
    virtual void KremapDeviceIDs (const KDeviceIDMap& deviceIDs, const KDeviceIDMap& allDeviceIDs,
                                  const KGenericProtocolDataMap& protocolData, const KDSPTypeMap& dspTypes);

    // --- identifier setters (no proxy is touched; callers re-target afterwards) ---

    /** Kind 1 only: every vendor identifier takes the DSP type (marked for a new target path
        when it differs) and has its key refreshed. */
    virtual void KsetDSPType (int type);

    /** Every identifier's device permanent ID. */
    virtual void KsetDSPParameterDevicePermID (juce::uint16 permID);

    /** Every identifier's module ID, key refreshed. */
    virtual void KsetDSPParameterModuleID (juce::uint16 moduleID);

    /** The channel (aux) of the control's single identifier, key refreshed. A control with
        several identifiers is logged ("Cannot setup Channel ID for multiple DSP paremeter",
        "... Aux ID ...") and left as it is; one without identifiers is left as it is. */
    void KsetDSPParameterChannelID (juce::uint8 channel);
    void KsetDSPParameterAuxID (juce::uint8 aux);

    /** Every Gallenta identifier whose OFFSET differs takes the offset and rebuilds its path. */
    void KsetGallentaParameterOffset (int offset);

    /** When the primary identifier is generic and the table has an entry for its device
        permanent ID, its PROTOCOL (the object ID of the device it addresses) becomes that
        entry. */
    void KremapGenericParameterDevice (const KGenericDeviceObjectIDMap& objectIDs);

    /** Kind 1 only: appends each vendor identifier's 64-bit device ID that the list does not
        hold yet. */
    void KcollectDeviceIDs (juce::Array<juce::uint64>& deviceIDs) const;

    /** Empties the key set and adds every identifier's recomputed packed address once. */
    void KrebuildParameterKeySet();

    /** The packed addresses of the identifiers, by which module updates are recognised. */
    const std::set<juce::uint32>& KgetParameterKeySet() const noexcept { return parameterKeys; }

    // --- offline edit mode ---

    /** Switches to offline edit mode (online mode 0) and binds the control to the module, or,
        when none is given, to the module it was last bound to. Kind 1: a different module
        replaces the bound one (the control leaves the old module's listener lists and joins
        the new one's); the same module changes nothing. Other kinds have no module to write
        to: they become offline read-only and post a change message. */
    void KattachToModule (KCompilableComponent* module);

    /** The module the control is bound to, and the one it was last bound to; null when none
        or when that module has been deleted. */
    KCompilableComponent* KgetAttachedModule() const;
    KCompilableComponent* KgetLastAttachedModule() const;

    /** 1 online (values through the DSP proxies), 0 offline edit mode. */
    int KgetOnlineMode() const noexcept { return onlineMode; }

    /** Set in offline edit mode for kinds without a module. */
    bool KisOfflineReadOnly() const noexcept { return offlineReadOnly; }

    /** Asks the device for the control's value through its first DSP proxy; this base holds
        no proxies, so nothing is sent. */
    virtual void KrequestDSPRead();

    /** The attached or last attached module is gone: forget it. */
    void KcomponentDestroyed (KComponent* component) override;

    /** A value of the attached module changed; the offline value road is not here yet. */
    void KcurrentValueUpdatedHandler (juce::uint32 key, bool all) override;

    // --- fields ---

    /** The 64-bit ID of the device the control addresses. */
    void KsetControlDeviceID (juce::uint64 deviceID) noexcept { controlDeviceID = deviceID; }
    juce::uint64 KgetControlDeviceID() const noexcept { return controlDeviceID; }

    /** 1 after construction; see KParameterKind. */
    int KgetParameterKind() const noexcept { return parameterKind; }
    void KsetParameterKind (int kind) noexcept { parameterKind = kind; }
    bool KisLuaDriverParameter() const noexcept { return parameterKind == kLuaDriverParameter; }

    /** USE_AUX: a multi-channel copy is numbered by channel and aux rather than by channel. */
    bool KisUseAux() const noexcept { return useAux; }
    void KsetUseAux (bool flag) noexcept { useAux = flag; }

    /** ONLINE_DISABLE: online the control is shown but cannot be operated. */
    bool KisOnlineDisable() const noexcept { return onlineDisable; }
    void KsetOnlineDisable (bool flag) noexcept { onlineDisable = flag; }

    /** SHOW_UNIT (true after construction): the value text carries the unit. */
    bool KisShowUnit() const noexcept { return showUnit; }
    void KsetShowUnit (bool flag) noexcept { showUnit = flag; }

    /** CTRL_DESC: the user's own description of the control. */
    const juce::String& KgetControlDescription() const noexcept { return controlDescription; }
    void KsetControlDescription (const juce::String& text) { controlDescription = text; }

    /** NON_CONTROLLABLE: the control shows its value but does not let the user change it. */
    bool KisNonControllable() const noexcept { return nonControllable; }
    void KsetNonControllable (bool flag) noexcept { nonControllable = flag; }

    /** ALWAYS_ONLINE: the control's online state does not depend on its proxies. */
    bool KisAlwaysOnline() const noexcept { return alwaysOnline; }
    void KsetAlwaysOnline (bool flag) noexcept { alwaysOnline = flag; }

    /** NET_DELAY: the least time in milliseconds between two writes of the control's value;
        -1 (after construction) for none. */
    juce::int32 KgetNetworkDelay() const noexcept { return networkDelay; }
    void KsetNetworkDelay (juce::int32 milliseconds) noexcept { networkDelay = milliseconds; }

    /** TO_ALL_DEVICES: the control's one parameter is addressed on every device of its device
        list (ALL_DEVICE_ID), each with its DSP type (ALL_DSP_TYPE). */
    bool KisToAllDevices() const noexcept { return toAllDevices; }
    void KsetToAllDevices (bool flag) noexcept { toAllDevices = flag; }
    const juce::Array<juce::uint64>& KgetAllDeviceIDs() const noexcept { return allDeviceIDs; }
    const juce::Array<int>& KgetAllDSPTypes() const noexcept { return allDSPTypes; }
    void KsetAllDevices (const juce::Array<juce::uint64>& deviceIDs, const juce::Array<int>& dspTypes)
    {
        allDeviceIDs = deviceIDs;
        allDSPTypes = dspTypes;
    }

    /** With TO_ALL_DEVICES, a template and a non-empty device list: the control leaves its
        module and forgets the one it was last bound to, and its identifiers become one vendor
        copy of the template per listed device, with that device's ID and DSP type (0 past the
        end of the type list); a module named "CPU____0" on a device of type 1 becomes
        "PEMCPU_0" and "PEMCPU_0" on another type "CPU____0". Otherwise nothing. */
    void KexpandToAllDevices (const KDSPParameterID* templateID);

    /** The control's own limits and action value (MAX, MIN, STEP, VALUE); unset they are
        2147483647, -2147483647, 2147483647 and -1. */
    static constexpr juce::int32 kUnsetMaximum = 2147483647;
    static constexpr juce::int32 kUnsetMinimum = -2147483647;
    static constexpr juce::int32 kUnsetStep = 2147483647;
    static constexpr juce::int32 kUnsetValue = -1;
    static constexpr juce::int32 kNoNetworkDelay = -1;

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

protected:
    /** An integer attribute of a control element: the leading integer of its text (0 when
        it does not begin with a number), or absent when the element lacks it. */
    static juce::int32 kreadLeadingInteger (const juce::XmlElement& element, const char* name, juce::int32 absent);

    /** Child elements that a control class writes after the identifiers; none here. */
    virtual bool ksaveControlChildElements (juce::OutputStream& stream);

    /** Reads the child elements that ksaveControlChildElements writes; true here. */
    virtual bool kloadControlChildElements (const juce::XmlElement& element);

private:
    /** Reads every child of the tag as an identifier made by make and appends it; on the
        first that cannot be read, logs failure and answers false. */
    bool kloadParameterIDChildren (const juce::XmlElement& element, const char* tagName,
                                   const std::function<std::unique_ptr<KDSPParameterID>()>& make, const char* failure);

    /** Refreshes the identifier's key, appends it and puts its packed address in the key set. */
    void kaddLoadedParameterID (std::unique_ptr<KDSPParameterID> identifier);

    /** Applies the setter to the single identifier and refreshes its key; with several
        identifiers logs the refusal and changes nothing. */
    void ksetSingleParameter (const std::function<void (KDSPParameterID&)>& set, const char* refusal);

    /** The remap of a control on every device of a list: the lists rebuilt from the
        all-devices table (types from the type table, 0 when absent); with devices, every
        identifier takes the first and a generic one its protocol data, and a vendor primary
        identifier is expanded to all of them. */
    void kremapToAllDevices (const KDeviceIDMap& allDevices, const KGenericProtocolDataMap& protocolData, const KDSPTypeMap& dspTypes);

    /** Leaves the attached module's listener lists; the last attached module is kept. */
    void kleaveAttachedModule();

    /** A new identifier of the class the kind names, or null for a kind outside 1 to 5. */
    static std::unique_ptr<KDSPParameterID> kcreateParameterID (int kind);

    juce::uint64 controlDeviceID = 0;
    int parameterKind = kVendorParameter;
    int onlineMode = 1;
    bool offlineReadOnly = false;
    bool useAux = false;
    bool onlineDisable = false;
    bool showUnit = true;
    juce::String controlDescription;
    bool nonControllable = false;
    bool alwaysOnline = false;
    juce::int32 networkDelay = kNoNetworkDelay;
    bool toAllDevices = false;
    juce::Array<juce::uint64> allDeviceIDs;
    juce::Array<int> allDSPTypes;
    juce::int32 maximum = kUnsetMaximum;
    juce::int32 minimum = kUnsetMinimum;
    juce::int32 step = kUnsetStep;
    juce::int32 actionValue = kUnsetValue;
    juce::OwnedArray<KDSPParameterID> parameterIDs;
    const KParameterDefinition* parameterDefinition = nullptr;
    bool thirdPartyMapping = false;
    bool genericMapping = false;
    std::set<juce::uint32> parameterKeys;

    // Weak, so that a module deleted while the control is not listening leaves no dangling
    // pointer behind.
    juce::WeakReference<KComponent> attachedModule;
    juce::WeakReference<KComponent> lastAttachedModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlBaseComponent)
};
