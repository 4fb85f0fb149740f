/*
 * Puts known definitions into the process-wide libraries, builds a KComponentSelectionDisplay over
 * them and checks what the palette offers. The palette reads the libraries and settings when it
 * builds its trees, so both have to be in place beforehand, and the definitions must outlive the
 * palette because its leaves carry their addresses. Trees and search results are turned into text
 * for comparison. Some tests put the palette in a window and use the mouse and keys; the last two
 * load the shipped libraries in place of the fixture.
 */
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDragableDefinition.h"
#include "definitions/KLuaDeviceDriverDefinition.h"
#include "definitions/KLuaDeviceDriverDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "foundation/KEditionLookups.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "project/KProjectPreset.h"
#include "project/KProjectPresetContainer.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/editors/KComponentSelectionDisplay.h"
#include "ui/editors/KPaletteCategories.h"
#include "ui/widgets/KTreeBranchItem.h"
#include "ui/widgets/KTreeLeafItem.h"

#include <gtest/gtest.h>

namespace
{
    // One definition in short form: the library it belongs to and the attributes that are put
    // between "<DEFINITION " and "/>".
    struct FixtureEntry
    {
        KDefinitionLibraryMember library;
        const char* attributes;
    };

    // Two makers, a hidden entry, a super-user entry, drawing elements in two libraries, the
    // two meanings of CONFERENCING, an unknown category and an order of -1.
    const FixtureEntry kFixtureLibrary[] = {
        { K_LIBRARY_PEMBRA_DEVICE, R"(ID="1001" NAME="PX-8" CAT1="PEMBRA" CAT2="PROCESSOR" MANUFACTURER="Kelvan" DISPLAY_ORDER="2")" },
        { K_LIBRARY_PEMBRA_DEVICE, R"(ID="1002" NAME="PX-4" CAT1="PEMBRA" CAT2="PROCESSOR" MANUFACTURER="Kelvan" DISPLAY_ORDER="1")" },
        { K_LIBRARY_PEMBRA_DEVICE, R"(ID="1003" NAME="PX-Last" CAT1="PEMBRA" CAT2="PROCESSOR" MANUFACTURER="Kelvan" DISPLAY_ORDER="-1")" },
        { K_LIBRARY_PEMBRA_DEVICE, R"(ID="1004" NAME="PX-Ghost" CAT1="PEMBRA" CAT2="PROCESSOR" MANUFACTURER="Kelvan" HIDDEN="TRUE")" },
        { K_LIBRARY_PEMBRA_DEVICE, R"(ID="1005" NAME="Rack Sketch" CAT1="DRAWING_ELEMENTS" CAT2="" MANUFACTURER="Kelvan")" },
        { K_LIBRARY_PEMBRA_DEVICE, R"(ID="1006" NAME="BL Amp Dial" CAT1="AMPLIFIER" CAT2="OTHERS" MANUFACTURER="Brightline")" },
        { K_LIBRARY_PEMBRA_DEVICE, R"(ID="1007" NAME="Old Unit" CAT1="HIDDEN" CAT2="PROCESSOR" MANUFACTURER="Kelvan")" },
        { K_LIBRARY_SYSTEM_COMPONENT, R"(ID="2001" NAME="Ceiling Speaker" CAT1="SPEAKER" CAT2="" MANUFACTURER="Brightline")" },
        { K_LIBRARY_SYSTEM_COMPONENT, R"(ID="2002" NAME="Line" CAT1="DRAWING_ELEMENTS" CAT2="")" },
        { K_LIBRARY_SYSTEM_COMPONENT, R"(ID="2003" NAME="Talk Station" CAT1="CONFERENCING" CAT2="SPEAKER")" },
        { K_LIBRARY_SYSTEM_COMPONENT, R"(ID="2004" NAME="Vote Box" CAT1="CONFERENCING" CAT2="LOGICS")" },
        { K_LIBRARY_SYSTEM_COMPONENT, R"(ID="2005" NAME="Odd Thing" CAT1="WIDGETS" CAT2="")" },
        { K_LIBRARY_DSP, R"(ID="3001" NAME="Dial Gain" CAT1="CONTROLS" CAT2="")" },
        { K_LIBRARY_DSP, R"(ID="3002" NAME="DIAL Mixer" CAT1="MIXERS" CAT2="" DISPLAY_ORDER="5")" },
        { K_LIBRARY_DSP, R"(ID="3003" NAME="Mixer Eight" CAT1="MIXERS" CAT2="" DISPLAY_ORDER="1")" },
        { K_LIBRARY_DSP, R"(ID="3004" NAME="Service Dial" CAT1="SUPER_USER" CAT2="")" },
        { K_LIBRARY_DSP, R"(ID="3005" NAME="Hidden Dial" CAT1="MIXERS" CAT2="" HIDDEN="TRUE")" },
        { K_LIBRARY_CTL, R"(ID="7001" NAME="And Gate" CAT1="CTL_LOGICS" CAT2="")" },
        { K_LIBRARY_CONTROL, R"(ID="4001" NAME="Knob" CAT1="CONTROLS" CAT2="DIALS")" },
        { K_LIBRARY_CONTROL, R"(ID="4002" NAME="Fader" CAT1="CONTROLS" CAT2="SLIDERS")" },
        { K_LIBRARY_THIRD_PARTY_CONTROL, R"(ID="6001" NAME="Remote Button" CAT1="3RD_PARTY_CONTROL" CAT2="TOGGLES")" },
        { K_LIBRARY_GENERIC_CONTROL, R"(ID="5001" NAME="Generic Meter" CAT1="3RD_PARTY_CONTROL" CAT2="METERS")" },
    };

    /** The fixture definitions in the process-wide libraries for the life of the object. */
    struct FixtureLibrary
    {
        FixtureLibrary()
        {
            // Adds the entries in the order of the table. The palette's own sorting is what turns
            // them into the orders the tests expect, such as PX-4 before PX-8.
            for (const auto& entry : kFixtureLibrary)
                scopes.push_back (std::make_unique<KTest::KScopedDefinition> (
                    entry.library, KTest::KloadDefinition (std::make_unique<KDragableDefinition>(),
                                                           juce::String ("<DEFINITION ") + entry.attributes + "/>")));
        }
        // Each scope keeps one definition in its library, so the libraries lose the fixture again
        // when this vector is destroyed.
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> scopes;
    };

    /** The tree below an item as text: "Branch{Leaf,Sub{Leaf}}", open branches marked "+". */
    juce::String describe (juce::TreeViewItem* item, bool withOpenMarks = false)
    {
        // Null is an ordinary input here: in mode 0 the tree view has no root item, and the table
        // of modes expects "none" for it.
        if (item == nullptr)
            return "none";
        if (auto* leaf = dynamic_cast<KTreeLeafItem*> (item))
            return leaf->KgetText();
        auto* branch = dynamic_cast<KTreeBranchItem*> (item);
        // An item that is neither a leaf nor a branch shows as "?", so an unexpected kind of item
        // fails the comparison instead of ending the test.
        juce::String text = (withOpenMarks && item->isOpen() ? "+" : "") + (branch != nullptr ? branch->KgetText() : juce::String ("?"));
        juce::StringArray children;
        for (int i = 0; i < item->getNumSubItems(); ++i)
            children.add (describe (item->getSubItem (i), withOpenMarks));
        // The braces are written even without children. An empty branch reads "Project Presets{}"
        // and cannot be taken for a leaf of that name.
        return text + "{" + children.joinIntoString (",") + "}";
    }

    // Reads one level only, as the results are a flat list of leaves below the search root. The
    // order is that of the palette; callers that do not want to depend on it sort first.
    juce::StringArray searchResults (KComponentSelectionDisplay& palette)
    {
        juce::StringArray texts;
        auto* root = palette.KgetSearchRoot();
        for (int i = 0; i < root->getNumSubItems(); ++i)
            texts.add (dynamic_cast<KTreeLeafItem*> (root->getSubItem (i))->KgetText());
        return texts;
    }

