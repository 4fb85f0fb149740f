#pragma once

#include "ui/devicetiles/KNVDeviceGUIComponent.h"

/** The Gallenta processor's tile: the tile base's menu, and a panel button that opens the
    processor's panel while the device is online and ready. A double-click opens nothing. */
class KNVGallentaDSPDeviceGUIComponent : public KNVDeviceGUIComponent
{
public:
    explicit KNVGallentaDSPDeviceGUIComponent (KComponent* model);
    ~KNVGallentaDSPDeviceGUIComponent() override;

    void KsetSelected (bool selected) override;

    /** The panel button's state and tooltip. */
    virtual void KupdateAccessState();

    void KdeviceOnlineStatusChanged (KPhysicalDevice* device, bool online) override;
    void KdeviceStateChanged (KPhysicalDevice* device, juce::int32 state) override;

    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton& KgetPanelButton() noexcept { return panelButton; }

private:
    bool khasPanelButton() const { return panelButton.getParentComponent() == this; }

    juce::TextButton panelButton;

    JUCE_DECLARE_NON_COPYABLE (KNVGallentaDSPDeviceGUIComponent)
};
