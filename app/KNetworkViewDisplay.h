#pragma once

#include "discovery/KPhysicalDeviceListener.h"
#include "project/KBaseContainer.h"
#include "ui/canvas/KGUIComponentListener.h"
#include "ui/devicetiles/KNVDeviceGUIComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class KBaseObject;
class KNVDeviceGUIComponent;

/** What the network view display asks of the panel that shows it. */
class KNetworkViewDisplayListener
{
public:
    virtual ~KNetworkViewDisplayListener() = default;

    /** The selection of tiles changed or was announced; true while it is not empty. */
    virtual void KselectionStatusChanged (bool hasSelection) = 0;
    /** A tile asked for its device's live view, to open at that place in the panel. */
    virtual void KopenDeviceViewRequest (KBaseObject* device, int left, int top) = 0;
    /** A tile asked for its device's control panel, to open at that place in the panel. */
    virtual void KopenControlPanelRequest (KBaseObject* device, int left, int top) = 0;
};

/** The content of the network view: one tile per discovered device, laid out in rows under a
    line naming the computer's network interfaces. It owns the tiles (its children), learns of
    devices from the physical device manager, keeps a selection of tiles and passes the tiles'
    requests to its listeners. Devices are added and removed on a service thread that holds
    the message manager's lock; everything else runs on the message thread. The display has no
    lock of its own and leaves the manager's listeners when it goes. */
