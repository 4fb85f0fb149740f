/*
 * Builds trees of draggable entries from the definition library and the project's presets, and
 * shows one of them at a time in a single tree view, chosen by palette mode. Library definitions
 * pass filters for hiding, region and edition, then become a leaf in a tree and, where asked, a
 * second leaf in the search list of a mode. A search swaps the view's root for a search root that
 * borrows leaves from the current list, so it must be emptied before that list is cleared. Which
 * branches are open is kept as text in the system settings.
 */
#include "ui/editors/KComponentSelectionDisplay.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDragableDefinition.h"
#include "definitions/KLuaDeviceDriverDefinition.h"
#include "definitions/KManufacturerDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "foundation/KEditionLookups.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "project/KProjectPreset.h"
#include "project/KProjectPresetContainer.h"
#include "ui/editors/KPaletteCategories.h"
#include "ui/widgets/KTreeBranchItem.h"
#include "ui/widgets/KTreeLeafItem.h"

namespace
{
    constexpr juce::uint32 kBackgroundColour = 0xffbfc6cd;
    constexpr juce::uint32 kGreyColour = 0xff808080;
    constexpr juce::uint32 kBlackColour = 0xff000000;
    constexpr juce::uint32 kEntryTextColour = 0xff323232;
    constexpr juce::uint32 kEntryInactiveColour = 0xffff0000;
    constexpr juce::uint32 kPresetInactiveColour = 0xff121212;
    constexpr juce::uint32 kPlaceholderColour = 0xffff0000;
    constexpr juce::uint32 kActiveTabColour = 0xffbfc6cd;
    constexpr juce::uint32 kOtherTabColour = 0xffd3d3d3;
    constexpr juce::uint32 kOtherTabTextColour = 0xff555555;
    constexpr float kSearchFontHeight = 12.0f;
    constexpr int kTreeIndent = 10;

    // Interface text rows.
    constexpr int kTextSystemComponents = 39;
    constexpr int kTextDSPModules = 61;
    constexpr int kTextPanelControls = 71;
    constexpr int kTextDone = 219;
    constexpr int kTextNoPreset = 316;
    constexpr int kTextSearchResult = 584;
    constexpr int kTextRecentlyUsed = 585;
    constexpr int kTextSearch = 586;
    constexpr int kTextProjectPresets = 625;
    constexpr int kTextPresetButton = 626;
    constexpr int kTextByManufacturer = 642;
    constexpr int kTextByType = 643;
    constexpr int kTextDevices = 644;
    constexpr int kTextOtherComponents = 645;
    constexpr int kTextControlModules = 716;
    constexpr int kTextDriverLoading = 744;
    constexpr int kTextDriverNotInstalled = 925;

    // Tooltip rows.
    constexpr int kTipSearchBox = 7;
    constexpr int kTipDone = 8;
    constexpr int kTipNoPreset = 13;
    constexpr int kTipPresetButton = 14;
    constexpr int kTipByManufacturer = 15;
    constexpr int kTipByType = 16;
    constexpr int kTipSchedulerPreset = 33;
    constexpr int kTipDriverNotInstalled = 211;
    constexpr int kTipDriverInstalling = 212;

    // CTL_DRIVER_TYPE of a device controlled through a Lua driver, whose ID is its CTL_PCOL.
    constexpr int kLuaDriverControl = 1;

    // First categories that go below the "other components" branch. They are repeated in
    // kManufacturerExclusions, which keeps them out of the devices branch; a key added to one list
    // alone would show its entries twice or not at all. GENERIC stands in the exclusions only, so
    // entries with that first category get into neither branch of the manufacturer tree.
    const char* const kGroupedElsewhere[] = { "DRAWING_ELEMENTS", "IMAGE_ELEMENTS", "USER_DEFINED" };
    constexpr const char* kManufacturerExclusions = "GENERIC DRAWING_ELEMENTS IMAGE_ELEMENTS USER_DEFINED";

    /** A palette branch: a heading with the sort order of its category. */
    class PaletteBranch : public KTreeBranchItem
    {
    public:
        PaletteBranch (const juce::String& text, int level, int order) : sortOrder (order)
        {
            KsetText (text);
            KsetLevel (level);
        }
        // Fixed at construction. Branches with equal order are sorted by their text, so the order
        // has to come from the category when the branch is made.
        const int sortOrder;
    };

    std::unique_ptr<KTreeBranchItem> makeRoot (const juce::String& text)
    {
        return std::make_unique<PaletteBranch> (text, 0, 0);
    }

    // The parent owns the new branch. The returned pointer stays valid only until the parent's
    // sub-items are cleared or the parent is deleted.
    KTreeBranchItem* addBranch (KTreeBranchItem& parent, const juce::String& text, int level, int order)
    {
        auto* branch = new PaletteBranch (text, level, order);
        parent.addSubItem (branch);
        return branch;
    }

    // Looks at direct children only and compares the text exactly, case included. Entries whose
    // categories have the same shown text therefore share one branch.
    KTreeBranchItem* findBranch (KTreeBranchItem& parent, const juce::String& text)
    {
        for (int i = 0; i < parent.getNumSubItems(); ++i)
            if (auto* branch = dynamic_cast<KTreeBranchItem*> (parent.getSubItem (i)))
                if (branch->KgetText() == text)
                    return branch;
        return nullptr;
    }

    // Expects a leaf whose tag is a definition address or zero. Preset leaves carry the tag of a
    // preset instead, so a tree that holds them must not be sorted with PaletteOrder.
    juce::uint32 displayOrderOf (const KTreeLeafItem& leaf)
    {
        // The tag was made from a KObjectDefinition address, so it has to be turned back into
        // exactly that type before the dynamic_cast moves on to the derived class. A zero tag
        // gives null here and order 0 below.
        const auto* definition = dynamic_cast<const KDragableDefinition*> (reinterpret_cast<const KObjectDefinition*> (leaf.KgetTag()));
        // The cast turns -1 into 4294967295, which is larger than any ordinary order and puts the
        // entry at the end.
        return definition != nullptr ? (juce::uint32) definition->KgetDisplayOrder() : 0u;
    }

