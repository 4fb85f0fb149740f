#pragma once

// What the files of the console component share: timer periods, text and message rows, the
// command table, the dialogs the commands open, the release of the USB firmware device and the
// making of project devices from found ones. Only those files include it.

#include "app/KQoConsole.h"
#include "definitions/KDeviceModelDefinition.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KFirmwareImage.h"
#include "net/KSerialPortInputStream.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "ui/dialogs/KAsyncUserSelectionDialog.h"
#include "ui/dialogs/KConsoleDeviceUSBUpgradeDialog.h"

#include "app/KBaseTitleBarPanel.h"
#include "app/KConsoleSetupDialogs.h"
#include "app/KConsoleStartUpDialog.h"
#include "app/KProjectEditorPanel.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "dsp/KControlDSPData.h"
#include "dsp/KProcessorPresetManager.h"
#include "foundation/KDeviceLinkTable.h"
#include "foundation/KEditionLookups.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSettingsFile.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KXmlEnvelope.h"
#include "foundation/KXmlNames.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KDanteDevice.h"
#include "devices/KPembraBaseDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KDantePhysicalDevice.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "model/cards/KCardConnectivityComponent.h"
#include "model/io/KIO.h"
#include "project/KSchematicContainer.h"
#include "proxies/KDanteDeviceProxy.h"
#include "model/io/KConnectivityComponent.h"
#include "model/KObjectFactory.h"
#include "ui/editors/KObjectPropertyDisplay.h"
#include "project/KProjectPresetContainer.h"
#include "model/modules/KModuleParamCopyBuffer.h"
#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"
#include "project/KProjectContainer.h"
#include "proxies/KCalvoriaDeviceProxyManager.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KDanteDeviceProxyManager.h"
#include "proxies/KGallentaDeviceProxyManager.h"
#include "proxies/KPembraDeviceProxyManager.h"
#include "proxies/KProxyProcessorPool.h"
#include "proxies/KVarlinkDeviceProxyManager.h"
#include "services/KDeviceServices.h"
#include "startup/KCoreStartUp.h"
#include "thirdparty/KLuaDeviceDriverManager.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/dialogs/KAboutDialog.h"
#include "ui/editors/KProjectEditor.h"
#include "ui/dialogs/KConsole3rdPartyControlManagerDialog.h"
#include "export/KMSExcel3rdPartyDocWriter.h"
#include "ui/dialogs/KConsoleBOMDialog.h"
#include "ui/dialogs/KConsoleDocumentDataDialog.h"
#include "ui/dialogs/KConsoleProjectPrintDialog.h"
#include "ui/dialogs/KConsolePreferenceDialog.h"
#include "ui/dialogs/KConsoleProjectPasswordDialog.h"
#include "ui/dialogs/KConsolePresetManagerDialog.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KMouseMoveEventFilter.h"

#include <utility>

namespace KQoConsoleParts
{
    // Timer periods of the start-up and quit state machine.
    inline constexpr int kStartUpTimerMs = 50;
    inline constexpr int kStageTwoTimerMs = 100;
    inline constexpr int kAfterDialogTimerMs = 10;

    inline constexpr int kConsoleWidth = 800;
    inline constexpr int kConsoleHeight = 600;
    inline constexpr int kTooltipDelayMs = 700;

    // How long the console waits for a processor to let go of the USB firmware proxy.
    inline constexpr int kUSBProxyCommandEndWaitMs = 5000;

    /** Deletes the USB firmware device and its proxy once the processor that ran the proxy's
        last command has let go of it: that processor ends on its own thread, and the proxy
        deleted before it has let go would be used after it is freed. */
    inline void consoleReleaseUSBProxy (std::unique_ptr<KCalvoriaPhysicalDevice>& device, std::unique_ptr<KCalvoriaDeviceProxy>& proxy)
    {
        device.reset();
        if (proxy != nullptr && ! proxy->KwaitForCommandsToEnd (kUSBProxyCommandEndWaitMs))
            KUtility::KwriteLogText (K_LOG_ERROR, "Console->KreleaseUSBDevice: A command still runs on the USB device after the wait");
        proxy.reset();
    }
    inline constexpr float kLabelFontHeight = 30.0f;
    inline constexpr juce::uint32 kConsoleBackground = 0xffd3d3d3;
    inline constexpr juce::uint32 kCanvasBackground = 0xffcbcbcb; // once stage two made the canvas images

