/*
 * Edits a control page: it paints the page, switches its controls between design and live mode,
 * and turns drops into new objects on the page. A drop enters at itemDropped, which hands the
 * payload to the routine for its drag kind; definitions and presets go on through kplaceNewObject,
 * dragged views are copied in kdropViews, and both routes add to the page through
 * KdropOrPasteComponentToContainer. That method returns true once the page has taken the object,
 * and only then may the caller give up ownership. Pages that do not allow all control types are
 * restricted, which is tested both before objects are made and again when they are added.
 */
#include "ui/editors/KControlPanelEditor.h"
#include "ui/editors/KControlPageControls.h"

#include "definitions/KSmallDefinitions.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KGridSnapping.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KControlPresetButtonComponent.h"
#include "project/KControlPanelContainer.h"
#include "project/KProjectPreset.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/canvas/KGUIDragableComponent.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/editors/KComponentSelectionDisplay.h"
#include "ui/editors/KControlPageBackground.h"

namespace
{
    using Palette = KComponentSelectionDisplay;

    // Keep this in step with the switch in itemDropped: a kind accepted here without a case there
    // would be dropped with no effect.
    bool isAcceptedKind (int kind)
    {
        return kind == Palette::kDragKindControl || kind == KDragAndDropData::kDragKindComponents
            || kind == Palette::kDragKindThirdPartyControl || kind == Palette::kDragKindGenericControl
            || kind == Palette::kDragKindLuaPageControl || kind == Palette::kDragKindPreset;
    }

    juce::String refusalLine (const juce::String& name)
    {
        return "\n\n    - " + name;
    }
}

//==============================================================================
KControlPanelEditor::KControlPanelEditor (KBaseContainer* container) : KBaseEditor (container)
{
    if (auto* page = kgetPage())
    {
        // The picture comes first, because kupdateBackground chooses its case by whether there is
        // one.
        KreloadPageImage();
        kupdateBackground (page->KgetBackgroundColour());
        repaint();
    }
    // The base version is named on purpose: the override of this class would also run
    // KsetDisplayMode and rebind the controls of the views.
    KBaseEditor::KsetEditMode (true);
    subscription = false;
}

KControlPanelEditor::~KControlPanelEditor()
{
    pageImage = {};
}

KControlPanelContainer* KControlPanelEditor::kgetPage() const
{
    return dynamic_cast<KControlPanelContainer*> (KgetBoundContainer());
}

bool KControlPanelEditor::kisRestricted() const
{
    auto* page = kgetPage();
    // Without a page the strict rules apply, so a missing container never widens what may be
    // dropped.
    return page == nullptr || ! page->KallowsAllControlTypes();
}

//==============================================================================
void KControlPanelEditor::KreloadPageImage()
{
    auto* page = kgetPage();
    // The picture is written straight into pageImage, which KreloadPicture touches only when it
    // succeeds; on failure the picture and the sizes below stay a matching pair. It is kept at its
    // own size here and stretched in paint.
    if (page == nullptr || ! KControlPageBackground::KreloadPicture (*page, pageImage))
        return;
    pageImageWidth = pageImage.isValid() ? pageImage.getWidth() : 0;
    pageImageHeight = pageImage.isValid() ? pageImage.getHeight() : 0;
}

void KControlPanelEditor::kupdateBackground (const juce::String& colourName)
{
    const bool hasImage = pageImage.isValid();
    // The tile setting is read first and handed back unchanged in each case. What differs is the
    // second flag: true with a picture or an ordinary colour name, false with a transparent name
    // or no name when there is no picture.
    const bool tiled = KisTiledBackground();
    if (colourName.isEmpty() || colourName == "transparentBlack")
    {
        KsetCustomBackground (false, KgetBackgroundColour());
        KsetTiledBackground (tiled, hasImage);
    }
    else if (hasImage)
    {
        KsetCustomBackground (false, KgetBackgroundColour());
        KsetTiledBackground (tiled, true);
    }
    else if (colourName.equalsIgnoreCase ("transparentBlack") || colourName == "transparentWhite" || colourName == "transparent")
    {
        KsetCustomBackground (true, juce::Colour (0x00000000));
        KsetTiledBackground (tiled, false);
    }
    else
    {
        // The name is trimmed before the lookup, and one that JUCE does not know gives a fully
        // transparent colour.
        KsetCustomBackground (true, juce::Colours::findColourForName (colourName.trim(), juce::Colour (0x00000000)));
        KsetTiledBackground (tiled, true);
    }
}

