/*
 * Exercises a project's upload path with gtest: compiling the devices, checking the units, backing
 * up the project file, pushing device files, going online and writing the web config file. The
 * recorder template overrides the device steps, answers them from plain flags and adds a line of
 * text to one event list, which the fixture owns. Tests place such devices in a project, where
 * needed hand discovered units to the manager and map them by ID, then call the project. The
 * results are judged by the joined events, the returned lists, the message text and the files left
 * in the app data folder.
 */
#include "devices/K3rdPartyDevice.h"
#include "devices/KPembraControlDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "devices/tests/DeviceTestSupport.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KDanteDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KZipArchives.h"
#include "model/KObjectFactory.h"
#include "project/KProjectContainer.h"
#include "project/KProjectScheduleComponent.h"
#include "project/KProjectScheduleContainer.h"
#include "project/tests/KProjectDeviceFixture.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KDanteDeviceProxy.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
    constexpr int uploadRackModel = 701005;
    constexpr int uploadControlModel = 701006;
    constexpr int uploadDSPModel = 700700; // offers scheduler and controller

    using UploadEvents = juce::StringArray;

    /** A device of a real class whose compile, push and online steps are recorded and
        answered as the test says. */
    template <typename Base>
    struct UploadRecorder : Base
    {
        using KBaseDevice::KsetMappedDeviceID;

        // The sizes of the four tables go into the event as
        // deviceIDs/dspDeviceIDs/dspTypes/protocols, so "3/0/0/3" means three device IDs and three
        // protocols with both DSP tables empty. The event is added before the outcome is decided,
        // so a failing compile is recorded too.
        bool KcompileDevice (const KDeviceIDTable& deviceIDs, const KDeviceIDTable& dspDeviceIDs, const KDSPTypeTable& dspTypes,
                             const KProtocolDescriptionTable& protocols, bool& mapped, juce::String& mappedName, bool& online,
                             juce::uint32& loadMode, juce::String& message, juce::uint32& resultCode) override
        {
            events->add ("compile " + this->KgetName() + " tables " + juce::String ((int) deviceIDs.size()) + "/"
                         + juce::String ((int) dspDeviceIDs.size()) + "/" + juce::String ((int) dspTypes.size()) + "/"
                         + juce::String ((int) protocols.size()));
            // A refusal leaves mapped, mappedName, online and loadMode as the caller had them;
            // only the message and the result code are written.
            if (! compiles)
            {
                message << "cannot compile " << this->KgetName();
                resultCode = 2;
                return false;
            }
            mapped = true;
            mappedName = "unit " + this->KgetName();
            // The parameter hides the member of the same name, so a compile reports the device
            // online without changing what KisMappedDeviceOnline answers later.
            online = true;
            loadMode = compiledLoadMode;
            return true;
        }

        // The name is added to the message even when the push is set to fail, so the message shows
        // which devices were reached and not which succeeded.
        bool KpushDeviceFiles (juce::Array<KPhysicalDevice*>& monitored, bool load, bool skipDanteNames, juce::String& message) override
        {
            events->add ("push " + this->KgetName() + (load ? " load" : " keep") + (skipDanteNames ? " skip" : " names"));
            // A null entry stands in for a unit, so a test can count the pushes by the size of the
            // array but must not use its elements.
            monitored.add (nullptr);
            message << this->KgetName() << ";";
            return pushes;
        }

        bool KgoOnline (juce::int32&, juce::String&) override
        {
            events->add ("online " + this->KgetName());
            return goesOnline;
        }

        bool KisMappedDeviceOnline() override { return online; }
        bool KhasConfigurationMap() override { return configurationMap; }

        // Not owned. Place sets it to the fixture's list, and the recorded steps use it without a
        // null check, so a device must be placed through that helper before the project calls it.
        UploadEvents* events = nullptr;
        // By default the steps succeed but the mapped unit counts as offline, so a test of going
        // online or of the unit checks has to set online itself.
        bool compiles = true, pushes = true, goesOnline = true, online = false, configurationMap = true;
        juce::uint32 compiledLoadMode = 1;
    };

    using UploadRack = UploadRecorder<K3rdPartyDevice>;
    using UploadControl = UploadRecorder<KPembraControlDevice>;
    using UploadProcessor = UploadRecorder<KPembraDSPDevice>;

    /** A plain device of no vendor family. */
    struct UploadPlain : UploadRecorder<KDeviceTest::TestDevice>
    {
    };

    class ProjectUploadTest : public KProjectDeviceTest::Fixture
    {
    protected:
        ProjectUploadTest()
            : Fixture ({ { uploadRackModel, "" }, { uploadControlModel, "" },
                         { uploadDSPModel, " SCHEDULER=\"TRUE\" CONTROLLER=\"TRUE\"" } })
        {
        }

        // The discovered devices go before the proxies they were made for.
        ~ProjectUploadTest() override
        {
            // A destructor body runs before the members are destroyed. The project is therefore
            // released while the event list its devices point to still exists, then the manager
            // with its devices, and the proxies go last.
            project.reset();
            KPhysicalDeviceManager::KdeleteInstance();
        }

        // Places a device through the base fixture and connects it to the shared event list. The
        // reference it returns lets a test change the recorder's flags after placing.
        template <typename Device>
        Device& place (int objectID, const juce::String& name)
        {
            auto& placed = placeDevice<Device> (objectID, name);
            placed.events = &events;
            return placed;
        }

        /** A discovered device handed to the manager, which owns it; the proxy is kept here. */
        template <typename Physical>
        Physical& discover (juce::uint64 id, std::unique_ptr<KDeviceProxy> proxy)
        {
            // The ID is written into the proxy's record before the device is built on that proxy,
            // and the same ID is the key under which the manager files the device.
            proxy->KgetDeviceIDRecord()->KsetDeviceID (id);
            auto device = std::make_unique<Physical> (proxy.get());
            auto& added = *device;
            // Ownership moves to the array, but the proxy stays at the same address, so the raw
            // pointer the device was built with remains valid.
            proxies.add (proxy.release());
            EXPECT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (id, std::move (device)));
            return added;
        }

        // The project writes its upload files into this folder as well, so the tests find the
        // results, and plant earlier ones, by name.
        juce::File appFile (const char* name) const { return log.KgetAppData().KgetAppDataFolder().getChildFile (name); }

        struct Compiled
        {
            bool ok = false;
            KProjectUploadLists lists;
            juce::String backupMessage, errorText;
            bool backupPossible = false;
            juce::uint32 errorCode = 0;
        };

        // Gathers the output arguments of one compile call in a fresh value, so nothing from an
        // earlier call can pass for a result of this one.
        Compiled compile()
        {
            Compiled c;
            c.ok = project->KcompileProjectForUpload (c.lists, c.backupMessage, c.backupPossible, c.errorCode, c.errorText);
            return c;
        }

        // Expected messages are built from the numbered text table, which keeps the tests
        // independent of the wording.
        static juce::String row (int number) { return KUtility::KgetLocalizedMessageText (number); }

        juce::OwnedArray<KDeviceProxy> proxies;
        UploadEvents events;
    };

    /** A discovered Dante device that reports a fixed sampling rate. */
    struct UploadDanteUnit : KDantePhysicalDevice
    {
        using KDantePhysicalDevice::KDantePhysicalDevice;
        juce::int64 KgetDanteSampleRate() override { return rate; }
        // Set through the reference that discover returns, after the manager has taken over the
        // device.
        juce::int64 rate = 0;
    };
}

