/*
 * Drives a processor proxy through its online and offline commands and checks what they leave
 * behind: parameter proxies, cached values, requests received by the simulated device and logged
 * errors. The fixture points the singleton service at the simulator's port before a test body runs
 * and puts the old network context back afterwards. Most tests load replies into the simulator,
 * run a command directly or change the online status, then inspect the result. A recording
 * subclass stands in where waits and queued commands must not really happen. The last test needs
 * no device and feeds parsed JSON straight to the control-list walker.
 */
#include "discovery/KGallentaDeviceID.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "foundation/KLogger.h"
#include "model/KObjectFactory.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KGallentaControlList.h"
#include "proxies/KGallentaDeviceProxy.h"
#include "proxies/KProxyObjectRegistration.h"
#include "proxies/tests/KDSPHoldingProxy.h"
#include "proxies/tests/KProxyTestSupport.h"
#include "services/KGallentaService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KThirdPartyPeerSimulators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// A Gallenta processor against a simulated HTTP device: the parameter proxies made from its
// module and control list, the values read for them, the retries of a failed read and the
// commands its online changes queue.

namespace
{
    constexpr juce::uint64 kGallentaDevice = 0x0A0B0C0D0E0Full;
    constexpr const char* kListPath = "/dspmodctrllist/0";

    // Makes a fresh record on each call, because the processor takes ownership of the one it is
    // given. The loopback address leads requests to the simulator, whose port comes from the
    // network context. The return type is the base pointer, which the factory test depends on.
    std::unique_ptr<KDeviceID> gallentaRecord()
    {
        auto record = std::make_unique<KGallentaDeviceID>();
        record->KsetDeviceID (kGallentaDevice);
        record->KsetIPAddress ({ 127, 0, 0, 1 });
        return record;
    }

    /** A processor whose retry waits are recorded instead of waited, and whose queued
        commands are recorded instead of run. */
    class TestGallentaProcessor : public KGallentaDSPDeviceProxy
    {
    public:
        explicit TestGallentaProcessor (const KNetworkContext& context) : KGallentaDSPDeviceProxy (gallentaRecord(), context) {}

        // Stores the code and runs nothing, so a test that queues offline work must itself call
        // kofflineWorkEnded to finish it. The result is true only for mode 0 without values, the
        // form expected of the queued online and offline commands.
        bool KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& values) override
        {
            queued.push_back (code);
            return mode == 0 && values.isEmpty();
        }

        // What a command 7 that ran does at its end.
        using KGallentaDSPDeviceProxy::kofflineWorkEnded;

        std::vector<int> waits;
        std::vector<int> queued;

    protected:
        // Keeps the three 5000 ms waits of a failed list read from really being spent, while their
        // number and length stay checkable.
        void kwaitBeforeRetry (int milliseconds) override { waits.push_back (milliseconds); }
    };

    // Collects paths in the order the processor holds its proxies, so comparing with a list checks
    // order as well as content. A proxy whose identifier is of another kind is skipped and shows
    // up as a shorter list.
    std::vector<std::string> gallentaPaths (const KGallentaDSPDeviceProxy& processor)
    {
        std::vector<std::string> paths;
        for (auto* proxy : processor.KgetDSPProxies())
            if (auto* identifier = dynamic_cast<KDSPGallentaParameterID*> (proxy->KgetDSPParameterID()))
                paths.push_back (identifier->KgetPath().toStdString());
        return paths;
    }

    // Member order matters here. The service reference comes before savedContext, which is copied
    // from it before the constructor body installs the test's context. The network and the
    // simulator are destroyed only after the destructor body has detached the service from them.
    class GallentaDeviceProxyTest : public ::testing::Test
    {
    protected:
        // The service outlives each test, so any connection it still holds is released before it
        // is pointed at this test's simulator. The port is written into the context first, and the
        // processors are later built on that same context.
        GallentaDeviceProxyTest()
        {
            KObjectFactory::KregisterProxyObjects();
            service.KreleaseHTTPConnection();
            network.KgetContext().settings.gallentaHTTPPort = device.KgetPort();
            service.KsetNetworkContext (network.KgetContext());
        }

        // Runs while the simulator and the test network still exist, so the service lets go of
        // both before they are destroyed. The pending-release mark is static and the first test
        // leaves it set; clearing it keeps it out of the next test.
        ~GallentaDeviceProxyTest() override
        {
            service.KreleaseHTTPConnection();
            service.KsetNetworkContext (savedContext);
            KDSPProxyManager::KdeleteInstance();
            KDSPProxy::KclearReleasePending();
        }

        // Counts exact matches of the request target since the simulator was made, which is once
        // per test.
        int requestsOf (const std::string& path) const
        {
            int count = 0;
            for (const auto& request : device.KgetRequests())
                count += request.target == path ? 1 : 0;
            return count;
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KScopedConstructor restoreProxy { "KDSPGallentaProxy", {} };
        KTest::KScopedConstructor restoreProcessor { "KGallentaDSPDeviceProxy", {} };
        KGallentaService& service = KGallentaService::KgetInstance();
        const KNetworkContext savedContext = service.KgetNetworkContext();
        KTest::KServiceTestNetwork network;
        KTest::KGallentaHttpDeviceSimulator device;
    };
}

