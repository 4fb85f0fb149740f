/*
 * Drives a processor proxy and checks the requests that reach the test device, the log, and the
 * state left in the proxy and its identity record. The firmware tests fill in the record, hand the
 * proxy a model definition and then run a load with a package built from small generated images.
 * The timing tests hold a load or a read open with a mutex, a condition variable and a flag, so
 * that they can look at the proxies while that work is still running. Each such wait has a time
 * limit, so a failure ends in a failed expectation and not in a hang.
 */
#include "definitions/KDefinitionDocumentSource.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPembraFirmware.h"
#include "foundation/KSystemSettings.h"
#include "net/KNetworkTimerManager.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "proxies/KPembraDeviceProxyManager.h"
#include "proxies/tests/KPembraProxyTestWorld.h"
#include "proxies/tests/KPembraTestModel.h"
#include "proxies/tests/KProxyTestSupport.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// The Pembra processor proxy's firmware packages (which image goes where, which upgrade type
// the device is told), the upload gate that keeps simultaneous loads in bounds, the periodic
// read of the network timer's tick and the definition cache.

namespace
{
    using PdfWorld = KPembraProxyTest::KWorld<KPembraDSPDeviceProxy>;
    using PdfList = std::vector<std::string>;

    /** One processor model of boot ID 0x5020 with newest firmware "7.0", for one test. */
    using PdfModel = KPembraProxyTest::KTestModel;

    /** A firmware package of kind 4 with the content code, its images read from files. */
    class PdfPackage : public KPembraFirmware
    {
    public:
        // The content code decides which images exist: 0 has the main board only, 1 the CPU
        // package only, 2 both, 3 the IO card only. Code 7 goes through the same raw loader as the
        // CPU package, with the code itself telling the two apart.
        PdfPackage (const juce::File& folder, int content)
        {
            KsetFirmwareKind (4);
            const auto write = [&folder] (const char* name, int size, int seed)
            {
                juce::MemoryBlock bytes ((size_t) size);
                // Byte i is i * seed + 1 cut to 8 bits, so each seed gives its own pattern. With
                // seed 7, byte 36 is 253 and byte 37 is 260, stored as 4.
                for (int i = 0; i < size; ++i)
                    static_cast<juce::uint8*> (bytes.getData())[i] = (juce::uint8) (i * seed + 1);
                auto file = folder.getChildFile (name);
                file.replaceWithData (bytes.getData(), bytes.getSize());
                return file;
            };
            juce::String error;
            if (content == 0 || content == 2)
                KloadIOCardFile (0, write ("board.zfw", 40, 3));
            if (content == 3)
                KloadIOCardFile (3, write ("io.zfw", 30, 5));
            if (content != 0 && content != 3)
                KloadRawFirmwareFile (4, write ("cpu.zip", 50, 7), content, error);
        }
    };

    /** What the firmware load sent: the file paths written, in order, and the last command. */
    PdfList pdfUploads (const PdfList& sent)
    {
        // Searching with rfind at position 0 accepts the prefix only at the very start of a
        // request. The prefix is 11 characters long with its space, so "UploadFile
        // /root/tmp/Firmware.zip" gives "/root/tmp/Firmware.zip".
        PdfList uploads;
        for (const auto& s : sent)
            if (s.rfind ("UploadFile ", 0) == 0 && (uploads.empty() || uploads.back() != s))
                uploads.push_back (s.substr (11));
        return uploads;
    }
}

