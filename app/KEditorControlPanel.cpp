/*
 * Fits a processor's live panel into the content of an editor panel and passes the zoom to both,
 * while resizing is held to a fixed width-to-height ratio unless the panel is maximised.
 */
#include "app/KEditorControlPanel.h"

#include "ui/processorpanel/KProcessorControlPanelEditor.h"

#include <cmath>

KEditorControlPanel::KEditorControlPanel (KBaseTitleBarPanel* owner)
    : KEditorPanel (owner, 0)
{
    if (auto* bar = KgetTitleBar())
        bar->KhideZoomSlider();
}

KEditorControlPanel::~KEditorControlPanel()
{
    processorPanel.reset();
}

void KEditorControlPanel::KsetProcessorPanel (std::unique_ptr<KProcessorControlPanelEditor> panel)
{
    processorPanel = std::move (panel);
    if (processorPanel == nullptr)
        return;
    // The same margins as in resized: 1000 by 720 less 6 and 21 gives 994 by 699.
    processorPanel->setBounds (3, 18, 994, 699);
    addAndMakeVisible (*processorPanel);
}

juce::Point<int> KEditorControlPanel::KkeepAspect (int width, int height)
{
    if (height <= 0)
        return { width, height };
    // At 1200 by 720 the ratio 1.67 is too wide and the width becomes 1000; at 1000 by 900 the
    // height becomes 720.
    if ((float) width / (float) height >= kAspectRatio)
        return { (int) std::lround ((float) height * kAspectRatio), height };
    return { width, (int) std::lround ((float) width / kAspectRatio) };
}

void KEditorControlPanel::resized()
{
    if (! KisMaximised())
    {
        const auto kept = KkeepAspect (getWidth(), getHeight());
        if (kept.x != getWidth() || kept.y != getHeight())
        {
            // Runs resized again with the kept size.
            setSize (kept.x, kept.y);
            return;
        }
    }
    KEditorPanel::resized();
    if (processorPanel != nullptr)
        processorPanel->setBounds (3, 18, getWidth() - 6, getHeight() - 21);
}

void KEditorControlPanel::KsetZoom (float scale)
{
    if (processorPanel != nullptr)
        processorPanel->KsetZoomScale (scale);
    KEditorPanel::KsetZoom (scale);
}
