#pragma once

#include "ui/devicetiles/KNVDeviceGUIComponent.h"

/** The tile of the Pembra family's control units and Tapview touch panels: device setup,
    front-panel flashing, clearing user data, firmware update, reconnecting a remote device,
    rebooting, and for panels with preset files their synchronisation and clearing, each
    asked with its own question. Only items the tile runs are offered; without a discovered
    device of the family the menu holds only the tile base's item. Message thread. */
class KNVPembraControlDeviceGUIComponent : public KNVDeviceGUIComponent
{
public:
    static constexpr int kPopupFlash = 10;
    static constexpr int kPopupStopFlash = 11;
    static constexpr int kPopupClearData = 13;
    static constexpr int kPopupReboot = 14;
    static constexpr int kPopupReconnectWan = 22;
    static constexpr int kPopupSyncPresetFiles = 24;
    static constexpr int kPopupClearPresetFiles = 25;

    /** The panel's remote commands behind the preset-file items. */
    static constexpr int kSyncPresetFilesCommand = 45;
    static constexpr int kClearPresetFilesCommand = 46;

    using KNVDeviceGUIComponent::KNVDeviceGUIComponent;

    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;
    bool KhandlesPopupAction (int actionID) const override;

protected:
    /** The control tiles' menu, in its order. */
    void kaddControlItems (juce::PopupMenu& menu);

    /** Asks the item's own question, then hands the command to the panel's proxy. */
    void krunPresetFileCommand (int actionID);

    virtual juce::String kgetLogName() const { return "KNVPembraControlDeviceGUIComponent"; }
};