    // Each test makes its palette as a local, so the palette is gone before the library member
    // takes the definitions away. A test that needs other settings changes them before it makes
    // the palette.
    class Palette : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        KTest::KScopedBranding branding { 9, "Console" }; // this build's edition: no type tree
        FixtureLibrary library;
    };

    /** The first leaf below the item (or in the list) that stands for the definition. */
    KTreeLeafItem* leafFor (juce::TreeViewItem* item, const KObjectDefinition* definition)
    {
        // Goes down the tree depth first and compares the definition's address, which the leaf
        // keeps as its tag. The displayed text does not matter, so an entry is found even when its
        // name carries a suffix.
        if (item == nullptr)
            return nullptr;
        if (auto* leaf = dynamic_cast<KTreeLeafItem*> (item))
            return leaf->KgetTag() == reinterpret_cast<juce::pointer_sized_int> (definition) ? leaf : nullptr;
        for (int i = 0; i < item->getNumSubItems(); ++i)
            if (auto* found = leafFor (item->getSubItem (i), definition))
                return found;
        return nullptr;
    }

    // The same search in the flat list that feeds the search results. Its leaves are separate
    // objects from those in the tree, so tests check both to be sure an entry is missing
    // everywhere. A null list, as in mode 0, finds nothing.
    KTreeLeafItem* leafFor (const juce::OwnedArray<KTreeLeafItem>* list, const KObjectDefinition* definition)
    {
        if (list != nullptr)
            for (auto* leaf : *list)
                if (leaf->KgetTag() == reinterpret_cast<juce::pointer_sized_int> (definition))
                    return leaf;
        return nullptr;
    }

    /** Types the text into the palette's search box as the box tells it (on the message loop). */
    void setSearchText (KComponentSelectionDisplay& palette, const juce::String& text)
    {
        palette.KgetSearchBox().setText (text, true);
        // The box reports its change on the message loop. Without this the palette would still be
        // in its old state when the caller looks at it.
        KTest::KdeliverMessages();
    }
}

TEST (PaletteCategories, TableRowsAndTheTwoConferencingRows)
{
    EXPECT_EQ (54, (int) std::size (gPaletteCategories));
    EXPECT_EQ (10, gPaletteCategories[0].order);
    // Rows 1 to 7 are numbered without a gap, from 100 to 106; row 0 stands before them with 10.
    for (int row = 1; row < 8; ++row)
        EXPECT_EQ (99 + row, gPaletteCategories[row].order) << row;
    EXPECT_STREQ ("HIDDEN", gPaletteCategories[53].key);

    struct LookupCase
    {
        const char* first;
        const char* second;
        const char* firstText;
        int firstOrder;
        const char* secondText;
        int secondOrder;
    };
    // CONFERENCING has two rows, and the second key picks one: with SPEAKER or PEMBRA it is the
    // equipment row, order 120, while LOGICS, an unknown key or an empty one give order 210. A key
    // that the table lacks, such as WIDGETS, is shown as it is and gets order 900.
    const LookupCase cases[] = {
        { "CONFERENCING", "SPEAKER", "Conferencing Equipment", 120, "Speakers", 115 },
        { "CONFERENCING", "PEMBRA", "Conferencing Equipment", 120, "Kelvan", 10 },
        { "CONFERENCING", "LOGICS", "Conferencing", 210, "Logic", 211 },
        { "CONFERENCING", "WIDGETS", "Conferencing", 210, "WIDGETS", 900 },
        { "CONFERENCING", "", "Conferencing", 210, "", 900 },
        { "MIXERS", "DIALS", "Mixers", 207, "Dials", 304 },
        { "WIDGETS", "OTHERS", "WIDGETS", 900, "Others", 1004 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.first) + "/" + c.second);
        KPaletteCategoryLookup first, second;
        KlookUpPaletteCategories (c.first, c.second, first, second);
        EXPECT_EQ (juce::String (c.firstText), first.text);
        EXPECT_EQ (c.firstOrder, first.order);
        EXPECT_EQ (juce::String (c.secondText), second.text);
        EXPECT_EQ (c.secondOrder, second.order);
    }
}

TEST (PaletteCategories, BranchesShowInterfaceTextsInTheInterfaceLanguage)
{
    KTest::KScopedProcessStateReset stateReset;
    // Listed in the order of the table's rows, since the loop pairs them by index. A new category
    // needs its text at the same place here.
    const char* const english[kNumPaletteCategories] = {
        "Kelvan", "Calvoria", "Zel", "Calvoria Panels", "Gallenta", "Tapview", "Mini Panels", "JOV I/O",
        "Processors", "Audio Processors", "Video Processors", "Dante Interface Devices", "Network Endpoints",
        "Mixers", "Amplifiers", "Microphones", "Speakers", "Media Center", "Control Devices", "User Interfaces",
        "Network Equipment", "Conferencing Equipment", "Special Purpose Devices", "Legacy Devices", "Signals",
        "Meters", "Delays", "Equalizers", "Filters", "Mixers", "Dynamics", "Generators", "Conferencing", "Logic",
        "Control", "Sliders", "Toggles", "Meters", "Dials", "3rd Party Device Control Elements", "Network IO",
        "Logic Processing Modules", "Percentage Value Processing Modules", "Numeric Value Processing Modules",
        "Byte Stream Processing Modules", "Value Conversion Modules", "Data Feedback Modules",
        "User Interface Modules", "Lua Script", "User Defined Devices", "Drawing Elements", "Image Elements",
        "Others", "Unknown"
    };
    for (int i = 0; i < kNumPaletteCategories; ++i)
    {
        SCOPED_TRACE (gPaletteCategories[i].key);
        EXPECT_EQ (juce::String (english[i]), KUtility::KgetLocalizedText (gPaletteCategories[i].textRow));
    }

    KUtility::KsetTextLanguage (3);
    KPaletteCategoryLookup first, second;
    // The two keys belong to rows 14 and 3, whose English texts are "Amplifiers" and "Calvoria
    // Panels".
    KlookUpPaletteCategories ("AMPLIFIER", "CALPANEL", first, second);
    EXPECT_EQ (KUtility::KgetLocalizedText (gPaletteCategories[14].textRow), first.text);
    // Needed beside the comparison before it: if both sides fell back to English they would still
    // be equal to each other.
    EXPECT_NE (juce::String ("Amplifiers"), first.text);
    EXPECT_EQ (KUtility::KgetLocalizedText (gPaletteCategories[3].textRow), second.text);
    EXPECT_NE (juce::String ("Calvoria Panels"), second.text);
}

