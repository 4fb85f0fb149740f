#pragma once

#include <juce_core/juce_core.h>

/** Which parameter inside a module: four address bytes and a cache of their packed form
    (module type in the top byte, parameter number in the low byte). The setters never touch
    the cache; KupdatePackedAddress brings it up to date. */
class KDSPParameterAddress
{
public:
    /** The cache value that means "not computed yet". Bytes 255/255/255/255 pack to it too, so
        such an address is simply recomputed on every KgetPackedAddress. */
    static constexpr juce::uint32 kAddressNotComputed = 0xffffffffu;

    KDSPParameterAddress() = default;

    juce::uint8 KgetModuleType() const noexcept { return moduleType; }
    juce::uint8 KgetChannel() const noexcept { return channel; }
    juce::uint8 KgetAux() const noexcept { return aux; }
    juce::uint8 KgetParameterNumber() const noexcept { return parameterNumber; }

    void KsetModuleType (juce::uint8 value) noexcept { moduleType = value; }
    void KsetChannel (juce::uint8 value) noexcept { channel = value; }
    void KsetAux (juce::uint8 value) noexcept { aux = value; }
    void KsetParameterNumber (juce::uint8 value) noexcept { parameterNumber = value; }

    /** Splits a packed address into the four bytes; the cache is not touched. */
    void KsetFromPackedAddress (juce::uint32 packed) noexcept;

    /** Packs the four bytes, stores the result in the cache and returns it. */
    juce::uint32 KupdatePackedAddress() noexcept;

    /** The cache, or KupdatePackedAddress when it is not computed yet. */
    juce::uint32 KgetPackedAddress() noexcept;

    /** Copies the four bytes, not the cache; nothing for null. */
    void KcopyFrom (const KDSPParameterAddress* other) noexcept;

    // Byte comparisons; each is false for null.
    bool KisSameParameterNumber (const KDSPParameterAddress* other) const noexcept;
    bool KisSameAux (const KDSPParameterAddress* other) const noexcept;
    bool KisSameChannel (const KDSPParameterAddress* other) const noexcept;
    bool KisSameModuleParameter (const KDSPParameterAddress* other) const noexcept;
    bool KisSameAddress (const KDSPParameterAddress* other) const noexcept;

    /** Writes MT, C, A and P in decimal, one write each; false at the first failed one. */
    bool KwriteParamAddressXML (juce::OutputStream& stream) const;

    /** Reads the long form (MOD_TYPE, CHNL_ID, AUX_ID, PARAM_ID) or the compact one, as a
        non-empty MOD_DEF_NAME selects; each number is cut to 8 bits, missing gives 0. The
        cache is not touched. Always true. */
    bool KloadParamAddressXML (const juce::XmlElement& element);

private:
    juce::uint8 moduleType = 0;
    juce::uint8 channel = 0;
    juce::uint8 aux = 0;
    juce::uint8 parameterNumber = 0;
    juce::uint32 packedAddress = kAddressNotComputed;
};
