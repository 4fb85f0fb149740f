#pragma once

#include "pages/KControlGraphComponent.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/controlviews/KGraphResponseCalculator.h"
#include "ui/widgets/KMouseMoveEventFilter.h"

#include <array>
#include <memory>

class KGUIControlGraphComponent;

/** The round handle of one band of a graph element on the plot: pressed and dragged it moves
    the band's gain and/or frequency; selected, the handles of the equaliser, shelf and
    all-pass bands carry two side knobs that set the bandwidth or angle. Drags go through the
    mouse-move filter, so at most one change per 40 ms reaches the band. */
class KControlGraphThumb : public KMouseFilterEventListener,
                           public juce::Component
{
public:
    static constexpr int kSize = 40;
    static constexpr int kSelectedSize = 42;
    static constexpr int kSelectedHandleWidth = 200;
    static constexpr int kGrabRadius = 20;

    KControlGraphThumb (int kind, KGUIControlGraphComponent* view, bool nonControllable, int element, int band);
    ~KControlGraphThumb() override;

    /** Moves the thumb's centre to (x, y) in the view's coordinates. */
    void KsetCentre (int x, int y);

    bool KisSelected() const noexcept { return selected; }
    void KsetSelected (bool isSelected);

    /** Takes the side knobs' place from the band's value; repaints when it moved. */
    void KsetHandleValue (double value);

    int KgetKind() const noexcept { return kind; }
    int KgetElement() const noexcept { return element; }
    int KgetBand() const noexcept { return band; }
    juce::Point<int> KgetCentre() const noexcept { return centre; }
    int KgetHandleOffset() const noexcept { return handleOffset; }
    int KgetDivisor() const noexcept { return divisor; }
    bool KisPressed() const noexcept { return pressed; }
    bool KisHandleDrag() const noexcept { return handleDrag; }
    const juce::String& KgetLabel() const noexcept { return label; }

    void KmouseFilterEventCallback (int type, int dx, int dy, int c, int d) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

private:
    void kleaveFilter();

    const int kind;
    KGUIControlGraphComponent* const view;
    const int element;
    const int band;
    const bool nonControllable;
    juce::String label;
    juce::Point<int> centre;
    int width = kSize;
    bool selected = false;
    bool pressed = false;
    bool firstDragPending = false;
    bool relayoutPending = true;
    double handleValue = 0.0;
    int handleOffset = 50;
    bool handleDrag = false;
    bool handleSideRight = false;
    int handleStartOffset = 0;
    int divisor = 1;
    bool inFilter = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlGraphThumb)
};

/** The view of a graph control: the summed magnitude and phase response of the filter
    elements the control is bound to, over a logarithmic 20 Hz - 20 kHz axis with its grids,
    a thumb per band that the engineer drags, and on the right the "Magnitude" and "Phase"
    toggles and the maximum- and minimum-gain combos, whose settings are kept in the module.
    Curves are computed only on a change (one element at a time where only one changed), never
    while painting. Message thread only. */
class KGUIControlGraphComponent : public KGUIControlComponent,
                                  public KControlGraphComponentListener,
                                  public juce::Button::Listener,
                                  public juce::ComboBox::Listener
{
public:
    static constexpr int kNumElements = KControlGraphComponent::kNumGraphElements;
    static constexpr int kMaxBands = KControlGraphComponent::kMaxGraphBands;
    static constexpr int kPanelWidth = 150;
    static constexpr int kBottomMargin = 50;

    explicit KGUIControlGraphComponent (KComponent* model);
    ~KGUIControlGraphComponent() override;

    void KobjectInitialize() override;
    void KrefreshFromModel() override;
    void KobtainDataFromModel() override;

    /** One element's band values changed (10: every element's). */
    void KgraphValuesChanged (KControlGraphComponent* graph, int element) override;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* combo) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // --- curves ---

    /** Recomputes one element's curves (when it has them). */
    void KcomputeElementResponse (int element);
    void KsumElementResponses();
    void KfreeResponseArrays();
    void KdrawGrid (juce::Graphics& g);
    void KdrawResponseCurves (juce::Graphics& g);

    // --- thumbs ---

    void KsyncThumbs (bool lockedThumbs);
    void KupdateThumbPositions();
    /** Selects that thumb only; element 10 deselects every thumb. */
    void KselectThumb (int element, int band);
    /** A thumb drag: action 0 start (dx, dy the thumb's centre), 1 end, 2 move (dx, dy the
        movement since the start). */
    void KhandleThumbDrag (int action, int kind, int element, int band, double dx, double dy);

    // --- state ---

    KControlGraphComponent* KgetGraph() const;
    KControlGraphThumb* KgetThumb (int element, int band) const;
    int KgetPlotWidth() const noexcept { return plotWidth; }
    int KgetPlotHeight() const noexcept { return plotHeight; }
    double KgetMaximumGain() const noexcept { return maximumGain; }
    double KgetMinimumGain() const noexcept { return minimumGain; }
    bool KisMagnitudeShown() const noexcept { return showMagnitude; }
    bool KisPhaseShown() const noexcept { return showPhase; }
    int KgetZeroLine() const noexcept { return zeroLine; }
    const KGraphCurve& KgetSummedCurve() const noexcept { return summed; }
    /** How often an element's curves were computed: a change of one band recomputes only its
        element. */
    int KgetComputeCount (int element) const noexcept;
    juce::ToggleButton& KgetMagnitudeToggle() noexcept { return magnitudeToggle; }
    juce::ToggleButton& KgetPhaseToggle() noexcept { return phaseToggle; }
    juce::ComboBox& KgetMaximumGainCombo() noexcept { return maximumCombo; }
    juce::ComboBox& KgetMinimumGainCombo() noexcept { return minimumCombo; }

private:
    void kreadBoundElements (KControlGraphComponent& graph);
    void kcomputeBoundElements();
    void kallocateResponseArrays();
    void kupdateZeroLine() noexcept;
    void kwriteDisplaySettings();
    void ksendBandValue (int element, int kind, int band, double value);
    void krecomputeAfterDrag (int element);
    void kdeleteThumb (int element, int band);

    int plotWidth = 0;
    int plotHeight = 0;
    double maximumGain = 40.0;
    double minimumGain = -40.0;
    bool showMagnitude = true;
    bool showPhase = true;
    std::array<juce::uint8, kNumElements> boundFlags {};
    std::array<juce::uint8, kNumElements> countBytes {};
    std::array<KGraphCurve, kNumElements> elementCurves;
    std::array<bool, kNumElements> curvesPresent {};
    std::array<int, kNumElements> computeCounts {};
    KGraphCurve summed;
    std::vector<double> frequencies;
    KGraphResponseCalculator calculator;
    int zeroLine = 0;
    juce::Point<double> dragReference;
    std::array<std::array<std::unique_ptr<KControlGraphThumb>, kMaxBands>, kNumElements> thumbs;

    juce::ToggleButton magnitudeToggle;
    juce::ComboBox maximumCombo;
    juce::ComboBox minimumCombo;
    juce::ToggleButton phaseToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGUIControlGraphComponent)
};