    /** Branches by category order, then text ignoring case; leaves by display order taken
        unsigned (so -1 goes last). A branch goes before a leaf, so that the order is total. */
    struct PaletteOrder
    {
        static int compareElements (juce::TreeViewItem* a, juce::TreeViewItem* b)
        {
            auto* leafA = dynamic_cast<KTreeLeafItem*> (a);
            auto* leafB = dynamic_cast<KTreeLeafItem*> (b);
            if (leafA != nullptr && leafB != nullptr)
            {
                const auto orderA = displayOrderOf (*leafA);
                const auto orderB = displayOrderOf (*leafB);
                return orderA < orderB ? -1 : (orderA > orderB ? 1 : 0);
            }
            // One is a leaf and the other is not: the leaf counts as greater, whichever side it is
            // on, so that comparing (a, b) and (b, a) gives opposite signs.
            if (leafA != nullptr || leafB != nullptr)
                return leafA != nullptr ? 1 : -1;

            auto* branchA = dynamic_cast<PaletteBranch*> (a);
            auto* branchB = dynamic_cast<PaletteBranch*> (b);
            const int orderA = branchA != nullptr ? branchA->sortOrder : 0;
            const int orderB = branchB != nullptr ? branchB->sortOrder : 0;
            if (orderA != orderB)
                return orderA < orderB ? -1 : 1;
            const auto* textA = dynamic_cast<KTreeBranchItem*> (a);
            const auto* textB = dynamic_cast<KTreeBranchItem*> (b);
            if (textA == nullptr || textB == nullptr)
                return 0;
            return textA->KgetText().compareIgnoreCase (textB->KgetText());
        }
    };

    // Works from the bottom up: each child branch is sorted and set open or closed before its
    // parent's children are put in order. The branch passed in keeps its own open state; KsortTree
    // deals with the root.
    void sortBelow (juce::TreeViewItem& branch, bool open)
    {
        for (int i = 0; i < branch.getNumSubItems(); ++i)
        {
            auto* child = branch.getSubItem (i);
            if (dynamic_cast<KTreeBranchItem*> (child) == nullptr)
                continue;
            sortBelow (*child, open);
            if (child->isOpen() != open)
                child->setOpen (open);
        }
        PaletteOrder order;
        branch.sortSubItems (order);
    }

    /** Calls visit (branch, key) for every branch one to three levels below the root. */
    template <typename Visit>
    void forEachKeyedBranch (KTreeBranchItem& root, Visit&& visit)
    {
        // Keys are the shown texts joined by "->". With branches A > B > C the visits come as
        // "A->B->C", "A->B", "A", children before their parent. Three levels are needed because
        // the manufacturer tree has the devices and other components branches above the two
        // category levels. Since keys are made of shown text, a saved state matches only as long
        // as those texts stay the same.
        for (int i = 0; i < root.getNumSubItems(); ++i)
        {
            auto* p = dynamic_cast<KTreeBranchItem*> (root.getSubItem (i));
            if (p == nullptr)
                continue;
            for (int j = 0; j < p->getNumSubItems(); ++j)
            {
                auto* q = dynamic_cast<KTreeBranchItem*> (p->getSubItem (j));
                if (q == nullptr)
                    continue;
                const auto pq = p->KgetText() + "->" + q->KgetText();
                for (int k = 0; k < q->getNumSubItems(); ++k)
                    if (auto* r = dynamic_cast<KTreeBranchItem*> (q->getSubItem (k)))
                        visit (*r, pq + "->" + r->KgetText());
                visit (*q, pq);
            }
            visit (*p, p->KgetText());
        }
    }

    /** The region name of the settings' region index; empty for an index outside the table,
        which then hides nothing. */
    juce::String currentRegionName()
    {
        return KUtility::KgetRegionName (KUtility::KgetSystemSettings().region);
    }

    // Sets the on and off colours alike, so the look depends on the active flag alone and not on
    // the button's toggle state.
    void setTabColours (juce::Button& button, bool active)
    {
        const juce::Colour fill (active ? kActiveTabColour : kOtherTabColour);
        const juce::Colour text (active ? kBlackColour : kOtherTabTextColour);
        button.setColour (juce::TextButton::buttonColourId, fill);
        button.setColour (juce::TextButton::buttonOnColourId, fill);
        button.setColour (juce::TextButton::textColourOffId, text);
        button.setColour (juce::TextButton::textColourOnId, text);
    }
}

//==============================================================================
bool KComponentSelectionDisplay::KisOfferedInRegionAndEdition (const KObjectDefinition& definition, const juce::String& regionName,
                                                               const juce::String& editionName, bool oemContains)
{
    const auto& settings = KUtility::KgetSystemSettings();
    // A super user gets past both the region and the edition rule.
    if (settings.superUser)
        return true;
    const auto* made = dynamic_cast<const KManufacturerDefinition*> (&definition);
    // Region and OEM belong to manufacturer definitions, so a definition of another kind has
    // nothing to be restricted by.
    if (made == nullptr)
        return true;

    const auto& region = made->KgetRegion();
    // The rule applies only if both sides name something definite: an empty region, "All", region
    // index 0 or an unknown region name lets the definition pass. The test is for a substring, so
    // a definition for "X Y" is offered where the region name is "Y".
    if (region.isNotEmpty() && region != "All" && settings.region != 0 && regionName.isNotEmpty() && ! region.contains (regionName))
        return false;

    const auto& oem = made->KgetOEM();
    // With oemContains the OEM text may list several editions: for the edition "A", the OEM "A B"
    // passes. Without it the texts must be equal and "A B" fails. KaddLibraryEntries asks for the
    // first way, KaddCategoryEntries for the second.
    if (oem.isNotEmpty() && oem != "OEM_ALL" && editionName.isNotEmpty())
        return oemContains ? oem.contains (editionName) : oem == editionName;
    return true;
}

