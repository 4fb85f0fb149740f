/*
 * Runs the panel of an open project and carries out the steps that take the project online and
 * back offline. The title bar's mode button and preset selector, the go-online timer and the load
 * dialog's answer all feed the online switch, which calls back into the host operations here.
 * Those operations look the project up through the installed editor, so nothing reaches a project
 * until KsetEditor has installed a project editor. KsetEditor also joins the project's listener
 * lists, and kleaveProject leaves them again. Requests that may open or close a child panel go to
 * the base panel first and then refresh the tile buttons.
 */
#include "app/KProjectEditorPanel.h"

#include "app/KSidePanels.h"
#include "devices/KBaseDevice.h"
#include "discovery/KDeviceID.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KDeviceProxy.h"
#include "net/KTCPClient.h"
#include "services/K3rdPartyService.h"
#include "services/KGenericDSPService.h"
#include "thirdparty/KLuaDeviceDriverManager.h"
#include "ui/dialogs/KConsoleGoOnlineDialog.h"
#include "ui/editors/KProjectEditor.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KProjectTitleBar.h"

namespace
{
    constexpr int kTextPreparingOnline = 275;
    constexpr int kTextLoadDialogTitle = 174;
    constexpr int kPanelMsgCannotLocateProject = 14;
    constexpr juce::uint32 kBusyTextColour = 0xff33ff33;
    constexpr float kBusyFontHeight = 24.0f;
    // The busy notice covers the panel from just under its title bar.
    constexpr int kBelowTitleBar = 3;
    // The project title bar's style.
    constexpr int kProjectTitleBarStyle = 1;
    // A device check of this severity keeps the project offline.
    constexpr juce::uint32 kBlockingSeverity = 2;
    constexpr juce::uint32 kBlockingErrorCode = 2;
}

KProjectEditorPanel::KProjectEditorPanel()
    : KEditorPanel (nullptr, kProjectTitleBarStyle)
{
    setName ("ProjectEditorPanel");

    if (auto* bar = KgetProjectTitleBar())
    {
        bar->KsetOnlineMode (false);
        bar->repaint();
    }

    busyLabel = std::make_unique<juce::Label> ("BusyLabel", KUtility::KgetLocalizedText (kTextPreparingOnline));
    busyLabel->setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha (0.6f));
    busyLabel->setColour (juce::Label::textColourId, juce::Colour (kBusyTextColour));
    busyLabel->setJustificationType (juce::Justification::centred);
    busyLabel->setFont (juce::Font (kBusyFontHeight));

    // The cast is needed because the host base is private: std::make_unique could not do the
    // conversion itself from outside the class.
    onlineSwitch = std::make_unique<KProjectOnlineSwitch> (static_cast<KProjectOnlineHost&> (*this));
    // ProgressBar keeps a reference to this double and polls it, so the switch has to exist before
    // the bar is built.
    progressBar = std::make_unique<juce::ProgressBar> (onlineSwitch->KgetLoadProgressValue());
    progressBar->setPercentageDisplay (true);
}

KProjectEditorPanel::~KProjectEditorPanel()
{
    // The timer callback dereferences the switch, so the timer stops before anything is torn down.
    stopTimer();
    KUtility::KunregisterModalDialog (this);
    // A load dialog still open must not keep pointers into the lists that go with the switch.
    if (auto* screen = KConsoleGoOnlineDialog::KgetScreen(); screen != nullptr && screen->KholdsCallerLists())
        screen->KdropCallerLists();
    // The project must still be alive here, because the joined pointers are dereferenced to leave
    // its lists.
    kleaveProject();
    // The bar reads the switch's progress; it goes first.
    progressBar.reset();
    onlineSwitch.reset();
}

//==============================================================================
KProjectTitleBar* KProjectEditorPanel::KgetProjectTitleBar() const
{
    return dynamic_cast<KProjectTitleBar*> (KgetTitleBar());
}

KProjectEditor* KProjectEditorPanel::kgetProjectEditor() const
{
    return dynamic_cast<KProjectEditor*> (KgetEditor());
}

