#pragma once

#include "ui/editors/KDocumentEditor.h"

/** The editor of one processor's DSP schematic: takes DSP modules and system components from
    the palette, places modules only within the processor's limits (an unsupported module is
    placed but marked, a type at its maximum or excluded by a placed module is refused, a
    fixed-architecture device takes no module changes) and checks sampling-rate and card
    changes with the device. Message thread only. */
class KSchematicEditor : public KDocumentEditor
{
public:
    explicit KSchematicEditor (KBaseContainer* container = nullptr);
    ~KSchematicEditor() override;

    /** The device model and processor names the placement checks use. */
    void KsetDeviceModel (const juce::String& deviceModelName, const juce::String& processorName);
    const juce::String& KgetDeviceModelName() const noexcept { return deviceModelName; }
    const juce::String& KgetProcessorName() const noexcept { return processorName; }

    bool KdropOrPasteComponentToContainer (KBaseObject* object) override;
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;
    void KguiComponentDeleteRequestHandler() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    /** Whether the device model names a fixed-architecture device definition. */
    bool KisFixedArchitecture() const;

    static constexpr int kSamplingRateProperty = 43;
    static constexpr int kFirstSlotProperty = 114;
    static constexpr int kLastSlotProperty = 137;

private:
    bool kgeneralPlacing (KBaseObject* object);

    juce::String deviceModelName;
    juce::String processorName;

    JUCE_DECLARE_NON_COPYABLE (KSchematicEditor)
};
