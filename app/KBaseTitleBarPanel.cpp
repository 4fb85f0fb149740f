/*
 * Keeps a workspace panel's bounds inside the space its owner gives it while it is dragged,
 * resized, maximised, tiled or hidden. The KPanelGeometry functions do the arithmetic on plain
 * numbers; the panel feeds them its area and applies the results with setBounds. The central state
 * is normalBounds, in parent coordinates: KupdateArea derives the area from the owner or parent
 * and fits normalBounds into it, while resized copies the component's bounds back into it unless
 * the panel is maximised or tiled. Those two flags must therefore change before setBounds is
 * called. Title-bar events either act on the panel directly or go on to the panel listeners.
 */
#include "app/KBaseTitleBarPanel.h"

#include "foundation/KLogger.h"
#include "model/KComponentEditingAttributes.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/widgets/KLuaEditorTitleBar.h"
#include "ui/widgets/KProjectTitleBar.h"

#include <cmath>

//==============================================================================
namespace KPanelGeometry
{
    int KsnapDragDistance (int distance)
    {
        return (distance / kDragStep) * kDragStep;
    }

    juce::Point<int> KdragPosition (juce::Point<int> start, int dx, int dy, int width, int height,
                                    int areaWidth, int areaHeight, int ownerTitleBarHeight)
    {
        // The distance is snapped, not the resulting position: a panel at 13 dragged by 27 lands
        // on 33, so it keeps its offset from the grid of tens.
        int left = start.x + KsnapDragDistance (dx);
        int top = start.y + KsnapDragDistance (dy);

        // With an area width of 396 and a panel width of 200, a left of 250 would end at 450, past
        // 398, and becomes 198.
        if (left < 0)
            left = 0;
        else if (left + width > areaWidth + 2)
            left = areaWidth - width + 2;

        // With a title bar of 30 the top starts at 32. In an area 300 high, a panel 100 high can
        // then go down to a top of 232, where its bottom is at 332.
        const int topLimit = ownerTitleBarHeight + 2;
        if (top < topLimit)
            top = topLimit;
        else if (top + height > areaHeight + topLimit)
            top = topLimit + areaHeight - height;

        return { left, top };
    }

    juce::Rectangle<int> KfitBounds (juce::Rectangle<int> normal, int areaWidth, int areaHeight, int verticalAllowance)
    {
        // The minimum is applied last and so wins over the area: in an area 100 wide the panel is
        // still 120 wide.
        const int width = juce::jmax (juce::jmin (normal.getWidth(), areaWidth), kMinimumWidth);
        const int height = juce::jmax (juce::jmin (normal.getHeight(), areaHeight), kMinimumHeight);
        int left = normal.getX();
        int top = normal.getY();

        // For bounds of 200 by 100 at (300, 200), an area of 400 by 250 and an allowance of 30,
        // the right edge 500 exceeds 400 and left becomes 200; the bottom 300 exceeds 280 and top
        // becomes 180.
        if (left + width > areaWidth)
            left = areaWidth - width;
        if (top + height > areaHeight + verticalAllowance)
            top = areaHeight - height + verticalAllowance;

        // Moving a panel larger than the area in from the right or from below gives a negative
        // start. Clamping to 0 after those moves keeps its top left corner in place and lets the
        // far edge stick out.
        return { juce::jmax (left, 0), juce::jmax (top, 0), width, height };
    }

    juce::Rectangle<int> KplaceBounds (juce::Rectangle<int> requested, int areaWidth, int areaHeight)
    {
        // One rule for both directions: the start moves in, and a size that cannot fit takes
        // the whole extent (never below the minimum).
        auto place = [] (int& start, int& size, int extent, int minimum)
        {
            // Bounds whose far edge already fits are returned unchanged; the start is not tested
            // here.
            if (start + size <= extent)
                return;
            start = extent - size;
            // In an extent of 400, a start of 350 with size 100 just moves to 300. A start of 100
            // with size 500 would move to -100, so it becomes start 0 with size 400.
            if (start < 1)
            {
                start = 0;
                size = extent;
                // Here the minimum size outranks the start: an extent of 100 with a minimum of 120
                // gives start -20 and size 120, which puts the far edge exactly at 100.
                if (extent < minimum)
                {
                    size = minimum;
                    start = extent - minimum;
                }
            }
        };

        int left = requested.getX(), width = requested.getWidth();
        int top = requested.getY(), height = requested.getHeight();
        place (left, width, areaWidth, kMinimumWidth);
        place (top, height, areaHeight, kMinimumHeight);
        return { left, top, width, height };
    }

