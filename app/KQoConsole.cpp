#include "app/KQoConsole.h"
#include "app/KQoConsoleParts.h"

// Start-up, layout, the start-up and quit stages and the shut-down question.

using namespace KQoConsoleParts;

KQoConsole::KQoConsole()
{
    const auto& options = KConsoleStartUp::KgetConsoleOptions();
    KConsoleStartUp::KprepareCore();
    firstStartQuestionsPending = KConsoleStartUp::KprepareFoldersAndSettings (options);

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
        // The project's own data only: the documents' data is edited from their editors.
        dialog->KactivateDialog (open, nullptr);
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

    // Services first: their threads call into the managers deleted below. The processor
    // pool goes with them, after the discovered devices and before the proxy managers: its
    // release ends the commands still running and refuses new ones, before any proxy goes.
    if (! settings().noNetworkInterface)
        KDeviceServices::KstopDeviceServices (true);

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

    // The managers the services made, also those an offline run made on first use, in the
    // same order: the pool before the proxies, so that no command runs on a proxy deleted.
    consoleReleaseUSBProxy (usbDevice, usbProxy);
    KPhysicalDeviceManager::KdeleteInstance();
    KProxyProcessorPool::KreleaseInstance();
    KVarlinkDeviceProxyManager::KdeleteInstance();
    KDanteDeviceProxyManager::KdeleteInstance();
    KCalvoriaDeviceProxyManager::KdeleteInstance();
    KPembraDeviceProxyManager::KdeleteInstance();
    KGallentaDeviceProxyManager::KdeleteInstance();
    KDSPProxyManager::KdeleteInstance();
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

    // The processor model that bound controls and card pages make on first use goes once no
    // panel can reach it: left to static destruction, it went after the leak checks.
    KControlDSPData::KdeleteInstance();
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
    if (firstStartQuestionsPending)
    {
        firstStartQuestionsPending = false;
        kaskFirstStartLanguage();
        return;
    }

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

    if (callbackID == kLanguageSetupDialogID || callbackID == kRegionSetupDialogID)
    {
        KUtility::KunregisterModalDialog (this);
        if (callbackID == kLanguageSetupDialogID)
            kfirstStartLanguageChosen();
        else
            kfirstStartRegionChosen();
        return;
    }

    if (callbackID == KConsoleDocumentDataDialog::kConsoleCallbackID)
    {
        KUtility::KunregisterModalDialog (this);
        if (result == 1)
            kshowChangedProjectData();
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

void KQoConsole::kaskFirstStartLanguage()
{
    auto* dialog = KConsoleLanguageSetupDialog::KgetInstance();
    dialog->KactivateDialog();
    KUtility::KregisterModalDialog (this);
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (KConsoleLanguageSetupDialog::kTitleRow), true, false,
                                  kLanguageSetupDialogID);
}

void KQoConsole::kfirstStartLanguageChosen()
{
    // Closed by its window's button the dialog still holds a choice (the first language).
    const int language = KConsoleLanguageSetupDialog::KgetInstance()->KgetSelectedLanguage();
    if (language >= 0)
    {
        settings().language = language;
        settings().modified = true;
        KUtility::KsaveSystemSettings();
        KUtility::KsetTextLanguage (language);
        KUtility::KsetMessageLanguage (language);
        KUtility::KsetShortTextLanguage (language);
    }

    // Made now, its texts are in the language just chosen.
    auto* dialog = KConsoleRegionSetupDialog::KgetInstance();
    KUtility::KregisterModalDialog (this);
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (KConsoleRegionSetupDialog::kTitleRow), true, false,
                                  kRegionSetupDialogID);
}

void KQoConsole::kfirstStartRegionChosen()
{
    const int region = KConsoleRegionSetupDialog::KgetInstance()->KgetSelectedRegion();
    if (region >= 0 && region != settings().region)
    {
        settings().region = region;
        settings().modified = true;
        KUtility::KsaveSystemSettings();
    }

    timerEvent = kTimerStageOne;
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
