/*
 * Sets the fonts and colours of parameter rows and draws the frame and title of a section through
 * the set-up screen's helpers.
 */
#include "ui/dialogs/KParameterRowLook.h"

#include "ui/dialogs/KBaseDialog.h"
#include "ui/setup/KSetupScreenLook.h"

void KParameterRowLook::KstyleLabel (juce::Label& label)
{
    label.setFont (juce::Font (15.0f));
    label.setJustificationType (juce::Justification::centredRight);
    label.setColour (juce::Label::textColourId, juce::Colour (KBaseDialog::kCaptionColour));
    // Clicks on a caption go through to whatever lies beneath it, children included.
    label.setInterceptsMouseClicks (false, false);
}

void KParameterRowLook::KstyleEditor (juce::TextEditor& editor)
{
    editor.setFont (juce::Font (15.0f));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (KBaseDialog::kEditableFieldColour));
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::black);
}

void KParameterRowLook::KdrawSection (juce::Graphics& g, int width, int top, int height, const juce::String& title, int titleWidth)
{
    // At a width of 650 the frame runs from x = 50 to x = 600; the title starts 5 right of and 2
    // below its corner.
    KSetupScreenLook::KdrawSectionFrame (g, { 50, top, width - 100, height });
    KSetupScreenLook::KdrawSectionTitle (g, title, { 55, top + 2, titleWidth, 15 });
}
