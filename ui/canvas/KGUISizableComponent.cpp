/*
 * Keeps a view's position, size, colours and selection state, and moves them between the view's
 * own fields, the JUCE bounds and a KSizableComponent model. Mouse input on the view or its corner
 * thumbs does not move anything by itself: it goes to the listeners as select, drag and move
 * requests. A drag runs as KstartDrag, then the delta form of KsetComponentSizeAndPosition, then
 * KendDrag, because the deltas are added to the saved start. The thumbs are children of the
 * editor, not of this view, so they are placed, hidden and removed separately.
 */
#include "ui/canvas/KGUISizableComponent.h"

#include "foundation/KLogger.h"
#include "model/KSizableComponent.h"
#include "ui/editors/KBaseEditor.h"

#include <cmath>

namespace
{
    const juce::Colour sizableDefaultComponent (0xFF000000);
    const juce::Colour sizableDefaultText (0xFFFFFFFF);
    const juce::Colour sizableDefaultBorder (0xFF2F4F4F);
    const juce::Colour sizableDefaultGradient (0xFF000000);
    const juce::Colour sizableDefaultBackground (0x00000000);
    const juce::Colour sizableSelectedOutline (0xFFFFA500);
    const juce::Colour sizablePresetOutline (0xFFFF0000);
    const juce::Colour sizableThumbFill (0xFFFF0000);

    // Matches transparent black and transparent white exactly; another colour with zero alpha,
    // such as 0x00123456, still counts as a fill.
    bool isTransparentFill (juce::Colour colour)
    {
        return colour.getARGB() == 0x00000000u || colour.getARGB() == 0x00FFFFFFu;
    }

    void logNullModel (const char* text)
    {
        KUtility::KwriteLog (K_LOG_ERROR, text);
    }
}

KGUISizableComponent::KGUISizableComponent (KComponent* model) : KGUIComponent (model)
{
    // With a model, geometry is read from and written to it; without one, the view's own fields
    // are the source.
    positionFromModel = model != nullptr;
    sizeFromModel = model != nullptr;
    backgroundColour = sizableDefaultBackground;
    gradientColour = sizableDefaultGradient;
    componentColour = sizableDefaultComponent;
    borderColour = sizableDefaultBorder;
    textColour = sizableDefaultText;
}

KGUISizableComponent::~KGUISizableComponent()
{
    // The thumbs hold a pointer to this view and sit in the editor, so they must be gone before
    // the view is.
    kdeleteThumbs();
    setTooltip ({});
}

// Null both without a model and for a model of another class, so callers have to test the result.
KSizableComponent* KGUISizableComponent::kgetSizableModel() const
{
    return dynamic_cast<KSizableComponent*> (dataModel);
}

// Turns a stored colour name into a colour. An empty name and the transparent names give
// 0x00000000, which isTransparentFill recognises, so paint skips that part; an unknown name gives
// the fallback.
juce::Colour KGUISizableComponent::KgetColourFromModelName (const juce::String& name, juce::Colour fallback)
{
    if (name.isEmpty() || name == "transparentBlack" || name == "transparentWhite" || name == "transparent")
        return juce::Colour (0x00000000);

    // The framework's CSS names, not the colour selector's table: that table also holds
    // "DEFAULT" and "TransparentBlack" as opaque white, which would paint white boxes.
    return juce::Colours::findColourForName (name, fallback);
}

juce::Point<int> KGUISizableComponent::KgetRoundedDragDistance (const juce::MouseEvent& event)
{
    const auto delta = event.position - event.mouseDownPosition;
    return { (int) std::nearbyint (delta.x), (int) std::nearbyint (delta.y) };
}

