#pragma once

#include "definitions/KManufacturerDefinition.h"

/** A definition the component palette can show and drop: IMAGE, DRAG_CUR, DRAG_TYPE (texts),
    DISPLAY_ORDER, LIMITED_OBJ and TOTAL_LIMIT. Only loaded: saving, copying and resetting are
    the manufacturer layer's, so these fields are neither written nor copied. The base of the
    control, connectivity and card-based device kinds. Owned by its kind library. */
class KDragableDefinition : public KManufacturerDefinition
{
public:
    KDragableDefinition();
    ~KDragableDefinition() override;

    /** The manufacturer layer; when it succeeds, IMAGE, DRAG_CUR, DRAG_TYPE, DISPLAY_ORDER,
        LIMITED_OBJ and TOTAL_LIMIT in that order. Returns the base's result. */
    int KloadXML (const juce::XmlElement* element) override;

    const juce::String& KgetImage() const noexcept { return image; }
    const juce::String& KgetDragCursor() const noexcept { return dragCursor; }
    const juce::String& KgetDragType() const noexcept { return dragType; }
    int KgetDisplayOrder() const noexcept { return displayOrder; }
    bool KisLimitedObject() const noexcept { return limitedObject; }
    int KgetTotalLimit() const noexcept { return totalLimit; }

private:
    using Base = KManufacturerDefinition;

    juce::String image;
    juce::String dragCursor;
    juce::String dragType;
    int displayOrder = 0;
    bool limitedObject = false;
    int totalLimit = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDragableDefinition)
};
