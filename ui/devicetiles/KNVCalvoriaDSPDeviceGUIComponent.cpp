/*
 * Extends the family tile with mute, design export and a panel button. The button becomes a child
 * only if the device is a Calvoria processor, and the later steps ask for its parent to learn
 * whether it is in use. Its state is renewed in KupdateAccessState, which the base class calls on
 * status changes.
 */
#include "ui/devicetiles/KNVCalvoriaDSPDeviceGUIComponent.h"

#include "discovery/KCalvoriaPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSafeFileSave.h"
#include "ui/devicetiles/KDeviceTileRows.h"

using namespace KDeviceTileRows;

KNVCalvoriaDSPDeviceGUIComponent::KNVCalvoriaDSPDeviceGUIComponent (KComponent* model)
    : KNVCalvoriaDeviceGUIComponent (model)
{
    panelButton.setButtonText (KUtility::KgetLocalizedText (kTextOpenPanel));
    panelButton.setEnabled (false);
    panelButton.addListener (this);
    // Makes the base class call KupdateAccessState on selection, online and state changes. Without
    // it the button, disabled above, would not follow the device's status.
    accessFollowsStatus = true;
    if (dynamic_cast<KCalvoriaDSPPhysicalDevice*> (device) != nullptr)
        addAndMakeVisible (panelButton);
}

KNVCalvoriaDSPDeviceGUIComponent::~KNVCalvoriaDSPDeviceGUIComponent()
{
    panelButton.removeListener (this);
}

bool KNVCalvoriaDSPDeviceGUIComponent::KhandlesPopupAction (int actionID) const
{
    // The export needs the processor itself; mute any device of the family.
    if (actionID == kPopupExportDesign)
        return dynamic_cast<KCalvoriaDSPPhysicalDevice*> (device) != nullptr;
    return actionID == kPopupMute || actionID == kPopupUnmute || KNVCalvoriaDeviceGUIComponent::KhandlesPopupAction (actionID);
}

bool KNVCalvoriaDSPDeviceGUIComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    // Offered at all times but enabled only when the device is online and in connection state 1,
    // the state that also counts as ready for the panel button.
    kaddItem (menu, kPopupExportDesign, KUtility::KgetLocalizedText (kTextExportDesign),
              kisProxyOnline() && kgetConnectionState() == 1);
    menu.addSeparator();
    kaddFamilyItems (menu);
    return true;
}

void KNVCalvoriaDSPDeviceGUIComponent::KperformPopupAction (int actionID)
{
    if (actionID == kPopupMute || actionID == kPopupUnmute)
        kmute (actionID == kPopupMute);
    else if (actionID == kPopupExportDesign)
        kexportDesign();
    else
        KNVCalvoriaDeviceGUIComponent::KperformPopupAction (actionID);
}

void KNVCalvoriaDSPDeviceGUIComponent::kexportDesign()
{
    auto* processor = dynamic_cast<KCalvoriaDSPPhysicalDevice*> (device);
    if (processor == nullptr)
        return;

    // The tile may be removed while the file dialog is open. The hold reports this, and the flow
    // then ends before the processor is used again.
    const KFlowHold hold (*this, "KNVCalvoriaDSPDeviceGUIComponent->kexportDesign");
    const auto file = KUtility::KbrowseForFileToSave (KUtility::KgetLocalizedMessageText (kMessageChooseDesignFile), "*.sxml");
    if (file == juce::File() || hold.Kgone())
        return;

    // Has to exist before the export starts, so that a failure during the save can be explained in
    // the warning.
    const KSaveFailureRecord record;
    if (processor->KexportDeviceSchamaticAndPresetToFile (file.getFullPathName()))
        KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (kMessageExportDone));
    else
        KUtility::KshowWarningOkCancelBox (record.KexplainFailure (KUtility::KgetLocalizedMessageText (kMessageExportFailed)));
}

void KNVCalvoriaDSPDeviceGUIComponent::KupdateAccessState()
{
    // The family's tooltip comes first; the button then gets its own. False means that this tile
    // makes no upgrade offer on it.
    KNVCalvoriaDeviceGUIComponent::KupdateAccessState();
    if (panelButton.getParentComponent() == this)
        kupdatePanelButton (panelButton, false);
}

void KNVCalvoriaDSPDeviceGUIComponent::resized()
{
    KNVCalvoriaDeviceGUIComponent::resized();
    if (panelButton.getParentComponent() == this)
        panelButton.setBounds (kgetPanelButtonBounds (60));
}

void KNVCalvoriaDSPDeviceGUIComponent::buttonClicked (juce::Button* button)
{
    // Clicks on the buttons of the base classes arrive here too and must be passed on.
    if (button != &panelButton)
    {
        KNVCalvoriaDeviceGUIComponent::buttonClicked (button);
        return;
    }
    // Listeners get the tile's position along with the device. The conditions for opening are not
    // repeated here, as the button is enabled only while they hold.
    if (device != nullptr)
        kcallNVListeners ([this] (KNVDeviceGUIComponentListener& l) { l.KnvDeviceOpenPanelRequestHandler (device, getX(), getY()); });
}
