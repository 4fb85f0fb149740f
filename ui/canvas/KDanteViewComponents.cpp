/*
 * Draws and arranges the parts of the Dante connection display: an overview card per device, the
 * grid block of crossings between two devices, and the transmitter and receiver headers with their
 * channel names. All of them read a KDanteConnectionDetailDevice through KgetDetailDevice and
 * treat a missing one as nothing to show. Channel names and counts are used only while the device
 * is mapped to a physical one. Overview cards can also be dragged onto each other; the drop
 * renumbers the display order of all cards through KreorderCards. The helpers in KDanteView hold
 * the arithmetic and need no component.
 */
#include "ui/canvas/KDanteViewComponents.h"

#include "devices/KDanteConnectionDetailDevice.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/canvas/KGUISystemDanteConnectionDetail.h"

#include <algorithm>

//==============================================================================
namespace KDanteView
{
    // Moves one card before or after the card with number targetOrder and returns dense numbers in
    // the same index order as the input. With orders {0, 1, 2, 3}, dragged 0, target 2 and after
    // set, place is 3: the last card moves up to 4 and the dragged one takes 3, giving {3, 1, 2,
    // 4}, which is renumbered to {2, 0, 1, 3}. If dragged is -1, no card is moved and the cards
    // keep their relative order. The input numbers must not be negative, since the renumbering
    // relies on them.
    std::vector<int> KreorderCards (const std::vector<int>& orders, int dragged, int targetOrder, bool after)
    {
        auto result = orders;
        const int place = targetOrder + (after ? 1 : 0);
        for (int i = 0; i < (int) result.size(); ++i)
            if (i != dragged && result[(size_t) i] >= place)
                ++result[(size_t) i];
        if (dragged >= 0 && dragged < (int) result.size())
            result[(size_t) dragged] = place;

        // Raise every number past the count, then hand out 0 to m - 1 smallest first, so that
        // the numbers are dense whatever they were before.
        const int m = (int) result.size();
        for (auto& order : result)
            order += m;
        for (int k = 0; k < m; ++k)
        {
            int smallest = -1;
            // A value of m or more marks a card that has no new number yet, as the numbers handed
            // out are all below m. The strict comparison lets the lower index win when two cards
            // have equal numbers.
            for (int i = 0; i < m; ++i)
                if (result[(size_t) i] >= m && (smallest < 0 || result[(size_t) i] < result[(size_t) smallest]))
                    smallest = i;
            if (smallest < 0)
                break;
            result[(size_t) smallest] = k;
        }
        return result;
    }

    int KgetInterfaceColumnWidth (int cardWidth, int interfaceCount) noexcept
    {
        // The columns start at 68 in the card's paint, so subtracting 71 leaves 3 pixels at the
        // right edge. A 200 pixel wide card with two interfaces gives (200 - 71) / 2 = 64 each.
        // The divisor is at least 1, so a device without interfaces does not divide by zero.
        return (cardWidth - 71) / std::max (1, interfaceCount);
    }

    KClockLine KgetClockLine (const std::vector<int>& interfaceClockStates, int clockStatus, const juce::String& clockStatusName)
    {
        // One synchronised interface is enough for the green SYNC text. Without one, the device's
        // own status name is shown, and it is green only when the status is locked.
        const bool sync = std::find (interfaceClockStates.begin(), interfaceClockStates.end(), kClockStateSync) != interfaceClockStates.end();
        if (sync)
            return { "SYNC", true };
        return { clockStatusName, clockStatus == kClockStatusLocked };
    }

    juce::Rectangle<int> KgetBlockingLabelBounds (int transmitCount, int receiveCount) noexcept
    {
        // One channel takes 13 pixels, the row height also used by the header lists, so the two
        // must change together. Eight transmit and four receive channels give a label of 104 by
        // 52; a count of 0 leaves it empty.
        return { 10, 10, 13 * std::max (0, transmitCount), 13 * std::max (0, receiveCount) };
    }
}