    // Tests run the console without an application object, and show no version then.
    inline juce::String applicationVersion()
    {
        if (auto* application = juce::JUCEApplication::getInstance())
            return application->getApplicationVersion();
        return {};
    }

    // Message text rows.
    inline constexpr int kMessageChooseOpenFile = 0;
    inline constexpr int kMessageInvalidProjectFile = 2;
    inline constexpr int kMessageNoProjectToSave = 4;
    inline constexpr int kMessageChooseSaveFile = 5;
    inline constexpr int kMessageSaveFailed = 6;
    inline constexpr int kMessageSaveProject = 16;
    inline constexpr int kMessageInvalidPassword = 47;
    inline constexpr int kMessageForeignApplication = 78;
    inline constexpr int kMessageFormerApplication = 79;
    inline constexpr int kMessageProjectAlreadyOpen = 111;
    inline constexpr int kMessageEnterPassword = 130;
    inline constexpr int kMessageOtherEdition = 240;
    inline constexpr int kMessageStarting = 20;
    inline constexpr int kMessageShuttingDown = 21;
    inline constexpr int kMessageAbortNoInterface = 24;
    inline constexpr int kMessageProjectOnline = 167;
    inline constexpr int kMessageOfflineQuestion = 230;
    inline constexpr int kMessageDevicesLeftOut = 516;

    inline constexpr int kMessageSaveBeforeExport = 10;

    // Interface text rows.
    inline constexpr int kTextProjectView = 1;
    inline constexpr int kTextOpenProjectTitle = 9;
    inline constexpr int kTextProjectInformationTitle = 105;
    inline constexpr int kTextAboutTitle = 204;
    inline constexpr int kTextPreferencesTitle = 236;
    inline constexpr int kTextPresetManagerTitle = 237;
    inline constexpr int kTextPasswordTitle = 440;
    inline constexpr int kTextThirdPartyTitle = 545;
    inline constexpr int kTextBillOfMaterialTitle = 554;
    inline constexpr int kTextPrintTitle = 594;

    // Status text rows.
    inline constexpr int kStatusProjectViewTip = 170;
    inline constexpr int kTextNewProjectTitle = 8;
    inline constexpr int kTextEnterPasswordTitle = 223;
    inline constexpr int kTextStartUpTitle = 524;
    inline constexpr int kTextStartUpSuffix = 525;

    inline constexpr int kProjectObjectID = 130001;
    inline constexpr int kProjectEditorObjectID = 220000;
    inline constexpr int kDanteDeviceObjectID = 701002;
    inline constexpr const char* kProjectFilePattern = "*.pjxml";
    inline constexpr const char* kUnknownVersionSuffix = "UnknownVersion";
    // Editions whose files every build opens.
    inline constexpr int kEditionNone = 0;
    inline constexpr int kEditionShared = 7;

    // This build's edition names no header picture or title of its own.
    inline constexpr const char* kDefaultStartUpPicture = "StartUpHeader_png";

    inline constexpr int kExitTimerMs = 50;

    // Result identifiers of the USB chain's model and serial-port selections.
    inline constexpr int kModelSelectionID = 11;
    inline constexpr int kPortSelectionID = 12;

    // The project-view button and its colours in and out of the project view.
    inline constexpr juce::uint32 kButtonOnColour = 0xff808080;
    inline constexpr juce::uint32 kButtonOffColour = 0xffd3d3d3;
    inline constexpr juce::uint32 kButtonOffTextColour = 0xff555555;
    inline const juce::Rectangle<int> kButtonSlot { 81, 1, 80, 22 }; // x counted from the right edge

