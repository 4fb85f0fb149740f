/*
 * Builds the two side panels on a shared base that owns the frame: title, drag border, arrow
 * buttons, vertical caption and online notice. A click changes the collapsed flag, the flag
 * decides which parts show, and the resize listeners are told; the panel never sets its own width,
 * so a listener has to lay it out again. Derived panels add their content behind the frame and
 * place it in klayoutContent(). Each derived panel lives in a static holder that is filled on
 * first request. The right panel also registers itself with the editors and picks a fill operation
 * by the type of the first object it receives.
 */
#include "app/KSidePanels.h"

#include "foundation/KLocalizedText.h"
#include "project/KUndoableContainer.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUILink.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/editors/KComponentSelectionDisplay.h"
#include "ui/editors/KObjectPropertyDisplay.h"
#include "ui/widgets/KArrowButton.h"
#include "ui/widgets/KRotatableLabel.h"
#include "ui/widgets/KScrollWindow.h"

#include <memory>

namespace
{
    constexpr juce::uint32 kSidePanelBackground = 0xffbfc6cd;
    constexpr juce::uint32 kTitleBackground = 0xff828282;
    constexpr juce::uint32 kTitleText = 0xffd2d2d2;
    constexpr float kNoticeFontHeight = 24.0f;
    // Keeps the panel wholly on screen while its edge is dragged.
    constexpr int kWhollyOnScreen = 0xfffffff;

    constexpr int kTextComponentLibrary = 238;
    constexpr int kTextObjectProperty = 239;
    constexpr int kTextOnlineNotice = 274;
    constexpr int kTipComponentLibrary = 171;
    constexpr int kTipObjectProperty = 172;

    // The holder is a function static, so it exists from the first call on and may be empty. That
    // lets KfindInstance() ask for the panel without making it.
    std::unique_ptr<KComponentSelectionPanel>& selectionPanel()
    {
        static std::unique_ptr<KComponentSelectionPanel> instance;
        return instance;
    }

    std::unique_ptr<KObjectPropertyPanel>& propertyPanel()
    {
        static std::unique_ptr<KObjectPropertyPanel> instance;
        return instance;
    }
}

//==============================================================================
KSidePanel::KSidePanel (int panelIndex, int captionTextRow, int tooltipTextRow,
                        const char* collapseImage, const char* expandImage)
    : index (panelIndex)
{
    // These limits bind only a drag of the border: a drag to 400 stops at 350, one to 60 stops at
    // 100. A layout that sets the bounds directly is not limited, which is how a collapsed panel
    // can be 20 wide.
    sizeLimits.setMinimumWidth (kMinimumWidth);
    sizeLimits.setMaximumWidth (kMaximumWidth);
    sizeLimits.setMinimumOnscreenAmounts (kWhollyOnScreen, kWhollyOnScreen, kWhollyOnScreen, kWhollyOnScreen);
    resizeBorder = std::make_unique<juce::ResizableBorderComponent> (this, &sizeLimits);
    // The order is top, left, bottom, right. Only the inner edge gets a thickness, so the left
    // panel is dragged at its right edge and the right panel at its left.
    resizeBorder->setBorderThickness (index == kLeftPanel ? juce::BorderSize<int> (0, 0, 0, kBorderThickness)
                                                          : juce::BorderSize<int> (0, kBorderThickness, 0, 0));
    addAndMakeVisible (*resizeBorder);

    // Added to the panel only while online.
    onlineNotice = std::make_unique<juce::Label> ("OnlineNotice", KUtility::KgetLocalizedText (kTextOnlineNotice));
    onlineNotice->setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha (0.6f));
    onlineNotice->setColour (juce::Label::textColourId, juce::Colour (kTitleText));
    onlineNotice->setJustificationType (juce::Justification::centred);
    onlineNotice->setFont (juce::Font (kNoticeFontHeight));
    onlineNotice->setVisible (false);

    collapseButton = KUtility::KmakeArrowButton (collapseImage, kStripWidth);
    expandButton = KUtility::KmakeArrowButton (expandImage, kStripWidth);
    addAndMakeVisible (*collapseButton);
    // The panel starts expanded, so the expand button, the caption and its click area are added
    // hidden.
    addChildComponent (*expandButton);

    const auto& caption = KUtility::KgetLocalizedText (captionTextRow);
    verticalCaption = std::make_unique<KRotatableLabel> (juce::Colour (kTitleBackground), juce::Colour (kTitleText));
    verticalCaption->KsetText (caption);
    verticalCaption->KsetRotationAndJustification (1, 0);
    addChildComponent (*verticalCaption);
    // Added after the caption and therefore in front of it, so that it receives the clicks on the
    // strip.
    captionClickArea = std::make_unique<KClickableLabel>();
    addChildComponent (*captionClickArea);

    title = std::make_unique<juce::Label> ("Title", caption);
    title->setColour (juce::Label::backgroundColourId, juce::Colour (kTitleBackground));
    title->setColour (juce::Label::textColourId, juce::Colour (kTitleText));
    title->setJustificationType (juce::Justification::centred);
    title->setTooltip (KUtility::KgetLocalizedShortText (tooltipTextRow));
    addAndMakeVisible (*title);

    collapseButton->addListener (this);
    expandButton->addListener (this);
    captionClickArea->KaddListener (this);
}

