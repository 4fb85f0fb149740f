#pragma once

#include "foundation/KListenerList.h"
#include "model/KDragableComponent.h"
#include "model/modules/KModuleComponentListener.h"
#include "pages/KControlComponentListener.h"
#include "pages/KDeviceReferenceMaps.h"
#include "proxies/KDSPProxyReference.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

class KDeviceGenericParameterID;
class KDSP3rdPartyParameterID;
class KDSPGenericParameterID;
class KDSPParameterID;
class KDSPModuleComponent;
class KDSPProxy;
class KParameterDefinition;
class KProjectContainer;

/** The base of the control-page controls (dials, buttons, meters ...): the parameter kind,
    the owned list of DSP parameter identifiers (the first is the primary one) with the set of
    their packed addresses, the bound parameter definition or identifier view, the control's
    own limits narrowed by the definition, the current value with its raw, scaled, display and
    text forms, the DSP proxies of online mode with the online state derived from them, the
    schematic module of offline edit mode, the re-targeting of identifiers to devices, the
    mirroring of written values into linked channels, the listeners (widget views), and the
    COMPONENT element of the fields it holds with its identifiers as child elements.

    The control holds one use count of every proxy in its list and gives each back when it
    releases them (also when it is destroyed). It holds them through references that learn
    when a proxy is deleted first (the DSP proxy manager, deleted at shutdown before the
    project, its pages, undo stacks and panels, deletes every proxy): a gone proxy is passed
    over and nothing of it is touched again. Proxy changes reach it through the framework's
    asynchronous change messages; a module's value changes through the module's listener list.
    Each path logs and ignores updates that arrive while the control is in the other mode.
    Message thread. */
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

    /** Gives back its proxies, leaves the attached module (its listener lists no longer hold
        the control), then deletes the identifiers. The control's own listeners are not told. */
    ~KControlBaseComponent() override;

    /** Online mode, enabled, current value the integer -1 and raw value -1; then the
        dragable part's defaults, a size of 60 by 40 and the option bits 0xD8. */
    void KobjectInitialize() override;

    /** The dragable part's clone, then, into a clone that is a control: the parameter kind,
        ONLINE_DISABLE, SHOW_UNIT, MAX, MIN, STEP, VALUE, CTRL_DESC, NON_CONTROLLABLE,
        NET_DELAY, TO_ALL_DEVICES with the device and type lists, USE_AUX, ALWAYS_ONLINE, the
        subscribable, offline read-only and always-send flags, the current value, the
        description, and a copy of every identifier, of the
        class the kind names, with its key refreshed and its packed address in the clone's key
        set. Another class: "KControlBaseComponent::KobjectClone: Invalid object type!"; a kind
        outside 1 to 5: "KControlBaseComponent::KobjectClone: Invalid Control Type", the
        identifiers copied so far stay. The first copy binds the clone's definition, which sets
        its current value afresh. Neither the module binding, the proxies, the listeners, the
        derived value forms nor the channel-link context are copied. */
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
        the shorter list); with the device-export flag (b) the device-export attributes. */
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
        stay. The first identifier read (the older one on the element included) binds the
        definition; at the end the proxies are fetched (kremapAllDSPProxy), whose result is the
        read's. */
    bool KloadXML (const juce::XmlElement& element) override;

    // --- Property set ---

    /** The component chain's properties, then those of the parameter kind: kind 2 (3rd-party
        first identifier) 144, 145, 138, 139, 140, 141, 142 (only with TCP) and 143 with the
        usual read-only flag; kinds 3 (inside a project) and 4 with one generic identifier their
        decimals, unit, description, flags and device name (kind 3's editable only for a super
        user), with several the decimals, unit and the control list; kind 1 inside a project
        its module type and parameter, then for a preset button the device, module, channel
        and aux, for every other control the control list; then, for every kind, 95, 23, 24
        and 25 (the effective limits as display texts) with the range flag, which NON_EDITABLE
        does not touch. False only when the chain's part is. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The chain's properties first; then the limits (a decimal text, a maximum not above the
        minimum or a minimum not below the maximum refused with its message), the step, the
        unit switch, the network delay, the non-controllable flag, the description, the 3rd-party
        or generic identifier's IP (a text that is no non-zero IPv4 address refused with message
        53), periodic read, decimals (0 to 4) and unit, the 3rd-party port (1 to 65535, else
        message 143), protocol and connection, the Lua driver's object name, and the removal of
        one identifier through the control list. True only when a stored value changed; the control is then
        marked modified upward. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** Number of DSP parameter identifiers the control is bound to. */
    virtual int KgetNumParameterIDs() const;

    /** The device physical ID of one parameter identifier; 0 outside the list. */
    virtual juce::uint64 KgetParameterDeviceID (int index) const;

    /** Switches to online mode on the device: leaves the module, gives every identifier the
        device (a generic one also a copy of the data, when given), fetches the proxies, then
        tells the listeners the online state. */
    virtual void KremapToNewDevice (juce::uint64 deviceID, const KDeviceGenericParameterID* data);

    /** Re-binds the channel-link context of the primary parameter for the device from the
        processor control data (KsetChannelLinkFromParameter); false when that data does not
        know the parameter. */
    virtual bool KrebindFromControlData (juce::uint64 deviceID);

    /** Re-targets the identifiers after the project's devices were mapped to found devices:
        each identifier with a device permanent ID takes the 64-bit device ID that the device
        table gives for it (0 when the table has none), and a generic identifier whose
        permanent ID has generic-protocol data takes a copy of it. 0xFFFE and 0xFFFF stand for
        the enclosing project's controller and scheduler processor, whose component ID is
        looked up in the table (0 when the project has none); without a project the identifier
        is left as it is. Identifiers without a permanent ID (0) stay as they are. A control
        with TO_ALL_DEVICES instead takes its device list from the all-devices table (see
        kremapToAllDevices). */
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

    /** Every Gallenta identifier takes the handle (a changed one rebuilds its path). */
    void KsetGallentaParameterHandle (const juce::String& handle);

    /** When the primary identifier is generic: the kind becomes 4 (Lua driver) and its
        PROTOCOL the number. Answers that identifier, or null. */
    KDSPGenericParameterID* KsetLuaDriverProtocol (juce::uint32 protocol);

    /** Kind 1 only: every vendor identifier of DSP type 1 takes the permanent and device ID. */
    void KsetPathParameterDevice (juce::uint16 permID, juce::uint64 deviceID);

    /** Kind 4 with a generic primary identifier: DSP_MAX follows MAX unless MAX lies below
        DSP_MIN, then DSP_MIN follows MIN unless MIN lies above the new DSP_MAX; a change marks
        the control modified upward. */
    void KsyncLuaDriverRange();

    /** Kind 2 answers false and leaves the identifier alone. Otherwise the identifier leaves
        the list and its address the key set, and it is deleted (also when it was not in the
        list); the control is marked modified upward; true. */
    bool KremoveDSPParameterID (KDSPParameterID* identifier);

    /** Releases the proxies, leaves the module and forgets the last one, deletes every
        identifier and empties the key set; not marked modified. */
    void KdeleteAllDSPParameterIDs();

    /** Clears the control ("Clear Control"): KdeleteAllDSPParameterIDs, then TO_ALL_DEVICES
        off with both of its lists emptied, and the control marked modified upward. The bound
        definition stays. Always true. */
    bool KremoveAllDSPParameterIDs();

    /** Whether the two controls drive the same parameter: true when either has no primary
        identifier, else whether the primary identifiers have the same module definition and
        module parameter. */
    bool KisSameDSPParameter (const KControlBaseComponent& other) const;

    /** Binds a control made without parameter to a Lua-driver parameter named "Default":
        kind 4, the identifier appended with its packed address in the key set and bound, and
        its device range following the control's limits (KsyncLuaDriverRange). */
    void KaddDefaultGenericParameter();

    /** Kind 1 with a vendor primary identifier: its DSP_TYPE (0 DSP path, 1 control path, 2
        third path); 2 otherwise. */
    int KgetDSPType() const;

    /** Kind 1 in offline edit mode with an attached module: the project enclosing the module;
        null otherwise. */
    KProjectContainer* KgetModuleProjectContainer() const;

    // --- parameter texts and preset membership (none of them logs) ---

    /** A readable description of the bound parameter, "Unknown" (localised text 60) when it
        has none: kind 2 the identifier's name; in a project, kind 1 the device, module and
        "Ch: c Aux: a - parameter" on three lines (channel and aux counted from 1), kind 5 the
        device and "module - parameter", kinds 3 and 4 the device (or "Unknown" for permanent
        ID 0) and the identifier's name. */
    void KgetParameterDescriptionText (juce::String& text);

    /** Kind 1 in offline edit mode with an attached module: whether the module's preset
        (below 200, slot filled) holds the packed address of one of the identifiers. */
    bool KisParameterInPreset (juce::uint16 presetID) const;

    /** Kind 1 with a bound definition that does not carry NO_PRESET. */
    bool KcanStoreInPreset() const;

    /** Kind 1 with a bound DSP parameter definition whose THIRD_TYPE is set. */
    bool KisThirdPartyType() const;

    /** Kind 1 in offline edit mode with an attached DSP module and exactly one identifier:
        whether the module's 3rd-party control list has an entry under its packed address, and
        that entry's name (empty and false in every other case). */
    bool KhasThirdPartyControlName() const;
    bool KgetThirdPartyControlName (juce::String& name) const;

    /** Kind 1 with exactly one identifier and an attached DSP module: asks the module (and
        through it the device and project) to remove the entry under its packed address;
        whether it was removed. */
    bool KremoveThirdPartyControlName();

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

    /** Switches to offline edit mode: releases the proxies, online mode 0, KbindToModule
        (module or, when none is given, the one it was last bound to), takes the module's value
        (KcurrentValueUpdatedHandler (0, force)) and tells the listeners it is operable. */
    void KattachToModule (KCompilableComponent* module);

    /** Kind 1: a different module replaces the bound one (the control leaves the old module's
        listener lists and joins the new one's); the same module, or none without one to
        remember, changes nothing. Other kinds have no module to write to: they become
        offline read-only and post a change message. */
    virtual void KbindToModule (KCompilableComponent* module);

    /** Kind 1: leaves the attached module (the last attached one is remembered). Other kinds:
        offline read-only ends, with a change message. */
    virtual void KunbindFromModule();

    /** The module the control is bound to, and the one it was last bound to; null when none
        or when that module has been deleted. */
    KCompilableComponent* KgetAttachedModule() const;
    KCompilableComponent* KgetLastAttachedModule() const;

    /** 1 online (values through the DSP proxies), 0 offline edit mode. */
    int KgetOnlineMode() const noexcept { return onlineMode; }

    /** Set in offline edit mode for kinds without a module. */
    bool KisOfflineReadOnly() const noexcept { return offlineReadOnly; }

    /** Asks the device for the control's value through its first DSP proxy: kind 2 when its
        identifier has READ_ENABLE, kinds 3 and 4 when theirs has a read message, the others
        when the proxy is online. */
    virtual void KrequestDSPRead();

    /** The attached or last attached module is gone: forget it. */
    void KcomponentDestroyed (KComponent* component) override;

    /** A value of the attached module changed. Online it is logged and ignored. Kinds other
        than 1 take the integer 0. Kind 1, when the key is in the key set or force is set,
        takes the module's current value under the primary address (logged when there is
        none). */
    void KcurrentValueUpdatedHandler (juce::uint32 key, bool force) override;

    // --- online mode: proxies ---

    /** Gives back every proxy of the list (listeners removed, use count lowered) and empties
        it. */
    virtual void KreleaseAllDSPProxy();

    /** Rebuilds the proxy list from the identifiers on their own devices and derives the
        online state; false (with the proxies so far kept) when an identifier is empty or has
        no proxy. */
    virtual bool kremapAllDSPProxy();

    /** The same, after giving every identifier the device (and a generic one the data). */
    virtual bool kremapAllDSPProxyToNewDevice (juce::uint64 deviceID, const KDeviceGenericParameterID* data);

    /** Takes the first proxy's state and value as if it had broadcast a change. */
    virtual void KrefreshFromDSPProxy();

    /** A proxy broadcast a change: the online state follows the proxies, then the value of
        the last proxy examined is taken under its lock. Offline it is logged and ignored. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The proxies the control holds, in identifier order, less those already deleted. */
    juce::Array<KDSPProxy*> KgetDSPProxies() const;

    /** The online state last computed from the proxies. */
    bool KisEnabled() const noexcept { return enabled; }

    /** Whether the first vendor parameter is of module type 1 (only such controls subscribe). */
    bool KisSubscribable() const noexcept { return subscribable; }

    // --- definition ---

    /** Binds the definition (kinds 1 and 5) or the identifier view (kinds 2 to 4) of the
        identifier and gives the control its initial value. The definition, or null. */
    const KParameterDefinition* kobtainDSPParameterCache (KDSPParameterID* identifier);

    /** kobtainDSPParameterCache of the primary identifier; logged without one. */
    void KupdateDSPParameterCache();

    // --- value ---

    /** The one entry of a new device or module value; an equal value changes nothing and
        tells nobody. Otherwise the derived forms follow for the kind and every listener is
        told, also when the kind has nothing bound to derive them (which stores nothing). */
    virtual void KsetCurrentValue (const juce::var& value);

    /** Re-derives the forms from the stored current value and tells every listener. */
    void KrefreshValueText();

    /** Sets only the current value from a value in display units (within the effective
        limits, or mapped onto the device range) and answers it. */
    virtual juce::var KsetValueFromDouble (double value);

    /** The raw value of a display-unit value, and the same only when it lies within the
        limits (otherwise the raw value field). */
    virtual juce::int32 KgetDSPValue (double value) const;
    virtual juce::int32 KgetDSPValueInRange (double value) const;

    /** A raw value in display units; 0.0 with nothing bound. */
    virtual double KgetDoubleValue (juce::int32 raw) const;

    /** A raw value in display units within the control's range. */
    double KgetControlDoubleValue (juce::int32 raw) const;

    /** Display texts of a raw value: the control's (mapped into its range) and the device's. */
    virtual juce::String KgetControlValueText (juce::int32 raw) const;
    virtual juce::String KgetDSPValueText (juce::int32 raw) const;

    /** The value text, with the unit when SHOW_UNIT is set. */
    virtual juce::String KgetValueText() const { return valueText; }

    /** The bound definition's value texts and the parallel value numbers; empty without one. */
    virtual const juce::StringArray& KgetValueTexts() const;
    juce::Array<int> KgetValueTextValues() const;

    const juce::var& KgetCurrentValue() const noexcept { return currentValue; }
    juce::int32 KgetRawValue() const noexcept { return rawValue; }
    double KgetScaledValue() const noexcept { return scaledValue; }
    double KgetDisplayValue() const noexcept { return displayValue; }

    /** ALWAYS_SEND: a write is sent even when the raw value did not change. */
    bool KisAlwaysSend() const noexcept { return alwaysSend; }
    void KsetAlwaysSend (bool flag) noexcept { alwaysSend = flag; }

    /** The generated parameter description. */
    const juce::String& KgetDescription() const noexcept { return description; }

    /** The dynamic names and the control's limits go with them: cloned into a control,
        cleared back to unset. */
    void KcloneDynamicDisplayNames (KBaseObject* clone) override;
    void KclearDynamicDisplayNames() override;

    // --- web panel ---

    /** The control's common properties in its web page entry: the sizable component's lines,
        numParam and, with identifiers, one array line each of devices, module names, module
        types, module IDs, channels, auxes and parameters; the definition's range text for a
        DSP parameter definition; nonControl; and the open line of uimax, uimin, uistep, unit,
        showunit and precision (no line end, for the class's properties to continue). Then
        every identifier's parameter is registered under the current page. No opening,
        identity line, closing or HTML: the classes with a web form write them around this.
        Texts are escaped as JavaScript strings. False, writing nothing, when the sizable
        component refuses (a stream or the definition missing). A plain control (of no class
        of its own) has no web form: as kskipWebEntry. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

    /** One DSP record of "webserver.conf" per identifier whose parameter is still in the map,
        in list order, naming every page that shows it; the entry is taken out, so a parameter
        is written once per compile, by the first control that holds it. NAME is XML-escaped.
        True. */
    bool KgenerateWebParameterRecords (juce::OutputStream* stream, KWebParameterPageMap& pageMap) override;

    // --- listeners ---

    void KaddControlListener (KControlComponentListener* listener) { controlListeners.Kadd (listener); }
    void KremoveControlListener (KControlComponentListener* listener) { controlListeners.Kremove (listener); }

    // --- linked channels ---

    /** Where the control's parameter sits in a processor's channel strip. */
    struct KChannelLinkContext
    {
        juce::uint64 deviceID = 0;
        juce::int32 reserved = 0;   ///< must be 0 for mirroring
        juce::int32 side = 0;       ///< 0 input, 1 output
        juce::int32 blockType = 0;
        juce::uint8 blockIndex = 0;
        juce::uint8 parameterNumber = 0;
        juce::uint8 channel = 0;
        juce::uint8 aux = 0;          ///< the band of a band parameter
        juce::uint8 graphElement = 0; ///< the graph element (0 to 2) of a band parameter
    };

    virtual void KsetChannelLinkContext (juce::uint64 deviceID, juce::int32 reserved, juce::int32 side, juce::int32 blockType,
                                         juce::uint8 blockIndex, juce::uint8 parameterNumber, juce::uint8 channel, juce::uint8 aux);
    virtual void KsetChannelLinkDevice (juce::uint64 deviceID);
    void KsetChannelLinkGraphElement (juce::uint8 element) noexcept { channelLink.graphElement = element; }
    const KChannelLinkContext& KgetChannelLinkContext() const noexcept { return channelLink; }
    juce::uint64 KgetChannelLinkDevice() const noexcept { return channelLink.deviceID; }

    /** Finds the primary identifier's block in the processor control data and stores it as
        the context for the device; whether it was found. */
    bool KsetChannelLinkFromParameter (juce::uint64 deviceID);

    /** Sends the value to the same parameter of every other channel of the own channel's
        link group that the block has, each through its proxy. */
    void KupdateLinkedChannels (const juce::var& value, bool force, juce::int32 networkDelay);
    void KsetChannelLinkIndexAndUpdate (const juce::var& value, juce::uint8 blockIndex, bool force, juce::int32 networkDelay);

    // --- fields ---

    /** The 64-bit ID of the device the control addresses (the channel-link device). */
    void KsetControlDeviceID (juce::uint64 deviceID) { KsetChannelLinkDevice (deviceID); }
    juce::uint64 KgetControlDeviceID() const noexcept { return channelLink.deviceID; }

    /** 1 after construction; see KParameterKind. */
    int KgetParameterKind() const noexcept { return parameterKind; }
    void KsetParameterKind (int kind) noexcept { parameterKind = kind; }
    bool KisLuaDriverParameter() const noexcept { return parameterKind == kLuaDriverParameter; }
    bool Kis3rdPartyParameter() const noexcept { return parameterKind == k3rdPartyParameter; }

    /** Kind 2 and 3: the identifier's PERIODIC_READ; otherwise false. */
    bool KisPeriodicRead() const;

    bool KhasDSPParameterID() const noexcept { return ! parameterIDs.isEmpty(); }

    /** The primary identifier's channel and module name; 0 and empty without one. */
    juce::uint8 KgetDSPParameterChannelID() const;
    juce::String KgetModuleDefinitionName() const;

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

    /** The control's own limits, held within the bound definition: MAX the smaller of the
        value and the definition's maximum, MIN the larger of the value and its minimum, STEP
        the definition's step for an unset value, else the larger of the two. Without a
        definition the value itself. Neither marks the control modified nor tells anybody. */
    void KsetMaximum (juce::int32 value) noexcept;
    void KsetMinimum (juce::int32 value) noexcept;
    void KsetStep (juce::int32 value) noexcept;
    /** Gives the limits still unset (kUnsetMaximum, kUnsetMinimum, kUnsetStep) the maximum,
        the minimum and a step of 1; true when at least one was unset. The detail dialogs
        call it after an identifier's range was edited; it marks nothing modified. */
    bool KfillUnsetLimits (juce::int32 newMaximum, juce::int32 newMinimum) noexcept;

    /** A control placed from a palette entry takes the style that the entry's definition
        names, as an element read without a style does ("HorizontalSlider" a horizontal
        slider), and the size of that style; a name that is no style of the control leaves it
        as made. Neither marks the control modified nor tells anybody. */
    virtual void KtakeStyleOfDefinition (const juce::String& definitionName) { juce::ignoreUnused (definitionName); }
    void KsetActionValue (juce::int32 value) noexcept { actionValue = value; }
    juce::int32 KgetActionValue() const noexcept { return actionValue; }

    juce::int32 KgetMaximum() const noexcept { return maximum; }
    juce::int32 KgetMinimum() const noexcept { return minimum; }
    juce::int32 KgetStep() const noexcept { return step; }

    /** The control's range: the bound parameter definition's D_MAX / D_MIN when one is bound,
        else the DSP_MAX / DSP_MIN of a bound 3rd-party (kind 2) or generic (kinds 3, 4)
        identifier, else the control's own MAX / MIN. */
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
    const KDSP3rdPartyParameterID* KgetThirdPartyParameterID() const noexcept { return thirdPartyID; }
    const KDSPGenericParameterID* KgetGenericParameterID() const noexcept { return genericID; }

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

    /** Kinds 1 and 5 only: appends the identifier (the control owns it from now on) with its
        packed address in the key set, binds the definition of the primary identifier and
        marks the control modified upward; true. Other kinds answer false and leave the
        identifier with the caller. */
    bool KaddDSPParameterID (std::unique_ptr<KDSPParameterID>&& identifier);

    /** Adds copies of the source control's identifiers. A control with identifiers takes
        those it has no equal of, as identifiers of its own kind's class; one without takes
        every vendor, Gallenta and generic identifier of the source, each setting the kind (a
        generic one by its PROTOCOL: 2000000 up to 4000000 kind 3, 4000000 to 5999999 kind 4,
        else the kind stays). Then the primary identifier's definition is bound (logged when
        there is none) and the control marked modified upward. A 3rd-party control takes
        nothing. True when at least one identifier was added. */
    bool KmergeDSPParameterIDs (const KControlBaseComponent& source);

    /** A subscribable control in online mode whose wanted state differs from the recorded one
        tells every vendor proxy of its list to subscribe or unsubscribe, recording the state
        after each. */
    virtual void KsetDSPSubscription (bool on);
    bool KisSubscribed() const noexcept { return subscribed; }

    // --- the value path from the views ---

    /** A value the user set. Within the effective range (open at both ends) it is first moved
        down onto the step grid from the minimum; a value equal to the raw value is dropped
        unless always-send is set. Then the raw value and the current value (mapped onto the
        device range for kinds 2 to 4) and the derived forms are stored and the current value
        delivered: online through every proxy with always-send and NET_DELAY, followed by the
        linked channels of every identifier that the processor control data holds; offline
        into the attached module's current values under every identifier's address (logged
        without a module). A step of 0 or less, or an empty control range (MAX not above MIN)
        for the map of kinds 2 to 4, keeps the value as given, with a level-2 line. Always
        true. */
    bool KupdateNetworkDSPValue (int value);

    /** A text, a double or a byte block as the current value, for the kinds that carry one
        (texts and doubles: a bound definition or a generic identifier; blocks: a bound
        definition); other kinds are logged and answer false. Delivered as an integer is,
        without linked channels. */
    bool KupdateNetworkDSPValue (const juce::String& text);
    bool KupdateNetworkDSPValue (double value);
    bool KupdateNetworkDSPValue (const juce::MemoryBlock& bytes);

    /** Builds the description of a vendor control with one identifier on a project page,
        while it is empty: the parameter's name in the project, led by "Ch n", "In n Out m"
        (USE_AUX) or "Band n" (a control expanded per output or frequency). */
    virtual void KupdateParameterDescription();