//==============================================================================
namespace
{
    // The overview card keeps the device component's sizes and shows no points; the detail
    // block lays its receive rows and transmit columns over the whole grid; the transmitter
    // header puts its points in a row along the bottom, the receiver header in a column at
    // the right.
    constexpr KDanteView::KGeometry kDetailGeometry { 50, 50, 300, 400, 5, 5, 10, 10, KDantePatching::kLayoutGrid };
    constexpr KDanteView::KGeometry kTransmitterGeometry { 50, 50, 600, 600, 0, 2, 10, 3, KDantePatching::kLayoutRow };
    constexpr KDanteView::KGeometry kReceiverGeometry { 50, 50, 600, 600, 4, 0, 3, 10, KDantePatching::kLayoutColumn };

    // Once made, the detail block grows with the grid of the devices shown.
    constexpr int kDetailUnlimitedSize = 99999999;

    constexpr int kTransmitterNameStyle = 1;
    constexpr int kReceiverNameStyle = 2;

    constexpr int kTextCannotConnectToSelf = 183; // "Cannot connect to same device."
}

// Sets the current and the base minimum alike, so that both start from the same size.
void KDanteConnectionDetailDeviceGUIComponent::kapplyGeometry (const KDanteView::KGeometry& geometry)
{
    baseMinimumWidth = minimumWidth = geometry.baseWidth;
    baseMinimumHeight = minimumHeight = geometry.baseHeight;
    maximumWidth = geometry.maximumWidth;
    maximumHeight = geometry.maximumHeight;
    KsetInputSide (geometry.inputSide);
    KsetOutputSide (geometry.outputSide);
    KsetPointContainerStartPosition (geometry.leftInset, geometry.topInset);
    KsetPointOrientation (geometry.pointLayout);
}

void KDanteConnectionDetailDeviceGUIComponent::KobjectInitialize()
{
    // The base initialises first so that the two settings below have the last word over anything
    // it sets.
    KDanteDeviceGUIComponent::KobjectInitialize();
    KsetShowMapping (false);
    // The display that holds the Dante view places its components itself.
    positionFromModel = false;
}

KDanteConnectionDetailDevice* KDanteConnectionDetailDeviceGUIComponent::KgetDetailDevice() const
{
    // Null when there is no model or when it is of another class, so each caller has to test the
    // result.
    return dynamic_cast<KDanteConnectionDetailDevice*> (dataModel);
}

void KDanteConnectionDetailDeviceGUIComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The data is fetched before the repaint and before the listeners are told, so that both work
    // from the new state.
    KobtainDataFromModel();
    repaint();
    kcallListeners ([] (KGUIComponentListener& l) { l.KguiRepaintRequestHandler(); });
}

//==============================================================================
namespace
{
    KDVDanteOverviewGUIComponent::KSetupOpener& overviewSetupOpener()
    {
        // One opener shared by all overview cards, made on first use and empty until
        // KsetSetupOpener supplies it.
        static KDVDanteOverviewGUIComponent::KSetupOpener opener;
        return opener;
    }
}

KDVDanteOverviewGUIComponent::KDVDanteOverviewGUIComponent (KComponent* model) : KDanteConnectionDetailDeviceGUIComponent (model)
{
    // The card shows the device's state, not its channels.
    KsetInputSide (0);
    KsetOutputSide (0);
    // The card joins the device's detail listeners here and leaves them in the destructor; the two
    // calls must stay paired, or the device would go on calling a deleted card.
    if (auto* device = KgetDetailDevice())
        device->KaddDanteDetailListener (this);
}

KDVDanteOverviewGUIComponent::~KDVDanteOverviewGUIComponent()
{
    if (auto* device = KgetDetailDevice())
        device->KremoveDanteDetailListener (this);
}

void KDVDanteOverviewGUIComponent::KsetSetupOpener (KSetupOpener opener)
{
    overviewSetupOpener() = std::move (opener);
}

void KDVDanteOverviewGUIComponent::KobjectInitialize()
{
    KDanteConnectionDetailDeviceGUIComponent::KobjectInitialize();
    KsetBackgroundColour (juce::Colour (kCardColour), false, {});
}

bool KDVDanteOverviewGUIComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    // The base entries are not added, so the setup entry is the card's whole menu;
    // KperformPopupAction likewise ignores other IDs instead of passing them on.
    menu.addItem (kPopupDanteSetup, KUtility::KgetLocalizedText (185), true);
    return true;
}

void KDVDanteOverviewGUIComponent::KperformPopupAction (int actionID)
{
    auto* device = KgetDetailDevice();
    if (actionID != kPopupDanteSetup || device == nullptr)
        return;
    if (auto& opener = overviewSetupOpener())
        opener (*device);
    else
        KUtility::KwriteLog (K_LOG_WARNING, "KDVDanteOverviewGUIComponent->KperformPopupAction: no Dante device setup dialog");
}