KSidePanel::~KSidePanel()
{
    // The parts are members and are destroyed only after this body, so they can still be reached
    // here.
    captionClickArea->KremoveListener (this);
    expandButton->removeListener (this);
    collapseButton->removeListener (this);
}

void KSidePanel::KsetCollapsed (bool shouldBeCollapsed)
{
    if (collapsed == shouldBeCollapsed)
        return;
    // The flag must be stored before the listeners are told, because they read it back through
    // KisCollapsed(). Only the visibility of the parts changes here; the new width comes from the
    // listener's layout.
    collapsed = shouldBeCollapsed;
    kupdateVisibility();
    ktellResizeListeners();
}

void KSidePanel::KsetOnlineMode (int mode)
{
    onlineMode = mode;
    if (mode == 0)
        removeChildComponent (onlineNotice.get());
    else if (mode == 1 && onlineNotice->getParentComponent() != this)
        addChildComponent (*onlineNotice);
    // After mode 0 the notice has no parent, so making it visible shows nothing.
    onlineNotice->setVisible (! collapsed);
}

void KSidePanel::kupdateVisibility()
{
    // The title and the content are not switched: on the 20 pixel strip the title's width becomes
    // 0, and the content stays behind the caption.
    collapseButton->setVisible (! collapsed);
    expandButton->setVisible (collapsed);
    verticalCaption->setVisible (collapsed);
    captionClickArea->setVisible (collapsed);
    onlineNotice->setVisible (! collapsed && onlineMode == 1);
}

void KSidePanel::KlabelMouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent == captionClickArea.get())
        KsetCollapsed (false);
}

void KSidePanel::buttonClicked (juce::Button* button)
{
    if (button == collapseButton.get())
        KsetCollapsed (true);
    else if (button == expandButton.get())
        KsetCollapsed (false);
}

void KSidePanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kSidePanelBackground));
}

void KSidePanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int s = kStripWidth;
    // This is pure virtual in the base, so the base constructor must not set a size: resized()
    // would run before the derived panel exists.
    klayoutContent (w, h);
    resizeBorder->setBounds (0, 0, w, h);
    captionClickArea->setBounds (0, s, w, h - s);
    if (index == kLeftPanel)
    {
        // Leaves the 3 pixel border free, so the edge can still be dragged under the notice. At a
        // width of 200 the notice is 197 wide.
        onlineNotice->setBounds (0, s, w - kBorderThickness, h - s);
        collapseButton->setBounds (w - s, 0, s, s);
        expandButton->setBounds (w - s, 0, s, s);
        // Width and height are swapped because the text runs vertically: at a height of 600 the
        // caption is 580 long.
        verticalCaption->setBounds (-s, 0, h - s, w);
        title->setBounds (0, 0, w - s, s);
    }
    else
    {
        onlineNotice->setBounds (kBorderThickness, s, w - 2 * kBorderThickness, h - s);
        collapseButton->setBounds (0, 0, s, s);
        expandButton->setBounds (0, 0, s, s);
        verticalCaption->setBounds (-s, 0, h - s, s);
        title->setBounds (s, 0, w - s, s);
    }
    // Every size change is reported, including one made by a listener's own layout, so a listener
    // must ignore a width it already knows.
    ktellResizeListeners();
}

