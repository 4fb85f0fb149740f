#pragma once

#include "net/KUDPServer.h"
#include "tests/support/KNetTestSupport.h"

#include <mutex>
#include <vector>

namespace KTest
{
    /** A datagram server whose receive loop hands every datagram whole (up to 65535 bytes) to
        the delivery threads, unless a filter rejects it: the smallest family member. */
    class KTestUDPServer : public KUDPServer
    {
    public:
        using KUDPServer::KUDPServer;

        ~KTestUDPServer() override { stopThread (5000); }

        void run() override
        {
            if (! kbeginReceiveLoop())
                return;

            std::vector<juce::uint8> buffer (65536);

            juce::String sender;
            while (! threadShouldExit() && ! KisStopRequested())
            {
                const int n = kwaitAndRead (buffer.data(), (int) buffer.size(), &sender);
                if (n > 0 && ! kisRejectedByFilter (0, buffer.data(), n))
                    kdispatchMessage (buffer.data(), n, sender);
            }

            kendReceiveLoop();
        }
    };

    /** Records every datagram delivered to it; while closed, holds each delivery until it is
        opened (at most 5 s, so that a failing test cannot hang). Listeners given one shared
        order vector append their names to it: for checks of one datagram at a time. */
    class KRecordingServerListener : public KServerListener
    {
    public:
        struct Delivery
        {
            juce::MemoryBlock bytes;
            size_t blockSize = 0;
            juce::Thread::ThreadID thread = nullptr;
            juce::String sender;
        };

        explicit KRecordingServerListener (std::vector<int>* sharedOrder = nullptr, int name = 0)
            : order (sharedOrder), listenerName (name)
        {
            gate.signal();
        }

        void KudpMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result) override
        {
            KudpMessageFromHandler (data, size, {}, result);
        }

        void KudpMessageFromHandler (const juce::MemoryBlock& data, int size, const juce::String& sender, juce::uint8& result) override
        {
            {
                const std::lock_guard<std::mutex> guard (mutex);
                Delivery d;
                d.bytes.append (data.getData(), (size_t) size);
                d.blockSize = data.getSize();
                d.thread = juce::Thread::getCurrentThreadId();
                d.sender = sender;
                deliveries.push_back (std::move (d));
                if (order != nullptr)
                    order->push_back (listenerName);
            }

            gate.wait (5000);
            result = 0;
        }

        void KtcpMessageHandler (int, juce::MemoryBlock&, int, juce::MemoryBlock&, int&, juce::uint8&) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            ++tcpCalls;
        }

        void Kclose() { gate.reset(); }
        void Kopen() { gate.signal(); }

        int KgetCount() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return (int) deliveries.size();
        }

        bool KwaitForCount (int count, int timeoutMs = 5000) const
        {
            return KwaitUntil ([&] { return KgetCount() >= count; }, timeoutMs);
        }

        std::vector<Delivery> KgetDeliveries() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            std::vector<Delivery> copy;
            for (const auto& d : deliveries)
                copy.push_back (d);
            return copy;
        }

        int KgetTcpCalls() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return tcpCalls;
        }

    private:
        mutable std::mutex mutex;
        std::vector<Delivery> deliveries;
        std::vector<int>* order;
        int listenerName;
        int tcpCalls = 0;
        juce::WaitableEvent gate { true };
    };
}
