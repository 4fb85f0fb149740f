/*
 * Turns drops and pastes into objects of a control schematic. While a drag hovers,
 * isInterestedInDragSource filters it by kind; on release itemDropped fetches the drag data again
 * and takes one of two paths. A palette definition goes straight to the inherited kdropDefinition,
 * while a single dragged control view goes to kdropControl, which chooses an IO block, gives it
 * the control's range and binds it to the control's parameter. Both paths end in this class's
 * KdropOrPasteComponentToContainer, passed along as a callback.
 */
#include "ui/editors/KControlSchematicEditor.h"

#include "ctl/KCTLIOModuleComponent.h"
#include "ctl/KCTLModuleComponent.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KParameterDefinition.h"
#include "dsp/KDSPParameterID.h"
#include "definitions/KSmallDefinitions.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "model/KSizableComponent.h"
#include "pages/KControlBaseComponent.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/canvas/KGUIComponent.h"

namespace
{
    constexpr int kTextDeviceElement = 132;
    constexpr int kBinaryValueType = 4;
}

KControlSchematicEditor::KControlSchematicEditor (KBaseContainer* container) : KDocumentEditor (container)
{
    ksetZoomSlider (true);
}

KControlSchematicEditor::~KControlSchematicEditor() = default;

int KControlSchematicEditor::KgetIOBlockObjectID (int parameterKind, int valueType, int maximum, int minimum)
{
    // Tested before the range, so a vendor parameter of value type 4 that runs from 0 to 1 still
    // gets block 800006, not 800000.
    if (parameterKind == KControlBaseComponent::kVendorParameter && valueType == kBinaryValueType)
        return kBinaryIOBlock;
    // Widened to 64 bits because the int difference can overflow, as with 2147483647 and -1. Only
    // the distance counts: 0 to 1 and 5 to 6 both give the logic block, 0 to 100 the numeric one.
    if ((juce::int64) maximum - minimum == 1)
        return kLogicIOBlock;
    return kNumericIOBlock;
}

bool KControlSchematicEditor::KdropOrPasteComponentToContainer (KBaseObject* object)
{
    // A null object fails the cast and goes on to kaddInsideContainer like an object that is no
    // module. A module has its IO points rebuilt before it is added.
    if (auto* module = dynamic_cast<KCTLModuleComponent*> (object); module != nullptr && KgetBoundContainer() != nullptr)
        module->KreConstructIOPointsFromDefinition();
    return kaddInsideContainer (object, "KControlSchematicEditor");
}

bool KControlSchematicEditor::isInterestedInDragSource (const SourceDetails& details)
{
    auto* data = kgetAcceptableDrag (details);
    if (data == nullptr)
        return false;
    if (data->dragKind == KDragAndDropData::kDragKindComponents)
        return gDraggedComponents.size() == 1;
    return data->dragKind == kDragKindControlBlock || data->dragKind == kDragKindSystemComponent
           || data->dragKind == KDragAndDropData::kDragKindIOPoints;
}

void KControlSchematicEditor::itemDropped (const SourceDetails& details)
{
    auto* data = kgetAcceptableDrag (details);
    if (data == nullptr)
        return;
    if (data->dragKind == KDragAndDropData::kDragKindComponents)
        return kdropControl (details);

    auto* payload = static_cast<KObjectDefinition*> (data->dragPayload);
    // The kind is compared first because dynamic_cast reads the object behind the pointer, which
    // must not happen for a payload of another kind.
    const bool block = data->dragKind == kDragKindControlBlock && dynamic_cast<KDSPModuleDefinition*> (payload) != nullptr;
    const bool system = data->dragKind == kDragKindSystemComponent && dynamic_cast<KSystemComponentDefinition*> (payload) != nullptr;
    if (! block && ! system)
        return;

    // The qualified name bypasses virtual dispatch, so an override in a derived class is not
    // called from here.
    kdropDefinition (*payload, details.localPosition,
                     [this] (KBaseObject* object) { return KControlSchematicEditor::KdropOrPasteComponentToContainer (object); });
}

void KControlSchematicEditor::kdropControl (const SourceDetails& details)
{
    // The dragged view stands for a control of a page; only its model matters here.
    if (gDraggedComponents.size() != 1 || gDraggedComponents.getFirst() == nullptr)
        return;
    // An IO block stands for one parameter, so a control with none or with several is dropped
    // without effect.
    auto* control = dynamic_cast<KControlBaseComponent*> (gDraggedComponents.getFirst()->KgetDataModel());
    if (control == nullptr || control->KgetNumParameterIDs() != 1)
        return;

    const auto* cached = control->KgetParameterDefinition();
    // Without a definition the type falls back to 2, which never selects the binary block; the
    // range alone then decides.
    const int valueType = cached != nullptr ? cached->KgetValueType() : 2;
    const int objectID = KgetIOBlockObjectID (control->KgetParameterKind(), valueType,
                                              control->KgetMaximumValue(), control->KgetMinimumValue());
    std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (objectID, dynamic_cast<KBaseObject*> (KgetBoundContainer()), nullptr));
    if (auto* block = dynamic_cast<KCTLIOModuleComponent*> (made.get()))
    {
        // Each step depends on the one before: if the range is refused, no parameter is assigned,
        // and without a parameter no description is set. The block is handed on for placing in
        // either case.
        if (block->KsetRangeFromControl (control))
        {
            if (block->KassignParameterID (control->KgetFirstDSPParameterID()))
            {
                juce::String description;
                control->KgetParameterDescriptionText (description);
                block->KgetParameterID()->KsetDescription (description);
            }
        }
    }
    kplaceDroppedObject (std::move (made), KUtility::KgetLocalizedText (kTextDeviceElement), details.localPosition,
                         [this] (KBaseObject* object) { return KControlSchematicEditor::KdropOrPasteComponentToContainer (object); });
}
