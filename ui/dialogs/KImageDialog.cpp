#include "ui/dialogs/KImageDialog.h"

#include "foundation/KOutsideImage.h"

namespace
{
    const juce::Colour kImageBackground { 80, 80, 80 };
    const juce::Colour kImageOutline { 85, 85, 85 };

    std::unique_ptr<KImageDialog>& cachedImageDialog()
    {
        static std::unique_ptr<KImageDialog> instance;
        return instance;
    }
}

KImageDialog::KImageDialog()
{
    setSize (650, 400);
}

KImageDialog::~KImageDialog() = default;

KImageDialog* KImageDialog::KgetInstance (std::unique_ptr<juce::MemoryBlock> data)
{
    auto& instance = cachedImageDialog();
    if (instance == nullptr)
    {
        instance.reset (new KImageDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KImageDialog::KreleaseInstance);
    }
    instance->imageData = std::move (data);
    // The bytes come from a preset, which may come from anywhere: decoded once, by the one
    // reader of outside pictures, and never while painting.
    instance->picture = instance->imageData != nullptr ? KUtility::KdecodeOutsideImage (*instance->imageData) : juce::Image();
    instance->repaint();
    return instance.get();
}

void KImageDialog::KreleaseInstance()
{
    cachedImageDialog().reset();
}

void KImageDialog::mouseDown (const juce::MouseEvent&)
{
    KcloseWithResult (0);
}

void KImageDialog::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds();
    g.fillAll (kImageBackground);
    g.setColour (kImageOutline);
    g.drawRect (area, 1);

    if (imageData == nullptr)
    {
        g.setColour (juce::Colours::red);
        g.setFont (30.0f);
        g.drawText ("wiring diagram not found", area, juce::Justification::centred, false);
        return;
    }

    // Data that holds no readable picture leaves the outline alone.
    if (! picture.isValid())
        return;
    g.drawImage (picture, 0, 0, area.getWidth(), area.getHeight(), 0, 0, picture.getWidth(), picture.getHeight());
}