void KDVDanteOverviewGUIComponent::KdanteDetailModifiedHandler()
{
    // A repaint is enough, because paint asks the device for its values afresh each time and keeps
    // none of them.
    repaint();
}

void KDVDanteOverviewGUIComponent::KsetMarker (bool marker)
{
    markerFlag = marker;
    repaint();
}

void KDVDanteOverviewGUIComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // y is the running top of the next section: 2 below the border, then 34 below the name plate.
    // The interface rows and the clock line are placed relative to it.
    int y = 0;

    g.setColour (juce::Colour (kCardColour));
    g.fillRoundedRectangle (0.0f, (float) y, (float) w, (float) (h - y), 5.0f);
    if (! borderColour.isTransparent())
    {
        g.setColour (borderColour);
        g.drawRoundedRectangle (1.0f, 1.0f, (float) w - 1.0f, (float) h - 1.0f, 5.0f, 1.0f);
    }
    y += 2;

    auto* device = KgetDetailDevice();
    // Without a device, only the card and its border are drawn.
    if (device == nullptr)
        return;

    g.setColour (juce::Colour (0xFF404040));
    g.fillRoundedRectangle (3.0f, (float) y, (float) (w - 6), 30.0f, 5.0f);
    g.setColour (juce::Colour (0xFF808080));
    g.drawRoundedRectangle (3.0f, (float) y, (float) (w - 6), 30.0f, 5.0f, 1.0f);
    g.setColour (juce::Colours::white);
    g.setFont (12.0f);
    g.drawFittedText (device->KgetDanteDeviceName(), 3, y + 2, w - 6, 30, juce::Justification::centredTop, 2);
    y += 32;

    g.setColour (juce::Colour (0xFFD3D3D3));
    g.setFont (15.0f);
    g.drawText (KUtility::KgetLocalizedText (171), 3, y + 15, 60, 15, juce::Justification::centredRight);
    g.drawText (KUtility::KgetLocalizedText (22), 3, y + 30, 60, 15, juce::Justification::centredRight);
    g.drawText (KUtility::KgetLocalizedText (350), 3, y + 45, 60, 15, juce::Justification::centredRight);

    // An unmapped device counts as having no interfaces, so the loop below draws no columns and
    // clockStates stays empty.
    const int n = device->KgetMappedPhysicalDevice() != nullptr ? device->KgetDanteInterfaceCount() : 0;
    const int column = KDanteView::KgetInterfaceColumnWidth (w, n);
    std::vector<int> clockStates;
    int x = 68;
    const int r = y - 2;
    for (int i = 0; i < n; ++i, x += column)
    {
        g.setColour (juce::Colour (0xFF808080));
        // The first interface gets one caption, and any further interface shares the other.
        g.drawText (KUtility::KgetLocalizedText (i == 0 ? 348 : 349), x, r, column, 15, juce::Justification::centredLeft);
        const bool online = device->KgetDanteInterfaceOnline (i);
        const auto& port = online ? gImageNetworkPortOn : gImageNetworkPortOff;
        g.drawImageAt (port, x, r + 17);
        g.setColour (juce::Colours::white);
        if (online)
            g.drawText (juce::String (device->KgetDanteInterfaceSpeed (i)) + "Mbps", x + 30, r + 17, column, 15, juce::Justification::centredLeft);
        g.drawText (device->KgetDanteDeviceIp (i), x, r + 32, column, 15, juce::Justification::centredLeft);
        g.drawText (device->KgetDanteDeviceClockStateName (i), x, r + 47, column, 15, juce::Justification::centredLeft);
        clockStates.push_back (device->KgetDanteDeviceClockState (i));
    }

    const int status = y + 60;
    // The states collected in the loop decide between SYNC and the device's status. When the
    // device is unmapped the status text is empty, leaving only the coloured dot.
    const auto clock = KDanteView::KgetClockLine (clockStates, device->KgetDanteClockStatus(),
                                                  device->KgetMappedPhysicalDevice() != nullptr ? device->KgetDanteStatusText() : juce::String());
    g.setColour (juce::Colours::white);
    g.drawText (clock.text, 83, status, 55, 15, juce::Justification::centredLeft);
    if (device->KisDantePreferredMaster())
    {
        g.drawImageAt (gImageReadyIcon, 138, status);
        g.drawText (KUtility::KgetLocalizedText (361), 143 + gImageReadyIcon.getWidth(), status, 100, 15, juce::Justification::centredLeft);
    }
    g.setColour (juce::Colour (clock.green ? 0xFF00FF00 : 0xFFFFFF00));
    g.fillRoundedRectangle (68.0f, (float) status + 2.0f, 12.0f, 12.0f, 5.0f);

    // Drawn after the content so that the selection frame lies on top of it.
    if (selected)
    {
        g.setColour (juce::Colour (0xFFFF0000));
        g.drawRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 5.0f, 4.0f);
    }
    // The marker path exists only between the creation and release of the canvas resources, hence
    // the test.
    if (gPathDanteOverviewMarker != nullptr)
    {
        g.setColour (juce::Colour (markerFlag ? 0xFF008000 : 0xFF000000));
        g.fillPath (*gPathDanteOverviewMarker);
    }
    // A red bar 10 pixels high shows where a dropped card would go: at the top for before, at the
    // bottom for after. On a card 120 pixels high the lower bar runs from 108 to 118.
    if (dropBefore || dropAfter)
    {
        g.setColour (juce::Colour (0xFFFF0000));
        g.fillRoundedRectangle (2.0f, dropBefore ? 2.0f : (float) h - 12.0f, (float) (w - 4), 10.0f, 5.0f);
    }
}

