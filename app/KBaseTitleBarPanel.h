#pragma once

#include "app/KPanelListener.h"
#include "foundation/KListenerList.h"
#include "ui/editors/KSelectableDisplayListener.h"
#include "ui/widgets/KScrollWindow.h"
#include "ui/widgets/KTitleBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KComponentEditingAttributes;

/** The arithmetic of the workspace panels, kept free of components so that every rule can be
    checked by table. Sizes are the panel's, areas the space its owner gives it; all integer. */
namespace KPanelGeometry
{
    inline constexpr int kMinimumWidth = 120;
    inline constexpr int kMinimumHeight = 50;
    inline constexpr int kDragStep = 10;
    /** The rows of a panel's scroll window under its title bar, which starts 2 pixels down. */
    inline constexpr int kContentTopCovered = 2;

    /** A drag distance cut to whole steps of 10 towards zero: 19 -> 10, -19 -> -10, 9 -> 0. */
    int KsnapDragDistance (int distance);

    /** Where a drag of (dx, dy) from start puts a panel of the size inside the area: cut to
        whole steps, then held at a left of 0 and a right of area width + 2, and between a top of
        the owner's title-bar height + 2 and a bottom of area height + that height + 2. */
    juce::Point<int> KdragPosition (juce::Point<int> start, int dx, int dy, int width, int height,
                                    int areaWidth, int areaHeight, int ownerTitleBarHeight);

    /** The normal bounds brought inside the area: at least 120 by 50, at most the area; moved
        back in from the right and from below (the allowance is the height of the title bar that
        the area lies under), never to a negative left or top. */
    juce::Rectangle<int> KfitBounds (juce::Rectangle<int> normal, int areaWidth, int areaHeight, int verticalAllowance);

    /** Requested bounds as a panel takes them: moved in when they stick out of the area, and
        spread over the whole area (at least 120 by 50) when they do not fit in it. */
    juce::Rectangle<int> KplaceBounds (juce::Rectangle<int> requested, int areaWidth, int areaHeight);

    /** The bounds moved, not resized, into the area as far as they fit: up and left first,
        never above or left of the area's start. */
    juce::Rectangle<int> KkeepInside (juce::Rectangle<int> bounds, juce::Rectangle<int> area);

    /** The size of a scroll window's content that holds content of the given size and
        reaches at least to the window's edges, less the scroll bars that the content needs:
        the child panels placed in the part in view are then never cut off by the content's
        own edge where the window is the larger. */
    juce::Point<int> KcoverView (juce::Point<int> content, juce::Point<int> window, int scrollBarThickness);

    /** Whether a tiling of count panels (2, 3 or 4) has the place position (1 ... count). */
    bool KisValidTile (int count, int position);

    /** The bounds of the tile: the area split in halves, thirds or quarters, the first tile at
        a left of 2 just under the owner's title bar; empty when the tile is not valid. */
    juce::Rectangle<int> KtileBounds (int count, int position, int areaWidth, int areaHeight, int ownerTitleBarHeight);

    /** The height of the title bar of a style: 15, 30, 30, then 0 (no title bar). */
    int KtitleBarHeightOfStyle (int style);
}

/** Every window of the workspace: a title bar across the top, a scrollable content area under
    it and, inside an owner panel, a resize border. It drags in steps of 10 pixels, maximises
    over the owner's content area, tiles with up to three siblings, hides, zooms and turns red
    while the project is online, and keeps its place, size and zoom in the editing attributes
    of what it shows (not while online). Requests of the user go to the panel listeners.
    Message thread only. */
