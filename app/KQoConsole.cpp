#include "app/KQoConsole.h"
#include "definitions/KDeviceModelDefinition.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KFirmwareImage.h"
#include "net/KSerialPortInputStream.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "ui/dialogs/KAsyncUserSelectionDialog.h"
#include "ui/dialogs/KConsoleDeviceUSBUpgradeDialog.h"

#include "app/KBaseTitleBarPanel.h"
#include "app/KConsoleStartUpDialog.h"
#include "app/KProjectEditorPanel.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "discovery/KPhysicalDeviceManager.h"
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

namespace
{
    // Timer periods of the start-up and quit state machine.
    constexpr int kStartUpTimerMs = 50;
    constexpr int kStageTwoTimerMs = 100;
    constexpr int kAfterDialogTimerMs = 10;

    constexpr int kConsoleWidth = 800;
    constexpr int kConsoleHeight = 600;
    constexpr int kTooltipDelayMs = 700;

    // How long the console waits for a processor to let go of the USB firmware proxy.
    constexpr int kUSBProxyCommandEndWaitMs = 5000;

    /** Deletes the USB firmware device and its proxy once the processor that ran the proxy's
        last command has let go of it: that processor ends on its own thread, and the proxy
        deleted before it has let go would be used after it is freed. */
    void consoleReleaseUSBProxy (std::unique_ptr<KCalvoriaPhysicalDevice>& device, std::unique_ptr<KCalvoriaDeviceProxy>& proxy)
    {
        device.reset();
        if (proxy != nullptr && ! proxy->KwaitForCommandsToEnd (kUSBProxyCommandEndWaitMs))
            KUtility::KwriteLogText (K_LOG_ERROR, "Console->KreleaseUSBDevice: A command still runs on the USB device after the wait");
        proxy.reset();
    }
    constexpr float kLabelFontHeight = 30.0f;
    constexpr juce::uint32 kConsoleBackground = 0xffd3d3d3;
    constexpr juce::uint32 kCanvasBackground = 0xffcbcbcb; // once stage two made the canvas images

    // Tests run the console without an application object, and show no version then.
    juce::String applicationVersion()
    {
        if (auto* application = juce::JUCEApplication::getInstance())
            return application->getApplicationVersion();
        return {};
    }

    // Message text rows.
    constexpr int kMessageChooseOpenFile = 0;
    constexpr int kMessageInvalidProjectFile = 2;
    constexpr int kMessageNoProjectToSave = 4;
    constexpr int kMessageChooseSaveFile = 5;
    constexpr int kMessageSaveFailed = 6;
    constexpr int kMessageSaveProject = 16;
    constexpr int kMessageInvalidPassword = 47;
    constexpr int kMessageForeignApplication = 78;
    constexpr int kMessageFormerApplication = 79;
    constexpr int kMessageProjectAlreadyOpen = 111;
    constexpr int kMessageEnterPassword = 130;
    constexpr int kMessageOtherEdition = 240;
    constexpr int kMessageStarting = 20;
    constexpr int kMessageShuttingDown = 21;
    constexpr int kMessageAbortNoInterface = 24;
    constexpr int kMessageProjectOnline = 167;
    constexpr int kMessageOfflineQuestion = 230;

    constexpr int kMessageSaveBeforeExport = 10;

    // Interface text rows.
    constexpr int kTextProjectView = 1;
    constexpr int kTextOpenProjectTitle = 9;
    constexpr int kTextProjectInformationTitle = 105;
    constexpr int kTextAboutTitle = 204;
    constexpr int kTextPreferencesTitle = 236;
    constexpr int kTextPresetManagerTitle = 237;
    constexpr int kTextPasswordTitle = 440;
    constexpr int kTextThirdPartyTitle = 545;
    constexpr int kTextBillOfMaterialTitle = 554;
    constexpr int kTextPrintTitle = 594;

    // Status text rows.
    constexpr int kStatusProjectViewTip = 170;
    constexpr int kTextNewProjectTitle = 8;
    constexpr int kTextEnterPasswordTitle = 223;
    constexpr int kTextStartUpTitle = 524;
    constexpr int kTextStartUpSuffix = 525;

    constexpr int kProjectObjectID = 130001;
    constexpr int kProjectEditorObjectID = 220000;
    constexpr int kDanteDeviceObjectID = 701002;
    constexpr const char* kProjectFilePattern = "*.pjxml";
    constexpr const char* kUnknownVersionSuffix = "UnknownVersion";
    // Editions whose files every build opens.
    constexpr int kEditionNone = 0;
    constexpr int kEditionShared = 7;

    // This build's edition names no header picture or title of its own.
    constexpr const char* kDefaultStartUpPicture = "StartUpHeader_png";

    constexpr int kExitTimerMs = 50;

    // Result identifiers of the USB chain's model and serial-port selections.
    constexpr int kModelSelectionID = 11;
    constexpr int kPortSelectionID = 12;

    // The project-view button and its colours in and out of the project view.
    constexpr juce::uint32 kButtonOnColour = 0xff808080;
    constexpr juce::uint32 kButtonOffColour = 0xffd3d3d3;
    constexpr juce::uint32 kButtonOffTextColour = 0xff555555;
    const juce::Rectangle<int> kButtonSlot { 81, 1, 80, 22 }; // x counted from the right edge

    /** One row of the command table. */
    struct KCommandRow
    {
        juce::CommandID id;
        const char* shortName;
        const char* description;
        const char* category;
    };

