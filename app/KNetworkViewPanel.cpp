/*
 * Runs live device windows inside the network view, opened from a discovered device's proxy
 * without any project. A request identifies the device's family, reads the definition, ID record
 * and reported data from its proxy, builds the objects the window needs, and files window and
 * objects in maps under the same 64-bit ID. Windows point into the objects filed beside them, so
 * on every teardown path the window goes first. A close empties the map entries at once but leaves
 * the deletion to the message loop. The button strip passes its clicks to the display, the
 * listeners, a dialog or the network services.
 */
#include "app/KNetworkViewPanel.h"

#include "app/KControlPanel.h"
#include "app/KEditorControlPanel.h"
#include "app/KEditorPanel.h"
#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KBaseDevice.h"
#include "devices/KGallentaDSPDevice.h"
#include "devices/KPembraJovIODevice.h"
#include "devices/KSchematicDeviceOperations.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "model/KObjectFactory.h"
#include "model/io/KIOPointTypes.h"
#include "model/modules/KCompilableComponent.h"
#include "project/KExpandableControlPanelContainer.h"
#include "project/KSchematicContainer.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/KGallentaDeviceProxy.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "services/KCalvoriaService.h"
#include "services/KGallentaService.h"
#include "ui/dialogs/KConsoleWanDeviceDialog.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/editors/KControlDisplay.h"
#include "ui/editors/KSchematicEditor.h"
#include "ui/processorpanel/KProcessorControlPanel.h"
#include "ui/processorpanel/KProcessorControlPanelEditorT4.h"
#include "ui/widgets/KAsyncDialog.h"

namespace
{
    constexpr int kNoTitleBarStyle = 3;
    // These IDs select what KObjectFactory or the window code builds; each result is asked for as
    // a specific type and checked for null before use.
    constexpr int kSchematicContainerObjectID = 130005;
    constexpr int kDevicePageObjectID = 130021;
    constexpr int kSchematicEditorObjectID = 220001;
    // Added to the page's own size to get the window's size: a page of 600 by 400 opens a window
    // of 604 by 427.
    constexpr int kControlPanelExtraWidth = 4;
    constexpr int kControlPanelExtraHeight = 27;
    // Rows of the localized text table, turned into button captions in the constructor.
    constexpr int kStripTextNewProject = 8;
    constexpr int kStripTextRemoveOffline = 347;
    constexpr int kStripTextSyncClock = 764;
    constexpr int kStripTextRemoteDevice = 929;
    constexpr int kStripTextRefresh = 1002;

    /** The value held under the ID, or null. */
    template <typename Map>
    auto* kvalueOf (const Map& map, juce::uint64 id)
    {
        // Uses find so that a lookup works on a const map and never adds an empty entry for an
        // unknown ID. The map keeps ownership of what is returned.
        const auto found = map.find (id);
        return found != map.end() ? found->second.get() : nullptr;
    }

    /** The value held under the ID, taken out of the map; null when there is none. */
    template <typename Map>
    auto ktakeValue (Map& map, juce::uint64 id)
    {
        typename Map::mapped_type taken;
        if (const auto found = map.find (id); found != map.end())
        {
            // The value has to be moved out before the erase, which would otherwise delete it
            // together with its entry.
            taken = std::move (found->second);
            map.erase (found);
        }
        return taken;
    }

    /** The ID the panel is held under in the map; false when it is not there. */
    template <typename Map>
    bool kfindKeyOf (const Map& map, const juce::Component* panel, juce::uint64& id)
    {
        // The map is keyed by ID, so finding a window by its address is a linear search. Only
        // addresses are compared; the panel is not dereferenced. The id argument is left as it was
        // when nothing matches.
        const auto found = std::find_if (map.begin(), map.end(), [panel] (const auto& entry) { return entry.second.get() == panel; });
        if (found == map.end())
            return false;
        id = found->first;
        return true;
    }

    // The editors and the online mode take a device ID as two 32-bit halves, low half first. The
    // ID 0x0000000500000007 gives 7 from klow and 5 from khigh.
    juce::uint32 klow (juce::uint64 id) { return (juce::uint32) (id & 0xffffffffu); }
    juce::uint32 khigh (juce::uint64 id) { return (juce::uint32) (id >> 32); }

