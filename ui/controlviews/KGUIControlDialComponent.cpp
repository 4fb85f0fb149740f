/*
 * Shows a dial control in one of several styles (knob, slider, text mark, step buttons, drag area,
 * option list or radio button) and turns gestures on it into control values. KobtainDataFromModel
 * reads the model and, when the style or list changed, has KcreateElements build the children and
 * resized lay them out. The layout leaves area and thumbBounds behind, which paint,
 * KcontrolValueChanged and KperformThumbAction all use to map values to pixels and back. Values
 * from drags, steps, typed text and the list leave through ksend. lastPosition and lastShownValue
 * remember what is on screen, so that unchanged values cost no repaint; clearing them forces a
 * refresh.
 */
#include "ui/controlviews/KGUIControlDialComponent.h"

#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "pages/KControlDialComponent.h"
#include "ui/controlviews/KControlThumbMath.h"

#include <cmath>
#include <utility>

namespace
{
    constexpr int dialDefaultWidth = 40;
    constexpr int dialDefaultHeight = 30;
    // The literals 3 and 6 in the layout and drag code are this gap and twice this gap; changing
    // it here alone would put the caps out of line with their areas.
    constexpr int borderGap = 3;
    // A horizontal slider's cap is at least this high and wide, so that it can be taken hold of.
    constexpr int minimumCapHeight = 14;
    constexpr int minimumCapWidth = 15;
    const juce::Colour radioPressedTint (0xFFFFC0CB);

    /** distance x travel / (maximum - minimum) in floating point, truncated; limits without
        a range give the minimum's place the caller names. */
    int kfloatTravel (double distance, int travel, juce::int64 minimum, juce::int64 maximum, int minimumPlace)
    {
        // Without this the division below could be by zero. The vertical slider names the full
        // travel (its foot) as the minimum's place, the horizontal one 0 (its left end).
        if (maximum <= minimum)
            return minimumPlace;
        // For limits 0 to 100, a distance of 25 and a travel of 80 this gives 25 * 80 / 100 = 20
        // pixels. The limits are 64-bit, so a range across all 32-bit values does not overflow.
        return (int) (distance * (double) travel / (double) (maximum - minimum));
    }

    bool isOneOf (int type, std::initializer_list<int> types)
    {
        for (auto t : types)
            if (type == t)
                return true;
        return false;
    }
}

// No child is made here: the style is the model's, so KcreateElements makes the children once it
// is read.
KGUIControlDialComponent::KGUIControlDialComponent (KComponent* model) : KGUIControlComponent (model)
{
    KsetMinimumSize (dialDefaultWidth, dialDefaultHeight);
    setSize (dialDefaultWidth, dialDefaultHeight);
}

// The children go while the view is still whole, since the thumbs were made with a pointer to it
// and the label and box have it as a listener.
KGUIControlDialComponent::~KGUIControlDialComponent()
{
    kdeleteElements();
}

// Null when the control is gone or is not a dial, so callers test the result before use;
// kpaintRadio relies on paint having done so.
KControlDialComponent* KGUIControlDialComponent::kgetDial() const
{
    return dynamic_cast<KControlDialComponent*> (KgetControl());
}

// The raw value held within the effective limits, for working out positions: with limits 0 to 100
// a raw 130 counts as 100. Limits without a range give the minimum, which also keeps reversed
// limits away from jlimit.
juce::int64 KGUIControlDialComponent::kgetClampedValue() const
{
    const auto* control = KgetControl();
    const juce::int64 raw = control != nullptr ? control->KgetRawValue() : 0;
    if (! KControlThumbMath::KhasRange (effectiveMinimum, effectiveMaximum))
        return effectiveMinimum;
    return juce::jlimit<juce::int64> (effectiveMinimum, effectiveMaximum, raw);
}

// Null for another multiplier, and for a known one while the current style has no step buttons.
KControlSliderThumb* KGUIControlDialComponent::KgetStepThumb (int multiplier) const noexcept
{
    switch (multiplier)
    {
        case 1: return step1xThumb.get();
        case 5: return step5xThumb.get();
        case 10: return step10xThumb.get();
        default: return nullptr;
    }
}

//==============================================================================
void KGUIControlDialComponent::kdeleteElements()
{
    // Each child is taken off the view before it is deleted. Members may be null here, since a
    // style makes just some of them, so the method can run before the first build and again before
    // each rebuild.
    for (auto* thumb : { compactThumb.get(), step10xThumb.get(), step5xThumb.get(), step1xThumb.get(), downThumb.get(),
                         upThumb.get(), mainThumb.get() })
        if (thumb != nullptr)
            removeChildComponent (thumb);
    compactThumb.reset();
    step10xThumb.reset();
    step5xThumb.reset();
    step1xThumb.reset();
    downThumb.reset();
    upThumb.reset();
    if (optionBox != nullptr)
    {
        // The listener goes before the box, so that nothing raised while the box is being removed
        // comes back into a half-dismantled view.
        optionBox->removeListener (this);
        removeChildComponent (optionBox.get());
        optionBox.reset();
    }
    mainThumb.reset();
    if (valueLabel != nullptr)
    {
        // The label carries two registrations, one for text edits and one for the mouse events it
        // passes on; both must be undone before it is deleted.
        valueLabel->removeListener (this);
        valueLabel->KremoveListener (this);
        removeChildComponent (valueLabel.get());
        valueLabel.reset();
    }
}

