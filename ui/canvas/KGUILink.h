#pragma once

#include "model/io/KLinkRoute.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KGUIComponent.h"
#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/canvas/KGUIThumb.h"

#include <array>
#include <memory>
#include <optional>

class KGUIIO;
class KLink;

/** The canvas view of one model link: an orthogonal wire from the source point through up to
    six bends to the destination point on the 10-pixel grid, or, for a link with a name tag,
    two short stubs with a label at each end. It routes itself when first shown and when its
    ends no longer fit the route, lets the engineer drag bends and pull detours out of a
    segment, takes part in selection and moves, and stays attached to the point views at both
    ends. Owned by the point view at its source end; a child of the editor while shown.
    Message thread only. */
class KGUILink : public KGUIComponent,
                 public juce::DrawablePath
{
public:
    explicit KGUILink (KComponent* model);
    ~KGUILink() override;

    // --- view operations ---

    void KobjectInitialize() override;
    void KobjectClone (KBaseObject* clone, bool flag) override;
    /** 199 names the tag (refused with a message when another link uses the name). */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;
    void KtriggerContainerAutoSelectNewComponent (bool selectOnAdd) override;
    void KtriggerContainerMultiObjectUndo (bool begin) override;
    void KrequestSelect() override;
    void KrequestToggleSelect() override;
    void KnotifySelectionChangeStart() override;
    void KrequestMultipleSelect() override;
    void KnotifySelectionChangeEnd() override;
    void KrequestDeSelect() override;
    /** Reads the model, routes a link not routed yet and builds the path. */
    void KaddToDisplay() override;
    void KremoveFromDisplay() override;
    void KapplyBounds() override;
    KComponent* KgetDisplayComponent() override;
    void KsetSelected (bool selected) override;
    void KmergeBoundsAndLimits (int& minX, int& minY, int& maxX, int& maxY, int& growWidth, int& growHeight,
                                int& shrinkWidth, int& shrinkHeight) override;
    bool KselectInRegion (int left, int top, int right, int bottom, bool enclosedOnly) override;
    void KstartDrag() override;
    void KendDrag() override;
    /** Moves the marked bends (and their partners) by the deltas from the drag start. */
    void KsetComponentSizeAndPosition (int dx, int dy, int dw, int dh, bool apply) override;
    void KperformThumbAction (int thumbKind, int action, double dx, double dy, int userValue) override;
    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;
    void KupdateDataModel() override;
    void KobtainDataFromModel() override;
    /** Releases the link from the point views at both its ends. */
    void KremoveOwnedViews() override;

    /** Lets go of the destination end only (the source point is deleting the link). */
    void KreleaseDestination();

    /** Attaches the link to the views of its two components; false when an end is missing. */
    virtual bool KreConnectGUILinks();
    /** Draws the link as part of a signal loop (red, 4 pixels) or normally. */
    virtual void KsetLoopHighlight (bool highlight);
    /** Rebuilds the drawn path (wire or tag stubs and labels) from the route. */
    virtual void KupdatePathPosition();

    // --- framework ---

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;

    // --- geometry ---

    bool KupdateStartPoint();
    bool KupdateEndPoint();
    void KrouteLink();
    bool KneedsReroute();
    bool KsimplifyRoute();
    bool KinsertBendPair (juce::Point<int> pressed, juce::Point<int> newPoint);
    void KpositionThumbs();
    void KshowThumbs (bool show);
    void KsetAllBendMarks (bool mark);
    void KsetStartMark (bool mark);
    void KsetEndMark (bool mark);
    void ksetThumbVisible (bool visible);

    const KLinkRoute& KgetRoute() const noexcept { return route; }
    KLinkRoute& KgetRouteForEdit() noexcept { return route; }
    bool KisWholeSelected() const noexcept { return wholeSelected; }
    bool KhasTag() const noexcept { return hasTag; }
    const juce::String& KgetTag() const noexcept { return tag; }
    juce::Label* KgetTagLabel (int end) const noexcept { return labels[(size_t) (end == 0 ? 0 : 1)].get(); }
    KGUIThumb* KgetBendThumb (int index) const noexcept
    {
        return index >= 0 && index < KLinkRoute::kMaxBends ? thumbs[(size_t) index].get() : nullptr;
    }
    juce::Point<int> KgetOrigin() const noexcept { return origin; }
    KGUIConnectivityComponent* KgetSourceView() const noexcept { return sourceView; }
    KGUIConnectivityComponent* KgetDestinationView() const noexcept { return destinationView; }
    KLink* KgetLinkModel() const;
    bool KisInOutSource() const noexcept { return inOutSource != 0; }
    juce::Colour KgetWireColour() const noexcept { return wireColour; }
    float KgetWireThickness() const noexcept { return wireThickness; }

    static constexpr int kPopupBreakIntoTag = 110;
    static constexpr int kPopupResumeWire = 111;
    static constexpr int kTagProperty = 199;

protected:
    /** Sets the wire's colour and stroke only where they differ from the current ones. */
    void ksetWire (juce::Colour colour, float thickness);

    juce::Colour wireColour { juce::Colours::transparentBlack };
    float wireThickness = 1.0f;

private:
    template <typename Call>
    void kcallLinkListeners (Call&& call) { kcallListeners (std::forward<Call> (call)); }

    bool kcanvasEnds (juce::Point<int>& start, juce::Point<int>& end);
    KLinkEndView kendViewOf (KGUIConnectivityComponent* view) const;
    void kdeleteThumbs();
    void kdeleteLabels();
    void kshowTagConflict (const juce::String& name);
    juce::Point<int> kcanvasPosition (const juce::MouseEvent& event) const;
    bool kdetourAllowed (juce::Point<int> press) const;
    int kselectedLinkCount();

    juce::Component::SafePointer<KGUIConnectivityComponent> sourceView, destinationView;
    bool wholeSelected = false;
    int inOutSource = 0;
    juce::uint16 sourceID = 0, destinationID = 0;
    int sourceIndex = 0, destinationIndex = 0;
    KLinkRoute route;
    std::optional<KLinkRoute> savedRoute;
    bool routed = false;
    bool hasTag = false;
    juce::String tag;
    bool startMark = false, endMark = false;
    std::array<std::unique_ptr<KGUIThumb>, KLinkRoute::kMaxBends> thumbs;
    std::array<std::unique_ptr<juce::Label>, 2> labels;
    juce::Point<int> origin;
    juce::Point<int> pressPoint;
    bool hasPressPoint = false;
    std::optional<KLinkRoute> dragSnapshot;

    JUCE_DECLARE_NON_COPYABLE (KGUILink)
};