// Decides whether there is a second project tree arranged by type, along with the two tab buttons
// that switch between the trees and the row they take up in the layout.
bool KComponentSelectionDisplay::kisOrganisationEdition()
{
    const int edition = KUtility::KgetEditionID();
    return edition == 0 || edition == 7;
}

KComponentSelectionDisplay::KComponentSelectionDisplay()
{
    searchLabel = std::make_unique<juce::Label>();
    doneButton = std::make_unique<juce::TextButton>();
    searchBox = std::make_unique<juce::TextEditor>();
    manufacturerButton = std::make_unique<juce::TextButton>();
    typeButton = std::make_unique<juce::TextButton>();

    tree = std::make_unique<juce::TreeView>();
    // The view does not own its root item. The trees are members of this class, and the destructor
    // detaches the root before they go.
    tree->setRootItemVisible (true);
    tree->setIndentSize (kTreeIndent);
    addAndMakeVisible (*tree);

    searchRoot = makeRoot (KUtility::KgetLocalizedText (kTextSearchResult));
    recentlyUsedTree = makeRoot (KUtility::KgetLocalizedText (kTextRecentlyUsed));

    manufacturerTree = makeRoot (KUtility::KgetLocalizedText (kTextSystemComponents));
    // This pointer and the next refer to branches owned by manufacturerTree. KbuildProjectTrees
    // empties the two branches but never deletes them, so the pointers stay good across rebuilds.
    // The orders 0 and 1 keep devices on top whatever the localized texts are.
    devicesBranch = addBranch (*manufacturerTree, KUtility::KgetLocalizedText (kTextDevices), 1, 0);
    otherComponentsBranch = addBranch (*manufacturerTree, KUtility::KgetLocalizedText (kTextOtherComponents), 1, 1);
    devicesBranch->setOpen (true);
    otherComponentsBranch->setOpen (true);
    // In other editions typeTree stays null, and the code that uses it has to allow for that.
    if (kisOrganisationEdition())
        typeTree = makeRoot (KUtility::KgetLocalizedText (kTextSystemComponents));

    // Needs the search root, the manufacturer tree and its two branches, so it comes after all of
    // them.
    KbuildProjectTrees();

    const juce::StringArray noExclusions;
    // Lists are indexed by mode minus one, because kModeNone has no list.
    auto* dspList = &entryLists[kModeDSPSchematic - 1];
    dspTree = makeRoot (KUtility::KgetLocalizedText (kTextDSPModules));
    KaddLibraryEntries (dspTree.get(), kLibraryDSPModules, kDragKindDSPModule, true, noExclusions, true, dspList);
    // Drawing elements come from the system components library but are offered on the schematics
    // too, so they are added here under their own drag kind and to this mode's search list.
    KaddCategoryEntries (dspTree.get(), kLibrarySystemComponents, kDragKindSystemComponent, "DRAWING_ELEMENTS", dspList);
    // Opens every branch. The saved state, applied at the end of the constructor, then closes the
    // ones it does not name; without a saved state they stay open.
    KsortTree (dspTree.get(), true);

    auto* ctlList = &entryLists[kModeControlSchematic - 1];
    controlLogicTree = makeRoot (KUtility::KgetLocalizedText (kTextControlModules));
    KaddLibraryEntries (controlLogicTree.get(), kLibraryControlLogic, kDragKindControlLogic, true, noExclusions, true, ctlList);
    KaddCategoryEntries (controlLogicTree.get(), kLibrarySystemComponents, kDragKindSystemComponent, "DRAWING_ELEMENTS", ctlList);
    KsortTree (controlLogicTree.get(), true);

    auto* pageList = &entryLists[kModeControlPage - 1];
    controlPageTree = makeRoot (KUtility::KgetLocalizedText (kTextPanelControls));
    KaddLibraryEntries (controlPageTree.get(), kLibraryControls, kDragKindControl, true, noExclusions, true, pageList);
    KaddLibraryEntries (controlPageTree.get(), kLibraryThirdPartyControls, kDragKindThirdPartyControl, true, noExclusions, true, pageList);
    KaddLibraryEntries (controlPageTree.get(), kLibraryGenericControls, kDragKindGenericControl, true, noExclusions, true, pageList);
    KsortTree (controlPageTree.get(), true);
    // After the sort, so that the presets stay below the controls.
    controlPagePresets = addBranch (*controlPageTree, KUtility::KgetLocalizedText (kTextProjectPresets), 1, 0);

    presetTree = makeRoot (KUtility::KgetLocalizedText (kTextProjectPresets));

    auto* luaList = &entryLists[kModeLuaPage - 1];
    luaTree = makeRoot ("Lua UI Components");
    KaddLibraryEntries (luaTree.get(), kLibraryControls, kDragKindControl, true, noExclusions, true, luaList);
    // The generic controls are the same definitions as on the control page, but they drag as
    // another kind here. Third-party controls are not added to this tree.
    KaddLibraryEntries (luaTree.get(), kLibraryGenericControls, kDragKindLuaPageControl, true, noExclusions, true, luaList);
    KsortTree (luaTree.get(), true);

    byManufacturer = true;
    searchActive = false;
    currentList = nullptr;
    paletteMode = kModeNone;

    searchLabel->setFont (juce::Font (kSearchFontHeight));
    searchLabel->setColour (juce::Label::textColourId, juce::Colour (kGreyColour));
    searchLabel->setText (KUtility::KgetLocalizedText (kTextSearch), juce::dontSendNotification);
    addAndMakeVisible (*searchLabel);

    doneButton->addListener (this);
    doneButton->setSize (30, 20);
    doneButton->setButtonText (KUtility::KgetLocalizedText (kTextDone));
    doneButton->setTooltip (KUtility::KgetLocalizedShortText (kTipDone));
    doneButton->setEnabled (false);
    // Added without being made visible: the button appears only while a search is shown.
    addChildComponent (*doneButton);

    searchBox->setFont (juce::Font (kSearchFontHeight));
    searchBox->setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    searchBox->setColour (juce::TextEditor::textColourId, juce::Colour (kEntryTextColour));
    searchBox->setText ({}, false);
    searchBox->addListener (this);
    searchBox->setTooltip (KUtility::KgetLocalizedShortText (kTipSearchBox));
    addAndMakeVisible (*searchBox);

    manufacturerButton->addListener (this);
    manufacturerButton->setButtonText (KUtility::KgetLocalizedText (kTextByManufacturer));
    manufacturerButton->setTooltip (KUtility::KgetLocalizedShortText (kTipByManufacturer));
    typeButton->addListener (this);
    typeButton->setButtonText (KUtility::KgetLocalizedText (kTextByType));
    typeButton->setTooltip (KUtility::KgetLocalizedShortText (kTipByType));
    // Both tabs start hidden; KupdateTabButtons shows them according to mode and edition.
    addChildComponent (*manufacturerButton);
    addChildComponent (*typeButton);

    const auto& settings = KUtility::KgetSystemSettings();
    // Has to follow the filling and sorting of the trees, since only branches that exist can be
    // opened or closed. The project trees are not listed here because KbuildProjectTrees restores
    // their state itself.
    KrestoreTreeOpenState (dspTree.get(), settings.dspTreeState);
    KrestoreTreeOpenState (controlPageTree.get(), settings.controlTreeState);
    KrestoreTreeOpenState (controlLogicTree.get(), settings.ctlTreeState);
    KupdateTabButtons();
}