    const KCommandRow kCommandTable[] = {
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

    const KCommandRow* findCommand (juce::CommandID id)
    {
        for (const auto& row : kCommandTable)
            if (row.id == id)
                return &row;
        return nullptr;
    }

    /** The position of a recent-project command in the recent list; -1 for another command.
        The identifiers skip 0x200A to 0x200F. */
    int recentIndex (juce::CommandID id)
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

    const KDialogLaunch kDialogLaunches[] = {
        { 0x2017, KQoConsole::KCommandDialog::preferences, kTextPreferencesTitle, 4, false },
        { 0x2020, KQoConsole::KCommandDialog::projectInformation, kTextProjectInformationTitle, 6, true },
        { 0x2021, KQoConsole::KCommandDialog::projectPassword, kTextPasswordTitle, 7, true },
        { 0x2022, KQoConsole::KCommandDialog::presetManager, kTextPresetManagerTitle, 5, true },
        { 0x2023, KQoConsole::KCommandDialog::thirdPartyManager, kTextThirdPartyTitle, 8, true },
        { 0x2024, KQoConsole::KCommandDialog::projectPrint, kTextPrintTitle, 10, true },
        { 0x2025, KQoConsole::KCommandDialog::billOfMaterial, kTextBillOfMaterialTitle, 9, true },
        { 0x2070, KQoConsole::KCommandDialog::about, kTextAboutTitle, 0, false },
    };

    const KDialogLaunch* findDialogLaunch (juce::CommandID id)
    {
        for (const auto& launch : kDialogLaunches)
            if (launch.command == id)
                return &launch;
        return nullptr;
    }

    const KDialogLaunch* findDialogLaunch (KQoConsole::KCommandDialog dialog)
    {
        for (const auto& launch : kDialogLaunches)
            if (launch.dialog == dialog)
                return &launch;
        return nullptr;
    }

    KQoConsole::KHelpLauncher& helpLauncher()
    {
        static KQoConsole::KHelpLauncher launcher;
        return launcher;
    }

    std::function<void()>& quitRequestHandler()
    {
        static std::function<void()> handler;
        return handler;
    }

    std::unique_ptr<juce::Label> makeCoverLabel (const juce::String& name, const juce::String& text)
    {
        auto label = std::make_unique<juce::Label> (name, text);
        label->setFont (juce::Font (kLabelFontHeight, juce::Font::plain));
        label->setJustificationType (juce::Justification::centred);
        return label;
    }

    // Devices made from found devices stand in a row.
    constexpr int kFirstDeviceX = 100;
    constexpr int kDeviceStepX = 150;
    constexpr int kDeviceRowY = 50;

    constexpr int kNoCard = 9999999;
    constexpr int kMaxDanteChannels = 128;

    /** A processor takes the cards its found device reports. Where its model limits the
        analog channels, cards beyond the limit stay as found (they are what the device holds)
        and a line naming the device and the limit goes to the report. */
    void takePembraHardware (KPembraDSPPhysicalDevice& found, const KPembraDeviceDefinition& definition, KBaseObject& made,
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
    void takeSchematicSetting (KPhysicalDevice& found, KBaseObject& made)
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
    void takeDanteChannels (KPhysicalDevice& found, KDanteDevice& device)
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
    std::unique_ptr<KBaseObject> makeProjectDevice (KPhysicalDevice& found, KProjectContainer& project, juce::String& report)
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

    KSystemSettings& settings()
    {
        return KUtility::KgetSystemSettings();
    }
}

KQoConsole::KQoConsole()
{
    const auto& options = KConsoleStartUp::KgetConsoleOptions();
    KConsoleStartUp::KprepareCore();
    KConsoleStartUp::KprepareFoldersAndSettings (options);

    KUtility::KwriteLog (K_LOG_INFO, "Console->Console: Starting Pembra System");
    KDeviceLinkTable::KgetInstance()->KloadDeviceLinksXML();

    if (auto* lookAndFeel = dynamic_cast<juce::LookAndFeel*> (settings().lookAndFeel.get()))
    {
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            desktop.getComponent (i)->sendLookAndFeelChange();
    }

    startUpLabel = makeCoverLabel ("Startup", KUtility::KgetLocalizedMessageText (kMessageStarting));
    addAndMakeVisible (*startUpLabel);

    setSize (kConsoleWidth, kConsoleHeight);
    tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, kTooltipDelayMs);

    viewMode = kViewNetwork;
    timerEvent = kTimerStageOne;
    startTimer (kStartUpTimerMs);
    pendingProjectPath = {};

    // The dialogs on hand; the others' commands stay disabled until theirs are installed.
    ksetDialogPreparer (KCommandDialog::projectInformation, [] (KProjectContainer* open) -> juce::Component* {
        auto* dialog = KConsoleDocumentDataDialog::KgetInstance();
        dialog->KactivateDialog (open, open);
        return dialog;
    });
    ksetDialogPreparer (KCommandDialog::presetManager, [] (KProjectContainer* open) -> juce::Component* {
        auto* dialog = KConsolePresetManagerDialog::KgetInstance();
        if (auto* presets = open->KgetProjectPresetContainer())
            dialog->KactivateDialog (open, presets);
        return dialog;
    });
    ksetDialogPreparer (KCommandDialog::projectPassword, [] (KProjectContainer* open) -> juce::Component* {
        auto* dialog = KConsoleProjectPasswordDialog::KgetInstance();
        dialog->KactivateDialog (open);
        return dialog;
    });
    ksetDialogPreparer (KCommandDialog::thirdPartyManager, [] (KProjectContainer* open) -> juce::Component* {
        auto* dialog = KConsole3rdPartyControlManagerDialog::KgetInstance();
        dialog->KgetScreen().KsetWriterFactory ([] { return std::make_unique<KMSExcel3rdPartyDocWriter>(); });
        KConsole3rdPartyControlManagerScreen::KsetProject (open);
        return dialog;
    });
    ksetDialogPreparer (KCommandDialog::projectPrint, [] (KProjectContainer* open) -> juce::Component* {
        auto* dialog = KConsoleProjectPrintDialog::KgetInstance();
        KConsoleProjectPrintScreen::KactivateScreen (open);
        return dialog;
    });
    ksetDialogPreparer (KCommandDialog::billOfMaterial, [] (KProjectContainer* open) -> juce::Component* {
        auto* dialog = KConsoleBOMDialog::KgetInstance();
        dialog->KactivateDialog (open);
        return dialog;
    });
    ksetDialogPreparer (KCommandDialog::about, [] (KProjectContainer*) -> juce::Component* {
        return KAboutDialog::KgetInstance();
    });
    ksetDialogPreparer (KCommandDialog::preferences, [] (KProjectContainer*) -> juce::Component* {
        auto* dialog = KConsolePreferenceDialog::KgetInstance();
        dialog->KprepareToShow();
        return dialog;
    });
}

KQoConsole::~KQoConsole()
{
    stopTimer();
    // A dialog still open must not answer a console that is gone.
    KUtility::KunregisterModalDialog (this);

    // The button lives in the window's menu bar, which outlives the console.
    if (projectViewButton != nullptr)
    {
        if (auto* parent = projectViewButton->getParentComponent())
            parent->removeChildComponent (projectViewButton.get());
        projectViewButton.reset();
    }

    // Services first: their threads call into the managers deleted below.
    if (! settings().noNetworkInterface)
        KDeviceServices::KstopDeviceServices();

    if (networkViewPanel != nullptr)
    {
        networkViewPanel->KremoveListener (this);
        removeChildComponent (networkViewPanel.get());
        networkViewPanel.reset();
    }

    if (auto* panel = KComponentSelectionPanel::KfindInstance())
    {
        panel->KsaveTreeStates();
        panel->KremoveResizeListener (this);
        removeChildComponent (panel);
    }
    if (auto* panel = KObjectPropertyPanel::KfindInstance())
    {
        panel->KremoveResizeListener (this);
        removeChildComponent (panel);
    }
    KComponentSelectionPanel::KdeleteInstance();
    KObjectPropertyPanel::KdeleteInstance();
    componentSelectionPanel = nullptr;
    objectPropertyPanel = nullptr;

    // The managers the services made, also those an offline run made on first use. The pool
    // goes after the proxies: their owners have waited for the commands queued on them.
    consoleReleaseUSBProxy (usbDevice, usbProxy);
    KPhysicalDeviceManager::KdeleteInstance();
    KVarlinkDeviceProxyManager::KdeleteInstance();
    KDanteDeviceProxyManager::KdeleteInstance();
    KCalvoriaDeviceProxyManager::KdeleteInstance();
    KPembraDeviceProxyManager::KdeleteInstance();
    KGallentaDeviceProxyManager::KdeleteInstance();
    KDSPProxyManager::KdeleteInstance();
    KProxyProcessorPool::KreleaseInstance();
    KLuaDeviceDriverManager::KgetInstance().KremoveAllDeviceDrivers();

    // The tick goes first, so that no listener is called once it is gone; then every socket
    // thread handed over for clean-up is stopped and deleted before exit.
    KNetworkTimerManager::KdeleteInstance();
    KNetworkThreadCleanupManager::KdeleteInstance();

    KreleaseCanvasResources();
    KBaseDialog::KreleaseCachedDialogs();

    KUtility::KsaveSystemSettings();
    // No component may keep drawing with a look-and-feel that the settings delete.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == dynamic_cast<juce::LookAndFeel*> (settings().lookAndFeel.get()))
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    KUtility::KreleaseSystemSettingsObjects();

    KModuleParamCopyBuffer::KgetInstance().KclearAll();
    KDefinitionLibraryManager::KgetInstance().KclearAllLibraries();
    KMouseMoveEventFilter::KdeleteInstance();

    KDeviceLinkTable::KgetInstance()->KsaveDeviceLinksXML();
    KDeviceLinkTable::KdeleteInstance();
    KProcessorPresetManager::KdeleteInstance();

    KUtility::KwriteLog (K_LOG_INFO, "Console->~Console: Exiting Console Application");

    projectEditorPanel.reset();
    project.reset();
    startUpLabel.reset();
    shutdownLabel.reset();
    tooltipWindow.reset();
}

void KQoConsole::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (stageTwoDone ? kCanvasBackground : kConsoleBackground));
}

