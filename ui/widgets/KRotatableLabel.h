#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A label that can be drawn turned by a quarter or a half turn (the side panels' vertical
    captions). Rotation 1 and 3 are the two quarter turns, 2 the half turn, 0 none. The text
    stands at the top of the label, centred (justification 0), left (1) or right (any other
    value). Message thread. */
class KRotatableLabel : public juce::Component
{
public:
    KRotatableLabel();

    /** The list variant's constructor: the row background and the text colour. */
    KRotatableLabel (juce::Colour background, juce::Colour text);

    ~KRotatableLabel() override = default;

    /** Stores the text; the caller repaints. */
    void KsetText (const juce::String& newText) { text = newText; }
    const juce::String& KgetText() const noexcept { return text; }

    /** Stores both; the rotation takes effect at the next layout. */
    void KsetRotationAndJustification (int newRotation, int newJustification);
    int KgetRotation() const noexcept { return rotation; }
    int KgetJustification() const noexcept { return justification; }

    void KsetColours (juce::Colour background, juce::Colour textColour);
    juce::Colour KgetBackgroundColour() const noexcept { return backgroundColour; }
    juce::Colour KgetTextColour() const noexcept { return textColour; }

    void KsetRowHeight (int height) { rowHeight = height; }
    int KgetRowHeight() const noexcept { return rowHeight; }

    void KsetFontHeight (float height) { fontHeight = height; }
    float KgetFontHeight() const noexcept { return fontHeight; }

    /** Sets the transform of the rotation for the label's present size. */
    void resized() override;

    void paint (juce::Graphics& g) override;

protected:
    /** The framework's justification of the stored one: always at the top. */
    juce::Justification KgetTextJustification() const noexcept;

private:
    int rotation = 0;
    int justification = 0;
    juce::Colour textColour { 0xff000000 };
    juce::Colour backgroundColour { juce::Colours::white };
    int rowHeight = 20;
    juce::String text;
    float fontHeight = 20.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRotatableLabel)
};

/** Rows of texts, each on its own background strip with one-pixel gaps between them. The
    text arrays belong to the owner, who keeps them alive while the list may paint; a row
    whose replacement text is not empty shows that text instead. */
class KRotatableLabelList : public KRotatableLabel
{
public:
    KRotatableLabelList (juce::Colour background, juce::Colour text);
    ~KRotatableLabelList() override = default;

    /** The row texts (count entries) and so the number of rows. */
    void KsetTexts (const juce::String* texts, int count);

    /** The replacement texts, only when count is the present number of rows; otherwise the
        replacements stay as they are. */
    void KsetAlternativeTexts (const juce::String* texts, int count);

    int KgetNumRows() const noexcept { return numRows; }
    const juce::String* KgetAlternativeTexts() const noexcept { return alternativeTexts; }

    void paint (juce::Graphics& g) override;

private:
    int numRows = 0;
    const juce::String* rowTexts = nullptr;
    const juce::String* alternativeTexts = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRotatableLabelList)
};
