// The editor panel's module control panels and device control panels: live pages that a
// module, a device's own module, the mic/line pre-amplifiers, the resource monitor or a
// device's control pages open inside the editor panel.

#include "app/KEditorPanel.h"

#include "app/KControlPanel.h"
#include "app/KMultiPageControlPanel.h"
#include "compiler/modules/KAWDSPModuleComponent.h"
#include "compiler/modules/KDSPModuleComponent.h"
#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "devices/KBaseDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "model/KComponentEditingAttributes.h"
#include "model/KNamedComponent.h"
#include "model/KObjectFactory.h"
#include "model/KSizableComponent.h"
#include "model/io/KConnectivityComponent.h"
#include "model/modules/KCompilableComponent.h"
#include "project/KContainerEditingAttributes.h"
#include "project/KExpandableControlPanelContainer.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/editors/KControlDisplay.h"

namespace
{
    // Object ID handed to KObjectFactory to make an empty page; the page gets its content
    // afterwards, from the template and the expansion.
    constexpr int kExpandablePageObjectID = 130021;
    constexpr int kMessageCannotLocateModule = 242;
    // The extra height of a module panel over its page: title bar, border and margin.
    constexpr double kPanelExtraHeight = 15.0 + 2.0 + 10.0;

    /** What a page is expanded to for its first module. */
    struct KModuleExpansion
    {
        // The active counts stay at -1 for a module that reports none, while a device's own module
        // sets them to 0. The page's expansion receives these values unchanged, so -1 and 0 must
        // stay distinct.
        int inputs = 0, outputs = 0, bands = 0, firstChannel = 0, activeInputs = -1, activeOutputs = -1;
        juce::StringArray inputLabels, outputLabels;
        // When false, kexpand passes null pointers instead of the label lists, so "no labels"
        // differs from "labels that are all empty".
        bool hasLabels = false;
    };

    // Copies the texts behind the pointers. A null entry becomes an empty string instead of being
    // skipped, so that label i still belongs to point i.
    juce::StringArray kcopyLabels (const juce::Array<const juce::String*>& labels)
    {
        juce::StringArray copy;
        for (auto* label : labels)
            copy.add (label != nullptr ? *label : juce::String());
        return copy;
    }

    /** The counts of a module as its page is expanded for it: its channels are the points from
        the first one that repeats per channel on, since the fixed points before them (a control
        input, a source's output) have no channel of the module's values. A device's own module
        shows all its points and no band, card or limit values. */
    KModuleExpansion kexpansionOf (KComponent& module, KConnectivityComponent* labelSource, bool deviceModule)
    {
        KModuleExpansion e;
        int firstInput = 0, firstOutput = 0;
        if (auto* points = dynamic_cast<KConnectivityComponent*> (&module))
        {
            if (! deviceModule)
            {
                // The offset is clamped to the number of points, so the subtraction below cannot
                // go negative. With 9 input points and an offset of 1 the page gets 8 input
                // channels; an offset of 12 is cut to 9 and gives 0.
                firstInput = juce::jlimit (0, points->KgetNumInputPoints(), points->KgetInputOffset());
                firstOutput = juce::jlimit (0, points->KgetNumOutputPoints(), points->KgetOutputOffset());
            }
            e.inputs = points->KgetNumInputPoints() - firstInput;
            e.outputs = points->KgetNumOutputPoints() - firstOutput;
        }
        // The labels may come from another object than the module: for a device's own module the
        // caller passes the device. They are read from the same first point as the counts, so
        // label 0 goes with channel 0.
        if (labelSource != nullptr)
        {
            juce::Array<const juce::String*> labels;
            labelSource->KgetInputPointLabels (firstInput, labels);
            e.inputLabels = kcopyLabels (labels);
            // The pointer array is reused for the outputs, so it is emptied first to keep input
            // labels out of the output list.
            labels.clearQuick();
            labelSource->KgetOutputPointLabels (firstOutput, labels);
            e.outputLabels = kcopyLabels (labels);
            e.hasLabels = true;
        }
        // A device's own module leaves here with bands and firstChannel still 0, before the class
        // checks below could narrow its counts to a card's active channels.
        if (deviceModule)
        {
            e.activeInputs = e.activeOutputs = 0;
            return e;
        }
        if (auto* dsp = dynamic_cast<KDSPModuleComponent*> (&module))
        {
            e.activeInputs = dsp->KgetNumOfActivePhysicalInputs();
            e.activeOutputs = dsp->KgetNumOfActivePhysicalOutputs();
            e.bands = dsp->KgetBandCount();
            e.firstChannel = dsp->KgetCardChannelOffset();
            // An IO module shows only the channels its card has in use.
            if (e.activeInputs > 0 && e.activeInputs < e.inputs)
                e.inputs = e.activeInputs;
            // Same rule as for the inputs: with 8 output channels and 4 active the page shows 4.
            // An active count of 0, or one not below the channel count, leaves the 8 in place.
            if (e.activeOutputs > 0 && e.activeOutputs < e.outputs)
                e.outputs = e.activeOutputs;
        }
        else if (auto* aw = dynamic_cast<KAWDSPModuleComponent*> (&module))
        {
            // The module's own channel count replaces the count of input points, while outputs
            // keeps the value from the points. The labels are dropped, since they were read per
            // point and need not match these channels.
            e.inputs = aw->KgetNumChannels();
            e.hasLabels = false;
            e.inputLabels.clear();
            e.outputLabels.clear();
        }
        return e;
    }

