/*
 * Shows the input and output points of a connectable model object as child views, and keeps them
 * in step with the model. KobjectInitialize builds the two point lists; later changes arrive in
 * KobtainDataFromModel, where kreConstructIOPoints reuses the views whose points remain, and
 * KaddToDisplay and resized then show and place them. The lists own their views through plain
 * pointers, so a view taken out of a list has to be deleted or put into another. The sides, counts
 * and insets are shared by sizing, placing, painting and region selection. Requests from the
 * points are relayed to the displays, and the card variant adds a label for each run of points
 * that belong to one card slot.
 */
#include "ui/canvas/KGUIConnectivityComponent.h"

#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "model/cards/KCardConnectivityComponent.h"
#include "model/cards/KDeviceIOCard.h"
#include "model/io/KConnectivityComponent.h"
#include "model/io/KConnectivityLayout.h"
#include "model/io/KIO.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUILink.h"
#include "ui/widgets/KLookAndFeel.h"

#include <algorithm>

namespace
{
    // Limits, for each side, the views built at initialisation and those visited by kforEachPoint
    // and KselectInRegion.
    constexpr int kMaxPointViews = 256;
    /** The rows of points that one slot label spans. */
    constexpr int kSlotRowPitch = 10;
}

KGUIConnectivityComponent::KGUIConnectivityComponent (KComponent* model) : KGUINamedComponent (model)
{
    KsetNameStyle (1);
}

KGUIConnectivityComponent::~KGUIConnectivityComponent()
{
    // JUCE does not delete child components with their parent, so the point views are deleted
    // here, while the lists still exist.
    kdeletePointViews();
}

// Deletes the views without telling the displays; kdiscardPointView is the way to drop a single
// view that the displays may still know.
void KGUIConnectivityComponent::kdeletePointViews()
{
    // Each list entry is cleared before its view goes, so that links released meanwhile find
    // no deleted point.
    for (auto* list : { &inputPoints, &outputPoints })
        for (auto& point : *list)
        {
            std::unique_ptr<KGUIIO> owned (point);
            point = nullptr;
        }
    inputPoints.clear();
    outputPoints.clear();
}

KGUIIO* KGUIConnectivityComponent::kvalidPoint (const std::vector<KGUIIO*>& points, int index) const noexcept
{
    // An index outside the list and an entry without a view both give null, so callers need a
    // single test. With four entries, -1 and 4 give null.
    return index >= 0 && index < (int) points.size() ? points[(size_t) index] : nullptr;
}

KGUIIO* KGUIConnectivityComponent::KgetInputPointView (int index) const noexcept
{
    return kvalidPoint (inputPoints, index);
}

KGUIIO* KGUIConnectivityComponent::KgetOutputPointView (int index) const noexcept
{
    return kvalidPoint (outputPoints, index);
}

// Visits the inputs first and then the outputs, passing over null entries.
template <typename Call>
void KGUIConnectivityComponent::kforEachPoint (Call&& call)
{
    // The size is read again in each round and the entry is fetched by index, because a callback
    // can reach the displays and lead to a changed list; an iterator would not survive that.
    for (auto* list : { &inputPoints, &outputPoints })
        for (size_t i = 0; i < list->size() && i < (size_t) kMaxPointViews; ++i)
            if (auto* point = (*list)[i])
                call (*point);
}

//==============================================================================
void KGUIConnectivityComponent::KobjectInitialize()
{
    // Old views go first, so that a second initialisation neither leaks nor doubles them.
    kdeletePointViews();
    activeInputs = activeOutputs = 0;
    auto* model = dynamic_cast<KConnectivityComponent*> (dataModel);
    // Side 0 means that the points of that kind are not shown: with inputSide 0 and four model
    // inputs, inputCount is 0 and no input view is made.
    inputCount = model != nullptr && inputSide != 0 ? model->KgetNumInputPoints() : 0;
    outputCount = model != nullptr && outputSide != 0 ? model->KgetNumOutputPoints() : 0;

    // A point without a view leaves no entry, so the views after it move up one place.
    if (model != nullptr)
    {
        for (int i = 0; i < inputCount && i < kMaxPointViews; ++i)
            if (auto* view = kmakePointView (model->KgetInputPoint (i)))
                KaddInputPointView ((int) inputPoints.size(), view);
        for (int i = 0; i < outputCount && i < kMaxPointViews; ++i)
            if (auto* view = kmakePointView (model->KgetOutputPoint (i)))
                KaddOutputPointView ((int) outputPoints.size(), view);
    }

    // Needs the two counts set above, as the minimum size is worked out from them.
    kupdateMinimumSize();
    KGUINamedComponent::KobjectInitialize();
    labelColour = juce::Colour (0xFFFFFFFF);
}

// Returns a new view that is in no list yet and belongs to the caller, or null when the point is
// null, has no view of its own or creates a view of another type.
KGUIIO* KGUIConnectivityComponent::kmakePointView (KIO* point)
{
    // A point that carries the general canvas ID instead of one of its own gets no view.
    if (point == nullptr || point->KgetGUIObjectID() == kViewGUIObjectID)
        return nullptr;
    std::unique_ptr<KGUIComponent> made (point->KcreateGUIComponent (this));
    auto* view = dynamic_cast<KGUIIO*> (made.get());
    if (view == nullptr)
        return nullptr;
    // Ownership is given up only after the cast has succeeded; until then made deletes a view of
    // the wrong type on return.
    made.release();
    view->KsetOrientation (pointOrientation);
    return view;
}