void KControlPanelEditor::KbackgroundChanged (const juce::String& colour, const juce::String&)
{
    KreloadPageImage();
    kupdateBackground (colour);
    repaint();
}

//==============================================================================
void KControlPanelEditor::paint (juce::Graphics& g)
{
    // The whole picture is stretched over the whole component, so its proportions follow those of
    // the editor. The colour fill is the alternative, used only in design mode without a page
    // frame.
    if (pageImage.isValid())
        g.drawImage (pageImage, 0, 0, getWidth(), getHeight(), 0, 0, pageImageWidth, pageImageHeight);
    else if (KhasCustomBackground() && KgetDisplayMode() == 0 && ! KhasPageFrame())
    {
        g.setColour (KgetBackgroundColour());
        g.fillRect (g.getClipBounds());
    }

    // The editor's tile is opaque: where the page has a background of its own (its tile
    // choice), the tile would hide it, so the display's painting, which would draw only the
    // tile then, is left out.
    const bool tileOverOwnBackground = KisTiledBackground() && KisDarkTileChoice() && KgetDisplayMode() == 0 && ! KhasPageFrame();
    if (! tileOverOwnBackground)
        KSelectableDisplay::paint (g);

    // Drawn last so that the hint lies over the background. It depends on the children of the
    // container, not on the views, which is why KaddChild and KremoveChild repaint around a count
    // of zero.
    auto* page = KgetBoundContainer();
    if (page != nullptr && page->KgetNumChildren() == 0)
    {
        g.setColour (juce::Colour (kHintColour));
        g.setFont (kHintFontHeight);
        g.drawFittedText (KUtility::KgetLocalizedMessageText (kMessageEmptyPageHint),
                          10, 10, getWidth(), getHeight(), juce::Justification::topLeft, kHintMaxLines, 0.0f);
    }
}

//==============================================================================
bool KControlPanelEditor::KsetEditMode (bool mode)
{
    // The base class switches first and its result is what the caller gets; the display mode
    // follows in either case, 0 for design and 1 for live.
    const bool result = KBaseEditor::KsetEditMode (mode);
    KsetDisplayMode (mode ? 0 : 1);
    return result;
}

void KControlPanelEditor::KsetDisplayMode (int mode)
{
    KSelectableDisplay::KsetDisplayMode (mode);
    // Other mode values reach the base class and cause a repaint, but leave the controls bound as
    // they are.
    if (mode == 0 || mode == 1)
        for (int i = 0; i < KgetNumChildren(); ++i)
            if (auto* view = KgetChild (i)->KasGUIComponent())
                kapplyMode (*view, mode);
    repaint();
}

void KControlPanelEditor::kapplyMode (KGUIComponent& view, int mode)
{
    auto* controlView = dynamic_cast<KGUIControlComponent*> (&view);
    auto* control = controlView != nullptr ? dynamic_cast<KControlBaseComponent*> (controlView->KgetDataModel()) : nullptr;
    // Views that are not control views, or whose data model is not a control, have nothing to bind
    // and are left alone.
    if (control == nullptr)
        return;

    // Both directions start by dropping the binding and the proxies, so applying live mode twice
    // does not build on the proxies of the first time.
    control->KunbindFromModule();
    control->KreleaseAllDSPProxy();
    if (mode == 1)
    {
        // The proxies must be back before the view is told its state. A control counts as online
        // only when it is enabled and not disabled online: enabled but disabled online gives
        // false.
        control->kremapAllDSPProxy();
        control->KupdateParameterDescription();
        controlView->KcontrolOnlineStateChanged (control, control->KisEnabled() && ! control->KisOnlineDisable());
        controlView->KcontrolValueChanged (control);
        // A subscription asked for during design was only remembered, since KapplySubscription
        // passes over views that are not live. It takes effect here.
        if (subscription)
            control->KsetDSPSubscription (true);
    }
    else
    {
        // An empty var takes away the value left from the live page, so the design view does not
        // go on showing it.
        control->KsetCurrentValue (juce::var());
        // Without its proxies the control is no longer online, and in design a control is
        // always operable: the blocked cover of the live page goes with them.
        controlView->KcontrolOnlineStateChanged (control, true);
    }
}

