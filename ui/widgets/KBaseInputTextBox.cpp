/*
 * Checks what is typed into a text editor and reports it as a string or integer value. Outside
 * values enter through KsetValue, which drops repeats and passes the text to KsetValueText;
 * keystrokes enter through textEditorTextChanged, which keeps or undoes them. Return and loss of
 * focus run KcommitEdit, then the kind's KcommitText. Except on Escape, acceptedText is up to date
 * before the editor is written to, so the change callback finds nothing new.
 */
#include "ui/widgets/KBaseInputTextBox.h"

#include "ui/widgets/KLookAndFeel.h"

#include <limits>

KBaseInputTextBox::KBaseInputTextBox()
{
    editor.addListener (this);
    acceptedText = juce::String();
    editor.setText (acceptedText, true);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (kEnabledBackgroundColour));
    editor.setFont (juce::Font (gFontHeight12, juce::Font::plain));
}

KBaseInputTextBox::~KBaseInputTextBox()
{
    editor.removeListener (this);
}

void KBaseInputTextBox::KsetValueText (const juce::String& text)
{
    if (KisMixed())
    {
        KshowMixedValue();
        return;
    }

    // Compares with the last accepted text, typed or set, so repeating what the user just typed
    // leaves the caret alone. After a mixed state shownText is still the marker, which forces the
    // write.
    if (text != acceptedText || shownText == kMixedValueText)
    {
        uncommittedEdit = false;
        acceptedText = text;
        shownText = text;
        editor.setText (text, true);
        // A value wider than the box reads from its start, as a name is read; the caret of
        // someone typing in the box stays where it is.
        if (! editor.hasKeyboardFocus (true))
            editor.setCaretPosition (0);
    }
}

void KBaseInputTextBox::KsetEnabled (bool shouldBeEnabled)
{
    editor.setEnabled (shouldBeEnabled);
    editor.setColour (juce::TextEditor::backgroundColourId,
                      juce::Colour (shouldBeEnabled ? kEnabledBackgroundColour : kDisabledBackgroundColour));
}

void KBaseInputTextBox::KshowMixedValue()
{
    shownText = kMixedValueText;
    acceptedText = kMixedValueText;
    editor.setText (acceptedText, true);
}

void KBaseInputTextBox::textEditorTextChanged (juce::TextEditor& source)
{
    const auto text = source.getText();
    if (text == kMixedValueText)
        return;

    // A keystroke into the marker leaves the marker's characters around what was typed.
    const auto candidate = text.contains (kMixedValueText) ? text.replace (kMixedValueText, {}) : text;
    if (candidate == acceptedText)
        return;

    // In a number box showing the marker, typing 7 at its end gives "<-->7"; the candidate "7"
    // passes and replaces the whole text. An x fails, and the marker returns.
    if (KisValidText (candidate))
    {
        uncommittedEdit = true;
        acceptedText = candidate;
        if (candidate != text)
            source.setText (acceptedText, true);
    }
    else
    {
        source.setText (acceptedText, true);
    }
}

void KBaseInputTextBox::KcommitEdit()
{
    uncommittedEdit = false;
    KcommitText (editor);
}

void KBaseInputTextBox::textEditorReturnKeyPressed (juce::TextEditor&)
{
    KcommitEdit();
}

void KBaseInputTextBox::textEditorEscapeKeyPressed (juce::TextEditor& source)
{
    // Reports nothing. Unless the restored text is the marker, the change callback checks it like
    // typed text and brings acceptedText back in line.
    source.setText (shownText, true);
}

void KBaseInputTextBox::textEditorFocusLost (juce::TextEditor&)
{
    KcommitEdit();
}

//==============================================================================
void KStringInputTextBox::KsetValue (const juce::String& text)
{
    if (KisMixed())
    {
        KshowMixedValue();
        value = kMixedValueText;
        return;
    }

    // While "abcd" is being typed over the value "abc", a refresh with "abc" stops here and the
    // typing survives, because value changes only when set or committed.
    if (text != value || value == kMixedValueText)
    {
        value = text;
        KsetValueText (text);
    }
}

