/*
 * Puts the device's rules between the user and a DSP schematic: placements, deletions and property
 * values are checked here before they are carried out. A palette drop runs from itemDropped
 * through kdropDefinition to KdropOrPasteComponentToContainer, and an accepted object ends in
 * kgeneralPlacing, which adds it. The checks rely on the names stored by KsetDeviceModel; while
 * the model name is empty the device counts as not fixed. Messages go to the user from here, and a
 * false return tells the caller that the change was refused.
 */
#include "ui/editors/KSchematicEditor.h"

#include "compiler/modules/KDSPModuleComponent.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "definitions/KSmallDefinitions.h"
#include "devices/KCalvoriaDSPDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "model/cards/KCardConnectivityComponent.h"
#include "model/io/KConnectivityComponent.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/editors/KModulePlacement.h"

namespace
{
    // One text serves both refusals, that of a placement and that of a deletion.
    constexpr int kMessageFixedArchitecture = 381;

    // Null when the container is null, is no KBaseObject or has no parent; the callers cast the
    // result to the device class they need, which also copes with null.
    KBaseObject* schematicOwner (KBaseContainer* container)
    {
        auto* object = dynamic_cast<KBaseObject*> (container);
        return object != nullptr ? object->KgetParent() : nullptr;
    }
}

KSchematicEditor::KSchematicEditor (KBaseContainer* container) : KDocumentEditor (container)
{
    ksetZoomSlider (true);
}

KSchematicEditor::~KSchematicEditor() = default;

void KSchematicEditor::KsetDeviceModel (const juce::String& modelName, const juce::String& processor)
{
    // Stored before the early returns below, so the placement checks have the names even when no
    // schematic is bound or the model has no Pembra definition.
    deviceModelName = modelName;
    processorName = processor;

    // A model with fixed modules leaves the engineer nothing to place from the palette.
    auto* schematic = dynamic_cast<KSchematicContainer*> (KgetBoundContainer());
    if (schematic == nullptr)
        return;
    auto* definition = dynamic_cast<KPembraDeviceDefinition*> (KDefinitionLibraryManager::KgetInstance().KgetDefinitionByName (modelName));
    if (definition != nullptr && definition->KisFixedModules())
    {
        schematic->KsetPaletteMode (0);
        KupdateObjectPropertyDisplay (KisEditable());
    }
}

bool KSchematicEditor::KisFixedArchitecture() const
{
    // The definition is looked up by name on each call, so a later KsetDeviceModel takes effect at
    // once. A name that leads to another kind of definition, or to none, answers false.
    if (deviceModelName.isEmpty())
        return false;
    auto* definition = dynamic_cast<KPembraDeviceDefinition*> (KDefinitionLibraryManager::KgetInstance().KgetDefinitionByName (deviceModelName));
    return definition != nullptr && definition->KisFixedArchitecture();
}

//==============================================================================
bool KSchematicEditor::KdropOrPasteComponentToContainer (KBaseObject* object)
{
    auto* module = dynamic_cast<KDSPModuleComponent*> (object);
    auto* schematic = dynamic_cast<KSchematicContainer*> (KgetBoundContainer());
    // The device limits concern modules in a schematic; other objects are added without them, even
    // on a fixed-architecture device.
    if (module == nullptr || schematic == nullptr)
        return kgeneralPlacing (object);

    if (KisFixedArchitecture())
    {
        KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (kMessageFixedArchitecture));
        return false;
    }

    // The points are rebuilt before the module is checked and added, so it enters the schematic
    // with those of its definition.
    module->KreConstructIOPointsFromDefinition();
    auto* definition = dynamic_cast<KDSPModuleDefinition*> (module->KgetDefinition());
    if (definition == nullptr)
        return kgeneralPlacing (object);

    // The result carries a verdict and texts for the user. The texts are shown before the verdict
    // is acted on, so a module that is placed after all can still come with a warning.
    const auto result = KModulePlacement::KcheckModule (*definition, module->KgetObjectID(), *schematic, deviceModelName, processorName);
    for (const auto& text : result.messages)
        KUtility::KshowInformationBox (text);
    // Marking is not refusing: whether the module goes in is decided by KisPlaced below.
    if (result.verdict == KModulePlacement::KVerdict::placeUnsupported || result.verdict == KModulePlacement::KVerdict::placeUnsupportedRate)
        module->KsetValid (false);
    if (! result.KisPlaced())
        return false;
    return kgeneralPlacing (object);
}

