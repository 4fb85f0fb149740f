#pragma once

#include "pages/KControlBaseComponent.h"

#include <array>
#include <memory>

class KDSPGraphControlInfo;

/** The response-graph control, as far as the multi-channel expansion uses it: its ten graph
    elements (one record per filter kind, 0 peaking equaliser ... 7 graphic equaliser, 8
    designed FIR, 9 custom FIR; an element is bound when it has a record) and their band
    counts, whose records are saved as its GRAPH_CONTROL children. The per-band parameters
    and proxies are held by (element, kind) and band, with the band values and their road to
    the devices and the module; the band expansion, the re-binding of the band proxies and the
    listeners belong to the control-page subsystem and are not here yet. Message thread. */
class KControlGraphComponent : public KControlBaseComponent
{
public:
    static constexpr int kNumGraphElements = 10;

    KControlGraphComponent();
    ~KControlGraphComponent() override;

    /** The control's clone, then, into a clone that is a graph, a copy of every element's
        record and the ten band counts; another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** Every bound element takes the count held within its own range (minimum 1, the graphic
        equaliser 10; maximum 8 for the peaking equaliser, 31 for the graphic equaliser, 10
        for the FIR elements, 1 for the others), in its band-count byte and in its record;
        unbound elements keep theirs. Then the change message is posted. */
    void KsetBandCount (juce::uint8 count);

    /** The element's band count; 0 outside 0 to 9. */
    juce::uint8 KgetBandCount (int element) const noexcept;

    /** Puts a record into an element (as reading the control's element does), replacing the
        one there; nothing outside 0 to 9. */
    void KsetGraphElement (int element, std::unique_ptr<KDSPGraphControlInfo> record);

    /** The element's record, or null when it is unbound or outside 0 to 9. */
    KDSPGraphControlInfo* KgetGraphElement (int element) const noexcept;

    // --- band values ---

    static constexpr int kNumGraphParameterKinds = 12;
    static constexpr int kMaxGraphBands = 32;

    /** The value of one band of one parameter kind of one element, with its display forms. */
    struct KGraphBandValue
    {
        juce::int32 value = 0;
        double scaledValue = 0.0;
        double displayValue = 0.0;
        juce::String valueText;
    };

    /** What one parameter kind of one element is bound to: its definition, its identifiers
        (owned) and proxies (not owned), both by band, and its band values. The band
        expansion and the re-binding fill the lists; null entries stand for bands without a
        parameter. */
    struct KGraphBandParameters
    {
        const KParameterDefinition* definition = nullptr;
        juce::OwnedArray<KDSPParameterID> parameterIDs;
        juce::Array<KDSPProxy*> proxies;
        std::array<KGraphBandValue, kMaxGraphBands> values;
    };

    /** The parameters of (element, kind), made on first use; null outside 0 to 9 and 0 to 11. */
    KGraphBandParameters* KgetBandParameters (int element, int kind);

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
    void kbindGraphElement (int type, std::unique_ptr<KDSPGraphControlInfo> record);
    bool kloadOlderGraphForm (const juce::XmlElement& element);

    std::array<std::unique_ptr<KDSPGraphControlInfo>, kNumGraphElements> elements;
    std::array<juce::uint8, kNumGraphElements> bandCounts {};
    std::array<std::array<std::unique_ptr<KGraphBandParameters>, kNumGraphParameterKinds>, kNumGraphElements> bandParameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlGraphComponent)
};
