/*
 * Shows one editor in a scrolled holder, together with the child panels opened from it, which live
 * in the same holder. Requests from the editor come in as listener calls: they open, close or
 * delete child panels, kept by key or component ID in separate maps for editors, module controls
 * and device controls. Zoom is a transform on the editor, while the holder takes the zoomed size.
 * Online mode, activation, marks and subscriptions are applied to this panel's editor and then
 * passed down to the children, so a change at the top reaches nested panels.
 */
#include "app/KEditorPanel.h"

#include "app/KControlPanel.h"
#include "app/KMultiPageControlPanel.h"
#include "app/KMultiPageEditorPanel.h"
#include "app/KSidePanels.h"
#include "app/KSiteManagerEditorPanel.h"
#include "project/KExpandableControlPanelContainer.h"

#include "devices/KBaseDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "model/KComponentEditingAttributes.h"
#include "model/KNamedComponent.h"
#include "model/KSizableComponent.h"
#include "project/KBaseContainer.h"
#include "project/KCANControllerContainer.h"
#include "project/KContainerEditingAttributes.h"
#include "project/KControlSchematicContainer.h"
#include "project/KNamedContainer.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "project/KProjectScheduleContainer.h"
#include "project/KSchematicContainer.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/editors/KControlPanelEditor.h"
#include "ui/editors/KProjectEditor.h"
#include "ui/editors/KSchematicEditor.h"

#include <algorithm>
#include <vector>

namespace
{
    // Panel types a container reports with its editors.
    constexpr int kOneEditorPanel = 0;
    constexpr int kMultiPageEditorPanel = 1;
    constexpr int kSiteManagerEditorPanel = 2;
    constexpr int kScheduleEditorPanel = 3;
    constexpr int kControlSchematicEditorPanel = 4;

    // Both the width of the zone at the view's edge that starts the scroll and the distance of one
    // scroll step.
    constexpr int kAutoScrollStep = 20;
    constexpr int kTextCANBusController = 867;

    /** A CAN bus controller keeps only the default name of a container: its panel is named
        as the button that opens it, with the processor it belongs to. */
    juce::String kcanControllerTitle (const KBaseObject& controller)
    {
        const auto& title = KUtility::KgetLocalizedText (kTextCANBusController);
        auto* processor = dynamic_cast<const KNamedComponent*> (controller.KgetParent());
        return processor != nullptr ? title + " : " + processor->KgetName() : title;
    }

    /** One axis of the auto scroll: the new view start for a drag at position (already scaled). */
    int kautoScrollAxis (int viewStart, int viewSize, int contentSize, double position)
    {
        // With a view of 400 starting at 100 in a content of 1000, a drag at 115 is within 19 of
        // the start and gives 80; a drag at 490 is past 480 and gives 120. The limit stops the
        // last step at the border: from 590 a step forward would give 610 and is cut to 600, from
        // 10 a step back gives 0.
        int start = viewStart;
        if (viewStart >= 1 && position - viewStart <= kAutoScrollStep - 1)
            start -= kAutoScrollStep;
        else if (viewStart + viewSize < contentSize && viewStart + viewSize - kAutoScrollStep < position)
            start += kAutoScrollStep;
        return juce::jlimit (0, juce::jmax (0, contentSize - viewSize), start);
    }
}

//==============================================================================
template <typename Callback>
void KEditorPanel::kforEachChildPanel (Callback&& callback)
{
    // The callback runs inside loops over the maps, so it must not add or remove child panels.
    // KtileChildPanels therefore only collects the panels here and works on them afterwards.
    for (auto& [key, panel] : childEditorPanels)
        callback (*panel);
    for (auto& [id, panel] : moduleControlPanels)
        callback (*panel);
    for (auto& [id, panel] : deviceControlPanels)
        callback (*panel);
}

//==============================================================================
KEditorPanel::KEditorPanel (KBaseTitleBarPanel* owner)
    : KEditorPanel (owner, 0)
{
}

KEditorPanel::KEditorPanel (KBaseTitleBarPanel* owner, int style)
    : KBaseTitleBarPanel (owner, style)
{
}

KEditorPanel::~KEditorPanel()
{
    // kdetachEditor clears the member, so the pointer is kept for the delete at the end. The
    // editor is detached while it is still alive, because that step drops its subscription and its
    // listeners, and it is deleted only after the child panels opened from it are gone.
    auto* shown = editor;
    kdetachEditor();
    childEditorPanels.clear();
    childContainers.clear();
    // A module panel's display shows its page: the panels go before the pages.
    moduleControlPanels.clear();
    modulePages.clear();
    moduleDevices.clear();
    deviceControlPanels.clear();
    deviceControlDevices.clear();
    if (ownsEditor)
        delete shown;
}

