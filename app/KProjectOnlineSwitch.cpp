/*
 * Takes a project online and back offline, deciding each step and leaving the actions to the host.
 * Going online runs in stages: kgoOnline starts a timer, the timer opens the load dialog, and the
 * dialog's answer uploads the project and starts watching the loaded devices. Status notifications
 * then repeat the readiness check until the whole list is online, which ends the watch and sets
 * onlineReady. A cancelled dialog, a missing project or a failed upload returns through kgoOnline
 * (false, false). The watch must be stopped before its list can be cleared.
 */
#include "app/KProjectOnlineSwitch.h"

#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"

#include <limits>

namespace
{
    // The kMsg rows are looked up through message(), the kText rows through KgetLocalizedText.
    constexpr int kMsgErrorOnline = 8;
    constexpr int kMsgErrorOffline = 9;
    constexpr int kMsgCannotLocateProject = 14;
    constexpr int kMsgAlreadyGoingOnline = 85;
    constexpr int kMsgPresetAppliedOnline = 95;
    constexpr int kMsgPresetAppliedDesign = 96;
    constexpr int kMsgPresetFailedOnline = 97;
    constexpr int kMsgPresetFailedDesign = 98;
    constexpr int kMsgOfflineWhileLoading = 168;
    constexpr int kMsgReadBackQuestion = 173;
    constexpr int kMsgSaveBeforeLoading = 469;
    constexpr int kTextCancel = 80;
    constexpr int kTextSave = 937;
    constexpr int kTextDiscard = 938;

    const juce::String& message (int row) { return KUtility::KgetLocalizedMessageText (row); }
}

void KProjectLoadLists::Kclear()
{
    upload = KProjectUploadLists();
    states.clear();
    projectFileText.clear();
    projectFileFlag = false;
}

KProjectOnlineSwitch::KProjectOnlineSwitch (KProjectOnlineHost& owner)
    : host (owner)
{
}

// Removes the listeners directly instead of calling kstopMonitorDevieList, which would call the
// host for the overlay and log an error when nothing is watched.
KProjectOnlineSwitch::~KProjectOnlineSwitch()
{
    const juce::ScopedLock sl (monitorLock);
    if (monitoring)
        for (auto* device : monitoredDevices)
            if (device != nullptr)
                device->KremoveStatusListener (this);
    monitoring = false;
    monitoredDevices.clear();
}

bool KProjectOnlineSwitch::KisMonitoring() const
{
    const juce::ScopedLock sl (monitorLock);
    return monitoring;
}

juce::Array<KPhysicalDevice*> KProjectOnlineSwitch::KgetMonitoredDevices() const
{
    const juce::ScopedLock sl (monitorLock);
    // The caller gets a copy made under the lock and can walk it without holding the lock, but the
    // copy does not keep the devices alive.
    return monitoredDevices;
}

//==============================================================================
void KProjectOnlineSwitch::kgoOnline (bool goOnline, bool askSave)
{
    if (goOnline == online)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KProjectEditorPanel::kgoOnline: Already in the same mode. Abort! Mode is :")
                                                  + (online ? "Online" : "Offline"));
        return;
    }

    // The mode to hold after this call, which can differ from the one asked for. When it ends up
    // equal to the current mode, the host is not told of a change.
    bool newMode = goOnline;
    if (goOnline)
    {
        if (KisMonitoring())
        {
            KUtility::KshowWarningOkCancelBox (message (kMsgAlreadyGoingOnline));
            kstopMonitorDevieList();
            newMode = false;
        }
        else
        {
            // Only the timer starts here. The mode still becomes online at the end of this call,
            // before the dialog opens or a device is loaded.
            host.KstartGoOnlineTimer();
        }
    }
    else
    {
        bool readBack = false;
        // A go-online still waiting for its timer must not open the load dialog afterwards.
        host.KstopGoOnlineTimer();
        if (KisMonitoring())
        {
            // With a load still being watched, the read-back question is skipped and readBack
            // stays false, even when askSave is set.
            kstopMonitorDevieList();
        }
        else if (askSave)
        {
            // Answer 0 keeps the current mode, 1 goes offline with read-back, and any other answer
            // goes offline without it.
            const int answer = KUtility::KshowThreeButtonBox (message (kMsgReadBackQuestion), KUtility::KgetLocalizedText (kTextSave),
                                                              KUtility::KgetLocalizedText (kTextDiscard),
                                                              KUtility::KgetLocalizedText (kTextCancel));
            if (answer == 0)
                return;
            readBack = answer == 1;
        }

        // Must follow the stop above, because the list refuses to be cleared while monitoring is
        // set.
        kclearDeviceMonitorList();
        juce::int32 errorCode = 0;
        juce::String errorText;
        if (host.KgoOffline (readBack, errorCode, errorText))
        {
            newMode = false;
        }
        else
        {
            KUtility::KshowWarningOkCancelBox (message (kMsgErrorOffline) + errorText);
            newMode = true;
        }
        host.KstopOnlineServices();
        kshowOnlineOverlay (false);
    }

    // Reset on both ways; only krunReadySteps sets it again, once the watched devices are online.
    onlineReady = false;
    if (newMode == online)
        return;
    // Set before the host is told, so that a host asking KisOnline() during the call sees the new
    // mode.
    online = newMode;
    host.KonlineModeChanged (online);
    if (online)
        kshowOnlineOverlay (true);
}

