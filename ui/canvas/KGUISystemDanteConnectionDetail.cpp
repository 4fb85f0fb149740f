/*
 * Shows device channels as a patch matrix and turns mouse presses on it into subscription requests
 * to the physical receiver. A press on a grid point finds the point of the other direction under
 * the mouse, sorts the two into receiver and transmitter, checks the sample rates and sends the
 * request, leaving a pending mark on the receive point. The mark goes when the request fails or
 * when a link view connects to that point. A click on a link's square asks for removal and only
 * flags the link. Highlights, marks and removal flags are kept in the model, and the views read
 * them from there.
 */
#include "ui/canvas/KGUISystemDanteConnectionDetail.h"

#include "devices/KDanteConnectionDetailDevice.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "model/io/KLink.h"
#include "model/system/KSystemIO.h"
#include "model/system/KSystemLink.h"
#include "ui/canvas/KCanvasResources.h"

namespace
{
    // The behaviour numbers of the points: a receive point is an input of its owner, a transmit
    // point an output.
    constexpr int kReceive = 0;
    constexpr int kTransmit = 1;
    // The side in pixels of both the pending mark and the link's square, so that the two look
    // alike in a cell.
    constexpr int kSquare = 12;

    juce::Path square (float x, float y)
    {
        juce::Path path;
        path.addRectangle (x, y, (float) kSquare, (float) kSquare);
        path.closeSubPath();
        return path;
    }
}

//==============================================================================
namespace KDantePatching
{
    bool KisRateMismatch (juce::int64 transmitRate, juce::int64 receiveRate) noexcept
    {
        // A rate of 0 on either side is no mismatch: 48000 against 0 passes, 48000 against 44100
        // does not.
        return transmitRate != 0 && receiveRate != 0 && transmitRate != receiveRate;
    }

