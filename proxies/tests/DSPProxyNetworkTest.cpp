/*
 * These tests run the read and write commands of the native and Gallenta DSP proxies on the test's
 * own thread and check what reaches the device, the cached value and the error log. Table-driven
 * tests build a fresh proxy and log capture for each case. A value goes in through KupdateNetwork,
 * which leaves it with the proxy, and KperformRemoteCommand then carries out the transfer, so the
 * write has to follow the update. The other end is a recorded text-protocol device, a
 * binary-protocol service without clients or a local HTTP simulator. Records and parameters are
 * handed over as raw pointers and outlive the proxies that use them.
 */
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KGallentaDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "proxies/KDSPGallentaProxy.h"
#include "proxies/KDSPKelvanProxy.h"
#include "services/KCalvoriaService.h"
#include "services/KGallentaService.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KThirdPartyPeerSimulators.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
    /** A native proxy on the record the test gives, with the value type it gives; its
        commands are run by the test on its own thread instead of a pooled processor. */
    class NetworkNativeProxy : public KDSPKelvanProxy
    {
    public:
        NetworkNativeProxy (KDeviceID* deviceRecord, int type) : record (deviceRecord), typeOfTest (type) { KobjectInitialize(); }

        KDeviceID* KgetDeviceIDObject() override { return record; }

        /** The value type is the test's, not the (empty) cache's. */
        void KinitializeDSPProxyObject (const KDSPParameterID* identifier) override
        {
            // The base runs first so that the type it sets is replaced by the test's. A proxy that
            // is never bound to a parameter doesn't get the test's type at all.
            KDSPKelvanProxy::KinitializeDSPProxyObject (identifier);
            valueType = typeOfTest;
        }

    protected:
        // Answers success without queueing anything, so a command runs only when the test calls
        // KperformRemoteCommand itself.
        bool kqueueDSPCommand (int) override { return true; }

    private:
        // Not owned. Null is a valid choice and stands for a proxy without a device.
        KDeviceID* record;
        int typeOfTest;
    };

    /** A Gallenta proxy on the record the test gives, run by the test. */
    class NetworkGallentaProxy : public KDSPGallentaProxy
    {
    public:
        explicit NetworkGallentaProxy (KDeviceID* deviceRecord) : record (deviceRecord) { KobjectInitialize(); }

        KDeviceID* KgetDeviceIDObject() override { return record; }

    protected:
        bool kqueueDSPCommand (int) override { return true; }

    private:
        KDeviceID* record;
    };

    /** No waits between and after writes for one test. */
    struct NetworkNoWaits
    {
        // The timing is static and so shared by all proxies: the clock stands still at 0 and the
        // wait function returns at once. The destructor puts the system timing back even when an
        // ASSERT leaves the test early.
        NetworkNoWaits() { KDSPProxy::KsetTiming ({ [] { return (juce::int64) 0; }, [] (int) {} }); }
        ~NetworkNoWaits() { KDSPProxy::KsetTiming (KDSPProxyTiming::KgetSystemTiming()); }
    };

    // The first two arguments steer the proxy's branches. Type 0 takes the binary protocol, 1 the
    // text protocol, and 2 is a number the proxy has no protocol for. Processor target 0 is the
    // DSP, 1 control logic, 2 a binary block, and 3 is refused as invalid.
    std::unique_ptr<KDSPKelvanParameterID> networkParameter (int dspType, int processorTarget, juce::uint8 number)
    {
        auto id = std::make_unique<KDSPKelvanParameterID>();
        id->KsetDSPType (dspType);
        id->KsetProcessorTarget (processorTarget);
        id->KsetModuleDefinitionName ("Gain___0");
        id->KsetModuleID (12);
        id->KsetModuleType (2);
        id->KsetChannel (255);
        id->KsetParameterNumber (number);
        // The text and the key are derived from the fields above, so both updates come after the
        // last setter.
        id->KupdateIdentifierText();
        id->KupdateParameterKey();
        return id;
    }

    /** A text-protocol parameter and its proxy on the record. */
    struct NetworkBoundProxy
    {
        NetworkBoundProxy (KDeviceID* record, int processorTarget, int valueType, juce::uint8 number)
            : identifier (networkParameter (1, processorTarget, number)), proxy (record, valueType),
              target (identifier->KgetTargetPath().toStdString())
        {
            proxy.KinitializeDSPProxyObject (identifier.get());
        }

        // The member order matters: the identifier is built first because the target path is read
        // from it, and it is destroyed last, after the proxy that was given its raw pointer.
        std::unique_ptr<KDSPKelvanParameterID> identifier;
        NetworkNativeProxy proxy;
        std::string target;
    };

    // Command codes for KperformRemoteCommand: 100 leads to kDSPWrite and 101 to kDSPRead, as the
    // error lines in the tables show.
    constexpr int kNetworkWrite = 100;
    constexpr int kNetworkRead = 101;
}

