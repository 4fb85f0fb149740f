/*
 * Settles which maker and model texts a device shows, and finds its picture in the current
 * drawing. The property list and the bill of materials choose in opposite ways: the first prefers
 * the definition's texts, the second the component's own. Pictures are shared by name through the
 * export context.
 */
#include "devices/KDeviceDescription.h"

#include "devices/KDeviceTables.h"
#include "dsp/KBOMData.h"
#include "export/KDXFImageReference.h"
#include "foundation/KDXFExportContext.h"
#include "model/KComponent.h"
#include "model/KObjectPropertyList.h"

namespace
{
    constexpr int deviceDescriptionManufacturerProperty = 20;
    constexpr int deviceDescriptionModelProperty = 42;
}

namespace KDeviceDescription
{
    void KsetMakerProperties (KObjectPropertyList& list, const juce::String* definitionManufacturer,
                              const juce::String* definitionDescription, const KComponent& component)
    {
        const auto& ownManufacturer = component.KgetManufacturer();
        const auto& ownModel = component.KgetModel();
        juce::String manufacturer = ownManufacturer;
        juce::String model = ownModel;
        bool locked = false;

        if (definitionManufacturer != nullptr && definitionDescription != nullptr)
        {
            manufacturer = *definitionManufacturer;
            model = *definitionDescription;
            locked = true;

            // Other makers' models leave manufacturer and model to the user.
            if (manufacturer == KDeviceTables::KgetUnknownManufacturer())
            {
                // Each text falls back by itself: with an own manufacturer but an empty own model,
                // the list shows the own manufacturer beside the definition's model, both
                // editable.
                locked = false;
                if (ownManufacturer.isNotEmpty())
                    manufacturer = ownManufacturer;
                if (ownModel.isNotEmpty())
                    model = ownModel;
            }
        }

        list.KsetProperty (deviceDescriptionManufacturerProperty, locked, manufacturer);
        list.KsetProperty (deviceDescriptionModelProperty, locked, model);
    }

    void KsetBOMMakerTexts (KBOMData& record, const juce::String* definitionManufacturer,
                            const juce::String* definitionDescription, const KComponent& component)
    {
        const auto& ownManufacturer = component.KgetManufacturer();
        const auto& ownModel = component.KgetModel();
        // The record gets pointers, not copies, so the component's and the definition's strings
        // must outlive its use. Manufacturer and model are chosen separately and may come from
        // different sources.
        record.manufacturer = ownManufacturer.isNotEmpty() || definitionManufacturer == nullptr ? &ownManufacturer : definitionManufacturer;
        record.model = ownModel.isNotEmpty() || definitionDescription == nullptr ? &ownModel : definitionDescription;
    }

    const KDXFImageEntry& KgetDrawingImageEntry (const juce::String& imageName, int& handleCounter)
    {
        auto& context = KDXFExportContext::KgetInstance();
        // The handle counter is handed on only when no entry has this name, so a repeated picture
        // takes no new handle.
        for (auto* entry : context.imageReferences)
            if (entry != nullptr && entry->name == imageName)
                return *entry;

        return KUtility::KaddDXFImageReference (context, imageName, handleCounter);
    }
}
