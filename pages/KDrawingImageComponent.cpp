#include "pages/KDrawingImageComponent.h"

#include "foundation/KLogger.h"

KDrawingImageComponent::KDrawingImageComponent() = default;
KDrawingImageComponent::~KDrawingImageComponent() = default;

void KDrawingImageComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KDrawingComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KDrawingImageComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDrawingImageComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->image = image;
}

bool KDrawingImageComponent::KaddToPanelImageConfig (KCalvoriaPanelImageConfig& config, int& warningFlag, juce::String& warningText)
{
    return image.KaddToPanelImageConfig (config, warningFlag, warningText);
}
