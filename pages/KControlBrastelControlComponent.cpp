#include "pages/KControlBrastelControlComponent.h"

#include "foundation/KLogger.h"

KControlBrastelControlComponent::KControlBrastelControlComponent() = default;
KControlBrastelControlComponent::~KControlBrastelControlComponent() = default;

void KControlBrastelControlComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlBaseComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KControlBrastelControlComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBrastelControlComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->controllerID = controllerID;
    target->label = label;
    target->reverse = reverse;
    target->actionType = actionType;
    target->toggleOnText = toggleOnText;
    target->toggleOffText = toggleOffText;
    target->optionTexts = optionTexts;
    target->advance = advance;
    target->labelImage = labelImage;
    target->imageName = imageName;
    // Through a new block: the framework's block assignment hands memcpy a null pointer when
    // the block copied is empty.
    target->imageData = juce::MemoryBlock (imageData.getData(), imageData.getSize());
    target->sliderTimeout = sliderTimeout;
}

void KControlBrastelControlComponent::KsetImageName (const juce::String& name)
{
    imageName = name;
    KsetModifiedAndNotifyParent (true);
}

void KControlBrastelControlComponent::KsetOptionTexts (const juce::String& text)
{
    optionTexts.clear();
    if (text.isNotEmpty())
        optionTexts.addTokens (text, ",", "'");
}

bool KControlBrastelControlComponent::KgenerateWebFiles (juce::OutputStream*, juce::OutputStream*, KWebParameterPageMap&, int&, int&)
{
    return kskipWebEntry ("KControlBrastelControlComponent");
}
