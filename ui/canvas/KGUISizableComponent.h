#pragma once

#include "ui/canvas/KGUIComponent.h"
#include "ui/canvas/KGUIThumb.h"

#include <array>
#include <memory>

class KSizableComponent;

/** A canvas view as a framework component whose bounds mirror its model's position and size
    (raised to the minimum size), with colours from the model's colour names, the common
    painting (fill, selection or preset outline, border), four corner handles while selected in
    an editor, and the mouse gesture: click to select, drag to move, right click for a menu.
    Message thread. */
class KGUISizableComponent : public KGUIComponent,
                             public juce::Component,
                             public juce::SettableTooltipClient
{
public:
    explicit KGUISizableComponent (KComponent* model);
    ~KGUISizableComponent() override;

    // --- view operations ---

    void KobjectInitialize() override;

    void KtriggerContainerAutoSelectNewComponent (bool selectOnAdd) override;
    void KtriggerContainerMultiObjectUndo (bool begin) override;
    /** Tells the display that links from or to this view's points were just drawn. */
    void KnotifyLinksDrawn();
    void KrequestSelect() override;
    void KrequestToggleSelect() override;
    void KnotifySelectionChangeStart() override;
    void KrequestMultipleSelect() override;
    void KnotifySelectionChangeEnd() override;
    void KrequestDeSelect() override;
    /** Re-reads the model and takes the own bounds. */
    void KaddToDisplay() override;
    /** Removes and deletes the corner handles. */
    void KremoveFromDisplay() override;
    void KapplyBounds() override;

    /** The parent object as a component, cached once found. */
    KComponent* KgetDisplayComponent() override;
    void KsetSelected (bool selected) override;
    void KsetPresetMark (bool mark) override;
    void KsetThirdPartyControlMark (bool mark) override;
    void KmergeBoundsAndLimits (int& minX, int& minY, int& maxX, int& maxY, int& growWidth, int& growHeight,
                                int& shrinkWidth, int& shrinkHeight) override;
    bool KselectInRegion (int left, int top, int right, int bottom, bool enclosedOnly) override;
    void KstartDrag() override;
    void KendDrag() override;
    /** Start bounds plus the deltas; only the minimum size is applied. */
    void KsetComponentSizeAndPosition (int dx, int dy, int dw, int dh, bool apply) override;
    void KperformThumbAction (int thumbKind, int action, double dx, double dy, int userValue) override;
    /** Writes x, y, width and height into a sizable model as they are. */
    void KupdateDataModel() override;
    void KobtainDataFromModel() override;

    /** A mouse event a child passes on: kind 0 up, 1 down, 2 double click, 3 drag. Nothing here. */
    virtual void KforwardMouseEvent (int kind, const juce::MouseEvent& event);

    // --- geometry ---

    int KgetComponentX();
    int KgetComponentY();
    int KgetComponentWidth();
    int KgetComponentHeight();
    void KsetComponentPosition (int x, int y);
    void KsetComponentSize (int width, int height);
    void KsetComponentWidth (int width);
    void KsetComponentHeight (int height);
    /** Absolute bounds (the four-argument form). */
    void KsetComponentSizeAndPosition (int x, int y, int width, int height);
    void KupdateSizePositionToDataModel();
    void KobtainSizePositionFromDataModel();
    void KgetComponentPosition (int& x, int& y) const;
    int KgetDisplayMode() const noexcept { return displayMode; }

    void KsetMinimumSize (int width, int height);
    void KsetMaximumSize (int width, int height);
    int KgetMinimumWidth() const noexcept { return minimumWidth; }
    int KgetMinimumHeight() const noexcept { return minimumHeight; }
    int KgetMaximumWidth() const noexcept { return maximumWidth; }
    int KgetMaximumHeight() const noexcept { return maximumHeight; }
    bool KisDragging() const noexcept { return dragging; }

    // --- corner handles ---

    void KsetThumbsShown (bool show);
    void KplaceThumbs();
    void KsetThumbsVisible (bool visible);
    /** The handle of a corner (0 top left to 3 bottom right), or null. */
    KGUIThumb* KgetThumb (int corner) const;

    // --- colours ---

    juce::Colour KgetComponentColour() const noexcept { return componentColour; }
    juce::Colour KgetBorderColour() const noexcept { return borderColour; }
    juce::Colour KgetTextColour() const noexcept { return textColour; }
    juce::Colour KgetBackgroundColour() const noexcept { return backgroundColour; }
    void KsetBackgroundColour (juce::Colour colour, bool gradient, juce::Colour gradientTo);

    /** The colour of a model colour name: transparent black for an empty name and the three
        transparent names; otherwise the colour table's entry (case and surrounding blanks
        ignored), or the fallback when the table has no such name. */
    static juce::Colour KgetColourFromModelName (const juce::String& name, juce::Colour fallback);

    /** Whether a view rectangle passes the region test of a rubber band: wholly inside it, or,
        when not enclosed only, touching or overlapping it. */
    static bool KisInRegion (juce::Rectangle<int> view, int left, int top, int right, int bottom, bool enclosedOnly) noexcept;

    /** The distance of a drag from its press, rounded to whole pixels (halves to even). */
    static juce::Point<int> KgetRoundedDragDistance (const juce::MouseEvent& event);

    // --- framework ---

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

protected:
    KSizableComponent* kgetSizableModel() const;
    /** The press behaviour of the sizable view, also used by subclasses for other events. */
    void ksizableMouseDown (const juce::MouseEvent& event);
    void ksizableMouseDrag (const juce::MouseEvent& event);
    void kreadColoursFromModel();

    bool positionFromModel = false;
    bool sizeFromModel = false;
    int x = 0, y = 0, width = 0, height = 0;
    int baseMinimumWidth = 10, baseMinimumHeight = 10;
    int minimumWidth = 10, maximumWidth = 3000;
    int minimumHeight = 10, maximumHeight = 3000;
    juce::Colour backgroundColour;
    bool gradient = false;
    juce::Colour gradientColour;
    juce::Colour componentColour;
    juce::Colour borderColour;
    juce::Colour textColour;
    bool dragging = false;
    int dragStartX = 0, dragStartY = 0, dragStartWidth = 0, dragStartHeight = 0;
    int extraHeight = 0;
    int paintPosition = 0;

private:
    void kdeleteThumbs();
    void kdeleteThumbs (int corner);
    void kapplyComponentBounds();

    std::array<std::unique_ptr<KGUIThumb>, 4> thumbs;

    JUCE_DECLARE_NON_COPYABLE (KGUISizableComponent)
};
