#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace KUtility
{
    /** A square image button of the named resource (an empty image when there is none): the
        image at full opacity, at 0.8 while hovered or pressed. */
    std::unique_ptr<juce::ImageButton> KmakeArrowButton (const char* imageName, int size);
}
