/*
 * Holds the four address bytes of a parameter and converts them to and from one 32-bit number and
 * XML attributes. The packed number is cached and computed on first request, but changes to the
 * bytes do not reset it. Code that alters an address therefore calls KupdatePackedAddress before
 * relying on KgetPackedAddress.
 */
#include "dsp/KDSPParameterAddress.h"

#include "definitions/KDefinitionXmlReading.h"
#include "dsp/KDSPModuleReference.h"
#include "dsp/KDSPXmlNames.h"

namespace
{
    juce::uint8 parameterAddressReadByte (const juce::XmlElement& element, const char* name)
    {
        // Out-of-range numbers wrap instead of being refused: 300 becomes 44 and -1 becomes 255.
        return (juce::uint8) (KDefinitionXml::KgetIntegerAttribute (element, name, 0) & 0xff);
    }
}

void KDSPParameterAddress::KsetFromPackedAddress (juce::uint32 packed) noexcept
{
    // Each cast keeps the low eight bits of the shifted value, so 0x01020304 gives module type 1,
    // channel 2, aux 3 and parameter number 4.
    moduleType = (juce::uint8) (packed >> 24);
    channel = (juce::uint8) (packed >> 16);
    aux = (juce::uint8) (packed >> 8);
    parameterNumber = (juce::uint8) packed;
}

juce::uint32 KDSPParameterAddress::KupdatePackedAddress() noexcept
{
    // The bytes are widened before shifting because they would otherwise promote to signed int,
    // where a module type of 128 or more reaches the sign bit. Type 1, channel 7, aux 0 and number
    // 5 pack to 0x01070005.
    packedAddress = ((juce::uint32) moduleType << 24) | ((juce::uint32) channel << 16)
                  | ((juce::uint32) aux << 8) | (juce::uint32) parameterNumber;
    return packedAddress;
}

juce::uint32 KDSPParameterAddress::KgetPackedAddress() noexcept
{
    return packedAddress != kAddressNotComputed ? packedAddress : KupdatePackedAddress();
}

void KDSPParameterAddress::KcopyFrom (const KDSPParameterAddress* other) noexcept
{
    if (other == nullptr)
        return;

    // The receiver's cache may still describe its former bytes after this.
    moduleType = other->moduleType;
    channel = other->channel;
    aux = other->aux;
    parameterNumber = other->parameterNumber;
}

bool KDSPParameterAddress::KisSameParameterNumber (const KDSPParameterAddress* other) const noexcept
{
    return other != nullptr && parameterNumber == other->parameterNumber;
}

bool KDSPParameterAddress::KisSameAux (const KDSPParameterAddress* other) const noexcept
{
    return other != nullptr && aux == other->aux;
}

bool KDSPParameterAddress::KisSameChannel (const KDSPParameterAddress* other) const noexcept
{
    return other != nullptr && channel == other->channel;
}

bool KDSPParameterAddress::KisSameModuleParameter (const KDSPParameterAddress* other) const noexcept
{
    return other != nullptr && moduleType == other->moduleType && parameterNumber == other->parameterNumber;
}

bool KDSPParameterAddress::KisSameAddress (const KDSPParameterAddress* other) const noexcept
{
    return KisSameModuleParameter (other) && channel == other->channel && aux == other->aux;
}

bool KDSPParameterAddress::KwriteParamAddressXML (juce::OutputStream& stream) const
{
    // Zeros are written too, unlike the IDs of the module reference. A failure stops the chain,
    // but attributes written before it stay in the stream.
    return KDefinitionXml::KwriteAttribute (stream, KDSPXml::kModuleType, juce::String (moduleType))
        && KDefinitionXml::KwriteAttribute (stream, KDSPXml::kChannel, juce::String (channel))
        && KDefinitionXml::KwriteAttribute (stream, KDSPXml::kAux, juce::String (aux))
        && KDefinitionXml::KwriteAttribute (stream, KDSPXml::kParameterNumber, juce::String (parameterNumber));
}

bool KDSPParameterAddress::KloadParamAddressXML (const juce::XmlElement& element)
{
    const bool longForm = KDSPModuleReference::KisLongForm (element);
    moduleType = parameterAddressReadByte (element, longForm ? KDSPXml::kLongModuleType : KDSPXml::kModuleType);
    channel = parameterAddressReadByte (element, longForm ? KDSPXml::kLongChannel : KDSPXml::kChannel);
    aux = parameterAddressReadByte (element, longForm ? KDSPXml::kLongAux : KDSPXml::kAux);
    parameterNumber = parameterAddressReadByte (element, longForm ? KDSPXml::kLongParameterNumber : KDSPXml::kParameterNumber);
    return true;
}