//==============================================================================
// Control devices compile first; every device gets the four tables; the nine lists follow
// the compile order, and only vendor devices are named.
TEST_F (ProjectUploadTest, ControlDevicesCompileFirstAndTheListsFollowTheCompileOrder)
{
    // The plain device is placed before the control device on purpose: the expected order Panel,
    // Plain, Rack shows the control device moved ahead while the other two keep their placing
    // order.
    auto& plain = place<UploadPlain> (0, "Plain");
    auto& control = place<UploadControl> (uploadControlModel, "Panel");
    auto& rack = place<UploadRack> (uploadRackModel, "Rack");
    // Three different load modes, so a list that followed the placing order (1, 2, 3) would differ
    // from the compile order (2, 1, 3).
    plain.compiledLoadMode = 1;
    control.compiledLoadMode = 2;
    rack.compiledLoadMode = 3;

    const auto compiled = compile();
    ASSERT_TRUE (compiled.ok);
    const auto& lists = compiled.lists;

    EXPECT_EQ ("compile Panel tables 3/0/0/3|compile Plain tables 3/0/0/3|compile Rack tables 3/0/0/3", events.joinIntoString ("|"));
    EXPECT_EQ (juce::Array<KBaseDevice*> ({ &control, &plain, &rack }), lists.devices);
    // The plain device has an empty name here, hence the two bars in a row; the entry must stay so
    // that the index still matches the other lists.
    EXPECT_EQ ("Panel||Rack", lists.names.joinIntoString ("|"));
    EXPECT_EQ ("unit Panel|unit Plain|unit Rack", lists.mappedNames.joinIntoString ("|"));
    EXPECT_EQ (juce::Array<juce::uint32> ({ 2, 1, 3 }), lists.loadModes);
    // Load mode 1 means no loading is needed, while 2 and 3 both ask for it, so modes 2, 1, 3 give
    // true, false, true.
    EXPECT_EQ (juce::Array<bool> ({ true, false, true }), lists.needsLoading);
    EXPECT_EQ (juce::Array<bool> ({ true, true, true }), lists.mapped);
    EXPECT_EQ (juce::Array<bool> ({ true, true, true }), lists.selected);
    EXPECT_EQ (juce::Array<bool> ({ true, true, true }), lists.online);
    EXPECT_EQ (juce::Array<bool> ({ false, false, false }), lists.receivesBackup);

    // Never saved: no backup, with its reason.
    EXPECT_FALSE (compiled.backupPossible);
    EXPECT_EQ (row (459), compiled.backupMessage);
    EXPECT_TRUE (appFile ("ProjectControlSchematic.xml").existsAsFile());
}