// Puts the view back to an unbuilt state. With style 0 and an empty option text, the next
// KobtainDataFromModel finds a difference for a dial of a non-zero type and builds its children
// again.
void KGUIControlDialComponent::KobjectInitialize()
{
    kdeleteElements();
    style = 0;
    maxLabel.clear();
    minLabel.clear();
    optionLabelText.clear();
    optionLabels.clear();
    noTextInput = false;
    knobColour = juce::Colour (KControlSliderThumb::kDefaultKnobColour);
    railColour = juce::Colour (KControlSliderThumb::kDefaultRailColour);
    thumbDragging = false;
    KGUIControlComponent::KobjectInitialize();
    lastPosition = kNoPosition;
    pressed = false;
    labelBounds = area = thumbBounds = {};
    dragStart = {};
    stepMultiplier = 1;
    kreadColours();
}

// Without a dial the colours stay as they are; an empty or unknown colour name gives the default.
void KGUIControlDialComponent::kreadColours()
{
    if (auto* dial = kgetDial())
    {
        knobColour = KgetNamedColour (dial->KgetKnobColour(), juce::Colour (KControlSliderThumb::kDefaultKnobColour));
        railColour = KgetNamedColour (dial->KgetRailColour(), juce::Colour (KControlSliderThumb::kDefaultRailColour));
    }
}

// Notes what changed first and rebuilds only after the base call, because the children and the
// layout depend on limits, locked state and label height that the base class holds.
void KGUIControlDialComponent::KobtainDataFromModel()
{
    bool rebuild = false;
    bool styleChanged = false;
    if (auto* dial = kgetDial())
    {
        styleChanged = dial->KgetDialType() != style;
        style = dial->KgetDialType();
        maxLabel = dial->KgetMaxLabel();
        minLabel = dial->KgetMinLabel();
        if (dial->KgetOptionLabel() != optionLabelText)
        {
            optionLabelText = dial->KgetOptionLabel();
            // The names are matched to items by position, so the old ones must go first.
            // "Off,Low,High" names the first three items; a comma inside single quotes does not
            // split a name.
            optionLabels.clear();
            if (optionLabelText.isNotEmpty())
                optionLabels.addTokens (optionLabelText, ",", "'");
            rebuild = true;
        }
        if (dial->KisNoTextInput() != noTextInput)
        {
            noTextInput = dial->KisNoTextInput();
            kapplyLabelEditing();
        }
        // Names shown in the list may follow the device's ranges.
        if (style == kOptionStyle && dial->KhasDynamicDisplayNames())
            rebuild = true;
        kreadColours();
    }

    KGUIControlComponent::KobtainDataFromModel();

    if (valueLabel != nullptr)
        valueLabel->setColour (juce::Label::textColourId, KgetTextColour());
    // A rebuild must be followed by a layout, since new children have no bounds. Without a rebuild
    // the existing label just takes over the model's font size, which KcreateElements otherwise
    // sets.
    if (styleChanged || rebuild)
    {
        KcreateElements();
        resized();
    }
    else if (valueLabel != nullptr)
    {
        if (auto* model = kgetSizableModel())
            valueLabel->setFont (juce::Font ((float) model->KgetFontSize()));
    }

    // Forgets what is on screen. The limits, labels or formatting may have changed while the value
    // stayed the same, and the checks against these two would then leave the old text or selection
    // standing.
    lastPosition = kNoPosition;
    lastShownValue = kNoValueShown;
    if (style == kOptionStyle)
        kapplyOptionBoxState();
    if (mainThumb != nullptr && isOneOf (style, { 9, 10, 11 }))
    {
        mainThumb->KsetThumbColours (knobColour, railColour);
        mainThumb->repaint();
    }
    // A thumb is given the locked state when it is made, so thumbs that were not rebuilt must be
    // told about a change here.
    for (auto* thumb : { mainThumb.get(), upThumb.get(), downThumb.get(), step1xThumb.get(), step5xThumb.get(),
                         step10xThumb.get(), compactThumb.get() })
        if (thumb != nullptr)
            thumb->KsetNonControllable (locked);
    // Repeated after the base call because the label's editing also depends on locked, which may
    // have changed since the earlier call.
    kapplyLabelEditing();
    krepaintAll();
}

// The thumb reports its gestures to this view and starts with the current locked state.
std::unique_ptr<KControlSliderThumb> KGUIControlDialComponent::kmakeThumb (int type)
{
    return std::make_unique<KControlSliderThumb> (type, this, locked);
}

// Editing starts with a double click, not a single one, and leaving the editor keeps the typed
// text. A control that is locked or refuses text input cannot be edited at all.
void KGUIControlDialComponent::kapplyLabelEditing()
{
    if (valueLabel != nullptr)
        valueLabel->setEditable (false, ! noTextInput && ! locked, false);
}

// Kept apart from the building of the list, so that a change of lock or colours does not need the
// items to be made again.
void KGUIControlDialComponent::kapplyOptionBoxState()
{
    if (optionBox == nullptr)
        return;
    optionBox->setEnabled (! locked);
    optionBox->setMouseCursor (locked ? juce::MouseCursor::NoCursor : juce::MouseCursor::PointingHandCursor);
    optionBox->setColour (juce::ComboBox::backgroundColourId, KgetComponentColour());
    optionBox->setColour (juce::ComboBox::textColourId, KgetTextColour());
}