void KQoConsole::resized()
{
    const auto bounds = getLocalBounds();
    const int width = bounds.getWidth();
    const int height = bounds.getHeight();

    if (projectViewButton != nullptr)
        projectViewButton->setBounds (width - kButtonSlot.getX(), kButtonSlot.getY(), kButtonSlot.getWidth(), kButtonSlot.getHeight());

    if (networkViewPanel != nullptr)
        networkViewPanel->setBounds (bounds);

    // A collapsed side panel keeps a 20-pixel strip; its expanded width is remembered here.
    const int leftWidth = leftPanelCollapsed ? KSidePanel::kStripWidth : leftPanelWidth;
    const int rightWidth = rightPanelCollapsed ? KSidePanel::kStripWidth : rightPanelWidth;
    if (componentSelectionPanel != nullptr)
        componentSelectionPanel->setBounds (0, 0, leftWidth, height);
    if (objectPropertyPanel != nullptr)
        objectPropertyPanel->setBounds (width - rightWidth, 0, rightWidth, height);
    if (projectEditorPanel != nullptr)
        projectEditorPanel->setBounds (leftWidth, 0, juce::jmax (0, width - rightWidth - leftWidth), height);

    for (auto* cover : { startUpLabel.get(), shutdownLabel.get() })
        if (cover != nullptr)
        {
            cover->setBounds (bounds);
            // The covering labels stay on top of whatever the stages added.
            cover->toFront (false);
        }
}

void KQoConsole::timerCallback()
{
    stopTimer();
    const int event = timerEvent;
    timerEvent = kTimerIdle;

    switch (event)
    {
        case kTimerStageOne: kstageOne(); break;
        case kTimerStageTwo: kstageTwo(); break;
        case kTimerQuit: krequestApplicationQuit(); break;
        default: KUtility::KwriteLog (K_LOG_ERROR, "Pembra::timerCallback: Unexpected timer event type!"); break;
    }
}

void KQoConsole::kstageOne()
{
    const auto& options = KConsoleStartUp::KgetConsoleOptions();
    const auto addresses = KConsoleStartUp::KlistLocalAddresses (options);
    settings().noNetworkInterface = false;

    if (addresses.isEmpty())
    {
        settings().noNetworkInterface = true;
        KUtility::KwriteLog (K_LOG_ERROR, "Console->timerCallback:  No network interface detected.");
        if (! KUtility::KshowYesNoBox (KUtility::KgetLocalizedMessageText (kMessageOfflineQuestion)))
        {
            // The start-up ends here; the window keeps its start-up label until it is closed.
            KUtility::KshowOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageAbortNoInterface));
            return;
        }
    }

    KConsoleStartUp::KloadSystemDevice (addresses);

    if (settings().displayStartup && pendingProjectPath.isEmpty())
    {
        auto picture = KUtility::KgetEditionLogoName();
        if (picture.isEmpty())
            picture = kDefaultStartUpPicture;
        auto title = KUtility::KgetEditionText (2);
        if (title.isEmpty())
            title = settings().appTitle;

        auto* dialog = KConsoleStartUpDialog::KgetInstance();
        dialog->KsetHeader (picture, title + KUtility::KgetLocalizedText (kTextStartUpSuffix));
        KUtility::KregisterModalDialog (this);
        KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (kTextStartUpTitle), true, false, kStartUpDialogID);
        return;
    }

    timerEvent = kTimerStageTwo;
    startTimer (kStageTwoTimerMs);
}