    // Modules that are not compilable components, and null entries, are left out of the list given
    // to the page, so it can be shorter than the one passed in. The result is the page's own
    // success flag.
    bool kexpand (KExpandableControlPanelContainer& page, const KModuleExpansion& e, const juce::Array<KComponent*>& modules)
    {
        juce::Array<KCompilableComponent*> compilables;
        for (auto* module : modules)
            if (auto* compilable = dynamic_cast<KCompilableComponent*> (module))
                compilables.add (compilable);
        return page.KexpandMultiChannelControlElements (e.inputs, e.outputs, e.bands, e.firstChannel,
                                                        e.hasLabels ? &e.inputLabels : nullptr,
                                                        e.hasLabels ? &e.outputLabels : nullptr,
                                                        e.activeInputs, e.activeOutputs, compilables);
    }

    // A null module, or one that is not a compilable component, gives an empty name, since the
    // cast then yields null.
    juce::String kdefinitionName (KComponent* module)
    {
        auto* compilable = dynamic_cast<KCompilableComponent*> (module);
        return compilable != nullptr ? compilable->KgetModuleDefinitionName() : juce::String();
    }

    juce::String kname (KBaseObject* object)
    {
        auto* named = dynamic_cast<KNamedComponent*> (object);
        return named != nullptr ? named->KgetName() : juce::String();
    }

    // Overload for a page's bound container, which reaches the name by a cast from the container
    // type. Null or unnamed containers give an empty string, so a page list keeps one name per
    // page.
    juce::String kname (KBaseContainer* container)
    {
        auto* named = dynamic_cast<KNamedComponent*> (container);
        return named != nullptr ? named->KgetName() : juce::String();
    }

    // A null log text skips the log entry; the user still gets the message box.
    void kreportMissingModule (const char* log)
    {
        if (log != nullptr)
            KUtility::KwriteLog (K_LOG_ERROR, log);
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageCannotLocateModule));
    }
}

//==============================================================================
juce::Point<int> KEditorPanel::kinView (juce::Point<int> position) const
{
    // Adds the scroll offset: with the view scrolled to (200, 100), the position (30, 30) becomes
    // (230, 130) in the content. Without a scroll window the position is returned unchanged.
    auto* scroll = KgetScrollWindow();
    return scroll != nullptr ? position + scroll->getViewPosition() : position;
}