// Collects the layout fields and lets KConnectivityLayout work out the smallest size. It has to
// run again whenever a count changes, as it does in KobjectInitialize and KobtainDataFromModel.
void KGUIConnectivityComponent::kupdateMinimumSize()
{
    KConnectivityLayout::KSizeInput in;
    in.inputSide = inputSide;
    in.outputSide = outputSide;
    in.inputCount = inputCount;
    in.outputCount = outputCount;
    in.leftInset = leftInset;
    in.topInset = topInset;
    in.orientation = pointOrientation;
    in.baseMinimumWidth = baseMinimumWidth;
    in.baseMinimumHeight = baseMinimumHeight;
    in.extraHeight = extraHeight;
    const auto size = KConnectivityLayout::KgetMinimumSize (in);
    KsetMinimumSize (size.x, size.y);
}

// Only stores the insets. Point positions, labels and the minimum size pick them up the next time
// each is worked out.
void KGUIConnectivityComponent::KsetPointContainerStartPosition (int left, int top) noexcept
{
    leftInset = left;
    topInset = top;
}

// Sets how many points, counted from the first, kpaintLabels highlights on each side. No repaint
// is requested here, and KobjectInitialize sets both numbers back to 0.
void KGUIConnectivityComponent::KsetActivePoints (int inputs, int outputs) noexcept
{
    activeInputs = inputs;
    activeOutputs = outputs;
}

// Takes ownership of the view, which the list deletes later, and registers this object as its
// listener so that the point's requests reach the displays.
void KGUIConnectivityComponent::KaddInputPointView (int index, KGUIIO* point)
{
    if (point == nullptr)
        return;
    // An index past the end appends and a negative one inserts at the front: with three entries, 7
    // becomes 3 and -2 becomes 0.
    inputPoints.insert (inputPoints.begin() + std::clamp (index, 0, (int) inputPoints.size()), point);
    point->KaddIOListener (this);
}

void KGUIConnectivityComponent::KaddOutputPointView (int index, KGUIIO* point)
{
    if (point == nullptr)
        return;
    outputPoints.insert (outputPoints.begin() + std::clamp (index, 0, (int) outputPoints.size()), point);
    point->KaddIOListener (this);
}

void KGUIConnectivityComponent::KaddToDisplay()
{
    kforEachPoint ([this] (KGUIIO& point)
    {
        // The method runs repeatedly, also through KapplyBounds, so a point that is already a
        // child is not added again.
        if (point.getParentComponent() != this)
            addAndMakeVisible (point);
        point.KsetDisplayMode (displayMode, editable);
        point.KaddToDisplay();
    });
    KGUINamedComponent::KaddToDisplay(); // re-reads the model (and rebuilds), takes the bounds
    // JUCE calls resized by itself only when the size changes, so it is called here to place
    // points added at an unchanged size.
    resized();
}

// Takes the points off the screen but leaves them in the lists, so that KaddToDisplay can show the
// same views again.
void KGUIConnectivityComponent::KremoveFromDisplay()
{
    kforEachPoint ([this] (KGUIIO& point)
    {
        point.KremoveFromDisplay();
        if (point.getParentComponent() == this)
        {
            // The displays are told while the point is still a child of this view and still
            // exists.
            kcallListeners ([&point] (KGUIComponentListener& l) { l.KguiIORemovedHandler (&point); });
            removeChildComponent (&point);
        }
    });
    KGUINamedComponent::KremoveFromDisplay();
}

// Points made since the last call become children before the bounds are applied.
void KGUIConnectivityComponent::KapplyBounds()
{
    KaddToDisplay();
    KGUINamedComponent::KapplyBounds();
}

void KGUIConnectivityComponent::KsetDisplayMode (int mode, bool isEditable)
{
    KGUINamedComponent::KsetDisplayMode (mode, isEditable);
    kforEachPoint ([mode, isEditable] (KGUIIO& point) { point.KsetDisplayMode (mode, isEditable); });
}

void KGUIConnectivityComponent::KsetSelected (bool isSelected)
{
    const bool was = selected;
    KGUINamedComponent::KsetSelected (isSelected);
    // The field is compared after the base call instead of testing the argument, so the points
    // follow only a real change and a repeated call sends nothing.
    if (was == selected)
        return;

    // The points are not marked directly: the displays keep the selection, so each point is put to
    // them as a request.
    kforEachPoint ([this, isSelected] (KGUIIO& point)
    {
        kcallListeners ([&point, isSelected] (KGUIComponentListener& l)
        {
            if (isSelected)
                l.KguiIOMultipleSelectRequestHandler (&point);
            else
                l.KguiIODeSelectRequestHandler (&point);
        });
    });
}

// When the region takes in the component itself, its points are selected with it; otherwise each
// point is tested by its own area. The result is true if the component, a point or something a
// point view carries was hit.
bool KGUIConnectivityComponent::KselectInRegion (int left, int top, int right, int bottom, bool enclosedOnly)
{
    const bool component = KGUINamedComponent::KselectInRegion (left, top, right, bottom, enclosedOnly);
    bool any = component;
    const auto visit = [&] (std::vector<KGUIIO*>& points, int count, bool inputs)
    {
        for (int i = 0; i < count && i < (int) points.size() && i < kMaxPointViews; ++i)
        {
            auto* point = points[(size_t) i];
            if (point == nullptr)
                continue;
            // Point positions are relative to this view, while the region uses the coordinates of
            // its parent. A point at left 5 in a view at x 100 is tested at 105.
            const juce::Rectangle<int> area (getX() + point->KgetPointLeft(), getY() + point->KgetPointTop(), point->KgetPointWidth(),
                                             point->KgetPointHeight());
            if (component || KGUISizableComponent::KisInRegion (area, left, top, right, bottom, enclosedOnly))
            {
                any = true;
                kcallListeners ([point] (KGUIComponentListener& l) { l.KguiIOMultipleSelectRequestHandler (point); });
            }
            // The point views also carry the links that leave them.
            if (! inputs || point->KgetBehaviour() == K_IO_INOUT)
                any = point->KselectInRegion (left, top, right, bottom, enclosedOnly) || any;
        }
    };
    visit (inputPoints, inputCount, true);
    visit (outputPoints, outputCount, false);
    return any;
}