class KNetworkViewDisplay : public KBaseContainer,
                            public KNVDeviceGUIComponentListener,
                            public KPhysicalDeviceListener,
                            public KGUIComponentListener,
                            public juce::Component,
                            private juce::Timer
{
public:
    static constexpr int kTileWidth = 220;
    static constexpr int kTileHeight = 120;

    KNetworkViewDisplay();
    ~KNetworkViewDisplay() override;

    /** The header's text for the interface list ("No interface detected." when empty). */
    static juce::String KgetHeaderText (const juce::StringArray& interfaces);

    // --- container ---

    /** Takes a tile (anything else is ignored), listens to it, shows it and lays out again. */
    void KaddChild (KBaseObject* child) override;
    /** Takes a tile out of the selection and the view and deletes it; lays out again. */
    void KremoveChild (KBaseObject* child) override;
    /** Places the tiles left to right in rows and sizes the component to hold them. */
    void KlayoutTiles();

    // --- display ---

    void KaddDisplayListener (KNetworkViewDisplayListener* listener);
    void KremoveDisplayListener (KNetworkViewDisplayListener* listener);
    /** Stores the size the panel gives the display and lays the tiles out. */
    void KsetDisplaySize (int width, int height);

    void KdeselectAll();
    void KannounceSelectionStatus();
    bool KhasSelection() const noexcept { return ! selection.empty(); }
    const std::vector<KNVDeviceGUIComponent*>& KgetSelection() const noexcept { return selection; }
    /** The 64-bit ID of each selected tile's device, in selection order; 0 without one. */
    void KgetSelectedDeviceIDs (juce::Array<juce::uint64>& deviceIDs) const;

    /** Asks once, then lets every tile update its device's clock. */
    void KupdateAllDeviceClocks();
    /** Asks once, then takes every device whose proxy is not online off the view. */
    void KremoveAllOfflineDevices();

    juce::Label& KgetHeader() noexcept { return header; }

    /** Where the header's line must end, in the display's coordinates: the panel's button
        strip starts there. A header longer than its line takes a second one, in the room
        above the first row of tiles; longer still, it is cut with an ellipsis and shows its
        whole text as its tooltip. Below 0 only the display's own margin limits it. */
    void KsetHeaderLimit (int right);
    /** Whether the header's text is longer than its room. */
    bool KisHeaderCut() const;
    /** The tile of the device, or null. */
    KNVDeviceGUIComponent* KgetTileOf (const KPhysicalDevice* device) const;

    // --- discovered devices (the manager's thread, with the message manager locked) ---

    void KphysicalDeviceAdded (KPhysicalDevice* device) override;
    void KphysicalDeviceRemoved (KPhysicalDevice* device) override;
    void KphysicalDeviceUpdated (KPhysicalDevice* device) override;

    // --- tiles' requests ---

    void KnvDeviceRemoveRequestHandler (KNVDeviceGUIComponent* tile) override;
    void KnvDeviceOpenPanelRequestHandler (KPhysicalDevice* device, int x, int y) override;
    void KnvDeviceIdentifyRequestHandler (KPhysicalDevice* device) override;
    void KnvDeviceOpenIOPanelRequestHandler (KPhysicalDevice* device, int x, int y) override;

    // --- tiles' view requests: selection, repaint; the rest means nothing here ---

    void KguiSelectOnAddRequestHandler (bool) override {}
    void KguiUndoGroupRequestHandler (bool) override {}
    void KguiSelectionChangeStartHandler() override {}
    void KguiSelectionChangeEndHandler() override {}
    void KguiComponentDeSelectRequestHandler (KGUIComponent* view) override;
    void KguiComponentSelectRequestHandler (KGUIComponent* view) override;
    void KguiComponentMultipleSelectRequestHandler (KGUIComponent*) override {}
    void KguiComponentToggleSelectRequestHandler (KGUIComponent* view) override;
    void KguiIODeSelectRequestHandler (KGUIComponent*) override {}
    void KguiIOSelectRequestHandler (KGUIComponent*) override {}
    void KguiIOMultipleSelectRequestHandler (KGUIComponent*) override {}
    void KguiIOToggleSelectRequestHandler (KGUIComponent*) override {}
    void KguiLinkDeSelectRequestHandler (KGUIComponent*) override {}
    void KguiLinkSelectRequestHandler (KGUIComponent*) override {}
    void KguiLinkMultipleSelectRequestHandler (KGUIComponent*) override {}
    void KguiLinkToggleSelectRequestHandler (KGUIComponent*) override {}
    void KguiLinkStartEndSelectRequestHandler (KGUIComponent*) override {}
    void KguiLinkStartEndDeSelectRequestHandler (KGUIComponent*) override {}
    void KguiComponentDoubleClickRequestHandler (KGUIComponent*) override {}
    void KguiComponentOpenEditorRequestHandler (KBaseObject*, int) override {}
    void KguiComponentActionRequestHandler (KGUIComponent*) override {}
    void KguiComponentStateQueryHandler (KGUIComponent*, bool& answer) override { answer = false; }
    void KguiComponentRemovedHandler (KGUIComponent*) override { KannounceSelectionStatus(); }
    void KguiIORemovedHandler (KGUIComponent*) override {}
    void KguiLinkRemovedHandler (KGUIComponent*) override {}
    void KguiComponentDanteConnectionRequestHandler (juce::uint32, juce::uint32, juce::uint32) override {}
    void KguiComponentDanteLocateIOObjectRequestHandler (juce::uint32, juce::uint32, juce::uint32, KBaseObject*& found) override
    {
        found = nullptr;
    }
    void KguiRepaintRequestHandler() override { repaint(); }
    void KguiCollectSelectedComponentsHandler (juce::Array<KGUIComponent*>&) override {}
    void KguiSelectionChangedHandler() override {}
    void KguiComponentDragStartRequestHandler() override {}
    void KguiComponentDragEndRequestHandler() override {}
    void KguiComponentMoveRequestHandler (int, int, int, int) override {}
    void KguiComponentDeleteRequestHandler() override {}
    void KguiComponentCopyRequestHandler() override {}
    void KguiComponentPasteRequestHandler() override {}
    void KguiComponentBringToFrontRequestHandler() override {}
    void KguiComponentSendToBackRequestHandler() override {}
    void KguiCopyValueToPresetRequestHandler (int) override {}
    void KguiRemovePresetRequestHandler (int) override {}

    // --- framework ---

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    void timerCallback() override;
    void klayoutHeader();
    void kunselect (KNVDeviceGUIComponent& tile);
    template <typename Call>
    void kcallDisplayListeners (Call&& call);

    juce::Label header;
    std::vector<KNetworkViewDisplayListener*> displayListeners;
    std::vector<KNVDeviceGUIComponent*> selection;
    int displayWidth = 0;
    int displayHeight = 0;
    int headerLimit = -1;

    JUCE_DECLARE_NON_COPYABLE (KNetworkViewDisplay)
};
