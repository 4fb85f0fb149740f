#pragma once

#include "definitions/KObjectDefinition.h"

#include <array>
#include <map>
#include <memory>

class KAWDSPParameterDefinition;

/** A module of the AW family: its parameters by signed 8-bit number and by their HANDLE text
    (the name the device addresses them by), and the handle of the parameter that carries the
    module's channel (CHANNEL_PARAM). No IO points, palette or manufacturer data.

    Made and owned by the AW DSP kind library; the definition owns its parameter definitions.
    Loaded once on the message thread, only read afterwards. */
class KAWDSPModuleDefinition : public KObjectDefinition
{
public:
    KAWDSPModuleDefinition();
    ~KAWDSPModuleDefinition() override;

    /** The record base; when it succeeds, CHANNEL_PARAM. Then, whatever the base answered,
        every AW_DSP_PARAMETER child (a negative or repeated number is logged and dropped; a
        repeated handle keeps the first parameter for handle lookups). Returns the base's
        result, with which the library keeps or discards the module. */
    int KloadXML (const juce::XmlElement* element) override;

    /** The record base's attributes only. */
    bool KsaveXMLAttribute (juce::OutputStream& stream) const override;

    /** The record base's fields only. */
    void KcopyDefinition (KObjectDefinition* target) const override;

    /** The parameter whose HANDLE has the same 64-bit text hash (case-sensitive), or null. */
    const KAWDSPParameterDefinition* KgetParameterDefinitionByHandle (const juce::String& handle) const;

    /** The parameter of that number, or null. */
    const KAWDSPParameterDefinition* KgetParameterDefinition (juce::int8 number) const;

    const juce::String& KgetChannelParameterHandle() const noexcept { return channelParameterHandle; }
    const juce::Array<juce::int8>& KgetParameterNumberList() const noexcept { return parameterNumbers; }

private:
    using Base = KObjectDefinition;

    juce::String channelParameterHandle;
    juce::Array<juce::int8> parameterNumbers;
    std::array<std::unique_ptr<KAWDSPParameterDefinition>, 256> parameters; // by number + 128
    std::map<juce::uint64, const KAWDSPParameterDefinition*> parametersByHandle; // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KAWDSPModuleDefinition)
};
