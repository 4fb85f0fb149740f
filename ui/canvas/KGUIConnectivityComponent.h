#pragma once

#include "ui/canvas/KGUIIOListener.h"
#include "ui/canvas/KGUINamedComponent.h"

#include <vector>

class KGUIIO;
class KGUILink;

/** The view of a model component with IO points: one point view per model point, laid out
    along the sides of its box, kept attached to the display with it, their selection
    requests passed on to the display; and the services the point and link views need: where
    a point's link ends, which link ends are attached to which point, which points are
    selected for a drag, and whether a new link would close a signal loop. Message thread. */
class KGUIConnectivityComponent : public KGUINamedComponent,
                                  public KGUIIOListener
{
public:
    explicit KGUIConnectivityComponent (KComponent* model);
    /** Deletes the point views (and with them the link views they own). */
    ~KGUIConnectivityComponent() override;

    /** Builds the point views from the model's points. */
    void KobjectInitialize() override;
    void KaddToDisplay() override;
    void KremoveFromDisplay() override;
    void KapplyBounds() override;
    void KsetDisplayMode (int mode, bool editable) override;
    void KsetSelected (bool selected) override;
    bool KselectInRegion (int left, int top, int right, int bottom, bool enclosedOnly) override;
    void KstartDrag() override;
    void KendDrag() override;
    void KremoveOwnedViews() override;

    void resized() override;

    // --- KGUIIOListener: passed on to the display ---

    void KguiIORequestBegin() override;
    void KguiIORequestEnd() override;
    void KguiIODeSelectRequest (KGUIIO* point) override;
    void KguiIOSelectRequest (KGUIIO* point) override;
    void KguiIOMultipleSelectRequest (KGUIIO* point) override;
    void KguiIOToggleSelectRequest (KGUIIO* point) override;
    void KguiIOLinkRemovedRequest (KGUILink* link) override;
    void KguiIODanteConnectionRequest (juce::uint32 first, juce::uint32 second, juce::uint32 third) override;
    void KguiIODanteLocateIOObjectRequest (juce::uint32 first, juce::uint32 second, juce::uint32 third, KBaseObject*& object) override;

    // --- points ---

    void KaddInputPointView (int index, KGUIIO* point);
    void KaddOutputPointView (int index, KGUIIO* point);
    int KgetNumInputPointViews() const noexcept { return (int) inputPoints.size(); }
    int KgetNumOutputPointViews() const noexcept { return (int) outputPoints.size(); }
    KGUIIO* KgetInputPointView (int index) const noexcept;
    KGUIIO* KgetOutputPointView (int index) const noexcept;

    /** Where a link attaches to the point, in display coordinates; false for a missing point. */
    bool KgetInputPointContainerPosition (int index, int& left, int& top);
    bool KgetOutputPointContainerPosition (int index, int& left, int& top);

    bool KconnectInputPoint (int index, KGUILink* link);
    bool KconnectInOutDestPoint (int index, KGUILink* link);
    bool KdisconnectInputPoint (int index, KGUILink* link);
    bool KdisconnectOutputPoint (int index, KGUILink* link);
    bool KdisconnectInOutSourcePoint (int index, KGUILink* link);
    bool KdisconnectInOutDestPoint (int index, KGUILink* link);

    bool KreConnectGUIComponentLinks();

    /** Appends the selected points of that behaviour's side to gDraggedIOPoints, each with its
        place in the run. */
    void KgetSelectedIOPointInfo (int behaviour, int unused);

    /** Whether a link from start (the source end) to this view keeps the schematic free of
        loops; when it does not, the links of the loop are marked (or unmarked). */
    bool KcheckSignalLoop (KGUIConnectivityComponent* start, bool highlight, int stamp);
    bool KmarkSignalLoop (KGUIConnectivityComponent* start, bool highlight, int stamp);

    /** 0 nowhere, 3 a column at the left edge, 4 at the right edge. */
    void KsetInputSide (int side) noexcept { inputSide = side; }
    void KsetOutputSide (int side) noexcept { outputSide = side; }
    int KgetInputCount() const noexcept { return inputCount; }
    int KgetOutputCount() const noexcept { return outputCount; }

private:
    template <typename Call>
    void kforEachPoint (Call&& call);
    KGUIIO* kvalidPoint (const std::vector<KGUIIO*>& points, int index) const noexcept;
    void kdeletePointViews();

    int inputSide = 3;
    int outputSide = 4;
    int leftInset = 3;
    int topInset = 35;
    int inputCount = 0;
    int outputCount = 0;
    std::vector<KGUIIO*> inputPoints;  // owned
    std::vector<KGUIIO*> outputPoints; // owned
    int walkStamp = -1;

    JUCE_DECLARE_NON_COPYABLE (KGUIConnectivityComponent)
};