void KSidePanel::ktellResizeListeners()
{
    resizeListeners.Kcall ([this] (KTopLevelPanelResizeListener& l) { l.KtopLevelPanelResized (index); });
}

//==============================================================================
KComponentSelectionPanel::KComponentSelectionPanel()
    : KSidePanel (kLeftPanel, kTextComponentLibrary, kTipComponentLibrary, "LeftArrowIcon_png", "RightArrowIcon_png"),
      palette (std::make_unique<KComponentSelectionDisplay>())
{
    setName ("ComponentSelectionPanel");
    addAndMakeVisible (*palette);
    // The base constructor has already added the frame, so the palette would otherwise lie in
    // front of the border and the caption.
    palette->toBack();
}

// Defined here because the header only declares the palette's class, and deleting it needs the
// full type.
KComponentSelectionPanel::~KComponentSelectionPanel() = default;

void KComponentSelectionPanel::klayoutContent (int width, int height)
{
    if (palette != nullptr)
        palette->setBounds (0, kStripWidth, width, height - kStripWidth);
}

void KComponentSelectionPanel::KsetOnlineMode (int mode)
{
    KSidePanel::KsetOnlineMode (mode);
    // The notice is only 60 percent opaque, so a visible tree would show through it. Modes other
    // than 0 and 1 leave the tree as it is.
    if (mode == 1)
        palette->KgetTreeView().setVisible (false);
    else if (mode == 0)
        palette->KgetTreeView().setVisible (true);
}

void KComponentSelectionPanel::KsetPresetContainer (KProjectPresetContainer* container)
{
    palette->KsetProjectPresetContainer (container);
}

KComponentSelectionPanel* KComponentSelectionPanel::KgetInstance()
{
    // The constructor is private, so std::make_unique cannot be used; the panel is created with
    // new and owned by the holder at once.
    if (selectionPanel() == nullptr)
        selectionPanel().reset (new KComponentSelectionPanel());
    return selectionPanel().get();
}

KComponentSelectionPanel* KComponentSelectionPanel::KfindInstance()
{
    return selectionPanel().get();
}

void KComponentSelectionPanel::KdeleteInstance()
{
    // Pointers handed out earlier are invalid after this, and a later KgetInstance() would build a
    // new panel.
    selectionPanel().reset();
}

void KComponentSelectionPanel::KsaveTreeStates()
{
    palette->KsaveTreeStates();
}

//==============================================================================
KObjectPropertyPanel::KObjectPropertyPanel()
    : KSidePanel (kRightPanel, kTextObjectProperty, kTipObjectProperty, "RightArrowIcon_png", "LeftArrowIcon_png"),
      display (std::make_unique<KObjectPropertyDisplay>()),
      scrollWindow (std::make_unique<KScrollWindow>())
{
    setName ("ObjectPropertyPanel");
    // False keeps the ownership of the display with this panel.
    scrollWindow->setViewedComponent (display.get(), false);
    addAndMakeVisible (*scrollWindow);
    scrollWindow->toBack();
    // From here on the editors reach this panel through KEditorPanels, without knowing its class.
    KEditorPanels::KsetPropertyPanel (this);
}

KObjectPropertyPanel::~KObjectPropertyPanel()
{
    // No editor may fill a panel that is gone.
    if (KEditorPanels::KgetPropertyPanel() == this)
        KEditorPanels::KsetPropertyPanel (nullptr);
    // Detaches the display while both objects are still alive; the members are destroyed after
    // this body.
    scrollWindow->setViewedComponent (nullptr, false);
}

