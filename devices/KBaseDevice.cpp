/*
 * Ties a device in a project to a physical device on the network and answers questions about it by
 * forwarding them, with a fixed default while nothing is mapped. The link is a pointer plus a
 * 64-bit ID, and the ID can stand alone: after a load, or once the device has left the network.
 * Mapping registers this object as a listener and unmapping removes it, which must happen before
 * either side goes away. The control address and its key are kept apart from that link. Only the
 * ID and the address are saved.
 */
#include "devices/KBaseDevice.h"

#include "devices/KDeviceSchematicAccess.h"
#include "devices/KDeviceTables.h"
#include "devices/KDeviceXmlNames.h"
#include "discovery/KDantePhysicalDevice.h"
#include "discovery/KDeviceID.h"
#include "discovery/KPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "dsp/KDeviceGenericParameterID.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "foundation/KNetworkAddress.h"
#include "model/KComponent.h"
#include "proxies/KDeviceProxy.h"

#include <limits>

namespace
{
    // The upper half of a control key: marks an ID made from an IPv4 address alone.
    constexpr juce::uint64 kBaseDeviceControlKeyTag = (juce::uint64) 0x0F000000 << 32;

    // The generic tile of the network view.
    constexpr juce::int32 kBaseDeviceGenericTileObjectID = 410000;

    // Dante devices have at most two network interfaces.
    constexpr juce::int32 kBaseDeviceDanteInterfaces = 2;

    /** The mapped device's answer, or the default when nothing is mapped. */
    template <typename Result, typename Query>
    Result baseDeviceForward (KPhysicalDevice* device, Result fallback, Query query)
    {
        // The query runs at once and only for a mapped device, so the callers' lambdas can use the
        // reference without a check. Result is deduced from the fallback unless the caller names
        // it.
        return device != nullptr ? query (*device) : fallback;
    }

    /** As baseDeviceForward, after refusing an interface number the device cannot have. */
    template <typename Result, typename Query>
    Result baseDeviceForwardInterface (KPhysicalDevice* device, const char* refusal, juce::int32 interfaceNumber,
                                       Result fallback, Query query)
    {
        // Tested before the mapping, so a bad number is logged even when nothing is mapped. With a
        // limit of 2, interfaces 0 and 1 pass, while 2 is logged and gives the fallback.
        if (interfaceNumber >= kBaseDeviceDanteInterfaces)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, juce::String (refusal) + juce::String (interfaceNumber));
            return fallback;
        }

        return baseDeviceForward (device, fallback, query);
    }

    bool baseDeviceIsDanteCapable (const KPhysicalDevice& device)
    {
        // Either sign is enough: the device is of the Dante class, or it holds a Dante proxy. The
        // proxy can come and go, so the answer may change while the device stays mapped.
        return dynamic_cast<const KDantePhysicalDevice*> (&device) != nullptr || device.KgetDanteProxy() != nullptr;
    }
}

KBaseDevice::KBaseDevice (KPhysicalDevice* physicalDevice)
{
    KsetAcceptedChildTags (KDeviceTables::KgetChildTags (KDeviceChildTable::deviceDefault));

    if (physicalDevice != nullptr)
    {
        // The device is given directly, so the lookup in the manager that KmapPhysicalDevice makes
        // is not needed here.
        kregisterWith (*physicalDevice);
        mappedDevice = physicalDevice;
        // Without a proxy the ID is 0 although the pointer is set. Such a device still answers the
        // forwarded questions, but it counts as offline in KisMappedDeviceOnline and its ID is not
        // saved.
        mappedDeviceID = physicalDevice->KgetProxy() != nullptr ? physicalDevice->KgetProxy()->KgetDeviceID64() : 0;
    }
}

KBaseDevice::~KBaseDevice()
{
    // Not the virtual call: the family parts are gone already.
    KBaseDevice::KunmapPhysicalDevice();
    attributeData.reset();
}

//==============================================================================
juce::String KBaseDevice::KgetModelName()
{
    // Two things can be missing, the device and its ID record; either one gives an empty name.
    auto* record = mappedDevice != nullptr ? mappedDevice->KgetDeviceIDRecord() : nullptr;
    return record != nullptr ? record->KgetModelName() : juce::String();
}

