#pragma once

#include "pages/KDrawingComponent.h"
#include "pages/KItemImage.h"

/** The image item of a control page, as far as the page's device load uses it: its picture
    (IMAGE, the bytes, SYS) and the registration of the picture with a device's panel images.
    Its XML form, properties, file loading and drawing export belong to the
    control-page subsystem and are not here yet. Message thread. */
class KDrawingImageComponent : public KDrawingComponent
{
public:
    KDrawingImageComponent();
    ~KDrawingImageComponent() override;

    /** The dragable clone, then the picture (a copy of the bytes) into a clone that is an
        image item; another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** See KItemImage::KaddToPanelImageConfig; always true. */
    bool KaddToPanelImageConfig (KCalvoriaPanelImageConfig& config, int& warningFlag, juce::String& warningText);

    const KItemImage& KgetImage() const noexcept { return image; }
    KItemImage& KgetImage() noexcept { return image; }

private:
    KItemImage image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDrawingImageComponent)
};
