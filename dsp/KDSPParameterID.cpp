/*
 * Supplies the default behaviour of every identifier variant and the fixed frame of its XML
 * element. Only the description is really handled here; device, module and address operations are
 * neutral answers that a variant overrides. Loading and writing call the virtual attribute
 * methods, so a variant can add its own attributes without repeating the frame.
 */
#include "dsp/KDSPParameterID.h"

#include "definitions/KDefinitionXmlReading.h"
#include "dsp/KDSPXmlNames.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KTextConversions.h"

bool KDSPParameterID::KloadDSPParamXML (const juce::XmlElement& element)
{
    return KloadDSPParamXMLAttribute (element);
}

bool KDSPParameterID::KloadDSPParamXMLAttribute (const juce::XmlElement& element)
{
    description = KUtility::KreadLineTextAttribute (element, KDSPXml::kDescName);
    return true;
}

bool KDSPParameterID::KwriteDSPParamXML (juce::OutputStream& stream)
{
    // The variant's attributes must go out before the closing ">" below, while the start tag is
    // still open. They also precede the description.
    if (! KwriteDSPParamXMLAttribute (stream))
        return false;
    if (description.isNotEmpty() && ! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kDescName, description))
        return false;
    return KUtility::KwriteStringToStream (stream, ">");
}

bool KDSPParameterID::KwriteDSPParamXMLAttribute (juce::OutputStream&) { return true; }

bool KDSPParameterID::KisMeterParameter() const { return false; }
bool KDSPParameterID::KisControlParameter() const { return true; }

// The defaults do not look at their argument, so even an identifier compared with itself gives
// false unless the variant overrides the method.
bool KDSPParameterID::KisSameParameter (const KDSPParameterID*) const { return false; }
bool KDSPParameterID::KisSameModuleDefinition (const KDSPParameterID*) const { return false; }
bool KDSPParameterID::KisSameDevice (const KDSPParameterID*) const { return false; }
bool KDSPParameterID::KisSameModuleID (const KDSPParameterID*) const { return false; }
bool KDSPParameterID::KisSameModuleParameter (const KDSPParameterID*) const { return false; }
bool KDSPParameterID::KisSameChannel (const KDSPParameterID*) const { return false; }
bool KDSPParameterID::KisSameAux (const KDSPParameterID*) const { return false; }
bool KDSPParameterID::KisSameParameterNumber (const KDSPParameterID*) const { return false; }

void KDSPParameterID::KcopyFrom (const KDSPParameterID* other)
{
    // The cached key stays as it was; a caller that needs a current one asks for
    // KupdateParameterKey afterwards.
    if (other != nullptr)
        description = other->description;
}

juce::uint64 KDSPParameterID::KgetDevicePhysicalID() const { return 0; }
juce::uint16 KDSPParameterID::KgetDevicePermID() const { return 0; }
juce::uint16 KDSPParameterID::KgetModuleID() const { return 0; }
const juce::String& KDSPParameterID::KgetModuleDefinitionName() const { return kemptyText(); }
juce::uint8 KDSPParameterID::KgetModuleType() const { return 0; }
juce::uint8 KDSPParameterID::KgetChannel() const { return 0; }
juce::uint8 KDSPParameterID::KgetAux() const { return 0; }
juce::uint8 KDSPParameterID::KgetParameterNumber() const { return 0; }

// A value set through these defaults is dropped without any sign to the caller, and the matching
// getter goes on answering 0 or the empty text.
void KDSPParameterID::KsetDevicePhysicalID (juce::uint64) {}
void KDSPParameterID::KsetDevicePermID (juce::uint16) {}
void KDSPParameterID::KsetModuleID (juce::uint16) {}
void KDSPParameterID::KsetModuleDefinitionNameFromBytes (const juce::uint8*) {}
void KDSPParameterID::KsetModuleDefinitionName (const juce::String&) {}
void KDSPParameterID::KsetModuleType (juce::uint8) {}
void KDSPParameterID::KsetChannel (juce::uint8) {}
void KDSPParameterID::KsetAux (juce::uint8) {}
void KDSPParameterID::KsetParameterNumber (juce::uint8) {}

juce::uint64 KDSPParameterID::KgetParameterKey() { return parameterKey; }
// Until a variant stores a key, this returns kKeyNotComputed, so that value must not be taken for
// a real key.
juce::uint64 KDSPParameterID::KupdateParameterKey() { return parameterKey; }
juce::uint32 KDSPParameterID::KgetParameterAddress() { return 0; }
juce::uint32 KDSPParameterID::KupdateParameterAddress() { return 0; }

bool KDSPParameterID::kwriteElement (juce::OutputStream& stream, const char* elementName)
{
    // The qualified call bypasses virtual dispatch, so a variant may override KwriteDSPParamXML
    // and call this function from it without endless recursion. The attribute writer inside is
    // still dispatched to the variant. For the name "X" the output is a line feed, "<X", the
    // attributes, ">", a line feed and "</X>".
    return KUtility::KwriteStringToStream (stream, juce::String ("\n<") + elementName)
        && KDSPParameterID::KwriteDSPParamXML (stream)
        && KUtility::KwriteStringToStream (stream, juce::String ("\n</") + elementName + ">");
}

const juce::String& KDSPParameterID::kemptyText()
{
    // Getters return a reference, which needs an object that outlives the call; a local static is
    // built on first use and then stays.
    static const juce::String empty;
    return empty;
}