void KControlPanelEditor::KsetControlSubscription (bool a, bool b)
{
    const bool wanted = a && b;
    if (wanted == subscription)
        return;
    // Stored before it is applied, because kapplyMode reads it for controls that go live later.
    subscription = wanted;
    KControlPageControls::KapplySubscription (*this, subscription);
}

void KControlPanelEditor::KremapControlsToDevice (juce::uint64 deviceID, const KDeviceGenericParameterID* data)
{
    KControlPageControls::KremapControls (*this, deviceID, data);
}

//==============================================================================
void KControlPanelEditor::KaddChild (KBaseObject* child)
{
    KSelectableDisplay::KaddChild (child);
    auto* view = dynamic_cast<KGUIControlComponent*> (child != nullptr ? child->KasGUIComponent() : nullptr);
    // The new view takes over the current mode of the editor, so one added while the page is live
    // is not left in design mode.
    if (view != nullptr)
        view->KsetDisplayMode (KgetDisplayMode(), KisEditable());
    // A count of 1 is taken as the first child having just arrived, so the hint for an empty page
    // has to be painted away.
    if (auto* page = KgetBoundContainer(); page != nullptr && page->KgetNumChildren() == 1)
        repaint();
}

void KControlPanelEditor::KremoveChild (KBaseObject* child)
{
    KSelectableDisplay::KremoveChild (child);
    // With the last child gone, the hint has to appear again.
    if (auto* page = KgetBoundContainer(); page != nullptr && page->KgetNumChildren() == 0)
        repaint();
}

//==============================================================================
bool KControlPanelEditor::KdropOrPasteComponentToContainer (KBaseObject* object)
{
    auto* page = KgetBoundContainer();
    if (object == nullptr || page == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KControlPanelEditor::KdropOrPasteComponentToContainer: Null object or container");
        return false;
    }

    // The last gate for drops and pastes alike. It refuses without a message and returns false,
    // which leaves the object with the caller, who must delete it.
    if (kisRestricted())
    {
        if (auto* dragable = dynamic_cast<KDragableComponent*> (object); dragable != nullptr && dragable->KisPembraOnly())
            return false;
        if (auto* control = dynamic_cast<KControlBaseComponent*> (object); control != nullptr && control->KgetDSPType() == 1)
            return false;
    }
    return kaddInsideContainer (object, "KControlPanelEditor");
}

//==============================================================================
bool KControlPanelEditor::isInterestedInDragSource (const SourceDetails& details)
{
    auto* data = kgetAcceptableDrag (details);
    return data != nullptr && isAcceptedKind (data->dragKind);
}

void KControlPanelEditor::itemDropped (const SourceDetails& details)
{
    auto* data = kgetAcceptableDrag (details);
    if (data == nullptr)
        return;

    const auto at = details.localPosition;
    // The payload is an untyped pointer, and the drag kind alone says what it points to: a
    // definition, a preset or an array of views. A kind paired with the wrong payload would make
    // the casts below invalid.
    switch (data->dragKind)
    {
        case Palette::kDragKindControl:
        case Palette::kDragKindThirdPartyControl:
        case Palette::kDragKindGenericControl:
        case Palette::kDragKindLuaPageControl:
            kdropDefinition (data->dragKind, data->dragPayload, at);
            break;
        case Palette::kDragKindPreset:
            kdropPreset (data->dragPayload, at);
            break;
        case KDragAndDropData::kDragKindComponents:
            if (auto* views = static_cast<juce::Array<KGUIComponent*>*> (data->dragPayload))
                kdropViews (*views, at);
            break;
        default:
            break;
    }
}

