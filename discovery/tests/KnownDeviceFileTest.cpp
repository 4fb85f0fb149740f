/*
 * Checks how the physical device manager keeps its list of known devices in Devices.xml: what it
 * writes and when, what it leaves alone when writing fails, and what it reads back at the next
 * start. The fixture gives each test a fresh manager singleton, a temporary application data
 * folder and the proxies behind the devices. Tests add devices, then either mark the list changed
 * and run the timer callback, or call the update directly, and compare the file with the text held
 * in memory. Reading is tested on parsed elements through a recording handler and on whole files
 * through the manager. Tests that start listening also bring the proxy managers to life and have
 * to take them down in a fixed order.
 */
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KDanteDeviceID.h"
#include "discovery/KGallentaDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "discovery/KVarlinkDeviceID.h"
#include "discovery/KVarlinkPhysicalDevice.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KXmlEnvelope.h"
#include "proxies/KCalvoriaDeviceProxyManager.h"
#include "proxies/KDanteDeviceProxyManager.h"
#include "proxies/KDeviceProxy.h"
#include "proxies/KGallentaDeviceProxyManager.h"
#include "proxies/KPembraDeviceProxyManager.h"
#include "proxies/KVarlinkDeviceProxy.h"
#include "proxies/KVarlinkDeviceProxyManager.h"
#include "tests/support/KFifoOpenProbe.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    /** The manager on its own, the application data folder a temporary one (through the log
        capture) and the test's proxies, which outlive the manager. */
    class KnownDeviceFile : public ::testing::Test
    {
    protected:
        // The members are built before this body runs, so the temporary folder is in place when
        // the manager is created. Deleting first drops an instance that an earlier test may have
        // left, with its devices.
        KnownDeviceFile()
        {
            KPhysicalDeviceManager::KdeleteInstance();
            manager = KPhysicalDeviceManager::KgetInstance();
        }

        // The body runs before the members are destroyed, so the manager and its devices go while
        // the proxies they point to still exist. It asks for the singleton instead of using the
        // pointer, which is stale once leaveWithEveryManager has run.
        ~KnownDeviceFile() override
        {
            KPhysicalDeviceManager::KdeleteInstance();
        }

        // Asked from the log capture on each call, so the path stays right while a test empties
        // the folder in the system settings.
        juce::File target() const { return log.KgetAppData().KgetAppDataFolder().getChildFile ("Devices.xml"); }
        juce::StringArray leftTemporaryFiles() const { return KTest::KleftTemporaryFiles (log.KgetAppData().KgetAppDataFolder()); }

        /** A device whose proxy holds the record. */
        template <typename Record>
        Record& addRecordDevice (juce::uint64 id, const juce::String& name)
        {
            auto record = std::make_unique<Record>();
            // The reference is taken before the pointer is moved. The record itself stays where it
            // is on the heap, so the reference holds as long as the proxy keeps the record.
            auto& kept = *record;
            record->KsetDeviceID (id);
            record->KsetName (name);
            // The array owns the proxy and the device only points to it; removing a proxy from the
            // array while its device is still in the manager would leave that pointer dangling.
            auto* proxy = proxies.add (new KDeviceProxy (std::move (record)));
            EXPECT_TRUE (manager->KaddDevice (id, std::make_unique<KPhysicalDevice> (proxy)));
            return kept;
        }

        // No name is set here, so the element carries the record's default, ETH-232. The returned
        // record is shared with the proxy: changes made through the reference after this call
        // reach the written file.
        KVarlinkDeviceID& addAdapter (juce::uint64 id)
        {
            KVarlinkDeviceID::Ptr record (new KVarlinkDeviceID());
            record->KsetDeviceID (id);
            auto* proxy = proxies.add (new KVarlinkDeviceProxy (record));
            EXPECT_TRUE (manager->KaddDevice (id, std::make_unique<KVarlinkPhysicalDevice> (proxy)));
            return *record;
        }

        /** Leaving a test that started listening: the manager stops listening and goes before
            the proxy managers it listens to, none of which may outlive the test. */
        void leaveWithEveryManager()
        {
            manager->KstopListening();
            // From here on the member pointer is stale, so a test calls this last.
            KPhysicalDeviceManager::KdeleteInstance();
            KVarlinkDeviceProxyManager::KdeleteInstance();
            KCalvoriaDeviceProxyManager::KdeleteInstance();
            KPembraDeviceProxyManager::KdeleteInstance();
            KDanteDeviceProxyManager::KdeleteInstance();
            KGallentaDeviceProxyManager::KdeleteInstance();
        }

        /** The file's content, or empty. */
        juce::String written() const { return target().existsAsFile() ? target().loadFileAsString() : juce::String(); }

        // Declared first and therefore destroyed last: the log, the proxies and the manager all
        // live within it.
        KTest::KScopedCoreObjects coreObjects;
        // Captures from the error level and supplies the temporary application data folder; a test
        // that expects an empty text thereby expects no errors.
        KTest::KLogCapture log { K_LOG_ERROR };
        juce::OwnedArray<KDeviceProxy> proxies;
        KPhysicalDeviceManager* manager = nullptr;
    };

    /** What the reader hands on, one line per record. */
    class KnownDeviceRecorder : public KPhysicalDeviceManager::KKnownDeviceHandler
    {
    public:
        // One line per call, such as pembra:2:b for family, ID and name, in the order of the
        // calls. The handler is given no Gallenta records here, which matches the reader's
        // skipping of them.
        void KcalvoriaRecord (KCalvoriaDeviceID& r) override { add ("calvoria", r); }
        void KpembraRecord (KPembraDeviceID& r) override { add ("pembra", r); }
        void KdanteRecord (KDanteDeviceID& r) override { add ("dante", r); }
        void KvarlinkRecord (KVarlinkDeviceID& r) override { add ("varlink", r); }

        juce::StringArray lines;

    private:
        // Copies the values at once: the reader reuses one record per family, so a reference kept
        // here would later show the values of a following element.
        void add (const char* family, KDeviceID& r) { lines.add (juce::String (family) + ":" + juce::String (r.KgetDeviceID()) + ":" + r.KgetDeviceName()); }
    };

    juce::File knownDeviceGolden (const char* name)
    {
        return juce::File (KDISCOVERY_GOLDEN_FOLDER).getChildFile (name);
    }
}