//==============================================================================
void KEditorPanel::KsetEditor (KBaseEditor* newEditor)
{
    // Emptying the holder takes out the child panels' components as well as the old editor, but
    // deletes none of them. The new editor builds its component before kbindEditor makes it
    // visible in the holder.
    auto* holder = KgetContentHolder();
    if (holder == nullptr || newEditor == nullptr)
        return;

    holder->removeAllChildren();
    newEditor->KinstantiateContainerGUIComponent();
    newEditor->KupdateObjectPropertyDisplay (newEditor->KisEditable());
    kbindEditor (newEditor);
}

void KEditorPanel::kbindEditor (KBaseEditor* newEditor)
{
    auto* holder = KgetContentHolder();
    if (holder == nullptr || newEditor == nullptr)
        return;

    // The same editor can be bound again after the holder was emptied. Listeners, the zoom slider
    // and the subscription are then left as they are, and only the placing and sizing below are
    // repeated.
    const bool another = newEditor != editor;
    if (another)
    {
        // The old editor is unhooked first, while the member still points at it; kdetachEditor
        // works on the member and deletes nothing.
        kdetachEditor();
        editor = newEditor;
        editor->KaddEditorListener (this);
        editor->KaddSelectableDisplayListener (this);
        editor->addChangeListener (this);
        editor->KupdateObjectPropertyDisplay (editor->KisEditable());
        if (auto* bar = KgetTitleBar())
        {
            if (editor->KhasZoomSlider())
                bar->KshowZoomSlider();
            else
                bar->KhideZoomSlider();
        }
    }

    // The holder may have been emptied: the editor goes back in even when it is the same one.
    holder->addAndMakeVisible (*editor);
    // The editor has the container's unzoomed size, since the zoom is applied by its transform and
    // would otherwise count twice.
    if (auto* container = editor->KgetBoundContainer())
        editor->setSize (container->KgetContainerWidth(), container->KgetContainerHeight());
    // The holder takes the editor's zoomed size now, not only at the next layout.
    ksizeContent ((float) KgetZoom());
    // Comes last, when the new editor is in the holder and has its size. The old editor's
    // subscription was already dropped by kdetachEditor, so the two do not overlap.
    if (another)
        ksetEditorSubscription (true, KgetOnline() == 1);
}

void KEditorPanel::kdetachEditor()
{
    if (editor == nullptr)
        return;
    // KsetEditor may have emptied the holder already, so the parent is checked before the editor
    // is taken out.
    if (auto* holder = KgetContentHolder(); holder != nullptr && editor->getParentComponent() == holder)
        holder->removeChildComponent (editor);
    // A page no longer shown keeps no subscription with the units.
    ksetEditorSubscription (false, KgetOnline() == 1);
    // The selection is cleared while this panel still listens, so a callback raised by it can
    // still arrive here; the listeners go afterwards, and the member is cleared last because each
    // step above uses it.
    editor->KclearAllSelection();
    editor->KremoveEditorListener (this);
    editor->KremoveSelectableDisplayListener (this);
    editor->removeChangeListener (this);
    editor = nullptr;
}

//==============================================================================
void KEditorPanel::ksizeContent (float scale)
{
    auto* scroll = KgetScrollWindow();
    auto* holder = KgetContentHolder();
    auto* container = editor != nullptr ? editor->KgetBoundContainer() : nullptr;
    if (scroll == nullptr || holder == nullptr || container == nullptr)
        return;

    // A page of 1000 by 800 at scale 1.5 keeps an editor of 1000 by 800, while the holder becomes
    // 1500 by 1200, or larger where kcoverView has to fill the view. Fractions of a pixel are cut
    // off. The view position is read before the holder changes size and set again afterwards, so
    // the user stays at the same place.
    const int width = container->KgetContainerWidth();
    const int height = container->KgetContainerHeight();
    const auto view = scroll->getViewPosition();
    editor->setSize (width, height);
    const auto covered = kcoverView ({ (int) (width * scale), (int) (height * scale) });
    holder->setSize (covered.x, covered.y);
    scroll->setViewPosition (view);
}

juce::Point<int> KEditorPanel::kcoverView (juce::Point<int> content) const
{
    // The child panels live in the holder and are placed in the part of it in view: a holder
    // smaller than the view (a small control schematic in a maximised panel) would cut off a
    // panel opened near its edge, title-bar buttons and all.
    auto* scroll = KgetScrollWindow();
    if (scroll == nullptr)
        return content;
    return KPanelGeometry::KcoverView (content, { scroll->getWidth(), scroll->getHeight() }, scroll->getScrollBarThickness());
}

void KEditorPanel::resized()
{
    // The order matters: kcoverView reads the scroll window's size, so the base lays out first,
    // and the children work out their area only after the holder has its new size.
    KBaseTitleBarPanel::resized();
    ksizeContent ((float) KgetZoom());

    kforEachChildPanel ([this] (KBaseTitleBarPanel& panel)
    {
        panel.KupdateArea();
        // A hidden panel is not laid out as a tile here; it only has its area updated.
        if (tileMode && panel.isVisible())
            panel.KlayoutTile();
    });
}

