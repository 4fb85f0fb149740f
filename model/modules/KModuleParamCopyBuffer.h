#pragma once

#include "model/modules/KModulePreset.h"

/** The clipboard for copying all parameter values of one module onto another module of the
    same kind: a preset plus the definition name and the NUM_IN, NUM_OUT and NUM_AUX of the
    module the values came from. The program has exactly one, made on first use and living
    for the whole run; the console clears it at shutdown. Filled and tested for compatibility
    by the modules (KCompilableComponent). Message thread only. */
class KModuleParamCopyBuffer : public KModulePreset
{
public:
    /** The process-wide buffer. */
    static KModuleParamCopyBuffer& KgetInstance();

    ~KModuleParamCopyBuffer() override;

    /** Deletes every value; the source fields stay. */
    void KclearAll();

    /** Stores the four source fields. */
    void KsetSource (const juce::String& definitionName, int numIn, int numOut, int numAux);

    const juce::String& KgetSourceDefinitionName() const noexcept { return sourceDefinitionName; }
    int KgetSourceNumIn() const noexcept { return sourceNumIn; }
    int KgetSourceNumOut() const noexcept { return sourceNumOut; }
    int KgetSourceNumAux() const noexcept { return sourceNumAux; }

private:
    KModuleParamCopyBuffer();

    juce::String sourceDefinitionName;
    int sourceNumIn = 0;
    int sourceNumOut = 0;
    int sourceNumAux = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KModuleParamCopyBuffer)
};
