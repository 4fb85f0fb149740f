#pragma once

#include "tests/support/KNetTestSupport.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace KTest
{
    /** A device of the HTTP platform on 127.0.0.1 and a port of its own: every request gets
        the status the test chose, a GET the JSON document set for it (or "{}", or the one
        set for its path), a PUT an empty JSON list. Every request is recorded (method, path, body).
        It can also advertise itself as the platform's devices do. */
    class KGallentaHttpDeviceSimulator
    {
    public:
        KGallentaHttpDeviceSimulator();
        ~KGallentaHttpDeviceSimulator();

        /** Sends the device's service advertisement now and then every periodMs until the
            simulator goes, to 127.0.0.1 and the port (never a broadcast): the framework's
            advertisement, one XML element named by the service type with a fixed instance
            id, the description, the address 127.0.0.1 and the device's HTTP port. */
        void KstartAdvertising (int port, const juce::String& serviceType, const juce::String& description, int periodMs = 250);

        int KgetPort() const noexcept { return server.KgetPort(); }

        void KsetStatus (int status);
        void KsetDocument (const std::string& json);

        /** A GET of exactly this path answers this status and document instead. */
        void KsetDocumentFor (const std::string& path, int status, const std::string& json);

        std::vector<KHttpTestServer::Request> KgetRequests() const { return server.KgetRequests(); }
        bool KwaitForRequests (int count, int timeoutMs = 5000) const { return server.KwaitForRequests (count, timeoutMs); }

    private:
        std::string kanswer (const KHttpTestServer::Request& request);

        void kstopAdvertising();

        mutable std::mutex mutex;
        int status = 200;
        std::string document = "{}";
        std::map<std::string, std::pair<int, std::string>> pathDocuments;
        KHttpTestServer server;

        std::mutex advertiserMutex;
        std::condition_variable advertiserWake;
        bool advertiserStop = false;
        std::thread advertiser;

        JUCE_DECLARE_NON_COPYABLE (KGallentaHttpDeviceSimulator)
    };

    /** A raw device of another maker on 127.0.0.1: a stream port that cuts requests at a
        request end byte and answers each with the scripted reply (nothing for an empty
        one), and a datagram port that records what arrives. */
    class KRawThirdPartyDeviceSimulator
    {
    public:
        explicit KRawThirdPartyDeviceSimulator (char requestEnd = '\r');

        int KgetTcpPort() const noexcept { return tcp.KgetPort(); }
        int KgetUdpPort() const noexcept { return udp.KgetPort(); }

        /** The bytes answered to every following request. */
        void KsetReply (const std::string& reply);

        std::vector<std::string> KgetRequests() const { return tcp.KgetRequests(); }
        int KgetAcceptedCount() const { return tcp.KgetAcceptedCount(); }
        bool KwaitForRequests (int count, int timeoutMs = 30000) const;

        /** The next datagram on the datagram port, if one comes within the time. */
        std::optional<KUdpTestPeer::Datagram> KreceiveDatagram (int timeoutMs = 5000) { return udp.Kreceive (timeoutMs); }

    private:
        mutable std::mutex mutex;
        std::string reply;
        KTcpTestServer tcp;
        KUdpTestPeer udp;

        JUCE_DECLARE_NON_COPYABLE (KRawThirdPartyDeviceSimulator)
    };

    /** A controller of another maker connected to the console's 3rd-party control port: it
        sends text commands ended by CR and reads the replies. */
    class KThirdPartyControlClient
    {
    public:
        explicit KThirdPartyControlClient (int port);

        bool KisConnected() const noexcept { return peer.KisConnected(); }

        /** Sends the command followed by CR. */
        bool KsendCommand (const std::string& command);

        /** What arrives until count bytes have come or the time is up. */
        std::string KreadReply (int count, int timeoutMs = 5000);

        void Kclose() { peer.Kclose(); }

    private:
        KTcpTestPeer peer;

        JUCE_DECLARE_NON_COPYABLE (KThirdPartyControlClient)
    };
}
