#pragma once

#include "pages/KControlBaseComponent.h"
#include "pages/KItemImage.h"

/** The button control, as far as the page's device load uses it: its off image
    (BUTTON_IMG_NAME, its bytes, IMG_SYS) and on image (BUTTON_ON_IMG_NAME, its bytes,
    ON_IMG_SYS) and their registration with a device's panel images. It is saved as the
    control's COMPONENT element; its button types, its own attributes of that element, its
    properties and image loading belong to the control-page subsystem and are not here yet.
    Message thread. */
class KControlButtonComponent : public KControlBaseComponent
{
public:
    KControlButtonComponent();
    ~KControlButtonComponent() override;

    /** The control's clone, then both images into a clone that is a button; another class:
        a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The off image, then the on image, each as KItemImage::KaddToPanelImageConfig says;
        always true. */
    bool KsavePanelImages (KCalvoriaPanelImageConfig& config, int& warningFlag, juce::String& warningText);

    const KItemImage& KgetOffImage() const noexcept { return offImage; }
    KItemImage& KgetOffImage() noexcept { return offImage; }
    const KItemImage& KgetOnImage() const noexcept { return onImage; }
    KItemImage& KgetOnImage() noexcept { return onImage; }

private:
    KItemImage offImage;
    KItemImage onImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlButtonComponent)
};
