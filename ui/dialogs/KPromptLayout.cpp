/*
 * Computes where a prompt's parts go, paints its background and styles its label and buttons.
 * Kcompute only returns rectangles, so the caller has to apply them.
 */
#include "ui/dialogs/KPromptLayout.h"

#include "foundation/KLocalizedText.h"
#include "ui/dialogs/KBaseDialog.h"

#include <algorithm>

namespace KPromptLayout
{
    KBoxes Kcompute (int w, int h, int r)
    {
        // At least 30 pixels stay free on both sides: w = 400 gives a field 340 wide at 30, w =
        // 600 one 400 wide at 100.
        const int f = std::min (w - 60, 400);
        const int left = (w - f) / 2;
        // The 40 is the button strip at the bottom. With h = 200 and r = 30, the prompt lies at 35
        // and the field at 80, half a row below the prompt's end.
        const int top = (h - 3 * r - 40) / 2;

        KBoxes boxes;
        boxes.prompt = { left, top, f, r };
        boxes.field = { left, top + 3 * r / 2, f, r };
        boxes.ok = { w / 2 - 110, h - 40, 70, 30 };
        boxes.cancel = { w / 2 + 40, h - 40, 70, 30 };
        return boxes;
    }

    void Kpaint (juce::Graphics& g, juce::Rectangle<int> bounds)
    {
        g.fillAll (juce::Colour (KBaseDialog::kBackgroundColour));
        g.setColour (juce::Colour (KBaseDialog::kPromptColour));
        g.drawRect (bounds.toFloat(), 1.0f);
    }

    void KsetUp (juce::Component& dialog, juce::Label& prompt, int fontHeight, juce::TextButton& ok, juce::TextButton& cancel)
    {
        prompt.setJustificationType (juce::Justification::centredLeft);
        prompt.setFont (juce::Font ((float) fontHeight));
        prompt.setColour (juce::Label::textColourId, juce::Colour (KBaseDialog::kPromptColour));
        ok.setButtonText (KUtility::KgetLocalizedText (79));
        cancel.setButtonText (KUtility::KgetLocalizedText (80));
        dialog.addAndMakeVisible (prompt);
        dialog.addAndMakeVisible (ok);
        dialog.addAndMakeVisible (cancel);
    }
}