bool KBaseDevice::KisMappedDeviceOnline()
{
    // The ID alone does not make a device online: after a load, or once the device has left, the
    // ID is set while the pointer is null.
    if (mappedDeviceID == 0 || mappedDevice == nullptr || mappedDevice->KgetProxy() == nullptr)
        return false;

    return mappedDevice->KgetProxy()->KisOnline();
}

juce::int32 KBaseDevice::KgetNetworkViewGUIObjectID()
{
    return kBaseDeviceGenericTileObjectID;
}

// An existing mapping is dropped before the lookup, so an unknown ID leaves the device unmapped
// rather than on its old one. If there was only a stored ID and no pointer, a failed lookup leaves
// that ID in place, and it can be tried again later.
bool KBaseDevice::KmapPhysicalDevice (juce::uint64 deviceID)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (mappedDevice != nullptr)
        KunmapPhysicalDevice();

    auto* device = KPhysicalDeviceManager::KgetInstance()->KgetPhysicalDevice (deviceID);
    if (device == nullptr)
        return false;

    kregisterWith (*device);
    mappedDeviceID = deviceID;
    mappedDevice = device;
    return true;
}

bool KBaseDevice::KunmapPhysicalDevice()
{
    // The mapping fields and the listener lists are changed without a lock of their own here, so
    // the caller has to hold the message manager.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (mappedDevice != nullptr)
    {
        // The listeners are removed while the pointer is still set, because afterwards there is no
        // way back to the device's lists.
        mappedDevice->KremoveStatusListener (this);

        // Both Dante lists are left whatever the device is now: it may have lost its Dante
        // proxy since the mapping, and a pointer left behind would be called after this
        // device is gone.
        mappedDevice->KremoveDanteStatusListener (this);
        mappedDevice->KremoveDanteRefreshListener (this);
    }

    mappedDevice = nullptr;
    // Cleared even when no device was mapped, so this also forgets an ID that came from a file.
    // Calling it twice does no harm, and the result is true in both cases.
    mappedDeviceID = 0;
    return true;
}

bool KBaseDevice::KsetMappedControlIP (const juce::String& ip)
{
    mappedControlIP = ip;
    // The key is 0x0F00000000000000 combined by OR with the number made from the address, and it
    // is set together with the text so that the two always match. Mapping or unmapping a physical
    // device touches neither.
    controlKey = kBaseDeviceControlKeyTag | KUtility::KconvertIPTextToInt (ip);
    return true;
}

bool KBaseDevice::KclearMappedControlIP()
{
    mappedControlIP.clear();
    // A key of 0 means no control address. Setting an empty text is not the same, as the tag bits
    // would remain in the key.
    controlKey = 0;
    return true;
}

const juce::String& KBaseDevice::KgetManufacturer()
{
    return KDeviceTables::KgetUnknownManufacturer();
}

juce::String KBaseDevice::KgetDeviceImageName()
{
    return mappedDevice != nullptr ? mappedDevice->KgetImageName() : KDeviceTables::KgetDefaultImageName();
}

juce::int32 KBaseDevice::KgetNumberOfIOPoints (juce::int32 pointType, juce::int32 direction)
{
    return mappedDevice != nullptr ? mappedDevice->KgetChannelCount (pointType, direction) : 0;
}

void KBaseDevice::KdeviceDestroyed (KPhysicalDevice* device)
{
    // Comparing the pointers ignores a notice about a device other than the mapped one.
    if (device != nullptr && device == mappedDevice)
    {
        // The device left the network, not the project: the ID is kept, so the next save
        // still names the device it was mapped to.
        const auto keptID = mappedDeviceID;
        // This calls back into the departing device to remove the listeners, so the notice has to
        // arrive while that object is still usable. Unmapping sets the ID to 0, which is why it is
        // saved before and put back after.
        KunmapPhysicalDevice();
        mappedDeviceID = keptID;
    }
}

