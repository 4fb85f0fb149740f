#pragma once

#include "app/tests/KConsoleFixture.h"
#include "app/tests/KNetworkViewSight.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "proxies/KDeviceProxy.h"
#include "foundation/KLocalizedText.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KMenuInput.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KSimulatorSupport.h"
#include "tests/support/KUserInput.h"
#include "tests/support/sim/KSiteUnits.h"
#include "ui/devicetiles/KDeviceTileRows.h"

#include <functional>
#include <memory>
#include <vector>

namespace KTest
{
    /** The console started as a user starts it, online on the loopback, beside the small mixed
        site of simulated units (KSiteUnits.h), each answering as a unit of its model does. A
        test may change a unit before startSite lets the console hear them. */
    class KSiteUnitsConsole : public KConsoleFixture
    {
    protected:
        using Text = KPembraDeviceSimulator;
        using Binary = KCalvoriaDeviceSimulator;

        // Long enough for a loaded machine under the sanitizers; nothing here is meant to run out.
        static constexpr int kSiteWaitMs = 60000;
        static constexpr int kTextHeartBeatMs = 250;
        static constexpr int kBinaryHeartBeatMs = 1000;

        struct KUnit
        {
            juce::String model;
            juce::String name;
            juce::uint64 id = 0;
            juce::String description; ///< model, name and address, for failure messages
        };

        void SetUp() override
        {
            KConsoleFixture::SetUp();
            if (! started)
                return;

            useLoopbackUnits (network.KgetContext());
            const auto& net = network.KgetContext().settings;

            juce::uint8 index = 0;
            for (const auto& unit : KgetSiteTextUnits())
            {
                const Binary::MAC mac { 0x00, 0x1D, 0xC1, 0x0E, 0x00, index++ };
                textUnits.push_back (std::make_unique<Text> ("127.0.0.1", net.textProtocolDiscoveryPort,
                                                             KsiteTextIdentity (unit, KUtility::KconvertMACBytesToText (mac.data()))));
                KfitOutSiteTextUnit (*textUnits.back());
                units.push_back ({ unit.model, unit.name, KUtility::KconvertMACBytesToInt64 (mac.data()), textUnits.back()->KdescribeUnit() });
            }
            for (const auto& unit : KgetSiteBinaryUnits())
            {
                const auto identity = KsiteBinaryIdentity (unit, { 0x00, 0x1D, 0xC1, 0x0E, 0x00, index++ });
                binaryUnits.push_back (std::make_unique<Binary> (identity, binaryPorts()));
                units.push_back ({ unit.model, unit.name, KUtility::KconvertMACBytesToInt64 (identity.mac.data()),
                                   binaryUnits.back()->KdescribeUnit() });
            }
        }

        /** The ports of the binary-protocol units, as the console's services use them. */
        Binary::Ports binaryPorts()
        {
            const auto& net = network.KgetContext().settings;
            return { net.binaryProtocolDeviceUDPPort, net.binaryProtocolCommandPort, net.binaryProtocolInfoPort, true };
        }

        /** Puts a new unit in place of the binary unit of the model: the same unit, with what
            the change gives it, as a unit that was restarted after a change. It beats at once
            when the console hears the units already. */
        void replaceBinaryUnit (const char* model, const std::function<void (Binary::Identity&)>& change, bool beating)
        {
            for (auto& unit : binaryUnits)
                if (unit->KgetIdentity().model == model)
                {
                    auto identity = unit->KgetIdentity();
                    change (identity);
                    unit->KstopHeartBeats();
                    unit.reset();
                    unit = std::make_unique<Binary> (identity, binaryPorts());
                    if (beating)
                        unit->KstartHeartBeats (network.KgetContext().settings.binaryProtocolInfoPort, kBinaryHeartBeatMs);
                    return;
                }
            jassertfalse; // the site has no binary unit of that model
        }

        void TearDown() override
        {
            for (auto& unit : textUnits)
                unit->KstopHeartBeats();
            for (auto& unit : binaryUnits)
                unit->KstopHeartBeats();
            KConsoleFixture::TearDown();
        }

        /** Starts the console and the units' heartbeats (the binary-protocol units answer the
            console's discovery broadcast too); true once every unit's tile shows the unit's name
            and the unit is online. The reads its arrival starts may still run then. On failure
            it names the units that could not start or did not come online. */
        ::testing::AssertionResult startSite()
        {
            juce::StringArray notRunning;
            for (const auto& unit : textUnits)
                if (! unit->KisRunning())
                    notRunning.add (unit->KdescribeUnit());
            for (const auto& unit : binaryUnits)
                if (! unit->KisRunning())
                    notRunning.add (unit->KdescribeUnit());
            if (! notRunning.isEmpty())
                return ::testing::AssertionFailure() << "units that could not bind their ports: " << notRunning.joinIntoString ("; ");

            startConsole();
            for (auto& unit : textUnits)
                unit->KstartHeartBeats (kTextHeartBeatMs);
            for (auto& unit : binaryUnits)
                unit->KstartHeartBeats (network.KgetContext().settings.binaryProtocolInfoPort, kBinaryHeartBeatMs);
            return untilNoneLeft ([this] { return unitsNotOnline(); }, "units not online under their names");
        }

