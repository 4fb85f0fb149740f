/*
 * Drives the editor through its public surface, with real drops, clicks and typed cells. A test
 * adds devices to the project, calls open, drops controls and then compares the list container,
 * the table rows and the message boxes. Devices have to be in the project before a drop, because
 * entry names are built from the module name found there. The list keeps entries in the order they
 * were added while the table shows them sorted, so each check has to pick the right side.
 */
#include "foundation/KLocalizedText.h"
#include "model/KObjectFactory.h"
#include "project/KProjectThirdPartyControlComponent.h"
#include "project/KProjectThirdPartyControlContainer.h"
#include "tests/support/KSnapshot.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/controlviews/tests/KControlViewTestWorld.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/editors/KSM3rdPartyControlEditor.h"
#include "ui/editors/tests/KListEditorDriver.h"

#include <memory>
#include <vector>

// The site-manager 3rd-party control editor: controls dropped from a control page become
// entries (every refusal reported in one box), renaming and deleting through the container,
// the two sort orders and the sizes that follow the list.
namespace
{
    using TpeTable = KSM3rdPartyControlTable;
    using KControlViewsTest::kInput;
    using KControlViewsTest::kLevel;
    using KControlViewsTest::kMute;

    // Numbers under which the fixture registers its three control definitions; a TpeControl
    // chooses between them by definitionID.
    constexpr int kTpeDial = 112000;
    constexpr int kTpePembraDial = 112001;
    constexpr int kTpeOtherPembraDial = 112002;
    // Tells the object factory to make the list container that the editor is bound to.
    constexpr int kTpeListObjectID = 130016;

    // Expected box texts are read from the message table by row, so the tests pin which message is
    // shown and not its wording.
    juce::String tpeMessage (int row) { return KUtility::KgetLocalizedMessageText (row); }

    /** One control to drag: which parameter of which device, and what kind of control. */
    struct TpeControl
    {
        // The order of the fields matters, as the tests fill them by position: { kLevel } takes
        // every default, while { kLevel, 0, 5, kTpeDial, 1 } sets all five.
        juce::uint8 parameter = kLevel;
        juce::uint8 channel = 0;
        juce::uint16 deviceID = KControlViewsTest::kViewDeviceComponentID;
        int definitionID = kTpeDial;
        // Controls with type 3 are accepted in these tests; type 1 is the control-logic case that
        // a drop refuses.
        juce::uint8 moduleType = 3;
    };

    class ThirdPartyListEditing : public KControlViewsTest::KControlViewWorld
    {
    protected:
        // The last argument separates the definitions: controls made from the two with true are
        // refused with message 226, those made from the dial with false are accepted.
        KTest::KScopedDefinition dial { K_LIBRARY_CONTROL, KControlViewsTest::KmakeControlDefinition (kTpeDial, "Dial", false) };
        KTest::KScopedDefinition pembraDial { K_LIBRARY_CONTROL, KControlViewsTest::KmakeControlDefinition (kTpePembraDial, "Pembra Dial", true) };
        KTest::KScopedDefinition otherPembraDial { K_LIBRARY_CONTROL, KControlViewsTest::KmakeControlDefinition (kTpeOtherPembraDial, "Pembra Fader", true) };
        std::unique_ptr<KProjectThirdPartyControlContainer> list;
        std::unique_ptr<KSM3rdPartyControlEditor> editor;
        // Built from a reference to the editor, so it has to be reset before the editor is
        // destroyed or replaced.
        std::unique_ptr<KTest::KOnDesktop> shown;
        // Kept here because the views are made from these controls and need them for as long as
        // they live.
        std::vector<std::unique_ptr<KControlBaseComponent>> controls;
        std::vector<std::unique_ptr<KControlViewsTest::KTestDialView>> views;

