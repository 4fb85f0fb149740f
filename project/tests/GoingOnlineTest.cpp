#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KCalConsoleDevice.h"
#include "devices/KCalvoriaDSPDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "net/KNetworkTimerManager.h"
#include "net/KTCPPembraClient.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "model/KObjectFactory.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "project/KSchematicContainer.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KDSPKelvanProxy.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KDeviceProxy.h"
#include "proxies/KPembraDeviceProxyManager.h"
#include "startup/KCoreStartUp.h"
#include "tests/support/KImageDecoder.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/KTargetProxyLookup.h"
#include "tests/support/KXmlLint.h"
#include "tests/support/sim/KCalvoriaDeviceSimulator.h"
#include "tests/support/sim/KPembraDeviceSimulator.h"
#include "services/KCalvoriaMessage.h"
#include "services/KPembraService.h"
#include "services/KPembraServiceListeners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

// The engineer's online job against simulated devices on loopback: the console starts as it
// does at launch, hears the devices, opens the site's project file and keeps the devices it
// found for its next start.

namespace
{
    constexpr int onlineProjectID = 130001;

    // A generous wait for a loaded machine; nothing here is meant to run out.
    constexpr int onlineWaitMs = 20000;

    juce::uint64 onlineIDOf (const juce::String& macText)
    {
        juce::uint8 bytes[6] {};
        return KUtility::KconvertMACTextToBytes (macText, bytes) ? KUtility::KconvertMACBytesToInt64 (bytes) : 0;
    }

    /** Counts a proxy's change messages while it lives. */
    struct ChangeCounter : juce::ChangeListener
    {
        explicit ChangeCounter (KDSPProxy& p) : proxy (p) { proxy.addChangeListener (this); }
        ~ChangeCounter() override { proxy.removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }

        KDSPProxy& proxy;
        int changes = 0;
    };

    class GoingOnlineTest : public ::testing::Test
    {
    protected:
        using Binary = KTest::KCalvoriaDeviceSimulator;

        /** The console starts in a temporary application-data folder with the loopback as its
            only interface and the test network's ports and times. */
        bool startConsole()
        {
            KConsoleStartUp::KCoreStartUpOptions options;
            options.listLocalIPAddresses = [] { return juce::StringArray { "127.0.0.1" }; };
            // A device whose first read fails is tried again after a short while, not the
            // console's five seconds.
            net().pembraOnlineReadRetryWaitMs = 100;
            net().calvoriaOnlineReadRetryWaitMs = 100;
            // Every unit here answers: a reply or a connect that is merely late, as under the
            // sanitizers on a loaded machine, must not end an upload the test then finds wanting.
            net().replyBudgetMs = 20000;
            net().connectWaitMs = 5000;
            options.networkContext = network.KgetContext();
            const auto report = KConsoleStartUp::KstartCore (options);
            return report.librariesLoaded && report.servicesStarted;
        }

        KNetworkSettings& net() { return network.KgetContext().settings; }

        /** The console starts, the devices start and announce themselves, and every one of
            them is online. */
        bool startAndHearEveryDevice()
        {
            if (! startConsole())
                return false;
            startDevices();
            if (! devicesRunning())
                return false;
            announceDevices();
            return KTest::KpumpMessagesUntil ([this] { return everyDeviceOnline(); }, onlineWaitMs);
        }

        /** Two processors of each family, each on a loopback address of its own. */
        void startDevices()
        {
            const char* textModels[] { "T4", "T2" };
            for (int i = 0; i < 2; ++i)
            {
                KTest::KPembraDeviceSimulator::Identity identity;
                identity.mac = "00-1D-C1-00-00-6" + juce::String (i + 1);
                identity.model = textModels[i];
                identity.name = "Text processor " + juce::String (i + 1);
                devices.push_back (std::make_unique<KTest::KPembraDeviceSimulator> ("127.0.0.1", net().textProtocolDiscoveryPort, identity));
                for (const auto& v : textValues)
                    devices.back()->KsetValue (v.target, v.onUnit);
            }

            for (int i = 0; i < 2; ++i)
                binaryDevices.push_back (makeBinaryDevice (i));

            if (withTextSite)
                for (int i = 0; i < (int) std::size (textSiteProcessorNames); ++i)
                {
                    KTest::KPembraDeviceSimulator::Identity identity;
                    identity.mac = "00-1D-C1-00-00-8" + juce::String (i + 1);
                    identity.model = "QO-4080";
                    identity.name = "Text site unit " + juce::String (i + 1);
                    textSiteUnits.push_back (std::make_unique<KTest::KPembraDeviceSimulator> ("127.0.0.1", net().textProtocolDiscoveryPort, identity));
                    // Each unit ran an earlier site's controller and still holds its protocols.
                    textSiteUnits.back()->KsetFile (textSiteProtocolsFile, "<PROTOCOLS/>");
                }
        }

        /** The design every binary-protocol processor runs: two parameters of module 1
            (type 2, channel 0, parameters 1 and 2). The unit's value of the second was set
            on it; the first keeps its default. */
        struct BinaryValue
        {
            juce::uint32 index;
            juce::uint8 parameter;
            juce::uint32 fallback; ///< the netlist's default
            juce::uint32 onUnit;   ///< what the unit holds now
        };
        static constexpr BinaryValue binaryValues[] { { 0, 1, 0x100, 0x100 }, { 1, 2, 5, 0x2A } };

        static std::unique_ptr<KDSPCalvoriaNetlist> binaryDesign (juce::uint64 id)
        {
            auto netlist = std::make_unique<KDSPCalvoriaNetlist>();
            bool made = netlist->KinitializeNetlistHeader (id, 1);
            for (const auto& v : binaryValues)
                made = made && netlist->KaddModuleNumber (1) && netlist->KaddModType (2) && netlist->KaddChannelNumber (0)
                    && netlist->KaddAuxNumber (0) && netlist->KaddParameterNumber (v.parameter) && netlist->KaddDefaultValue (v.fallback);
            EXPECT_TRUE (made);
            return netlist;
        }

        /** The DSP proxy of the design's parameter on the device, without making one. */
        static KDSPProxy* binaryValueProxy (juce::uint64 id, juce::uint32 index)
        {
            auto netlist = binaryDesign (id);
            KDSPKelvanParameterID identifier;
            auto* manager = KDSPProxyManager::KfindInstance();
            if (manager == nullptr || ! netlist->KobtainParamIDFromIndex (index, identifier))
                return nullptr;
            identifier.KsetDevicePhysicalID (id);
            return manager->KfindDSPProxy (id, &identifier);
        }

        /** Whether every binary-protocol processor's values reached their DSP proxies. */
        bool everyBinaryValueRead() const
        {
            for (const auto id : binaryIDs)
                for (const auto& v : binaryValues)
                {
                    auto* proxy = binaryValueProxy (id, v.index);
                    if (proxy == nullptr || ! proxy->KhasValueReceived() || (int) proxy->KgetCachedValueData() != (int) v.onUnit)
                        return false;
                }
            return true;
        }

        /** Values every text-protocol processor holds, by their parameters' targets. */
        struct TextValue
        {
            const char* target;
            const char* onUnit;
        };
        static constexpr TextValue textValues[] { { "/DSP/PEMGAIN/3/2/0/0/1", "-6" }, { "/DSP/PEMGAIN/3/2/1/0/1", "12" } };

        /** Whether every text-protocol processor's values reached their DSP proxies. */
        bool everyTextValueRead() const
        {
            for (const auto& device : devices)
                for (const auto& v : textValues)
                {
                    auto* proxy = KTest::KfindTargetProxy (onlineIDOf (device->KgetIdentity().mac), v.target);
                    if (proxy == nullptr || proxy->KgetCachedValueData().toString() != v.onUnit)
                        return false;
                }
            return true;
        }

        /** Binary-protocol processor i, running the design with its values. */
        std::unique_ptr<Binary> makeBinaryDevice (int i)
        {
            const char* binaryModels[] { "CALVORIA-0202", "CALVORIA-0808-ND" };
            Binary::Identity identity;
            identity.mac = { 0x00, 0x1D, 0xC1, 0x00, 0x00, (juce::uint8) (0x71 + i) };
            identity.model = binaryModels[i];
            identity.name = "Binary processor " + std::to_string (i + 1);
            // The model's current firmware: an older major version fails the upload's check.
            identity.version = "5.4.1";
            const auto id = KUtility::KconvertMACBytesToInt64 (identity.mac.data());
            if (std::find (binaryIDs.begin(), binaryIDs.end(), id) == binaryIDs.end())
                binaryIDs.push_back (id);

            auto device = std::make_unique<Binary> (identity, Binary::Ports { net().binaryProtocolDeviceUDPPort,
                                                                               net().binaryProtocolCommandPort,
                                                                               net().binaryProtocolInfoPort });
            auto netlist = binaryDesign (id);
            juce::uint32 size = 0;
            const auto* image = netlist->KgetFilledNetlistBuffer (size);
            device->KsetImage (0x16, 0, Binary::Bytes (image, image + size));
            for (const auto& v : binaryValues)
                device->KsetDSPValue ({ 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, v.parameter }, v.onUnit);

            auto queries = device->KgetQueries();
            queries.netlist = { 4096, netlist->KgenerateHash().toStdString() };
            queries.schematic = {};
            device->KsetQueries (queries);
            return device;
        }

