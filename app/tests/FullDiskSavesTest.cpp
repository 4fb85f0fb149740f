#include "devices/KBaseDevice.h"
#include "devices/KCalvoriaPanelSupport.h"
#include "devices/KCalvoriaTouchDevice.h"
#include "devices/KPembraBaseDevice.h"
#include "devices/KPembraControlDevice.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "dsp/KControlDSPData.h"
#include "dsp/KPresetFiles.h"
#include "dsp/KProcessorPresetManager.h"
#include "export/KMSExcelBOMDocWriter.h"
#include "foundation/KDeviceLinkTable.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KSettingsFile.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KXmlEnvelope.h"
#include "model/KNamedComponent.h"
#include "model/KObjectFactory.h"
#include "project/KProjectContainer.h"
#include "project/KProjectScheduleComponent.h"
#include "project/KProjectScheduleContainer.h"
#include "project/KSchematicContainer.h"
#include "proxies/KDeviceProxy.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KTestEnvironment.h"
#include "ui/dialogs/KConsoleProjectPrintDialog.h"

#include <gtest/gtest.h>

namespace
{
    constexpr juce::uint64 kFullDiskDevice = 0x00a1b2c3d4e5ull;

    /** One file-writing road of the console: the file it writes, a change that makes the next
        save write other bytes, and the save itself (true when it reports the file saved). */
    struct FullDiskSave
    {
        const char* what;
        std::function<juce::File()> file;
        std::function<void()> change;
        std::function<bool()> save;
        bool changesBytes = true; ///< a picture may come out the same
    };

    juce::MemoryBlock fullDiskBytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** The temporary files of the safe writer and of the fixed names, in the folder and the
        preset folder. */
    juce::StringArray fullDiskLeftovers (const juce::File& appData)
    {
        auto left = KTest::KleftTemporaryFiles (appData);
        left.addArray (KTest::KleftTemporaryFiles (appData.getChildFile (KPresetFiles::kPresetFolderName)));
        left.removeString ("temp_Preset.xml");          // the preset saves' own file, kept by design
        left.removeString ("temp_ChannelPreset.xml");
        left.removeString ("temp_PanelDevice.xml");     // the panel writers' file, kept as the last export
        left.removeString ("temp_DXFfile.dxf");         // the drawing's own, replaced by the next drawing
        return left;
    }

    class FullDiskSaves : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        KTest::KSampleSite site;
        juce::OwnedArray<KDeviceProxy> proxies;

        void TearDown() override
        {
            KPhysicalDeviceManager::KdeleteInstance();
            KProcessorPresetManager::KdeleteInstance();
            KControlDSPData::KdeleteInstance();
        }

        juce::File appData() const { return juce::File (KUtility::KgetSystemSettings().appDataFolder); }
        juce::File userFile (const char* name) const { return appData().getChildFile ("user").getChildFile (name); }

        /** A device of the known-device list with a name of the round. */
        void addKnownDevice (int round)
        {
            auto record = std::make_unique<KPembraDeviceID>();
            record->KsetDeviceID (kFullDiskDevice + (juce::uint64) round);
            record->KsetName ("Rack " + juce::String (round) + juce::String::repeatedString ("x", 400));
            auto* proxy = proxies.add (new KDeviceProxy (std::move (record)));
            EXPECT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (kFullDiskDevice + (juce::uint64) round,
                                                                               std::make_unique<KPhysicalDevice> (proxy)));
        }
    };
}