void KEditorPanel::KsetZoom (float scale)
{
    if (editor != nullptr && KgetScrollWindow() != nullptr)
    {
        // The scale is handed to ksizeContent as an argument because the base class is told of it
        // only afterwards, and KgetZoom need not give the new value yet. Without an editor only
        // the base takes the scale.
        editor->setTransform (juce::AffineTransform::scale (scale));
        ksizeContent (scale);
    }
    KBaseTitleBarPanel::KsetZoom (scale);
}

void KEditorPanel::KapplyEditorScale()
{
    // Changes the transform alone: the holder keeps its size until ksizeContent runs.
    if (editor != nullptr && KgetEditingAttributes() != nullptr)
        editor->setTransform (juce::AffineTransform::scale ((float) KgetEditingAttributes()->KgetScale()));
}

//==============================================================================
void KEditorPanel::ksetEditorSubscription (bool shown, bool online)
{
    // The cast gives null for a missing editor and for one that is not a control page, so callers
    // may call this without checking; only control pages hold a subscription.
    if (auto* page = dynamic_cast<KControlPanelEditor*> (editor))
        page->KsetControlSubscription (shown, online);
}

void KEditorPanel::KshowPanel()
{
    // The base goes first, so that KisShownInChain is asked about the new state. A panel shown
    // inside a hidden parent still counts as not shown and does not subscribe.
    KBaseTitleBarPanel::KshowPanel();
    ksetEditorSubscription (KisShownInChain(), KgetOnline() == 1);
    KupdateChildSubscriptions();
}

void KEditorPanel::KhidePanel()
{
    // As in KshowPanel, the base goes first: asked earlier, KisShownInChain would still report the
    // panel as shown and the page would stay subscribed.
    KBaseTitleBarPanel::KhidePanel();
    ksetEditorSubscription (KisShownInChain(), KgetOnline() == 1);
    KupdateChildSubscriptions();
}

void KEditorPanel::KupdateChildSubscriptions()
{
    // A child shown in a panel that is hidden is not shown either.
    for (auto& [key, panel] : childEditorPanels)
        if (auto* child = dynamic_cast<KEditorPanel*> (panel.get()))
        {
            // Runs down through nested editor panels, each asking for its own place in the chain
            // and its own online state. Module and device panels are handled below, where
            // KupdateSubscription makes the same test for them.
            child->ksetEditorSubscription (child->KisShownInChain(), child->KgetOnline() == 1);
            child->KupdateChildSubscriptions();
        }
    for (auto& [id, panel] : moduleControlPanels)
        panel->KupdateSubscription();
    for (auto& [id, panel] : deviceControlPanels)
        panel->KupdateSubscription();
}

void KEditorPanel::KsetActive (bool isActive)
{
    // Becoming active also hands the property display to this panel's editor, but only when the
    // panel can be seen; a hidden one must not take it from the display in use.
    KBaseTitleBarPanel::KsetActive (isActive);
    if (isActive && editor != nullptr && KisShownInChain())
        editor->KupdateObjectPropertyDisplay (editor->KisEditable());
}

void KEditorPanel::KsetActivePanel (KBaseTitleBarPanel* panel)
{
    KBaseTitleBarPanel::KsetActivePanel (panel);
    // Every panel in the tree hears which one is active, and each other panel drops its selection.
    // Only the active panel can keep selected components; a null panel clears the selection in all
    // of them.
    kforEachChildPanel ([panel] (KBaseTitleBarPanel& child) { child.KsetActivePanel (panel); });
    if (panel != this && editor != nullptr)
        editor->KclearAllSelection();
}

void KEditorPanel::KmarkPresetMembers (juce::uint16 presetNumber)
{
    // Marks this panel's own page, then passes the number on to child editors and module panels,
    // which do the same for theirs. Device control panels are not visited.
    if (editor != nullptr)
        KProjectEditor::KmarkPresetMembersOf (*editor, presetNumber);
    for (auto& [key, child] : childEditorPanels)
        child->KmarkPresetMembers (presetNumber);
    for (auto& [id, child] : moduleControlPanels)
        child->KmarkPresetMembers (presetNumber);
}

void KEditorPanel::KmarkThirdPartyControlMembers()
{
    if (editor != nullptr)
        KProjectEditor::KmarkThirdPartyControlMembersOf (*editor);
    for (auto& [key, child] : childEditorPanels)
        child->KmarkThirdPartyControlMembers();
    for (auto& [id, child] : moduleControlPanels)
        child->KmarkThirdPartyControlMembers();
}

void KEditorPanel::KrefreshThirdPartyControls()
{
    // This panel's own editor is not touched; the call only travels down to the children.
    kforEachChildPanel ([] (KBaseTitleBarPanel& child) { child.KrefreshThirdPartyControls(); });
}

