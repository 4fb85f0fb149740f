/*
 * Turns a control view's request into an open dialog. KlaunchControlDialog hands the request to
 * kprepareDialog, which picks the dialog by kind, checks that the request carries what it edits,
 * activates the shared instance and returns it as the window's content. A null return stops the
 * launch, with a log entry and a false result.
 */
#include "app/KControlDialogLauncher.h"

#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "foundation/KLogger.h"
#include "pages/KControlBaseComponent.h"
#include "ui/controlviews/KControlViewDialogs.h"
#include "ui/dialogs/KConsole3rdPartyControlConfigDialog.h"
#include "ui/dialogs/KConsole3rdPartyDialog.h"
#include "ui/dialogs/KConsoleGenericControlDialog.h"
#include "ui/dialogs/KConsoleNativeControlStringDialog.h"
#include "ui/dialogs/KConsoleNewPresetDialog.h"
#include "ui/widgets/KAsyncDialog.h"

namespace
{
    // The dialog's content made ready for the request, or null when the request cannot fill it.
    juce::Component* kprepareDialog (const KControlDialogRequest& request)
    {
        // May be null here: the new-preset dialog does not use it, and each of the other cases
        // checks it.
        auto* control = request.control;
        switch (request.dialog)
        {
            case KControlDialogRequest::kNewPreset:
            {
                // Tested before KgetInstance, as in the cases below, so a refused request neither
                // creates the dialog nor changes what it was last activated for.
                if (request.presets == nullptr)
                    return nullptr;
                auto* dialog = KConsoleNewPresetDialog::KgetInstance();
                dialog->KactivateDialog (request.presets, request.presetLimit, request.prompt);
                return dialog;
            }
            case KControlDialogRequest::kNativeControlString:
                if (control == nullptr)
                    return nullptr;
                // Activation is a static call here and takes no instance, unlike in the other
                // cases.
                KConsoleNativeControlStringDialog::KactivateDialog (control);
                return KConsoleNativeControlStringDialog::KgetInstance();
            case KControlDialogRequest::kThirdPartyControlConfig:
            {
                if (control == nullptr)
                    return nullptr;
                auto* dialog = KConsole3rdPartyControlConfigDialog::KgetInstance();
                dialog->KactivateDialog (control);
                return dialog;
            }
            case KControlDialogRequest::kThirdPartyDetailConfig:
            {
                // One null test covers two refusals: no control at all, and a control whose first
                // parameter identifier is of another type, for which dynamic_cast gives null.
                auto* identifier = control != nullptr ? dynamic_cast<KDSP3rdPartyParameterID*> (control->KgetFirstDSPParameterID()) : nullptr;
                if (identifier == nullptr)
                    return nullptr;
                auto* dialog = KConsole3rdPartyDialog::KgetInstance();
                dialog->KactivateDialog (control, identifier, request.reads, request.writes);
                return dialog;
            }
            case KControlDialogRequest::kGenericDetailConfig:
            {
                auto* identifier = control != nullptr ? dynamic_cast<KDSPGenericParameterID*> (control->KgetFirstDSPParameterID()) : nullptr;
                if (identifier == nullptr)
                    return nullptr;
                auto* dialog = KConsoleGenericControlDialog::KgetInstance();
                dialog->KactivateDialog (control, identifier);
                return dialog;
            }
        }
        // Reached only for a value that matches none of the cases; the caller treats it like a
        // request that lacks its data.
        return nullptr;
    }
}

namespace KConsoleStartUp
{
    bool KlaunchControlDialog (const KControlDialogRequest& request)
    {
        JUCE_ASSERT_MESSAGE_THREAD

        auto* content = kprepareDialog (request);
        if (content == nullptr)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KConsoleStartUp->KlaunchControlDialog: Dialog " + juce::String ((int) request.dialog)
                                        + " lacks what it edits. Operation aborted!");
            return false;
        }
        // The launch does not wait for the user, so the true below says that the dialog was
        // launched, not how it was answered.
        KUtility::KlaunchAsyncDialog (content, request.title, request.resizable, request.escapeCloses, request.callbackID);
        return true;
    }
}
