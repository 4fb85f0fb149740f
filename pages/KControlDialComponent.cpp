#include "pages/KControlDialComponent.h"

#include "foundation/KLogger.h"

KControlDialComponent::KControlDialComponent() = default;
KControlDialComponent::~KControlDialComponent() = default;

void KControlDialComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlBaseComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KControlDialComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlDialComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->dialType = dialType;
}

bool KControlDialComponent::KgenerateWebFiles (juce::OutputStream*, juce::OutputStream*, KWebParameterPageMap&, int&, int&)
{
    return kskipWebEntry ("KControlDialComponent");
}
