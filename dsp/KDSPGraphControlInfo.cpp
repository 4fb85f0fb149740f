/*
 * Turns a graph control's section record into XML and back. A table of slot use by graph type
 * drives the load: it decides which attributes are read and which slots get a fixed number
 * instead. A type outside the table sends the load to the combined form, which relies on the type
 * the record already holds, so that type must be set before loading. Writing goes by the stored
 * numbers and not by the table.
 */
#include "dsp/KDSPGraphControlInfo.h"

#include "definitions/KDefinitionXmlReading.h"
#include "dsp/KDSPXmlNames.h"
#include "foundation/KTextConversions.h"

namespace
{
    using GraphSlotRow = std::array<juce::uint8, KDSPGraphControlInfo::kNumSlots>;

    // Which slots (1) each graph type uses: gain, frequency, bandwidth, slope, angle, bypass,
    // filter type, then the five fixed slots.
    constexpr std::array<GraphSlotRow, KDSPGraphControlInfo::kNumGraphTypes> graphSlotUse { {
        { 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0 }, // 0
        { 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0 }, // 1
        { 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0 }, // 2
        { 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0 }, // 3
        { 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0 }, // 4
        { 0, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0 }, // 5
        { 0, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0 }, // 6
        { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0 }, // 7
        { 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0 }, // 8
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 }, // 9
    } };

    // Works as a count because the slots kept in XML come before kSlotFixed0 in the enum; a new
    // saved slot has to go ahead of it.
    constexpr int graphNumSavedSlots = KDSPGraphControlInfo::kSlotFixed0;

    // Indexed by slot number, so the order must follow the Slot enum.
    constexpr std::array<const char*, graphNumSavedSlots> graphSlotAttributes {
        KDSPXml::kGraphGain, KDSPXml::kGraphFrequency, KDSPXml::kGraphBandwidth, KDSPXml::kGraphSlope,
        KDSPXml::kGraphAngle, KDSPXml::kGraphBypass, KDSPXml::kGraphFilterType,
    };

    // Entry i belongs to slot graphNumSavedSlots + i. Type 9, for example, uses only slot 11,
    // which takes entry 4, the number 6.
    constexpr std::array<juce::uint16, KDSPGraphControlInfo::kNumSlots - graphNumSavedSlots> graphFixedNumbers { 0, 1, 3, 4, 6 };

    // The type-0, high-pass and low-pass sections of the combined form read these.
    constexpr int graphCombinedEqualiserType = 0;
    constexpr int graphCombinedHighPassType = 5;
    constexpr int graphCombinedLowPassType = 6;
    constexpr juce::uint8 graphCombinedEqualiserBands = 8;

    bool graphHasSingleBand (int type) { return type == graphCombinedHighPassType || type == graphCombinedLowPassType; }

    // The mask keeps the low 16 bits, so an attribute of -1 becomes 0xFFFF, which is kNoParameter.
    juce::uint16 graphReadSlot (const juce::XmlElement& element, const char* name)
    {
        return (juce::uint16) (KDefinitionXml::KgetIntegerAttribute (element, name, KDSPGraphControlInfo::kNoParameter) & 0xffff);
    }
}

KDSPGraphControlInfo::KDSPGraphControlInfo()
{
    // The array has no initialiser of its own, and 0 is a valid parameter number, so unused slots
    // need this explicit mark.
    parameterNumbers.fill (kNoParameter);
}

bool KDSPGraphControlInfo::KtypeHasSlot (int type, int slot) noexcept
{
    // Both ranges are tested before the table is indexed; the order of the && operands matters.
    return juce::isPositiveAndBelow (type, kNumGraphTypes) && juce::isPositiveAndBelow (slot, (int) kNumSlots)
        && graphSlotUse[(size_t) type][(size_t) slot] != 0;
}

void KDSPGraphControlInfo::KcopyFrom (const KDSPGraphControlInfo* other)
{
    if (other == nullptr || other == this)
        return;

    graphType = other->graphType;
    moduleID = other->moduleID;
    moduleDefinitionName = other->moduleDefinitionName;
    parameterNumbers = other->parameterNumbers;
    bandCount = other->bandCount;
}