        bool devicesRunning() const
        {
            for (const auto& device : devices)
                if (! device->KisRunning())
                    return false;
            for (const auto& device : binaryDevices)
                if (! device->KisRunning())
                    return false;
            for (const auto& device : textSiteUnits)
                if (! device->KisRunning())
                    return false;
            return true;
        }

        /** Every device announces itself: a text-protocol device with one heartbeat, a
            binary-protocol one with its device information, as it answers a discovery. */
        void announceDevices()
        {
            for (auto& device : devices)
                EXPECT_TRUE (device->KsendHeartBeat());
            for (auto& device : textSiteUnits)
                EXPECT_TRUE (device->KsendHeartBeat());
            announceBinaryDevices();
        }

        void announceBinaryDevices()
        {
            for (auto& device : binaryDevices)
                EXPECT_TRUE (device->KsendDatagram (net().binaryProtocolInfoPort, device->KdeviceInfoFrame (consoleMAC())));
        }

        static Binary::MAC consoleMAC()
        {
            Binary::MAC mac {};
            if (const auto* console = KCalvoriaMessage::KgetConsoleDeviceID())
            {
                // The record hands out a copy: both ends must come from the same one.
                const auto consoleMac = console->KgetMAC();
                std::copy (consoleMac.begin(), consoleMac.end(), mac.begin());
            }
            return mac;
        }

        /** The unit's value of the design's parameter, as its current-value block holds it. */
        static juce::uint32 valueOnUnit (const Binary& device, juce::uint32 index)
        {
            const auto block = device.KgetCurrentValueBlock();
            juce::uint32 value = 0;
            for (size_t b = 0; b < 4; ++b)
                value = (value << 8) | block[4608 + 4 * index + b];
            return value;
        }

        static KPhysicalDevice* discovered (juce::uint64 id)
        {
            auto* manager = KPhysicalDeviceManager::KfindInstance();
            return manager != nullptr ? manager->KgetPhysicalDevice (id) : nullptr;
        }

        /** A meter (module type 1) of a text-protocol unit: the meter every subscription
            test watches, and its DSP proxy as a control bound to it makes it (null when none
            is made). */
        static constexpr const char* textMeterTarget = "/DSP/PEMMETER/4/1/0/0/1";
        static KDSPKelvanProxy* textMeterProxy (juce::uint64 id)
        {
            KDSPKelvanParameterID identifier;
            identifier.KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
            identifier.KsetDevicePhysicalID (id);
            if (! identifier.KparseTargetPath (textMeterTarget))
                return nullptr;
            identifier.KupdateParameterKey();
            return dynamic_cast<KDSPKelvanProxy*> (KDSPProxyManager::KgetInstance()->KgetDSPProxy (id, &identifier));
        }

        std::vector<juce::uint64> everyDeviceID() const
        {
            std::vector<juce::uint64> ids;
            for (const auto& device : devices)
                ids.push_back (onlineIDOf (device->KgetIdentity().mac));
            ids.insert (ids.end(), binaryIDs.begin(), binaryIDs.end());
            for (const auto& device : textSiteUnits)
                ids.push_back (onlineIDOf (device->KgetIdentity().mac));
            return ids;
        }

        /** A device known from its heartbeat alone is discovered offline; its information
            brings it online a moment later. */
        bool everyDeviceOnline() const
        {
            for (const auto id : everyDeviceID())
                if (auto* device = discovered (id); device == nullptr || ! device->KisDeviceOnline())
                    return false;
            return true;
        }

        /** Waits, pumping the message loop, until no command runs on any device's proxy. A
            receive thread that holds a proxy may be waiting for the message thread to
            announce it, so the message thread must keep turning while it waits. */
        bool everyCommandEnded() const { return everyCommandEnded (everyDeviceID()); }

        /** The same for the devices of those IDs (one of them may be stopped). */
        static bool everyCommandEnded (const std::vector<juce::uint64>& ids)
        {
            return KTest::KpumpMessagesUntil ([&ids]
            {
                for (const auto id : ids)
                    if (auto* device = discovered (id))
                        if (auto* proxy = device->KgetProxy(); proxy != nullptr && proxy->KgetCommandCount() != 0)
                            return false;
                return true;
            }, onlineWaitMs);
        }

        /** The site's processor of that name; null when the site has none. */
        static KCalConsoleDevice* siteProcessor (KProjectContainer& project, const juce::String& name)
        {
            for (int i = 0; i < project.KgetNumChildren(); ++i)
                if (auto* device = dynamic_cast<KCalConsoleDevice*> (project.KgetChild (i)); device != nullptr && device->KgetName() == name)
                    return device;
            return nullptr;
        }

        /** The site's two processors, each mapped to a binary-protocol unit in turn. */
        static constexpr const char* siteProcessorNames[] { "Hall Processor", "Foyer Processor" };

        /** The site's text-protocol processors, each mapped to a unit of its own. */
        static constexpr const char* textSiteProcessorNames[] { "Stage Processor", "Lobby Processor" };
        /** The compact text-protocol processor of the shipped library, reported under its
            model name. */
        static constexpr int textSiteModel = 701010;
        /** Where a unit keeps the protocol definitions of the site it runs as controller. */
        static constexpr const char* textSiteProtocolsFile = "/root/data/CustomGenericProtocolConf.xml";

        /** The site's text-protocol processor of that name; null when the site has none. */
        static KPembraDSPDevice* textSiteProcessor (KProjectContainer& project, const juce::String& name)
        {
            for (int i = 0; i < project.KgetNumChildren(); ++i)
                if (auto* device = dynamic_cast<KPembraDSPDevice*> (project.KgetChild (i)); device != nullptr && device->KgetName() == name)
                    return device;
            return nullptr;
        }

        bool mapSiteProcessors (KProjectContainer& project)
        {
            for (size_t i = 0; i < std::size (siteProcessorNames); ++i)
            {
                auto* device = siteProcessor (project, siteProcessorNames[i]);
                if (device == nullptr || ! device->KmapPhysicalDevice (binaryIDs[i]))
                    return false;
            }
            for (size_t i = 0; i < textSiteUnits.size(); ++i)
            {
                auto* device = textSiteProcessor (project, textSiteProcessorNames[i]);
                if (device == nullptr || ! device->KmapPhysicalDevice (onlineIDOf (textSiteUnits[i]->KgetIdentity().mac)))
                    return false;
            }
            return true;
        }

        /** The text-protocol processors placed on the site as the engineer places them: each
            with its schematic and a level module on it, so that its netlist and presets carry
            a value. */
        static bool addTextSiteProcessors (KProjectContainer& project)
        {
            for (size_t i = 0; i < std::size (textSiteProcessorNames); ++i)
            {
                auto device = KObjectFactory::KcreateObjectAs<KPembraDSPDevice> (textSiteModel, &project, nullptr);
                if (device == nullptr)
                    return false;
                device->KreConstructIOPointsFromDefinition();
                device->KsetName (textSiteProcessorNames[i]);
                device->KsetComponentPosition (40 + 300 * (int) i, 600);
                auto schematic = KObjectFactory::KcreateObjectAs<KSchematicContainer> (textSiteSchematicID, device.get(), nullptr);
                auto level = schematic != nullptr ? KObjectFactory::KcreateObjectAs<KDSPCompilableComponent> (textSiteLevelModule, schematic.get(), nullptr)
                                                  : nullptr;
                if (level == nullptr)
                    return false;
                level->KsetNumInputs (1);
                level->KsetNumOutputs (1);
                if (! level->KreConstructIOPointsFromDefinition())
                    return false;
                // Its values, as a module dropped on a schematic gets them.
                level->kreGenerateCurrentValueList (true, false, 0);
                level->KsetName ("Stage Level");
                schematic->KaddChild (level.release());
                device->KaddChild (schematic.release());
                device->KapplyDeviceLimits();
                project.KaddChild (device.release());
            }
            return true;
        }

        static constexpr int textSiteSchematicID = 130005;
        static constexpr int textSiteLevelModule = 7; // a voltage-controlled amplifier

        /** Every device heard, the site opened and its processors mapped to the
            binary-protocol units; null, with the reason in the message, when a step fails. */
        std::unique_ptr<KProjectContainer> hearDevicesAndOpenMappedSite (juce::String& message)
        {
            withTextSite = true;
            if (! startAndHearEveryDevice() || ! everyCommandEnded())
            {
                message = "not every device came online";
                return {};
            }
            auto project = openSite (message);
            if (project == nullptr)
                return {};

            // The text-protocol processors join the site, which is saved and opened again as
            // the console writes and reads it.
            const auto saved = log.KgetAppData().KgetAppDataFolder().getChildFile ("OnlineSite.pjxml");
            if (! addTextSiteProcessors (*project) || ! project->KsaveProjectXML (saved))
            {
                message = "the text-protocol processors were not placed and saved";
                return {};
            }
            project = KObjectFactory::KcreateObjectAs<KProjectContainer> (onlineProjectID, nullptr, nullptr);
            if (project == nullptr || ! project->KloadProjectXML (saved, message))
                return {};
            project->KsetProjectFilePath (saved.getFullPathName());

            if (! mapSiteProcessors (*project))
            {
                message = "the site's processors were not mapped";
                return {};
            }

            // The binary-protocol units are locked: the upload's check wants the console
            // logged in, as the user does from each unit's tile.
            for (size_t i = 0; i < binaryDevices.size(); ++i)
            {
                auto* unit = dynamic_cast<KCalvoriaPhysicalDevice*> (discovered (binaryIDs[i]));
                if (unit == nullptr || ! unit->KloginWithPassword (binaryDevices[i]->KgetIdentity().password))
                {
                    message = "the console could not log into " + binaryDevices[i]->KdescribeUnit();
                    return {};
                }
            }
            return project;
        }

