#pragma once

#include "pages/KControlBaseComponent.h"

#include <array>
#include <memory>

class KDSPGraphControlInfo;

/** The response-graph control, as far as the multi-channel expansion uses it: its ten graph
    elements (one record per filter kind, 0 peaking equaliser ... 7 graphic equaliser, 8
    designed FIR, 9 custom FIR; an element is bound when it has a record) and their band
    counts, whose records are saved as its GRAPH_CONTROL children. The per-band parameters
    and proxies, the values and the listeners belong to the control-page subsystem and are not here yet. Message thread. */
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlGraphComponent)
};
