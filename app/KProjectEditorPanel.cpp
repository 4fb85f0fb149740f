#include "app/KProjectEditorPanel.h"

#include "app/KSidePanels.h"
#include "discovery/KDeviceID.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KDeviceProxy.h"

namespace
{
    constexpr int kTextPreparingOnline = 275;
    constexpr juce::uint32 kBusyTextColour = 0xff33ff33;
    constexpr float kBusyFontHeight = 24.0f;
    constexpr int kTitleBand = 33;
}

KProjectEditorPanel::KProjectEditorPanel()
{
    setName ("ProjectEditorPanel");

    busyLabel = std::make_unique<juce::Label> ("BusyLabel", KUtility::KgetLocalizedText (kTextPreparingOnline));
    busyLabel->setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha (0.6f));
    busyLabel->setColour (juce::Label::textColourId, juce::Colour (kBusyTextColour));
    busyLabel->setJustificationType (juce::Justification::centred);
    busyLabel->setFont (juce::Font (kBusyFontHeight));

    onlineSwitch = std::make_unique<KProjectOnlineSwitch> (static_cast<KProjectOnlineHost&> (*this));
    progressBar = std::make_unique<juce::ProgressBar> (onlineSwitch->KgetLoadProgressValue());
    progressBar->setPercentageDisplay (true);
}

KProjectEditorPanel::~KProjectEditorPanel()
{
    stopTimer();
    // The bar reads the switch's progress; it goes first.
    progressBar.reset();
    onlineSwitch.reset();
}

void KProjectEditorPanel::KsetOnlineMode (int mode)
{
    if (mode == online)
        return;
    online = mode;
    kswitchPeriodicReads (KisOnline());
}

void KProjectEditorPanel::kswitchPeriodicReads (bool enabled)
{
    // Only a manager that exists is told: an offline console has none and needs none.
    if (auto* dspProxies = KDSPProxyManager::KfindInstance())
        dspProxies->KsetPeriodicReadEnabled (enabled);
}

void KProjectEditorPanel::resized()
{
    busyLabel->setBounds (0, kTitleBand, getWidth(), getHeight() - kTitleBand);
    progressBar->setBounds (2, 30, getWidth() - 4, 15);
}

//==============================================================================
bool KProjectEditorPanel::KisDeviceOnline (KPhysicalDevice& device)
{
    const auto* proxy = device.KgetProxy();
    return proxy != nullptr && proxy->KgetProxyState() == 1;
}

double KProjectEditorPanel::KgetDeviceProgressShare (KPhysicalDevice& device)
{
    const auto* proxy = device.KgetProxy();
    const auto* identity = proxy != nullptr ? proxy->KgetDeviceIDRecord() : nullptr;
    if (identity == nullptr)
        return 0.0;
    if ((identity->KgetStatusFlags() & KDeviceID::kProgressFlag) != 0 && proxy->KisLoadingInProgress())
        return identity->KgetProgressFraction();
    return 1.0;
}

void KProjectEditorPanel::KallDevicesOnline()
{
    kswitchPeriodicReads (true);
}

bool KProjectEditorPanel::KgoOffline (bool, juce::int32& errorCode, juce::String&)
{
    errorCode = 0;
    return true;
}

void KProjectEditorPanel::KstopOnlineServices()
{
    kswitchPeriodicReads (false);
}

void KProjectEditorPanel::KonlineModeChanged (bool isOnline)
{
    const int mode = isOnline ? 1 : 0;
    if (auto* palette = KComponentSelectionPanel::KfindInstance())
        palette->KsetOnlineMode (mode);
    if (auto* inspector = KObjectPropertyPanel::KfindInstance())
        inspector->KsetOnlineMode (mode);
    // The console refuses to quit and closes nothing while the project is online, from the
    // moment the switch starts.
    online = mode;
}

void KProjectEditorPanel::KshowOnlineOverlay (bool show)
{
    for (juce::Component* part : { (juce::Component*) busyLabel.get(), (juce::Component*) progressBar.get() })
    {
        if (show)
        {
            if (part->getParentComponent() != this)
                addAndMakeVisible (part);
            part->setVisible (true);
        }
        else if (part->getParentComponent() == this)
        {
            removeChildComponent (part);
        }
    }
}
