/*
 * Drives the test screen through its static start and stop calls and compares what the simulated
 * device received with what the screen shows. A test builds a parameter from attribute text, hands
 * its raw pointer to KstartTest, waits for the end while messages are pumped, and reads the
 * results from the screen. The parameter must outlive the run, so a test stops on it, or releases
 * the dialog, before the parameter is destroyed. The simulated device and the scripted answerer
 * come from the fixture.
 */
#include "dsp/KDSP3rdPartyParameterID.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "services/K3rdPartyService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/sim/KThirdPartyPeerSimulators.h"
#include "ui/dialogs/KConsole3rdPartyTestDialog.h"
#include "ui/dialogs/tests/ThirdPartyDialogFixture.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

// The send/receive test screen against a raw device of another maker on loopback: the bytes
// sent per checksum type, the reply and result line, and that a test never outlives the
// identifier it runs on.

namespace
{
    // The caller owns the result and must keep it until KstopTestOn, since KstartTest gets only
    // the raw pointer. The tests pair transport 0 with the TCP port and 1 with the UDP port.
    std::unique_ptr<KDSP3rdPartyParameterID> testedParameter (int port, int transport, const juce::String& attributes)
    {
        return ThirdPartyDialogFixture::KmakeParameter (port, transport, attributes);
    }

    // JUCE writes two lowercase digits per byte with a space between bytes, so "OK" and CR become
    // "4f 4b 0d"; expected strings must keep that form.
    std::string hexText (const juce::MemoryBlock& bytes)
    {
        return juce::String::toHexString (bytes.getData(), (int) bytes.getSize()).toStdString();
    }

    /** "SET 123" ended by CR, value at 5 with three digits, reply "VAL 000" ended by CR. */
    const char* const kCommandAttributes =
        "END_TYPE=\"1\" VALUE_FORMAT=\"1\" WRITE_RAW=\"SET 123\" WRITE_VALUE_START=\"5\" WRITE_VALUE_LENGTH=\"3\" "
        "READ_ENABLE=\"TRUE\" READ_RAW=\"GET\" READ_RESULT_RAW=\"VAL 000\" READ_RESULT_VALUE_START=\"5\" "
        "READ_RESULT_VALUE_LENGTH=\"3\"";

    class ThirdPartyTestScreenTest : public ThirdPartyDialogFixture
    {
    protected:
        // Asks the dialog for its screen at each call, because a kept reference would dangle once
        // the cached dialogs are released.
        KConsole3rdPartyTestScreen& screen() { return KConsole3rdPartyTestDialog::KgetInstance()->KgetScreen(); }

        /** Pumps until the test has ended and the screen has taken its results. */
        bool waitForTestEnd()
        {
            // The limit leaves room for a test that first has to give up on a missing reply. The
            // refresh after it is explicit, so the checks do not depend on when the screen's own
            // timer last ticked.
            const bool ended = KTest::KpumpMessagesUntil ([this] { return ! screen().KisTestRunning(); }, 20000);
            screen().KrefreshResults();
            return ended;
        }

    };
}

// Each frame is four bytes long: with types 1 to 3 the checksum replaces the B, 0x42, instead of
// adding a byte. For type 3 the sum 0x02 + 0x41 is 67, 67 % 96 stays 67, and 67 + 32 gives 99,
// which is 0x63.
TEST_F (ThirdPartyTestScreenTest, AWriteOverUdpSendsTheFramedBytesOfEachCheckSumTypeAndShowsNoReply)
{
    // Start byte 0x02, "AB", end CR; the checksum of types 1 and 2 goes into the third byte.
    const struct
    {
        int checkSum;
        const char* bytes;
    } cases[] = {
        { 0, "02 41 42 0d" },
        { 1, "02 41 43 0d" }, // 0x02 + 0x41 into the field
        { 2, "02 41 41 0d" }, // 0x41 alone
        { 3, "02 41 63 0d" }, // (0x02 + 0x41) % 96 + 0x20 before the end byte
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.checkSum);
        auto parameter = testedParameter (device.KgetUdpPort(), 1, "END_TYPE=\"1\" WRITE_RAW=\"AB\"");
        bool changed = false;
        ASSERT_TRUE (parameter->KsetStartRaw (0x02, changed));
        ASSERT_TRUE (parameter->KsetStartType (KDSP3rdPartyParameterID::kStartRaw, changed));
        ASSERT_TRUE (parameter->KsetCheckSumType (c.checkSum, changed));
        // The position counts from one and includes the start byte, so 3 is the B after 0x02 and
        // A. Type 3 needs no position because it sits before the end byte.
        if (c.checkSum == 1 || c.checkSum == 2)
        {
            ASSERT_TRUE (parameter->KsetCheckSumStart (3, changed));
        }

        KConsole3rdPartyTestScreen::KstartTest (parameter.get(), KConsole3rdPartyTestScreen::kWriteTest);
        const auto datagram = device.KreceiveDatagram (10000);
        ASSERT_TRUE (datagram.has_value());
        ASSERT_TRUE (waitForTestEnd());

        EXPECT_EQ (c.bytes, hexText (datagram->data));
        // Compared once as received by the device and once as reported by the screen, so a display
        // that differs from the wire fails too.
        EXPECT_EQ (c.bytes, hexText (screen().KgetShownResults().sent));
        EXPECT_FALSE (screen().KisReplyShown());
        EXPECT_TRUE (screen().KgetResultText().isEmpty()) << "no result line over UDP";
        KConsole3rdPartyTestScreen::KstopTestOn (parameter.get());
    }
}

