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

        update = std::make_unique<KTcpTestServer> (
            address, identity.updatePort,
            [] (const std::string& pending) -> size_t
            {
                const auto end = pending.find (kTextSimCR);
                return end == std::string::npos ? 0 : end + 1;
            },
            [this] (KTcpTestServer::Connection& connection, const std::string& request) { kanswerUpdatePort (connection, request); });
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
        return datagrams.KisBound() && control->KgetPort() > 0 && update->KgetPort() > 0;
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
        std::vector<std::pair<std::string, std::string>> segments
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
                              { "/Sys/Version", identity.version.toStdString() } };
        segments.insert (segments.end(), identity.extraInfo.begin(), identity.extraInfo.end());
        return KbuildFrame ("Ok", segments, true);
    }

    std::string KPembraDeviceSimulator::KudpTestResponseFrame (const juce::String& consoleMAC) const
    {
        return KbuildFrame ("Run",
                            { { "/Int/SrcMac", identity.mac.toStdString() },
                              { "/Int/DestMac", consoleMAC.toStdString() },
                              { "/Int/UdpTestResp", "1" } },
                            true);
    }

    void KPembraDeviceSimulator::KsetCommandAnswer (CommandAnswer answer, std::string rawBytes)
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        commandAnswer = answer;
        rawAnswer = std::move (rawBytes);
    }

    void KPembraDeviceSimulator::KsetRequestObserver (std::function<void (const std::string&)> observer)
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        requestObserver = std::move (observer);
    }

    std::vector<std::string> KPembraDeviceSimulator::KgetSubscriptions() const
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        std::set<std::string> all;
        for (const auto& entry : subscriptions)
            all.insert (entry.second.begin(), entry.second.end());
        return { all.begin(), all.end() };
    }

    void KPembraDeviceSimulator::KqueueUpdate (std::string frame)
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        queuedUpdates.push_back (std::move (frame));
    }

    void KPembraDeviceSimulator::kanswerUpdatePort (KTcpTestServer::Connection& connection, const std::string& request)
    {
        const auto word = KcommandWordOf (request);
        std::vector<std::string> toSend;
        {
            const std::lock_guard<std::mutex> lock (stateMutex);
            if (word == "Subscribe" || word == "Unsubscribe")
            {
                // Segments "target:" between the blank and the CR, joined by ";".
                auto& mine = subscriptions[&connection];
                const auto start = request.find (' ');
                const auto body = start == std::string::npos ? std::string() : request.substr (start + 1, request.size() - start - 2);
                size_t from = 0;
                while (from < body.size())
                {
                    auto end = body.find (';', from);
                    if (end == std::string::npos)
                        end = body.size();
                    const auto segment = body.substr (from, end - from);
                    const auto target = segment.substr (0, segment.find (':'));
                    if (! target.empty())
                        word == "Subscribe" ? (void) mine.insert (target) : (void) mine.erase (target);
                    from = end + 1;
                }
            }
            toSend.swap (queuedUpdates);
        }

        for (const auto& frame : toSend)
            connection.Ksend (frame);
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

        std::function<void (const std::string&)> observer;
        {
            const std::lock_guard<std::mutex> lock (stateMutex);
            observer = requestObserver;
        }
        if (observer)
            observer (request);

        if (word == "KeepAlive")
            answer = KkeepAliveReplyFrame();
        else if (word == "DevInfo")
            answer = KdeviceInfoReplyFrame();
        else if (word == "Set" || word == "SetStr" || word == "Upload" || word == "Run")
        {
            if (busyAnswers > 0)
            {
                --busyAnswers;
                answer = KbuildFrame ("Error", { { "/Int/Error", "10" } }, false);
            }
            else
            {
                CommandAnswer how;
                std::string raw;
                {
                    const std::lock_guard<std::mutex> lock (stateMutex);
                    how = commandAnswer;
                    raw = rawAnswer;
                }

                if (how == CommandAnswer::none)
                    return;

                if (how == CommandAnswer::raw)
                {
                    if (! raw.empty())
                        connection.Ksend (raw);
                    if (raw.size() < 2 || raw.front() != kTextSimESC || raw.back() != kTextSimCR)
                        connection.Kclose(); // a device cut off in the middle of its answer
                    return;
                }

                answer = how == CommandAnswer::ok ? KbuildFrame ("Ok", {}, false)
                                                  : KbuildFrame ("Error", { { "/Int/Error", "2" } }, false);
            }
        }
        else
            return;

        int delayMs = 0;
        const auto fault = faults.Knext (delayMs);
        KplaySimulatorAnswer (answer, fault, delayMs, -1,
                              [&connection] (const std::string& bytes) { return connection.Ksend (bytes); },
                              [&connection] { connection.Kclose(); });
    }
}
