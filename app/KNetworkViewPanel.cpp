#include "app/KNetworkViewPanel.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "services/KCalvoriaService.h"
#include "ui/dialogs/KConsoleWanDeviceDialog.h"
#include "ui/widgets/KAsyncDialog.h"

namespace
{
    constexpr juce::uint32 kStripNetworkViewBackground = 0xff2b2f33;
    constexpr int kStripTextNewProject = 8;
    constexpr int kStripTextRemoveOffline = 347;
    constexpr int kStripTextSyncClock = 764;
    constexpr int kStripTextRemoteDevice = 929;
    constexpr int kStripTextRefresh = 1002;
}

KNetworkViewPanel::KNetworkViewPanel()
{
    setName ("NetworkViewPanel");
    setOpaque (true);
    addAndMakeVisible (scrollWindow);

    const std::pair<juce::TextButton*, int> buttons[] = { { &newProjectButton, kStripTextNewProject }, { &clockButton, kStripTextSyncClock },
                                                          { &remoteDeviceButton, kStripTextRemoteDevice },
                                                          { &removeOfflineButton, kStripTextRemoveOffline },
                                                          { &refreshButton, kStripTextRefresh } };
    for (const auto& [button, row] : buttons)
    {
        button->setButtonText (KUtility::KgetLocalizedText (row));
        button->addListener (this);
        addAndMakeVisible (button);
    }
    newProjectButton.setEnabled (false);
}

KNetworkViewPanel::~KNetworkViewPanel()
{
    scrollWindow.setViewedComponent (nullptr, false);
    if (networkViewDisplay != nullptr)
        networkViewDisplay->KremoveDisplayListener (this);
}

void KNetworkViewPanel::KsetNetworkViewDisplay (std::unique_ptr<KNetworkViewDisplay> display)
{
    scrollWindow.setViewedComponent (nullptr, false);
    if (networkViewDisplay != nullptr)
        networkViewDisplay->KremoveDisplayListener (this);

    networkViewDisplay = std::move (display);
    if (networkViewDisplay != nullptr)
    {
        networkViewDisplay->KaddDisplayListener (this);
        scrollWindow.setViewedComponent (networkViewDisplay.get(), false);
        resized();
    }
    newProjectButton.setEnabled (networkViewDisplay != nullptr && networkViewDisplay->KhasSelection());
}

void KNetworkViewPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kStripNetworkViewBackground));
}

void KNetworkViewPanel::resized()
{
    scrollWindow.setBounds (getLocalBounds());
    const int width = getWidth();
    if (networkViewDisplay != nullptr)
        networkViewDisplay->KsetDisplaySize (width, getHeight());

    newProjectButton.setBounds (width - 462, 2, 130, 30);
    clockButton.setBounds (width - 332, 2, 100, 30);
    remoteDeviceButton.setBounds (width - 232, 2, 100, 30);
    removeOfflineButton.setBounds (width - 132, 2, 100, 30);
    refreshButton.setBounds (width - 32, 2, 30, 30);
    for (auto* button : { &newProjectButton, &clockButton, &remoteDeviceButton, &removeOfflineButton, &refreshButton })
        button->toFront (false);
}

void KNetworkViewPanel::KselectionStatusChanged (bool hasSelection)
{
    newProjectButton.setEnabled (hasSelection);
}

void KNetworkViewPanel::KopenDeviceViewRequest (KBaseObject*, int, int)
{
    KUtility::KwriteLog (K_LOG_WARNING, "KNetworkViewPanel::KopenDeviceViewRequest: Live device views are not available here.");
}

void KNetworkViewPanel::KopenControlPanelRequest (KBaseObject*, int, int)
{
    KUtility::KwriteLog (K_LOG_WARNING, "KNetworkViewPanel::KopenControlPanelRequest: Live device views are not available here.");
}

void KNetworkViewPanel::buttonClicked (juce::Button* button)
{
    if (button == &newProjectButton)
    {
        if (networkViewDisplay == nullptr)
            return;
        juce::Array<juce::uint64> deviceIDs;
        networkViewDisplay->KgetSelectedDeviceIDs (deviceIDs);
        if (! deviceIDs.isEmpty())
            listeners.Kcall ([&deviceIDs] (KNetworkViewPanelListener& l) { l.KnewProjectFromDevicesRequest (deviceIDs); });
    }
    else if (button == &removeOfflineButton)
    {
        if (networkViewDisplay != nullptr)
            networkViewDisplay->KremoveAllOfflineDevices();
    }
    else if (button == &clockButton)
    {
        if (networkViewDisplay != nullptr)
            networkViewDisplay->KupdateAllDeviceClocks();
    }
    else if (button == &remoteDeviceButton)
    {
        auto* dialog = KConsoleWanDeviceDialog::KgetInstance();
        KConsoleWanDeviceScreen::KresetScreen();
        KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (KConsoleWanDeviceDialog::kTitleRow), true, false,
                                      KConsoleWanDeviceDialog::kCallbackID);
    }
    else if (button == &refreshButton)
    {
        KCalvoriaService::KgetInstance().KsendDeviceInfoRequest();
    }
}
