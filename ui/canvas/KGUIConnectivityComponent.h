#pragma once

#include "ui/canvas/KGUIIOListener.h"
#include "ui/canvas/KGUINamedComponent.h"

#include <memory>
#include <vector>

class KGUIIO;
class KGUILink;
class KIO;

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
    /** Rebuilds the point lists when the model's points changed, keeping the views of the
        points that stayed and their links. */
    void KobtainDataFromModel() override;

    /** Brings one point list (side 0 input, 1 output, 2 in-out) in line with the model's n
        points: views whose point is still at or after the scan position are kept (and listed
        in kept), missing ones made, the rest deleted. False, with the list holding what it
        had reached and every view not yet handled deleted, when the model lacks a point. */
    virtual bool kreConstructIOPoints (int side, int count, std::vector<KGUIIO*>& points,
                                       std::vector<KGUIIO*>& kept, bool& changed);

    void resized() override;
    void paint (juce::Graphics& g) override;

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
    /** The point's top-left corner in display coordinates; false for a missing point. */
    bool KgetInputPointContainerStartPosition (int index, int& left, int& top);
    bool KgetOutputPointContainerStartPosition (int index, int& left, int& top);

    /** The point whose 13-pixel cell holds the coordinate (vertical for inputs, horizontal
        for outputs, in the view's own coordinates); only with point orientation 3, else null. */
    KGUIIO* KgetInputPointAtPosition (int horizontal, int vertical) const;
    KGUIIO* KgetOutputPointAtPosition (int horizontal, int vertical) const;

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

    /** The sides (see KConnectivityLayout): 0 nowhere, 1 top row, 2 bottom
        row, 3 left column, 4 right column, 5 full-width rows or full-height columns. */
    void KsetInputSide (int side) noexcept { inputSide = side; }
    void KsetOutputSide (int side) noexcept { outputSide = side; }
    int KgetInputSide() const noexcept { return inputSide; }
    int KgetOutputSide() const noexcept { return outputSide; }
    /** 1 gives the points 12 x 20, 2 gives 20 x 12, 0 and 3 keep their size; any value but 0
        spaces them 13 apart; 3 also enables the lookup by coordinate. Set before the points
        are made. */
    void KsetPointOrientation (int orientation) noexcept { pointOrientation = orientation; }
    int KgetPointOrientation() const noexcept { return pointOrientation; }
    /** Sets the left and top insets of the first point. */
    void KsetPointContainerStartPosition (int left, int top) noexcept;
    juce::Point<int> KgetPointContainerStartPosition() const noexcept { return { leftInset, topInset }; }
    /** The number of leading points of each side drawn as active (green labels on a band). */
    void KsetActivePoints (int inputs, int outputs) noexcept;
    int KgetInputCount() const noexcept { return inputCount; }
    int KgetOutputCount() const noexcept { return outputCount; }
    juce::Colour KgetLabelColour() const noexcept { return labelColour; }
    int KgetWalkStamp() const noexcept { return walkStamp; }

    /** The walk stamp before any walk: the walks' stamps are never negative. */
    static constexpr int kNoWalkStamp = -1;

protected:
    /** Makes the view of a model point as the factory gives it, with the point orientation;
        null (a foreign object deleted) when the point has no canvas view. */
    KGUIIO* kmakePointView (KIO* point);
    void kupdateMinimumSize();
    void ksetLabelColour (juce::Colour colour) noexcept { labelColour = colour; }

    int inputSide = 3;
    int outputSide = 4;
    int leftInset = 3;
    int topInset = 35;
    int pointOrientation = 0;

private:
    template <typename Call>
    void kforEachPoint (Call&& call);
    KGUIIO* kvalidPoint (const std::vector<KGUIIO*>& points, int index) const noexcept;
    void kdeletePointViews();
    /** Takes a point view off the display and this view, then deletes it. */
    void kdiscardPointView (KGUIIO* point);
    void kpaintLabels (juce::Graphics& g, int pointWidth);

    int activeInputs = 0;
    int activeOutputs = 0;
    int inputCount = 0;
    int outputCount = 0;
    juce::Colour labelColour { 0xFFFFFFFF };
    std::vector<KGUIIO*> inputPoints;  // owned
    std::vector<KGUIIO*> outputPoints; // owned
    int walkStamp = kNoWalkStamp;

    JUCE_DECLARE_NON_COPYABLE (KGUIConnectivityComponent)
};

/** The base of the module views and the system-view component: white labels. */
class KGUIModuleConnectivityComponent : public KGUIConnectivityComponent
{
public:
    using KGUIConnectivityComponent::KGUIConnectivityComponent;

    void KobjectInitialize() override;
};

/** The base of the project-view device views: two 28-pixel columns of option-card slot views
    between the input and the output points, black labels. The slot views are built from the
    model by the device views (KbuildCardSlotViews); this view owns, places, shows and hides
    them. */
class KGUICardConnectivityComponent : public KGUIConnectivityComponent
{
public:
    using KGUIConnectivityComponent::KGUIConnectivityComponent;
    /** Deletes the slot views (taken off the children first), then the point views. */
    ~KGUICardConnectivityComponent() override;

    void KobjectInitialize() override;

    /** A card-slot choice (properties 114 to 137) goes to the model only when the device's
        analog limits allow it; a refusal shows its text in the warning box and answers
        false. Other properties go to the model as for every view. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    void KaddToDisplay() override;
    void KremoveFromDisplay() override;
    void KstartDrag() override;
    void KendDrag() override;
    bool kreConstructIOPoints (int side, int count, std::vector<KGUIIO*>& points, std::vector<KGUIIO*>& kept,
                               bool& changed) override;

    static constexpr int kFirstCardSlotProperty = 114;
    static constexpr int kLastCardSlotProperty = 137;

    void resized() override;
    void paint (juce::Graphics& g) override;

    /** Builds the slot views anew from the model: the option-card slot labels of a card-based
        device; slot views given to a view of another model stay as they are. */
    virtual void KbuildCardSlotViews();

    /** Deletes the slot labels, then, for a device whose definition lets the engineer choose
        its IO cards and that holds one, labels each run of points that come from the same
        card slot, "S" and the slot number beside the input and the output column, with the
        slot's card named in the tooltip. */
    void KbuildSlotLabels();
    void KclearSlotLabels() { KclearCardSlotViews(); }

    /** Appends a slot view to a column; the view keeps it. */
    void KaddCardSlotView (bool input, std::unique_ptr<juce::Component> slot);
    void KclearCardSlotViews();
    int KgetNumCardSlotViews (bool input) const noexcept { return (int) (input ? inputSlots : outputSlots).size(); }
    juce::Component* KgetCardSlotView (bool input, int index) const noexcept;

private:
    void kshowCardSlots (bool show);

    std::vector<std::unique_ptr<juce::Component>> inputSlots;
    std::vector<std::unique_ptr<juce::Component>> outputSlots;

    JUCE_DECLARE_NON_COPYABLE (KGUICardConnectivityComponent)
};
