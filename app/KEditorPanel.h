#pragma once

#include "app/KBaseTitleBarPanel.h"
#include "ui/editors/KControlPanelPageChangeListener.h"
#include "ui/editors/KEditorListener.h"

#include <functional>
#include <map>
#include <memory>

class KBaseContainer;
class KBaseDevice;
class KBaseEditor;
class KControlPanel;
class KExpandableControlPanelContainer;
class KMultiPageControlPanel;

/** A workspace panel that shows one editor and manages the panels the user opens from it: a
    container opened in the editor gets a child editor panel inside this one, kept under the
    object's ID so that a second request shows it again. Online mode, preset marks, the active
    panel and zoom pass down the tree of panels; a child's close only hides it, a removal of
    the object deletes it. Message thread only. */
class KEditorPanel : public KBaseTitleBarPanel,
                     public KPanelListener,
                     public KEditorListener,
                     public KControlPanelPageChangeListener
{
public:
    /** Title-bar style 0. */
    explicit KEditorPanel (KBaseTitleBarPanel* owner);
    KEditorPanel (KBaseTitleBarPanel* owner, int style);
    /** Leaves the editor, deletes the child panels, and the editor when the panel owns it. */
    ~KEditorPanel() override;

    // --- panel operations replaced ---

    void KtitleButtonActionHandler (int buttonID) override;
    void KshowPanel() override;
    void KhidePanel() override;
    /** The base's highlight and bring to front; a panel that becomes active while shown gives
        the side panels its editor's selection and palette, as the panel the user works in. */
    void KsetActive (bool isActive) override;
    void KsetActivePanel (KBaseTitleBarPanel* panel) override;
    void KmarkPresetMembers (juce::uint16 presetNumber) override;
    void KmarkThirdPartyControlMembers() override;
    void KsetOnlineMode (int online, juce::uint32 deviceIDLow, juce::uint32 deviceIDHigh, int deviceType) override;
    void KrefreshThirdPartyControls() override;
    /** Marks the shown container modified, and its owner when that was news. */
    void KlayoutChanged() override;
    /** Scales the editor and its holder, then keeps the zoom as any panel does. */
    void KsetZoom (float scale) override;

    /** Shows the editor (building its views) and listens to it; a different editor takes the
        place of the current one, which is left, not deleted. Null is ignored. */
    virtual void KsetEditor (KBaseEditor* newEditor);

    KBaseEditor* KgetEditor() const noexcept { return editor; }
    /** Whether the destructor deletes the editor (true from the start). */
    void KsetOwnsEditor (bool owns) noexcept { ownsEditor = owns; }

    /** Makes the panel of the container under the key, placed at (left, top) of the visible
        area, from the editors the container makes; null when it makes none or of a kind that
        has no panel here. */
    KBaseTitleBarPanel* KcreateChildEditorPanel (juce::uint32 key, int left, int top, KBaseContainer* container);

    /** The child editor panel under the key, or null. */
    KBaseTitleBarPanel* KgetChildEditorPanel (juce::uint32 key) const;
    KBaseContainer* KgetChildContainer (juce::uint32 key) const;
    int KgetNumChildEditorPanels() const noexcept { return (int) childEditorPanels.size(); }

    /** Removes the child editor panels of the ID and of ID + 0x10000, without log. */
    void KcloseChildEditorPanels (juce::uint16 componentID);

    void KtileChildPanels();
    void KuntileChildPanels();
    bool KisAnyChildMaximised() const;
    int KgetOpenChildCount() const noexcept { return openChildCount; }
    void KsetTileMode (bool mode) noexcept { tileMode = mode; }
    bool KisTileMode() const noexcept { return tileMode; }

    /** Subscribes what the child panels show while they are shown in the chain. */
    void KupdateChildSubscriptions();
    /** Gives the editor the scale of the editing attributes. */
    void KapplyEditorScale();

    // --- children ---

    void KpanelSaveRequest (juce::Component*) override {}
    /** Hides the child (it stays in its table) and lowers the open count. When the side
        panels served the closed child, the panel now in front takes them: the front-most
        child editor panel still shown, else this panel's editor. */
    void KpanelCloseHandler (juce::Component* panel) override;
    void KpanelActivationRequest (juce::Component* panel) override;
    void KpanelPresetNotification (juce::uint16 presetNumber) override;

    // --- editor requests ---

    /** Opens (or shows again) the panel of the container under (index << 16) | componentID. */
    void KeditContainerRequest (juce::uint16 componentID, int index, KBaseObject* container, int flag) override;
    void KcloseContainerEditorRequest (juce::uint16 componentID, KBaseObject* container) override;
    /** The live page of a module, made from its compiled-in template (or shown again,
        re-expanded to the module's current channels); a null module or a page that cannot be
        made is logged and reported to the user. */
    void KeditDSPParameterRequest (juce::uint16 componentID, KComponent* module) override;
    void KeditAWDSPParameterRequest (juce::uint16 componentID, KComponent* module) override;
    void KeditCTLParameterRequest (juce::uint16 componentID, KComponent* module) override;
    /** The page of a device's simple module (the first part), titled by the device's name. */
    void KeditSimpleDSPDeviceParameterRequest (juce::uint16 componentID, KBaseObject* device, KComponent* first,
                                               KComponent* second, KComponent* third) override;
    /** The mic/line pre page named by the text, for the card; always at its page size. */
    void KeditDSPMicPreParameterRequest (juce::uint16 componentID, const juce::String& templateName, KComponent* card,
                                         int slot, int channels) override;
    /** The device's resource monitor; an existing one is shown again unchanged. */
    void KeditDeviceResourceRequest (juce::uint16 componentID, KBaseObject* module) override;
    void KcloseParameterEditorRequest (juce::uint16 componentID) override { KcloseModuleControlPanel (componentID); }
    void KisParameterEditorOpen (juce::uint16 componentID, bool& open) override { KisModuleControlPanelShown (componentID, open); }
    /** The device's control pages in one multi-page panel (made once per ID). */
    void KeditDeviceControlContainerRequest (juce::uint16 componentID, KBaseObject* device) override;
    void KcloseDeviceEditorRequest (juce::uint16 componentID, KBaseObject*) override { KcloseDeviceControlPanel (componentID); }

    // --- module and device control panels ---

    /** Makes the module panel under the ID from the template, expanded for the modules (the
        first one's counts and labels); null without editor or module, or when the template
        cannot be loaded or expanded or the page has no display. */
    KControlPanel* KcreateModuleControlPanel (juce::uint16 componentID, int left, int top, const juce::String& templateName,
                                              const juce::Array<KComponent*>& modules);
    /** As above for a device's own module: all its points, online on the device's mapped ID. */
    KControlPanel* KcreateDeviceModuleControlPanel (juce::uint16 componentID, int left, int top, const juce::String& templateName,
                                                    const juce::Array<KComponent*>& modules, KBaseDevice* device);
    /** Deletes the panel and page of the ID; false when there is none. */
    bool KremoveModuleControlPanel (juce::uint16 componentID);
    void KcloseModuleControlPanel (juce::uint16 componentID) { KremoveModuleControlPanel (componentID); }
    void KisModuleControlPanelShown (juce::uint16 componentID, bool& shown) const;
    KControlPanel* KgetModuleControlPanel (juce::uint16 componentID) const;
    KExpandableControlPanelContainer* KgetModulePage (juce::uint16 componentID) const;
    int KgetNumModuleControlPanels() const noexcept { return (int) moduleControlPanels.size(); }

    /** The device's pages in a new multi-page panel; null when the device makes none. The
        device's control identity goes to the new panel only. */
    KMultiPageControlPanel* KcreateDeviceControlPanel (juce::uint16 componentID, int left, int top, KBaseDevice* device);
    void KcloseDeviceControlPanel (juce::uint16 componentID) { KremoveDeviceControlPanel (componentID); }
    /** Deletes the device's panel; false when there is none. */
    bool KremoveDeviceControlPanel (juce::uint16 componentID);
    KMultiPageControlPanel* KgetDeviceControlPanel (juce::uint16 componentID) const;

    /** Deletes the child editor panels of the ID (and ID + 0x10000); logs when none was open. */
    void KeditComponentRemoveRequest (juce::uint16 componentID) override;
    void KeditorResized (int width, int height) override;
    /** Scrolls the view by 20 pixels towards an edge the drag came within 20 pixels of. */
    void KeditorDragOver (int left, int top) override;

    void resized() override;

    // --- page buttons of the module pages ---

    /** "Kelvan_MicPrePanel" on a processor's schematic opens its mic/line pre panel. */
    void KpageChangeRequestHandler (const juce::String& pageName) override;
    void KpageLogoutRequestHandler() override {}
    void KpanelLogoutRequestHandler() override {}

protected:
    /** Takes the editor as the shown one without building its view again: a different editor
        replaces the current one (left, not deleted), and the editor goes into the holder. */
    void kbindEditor (KBaseEditor* newEditor);
    /** Leaves the shown editor (not deleted); the panel then shows none. */
    void kdetachEditor();

private:
    /** Gives a shown control page's controls their subscriptions with the units as the panel
        wants them (shown and online), and takes them back otherwise; other editors have none. */
    void ksetEditorSubscription (bool shown, bool online);
    /** The child panel drawn in front of the others still shown, when it is an editor panel
        with an editor; null otherwise. */
    KEditorPanel* kgetFrontChildEditorPanel() const;
    /** Removes and deletes the child editor panel of the key; false when there is none. */
    bool kremoveChildEditorPanel (juce::uint32 key);
    /** The online values a child panel of the container takes; withDSPType gives a control
        schematic the type of the project's DSP device instead of 0. */
    void kgetChildOnlineValues (KBaseContainer* container, bool withDSPType, bool ownWhenUnknown,
                                juce::uint32& low, juce::uint32& high, int& type) const;
    void ksizeContent (float scale);
    /** The holder's size for content of the size: at least what the scroll window shows. */
    juce::Point<int> kcoverView (juce::Point<int> content) const;
    /** The panel of every table: child editor, module control and device control panels. */
    template <typename Callback>
    void kforEachChildPanel (Callback&& callback);
    KControlPanel* kmakeModuleControlPanel (juce::uint16 componentID, int left, int top, const juce::String& templateName,
                                            const juce::Array<KComponent*>& modules, KBaseDevice* device, bool remembersLayout);
    /** Shows the module panel: the existing one re-expanded, or a new one; the box otherwise. */
    void kopenModuleControlPanel (juce::uint16 componentID, KComponent* positionOf, const juce::String& title,
                                  const std::function<KControlPanel*(int left, int top)>& make);
    /** A module's request: the box for a null module, else its panel shown. */
    void keditModuleRequest (juce::uint16 componentID, KComponent* module, const char* missingLog);
    juce::Point<int> kchildPosition (KBaseObject* object) const;
    /** A position given relative to the content in view as one in the content: the child
        panels lie in the scrolled content. */
    juce::Point<int> kinView (juce::Point<int> position) const;
    /** The online values of a module or device control panel. */
    void kgetModulePanelOnlineValues (juce::uint16 componentID, juce::uint32& low, juce::uint32& high, int& type) const;
    static void kgetDeviceControlIdentity (KBaseDevice* device, juce::uint32& low, juce::uint32& high, int& type);

    KBaseEditor* editor = nullptr;
    // Whether the user may change the editor's content at all; offline it is editable only then.
    bool editPermission = true;
    bool ownsEditor = true;
    int openChildCount = 0;
    bool tileMode = false;
    std::map<juce::uint32, std::unique_ptr<KBaseTitleBarPanel>> childEditorPanels;
    std::map<juce::uint32, KBaseContainer*> childContainers;
    std::map<juce::uint16, std::unique_ptr<KControlPanel>> moduleControlPanels;
    std::map<juce::uint16, std::unique_ptr<KExpandableControlPanelContainer>> modulePages;
    std::map<juce::uint16, KBaseDevice*> moduleDevices;
    std::map<juce::uint16, std::unique_ptr<KMultiPageControlPanel>> deviceControlPanels;
    std::map<juce::uint16, KBaseDevice*> deviceControlDevices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KEditorPanel)
};
