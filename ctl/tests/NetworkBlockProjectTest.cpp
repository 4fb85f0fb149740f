/*
 * Checks that network blocks stay compatible with projects saved before they had classes of their
 * own, and two details of how they treat received bytes. The project test builds each block once
 * as the plain base class and once as its own class, and compares saved XML and netlist bytes. The
 * message test calls the receive handlers directly, without any socket, and then lets a pass
 * publish what was queued. The last test covers the conversion of raw bytes to report text.
 */
#include "ctl/tests/KCTLNetworkBlockFixture.h"

#include "ctl/KCTLBTCPIN_CComponent.h"
#include "ctl/KCTLBTCPOUTCComponent.h"
#include "ctl/KCTLBUDPIN_CComponent.h"
#include "ctl/KCTLBUDPIO_CComponent.h"
#include "ctl/KCTLObjectRegistration.h"
#include "ctl/KCTLValues.h"

#include "compiler/images/KDSPPembraNetlist.h"
#include "model/KObjectFactory.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // One block type: its object ID, the class name the object factory knows it by, and pairs of
    // parameter ID and value to set at module level.
    struct ProjectBlockRow
    {
        int objectID;
        const char* className;
        std::vector<std::pair<juce::uint8, juce::var>> parameters;
    };

    // Every run-time parameter set, so that the saved values and netlist records are not
    // only the defaults.
    const ProjectBlockRow projectBlockRows[] = {
        { 800002, "KCTLBTCPIN_CComponent", { { 2, 5050 }, { 3, 1 }, { 4, 3 } } },
        { 800003, "KCTLBUDPIN_CComponent", { { 1, 5051 } } },
        { 800004, "KCTLBTCPOUTCComponent", { { 4, "192.168.1.20" }, { 5, 5052 }, { 6, 1 } } },
        { 800005, "KCTLBUDPOUTCComponent", { { 1, "192.168.1.21" }, { 2, 5053 }, { 3, 5054 } } },
        { 800007, "KCTLBUDPIO_CComponent", { { 2, "192.168.1.22" }, { 3, 5055 }, { 4, 5056 } } },
    };

    class NetworkBlockProjectTest : public KCTLTest::KNetworkBlockFixture
    {
    protected:
        /** The bytes of a fresh netlist with the block's parameter records. */
        static juce::MemoryBlock netlistOf (KCTLCompilableComponent& block)
        {
            KDSPPembraNetlist netlist;
            netlist.KinitializeNetlistHeader (1234, 1);
            juce::uint32 parameters = 0, polled = 0;
            // An EXPECT, because gtest's ASSERT macros need a function that returns void.
            EXPECT_TRUE (block.KwriteNetlistParam (parameters, polled, &netlist));

            juce::uint32 size = 0;
            const auto* bytes = netlist.KgetEntireNetlistBuffer (size);
            // Copies the whole buffer before the local netlist is destroyed. The comparison
            // therefore covers the header and all other areas as well as the parameter records.
            return juce::MemoryBlock (bytes, size);
        }
    };
}

//==============================================================================
TEST_F (NetworkBlockProjectTest, ProjectsWithNetworkBlocksKeepTheirBytesAndNetlistRecords)
{
    for (const auto& row : projectBlockRows)
    {
        SCOPED_TRACE (row.className);

        // As a project saved while the row had no class of its own held it: the frame's base.
        juce::String savedByBase;
        juce::MemoryBlock netlistByBase;
        {
            // Has to come before KmakeBlock: from here on the factory answers the class name with
            // the base class, which the failed cast below confirms.
            KObjectFactory::KregisterConstructor (row.className, [] (void*) { return std::make_unique<KCTLCompilableComponent>(); });
            auto base = world.KmakeBlock (row.objectID);
            ASSERT_NE (nullptr, base);
            ASSERT_EQ (nullptr, dynamic_cast<KCTLNetworkBlockComponent*> (base.get()));
            for (const auto& parameter : row.parameters)
                ASSERT_TRUE (base->KsetCurrentValueByKeyBytes (0, 255, 0, parameter.first, parameter.second));
            // IDs and buffers are set as well, so that the saved text and the netlist are compared
            // with more than fresh values in them.
            base->KsetCompiledID (4);
            base->KsetDynamicID (4);
            base->KsetInputBuffer (0, 17);
            base->KsetOutputBuffer (0, 18);
            savedByBase = KTest::KsavedXML (*base);
            netlistByBase = netlistOf (*base);
        }
        // Puts the real classes back. Without this the load below would build the base class again
        // and the test would compare it with itself.
        KObjectFactory::KregisterControlLogicObjects();

        // The load goes through the same class name, but must now give a block of the network
        // family.
        auto loaded = world.KloadBlock<KCTLNetworkBlockComponent> (savedByBase);
        ASSERT_NE (nullptr, loaded);
        EXPECT_EQ (savedByBase, KTest::KsavedXML (*loaded));
        EXPECT_EQ (netlistByBase, netlistOf (*loaded));

        // Running it adds nothing to what a project keeps.
        loaded->KsetNetworkContext (context);
        // The context is set before this call because starting the block is what uses it. A start
        // and a release must leave no trace in the saved text.
        loaded->KinitializeProcessControl();
        loaded->KreleaseProcessControl();
        EXPECT_EQ (savedByBase, KTest::KsavedXML (*loaded));
    }
}