TEST_F (Palette, EntrySetOfEveryMode)
{
    KComponentSelectionDisplay palette;
    // A new palette shows no tree until a mode is set, although its trees are already built.
    EXPECT_EQ (nullptr, palette.KgetTreeView().getRootItem());
    EXPECT_EQ (nullptr, palette.KgetTypeTree()); // edition 9 has no type tree

    struct ModeCase
    {
        int mode;
        const char* tree;
        bool rootVisible;
        int entries;
    };
    // In mode 1 PX-4 comes before PX-8 by display order, and PX-Last with -1 goes to the end.
    // PX-Ghost, flagged hidden, and Old Unit, with the category HIDDEN, are missing. An empty
    // second category puts the leaf directly into the first branch, as with Ceiling Speaker.
    // Schematic modes add the drawing elements of the system component library, so Line appears
    // there and Rack Sketch does not. Mode 6 leaves out the third-party library and with it Remote
    // Button.
    const ModeCase cases[] = {
        { 1,
          "System Components{Devices{Kelvan{Processors{PX-4,PX-8,PX-Last}},Amplifiers{Others{BL Amp Dial}},Speakers{Ceiling Speaker},"
          "Conferencing Equipment{Speakers{Talk Station}},Conferencing{Logic{Vote Box}},WIDGETS{Odd Thing}},"
          "Other System Components{Drawing Elements{Rack Sketch,Line}}}",
          false, 10 },
        { 2, "DSP Modules{Mixers{Mixer Eight,DIAL Mixer},Control{Dial Gain},Drawing Elements{Line}}", true, 4 },
        { 3, "Controller Control Modules{Logic Processing Modules{And Gate},Drawing Elements{Line}}", true, 2 },
        { 4, "Panel Control Components{Control{Sliders{Fader},Dials{Knob}},3rd Party Device Control Elements{Toggles{Remote Button},"
             "Meters{Generic Meter}},Project Presets{}}", true, 4 },
        { 5, "Project Presets{}", true, 0 },
        { 6, "Lua UI Components{Control{Sliders{Fader},Dials{Knob}},3rd Party Device Control Elements{Meters{Generic Meter}}}", true, 3 },
        { 0, "none", true, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        // One palette runs through all the modes, so each step also shows that nothing of the mode
        // before is left. Mode 0 comes last and has to take the previous root out of the view.
        palette.KsetPaletteMode (c.mode);
        EXPECT_EQ (c.mode, palette.KgetPaletteMode());
        EXPECT_EQ (juce::String (c.tree), describe (palette.KgetTreeView().getRootItem()));
        // A count of -1 stands for no list at all, which is not the same as the empty list of mode
        // 5.
        if (c.entries < 0)
        {
            EXPECT_EQ (nullptr, palette.KgetCurrentEntryList());
            continue;
        }
        // Mode 1 hides its root, so that "Devices" and "Other System Components" appear as the top
        // level.
        EXPECT_EQ (c.rootVisible, palette.KgetTreeView().isRootItemVisible());
        ASSERT_NE (nullptr, palette.KgetCurrentEntryList());
        EXPECT_EQ (c.entries, palette.KgetCurrentEntryList()->size());
        EXPECT_FALSE (palette.KgetManufacturerButton().isVisible());
    }
}

TEST_F (Palette, SuperUserShowsSuperUserEntries)
{
    // Set before the palette is made, because the constructor already builds the trees with the
    // settings of that moment.
    KUtility::KgetSystemSettings().superUser = true;
    KComponentSelectionDisplay palette;
    palette.KsetPaletteMode (KComponentSelectionDisplay::kModeDSPSchematic);
    // SUPER_USER has no row among the categories, so the branch shows the key itself. Hidden Dial
    // stays away: the super user does not see entries flagged as hidden.
    EXPECT_EQ (juce::String ("DSP Modules{Mixers{Mixer Eight,DIAL Mixer},Control{Dial Gain},SUPER_USER{Service Dial},Drawing Elements{Line}}"),
               describe (palette.KgetTreeView().getRootItem()));
}

TEST_F (Palette, RegionAndEditionFilter)
{
    struct FilterCase
    {
        const char* attributes;
        int regionIndex;
        const char* regionName;
        const char* editionName;
        bool superUser;
        bool offered;
    };
    // "Asia Pacific" is refused for Europe in the second case. The three cases after it change one
    // thing each, namely region index 0, an empty region name and the super user, and each of
    // these lets the entry through. A list such as "Europe,Asia" passes when it contains the
    // region. The OEM attribute works alike: OEM_ALL or an empty edition name passes, another name
    // does not.
    const FilterCase cases[] = {
        { R"(REGION="All")", 3, "Europe", "", false, true },
        { R"(REGION="Asia Pacific")", 3, "Europe", "", false, false },
        { R"(REGION="Asia Pacific")", 0, "Europe", "", false, true },
        { R"(REGION="Asia Pacific")", 3, "", "", false, true },
        { R"(REGION="Asia Pacific")", 3, "Europe", "", true, true },
        { R"(REGION="Europe,Asia")", 3, "Europe", "", false, true },
        { R"(OEM="OEM_ALL")", 0, "", "Brightline", false, true },
        { R"(OEM="Halden")", 0, "", "Brightline", false, false },
        { R"(OEM="Halden")", 0, "", "", false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes + juce::String (" ") + c.regionName);
        auto& settings = KUtility::KgetSystemSettings();
        settings.region = c.regionIndex;
        settings.superUser = c.superUser;
        // The definition is not put into a library; the filter is asked directly. The region index
        // and the super-user flag reach it through the settings, the two names as arguments.
        const auto definition = KTest::KloadDefinition (std::make_unique<KDragableDefinition>(),
                                                        juce::String (R"(<DEFINITION ID="9" NAME="X" )") + c.attributes + "/>");
        EXPECT_EQ (c.offered, KComponentSelectionDisplay::KisOfferedInRegionAndEdition (*definition, c.regionName, c.editionName, true));
    }
}

TEST_F (Palette, TheRegionTableHidesWhatTheSettingsRegionIsNotOffered)
{
    const juce::StringArray regions ({ "All", "Europe", "North_America", "South_America", "Africa", "Asia_Pacific", "China", "Others" });
    // Runs one step past both ends of the table. An index out of range, -1 or kNumRegions, has to
    // answer an empty name.
    for (int index = -1; index <= KUtility::kNumRegions; ++index)
        EXPECT_EQ (index >= 0 && index < KUtility::kNumRegions ? regions[index] : juce::String(), KUtility::KgetRegionName (index)) << index;

    // Sold in two regions, whose names are separated by a blank. In the table they are at 1 and 5.
    const auto tuner = KTest::KscopedPembraModel (1101, "Band Tuner", R"( CAT1="MEDIA_CENTER" CAT2="OTHERS" REGION="Europe Asia_Pacific")");
    const auto anywhere = KTest::KscopedPembraModel (1102, "World Tuner", R"( CAT1="MEDIA_CENTER" CAT2="OTHERS" REGION="All")");
    for (int index = 0; index <= KUtility::kNumRegions; ++index)
    {
        SCOPED_TRACE (index);
        // The region counts when the trees are built, so each round sets it first and then makes a
        // new palette.
        KUtility::KgetSystemSettings().region = index;
        KComponentSelectionDisplay palette;
        palette.KsetPaletteMode (KComponentSelectionDisplay::kModeProject);
        // Offered where it is sold, in the region "All" and for an index the table lacks.
        const bool offered = index == 0 || index == 1 || index == 5 || index == KUtility::kNumRegions;
        // The index past the table passes because its name is empty, and an empty region name
        // filters nothing.
        EXPECT_EQ (offered, leafFor (palette.KgetManufacturerTree(), tuner->KgetDefinition()) != nullptr);
        EXPECT_EQ (offered, leafFor (palette.KgetCurrentEntryList(), tuner->KgetDefinition()) != nullptr) << "the search copy";
        // An entry for "All" has to be there in each round, which shows that the tree was built
        // and the tuner is missing for its region alone.
        EXPECT_NE (nullptr, leafFor (palette.KgetManufacturerTree(), anywhere->KgetDefinition()));
    }
}

TEST_F (Palette, ObsoleteDSPModulesAreNotOffered)
{
    // Built as real DSP module definitions and not as the plain ones of the fixture, since the
    // flag belongs to that kind. IDs 3006 and 7002 are not used by the fixture.
    KTest::KScopedDefinition old (K_LIBRARY_DSP, KTest::KdspModuleDefinition (
                                                     R"(<DEFINITION ID="3006" NAME="Old Mixer" CAT1="MIXERS" CAT2="" OBSOLETE="TRUE"/>)"));
    KTest::KScopedDefinition oldBlock (K_LIBRARY_CTL, KTest::KdspModuleDefinition (
                                                          R"(<DEFINITION ID="7002" NAME="Old Gate" CAT1="CTL_LOGICS" CAT2="" OBSOLETE="TRUE"/>)"));
    KComponentSelectionDisplay palette;
    palette.KsetPaletteMode (KComponentSelectionDisplay::kModeDSPSchematic);
    // Exactly the tree that the fixture gives without the old module, which would otherwise be a
    // third leaf below Mixers.
    EXPECT_EQ (juce::String ("DSP Modules{Mixers{Mixer Eight,DIAL Mixer},Control{Dial Gain},Drawing Elements{Line}}"),
               describe (palette.KgetTreeView().getRootItem()));
    // The tree and the search list are filled separately, so the module has to be missing from the
    // results as well.
    setSearchText (palette, "old");
    EXPECT_TRUE (searchResults (palette).isEmpty());

    // The flag hides DSP modules only.
    palette.KsetPaletteMode (KComponentSelectionDisplay::kModeControlSchematic);
    EXPECT_TRUE (describe (palette.KgetTreeView().getRootItem()).contains ("Old Gate"));
}

TEST_F (Palette, ADeviceDrivenByALuaDriverShowsTheStateOfItsDriver)
{
    // Sends the driver's cache file to a temporary folder. It has to exist before the file's path
    // is asked for.
    KTest::KTemporaryAppData appData;
    // CTL_PCOL names the driver by its ID. 4000001 is the driver added below, while no driver has
    // the 4000002 of the second device.
    const auto codec = KTest::KscopedPembraModel (1101, "Room Codec", R"( CAT1="CONFERENCING" CAT2="OTHERS" CTL_DRIVER_TYPE="1" CTL_PCOL="4000001")");
    const auto lone = KTest::KscopedPembraModel (1102, "Lone Codec", R"( CAT1="CONFERENCING" CAT2="OTHERS" CTL_DRIVER_TYPE="1" CTL_PCOL="4000002")");
    auto loaded = KTest::KloadDefinition (std::make_unique<KLuaDeviceDriverDefinition>(),
                                          R"(<DEFINITION ID="4000001" NAME="ROOMCODEC" DESC="Room codec driver" PROCESSOR="" VERSION="1.0.0"/>)");
    // Taken before the definition is moved into the scope. Moving the owning pointer leaves the
    // object where it is, so the address stays good for the changes in the loop.
    auto* driver = dynamic_cast<KLuaDeviceDriverDefinition*> (loaded.get());
    ASSERT_NE (nullptr, driver);
    KTest::KScopedDefinition driverScope (K_LIBRARY_LUA_DRIVER, std::move (loaded));
    const auto cacheFile = juce::File (KLuaDeviceDriverDefinitionLibrary::KgetDriverCacheFilePath (4000001));

    struct Case
    {
        const char* name;
        bool installing, cached;
        const char* suffix;
        bool active;
        int tooltip;
        bool asksForDoubleClicks;
    };
    // The order matters: the cache file written for the last case stays on disk, so the two cases
    // without a file have to come first.
    const Case cases[] = {
        { "not installed", false, false, " - Not Installed Yet.", false, 211, true },
        { "being installed", true, false, " - Loading ...", false, 212, false },
        { "installed", false, true, "", true, 9, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        driver->KsetInstalling (c.installing);
        if (c.cached)
        {
            ASSERT_TRUE (cacheFile.getParentDirectory().createDirectory().wasOk());
            // The version in the file's header is the 1.0.0 of the driver definition.
            ASSERT_TRUE (cacheFile.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?><KELVAN><KELVAN_HEADER XML_TYPE="15" )"
                                                    R"(XML_LUA_VERSION="1.0.0"/></KELVAN>)"));
        }
        // The driver looks for its file when it is told to, so this has to follow the writing and
        // come before the palette is built.
        driver->KupdateCacheState();
        ASSERT_EQ (c.cached, driver->KisCached());

        // The suffix, the tooltip and the active state are given to a leaf when it is made. A new
        // palette is therefore needed for each state of the driver.
        KComponentSelectionDisplay palette;
        palette.KsetPaletteMode (KComponentSelectionDisplay::kModeProject);
        for (auto* leaf : { leafFor (palette.KgetManufacturerTree(), codec->KgetDefinition()),
                            leafFor (palette.KgetCurrentEntryList(), codec->KgetDefinition()) })
        {
            ASSERT_NE (nullptr, leaf);
            // The loop visits the leaf in the tree and the copy in the search list. They differ in
            // the maker's name in front, so the expected name follows the kind of leaf, and the
            // suffix has to be on both.
            const auto name = leaf->KgetText().startsWith ("Kelvan - ") ? juce::String ("Kelvan - Room Codec") : juce::String ("Room Codec");
            EXPECT_EQ (name + c.suffix, leaf->KgetText());
            EXPECT_EQ (c.active, leaf->KisActive());
            EXPECT_EQ (KUtility::KgetLocalizedShortText (c.tooltip), leaf->getTooltip());
            EXPECT_EQ (c.asksForDoubleClicks, leaf->KisDoubleClickNotify());
            // Kept in a local variable while the data read out of it is in use.
            const auto description = leaf->getDragSourceDescription();
            const auto* dragged = KDragAndDropData::KfromDescription (description);
            ASSERT_NE (nullptr, dragged);
            // An inactive leaf can still be dragged, but with kind 0, which says that it carries
            // nothing to place.
            EXPECT_EQ (c.active ? KComponentSelectionDisplay::kDragKindDevice : 0, dragged->dragKind) << "a device without its driver is not placed";
        }

        // A device whose driver the library does not hold keeps its plain entry.
        auto* plain = leafFor (palette.KgetManufacturerTree(), lone->KgetDefinition());
        // Unknown is not the same as not installed: with no driver definition to ask, the entry
        // keeps its name without a suffix and stays active.
        ASSERT_NE (nullptr, plain);
        EXPECT_EQ ("Lone Codec", plain->KgetText());
        EXPECT_TRUE (plain->KisActive());
    }
}