// Covers a full life: first read, repeated read, offline and release. Of the four modules, EQ1
// gives two parameters because the text "2" counts as 2, and Mute gives one. The control without a
// size, the module without a ctrlList and the one whose ctrlList is an object give nothing, so
// three are expected.
TEST_F (GallentaDeviceProxyTest, TheOnlineReadMakesOneParameterPerControlOffsetAndReadsItsValue)
{
    const std::string list = R"([{"mod_name": "EQ1", "classID": 7, "ID": 1,
                                  "ctrlList": [{"ctrl_name": "gain", "size": "2", "handle": "h", "mask": "m"}, {"ctrl_name": "none"}]},
                                 {"mod_name": "Mute", "ctrlList": [{"ctrl_name": "on", "size": 1}]},
                                 {"mod_name": "NoControls"},
                                 {"mod_name": "Odd", "ctrlList": {"ctrl_name": "x", "size": 3}}])";
    device.KsetDocumentFor (kListPath, 200, list);
    device.KsetDocumentFor ("/dspcName/0/EQ1/gain/0/1", 200, "[3]");
    device.KsetDocumentFor ("/dspcName/0/EQ1/gain/1/1", 200, "[-6]");
    // A 200 reply holding an object instead of an array carries no value, so this one read fails
    // while the command as a whole still succeeds.
    device.KsetDocumentFor ("/dspcName/0/Mute/on/0/1", 200, "{}");

    TestGallentaProcessor processor (network.KgetContext());
    EXPECT_TRUE (processor.KperformRemoteCommand (KGallentaDeviceProxy::kOnlineCommand, {}));
    EXPECT_EQ ((std::vector<std::string> { "/dspcName/0/EQ1/gain/0/1", "/dspcName/0/EQ1/gain/1/1", "/dspcName/0/Mute/on/0/1" }),
               gallentaPaths (processor));
    EXPECT_EQ (KDeviceProxy::kStateOnline, processor.KgetProxyState());
    // A failed value read costs no retry wait; the waits belong to the list read.
    EXPECT_TRUE (processor.waits.empty());

    // This is a copy of the pointers, kept so that later steps can tell the same objects from
    // equal replacements. A count of 1 shows that the copy adds no reference.
    const auto proxies = processor.KgetDSPProxies();
    for (auto* proxy : proxies)
        EXPECT_EQ (1, proxy->KgetReferenceCount());
    // A value read brings its parameter online; the one that failed stays as it was made.
    EXPECT_TRUE (proxies[0]->KisOnline());
    EXPECT_FALSE (proxies[2]->KisOnline());
    // The type is compared too, so a cached 3.0 or "3" would not pass for the integer 3.
    EXPECT_TRUE (proxies[0]->KgetCachedValueData().equalsWithSameType (3));
    EXPECT_TRUE (proxies[1]->KgetCachedValueData().equalsWithSameType (-6));
    EXPECT_FALSE (proxies[2]->KhasValueReceived());
    EXPECT_EQ (1, log.KcountLines ("KGallentaDSPDeviceProxy->KupdateAllDSPValueFromNetwork: error reading or applying Target : /dspcName/0/Mute/on/0/1"));
    // The total is checked as well as the expected line, so any additional error fails the test.
    EXPECT_EQ (1, log.KgetMessages().size()) << log.KgetText();

    // The list text is the device's schematic.
    const auto& schematic = processor.KgetSchematic();
    EXPECT_EQ (kGallentaDevice, schematic.KgetDeviceID());
    // The buffer must hold the reply byte for byte, and its size must not include a terminating
    // zero, which would make the string one character longer.
    EXPECT_EQ (list, std::string (reinterpret_cast<const char*> (schematic.KgetDataBuffer()), schematic.KgetDataSize()));

    // A second read of the same list makes nothing new and reads the values again.
    EXPECT_TRUE (processor.KperformRemoteCommand (KGallentaDeviceProxy::kOnlineCommand, {}));
    EXPECT_EQ (proxies, processor.KgetDSPProxies());
    for (auto* proxy : proxies)
    {
        // Still 1, so reading the list again must not take a second reference on a parameter that
        // already exists.
        EXPECT_EQ (1, proxy->KgetReferenceCount());
        // This includes the Mute parameter, whose value read fails again: on this read it already
        // exists when the device's parameters are brought online.
        EXPECT_TRUE (proxy->KisOnline()) << "the device's parameters go online first";
    }
    EXPECT_EQ (2, requestsOf ("/dspcName/0/EQ1/gain/0/1"));

    // Offline marks the parameters offline and keeps them.
    EXPECT_TRUE (processor.KperformRemoteCommand (KGallentaDeviceProxy::kOfflineCommand, {}));
    for (auto* proxy : proxies)
        EXPECT_FALSE (proxy->KisOnline());
    EXPECT_EQ (3, processor.KgetDSPProxies().size());

    // Deleting the processor lets the parameters go.
    processor.kreleaseDSPProxies();
    // The pointers are still read after the processor has let go of them. That works because the
    // release is left pending instead of deleting the objects on the spot.
    for (auto* proxy : proxies)
        EXPECT_FALSE (proxy->KisInUse());
    EXPECT_TRUE (KDSPProxy::KisReleasePending());
}