        void SetUp() override
        {
            list = KObjectFactory::KcreateObjectAs<KProjectThirdPartyControlContainer> (kTpeListObjectID, &project, nullptr);
            ASSERT_NE (nullptr, list);
            // Sets the parent link only. The list is not added as a child of the project, so the
            // unique_ptr stays its single owner.
            list->KsetParent (&project);
        }

        void TearDown() override
        {
            // Users go before what they use: the desktop wrapper before the editor, the editor
            // before its list, the views before their controls. The base class comes last because
            // the list has the project as its parent.
            shown.reset();
            editor.reset();
            views.clear();
            controls.clear();
            list.reset();
            KControlViewWorld::TearDown();
        }

        /** Device deviceID named deviceName, holding module 4 named moduleName. */
        void addProcessor (juce::uint16 deviceID, const juce::String& deviceName, const juce::String& moduleName)
        {
            // Device, schematic and module are linked to their parents first and then added from
            // the inside out, so the project receives a finished device.
            auto device = std::make_unique<KCalvoriaDSPDevice>();
            device->KsetComponentID (deviceID);
            device->KsetName (deviceName);
            auto schematic = KObjectFactory::KcreateObjectAs<KSchematicContainer> (130005, device.get(), nullptr);
            ASSERT_NE (nullptr, schematic);
            auto module = std::make_unique<KPagesTest::KTestModule>();
            // Every processor gets the same module IDs; only the device ID tells two of them
            // apart, which is what the drops in the tests use.
            module->KsetObjectID (KControlViewsTest::kViewModuleID);
            module->KsetComponentID (KControlViewsTest::kViewModuleComponentID);
            module->KsetName (moduleName);
            module->KsetParent (schematic.get());
            schematic->KsetParent (device.get());
            device->KsetParent (&project);
            schematic->KaddChild (std::move (module));
            device->KaddChild (std::move (schematic));
            project.KaddChild (device.release());
        }

        void open()
        {
            // A second call in one test needs shown and then editor to be reset first, otherwise
            // the old wrapper would still refer to a destroyed editor.
            editor = std::make_unique<KSM3rdPartyControlEditor> (list.get());
            editor->KsetEditable (true);
            shown = std::make_unique<KTest::KOnDesktop> (*editor);
            // Lets work that was posted while opening finish before a test reads sizes or rows.
            KTest::KhandlePostedMessages();
        }

        KGUIComponent* makeView (const TpeControl& c)
        {
            auto control = KmakeControl (c.parameter, c.channel);
            control->KsetObjectID (c.definitionID);
            auto* identifier = dynamic_cast<KDSPKelvanParameterID*> (control->KgetDSPParameterID (0));
            identifier->KsetDevicePermID (c.deviceID);
            identifier->KsetModuleType (c.moduleType);
            // Device and module type have just been changed, so the parameter's key is renewed
            // first and the control's set of keys is rebuilt after it. The other way round the set
            // would be built from the old key.
            identifier->KupdateParameterKey();
            control->KrebuildParameterKeySet();
            // Names count up as view0, view1 and so on; the test of refused drops looks for this
            // prefix in the display's calls.
            views.push_back (KmakeView (*control, 0, "view" + juce::String ((int) views.size())));
            // Moving the pointer leaves the control itself where it is, so the view made from it
            // one line earlier stays valid.
            controls.push_back (std::move (control));
            return views.back().get();
        }

        /** Drops views of the controls in one gesture; answers the texts of the boxes it showed. */
        juce::StringArray drop (const std::vector<TpeControl>& dragged)
        {
            juce::Array<KGUIComponent*> dropped;
            for (const auto& c : dragged)
                dropped.add (makeView (c));
            // The answerer keeps every box of the test, so the count before the drop marks where
            // this drop's boxes begin. With one box from earlier and two in all, only the second
            // is returned.
            const auto before = (int) answerer.KgetRequests().size();
            // The drag data gets the address of the local array, so the drop has to be finished
            // before this method returns.
            const juce::var description (new KDragAndDropData (KDragAndDropData::kDragKindComponents, &dropped));
            const juce::DragAndDropTarget::SourceDetails details (description, nullptr, { 10, 10 });
            // Asked first, in the order in which JUCE treats a drop target.
            EXPECT_TRUE (editor->isInterestedInDragSource (details));
            editor->itemDropped (details);
            const auto all = KListEditorTest::KboxTexts (answerer);
            return juce::StringArray (all.begin() + before, all.size() - before);
        }