// Builds from nothing each time, so a change of style leaves no child of the former style behind.
// The style is read again here so that a direct call also builds for the model's current type.
void KGUIControlDialComponent::KcreateElements()
{
    kdeleteElements();
    if (auto* dial = kgetDial())
        style = dial->KgetDialType();

    // The slider, knob and text mark styles have one main thumb, 5 has up and down buttons, 6 adds
    // the three step buttons and 8 has one drag area. The radio style has no case and no child:
    // kpaintRadio draws it and the live mouse handlers work it.
    switch (style)
    {
        case 1: mainThumb = kmakeThumb (KControlSliderThumb::kRoundKnob); break;
        case 2: mainThumb = kmakeThumb (KControlSliderThumb::kVerticalSliderCap); break;
        case 3: mainThumb = kmakeThumb (KControlSliderThumb::kHorizontalSliderCap); break;
        case 4: mainThumb = kmakeThumb (KControlSliderThumb::kTextDialMark); break;
        case 9: mainThumb = kmakeThumb (KControlSliderThumb::kSimpleVerticalSliderCap); break;
        case 10: mainThumb = kmakeThumb (KControlSliderThumb::kSimpleHorizontalSliderCap); break;
        case 11: mainThumb = kmakeThumb (KControlSliderThumb::kSimpleRoundKnob); break;
        case 6:
            step1xThumb = kmakeThumb (KControlSliderThumb::kStep1xButton);
            step5xThumb = kmakeThumb (KControlSliderThumb::kStep5xButton);
            step10xThumb = kmakeThumb (KControlSliderThumb::kStep10xButton);
            upThumb = kmakeThumb (KControlSliderThumb::kUpButton);
            downThumb = kmakeThumb (KControlSliderThumb::kDownButton);
            break;
        case 5:
            upThumb = kmakeThumb (KControlSliderThumb::kUpButton);
            downThumb = kmakeThumb (KControlSliderThumb::kDownButton);
            break;
        case 8: compactThumb = kmakeThumb (KControlSliderThumb::kCompactDragArea); break;
        case kOptionStyle: kbuildOptionBox(); break;
        default: break;
    }

    if (mainThumb != nullptr && isOneOf (style, { 1, 2, 3, 9, 10, 11 }))
        mainThumb->KsetThumbColours (knobColour, railColour);

    // The option and radio styles show their text themselves and get no label, which is why other
    // methods test valueLabel for null.
    if (isOneOf (style, { 1, 2, 3, 4, 5, 6, 8, 9, 10, 11 }))
    {
        valueLabel = std::make_unique<KClickableLabel>();
        valueLabel->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        valueLabel->setColour (juce::Label::textColourId, KgetTextColour());
        valueLabel->setJustificationType (juce::Justification::centred);
        if (auto* model = kgetSizableModel())
            valueLabel->setFont (juce::Font ((float) model->KgetFontSize()));
        kapplyLabelEditing();
        if (auto* control = KgetControl())
            valueLabel->setText (control->KgetValueText(), juce::dontSendNotification);
        // The listeners join after the first text is set, and that text is set without
        // notification, so building the label is not taken for an edit by the user.
        valueLabel->addListener (this);
        valueLabel->KaddListener (this);
        addAndMakeVisible (*valueLabel);
    }
    if (step1xThumb != nullptr)
        step1xThumb->KsetHighlighted (true);

    // Added after the label, so where the two overlap, as in style 8, the thumb lies on top.
    for (auto* thumb : { mainThumb.get(), upThumb.get(), downThumb.get(), step1xThumb.get(), step5xThumb.get(),
                         step10xThumb.get(), compactThumb.get() })
        if (thumb != nullptr)
            addAndMakeVisible (*thumb);

    // Must come after the children are added: the base brings the covers to the front, and a child
    // added later would lie over the edit cover and take its clicks.
    if (style >= 1 && style <= kRadioStyle)
        KGUIControlComponent::KcreateElements();
}

void KGUIControlDialComponent::kbuildOptionBox()
{
    optionBox = std::make_unique<KControlComboBox> (this);
    optionBox->setColour (juce::ComboBox::backgroundColourId, KgetComponentColour());
    optionBox->setColour (juce::ComboBox::textColourId, KgetTextColour());

    auto* control = KgetControl();
    if (control != nullptr)
    {
        const juce::int64 minimum = effectiveMinimum;
        // A step of zero or less counts as 1; otherwise each item would stand for the minimum and
        // carry the same ID.
        const juce::int64 step = effectiveStep > 0 ? effectiveStep : 1;
        auto span = KControlThumbMath::KgetOptionSpan (effectiveMinimum, effectiveMaximum, effectiveStep);
        if (span > kMaximumOptionSpan)
        {
            // The list is cut at the maximum span and headed by this notice. Its ID stands for no
            // value, and comboBoxChanged ignores it.
            optionBox->addItem ("Too many items", kTooManyItemsID);
            span = kMaximumOptionSpan;
        }
        // The end is included, so a span of n gives n + 1 items. The counter is 64-bit because the
        // value worked out from it may pass the 32-bit range.
        for (juce::int64 i = 0; i <= span; ++i)
        {
            const auto value = minimum + i * step;
            // IDs start at 1 because a combo box uses 0 for no selection. With minimum -10 and
            // step 5 the third item has value 0 and ID 11; kselectOptionOf and comboBoxChanged
            // rely on the same rule.
            const auto itemID = value - minimum + 1;
            // A list of huge steps would give IDs beyond what the box can hold.
            if (itemID > std::numeric_limits<int>::max())
                break;
            // Labels go by item number, not by value. Items beyond the labels take the control's
            // own text, and an empty text from either source becomes the plain number, so no item
            // is blank.
            juce::String text = i < optionLabels.size() ? optionLabels[(int) i]
                                                        : control->KgetDSPValueText ((juce::int32) value);
            if (text.isEmpty())
                text = juce::String (value);
            optionBox->addItem (text, (int) itemID);
        }
        kselectOptionOf (control->KgetRawValue());
    }
    kapplyOptionBoxState();
    optionBox->addListener (this);
    addAndMakeVisible (*optionBox);
}