TEST_F (Palette, OrganisationTabsOnlyInEditionsZeroAndSeven)
{
    for (int edition : { 0, 7, 3 })
    {
        SCOPED_TRACE (edition);
        // Replaces the fixture's edition 9 until the end of this round. The palette is made after
        // it and goes before it.
        KTest::KScopedBranding branding (edition, "Console");
        KComponentSelectionDisplay palette;
        // The tree view gets its place when the palette is laid out, so a size is needed before
        // its y can be checked.
        palette.setSize (240, 400);
        palette.KsetPaletteMode (KComponentSelectionDisplay::kModeProject);
        const bool tabs = edition != 3;
        EXPECT_EQ (tabs, palette.KgetManufacturerButton().isVisible());
        EXPECT_EQ (tabs, palette.KgetTypeButton().isVisible());
        EXPECT_EQ (tabs, palette.KgetTypeTree() != nullptr);
        // The row with the two tabs takes 20 pixels. Without it the tree moves up from 45 to 25.
        EXPECT_EQ (tabs ? 45 : 25, palette.KgetTreeView().getY());
        EXPECT_EQ (palette.KgetManufacturerTree(), palette.KgetTreeView().getRootItem());

        // A press on the active tab changes nothing; the other tab shows the type tree.
        palette.buttonClicked (&palette.KgetManufacturerButton());
        EXPECT_TRUE (palette.KisByManufacturer());
        // Edition 3 hides the button but the handler can still be called. It must not switch then,
        // because there is no type tree to show.
        palette.buttonClicked (&palette.KgetTypeButton());
        EXPECT_EQ (! tabs, palette.KisByManufacturer());
        if (! tabs)
            continue;
        EXPECT_EQ (palette.KgetTypeTree(), palette.KgetTreeView().getRootItem());
        EXPECT_TRUE (palette.KgetTreeView().isRootItemVisible());
        // The type tree turns the two upper levels round: the category is outside and the maker
        // inside, where the other tree has Kelvan above Processors.
        EXPECT_TRUE (describe (palette.KgetTypeTree()).contains ("Processors{Kelvan{PX-4,PX-8,PX-Last}}"));
        // The pressed tab gets the first colour and the other one the second, so both have to be
        // set again with each change.
        EXPECT_EQ (juce::Colour (0xffbfc6cd), palette.KgetTypeButton().findColour (juce::TextButton::buttonColourId));
        EXPECT_EQ (juce::Colour (0xffd3d3d3), palette.KgetManufacturerButton().findColour (juce::TextButton::buttonColourId));
        palette.buttonClicked (&palette.KgetManufacturerButton());
        EXPECT_EQ (palette.KgetManufacturerTree(), palette.KgetTreeView().getRootItem());
        // The visible root belongs to the type tree. Going back has to hide it again, and not just
        // put the other tree in.
        EXPECT_FALSE (palette.KgetTreeView().isRootItemVisible());
    }
}

TEST_F (Palette, DefaultOpenStateAndRoundTripThroughTheSettings)
{
    KComponentSelectionDisplay palette;
    // No saved state: "Devices", the maker's own branch below it and "Other System Components".
    EXPECT_EQ (juce::String ("+System Components{+Devices{+Kelvan{Processors{PX-4,PX-8,PX-Last}},Amplifiers{Others{BL Amp Dial}},"
                             "Speakers{Ceiling Speaker},Conferencing Equipment{Speakers{Talk Station}},Conferencing{Logic{Vote Box}},"
                             "WIDGETS{Odd Thing}},+Other System Components{Drawing Elements{Rack Sketch,Line}}}"),
               describe (palette.KgetManufacturerTree(), true));

    // Open a third-level branch, close another, save, rebuild: exactly those come back.
    auto* kelvan = palette.KgetDevicesBranch()->getSubItem (0);
    kelvan->getSubItem (0)->setOpen (true);
    palette.KgetOtherComponentsBranch()->setOpen (false);
    // The second branch of the schematic tree, "Control". The tree is changed and saved without
    // being the one on show.
    palette.KgetModeTree (2)->getSubItem (1)->setOpen (false);
    palette.KsaveTreeStates();
    const auto& settings = KUtility::KgetSystemSettings();
    // Each open branch is written as its path in round brackets, the names joined by "->" and the
    // inner branches before the outer ones. Closed branches are left out, such as "Other System
    // Components", and so is the root.
    EXPECT_EQ (juce::String ("(Devices->Kelvan->Processors)(Devices->Kelvan)(Devices)"), settings.calvoriaBrandTreeState);
    EXPECT_EQ (juce::String ("(Mixers)(Drawing Elements)"), settings.dspTreeState);
    // Edition 9 has no type tree, so its text stays empty.
    EXPECT_TRUE (settings.calvoriaTypeTreeState.isEmpty());

    const auto before = describe (palette.KgetManufacturerTree(), true);
    // The rebuild makes new items, so what is open afterwards can come only from the saved text.
    palette.KbuildProjectTrees();
    EXPECT_EQ (before, describe (palette.KgetManufacturerTree(), true));

    KComponentSelectionDisplay second;
    // A second palette reads the same settings in its constructor, which shows that the state does
    // not depend on the first one.
    EXPECT_EQ (describe (palette.KgetModeTree (2), true), describe (second.KgetModeTree (2), true));
}