void KStringInputTextBox::KcommitText (juce::TextEditor& source)
{
    const auto text = source.getText();
    if (text == kMixedValueText)
        return;

    // In the mixed state an unchanged text still goes out, so that it reaches every object.
    if (text != value || KisMixed())
    {
        value = text;
        KreportValue (text);
    }
}

KMultilineInputTextBox::KMultilineInputTextBox()
{
    auto& editor = KgetEditor();
    editor.setMultiLine (true, true);
    editor.setReturnKeyStartsNewLine (true);
}

//==============================================================================
bool KNumberInputTextBox::KisValidText (const juce::String& candidate)
{
    if (! candidate.containsOnly ("+-0123456789"))
        return false;
    if (candidate.lastIndexOfAnyOf ("+-") > 0)
        return false;

    // The full 64-bit limits keep an overlong text out of range: twenty nines stop at
    // 9223372036854775807, which is above the maximum of 1152921504606846975, and are refused.
    const auto number = KconvertToInteger (candidate, std::numeric_limits<juce::int64>::min(),
                                           std::numeric_limits<juce::int64>::max());
    return number >= minimum && number <= maximum;
}

juce::int64 KNumberInputTextBox::KconvertToInteger (const juce::String& text, juce::int64 low, juce::int64 high) noexcept
{
    auto p = text.getCharPointer();
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = (*p == '-');
        ++p;
    }

    // Accumulate the magnitude toward the limit on the side of the sign, stopping there, so
    // that no digit string can overflow.
    const juce::uint64 limit = negative ? (juce::uint64) 0 - (juce::uint64) low : (juce::uint64) high;
    juce::uint64 magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const auto digit = (juce::uint64) (*p - '0');
        // Tests magnitude * 10 + digit > limit without overflowing. With limit 2147483647 and
        // magnitude 214748364, digit 7 gives 214748364 on the right and passes; digit 8 gives
        // 214748363 and returns the limit. A limit below 9 could wrap the subtraction.
        if (magnitude > (limit - digit) / 10)
            return negative ? low : high;
        magnitude = magnitude * 10 + digit;
    }

    if (! negative)
        return (juce::int64) magnitude;
    // A magnitude of 2^63 does not fit the signed type and cannot be negated there, so low is
    // returned directly.
    return magnitude == (juce::uint64) 0 - (juce::uint64) low ? low : -(juce::int64) magnitude;
}

//==============================================================================
// Both widths behave alike; only the conversion's limits and the var's type differ.
template <typename Number>
void KNumberInputTextBox::KshowNumber (Number& value, Number number)
{
    if (KisMixed())
    {
        KshowMixedValue();
        value = kMixedValueID;
        return;
    }

    // A fresh box holds kMixedValueID with an empty text; without the second test, setting that
    // very number would show nothing.
    if (number != value || value == kMixedValueID)
    {
        value = number;
        KsetValueText (juce::String (number));
    }
}

template <typename Number>
void KNumberInputTextBox::KcommitNumber (Number& value, juce::TextEditor& source)
{
    const auto text = source.getText();
    // Caught before the conversion, which would read the marker as 0.
    if (text == kMixedValueText)
        return;

    // Clamping to the limits of Number makes the cast lossless: the 32-bit box turns 3000000000
    // into 2147483647.
    const auto number = (Number) KconvertToInteger (text, std::numeric_limits<Number>::min(), std::numeric_limits<Number>::max());
    if (number != value || KisMixed())
    {
        value = number;
        KreportValue (number);
    }
}

void KInt32InputTextBox::KsetValue (juce::int32 number)
{
    KshowNumber (value, number);
}

void KInt32InputTextBox::KcommitText (juce::TextEditor& source)
{
    KcommitNumber (value, source);
}

void KInt64InputTextBox::KsetValue (juce::int64 number)
{
    KshowNumber (value, number);
}

void KInt64InputTextBox::KcommitText (juce::TextEditor& source)
{
    KcommitNumber (value, source);
}