//==============================================================================
bool KBaseDevice::KisMappedDanteCapable() const
{
    // Judged anew at each call, so it follows a Dante proxy that appears or goes after the
    // mapping.
    return mappedDevice != nullptr && baseDeviceIsDanteCapable (*mappedDevice);
}

juce::String KBaseDevice::KgetMappedDeviceName() const
{
    return mappedDevice != nullptr ? mappedDevice->KgetDeviceName() : juce::String();
}

juce::uint64 KBaseDevice::KgetMappedPhysicalDeviceID() const
{
    // Asks the device's own record, not the stored mappedDeviceID. Once the device has left the
    // network this gives 0, while the stored ID still names it.
    auto* record = mappedDevice != nullptr ? mappedDevice->KgetDeviceIDRecord() : nullptr;
    return record != nullptr ? record->KgetDeviceID() : 0;
}

std::optional<KMACBytes> KBaseDevice::KgetMappedDeviceMac() const
{
    auto* record = mappedDevice != nullptr ? mappedDevice->KgetDeviceIDRecord() : nullptr;
    // The empty optional tells a missing device or record apart from an address whose bytes are
    // all zero.
    return record != nullptr ? std::make_optional (record->KgetMAC()) : std::nullopt;
}

bool KBaseDevice::KgetLastOnlineState()
{
    // Refreshed only while a device is mapped; a mapped device without a proxy counts as offline.
    // After unmapping, the last answer stays: a device seen online and then gone still gives true
    // here, but false from KisMappedDeviceOnline.
    if (mappedDevice != nullptr)
        lastOnlineState = mappedDevice->KgetProxy() != nullptr && mappedDevice->KgetProxy()->KisOnline();

    return lastOnlineState;
}

void KBaseDevice::KsetDeviceAttributeData (std::unique_ptr<KDeviceGenericParameterID> data)
{
    // Takes ownership and destroys the data held before; passing null just clears it.
    attributeData = std::move (data);
}

void KBaseDevice::kregisterWith (KPhysicalDevice& device)
{
    device.KaddStatusListener (this);

    // The Dante lists are joined only if the device is capable at this moment. Unmapping leaves
    // them without asking again, so the two need not agree on the answer.
    if (baseDeviceIsDanteCapable (device))
    {
        device.KaddDanteStatusListener (this);
        device.KaddDanteRefreshListener (this);
    }
}

//==============================================================================
KBaseContainer* KBaseDevice::kfindChildContainer (const char* className)
{
    // The class name comes from the object ID table, not from the C++ type, so a child whose ID
    // has no row is passed over. The first match that really is a container wins; a matching row
    // on another kind of object does not end the search.
    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* child = KgetChild (i);
        const auto* row = child != nullptr ? KObjectIDTable::KfindRow (child->KgetObjectID()) : nullptr;
        // Made into a String so that the characters are compared; two plain char pointers would be
        // compared by address.
        if (row != nullptr && juce::String (row->className) == className)
            if (auto* container = dynamic_cast<KBaseContainer*> (child))
                return container;
    }

    return nullptr;
}

// These three search the children at each call, so they follow children being added or removed,
// and they give null if there is no such container.
KBaseContainer* KBaseDevice::KgetThirdPartyControlContainer() { return kfindChildContainer ("KProjectThirdPartyControlContainer"); }
KBaseContainer* KBaseDevice::KgetScheduleContainer() { return kfindChildContainer ("KProjectScheduleContainer"); }
KBaseContainer* KBaseDevice::KgetWebServerContainer() { return kfindChildContainer ("KProjectWebServerContainer"); }

KDeviceSchematicAccess* KBaseDevice::kfindSchematicChild()
{
    // Recognises the schematic by the interface it implements, wherever it stands among the
    // children; the first one wins.
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* schematic = dynamic_cast<KDeviceSchematicAccess*> (KgetChild (i)))
            return schematic;

    return nullptr;
}

juce::int32 KBaseDevice::KgetChildSchematicSetting()
{
    auto* schematic = kfindSchematicChild();
    // 0 is also the answer without a schematic, so a caller cannot tell it from a setting of 0.
    return schematic != nullptr ? schematic->KgetDeviceSchematicSetting() : 0;
}