/** Set while a bend of a link is dragged or a new detour has just been pulled out; while
    thumbs are being moved they follow the path. Message thread only. */
extern bool gLinkThumbDragActive;
extern bool gLinkThumbsShown;

class KGUIDSPLink : public KGUILink
{
public:
    using KGUILink::KGUILink;
};

class KGUICTLLink : public KGUILink
{
public:
    using KGUILink::KGUILink;
};

/** A leaf link kind: its wire starts in the initial colour and returns to its normal colour
    when deselected or no longer marked as a loop. */
template <typename Family>
class KGUILinkLeafKind : public Family
{
public:
    KGUILinkLeafKind (KComponent* model, juce::Colour* normal) : Family (model), normalColour (normal)
    {
        this->ksetWire (gColourLinkInitial, 1.0f);
    }

    void KsetSelected (bool selectedNow) override
    {
        const bool was = this->KisSelected();
        Family::KsetSelected (selectedNow);
        if (was != this->KisSelected())
        {
            if (this->KisWholeSelected())
                this->ksetWire (gColourLinkSelected, 4.0f);
            else
                this->ksetWire (*normalColour, 1.0f);
        }
    }

    void KsetLoopHighlight (bool highlight) override
    {
        this->ksetWire (highlight ? juce::Colour (0xffff0000) : *normalColour, highlight ? 4.0f : 1.0f);
    }

private:
    juce::Colour* normalColour;
};

class KGUIDSPLocalAudioLink : public KGUILinkLeafKind<KGUIDSPLink>
{
public:
    explicit KGUIDSPLocalAudioLink (KComponent* model);
};

class KGUIDSPLocalLogicLink : public KGUILinkLeafKind<KGUIDSPLink>
{
public:
    explicit KGUIDSPLocalLogicLink (KComponent* model);
};

class KGUIDSPLocalControlLink : public KGUILinkLeafKind<KGUIDSPLink>
{
public:
    explicit KGUIDSPLocalControlLink (KComponent* model);
};

class KGUICTLLogicLink : public KGUILinkLeafKind<KGUICTLLink>
{
public:
    explicit KGUICTLLogicLink (KComponent* model);
};

class KGUICTLNumericLink : public KGUILinkLeafKind<KGUICTLLink>
{
public:
    explicit KGUICTLNumericLink (KComponent* model);
};

class KGUICTLByteStreamLink : public KGUILinkLeafKind<KGUICTLLink>
{
public:
    explicit KGUICTLByteStreamLink (KComponent* model);
};