protected:
    /** An integer attribute of a control element: the leading integer of its text (0 when
        it does not begin with a number), or absent when the element lacks it. */
    static juce::int32 kreadLeadingInteger (const juce::XmlElement& element, const char* name, juce::int32 absent);

    /** The device-export attributes of a vendor or path-addressed control with a bound
        definition: D_MAX, D_MIN, D_STEP (the effective limits), UNIT, PRECISION, and for a
        definition with mapped texts MAP_STR and one STR_<v> per value of the range in steps of
        the effective step. A step of 0 or less writes no texts and a level-2 line. */
    bool ksaveDeviceExportAttributes (juce::OutputStream& stream);

    /** The limit edits 23 and 24: a decimal text turned into a raw value and checked against
        the other limit; message 145 or 146 when refused. */
    bool ksetLimitProperty (bool isMaximum, const juce::var& value);

    /** The properties of a generic or Lua-driver control: one identifier its decimals,
        unit, device name, description and flags; several the decimals, unit and control list. */
    void kofferGenericProperties (KObjectPropertyList& list, bool usualReadOnly, bool superUser);

    /** The read-only parameter properties of a vendor control inside a project; the device,
        module, channel and aux of a preset button, the control list of every other control. */
    void kofferVendorProperties (KObjectPropertyList& list);

    /** The name of the project's device with that component ID; empty for 0, without a
        project or without such a device. */
    static juce::String kgetProjectDeviceName (KProjectContainer* project, juce::uint16 permID);

    /** One entry per identifier of the kind's class: the device name, a line feed, two blanks,
        then the module with its channel and aux (vendor) or the description (generic). */
    juce::var kgetControlListEntries (KProjectContainer* project) const;

    /** Property 19: removes the identifier of the pressed row; message 63 when refused. */
    bool kremoveListedParameter (int row);

    /** Marks the control and its parents modified; true, for the edit paths that changed it. */
    bool kreportPropertyChange();

    /** The action value for the inspector: as a choice among the value texts (27) when the
        control has any, else as a text (26). */
    void kofferActionValue (KObjectPropertyList& list, bool readOnly);

    /** An edit of the action value (26 as a decimal text, 27 as one of the value texts):
        a new value in range is stored and reported; an unreadable, unknown or unchanged one
        answers false. Other numbers answer false. */
    bool ksetActionValueProperty (int propertyNumber, const juce::var& value);

    /** What a control class without a web form does on a web page: writes nothing, raises no
        counter, registers no parameter, logs a level-2 line naming the class; true, so the
        page goes on. */
    static bool kskipWebEntry (const char* className);

    /** MAX, MIN and STEP back to their unset values, past the definition's narrowing. */
    void kresetLimits() noexcept
    {
        maximum = kUnsetMaximum;
        minimum = kUnsetMinimum;
        step = kUnsetStep;
    }

    /** The online state a control starts from before any proxy reports: off. */
    void kclearOnlineState() noexcept { enabled = false; }

    /** Stores the online state and tells the control listeners, for classes that derive it
        from proxies of their own. */
    void ksetOnlineStateAndTell (bool state)
    {
        enabled = state;
        ktellOnlineState (state);
    }

    /** Child elements that a control class writes after the identifiers; none here. */
    virtual bool ksaveControlChildElements (juce::OutputStream& stream);

    /** Reads the child elements that ksaveControlChildElements writes; true here. */
    virtual bool kloadControlChildElements (const juce::XmlElement& element);