KProjectContainer* KProjectEditorPanel::KgetProject() const
{
    // Null covers three cases alike: no editor, an editor that is not a project editor, and a
    // bound container that is not a project. Callers have to check for it.
    auto* projectEditor = kgetProjectEditor();
    return projectEditor != nullptr ? dynamic_cast<KProjectContainer*> (projectEditor->KgetBoundContainer()) : nullptr;
}

KProjectPresetContainer* KProjectEditorPanel::kgetPresetContainer() const
{
    auto* project = KgetProject();
    return project != nullptr ? project->KgetProjectPresetContainer() : nullptr;
}

void KProjectEditorPanel::kleaveProject()
{
    // Works from the remembered pointers and not from KgetProject(), because KsetEditor calls this
    // when the new editor is already installed and KgetProject() would name the new project.
    if (joinedProject != nullptr)
        joinedProject->KremoveThirdPartyConfigListener (this);
    if (joinedPresets != nullptr)
        joinedPresets->KremovePresetContainerListener (this);
    joinedProject = nullptr;
    joinedPresets = nullptr;
}

void KProjectEditorPanel::KsetEditor (KBaseEditor* newEditor)
{
    // The base installs the editor first; the lookups of project and presets below go through it.
    KEditorPanel::KsetEditor (newEditor);
    if (auto* bar = KgetTitleBar())
    {
        bar->KshowButton (KTitleBar::kSaveButton);
        bar->KlayoutTitleBar();
    }

    auto* project = KgetProject();
    auto* presets = kgetPresetContainer();
    // Installing an editor on the same project and presets again keeps the registrations as they
    // are, so the panel does not join a list twice.
    if (project == joinedProject && presets == joinedPresets)
        return;
    kleaveProject();
    // After kleaveProject both joined pointers are null, so an editor without a project or without
    // presets leaves the panel joined to neither list.
    if (project == nullptr || presets == nullptr)
        return;

    // The canvas takes at least the panel's room.
    resized();
    joinedProject = project;
    joinedPresets = presets;
    project->KaddThirdPartyConfigListener (this);
    presets->KaddPresetContainerListener (this);
    kfillPresetSelector();
    KEditorPanel::KmarkPresetMembers (presets->KgetLastOfflinePreset());
    KmarkThirdPartyControlMembers();
}

void KProjectEditorPanel::kfillPresetSelector()
{
    auto* presets = kgetPresetContainer();
    if (auto* bar = KgetProjectTitleBar(); bar != nullptr && presets != nullptr)
        bar->KsetPresetList (presets->KgetPresetNameTable(), presets->KgetLastOfflinePreset());
}

void KProjectEditorPanel::khideSaveButton()
{
    if (auto* bar = KgetTitleBar())
    {
        bar->KhideButton (KTitleBar::kSaveButton);
        bar->KlayoutTitleBar();
    }
}

void KProjectEditorPanel::KshowSaveButton()
{
    if (auto* bar = KgetTitleBar())
    {
        bar->KshowButton (KTitleBar::kSaveButton);
        bar->KlayoutTitleBar();
    }
}

bool KProjectEditorPanel::KisSaveButtonShown() const
{
    // The project title bar keeps its own buttons and adds them as children while shown.
    auto* bar = KgetTitleBar();
    auto* button = bar != nullptr ? bar->findChildWithID ("save") : nullptr;
    // isVisible() reads the button's own flag, so the answer does not depend on whether the panel
    // itself is on screen.
    return button != nullptr && button->isVisible();
}

juce::String KProjectEditorPanel::KgetTitle() const
{
    auto* bar = KgetTitleBar();
    return bar != nullptr ? bar->KgetTitle() : juce::String();
}

void KProjectEditorPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The source is not examined: a change message from whichever broadcaster the panel listens to
    // brings the Save button back.
    KEditorPanel::changeListenerCallback (source);
    KshowSaveButton();
}

//==============================================================================
void KProjectEditorPanel::KsetOnlineMode (int mode)
{
    // KonlineModeChanged writes the field directly, so a call with the mode it has already set
    // returns here and leaves the periodic reads untouched. Only the value 1 counts as online;
    // another value switches the reads off.
    if (mode == online)
        return;
    online = mode;
    kswitchPeriodicReads (KisOnline());
}