        juce::StringArray rowNames()
        {
            juce::StringArray names;
            // Takes the order shown in the table, which depends on the sort button last used and
            // can differ from the order in the list.
            for (auto* entry : editor->KgetTable().KgetRows())
                names.add (entry->KgetName());
            return names;
        }

        // Needs open to have been called, as there is no editor before that.
        TpeTable& table() { return editor->KgetTable(); }
    };
}

TEST_F (ThirdPartyListEditing, ADropAddsAnEntryPerControlWithItsParameterAndName)
{
    addProcessor (KControlViewsTest::kViewDeviceComponentID, "Stage Rack", "Main EQ");
    open();
    // Channels count from 0 in the parameter and from 1 in the name, so channel 1 gives "_2" and
    // 255 gives "_256".
    EXPECT_TRUE (drop ({ { kLevel, 1 }, { kInput, 255 } }).isEmpty());
    ASSERT_EQ (2, list->KgetNumChildren());
    ASSERT_EQ (2, table().getNumRows());

    // Sorted by name: "Main_EQ_Input_256" before "Main_EQ_Level_2".
    EXPECT_EQ (juce::StringArray ("Main_EQ_Input_256", "Main_EQ_Level_2"), rowNames());
    auto* level = table().KgetRows()[1];
    EXPECT_EQ (kLevel, level->KgetParameterID().KgetParameterNumber());
    EXPECT_EQ (2, level->KgetPrecision());
    EXPECT_EQ (list.get(), level->KgetParent());

    // Expected cells from kItemsColumn to kDataRangeColumn. The first is the row number counted
    // from 1, so the level entry in table row 1 shows "2". The fifth shows the channel, also
    // counted from 1, except for channel 255, where a localized text takes the place of a number.
    const juce::StringArray levelRow ({ "2", "Main_EQ_Level_2", "Stage Rack", "Main EQ", "2", "1", "Level", "0dB : 10dB", "0 : 1000" });
    const juce::StringArray inputRow ({ "1", "Main_EQ_Input_256", "Stage Rack", "Main EQ", KUtility::KgetLocalizedText (551).toRawUTF8(), "1",
                                        "Input", "0 : 0.8", "0 : 8" });
    for (int column = TpeTable::kItemsColumn; column <= TpeTable::kDataRangeColumn; ++column)
    {
        SCOPED_TRACE (column);
        // Columns count from 1 and the expected texts from 0, hence column - 1.
        EXPECT_EQ (levelRow[column - 1], table().KgetCellText (1, column));
        EXPECT_EQ (inputRow[column - 1], table().KgetCellText (0, column));
    }
    // 22 pixels for each row on top of the 110 of an empty table, here 154.
    EXPECT_EQ (2 * 22 + 110, table().getHeight());
    EXPECT_TRUE (list->KisModified());
}

