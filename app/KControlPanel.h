#pragma once

#include "app/KBaseTitleBarPanel.h"

class KControlDisplay;

/** A workspace panel that shows one live control page: a KControlDisplay in the content area,
    its controls bound to the device's DSP parameters. While online and shown the page's
    controls are subscribed; offline they are re-targeted to no device. By default the panel
    owns its display; the multi-page panel shows displays it keeps itself. Message thread
    only. */
class KControlPanel : public KBaseTitleBarPanel
{
public:
    explicit KControlPanel (KBaseTitleBarPanel* owner);
    /** Deletes the display when the panel owns it. */
    ~KControlPanel() override;

    void KshowPanel() override;
    void KhidePanel() override;
    void KsetActivePanel (KBaseTitleBarPanel* panel) override;
    /** Marks the controls stored in preset n; 200 clears every mark. */
    void KmarkPresetMembers (juce::uint16 presetNumber) override;
    void KmarkThirdPartyControlMembers() override;
    /** Online with a device: re-targets the page to it and subscribes. Otherwise the
        subscription goes off first and the page is re-targeted to device 0. */
    void KsetOnlineMode (int online, juce::uint32 deviceIDLow, juce::uint32 deviceIDHigh, int deviceType) override;
    /** Marks every component of an expandable page modified. */
    void KlayoutChanged() override;
    void KsetZoom (float scale) override;

    /** Shows the display in place of the current one (deleted when owned). Null empties
        the panel. */
    virtual void KsetDisplay (KControlDisplay* newDisplay);
    KControlDisplay* KgetDisplay() const noexcept { return display; }

    /** Subscribed while shown in the chain and online. */
    void KupdateSubscription();
    /** Offline with editing attributes: the display takes their scale. */
    void KapplyDisplayScale();

protected:
    void KsetOwnsDisplay (bool owns) noexcept { ownsDisplay = owns; }
    bool KownsDisplay() const noexcept { return ownsDisplay; }
    /** Re-targets the display's controls: to the device online, to device 0 otherwise. */
    static void kremapDisplay (KControlDisplay& target, int online, juce::uint32 low, juce::uint32 high);
    /** Gives the display's component its page's size and the scale. */
    static void ksizeDisplay (KControlDisplay& target, float scale);

private:
    void kdetachDisplay();

    KControlDisplay* display = nullptr;
    bool ownsDisplay = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlPanel)
};