void KControlPanelEditor::kfinishDrop()
{
    // Ends the select-on-add state that the drop routines switch on, so that objects added later
    // by other means are not selected by it.
    KguiSelectOnAddRequestHandler (false);
    KupdateObjectPropertyDisplay (KisEditMode());
    KtakeKeyboardFocus();
}

void KControlPanelEditor::kplaceNewObject (std::unique_ptr<KBaseObject> object, juce::Point<int> at)
{
    KnotifySelectableDisplayListeners();
    // The old selection goes before select-on-add is switched on, so the new object does not join
    // what was selected before.
    KclearAllSelection();
    KguiSelectOnAddRequestHandler (true);
    if (auto* sizable = dynamic_cast<KSizableComponent*> (object.get()))
    {
        // Snapping changes its arguments in place, so it works on copies of the drop point. The
        // position is set before the object is added, so that it joins the page already in place.
        int x = at.x, y = at.y;
        KUtility::KsnapPointToGrid (x, y);
        sizable->KsetComponentPosition (x, y);
        // Ownership passes to the page only on success. After a refusal the pointer still holds
        // the object and the reset below deletes it.
        if (KdropOrPasteComponentToContainer (object.get()))
            object.release();
    }
    // A refused object, or one of another class, goes without a word.
    object.reset();
    kfinishDrop();
}

void KControlPanelEditor::kdropDefinition (int kind, void* payload, juce::Point<int> at)
{
    auto* definition = static_cast<KObjectDefinition*> (payload);
    if (definition == nullptr)
        return;

    if (kisRestricted())
    {
        auto* control = dynamic_cast<KControlDefinition*> (definition);
        // On a restricted page only the plain control kind passes, and of those not the ones
        // marked KisPembraOnly. The test comes before the object is created, so a refusal leaves
        // nothing to undo.
        const bool refused = kind != Palette::kDragKindControl || (control != nullptr && control->KisPembraOnly());
        if (refused)
        {
            KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageUnsupportedObject)
                                               + refusalLine (definition->KgetName()));
            return;
        }
    }

    // The result may be null or of another class. The casts here and in kplaceNewObject then give
    // null, and the drop ends without adding anything.
    std::unique_ptr<KBaseObject> object (KBaseObject::KcreateObject (definition->KgetID(), dynamic_cast<KBaseObject*> (KgetBoundContainer()), nullptr));
    if (auto* control = dynamic_cast<KControlBaseComponent*> (object.get()))
    {
        control->KtakeStyleOfDefinition (definition->KgetName());
        if (kind == Palette::kDragKindThirdPartyControl || kind == Palette::kDragKindGenericControl)
        {
            std::unique_ptr<KDSPParameterID> identifier;
            int maximum = 0, minimum = 0;
            if (kind == Palette::kDragKindThirdPartyControl)
            {
                control->KsetParameterKind (KControlBaseComponent::k3rdPartyParameter);
                auto thirdParty = std::make_unique<KDSP3rdPartyParameterID>();
                // The limits are read while the pointer still has its concrete type; after the
                // move below thirdParty is null.
                maximum = thirdParty->KgetMaximum();
                minimum = thirdParty->KgetMinimum();
                identifier = std::move (thirdParty);
            }
            else
            {
                control->KsetParameterKind (KControlBaseComponent::kGenericParameter);
                auto generic = std::make_unique<KDSPGenericParameterID>();
                maximum = generic->KgetMaximum();
                minimum = generic->KgetMinimum();
                identifier = std::move (generic);
            }
            // The move in the next statement empties identifier, so the plain pointer is kept for
            // the cache call. It stays usable only because the control now owns the object.
            auto* added = identifier.get();
            control->KappendDSPParameterID (std::move (identifier));
            // The key set is rebuilt after the identifier has joined the control, so that the new
            // one is included.
            control->KrebuildParameterKeySet();
            control->kobtainDSPParameterCache (added);
            // The range a new control shows is the one it saves: its identifier's, as the
            // identifier's dialog fills it on Ok.
            control->KfillUnsetLimits (maximum, minimum);
        }
        else if (kind == Palette::kDragKindLuaPageControl)
        {
            // This kind gets its parameter from the control itself. A plain control kind passes
            // both branches and is placed without an identifier being added here.
            control->KaddDefaultGenericParameter();
        }
    }
    kplaceNewObject (std::move (object), at);
}