    // Asks the receiving device to subscribe to a transmit channel. The pending mark on the
    // receive point survives only if the request was sent; the other ways out clear it. The
    // position is the transmit point's canvas x, which the receive row later turns into its own
    // coordinates.
    KOutcome KrequestPatch (KSystemDanteConnectionDetailIO& receivePoint, KSystemDanteConnectionDetailIO& transmitPoint,
                            int transmitPosition, const KDeviceSide& transmit, const KDeviceSide& receive)
    {
        // The mark is set before the checks, so each return below other than the last has to take
        // it back.
        receivePoint.KsetMarkerPosition (transmitPosition);

        if (KisRateMismatch (transmit.sampleRate, receive.sampleRate))
        {
            const auto rates = juce::String (transmit.sampleRate);
            KUtility::KwriteLogText (K_LOG_ERROR, "KGUISystemDanteConnectionDetailIO::KhandleDropItem: mismatch on sampling rate :"
                                                      + rates + "->" + juce::String (receive.sampleRate));
            // The box's answer is not read: the patch is dropped whichever button is pressed.
            KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageRateMismatch) + rates + " -- "
                                               + juce::String (receive.sampleRate));
            receivePoint.KclearMarkerPosition();
            transmitPoint.KclearMarkerPosition();
            return KOutcome::rateMismatch;
        }

        // Without a device to ask nothing goes out, so nothing may look pending.
        if (receive.requestTarget == nullptr)
        {
            receivePoint.KclearMarkerPosition();
            return KOutcome::notAsked;
        }

        const int channel = receivePoint.KgetPointInfo().number;
        // The request names the transmitter by device and channel name but the receiver by channel
        // number, since it is the receiver that is asked. False means it was not sent, so the mark
        // is withdrawn.
        if (! receive.requestTarget->KaddDanteSubscription (channel, transmit.danteName, transmit.transmitChannelName))
        {
            KUtility::KwriteLogText (K_LOG_WARNING, "KGUISystemDanteConnectionDetailIO::KhandleDropItem: subscription of receive channel "
                                                        + juce::String (channel) + " to " + transmit.transmitChannelName + "@"
                                                        + transmit.danteName + " was not sent");
            receivePoint.KclearMarkerPosition();
            return KOutcome::refused;
        }
        // This says only that the request went out. The mark stays until a link view connects to
        // the point and clears it in KreConnectGUILinks.
        return KOutcome::requested;
    }

    KOutcome KrequestRemoval (KSystemDanteConnectionDetailLink& link, KPhysicalDevice* requestTarget, int receiveChannel)
    {
        // Nothing has been changed at this point, so the link keeps its normal look when there is
        // no device to ask.
        if (requestTarget == nullptr)
            return KOutcome::notAsked;

        if (! requestTarget->KremoveDanteSubscription (receiveChannel))
        {
            KUtility::KwriteLogText (K_LOG_WARNING, "KGUISystemDanteConnectionDetailLink::mouseUp: removal of the subscription of receive channel "
                                                        + juce::String (receiveChannel) + " was not sent");
            return KOutcome::refused;
        }
        // Flagged only after the request was accepted, so a refused removal leaves the link as it
        // was. The link itself is not deleted here; the flag makes kapplyFill show it as being
        // removed.
        link.KsetRemovalRequested();
        return KOutcome::requested;
    }

    KDanteConnectionDetailDevice* KgetOwningDevice (KBaseObject* point)
    {
        // The search starts at the parent and goes upwards, so the nearest enclosing device wins.
        // A null point gives null, which lets callers look up the device before they test the
        // point.
        for (auto* object = point != nullptr ? point->KgetParent() : nullptr; object != nullptr; object = object->KgetParent())
            if (auto* device = dynamic_cast<KDanteConnectionDetailDevice*> (object))
                return device;
        return nullptr;
    }

    KPhysicalDevice* KgetRequestTarget (KBaseDevice& device)
    {
        // A null result is a normal case: both request functions answer it with notAsked.
        return device.KisMappedDanteCapable() ? device.KgetMappedPhysicalDevice() : nullptr;
    }

    KDeviceSide KdescribeTransmitter (KBaseDevice& device, int transmitChannel)
    {
        // The request target is not filled in, because subscriptions are requested from the
        // receiver alone.
        KDeviceSide side;
        side.sampleRate = device.KgetDanteSampleRate();
        side.danteName = device.KgetDanteDeviceName();
        side.transmitChannelName = device.KgetDanteTransmitChannelName (transmitChannel);
        return side;
    }

    KDeviceSide KdescribeReceiver (KBaseDevice& device)
    {
        // The names are not filled in, because KrequestPatch reads them from the transmit side
        // only.
        KDeviceSide side;
        side.sampleRate = device.KgetDanteSampleRate();
        side.requestTarget = KgetRequestTarget (device);
        return side;
    }
}

//==============================================================================
KGUISystemDanteConnectionDetailIO::KGUISystemDanteConnectionDetailIO (KComponent* model) : KGUISystemIO (model) {}

KGUISystemDanteConnectionDetailIO::~KGUISystemDanteConnectionDetailIO()
{
    // A view can be deleted while the mouse is still over it, with no mouseExit to unregister it;
    // the filter would then call a deleted listener. The instance is fetched without creating it,
    // so that tearing down a view does not bring a new filter into being.
    if (auto* filter = KMouseMoveEventFilter::KgetInstanceWithoutCreating())
        filter->KremoveListener (this);
}

KSystemDanteConnectionDetailIO* KGUISystemDanteConnectionDetailIO::KgetDetailPoint() const
{
    // Null when there is no model or it is of another type, so callers have to test the result.
    return dynamic_cast<KSystemDanteConnectionDetailIO*> (dataModel);
}

