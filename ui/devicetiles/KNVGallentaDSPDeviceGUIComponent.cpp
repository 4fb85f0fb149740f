/*
 * Adds a panel button to the base tile and keeps its enabled state and tooltip in step with the
 * device. Selection, online and state changes go to the base class first and then to
 * KupdateAccessState. A press is passed on to the tile's listeners with the device and the tile's
 * position.
 */
#include "ui/devicetiles/KNVGallentaDSPDeviceGUIComponent.h"

#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "ui/devicetiles/KDeviceTileRows.h"

using namespace KDeviceTileRows;

KNVGallentaDSPDeviceGUIComponent::KNVGallentaDSPDeviceGUIComponent (KComponent* model)
    : KNVDeviceGUIComponent (model)
{
    panelButton.setButtonText (KUtility::KgetLocalizedText (kTextOpenPanel));
    panelButton.setEnabled (false);
    panelButton.addListener (this);
    // Being a child of the tile is the flag khasPanelButton reads; for another model the button
    // stays unattached and the later updates skip it.
    if (dynamic_cast<KGallentaDSPPhysicalDevice*> (device) != nullptr)
        addAndMakeVisible (panelButton);
}

KNVGallentaDSPDeviceGUIComponent::~KNVGallentaDSPDeviceGUIComponent()
{
    panelButton.removeListener (this);
}

void KNVGallentaDSPDeviceGUIComponent::KupdateAccessState()
{
    if (! khasPanelButton())
        return;
    const bool online = kisProxyOnline();
    const bool ready = kgetConnectionState() == 1;
    panelButton.setEnabled (online && ready);
    // Being offline outranks not being ready: an offline device gets the "not online" text
    // whatever its connection state.
    panelButton.setTooltip (KUtility::KgetLocalizedShortText (online && ready ? kShortOpenPanel : online ? kShortNotReady : kShortNotOnline));
}

void KNVGallentaDSPDeviceGUIComponent::KsetSelected (bool selected)
{
    KNVDeviceGUIComponent::KsetSelected (selected);
    KupdateAccessState();
}

void KNVGallentaDSPDeviceGUIComponent::KdeviceOnlineStatusChanged (KPhysicalDevice* changed, bool online)
{
    KNVDeviceGUIComponent::KdeviceOnlineStatusChanged (changed, online);
    // Reads the state afresh instead of using the online argument, so all callers share one rule.
    KupdateAccessState();
}

void KNVGallentaDSPDeviceGUIComponent::KdeviceStateChanged (KPhysicalDevice* changed, juce::int32 state)
{
    KNVDeviceGUIComponent::KdeviceStateChanged (changed, state);
    KupdateAccessState();
}

void KNVGallentaDSPDeviceGUIComponent::resized()
{
    KNVDeviceGUIComponent::resized();
    if (khasPanelButton())
        panelButton.setBounds (kgetPanelButtonBounds (40));
}

void KNVGallentaDSPDeviceGUIComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    // The tile has no setup to open.
}

void KNVGallentaDSPDeviceGUIComponent::buttonClicked (juce::Button* button)
{
    // Without a device, a press of the panel button goes to the base class like that of any other
    // button.
    if (button == &panelButton && device != nullptr)
        kcallNVListeners ([this] (KNVDeviceGUIComponentListener& l) { l.KnvDeviceOpenPanelRequestHandler (device, getX(), getY()); });
    else
        KNVDeviceGUIComponent::buttonClicked (button);
}