bool KDSPGraphControlInfo::KloadXML (const juce::XmlElement& element)
{
    // Kept in a local until it is checked, because the combined form still needs the old
    // graphType: a record of type 5 that reads 100 stays type 5 and takes the high-pass
    // attributes.
    const int type = KDefinitionXml::KgetIntegerAttribute (element, KDSPXml::kGraphType, 0);
    moduleID = KDefinitionXml::KgetUInt16Attribute (element, KDSPXml::kGraphModuleID);
    moduleDefinitionName = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kGraphModuleName);

    if (type < 0 || type >= kNumGraphTypes)
    {
        kloadCombinedForm (element);
        return true;
    }

    graphType = type;
    // Only slots marked in the type's row are assigned; the others keep what they held. Type 5
    // reads frequency, slope, bypass and filter type.
    const auto& used = graphSlotUse[(size_t) type];
    for (int slot = 0; slot < graphNumSavedSlots; ++slot)
        if (used[(size_t) slot] != 0)
            parameterNumbers[(size_t) slot] = graphReadSlot (element, graphSlotAttributes[(size_t) slot]);
    for (int slot = graphNumSavedSlots; slot < kNumSlots; ++slot)
        if (used[(size_t) slot] != 0)
            parameterNumbers[(size_t) slot] = graphFixedNumbers[(size_t) (slot - graphNumSavedSlots)];

    // Types 5 and 6 have one band whatever the attribute says. For the others 0 stands for a
    // missing count, matching KwriteXML, which leaves out a count of 0.
    bandCount = graphHasSingleBand (type) ? 1
                                          : (juce::uint8) (KDefinitionXml::KgetIntegerAttribute (element, KDSPXml::kGraphBandCount, 0) & 0xff);
    return true;
}

// Expects KloadXML to have read the module ID and name already. A held type other than 0, 5 or 6
// leaves the slots and the band count as they were.
void KDSPGraphControlInfo::kloadCombinedForm (const juce::XmlElement& element)
{
    if (graphType == graphCombinedEqualiserType)
    {
        for (const int slot : { kSlotGain, kSlotFrequency, kSlotBandwidth, kSlotBypass })
            parameterNumbers[(size_t) slot] = graphReadSlot (element, graphSlotAttributes[(size_t) slot]);
        bandCount = graphCombinedEqualiserBands;
        return;
    }

    if (! graphHasSingleBand (graphType))
        return;

    const bool highPass = graphType == graphCombinedHighPassType;
    parameterNumbers[kSlotFrequency] = graphReadSlot (element, highPass ? KDSPXml::kGraphHighPassFrequency : KDSPXml::kGraphLowPassFrequency);
    parameterNumbers[kSlotSlope] = graphReadSlot (element, highPass ? KDSPXml::kGraphHighPassSlope : KDSPXml::kGraphLowPassSlope);
    parameterNumbers[kSlotBypass] = graphReadSlot (element, highPass ? KDSPXml::kGraphHighPassBypass : KDSPXml::kGraphLowPassBypass);
    parameterNumbers[kSlotFilterType] = graphReadSlot (element, highPass ? KDSPXml::kGraphHighPassFilterType : KDSPXml::kGraphLowPassFilterType);
    bandCount = 1;
}

bool KDSPGraphControlInfo::KwriteXML (juce::OutputStream& stream) const
{
    // The || chain stops at the first failed write, and what was written before it stays in the
    // stream. The fixed slots are not written, since a load restores them from the type.
    if (! KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KDSPXml::kGraphControl)
        || ! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kGraphType, juce::String (graphType))
        || ! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kGraphModuleID, juce::String (moduleID))
        || ! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kGraphModuleName, moduleDefinitionName))
        return false;

    // A number that reads negative as a signed 16-bit value (0xFFFF) means no parameter.
    for (int slot = 0; slot < graphNumSavedSlots; ++slot)
        if ((juce::int16) parameterNumbers[(size_t) slot] >= 0
            && ! KDefinitionXml::KwriteAttribute (stream, graphSlotAttributes[(size_t) slot],
                                                  juce::String (parameterNumbers[(size_t) slot])))
            return false;

    if (bandCount != 0 && ! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kGraphBandCount, juce::String (bandCount)))
        return false;

    return KUtility::KwriteStringToStream (stream, juce::String (">\n</") + KDSPXml::kGraphControl + ">");
}

juce::uint16 KDSPGraphControlInfo::KgetParameterNumber (int slot) const noexcept
{
    return slot >= 0 && slot < kNumSlots ? parameterNumbers[(size_t) slot] : kNoParameter;
}

void KDSPGraphControlInfo::KsetParameterNumber (int slot, juce::uint16 number) noexcept
{
    if (slot >= 0 && slot < kNumSlots)
        parameterNumbers[(size_t) slot] = number;
}