void KGUISystemDanteConnectionDetailIO::KobtainDataFromModel()
{
    KGUISystemIO::KobtainDataFromModel();

    auto* point = KgetDetailPoint();
    // The pending mark belongs to receive rows of the grid; other layouts and transmit points
    // leave here.
    if (orientation != KDantePatching::kLayoutGrid || point == nullptr || point->KgetBehaviour() != kReceive)
        return;

    // The peer position is a canvas x; the row draws the mark where that column crosses it.
    int left = 0, top = 0;
    KgetCanvasPosition (left, top);
    const int position = point->KgetMarkerPosition();
    // A position below 1 means that nothing is pending.
    if (position >= 1)
    {
        if (marker == nullptr)
        {
            marker = std::make_unique<juce::DrawablePath>();
            marker->setFill (juce::Colour (KGUISystemDanteConnectionDetailLink::kLinkColour).withAlpha (0.4f));
            marker->setStrokeFill (juce::Colours::grey);
            marker->setStrokeThickness (1.0f);
            // Lets presses on the mark fall through to the row beneath it.
            marker->setInterceptsMouseClicks (false, false);
            addAndMakeVisible (*marker);
        }
        // Converts the canvas x into the row's own coordinates: a column at 340 and a row starting
        // at 100 put the mark at 240. The path is set again at every refresh, so the mark follows
        // a changed position.
        marker->setPath (square ((float) (position - left), 0.0f));
    }
    else if (marker != nullptr)
    {
        // The request has ended, by failure or by a new link, so the mark is taken off and
        // destroyed.
        removeChildComponent (marker.get());
        marker.reset();
    }
}

bool KGUISystemDanteConnectionDetailIO::KisLinkableWith (const KPointIdentity& other)
{
    // A receive point takes one source. Its text lists the numbers added by KIOTextNumberAppended,
    // so a non-empty text means it is taken; transmit points are not limited this way.
    if (KgetBehaviour() == kReceive && text.isNotEmpty())
        return false;
    return KGUISystemIO::KisLinkableWith (other);
}

// Reached by a drop and by a press on the grid. The source may be of either direction, so the two
// views are first sorted into receiver and transmitter.
void KGUISystemDanteConnectionDetailIO::KhandleDropItem (KGUIIO* source)
{
    auto* sourceView = dynamic_cast<KGUISystemDanteConnectionDetailIO*> (source);
    auto* own = KgetDetailPoint();
    if (own == nullptr || sourceView == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGUISystemDanteConnectionDetailIO::KhandleDropItem: Invalid IO point");
        return;
    }

    KGUISystemDanteConnectionDetailIO* receiveView = nullptr;
    KGUISystemDanteConnectionDetailIO* transmitView = nullptr;
    // The direction of this point alone decides the roles here; whether the other end fits is
    // tested further down. A point that is neither receive nor transmit ends the call without a
    // log entry.
    if (own->KgetBehaviour() == kTransmit)
    {
        receiveView = sourceView;
        transmitView = this;
    }
    else if (own->KgetBehaviour() == kReceive)
    {
        receiveView = this;
        transmitView = sourceView;
    }
    else
        return;

    auto* receivePoint = receiveView->KgetDetailPoint();
    auto* transmitPoint = transmitView->KgetDetailPoint();
    auto* receiver = KDantePatching::KgetOwningDevice (receivePoint);
    auto* transmitter = KDantePatching::KgetOwningDevice (transmitPoint);
    // The behaviour tests catch two points of the same direction, such as a receive point dropped
    // on another receive point.
    if (receivePoint == nullptr || transmitPoint == nullptr || receiver == nullptr || transmitter == nullptr
        || receivePoint->KgetBehaviour() != kReceive || transmitPoint->KgetBehaviour() != kTransmit)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGUISystemDanteConnectionDetailIO::KhandleDropItem: Error obtaining IO information. Dante Config Abort!");
        return;
    }

    int left = 0, top = 0;
    // The transmit column's canvas x becomes the mark position that the receive row draws from in
    // KobtainDataFromModel.
    transmitView->KgetCanvasPosition (left, top);
    // The outcome is not needed here, since KrequestPatch has already logged, warned and cleared
    // the mark where necessary.
    KDantePatching::KrequestPatch (*receivePoint, *transmitPoint, left,
                                   KDantePatching::KdescribeTransmitter (*transmitter, transmitPoint->KgetPointInfo().number),
                                   KDantePatching::KdescribeReceiver (*receiver));
}