// Six devices go in, one of them without a proxy, and five elements are expected. The file is
// judged three ways: by its header, by an outside XML checker and by parsing it again.
TEST_F (KnownDeviceFile, WrittenFileIsEnvelopedWellFormedAndHoldsEveryRecordOnce)
{
    addRecordDevice<KCalvoriaDeviceID> (1, "Front panel");
    addRecordDevice<KPembraDeviceID> (2, "Rack <A> & \"B\"");
    addRecordDevice<KGallentaDeviceID> (3, "Amp");
    addRecordDevice<KDanteDeviceID> (4, "Stage box");
    addAdapter (5);
    ASSERT_TRUE (manager->KaddDevice (6, std::make_unique<KPhysicalDevice> (nullptr))) << "without proxy: no element";

    // Marking only sets the flag; the write happens in the timer callback, which also clears the
    // flag.
    manager->KmarkDeviceListChanged();
    manager->KnetworkTimerCallback();

    ASSERT_TRUE (target().existsAsFile());
    EXPECT_EQ (juce::StringArray(), leftTemporaryFiles()) << "the temporary file goes once it replaced the target";
    EXPECT_FALSE (manager->KisDeviceListChanged());

    juce::String application, version;
    int edition = 0;
    EXPECT_EQ (4, KUtility::KreadXMLFileHeader (target(), application, version, edition));

    juce::String diagnostics;
    // Only a verdict of malformed fails the test; any other result of the checker is accepted.
    EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (target(), diagnostics)) << diagnostics;

    const auto root = juce::parseXML (target());
    ASSERT_NE (nullptr, root);
    auto* devices = root->getChildByName ("DEVICES");
    ASSERT_NE (nullptr, devices);
    juce::StringArray tags;
    for (auto* element : devices->getChildIterator())
        tags.add (element->getTagName() + ":" + element->getStringAttribute ("NAME"));
    // Sorted, with case respected, because the order of the elements in the file is not what is
    // tested here.
    tags.sort (false);
    // The rack's name comes back with its brackets, ampersand and quotes, which shows that the
    // writer escaped them.
    EXPECT_EQ ((juce::StringArray { "DEVICE_CALVORIA:Front panel", "DEVICE_DANTE:Stage box", "DEVICE_GALLENTA:Amp",
                                    "DEVICE_PEMBRA:Rack <A> & \"B\"", "DEVICE_VARLINK:ETH-232" }),
               tags);
    EXPECT_EQ ("", log.KgetText());
}