TEST_F (ProjectUploadTest, TheFirstFailingCompileEndsTheUploadWithTheDevicesCompiledSoFar)
{
    place<UploadPlain> (0, "First");
    place<UploadRack> (uploadRackModel, "Broken").compiles = false;
    place<UploadPlain> (0, "Never");

    const auto compiled = compile();
    EXPECT_FALSE (compiled.ok);
    const auto& lists = compiled.lists;

    // The failing device was asked, but the one placed after it was not.
    EXPECT_EQ ("compile First tables 3/0/0/3|compile Broken tables 3/0/0/3", events.joinIntoString ("|"));
    // The failing device itself is not listed. Both the first and the last list are checked for
    // one entry, so a device cannot be half added.
    EXPECT_EQ (1, lists.devices.size());
    EXPECT_EQ (1, lists.receivesBackup.size());
    // The code and the text are those the recorder wrote, passed through unchanged.
    EXPECT_EQ (2u, compiled.errorCode);
    EXPECT_EQ ("cannot compile Broken", compiled.errorText);
    EXPECT_FALSE (appFile ("ProjectControlSchematic.xml").existsAsFile());
}

// A scheduler file that cannot be written ends the upload before the control schematic, and
// the file of the last upload stays whole: no unit is sent the records before the entry that
// failed as its whole schedule.
TEST_F (ProjectUploadTest, AFailingSchedulerFileEndsTheUploadAndTheLastFileStays)
{
    place<UploadPlain> (0, "First");
    auto* schedules = project->KgetProjectScheduleContainer();
    ASSERT_NE (nullptr, schedules);
    // The valid daily entry comes first, so a record could already have been written when the
    // entry of type 7 fails.
    for (const int type : { (int) KProjectScheduleComponent::kDaily, 7 }) // 7 has no type text
    {
        auto entry = KObjectFactory::KcreateObjectAs<KProjectScheduleComponent> (78103, schedules, nullptr);
        ASSERT_NE (nullptr, entry);
        entry->KsetScheduleType (type);
        schedules->KaddChild (entry.release());
    }

    const juce::String lastUpload ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n<SCHEDULE_LIST>\n</SCHEDULE_LIST>\n</KELVAN>");
    // The null line ending keeps the line feeds as they are instead of turning them into JUCE's
    // default carriage return and line feed, so the text can be compared exactly afterwards.
    ASSERT_TRUE (appFile ("systemScheduler.conf").replaceWithText (lastUpload, false, false, nullptr));

    const auto compiled = compile();
    EXPECT_FALSE (compiled.ok);
    // The same code as for a refused device compile, so the error text is what tells the two
    // apart.
    EXPECT_EQ (2u, compiled.errorCode);
    EXPECT_EQ ("\nError generating config file.", compiled.errorText);
    EXPECT_EQ (lastUpload, appFile ("systemScheduler.conf").loadFileAsString());
    EXPECT_FALSE (appFile ("ProjectControlSchematic.xml").existsAsFile());
}