    /** What a processor's view is made from: its reported schematic, its definition and the
        limits its schematic takes. */
    struct KDeviceViewSource
    {
        // The three pointers are borrowed from the device's proxy and are meant for use within one
        // request. The schematic can stay null although definition and identity are set, so it
        // needs its own check with khasData.
        const KDSPKelvanSchematic* schematic = nullptr;
        const KPembraDeviceDefinition* definition = nullptr;
        const KDeviceID* identity = nullptr;
        KSchematicDeviceOperations::KChannelLimits limits;
    };

    /** The definition of a device whose proxy is of the family and holds one. */
    template <typename Proxy>
    Proxy* kproxyWithDefinition (KPhysicalDevice& device)
    {
        auto* proxy = dynamic_cast<Proxy*> (device.KgetProxy());
        // Both the definition and the ID record must be present, which is why callers dereference
        // the two without testing them again. A missing proxy, or one of another family, also
        // gives null.
        return proxy != nullptr && proxy->KgetDeviceDefinition() != nullptr && proxy->KgetDeviceIDRecord() != nullptr ? proxy : nullptr;
    }

    bool khasData (const KDSPKelvanSchematic* schematic)
    {
        // Null, a missing buffer and a size of zero all count as nothing reported, so the loaders
        // are not called with empty input.
        return schematic != nullptr && schematic->KgetDataBuffer() != nullptr && schematic->KgetDataSize() > 0;
    }

    /** The definition, identity and reported schematic of a processor whose proxy is of the
        family and holds a definition; false otherwise. */
    template <typename DSPProxy>
    bool ktakeProxySource (KPhysicalDevice& device, KDeviceViewSource& source)
    {
        // Definition and ID record are read through the base proxy type shared by both processor
        // families; DSPProxy matters only for the schematic further down. On failure the source is
        // left untouched, so the caller can go on to try another family.
        auto* proxy = kproxyWithDefinition<KCalvoriaDeviceProxy> (device);
        if (proxy == nullptr)
            return false;
        source.definition = proxy->KgetDeviceDefinition();
        source.identity = proxy->KgetDeviceIDRecord();
        // A proxy that is not of the DSP kind still succeeds, with a null schematic. That is
        // enough for a T4, whose editor does not use the schematic.
        if (auto* dsp = dynamic_cast<DSPProxy*> (proxy))
            source.schematic = &dsp->KgetSchematic();
        return true;
    }

    /** The processor's view source of the two main families; false for any other object. */
    bool kgetProcessorViewSource (KBaseObject* object, KDeviceViewSource& source)
    {
        // A null object fails both casts and ends in false, as does a processor whose proxy has no
        // definition or ID record yet.
        if (auto* calvoria = dynamic_cast<KCalvoriaDSPPhysicalDevice*> (object))
            if (ktakeProxySource<KCalvoriaDSPDeviceProxy> (*calvoria, source))
            {
                // A Calvoria processor's point counts are its model's.
                source.limits = KSchematicDeviceOperations::KgetDefinitionChannelLimits (*source.definition);
                return true;
            }

        if (auto* pembra = dynamic_cast<KPembraDSPPhysicalDevice*> (object))
            if (ktakeProxySource<KPembraDSPDeviceProxy> (*pembra, source))
            {
                // A Pembra processor reports its own.
                auto& limits = source.limits;
                // The definition's limits are taken first so that whatever the six assignments
                // below do not cover keeps the model's value. In those calls the second argument
                // is 0 for inputs and 1 for outputs.
                limits = KSchematicDeviceOperations::KgetDefinitionChannelLimits (*source.definition);
                limits.numIn = pembra->KgetChannelCount (K_IO_SYSTEM_AUDIO, 0);
                limits.numOut = pembra->KgetChannelCount (K_IO_SYSTEM_AUDIO, 1);
                limits.numNetIn = pembra->KgetChannelCount (K_IO_NETWORK_AUDIO, 0);
                limits.numNetOut = pembra->KgetChannelCount (K_IO_NETWORK_AUDIO, 1);
                limits.numLogicIn = pembra->KgetChannelCount (K_IO_SYSTEM_LOGIC, 0);
                limits.numLogicOut = pembra->KgetChannelCount (K_IO_SYSTEM_LOGIC, 1);
                return true;
            }

        return false;
    }