TEST_F (Palette, MalformedOpenStateTextsOpenOnlyWhatTheyName)
{
    KComponentSelectionDisplay palette;
    auto* dsp = palette.KgetModeTree (KComponentSelectionDisplay::kModeDSPSchematic);
    // Taken before any text is applied, while the settings are still empty: all the branches of
    // this tree start open.
    const juce::String sorted = describe (dsp, true);
    EXPECT_EQ (juce::String ("+DSP Modules{+Mixers{Mixer Eight,DIAL Mixer},+Control{Dial Gain},+Drawing Elements{Line}}"), sorted);

    struct StateCase
    {
        const char* text;
        const char* tree;
    };
    // An empty text means the default, with all branches open; any other text opens just what it
    // names. "(Mixers" has no closing bracket and names nothing, so everything closes. Unknown
    // paths and surplus brackets are passed over. Names are compared with their case, so
    // "(mixers)" finds nothing, and a path that ends at a leaf, like "Control->Dial Gain", has no
    // effect. The root stays open throughout.
    const StateCase cases[] = {
        { "", "+DSP Modules{+Mixers{Mixer Eight,DIAL Mixer},+Control{Dial Gain},+Drawing Elements{Line}}" },
        { "(Mixers", "+DSP Modules{Mixers{Mixer Eight,DIAL Mixer},Control{Dial Gain},Drawing Elements{Line}}" },
        { "(Mixers)(Nothing->Here)((Control", "+DSP Modules{+Mixers{Mixer Eight,DIAL Mixer},Control{Dial Gain},Drawing Elements{Line}}" },
        { ")(mixers)(Drawing Elements)))", "+DSP Modules{Mixers{Mixer Eight,DIAL Mixer},Control{Dial Gain},+Drawing Elements{Line}}" },
        { "(Control->Dial Gain)(Control)", "+DSP Modules{Mixers{Mixer Eight,DIAL Mixer},+Control{Dial Gain},Drawing Elements{Line}}" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // All the texts go to the same tree, one after the other. Each one therefore also has to
        // close what the one before had opened.
        KComponentSelectionDisplay::KrestoreTreeOpenState (dsp, c.text);
        EXPECT_EQ (juce::String (c.tree), describe (dsp, true));
    }
}

TEST_F (Palette, SearchFindsByNameAndMakerIgnoringCaseAndEndsCleanly)
{
    KComponentSelectionDisplay palette;
    palette.KsetPaletteMode (KComponentSelectionDisplay::kModeDSPSchematic);

    struct SearchCase
    {
        int mode;
        const char* text;
        juce::StringArray found;
    };
    // "dial" does not find Service Dial or Hidden Dial, because the search looks through the
    // entries the palette offers and not through the library. "brightline" matches by the maker,
    // which is part of the text of a search copy.
    const SearchCase cases[] = {
        { 2, "dial", { "Dial Gain", "DIAL Mixer" } },
        { 2, "DIAL", { "Dial Gain", "DIAL Mixer" } },
        { 2, "ghost", {} },
        { 1, "brightline", { "Brightline - BL Amp Dial", "Brightline - Ceiling Speaker" } },
        { 1, "px-", { "Kelvan - PX-4", "Kelvan - PX-8", "Kelvan - PX-Last" } },
        { 1, "hidden", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // A change of mode ends the search of the case before. Within one mode the new text
        // replaces the old one and its results.
        palette.KsetPaletteMode (c.mode);
        setSearchText (palette, c.text);
        EXPECT_TRUE (palette.KisSearchActive());
        EXPECT_EQ (palette.KgetSearchRoot(), palette.KgetTreeView().getRootItem());
        auto found = searchResults (palette);
        // Sorted without regard to case, so the checks leave open in which order the palette lists
        // its results.
        found.sort (true);
        EXPECT_EQ (c.found, found);
        EXPECT_TRUE (palette.KgetDoneButton().isEnabled());
    }

    // Switching to the current mode keeps the search; the empty text ends it.
    palette.KsetPaletteMode (KComponentSelectionDisplay::kModeProject);
    EXPECT_TRUE (palette.KisSearchActive());
    setSearchText (palette, "px-4");
    // Remembered to see below what becomes of a result once the search is over.
    auto* foundLeaf = palette.KgetSearchRoot()->getSubItem (0);
    ASSERT_NE (nullptr, foundLeaf);
    setSearchText (palette, {});
    EXPECT_FALSE (palette.KisSearchActive());
    // A juce::TreeViewItem deletes its sub-items unless told otherwise. The search root must let
    // its rows go without deleting them, because the entry list owns the leaves.
    EXPECT_EQ (0, palette.KgetSearchRoot()->getNumSubItems());
    EXPECT_EQ (palette.KgetManufacturerTree(), palette.KgetTreeView().getRootItem());
    // The leaf that was a result is in its list again, still alive and ready for the next search.
    EXPECT_TRUE (palette.KgetCurrentEntryList()->contains (dynamic_cast<KTreeLeafItem*> (foundLeaf)));

    // The leaves are found again; a change of mode ends the search, as does "Done".
    setSearchText (palette, "px-8");
    EXPECT_EQ (juce::StringArray ("Kelvan - PX-8"), searchResults (palette));
    palette.KsetPaletteMode (KComponentSelectionDisplay::kModeDSPSchematic);
    EXPECT_FALSE (palette.KisSearchActive());
    // Ending a search by a change of mode also empties the box, so that text and tree do not
    // contradict each other.
    EXPECT_TRUE (palette.KgetSearchBox().isEmpty());
    EXPECT_EQ (0, palette.KgetSearchRoot()->getNumSubItems());
    EXPECT_FALSE (palette.KgetDoneButton().isEnabled());
    setSearchText (palette, "mix");
    palette.buttonClicked (&palette.KgetDoneButton());
    EXPECT_FALSE (palette.KisSearchActive());
    // "Done" leaves the mode alone and puts that mode's own tree back into the view.
    EXPECT_EQ (palette.KgetModeTree (2), palette.KgetTreeView().getRootItem());

    // A project rebuild while its entries are shown as results leaves no dangling row.
    palette.KsetPaletteMode (KComponentSelectionDisplay::kModeProject);
    setSearchText (palette, "px");
    palette.KbuildProjectTrees();
    // The rebuild replaces the entries that were shown as results, so the rows have to be taken
    // out of the search root before their leaves are deleted.
    EXPECT_EQ (0, palette.KgetSearchRoot()->getNumSubItems());
}

// A leaf shows the name meant for the user, DESC, and the code NAME only when there is no
// DESC; the search copies keep the maker and the code NAME.
TEST_F (Palette, LeavesShowTheDescriptionAndTheSearchFindsTheCodeName)
{
    struct Case
    {
        const char* name;
        KDefinitionLibraryMember library;
        const char* attributes;
        int mode;
        const char* leaf;
        const char* search;
        const char* found;
    };
    // The search texts are chosen so that the code alone can match: "peq___" does not occur in
    // "Parametric Equalizer". An empty DESC counts like a missing one. An entry without a maker is
    // listed by its code alone, with no dash in front.
    const Case cases[] = {
        { "module with a description", K_LIBRARY_DSP,
          R"(ID="3101" NAME="PEQ____0" DESC="Parametric Equalizer" CAT1="EQUALIZERS" CAT2="" MANUFACTURER="Kelvan")",
          KComponentSelectionDisplay::kModeDSPSchematic, "Parametric Equalizer", "peq___", "Kelvan - PEQ____0" },
        { "device with a description", K_LIBRARY_PEMBRA_DEVICE,
          R"(ID="1101" NAME="QO-4080" DESC="Qo 4x8 processor" CAT1="PEMBRA" CAT2="PROCESSOR" MANUFACTURER="Kelvan")",
          KComponentSelectionDisplay::kModeProject, "Qo 4x8 processor", "qo-40", "Kelvan - QO-4080" },
        { "device with an empty description", K_LIBRARY_PEMBRA_DEVICE,
          R"(ID="1102" NAME="QO-2040" DESC="" CAT1="PEMBRA" CAT2="PROCESSOR" MANUFACTURER="Kelvan")",
          KComponentSelectionDisplay::kModeProject, "QO-2040", "qo-20", "Kelvan - QO-2040" },
        { "drawing element without a maker", K_LIBRARY_SYSTEM_COMPONENT,
          R"(ID="2101" NAME="ARROW_0" DESC="Arrow" CAT1="DRAWING_ELEMENTS" CAT2="")",
          KComponentSelectionDisplay::kModeDSPSchematic, "Arrow", "arrow_", "ARROW_0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Made before the palette, which reads the library in its constructor, and destroyed after
        // it at the end of each round.
        KTest::KScopedDefinition scope (c.library, KTest::KloadDefinition (std::make_unique<KDragableDefinition>(),
                                                                          juce::String ("<DEFINITION ") + c.attributes + "/>"));
        const auto* definition = scope.KgetDefinition();
        ASSERT_NE (nullptr, definition);
        KComponentSelectionDisplay palette;
        palette.KsetPaletteMode (c.mode);

        // Looked up by the definition and not by the text, since the text is what is being
        // checked.
        auto* leaf = leafFor (palette.KgetTreeView().getRootItem(), definition);
        ASSERT_NE (nullptr, leaf);
        EXPECT_EQ (juce::String (c.leaf), leaf->KgetText());

        setSearchText (palette, c.search);
        EXPECT_EQ (juce::StringArray (c.found), searchResults (palette));
    }
}

// The search finds an entry by what its leaf shows as well as by its maker and code; the
// results keep the maker and the code.
TEST_F (Palette, TheSearchFindsAnEntryByTheTextItsLeafShows)
{
    const FixtureEntry described[] = {
        { K_LIBRARY_DSP, R"(ID="3201" NAME="Comp___0" DESC="Compressor" CAT1="DYNAMICS" CAT2="" MANUFACTURER="Kelvan")" },
        { K_LIBRARY_DSP, R"(ID="3202" NAME="SCComp_0" DESC="Compressor with Side Chain" CAT1="DYNAMICS" CAT2="" MANUFACTURER="Kelvan")" },
        { K_LIBRARY_DSP, R"(ID="3203" NAME="VOICEM_0" DESC="Voice Clarity Processor" CAT1="CONFERENCING" CAT2="" MANUFACTURER="Kelvan")" },
        { K_LIBRARY_SYSTEM_COMPONENT, R"(ID="2201" NAME="ARROW_0" DESC="Arrow" CAT1="DRAWING_ELEMENTS" CAT2="")" },
        { K_LIBRARY_PEMBRA_DEVICE, R"(ID="1201" NAME="QO-4080" DESC="Qo 4x8 processor" CAT1="PEMBRA" CAT2="PROCESSOR" MANUFACTURER="Kelvan")" },
    };
    // Filled before the palette below is made. As it is declared first, the definitions are still
    // there when the palette goes.
    std::vector<std::unique_ptr<KTest::KScopedDefinition>> scopes;
    for (const auto& entry : described)
        scopes.push_back (std::make_unique<KTest::KScopedDefinition> (
            entry.library, KTest::KloadDefinition (std::make_unique<KDragableDefinition>(), juce::String ("<DEFINITION ") + entry.attributes + "/>")));

    struct Case
    {
        int mode;
        const char* text;
        juce::StringArray found;
    };
    // "Compressor", "side chain", "clarity" and "4x8" occur in the descriptions only, yet the
    // results show maker and code. "kelvan - voice" matches across the dash, so maker and code are
    // searched as one joined text.
    const Case cases[] = {
        { KComponentSelectionDisplay::kModeDSPSchematic, "Compressor", { "Kelvan - Comp___0", "Kelvan - SCComp_0" } },
        { KComponentSelectionDisplay::kModeDSPSchematic, "side chain", { "Kelvan - SCComp_0" } },
        { KComponentSelectionDisplay::kModeDSPSchematic, "clarity", { "Kelvan - VOICEM_0" } },
        { KComponentSelectionDisplay::kModeDSPSchematic, "arrow", { "ARROW_0" } },
        { KComponentSelectionDisplay::kModeProject, "4x8", { "Kelvan - QO-4080" } },
        // What it found before still finds the same: the maker, the code, a part of either.
        { KComponentSelectionDisplay::kModeDSPSchematic, "comp", { "Kelvan - Comp___0", "Kelvan - SCComp_0" } },
        { KComponentSelectionDisplay::kModeDSPSchematic, "kelvan - voice", { "Kelvan - VOICEM_0" } },
        { KComponentSelectionDisplay::kModeProject, "qo-40", { "Kelvan - QO-4080" } },
    };
    KComponentSelectionDisplay palette;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        palette.KsetPaletteMode (c.mode);
        setSearchText (palette, c.text);
        auto found = searchResults (palette);
        // The sorted order puts "Kelvan - Comp___0" before "Kelvan - SCComp_0", as the table has
        // them.
        found.sort (true);
        EXPECT_EQ (c.found, found);
    }
}

TEST_F (Palette, PresetBranchesFollowTheProjectPresets)
{
    // Declared first, so that these objects are there before the container and the palette and
    // outlast both.
    KTest::KScopedCoreObjects coreObjects;
    KProjectPresetContainer presets;
    KComponentSelectionDisplay palette;
    palette.KsetProjectPresetContainer (&presets);

    // Binding an empty container gives both branches a placeholder. Without any container they
    // have no child at all, as "Project Presets{}" in the table of modes shows.
    for (auto* branch : { palette.KgetControlPagePresetBranch(), palette.KgetModeTree (KComponentSelectionDisplay::kModeScheduler) })
    {
        ASSERT_EQ (1, branch->getNumSubItems());
        auto* placeholder = dynamic_cast<KTreeLeafItem*> (branch->getSubItem (0));
        EXPECT_EQ (juce::String ("No Preset Defined"), placeholder->KgetText());
        const auto description = placeholder->getDragSourceDescription();
        auto* data = KDragAndDropData::KfromDescription (description);
        ASSERT_NE (nullptr, data);
        // The placeholder is a leaf and can be dragged like one, so its kind has to be 0.
        EXPECT_EQ (0, data->dragKind);
    }

    // Added with ID 5 first and ID 0 second, but listed as Morning and then Evening, so the
    // branches go by ID. The palette follows each addition without being bound again.
    ASSERT_TRUE (presets.KaddProjectPresetData (5, "Evening", false));
    ASSERT_TRUE (presets.KaddProjectPresetData (0, "Morning", false));
    EXPECT_EQ (juce::String ("Project Presets{Preset Button : Morning,Preset Button : Evening}"),
               describe (palette.KgetControlPagePresetBranch()));
    auto* scheduler = palette.KgetModeTree (KComponentSelectionDisplay::kModeScheduler);
    // The same presets without the words "Preset Button : ", which belong to the control page
    // alone.
    EXPECT_EQ (juce::String ("Project Presets{Morning,Evening}"), describe (scheduler));
    auto* evening = dynamic_cast<KTreeLeafItem*> (scheduler->getSubItem (1));
    const auto description = evening->getDragSourceDescription();
    auto* data = KDragAndDropData::KfromDescription (description);
    ASSERT_NE (nullptr, data);
    EXPECT_EQ (KComponentSelectionDisplay::kDragKindPreset, data->dragKind);
    // The drag carries the address of the preset itself, not a copy. An entry therefore must not
    // stay longer than its preset.
    EXPECT_EQ (static_cast<void*> (presets.KgetProjectPresetByID (5)), data->dragPayload);

    palette.KsetPaletteMode (KComponentSelectionDisplay::kModeScheduler);
    EXPECT_EQ (scheduler, palette.KgetTreeView().getRootItem());
    // Unbinds the palette while both objects still exist.
    palette.KsetProjectPresetContainer (nullptr);
}

// A project that goes while the palette is bound to its presets (whoever deletes it) takes
// its preset entries with it: no entry drags a preset that is gone, and binding the palette
// anew does not touch the deleted container.
TEST_F (Palette, PresetEntriesGoWithTheirDeletedContainer)
{
    KTest::KScopedCoreObjects coreObjects;
    KComponentSelectionDisplay palette;
    auto presets = std::make_unique<KProjectPresetContainer>();
    ASSERT_TRUE (presets->KaddProjectPresetData (2, "Night", false));
    palette.KsetProjectPresetContainer (presets.get());
    auto* scheduler = palette.KgetModeTree (KComponentSelectionDisplay::kModeScheduler);
    ASSERT_EQ (juce::String ("Project Presets{Night}"), describe (scheduler));

    // Deletes the container while the palette is bound to it. The branch itself stays, so the
    // pointer taken before is still good, and just its leaves are replaced.
    presets.reset();
    EXPECT_EQ (juce::String ("Project Presets{No Preset Defined}"), describe (scheduler));
    auto* placeholder = dynamic_cast<KTreeLeafItem*> (scheduler->getSubItem (0));
    ASSERT_NE (nullptr, placeholder);
    const auto description = placeholder->getDragSourceDescription();
    auto* data = KDragAndDropData::KfromDescription (description);
    ASSERT_NE (nullptr, data);
    EXPECT_EQ (0, data->dragKind) << "the placeholder drags nothing an editor takes";

    KProjectPresetContainer next;
    ASSERT_TRUE (next.KaddProjectPresetData (0, "Morning", false));
    // The palette leaves its old container when it is bound to a new one. The old one is deleted
    // by now, so it must not be called here.
    palette.KsetProjectPresetContainer (&next);
    EXPECT_EQ (juce::String ("Project Presets{Morning}"), describe (scheduler));
    // The container was declared after the palette and is destroyed before it, so the tie is cut
    // first.
    palette.KsetProjectPresetContainer (nullptr);
}

namespace
{
    /** A drop target that accepts every drag and keeps what the last drop carried. */
    class RecordingDropTarget : public juce::Component, public juce::DragAndDropTarget
    {
    public:
        bool isInterestedInDragSource (const SourceDetails&) override { return true; }
        void itemDropped (const SourceDetails& details) override
        {
            // A drag that did not come with palette data is let go without being counted, so drops
            // stands for drops that carried an entry.
            if (auto* data = KDragAndDropData::KfromDescription (details.description))
            {
                droppedKind = data->dragKind;
                // Keeps the bare address. It can be read after the drag because the definition
                // belongs to the library.
                droppedPayload = data->dragPayload;
                ++drops;
            }
        }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }

        int drops = 0;
        // Not 0, since 0 is the kind of an entry that carries nothing to place.
        int droppedKind = -1;
        void* droppedPayload = nullptr;
    };

    /** The palette beside a drop target in one window. */
    class ShownPalette : public Palette
    {
    protected:
        juce::Component window;
        // Made with the members of this class, by which time the base class has filled the
        // libraries. It is held by pointer so that TearDown can delete it at a chosen moment.
        std::unique_ptr<KComponentSelectionDisplay> palette = std::make_unique<KComponentSelectionDisplay>();
        RecordingDropTarget target;
        std::unique_ptr<KTest::KOnDesktop> shown;

        void SetUp() override
        {
            window.setSize (520, 420);
            // The palette takes x from 0 to 240 and the target from 260 to 520, with a gap between
            // them, so a drag has to leave the palette to reach the target.
            palette->setBounds (0, 0, 240, 420);
            target.setBounds (260, 0, 260, 420);
            window.addAndMakeVisible (*palette);
            window.addAndMakeVisible (target);
            // Shown last, when the children have their sizes and are in the window.
            shown = std::make_unique<KTest::KOnDesktop> (window);
        }

        void TearDown() override
        {
            // Waits for a drag to be over: no longer active, and the window the only component on
            // the desktop, so that no drag image is left when the palette goes.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] {
                return ! palette->isDragAndDropActive() && juce::Desktop::getInstance().getNumComponents() == 1;
            }, 20000));
            // The window leaves the desktop first, so it is no longer on show when the palette is
            // deleted.
            shown.reset();
            palette.reset();
        }

        /** Lets the tree lay its rows out, then answers the centre of an item in the window. */
        juce::Point<int> centreOf (juce::TreeViewItem& item)
        {
            auto& treeView = palette->KgetTreeView();
            // The rows are laid out on the message loop. Until the content has a height, the
            // position of an item means nothing.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([&treeView] {
                auto* content = treeView.getViewport()->getViewedComponent();
                return content != nullptr && content->getHeight() > 0;
            }));
            // The item's position counts from the corner of the tree view, while the mouse helpers
            // work in the window, so the point is converted.
            return window.getLocalPoint (&treeView, item.getItemPosition (true).getCentre());
        }
    };
}