TEST (DSPKelvanProxyNetwork, WritesGoOutByProtocolAndProcessorType)
{
    NetworkNoWaits noWaits;
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();

    // The value type decides the text sent. With type 0 the double 7.9 loses its fraction and goes
    // out as "7", with type 1 true becomes "1", and with type 3 the text passes unchanged.
    const struct
    {
        const char* name;
        int processorTarget, valueType;
        juce::var value;
        const char* stored;  // what the device holds afterwards; null: nothing sent
        const char* line;    // the error line; null: none
    } cases[] = {
        { "DSP value", 0, 0, -12, "-12", nullptr },
        { "DSP value from a double", 0, 0, 7.9, "7", nullptr },
        { "control-logic boolean", 1, 1, true, "1", nullptr },
        { "control-logic text", 1, 3, juce::String ("Stage"), "Stage", nullptr },
        { "binary block as text", 2, 3, juce::String ("0a0b"), "0a0b", nullptr },
        { "unknown processor type", 3, 0, 5, nullptr, "KDSPKelvanProxy->kDSPWrite: Invalid processor type. Operation aborted!" },
    };

    juce::uint8 number = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KTest::KLogCapture log (K_LOG_ERROR);
        // The number is raised for each case, giving 1 to 6, so no case reuses the parameter an
        // earlier one wrote to.
        NetworkBoundProxy bound (record.get(), c.processorTarget, c.valueType, ++number);
        auto& proxy = bound.proxy;
        const auto& target = bound.target;

        // This only stages the value, since queueing is overridden; the device sees nothing until
        // the write command below.
        ASSERT_TRUE (proxy.KupdateNetwork (c.value, false));
        EXPECT_TRUE (proxy.KperformRemoteCommand (kNetworkWrite, {})) << "a write answers true whatever it did";
        if (c.stored != nullptr)
        {
            EXPECT_EQ (c.stored, device.Kdevice().KgetValue (target));
            EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
        }
        else
        {
            // The empty text shows that the device holds nothing for this target, so the value 5
            // never went out.
            EXPECT_EQ ("", device.Kdevice().KgetValue (target));
            EXPECT_TRUE (log.Kcontains (c.line));
        }
    }
}

TEST (DSPKelvanProxyNetwork, ReadsStoreTheDevicesValueByItsType)
{
    // No NetworkNoWaits is needed here, because the test only reads.
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();

    const struct
    {
        const char* name;
        int processorTarget, valueType;
        const char* held;  // the device's value; null: the device answers "Error"
        // A refused read expects the integer 0 even for type 3, because a failure leaves the cache
        // as it was instead of storing an empty text.
        juce::var expected;
        const char* line;
    } cases[] = {
        { "DSP value", 0, 0, "-30", -30, nullptr },
        { "control-logic boolean", 1, 1, "true", true, nullptr },
        { "control-logic double", 1, 2, "0.5", 0.5, nullptr },
        { "binary block as text", 2, 3, "0a0b", juce::String ("0a0b"), nullptr },
        { "DSP read refused", 0, 0, nullptr, 0, "KDSPKelvanProxy->kDSPRead: Error sending Pembra DSP read command" },
        { "control-logic read refused", 1, 3, nullptr, 0, "KDSPKelvanProxy->kDSPRead: Error sending Pembra CLT read command" },
        { "block read refused", 2, 3, nullptr, 0, "KDSPKelvanProxy->kDSPRead: Error sending Pembra DSP_BIN read command" },
        { "unknown processor type", 3, 0, "4", 0, "KDSPKelvanProxy->kDSPRead: Invalid processor type. Operation aborted!" },
    };

    juce::uint8 number = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KTest::KLogCapture log (K_LOG_ERROR);
        NetworkBoundProxy bound (record.get(), c.processorTarget, c.valueType, ++number);
        auto& proxy = bound.proxy;
        const auto& target = bound.target;
        if (c.held != nullptr)
            device.Kdevice().KsetValue (target, c.held);
        // The filter outlives the loop pass, so it captures the held pointer by value. For a null
        // it swaps whatever the device answers for an error frame. The literal is split after
        // "\x1b" because a hex escape takes in every hex digit that follows, and the E of "Error"
        // is one.
        device.Kdevice().KsetAnswerFilter ([held = c.held] (const std::string&, const std::string& answer)
                                           { return held != nullptr ? answer : std::string ("\x1b" "Error /Int/Error:2\r"); });

        EXPECT_TRUE (proxy.KperformRemoteCommand (kNetworkRead, {}));
        // The type is compared as well as the value: the device's text "-30" has to arrive as the
        // integer -30, and "true" as a boolean, not as 1.
        EXPECT_TRUE (proxy.KgetCachedValueData().equalsWithSameType (c.expected)) << proxy.KgetCachedValueData().toString();
        const bool readIt = c.line == nullptr;
        // Only a successful read marks the value as received and the proxy as online; both flags
        // stay false after a refusal.
        EXPECT_EQ (readIt, proxy.KhasValueReceived());
        EXPECT_EQ (readIt, proxy.KisOnline());
        if (readIt)
        {
            EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
        }
        else
        {
            EXPECT_TRUE (log.Kcontains (c.line));
        }
    }
    device.Kdevice().KsetAnswerFilter ({});
}

