#include "discovery/KDeviceID.h"
#include "services/KPembraService.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

// The numeric command of the Pembra text protocol, sent on a device's command connection.

namespace
{
    constexpr juce::uint64 pembraDevice = 0x001122334455ull;

    std::unique_ptr<KDeviceID> pembraRecord()
    {
        auto record = std::make_unique<KDeviceID>();
        record->KsetDeviceID (pembraDevice);
        return record;
    }

    juce::MemoryBlock pembraGolden (const char* name)
    {
        juce::MemoryBlock bytes;
        juce::File (KSERVICES_GOLDEN_FOLDER).getChildFile (name).loadFileAsData (bytes);
        return bytes;
    }

    /** Answers every frame with the reply given, as a device would. */
    class PembraScriptedDevice
    {
    public:
        PembraScriptedDevice (bool delivered, juce::String replyText)
            : previous (KPembraService::KgetInstance().KsetCommandConnection (
                  [this, delivered, replyText] (const KDeviceID&, const juce::MemoryBlock& frame, juce::MemoryBlock& reply)
                  {
                      frames.add (frame.toString());
                      reply.replaceAll (replyText.toRawUTF8(), replyText.getNumBytesAsUTF8());
                      return delivered;
                  }))
        {
        }

        ~PembraScriptedDevice() { KPembraService::KgetInstance().KsetCommandConnection (std::move (previous)); }

        juce::StringArray frames;

    private:
        KPembraService::KCommandConnection previous;
    };
}

TEST (PembraService, SetCommandFrameIsByteExact)
{
    KTest::KPembraCommandRecorder device;
    auto record = pembraRecord();

    ASSERT_TRUE (KPembraService::KgetInstance().KsendTCPCommand (record.get(), "/Dev/Mute", "1"));
    ASSERT_EQ (1u, device.frames.size());
    EXPECT_EQ (pembraDevice, device.frames[0].deviceID);

    const auto golden = pembraGolden ("SetDevMute1.frame");
    ASSERT_GT (golden.getSize(), 0u);
    EXPECT_EQ (golden.toString(), device.frames[0].frame);
}

TEST (PembraService, CommandSucceedsOnlyWhenTheDeviceAnswersOk)
{
    struct Case { const char* what; bool delivered; const char* reply; bool succeeds; };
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

    auto record = pembraRecord();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KLogCapture log (1);
        PembraScriptedDevice device (c.delivered, c.reply);

        EXPECT_EQ (c.succeeds, KPembraService::KgetInstance().KsendTCPCommand (record.get(), "/Dev/Mute", "0"));
        EXPECT_EQ (1, device.frames.size());
        EXPECT_EQ (! c.succeeds, log.Kcontains ("KPembraService->KsendTCPCommand: Error sending message"));
        EXPECT_EQ (! c.succeeds, log.Kcontains ("KPembraService->ktcpSendControlCommandAndGetReply: Error writing TCP message to remote."));
    }
}

TEST (PembraService, NothingIsSentWithoutDeviceOrConnection)
{
    {
        KTest::KLogCapture log (1);
        KTest::KPembraCommandRecorder device;
        EXPECT_FALSE (KPembraService::KgetInstance().KsendTCPCommand (nullptr, "/Dev/Mute", "1"));
        EXPECT_TRUE (device.frames.empty());
        EXPECT_TRUE (log.Kcontains ("KPembraService::ktcpSendControlCommandAndGetReply: Null device to send to! Operation aborted!"));
        EXPECT_TRUE (log.Kcontains ("KPembraService->KsendTCPCommand: Error sending message"));
    }

    // The recorder put back what was there before it: no connection at all.
    KTest::KLogCapture log (1);
    auto record = pembraRecord();
    EXPECT_FALSE (KPembraService::KgetInstance().KsendTCPCommand (record.get(), "/Dev/Mute", "1"));
    EXPECT_TRUE (log.Kcontains ("Error writing TCP message to remote"));
}
