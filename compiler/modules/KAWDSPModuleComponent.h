#pragma once

#include "model/modules/KCompilableComponent.h"

/** A module of the AW family (tone control, scaler, meter; object IDs 2057, 2068 and 2155)
    in a DSP schematic. It keeps a channel count, values and presets like the other modules,
    but the device addresses its parameters by the handle and offset of its AW definition, so
    it takes no IO buffers (every buffer slot answers 0) and writes no netlist record.

    Saved as a COMPONENT element with the compilable attributes, NUM_CH only when it is not 1.
    Made by the object factory; message thread only. */
class KAWDSPModuleComponent : public KCompilableComponent
{
public:
    KAWDSPModuleComponent();
    ~KAWDSPModuleComponent() override;

    /** The compilable initialisation; one channel. */
    void KobjectInitialize() override;

    /** The compilable clone, then the channel count; a clone of another class: a log line and
        only the compilable part. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The module connectivity attributes, DSP_TYPE (0 when missing) and NUM_CH (1 when
        missing). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** "\n<COMPONENT", the compilable element and children, "\n</COMPONENT>"; false at the
        first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The compilable attributes, then NUM_CH when it is not 1. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    // No IO buffers: 0 for every point type, nothing given back.
    juce::uint16 KgetNextIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer) override;
    void KreleaseIOBuffer (int pointType, juce::uint16 buffer) override;
    juce::uint16 KgetEmptyInputIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer) override;
    juce::uint16 KgetEmptyOutputIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer) override;

    /** 0: AW parameters are not addressed by DSP target paths. */
    int KgetParameterProcessorType (int valueType) override;

    /** The module's DSP editing attributes (object 231002), made through the factory on the
        first request and owned by the module; null while no such class is registered. */
    KComponentEditingAttributes* KgetEditingAttributes() override;

    int KgetNumChannels() const noexcept { return numChannels; }
    void KsetNumChannels (int count) noexcept { numChannels = count; }

private:
    int numChannels = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KAWDSPModuleComponent)
};