// Without a sizable model the colours stay as they are, which is why KobjectInitialize sets the
// defaults first.
void KGUISizableComponent::kreadColoursFromModel()
{
    if (auto* model = kgetSizableModel())
    {
        juce::String component, border, text;
        model->KgetColours (component, border, text);
        componentColour = KgetColourFromModelName (component, sizableDefaultComponent);
        borderColour = KgetColourFromModelName (border, sizableDefaultBorder);
        textColour = KgetColourFromModelName (text, sizableDefaultText);
    }
}

// Puts the view back to its defaults and then loads geometry and colours from the model. It can
// run again on a view in use: thumbs and drag state are dropped.
void KGUISizableComponent::KobjectInitialize()
{
    setEnabled (true);
    setVisible (true);

    componentColour = sizableDefaultComponent;
    borderColour = sizableDefaultBorder;
    textColour = sizableDefaultText;
    backgroundColour = sizableDefaultBackground;
    gradientColour = sizableDefaultGradient;
    gradient = false;
    dragging = false;
    dragStartX = dragStartY = dragStartWidth = dragStartHeight = 0;

    // Raises a smaller minimum to 10 by 10 but keeps a larger one set earlier through
    // KsetMinimumSize.
    minimumWidth = juce::jmax (minimumWidth, 10);
    minimumHeight = juce::jmax (minimumHeight, 10);

    if (auto* model = kgetSizableModel())
    {
        x = model->KgetX();
        y = model->KgetY();
        width = juce::jmax (model->KgetWidth(), minimumWidth);
        height = juce::jmax (model->KgetHeight(), minimumHeight);
        // A model below the minimum is corrected too, so both sides agree: a model of 4 by 50 with
        // a minimum of 10 by 10 becomes 10 by 50.
        if (width != model->KgetWidth() || height != model->KgetHeight())
            model->KsetComponentSizeAndPosition (x, y, width, height);
        kreadColoursFromModel();
    }
    else
    {
        x = y = 0;
        width = minimumWidth;
        height = minimumHeight;
    }

    kdeleteThumbs();
    // Runs last, so the base set-up finds the geometry and colours already filled in.
    KGUIComponent::KobjectInitialize();
}

// Like the request and notify methods that follow, this only tells the listeners. The selected
// flag stays as it is until KsetSelected is called.
void KGUISizableComponent::KtriggerContainerAutoSelectNewComponent (bool selectOnAdd)
{
    kcallListeners ([selectOnAdd] (KGUIComponentListener& l) { l.KguiSelectOnAddRequestHandler (selectOnAdd); });
}

void KGUISizableComponent::KtriggerContainerMultiObjectUndo (bool begin)
{
    kcallListeners ([begin] (KGUIComponentListener& l) { l.KguiUndoGroupRequestHandler (begin); });
}

void KGUISizableComponent::KnotifyLinksDrawn()
{
    kcallListeners ([] (KGUIComponentListener& l) { l.KguiLinksDrawnHandler(); });
}

void KGUISizableComponent::KrequestSelect()
{
    kcallListeners ([this] (KGUIComponentListener& l) { l.KguiComponentSelectRequestHandler (this); });
}

void KGUISizableComponent::KrequestToggleSelect()
{
    kcallListeners ([this] (KGUIComponentListener& l) { l.KguiComponentToggleSelectRequestHandler (this); });
}

void KGUISizableComponent::KnotifySelectionChangeStart()
{
    kcallListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeStartHandler(); });
}

void KGUISizableComponent::KrequestMultipleSelect()
{
    kcallListeners ([this] (KGUIComponentListener& l) { l.KguiComponentMultipleSelectRequestHandler (this); });
}

void KGUISizableComponent::KnotifySelectionChangeEnd()
{
    kcallListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeEndHandler(); });
}

void KGUISizableComponent::KrequestDeSelect()
{
    kcallListeners ([this] (KGUIComponentListener& l) { l.KguiComponentDeSelectRequestHandler (this); });
}

void KGUISizableComponent::KaddToDisplay()
{
    // The model is read first, so that the bounds are set from its values and not from old fields.
    KobtainDataFromModel();
    kapplyComponentBounds();
}