void KBaseDevice::KsetChildSchematicSetting (juce::int32 setting)
{
    // Without a schematic child the setting is dropped silently, as nothing here keeps it for
    // later.
    if (auto* schematic = kfindSchematicChild())
        schematic->KsetDeviceSchematicSetting (setting);
}

void KBaseDevice::KgetChildSchematicInfo (KComponent*& cpu, KComponent*& system, KComponent*& hardware)
{
    // Cleared first, so the caller finds null and not old pointers when there is no schematic to
    // fill them in.
    cpu = system = hardware = nullptr;

    // Asks child 0 alone, whereas the setting above is looked for among all children. A schematic
    // at another index leaves the three pointers null.
    if (auto* schematic = dynamic_cast<KDeviceSchematicAccess*> (KgetChild (0)))
        schematic->KgetDeviceSchematicComponents (cpu, system, hardware);
}

//==============================================================================
juce::String KBaseDevice::KgetDanteDeviceIp (juce::int32 n)
{
    // The refusal text ends in a space because the number is appended to it. The same pattern
    // serves the interface questions below, each with its own method name in the text.
    return baseDeviceForwardInterface (mappedDevice, "KBaseDevice->KgetDanteDeviceIp: Invalid interface Number ", n, juce::String(),
                                       [n] (KPhysicalDevice& d) { return d.KgetDanteDeviceIp (n); });
}

juce::String KBaseDevice::KgetDanteDeviceSubnetMask (juce::int32 n)
{
    return baseDeviceForwardInterface (mappedDevice, "KBaseDevice->KgetDanteDeviceSubnetMask: Invalid interface Number ", n, juce::String(),
                                       [n] (KPhysicalDevice& d) { return d.KgetDanteDeviceSubnetMask (n); });
}

juce::String KBaseDevice::KgetDanteDeviceGateway (juce::int32 n)
{
    return baseDeviceForwardInterface (mappedDevice, "KBaseDevice->KgetDanteDeviceGateway: Invalid interface Number ", n, juce::String(),
                                       [n] (KPhysicalDevice& d) { return d.KgetDanteDeviceGateway (n); });
}

bool KBaseDevice::KgetDanteDeviceDHCP (juce::int32 n)
{
    // False can mean that DHCP is off, that the number was refused or that nothing is mapped; only
    // a refused number leaves a log entry here.
    return baseDeviceForwardInterface (mappedDevice, "KBaseDevice->KgetDanteDeviceDHCP: Invalid interface Number ", n, false,
                                       [n] (KPhysicalDevice& d) { return d.KgetDanteDeviceDHCP (n); });
}

juce::String KBaseDevice::KgetDanteDeviceMac (juce::int32 n)
{
    return baseDeviceForwardInterface (mappedDevice, "KBaseDevice->KgetDanteDeviceMac: Invalid interface Number ", n, juce::String(),
                                       [n] (KPhysicalDevice& d) { return d.KgetDanteDeviceMac (n); });
}

juce::int32 KBaseDevice::KgetDanteInterfaceSpeed (juce::int32 n)
{
    return baseDeviceForwardInterface (mappedDevice, "KBaseDevice->KgetDanteInterfaceSpeed: Invalid interface Number ", n, 0,
                                       [n] (KPhysicalDevice& d) { return d.KgetDanteInterfaceSpeed (n); });
}

bool KBaseDevice::KgetDanteInterfaceOnline (juce::int32 n)
{
    return baseDeviceForwardInterface (mappedDevice, "KBaseDevice->KgetDanteInterfaceOnline: Invalid interface Number ", n, false,
                                       [n] (KPhysicalDevice& d) { return d.KgetDanteInterfaceOnline (n); });
}

juce::int32 KBaseDevice::KgetDanteInterfaceTxUtil (juce::int32 n)
{
    // From here on the number goes to the device as it is; this class neither tests nor logs it.
    return baseDeviceForward (mappedDevice, 0, [n] (KPhysicalDevice& d) { return d.KgetDanteInterfaceTxUtil (n); });
}

