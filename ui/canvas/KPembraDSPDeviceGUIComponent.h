#pragma once

#include "ui/canvas/KCalvoriaDeviceGUIComponent.h"

class KPembraDSPDevice;

/** The view of a processor of the second family: the family's popup, and up to five buttons
    stacked at the bottom (web interface, scheduler, controller, CAN bus controller and the
    associated Tapview designs) with matching popup entries, all of which only ask the editor
    to open the project-wide configuration. The buttons follow the device's options on every
    refresh. Message thread. */
class KPembraDSPDeviceGUIComponent : public KPembraDeviceGUIComponent,
                                     public juce::Button::Listener
{
public:
    explicit KPembraDSPDeviceGUIComponent (KComponent* model);
    ~KPembraDSPDeviceGUIComponent() override;

    void KobjectInitialize() override;
    void KobtainDataFromModel() override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;

    bool KcopyValueToPreset (int presetIndex) override;
    bool KremovePreset (int presetIndex) override;

    static constexpr int kPopupWebInterface = 56;
    static constexpr int kPopupScheduler = 57;
    static constexpr int kPopupController = 58;

    static constexpr juce::uint16 kNoComponentID = 0xFFFF;

    juce::TextButton& KgetWebButton() noexcept { return webButton; }
    juce::TextButton& KgetSchedulerButton() noexcept { return schedulerButton; }
    juce::TextButton& KgetControllerButton() noexcept { return controllerButton; }
    juce::TextButton& KgetCANButton() noexcept { return canButton; }
    juce::TextButton& KgetTapviewButton() noexcept { return tapviewButton; }

    /** The menu the Tapview button shows: item i + 1 for each associated control device. */
    juce::PopupMenu KgetTapviewMenu();

    /** Carries out the Tapview menu's choice (0 for none): the configuration request with
        that control device, kind 4 without a component ID, else 3. */
    void KperformTapviewChoice (int choice);

private:
    KPembraDSPDevice* kgetProcessor() const;
    /** Reads the five show flags from the device; true when any changed. */
    bool kreadShowFlags();
    void kapplyShowFlags();
    void krequestConfiguration (KBaseObject* object, int kind);

    juce::TextButton webButton, schedulerButton, controllerButton, canButton, tapviewButton;
    bool showWeb = false, showScheduler = false, showController = false, showCAN = false, showTapview = false;

    JUCE_DECLARE_NON_COPYABLE (KPembraDSPDeviceGUIComponent)
};
