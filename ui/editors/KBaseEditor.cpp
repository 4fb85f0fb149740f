/*
 * Turns mouse, keyboard, menu and drop events on a container's page into changes of its model, and
 * hands requests to open or close other editors to listeners. In a drag the start measures the
 * selection, moves are limited to the page and posted to the mouse-move filter, and the filter
 * calls back to apply them. Arrow keys take the same path without the filter. Copy fills a static
 * buffer with clones; paste clones them again, adds them and then rebuilds links between the
 * copies. After a drag, paste or delete the property panel is refreshed from the selection.
 */
#include "ui/editors/KBaseEditor.h"

#include "compiler/modules/KAWDSPModuleComponent.h"
#include "compiler/modules/KDSPModuleComponent.h"
#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "ctl/KCTLModuleComponent.h"
#include "definitions/KObjectDefinition.h"
#include "devices/KDanteDevice.h"
#include "devices/KGallentaDSPDevice.h"
#include "devices/KGenericDevice.h"
#include "devices/KPembraControlDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "devices/KPembraJovIODevice.h"
#include "foundation/KGridSnapping.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSystemSettings.h"
#include "model/KNamedComponent.h"
#include "model/KObjectPropertyList.h"
#include "model/KSizableComponent.h"
#include "model/io/KConnectivityComponent.h"
#include "model/io/KIO.h"
#include "model/io/KLink.h"
#include "project/KCANControllerContainer.h"
#include "project/KControlSchematicContainer.h"
#include "project/KNamedContainer.h"
#include "project/KProjectContainer.h"
#include "project/KProjectScheduleContainer.h"
#include "project/KSchematicContainer.h"
#include "project/KUndoableContainer.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUILink.h"
#include "ui/canvas/KGUISizableComponent.h"
#include "ui/editors/KEditorCopyBuffer.h"
#include "ui/editors/KEditorPropertyPanel.h"
#include "ui/widgets/KFocusClaim.h"

#include <algorithm>

namespace
{
    constexpr juce::uint32 kEditorBackgroundColour = 0xFFEAEAEA;
    // An arrow key moves the selection by this much, with no grid snapping. The next three values
    // place repeated pastes.
    constexpr int kArrowStep = 10;
    constexpr int kRowGap = 10;
    constexpr int kColumnGap = 70;
    constexpr int kDiagonalStep = 20;
    // The number of objects looked at on the way up, the container itself included, so that even a
    // loop of parents ends the search.
    constexpr int kMaxOwnerSteps = 32;

    // Interface and message rows of the editor's texts.
    constexpr int kTextPaste = 88;
    constexpr int kTextUndo = 526;
    constexpr int kMessageNotAllPasted = 159;
    constexpr int kMessageLinksNotRebuilt = 160;
    constexpr int kTextProjectWebInterface = 718;
    constexpr int kMessageWebInterfaceMaster = 515;

    // One pointer for the editors of the whole process, null until a panel is set and not owned
    // here. Whoever deletes the panel must set null first, since editors call it through this
    // pointer.
    KEditorPropertyPanel* propertyPanel = nullptr;

    /** The project that owns the container, through the parent chain; null when none does. */
    KProjectContainer* findProject (KBaseContainer* container)
    {
        // The search starts at the container itself, so a project passed in is its own answer. A
        // null container, or one that is no KBaseObject, gives null.
        auto* object = dynamic_cast<KBaseObject*> (container);
        for (int step = 0; object != nullptr && step < kMaxOwnerSteps; ++step)
        {
            if (auto* project = dynamic_cast<KProjectContainer*> (object))
                return project;
            object = object->KgetParent();
        }
        return nullptr;
    }

    /** The container kinds that accept what a container holds: every mask bit it takes. */
    int containerPlacementMask (KBaseContainer* container)
    {
        // The container is asked one bit at a time: one that takes bits 0 and 2 gives 1 | 4 = 5.
        // Bit 31 is left out, as it is the sign bit of an int. A null container gives 0.
        int mask = 0;
        if (container != nullptr)
            for (int bit = 0; bit < 31; ++bit)
                if (container->KacceptsContainerMask (1 << bit))
                    mask |= 1 << bit;
        return mask;
    }

    /** A new object like the source, made by the factory and cloned into (deep: with the links
        of its points); containers also get copies of their children. */
    std::unique_ptr<KBaseObject> cloneObject (KBaseObject& source, KBaseObject* parent, bool deep)
    {
        // The caller gets sole ownership of the clone, or null when the factory makes nothing.
        // Children are copied after the object's own data, and just when source and clone are both
        // containers.
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (source.KgetObjectID(), parent, nullptr));
        if (made == nullptr)
            return nullptr;
        source.KobjectClone (made.get(), deep);
        auto* from = dynamic_cast<KBaseContainer*> (&source);
        auto* into = dynamic_cast<KBaseContainer*> (made.get());
        if (from != nullptr && into != nullptr)
            from->KcopyChildrenInto (into);
        return made;
    }

    KBaseObject* modelOf (KGUIComponent* view)
    {
        // A null view and a view without a model both give null, so the handlers below need a
        // single test.
        return view != nullptr ? static_cast<KBaseObject*> (view->KgetDataModel()) : nullptr;
    }
}

namespace KEditorPanels
{
    void KsetPropertyPanel (KEditorPropertyPanel* panel) { propertyPanel = panel; }
    KEditorPropertyPanel* KgetPropertyPanel() { return propertyPanel; }
}

//==============================================================================
KBaseEditor::KBaseEditor (KBaseContainer* container) : KSelectableDisplay (container)
{
    projectContainer = findProject (container);
    KsetCustomBackground (true, juce::Colour (kEditorBackgroundColour));
    kupdateTiledBackground();
    setWantsKeyboardFocus (true);
}

KBaseEditor::~KBaseEditor()
{
    // The focus claim and the move filter both refer to this editor, so they let go of it first.
    // The filter is fetched without creating it, since there may be none if nothing was dragged
    // yet.
    focusClaim.reset();
    if (auto* filter = KMouseMoveEventFilter::KgetInstanceWithoutCreating())
        filter->KremoveListener (this);
    for (auto* outline : outlines)
        removeChildComponent (outline);
    outlines.clear();
    editorListeners.Kclear();
}