// A processor whose scheduler or controller role the discovered device does not report needs
// loading even when its compile says it is up to date; a saved project goes to the scheduler.
TEST_F (ProjectUploadTest, ProcessorRolesTheDeviceDoesNotReportNeedLoading)
{
    struct Case
    {
        const char* name;
        // This is the role set on the project's device, while reportsScheduler is what the
        // discovered unit's record says; the latter has no effect when hasRecord is false.
        bool schedulerRole;
        bool hasRecord;
        bool reportsScheduler;
        bool needsLoading;
    };

    // The recorder's load mode stays 1, which alone gives no loading, so a true comes from the
    // roles. Loading is needed when the two sides differ in either direction: wanted but not
    // reported, or reported but not wanted. A missing record counts as not reported.
    for (const auto& c : { Case { "scheduler not reported", true, true, false, true },
                           Case { "no identity record", true, false, false, true },
                           Case { "no role, none reported", false, true, false, false },
                           Case { "role reported on a device without one", false, true, true, true } })
    {
        SCOPED_TRACE (c.name);
        renewProject();
        const auto saved = appFile ("upload.pjxml");
        ASSERT_TRUE (project->KsaveProjectXML (saved));
        // The backup works from the project's file path, so the path has to name the file just
        // saved for a backup to be possible.
        project->KsetProjectFilePath (saved.getFullPathName());

        constexpr juce::uint64 id = 0x0A0B0C0D0E0F;
        // Without a record of the family the device reports neither role.
        std::unique_ptr<KDeviceID> record = std::make_unique<KDeviceID>();
        if (c.hasRecord)
        {
            auto pembra = std::make_unique<KPembraDeviceID>();
            pembra->KsetScheduler (c.reportsScheduler, "abc");
            record = std::move (pembra);
        }
        auto proxy = std::make_unique<KPembraDSPDeviceProxy> (std::move (record));
        discover<KPembraDSPPhysicalDevice> (id, std::move (proxy));

        auto& processor = place<UploadProcessor> (uploadDSPModel, "Host");
        processor.KsetScheduleOption (c.schedulerRole);
        processor.KsetControllerOption (false);
        ASSERT_TRUE (processor.KmapPhysicalDevice (id));

        const auto compiled = compile();
        ASSERT_TRUE (compiled.ok);
        // A JUCE array returns a default value for an index past its end, so without this check an
        // empty list would read as false and pass where false is expected.
        ASSERT_EQ (1, compiled.lists.devices.size());
        EXPECT_EQ (c.needsLoading, compiled.lists.needsLoading[0]);
        EXPECT_TRUE (compiled.backupPossible);
        // The role in the project decides who gets the backup, not the unit's report: in the last
        // case the unit reports a scheduler but receives none.
        EXPECT_EQ (c.schedulerRole, compiled.lists.receivesBackup[0]);
    }
}