void KEditorPanel::KlayoutChanged()
{
    // The owner component is marked only when KsetModified on the container returns true.
    // Containers that are not named containers are left alone.
    auto* container = editor != nullptr ? dynamic_cast<KNamedContainer*> (editor->KgetBoundContainer()) : nullptr;
    if (container == nullptr)
        return;
    if (container->KsetModified (true))
        if (auto* owner = container->KgetOwnerComponent())
            owner->KsetModified (true);
}

//==============================================================================
void KEditorPanel::kgetChildOnlineValues (KBaseContainer* container, bool withDSPType, bool ownWhenUnknown,
                                          juce::uint32& low, juce::uint32& high, int& type) const
{
    // Splits the 64-bit mapped ID into two halves: 0x0000000200000005 gives low 5 and high 2.
    // Without a device the ID and the type are 0, which is how a child is pointed at no device.
    auto take = [&] (KBaseDevice* device, bool withType)
    {
        const auto id = device != nullptr ? device->KgetMappedDeviceID() : (juce::uint64) 0;
        low = (juce::uint32) (id & 0xffffffffu);
        high = (juce::uint32) (id >> 32);
        type = (device != nullptr && withType) ? (int) device->KgetDSPDeviceType() : 0;
    };

    // A container that is itself a device answers for itself, with its type whatever withDSPType
    // says; that flag matters only for the control schematic below.
    if (auto* device = dynamic_cast<KBaseDevice*> (container))
        return take (device, true);

    // A control schematic belongs to no single device, so it takes the project's first flagged DSP
    // device, or zeros when there is no editor, project or such device.
    if (dynamic_cast<KControlSchematicContainer*> (container) != nullptr)
    {
        auto* project = editor != nullptr ? editor->KgetProjectContainer() : nullptr;
        return take (project != nullptr ? project->KgetFirstFlaggedDSPDevice() : nullptr, withDSPType);
    }

    // For other containers, and for null, the caller decides between this panel's own device and
    // zeros.
    if (ownWhenUnknown)
    {
        low = KgetDeviceIDLow();
        high = KgetDeviceIDHigh();
        type = KgetDeviceType();
        return;
    }
    low = high = 0;
    type = 0;
}

void KEditorPanel::KsetOnlineMode (int online, juce::uint32 deviceIDLow, juce::uint32 deviceIDHigh, int deviceType)
{
    // The subscriptions go while the controls still hold their proxies, and come once the
    // controls hold the online ones.
    if (online != 1)
        ksetEditorSubscription (KisShownInChain(), false);

    // The base takes the new mode between the two subscription steps, before the editor and the
    // children are switched.
    KBaseTitleBarPanel::KsetOnlineMode (online, deviceIDLow, deviceIDHigh, deviceType);

    // The tests of the mode differ on purpose of their use: any value other than 0 shows the
    // resource button and locks editing, while only 1 subscribes the page.
    if (dynamic_cast<KSchematicEditor*> (editor) != nullptr)
        if (auto* bar = KgetTitleBar())
        {
            if (online != 0)
                bar->KshowButton (KTitleBar::kDeviceResourceButton);
            else
                bar->KhideButton (KTitleBar::kDeviceResourceButton);
            bar->KlayoutTitleBar();
        }

    // Going offline does not by itself allow editing: editPermission must hold too, and it stays
    // false for a fixed-architecture device opened outside super-user mode.
    if (editor != nullptr)
    {
        // The editing flag first: the display hands it to every view with the mode.
        editor->KsetEditable (online == 0 && editPermission);
        editor->KsetDisplayMode (online);
    }
    if (online == 1)
        ksetEditorSubscription (KisShownInChain(), true);

    // Children do not simply inherit the IDs passed in: each gets those of its own container,
    // looked up under the same key. A key without a container gives zeros.
    for (auto& [key, child] : childEditorPanels)
    {
        juce::uint32 low = 0, high = 0;
        int type = 0;
        kgetChildOnlineValues (KgetChildContainer (key), false, false, low, high, type);
        child->KsetOnlineMode (online, low, high, type);
    }
    for (auto& [id, child] : moduleControlPanels)
    {
        juce::uint32 low = 0, high = 0;
        int type = 0;
        kgetModulePanelOnlineValues (id, low, high, type);
        child->KsetOnlineMode (online, low, high, type);
    }
    // A device panel whose ID has no entry in deviceControlDevices is looked up with a null
    // device.
    for (auto& [id, child] : deviceControlPanels)
    {
        juce::uint32 low = 0, high = 0;
        int type = 0;
        const auto device = deviceControlDevices.find (id);
        kgetDeviceControlIdentity (device != deviceControlDevices.end() ? device->second : nullptr, low, high, type);
        child->KsetOnlineMode (online, low, high, type);
    }
}