void KQoConsole::KmodalDialogResultCallback (int callbackID, int result)
{
    if (callbackID == kModelSelectionID || callbackID == kPortSelectionID)
    {
        KUtility::KunregisterModalDialog (this);
        if (callbackID == kModelSelectionID)
            kusbModelSelected (result);
        else
            kusbPortSelected (result);
        return;
    }

    if (callbackID == KConsolePreferenceDialog::kResultID)
    {
        // The preferences may have asked for the advanced device management.
        KUtility::KunregisterModalDialog (this);
        krefreshMenuBar();
        return;
    }

    if (callbackID != kStartUpDialogID)
        return;

    KUtility::KunregisterModalDialog (this);

    if (result == KConsoleStartUpDialog::kChoiceExit)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "Console->KmodalDialogResultCallback:  Exit Console Application");
        krequestApplicationQuit();
        return;
    }

    switch (result)
    {
        case KConsoleStartUpDialog::kChoiceNewProject: viewMode = kChoiceNewProject; break;
        case KConsoleStartUpDialog::kChoiceOpenProject: viewMode = kChoiceOpenProject; break;
        case KConsoleStartUpDialog::kChoiceDanteView: viewMode = kViewDante; break;
        default: viewMode = kViewNetwork; break; // the network button and the window's close button
    }

    timerEvent = kTimerStageTwo;
    startTimer (kAfterDialogTimerMs);
}

void KQoConsole::kstageTwo()
{
    if (startUpLabel != nullptr)
    {
        removeChildComponent (startUpLabel.get());
        startUpLabel.reset();
    }

    KcreateCanvasResources();

    // The About screen is prepared once; its command shows it as often as asked.
    KAboutDialog::KgetInstance();
    KAboutDialog::KactivateDialog (KUtility::KgetEditionLogoName(),
                                   (applicationVersion() + " " + KUtility::KgetEditionText (2)).trim(),
                                   KUtility::KgetEditionText (1));

    KConsoleStartUp::KloadLibraries();

    if (networkViewPanel != nullptr)
        removeChildComponent (networkViewPanel.get());
    networkViewPanel = std::make_unique<KNetworkViewPanel>();
    networkViewPanel->KaddListener (this);
    networkViewPanel->KsetNetworkViewDisplay (std::make_unique<KNetworkViewDisplay>());
    addAndMakeVisible (*networkViewPanel);

    componentSelectionPanel = KComponentSelectionPanel::KgetInstance();
    objectPropertyPanel = KObjectPropertyPanel::KgetInstance();
    for (KSidePanel* panel : { (KSidePanel*) componentSelectionPanel, (KSidePanel*) objectPropertyPanel })
    {
        panel->KaddResizeListener (this);
        addAndMakeVisible (*panel);
    }

    // Offline editing starts no service; the services' own start also sends the first
    // device-information request.
    if (! settings().noNetworkInterface)
        KDeviceServices::KstartDeviceServices (KConsoleStartUp::KgetConsoleOptions().networkContext);

    kmakeProjectViewButton();
    stageTwoDone = true;

    if (pendingProjectPath.isNotEmpty())
    {
        const auto path = pendingProjectPath;
        pendingProjectPath = {};
        if (! kloadProject (path))
            kshowNetworkView();
    }
    else
    {
        switch (viewMode)
        {
            case kViewNetwork: kshowNetworkView(); break;
            case kViewDante: kshowDanteView(); break;
            case kChoiceNewProject: kcreateNewProject(); break;
            case kChoiceOpenProject:
                kopenProject();
                if (project == nullptr)
                    kshowNetworkView();
                break;
            default: break;
        }
    }

    resized();
}

void KQoConsole::krequestApplicationQuit()
{
    if (auto& handler = quitRequestHandler())
        handler();
    else if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

void KQoConsole::ksetQuitRequestHandler (std::function<void()> handler)
{
    quitRequestHandler() = std::move (handler);
}

bool KQoConsole::kqueryShutdown()
{
    if (projectEditorPanel != nullptr && projectEditorPanel->KisOnline())
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageProjectOnline));
        return false;
    }

    if (project != nullptr && ! kcloseProject())
        return false;

    if (shutdownLabel != nullptr)
        removeChildComponent (shutdownLabel.get());
    shutdownLabel = makeCoverLabel ("Shutdown", KUtility::KgetLocalizedMessageText (kMessageShuttingDown));
    shutdownLabel->setColour (juce::Label::backgroundColourId, juce::Colours::black);
    shutdownLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    shutdownLabel->setBounds (getLocalBounds());
    addAndMakeVisible (*shutdownLabel);
    return true;
}

bool KQoConsole::kcheckProjectFile (const juce::File& file)
{
    juce::String application, version;
    int edition = kEditionNone;
    const int type = KUtility::KreadXMLFileHeader (file, application, version, edition);
    if (type == K_XML_TYPE_FOREIGN)
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageForeignApplication) + application);
        return false;
    }
    if (type != K_XML_TYPE_SYSTEM)
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageInvalidProjectFile));
        return false;
    }

    if (! settings().superUser && edition != kEditionNone && edition != kEditionShared && edition != KUtility::KgetEditionID())
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageOtherEdition));
        return false;
    }

    bool converted = false;
    if (application.isEmpty() || application == KXmlNames::kFormerApplication)
    {
        if (! KUtility::KshowYesNoBox (KUtility::KgetLocalizedMessageText (kMessageFormerApplication)))
            return false;
        converted = true;
    }

    // The next save writes this version's format: the file as it was stays beside it.
    if (converted || version != KXmlNames::kThisVersion)
        KUtility::KcopyFileWithSuffix (file, version.isNotEmpty() ? version : juce::String (kUnknownVersionSuffix));
    return true;
}

bool KQoConsole::kloadProject (const juce::String& path)
{
    if (project != nullptr && ! kcloseProject())
        return false;
    if (path.isEmpty())
        return false;

    // A path from the command line may be relative to where the program was started.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (! file.existsAsFile() || ! kcheckProjectFile (file))
        return false;

    auto loaded = KObjectFactory::KcreateObjectAs<KProjectContainer> (kProjectObjectID, nullptr, nullptr);
    if (loaded == nullptr)
        return false;

    juce::String errorText;
    if (! loaded->KloadProjectXML (file, errorText))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "Console->kloadProject: Cannot load project " + file.getFullPathName());
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageInvalidProjectFile) + "\n\n" + errorText);
        return false;
    }

    bool markModified = false;
    errorText = {};
    if (! loaded->KrefreshLuaDriverDevices (markModified, errorText))
    {
        KUtility::KshowWarningOkCancelBox (errorText);
        return false;
    }

    if (loaded->KgetProjectKey().isNotEmpty())
    {
        // Only the hash of the typed text is compared; the text itself goes nowhere.
        juce::String typed;
        if (! KUtility::KshowTextInputBox (KUtility::KgetLocalizedText (kTextEnterPasswordTitle),
                                           KUtility::KgetLocalizedMessageText (kMessageEnterPassword), typed, true))
            return false;
        if (KProjectContainer::KgetPasswordKey (typed) != loaded->KgetProjectKey())
        {
            KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageInvalidPassword));
            return false;
        }
    }

    project = std::move (loaded);
    ksetUpProjectEditorPanel (project->KgetName(), false);
    if (markModified)
        project->KsetModifiedAndNotifyParent (true);

    KUtility::KaddRecentProjectFile (file.getFullPathName());
    return true;
}