// Valid JSON of the wrong shape is not a failed read: the processor still goes online, just
// without parameters. The second half skips the network and hands a parsed list directly to the
// proxy creation.
TEST_F (GallentaDeviceProxyTest, AListThatIsNoArrayMakesNothingAndOversizedControlsAreBounded)
{
    device.KsetDocumentFor (kListPath, 200, R"({"mod_name": "EQ1", "ctrlList": [{"ctrl_name": "gain", "size": 2}]})");
    TestGallentaProcessor processor (network.KgetContext());
    EXPECT_TRUE (processor.KperformRemoteCommand (KGallentaDeviceProxy::kOnlineCommand, {}));
    EXPECT_TRUE (processor.KgetDSPProxies().isEmpty());
    EXPECT_EQ (KDeviceProxy::kStateOnline, processor.KgetProxyState());

    // A size the console will not follow: the control is cut at the maximum, with a line.
    const auto list = juce::JSON::parse (R"([{"mod_name": "Big", "ctrlList": [{"ctrl_name": "matrix", "size": "4000000000"}, {"ctrl_name": "neg", "size": "-3"}]}])");
    EXPECT_TRUE (processor.kcreateDSPProxiesFromControlList (list));
    // The "neg" control adds nothing because -3 counts as 0, so the total is exactly the 4096 that
    // remain of "matrix".
    EXPECT_EQ (KGallentaControlList::kMaximumControlSize, processor.KgetDSPProxies().size());
    EXPECT_TRUE (log.Kcontains ("above the maximum of 4096"));
}

