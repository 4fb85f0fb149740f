#pragma once

#include "ui/devicetiles/KNVCalvoriaDeviceGUIComponent.h"

/** The Calvoria processor's tile: the family's tile with mute, the export of the device's
    design to a file, and an "Open Device Panel" button that opens the processor's panel only
    while the device is online, ready, of compatible firmware and logged in. */
class KNVCalvoriaDSPDeviceGUIComponent : public KNVCalvoriaDeviceGUIComponent
{
public:
    explicit KNVCalvoriaDSPDeviceGUIComponent (KComponent* model);
    ~KNVCalvoriaDSPDeviceGUIComponent() override;

    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;
    bool KhandlesPopupAction (int actionID) const override;

    /** The family's tooltip, then the panel button's state. */
    void KupdateAccessState() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton& KgetPanelButton() noexcept { return panelButton; }

private:
    void kexportDesign();

    juce::TextButton panelButton;

    JUCE_DECLARE_NON_COPYABLE (KNVCalvoriaDSPDeviceGUIComponent)
};
