/*
 * Plots the summed gain and phase response of a graph control's filter elements over frequency and
 * lets the user edit bands by dragging thumbs on the plot. A thumb drag passes through the mouse
 * filter to the view, which converts pixels to a parameter value, hands it to the graph and
 * recomputes. Changes in the model arrive through the graph listener and take the same path:
 * element curve, sum, thumb positions, repaint. That order matters, since each step reads the
 * result of the one before. Bound flags, band counts and the plot size decide which curves and
 * thumbs exist.
 */
#include "ui/controlviews/KGUIControlGraphComponent.h"

#include "compiler/modules/KDSPComponentEditingAttributes.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "model/modules/KCompilableComponent.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/controlviews/KGraphViewMath.h"

#include <cmath>

using namespace KGraphViewMath;

namespace
{
    constexpr juce::uint32 magnitudeColour = 0xFFFFC0CB;
    constexpr juce::uint32 phaseColour = 0xFFFFFF00;
    constexpr juce::uint32 gridColour = 0xFFFFFFFF;
    constexpr juce::uint32 outlineColour = 0xFFFF0000;
    constexpr juce::uint32 labelColour = 0xFFD3D3D3;
    constexpr juce::uint32 limeColour = 0xFF00FF00;
    constexpr juce::uint32 arrowColour = 0xFF006400;

    // Parameter kinds, as KgetBandParameters and KconvertToParameterValue take them. They are not
    // thumb kinds, which are numbered separately from 0 to 5: a thumb of one kind can set several
    // parameters.
    constexpr int gainKind = 0;
    constexpr int frequencyKind = 1;
    constexpr int bandwidthKind = 2;
    constexpr int angleKind = 4;

    constexpr double phaseLimit = KGraphResponseCalculator::kPhaseLimit;

    // which elements make an automatic setting show its curve
    bool graphShowsMagnitude (int element) noexcept { return element != 3 && element != 4; }
    // Elements 5 and 6 pass both tests, so binding one of them brings up both curves in the
    // automatic setting; 3 and 4 bring up the phase alone.
    bool graphShowsPhase (int element) noexcept { return element >= 3 && element <= 6; }

    // Reads a band's value in display units. A parameter the element lacks and a band out of
    // range, negative ones included, both give 0.0, so callers can ask for gain, bandwidth or
    // angle without knowing which of them the element has.
    double graphDisplayValue (KControlGraphComponent& graph, int element, int kind, int band)
    {
        auto* parameters = graph.KgetBandParameters (element, kind);
        return parameters != nullptr && juce::isPositiveAndBelow (band, KControlGraphComponent::kMaxGraphBands)
                   ? parameters->values[(size_t) band].displayValue
                   : 0.0;
    }

    // The cursor shows the directions a thumb can be dragged in: kind 0 up and down, kinds 1, 4
    // and 5 sideways, the others both ways.
    juce::MouseCursor graphThumbCursor (int kind)
    {
        switch (kind)
        {
            case 0: return juce::MouseCursor::UpDownResizeCursor;
            case 1: case 4: case 5: return juce::MouseCursor::LeftRightResizeCursor;
            default: return juce::MouseCursor::UpDownLeftRightResizeCursor;
        }
    }
}

//==============================================================================
// Thumb

KControlGraphThumb::KControlGraphThumb (int thumbKind, KGUIControlGraphComponent* owner, bool locked, int graphElement,
                                        int graphBand)
    : kind (thumbKind), view (owner), element (graphElement), band (graphBand), nonControllable (locked)
{
    // Bands count from 0 but are labelled from 1, so band 0 shows "1". Elements 5 and 6 show their
    // fixed caption whatever the band.
    label = element == 5 ? juce::String ("HP") : element == 6 ? juce::String ("LP") : juce::String (band + 1);
    setInterceptsMouseClicks (true, false);
    // A locked thumb still takes the mouse, so that it can show the stop cursor; with no stop
    // cursor loaded the pointer is hidden instead. Its mouse handlers return at once.
    if (nonControllable)
        setMouseCursor (gStopCursor != nullptr ? *gStopCursor : juce::MouseCursor (juce::MouseCursor::NoCursor));
    else if (kind >= 0 && kind <= 5)
        setMouseCursor (graphThumbCursor (kind));
    else
        KUtility::KwriteLogText (K_LOG_ERROR, "KControlGraphThumb->KControlGraphThumb: Invalid thumb type!");
}

KControlGraphThumb::~KControlGraphThumb()
{
    // A thumb can be deleted in the middle of a drag, for example when its band disappears.
    // Without this the filter would keep a pointer to a dead listener.
    kleaveFilter();
}

// Ends the thumb's membership of the shared mouse filter, which begins at a left press. The flag
// makes a second call harmless, so mouseUp and the destructor can both call it, and a thumb that
// never joined does not cancel a move belonging to another one.
void KControlGraphThumb::kleaveFilter()
{
    if (! inFilter)
        return;
    inFilter = false;
    if (auto* filter = KMouseMoveEventFilter::KgetInstanceWithoutCreating())
    {
        filter->KcancelMouseMove();
        filter->KremoveListener (this);
    }
}

// Places the thumb around a point given in the view's coordinates. The unchanged centre is the
// common case and returns early, unless relayoutPending says that the width has changed and the
// bounds must be worked out again around the same point.
void KControlGraphThumb::KsetCentre (int x, int y)
{
    if (x == centre.x && y == centre.y && ! relayoutPending)
        return;
    centre = { x, y };
    const juce::Rectangle<int> area (x - width / 2, y - kSize / 2, width, kSize);
    if (area != getBounds())
        setBounds (area);
    relayoutPending = false;
}