bool KQoConsole::ksaveProject()
{
    if (project == nullptr)
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageNoProjectToSave));
        return false;
    }

    const auto& path = project->KgetProjectFilePath();
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return ksaveProjectAs();

    if (! project->KsaveProjectXML (juce::File (path)))
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageSaveFailed));
        return false;
    }

    project->KsetModified (false);
    if (projectEditorPanel != nullptr)
        projectEditorPanel->khideSaveButton();
    return true;
}

bool KQoConsole::ksaveProjectAs()
{
    if (project == nullptr)
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageNoProjectToSave));
        return false;
    }

    const auto file = KUtility::KbrowseForFileToSave (KUtility::KgetLocalizedMessageText (kMessageChooseSaveFile), kProjectFilePattern);
    if (file == juce::File())
        return false;

    // A saved copy is a new project named after its file; a failed save keeps the old one.
    const auto formerName = project->KgetName();
    const auto formerID = project->KgetProjectID();
    project->KsetName (file.getFileNameWithoutExtension());
    project->KgenerateProjectID();

    if (! project->KsaveProjectXML (file))
    {
        project->KsetName (formerName);
        project->KsetProjectID (formerID);
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageSaveFailed));
        return false;
    }

    project->KsetProjectFilePath (file.getFullPathName());
    project->KsetModified (false);
    if (projectEditorPanel != nullptr)
    {
        projectEditorPanel->KsetTitle (project->KgetName());
        projectEditorPanel->khideSaveButton();
    }
    KUtility::KaddRecentProjectFile (file.getFullPathName());
    return true;
}

bool KQoConsole::kcloseProject()
{
    if (project == nullptr)
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageNoProjectToSave));
        return false;
    }

    // Unsaved work is never dropped without the user's word.
    if (project->KisModified())
    {
        switch (KUtility::KshowYesNoCancelBox (KUtility::KgetLocalizedMessageText (kMessageSaveProject)))
        {
            case 1:
                if (! ksaveProject())
                    return false;
                break;
            case 2: break;
            default: return false;
        }
    }

    if (projectEditorPanel != nullptr && projectEditorPanel->KisOnline())
    {
        projectEditorPanel->kgoOnline (false, true);
        // Cancel of the read-back question keeps the devices online: the project stays too.
        if (projectEditorPanel->KisOnline())
            return false;
    }

    // Nothing may keep pointing into the project once it is gone.
    if (objectPropertyPanel != nullptr)
        objectPropertyPanel->KgetPropertyDisplay().KshowComponentProperties (nullptr, {}, false, false);
    if (componentSelectionPanel != nullptr)
        componentSelectionPanel->KsetPresetContainer (nullptr);

    if (projectEditorPanel != nullptr)
    {
        removeChildComponent (projectEditorPanel.get());
        projectEditorPanel.reset();
    }
    project.reset();
    kshowNetworkView();
    return true;
}

void KQoConsole::ksetUpProjectEditorPanel (const juce::String& title, bool isNewProject)
{
    if (projectEditorPanel != nullptr)
        removeChildComponent (projectEditorPanel.get());
    projectEditorPanel = std::make_unique<KProjectEditorPanel>();
    addChildComponent (*projectEditorPanel);
    projectEditorPanel->KaddPanelListener (this);
    // The factory's extra argument is read as a KBaseObject: hand it that part of the project.
    std::unique_ptr<KBaseObject> editor (KBaseObject::KcreateObject (kProjectEditorObjectID, nullptr,
                                                                     dynamic_cast<KBaseObject*> (project.get())));
    if (auto* projectEditor = dynamic_cast<KProjectEditor*> (editor.get()))
    {
        editor.release();
        projectEditorPanel->KsetEditor (projectEditor);
    }
    else
    {
        KUtility::KwriteLog (K_LOG_ERROR, "Console->ksetUpProjectEditorPanel: Cannot create the project editor");
    }
    projectEditorPanel->KsetTitle (title);
    if (isNewProject)
        projectEditorPanel->KshowSaveButton();
    else
        projectEditorPanel->khideSaveButton();

    if (componentSelectionPanel != nullptr)
        componentSelectionPanel->KsetPresetContainer (project->KgetProjectPresetContainer());
    if (objectPropertyPanel != nullptr)
        objectPropertyPanel->KgetPropertyDisplay().KshowComponentProperties (nullptr, {}, false, false);

    kshowProjectView();
}

bool KQoConsole::kcreateNewProject()
{
    if (project != nullptr && ! kcloseProject())
        return false;

    auto made = KObjectFactory::KcreateObjectAs<KProjectContainer> (kProjectObjectID, nullptr, nullptr);
    if (made == nullptr)
        return false;
    project = std::move (made);
    project->KgenerateProjectID();
    project->KsetModified (true);
    ksetUpProjectEditorPanel (KUtility::KgetLocalizedText (kTextNewProjectTitle), true);
    return true;
}

bool KQoConsole::knewProject (const juce::Array<juce::uint64>& deviceIDs, juce::String& errorText)
{
    errorText = {};
    if (project != nullptr && ! kcloseProject())
        return false;

    auto made = KObjectFactory::KcreateObjectAs<KProjectContainer> (kProjectObjectID, nullptr, nullptr);
    if (made == nullptr)
        return true;
    project = std::move (made);
    project->KgenerateProjectID();

    auto* manager = KPhysicalDeviceManager::KfindInstance();
    int placed = 0;
    for (const auto deviceID : deviceIDs)
    {
        auto* found = manager != nullptr ? manager->KgetPhysicalDevice (deviceID) : nullptr;
        if (found == nullptr)
            continue;
        auto device = makeProjectDevice (*found, *project, errorText);
        if (device == nullptr)
            continue;
        if (auto* sizable = dynamic_cast<KSizableComponent*> (device.get()))
            sizable->KsetComponentPosition (kFirstDeviceX + kDeviceStepX * placed, kDeviceRowY);
        ++placed;
        auto* added = device.get();
        project->KaddChild (device.release());
        if (auto* container = dynamic_cast<KBaseDevice*> (added))
            container->KcreateDefaultChild();
        takeSchematicSetting (*found, *added);
    }

    ksetUpProjectEditorPanel (KUtility::KgetLocalizedText (kTextNewProjectTitle), true);
    project->KsetModified (true);
    return true;
}