// The points are hidden, not removed, so KendDrag can show them again without any notice to the
// displays.
void KGUIConnectivityComponent::KstartDrag()
{
    KGUINamedComponent::KstartDrag();
    kforEachPoint ([] (KGUIIO& point) { point.setVisible (false); });
}

void KGUIConnectivityComponent::KendDrag()
{
    KGUINamedComponent::KendDrag();
    kforEachPoint ([] (KGUIIO& point) { point.setVisible (true); });
}

void KGUIConnectivityComponent::KremoveOwnedViews()
{
    kforEachPoint ([] (KGUIIO& point) { point.KremoveOwnedViews(); });
}

void KGUIConnectivityComponent::resized()
{
    KGUINamedComponent::resized();
    const bool hasInputs = inputSide != 0 && inputCount >= 1;
    const bool hasOutputs = outputSide != 0 && outputCount >= 1;
    if (! hasInputs && ! hasOutputs)
        return;

    // Positions are worked out for at least the minimum size, so points do not crowd together
    // while the view is still smaller, for instance before it gets its first bounds.
    const int w = std::max (getWidth(), minimumWidth);
    const int h = std::max (getHeight(), minimumHeight);
    // One reference size serves both sides: that of the first input view, else of the first output
    // view, else 15 by 10.
    juce::Point<int> reference { 15, 10 };
    if (auto* first = KgetInputPointView (0))
        reference = { first->KgetPointWidth(), first->KgetPointHeight() };
    else if (auto* firstOutput = KgetOutputPointView (0))
        reference = { firstOutput->KgetPointWidth(), firstOutput->KgetPointHeight() };

    const int pitch = KConnectivityLayout::KgetPointPitch (pointOrientation);
    const auto place = [&] (std::vector<KGUIIO*>& points, int side, int count, bool input)
    {
        const auto placement = KConnectivityLayout::KgetPlacement (side, input, w, h, leftInset, topInset, reference, pitch);
        // The layout gives the position of the first point and the step to the next; the loop adds
        // the step after each placed view.
        auto position = placement.first;
        for (int i = 0; i < count && i < (int) points.size(); ++i)
            if (auto* point = points[(size_t) i])
            {
                point->KsetPointPosition (position.x, position.y);
                // On side 5 a point becomes a strip along the view instead of keeping its own
                // size: in a view of 200 by 150 an input is 190 wide and 12 high, an output 12
                // wide and 140 high.
                if (side == 5)
                {
                    if (input)
                        point->KsetPointSize (getWidth() - 10, 12);
                    else
                        point->KsetPointSize (12, getHeight() - 10);
                }
                position += placement.step;
            }
    };
    if (inputSide != 0)
        place (inputPoints, inputSide, inputCount, true);
    if (outputSide != 0)
        place (outputPoints, outputSide, outputCount, false);
}

void KGUIConnectivityComponent::paint (juce::Graphics& g)
{
    KGUINamedComponent::paint (g);
    // The labels describe point views that KstartDrag has hidden, so they are left out during a
    // drag as well.
    if (dragging)
        return;

    int pointWidth = 15;
    if (auto* first = KgetInputPointView (0))
        pointWidth = first->KgetPointWidth();
    else if (auto* firstOutput = KgetOutputPointView (0))
        pointWidth = firstOutput->KgetPointWidth();

    kpaintLabels (g, pointWidth);
    paintPosition += KConnectivityLayout::KgetPaintAdvance (inputSide, inputCount, outputSide, outputCount,
                                                            KConnectivityLayout::KgetPointPitch (pointOrientation), topInset);
}

// Draws the label texts of the points, for inputs on side 3 and outputs on side 4; other sides get
// no text. Inputs use the left half of the view and outputs the right half.
void KGUIConnectivityComponent::kpaintLabels (juce::Graphics& g, int pointWidth)
{
    const int w = getWidth();
    const int h = getHeight();
    const int half = w / 2;
    const int pitch = KConnectivityLayout::KgetPointPitch (pointOrientation);
    // The grey band needs active points on a side that shows labels, and it is also the condition
    // for the green text below.
    const bool band = (activeInputs >= 1 && inputSide == 3) || (activeOutputs >= 1 && outputSide == 4);
    if (band)
    {
        // Each active row takes 10 pixels, with 2 more for the edge, and the band ends at least 3
        // pixels above the bottom. With 4 active inputs, 6 active outputs, a height of 60 and a
        // top inset of 20, the 62 pixels wanted are cut to 37.
        const int bandHeight = std::min (std::max (activeInputs, activeOutputs) * 10 + 2, h - topInset - 3);
        g.setColour (juce::Colour (0xFF808080).withAlpha (0.5f));
        // The band leaves the same margin on both sides: with a width of 200, a left inset of 5
        // and points 15 wide, it starts at 20 and is 160 wide.
        g.fillRoundedRectangle ((float) (leftInset + pointWidth), (float) (topInset - 1), (float) (w - 2 * (leftInset + pointWidth)),
                                (float) bandHeight, 4.0f);
    }

    g.setFont (juce::Font (gFontHeight11, juce::Font::plain));
    const auto drawSide = [&] (const std::vector<KGUIIO*>& points, int count, int active, bool input)
    {
        for (int i = 0; i < count && i < (int) points.size(); ++i)
        {
            // An entry without a view, a view without a model and an empty label draw nothing, but
            // their row stays free, because the row is worked out from the index.
            auto* point = points[(size_t) i];
            auto* model = point != nullptr ? point->KgetIOModel() : nullptr;
            if (model == nullptr || model->KgetDisplayLabel().isEmpty())
                continue;
            // Only the first points up to the active number turn green, and only while the band is
            // drawn.
            g.setColour (band && i < active ? juce::Colour (0xFF00FF00) : labelColour);
            const int top = topInset - 1 + i * pitch;
            // In a view 200 wide with a left inset of 5 and points 15 wide, input text runs from
            // 20 to 97 and output text from 100 to 181, so the two never meet. Longer text is
            // shortened with an ellipsis.
            if (input)
                g.drawText (model->KgetDisplayLabel(), leftInset + pointWidth, top, half - (leftInset + pointWidth) - 3, 10,
                            juce::Justification::centredLeft, true);
            else
                g.drawText (model->KgetDisplayLabel(), half, top, w - half - pointWidth - 4, 10, juce::Justification::centredRight, true);
        }
    };
    if (inputSide == 3)
        drawSide (inputPoints, inputCount, activeInputs, true);
    if (outputSide == 4)
        drawSide (outputPoints, outputCount, activeOutputs, false);
}