KComponentSelectionDisplay::~KComponentSelectionDisplay()
{
    // Takes this object off the container's listener list while it is still whole.
    KsetProjectPresetContainer (nullptr);
    // The view must let go of its root before the member trees are destroyed, or it would keep a
    // pointer to a deleted item.
    tree->setRootItem (nullptr);
    // Must come before the lists are cleared. The leaves in the search root belong to the lists,
    // and if they stayed there the root would delete them a second time.
    kclearSearchRoot();
    for (auto& list : entryLists)
        list.clear();
}

KTreeBranchItem* KComponentSelectionDisplay::KgetModeTree (int mode) const noexcept
{
    switch (mode)
    {
        // The project mode has two trees. The type tree is returned only if its tab is chosen and
        // the edition has one; otherwise the manufacturer tree serves.
        case kModeProject: return byManufacturer || typeTree == nullptr ? manufacturerTree.get() : typeTree.get();
        case kModeDSPSchematic: return dspTree.get();
        case kModeControlSchematic: return controlLogicTree.get();
        case kModeControlPage: return controlPageTree.get();
        case kModeScheduler: return presetTree.get();
        case kModeLuaPage: return luaTree.get();
        default: return nullptr;
    }
}

//==============================================================================
void KComponentSelectionDisplay::KaddLibraryEntries (KTreeBranchItem* root, int libraryKind, int dragKind, bool categoryFirst,
                                                     const juce::StringArray& excludedCategories, bool makeSearchCopies,
                                                     juce::OwnedArray<KTreeLeafItem>* searchList)
{
    if (root == nullptr)
        return;

    auto& manager = KDefinitionLibraryManager::KgetInstance();
    const bool superUser = KUtility::KgetSystemSettings().superUser;
    const auto regionName = currentRegionName();
    const auto& editionName = KUtility::KgetEditionName();

    // Each definition runs through the filters below in turn, and the first one that fails drops
    // it. The order matters around the category change for edition 1: the HIDDEN and SUPER_USER
    // tests see the original categories, the exclusion test sees the changed ones.
    for (const int id : manager.KgetDefinitionIDList (libraryKind))
    {
        const auto* definition = manager.KgetDefinition (id);
        if (definition == nullptr || definition->KisHidden() || definition->KisWithdrawn())
            continue;

        // categoryFirst selects which category forms the upper level. A definition with categories
        // "A" and "B" lands under A > B when it is true, and under B > A when it is false, as in
        // the type tree.
        auto primary = categoryFirst ? definition->KgetCategory1() : definition->KgetCategory2();
        auto secondary = categoryFirst ? definition->KgetCategory2() : definition->KgetCategory1();
        if (primary == "HIDDEN" || secondary == "HIDDEN")
            continue;
        if ((primary == "SUPER_USER" || secondary == "SUPER_USER") && ! superUser)
            continue;

        // Modules kept only so that older designs still load are not offered any more.
        if (libraryKind == kLibraryDSPModules)
            if (auto* module = dynamic_cast<const KDSPModuleDefinition*> (definition); module != nullptr && module->KisObsolete())
                continue;

        // The edition-1 products sit one level higher in their own edition.
        if (KUtility::KgetEditionID() == 1 && primary == kEditionOneBrandCategory)
        {
            // The brand level drops out: brand > "B" becomes just "B", directly below the root.
            // This happens only if the brand is the upper category, so in the type tree, where it
            // is normally the lower one, the entry keeps both levels.
            primary = secondary;
            secondary = {};
        }
        if (! KisOfferedInRegionAndEdition (*definition, regionName, editionName, true))
            continue;
        // Compares only the upper category. The entries held back here for the manufacturer tree
        // are, GENERIC aside, fetched by KaddCategoryEntries for the other components branch.
        if (excludedCategories.contains (primary))
            continue;

        kaddEntry (root, *definition, dragKind, primary, secondary, makeSearchCopies, searchList);
    }
}