void KGUISizableComponent::KremoveFromDisplay()
{
    // The thumbs belong to the editor's children and would stay on screen after the view had gone.
    kdeleteThumbs();
}

void KGUISizableComponent::KapplyBounds()
{
    kapplyComponentBounds();
    // Moving the view does not carry the thumbs along, since they are its siblings and not its
    // children.
    KplaceThumbs();
    repaint();
}

void KGUISizableComponent::kapplyComponentBounds()
{
    // Uses the fields as they stand; callers clamp the size beforehand.
    setBounds (x, y, width, height);
}

KComponent* KGUISizableComponent::KgetDisplayComponent()
{
    // A parent once found is kept for later calls; while none is found, each call looks again.
    if (displayComponent == nullptr)
        displayComponent = dynamic_cast<KComponent*> (KgetParent());
    return displayComponent;
}

void KGUISizableComponent::KsetSelected (bool isSelected)
{
    // Stops a repeated call from rebuilding all four thumbs.
    if (isSelected == selected)
        return;
    selected = isSelected;
    KsetThumbsShown (selected);
    setMouseCursor (selected ? juce::MouseCursor::UpDownLeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void KGUISizableComponent::KsetPresetMark (bool mark)
{
    const bool changed = mark != presetMark;
    presetMark = mark;
    if (changed)
        repaint();
}

void KGUISizableComponent::KsetThirdPartyControlMark (bool mark)
{
    const bool changed = mark != thirdPartyControlMark;
    thirdPartyControlMark = mark;
    if (changed)
        repaint();
}

// Folds this view into running totals, so that calling it on several views gives their common
// bounding box. The caller supplies the starting values. The shrink limits are negative, and the
// one nearest zero wins: widths 100 and 40 with a minimum of 10 give -90 and -30, so the result is
// -30 and the smaller view stays at or above its minimum.
void KGUISizableComponent::KmergeBoundsAndLimits (int& minX, int& minY, int& maxX, int& maxY, int& growWidth, int& growHeight,
                                                  int& shrinkWidth, int& shrinkHeight)
{
    minX = juce::jmin (minX, x);
    maxX = juce::jmax (maxX, x + width);
    minY = juce::jmin (minY, y);
    maxY = juce::jmax (maxY, y + height);
    growWidth = juce::jmax (growWidth, maximumWidth - width);
    growHeight = juce::jmax (growHeight, maximumHeight - height);
    shrinkWidth = juce::jmax (shrinkWidth, minimumWidth - width);
    shrinkHeight = juce::jmax (shrinkHeight, minimumHeight - height);
}

// Edges count as inside. A view at 10, 10 sized 20 by 20 and a region from 0, 0 to 10, 10 share
// one corner point: that is a hit, but not when enclosedOnly is set. The region must be given with
// left <= right and top <= bottom.
bool KGUISizableComponent::KisInRegion (juce::Rectangle<int> view, int left, int top, int right, int bottom, bool enclosedOnly) noexcept
{
    const int viewRight = view.getRight();
    const int viewBottom = view.getBottom();
    bool hit = left <= view.getX() && viewRight <= right && top <= view.getY() && viewBottom <= bottom;

    // Not enclosed: any overlap or touch of the two rectangles (a region edge crossing the
    // view, or the region lying inside it) is a hit.
    if (! hit && ! enclosedOnly)
        hit = left <= viewRight && right >= view.getX() && top <= viewBottom && bottom >= view.getY();
    return hit;
}

// A hit sends a request to add this view to the selection; the return value tells the caller
// whether it was sent.
bool KGUISizableComponent::KselectInRegion (int left, int top, int right, int bottom, bool enclosedOnly)
{
    const bool hit = KisInRegion ({ x, y, width, height }, left, top, right, bottom, enclosedOnly);
    if (hit)
        kcallListeners ([this] (KGUIComponentListener& l) { l.KguiComponentMultipleSelectRequestHandler (this); });
    return hit;
}

void KGUISizableComponent::KstartDrag()
{
    // Read through the getters, so a view bound to a model starts from the model's values even if
    // its fields are behind.
    dragStartX = KgetComponentX();
    dragStartY = KgetComponentY();
    dragStartWidth = KgetComponentWidth();
    dragStartHeight = KgetComponentHeight();
    KsetThumbsVisible (false);
    dragging = true;
}

void KGUISizableComponent::KendDrag()
{
    // Has to run before the start values are cleared below. A press and release without movement
    // leaves the model unmarked.
    if (auto* model = kgetSizableModel())
        if (x != dragStartX || y != dragStartY || width != dragStartWidth || height != dragStartHeight)
            model->KsetModifiedAndNotifyParent (true);

    dragging = false;
    dragStartX = dragStartY = dragStartWidth = dragStartHeight = 0;
    KsetThumbsVisible (true);
    KplaceThumbs();
    repaint();
    KupdateDataModel();
}

// The delta form, for use between KstartDrag and KendDrag: each call works from the drag start, so
// a repeated or skipped move does no harm. With a start width of 100, a minimum of 10 and dw -95,
// the sum 5 is raised to 10.
void KGUISizableComponent::KsetComponentSizeAndPosition (int dx, int dy, int dw, int dh, bool apply)
{
    if (! apply)
        return;

    x = dragStartX + dx;
    y = dragStartY + dy;
    width = juce::jmax (dragStartWidth + dw, minimumWidth);
    height = juce::jmax (dragStartHeight + dh, minimumHeight);

    // This flag decides about the size as well, as position and size are written in one call.
    if (positionFromModel)
    {
        auto* model = kgetSizableModel();
        if (model == nullptr)
        {
            logNullModel ("KGUISizableComponent->KsetComponentSizeAndPosition : Null data model");
            // The fields are already changed here, but the view on screen keeps its old bounds.
            return;
        }
        model->KsetComponentSizeAndPosition (x, y, width, height);
    }
    kapplyComponentBounds();
}

// Translates a thumb's action into listener requests: 0 starts a drag, 1 ends it and 2 moves. An
// unknown thumb or action is logged and sends nothing.
void KGUISizableComponent::KperformThumbAction (int thumbKind, int action, double dx, double dy, int)
{
    switch (action)
    {
        case 0:
            kcallListeners ([] (KGUIComponentListener& l) { l.KguiComponentDragStartRequestHandler(); });
            break;
        case 1:
            kcallListeners ([] (KGUIComponentListener& l) { l.KguiComponentDragEndRequestHandler(); });
            break;
        case 2:
        {
            // The cast cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
            const int mx = (int) dx;
            const int my = (int) dy;
            // Holds the changes to x, y, width and height. Corners count as in KplaceThumbs: 0 top
            // left, 1 top right, 2 bottom left, 3 bottom right. The opposite corner stays put, so
            // dragging corner 0 by (5, 3) requests 5, 3, -5, -3.
            int request[4] {};
            switch (thumbKind)
            {
                case 0: request[0] = mx; request[1] = my; request[2] = -mx; request[3] = -my; break;
                case 1: request[1] = my; request[2] = mx; request[3] = -my; break;
                case 2: request[0] = mx; request[2] = -mx; request[3] = my; break;
                case 3: request[2] = mx; request[3] = my; break;
                default:
                    KUtility::KwriteLogText (K_LOG_ERROR, "KGUISizableComponent->KperformThumbAction : Invalid Thumb type:" + juce::String (thumbKind));
                    return;
            }
            kcallListeners ([&request] (KGUIComponentListener& l) {
                l.KguiComponentMoveRequestHandler (request[0], request[1], request[2], request[3]);
            });
            break;
        }
        default:
            KUtility::KwriteLogText (K_LOG_ERROR, "KGUISizableComponent->KperformThumbAction : Invalid Thumb action:" + juce::String (action));
            break;
    }
}

// Writes the fields unclamped and stays silent without a model, unlike
// KupdateSizePositionToDataModel.
void KGUISizableComponent::KupdateDataModel()
{
    if (auto* model = kgetSizableModel())
        model->KsetComponentSizeAndPosition (x, y, width, height);
}

// Fills the fields from the model, but does not touch the JUCE bounds; KaddToDisplay applies them
// afterwards.
void KGUISizableComponent::KobtainDataFromModel()
{
    auto* model = kgetSizableModel();
    if (model == nullptr)
        return;

    if (sizeFromModel)
    {
        width = model->KgetWidth();
        height = model->KgetHeight();
    }
    if (positionFromModel)
    {
        x = model->KgetX();
        y = model->KgetY();
    }
    // Clamped even when the size is not taken from the model.
    width = juce::jmax (width, minimumWidth);
    height = juce::jmax (height, minimumHeight);
    kreadColoursFromModel();

    // A size that the clamp raised goes back to the model, along with x and y.
    if (sizeFromModel && (width != model->KgetWidth() || height != model->KgetHeight()))
        KupdateSizePositionToDataModel();
}

void KGUISizableComponent::KforwardMouseEvent (int, const juce::MouseEvent&) {}

// This getter and the three after it return the own field when the view is not bound to a model.
// When it is bound but the model is not sizable, they log an error and return 0.
int KGUISizableComponent::KgetComponentX()
{
    if (! positionFromModel)
        return x;
    if (auto* model = kgetSizableModel())
        return model->KgetX();
    logNullModel ("KGUISizableComponent->KgetComponentX : Null data model");
    return 0;
}

int KGUISizableComponent::KgetComponentY()
{
    if (! positionFromModel)
        return y;
    if (auto* model = kgetSizableModel())
        return model->KgetY();
    logNullModel ("KGUISizableComponent->KgetComponentY : Null data model");
    return 0;
}

int KGUISizableComponent::KgetComponentWidth()
{
    if (! sizeFromModel)
        return width;
    // The minimum applies to the model's value only; the null case below returns 0, not the
    // minimum.
    if (auto* model = kgetSizableModel())
        return juce::jmax (model->KgetWidth(), minimumWidth);
    logNullModel ("KGUISizableComponent->KgetComponentWidth : Null data model");
    return 0;
}

int KGUISizableComponent::KgetComponentHeight()
{
    if (! sizeFromModel)
        return height;
    if (auto* model = kgetSizableModel())
        return juce::jmax (model->KgetHeight(), minimumHeight);
    logNullModel ("KGUISizableComponent->KgetComponentHeight : Null data model");
    return 0;
}

void KGUISizableComponent::KsetComponentPosition (int newX, int newY)
{
    x = newX;
    y = newY;
    // The bounds use the model's size when bound, while the width and height fields stay
    // unchanged.
    int boundsWidth = width;
    int boundsHeight = height;

    if (positionFromModel)
    {
        auto* model = kgetSizableModel();
        if (model == nullptr)
        {
            logNullModel ("KGUISizableComponent->KsetComponentPosition : Null data model");
            return;
        }
        model->KsetComponentPosition (x, y);
        boundsWidth = model->KgetWidth();
        boundsHeight = model->KgetHeight();
    }

    setBounds (x, y, juce::jmax (boundsWidth, minimumWidth), juce::jmax (boundsHeight, minimumHeight));
    // Only a selected view has thumbs to bring along.
    if (selected)
        KplaceThumbs();
}

void KGUISizableComponent::KsetComponentSize (int newWidth, int newHeight)
{
    width = juce::jmax (newWidth, minimumWidth);
    height = juce::jmax (newHeight, minimumHeight);
    int boundsX = x;
    int boundsY = y;

    if (positionFromModel)
    {
        auto* model = kgetSizableModel();
        if (model == nullptr)
        {
            logNullModel ("KGUISizableComponent->KsetComponentSize : Null data model");
            return;
        }
        // Position comes from the model here, so resizing does not push a stale x or y back into
        // it.
        boundsX = model->KgetX();
        boundsY = model->KgetY();
        model->KsetComponentSizeAndPosition (boundsX, boundsY, width, height);
    }

    setBounds (boundsX, boundsY, width, height);
}

void KGUISizableComponent::KsetComponentWidth (int newWidth)
{
    KsetComponentSize (juce::jmax (newWidth, minimumWidth), height);
}

void KGUISizableComponent::KsetComponentHeight (int newHeight)
{
    KsetComponentSize (width, juce::jmax (newHeight, minimumHeight));
}

// The absolute form: the four values are the new geometry. The overload with a fifth, bool
// argument takes deltas from the drag start instead, so that argument changes the meaning of the
// other four.
void KGUISizableComponent::KsetComponentSizeAndPosition (int newX, int newY, int newWidth, int newHeight)
{
    x = newX;
    y = newY;
    width = juce::jmax (newWidth, minimumWidth);
    height = juce::jmax (newHeight, minimumHeight);

    if (positionFromModel)
    {
        auto* model = kgetSizableModel();
        if (model == nullptr)
        {
            logNullModel ("KGUISizableComponent->KsetComponentSizeAndPosition : Null data model");
            return;
        }
        model->KsetComponentSizeAndPosition (x, y, width, height);
    }
    kapplyComponentBounds();
}

void KGUISizableComponent::KupdateSizePositionToDataModel()
{
    auto* model = kgetSizableModel();
    if (model == nullptr)
    {
        logNullModel ("KGUIComponent->KupdateSizePositionToDataModel : Null data model");
        return;
    }
    model->KsetComponentSizeAndPosition (x, y, juce::jmax (width, minimumWidth), juce::jmax (height, minimumHeight));
}

// Reads everything from the model, whatever positionFromModel and sizeFromModel say, and applies
// it at once.
void KGUISizableComponent::KobtainSizePositionFromDataModel()
{
    auto* model = kgetSizableModel();
    if (model == nullptr)
    {
        logNullModel ("KGUIComponent->KobtainSizePositionFromDataModel : Null data model");
        return;
    }
    x = model->KgetX();
    y = model->KgetY();
    width = juce::jmax (model->KgetWidth(), minimumWidth);
    height = juce::jmax (model->KgetHeight(), minimumHeight);
    kapplyComponentBounds();
}

// Reports the fields, not the model's values that KgetComponentX and KgetComponentY may return.
void KGUISizableComponent::KgetComponentPosition (int& outX, int& outY) const
{
    outX = x;
    outY = y;
}

// Only stores the limits; the current size is checked against them the next time it is set or read
// from the model.
void KGUISizableComponent::KsetMinimumSize (int newWidth, int newHeight)
{
    minimumWidth = newWidth;
    minimumHeight = newHeight;
}

// The size setters here do not clamp to the maximum; KmergeBoundsAndLimits reports the room left
// up to it.
void KGUISizableComponent::KsetMaximumSize (int newWidth, int newHeight)
{
    maximumWidth = newWidth;
    maximumHeight = newHeight;
}

// KobjectInitialize restores the default background, so a colour set here has to be set after it.
void KGUISizableComponent::KsetBackgroundColour (juce::Colour colour, bool useGradient, juce::Colour gradientTo)
{
    backgroundColour = colour;
    gradient = useGradient;
    gradientColour = gradientTo;
    repaint();
}

// Creates or removes the four corner thumbs. Nothing happens unless the display component is an
// editor, as the thumbs become children of it.
void KGUISizableComponent::KsetThumbsShown (bool show)
{
    auto* editor = dynamic_cast<KBaseEditor*> (KgetDisplayComponent());
    if (editor == nullptr)
        return;

    if (! show)
    {
        kdeleteThumbs();
        return;
    }

    for (int corner = 0; corner < 4; ++corner)
    {
        kdeleteThumbs (corner);
        thumbs[(size_t) corner] = std::make_unique<KGUIThumb> (corner, sizableThumbFill, this);
    }
    KplaceThumbs();
    for (auto& thumb : thumbs)
    {
        thumb->setVisible (true);
        // The cast makes this juce::Component's own addAndMakeVisible.
        static_cast<juce::Component&> (*editor).addAndMakeVisible (thumb.get());
        // Above the other views, without taking the keyboard focus.
        thumb->toFront (false);
    }
}

// Positions are in the parent's coordinates. The right and bottom thumbs start 8 pixels before the
// edge: a view at x 100 with width 60 has them at x 152. Corners without a thumb are skipped.
void KGUISizableComponent::KplaceThumbs()
{
    const juce::Point<int> corners[4] { { x, y }, { x + width - 8, y }, { x, y + height - 8 }, { x + width - 8, y + height - 8 } };
    for (int corner = 0; corner < 4; ++corner)
        if (auto& thumb = thumbs[(size_t) corner])
            thumb->KsetThumbPosition (corners[corner].x, corners[corner].y);
}

void KGUISizableComponent::KsetThumbsVisible (bool visible)
{
    for (auto& thumb : thumbs)
        if (thumb != nullptr)
            thumb->setVisible (visible);
}

// Null for a corner outside 0 to 3 and for a view without thumbs. The view keeps ownership, so the
// pointer ends with the next deselection or rebuild.
KGUIThumb* KGUISizableComponent::KgetThumb (int corner) const
{
    return juce::isPositiveAndBelow (corner, 4) ? thumbs[(size_t) corner].get() : nullptr;
}

void KGUISizableComponent::kdeleteThumbs (int corner)
{
    auto& thumb = thumbs[(size_t) corner];
    if (thumb == nullptr)
        return;
    // Taken out of the editor before it is destroyed.
    if (auto* parent = thumb->getParentComponent())
        parent->removeChildComponent (thumb.get());
    thumb.reset();
}

void KGUISizableComponent::kdeleteThumbs()
{
    for (int corner = 0; corner < 4; ++corner)
        kdeleteThumbs (corner);
}

// A right press selects the view and opens its menu, and returns before any drag can start. A left
// press selects it, or toggles it with Ctrl, and then asks for a drag start.
void KGUISizableComponent::ksizableMouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
    {
        kcallListeners ([this] (KGUIComponentListener& l) { l.KguiComponentSelectRequestHandler (this); });
        // The popup takes the button's release, which ends a left click's selection: the
        // inspector shows the view now, as it is drawn selected.
        const juce::Component::SafePointer<KGUISizableComponent> self (this);
        KnotifySelectionChangeEnd();
        // A listener may have deleted this view during the call, so no member may be touched
        // before this test.
        if (self == nullptr)
            return;

        juce::PopupMenu menu;
        if (KfillPopupMenu (menu) && menu.getNumItems() > 0)
        {
            // The menu returns at once and answers later, when the view may be gone; the safe
            // pointer is then null. JUCE reports a dismissed menu as result 0, which is passed on
            // as well.
            juce::Component::SafePointer<KGUISizableComponent> view (this);
            menu.showMenuAsync (juce::PopupMenu::Options(), [view] (int result) {
                if (view != nullptr)
                    view->KperformPopupAction (result);
            });
        }
        return;
    }

    if (event.mods.isLeftButtonDown())
    {
        if (event.mods.isCtrlDown())
            kcallListeners ([this] (KGUIComponentListener& l) { l.KguiComponentToggleSelectRequestHandler (this); });
        else
            kcallListeners ([this] (KGUIComponentListener& l) { l.KguiComponentSelectRequestHandler (this); });
        // Sent on the press itself, after the selection request, so the drag covers the selection
        // as it now stands.
        kcallListeners ([] (KGUIComponentListener& l) { l.KguiComponentDragStartRequestHandler(); });
    }
}

void KGUISizableComponent::ksizableMouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;
    const auto delta = KgetRoundedDragDistance (event);
    // Sends the total movement since the press with no size change, which suits the delta form
    // that adds to the drag start.
    kcallListeners ([delta] (KGUIComponentListener& l) { l.KguiComponentMoveRequestHandler (delta.x, delta.y, 0, 0); });
}