//==============================================================================
TEST_F (NetworkBlockProjectTest, AnEmptyMessageIsNotQueuedButStillAnnounced)
{
    // The handlers differ in name and signature, so each case wraps its own in a common call that
    // takes the block, the data and the message size.
    struct Case
    {
        int objectID;
        const char* name;
        std::function<void (KCTLNetworkBlockComponent&, juce::MemoryBlock&, int)> deliver;
    };

    const Case cases[] = {
        { 800002, "TCP server", [] (KCTLNetworkBlockComponent& block, juce::MemoryBlock& data, int size)
          {
              juce::MemoryBlock reply;
              // The reply size and the result start at values other than 0, so the checks after
              // the call prove that the handler set them.
              int replySize = 5;
              juce::uint8 result = 9;
              dynamic_cast<KCTLBTCPIN_CComponent&> (block).KtcpMessageHandler (7, data, size, reply, replySize, result);
              EXPECT_EQ (0, replySize);
              EXPECT_EQ (0, result);
          } },
        { 800003, "UDP server", [] (KCTLNetworkBlockComponent& block, juce::MemoryBlock& data, int size)
          {
              juce::uint8 result = 9;
              dynamic_cast<KCTLBUDPIN_CComponent&> (block).KudpMessageHandler (data, size, result);
              EXPECT_EQ (0, result);
          } },
        { 800004, "TCP client", [] (KCTLNetworkBlockComponent& block, juce::MemoryBlock& data, int size)
          {
              // The leading 0 marks a stream message; the client block drops other kinds before it
              // queues or announces anything.
              dynamic_cast<KCTLBTCPOUTCComponent&> (block).KprocessGenericMessage (0, "127.0.0.1", 9, static_cast<const juce::uint8*> (data.getData()), size);
          } },
        { 800007, "UDP server + sender", [] (KCTLNetworkBlockComponent& block, juce::MemoryBlock& data, int size)
          {
              juce::uint8 result = 9;
              dynamic_cast<KCTLBUDPIO_CComponent&> (block).KudpMessageHandler (data, size, result);
              EXPECT_EQ (0, result);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The block is never initialised, so it has no transport and messages come from the case
        // alone.
        auto block = KmakeNetworkBlock<KCTLNetworkBlockComponent> (c.objectID, {});
        ASSERT_NE (nullptr, block);
        KCTLTest::KCountingModuleListener listener;
        block->KaddModuleListener (&listener);

        // The transport's block may be larger than the message it carries.
        juce::MemoryBlock data ("abcdef", 6);
        // Size 0 counts, not the six bytes in the block: nothing is queued, yet the listener is
        // called.
        c.deliver (*block, data, 0);
        EXPECT_EQ (0, block->KgetQueuedMessageCount());
        EXPECT_EQ (1, listener.calls.load());

        // Only the first three of the six bytes belong to the message, so the pass below must
        // publish "abc" and not "abcdef".
        c.deliver (*block, data, 3);
        EXPECT_EQ (1, block->KgetQueuedMessageCount());
        EXPECT_EQ (2, listener.calls.load());

        scheduler.KrunPass (*block);
        EXPECT_EQ (juce::MemoryBlock ("abc", 3), KoutputBytes (*block, 0));
        // The scheduler is shared by all cases; closing the cycle and taking the reports keeps
        // this case's output out of the next one.
        scheduler.KendCycle();
        scheduler.KtakeReports();

        // The listener was declared after the block and is destroyed before it, so it has to be
        // taken off first.
        block->KremoveModuleListener (&listener);
    }
}

TEST_F (NetworkBlockProjectTest, BytesBecomeReportTextWithoutLosingAByte)
{
    struct Case
    {
        juce::MemoryBlock bytes;
        juce::String text;
    };

    // Builds the expected text for bytes that are not valid UTF-8: each byte becomes the character
    // with the same number, so 0xE2 0x82 gives two characters and neither byte is lost.
    const auto latin1 = [] (std::initializer_list<int> characters)
    {
        juce::String text;
        for (const int c : characters)
            text += juce::String::charToString ((juce::juce_wchar) c);
        return text;
    };

    // Valid UTF-8 is decoded as such, and an empty block gives an empty text. The broken sequences
    // use the one character per byte form, in which plain letters such as "ok" look the same.
    const Case cases[] = {
        { {}, {} },
        { juce::MemoryBlock ("plain", 5), "plain" },
        { juce::MemoryBlock ("\xC3\xA9t\xC3\xA9", 6), juce::String::fromUTF8 ("\xC3\xA9t\xC3\xA9") },
        // A sequence cut at the end, a lone continuation byte, a lead byte without its tail.
        { juce::MemoryBlock ("ok\xE2\x82", 4), latin1 ({ 'o', 'k', 0xE2, 0x82 }) },
        { juce::MemoryBlock ("\x80", 1), latin1 ({ 0x80 }) },
        { juce::MemoryBlock ("\xF0z", 2), latin1 ({ 0xF0, 'z' }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (KCTLValue::KbytesText (c.bytes));
        EXPECT_EQ (c.text, KCTLValue::KbytesAsText (c.bytes));
    }
}
