/*
 * Ties a control name to one DSP parameter and a display precision, and carries them through
 * cloning, XML and the device's translation line. The load and save overrides handle the project
 * XML; KwriteDSPControlText makes a separate form that is only written here. That line takes the
 * device physical ID stored in the parameter, so KupdateDevicePhysicalID has to run before it
 * whenever the IDs may have changed.
 */
#include "project/KProjectThirdPartyControlComponent.h"

#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "project/KProjectXmlForms.h"
#include "project/KProjectXmlNames.h"

namespace
{
    // Inserts the value as it stands, so free text must be escaped by the caller; numbers need no
    // escaping.
    juce::String thirdPartyAttribute (const char* name, const juce::String& value)
    {
        return juce::String (" ") + name + "=\"" + value + "\"";
    }

    juce::String thirdPartyDeviceText (juce::uint64 devicePhysicalID)
    {
        // 0x1A2B becomes 0x000000001A2B. The prefix is added after upper-casing, so its x stays
        // lower-case, and paddedLeft only adds digits, so a longer ID is kept whole.
        return "0x" + juce::String::toHexString ((juce::int64) devicePhysicalID).toUpperCase().paddedLeft ('0', 12);
    }
}

KProjectThirdPartyControlComponent::KProjectThirdPartyControlComponent() = default;
KProjectThirdPartyControlComponent::~KProjectThirdPartyControlComponent() = default;

void KProjectThirdPartyControlComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    // Runs before the checks below, so a clone of the wrong type has already been through the
    // base's method when the mismatch is logged.
    KNamedComponent::KobjectClone (clone, flag);
    if (clone == nullptr)
        return;

    auto* entry = dynamic_cast<KProjectThirdPartyControlComponent*> (clone);
    if (entry == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KProjectThirdPartyControlComponent::KobjectClone: Invalid object type!");
        return;
    }

    entry->parameter.KcopyFrom (&parameter);
    entry->precision = precision;
}

bool KProjectThirdPartyControlComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    // On failure the parameter and the precision keep their earlier values.
    if (! KNamedComponent::KloadXMLAttribute (element))
        return false;

    parameter.KloadDSPParamXMLAttribute (element);
    precision = KDefinitionXml::KgetIntegerAttribute (element, KProjectXml::PRECISION, 0);
    return true;
}

bool KProjectThirdPartyControlComponent::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KProjectXml::KwriteElement (stream, KProjectXml::THIRD_PARTY_CONTROL_OBJECT,
                                       [&] { return KNamedComponent::KsaveXML (stream, a, b, c); });
}

bool KProjectThirdPartyControlComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KNamedComponent::KsaveXMLAttribute (stream, b, c)
        && kwriteAttribute (stream, KProjectXml::PRECISION, juce::String (precision))
        && parameter.KwriteDSPParamXMLAttribute (stream);
}

void KProjectThirdPartyControlComponent::KsetParameterID (const KDSPParameterID& source)
{
    parameter.KcopyFrom (&source);
}

bool KProjectThirdPartyControlComponent::KupdateDevicePhysicalID (const std::map<juce::uint16, juce::uint64>& physicalIDsByPermID)
{
    const auto permID = parameter.KgetDevicePermID();
    // ID 0 is refused before the lookup, even if the map has an entry for it.
    if (permID == 0)
        return false;

    const auto found = physicalIDsByPermID.find (permID);
    if (found == physicalIDsByPermID.end())
        return false;

    parameter.KsetDevicePhysicalID (found->second);
    return true;
}

bool KProjectThirdPartyControlComponent::KwriteDSPControlText (juce::OutputStream& stream)
{
    // The device reads the name at a fixed width; padding comes before escaping so that an
    // escaped character still counts as one.
    const auto controlID = KgetName().paddedRight (' ', kControlIDWidth);

    // Only the two free texts go through the escape; the rest are numbers or hex digits. A name
    // such as "A&B" has 29 blanks added before its & is escaped, so it is 32 characters again once
    // decoded. Building the line whole means a single write, whose result covers all of it.
    const auto line = juce::String ("<") + KProjectXml::DSP
                    + thirdPartyAttribute (KProjectXml::CONTROL_ID, KUtility::KescapeXMLText (controlID))
                    + thirdPartyAttribute (KProjectXml::DEV, thirdPartyDeviceText (parameter.KgetDevicePhysicalID()))
                    + thirdPartyAttribute (KProjectXml::NAME, KUtility::KescapeXMLText (parameter.KgetModuleDefinitionName()))
                    + thirdPartyAttribute (KProjectXml::MT, juce::String (parameter.KgetModuleType()))
                    + thirdPartyAttribute (KProjectXml::MOD, juce::String (parameter.KgetModuleID()))
                    + thirdPartyAttribute (KProjectXml::CH, juce::String (parameter.KgetChannel()))
                    + thirdPartyAttribute (KProjectXml::AUX, juce::String (parameter.KgetAux()))
                    + thirdPartyAttribute (KProjectXml::PARAM, juce::String (parameter.KgetParameterNumber()))
                    + thirdPartyAttribute (KProjectXml::PRECISION, juce::String (precision))
                    + "></" + KProjectXml::DSP + ">\n";

    return KUtility::KwriteStringToStream (stream, line);
}
