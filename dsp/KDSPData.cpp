/*
 * Reads one control element into address fields, builds a parameter identifier from them, and uses
 * it to get the proxy through which the parameter's value is read or written. KloadXML comes
 * first, because the identifier is made from whatever the fields hold at that moment. The value
 * methods all go through KgetDeviceValue, which stores the device ID in the entry and asks the
 * proxy manager again, so the entry keeps no proxy pointer between calls. Reads use the proxy's
 * cached value, while a changed value goes to KupdateNetwork and is followed by a pause that all
 * entries share.
 */
#include "dsp/KDSPData.h"

#include "definitions/KDefinitionXmlReading.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "dsp/KDSPXmlNames.h"
#include "foundation/KTextConversions.h"
#include "proxies/KDSPKelvanProxy.h"
#include "proxies/KDSPProxyManager.h"

#include <atomic>

namespace
{
    constexpr int kDSPDataDefaultWritePause = 20;

    std::atomic<int>& dspDataWritePause()
    {
        // Built on the first call, so the pause is ready even when a static object elsewhere asks
        // for it during start-up.
        static std::atomic<int> pause { kDSPDataDefaultWritePause };
        return pause;
    }

    juce::uint8 dspDataReadByte (const juce::XmlElement& element, const char* name, int defaultValue)
    {
        // Keeps the low eight bits instead of clamping: 256 becomes 0 and -1 becomes 255.
        return (juce::uint8) (KDefinitionXml::KgetIntegerAttribute (element, name, defaultValue) & 0xff);
    }

    /** Byte-block parameters keep their values as blocks of bytes, not numbers. */
    bool dspDataHoldsBytes (const KDSPProxy* proxy)
    {
        // The cast gives null for a null proxy as well as for another proxy class, so both count
        // as not holding bytes.
        const auto* native = dynamic_cast<const KDSPKelvanProxy*> (proxy);
        return native != nullptr && native->KgetValueType() == K_VALUE_TYPE_BINARY;
    }
}

KDSPData::KDSPData() = default;
KDSPData::~KDSPData() = default;

int KDSPData::KgetWritePause() noexcept { return dspDataWritePause().load(); }
// A negative pause becomes 0, which makes KsetDeviceValue skip the sleep.
void KDSPData::KsetWritePause (int milliseconds) noexcept { dspDataWritePause() = juce::jmax (0, milliseconds); }

bool KDSPData::KisSameParameter (const KDSPParameterID* identifier) const
{
    // A null identifier also casts to null and is simply no match, so KDSPEntryLists::KfindEntry
    // can pass its argument on unchecked.
    const auto* other = dynamic_cast<const KDSPKelvanParameterID*> (identifier);
    return other != nullptr
        && other->KgetDSPType() == dspType
        && other->KgetModuleDefinitionName() == moduleDefinitionName
        && other->KgetModuleID() == moduleID
        && other->KgetDevicePermID() == devicePermID
        && other->KgetModuleType() == moduleType
        && other->KgetChannel() == addressChannel
        && other->KgetAux() == addressAux
        && other->KgetParameterNumber() == addressParameter;
}

bool KDSPData::KloadXML (const juce::XmlElement* element)
{
    // Returns before any field is touched, so an entry loaded earlier keeps its address.
    if (element == nullptr)
        return false;

    // This channel stays out of the identifier; the one that addresses the device is
    // addressChannel, read from a different attribute below.
    channel = dspDataReadByte (*element, KDSPXml::kEntryChannel, 0);
    processorTarget = dspDataReadByte (*element, KDSPXml::kProcessorTarget, 0);
    dspType = dspDataReadByte (*element, KDSPXml::kDSPType, 1);
    moduleDefinitionName = element->getStringAttribute (KDSPXml::kModuleName);
    moduleID = KDefinitionXml::KgetUInt16Attribute (*element, KDSPXml::kModuleID);
    devicePermID = KDefinitionXml::KgetUInt16Attribute (*element, KDSPXml::kDevicePermID);
    moduleType = dspDataReadByte (*element, KDSPXml::kModuleType, 0);
    addressChannel = dspDataReadByte (*element, KDSPXml::kChannel, 0);
    addressAux = dspDataReadByte (*element, KDSPXml::kAux, 0);
    addressParameter = dspDataReadByte (*element, KDSPXml::kParameterNumber, 0);
    readWrite = element->getBoolAttribute (KDSPXml::kReadWrite, false);
    return true;
}