TEST_F (ShownPalette, ClickOpensABranchAndADraggedLeafCarriesItsEntry)
{
    palette->KsetPaletteMode (KComponentSelectionDisplay::kModeControlPage);
    auto* controls = palette->KgetModeTree (KComponentSelectionDisplay::kModeControlPage)->getSubItem (0);
    auto* sliders = controls->getSubItem (0);
    // Closed first, so that the click has something to open. The messages delivered next let the
    // tree drop the rows below it.
    sliders->setOpen (false);
    KTest::KdeliverMessages();

    // A click on a closed branch's open button (in the indent left of its row) opens it.
    centreOf (*sliders);
    // Read again after centreOf, which was called for its wait and not for its result.
    const auto row = sliders->getItemPosition (true);
    // Five pixels left of the row's own area, at half its height, is where the tree draws the open
    // button. A point inside the row would select the item instead.
    const auto openButton = window.getLocalPoint (&palette->KgetTreeView(), juce::Point<int> (row.getX() - 5, row.getCentreY()));
    KTest::Kclick (window, openButton);
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([sliders] { return sliders->isOpen(); }));

    auto* fader = dynamic_cast<KTreeLeafItem*> (sliders->getSubItem (0));
    ASSERT_NE (nullptr, fader);
    KTest::KdeliverMessages(); // the opened branch's rows are placed on the message loop
    const auto from = centreOf (*fader);
    // The end point (380, 200) lies well inside the target, which covers x from 260 to 520.
    KTest::Kdrag (window, from, { 380, 200 }, 8);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return target.drops > 0; }, 20000));
    // The wait ends with the first drop; this makes sure that there was no second one.
    EXPECT_EQ (1, target.drops);
    EXPECT_EQ (KComponentSelectionDisplay::kDragKindControl, target.droppedKind);
    const auto* definition = static_cast<const KObjectDefinition*> (target.droppedPayload);
    ASSERT_NE (nullptr, definition);
    // 4002 is the Fader of the fixture, so the leaf carried its own definition and not that of a
    // neighbour.
    EXPECT_EQ (4002, definition->KgetID());

    KTest::KdeliverMessages();
    // Writes a picture for people to look at; nothing is compared with it.
    KTest::KwriteSnapshot (*palette, "palette-control-page-mode");
}