//==============================================================================
KGUISystemDanteConnectionDetailIO* KGUISystemDanteConnectionDetailIO::KfindCrossingAt (juce::Point<int> canvasPosition) const
{
    auto* owner = dynamic_cast<KGUIConnectivityComponent*> (KgetParent());
    auto* point = KgetDetailPoint();
    if (owner == nullptr || point == nullptr)
        return nullptr;

    // The point views of the other direction, by where they lie in the owner.
    const auto local = canvasPosition - owner->getPosition();
    const bool receive = point->KgetBehaviour() == kReceive;
    const int count = receive ? owner->KgetNumOutputPointViews() : owner->KgetNumInputPointViews();
    for (int i = 0; i < count; ++i)
    {
        // A receive point looks among the outputs and a transmit point among the inputs. The first
        // view whose bounds contain the position wins; a position between views gives null.
        auto* view = dynamic_cast<KGUISystemDanteConnectionDetailIO*> (receive ? owner->KgetOutputPointView (i) : owner->KgetInputPointView (i));
        if (view != nullptr && view->getBounds().contains (local))
            return view;
    }
    return nullptr;
}

void KGUISystemDanteConnectionDetailIO::ksetHighlight (KGUISystemDanteConnectionDetailIO* point, bool on)
{
    // The flag goes to the model point, from which paint reads it in the layouts other than the
    // grid.
    if (point != nullptr)
        if (auto* model = point->KgetDetailPoint())
            model->KsetHighlighted (on);
}

// Moves the crossing highlight from the last hovered point to a new one, or just removes it when
// given null.
void KGUISystemDanteConnectionDetailIO::khover (KGUISystemDanteConnectionDetailIO* point)
{
    // Null if the hovered view has been deleted since, in which case there is nothing to switch
    // off.
    auto* old = hoveredPoint.getComponent();
    // Most moves stay within one cell, so this saves needless repaints.
    if (point == old)
        return;
    ksetHighlight (old, false);
    hoveredPoint = point;
    ksetHighlight (point, true);
    if (old != nullptr)
        old->repaint();
    if (point != nullptr)
        point->repaint();
}

void KGUISystemDanteConnectionDetailIO::mouseEnter (const juce::MouseEvent& event)
{
    if (orientation != KDantePatching::kLayoutGrid)
        return;
    // The point under the mouse is lit here for the whole stay, while khover tracks the changing
    // point that crosses it.
    ksetHighlight (this, true);
    int left = 0, top = 0;
    KgetCanvasPosition (left, top);
    // The event position is relative to this view, so the view's canvas position is added before
    // the search.
    khover (KfindCrossingAt (juce::Point<int> (left, top) + event.getPosition()));
    // Registered only while the mouse is inside; mouseExit and the destructor undo it.
    KMouseMoveEventFilter::KgetInstance()->KaddListener (this);
    repaint();
}

void KGUISystemDanteConnectionDetailIO::mouseMove (const juce::MouseEvent& event)
{
    if (orientation != KDantePatching::kLayoutGrid)
        return;
    int left = 0, top = 0;
    KgetCanvasPosition (left, top);
    // The crossing is not searched here. The move goes through the filter as a canvas position and
    // comes back to KmouseFilterEventCallback.
    KMouseMoveEventFilter::KgetInstance()->KpostMouseMove (KDantePatching::kFilterKindGridHover, left + event.x, top + event.y, 0, 0);
}

void KGUISystemDanteConnectionDetailIO::KmouseFilterEventCallback (int kind, int a, int b, int, int)
{
    // The kind separates this hover from other events sent through the shared filter, and the
    // layout is tested again because the callback comes by way of the filter.
    if (kind != KDantePatching::kFilterKindGridHover || orientation != KDantePatching::kLayoutGrid)
        return;
    khover (KfindCrossingAt ({ a, b }));
}

void KGUISystemDanteConnectionDetailIO::mouseExit (const juce::MouseEvent&)
{
    if (orientation != KDantePatching::kLayoutGrid)
        return;
    if (auto* filter = KMouseMoveEventFilter::KgetInstanceWithoutCreating())
    {
        // A pending move has to be dropped before the highlights are cleared, or it could light a
        // crossing after the mouse has left.
        filter->KcancelMouseMove();
        filter->KremoveListener (this);
    }
    ksetHighlight (this, false);
    khover (nullptr);
    repaint();
}

