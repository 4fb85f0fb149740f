#pragma once

#include "app/KEditorPanel.h"
#include "app/KProjectOnlineSwitch.h"
#include "project/KProject3rdPartyConfigListener.h"
#include "project/KProjectPresetContainerListener.h"
#include "ui/widgets/KModalDialogResultListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KProjectContainer;
class KProjectEditor;
class KProjectPresetContainer;
class KProjectTitleBar;

/** The top-level panel of an open project: the project editor fills it and the project title
    bar carries the preset selector and the mode button. It takes the project online and back
    through its online switch, answering for the project, the load dialog and the widgets, and
    shows the busy overlay while the loaded devices come online; the console asks it whether
    its project is online. Message thread, except the device-destroyed notification that the
    switch takes. */
class KProjectEditorPanel : public KEditorPanel,
                            public KProjectPresetContainerListener,
                            public KProject3rdPartyConfigListener,
                            public KModalDialogResultListener,
                            private KProjectOnlineHost,
                            private juce::Timer
{
public:
    static constexpr int kGoOnlineDelayMs = 200;
    /** The load dialog's result arrives under this ID. */
    static constexpr int kLoadDialogCallbackID = 1;
    static constexpr int kModeButton = 12;

    KProjectEditorPanel();
    /** Leaves the project's listener lists, then the editor panel goes as usual: the project
        must outlive its panel (the console deletes the panel first). */
    ~KProjectEditorPanel() override;

    /** 1 while the project is online, 0 in design mode. A change switches the periodic reads
        of other makers' devices with it: they run only while the project is online. */
    void KsetOnlineMode (int mode);
    using KEditorPanel::KsetOnlineMode;
    bool KisOnline() const noexcept { return online == 1; }

    /** Switches the project's mode; the console's close calls it with (false, true). */
    void kgoOnline (bool goOnline, bool askSave) { onlineSwitch->kgoOnline (goOnline, askSave); }
    /** The title bar's mode button. */
    void KmodeButtonPressed() { onlineSwitch->KmodeButtonPressed(); }
    /** The load dialog's answer. */
    void KloadDialogResult (int result) { onlineSwitch->KloadDialogResult (result); }
    /** Hides the Save button; the console calls it after it opened a project. */
    void khideSaveButton();

    /** The Save button shows while the project has unsaved changes or was never saved. */
    void KshowSaveButton();
    bool KisSaveButtonShown() const;
    /** The title the title bar shows: "New Project" or the project's name. */
    juce::String KgetTitle() const;

    KProjectOnlineSwitch& KgetOnlineSwitch() noexcept { return *onlineSwitch; }
    juce::Label& KgetBusyLabel() noexcept { return *busyLabel; }
    juce::ProgressBar& KgetProgressBar() noexcept { return *progressBar; }
    KProjectTitleBar* KgetProjectTitleBar() const;
    /** The project of the installed project editor, or null. */
    KProjectContainer* KgetProject() const;

    /** Installs the editor; a project editor also binds the preset selector and the marks to
        its project's presets and 3rd-party controls. */
    void KsetEditor (KBaseEditor* newEditor) override;

    // 4 tiles, 5 resumes, 12 is the mode button; the rest as any editor panel.
    void KtitleButtonActionHandler (int buttonID) override;
    /** The preset selector's item (preset number + 1). */
    void KtitleComboBoxActionHandler (int itemID) override;

    void KpanelCloseHandler (juce::Component* panel) override;
    void KeditContainerRequest (juce::uint16 componentID, int index, KBaseObject* container, int flag) override;
    void KeditDSPParameterRequest (juce::uint16 componentID, KComponent* module) override;
    void KeditAWDSPParameterRequest (juce::uint16 componentID, KComponent* module) override;
    void KeditSimpleDSPDeviceParameterRequest (juce::uint16 componentID, KBaseObject* device, KComponent* a, KComponent* b,
                                               KComponent* c) override;
    void KeditDSPMicPreParameterRequest (juce::uint16 componentID, const juce::String& name, KComponent* module, int a,
                                         int b) override;
    void KeditCTLParameterRequest (juce::uint16 componentID, KComponent* block) override;
    void KeditDeviceControlContainerRequest (juce::uint16 componentID, KBaseObject* device) override;

    /** Open control panels refresh their 3rd-party and generic controls (the panel tree's
        operation; the switch asks for it after a load). */
    void KrefreshThirdPartyControls() override { KEditorPanel::KrefreshThirdPartyControls(); }
    using KEditorPanel::KmarkPresetMembers;

    void KpresetsChanged (KComponent* presetContainer) override;
    void KthirdPartyConfigChanged() override;
    void KmodalDialogResultCallback (int callbackID, int result) override;
    /** The editor changed something: the Save button shows. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void resized() override;

private:
    // --- the online switch's host ---
    bool KhasProject() override { return KgetProject() != nullptr; }
    bool KisProjectModified() override;
    void KsaveProject() override;
    bool KcollectLoadLists (KProjectLoadLists& lists, juce::uint32& errorCode, juce::String& errorText) override;
    bool KopenLoadDialog (KProjectLoadLists& lists) override;
    bool KuploadProject (juce::Array<KPhysicalDevice*>& monitored, KProjectLoadLists& lists, juce::String& errorText) override;
    bool KisDeviceOnline (KPhysicalDevice& device) override;
    double KgetDeviceProgressShare (KPhysicalDevice& device) override;
    void KallDevicesOnline() override;
    bool KgoOffline (bool readBack, juce::int32& errorCode, juce::String& errorText) override;
    void KstopOnlineServices() override;
    void KonlineModeChanged (bool isOnline) override;
    void KshowOnlineOverlay (bool show) override;
    void KstartGoOnlineTimer() override { startTimer (kGoOnlineDelayMs); }
    void KstopGoOnlineTimer() override { stopTimer(); }
    void KselectNoPreset() override;
    bool KhasPresetContainer() override { return kgetPresetContainer() != nullptr; }
    bool KapplyProjectPreset (int presetNumber, bool isOnline) override;
    void KstorePresetChoice (int presetNumber, bool isOnline) override;
    void KmarkPresetMembers (int presetNumber) override;

    void timerCallback() override { onlineSwitch->KgoOnlineTimerFired(); }
    void kswitchPeriodicReads (bool enabled);
    void kupdateTileButtons();
    void kfillPresetSelector();
    KProjectEditor* kgetProjectEditor() const;
    KProjectPresetContainer* kgetPresetContainer() const;
    /** Leaves the listener lists of the project that the editor shows. */
    void kleaveProject();

    int online = 0;
    std::unique_ptr<juce::Label> busyLabel;
    std::unique_ptr<KProjectOnlineSwitch> onlineSwitch;
    std::unique_ptr<juce::ProgressBar> progressBar;
    /** The project whose listener lists the panel joined, and its preset list. */
    KProjectContainer* joinedProject = nullptr;
    KProjectPresetContainer* joinedPresets = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProjectEditorPanel)
};
