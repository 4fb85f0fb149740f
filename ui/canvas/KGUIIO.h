#pragma once

#include "model/io/KIOListener.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/canvas/KGUIComponent.h"
#include "ui/canvas/KGUIIOListener.h"

#include <vector>

class KGUILink;
class KGUIConnectivityComponent;
class KIO;

/** The canvas view of one IO point, living inside the view of its component (the owner). It
    draws the point in the shape and colour of its kind and state, passes mouse selection on
    to its owner, and is both the source and the target of the drag-and-drop by which links
    are drawn: a drop on a compatible point asks the model for the links, whose views the
    point at the source end then makes, owns and keeps attached; the point at the destination
    end only refers to them. Message thread only. */
class KGUIIO : public KGUIComponent,
               public KIOListener,
               public juce::Component,
               public juce::DragAndDropTarget,
               public juce::DragAndDropContainer
{
public:
    /** The identity of a model point as linkability sees it. */
    struct KPointIdentity
    {
        int pointType = 0;
        int behaviour = 0;
        int index = 0;
    };

    /** The behaviour before it has been read from the model. */
    static constexpr int kBehaviourUnread = 99;

    explicit KGUIIO (KComponent* model);

    /** Deletes the link views it owns and leaves its model point's listeners. */
    ~KGUIIO() override;

    // --- view operations ---

    /** Reads the behaviour and makes a view for every link that leaves the model point. */
    void KobjectInitialize() override;
    void KobjectClone (KBaseObject* clone, bool flag) override;
    void KtriggerContainerAutoSelectNewComponent (bool selectOnAdd) override;
    void KtriggerContainerMultiObjectUndo (bool begin) override;
    void KrequestSelect() override;
    void KrequestToggleSelect() override;
    void KnotifySelectionChangeStart() override;
    void KrequestMultipleSelect() override;
    void KnotifySelectionChangeEnd() override;
    void KrequestDeSelect() override;
    /** Adds every owned link view to the editor and lets it show itself. */
    void KaddToDisplay() override;
    /** Takes every link view of the point off the editor. */
    void KremoveFromDisplay() override;
    void KapplyBounds() override;
    KComponent* KgetDisplayComponent() override;
    void KsetDisplayMode (int mode, bool editable) override;
    void KsetSelected (bool selected) override;
    bool KselectInRegion (int left, int top, int right, int bottom, bool enclosedOnly) override;
    void KupdateDataModel() override;
    void KobtainDataFromModel() override;
    /** Releases every link view of the point from both its ends and deletes it. */
    void KremoveOwnedViews() override;

    /** Whether a point of the other identity may be linked with this one. */
    virtual bool KisLinkableWith (const KPointIdentity& other);
    virtual bool KisDifferentComponent (KBaseObject* a, KBaseObject* b);
    /** Makes the one link between this point and the dropped one. */
    virtual void KhandleDropItem (KGUIIO* dropped);

    // --- framework ---

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // --- following the model point ---

    void KIONewInputAndOutputSourceLinkCreatedHandler (KComponent* link, juce::uint16, int, juce::uint16, int) override;
    void KIONewOutputSourceLinkCreatedHandler (KComponent* link, juce::uint16, int, juce::uint16, int) override;
    void KIOInputAndOutputSourceLinkDeletedHandler (KComponent* link) override;
    void KIOOutputSourceLinkDeletedHandler (KComponent* link) override;

    // --- link lists ---

    bool KaddOutputLink (KGUILink* link);
    bool KaddInOutSourceLink (KGUILink* link);
    bool KaddInOutDestLink (KGUILink* link);
    bool KaddInputLink (KGUILink* link);
    bool KremoveOutputLink (KGUILink* link);
    bool KremoveInOutSourceLink (KGUILink* link);
    bool KremoveInOutDestLink (KGUILink* link);
    bool KremoveInputLink (KGUILink* link);

    const std::vector<KGUILink*>& KgetOutputLinks() const noexcept { return outputLinks; }
    const std::vector<KGUILink*>& KgetInOutSourceLinks() const noexcept { return inOutSourceLinks; }
    const std::vector<KGUILink*>& KgetInOutDestLinks() const noexcept { return inOutDestLinks; }
    KGUILink* KgetInputLink() const noexcept { return inputLink; }

    /** Asks every link view that leaves the point to attach itself again; false when one failed. */
    bool KreConnectGUIIOLinks();

    /** Ask the model point for a new link; logged when there is no model or it refuses. */
    void KcreateNewOutputLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex);
    void KcreateNewInputAndOutputSourceLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex);

    // --- geometry and identity ---

    /** The owner's position plus the point offset; 0, 0 without a connectivity owner. */
    void KgetCanvasPosition (int& left, int& top);
    void KgetPointAddress (juce::uint16& componentID, int& index);
    int KgetPointIndex();
    int KgetBehaviour();
    KPointIdentity KgetPointIdentity();
    KIO* KgetIOModel() const;

    void KsetDropHighlight (bool highlight);
    bool KhasDropHighlight() const noexcept { return dropHighlight; }
    void KsetPointPosition (int left, int top);
    void KsetPointSize (int width, int height);
    void KsetOrientation (int orientation);
    int KgetPointLeft() const noexcept { return pointLeft; }
    int KgetPointTop() const noexcept { return pointTop; }
    int KgetPointWidth() const noexcept { return pointWidth; }
    int KgetPointHeight() const noexcept { return pointHeight; }

    void KaddIOListener (KGUIIOListener* listener);
    void KremoveIOListener (KGUIIOListener* listener);

    /** The occupancy queries of the link router: whether a link of this point runs down the
        column, or along the row, next to the point. */
    bool KhasLinkOnVerticalChannel (int column);
    bool KhasLinkOnHorizontalChannel (int row);

    void KupdateLinkEnds();
    void KupdateLinkPaths();

    /** One step of the signal-loop walk: false when the walk reached the start; the links on
        the way back are marked (or unmarked). */
    bool KmarkSignalLoop (KGUIConnectivityComponent* start, bool highlight, int stamp);

    void KremoveLinkNotifyReplaced (KComponent* link);
    void KremoveLinkNotifyRemoved (KComponent* link);

    /** Where the point lies in the run of selected points being dragged (0 for the first);
        set when a drag collects the run. */
    int KgetDragRelativeIndex() const noexcept { return dragRelativeIndex; }
    void KsetDragRelativeIndex (int index) noexcept { dragRelativeIndex = index; }