void KDVDanteOverviewGUIComponent::mouseDrag (const juce::MouseEvent& event)
{
    // JUCE calls this repeatedly while the mouse moves, so a drag that is already running must not
    // be started again.
    if (! event.mods.isLeftButtonDown() || isDragAndDropActive())
        return;
    const KDragAndDropData::Ptr data (new KDragAndDropData (KDragAndDropData::kDragKindDanteOverview, this));
    // The var keeps its own reference to the data, which therefore outlives the local pointer that
    // ends with this method.
    startDragging (juce::var (data.get()), this);
}

void KDVDanteOverviewGUIComponent::ksetDropFlags (bool before, bool after)
{
    dropBefore = before;
    dropAfter = after;
    repaint();
}

// Accepts other overview cards only, never this one. It does more than answer: on acceptance it
// already shows the bar for the half under the mouse. On a card 120 pixels high, y = 59 counts as
// before and y = 60 as after.
bool KDVDanteOverviewGUIComponent::isInterestedInDragSource (const SourceDetails& details)
{
    auto* data = KDragAndDropData::KfromDescription (details.description);
    if (data == nullptr || data->dragKind != KDragAndDropData::kDragKindDanteOverview || data->dragPayload == this)
        return false;
    const bool before = details.localPosition.y < getHeight() / 2;
    ksetDropFlags (before, ! before);
    return true;
}

void KDVDanteOverviewGUIComponent::itemDragMove (const SourceDetails& details)
{
    const bool before = details.localPosition.y < getHeight() / 2;
    // Repaints only when the mouse crosses the middle, not on each move.
    if (before != dropBefore)
        ksetDropFlags (before, ! before);
}

void KDVDanteOverviewGUIComponent::itemDragExit (const SourceDetails&)
{
    ksetDropFlags (false, false);
}

