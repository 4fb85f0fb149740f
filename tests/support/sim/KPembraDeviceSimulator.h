#pragma once

#include "tests/support/KNetTestSupport.h"
#include "tests/support/sim/KSimulatorSupport.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace KTest
{
    /** A device of the text protocol on a loopback address of its own, written from the wire
        format: frames are ESC, the command word, a blank, then segments "target:value"
        joined by ";" and a CR; a text value ends in a zero byte, a number does not.

        It broadcasts heartbeats to the console's discovery port (one by KsendHeartBeat, or
        every period after KstartHeartBeats), and on the control port it reports it answers
        "KeepAlive" with its update port and status and "DevInfo" with its identity;
        "Set", "SetStr", "Upload", "ProjectGroup", "Run" and "Reset" with "Ok", "Error" or busy as set; value and file
        requests from its tables (see below); "Run /Dev/NetlistRun" starts the loaded
        netlist's design, whose parameters it holds no value for yet take the netlist's
        initial values; other
        requests are recorded and not answered. Every request frame is recorded; scripted faults change
        the next answers.

        On the update port it keeps each connection's subscriptions ("Subscribe" and
        "Unsubscribe" frames) and, after the next frame it receives there, pushes the
        "Update" and "UpdateStr" frames a test queued. */
    class KPembraDeviceSimulator
    {
    public:
        struct Identity
        {
            juce::String mac = "00-1D-C1-00-00-01";
            juce::String model = "PX-8";
            juce::String name = "Simulated processor";
            juce::String version = "1.2.3";
            juce::String ipAddress;  ///< empty: the device's own loopback address
            juce::String gateway = "0.0.0.0";
            juce::String subnetMask = "255.255.255.255";
            bool dhcp = false;
            int status = 0;
            /** The DSP cores of its model: the netlist's parameter text follows one block of
                each. */
            int dspCores = 1;
            int controlPort = 19150;
            int updatePort = 19151;
            /** The card types its hardware codes for the cards fitted in its slots, by slot
                number (1 to 24), and for its Dante card: the information reply reports each
                that is not 0, the Dante card first ("/Dev/CardID/Dante", "/Dev/CardID/<n>"). */
            std::map<int, int> slotCardTypes;
            int danteCardType = 0;
            /** Appended to the information reply, as text segments. */
            std::vector<std::pair<std::string, std::string>> extraInfo;
        };

        /** How "Set", "SetStr", "Upload", "ProjectGroup", "Run" and "Reset" are answered. */
        enum class CommandAnswer
        {
            ok,    ///< "Ok" without segment
            error, ///< "Error /Int/Error:2"
            raw,   ///< the raw bytes given; the connection closes after them unless they are one whole frame
            none   ///< no answer: a command sent without waiting for one
        };

        /** Binds the control port on its own address; heartbeats go to consoleAddress at the
            console's discovery port. */
        KPembraDeviceSimulator (juce::String consoleAddress, int consoleDiscoveryPort, Identity identity);
        KPembraDeviceSimulator (juce::String consoleAddress, int consoleDiscoveryPort);
        ~KPembraDeviceSimulator();

        /** Whether the control port and the datagram socket could be bound. */
        bool KisRunning() const;

        const juce::String& KgetAddress() const noexcept { return address; }
        const Identity& KgetIdentity() const noexcept { return identity; }

        /** The unit as a failure message names it: its model, "name" and address. */
        juce::String KdescribeUnit() const;

        bool KsendHeartBeat();
        /** One heartbeat that reports this status in place of the identity's. */
        bool KsendHeartBeat (int status);
        void KstartHeartBeats (int periodMs);
        void KstopHeartBeats();

        /** The request frames received on the control port, in order. */
        std::vector<std::string> KgetRequests() const { return control->KgetRequests(); }
        bool KwaitForRequests (int count, int timeoutMs = 5000) const { return control->KwaitForRequests (count, timeoutMs); }
        /** The milliseconds (high-resolution counter) at which each control-port request came. */
        std::vector<double> KgetRequestTimes() const { return control->KgetRequestTimes(); }

        KSimFaultScript& Kfaults() noexcept { return faults; }

        /** How the commands that arrive from now on are answered. Waits until every request
            that has arrived has its answer chosen, so that one seen arriving keeps the answer
            set before it. */
        void KsetCommandAnswer (CommandAnswer answer, std::string rawBytes = {});

        /** Called with every control-port request as it arrives, before the answer. */
        void KsetRequestObserver (std::function<void (const std::string&)> observer);

        /** The next count command answers are the busy reply "Error /Int/Error:10". */
        void KsetBusyAnswers (int count) { busyAnswers = count; }

        /** The frames received on the update port, in order; and whether any came. */
        std::vector<std::string> KgetUpdatePortRequests() const { return update->KgetRequests(); }
        bool KwaitForUpdatePortRequests (int count, int timeoutMs = 5000) const { return update->KwaitForRequests (count, timeoutMs); }
        int KgetUpdateConnectionCount() const { return update->KgetAcceptedCount(); }

        /** The targets subscribed on any update connection, sorted. */
        std::vector<std::string> KgetSubscriptions() const;

        /** Queues a frame that goes out on the update connection after its next received frame. */
        void KqueueUpdate (std::string frame);

        //==============================================================================
        // Values, files and refusals

        /** A value of the device's table: "Get" and "GetStr" answer each asked target found
            here ("Get" without, "GetStr" with the zero byte); "Set" and "SetStr" store theirs
            and echo them as "Update" or "UpdateStr" on every update connection subscribed to
            the target. "/Sys/Clock" not in the table is the unit's clock: the computer's
            current time, "%Y-%m-%d %H:%M:%S". */
        void KsetValue (const std::string& target, const std::string& value);
        std::string KgetValue (const std::string& target) const;

        /** A numeric value that changed on the unit itself (its front panel, a meter): kept,
            and pushed at once as "Update" on every update connection subscribed to it. */
        void KchangeValue (const std::string& target, const std::string& value);

        /** The file store: "GetFileInfo" answers the size and the hash text, "DeleteFile"
            removes a file ("Error" when there is none), "DownloadFile" and "UploadFile" move
            the chunk that the target's "[offset end size]" names, its data stuffed for the
            wire. */
        void KsetFile (const std::string& path, std::string bytes);
        bool KhasFile (const std::string& path) const;
        std::string KgetFile (const std::string& path) const;

        /** The hash text the store gives for the bytes (FNV-1a, 16 lower-case hex digits). */
        static std::string KfileHashOf (const std::string& bytes);

        /** The image store: "Download" of a target answers its bytes, stuffed for the wire
            ("Error" when there is none); "Upload" and "ProjectGroup" keep their data here under its target (and
            is answered as every command is). "/Dev/PresetInfo" answers the 80-byte records of
            the preset table: those set by KsetPreset, else the header of each preset uploaded
            to "/Dev/Preset/<n + 1>"; a "Set" of "/Dev/PresetDelete" with n removes both. "/Dev/Netlist/Hash" and "/Size", and the same
            of "/Dev/Schematic", unless in the value table, describe the stored image (hash
            as KfileHashOf). */
        void KsetImage (const std::string& target, std::string bytes);

        /** What "Download" of "/Dev/CurrentValue" serves (unless an image of that target is
            set): one record per value of the table whose target begins with "/DSP/", "/CTL/"
            or "/D_B/", in the table's order: the target, ':', the value (a zero byte after it
            for the text targets "/CTL/" and "/D_B/"), and ';' between two records, CR after
            the last. Empty without such values, and "Download" then answers "Error". */
        std::string KgetCurrentValueRecords() const;
        bool KhasImage (const std::string& target) const;
        std::string KgetImage (const std::string& target) const;

        /** A stored preset of the table (number 0 to 199, as the console counts). */
        void KsetPreset (int number, juce::uint32 size, const std::string& name, const std::string& hash);

        /** One record of the preset table's answer: number and size big-endian, name and hash
            in 32 bytes each from byte 7 and 39. */
        static std::string KpresetRecord (int number, juce::uint32 size, const std::string& name, const std::string& hash);

        /** Lets a test change or drop the answers of value and file requests: given the request
            and the answer the device would send, it gives the bytes sent instead (nothing sent
            when empty). */
        void KsetAnswerFilter (std::function<std::string (const std::string& request, const std::string& answer)> filter);

        /** Requests whose first target (a file transfer's path without its chunk) is listed
            are answered "Error /Int/Error:2" before anything else: a device that refuses
            that one command or file. */
        void KsetRefusedTargets (std::set<std::string> targets);

        /** "DownloadFile" of the path serves the byte at the position inverted: a file that
            reads back differently from what was written. */
        void KflipServedByte (const std::string& path, size_t position);

        /** "Download" of the target serves the byte at the position inverted: an image that
            reads back differently from what was uploaded. */
        void KflipServedImageByte (const std::string& target, size_t position);

        /** How the segments of the value and file-information answers ("Get", "GetStr",
            "GetFileInfo") are laid out: by default in the order asked, each once. A device may
            answer them in another order, leave some out or repeat them. */
        struct ReplySegments
        {
            bool reversed = false;                       ///< the last asked first
            std::set<std::string> dropped;               ///< left out although the device holds them
            std::map<std::string, std::string> repeated; ///< sent twice: first with this value, then with the device's own
        };

        /** Applies from the next answer on; the answer filter sees the answer laid out. */
        void KsetReplySegments (ReplySegments layout);

        /** The next "DevInfo" requests get these answers, one each in order, before the device
            tells its identity again: a unit that is still starting ("Error"), or whose answer
            is garbled. An empty answer closes the connection instead: a unit that drops the
            request. */
        void KqueueDeviceInfoAnswers (std::vector<std::string> answers);

        /** While on, the control port closes every connection at its first request without an
            answer: a device that cannot be reached by its command connection. */
        void KsetRefuseCommands (bool refuse) { refuseCommands = refuse; }

        /** Receives the broadcasts that reach the given port on loopback (a device that
            listens on the discovery port); the next one within the time, or "" . */
        bool KlistenForBroadcasts (int port);
        std::string KreceiveBroadcast (int timeoutMs = 2000);

        /** From now on hears what is broadcast to the console's port on the loopback network,
            as a unit hears the broadcasts of its network, and answers a UDP test addressed to
            it ("Run" with its MAC in "/Int/DestMac" and "/Int/UdpTest"): "Run" with its own MAC
            in "/Int/SrcMac", the asker's in "/Int/DestMac" and "/Int/UdpTestResp", sent to the
            console's port. It also hears 255.255.255.255 where the system allows. False when
            the port could not be bound on the loopback network's broadcast address. */
        bool KanswerUdpTests();

        /** While on, the UDP tests addressed to the device are heard and left unanswered: a
            unit whose answers do not reach the console. */
        void KsetUdpTestsUnanswered (bool unanswered) { udpTestsUnanswered = unanswered; }

        /** The UDP tests addressed to the device that it heard. */
        int KgetUdpTestCount() const noexcept { return udpTestsHeard.load(); }

        /** The address the last broadcast KreceiveBroadcast gave came from: the local
            interface a console's UDP test went out of. */
        juce::String KgetLastBroadcastSource() const
        {
            return broadcastListener != nullptr ? broadcastListener->KgetLastSourceAddress() : juce::String();
        }

        /** Sends the current table value of count targets "/DSP/m<i>" (i from 0) as one
            "Update" frame on every subscribed update connection, rate times a second, until
            stopped; the values count up with every frame. */
        void KstartMeters (int count, int ratePerSecond);
        void KstopMeters();

        /** The moment (steady clock) each meter frame went out, in order: frame i carries the
            values i. Cleared when the meters start. */
        std::vector<std::chrono::steady_clock::time_point> KgetMeterSendTimes() const;

        /** The wire form of a binary value and back; back is false for stuffing that is cut
            short or holds a zero code. */
        static std::string KstuffBinary (const std::string& raw);
        static bool KunstuffBinary (const std::string& stuffed, std::string& raw);

        /** Sends a datagram to the console's discovery port (a tool's "Reset", a test answer). */
        bool KsendToConsole (const std::string& frame) { return datagrams.KsendTo (consoleAddress, consolePort, frame.data(), (int) frame.size()); }

        /** The answer to a console's UDP test: "Run" with "/Int/UdpTestResp". */
        std::string KudpTestResponseFrame (const juce::String& consoleMAC) const;

        /** The frames the device sends. */
        std::string KheartBeatFrame() const { return KheartBeatFrame (identity.status); }
        std::string KheartBeatFrame (int status) const;
        std::string KkeepAliveReplyFrame() const;
        std::string KdeviceInfoReplyFrame() const;

        /** A frame of the command word and segments; text values get their zero byte. */
        static std::string KbuildFrame (const std::string& word, const std::vector<std::pair<std::string, std::string>>& segments,
                                        bool textValues);

        /** The command word of a frame ("" when it is not one). */
        static std::string KcommandWordOf (const std::string& frame);

    private:
        void kanswer (KTcpTestServer::Connection& connection, const std::string& request);
        void kanswerUpdatePort (KTcpTestServer::Connection& connection, const std::string& request);
        bool kanswerValueOrFile (const std::string& word, const std::string& request, std::string& answer);
        bool kdescribeImage (const std::string& target, std::string& value) const;
        std::vector<std::pair<std::string, std::string>> klayOutReply (std::vector<std::pair<std::string, std::string>> segments) const;
        std::string kcurrentValueRecords() const; ///< with the state lock held
        /** "Run /Dev/NetlistRun": the loaded netlist's design runs; its parameters that the
            unit holds no value for yet take the initial values the netlist carries. */
        void krunLoadedNetlist();
        void kpushToSubscribers (const std::string& word, const std::vector<std::pair<std::string, std::string>>& values);
        void kanswerUdpTest (const std::string& frame);
        juce::String kipText() const;
        bool krefusesTarget (const std::string& request) const;

        const juce::String address;
        const juce::String consoleAddress;
        const int consolePort;
        const Identity identity;
        KSimFaultScript faults;
        KUdpTestPeer datagrams;
        std::unique_ptr<KTcpTestServer> control;
        std::unique_ptr<KTcpTestServer> update;

        mutable std::mutex stateMutex;
        CommandAnswer commandAnswer = CommandAnswer::ok;
        std::string rawAnswer;
        // Control-port requests whose answer has been chosen, and the thread that chooses it.
        size_t requestsTaken = 0;
        std::thread::id answeringThread;
        std::condition_variable requestTaken;
        std::atomic<int> busyAnswers { 0 };
        std::map<KTcpTestServer::Connection*, std::set<std::string>> subscriptions;
        std::map<std::string, std::string> values;
        std::map<std::string, std::string> files;
        std::map<std::string, std::string> images;
        std::map<int, std::string> presetRecords;
        std::set<std::string> refusedTargets;
        std::deque<std::string> deviceInfoAnswers;
        std::map<std::string, size_t> flippedBytes;
        std::map<std::string, size_t> flippedImageBytes;
        std::function<std::string (const std::string&, const std::string&)> answerFilter;
        ReplySegments replySegments;
        std::atomic<bool> refuseCommands { false };
        std::mutex updateSendMutex;
        std::unique_ptr<KUdpTestPeer> broadcastListener;
        std::atomic<bool> metering { false };
        std::thread meterThread;
        std::vector<std::chrono::steady_clock::time_point> meterSendTimes;
        std::vector<std::string> queuedUpdates;
        std::function<void (const std::string&)> requestObserver;

        std::atomic<bool> beating { false };
        std::thread heartBeatThread;

        std::vector<std::unique_ptr<KUdpTestPeer>> udpTestListeners; ///< the console's port on the broadcast addresses
        std::atomic<bool> hearingUdpTests { false };
        std::atomic<bool> udpTestsUnanswered { false };
        std::atomic<int> udpTestsHeard { 0 };
        std::thread udpTestThread;

        JUCE_DECLARE_NON_COPYABLE (KPembraDeviceSimulator)
    };
}
