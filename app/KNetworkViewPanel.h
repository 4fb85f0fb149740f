#pragma once

#include "app/KBaseTitleBarPanel.h"
#include "app/KNetworkViewDisplay.h"
#include "foundation/KListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

class KComponent;
class KControlPanel;
class KEditorPanel;
class KExpandableControlPanelContainer;
class KProcessorControlPanelEditor;
class KSchematicContainer;

/** What the network view panel asks of its owner, the console. */
class KNetworkViewPanelListener
{
public:
    virtual ~KNetworkViewPanelListener() = default;

    /** The user asked for a new project made of the devices with these 64-bit IDs. */
    virtual void KnewProjectFromDevicesRequest (const juce::Array<juce::uint64>& deviceIDs) = 0;
};

/** The top-level panel of the network view (no title bar, no owner): shows the display of
    discovered devices in its scroll window under a strip of five buttons (new project from the
    selected devices, clock update of all devices, remote device by address, removal of offline
    devices, refresh), and tells its listeners what the user asks of the console.

    A tile's request opens a live window of its device without a project: the processor's
    hand-built control panel, the read-only schematic of a Gallenta processor, or the live
    page of a wall-panel I/O unit. The panel owns every window it opened, with the objects made
    for it, under the device's 64-bit ID: one window per device, which a second request leaves
    as it is. Message thread. */
class KNetworkViewPanel : public KBaseTitleBarPanel,
                          public KPanelListener,
                          public KNetworkViewDisplayListener,
                          private juce::Button::Listener
{
public:
    /** The size a processor's control panel opens at. */
    static constexpr int kProcessorPanelWidth = 1000;
    static constexpr int kProcessorPanelHeight = 720;
    /** The size and zoom a schematic view opens at. */
    static constexpr int kSchematicViewWidth = 500;
    static constexpr int kSchematicViewHeight = 400;
    static constexpr float kSchematicViewZoom = 0.7f;

    KNetworkViewPanel();
    /** Deletes every window and what was made for it, then the display. */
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
    /** A processor of the two main families: its control panel, made when its reported
        schematic loads (a T4: its own editor, bound to the unit, whatever it reports); a
        Gallenta processor: its schematic read-only, or its control page for
        a fixed architecture. Nothing for another object or when the device's view is open. */
    void KopenDeviceViewRequest (KBaseObject* device, int left, int top) override;
    /** A wall-panel I/O unit or a Gallenta processor: its live control page. Nothing for
        another object or when one of the device's windows is open. */
    void KopenControlPanelRequest (KBaseObject* device, int left, int top) override;

    // --- the windows' requests ---

    void KpanelSaveRequest (juce::Component*) override {}
    /** Takes one of the panel's windows away at once and deletes it, with what was made for
        it, when the message loop next runs (the close arrives from inside the window). */
    void KpanelCloseHandler (juce::Component* panel) override;
    void KpanelActivationRequest (juce::Component*) override {}
    void KpanelPresetNotification (juce::uint16) override {}

    /** The windows and objects held for the device ID; null when there is none. */
    KEditorPanel* KgetDeviceView (juce::uint64 deviceID) const;
    KSchematicContainer* KgetDeviceSchematic (juce::uint64 deviceID) const;
    KControlPanel* KgetDeviceControlPanel (juce::uint64 deviceID) const;
    KExpandableControlPanelContainer* KgetControlPageContainer (juce::uint64 deviceID) const;
    KBaseObject* KgetControlDevice (juce::uint64 deviceID) const;
    int KgetNumDeviceViews() const noexcept { return (int) deviceViews.size(); }
    int KgetNumDeviceControlPanels() const noexcept { return (int) deviceControlPanels.size(); }

    juce::TextButton& KgetNewProjectButton() noexcept { return newProjectButton; }
    juce::TextButton& KgetClockButton() noexcept { return clockButton; }
    juce::TextButton& KgetRemoteDeviceButton() noexcept { return remoteDeviceButton; }
    juce::TextButton& KgetRemoveOfflineButton() noexcept { return removeOfflineButton; }
    juce::TextButton& KgetRefreshButton() noexcept { return refreshButton; }

    void resized() override;

private:
    /** A window taken away by its close, with what was made for it; deleted window first. */
    struct KClosedWindow
    {
        ~KClosedWindow();
        std::unique_ptr<KBaseTitleBarPanel> window;
        std::unique_ptr<KSchematicContainer> schematic;
        std::unique_ptr<KExpandableControlPanelContainer> page;
        std::unique_ptr<KBaseObject> device;
    };

    /** Deletes the closed windows when the message loop next runs. */
    class KClosedWindowBin : private juce::AsyncUpdater
    {
    public:
        ~KClosedWindowBin() override;
        void Kadd (std::unique_ptr<KClosedWindow> closed);
        void Kempty();

    private:
        void handleAsyncUpdate() override { Kempty(); }
        std::vector<std::unique_ptr<KClosedWindow>> closed;
    };

    void buttonClicked (juce::Button* button) override;

    /** The processor's live panel (the control panel, or its model's own editor), made for
        the device, in a new editor control panel. */
    KEditorPanel* kopenProcessorEditor (const juce::String& title, juce::uint64 deviceID, int left, int top,
                                        std::unique_ptr<KProcessorControlPanelEditor> editor);
    /** The container shown read-only in a new editor panel; null without container or
        editor. */
    KEditorPanel* kopenSchematicView (const juce::String& title, juce::uint64 deviceID, const juce::String& modelName,
                                      const juce::String& processorName, int left, int top, KSchematicContainer* container);
    /** The live page of the component's template (the Gallenta page without one) in a new
        control panel; the page is handed back in page. Null (page too) when the template
        cannot be loaded or expanded, or the page makes no display. */
    KControlPanel* kopenDeviceControlPanel (const juce::String& title, juce::uint64 deviceID, KComponent* component, int left,
                                            int top, std::unique_ptr<KExpandableControlPanelContainer>& page);
    /** Whether one of the device's windows is open. */
    bool khasWindowOf (juce::uint64 deviceID) const;
    /** Adds a new window to this panel, titled and listened to. */
    void kshowWindow (KBaseTitleBarPanel& window, const juce::String& title);

    /** The refresh button's place is too narrow for its text: it shows a circular arrow and
        gives its text as its tooltip. */
    class KRefreshButton : public juce::TextButton
    {
    public:
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    KListenerList<KNetworkViewPanelListener> listeners;
    juce::TextButton newProjectButton, clockButton, remoteDeviceButton, removeOfflineButton;
    KRefreshButton refreshButton;
    std::unique_ptr<KNetworkViewDisplay> networkViewDisplay;

    std::map<juce::uint64, std::unique_ptr<KEditorPanel>> deviceViews;
    std::map<juce::uint64, std::unique_ptr<KSchematicContainer>> deviceSchematics;
    std::map<juce::uint64, std::unique_ptr<KControlPanel>> deviceControlPanels;
    std::map<juce::uint64, std::unique_ptr<KExpandableControlPanelContainer>> controlPageContainers;
    std::map<juce::uint64, std::unique_ptr<KBaseObject>> controlDevices;
    KClosedWindowBin closedWindows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KNetworkViewPanel)
};
