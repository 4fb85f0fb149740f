#pragma once

#include "discovery/KPhysicalDanteDeviceStatusListener.h"
#include "discovery/KPhysicalDeviceStatusListener.h"
#include "foundation/KNetworkAddress.h"
#include "model/system/KSystemDeviceAccess.h"
#include "pages/KDeviceReferenceMaps.h"
#include "project/KBaseContainer.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

class KComponent;
class KDeviceGenericParameterID;
class KDeviceSchematicAccess;
class KGenericProtocolParameter;
class KPhysicalDevice;

/** The project's device tables, keyed by each device's 16-bit component ID, that the project
    hands to every device before a save and a load: the 64-bit IDs of the discovered devices
    the devices are mapped to, the same for the DSP devices, their DSP types and each device's
    generic-protocol data (KgetGenericProtocolData), which the generic controls of the pages
    copy. The same table types as the pages take. */
using KDeviceIDTable = KDeviceIDMap;
using KDSPTypeTable = KDSPTypeMap;
using KProtocolDescriptionTable = KGenericProtocolDataMap;

/** What every project device shares: a container of its children (schematic, panels, control
    containers) that is also the offline counterpart of one discovered device. It keeps the
    mapping to that device, the control IP address the engineer gave it, an optional attribute
    record and the last online state it read; it answers the questions of the project, the
    editors, the network view, the compiler and the load with neutral defaults that the family
    classes override; and it passes the Dante queries of the tools to the mapped device.

    It never stands alone: a family class derives from a connectivity component first and from
    this second. While mapped, the device is a status listener of the discovered device and,
    when that is Dante-capable, in its two Dante lists; the discovered device tells it when it
    is destroyed, and the device leaves the lists when it is unmapped or destroyed itself.

    Message thread, except KdeviceDestroyed, which runs on the thread that destroys the
    discovered device while it holds the message manager's lock. The discovered device is not
    owned; the attribute record is. */
