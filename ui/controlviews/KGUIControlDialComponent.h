#pragma once

#include "ui/controlviews/KControlComboBox.h"
#include "ui/controlviews/KControlSliderThumb.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/widgets/KClickableLabel.h"

#include <memory>

class KControlDialComponent;

/** The view of a dial control in its twelve styles (DIAL_TYPE): round knobs, shaded and
    simple sliders, the text dial, the up/down steppers with and without step buttons, the
    option box, the compact drag field and the radio button. It builds the style's grips and
    value label, lays them out, draws the rail and the value, and turns drags, step buttons,
    typed values, list choices and radio clicks into whole values that it hands to the
    control's value road; it never changes the control's value itself. A value update
    repaints only the knob area, the strip a slider cap swept or the level mark. Limits that
    leave no range draw at the minimum, take no drag and send nothing. A horizontal slider in a
    box too low for its value under the rail shows the value beside the rail. Message thread. */
class KGUIControlDialComponent : public KGUIControlComponent,
                                 public juce::Label::Listener,
                                 public juce::ComboBox::Listener,
                                 public KClickableLabelListener
{
public:
    /** Unknown and missing styles build nothing; 12 is the radio button. */
    static constexpr int kRadioStyle = 12;
    static constexpr int kOptionStyle = 7;
    /** An option list holds at most this many values after its "Too many items" entry. */
    static constexpr juce::int64 kMaximumOptionSpan = 500;
    static constexpr int kTooManyItemsID = -99999999;
    static constexpr int kNoPosition = 0x7FFFFFFF;

    /** The model's properties, then "Detail Config" for a 3rd-party or generic control. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;
    /** "Detail Config" opens the control's detail dialog; the rest goes to the model. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    explicit KGUIControlDialComponent (KComponent* model);
    ~KGUIControlDialComponent() override;

    void KobjectInitialize() override;
    void KobtainDataFromModel() override;
    void KcreateElements() override;
    void KperformThumbAction (int thumbKind, int action, double dx, double dy, int userValue) override;
    void KliveMouseDown (const juce::MouseEvent& event) override;
    void KliveMouseUp (const juce::MouseEvent& event) override;

    /** The control's value changed: rewrites the label and repaints what moved. */
    void KcontrolValueChanged (KControlBaseComponent* control) override;

    // --- the value label and the option box ---
    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void KlabelMouseDown (const juce::MouseEvent& event) override;
    void KlabelMouseUp (const juce::MouseEvent& event) override;
    void KlabelMouseDrag (const juce::MouseEvent& event) override;

    // --- state, for the page and its tests ---
    int KgetStyle() const noexcept { return style; }
    bool KisPressed() const noexcept { return pressed; }
    int KgetStepMultiplier() const noexcept { return stepMultiplier; }
    int KgetLastPosition() const noexcept { return lastPosition; }
    juce::Rectangle<int> KgetArea() const noexcept { return area; }
    juce::Rectangle<int> KgetThumbBounds() const noexcept { return thumbBounds; }
    juce::Rectangle<int> KgetLabelBounds() const noexcept { return labelBounds; }
    const juce::StringArray& KgetOptionLabels() const noexcept { return optionLabels; }
    KClickableLabel* KgetValueLabel() const noexcept { return valueLabel.get(); }
    KControlSliderThumb* KgetMainThumb() const noexcept { return mainThumb.get(); }
    KControlSliderThumb* KgetUpThumb() const noexcept { return upThumb.get(); }
    KControlSliderThumb* KgetDownThumb() const noexcept { return downThumb.get(); }
    KControlSliderThumb* KgetStepThumb (int multiplier) const noexcept;
    KControlSliderThumb* KgetCompactThumb() const noexcept { return compactThumb.get(); }
    KControlComboBox* KgetOptionBox() const noexcept { return optionBox.get(); }

    /** Every repaint the view asks of itself is counted with its rectangle, so that a page
        can show that an update touched only what moved. */
    int KgetRepaintCount() const noexcept { return repaintCount; }
    juce::Rectangle<int> KgetLastRepaintArea() const noexcept { return lastRepaintArea; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    KControlDialComponent* kgetDial() const;
    /** The control's value held within the effective limits. */
    juce::int64 kgetClampedValue() const;
    void kdeleteElements();
    /** The knob and rail colours the model names. */
    void kreadColours();
    void kbuildOptionBox();
    void kapplyLabelEditing();
    void kapplyOptionBoxState();
    /** The max / min label at the limits, else the value text, when the shown value changed. */
    void kupdateLabelText();
    void kselectOptionOf (juce::int64 value);
    void ksend (juce::int64 value);
    void krepaint (juce::Rectangle<int> region);
    void krepaintAll();
    void kpaintRadio (juce::Graphics& g);
    /** The width the value takes beside a horizontal slider's rail in a box of that width. */
    int kgetValueWidth (int width) const;
    std::unique_ptr<KControlSliderThumb> kmakeThumb (int type);
    bool kisSliderCap (int type) const noexcept;

    int style = 0;
    bool pressed = false;
    juce::String maxLabel;
    juce::String minLabel;
    juce::String optionLabelText;
    juce::StringArray optionLabels;
    bool noTextInput = false;
    int stepMultiplier = 1;
    int lastPosition = kNoPosition;
    juce::Rectangle<int> labelBounds;
    juce::Rectangle<int> area;
    juce::Rectangle<int> thumbBounds;
    bool thumbDragging = false; // a grip drag runs, from its press to its release
    juce::Point<int> dragStart;
    juce::Colour knobColour { KControlSliderThumb::kDefaultKnobColour };
    juce::Colour railColour { KControlSliderThumb::kDefaultRailColour };
    int repaintCount = 0;
    juce::Rectangle<int> lastRepaintArea;

    std::unique_ptr<KClickableLabel> valueLabel;
    std::unique_ptr<KControlSliderThumb> mainThumb;
    std::unique_ptr<KControlComboBox> optionBox;
    std::unique_ptr<KControlSliderThumb> upThumb;
    std::unique_ptr<KControlSliderThumb> downThumb;
    std::unique_ptr<KControlSliderThumb> step1xThumb;
    std::unique_ptr<KControlSliderThumb> step5xThumb;
    std::unique_ptr<KControlSliderThumb> step10xThumb;
    std::unique_ptr<KControlSliderThumb> compactThumb;

    JUCE_DECLARE_NON_COPYABLE (KGUIControlDialComponent)
};
