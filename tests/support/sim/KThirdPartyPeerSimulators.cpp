/*
 * Plays the far ends that third-party control is tested against: an HTTP device that can advertise
 * itself over UDP, a raw TCP and UDP device with one settable reply, and a client that sends
 * commands ended by a carriage return. Tests change the answers through setters while the servers
 * run, so setters and answering functions share a mutex in each device. The advertising thread has
 * a mutex and a condition of its own, apart from the one for the answers.
 */
#include "tests/support/sim/KThirdPartyPeerSimulators.h"

#include <chrono>
#include <thread>

namespace KTest
{
    KGallentaHttpDeviceSimulator::KGallentaHttpDeviceSimulator()
        : server ([this] (const KHttpTestServer::Request& request) { return kanswer (request); })
    {
    }

    KGallentaHttpDeviceSimulator::~KGallentaHttpDeviceSimulator()
    {
        // The thread uses members of this object and has to end before they go; destroying a
        // std::thread that is still joinable would also terminate the program.
        kstopAdvertising();
    }

    void KGallentaHttpDeviceSimulator::KstartAdvertising (int port, const juce::String& serviceType, const juce::String& description,
                                                          int periodMs)
    {
        kstopAdvertising();

        juce::XmlElement advertisement (serviceType);
        advertisement.setAttribute ("id", "simulated-" + juce::String (KgetPort()));
        advertisement.setAttribute ("name", description);
        advertisement.setAttribute ("address", "127.0.0.1");
        advertisement.setAttribute ("port", KgetPort());
        const auto text = advertisement.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();

        // No lock is needed here: the earlier thread has been joined and the new one does not
        // exist yet.
        advertiserStop = false;
        advertiser = std::thread ([this, port, text, periodMs]
        {
            KUdpTestPeer sender;
            std::unique_lock<std::mutex> lock (advertiserMutex);
            while (! advertiserStop)
            {
                sender.KsendTo ("127.0.0.1", port, text.data(), (int) text.size());
                // The first advertisement goes out at once, the next after periodMs. The wait
                // releases the mutex, which lets kstopAdvertising set the flag and end the pause
                // early.
                advertiserWake.wait_for (lock, std::chrono::milliseconds (periodMs), [this] { return advertiserStop; });
            }
        });
    }

    void KGallentaHttpDeviceSimulator::kstopAdvertising()
    {
        {
            // Setting the flag under the mutex keeps the wake-up from falling between the thread's
            // check and its wait. The lock ends with this block, since the thread needs the mutex
            // to leave its wait and a join under it would never return.
            const std::lock_guard<std::mutex> guard (advertiserMutex);
            advertiserStop = true;
        }
        advertiserWake.notify_all();
        if (advertiser.joinable())
            advertiser.join();
    }

    void KGallentaHttpDeviceSimulator::KsetStatus (int value)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        status = value;
    }

    void KGallentaHttpDeviceSimulator::KsetDocument (const std::string& json)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        document = json;
    }

    void KGallentaHttpDeviceSimulator::KsetDocumentFor (const std::string& path, int pathStatus, const std::string& json)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        pathDocuments[path] = { pathStatus, json };
    }

    std::string KGallentaHttpDeviceSimulator::kanswer (const KHttpTestServer::Request& request)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        const auto own = pathDocuments.find (request.target);
        // A path's own document counts for GET alone and brings its own status. After KsetStatus
        // (503) and KsetDocumentFor ("/a", 200, json), GET /a answers 200, while GET /b answers
        // 503 with the general document and POST /a answers 503 with "[]".
        if (request.method == "GET" && own != pathDocuments.end())
            return KHttpTestServer::Kresponse (own->second.first, own->second.second, "Content-Type: application/json\r\n");
        const auto body = request.method == "GET" ? document : std::string ("[]");
        return KHttpTestServer::Kresponse (status, body, "Content-Type: application/json\r\n");
    }

    //==============================================================================
    KRawThirdPartyDeviceSimulator::KRawThirdPartyDeviceSimulator (char requestEnd)
        : tcp (requestEnd, [this] (KTcpTestServer::Connection& connection, const std::string&)
          {
              std::string answer;
              {
                  // The reply is copied under the lock and sent after it, so a slow send does not
                  // hold up KsetReply. An empty reply sends nothing.
                  const std::lock_guard<std::mutex> guard (mutex);
                  answer = reply;
              }
              if (! answer.empty())
                  connection.Ksend (answer);
          }),
          udp (false, 0, "127.0.0.1")
    {
    }

    void KRawThirdPartyDeviceSimulator::KsetReply (const std::string& bytes)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        reply = bytes;
    }

    bool KRawThirdPartyDeviceSimulator::KwaitForRequests (int count, int timeoutMs) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (std::chrono::steady_clock::now() < end)
        {
            if ((int) KgetRequests().size() >= count)
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        // One last look catches a request that came during the final sleep. The count covers all
        // requests so far, not just those since the call.
        return (int) KgetRequests().size() >= count;
    }

    //==============================================================================
    KThirdPartyControlClient::KThirdPartyControlClient (int port) : peer (port) {}

    bool KThirdPartyControlClient::KsendCommand (const std::string& command)
    {
        const auto line = command + "\r";
        return peer.Ksend (line.data(), (int) line.size());
    }

    std::string KThirdPartyControlClient::KreadReply (int count, int timeoutMs)
    {
        const auto bytes = peer.Kreceive (count, timeoutMs);
        // The explicit length keeps zero bytes within the reply.
        return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }
}