        /** A project preset of that number, holding every module's last power-off values; the
            text-protocol processors store their current values in it, since that family's
            units take only the values a preset holds. */
        static bool addPreset (KProjectContainer& project, juce::uint16 number, const juce::String& name)
        {
            auto* presets = project.KgetProjectPresetContainer();
            if (presets == nullptr || ! presets->KaddProjectPresetData (number, name, false) || ! project.KcopyProjectPreset (1000, number))
                return false;
            for (const auto* processorName : textSiteProcessorNames)
                if (auto* device = textSiteProcessor (project, processorName); device != nullptr && ! device->KsetCurrentValueToPreset (number))
                    return false;
            return true;
        }

        /** What one upload of the site answered. */
        struct Upload
        {
            KProjectUploadLists lists;
            bool compiled = false, checked = false, pushed = false;
            juce::String message;
        };

        /** The engineer's upload: compile and check as one step, then every mapped device is
            pushed, leaving the load to the hashes the units report; it ends when every
            device's commands have ended and every device is online again. */
        Upload uploadSite (KProjectContainer& project)
        {
            Upload upload;
            juce::String backupMessage, errorText;
            bool backupPossible = false;
            juce::uint32 errorCode = 0, severity = 0;
            upload.compiled = project.KcompileProjectForUpload (upload.lists, backupMessage, backupPossible, errorCode, errorText);
            upload.message << errorText;
            if (! upload.compiled)
                return upload;
            upload.checked = project.KcheckDevicesForUpload (severity, upload.message);
            if (! upload.checked)
                return upload;

            juce::Array<KPhysicalDevice*> monitored;
            juce::Array<bool> load;
            for (int i = 0; i < upload.lists.devices.size(); ++i)
                load.add (false);
            bool skipDanteNames = false;
            upload.pushed = project.KprepareProjectUpload (monitored, upload.lists.devices, upload.lists.selected, upload.lists.mapped,
                                                           upload.lists.loadModes, load, skipDanteNames, upload.message);
            upload.pushed = everyCommandEnded() && upload.pushed
                         && KTest::KpumpMessagesUntil ([this] { return everyDeviceOnline(); }, onlineWaitMs);
            return upload;
        }

        /** The data loads (by load command and preset number) a unit has received so far:
            each load's first segment. */
        static std::vector<std::pair<int, int>> loadsOn (const Binary& unit)
        {
            std::vector<std::pair<int, int>> loads;
            for (const auto& request : unit.KgetRequests())
            {
                const int command = Binary::KcpuCommandOf (request);
                const bool firstSegment = request.size() > 24 && request[23] == 0 && request[24] == 0;
                if (firstSegment && (command == 0x16 || command == 0x1E || command == 0x2E || command == 0x33))
                    loads.emplace_back (command, (request[21] << 8) | request[22]);
            }
            return loads;
        }

        /** The images a compile of the site's processor i makes now. */
        KCalvoriaDSPDevice::KCompiledImages compileAgain (KProjectContainer& project, size_t i)
        {
            KCalvoriaDSPDevice::KCompiledImages images;
            auto* device = siteProcessor (project, siteProcessorNames[i]);
            auto* processor = dynamic_cast<KCalvoriaDSPPhysicalDevice*> (discovered (binaryIDs[i]));
            bool online = false;
            juce::uint32 loadMode = 0, resultCode = 0;
            juce::String message;
            EXPECT_TRUE (device != nullptr && processor != nullptr
                         && KCalvoriaDSPDevice::KgenericCompileProject (*device, &project, device->KgetName(), *processor, images,
                                                                         online, loadMode, message, resultCode))
                << message;
            return images;
        }

        /** The data loads (by target) a text-protocol unit has received so far: designs and
            presets, each an "Upload" of its own; the 3rd-party table goes with every load. */
        static std::vector<std::string> textLoadsOn (const KTest::KPembraDeviceSimulator& unit)
        {
            std::vector<std::string> loads;
            for (const auto& request : unit.KgetRequests())
            {
                const auto blank = request.find (' ');
                if (KTest::KPembraDeviceSimulator::KcommandWordOf (request) != "Upload" || blank == std::string::npos)
                    continue;
                const auto target = request.substr (blank + 1, request.find_first_of (":[", blank) - blank - 1);
                if (target == "/Dev/Netlist" || target == "/Dev/Schematic" || target.rfind ("/Dev/Preset/", 0) == 0)
                    loads.push_back (target);
            }
            return loads;
        }

        /** A compile of the whole site, as the upload's first step makes it: each text-protocol
            processor holds its images until the next push. */
        static bool compileSiteAgain (KProjectContainer& project)
        {
            KProjectUploadLists lists;
            juce::String backupMessage, errorText;
            bool backupPossible = false;
            juce::uint32 errorCode = 0;
            const bool compiled = project.KcompileProjectForUpload (lists, backupMessage, backupPossible, errorCode, errorText);
            EXPECT_TRUE (compiled) << errorText;
            return compiled;
        }

        /** The site's project file, opened as the console opens a project. */
        std::unique_ptr<KProjectContainer> openSite (juce::String& message)
        {
            auto project = KObjectFactory::KcreateObjectAs<KProjectContainer> (onlineProjectID, nullptr, nullptr);
            if (project == nullptr || ! project->KloadProjectXML (KTest::KgetSampleSiteFile(), message))
                return {};
            return project;
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_DEBUG }; // the transport logs the datagrams it drops at this level
        KTest::KServiceTestNetwork network;
        std::vector<std::unique_ptr<KTest::KPembraDeviceSimulator>> devices;
        std::vector<std::unique_ptr<Binary>> binaryDevices;
        std::vector<juce::uint64> binaryIDs;
        /** The site's text-protocol units, empty until the site's upload fills them; heard
            only by the tests that open the site with them. */
        std::vector<std::unique_ptr<KTest::KPembraDeviceSimulator>> textSiteUnits;
        bool withTextSite = false;
    };
}

TEST_F (GoingOnlineTest, TheConsoleStartsHearsEveryDeviceOpensTheSiteAndRemembersTheDevicesAtTheStop)
{
    ASSERT_TRUE (startAndHearEveryDevice()) << log.KgetText();
    for (const auto id : everyDeviceID())
        EXPECT_TRUE (discovered (id)->KisDeviceOnline()) << juce::String::toHexString ((juce::int64) id);

    // Each processor's online read brought its values to the DSP proxies.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] { return everyBinaryValueRead(); }, onlineWaitMs)) << log.KgetText();
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] { return everyTextValueRead(); }, onlineWaitMs)) << log.KgetText();
    EXPECT_EQ (0, log.KcountLines ("error reading or applying Current Value from Device")) << log.KgetText();
    EXPECT_EQ (0, log.KcountLines ("return buffer wrong")) << log.KgetText();

    juce::String message;
    auto project = openSite (message);
    ASSERT_NE (nullptr, project) << message;

    // The reads that the devices' arrival started end before the stop, which would
    // otherwise leave a busy proxy to its command.
    EXPECT_TRUE (everyCommandEnded());

    project.reset();
    KConsoleStartUp::KstopCore();
    EXPECT_EQ (nullptr, KPhysicalDeviceManager::KfindInstance());

    // The stop leaves every device in the known-device file, and the next start brings them
    // back offline before any of them is heard again.
    const auto known = log.KgetAppData().KgetHome().getChildFile (".VostraConsole/VostraConsole/Devices.xml");
    juce::String diagnostics;
    EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (known, diagnostics)) << diagnostics;
    const auto listed = known.loadFileAsString();
    for (const auto id : everyDeviceID())
        EXPECT_TRUE (listed.contains ("ID=\"" + juce::String ((juce::int64) id) + "\"")) << listed;

    ASSERT_TRUE (startConsole()) << log.KgetText();
    for (const auto id : everyDeviceID())
    {
        auto* device = discovered (id);
        ASSERT_NE (nullptr, device) << juce::String::toHexString ((juce::int64) id);
        EXPECT_FALSE (device->KisDeviceOnline());
    }
    KConsoleStartUp::KstopCore();

    // The proxies ticked on the services' timer manager only.
    EXPECT_EQ (nullptr, KNetworkTimerManager::KfindInstance());
}