TEST_F (ThirdPartyTestScreenTest, ATcpWriteWaitsForTheReplyThenShowsItAsReceived)
{
    device.KsetReply ("OK\r");
    auto parameter = testedParameter (device.KgetTcpPort(), 0, kCommandAttributes);

    KConsole3rdPartyTestScreen::KstartTest (parameter.get(), KConsole3rdPartyTestScreen::kWriteTest);
    // Checked before any messages are pumped, so KstartTest itself must set the waiting text. The
    // row ties it to its localized entry, and the wording below catches a changed entry.
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (148), screen().KgetResultText());
    EXPECT_EQ (juce::String ("No reply message detected yet ... "), screen().KgetResultText());

    ASSERT_TRUE (waitForTestEnd());
    EXPECT_EQ ("53 45 54 20 31 32 33 0d", hexText (screen().KgetShownResults().sent));
    // The simulator may store the request later than the screen ends its test, so this wait must
    // come before the index into the list.
    ASSERT_TRUE (device.KwaitForRequests (1));
    EXPECT_EQ ("SET 123\r", device.KgetRequests()[0]);
    EXPECT_TRUE (screen().KisReplyShown());
    EXPECT_EQ ("4f 4b 0d", hexText (screen().KgetShownResults().reply));
    EXPECT_EQ (juce::String ("Reply received"), screen().KgetResultText());

    // The timer repaints from copies; the snapshot is for a person to look at.
    screen().setSize (680, screen().getHeight());
    KTest::KwriteSnapshot (screen(), "ThirdPartyTestScreenWriteReply");
    KConsole3rdPartyTestScreen::KstopTestOn (parameter.get());
}

TEST_F (ThirdPartyTestScreenTest, ReadTestsShowTheValueWithItsUnitOrWhyNot)
{
    // Both replies carry 021 at position 5, so only the text before it differs. With one decimal
    // and the unit, 021 reads as 21.0 dB: DSP_DECIMAL sets the digits shown and does not divide
    // the value. BAD does not match the VAL of the expected reply, which gives the red error.
    const struct
    {
        const char* reply;
        const char* result;
        juce::uint32 colour;
    } cases[] = {
        { "VAL 021\r", "Read back data value is : 21.0 dB", 0xff000000 },
        { "BAD 021\r", "Error: Cannot interpret reply value.", 0xffff0000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reply);
        device.KsetReply (c.reply);
        auto parameter = testedParameter (device.KgetTcpPort(), 0,
                                          juce::String (kCommandAttributes) + " DSP_DECIMAL=\"1\" DSP_UNIT=\" dB\"");
        KConsole3rdPartyTestScreen::KstartTest (parameter.get(), KConsole3rdPartyTestScreen::kReadTest);
        ASSERT_TRUE (waitForTestEnd());
        EXPECT_TRUE (screen().KisReplyShown());
        EXPECT_EQ (juce::String (c.result), screen().KgetResultText());
        EXPECT_EQ (c.colour, screen().KgetResultColour().getARGB());
        // The block holds no terminating zero, so the string is built with an explicit size.
        EXPECT_EQ ("GET\r", std::string ((const char*) screen().KgetShownResults().sent.getData(),
                                         screen().KgetShownResults().sent.getSize()));
        if (c.colour == 0xff000000)
        {
            screen().setSize (680, screen().getHeight());
            KTest::KwriteSnapshot (screen(), "ThirdPartyTestScreenReadReply");
        }
        KConsole3rdPartyTestScreen::KstopTestOn (parameter.get());
    }
}

TEST_F (ThirdPartyTestScreenTest, LongRepliesShowAsReceived)
{
    // A reply of 100 bytes once stood for "none yet", so long replies looked missing.
    for (const int length : { 99, 100, 150 })
    {
        SCOPED_TRACE (length);
        // The CR counts in the length: 150 means 149 letters and the CR.
        device.KsetReply (std::string ((size_t) length - 1, 'A') + "\r");
        auto parameter = testedParameter (device.KgetTcpPort(), 0, kCommandAttributes);
        KConsole3rdPartyTestScreen::KstartTest (parameter.get(), KConsole3rdPartyTestScreen::kWriteTest);
        ASSERT_TRUE (waitForTestEnd());
        EXPECT_TRUE (screen().KisReplyShown());
        // A lower bound only: 99 bytes must be there in full, while of 150 at least 100 must be
        // kept.
        EXPECT_GE (screen().KgetShownResults().reply.getSize(), (size_t) juce::jmin (length, 100));
        EXPECT_EQ (juce::String ("Reply received"), screen().KgetResultText());
        KConsole3rdPartyTestScreen::KstopTestOn (parameter.get());
    }
}

