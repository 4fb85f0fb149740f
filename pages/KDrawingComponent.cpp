#include "pages/KDrawingComponent.h"

#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"

KDrawingComponent::KDrawingComponent() = default;
KDrawingComponent::~KDrawingComponent() = default;

bool KDrawingComponent::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KObjectXml::COMPONENT_ELEMENT)
        && KDragableComponent::KsaveXML (stream, a, b, c)
        && KUtility::KwriteStringToStream (stream, juce::String ("\n</") + KObjectXml::COMPONENT_ELEMENT + ">");
}

bool KDrawingComponent::kexportDXFBox (juce::OutputStream&, const juce::Point<int>&, int&)
{
    return true;
}