class KBaseTitleBarPanel : public KTitleBarListener,
                           public KSelectableDisplayListener,
                           public juce::Component,
                           public juce::ChangeListener
{
public:
    static constexpr juce::uint32 kOfflineTitleColour = 0xff606060;
    static constexpr juce::uint32 kOnlineTitleColour = 0xffd06060;
    static constexpr juce::uint32 kPanelBackgroundColour = 0xffcdcdcd;

    /** Title-bar style 0. */
    explicit KBaseTitleBarPanel (KBaseTitleBarPanel* owner);
    /** Style 0 a plain title bar, 1 the project's, 2 the script editor's, 3 and above none. */
    KBaseTitleBarPanel (KBaseTitleBarPanel* owner, int style);
    ~KBaseTitleBarPanel() override;

    // --- title bar ---

    void KtitleBarDragStarted() override;
    void KtitleBarDragEnded() override;
    void KtitleBarDragged (int dx, int dy) override;
    void KtitleBarReserved() override {}
    void KtitleBarSelected() override;
    /** 0 close and 1 save go to the panel listeners, 8 maximises, 10 restores; others log. */
    void KtitleButtonActionHandler (int buttonID) override;
    void KtitleComboBoxActionHandler (int) override {}
    void KtitleBarZoomChanged (double scale) override;

    // --- panel operations, in their fixed order ---

    /** Shows a hidden panel, fitted to what its owner shows now, and makes it the active one. */
    virtual void KshowPanel();
    /** Hides a shown panel, restoring it first when maximised. */
    virtual void KhidePanel();
    /** Highlights the title bar; an active panel is brought to the front. */
    virtual void KsetActive (bool isActive);
    virtual void KsetActivePanel (KBaseTitleBarPanel* panel);
    virtual void KmarkPresetMembers (juce::uint16) {}
    virtual void KmarkThirdPartyControlMembers() {}
    /** Stores the online values and colours the title bar: the shared online colour while
        online, the shared offline colour otherwise. */
    virtual void KsetOnlineMode (int online, juce::uint32 deviceIDLow, juce::uint32 deviceIDHigh, int deviceType);
    virtual void KrefreshThirdPartyControls() {}
    /** The shown object's layout changed; the editor panels mark it modified. */
    virtual void KlayoutChanged() {}
    /** Moves the zoom slider and keeps a change of at least 0.01 in the editing attributes. */
    virtual void KsetZoom (float scale);

    // --- display ---

    /** The display's selection changed after a drop or paste: activation request. */
    void KdisplaySelectionChanged (KSelectableDisplay* display) override;
    /** Values went into or out of a preset: a preset notification of the project's current
        preset, so that the owner marks its members again. */
    void KselectableDisplayContentChanged (KSelectableDisplay* display) override;
    void KselectableDisplaySwipe (int) override {}
    /** Moves the zoom slider by the step (held within its range) and zooms to it. */
    void KzoomStepRequested (float step) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    // --- panel ---

    /** Null and duplicates are ignored. */
    void KaddPanelListener (KPanelListener* listener) { panelListeners.Kadd (listener); }
    void KremovePanelListener (KPanelListener* listener) { panelListeners.Kremove (listener); }

    void KsetTitle (const juce::String& title);
    /** Not owned; the panel writes its layout into it from now on. */
    void KsetEditingAttributes (KComponentEditingAttributes* attributes) noexcept { editingAttributes = attributes; }
    KComponentEditingAttributes* KgetEditingAttributes() const noexcept { return editingAttributes; }

    void KsetPanelBounds (int left, int top, int width, int height);
    /** 1000 by 720 at the normal position, cut to the area. */
    void KsetDefaultSize();

    void KtilePanel (int count, int position);
    void KuntilePanel();
    void KmaximisePanel();
    void KrestorePanel();

    bool KisTiled() const noexcept { return tiled; }
    bool KisMaximised() const noexcept { return maximised; }
    bool KisHidden() const noexcept { return hidden; }
    bool KisActive() const noexcept { return active; }
    bool KisMovable() const noexcept { return movable; }
    bool KisDragging() const noexcept { return dragging; }
    /** The height of the title bar's style, or more where the bar stacks its items at the
        panel's width (the project's bar, narrow). */
    int KgetTitleBarHeight() const;
    /** The title bar's zoom value, 1.0 without title bar. */
    double KgetZoom() const;
    /** The area size when maximised, the tile size when tiled, the normal size otherwise. */
    void KgetCurrentSize (int& width, int& height) const;
    void KgetNormalPosition (int& left, int& top) const;
    juce::Rectangle<int> KgetNormalBounds() const noexcept { return normalBounds; }
    /** The space the panel may use, in its parent: inside an owner, the part of the owner's
        content in view, less the owner's scroll bars. */
    juce::Rectangle<int> KgetArea() const { return juce::Rectangle<int> (areaWidth, areaHeight) + kgetAreaOrigin(); }

    /** False when this panel or one of its owners is hidden. */
    bool KisShownInChain() const;

    /** Works out the area from the owner (or the parent) and fits the normal bounds into it. */
    void KupdateArea();

    KBaseTitleBarPanel* KgetOwnerPanel() const noexcept { return ownerPanel; }
    KTitleBar* KgetTitleBar() const noexcept { return titleBar.get(); }
    KScrollWindow* KgetScrollWindow() const noexcept { return scrollWindow.get(); }
    juce::Component* KgetContentHolder() const noexcept { return contentHolder.get(); }
    juce::ResizableBorderComponent* KgetResizeBorder() const noexcept { return resizeBorder.get(); }
    int KgetOnline() const noexcept { return online; }
    juce::uint32 KgetDeviceIDLow() const noexcept { return deviceIDLow; }
    juce::uint32 KgetDeviceIDHigh() const noexcept { return deviceIDHigh; }
    int KgetDeviceType() const noexcept { return deviceType; }
    int KgetTileCount() const noexcept { return tileCount; }
    int KgetTilePosition() const noexcept { return tilePosition; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Places the panel on its tile again (the owner's resize); nothing when not tiled. */
    void KlayoutTile();

protected:
    /** The owner's title-bar height, or this panel's own without owner. */
    int kgetOwnerTitleBarHeight() const;
    /** Whether the panel lies in its owner's scrolled content: its area is then the part of
        that content in view. */
    bool kliesInOwnerContent() const;
    /** Where the area starts in the parent: the top left of the owner's content in view, or
        (0, 0). */
    juce::Point<int> kgetAreaOrigin() const;
    /** Calls every panel listener, the last added first. */
    template <typename Callback>
    void knotifyPanelListeners (Callback&& callback) { panelListeners.Kcall (std::forward<Callback> (callback)); }

    int leftInset = 0;
    int topInset = 0;
    /** A top-level panel that its parent sizes to its whole area (the network view): its area
        is the parent's full size, without the 4 pixels kept for a border. */
    bool fillsParent = false;

private:
    void ksetUp();
    /** Writes the normal position (and with size the normal size) into the editing attributes
        while offline; true when they changed. */
    bool kwriteLayout (bool withSize);
    void kapplyNormalBounds();

    const int titleBarStyle;
    std::unique_ptr<juce::Component> contentHolder;
    std::unique_ptr<KScrollWindow> scrollWindow;
    std::unique_ptr<KTitleBar> titleBar;
    KBaseTitleBarPanel* const ownerPanel;
    int online = 0;
    juce::uint32 deviceIDLow = 0;
    juce::uint32 deviceIDHigh = 0;
    int deviceType = 0;
    bool hidden = false;
    bool active = false;
    bool maximised = false;
    bool tiled = false;
    KListenerList<KPanelListener> panelListeners;
    KComponentEditingAttributes* editingAttributes = nullptr;
    std::unique_ptr<juce::ComponentBoundsConstrainer> boundsConstrainer;
    std::unique_ptr<juce::ResizableBorderComponent> resizeBorder;
    juce::Rectangle<int> normalBounds { 0, 0, 400, 400 };
    int areaWidth = 400;
    int areaHeight = 400;
    int tileWidth = 400;
    int tileHeight = 400;
    bool movable = false;
    int tileCount = 0;
    int tilePosition = 0;
    bool dragging = false;
    juce::Point<int> dragStart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBaseTitleBarPanel)
};