juce::Point<int> KEditorPanel::kchildPosition (KBaseObject* object) const
{
    // Gives a position relative to the visible area, 30 pixels right of and below the object's
    // corner. An object at x 500 with the view at 200 gives 330; kinView adds the 200 back later,
    // which makes 530 at zoom 1. A null object or one without a position falls through to the
    // fixed point.
    if (auto* sizable = dynamic_cast<KSizableComponent*> (object))
    {
        const auto visible = KgetScrollWindow() != nullptr ? KgetScrollWindow()->getViewArea() : juce::Rectangle<int>();
        return { sizable->KgetX() - visible.getX() + 30, sizable->KgetY() - visible.getY() + 30 };
    }
    return { 10, 10 };
}

// The outputs are cleared first, so a null device gives zeros and not the caller's old values. The
// 64-bit key is split into halves: 0x0000000500000007 gives low 7 and high 5.
void KEditorPanel::kgetDeviceControlIdentity (KBaseDevice* device, juce::uint32& low, juce::uint32& high, int& type)
{
    low = high = 0;
    type = 0;
    if (device == nullptr)
        return;
    type = (int) device->KgetDSPDeviceType();
    const auto key = device->KgetMappedControlKey();
    low = (juce::uint32) (key & 0xffffffffu);
    high = (juce::uint32) (key >> 32);
}

void KEditorPanel::kgetModulePanelOnlineValues (juce::uint16 componentID, juce::uint32& low, juce::uint32& high, int& type) const
{
    // Plain modules also have an entry here, but with a null device; they take this panel's own
    // device identity below. A module made for a device is addressed by that device's mapped ID,
    // with type 0.
    const auto found = moduleDevices.find (componentID);
    if (found != moduleDevices.end() && found->second != nullptr)
    {
        const auto id = found->second->KgetMappedDeviceID();
        low = (juce::uint32) (id & 0xffffffffu);
        high = (juce::uint32) (id >> 32);
        type = 0;
        return;
    }
    low = KgetDeviceIDLow();
    high = KgetDeviceIDHigh();
    type = KgetDeviceType();
}

//==============================================================================
KControlPanel* KEditorPanel::KcreateModuleControlPanel (juce::uint16 componentID, int left, int top, const juce::String& templateName,
                                                        const juce::Array<KComponent*>& modules)
{
    // The layout is remembered for a single module; a panel made for several modules opens at its
    // page size each time it is made.
    return kmakeModuleControlPanel (componentID, left, top, templateName, modules, nullptr, modules.size() == 1);
}

KControlPanel* KEditorPanel::KcreateDeviceModuleControlPanel (juce::uint16 componentID, int left, int top,
                                                              const juce::String& templateName,
                                                              const juce::Array<KComponent*>& modules, KBaseDevice* device)
{
    return kmakeModuleControlPanel (componentID, left, top, templateName, modules, device, modules.size() == 1);
}