//==============================================================================
void KEditorPanel::KtitleButtonActionHandler (int buttonID)
{
    switch (buttonID)
    {
        // The base handles the save first; only afterwards is the container's modified mark taken
        // off, and only when the container is a component.
        case KTitleBar::kSaveButton:
            KBaseTitleBarPanel::KtitleButtonActionHandler (buttonID);
            if (editor != nullptr)
                if (auto* container = dynamic_cast<KComponent*> (editor->KgetBoundContainer()))
                    container->KsetModified (false);
            return;
        case KTitleBar::kMuteButton:
        case KTitleBar::kUnmuteButton:
            // Only the project's own panel mutes; a child never carries these buttons.
            if (KgetOwnerPanel() != nullptr)
                KUtility::KwriteLogText (K_LOG_ERROR, "KEditorPanel::KtitleButtonActionHandler: Unexpected title bar button ID:"
                                                          + juce::String (buttonID));
            return;
        case KTitleBar::kDeviceResourceButton:
            if (auto* schematic = dynamic_cast<KSchematicContainer*> (editor != nullptr ? editor->KgetBoundContainer() : nullptr))
            {
                juce::String model;
                KComponent *ioModule = nullptr, *hardware = nullptr, *system = nullptr, *cpu = nullptr;
                // The components are filled in through the arguments and start as null, so system
                // is checked before its ID is read. It is also the object the request is made for.
                schematic->KgetSystemComponents (model, ioModule, hardware, system, cpu);
                if (system != nullptr && dynamic_cast<KSchematicEditor*> (editor) != nullptr)
                    KeditDeviceResourceRequest (system->KgetComponentID(), system);
            }
            return;
        default:
            KBaseTitleBarPanel::KtitleButtonActionHandler (buttonID);
            return;
    }
}

//==============================================================================
void KEditorPanel::KpageChangeRequestHandler (const juce::String& pageName)
{
    // Answers one page name only, and only when a schematic editor shows a schematic container;
    // other requests end here without a log entry.
    auto* schematic = dynamic_cast<KSchematicContainer*> (editor != nullptr ? editor->KgetBoundContainer() : nullptr);
    if (pageName != "Kelvan_MicPrePanel" || schematic == nullptr || dynamic_cast<KSchematicEditor*> (editor) == nullptr)
        return;
    juce::String model;
    KComponent *ioModule = nullptr, *hardware = nullptr, *system = nullptr, *cpu = nullptr;
    schematic->KgetSystemComponents (model, ioModule, hardware, system, cpu);
    // Both system and cpu must be found, although only the ID of cpu goes into the request.
    if (system != nullptr && cpu != nullptr)
        KeditDSPMicPreParameterRequest (cpu->KgetComponentID(), model, ioModule, 0, 0);
}

//==============================================================================
void KEditorPanel::KpanelCloseHandler (juce::Component* panel)
{
    if (auto* child = dynamic_cast<KBaseTitleBarPanel*> (panel))
    {
        // Closing hides the panel and keeps it in its map, so a later request for the same key
        // finds it again with its state. It is hidden before the search for the front panel, which
        // considers visible panels only. The count does not go below 0.
        child->KhidePanel();
        if (openChildCount > 0)
            --openChildCount;
        // The side panels served a display the child held: the panel that is now in front
        // gives them its palette and inspector, as when it was entered. A display in another
        // open child keeps them.
        auto* inspector = KObjectPropertyPanel::KfindInstance();
        // Without an inspector, or when it serves a display elsewhere, the side panels stay as
        // they are.
        if (inspector == nullptr || ! inspector->KservesDisplayIn (*child))
            return;
        if (auto* front = kgetFrontChildEditorPanel())
            front->KsetActive (true);
        else if (editor != nullptr)
            editor->KupdateObjectPropertyDisplay (editor->KisEditable());
    }
}

KEditorPanel* KEditorPanel::kgetFrontChildEditorPanel() const
{
    auto* holder = KgetContentHolder();
    if (holder == nullptr)
        return nullptr;
    // The holder's last children are drawn in front; a module or device panel in front keeps
    // the side panels with this panel's own display, whose module it shows.
    for (int i = holder->getNumChildComponents(); --i >= 0;)
        if (auto* child = dynamic_cast<KBaseTitleBarPanel*> (holder->getChildComponent (i)); child != nullptr && child->isVisible())
        {
            // The first visible title-bar panel from the front ends the search whatever its kind;
            // panels behind it are not tried. An editor panel with no editor bound also gives
            // null, and the caller then falls back on this panel's own editor.
            auto* shown = dynamic_cast<KEditorPanel*> (child);
            return shown != nullptr && shown->KgetEditor() != nullptr ? shown : nullptr;
        }
    return nullptr;
}