void KProjectEditorPanel::kswitchPeriodicReads (bool enabled)
{
    // Only a manager that exists is told: an offline console has none and needs none.
    if (auto* dspProxies = KDSPProxyManager::KfindInstance())
        dspProxies->KsetPeriodicReadEnabled (enabled);
}

void KProjectEditorPanel::resized()
{
    // The title bar takes more rows where the panel is narrow: what lies under it follows.
    const int titleHeight = KgetTitleBarHeight();
    // The minimum size is set before the base lays out the editor. With a panel of 800 by 600 and
    // a title bar of 30, the project gets 796 by 568, the busy label starts at y 33 and is 567
    // high, and the progress bar takes y 30 to 45, overlapping the label's top.
    if (auto* project = KgetProject())
        project->KsetMinimumSize (getWidth() - 4, getHeight() - titleHeight - 2);
    KEditorPanel::resized();
    busyLabel->setBounds (0, titleHeight + kBelowTitleBar, getWidth(), getHeight() - titleHeight - kBelowTitleBar);
    progressBar->setBounds (2, titleHeight, getWidth() - 4, 15);
}

//==============================================================================
void KProjectEditorPanel::KtitleButtonActionHandler (int buttonID)
{
    switch (buttonID)
    {
        case KTitleBar::kTileButton:
            // A repeated press changes nothing. In both tile cases the mode flag is set before
            // kupdateTileButtons runs, because that method reads it to choose which button to
            // show.
            if (KisTileMode())
                return;
            KsetTileMode (true);
            KtileChildPanels();
            kupdateTileButtons();
            return;
        case KTitleBar::kTileResumeButton:
            if (! KisTileMode())
                return;
            KsetTileMode (false);
            KuntileChildPanels();
            kupdateTileButtons();
            return;
        case kModeButton:
            KmodeButtonPressed();
            return;
        default:
            KEditorPanel::KtitleButtonActionHandler (buttonID);
    }
}

void KProjectEditorPanel::KtitleComboBoxActionHandler (int itemID)
{
    // The item ID is passed on as it comes, still one above the preset number; no conversion
    // happens here.
    onlineSwitch->KpresetItemChosen (itemID);
}

void KProjectEditorPanel::kupdateTileButtons()
{
    auto* bar = KgetTitleBar();
    if (bar == nullptr)
        return;
    // Tile and resume exclude each other: in tile mode only resume shows, however many children
    // are open.
    if (KisTileMode())
    {
        bar->KhideButton (KTitleBar::kTileButton);
        bar->KshowButton (KTitleBar::kTileResumeButton);
        return;
    }
    bar->KhideButton (KTitleBar::kTileResumeButton);
    const int open = KgetOpenChildCount();
    // Tiling is offered for two to four open children with none maximised. Going from four to five
    // hides the button, and so does going from two to one.
    if (open >= 2 && open <= 4 && ! KisAnyChildMaximised())
        bar->KshowButton (KTitleBar::kTileButton);
    else
        bar->KhideButton (KTitleBar::kTileButton);
}

void KProjectEditorPanel::KpanelCloseHandler (juce::Component* panel)
{
    // The base handles the close first, so that the tile buttons are worked out from the child
    // count it leaves. The edit requests below keep the same order because they may add a child.
    KEditorPanel::KpanelCloseHandler (panel);
    kupdateTileButtons();
}

void KProjectEditorPanel::KeditContainerRequest (juce::uint16 componentID, int index, KBaseObject* container, int flag)
{
    KEditorPanel::KeditContainerRequest (componentID, index, container, flag);
    kupdateTileButtons();
}

void KProjectEditorPanel::KeditDSPParameterRequest (juce::uint16 componentID, KComponent* module)
{
    KEditorPanel::KeditDSPParameterRequest (componentID, module);
    kupdateTileButtons();
}

void KProjectEditorPanel::KeditAWDSPParameterRequest (juce::uint16 componentID, KComponent* module)
{
    KEditorPanel::KeditAWDSPParameterRequest (componentID, module);
    kupdateTileButtons();
}