TEST_F (KnownDeviceFile, OneAdapterIsWrittenByteForByte)
{
    auto& adapter = addAdapter (0x02ADA97E0001ull);
    // The lowest byte is the first octet: C0, A8, 01, 0A read as 192, 168, 1, 10.
    adapter.KsetTargetIP (0x0A01A8C0); // 192.168.1.10
    // The direct call writes at once, without a mark or a tick.
    manager->kupdateDeviceListXML();

    const auto golden = knownDeviceGolden ("KnownDevicesAdapter.xml");
    // Stops here when the golden file is missing, as it would otherwise be compared as an empty
    // block.
    ASSERT_TRUE (golden.existsAsFile()) << golden.getFullPathName();
    juce::MemoryBlock expected, actual;
    golden.loadFileAsData (expected);
    target().loadFileAsData (actual);
    EXPECT_EQ (expected, actual) << written();
    // The text handed out from memory has to be the same bytes as the file, not merely equal XML.
    EXPECT_EQ (expected, manager->KgetDeviceListXML());
}

// Whether a write took place is read from the file's modification time, which is set far back
// before each step and stays there if the file is not touched.
TEST_F (KnownDeviceFile, ChangesAreWrittenOncePerTickAndOnlyWhenTheBytesDiffer)
{
    // Months count from 0 in juce::Time, so this is 1 January 2001. A date that far back differs
    // from the time of any write during the test, however coarse the file system's clock is.
    const auto longAgo = juce::Time (2001, 0, 1, 0, 0);

    struct Step
    {
        const char* name;
        std::function<void (KPhysicalDeviceManager&)> change;
        bool rewritten;
    };

    // The steps share one manager and one file, and each starts from what the step before left.
    // The order matters: the second step, for instance, relies on the file already holding the
    // current bytes.
    const Step steps[] = {
        { "a tick without change writes nothing", [] (KPhysicalDeviceManager&) {}, false },
        { "a change whose bytes equal the file's is skipped", [] (KPhysicalDeviceManager& m) { m.KmarkDeviceListChanged(); }, false },
        { "a renamed device is written", [this] (KPhysicalDeviceManager& m) {
              // Changing the record alone tells the manager nothing; the mark in the next
              // statement is what makes the tick look at it.
              proxies[0]->KgetDeviceIDRecord()->KsetName ("Renamed");
              m.KmarkDeviceListChanged();
          }, true },
        { "a name-change code of a proxy marks the file changed", [this] (KPhysicalDeviceManager&) {
              proxies[0]->KgetDeviceIDRecord()->KsetName ("Renamed again");
              proxies[0]->KsendProxyActionMessage (3); // "d"
              // Action messages travel through the message queue. Without these 20 ms of
              // dispatching, the manager would not have heard of the change when the step's tick
              // comes.
              juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
          }, true },
        { "a removed device is written", [] (KPhysicalDeviceManager& m) { m.kremoveDevice (7); }, true },
    };

    // The order fixes the index: proxies[0], which the steps rename, belongs to device 1, while
    // device 7 is there to be removed in the last step.
    addRecordDevice<KCalvoriaDeviceID> (1, "Front panel");
    addRecordDevice<KCalvoriaDeviceID> (7, "Second");
    proxies[0]->addActionListener (manager); // as the manager does for the proxies it made devices for
    manager->KmarkDeviceListChanged();
    EXPECT_FALSE (target().exists()) << "nothing is written before the tick";
    manager->KnetworkTimerCallback();
    ASSERT_TRUE (target().existsAsFile());

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        // Set back on every pass, since a step that wrote the file has given it the current time.
        ASSERT_TRUE (target().setLastModificationTime (longAgo));
        step.change (*manager);
        manager->KnetworkTimerCallback();
        EXPECT_EQ (step.rewritten, target().getLastModificationTime() != longAgo);
        // Holds after the skipped steps too: a write is left out only when memory and file already
        // agree.
        EXPECT_EQ (juce::String (manager->KgetDeviceListXML().toString()), written());
    }

    // The fixture deletes the manager before the proxies, so without this the proxy would be left
    // with a listener that no longer exists.
    proxies[0]->removeActionListener (manager);
}