void KControlGraphThumb::KsetSelected (bool isSelected)
{
    if (selected == isSelected)
        return;
    selected = isSelected;
    // A selected thumb is wider, and wider still when it has side handles, because a JUCE
    // component neither draws nor takes clicks outside its bounds.
    width = selected ? (KthumbHasHandles (kind) ? kSelectedHandleWidth : kSelectedSize) : kSize;
    // The centre stays the same here, so KsetCentre would return early and leave the old width in
    // place without this flag.
    relayoutPending = true;
    KsetCentre (centre.x, centre.y);
    repaint();
}

// Keeps the handle's value together with its pixel distance from the centre, which hitTest,
// mouseDown and paint share. The two handles are mirror images, so one offset serves both.
void KControlGraphThumb::KsetHandleValue (double value)
{
    if (value == handleValue)
        return;
    handleValue = value;
    handleOffset = KGraphViewMath::KgetHandleOffset (value);
    repaint();
}

// Limits clicks to discs around the centre and, on a selected thumb, around its two handles. The
// rest of the wide rectangle returns false, so JUCE passes the click to whatever lies beneath,
// such as a neighbouring thumb.
bool KControlGraphThumb::hitTest (int x, int y)
{
    const juce::Point<int> point (x, y);
    const juce::Point<int> middle (width / 2, kSize / 2);
    if (point.getDistanceFrom (middle) < kGrabRadius)
        return true;
    if (! selected || ! KthumbHasHandles (kind))
        return false;
    return point.getDistanceFrom (middle.translated (handleOffset, 0)) < kGrabRadius
           || point.getDistanceFrom (middle.translated (-handleOffset, 0)) < kGrabRadius;
}

void KControlGraphThumb::mouseDown (const juce::MouseEvent& e)
{
    if (nonControllable || view == nullptr)
        return;

    const int clicks = e.getNumberOfClicks();
    // Repeated clicks make the drag finer: one click gives 1, a double click 8, a triple click 16.
    // Pixel movement is divided by this, so 80 pixels of mouse travel after a double click move
    // the thumb by 10.
    divisor = clicks > 1 ? 8 * (clicks - 1) : 1;

    // Other buttons start no drag: pressed stays false, and both mouseDrag and the filter callback
    // test it.
    if (! e.mods.isLeftButtonDown())
    {
        repaint();
        return;
    }

    KMouseMoveEventFilter::KgetInstance()->KaddListener (this);
    inFilter = true;

    if (view->KgetGraph() != nullptr)
    {
        const auto point = e.getPosition();
        const juce::Point<int> middle (width / 2, kSize / 2);
        // A grab at the centre, or anywhere on a thumb without handles, selects the thumb and
        // stores its centre as the drag reference. A grab on a handle skips this, because handles
        // can be hit only on a thumb that is already selected and their drag uses its own starting
        // offset.
        if (! KthumbHasHandles (kind) || point.getDistanceFrom (middle) < kGrabRadius)
            view->KhandleThumbDrag (0, kind, element, band, centre.x, centre.y);
        else if (point.getDistanceFrom (middle.translated (handleOffset, 0)) < kGrabRadius)
        {
            handleDrag = true;
            handleSideRight = true;
            // The offset is copied at the press because handleOffset changes while the drag runs.
            // Mouse distances count from the press, so adding them to the live offset would count
            // the same movement again and again.
            handleStartOffset = handleOffset;
        }
        else if (point.getDistanceFrom (middle.translated (-handleOffset, 0)) < kGrabRadius)
        {
            handleDrag = true;
            handleSideRight = false;
            handleStartOffset = handleOffset;
        }
    }

    pressed = true;
    firstDragPending = true;
    // Brings the thumb above its overlapping neighbours without taking the keyboard focus.
    toFront (false);
    repaint();
}

void KControlGraphThumb::mouseDrag (const juce::MouseEvent& e)
{
    if (nonControllable || view == nullptr || ! e.mods.isLeftButtonDown() || ! pressed)
        return;

    // the movement on screen since the press: the thumb itself moves while it is dragged
    const int dx = e.getDistanceFromDragStartX();
    const int dy = e.getDistanceFromDragStartY();
    // The first movement is applied directly, so the thumb responds at once. Later ones are posted
    // to the filter, which this thumb joined at the press and which reports back through
    // KmouseFilterEventCallback.
    if (firstDragPending)
    {
        firstDragPending = false;
        KmouseFilterEventCallback (3, dx, dy, 0, 0);
    }
    else
        KMouseMoveEventFilter::KgetInstance()->KpostMouseMove (3, dx, dy, 0, 0);
}

void KControlGraphThumb::mouseUp (const juce::MouseEvent&)
{
    if (nonControllable || view == nullptr)
        return;

    // The filter is left before the view clears its drag reference; a posted move arriving after
    // that would be measured from the point 0, 0.
    kleaveFilter();
    if (view->KgetGraph() != nullptr)
        view->KhandleThumbDrag (1, kind, element, band, 0.0, 0.0);
    pressed = false;
    firstDragPending = false;
    handleDrag = false;
    // The next press sets its own divisor, but paint also reads it to choose the pressed colour.
    divisor = 1;
    repaint();
}