    /** The schematic the processor reported, set up from its definition; null when it does
        not load. */
    std::unique_ptr<KSchematicContainer> kmakeProcessorSchematic (const KDeviceViewSource& source)
    {
        // The schematic is dereferenced without a check, so khasData must have accepted it
        // beforehand. On a failed load the half-filled container is deleted on return.
        auto container = KObjectFactory::KcreateObjectAs<KSchematicContainer> (kSchematicContainerObjectID, nullptr, nullptr);
        if (container == nullptr
            || ! container->KloadContainerXMLFromDataBuffer (source.schematic->KgetDataBuffer(), source.schematic->KgetDataSize()))
            return nullptr;

        // The limits go onto the loaded container, after the reported XML has been read into it.
        KSchematicDeviceOperations::KapplyChannelLimits (*container, source.limits);
        return container;
    }
}

//==============================================================================
KNetworkViewPanel::KClosedWindow::~KClosedWindow()
{
    // The window shows the container and the page, which may point into the device.
    window.reset();
    // The explicit resets are needed because C++ destroys members in reverse order of declaration,
    // which here would delete the device first and the window last.
    schematic.reset();
    page.reset();
    device.reset();
}

KNetworkViewPanel::KClosedWindowBin::~KClosedWindowBin()
{
    // The pending callback is cancelled before the bin goes away, then whatever was still waiting
    // is deleted here instead.
    cancelPendingUpdate();
    Kempty();
}

void KNetworkViewPanel::KClosedWindowBin::Kadd (std::unique_ptr<KClosedWindow> window)
{
    // Several closes before the next message loop turn share one callback, since
    // triggerAsyncUpdate merges repeated triggers; Kempty then deletes them all together.
    closed.push_back (std::move (window));
    triggerAsyncUpdate();
}

void KNetworkViewPanel::KClosedWindowBin::Kempty()
{
    // The list is moved to a local before anything is deleted. Should a window's destructor lead
    // to another Kadd, it lands in the emptied member rather than in the vector being destroyed.
    auto doomed = std::move (closed);
    closed.clear();
    doomed.clear();
}

//==============================================================================
KNetworkViewPanel::KNetworkViewPanel()
    : KBaseTitleBarPanel (nullptr, kNoTitleBarStyle)
{
    setName ("NetworkViewPanel");
    // The console gives the network view its whole window.
    fillsParent = true;

    // Each button is paired with its text row so that caption, listener and visibility are set in
    // one loop. Positions come later, in resized.
    const std::pair<juce::TextButton*, int> buttons[] = { { &newProjectButton, kStripTextNewProject }, { &clockButton, kStripTextSyncClock },
                                                          { &remoteDeviceButton, kStripTextRemoteDevice },
                                                          { &removeOfflineButton, kStripTextRemoveOffline },
                                                          { &refreshButton, kStripTextRefresh } };
    for (const auto& [button, row] : buttons)
    {
        button->setButtonText (KUtility::KgetLocalizedText (row));
        button->addListener (this);
        addAndMakeVisible (button);
    }
    // Without a display there can be no selection; KsetNetworkViewDisplay and
    // KselectionStatusChanged enable the button later.
    newProjectButton.setEnabled (false);
    refreshButton.setTooltip (refreshButton.getButtonText());
}

