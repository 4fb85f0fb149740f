/*
 * Decides whether a page's picture is cleared, kept or decoded again, and reads the file only when
 * the page reports no picture data.
 */
#include "ui/editors/KControlPageBackground.h"

#include "foundation/KOutsideImage.h"
#include "project/KControlPanelContainer.h"

namespace KControlPageBackground
{
    bool KreloadPicture (KControlPanelContainer& page, juce::Image& picture)
    {
        if (page.KgetBackgroundImageName().isEmpty())
        {
            picture = {};
            return true;
        }

        if (! page.KhasBackgroundImageData())
        {
            juce::String error;
            if (! page.KloadBackgroundImage (error))
                return false;
        }

        const auto& data = page.KgetBackgroundImageData();
        picture = KUtility::KdecodeOutsideImage (data);
        // True even when decoding gave a null image, so callers test isValid themselves.
        return true;
    }
}