KControlPanel* KEditorPanel::kmakeModuleControlPanel (juce::uint16 componentID, int left, int top, const juce::String& templateName,
                                                      const juce::Array<KComponent*>& modules, KBaseDevice* device,
                                                      bool remembersLayout)
{
    // These checks come before the tables are touched, so a refused request leaves an existing
    // page of the ID as it was.
    if (KgetEditor() == nullptr || modules.isEmpty() || modules.getFirst() == nullptr)
        return nullptr;
    auto* module = modules.getFirst();

    const double zoom = KgetZoom();
    const int titleHeight = KgetTitleBarHeight();
    // The title bar is not scaled, so its height is taken off before zooming and added back
    // afterwards. With zoom 2, a title height of 15 and top 65 this gives (65 - 15) * 2 + 15 =
    // 115, before the scroll offset is added.
    const auto zoomed = kinView ({ (int) (left * zoom), (int) ((top - titleHeight) * zoom) + titleHeight });
    const int zoomedLeft = zoomed.x;
    const int zoomedTop = zoomed.y;

    KConnectivityComponent* labelSource = dynamic_cast<KConnectivityComponent*> (module);
    if (device != nullptr)
        labelSource = dynamic_cast<KConnectivityComponent*> (static_cast<KBaseContainer*> (device));
    const auto expansion = kexpansionOf (*module, labelSource, device != nullptr);

    auto made = KObjectFactory::KcreateObjectAs<KExpandableControlPanelContainer> (kExpandablePageObjectID, nullptr, nullptr);
    if (made == nullptr)
        return nullptr;
    // The raw pointer stays valid after the move below, which hands the same object to the table.
    // That assignment deletes a page already held under the ID, so no panel may still be showing
    // one: the openers come here when the ID has no panel, and the mic/line request removes its
    // panel first.
    auto* page = made.get();
    // A page that fails stays in the table until the panel of the ID is removed.
    modulePages[componentID] = std::move (made);
    // Stored for plain modules too, as null. kgetModulePanelOnlineValues reads this entry further
    // down, so it must be set before the panel goes online.
    moduleDevices[componentID] = device;

    // The page is expanded before its display is made, so the display is built for the final set
    // of controls. If loading fails, the expansion is not tried.
    if (! page->KloadContainerXMLFromResource ("Kelvan_" + templateName + "_xml") || ! kexpand (*page, expansion, modules))
        return nullptr;

    auto displayObject = page->KcreateControlDisplay (KgetEditor());
    auto* display = dynamic_cast<KControlDisplay*> (displayObject.get());
    if (display == nullptr)
        return nullptr;
    // Released once the cast has succeeded; until then a failure deletes the object. From here to
    // KsetDisplay no smart pointer holds the display, so an early return added in between would
    // leak it.
    displayObject.release();

    page->KsetOwnerComponent (module);

    auto* compilable = dynamic_cast<KCompilableComponent*> (module);
    KComponentEditingAttributes* attributes = nullptr;
    if (remembersLayout && compilable != nullptr)
    {
        // Asked before KgetEditingAttributes, so that the defaults below are written the first
        // time only. Otherwise each new panel would overwrite the position, size and scale kept
        // from earlier use.
        const bool hadAttributes = compilable->KgetEditingAttributesObject() != nullptr;
        attributes = compilable->KgetEditingAttributes();
        if (attributes != nullptr && ! hadAttributes)
        {
            attributes->KsetScale (1.0);
            attributes->KsetPosition (zoomedLeft, zoomedTop);
            // A page of 300 by 200 gives a panel of 304 by 227.
            attributes->KsetSize ((int) (page->KgetContainerWidth() + 4.0), (int) (page->KgetContainerHeight() + kPanelExtraHeight));
        }
    }

    display->KaddPageChangeListener (this);

    auto panel = std::make_unique<KControlPanel> (this);
    auto* shown = panel.get();
    // The table owns the panel from here on; the code below works through the raw pointer. The
    // content holder merely shows it as a child component and does not delete it.
    moduleControlPanels[componentID] = std::move (panel);
    if (auto* holder = KgetContentHolder())
        holder->addAndMakeVisible (*shown);
    shown->KsetDisplay (display);

    if (attributes != nullptr)
    {
        // Kept attributes win over the requested position, so left and top matter only the first
        // time a module is opened. The attributes are attached after their values have been
        // applied.
        shown->KsetPanelBounds (attributes->KgetX(), attributes->KgetY(), attributes->KgetWidth(), attributes->KgetHeight());
        shown->KsetZoom ((float) attributes->KgetScale());
        shown->KsetEditingAttributes (attributes);
    }
    else
    {
        // Reached when the layout is not remembered, or when the module is not a compilable
        // component or gives no attributes. Nothing is attached here, so the next panel made
        // starts from the page size again.
        shown->KsetPanelBounds (zoomedLeft, zoomedTop, page->KgetContainerWidth() + 4, page->KgetContainerHeight() + 17);
        shown->KsetZoom (1.0f);
    }

    shown->KaddPanelListener (this);
    juce::uint32 low = 0, high = 0;
    int type = 0;
    kgetModulePanelOnlineValues (componentID, low, high, type);
    // Uses the device entry stored above: a device's own module goes online on that device, other
    // modules on this panel's.
    shown->KsetOnlineMode (KgetOnline(), low, high, type);
    shown->KrefreshThirdPartyControls();
    // The page opens with the marks of the preset the project is on.
    auto* project = KgetEditor()->KgetProjectContainer();
    // An online state of 1 picks the last online preset, any other value the last offline one.
    // Without a project or a preset container the page opens without preset marks.
    if (auto* presets = project != nullptr ? project->KgetProjectPresetContainer() : nullptr)
        shown->KmarkPresetMembers (KgetOnline() == 1 ? presets->KgetLastOnlinePreset() : presets->KgetLastOfflinePreset());
    shown->KmarkThirdPartyControlMembers();
    return shown;
}