bool KQoConsole::kopenProject()
{
    if (project != nullptr && ! kcloseProject())
        return false;

    const auto file = KUtility::KbrowseForFileToOpen (KUtility::KgetLocalizedMessageText (kMessageChooseOpenFile), kProjectFilePattern);
    if (file == juce::File())
        return false;
    return kloadProject (file.getFullPathName());
}

void KQoConsole::kshowNetworkView()
{
    kshowView (kViewNetwork);
}

void KQoConsole::kshowDanteView()
{
    kshowView (kViewDante);
}

void KQoConsole::kshowProjectView()
{
    kshowView (kViewProject);
}

void KQoConsole::kshowView (int mode)
{
    viewMode = mode;
    if (networkViewPanel != nullptr)
        networkViewPanel->setVisible (mode == kViewNetwork);
    if (projectEditorPanel != nullptr)
        projectEditorPanel->setVisible (mode == kViewProject);
    for (KSidePanel* panel : { (KSidePanel*) componentSelectionPanel, (KSidePanel*) objectPropertyPanel })
        if (panel != nullptr)
            panel->setVisible (mode == kViewProject);
    kupdateProjectViewButton();
    // Opening and closing a project pass here; the device-management menu depends on it.
    krefreshMenuBar();
    resized();
}

void KQoConsole::kmakeProjectViewButton()
{
    if (projectViewButton != nullptr)
        return;

    projectViewButton = std::make_unique<juce::TextButton> (KUtility::KgetLocalizedText (kTextProjectView));
    projectViewButton->setTooltip (KUtility::KgetLocalizedShortText (kStatusProjectViewTip));
    projectViewButton->setColour (juce::TextButton::buttonColourId, juce::Colour (kButtonOnColour));
    projectViewButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (kButtonOnColour));
    projectViewButton->setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    projectViewButton->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    projectViewButton->addListener (this);
    if (menuBarComponent != nullptr)
        menuBarComponent->addChildComponent (*projectViewButton);
    kupdateProjectViewButton();
}

void KQoConsole::kupdateProjectViewButton()
{
    if (projectViewButton == nullptr)
        return;

    const bool inProjectView = viewMode == kViewProject;
    projectViewButton->setColour (juce::TextButton::buttonColourId, juce::Colour (inProjectView ? kButtonOnColour : kButtonOffColour));
    projectViewButton->setColour (juce::TextButton::textColourOffId, inProjectView ? juce::Colours::black : juce::Colour (kButtonOffTextColour));
    projectViewButton->setVisible (project != nullptr);
}

void KQoConsole::buttonClicked (juce::Button* button)
{
    if (button != projectViewButton.get())
        return;

    kshowProjectView();
    juce::Component::unfocusAllComponents();
}

void KQoConsole::KnewProjectFromDevicesRequest (const juce::Array<juce::uint64>& deviceIDs)
{
    if (project != nullptr)
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageProjectAlreadyOpen));
        return;
    }

    // A project made with remarks (devices beyond their model's limits) shows them as well.
    juce::String errorText;
    if (! knewProject (deviceIDs, errorText) || errorText.isNotEmpty())
        KUtility::KshowWarningOkCancelBox (errorText);
}

void KQoConsole::KpanelSaveRequest (juce::Component* panel)
{
    if (panel != nullptr && panel == projectEditorPanel.get() && project != nullptr)
        ksaveProject();
}

void KQoConsole::KpanelCloseHandler (juce::Component* panel)
{
    if (panel == nullptr || panel != projectEditorPanel.get())
        return;
    if (project == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "Console->KpanelCloseHandler: Project object does not exists!");
        return;
    }
    if (projectEditorPanel->KisOnline())
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageProjectOnline));
        return;
    }

    // The request comes from inside the panel's own walk over its listeners: closing deletes
    // the panel, so it must happen after that walk has ended.
    juce::MessageManager::callAsync ([console = juce::Component::SafePointer<KQoConsole> (this),
                                      closing = juce::Component::SafePointer<juce::Component> (panel)] {
        if (console != nullptr && closing != nullptr && closing.getComponent() == console->projectEditorPanel.get())
            console->kcloseProject();
    });
}

void KQoConsole::KpanelActivationRequest (juce::Component* panel)
{
    if (projectEditorPanel == nullptr)
        return;
    if (auto* titleBarPanel = dynamic_cast<KBaseTitleBarPanel*> (panel))
        projectEditorPanel->KsetActivePanel (titleBarPanel);
}

void KQoConsole::KpanelPresetNotification (juce::uint16 presetNumber)
{
    if (projectEditorPanel == nullptr || project == nullptr)
        return;
    auto* presets = project->KgetProjectPresetContainer();
    if (presets != nullptr && (int) presetNumber == presets->KgetLastOfflinePreset())
        projectEditorPanel->KmarkPresetMembers (presetNumber);
}

void KQoConsole::KtopLevelPanelResized (int which)
{
    KSidePanel* panel = which == KSidePanel::kLeftPanel ? (KSidePanel*) componentSelectionPanel
                      : which == KSidePanel::kRightPanel ? (KSidePanel*) objectPropertyPanel
                                                         : nullptr;
    if (panel == nullptr)
        return;
    bool& collapsed = which == KSidePanel::kLeftPanel ? leftPanelCollapsed : rightPanelCollapsed;
    int& width = which == KSidePanel::kLeftPanel ? leftPanelWidth : rightPanelWidth;
    if (panel->KisCollapsed() != collapsed)
        collapsed = panel->KisCollapsed();
    else if (collapsed || panel->getWidth() == width)
        return;
    else
        width = panel->getWidth();
    resized();
}

//==============================================================================
// Commands and menus

juce::ApplicationCommandTarget* KQoConsole::getNextCommandTarget()
{
    return findFirstTargetParentComponent();
}

void KQoConsole::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& row : kCommandTable)
        commands.add (row.id);
}

bool KQoConsole::kisCommandEnabled (juce::CommandID commandID) const
{
    const bool projectOpen = project != nullptr;
    if (const auto* launch = findDialogLaunch (commandID))
        return (projectOpen || ! launch->needsProject) && dialogPreparers[(size_t) launch->dialog] != nullptr;

    switch (commandID)
    {
        case kCommandSaveProject:
        case kCommandSaveProjectAs:
        case kCommandCloseProject:
        case kCommandProjectView:
            return projectOpen;
        case kCommandBackupToSiteManager:
            return false;
        case kCommandUSBRecovery:
        case kCommandUSBDiagnostic:
            return ! projectOpen;
        default:
            return true;
    }
}