void KProjectOnlineSwitch::KgoOnlineTimerFired()
{
    host.KstopGoOnlineTimer();
    if (! kopenGoOnlineDialog())
        kgoOnline (false, false);
}

// False means that no dialog is open, and the timer handler then takes the project back offline
// without a question.
bool KProjectOnlineSwitch::kopenGoOnlineDialog()
{
    if (! host.KhasProject())
        return false;

    if (host.KisProjectModified())
    {
        if (! KUtility::KshowYesCancelBox (message (kMsgSaveBeforeLoading)))
            return false;
        host.KsaveProject();
    }

    loadLists.Kclear();
    juce::uint32 errorCode = 0;
    juce::String errorText;
    // A failure stops the way online only with error code 2. With any other code the dialog still
    // opens on the lists as they were collected.
    if (! host.KcollectLoadLists (loadLists, errorCode, errorText) && errorCode == 2)
    {
        KUtility::KshowWarningOkCancelBox (message (kMsgErrorOnline) + errorText);
        return false;
    }
    return host.KopenLoadDialog (loadLists);
}

void KProjectOnlineSwitch::KloadDialogResult (int result)
{
    // Held until the first readiness check, so that notifications of devices loaded in the
    // meantime wait for a complete list.
    const juce::ScopedLock sl (monitorLock);
    kclearDeviceMonitorList();

    if (result == -1)
    {
        kgoOnline (false, false);
        return;
    }

    juce::String errorText;
    if (! host.KhasProject())
    {
        errorText = "\n" + message (kMsgCannotLocateProject);
        KUtility::KshowWarningOkCancelBox (errorText);
        kgoOnline (false, false);
        return;
    }

    // After a failed push the list may already hold devices. Monitoring has not started yet, so
    // the clearing inside kgoOnline can still empty it.
    if (! host.KuploadProject (monitoredDevices, loadLists, errorText))
    {
        KUtility::KshowWarningOkCancelBox (errorText);
        kgoOnline (false, false);
        return;
    }

    host.KrefreshThirdPartyControls();
    kstartMonitorDevieList();
    // Checked at once, because devices already online before the listeners were added may send no
    // further change. An empty list also counts as ready here.
    if (kcheckMonitoredDeviceReady())
        krunReadySteps();
}

void KProjectOnlineSwitch::KmodeButtonPressed()
{
    if (online && KisMonitoring() && ! KUtility::KshowYesNoBox (message (kMsgOfflineWhileLoading)))
        return;
    kgoOnline (! online, true);
}

void KProjectOnlineSwitch::KpresetItemChosen (int itemId)
{
    if (itemId < 1)
        return;
    // Item 1 is preset 0 and item 201 is kNoPreset (200), the highest number accepted; item 202
    // gives 201 and is logged and refused.
    const int presetNumber = (int) (juce::uint16) (itemId - 1);
    if (presetNumber > kNoPreset)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KProjectEditorPanel::KtitleComboBoxActionHandler: Invalid presetID :" + juce::String (presetNumber));
        return;
    }
    if (! host.KhasProject() || ! host.KhasPresetContainer())
        return;

    // kNoPreset has nothing to apply, but is still stored and marked below. A preset that fails to
    // apply leaves the stored choice as it was.
    if (presetNumber != kNoPreset && ! host.KapplyProjectPreset (presetNumber, online))
    {
        KUtility::KshowWarningOkCancelBox (message (online ? kMsgPresetFailedOnline : kMsgPresetFailedDesign));
        return;
    }
    host.KstorePresetChoice (presetNumber, online);
    host.KmarkPresetMembers (presetNumber);
    if (presetNumber != kNoPreset)
        KUtility::KshowInformationBox (message (online ? kMsgPresetAppliedOnline : kMsgPresetAppliedDesign));
}

