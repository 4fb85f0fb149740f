#pragma once

#include "ui/widgets/KPropertyInputBox.h"
#include "ui/widgets/KTextEditor.h"

/** A property box around a text editor. Every keystroke is checked (KisValidText) and an
    invalid one is undone at once; a marker "<-->" left in the text is stripped. Return and
    leaving the field commit the text (KcommitText); Escape puts back the text last set from
    outside. Message thread only. */
class KBaseInputTextBox : public KPropertyInputBox,
                          public juce::TextEditor::Listener
{
public:
    KBaseInputTextBox();
    ~KBaseInputTextBox() override;

    /** Shows the text as set from outside (the mixed marker in the mixed state). */
    void KsetValueText (const juce::String& text);

    void KsetEnabled (bool shouldBeEnabled) override;
    juce::Component* KgetComponent() override { return &editor; }
    void KshowMixedValue() override;

    /** Whether a text the user has typed may stand. */
    virtual bool KisValidText (const juce::String& candidate) = 0;

    /** Reports what the editor holds, when the kind of box reports at all. */
    virtual void KcommitText (juce::TextEditor& source) = 0;

    /** Whether the user has typed into the box since its text was last committed or set. */
    bool KhasUncommittedEdit() const noexcept { return uncommittedEdit; }

    /** Commits what the user typed, as Return or leaving the field does. */
    void KcommitEdit();

    KTextEditor& KgetEditor() noexcept { return editor; }

    /** The text last put in from outside (or the marker): what Escape goes back to. */
    const juce::String& KgetShownText() const noexcept { return shownText; }

    /** The last text that passed the check. */
    const juce::String& KgetAcceptedText() const noexcept { return acceptedText; }

    void textEditorTextChanged (juce::TextEditor& source) override;
    void textEditorReturnKeyPressed (juce::TextEditor& source) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& source) override;
    void textEditorFocusLost (juce::TextEditor& source) override;

private:
    KTextEditor editor { true };
    juce::String shownText;
    juce::String acceptedText;
    bool uncommittedEdit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBaseInputTextBox)
};

/** A box for a single-line text; reports the text as a String. */
class KStringInputTextBox : public KBaseInputTextBox
{
public:
    KStringInputTextBox() = default;

    /** Shows the text, or the marker in the mixed state; unchanged values are not shown again. */
    void KsetValue (const juce::String& text);

    const juce::String& KgetValue() const noexcept { return value; }

    bool KisValidText (const juce::String&) override { return true; }
    void KcommitText (juce::TextEditor& source) override;

private:
    juce::String value;
};

/** A string box of several lines: Return starts a new line, so only leaving the field commits. */
class KMultilineInputTextBox : public KStringInputTextBox
{
public:
    KMultilineInputTextBox();
};

/** Shows a date as text; what the user types is never reported. */
class KDateSelectorBox : public KStringInputTextBox
{
public:
    void KcommitText (juce::TextEditor&) override {}
};

/** Shows a time as text; what the user types is never reported. */
class KTimeSelectorBox : public KStringInputTextBox
{
public:
    void KcommitText (juce::TextEditor&) override {}
};

/** A box for a signed decimal integer. A typed text is valid when it holds only digits and
    at most one leading sign, and its value lies within the box's range; the empty text and a
    lone sign count as 0. */
class KNumberInputTextBox : public KBaseInputTextBox
{
public:
    static constexpr juce::int64 kDefaultMaximum = 0x0fffffffffffffffLL;  // 2^60 - 1
    static constexpr juce::int64 kDefaultMinimum = -kDefaultMaximum;

    KNumberInputTextBox() = default;

    bool KisValidText (const juce::String& candidate) override;

    /** Reads an optional sign and then digits up to the first other character; a number
        beyond low .. high gives the nearest of the two. The empty text and a lone sign give 0. */
    static juce::int64 KconvertToInteger (const juce::String& text, juce::int64 low, juce::int64 high) noexcept;

protected:
    /** The setter of both widths: shows the number, or the marker in the mixed state (the
        value then becomes the no-value marker). */
    template <typename Number>
    void KshowNumber (Number& value, Number number);

    /** The commit of both widths: the text converted into the width, reported when it
        changed or the box is mixed. */
    template <typename Number>
    void KcommitNumber (Number& value, juce::TextEditor& source);

private:
    const juce::int64 maximum = kDefaultMaximum;
    const juce::int64 minimum = kDefaultMinimum;
};

/** An integer box that commits into 32 bits: a number beyond them becomes the nearest limit. */
class KInt32InputTextBox : public KNumberInputTextBox
{
public:
    /** Shows the number, or the marker in the mixed state (the value is then the no-value marker). */
    void KsetValue (juce::int32 number);

    juce::int32 KgetValue() const noexcept { return value; }

    void KcommitText (juce::TextEditor& source) override;

private:
    juce::int32 value = kMixedValueID;
};

/** An integer box that commits 64-bit numbers. */
class KInt64InputTextBox : public KNumberInputTextBox
{
public:
    void KsetValue (juce::int64 number);

    juce::int64 KgetValue() const noexcept { return value; }

    void KcommitText (juce::TextEditor& source) override;

private:
    juce::int64 value = kMixedValueID;
};
