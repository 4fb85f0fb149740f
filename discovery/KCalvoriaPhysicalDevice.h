#pragma once

#include "compiler/images/KKelvanNetworkConfig.h"
#include "discovery/KKelvanFirmware.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KNetworkAddress.h"

/** The discovered device of the Calvoria family and the base of the Pembra family's
    discovered devices (their proxies derive from KCalvoriaDeviceProxy).

    It does no network work: each request hands a remote command to the proxy, which runs it
    on a pooled processor thread (mode 0). A request answers whether the command was handed
    over and a processor started; false without a proxy of the class it needs. The device's
    answer comes back later through the proxy's action messages.

    The device keeps the network record of its last network-setup request and the firmware
    image of its last firmware operation (null again when that operation fails); a running
    command holds its own references to both. Message thread. */
class KCalvoriaPhysicalDevice : public KPhysicalDevice
{
public:
    /** Object ID of the family's plain device, and its network-view tile. */
    static constexpr int kCalvoriaViewObjectID = 410001;

    explicit KCalvoriaPhysicalDevice (KDeviceProxy* proxy);
    ~KCalvoriaPhysicalDevice() override;

    // --- answers of the family ---

    int KgetViewObjectID() override;

    /** MANUFACTURER of the proxy's device definition; "Kelvan" without one. */
    juce::String KgetVendorName() override;

    /** The proxy's picture; without a proxy the IMAGE of the component's own definition when
        that is a processor-family definition, else the shared default. */
    juce::String KgetImageName() override;

    /** With a Dante proxy, as the base. Without one, a proxy of the family answers from the
        first Dante interface of its identity record (the interface number is not used). */
    juce::String KgetDanteDeviceIp (juce::int32 interfaceNumber) override;
    juce::String KgetDanteDeviceSubnetMask (juce::int32 interfaceNumber) override;
    juce::String KgetDanteDeviceGateway (juce::int32 interfaceNumber) override;
    bool KgetDanteDeviceDHCP (juce::int32 interfaceNumber) override;

    /** "l", "m" and "n" from a proxy of the family (its USB boot-console work) reach the
        status listeners as KdeviceModeChanged (device, false, false), (device, true, false)
        and (device, false, true), then a change notification; the rest as the base. */
    void KhandleDeviceAction (const juce::String& message) override;

    // --- firmware work ---

    /** A query of a device reached remotely; false here. */
    virtual bool KrequestRemoteDeviceQuery();

    /** Loads a firmware image of the kind from the file, tests it and hands it to the proxy
        for a network upload (remote command 23). Needs an online proxy of the family (else
        message 210); a kind-1 image must carry the device's boot ID. A failed load or test
        drops the image and names its reason (the firmware operations of the devices answer
        false without a message only without a proxy of the family); a command that cannot
        start gives message 214. */
    virtual bool KloadDeviceFirmware (int kind, int upgradeType, const juce::File& file, juce::String& message);

    /** Network recovery: not offered by the family (message 327, false). */
    virtual bool KloadRecoveryFirmware (int kind, const juce::File& file, juce::String& message);

    /** Loads an image for the USB-serial boot console (remote command 24). Type 0: the image
        must carry the device's boot ID; type 1: an image built for the general boot ID 0x4040
        is re-stamped with the device's before it is sent. Other types: false, nothing kept. */
    virtual bool KloadDeviceUSBFirmware (int type, const juce::String& name, const juce::File& file, juce::String& message);

    // --- requests (codes of KCalvoriaDeviceProxy) ---

    bool KrequestRemoteReset();
    bool KrequestFrontPanelFlashing (bool on);
    bool KrequestMute (bool on);
    bool KrequestPasswordChange (const juce::String& newPassword);

    /** A new network record: the device's own interface copied from the proxy, the two Dante
        interfaces from the arguments, DNS zero; sent with code 5. Without a proxy of the
        family the stored record stays. */
    bool KrequestDanteNetworkSetup (const KIPv4Bytes& ip0, const KIPv4Bytes& mask0, const KIPv4Bytes& gateway0, bool dhcp0,
                                    const KIPv4Bytes& ip1, const KIPv4Bytes& mask1, const KIPv4Bytes& gateway1, bool dhcp1);

    /** A new network record (stored even when nothing can be sent): the device's own interface
        from the arguments, the Dante interfaces copied from the paired Dante proxy (zero
        without one); sent with code 5. */
    bool KrequestEthernetSetup (const KIPv4Bytes& ip, const KIPv4Bytes& mask, const KIPv4Bytes& gateway, bool dhcp,
                                const KIPv4Bytes& dns);

    bool KrequestUdpTestOnInterface (const juce::String& localInterface);
    bool KrequestNetworkTestReset();
    bool KrequestSimpleCPUCommand();
    bool KrequestRTClock();

    /** The clock set (code 25) and then the reset (code 0), run one after the other on one
        processor thread: the device takes a new clock only at its next start, so a reset that
        overtook the clock set would restart it with its old clock. */
    bool KrequestRTClockThenReset();

    // --- accessors ---

    /** DNS_IP of the proxy's record; null without a proxy of the family. */
    std::optional<KIPv4Bytes> KgetDNSAddress() const;

    juce::String KgetDevicePassword() const;
    bool KisLocalPasswordValid() const;