//==============================================================================
void KGUIConnectivityComponent::KguiIORequestBegin()
{
    // The point views know this object as their listener, not the displays. This relay and those
    // after it pass the request on with its arguments unchanged.
    kcallListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeStartHandler(); });
}

void KGUIConnectivityComponent::KguiIORequestEnd()
{
    kcallListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeEndHandler(); });
}

void KGUIConnectivityComponent::KguiIODeSelectRequest (KGUIIO* point)
{
    kcallListeners ([point] (KGUIComponentListener& l) { l.KguiIODeSelectRequestHandler (point); });
}

void KGUIConnectivityComponent::KguiIOSelectRequest (KGUIIO* point)
{
    kcallListeners ([point] (KGUIComponentListener& l) { l.KguiIOSelectRequestHandler (point); });
}

void KGUIConnectivityComponent::KguiIOMultipleSelectRequest (KGUIIO* point)
{
    kcallListeners ([point] (KGUIComponentListener& l) { l.KguiIOMultipleSelectRequestHandler (point); });
}

void KGUIConnectivityComponent::KguiIOToggleSelectRequest (KGUIIO* point)
{
    kcallListeners ([point] (KGUIComponentListener& l) { l.KguiIOToggleSelectRequestHandler (point); });
}

void KGUIConnectivityComponent::KguiIOLinkRemovedRequest (KGUILink* link)
{
    kcallListeners ([link] (KGUIComponentListener& l) { l.KguiLinkRemovedHandler (link); });
}

void KGUIConnectivityComponent::KguiIODanteConnectionRequest (juce::uint32 first, juce::uint32 second, juce::uint32 third)
{
    kcallListeners ([=] (KGUIComponentListener& l) { l.KguiComponentDanteConnectionRequestHandler (first, second, third); });
}

void KGUIConnectivityComponent::KguiIODanteLocateIOObjectRequest (juce::uint32 first, juce::uint32 second, juce::uint32 third,
                                                                  KBaseObject*& object)
{
    // The displays share one object reference: each sees what an earlier one stored and may
    // overwrite it. Capturing by reference is possible because the calls finish before this method
    // returns.
    kcallListeners ([&] (KGUIComponentListener& l) { l.KguiComponentDanteLocateIOObjectRequestHandler (first, second, third, object); });
}

//==============================================================================
bool KGUIConnectivityComponent::KgetInputPointContainerPosition (int index, int& left, int& top)
{
    // Gives the place where a link meets the input, in the coordinates of this view's parent. The
    // two results are written only on success; on failure the caller's values stay as they were.
    auto* point = KgetInputPointView (index);
    if (point == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KgetInputPointContainerPosition: Error getting input Point index:"
                                                  + juce::String (index));
        return false;
    }
    const auto end = KConnectivityLayout::KgetLinkEnd ({ getX() + point->KgetPointLeft(), getY() + point->KgetPointTop() },
                                                       point->KgetPointWidth(), true);
    left = end.x;
    top = end.y;
    return true;
}

// The counterpart for outputs; the last argument of KgetLinkEnd tells the layout which kind of
// point the link meets.
bool KGUIConnectivityComponent::KgetOutputPointContainerPosition (int index, int& left, int& top)
{
    auto* point = KgetOutputPointView (index);
    if (point == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KgetOutputPointContainerPosition: Error getting Output Point index:"
                                                  + juce::String (index));
        return false;
    }
    const auto end = KConnectivityLayout::KgetLinkEnd ({ getX() + point->KgetPointLeft(), getY() + point->KgetPointTop() },
                                                       point->KgetPointWidth(), false);
    left = end.x;
    top = end.y;
    return true;
}

// Gives the top left corner of the point view, where KgetInputPointContainerPosition gives the end
// of a link.
bool KGUIConnectivityComponent::KgetInputPointContainerStartPosition (int index, int& left, int& top)
{
    auto* point = KgetInputPointView (index);
    if (point == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KgetInputPointContainerStartPosition: Error getting input Point index:"
                                                  + juce::String (index));
        return false;
    }
    left = getX() + point->KgetPointLeft();
    top = getY() + point->KgetPointTop();
    return true;
}

bool KGUIConnectivityComponent::KgetOutputPointContainerStartPosition (int index, int& left, int& top)
{
    auto* point = KgetOutputPointView (index);
    if (point == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KgetOutputPointContainerStartPosition: Error getting Output Point index:"
                                                  + juce::String (index));
        return false;
    }
    left = getX() + point->KgetPointLeft();
    top = getY() + point->KgetPointTop();
    return true;
}

// Works only in orientation 3, where inputs are told apart by their vertical position alone and
// outputs by their horizontal one. An index that fits no view ends as null in kvalidPoint.
KGUIIO* KGUIConnectivityComponent::KgetInputPointAtPosition (int, int vertical) const
{
    if (pointOrientation != 3)
        return nullptr;
    return kvalidPoint (inputPoints, KConnectivityLayout::KgetPointIndexAt (vertical, topInset, inputCount));
}