// Every road by which the console writes a file of the user's, run into a disk that fills
// part-way (a file-size limit makes the operating system refuse the rest): each reports the
// failure, keeps for its box that the disk is full and which file it is, and leaves the file
// it was replacing byte for byte, with no temporary file behind.
// Before, the presets, the preset slots and the control design export reported success over
// a cut file, the panel push file was copied by a copy that deleted the old file first, and
// the scheduler file was written in place.
TEST_F (FullDiskSaves, EverySaveIntoAFullDiskFailsAndKeepsTheOldFile)
{
    ASSERT_NE (nullptr, site.KgetProject()) << site.KgetFailure();
    ASSERT_TRUE (appData().getChildFile ("user").createDirectory());
    ASSERT_TRUE (appData().getChildFile (KPresetFiles::kPresetFolderName).createDirectory());
    auto& project = *site.KgetProject();
    auto* schematic = site.KgetSchematic();
    auto* page = site.KgetTouchPage();
    ASSERT_NE (nullptr, schematic);
    ASSERT_NE (nullptr, page);
    auto panel = KObjectFactory::KcreateObjectAs<KCalvoriaTouchDevice> (700104, &project, nullptr);
    ASSERT_NE (nullptr, panel);
    ASSERT_NE (nullptr, panel->KcreateDefaultChild());

    auto control = KObjectFactory::KcreateObjectAs<KPembraControlDevice> (701003, &project, nullptr);
    ASSERT_NE (nullptr, control);
    ASSERT_NE (nullptr, control->KcreateDefaultChild());

    auto* schedules = project.KgetProjectScheduleContainer();
    ASSERT_NE (nullptr, schedules);
    for (int i = 0; i < 40; ++i)
    {
        auto entry = KObjectFactory::KcreateObjectAs<KProjectScheduleComponent> (78103, schedules, nullptr);
        ASSERT_NE (nullptr, entry);
        entry->KsetScheduleType (KProjectScheduleComponent::kDaily);
        schedules->KaddChild (entry.release());
    }

    auto* presets = KControlDSPData::KgetInstance();
    ASSERT_NE (nullptr, presets->KgetConfiguration());
    auto* presetSlots = KProcessorPresetManager::KgetInstance();
    auto* links = KDeviceLinkTable::KgetInstance();
    const auto storedPreset = userFile ("stored.spz");

    // Each save writes other bytes in each round, so that a save is due every time.
    int round = 0;
    const auto numbered = [&round] (const char* text) { return juce::String (text) + " " + juce::String (round); };
    const auto rename = [&numbered] (KBaseObject* object, const char* text)
    {
        if (auto* named = dynamic_cast<KNamedComponent*> (object))
            named->KsetName (numbered (text));
    };
    const auto channels = [&round] { return round == 0 ? juce::Array<int> { 0 } : juce::Array<int> { 0, 1, 2, 3, 4, 5, 6, 7 }; };

    const FullDiskSave saves[] = {
        { "project", [&] { return userFile ("Site.pjxml"); }, [&] { rename (&project, "Site"); },
          [&] { return project.KsaveProjectXML (userFile ("Site.pjxml")); } },
        { "schematic", [&] { return userFile ("Schematic.xml"); }, [&] { rename (schematic, "Rack"); },
          [&] { return schematic->KsaveSchematicXML (userFile ("Schematic.xml").getFullPathName(), 1); } },
        { "processor preset", [&] { return userFile ("Preset.spz"); },
          // The preset of slot 9, whose name the slot file gives.
          [&] { ASSERT_TRUE (KPresetFiles::KgetSlotFile (9).replaceWithText ("<PEMBRA_PRESET PRESET_NAME=\"" + numbered ("Evening") + "\"/>")); },
          [&] { return presets->KsavePresetXML (kFullDiskDevice, userFile ("Preset.spz"), 9); } },
        { "channel preset", [&] { return userFile ("Channels.spa"); }, [] {},
          [&] { return presets->KsaveSpeakParameter (kFullDiskDevice, channels(), userFile ("Channels.spa")); } },
        { "preset slot", [] { return KPresetFiles::KgetSlotFile (4); },
          [&] { ASSERT_TRUE (presets->KsaveSpeakParameter (kFullDiskDevice, channels(), storedPreset)); },
          [&] { return presetSlots->KstorePreset (kFullDiskDevice, 4, storedPreset); } },
        // The drawing shows the schematic's modules by their names, not the page's own name.
        { "DXF drawing", [&] { return userFile ("Rack.dxf"); }, [&] { rename (schematic->KgetChild (schematic->KgetNumChildren() - 1), "Drawn"); },
          [&] { return KProjectContainer::KsaveDXF ({ schematic }, userFile ("Rack.dxf").getFullPathName()); } },
        { "control design export", [&] { return userFile ("Desk.xml"); }, [&] { rename (control->KgetChild (0), "Page"); },
          [&] { return control->KexportUniversalControlDesign (userFile ("Desk.xml")); } },
        { "workbook", [&] { return userFile ("Bill.xlsx"); }, [] {},
          [&]
          {
              return KMSExcelBOMDocWriter::KprepareBOMTempDocument (numbered ("Site"), "Company", "Author")
                  && KMSExcelBOMDocWriter::KgenerateBOMExcelFile (userFile ("Bill.xlsx").getFullPathName());
          } },
        { "drawing picture", [&] { return userFile ("Page.jpg"); }, [] {},
          [&] { return KConsoleProjectPrintScreen::KwriteDrawingJPEG (*page, userFile ("Page.jpg")); }, false },
        { "panel push file", [] { return KCalvoriaPanelSupport::KgetPushTempFile (kFullDiskDevice, "PanelDevice.xml"); },
          [&] { rename (panel->KgetChild (0), "Lobby"); },
          [&]
          {
              const KCalvoriaPanelSupport::KDeviceFileFormat format { "FullDiskSaves::panel: ", K_XML_TYPE_CONTROL_PANEL, 0, 0, 0 };
              return KCalvoriaPanelSupport::KwriteDeviceFile (*panel, KCalvoriaPanelSupport::KgetPushTempFile (kFullDiskDevice, "PanelDevice.xml"),
                                                              format);
          } },
        // The records name no entry: each round recalls another preset (of one digit).
        { "scheduler file", [&] { return appData().getChildFile ("systemScheduler.conf"); },
          [&]
          {
              for (int i = 0; i < schedules->KgetNumChildren(); ++i)
                  if (auto* entry = dynamic_cast<KProjectScheduleComponent*> (schedules->KgetChild (i)))
                      entry->KsetPresetID ((juce::uint16) (round + 1));
          },
          [&]
          {
              juce::String digest, errorText;
              int errorCode = 0;
              return schedules->KcompileScheduler (digest, errorCode, errorText);
          } },
        { "settings", [&] { return appData().getChildFile ("Settings.xml"); },
          [&] { KUtility::KgetSystemSettings().recentProjects[0] = numbered ("/sites/Site") + juce::String::repeatedString ("r", 300); },
          [] { return KUtility::KsaveSystemSettings(); } },
        { "device list", [&] { return appData().getChildFile (KPhysicalDeviceManager::kKnownDeviceFileName); },
          [&] { addKnownDevice (round); },
          [] { KPhysicalDeviceManager::KgetInstance()->kupdateDeviceListXML(); return true; } },
        { "device links", [&] { return appData().getChildFile ("DeviceLinks.xml"); },
          [&] { for (int c = 0; c < 40; ++c) links->KsetLink (kFullDiskDevice + (juce::uint64) round, 0, 1, (juce::uint8) c); },
          [links] { return links->KsaveDeviceLinksXML(); } },
    };

    for (const auto& s : saves)
    {
        SCOPED_TRACE (s.what);
        round = 0;
        s.change();
        ASSERT_TRUE (s.save());
        const auto file = s.file();
        const auto before = fullDiskBytesOf (file);
        ASSERT_GT (before.getSize(), 16u);

        // The size of the next content, from one save that goes through; then the old file
        // again. The rounds after it write content of that length.
        round = 1;
        s.change();
        ASSERT_TRUE (s.save());
        const auto next = fullDiskBytesOf (file);
        ASSERT_TRUE (file.replaceWithData (before.getData(), before.getSize()));

        // The disk fills half-way through the new file, and at its very last byte, where the
        // framework's writer does not see that its last write was cut short.
        for (const auto allowed : { (juce::int64) next.getSize() / 2, (juce::int64) next.getSize() - 1 })
        {
            SCOPED_TRACE (allowed);
            ++round;
            s.change();
            bool saved = true;
            const KSaveFailureRecord record;
            {
                // The limit is restored, and SIGXFSZ handled again, when the scope ends.
                const KTest::KScopedFileSizeLimit limit (allowed);
                saved = s.save();
            }
            if (juce::String (s.what) != "device list") // it reports through its log only
            {
                EXPECT_FALSE (saved);
            }
            // What the box of the command can tell the user: the disk, and the file.
            EXPECT_EQ ("The file cannot be written: the disk is full, or the file would be larger than the system allows.\n"
                       + file.getFullPathName(), KUtility::KdescribeSaveFailure (record.KgetFailure()));
            EXPECT_TRUE (before == fullDiskBytesOf (file)) << "the old file is left byte for byte";
            EXPECT_EQ (juce::StringArray(), fullDiskLeftovers (appData()));
        }

        // Without the limit the same save goes through: it was due.
        EXPECT_TRUE (s.save());
        if (s.changesBytes)
        {
            EXPECT_FALSE (before == fullDiskBytesOf (file));
        }
    }
}