// Selects the item whose ID belongs to the value. No notification is sent, or showing a value that
// came from the control would pass through comboBoxChanged and be sent out again. A value below
// the minimum gives an ID under 1 and leaves the selection alone.
void KGUIControlDialComponent::kselectOptionOf (juce::int64 value)
{
    if (optionBox == nullptr)
        return;
    const auto itemID = value - effectiveMinimum + 1;
    if (itemID >= 1 && itemID <= std::numeric_limits<int>::max() && optionBox->getSelectedId() != (int) itemID)
        optionBox->setSelectedId ((int) itemID, juce::dontSendNotification);
}

int KGUIControlDialComponent::kgetValueWidth (int width) const
{
    // As wide as the widest text the value can show (its limits' texts and labels), on a
    // 10-pixel grid so that the rails of a page's rows mostly end alike, within a quarter and a
    // half of the box.
    float widest = 0.0f;
    if (auto* dial = kgetDial(); dial != nullptr && valueLabel != nullptr)
    {
        const auto& font = valueLabel->getFont();
        for (const auto& text : { dial->KgetControlValueText (effectiveMinimum), dial->KgetControlValueText (effectiveMaximum),
                                  dial->KgetValueText(), maxLabel, minLabel })
            widest = juce::jmax (widest, font.getStringWidthFloat (text));
        widest += (float) valueLabel->getBorderSize().getLeftAndRight();
    }
    constexpr int grid = 10;
    // Rounds up to the grid, then applies the bounds: in a 200-pixel box a widest text of 63.2
    // becomes 64, then 73 / 10 * 10 = 70, which lies between 50 and 100. Without a dial or label
    // the width is a quarter of the box.
    return juce::jlimit (width / 4, width / 2, ((int) std::ceil (widest) + grid - 1) / grid * grid);
}

//==============================================================================
void KGUIControlDialComponent::resized()
{
    // Works out area (where the cap or gesture travels), thumbBounds (the cap) and labelBounds for
    // the style. The cap's place along its travel is provisional, since paint moves it to the
    // value.
    KGUIControlComponent::resized();
    const int w = getWidth();
    const int h = getHeight();
    const int l = labelHeight;
    // Accepts null, since a style has only some of the thumbs.
    auto place = [] (KControlSliderThumb* thumb, juce::Rectangle<int> r)
    {
        if (thumb == nullptr)
            return;
        thumb->KsetThumbSize (r.getWidth(), r.getHeight());
        thumb->KsetThumbPosition (r.getX(), r.getY());
    };

    switch (style)
    {
        case 1:
        case 11:
        {
            area = { borderGap, borderGap, w - 6, h - l - 3 };
            // The knob is a square of the smaller side: a 60 x 80 view with a label height of 20
            // has an area of 54 x 57 and so a 54-pixel knob.
            const int s = juce::jmin (area.getWidth(), area.getHeight());
            thumbBounds = { borderGap, borderGap, s, s };
            labelBounds = { 0, h - l, w, l };
            break;
        }
        case 2:
        case 9:
        {
            area = { borderGap, borderGap, w - 6, h - l - 3 };
            const int aw = area.getWidth();
            // The cap takes 60% of the width, but the free space beside it is held between 6 and
            // 30 pixels in all. At w = 100 the area is 94 and 60% is 56, leaving 38, so the cap
            // becomes 64 wide.
            int tw = (int) (0.6 * aw);
            if (aw - tw < 6)
                tw = w - 12;
            else if (aw - tw > 30)
                tw = w - 36;
            // The cap is at least 15 pixels high. One that would be higher than the area is cut to
            // two pixels less than the area, so that some travel remains for a drag.
            int th = juce::jmax (15, (int) ((style == 2 ? 0.7 : 0.4) * tw));
            if (th > area.getHeight())
                th = h - l - 5;
            thumbBounds = { (aw - tw) / 2 + 3, area.getHeight() - th, tw, th };
            labelBounds = { 0, h - l, w, l };
            break;
        }
        case 3:
        case 10:
        {
            // A box too low to hold the value under the rail (a 20-pixel row of a page) shows the
            // value beside the rail: stacked, the cap would have no height and no grip to drag.
            const bool valueBeside = h - l - 9 < minimumCapHeight;
            const int valueWidth = valueBeside ? kgetValueWidth (w) : 0;
            // Beside the rail, a 200 x 20 view with a value width of 70 has its area from x = 3 to
            // 127 and the label from 130 to 200. The jmax calls keep a very small view from giving
            // a negative size.
            area = valueBeside ? juce::Rectangle<int> (borderGap, borderGap, juce::jmax (0, w - valueWidth - 6), juce::jmax (0, h - 6))
                               : juce::Rectangle<int> (borderGap, borderGap, w - 6, h - l - 3);
            const int th = valueBeside ? area.getHeight() : h - l - 9;
            int tw = juce::jmax (minimumCapWidth, (int) ((style == 3 ? 0.7 : 0.4) * area.getHeight()));
            // Stacked, the cut cap leaves two pixels of travel. Beside the value it fills the
            // area, and a drag then has no travel and sends nothing.
            if (tw > area.getWidth())
                tw = valueBeside ? area.getWidth() : w - 8;
            thumbBounds = { 3, valueBeside ? borderGap : 6, tw, th };
            labelBounds = valueBeside ? juce::Rectangle<int> (w - valueWidth, 0, valueWidth, h) : juce::Rectangle<int> (0, h - l, w, l);
            break;
        }
        case 4:
            // The mark is a 10-pixel strip at the right edge and the label has the rest: at w = 60
            // the label runs from 3 to 47 and the strip from 47 to 57.
            area = { w - 13, borderGap, 10, h - 6 };
            thumbBounds = area;
            labelBounds = { 3, 3, w - 16, h - 6 };
            break;
        case 5:
        {
            area = { borderGap, borderGap, w - 6, h - 6 };
            // Each button has a fifth of the area, up on the left and down on the right, with the
            // label between: at w = 106 they meet at x = 23 and x = 83.
            const int b = (int) (0.2 * area.getWidth());
            place (upThumb.get(), { 3, 3, b, h - 6 });
            place (downThumb.get(), { area.getWidth() - b + 3, 3, b, h - 6 });
            labelBounds = { b + 3, 3, area.getWidth() - 2 * b, h - 6 };
            break;
        }
        case 6:
        {
            // The upper 70% is laid out like style 5 and the step buttons share what is left. At h
            // = 40 the upper part is 23 pixels high and the step buttons 11, together the 34
            // inside the gaps.
            const int r = (int) (0.7 * (h - 6));
            area = { borderGap, borderGap, w - 6, r };
            const int aw = area.getWidth();
            const int b = (int) (0.2 * aw);
            place (upThumb.get(), { 3, 3, b, r });
            place (downThumb.get(), { aw - b + 3, 3, b, r });
            labelBounds = { b + 3, 3, aw - 2 * b, r };
            const int t = aw / 3;
            const int bh = h - r - 6;
            place (step1xThumb.get(), { 3, r + 3, t, bh });
            place (step5xThumb.get(), { t + 3, r + 3, t, bh });
            place (step10xThumb.get(), { 2 * t + 3, r + 3, t, bh });
            break;
        }
        case kOptionStyle:
            area = { borderGap, borderGap, w - 6, h - 6 };
            if (optionBox != nullptr)
                optionBox->setBounds (area);
            break;
        case 8:
            area = { borderGap, borderGap, w - 6, h - 6 };
            thumbBounds = area;
            labelBounds = area;
            place (compactThumb.get(), area);
            break;
        // The radio style ends here: it has no child to place and paints over the whole view.
        default:
            return;
    }

    place (mainThumb.get(), thumbBounds);
    // The label heights come from subtractions and would be negative in a very low view.
    if (valueLabel != nullptr)
        valueLabel->setBounds (labelBounds.withHeight (juce::jmax (0, labelBounds.getHeight())));
}