KGUIIO* KGUIConnectivityComponent::KgetOutputPointAtPosition (int horizontal, int) const
{
    if (pointOrientation != 3)
        return nullptr;
    return kvalidPoint (outputPoints, KConnectivityLayout::KgetPointIndexAt (horizontal, leftInset, outputCount));
}

// Finds the view by index and leaves the decision to the point, whose answer is returned. Only a
// missing point is logged here, not a link that the point turns down.
bool KGUIConnectivityComponent::KconnectInputPoint (int index, KGUILink* link)
{
    auto* point = KgetInputPointView (index);
    if (point == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KconnectInputPoint: Error conencting Input Point index:"
                                                  + juce::String (index) + " Available points:" + juce::String ((int) inputPoints.size()));
        return false;
    }
    return point->KaddInputLink (link);
}

bool KGUIConnectivityComponent::KconnectInOutDestPoint (int index, KGUILink* link)
{
    // Points that work both ways are kept in the input list, so either end of their links is
    // looked up there.
    auto* point = KgetInputPointView (index);
    if (point == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KconnectInOutDestPoint: Error conencting INOUT Point index:"
                                                  + juce::String (index));
        return false;
    }
    return point->KaddInOutDestLink (link);
}

bool KGUIConnectivityComponent::KdisconnectInputPoint (int index, KGUILink* link)
{
    auto* point = KgetInputPointView (index);
    if (point == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KdisconnectInputPoint: Error disconnecting Input Point index:"
                                                  + juce::String (index));
        return false;
    }
    return point->KremoveInputLink (link);
}

// Unlike KdisconnectInputPoint, this logs the same error for a missing point and for a link that
// the point could not remove.
bool KGUIConnectivityComponent::KdisconnectOutputPoint (int index, KGUILink* link)
{
    auto* point = KgetOutputPointView (index);
    if (point == nullptr || ! point->KremoveOutputLink (link))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KdisconnectOutputPoint: Error disconnecting Output Point index:"
                                                  + juce::String (index));
        return false;
    }
    return true;
}

bool KGUIConnectivityComponent::KdisconnectInOutSourcePoint (int index, KGUILink* link)
{
    // The source end is also searched in the input list, since that is where a two-way point has
    // its view.
    auto* point = KgetInputPointView (index);
    if (point == nullptr || ! point->KremoveInOutSourceLink (link))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KdisconnectInOutSourcePoint: Error disconnecting Output Point index:"
                                                  + juce::String (index));
        return false;
    }
    return true;
}

bool KGUIConnectivityComponent::KdisconnectInOutDestPoint (int index, KGUILink* link)
{
    auto* point = KgetInputPointView (index);
    if (point == nullptr || ! point->KremoveInOutDestLink (link))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KdisconnectInOutDestPoint: Error disconnecting Output Point index:"
                                                  + juce::String (index));
        return false;
    }
    return true;
}

// Reconnects the outputs and then the inputs. A failing point is logged and the loop goes on, so
// one bad point does not keep the others apart; the result is false if any failed. Entries without
// a view do not count as failures.
bool KGUIConnectivityComponent::KreConnectGUIComponentLinks()
{
    bool ok = true;
    for (int i = 0; i < outputCount && i < (int) outputPoints.size(); ++i)
        if (auto* point = outputPoints[(size_t) i]; point != nullptr && ! point->KreConnectGUIIOLinks())
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KreConnectGUIComponentLinks: Error conencting GUI Output Point index:"
                                                      + juce::String (i));
            ok = false;
        }
    for (int i = 0; i < inputCount && i < (int) inputPoints.size(); ++i)
        if (auto* point = inputPoints[(size_t) i]; point != nullptr && ! point->KreConnectGUIIOLinks())
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KreConnectGUIComponentLinks: Error conencting Input Point index:"
                                                      + juce::String (i));
            ok = false;
        }
    return ok;
}

// Appends this view's selected points of one behaviour to gDraggedIOPoints. The list is not
// emptied here, so several views can add their points to one drag and the caller has to clear it
// beforehand.
void KGUIConnectivityComponent::KgetSelectedIOPointInfo (int behaviour, int)
{
    if (behaviour != K_IO_INPUT && behaviour != K_IO_OUTPUT && behaviour != K_IO_INOUT)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KgetSelectedIOPointInfo: Error invalid IO Behavior :" + juce::String (behaviour));
        return;
    }

    // Two-way points share the input list, so only the output behaviour reads the other one.
    const auto& points = behaviour == K_IO_OUTPUT ? outputPoints : inputPoints;
    const int count = behaviour == K_IO_OUTPUT ? outputCount : inputCount;
    int first = -1;
    for (int i = 0; i < count && i < (int) points.size(); ++i)
    {
        auto* point = points[(size_t) i];
        if (point == nullptr || ! point->KisSelected() || point->KgetIOModel() == nullptr)
            continue;
        if (first < 0)
            first = i;
        // The index counts from the first selected point and keeps gaps: with points 2, 3 and 5
        // selected, the values are 0, 1 and 3.
        point->KsetDragRelativeIndex (i - first);
        gDraggedIOPoints.add (point);
    }
}

// True means that no loop was found. The model decides; the walk over the views runs only after
// the model has reported a loop, and its own result does not alter the answer. A view without a
// connectable model counts as free of loops.
bool KGUIConnectivityComponent::KcheckSignalLoop (KGUIConnectivityComponent* start, bool highlight, int stamp)
{
    auto* model = dynamic_cast<KConnectivityComponent*> (dataModel);
    if (model == nullptr)
        return true;

    auto* startModel = start != nullptr ? start->KgetDataModel() : nullptr;
    if (model->KisLoopFree (startModel, highlight ? 1 : 0, stamp))
        return true;

    KmarkSignalLoop (start, highlight, stamp);
    return false;
}