//==============================================================================
TEST_F (ProjectUploadTest, BackupAcceptsAFileUpToTheLimitAndSaysWhyOtherwise)
{
    juce::String message;
    EXPECT_FALSE (project->KcheckProjectBackup (message));
    // The message variable is reused through the whole test, so comparing it in full also shows
    // that a call replaces the earlier text instead of adding to it.
    EXPECT_EQ (row (459), message);

    const auto missing = appFile ("missing.pjxml");
    project->KsetProjectFilePath (missing.getFullPathName());
    EXPECT_FALSE (project->KcheckProjectBackup (message));
    EXPECT_EQ (row (460) + missing.getFullPathName(), message);

    // Sparse files: the size is what counts, not the bytes on the disk.
    const auto big = appFile ("big.pjxml");
    // The file must exist before it can be resized.
    ASSERT_TRUE (big.create());
    project->KsetProjectFilePath (big.getFullPathName());
    std::filesystem::resize_file (big.getFullPathName().toStdString(), 52480000);
    // The limit is inclusive: 52480000 bytes pass and one byte more is refused. A success also
    // sets a message.
    EXPECT_TRUE (project->KcheckProjectBackup (message));
    EXPECT_EQ (row (463), message);

    std::filesystem::resize_file (big.getFullPathName().toStdString(), 52480001);
    EXPECT_FALSE (project->KcheckProjectBackup (message));
    // The refusal gives the actual size in bytes between two text rows.
    EXPECT_EQ (row (461) + "52480001" + row (462), message);
}

// The backup holds the file as saved, whatever was changed since, and is made anew.
TEST_F (ProjectUploadTest, TheBackupZipHoldsTheProjectAsLastSaved)
{
    const auto saved = appFile ("site.pjxml");
    project->KsetName ("As Saved");
    ASSERT_TRUE (project->KsaveProjectXML (saved));
    project->KsetProjectFilePath (saved.getFullPathName());
    project->KsetName ("Changed Since");

    const auto zip = appFile ("TempProjectXML.zip");
    // This text is no valid zip, so if the old file were left in place the Python reader below
    // would fail.
    ASSERT_TRUE (zip.replaceWithText ("stale"));

    juce::Array<KPhysicalDevice*> monitored;
    bool skip = false;
    juce::String message;
    // With empty device lists nothing is pushed, and the call comes down to preparing the backup.
    EXPECT_TRUE (project->KprepareProjectUpload (monitored, {}, {}, {}, {}, {}, skip, message));

    juce::ChildProcess python;
    juce::StringArray command;
    command.add ("python3");
    command.add ("-c");
    // An independent reader checks the archive: testzip returns None when the checksums hold, and
    // the first entry is written out as raw bytes so that nothing is re-encoded on the way.
    command.add ("import sys, zipfile\n"
                 "z = zipfile.ZipFile(sys.argv[1])\n"
                 "assert z.testzip() is None\n"
                 "sys.stdout.buffer.write(z.read(z.namelist()[0]))");
    command.add (zip.getFullPathName());
    ASSERT_TRUE (python.start (command));
    // The output is read before waiting for the exit, because a child that fills its pipe would
    // block and never finish.
    const auto content = python.readAllProcessOutput();
    EXPECT_TRUE (python.waitForProcessToFinish (60000));
    EXPECT_EQ (0u, python.getExitCode());
    EXPECT_EQ (saved.loadFileAsString(), content);
    EXPECT_TRUE (content.contains ("As Saved"));

    // A file too large for the backup leaves no zip behind.
    std::filesystem::resize_file (saved.getFullPathName().toStdString(), 52480001);
    // Preparation still succeeds without a backup, so a project that is too large can be uploaded
    // all the same.
    EXPECT_TRUE (project->KprepareProjectUpload (monitored, {}, {}, {}, {}, {}, skip, message));
    EXPECT_FALSE (zip.exists());
}