void KNetworkViewPanel::KRefreshButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lookAndFeel = getLookAndFeel();
    // The base class's painting is not called, so the caption is never drawn; background and
    // colours still follow the look and feel and the toggle state.
    const auto background = findColour (getToggleState() ? buttonOnColourId : buttonColourId);
    lookAndFeel.drawButtonBackground (g, *this, background, highlighted, down);

    // Three quarters of a circle with an arrowhead at its open end.
    const auto area = getLocalBounds().toFloat().reduced (8.0f);
    // At the 30 by 30 size given in resized, the reduced area is 14 by 14, with its centre at (15,
    // 15) and a radius of 7.
    const auto centre = area.getCentre();
    const float radius = area.getWidth() * 0.5f;
    // JUCE measures these angles clockwise from the top. The arc starts at 45 degrees and runs
    // round to 360, so it ends at twelve o'clock and leaves its gap at the upper right.
    const float start = juce::MathConstants<float>::pi * 0.25f;
    const float end = juce::MathConstants<float>::twoPi;
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, end, true);
    // The end angle puts the tip of the arc straight above the centre, at (15, 8) for a 30 by 30
    // button. The triangle then has its base at y 7 and its point at (15, 12), facing down.
    const auto tip = centre.getPointOnCircumference (radius, end);
    juce::Path head;
    head.addTriangle (tip.translated (-3.5f, -1.0f), tip.translated (3.5f, -1.0f), tip.translated (0.0f, 4.0f));

    // A disabled button draws its arrow at half opacity.
    const auto colour = findColour (getToggleState() ? textColourOnId : textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (1.6f));
    g.fillPath (head);
}

KNetworkViewPanel::~KNetworkViewPanel()
{
    // Order matters: windows already closed go first, then each map of windows before the maps of
    // what those windows show. Pages precede devices because a page refers to a component inside
    // its device.
    closedWindows.Kempty();
    deviceViews.clear();
    deviceSchematics.clear();
    deviceControlPanels.clear();
    controlPageContainers.clear();
    controlDevices.clear();

    // The scroll window gets its own content holder back before the display is destroyed with the
    // members, so it is not left showing a deleted component. Passing false means the viewport
    // does not own what it shows.
    if (auto* scroll = KgetScrollWindow())
        scroll->setViewedComponent (KgetContentHolder(), false);
    if (networkViewDisplay != nullptr)
        networkViewDisplay->KremoveDisplayListener (this);
}

void KNetworkViewPanel::KsetNetworkViewDisplay (std::unique_ptr<KNetworkViewDisplay> display)
{
    // The old display is taken out of the scroll window and stops notifying this panel before the
    // assignment below deletes it. Passing null is allowed and simply leaves the panel without a
    // display.
    auto* scroll = KgetScrollWindow();
    if (scroll != nullptr)
        scroll->setViewedComponent (KgetContentHolder(), false);
    if (networkViewDisplay != nullptr)
        networkViewDisplay->KremoveDisplayListener (this);

    networkViewDisplay = std::move (display);
    if (networkViewDisplay != nullptr && scroll != nullptr)
    {
        // Without a scroll window the display is kept but neither listened to nor shown. The call
        // to resized gives a new display its size and header limit straight away instead of at the
        // next layout.
        networkViewDisplay->KaddDisplayListener (this);
        scroll->setViewedComponent (networkViewDisplay.get(), false);
        resized();
    }
    // The selection is read directly because a display may arrive with tiles already selected, for
    // which no change notification would come.
    newProjectButton.setEnabled (networkViewDisplay != nullptr && networkViewDisplay->KhasSelection());
}

void KNetworkViewPanel::resized()
{
    KBaseTitleBarPanel::resized();
    const int width = getWidth();
    if (networkViewDisplay != nullptr)
        networkViewDisplay->KsetDisplaySize (width, getHeight());

    // The strip is anchored to the right edge, its buttons touching. At a width of 800 it starts
    // at x 338, the refresh button covers 768 to 798 and 2 pixels stay free. These bounds must be
    // set before the header limit, which is read from the first button's position.
    newProjectButton.setBounds (width - 462, 2, 130, 30);
    clockButton.setBounds (width - 332, 2, 100, 30);
    remoteDeviceButton.setBounds (width - 232, 2, 100, 30);
    removeOfflineButton.setBounds (width - 132, 2, 100, 30);
    refreshButton.setBounds (width - 32, 2, 30, 30);

    // The display's header shares the top line with the strip and must end where it begins.
    if (networkViewDisplay != nullptr)
        networkViewDisplay->KsetHeaderLimit (networkViewDisplay->getLocalPoint (this, newProjectButton.getPosition()).x);

    // Only the device views follow the panel; the control panels keep their place.
    for (auto& [id, view] : deviceViews)
        view->KupdateArea();
}