void KComponentSelectionDisplay::KaddCategoryEntries (KTreeBranchItem* root, int libraryKind, int dragKind, const juce::String& key,
                                                      juce::OwnedArray<KTreeLeafItem>* searchList)
{
    if (root == nullptr)
        return;

    // The counterpart to the exclusions in KaddLibraryEntries: it takes just the definitions whose
    // first category equals the key, always with the first category as the upper level and always
    // with a search copy.
    auto& manager = KDefinitionLibraryManager::KgetInstance();
    const auto regionName = currentRegionName();
    const auto& editionName = KUtility::KgetEditionName();

    for (const int id : manager.KgetDefinitionIDList (libraryKind))
    {
        const auto* definition = manager.KgetDefinition (id);
        if (definition == nullptr || definition->KisHidden() || definition->KisWithdrawn())
            continue;
        const auto& primary = definition->KgetCategory1();
        const auto& secondary = definition->KgetCategory2();
        // A first category of HIDDEN needs no test of its own, because it differs from each key
        // this class passes in.
        if (primary != key || secondary == "HIDDEN")
            continue;
        if (! KisOfferedInRegionAndEdition (*definition, regionName, editionName, false))
            continue;

        kaddEntry (root, *definition, dragKind, primary, secondary, true, searchList);
    }
}

void KComponentSelectionDisplay::kaddEntry (KTreeBranchItem* root, const KObjectDefinition& definition, int dragKind,
                                            const juce::String& primary, const juce::String& secondary,
                                            bool makeSearchCopy, juce::OwnedArray<KTreeLeafItem>* searchList)
{
    // Turns the raw category names into the texts to show and the sort orders of their branches.
    // Branches are found and made by these texts, not by the raw names.
    KPaletteCategoryLookup first;
    KPaletteCategoryLookup second;
    KlookUpPaletteCategories (primary, secondary, first, second);

    // Takes the address as a KObjectDefinition, the type every reader of the tag casts back to.
    // The leaf does not own the definition, which has to outlive it.
    const auto tag = reinterpret_cast<juce::pointer_sized_int> (&definition);
    auto makeLeaf = [dragKind, tag] (const juce::String& text)
    {
        auto leaf = std::make_unique<KTreeLeafItem> (dragKind, kEntryTooltipRow);
        leaf->KsetText (text);
        leaf->KsetTag (tag);
        leaf->KsetColours (juce::Colour (kEntryTextColour), juce::Colour (kEntryInactiveColour));
        return leaf;
    };

    // Walks down to the branch for the leaf and makes missing ones on the way. Without a first
    // text the leaf hangs directly below the root and the second category is ignored; without a
    // second text it hangs below the first branch.
    KTreeBranchItem* parent = root;
    if (first.text.isNotEmpty())
    {
        parent = findBranch (*root, first.text);
        if (parent == nullptr)
            parent = addBranch (*root, first.text, 1, first.order);
        if (second.text.isNotEmpty())
        {
            auto* sub = findBranch (*parent, second.text);
            parent = sub != nullptr ? sub : addBranch (*parent, second.text, 2, second.order);
        }
    }
    // The tree shows the name meant for the user; the search copy keeps the code name, which
    // is what a search for a model or module code finds.
    const auto& description = definition.KgetDescription();
    const auto& shownText = description.isNotEmpty() ? description : definition.KgetName();
    auto leaf = makeLeaf (shownText);
    KsetDriverEntryState (*leaf);
    // From here the branch owns the leaf, so everything that changes the leaf is done before the
    // release.
    parent->addSubItem (leaf.release());

    if (makeSearchCopy && searchList != nullptr)
    {
        // The maker's name in the search copy lets a search find all of a maker's entries; what
        // the tree shows finds it too, since that is what the user has read.
        const auto* made = dynamic_cast<const KManufacturerDefinition*> (&definition);
        // The conditional yields a temporary string, because one of its sides is one; binding it
        // to a const reference keeps it alive to the end of the block.
        const auto& manufacturer = made != nullptr ? made->KgetManufacturer() : juce::String();
        // A definition named "N" from maker "M" is listed as "M - N", or as plain "N" without a
        // maker.
        auto copy = makeLeaf (manufacturer.isNotEmpty() ? manufacturer + " - " + definition.KgetName() : definition.KgetName());
        copy->KsetAlsoFoundBy (shownText);
        // The copy is a separate leaf and needs the driver state set on its own, or a search would
        // offer a device that the tree shows as inactive.
        KsetDriverEntryState (*copy);
        searchList->add (copy.release());
    }
}