// A unit that refuses a read or a load whose start the console announced with a progress:
// once the work on the unit's proxy has ended the record shows no progress, so the unit's tile
// shows its name again instead of a step that never ends. One unit refuses its current values,
// the other the netlist of the design the console loads into it.
TEST_F (GoingOnlineTest, AReadOrLoadTheUnitRefusedLeavesNoProgressBehind)
{
    ASSERT_TRUE (startConsole()) << log.KgetText();
    startDevices();
    ASSERT_TRUE (devicesRunning());
    const char* const refused[] = { "/Dev/CurrentValue", "/Dev/Netlist" };
    for (size_t i = 0; i < std::size (refused); ++i)
        devices[i]->KsetRefusedTargets ({ refused[i] });
    announceDevices();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return everyDeviceOnline(); }, onlineWaitMs)) << log.KgetText();

    const char* const steps[] = { "\x1b" "Download /Dev/CurrentValue:", "\x1b" "Upload /Dev/Netlist:" };
    for (size_t i = 0; i < std::size (refused); ++i)
    {
        SCOPED_TRACE (refused[i]);
        const auto& unit = *devices[i];
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&unit, step = std::string (steps[i])]
        {
            for (const auto& request : unit.KgetRequests())
                if (request.rfind (step, 0) == 0)
                    return true;
            return false;
        }, onlineWaitMs)) << "the console never asked for it";
    }
    ASSERT_TRUE (everyCommandEnded());

    for (size_t i = 0; i < std::size (refused); ++i)
    {
        SCOPED_TRACE (refused[i]);
        auto* proxy = discovered (onlineIDOf (devices[i]->KgetIdentity().mac))->KgetProxy();
        ASSERT_NE (nullptr, proxy);
        const auto* record = proxy->KgetDeviceIDRecord();
        EXPECT_EQ (0u, record->KgetStatusFlags() & KDeviceID::kProgressFlag) << record->KgetProgressText();
        EXPECT_EQ ("", record->KgetProgressText());
    }
}

// The site's processors are mapped to the units heard, compiled, checked and pushed; the
// units then hold exactly what the compile made, and the project brings them online.
TEST_F (GoingOnlineTest, TheSitesProcessorsAreMappedCompiledPushedAndBroughtOnline)
{
    juce::String message;
    auto project = hearDevicesAndOpenMappedSite (message);
    ASSERT_NE (nullptr, project) << message << log.KgetText();
    ASSERT_TRUE (addPreset (*project, 3, "Morning"));

    const auto upload = uploadSite (*project);
    ASSERT_TRUE (upload.compiled) << upload.message;
    EXPECT_TRUE (upload.checked) << upload.message;
    EXPECT_TRUE (upload.pushed) << upload.message << log.KgetText();

    // The processors were compiled mapped, each to its unit, which held another design; the
    // touch panel is not mapped and goes nowhere.
    int mappedDevices = 0;
    for (int i = 0; i < upload.lists.devices.size(); ++i)
    {
        if (! upload.lists.mapped[i])
            continue;
        ++mappedDevices;
        EXPECT_TRUE (upload.lists.needsLoading[i]) << upload.lists.names[i];
    }
    EXPECT_EQ ((int) (std::size (siteProcessorNames) + std::size (textSiteProcessorNames)), mappedDevices);

    for (size_t i = 0; i < std::size (siteProcessorNames); ++i)
    {
        SCOPED_TRACE (siteProcessorNames[i]);
        const auto& unit = *binaryDevices[i];
        const auto images = compileAgain (*project, i);
        ASSERT_NE (nullptr, images.netlist);

        juce::uint32 size = 0;
        const auto* netlist = images.netlist->KgetFilledNetlistBuffer (size);
        const auto onUnit = unit.KgetImage (0x16);
        const auto decoded = KImageDecoder::KdecodeCalvoriaNetlist (onUnit.data(), onUnit.size());
        EXPECT_FALSE (decoded.parameters.empty());
        EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
        EXPECT_EQ (KImageDecoder::KdecodeCalvoriaNetlist (netlist, size).listing,
                   KImageDecoder::KdecodeCalvoriaNetlist (onUnit.data(), onUnit.size()).listing);

        const Binary::Bytes schematic (images.schematic->KgetDataBuffer(), images.schematic->KgetDataBuffer() + images.schematic->KgetDataSize());
        EXPECT_EQ (schematic, unit.KgetImage (0x1E));

        int presets = 0;
        for (juce::uint16 preset = 0; preset < 70; ++preset)
        {
            if (! images.preset->KhasPreset (preset))
                continue;
            ++presets;
            const auto* compiled = images.preset->KgetFilledPresetBuffer (preset, size);
            const auto loaded = unit.KgetImage (0x2E, preset);
            EXPECT_EQ (KImageDecoder::KdecodeCalvoriaPresetSlot (compiled, size).listing,
                       KImageDecoder::KdecodeCalvoriaPresetSlot (loaded.data(), loaded.size()).listing)
                << "preset " << preset;
        }
        EXPECT_GT (presets, 0);

        if (images.thirdParty->KgetNumOfConfig() != 0)
        {
            const auto* config = images.thirdParty->KgetConfigBuffer (size);
            const auto loaded = unit.KgetImage (0x33);
            EXPECT_EQ (KImageDecoder::KdecodeCalvoria3rdPartyConfig (config, size).listing,
                       KImageDecoder::KdecodeCalvoria3rdPartyConfig (loaded.data(), loaded.size()).listing);
        }

        // The unit runs the new design under the site's name for it.
        EXPECT_EQ (siteProcessorNames[i], unit.KgetQueries().name);
    }

    // The text-protocol units hold what a compile of the site makes now.
    ASSERT_TRUE (compileSiteAgain (*project));
    for (size_t i = 0; i < std::size (textSiteProcessorNames); ++i)
    {
        SCOPED_TRACE (textSiteProcessorNames[i]);
        const auto& unit = *textSiteUnits[i];
        auto* device = textSiteProcessor (*project, textSiteProcessorNames[i]);
        ASSERT_NE (nullptr, device);
        auto* netlist = device->KgetCompiledNetlist();
        auto* schematic = device->KgetCompiledSchematic();
        auto* preset = device->KgetCompiledPreset();
        auto* thirdParty = device->KgetCompiledThirdPartyConfig();
        ASSERT_TRUE (netlist != nullptr && schematic != nullptr && preset != nullptr && thirdParty != nullptr);

        const auto* model = dynamic_cast<const KPembraDeviceDefinition*> (
            KDefinitionLibraryManager::KgetInstance().KgetLibrary (K_LIBRARY_PEMBRA_DEVICE).KgetDefinition (textSiteModel));
        const auto* processor = model != nullptr ? model->KgetProcessor() : nullptr;
        ASSERT_NE (nullptr, processor);
        const int cores = processor->KgetNumberOfDSPCores();
        juce::uint32 size = 0;
        const auto* compiled = netlist->KgetFilledNetlistBuffer (size);
        const auto onUnit = unit.KgetImage ("/Dev/Netlist");
        const auto decoded = KImageDecoder::KdecodePembraNetlist (onUnit.data(), onUnit.size(), cores);
        EXPECT_FALSE (decoded.records.empty());
        EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
        EXPECT_EQ (KImageDecoder::KdecodePembraNetlist (compiled, size, cores).listing, decoded.listing);

        EXPECT_EQ (std::string (reinterpret_cast<const char*> (schematic->KgetDataBuffer()), schematic->KgetDataSize()),
                   unit.KgetImage ("/Dev/Schematic"));

        int presets = 0;
        for (juce::uint16 number = 0; number < 200; ++number)
        {
            if (! preset->KhasPreset (number))
                continue;
            ++presets;
            const auto* slot = preset->KgetFilledPresetBuffer (number, size);
            const auto loaded = unit.KgetImage ("/Dev/Preset/" + std::to_string (number + 1));
            const auto decodedSlot = KImageDecoder::KdecodePembraPresetSlot (loaded.data(), loaded.size());
            EXPECT_TRUE (decodedSlot.problems.isEmpty()) << decodedSlot.problems.joinIntoString ("\n");
            EXPECT_EQ (KImageDecoder::KdecodePembraPresetSlot (slot, size).listing, decodedSlot.listing) << "preset " << number;
        }
        EXPECT_GT (presets, 0);

        // A site without 3rd-party controls leaves the unit an empty table.
        const auto* config = thirdParty->KgetConfigBuffer (size);
        const auto table = thirdParty->KgetNumOfConfig() != 0 ? std::string (reinterpret_cast<const char*> (config), size) : std::string (2, '\0');
        EXPECT_EQ (table, unit.KgetImage ("/Dev/3rdPartyConfig"));

        // The site's controller defines no protocols: its unit drops the earlier site's; a
        // unit that is not the controller keeps what it holds.
        EXPECT_EQ (! device->KisControllerOption(), unit.KhasFile (textSiteProtocolsFile));

        auto name = unit.KgetValue ("/Dev/Name");
        while (! name.empty() && name.back() == '\0')
            name.pop_back();
        EXPECT_EQ (textSiteProcessorNames[i], name);
    }

    juce::int32 resultCode = 0;
    EXPECT_TRUE (project->KgoOnline (resultCode, message)) << message;
    EXPECT_TRUE (everyDeviceOnline());
    EXPECT_TRUE (everyCommandEnded());

    project.reset();
    KConsoleStartUp::KstopCore();
    EXPECT_EQ (nullptr, KNetworkTimerManager::KfindInstance());
}