void KDVDanteOverviewGUIComponent::itemDropped (const SourceDetails& details)
{
    // Cleared ahead of the checks so that the bar disappears even when the drop is then ignored.
    // The side is therefore worked out again below from the drop position.
    ksetDropFlags (false, false);
    auto* data = KDragAndDropData::KfromDescription (details.description);
    auto* display = getParentComponent();
    if (data == nullptr || data->dragKind != KDragAndDropData::kDragKindDanteOverview || data->dragPayload == nullptr || display == nullptr)
        return;

    std::vector<KGUIComponent*> cards;
    std::vector<int> orders;
    int dragged = -1;
    // cards and orders grow together, so one index means the same card in both, and dragged is an
    // index into them. It stays -1 when the dragged card is not a child of this display. Children
    // without a model are left out because their order could not be read.
    for (auto* child : display->getChildren())
        if (auto* view = dynamic_cast<KGUIComponent*> (child); view != nullptr && view->KgetDataModel() != nullptr)
        {
            // The payload is first cast back to the card type that mouseDrag passed in and then to
            // juce::Component, so that two pointers of the same type are compared.
            if (child == static_cast<juce::Component*> (static_cast<KDVDanteOverviewGUIComponent*> (data->dragPayload)))
                dragged = (int) cards.size();
            cards.push_back (view);
            orders.push_back (view->KgetDataModel()->KgetDisplayOrder());
        }

    // This card's own order number is the target; the lower half of the card means after it.
    const auto renumbered = KDanteView::KreorderCards (orders, dragged, KgetDataModel() != nullptr ? KgetDataModel()->KgetDisplayOrder() : 0,
                                                       details.localPosition.y >= getHeight() / 2);
    for (size_t i = 0; i < cards.size(); ++i)
    {
        // The view and its model both carry the number and must agree. Listeners are told only
        // once every card has its new one.
        cards[i]->KsetDisplayOrder (renumbered[i]);
        cards[i]->KgetDataModel()->KsetDisplayOrder (renumbered[i]);
    }
    kcallListeners ([] (KGUIComponentListener& l) { l.KguiRepaintRequestHandler(); });
}

//==============================================================================
KDVDanteDetailGUIComponent::KDVDanteDetailGUIComponent (KComponent* model) : KDanteConnectionDetailDeviceGUIComponent (model)
{
    kapplyGeometry (kDetailGeometry);
    // Clicks on the block's own area pass through to what lies behind, while its child components
    // still receive theirs.
    setInterceptsMouseClicks (false, true);
}

void KDVDanteDetailGUIComponent::KobjectInitialize()
{
    KDanteConnectionDetailDeviceGUIComponent::KobjectInitialize();
    maximumWidth = maximumHeight = kDetailUnlimitedSize;

    // Made with the point views (the base has just made them), in front of them.
    if (blockingLabel == nullptr && KgetDetailDevice() != nullptr)
    {
        blockingLabel = std::make_unique<juce::Label> (juce::String(), KUtility::KgetLocalizedText (kTextCannotConnectToSelf));
        blockingLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0xFF555555));
        blockingLabel->setColour (juce::Label::textColourId, juce::Colour (0xFF808080));
        blockingLabel->setFont (10.0f);
        blockingLabel->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*blockingLabel);
    }
    kplaceBlockingLabel();
}

void KDVDanteDetailGUIComponent::KobtainDataFromModel()
{
    // The base goes first because it may rebuild the point views; placing the label afterwards
    // brings it back in front of them.
    KDanteConnectionDetailDeviceGUIComponent::KobtainDataFromModel();
    kplaceBlockingLabel();
}

void KDVDanteDetailGUIComponent::resized()
{
    KDanteConnectionDetailDeviceGUIComponent::resized();
    kplaceBlockingLabel();
}

void KDVDanteDetailGUIComponent::kplaceBlockingLabel()
{
    // Data updates and resizes can arrive before KobjectInitialize has made the label.
    if (blockingLabel == nullptr)
        return;
    // Over the device's own crossings, which cannot be connected; rebuilt point views stay
    // behind it.
    auto* device = KgetDetailDevice();
    const bool mapped = device != nullptr && device->KgetMappedPhysicalDevice() != nullptr;
    // An unmapped device passes 0 for both counts, which shrinks the label to nothing. With 16
    // transmit and 8 receive channels it covers 208 by 104 pixels.
    blockingLabel->setBounds (KDanteView::KgetBlockingLabelBounds (mapped ? device->KgetDanteTransmitChannelCount() : 0,
                                                                  mapped ? device->KgetDanteReceiveChannelCount() : 0));
    blockingLabel->toFront (false);
}

//==============================================================================
KDVDanteIOLabelGUIComponent::KDVDanteIOLabelGUIComponent (KComponent* model, bool transmitterIn)
    : KDanteConnectionDetailDeviceGUIComponent (model), transmitter (transmitterIn)
{
    // The transmitter flag selects the geometry, the name style, the rotation of the labels and
    // the channel direction, so one class serves both headers.
    kapplyGeometry (transmitter ? kTransmitterGeometry : kReceiverGeometry);
    KsetNameStyle (transmitter ? kTransmitterNameStyle : kReceiverNameStyle);
    setInterceptsMouseClicks (false, true);
}