TEST_F (ShownPalette, TypingSearchesAndEscapeEndsTheSearch)
{
    palette->KsetPaletteMode (KComponentSelectionDisplay::kModeDSPSchematic);
    auto& box = palette->KgetSearchBox();
    ASSERT_TRUE (KTest::KtakeFocus (box));
    // Sends the letters one by one with key code 0, so the box has just the character to go by.
    // The mixed case of "dIa" has to find both Dial Gain and DIAL Mixer.
    for (auto c : juce::String ("dIa"))
        KTest::KpressKey (box, juce::KeyPress (0, juce::ModifierKeys(), c));
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] { return palette->KgetSearchRoot()->getNumSubItems() == 2; }));
    EXPECT_TRUE (palette->KisSearchActive());
    EXPECT_EQ (palette->KgetSearchRoot(), palette->KgetTreeView().getRootItem());
    EXPECT_TRUE (palette->KgetDoneButton().isVisible());
    // The label is black during a search and grey without one, as the check at the end shows.
    EXPECT_EQ (juce::Colour (0xff000000), palette->KgetSearchLabel().findColour (juce::Label::textColourId));

    // Escape goes to the box, which has the focus; the palette has to end the search and empty the
    // text from there.
    KTest::KpressKey (box, juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] { return ! palette->KisSearchActive(); }));
    EXPECT_EQ (palette->KgetModeTree (KComponentSelectionDisplay::kModeDSPSchematic), palette->KgetTreeView().getRootItem());
    EXPECT_TRUE (box.isEmpty());
    EXPECT_FALSE (palette->KgetDoneButton().isVisible());
    EXPECT_EQ (juce::Colour (0xff808080), palette->KgetSearchLabel().findColour (juce::Label::textColourId));
}

