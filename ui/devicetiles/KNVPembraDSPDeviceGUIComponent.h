#pragma once

#include "ui/devicetiles/KNVCalvoriaDeviceGUIComponent.h"

/** The base of the Pembra processor tiles: the Calvoria family's tile. */
class KNVPembraDeviceGUIComponent : public KNVCalvoriaDeviceGUIComponent
{
public:
    using KNVCalvoriaDeviceGUIComponent::KNVCalvoriaDeviceGUIComponent;
};

/** The Pembra processor's tile: the family's menu with the processor's firmware work (main
    firmware, I/O cards, front panel), mute and, while the device sits in recovery mode, only
    "Firmware Recovery". Its panel button opens the processor's panel while access is granted,
    and offers the settings reload while the device's setting version differs from this
    software's. A double-click opens nothing. */
class KNVPembraDSPDeviceGUIComponent : public KNVPembraDeviceGUIComponent
{
public:
    explicit KNVPembraDSPDeviceGUIComponent (KComponent* model);
    ~KNVPembraDSPDeviceGUIComponent() override;

    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;
    bool KhandlesPopupAction (int actionID) const override;

    /** The family's tooltip, then the panel button (text, tooltip, enabled). */
    void KupdateAccessState() override;

    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton& KgetPanelButton() noexcept { return panelButton; }

    /** The firmware kind the last firmware item chose. */
    int KgetFirmwareKind() const noexcept { return firmwareKind; }

protected:
    juce::String kgetLogName() const override { return "KNVPembraDSPDeviceGUIComponent"; }

    /** The device's status word reports recovery mode. */
    bool kisInRecoveryMode() const;

    /** The panel button sits on the tile (the model is a Pembra processor). */
    bool khasPanelButton() const { return panelButton.getParentComponent() == this; }

    /** The panel button while the setting version differs: asks and reloads the settings. */
    virtual void kofferSettingReload();

    /** The panel button with access granted: asks the view to open the processor's panel. */
    virtual void kopenPanel();

    juce::TextButton panelButton;
    int firmwareKind = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (KNVPembraDSPDeviceGUIComponent)
};
