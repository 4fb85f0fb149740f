#pragma once

#include "devices/KBaseDevice.h"
#include "devices/KDeviceSchematicAccess.h"
#include "devices/KDeviceTables.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KDantePhysicalDevice.h"
#include "discovery/KDeviceID.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "foundation/KTextConversions.h"
#include "model/KNamedComponent.h"
#include "project/KNamedContainer.h"
#include "proxies/KDanteDeviceProxy.h"

#include <gtest/gtest.h>

/** Small stand-ins for what project devices meet: discovered devices with their proxies, a
    device class as the families build it, and children of the kinds devices look up. */
namespace KDeviceTest
{
    /** A proxy whose identity record is known, whose picture is its own and whose IO counts
        tell their arguments apart. */
    class FakeProxy : public KDeviceProxy
    {
    public:
        explicit FakeProxy (juce::uint64 id, const juce::String& name = "Stage Left")
            : KDeviceProxy (makeRecord (id, name))
        {
        }

        const juce::String& KgetImageName() const override { return image; }
        int KgetIOCount (int kind, int direction) const override { return kind * 10 + direction; }

        static std::unique_ptr<KDeviceID> makeRecord (juce::uint64 id, const juce::String& name)
        {
            auto record = std::make_unique<KDeviceID>();
            record->KsetDeviceID (id);
            record->KsetName (name);
            record->KsetModelName ("CX-4");
            record->KsetMAC ({ 0x02, 0x11, 0x22, 0x33, 0x44, 0x55 });
            return record;
        }

        juce::String image { "device_calvoria_png" };
    };

    /** A discovered Dante device whose Dante answers are fixed values, and which remembers the
        interface and channel numbers it was asked with. */
    class FakeDanteDevice : public KDantePhysicalDevice
    {
    public:
        using KDantePhysicalDevice::KDantePhysicalDevice;

        juce::String KgetDanteDeviceIp (juce::int32 n) override { return asked (n, "10.0.0.9"); }
        juce::String KgetDanteDeviceSubnetMask (juce::int32 n) override { return asked (n, "255.255.0.0"); }
        juce::String KgetDanteDeviceGateway (juce::int32 n) override { return asked (n, "10.0.0.1"); }
        bool KgetDanteDeviceDHCP (juce::int32 n) override { asked (n, {}); return true; }
        juce::String KgetDanteDeviceMac (juce::int32 n) override { return asked (n, "02-11-22-33-44-55"); }
        juce::int32 KgetDanteInterfaceSpeed (juce::int32 n) override { asked (n, {}); return 1000; }
        bool KgetDanteInterfaceOnline (juce::int32 n) override { asked (n, {}); return true; }
        juce::int32 KgetDanteInterfaceTxUtil (juce::int32 n) override { asked (n, {}); return 11; }
        juce::int32 KgetDanteInterfaceRxError (juce::int32 n) override { asked (n, {}); return 14; }
        juce::int32 KgetDanteOutputCount() override { return 16; }
        juce::int32 KgetDanteInputCount() override { return 8; }
        juce::String KgetDanteTransmitChannelName (juce::int32 c) override { return asked (c, "Tx"); }
        bool KgetDanteTransmitChannelMuteState (juce::int32 c) override { asked (c, {}); return false; }
        const juce::String* KgetDanteTransmitChannelNames() override { return transmitNames; }
        juce::String KgetDanteVendorName() override { return "Vendor"; }
        const juce::Array<juce::int64>& KgetDanteAvailableSampleRates() override { return sampleRates; }
        juce::int32 KgetDanteClockStatus() override { return 3; }
        juce::uint16 KgetDanteProxyValue6() override { return 42; }

        juce::String transmitNames[128];
        juce::Array<juce::int64> sampleRates { 44100, 48000 };
        juce::Array<juce::int32> askedWith;

    private:
        juce::String asked (juce::int32 number, const juce::String& answer)
        {
            askedWith.add (number);
            return answer;
        }
    };

    /** A project device as a family builds it: a named component first, the device base
        second. */
    class TestDevice : public KNamedComponent, public KBaseDevice
    {
    public:
        explicit TestDevice (KPhysicalDevice* physicalDevice = nullptr) : KBaseDevice (physicalDevice) {}