// The hashes the units report decide what an upload loads: nothing when nothing changed, and
// only the preset that changed after that.
TEST_F (GoingOnlineTest, AnUploadLoadsOnlyWhatTheUnitsDoNotHoldYet)
{
    juce::String message;
    auto project = hearDevicesAndOpenMappedSite (message);
    ASSERT_NE (nullptr, project) << message << log.KgetText();
    const auto first = uploadSite (*project);
    ASSERT_TRUE (first.pushed) << first.message << log.KgetText();

    const juce::String sameDesign ("KCalvoriaDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: No need to load same netlist to device. Return.");
    const juce::String sameTextDesign ("KPembraDSPDeviceProxy->kloadDeviceNetlistPresetSchematic: No need to load same netlist to device. Return.");
    EXPECT_EQ (0, log.KcountLines (sameDesign));
    EXPECT_EQ (0, log.KcountLines (sameTextDesign));
    // The empty text-protocol units got the design, once.
    for (const auto& unit : textSiteUnits)
    {
        const auto loads = textLoadsOn (*unit);
        EXPECT_EQ (1, std::count (loads.begin(), loads.end(), "/Dev/Netlist"));
        EXPECT_EQ (1, std::count (loads.begin(), loads.end(), "/Dev/Schematic"));
    }

    struct Step
    {
        const char* name;
        std::function<bool()> change;
        std::vector<std::pair<int, int>> loads; ///< the data loads each binary-protocol unit receives
        std::vector<std::string> textLoads;     ///< and each text-protocol unit
    };
    constexpr juce::uint16 changedPreset = 5;
    const Step steps[] = {
        { "nothing changed", [] { return true; }, {}, {} },
        { "one preset changed", [&project] { return addPreset (*project, changedPreset, "Evening"); }, { { 0x2E, changedPreset } },
          { "/Dev/Preset/" + std::to_string (changedPreset + 1) } },
        { "nothing changed since the preset", [] { return true; }, {}, {} },
    };

    int unchangedDesigns = 0, unchangedTextDesigns = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        ASSERT_TRUE (step.change());
        std::vector<size_t> loadsBefore, textLoadsBefore;
        for (const auto& unit : binaryDevices)
            loadsBefore.push_back (loadsOn (*unit).size());
        for (const auto& unit : textSiteUnits)
            textLoadsBefore.push_back (textLoadsOn (*unit).size());

        const auto upload = uploadSite (*project);
        ASSERT_TRUE (upload.compiled) << upload.message;
        EXPECT_TRUE (upload.pushed) << upload.message << log.KgetText();
        for (int i = 0; i < upload.lists.devices.size(); ++i)
            if (upload.lists.mapped[i])
            {
                // A text-protocol processor is pushed every time: its unit's hashes decide what loads.
                const bool textProtocol = textSiteProcessor (*project, upload.lists.names[i]) != nullptr;
                EXPECT_EQ (textProtocol || ! step.loads.empty(), upload.lists.needsLoading[i]) << upload.lists.names[i];
                // The compile compares with the hashes the unit reported when it came online.
                if (textProtocol && step.textLoads.empty())
                {
                    EXPECT_NE (KPembraDSPDevice::kStateOtherDesign, (juce::uint32) upload.lists.loadModes[i]) << upload.lists.names[i];
                }
            }

        // The design is never loaded again; each unit says so once.
        unchangedDesigns += (int) std::size (siteProcessorNames);
        EXPECT_EQ (unchangedDesigns, log.KcountLines (sameDesign)) << log.KgetText();
        for (size_t u = 0; u < std::size (siteProcessorNames); ++u)
        {
            const auto loads = loadsOn (*binaryDevices[u]);
            const std::vector<std::pair<int, int>> newLoads (loads.begin() + (std::ptrdiff_t) loadsBefore[u], loads.end());
            EXPECT_EQ (step.loads, newLoads) << siteProcessorNames[u];
        }
        unchangedTextDesigns += (int) std::size (textSiteProcessorNames);
        EXPECT_EQ (unchangedTextDesigns, log.KcountLines (sameTextDesign)) << log.KgetText();
        for (size_t u = 0; u < textSiteUnits.size(); ++u)
        {
            const auto loads = textLoadsOn (*textSiteUnits[u]);
            const std::vector<std::string> newLoads (loads.begin() + (std::ptrdiff_t) textLoadsBefore[u], loads.end());
            EXPECT_EQ (step.textLoads, newLoads) << textSiteProcessorNames[u];
        }
    }

    project.reset();
    KConsoleStartUp::KstopCore();
    EXPECT_EQ (nullptr, KNetworkTimerManager::KfindInstance());
}

// Bad input from the wire between the devices' good heartbeats costs neither a device nor
// the console.
TEST_F (GoingOnlineTest, BadDatagramsBetweenGoodHeartbeatsLoseNoDevice)
{
    ASSERT_TRUE (startConsole()) << log.KgetText();
    startDevices();
    ASSERT_TRUE (devicesRunning());

    const Binary::MAC someone { 0x00, 0x11, 0x22, 0x33, 0x44, 0x70 };
    const Binary::MAC console { 0x02, 0x00, 0x00, 0x00, 0x00, 0x01 };
    auto wrongChecksum = Binary::KbuildFrame (1, someone, console, 1, 0, { 0x80, 0x0E, 0, 0, 0, 0 });
    wrongChecksum[3] ^= 0x5A;
    auto oversize = Binary::KbuildFrame (1, someone, console, 1, 0, { 0x80, 0x0E, 0, 0, 0, 0 });
    oversize[1] = 0xFF;
    oversize[2] = 0xFF;
    const std::string garbage ("\x00\xFF\x13\x37 not a frame", 17);
    const std::string truncatedHeartBeat ("\x1b" "HeartBeat /Dev/Model:T4;/Dev/Na", 32);

    KTest::KUdpTestPeer wire (false, 0, "127.0.0.1");
    ASSERT_TRUE (wire.KisBound());
    struct Bad
    {
        const char* name;
        int port;
        std::vector<juce::uint8> bytes;
        const char* line; ///< the one line it leaves; null: the text framing drops it unlogged
    };
    const std::vector<Bad> bad {
        { "garbage on the discovery port", net().textProtocolDiscoveryPort, { garbage.begin(), garbage.end() }, nullptr },
        { "truncated heartbeat", net().textProtocolDiscoveryPort, { truncatedHeartBeat.begin(), truncatedHeartBeat.end() }, nullptr },
        { "empty datagram", net().textProtocolDiscoveryPort, {}, nullptr },
        { "garbage on the information port", net().binaryProtocolInfoPort, { garbage.begin(), garbage.end() },
          "KUDPCalvoriaServer->run: Invalid Start Byte Read \"0\". Ignore message." },
        { "information with a wrong checksum", net().binaryProtocolInfoPort, wrongChecksum,
          "KCalvoriaCPUDeviceInfoPayload->KgetDeviceInfo: Message length too short 24" },
        { "information of an oversize length", net().binaryProtocolInfoPort, oversize,
          "KUDPCalvoriaServer->run: Message buffer \"26\" shorter than expected message size \"65537\". Ignore message." },
    };

    devices[0]->KsendHeartBeat();
    for (const auto& b : bad)
        EXPECT_TRUE (wire.KsendTo ("127.0.0.1", b.port, b.bytes.data(), (int) b.bytes.size())) << b.name;
    devices[1]->KsendHeartBeat();
    announceBinaryDevices();

    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return everyDeviceOnline(); }, onlineWaitMs)) << log.KgetText();
    for (const auto id : everyDeviceID())
        EXPECT_TRUE (discovered (id)->KisDeviceOnline());

    EXPECT_TRUE (everyCommandEnded());

    // Each bad datagram the binary transport drops says so once, clearly.
    const auto everyLineLogged = [&]
    {
        for (const auto& b : bad)
            if (b.line != nullptr && log.KcountLines (b.line) == 0)
                return false;
        return true;
    };
    EXPECT_TRUE (KTest::KpumpMessagesUntil (everyLineLogged, onlineWaitMs)) << log.KgetText();
    for (const auto& b : bad)
        if (b.line != nullptr)
        {
            EXPECT_EQ (1, log.KcountLines (b.line)) << b.name << "\n" << log.KgetText();
        }
    KConsoleStartUp::KstopCore();
    EXPECT_EQ (nullptr, KNetworkTimerManager::KfindInstance());
}


