#pragma once

#include "discovery/KPhysicalDeviceStatusListener.h"
#include "project/KProjectContainer.h"

#include <juce_core/juce_core.h>

class KPhysicalDevice;

/** What the project offers the load dialog and what the user chose there: the per-device
    lists of the upload, the check of the project file and the skip-Dante choice. */
struct KProjectLoadLists
{
    KProjectUploadLists upload;
    /** The compile's state of each device, as the load dialog reads them. */
    juce::Array<int> states;
    juce::String projectFileText;
    bool projectFileFlag = false;
    bool skipDante = false;

    /** Empties the per-device lists and the project-file check; the skip-Dante choice stays. */
    void Kclear();
};

/** The parts of the project panel and the system that the road online acts on: the project,
    the load dialog, the devices and the widgets. The panel answers for the real ones, tests
    for fakes. Message thread unless said otherwise. */
class KProjectOnlineHost
{
public:
    virtual ~KProjectOnlineHost() = default;

    /** A project editor with its project container is installed. */
    virtual bool KhasProject() = 0;
    virtual bool KisProjectModified() = 0;
    /** The panel's listeners are asked to save the project; they do it before returning. */
    virtual void KsaveProject() = 0;
    /** Compiles every device of the project into one entry of each list. */
    virtual bool KcollectLoadLists (KProjectLoadLists& lists, juce::uint32& errorCode, juce::String& errorText) = 0;
    /** Launches the load dialog on the lists; its result comes back through
        KProjectOnlineSwitch::KloadDialogResult. False when it could not be shown. */
    virtual bool KopenLoadDialog (KProjectLoadLists& lists) = 0;
    /** Switches the editors online and pushes the chosen devices; every push appends the
        discovered device it loads to the monitored list. True when every push succeeded. */
    virtual bool KuploadProject (juce::Array<KPhysicalDevice*>& monitored, KProjectLoadLists& lists, juce::String& errorText) = 0;
    virtual void KrefreshThirdPartyControls() = 0;
    /** The device's proxy exists and reports it online. Called under the monitor lock. */
    virtual bool KisDeviceOnline (KPhysicalDevice& device) = 0;
    /** The part of its load the device has done, 0 to 1 (1 when not loading). */
    virtual double KgetDeviceProgressShare (KPhysicalDevice& device) = 0;
    /** Every watched device is online: Dante subscriptions are cleared and the periodic reads
        of other makers' devices start. */
    virtual void KallDevicesOnline() = 0;
    /** Stops the online services and, with read-back, reads the run-time values of the online
        devices back into the project. */
    virtual bool KgoOffline (bool readBack, juce::int32& errorCode, juce::String& errorText) = 0;
    /** The periodic reads and the 3rd-party connections stop; called on every way offline. */
    virtual void KstopOnlineServices() = 0;
    /** The title bar, the editors and the side panels take the new mode; back offline, the
        palette and the inspector serve the display the panel shows. */
    virtual void KonlineModeChanged (bool online) = 0;
    virtual void KshowOnlineOverlay (bool show) = 0;
    virtual void KstartGoOnlineTimer() = 0;
    virtual void KstopGoOnlineTimer() = 0;
    /** The preset combo box selects "Select Preset" and reports it asynchronously. */
    virtual void KselectNoPreset() = 0;

    // The preset combo box's choice.
    virtual bool KhasPresetContainer() = 0;
    virtual bool KapplyProjectPreset (int presetNumber, bool online) = 0;
    /** Stores the number as the online preset, or as the design preset (marking the project
        modified when it changed). */
    virtual void KstorePresetChoice (int presetNumber, bool online) = 0;
    virtual void KmarkPresetMembers (int presetNumber) = 0;
};

/** The project's way online and back: the save question, the load lists, the load dialog,
    the push, the watching of every loaded device until all report online, and the way back
    with the optional read-back. It decides; the host acts.

    Message thread, except the device-destroyed notification, which comes on the thread that
    deletes the device. The monitor lock (re-entrant) guards the monitoring flag and the
    monitored list; no other lock of ours is held when it is taken. */
class KProjectOnlineSwitch : public KPhysicalDeviceStatusListener
{
public:
    static constexpr int kNoPresetItem = 201;
    static constexpr int kNoPreset = 200;

    explicit KProjectOnlineSwitch (KProjectOnlineHost& host);
    /** Leaves the listener lists of the devices still watched. */
    ~KProjectOnlineSwitch() override;

    /** Switches the mode; see the panel's mode button and the console's project close. */
    void kgoOnline (bool online, bool askSave);
    /** The go-online timer ran out: the load dialog opens, or the project goes back offline. */
    void KgoOnlineTimerFired();
    bool kopenGoOnlineDialog();
    /** The load dialog's answer: -1 cancelled, anything else loads. */
    void KloadDialogResult (int result);
    /** The mode button: asks first when a load is still watched. */
    void KmodeButtonPressed();
    /** The preset combo box's item (preset number + 1). */
    void KpresetItemChosen (int itemId);

    void kclearDeviceMonitorList();
    void kstartMonitorDevieList();
    void kstopMonitorDevieList();
    bool kcheckMonitoredDeviceReady();

    bool KisOnline() const noexcept { return online; }
    bool KisOnlineReady() const noexcept { return onlineReady; }
    bool KisMonitoring() const;
    double KgetLoadProgress() const noexcept { return loadProgress; }
    /** The value the progress bar reads. */
    double& KgetLoadProgressValue() noexcept { return loadProgress; }
    juce::Array<KPhysicalDevice*> KgetMonitoredDevices() const;
    KProjectLoadLists& KgetLoadLists() noexcept { return loadLists; }

    void KdeviceStateChanged (KPhysicalDevice* device, juce::int32 state) override;
    void KdeviceOperationProgress (KPhysicalDevice* device) override;
    void KdeviceDestroyed (KPhysicalDevice* device) override;

private:
    void krunReadySteps();
    void kshowOnlineOverlay (bool show);

    KProjectOnlineHost& host;
    juce::CriticalSection monitorLock;
    bool online = false;
    bool onlineReady = false;
    bool monitoring = false;
    juce::Array<KPhysicalDevice*> monitoredDevices;
    double loadProgress = 0.0;
    KProjectLoadLists loadLists;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProjectOnlineSwitch)
};