//==============================================================================
void KGUIControlDialComponent::paint (juce::Graphics& g)
{
    // Set directly: the setter repaints, which would loop from inside paint.
    backgroundColour = componentColour;
    gradient = false;
    KGUIControlComponent::paint (g);

    auto* dial = kgetDial();
    if (dial == nullptr)
        return;

    // Painting also places the children: it moves the caps, hands the knobs their proportion and
    // records lastPosition, so a change of value needs just a repaint to reach them.
    const juce::int64 minimum = effectiveMinimum;
    const juce::int64 maximum = effectiveMaximum;
    const juce::int64 v = kgetClampedValue();
    const int aw = area.getWidth();
    const int ah = area.getHeight();
    const int tw = thumbBounds.getWidth();
    const int th = thumbBounds.getHeight();
    const auto proportion = (float) KControlThumbMath::KgetValueProportion (v, minimum, maximum);

    switch (style)
    {
        case 1:
        case 11:
            if (mainThumb != nullptr)
                mainThumb->KsetProportion (1.0f - proportion);
            break;
        case 2:
        case 9:
        {
            // The rail starts and ends half a cap inside the area, so the cap's centre runs along
            // it from end to end.
            g.setColour (railColour);
            g.fillRoundedRectangle ((float) ((aw - 3) / 2 + area.getX()), (float) (th / 2 + area.getY()), 3.0f,
                                    (float) (ah - th), 2.0f);
            // The maximum is at the top. With limits 0 to 100, an area 100 high and a cap of 20,
            // the value 75 gives 3 + 25 * 80 / 100 = 23; 100 gives 3 and 0 gives 83.
            const int p = 3 + kfloatTravel ((double) (maximum - v), ah - th, minimum, maximum, ah - th);
            lastPosition = p;
            // Kept in step with the cap on screen, because a press takes its drag start from
            // thumbBounds and KcontrolValueChanged its repaint region.
            thumbBounds.setY (p);
            if (mainThumb != nullptr)
                mainThumb->KsetThumbPosition (thumbBounds.getX(), p);
            break;
        }
        case 3:
        case 10:
        {
            g.setColour (railColour);
            g.fillRoundedRectangle ((float) (tw / 2 + area.getX()), (float) ((ah - 3) / 2 + area.getY()),
                                    (float) (aw - tw), 3.0f, 2.0f);
            // Counted from the minimum at the left, so the cap moves right as the value grows;
            // limits without a range leave it at the left end.
            const int p = 3 + kfloatTravel ((double) (v - minimum), aw - tw, minimum, maximum, 0);
            lastPosition = p;
            thumbBounds.setX (p);
            if (mainThumb != nullptr)
                mainThumb->KsetThumbPosition (p, thumbBounds.getY());
            break;
        }
        case 4:
            // KcontrolValueChanged works out the same formula to see whether the mark moved, so
            // the two must be changed together. With a height of 52, half the range gives 50 * 0.5
            // = 25.
            lastPosition = (int) ((float) (th - 2) * (1.0f - proportion));
            if (mainThumb != nullptr)
                mainThumb->KsetProportion (proportion);
            break;
        case 8:
            lastPosition = (int) ((float) th * (1.0f - proportion));
            if (compactThumb != nullptr)
                compactThumb->KsetProportion (proportion);
            break;
        case kOptionStyle:
            // In this style lastPosition holds the value itself, not a pixel, and the box is
            // touched only when that differs.
            if (optionBox != nullptr && (lastPosition == kNoPosition || lastPosition != v))
            {
                lastPosition = (int) v;
                kselectOptionOf (v);
            }
            break;
        case kRadioStyle:
            kpaintRadio (g);
            break;
        default:
            break;
    }

    if (valueLabel != nullptr)
        kupdateLabelText();
}