void KProjectEditorPanel::KeditSimpleDSPDeviceParameterRequest (juce::uint16 componentID, KBaseObject* device, KComponent* a,
                                                                KComponent* b, KComponent* c)
{
    KEditorPanel::KeditSimpleDSPDeviceParameterRequest (componentID, device, a, b, c);
    kupdateTileButtons();
}

void KProjectEditorPanel::KeditDSPMicPreParameterRequest (juce::uint16 componentID, const juce::String& name, KComponent* module,
                                                          int a, int b)
{
    KEditorPanel::KeditDSPMicPreParameterRequest (componentID, name, module, a, b);
    kupdateTileButtons();
}

void KProjectEditorPanel::KeditCTLParameterRequest (juce::uint16 componentID, KComponent* block)
{
    KEditorPanel::KeditCTLParameterRequest (componentID, block);
    kupdateTileButtons();
}

void KProjectEditorPanel::KeditDeviceControlContainerRequest (juce::uint16 componentID, KBaseObject* device)
{
    KEditorPanel::KeditDeviceControlContainerRequest (componentID, device);
    kupdateTileButtons();
}

void KProjectEditorPanel::KpresetsChanged (KComponent* presetContainer)
{
    // A notification from another kind of container is ignored; the selector lists project presets
    // only.
    if (dynamic_cast<KProjectPresetContainer*> (presetContainer) != nullptr)
        kfillPresetSelector();
}

void KProjectEditorPanel::KthirdPartyConfigChanged()
{
    KmarkThirdPartyControlMembers();
}

void KProjectEditorPanel::KmodalDialogResultCallback (int callbackID, int result)
{
    // Results of other dialogs are not ours: the load dialog's answer must still find us.
    if (callbackID != kLoadDialogCallbackID)
        return;
    // Undoes the registration made in KopenLoadDialog. It comes before the switch gets the answer,
    // since a registration made while the answer is handled would otherwise be removed again.
    KUtility::KunregisterModalDialog (this);
    onlineSwitch->KloadDialogResult (result);
}

//==============================================================================
bool KProjectEditorPanel::KisProjectModified()
{
    auto* project = KgetProject();
    return project != nullptr && project->KisModified();
}

void KProjectEditorPanel::KsaveProject()
{
    // Nothing is saved here: the request goes to the panel's listeners, and no result comes back
    // to the caller.
    knotifyPanelListeners ([this] (KPanelListener& l) { l.KpanelSaveRequest (this); });
}

bool KProjectEditorPanel::KcollectLoadLists (KProjectLoadLists& lists, juce::uint32& errorCode, juce::String& errorText)
{
    // The editor passes the compile through and makes every failure one the road reports.
    auto* project = KgetProject();
    auto* projectEditor = kgetProjectEditor();
    // This failure sets neither error code nor text, unlike the later ones, which get theirs from
    // the compile or the device check.
    if (project == nullptr || projectEditor == nullptr)
        return false;
    if (! projectEditor->KsetProjectOnline (lists.upload, lists.projectFileText, lists.projectFileFlag, errorCode, errorText))
        return false;

    // The dialog takes the load modes as a list of int, so they are copied one by one in the same
    // order. Clearing first keeps a second attempt from appending to the entries of the first.
    lists.states.clearQuick();
    for (auto mode : lists.upload.loadModes)
        lists.states.add ((int) mode);

    // A firmware or login problem blocks the load; a sampling-rate mismatch only shows in the
    // dialog.
    juce::uint32 severity = 0;
    juce::String message;
    if (project->KcheckDevicesForUpload (severity, message))
        return true;
    // A failed check returns false whatever its severity; the severity only decides the code.
    // Severity 1 adds the message and leaves errorCode as the compile set it, while severity 2 or
    // more also sets errorCode to 2.
    errorText += message;
    if (severity >= kBlockingSeverity)
        errorCode = kBlockingErrorCode;
    return false;
}