void KGUISizableComponent::mouseDown (const juce::MouseEvent& event)
{
    ksizableMouseDown (event);
}

void KGUISizableComponent::mouseDrag (const juce::MouseEvent& event)
{
    ksizableMouseDrag (event);
}

void KGUISizableComponent::mouseUp (const juce::MouseEvent& event)
{
    // In JUCE the modifiers of a mouseUp still include the button just released, so this is true
    // for a left release.
    if (event.mods.isLeftButtonDown())
        kcallListeners ([] (KGUIComponentListener& l) { l.KguiComponentDragEndRequestHandler(); });
}

void KGUISizableComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    kcallListeners ([this] (KGUIComponentListener& l) { l.KguiComponentDoubleClickRequestHandler (this); });
}

// Draws the background and then one frame: the selection or preset outline, or else the border.
// The clip region is used to leave out work that a partial repaint does not need.
void KGUISizableComponent::paint (juce::Graphics& g)
{
    auto* model = kgetSizableModel();
    if (model == nullptr)
        return;

    // Derived views continue from this position when they stack their own parts.
    paintPosition = 0;
    if (sizeFromModel)
    {
        width = juce::jmax (model->KgetWidth(), minimumWidth);
        height = juce::jmax (model->KgetHeight(), minimumHeight);
    }

    const auto clip = g.getClipBounds();
    // True when the clip comes within 5 pixels of a side and also of the top or bottom, where the
    // rounding matters. In a 100 by 50 view, a clip with y 10 to 30 touches no corner and gets a
    // plain rectangle fill.
    const bool reachesCorner = (clip.getX() < 5 || clip.getRight() > width - 5) && (clip.getY() < 5 || clip.getBottom() > height - 5);
    const juce::Rectangle<float> whole (0.0f, 0.0f, (float) width, (float) height);

    if (! isTransparentFill (backgroundColour))
    {
        // A radial gradient from the centre outwards, reaching gradientColour at the distance of
        // the bottom left corner.
        if (gradient)
            g.setGradientFill (juce::ColourGradient (backgroundColour, (float) (width / 2), (float) (height / 2), gradientColour, 0.0f,
                                                     (float) height, true));
        else
            g.setColour (backgroundColour);

        if (reachesCorner)
            g.fillRoundedRectangle (whole, 5.0f);
        else
            g.fillRect (clip);
    }

    if (reachesCorner && (selected || presetMark))
    {
        // Selection wins over the preset mark, and either one replaces the border. The 5 pixel
        // stroke is centred on the edge, so about half of it falls inside the view.
        g.setColour (selected ? sizableSelectedOutline : sizablePresetOutline);
        g.drawRoundedRectangle (whole, 5.0f, 5.0f);
        return;
    }

    // A clip that touches no edge cannot show the border: x 20 to 50 and y 20 to 30 in a 100 by 50
    // view skips it.
    const bool strictlyInside = clip.getX() > 0 && clip.getY() > 0 && clip.getRight() < width && clip.getBottom() < height;
    if (! isTransparentFill (borderColour) && (reachesCorner || ! strictlyInside))
    {
        g.setColour (borderColour);
        g.drawRoundedRectangle (juce::Rectangle<float> (1.0f, 1.0f, (float) (width - 2), (float) (height - 2)), 3.0f, 1.0f);
    }
}