// Two ways to fail: the disk refuses part of the data, and there is no folder to write to. The
// first needs an old file with known content, so one good write comes before it.
TEST_F (KnownDeviceFile, FailedWritesAreLoggedAndLeaveTheOldFile)
{
    addRecordDevice<KCalvoriaDeviceID> (1, "Front panel");
    manager->kupdateDeviceListXML();
    const auto before = written();
    ASSERT_TRUE (before.contains ("Front panel"));

    // Forty more elements make the new text outgrow the limit set below: their tag names alone, at
    // 13 characters each, take 520 bytes where only 100 are to spare.
    for (int i = 0; i < 40; ++i)
        addRecordDevice<KPembraDeviceID> (100 + (juce::uint64) i, "Processor " + juce::String (i));

    {
        // The limit lies above the old size, so the write can begin and breaks off on the way
        // instead of being refused at the start. The inner block lifts it again before the checks.
        const KTest::KScopedFileSizeLimit limit (before.getNumBytesAsUTF8() + 100);
        manager->kupdateDeviceListXML();
    }
    EXPECT_TRUE (log.Kcontains ("KPhysicalDeviceManager::kupdateDeviceListXML: Error")) << log.KgetText();
    EXPECT_EQ (before, written()) << "a write that failed half-way leaves the old file";
    EXPECT_EQ (juce::StringArray(), leftTemporaryFiles());

    // Without an application data folder there is no file to write.
    auto& settings = KUtility::KgetSystemSettings();
    // The settings are shared by the whole process. The folder is put back straight after the call
    // and before any check, so nothing later runs without it.
    const auto saved = settings.appDataFolder;
    settings.appDataFolder = {};
    manager->kupdateDeviceListXML();
    settings.appDataFolder = saved;
    // Written with an arrow where the earlier error line has two colons, so the line logged by the
    // failed write above cannot satisfy this check.
    EXPECT_TRUE (log.Kcontains ("KPhysicalDeviceManager->kupdateDeviceListXML: Cannot open device list file"));
}

// A named pipe in the file's place is neither read nor replaced: the update, which holds the
// device lock, returns at once with its log line, and the start-up read finds nothing. Before,
// the update's comparison with the file on disk waited on the pipe for a writer.
TEST_F (KnownDeviceFile, APipeInTheFilesPlaceHoldsNothingUp)
{
    // The probe puts the pipe where the device file belongs, so it has to exist before the manager
    // touches the path.
    KTest::KFifoOpenProbe pipe (target());
    ASSERT_TRUE (pipe.KisReady());
    addRecordDevice<KCalvoriaDeviceID> (1, "Front panel");

    manager->kupdateDeviceListXML();
    EXPECT_TRUE (log.Kcontains ("KPhysicalDeviceManager::kupdateDeviceListXML: Error copying temp file to device file")) << log.KgetText();
    // The temporary file is removed after a failed replacement as well, not only after a
    // successful one.
    EXPECT_EQ (juce::StringArray(), leftTemporaryFiles());
    // True does not mean that records were read: the same result comes for a pipe, an empty file
    // and a refused file.
    EXPECT_TRUE (manager->KreadDeviceListXML());

    // Still the pipe, and the lock is free for the next caller.
    struct stat info {};
    // lstat looks at the entry itself without following a link, so the check below proves that the
    // pipe is still there and no regular file has taken its place.
    ASSERT_EQ (0, ::lstat (target().getFullPathName().toRawUTF8(), &info));
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
    // The list in memory is brought up to date even though it could not be stored.
    EXPECT_TRUE (manager->KgetDeviceListXML().toString().contains ("Front panel"));
}