// Malformed value updates from a device before a good one (a number that is none, a text
// without its zero byte, a segment without target or value): the good value still arrives.
TEST_F (GoingOnlineTest, MalformedUpdateFramesCostNoValueThatFollowsThem)
{
    /** The values the text-protocol service reports, per device and target key. */
    struct ValueRecorder : KPembraDSPServiceListener
    {
        void KDSPPembraDataUpdated (juce::uint64 deviceID, juce::uint64 targetKey, const juce::String& value) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            values[{ deviceID, targetKey }] = value;
        }

        juce::String KgetValue (juce::uint64 deviceID, juce::uint64 targetKey) const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            const auto found = values.find ({ deviceID, targetKey });
            return found != values.end() ? found->second : juce::String();
        }

        mutable std::mutex mutex;
        std::map<std::pair<juce::uint64, juce::uint64>, juce::String> values;
    } recorder;

    ASSERT_TRUE (startConsole()) << log.KgetText();
    KPembraService::KgetInstance().KaddDSPServiceListener (&recorder);
    startDevices();
    ASSERT_TRUE (devicesRunning());

    using Text = KTest::KPembraDeviceSimulator;
    const std::vector<std::string> malformed {
        std::string ("\x1b" "Update /Dev/Level/1:abc\r"),
        std::string ("\x1b" "UpdateStr /Dev/Name:no zero byte\r"),
        std::string ("\x1b" "Update :5\r"),
        std::string ("\x1b" "Update /Dev/Level/1\r"),
    };
    for (const auto& frame : malformed)
        devices[0]->KqueueUpdate (frame);
    devices[0]->KqueueUpdate (Text::KbuildFrame ("Update", { { "/Dev/Level/1", "5" } }, false));

    announceDevices();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return everyDeviceOnline(); }, onlineWaitMs)) << log.KgetText();

    juce::uint64 key = 0;
    const juce::String target ("/Dev/Level/1");
    KPembraMessage::KdetermineTargetID (reinterpret_cast<const juce::uint8*> (target.toRawUTF8()), target.length(), key);
    const auto id = everyDeviceID()[0];
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return recorder.KgetValue (id, key) == "5"; }, onlineWaitMs)) << log.KgetText();

    EXPECT_TRUE (everyCommandEnded());

    KPembraService::KgetInstance().KremoveDSPServiceListener (&recorder);
    KConsoleStartUp::KstopCore();
    EXPECT_EQ (nullptr, KNetworkTimerManager::KfindInstance());
}

// A device that falls silent goes offline once its tolerance has run out on the network
// ticks, and comes back online with its next heartbeat after it restarted.
TEST_F (GoingOnlineTest, ASilentDeviceGoesOfflineAfterItsToleranceAndComesBackWhenHeardAgain)
{
    ASSERT_TRUE (startAndHearEveryDevice()) << log.KgetText();
    EXPECT_TRUE (everyCommandEnded());

    struct Dropped
    {
        const char* family;
        size_t index; ///< in everyDeviceID()
        std::function<void()> stop;
        std::function<bool()> restart; ///< the device starts again and is heard
    };
    KTest::KPembraDeviceSimulator::Identity textIdentity = devices[0]->KgetIdentity();
    const Dropped cases[] = {
        { "text protocol", 0, [this] { devices[0].reset(); },
          [this, &textIdentity] {
              devices[0] = std::make_unique<KTest::KPembraDeviceSimulator> ("127.0.0.1", net().textProtocolDiscoveryPort, textIdentity);
              // As a unit does, it keeps sending heartbeats: one that lands while the
              // console still ends the device's last session is followed by the next.
              devices[0]->KstartHeartBeats (200);
              return devices[0]->KisRunning();
          } },
        { "binary protocol", 2, [this] { binaryDevices[0].reset(); },
          [this] {
              binaryDevices[0] = makeBinaryDevice (0);
              if (! binaryDevices[0]->KisRunning())
                  return false;
              announceBinaryDevices();
              return true;
          } },
    };

    const auto kept = everyDeviceID()[1];
    const auto allIDs = everyDeviceID();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.family);
        const auto dropped = everyDeviceID()[c.index];
        auto* device = discovered (dropped);
        ASSERT_NE (nullptr, device);
        auto* proxy = device->KgetProxy();
        ASSERT_NE (nullptr, proxy);

        // The test's timer manager does not tick: the ticks are given here, on the message
        // thread, as the timer gives them. Far more than any tolerance: it must run out.
        c.stop();
        for (int tick = 0; tick < 100 && proxy->KisOnline(); ++tick)
            proxy->KnetworkTimerCallback();
        EXPECT_FALSE (proxy->KisOnline());
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! discovered (dropped)->KisDeviceOnline(); }, onlineWaitMs));
        EXPECT_TRUE (discovered (kept)->KisDeviceOnline());

        // Going offline releases the device's connections and DSP proxies on a processor
        // thread; a unit that sends one heartbeat only is heard after that.
        EXPECT_TRUE (everyCommandEnded (allIDs));

        // Restarted, the device is heard again: the same discovered device is online.
        ASSERT_TRUE (c.restart());
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return discovered (dropped) == device && device->KisDeviceOnline(); }, onlineWaitMs))
            << log.KgetText();
        EXPECT_TRUE (everyCommandEnded());
    }

    KConsoleStartUp::KstopCore();
    EXPECT_EQ (nullptr, KNetworkTimerManager::KfindInstance());
}

// A unit keeps its MAC but not always its address: a new lease, or a site started again. The
// console remembers each unit where it last saw it; a unit that only beats, as units do, from
// another address, at the next start or while it is online, is reached where it is now and
// remembered there.
TEST_F (GoingOnlineTest, AUnitHeardFromANewAddressIsReachedThereAndRememberedThere)
{
    KTest::KPembraDeviceSimulator::Identity textIdentity;
    textIdentity.mac = "00-1D-C1-00-00-61";
    textIdentity.model = "T4";
    textIdentity.name = "Text processor 1";
    const juce::uint64 binaryID = 0x001DC1000071ull; // the MAC of makeBinaryDevice (0)
    const auto textID = onlineIDOf (textIdentity.mac);

    // The last run saw them at addresses where nothing answers now.
    const auto known = log.KgetAppData().KgetHome().getChildFile (".VostraConsole/VostraConsole/Devices.xml");
    ASSERT_TRUE (known.getParentDirectory().createDirectory());
    ASSERT_TRUE (known.replaceWithText (
        "<KELVAN><DEVICES>"
        "<DEVICE_CALVORIA ID=\"" + juce::String ((juce::int64) binaryID) + "\" NAME=\"Binary processor 1\" MODEL_NAME=\"CALVORIA-0202\""
        " MAC=\"00-1D-C1-00-00-71\" IP=\"127.0.0.77\" SUBNET_MASK=\"255.255.255.255\" DHCP=\"1\"/>"
        "<DEVICE_PEMBRA ID=\"" + juce::String ((juce::int64) textID) + "\" NAME=\"Text processor 1\" MODEL_NAME=\"T4\""
        " MAC=\"00-1D-C1-00-00-61\" IP=\"127.0.0.78\" SUBNET_MASK=\"255.255.255.255\" DHCP=\"1\"/>"
        "</DEVICES></KELVAN>"));
    ASSERT_TRUE (startConsole()) << log.KgetText();
    for (const auto id : { binaryID, textID })
        ASSERT_NE (nullptr, discovered (id)) << "remembered: " << juce::String::toHexString ((juce::int64) id);

    // Online at its address, and no read of the unit failed there (state 2, which the tile
    // shows as a connection error); a processor's online read ends in state 1.
    const auto reachedAt = [] (juce::uint64 id, const juce::String& address, bool readBack = true)
    {
        auto* device = discovered (id);
        auto* proxy = device != nullptr ? device->KgetProxy() : nullptr;
        const auto state = proxy != nullptr ? proxy->KgetProxyState() : -1;
        return proxy != nullptr && proxy->KgetIPAddressText() == address && device->KisDeviceOnline()
               && (readBack ? state == KDeviceProxy::kStateOnline : state != 2);
    };
    const auto describe = [] (juce::uint64 id)
    {
        auto* device = discovered (id);
        auto* proxy = device != nullptr ? device->KgetProxy() : nullptr;
        return proxy == nullptr ? juce::String ("no proxy")
                                : "at " + proxy->KgetIPAddressText() + (device->KisDeviceOnline() ? ", online" : ", offline") + ", state "
                                      + juce::String (proxy->KgetProxyState());
    };

    // Each unit beats from an address of its own; neither hears the console's broadcasts.
    binaryDevices.push_back (makeBinaryDevice (0));
    devices.push_back (std::make_unique<KTest::KPembraDeviceSimulator> ("127.0.0.1", net().textProtocolDiscoveryPort, textIdentity));
    ASSERT_TRUE (devicesRunning());
    binaryDevices[0]->KstartHeartBeats (net().binaryProtocolInfoPort, 200);
    devices[0]->KstartHeartBeats (200);

    struct Unit
    {
        const char* family;
        juce::uint64 id;
        juce::String address;
        bool readBack; ///< its proxy reads the unit when it comes online
    };
    for (const auto& unit : { Unit { "binary protocol", binaryID, binaryDevices[0]->KgetAddress(), true },
                              Unit { "text protocol", textID, devices[0]->KgetAddress(), false } })
    {
        SCOPED_TRACE (unit.family);
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return reachedAt (unit.id, unit.address, unit.readBack); }, onlineWaitMs))
            << describe (unit.id) << " for " << unit.address;
    }
    EXPECT_TRUE (everyCommandEnded());

    // The binary unit moves while it is online: the same device follows it, and the unit at
    // its new address takes the console's requests.
    auto* device = discovered (binaryID);
    binaryDevices[0] = makeBinaryDevice (0);
    ASSERT_TRUE (binaryDevices[0]->KisRunning());
    binaryDevices[0]->KstartHeartBeats (net().binaryProtocolInfoPort, 200);
    const auto movedTo = binaryDevices[0]->KgetAddress();
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return reachedAt (binaryID, movedTo); }, onlineWaitMs))
        << describe (binaryID) << " for " << movedTo;
    EXPECT_EQ (device, discovered (binaryID));
    ASSERT_TRUE (device->KgetProxy()->KprocessRemoteCommand (KBaseProxy::kQueuedMode, 8, {}));
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! binaryDevices[0]->KgetRequests().empty(); }, onlineWaitMs));
    EXPECT_TRUE (everyCommandEnded());

    // The next start looks for them where they are now.
    KConsoleStartUp::KstopCore();
    const auto listed = known.loadFileAsString();
    EXPECT_TRUE (listed.contains ("IP=\"" + movedTo + "\"")) << listed;
    EXPECT_TRUE (listed.contains ("IP=\"" + devices[0]->KgetAddress() + "\"")) << listed;
}

