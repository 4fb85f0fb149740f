/*
 * Moves a module's name, module ID and two device IDs between raw image bytes, XML attributes and
 * other references. Loading accepts two attribute spellings, chosen by KisLongForm; the address
 * class asks the same function, so both parts of one parameter element are read in the same form.
 * Writing produces the compact form only.
 */
#include "dsp/KDSPModuleReference.h"

#include "definitions/KDefinitionXmlReading.h"
#include "dsp/KDSPXmlNames.h"
#include "foundation/KTextConversions.h"

#include <cstring>

namespace
{
    constexpr size_t moduleReferenceNameBytes = 8;

    // Names come from device images as raw bytes; valid UTF-8 is read as such, anything else
    // one character per byte, so that no byte is lost and no decoder complains.
    juce::String moduleReferenceNameFromBytes (const juce::uint8* bytes, size_t length)
    {
        const auto* text = reinterpret_cast<const char*> (bytes);
        // A name cut at eight bytes can end inside a multi-byte character. Seven ASCII letters and
        // the first byte of a two-byte character fail this test, so the whole name is then read
        // one character per byte.
        if (juce::CharPointer_UTF8::isValidString (text, (int) length))
            return juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + length));

        juce::String name;
        // Two bytes per input byte are enough: values from 0x80 to 0xFF take two bytes each in
        // UTF-8, lower ones take one.
        name.preallocateBytes (length * 2);
        for (size_t i = 0; i < length; ++i)
            name += juce::String::charToString ((juce::juce_wchar) bytes[i]);
        return name;
    }
}

void KDSPModuleReference::KsetModuleDefinitionNameFromBytes (const juce::uint8* bytes)
{
    if (bytes == nullptr)
    {
        moduleDefinitionName = {};
        return;
    }

    // The text must end in a zero byte somewhere, because strlen runs on past the eighth byte
    // until it finds one.
    const auto length = std::strlen (reinterpret_cast<const char*> (bytes));
    // The 0xFF cut applies to longer texts only. The bytes 'A', 'B', 0xFF and a zero have length 3
    // and keep all three characters; with seven more non-zero bytes after the 0xFF the length is
    // 10 and the name becomes "AB".
    if (length <= moduleReferenceNameBytes)
    {
        moduleDefinitionName = moduleReferenceNameFromBytes (bytes, length);
        return;
    }

    size_t used = 0;
    while (used < moduleReferenceNameBytes && bytes[used] != 0x00 && bytes[used] != 0xff)
        ++used;
    moduleDefinitionName = moduleReferenceNameFromBytes (bytes, used);
}

void KDSPModuleReference::KcopyFrom (const KDSPModuleReference* other)
{
    if (other != nullptr)
        *this = *other;
}

bool KDSPModuleReference::KisSame (const KDSPModuleReference* other) const
{
    // The name comparison has to stay first, as it rejects null before the other operands
    // dereference the pointer.
    return KisSameModuleDefinition (other) && devicePhysicalID == other->devicePhysicalID
        && devicePermID == other->devicePermID && moduleID == other->moduleID;
}

bool KDSPModuleReference::KisSameModuleID (const KDSPModuleReference* other) const
{
    return other != nullptr && moduleID == other->moduleID;
}

bool KDSPModuleReference::KisSameDevice (const KDSPModuleReference* other) const
{
    return other != nullptr && devicePhysicalID == other->devicePhysicalID && devicePermID == other->devicePermID;
}

bool KDSPModuleReference::KisSameModuleDefinition (const KDSPModuleReference* other) const
{
    return other != nullptr && moduleDefinitionName.isNotEmpty()
        && moduleDefinitionName == other->moduleDefinitionName;
}

bool KDSPModuleReference::KwriteModuleRefXML (juce::OutputStream& stream) const
{
    // The name is always written, even empty, so that a reader never mistakes the element
    // for one without a module.
    if (! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kModuleName, moduleDefinitionName))
        return false;
    // Leaving out a zero loses nothing, since the loader takes a missing attribute as 0.
    if (moduleID != 0 && ! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kModuleID, juce::String (moduleID)))
        return false;
    // Signed decimal, as the files have always held it; the reader takes it back modulo 2^64.
    if (devicePhysicalID != 0
        && ! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kDevicePhysicalID, juce::String ((juce::int64) devicePhysicalID)))
        return false;
    return devicePermID == 0 || KDefinitionXml::KwriteAttribute (stream, KDSPXml::kDevicePermID, juce::String (devicePermID));
}

bool KDSPModuleReference::KloadModuleRefXML (const juce::XmlElement& element)
{
    // Both branches assign all four fields, so a reference that is loaded again keeps nothing from
    // its earlier contents.
    if (KisLongForm (element))
    {
        moduleDefinitionName = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kLongModuleName);
        moduleID = KDefinitionXml::KgetUInt16Attribute (element, KDSPXml::kLongModuleID);
        devicePhysicalID = 0; // the long form never carried one
        devicePermID = KDefinitionXml::KgetUInt16Attribute (element, KDSPXml::kLongDevicePermID);
        return true;
    }

    moduleDefinitionName = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kModuleName);
    moduleID = KDefinitionXml::KgetUInt16Attribute (element, KDSPXml::kModuleID);
    devicePhysicalID = KUtility::KparseLeadingInteger64 (element.getStringAttribute (KDSPXml::kDevicePhysicalID));
    devicePermID = KDefinitionXml::KgetUInt16Attribute (element, KDSPXml::kDevicePermID);
    return true;
}

bool KDSPModuleReference::KisLongForm (const juce::XmlElement& element)
{
    return KDefinitionXml::KgetTextAttribute (element, KDSPXml::kLongModuleName).isNotEmpty();
}