void KComponentSelectionDisplay::KsetDriverEntryState (KTreeLeafItem& leaf)
{
    // Changes only leaves of devices controlled through a Lua driver known to the manager; others
    // stay as they were made. The text is extended from what the leaf already shows, so this is
    // meant for a freshly made leaf: a second call on a leaf that has a suffix would add another
    // one.
    const auto* device = dynamic_cast<const KPembraDeviceDefinition*> (reinterpret_cast<const KObjectDefinition*> (leaf.KgetTag()));
    if (device == nullptr || device->KgetControlDriverType() != kLuaDriverControl)
        return;
    const auto* driver = KDefinitionLibraryManager::KgetInstance().KgetLuaDeviceDriverDefinition (device->KgetControlProtocol());
    if (driver == nullptr)
        return;

    // The leaf's text so far is the device's entry text, with the maker's name in a search copy.
    const auto name = leaf.KgetText();
    // The inactive colour becomes grey in place of the one set by kaddEntry, so a device waiting
    // for its driver looks different from other inactive entries.
    leaf.KsetColours (juce::Colour (kEntryTextColour), juce::Colour (kGreyColour));
    // Tested before the cache, so a driver being installed shows as loading whether or not it is
    // cached.
    if (driver->KisInstalling())
    {
        leaf.KsetText (name + " - " + KUtility::KgetLocalizedText (kTextDriverLoading));
        leaf.KsetActive (false);
        leaf.KsetTooltipIndex (kTipDriverInstalling);
        // While the installation runs a double click is not reported, so it cannot ask for the
        // driver again.
        leaf.KsetDoubleClickNotify (false);
        leaf.KremoveListener (this);
    }
    else if (! driver->KisCached())
    {
        // Without the driver the device cannot be placed: the entry does not drag, and a double
        // click is the way to ask for the driver.
        leaf.KsetText (name + KUtility::KgetLocalizedText (kTextDriverNotInstalled));
        leaf.KsetActive (false);
        leaf.KsetTooltipIndex (kTipDriverNotInstalled);
        leaf.KsetDoubleClickNotify (true);
        leaf.KaddListener (this);
    }
    else
    {
        leaf.KsetText (name);
        leaf.KsetActive (true);
        leaf.KsetTooltipIndex (kEntryTooltipRow);
        leaf.KsetDoubleClickNotify (false);
        leaf.KremoveListener (this);
    }
}

void KComponentSelectionDisplay::KbuildProjectTrees()
{
    // Can be called again to rebuild both project trees from the library. Open states come from
    // the settings and not from the trees as they stand, so what the user has opened or closed
    // since the last KsaveTreeStates is lost unless that is called first.
    if (manufacturerTree == nullptr || devicesBranch == nullptr || otherComponentsBranch == nullptr)
        return;

    // Comes first, because leaves still shown by the search root must leave it before their list
    // deletes them.
    kclearProjectEntryLists();
    devicesBranch->clearSubItems();
    otherComponentsBranch->clearSubItems();
    if (typeTree != nullptr)
        typeTree->clearSubItems();

    auto* projectList = &entryLists[kModeProject - 1];
    const auto exclusions = juce::StringArray::fromTokens (kManufacturerExclusions, " \n\t", {});
    // The exclusions keep the separately grouped categories out of the devices branch; the two
    // loops below put them under other components.
    KaddLibraryEntries (devicesBranch, kLibraryDevices, kDragKindDevice, true, exclusions, true, projectList);
    KaddLibraryEntries (devicesBranch, kLibrarySystemComponents, kDragKindSystemComponent, true, exclusions, true, projectList);
    for (const auto* key : kGroupedElsewhere)
        KaddCategoryEntries (otherComponentsBranch, kLibraryDevices, kDragKindDevice, key, projectList);
    for (const auto* key : kGroupedElsewhere)
        KaddCategoryEntries (otherComponentsBranch, kLibrarySystemComponents, kDragKindSystemComponent, key, projectList);
    KsortTree (devicesBranch, false);
    KsortTree (otherComponentsBranch, false);
    // Sorts the whole tree once more, from its root. Besides ordering the two main branches, it
    // closes them again after the two calls above opened them as roots, so what is open in the end
    // is decided by the restored state below.
    KsortTree (manufacturerTree.get(), false);

    const auto& settings = KUtility::KgetSystemSettings();
    if (typeTree != nullptr)
    {
        const juce::StringArray noExclusions;
        // No search copies here. Both tabs use the search list of the project mode, which the
        // manufacturer tree has already filled, and a definition in both trees would otherwise be
        // found twice.
        KaddLibraryEntries (typeTree.get(), kLibraryDevices, kDragKindDevice, false, noExclusions, false, nullptr);
        KaddLibraryEntries (typeTree.get(), kLibrarySystemComponents, kDragKindSystemComponent, false, noExclusions, false, nullptr);
        KsortTree (typeTree.get(), false);
        KrestoreTreeOpenState (typeTree.get(), settings.calvoriaTypeTreeState);
    }
    // An empty state changes nothing when restored, and the sort has just closed all the branches,
    // so a default text takes its place.
    KrestoreTreeOpenState (manufacturerTree.get(), settings.calvoriaBrandTreeState.isNotEmpty() ? settings.calvoriaBrandTreeState
                                                                                               : juce::String (kDefaultBrandTreeState));
}

void KComponentSelectionDisplay::kclearProjectEntryLists()
{
    // The search root may show project entries: take them out before they are deleted.
    if (currentList == &entryLists[kModeProject - 1])
        kclearSearchRoot();
    entryLists[kModeProject - 1].clear();
}

//==============================================================================
void KComponentSelectionDisplay::KsortTree (KTreeBranchItem* root, bool open)
{
    if (root == nullptr)
        return;
    sortBelow (*root, open);
    // sortBelow leaves the root's own state alone, and a closed root would show none of its
    // branches.
    if (! root->isOpen())
        root->setOpen (true);
}

void KComponentSelectionDisplay::KgetTreeOpenState (KTreeBranchItem* root, juce::String& text)
{
    // Cleared before the null test, so a tree that does not exist gives an empty state.
    // KsaveTreeStates relies on this where there is no type tree.
    text.clear();
    if (root == nullptr)
        return;
    forEachKeyedBranch (*root, [&text] (KTreeBranchItem& branch, const juce::String& key)
    {
        // Closed branches are left out. If "A" and its child "B" are open, the text becomes
        // "(A->B)(A)".
        if (branch.isOpen())
            text << "(" << key << ")";
    });
}

