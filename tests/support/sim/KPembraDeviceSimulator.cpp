#include "tests/support/sim/KPembraDeviceSimulator.h"

#include <chrono>

namespace KTest
{
    namespace
    {
        constexpr char kTextSimESC = 0x1B;
        constexpr char kTextSimCR = 0x0D;
        constexpr const char* kTextSimAnyDevice = "00-00-00-00-00-00";
    }

    KPembraDeviceSimulator::KPembraDeviceSimulator (juce::String console, int port, Identity id)
        : address (KnextSimulatorAddress()),
          consoleAddress (std::move (console)),
          consolePort (port),
          identity (std::move (id)),
          datagrams (true, 0, address)
    {
        control = std::make_unique<KTcpTestServer> (
            address, identity.controlPort,
            [] (const std::string& pending) -> size_t
            {
                const auto end = pending.find (kTextSimCR);
                return end == std::string::npos ? 0 : end + 1;
            },
            [this] (KTcpTestServer::Connection& connection, const std::string& request) { kanswer (connection, request); });
    }

    KPembraDeviceSimulator::KPembraDeviceSimulator (juce::String console, int port)
        : KPembraDeviceSimulator (std::move (console), port, Identity())
    {
    }

    KPembraDeviceSimulator::~KPembraDeviceSimulator()
    {
        KstopHeartBeats();
    }

    bool KPembraDeviceSimulator::KisRunning() const
    {
        return datagrams.KisBound() && control->KgetPort() > 0;
    }

    juce::String KPembraDeviceSimulator::kipText() const
    {
        return identity.ipAddress.isNotEmpty() ? identity.ipAddress : address;
    }

    std::string KPembraDeviceSimulator::KbuildFrame (const std::string& word, const std::vector<std::pair<std::string, std::string>>& segments,
                                                     bool textValues)
    {
        std::string frame (1, kTextSimESC);
        frame += word + " ";

        for (size_t i = 0; i < segments.size(); ++i)
        {
            if (i > 0)
                frame += ";";
            frame += segments[i].first + ":" + segments[i].second;
            if (textValues)
                frame += '\0';
        }

        return frame + kTextSimCR;
    }

    std::string KPembraDeviceSimulator::KcommandWordOf (const std::string& frame)
    {
        if (frame.size() < 2 || frame[0] != kTextSimESC)
            return {};

        const auto end = frame.find_first_of (" \r", 1);
        return frame.substr (1, (end == std::string::npos ? frame.size() : end) - 1);
    }

    std::string KPembraDeviceSimulator::KheartBeatFrame() const
    {
        return KbuildFrame ("HeartBeat",
                            { { "/Int/SrcMac", identity.mac.toStdString() },
                              { "/Int/DestMac", kTextSimAnyDevice },
                              { "/Sys/CtrlPort", std::to_string (identity.controlPort) },
                              { "/Sys/Status", std::to_string (identity.status) },
                              { "/Sys/Ip", kipText().toStdString() },
                              { "/Dev/Model", identity.model.toStdString() },
                              { "/Sys/Gateway", identity.gateway.toStdString() },
                              { "/Sys/Subnet", identity.subnetMask.toStdString() },
                              { "/Sys/Dhcp", identity.dhcp ? "1" : "0" } },
                            true);
    }

    std::string KPembraDeviceSimulator::KkeepAliveReplyFrame() const
    {
        return KbuildFrame ("KeepAlive",
                            { { "/Sys/UpdatePort", std::to_string (identity.updatePort) },
                              { "/Sys/Status", std::to_string (identity.status) } },
                            false);
    }

    std::string KPembraDeviceSimulator::KdeviceInfoReplyFrame() const
    {
        return KbuildFrame ("Ok",
                            { { "/Int/SrcMac", identity.mac.toStdString() },
                              { "/Int/DestMac", kTextSimAnyDevice },
                              { "/Sys/Ip", kipText().toStdString() },
                              { "/Sys/Gateway", identity.gateway.toStdString() },
                              { "/Sys/Subnet", identity.subnetMask.toStdString() },
                              { "/Sys/Dhcp", identity.dhcp ? "1" : "0" },
                              { "/Sys/Mac", identity.mac.toStdString() },
                              { "/Dev/Model", identity.model.toStdString() },
                              { "/Dev/Name", identity.name.toStdString() },
                              { "/Sys/CtrlPort", std::to_string (identity.controlPort) },
                              { "/Sys/UpdatePort", std::to_string (identity.updatePort) },
                              { "/Sys/Version", identity.version.toStdString() } },
                            true);
    }

    bool KPembraDeviceSimulator::KsendHeartBeat()
    {
        const auto frame = KheartBeatFrame();
        return datagrams.KsendTo (consoleAddress, consolePort, frame.data(), (int) frame.size());
    }

    void KPembraDeviceSimulator::KstartHeartBeats (int periodMs)
    {
        KstopHeartBeats();
        beating = true;
        heartBeatThread = std::thread ([this, periodMs]
        {
            while (beating)
            {
                KsendHeartBeat();
                for (int waited = 0; beating && waited < periodMs; waited += 5)
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });
    }

    void KPembraDeviceSimulator::KstopHeartBeats()
    {
        beating = false;
        if (heartBeatThread.joinable())
            heartBeatThread.join();
    }

    void KPembraDeviceSimulator::kanswer (KTcpTestServer::Connection& connection, const std::string& request)
    {
        const auto word = KcommandWordOf (request);
        std::string answer;

        if (word == "KeepAlive")
            answer = KkeepAliveReplyFrame();
        else if (word == "DevInfo")
            answer = KdeviceInfoReplyFrame();
        else
            return;

        int delayMs = 0;
        const auto fault = faults.Knext (delayMs);
        KplaySimulatorAnswer (answer, fault, delayMs, -1,
                              [&connection] (const std::string& bytes) { return connection.Ksend (bytes); },
                              [&connection] { connection.Kclose(); });
    }
}
