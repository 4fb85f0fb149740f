/*
 * Turns palette drops and pastes into placed project objects and answers questions about the bound
 * project. A drop passes from isInterestedInDragSource to itemDropped, which hands
 * KdropOrPasteComponentToContainer to the drop helper, so dropped objects get the same preparation
 * as those that arrive through that method directly. A card-configurable device then opens a
 * dialog whose answer returns through KmodalDialogResultCallback. The marking methods share one
 * walk over a display's views, while the preset list and the go-online compile are fetched from
 * the bound container by cast.
 */
#include "ui/editors/KProjectEditor.h"

#include "compiler/modules/KDSPModuleComponent.h"
#include "definitions/KCardBasedDeviceDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "definitions/KSmallDefinitions.h"
#include "devices/KDSPBaseDevice.h"
#include "devices/KGallentaDSPDevice.h"
#include "devices/KPembraBaseDevice.h"
#include "devices/KPembraDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "model/KSizableComponent.h"
#include "model/system/KSystemComponent.h"
#include "project/KProjectContainer.h"
#include "ui/canvas/KDeviceGUIComponent.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/canvas/KGUISizableComponent.h"
#include "ui/dialogs/KDeviceCardConfigDialog.h"
#include "ui/widgets/KAsyncDialog.h"

namespace
{
    constexpr int kTextDeviceOptionConfiguration = 674;
    constexpr int kMessageCannotLocateProject = 14;
    constexpr juce::uint16 kNoPreset = 1000;
    constexpr juce::uint32 kOnlineFailure = 2;

    /** Calls mark with each view that shows a module or a DSP device and what it answers;
        views of other models are not visited. */
    template <typename ModuleAnswer, typename DeviceAnswer, typename Mark>
    void forEachMarkableView (KSelectableDisplay& display, ModuleAnswer&& moduleAnswer, DeviceAnswer&& deviceAnswer, Mark&& mark)
    {
        for (int i = 0; i < display.KgetNumChildren(); ++i)
        {
            auto* child = display.KgetChild (i);
            auto* view = child != nullptr ? child->KasGUIComponent() : nullptr;
            if (view == nullptr)
                continue;
            // The module test looks at the data model alone, but a device must also be shown by a
            // KDeviceGUIComponent; another kind of view on the same device is skipped. Mark is
            // called for false answers too, which is how marks from an earlier call are cleared.
            if (auto* module = dynamic_cast<KDSPModuleComponent*> (view->KgetDataModel()))
                mark (*view, moduleAnswer (*module));
            else if (dynamic_cast<KDeviceGUIComponent*> (view) != nullptr)
                if (auto* device = dynamic_cast<KDSPBaseDevice*> (view->KgetDataModel()))
                    mark (*view, deviceAnswer (*device));
        }
    }
}

KProjectEditor::KProjectEditor (KBaseContainer* container) : KDocumentEditor (container)
{
    // The cast leaves project null when there is no container or it sends no change messages, and
    // the editor then listens to nothing. The pointer is not owned: a container that was
    // registered with must outlive the editor, because the destructor calls it again.
    project = dynamic_cast<juce::ChangeBroadcaster*> (container);
    if (project != nullptr)
        project->addChangeListener (static_cast<KComponent*> (this));
    ksetZoomSlider (true);
}

KProjectEditor::~KProjectEditor()
{
    // Covers an editor destroyed while the card dialog is still open, when the result callback has
    // not yet undone the registration.
    KUtility::KunregisterModalDialog (this);
    if (project != nullptr)
        project->removeChangeListener (static_cast<KComponent*> (this));
}

void KProjectEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

bool KProjectEditor::KdropOrPasteComponentToContainer (KBaseObject* object)
{
    // Without an object or a bound container there is nothing to prepare, yet the call still goes
    // to kaddInsideContainer, so the answer comes from one place in either case.
    if (object == nullptr || KgetBoundContainer() == nullptr)
        return kaddInsideContainer (object, "KProjectEditor");

    if (auto* device = dynamic_cast<KPembraBaseDevice*> (object))
    {
        // Preparation comes before the add, so the container receives a device that already has
        // its connection points and children. The count test keeps the children a pasted device
        // brings along; only an empty one gets the default child.
        device->KreConstructIOPointsFromDefinition();
        if (device->KgetNumChildren() == 0)
            device->KcreateDefaultChild();
    }
    else if (auto* gallenta = dynamic_cast<KGallentaBasedDevice*> (object))
    {
        if (gallenta->KgetNumChildren() == 0)
            gallenta->KcreateDefaultChild();
    }
    else if (auto* system = dynamic_cast<KSystemComponent*> (object))
    {
        system->KreConstructIOPointsFromDefinition();
    }
    return kaddInsideContainer (object, "KProjectEditor");
}