// A parameter's round trip: a value written through its DSP proxy reaches the unit, and a
// change made on the unit comes back to the proxy.
TEST_F (GoingOnlineTest, AWrittenValueReachesTheUnitAndTheUnitsChangeComesBack)
{
    ASSERT_TRUE (startAndHearEveryDevice()) << log.KgetText();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return everyBinaryValueRead(); }, onlineWaitMs)) << log.KgetText();

    const auto id = binaryIDs[0];
    const auto& v = binaryValues[1];
    auto& unit = *binaryDevices[0];
    auto* proxy = binaryValueProxy (id, v.index);
    ASSERT_NE (nullptr, proxy);

    // The write ends, after the unit has the value, with the proxy's change message; a value
    // the unit reports before that loses to the user's value still on its way. So only the
    // write's message may count: the reads of going online have ended, and a change message
    // of theirs still on its way is delivered before the count starts.
    EXPECT_TRUE (everyCommandEnded());
    ChangeCounter counter (*proxy);
    proxy->dispatchPendingMessages();
    counter.changes = 0;

    EXPECT_TRUE (proxy->KupdateNetwork (juce::var (77), false));
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return valueOnUnit (unit, v.index) == 77; }, onlineWaitMs)) << log.KgetText();
    EXPECT_EQ (v.onUnit, valueOnUnit (*binaryDevices[1], v.index)); // the other unit keeps its own
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return counter.changes > 0; }, onlineWaitMs));

    // Changed on the unit, which tells the console so.
    unit.KsetDSPValue ({ 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, v.parameter }, 99);
    ASSERT_TRUE (unit.KsendDatagram (net().binaryProtocolInfoPort, unit.KvaluesChangedFrame (consoleMAC())));
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return (int) proxy->KgetCachedValueData() == 99; }, onlineWaitMs)) << log.KgetText();


    EXPECT_TRUE (everyCommandEnded());
    KConsoleStartUp::KstopCore();
    EXPECT_EQ (nullptr, KNetworkTimerManager::KfindInstance());
}

// The same round trip on a text-protocol unit: the written value reaches the unit and stays
// in the proxy, and a change made on the unit comes back with the console's next read.
TEST_F (GoingOnlineTest, AWrittenTextValueReachesTheUnitAndTheUnitsChangeComesBack)
{
    ASSERT_TRUE (startAndHearEveryDevice()) << log.KgetText();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return everyTextValueRead(); }, onlineWaitMs)) << log.KgetText();

    auto& unit = *devices[0];
    const auto& v = textValues[1];
    auto* proxy = KTest::KfindTargetProxy (onlineIDOf (unit.KgetIdentity().mac), v.target);
    ASSERT_NE (nullptr, proxy);

    // The write ends with the proxy's change message, after the unit has the value.
    ChangeCounter counter (*proxy);
    EXPECT_TRUE (proxy->KupdateNetwork (juce::var (3), false));
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return unit.KgetValue (v.target) == "3"; }, onlineWaitMs)) << log.KgetText();
    EXPECT_EQ (v.onUnit, devices[1]->KgetValue (v.target)); // the other unit keeps its own
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return counter.changes > 0; }, onlineWaitMs));
    EXPECT_EQ ("3", proxy->KgetCachedValueData().toString());

    // Changed on the unit. For a moment after a write the proxy takes no value from the unit,
    // which may still report the old one, and the change message counted above may have been
    // an earlier one: the console reads until the unit's value is back, as its periodic read
    // does.
    unit.KsetValue (v.target, "9");
    auto nextRead = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&]
    {
        if (proxy->KgetCachedValueData().toString() == "9")
            return true;
        if (juce::Time::getMillisecondCounter() >= nextRead)
        {
            EXPECT_TRUE (proxy->KreadProxyDSPValueFromNetwork());
            nextRead = juce::Time::getMillisecondCounter() + 100;
        }
        return false;
    }, onlineWaitMs)) << log.KgetText();

    EXPECT_TRUE (everyCommandEnded());
    KConsoleStartUp::KstopCore();
    EXPECT_EQ (nullptr, KNetworkTimerManager::KfindInstance());
}

// A text-protocol parameter subscribed on its unit gets the unit's updates, and the last
// holder's release cancels the subscription there.
TEST_F (GoingOnlineTest, ASubscribedTextParameterGetsTheUnitsUpdatesUntilItIsReleased)
{
    using Text = KTest::KPembraDeviceSimulator;
    ASSERT_TRUE (startAndHearEveryDevice()) << log.KgetText();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return everyTextValueRead(); }, onlineWaitMs)) << log.KgetText();

    auto& unit = *devices[0];
    const auto* target = textMeterTarget;
    auto* proxy = textMeterProxy (onlineIDOf (unit.KgetIdentity().mac));
    ASSERT_NE (nullptr, proxy);
    const auto requestsOf = [&unit] (const char* word)
    {
        int count = 0;
        for (const auto& request : unit.KgetUpdatePortRequests())
            count += Text::KcommandWordOf (request) == word ? 1 : 0;
        return count;
    };

    // The unit pushes its queued update once the subscription reached it.
    proxy->KaddReference();
    unit.KqueueUpdate (Text::KbuildFrame ("Update", { { target, "7" } }, false));
    proxy->KsetSubscription (true);
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return requestsOf ("Subscribe") == 1; }, onlineWaitMs)) << log.KgetText();
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return proxy->KgetCachedValueData().toString() == "7"; }, onlineWaitMs))
        << log.KgetText();

    proxy->KsetSubscription (false);
    proxy->KremoveReference();
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return requestsOf ("Unsubscribe") == 1; }, onlineWaitMs)) << log.KgetText();
    // The unit notes a request before it acts on it.
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return unit.KgetSubscriptions().empty(); }, onlineWaitMs));

    EXPECT_TRUE (everyCommandEnded());
    KConsoleStartUp::KstopCore();
    EXPECT_EQ (nullptr, KNetworkTimerManager::KfindInstance());
}

// A unit that refuses to tell its information is still reached where its heartbeat and its
// keep-alive said: its record never keeps port 0, and a meter subscribed before its update
// connection opens goes with the list the connection sends, one subscribed after on it.
TEST_F (GoingOnlineTest, ASubscriptionReachesAUnitWhoseInformationCouldNotBeRead)
{
    using Text = KTest::KPembraDeviceSimulator;

    /** Holds the unit's keep-alive replies, which name its update port, while closed. */
    struct KeepAliveGate
    {
        void pass (const std::string& request)
        {
            if (Text::KcommandWordOf (request) != "KeepAlive")
                return;
            std::unique_lock<std::mutex> lock (mutex);
            seen = true;
            opened.wait_for (lock, std::chrono::milliseconds (onlineWaitMs), [this] { return ! closed; });
        }
        void open()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                closed = false;
            }
            opened.notify_all();
        }
        bool wasSeen()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return seen;
        }

        std::mutex mutex;
        std::condition_variable opened;
        bool closed = true, seen = false;
    };

    struct Case
    {
        const char* what;
        bool beforeTheUpdateConnection;
    };
    const Case cases[] = {
        { "subscribed before the update connection opens", true },
        { "subscribed once it is open", false },
    };

    // A reply held back is waited for as long as the test may hold it.
    net().keepAliveReplyWaitMs = onlineWaitMs;
    ASSERT_TRUE (startConsole()) << log.KgetText();
    std::vector<std::unique_ptr<Text>> units;
    std::vector<juce::uint64> ids;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Text::Identity identity;
        identity.mac = "00-1D-C1-00-00-9" + juce::String (units.size() + 1);
        identity.model = "T2";
        identity.name = "Uninformed unit " + juce::String (units.size() + 1);
        units.push_back (std::make_unique<Text> ("127.0.0.1", net().textProtocolDiscoveryPort, identity));
        auto& unit = *units.back();
        ASSERT_TRUE (unit.KisRunning());
        const auto id = onlineIDOf (identity.mac);
        ids.push_back (id);

        // The information request's first target is the console's MAC: refused, it is answered "Error".
        unit.KsetRefusedTargets ({ "/Int/SrcMac" });
        const auto gate = std::make_shared<KeepAliveGate>();
        const struct Opener
        {
            KeepAliveGate& gate;
            ~Opener() { gate.open(); }
        } opener { *gate };
        if (c.beforeTheUpdateConnection)
            unit.KsetRequestObserver ([gate] (const std::string& request) { gate->pass (request); });
        ASSERT_TRUE (unit.KsendHeartBeat());

        const auto record = [id]() -> const KPembraDeviceID*
        {
            auto* manager = KPembraDeviceProxyManager::KgetInstance();
            return dynamic_cast<const KPembraDeviceID*> (manager != nullptr ? manager->KgetDeviceID (id) : nullptr);
        };
        if (c.beforeTheUpdateConnection)
        {
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return gate->wasSeen() && record() != nullptr; }, onlineWaitMs)) << log.KgetText();
            EXPECT_EQ (0, unit.KgetUpdateConnectionCount());
        }
        else
        {
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return unit.KgetUpdateConnectionCount() == 1 && record() != nullptr; }, onlineWaitMs))
                << log.KgetText();
        }
        EXPECT_EQ ((juce::uint32) unit.KgetIdentity().controlPort, record()->KgetControlPort()) << "named by the heartbeat";

        const auto* target = textMeterTarget;
        auto* proxy = textMeterProxy (id);
        ASSERT_NE (nullptr, proxy);
        proxy->KaddReference();
        unit.KqueueUpdate (Text::KbuildFrame ("Update", { { target, "7" } }, false));
        proxy->KsetSubscription (true);

        if (c.beforeTheUpdateConnection)
        {
            EXPECT_EQ (0, unit.KgetUpdateConnectionCount());
            gate->open();
        }
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return unit.KgetSubscriptions() == std::vector<std::string> { target }; }, onlineWaitMs))
            << log.KgetText();
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return proxy->KgetCachedValueData().toString() == "7"; }, onlineWaitMs))
            << log.KgetText();
        EXPECT_EQ (1, unit.KgetUpdateConnectionCount());
        EXPECT_EQ ((juce::uint32) unit.KgetIdentity().updatePort, record()->KgetUpdatePort()) << "named by the keep-alive";
        const auto messages = log.KgetMessages();
        EXPECT_TRUE (std::none_of (messages.begin(), messages.end(),
                                   [&unit] (const juce::String& line) { return line.endsWith (unit.KgetAddress() + ":0"); }))
            << "nothing goes to port 0\n" << log.KgetText();

        proxy->KsetSubscription (false);
        proxy->KremoveReference();
        EXPECT_TRUE (KTest::KwaitUntil ([&] { return unit.KgetSubscriptions().empty(); }, onlineWaitMs));
    }

    EXPECT_TRUE (everyCommandEnded (ids));
    KConsoleStartUp::KstopCore();
    EXPECT_EQ (nullptr, KNetworkTimerManager::KfindInstance());
}