//==============================================================================
bool KBaseEditor::KsetEditMode (bool mode)
{
    // The mode is kept even when the answer is false. An editor that is not editable yet remembers
    // it, and its tiles appear once KsetEditable makes it editable.
    editMode = mode;
    kupdateTiledBackground();
    return editMode && KisEditable();
}

void KBaseEditor::KsetEditable (bool isEditable)
{
    KSelectableDisplay::KsetEditable (isEditable);
    kupdateTiledBackground();
}

void KBaseEditor::kupdateTiledBackground()
{
    KsetTiledBackground (editMode && KisEditable(), KisDarkTileChoice());
    repaint();
}

// On true the container owns the object; on false it is still the caller's. KpasteCopyBuffer
// relies on this when it chooses between releasing its clone and letting it be deleted.
bool KBaseEditor::KdropOrPasteComponentToContainer (KBaseObject* object)
{
    auto* container = KgetBoundContainer();
    if (container == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KBaseEditor::KdropOrPasteComponentToContainer: Errro data Model Container is NULL");
        return false;
    }
    container->KaddChild (object);
    return true;
}

void KBaseEditor::KinstantiateContainerGUIComponent()
{
    KSelectableDisplay::KinstantiateContainerGUIComponent();
    KupdateObjectPropertyDisplay (editMode);
}

KUndoableContainer* KBaseEditor::kgetUndoable() const
{
    // Null when the container keeps no undo or none is bound; the callers then make their change
    // without recording it.
    return dynamic_cast<KUndoableContainer*> (KgetBoundContainer());
}

bool KBaseEditor::kcanChange() const
{
    // Also proves that a container is bound, which kreorderSelection relies on when it uses the
    // pointer with no test of its own.
    return editMode && KisEditable() && KgetBoundContainer() != nullptr;
}

void KBaseEditor::KaddEditorListener (KEditorListener* listener) { editorListeners.Kadd (listener); }
void KBaseEditor::KremoveEditorListener (KEditorListener* listener) { editorListeners.Kremove (listener); }

//==============================================================================
bool KBaseEditor::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    // A container that is no KNamedContainer has no properties to offer: reading then succeeds
    // with nothing added to the list, while KsetPropertyData answers false.
    if (auto* named = dynamic_cast<KNamedContainer*> (KgetBoundContainer()))
        return named->KgetPropertyData (list, editFlag, editableFlag);
    return true;
}

bool KBaseEditor::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (auto* named = dynamic_cast<KNamedContainer*> (KgetBoundContainer()))
        return named->KsetPropertyData (propertyNumber, value);
    return false;
}

// Shows one kind of object, the first found in this order: selected components, selected links,
// selected points, and otherwise the editor itself. With two components and a link selected, the
// panel gets the two components. Does nothing without a panel, or when this editor does not serve
// the side panels.
void KBaseEditor::KupdateObjectPropertyDisplay (bool isEditable)
{
    auto* panel = KEditorPanels::KgetPropertyPanel();
    if (panel == nullptr || ! servesSidePanels)
        return;

    juce::Array<KBaseObject*> objects;
    for (auto* view : KgetSelectedComponents())
        objects.add (view);
    if (objects.isEmpty())
        for (auto* link : KgetSelectedLinks())
            objects.add (link);
    if (objects.isEmpty())
        for (auto* point : KgetSelectedIOPoints())
            objects.add (point);
    if (objects.isEmpty())
        objects.add (static_cast<KComponent*> (this));

    panel->KshowObjectProperties (kgetUndoable(), isEditable, KisEditable(), objects);
    if (auto* container = KgetBoundContainer())
        panel->KsetPaletteMode (container->KgetContainerKind());
}

//==============================================================================
void KBaseEditor::KguiSelectionChangeEndHandler()
{
    KupdateObjectPropertyDisplay (editMode);
}

void KBaseEditor::KguiLinksDrawnHandler()
{
    KnotifySelectableDisplayListeners();
    KupdateObjectPropertyDisplay (editMode);
    KtakeKeyboardFocus();
}

// Chooses the request by the model's type, and the order of the tests matters: containers come
// first, with the special devices ahead of the general container request, and modules follow. A
// model of none of these kinds sends nothing.
void KBaseEditor::KguiComponentDoubleClickRequestHandler (KGUIComponent* view)
{
    auto* model = modelOf (view);
    if (model == nullptr)
        return;
    const auto id = view->KgetComponentID();
    auto* component = dynamic_cast<KComponent*> (model);

    if (dynamic_cast<KBaseContainer*> (model) != nullptr)
    {
        if (dynamic_cast<KDanteDevice*> (model) != nullptr || dynamic_cast<KGenericDevice*> (model) != nullptr)
            return knotifyEditorListeners ([&] (KEditorListener& l) { l.KeditDeviceControlContainerRequest (id, model); });

        if (auto* jov = dynamic_cast<KPembraJovIODevice*> (model))
        {
            KComponent* cpu = nullptr;
            KComponent* system = nullptr;
            KComponent* hardware = nullptr;
            // The pointers stay null unless the device fills them in. Without a CPU part nothing
            // is requested, not even the general container editor.
            jov->KgetChildSchematicInfo (cpu, system, hardware);
            if (cpu != nullptr)
                knotifyEditorListeners ([&] (KEditorListener& l) { l.KeditSimpleDSPDeviceParameterRequest (id, model, cpu, system, hardware); });
            return;
        }

        if (auto* gallenta = dynamic_cast<KGallentaDSPDevice*> (model))
        {
            // The first schematic child decides, even if it has no IO module and so nothing is
            // sent. The request is the same as for the device above, but its three places take the
            // IO module, the hardware and the system.
            for (int i = 0; i < gallenta->KgetNumChildren(); ++i)
                if (auto* schematic = dynamic_cast<KSchematicContainer*> (gallenta->KgetChild (i)))
                {
                    juce::String modelText;
                    KComponent* ioModule = nullptr;
                    KComponent* hardware = nullptr;
                    KComponent* system = nullptr;
                    KComponent* cpu = nullptr;
                    schematic->KgetSystemComponents (modelText, ioModule, hardware, system, cpu);
                    if (ioModule != nullptr)
                        knotifyEditorListeners ([&] (KEditorListener& l) { l.KeditSimpleDSPDeviceParameterRequest (id, model, ioModule, hardware, system); });
                    return;
                }
            return;
        }

        return knotifyEditorListeners ([&] (KEditorListener& l) { l.KeditContainerRequest (id, 0, model, 0); });
    }

    // The card's preamp panel shows the card's own channels: its slot and how many it has. Its
    // page is named by the card's module definition, as every module's is; the card's own name
    // ("Analog Input Card S1") names no page.
    if (auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (model); card != nullptr && card->KhasPreampParts())
        return knotifyEditorListeners ([&] (KEditorListener& l)
        {
            l.KeditDSPMicPreParameterRequest (id, card->KgetModuleDefinitionName(), component, card->KgetSlot(),
                                              card->KgetPointsPerCard());
        });
    // A card without preamp parts does not return above and goes on to this test and the ones
    // after it.
    if (dynamic_cast<KDSPModuleComponent*> (model) != nullptr)
        return knotifyEditorListeners ([&] (KEditorListener& l) { l.KeditDSPParameterRequest (id, component); });
    if (dynamic_cast<KCTLModuleComponent*> (model) != nullptr)
        return knotifyEditorListeners ([&] (KEditorListener& l) { l.KeditCTLParameterRequest (id, component); });
    if (dynamic_cast<KAWDSPModuleComponent*> (model) != nullptr)
        return knotifyEditorListeners ([&] (KEditorListener& l) { l.KeditAWDSPParameterRequest (id, component); });
}