void KControlPanelEditor::kdropPreset (void* payload, juce::Point<int> at)
{
    auto* preset = static_cast<KProjectPreset*> (payload);
    if (preset == nullptr)
        return;

    std::unique_ptr<KBaseObject> object (KBaseObject::KcreateObject (kPresetButtonObjectID, dynamic_cast<KBaseObject*> (KgetBoundContainer()), nullptr));
    if (auto* button = dynamic_cast<KControlPresetButtonComponent*> (object.get()))
    {
        // The button takes the number and the name of the preset; no pointer to the dropped preset
        // is stored here.
        button->KsetPresetID (preset->KgetPresetNumber());
        button->KsetPresetName (preset->KgetPresetNameText());
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        // Device ID 0 names no single device; it goes together with KsetToAllDevices below.
        identifier->KsetDevicePermID (0);
        identifier->KsetModuleID (1);
        identifier->KsetModuleDefinitionName (kPresetModuleName);
        identifier->KsetModuleType (kPresetModuleType);
        identifier->KsetChannel (kPresetChannel);
        identifier->KsetAux (0);
        identifier->KsetParameterNumber (0);
        // The key and the address are brought up to date after the last setter, so they cannot
        // miss a field, and before the identifier is handed to the button.
        identifier->KupdateParameterKey();
        identifier->KupdateParameterAddress();
        button->KaddDSPParameterID (std::move (identifier));
        button->KsetToAllDevices (true);
    }
    // No restriction is tested in this method. On a restricted page the check in
    // KdropOrPasteComponentToContainer decides, and a refused button disappears without a message.
    kplaceNewObject (std::move (object), at);
}