// Works on parsed elements and a static function, so neither a file nor the proxy managers are
// involved.
TEST_F (KnownDeviceFile, TheReaderHandsOnEveryReadableRecordOfItsFamiliesAndSkipsTheRest)
{
    struct Case
    {
        const char* name;
        const char* devices; ///< the root's content
        juce::StringArray records;
    };

    // Records are expected in document order. In the second case the model name is compared with
    // its case: PEMBRA_CONTROL drops entry 1, while pembra_control lets entry 6 through. In the
    // fourth, the second record has an empty name, pembra:2:, and not the "a" of the one before.
    const Case cases[] = {
        { "one of each family",
          "<DEVICES><DEVICE_CALVORIA ID=\"1\" NAME=\"a\"/><DEVICE_PEMBRA ID=\"2\" NAME=\"b\"/>"
          "<DEVICE_DANTE ID=\"3\" NAME=\"c\"/><DEVICE_VARLINK ID=\"4\" NAME=\"d\"/></DEVICES>",
          { "calvoria:1:a", "pembra:2:b", "dante:3:c", "varlink:4:d" } },
        { "a control processor's entry and the Gallenta entries are not read back",
          "<DEVICES><DEVICE_CALVORIA ID=\"1\" NAME=\"a\" MODEL_NAME=\"PEMBRA_CONTROL\"/><DEVICE_GALLENTA ID=\"5\" NAME=\"g\"/>"
          "<DEVICE_CALVORIA ID=\"6\" NAME=\"f\" MODEL_NAME=\"pembra_control\"/></DEVICES>",
          { "calvoria:6:f" } },
        { "every DEVICES child of the root is read, nothing outside them",
          "<DEVICE_PEMBRA ID=\"9\" NAME=\"outside\"/><DEVICES><DEVICE_PEMBRA ID=\"1\" NAME=\"a\"/></DEVICES>"
          "<DEVICES><OTHER/><DEVICE_PEMBRA ID=\"2\" NAME=\"b\"><DEVICES/></DEVICE_PEMBRA></DEVICES>",
          { "pembra:1:a", "pembra:2:b" } },
        { "one record per family is reused: a later element does not inherit absent attributes",
          "<DEVICES><DEVICE_PEMBRA ID=\"1\" NAME=\"a\"/><DEVICE_PEMBRA ID=\"2\"/></DEVICES>",
          { "pembra:1:a", "pembra:2:" } },
        { "an empty root", "", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The wrapper supplies the root, so the last case, with empty content, becomes a root
        // without children and not a missing document.
        const auto root = juce::parseXML ("<KELVAN>" + juce::String (c.devices) + "</KELVAN>");
        ASSERT_NE (nullptr, root);
        KnownDeviceRecorder recorder;
        KPhysicalDeviceManager::KreadKnownDeviceElements (root.get(), recorder);
        EXPECT_EQ (c.records, recorder.lines);
    }

    KnownDeviceRecorder recorder;
    // A null root, which is what a failed parse gives, results in no calls to the handler.
    KPhysicalDeviceManager::KreadKnownDeviceElements (nullptr, recorder);
    EXPECT_TRUE (recorder.lines.isEmpty());
}

// Each refused file (one that does not parse, or a document of another kind) is kept under a
// name of its own: a later refusal never writes over a copy kept before (the copy was once
// "Devices.xml.bad", replaced at every refusal).
TEST_F (KnownDeviceFile, AFileThatDoesNotParseOrIsOfAnotherKindIsKeptAsideAndNothingIsRead)
{
    // The name expected for the kept copy depends on the case's place in the list: the first
    // refusal gets no number, the second gets -2, and so on. A case put in between shifts all
    // names after it.
    struct Case { const char* what; juce::String content; const char* keptAs; };
    // Each content holds a Varlink entry with the ID 4, some of them complete and readable before
    // the damage. That entry is the witness: if any part of a refused file were used, its proxy
    // would turn up.
    const Case cases[] = {
        { "cut short", "<KELVAN><DEVICES><DEVICE_VARLINK ID=\"4\"", "Devices.xml.refused" },
        // The framework's parser would loop on a processing instruction followed by text.
        { "a processing instruction inside",
          "<?xml version=\"1.0\"?><KELVAN><DEVICES><?xml version=\"1.0\"?>x<DEVICE_VARLINK ID=\"4\"/></DEVICES></KELVAN>",
          "Devices.xml.refused-2" },
        // It would read up to the damage, and recurse once per level.
        { "an end tag cut short", "<KELVAN><DEVICES><DEVICE_VARLINK ID=\"4\"/></DEVICES></KELV", "Devices.xml.refused-3" },
        { "nested too deep", "<KELVAN><DEVICES><DEVICE_VARLINK ID=\"4\"/></DEVICES>" + KTest::KdeeplyNestedElements(),
          "Devices.xml.refused-4" },
        // A document of another kind holds no device list: read as an empty one, it was
        // written over at the next change.
        { "a project under its name", "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\"/><PROJECT DEF_ID=\"130001\"><DEVICE_VARLINK ID=\"4\"/></PROJECT></KELVAN>",
          "Devices.xml.refused-5" },
    };

    const auto folder = log.KgetAppData().KgetAppDataFolder();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The log gathers lines over all cases, so the count is taken before the read and has to
        // grow by exactly one.
        const auto before = log.KcountLines ("KPhysicalDeviceManager::KreadDeviceListXML: The known-device file ");
        // The previous case moved the file away, so every pass writes a new one under the original
        // name.
        ASSERT_TRUE (target().replaceWithText (c.content));
        EXPECT_TRUE (manager->KreadDeviceListXML());

        EXPECT_FALSE (target().exists());
        EXPECT_EQ (c.content, folder.getChildFile (c.keptAs).loadFileAsString());
        EXPECT_EQ (before + 1, log.KcountLines ("KPhysicalDeviceManager::KreadDeviceListXML: The known-device file "));
        EXPECT_TRUE (log.Kcontains (juce::String ("; kept as ") + c.keptAs + ", "));
        // Asking for the instance creates the adapter manager if there is none yet; it must not
        // know the entry's ID.
        EXPECT_EQ (nullptr, KVarlinkDeviceProxyManager::KgetInstance()->kgetDeviceProxy (4));
        // Deleted on every pass, so that the next case starts with an adapter manager that knows
        // nothing.
        KVarlinkDeviceProxyManager::KdeleteInstance();
    }

    // Every copy kept before is still there as it was.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.keptAs);
        // A second pass over all cases, because the check inside the loop looks at each copy
        // before the later refusals have happened.
        EXPECT_EQ (c.content, folder.getChildFile (c.keptAs).loadFileAsString());
    }

    // An empty file is not read and stays.
    ASSERT_TRUE (target().replaceWithText (""));
    // No content is no damage: the file is not moved aside, unlike the five above.
    EXPECT_TRUE (manager->KreadDeviceListXML());
    EXPECT_TRUE (target().existsAsFile());
}