void KBaseEditor::KguiComponentOpenEditorRequestHandler (KBaseObject* object, int kind)
{
    // Drops a null container, so the cases below can pass on the result of a failed cast or an
    // empty getter without testing it.
    auto request = [this] (juce::uint16 id, int index, KBaseObject* container, int flag)
    {
        if (container != nullptr)
            knotifyEditorListeners ([&] (KEditorListener& l) { l.KeditContainerRequest (id, index, container, flag); });
    };
    auto* view = object != nullptr ? object->KasGUIComponent() : nullptr;
    // The caller may pass a view or a model. A view is replaced by its model, because the cases
    // below cast to model classes.
    auto* model = view != nullptr ? modelOf (view) : object;

    switch (kind)
    {
        case 1:
        case 2:
        {
            // The model is tried as a container first. A plain component is none, so its parent is
            // tried next, from which the chain can lead up to the project.
            auto* project = findProject (dynamic_cast<KBaseContainer*> (model));
            if (project == nullptr && model != nullptr)
                project = findProject (dynamic_cast<KBaseContainer*> (model->KgetParent()));
            if (project == nullptr)
                return;
            if (kind == 1)
                request (65535, 0, dynamic_cast<KBaseObject*> (project->KgetProjectScheduleContainer()), 0);
            else
                request (65534, 0, dynamic_cast<KBaseObject*> (project->KgetControlSchematic()), 1);
            return;
        }
        case 3:
            if (auto* device = dynamic_cast<KPembraControlDevice*> (model))
                request (device->KgetComponentID(), 0, device, 0);
            return;
        case 4:
            // The container to open is the control device, but the request carries the ID of the
            // DSP device above it, with index 1. Kind 5 has the same form, with the CAN controller
            // as the container.
            if (auto* device = dynamic_cast<KPembraControlDevice*> (model))
                if (auto* dsp = dynamic_cast<KPembraDSPDevice*> (device->KgetParent()))
                    request (dsp->KgetComponentID(), 1, device, 0);
            return;
        case 5:
            if (auto* dsp = dynamic_cast<KPembraDSPDevice*> (model))
                request (dsp->KgetComponentID(), 1, dynamic_cast<KBaseObject*> (dsp->KgetCANController()), 0);
            return;
        default:
            return;
    }
}

void KBaseEditor::KguiComponentEditProjectConfigurationRequestHandler (KBaseObject* object, int kind)
{
    // The project keeps no web-interface document to open: the user is told what the option
    // does, so that the button does not seem dead.
    if (kind == kWebInterfaceConfiguration)
        return KUtility::KshowInformationBox (KUtility::KgetLocalizedText (kTextProjectWebInterface),
                                              KUtility::KgetLocalizedMessageText (kMessageWebInterfaceMaster));
    KguiComponentOpenEditorRequestHandler (object, kind);
}

// Sends the close request that suits the model. The device kinds are tested ahead of containers in
// general, because they are containers too and would otherwise get the general request.
void KBaseEditor::KguiComponentActionRequestHandler (KGUIComponent* view)
{
    auto* model = modelOf (view);
    if (model == nullptr)
        return;
    const auto id = view->KgetComponentID();
    if (dynamic_cast<KDSPModuleComponent*> (model) != nullptr || dynamic_cast<KCTLModuleComponent*> (model) != nullptr)
        return knotifyEditorListeners ([&] (KEditorListener& l) { l.KcloseParameterEditorRequest (model->KgetComponentID()); });
    if (dynamic_cast<KBaseContainer*> (model) == nullptr)
        return;
    if (dynamic_cast<KDanteDevice*> (model) != nullptr || dynamic_cast<KGenericDevice*> (model) != nullptr)
        return knotifyEditorListeners ([&] (KEditorListener& l) { l.KcloseDeviceEditorRequest (id, model); });
    knotifyEditorListeners ([&] (KEditorListener& l) { l.KcloseContainerEditorRequest (id, model); });
}

void KBaseEditor::KguiComponentStateQueryHandler (KGUIComponent* view, bool& answer)
{
    // Listeners write into the answer through the reference, so it is cleared first: with no
    // listener, or a model that is neither a DSP nor a CTL module, it stays false.
    answer = false;
    auto* model = modelOf (view);
    if (dynamic_cast<KDSPModuleComponent*> (model) != nullptr || dynamic_cast<KCTLModuleComponent*> (model) != nullptr)
        knotifyEditorListeners ([&] (KEditorListener& l) { l.KisParameterEditorOpen (model->KgetComponentID(), answer); });
}

//==============================================================================
void KBaseEditor::KguiComponentDeleteRequestHandler()
{
    // The test for edit mode and editable state is made here; KdeleteSelection itself asks just
    // for a container.
    if (kcanChange())
        KdeleteSelection();
}

void KBaseEditor::KguiComponentCopyRequestHandler() { KcopySelection(); }
void KBaseEditor::KguiComponentPasteRequestHandler() { KpasteCopyBuffer(); }
void KBaseEditor::KguiComponentBringToFrontRequestHandler() { kreorderSelection (true); }
void KBaseEditor::KguiComponentSendToBackRequestHandler() { kreorderSelection (false); }

