/*
 * Holds the drawing and control states that the setup screens share, so that colours, fonts and
 * name checks come out alike on each of them. The draw functions set their own colour and, for
 * text, a font height that goes through KscaledHeight, and leave both set in the graphics context.
 * The state functions change a control's look, and for fields also whether it is enabled.
 * KacceptNameOrRestore is the one function here that can open a message box.
 */
#include "ui/setup/KSetupScreenLook.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "ui/widgets/KLookAndFeel.h"

namespace KSetupScreenLook
{
    float KscaledHeight (float height)
    {
        // A scale of zero or below counts as 1, so text never gets a height of zero or less from
        // it.
        return height * (gFontScale > 0.0f ? gFontScale : 1.0f);
    }

    void KfillBackground (juce::Graphics& g, const juce::Component& screen)
    {
        g.setColour (juce::Colour (kBackground));
        g.fillRect (screen.getLocalBounds());
    }

    void KdrawSectionFrame (juce::Graphics& g, juce::Rectangle<int> area)
    {
        g.setColour (juce::Colour (kSectionFrame));
        // The line is centred on the area's edge, so half of its width falls outside the area.
        g.drawRoundedRectangle (area.toFloat(), kFrameCorner, kFrameLine);
    }

    void KdrawSectionTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
    {
        g.setColour (juce::Colour (kSectionTitle));
        g.setFont (KscaledHeight (kTitleFontHeight));
        g.drawText (text, area, juce::Justification::centredLeft, true);
    }

    void KdrawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
    {
        g.setColour (juce::Colour (kCaption));
        g.setFont (KscaledHeight (kCaptionFontHeight));
        g.drawText (text, area, juce::Justification::centredLeft, true);
    }

    juce::Colour KfieldColour (bool editing)
    {
        return juce::Colour (editing ? kFieldEditing : kFieldLocked);
    }

    void KshowFieldState (juce::TextEditor& editor, bool editing)
    {
        // Enabling and colour change together, so a field that looks locked also takes no input.
        editor.setEnabled (editing);
        editor.setColour (juce::TextEditor::backgroundColourId, KfieldColour (editing));
    }

    void KshowFieldState (juce::ComboBox& box, bool editing)
    {
        box.setEnabled (editing);
        box.setColour (juce::ComboBox::backgroundColourId, KfieldColour (editing));
    }

    void KshowSwitchState (juce::TextButton& button, bool on, const juce::String& text)
    {
        button.setButtonText (text);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (on ? kSwitchOn : kSwitchOff));
        // A TextButton picks its text colour by its toggle state, which is not touched here;
        // setting both ids keeps the text white either way.
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (kSwitchText));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (kSwitchText));
    }

    juce::String KstateWord (bool on)
    {
        return KUtility::KgetLocalizedText (on ? kEnabledRow : kDisabledRow);
    }

    bool KacceptNameOrRestore (juce::TextEditor& editor, const juce::String& prefix, const juce::String& storedName)
    {
        // This copy is taken before the editor is reset, so the choice of message below still
        // judges what was typed. Spaces count as characters: 32 pass, 33 are refused.
        const auto text = editor.getText();
        if (text.length() >= 1 && text.length() <= kMaxNameLength)
            return true;

        // The stored name goes back before the box opens: the box takes the focus, and the
        // focus-lost check that runs meanwhile must not warn a second time.
        editor.setText (storedName, juce::dontSendNotification);
        // An empty entry gets the empty-name message; what else arrives here is longer than the
        // limit.
        KUtility::KshowWarningOkCancelBox (prefix
                                           + KUtility::KgetLocalizedMessageText (text.isEmpty() ? kEmptyNameMessageRow
                                                                                                : kLongNameMessageRow));
        return false;
    }
}