// Applies one movement, either to a side handle or to the thumb itself. dx and dy are totals since
// the press and not steps, so moves that are skipped on the way lose nothing: the latest one alone
// gives the right position.
void KControlGraphThumb::KmouseFilterEventCallback (int type, int dx, int dy, int, int)
{
    if (type != 3 || view == nullptr || ! pressed)
        return;

    auto* graph = view->KgetGraph();
    if (graph == nullptr)
        return;

    if (handleDrag)
    {
        // The side tells the helper which direction widens the offset: moving right pushes the
        // right handle outwards but pulls the left one in.
        const double v = KgetDraggedHandleValue ((double) dx / divisor, handleSideRight, handleStartOffset);
        const int parameterKind = KgetHandleParameterKind (kind);
        const auto value = graph->KconvertToParameterValue (element, parameterKind, KgetHandleParameter (kind, v));
        graph->KupdateNetworkDSPValue (element, parameterKind, band, (int) value);
        // The graph already holds the new value here. The element is recomputed first, then the
        // sum, then the thumbs; only this element's curve has changed, so the others are reused as
        // they are.
        view->KcomputeElementResponse (element);
        view->KsumElementResponses();
        view->KupdateThumbPositions();
        view->repaint();
        return;
    }

    view->KhandleThumbDrag (2, kind, element, band, (double) dx / divisor, (double) dy / divisor);
}

void KControlGraphThumb::paint (juce::Graphics& g)
{
    const int cx = width / 2;
    const int cy = kSize / 2;
    // Builds the square around a centre point that fillEllipse needs, so that circles are given by
    // centre and diameter like the distances in hitTest.
    const auto circle = [] (int x, int y, int diameter) {
        return juce::Rectangle<float> ((float) (x - diameter / 2), (float) (y - diameter / 2), (float) diameter,
                                       (float) diameter);
    };

    if (! selected)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
        g.fillEllipse (circle (cx, cy, 40));
        g.setColour (juce::Colour (labelColour));
        g.fillEllipse (circle (cx, cy, 16));
    }
    else
    {
        const juce::Colour lime = juce::Colour (limeColour).withAlpha (0.7f);
        juce::Colour pressedColour = juce::Colour (magnitudeColour).withAlpha (0.4f);
        // The red deepens as the drag gets finer: a double click (divisor 8) gives the light red,
        // a triple click (16) the stronger one, and a plain press keeps the pink.
        if (divisor >= 9)
            pressedColour = juce::Colour (outlineColour).withAlpha (0.5f);
        else if (divisor >= 2)
            pressedColour = juce::Colour (outlineColour).withAlpha (0.3f);

        // Only the part being dragged takes the pressed colour: the centre disc in a thumb drag,
        // the two side discs in a handle drag.
        g.setColour (pressed && ! handleDrag ? pressedColour : lime);
        g.fillEllipse (circle (cx, cy, 40));

        if (KthumbHasHandles (kind))
        {
            g.setColour (pressed && handleDrag ? pressedColour : lime);
            g.fillEllipse (circle (cx - handleOffset, cy, 20));
            g.fillEllipse (circle (cx + handleOffset, cy, 20));
            g.setColour (juce::Colours::white.withAlpha (pressed ? 0.5f : 0.7f));
            // The connecting line runs between the edges of two discs, with radius 10 at the
            // handle and 20 at the centre. At an offset of 50 it goes from 40 to 20 pixels left of
            // the centre; at 30 or less the discs touch and no line is drawn.
            if (cx - 20 > cx - handleOffset + 10)
                g.drawHorizontalLine (cy, (float) (cx - handleOffset + 10), (float) (cx - 20));
            if (cx + handleOffset - 10 > cx + 20)
                g.drawHorizontalLine (cy, (float) (cx + 20), (float) (cx + handleOffset - 10));
        }

        g.setColour (juce::Colour (arrowColour));
        // The arrowheads lie 10 to 14 pixels from the centre, inside the disc's radius of 20, and
        // show which directions the thumb accepts. A thumb that moves both gain and frequency gets
        // all four.
        if (KthumbMovesGain (kind))
        {
            g.drawLine ((float) (cx - 4), (float) (cy - 10), (float) cx, (float) (cy - 14));
            g.drawLine ((float) (cx + 4), (float) (cy - 10), (float) cx, (float) (cy - 14));
            g.drawLine ((float) (cx - 4), (float) (cy + 10), (float) cx, (float) (cy + 14));
            g.drawLine ((float) (cx + 4), (float) (cy + 10), (float) cx, (float) (cy + 14));
        }
        if (KthumbMovesFrequency (kind))
        {
            g.drawLine ((float) (cx - 14), (float) cy, (float) (cx - 10), (float) (cy - 4));
            g.drawLine ((float) (cx - 14), (float) cy, (float) (cx - 10), (float) (cy + 4));
            g.drawLine ((float) (cx + 14), (float) cy, (float) (cx + 10), (float) (cy - 4));
            g.drawLine ((float) (cx + 14), (float) cy, (float) (cx + 10), (float) (cy + 4));
        }

        if (KthumbHasHandles (kind))
        {
            g.setColour (juce::Colour (labelColour));
            g.setFont (10.0f);
            const juce::String caption = kind == 4 ? "Angle" : "Bandwidth";
            g.drawText (caption, cx - handleOffset - 20, cy + 10, 40, 10, juce::Justification::centred, false);
            g.drawText (caption, cx + handleOffset - 20, cy + 10, 40, 10, juce::Justification::centred, false);
        }
    }

    // Drawn last in both states, so that the band label stays readable on top of the discs.
    g.setColour (juce::Colour (outlineColour));
    g.setFont (15.0f);
    g.drawText (label, cx - 15, cy - 10, 30, 20, juce::Justification::centred, false);
}