void KBaseEditor::KdeleteSelection()
{
    auto* container = KgetBoundContainer();
    if (container == nullptr)
        return;
    auto* undoable = kgetUndoable();
    // One group spans the links and the components. It is opened after the early return, so that
    // each start has its end.
    if (undoable != nullptr)
        undoable->KbeginUndoGroup();

    // A copy of the list, since deselecting inside the loop changes the selection. Links go before
    // components, because the loop asks a link for its source view and model, which a removed
    // component could take with it.
    const auto links = KgetSelectedLinks();
    for (auto* link : links)
    {
        auto* linkModel = link->KgetLinkModel();
        auto* sourceView = link->KgetSourceView();
        auto* source = sourceView != nullptr ? dynamic_cast<KConnectivityComponent*> (sourceView->KgetDataModel()) : nullptr;
        if (linkModel != nullptr && source != nullptr)
        {
            juce::uint16 sourceID = 0, destinationID = 0;
            int sourceIndex = -1, destinationIndex = -1;
            linkModel->KgetEnds (sourceID, sourceIndex, destinationID, destinationIndex);
            // The source end of an in/out link is an input point, so its index is checked against
            // the inputs, otherwise against the outputs. With 4 outputs, 0 to 3 pass; 4 and the
            // start value -1 do not, and such a link is merely deselected below.
            const bool inOut = link->KisInOutSource();
            const int count = inOut ? source->KgetNumInputPoints() : source->KgetNumOutputPoints();
            if (sourceIndex >= 0 && sourceIndex < count)
            {
                // The view goes with its model (the point tells its views): only the pointer
                // kept in the selection is dropped here.
                KguiLinkDeSelectRequestHandler (link);
                if (inOut)
                {
                    if (auto* point = source->KgetInputPoint (sourceIndex))
                        point->KremoveLinkNotifyReplaced (linkModel);
                }
                else if (auto* point = source->KgetOutputPoint (sourceIndex))
                {
                    point->KremoveLinkNotifyRemoved (linkModel);
                }
                // The link view may have gone with its model by now, so nothing may touch it from
                // here on.
                continue;
            }
        }
        if (KgetSelectedLinks().contains (link))
            KguiLinkDeSelectRequestHandler (link);
    }

    const auto views = KgetSelectedComponents();
    for (auto* view : views)
    {
        auto* model = view->KgetDataModel();
        // Components that are locked or not removable stay in the container. They lose their
        // selection in KclearAllSelection after the loop.
        if (model == nullptr || ! model->KisEditable() || ! model->KisRemovable())
            continue;
        // The ID is read and the view deselected before the removal, since neither model nor view
        // can be relied on afterwards.
        const auto id = model->KgetComponentID();
        KguiComponentDeSelectRequestHandler (view);
        container->KremoveChildByID (id);
        knotifyEditorListeners ([id] (KEditorListener& l) { l.KeditComponentRemoveRequest (id); });
    }

    KclearAllSelection();
    if (undoable != nullptr)
        undoable->KendUndoGroup();
    KupdateObjectPropertyDisplay (editMode);
}

void KBaseEditor::KcopySelection()
{
    auto& entries = KEditorCopyBuffer::KgetEntries();
    // Emptied before the loop, so copying with nothing copyable selected leaves an empty buffer.
    // The clones have no parent and keep their links, which the paste reads to join the copies in
    // the same way.
    KEditorCopyBuffer::KclearCopyBuffer();
    const int mask = containerPlacementMask (KgetBoundContainer());

    for (auto* view : KgetSelectedComponents())
    {
        auto* model = view->KgetDataModel();
        if (model == nullptr || ! model->KisCopyable())
            continue;
        auto clone = cloneObject (*model, nullptr, true);
        if (clone == nullptr)
            continue;
        // The mask holds the container kinds that this page accepts. A paste on another page tests
        // it against its own container.
        entries.push_back ({ std::move (clone), mask });
    }
}

