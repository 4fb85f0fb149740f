#include "pages/KControlGraphComponent.h"

#include "dsp/KDSPGraphControlInfo.h"
#include "dsp/KDSPXmlNames.h"
#include "foundation/KLogger.h"

namespace
{
    // Band-count range of each graph element.
    constexpr juce::uint8 graphMinimumBands[] = { 1, 1, 1, 1, 1, 1, 1, 10, 1, 1 };
    constexpr juce::uint8 graphMaximumBands[] = { 8, 1, 1, 1, 1, 1, 1, 31, 10, 10 };
}

KControlGraphComponent::KControlGraphComponent() = default;
KControlGraphComponent::~KControlGraphComponent() = default;

void KControlGraphComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlBaseComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KControlGraphComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlGraphComponent::KobjectClone: Invalid object type!");
        return;
    }

    for (int element = 0; element < kNumGraphElements; ++element)
    {
        target->elements[(size_t) element].reset();
        if (const auto* record = elements[(size_t) element].get())
        {
            auto copy = std::make_unique<KDSPGraphControlInfo>();
            copy->KcopyFrom (record);
            target->elements[(size_t) element] = std::move (copy);
        }
    }

    target->bandCounts = bandCounts;
}

void KControlGraphComponent::KsetBandCount (juce::uint8 count)
{
    for (size_t element = 0; element < elements.size(); ++element)
    {
        if (elements[element] == nullptr)
            continue;

        const auto bands = juce::jlimit (graphMinimumBands[element], graphMaximumBands[element], count);
        bandCounts[element] = bands;
        elements[element]->KsetBandCount (bands);
    }

    KsendChangeNotification();
}

juce::uint8 KControlGraphComponent::KgetBandCount (int element) const noexcept
{
    return juce::isPositiveAndBelow (element, kNumGraphElements) ? bandCounts[(size_t) element] : 0;
}

void KControlGraphComponent::KsetGraphElement (int element, std::unique_ptr<KDSPGraphControlInfo> record)
{
    if (juce::isPositiveAndBelow (element, kNumGraphElements))
        elements[(size_t) element] = std::move (record);
}

KDSPGraphControlInfo* KControlGraphComponent::KgetGraphElement (int element) const noexcept
{
    return juce::isPositiveAndBelow (element, kNumGraphElements) ? elements[(size_t) element].get() : nullptr;
}

bool KControlGraphComponent::ksaveControlChildElements (juce::OutputStream& stream)
{
    for (const auto& record : elements)
        if (record != nullptr && ! record->KwriteXML (stream))
            return false;

    return true;
}

bool KControlGraphComponent::kloadControlChildElements (const juce::XmlElement& element)
{
    for (auto* child : element.getChildWithTagNameIterator (KDSPXml::kGraphControl))
    {
        auto record = std::make_unique<KDSPGraphControlInfo>();
        if (! record->KloadXML (*child))
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->KloadXML: Error loading graph ID from XML. XML read aborted!");
            return false;
        }

        // The record's type names its element; a second record of a type is dropped, so the
        // first one read stays bound.
        const auto type = record->KgetGraphType();
        if (! juce::isPositiveAndBelow (type, kNumGraphElements) || elements[(size_t) type] != nullptr)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KControlBaseComponent->KloadXML: Duplicate graph type definition ID:" + juce::String (type));
            continue;
        }

        // The element's band count travels in its record.
        bandCounts[(size_t) type] = record->KgetBandCount();
        elements[(size_t) type] = std::move (record);
    }

    return true;
}
