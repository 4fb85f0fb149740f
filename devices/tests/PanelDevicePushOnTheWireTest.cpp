#include "devices/tests/PanelDeviceTestWorld.h"

#include "foundation/KNetworkAddress.h"
#include "proxies/tests/KCalvoriaProxySimWorld.h"
#include "services/tests/KPembraCommandRecorder.h"

#include <gtest/gtest.h>

// Wall controllers and control devices pushed through the real proxies of their units to
// simulated units on loopback, as the project pushes them when it goes online.

namespace
{
    constexpr const char* wirePanelConfigPath = "/./ControlPanelConfig.xml";
    constexpr const char* wireDeleteFailure = "kloadDevicePanelConfig: error deleting device generic protocol definition!";

    /** A control processor of the binary protocol with the ID of the panel, on a loopback
        address of its own. */
    KTest::KCalvoriaDeviceSimulator::Identity wireBinaryUnit()
    {
        KTest::KCalvoriaDeviceSimulator::Identity identity;
        KUtility::KconvertMACInt64ToBytes (KPanelTest::kPanelID, identity.mac.data());
        identity.name = "Lobby Unit";
        return identity;
    }

    enum class WireUnitKind { wallController, controlProcessor, touchPanel };

    class PanelDevicePushOnTheWire : public KPanelTest::World
    {
    protected:
        /** A discovered unit of the kind with the real proxy of its class, talking to its
            simulated unit. */
        template <typename Physical, typename Proxy, typename Record>
        Proxy& discoverRealUnit (std::unique_ptr<Record> record)
        {
            auto* proxy = new Proxy (std::move (record));
            proxies.add (proxy);
            proxy->KsetOnlineFlag (true);
            EXPECT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (KPanelTest::kPanelID, std::make_unique<Physical> (proxy)));
            return *proxy;
        }

        KPanelPageDevice& placePanelDevice (WireUnitKind kind)
        {
            if (kind == WireUnitKind::wallController)
            {
                auto& device = place<KBrastelDevice> (KPanelTest::kWallControllerModel, "Lobby Wall");
                addPage<BrastelPanelContainer> (device, KBrastelDevice::kPageObjectID, "Wall");
                return device;
            }

            auto& device = place<KPembraControlDevice> (KPanelTest::kControlModel, "Desk Control");
            addPage<KPembraControlPanelContainer> (device, KPembraControlDevice::kPageObjectID, "Page 1");
            return device;
        }

        /** Pushes the device and waits for its unit's upload: whether that upload went
            through (the proxy's state 1). */
        static bool pushAndWait (KPanelPageDevice& device, KDeviceProxy& proxy)
        {
            proxy.KsetProxyState (0);
            const auto pushed = pushUnit (device);
            EXPECT_TRUE (pushed.answer) << pushed.message;
            EXPECT_TRUE (proxy.KwaitForCommandsToEnd (20000));
            return proxy.KgetProxyState() == 1;
        }
    };
}

// A design whose pages use no protocol of another maker's device leaves the unit none: a unit
// that holds an earlier site's protocols loses them, one that holds none (a fresh unit, or one
// this design was loaded into before) is not asked to delete what it lacks, which it would
// refuse. So the design loads again and again on every kind of unit.
TEST_F (PanelDevicePushOnTheWire, ADesignWithoutProtocolsLoadsAgainOnEveryKindOfUnit)
{
    struct Case
    {
        const char* what;
        WireUnitKind kind;
        const char* protocolPath; ///< where a text-protocol unit keeps protocols; null for the binary unit
        bool heldProtocols;
    };
    const Case cases[] = {
        { "wall controller holding an earlier site's protocols", WireUnitKind::wallController, "/root/data/CustomGenericProtocolConf.xml",
          true },
        { "wall controller holding none", WireUnitKind::wallController, "/root/data/CustomGenericProtocolConf.xml", false },
        { "touch panel holding an earlier site's protocols", WireUnitKind::touchPanel, "/./ConfigXML/CustomGenericProtocolConf.xml",
          true },
        { "touch panel holding none", WireUnitKind::touchPanel, "/./ConfigXML/CustomGenericProtocolConf.xml", false },
        { "control processor", WireUnitKind::controlProcessor, nullptr, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startAgain();
        auto& device = placePanelDevice (c.kind);

        std::unique_ptr<KTest::KPembraCommandRecorder> textUnit;
        std::unique_ptr<KTest::KCalvoriaSimLink> binaryUnit;
        KDeviceProxy* proxy = nullptr;
        switch (c.kind)
        {
            case WireUnitKind::wallController:
                textUnit = std::make_unique<KTest::KPembraCommandRecorder> (KPanelTest::kPanelID);
                proxy = &discoverRealUnit<KBrastelPhysicalDevice, KBrastelDeviceProxy> (textUnit->KmakeRecord());
                break;
            case WireUnitKind::touchPanel:
                textUnit = std::make_unique<KTest::KPembraCommandRecorder> (KPanelTest::kPanelID);
                proxy = &discoverRealUnit<KTapviewPhysicalDevice, KTapviewDeviceProxy> (textUnit->KmakeRecord());
                break;
            case WireUnitKind::controlProcessor:
                binaryUnit = std::make_unique<KTest::KCalvoriaSimLink> (wireBinaryUnit());
                proxy = &discoverRealUnit<KPembraControlPhysicalDevice, KPembraControlDeviceProxy> (binaryUnit->KmakeRecord());
                break;
        }
        if (c.heldProtocols)
            textUnit->Kdevice().KsetFile (c.protocolPath, "<LIBRARY/>");

        ASSERT_TRUE (device.KmapPhysicalDevice (KPanelTest::kPanelID));
        ASSERT_TRUE (compileUnit (device).answer);

        for (int push = 0; push < 2; ++push)
        {
            SCOPED_TRACE (push == 0 ? "first push" : "second push");
            EXPECT_TRUE (pushAndWait (device, *proxy)) << log.KgetText();
            if (textUnit != nullptr)
            {
                EXPECT_FALSE (textUnit->Kdevice().KhasFile (c.protocolPath));
                EXPECT_TRUE (textUnit->Kdevice().KgetFile (wirePanelConfigPath).find ("<KELVAN_HEADER") != std::string::npos);
            }
            else
            {
                const auto loads = binaryUnit->device.KgetExtendedLoads();
                ASSERT_EQ ((size_t) push + 1, loads.size());
                EXPECT_EQ ("ControlPanelConfig.xml", loads.back().name);
            }
        }
        EXPECT_FALSE (log.Kcontains (wireDeleteFailure));

        // The units leave before the next case's; their proxies with them.
        KPhysicalDeviceManager::KdeleteInstance();
        proxies.clear();
    }
}