//==============================================================================
// View

KGUIControlGraphComponent::KGUIControlGraphComponent (KComponent* model) : KGUIControlComponent (model)
{
    if (auto* graph = KgetGraph())
        graph->KaddGraphListener (this);
    // Raises a smaller view to 200 by 150 and keeps a larger size as it is.
    setSize (juce::jmax (getWidth(), 200), juce::jmax (getHeight(), 150));
}

// Leaves the graph's listener list first, so no change can reach a half-destroyed view. The thumbs
// are deleted here, while the view is still whole, because they are its child components and hold
// a pointer to it.
KGUIControlGraphComponent::~KGUIControlGraphComponent()
{
    if (auto* graph = KgetGraph())
        graph->KremoveGraphListener (this);
    maximumCombo.removeListener (this);
    minimumCombo.removeListener (this);
    magnitudeToggle.removeListener (this);
    phaseToggle.removeListener (this);
    for (int element = 0; element < kNumElements; ++element)
        for (int band = 0; band < kMaxBands; ++band)
            kdeleteThumb (element, band);
}

// Null when the view has no control or its control is not a graph. Callers test the result, apart
// from ksendBandValue, which relies on its own caller having done so.
KControlGraphComponent* KGUIControlGraphComponent::KgetGraph() const
{
    return dynamic_cast<KControlGraphComponent*> (KgetControl());
}

// Null for indices out of range and also for a valid band that has no thumb at present.
KControlGraphThumb* KGUIControlGraphComponent::KgetThumb (int element, int band) const
{
    if (! juce::isPositiveAndBelow (element, kNumElements) || ! juce::isPositiveAndBelow (band, kMaxBands))
        return nullptr;
    return thumbs[(size_t) element][(size_t) band].get();
}

// Counts the response calculations really run for an element; calls that KcomputeElementResponse
// turns away are not included.
int KGUIControlGraphComponent::KgetComputeCount (int element) const noexcept
{
    return juce::isPositiveAndBelow (element, kNumElements) ? computeCounts[(size_t) element] : 0;
}

void KGUIControlGraphComponent::KobjectInitialize()
{
    // A plot width of 0 makes the next resized() see a new width and allocate the arrays freed
    // below; with the old width kept, it would skip that and the curves would stay empty.
    plotWidth = plotHeight = 0;
    maximumGain = 40.0;
    minimumGain = -40.0;
    showMagnitude = showPhase = true;
    boundFlags.fill (0);
    KfreeResponseArrays();
    KGUIControlComponent::KobjectInitialize();
}

// Takes a snapshot of which elements are bound (a flag other than 0) and how many bands each has.
// The counts are stored as the graph reports them, so loops over thumbs hold them to kMaxBands
// themselves.
void KGUIControlGraphComponent::kreadBoundElements (KControlGraphComponent& graph)
{
    juce::uint8 flags[kNumElements] {};
    graph.KgetBandEnabledFlags (flags);
    for (int element = 0; element < kNumElements; ++element)
    {
        boundFlags[(size_t) element] = flags[element];
        countBytes[(size_t) element] = graph.KgetBandCount (element);
    }
}

void KGUIControlGraphComponent::KrefreshFromModel()
{
    KGUIControlComponent::KrefreshFromModel();

    // The combos show the item nearest to the stored range; the stored range is written back
    // only when the user chooses an item.
    maximumCombo.removeListener (this);
    minimumCombo.removeListener (this);
    maximumCombo.clear (juce::dontSendNotification);
    for (int id = 1; id <= kNumMaximumGainItems; ++id)
        maximumCombo.addItem (kMaximumGainTexts[id - 1], id);
    // The selection comes after the items are added, because a combo box can select only an ID it
    // already contains.
    maximumCombo.setSelectedId (KgetMaximumGainItem (maximumGain), juce::dontSendNotification);
    minimumCombo.clear (juce::dontSendNotification);
    for (int id = 1; id <= kNumMinimumGainItems; ++id)
        minimumCombo.addItem (kMinimumGainTexts[id - 1], id);
    minimumCombo.setSelectedId (KgetMinimumGainItem (minimumGain), juce::dontSendNotification);
    maximumCombo.addListener (this);
    minimumCombo.addListener (this);

    magnitudeToggle.setColour (juce::ToggleButton::textColourId, juce::Colour (magnitudeColour));
    magnitudeToggle.setButtonText (KUtility::KgetLocalizedText (318));
    magnitudeToggle.setToggleState (showMagnitude, juce::dontSendNotification);
    // JUCE ignores a listener that is already registered, so repeated refreshes do not lead to
    // doubled callbacks.
    magnitudeToggle.addListener (this);
    phaseToggle.setColour (juce::ToggleButton::textColourId, juce::Colour (phaseColour));
    phaseToggle.setButtonText (KUtility::KgetLocalizedText (319));
    phaseToggle.setToggleState (showPhase, juce::dontSendNotification);
    phaseToggle.addListener (this);

    for (juce::Component* widget : { (juce::Component*) &magnitudeToggle, (juce::Component*) &maximumCombo,
                                     (juce::Component*) &minimumCombo, (juce::Component*) &phaseToggle })
        addAndMakeVisible (widget);

    if (auto* graph = KgetGraph())
    {
        // The flags and counts must be fresh before the curves are computed, and the sum must
        // exist before anything is drawn from it.
        kreadBoundElements (*graph);
        kcomputeBoundElements();
        KsumElementResponses();
        KupdateThumbPositions();
    }
}