private:
    /** Reads every child of the tag as an identifier made by make and appends it; on the
        first that cannot be read, logs failure and answers false. */
    bool kloadParameterIDChildren (const juce::XmlElement& element, const char* tagName,
                                   const std::function<std::unique_ptr<KDSPParameterID>()>& make, const char* failure);

    /** The first identifier of a read binds the control's definition; later ones do not. */
    void kbindFirstLoadedParameterID (KDSPParameterID* identifier);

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

    /** Kind 1 with exactly one identifier (in offline edit mode when asked): the attached
        module when it is a DSP module, with the identifier's packed address; else null. */
    KDSPModuleComponent* kgetSingleParameterModule (bool offlineOnly, juce::uint32& key) const;

    /** Leaves the attached module's listener lists; the last attached module is kept. */
    void kleaveAttachedModule();

    /** What KreleaseAllDSPProxy and KunbindFromModule of this class do (the destructor
        releases through the first, not the overrides). */
    void kreleaseProxies();
    void kunbindModule();

    /** The proxy fetch of both remaps; toNewDevice picks the device and the log texts. */
    bool kremapProxies (bool toNewDevice, juce::uint64 deviceID, const KDeviceGenericParameterID* data);

    /** Delivers the current value to the proxies (online, with the linked channels when
        asked), or the module's form of it into the attached module (offline). */
    void kdeliverValue (const juce::var& moduleValue, bool withLinkedChannels);

    /** Whether the kind takes a text or double value (a bound definition of kind 1 or 5, or a
        generic identifier). */
    bool ktakesTextValue() const noexcept;

    /** Steps 2 to 6 of KsetCurrentValue for the value (stored only when the kind can derive
        its forms); tells the listeners unless the value was refused. */
    void kapplyCurrentValue (const juce::var& value);

    void ktellOnlineState (bool state);
    void ktellValueChanged();

    /** The map of a device value onto the control's [MIN, MAX] and back, in exact arithmetic;
        false (with a level-2 line) when the range to divide by is empty. */
    bool kmapDeviceToControl (juce::int64 deviceValue, juce::int64& controlValue) const;
    bool kmapControlToDevice (juce::int64 controlValue, juce::int64& deviceValue) const;

    /** Whether the kind maps through a bound 3rd-party (2) or generic (3, 4) identifier. */
    bool kthirdPartyBound() const noexcept { return parameterKind == k3rdPartyParameter && thirdPartyID != nullptr; }
    bool kgenericBound() const noexcept
    {
        return (parameterKind == kGenericParameter || parameterKind == kLuaDriverParameter) && genericID != nullptr;
    }

    /** A text with the unit appended when SHOW_UNIT is set. */
    juce::String kwithUnit (const juce::String& text, const juce::String& unit) const;

    /** The dynamic name of raw when one is in force, else the definition's text with its unit. */
    juce::String kdefinitionText (juce::int32 raw) const;

    /** A new identifier of the class the kind names, or null for a kind outside 1 to 5. */
    static std::unique_ptr<KDSPParameterID> kcreateParameterID (int kind);

    int parameterKind = kVendorParameter;
    int onlineMode = 1;
    bool subscribable = false;
    bool enabled = true;
    bool subscribed = false;
    bool alwaysSend = false;
    juce::int32 rawValue = 0;
    double scaledValue = 0.0;
    double displayValue = 0.0;
    juce::String valueText;
    juce::var currentValue;
    juce::String description;
    const KDSP3rdPartyParameterID* thirdPartyID = nullptr;
    const KDSPGenericParameterID* genericID = nullptr;
    std::vector<KDSPProxyReference> proxies;
    KListenerList<KControlComponentListener> controlListeners;
    KChannelLinkContext channelLink;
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
    bool loadBoundDefinition = false;

    // Weak, so that a module deleted while the control is not listening leaves no dangling
    // pointer behind.
    juce::WeakReference<KComponent> attachedModule;
    juce::WeakReference<KComponent> lastAttachedModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlBaseComponent)
};
