#include "ui/canvas/KGUIConnectivityComponent.h"

#include "foundation/KLogger.h"
#include "model/io/KConnectivityComponent.h"
#include "model/io/KIO.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUILink.h"

#include <algorithm>

namespace
{
    constexpr int kMaxPointViews = 256;
}

KGUIConnectivityComponent::KGUIConnectivityComponent (KComponent* model) : KGUINamedComponent (model)
{
    KsetNameStyle (1);
}

KGUIConnectivityComponent::~KGUIConnectivityComponent()
{
    kdeletePointViews();
}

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

template <typename Call>
void KGUIConnectivityComponent::kforEachPoint (Call&& call)
{
    for (auto* list : { &inputPoints, &outputPoints })
        for (size_t i = 0; i < list->size() && i < (size_t) kMaxPointViews; ++i)
            if (auto* point = (*list)[i])
                call (*point);
}

//==============================================================================
void KGUIConnectivityComponent::KobjectInitialize()
{
    kdeletePointViews();
    auto* model = dynamic_cast<KConnectivityComponent*> (dataModel);
    inputCount = model != nullptr && inputSide != 0 ? model->KgetNumInputPoints() : 0;
    outputCount = model != nullptr && outputSide != 0 ? model->KgetNumOutputPoints() : 0;

    if (model != nullptr)
    {
        const auto build = [this] (KIO* point, bool input)
        {
            if (point == nullptr || point->KgetGUIObjectID() == kViewGUIObjectID)
                return;
            std::unique_ptr<KGUIComponent> made (point->KcreateGUIComponent (this));
            auto* view = dynamic_cast<KGUIIO*> (made.get());
            if (view == nullptr)
                return;
            made.release();
            if (input)
                KaddInputPointView ((int) inputPoints.size(), view);
            else
                KaddOutputPointView ((int) outputPoints.size(), view);
        };

        for (int i = 0; i < inputCount && i < kMaxPointViews; ++i)
            build (model->KgetInputPoint (i), true);
        for (int i = 0; i < outputCount && i < kMaxPointViews; ++i)
            build (model->KgetOutputPoint (i), false);
    }

    const auto needed = [this] (int side, int count, bool wantHeight)
    {
        const bool column = side == 3 || side == 4;
        const bool row = side == 1 || side == 2;
        int v = 0;
        if (wantHeight && column)
            v = topInset + (count + 1) * 10;
        else if (! wantHeight && row)
            v = leftInset + (count + 1) * 10;
        return (v + 9) / 10 * 10;
    };
    KsetMinimumSize (std::max ({ baseMinimumWidth, needed (inputSide, inputCount, false), needed (outputSide, outputCount, false) }),
                     std::max ({ baseMinimumHeight, needed (inputSide, inputCount, true), needed (outputSide, outputCount, true) })
                         + extraHeight);

    KGUINamedComponent::KobjectInitialize();
}

void KGUIConnectivityComponent::KaddInputPointView (int index, KGUIIO* point)
{
    if (point == nullptr)
        return;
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
    KGUINamedComponent::KaddToDisplay();
    kforEachPoint ([this] (KGUIIO& point)
    {
        addAndMakeVisible (point);
        point.KsetDisplayMode (displayMode, editable);
        point.KaddToDisplay();
    });
    resized();
}

void KGUIConnectivityComponent::KremoveFromDisplay()
{
    kforEachPoint ([] (KGUIIO& point) { point.KremoveFromDisplay(); });
    KGUINamedComponent::KremoveFromDisplay();
}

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
    if (was == selected)
        return;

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

bool KGUIConnectivityComponent::KselectInRegion (int left, int top, int right, int bottom, bool enclosedOnly)
{
    bool any = KGUINamedComponent::KselectInRegion (left, top, right, bottom, enclosedOnly);
    // The point views also carry the links that leave them.
    kforEachPoint ([&] (KGUIIO& point)
    {
        if (point.KgetBehaviour() != K_IO_INPUT)
            any = point.KselectInRegion (left, top, right, bottom, enclosedOnly) || any;
    });
    return any;
}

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

    const int w = std::max (getWidth(), minimumWidth);
    const auto place = [this, w] (std::vector<KGUIIO*>& points, int side, int count)
    {
        if (side != 3 && side != 4)
            return;
        int top = topInset;
        for (int i = 0; i < count && i < (int) points.size(); ++i)
            if (auto* point = points[(size_t) i])
            {
                const int left = side == 3 ? leftInset : w - leftInset - point->KgetPointWidth();
                point->KsetPointPosition (left, top);
                top += 10;
            }
    };
    place (inputPoints, inputSide, inputCount);
    place (outputPoints, outputSide, outputCount);
}

//==============================================================================
void KGUIConnectivityComponent::KguiIORequestBegin()
{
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
    kcallListeners ([&] (KGUIComponentListener& l) { l.KguiComponentDanteLocateIOObjectRequestHandler (first, second, third, object); });
}

//==============================================================================
bool KGUIConnectivityComponent::KgetInputPointContainerPosition (int index, int& left, int& top)
{
    auto* point = KgetInputPointView (index);
    if (point == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KgetInputPointContainerPosition: Error getting input Point index:"
                                                  + juce::String (index));
        return false;
    }
    left = getX() + point->KgetPointLeft();
    top = getY() + point->KgetPointTop() + 10;
    return true;
}

bool KGUIConnectivityComponent::KgetOutputPointContainerPosition (int index, int& left, int& top)
{
    auto* point = KgetOutputPointView (index);
    if (point == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KgetOutputPointContainerPosition: Error getting Output Point index:"
                                                  + juce::String (index));
        return false;
    }
    left = getX() + point->KgetPointLeft() + point->KgetPointWidth() + 8;
    top = getY() + point->KgetPointTop() + 10;
    return true;
}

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

void KGUIConnectivityComponent::KgetSelectedIOPointInfo (int behaviour, int)
{
    if (behaviour != K_IO_INPUT && behaviour != K_IO_OUTPUT && behaviour != K_IO_INOUT)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KgetSelectedIOPointInfo: Error invalid IO Behavior :" + juce::String (behaviour));
        return;
    }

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
        point->KsetDragRelativeIndex (i - first);
        gDraggedIOPoints.add (point);
    }
}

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

bool KGUIConnectivityComponent::KmarkSignalLoop (KGUIConnectivityComponent* start, bool highlight, int stamp)
{
    if (walkStamp == stamp)
        return true;
    walkStamp = stamp;

    if (this == start)
        return false;

    bool free = true;
    for (auto* point : std::vector<KGUIIO*> (outputPoints))
    {
        if (point == nullptr)
            continue;
        if (point->KgetBehaviour() != K_IO_OUTPUT)
        {
            if (auto* parentView = dynamic_cast<KGUIConnectivityComponent*> (point->KgetParent()))
                if (! parentView->KmarkSignalLoop (start, highlight, stamp))
                    return false;
            continue;
        }
        if (! point->KmarkSignalLoop (start, highlight, stamp))
            free = false;
    }
    return free;
}
