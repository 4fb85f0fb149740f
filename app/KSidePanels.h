#pragma once

#include "foundation/KListenerList.h"
#include "ui/editors/KEditorPropertyPanel.h"
#include "ui/editors/KTopLevelPanelResizeListener.h"
#include "ui/widgets/KClickableLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KBaseContainer;
class KComponentSelectionDisplay;
class KObjectPropertyDisplay;
class KProjectPresetContainer;
class KRotatableLabel;
class KScrollWindow;

/** Base of the two process-wide side panels: a title row, a drag border on the inner edge, a
    collapse to a 20-pixel strip with a vertical caption, and a notice that covers the content
    while the project is online. The panels' contents (the palette and the inspector) come with
    the panels themselves. Message thread. */
class KSidePanel : public KClickableLabelListener,
                   public juce::Component,
                   public juce::Button::Listener
{
public:
    static constexpr int kLeftPanel = 0;
    static constexpr int kRightPanel = 1;
    static constexpr int kStripWidth = 20;
    static constexpr int kBorderThickness = 3;
    static constexpr int kMinimumWidth = 100;
    static constexpr int kMaximumWidth = 350;

    ~KSidePanel() override;

    void KaddResizeListener (KTopLevelPanelResizeListener* listener) { resizeListeners.Kadd (listener); }
    void KremoveResizeListener (KTopLevelPanelResizeListener* listener) { resizeListeners.Kremove (listener); }
    bool KhasResizeListener (const KTopLevelPanelResizeListener* listener) const { return resizeListeners.Kcontains (listener); }

    /** Shows only the strip (true) or the whole panel; the same value changes nothing and
        tells nobody. The console gives a collapsed panel a 20-pixel slot. */
    void KsetCollapsed (bool shouldBeCollapsed);
    bool KisCollapsed() const noexcept { return collapsed; }

    /** 1 covers the content with the online notice, 0 removes the notice; other values only
        store the mode. The notice shows only while the panel is expanded. */
    virtual void KsetOnlineMode (int mode);
    int KgetOnlineMode() const noexcept { return onlineMode; }

    /** 0 for the left panel, 1 for the right one: what the resize listeners are told. */
    int KgetIndex() const noexcept { return index; }

    // A click on the collapsed strip expands the panel.
    void KlabelMouseUp (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* button) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The parts, for the console's layout and for tests.
    juce::Button& KgetCollapseButton() noexcept { return *collapseButton; }
    juce::Button& KgetExpandButton() noexcept { return *expandButton; }
    juce::Label& KgetTitle() noexcept { return *title; }
    juce::Label& KgetOnlineNotice() noexcept { return *onlineNotice; }
    KRotatableLabel& KgetVerticalCaption() noexcept { return *verticalCaption; }
    KClickableLabel& KgetCaptionClickArea() noexcept { return *captionClickArea; }
    juce::ResizableBorderComponent& KgetResizeBorder() noexcept { return *resizeBorder; }
    const juce::ComponentBoundsConstrainer& KgetSizeLimits() const noexcept { return sizeLimits; }

protected:
    /** Builds the parts around the content, which the derived panel has already added. */
    KSidePanel (int panelIndex, int captionTextRow, int tooltipTextRow,
                const char* collapseImage, const char* expandImage);

    /** Places the content (the palette, or the inspector's scroll window) for the size. */
    virtual void klayoutContent (int width, int height) = 0;

    KListenerList<KTopLevelPanelResizeListener> resizeListeners;

private:
    void kupdateVisibility();
    void ktellResizeListeners();

    const int index;
    juce::ComponentBoundsConstrainer sizeLimits;
    std::unique_ptr<juce::ResizableBorderComponent> resizeBorder;
    std::unique_ptr<juce::Label> title;
    std::unique_ptr<KRotatableLabel> verticalCaption;
    std::unique_ptr<KClickableLabel> captionClickArea;
    std::unique_ptr<juce::ImageButton> collapseButton;
    std::unique_ptr<juce::ImageButton> expandButton;
    std::unique_ptr<juce::Label> onlineNotice;
    bool collapsed = false;
    int onlineMode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSidePanel)
};

/** The palette of components on the left. One per process: made on first use, deleted by the
    console at exit. */
class KComponentSelectionPanel : public KSidePanel
{
public:
    static KComponentSelectionPanel* KgetInstance();
    static KComponentSelectionPanel* KfindInstance();
    static void KdeleteInstance();

    /** Writes the open states of the palette's trees into the settings. */
    void KsaveTreeStates();

    /** The palette the panel shows, made with the panel. */
    KComponentSelectionDisplay& KgetPalette() noexcept { return *palette; }

    /** Binds the palette to the open project's presets; null leaves it unbound. */
    void KsetPresetContainer (KProjectPresetContainer* container);

    /** Online also hides the palette's tree; offline shows it again. */
    void KsetOnlineMode (int mode) override;

protected:
    void klayoutContent (int width, int height) override;

private:
    KComponentSelectionPanel();
    ~KComponentSelectionPanel() override;
    friend std::default_delete<KComponentSelectionPanel>;

    std::unique_ptr<KComponentSelectionDisplay> palette;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KComponentSelectionPanel)
};

/** The property inspector on the right, in a scroll window. One per process: made on first
    use, deleted by the console at exit. While it lives it is the editors' property panel: a
    selection change in any editor fills it, and the editor's document kind sets the palette's
    mode. */
class KObjectPropertyPanel : public KSidePanel,
                             public KEditorPropertyPanel
{
public:
    static KObjectPropertyPanel* KgetInstance();
    static KObjectPropertyPanel* KfindInstance();
    static void KdeleteInstance();

    // The fill operations: the display keeps only the given kind of object, reads their
    // properties and rebuilds its boxes. The container records the edits (null: none).
    void KshowContainerProperties (KBaseContainer* container, KBaseObject* editor, bool editFlag, bool editableFlag);
    void KshowComponentProperties (KBaseContainer* container, const juce::Array<KBaseObject*>& components,
                                   bool editFlag, bool editableFlag);
    void KshowIOProperties (KBaseContainer* container, const juce::Array<KBaseObject*>& points, bool editFlag,
                            bool editableFlag);
    void KshowLinkProperties (KBaseContainer* container, const juce::Array<KBaseObject*>& links, bool editFlag,
                              bool editableFlag);

    /** An editor's selection: its links, its IO points, the editor itself (nothing selected)
        or its components, each shown by its own fill operation. */
    void KshowObjectProperties (KUndoableContainer* undo, bool editFlag, bool editableFlag,
                                const juce::Array<KBaseObject*>& objects) override;
    /** The palette, when there is one, shows the entries of the mode. */
    void KsetPaletteMode (int mode) override;

    /** True when the editor that last handed over its selection lies inside the component (a
        workspace panel): the side panels serve that panel's display. */
    bool KservesDisplayIn (const juce::Component& panel) const;

    KObjectPropertyDisplay& KgetPropertyDisplay() noexcept { return *display; }
    KScrollWindow& KgetScrollWindow() noexcept { return *scrollWindow; }

protected:
    void klayoutContent (int width, int height) override;

private:
    KObjectPropertyPanel();
    ~KObjectPropertyPanel() override;
    friend std::default_delete<KObjectPropertyPanel>;

    // The scroll window only views the display; the panel owns both and drops the window first.
    std::unique_ptr<KObjectPropertyDisplay> display;
    std::unique_ptr<KScrollWindow> scrollWindow;
    // The editor itself or a view of it, whichever was handed over last; null for a model
    // object or once it is gone.
    juce::Component::SafePointer<juce::Component> servedComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KObjectPropertyPanel)
};