    // The inner jmin pulls the far edge in and the outer jmax then guards the near edge, so the
    // near edge wins when both cannot hold. In an area from 50 to 450, a panel 200 wide at 300
    // moves to 250.
    juce::Rectangle<int> KkeepInside (juce::Rectangle<int> bounds, juce::Rectangle<int> area)
    {
        // A panel larger than the area keeps its top left corner, with its title bar, in it.
        bounds.setX (juce::jmax (area.getX(), juce::jmin (bounds.getX(), area.getRight() - bounds.getWidth())));
        bounds.setY (juce::jmax (area.getY(), juce::jmin (bounds.getY(), area.getBottom() - bounds.getHeight())));
        return bounds;
    }

    juce::Point<int> KcoverView (juce::Point<int> content, juce::Point<int> window, int scrollBarThickness)
    {
        // A scroll bar that the content needs in one direction takes room from the other,
        // which may then need its own: the second round settles it.
        juce::Point<int> visible = window;
        // Take content of 500 by 395, a window of 400 by 400 and bars of 10. The first round finds
        // x still at 400 and cuts y to 390 for the horizontal bar; only the second sees that 395
        // no longer fits in 390 and cuts x to 390 as well.
        for (int round = 0; round < 2; ++round)
        {
            visible.x = window.x - (content.y > visible.y ? scrollBarThickness : 0);
            visible.y = window.y - (content.x > visible.x ? scrollBarThickness : 0);
        }
        // Content smaller than the view grows to fill it: 100 by 900 in a window of 400 by 400
        // with bars of 10 gives 390 by 900, the width being what the vertical bar leaves.
        return { juce::jmax (content.x, visible.x), juce::jmax (content.y, visible.y) };
    }

    bool KisValidTile (int count, int position)
    {
        // Position 0 has no tile of its own: it would lie on top of position 1.
        return count >= 2 && count <= 4 && position >= 1 && position <= count;
    }

    juce::Rectangle<int> KtileBounds (int count, int position, int areaWidth, int areaHeight, int ownerTitleBarHeight)
    {
        if (! KisValidTile (count, position))
            return {};

        // Two or three tiles stand side by side at full height; four form two rows of two. Integer
        // division drops the remainder: an area 400 wide in thirds gives tiles of 133, with one
        // pixel left over.
        const int width = (count == 3) ? areaWidth / 3 : areaWidth / 2;
        const int height = (count == 4) ? areaHeight / 2 : areaHeight;

        // Position 3 depends on the count: it is the right-hand third of three tiles, but the
        // lower left quarter of four. That is why the test that includes count == 3 must come
        // first.
        int offsetLeft = 0, offsetTop = 0;
        if (position == 2)
            offsetLeft = width;
        else if (position == 3 && count == 3)
            offsetLeft = 2 * width;
        else if (position == 3)
            offsetTop = height;
        else if (position == 4)
        {
            offsetLeft = width;
            offsetTop = height;
        }

        // Tile 3 of 4 in an area of 400 by 300 under a title bar of 30 has an offset of (0, 150)
        // and gets (2, 182) with a size of 200 by 150.
        return { offsetLeft + 2, ownerTitleBarHeight + 2 + offsetTop, width, height };
    }

    int KtitleBarHeightOfStyle (int style)
    {
        switch (style)
        {
            case 0: return 15;
            case 1:
            case 2: return 30;
            default: return 0;
        }
    }
}