bool KProjectEditorPanel::KopenLoadDialog (KProjectLoadLists& lists)
{
    auto* dialog = KConsoleGoOnlineDialog::KgetInstance();
    if (dialog == nullptr)
        return false;
    // Registered before the launch, so that the panel is already listening when the answer
    // arrives.
    KUtility::KregisterModalDialog (this);
    if (KConsoleGoOnlineDialog::KgetScreen() != nullptr)
    {
        auto& u = lists.upload;
        // The dialog receives pointers into the caller's lists, not copies. The lists must
        // therefore stay alive and in place while the dialog is open, which is why the destructor
        // makes the screen drop them.
        KConsoleGoOnlineDialog::KactivateDialog (&u.names, &u.mapped, &u.mappedNames, &u.online, &u.selected, &u.needsLoading,
                                                 &lists.skipDante, &u.receivesBackup, lists.projectFileText,
                                                 lists.projectFileFlag, &lists.states);
    }
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (kTextLoadDialogTitle), true, false,
                                  kLoadDialogCallbackID);
    // True means only that the dialog was launched; the user's answer comes later through
    // KmodalDialogResultCallback.
    return true;
}

bool KProjectEditorPanel::KuploadProject (juce::Array<KPhysicalDevice*>& monitored, KProjectLoadLists& lists,
                                          juce::String& errorText)
{
    auto* project = KgetProject();
    if (project == nullptr)
        return false;
    // Puts the base panel online before the upload is prepared. This is the base overload with
    // four arguments, so the panel's own online field does not change here; KonlineModeChanged
    // sets that.
    KEditorPanel::KsetOnlineMode (1, 0, 0, 0);
    auto& u = lists.upload;
    return project->KprepareProjectUpload (monitored, u.devices, u.online, u.selected, u.loadModes, u.needsLoading,
                                           lists.skipDante, errorText);
}

bool KProjectEditorPanel::KisDeviceOnline (KPhysicalDevice& device)
{
    const auto* proxy = device.KgetProxy();
    // A device without a proxy counts as offline, and so does a proxy in a state other than 1.
    return proxy != nullptr && proxy->KgetProxyState() == 1;
}

double KProjectEditorPanel::KgetDeviceProgressShare (KPhysicalDevice& device)
{
    const auto* proxy = device.KgetProxy();
    const auto* identity = proxy != nullptr ? proxy->KgetDeviceIDRecord() : nullptr;
    if (identity == nullptr)
        return 0.0;
    // The reported fraction counts only while the progress flag is set and the proxy is loading. A
    // loading device at 0.4 gives 0.4; with the flag clear it gives 1.0, and without an identity
    // record 0.0.
    if ((identity->KgetStatusFlags() & KDeviceID::kProgressFlag) != 0 && proxy->KisLoadingInProgress())
        return identity->KgetProgressFraction();
    return 1.0;
}

void KProjectEditorPanel::KallDevicesOnline()
{
    if (auto* project = KgetProject())
        for (int i = 0; i < project->KgetNumChildren(); ++i)
        {
            auto* device = dynamic_cast<KBaseDevice*> (project->KgetChild (i));
            // Children that are not devices, and devices whose mapped hardware is not online, are
            // passed over without ending the loop.
            if (device == nullptr || ! device->KisMappedDeviceOnline())
                continue;
            juce::int32 resultCode = 0;
            juce::String message;
            // The first failure ends the loop and leaves the remaining devices as they are; the
            // periodic reads below start all the same.
            if (! device->KsetDanteChannelsOff (resultCode, message))
                break;
        }
    kswitchPeriodicReads (true);
}

bool KProjectEditorPanel::KgoOffline (bool readBack, juce::int32& errorCode, juce::String& errorText)
{
    // Only the read-back needs the project: a panel that lost it must still get offline, or
    // the console could neither close it nor quit.
    auto* project = KgetProject();
    if (project == nullptr && readBack)
    {
        errorText += "\n" + KUtility::KgetLocalizedMessageText (kPanelMsgCannotLocateProject);
        errorCode = 2;
        return false;
    }
    // Protocol processing stops before the device drivers are removed. Both happen ahead of the
    // read-back, so they stay done even if the read-back then fails.
    KGenericDSPService::KgetInstance().KstopAllGenericProtocolProcessing();
    KLuaDeviceDriverManager::KgetInstance().KremoveAllDeviceDrivers();
    errorCode = 0;
    if (! readBack)
        return true;
    // The project cannot be null here, because a read-back without one has already returned above.
    return project->KgoOnline (errorCode, errorText);
}