// Follows the signal from view to view through the output points, and returns false when a path
// arrives at start.
bool KGUIConnectivityComponent::KmarkSignalLoop (KGUIConnectivityComponent* start, bool highlight, int stamp)
{
    // An equal stamp means that this walk has been here before. That ends cycles that do not pass
    // through start, so each new walk needs a stamp different from the last one.
    if (walkStamp == stamp)
        return true;
    walkStamp = stamp;

    if (this == start)
        return false;

    bool free = true;
    // The loop runs over a copy, so a change to outputPoints during the walk does not invalidate
    // it.
    for (auto* point : std::vector<KGUIIO*> (outputPoints))
    {
        if (point == nullptr)
            continue;
        // A point in the output list that is not a plain output is followed directly to the view
        // it belongs to, and a hit there ends the walk at once.
        if (point->KgetBehaviour() != K_IO_OUTPUT)
        {
            if (auto* parentView = dynamic_cast<KGUIConnectivityComponent*> (point->KgetParent()))
                if (! parentView->KmarkSignalLoop (start, highlight, stamp))
                    return false;
            continue;
        }
        // After a hit the loop carries on with the remaining outputs, so that their paths are
        // walked as well.
        if (! point->KmarkSignalLoop (start, highlight, stamp))
            free = false;
    }
    return free;
}

//==============================================================================
void KGUIConnectivityComponent::KobtainDataFromModel()
{
    auto* model = dynamic_cast<KConnectivityComponent*> (dataModel);
    if (model == nullptr)
    {
        KGUINamedComponent::KobtainDataFromModel();
        return;
    }

    const int inputs = model->KgetNumInputPoints();
    const int outputs = model->KgetNumOutputPoints();
    // Both sides collect into the same kept list and the same changed flag, so the display work
    // below is done once for the two.
    std::vector<KGUIIO*> kept;
    bool changed = false;
    if (inputSide != 0 && ! kreConstructIOPoints (0, inputs, inputPoints, kept, changed))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGUIConnectivityComponent::KobtainDataFromModel: Error reconstructing input array");
        return;
    }
    if (outputSide != 0 && ! kreConstructIOPoints (1, outputs, outputPoints, kept, changed))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGUIConnectivityComponent::KobtainDataFromModel: Error reconstructing output array");
        return;
    }

    // The counts are taken over only after both lists were rebuilt. A failed rebuild returns
    // earlier and leaves the old counts beside a shorter list, which is why loops over the points
    // test the count and the list size together.
    inputCount = inputs;
    outputCount = outputs;
    kupdateMinimumSize();
    KGUINamedComponent::KobtainDataFromModel();

    if (changed)
    {
        // This reads the model again in turn. The inner pass finds lists of the right length with
        // living points, leaves its own changed flag false and so ends the recursion.
        KaddToDisplay();
        resized();
        // Reused views may have moved to another row, so their links are updated after resized has
        // placed them.
        for (auto* point : kept)
            point->KupdateLinkEnds();
    }
}

// Brings one list in line with the model, reusing views in their old order. The side and the list
// passed in must belong together, because new views go through KaddInputPointView or
// KaddOutputPointView into the member list. The changed flag is only ever set, never cleared, and
// the result is false when the model has no point for an index below count.
bool KGUIConnectivityComponent::kreConstructIOPoints (int side, int count, std::vector<KGUIIO*>& points, std::vector<KGUIIO*>& kept,
                                                      bool& changed)
{
    // A view loses its model link when its point is destroyed, so replaced points are noticed even
    // when their number stays the same.
    const auto lostModel = [] (const KGUIIO* point) { return point != nullptr && point->KgetDataModel() == nullptr; };
    if ((int) points.size() == count && std::none_of (points.begin(), points.end(), lostModel))
        return true;

    // From here on the views live in old. Each one taken out leaves a null behind, so none is
    // deleted twice.
    auto old = points;
    points.clear();
    changed = true;

    // Whatever the rebuild does not keep goes, also when it stops early: a view left out of
    // both lists would never be deleted.
    const auto discardRest = [this, &old] (size_t from)
    {
        for (size_t k = from; k < old.size(); ++k)
            if (auto* point = std::exchange (old[k], nullptr))
                kdiscardPointView (point);
    };

    auto* model = dynamic_cast<KConnectivityComponent*> (dataModel);
    if (model == nullptr)
    {
        discardRest (0);
        return true;
    }

    const bool inputList = side != 1;
    // The count passed in is checked against the model as it is now; an index beyond it is treated
    // like a missing point.
    const int available = inputList ? model->KgetNumInputPoints() : model->KgetNumOutputPoints();
    size_t cursor = 0;
    for (int i = 0; i < count; ++i)
    {
        auto* point = i < available ? (inputList ? model->KgetInputPoint (i) : model->KgetOutputPoint (i)) : nullptr;
        if (point == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KGUIConnectivityComponent::kreConstructIOPoints: Datamodel array has nullpot");
            // The points rebuilt so far stay in the list, and the old views not yet reused are
            // discarded.
            discardRest (0);
            return false;
        }

        // The cursor moves past used entries and discards views whose point is gone. With old
        // views for A, B and C and the model now holding A, C and D, A is reused, B is discarded,
        // C is reused and D gets a new view.
        while (cursor < old.size())
        {
            if (old[cursor] == nullptr)
                ++cursor;
            else if (lostModel (old[cursor]))
            {
                kdiscardPointView (std::exchange (old[cursor], nullptr));
                ++cursor;
            }
            else
                break;
        }

        // A living view that does not match holds the cursor while a new view is made for the
        // current point. With old views for A and C and the model holding A, B and C, B is new and
        // C is still reused in the next round.
        if (cursor < old.size() && old[cursor]->KgetDataModel() == point)
        {
            auto* view = std::exchange (old[cursor], nullptr);
            // Each round adds one entry, so i equals the list's length and this appends. A kept
            // view is still registered with this object and needs no second KaddIOListener.
            points.insert (points.begin() + std::min ((size_t) i, points.size()), view);
            kept.push_back (view);
            ++cursor;
            continue;
        }

        if (auto* view = kmakePointView (point))
        {
            if (inputList)
                KaddInputPointView (i, view);
            else
                KaddOutputPointView (i, view);
        }
        else
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KGUIConnectivityComponent::kreConstructIOPoints: Error creating GUI IO object");
            // A null entry keeps the indexes of the later points.
            points.insert (points.begin() + std::min ((size_t) i, points.size()), nullptr);
        }
    }

    // Living views that matched no point in the order of the model are still in old and go now.
    discardRest (0);
    return true;
}