// The reply body is a valid empty list, so the 500 status alone has to make the read fail.
TEST_F (GallentaDeviceProxyTest, AFailedListReadIsTriedThreeTimesWithItsWaits)
{
    device.KsetDocumentFor (kListPath, 500, "[]");
    TestGallentaProcessor processor (network.KgetContext());
    EXPECT_FALSE (processor.KperformRemoteCommand (KGallentaDeviceProxy::kOnlineCommand, {}));
    // Three waits for three requests means that each failed attempt has its own wait; waiting only
    // between attempts would give two.
    EXPECT_EQ ((std::vector<int> { 5000, 5000, 5000 }), processor.waits);
    EXPECT_EQ (3, requestsOf (kListPath));
    EXPECT_EQ (3, log.KcountLines ("KGallentaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading control list from device.!"));
    EXPECT_EQ (1, log.KcountLines ("KGallentaDSPDeviceProxy->KperformRemoteCommand: Online Full Read action failed after all retry."));
    EXPECT_NE (KDeviceProxy::kStateOnline, processor.KgetProxyState());

    // The proxy itself understands no other command.
    EXPECT_FALSE (processor.KperformRemoteCommand (42, {}));
}

// Repeated states are no change. Of the five calls the first, third and fifth count: they queue 6,
// queue 7, and ask for a 6 that is held back while the offline work is outstanding.
TEST_F (GallentaDeviceProxyTest, EveryOnlineChangeQueuesItsCommandOnce)
{
    TestGallentaProcessor processor (network.KgetContext());
    KTest::KActionRecorder actions (processor);
    for (const bool online : { true, true, false, false, true })
        processor.KsetDeviceOnlineStatus (online);
    EXPECT_EQ ((std::vector<int> { 6, 7 }), processor.queued) << "the read waits for the offline work queued before it";
    // Stands for the end of the recorded command 7, which releases the read that was held back.
    processor.kofflineWorkEnded();
    EXPECT_EQ ((std::vector<int> { 6, 7, 6 }), processor.queued);
    EXPECT_EQ ("ccc", actions.Ktake()) << "one online-changed message per change";
    processor.KsetDeviceOnlineStatus (false);
}

// A processor heard again while its offline work still takes its parameters offline on a
// processor thread is read after that work: run beside it, the work would take the
// parameters offline again after the read had brought them online.
TEST_F (GallentaDeviceProxyTest, AProcessorHeardWhileItsOfflineWorkRunsIsReadAfterThatWork)
{
    // Replaces the factory's entry after the fixture has registered the normal ones, so the
    // parameter made from the list is one whose offline step can be stopped midway.
    const KTest::KScopedConstructor holding ("KDSPGallentaProxy", [] (void*) { return std::make_unique<KTest::KDSPGallentaHoldingProxy>(); });
    device.KsetDocumentFor (kListPath, 200, R"([{"mod_name": "EQ1", "ctrlList": [{"ctrl_name": "gain", "size": 1}]}])");
    device.KsetDocumentFor ("/dspcName/0/EQ1/gain/0/1", 200, "[3]");

    // The plain class is used because the commands have to run on real processor threads for the
    // two kinds of work to overlap.
    KGallentaDSPDeviceProxy processor (gallentaRecord(), network.KgetContext());
    processor.KsetDeviceOnlineStatus (true);
    ASSERT_TRUE (processor.KwaitForCommandsToEnd (20000));
    ASSERT_EQ (KDeviceProxy::kStateOnline, processor.KgetProxyState()) << log.KgetText();
    ASSERT_EQ (1, processor.KgetDSPProxies().size());
    auto* dsp = dynamic_cast<KTest::KDSPGallentaHoldingProxy*> (processor.KgetDSPProxies()[0]);
    ASSERT_NE (nullptr, dsp);
    // Discards the flags recorded during the first read, so the later check sees only what
    // follows.
    dsp->takeFlags();

    dsp->holdTheNextOffline();
    processor.KsetDeviceOnlineStatus (false);
    // Going online before the offline work has reached its hold would not produce the overlap this
    // test is about.
    ASSERT_TRUE (dsp->waitUntilHolding());

    processor.KsetDeviceOnlineStatus (true); // heard again
    // The one command counted is the held offline work; the new read must not have been handed out
    // yet.
    EXPECT_EQ (1, processor.KgetCommandCount()) << "the read was handed to a processor beside the offline work";

    dsp->letGo();
    ASSERT_TRUE (processor.KwaitForCommandsToEnd (20000));
    const auto flags = dsp->takeFlags();
    ASSERT_FALSE (flags.empty());
    EXPECT_FALSE (flags.front()) << "the offline work went first";
    // One false at the front and none after it shows that the work did not take the parameter
    // offline again once the read had begun.
    EXPECT_EQ (1, std::count (flags.begin(), flags.end(), false));
    EXPECT_TRUE (dsp->KisOnline()) << "the device is online, and so is its parameter";

    // Goes offline and lets the commands finish before the processor is destroyed at the end of
    // the scope.
    processor.KsetDeviceOnlineStatus (false);
    EXPECT_TRUE (processor.KwaitForCommandsToEnd (20000));
}

