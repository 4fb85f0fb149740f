#include "pages/KDrawingPageButtonComponent.h"

#include "foundation/KLogger.h"

KDrawingPageButtonComponent::KDrawingPageButtonComponent() = default;
KDrawingPageButtonComponent::~KDrawingPageButtonComponent() = default;

void KDrawingPageButtonComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KDrawingComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KDrawingPageButtonComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDrawingPageButtonComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->image.name = image.name;
}

bool KDrawingPageButtonComponent::KaddToPanelImageConfig (KCalvoriaPanelImageConfig& config, int& warningFlag, juce::String& warningText)
{
    return image.KaddToPanelImageConfig (config, warningFlag, warningText);
}