TEST (PaletteOfTheCompiledInLibraries, ProjectAndSchematicSetsShowTheShippedDefinitions)
{
    KTest::KScopedProcessStateReset stateReset;
    KTest::KScopedBranding branding (9, "Console");
    auto& manager = KDefinitionLibraryManager::KgetInstance();
    // Fills the libraries with the shipped definitions. The fixture's entries are not there,
    // because these tests do not use the Palette class.
    ASSERT_TRUE (manager.KloadAllLibraries());
    {
        // The block ends the palette before the libraries are cleared below, since its leaves hold
        // the addresses of the definitions.
        KComponentSelectionDisplay palette;
        palette.setSize (260, 700);

        // The maker's own devices sit under its name, opened by default.
        auto* kelvan = palette.KgetDevicesBranch()->getSubItem (0);
        ASSERT_NE (nullptr, kelvan);
        EXPECT_EQ (juce::String ("Kelvan"), dynamic_cast<KTreeBranchItem*> (kelvan)->KgetText());
        EXPECT_TRUE (kelvan->isOpen());
        EXPECT_TRUE (palette.KgetOtherComponentsBranch()->isOpen());
        EXPECT_FALSE (describe (palette.KgetManufacturerTree()).contains ("HIDDEN"));

        // The tree places its rows on the message loop.
        palette.KsetPaletteMode (KComponentSelectionDisplay::kModeProject);
        KTest::KdeliverMessages();
        KTest::KwriteSnapshot (palette, "palette-project-mode");
        palette.KsetPaletteMode (KComponentSelectionDisplay::kModeDSPSchematic);
        KTest::KdeliverMessages();
        // A loose lower bound, so that adding or removing a few modules does not disturb it.
        EXPECT_GT (palette.KgetCurrentEntryList()->size(), 50);
        KTest::KwriteSnapshot (palette, "palette-schematic-mode");

        // The shipped entries read as their descriptions, not as their codes.
        struct Shown { KDefinitionLibraryMember library; const char* name; const char* text; };
        for (const auto& c : { Shown { K_LIBRARY_DSP, "PEQ____0", "Parametric Equalizer" },
                               Shown { K_LIBRARY_DSP, "D10ms__0", "Delay, up to 10 ms" },
                               Shown { K_LIBRARY_DSP, "InAPem_0", "Pembra Input" },
                               Shown { K_LIBRARY_PEMBRA_DEVICE, "QO-4080", "Qo 4x8 processor" } })
        {
            SCOPED_TRACE (c.name);
            // Found by the code name in its own library, so a renamed definition fails here and
            // not later as a missing leaf.
            const auto* definition = manager.KgetLibrary (c.library).KgetDefinitionByName (c.name);
            ASSERT_NE (nullptr, definition);
            // A module is looked for in the schematic tree and a device in the project tree.
            // Neither has to be on show for that, as all the trees exist from the start.
            auto* tree = c.library == K_LIBRARY_DSP ? palette.KgetModeTree (KComponentSelectionDisplay::kModeDSPSchematic)
                                                    : palette.KgetManufacturerTree();
            auto* leaf = leafFor (tree, definition);
            ASSERT_NE (nullptr, leaf);
            EXPECT_EQ (juce::String (c.text), leaf->KgetText());
        }

        // A search for what a leaf shows finds it.
        palette.KsetPaletteMode (KComponentSelectionDisplay::kModeDSPSchematic);
        setSearchText (palette, "Compressor");
        // The description "Compressor" was typed, and the result is listed by maker and code.
        EXPECT_TRUE (searchResults (palette).contains ("Kelvan - Comp___0")) << searchResults (palette).joinIntoString (", ");
        setSearchText (palette, "Voice Clarity");
        EXPECT_EQ (juce::StringArray ("Kelvan - VOICEM_0"), searchResults (palette));
    }
    manager.KclearAllLibraries();
}

TEST (PaletteOfTheCompiledInLibraries, ShippedDefinitionsFollowTheRegionTheLegacyFlagAndTheirLuaDrivers)
{
    KTest::KScopedProcessStateReset stateReset;
    KTest::KScopedBranding branding (9, "Console");
    KTest::KTemporaryAppData appData;
    auto& manager = KDefinitionLibraryManager::KgetInstance();
    ASSERT_TRUE (manager.KloadAllLibraries());
    const auto& devices = manager.KgetLibrary (K_LIBRARY_PEMBRA_DEVICE);
    const auto* tuner = devices.KgetDefinitionByName ("DAB-FM-TUNER");
    const auto* codec = devices.KgetDefinitionByName ("VIDEO-CODEC-ROOM");
    ASSERT_NE (nullptr, tuner);
    ASSERT_NE (nullptr, codec);
    {
        // The DAB tuner is offered where DAB is broadcast.
        for (const auto& [region, offered] : { std::pair { 1, true }, { 2, false }, { 5, true }, { 6, false }, { 0, true } })
        {
            SCOPED_TRACE (region);
            // By the region table 1 and 5 are Europe and Asia_Pacific, 2 and 6 North_America and
            // China. Region 0, which filters nothing, has to stay the last pair, because the rest
            // of the test goes on with the region set here.
            KUtility::KgetSystemSettings().region = region;
            KComponentSelectionDisplay palette;
            EXPECT_EQ (offered, leafFor (palette.KgetManufacturerTree(), tuner) != nullptr);
        }

        // The legacy modules still load, but the palette does not offer them.
        KComponentSelectionDisplay palette;
        palette.KsetPaletteMode (KComponentSelectionDisplay::kModeDSPSchematic);
        int legacy = 0;
        // Goes through the IDs of the whole DSP library and picks the modules flagged obsolete.
        // They have to be in the library, since projects may hold them, but not among the
        // palette's entries.
        for (const int id : manager.KgetDefinitionIDList (KComponentSelectionDisplay::kLibraryDSPModules))
            if (auto* module = dynamic_cast<const KDSPModuleDefinition*> (manager.KgetDefinition (id)); module != nullptr && module->KisObsolete())
            {
                ++legacy;
                EXPECT_EQ (nullptr, leafFor (palette.KgetCurrentEntryList(), module)) << module->KgetName();
            }
        // Without this count the loop would also pass if no module carried the flag.
        EXPECT_EQ (4, legacy);

        // The room codecs wait for their Lua driver, once the official list names it.
        palette.KsetPaletteMode (KComponentSelectionDisplay::kModeProject);
        auto* entry = leafFor (palette.KgetManufacturerTree(), codec);
        ASSERT_NE (nullptr, entry);
        EXPECT_TRUE (entry->KisActive()) << "no driver of the list is known";
        // Adds the driver whose ID the codec names. No cache file is in the temporary folder, so
        // the driver counts as not installed.
        KTest::KScopedDefinition driver (K_LIBRARY_LUA_DRIVER,
                                         KTest::KloadDefinition (std::make_unique<KLuaDeviceDriverDefinition>(),
                                                                 R"(<DEFINITION ID="4000001" NAME="ROOMCODEC" DESC="Room codec driver" PROCESSOR=""/>)"));
        palette.KbuildProjectTrees();
        // The rebuild has deleted the old leaf, so the entry has to be looked up again before it
        // is used.
        entry = leafFor (palette.KgetManufacturerTree(), codec);
        ASSERT_NE (nullptr, entry);
        EXPECT_EQ ("Room video conferencing codec - Not Installed Yet.", entry->KgetText());
        EXPECT_FALSE (entry->KisActive());

        // The entry as the user sees it: its branches opened, the rows placed.
        palette.setSize (300, 700);
        // Opens each branch from the entry up to the root. One closed branch on the way would keep
        // the row out of the picture.
        for (auto* item = entry->getParentItem(); item != nullptr; item = item->getParentItem())
            item->setOpen (true);
        // Needs the size and the opened branches from before; the messages delivered next place
        // the rows for the picture.
        palette.KgetTreeView().scrollToKeepItemVisible (entry);
        KTest::KdeliverMessages();
        EXPECT_TRUE (KTest::KwriteSnapshot (palette, "palette-lua-driver-not-installed").existsAsFile());
    }
    // The palette and the driver's scope have ended with the block, so nothing made there still
    // refers to the libraries.
    manager.KclearAllLibraries();
}
