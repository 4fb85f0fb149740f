#pragma once

#include "model/KSizableComponent.h"

/** A control-page item that carries the instructions for the multi-channel expansion of a DSP
    module's parameter page (one copy per input, output or frequency band, laid out in rows or
    columns) and the per-value display names that the module may give it. The expansion itself
    is done by the expandable page container; this class holds the fields, their XML and their
    copying. Message thread. */
class KExpandableComponent : public KSizableComponent
{
public:
    /** Number of dynamic display names saved and loaded (DYN_NAME_0 to DYN_NAME_256). */
    static constexpr int kNumDynamicNames = 257;

    KExpandableComponent();
    ~KExpandableComponent() override;

    /** Clears every expansion field and the names, then the sizable initialisation. */
    void KobjectInitialize() override;

    /** The sizable clone, then every expansion field and the names; never the expansion-copy
        mark (a clone that is no KExpandableComponent: a log line). */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The sizable attributes, then the expansion attributes (the offsets and gaps within
        ±KUtility::kMaxPlacement, else 0); with HAS_DYN_NAME, the 257 dynamic names (absent
        ones empty). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The sizable attributes, then the expansion attributes that are set, then the dynamic
        names that are not empty (escaped). */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** Copies the has-names flag and the names into the target (a target that is no
        KExpandableComponent: a log line, unchanged). */
    virtual void KcloneDynamicDisplayNames (KBaseObject* target);

    /** Clears the has-names flag and the names. */
    virtual void KclearDynamicDisplayNames();

    /** Puts the names in force: the has-names flag is set and the list replaced (no list
        leaves it empty), then the change message is posted. */
    void KsetDynamicDisplayNames (const juce::StringArray* names);

    bool KhasDynamicDisplayNames() const noexcept { return hasDynamicNames; }
    const juce::StringArray& KgetDynamicDisplayNames() const noexcept { return dynamicNames; }
    bool KisPerInput() const noexcept { return perInput; }
    bool KisPerOutput() const noexcept { return perOutput; }
    bool KisPerFrequency() const noexcept { return perFrequency; }
    bool KisPerCard() const noexcept { return perCard; }
    bool KisExpansionCopy() const noexcept { return expansionCopy; }
    void KsetExpansionCopy() noexcept { expansionCopy = true; }
    int KgetMaximumOffset() const noexcept { return maximumOffset; }
    bool KisMaximumFromInputs() const noexcept { return maximumFromInputs; }
    bool KisMaximumFromOutputs() const noexcept { return maximumFromOutputs; }
    bool KisMaximumFromBands() const noexcept { return maximumFromBands; }
    bool KisNamesFromInputLabels() const noexcept { return namesFromInputLabels; }
    bool KisNamesFromOutputLabels() const noexcept { return namesFromOutputLabels; }
    bool KisVertical() const noexcept { return vertical; }
    int KgetColumnGap() const noexcept { return columnGap; }
    int KgetRowGap() const noexcept { return rowGap; }

private:
    bool hasDynamicNames = false;
    juce::StringArray dynamicNames;
    bool perInput = false;
    bool perOutput = false;
    bool perFrequency = false;
    bool perCard = false;
    bool expansionCopy = false;
    int maximumOffset = 0;
    bool maximumFromInputs = false;
    bool maximumFromOutputs = false;
    bool maximumFromBands = false;
    bool namesFromInputLabels = false;
    bool namesFromOutputLabels = false;
    bool vertical = false;
    int columnGap = 0;
    int rowGap = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KExpandableComponent)
};
