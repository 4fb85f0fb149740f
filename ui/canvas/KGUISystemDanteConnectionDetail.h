#pragma once

#include "ui/canvas/KGUISystemComponents.h"
#include "ui/widgets/KMouseMoveEventFilter.h"

#include <memory>

class KBaseDevice;
class KDanteConnectionDetailDevice;
class KPhysicalDevice;
class KSystemDanteConnectionDetailIO;
class KSystemDanteConnectionDetailLink;

/** The patching rules of the Dante view, apart from the views so that they can be checked on
    their own. A patch is a request to the receiving discovered device; the pending mark (the
    receive point's marker position) stays only while a request is really out. */
namespace KDantePatching
{
    /** What a patch needs to know of one device. */
    struct KDeviceSide
    {
        juce::int64 sampleRate = 0;         // 0 when the device reports none
        juce::String danteName;             // the transmitting device's Dante name
        juce::String transmitChannelName;   // the transmit channel's name (never its label)
        KPhysicalDevice* requestTarget = nullptr; // the receiving side's Dante device, or null
    };

    enum class KOutcome
    {
        rateMismatch, // both rates known and different: warned, nothing asked
        requested,    // the device took the request
        refused,      // the device had nothing to send it with
        notAsked      // no Dante device to ask
    };

    /** True when both rates are known (non-zero) and differ. */
    bool KisRateMismatch (juce::int64 transmitRate, juce::int64 receiveRate) noexcept;

    /** Marks the receive point pending at the transmit point's position, checks the rates
        (a mismatch is logged, warned with message 220 and clears both marks) and asks the
        receiving device to subscribe the receive channel. Whenever no request went out the
        pending mark is cleared again; a refusal is logged at level 2. */
    KOutcome KrequestPatch (KSystemDanteConnectionDetailIO& receivePoint, KSystemDanteConnectionDetailIO& transmitPoint,
                            int transmitPosition, const KDeviceSide& transmit, const KDeviceSide& receive);

    /** Asks the receiving device to drop the subscription of the receive channel; the link is
        marked removal-requested only when the request went out (a refusal is logged at level
        2 and the link keeps its colour). */
    KOutcome KrequestRemoval (KSystemDanteConnectionDetailLink& link, KPhysicalDevice* requestTarget, int receiveChannel);

    /** The connection-detail device that owns the point (through its cards); null for none. */
    KDanteConnectionDetailDevice* KgetOwningDevice (KBaseObject* point);

    /** The device's mapped discovered device when that has a Dante side; else null. */
    KPhysicalDevice* KgetRequestTarget (KBaseDevice& device);

    /** The side of a patch as the device reports it. */
    KDeviceSide KdescribeTransmitter (KBaseDevice& device, int transmitChannel);
    KDeviceSide KdescribeReceiver (KBaseDevice& device);

    /** The two point layouts of the headers and the connection grid. */
    inline constexpr int kLayoutRow = 1;
    inline constexpr int kLayoutColumn = 2;
    inline constexpr int kLayoutGrid = 3;

    /** The mouse-move filter's kind for a pointer over the grid (canvas x, y). */
    inline constexpr int kFilterKindGridHover = 4;

    inline constexpr int kMessageRateMismatch = 220;
}

/** The port view of a Dante receive or transmit channel: a point in a header row (transmit),
    a header column (receive) or the connection grid. Dropping a transmit point on a receive
    point (or the reverse), or clicking a crossing of the grid, asks for a subscription; the
    grid highlights the crossing under the pointer through the mouse-move filter. Links are
    made and removed by the model; the grid shows them. Message thread only. */
class KGUISystemDanteConnectionDetailIO : public KGUISystemIO,
                                          public KMouseFilterEventListener,
                                          public juce::TooltipClient
{
public:
    explicit KGUISystemDanteConnectionDetailIO (KComponent* model);
    ~KGUISystemDanteConnectionDetailIO() override;

    void KobtainDataFromModel() override;
    /** A receive point with a link, or with a text, takes no new link end. */
    bool KisLinkableWith (const KPointIdentity& other) override;
    void KhandleDropItem (KGUIIO* source) override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    juce::String getTooltip() override;

    /** Link views only in the grid; the other layouts show no links. */
    void KIONewInputAndOutputSourceLinkCreatedHandler (KComponent* link, juce::uint16, int, juce::uint16, int) override;
    void KIONewOutputSourceLinkCreatedHandler (KComponent* link, juce::uint16, int, juce::uint16, int) override;
    void KIOInputAndOutputSourceLinkDeletedHandler (KComponent* link) override;
    void KIOOutputSourceLinkDeletedHandler (KComponent* link) override;
    void KIOTextCleared() override;
    void KIOTextNumberAppended (int number) override;

    void KmouseFilterEventCallback (int kind, int a, int b, int c, int d) override;

    int KgetLayout() const noexcept { return orientation; }
    const juce::String& KgetText() const noexcept { return text; }
    KGUISystemDanteConnectionDetailIO* KgetHoveredPoint() const noexcept { return hoveredPoint.getComponent(); }
    const juce::DrawablePath* KgetMarker() const noexcept { return marker.get(); }
    KSystemDanteConnectionDetailIO* KgetDetailPoint() const;

    /** The port view of the other direction under a canvas position, in this view's owner. */
    KGUISystemDanteConnectionDetailIO* KfindCrossingAt (juce::Point<int> canvasPosition) const;

    static constexpr juce::uint32 kGridColour = 0xFF84A0E8;
    static constexpr juce::uint32 kDragOverColour = 0xFF1187D4;
    static constexpr juce::uint32 kHighlightColour = 0xFFFF0000;
    static constexpr juce::uint32 kLinkedColour = 0xFF4AB436;
    static constexpr juce::uint32 kIdleColour = 0xFFFFC0CB;
    static constexpr juce::uint32 kTextColour = 0xFFD3D3D3;

private:
    void khover (KGUISystemDanteConnectionDetailIO* point);
    static void ksetHighlight (KGUISystemDanteConnectionDetailIO* point, bool on);

    juce::String text;
    juce::Component::SafePointer<KGUISystemDanteConnectionDetailIO> hoveredPoint;
    std::unique_ptr<juce::DrawablePath> marker;

    JUCE_DECLARE_NON_COPYABLE (KGUISystemDanteConnectionDetailIO)
};

/** A Dante subscription on the grid: a square at the crossing of the transmit channel's column
    and the receive channel's row, green, or faded red once its removal was asked for. A left
    click asks the receiving device to remove it. Message thread only. */
class KGUISystemDanteConnectionDetailLink : public KGUISystemLink
{
public:
    explicit KGUISystemDanteConnectionDetailLink (KComponent* model);

    void KobjectInitialize() override;
    void KobtainDataFromModel() override;
    void KsetSelected (bool selected) override;
    bool KreConnectGUILinks() override;
    void KupdatePathPosition() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;

    KSystemDanteConnectionDetailLink* KgetDetailLink() const;

    static constexpr juce::uint32 kLinkColour = 0xFF00FF00;
    static constexpr juce::uint32 kRemovalColour = 0xFFFF0000;
    static constexpr juce::uint32 kSelectedColour = 0xFFFFA500;

private:
    void kapplyFill();
    void ksetEndHighlights (bool on);

    JUCE_DECLARE_NON_COPYABLE (KGUISystemDanteConnectionDetailLink)
};