//==============================================================================
void KProjectOnlineSwitch::kclearDeviceMonitorList()
{
    const juce::ScopedLock sl (monitorLock);
    // Clearing during a watch would lose the pointers needed to take this listener off the devices
    // again.
    if (monitoring)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KProjectEditorPanel::kclearDeviceMonitorList: Monitoring in progress! Cannot clear list! Error!");
        return;
    }
    monitoredDevices.clear();
}

void KProjectOnlineSwitch::kstartMonitorDevieList()
{
    const juce::ScopedLock sl (monitorLock);
    if (monitoring)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KProjectEditorPanel::kstartMonitorDevieList: Monitoring already started! Error!");
        return;
    }
    monitoring = true;
    for (auto* device : monitoredDevices)
        if (device != nullptr)
            device->KaddStatusListener (this);
}

void KProjectOnlineSwitch::kstopMonitorDevieList()
{
    {
        const juce::ScopedLock sl (monitorLock);
        if (! monitoring)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KProjectEditorPanel::kstopMonitorDevieList: Monitoring NOT started! Error!");
            return;
        }
        for (auto* device : monitoredDevices)
            if (device != nullptr)
                device->KremoveStatusListener (this);
        monitoring = false;
    }
    // Outside the scope above, so this method's own hold on the lock has ended before the host is
    // called.
    kshowOnlineOverlay (false);
}

bool KProjectOnlineSwitch::kcheckMonitoredDeviceReady()
{
    const juce::ScopedLock sl (monitorLock);
    if (! monitoring)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KProjectEditorPanel::kcheckMonitoredDeviceReady: Monitoring NOT started! Error!");
        return true;
    }
    // Null entries are skipped, and the first device not yet online ends the check.
    for (auto* device : monitoredDevices)
        if (device != nullptr && ! host.KisDeviceOnline (*device))
            return false;
    // A passed check acts on the host, so callers follow it with krunReadySteps, which ends the
    // watch and keeps later notifications from repeating it.
    host.KallDevicesOnline();
    return true;
}

void KProjectOnlineSwitch::krunReadySteps()
{
    kstopMonitorDevieList();
    kclearDeviceMonitorList();
    onlineReady = true;
    host.KselectNoPreset();
}

void KProjectOnlineSwitch::kshowOnlineOverlay (bool show)
{
    // Keeps the bar from opening with the last value of an earlier load.
    if (show)
        loadProgress = 0.0;
    host.KshowOnlineOverlay (show);
}

//==============================================================================
void KProjectOnlineSwitch::KdeviceStateChanged (KPhysicalDevice*, juce::int32)
{
    // The device and state passed in are not used; each change checks the whole list again.
    if (kcheckMonitoredDeviceReady())
        krunReadySteps();
}

void KProjectOnlineSwitch::KdeviceOperationProgress (KPhysicalDevice*)
{
    const juce::ScopedLock sl (monitorLock);
    if (monitoredDevices.isEmpty())
    {
        // The bar shows a running bar without percentage.
        loadProgress = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    double sum = 0.0;
    for (auto* device : monitoredDevices)
        if (device != nullptr)
            sum += host.KgetDeviceProgressShare (*device);
    // The mean of the shares: three devices at 1.0, 0.5 and 0.0 give 0.5. The empty list has
    // returned above, so the divisor is not zero.
    loadProgress = sum / monitoredDevices.size();
}

void KProjectOnlineSwitch::KdeviceDestroyed (KPhysicalDevice* device)
{
    const juce::ScopedLock sl (monitorLock);
    device->KremoveStatusListener (this);
    // Runs backwards because remove() shifts the later entries down, and goes on after a match so
    // that a device listed twice leaves no dangling pointer.
    for (int i = monitoredDevices.size(); --i >= 0;)
        if (monitoredDevices.getUnchecked (i) == device)
            monitoredDevices.remove (i);
}