    /** One row of the command table. */
    struct KCommandRow
    {
        juce::CommandID id;
        const char* shortName;
        const char* description;
        const char* category;
    };

    inline const KCommandRow kCommandTable[] = {
        { 0x2000, "Create New Project File", "Create a project", "File" },
        { 0x2001, "Open Project File", "Open a Project", "File" },
        { 0x2002, "Open Recent Project File", "Open a Recent Project", "File" },
        { 0x2003, "Open Recent Project File", "Open a Recent Project", "File" },
        { 0x2004, "Open Recent Project File", "Open a Recent Project", "File" },
        { 0x2005, "Open Recent Project File", "Open a Recent Project", "File" },
        { 0x2006, "Open Recent Project File", "Open a Recent Project", "File" },
        { 0x2007, "Open Recent Project File", "Open a Recent Project", "File" },
        { 0x2008, "Open Recent Project File", "Open a Recent Project", "File" },
        { 0x2009, "Open Recent Project File", "Open a Recent Project", "File" },
        { 0x2010, "Open Recent Project File", "Open a Recent Project", "File" },
        { 0x2011, "Open Recent Project File", "Open a Recent Project", "File" },
        { 0x2012, "Save Project File", "Save a project", "File" },
        { 0x2013, "Save Project File As", "Save a Project as..", "File" },
        { 0x2014, "Close Project File", "Close a Project", "File" },
        { 0x2016, "Exit Application", "Exit", "File" },
        { 0x2017, "System Preferences", "Preferences ...", "Settings" },
        { 0x2020, "Set Project Info", "Set Project Information ...", "Project" },
        { 0x2021, "Project Password", "Project Password ...", "Project" },
        { 0x2022, "Manage Project Presets", "Manage Project Presets ...", "Project" },
        { 0x2023, "Manage Project 3rd Party Control Elements", "Manage Project 3rd Party Control Elements ...", "Project" },
        { 0x2024, "Print Project", "Print Project", "Project" },
        { 0x2025, "Print Bill Of Material", "Print Bill Of Material", "Project" },
        { 0x2026, "Backup Project to Site Manager", "Backup Project to Site Manager ...", "Project" },
        { 0x2030, "Calvoria USB firmware recovery", "Calvoria USB firmware recovery", "Device Management" },
        { 0x2031, "Calvoria USB firmware diagnostic", "Calvoria USB firmware diagnostic", "Device Management" },
        { 0x2045, "Network View", "Network View", "View" },
        { 0x2047, "Project View", "Project View", "View" },
        { 0x2070, "About", "About", "Abort" },
        { 0x2080, "Help", "Help", "Help" },
    };

    inline const KCommandRow* findCommand (juce::CommandID id)
    {
        for (const auto& row : kCommandTable)
            if (row.id == id)
                return &row;
        return nullptr;
    }

    /** The position of a recent-project command in the recent list; -1 for another command.
        The identifiers skip 0x200A to 0x200F. */
    inline int recentIndex (juce::CommandID id)
    {
        if (id >= 0x2002 && id <= 0x2009)
            return id - 0x2002;
        if (id == 0x2010 || id == 0x2011)
            return 8 + (id - 0x2010);
        return -1;
    }

    /** How a command launches its dialog. */
    struct KDialogLaunch
    {
        juce::CommandID command;
        KQoConsole::KCommandDialog dialog;
        int titleRow;
        int callbackID;
        bool needsProject;
    };

    inline const KDialogLaunch kDialogLaunches[] = {
        { 0x2017, KQoConsole::KCommandDialog::preferences, kTextPreferencesTitle, 4, false },
        { 0x2020, KQoConsole::KCommandDialog::projectInformation, kTextProjectInformationTitle, 6, true },
        { 0x2021, KQoConsole::KCommandDialog::projectPassword, kTextPasswordTitle, 7, true },
        { 0x2022, KQoConsole::KCommandDialog::presetManager, kTextPresetManagerTitle, 5, true },
        { 0x2023, KQoConsole::KCommandDialog::thirdPartyManager, kTextThirdPartyTitle, 8, true },
        { 0x2024, KQoConsole::KCommandDialog::projectPrint, kTextPrintTitle, 10, true },
        { 0x2025, KQoConsole::KCommandDialog::billOfMaterial, kTextBillOfMaterialTitle, 9, true },
        { 0x2070, KQoConsole::KCommandDialog::about, kTextAboutTitle, 0, false },
    };

