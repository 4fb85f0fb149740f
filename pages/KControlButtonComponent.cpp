#include "pages/KControlButtonComponent.h"

#include "foundation/KLogger.h"

KControlButtonComponent::KControlButtonComponent() = default;
KControlButtonComponent::~KControlButtonComponent() = default;

void KControlButtonComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlBaseComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KControlButtonComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlButtonComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->offImage = offImage;
    target->onImage = onImage;
}

bool KControlButtonComponent::KsavePanelImages (KCalvoriaPanelImageConfig& config, int& warningFlag, juce::String& warningText)
{
    offImage.KaddToPanelImageConfig (config, warningFlag, warningText);
    onImage.KaddToPanelImageConfig (config, warningFlag, warningText);
    return true;
}