void KEditorPanel::KpanelActivationRequest (juce::Component* panel)
{
    // This panel listens to the children it creates and repeats their requests to its own
    // listeners, so a request from a nested panel climbs level by level to the outermost one.
    knotifyPanelListeners ([panel] (KPanelListener& l) { l.KpanelActivationRequest (panel); });
}

void KEditorPanel::KpanelPresetNotification (juce::uint16 presetNumber)
{
    knotifyPanelListeners ([presetNumber] (KPanelListener& l) { l.KpanelPresetNotification (presetNumber); });
}

//==============================================================================
void KEditorPanel::KeditContainerRequest (juce::uint16 componentID, int index, KBaseObject* object, int)
{
    auto* container = dynamic_cast<KBaseContainer*> (object);
    if (container == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KEditorPanel::KeditContainerRequest: Cannot edit child container component.");
        return;
    }

    // The index goes into the upper 16 bits so that one component can have several editors: ID 5
    // gives key 5 for index 0 and 0x10005 for index 1. The removal methods rebuild these keys.
    const auto key = ((juce::uint32) index << 16) | componentID;
    int left = 10, top = 10;
    if (auto* sizable = dynamic_cast<KSizableComponent*> (object))
    {
        const auto visible = KgetScrollWindow() != nullptr ? KgetScrollWindow()->getViewArea() : juce::Rectangle<int>();
        // The place is measured from the visible part and set 30 off the component's corner: a
        // component at x 500 in a view starting at 300 gives left 230. Objects without a position
        // use 10, 10.
        left = sizable->KgetX() - visible.getX() + 30;
        top = sizable->KgetY() - visible.getY() + 30;
    }

    KBaseTitleBarPanel* panel = KgetChildEditorPanel (key);
    // Read before the panel is shown below, when a reopened panel can still be told from one that
    // was open all along.
    const bool alreadyShown = panel != nullptr && ! panel->KisHidden();
    if (panel != nullptr)
        panel->KupdateArea();
    else
        panel = KcreateChildEditorPanel (key, left, top, container);
    if (panel == nullptr)
        return;
    // An editor that is open already comes to the front, where another panel may cover it:
    // showing it changes nothing for a panel that is not hidden.
    if (alreadyShown)
        panel->KsetActive (true);

    // The special containers are tested before the general named component, whose branch would
    // otherwise use their own name. The title is set on every request, so a reopened panel takes
    // up a changed name.
    if (dynamic_cast<KProjectScheduleContainer*> (object) != nullptr)
        panel->KsetTitle ("Project Schedule Editor");
    else if (dynamic_cast<KControlSchematicContainer*> (object) != nullptr)
        panel->KsetTitle ("Project Controller Editor");
    else if (dynamic_cast<KCANControllerContainer*> (object) != nullptr)
        panel->KsetTitle (kcanControllerTitle (*object));
    else if (auto* named = dynamic_cast<KNamedComponent*> (object))
        panel->KsetTitle (named->KgetName());

    panel->KshowPanel();
    ++openChildCount;
}

void KEditorPanel::KcloseContainerEditorRequest (juce::uint16 componentID, KBaseObject*)
{
    // Unlike the title bar's close, which only hides the panel, this deletes it.
    KcloseChildEditorPanels (componentID);
}