//==============================================================================
KBaseTitleBarPanel::KBaseTitleBarPanel (KBaseTitleBarPanel* owner)
    : KBaseTitleBarPanel (owner, 0)
{
}

KBaseTitleBarPanel::KBaseTitleBarPanel (KBaseTitleBarPanel* owner, int style)
    : titleBarStyle (style), ownerPanel (owner)
{
    ksetUp();
}

KBaseTitleBarPanel::~KBaseTitleBarPanel()
{
    // The title bar holds a pointer to this panel as its listener, so the link is cut while both
    // still exist; the bar itself is destroyed with the members afterwards.
    if (titleBar != nullptr)
        titleBar->KremoveListener (this);
}

// Runs from the constructor, so virtual calls made here reach this class's own versions and not an
// override in a derived panel.
void KBaseTitleBarPanel::ksetUp()
{
    // A top-level panel can be neither dragged nor maximised: both paths test this flag.
    movable = (ownerPanel != nullptr);

    contentHolder = std::make_unique<juce::Component>();
    scrollWindow = std::make_unique<KScrollWindow>();
    scrollWindow->KsetBackgroundColour (juce::Colour (kPanelBackgroundColour));
    // The false keeps ownership with contentHolder. It is declared before scrollWindow, and
    // members are destroyed in reverse order, so the scroll window goes first and never points to
    // a deleted component.
    scrollWindow->setViewedComponent (contentHolder.get(), false);
    addAndMakeVisible (*scrollWindow);

    // A style outside 0 to 2 leaves titleBar null, so code that uses the bar has to test it first.
    if (titleBarStyle == 0)
    {
        titleBar = std::make_unique<KTitleBar>();
        titleBar->KshowButton (KTitleBar::kCloseButton);
        if (ownerPanel != nullptr)
            titleBar->KshowButton (KTitleBar::kMaximizeButton);
        titleBar->KsetBackgroundColour (juce::Colour (kOfflineTitleColour));
    }
    else if (titleBarStyle == 1)
        titleBar = std::make_unique<KProjectTitleBar>();
    else if (titleBarStyle == 2)
        titleBar = std::make_unique<KLuaEditorTitleBar>();

    if (titleBar != nullptr)
    {
        titleBar->KaddListener (this);
        addAndMakeVisible (*titleBar);
    }

    if (ownerPanel != nullptr)
    {
        boundsConstrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
        // The constrainer holds this minimum while the border is dragged; KfitBounds applies the
        // same constants to sizes that arrive another way.
        boundsConstrainer->setMinimumSize (KPanelGeometry::kMinimumWidth, KPanelGeometry::kMinimumHeight);
        // The panel stays wholly inside its owner.
        boundsConstrainer->setMinimumOnscreenAmounts (0x0fffffff, 0x0fffffff, 0x0fffffff, 0x0fffffff);
        resizeBorder = std::make_unique<juce::ResizableBorderComponent> (this, boundsConstrainer.get());
        resizeBorder->setBorderThickness (juce::BorderSize<int> (3));
        // Added last, so that it lies in front of the scroll window and the title bar and its
        // edges receive the mouse.
        addAndMakeVisible (*resizeBorder);
        // Must follow the creation of the children: fitting may call setBounds and through it
        // resized, which uses scrollWindow without a null test.
        KupdateArea();
    }

    KshowPanel();
}

//==============================================================================
int KBaseTitleBarPanel::kgetOwnerTitleBarHeight() const
{
    return ownerPanel != nullptr ? ownerPanel->KgetTitleBarHeight() : KgetTitleBarHeight();
}

bool KBaseTitleBarPanel::kliesInOwnerContent() const
{
    // Compares the direct parent. An owned panel that has not been added yet, or was added to some
    // other component, gets false, and its places are then counted from the owner's own top left.
    return ownerPanel != nullptr && getParentComponent() != nullptr && getParentComponent() == ownerPanel->KgetContentHolder();
}

