#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class KDSPKelvanParameterID;
class KDSPParameterID;
class KDSPProxy;

/** One DSP_CONTROL entry of a block of the processor parameter model: the panel channel it
    belongs to and the device parameter it addresses. It makes that parameter's identifier,
    compares itself with identifiers, and reads and writes the parameter's value on a device
    through the DSP proxy manager.

    Owned by its block. Message thread; it holds no lock of its own and passes a proxy's lock
    only to copy the proxy's value. */
class KDSPData
{
public:
    KDSPData();
    virtual ~KDSPData();

    /** True when the identifier is a KDSPKelvanParameterID of the same DSP type, module name,
        module ID, device perm ID and address. The device physical ID and the processor target
        are not compared, so the entry matches its parameter on every device. */
    virtual bool KisSameParameter (const KDSPParameterID* identifier) const;

    /** Reads CH, PEM_PROC_T, DSP_TYPE (1 when missing), MN, MID, DEVICE_PERM_ID, MT, C, A, P and
        RW. False for a null element. */
    bool KloadXML (const juce::XmlElement* element);

    /** The identifier of the entry's parameter on the device last stored in the entry, with
        its target path, packed address and key up to date. */
    std::unique_ptr<KDSPKelvanParameterID> KcreateParameterID() const;

    /** Stores the device ID, then KcreateParameterID. */
    std::unique_ptr<KDSPKelvanParameterID> KcreateParameterIDForDevice (juce::uint64 devicePhysicalID);

    /** The proxy of the entry's parameter on that device (owned by the proxy manager, made
        there when missing), or null. */
    KDSPProxy* KgetDeviceValue (juce::uint64 devicePhysicalID);

    /** The device's current value as text: the bytes of a byte-block parameter read as UTF-8,
        else the value when it is a text; empty when there is neither or no proxy. */
    juce::String KgetDeviceValueText (juce::uint64 devicePhysicalID);

    /** Sends the value to the device when it differs from the proxy's current one (kind and
        value), then waits KgetWritePause milliseconds so that the device is not flooded when
        a preset applies many values. True when the value was already there or its write was
        queued; false without a proxy or when the proxy could not queue the write. */
    bool KsetDeviceValue (juce::uint64 devicePhysicalID, const juce::var& value);

    /** Sets V of the element to the device's current value: hexadecimal bytes for a
        byte-block parameter (false when the proxy holds no bytes), else a decimal integer.
        False for a null element or without a proxy. */
    bool KwriteDeviceValue (juce::uint64 devicePhysicalID, juce::XmlElement* element);

    juce::uint8 KgetChannel() const noexcept { return channel; }
    juce::uint8 KgetAddressChannel() const noexcept { return addressChannel; }
    juce::uint8 KgetAddressAux() const noexcept { return addressAux; }
    juce::uint8 KgetAddressParameter() const noexcept { return addressParameter; }
    bool KisReadWrite() const noexcept { return readWrite; }

    /** The pause after each changed value, in milliseconds (20 unless a test shortens it). */
    static int KgetWritePause() noexcept;
    static void KsetWritePause (int milliseconds) noexcept;

private:
    juce::uint64 devicePhysicalID = 0;
    juce::uint8 channel = 0;
    juce::uint8 processorTarget = 0;
    juce::uint8 dspType = 0;
    juce::String moduleDefinitionName;
    juce::uint16 moduleID = 0;
    juce::uint16 devicePermID = 0;
    juce::uint8 moduleType = 0;
    juce::uint8 addressChannel = 0;
    juce::uint8 addressAux = 0;
    juce::uint8 addressParameter = 0;
    bool readWrite = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPData)
};
