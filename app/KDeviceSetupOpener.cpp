/*
 * Chooses the setup dialog for a device or a Dante model and launches it asynchronously. Both
 * entry points end in klaunchSetup, which binds the dialog to its subject and then shows it; a
 * null device opens nothing.
 */
#include "app/KDeviceSetupOpener.h"

#include "discovery/KDantePhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "ui/setup/KDanteDeviceSetupDialog.h"
#include "ui/setup/KDeviceForceDanteSetupDialog.h"
#include "ui/setup/KDeviceSetupChoice.h"
#include "ui/setup/KDeviceSetupDialog.h"
#include "ui/setup/KDeviceWithDanteSetupDialog.h"
#include "ui/widgets/KAsyncDialog.h"

namespace
{
    template <typename Dialog, typename Subject>
    void klaunchSetup (Subject* subject)
    {
        // The subject is set before the launch, so the dialog is not put on screen without one.
        auto* dialog = Dialog::KgetInstance();
        dialog->KactivateDialog (subject);
        KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (Dialog::kTitleRow), true, true, 0);
    }
}

namespace KConsoleStartUp
{
    void KopenDeviceSetup (KPhysicalDevice* device)
    {
        JUCE_ASSERT_MESSAGE_THREAD

        if (device == nullptr)
            return;
        // Tested before the facts are read: a Dante device takes this branch and does not reach
        // the switch, whatever its facts say.
        if (dynamic_cast<KDantePhysicalDevice*> (device) != nullptr)
        {
            klaunchSetup<KDanteDeviceSetupDialog> (device);
            return;
        }
        switch (KDeviceSetupChoice::KchooseDialog (KDeviceSetupChoice::KfactsOf (device)))
        {
            case KDeviceSetupChoice::KDialogKind::withDante: klaunchSetup<KDeviceWithDanteSetupDialog> (device); break;
            case KDeviceSetupChoice::KDialogKind::forceDante: klaunchSetup<KDeviceForceDanteSetupDialog> (device); break;
            case KDeviceSetupChoice::KDialogKind::plain: klaunchSetup<KDeviceSetupDialog> (device); break;
        }
    }

    void KopenDanteModelSetup (KDanteConnectionDetailDevice& model)
    {
        JUCE_ASSERT_MESSAGE_THREAD

        klaunchSetup<KDanteDeviceSetupDialog> (&model);
    }
}
