#pragma once

#include "foundation/KListenerList.h"
#include "pages/KControlBaseComponent.h"

#include <array>
#include <memory>
#include <set>
#include <vector>

class KDSPGraphControlInfo;
class KControlGraphComponent;

/** What the graph's views implement: the band values of one element (0 to 9) changed, or of
    every element (10). */
class KControlGraphComponentListener
{
public:
    virtual ~KControlGraphComponentListener() = default;
    virtual void KgraphValuesChanged (KControlGraphComponent* graph, int element) = 0;
};

/** The response-graph control, as far as the multi-channel expansion uses it: its ten graph
    elements (one record per filter kind, 0 peaking equaliser ... 7 graphic equaliser, 8
    designed FIR, 9 custom FIR; an element is bound when it has a record) and their band
    counts, whose records are saved as its GRAPH_CONTROL children. Each record expands into
    one vendor identifier per band and parameter kind, built on the control's first identifier;
    each identifier is bound to a proxy online, and the band values follow the proxies online
    and the attached module's current values offline, told to the graph listeners (last
    registered first). The control's own identifiers get no proxy. Message thread. */
class KControlGraphComponent : public KControlBaseComponent
{
public:
    static constexpr int kNumGraphElements = 10;

    static constexpr int kAllGraphElements = 10;

    KControlGraphComponent();

    /** Gives back every band proxy, then deletes the band identifiers. */
    ~KControlGraphComponent() override;

    /** No bands and every band table reset; then the control's initialisation; online state
        off. */
    void KobjectInitialize() override;

    /** The control's element, then each bound element with bands takes its record's band
        count and is expanded; then the band proxies are bound (true whatever that gives). */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The control's clone, then, into a clone that is a graph, a copy of every element's
        record and the ten band counts, and with the flag its bands expanded (no proxy
        bound); another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** Every bound element takes the count held within its own range (minimum 1, the graphic
        equaliser 10; maximum 8 for the peaking equaliser, 31 for the graphic equaliser, 10
        for the FIR elements, 1 for the others), in its band-count byte and in its record;
        unbound elements keep theirs. Then every element is expanded again and the change
        message is posted. */
    void KsetBandCount (juce::uint8 count);

    /** The element's band count; 0 outside 0 to 9. */
    juce::uint8 KgetBandCount (int element) const noexcept;

    /** Puts a record into an element (as reading the control's element does), replacing the
        one there; nothing outside 0 to 9. */
    void KsetGraphElement (int element, std::unique_ptr<KDSPGraphControlInfo> record);

    /** The element's record, or null when it is unbound or outside 0 to 9. */
    KDSPGraphControlInfo* KgetGraphElement (int element) const noexcept;

    /** Binds the custom FIR element (9) to the module: type 9, "CUSTFIR0", one band, its
        data as kind 11. An element 9 already bound is kept: a level-1 line with the module ID
        handed in, and false. */
    bool KsetFirInfo (juce::uint16 moduleID);

    /** flags[i] is 1 when element i is bound, else 0. */
    void KgetBandEnabledFlags (juce::uint8 (&flags)[kNumGraphElements]) const noexcept;

    /** A displayed number as the raw value of (element, kind): with the kind's definition
        scaled by its precision, rounded half up and held in its range; without one rounded
        half away from zero. */
    juce::int32 KconvertToParameterValue (int element, int kind, double value);

    /** Stores the graph's range and curves with the attached module (made when it has none),
        marking the module modified when they changed; nothing without a module. Always
        false. */
    bool KsetGraphDisplaySettings (double maximumGain, double minimumGain, int showMagnitude, int showPhase);

    // --- listeners ---

    void KaddGraphListener (KControlGraphComponentListener* listener) { graphListeners.Kadd (listener); }
    void KremoveGraphListener (KControlGraphComponentListener* listener) { graphListeners.Kremove (listener); }

    // --- band expansion ---

    /** Rebuilds the bands of one element from its record: the element's bands, proxies and
        values are cleared, then for each kind its type has, with a parameter number and a
        band count, one identifier per band (up to the type's maximum) on the control's first
        identifier's device, the record's module, channel 255, aux the band (0 for the FIR
        elements). Without a control identifier: a level-1 line and nothing changes; a record
        of another type: a level-1 line and the element stays empty. */
    void kexpandDSPParameterBasedOnBand (int element);

    /** The same for every element, after clearing them all. */
    void kexpandDSPParameterBasedOnBand();

    /** The packed addresses of the element's band identifiers. */
    const std::set<juce::uint32>& KgetBandKeySet (int element) const;

    // --- band values ---

    static constexpr int kNumGraphParameterKinds = 12;
    static constexpr int kMaxGraphBands = 32;

    /** The value of one band of one parameter kind of one element, with its display forms. */
    struct KGraphBandValue
    {
        juce::int32 value = 0;
        juce::MemoryBlock block;    ///< the custom FIR data (kind 11)
        double scaledValue = 0.0;
        double displayValue = 0.0;
        juce::String valueText;
    };

    /** What one parameter kind of one element is bound to: its definition, its identifiers
        (owned) and proxies (held, not owned; a reference is empty once the manager deleted
        its proxy), both by band, and its band values. The band
        expansion and the re-binding fill the lists; null entries stand for bands without a
        parameter. */
    struct KGraphBandParameters
    {
        const KParameterDefinition* definition = nullptr;
        juce::OwnedArray<KDSPParameterID> parameterIDs;
        std::vector<KDSPProxyReference> proxies;
        std::array<KGraphBandValue, kMaxGraphBands> values;
    };