// Loads the display range and visibility before the base class does its part, then computes
// curves, creates or deletes thumbs and places them. The thumbs must be synchronised before they
// are placed, since KupdateThumbPositions only moves those that exist.
void KGUIControlGraphComponent::KobtainDataFromModel()
{
    auto* graph = KgetGraph();
    if (graph != nullptr)
    {
        kreadBoundElements (*graph);

        // 0 stands for the automatic setting. It remains when no module is attached or the module
        // has no such attributes, and the gain range then keeps its current values.
        int magnitudeSetting = 0, phaseSetting = 0;
        if (auto* module = graph->KgetAttachedModule())
            if (auto* attributes = dynamic_cast<KDSPComponentEditingAttributes*> (module->KgetEditingAttributesObject()))
                attributes->KgetGraphAttributes (maximumGain, minimumGain, magnitudeSetting, phaseSetting);

        bool anyMagnitude = false, anyPhase = false;
        for (int element = 0; element < kNumElements; ++element)
        {
            if (boundFlags[(size_t) element] == 0)
                continue;
            anyMagnitude = anyMagnitude || graphShowsMagnitude (element);
            anyPhase = anyPhase || graphShowsPhase (element);
        }
        // A setting of 2 always shows the curve and 1 always hides it; otherwise the bound
        // elements decide. With only element 3 bound and both settings 0, the magnitude is hidden
        // and the phase shown.
        showMagnitude = magnitudeSetting == 2 || (magnitudeSetting != 1 && anyMagnitude);
        showPhase = phaseSetting == 2 || (phaseSetting != 1 && anyPhase);
    }

    KGUIControlComponent::KobtainDataFromModel();

    if (graph != nullptr)
    {
        kcomputeBoundElements();
        KsumElementResponses();
        KsyncThumbs (KisLocked());
        KupdateThumbPositions();
        repaint();
    }
}

// Accepts a change from this view's graph or with no source given, and ignores other graphs. A
// change of one element recomputes that curve alone; a change of all of them also reads the flags
// and counts again. An element number out of range does nothing.
void KGUIControlGraphComponent::KgraphValuesChanged (KControlGraphComponent* source, int element)
{
    auto* graph = KgetGraph();
    if (graph == nullptr || (source != nullptr && source != graph))
        return;

    if (element == KControlGraphComponent::kAllGraphElements)
    {
        kreadBoundElements (*graph);
        kcomputeBoundElements();
    }
    else if (juce::isPositiveAndBelow (element, kNumElements))
        KcomputeElementResponse (element);
    else
        return;

    KsumElementResponses();
    KupdateThumbPositions();
    repaint();
}

// Writes both curves as explicitly shown (2) or hidden (1), never as automatic. Any choice in the
// panel, even of the gain range alone, therefore fixes the visibility of both curves.
void KGUIControlGraphComponent::kwriteDisplaySettings()
{
    if (auto* graph = KgetGraph())
        graph->KsetGraphDisplaySettings (maximumGain, minimumGain, showMagnitude ? 2 : 1, showPhase ? 2 : 1);
}

void KGUIControlGraphComponent::comboBoxChanged (juce::ComboBox* combo)
{
    if (combo == &maximumCombo)
    {
        const int id = maximumCombo.getSelectedId();
        // An ID outside the list, such as the 0 a combo box returns when nothing is selected,
        // leaves the range and the stored settings alone.
        if (id < 1 || id > kNumMaximumGainItems)
            return;
        maximumGain = KgetMaximumGainItemValue (id);
    }
    else if (combo == &minimumCombo)
    {
        const int id = minimumCombo.getSelectedId();
        if (id < 1 || id > kNumMinimumGainItems)
            return;
        minimumGain = KgetMinimumGainItemValue (id);
    }
    else
        return;

    // the summed curve is held within the range, so it follows the new range
    KsumElementResponses();
    KupdateThumbPositions();
    repaint();
    kwriteDisplaySettings();
}

// Both curves are kept in the sum whether shown or not, so a toggle needs no calculation. The
// thumbs are placed again because the zero line depends on which curves are visible.
void KGUIControlGraphComponent::buttonClicked (juce::Button* button)
{
    if (button == &magnitudeToggle)
        showMagnitude = magnitudeToggle.getToggleState();
    else if (button == &phaseToggle)
        showPhase = phaseToggle.getToggleState();
    else
        return;

    kwriteDisplaySettings();
    KupdateThumbPositions();
    repaint();
}

void KGUIControlGraphComponent::mouseDown (const juce::MouseEvent& e)
{
    // kNumElements matches no element, so a left click on the background clears the whole
    // selection.
    if (e.mods.isLeftButtonDown())
        KselectThumb (kNumElements, 0);
    if (e.mods.isCtrlDown())
        KGUIControlComponent::mouseDown (e);
}