KBaseTitleBarPanel* KEditorPanel::KcreateChildEditorPanel (juce::uint32 key, int left, int top, KBaseContainer* container)
{
    if (editor == nullptr || container == nullptr)
        return nullptr;

    // The container reports its panel type and fills the array with its editors. The array owns
    // them: on any early return below, editors not yet handed over are deleted with it.
    int panelType = -1;
    juce::OwnedArray<KBaseObject> editors;
    if (! container->KcreateObjectEditor (editor, panelType, editors))
        return nullptr;
    // A page container without pages still gets its panel, to add the first page there.
    auto* firstEditor = dynamic_cast<KBaseEditor*> (editors.getFirst());
    if (firstEditor == nullptr && panelType != kMultiPageEditorPanel)
        return nullptr;

    // Only the distance below the title bar is scaled, since the bar itself does not zoom: at zoom
    // 2 with a bar of 20, left 100 and top 60 become 200 and (60 - 20) * 2 + 20 = 100, before
    // kinView adjusts them.
    const double zoom = KgetZoom();
    const int titleHeight = KgetTitleBarHeight();
    const auto zoomed = kinView ({ (int) (left * zoom), (int) ((top - titleHeight) * zoom) + titleHeight });
    const int zoomedLeft = zoomed.x;
    const int zoomedTop = zoomed.y;

    // Asked before KgetEditingAttributes, whose result alone does not tell attributes made just
    // now from stored ones.
    const bool hadAttributes = container->KgetEditingAttributesIfAny() != nullptr;
    auto* attributes = container->KgetEditingAttributes();
    if (attributes == nullptr)
        return nullptr;
    // Defaults are written only for a container without attributes, so a panel the user has placed
    // keeps its position, size and scale. A container of 300 by 900 starts as 320 by 400.
    if (! hadAttributes)
    {
        attributes->KsetPosition (zoomedLeft, zoomedTop);
        attributes->KsetSize (juce::jmin (container->KgetContainerWidth() + 20, 400), juce::jmin (container->KgetContainerHeight(), 400));
        attributes->KsetScale (1.0);
    }

    // Types 0 to 4 are accepted. Multi-page and site manager panels have classes of their own; the
    // others share the plain panel in the last branch.
    if (panelType < kOneEditorPanel || panelType > kControlSchematicEditorPanel)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KEditorPanel::KcreateChildEditorPanel: Invalid panelType");
        return nullptr;
    }

    std::unique_ptr<KEditorPanel> panel;
    if (panelType == kMultiPageEditorPanel)
    {
        auto pages = std::make_unique<KMultiPageEditorPanel> (this);
        pages->KsetPages (editor, editors, container);
        panel = std::move (pages);
    }
    else if (panelType == kSiteManagerEditorPanel)
    {
        auto siteManager = std::make_unique<KSiteManagerEditorPanel> (this);
        siteManager->KsetSiteManagerEditors (editor, editors, container);
        panel = std::move (siteManager);
    }
    else
    {
        panel = std::make_unique<KEditorPanel> (this, 0);
        // Taken out of the array without being deleted, because the panel goes on using the editor
        // after the array is gone. Any further editors in the array are deleted with it.
        editors.removeObject (firstEditor, false);
        panel->KsetEditor (firstEditor);
    }
    if (panelType == kOneEditorPanel)
        if (auto* schematicEditor = dynamic_cast<KSchematicEditor*> (firstEditor))
            if (auto* device = dynamic_cast<KBaseDevice*> (container))
            {
                schematicEditor->KsetDeviceModel (device->KgetPhysicalModel(), device->KgetProcessorName());
                // A fixed-architecture device's schematic is changed in super-user mode only; the
                // panel keeps that, so that going offline does not open it for editing.
                panel->editPermission = KUtility::KgetSystemSettings().superUser || ! device->KisFixedArchitecture();
                schematicEditor->KsetEditable (panel->editPermission);
            }

    // The raw pointer stays valid after the move, as the map keeps the panel alive.
    auto* made = panel.get();
    childEditorPanels[key] = std::move (panel);
    // Stored under the same key as the panel, since KsetOnlineMode finds a child's device through
    // it. The container is borrowed and not deleted with the entry.
    childContainers[key] = container;
    if (auto* holder = KgetContentHolder())
        holder->addAndMakeVisible (*made);

    // New and stored attributes go the same way from here: the defaults written above are read
    // back like saved values.
    made->KsetPanelBounds (attributes->KgetX(), attributes->KgetY(), attributes->KgetWidth(), attributes->KgetHeight());
    made->KsetZoom ((float) attributes->KgetScale());
    made->KsetEditingAttributes (attributes);
    made->KaddPanelListener (this);

    juce::uint32 low = 0, high = 0;
    int type = 0;
    // Brings the new panel to the current mode at once; it would otherwise wait for the next
    // change of mode. With both flags set, a container that names no device of its own uses this
    // panel's device.
    kgetChildOnlineValues (container, true, true, low, high, type);
    made->KsetOnlineMode (KgetOnline(), low, high, type);
    made->KrefreshThirdPartyControls();
    // The new panel shows the preset in use: the device's while online, the design's offline.
    if (auto* presets = editor->KgetProjectContainer() != nullptr ? editor->KgetProjectContainer()->KgetProjectPresetContainer() : nullptr)
        made->KmarkPresetMembers (KgetOnline() == 1 ? presets->KgetLastOnlinePreset() : presets->KgetLastOfflinePreset());
    made->KmarkThirdPartyControlMembers();
    return made;
}

KBaseTitleBarPanel* KEditorPanel::KgetChildEditorPanel (juce::uint32 key) const
{
    const auto found = childEditorPanels.find (key);
    return found != childEditorPanels.end() ? found->second.get() : nullptr;
}

KBaseContainer* KEditorPanel::KgetChildContainer (juce::uint32 key) const
{
    const auto found = childContainers.find (key);
    return found != childContainers.end() ? found->second : nullptr;
}

//==============================================================================
bool KEditorPanel::kremoveChildEditorPanel (juce::uint32 key)
{
    const auto found = childEditorPanels.find (key);
    if (found == childEditorPanels.end())
        return false;

    // The panel is moved out before the entries are erased, so it is destroyed only at the end of
    // the method, when neither map refers to it any more. Its parent is checked because KsetEditor
    // may have emptied the holder.
    auto panel = std::move (found->second);
    childEditorPanels.erase (found);
    childContainers.erase (key);
    if (panel->getParentComponent() != nullptr && isParentOf (panel.get()))
        panel->getParentComponent()->removeChildComponent (panel.get());
    return true;
}