//==============================================================================
bool KEditorPanel::KremoveModuleControlPanel (juce::uint16 componentID)
{
    const auto panel = moduleControlPanels.find (componentID);
    const auto page = modulePages.find (componentID);
    if (panel == moduleControlPanels.end() || page == modulePages.end())
        return false;

    // Ownership moves to locals before the entries are erased, so the tables no longer list the ID
    // while the panel is taken down, and a lookup made during its destruction finds nothing.
    auto removed = std::move (panel->second);
    auto removedPage = std::move (page->second);
    moduleControlPanels.erase (panel);
    modulePages.erase (page);
    moduleDevices.erase (componentID);
    // The panel's direct parent is the content holder, not this panel. So isParentOf checks the
    // whole chain, and the removal goes through the parent found.
    if (isParentOf (removed.get()) && removed->getParentComponent() != nullptr)
        removed->getParentComponent()->removeChildComponent (removed.get());
    // The panel's display shows the page: the panel goes first.
    removed.reset();
    removedPage.reset();
    return true;
}

void KEditorPanel::KisModuleControlPanelShown (juce::uint16 componentID, bool& shown) const
{
    auto* panel = KgetModuleControlPanel (componentID);
    // An entry in the table is not enough, since a closed panel stays there hidden. It must also
    // lie inside this panel and be shown along the whole chain.
    shown = panel != nullptr && modulePages.count (componentID) != 0 && isParentOf (panel) && panel->KisShownInChain();
}

KControlPanel* KEditorPanel::KgetModuleControlPanel (juce::uint16 componentID) const
{
    // Uses find and not operator[], which would insert an empty entry for an unknown ID and is not
    // available in a const method.
    const auto found = moduleControlPanels.find (componentID);
    return found != moduleControlPanels.end() ? found->second.get() : nullptr;
}

KExpandableControlPanelContainer* KEditorPanel::KgetModulePage (juce::uint16 componentID) const
{
    const auto found = modulePages.find (componentID);
    return found != modulePages.end() ? found->second.get() : nullptr;
}

//==============================================================================
void KEditorPanel::kopenModuleControlPanel (juce::uint16 componentID, KComponent* positionOf, const juce::String& title,
                                            const std::function<KControlPanel*(int, int)>& make)
{
    // The position is used only when a panel has to be made; an existing panel is shown again
    // where it is. The callback is run within this call, so callers may capture their locals by
    // reference.
    const auto position = kchildPosition (positionOf);
    KControlPanel* panel = KgetModuleControlPanel (componentID);
    if (panel == nullptr)
        panel = make (position.x, position.y);
    if (panel == nullptr)
        return (void) KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageCannotLocateModule));

    panel->KsetTitle (title);
    panel->KshowPanel();
    ++openChildCount;
}