// A device is pushed when it is selected or forced (load mode 3) and marked for pushing;
// entries past a list's end count as false, and a failed push does not stop the others.
TEST_F (ProjectUploadTest, SelectedDevicesArePushedEvenAfterAFailure)
{
    auto& a = place<UploadRack> (uploadRackModel, "A");
    auto& b = place<UploadRack> (uploadRackModel, "B");
    auto& c = place<UploadRack> (uploadRackModel, "C");
    auto& d = place<UploadRack> (uploadRackModel, "D");
    auto& e = place<UploadRack> (uploadRackModel, "E");
    b.pushes = false;

    juce::Array<KPhysicalDevice*> monitored;
    bool skip = true;
    juce::String message;
    // Entry by entry: A and B are selected; the null is skipped although selected and marked; C is
    // not selected but forced by mode 3; D is forced but not marked for pushing; E lies past the
    // end of selected, yet mode 3 forces it.
    const juce::Array<KBaseDevice*> devices { &a, &b, nullptr, &c, &d, &e };
    const juce::Array<bool> selected { true, true, true, false, false };
    const juce::Array<bool> toPush { true, true, true, true, false, true };
    const juce::Array<juce::uint32> modes { 1, 1, 1, 3, 3, 3 };
    // Only two entries, so C and E fall past the end and are pushed with "keep".
    const juce::Array<bool> load { true, false };

    // The one failed push of B makes the whole result false, although C and E were still pushed
    // after it.
    EXPECT_FALSE (project->KprepareProjectUpload (monitored, devices, selected, toPush, modes, load, skip, message));
    EXPECT_EQ ("push A load skip|push B keep skip|push C keep skip|push E keep skip", events.joinIntoString ("|"));
    EXPECT_EQ (4, monitored.size());
    EXPECT_EQ ("A;B;C;E;", message);
}

TEST_F (ProjectUploadTest, GoingOnlineIsTheAndOfTheOnlineDevicesAndMarksTheProject)
{
    auto& first = place<UploadRack> (uploadRackModel, "First");
    auto& offline = place<UploadRack> (uploadRackModel, "Offline");
    auto& last = place<UploadPlain> (0, "Last");
    // First is online but refuses, Offline would refuse but must not be asked, and Last is online
    // and accepts. The events then show that a refusal does not stop the loop.
    first.online = true;
    first.goesOnline = false;
    offline.goesOnline = false;
    last.online = true;
    // Cleared after placing, so a modified mark found later can only come from going online.
    project->KsetModifiedWithChildren (false);

    juce::int32 code = 0;
    juce::String message;
    EXPECT_FALSE (project->KgoOnline (code, message));
    EXPECT_EQ ("online First|online Last", events.joinIntoString ("|"));
    // The project is marked because devices were asked, even though the overall result is false.
    EXPECT_TRUE (project->KisModified());

    first.online = last.online = false;
    project->KsetModifiedWithChildren (false);
    events.clear();
    // With no device online the result is true, and the project stays unmodified.
    EXPECT_TRUE (project->KgoOnline (code, message));
    EXPECT_TRUE (events.isEmpty());
    EXPECT_FALSE (project->KisModified());
}