bool KProjectEditor::isInterestedInDragSource (const SourceDetails& details)
{
    auto* data = kgetAcceptableDrag (details);
    if (data == nullptr)
        return false;
    // Only the kind of drag is tested here; whether the payload really is a fitting definition is
    // decided in itemDropped.
    return data->dragKind == kDragKindDevice || data->dragKind == kDragKindSystemComponent
           || data->dragKind == KDragAndDropData::kDragKindIOPoints;
}

void KProjectEditor::itemDropped (const SourceDetails& details)
{
    auto* data = kgetAcceptableDrag (details);
    if (data == nullptr)
        return;

    auto* payload = static_cast<KObjectDefinition*> (data->dragPayload);
    // The payload is cast to a definition class only when the drag kind matches. Any other kind
    // leaves both results negative and the drop ends without placing anything.
    auto* deviceDefinition = data->dragKind == kDragKindDevice ? dynamic_cast<KPembraDeviceDefinition*> (payload) : nullptr;
    const bool system = data->dragKind == kDragKindSystemComponent && dynamic_cast<KSystemComponentDefinition*> (payload) != nullptr;
    if (deviceDefinition == nullptr && ! system)
        return;
    const bool openCardConfiguration = deviceDefinition != nullptr && deviceDefinition->KisIOCardConfigurable();

    auto* placed = kdropDefinition (*payload, details.localPosition, [this] (KBaseObject* object) { return KdropOrPasteComponentToContainer (object); });

    // A failed drop gives null here, as does an object of another class, so the dialog opens only
    // for a device that was really placed.
    auto* device = dynamic_cast<KPembraDevice*> (placed);
    if (device == nullptr || ! openCardConfiguration)
        return;
    // The editor registers before the launch because the dialog answers later, through
    // KmodalDialogResultCallback with kCardConfigCallbackID. The dialog is a shared instance, so
    // it is given this device before it is shown.
    KUtility::KregisterModalDialog (this);
    auto* dialog = KDeviceCardConfigDialog::KgetInstance();
    dialog->KactivateDialog (device);
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (kTextDeviceOptionConfiguration), true, false, kCardConfigCallbackID);
}

void KProjectEditor::KmodalDialogResultCallback (int callbackID, int result)
{
    // The result value is not examined: however the dialog was closed, the registration is undone
    // and the property display refreshed.
    if (callbackID == kCardConfigCallbackID || callbackID == 3)
    {
        KUtility::KunregisterModalDialog (this);
        KupdateObjectPropertyDisplay (KisEditMode());
        return;
    }
    // The document details are answered as in every document editor.
    KDocumentEditor::KmodalDialogResultCallback (callbackID, result);
}

void KProjectEditor::KmarkThirdPartyControlMembersOf (KSelectableDisplay& display)
{
    forEachMarkableView (
        display, [] (KDSPModuleComponent& module) { return module.KhasAnyThirdPartyControl(); },
        [] (KDSPBaseDevice& device) { return device.KhasThirdPartyControls(); },
        [] (KGUIComponent& view, bool marked) { view.KsetThirdPartyControlMark (marked); });
}

void KProjectEditor::KmarkPresetMembersOf (KSelectableDisplay& display, juce::uint16 presetID)
{
    // The module preset tables and the schematics hold presets 0 to 199 only.
    const bool real = presetID != kNoPreset && presetID < KModulePreset::kNumPresets;
    // The flag is tested first, so a number out of range never reaches KhasPreset or
    // KisPresetExist. With 199 the models are asked; with 200 or 1000 the answer is false
    // throughout and existing marks are cleared.
    forEachMarkableView (
        display, [&] (KDSPModuleComponent& module) { return real && module.KhasPreset (presetID); },
        [&] (KDSPBaseDevice& device) { return real && device.KisPresetExist (presetID); },
        [] (KGUIComponent& view, bool marked) { view.KsetPresetMark (marked); });
}

KProjectPresetContainer* KProjectEditor::KgetProjectPresetContainer() const
{
    auto* container = dynamic_cast<KProjectContainer*> (KgetBoundContainer());
    return container != nullptr ? container->KgetProjectPresetContainer() : nullptr;
}

bool KProjectEditor::KsetProjectOnline (KProjectUploadLists& lists, juce::String& backupMessage, bool& backupPossible,
                                        juce::uint32& resultCode, juce::String& message)
{
    if (auto* container = dynamic_cast<KProjectContainer*> (KgetBoundContainer()))
    {
        // On success the result code and message stay as the compile left them. On failure control
        // falls through to the end, where a code of 0, for example, is replaced by 2, while the
        // compile's message is kept.
        if (container->KcompileProjectForUpload (lists, backupMessage, backupPossible, resultCode, message))
            return true;
    }
    else
    {
        message << "\n" << KUtility::KgetLocalizedMessageText (kMessageCannotLocateProject);
    }

    // The panel reports a failure only with code 2, whatever the compile left in it.
    resultCode = kOnlineFailure;
    return false;
}
