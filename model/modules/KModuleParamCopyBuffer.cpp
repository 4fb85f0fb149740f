/*
 * Keeps the one shared preset and the four fields naming the origin of its values; values and
 * fields are set separately, so whoever fills the buffer must update both.
 */
#include "model/modules/KModuleParamCopyBuffer.h"

KModuleParamCopyBuffer::KModuleParamCopyBuffer() = default;
KModuleParamCopyBuffer::~KModuleParamCopyBuffer() = default;

KModuleParamCopyBuffer& KModuleParamCopyBuffer::KgetInstance()
{
    static KModuleParamCopyBuffer buffer;
    return buffer;
}

void KModuleParamCopyBuffer::KclearAll()
{
    kclearValues();
}

void KModuleParamCopyBuffer::KsetSource (const juce::String& definitionName, int numIn, int numOut, int numAux)
{
    sourceDefinitionName = definitionName;
    sourceNumIn = numIn;
    sourceNumOut = numOut;
    sourceNumAux = numAux;
}
