#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The schematic document a processor keeps beside its netlist, so that the console can read
    a device's design back: the bytes of the schematic file, their MD5 text and the project
    they belong to. Filled by the device compile or from the per-device cache file
    "<device ID>_Schematic.xml"; reference counted, shared with the proxies. Message thread,
    or under the owning proxy's lock. */
class KDSPKelvanSchematic : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KDSPKelvanSchematic>;

    KDSPKelvanSchematic();
    ~KDSPKelvanSchematic() override;

    /** The device and the project's ID text and 16-bit value. */
    void KsetDeviceID (juce::uint64 deviceID, const juce::String& projectID, juce::uint16 projectValue);
    juce::uint64 KgetDeviceID() const noexcept { return deviceID; }

    /** The project ID text. */
    const juce::String& KgetInfoText() const noexcept { return projectID; }
    juce::uint16 KgetProjectValue() const noexcept { return projectValue; }

    void KsetDeviceIDList (const juce::Array<juce::uint64>& ids) { deviceIDs = ids; }
    const juce::Array<juce::uint64>& KgetDeviceIDList() const noexcept { return deviceIDs; }

    /** A new block of `size` bytes replaces the data; the caller fills it. */
    juce::uint8* KallocateDataBuffer (juce::uint32 size);
    juce::uint32 KgetDataSize() const noexcept { return (juce::uint32) data.size(); }
    const juce::uint8* KgetDataBuffer() const noexcept { return data.data(); }

    /** MD5 of the data; stored and returned. */
    juce::String KgenerateHash();
    const juce::String& KgetHash() const noexcept { return hash; }

    /** The cache file holds the data; both refuse device ID 0. The load does not regenerate
        the hash: the caller does. */
    bool KwriteToCacheFile();
    bool KloadFromCacheFile();

private:
    juce::uint64 deviceID = 0;
    juce::String projectID;
    juce::uint16 projectValue = 1000;
    juce::Array<juce::uint64> deviceIDs;
    juce::String hash;
    std::vector<juce::uint8> data;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPKelvanSchematic)
};