TEST_F (ThirdPartyListEditing, EveryRefusedControlIsReportedInOneBox)
{
    addProcessor (KControlViewsTest::kViewDeviceComponentID, "Stage Rack", "Main EQ");
    struct Case
    {
        const char* name;
        std::vector<TpeControl> dragged;
        juce::String box;
        int added;
    };
    // Builds one bullet as it stands in the box, with the blank line before it and the line end
    // after it.
    const auto bullet = [] (const char* name) { return juce::String ("\n\n    - ") + name + "\n"; };
    // The expected box keeps a fixed order of reasons, whatever the order of the drag. In the
    // mixed case the control-logic mute comes first but is reported second, after the heading and
    // bullet for the refused definition. The first kInput is added, the second is a duplicate, so
    // one entry remains and message 227 closes the text.
    const Case cases[] = {
        { "two Pembra-only controls: two bullets under one heading", { { kLevel, 0, 5, kTpePembraDial }, { kMute, 0, 5, kTpeOtherPembraDial } },
          tpeMessage (226) + bullet ("Pembra Dial") + bullet ("Pembra Fader") + "\n" + tpeMessage (227), 0 },
        { "a control-logic parameter", { { kLevel, 0, 5, kTpeDial, 1 } }, tpeMessage (270) + "\n" + tpeMessage (227), 0 },
        { "the same parameter twice", { { kLevel }, { kLevel } }, tpeMessage (271) + "\n" + tpeMessage (227), 1 },
        { "a mixed drop lists all three reasons",
          { { kMute, 0, 5, kTpeDial, 1 }, { kLevel, 0, 5, kTpePembraDial }, { kInput }, { kInput } },
          tpeMessage (226) + bullet ("Pembra Dial") + tpeMessage (270) + "\n" + tpeMessage (271) + "\n" + tpeMessage (227), 1 },
        { "acceptable controls only: no box", { { kLevel }, { kMute } }, {}, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts afresh: wrapper and editor go first, then the list is emptied, then a
        // new editor is opened on it. The added counts are therefore per case.
        shown.reset();
        editor.reset();
        list->KremoveAllChildren();
        open();
        // Cleared after opening, so only calls made by the drop are counted.
        display.calls.clear();
        const auto boxes = drop (c.dragged);
        int deselected = 0;
        for (const auto& call : display.calls)
            deselected += call.startsWith ("deselect view") ? 1 : 0;
        EXPECT_EQ ((int) c.dragged.size(), deselected) << "every dragged view, taken or refused, is deselected in its page";
        if (c.box.isEmpty())
            EXPECT_TRUE (boxes.isEmpty()) << boxes.joinIntoString ("|");
        else
            EXPECT_EQ (juce::StringArray (c.box), boxes);
        EXPECT_EQ (c.added, list->KgetNumChildren());
        EXPECT_EQ (c.added, table().getNumRows());
    }
}

TEST_F (ThirdPartyListEditing, DropsInTwoGesturesOfTheSameControlAddItOnce)
{
    addProcessor (KControlViewsTest::kViewDeviceComponentID, "Stage Rack", "Main EQ");
    open();
    EXPECT_TRUE (drop ({ { kLevel } }).isEmpty());
    // The duplicate check also covers entries already in the list, not just the controls within
    // one drag.
    EXPECT_EQ (juce::StringArray (tpeMessage (271) + "\n" + tpeMessage (227)), drop ({ { kLevel } }));
    EXPECT_EQ (1, list->KgetNumChildren());
}

TEST_F (ThirdPartyListEditing, EntryNamesAreUniqueValidAndShortEnough)
{
    addProcessor (KControlViewsTest::kViewDeviceComponentID, "Stage Rack", "Main EQ");
    // Same module name on another device, so both controls would ask for the entry name
    // "Main_EQ_Level_1".
    addProcessor (6, "Stage Rack 2", "Main EQ");
    addProcessor (7, "Long Rack", juce::String::repeatedString ("M", 40));
    addProcessor (8, "Odd Rack", "Gain=\"Hall\" A");
    open();
    EXPECT_TRUE (drop ({ { kLevel, 0, 5 }, { kLevel, 0, 6 }, { kLevel, 0, 7 }, { kLevel, 0, 8 } }).isEmpty());
    ASSERT_EQ (4, list->KgetNumChildren());

    // Read from the list and not from the table, because the list keeps the order of the drop and
    // each index then matches one device.
    juce::StringArray names;
    for (int i = 0; i < list->KgetNumChildren(); ++i)
        names.add (dynamic_cast<KProjectThirdPartyControlComponent*> (list->KgetChild (i))->KgetName());
    EXPECT_EQ ("Main_EQ_Level_1", names[0]);
    EXPECT_NE (names[0], names[1]) << "the container makes the second device's name unique";
    EXPECT_TRUE (names[1].startsWith ("Main_EQ_Level_")) << names[1];
    // The 40 letters already pass the limit of 32, so the name is cut there and nothing of the
    // parameter or channel is left.
    EXPECT_EQ (juce::String::repeatedString ("M", 32), names[2]);
    // Space, equals sign and quote each become one underscore, which gives two in a row for =" and
    // for the quote followed by a space.
    EXPECT_EQ ("Gain__Hall__A_Level_1", names[3]);

    // Each name passes the rename checks: renaming an entry to its own name is silent.
    for (int row = 0; row < table().getNumRows(); ++row)
        EXPECT_TRUE (table().KtextCellChanged (row, TpeTable::kNameColumn, table().KgetRows()[row]->KgetName()));
    EXPECT_TRUE (answerer.KgetRequests().empty());
}

TEST_F (ThirdPartyListEditing, RenamingGoesThroughTheRulesAndTheContainer)
{
    addProcessor (KControlViewsTest::kViewDeviceComponentID, "Stage Rack", "Main EQ");
    open();
    ASSERT_TRUE (drop ({ { kLevel }, { kMute } }).isEmpty());
    ASSERT_EQ (juce::StringArray ("Main_EQ_Level_1", "Main_EQ_Mute_1"), rowNames());
    // The entry is held by pointer because a successful rename can move it to another row.
    auto* level = table().KgetRows()[0];

    struct Case
    {
        const char* name;
        juce::String typed;
        juce::String nameAfter;
        juce::String box;
    };
    const auto thirtyTwo = juce::String::repeatedString ("a", 32);
    // The order matters: refused names and its own name leave the entry as it was, and the 32
    // letters come last because they change it for good. The second case also fixes the order in
    // which the forbidden characters are named: equals sign, quote, space.
    const Case cases[] = {
        { "empty", "", "Main_EQ_Level_1", tpeMessage (90) },
        { "space, equals sign and quote are named", "A \"B=C", "Main_EQ_Level_1", tpeMessage (154) + "=\" " },
        { "33 characters", thirtyTwo + "a", "Main_EQ_Level_1", tpeMessage (280) },
        { "the other entry's name", "Main_EQ_Mute_1", "Main_EQ_Level_1", tpeMessage (275) },
        { "its own name", "Main_EQ_Level_1", "Main_EQ_Level_1", {} },
        { "32 characters", thirtyTwo, thirtyTwo, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Looked up again for every case, so the cell belongs to this entry wherever sorting has
        // put it.
        const int row = table().KgetRows().indexOf (level);
        auto* cell = KListEditorTest::KgetCell<KTextEditorTableComponent> (table(), row, TpeTable::kNameColumn);
        ASSERT_NE (nullptr, cell);
        const auto before = answerer.KgetRequests().size();
        ASSERT_TRUE (KListEditorTest::KtypeIntoCell (*cell, c.typed));
        EXPECT_EQ (c.nameAfter, level->KgetName());
        const auto boxes = KListEditorTest::KboxTexts (answerer);
        // Boxes add up over the cases. A silent case must leave the count unchanged, and a refused
        // one is judged by the last box only.
        if (c.box.isEmpty())
            EXPECT_EQ (before, (size_t) boxes.size());
        else
            EXPECT_EQ (c.box, boxes[boxes.size() - 1]);
    }
    // Sorted by name, the renamed entry moved behind "Main_EQ_Mute_1".
    EXPECT_EQ (juce::StringArray ("Main_EQ_Mute_1", thirtyTwo), rowNames());
    // The cell in the new row has to show the new name too, not just the entry behind it.
    EXPECT_EQ (thirtyTwo, KListEditorTest::KgetCell<KTextEditorTableComponent> (table(), 1, TpeTable::kNameColumn)->KgetEditor().getText());
}

TEST_F (ThirdPartyListEditing, SortedByDeviceOrByName)
{
    // Added before the rack with ID 3, so sorting by device cannot be mistaken for the order in
    // which the devices were added.
    addProcessor (KControlViewsTest::kViewDeviceComponentID, "Stage Rack", "Main EQ");
    addProcessor (3, "Front Rack", "Delay");
    open();
    ASSERT_TRUE (drop ({ { kLevel, 0, 5 }, { kMute, 0, 3 }, { kInput, 0, 5 } }).isEmpty());
    EXPECT_EQ (juce::StringArray ("Delay_Mute_1", "Main_EQ_Input_1", "Main_EQ_Level_1"), rowNames());

    KTest::Kclick (table().KgetOtherSortButton(), { 5, 5 });
    EXPECT_FALSE (table().KisSortByName());
    EXPECT_EQ (juce::Colour (KEditorListTable::kActiveSortColour), table().KgetOtherSortButton().findColour (juce::TextButton::buttonColourId));
    // Device 3 first; equal devices keep the order in which they were added.
    EXPECT_EQ (juce::StringArray ("Delay_Mute_1", "Main_EQ_Level_1", "Main_EQ_Input_1"), rowNames());

    // By device a renamed entry keeps its row.
    ASSERT_TRUE (table().KtextCellChanged (1, TpeTable::kNameColumn, "Zed"));
    EXPECT_EQ (juce::StringArray ("Delay_Mute_1", "Zed", "Main_EQ_Input_1"), rowNames());

    // Sorting by name takes the rename into account, so "Zed" leaves row 1 and goes to the end.
    KTest::Kclick (table().KgetSortByNameButton(), { 5, 5 });
    EXPECT_EQ (juce::StringArray ("Delay_Mute_1", "Main_EQ_Input_1", "Zed"), rowNames());
}

TEST_F (ThirdPartyListEditing, DeletingAsksWithTheNameAndRemovesTheEntry)
{
    addProcessor (KControlViewsTest::kViewDeviceComponentID, "Stage Rack", "Main EQ");
    open();
    ASSERT_TRUE (drop ({ { kLevel }, { kMute } }).isEmpty());
    // Row 1 of the table sorted by name is "Main_EQ_Mute_1", the name expected in the question.
    auto* button = KListEditorTest::KgetCell<KButtonTableComponent> (table(), 1, TpeTable::kDeleteColumn);
    ASSERT_NE (nullptr, button);

    const auto question = tpeMessage (185) + "\"Main_EQ_Mute_1\".\n\n" + tpeMessage (36);
    // Answers are queued before the click that asks. Answer 1 keeps the entry, answer 0 further
    // down deletes it.
    answerer.KaddAnswer (1);
    KTest::Kclick (button->KgetButton(), { 5, 5 });
    EXPECT_EQ (juce::StringArray (question), KListEditorTest::KboxTexts (answerer));
    EXPECT_EQ (2, list->KgetNumChildren());

    answerer.KaddAnswer (0);
    KTest::Kclick (button->KgetButton(), { 5, 5 });
    // Posted work is run before the rows and the height are read.
    KTest::KhandlePostedMessages();
    EXPECT_EQ (1, list->KgetNumChildren());
    EXPECT_EQ (juce::StringArray ("Main_EQ_Level_1"), rowNames());
    EXPECT_EQ (1 * 22 + 110, table().getHeight());
}

TEST_F (ThirdPartyListEditing, TheEditorFollowsTheListLength)
{
    addProcessor (KControlViewsTest::kViewDeviceComponentID, "Stage Rack", "Main EQ");
    open();
    // 950 wide, or wider where the columns need more for their headings.
    const int width = table().KgetTableWidth();
    EXPECT_LE (950, width);
    // The box starts 80 down and is 30 high without rows, which makes up the 110 of the empty
    // table.
    EXPECT_EQ (juce::Rectangle<int> (0, 80, width, 30), table().KgetTableBox().getBounds());
    EXPECT_EQ (110, table().getHeight());
    // The editor does not shrink to the 110 of its table but keeps a height of 400 until the table
    // needs more.
    EXPECT_EQ (400, editor->getHeight());
    EXPECT_EQ (width, editor->getWidth());
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (269), table().KgetHelpLabel().getText());

    // Twenty different channels of one parameter, so none is refused as a duplicate.
    std::vector<TpeControl> twenty;
    for (int channel = 0; channel < 20; ++channel)
        twenty.push_back ({ kLevel, (juce::uint8) channel });
    EXPECT_TRUE (drop (twenty).isEmpty());
    EXPECT_EQ (20, table().getNumRows());
    // 20 * 22 for the rows + 30 = 470. With the 80 above the box that makes 550, which is more
    // than 400, so the editor and the height stored in the list follow.
    EXPECT_EQ (470, table().KgetTableBox().getHeight());
    EXPECT_EQ (550, table().getHeight());
    EXPECT_EQ (550, editor->getHeight());
    EXPECT_EQ (550, list->KgetContainerHeight());
}

TEST_F (ThirdPartyListEditing, RangesAreWrittenInGeneralNotation)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // At most six significant digits are kept, as with printf's %g. 123456 still fits and stays
    // plain, 1234567 is rounded to 1.23457e+06. On the small side 0.0001 is the last one written
    // plainly and 0.00001 turns into 1e-05.
    const Case cases[] = {
        { 0.0, "0" }, { 10.0, "10" }, { -80.5, "-80.5" }, { 0.1, "0.1" }, { 1.0 / 3.0, "0.333333" },
        { 123456.0, "123456" }, { 1234567.0, "1.23457e+06" }, { 1000000.0, "1e+06" }, { 0.0001, "0.0001" }, { 0.00001, "1e-05" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (juce::String (c.text), TpeTable::KformatRangeNumber (c.value)) << c.value;
}

TEST_F (ThirdPartyListEditing, TheListMakesItsEditorThroughTheFactory)
{
    // Has to come before the list is asked for its editor, since the factory can only make what
    // has been registered.
    KEditors::KregisterConstructors();
    int layout = -1;
    // Owns the editor that is made and is destroyed at the end of the test, before the fixture
    // lets go of the list.
    juce::OwnedArray<KBaseObject> editors;
    ASSERT_TRUE (list->KcreateObjectEditor (nullptr, layout, editors));
    ASSERT_EQ (1, editors.size());
    auto* made = dynamic_cast<KSM3rdPartyControlEditor*> (editors[0]);
    ASSERT_NE (nullptr, made);
    EXPECT_EQ (list.get(), made->KgetBoundContainer());
    EXPECT_TRUE (made->KgetTable().isVisible());
}

TEST_F (ThirdPartyListEditing, SnapshotWithTenEntries)
{
    addProcessor (KControlViewsTest::kViewDeviceComponentID, "Stage Rack", "Main EQ");
    open();
    std::vector<TpeControl> ten;
    // Even channels take the level and odd ones the input, so the picture shows both kinds of
    // range and no control is a duplicate.
    for (int channel = 0; channel < 10; ++channel)
        ten.push_back ({ channel % 2 == 0 ? kLevel : kInput, (juce::uint8) channel });
    ASSERT_TRUE (drop (ten).isEmpty());
    EXPECT_EQ (10, table().getNumRows());
    // Checks only that the picture was written; its content is not compared.
    EXPECT_TRUE (KTest::KwriteSnapshot (*editor, "sm-3rd-party-control-editor").existsAsFile());
}