void KProjectEditorPanel::KstopOnlineServices()
{
    kswitchPeriodicReads (false);
    // Connections to other makers' devices close on the next tick; a later go-online opens
    // them afresh.
    if (const auto client = K3rdPartyService::KgetInstance().KgetTCPClient())
        client->KinactivateAllConnections();
}

void KProjectEditorPanel::KonlineModeChanged (bool isOnline)
{
    // The mode field is assigned directly at the end and not through KsetOnlineMode, which would
    // switch the periodic reads as well. Those start in KallDevicesOnline and stop in
    // KstopOnlineServices.
    const int mode = isOnline ? 1 : 0;
    if (auto* bar = KgetProjectTitleBar())
        bar->KsetOnlineMode (isOnline);
    KsetActivePanel (nullptr);
    // Only the way offline is handled here, because KuploadProject has already put the base panel
    // online.
    if (! isOnline)
        KEditorPanel::KsetOnlineMode (0, 0, 0, 0);
    // The palette and the inspector are looked up and not created, so one that does not exist is
    // simply skipped.
    if (auto* palette = KComponentSelectionPanel::KfindInstance())
        palette->KsetOnlineMode (mode);
    if (auto* inspector = KObjectPropertyPanel::KfindInstance())
        inspector->KsetOnlineMode (mode);
    // No child panel is active any more and no panel keeps a selection: the palette and the
    // inspector serve the display the panel shows with nothing selected, as when it was
    // entered, and not what a child panel gave them before; online nothing is edited there.
    if (auto* shown = KgetEditor())
        shown->KupdateObjectPropertyDisplay (! isOnline && shown->KisEditable());
    if (auto* bar = KgetTitleBar())
        bar->repaint();
    // The console refuses to quit and closes nothing while the project is online, from the
    // moment the switch starts.
    online = mode;
}

void KProjectEditorPanel::KshowOnlineOverlay (bool show)
{
    // The label comes before the bar on purpose: a child added later lies in front, so the bar
    // stays visible where the two overlap.
    for (juce::Component* part : { (juce::Component*) busyLabel.get(), (juce::Component*) progressBar.get() })
    {
        if (show)
        {
            // The parent check makes repeated calls harmless: a part that is already a child is
            // not added again, and hiding a part that was never shown does nothing.
            if (part->getParentComponent() != this)
                addAndMakeVisible (part);
            part->setVisible (true);
        }
        else if (part->getParentComponent() == this)
        {
            removeChildComponent (part);
        }
    }
}

void KProjectEditorPanel::KselectNoPreset()
{
    if (auto* bar = KgetProjectTitleBar())
        bar->KselectPresetItem (KProjectTitleBar::kHeaderItemID);
}

bool KProjectEditorPanel::KapplyProjectPreset (int presetNumber, bool isOnline)
{
    auto* project = KgetProject();
    // The project takes the mode first and the preset second, the reverse of this method's order.
    return project != nullptr && project->KapplyProjectPreset (isOnline, (juce::uint16) presetNumber);
}

void KProjectEditorPanel::KstorePresetChoice (int presetNumber, bool isOnline)
{
    auto* presets = kgetPresetContainer();
    if (presets == nullptr)
        return;
    // Online and offline choices are kept apart, so a preset picked online does not replace the
    // one KsetEditor selects and marks when the project is shown again.
    if (isOnline)
        presets->KsetLastOnlinePreset ((juce::uint16) presetNumber);
    else
        presets->KsetLastOfflinePreset ((juce::uint16) presetNumber);
}

void KProjectEditorPanel::KmarkPresetMembers (int presetNumber)
{
    // The qualified call with the narrowed number reaches the base overload; an unqualified call
    // with the int would select this method again and never end.
    KEditorPanel::KmarkPresetMembers ((juce::uint16) presetNumber);
}