void KQoConsole::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    const auto* row = findCommand (commandID);
    if (row == nullptr)
        return;

    result.setInfo (row->shortName, row->description, row->category, 0);
    result.setActive (kisCommandEnabled (commandID));
    result.setTicked ((commandID == kCommandNetworkView && viewMode == kViewNetwork)
                      || (commandID == kCommandProjectView && viewMode == kViewProject));
}

bool KQoConsole::perform (const InvocationInfo& info)
{
    const auto commandID = info.commandID;
    if (findCommand (commandID) == nullptr)
        return false;

    // A command invoked while disabled (a stale menu, a direct call) does nothing.
    if (! kisCommandEnabled (commandID))
        return true;

    if (const int recent = recentIndex (commandID); recent >= 0)
    {
        // The open project is closed first, also when the slot is empty.
        const auto path = settings().recentProjects[(size_t) recent];
        if (project != nullptr && ! kcloseProject())
            return true;
        if (path.isNotEmpty())
            kloadProject (path);
        return true;
    }

    switch (commandID)
    {
        case kCommandNewProject: kcreateNewProject(); break;
        case kCommandOpenProject: kopenProject(); break;
        case kCommandSaveProject: ksaveProject(); break;
        case kCommandSaveProjectAs: ksaveProjectAs(); break;
        case kCommandCloseProject: kcloseProject(); break;
        case kCommandExit: kexitApplication(); break;
        case kCommandPrintProject:
        case kCommandBillOfMaterial:
            if (ksaveBeforeExport())
                klaunchCommandDialog (findDialogLaunch (commandID)->dialog);
            break;
        case kCommandUSBRecovery: kstartUSBFirmwareRecovery(); break;
        case kCommandUSBDiagnostic: kstartUSBFirmwareDiagnostic(); break;
        case kCommandNetworkView: kshowNetworkView(); break;
        case kCommandProjectView: kshowProjectView(); break;
        case kCommandHelp: kopenHelp(); break;
        default:
            if (const auto* launch = findDialogLaunch (commandID))
                klaunchCommandDialog (launch->dialog);
            break; // 0x2026 does nothing
    }
    return true;
}

void KQoConsole::ksetDialogPreparer (KCommandDialog which, KDialogPreparer preparer)
{
    const auto index = (size_t) which;
    if (index < dialogPreparers.size())
        dialogPreparers[index] = std::move (preparer);
}

bool KQoConsole::klaunchCommandDialog (KCommandDialog which)
{
    const auto* launch = findDialogLaunch (which);
    const auto& preparer = dialogPreparers[(size_t) which];
    if (launch == nullptr || preparer == nullptr || (launch->needsProject && project == nullptr))
        return false;

    auto* content = preparer (launch->needsProject ? project.get() : nullptr);
    if (content == nullptr)
        return false;

    // Their answer may change which menus the bar lists.
    if (which == KCommandDialog::preferences)
        KUtility::KregisterModalDialog (this);
    KUtility::KlaunchAsyncDialog (content, KUtility::KgetLocalizedText (launch->titleRow), true, false, launch->callbackID);
    return true;
}

bool KQoConsole::ksaveBeforeExport()
{
    if (project == nullptr)
        return false;
    if (! project->KisModified())
        return true;
    if (! KUtility::KshowYesCancelBox (KUtility::KgetLocalizedMessageText (kMessageSaveBeforeExport)))
        return false;
    return ksaveProjectAs();
}

void KQoConsole::kexitApplication()
{
    if (! kqueryShutdown())
        return;

    // During the start-up the stages own the timer; the quit waits for the user's next try.
    if (timerEvent != kTimerIdle)
        return;

    timerEvent = kTimerQuit;
    startTimer (kExitTimerMs);
}

void KQoConsole::ksetHelpLauncher (KHelpLauncher launcher)
{
    helpLauncher() = std::move (launcher);
}

void KQoConsole::kopenHelp()
{
    const auto address = KUtility::KgetHelpDocumentURL (KUtility::KgetEditionID()).replace (" ", "%20");
    if (address.isEmpty())
    {
        // No browser is started on an empty address.
        KUtility::KwriteLog (K_LOG_ERROR, "Console->perform: No help document for this edition.");
        return;
    }

    if (auto& launcher = helpLauncher())
        launcher (address);
    else
        juce::URL (address).launchInDefaultBrowser();
}

//==============================================================================
// USB firmware recovery and diagnostic

namespace
{
    constexpr int kUSBUpgradeDialogID = 2;
    constexpr int kRecoveryMode = 0;
    constexpr int kDiagnosticMode = 1;
    constexpr const char* kFirmwarePattern = "*.img";

    // Dialog message rows; the diagnostic run asks with the recovery's erase warning too.
    constexpr int kMessageChooseFirmware = 215;
    constexpr int kMessageNormalFirmware = 221;
    constexpr int kMessageEraseWarning = 244;
    constexpr int kMessageChoosePort = 245;
    constexpr int kMessageChooseModel = 258;
    constexpr int kMessageDiagnosticFirmware = 355;
    // Interface text rows of the dialog titles.
    constexpr int kTextPortSelection = 679;
    constexpr int kTextUSBRecovery = 681;
    constexpr int kTextModelSelection = 682;

    const juce::String& usbMessage (int row)
    {
        return KUtility::KgetLocalizedMessageText (row);
    }

    /** Model names without a definition of their own are defined under these suffixes. */
    const char* const kModelNameSuffixes[] = { "", "-N", "-ND" };

    KQoConsole::KSerialPortLister& serialPortLister()
    {
        static KQoConsole::KSerialPortLister lister;
        return lister;
    }

    juce::StringPairArray listSerialPorts()
    {
        if (auto& lister = serialPortLister())
            return lister();
        return KSerialPortInputStream::KlistSerialPorts();
    }

    /** The file the user chose, when it exists, opens and holds something; else none. */
    bool isReadableFile (const juce::File& file)
    {
        if (file == juce::File() || ! file.existsAsFile() || file.getSize() <= 0)
            return false;
        juce::FileInputStream stream (file);
        return stream.openedOk();
    }
}

void KQoConsole::ksetSerialPortLister (KSerialPortLister lister)
{
    serialPortLister() = std::move (lister);
}

