#pragma once

#include "app/KEditorPanel.h"

#include <memory>

class KProcessorControlPanelEditor;

/** The editor panel that hosts a processor's live panel (the configuration-driven control
    panel or a model's hand-built editor). It keeps the panel's aspect (1000 by 720) while the
    user resizes it, and zooms the processor panel with its slider hidden. Owns the processor
    panel. Message thread only. */
class KEditorControlPanel : public KEditorPanel
{
public:
    /** The width over the height that resizing keeps (1000 / 720). */
    static constexpr float kAspectRatio = 1.3888888f;

    explicit KEditorControlPanel (KBaseTitleBarPanel* owner);
    ~KEditorControlPanel() override;

    /** The previous processor panel is deleted; the new one is placed under the title bar. */
    void KsetProcessorPanel (std::unique_ptr<KProcessorControlPanelEditor> panel);
    KProcessorControlPanelEditor* KgetProcessorPanel() const noexcept { return processorPanel.get(); }

    void KsetZoom (float scale) override;
    void resized() override;

    /** The size that keeps the aspect: the longer side is cut, rounded to the nearest pixel. */
    static juce::Point<int> KkeepAspect (int width, int height);

private:
    std::unique_ptr<KProcessorControlPanelEditor> processorPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KEditorControlPanel)
};
