#include "compiler/modules/KDSPActionTriggerCompilableComponent.h"

KDSPActionTriggerCompilableComponent::KDSPActionTriggerCompilableComponent() = default;
KDSPActionTriggerCompilableComponent::~KDSPActionTriggerCompilableComponent() = default;