void KNetworkViewPanel::KselectionStatusChanged (bool hasSelection)
{
    newProjectButton.setEnabled (hasSelection);
}

//==============================================================================
bool KNetworkViewPanel::khasWindowOf (juce::uint64 deviceID) const
{
    // Looks at both kinds of window, views and control panels, since either one counts as the
    // device being open.
    return deviceViews.count (deviceID) != 0 || deviceControlPanels.count (deviceID) != 0;
}

void KNetworkViewPanel::kshowWindow (KBaseTitleBarPanel& window, const juce::String& title)
{
    // Callers store the window in its map before this call, so the map already owns it; this only
    // makes it a child. Listening is what brings the window's close back to KpanelCloseHandler.
    addAndMakeVisible (window);
    window.KaddPanelListener (this);
    window.KsetTitle (title);
}

void KNetworkViewPanel::KopenDeviceViewRequest (KBaseObject* object, int left, int top)
{
    KDeviceViewSource source;
    if (kgetProcessorViewSource (object, source))
    {
        const auto deviceID = source.identity->KgetDeviceID();
        // Assigning to an ID already in the map would delete the window the user has open, so a
        // repeated request ends here.
        if (deviceViews.count (deviceID) != 0)
            return;
        // A T4 has an editor of its own, built in code: it needs no design from the unit.
        if (source.definition->KgetID() == KProcessorControlPanelEditorT4::kT4DeviceObjectID)
        {
            kopenProcessorEditor (source.identity->KgetDeviceName(), deviceID, left, top,
                                  std::make_unique<KProcessorControlPanelEditorT4> (nullptr, klow (deviceID), khigh (deviceID)));
            return;
        }
        // For the other processors the report is loaded before any window is made, so an absent or
        // unreadable schematic opens nothing.
        if (! khasData (source.schematic))
            return;
        auto container = kmakeProcessorSchematic (source);
        if (container == nullptr)
            return;
        auto* view = kopenProcessorEditor (source.identity->KgetDeviceName(), deviceID, left, top,
                                           std::make_unique<KProcessorControlPanel> (nullptr, klow (deviceID), khigh (deviceID)));
        if (view == nullptr)
            return;
        // The container is not handed to the editor; it is held beside the view under the same ID,
        // where KgetDeviceSchematic finds it and the close takes it away. A T4 has no entry here.
        deviceSchematics[deviceID] = std::move (container);
        return;
    }

    // Reached by objects that gave no processor source, including null, which the cast turns into
    // a plain return.
    auto* gallenta = dynamic_cast<KGallentaDSPPhysicalDevice*> (object);
    auto* proxy = gallenta != nullptr ? kproxyWithDefinition<KGallentaDSPDeviceProxy> (*gallenta) : nullptr;
    if (proxy == nullptr)
        return;
    const auto& definition = *proxy->KgetDeviceDefinition();
    // A fixed architecture is shown by its control page, so the request is passed on with the same
    // position. The callee makes its own check for an open window.
    if (definition.KisFixedArchitecture())
    {
        KopenControlPanelRequest (object, left, top);
        return;
    }

    const auto deviceID = proxy->KgetDeviceIDRecord()->KgetDeviceID();
    const auto& schematic = proxy->KgetSchematic();
    // Checked before the container is created, so a repeated request or an empty report costs
    // nothing.
    if (deviceViews.count (deviceID) != 0 || ! khasData (&schematic))
        return;
    auto container = KObjectFactory::KcreateObjectAs<KSchematicContainer> (kSchematicContainerObjectID, nullptr, nullptr);
    if (container == nullptr || ! container->KloadAWSchematicFromJSON (schematic.KgetDataBuffer(), schematic.KgetDataSize()))
        return;
    auto* view = kopenSchematicView (proxy->KgetDeviceIDRecord()->KgetDeviceName(), deviceID, definition.KgetName(),
                                     definition.KgetProcessorName(), left, top, container.get());
    // The editor works on the container by plain pointer, so the container must outlive the view.
    // If no view was made, it is deleted on return.
    if (view != nullptr)
        deviceSchematics[deviceID] = std::move (container);
}