namespace
{
    /** Re-expands an existing module panel's page for the module's current counts. */
    void kreexpand (KControlPanel& panel, const KModuleExpansion& expansion, const juce::Array<KComponent*>& modules)
    {
        // The page is reached through the panel's display rather than the page table. If the panel
        // has no display, or shows something other than an expandable page, nothing is changed.
        auto* display = panel.KgetDisplay();
        auto* page = display != nullptr ? dynamic_cast<KExpandableControlPanelContainer*> (display->KgetBoundContainer()) : nullptr;
        if (page == nullptr)
            return;
        kexpand (*page, expansion, modules);
        panel.KupdateArea();
        // The zoom value does not change; it is set again so that the scale is applied after the
        // controls were re-expanded and the area updated.
        panel.KsetZoom ((float) panel.KgetZoom());
    }
}

void KEditorPanel::keditModuleRequest (juce::uint16 componentID, KComponent* module, const char* missingLog)
{
    if (module == nullptr)
        return kreportMissingModule (missingLog);
    // An existing panel is brought up to the module's current channels first.
    // kopenModuleControlPanel then finds the same panel and does not call the lambda, so the page
    // is not loaded again.
    if (auto* existing = KgetModuleControlPanel (componentID))
        kreexpand (*existing, kexpansionOf (*module, dynamic_cast<KConnectivityComponent*> (module), false), { module });
    kopenModuleControlPanel (componentID, module, kname (module), [&] (int left, int top)
    {
        // The module's definition name selects the template: kmakeModuleControlPanel puts
        // "Kelvan_" before it and "_xml" after it.
        return KcreateModuleControlPanel (componentID, left, top, kdefinitionName (module), { module });
    });
}

// This request and the two after it differ only in their log text. What sets the kinds of module
// apart is decided in kexpansionOf, from the module's class.
void KEditorPanel::KeditDSPParameterRequest (juce::uint16 componentID, KComponent* module)
{
    keditModuleRequest (componentID, module, "KEditorPanel::KeditDSPParameterRequest: Cannot edit DSP component.");
}

void KEditorPanel::KeditAWDSPParameterRequest (juce::uint16 componentID, KComponent* module)
{
    keditModuleRequest (componentID, module, "KEditorPanel::KeditAWDSPParameterRequest: Cannot edit DSP component.");
}

void KEditorPanel::KeditCTLParameterRequest (juce::uint16 componentID, KComponent* module)
{
    keditModuleRequest (componentID, module, "KEditorPanel::KeditCTLParameterRequest: Cannot edit CTL component.");
}

// The second and third components are ignored. Counts, template and owner come from the first
// module, while labels, position and title come from the device.
void KEditorPanel::KeditSimpleDSPDeviceParameterRequest (juce::uint16 componentID, KBaseObject* deviceObject, KComponent* module,
                                                         KComponent*, KComponent*)
{
    auto* device = dynamic_cast<KBaseDevice*> (deviceObject);
    if (module == nullptr)
        return kreportMissingModule ("KEditorPanel::KeditSimpleDSPDeviceParameterRequest: Cannot edit DSP component.");
    auto* labelSource = device != nullptr ? dynamic_cast<KConnectivityComponent*> (static_cast<KBaseContainer*> (device)) : nullptr;
    if (auto* existing = KgetModuleControlPanel (componentID))
        kreexpand (*existing, kexpansionOf (*module, labelSource, true), { module });
    kopenModuleControlPanel (componentID, dynamic_cast<KComponent*> (deviceObject), kname (deviceObject), [&] (int left, int top)
    {
        return KcreateDeviceModuleControlPanel (componentID, left, top, kdefinitionName (module), { module }, device);
    });
}