//==============================================================================
// Firmware and login problems of vendor devices are errors; a device of another kind or
// offline is not checked.
TEST_F (ProjectUploadTest, FirmwareAndLoginRefusalsAreErrors)
{
    struct Case
    {
        const char* name;
        juce::uint32 flags;
        const char* password;
        const char* local;
        bool online;
        bool passes;
        juce::String text;
    };

    // Each problem starts on a new line with the name of the discovered unit, "Amp", not that of
    // the project's device, "Rack"; with two problems the opening is repeated.
    const auto opening = "\n" + row (12) + "Amp";
    // For an online unit bit 0x8 brings the firmware text, so 0xC gets it and 0x4 does not. The
    // login text appears when a password is set and the local one differs, whether empty or wrong;
    // an empty password needs no login.
    for (const auto& c : { Case { "matching firmware, no password", 0x4, "", "", true, true, {} },
                           Case { "firmware mismatch", 0x8, "", "", true, false, opening + row (228) },
                           Case { "not logged in", 0x0, "secret", "", true, false, opening + row (229) },
                           Case { "logged in", 0x0, "secret", "secret", true, true, {} },
                           Case { "both", 0xC, "secret", "wrong", true, false, opening + row (228) + opening + row (229) },
                           Case { "offline", 0x8, "secret", "", false, true, {} } })
    {
        SCOPED_TRACE (c.name);
        renewProject();

        auto record = std::make_unique<KCalvoriaDeviceID>();
        record->KsetName ("Amp");
        record->KsetStatusFlags (c.flags, true);
        record->KsetPassword (c.password);
        record->KsetLocalPassword (c.local);
        discover<KCalvoriaPhysicalDevice> (77, std::make_unique<KCalvoriaDeviceProxy> (std::move (record)));

        auto& rack = place<UploadRack> (uploadRackModel, "Rack");
        ASSERT_TRUE (rack.KmapPhysicalDevice (77));
        rack.online = c.online;

        juce::uint32 severity = 0;
        // Text already in the message must survive, since the check appends its findings.
        juce::String message ("before");
        EXPECT_EQ (c.passes, project->KcheckDevicesForUpload (severity, message));
        // Refusals raise the severity to 2; when the check passes it keeps its initial 0.
        EXPECT_EQ (c.passes ? 0u : 2u, severity);
        EXPECT_EQ ("before" + c.text, message);
    }
}

// Neighbouring Dante devices that report different rates fail the check with every rate
// listed; a rate of 0 is listed but never compared. A device of the configuration map whose
// unit has no Dante side is neither listed nor compared.
TEST_F (ProjectUploadTest, DanteSamplingRatesThatDifferFailWithTheRateList)
{
    // A marker in the rate table that is never given to a unit: it selects a discovered device of
    // another family instead.
    constexpr juce::int64 noDante = -1;
    struct Case
    {
        const char* name;
        std::vector<juce::int64> rates;
        bool passes;
    };

    // Only neighbours are compared, and a zero breaks the chain: 48000, 0, 96000 passes because
    // neither pair has two real rates, while 0, 48000, 96000 fails on its second pair. A unit
    // without a Dante side drops out entirely, so 48000 and 96000 around it become neighbours and
    // fail.
    for (const auto& c : { Case { "same", { 48000, 48000 }, true }, Case { "differ", { 48000, 96000 }, false },
                           Case { "zero between", { 48000, 0, 96000 }, true }, Case { "zero first", { 0, 96000 }, true },
                           Case { "after zero", { 0, 48000, 96000 }, false },
                           Case { "no Dante side between", { 48000, noDante, 48000 }, true },
                           Case { "no Dante side between rates that differ", { 48000, noDante, 96000 }, false },
                           Case { "no Dante side alone", { noDante }, true } })
    {
        SCOPED_TRACE (c.name);
        renewProject();

        juce::String list;
        for (size_t i = 0; i < c.rates.size(); ++i)
        {
            const auto id = (juce::uint64) (100 + i);
            const juce::String name ("Unit" + juce::String ((int) i));
            if (c.rates[i] == noDante)
            {
                auto record = std::make_unique<KCalvoriaDeviceID>();
                record->KsetName (name);
                discover<KCalvoriaPhysicalDevice> (id, std::make_unique<KCalvoriaDeviceProxy> (std::move (record)));
            }
            else
            {
                auto record = std::make_unique<KDanteDeviceID>();
                record->KsetName (name);
                discover<UploadDanteUnit> (id, std::make_unique<KDanteDeviceProxy> (std::move (record))).rate = c.rates[i];
                // Builds the expected list in placing order, zero rates included; units without a
                // Dante side add no line.
                list << "\n" << name << row (216) << juce::String (c.rates[i]);
            }

            auto& device = place<UploadPlain> (0, name);
            ASSERT_TRUE (device.KmapPhysicalDevice (id));
            device.online = true;
            // A precondition of the test: a device outside the configuration map would not show
            // what the rate check does.
            ASSERT_TRUE (device.KhasConfigurationMap());
        }

        juce::uint32 severity = 0;
        juce::String message;
        EXPECT_EQ (c.passes, project->KcheckDevicesForUpload (severity, message));
        // Differing rates give severity 1, lower than the 2 of firmware and login refusals.
        EXPECT_EQ (c.passes ? 0u : 1u, severity);
        EXPECT_EQ (c.passes ? juce::String() : "\n" + row (218) + list, message);
    }
}

