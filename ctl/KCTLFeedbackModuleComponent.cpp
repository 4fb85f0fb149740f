/*
 * Answers the schematic's two scheduling questions with constants: paths through a feedback block
 * count as loop free, whatever the arguments.
 */
#include "ctl/KCTLFeedbackModuleComponent.h"

KCTLFeedbackModuleComponent::KCTLFeedbackModuleComponent() = default;
KCTLFeedbackModuleComponent::~KCTLFeedbackModuleComponent() = default;

bool KCTLFeedbackModuleComponent::KisLoopFree (KComponent*, int, int)
{
    return true;
}

bool KCTLFeedbackModuleComponent::KisProcessRequired (const KCTLFlagTable&)
{
    return false;
}
