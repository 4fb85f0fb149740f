#include "ui/editors/KProjectEditor.h"

#include "compiler/modules/KDSPModuleComponent.h"
#include "definitions/KCardBasedDeviceDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "definitions/KSmallDefinitions.h"
#include "devices/KGallentaDSPDevice.h"
#include "devices/KPembraBaseDevice.h"
#include "devices/KPembraDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "model/KSizableComponent.h"
#include "model/system/KSystemComponent.h"
#include "project/KProjectContainer.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/canvas/KGUISizableComponent.h"
#include "ui/dialogs/KDeviceCardConfigDialog.h"
#include "ui/widgets/KAsyncDialog.h"

namespace
{
    constexpr int kTextDeviceOptionConfiguration = 674;
}

KProjectEditor::KProjectEditor (KBaseContainer* container) : KDocumentEditor (container)
{
    project = dynamic_cast<juce::ChangeBroadcaster*> (container);
    if (project != nullptr)
        project->addChangeListener (static_cast<KComponent*> (this));
    ksetZoomSlider (true);
}

KProjectEditor::~KProjectEditor()
{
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
    if (object == nullptr || KgetBoundContainer() == nullptr)
        return kaddInsideContainer (object, "KProjectEditor");

    if (auto* device = dynamic_cast<KPembraBaseDevice*> (object))
    {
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
    return data->dragKind == kDragKindDevice || data->dragKind == kDragKindSystemComponent
           || data->dragKind == KDragAndDropData::kDragKindIOPoints;
}

void KProjectEditor::itemDropped (const SourceDetails& details)
{
    auto* data = kgetAcceptableDrag (details);
    if (data == nullptr)
        return;

    auto* payload = static_cast<KObjectDefinition*> (data->dragPayload);
    auto* deviceDefinition = data->dragKind == kDragKindDevice ? dynamic_cast<KPembraDeviceDefinition*> (payload) : nullptr;
    const bool system = data->dragKind == kDragKindSystemComponent && dynamic_cast<KSystemComponentDefinition*> (payload) != nullptr;
    if (deviceDefinition == nullptr && ! system)
        return;
    const bool openCardConfiguration = deviceDefinition != nullptr && deviceDefinition->KisIOCardConfigurable();

    auto* placed = kdropDefinition (*payload, details.localPosition, [this] (KBaseObject* object) { return KdropOrPasteComponentToContainer (object); });

    auto* device = dynamic_cast<KPembraDevice*> (placed);
    if (device == nullptr || ! openCardConfiguration)
        return;
    KUtility::KregisterModalDialog (this);
    auto* dialog = KDeviceCardConfigDialog::KgetInstance();
    dialog->KactivateDialog (device);
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (kTextDeviceOptionConfiguration), true, false, kCardConfigCallbackID);
}

void KProjectEditor::KmodalDialogResultCallback (int callbackID, int result)
{
    KUtility::KunregisterModalDialog (this);
    if (callbackID == kCardConfigCallbackID || callbackID == 3)
        KupdateObjectPropertyDisplay (KisEditMode());
    else if (result == 1)
        repaint();
}

void KProjectEditor::KmarkThirdPartyControlMembers()
{
    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* view = KgetChild (i)->KasGUIComponent();
        if (view == nullptr)
            continue;
        auto* module = dynamic_cast<KDSPModuleComponent*> (view->KgetDataModel());
        view->KsetThirdPartyControlMark (module != nullptr && module->KhasAnyThirdPartyControl());
    }
}