std::unique_ptr<KDSPKelvanParameterID> KDSPData::KcreateParameterID() const
{
    auto id = std::make_unique<KDSPKelvanParameterID>();
    id->KsetDSPType (dspType);
    id->KsetProcessorTarget (processorTarget);
    id->KsetModuleDefinitionName (moduleDefinitionName);
    id->KsetModuleID (moduleID);
    id->KsetDevicePermID (devicePermID);
    id->KsetModuleType (moduleType);
    id->KsetChannel (addressChannel);
    id->KsetAux (addressAux);
    id->KsetParameterNumber (addressParameter);
    // This is 0 until KcreateParameterIDForDevice has stored a device.
    id->KsetDevicePhysicalID (devicePhysicalID);
    // The text, address and key depend on the fields set above, so these calls stay after the last
    // setter.
    id->KupdateIdentifierText();
    id->KupdateParameterAddress();
    id->KupdateParameterKey();
    return id;
}

std::unique_ptr<KDSPKelvanParameterID> KDSPData::KcreateParameterIDForDevice (juce::uint64 deviceID)
{
    // The ID outlasts this call: a later KcreateParameterID without a device uses the same one.
    devicePhysicalID = deviceID;
    return KcreateParameterID();
}

KDSPProxy* KDSPData::KgetDeviceValue (juce::uint64 deviceID)
{
    auto id = KcreateParameterIDForDevice (deviceID);
    // The identifier is freed when this method returns, so the manager may use the pointer only
    // during the call.
    return KDSPProxyManager::KgetInstance()->KgetDSPProxy (deviceID, id.get());
}

juce::String KDSPData::KgetDeviceValueText (juce::uint64 deviceID)
{
    const auto* proxy = KgetDeviceValue (deviceID);
    if (proxy == nullptr)
        return {};

    const auto value = proxy->KgetCachedValueData();
    if (dspDataHoldsBytes (proxy))
    {
        const auto* bytes = value.getBinaryData();
        return bytes != nullptr ? bytes->toString() : juce::String();
    }

    // Numbers are not turned into text: a cached integer 5 gives an empty string, not "5".
    return value.isString() ? value.toString() : juce::String();
}

bool KDSPData::KsetDeviceValue (juce::uint64 deviceID, const juce::var& value)
{
    auto* proxy = KgetDeviceValue (deviceID);
    if (proxy == nullptr)
        return false;

    // An equal value returns before the write and the pause, so applying a preset the device
    // already holds costs no sleeping time.
    if (KDSPProxy::KisSameValue (proxy->KgetCachedValueData(), value))
        return true;

    // A write that could not even be queued has not happened; say so.
    if (! proxy->KupdateNetwork (value, false))
        return false;

    // Blocks the calling thread: 50 changed values at 20 ms hold it for at least a second. The
    // pause is read once, so the test and the sleep use the same number even if it is changed in
    // between.
    if (const int pause = KgetWritePause(); pause > 0)
        juce::Thread::sleep (pause);
    return true;
}

bool KDSPData::KwriteDeviceValue (juce::uint64 deviceID, juce::XmlElement* element)
{
    if (element == nullptr)
        return false;

    const auto* proxy = KgetDeviceValue (deviceID);
    if (proxy == nullptr)
        return false;

    const auto value = proxy->KgetCachedValueData();
    if (dspDataHoldsBytes (proxy))
    {
        const auto* bytes = value.getBinaryData();
        if (bytes == nullptr)
            return false;
        // KDSPEntryLists parses this attribute back with loadFromHexString, so the text has to
        // remain hexadecimal digits.
        element->setAttribute (KDSPXml::kValue, KUtility::KconvertMemoryBlockToHexText (*bytes));
        return true;
    }

    element->setAttribute (KDSPXml::kValue, juce::String ((int) value));
    return true;
}