void KEditorPanel::KeditDSPMicPreParameterRequest (juce::uint16 componentID, const juce::String& templateName, KComponent* card,
                                                   int, int)
{
    if (card == nullptr)
        return kreportMissingModule ("KEditorPanel::KeditDSPMicPreParameterRequest: Cannot edit DSP component.");
    // The pre-amplifier page always shows the card's current channels: it is made anew.
    KremoveModuleControlPanel (componentID);
    // The name is used as title only for a physical IO card; other components get the fixed title
    // and no linked modules.
    auto* physicalCard = dynamic_cast<KDSPPhysicalIOCardComponent*> (card);
    const auto title = physicalCard != nullptr ? kname (card) : juce::String ("Mic/Line Pre Control Panel");
    // A card's settings are kept by the processor's hardware, system and CPU components: the
    // page's controls find theirs among them by module name, on the card's channels.
    juce::Array<KComponent*> modules { card };
    // The card must stay first in the list: kmakeModuleControlPanel takes the counts, labels and
    // owner from the first entry. The linked components only widen the set of modules the page is
    // expanded for.
    if (physicalCard != nullptr)
        modules.addArray (physicalCard->KgetLinkedComponents());
    // Goes to kmakeModuleControlPanel directly, because KcreateModuleControlPanel would remember
    // the layout for a card without linked components, where the list holds one module.
    kopenModuleControlPanel (componentID, card, title, [&] (int left, int top)
    {
        // Never remembers its layout: it opens at its page size and scale 1.0.
        return kmakeModuleControlPanel (componentID, left, top, templateName, modules, nullptr, false);
    });
}

void KEditorPanel::KeditDeviceResourceRequest (juce::uint16 componentID, KBaseObject* object)
{
    auto* module = dynamic_cast<KComponent*> (object);
    if (module == nullptr)
        return kreportMissingModule (nullptr);

    // A module with points of its own expands the per-channel resource page; else the load meter.
    auto* points = dynamic_cast<KConnectivityComponent*> (module);
    const bool expandable = points != nullptr && points->KgetNumInputPoints() > 0;
    const juce::String templateName = expandable ? "PembraDeviceResource" : "DeviceResource";
    const auto visible = KgetScrollWindow() != nullptr ? KgetScrollWindow()->getViewArea() : juce::Rectangle<int>();

    KControlPanel* panel = KgetModuleControlPanel (componentID);
    // Subtracting the view's origin cancels the scroll offset that kinView adds later. With the
    // view at x 200, 30 - 200 = -170 is passed and becomes 30 again, so at zoom 1 the panel lies
    // at (30, 30) of the content however far it is scrolled.
    if (panel == nullptr)
        panel = KcreateModuleControlPanel (componentID, 30 - visible.getX(), 30 - visible.getY(), templateName, { module });
    if (panel == nullptr)
        return (void) KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageCannotLocateModule));
    panel->KsetTitle ("Device Resource");
    panel->KshowPanel();
    ++openChildCount;
}

//==============================================================================
void KEditorPanel::KeditDeviceControlContainerRequest (juce::uint16 componentID, KBaseObject* object)
{
    auto* device = dynamic_cast<KBaseDevice*> (object);
    if (device == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KEditorPanel::KeditDeviceControlContainerRequest: Cannot edit Device component.");
        return;
    }
    const auto position = kchildPosition (object);
    KMultiPageControlPanel* panel = KgetDeviceControlPanel (componentID);
    if (panel == nullptr)
        panel = KcreateDeviceControlPanel (componentID, position.x, position.y, device);
    // Unlike the module requests, a device without control pages ends here without a message box,
    // and the open count stays as it was.
    if (panel == nullptr)
        return;
    panel->KsetTitle (kname (object));
    panel->KshowPanel();
    ++openChildCount;
}