bool KSchematicEditor::kgeneralPlacing (KBaseObject* object)
{
    if (! kaddInsideContainer (object, "KSchematicEditor"))
        return false;

    // Reached once the object is in the container. For the two DSP device kinds the walk goes up
    // the parents to the nearest project, asks it for a default preset and stops there, so an
    // outer project is not touched.
    auto* owner = schematicOwner (KgetBoundContainer());
    if (dynamic_cast<KPembraDSPDevice*> (owner) != nullptr || dynamic_cast<KCalvoriaDSPDevice*> (owner) != nullptr)
        for (auto* up = owner->KgetParent(); up != nullptr; up = up->KgetParent())
            if (auto* project = dynamic_cast<KProjectContainer*> (up))
            {
                project->KcreateDefaultProjectPreset();
                break;
            }
    return true;
}

//==============================================================================
void KSchematicEditor::KguiComponentDeleteRequestHandler()
{
    // Tested first, so that an editor that takes no changes shows no message about the
    // architecture.
    if (! kcanChange())
        return;
    // Links alone may still be deleted on a fixed-architecture device.
    if (! KgetSelectedComponents().isEmpty() && KisFixedArchitecture())
    {
        KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (kMessageFixedArchitecture));
        return;
    }
    KdeleteSelection();
}

// Works in three steps: checks that can still veto the value, the base class storing it, and a
// last check that can warn but no longer refuse.
bool KSchematicEditor::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    auto* schematic = dynamic_cast<KSchematicContainer*> (KgetBoundContainer());
    auto* device = dynamic_cast<KCardConnectivityComponent*> (schematicOwner (KgetBoundContainer()));

    if (propertyNumber == kSamplingRateProperty && schematic != nullptr && schematic->KgetDSPType() == 1 && device != nullptr)
    {
        // The property counts from 1 and the device's modes from 0, so a value of 1 asks for mode
        // 0.
        const int mode = (int) value - 1;
        juce::String cards;
        // A false answer means the user has to agree first, with the cards text as the question.
        // Cancelling leaves both device and property as they were; agreeing applies the mode
        // before the property is stored.
        if (! device->KgetCardListText (mode, cards))
        {
            if (! KUtility::KshowYesCancelBox (cards))
                return false;
            device->KapplySampleRateMode (mode);
        }
    }

    if (propertyNumber >= kFirstSlotProperty && propertyNumber <= kLastSlotProperty && device != nullptr)
    {
        // Slots count from 0: property 114 is slot 0 and property 137 is slot 23.
        juce::String message;
        if (! device->KcheckSlotCardAnalogLimit (propertyNumber - kFirstSlotProperty, value.toString(), message))
        {
            KUtility::KshowWarningOkCancelBox (message);
            return false;
        }
    }

    if (! KDocumentEditor::KsetPropertyData (propertyNumber, value))
        return false;

    if (propertyNumber == kSamplingRateProperty && schematic != nullptr)
    {
        // Runs after the new rate is stored, because the modules are judged against it; the value
        // stays whatever the outcome.
        juce::String message;
        if (! schematic->KvalidateModulesForDevice (processorName, message))
            KUtility::KshowWarningOkCancelBox (message);
    }
    return true;
}

//==============================================================================
bool KSchematicEditor::isInterestedInDragSource (const SourceDetails& details)
{
    auto* data = kgetAcceptableDrag (details);
    if (data == nullptr)
        return false;
    return data->dragKind == kDragKindModule || data->dragKind == kDragKindSystemComponent
           || data->dragKind == KDragAndDropData::kDragKindIOPoints;
}

void KSchematicEditor::itemDropped (const SourceDetails& details)
{
    auto* data = kgetAcceptableDrag (details);
    if (data == nullptr)
        return;

    auto* payload = static_cast<KObjectDefinition*> (data->dragPayload);
    // The drag kind and the class of the payload must agree, otherwise the drop is ignored.
    const bool module = data->dragKind == kDragKindModule && dynamic_cast<KDSPModuleDefinition*> (payload) != nullptr;
    const bool system = data->dragKind == kDragKindSystemComponent && dynamic_cast<KSystemComponentDefinition*> (payload) != nullptr;
    if (! module && ! system)
        return;

    // The callback sends the object made from the definition through the same checks as a pasted
    // one.
    kdropDefinition (*payload, details.localPosition, [this] (KBaseObject* object) { return KdropOrPasteComponentToContainer (object); });
}