// Takes one view out of use completely and deletes it. The caller must already have removed it
// from the list or cleared its entry.
void KGUIConnectivityComponent::kdiscardPointView (KGUIIO* point)
{
    if (point == nullptr)
        return;
    // Declared first so that deletion comes last: the displays called below still receive a living
    // view.
    std::unique_ptr<KGUIIO> owned (point);
    point->KremoveFromDisplay();
    point->KremoveOwnedViews();
    // Deregistering waits until the point has taken down its own views, so that requests it sends
    // meanwhile are still relayed.
    point->KremoveIOListener (this);
    if (point->getParentComponent() == this)
    {
        kcallListeners ([point] (KGUIComponentListener& l) { l.KguiIORemovedHandler (point); });
        removeChildComponent (point);
    }
}

//==============================================================================
void KGUIModuleConnectivityComponent::KobjectInitialize()
{
    KGUIConnectivityComponent::KobjectInitialize();
    ksetLabelColour (juce::Colour (0xFFFFFFFF));
}

//==============================================================================
KGUICardConnectivityComponent::~KGUICardConnectivityComponent()
{
    KclearCardSlotViews();
}

void KGUICardConnectivityComponent::KclearCardSlotViews()
{
    for (auto* slots : { &inputSlots, &outputSlots })
    {
        // removeChildComponent only undoes the parent link; the labels themselves are deleted when
        // the list is cleared.
        for (auto& slot : *slots)
            removeChildComponent (slot.get());
        slots->clear();
    }
}

// Takes ownership of the slot view and ignores null. The view becomes a child before the move,
// because the pointer is empty afterwards.
void KGUICardConnectivityComponent::KaddCardSlotView (bool input, std::unique_ptr<juce::Component> slot)
{
    if (slot == nullptr)
        return;
    addAndMakeVisible (*slot);
    (input ? inputSlots : outputSlots).push_back (std::move (slot));
}

juce::Component* KGUICardConnectivityComponent::KgetCardSlotView (bool input, int index) const noexcept
{
    const auto& slots = input ? inputSlots : outputSlots;
    return index >= 0 && index < (int) slots.size() ? slots[(size_t) index].get() : nullptr;
}

// Does nothing for a model without card slots. KaddToDisplay and a rebuild of the point lists both
// come through here.
void KGUICardConnectivityComponent::KbuildCardSlotViews()
{
    if (dynamic_cast<KCardConnectivityComponent*> (dataModel) != nullptr)
        KbuildSlotLabels();
}

void KGUICardConnectivityComponent::KbuildSlotLabels()
{
    // The labels are built anew each time the view goes on display, so the old ones have to go
    // first or they would pile up.
    KclearSlotLabels();

    auto* model = dynamic_cast<KCardConnectivityComponent*> (dataModel);
    if (model == nullptr)
        return;
    auto* definition = dynamic_cast<KPembraDeviceDefinition*> (model->KgetDefinition());
    // Labels appear only when the device's cards can be configured and, as tested next, at least
    // one slot holds a card.
    if (definition == nullptr || ! definition->KisIOCardConfigurable())
        return;

    bool anyCard = false;
    for (int slot = 0; slot < KCardConnectivityComponent::kNumSlots; ++slot)
        anyCard = anyCard || model->KgetSlotCard (slot) != nullptr;
    if (! anyCard)
        return;

    const int half = getWidth() / 2;
    const auto cardName = [model] (int slot) -> juce::String
    {
        // Points number the slots from 1 while the model counts from 0, so slot 1 reads card 0. A
        // number outside the range gives an empty name.
        if (slot < 1 || slot > KCardConnectivityComponent::kNumSlots)
            return {};
        if (const auto* card = model->KgetSlotCard (slot - 1))
            return card->KgetBoard() != nullptr ? card->KgetBoard()->KgetName() : juce::String();
        // Without a card object, the name kept in the model's field for that slot is shown
        // instead.
        return model->KgetSlotCardNameField (slot - 1);
    };

    // Here run is the number of rows the label covers and end the row after its last one, so the
    // label starts at row end - run.
    const auto addLabel = [this, half, &cardName] (bool input, int slot, int run, int end)
    {
        auto label = std::make_unique<juce::Label>();
        label->setInterceptsMouseClicks (false, false);
        label->setText ("S" + juce::String (slot), juce::dontSendNotification);
        label->setColour (juce::Label::backgroundColourId, KgetColourWithOpacity (juce::Colour (0xff0000ff), 0.3f));
        label->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
        label->setFont (juce::Font (gFontHeight18));
        label->setTooltip ("Option Card Slot " + juce::String (slot) + (input ? ": " : " - ") + cardName (slot));
        // With a top inset of 20, a run of 8 that ends at row 16 starts at 100 and is 79 high, one
        // pixel short of the next label. Only the vertical part lasts, since resized sets the left
        // edge and the width again for the current size.
        label->setBounds (input ? half - 29 : half + 1, topInset + (end - run) * kSlotRowPitch, 28,
                          run * kSlotRowPitch - 1);
        KaddCardSlotView (input, std::move (label));
    };

    for (const bool input : { true, false })
    {
        // Neighbouring points with the same slot number form one run. For the slots 1, 1, 1, 2, 2
        // the labels are slot 1 with run 3 and end 3, then slot 2 with run 2 and end 5.
        const int count = input ? model->KgetNumInputPoints() : model->KgetNumOutputPoints();
        int slot = -1;
        int run = 0;
        for (int i = 0; i < count; ++i)
        {
            auto* point = input ? model->KgetInputPoint (i) : model->KgetOutputPoint (i);
            // A missing point neither ends a run nor lengthens it.
            if (point == nullptr)
                continue;
            const int pointSlot = point->KgetCardSlot();
            if (pointSlot == slot)
            {
                // The value -1 stands for no slot, so such points are passed over without
                // counting.
                if (slot != -1)
                    ++run;
                continue;
            }
            if (slot != -1)
                addLabel (input, slot, run, i);
            slot = pointSlot;
            run = 1;
        }
        // A label is otherwise added only when the slot number changes, so the last run has to be
        // added after the loop.
        if (slot != -1 && run > 0)
            addLabel (input, slot, run, count);
    }
}

