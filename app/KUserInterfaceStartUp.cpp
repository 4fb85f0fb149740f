#include "app/KUserInterfaceStartUp.h"

#include "app/KControlDialogLauncher.h"
#include "app/KDeviceSetupOpener.h"

#include "foundation/KLookAndFeelSeam.h"
#include "foundation/KModalDialogs.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KDanteViewComponents.h"
#include "ui/controlviews/KControlViewDialogs.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/devicetiles/KDeviceSetupLauncher.h"
#include "ui/devicetiles/KDeviceTileRegistration.h"
#include "ui/devicetiles/KNVDanteDeviceGUIComponent.h"
#include "ui/editors/KEditorCopyBuffer.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/widgets/KAlertDialogHandler.h"
#include "ui/widgets/KFrameworkFontScan.h"
#include "ui/widgets/TapviewLookAndFeel.h"

namespace
{
    KAlertDialogHandler& alertDialogHandler()
    {
        static KAlertDialogHandler handler;
        return handler;
    }
}

namespace KConsoleStartUp
{
    void KstartUserInterface()
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

        // Before any font is used: the framework lists its fonts then, once, and a pipe among
        // them would hold the start-up in its open.
        KFrameworkFontScan::KkeepToRegularFiles();
        KUtility::KinstallLookAndFeelFactory();
        // The views and editors register their constructors here as they are built.
        KCanvasViews::KregisterConstructors();
        KControlViews::KregisterConstructors();
        KEditors::KregisterConstructors();
        KDeviceTiles::KregisterConstructors();
        KUtility::KsetDialogHandler (&alertDialogHandler());
        KControlViewDialogs::KsetLauncher (&KlaunchControlDialog);
        KDeviceTiles::KsetDeviceSetupOpener (&KopenDeviceSetup);
        KNVDanteDeviceGUIComponent::KsetSetupDialogOpener ([] (KPhysicalDevice& device) { KopenDeviceSetup (&device); });
        KDVDanteOverviewGUIComponent::KsetSetupOpener (&KopenDanteModelSetup);
    }

    void KstopUserInterface()
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

        KControlViewDialogs::KsetLauncher ({});
        KDeviceTiles::KsetDeviceSetupOpener ({});
        KNVDanteDeviceGUIComponent::KsetSetupDialogOpener ({});
        KDVDanteOverviewGUIComponent::KsetSetupOpener ({});
        if (KUtility::KgetDialogHandler() == &alertDialogHandler())
            KUtility::KsetDialogHandler (nullptr);
        KUtility::KsetLookAndFeelFactory ({});
        // The copied objects must not outlive the definitions and registries they refer to.
        KEditorCopyBuffer::KclearCopyBuffer();
    }
}