void KBaseEditor::KpasteCopyBuffer()
{
    auto& entries = KEditorCopyBuffer::KgetEntries();
    auto* container = KgetBoundContainer();
    if (entries.empty() || container == nullptr)
        return;

    // The old selection is dropped and select-on-add switched on, so that the copies end up
    // selected. It has to be switched off again at the end, or later additions would be selected
    // too.
    KclearAllSelection();
    KguiSelectOnAddRequestHandler (true);
    auto* undoable = kgetUndoable();
    if (undoable != nullptr)
        undoable->KbeginUndoGroup();

    int left = std::numeric_limits<int>::max(), top = std::numeric_limits<int>::max();
    int right = 0, bottom = 0, widest = 0, tallest = 0;
    // These tell whether the objects share a left edge, as in a column, or a top edge, as in a
    // row, which decides the direction of the paste. A single object keeps both true.
    bool oneLeft = true, oneTop = true;
    int firstLeft = 0, firstTop = 0;
    bool first = true;
    for (auto& entry : entries)
    {
        auto* sizable = dynamic_cast<KSizableComponent*> (entry.object.get());
        if (sizable == nullptr)
            continue;
        if (first)
        {
            firstLeft = sizable->KgetX();
            firstTop = sizable->KgetY();
            first = false;
        }
        left = std::min (left, sizable->KgetX());
        top = std::min (top, sizable->KgetY());
        right = std::max (right, sizable->KgetX() + sizable->KgetWidth());
        bottom = std::max (bottom, sizable->KgetY() + sizable->KgetHeight());
        if (firstLeft > 0 && sizable->KgetX() != firstLeft)
            oneLeft = false;
        if (firstTop > 0 && sizable->KgetY() != firstTop)
            oneTop = false;
        if (oneLeft)
            widest = std::max (widest, sizable->KgetWidth());
        if (oneTop)
            tallest = std::max (tallest, sizable->KgetHeight());
    }

    // Keeps repeated pastes from covering each other. With counter 1, a row 60 high is pasted 60 +
    // 10 = 70 further down and a column 100 wide goes 100 + 70 = 170 to the right; anything else,
    // a single object included, goes 20 right and 20 down. With counter 2 these distances double.
    const int counter = KEditorCopyBuffer::KgetPasteCounter();
    int dx = kDiagonalStep * counter, dy = kDiagonalStep * counter;
    if (! oneLeft && oneTop)
    {
        dx = 0;
        dy = (tallest + kRowGap) * counter;
    }
    else if (oneLeft && ! oneTop)
    {
        dx = (widest + kColumnGap) * counter;
        dy = 0;
    }

    int width = container->KgetContainerWidth();
    int height = container->KgetContainerHeight();
    // A container that may grow takes a buffer larger than itself whole, where it stands.
    if ((right > width || bottom > height) && container->KcanGrowOnPaste())
    {
        container->KsetContainerSize (std::max (width, right), std::max (height, bottom));
        width = container->KgetContainerWidth();
        height = container->KgetContainerHeight();
    }
    // Pulls the copies back to the page edge. With right at 580, dx 170 and a page 700 wide, 750
    // would pass the edge, so dx becomes 700 - 580 = 120.
    if (right + dx > width)
        dx = width - right;
    if (bottom + dy > height)
        dy = height - bottom;
    // Never a negative offset, also for a buffer larger than the page (a document grows to
    // its content as the objects arrive).
    dx = std::max (dx, 0);
    dy = std::max (dy, 0);

    bool allPasted = true;
    bool linksRebuilt = true;
    // Index i stands for the same pasted object in all four arrays, so they must be filled
    // together.
    juce::Array<KConnectivityComponent*> sources, copies;
    juce::Array<juce::uint16> sourceIDs, copyIDs;
    auto* parent = dynamic_cast<KBaseObject*> (container);

    for (auto& entry : entries)
    {
        auto* buffered = entry.object.get();
        auto* bufferedComponent = dynamic_cast<KComponent*> (buffered);
        // A refused entry, like one that fails further down, is skipped while the others are still
        // pasted. The flag leads to a single warning after the loop.
        if (bufferedComponent == nullptr || ! bufferedComponent->KisEditable() || ! container->KacceptsContainerMask (entry.placementMask))
        {
            allPasted = false;
            continue;
        }

        // A shallow clone: the copy's points start without links; those between pasted
        // objects are made again below.
        auto made = cloneObject (*buffered, parent, false);
        if (made == nullptr)
        {
            allPasted = false;
            continue;
        }
        // The copy must not enter the container under its source's ID, since the source may still
        // live there with it.
        made->KsetComponentID (0);
        if (auto* sizable = dynamic_cast<KSizableComponent*> (made.get()))
            sizable->KsetComponentPosition (sizable->KgetX() + dx, sizable->KgetY() + dy);

        auto* raw = made.get();
        if (! KdropOrPasteComponentToContainer (raw))
        {
            allPasted = false;
            continue;
        }
        // Released after the add has succeeded. Up to this point a failure deletes the clone
        // through the unique_ptr.
        made.release();

        auto* source = dynamic_cast<KConnectivityComponent*> (buffered);
        auto* copy = dynamic_cast<KConnectivityComponent*> (raw);
        if (source != nullptr && copy != nullptr)
        {
            sources.add (source);
            copies.add (copy);
            // The copy's ID is read after the add, as it went in with 0. Together the two ID lists
            // map an old link end to its new one.
            sourceIDs.add (source->KgetComponentID());
            copyIDs.add (copy->KgetComponentID());
        }
    }

    // A second pass, because a link may lead to an object that was pasted after its own. Both ID
    // lists must be complete before the first link is made.
    for (int i = 0; i < copies.size(); ++i)
        if (! copies[i]->KreConnectComponentLinksFromPastedObjects (sources[i], sourceIDs, copyIDs, dx, dy))
            linksRebuilt = false;

    KEditorCopyBuffer::KsetPasteCounter (counter + 1);
    container->KcompactChildOrder();

    // One box at most. Objects left out can explain missing links, so the link message is shown
    // just when everything was pasted.
    if (! allPasted)
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageNotAllPasted));
    else if (! linksRebuilt)
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageLinksNotRebuilt));

    if (undoable != nullptr)
        undoable->KendUndoGroup();
    KguiSelectOnAddRequestHandler (false);
    KupdateObjectPropertyDisplay (editMode);
}

void KBaseEditor::kreorderSelection (bool toFront)
{
    auto* container = KgetBoundContainer();
    if (! kcanChange())
        return;

    for (auto* view : KgetSelectedComponents())
    {
        // Looked up by ID, so a view whose model is not a child of this container is skipped.
        // Model and view are moved together to keep the stored and the drawn order alike; the
        // false below leaves the keyboard focus alone.
        auto* model = container->KgetChildByID (view->KgetComponentID());
        if (model == nullptr)
            continue;
        if (toFront)
        {
            container->KbringChildToFront (model->KgetComponentID());
            view->toFront (false);
        }
        else
        {
            container->KsendChildToBack (model->KgetComponentID());
            view->toBack();
        }
    }
    container->KcompactChildOrder();
    KsetContainerModified();
}

void KBaseEditor::KsetContainerModified()
{
    if (auto* named = dynamic_cast<KNamedContainer*> (KgetBoundContainer()))
        named->KsetModifiedAndNotifyParent (true);
}

//==============================================================================
void KBaseEditor::kcomputeSelectionBounds()
{
    auto* container = KgetBoundContainer();
    // Without a container the editor's own size stands for the page.
    areaWidth = container != nullptr ? container->KgetContainerWidth() : getWidth();
    areaHeight = container != nullptr ? container->KgetContainerHeight() : getHeight();
    // The bounds start inside out, left and top at the far edges and right and bottom at 0, so
    // that any view on the page can pull them to its own edges.
    boundsLeft = areaWidth;
    boundsTop = areaHeight;
    boundsRight = 0;
    boundsBottom = 0;
    growWidth = 0;
    growHeight = 0;
    shrinkWidth = -areaHeight;
    shrinkHeight = -areaWidth;

    for (auto* view : KgetSelectedComponents())
        view->KmergeBoundsAndLimits (boundsLeft, boundsTop, boundsRight, boundsBottom, growWidth, growHeight, shrinkWidth, shrinkHeight);
    for (auto* link : KgetSelectedLinks())
        link->KmergeBoundsAndLimits (boundsLeft, boundsTop, boundsRight, boundsBottom, growWidth, growHeight, shrinkWidth, shrinkHeight);
}

