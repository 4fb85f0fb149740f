#pragma once

#include <juce_core/juce_core.h>

class KComponent;
class KObjectPropertyList;
struct KBOMData;
struct KDXFImageEntry;

/** What the device families show of their maker and model, and their picture in a drawing. */
namespace KDeviceDescription
{
    /** Properties 20 (manufacturer) and 42 (model). With a definition (its MANUFACTURER and
        DESC given) they are its texts, read-only; a definition whose manufacturer is
        "Unknown" leaves them to the component's own O_MANUFACTURER and O_MODEL (the
        definition's where those are empty), editable. Without a definition (nulls) the
        component's own texts, editable. */
    void KsetMakerProperties (KObjectPropertyList& list, const juce::String* definitionManufacturer,
                              const juce::String* definitionDescription, const KComponent& component);

    /** The bill-of-material texts: the component's own O_MANUFACTURER and O_MODEL where not
        empty, else the definition's (nulls: no definition, the own texts as they are). */
    void KsetBOMMakerTexts (KBOMData& record, const juce::String* definitionManufacturer,
                            const juce::String* definitionDescription, const KComponent& component);

    /** The current drawing's entry for the picture: the one met before, or a new one, so
        that each picture is defined once per drawing. */
    const KDXFImageEntry& KgetDrawingImageEntry (const juce::String& imageName, int& handleCounter);
}