void KEditorPanel::KcloseChildEditorPanels (juce::uint16 componentID)
{
    // Covers the keys for index 0 and index 1: for component 5 these are 5 and 0x10005. A key with
    // no panel is passed over.
    kremoveChildEditorPanel (componentID);
    kremoveChildEditorPanel ((juce::uint32) componentID + 0x10000u);
}

void KEditorPanel::KeditComponentRemoveRequest (juce::uint16 componentID)
{
    // Each result is stored before the test, so all three removals run; joined directly with ||,
    // the first success would skip the rest and leave panels of a removed component behind.
    const bool removed = kremoveChildEditorPanel (componentID);
    const bool removedSecond = kremoveChildEditorPanel ((juce::uint32) componentID + 0x10000u);
    const bool removedModule = KremoveModuleControlPanel (componentID);
    if (removed || removedSecond || removedModule)
        return;
    // Device panels are tried only when nothing was found above, and an error is logged only when
    // this fails too.
    if (! KremoveDeviceControlPanel (componentID))
        KUtility::KwriteLogText (K_LOG_ERROR, "KEditorPanel::KeditComponentRemoveRequest: component editing panel not found. ID:"
                                                  + juce::String (componentID));
}

//==============================================================================
void KEditorPanel::KeditorResized (int width, int height)
{
    auto* scroll = KgetScrollWindow();
    auto* holder = KgetContentHolder();
    if (scroll == nullptr || holder == nullptr)
        return;
    // No zoom is applied here, unlike in ksizeContent: the size passed in is used for the holder
    // as it is.
    const auto size = kcoverView ({ width, height });
    // Stops when the holder already has this size, so a repeated notice causes no new layout.
    if (holder->getWidth() == size.x && holder->getHeight() == size.y)
        return;
    const auto view = scroll->getViewPosition();
    holder->setBounds (0, 0, size.x, size.y);
    scroll->setViewPosition (view);
}

void KEditorPanel::KeditorDragOver (int left, int top)
{
    auto* scroll = KgetScrollWindow();
    auto* holder = KgetContentHolder();
    if (scroll == nullptr || holder == nullptr)
        return;
    // The drag position is in the editor's unzoomed coordinates, while the view and the holder
    // count zoomed pixels: left 300 at zoom 1.5 is compared as 450. Both axes use the view as it
    // was before the move.
    const double zoom = KgetZoom();
    const auto view = scroll->getViewArea();
    scroll->setViewPosition (kautoScrollAxis (view.getX(), view.getWidth(), holder->getWidth(), left * zoom),
                             kautoScrollAxis (view.getY(), view.getHeight(), holder->getHeight(), top * zoom));
}

//==============================================================================
void KEditorPanel::KtileChildPanels()
{
    std::vector<KBaseTitleBarPanel*> panels;
    kforEachChildPanel ([this, &panels] (KBaseTitleBarPanel& child)
    {
        // Takes panels that are visible, not yet tiled and still inside this panel; hidden ones
        // keep their normal place.
        if (! child.KisTiled() && child.isVisible() && isParentOf (&child))
            panels.push_back (&child);
    });

    // Reading order by normal bounds, top first and then left: panels at (300, 10), (10, 50) and
    // (10, 10) come out as (10, 10), (300, 10), (10, 50). The stable sort keeps panels at the same
    // place in the order they were collected.
    std::stable_sort (panels.begin(), panels.end(), [] (KBaseTitleBarPanel* a, KBaseTitleBarPanel* b)
    {
        const auto ba = a->KgetNormalBounds(), bb = b->KgetNormalBounds();
        return ba.getY() != bb.getY() ? ba.getY() < bb.getY() : ba.getX() < bb.getX();
    });

    // Tile places count from 1, not from 0.
    for (size_t i = 0; i < panels.size(); ++i)
        panels[i]->KtilePanel (openChildCount, (int) i + 1);
}

void KEditorPanel::KuntileChildPanels()
{
    kforEachChildPanel ([this] (KBaseTitleBarPanel& child)
    {
        // Mirrors the test in KtileChildPanels: a tiled panel that is hidden at this moment stays
        // marked as tiled.
        if (child.KisTiled() && child.isVisible() && isParentOf (&child))
            child.KuntilePanel();
    });
}

bool KEditorPanel::KisAnyChildMaximised() const
{
    // Looks at direct children only, and does not test whether they are visible.
    auto maximised = [] (const auto& entry) { return entry.second->KisMaximised(); };
    return std::any_of (childEditorPanels.begin(), childEditorPanels.end(), maximised)
           || std::any_of (moduleControlPanels.begin(), moduleControlPanels.end(), maximised)
           || std::any_of (deviceControlPanels.begin(), deviceControlPanels.end(), maximised);
}
