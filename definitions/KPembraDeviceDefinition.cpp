/*
 * Fills one device definition from its XML element and answers questions about it, partly from its
 * own attributes and partly through two linked definitions. Loading runs the base layer first,
 * then reads this layer's attributes, and last looks up the device model and the processor. The
 * later getters forward to those two links and give a fixed fallback while a link is null. Links
 * are looked up only during a load, so an entry that the manager gains afterwards is not seen
 * until this definition is loaded again.
 */
#include "definitions/KPembraDeviceDefinition.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KDeviceDefinitionTypes.h"
#include "foundation/KLogger.h"

namespace
{
    constexpr int kNoBoard = 9999999;
}

KPembraDeviceDefinition::KPembraDeviceDefinition (KDefinitionLibraryManager* definitionSource)
    : KCardBasedDeviceDefinition (definitionSource)
{
}

KPembraDeviceDefinition::~KPembraDeviceDefinition() = default;

int KPembraDeviceDefinition::KloadXML (const juce::XmlElement* element)
{
    using namespace KDefinitionXmlNames;

    // The base result decides everything: on 0 this layer's fields and links stay as they were.
    // The dereference below has no null check of its own, so it relies on a null element giving 0
    // here.
    const int result = Base::KloadXML (element);
    if (result == 0)
        return 0;

    using namespace KDefinitionXml;
    const auto& e = *element;

    capabilities.KloadXML (e);
    installOnly = KgetFlagAttribute (e, kAttributeInstallOnly);
    networkGPIOAvailable = KgetFlagAttribute (e, kAttributeNetworkGPIOAvailable);
    networkLogicType = KgetTextAttribute (e, kAttributeNetworkLogicType);
    networkVoltageType = KgetTextAttribute (e, kAttributeNetworkVoltageType);

    // Emptied first because the list is only assigned when the attribute has text; without this, a
    // reload from an element lacking it would keep the old models.
    seriesModels.clear();
    const auto series = KgetTextAttribute (e, kAttributeSeriesModel);
    if (series.isNotEmpty())
        seriesModels = KsplitListText (series, true);

    maxHWMicPreChannels = KgetUInt16Attribute (e, kAttributeMaxHWMicPreChannels);
    maxHWLogicOutChannels = KgetUInt16Attribute (e, kAttributeMaxHWLogicOutChannels);
    maxAnalogIn = KgetUInt16Attribute (e, kAttributeMaxAnalogIn);
    maxAnalogOut = KgetUInt16Attribute (e, kAttributeMaxAnalogOut);
    maxPhantom = KgetUInt16Attribute (e, kAttributeMaxPhantom);
    scheduler = KgetFlagAttribute (e, kAttributeScheduler);
    controller = KgetFlagAttribute (e, kAttributeController);
    can = KgetFlagAttribute (e, kAttributeCAN);
    presetTrigger = KgetFlagAttribute (e, kAttributePresetTrigger);
    hollinRecovery = KgetFlagAttribute (e, kAttributeHollinRecovery);
    presetFile = KgetFlagAttribute (e, kAttributePresetFile);
    excludeProjectType = KgetTextAttribute (e, kAttributeExcludeProjectType);

    // Must come last: the lookups use the boot ID and the processor name read above.
    kresolveLinks();
    return result;
}

void KPembraDeviceDefinition::kresolveLinks()
{
    auto& source = KgetDefinitionSource();

    // A reload sets a link anew only where it looks it up; otherwise the link stays.
    if (KgetBootID() != 0)
    {
        // Assigned even on a miss, so a reload with an unknown boot ID drops the earlier model.
        deviceModel = source.KgetDeviceModelEntry ((juce::int16) KgetBootID());
        if (deviceModel == nullptr)
            KUtility::KwriteLogText (K_LOG_WARNING, "KPembraDeviceDefinition->KloadXML: cannot locate BootID for device= "
                                                        + juce::String (KgetID()) + " ID=" + juce::String (KgetBootID()));
    }

    if (capabilities.processorName.isNotEmpty())
    {
        // Kept apart from the member so that the warning reflects this lookup alone. An unknown
        // name leaves an earlier processor link in place, while a name belonging to another kind
        // of definition fails the cast and sets the link to null; both are logged.
        const KDeviceProcessorDefinition* found = nullptr;
        if (auto* named = source.KgetDefinitionByName (capabilities.processorName))
            processor = found = dynamic_cast<const KDeviceProcessorDefinition*> (named);

        if (found == nullptr)
            KUtility::KwriteLogText (K_LOG_WARNING, "KPembraDeviceDefinition->KloadXML: cannot locate Device Processor for device. Processor="
                                                        + capabilities.processorName);
    }
}

int KPembraDeviceDefinition::KgetIOBoardDefinitionID (int cardTypeCode) const noexcept
{
    return deviceModel != nullptr ? deviceModel->KgetIOBoardDefinitionID (cardTypeCode) : kNoBoard;
}

int KPembraDeviceDefinition::KgetProxyObjectID() const noexcept
{
    return deviceModel != nullptr ? deviceModel->KgetProxyObjectID() : 0;
}

juce::String KPembraDeviceDefinition::KgetCPUFirmware() const
{
    return deviceModel != nullptr ? deviceModel->KgetCPUFirmware() : juce::String();
}

juce::String KPembraDeviceDefinition::KgetAnalogFirmware() const
{
    return deviceModel != nullptr ? deviceModel->KgetAnalogFirmware() : juce::String();
}

int KPembraDeviceDefinition::KgetMaxMIPS() const noexcept
{
    return processor != nullptr ? processor->KgetMaxMIPS() : 0;
}

const KDeviceProcessorDefinition::MemoryTable& KPembraDeviceDefinition::KgetMaxMemory() const noexcept
{
    // Static because a reference is returned: the zeroed table must outlive the call.
    static const KDeviceProcessorDefinition::MemoryTable none {};
    return processor != nullptr ? processor->KgetMaxMemory() : none;
}

juce::uint16 KPembraDeviceDefinition::KgetMaxAudioIO() const noexcept
{
    return processor != nullptr ? processor->KgetMaxAudioIO() : 0;
}

juce::uint16 KPembraDeviceDefinition::KgetMaxNetworkIO() const noexcept
{
    return processor != nullptr ? processor->KgetMaxNetworkIO() : 0;
}

const juce::Array<int>& KPembraDeviceDefinition::KgetSampleRates() const noexcept
{
    // Shared by all definitions without a processor, and const, so concurrent readers can hold the
    // reference.
    static const juce::Array<int> none;
    return processor != nullptr ? processor->KgetSampleRates() : none;
}