// Expects a dial, which paint has checked. With a visible border the face is drawn one pixel
// smaller all round, so that the fills leave the border uncovered.
void KGUIControlDialComponent::kpaintRadio (juce::Graphics& g)
{
    auto* dial = kgetDial();
    const auto border = KgetBorderColour();
    const bool borderless = border == juce::Colours::transparentBlack || border == juce::Colours::transparentWhite;
    const auto face = borderless ? getLocalBounds().toFloat() : getLocalBounds().reduced (1).toFloat();

    // The button is dimmed while the control holds another value than this button's action value,
    // so the chosen one stands out by staying undimmed.
    if (dial->KgetRawValue() != dial->KgetActionValue())
    {
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (face, 5.0f);
    }
    if (pressed)
    {
        g.setColour (radioPressedTint.withAlpha (0.4f));
        g.fillRoundedRectangle (face, 5.0f);
    }
    auto text = dial->KgetRadioLabel();
    if (text.isEmpty())
        text = dial->KgetControlValueText (dial->KgetActionValue());
    g.setColour (KgetTextColour());
    g.setFont ((float) dial->KgetFontSize());
    g.drawFittedText (text, face.toNearestInt(), juce::Justification::centred, 10, 0.0f);
}

void KGUIControlDialComponent::kupdateLabelText()
{
    auto* control = KgetControl();
    if (control == nullptr || valueLabel == nullptr)
        return;
    // The text is made again only when the displayed value changes. Code that needs a rewrite for
    // the same value sets lastShownValue to kNoValueShown first.
    const double current = control->KgetDisplayValue();
    if (lastShownValue != kNoValueShown && current == lastShownValue)
        return;
    lastShownValue = current;

    const juce::int64 raw = control->KgetRawValue();
    juce::String text;
    // The limit labels also cover values beyond the limits, and the maximum's label wins if both
    // tests hold. With limits 0 to 100 and a minimum label "Off", raw 0 shows "Off" and raw 1 the
    // control's own text.
    if (raw >= effectiveMaximum && maxLabel.isNotEmpty())
        text = maxLabel;
    else if (raw <= effectiveMinimum && minLabel.isNotEmpty())
        text = minLabel;
    else
        text = control->KgetValueText();
    // Without notification, or showing a value would be handled by labelTextChanged as typed
    // input.
    valueLabel->setText (text, juce::dontSendNotification);
}

// This class's own repaint requests for the view go through here, so that repaintCount and
// lastRepaintArea record them.
void KGUIControlDialComponent::krepaint (juce::Rectangle<int> region)
{
    ++repaintCount;
    lastRepaintArea = region;
    repaint (region);
}

void KGUIControlDialComponent::krepaintAll()
{
    krepaint (getLocalBounds());
}

//==============================================================================
void KGUIControlDialComponent::KcontrolValueChanged (KControlBaseComponent*)
{
    // Compares the new position with the painted one and repaints only what changed; the cap
    // itself is moved later by paint. The gesture code calls this as well, to bring the view in
    // line after an action.
    auto* dial = kgetDial();
    if (dial == nullptr)
        return;

    if (style == kOptionStyle)
    {
        const auto v = kgetClampedValue();
        if (lastPosition == kNoPosition || lastPosition != v)
        {
            lastPosition = (int) v;
            kselectOptionOf (v);
        }
        return;
    }
    if (style == kRadioStyle)
    {
        krepaintAll();
        return;
    }
    // Done before the position is compared, since a small change can alter the text without moving
    // the cap by a pixel.
    if (valueLabel != nullptr)
        kupdateLabelText();

    const juce::int64 minimum = effectiveMinimum;
    const juce::int64 maximum = effectiveMaximum;
    const juce::int64 v = kgetClampedValue();
    const int aw = area.getWidth();
    const int ah = area.getHeight();
    const int tw = thumbBounds.getWidth();
    const int th = thumbBounds.getHeight();

    switch (style)
    {
        case 1:
        case 11:
            krepaint (area);
            break;
        case 2:
        case 9:
        {
            const int p = 3 + (int) KControlThumbMath::KgetTravelFromMaximum (v, minimum, maximum, ah - th);
            if (p != lastPosition)
            {
                const int last = lastPosition == kNoPosition ? p : lastPosition;
                // Covers the old and the new place of the cap together: moving a 20-pixel cap from
                // 83 to 23 repaints 80 pixels from y = 23. With no known last position just the
                // new place is repainted.
                krepaint ({ thumbBounds.getX(), juce::jmin (p, last), tw, th + std::abs (p - last) });
            }
            break;
        }
        case 3:
        case 10:
        {
            const int p = 3 + (int) KControlThumbMath::KgetTravelFromMinimum (v, minimum, maximum, aw - tw);
            if (p != lastPosition)
            {
                const int last = lastPosition == kNoPosition ? p : lastPosition;
                krepaint ({ juce::jmin (p, last), thumbBounds.getY(), tw + std::abs (p - last), th });
            }
            break;
        }
        case 4:
        case 8:
        {
            const auto f = (float) KControlThumbMath::KgetValueProportion (v, minimum, maximum);
            const int position = style == 4 ? (int) ((float) (th - 2) * (1.0f - f)) : (int) ((float) th * (1.0f - f));
            if (position != lastPosition)
                krepaint (area);
            break;
        }
        default:
            break;
    }
}

// Takes 64-bit values, so callers may pass the result of a sum that lies beyond the limits; it is
// pulled back to them before being narrowed to int.
void KGUIControlDialComponent::ksend (juce::int64 value)
{
    if (auto* control = KgetControl())
        control->KupdateNetworkDSPValue ((int) juce::jlimit<juce::int64> (effectiveMinimum, effectiveMaximum, value));
}