TEST_F (GallentaDeviceProxyTest, TheFactoryBuildsTheProcessorOnItsRecord)
{
    const auto constructor = KObjectFactory::KgetConstructor ("KGallentaDSPDeviceProxy");
    ASSERT_TRUE (constructor != nullptr);
    auto record = gallentaRecord();
    auto* raw = record.get();
    // The constructor takes an untyped pointer, so it must get the address of a unique_ptr to the
    // base record type. It moves the record out, which is why the raw pointer is saved beforehand
    // and the local one ends up null.
    auto built = constructor (&record);
    auto* processor = dynamic_cast<KGallentaDSPDeviceProxy*> (built.get());
    ASSERT_NE (nullptr, processor);
    EXPECT_EQ (raw, processor->KgetDeviceIDRecord());
    EXPECT_EQ (nullptr, record);
}

// Each size is JSON text inserted as it stands, so numbers, quoted numbers and other types are all
// covered. Blanks around digits are ignored, 2.7 is cut to 2, and negative or non-numeric sizes
// count as 0.
TEST (GallentaControlList, SizesAreReadAsDecimalCountsWithinTheMaximum)
{
    KTest::KLogCapture log (K_LOG_ERROR);
    const struct
    {
        const char* size;
        int count;
    } cases[] = {
        { "2", 2 },          { "\"3\"", 3 },       { "\" 4 \"", 4 },      { "\"\"", 0 },
        { "\"x1\"", 0 },     { "-5", 0 },          { "\"-5\"", 0 },       { "2.7", 2 },
        { "null", 0 },       { "[1]", 0 },         { "4096", 4096 },      { "4097", 4096 },
        { "\"99999999999999999999\"", 4096 },      { "1e300", 4096 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        const auto list = juce::JSON::parse (juce::String (R"([{"mod_name": "M", "ctrlList": [{"ctrl_name": "c", "size": )") + c.size + "}]}]");
        std::vector<int> counts;
        KGallentaControlList::KforEachControl (list, [&counts] (const juce::String& module, const juce::String& control, int count)
        {
            EXPECT_EQ ("M", module);
            EXPECT_EQ ("c", control);
            counts.push_back (count);
        });
        // Exactly one call is expected even for a count of 0: the walker reports empty controls
        // and leaves it to the caller to make nothing of them.
        EXPECT_EQ (std::vector<int> { c.count }, counts);
    }
    // The three lines come from 4097, the twenty-digit text and 1e300. A size of exactly 4096 is
    // within the limit and logs nothing.
    EXPECT_EQ (3, log.KcountLines ("above the maximum of 4096"));

    // Missing names are empty; a missing size is 0.
    std::vector<std::string> seen;
    KGallentaControlList::KforEachControl (juce::JSON::parse (R"([{"ctrlList": [{}]}])"),
                                           [&seen] (const juce::String& module, const juce::String& control, int count)
                                           { seen.push_back (module.toStdString() + "/" + control.toStdString() + "/" + std::to_string (count)); });
    EXPECT_EQ (std::vector<std::string> { "//0" }, seen);
}