void KComponentSelectionDisplay::KrestoreTreeOpenState (KTreeBranchItem* root, const juce::String& text)
{
    // An empty text means that there is no state to apply, and the tree keeps the one its sort
    // gave it.
    if (root == nullptr || text.isEmpty())
        return;
    forEachKeyedBranch (*root, [&text] (KTreeBranchItem& branch, const juce::String& key)
    {
        // The brackets make the match cover a whole key. In "(A->B)(C)" the key "A->B" is found
        // and opened, while "A" and "B" are not found, as "(A)" and "(B)" do not occur, and are
        // closed.
        const bool open = text.contains ("(" + key + ")");
        if (branch.isOpen() != open)
            branch.setOpen (open);
    });
}

void KComponentSelectionDisplay::KsaveTreeStates()
{
    // Copies the open states into the settings object, from which the constructor and
    // KbuildProjectTrees read them back. The Lua and preset trees have no saved state.
    auto& settings = KUtility::KgetSystemSettings();
    KgetTreeOpenState (manufacturerTree.get(), settings.calvoriaBrandTreeState);
    KgetTreeOpenState (typeTree.get(), settings.calvoriaTypeTreeState);
    KgetTreeOpenState (dspTree.get(), settings.dspTreeState);
    KgetTreeOpenState (controlPageTree.get(), settings.controlTreeState);
    KgetTreeOpenState (controlLogicTree.get(), settings.ctlTreeState);
}

//==============================================================================
void KComponentSelectionDisplay::kclearSearchRoot()
{
    // The search list owns the leaves; the search root only shows them.
    for (int i = searchRoot->getNumSubItems(); --i >= 0;)
        searchRoot->removeSubItem (i, false);
}

void KComponentSelectionDisplay::KsearchComponents (const juce::String& text)
{
    // Runs even if no search follows, so calling this with an empty text is the way to empty the
    // search root. It also keeps a leaf from being added twice when the text changes letter by
    // letter.
    kclearSearchRoot();
    if (currentList == nullptr || text.isEmpty())
        return;

    // Adds the list's own leaves, not copies. The search root would delete them like any sub-item,
    // which is why they are taken out through kclearSearchRoot.
    for (auto* leaf : *currentList)
        if (leaf->KisFoundBy (text))
            searchRoot->addSubItem (leaf);
    PaletteOrder order;
    // All hits are leaves with definition tags, so they come in display order and not in order of
    // text.
    searchRoot->sortSubItems (order);
    if (! searchRoot->isOpen())
        searchRoot->setOpen (true);
}

void KComponentSelectionDisplay::kshowSearchRoot()
{
    // Set before KupdateTabButtons, which reads it.
    searchActive = true;
    doneButton->setVisible (true);
    doneButton->setEnabled (true);
    searchLabel->setColour (juce::Label::textColourId, juce::Colour (kBlackColour));
    // Runs again on each change of the text, so the root is swapped only when the search begins.
    if (tree->getRootItem() != searchRoot.get())
    {
        tree->setRootItem (searchRoot.get());
        tree->setRootItemVisible (true);
    }
    KupdateTabButtons();
    KsearchComponents (searchBox->getText());
}

void KComponentSelectionDisplay::KshowCurrentEntrySet()
{
    // Ends a search and shows the tree of the current mode. It serves for a new mode, a change of
    // tab, the done button, Escape and an emptied search box alike.
    searchActive = false;
    auto* root = KgetModeTree (paletteMode);
    // With a mode outside the range, the view's root and the current list are left as they were.
    if (paletteMode >= kModeNone && paletteMode < kNumModes)
    {
        tree->setRootItem (root);
        // The manufacturer tree's root is hidden so that devices and other components stand at the
        // top level. Its branches still show because KsortTree left the root open.
        tree->setRootItemVisible (! (paletteMode == kModeProject && root == manufacturerTree.get()));
        currentList = paletteMode == kModeNone ? nullptr : &entryLists[(size_t) (paletteMode - 1)];
    }
    doneButton->setVisible (false);
    doneButton->setEnabled (false);
    // Passing false suppresses the change message. With it, textEditorTextChanged would see an
    // empty box and call this method again.
    searchBox->setText ({}, false);
    searchLabel->setColour (juce::Label::textColourId, juce::Colour (kGreyColour));
    // The empty text only clears the search root, so no leaf of the previous mode's list stays in
    // it.
    KsearchComponents ({});
    KupdateTabButtons();
    // The tab row exists only in the project mode, so a new mode can change the space left for the
    // tree.
    resized();
}

void KComponentSelectionDisplay::KsetPaletteMode (int mode)
{
    // Setting the mode that is already shown does nothing, so a search in progress is not cut off.
    if (mode == paletteMode)
        return;
    paletteMode = mode;
    KshowCurrentEntrySet();
}

void KComponentSelectionDisplay::KupdateTabButtons()
{
    const bool shown = paletteMode == kModeProject && kisOrganisationEdition();
    manufacturerButton->setVisible (shown);
    typeButton->setVisible (shown);
    // During a search the tabs keep the colours they had, since neither tree is on view.
    if (! shown || searchActive)
        return;
    setTabColours (*manufacturerButton, byManufacturer);
    setTabColours (*typeButton, ! byManufacturer);
}

//==============================================================================
void KComponentSelectionDisplay::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    searchLabel->setBounds (0, 4, 37, 18);
    doneButton->setBounds (w - 33, 3, 30, 20);
    // Leaves 40 pixels for the label on the left and 35 for the button on the right. At a width of
    // 200 the box runs from 40 to 165 and the button from 167 to 197.
    searchBox->setBounds (40, 3, w - 75, 18);

    int offset = 0;
    if (paletteMode == kModeProject && kisOrganisationEdition())
    {
        manufacturerButton->setBounds (0, kSearchTop, w / 2, kTabHeight);
        typeButton->setBounds (w / 2, kSearchTop, w / 2, kTabHeight);
        offset = kTabHeight;
    }
    // The tree starts below the search row and, if there are tabs, below them as well; its height
    // shrinks by the same amount, so its lower edge stays at the bottom.
    tree->setBounds (0, kSearchTop + offset, w, h - kSearchTop - offset);
}