void KBaseEditor::KguiComponentDragStartRequestHandler()
{
    // 0 means no drag, 1 started but not moved, 2 moved with the undo state recorded. A further
    // start during a drag leaves 2 alone, so the record is not made twice.
    if (dragState == 0)
        dragState = 1;

    // Large selections are dragged as plain outlines with their views hidden. With a setting of 5,
    // six selected components are outlined and five are not; a setting below 1 turns this off.
    const int simplify = KUtility::KgetSystemSettings().editingSimplifyCount;
    outlineMode = simplify >= 1 && KgetSelectedComponents().size() > simplify;

    for (auto* link : KgetSelectedLinks())
        link->KstartDrag();
    // A link that is both marked and selected was started by the loop above and must not be
    // started again. The end of the drag makes the same distinction.
    for (auto* link : KgetMarkedLinks())
        if (! KgetSelectedLinks().contains (link))
            link->KstartDrag();
    for (auto* point : KgetSelectedIOPoints())
        point->KstartDrag();

    for (auto* view : KgetSelectedComponents())
    {
        if (outlineMode)
        {
            auto* outline = outlines.add (new KGUIRectangle());
            const auto start = view->getBounds();
            outline->setRectangle (juce::Parallelogram<float> (start.toFloat()));
            outline->KsetStroke (juce::Colours::black, 1.0f);
            // Shares its index with outlines: kapplyMove computes each outline from the start
            // rectangle at the same place.
            outlineStarts.add (start);
            addAndMakeVisible (outline);
            outline->toFront (false);
            view->setVisible (false);
            // Kept apart from the selection, so that exactly these views are shown again at the
            // end of the drag.
            hiddenViews.add (view);
        }
        // A model that is not editable stays where it is; kapplyMove and the drag's end make the
        // same test.
        if (auto* model = view->KgetDataModel(); model != nullptr && model->KisEditable())
            view->KstartDrag();
    }

    // Measured once, before anything moves. The move handler limits the whole drag against these
    // values.
    kcomputeSelectionBounds();
    KMouseMoveEventFilter::KgetInstance()->KaddListener (this);
}

void KBaseEditor::KguiComponentMoveRequestHandler (int dx, int dy, int dw, int dh)
{
    if (! kcanChange())
        return;

    // The distances count from the start of the drag. With the selection reaching from 30 to 580
    // on a page 600 wide, dx -50 becomes -30 and dx 50 becomes 20, so the selection stops at the
    // edge as one block.
    if (dx < 0 && boundsLeft + dx < 0)
        dx = -boundsLeft;
    if (dx > 0 && boundsRight + dx > areaWidth)
        dx = areaWidth - boundsRight;
    if (dy < 0 && boundsTop + dy < 0)
        dy = -boundsTop;
    if (dy > 0 && boundsBottom + dy > areaHeight)
        dy = areaHeight - boundsBottom;
    if (dw > 0 && boundsRight - boundsLeft + dw > areaWidth)
        dw = areaWidth - boundsRight + boundsLeft;
    if (dh > 0 && boundsBottom - boundsTop + dh > areaHeight)
        dh = areaHeight - boundsBottom + boundsTop;
    // With dx at 0 it is the right edge that moves, so growth ends at the page edge: from 580 on a
    // page of 600, dw 50 becomes 20. When the position changes too, the tests above limit just the
    // total size. Height works the same way with dy.
    if (dw > 0 && boundsRight + dw > areaWidth && dx == 0)
        dw = areaWidth - boundsRight;
    if (dh > 0 && boundsBottom + dh > areaHeight && dy == 0)
        dh = areaHeight - boundsBottom;
    // jlimit expects a lower limit that is not above the upper one, so the upper is raised to the
    // lower where needed.
    dw = juce::jlimit (shrinkWidth, std::max (shrinkWidth, growWidth), dw);
    dh = juce::jlimit (shrinkHeight, std::max (shrinkHeight, growHeight), dh);
    KUtility::KsnapRectangleToGrid (dx, dy, dw, dh);

    // Drops a mouse event that gives the same snapped step as the one last applied. As lastDelta
    // starts at 0, a press without real movement posts nothing and leaves no undo record.
    if (dx == lastDelta[0] && dy == lastDelta[1] && dw == lastDelta[2] && dh == lastDelta[3])
        return;
    KMouseMoveEventFilter::KgetInstance()->KpostMouseMove (1, dx, dy, dw, dh);
}

void KBaseEditor::KmouseFilterEventCallback (int kind, int a, int b, int c, int d)
{
    // Kind 1 is what KguiComponentMoveRequestHandler posts; other kinds are left to the base
    // class.
    if (kind == 1)
        kapplyMove (a, b, c, d);
    else
        KSelectableDisplay::KmouseFilterEventCallback (kind, a, b, c, d);
}

void KBaseEditor::kapplyMove (int dx, int dy, int dw, int dh)
{
    // Done at the first movement, not at the start of the drag, so that a mere click leaves no
    // undo step. It has to come before the models change further down.
    if (dragState == 1)
    {
        dragState = 2;
        // The state before the drag, recorded once for the whole gesture.
        if (auto* undoable = kgetUndoable())
        {
            undoable->KbeginUndoGroup();
            undoable->KendUndoGroup();
            auto record = [undoable] (KComponent* model)
            {
                if (model != nullptr)
                    undoable->KpushUndoBuffer (2, model);
            };
            for (auto* link : KgetSelectedLinks())
                record (link->KgetDataModel());
            for (auto* link : KgetMarkedLinks())
                if (! KgetSelectedLinks().contains (link))
                    record (link->KgetDataModel());
            for (auto* view : KgetSelectedComponents())
                record (view->KgetDataModel());
        }
    }

    lastDelta[0] = dx;
    lastDelta[1] = dy;
    lastDelta[2] = dw;
    lastDelta[3] = dh;

    for (int i = 0; i < outlines.size(); ++i)
    {
        const auto start = outlineStarts[i];
        // Computed from the start rectangle, so steps do not add up: from x 100, dx 10 and then dx
        // 20 give 110 and 120, not 130. Width and height never fall below 1.
        const juce::Rectangle<int> moved (start.getX() + dx, start.getY() + dy, std::max (1, start.getWidth() + dw), std::max (1, start.getHeight() + dh));
        outlines[i]->setRectangle (juce::Parallelogram<float> (moved.toFloat()));
    }

    for (auto* view : KgetSelectedComponents())
        if (auto* model = view->KgetDataModel(); model != nullptr && model->KisEditable())
            view->KsetComponentSizeAndPosition (dx, dy, dw, dh, true);
    for (auto* link : KgetSelectedLinks())
        link->KsetComponentSizeAndPosition (dx, dy, dw, dh, ! KgetMarkedLinks().contains (link));
    // Runs after the components have moved, since the ends are taken from where the points are
    // now.
    for (auto* link : KgetMarkedLinks())
    {
        // An end whose point did not move keeps its place.
        link->KupdateStartPoint();
        link->KupdateEndPoint();
    }
}