        /** Runs the message loop until the list holds no unit; on failure it names, after what
            the list is of, the units it still holds. */
        static ::testing::AssertionResult untilNoneLeft (const std::function<juce::StringArray()>& list, const char* what)
        {
            if (KpumpMessagesUntil ([&list] { return list().isEmpty(); }, kSiteWaitMs))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << what << " after " << kSiteWaitMs << " ms: " << list().joinIntoString ("; ");
        }

        /** Each unit whose tile does not show it online under its name, with what its tile shows. */
        juce::StringArray unitsNotOnline() const
        {
            juce::StringArray notOnline;
            for (const auto& unit : units)
                if (auto* device = deviceOf (unit);
                    device == nullptr || device->KgetProxy() == nullptr || device->KgetName() != unit.name || ! device->KisDeviceOnline())
                    notOnline.add (unit.description + " (" + shownOf (unit) + ")");
            return notOnline;
        }

        /** Waits until no work runs on the proxy of any unit; on failure it names the units at
            work. A unit just heard may not have had its online read queued yet: wait for a
            sign that the read ran first. */
        ::testing::AssertionResult everyWorkEnded() const
        {
            return untilNoneLeft ([this] { return unitsAtWork(); }, "units whose proxy was still at work");
        }

        /** Each unit whose proxy has commands queued or work running, with how much. */
        juce::StringArray unitsAtWork() const
        {
            juce::StringArray atWork;
            for (const auto& unit : units)
            {
                auto* device = deviceOf (unit);
                auto* proxy = device != nullptr ? device->KgetProxy() : nullptr;
                if (proxy != nullptr && (proxy->KgetCommandCount() != 0 || proxy->KgetRunningWork() != 0))
                    atWork.add (unit.description + " (" + juce::String (proxy->KgetCommandCount()) + " commands, "
                                + juce::String (proxy->KgetRunningWork()) + " works running)");
            }
            return atWork;
        }

        KNVDeviceGUIComponent* tileOf (const KUnit& unit) const { return KWorkspaceTest::KtileOf (console(), unit.id); }

        /** The discovered device the unit's tile shows, or null. */
        KPhysicalDevice* deviceOf (const KUnit& unit) const
        {
            auto* tile = tileOf (unit);
            return tile != nullptr ? tile->KgetPhysicalDevice() : nullptr;
        }

        const KUnit& unitOf (const char* model) const
        {
            for (const auto& unit : units)
                if (unit.model == model)
                    return unit;
            jassertfalse; // the site has no unit of that model
            return units.front();
        }

        /** The simulator of the model among one family's simulators. */
        template <typename Simulators>
        static auto& simulatorOf (Simulators& simulators, const char* model)
        {
            for (auto& unit : simulators)
                if (unit->KgetIdentity().model == model)
                    return *unit;
            jassertfalse; // the site has no unit of that model in the family
            return *simulators.front();
        }

        Text& textUnitOf (const char* model) { return simulatorOf (textUnits, model); }

        Binary& binaryUnitOf (const char* model) { return simulatorOf (binaryUnits, model); }

        /** Logs into the unit from its tile, which must show, as a user does: "Login to Device"
            from the tile's popup, the text typed into the password box with Ok, and Ok on the
            warning when one follows. The test reads what was asked from the answerer. */
        ::testing::AssertionResult loginFromTile (const KUnit& unit, const juce::String& typed)
        {
            auto* tile = tileOf (unit);
            if (tile == nullptr || ! tile->isShowing())
                return ::testing::AssertionFailure() << "no tile shows " << unit.description;

            answerer.emplace();
            answerer->KaddAnswer (0, typed);
            answerer->KaddAnswer (0);
            const auto rightClick = [tile] { Kclick (*tile, tile->getLocalBounds().getCentre(), juce::ModifierKeys::rightButtonModifier); };
            if (! KopenMenuWith (rightClick))
                return ::testing::AssertionFailure() << "the tile of " << unit.description << " opened no popup";
            if (! KchooseMenuItem (KUtility::KgetLocalizedText (KDeviceTileRows::kTextLogin)))
                return ::testing::AssertionFailure() << "no login in the popup: " << KgetOpenMenuItemTexts().joinIntoString (" | ");
            if (! KpumpMessagesUntil ([this] { return ! answerer->KgetRequests().empty(); }, kSiteWaitMs))
                return ::testing::AssertionFailure() << "no password was asked for " << unit.description;
            KdeliverMessages();
            return ::testing::AssertionSuccess();
        }

        /** What the unit's tile shows of it: none, or its name and whether it is online. */
        juce::String shownOf (const KUnit& unit) const
        {
            auto* device = deviceOf (unit);
            if (device == nullptr)
                return "no tile";
            return "its tile shows \"" + device->KgetName() + "\"" + (device->KisDeviceOnline() ? " online" : " offline");
        }

        KLogCapture log { K_LOG_ERROR };
        // The console's broadcasts reach every simulated unit, as on a network.
        KServiceTestNetwork network { kLoopbackBroadcastAddress };
        std::vector<std::unique_ptr<Text>> textUnits;
        std::vector<std::unique_ptr<Binary>> binaryUnits;
        std::vector<KUnit> units;
    };
}
