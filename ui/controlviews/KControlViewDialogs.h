#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class KControlBaseComponent;
class KProjectPresetContainer;

/** What a control view asks for when it opens one of its dialogs: the new-preset dialog, the
    native control string dialog, the 3rd-party control configuration, or the detail
    configuration of a control bound to a 3rd-party or a generic parameter. The view only says
    which dialog with what; the launch operation of that dialog shows it asynchronously and its
    result comes back through the modal-dialog result dispatch under callbackID. */
struct KControlDialogRequest
{
    enum KDialog : int
    {
        kNewPreset,
        kNativeControlString,
        kThirdPartyControlConfig,
        kThirdPartyDetailConfig,
        kGenericDetailConfig
    };

    KDialog dialog = kNewPreset;
    KControlBaseComponent* control = nullptr;    ///< not owned; the 3rd-party and native string dialogs
    KProjectPresetContainer* presets = nullptr;  ///< not owned; the new-preset dialog
    int presetLimit = 0;                         ///< the new-preset dialog: slots 0 to limit - 1
    juce::String prompt;
    juce::String title;
    bool resizable = true;
    bool escapeCloses = true;
    bool reads = false;                          ///< the 3rd-party detail dialog: the control shows the device's value
    bool writes = false;                         ///< the 3rd-party detail dialog: the control sends values
    int callbackID = 0;
};

/** The seam through which the control views reach the launch operations of their dialogs,
    filled by the user-interface entry (and by the window tests with a recording stand-in).
    Message thread. */
namespace KControlViewDialogs
{
    /** Launches the dialog; false when it could not be launched. */
    using KLauncher = std::function<bool (const KControlDialogRequest&)>;

    /** Installs the launcher (an empty one removes it) and answers the one it replaces. */
    KLauncher KsetLauncher (KLauncher launcher);

    /** Whether a launcher is installed. */
    bool KhasLauncher();

    /** Hands the request to the launcher; without one logs
        "KControlViewDialogs->Klaunch: No dialog launcher installed" (level 1) and answers false. */
    bool Klaunch (const KControlDialogRequest& request);
}
