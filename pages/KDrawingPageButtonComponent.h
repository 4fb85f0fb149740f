#pragma once

#include "pages/KDrawingComponent.h"
#include "pages/KItemImage.h"

/** The page button of a control page, as far as the page's device load uses it: its picture
    (IMAGE, the bytes, SYS) and the registration of the picture with a device's panel images.
    Its page name, label, button type, XML form, properties and file loading belong to the
    control-page subsystem and are not here yet. Message thread. */
class KDrawingPageButtonComponent : public KDrawingComponent
{
public:
    KDrawingPageButtonComponent();
    ~KDrawingPageButtonComponent() override;

    /** The dragable clone, then the image name only, into a clone that is a page button: the
        clone keeps its own bytes and SYS. Another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** See KItemImage::KaddToPanelImageConfig; always true. */
    bool KaddToPanelImageConfig (KCalvoriaPanelImageConfig& config, int& warningFlag, juce::String& warningText);

    const KItemImage& KgetImage() const noexcept { return image; }
    KItemImage& KgetImage() noexcept { return image; }

private:
    KItemImage image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDrawingPageButtonComponent)
};
