/*
 * Sends the numeric command to a simulated device and compares the frame, the return value and the
 * log lines with what is expected. The recorder stands in for the device: it makes the record to
 * send to, keeps the frames that arrive and gives the answer a test has chosen. Commands go
 * through the shared service instance, so a recorder has to exist before the send and live until
 * it returns; the last test ends its scope first to see the send fail.
 */
#include "discovery/KDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "services/KPembraService.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

// The numeric command of the Pembra text protocol, sent on a device's command connection.

namespace
{
    constexpr juce::uint64 pembraDevice = 0x001122334455ull;

    juce::MemoryBlock pembraGolden (const char* name)
    {
        juce::MemoryBlock bytes;
        // An unreadable file leaves the block empty, so the caller has to check the size before
        // comparing.
        juce::File (KSERVICES_GOLDEN_FOLDER).getChildFile (name).loadFileAsData (bytes);
        return bytes;
    }
}

TEST (PembraService, SetCommandFrameIsByteExact)
{
    KTest::KPembraCommandRecorder device (pembraDevice);
    auto record = device.KmakeRecord();

    ASSERT_TRUE (KPembraService::KgetInstance().KsendTCPCommand (record.get(), "/Dev/Mute", "1"));
    const auto frames = device.Kframes();
    ASSERT_EQ (1u, frames.size());
    EXPECT_EQ (pembraDevice, frames[0].deviceID);

    const auto golden = pembraGolden ("SetDevMute1.frame");
    ASSERT_GT (golden.getSize(), 0u);
    EXPECT_EQ (golden.toString(), frames[0].frame);
}

TEST (PembraService, CommandSucceedsOnlyWhenTheDeviceAnswersOk)
{
    struct Case { const char* what; bool delivered; const char* reply; bool succeeds; };
    // The Error literal is split after its escape because E is a hexadecimal digit and would be
    // taken into \x1b. The O of Ok is not one, so those literals stay whole.
    const Case cases[] = {
        { "Ok frame", true, "\x1bOk \r", true },
        { "Ok frame with a segment", true, "\x1bOk /Dev/Mute:1\r", true },
        { "Error frame", true, "\x1b" "Error /Int/Error:2\r", false },
        { "Ok without frame end", true, "\x1bOk ", false },
        { "Ok without frame start", true, "Ok \r", false },
        { "a longer word beginning with Ok", true, "\x1bOkay \r", false },
        { "empty reply", true, "", false },
        { "not delivered", false, "\x1bOk \r", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KLogCapture log (1);
        KTest::KPembraCommandRecorder device;
        device.Kdevice().KsetCommandAnswer (KTest::KPembraDeviceSimulator::CommandAnswer::raw, c.reply);
        auto record = device.KmakeRecord();
        if (! c.delivered)
            record->KsetControlPort (1); // nothing listens there

        EXPECT_EQ (c.succeeds, KPembraService::KgetInstance().KsendTCPCommand (record.get(), "/Dev/Mute", "0"));
        // A refused answer still leaves exactly one frame, so the command is not repeated after a
        // bad reply.
        EXPECT_EQ (c.delivered ? 1u : 0u, device.Kframes().size());
        EXPECT_EQ (! c.succeeds, log.Kcontains ("KPembraService->KsendTCPCommand: Error sending message"));
        EXPECT_EQ (! c.succeeds, log.Kcontains ("KPembraService->ktcpSendControlCommandAndGetReply: Error writing TCP message to remote."));
    }
}

TEST (PembraService, NothingIsSentWithoutDeviceOrConnection)
{
    std::unique_ptr<KPembraDeviceID> record;
    {
        KTest::KPembraCommandRecorder device;
        record = device.KmakeRecord();

        // No record, or one of another family: refused before any traffic.
        KDeviceID otherFamily;
        otherFamily.KsetDeviceID (pembraDevice);
        // The cast gives both list entries one pointer type, which the loop needs to deduce its
        // list.
        for (auto* target : { (KDeviceID*) nullptr, &otherFamily })
        {
            KTest::KLogCapture log (1);
            EXPECT_FALSE (KPembraService::KgetInstance().KsendTCPCommand (target, "/Dev/Mute", "1"));
            EXPECT_TRUE (log.Kcontains ("KPembraService::ktcpSendControlCommandAndGetReply: Null device to send to! Operation aborted!"));
            EXPECT_TRUE (log.Kcontains ("KPembraService->KsendTCPCommand: Error sending message"));
        }
        EXPECT_FALSE (device.Kdevice().KwaitForRequests (1, 100)) << "not even a keep-alive";
    }

    // The recorder put back what was there before it: no clients at all.
    KTest::KLogCapture log (1);
    EXPECT_FALSE (KPembraService::KgetInstance().KhasTCPClients());
    // The record has outlived its recorder and is still a proper Pembra record, so this failure is
    // logged as a write error and not as a null device.
    EXPECT_FALSE (KPembraService::KgetInstance().KsendTCPCommand (record.get(), "/Dev/Mute", "1"));
    EXPECT_TRUE (log.Kcontains ("Error writing TCP message to remote"));
}