    /** The parameters of (element, kind), made on first use; null outside 0 to 9 and 0 to 11. */
    KGraphBandParameters* KgetBandParameters (int element, int kind);

    /** Stores a band's raw value with its display forms (when the kind has a definition);
        true when it changed. Nothing outside the tables. */
    bool KsetBandValue (int element, int kind, int band, juce::int32 raw);

    /** Stores a copy of the byte block the value holds; true when it changed. A value
        without a block, or outside the tables: false. */
    bool KsetBandBinaryValue (int element, int kind, int band, const juce::var& value);

    /** Deletes every band identifier, resets every value, empties every key set. */
    void KclearAllBandParameters();

    /** Gives back every band proxy and empties the proxy lists. */
    void KclearAllBandProxyLists();

    // --- band proxies and values ---

    /** Gives back every band proxy (listeners removed, use count lowered); the band
        identifiers stay. */
    void KreleaseAllDSPProxy() override;

    /** Binds a proxy to every band identifier, in element, kind and band order; a band
        without identifier or proxy: a level-1 line and false, the proxies bound so far kept.
        Then the values are taken from the proxies and the online state (every band proxy
        online with a value) is told. */
    bool kremapAllDSPProxy() override;

    /** The same after giving every band identifier the device. */
    bool kremapAllDSPProxyToNewDevice (juce::uint64 deviceID, const KDeviceGenericParameterID* data) override;

    /** Every band takes its proxy's value; the listeners are told with 10. */
    void KrefreshFromDSPProxy() override;

    /** A band proxy broadcast: the online state follows it, and its value goes to the first
        band of the lowest element whose address matches (listeners told when it changed).
        Offline: logged and ignored. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Offline: the module's value of the address goes to the first matching band (with
        force: every band of every element takes its address's value and the listeners are
        told with 10). Online or without module: logged and ignored. */
    void KcurrentValueUpdatedHandler (juce::uint32 key, bool force) override;

    /** The module's band count changed: set it, then take every value from the module. */
    void KmoduleSettingChangedHandler (int value) override;

    /** Vendor controls: each online band proxy without a value asks the device for it. */
    void KrequestDSPRead() override;

    // --- identifier setters: the control's own, then the band identifiers ---

    void KremapDeviceIDs (const KDeviceIDMap& deviceIDs, const KDeviceIDMap& allDeviceIDs,
                          const KGenericProtocolDataMap& protocolData, const KDSPTypeMap& dspTypes) override;
    void KsetDSPType (int type) override;
    void KsetDSPParameterDevicePermID (juce::uint16 permID) override;

    /** Also the module ID of every bound element's record, so that a later expansion keeps it. */
    void KsetDSPParameterModuleID (juce::uint16 moduleID) override;

    /** A band value the user set. Equal to the stored one and not always-send: nothing.
        Otherwise stored, with its scaled and display value and its text and unit when the
        (element, kind) has a definition; no snapping and no mapping. Offline it goes into the
        attached module's current values under the band identifier's packed address (logged
        without module or identifier); online to the band's proxy without network delay, then,
        with the element (0 to 2) and the identifier's aux as the band, to the linked channels.
        A slot outside the ten elements, twelve kinds and 32 bands is logged and changes
        nothing. Always true. */
    bool KupdateNetworkDSPValue (int element, int kind, int band, int value);
    using KControlBaseComponent::KupdateNetworkDSPValue;

    /** Has no web form: writes nothing on a web page, with a level-2 line. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

protected:
    /** The GRAPH_CONTROL element of every bound element, 0 to 9. */
    bool ksaveControlChildElements (juce::OutputStream& stream) override;

    /** Each GRAPH_CONTROL child binds the element its type names, with the record's band
        count; a second record of a bound type is logged and dropped and the read goes on. A
        record that cannot be read: a level-1 line and false. Then the older form of files
        that kept the graph on the control's own element (GRAPH_TYPE there, MOD_DEF_NAME and
        DEVICE_PERM_ID as the record's module name and ID): 100 binds elements 0, 5 and 6 from
        it, and refuses with a line and false when one of them is bound already; another type
        binds one record as a child does. */
    bool kloadControlChildElements (const juce::XmlElement& element) override;

private:
    void kclearElement (int element);
    void kreleaseBandProxies (KGraphBandParameters& parameters);
    void kexpandElement (int element, const KDSPParameterID& model);
    bool kstoreProxyValue (int element, int kind, int band, KDSPProxy& proxy);
    bool kstoreValue (int element, int kind, int band, const juce::var& value);
    template <typename Visitor> void kforEachMatchingBand (juce::uint32 key, bool every, Visitor&& visit);
    void ktellGraphListeners (int element);
    template <typename Visitor> void kforEachBandIdentifier (Visitor&& visit);

    void kbindGraphElement (int type, std::unique_ptr<KDSPGraphControlInfo> record);
    bool kloadOlderGraphForm (const juce::XmlElement& element);

    std::array<std::unique_ptr<KDSPGraphControlInfo>, kNumGraphElements> elements;
    std::array<juce::uint8, kNumGraphElements> bandCounts {};
    std::array<std::array<std::unique_ptr<KGraphBandParameters>, kNumGraphParameterKinds>, kNumGraphElements> bandParameters;
    std::array<std::set<juce::uint32>, kNumGraphElements> bandKeys;
    KListenerList<KControlGraphComponentListener> graphListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlGraphComponent)
};