// Plays two program starts in one test: the first writes an adapter to the file, the second has
// nothing but the file to find it by.
TEST_F (KnownDeviceFile, RemembersDevicesAcrossAStartAsOfflineProxiesOfTheirFamily)
{
    KTest::KServiceTestNetwork network;
    auto& adapter = addAdapter (0x02ADA97E0001ull);
    adapter.KsetTargetIP (0x0A01A8C0);
    manager->kupdateDeviceListXML();

    // The next start: a new manager listens to the proxy managers and reads the file back.
    KPhysicalDeviceManager::KdeleteInstance();
    // Comes after the manager is deleted, whose devices point to these proxies. With the array
    // empty, a proxy found later can only have been made from the file.
    proxies.clear();
    manager = KPhysicalDeviceManager::KgetInstance();
    // Reads the file within the call: the device is expected right after it, with no tick and no
    // message loop in between.
    manager->KstartListening (network.KgetContext());

    auto* device = manager->KgetPhysicalDevice (0x02ADA97E0001ull);
    ASSERT_NE (nullptr, device);
    EXPECT_NE (nullptr, dynamic_cast<KVarlinkPhysicalDevice*> (device));
    auto* proxy = dynamic_cast<KVarlinkDeviceProxy*> (device->KgetProxy());
    ASSERT_NE (nullptr, proxy);
    EXPECT_FALSE (proxy->KisOnline());
    // The device and the adapter manager have to share one proxy, not hold one each for the same
    // ID.
    EXPECT_EQ (proxy, KVarlinkDeviceProxyManager::KgetInstance()->kgetDeviceProxy (0x02ADA97E0001ull));
    auto* record = dynamic_cast<KVarlinkDeviceID*> (proxy->KgetDeviceIDRecord());
    ASSERT_NE (nullptr, record);
    // The address set before the restart, 0x0A01A8C0, has made the way through the file.
    EXPECT_EQ ("192.168.1.10", record->KgetTargetIPText());

    leaveWithEveryManager();
}