void KGUIControlGraphComponent::resized()
{
    KGUIControlComponent::resized();

    const int newWidth = getWidth() - kPanelWidth;
    // A curve has one point per pixel column, so only a change of width needs new arrays. A change
    // of height affects just the drawing and the thumb positions.
    if (newWidth != plotWidth)
    {
        plotWidth = newWidth;
        KfreeResponseArrays();
        if (plotWidth > 0)
        {
            kallocateResponseArrays();
            KsyncThumbs (KisLocked());
        }
    }
    // The curves do not depend on the height, so it can follow the allocation above, but it must
    // be set before the thumbs are placed below.
    plotHeight = getHeight() - kBottomMargin;

    magnitudeToggle.setBounds (plotWidth + 70, 30, 70, 20);
    maximumCombo.setBounds (plotWidth + 70, 70, 70, 20);
    minimumCombo.setBounds (plotWidth + 70, 110, 70, 20);
    phaseToggle.setBounds (plotWidth + 70, 145, 70, 20);

    KupdateThumbPositions();
    repaint();
}

// Prepares one frequency per pixel column and a zeroed curve for each bound element. Setting
// curvesPresent opens the way for KcomputeElementResponse, which refuses elements without a curve.
void KGUIControlGraphComponent::kallocateResponseArrays()
{
    frequencies = KGraphResponseCalculator::KgetResponseFrequencies (plotWidth);
    for (int element = 0; element < kNumElements; ++element)
    {
        if (boundFlags[(size_t) element] == 0)
            continue;
        elementCurves[(size_t) element].KresetToZero ((size_t) plotWidth);
        curvesPresent[(size_t) element] = true;
    }
    summed.KresetToZero ((size_t) plotWidth);

    // new arrays are computed at once, so a resized graph never shows flat curves until the
    // next change
    if (KgetGraph() != nullptr)
    {
        kcomputeBoundElements();
        KsumElementResponses();
    }
}

// Empties the curves and marks them absent, so that calculation and drawing do nothing until
// arrays for a new width exist.
void KGUIControlGraphComponent::KfreeResponseArrays()
{
    for (auto& curve : elementCurves)
        curve = {};
    curvesPresent.fill (false);
    summed = {};
    frequencies.clear();
}

// Replaces one element's whole curve from the graph's current values. It returns quietly when the
// element has no curve or the frequency table does not fit the plot width, so callers need not
// check whether the view has been laid out.
void KGUIControlGraphComponent::KcomputeElementResponse (int element)
{
    auto* graph = KgetGraph();
    if (graph == nullptr || ! juce::isPositiveAndBelow (element, kNumElements) || ! curvesPresent[(size_t) element]
        || plotWidth <= 0 || frequencies.size() != (size_t) plotWidth)
        return;

    elementCurves[(size_t) element] =
        calculator.KcomputeElementResponse (*graph, element, countBytes[(size_t) element], frequencies);
    ++computeCounts[(size_t) element];
}

void KGUIControlGraphComponent::kcomputeBoundElements()
{
    for (int element = 0; element < kNumElements; ++element)
        if (boundFlags[(size_t) element] != 0)
            KcomputeElementResponse (element);
}

// Combines the curves of bound elements into the one that is drawn. The pointers refer to
// elementCurves and are used only during this call. The gain range goes in as the limits, so a new
// range needs a new sum but no new element curves.
void KGUIControlGraphComponent::KsumElementResponses()
{
    if (plotWidth < 1)
        return;

    std::vector<const KGraphCurve*> curves;
    for (int element = 0; element < kNumElements; ++element)
        if (boundFlags[(size_t) element] != 0 && curvesPresent[(size_t) element])
            curves.push_back (&elementCurves[(size_t) element]);
    summed = KGraphResponseCalculator::KsumElementResponses (curves, (size_t) plotWidth, minimumGain, maximumGain);
}

// Finds the height of zero gain, counted in pixels from the top of the plot. With a height of 300
// and a range of -40 to 20 it is 300 - 40 * 300 / 60 = 100. Equal limits would divide by zero and
// use the phase case or the middle instead.
void KGUIControlGraphComponent::kupdateZeroLine() noexcept
{
    if (showMagnitude && maximumGain != minimumGain)
        zeroLine = (int) (plotHeight - (0.0 - minimumGain) * plotHeight / (maximumGain - minimumGain));
    else if (showPhase)
        zeroLine = plotHeight - plotHeight * 180 / 360;
    else
        zeroLine = plotHeight / 2;
}

void KGUIControlGraphComponent::paint (juce::Graphics& g)
{
    KGUIControlComponent::paint (g);

    // The frames and captions repeat the offsets that resized() gives the widgets: the first frame
    // spans 25 to 135 and encloses controls from 30 to 130, with the two captions in the gaps at
    // 50 and 90. Move both together.
    g.setColour (juce::Colour (magnitudeColour));
    g.drawRoundedRectangle ((float) (plotWidth + 65), 25.0f, 80.0f, 110.0f, 5.0f, 1.0f);
    g.setColour (juce::Colour (phaseColour));
    g.drawRoundedRectangle ((float) (plotWidth + 65), 140.0f, 80.0f, 30.0f, 5.0f, 1.0f);
    g.setColour (juce::Colour (labelColour));
    g.drawText (KUtility::KgetLocalizedText (320), plotWidth + 70, 50, 70, 20, juce::Justification::centredLeft, true);
    g.drawText (KUtility::KgetLocalizedText (321), plotWidth + 70, 90, 70, 20, juce::Justification::centredLeft, true);

    if (plotWidth > 0)
    {
        // The grid comes first, both to lie beneath the curves and because it refreshes the zero
        // line they start from.
        KdrawGrid (g);
        KdrawResponseCurves (g);
    }
}

