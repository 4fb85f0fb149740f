/*
 * Adapts the module connectivity component to the system view: its port element names, saving,
 * properties, drawing and bill of material. The overrides run a base class version and put their
 * own part before or after it. Saving and drawing call the named component directly, so the port
 * loops and the picture are supplied here. The picture's name is looked up from the definition at
 * each export.
 */
#include "model/system/KSystemComponent.h"

#include "definitions/KSmallDefinitions.h"
#include "dsp/KBOMData.h"
#include "export/KDXFEntityWriters.h"
#include "export/KDXFImageReference.h"
#include "foundation/KDXFExportContext.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"
#include "model/KObjectPropertyList.h"

namespace
{
    constexpr int systemComponentPropertyManufacturer = 20;
    constexpr int systemComponentPropertyModel = 42;

    // Where the picture stands inside the box: below the title, 3 in from the left edge.
    constexpr int systemComponentPictureLeft = 3;
    constexpr int systemComponentPictureTop = 19;
    // Taken off the box width: a box 100 wide gets a picture 96 wide, which starts 3 in and so
    // ends 1 short of the right edge.
    constexpr int systemComponentPictureMargin = 4;
}

KSystemComponent::KSystemComponent() = default;
KSystemComponent::~KSystemComponent() = default;

void KSystemComponent::KobjectInitialize()
{
    KModuleConnectivityComponent::KobjectInitialize();
    KsetElementNames (&KIOPointTypes::KgetSystemElementNames());
}

bool KSystemComponent::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    const juce::String element (KObjectXml::COMPONENT_ELEMENT);
    // The start tag is left open for the named component to add its attributes. Calling that
    // class, not the connectivity component, keeps the ports from being written twice.
    if (! (KUtility::KwriteStringToStream (stream, "\n<" + element) && KNamedComponent::KsaveXML (stream, a, b, c)))
        return false;

    // The points as the connectivity component writes them, but stopping at the first that
    // fails: nothing after a failed write may follow in the file.
    for (int i = 0; i < KgetNumInputPoints(); ++i)
        if (auto* point = KgetInputPoint (i); point != nullptr && ! point->KsaveXML (stream, a, b, c))
            return false;

    // Outputs follow the inputs, and an empty slot is skipped without failing the save.
    for (int i = 0; i < KgetNumOutputPoints(); ++i)
        if (auto* point = KgetOutputPoint (i); point != nullptr && ! point->KsaveXML (stream, a, b, c))
            return false;

    return KUtility::KwriteStringToStream (stream, "\n</" + element + ">");
}

bool KSystemComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KModuleConnectivityComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    list.KsetProperty (systemComponentPropertyManufacturer, ! editFlag, KgetManufacturer());
    list.KsetProperty (systemComponentPropertyModel, ! editFlag, KgetModel());
    return true;
}

bool KSystemComponent::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                                           int& handleCounter, juce::uint32)
{
    if (! KNamedComponent::KexportDXFColoured (stream, origin, size, handleCounter, KUtility::kDXFNoColour))
        return false;

    const auto& entry = KUtility::KaddDXFImageReference (KDXFExportContext::KgetInstance(), KgetImageName(), handleCounter);
    const int width = KgetWidth() - systemComponentPictureMargin;
    // DXF y grows upwards, so the offsets down the box are subtracted: with the origin at (100,
    // 500) and the component at (10, 20), the picture goes to (113, 461).
    return KUtility::KwriteDXFImage (stream, handleCounter, width, KgetHeight(), entry,
                                     origin.x + KgetX() + systemComponentPictureLeft, origin.y - KgetY() - systemComponentPictureTop);
}

void KSystemComponent::KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                                     bool mainItem, int& firstCounter, int& secondCounter)
{
    if (record == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KSystemComponent::KfillBOMList: null bomData");
        return;
    }

    // The record borrows these addresses, so it must not be read after the component is gone.
    record->manufacturer = &KgetManufacturer();
    record->model = &KgetModel();
    KModuleConnectivityComponent::KfillBOMList (record, add, added, records, mainItem, firstCounter, secondCounter);
}

juce::String KSystemComponent::KgetImageName() const
{
    // The cast gives null for a missing definition as well as for one of another type.
    auto* definition = dynamic_cast<const KSystemComponentDefinition*> (KgetDefinition());
    return definition != nullptr ? definition->KgetImage() : juce::String();
}