        // The component's manufacturer text has the same name; a family names the one it means.
        using KBaseDevice::KgetManufacturer;
        using KBaseDevice::KsetDeviceAttributeData;
        using KBaseDevice::KsetMappedDeviceID;
        using KBaseDevice::KsaveMappingAttributes;

        void useChildTable (KDeviceChildTable table) { KsetAcceptedChildTags (KDeviceTables::KgetChildTags (table)); }
    };

    /** A container stand-in that, once read, writes itself back as the element it was read
        from, as every real child class writes its own element (a container reads back only
        children saved under its tags). */
    class ReadBackContainer : public KNamedContainer
    {
    public:
        bool KloadXML (const juce::XmlElement& element) override
        {
            readAs = element.getTagName();
            return KNamedContainer::KloadXML (element);
        }

        bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override
        {
            if (readAs.isEmpty())
                return KNamedContainer::KsaveXML (stream, a, b, c);
            return KUtility::KwriteStringToStream (stream, "\n<" + readAs) && KNamedContainer::KsaveXML (stream, a, b, c)
                && KUtility::KwriteStringToStream (stream, "\n</" + readAs + ">");
        }

    private:
        juce::String readAs;
    };

    /** A container child of a given object ID. */
    class Child : public ReadBackContainer
    {
    public:
        explicit Child (int objectID) { KsetObjectID (objectID); }
    };

    /** A schematic child: a container that answers the device's schematic questions. */
    class Schematic : public ReadBackContainer, public KDeviceSchematicAccess
    {
    public:
        Schematic() { KsetObjectID (130005); }

        juce::int32 KgetDeviceSchematicSetting() const override { return setting; }
        void KsetDeviceSchematicSetting (juce::int32 value) override { setting = value; }

        void KgetDeviceSchematicComponents (KComponent*& c, KComponent*& s, KComponent*& h) override
        {
            c = &cpu;
            s = &system;
            h = &hardware;
        }

        juce::int32 setting = 0;
        KNamedComponent cpu, system, hardware;
    };

    /** Stands for the project: records the device requests that reach it, one line each,
        and answers yes. */
    struct DeviceRequestRecorder : KNamedContainer
    {
        bool KisDeviceNameFree (juce::uint16 deviceID, const juce::String& name) override
        {
            requests.add ("free " + juce::String (deviceID) + " " + name);
            return true;
        }
        KDeviceData* KgetDeviceData (juce::uint16 deviceID) override
        {
            requests.add ("data " + juce::String (deviceID));
            return nullptr;
        }
        bool KaddDeviceThirdPartyControl (juce::int64 key, juce::uint16 deviceID, juce::uint16 moduleID, const juce::String& name) override
        {
            requests.add ("add " + juce::String (key) + " " + juce::String (deviceID) + " " + juce::String (moduleID) + " " + name);
            return true;
        }
        bool KremoveDeviceThirdPartyControl (juce::int64 key, juce::uint16 deviceID, juce::uint16 moduleID) override
        {
            requests.add ("remove " + juce::String (key) + " " + juce::String (deviceID) + " " + juce::String (moduleID));
            return true;
        }

        juce::StringArray requests;
    };

    /** Empties the discovered-device manager before and after a test, so that every test
        starts from none and leaves none. */
    class ManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { KPhysicalDeviceManager::KdeleteInstance(); }
        void TearDown() override { KPhysicalDeviceManager::KdeleteInstance(); }

        /** A discovered device of class Device made for a new proxy of the ID, handed to the
            manager, which owns it. */
        template <typename Device = KCalvoriaDSPPhysicalDevice>
        Device& addDevice (juce::uint64 id)
        {
            proxies.add (new FakeProxy (id));
            auto device = std::make_unique<Device> (proxies.getLast());
            auto& added = *device;
            EXPECT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (id, std::move (device)));
            return added;
        }

        static void removeDevice (juce::uint64 id) { KPhysicalDeviceManager::KgetInstance()->kremoveDevice (id); }

        // Proxies outlive the devices made for them, as the proxy managers keep them.
        juce::OwnedArray<KDeviceProxy> proxies;
    };
}