    inline const KDialogLaunch* findDialogLaunch (juce::CommandID id)
    {
        for (const auto& launch : kDialogLaunches)
            if (launch.command == id)
                return &launch;
        return nullptr;
    }

    inline const KDialogLaunch* findDialogLaunch (KQoConsole::KCommandDialog dialog)
    {
        for (const auto& launch : kDialogLaunches)
            if (launch.dialog == dialog)
                return &launch;
        return nullptr;
    }

    inline KQoConsole::KHelpLauncher& helpLauncher()
    {
        static KQoConsole::KHelpLauncher launcher;
        return launcher;
    }

    inline std::function<void()>& quitRequestHandler()
    {
        static std::function<void()> handler;
        return handler;
    }

    inline std::unique_ptr<juce::Label> makeCoverLabel (const juce::String& name, const juce::String& text)
    {
        auto label = std::make_unique<juce::Label> (name, text);
        label->setFont (juce::Font (kLabelFontHeight, juce::Font::plain));
        label->setJustificationType (juce::Justification::centred);
        return label;
    }

    // Devices made from found devices stand in a row.
    inline constexpr int kFirstDeviceX = 100;
    inline constexpr int kDeviceStepX = 150;
    inline constexpr int kDeviceRowY = 50;

    inline constexpr int kNoCard = 9999999;
    inline constexpr int kMaxDanteChannels = 128;

    /** A processor takes the cards its found device reports. Where its model limits the
        analog channels, cards beyond the limit stay as found (they are what the device holds)
        and a line naming the device and the limit goes to the report. */
    inline void takePembraHardware (KPembraDSPPhysicalDevice& found, const KPembraDeviceDefinition& definition, KBaseObject& made,
                             juce::String& report)
    {
        if (auto* cards = dynamic_cast<KCardConnectivityComponent*> (&made))
        {
            if (definition.KisIOCardConfigurable())
            {
                const int slots = juce::jlimit (0, (int) KPembraDeviceID::kNumCardSlots, definition.KgetIOCardMax());
                for (int slot = 0; slot < slots; ++slot)
                {
                    const auto card = found.KgetSlotCard (slot);
                    // 0: the device reported nothing for the slot.
                    if (card != kNoCard && card != 0)
                        cards->KsetSlotIOBoard (slot, card);
                }
            }
            if (definition.KisDanteOptionAvailable())
            {
                const auto card = found.KgetDanteCard();
                if (card != kNoCard && card != 0)
                    cards->KsetDanteOptionCard (card);
            }
            juce::String problem;
            if ((definition.KgetMaxAnalogIn() != 0 || definition.KgetMaxAnalogOut() != 0) && ! cards->KcheckAnalogLimits (problem))
            {
                KUtility::KwriteLogText (K_LOG_WARNING, "Console->knewProject: " + found.KgetDeviceName() + ": " + problem);
                report << found.KgetDeviceName() << ": " << problem << "\n";
            }
        }
    }

    /** A processor's schematic runs at the found device's sampling setting. */
    inline void takeSchematicSetting (KPhysicalDevice& found, KBaseObject& made)
    {
        auto* processor = dynamic_cast<KPembraDSPPhysicalDevice*> (&found);
        auto* device = dynamic_cast<KPembraDSPDevice*> (&made);
        if (processor == nullptr || device == nullptr)
            return;
        for (int i = 0; i < device->KgetNumChildren(); ++i)
            if (auto* schematic = dynamic_cast<KSchematicContainer*> (device->KgetChild (i)))
            {
                schematic->KsetDeviceSchematicSetting (processor->KgetPembraDeviceIDField());
                return;
            }
    }

