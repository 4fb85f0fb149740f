#pragma once

#include "project/KProjectPresetContainerListener.h"
#include "ui/editors/KDeletionWatch.h"
#include "ui/widgets/KTreeItemListener.h"

#include <array>
#include <memory>

class KObjectDefinition;
class KProjectPresetContainer;
class KTreeBranchItem;
class KTreeLeafItem;

/** The component palette: a tree of what can be dragged into the document being edited,
    one entry set per palette mode (1 project devices and system components, 2 DSP modules,
    3 control-logic blocks, 4 panel controls, 5 project presets, 6 Lua UI components; 0 none).
    Every leaf stands for a definition (or a preset) and drags its (drag kind, tag) pair. A
    search box filters the entries of the current set by name; in the project set two buttons
    switch between the trees by manufacturer and by component type (editions 0 and 7 only).
    The open branches of five trees are kept in the settings.

    One palette lives for the whole run. Definitions must outlive it (the process-wide
    libraries do); the preset container is not owned: a deleted one leaves the palette
    unbound, with no preset entries. Message thread only. */
class KComponentSelectionDisplay : public KProjectPresetContainerListener,
                                   public KTreeItemListener,
                                   public juce::Component,
                                   public juce::DragAndDropContainer,
                                   public juce::Button::Listener,
                                   public juce::TextEditor::Listener
{
public:
    enum PaletteMode
    {
        kModeNone = 0,
        kModeProject,
        kModeDSPSchematic,
        kModeControlSchematic,
        kModeControlPage,
        kModeScheduler,
        kModeLuaPage,
        kNumModes
    };

    // Definition library kinds the palette reads.
    static constexpr int kLibraryControls = 5;
    static constexpr int kLibraryDSPModules = 9;
    static constexpr int kLibraryControlLogic = 10;
    static constexpr int kLibrarySystemComponents = 11;
    static constexpr int kLibraryDevices = 13;
    static constexpr int kLibraryThirdPartyControls = 14;
    static constexpr int kLibraryGenericControls = 15;

    // Drag kinds of the entries.
    static constexpr int kDragKindDevice = 1;
    static constexpr int kDragKindSystemComponent = 2;
    static constexpr int kDragKindDSPModule = 4;
    static constexpr int kDragKindControlLogic = 5;
    static constexpr int kDragKindControl = 6;
    static constexpr int kDragKindThirdPartyControl = 11;
    static constexpr int kDragKindGenericControl = 12;
    static constexpr int kDragKindLuaPageControl = 13;
    static constexpr int kDragKindPreset = 14;

    static constexpr int kEntryTooltipRow = 9;
    static constexpr int kSearchTop = 25;
    static constexpr int kTabHeight = 20;

    /** The open state of the manufacturer tree when the settings hold none. */
    static constexpr const char* kDefaultBrandTreeState = "(Devices->Kelvan)(Devices)(Other System Components)";

    KComponentSelectionDisplay();
    ~KComponentSelectionDisplay() override;

    /** Shows the entry set of the mode; the same mode again changes nothing (a running search
        stays). Any change ends a search. */
    void KsetPaletteMode (int mode);
    int KgetPaletteMode() const noexcept { return paletteMode; }

    /** Rebuilds the project trees from the libraries and restores their open branches. */
    void KbuildProjectTrees();

    /** The project rebuild the editors call when the project changes: KbuildProjectTrees. */
    void KrebuildProjectEntries() { KbuildProjectTrees(); }

    /** Stores the open branches of the manufacturer, type, DSP, control-page and control-logic
        trees into the settings (written to the file by the console). */
    void KsaveTreeStates();

    /** The project's presets feed the preset branches; the palette listens to the container
        until another (or null) is set or the container is deleted. */
    void KsetProjectPresetContainer (KProjectPresetContainer* container);

    /** Adds the leaves of one library under the root, grouped by the two categories. A leaf
        shows the definition's DESC, or its NAME when DESC is empty; a search copy reads
        MANUFACTURER - NAME (NAME alone without a maker). */
    void KaddLibraryEntries (KTreeBranchItem* root, int libraryKind, int dragKind, bool categoryFirst,
                             const juce::StringArray& excludedCategories, bool makeSearchCopies,
                             juce::OwnedArray<KTreeLeafItem>* searchList);

    /** Adds the definitions whose CAT1 is the key, with search copies. */
    void KaddCategoryEntries (KTreeBranchItem* root, int libraryKind, int dragKind, const juce::String& key,
                              juce::OwnedArray<KTreeLeafItem>* searchList);

    /** Sorts every branch's children and sets each branch below the root to the open flag;
        the root itself ends open. */
    /** Gives the entry of a device driven by a Lua driver (a Pembra device definition with
        CTL_DRIVER_TYPE 1 whose driver, CTL_PCOL, the Lua driver library holds) the state of
        its driver: not installed (" - Not Installed Yet.", inactive, asks for double clicks),
        being installed (" - Loading ...", inactive) or installed (active). Other entries are
        left as they are. Applied once, when the entry is made. */
    void KsetDriverEntryState (KTreeLeafItem& leaf);

    static void KsortTree (KTreeBranchItem* root, bool open);

    /** The open branches as "(p)(p->q)(p->q->r)" keys of branch texts. */
    static void KgetTreeOpenState (KTreeBranchItem* root, juce::String& text);

    /** Opens exactly the branches whose key the text holds; an empty text changes nothing.
        Keys of branches that do not exist, and broken brackets, are simply not matched. */
    static void KrestoreTreeOpenState (KTreeBranchItem* root, const juce::String& text);

    /** Shows under the search root the entries of the current list whose text holds the
        text, ignoring case; an empty text leaves the search root empty. */
    void KsearchComponents (const juce::String& text);

    /** Ends a search and shows the current mode's tree. */
    void KshowCurrentEntrySet();

    /** The organisation buttons: shown only in project mode in editions 0 and 7. */
    void KupdateTabButtons();

    /** Whether a manufacturer definition is offered in the region and edition (always with
        the super-user setting): a REGION other than empty or "All" must hold the region name
        unless the region index is 0 or the name is empty; an OEM other than empty or
        "OEM_ALL" must hold (or, with oemContains false, equal) a non-empty edition name. */
    static bool KisOfferedInRegionAndEdition (const KObjectDefinition& definition, const juce::String& regionName,
                                              const juce::String& editionName, bool oemContains);

    bool KisSearchActive() const noexcept { return searchActive; }
    bool KisByManufacturer() const noexcept { return byManufacturer; }

    // The trees and widgets, for the side panel and for tests.
    juce::TreeView& KgetTreeView() noexcept { return *tree; }
    KTreeBranchItem* KgetManufacturerTree() const noexcept { return manufacturerTree.get(); }
    KTreeBranchItem* KgetDevicesBranch() const noexcept { return devicesBranch; }
    KTreeBranchItem* KgetOtherComponentsBranch() const noexcept { return otherComponentsBranch; }
    KTreeBranchItem* KgetTypeTree() const noexcept { return typeTree.get(); }
    KTreeBranchItem* KgetModeTree (int mode) const noexcept;
    KTreeBranchItem* KgetSearchRoot() const noexcept { return searchRoot.get(); }
    KTreeBranchItem* KgetControlPagePresetBranch() const noexcept { return controlPagePresets; }
    const juce::OwnedArray<KTreeLeafItem>* KgetCurrentEntryList() const noexcept { return currentList; }
    juce::TextEditor& KgetSearchBox() noexcept { return *searchBox; }
    juce::Button& KgetDoneButton() noexcept { return *doneButton; }
    juce::Button& KgetManufacturerButton() noexcept { return *manufacturerButton; }
    juce::Button& KgetTypeButton() noexcept { return *typeButton; }
    juce::Label& KgetSearchLabel() noexcept { return *searchLabel; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    void KpresetsChanged (KComponent* presetContainer) override;

    // The palette's own leaves report nothing it acts on.
    void KtreeItemDoubleClicked (KTreeLeafItem*, juce::TreeView*, juce::pointer_sized_int) override {}
    void KtreeItemSelected (juce::TreeView*, juce::pointer_sized_int) override {}
    void KtreeItemDropped (int, juce::pointer_sized_int) override {}

private:
    void kaddEntry (KTreeBranchItem* root, const KObjectDefinition& definition, int dragKind,
                    const juce::String& primary, const juce::String& secondary,
                    bool makeSearchCopy, juce::OwnedArray<KTreeLeafItem>* searchList);
    void kclearSearchRoot();
    void kpresetContainerDeleted();
    void kclearProjectEntryLists();
    void kshowSearchRoot();
    static bool kisOrganisationEdition();

    std::unique_ptr<juce::TreeView> tree;
    std::unique_ptr<KTreeBranchItem> searchRoot;
    std::unique_ptr<KTreeBranchItem> recentlyUsedTree;
    std::unique_ptr<KTreeBranchItem> manufacturerTree;
    KTreeBranchItem* devicesBranch = nullptr;          // owned by the manufacturer tree
    KTreeBranchItem* otherComponentsBranch = nullptr;  // owned by the manufacturer tree
    std::unique_ptr<KTreeBranchItem> typeTree;
    std::unique_ptr<KTreeBranchItem> dspTree;
    std::unique_ptr<KTreeBranchItem> controlLogicTree;
    std::unique_ptr<KTreeBranchItem> controlPageTree;
    KTreeBranchItem* controlPagePresets = nullptr;     // owned by the control-page tree
    std::unique_ptr<KTreeBranchItem> presetTree;
    std::unique_ptr<KTreeBranchItem> luaTree;

    /** The searchable entries of modes 1 to 6 (index mode - 1); they own their leaves. */
    std::array<juce::OwnedArray<KTreeLeafItem>, kNumModes - 1> entryLists;
    juce::OwnedArray<KTreeLeafItem>* currentList = nullptr;

    KProjectPresetContainer* presetContainer = nullptr; // not owned
    bool byManufacturer = true;
    bool searchActive = false;
    int paletteMode = kModeNone;

    std::unique_ptr<juce::Label> searchLabel;
    std::unique_ptr<juce::TextButton> doneButton;
    std::unique_ptr<juce::TextEditor> searchBox;
    std::unique_ptr<juce::TextButton> manufacturerButton;
    std::unique_ptr<juce::TextButton> typeButton;
    // Unbinds the palette from a preset container that is deleted while bound (its preset
    // entries point into it).
    KDeletionWatch presetWatch { [this] { kpresetContainerDeleted(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KComponentSelectionDisplay)
};