// The result is in the coordinates of the owner's content: with the content scrolled to (100, 50)
// the area starts at (100, 52).
juce::Point<int> KBaseTitleBarPanel::kgetAreaOrigin() const
{
    // The owner's title bar reaches two rows into the top of its scroll window.
    if (kliesInOwnerContent())
        if (auto* ownerScroll = ownerPanel->KgetScrollWindow())
            return ownerScroll->getViewPosition() + juce::Point<int> (0, KPanelGeometry::kContentTopCovered);
    return {};
}

int KBaseTitleBarPanel::KgetTitleBarHeight() const
{
    const int styleHeight = KPanelGeometry::KtitleBarHeightOfStyle (titleBarStyle);
    // The width less 4 is the width that resized gives the bar. The two must agree, or the height
    // would be worked out for a bar of another width.
    return titleBar != nullptr ? titleBar->KgetHeightForWidth (getWidth() - 4, styleHeight) : styleHeight;
}

double KBaseTitleBarPanel::KgetZoom() const
{
    return titleBar != nullptr ? titleBar->KgetZoomValue() : 1.0;
}

void KBaseTitleBarPanel::KgetCurrentSize (int& width, int& height) const
{
    // Maximised is tested before tiled and so wins if both are set. Child panels take their area
    // from these values through KupdateArea, and paint draws the frame with them.
    if (maximised)
    {
        width = areaWidth;
        height = areaHeight;
    }
    else if (tiled)
    {
        width = tileWidth;
        height = tileHeight;
    }
    else
    {
        width = normalBounds.getWidth();
        height = normalBounds.getHeight();
    }
}

void KBaseTitleBarPanel::KgetNormalPosition (int& left, int& top) const
{
    left = normalBounds.getX();
    top = normalBounds.getY();
}

bool KBaseTitleBarPanel::KisShownInChain() const
{
    if (hidden)
        return false;
    return ownerPanel == nullptr || ownerPanel->KisShownInChain();
}

void KBaseTitleBarPanel::KsetTitle (const juce::String& title)
{
    if (titleBar != nullptr)
        titleBar->KsetTitle (title);
}

//==============================================================================
void KBaseTitleBarPanel::KupdateArea()
{
    // This value applies when there is neither owner nor parent. The area then keeps what it had
    // before, 400 by 400 at first.
    int allowance = 20;
    if (ownerPanel != nullptr)
    {
        int width = 0, height = 0;
        ownerPanel->KgetCurrentSize (width, height);
        allowance = ownerPanel->KgetTitleBarHeight();
        // An owner of 804 by 634 with a title bar of 30 leaves an area of 800 by 600; a visible
        // vertical scroll bar 10 thick then cuts the width to 790.
        areaWidth = width - 4;
        areaHeight = height - 4 - allowance;
        // A panel in the owner's scrolled content, which starts under the owner's title bar,
        // may use what the owner's scroll window shows of it below the title bar's last two
        // rows: counted from there, without the allowance for the owner's title bar that places
        // counted from the owner's own top would need (with it, a panel opened low in the
        // content hung below the owner's bottom edge).
        if (kliesInOwnerContent())
            allowance = 0;
        // The owner's scroll bars would cover the panel's right edge, where the title-bar
        // buttons are, and its bottom.
        if (auto* ownerScroll = ownerPanel->KgetScrollWindow())
        {
            if (ownerScroll->getVerticalScrollBar().isVisible())
                areaWidth -= ownerScroll->getScrollBarThickness();
            if (ownerScroll->getHorizontalScrollBar().isVisible())
                areaHeight -= ownerScroll->getScrollBarThickness();
        }
    }
    else if (auto* parent = getParentComponent())
    {
        areaWidth = parent->getWidth() - (fillsParent ? 0 : 4);
        areaHeight = parent->getHeight();
        allowance = KgetTitleBarHeight();
    }

    // A maximised panel follows the area's size at its present position. The early return leaves
    // normalBounds alone, so the place to restore to survives; it is fitted once the panel is back
    // to normal.
    if (maximised)
    {
        setBounds (getX(), getY(), areaWidth, areaHeight);
        return;
    }

    // The fit works from the area's own corner, so the origin is taken off before it and added
    // again after it. With an origin of x = 100, a left of 90 becomes -10, is held at 0 and comes
    // back as 100.
    const auto origin = kgetAreaOrigin();
    const auto fitted = KPanelGeometry::KfitBounds (normalBounds - origin, areaWidth, areaHeight, allowance) + origin;
    // Applying the bounds can run resized, which calls this method again. Bounds that are already
    // fitted come out equal, and that ends the recursion. While tiled, the fitted bounds are only
    // kept for KuntilePanel and the component stays on its tile.
    if (fitted != normalBounds)
    {
        normalBounds = fitted;
        if (! tiled)
            kapplyNormalBounds();
    }
}