juce::int32 KBaseDevice::KgetDanteInterfaceTxError (juce::int32 n)
{
    return baseDeviceForward (mappedDevice, 0, [n] (KPhysicalDevice& d) { return d.KgetDanteInterfaceTxError (n); });
}

juce::int32 KBaseDevice::KgetDanteInterfaceRxUtil (juce::int32 n)
{
    return baseDeviceForward (mappedDevice, 0, [n] (KPhysicalDevice& d) { return d.KgetDanteInterfaceRxUtil (n); });
}

juce::int32 KBaseDevice::KgetDanteInterfaceRxError (juce::int32 n)
{
    return baseDeviceForward (mappedDevice, 0, [n] (KPhysicalDevice& d) { return d.KgetDanteInterfaceRxError (n); });
}

juce::int32 KBaseDevice::KgetDanteDeviceClockState (juce::int32 n)
{
    return baseDeviceForward (mappedDevice, 0, [n] (KPhysicalDevice& d) { return d.KgetDanteDeviceClockState (n); });
}

juce::String KBaseDevice::KgetDanteDeviceClockStateName (juce::int32 n)
{
    return baseDeviceForward (mappedDevice, juce::String(), [n] (KPhysicalDevice& d) { return d.KgetDanteDeviceClockStateName (n); });
}

juce::int32 KBaseDevice::KgetDanteInterfaceCount()
{
    return baseDeviceForward (mappedDevice, 0, [] (KPhysicalDevice& d) { return d.KgetDanteInterfaceCount(); });
}

juce::int32 KBaseDevice::KgetDanteReceiveChannelCount()
{
    // Receive channels are the device's inputs and transmit channels its outputs, hence the change
    // of words in these two calls.
    return baseDeviceForward (mappedDevice, 0, [] (KPhysicalDevice& d) { return d.KgetDanteInputCount(); });
}

juce::int32 KBaseDevice::KgetDanteTransmitChannelCount()
{
    return baseDeviceForward (mappedDevice, 0, [] (KPhysicalDevice& d) { return d.KgetDanteOutputCount(); });
}

juce::String KBaseDevice::KgetDanteTransmitChannelName (juce::int32 c)
{
    return baseDeviceForward (mappedDevice, juce::String(), [c] (KPhysicalDevice& d) { return d.KgetDanteTransmitChannelName (c); });
}

juce::String KBaseDevice::KgetDanteTransmitChannelLabel (juce::int32 c)
{
    return baseDeviceForward (mappedDevice, juce::String(), [c] (KPhysicalDevice& d) { return d.KgetDanteTransmitChannelLabel (c); });
}

juce::String KBaseDevice::KgetDanteReceiveChannelName (juce::int32 c)
{
    return baseDeviceForward (mappedDevice, juce::String(), [c] (KPhysicalDevice& d) { return d.KgetDanteReceiveChannelName (c); });
}

juce::String KBaseDevice::KgetDanteReceiveConnectionName (juce::int32 c)
{
    return baseDeviceForward (mappedDevice, juce::String(), [c] (KPhysicalDevice& d) { return d.KgetDanteReceiveConnectionName (c); });
}

bool KBaseDevice::KgetDanteTransmitChannelMuteState (juce::int32 c)
{
    // An unmapped device's channels count as muted, as those of a device without Dante do.
    return baseDeviceForward (mappedDevice, true, [c] (KPhysicalDevice& d) { return d.KgetDanteTransmitChannelMuteState (c); });
}

const juce::String* KBaseDevice::KgetDanteTransmitChannelNames()
{
    // The result type is spelled out because nullptr as the fallback would be deduced as its own
    // type, not as a string pointer. The same holds for the array getters below. The pointer comes
    // straight from the device, so ask again after a change of mapping.
    return baseDeviceForward<const juce::String*> (mappedDevice, nullptr, [] (KPhysicalDevice& d) { return d.KgetDanteTransmitChannelNames(); });
}

