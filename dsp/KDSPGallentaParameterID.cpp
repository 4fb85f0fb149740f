/*
 * Identifies a device parameter by a text path and derives its 64-bit key and 32-bit address by
 * hashing that path. The setters rebuild the path at once, while loading from XML leaves it as it
 * was until KupdateParameterKey or KupdatePath runs. After a load, one of these has to be called
 * before KgetParameterAddress or KgetPath is used. Questions about the device go to the module
 * reference, which takes no part in the path.
 */
#include "dsp/KDSPGallentaParameterID.h"

#include "definitions/KDefinitionXmlReading.h"
#include "dsp/KDSPXmlNames.h"

namespace
{
    // Null for a null pointer as well as for an identifier of another kind, so callers need only
    // one check.
    const KDSPGallentaParameterID* gallentaOrNull (const KDSPParameterID* other)
    {
        return dynamic_cast<const KDSPGallentaParameterID*> (other);
    }
}

bool KDSPGallentaParameterID::KloadDSPParamXMLAttribute (const juce::XmlElement& element)
{
    KDSPParameterID::KloadDSPParamXMLAttribute (element);
    instance = KDefinitionXml::KgetIntegerAttribute (element, KDSPXml::kInstance, 0);
    moduleText = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kModuleText);
    handle = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kHandle);
    offset = KDefinitionXml::KgetIntegerAttribute (element, KDSPXml::kOffset, 0);
    return moduleReference.KloadModuleRefXML (element);
}

bool KDSPGallentaParameterID::KwriteDSPParamXML (juce::OutputStream& stream)
{
    return kwriteElement (stream, KDSPXml::kGallentaControl);
}

// Numbers of 0 and empty texts are left out; the numbers come back as 0 through the defaults given
// on loading. The first failed write ends the method, and what was written before it stays in the
// stream.
bool KDSPGallentaParameterID::KwriteDSPParamXMLAttribute (juce::OutputStream& stream)
{
    if (instance != 0 && ! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kInstance, juce::String (instance)))
        return false;
    if (moduleText.isNotEmpty() && ! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kModuleText, moduleText))
        return false;
    if (handle.isNotEmpty() && ! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kHandle, handle))
        return false;
    if (offset != 0 && ! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kOffset, juce::String (offset)))
        return false;
    return moduleReference.KwriteModuleRefXML (stream);
}

bool KDSPGallentaParameterID::KisSameParameter (const KDSPParameterID* other) const
{
    const auto* o = gallentaOrNull (other);
    return o != nullptr && moduleText == o->moduleText && handle == o->handle && offset == o->offset
        && moduleReference.KisSame (&o->moduleReference);
}

bool KDSPGallentaParameterID::KisSameDevice (const KDSPParameterID* other) const
{
    const auto* o = gallentaOrNull (other);
    return o != nullptr && moduleReference.KisSameDevice (&o->moduleReference);
}

void KDSPGallentaParameterID::KcopyFrom (const KDSPParameterID* other)
{
    KDSPParameterID::KcopyFrom (other);

    const auto* o = gallentaOrNull (other);
    // An identifier of another kind has passed on its base part by now and has nothing more to
    // give.
    if (o == nullptr || o == this)
        return;

    moduleText = o->moduleText;
    handle = o->handle;
    offset = o->offset;
    instance = o->instance;
    // The path travels with its parts, so the copy has the same address as its source without a
    // rebuild.
    path = o->path;
    moduleReference.KcopyFrom (&o->moduleReference);
}

juce::uint64 KDSPGallentaParameterID::KgetDevicePhysicalID() const { return moduleReference.KgetDevicePhysicalID(); }
juce::uint16 KDSPGallentaParameterID::KgetDevicePermID() const { return moduleReference.KgetDevicePermID(); }
const juce::String& KDSPGallentaParameterID::KgetModuleDefinitionName() const { return moduleReference.KgetModuleDefinitionName(); }
void KDSPGallentaParameterID::KsetDevicePhysicalID (juce::uint64 id) { moduleReference.KsetDevicePhysicalID (id); }
void KDSPGallentaParameterID::KsetDevicePermID (juce::uint16 id) { moduleReference.KsetDevicePermID (id); }

juce::uint64 KDSPGallentaParameterID::KgetParameterKey()
{
    // A cached key is returned without a look at the parts, so a setter's change reaches the key
    // only through KupdateParameterKey.
    return parameterKey != kKeyNotComputed ? parameterKey : KupdateParameterKey();
}

juce::uint64 KDSPGallentaParameterID::KupdateParameterKey()
{
    KupdatePath();
    parameterKey = (juce::uint64) path.hashCode64();
    return parameterKey;
}

juce::uint32 KDSPGallentaParameterID::KgetParameterAddress() { return (juce::uint32) path.hashCode(); }
juce::uint32 KDSPGallentaParameterID::KupdateParameterAddress() { return KgetParameterAddress(); }

juce::String KDSPGallentaParameterID::KgeneratePath (int instanceNumber, const juce::String& module,
                                                     const juce::String& handleText, int offsetNumber)
{
    // Empty texts keep their separators: instance 0, no module text, no handle and offset 0 give
    // "/dspcName/0///0/1".
    return "/dspcName/" + juce::String (instanceNumber) + "/" + module + "/" + handleText + "/"
         + juce::String (offsetNumber) + "/1";
}

void KDSPGallentaParameterID::KupdatePath()
{
    path = KgeneratePath (instance, moduleText, handle, offset);
}

void KDSPGallentaParameterID::KsetModuleText (const juce::String& text)
{
    if (text == moduleText)
        return;
    moduleText = text;
    KupdatePath();
}

void KDSPGallentaParameterID::KsetHandle (const juce::String& text)
{
    if (text == handle)
        return;
    handle = text;
    KupdatePath();
}

void KDSPGallentaParameterID::KsetOffset (int value)
{
    // An equal value ends here without a rebuild, so the path stays exactly as it was.
    if (value == offset)
        return;
    offset = value;
    KupdatePath();
}