void KBaseTitleBarPanel::kapplyNormalBounds()
{
    setBounds (normalBounds);
}

bool KBaseTitleBarPanel::kwriteLayout (bool withSize)
{
    // Returning false here also keeps the callers from reporting a layout change for a panel that
    // has no attributes or is online.
    if (editingAttributes == nullptr || online != 0)
        return false;

    bool changed = editingAttributes->KsetPosition (normalBounds.getX(), normalBounds.getY());
    // The size is compared first, so that writing the same size again does not count as a change.
    if (withSize && (editingAttributes->KgetWidth() != normalBounds.getWidth()
                     || editingAttributes->KgetHeight() != normalBounds.getHeight()))
    {
        editingAttributes->KsetSize (normalBounds.getWidth(), normalBounds.getHeight());
        changed = true;
    }
    return changed;
}

void KBaseTitleBarPanel::resized()
{
    // What the panel was given (by the resize border or a caller) is its new normal bounds;
    // the fit then brings them inside the area, so that no size below the minimum survives.
    if (! maximised && ! tiled)
        normalBounds = getBounds();
    // Comes before the sizes are read, because the fit may set other bounds; the children are then
    // laid out with the final size.
    KupdateArea();

    const int width = getWidth();
    const int height = getHeight();
    const int titleHeight = KgetTitleBarHeight();
    // A panel of 400 by 300 with a title bar of 30 and no insets gives the scroll window (2, 30)
    // with 396 by 268. The bar spans rows 2 to 31 and so covers the window's first two rows, which
    // kContentTopCovered stands for.
    scrollWindow->setBounds (leftInset + 2, topInset + titleHeight, width - leftInset - 4, height - topInset - titleHeight - 2);
    if (titleBar != nullptr)
        titleBar->setBounds (2, 2, width - 4, titleHeight);
    if (resizeBorder != nullptr)
        resizeBorder->setBounds (getLocalBounds());

    // Stores the size alone and does not call KlayoutChanged; the position is written by
    // kwriteLayout, from dragging and from KsetPanelBounds.
    if (editingAttributes != nullptr && online == 0
        && (editingAttributes->KgetWidth() != normalBounds.getWidth() || editingAttributes->KgetHeight() != normalBounds.getHeight()))
        editingAttributes->KsetSize (normalBounds.getWidth(), normalBounds.getHeight());
}

void KBaseTitleBarPanel::paint (juce::Graphics& g)
{
    // The tint can be seen because the scroll window is hidden for the length of the drag.
    if (dragging)
        g.fillAll (juce::Colour (0xffffc0cb).withAlpha ((juce::uint8) 178));

    int width = 0, height = 0;
    KgetCurrentSize (width, height);
    g.setColour (juce::Colour (0xff555555));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 2.0f);
}

//==============================================================================
void KBaseTitleBarPanel::KtitleBarDragStarted()
{
    // The bounds of a maximised or tiled panel are derived from the area, so there is no free
    // position to drag.
    if (! movable || maximised || tiled)
        return;
    scrollWindow->setVisible (false);
    dragStart = normalBounds.getPosition();
    dragging = true;
    repaint();
}