KEditorPanel* KNetworkViewPanel::kopenProcessorEditor (const juce::String& title, juce::uint64 deviceID, int left, int top,
                                                       std::unique_ptr<KProcessorControlPanelEditor> editor)
{
    auto window = std::make_unique<KEditorControlPanel> (this);
    window->KsetProcessorPanel (std::move (editor));
    // The plain pointer stays usable after the move because the map entry keeps the window alive.
    // The window is filed and made a child before it is sized and put online.
    auto* shown = window.get();
    deviceViews[deviceID] = std::move (window);
    kshowWindow (*shown, title);
    shown->KsetPanelBounds (left, top, kProcessorPanelWidth, kProcessorPanelHeight);
    // At most its full size, cut at the right and the bottom of the network view.
    shown->KsetDefaultSize();
    // Binds the panel to the unit by the two halves of its ID.
    shown->KsetOnlineMode (1, klow (deviceID), khigh (deviceID), 0);
    shown->KrefreshThirdPartyControls();
    return shown;
}

KEditorPanel* KNetworkViewPanel::kopenSchematicView (const juce::String& title, juce::uint64 deviceID, const juce::String& modelName,
                                                     const juce::String& processorName, int left, int top,
                                                     KSchematicContainer* container)
{
    if (container == nullptr)
        return nullptr;
    // The container is passed to the factory as the editor's object, so it must already be loaded.
    // On failure nothing has been added to the maps yet.
    auto editor = KObjectFactory::KcreateObjectAs<KBaseEditor> (kSchematicEditorObjectID, nullptr, dynamic_cast<KBaseObject*> (container));
    if (editor == nullptr)
        return nullptr;

    auto window = std::make_unique<KEditorPanel> (this);
    // Ownership is given up only here, right before the hand-over to the window; the earlier
    // return still deletes through the smart pointer.
    auto* shownEditor = editor.release();
    window->KsetEditor (shownEditor);
    if (auto* schematicEditor = dynamic_cast<KSchematicEditor*> (shownEditor))
    {
        // The model and processor names come from the device's definition. Editing is switched off
        // because this view shows what the unit reported and belongs to no project.
        schematicEditor->KsetDeviceModel (modelName, processorName);
        schematicEditor->KsetEditable (false);
    }

    auto* shown = window.get();
    deviceViews[deviceID] = std::move (window);
    kshowWindow (*shown, title);
    shown->KsetPanelBounds (left, top, kSchematicViewWidth, kSchematicViewHeight);
    // The view opens at 500 by 400 with the schematic scaled to 70 percent, then goes online.
    shown->KsetZoom (kSchematicViewZoom);
    shown->KsetOnlineMode (1, klow (deviceID), khigh (deviceID), 0);
    shown->KrefreshThirdPartyControls();
    return shown;
}

//==============================================================================
void KNetworkViewPanel::KopenControlPanelRequest (KBaseObject* object, int left, int top)
{
    std::unique_ptr<KBaseObject> device;
    KComponent* hardware = nullptr;
    const KDeviceID* identity = nullptr;

    // The project device that the proxy's definition names, unless a window of the device is
    // open already (a second window would take the first one's place in the maps).
    auto makeDevice = [this, &identity, &device] (const auto* proxy)
    {
        // The check for an open window comes before the object is created. True means only that
        // the identity is set: the created device may still be null or of another type, so both
        // callers test it with a cast.
        if (proxy == nullptr || khasWindowOf (proxy->KgetDeviceIDRecord()->KgetDeviceID()))
            return false;
        identity = proxy->KgetDeviceIDRecord();
        device.reset (KBaseObject::KcreateObject (proxy->KgetDeviceDefinition()->KgetID(), nullptr, nullptr));
        return true;
    };

    if (auto* jov = dynamic_cast<KPembraJovIOPhysicalDevice*> (object))
    {
        if (! makeDevice (kproxyWithDefinition<KCalvoriaDeviceProxy> (*jov)))
            return;
        auto* unit = dynamic_cast<KPembraJovIODevice*> (device.get());
        if (unit == nullptr)
            return;
        // The new unit gets its default child and its I/O points before its parts are asked for.
        // Of the three components handed back only the hardware one is used, as the module its
        // page is expanded for.
        unit->KcreateDefaultChild();
        unit->KreConstructIOPointsFromDefinition();
        KComponent* cpu = nullptr;
        KComponent* system = nullptr;
        unit->KgetChildSchematicInfo (cpu, system, hardware);
        if (hardware == nullptr)
            return;
    }
    else if (auto* gallenta = dynamic_cast<KGallentaDSPPhysicalDevice*> (object))
    {
        // Hardware stays null on this path, which makes the page builder use its built-in Gallenta
        // template with one input and one output.
        if (! makeDevice (kproxyWithDefinition<KGallentaDSPDeviceProxy> (*gallenta))
            || dynamic_cast<KGallentaDSPDevice*> (device.get()) == nullptr)
            return;
    }
    else
        return;

    const auto deviceID = identity->KgetDeviceID();
    std::unique_ptr<KExpandableControlPanelContainer> page;
    // Page and device are filed only after the window exists. On failure the locals are destroyed
    // in reverse order, page before device, so the page does not outlive the component it was
    // built for.
    if (kopenDeviceControlPanel (identity->KgetDeviceName(), deviceID, hardware, left, top, page) == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_WARNING, "KNetworkViewPanel::KopenControlPanelRequest: No live page for " + identity->KgetDeviceName());
        return;
    }
    controlPageContainers[deviceID] = std::move (page);
    controlDevices[deviceID] = std::move (device);
}