KMultiPageControlPanel* KEditorPanel::KcreateDeviceControlPanel (juce::uint16 componentID, int left, int top, KBaseDevice* device)
{
    if (KgetEditor() == nullptr || device == nullptr)
        return nullptr;
    int value = 0;
    juce::OwnedArray<KBaseObject> made;
    // On failure the owned array deletes whatever the device had already put into it.
    if (! device->KcreateObjectControlPanel (KgetEditor(), value, made))
        return nullptr;

    std::vector<std::unique_ptr<KControlDisplay>> displays;
    juce::StringArray names;
    // Takes the objects out from the front, so pages keep the device's order and names[i] belongs
    // to displays[i]. removeAndReturn gives up ownership without deleting, so each object must go
    // into displays or be deleted here.
    while (! made.isEmpty())
    {
        auto* object = made.removeAndReturn (0);
        if (auto* display = dynamic_cast<KControlDisplay*> (object))
        {
            // A page is named as its container is.
            names.add (kname (display->KgetBoundContainer()));
            displays.emplace_back (display);
        }
        else
            delete object;
    }
    if (displays.empty())
        return nullptr;

    const double zoom = KgetZoom();
    const int titleHeight = KgetTitleBarHeight();
    // As for modules, asked before the attributes are fetched, so a layout kept from earlier use
    // is not overwritten with defaults.
    const bool hadAttributes = device->KgetEditingAttributesIfAny() != nullptr;
    auto* attributes = device->KgetEditingAttributes();
    if (attributes != nullptr && ! hadAttributes)
    {
        // The first page sets the default size for the whole panel. Without a bound container 400
        // by 400 is used, which gives a panel of 404 by 427.
        auto* firstPage = displays.front()->KgetBoundContainer();
        const int width = firstPage != nullptr ? firstPage->KgetContainerWidth() : 400;
        const int height = firstPage != nullptr ? firstPage->KgetContainerHeight() : 400;
        const auto zoomed = kinView ({ (int) (left * zoom), (int) ((top - titleHeight) * zoom) + titleHeight });
        attributes->KsetPosition (zoomed.x, zoomed.y);
        attributes->KsetScale (1.0);
        attributes->KsetSize ((int) (width + 4.0), (int) (height + kPanelExtraHeight));
    }

    // The device's control identity goes to its panel only: this panel keeps its own, so its
    // other children and its own re-targeting still address its device.
    juce::uint32 low = 0, high = 0;
    int type = 0;
    kgetDeviceControlIdentity (device, low, high, type);
    const auto permanentID = device->KgetDeviceComponentID();

    auto panel = std::make_unique<KMultiPageControlPanel> (this);
    auto* shown = panel.get();
    // The displays are moved into the panel here and the local list is spent, so anything read
    // from the first page has to come before this line.
    shown->KsetPages (KgetEditor(), std::move (displays), names);
    deviceControlPanels[componentID] = std::move (panel);
    deviceControlDevices[componentID] = device;
    if (auto* holder = KgetContentHolder())
        holder->addAndMakeVisible (*shown);

    // Without attributes the panel keeps the bounds and zoom it was made with; there is no
    // fallback to the page size here.
    if (attributes != nullptr)
    {
        shown->KsetPanelBounds (attributes->KgetX(), attributes->KgetY(), attributes->KgetWidth(), attributes->KgetHeight());
        shown->KsetZoom ((float) attributes->KgetScale());
        shown->KsetEditingAttributes (attributes);
    }
    shown->KaddPanelListener (this);
    shown->KsetControlsDevicePermanentID (permanentID);
    shown->KsetOnlineMode (KgetOnline(), low, high, type);
    shown->KrefreshThirdPartyControls();
    return shown;
}

bool KEditorPanel::KremoveDeviceControlPanel (juce::uint16 componentID)
{
    // Both tables must know the ID, as KcreateDeviceControlPanel fills them together. The device
    // itself is not owned and is not deleted.
    const auto panel = deviceControlPanels.find (componentID);
    if (panel == deviceControlPanels.end() || deviceControlDevices.count (componentID) == 0)
        return false;
    // The local keeps the panel alive while it is erased from the table and taken from its parent;
    // it is deleted on return. There is no separate page to delete, since the panel was given its
    // displays when it was made.
    auto removed = std::move (panel->second);
    deviceControlPanels.erase (panel);
    deviceControlDevices.erase (componentID);
    if (isParentOf (removed.get()) && removed->getParentComponent() != nullptr)
        removed->getParentComponent()->removeChildComponent (removed.get());
    return true;
}

KMultiPageControlPanel* KEditorPanel::KgetDeviceControlPanel (juce::uint16 componentID) const
{
    const auto found = deviceControlPanels.find (componentID);
    return found != deviceControlPanels.end() ? found->second.get() : nullptr;
}
