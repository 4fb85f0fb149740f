#pragma once

#include <juce_core/juce_core.h>

/** Which module on which device a parameter belongs to. Held by value inside the parameter
    identifiers that address a module. A device physical ID of 0 ties it to no device. */
class KDSPModuleReference
{
public:
    KDSPModuleReference() = default;

    juce::uint64 KgetDevicePhysicalID() const noexcept { return devicePhysicalID; }
    juce::uint16 KgetDevicePermID() const noexcept { return devicePermID; }
    juce::uint16 KgetModuleID() const noexcept { return moduleID; }
    const juce::String& KgetModuleDefinitionName() const noexcept { return moduleDefinitionName; }

    void KsetDevicePhysicalID (juce::uint64 id) noexcept { devicePhysicalID = id; }
    void KsetDevicePermID (juce::uint16 id) noexcept { devicePermID = id; }
    void KsetModuleID (juce::uint16 id) noexcept { moduleID = id; }
    void KsetModuleDefinitionName (const juce::String& name) { moduleDefinitionName = name; }

    /** Takes the name from a zero-terminated byte text as device images carry it: a text of
        at most 8 bytes is kept whole; a longer one is cut at its first 0xFF or zero byte and
        after at most 8 bytes. Bytes that are no valid UTF-8 are kept one character per byte.
        A null pointer gives the empty name. */
    void KsetModuleDefinitionNameFromBytes (const juce::uint8* bytes);

    /** Copies all four fields; nothing for null. */
    void KcopyFrom (const KDSPModuleReference* other);

    /** The same module on the same device: both names non-empty and equal, and both device
        IDs and the module ID equal. False for null. */
    bool KisSame (const KDSPModuleReference* other) const;
    bool KisSameModuleID (const KDSPModuleReference* other) const;
    bool KisSameDevice (const KDSPModuleReference* other) const;

    /** Both names non-empty and equal: two unnamed modules are never the same. */
    bool KisSameModuleDefinition (const KDSPModuleReference* other) const;

    /** Writes the compact attributes: MN always, MID, DEVICE_PHYSICAL_ID and DEVICE_PERM_ID
        only when not 0; one write each, false at the first failed one. */
    bool KwriteModuleRefXML (juce::OutputStream& stream) const;

    /** Reads the long or the compact form, as a non-empty MOD_DEF_NAME selects; missing
        attributes give 0 or the empty name. Always true. */
    bool KloadModuleRefXML (const juce::XmlElement& element);

    /** True when the element is in the long form, which only older documents carry. */
    static bool KisLongForm (const juce::XmlElement& element);

private:
    juce::uint64 devicePhysicalID = 0;
    juce::uint16 devicePermID = 0;
    juce::uint16 moduleID = 0;
    juce::String moduleDefinitionName;
};