bool KQoConsole::kreadFirmwareModels (const juce::File& image)
{
    // An image is at most a few megabytes: a larger file is refused before it is read whole.
    const auto size = image.getSize();
    if (size <= 0 || size > (juce::int64) KUtility::kMaxFirmwareImageSize)
        return false;

    juce::MemoryBlock data;
    if (! image.loadFileAsData (data) || data.getSize() == 0 || data.getSize() > KUtility::kMaxFirmwareImageSize)
        return false;

    juce::uint32 recordCount = 0, recordLength = 0, firstCode = 0, secondCode = 0;
    if (! KUtility::KobtainFirmwareVersionFromBuffer (static_cast<const juce::uint8*> (data.getData()), (juce::uint32) data.getSize(),
                                                      recordCount, recordLength, firstCode, secondCode))
        return false;

    const auto code = (juce::uint16) (((firstCode & 0xff) << 8) | (secondCode & 0xff));
    const auto* entry = KDefinitionLibraryManager::KgetInstance().KgetDeviceModelEntry ((juce::int16) code);
    if (entry == nullptr)
        return false;

    auto models = entry->KgetTypeNameList();
    models.removeEmptyStrings();
    if (models.isEmpty())
        return false;

    usbModelCode = code;
    usbModelList = models;
    return true;
}

void KQoConsole::kaskForUSBModel()
{
    auto* selection = KAsyncUserSelectionDialog::KgetInstance();
    selection->KactivateDialog (usbMessage (kMessageChooseModel), usbModelList);
    KUtility::KregisterModalDialog (this);
    KUtility::KlaunchAsyncDialog (selection, KUtility::KgetLocalizedText (kTextModelSelection), true, false, kModelSelectionID);
}

bool KQoConsole::kstartUSBFirmwareRecovery()
{
    if (! KUtility::KshowOkCancelBox (usbMessage (kMessageEraseWarning)) || ! KUtility::KshowOkCancelBox (usbMessage (kMessageChooseFirmware)))
        return false;

    const auto file = KUtility::KbrowseForFileToOpen (usbMessage (kMessageChooseFirmware), kFirmwarePattern);
    if (! isReadableFile (file))
        return false;

    usbFirmwarePath = file.getFullPathName();
    usbBootMode = kRecoveryMode;
    if (! kreadFirmwareModels (file))
        return false;

    kaskForUSBModel();
    return true;
}

bool KQoConsole::kstartUSBFirmwareDiagnostic()
{
    if (! KUtility::KshowOkCancelBox (usbMessage (kMessageEraseWarning)) || ! KUtility::KshowOkCancelBox (usbMessage (kMessageNormalFirmware)))
        return false;

    // The normal image only names the models; it is not loaded.
    const auto normal = KUtility::KbrowseForFileToOpen (usbMessage (kMessageChooseFirmware), kFirmwarePattern);
    if (! isReadableFile (normal) || ! kreadFirmwareModels (normal))
        return false;

    if (! KUtility::KshowOkCancelBox (usbMessage (kMessageDiagnosticFirmware)))
        return false;

    const auto diagnostic = KUtility::KbrowseForFileToOpen (usbMessage (kMessageChooseFirmware), kFirmwarePattern);
    if (diagnostic == juce::File() || ! diagnostic.existsAsFile())
        return false;

    usbFirmwarePath = diagnostic.getFullPathName();
    usbBootMode = kDiagnosticMode;
    kaskForUSBModel();
    return true;
}

void KQoConsole::kusbModelSelected (int result)
{
    const int index = KAsyncUserSelectionDialog::KgetInstance()->KgetSelectedIndex();
    if (result != 0 || ! juce::isPositiveAndBelow (index, usbModelList.size()))
        return;

    usbModelName = usbModelList[index];
    usbOfferedPorts = listSerialPorts();
    auto* selection = KAsyncUserSelectionDialog::KgetInstance();
    selection->KactivateDialog (usbMessage (kMessageChoosePort), usbOfferedPorts.getAllKeys());
    KUtility::KregisterModalDialog (this);
    KUtility::KlaunchAsyncDialog (selection, KUtility::KgetLocalizedText (kTextPortSelection), true, false, kPortSelectionID);
}

void KQoConsole::kusbPortSelected (int result)
{
    // The index counts in the list the user saw: a port plugged in or pulled out while the
    // selection was open must not turn the choice into another port.
    const auto ports = std::exchange (usbOfferedPorts, {});
    const int index = KAsyncUserSelectionDialog::KgetInstance()->KgetSelectedIndex();
    if (result != 0 || ! juce::isPositiveAndBelow (index, ports.size()))
        return;
    const auto portPath = ports.getAllValues()[index];

    const juce::File firmware (juce::File::isAbsolutePath (usbFirmwarePath) ? juce::File (usbFirmwarePath) : juce::File());
    if (usbFirmwarePath.isEmpty() || ! firmware.existsAsFile())
    {
        KUtility::KwriteLogText (K_LOG_DEBUG, "Console->KmodalDialogResultCallback Cannot locate firmware file: " + usbFirmwarePath);
        return;
    }

    consoleReleaseUSBProxy (usbDevice, usbProxy);

    auto& libraries = KDefinitionLibraryManager::KgetInstance();
    const KPembraDeviceDefinition* definition = nullptr;
    for (const auto* suffix : kModelNameSuffixes)
    {
        const auto name = usbModelName + suffix;
        if (libraries.KgetDefinitionByName (name) == nullptr)
            continue;
        definition = libraries.KresolveReportedModel (name);
        if (definition != nullptr)
            break;
    }
    if (definition == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_DEBUG, "Console->KmodalDialogResultCallback Cannot obtain device definition for model : " + usbModelName);
        return;
    }

    // The device is not on the network: its identity is only what the image named.
    auto identity = std::make_unique<KCalvoriaDeviceID>();
    identity->KsetBootID (usbModelCode);
    usbProxy = std::make_unique<KCalvoriaDeviceProxy> (std::move (identity));
    usbProxy->KobjectInitialize();
    usbProxy->KsetDeviceDefinitionCache (definition);
    usbDevice = std::make_unique<KCalvoriaPhysicalDevice> (usbProxy.get());

    juce::String errorText;
    if (! usbDevice->KloadDeviceUSBFirmware (usbBootMode, portPath, firmware, errorText))
    {
        KUtility::KshowWarningOkCancelBox (errorText);
        return;
    }

    auto* upgrade = KConsoleDeviceUSBUpgradeDialog::KgetInstance();
    upgrade->KactivateDialog (usbDevice.get(), usbBootMode);
    KUtility::KlaunchAsyncDialog (upgrade, KUtility::KgetLocalizedText (kTextUSBRecovery), true, false, kUSBUpgradeDialogID);
}