void KGUISystemDanteConnectionDetailIO::mouseDown (const juce::MouseEvent& event)
{
    // In the grid a press patches straight away and does not reach the base; the other layouts
    // keep the base's press handling.
    if (orientation != KDantePatching::kLayoutGrid)
    {
        KGUISystemIO::mouseDown (event);
        return;
    }
    int left = 0, top = 0;
    KgetCanvasPosition (left, top);
    // The crossing is passed as the source although nothing was dragged. KhandleDropItem sorts out
    // the directions, so a press received by a row or by a column gives the same request.
    if (auto* crossing = KfindCrossingAt (juce::Point<int> (left, top) + event.getPosition()))
        KhandleDropItem (crossing);
}

void KGUISystemDanteConnectionDetailIO::mouseDrag (const juce::MouseEvent& event)
{
    // Grid points patch by pressing, so they neither start drags nor, below, accept them.
    if (orientation != KDantePatching::kLayoutGrid)
        KGUISystemIO::mouseDrag (event);
}

bool KGUISystemDanteConnectionDetailIO::isInterestedInDragSource (const SourceDetails& details)
{
    return orientation != KDantePatching::kLayoutGrid && KGUISystemIO::isInterestedInDragSource (details);
}

juce::String KGUISystemDanteConnectionDetailIO::getTooltip()
{
    // The tooltip is the list of numbers, one per line; other layouts give an empty string, which
    // shows no tooltip.
    return orientation == KDantePatching::kLayoutColumn ? text : juce::String();
}

void KGUISystemDanteConnectionDetailIO::paint (juce::Graphics& g)
{
    auto* point = KgetDetailPoint();
    if (point == nullptr)
    {
        KGUISystemIO::paint (g);
        return;
    }

    // A grid point is just a translucent strip. Highlight, selection and link state do not change
    // it; the marks and links drawn over it carry that information.
    if (orientation == KDantePatching::kLayoutGrid)
    {
        g.setColour (juce::Colour (kGridColour).withAlpha (0.4f));
        g.fillAll();
        return;
    }

    // The first state that applies wins: drop target, highlight, selection, link, idle. Drop
    // target and selection share a colour.
    juce::Colour colour = juce::Colour (kIdleColour).withAlpha (0.4f);
    if (KhasDropHighlight())
        colour = juce::Colour (kDragOverColour);
    else if (point->KisHighlighted())
        colour = juce::Colour (kHighlightColour);
    else if (selected)
        colour = juce::Colour (kDragOverColour);
    else if (point->KisConnected())
        colour = juce::Colour (kLinkedColour);

    // Any other behaviour, or a shape not yet created, falls back to the port look of the base.
    const auto* shape = point->KgetBehaviour() == kReceive ? gPathDanteLeft.get()
                      : point->KgetBehaviour() == kTransmit ? gPathDanteDown.get() : nullptr;
    if (shape == nullptr)
    {
        KGUISystemIO::paint (g);
        return;
    }
    g.setColour (colour);
    g.fillPath (*shape);

    if (text.isNotEmpty())
    {
        g.setColour (juce::Colour (kTextColour));
        if (point->KgetBehaviour() == kReceive)
        {
            const float w = (float) getWidth(), h = (float) getHeight();
            // The arrow runs from the right edge to a third of the width. At 60 by 12 it goes from
            // (60, 6) to (20, 6), with a head 6 wide and 20 long.
            g.drawArrow ({ w, h / 2.0f, w / 3.0f, h / 2.0f }, 1.0f, h / 2.0f, w / 3.0f);
        }
    }
}

//==============================================================================
void KGUISystemDanteConnectionDetailIO::KIONewInputAndOutputSourceLinkCreatedHandler (KComponent* link, juce::uint16 a, int b,
                                                                                      juce::uint16 c, int d)
{
    // Only the grid layout passes link events on to the base; this and the next three handlers do
    // nothing in the others.
    if (orientation == KDantePatching::kLayoutGrid)
        KGUISystemIO::KIONewInputAndOutputSourceLinkCreatedHandler (link, a, b, c, d);
}

