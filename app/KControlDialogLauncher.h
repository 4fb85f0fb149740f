#pragma once

struct KControlDialogRequest;

namespace KConsoleStartUp
{
    /** Opens the dialog a control view asks for: activates the dialog's one instance for the
        request's control (or preset container) and shows it asynchronously with the request's
        title, window flags and callback ID. False, with nothing shown, when the request lacks
        what its dialog needs: a control, the preset container of the new-preset dialog, or the
        3rd-party or generic parameter identifier that a detail dialog edits. Installed by
        KstartUserInterface as the control views' dialog launcher. Message thread. */
    bool KlaunchControlDialog (const KControlDialogRequest& request);
}