// Removal starts at the static call with nothing but an ID and has to reach the proxy's manager,
// the proxy and the physical device, in that order of ownership.
TEST_F (KnownDeviceFile, AnOfflineDeviceIsRemovedThroughItsFamilysManagerAndAnOnlineOneStays)
{
    KTest::KServiceTestNetwork network;
    manager->KstartListening (network.KgetContext());
    // Fetched once listening has started, so the physical device manager hears of the proxies that
    // the calls below create.
    auto* adapters = KVarlinkDeviceProxyManager::KgetInstance();

    // Leaving, even after a failed assertion.
    const juce::ScopeGuard leave { [this] { leaveWithEveryManager(); } };

    // The adapter manager comes last of the four: an adapter's ID walks past the other three.
    KVarlinkDeviceID::Ptr offline (new KVarlinkDeviceID());
    offline->KsetDeviceID (0x02ADA97E0011ull);
    // Reporting a device makes the adapter manager create its proxy, and the listening manager
    // then adds the physical device; the test adds neither by hand.
    adapters->KDeviceInfoReceived (0x02ADA97E0011ull, offline.get(), false);
    KVarlinkDeviceID::Ptr online (new KVarlinkDeviceID());
    online->KsetDeviceID (0x02ADA97E0012ull);
    adapters->KDeviceInfoReceived (0x02ADA97E0012ull, online.get(), false);
    auto* onlineProxy = adapters->kgetDeviceProxy (0x02ADA97E0012ull);
    ASSERT_NE (nullptr, onlineProxy);
    // The flag alone: the adapter's own setter would join the process-wide network timer,
    // which outlives the test.
    onlineProxy->KDeviceProxy::KsetOnlineFlag (true);

    // Both devices have to exist beforehand, or finding none after the removal would prove
    // nothing.
    ASSERT_NE (nullptr, manager->KgetPhysicalDevice (0x02ADA97E0011ull));
    ASSERT_NE (nullptr, manager->KgetPhysicalDevice (0x02ADA97E0012ull));

    struct Case
    {
        const char* name;
        juce::uint64 id;
        bool removed;
    };

    // The cases run in order on the same state: the last one repeats the ID that the third has
    // just removed and therefore expects false.
    const Case cases[] = {
        { "an ID no manager knows", 0x02ADA97E00FFull, false },
        { "an online adapter", 0x02ADA97E0012ull, false },
        { "an offline adapter", 0x02ADA97E0011ull, true },
        { "the same adapter again", 0x02ADA97E0011ull, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.removed, KPhysicalDeviceManager::KremoveOfflineDevice (c.id));
    }

    // The removed proxy took its device with it; the online one keeps both.
    EXPECT_EQ (nullptr, adapters->kgetDeviceProxy (0x02ADA97E0011ull));
    // The physical device goes without a call to its own manager, as a result of the proxy's
    // removal.
    EXPECT_EQ (nullptr, manager->KgetPhysicalDevice (0x02ADA97E0011ull));
    EXPECT_EQ (onlineProxy, adapters->kgetDeviceProxy (0x02ADA97E0012ull));
    EXPECT_NE (nullptr, manager->KgetPhysicalDevice (0x02ADA97E0012ull));

    // Uses the same base-class setter as above, and runs before the guard deletes the managers at
    // the end of the scope, so the proxy is offline again by then.
    onlineProxy->KDeviceProxy::KsetOnlineFlag (false);
}