void KGUISystemDanteConnectionDetailIO::KIONewOutputSourceLinkCreatedHandler (KComponent* link, juce::uint16 a, int b, juce::uint16 c, int d)
{
    if (orientation == KDantePatching::kLayoutGrid)
        KGUISystemIO::KIONewOutputSourceLinkCreatedHandler (link, a, b, c, d);
}

void KGUISystemDanteConnectionDetailIO::KIOInputAndOutputSourceLinkDeletedHandler (KComponent* link)
{
    if (orientation == KDantePatching::kLayoutGrid)
        KGUISystemIO::KIOInputAndOutputSourceLinkDeletedHandler (link);
}

void KGUISystemDanteConnectionDetailIO::KIOOutputSourceLinkDeletedHandler (KComponent* link)
{
    if (orientation == KDantePatching::kLayoutGrid)
        KGUISystemIO::KIOOutputSourceLinkDeletedHandler (link);
}

void KGUISystemDanteConnectionDetailIO::KIOTextCleared()
{
    // Emptying the text also makes a receive point linkable again and removes its arrow and
    // tooltip.
    text.clear();
    repaint();
}

void KGUISystemDanteConnectionDetailIO::KIOTextNumberAppended (int number)
{
    // The line break goes between numbers only: 3 and then 7 give "3", a new line and "7".
    text << (text.isEmpty() ? "" : "\n") << juce::String (number);
    repaint();
}

//==============================================================================
KGUISystemDanteConnectionDetailLink::KGUISystemDanteConnectionDetailLink (KComponent* model) : KGUISystemLink (model) {}

KSystemDanteConnectionDetailLink* KGUISystemDanteConnectionDetailLink::KgetDetailLink() const
{
    return dynamic_cast<KSystemDanteConnectionDetailLink*> (dataModel);
}

void KGUISystemDanteConnectionDetailLink::kapplyFill()
{
    auto* link = KgetDetailLink();
    // A requested removal shows as a translucent fill until the link goes or the flag is withdrawn
    // and the fill is applied again.
    const bool removal = link != nullptr && link->KisRemovalRequested();
    setFill (removal ? juce::Colour (kRemovalColour).withAlpha (0.4f) : juce::Colour (kLinkColour));
}

