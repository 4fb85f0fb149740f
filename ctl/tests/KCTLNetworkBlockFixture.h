#pragma once

#include "ctl/tests/KCTLBlockWorld.h"
#include "ctl/tests/KCTLTestScheduler.h"

#include "ctl/KCTLNetworkBlockComponent.h"
#include "net/tests/KTestNetContext.h"

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <utility>

/** What the network block tests share: a block world, a scheduler, and a transport context
    with short times and managers of the test's own (the blocks' sockets never touch the
    process-wide ones). Peers are the plain-socket peers of the test support, on loopback. */
namespace KCTLTest
{
    /** Counts how often a block says that input is waiting. */
    class KCountingModuleListener : public KCTLModuleListener
    {
    public:
        void KmoduleInputAvailable() override { ++calls; }

        std::atomic<int> calls { 0 };
    };

    class KNetworkBlockFixture : public KTest::KNetContextFixture
    {
    protected:
        using Parameters = std::initializer_list<std::pair<juce::uint8, juce::var>>;

        /** A block of the object type, numbered in the scheduler, on the test's context, with
            the given run-time parameters stored under (0, 255, 0, p); null with a failure when
            it cannot be made. */
        template <typename T>
        std::unique_ptr<T> KmakeNetworkBlock (int objectID, Parameters parameters)
        {
            auto block = world.KmakeBlock<T> (objectID);
            if (block == nullptr)
                return nullptr;

            block->KsetNetworkContext (context);
            for (const auto& parameter : parameters)
            {
                EXPECT_TRUE (block->KsetCurrentValueByKeyBytes (0, 255, 0, parameter.first, parameter.second))
                    << "parameter " << (int) parameter.first;
            }

            scheduler.KnumberBlock (*block);
            return block;
        }

        /** A port nothing listens on at the moment of asking. */
        static int KfreeTcpPort()
        {
            KTest::KTcpPortHolder holder;
            return holder.KgetPort();
        }

        static int KfreeUdpPort()
        {
            KTest::KUdpTestPeer peer (false);
            return peer.KgetPort();
        }

        static juce::MemoryBlock Kbytes (const char* text)
        {
            return juce::MemoryBlock (text, std::strlen (text));
        }

        /** The bytes of an output, empty when it holds no byte block. */
        juce::MemoryBlock KoutputBytes (const KCTLCompilableComponent& block, int output) const
        {
            const auto value = scheduler.KgetOutput (block, output);
            if (const auto* bytes = value.getBinaryData())
                return *bytes;
            return {};
        }

        KBlockWorld world;
        KTestScheduler scheduler;
    };
}