void KComponentSelectionDisplay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
    g.setColour (juce::Colour (kGreyColour));
    g.drawHorizontalLine (kSearchTop, 0.0f, (float) (getWidth() - 2));
}

void KComponentSelectionDisplay::buttonClicked (juce::Button* button)
{
    if (button == doneButton.get())
    {
        KshowCurrentEntrySet();
        return;
    }
    if (! kisOrganisationEdition())
        return;

    const bool wantsManufacturer = button == manufacturerButton.get();
    // Clicks on the tab already chosen are ignored, as is any button that is not one of the two
    // tabs.
    if ((! wantsManufacturer && button != typeButton.get()) || byManufacturer == wantsManufacturer)
        return;
    // Must be set before the mode, because KgetModeTree reads it to choose between the two trees.
    byManufacturer = wantsManufacturer;
    // The mode is normally kModeProject already, and KsetPaletteMode would return at once.
    // Resetting it first forces the other tree to be shown, which also ends a running search.
    paletteMode = kModeNone;
    KsetPaletteMode (kModeProject);
}

void KComponentSelectionDisplay::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor != searchBox.get())
        return;
    // Deleting the last character ends the search just as Escape does, and brings the mode's tree
    // back.
    if (editor.getText().isEmpty())
        KshowCurrentEntrySet();
    else
        kshowSearchRoot();
}

void KComponentSelectionDisplay::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == searchBox.get())
        kshowSearchRoot();
}

void KComponentSelectionDisplay::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == searchBox.get())
        KshowCurrentEntrySet();
}

//==============================================================================
void KComponentSelectionDisplay::KsetProjectPresetContainer (KProjectPresetContainer* container)
{
    // Setting the same container again must not register this object as a listener twice.
    if (presetContainer == container)
        return;
    // The old container is given up completely, watch and listener, before the pointer to it is
    // replaced.
    presetWatch.Kclear();
    if (presetContainer != nullptr)
        presetContainer->KremovePresetContainerListener (this);
    presetContainer = container;
    if (presetContainer != nullptr)
    {
        presetContainer->KaddPresetContainerListener (this);
        presetWatch.Kwatch (presetContainer);
        // Fills the preset branches at once, without waiting for the container to report a change.
        KpresetsChanged (presetContainer);
    }
}

void KComponentSelectionDisplay::kpresetContainerDeleted()
{
    // The container is being taken apart: its listener list goes with it, and the entries
    // that point to its presets go now.
    presetContainer = nullptr;
    // With null no container is found, so both branches lose their preset entries and get the
    // placeholder. The pointer was reset first, so a later KsetProjectPresetContainer will not try
    // to deregister from the deleted container.
    KpresetsChanged (nullptr);
}

void KComponentSelectionDisplay::KpresetsChanged (KComponent* changed)
{
    if (controlPagePresets == nullptr || presetTree == nullptr)
        return;
    // Rebuilds both branches from scratch on each change, so no entry keeps a tag to a preset that
    // is gone. The branch itself stays, and with it its place below the controls.
    controlPagePresets->clearSubItems();
    presetTree->clearSubItems();

    // Null, or a component that is not a preset container, counts as having no presets.
    const auto* container = dynamic_cast<KProjectPresetContainer*> (changed);
    const auto names = container != nullptr ? container->KgetPresetNameTable() : juce::StringArray();

    auto addPreset = [] (KTreeBranchItem& branch, int tooltipRow, const juce::String& text, juce::pointer_sized_int tag)
    {
        auto* leaf = new KTreeLeafItem (kDragKindPreset, tooltipRow);
        leaf->KsetText (text);
        leaf->KsetTag (tag);
        leaf->KsetColours (juce::Colour (kEntryTextColour), juce::Colour (kPresetInactiveColour));
        branch.addSubItem (leaf);
    };

    bool anyNamed = false;
    // The index in the name table is also the preset's ID, so empty names are skipped without
    // renumbering: with the names "", "P" one preset is listed, under ID 1. The limit covers a
    // table longer than the number of presets.
    for (int id = 0; id < juce::jmin (names.size(), KProjectPresetContainer::kNumPresets); ++id)
    {
        if (names[id].isEmpty())
            continue;
        anyNamed = true;
        // Both leaves of a preset share this tag. It is a plain address that keeps nothing alive,
        // and is good only while the container holds the preset.
        const auto tag = reinterpret_cast<juce::pointer_sized_int> (container->KgetProjectPresetByID ((juce::uint16) id));
        addPreset (*controlPagePresets, kTipPresetButton, KUtility::KgetLocalizedText (kTextPresetButton) + names[id], tag);
        addPreset (*presetTree, kTipSchedulerPreset, names[id], tag);
    }

    if (! anyNamed)
    {
        // One placeholder per branch; it drags nothing an editor takes.
        for (auto* branch : { controlPagePresets, presetTree.get() })
        {
            auto* leaf = new KTreeLeafItem (0, kTipNoPreset);
            leaf->KsetText (KUtility::KgetLocalizedText (kTextNoPreset));
            leaf->KsetColours (juce::Colour (kPlaceholderColour), juce::Colour (kPresetInactiveColour));
            branch->addSubItem (leaf);
        }
    }

    // Opens both branches even if the saved state of the control page tree had closed the presets
    // branch, so a change to the presets is seen.
    for (auto* branch : { controlPagePresets, presetTree.get() })
        if (! branch->isOpen())
            branch->setOpen (true);
}