    /** Hands the local password to the proxy, then asks the known-device file to be
        rewritten (the manager writes it on its next tick). The proxy's answer; false without
        a proxy of the family. */
    bool KsetLocalPassword (const juce::String& password, bool force);

    /** A login: the password is compared with the one the device reports (through the
        record's own comparison) and kept, as KsetLocalPassword does, only when it is the
        device's (or the device has none). A refused password leaves what was kept. False
        when refused or without a proxy of the family. Never logs the text. */
    bool KloginWithPassword (const juce::String& password);

    /** From the status flags of the proxy's identity record: 0 when flag 0x8 is set (the
        firmware does not match), else 1 when flag 0x4 is set, else 2 (also when the proxy has
        no record); 0 without a proxy. */
    int KgetDeviceFlagState() const;

    /** Flag 0x2 of the status flags (clock out of step); clockAhead gets flag 0x10. False for
        both without a proxy or record. */
    bool KgetDeviceFlagBits (bool& clockAhead) const;

    juce::uint16 KgetBootID() const;
    int KgetFirmwareType() const;
    bool KhasRealTimeClock() const;
    bool KisHollinRecoveryAvailable() const;

    /** Asks a running USB-serial load to stop; false, nothing changed, when none runs. */
    bool KabortUSBFirmwareLoad();

    // --- what the requests left ---

    KKelvanNetworkConfig* KgetNetworkConfig() const noexcept;
    KKelvanFirmware* KgetFirmwareImage() const noexcept;

protected:
    /** Runs remote command code on the proxy in mode 0; false without a proxy. */
    bool krunRemoteCommand (int code, const juce::Array<juce::var>& values = {});

    /** Stores the image in place of the earlier one (null drops it). */
    void ksetFirmwareImage (KKelvanFirmware* image);

    /** Hands the stored image over as remote command code; message 214 when it cannot start. */
    bool ksendFirmwareImage (int code, juce::String& message);

    /** A refused firmware operation: drops the stored image, the message becomes the row's
        text, false. */
    bool krefuseFirmware (int row, juce::String& message);

    /** A firmware file that an image reader refused: drops the stored image and answers false
        with the reader's message, or, when it gave none, 395 for a file that cannot be read
        and 298 for one that holds no firmware image the reader knows. */
    bool krefuseFirmwareFile (const juce::File& file, const juce::String& loadMessage, juce::String& message);

    /** True when the proxy is online; otherwise message 210 and false. */
    bool kcheckOnline (juce::String& message) const;

    /** A dialog message text, current language with English as fallback. */
    static const juce::String& kmessage (int row);

private:
    juce::ReferenceCountedObjectPtr<KKelvanNetworkConfig> networkConfig;
    juce::ReferenceCountedObjectPtr<KKelvanFirmware> firmwareImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaPhysicalDevice)
};

/** A discovered Calvoria DSP processor. Its requests need the proxy to be a
    KCalvoriaDSPDeviceProxy and answer false, or the empty text, without one. */
class KCalvoriaDSPPhysicalDevice : public KCalvoriaPhysicalDevice
{
public:
    using KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice;

    int KgetViewObjectID() override;

    /** Starts the load of a compiled design: remote command 14 when the flag is set, 13
        otherwise, on a pooled thread, with the images in the order netlist, schematic,
        preset, 3rd-party configuration, then the text. The command holds its own
        references, so the caller may release the images at once. When it started the
        device's state becomes 3 (KsetStateOffline) and the answer is true. */
    bool KloadProjectToDevice (juce::ReferenceCountedObject* netlist, juce::ReferenceCountedObject* preset,
                               juce::ReferenceCountedObject* schematic, juce::ReferenceCountedObject* thirdParty,
                               const juce::String& text, bool flag);

    /** Remote command 21 with the preset number; true when it started. */
    bool KrequestPresetRecall (juce::uint16 presetNumber);

    /** NETLIST_HASH and SCHEMATIC_HASH of the proxy's identity record when that is a
        KCalvoriaDeviceID; empty otherwise. */
    juce::String KgetNetlistHash() const;
    juce::String KgetSchematicHash() const;

    /** Writes the schematic the processor holds, with its device ID and every preset value
        it holds (by netlist index, slots 0 to 69), as a schematic file at the path. Needs a
        KCalvoriaDSPDeviceProxy that has read the schematic; each failure is logged. True
        when the file was written. */
    bool KexportDeviceSchamaticAndPresetToFile (const juce::String& path);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDSPPhysicalDevice)
};

/** A discovered Calvoria mini panel. */
class KCalvoriaMiniPhysicalDevice : public KCalvoriaPhysicalDevice
{
public:
    using KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice;
    int KgetViewObjectID() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaMiniPhysicalDevice)
};

/** A discovered Calvoria touch panel. */
class KCalvoriaTouchPhysicalDevice : public KCalvoriaPhysicalDevice
{
public:
    using KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice;
    int KgetViewObjectID() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaTouchPhysicalDevice)
};

/** A discovered Calvoria PC panel. */
class KCalvoriaPCPhysicalDevice : public KCalvoriaPhysicalDevice
{
public:
    using KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice;
    int KgetViewObjectID() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaPCPhysicalDevice)
};

/** A discovered Calvoria site master; its proxy takes the web files (remote command 20). */
class KCalvoriaSMPhysicalDevice : public KCalvoriaPhysicalDevice
{
public:
    using KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice;
    int KgetViewObjectID() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaSMPhysicalDevice)
};
