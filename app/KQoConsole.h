#pragma once

#include "app/KNetworkViewPanel.h"
#include "app/KPanelListener.h"
#include "app/KSidePanels.h"
#include "ui/widgets/KModalDialogResultListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class KCalvoriaDeviceProxy;
class KCalvoriaPhysicalDevice;
class KProjectContainer;
class KProjectEditorPanel;

/** The console component: the whole content of the main window. It owns the open project and
    the workspace panels and brings the system up and down: its constructor loads the settings
    and the device links and shows a start-up label; a timer then runs stage one (the
    computer's addresses, the system device, the start-up dialog) and stage two (libraries,
    panels, device services, then the pending project or the start-up choice); its destructor
    stops every service, deletes the process-wide managers and saves the settings and the
    device links. It is the drag container of the window's panels, so that a control dragged
    off one panel can be dropped onto a page in another. Message thread. */
class KQoConsole : public KNetworkViewPanelListener,
                   public KPanelListener,
                   public KTopLevelPanelResizeListener,
                   public KModalDialogResultListener,
                   public juce::ApplicationCommandTarget,
                   public juce::MenuBarModel,
                   public juce::Button::Listener,
                   public juce::Timer,
                   public juce::Component,
                   public juce::DragAndDropContainer
{
public:
    /** The console's commands, in the order of the all-commands list. */
    enum KCommandID : juce::CommandID
    {
        kCommandNewProject = 0x2000,
        kCommandOpenProject = 0x2001,
        kCommandRecentFirst = 0x2002,   ///< 0x2002..0x2009, 0x2010, 0x2011: recent paths 0..9
        kCommandRecentLast = 0x2011,
        kCommandSaveProject = 0x2012,
        kCommandSaveProjectAs = 0x2013,
        kCommandCloseProject = 0x2014,
        kCommandExit = 0x2016,
        kCommandPreferences = 0x2017,
        kCommandProjectInformation = 0x2020,
        kCommandProjectPassword = 0x2021,
        kCommandPresetManager = 0x2022,
        kCommandThirdPartyManager = 0x2023,
        kCommandPrintProject = 0x2024,
        kCommandBillOfMaterial = 0x2025,
        kCommandBackupToSiteManager = 0x2026,
        kCommandUSBRecovery = 0x2030,
        kCommandUSBDiagnostic = 0x2031,
        kCommandNetworkView = 0x2045,
        kCommandProjectView = 0x2047,
        kCommandAbout = 0x2070,
        kCommandHelp = 0x2080
    };

    /** The dialogs that commands launch. */
    enum class KCommandDialog : int
    {
        preferences,
        projectInformation,
        projectPassword,
        presetManager,
        thirdPartyManager,
        projectPrint,
        billOfMaterial,
        about,
        count
    };

    /** Prepares a process-wide dialog (for the open project, null for the preferences and
        About) and answers its content, which the console then launches; null launches
        nothing. A command whose dialog has no preparer is disabled. */
    using KDialogPreparer = std::function<juce::Component* (KProjectContainer* project)>;

    /** Opens a help address in the system's browser (tests record it instead). */
    using KHelpLauncher = std::function<void (const juce::String& address)>;

    /** What the next timer tick does. */
    enum KTimerEvent : int
    {
        kTimerIdle = 0,
        kTimerStageOne = 1,
        kTimerStageTwo = 2,
        kTimerQuit = 3
    };

    /** The view, and until stage two ends the start-up choice. */
    enum KViewMode : int
    {
        kViewNetwork = 0,
        kViewDante = 1,
        kViewProject = 2,
        kChoiceNewProject = 2,
        kChoiceOpenProject = 3
    };

    /** The result identifier of the start-up dialog. */
    static constexpr int kStartUpDialogID = 3;
    /** The result identifiers of the first start's language and region questions. */
    static constexpr int kLanguageSetupDialogID = 13;
    static constexpr int kRegionSetupDialogID = 14;

    /** The menus of the menu model, by index. The bar lists them in this order, the device
        management menu only while it holds items. */
    enum KMenuIndex : int
    {
        kMenuFile = 0,
        kMenuSettings = 1,
        kMenuView = 2,
        kMenuProject = 3,
        kMenuDeviceManagement = 4,
        kMenuHelp = 5,
        kMenuAbout = 6,
        kNumMenus = 7
    };

    KQoConsole();
    ~KQoConsole() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** The start-up dialog's answer continues the start-up (identifier 3); the model and
        serial-port selections (11, 12) continue the USB chain; others are not the
        console's. */
    void KmodalDialogResultCallback (int callbackID, int result) override;

    /** A new project from the devices selected in the network view; refused with a warning
        while a project is open; the error text is shown when making it fails or names
        devices beyond their limits. */
    void KnewProjectFromDevicesRequest (const juce::Array<juce::uint64>& deviceIDs) override;

    // The project editor panel's requests.
    void KpanelSaveRequest (juce::Component* panel) override;
    void KpanelCloseHandler (juce::Component* panel) override;
    void KpanelActivationRequest (juce::Component* panel) override;
    void KpanelPresetNotification (juce::uint16 presetNumber) override;

    /** A side panel changed its width: the layout follows. */
    void KtopLevelPanelResized (int which) override;

    /** The command manager of the window; used for menus and command invocation. */
    void ksetCommandManager (juce::ApplicationCommandManager* manager) noexcept { commandManager = manager; }
    juce::ApplicationCommandManager* kgetCommandManager() const noexcept { return commandManager; }

    // Command target: the fixed command table, its states in the current project and view,
    // and its actions.
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    // Menu-bar model: the names of the menus the bar lists now, in the bar's order.
    juce::StringArray getMenuBarNames() override;
    /** The menu the bar shows under that name (its position in the bar when no menu has the
        name); its items are command items, enabled and ticked as the commands are now. */
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    /** The menu of the model's index (KMenuIndex); empty for another index or without a
        command manager. */
    juce::PopupMenu kgetMenu (int menuIndex) const;
    /** The localised name of the model's menu. */
    static juce::String kgetMenuName (int menuIndex);
    /** The model indexes of the menus the bar lists now, in order. */
    juce::Array<int> kgetListedMenus() const;

    /** The project-view button shows the project view. */
    void buttonClicked (juce::Button* button) override;

    /** Installs (or, with an empty function, removes) the preparer of a command's dialog. */
    void ksetDialogPreparer (KCommandDialog which, KDialogPreparer preparer);

    /** Replaces the browser launcher of the Help command; an empty function restores the
        system browser. */
    static void ksetHelpLauncher (KHelpLauncher launcher);

    /** The window's menu bar, into which the project-view button goes. Not owned. */
    void ksetMenuBarComponent (juce::Component* component) noexcept { menuBarComponent = component; }

    /** A project path given on the command line, opened when start-up ends. */
    void ksetPendingProjectPath (const juce::String& path) { pendingProjectPath = path; }
    const juce::String& kgetPendingProjectPath() const noexcept { return pendingProjectPath; }

    /** Whether the program may quit: refused (with the online message) while the project is
        online, and when the open project refuses to close; otherwise the console is covered
        with a new shutdown label and the answer is true. */
    bool kqueryShutdown();

    /** Opens the project file after its checks (envelope, edition, a former application's
        file, a copy of a file of another version, the post-load check, the password); true
        when it is open afterwards. Any failure leaves no project open. */
    bool kloadProject (const juce::String& path);

    /** Closes the open project, asking first whether to save unsaved changes (Cancel, or a
        save that fails, keeps it open) and taking it offline; false, with a warning, when
        none is open. */
    bool kcloseProject();

    /** Saves the project into its file, as Save As when it has none yet; true when written. */
    bool ksaveProject();

    /** Asks for a file, saves the project there as a new project named after the file and
        keeps that path for the next save; true when written. */
    bool ksaveProjectAs();

    /** Makes a new, empty project; false when the open one refuses to close. */
    bool kcreateNewProject();

    /** Makes a new project with one device for each found device of the list, placed in a
        row; false when the open project refuses to close. A device whose found cards exceed
        its model's analog channel limits is made as found and named in errorText with the
        limit. */
    bool knewProject (const juce::Array<juce::uint64>& deviceIDs, juce::String& errorText);

    /** Asks for a project file and opens it; false when cancelled or not opened. */
    bool kopenProject();

    /** The network view: the network view panel over the work area. */
    void kshowNetworkView();

    /** The Dante view: none of the console's panels, only its background (the Dante view's
        own content comes with the device tiles). */
    void kshowDanteView();

    /** The project view: the project editor panel between the two side panels. */
    void kshowProjectView();

    // What tests and the window read.
    int kgetTimerEvent() const noexcept { return timerEvent; }
    int kgetViewMode() const noexcept { return viewMode; }
    bool kisStageTwoDone() const noexcept { return stageTwoDone; }
    KNetworkViewPanel* kgetNetworkViewPanel() const noexcept { return networkViewPanel.get(); }
    KProjectEditorPanel* kgetProjectEditorPanel() const noexcept { return projectEditorPanel.get(); }
    KProjectContainer* kgetProject() const noexcept { return project.get(); }
    juce::Label* kgetStartUpLabel() const noexcept { return startUpLabel.get(); }
    juce::Label* kgetShutdownLabel() const noexcept { return shutdownLabel.get(); }
    juce::TextButton* kgetProjectViewButton() const noexcept { return projectViewButton.get(); }

    /** Where the console's quit requests go (the Exit answer of the start-up dialog, timer
        event 3): by default the application's system-requested-quit; tests record them. */
    static void ksetQuitRequestHandler (std::function<void()> handler);

    /** Passes a quit request to the handler, or to the application's
        system-requested-quit when none is set. */
    static void krequestApplicationQuit();

    /** USB recovery (command 0x2030): asks for the firmware image, derives the model list
        from it and asks for the exact model; the chain goes on in the result callback (model,
        then serial port, then the upgrade dialog). False when it ended before the model
        selection (a cancel, an unreadable image, an unknown model). */
    bool kstartUSBFirmwareRecovery();

    /** USB diagnostic (command 0x2031): the normal image gives the model list, then the
        diagnostic image is the one loaded; otherwise as the recovery. */
    bool kstartUSBFirmwareDiagnostic();

    /** The serial ports offered for the USB upgrade, "description (/dev/...)" -> device path;
        tests install a fixed list (an empty function restores the system's list). */
    using KSerialPortLister = std::function<juce::StringPairArray()>;
    static void ksetSerialPortLister (KSerialPortLister lister);

    // What the USB chain holds (tests read it).
    int kgetUSBBootMode() const noexcept { return usbBootMode; }
    const juce::String& kgetUSBFirmwarePath() const noexcept { return usbFirmwarePath; }
    const juce::String& kgetUSBModelName() const noexcept { return usbModelName; }
    const juce::StringArray& kgetUSBModelList() const noexcept { return usbModelList; }
    juce::uint16 kgetUSBModelCode() const noexcept { return usbModelCode; }
    KCalvoriaPhysicalDevice* kgetUSBDevice() const noexcept { return usbDevice.get(); }
    KCalvoriaDeviceProxy* kgetUSBProxy() const noexcept { return usbProxy.get(); }

private:
    void kstageOne();
    void kstageTwo();
    void kshowView (int mode);
    void kmakeProjectViewButton();
    void kupdateProjectViewButton();
    bool kisCommandEnabled (juce::CommandID commandID) const;
    bool klaunchCommandDialog (KCommandDialog which);
    bool ksaveBeforeExport();
    void kexitApplication();
    void kopenHelp();
    juce::PopupMenu kmakeFileMenu() const;
    juce::PopupMenu kmakeRecentProjectsMenu() const;
    juce::PopupMenu kmakeProjectMenu() const;
    juce::PopupMenu kmakeDeviceManagementMenu() const;
    /** The bar's list follows the open project and the settings that shape its menus. */
    void krefreshMenuBar();
    /** After the project data was changed in its dialog: the inspector reads what it shows
        again and the editors draw their title blocks anew. */
    void kshowChangedProjectData();
    /** The first start's questions: the language, then the region; each answer is stored in
        the settings file, and the start-up goes on after the region. */
    void kaskFirstStartLanguage();
    void kfirstStartLanguageChosen();
    void kfirstStartRegionChosen();
    /** Shows the project just made or read in a new project editor panel. */
    void ksetUpProjectEditorPanel (const juce::String& title, bool isNewProject);
    /** The checks of a file before it is read; false when it must not be opened. */
    bool kcheckProjectFile (const juce::File& file);

    juce::ApplicationCommandManager* commandManager = nullptr;
    std::unique_ptr<KNetworkViewPanel> networkViewPanel;
    std::unique_ptr<KProjectEditorPanel> projectEditorPanel;
    int timerEvent = kTimerStageOne;
    std::unique_ptr<juce::Label> startUpLabel;
    std::unique_ptr<juce::Label> shutdownLabel;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    int viewMode = kViewNetwork;
    int leftPanelWidth = 250;
    bool leftPanelCollapsed = false;
    int rightPanelWidth = 250;
    bool rightPanelCollapsed = false;
    juce::String pendingProjectPath;
    std::unique_ptr<KProjectContainer> project;
    KComponentSelectionPanel* componentSelectionPanel = nullptr; // process-wide; deleted by the destructor
    KObjectPropertyPanel* objectPropertyPanel = nullptr;         // process-wide; deleted by the destructor
    juce::Component* menuBarComponent = nullptr;
    std::unique_ptr<juce::TextButton> projectViewButton;
    std::array<KDialogPreparer, (size_t) KCommandDialog::count> dialogPreparers;
    bool stageTwoDone = false;
    // The first start on this account asks the language and the region before stage one.
    bool firstStartQuestionsPending = false;

    // The USB recovery/diagnostic chain: what the last run chose, and the temporary proxy
    // and device of the last upgrade (the device is declared after the proxy it uses, so
    // it goes first).
    bool kreadFirmwareModels (const juce::File& image);
    void kaskForUSBModel();
    void kusbModelSelected (int result);
    void kusbPortSelected (int result);
    int usbBootMode = 0;
    juce::String usbFirmwarePath;
    juce::String usbModelName;
    juce::StringArray usbModelList;
    juce::StringPairArray usbOfferedPorts; // the serial ports the port selection offered
    juce::uint16 usbModelCode = 0;
    std::unique_ptr<KCalvoriaDeviceProxy> usbProxy;
    std::unique_ptr<KCalvoriaPhysicalDevice> usbDevice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KQoConsole)
};