void KGUIControlGraphComponent::KdrawGrid (juce::Graphics& g)
{
    if (plotWidth <= 0)
        return;

    const int w = plotWidth, h = plotHeight;
    g.setColour (juce::Colour (gridColour));
    g.drawRect (kPlotLeft, kPlotTop, w, h, 1);

    if (showMagnitude && maximumGain > minimumGain)
    {
        // The pixel distance for 10 units of gain, cut to a whole number. A height of 300 over a
        // range of -40 to 40 gives 37, and nine lines are drawn from 40 down to -40.
        const int step = (int) (h * 10.0 / (maximumGain - minimumGain));
        g.setColour (juce::Colour (magnitudeColour));
        g.setFont (15.0f);
        int y = kPlotTop;
        // a step of 0 (a very wide range on a short plot) would never reach the bottom
        for (int d = (int) maximumGain; d >= minimumGain && step > 0; d -= 10, y += step)
        {
            g.drawHorizontalLine (y, (float) kPlotLeft, (float) (w + kPlotLeft));
            g.drawText (juce::String (d), 5, y - 10, 23, 20, juce::Justification::centredRight, false);
        }
    }

    if (showPhase)
    {
        const int step = h * 90 / 360;
        g.setColour (juce::Colour (phaseColour));
        g.setFont (15.0f);
        int y = kPlotTop;
        for (int a = -180; a <= 180; a += 90, y += step)
        {
            g.drawHorizontalLine (y, (float) kPlotLeft, (float) (w + kPlotLeft));
            g.drawText (juce::String (a), w + 35, y - 10, 30, 20, juce::Justification::centredLeft, false);
        }
    }

    kupdateZeroLine();

    g.setColour (juce::Colour (gridColour));
    // Draws labelled lines at 20, 200, 2000 and 20000. Between them, lighter work is done in steps
    // of half the starting frequency up to five times it: after 20 come 30, 40 and so on to 100.
    // The last labelled line has none, as they would lie beyond the plot.
    for (double f = 20.0; f <= 20000.0; f *= 10.0)
    {
        const int x = KfrequencyToX (f, w);
        g.drawVerticalLine (x, (float) kPlotTop, (float) (h + kPlotTop));
        g.drawText (juce::String ((int) f), x - 20, h + kPlotTop, 40, 20, juce::Justification::centred, false);
        if (f < 20000.0)
            for (int i = 0; i <= 8; ++i)
            {
                const float xi = (float) KfrequencyToX (f + i * (f / 2.0), w);
                g.drawLine (xi, (float) kPlotTop, xi, (float) (h + kPlotTop), 1.0f);
            }
    }
}

