#pragma once

#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "model/KBaseObject.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KTestEnvironment.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/devicetiles/KDeviceTileRegistration.h"
#include "ui/devicetiles/KNVDeviceGUIComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A discovered processor for the tiles (header only): its proxy holds a model definition of a
// chosen firmware type, and the device records the firmware operations the tiles start and
// answers them as told.
namespace KTileTest
{
    /** The size the network view gives every tile. */
    inline constexpr int kTileWidth = 220;
    inline constexpr int kTileHeight = 120;

    class KRecordingProxy : public KCalvoriaDeviceProxy
    {
    public:
        KRecordingProxy (std::unique_ptr<KDeviceID> record, const KPembraDeviceDefinition* model, bool online)
            : KCalvoriaDeviceProxy (std::move (record))
        {
            definition = model;
            KCalvoriaDeviceProxy::KsetOnlineFlag (online);
        }

        /** Records the remote command instead of running it. */
        bool KprocessRemoteCommand (int, int code, const juce::Array<juce::var>&) override
        {
            remoteCommands.push_back (code);
            return true;
        }

        /** Records the commands of an ordered run, in their order, as one run. */
        bool KprocessRemoteCommandsInOrder (int, const std::vector<KRemoteCommand>& commands) override
        {
            orderedRuns.push_back ({});
            for (const auto& command : commands)
            {
                remoteCommands.push_back (command.code);
                orderedRuns.back().push_back (command.code);
            }
            return true;
        }

        bool KisRemoteDevice() const override { return remote; }

        std::vector<int> remoteCommands;
        std::vector<std::vector<int>> orderedRuns; ///< the codes of each run handed over to keep its order
        bool remote = false; ///< the device is reached across subnets
    };

    struct KFirmwareCall
    {
        juce::String operation;
        int first = 0;
        int second = 0;
        juce::String port;
        juce::String path;
    };

    class KRecordingDevice : public KCalvoriaPhysicalDevice
    {
    public:
        using KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice;

        bool KloadDeviceFirmware (int kind, int upgradeType, const juce::File& file, juce::String& message) override
        {
            calls.push_back ({ "load", kind, upgradeType, {}, file.getFullPathName() });
            message = refusal;
            return refusal.isEmpty();
        }

        bool KloadRecoveryFirmware (int kind, const juce::File& file, juce::String& message) override
        {
            calls.push_back ({ "recover", kind, 0, {}, file.getFullPathName() });
            message = refusal;
            return refusal.isEmpty();
        }

        bool KloadDeviceUSBFirmware (int type, const juce::String& port, const juce::File& file, juce::String& message) override
        {
            calls.push_back ({ "usb", type, 0, port, file.getFullPathName() });
            message = refusal;
            return refusal.isEmpty();
        }

        std::vector<KFirmwareCall> calls;
        juce::String refusal; ///< the error text of every operation; empty: they start
    };

    /** Gives the firmware flows of the tile base to the tests, as the family tiles use them. */
    class KFlowTile : public KNVDeviceGUIComponent
    {
    public:
        using KNVDeviceGUIComponent::KNVDeviceGUIComponent;
        using KNVDeviceGUIComponent::kbootToRecovery;
        using KNVDeviceGUIComponent::krunFirmwareRecovery;
        using KNVDeviceGUIComponent::krunFirmwareUpdate;
        using KNVDeviceGUIComponent::krunPembraFirmwareUpdate;
        using KNVDeviceGUIComponent::kstartUSBFirmwareRecovery;
    };

    /** The device text of a firmware type as model definitions name it (0: none). */
    inline const char* firmwareTypeText (int type)
    {
        static const char* const texts[] = { "", "Calvoria_img", "Calvoria_zip", "Android_zip", "Pembra_zfw", "Future_fw" };
        return texts[juce::jlimit (0, 5, type)];
    }

    /** The tile's menu as its IDs in order, "-" after a disabled item, "|" for a separator. */
    inline juce::String menuOf (KNVDeviceGUIComponent& tile)
    {
        juce::PopupMenu menu;
        EXPECT_TRUE (tile.KfillPopupMenu (menu));
        juce::StringArray parts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            parts.add (item.isSeparator ? juce::String ("|") : juce::String (item.itemID) + (item.isEnabled ? "" : "-"));
        }
        return parts.joinIntoString (" ");
    }

    /** The text of the menu item with the ID; empty when not offered. */
    inline juce::String menuTextOf (KNVDeviceGUIComponent& tile, int itemID)
    {
        juce::PopupMenu menu;
        tile.KfillPopupMenu (menu);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == itemID)
                return it.getItem().text;
        return {};
    }

    class KWorld
    {
    public:
        explicit KWorld (int firmwareType = 1, bool online = true, const char* extraAttributes = "")
        {
            KDeviceTiles::KregisterConstructors();
            KcreateCanvasResources();
            auto element = juce::parseXML (juce::String ("<DEFINITION ID=\"700901\" NAME=\"TILE-DSP\" DESC=\"Test\" MANUFACTURER=\"Kelvan\" FWTYPE=\"")
                                           + firmwareTypeText (firmwareType) + "\" " + extraAttributes + "/>");
            EXPECT_GT (definition.KloadXML (element.get()), 0);

            auto record = std::make_unique<KCalvoriaDeviceID>();
            record->KsetName ("Stage Left");
            record->KsetModelName ("TILE-DSP");
            record->KsetVersion ("2.4.1");
            record->KsetMAC ({ 0x00, 0x1d, 0xc1, 0x0a, 0xbc, 0xde });
            KIPv4Bytes address {}, mask {};
            KUtility::KconvertIPTextToBytes ("192.168.1.5", address.data());
            KUtility::KconvertIPTextToBytes ("255.255.255.0", mask.data());
            record->KsetIPAddress (address);
            record->KsetSubnetMask (mask);
            proxy = std::make_unique<KRecordingProxy> (std::move (record), &definition, online);
            device = std::make_unique<KRecordingDevice> (proxy.get());
            device->KobjectInitialize(); // as the factory does
            device->KsetName ("Stage Left");
            KUtility::KgetSystemSettings().localIPAddresses = {};
        }

        ~KWorld()
        {
            KNVDeviceGUIComponent::KsetSerialPortLister ({});
            KreleaseCanvasResources();
            KUtility::KgetSystemSettings().localIPAddresses = {};
        }

        KDeviceID& record() { return *proxy->KgetDeviceIDRecord(); }
        KCalvoriaDeviceID& calvoriaRecord() { return static_cast<KCalvoriaDeviceID&> (record()); }

        /** A tile for the device through the object factory, as the network view makes it. */
        std::unique_ptr<KNVDeviceGUIComponent> makeTile (int objectID = 410001)
        {
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (objectID, nullptr, device.get()));
            auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (made.get());
            if (tile == nullptr)
                return {};
            made.release();
            tile->setSize (kTileWidth, kTileHeight);
            return std::unique_ptr<KNVDeviceGUIComponent> (tile);
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KScriptedDialogAnswerer answers;
        KTest::KTemporaryFolder folder;
        KPembraDeviceDefinition definition;
        std::unique_ptr<KRecordingProxy> proxy;
        std::unique_ptr<KRecordingDevice> device;
    };
}
