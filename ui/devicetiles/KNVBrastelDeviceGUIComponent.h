#pragma once

#include "ui/devicetiles/KNVPembraControlDeviceGUIComponent.h"

/** The tile of a wall controller (also the wall-panel I/O panels): the control tiles' menu,
    booting into recovery mode, and, while the controller sits in recovery mode, only
    "Firmware Recovery"; an overlay while a firmware update runs. */
class KNVBrastelDeviceGUIComponent : public KNVPembraControlDeviceGUIComponent
{
public:
    using KNVPembraControlDeviceGUIComponent::KNVPembraControlDeviceGUIComponent;

    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;
    bool KhandlesPopupAction (int actionID) const override;

    /** Keeps the proxy's firmware-update flag, then the tile base's. */
    void KobtainDataFromModel() override;

    void paint (juce::Graphics& g) override;

protected:
    juce::String kgetLogName() const override { return "KNVBrastelDeviceGUIComponent"; }

private:
    bool kisWallController() const;
    bool kisInRecoveryMode() const;
};