bool KGUIControlDialComponent::kisSliderCap (int type) const noexcept
{
    return isOneOf (type, { KControlSliderThumb::kVerticalSliderCap, KControlSliderThumb::kHorizontalSliderCap,
                            KControlSliderThumb::kSimpleVerticalSliderCap, KControlSliderThumb::kSimpleHorizontalSliderCap });
}

// Receives press, drag and release from the thumbs. The press fixes dragStart and drags add dx and
// dy to it without moving it, so both must be measured from the press, not from the previous drag.
void KGUIControlDialComponent::KperformThumbAction (int type, int action, double dx, double dy, int userValue)
{
    auto* dial = kgetDial();
    if (dial == nullptr)
        return;

    const juce::int64 minimum = effectiveMinimum;
    const juce::int64 maximum = effectiveMaximum;
    // Limits without a range have no position to map a gesture to: nothing moves or is sent.
    const bool hasRange = KControlThumbMath::KhasRange (minimum, maximum);
    const juce::int64 v = dial->KgetRawValue();
    const int aw = area.getWidth();
    const int ah = area.getHeight();
    const int tw = thumbBounds.getWidth();
    const int th = thumbBounds.getHeight();

    if (action == KControlSliderThumb::kActionPress)
    {
        if (kisSliderCap (type))
        {
            thumbDragging = hasRange;
            // The cap's painted place, so the value does not jump when the cap is taken hold of
            // off its centre.
            dragStart = thumbBounds.getPosition();
        }
        else if (type == KControlSliderThumb::kRoundKnob || type == KControlSliderThumb::kSimpleRoundKnob)
        {
            thumbDragging = hasRange;
            // A knob does not move, so its start is the place a cap would have for the current
            // value. The 3 added here is taken off again in the drag; the text mark and drag area
            // do without it in both places.
            dragStart.y = (int) (KControlThumbMath::KgetTravelFromMaximum (v, minimum, maximum, ah) + 3);
        }
        else if (type == KControlSliderThumb::kTextDialMark)
        {
            thumbDragging = hasRange;
            dragStart.y = (int) KControlThumbMath::KgetTravelFromMaximum (v, minimum, maximum, ah - 2);
        }
        else if (type == KControlSliderThumb::kCompactDragArea)
        {
            thumbDragging = hasRange;
            dragStart.x = (int) KControlThumbMath::KgetTravelFromMinimum (v, minimum, maximum, aw);
        }
        else if (type == KControlSliderThumb::kUpButton || type == KControlSliderThumb::kDownButton)
        {
            // The buttons act on the press alone. The sign of the multiplier gives the direction,
            // and its size comes from the step button pressed last.
            if (hasRange)
                ksend (KControlThumbMath::KgetSteppedValue (v, type == KControlSliderThumb::kUpButton ? stepMultiplier : -stepMultiplier,
                                                            effectiveStep, minimum, maximum));
        }
        else if (type >= KControlSliderThumb::kStep1xButton && type <= KControlSliderThumb::kStep10xButton)
        {
            // Sends nothing; it sets how far the next up or down press goes. The range test above
            // needs the three step types to have consecutive numbers.
            stepMultiplier = type == KControlSliderThumb::kStep1xButton ? 1 : (type == KControlSliderThumb::kStep5xButton ? 5 : 10);
            if (step1xThumb != nullptr && step5xThumb != nullptr && step10xThumb != nullptr)
            {
                for (auto* thumb : { step1xThumb.get(), step5xThumb.get(), step10xThumb.get() })
                {
                    thumb->KsetHighlighted (thumb->KgetThumbType() == type);
                    thumb->repaint();
                }
            }
        }
        else
        {
            KGUIControlComponent::KperformThumbAction (type, action, dx, dy, userValue);
            return;
        }
        KcontrolValueChanged (dial);
        return;
    }

    if (action == KControlSliderThumb::kActionRelease)
    {
        // The drag ends before the base handles the release, and the view is then brought to the
        // value the control holds.
        thumbDragging = false;
        KGUIControlComponent::KperformThumbAction (type, action, dx, dy, userValue);
        KcontrolValueChanged (dial);
        return;
    }

    if (action != KControlSliderThumb::kActionDrag)
    {
        KUtility::KwriteLogText (K_LOG_ERROR,
                                 "KGUIControlDialComponent->KperformThumbAction : Invalid Thumb action:" + juce::String (action));
        KcontrolValueChanged (dial);
        return;
    }

    // Buttons have no drag. The test needs the up, down and step types to lie next to each other
    // in the thumb type order.
    if (type >= KControlSliderThumb::kUpButton && type <= KControlSliderThumb::kStep10xButton)
        return;

    // place is the distance from the minimum's end and travel the whole way, in pixels. Vertical
    // gestures are turned round, since y grows downwards: with travel 80, a start at 23 and dy =
    // 20, place is 80 - 40 = 40, half the range. The inner jmax keeps jlimit's bounds in order
    // when the travel is negative.
    double place = 0.0;
    double travel = 0.0;
    if (type == KControlSliderThumb::kVerticalSliderCap || type == KControlSliderThumb::kSimpleVerticalSliderCap)
    {
        travel = ah - th;
        place = travel - juce::jlimit (0.0, juce::jmax (0.0, travel), dragStart.y + dy - 3.0);
    }
    else if (type == KControlSliderThumb::kHorizontalSliderCap || type == KControlSliderThumb::kSimpleHorizontalSliderCap)
    {
        travel = aw - tw;
        place = juce::jlimit (0.0, juce::jmax (0.0, travel), dragStart.x + dx - 3.0);
    }
    else if (type == KControlSliderThumb::kRoundKnob || type == KControlSliderThumb::kSimpleRoundKnob)
    {
        travel = ah;
        place = travel - juce::jlimit (0.0, juce::jmax (0.0, travel), dragStart.y + dy - 3.0);
    }
    else if (type == KControlSliderThumb::kTextDialMark)
    {
        travel = ah - 2;
        place = travel - juce::jlimit (0.0, juce::jmax (0.0, travel), dragStart.y + dy);
    }
    else if (type == KControlSliderThumb::kCompactDragArea)
    {
        travel = aw;
        place = juce::jlimit (0.0, juce::jmax (0.0, travel), dragStart.x + dx);
    }
    else
    {
        KGUIControlComponent::KperformThumbAction (type, action, dx, dy, userValue);
        return;
    }

    // A drag needs a range and a travel to map onto; without either nothing is sent.
    if (! thumbDragging || ! hasRange || travel <= 0.0)
        return;
    ksend (KControlThumbMath::KgetValueAtTravel (place, travel, minimum, maximum));
    KcontrolValueChanged (dial);
}

