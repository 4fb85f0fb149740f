/*
 * Builds a square image button that uses one decoded image for its normal, hovered and pressed
 * states.
 */
#include "ui/widgets/KArrowButton.h"

#include "foundation/KOutsideImage.h"

namespace KUtility
{
    std::unique_ptr<juce::ImageButton> KmakeArrowButton (const char* imageName, int size)
    {
        constexpr float hoverOpacity = 0.8f;
        auto button = std::make_unique<juce::ImageButton>();
        const auto image = KdecodeResourceImage (imageName);
        // The button keeps its own size and scales the image into it with its proportions kept;
        // the transparent overlays add no tint.
        button->setImages (false, true, true,
                           image, 1.0f, juce::Colours::transparentBlack,
                           image, hoverOpacity, juce::Colours::transparentBlack,
                           image, hoverOpacity, juce::Colours::transparentBlack);
        button->setSize (size, size);
        return button;
    }
}