const juce::String* KBaseDevice::KgetDanteTransmitChannelLabels()
{
    return baseDeviceForward<const juce::String*> (mappedDevice, nullptr, [] (KPhysicalDevice& d) { return d.KgetDanteTransmitChannelLabels(); });
}

const juce::uint8* KBaseDevice::KgetDanteTransmitChannelMuteStates()
{
    return baseDeviceForward<const juce::uint8*> (mappedDevice, nullptr, [] (KPhysicalDevice& d) { return d.KgetDanteTransmitChannelMuteStates(); });
}

const juce::String* KBaseDevice::KgetDanteReceiveChannelNames()
{
    return baseDeviceForward<const juce::String*> (mappedDevice, nullptr, [] (KPhysicalDevice& d) { return d.KgetDanteReceiveChannelNames(); });
}

const juce::String* KBaseDevice::KgetDanteReceiveConnectionNames()
{
    return baseDeviceForward<const juce::String*> (mappedDevice, nullptr, [] (KPhysicalDevice& d) { return d.KgetDanteReceiveConnectionNames(); });
}

juce::String KBaseDevice::KgetDanteDeviceName()
{
    return baseDeviceForward (mappedDevice, juce::String(), [] (KPhysicalDevice& d) { return d.KgetDanteDeviceName(); });
}

juce::String KBaseDevice::KgetDanteVendorName()
{
    return baseDeviceForward (mappedDevice, juce::String(), [] (KPhysicalDevice& d) { return d.KgetDanteVendorName(); });
}

juce::String KBaseDevice::KgetDanteProductType()
{
    return baseDeviceForward (mappedDevice, juce::String(), [] (KPhysicalDevice& d) { return d.KgetDanteProductType(); });
}

juce::String KBaseDevice::KgetDanteProductVersion()
{
    return baseDeviceForward (mappedDevice, juce::String(), [] (KPhysicalDevice& d) { return d.KgetDanteProductVersion(); });
}

juce::String KBaseDevice::KgetDanteModelName()
{
    return baseDeviceForward (mappedDevice, juce::String(), [] (KPhysicalDevice& d) { return d.KgetDanteModelName(); });
}

juce::String KBaseDevice::KgetDanteSoftwareVersion()
{
    return baseDeviceForward (mappedDevice, juce::String(), [] (KPhysicalDevice& d) { return d.KgetDanteSoftwareVersion(); });
}

juce::String KBaseDevice::KgetDanteFirmwareVersion()
{
    return baseDeviceForward (mappedDevice, juce::String(), [] (KPhysicalDevice& d) { return d.KgetDanteFirmwareVersion(); });
}

juce::int64 KBaseDevice::KgetDanteSampleRate()
{
    // Named as 64 bits because a plain 0 would be deduced as int, and a larger answer would be cut
    // down to it. The encoding and latency getters do the same.
    return baseDeviceForward<juce::int64> (mappedDevice, 0, [] (KPhysicalDevice& d) { return d.KgetDanteSampleRate(); });
}

juce::int64 KBaseDevice::KgetDanteEncoding()
{
    return baseDeviceForward<juce::int64> (mappedDevice, 0, [] (KPhysicalDevice& d) { return d.KgetDanteEncoding(); });
}

const juce::Array<juce::int64>& KBaseDevice::KgetDanteAvailableSampleRates()
{
    // Returns a reference, so the forwarding helper, which returns by value, cannot serve here.
    // The fallback must be a list that outlives the call, not a temporary one.
    return mappedDevice != nullptr ? mappedDevice->KgetDanteAvailableSampleRates() : KDeviceTables::KgetEmptyProjectDeviceList();
}

const juce::Array<juce::int64>& KBaseDevice::KgetDanteAvailableEncodings()
{
    return mappedDevice != nullptr ? mappedDevice->KgetDanteAvailableEncodings() : KDeviceTables::KgetEmptyProjectDeviceList();
}

juce::int32 KBaseDevice::KgetDanteCapabilityMask()
{
    return baseDeviceForward (mappedDevice, 0, [] (KPhysicalDevice& d) { return d.KgetDanteCapabilityMask(); });
}