// The distances are taken as totals from the start of the drag, and the position is worked out
// from dragStart on each call. Movements of 4, 8 and 12 therefore give 0, 0 and 10; snapping
// single steps of 4 would never move the panel.
void KBaseTitleBarPanel::KtitleBarDragged (int dx, int dy)
{
    if (! movable || maximised || tiled || ! dragging)
        return;

    juce::Point<int> position;
    if (kliesInOwnerContent())
    {
        // Held in the part of the owner's content in view.
        const auto moved = normalBounds.withPosition (dragStart + juce::Point<int> (KPanelGeometry::KsnapDragDistance (dx),
                                                                                    KPanelGeometry::KsnapDragDistance (dy)));
        position = KPanelGeometry::KkeepInside (moved, KgetArea()).getPosition();
    }
    else
    {
        position = KPanelGeometry::KdragPosition (dragStart, dx, dy, normalBounds.getWidth(), normalBounds.getHeight(),
                                                  areaWidth, areaHeight, kgetOwnerTitleBarHeight());
    }
    normalBounds.setPosition (position);
    kapplyNormalBounds();
    // The position alone is written, and KlayoutChanged is called only when the attributes report
    // a change, so drag events within the same step of 10 cause no further notice.
    if (kwriteLayout (false))
        KlayoutChanged();
}

void KBaseTitleBarPanel::KtitleBarDragEnded()
{
    if (! movable || maximised || tiled)
        return;
    scrollWindow->setVisible (true);
    dragging = false;
    dragStart = {};
    repaint();
}

// Activates this panel directly, whereas a selection in the display sends an activation request to
// the listeners.
void KBaseTitleBarPanel::KtitleBarSelected()
{
    KsetActive (true);
}

void KBaseTitleBarPanel::KtitleButtonActionHandler (int buttonID)
{
    switch (buttonID)
    {
        case KTitleBar::kCloseButton:
            knotifyPanelListeners ([this] (KPanelListener& l) { l.KpanelCloseHandler (this); });
            break;
        case KTitleBar::kSaveButton:
            knotifyPanelListeners ([this] (KPanelListener& l) { l.KpanelSaveRequest (this); });
            break;
        case KTitleBar::kMaximizeButton:
            KmaximisePanel();
            break;
        case KTitleBar::kResumeButton:
            KrestorePanel();
            break;
        default:
            KUtility::KwriteLogText (K_LOG_ERROR, "KBaseTitleBarPanel::KtitleButtonActionHandler: Unexpected title bar button ID:"
                                                      + juce::String (buttonID));
            break;
    }
}

void KBaseTitleBarPanel::KtitleBarZoomChanged (double scale)
{
    KsetZoom ((float) scale);
}

//==============================================================================
void KBaseTitleBarPanel::KshowPanel()
{
    if (! hidden)
        return;
    // The owner may have been scrolled or made smaller while the panel was hidden: it comes
    // back in the part in view, as it opened.
    KupdateArea();
    // Visible before KsetActive, because toFront (true) also asks for the keyboard focus, which a
    // component that is not showing cannot take.
    setVisible (true);
    hidden = false;
    KsetActive (true);
}

void KBaseTitleBarPanel::KhidePanel()
{
    if (hidden)
        return;
    setVisible (false);
    hidden = true;
    // Done after hiding, so the change of size is not seen; the panel then comes back at its
    // normal bounds.
    if (maximised)
        KrestorePanel();
}

void KBaseTitleBarPanel::KsetActive (bool isActive)
{
    active = isActive;
    if (isActive)
        toFront (true);
    if (titleBar != nullptr)
    {
        titleBar->KsetActive (isActive);
        titleBar->repaint();
    }
}

void KBaseTitleBarPanel::KsetActivePanel (KBaseTitleBarPanel* panel)
{
    // Calling this with the same panel on a group of panels leaves just that one active; null
    // deactivates them all.
    KsetActive (panel == this);
}

// Any value other than 0 counts as online. While it is set, position, size and zoom changes still
// act on the panel but are not written to the editing attributes.
void KBaseTitleBarPanel::KsetOnlineMode (int newOnline, juce::uint32 low, juce::uint32 high, int type)
{
    online = newOnline;
    deviceIDLow = low;
    deviceIDHigh = high;
    deviceType = type;
    if (titleBar != nullptr)
    {
        titleBar->KsetBackgroundColour (juce::Colour (online != 0 ? kOnlineTitleColour : kOfflineTitleColour));
        titleBar->repaint();
    }
}