TEST_F (ThirdPartyTestScreenTest, ASilentDeviceLeavesTheReplyMissingAndBlocksASecondTest)
{
    device.KsetReply ("");
    auto parameter = testedParameter (device.KgetTcpPort(), 0, kCommandAttributes);
    KConsole3rdPartyTestScreen::KstartTest (parameter.get(), KConsole3rdPartyTestScreen::kWriteTest);
    // Once the device holds the request, the first test has sent its command. Without this wait
    // the second start could come earlier, and the request count below would prove less.
    ASSERT_TRUE (device.KwaitForRequests (1));
    ASSERT_TRUE (screen().KisTestRunning());

    // A second start while the first waits only warns.
    KConsole3rdPartyTestScreen::KstartTest (parameter.get(), KConsole3rdPartyTestScreen::kReadTest);
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (158), answerer.KgetRequests()[0].message);

    ASSERT_TRUE (waitForTestEnd());
    // Counted after the end, so that a request sent late by the second start would show.
    EXPECT_EQ (1, (int) device.KgetRequests().size()) << "the second start sent nothing";
    EXPECT_FALSE (screen().KisReplyShown());
    EXPECT_EQ (juce::String ("No reply message detected yet ... "), screen().KgetResultText());
    KConsole3rdPartyTestScreen::KstopTestOn (parameter.get());
}

TEST_F (ThirdPartyTestScreenTest, StoppingOnAnIdentifierJoinsItsTestAndForgetsIt)
{
    device.KsetReply ("");
    auto parameter = testedParameter (device.KgetTcpPort(), 0, kCommandAttributes);
    KConsole3rdPartyTestScreen::KstartTest (parameter.get(), KConsole3rdPartyTestScreen::kWriteTest);
    ASSERT_TRUE (device.KwaitForRequests (1));

    // Another identifier is not this test's: nothing stops.
    auto other = testedParameter (device.KgetTcpPort(), 0, kCommandAttributes);
    // Both parameters have the same port and attributes, so the screen has to tell them apart by
    // address.
    KConsole3rdPartyTestScreen::KstopTestOn (other.get());
    EXPECT_EQ (parameter.get(), screen().KgetIdentifier());

    // Nothing is pumped between the stop and the checks, so KstopTestOn may return only when the
    // test has ended. Destroying the parameter is allowed from then on.
    KConsole3rdPartyTestScreen::KstopTestOn (parameter.get());
    EXPECT_FALSE (screen().KisTestRunning());
    EXPECT_EQ (nullptr, screen().KgetIdentifier());
    parameter.reset();

    // The timer may still tick: with no identifier it shows nothing.
    screen().KrefreshResults();
    EXPECT_TRUE (screen().KgetResultText().isEmpty());

    // Releasing the dialog while a test waits joins it before the screen goes.
    KTest::KRawThirdPartyDeviceSimulator silent;
    // This simulator starts with an empty request list. The fixture's device already holds the
    // first test's request, so waiting for one there would not show that this test has sent.
    auto again = testedParameter (silent.KgetTcpPort(), 0, kCommandAttributes);
    KConsole3rdPartyTestScreen::KstartTest (again.get(), KConsole3rdPartyTestScreen::kWriteTest);
    ASSERT_TRUE (silent.KwaitForRequests (1));
    EXPECT_TRUE (screen().KisTestRunning());
    // The parameter is still alive here, as the running test needs it until it is joined. The
    // static KgetScreen is asked afterwards because screen() goes through KgetInstance and needs a
    // dialog.
    KBaseDialog::KreleaseCachedDialogs();
    EXPECT_EQ (nullptr, KConsole3rdPartyTestScreen::KgetScreen());
}

// With END_TYPE 0 the four letters go out bare and nothing is awaited. The result line then says
// "Reply received" although none came, so only KisReplyShown tells whether there was a reply.
TEST_F (ThirdPartyTestScreenTest, ATcpWriteWithoutAnEndByteAwaitsNoReply)
{
    auto parameter = testedParameter (device.KgetTcpPort(), 0, "END_TYPE=\"0\" WRITE_RAW=\"PING\"");
    KConsole3rdPartyTestScreen::KstartTest (parameter.get(), KConsole3rdPartyTestScreen::kWriteTest);
    EXPECT_EQ (juce::String ("Reply received"), screen().KgetResultText()) << "from the start";
    ASSERT_TRUE (waitForTestEnd());
    EXPECT_EQ ("50 49 4e 47", hexText (screen().KgetShownResults().sent));
    EXPECT_FALSE (screen().KisReplyShown());
    EXPECT_EQ (juce::String ("Reply received"), screen().KgetResultText());
    KConsole3rdPartyTestScreen::KstopTestOn (parameter.get());
}
