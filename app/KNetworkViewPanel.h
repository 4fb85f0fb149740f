#pragma once

#include "app/KNetworkViewDisplay.h"
#include "foundation/KListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** What the network view panel asks of its owner, the console. */
class KNetworkViewPanelListener
{
public:
    virtual ~KNetworkViewPanelListener() = default;

    /** The user asked for a new project made of the devices with these 64-bit IDs. */
    virtual void KnewProjectFromDevicesRequest (const juce::Array<juce::uint64>& deviceIDs) = 0;
};

/** The top-level panel of the network view: shows the display of discovered devices in a
    scroll window under a strip of five buttons (new project from the selected devices, clock
    update of all devices, remote device by address, removal of offline devices, refresh), and
    tells its listeners what the user asks of the console. Message thread. */
class KNetworkViewPanel : public juce::Component,
                          public KNetworkViewDisplayListener,
                          private juce::Button::Listener
{
public:
    KNetworkViewPanel();
    ~KNetworkViewPanel() override;

    /** Null and duplicates are ignored. */
    void KaddListener (KNetworkViewPanelListener* listener) { listeners.Kadd (listener); }
    void KremoveListener (KNetworkViewPanelListener* listener) { listeners.Kremove (listener); }
    bool KhasListener (const KNetworkViewPanelListener* listener) const { return listeners.Kcontains (listener); }

    /** Takes the display (replacing any previous one), listens to it and shows it in the
        scroll window. */
    void KsetNetworkViewDisplay (std::unique_ptr<KNetworkViewDisplay> display);
    KNetworkViewDisplay* KgetNetworkViewDisplay() const noexcept { return networkViewDisplay.get(); }

    // --- the display's requests ---

    /** The new-project button is enabled only while tiles are selected. */
    void KselectionStatusChanged (bool hasSelection) override;
    /** The live views of a device without a project are not opened here yet: logged. */
    void KopenDeviceViewRequest (KBaseObject* device, int left, int top) override;
    void KopenControlPanelRequest (KBaseObject* device, int left, int top) override;

    juce::TextButton& KgetNewProjectButton() noexcept { return newProjectButton; }
    juce::TextButton& KgetClockButton() noexcept { return clockButton; }
    juce::TextButton& KgetRemoteDeviceButton() noexcept { return remoteDeviceButton; }
    juce::TextButton& KgetRemoveOfflineButton() noexcept { return removeOfflineButton; }
    juce::TextButton& KgetRefreshButton() noexcept { return refreshButton; }
    juce::Viewport& KgetScrollWindow() noexcept { return scrollWindow; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;

    KListenerList<KNetworkViewPanelListener> listeners;
    juce::Viewport scrollWindow;
    juce::TextButton newProjectButton, clockButton, remoteDeviceButton, removeOfflineButton, refreshButton;
    std::unique_ptr<KNetworkViewDisplay> networkViewDisplay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KNetworkViewPanel)
};
