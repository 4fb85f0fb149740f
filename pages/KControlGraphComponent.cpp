#include "pages/KControlGraphComponent.h"

#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KParameterDefinition.h"
#include "dsp/KDSPParameterID.h"
#include "dsp/KDSPGraphControlInfo.h"
#include "dsp/KDSPXmlNames.h"
#include "foundation/KLogger.h"
#include "model/modules/KCompilableComponent.h"
#include "proxies/KDSPProxy.h"

#include <iterator>

namespace
{
    // The older loudspeaker form of the control's own element fills these three elements.
    constexpr int graphLoudspeakerForm = 100;
    constexpr int graphLoudspeakerElements[] = { 0, 5, 6 };
    constexpr int graphNoOlderForm = -1;

    // Band-count range of each graph element.
    constexpr juce::uint8 graphMinimumBands[] = { 1, 1, 1, 1, 1, 1, 1, 10, 1, 1 };
    constexpr juce::uint8 graphMaximumBands[] = { 8, 1, 1, 1, 1, 1, 1, 31, 10, 10 };

    // The elements whose band writes the linked channels find by element: the peaking
    // equaliser and the two shelves.
    constexpr int graphLastLinkedElement = 2;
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

        kbindGraphElement (type, std::move (record));
    }

    return kloadOlderGraphForm (element);
}

void KControlGraphComponent::kbindGraphElement (int type, std::unique_ptr<KDSPGraphControlInfo> record)
{
    // The element's band count travels in its record.
    bandCounts[(size_t) type] = record->KgetBandCount();
    elements[(size_t) type] = std::move (record);
}

bool KControlGraphComponent::kloadOlderGraphForm (const juce::XmlElement& element)
{
    const auto olderType = kreadLeadingInteger (element, KDSPXml::kGraphType, graphNoOlderForm);
    if (olderType == graphNoOlderForm)
        return true;

    // Older files named the module on the control's element and kept its ID in DEVICE_PERM_ID.
    const auto name = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kLongModuleName);
    const auto moduleID = KDefinitionXml::KgetUInt16Attribute (element, KDSPXml::kDevicePermID);
    const auto readRecord = [&] (std::unique_ptr<KDSPGraphControlInfo>& record)
    {
        if (! record->KloadXML (element))
            return false;
        record->KsetModuleDefinitionName (name);
        record->KsetModuleID (moduleID);
        return true;
    };

    if (olderType == graphLoudspeakerForm)
    {
        // The elements it fills are the ones that must be free, so that no record is replaced.
        for (const int type : graphLoudspeakerElements)
        {
            if (elements[(size_t) type] != nullptr)
            {
                KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->KloadXML: Error loading CalConsole LoudSpeaker Graph ID: Duplicate ID");
                return false;
            }
        }

        std::array<std::unique_ptr<KDSPGraphControlInfo>, std::size (graphLoudspeakerElements)> records;
        for (size_t i = 0; i < records.size(); ++i)
        {
            records[i] = std::make_unique<KDSPGraphControlInfo>();
            records[i]->KsetGraphType (graphLoudspeakerElements[i]);
            if (! readRecord (records[i]))
            {
                KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->KloadXML: Error loading CalConsole LoudSpeaker Graph ID:");
                return false;
            }
        }

        for (size_t i = 0; i < records.size(); ++i)
            kbindGraphElement (graphLoudspeakerElements[i], std::move (records[i]));
        return true;
    }

    auto record = std::make_unique<KDSPGraphControlInfo>();
    if (! readRecord (record))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->KloadXML: Error loading CalConsole graph ID from XML. XML read aborted!");
        return false;
    }

    const auto type = record->KgetGraphType();
    if (! juce::isPositiveAndBelow (type, kNumGraphElements) || elements[(size_t) type] != nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KControlBaseComponent->KloadXML: Duplicate CalConsole graph type definition ID:" + juce::String (type));
        return true;
    }

    kbindGraphElement (type, std::move (record));
    return true;
}

KControlGraphComponent::KGraphBandParameters* KControlGraphComponent::KgetBandParameters (int element, int kind)
{
    if (! juce::isPositiveAndBelow (element, kNumGraphElements) || ! juce::isPositiveAndBelow (kind, kNumGraphParameterKinds))
        return nullptr;

    auto& slot = bandParameters[(size_t) element][(size_t) kind];
    if (slot == nullptr)
        slot = std::make_unique<KGraphBandParameters>();
    return slot.get();
}

bool KControlGraphComponent::KupdateNetworkDSPValue (int element, int kind, int band, int value)
{
    auto* parameters = KgetBandParameters (element, kind);
    if (parameters == nullptr || ! juce::isPositiveAndBelow (band, kMaxGraphBands))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlGraphComponent->KupdateNetworkDSPValue: Invalid band");
        return true;
    }

    auto& slot = parameters->values[(size_t) band];
    if (value == slot.value && ! KisAlwaysSend())
        return true;

    slot.value = value;
    if (const auto* definition = parameters->definition)
    {
        slot.scaledValue = definition->KgetScaledValue (value);
        slot.displayValue = definition->KroundToDisplayPrecision (value);
        slot.valueText = definition->KgetMapString (value) + definition->KgetUnit();
    }

    auto* identifier = parameters->parameterIDs[band];
    if (KgetOnlineMode() == 0)
    {
        auto* module = KgetAttachedModule();
        if (module != nullptr && identifier != nullptr)
            module->KsetCurrentValue (identifier->KgetParameterAddress(), value);
        else
            KUtility::KwriteLog (K_LOG_ERROR, "KControlGraphComponent->KupdateNetworkDSPValue: Error DSP module object null under offline edit mode");
        return true;
    }

    if (KgetOnlineMode() != 1)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlGraphComponent->KupdateNetworkDSPValue: Invalid Data Value Mode");
        return true;
    }

    auto* proxy = parameters->proxies[band];
    if (proxy == nullptr)
        return true;

    proxy->KupdateNetwork (value, KisAlwaysSend());

    // The linked channels find the band by the proxy's own identifier.
    auto context = KgetChannelLinkContext();
    if (element <= graphLastLinkedElement)
        context.graphElement = (juce::uint8) element;
    if (const auto* bandID = proxy->KgetDSPParameterID())
        context.aux = bandID->KgetAux();
    KsetChannelLinkContext (context.deviceID, context.reserved, context.side, context.blockType, context.blockIndex,
                            context.parameterNumber, context.channel, context.aux);
    KsetChannelLinkGraphElement (context.graphElement);
    KupdateLinkedChannels (value, KisAlwaysSend(), 0);
    return true;
}

bool KControlGraphComponent::KgenerateWebFiles (juce::OutputStream*, juce::OutputStream*, KWebParameterPageMap&, int&, int&)
{
    return kskipWebEntry ("KControlGraphComponent");
}