//==============================================================================
void KGUIControlDialComponent::labelTextChanged (juce::Label* label)
{
    auto* dial = kgetDial();
    if (dial == nullptr || label == nullptr)
        return;

    const auto text = label->getText();
    if (! KUtility::KisValidDecimalText (text))
    {
        // Text that is not a number is replaced by the control's current text and nothing is sent.
        label->setText (dial->KgetValueText(), juce::dontSendNotification);
        return;
    }
    if (! KControlThumbMath::KhasRange (effectiveMinimum, effectiveMaximum))
        return;
    // The user types the displayed value; the control turns it into its raw value, which is then
    // held to the limits.
    const juce::int64 value = juce::jlimit<juce::int64> (effectiveMinimum, effectiveMaximum,
                                                         dial->KgetDSPValue (text.getDoubleValue()));
    // Confirming the editor without a real change sends nothing.
    if (value != dial->KgetRawValue())
        ksend (value);
    KcontrolValueChanged (dial);
}

// The editor is JUCE's own component, so it is given the model's font and the view's colours each
// time it opens; the clear background lets the view show through.
void KGUIControlDialComponent::editorShown (juce::Label*, juce::TextEditor& editor)
{
    if (auto* model = kgetSizableModel())
        editor.setFont (juce::Font ((float) model->KgetFontSize()));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, KgetTextColour());
    editor.setColour (juce::TextEditor::highlightedTextColourId, KgetTextColour());
}

void KGUIControlDialComponent::editorHidden (juce::Label*, juce::TextEditor&)
{
    // The label may now hold the text as typed. Forgetting the shown value makes the next update
    // write the control's formatting even when the value is the same.
    lastShownValue = kNoValueShown;
}

void KGUIControlDialComponent::comboBoxChanged (juce::ComboBox* box)
{
    auto* dial = kgetDial();
    if (dial == nullptr || box == nullptr)
        return;
    const int itemID = box->getSelectedId();
    // Neither the notice of a cut list nor an empty selection stands for a value.
    if (itemID == kTooManyItemsID || itemID == 0)
        return;
    // The reverse of the ID rule in kbuildOptionBox: with minimum -10, ID 11 gives 0. The sum is
    // made in 64 bits, so it cannot overflow.
    ksend ((juce::int64) effectiveMinimum + itemID - 1);
    krepaintAll();
}

void KGUIControlDialComponent::KlabelMouseDown (const juce::MouseEvent& event)
{
    // Set anew at each press, so a plain press or a locked control ends an earlier gesture. The
    // event is converted to the view's coordinates before it is passed on.
    labelCtrlGesture = ! locked && event.mods.isCtrlDown();
    if (labelCtrlGesture)
        mouseDown (event.getEventRelativeTo (this));
}

// The flag is cleared before locked is looked at, so a control that became locked during the
// gesture does not leave it set for a later release.
void KGUIControlDialComponent::KlabelMouseUp (const juce::MouseEvent& event)
{
    // Also when Ctrl was let go before the button: the view's drag ends only here.
    if (std::exchange (labelCtrlGesture, false) && ! locked)
        KforwardMouseEvent (0, event.getEventRelativeTo (this));
}

void KGUIControlDialComponent::KlabelMouseDrag (const juce::MouseEvent& event)
{
    // The Ctrl-gesture the label passed on at its press goes on as the view's own drag: a
    // live control starts its drag-and-drop onto a page from here.
    if (labelCtrlGesture && ! locked)
        mouseDrag (KasCtrlGesture (event).getEventRelativeTo (this));
}

void KGUIControlDialComponent::KliveMouseDown (const juce::MouseEvent& event)
{
    KGUIControlComponent::KliveMouseDown (event);
    if (locked)
        return;
    // Shown only by the radio style, which tints its face while held down.
    pressed = true;
    krepaintAll();
}

void KGUIControlDialComponent::KliveMouseUp (const juce::MouseEvent& event)
{
    KGUIControlComponent::KliveMouseUp (event);
    if (locked)
        return;
    pressed = false;
    // The radio button sends on release, not on press, and sends its action value directly,
    // without the clamping ksend would apply.
    if (auto* dial = kgetDial(); dial != nullptr && style == kRadioStyle)
        dial->KupdateNetworkDSPValue ((int) dial->KgetActionValue());
    krepaintAll();
}

bool KGUIControlDialComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    return kgetPropertiesWithDetailConfig (list, editFlag, editableFlag);
}

bool KGUIControlDialComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // The 3rd-party dialog's toggle flag: set for the dial, not for meters and LEDs.
    return ksetPropertyOrOpenDetailConfig (propertyNumber, value, true, true);
}