void KBaseEditor::KguiComponentDragEndRequestHandler()
{
    // A move still waiting in the filter when the button is let go is the drag's last one:
    // it is applied now instead of being lost with the drag.
    if (auto* filter = KMouseMoveEventFilter::KgetInstanceWithoutCreating(); filter != nullptr && dragState != 0)
    {
        // Applying the move needs the drag state and the outlines, so it comes before they are
        // cleared. After a quick drag this can be the first move applied, and kapplyMove then
        // records the undo state here as well.
        const auto pending = filter->KgetPendingEvent();
        if (pending.pending && pending.kind == 1)
        {
            // Taken out of the filter first, so that it is not delivered a second time after the
            // drag.
            filter->KcancelMouseMove();
            kapplyMove (pending.values[0], pending.values[1], pending.values[2], pending.values[3]);
        }
    }

    dragState = 0;
    for (auto* outline : outlines)
        removeChildComponent (outline);
    outlines.clear();
    outlineStarts.clear();
    for (auto* view : hiddenViews)
        view->setVisible (true);
    hiddenViews.clear();

    for (auto* view : KgetSelectedComponents())
        if (auto* model = view->KgetDataModel(); model != nullptr && model->KisEditable())
            view->KendDrag();
    for (auto* link : KgetSelectedLinks())
        link->KendDrag();
    for (auto* link : KgetMarkedLinks())
        if (! KgetSelectedLinks().contains (link))
            link->KendDrag();

    // Without this the next drag would drop a first step that happens to equal the last one of
    // this drag.
    std::fill (std::begin (lastDelta), std::end (lastDelta), 0);
    boundsLeft = boundsTop = boundsRight = boundsBottom = 0;
    outlineMode = false;
    KupdateObjectPropertyDisplay (editMode);
    if (auto* filter = KMouseMoveEventFilter::KgetInstanceWithoutCreating())
        filter->KremoveListener (this);
}

void KBaseEditor::karrowKey (int dx, int dy)
{
    // A key press is a whole drag of its own. The start measures the bounds that the test below
    // needs, and the end clears the state, so each press that moves something records its own undo
    // step.
    KguiComponentDragStartRequestHandler();
    // A step that would cross the page edge is dropped whole, not shortened: with the left edge at
    // 4, a step of -10 leads to -6 and nothing moves.
    const bool inside = (dx >= 0 || boundsLeft + dx >= 0) && (dx <= 0 || boundsRight + dx <= areaWidth)
                        && (dy >= 0 || boundsTop + dy >= 0) && (dy <= 0 || boundsBottom + dy <= areaHeight);
    if (inside)
        kapplyMove (dx, dy, 0, 0);
    KguiComponentDragEndRequestHandler();
}

//==============================================================================
bool KBaseEditor::keyPressed (const juce::KeyPress& key)
{
    // Escape works outside edit mode too. Each path of this method returns true, so JUCE passes no
    // key on to a parent component.
    if (key == juce::KeyPress::escapeKey)
    {
        KclearAllSelection();
        KnotifySelectableDisplayListeners();
        KupdateObjectPropertyDisplay (editMode);
        return true;
    }
    if (! editMode)
        return true;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        KguiComponentDeleteRequestHandler();
        return true;
    }
    if (code == juce::KeyPress::leftKey) { karrowKey (-kArrowStep, 0); return true; }
    if (code == juce::KeyPress::rightKey) { karrowKey (kArrowStep, 0); return true; }
    if (code == juce::KeyPress::upKey) { karrowKey (0, -kArrowStep); return true; }
    if (code == juce::KeyPress::downKey) { karrowKey (0, kArrowStep); return true; }

    // Ctrl must be the sole modifier: with Shift or Alt added, the shortcuts below do nothing.
    // Delete and the arrows were handled before this test and work with any modifier.
    const auto mods = key.getModifiers().withoutMouseButtons();
    if (mods != juce::ModifierKeys (juce::ModifierKeys::ctrlModifier))
        return true;

    switch (code)
    {
        // The codes are the upper and lower case letters C, V, X and Z, so either form of the key
        // code works.
        case 67: case 99: KcopySelection(); break;
        case 86: case 118: KpasteCopyBuffer(); break;
        case 88: case 120:
            // Copy comes first, since the delete takes the selected components away. On a page
            // that is not editable the delete is refused, and the cut amounts to a copy.
            KcopySelection();
            KguiComponentDeleteRequestHandler();
            break;
        case 90: case 122:
            if (auto* undoable = kgetUndoable())
                undoable->KundoLastAction();
            break;
        default: break;
    }
    return true;
}

void KBaseEditor::mouseUp (const juce::MouseEvent& event)
{
    KSelectableDisplay::mouseUp (event);
    KupdateObjectPropertyDisplay (editMode);
    // JUCE expects a component to be on screen when it asks for the keyboard focus, hence the
    // test.
    if (isShowing())
        grabKeyboardFocus();
}

//==============================================================================
bool KBaseEditor::KaddDisplayPopupMenuItems (juce::PopupMenu& menu)
{
    // Outside edit mode nothing is added to the menu, yet the answer is the same true.
    if (! editMode)
        return true;
    menu.addItem (kPopupPaste, KUtility::KgetLocalizedText (kTextPaste), ! KEditorCopyBuffer::KisEmpty());
    menu.addSeparator();
    auto* undoable = kgetUndoable();
    // Asking also drops a lone group start, so that it never offers an empty undo.
    const bool canUndo = undoable != nullptr && ! undoable->KisUndoBufferEmpty();
    menu.addItem (kPopupUndo, KUtility::KgetLocalizedText (kTextUndo), canUndo);
    return true;
}