class KBaseDevice : public KBaseContainer,
                    public KPhysicalDeviceStatusListener,
                    public KPhysicalDanteDeviceStatusListener,
                    public KSystemDeviceAccess
{
public:
    /** With a discovered device: mapped to it at once (no manager lookup), with the ID of its
        identity record (0 when it has no proxy). Loads the nine default child elements. */
    explicit KBaseDevice (KPhysicalDevice* physicalDevice = nullptr);

    /** Unmaps (the base's unmapping) and deletes the attribute record. */
    ~KBaseDevice() override;

    // --- device questions (the defaults; families answer from their definition) ---

    virtual juce::uint16 KgetDeviceComponentID() { return 0; }

    /** MODEL_NAME of the mapped device's identity record; empty without one. */
    virtual juce::String KgetModelName();

    virtual juce::String KgetPhysicalModel() { return {}; }
    virtual juce::String KgetProcessorName() { return {}; }
    virtual bool KisFixedArchitecture() { return true; }
    virtual bool KhasFixedModules() { return false; }

    /** The online flag of the mapped device's proxy; false when not mapped or without proxy. */
    virtual bool KisMappedDeviceOnline();

    /** Whether another device uses the control IP; false here. */
    virtual bool KisControlIPInUse (const juce::String& ip, juce::String& message) { return false; }

    /** The object ID of the network-view tile: the generic tile here. */
    virtual juce::int32 KgetNetworkViewGUIObjectID();

    /** Unmaps first, then maps to the discovered device of the ID (found through the
        discovered-device manager). False when there is none: the fields are left as they
        were, so an ID that a loader stored stays and is written back. */
    virtual bool KmapPhysicalDevice (juce::uint64 deviceID);

    /** Leaves the mapped device's lists; the device pointer and the ID become empty. True. */
    virtual bool KunmapPhysicalDevice();

    /** Stores the text and derives the control key from it: 0x0F000000 in the upper half and
        the IPv4 address in the lower (0 when the text is no address). True. */
    virtual bool KsetMappedControlIP (const juce::String& ip);

    /** Empty text, key 0. True. */
    virtual bool KclearMappedControlIP();

    virtual bool KisDSPDevice() { return false; }
    virtual bool KcanExportDesign() { return false; }
    virtual bool KcanImportDesign() { return false; }
    virtual bool KhasConfigurationMap() { return false; }
    virtual bool KhasControlMap() { return false; }

    /** The attribute record; null unless the device made one. */
    virtual KDeviceGenericParameterID* KgetDeviceAttributeData() { return attributeData.get(); }

    /** The device-level values of the generic protocol that drives the device, which every
        generic control addressing the device carries; null here (owned by the device). */
    virtual const KDeviceGenericParameterID* KgetGenericProtocolData() { return nullptr; }

    /** The attribute definitions of the device's protocol or driver; null here. */
    virtual const std::vector<std::unique_ptr<KGenericProtocolParameter>>* KgetDeviceAttributeList() { return nullptr; }

    /** Copies the mapped Dante device's channel names into the network-audio point labels;
        nothing here. */
    virtual void KupdateDanteIONamesFromPhysicalDevice (juce::int32& receiveCount, juce::int32& transmitCount) {}

    /** "Unknown" here. */
    virtual const juce::String& KgetManufacturer();

    /** The mapped device's picture, else the shared default picture. */
    virtual juce::String KgetDeviceImageName();

    virtual juce::int32 KgetDSPDeviceType() { return 0; }

    /** The mapped device's number of IO points of a type and direction (0 in, 1 out); 0 when
        not mapped. */
    virtual juce::int32 KgetNumberOfIOPoints (juce::int32 pointType, juce::int32 direction);

    virtual juce::uint16 KgetMaxAudioIO() { return 0; }
    virtual juce::uint16 KgetMaxNetworkIO() { return 0; }
    virtual juce::uint16 KgetMaxLogicIO() { return 0; }
    virtual juce::uint16 KgetMaxControlIO() { return 0; }
    virtual juce::uint16 KgetMaxTriggerIO() { return 0; }
    virtual juce::uint16 KgetMaxReservedIO() { return 0; }
    virtual juce::uint16 KgetMaxHWChannel() { return 0; }
    virtual juce::uint16 KgetHWModuleID() { return 0; }
    virtual juce::uint16 KgetMaxCPUChannel() { return 0; }
    virtual juce::uint16 KgetCPUModuleID() { return 0; }
    virtual juce::uint16 KgetMaxSysChannel() { return 0; }
    virtual juce::uint16 KgetSysModuleID() { return 0; }

    // --- the load road (the defaults; families do the work) ---

    /** Panel devices re-point their controls through the tables; nothing here. */
    virtual void KremapControlParameterDevices (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs,
                                                const KDSPTypeTable& dspTypes, const KProtocolDescriptionTable& protocols) {}

    /** Compiles the device for a load: the four tables, then what the caller learns (mapped,
        mapped device name, online, load mode), the message text failures are appended to and
        the result code (0 nothing to report, 1 not mapped, 2 failure). True here. */
    virtual bool KcompileDevice (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs,
                                 const KDSPTypeTable& dspTypes, const KProtocolDescriptionTable& protocols,
                                 bool& mapped, juce::String& mappedDeviceName, bool& online,
                                 juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode)
    {
        return true;
    }

    /** Checks the device before a load (result code, appended message). True here. */
    virtual bool KvalidateDevice (juce::uint32& resultCode, juce::String& message) { return true; }

    /** Whether KvalidateDevice, which every save runs, takes each schematic child through the
        compile's placement: a design that cannot be compiled then refuses every save. False
        here. */
    virtual bool KvalidatesSchematics() { return false; }

    /** Switches the mapped device's Dante transmit channels on. True here. */
    virtual bool KsetDanteChannelsOn (juce::int32& resultCode, juce::String& message) { return true; }

    /** Pushes the device's files to the mapped device and adds that device to the monitored
        list. True here. */
    virtual bool KpushDeviceFiles (juce::Array<KPhysicalDevice*>& monitoredDevices, bool load,
                                   bool skipDanteNames, juce::String& message)
    {
        return true;
    }

    /** Switches the mapped device's Dante transmit channels off. True here. */
    virtual bool KsetDanteChannelsOff (juce::int32& resultCode, juce::String& message) { return true; }

    /** Reads the device's run-time values back once it is online. True here. */
    virtual bool KgoOnline (juce::int32& resultCode, juce::String& message) { return true; }

    // --- discovered-device status ---

    /** When the destroyed device is the mapped one: unmaps. */
    void KdeviceDestroyed (KPhysicalDevice* device) override;

    // --- mapping ---

    juce::uint64 KgetMappedDeviceID() const noexcept override { return mappedDeviceID; }
    KPhysicalDevice* KgetMappedPhysicalDevice() const noexcept { return mappedDevice; }
    juce::uint64 KgetMappedControlKey() const noexcept { return controlKey; }
    const juce::String& KgetMappedControlIP() const noexcept { return mappedControlIP; }
    bool KhasMappedControlIP() const noexcept { return mappedControlIP.isNotEmpty(); }

    /** True when an ID is stored and its device was found. */
    bool KisMapped() const noexcept { return mappedDeviceID != 0 && mappedDevice != nullptr; }

    /** True when the mapped device is a Dante device or carries a Dante proxy. */
    bool KisMappedDanteCapable() const;

    /** NAME of the mapped device's identity record; empty without one. */
    juce::String KgetMappedDeviceName() const;

    /** The ID in the mapped device's identity record; 0 without one. */
    juce::uint64 KgetMappedPhysicalDeviceID() const;

    /** The six MAC bytes of the mapped device's identity record, as a copy; none without
        one. */
    std::optional<KMACBytes> KgetMappedDeviceMac() const;

    /** With a mapped device: reads its proxy's online flag (false without a proxy), keeps
        and returns it. Without one: the value kept last. */
    bool KgetLastOnlineState();

    // --- children by kind ---

    /** The first child of that kind, in child order; null without one. */
    KBaseContainer* KgetThirdPartyControlContainer();
    KBaseContainer* KgetScheduleContainer();
    KBaseContainer* KgetWebServerContainer();

    /** The setting of the first schematic child; 0 without one. */
    juce::int32 KgetChildSchematicSetting();

    /** Stores the setting in the first schematic child; nothing without one. */
    void KsetChildSchematicSetting (juce::int32 setting);

    /** The CPU, system and hardware components of the first child when it is a schematic;
        otherwise all three null. */
    void KgetChildSchematicInfo (KComponent*& cpu, KComponent*& system, KComponent*& hardware);

    // --- Dante queries, passed to the mapped device ---
    // The answer when nothing is mapped: empty texts, 0, false, null; mute states true; the
    // shared empty lists. The interface queries refuse an interface number of 2 or more with
    // a log line (a negative one is passed on).

    juce::String KgetDanteDeviceIp (juce::int32 interfaceNumber);
    juce::String KgetDanteDeviceSubnetMask (juce::int32 interfaceNumber);
    juce::String KgetDanteDeviceGateway (juce::int32 interfaceNumber);
    bool KgetDanteDeviceDHCP (juce::int32 interfaceNumber);
    juce::String KgetDanteDeviceMac (juce::int32 interfaceNumber);
    juce::int32 KgetDanteInterfaceSpeed (juce::int32 interfaceNumber);
    bool KgetDanteInterfaceOnline (juce::int32 interfaceNumber);
    juce::int32 KgetDanteInterfaceTxUtil (juce::int32 interfaceNumber);
    juce::int32 KgetDanteInterfaceTxError (juce::int32 interfaceNumber);
    juce::int32 KgetDanteInterfaceRxUtil (juce::int32 interfaceNumber);
    juce::int32 KgetDanteInterfaceRxError (juce::int32 interfaceNumber);
    juce::int32 KgetDanteDeviceClockState (juce::int32 interfaceNumber);
    juce::String KgetDanteDeviceClockStateName (juce::int32 interfaceNumber);
    juce::int32 KgetDanteInterfaceCount();
    juce::int32 KgetDanteReceiveChannelCount();
    juce::int32 KgetDanteTransmitChannelCount();
    juce::String KgetDanteTransmitChannelName (juce::int32 channel);
    juce::String KgetDanteTransmitChannelLabel (juce::int32 channel);
    juce::String KgetDanteReceiveChannelName (juce::int32 channel);
    juce::String KgetDanteReceiveConnectionName (juce::int32 channel);
    bool KgetDanteTransmitChannelMuteState (juce::int32 channel);
    const juce::String* KgetDanteTransmitChannelNames();
    const juce::String* KgetDanteTransmitChannelLabels();
    const juce::uint8* KgetDanteTransmitChannelMuteStates();
    const juce::String* KgetDanteReceiveChannelNames();
    const juce::String* KgetDanteReceiveConnectionNames();
    juce::String KgetDanteDeviceName() override;
    juce::String KgetDanteVendorName();
    juce::String KgetDanteProductType();
    juce::String KgetDanteProductVersion();
    juce::String KgetDanteModelName();
    juce::String KgetDanteSoftwareVersion();
    juce::String KgetDanteFirmwareVersion();
    juce::int64 KgetDanteSampleRate();
    juce::int64 KgetDanteEncoding();
    const juce::Array<juce::int64>& KgetDanteAvailableSampleRates();
    const juce::Array<juce::int64>& KgetDanteAvailableEncodings();
    juce::int32 KgetDanteCapabilityMask();
    bool KisDantePreferredMaster();

    // Values the mapped device keeps from its Dante proxy.
    juce::uint16 KgetDanteProxyValue6();
    juce::int32 KgetDanteClockStatus();
    juce::String KgetDanteStatusText();
    juce::int64 KgetDanteLatency();
    juce::int64 KgetDanteCompanionLatency();
    juce::int64 KgetDanteMinimumLatency();

protected:
    /** Dante devices make their attribute record; the device owns it from here on. */
    void KsetDeviceAttributeData (std::unique_ptr<KDeviceGenericParameterID> data);

    /** For loaders: the ID read from a file, kept while no device of that ID is found. */
    void KsetMappedDeviceID (juce::uint64 deviceID) noexcept { mappedDeviceID = deviceID; }

    /** The mapping of an element: a mapped device is unmapped (the base's unmapping), then
        MAPPED_DEVICE_ID (a signed decimal; missing or unparsable: 0) becomes the stored ID,
        without mapping, and MAPPED_CONTROL_IP the control IP with its key (cleared when
        missing). Nothing is marked modified. */
    void KloadMappingAttributes (const juce::XmlElement& element);

    /** MAPPED_DEVICE_ID (signed decimal) when the ID is not 0, MAPPED_CONTROL_IP (escaped)
        when the IP is not empty; false at the first failed write. */
    bool KsaveMappingAttributes (juce::OutputStream& stream) const;

private:
    /** Joins the discovered device's lists (the Dante ones when it is Dante-capable). */
    void kregisterWith (KPhysicalDevice& device);

    /** The first child whose object ID the object ID table gives to that class. */
    KBaseContainer* kfindChildContainer (const char* className);

    /** The first child that is a schematic. */
    KDeviceSchematicAccess* kfindSchematicChild();

    juce::uint64 mappedDeviceID = 0;
    KPhysicalDevice* mappedDevice = nullptr;
    juce::String mappedControlIP;
    juce::uint64 controlKey = 0;
    std::unique_ptr<KDeviceGenericParameterID> attributeData;
    bool lastOnlineState = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBaseDevice)
};