protected:
    /** The shape of a leaf kind for the behaviour (0 input, 1 output, 2 in-out); null draws the
        red rectangle. */
    virtual const juce::Path* kgetShape (int behaviour) const;
    virtual juce::Colour kgetUnlinkedColour() const;

    /** The point is shown by a leaf kind (a shape and state colours) rather than a red box. */
    void kpaintLeafKind (juce::Graphics& g);

    int pointWidth = 15, pointHeight = 10;
    int pointLeft = 0, pointTop = 0;
    int orientation = 0;

private:
    template <typename Call>
    void kcallIOListeners (Call&& call);

    KGUIConnectivityComponent* kgetOwner() const;
    /** The owner's point at index on this side (input side for an input or in-out point). */
    KGUIIO* kgetCandidate (KGUIIO* target, int relativeIndex);
    bool kaddToList (std::vector<KGUILink*>& list, KGUILink* link, const char* warning);
    bool kremoveFromList (std::vector<KGUILink*>& list, KGUILink* link, const char* error);
    void kclearDropTargets();
    void kmakeLinkView (KComponent* linkModel, bool inOut, const char* caller);
    void kdeleteLinkViewFor (KComponent* linkModel, bool inOut, const char* caller);
    void kdeleteAllLinkViews();

    std::vector<KGUIIOListener*> ioListeners;
    bool dropHighlight = false;
    int behaviour = kBehaviourUnread;
    std::vector<KGUILink*> outputLinks;     // owned
    KGUILink* inputLink = nullptr;          // not owned
    std::vector<KGUILink*> inOutSourceLinks; // owned
    std::vector<KGUILink*> inOutDestLinks;  // not owned
    int dragRelativeIndex = 0;

    JUCE_DECLARE_NON_COPYABLE (KGUIIO)
};

/** The two families of point kinds add nothing; the leaf kinds draw their shape. */
class KGUIDSPIO : public KGUIIO
{
public:
    using KGUIIO::KGUIIO;
};

class KGUICTLIO : public KGUIIO
{
public:
    using KGUIIO::KGUIIO;
};

/** A leaf point kind: the size 15 by 10, the shapes of its kind for input, output and in-out,
    and its colour without a link. */
template <typename Family>
class KGUIIOLeafKind : public Family
{
public:
    KGUIIOLeafKind (KComponent* model, std::unique_ptr<juce::Path>* in, std::unique_ptr<juce::Path>* out,
                    std::unique_ptr<juce::Path>* inOut, juce::Colour* unlinked)
        : Family (model), shapes { in, out, inOut }, unlinkedColour (unlinked)
    {
        this->KsetPointSize (15, 10);
    }

    void paint (juce::Graphics& g) override { this->kpaintLeafKind (g); }

protected:
    const juce::Path* kgetShape (int b) const override
    {
        if (b < 0 || b > 2 || shapes[(size_t) b] == nullptr)
            return nullptr;
        return shapes[(size_t) b]->get();
    }

    juce::Colour kgetUnlinkedColour() const override { return *unlinkedColour; }

private:
    std::array<std::unique_ptr<juce::Path>*, 3> shapes;
    juce::Colour* unlinkedColour;
};

class KGUIDSPLocalAudioIO : public KGUIIOLeafKind<KGUIDSPIO>
{
public:
    explicit KGUIDSPLocalAudioIO (KComponent* model);
};

class KGUIDSPLocalLogicIO : public KGUIIOLeafKind<KGUIDSPIO>
{
public:
    explicit KGUIDSPLocalLogicIO (KComponent* model);
};

class KGUIDSPLocalControlIO : public KGUIIOLeafKind<KGUIDSPIO>
{
public:
    explicit KGUIDSPLocalControlIO (KComponent* model);
};

class KGUICTLLogicIO : public KGUIIOLeafKind<KGUICTLIO>
{
public:
    explicit KGUICTLLogicIO (KComponent* model);
};

class KGUICTLNumericIO : public KGUIIOLeafKind<KGUICTLIO>
{
public:
    explicit KGUICTLNumericIO (KComponent* model);
};

class KGUICTLByteStreamIO : public KGUIIOLeafKind<KGUICTLIO>
{
public:
    explicit KGUICTLByteStreamIO (KComponent* model);
};
