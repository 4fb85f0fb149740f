#pragma once

#include "pages/KDrawingComponent.h"
#include "pages/KItemImage.h"

/** The image item of a control page: a picture chosen by name (IMAGE, property 31; a file
    name, a path or the name of a compiled-in image), the picture file's bytes (IMAGE_DATA),
    the system-image flag (SYS) and whether the picture must be loaded again after a change of
    name. Default size 60 by 60. Message thread. */
class KDrawingImageComponent : public KDrawingComponent
{
public:
    KDrawingImageComponent();
    ~KDrawingImageComponent() override;

    /** Empty name, system image set, size 60 by 60 (the bytes stay). */
    void KobjectInitialize() override;

    /** The expandable clone, then the picture (a copy of the bytes) and the needs-loading flag
        into a clone that is an image item; another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** IMAGE, IMAGE_DATA and SYS as KItemImage reads them. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** IMAGE, IMAGE_DATA and SYS as KItemImage writes them. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** Property 31, the image name. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** 31 stores the name: an empty name releases the bytes and needs no loading, another
        name needs loading. Always a change. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** Registers "<name without extension>.png" with the drawing's images and writes the
        IMAGE entity at the item's width; what the image writer returns. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    /** Entry "Image" with the image name; element KImageObject. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

    /** See KItemImage::KloadImage; success lowers the needs-loading flag. */
    bool KloadImage (juce::String& errorText);

    /** See KItemImage::KloadImageFile. */
    bool KloadImageFile (const juce::String& path, juce::String& errorText);

    /** Bytes present and no loading pending. */
    bool KhasImage() const noexcept { return ! image.data.isEmpty() && ! needsLoading; }

    /** See KItemImage::KaddToPanelImageConfig; always true. */
    bool KaddToPanelImageConfig (KCalvoriaPanelImageConfig& config, int& warningFlag, juce::String& warningText);

    const KItemImage& KgetImage() const noexcept { return image; }
    KItemImage& KgetImage() noexcept { return image; }

    bool KneedsLoading() const noexcept { return needsLoading; }

private:
    KItemImage image;
    bool needsLoading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDrawingImageComponent)
};
