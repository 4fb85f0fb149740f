#pragma once

#include <juce_core/juce_core.h>

/** The four address bytes of a DSP parameter inside its module, and the 32-bit key they pack
    into: module type (bits 31-24), channel (23-16, 255 = the module level), aux (15-8) and
    parameter number (7-0). The same layout as the packed address of a parameter identifier. */
struct KParameterKeyBytes
{
    juce::uint8 moduleType = 0;
    juce::uint8 channel = 0;
    juce::uint8 aux = 0;
    juce::uint8 parameterNumber = 0;

    juce::uint32 KgetKey() const noexcept
    {
        return ((juce::uint32) moduleType << 24) | ((juce::uint32) channel << 16) | ((juce::uint32) aux << 8) | parameterNumber;
    }

    static KParameterKeyBytes KfromKey (juce::uint32 key) noexcept
    {
        return { (juce::uint8) (key >> 24), (juce::uint8) (key >> 16), (juce::uint8) (key >> 8), (juce::uint8) key };
    }
};

/** Channel byte of a value that belongs to the module as a whole. */
inline constexpr juce::uint8 kModuleLevelChannel = 255;

/** One stored value of a module preset: the typed value, its value kind (0 integer, 1 boolean,
    2 floating point, 3 text, 4 anything else), its key, and the texts the preset screens list
    it with. A plain record owned by its KModulePreset. Message thread. */
struct KModulePresetValue
{
    KModulePresetValue() = default;
    KModulePresetValue (KParameterKeyBytes keyBytes, const juce::var& value);

    /** The value kind of a value's type: integers 0, booleans 1, floating point 2, texts 3,
        anything else 4. */
    static int KgetValueKind (const juce::var& value);

    /** Stores the value and the value kind of its type. */
    void KsetValue (const juce::var& newValue);

    juce::uint32 KgetKey() const noexcept { return keyBytes.KgetKey(); }

    /** Reads a DSP_V element: value kind VT (0 when missing), the value V converted by that
        kind, and the address bytes in the compact or the long form. */
    void KloadXML (const juce::XmlElement& element);

    /** Writes the DSP_V element: the address bytes, VT when the kind is not 0, V escaped.
        False at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream) const;

    /** Takes over the value kind, a copy of the value and the key bytes of another record. */
    void KcopyFrom (const KModulePresetValue& other);

    // Listing fields, filled by KModulePreset::KcollectValues.
    bool described = false;
    juce::String deviceName;
    juce::String moduleName;
    int channel = 0;
    int aux = 0;           ///< -1 when the module definition does not use aux
    juce::String parameterName;
    juce::String displayText;

    juce::var value { 0 };
    int valueKind = 0;
    KParameterKeyBytes keyBytes;
};