TEST (DSPKelvanProxyNetwork, WithoutDeviceOrParameterNothingIsSent)
{
    NetworkNoWaits noWaits;
    KCalvoriaDeviceID calvoriaRecord;
    // Type 0 sends these cases through the binary-protocol service, and the parameter is shared by
    // all bound proxies in the loop.
    auto numeric = networkParameter (0, 0, 1);

    const struct
    {
        const char* name;
        KDeviceID* record;
        // False skips the binding, which leaves the proxy with a null parameter. A missing device
        // and a missing parameter end in the same error line.
        bool bound;
        int code;
        const char* line;
    } cases[] = {
        { "write, no device", nullptr, true, kNetworkWrite, "KDSPKelvanProxy->kDSPWrite: Null device ID object or Null parameter ID." },
        { "write, no parameter", &calvoriaRecord, false, kNetworkWrite, "KDSPKelvanProxy->kDSPWrite: Null device ID object or Null parameter ID." },
        { "read, no device", nullptr, true, kNetworkRead, "KDSPKelvanProxy->kDSPRead: Null device ID object or Null parameter ID." },
        { "read, no parameter", &calvoriaRecord, false, kNetworkRead, "KDSPKelvanProxy->kDSPRead: Null device ID object or Null parameter ID." },
        // The binary-protocol service has no clients here, so its sends fail.
        { "binary-protocol write fails", &calvoriaRecord, true, kNetworkWrite, "KDSPKelvanProxy->kDSPWrite: Error sending Calvoria DSP write command" },
        { "binary-protocol read fails", &calvoriaRecord, true, kNetworkRead, "KDSPKelvanProxy->kDSPRead: Error sending Calvoria DSP read command" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KTest::KLogCapture log (K_LOG_ERROR);
        NetworkNativeProxy proxy (c.record, 0);
        if (c.bound)
            proxy.KinitializeDSPProxyObject (numeric.get());
        // The answer is not checked here, since some proxies lack a device or a parameter; the
        // test is about the command that follows.
        proxy.KupdateNetwork (3, false);
        EXPECT_TRUE (proxy.KperformRemoteCommand (c.code, {}));
        EXPECT_TRUE (log.Kcontains (c.line)) << log.KgetText();
        EXPECT_FALSE (proxy.KhasValueReceived());
    }
}

TEST (DSPGallentaProxyNetwork, AWriteNeedsADeviceOfThePlatform)
{
    NetworkNoWaits noWaits;
    // This record isn't null, so it passes the proxy's null check and the failure comes from the
    // send itself, with a different error line.
    KPembraDeviceID otherPlatform;
    KDSPGallentaParameterID identifier;
    identifier.KsetHandle ("lowGain");

    const struct
    {
        const char* name;
        KDeviceID* record;
        bool bound;
        const char* line;
    } cases[] = {
        { "no device", nullptr, true, "KDSPGallentaProxy->kDSPWrite: Null device ID object or Null parameter ID." },
        { "no parameter", &otherPlatform, false, "KDSPGallentaProxy->kDSPWrite: Null device ID object or Null parameter ID." },
        { "a device of another platform", &otherPlatform, true, "KDSPGallentaProxy->kDSPWrite: Error sending Gallenta DSP write command" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KTest::KLogCapture log (K_LOG_ERROR);
        NetworkGallentaProxy proxy (c.record);
        if (c.bound)
            proxy.KinitializeDSPProxyObject (&identifier);
        ASSERT_TRUE (proxy.KupdateNetwork (4, false));
        EXPECT_TRUE (proxy.KperformRemoteCommand (kNetworkWrite, {}));
        EXPECT_TRUE (log.Kcontains (c.line)) << log.KgetText();

        // The failed write keeps device values out until a later write ends.
        proxy.KsetValueFromNetwork (9);
        // The 9 from the network is ignored and the staged 4 stays, in all three cases, including
        // those where nothing could be sent.
        EXPECT_TRUE (proxy.KgetCachedValueData().equalsWithSameType (4));
    }
}

TEST (DSPKelvanProxyNetwork, CommandTextsFollowTheProtocolNumber)
{
    KCalvoriaDeviceID calvoriaRecord;
    calvoriaRecord.KsetDeviceID (0x001DC1000010ull);

    // The text protocol: the frame without its first and last byte.
    {
        auto identifier = networkParameter (1, 0, 1);
        NetworkNativeProxy proxy (&calvoriaRecord, 0);
        proxy.KinitializeDSPProxyObject (identifier.get());
        const auto target = identifier->KgetTargetPath();
        // The old content shows that the call replaces the text and doesn't append to it.
        juce::String text = "stale";
        proxy.KobtainDSPReadCommandString (text);
        EXPECT_EQ ("Get " + target + ":", text);
        proxy.KobtainDSPWriteCommandString (-7.6, text);
        // The fraction is cut towards zero, so -7.6 becomes -7 and not -8.
        EXPECT_EQ ("Set " + target + ":-7", text);
    }

    // The binary protocol: the request the service would send, as hex pairs.
    {
        auto identifier = networkParameter (0, 0, 2);
        NetworkNativeProxy proxy (&calvoriaRecord, 0);
        proxy.KinitializeDSPProxyObject (identifier.get());
        juce::String text, expected;
        proxy.KobtainDSPReadCommandString (text);
        ASSERT_TRUE (KCalvoriaService::KobtainDSPReadCommandString (&calvoriaRecord, identifier.get(), expected));
        EXPECT_EQ (expected, text);
        // Without this check the comparison above would also pass if both texts were empty.
        EXPECT_FALSE (text.isEmpty());
        proxy.KobtainDSPWriteCommandString (300, text);
        ASSERT_TRUE (KCalvoriaService::KobtainDSPWriteCommandString (&calvoriaRecord, identifier.get(), 300, expected));
        EXPECT_EQ (expected, text);
    }

    // Another protocol number leaves the text alone; no device empties it with a line.
    {
        KTest::KLogCapture log (K_LOG_ERROR);
        auto identifier = networkParameter (2, 0, 3);
        NetworkNativeProxy proxy (&calvoriaRecord, 0);
        proxy.KinitializeDSPProxyObject (identifier.get());
        juce::String text = "kept";
        proxy.KobtainDSPReadCommandString (text);
        proxy.KobtainDSPWriteCommandString (1, text);
        EXPECT_EQ ("kept", text);
        EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();

        // The same parameter with its unknown protocol number is used again, so the emptied text
        // shows that the null check comes before the choice of protocol.
        NetworkNativeProxy orphan (nullptr, 0);
        orphan.KinitializeDSPProxyObject (identifier.get());
        orphan.KobtainDSPReadCommandString (text);
        EXPECT_EQ ("", text);
        // The read call has just emptied the text, so it is filled again to show that the write
        // call empties it too.
        text = "kept";
        orphan.KobtainDSPWriteCommandString (1, text);
        EXPECT_EQ ("", text);
        EXPECT_TRUE (log.Kcontains ("KDSPKelvanProxy->KobtainDSPReadCommandString: Null device ID object or Null parameter ID."));
        EXPECT_TRUE (log.Kcontains ("KDSPKelvanProxy->KobtainDSPWriteCommandString: Null device ID object or Null parameter ID."));
    }
}

TEST (DSPKelvanProxyNetwork, AnUnknownProtocolNumberSendsNothingAndKeepsTheValue)
{
    NetworkNoWaits noWaits;
    KTest::KLogCapture log (K_LOG_ERROR);
    KCalvoriaDeviceID calvoriaRecord;
    auto identifier = networkParameter (2, 0, 4);
    NetworkNativeProxy proxy (&calvoriaRecord, 0);
    proxy.KinitializeDSPProxyObject (identifier.get());

    ASSERT_TRUE (proxy.KupdateNetwork (6, false));
    EXPECT_TRUE (proxy.KperformRemoteCommand (kNetworkWrite, {}));
    // The write ended: a device value is stored again.
    proxy.KsetValueFromNetwork (8);
    // Unlike a failed send, which keeps the staged value, an unknown protocol number counts as a
    // finished write, so 8 replaces 6.
    EXPECT_TRUE (proxy.KgetCachedValueData().equalsWithSameType (8));

    EXPECT_TRUE (proxy.KperformRemoteCommand (kNetworkRead, {}));
    EXPECT_TRUE (proxy.KgetCachedValueData().equalsWithSameType (8)) << "a read that got nothing keeps the value";
    // The flag was set by the 8 from the network, not by the read, and the empty read doesn't
    // clear it.
    EXPECT_TRUE (proxy.KhasValueReceived());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST (DSPGallentaProxyNetwork, AReadStoresTheDevicesValueAsText)
{
    // Declared first and so destroyed last, after the network and the simulator are gone.
    KTest::KScopedProcessStateReset stateReset;
    KTest::KServiceTestNetwork network;
    KTest::KGallentaHttpDeviceSimulator device;
    auto& service = KGallentaService::KgetInstance();
    // The service is a process-wide instance and may still hold a connection from earlier use, so
    // that is dropped before the port changes.
    service.KreleaseHTTPConnection();
    // The simulator's own port has to be in the settings before the context is handed to the
    // service; together with the loopback address below it leads the requests to the simulator.
    network.KgetContext().settings.gallentaHTTPPort = device.KgetPort();
    service.KsetNetworkContext (network.KgetContext());

    KGallentaDeviceID record;
    record.KsetIPAddress ({ 127, 0, 0, 1 });
    KDSPGallentaParameterID identifier;
    identifier.KsetModuleText ("EQ1");
    identifier.KsetHandle ("gain");

    {
        KTest::KLogCapture log (K_LOG_ERROR);
        NetworkGallentaProxy proxy (&record);
        proxy.KinitializeDSPProxyObject (&identifier);
        device.KsetDocument ("[-4.5]");
        EXPECT_TRUE (proxy.KperformRemoteCommand (kNetworkRead, {}));
        // The number in the one-element array is kept as the text "-4.5"; a double of the same
        // value would fail this check.
        EXPECT_TRUE (proxy.KgetCachedValueData().equalsWithSameType (juce::String ("-4.5")));
        EXPECT_TRUE (proxy.KisOnline());
        EXPECT_TRUE (proxy.KhasValueReceived());
        EXPECT_EQ (identifier.KgetPath().toStdString(), device.KgetRequests().back().target);

        // No command texts on this platform.
        juce::String text = "kept";
        proxy.KobtainDSPReadCommandString (text);
        proxy.KobtainDSPWriteCommandString (1, text);
        EXPECT_EQ ("kept", text);
        EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();

        // An empty object carries no value, so the read fails with an error line and the cache
        // keeps the earlier "-4.5".
        device.KsetDocument ("{}");
        EXPECT_TRUE (proxy.KperformRemoteCommand (kNetworkRead, {}));
        EXPECT_TRUE (log.Kcontains ("KDSPGallentaProxy->kDSPRead: Error sending Gallenta DSP read command"));
        EXPECT_TRUE (proxy.KgetCachedValueData().equalsWithSameType (juce::String ("-4.5")));
    }

    // The first capture ended with its block, so these lines can come only from the proxy without
    // a device.
    KTest::KLogCapture log (K_LOG_ERROR);
    NetworkGallentaProxy orphan (nullptr);
    orphan.KinitializeDSPProxyObject (&identifier);
    EXPECT_TRUE (orphan.KperformRemoteCommand (kNetworkRead, {}));
    juce::String text = "kept";
    orphan.KobtainDSPReadCommandString (text);
    EXPECT_EQ ("", text);
    text = "kept";
    orphan.KobtainDSPWriteCommandString (1, text);
    EXPECT_EQ ("", text);
    for (const auto* line : { "KDSPGallentaProxy->kDSPRead: Null device ID object or Null parameter ID.",
                              "KDSPGallentaProxy->KobtainDSPReadCommandString: Null device ID object or Null parameter ID.",
                              "KDSPGallentaProxy->KobtainDSPWriteCommandString: Null device ID object or Null parameter ID." })
        EXPECT_TRUE (log.Kcontains (line)) << line;
    // The service lives on after the test, so its connection is dropped while the simulator still
    // exists.
    service.KreleaseHTTPConnection();
}