KControlPanel* KNetworkViewPanel::kopenDeviceControlPanel (const juce::String& title, juce::uint64 deviceID, KComponent* component,
                                                          int left, int top, std::unique_ptr<KExpandableControlPanelContainer>& page)
{
    int inputs = 1, outputs = 1;
    juce::Array<KCompilableComponent*> modules;
    // Defaults for a call without component: template GALLENTA, one input, one output and no
    // modules, which loads the resource Kelvan_GALLENTA_xml.
    juce::String templateName ("GALLENTA");
    if (component != nullptr)
    {
        auto* module = dynamic_cast<KCompilableComponent*> (component);
        if (module == nullptr)
            return nullptr;
        // With a component, the module supplies both the template name and the channel counts. A
        // module with 4 inputs and 2 outputs has its page's multi-channel elements expanded to 4
        // and 2.
        modules.add (module);
        inputs = module->KgetNumInputPoints();
        outputs = module->KgetNumOutputPoints();
        templateName = module->KgetModuleDefinitionName();
    }

    // The conditions run left to right and stop at the first failure: creation, loading the
    // template, then expansion, which needs the loaded elements.
    auto made = KObjectFactory::KcreateObjectAs<KExpandableControlPanelContainer> (kDevicePageObjectID, nullptr, nullptr);
    if (made == nullptr || ! made->KloadContainerXMLFromResource ("Kelvan_" + templateName + "_xml")
        || ! made->KexpandMultiChannelControlElements (inputs, outputs, 0, 0, nullptr, nullptr, -1, -1, modules))
        return nullptr;

    auto displayObject = made->KcreateControlDisplay (nullptr);
    auto* display = dynamic_cast<KControlDisplay*> (displayObject.get());
    if (display == nullptr)
        return nullptr;
    // Released only once the cast has succeeded, so a display object of another type is still
    // deleted on the return above. From here the window is to take the display.
    displayObject.release();
    made->KsetOwnerComponent (component);

    auto window = std::make_unique<KControlPanel> (this);
    auto* shown = window.get();
    deviceControlPanels[deviceID] = std::move (window);
    kshowWindow (*shown, title);
    shown->KsetDisplay (display);
    // The display takes its page's size only once it is shown at a zoom: the window is made
    // to the page's size, as the display will have it at zoom 1.
    shown->KsetPanelBounds (left, top, display->KgetContainerWidth() + kControlPanelExtraWidth,
                            display->KgetContainerHeight() + kControlPanelExtraHeight);
    // The zoom follows the bounds, so the display is laid out in a window that already has room
    // for the whole page.
    shown->KsetZoom (1.0f);
    shown->KsetOnlineMode (1, klow (deviceID), khigh (deviceID), 0);
    // The page is handed back as the last step; the caller's pointer is left untouched on each
    // failure return.
    page = std::move (made);
    return shown;
}

