#pragma once

#include "app/KProjectOnlineSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The top-level panel of an open project. It takes the project online and back through its
    online switch and shows the busy overlay while the loaded devices come online; the console
    asks it whether its project is online. Message thread. */
class KProjectEditorPanel : public juce::Component,
                            private KProjectOnlineHost,
                            private juce::Timer
{
public:
    static constexpr int kGoOnlineDelayMs = 200;

    KProjectEditorPanel();
    ~KProjectEditorPanel() override;

    /** 1 while the project is online, 0 in design mode. A change switches the periodic reads
        of other makers' devices with it: they run only while the project is online. */
    void KsetOnlineMode (int mode);
    bool KisOnline() const noexcept { return online == 1; }

    /** Switches the project's mode; the console's close calls it with (false, true). */
    void kgoOnline (bool goOnline, bool askSave) { onlineSwitch->kgoOnline (goOnline, askSave); }
    /** The title bar's mode button. */
    void KmodeButtonPressed() { onlineSwitch->KmodeButtonPressed(); }
    /** The load dialog's answer. */
    void KloadDialogResult (int result) { onlineSwitch->KloadDialogResult (result); }

    /** The title shown for the project: "New Project" or the project's name. */
    void KsetTitle (const juce::String& title) { panelTitle = title; }
    const juce::String& KgetTitle() const noexcept { return panelTitle; }

    /** The Save button shows while the project has never been saved or opened from a file. */
    void KshowSaveButton() { saveButtonShown = true; }
    void khideSaveButton() { saveButtonShown = false; }
    bool KisSaveButtonShown() const noexcept { return saveButtonShown; }

    KProjectOnlineSwitch& KgetOnlineSwitch() noexcept { return *onlineSwitch; }
    juce::Label& KgetBusyLabel() noexcept { return *busyLabel; }
    juce::ProgressBar& KgetProgressBar() noexcept { return *progressBar; }

    void resized() override;

private:
    // The project and the load dialog come with the project editor; without one the panel
    // has no project to take online.
    bool KhasProject() override { return false; }
    bool KisProjectModified() override { return false; }
    void KsaveProject() override {}
    bool KcollectLoadLists (KProjectLoadLists&, juce::uint32&, juce::String&) override { return false; }
    bool KopenLoadDialog (KProjectLoadLists&) override { return false; }
    bool KuploadProject (juce::Array<KPhysicalDevice*>&, KProjectLoadLists&, juce::String&) override { return false; }
    void KrefreshThirdPartyControls() override {}
    bool KisDeviceOnline (KPhysicalDevice& device) override;
    double KgetDeviceProgressShare (KPhysicalDevice& device) override;
    void KallDevicesOnline() override;
    bool KgoOffline (bool readBack, juce::int32& errorCode, juce::String& errorText) override;
    void KstopOnlineServices() override;
    void KonlineModeChanged (bool isOnline) override;
    void KshowOnlineOverlay (bool show) override;
    void KstartGoOnlineTimer() override { startTimer (kGoOnlineDelayMs); }
    void KstopGoOnlineTimer() override { stopTimer(); }
    void KselectNoPreset() override {}
    bool KhasPresetContainer() override { return false; }
    bool KapplyProjectPreset (int, bool) override { return false; }
    void KstorePresetChoice (int, bool) override {}
    void KmarkPresetMembers (int) override {}

    void timerCallback() override { onlineSwitch->KgoOnlineTimerFired(); }
    void kswitchPeriodicReads (bool enabled);

    int online = 0;
    juce::String panelTitle;
    bool saveButtonShown = false;
    std::unique_ptr<juce::Label> busyLabel;
    std::unique_ptr<KProjectOnlineSwitch> onlineSwitch;
    std::unique_ptr<juce::ProgressBar> progressBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProjectEditorPanel)
};