    /** A Dante device takes the found device's channel counts and channel names. */
    inline void takeDanteChannels (KPhysicalDevice& found, KDanteDevice& device)
    {
        device.KsetDanteChannelConfig (found.KgetDanteInterfaceCount(), (juce::uint32) found.KgetDanteInputCount(),
                                       (juce::uint32) found.KgetDanteOutputCount());

        auto* proxy = dynamic_cast<KDanteDeviceProxy*> (found.KgetProxy());
        if (proxy == nullptr)
            proxy = found.KgetDanteProxy();
        if (proxy == nullptr)
            return;
        for (int i = 0; i < juce::jmin (kMaxDanteChannels, device.KgetNumInputPoints()); ++i)
            if (auto* point = device.KgetInputPoint (i))
                point->KsetPointLabel (proxy->KgetDanteReceiveChannelName (i));
        for (int i = 0; i < juce::jmin (kMaxDanteChannels, device.KgetNumOutputPoints()); ++i)
            if (auto* point = device.KgetOutputPoint (i))
            {
                const auto& name = proxy->KgetDanteTransmitChannelName (i);
                point->KsetPointLabel (name.isNotEmpty() ? name : proxy->KgetDanteTransmitChannelLabel (i));
            }
    }

    /** The project device of a found device's family, named and mapped to it; null, logged,
        for a kind the project has no device for. */
    inline std::unique_ptr<KBaseObject> makeProjectDevice (KPhysicalDevice& found, KProjectContainer& project, juce::String& report)
    {
        std::unique_ptr<KBaseObject> made;
        bool known = false;
        bool valid = false;
        if (dynamic_cast<KCalvoriaPhysicalDevice*> (&found) != nullptr)
        {
            // The Pembra processors derive from the Calvoria kind and take the same road here.
            if (auto* definition = KDefinitionLibraryManager::KgetInstance().KgetDefinitionByName (found.KgetModelName()))
            {
                known = true;
                made.reset (KBaseObject::KcreateObject (definition->KgetID(), &project, nullptr));
                valid = dynamic_cast<KPembraBaseDevice*> (made.get()) != nullptr;
                auto* processor = dynamic_cast<KPembraDSPPhysicalDevice*> (&found);
                auto* pembraDefinition = dynamic_cast<KPembraDeviceDefinition*> (definition);
                if (valid && processor != nullptr && pembraDefinition != nullptr)
                    takePembraHardware (*processor, *pembraDefinition, *made, report);
            }
        }
        if (! known && dynamic_cast<KDantePhysicalDevice*> (&found) != nullptr)
        {
            known = true;
            made.reset (KBaseObject::KcreateObject (kDanteDeviceObjectID, &project, nullptr));
            valid = dynamic_cast<KDanteDevice*> (made.get()) != nullptr;
        }
        if (! known)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "Console->knewProject: Unknown physical device type. Device NOT created!");
            return nullptr;
        }
        if (! valid)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "Console->knewProject: Invalid device created! Add aborted!");
            return nullptr;
        }

        // Made as a drop from the palette makes it, with the IO points of its definition.
        if (auto* connectivity = dynamic_cast<KConnectivityComponent*> (made.get()))
            connectivity->KreConstructIOPointsFromDefinition();
        if (auto* dante = dynamic_cast<KDanteDevice*> (made.get()))
            takeDanteChannels (found, *dante);
        if (auto* named = dynamic_cast<KNamedComponent*> (made.get()))
            named->KsetName (found.KgetDeviceName());
        auto* device = dynamic_cast<KBaseDevice*> (made.get());
        device->KmapPhysicalDevice (found.KgetDeviceID());
        juce::int32 receiveCount = 0, transmitCount = 0;
        device->KupdateDanteIONamesFromPhysicalDevice (receiveCount, transmitCount);
        return made;
    }

    inline KSystemSettings& settings()
    {
        return KUtility::KgetSystemSettings();
    }
}
