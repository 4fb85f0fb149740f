#pragma once

#include <juce_graphics/juce_graphics.h>

class KControlPanelContainer;

/** The background picture of a control page, as its editor and its run-time display show it. */
namespace KControlPageBackground
{
    /** Brings the picture up to date with the page: an empty picture name removes it; a page
        without picture bytes yet, or whose picture name changed, first reads the file, and
        when that fails nothing changes (false, the old picture stays); otherwise the picture
        is decoded from the page's bytes (null when they are no PNG, JPEG or GIF). True when
        the picture was replaced. Message thread. */
    bool KreloadPicture (KControlPanelContainer& page, juce::Image& picture);
}
