#pragma once

#include "definitions/KObjectDefinition.h"

/** A definition that says who made a thing and for which region: MANUFACTURER, OEM and
    REGION (empty when absent). The base of the dragable, device model, IO board and generic
    protocol kinds. Owned by its kind library; message thread (KObjectDefinition). */
class KManufacturerDefinition : public KObjectDefinition
{
public:
    KManufacturerDefinition();
    ~KManufacturerDefinition() override;

    /** The record base; when it succeeds, MANUFACTURER, OEM and REGION. Returns the base's
        result (0 on failure, nothing of this layer read). */
    int KloadXML (const juce::XmlElement* element) override;

    /** The record base's attributes, then MANUFACTURER, OEM and REGION (always); false at the
        first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream) const override;

    /** The record base's fields; this layer's only into a target that is a manufacturer
        definition. Nothing for null. */
    void KcopyDefinition (KObjectDefinition* target) const override;

    /** The record base's reset, and MANUFACTURER "User Defined". */
    void KresetDefinition() override;

    const juce::String& KgetManufacturer() const noexcept { return manufacturer; }
    const juce::String& KgetOEM() const noexcept { return oem; }
    const juce::String& KgetRegion() const noexcept { return region; }

    void KsetManufacturer (const juce::String& newManufacturer) { manufacturer = newManufacturer; }

private:
    using Base = KObjectDefinition;

    juce::String manufacturer;
    juce::String oem;
    juce::String region;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KManufacturerDefinition)
};
