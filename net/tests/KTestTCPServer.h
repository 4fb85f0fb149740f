/*
 * Lets a test watch a stream server from outside: the listener records what the server's threads
 * report, and the test's thread polls those records until what it expects has come. One mutex
 * guards all the records, and the getters return copies, so a test can go through a result while
 * connections and messages still arrive. The fixture creates the server, adds the listener and
 * only then starts the accept thread, so the first connection is already recorded. Two small
 * helpers turn text into memory blocks and back.
 */
#pragma once

#include "net/KTCPServer.h"
#include "net/tests/KTestNetContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace KTest
{
    /** Records what a stream server tells its listeners. Every new connection gets the ID
        100, 101, ... in the order they come. A replier, set before the server starts,
        writes the reply to every message. */
    class KRecordingTcpListener : public KServerListener
    {
    public:
        struct Message
        {
            std::string bytes;
            /* Size of the block as delivered, kept beside the text because the text takes only the
               reported number of bytes. */
            size_t blockSize = 0;
            int connectionID = 0;
        };

        using Replier = std::function<void (const std::string& message, juce::MemoryBlock& reply, int& replySize)>;

        explicit KRecordingTcpListener (Replier r = {}) : replier (std::move (r)) {}

        void KtcpConnectionCreatedHandler (KTCPProcessor* processor, int port) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            /* The ID comes from the count before this connection is added: the first gets 100, the
               second 101. Removals do not shorten the list, so no ID is given twice. */
            processor->KsetConnectionID (100 + (int) created.size());
            created.push_back (processor);
            ports.push_back (port);
        }

        void KtcpConnectionRemovedHandler (KTCPProcessor* processor, int port) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            removed.push_back (processor);
            /* Creations and removals share this list, so one connection that opens and closes
               leaves two entries. */
            ports.push_back (port);
        }

        void KtcpMessageHandler (int connectionID, juce::MemoryBlock& data, int size,
                                 juce::MemoryBlock& reply, int& replySize, juce::uint8& result) override
        {
            Message m;
            m.bytes.assign (static_cast<const char*> (data.getData()), (size_t) size);
            m.blockSize = data.getSize();
            m.connectionID = connectionID;

            /* Runs before the lock is taken, so a slow replier holds up no reader and may itself
               call the getters. As the message is recorded afterwards, a counted message already
               has its reply filled in. */
            if (replier)
                replier (m.bytes, reply, replySize);
            result = 0;

            const std::lock_guard<std::mutex> guard (mutex);
            messages.push_back (std::move (m));
        }

        std::vector<Message> KgetMessages() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return messages;
        }

        std::vector<std::string> KgetTexts() const
        {
            std::vector<std::string> texts;
            for (const auto& m : KgetMessages())
                texts.push_back (m.bytes);
            return texts;
        }

        int KgetCount() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return (int) messages.size();
        }

        bool KwaitForCount (int count, int timeoutMs = 5000) const
        {
            /* The mutex is held only for each look at the count, so messages can be recorded
               between looks. More messages than asked for also end the wait. */
            return KwaitUntil ([&] { return KgetCount() >= count; }, timeoutMs);
        }

        std::vector<KTCPProcessor*> KgetCreated() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return created;
        }

        std::vector<KTCPProcessor*> KgetRemoved() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return removed;
        }

        std::vector<int> KgetPorts() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return ports;
        }

    private:
        Replier replier;
        mutable std::mutex mutex;
        std::vector<Message> messages;
        std::vector<KTCPProcessor*> created, removed;
        std::vector<int> ports;
    };

    /** Short transport times, managers of its own, and servers started on free ports. */
    class KTCPServerFixture : public KNetContextFixture
    {
    protected:
        /** A server of the processor type on a free port, with the listener added and its
            accept thread running. */
        std::unique_ptr<KTCPServer> KstartServer (int processorType, KServerListener& listener)
        {
            bool ok = false;
            auto server = std::make_unique<KTCPServer> (0, processorType, ok, context);
            /* An ASSERT cannot be used in a function that returns a value, so a failed start is
               reported here and the server is still returned. */
            EXPECT_TRUE (ok);
            server->KaddServerListener (&listener);
            server->startThread();
            return server;
        }
    };

    inline juce::MemoryBlock Kbytes (const std::string& s)
    {
        return juce::MemoryBlock (s.data(), s.size());
    }

    inline std::string Ktext (const juce::MemoryBlock& block)
    {
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    }
}