void KGUIControlGraphComponent::KdrawResponseCurves (juce::Graphics& g)
{
    // The sum must have a point for each column, or the loops below would read past its end; right
    // after the arrays are freed it has none.
    if (plotWidth <= 0 || summed.magnitude.size() != (size_t) plotWidth)
        return;

    const int w = plotWidth, h = plotHeight;
    if (showMagnitude)
    {
        juce::Path path;
        // The path starts and ends on the zero line, so the fill covers the area between curve and
        // zero, below the line as well as above. kPlotTop is added because zeroLine counts from
        // the top of the plot.
        path.startNewSubPath ((float) kPlotLeft, (float) (zeroLine + kPlotTop));
        for (int p = 0; p < w; ++p)
            path.lineTo ((float) (kPlotLeft + p),
                         (float) KgainToY (summed.magnitude[(size_t) p], maximumGain, minimumGain, h));
        path.lineTo ((float) (w + kPlotLeft - 1), (float) (zeroLine + kPlotTop));
        path.closeSubPath();
        g.setColour (juce::Colour (magnitudeColour).withAlpha (0.5f));
        g.fillPath (path);
        g.setColour (juce::Colour (outlineColour));
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }

    if (showPhase)
    {
        juce::Path path;
        // The phase is filled from the middle of the plot and not from zeroLine, which follows the
        // gain range while the magnitude is shown.
        path.startNewSubPath ((float) kPlotLeft, (float) (h / 2 + kPlotTop));
        for (int p = 0; p < w; ++p)
            path.lineTo ((float) (kPlotLeft + p), (float) KphaseToY (summed.phase[(size_t) p], h));
        path.lineTo ((float) (w + kPlotLeft - 1), (float) (h / 2 + kPlotTop));
        path.closeSubPath();
        g.setColour (juce::Colour (phaseColour).withAlpha ((juce::uint8) 0x80));
        g.fillPath (path);
        g.setColour (juce::Colour (gridColour));
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
}

//==============================================================================
// Thumbs

void KGUIControlGraphComponent::kdeleteThumb (int element, int band)
{
    auto& thumb = thumbs[(size_t) element][(size_t) band];
    if (thumb == nullptr)
        return;
    if (thumb->getParentComponent() == this)
        removeChildComponent (thumb.get());
    thumb.reset();
}

// Makes the set of thumbs match the bound elements and their band counts. An unbound element, one
// without a thumb kind or a plot without width has a count of 0 and loses its thumbs. Existing
// thumbs that are still needed are kept, and with them their selection.
void KGUIControlGraphComponent::KsyncThumbs (bool lockedThumbs)
{
    for (int element = 0; element < kNumElements; ++element)
    {
        const int kind = KgetThumbKind (element);
        const int count = boundFlags[(size_t) element] != 0 && kind >= 0 && plotWidth > 0
                              ? juce::jmin ((int) countBytes[(size_t) element], kMaxBands)
                              : 0;
        for (int band = 0; band < kMaxBands; ++band)
        {
            if (band >= count)
            {
                kdeleteThumb (element, band);
                continue;
            }
            auto& thumb = thumbs[(size_t) element][(size_t) band];
            if (thumb == nullptr)
            {
                thumb = std::make_unique<KControlGraphThumb> (kind, this, lockedThumbs, element, band);
                addAndMakeVisible (*thumb);
            }
        }
    }
    // a blocked or edited view keeps its cover above the thumbs
    KcreateElements();
}

// Moves existing thumbs to where the graph's display values put them. The zero line is renewed
// first because KgetThumbCentre takes it.
void KGUIControlGraphComponent::KupdateThumbPositions()
{
    kupdateZeroLine();
    auto* graph = KgetGraph();
    if (graph == nullptr)
        return;

    for (int element = 0; element < kNumElements; ++element)
    {
        if (boundFlags[(size_t) element] == 0)
            continue;
        for (int band = 0; band < juce::jmin ((int) countBytes[(size_t) element], kMaxBands); ++band)
        {
            auto* thumb = thumbs[(size_t) element][(size_t) band].get();
            if (thumb == nullptr)
                continue;
            const int kind = thumb->KgetKind();
            // Handles show only on a selected thumb, so the others are skipped here; KselectThumb
            // gives them a current value when they are chosen.
            if (thumb->KisSelected() && KthumbHasHandles (kind))
                thumb->KsetHandleValue (KgetHandleValue (kind, graphDisplayValue (*graph, element, bandwidthKind, band),
                                                         graphDisplayValue (*graph, element, angleKind, band)));
            const auto centre = KgetThumbCentre (kind, graphDisplayValue (*graph, element, gainKind, band),
                                                 graphDisplayValue (*graph, element, frequencyKind, band), maximumGain,
                                                 minimumGain, plotWidth, plotHeight, zeroLine);
            thumb->KsetCentre (centre.x, centre.y);
        }
    }
}

// Selects one thumb and deselects all others, so at most one is selected. Indices that match no
// thumb clear the selection.
void KGUIControlGraphComponent::KselectThumb (int element, int band)
{
    auto* graph = KgetGraph();
    for (int e = 0; e < kNumElements; ++e)
    {
        if (boundFlags[(size_t) e] == 0 || countBytes[(size_t) e] == 0)
            continue;
        for (int b = 0; b < kMaxBands; ++b)
        {
            auto* thumb = thumbs[(size_t) e][(size_t) b].get();
            if (thumb == nullptr)
                continue;
            if (e != element || b != band)
            {
                thumb->KsetSelected (false);
                continue;
            }
            // The handle value is set before the selection, so the thumb first appears selected
            // with its handles in the right place.
            if (graph != nullptr && KthumbHasHandles (thumb->KgetKind()))
                thumb->KsetHandleValue (KgetHandleValue (thumb->KgetKind(), graphDisplayValue (*graph, e, bandwidthKind, b),
                                                         graphDisplayValue (*graph, e, angleKind, b)));
            thumb->KsetSelected (true);
        }
    }
}

// Converts a value in display units to the parameter's own scale and passes it on as a whole
// number. The graph must exist; KhandleThumbDrag checks this before calling.
void KGUIControlGraphComponent::ksendBandValue (int element, int kind, int band, double value)
{
    auto* graph = KgetGraph();
    const auto raw = graph->KconvertToParameterValue (element, kind, value);
    graph->KupdateNetworkDSPValue (element, kind, band, (int) raw);
}

// The thumb is placed from the value the graph now holds and not from the mouse, so rounding or
// limits applied on the way show in its position.
void KGUIControlGraphComponent::krecomputeAfterDrag (int element)
{
    KcomputeElementResponse (element);
    KsumElementResponses();
    KupdateThumbPositions();
    repaint();
}

// Handles the press (0), release (1) and movement (2) of a thumb. At the press dx and dy are the
// thumb's centre in the view; during movement they are the distance from there, already divided
// for fine drags. A press at x 200 followed by 80 pixels at divisor 8 gives x 210.
void KGUIControlGraphComponent::KhandleThumbDrag (int action, int kind, int element, int band, double dx, double dy)
{
    if (KgetGraph() == nullptr)
        return;

    switch (action)
    {
        case 0:
            KselectThumb (element, band);
            dragReference = { dx, dy };
            return;
        case 1:
            dragReference = {};
            return;
        case 2:
            break;
        default:
            return;
    }

    // The plot's left and top margins are subtracted because the conversions count from the plot's
    // corner. A thumb that moves both ways sends two values, and the curves are recomputed once
    // after both.
    if (KthumbMovesGain (kind))
        ksendBandValue (element, gainKind, band,
                        KyToGain (dragReference.y + dy - kPlotTop, maximumGain, minimumGain, plotHeight));
    if (KthumbMovesFrequency (kind))
        ksendBandValue (element, frequencyKind, band, KxToFrequency (dragReference.x + dx - kPlotLeft, plotWidth));
    krecomputeAfterDrag (element);
}