void KObjectPropertyPanel::KshowContainerProperties (KBaseContainer* container, KBaseObject* editor, bool editFlag,
                                                     bool editableFlag)
{
    display->KshowObjectProperties (container, editor, editFlag, editableFlag);
}

void KObjectPropertyPanel::KshowComponentProperties (KBaseContainer* container, const juce::Array<KBaseObject*>& components,
                                                     bool editFlag, bool editableFlag)
{
    display->KshowComponentProperties (container, components, editFlag, editableFlag);
}

void KObjectPropertyPanel::KshowIOProperties (KBaseContainer* container, const juce::Array<KBaseObject*>& points,
                                              bool editFlag, bool editableFlag)
{
    display->KshowIOProperties (container, points, editFlag, editableFlag);
}

void KObjectPropertyPanel::KshowLinkProperties (KBaseContainer* container, const juce::Array<KBaseObject*>& links,
                                                bool editFlag, bool editableFlag)
{
    display->KshowLinkProperties (container, links, editFlag, editableFlag);
}

void KObjectPropertyPanel::KshowObjectProperties (KUndoableContainer* undo, bool editFlag, bool editableFlag,
                                                  const juce::Array<KBaseObject*>& objects)
{
    // An editor hands over one kind at a time; the first object tells which.
    auto* first = objects.getFirst();
    // An empty selection list ends here, and both the shown properties and the served component
    // stay as they were.
    if (first == nullptr)
        return;
    // The cast gives null for an object that is no component, which clears the previous one.
    // KservesDisplayIn() relies on this pointer.
    servedComponent = dynamic_cast<juce::Component*> (first);
    if (auto* editor = dynamic_cast<KBaseEditor*> (first))
    {
        // Without an undo container an editor's properties fall back on the container the editor
        // is bound to. The other kinds pass the null on.
        auto* container = undo != nullptr ? static_cast<KBaseContainer*> (undo) : editor->KgetBoundContainer();
        KshowContainerProperties (container, first, editFlag, editableFlag);
    }
    else if (dynamic_cast<KGUILink*> (first) != nullptr)
        KshowLinkProperties (undo, objects, editFlag, editableFlag);
    else if (dynamic_cast<KGUIIO*> (first) != nullptr)
        KshowIOProperties (undo, objects, editFlag, editableFlag);
    else
        KshowComponentProperties (undo, objects, editFlag, editableFlag);
}

void KObjectPropertyPanel::KsetPaletteMode (int mode)
{
    // Uses KfindInstance(), so setting a mode does not create the palette.
    if (auto* selection = KComponentSelectionPanel::KfindInstance())
        selection->KgetPalette().KsetPaletteMode (mode);
}

bool KObjectPropertyPanel::KservesDisplayIn (const juce::Component& panel) const
{
    // Matches at any depth below the given panel, but not when the served component is that panel
    // itself.
    return servedComponent != nullptr && panel.isParentOf (servedComponent.getComponent());
}

void KObjectPropertyPanel::klayoutContent (int width, int height)
{
    if (scrollWindow == nullptr)
        return;
    scrollWindow->setBounds (0, kStripWidth, width, height - kStripWidth);
    // The display is never made narrower than its minimum; in a narrower panel the scroll window
    // shows just a part of it.
    display->KsetDisplaySize (std::max (width, KObjectPropertyDisplay::kMinimumWidth), height);
}

KObjectPropertyPanel* KObjectPropertyPanel::KgetInstance()
{
    if (propertyPanel() == nullptr)
        propertyPanel().reset (new KObjectPropertyPanel());
    return propertyPanel().get();
}

KObjectPropertyPanel* KObjectPropertyPanel::KfindInstance()
{
    return propertyPanel().get();
}

void KObjectPropertyPanel::KdeleteInstance()
{
    // The destructor also withdraws the panel from KEditorPanels, so the editors do not keep a
    // pointer to it.
    propertyPanel().reset();
}
