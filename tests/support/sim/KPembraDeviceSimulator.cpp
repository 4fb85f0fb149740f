/*
 * Plays the device end of a text protocol over loopback TCP and UDP, so that console code can be
 * tested without a unit. Requests on the control port pass through kanswer, which applies what the
 * test has set up (observer, refusals, canned answers) around the values, files and images held
 * here. The update port takes subscriptions, and kpushToSubscribers sends changed values and
 * meters back over those same connections. Heartbeats, meters and UDP tests run on threads of
 * their own, started and stopped by the test. The tables are shared between these threads and the
 * test under stateMutex, while updateSendMutex keeps sends on the update port apart.
 */
#include "tests/support/sim/KPembraDeviceSimulator.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace KTest
{
    namespace
    {
        constexpr char kTextSimESC = 0x1B;
        constexpr char kTextSimCR = 0x0D;
        constexpr const char* kTextSimAnyDevice = "00-00-00-00-00-00";
    }

    // The initialiser of datagrams reads address, and members are initialised in the order the
    // class declares them, so address has to stay declared ahead of datagrams. The two servers are
    // made in the body, once the tables their handlers use exist.
    KPembraDeviceSimulator::KPembraDeviceSimulator (juce::String console, int port, Identity id)
        : address (KnextSimulatorAddress()),
          consoleAddress (std::move (console)),
          consolePort (port),
          identity (std::move (id)),
          datagrams (true, 0, address)
    {
        // The first callback frames the stream: it gives the length of the first complete request,
        // CR included, or 0 while no CR has come. ESC "KeepAlive" CR gives 11. This works for
        // binary values too, because KstuffBinary never produces a CR byte.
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
        // The meter thread sends over connections that belong to the update server, so it has to
        // be joined before that server is reset below.
        KstopHeartBeats();
        KstopMeters();
        // The UDP thread looks at this flag between polls of at most 50 ms, so the join that
        // follows is short. Joining without clearing it first would not return.
        hearingUdpTests = false;
        if (udpTestThread.joinable())
            udpTestThread.join();

        // The servers' threads answer from the tables below, which are destroyed before the
        // servers would be: end the threads first.
        update.reset();
        control.reset();
    }

    bool KPembraDeviceSimulator::KisRunning() const
    {
        return datagrams.KisBound() && control->KgetPort() > 0 && update->KgetPort() > 0;
    }

    juce::String KPembraDeviceSimulator::KdescribeUnit() const
    {
        return identity.model + " \"" + identity.name + "\" at " + address;
    }

    juce::String KPembraDeviceSimulator::kipText() const
    {
        // An address in the identity wins over the one the sockets are bound to, so a test can
        // have the unit report an address it does not really listen on.
        return identity.ipAddress.isNotEmpty() ? identity.ipAddress : address;
    }

    // Writes ESC, the word, a blank, the "target:value" segments joined by ";" and a CR. With
    // textValues each value gets a zero byte ahead of the ";": the pairs /a=1 and /b=2 become
    // "/a:1", zero, ";/b:2", zero. Without segments the blank stays, so a bare Ok is ESC "Ok " CR.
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

    // Gives the word between the ESC and the first blank or CR, or an empty string when the frame
    // is shorter than two bytes or does not begin with ESC. An empty word matches no command, so
    // such a request gets no answer from kanswer.
    std::string KPembraDeviceSimulator::KcommandWordOf (const std::string& frame)
    {
        if (frame.size() < 2 || frame[0] != kTextSimESC)
            return {};

        const auto end = frame.find_first_of (" \r", 1);
        return frame.substr (1, (end == std::string::npos ? frame.size() : end) - 1);
    }

    // The status is a parameter, not read from the identity, so that a single beat can report
    // another state while KeepAlive goes on answering with identity.status. The numbers are sent
    // as text here, each with its zero byte.
    std::string KPembraDeviceSimulator::KheartBeatFrame (int status) const
    {
        return KbuildFrame ("HeartBeat",
                            { { "/Int/SrcMac", identity.mac.toStdString() },
                              { "/Int/DestMac", kTextSimAnyDevice },
                              { "/Sys/CtrlPort", std::to_string (identity.controlPort) },
                              { "/Sys/Status", std::to_string (status) },
                              { "/Sys/Ip", kipText().toStdString() },
                              { "/Dev/Model", identity.model.toStdString() },
                              { "/Sys/Gateway", identity.gateway.toStdString() },
                              { "/Sys/Subnet", identity.subnetMask.toStdString() },
                              { "/Sys/Dhcp", identity.dhcp ? "1" : "0" } },
                            true);
    }

    // Both values are numbers and go without zero bytes, unlike those of the heartbeat and the
    // device information.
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
        // A card type of 0 stands for no card, and its segment is left out of the reply
        // altogether. The slots below follow the same rule.
        if (identity.danteCardType != 0)
            segments.push_back ({ "/Dev/CardID/Dante", std::to_string (identity.danteCardType) });
        for (const auto& [slot, type] : identity.slotCardTypes)
            if (type != 0)
                segments.push_back ({ "/Dev/CardID/" + std::to_string (slot), std::to_string (type) });
        // The test's own segments come last, so one that repeats a target above arrives as a
        // second copy behind the built-in one and does not replace it.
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

    // Chooses how commands such as Set, Upload or Run are answered from now on; rawBytes matter
    // only with CommandAnswer::raw. The wait gives up the mutex, which lets kanswer take it and
    // raise requestsTaken. It is bounded: after 30 seconds the new answer is set even if a request
    // has still not been taken.
    void KPembraDeviceSimulator::KsetCommandAnswer (CommandAnswer answer, std::string rawBytes)
    {
        std::unique_lock<std::mutex> lock (stateMutex);
        // A request that has arrived keeps the answer set before it: a test that saw it come
        // and sets the next request's answer must not change this one's. The answering thread
        // itself (an observer) has chosen already.
        if (control != nullptr && std::this_thread::get_id() != answeringThread)
            requestTaken.wait_for (lock, std::chrono::seconds (30),
                                   [this] { return requestsTaken >= control->KgetRequests().size(); });
        commandAnswer = answer;
        rawAnswer = std::move (rawBytes);
    }

    void KPembraDeviceSimulator::KsetRequestObserver (std::function<void (const std::string&)> observer)
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        requestObserver = std::move (observer);
    }

    // Merges the targets of the different connections; the set removes duplicates and sorts, so a
    // test can compare the result without regard to the order of subscription.
    std::vector<std::string> KPembraDeviceSimulator::KgetSubscriptions() const
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        std::set<std::string> all;
        for (const auto& entry : subscriptions)
            all.insert (entry.second.begin(), entry.second.end());
        return { all.begin(), all.end() };
    }

    // The frame is not sent now. It waits until some request reaches the update port, and goes out
    // on the connection that made that request, whatever its command word.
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
                // Leaves out the closing CR: for ESC "Subscribe /a:;/b:" CR the blank is at 10 and
                // the size is 19, so 7 bytes, "/a:;/b:", remain.
                const auto body = start == std::string::npos ? std::string() : request.substr (start + 1, request.size() - start - 2);
                size_t from = 0;
                while (from < body.size())
                {
                    auto end = body.find (';', from);
                    if (end == std::string::npos)
                        end = body.size();
                    const auto segment = body.substr (from, end - from);
                    // Whatever follows the colon is ignored, and a segment without a colon counts
                    // as a target whole. Empty targets are skipped, and unsubscribing from a
                    // target that was not subscribed changes nothing.
                    const auto target = segment.substr (0, segment.find (':'));
                    if (! target.empty())
                        word == "Subscribe" ? (void) mine.insert (target) : (void) mine.erase (target);
                    from = end + 1;
                }
            }
            // Takes the whole queue while the state is locked, so each queued frame is sent once
            // even when two connections ask at the same time.
            toSend.swap (queuedUpdates);
        }

        // Sending happens after the state lock is released, so a slow connection does not hold up
        // the tables. This second mutex keeps these frames from mixing with those the meter thread
        // or a value change pushes to the same connection.
        const std::lock_guard<std::mutex> sendLock (updateSendMutex);
        for (const auto& frame : toSend)
            connection.Ksend (frame);
    }

    bool KPembraDeviceSimulator::KsendHeartBeat()
    {
        return KsendHeartBeat (identity.status);
    }

    bool KPembraDeviceSimulator::KsendHeartBeat (int status)
    {
        const auto frame = KheartBeatFrame (status);
        // The length is passed along because the frame holds zero bytes; treating it as a C string
        // would cut it off after the first value.
        return datagrams.KsendTo (consoleAddress, consolePort, frame.data(), (int) frame.size());
    }

    void KPembraDeviceSimulator::KstartHeartBeats (int periodMs)
    {
        // A running thread has to be joined first: assigning to a std::thread that is still
        // joinable ends the program.
        KstopHeartBeats();
        // Set before the thread starts, as its loop would otherwise find the flag false and leave
        // at once.
        beating = true;
        heartBeatThread = std::thread ([this, periodMs]
        {
            while (beating)
            {
                // The first beat goes out immediately, ahead of any waiting. The period is then
                // slept in steps of 5 ms, 200 of them for 1000 ms, so that KstopHeartBeats does
                // not have to sit out a long period.
                KsendHeartBeat();
                for (int waited = 0; beating && waited < periodMs; waited += 5)
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });
    }

    void KPembraDeviceSimulator::KstopHeartBeats()
    {
        // The flag comes before the join, since it is what ends the loop. With no thread running
        // both steps do nothing, so this can be called at any time, also by KstartHeartBeats and
        // the destructor.
        beating = false;
        if (heartBeatThread.joinable())
            heartBeatThread.join();
    }

    // Handles one control request. The tests run in a fixed order: observer, refuseCommands,
    // refused target, values and files, then KeepAlive, DevInfo and the commands. An earlier match
    // ends the matter, and an unknown word is left without an answer and with its connection open.
    void KPembraDeviceSimulator::kanswer (KTcpTestServer::Connection& connection, const std::string& request)
    {
        const auto word = KcommandWordOf (request);
        std::string answer;

        // The answer is the one set when the request arrived (KsetCommandAnswer waits for it).
        std::function<void (const std::string&)> observer;
        CommandAnswer how;
        std::string raw;
        {
            // The answer is copied and requestsTaken raised under one lock. KsetCommandAnswer
            // takes the raised count as proof that the choice is made, so counting before copying
            // in a separate lock would let a new answer slip into this request.
            const std::lock_guard<std::mutex> lock (stateMutex);
            observer = requestObserver;
            how = commandAnswer;
            raw = rawAnswer;
            answeringThread = std::this_thread::get_id();
            ++requestsTaken;
        }
        requestTaken.notify_all();
        // Runs with the mutex released, so the observer may call the setters, which lock it. A
        // command answer it sets applies from the next request, as this one's is already in how
        // and raw; a refused target or a value it sets still affects this request.
        if (observer)
            observer (request);

        // Checked after the observer, so a test still sees the requests that are turned away by
        // closing the connection.
        if (refuseCommands)
        {
            connection.Kclose();
            return;
        }

        // Has to come before kanswerValueOrFile, which stores the values of a Set as it reads
        // them; a refused target must leave the tables as they were.
        if (krefusesTarget (request))
        {
            connection.Ksend (KbuildFrame ("Error", { { "/Int/Error", "2" } }, false));
            return;
        }

        // True means the answer is complete and goes out here, past the faults and the command
        // answer set by the test. False can still have had effects: a Set has stored and pushed
        // its values by now, whichever answer, Ok, busy or none, it gets further down.
        if (kanswerValueOrFile (word, request, answer))
        {
            std::function<std::string (const std::string&, const std::string&)> filter;
            {
                const std::lock_guard<std::mutex> lock (stateMutex);
                // Copied out so that the filter runs unlocked and may itself call methods that
                // take the mutex.
                filter = answerFilter;
            }
            if (filter)
                answer = filter (request, answer);
            // An empty answer means silence: nothing is sent and the connection stays open, which
            // lets a filter play a unit that does not respond.
            if (! answer.empty())
                connection.Ksend (answer);
            return;
        }

        if (word == "KeepAlive")
            answer = KkeepAliveReplyFrame();
        else if (word == "DevInfo")
        {
            // The optional tells an empty queue, which leads to the normal reply, from a queued
            // empty string, which closes the connection. Queued answers are sent as they stand,
            // without the faults applied at the end.
            std::optional<std::string> queued;
            {
                const std::lock_guard<std::mutex> lock (stateMutex);
                if (! deviceInfoAnswers.empty())
                {
                    queued = std::move (deviceInfoAnswers.front());
                    deviceInfoAnswers.pop_front();
                }
            }
            if (queued.has_value())
            {
                if (queued->empty())
                    connection.Kclose();
                else
                    connection.Ksend (*queued);
                return;
            }
            answer = KdeviceInfoReplyFrame();
        }
        else if (word == "Set" || word == "SetStr" || word == "Upload" || word == "Run" || word == "ProjectGroup" || word == "Reset")
        {
            // Counts down the commands to be answered as busy: with 2, the next two get error 10
            // and the third gets the answer the test chose. While it counts, even
            // CommandAnswer::none and raw are passed over.
            if (busyAnswers > 0)
            {
                --busyAnswers;
                answer = KbuildFrame ("Error", { { "/Int/Error", "10" } }, false);
            }
            else
            {
                // The console is left waiting on an open connection, as opposed to the closed one
                // it gets from refuseCommands.
                if (how == CommandAnswer::none)
                    return;

                if (how == CommandAnswer::raw)
                {
                    if (! raw.empty())
                        connection.Ksend (raw);
                    // Bytes that do not run from an ESC to a CR are taken as a broken answer and
                    // the connection is closed after them. Empty raw bytes therefore send nothing
                    // and close, while a complete frame keeps the connection open.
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

        // Reached by KeepAlive, the built DevInfo reply and the commands answered with Ok or
        // Error. Knext picks the fault for this answer and can fill in delayMs, so it has to run
        // before the answer is played.
        int delayMs = 0;
        const auto fault = faults.Knext (delayMs);
        KplaySimulatorAnswer (answer, fault, delayMs, -1,
                              [&connection] (const std::string& bytes) { return connection.Ksend (bytes); },
                              [&connection] { connection.Kclose(); });
    }

    //==============================================================================
    namespace
    {
        // The same code as the CR. Stuffed data holds no zero, and zero is the one byte this mask
        // would turn into 0x0D, so a binary value cannot end its frame early. A ";" can still turn
        // up, which is why binary values are read to the end of the frame.
        constexpr unsigned char kTextSimStuffMask = 0x0D;

        // The kind decides where a value ends: a number at the next ";", a text at its zero byte,
        // a binary value at the end of the frame.
        enum class TextSimKind { numeric, text, binary };

        // Only the command word is looked at. Words not listed, such as Get, Set and Run, are read
        // as numeric.
        TextSimKind textSimKindOf (const std::string& word)
        {
            if (word == "GetStr" || word == "SetStr" || word == "GetFileInfo" || word == "DeleteFile" || word == "UpdateStr")
                return TextSimKind::text;
            if (word == "DownloadFile" || word == "UploadFile" || word == "Download" || word == "Upload"
                || word == "ProjectGroup")
                return TextSimKind::binary;
            return TextSimKind::numeric;
        }

        /** The segments of a request frame, read the way its command word's kind writes them. */
        std::vector<std::pair<std::string, std::string>> textSimSegmentsOf (const std::string& frame, TextSimKind kind)
        {
            std::vector<std::pair<std::string, std::string>> segments;
            const auto blank = frame.find (' ');
            if (blank == std::string::npos || frame.size() < 2)
                return segments;

            // Drops the last byte, taken to be the CR, so callers have to pass a complete frame.
            const std::string body = frame.substr (blank + 1, frame.size() - blank - 2);
            size_t at = 0;
            while (at < body.size())
            {
                const auto colon = body.find (':', at);
                // A target needs its colon even when it carries no value, as in "Get /a:;/b:".
                // What follows the last colon-terminated target is ignored.
                if (colon == std::string::npos)
                    break;
                const auto target = body.substr (at, colon - at);
                size_t end = 0;
                // A text value may hold a ";" because only the zero byte ends it. In the text body
                // "/a:x", zero, ";/b:y", zero, the first value ends at 4 and the next segment
                // starts at 6, two further on; a numeric one would start one past its ";".
                if (kind == TextSimKind::binary)
                    end = body.size();
                else if (kind == TextSimKind::text)
                    end = body.find ('\0', colon + 1);
                else
                    end = body.find (';', colon + 1);
                if (end == std::string::npos)
                    end = body.size();
                segments.emplace_back (target, body.substr (colon + 1, end - colon - 1));
                at = end + (kind == TextSimKind::text ? 2 : 1); // past the zero byte and the ";"
            }
            return segments;
        }

        /** "path[offset end size]" split into its path and numbers. */
        bool textSimChunkOf (const std::string& target, std::string& path, long long& offset, long long& end, long long& size)
        {
            // Searches from the right, so that a path may contain a bracket of its own. The
            // emptiness of target needs no test, as back() is reached only once a bracket was
            // found.
            const auto bracket = target.rfind ('[');
            if (bracket == std::string::npos || target.back() != ']')
                return false;
            path = target.substr (0, bracket);
            // The end is exclusive: "/a.bin[0 512 2000]" means bytes 0 to 511 of a file of 2000.
            // The order 0 <= offset <= end <= size is what lets callers cut and write without
            // further range checks. The outputs may be partly written when this is false, so use
            // them only on true.
            return std::sscanf (target.c_str() + bracket + 1, "%lld %lld %lld", &offset, &end, &size) == 3 && offset >= 0
                && end >= offset && size >= end;
        }
    }

    // Starts hearing UDP tests, or returns true at once if that is already running. The loopback
    // broadcast socket is required and its failure gives false; the one below is optional and
    // simply left out when it cannot be bound.
    bool KPembraDeviceSimulator::KanswerUdpTests()
    {
        if (hearingUdpTests)
            return true;
        udpTestListeners.clear();
        udpTestListeners.push_back (std::make_unique<KUdpTestPeer> (true, consolePort, kLoopbackBroadcastAddress));
        if (! udpTestListeners.front()->KisBound())
            return false;

        // A console that broadcasts to every network (255.255.255.255) reaches the unit too,
        // where the system lets a socket take that address.
        auto limited = std::make_unique<KUdpTestPeer> (true, consolePort, "255.255.255.255");
        if (limited->KisBound())
            udpTestListeners.push_back (std::move (limited));

        // Set before the thread starts, since its loop runs on this flag. The listeners are
        // complete by now and must not change while the thread walks over them without a lock.
        hearingUdpTests = true;
        udpTestThread = std::thread ([this]
        {
            while (hearingUdpTests)
            {
                std::vector<pollfd> waits;
                for (const auto& listener : udpTestListeners)
                    waits.push_back ({ listener->KgetHandle(), POLLIN, 0 });
                // The 50 ms limit lets the loop notice a cleared flag when no datagram comes. A
                // timeout and a failed poll are treated alike: look at the flag and wait again.
                if (::poll (waits.data(), (nfds_t) waits.size(), 50) <= 0)
                    continue;
                // One datagram is read per ready socket and round, without waiting, since poll has
                // reported it; further ones make the next poll return at once.
                for (size_t i = 0; i < waits.size(); ++i)
                    if ((waits[i].revents & POLLIN) != 0)
                        if (const auto datagram = udpTestListeners[i]->Kreceive (0))
                            kanswerUdpTest (std::string (static_cast<const char*> (datagram->data.getData()), datagram->data.getSize()));
            }
        });
        return true;
    }

    void KPembraDeviceSimulator::kanswerUdpTest (const std::string& frame)
    {
        if (KcommandWordOf (frame) != "Run")
            return;

        // Text values end in a zero byte; a frame without one carries numbers.
        const auto kind = frame.find ('\0') != std::string::npos ? TextSimKind::text : TextSimKind::numeric;
        std::string asker;
        bool toMe = false, isTest = false;
        for (const auto& [target, value] : textSimSegmentsOf (frame, kind))
        {
            if (target == "/Int/SrcMac")
                asker = value;
            else if (target == "/Int/DestMac")
                toMe = juce::String (value).equalsIgnoreCase (identity.mac);
            else if (target == "/Int/UdpTest")
                isTest = true;
        }
        // The test must name this unit's MAC, compared without regard to case, and carry a
        // /Int/UdpTest segment, whose value is not looked at. A response frame carries
        // /Int/UdpTestResp instead and so is never answered as a test.
        if (! toMe || ! isTest)
            return;

        // Counted before the choice to answer, so a test can tell a request that was heard but
        // left unanswered from one that never arrived.
        ++udpTestsHeard;
        if (! udpTestsUnanswered)
            KsendToConsole (KudpTestResponseFrame (asker));
    }

    // The bytes "A", zero, "B" become the blocks 2 "A" and 2 "B", which the mask turns into 0F 4C
    // 0F 4F. An empty value is the single code 1, sent as 0C.
    std::string KPembraDeviceSimulator::KstuffBinary (const std::string& raw)
    {
        // Blocks of up to 254 non-zero bytes, each behind a code one more than its length; a
        // zero (and the one implied after the value) ends a block; every byte XOR the mask.
        std::string stuffed;
        std::string block;
        auto flush = [&stuffed, &block]
        {
            stuffed += (char) ((block.size() + 1) ^ kTextSimStuffMask);
            for (const char c : block)
                stuffed += (char) ((unsigned char) c ^ kTextSimStuffMask);
            block.clear();
        };

        for (const char c : raw)
        {
            if (c == '\0')
            {
                flush();
                continue;
            }
            block += c;
            // Code 255 is kept for a block of 254 bytes that is not followed by a zero. Going
            // through flush would give the same code, but the reader must know from 255 alone not
            // to add a zero.
            if (block.size() == 254)
            {
                stuffed += (char) (255 ^ kTextSimStuffMask);
                for (const char b : block)
                    stuffed += (char) ((unsigned char) b ^ kTextSimStuffMask);
                block.clear(); // a full block carries no zero: the next starts at once
            }
        }
        // Runs even when the block is empty, so there is always a closing block for the implied
        // zero. A value that ends in a real zero keeps it this way: the reader adds two and takes
        // one off.
        flush();
        return stuffed;
    }

    // Undoes KstuffBinary. On false, raw may hold the part decoded so far and must not be used. An
    // empty input gives an empty value and true.
    bool KPembraDeviceSimulator::KunstuffBinary (const std::string& stuffed, std::string& raw)
    {
        raw.clear();
        size_t at = 0;
        while (at < stuffed.size())
        {
            const int code = (unsigned char) stuffed[at++] ^ kTextSimStuffMask;
            // The code counts itself, so a code of 5 needs 4 more bytes. Without this test a
            // cut-off value would be read past its end. Code 0 does not occur in stuffed data.
            if (code == 0 || (size_t) (code - 1) > stuffed.size() - at)
                return false;
            for (int i = 1; i < code; ++i)
                raw += (char) ((unsigned char) stuffed[at++] ^ kTextSimStuffMask);
            if (code < 255)
                raw += '\0';
        }
        if (! raw.empty() && raw.back() == '\0')
            raw.pop_back(); // the zero implied after the value
        return true;
    }

    // A 64-bit hash written as 16 lower-case hex digits, padded with zeros; the 17th place in text
    // is for the terminator. The product is meant to wrap, which unsigned arithmetic defines.
    std::string KPembraDeviceSimulator::KfileHashOf (const std::string& bytes)
    {
        unsigned long long hash = 1469598103934665603ull;
        for (const char c : bytes)
        {
            // The cast keeps bytes from 0x80 up from being sign-extended, which would change the
            // upper bits and make the hash depend on whether char is signed.
            hash ^= (unsigned char) c;
            hash *= 1099511628211ull;
        }
        char text[17];
        std::snprintf (text, sizeof (text), "%016llx", hash);
        return text;
    }

    // Stores silently; subscribers hear nothing. KchangeValue is the one that also pushes. A value
    // set here takes precedence over one derived from an image, over the clock, and over the
    // initial values of a netlist.
    void KPembraDeviceSimulator::KsetValue (const std::string& target, const std::string& value)
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        values[target] = value;
    }

    void KPembraDeviceSimulator::KchangeValue (const std::string& target, const std::string& value)
    {
        // KsetValue has released the mutex by the time it returns. It has to, because
        // kpushToSubscribers locks it again and a std::mutex cannot be taken twice by one thread.
        KsetValue (target, value);
        kpushToSubscribers ("Update", { { target, value } });
    }

    // An unknown target and a stored empty value both give an empty string.
    std::string KPembraDeviceSimulator::KgetValue (const std::string& target) const
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        const auto found = values.find (target);
        return found == values.end() ? std::string() : found->second;
    }

    void KPembraDeviceSimulator::KsetFile (const std::string& path, std::string bytes)
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        files[path] = std::move (bytes);
    }

    bool KPembraDeviceSimulator::KhasFile (const std::string& path) const
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        return files.count (path) > 0;
    }

    std::string KPembraDeviceSimulator::KgetFile (const std::string& path) const
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        const auto found = files.find (path);
        return found == files.end() ? std::string() : found->second;
    }

    // The filter receives the request and the finished answer and returns the bytes to send. It
    // sees the answers made by kanswerValueOrFile, such as those to Get or Download, but not those
    // to KeepAlive, DevInfo or Set.
    void KPembraDeviceSimulator::KsetAnswerFilter (std::function<std::string (const std::string&, const std::string&)> filter)
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        answerFilter = std::move (filter);
    }

    void KPembraDeviceSimulator::KsetReplySegments (ReplySegments layout)
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        replySegments = std::move (layout);
    }

    // Rearranges the segments of a reply as the test asked. With a=1 and b=2, reversed, and a
    // repeated as 9, the result is b=2, a=9, a=1.
    std::vector<std::pair<std::string, std::string>> KPembraDeviceSimulator::klayOutReply (
        std::vector<std::pair<std::string, std::string>> segments) const
    {
        // Called with the state locked. Reversed first, so that a repeated target's earlier
        // copy still stands before its own value.
        if (replySegments.reversed)
            std::reverse (segments.begin(), segments.end());

        std::vector<std::pair<std::string, std::string>> laidOut;
        for (auto& segment : segments)
        {
            // Dropping wins over repeating: a target in both loses the extra copy as well.
            if (replySegments.dropped.count (segment.first) != 0)
                continue;
            const auto repeated = replySegments.repeated.find (segment.first);
            if (repeated != replySegments.repeated.end())
                laidOut.emplace_back (segment.first, repeated->second);
            // Moved last, because the lines above still read the segment's target.
            laidOut.push_back (std::move (segment));
        }
        return laidOut;
    }

    bool KPembraDeviceSimulator::KlistenForBroadcasts (int port)
    {
        broadcastListener = std::make_unique<KUdpTestPeer> (true, port);
        return broadcastListener->KisBound();
    }

    // An empty result can mean no listener, a timeout or an empty datagram.
    std::string KPembraDeviceSimulator::KreceiveBroadcast (int timeoutMs)
    {
        if (broadcastListener == nullptr)
            return {};
        const auto datagram = broadcastListener->Kreceive (timeoutMs);
        if (! datagram)
            return {};
        return std::string (static_cast<const char*> (datagram->data.getData()), datagram->data.getSize());
    }

    // Called by the control server's thread, the meter thread and tests through KchangeValue, so
    // the caller must not hold stateMutex. A connection that subscribed to none of the pushed
    // targets gets no frame at all.
    void KPembraDeviceSimulator::kpushToSubscribers (const std::string& word, const std::vector<std::pair<std::string, std::string>>& pushed)
    {
        // One frame per connection with the values it subscribed to.
        std::vector<std::pair<KTcpTestServer::Connection*, std::string>> frames;
        {
            const std::lock_guard<std::mutex> lock (stateMutex);
            for (auto& entry : subscriptions)
            {
                std::vector<std::pair<std::string, std::string>> mine;
                for (const auto& value : pushed)
                    if (entry.second.count (value.first) > 0)
                        mine.push_back (value);
                if (! mine.empty())
                    frames.emplace_back (entry.first, KbuildFrame (word, mine, word == "UpdateStr"));
            }
        }

        // The frames were built under the state lock and are sent after it is released, so Ksend
        // does not block threads that need the tables.
        const std::lock_guard<std::mutex> sendLock (updateSendMutex);
        for (auto& frame : frames)
            frame.first->Ksend (frame.second);
    }

    // Sends count meters at the given rate until KstopMeters. The value of each meter is the
    // number of its round, starting at 0, so a received value k belongs to entry k of
    // KgetMeterSendTimes. The count must not be negative, as it is cast to an unsigned size for
    // reserve.
    void KPembraDeviceSimulator::KstartMeters (int count, int ratePerSecond)
    {
        KstopMeters();
        {
            // Cleared after the old thread has been joined; otherwise it could still add a time,
            // and rounds and times would no longer match.
            const std::lock_guard<std::mutex> lock (stateMutex);
            meterSendTimes.clear();
        }
        metering = true;
        meterThread = std::thread ([this, count, ratePerSecond]
        {
            // A rate of 0 or less is taken as 1, which avoids a division by zero. A rate of 30
            // gives 33333 microseconds.
            const auto period = std::chrono::microseconds (1000000 / std::max (1, ratePerSecond));
            auto next = std::chrono::steady_clock::now();
            long long round = 0;
            while (metering)
            {
                std::vector<std::pair<std::string, std::string>> meters;
                meters.reserve ((size_t) count);
                for (int i = 0; i < count; ++i)
                    meters.emplace_back ("/DSP/m" + std::to_string (i), std::to_string (round));
                {
                    const std::lock_guard<std::mutex> lock (stateMutex);
                    // Taken just before the push, so a delay measured against it includes building
                    // and sending the frames. It is recorded even when nobody is subscribed.
                    meterSendTimes.push_back (std::chrono::steady_clock::now());
                }
                kpushToSubscribers ("Update", meters);
                ++round;
                // Advances from the planned time, not from now, so lateness does not add up. A
                // round that overran is followed at once by the next until the plan is caught up.
                next += period;
                while (metering && std::chrono::steady_clock::now() < next)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
    }

    std::vector<std::chrono::steady_clock::time_point> KPembraDeviceSimulator::KgetMeterSendTimes() const
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        return meterSendTimes;
    }

    void KPembraDeviceSimulator::KstopMeters()
    {
        metering = false;
        if (meterThread.joinable())
            meterThread.join();
    }

    // Returns true when answer has been filled in. False leaves the reply to kanswer, both for
    // commands whose effect is applied here and for words not handled here. The first three
    // branches lock for themselves because they call functions that take the mutex; what follows
    // holds it to the end.
    bool KPembraDeviceSimulator::kanswerValueOrFile (const std::string& word, const std::string& request, std::string& answer)
    {
        const auto kind = textSimKindOf (word);
        const auto segments = textSimSegmentsOf (request, kind);

        if (word == "Upload" || word == "ProjectGroup")
        {
            std::string raw;
            // The stored image is replaced only when the value can be unstuffed; otherwise the
            // earlier one stays.
            if (! segments.empty() && KunstuffBinary (segments[0].second, raw))
            {
                const std::lock_guard<std::mutex> lock (stateMutex);
                images[segments[0].first] = raw;
            }
            return false; // answered as every command is
        }

        if (word == "Run")
        {
            for (const auto& segment : segments)
                if (segment.first == "/Dev/NetlistRun")
                    krunLoadedNetlist();
            return false; // answered as every command is
        }

        if (word == "Set" || word == "SetStr")
        {
            {
                const std::lock_guard<std::mutex> lock (stateMutex);
                for (const auto& segment : segments)
                {
                    // Every target is stored, known or not, so a test can read back with KgetValue
                    // what the console sent. This includes /Dev/PresetDelete itself.
                    values[segment.first] = segment.second;
                    // A deleted preset (numbered as the console counts) leaves the store.
                    if (segment.first == "/Dev/PresetDelete")
                    {
                        // The console counts presets from 0 and the image targets from 1: deleting
                        // 4 removes the image "/Dev/Preset/5" and record 4.
                        const int number = std::atoi (segment.second.c_str());
                        images.erase ("/Dev/Preset/" + std::to_string (number + 1));
                        presetRecords.erase (number);
                    }
                }
            }
            // Outside the block above, because kpushToSubscribers takes stateMutex itself.
            kpushToSubscribers (word == "Set" ? "Update" : "UpdateStr", segments);
            return false; // answered as every command is
        }

        // Held until the end of the method, so from here on only helpers that expect the state to
        // be locked may be called, such as klayOutReply, kdescribeImage and kcurrentValueRecords.
        const std::lock_guard<std::mutex> lock (stateMutex);
        if (word == "Get" || word == "GetStr")
        {
            std::vector<std::pair<std::string, std::string>> found;
            // A stored value comes first, then one derived from an image, then the clock. Targets
            // with none of these are left out of the reply without an error, so a Get of nothing
            // but unknown targets is answered by an Ok with no segments.
            for (const auto& segment : segments)
            {
                const auto value = values.find (segment.first);
                std::string derived;
                if (value != values.end())
                    found.emplace_back (segment.first, value->second);
                else if (kdescribeImage (segment.first, derived))
                    found.emplace_back (segment.first, derived);
                else if (segment.first == "/Sys/Clock")
                    // A unit keeps the time: the computer's own, unless a test set another.
                    found.emplace_back (segment.first, juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M:%S").toStdString());
            }
            answer = KbuildFrame ("Ok", klayOutReply (std::move (found)), word == "GetStr");
            return true;
        }

        const auto error = KbuildFrame ("Error", { { "/Int/Error", "2" } }, false);
        if (word == "GetFileInfo" || word == "DeleteFile")
        {
            // A request without a target is treated like one for a file that does not exist, and
            // both get the error.
            const auto file = segments.empty() ? files.end() : files.find (segments[0].first);
            if (file == files.end())
                answer = error;
            else if (word == "DeleteFile")
            {
                files.erase (file);
                answer = KbuildFrame ("Ok", {}, false);
            }
            else
                answer = KbuildFrame ("Ok", klayOutReply ({ { "/CPU/File/Info/size", std::to_string (file->second.size()) },
                                                            { "/CPU/File/Info/hash", KfileHashOf (file->second) } }),
                                      true);
            return true;
        }

        if (word == "Download")
        {
            // An image stored under the target is served first, even for the two targets whose
            // contents are otherwise put together below.
            const auto target = segments.empty() ? std::string() : segments[0].first;
            const auto image = images.find (target);
            std::string bytes;
            if (image != images.end())
                bytes = image->second;
            else if (target == "/Dev/PresetInfo")
            {
                // The table set by the test, else the header of each preset uploaded.
                auto table = presetRecords;
                // Preset numbers 0 to 199 are looked up under "/Dev/Preset/1" to
                // "/Dev/Preset/200". A record the test set keeps its place, and an upload shorter
                // than the 80-byte header is passed over. Only the copy in table is filled, so
                // presetRecords stays as the test left it.
                for (int number = 0; number < 200; ++number)
                {
                    const auto uploaded = images.find ("/Dev/Preset/" + std::to_string (number + 1));
                    if (table.count (number) == 0 && uploaded != images.end() && uploaded->second.size() >= 80)
                        table[number] = uploaded->second.substr (0, 80);
                }
                for (const auto& record : table)
                    bytes += record.second;
            }
            else if (target == "/Dev/CurrentValue" && ! kcurrentValueRecords().empty())
                bytes = kcurrentValueRecords();
            else
            {
                answer = error;
                return true;
            }
            // Damages one byte of the copy to be sent; the stored image stays whole. This happens
            // before stuffing, so the frame still decodes and only the contents are wrong. A
            // position past the end has no effect.
            const auto flip = flippedImageBytes.find (target);
            if (flip != flippedImageBytes.end() && flip->second < bytes.size())
                bytes[flip->second] = (char) (bytes[flip->second] ^ 0xFF);
            answer = std::string (1, kTextSimESC) + "Ok " + target + ":" + KstuffBinary (bytes) + kTextSimCR;
            return true;
        }

        if (word == "DownloadFile" || word == "UploadFile")
        {
            std::string path;
            long long offset = 0, end = 0, size = 0;
            if (segments.empty() || ! textSimChunkOf (segments[0].first, path, offset, end, size))
            {
                answer = error;
                return true;
            }

            if (word == "DownloadFile")
            {
                const auto file = files.find (path);
                // The file has to reach the end of the requested range. The size named in the
                // target is not compared with the real one here.
                if (file == files.end() || (long long) file->second.size() < end)
                    answer = error;
                else
                {
                    auto chunk = file->second.substr ((size_t) offset, (size_t) (end - offset));
                    // The position counts from the start of the file: 600 falls in the chunk from
                    // 512 to 1024 and flips its byte 88, while other chunks are served unchanged.
                    const auto flip = flippedBytes.find (path);
                    if (flip != flippedBytes.end() && flip->second >= (size_t) offset && flip->second < (size_t) end)
                        chunk[flip->second - (size_t) offset] = (char) (chunk[flip->second - (size_t) offset] ^ 0xFF);
                    answer = std::string (1, kTextSimESC) + "Ok " + segments[0].first + ":" + KstuffBinary (chunk) + kTextSimCR;
                }
                return true;
            }

            std::string raw;
            // The data must fill its range exactly, since the replace below relies on equal
            // lengths to keep the file at its size.
            if (! KunstuffBinary (segments[0].second, raw) || (long long) raw.size() != end - offset)
            {
                answer = error;
                return true;
            }
            auto& file = files[path];
            // Brought to the full size with each chunk, so chunks may come in any order and gaps
            // read as zeros until filled. A longer file from before is cut down. KhasFile is
            // therefore true from the first chunk on.
            file.resize ((size_t) size);
            file.replace ((size_t) offset, raw.size(), raw);
            answer = KbuildFrame ("Ok", {}, false);
            return true;
        }

        return false;
    }

    // Appended behind answers still waiting; each DevInfo request that reaches the queue uses up
    // one, and an empty string closes the connection instead of answering.
    void KPembraDeviceSimulator::KqueueDeviceInfoAnswers (std::vector<std::string> answers)
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        deviceInfoAnswers.insert (deviceInfoAnswers.end(), answers.begin(), answers.end());
    }

    // Replaces the earlier set; an empty one ends the refusals.
    void KPembraDeviceSimulator::KsetRefusedTargets (std::set<std::string> targets)
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        refusedTargets = std::move (targets);
    }

    void KPembraDeviceSimulator::KflipServedByte (const std::string& path, size_t position)
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        flippedBytes[path] = position;
    }

    void KPembraDeviceSimulator::KflipServedImageByte (const std::string& target, size_t position)
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        flippedImageBytes[target] = position;
    }

    bool KPembraDeviceSimulator::krefusesTarget (const std::string& request) const
    {
        const auto blank = request.find (' ');
        if (blank == std::string::npos)
            return false;
        // Stops at "[" too, so a refused "/a.bin" also covers its chunks, such as "/a.bin[0 512
        // 2000]". Only the first target of a request is examined.
        const auto end = request.find_first_of (":[\r", blank + 1);
        const auto target = request.substr (blank + 1, end == std::string::npos ? std::string::npos : end - blank - 1);
        const std::lock_guard<std::mutex> lock (stateMutex);
        return refusedTargets.count (target) != 0;
    }

    bool KPembraDeviceSimulator::kdescribeImage (const std::string& target, std::string& value) const
    {
        // Called with the state locked: "/Dev/Netlist/Hash" and "/Dev/Schematic/Size" and the
        // like describe the image the device holds under the target's first part.
        for (const char* image : { "/Dev/Netlist", "/Dev/Schematic" })
        {
            const std::string base (image);
            if (target.compare (0, base.size(), base) != 0)
                continue;
            const auto stored = images.find (base);
            // What remains after the base must be exactly "/Hash" or "/Size", so "/Dev/NetlistRun"
            // is not taken for a description. For a netlist of 30000 bytes, "/Dev/Netlist/Size"
            // gives "30000".
            const auto what = target.substr (base.size());
            if (stored == images.end() || (what != "/Hash" && what != "/Size"))
                return false;
            value = what == "/Hash" ? KfileHashOf (stored->second) : std::to_string (stored->second.size());
            return true;
        }
        return false;
    }

    void KPembraDeviceSimulator::krunLoadedNetlist()
    {
        // A netlist image: one 8192-byte block per DSP core, the 4096-byte Perm ID and Dynamic
        // ID sections, the 16384-byte action-trigger table, then the parameter text, records
        // "target:value" (a text value ends in a zero byte) closed by CR, or by ';' when
        // another follows. A design starts from these initial values; a value set on the
        // unit by its test stands for what the unit holds, and stays.
        const std::lock_guard<std::mutex> lock (stateMutex);
        const auto netlist = images.find ("/Dev/Netlist");
        // The fixed part is 4096 + 4096 + 16384 = 24576 bytes, so with 2 cores the text begins at
        // 40960. A core count below 1 is taken as 1. An image that ends at or before that point
        // holds no parameters and is ignored.
        const size_t textAt = (size_t) std::max (1, identity.dspCores) * 8192 + 24576;
        if (netlist == images.end() || netlist->second.size() <= textAt)
            return;

        const auto& image = netlist->second;
        size_t at = textAt;
        while (at < image.size() && image[at] == '/')
        {
            const auto colon = image.find (':', at);
            // The search for the end starts at the colon. Without a colon it starts at the end of
            // the image and finds nothing, so a broken record stops the reading while those before
            // it stay.
            const auto end = image.find_first_of (std::string (";") + kTextSimCR, colon == std::string::npos ? image.size() : colon);
            if (colon == std::string::npos || end == std::string::npos)
                break;
            auto value = image.substr (colon + 1, end - colon - 1);
            if (! value.empty() && value.back() == '\0')
                value.pop_back();
            // emplace leaves a target that already has a value alone, which is what keeps values
            // set by a test or by an earlier Set. Assigning with [] would overwrite them.
            values.emplace (image.substr (at, colon - at), value);
            if (image[end] == kTextSimCR)
                break;
            at = end + 1;
        }
    }

    // The caller must hold stateMutex. Only targets under the three prefixes are parameters here;
    // others, such as /Sys or /Dev values, are left out. The result is empty when there are none,
    // and Download then answers with an error.
    std::string KPembraDeviceSimulator::kcurrentValueRecords() const
    {
        // One record per parameter, "target:value", text targets with their zero byte; a ';'
        // joins two records and a CR closes the last.
        std::string records;
        for (const auto& [target, value] : values)
        {
            const auto prefix = target.substr (0, 5);
            if (prefix != "/DSP/" && prefix != "/CTL/" && prefix != "/D_B/")
                continue;
            // Each record is written with a CR at its end; when another follows, that CR is
            // overwritten by the joining ";", so just the last one keeps it.
            if (! records.empty())
                records.back() = ';';
            records += target + ":" + value;
            if (prefix != "/DSP/")
                records += '\0';
            records += kTextSimCR;
        }
        return records;
    }

    std::string KPembraDeviceSimulator::KgetCurrentValueRecords() const
    {
        // Takes the lock that kcurrentValueRecords expects. Code already holding it must call that
        // one directly.
        const std::lock_guard<std::mutex> lock (stateMutex);
        return kcurrentValueRecords();
    }

    // Takes the plain bytes, not stuffed ones, and puts them in the table that Upload fills and
    // Download serves.
    void KPembraDeviceSimulator::KsetImage (const std::string& target, std::string bytes)
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        images[target] = std::move (bytes);
    }

    bool KPembraDeviceSimulator::KhasImage (const std::string& target) const
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        return images.count (target) != 0;
    }

    std::string KPembraDeviceSimulator::KgetImage (const std::string& target) const
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        const auto image = images.find (target);
        return image != images.end() ? image->second : std::string();
    }

    // The number counts from 0, as in /Dev/PresetDelete. A record set here is listed in
    // /Dev/PresetInfo in place of the header of an image uploaded for the same preset.
    void KPembraDeviceSimulator::KsetPreset (int number, juce::uint32 size, const std::string& name, const std::string& hash)
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        presetRecords[number] = KpresetRecord (number, size, name, hash);
    }

    // Builds 80 bytes: the number in 0 and 1, the size in 2 to 5, the name from 7 and the hash
    // from 39; the rest stays zero. Both numbers have their high byte first: preset 300 is 01 2C
    // and size 1000 is 00 00 03 E8.
    std::string KPembraDeviceSimulator::KpresetRecord (int number, juce::uint32 size, const std::string& name, const std::string& hash)
    {
        std::string record (80, '\0');
        record[0] = (char) ((number >> 8) & 0xFF);
        record[1] = (char) (number & 0xFF);
        for (int i = 0; i < 4; ++i)
            record[(size_t) (2 + i)] = (char) ((size >> (24 - 8 * i)) & 0xFF);
        // Replaces as many bytes as it writes, so the record keeps its length and the hash its
        // place. Name and hash are cut at 32 bytes; a name of full length runs up to the hash with
        // no zero between them.
        record.replace (7, std::min<size_t> (32, name.size()), name.substr (0, 32));
        record.replace (39, std::min<size_t> (32, hash.size()), hash.substr (0, 32));
        return record;
    }
}