void KControlPanelEditor::kdropViews (const juce::Array<KGUIComponent*>& dragged, juce::Point<int> at)
{
    KnotifySelectableDisplayListeners();
    KguiSelectOnAddRequestHandler (true);
    KclearAllSelection();

    // The list may change while views are deselected below: work on a copy.
    const auto views = dragged;
    const bool restricted = kisRestricted();

    // Checked before any copy is made: one vendor control whose first identifier has DSP type 1
    // refuses the whole drop. The refusals in the loop further down leave out single views only.
    if (restricted)
    {
        for (auto* view : views)
        {
            auto* dragable = dynamic_cast<KGUIDragableComponent*> (view);
            auto* control = dragable != nullptr ? dynamic_cast<KControlBaseComponent*> (dragable->KgetDataModel()) : nullptr;
            if (control == nullptr || control->KgetParameterKind() != KControlBaseComponent::kVendorParameter)
                continue;
            auto* identifier = dynamic_cast<KDSPKelvanParameterID*> (control->KgetFirstDSPParameterID());
            if (identifier != nullptr && identifier->KgetDSPType() == 1)
            {
                KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessagePembraControls));
                return;
            }
        }
    }

    // The edges start at the opposite extremes, so the first view sets all four and each later one
    // can only widen the box.
    int boxLeft = std::numeric_limits<int>::max(), boxTop = std::numeric_limits<int>::max();
    int boxRight = std::numeric_limits<int>::min(), boxBottom = std::numeric_limits<int>::min();
    juce::Array<KGUIDragableComponent*> placed;
    for (auto* view : views)
    {
        auto* dragable = dynamic_cast<KGUIDragableComponent*> (view);
        auto* model = dragable != nullptr ? dynamic_cast<KDragableComponent*> (dragable->KgetDataModel()) : nullptr;
        // A view without a dragable model counts neither for the box nor for the copies.
        if (model == nullptr)
            continue;
        placed.add (dragable);
        boxLeft = juce::jmin (boxLeft, model->KgetX());
        boxTop = juce::jmin (boxTop, model->KgetY());
        boxRight = juce::jmax (boxRight, model->KgetX() + model->KgetWidth());
        boxBottom = juce::jmax (boxBottom, model->KgetY() + model->KgetHeight());
    }

    auto* page = KgetBoundContainer();
    // With nothing placed the edges would still be the extreme values, and subtracting them below
    // would overflow.
    if (page != nullptr && ! placed.isEmpty())
    {
        const int pageWidth = page->KgetContainerWidth(), pageHeight = page->KgetContainerHeight();
        const int boxWidth = boxRight - boxLeft, boxHeight = boxBottom - boxTop;
        int targetLeft = at.x, targetTop = at.y;
        KUtility::KsnapPointToGrid (targetLeft, targetTop);
        // Moves the group back as a whole when it would stick out. On a page 800 wide, a box 300
        // wide dropped at 600 would end at 900, so it starts at 500 instead. A box as wide as the
        // page or wider is not moved, and the limits for each view below deal with it.
        if (targetLeft + boxWidth > pageWidth && pageWidth - boxWidth > 0)
            targetLeft = pageWidth - boxWidth;
        if (targetTop + boxHeight > pageHeight && pageHeight - boxHeight > 0)
            targetTop = pageHeight - boxHeight;

        juce::String refusals;
        for (auto* view : placed)
        {
            auto* model = dynamic_cast<KDragableComponent*> (view->KgetDataModel());
            if (model == nullptr)
                continue;
            // Each view keeps its offset within the box: with the target at 500 and the box at 40,
            // a view at 100 goes to 560. The limits that follow then act on that view alone, which
            // can change its distance to the others.
            int left = juce::jmax (0, targetLeft + model->KgetX() - boxLeft);
            int top = juce::jmax (0, targetTop + model->KgetY() - boxTop);
            if (left + model->KgetWidth() > pageWidth)
                left = pageWidth - model->KgetWidth();
            if (top + model->KgetHeight() > pageHeight)
                top = pageHeight - model->KgetHeight();

            const bool isControlDefinition = dynamic_cast<KControlDefinition*> (model->KgetDefinition()) != nullptr;
            // On a restricted page a view is copied only when its definition is a
            // KControlDefinition and it is not KisPembraOnly. A refused one is noted by name and
            // the loop goes on with the rest.
            if ((restricted || kgetPage() == nullptr) && (! isControlDefinition || model->KisPembraOnly()))
            {
                const auto name = model->KgetDefinition() != nullptr ? model->KgetDefinition()->KgetName() : juce::String();
                // The explanation is put in front of the first refused name only; later names are
                // just appended.
                refusals << (refusals.isEmpty() ? KUtility::KgetLocalizedMessageText (kMessageUnsupportedObject) : juce::String())
                         << refusalLine (name) << "\n";
            }
            else
            {
                std::unique_ptr<KBaseObject> copy (KBaseObject::KcreateObject (model->KgetObjectID(), dynamic_cast<KBaseObject*> (page), nullptr));
                if (auto* sizable = dynamic_cast<KSizableComponent*> (copy.get()))
                {
                    model->KobjectClone (copy.get(), true);
                    // The order and the ID are set after the clone, so that values brought over
                    // from the original cannot remain in the copy.
                    copy->KsetDisplayOrder (-1);
                    copy->KsetComponentID (0);
                    // Snapping comes after the limits, so the final position is the snapped one
                    // and not the exact limit.
                    KUtility::KsnapPointToGrid (left, top);
                    sizable->KsetComponentPosition (left, top);
                    // As in kplaceNewObject, a copy the page does not take stays with the
                    // unique_ptr and is deleted at the end of this block.
                    if (KdropOrPasteComponentToContainer (copy.get()))
                        copy.release();
                }
            }
            // The originals are deselected whether they were copied or refused.
            view->KrequestDeSelect();
        }

        // One message after the loop names all refused views, so a large drop does not open a box
        // for each.
        if (refusals.isNotEmpty())
            KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageSomeNotAdded) + "\n" + refusals);
    }
    kfinishDrop();
}
