#pragma once

#include "discovery/KKelvanFirmware.h"
#include "discovery/KPembraDeviceID.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "proxies/KDSPProxy.h"
#include "proxies/tests/KProxyTestSupport.h"
#include "services/KPembraService.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

// A Pembra-family proxy against a simulated device of the text protocol: the proxy's commands
// go through the process-wide service, and what the device received is read back as
// "Word target" or "Word target=value" texts (header only, for the suites of this folder).
namespace KPembraProxyTest
{
    /** The requests that reached the device, without keep-alives: "Word target" with the
        value after "=" for the plain commands (its zero byte dropped); a file transfer's chunk
        and a binary value are left out. withValues false leaves every value out. */
    inline std::vector<std::string> KsentOf (const KTest::KPembraDeviceSimulator& device, bool withValues = true)
    {
        std::vector<std::string> sent;
        for (const auto& request : device.KgetRequests())
        {
            const auto word = KTest::KPembraDeviceSimulator::KcommandWordOf (request);
            if (word.empty() || word == "KeepAlive")
                continue;
            const auto blank = request.find (' ');
            if (word == "DevInfo" || word == "Reset" || blank == std::string::npos || blank + 1 >= request.size() - 1)
            {
                sent.push_back (word);
                continue;
            }

            const auto body = request.substr (blank + 1, request.size() - blank - 2);
            const auto targetEnd = body.find_first_of (":[");
            auto text = word + " " + body.substr (0, targetEnd);
            const bool binary = word == "UploadFile" || word == "DownloadFile" || word == "Upload" || word == "Download";
            if (withValues && ! binary && targetEnd != std::string::npos && body[targetEnd] == ':')
            {
                auto value = body.substr (targetEnd + 1);
                while (! value.empty() && value.back() == '\0')
                    value.pop_back();
                text += "=" + value;
            }
            sent.push_back (text);
        }
        return sent;
    }

    /** Waits until a request of the device holds the text (a command sent without waiting
        for its answer may arrive after the call returned); the failure names the unit and what
        it was asked. */
    inline ::testing::AssertionResult KwaitForRequestWith (const KTest::KPembraDeviceSimulator& device, const std::string& text,
                                                           int timeoutMs = 5000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 5)
        {
            for (const auto& request : device.KgetRequests())
                if (request.find (text) != std::string::npos)
                    return ::testing::AssertionSuccess();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        auto failure = ::testing::AssertionFailure() << device.KdescribeUnit() << " got no request with \"" << text << "\" in "
                                                     << timeoutMs << " ms; it was asked:";
        for (const auto& asked : KsentOf (device, false))
            failure << "\n  " << asked;
        return failure;
    }

    /** A firmware image of a kind; bytes i * 7 + 3. */
    class KTestFirmware : public KKelvanFirmware
    {
    public:
        KTestFirmware (int kind, juce::uint32 size)
        {
            KsetFirmwareKind (kind);
            KFirmwareBlock block;
            if (size > 0)
            {
                block.data = std::make_unique<juce::uint8[]> (size);
                for (juce::uint32 i = 0; i < size; ++i)
                    block.data[i] = (juce::uint8) (i * 7 + 3);
            }
            block.size = size;
            KsetImage (std::move (block));
        }
    };

    inline juce::ReferenceCountedObjectPtr<KKelvanFirmware> KmakeFirmware (int kind, juce::uint32 size)
    {
        return new KTestFirmware (kind, size);
    }

    /** The proxy of the class on a record of the simulated device, with the service's clients
        and its frames built from a console record; the log is captured into a temporary
        application data folder, which the proxies' local files use too. */
    template <typename Proxy>
    class KWorld
    {
    public:
        /** The context's settings shorten the proxy's waits (for the classes that take one). */
        explicit KWorld (const KNetworkContext& context = {})
        {
            KUtility::KgetSystemSettings().localIPAddresses = {};
            console.KsetMAC ({ 0x00, 0x1D, 0xC1, 0x99, 0x99, 0x98 });
            juce::Array<int> failedPorts;
            udpServerStarted = KPembraService::KgetInstance().KstartUDPServer (&console, failedPorts);
            EXPECT_TRUE (udpServerStarted);

            auto made = recorder.KmakeRecord();
            made->KsetName ("Lobby Unit");
            juce::ignoreUnused (context);
            if constexpr (std::is_constructible_v<Proxy, std::unique_ptr<KPembraDeviceID>, KNetworkContext>)
                proxy = std::make_unique<Proxy> (std::move (made), context);
            else
                proxy = std::make_unique<Proxy> (std::move (made));
            actions = std::make_unique<KTest::KActionRecorder> (*proxy);
        }

        ~KWorld()
        {
            actions.reset();
            proxy.reset();
            // A processor proxy lets go of the DSP proxies its current values bound: that
            // must not reach the next test as a release to do.
            KDSPProxy::KclearReleasePending();
            if (udpServerStarted)
                KPembraService::KgetInstance().KstopUDPServer();
        }

        KPembraDeviceID& record() { return *dynamic_cast<KPembraDeviceID*> (proxy->KgetDeviceIDRecord()); }
        KTest::KPembraDeviceSimulator& device() { return recorder.Kdevice(); }
        std::vector<std::string> sent (bool withValues = true) { return KsentOf (recorder.Kdevice(), withValues); }
        bool run (int code, const juce::Array<juce::var>& values = {}) { return proxy->KperformRemoteCommand (code, values); }
        juce::File appData() const { return log.KgetAppData().KgetAppDataFolder(); }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KPembraCommandRecorder recorder;
        KPembraDeviceID console;
        bool udpServerStarted = false;
        std::unique_ptr<Proxy> proxy;
        std::unique_ptr<KTest::KActionRecorder> actions;
    };

    /** Counts the change messages of a broadcaster (message thread). */
    class KChangeCounter : public juce::ChangeListener
    {
    public:
        explicit KChangeCounter (juce::ChangeBroadcaster& watched) : broadcaster (watched) { broadcaster.addChangeListener (this); }
        ~KChangeCounter() override { broadcaster.removeChangeListener (this); }

        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

        /** The messages so far, those pending delivered first. */
        int Ktake()
        {
            KTest::KdeliverMessages();
            return std::exchange (count, 0);
        }

    private:
        juce::ChangeBroadcaster& broadcaster;
        int count = 0;
    };
}
