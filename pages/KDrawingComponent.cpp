#include "pages/KDrawingComponent.h"

KDrawingComponent::KDrawingComponent() = default;
KDrawingComponent::~KDrawingComponent() = default;

bool KDrawingComponent::kexportDXFBox (juce::OutputStream&, const juce::Point<int>&, int&)
{
    return true;
}