void KBaseEditor::KperformDisplayPopupAction (int actionID)
{
    switch (actionID)
    {
        // A JUCE popup menu returns 0 when it is closed without a choice, so this is no error.
        case 0: return;
        case kPopupPaste: KguiComponentPasteRequestHandler(); return;
        case kPopupUndo:
            if (auto* undoable = kgetUndoable())
                undoable->KundoLastAction();
            return;
        default:
            KUtility::KwriteLogText (K_LOG_ERROR, "KGUIComponent->KperformDisplayPopupAction : Invalid Popup menu action ID=" + juce::String (actionID));
    }
}

void KBaseEditor::KcontainerResized (int width, int height)
{
    KSelectableDisplay::KcontainerResized (width, height);
    knotifyEditorListeners ([width, height] (KEditorListener& l) { l.KeditorResized (width, height); });
}

void KBaseEditor::KchildRemoved (KBaseObject* child)
{
    KSelectableDisplay::KchildRemoved (child);
    // The editor's own delete tells the workspace itself.
    if (! containerUpdating)
        return;
    if (auto* component = dynamic_cast<KSizableComponent*> (child))
    {
        const auto id = component->KgetComponentID();
        knotifyEditorListeners ([id] (KEditorListener& l) { l.KeditComponentRemoveRequest (id); });
    }
}

void KBaseEditor::KbeginUpdate()
{
    KSelectableDisplay::KbeginUpdate();
    // From here until KendUpdate, KchildRemoved passes removals on to the listeners.
    containerUpdating = true;
}

void KBaseEditor::KendUpdate()
{
    containerUpdating = false;
    KSelectableDisplay::KendUpdate();
    // Comes after the base class has ended its update, so the panel shows the selection as the
    // update left it.
    KupdateObjectPropertyDisplay (editMode);
}

//==============================================================================
bool KBaseEditor::isInterestedInDragSource (const SourceDetails&)
{
    // With false JUCE delivers neither drag moves nor drops to this component. A derived editor
    // that takes drops has to override this as well as itemDropped.
    return false;
}

void KBaseEditor::itemDragMove (const SourceDetails& details)
{
    const auto at = details.localPosition;
    knotifyEditorListeners ([at] (KEditorListener& l) { l.KeditorDragOver (at.x, at.y); });
}

void KBaseEditor::itemDropped (const SourceDetails&) {}

KDragAndDropData* KBaseEditor::kgetAcceptableDrag (const SourceDetails& details) const
{
    // A page that cannot be changed answers null without looking at the description.
    if (! editMode || ! KisEditable())
        return nullptr;
    return KDragAndDropData::KfromDescription (details.description);
}

// Like KdropOrPasteComponentToContainer, but first pulls back an object that sticks out on the
// right or at the bottom. The owner is the class name for the log message. On false the object is
// still the caller's.
bool KBaseEditor::kaddInsideContainer (KBaseObject* object, const char* owner)
{
    auto* container = KgetBoundContainer();
    if (object == nullptr || container == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (owner) + "::KdropOrPasteComponentToContainer: Null object or container");
        return false;
    }

    if (auto* sizable = dynamic_cast<KSizableComponent*> (object))
    {
        int x = sizable->KgetX(), y = sizable->KgetY();
        const bool outRight = x + sizable->KgetWidth() > container->KgetContainerWidth();
        const bool outBottom = y + sizable->KgetHeight() > container->KgetContainerHeight();
        if (outRight || outBottom)
        {
            // An object 100 wide at x 550 in a container 600 wide would end at 650, so x becomes
            // 600 - 100 = 500. The corrected position is snapped to the grid; an object that
            // already fits is not touched.
            if (outRight)
                x = container->KgetContainerWidth() - sizable->KgetWidth();
            if (outBottom)
                y = container->KgetContainerHeight() - sizable->KgetHeight();
            KUtility::KsnapPointToGrid (x, y);
            sizable->KsetComponentPosition (x, y);
        }
    }
    container->KaddChild (object);
    return true;
}

KBaseObject* KBaseEditor::kdropDefinition (const KObjectDefinition& definition, juce::Point<int> at,
                                           const std::function<bool (KBaseObject*)>& place)
{
    // If the factory makes nothing, the null goes on to kplaceDroppedObject, which then places
    // nothing and returns null.
    std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (definition.KgetID(), dynamic_cast<KBaseObject*> (KgetBoundContainer()), nullptr));
    return kplaceDroppedObject (std::move (made), definition.KgetName(), at, place);
}

// Ownership hangs on the place function: it must return true exactly when the container has taken
// the object. True releases the pointer here, false has the object deleted below. The returned
// pointer belongs to the container and is null when nothing was placed.
KBaseObject* KBaseEditor::kplaceDroppedObject (std::unique_ptr<KBaseObject> object, const juce::String& name, juce::Point<int> at,
                                               const std::function<bool (KBaseObject*)>& place)
{
    KBaseObject* placed = nullptr;
    if (auto* sizable = dynamic_cast<KSizableComponent*> (object.get()))
    {
        KnotifySelectableDisplayListeners();
        KclearAllSelection();
        KguiSelectOnAddRequestHandler (true);
        if (auto* named = dynamic_cast<KNamedComponent*> (object.get()))
            named->KsetName (name);
        int x = at.x, y = at.y;
        KUtility::KsnapPointToGrid (x, y);
        // Name and position are set before the object goes in, so the container receives it
        // finished. The place function may still correct the position, as kaddInsideContainer
        // does.
        sizable->KsetComponentPosition (x, y);
        auto* raw = object.get();
        if (place (raw))
        {
            object.release();
            placed = raw;
        }
    }
    // Deletes an object that was refused or has no size to place, before the panel is refreshed.
    // After a release there is nothing left to delete.
    object.reset();

    // Runs on the failing path too, so select-on-add does not stay on after a refused drop.
    KguiSelectOnAddRequestHandler (false);
    KupdateObjectPropertyDisplay (editMode);
    KtakeKeyboardFocus();
    return placed;
}

void KBaseEditor::KtakeKeyboardFocus()
{
    // A new claim replaces an earlier one, which is destroyed after the new one has been built.
    // The editor keeps it as a member so that its destructor can drop it in time.
    focusClaim = std::make_unique<KFocusClaim> (*this);
}
