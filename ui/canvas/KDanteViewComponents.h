#pragma once

#include "devices/KDanteDetailListener.h"
#include "ui/canvas/KDanteDeviceGUIComponent.h"
#include "ui/widgets/KRotatableLabel.h"

#include <functional>
#include <memory>
#include <vector>

class KDanteConnectionDetailDevice;

/** The rules of the Dante view's components as plain functions, shared by the views and their
    checks. */
namespace KDanteView
{
    /** The order numbers of the cards after the card at dragged (-1: not among them) was
        dropped before (or after) the card of order target: the cards from the drop place on
        move one down, the dragged card takes the place, and then all are numbered 0 to m - 1
        again in their order (ties in list order). */
    std::vector<int> KreorderCards (const std::vector<int>& orders, int dragged, int targetOrder, bool after);

    /** The card's column width for n interfaces in a card w wide (n of 0 counts as 1). */
    int KgetInterfaceColumnWidth (int cardWidth, int interfaceCount) noexcept;

    /** The clock line of the card: "SYNC" and green when an interface's clock state is 6;
        else the device's clock status name, green for clock status 3, yellow otherwise. */
    struct KClockLine
    {
        juce::String text;
        bool green = false;
    };
    KClockLine KgetClockLine (const std::vector<int>& interfaceClockStates, int clockStatus, const juce::String& clockStatusName);

    /** Where the detail block's blocking label lies: over the device's own crossings. */
    juce::Rectangle<int> KgetBlockingLabelBounds (int transmitCount, int receiveCount) noexcept;

    /** Where a component of the Dante view puts its point views and how large it may be:
        base (and first minimum) size, maximum size, the input and output sides and first
        offsets of the connectivity layout, and the point layout (KDantePatching). */
    struct KGeometry
    {
        int baseWidth, baseHeight;
        int maximumWidth, maximumHeight;
        int inputSide, outputSide;
        int leftInset, topInset;
        int pointLayout;
    };

    inline constexpr int kClockStateSync = 6;
    inline constexpr int kClockStatusLocked = 3;
}

/** The base of the Dante view's components: a Dante device component whose model is a
    connection-detail device; it shows no mapping lines and re-reads its model when it
    changes. */
class KDanteConnectionDetailDeviceGUIComponent : public KDanteDeviceGUIComponent
{
public:
    using KDanteDeviceGUIComponent::KDanteDeviceGUIComponent;

    void KobjectInitialize() override;
    /** Re-reads the model, repaints and asks every display for a repaint. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    KDanteConnectionDetailDevice* KgetDetailDevice() const;

protected:
    /** Sets the component's base, minimum and maximum sizes and the placement of its point
        views (sides, first offsets, point layout); constructors only. */
    void kapplyGeometry (const KDanteView::KGeometry& geometry);
};

/** The overview card of a Dante device: name, per network interface the link, address and
    clock state, the sync light and the preferred-master mark. Cards are reordered by dragging
    one onto another; "Dante Device Setup" opens the setup dialog for the card's device. */
class KDVDanteOverviewGUIComponent : public KDanteConnectionDetailDeviceGUIComponent,
                                     public KDanteDetailListener,
                                     public juce::DragAndDropTarget,
                                     public juce::DragAndDropContainer
{
public:
    explicit KDVDanteOverviewGUIComponent (KComponent* model);
    ~KDVDanteOverviewGUIComponent() override;

    void KobjectInitialize() override;
    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;
    void paint (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    void KdanteDetailModifiedHandler() override;

    /** Stores the flag and repaints; the display marks the card of the selected device. */
    void KsetMarker (bool marker);
    bool KgetMarker() const noexcept { return markerFlag; }
    bool KgetDropBefore() const noexcept { return dropBefore; }
    bool KgetDropAfter() const noexcept { return dropAfter; }

    /** What opens the Dante device setup dialog for a connection-detail device; the console
        installs it with the dialog. Without one the request is logged. */
    using KSetupOpener = std::function<void (KDanteConnectionDetailDevice& device)>;
    static void KsetSetupOpener (KSetupOpener opener);

    static constexpr int kPopupDanteSetup = 30;
    static constexpr juce::uint32 kCardColour = 0xFF57578E;

private:
    void ksetDropFlags (bool before, bool after);

    bool markerFlag = false;
    bool dropBefore = false;
    bool dropAfter = false;
};

/** The device's own block of the patch grid: its receive rows and transmit columns over the
    whole block, and a label over its own crossings, which cannot be connected. It draws
    nothing itself. */
class KDVDanteDetailGUIComponent : public KDanteConnectionDetailDeviceGUIComponent
{
public:
    explicit KDVDanteDetailGUIComponent (KComponent* model);

    /** The point views, then the blocking label in front of them. */
    void KobjectInitialize() override;
    void KobtainDataFromModel() override;
    void resized() override;
    void paint (juce::Graphics&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}

    /** The label over the device's own crossings (made with the point views; none without a
        connection-detail model). */
    juce::Label* KgetBlockingLabel() const noexcept { return blockingLabel.get(); }

private:
    void kplaceBlockingLabel();

    std::unique_ptr<juce::Label> blockingLabel;
};

/** The transmitter header (the name above the transmit channel names, points in a row) and
    the receiver header (the name beside the receive channel names, points in a column). */
class KDVDanteIOLabelGUIComponent : public KDanteConnectionDetailDeviceGUIComponent
{
public:
    KDVDanteIOLabelGUIComponent (KComponent* model, bool transmitter);

    void KobjectInitialize() override;
    void KobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDrag (const juce::MouseEvent&) override {}

    KRotatableLabel* KgetNameLabel() const noexcept { return nameLabel.get(); }
    KRotatableLabelList* KgetChannelList() const noexcept { return channelList.get(); }

private:
    void kmakeLabels();

    const bool transmitter;
    std::unique_ptr<KRotatableLabel> nameLabel;
    std::unique_ptr<KRotatableLabelList> channelList;
    std::vector<juce::String> names, labels;
};

class KDVDanteHorTransmitterGUIComponent : public KDVDanteIOLabelGUIComponent
{
public:
    explicit KDVDanteHorTransmitterGUIComponent (KComponent* model) : KDVDanteIOLabelGUIComponent (model, true) {}
};

class KDVDanteVerReceiverGUIComponent : public KDVDanteIOLabelGUIComponent
{
public:
    explicit KDVDanteVerReceiverGUIComponent (KComponent* model) : KDVDanteIOLabelGUIComponent (model, false) {}
};