void KGUISystemDanteConnectionDetailLink::KobjectInitialize()
{
    KGUISystemLink::KobjectInitialize();
    kapplyFill();
    setStrokeThickness (1.0f);
    // The square itself takes the mouse, its children do not.
    setInterceptsMouseClicks (true, false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void KGUISystemDanteConnectionDetailLink::KobtainDataFromModel()
{
    kapplyFill();
    // Calls KGUILink directly and so passes over KGUISystemLink: no label text is read and
    // cableColour keeps its default. The fill is applied above so that a removal flag shows after
    // a refresh.
    KGUILink::KobtainDataFromModel();
}

void KGUISystemDanteConnectionDetailLink::KsetSelected (bool selectedNow)
{
    const bool was = selected;
    // Passes over KGUISystemLink here too, whose wire colours are meant for a drawn cable and not
    // for a filled square.
    KGUILink::KsetSelected (selectedNow);
    if (was == selected)
        return;
    setStrokeFill (selected ? juce::Colour (kSelectedColour) : cableColour);
    setStrokeThickness (selected ? 4.0f : 1.0f);
    if (selected)
        setFill (juce::Colour (kSelectedColour));
    else
        kapplyFill();
}

bool KGUISystemDanteConnectionDetailLink::KreConnectGUILinks()
{
    // If the base cannot connect both ends, the pending mark stays on the receive point.
    if (! KGUILink::KreConnectGUILinks())
        return false;
    auto* link = KgetLinkModel();
    auto* destination = KgetDestinationView();
    if (link != nullptr && destination != nullptr)
        if (auto* view = destination->KgetInputPointView (link->KgetDestinationIndex()))
            if (auto* point = dynamic_cast<KSystemDanteConnectionDetailIO*> (view->KgetIOModel()))
                point->KclearMarkerPosition();
    return true;
}

// Replaces the cable path with a square in the cell where the two points cross. The base versions
// are not called, so no route is built and no label is placed. If an end cannot be found, the
// previous path stays.
void KGUISystemDanteConnectionDetailLink::KupdatePathPosition()
{
    auto* link = KgetLinkModel();
    auto* source = KgetSourceView();
    auto* destination = KgetDestinationView();
    if (link == nullptr || source == nullptr || destination == nullptr)
        return;

    auto* sourcePoint = source->KgetOutputPointView (link->KgetSourceIndex());
    if (sourcePoint == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KgetOutputPointContainerStartPosition: Error getting Output Point index:"
                                                  + juce::String (link->KgetSourceIndex()));
        return;
    }
    auto* destinationPoint = destination->KgetInputPointView (link->KgetDestinationIndex());
    if (destinationPoint == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIConnectivityComponent::KgetInputPointContainerStartPosition: Error getting input Point index:"
                                                  + juce::String (link->KgetDestinationIndex()));
        return;
    }

    // The column comes from the transmit end and the row from the receive end. A source at x 100
    // with its point at 240, and a destination at y 50 with its point at 24, put the square at
    // (340, 74).
    const int x = source->getX() + sourcePoint->KgetPointLeft();
    const int y = destination->getY() + destinationPoint->KgetPointTop();
    setPath (square ((float) x, (float) y));
    setStrokeThickness (4.0f);
}

// Lights or clears the points at both ends of the link, so that hovering over a square shows which
// channels it joins.
void KGUISystemDanteConnectionDetailLink::ksetEndHighlights (bool on)
{
    auto* link = KgetLinkModel();
    if (link == nullptr)
        return;
    if (auto* point = dynamic_cast<KSystemDanteConnectionDetailIO*> (link->KgetDestinationIOPoint()))
        point->KsetHighlighted (on);
    if (auto* point = dynamic_cast<KSystemDanteConnectionDetailIO*> (link->KgetLinkedIOPoint()))
        point->KsetHighlighted (on);
}

void KGUISystemDanteConnectionDetailLink::mouseEnter (const juce::MouseEvent&) { ksetEndHighlights (true); }
void KGUISystemDanteConnectionDetailLink::mouseExit (const juce::MouseEvent&) { ksetEndHighlights (false); }
// Press and drag are kept from the base, so a square cannot be selected or dragged with the mouse;
// its action comes on release.
void KGUISystemDanteConnectionDetailLink::mouseDown (const juce::MouseEvent&) {}
void KGUISystemDanteConnectionDetailLink::mouseDrag (const juce::MouseEvent&) {}
// The whole rectangle of the view reacts to the mouse, whatever the path covers.
bool KGUISystemDanteConnectionDetailLink::hitTest (int, int) { return true; }

void KGUISystemDanteConnectionDetailLink::mouseUp (const juce::MouseEvent& event)
{
    // On release the modifiers still name the button that was let go, so other buttons are ignored
    // here.
    if (! event.mods.isLeftButtonDown())
        return;

    auto* link = KgetDetailLink();
    auto* point = link != nullptr ? dynamic_cast<KSystemDanteConnectionDetailIO*> (link->KgetDestinationIOPoint()) : nullptr;
    // A missing link or point yields a null device, so the one test below covers all three and
    // link can be used after it.
    auto* device = KDantePatching::KgetOwningDevice (point);
    if (device == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGUISystemDanteConnectionDetailLink::mouseUp: Cannot obtain dante information to remove link. Abort!");
        return;
    }
    // The request goes to the device of the receive end, as it does for patching. If it is
    // accepted, the link is flagged and changes its look when the fill is next applied.
    KDantePatching::KrequestRemoval (*link, KDantePatching::KgetRequestTarget (*device), link->KgetDestinationIndex());
}
