/*
 * Holds one third-party control entry: a name and a parameter address that are kept in XML, and a
 * row of readable values derived from them for an export. The packed address serves as the key.
 * For an export, KfillExportRow has to run on the entries before KcompareForExport can order them.
 */
#include "compiler/modules/KDSP3rdPartyConfig.h"

#include "compiler/modules/KDSPModuleXmlNames.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KParameterDefinition.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KTextConversions.h"

namespace
{
    constexpr juce::uint8 thirdPartyConfigMeterModuleType = 1;

    // Uses only the less-than operator, so no subtraction can overflow or wrap around for unsigned
    // values.
    template <typename T>
    int thirdPartyConfigCompare (const T& a, const T& b)
    {
        return a < b ? -1 : (b < a ? 1 : 0);
    }
}

KDSP3rdPartyConfig::KDSP3rdPartyConfig (juce::uint32 key, const juce::String& configName) : name (configName)
{
    address.KsetFromPackedAddress (key);
}

juce::uint32 KDSP3rdPartyConfig::KgetKey()
{
    return address.KgetPackedAddress();
}

// Copies name and address only; the export row of this entry stays as it was.
void KDSP3rdPartyConfig::KassignFrom (const KDSP3rdPartyConfig& other)
{
    name = other.name;
    address.KcopyFrom (&other.address);
}

bool KDSP3rdPartyConfig::KloadXML (const juce::XmlElement& element)
{
    // The name is taken over before the address is read, and the address alone decides the result,
    // so a failed load can still have changed the name.
    name = KUtility::KreadLineTextAttribute (element, KDSPModuleXml::N);
    return address.KloadParamAddressXML (element);
}

bool KDSP3rdPartyConfig::KwriteXML (juce::OutputStream& stream) const
{
    const juce::String tag (KDSPModuleXml::DSP_3RD_PARTY);
    return KUtility::KwriteStringToStream (stream, "\n<" + tag)
        && address.KwriteParamAddressXML (stream)
        && KUtility::KwriteStringToStream (stream, juce::String (" ") + KDSPModuleXml::N + "=\"" + KUtility::KescapeXMLText (name) + "\"")
        && KUtility::KwriteStringToStream (stream, "></" + tag + ">");
}

void KDSP3rdPartyConfig::KfillExportRow (juce::uint32 serial, juce::uint16 deviceComponentID, const juce::String& deviceName,
                                         juce::uint16 moduleComponentID, const juce::String& moduleName,
                                         const KDSPModuleDefinition* definition)
{
    // Serial and names are refreshed on every call, while the values below are filled only once.
    row.serial = serial;
    row.deviceName = deviceName;
    row.moduleName = moduleName;

    if (row.filled)
        return;

    // Set before the definition is looked up, so an entry without a definition or parameter still
    // counts as filled and takes part in sorting.
    row.filled = true;
    row.deviceComponentID = deviceComponentID;
    row.moduleComponentID = moduleComponentID;
    row.channel = address.KgetChannel();
    row.meter = address.KgetModuleType() == thirdPartyConfigMeterModuleType ? 1 : 0;

    if (definition == nullptr)
        return;

    // Parameter numbers are address bytes; the definition files them as signed bytes.
    const auto* parameter = dynamic_cast<const KDSPParameterDefinition*> (
        definition->KgetParameterDefinition ((juce::int8) address.KgetParameterNumber()));
    if (parameter == nullptr)
        return;

    // -1 stands for a module that does not use aux, and sorts ahead of aux 0.
    row.aux = definition->KisUseAux() ? (int) address.KgetAux() : -1;
    row.parameterName = parameter->KgetName();
    row.thirdType = parameter->KgetThirdPartyType();
    row.maximumText = parameter->KgetMaximumText();
    row.minimumText = parameter->KgetMinimumText();
    row.maximum = parameter->KgetRawMaximum();
    row.minimum = parameter->KgetRawMinimum();
    row.toggle = parameter->KisThirdPartyToggle() ? 1 : 0;
    row.increment = parameter->KisThirdPartyIncrement() ? 1 : 0;
}

// Each later field counts only when the earlier ones tie: with equal device and module names,
// channel 1 comes before channel 2 whatever the aux.
int KDSP3rdPartyConfig::KcompareForExport (const KDSP3rdPartyConfig* a, const KDSP3rdPartyConfig* b)
{
    // An unfilled entry equals every other, even two that differ from each other, so fill all rows
    // before sorting.
    if (a == nullptr || b == nullptr || ! a->row.filled || ! b->row.filled)
        return 0;

    if (const int byDevice = a->row.deviceName.compare (b->row.deviceName); byDevice != 0)
        return byDevice < 0 ? -1 : 1;

    if (const int byModule = a->row.moduleName.compare (b->row.moduleName); byModule != 0)
        return byModule < 0 ? -1 : 1;

    if (const int byChannel = thirdPartyConfigCompare (a->row.channel, b->row.channel); byChannel != 0)
        return byChannel;

    if (const int byAux = thirdPartyConfigCompare (a->row.aux, b->row.aux); byAux != 0)
        return byAux;

    // Compares the number without the signed cast used for the lookup, where byte 200 becomes -56.
    return thirdPartyConfigCompare (a->address.KgetParameterNumber(), b->address.KgetParameterNumber());
}
