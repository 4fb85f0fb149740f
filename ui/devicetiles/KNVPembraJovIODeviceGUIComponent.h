#pragma once

#include "ui/devicetiles/KNVPembraDSPDeviceGUIComponent.h"

/** The tile of a wall-panel I/O unit: the Pembra processor's tile whose panel button opens the
    unit's I/O panel, which boots the device into recovery mode from its menu, and whose
    access state follows every flag-word change. */
class KNVPembraJovIODeviceGUIComponent : public KNVPembraDSPDeviceGUIComponent
{
public:
    using KNVPembraDSPDeviceGUIComponent::KNVPembraDSPDeviceGUIComponent;

    void KperformPopupAction (int actionID) override;
    bool KhandlesPopupAction (int actionID) const override;

    /** The family's, then the access state. */
    void KupdateFlagWord (juce::uint32 word) override;

protected:
    void kofferSettingReload() override;
    void kopenPanel() override;
};