void KDVDanteIOLabelGUIComponent::KobjectInitialize()
{
    // Set ahead of the base initialisation so that the base already runs without the icon.
    KsetUseIcon (false);
    KDanteConnectionDetailDeviceGUIComponent::KobjectInitialize();
}

void KDVDanteIOLabelGUIComponent::kmakeLabels()
{
    // KobtainDataFromModel calls this on each update; the labels are made on the first call that
    // finds a device and are kept from then on.
    if (KgetDetailDevice() == nullptr || nameLabel != nullptr)
        return;
    const juce::Colour white (0xFFFFFFFF);
    nameLabel = std::make_unique<KRotatableLabel> (juce::Colour (0xFF606060), white);
    // The name and the channel list are turned opposite ways: the transmitter has a level name
    // over upright channel texts, the receiver an upright name beside level ones.
    nameLabel->KsetRotationAndJustification (transmitter ? 0 : 1, 1);
    nameLabel->KsetRowHeight (30);
    nameLabel->KsetFontHeight (12.0f);
    // Neither label takes mouse clicks, so they do not block the points they may cover.
    nameLabel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*nameLabel);

    channelList = std::make_unique<KRotatableLabelList> (juce::Colour (0xFF999999), white);
    channelList->KsetRotationAndJustification (transmitter ? 1 : 0, transmitter ? 0 : 2);
    channelList->KsetRowHeight (13);
    channelList->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*channelList);
}

void KDVDanteIOLabelGUIComponent::KobtainDataFromModel()
{
    kmakeLabels();
    if (auto* device = KgetDetailDevice(); device != nullptr && nameLabel != nullptr)
    {
        nameLabel->KsetText (device->KgetDanteDeviceName());
        const bool mapped = device->KgetMappedPhysicalDevice() != nullptr;
        // Unmapped means a count of 0, which also removes the channel names of a device mapped
        // earlier.
        const int count = mapped ? (transmitter ? device->KgetDanteTransmitChannelCount() : device->KgetDanteReceiveChannelCount()) : 0;
        names.assign ((size_t) count, {});
        labels.assign ((size_t) count, {});
        for (int i = 0; i < count; ++i)
        {
            names[(size_t) i] = transmitter ? device->KgetDanteTransmitChannelName (i) : device->KgetDanteReceiveChannelName (i);
            if (transmitter)
                labels[(size_t) i] = device->KgetDanteTransmitChannelLabel (i);
        }
        channelList->KsetTexts (names.data(), count);
        // Only transmit channels have a second text, their label; the receiver's labels stay
        // empty.
        if (transmitter)
            channelList->KsetAlternativeTexts (labels.data(), count);
        // The list's length depends on the number of names, which can change while the component
        // keeps its size, so the layout is run explicitly once names is filled.
        resized();
    }
    KDanteConnectionDetailDeviceGUIComponent::KobtainDataFromModel();
}

void KDVDanteIOLabelGUIComponent::paint (juce::Graphics& g)
{
    // Only the border is painted, and the base paint is not called; the labels are child
    // components and draw themselves.
    if (! borderColour.isTransparent())
    {
        g.setColour (borderColour);
        g.drawRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f, 5.0f, 1.0f);
    }
}

void KDVDanteIOLabelGUIComponent::resized()
{
    KDanteConnectionDetailDeviceGUIComponent::resized();
    // A resize can come before the labels exist; KobtainDataFromModel lays them out once they do.
    if (nameLabel == nullptr)
        return;
    // The rotated ones are placed in their own (unrotated) frame, which the quarter turn maps.
    const int count = (int) names.size();
    if (transmitter)
    {
        nameLabel->setBounds (1, 1, getWidth() - 2, 29);
        // A header 200 pixels high with eight channels gives a list 147 long and 104 across before
        // the turn. The lower limit of 0 keeps the length from going negative while the header is
        // less than 53 high.
        channelList->setBounds (-30, 10, juce::jmax (0, getHeight() - 53), 13 * count);
    }
    else
    {
        nameLabel->setBounds (-1, 1, juce::jmax (0, getHeight() - 2), 29);
        // The receiver list is not turned, so its rows start at y = 10 and step by 13, the same
        // spacing as the blocking label in the detail block.
        channelList->setBounds (30, 10, juce::jmax (0, getWidth() - 53), 13 * count);
    }
}
