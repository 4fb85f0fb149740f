#pragma once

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

/** The display of the devices found on the network, inside the network view panel. Its
    tiles come with the network view itself; for now it only fills its area. Message thread. */
class KNetworkViewDisplay : public juce::Component
{
public:
    KNetworkViewDisplay();

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KNetworkViewDisplay)
};

/** The top-level panel of the network view: owns its display and tells its listeners what the
    user asks of the console. Message thread. */
class KNetworkViewPanel : public juce::Component
{
public:
    KNetworkViewPanel();
    ~KNetworkViewPanel() override;

    /** Null and duplicates are ignored. */
    void KaddListener (KNetworkViewPanelListener* listener) { listeners.Kadd (listener); }
    void KremoveListener (KNetworkViewPanelListener* listener) { listeners.Kremove (listener); }
    bool KhasListener (const KNetworkViewPanelListener* listener) const { return listeners.Kcontains (listener); }

    /** Takes the display (replacing any previous one) and shows it over the whole panel. */
    void KsetNetworkViewDisplay (std::unique_ptr<KNetworkViewDisplay> display);
    KNetworkViewDisplay* KgetNetworkViewDisplay() const noexcept { return networkViewDisplay.get(); }

    void resized() override;

private:
    KListenerList<KNetworkViewPanelListener> listeners;
    std::unique_ptr<KNetworkViewDisplay> networkViewDisplay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KNetworkViewPanel)
};
