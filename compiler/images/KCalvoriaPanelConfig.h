#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The user-interface configuration a Calvoria panel receives: the compiled panel document
    and, for wall controllers and control processors, an extra block. The hash and the cache
    file "<device ID>_Panel.xml" cover the document only. Reference counted, shared between the
    device that fills it and the proxy that uploads it; message thread. */
class KCalvoriaPanelConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KCalvoriaPanelConfig>;

    KCalvoriaPanelConfig();
    ~KCalvoriaPanelConfig() override;

    void KsetDeviceID (juce::uint64 id) noexcept { deviceID = id; }
    juce::uint64 KgetDeviceID() const noexcept { return deviceID; }

    /** A new block of `size` bytes replaces the old one, for the caller to fill. */
    juce::uint8* KallocateDataBuffer (juce::uint32 size);
    juce::uint8* KallocateExtraDataBuffer (juce::uint32 size);
    void KreleaseExtraDataBuffer();

    const juce::uint8* KgetDataBuffer (juce::uint32& size) const;
    const juce::uint8* KgetExtraDataBuffer (juce::uint32& size) const;

    /** MD5 of the document (not the extra block); stored and returned. */
    juce::String KgenerateHash();
    const juce::String& KgetHash() const noexcept { return hash; }

    /** Writes the document; refused for device ID 0. */
    bool KwriteToCacheFile();

private:
    juce::uint64 deviceID = 0;
    juce::String hash;
    std::vector<juce::uint8> data;
    std::vector<juce::uint8> extraData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaPanelConfig)
};
