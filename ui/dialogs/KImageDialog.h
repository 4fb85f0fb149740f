#pragma once

#include "ui/dialogs/KBaseDialog.h"

#include <memory>

/** Shows one picture stretched over the whole dialog (a processor's wiring diagram), or the
    red "wiring diagram not found" when it has none; a click anywhere closes it. Made once,
    released at shutdown; each opening replaces the picture. Message thread. */
class KImageDialog : public KBaseDialog,
                     public juce::Component
{
public:
    static constexpr int kReleaseRank = 21;
    static constexpr int kCallbackID = 0;

    ~KImageDialog() override;

    /** Makes the dialog on first use, then takes the encoded image bytes (may be null) in
        place of the ones it held and repaints. */
    static KImageDialog* KgetInstance (std::unique_ptr<juce::MemoryBlock> imageData);
    static void KreleaseInstance();

    const juce::MemoryBlock* KgetImageData() const noexcept { return imageData.get(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    KImageDialog();

    std::unique_ptr<juce::MemoryBlock> imageData;
    juce::Image picture; // the decoded image data; invalid when it holds no picture

    JUCE_DECLARE_NON_COPYABLE (KImageDialog)
};