//==============================================================================
void KNetworkViewPanel::KpanelCloseHandler (juce::Component* panel)
{
    if (panel == nullptr)
        return;

    auto closed = std::make_unique<KClosedWindow>();
    juce::uint64 deviceID = 0;
    // The two window maps are tried in turn, and a panel in neither is ignored. Whatever shares
    // the window's ID leaves with it; a part that was never made, such as a T4's schematic, comes
    // out null.
    if (kfindKeyOf (deviceViews, panel, deviceID))
    {
        closed->window = ktakeValue (deviceViews, deviceID);
        closed->schematic = ktakeValue (deviceSchematics, deviceID);
    }
    else if (kfindKeyOf (deviceControlPanels, panel, deviceID))
    {
        closed->window = ktakeValue (deviceControlPanels, deviceID);
        closed->page = ktakeValue (controlPageContainers, deviceID);
        closed->device = ktakeValue (controlDevices, deviceID);
    }
    else
        return;

    // The close comes from the window's own title bar, which is still on the call stack: it
    // leaves the view now and is deleted once the call has returned.
    removeChildComponent (closed->window.get());
    // The maps no longer hold the ID at this point, so the same device can be opened again even
    // before the old window is deleted.
    closedWindows.Kadd (std::move (closed));
}

// The getters lend plain pointers. They are good only until the window is closed and the message
// loop has run, or the panel is destroyed.
KEditorPanel* KNetworkViewPanel::KgetDeviceView (juce::uint64 deviceID) const { return kvalueOf (deviceViews, deviceID); }
KSchematicContainer* KNetworkViewPanel::KgetDeviceSchematic (juce::uint64 deviceID) const { return kvalueOf (deviceSchematics, deviceID); }
KControlPanel* KNetworkViewPanel::KgetDeviceControlPanel (juce::uint64 deviceID) const { return kvalueOf (deviceControlPanels, deviceID); }

KExpandableControlPanelContainer* KNetworkViewPanel::KgetControlPageContainer (juce::uint64 deviceID) const
{
    return kvalueOf (controlPageContainers, deviceID);
}

KBaseObject* KNetworkViewPanel::KgetControlDevice (juce::uint64 deviceID) const { return kvalueOf (controlDevices, deviceID); }

//==============================================================================
void KNetworkViewPanel::buttonClicked (juce::Button* button)
{
    if (button == &newProjectButton)
    {
        if (networkViewDisplay == nullptr)
            return;
        // The IDs are collected into a local array that the listeners receive by reference for the
        // length of the call. An empty selection notifies nobody.
        juce::Array<juce::uint64> deviceIDs;
        networkViewDisplay->KgetSelectedDeviceIDs (deviceIDs);
        if (! deviceIDs.isEmpty())
            listeners.Kcall ([&deviceIDs] (KNetworkViewPanelListener& l) { l.KnewProjectFromDevicesRequest (deviceIDs); });
    }
    else if (button == &removeOfflineButton)
    {
        if (networkViewDisplay != nullptr)
            networkViewDisplay->KremoveAllOfflineDevices();
    }
    else if (button == &clockButton)
    {
        if (networkViewDisplay != nullptr)
            networkViewDisplay->KupdateAllDeviceClocks();
    }
    else if (button == &remoteDeviceButton)
    {
        auto* dialog = KConsoleWanDeviceDialog::KgetInstance();
        // The dialog's screen is reset before each launch, so an opening does not depend on the
        // state left by the previous one.
        KConsoleWanDeviceScreen::KresetScreen();
        KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (KConsoleWanDeviceDialog::kTitleRow), true, false,
                                      KConsoleWanDeviceDialog::kCallbackID);
    }
    else if (button == &refreshButton)
    {
        // Offline editing runs no network service to ask. The third platform's devices are
        // not asked but looked for among the advertised services.
        if (! KUtility::KgetSystemSettings().noNetworkInterface)
        {
            // Both calls only send requests; nothing is read back here, and the tiles are not
            // touched by this method.
            KCalvoriaService::KgetInstance().KsendDeviceInfoRequest();
            KGallentaService::KgetInstance().KrequestScan();
        }
    }
}