//==============================================================================
TEST (PembraDSPFirmware, PackagesSendTheirImagesAndTellTheUpgradeType)
{
    struct Case
    {
        const char* what;
        int content;
        const char* version;
        const char* mainVersion;
        PdfList uploads;
        const char* command; // the last request, or "" for none
    };
    // Two versions steer each row. The record's version picks the form of the last command: 4.2.0
    // gets SetStr with a type number, 4.0.9 gets Run with a path. The main version matters for
    // content 2: at 6.1-3 both images go out as type 2, while at 5.9 the board image is left out
    // and the type told drops to 1.
    const Case cases[] = {
        { "1: the CPU package", 1, "4.2.0", "6.1-3", { "/root/tmp/Firmware.zip" }, "SetStr /Dev/FirmwareRun=1" },
        { "2: CPU package and main board", 2, "4.2.0", "6.1-3", { "/root/tmp/Firmware.zip", "/root/tmp/board/mainboard.zfw" },
          "SetStr /Dev/FirmwareRun=2" },
        { "2 on 0x5020 at 5.9: the CPU package only", 2, "4.2.0", "5.9", { "/root/tmp/Firmware.zip" }, "SetStr /Dev/FirmwareRun=1" },
        { "0: the main board alone", 0, "4.2.0", "6.1", { "/root/tmp/board/mainboard.zfw" }, "SetStr /Dev/FirmwareRun=0" },
        { "3: the IO card image", 3, "4.2.0", "6.1", { "/root/tmp/board/io-fp.zfw" }, "SetStr /Dev/FirmwareRun=3" },
        { "7: all IO cards, in the CPU fields", 7, "4.2.0", "6.1", { "/root/tmp/board/io.zip" }, "SetStr /Dev/FirmwareRun=7" },
        { "below 4.1.0: Run of the package instead", 1, "4.0.9", "6.1", { "/root/tmp/Firmware.zip" },
          "Run /Dev/FirmwareRun=/root/tmp/Firmware.zip" },
        { "below 4.1.0 without a CPU package: nothing more", 3, "4.0.9", "6.1", { "/root/tmp/board/io-fp.zfw" }, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdfWorld x; // before the model: its process-state reset must not outlive the model's definitions
        PdfModel model;
        x.record().KsetVersion (c.version);
        x.record().KsetInfoText (c.mainVersion);
        x.proxy->KsetDeviceDefinitionCache (model.definition);
        // The var made for the command below takes its own reference, and this pointer keeps the
        // package alive to the end of the row whatever the command does with its arguments.
        juce::ReferenceCountedObjectPtr<PdfPackage> package (new PdfPackage (x.appData(), c.content));

        EXPECT_TRUE (x.run (KPembraDeviceProxy::kFirmwareLoadCommand, { juce::var (package.get()) }));
        // The row without a command has nothing to wait for. The other rows must see the request
        // first, or the list copied below could be taken too early.
        if (*c.command != 0)
        {
            ASSERT_TRUE (KPembraProxyTest::KwaitForRequestWith (x.device(), "/Dev/FirmwareRun"));
        }
        const auto sent = x.sent();
        EXPECT_EQ (c.uploads, pdfUploads (sent));
        // A last request that does not mention FirmwareRun counts as no command, which is what the
        // row with "" expects. In the other rows the command must be the very last request, so an
        // upload that came after it would fail here.
        EXPECT_EQ (std::string (c.command), sent.empty() || sent.back().find ("FirmwareRun") == std::string::npos ? std::string() : sent.back());
        for (const auto& path : c.uploads)
            EXPECT_TRUE (x.device().KhasFile (path)) << path;
        // The loading state outlasts a successful command in each row, even in the one where no
        // FirmwareRun request is sent.
        EXPECT_TRUE (x.proxy->KisLoadingInProgress()) << "the device's status ends the upgrade";
    }
}

TEST (PembraDSPFirmware, AnImageThatReadsBackDifferentlyStopsTheUpgrade)
{
    PdfWorld x;
    PdfModel model;
    x.record().KsetVersion ("4.2.0");
    x.record().KsetInfoText ("6.1");
    x.proxy->KsetDeviceDefinitionCache (model.definition);
    juce::ReferenceCountedObjectPtr<PdfPackage> package (new PdfPackage (x.appData(), 2));
    // The byte has to be flipped before the load starts, because the proxy compares what it reads
    // back during the load. Content 2 with main version 6.1 makes the board image part of that
    // load.
    x.device().KflipServedByte ("/root/tmp/board/mainboard.zfw", 4);

    EXPECT_FALSE (x.run (KPembraDeviceProxy::kFirmwareLoadCommand, { juce::var (package.get()) }));
    // Byte 4 of the main-board image is 4 * 3 + 1 = 13; the device serves it inverted.
    EXPECT_TRUE (x.log.Kcontains ("KPembraDSPDeviceProxy::kloadDeviceFirmware: Main board Validation error at positoin :4 value:13 device value:242"));
    // Absence can only be shown by waiting, so this allows 200 ms for a command that must not
    // come.
    EXPECT_FALSE (KPembraProxyTest::KwaitForRequestWith (x.device(), "/Dev/FirmwareRun", 200));
    // A failed load clears the loading state itself, unlike a successful one, which leaves it set.
    EXPECT_FALSE (x.proxy->KisLoadingInProgress());
}

TEST (PembraDSPFirmware, TheDefinitionMarksOlderFirmwareAndEmptiesHashesThatTheCacheDoesNotHold)
{
    struct Case { const char* what; const char* mainVersion; bool older; };
    // The part after the hyphen does not make firmware older or newer here: 6.9-2 is below 7.0 and
    // gets the flag, 7.0-1 counts as the model's own 7.0 and does not.
    const Case cases[] = {
        { "older than the model's 7.0", "6.9-2", true },
        { "the model's own", "7.0-1", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdfWorld x; // before the model: its process-state reset must not outlive the model's definitions
        PdfModel model;
        x.record().KsetInfoText (c.mainVersion);
        // Both hashes start out filled, so finding them empty afterwards proves that they were
        // cleared. Both rows expect this, since clearing does not depend on the firmware's age.
        x.record().KsetNetlistHash ("0123456789abcdef0123456789abcdef");
        x.record().KsetSchematicHash ("fedcba9876543210fedcba9876543210");

        // The comparison with the record happens inside this call, so the main version and the
        // hashes must be set before it.
        x.proxy->KsetDeviceDefinitionCache (model.definition);

        EXPECT_EQ (c.older, (x.record().KgetStatusFlags() & KPembraDSPDeviceProxy::kOlderFirmwareFlag) != 0);
        // No cache file: both hashes go, so that the next online read fetches both images.
        EXPECT_TRUE (x.record().KgetNetlistHash().isEmpty());
        EXPECT_TRUE (x.record().KgetSchematicHash().isEmpty());
        EXPECT_TRUE (x.log.Kcontains ("KPembraDSPDeviceProxy::KsetDeviceDefinitionCache: clearing device ID netlist hash value"));
        EXPECT_TRUE (x.log.Kcontains ("KPembraDSPDeviceProxy::KsetDeviceDefinitionCache: clearing device ID schematic hash value"));
    }
}

//==============================================================================
namespace
{
    /** A proxy whose load only waits for the test, and which records what it queues. */
    class PdfHeldProxy : public KPembraDSPDeviceProxy
    {
    public:
        // The proxy keeps references to the caller's mutex, condition variable, flag and counter,
        // so these must be declared before the proxy and outlive it.
        PdfHeldProxy (const KNetworkContext& context, std::mutex& m, std::condition_variable& cv, bool& open, std::atomic<int>& inside)
            : KPembraDSPDeviceProxy (std::make_unique<KPembraDeviceID>(), context), mutex (m), changed (cv), released (open), entered (inside)
        {
        }

        bool kloadDeviceNetlistPresetSchematic (KDSPKelvanNetlist*, KDSPKelvanPreset*, KDSPKelvanSchematic*, KDSPKelvan3rdPartyControlConfig*,
                                                bool, const juce::String&, const juce::String&, bool) override
        {
            // Counted before the lock is taken, so that a test can see how many loads got past the
            // gate while they are all still held.
            ++entered;
            std::unique_lock<std::mutex> lock (mutex);
            // The predicate copes with spurious wakeups and with a flag that was raised before the
            // wait began. After 10 seconds the load ends anyway, so a failing test can still join
            // its threads.
            changed.wait_for (lock, std::chrono::seconds (10), [this] { return released; });
            return true;
        }

        bool KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& values) override
        {
            // Queued commands are only noted and reported as accepted, so none of them runs. Other
            // modes take the real path, which the gate test needs.
            if (mode == kQueuedMode)
            {
                queued.push_back (code);
                return true;
            }
            return KPembraDSPDeviceProxy::KprocessRemoteCommand (mode, code, values);
        }

        std::vector<int> queued;

    private:
        std::mutex& mutex;
        std::condition_variable& changed;
        bool& released;
        std::atomic<int>& entered;
    };

    // Each call makes new image objects, so loads running at the same time share none. The
    // schematic comes before the preset here, although the load method above takes them the other
    // way round.
    juce::Array<juce::var> pdfEmptyImages()
    {
        return { juce::var (new KDSPPembraNetlist()), juce::var (new KDSPKelvanSchematic()), juce::var (new KDSPPembraPreset()),
                 juce::var (new KDSPPembra3rdPartyControlConfig()), false, juce::String(), juce::String() };
    }
}

TEST (PembraDSPTiming, LoadsBeyondTheGateWaitForOneToFinish)
{
    KNetworkContext context;
    // With a limit of 2 and three proxies, exactly one load has to wait, looking at the gate again
    // every 2 ms.
    context.settings.pembraUploadGateLimit = 2;
    context.settings.pembraUploadGatePollMs = 2;
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::atomic<int> entered { 0 };

    std::vector<std::unique_ptr<PdfHeldProxy>> proxies;
    for (int i = 0; i < 3; ++i)
        proxies.push_back (std::make_unique<PdfHeldProxy> (context, mutex, changed, released, entered));

    std::vector<std::thread> loads;
    for (auto& proxy : proxies)
        loads.emplace_back ([&proxy] { proxy->KperformRemoteCommand (KPembraDSPDeviceProxy::kLoadImagesCommand, pdfEmptyImages()); });

    for (int waited = 0; waited < 5000 && entered.load() < 2; waited += 5)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    // Two loads are inside by now. The extra 100 ms is about 50 polls of the gate, enough for a
    // third load to show up if the limit did not hold.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_EQ (2, entered.load()) << "the third load waits at the gate";
    // The count belongs to the class and not to one proxy, which is why loads on three separate
    // proxies limit each other.
    EXPECT_EQ (2, KPembraDSPDeviceProxy::KgetRunningLoadCount());

    {
        // Changing the flag under the mutex means a load cannot test it, miss the notification and
        // then fall asleep.
        const std::lock_guard<std::mutex> lock (mutex);
        released = true;
    }
    changed.notify_all();
    for (auto& load : loads)
        load.join();

    EXPECT_EQ (3, entered.load());
    // The count has to return to 0, as a slot left taken would narrow the gate for later loads in
    // this process.
    EXPECT_EQ (0, KPembraDSPDeviceProxy::KgetRunningLoadCount());
}

TEST (PembraDSPTiming, TheTickQueuesAReadEveryPeriodPlusTwoTicksWhileTheDeviceIsCounted)
{
    struct Case { const char* what; int period; bool online; std::vector<int> readTicks; };
    // A period of 5 reads on tick 5 + 2 = 7 and then 7 ticks later, on 14. A period of 0 turns the
    // read off, and an offline device gets none even with a period set.
    const Case cases[] = {
        { "every 5 s: ticks 7 and 14", 5, true, { 7, 14 } },
        { "off", 0, true, {} },
        { "offline: nothing", 5, false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::mutex mutex;
        std::condition_variable changed;
        bool released = true;
        std::atomic<int> entered { 0 };
        EXPECT_EQ (c.readTicks, KTest::KperiodicReadTicks (c.period, c.online, KPembraDSPDeviceProxy::kReadCurrentValueCommand,
                                                           [&] (const KNetworkContext& context) {
                                                               return std::make_unique<PdfHeldProxy> (context, mutex, changed, released,
                                                                                                      entered);
                                                           }));
    }
}

TEST (PembraDSPTiming, AnUpdateFromTheDeviceWaitsForARunningCurrentValueRead)
{
    // The manager hands an update on only after the processor's current-value read has ended,
    // so that the read's older values never overwrite the update's.
    PdfWorld x;
    auto& manager = *KPembraDeviceProxyManager::KgetInstance();
    auto made = std::make_unique<KPembraDSPDeviceProxy> (x.recorder.KmakeRecord());
    auto* processor = made.get();
    bool added = false;
    // The ID is asked through the raw pointer because the order of argument evaluation is not
    // fixed, and made may already be empty. From here the manager owns the proxy, and processor
    // stays usable until the manager is deleted.
    manager.kaddDeviceProxy (processor->KgetDeviceID64(), "Rack", std::move (made), added);
    ASSERT_TRUE (added);

    x.device().KsetImage ("/Dev/CurrentValue", "/DSP/Gain___0/1/7/255/0/0:1\r");
    std::mutex mutex;
    std::condition_variable changed;
    bool answered = false;
    // Holds back only the current-value download, until the flag is raised or 5 seconds have
    // passed. Other requests return at once.
    x.device().KsetRequestObserver ([&] (const std::string& request) {
        if (request.find ("Download /Dev/CurrentValue") == std::string::npos)
            return;
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait_for (lock, std::chrono::seconds (5), [&] { return answered; });
    });
    KPembraService::KgetInstance().KsetStarted (true);
    std::thread reader ([processor] { processor->kreadDeviceCurrentValue(); });
    // The read must have reached the device before the update starts, or the update could find
    // nothing to wait for and finish early.
    EXPECT_TRUE (KPembraProxyTest::KwaitForRequestWith (x.device(), "Download /Dev/CurrentValue"));

    std::atomic<bool> updateDone { false };
    std::thread update ([&manager, processor, &updateDone] {
        manager.KDeviceUpdateReceived (processor->KgetDeviceID64());
        updateDone = true;
    });
    // Long enough for an update that does not wait to finish, and far below the 5 seconds after
    // which the held read would go on by itself.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_FALSE (updateDone.load()) << "the update waits while the read runs";
    {
        const std::lock_guard<std::mutex> lock (mutex);
        answered = true;
    }
    changed.notify_all();
    update.join();
    reader.join();
    EXPECT_TRUE (updateDone.load());

    // The observer refers to locals of this test, so it is removed before they go. The started
    // state and both managers are shared by the whole process and are put back for the next test.
    x.device().KsetRequestObserver ({});
    KPembraService::KgetInstance().KsetStarted (false);
    KPembraDeviceProxyManager::KdeleteInstance();
    KDSPProxyManager::KdeleteInstance();
}
