#pragma once

#include "model/KBaseObject.h"

#include <memory>

class KDeviceID;

/** The live counterpart of one device found on the network. It owns the device's identity
    record, which the device services take as the address of their commands.

    Owned by its family's proxy manager; callers keep plain pointers. So far it only holds the
    record. */
class KDeviceProxy : public KBaseObject
{
public:
    /** Takes ownership of the record (which may be null). */
    explicit KDeviceProxy (std::unique_ptr<KDeviceID> identity);
    ~KDeviceProxy() override;

    /** The identity record; null when the proxy has none. */
    KDeviceID* KgetDeviceID() const noexcept { return identityRecord.get(); }

    /** The record's 64-bit device ID; 0 without a record. */
    juce::uint64 KgetDeviceID64() const noexcept;

private:
    std::unique_ptr<KDeviceID> identityRecord;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceProxy)
};
