#include "net/KSocketLayer.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

// A reader with work to do once the socket is empty (a datagram server that wakes a delivery
// thread for a burst only after reading all of it) is called just before the wait, never
// while a datagram is there, and waits the time it gives.
TEST (SocketLayerReadTest, TheCallBeforeTheWaitComesOnlyOnceNothingIsLeftAndGivesTheWait)
{
    juce::DatagramSocket socket;
    ASSERT_TRUE (KSocketLayer::KbindReusable (socket, 0, {}));
    KTest::KUdpTestPeer peer;
    KSocketLayer::KWakeUpDescriptor wake;

    int calls = 0;
    int waitMs = 30;
    const std::function<int()> beforeWait = [&] { ++calls; return waitMs; };
    char buffer[64] {};
    juce::String sender;

    ASSERT_TRUE (peer.KsendTo ("127.0.0.1", socket.getBoundPort(), "a", 1));
    ASSERT_EQ (1, KSocketLayer::KwaitForHandle (socket.getRawSocketHandle(), true, 5000));
    EXPECT_EQ (1, KSocketLayer::KreadDatagramFrom (socket, buffer, sizeof (buffer), beforeWait, &wake, &sender));
    EXPECT_EQ ("127.0.0.1", sender);
    EXPECT_EQ (0, calls) << "a datagram was there";

    auto before = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (0, KSocketLayer::KreadDatagramFrom (socket, buffer, sizeof (buffer), beforeWait, &wake, &sender));
    EXPECT_EQ (1, calls);
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - before, 20.0) << "waited the time it was given";

    // Without limit, until the descriptor is woken.
    waitMs = -1;
    wake.Kwake();
    before = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (0, KSocketLayer::KreadDatagramFrom (socket, buffer, sizeof (buffer), beforeWait, &wake, &sender));
    EXPECT_EQ (2, calls);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 1000.0);
}