void KBaseTitleBarPanel::KsetZoom (float scale)
{
    if (titleBar != nullptr)
        titleBar->KsetZoomValue (scale);

    // Compared in hundredths, so that rounding between float and double does not count as a
    // change: going from 1.0 to 1.005 is not stored, going to 1.02 is.
    if (editingAttributes != nullptr && online == 0
        && std::abs ((editingAttributes->KgetScale() - (double) scale) * 100.0) >= 1.0)
    {
        editingAttributes->KsetScale (scale);
        KlayoutChanged();
    }
}

//==============================================================================
void KBaseTitleBarPanel::KdisplaySelectionChanged (KSelectableDisplay*)
{
    knotifyPanelListeners ([this] (KPanelListener& l) { l.KpanelActivationRequest (this); });
}

void KBaseTitleBarPanel::KselectableDisplayContentChanged (KSelectableDisplay* display)
{
    // A view taken out of the current preset kept its mark, and one stored into it got none,
    // until another preset was chosen.
    auto* editor = dynamic_cast<KBaseEditor*> (display);
    // Each step yields null when the one before it did, so a display that is not an editor, or an
    // editor without a project or presets, ends at the return below without a notification.
    auto* project = editor != nullptr ? editor->KgetProjectContainer() : nullptr;
    auto* presets = project != nullptr ? project->KgetProjectPresetContainer() : nullptr;
    if (presets == nullptr)
        return;
    const auto current = presets->KgetLastOfflinePreset();
    knotifyPanelListeners ([current] (KPanelListener& l) { l.KpanelPresetNotification (current); });
}

void KBaseTitleBarPanel::KzoomStepRequested (float step)
{
    if (titleBar == nullptr)
        return;
    // Reads the value back after setting it, so that KsetZoom receives what the title bar accepted
    // rather than the raw sum.
    titleBar->KsetZoomValue (titleBar->KgetZoomValue() + step);
    // The slider does not report a value set from here; the content follows it all the same.
    KsetZoom ((float) titleBar->KgetZoomValue());
}

//==============================================================================
void KBaseTitleBarPanel::KsetPanelBounds (int left, int top, int width, int height)
{
    // The area and its origin must be current before the request is converted, since KplaceBounds
    // works from the area's corner.
    KupdateArea();
    const auto origin = kgetAreaOrigin();
    normalBounds = KPanelGeometry::KplaceBounds (juce::Rectangle<int> (left, top, width, height) - origin, areaWidth, areaHeight) + origin;
    if (kliesInOwnerContent())
        normalBounds = KPanelGeometry::KkeepInside (normalBounds, KgetArea());
    if (maximised)
        setBounds (normalBounds.getX(), normalBounds.getY(), areaWidth, areaHeight);
    else
        kapplyNormalBounds();

    // Comes after the bounds are applied, because the resized that this may trigger can still fit
    // normalBounds to the area.
    if (kwriteLayout (true))
        KlayoutChanged();
}

void KBaseTitleBarPanel::KsetDefaultSize()
{
    KupdateArea();
    int width = 1000, height = 720;
    // The room is measured from the panel's start within the area: at (50, 40) in an area of 900
    // by 700 the size becomes 850 by 660.
    const auto start = normalBounds.getPosition() - kgetAreaOrigin();
    if (start.x + width > areaWidth)
        width = areaWidth - start.x;
    if (start.y + height > areaHeight)
        height = areaHeight - start.y;
    normalBounds.setSize (width, height);
    if (maximised)
        setBounds (normalBounds.getX(), normalBounds.getY(), areaWidth, areaHeight);
    else
        kapplyNormalBounds();
}

