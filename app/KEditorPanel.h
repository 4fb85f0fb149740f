#pragma once

#include "app/KBaseTitleBarPanel.h"
#include "ui/editors/KEditorListener.h"

#include <map>
#include <memory>

class KBaseContainer;
class KBaseEditor;

/** A workspace panel that shows one editor and manages the panels the user opens from it: a
    container opened in the editor gets a child editor panel inside this one, kept under the
    object's ID so that a second request shows it again. Online mode, preset marks, the active
    panel and zoom pass down the tree of panels; a child's close only hides it, a removal of
    the object deletes it. Message thread only. */
class KEditorPanel : public KBaseTitleBarPanel,
                     public KPanelListener,
                     public KEditorListener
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
    /** Hides the child (it stays in its table) and lowers the open count. */
    void KpanelCloseHandler (juce::Component* panel) override;
    void KpanelActivationRequest (juce::Component* panel) override;
    void KpanelPresetNotification (juce::uint16 presetNumber) override;

    // --- editor requests ---

    /** Opens (or shows again) the panel of the container under (index << 16) | componentID. */
    void KeditContainerRequest (juce::uint16 componentID, int index, KBaseObject* container, int flag) override;
    void KcloseContainerEditorRequest (juce::uint16 componentID, KBaseObject* container) override;
    // The module and device control panels come with their own panel kinds.
    void KeditDSPParameterRequest (juce::uint16, KComponent*) override {}
    void KeditAWDSPParameterRequest (juce::uint16, KComponent*) override {}
    void KeditSimpleDSPDeviceParameterRequest (juce::uint16, KBaseObject*, KComponent*, KComponent*, KComponent*) override {}
    void KeditDSPMicPreParameterRequest (juce::uint16, const juce::String&, KComponent*, int, int) override {}
    void KeditDeviceResourceRequest (juce::uint16, KBaseObject*) override {}
    void KcloseParameterEditorRequest (juce::uint16) override {}
    void KisParameterEditorOpen (juce::uint16, bool& open) override { open = false; }
    void KeditCTLParameterRequest (juce::uint16, KComponent*) override {}
    void KeditDeviceControlContainerRequest (juce::uint16, KBaseObject*) override {}
    void KcloseDeviceEditorRequest (juce::uint16, KBaseObject*) override {}
    /** Deletes the child editor panels of the ID (and ID + 0x10000); logs when none was open. */
    void KeditComponentRemoveRequest (juce::uint16 componentID) override;
    void KeditorResized (int width, int height) override;
    /** Scrolls the view by 20 pixels towards an edge the drag came within 20 pixels of. */
    void KeditorDragOver (int left, int top) override;

    void resized() override;

protected:
    /** Takes the editor as the shown one without building its view again: a different editor
        replaces the current one (left, not deleted), and the editor goes into the holder. */
    void kbindEditor (KBaseEditor* newEditor);
    /** Leaves the shown editor (not deleted); the panel then shows none. */
    void kdetachEditor();

private:
    /** Removes and deletes the child editor panel of the key; false when there is none. */
    bool kremoveChildEditorPanel (juce::uint32 key);
    /** The online values a child panel of the container takes; withDSPType gives a control
        schematic the type of the project's DSP device instead of 0. */
    void kgetChildOnlineValues (KBaseContainer* container, bool withDSPType, bool ownWhenUnknown,
                                juce::uint32& low, juce::uint32& high, int& type) const;
    void ksizeContent (float scale);

    KBaseEditor* editor = nullptr;
    // Whether the user may change the editor's content at all; offline it is editable only then.
    bool editPermission = true;
    bool ownsEditor = true;
    int openChildCount = 0;
    bool tileMode = false;
    std::map<juce::uint32, std::unique_ptr<KBaseTitleBarPanel>> childEditorPanels;
    std::map<juce::uint32, KBaseContainer*> childContainers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KEditorPanel)
};
