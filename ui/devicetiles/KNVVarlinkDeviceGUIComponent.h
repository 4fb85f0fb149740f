#pragma once

#include "ui/devicetiles/KNVDeviceGUIComponent.h"

/** The tile of the IP-to-serial adapter: "Device Setup..." (also by double-click) opens the
    adapter's setup dialog; offline the device can be removed. */
class KNVVarlinkDeviceGUIComponent : public KNVDeviceGUIComponent
{
public:
    using KNVDeviceGUIComponent::KNVDeviceGUIComponent;

    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;
    bool KhandlesPopupAction (int actionID) const override;
};