void KBaseTitleBarPanel::KmaximisePanel()
{
    if (! movable)
        return;
    // Set before setBounds: otherwise resized would take the maximised bounds for the normal ones,
    // and KrestorePanel would have nothing to go back to.
    maximised = true;
    if (titleBar != nullptr && ownerPanel != nullptr)
    {
        titleBar->KhideButton (KTitleBar::kMaximizeButton);
        titleBar->KshowButton (KTitleBar::kResumeButton);
        titleBar->KlayoutTitleBar();
    }
    if (resizeBorder != nullptr)
        resizeBorder->setVisible (false);
    if (kliesInOwnerContent())
        setBounds (KgetArea());
    else
        setBounds (2, kgetOwnerTitleBarHeight() + 2, areaWidth, areaHeight);
}

void KBaseTitleBarPanel::KrestorePanel()
{
    // Cleared before the bounds are applied, so that the resized that follows fits the normal
    // bounds to the area as it is now, which may have changed while the panel was maximised.
    maximised = false;
    if (titleBar != nullptr && ownerPanel != nullptr)
    {
        titleBar->KshowButton (KTitleBar::kMaximizeButton);
        titleBar->KhideButton (KTitleBar::kResumeButton);
        titleBar->KlayoutTitleBar();
    }
    if (resizeBorder != nullptr)
        resizeBorder->setVisible (true);
    kapplyNormalBounds();
}

void KBaseTitleBarPanel::KtilePanel (int count, int position)
{
    if (maximised)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KBaseTitleBarPanel::KtilePanel: Cannot go to tile mode when in maximized state");
        return;
    }
    if (ownerPanel == nullptr || titleBar == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KBaseTitleBarPanel::KtilePanel: Cannot perform tile for top level");
        return;
    }
    if (! KPanelGeometry::KisValidTile (count, position))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KBaseTitleBarPanel::KtilePanel: Invalid tile position");
        return;
    }

    // Must be set before KlayoutTile, which returns at once for a panel that is not tiled; it also
    // keeps resized from storing the tile as the normal bounds.
    tiled = true;
    tileCount = count;
    tilePosition = position;
    titleBar->KhideButton (KTitleBar::kCloseButton);
    titleBar->KhideButton (KTitleBar::kMaximizeButton);
    titleBar->KlayoutTitleBar();
    if (resizeBorder != nullptr)
        resizeBorder->setVisible (false);
    KlayoutTile();
}

void KBaseTitleBarPanel::KlayoutTile()
{
    if (! tiled)
        return;
    // Uses the area last stored by KupdateArea and does not refresh it. The tile is counted from
    // the owner's top left; in the owner's content it is moved to the area origin. With a title
    // bar of 30 and an origin of (100, 52), a tile at (202, 32) goes to (300, 52).
    auto bounds = KPanelGeometry::KtileBounds (tileCount, tilePosition, areaWidth, areaHeight, kgetOwnerTitleBarHeight());
    if (bounds.isEmpty())
        return;
    // In the owner's content the tiles share the part in view, from its top left.
    if (kliesInOwnerContent())
        bounds = bounds.withPosition (bounds.getPosition() - juce::Point<int> (2, kgetOwnerTitleBarHeight() + 2) + kgetAreaOrigin());
    // Stored before setBounds, so that KgetCurrentSize already answers with the new tile size
    // during a resized that it triggers.
    tileWidth = bounds.getWidth();
    tileHeight = bounds.getHeight();
    setBounds (bounds);
}

void KBaseTitleBarPanel::KuntilePanel()
{
    // Cleared first for the same reason as in KrestorePanel. The normal bounds were kept apart
    // from the tile, so the panel returns to where it was, fitted to the present area.
    tiled = false;
    tileCount = 0;
    tilePosition = 0;
    if (titleBar != nullptr && ownerPanel != nullptr)
    {
        titleBar->KshowButton (KTitleBar::kCloseButton);
        titleBar->KshowButton (KTitleBar::kMaximizeButton);
        titleBar->KlayoutTitleBar();
    }
    if (resizeBorder != nullptr)
        resizeBorder->setVisible (true);
    kapplyNormalBounds();
}