bool KBaseDevice::KisDantePreferredMaster()
{
    return baseDeviceForward (mappedDevice, false, [] (KPhysicalDevice& d) { return d.KgetDantePreferredMaster(); });
}

juce::uint16 KBaseDevice::KgetDanteProxyValue6()
{
    return baseDeviceForward<juce::uint16> (mappedDevice, 0, [] (KPhysicalDevice& d) { return d.KgetDanteProxyValue6(); });
}

juce::int32 KBaseDevice::KgetDanteClockStatus()
{
    // The value a Dante proxy starts with.
    return baseDeviceForward (mappedDevice, 6, [] (KPhysicalDevice& d) { return d.KgetDanteClockStatus(); });
}

juce::String KBaseDevice::KgetDanteStatusText()
{
    return baseDeviceForward (mappedDevice, juce::String(), [] (KPhysicalDevice& d) { return d.KgetDanteStatusText(); });
}

juce::int64 KBaseDevice::KgetDanteLatency()
{
    return baseDeviceForward<juce::int64> (mappedDevice, 0, [] (KPhysicalDevice& d) { return d.KgetDanteLatency(); });
}

juce::int64 KBaseDevice::KgetDanteCompanionLatency()
{
    return baseDeviceForward<juce::int64> (mappedDevice, 0, [] (KPhysicalDevice& d) { return d.KgetDanteCompanionLatency(); });
}

juce::int64 KBaseDevice::KgetDanteMinimumLatency()
{
    return baseDeviceForward<juce::int64> (mappedDevice, 0, [] (KPhysicalDevice& d) { return d.KgetDanteMinimumLatency(); });
}

//==============================================================================
void KBaseDevice::KloadMappingAttributes (const juce::XmlElement& element)
{
    // The file's ID replaces any mapping the device had.
    if (KgetMappedPhysicalDevice() != nullptr)
        KBaseDevice::KunmapPhysicalDevice();

    // Text that is not accepted as a 64-bit number ends as 0, the value for no mapping, and the
    // rest of the load goes on.
    juce::int64 id = 0;
    if (! KUtility::KparseCheckedInteger (element.getStringAttribute (KDeviceXml::MAPPED_DEVICE_ID),
                                          std::numeric_limits<juce::int64>::min(), std::numeric_limits<juce::int64>::max(), id))
        id = 0;

    // Only the ID is set; the pointer stays null until KmapPhysicalDevice finds the device. It
    // must follow the unmapping above, which would wipe it. The file holds the ID as a signed
    // number: "-1" becomes 0xFFFFFFFFFFFFFFFF.
    KsetMappedDeviceID ((juce::uint64) id);

    // Without the attribute the old address and key are cleared, so loading into a device already
    // in use leaves nothing of them.
    if (element.hasAttribute (KDeviceXml::MAPPED_CONTROL_IP))
        KBaseDevice::KsetMappedControlIP (element.getStringAttribute (KDeviceXml::MAPPED_CONTROL_IP));
    else
        KBaseDevice::KclearMappedControlIP();
}

bool KBaseDevice::KsaveMappingAttributes (juce::OutputStream& stream) const
{
    // The stored ID is written, not the one from the device's record, so a device that has left
    // the network is still named in the file.
    const auto id = KgetMappedDeviceID();
    // An ID of 0 writes nothing and is no failure. The cast matches the load: an ID with its top
    // bit set is written as a negative number and comes back as the same 64 bits. The leading
    // space lets the text follow the element name or another attribute.
    if (id != 0
        && ! KUtility::KwriteStringToStream (stream, juce::String (" ") + KDeviceXml::MAPPED_DEVICE_ID + "=\""
                                                         + juce::String ((juce::int64) id) + "\""))
        return false;

    // Escaped: the text comes from the file or the user as it is.
    const auto& ip = KgetMappedControlIP();
    // No address counts as success without a write. The key is not saved, since loading makes it
    // again from the address.
    return ip.isEmpty()
        || KUtility::KwriteStringToStream (stream, juce::String (" ") + KDeviceXml::MAPPED_CONTROL_IP + "=\""
                                                       + KUtility::KescapeXMLText (ip) + "\"");
}