void KGUICardConnectivityComponent::KobjectInitialize()
{
    KGUIConnectivityComponent::KobjectInitialize();
    // Comes after the base call, which sets white; in the other order the labels would not turn
    // black.
    ksetLabelColour (juce::Colour (0xFF000000));
}

bool KGUICardConnectivityComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // A card-slot choice is held to the device's analog limits before it reaches the model,
    // wherever the slot is chosen from.
    auto* cards = dynamic_cast<KCardConnectivityComponent*> (dataModel);
    if (cards != nullptr && propertyNumber >= kFirstCardSlotProperty && propertyNumber <= kLastCardSlotProperty)
    {
        // The distance from the first slot property is the slot index, counted from 0. A refused
        // choice shows the reason, returns false and leaves the model untouched.
        juce::String error;
        if (! cards->KvalidateCardOption (propertyNumber - kFirstCardSlotProperty, value.toString(), error))
        {
            KUtility::KshowWarningOkCancelBox (error);
            return false;
        }
    }
    return KGUIConnectivityComponent::KsetPropertyData (propertyNumber, value);
}

void KGUICardConnectivityComponent::KaddToDisplay()
{
    // The labels are built before the base call, because the resized at its end gives them their
    // final left edge and width.
    KbuildCardSlotViews();
    KGUIConnectivityComponent::KaddToDisplay();
}

void KGUICardConnectivityComponent::KremoveFromDisplay()
{
    for (auto* slots : { &inputSlots, &outputSlots })
        for (auto& slot : *slots)
            if (slot->getParentComponent() == this)
                removeChildComponent (slot.get());
    KGUIConnectivityComponent::KremoveFromDisplay();
}

void KGUICardConnectivityComponent::kshowCardSlots (bool show)
{
    for (auto* slots : { &inputSlots, &outputSlots })
        for (auto& slot : *slots)
            slot->setVisible (show);
}

void KGUICardConnectivityComponent::KstartDrag()
{
    KGUIConnectivityComponent::KstartDrag();
    kshowCardSlots (false);
}

void KGUICardConnectivityComponent::KendDrag()
{
    KGUIConnectivityComponent::KendDrag();
    kshowCardSlots (true);
}

// Rebuilds the slot labels along with the points, because the rows they span may have shifted.
bool KGUICardConnectivityComponent::kreConstructIOPoints (int side, int count, std::vector<KGUIIO*>& points, std::vector<KGUIIO*>& kept,
                                                          bool& changed)
{
    const bool wasChanged = changed;
    const bool ok = KGUIConnectivityComponent::kreConstructIOPoints (side, count, points, kept, changed);
    // The flag is shared by the two sides, and one build covers both from the model. If the inputs
    // have already set it, the call for the outputs does not build the labels a second time.
    if (ok && changed && ! wasChanged)
        KbuildCardSlotViews();
    return ok;
}

void KGUICardConnectivityComponent::resized()
{
    KGUIConnectivityComponent::resized();
    const int w = getWidth();
    if (inputSide == 3)
        for (auto& slot : inputSlots)
            slot->setBounds (KConnectivityLayout::KgetInputCardSlotLeft (w), slot->getY(), KConnectivityLayout::kCardSlotWidth, slot->getHeight());
    if (outputSide == 4)
        for (auto& slot : outputSlots)
            slot->setBounds (KConnectivityLayout::KgetOutputCardSlotLeft (w), slot->getY(), KConnectivityLayout::kCardSlotWidth, slot->getHeight());
}

void KGUICardConnectivityComponent::paint (juce::Graphics& g)
{
    KGUIConnectivityComponent::paint (g);
    if (dragging)
        return;

    const int w = getWidth();
    const int half = w / 2;
    g.setColour (juce::Colour (0xFF0000FF));
    const auto frame = [&g] (const std::vector<std::unique_ptr<juce::Component>>& slots, int from, int to)
    {
        // Starts at a value that no label's top normally has, so the first label gets its upper
        // line.
        int running = -1;
        for (const auto& slot : slots)
        {
            const int top = slot->getY();
            // A label is one pixel shorter than its rows, so its lower line falls on the top of
            // the label that follows directly. With top 20 and height 29 the line is at 50; a next
            // label at 50 skips its upper line, while one after a gap draws its own.
            const int below = top + slot->getHeight() + 1;
            if (top != running)
                g.drawHorizontalLine (top, (float) from, (float) to);
            g.drawHorizontalLine (below, (float) from, (float) to);
            running = below;
        }
    };
    // The lines stop 20 pixels from the outer edges and meet in the middle, inputs on the left and
    // outputs on the right.
    frame (inputSlots, 20, half);
    frame (outputSlots, half, w - 20);
}