// A locked unit whose information could not be read at first (it answered "Error", then
// garbled, then dropped the request) is asked again at each later heartbeat that wants its
// information until it tells it: its record then has its name, version and password, and
// it shows its lock. A unit that told its information at once is not asked again while its
// command connection lives, however often its heartbeats want a refresh.
TEST_F (GoingOnlineTest, AUnitWhoseInformationCouldNotBeReadIsAskedAgainUntilItTellsIt)
{
    using Text = KTest::KPembraDeviceSimulator;

    /** The statuses the text-protocol service reported, by device: a heartbeat's comes after
        its information request has ended. */
    struct StatusRecorder : KPembraDeviceServiceListener
    {
        // The manager answers the heartbeat; these answers are left as it gave them.
        void KDeviceHeartBeatReceived (juce::uint64, bool&, bool&, bool&) override {}
        void KDeviceHeartBeatInfoReceived (juce::uint64, const juce::String&, const juce::String&, const juce::String&,
                                           const juce::String&, bool) override {}
        void KDeviceInfoRequestFailed (juce::uint64, const juce::String&, const juce::String&, const juce::String&, bool) override {}
        void KDeviceStatusReceived (juce::uint64 id, juce::int32 status) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            seen.insert ({ id, status });
        }
        void KDeviceLocalProgressUpdate (juce::uint64, bool, bool, const juce::String&, double) override {}
        void KDeviceInfoReceived (juce::uint64, KPembraDeviceID*, bool, bool) override {}
        void KDeviceUDPTestResponseReceived (juce::uint64) override {}
        void KDeviceUpdateReceived (juce::uint64) override {}

        bool KwasSeen (juce::uint64 id, juce::int32 status) const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return seen.count ({ id, status }) != 0;
        }

        mutable std::mutex mutex;
        std::set<std::pair<juce::uint64, juce::int32>> seen;
    } statuses;

    ASSERT_TRUE (startConsole()) << log.KgetText();
    auto& service = KPembraService::KgetInstance();
    service.KaddDeviceServiceListener (&statuses);

    // The manager's clock is the test's: a refresh falls due exactly when the test says.
    const auto clock = std::make_shared<std::atomic<juce::int64>> (0);
    KPembraDeviceProxyManager::KgetInstance()->KsetMillisecondClock ([clock] { return clock->load(); });

    Text::Identity told;
    told.mac = "00-1D-C1-00-00-A1";
    told.model = "T2";
    told.name = "Told unit";
    Text::Identity locked;
    locked.mac = "00-1D-C1-00-00-A2";
    locked.model = "T2";
    locked.name = "Locked unit";
    locked.version = "2.4.0";
    locked.extraInfo = { { "/Dev/Password", "2468" } };
    Text toldUnit ("127.0.0.1", net().textProtocolDiscoveryPort, told);
    Text lockedUnit ("127.0.0.1", net().textProtocolDiscoveryPort, locked);
    ASSERT_TRUE (toldUnit.KisRunning() && lockedUnit.KisRunning());
    lockedUnit.KqueueDeviceInfoAnswers ({ Text::KbuildFrame ("Error", { { "/Int/Error", "2" } }, false), "\x1bOk <1/Dev/Name:a\r", "" });

    const auto toldID = onlineIDOf (told.mac);
    const auto lockedID = onlineIDOf (locked.mac);
    const auto devInfoRequests = [] (const Text& unit)
    {
        const auto requests = unit.KgetRequests();
        return (int) std::count_if (requests.begin(), requests.end(), [] (const std::string& r) { return Text::KcommandWordOf (r) == "DevInfo"; });
    };
    const auto record = [lockedID]() -> const KPembraDeviceID*
    {
        return dynamic_cast<const KPembraDeviceID*> (KPembraDeviceProxyManager::KgetInstance()->KgetDeviceID (lockedID));
    };
    const auto showsLock = [lockedID]
    {
        auto* device = discovered (lockedID);
        auto* family = device != nullptr ? dynamic_cast<KCalvoriaDeviceProxy*> (device->KgetProxy()) : nullptr;
        return family != nullptr && family->KisDevicePasswordSet();
    };

    // The manager refreshes a unit's information at its first heartbeat after the one that
    // made its proxy, then when more than 10000 ms have passed.
    struct Beat
    {
        const char* what;
        juce::int64 at;
        int toldRequests, lockedRequests;
        bool lockedDropsItsConnection, lockedTold;
    };
    const Beat beats[] = {
        { "first heartbeat: both are asked; \"Error\"", 1000, 1, 1, false, false },
        { "first refresh: only the unit that told nothing is asked; garbled", 1200, 1, 2, false, false },
        { "too soon for a refresh: nobody is asked", 1400, 1, 2, false, false },
        { "next refresh: the request is dropped with the connection", 11401, 1, 3, true, false },
        { "next refresh: it tells its information", 21402, 1, 4, false, true },
        { "the next refresh asks neither", 31403, 1, 4, false, true },
    };
    juce::int32 status = 0;
    for (const auto& beat : beats)
    {
        SCOPED_TRACE (beat.what);
        clock->store (beat.at);
        ++status;
        ASSERT_TRUE (toldUnit.KsendHeartBeat (status) && lockedUnit.KsendHeartBeat (status));
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return statuses.KwasSeen (toldID, status) && statuses.KwasSeen (lockedID, status); },
                                                onlineWaitMs))
            << log.KgetText();
        EXPECT_EQ (beat.toldRequests, devInfoRequests (toldUnit));
        EXPECT_EQ (beat.lockedRequests, devInfoRequests (lockedUnit));

        ASSERT_NE (nullptr, record());
        EXPECT_EQ (beat.lockedTold ? locked.name : juce::String(), record()->KgetDeviceName());
        EXPECT_EQ (beat.lockedTold ? locked.version : juce::String(), record()->KgetVersion());
        EXPECT_EQ (beat.lockedTold ? juce::String ("2468") : juce::String(), record()->KgetPassword());
        if (beat.lockedTold)
        {
            EXPECT_TRUE (KTest::KpumpMessagesUntil (showsLock, onlineWaitMs)) << "the unit shows its lock";
        }
        else
        {
            EXPECT_FALSE (showsLock());
        }

        // The dropped connection leaves the client at a tick that finds it unused (its thread
        // may still be ending a keep-alive), which the test's timer manager does not give:
        // the ticks are given here, on the message thread, as the timer gives them. The next
        // request opens another.
        if (beat.lockedDropsItsConnection)
        {
            const auto client = service.KgetCommandClient();
            ASSERT_TRUE (client);
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] {
                client->KnetworkTimerCallback();
                return ! client->KhasConnection (lockedID, lockedUnit.KgetAddress(), locked.controlPort);
            }, onlineWaitMs));
            EXPECT_TRUE (client->KhasConnection (toldID, toldUnit.KgetAddress(), told.controlPort)) << "held while it answers";
        }
    }

    EXPECT_TRUE (everyCommandEnded ({ toldID, lockedID }));
    service.KremoveDeviceServiceListener (&statuses);
    KConsoleStartUp::KstopCore();
    EXPECT_EQ (nullptr, KNetworkTimerManager::KfindInstance());
}