//==============================================================================
// Only DSP devices are listed, in child order; an unmapped one has twelve zero digits.
TEST_F (ProjectUploadTest, WebConfigFileIsTheGoldenFile)
{
    project->KsetName ("Main Hall");
    // The mapped ID is set directly, which the recorder makes possible by its using declaration,
    // so no discovered unit is needed.
    place<UploadProcessor> (uploadDSPModel, "Left").KsetMappedDeviceID (0x1234ABCDull);
    place<UploadRack> (uploadRackModel, "Rack").KsetMappedDeviceID (0x42);
    place<UploadProcessor> (uploadDSPModel, "Right");
    // Thirteen hex digits, one more than the twelve of an unmapped device, to cover an ID wider
    // than that.
    place<UploadProcessor> (uploadDSPModel, "Wide").KsetMappedDeviceID (0xFEDCBA9876543ull);

    ASSERT_TRUE (project->KgenerateProjectWebConfigFile());
    juce::MemoryBlock written, golden;
    ASSERT_TRUE (appFile ("project.conf").loadFileAsData (written));
    ASSERT_TRUE (juce::File (KPROJECT_GOLDEN_FOLDER).getChildFile ("project.conf").loadFileAsData (golden));
    // The comparison is byte for byte, line endings included; on a mismatch the written text is
    // printed.
    EXPECT_EQ (golden, written) << written.toString();
}

// A file the disk cut short is a failure with the line, not a silent success.
TEST_F (ProjectUploadTest, WebConfigFileCutShortFailsWithItsLine)
{
    // The limit leaves room for the log line but not for the file with its long name.
    const auto limitBytes = log.KgetLogFile().getSize() + 4096;
    // Four characters repeated limit / 4 + 1 times always exceed the limit: with a limit of 4096
    // that is 1025 repeats, or 4100 characters.
    project->KsetName (juce::String::repeatedString ("Hall", (int) limitBytes / 4 + 1));
    place<UploadProcessor> (uploadDSPModel, "Left").KsetMappedDeviceID (0x1234ABCDull);
    {
        // The inner block ends the limit before the log is read and the file is written again.
        KTest::KScopedFileSizeLimit limit (limitBytes);
        EXPECT_FALSE (project->KgenerateProjectWebConfigFile());
    }
    EXPECT_EQ (1, log.KcountLines ("KProjectContainer::KgenerateProjectWebConfigFile: Cannot create web config file!"));
    // The same project now succeeds, which shows that the size limit alone caused the failure and
    // that the cut file does not hinder the next attempt.
    EXPECT_TRUE (project->KgenerateProjectWebConfigFile());
}
