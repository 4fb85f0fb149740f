/*
 * Drives table cells and tree items with simulated keys, clicks and drags, then compares what they
 * show and report with expected values. Recording screens and listeners turn each callback into a
 * line of text, so one comparison covers content, number and order. An edit or choice travels from
 * the widget through its cell to the screen, whose answer decides whether the cell keeps it; tree
 * items report to listeners by tag, here the address of a page. Notifications can arrive through
 * the message queue, so tests handle posted messages between an action and its check.
 */
#include "foundation/KLocalizedText.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/widgets/KBaseTableComponent.h"
#include "ui/widgets/KBaseTableScreen.h"
#include "ui/widgets/KTreeBranchItem.h"
#include "ui/widgets/KTreeLeafItem.h"
#include "ui/widgets/tests/PropertyBoxRecorder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    /** A table screen that records what its cells ask and answers as told; the plain base
        screen stands for a screen that overrides nothing. */
    class AnsweringTableScreen : public KBaseTableScreen
    {
    public:
        // Returned by all three overrides, so one flag makes the screen agree to or refuse
        // whatever it is asked next.
        bool answer = true;
        // One entry per question in the order of arrival, such as "text 4,2 Gain 2" for the text
        // "Gain 2" in row 4, column 2.
        juce::StringArray asked;

        bool KtextCellChanged (int row, int columnID, const juce::String& text) override
        {
            asked.add ("text " + juce::String (row) + "," + juce::String (columnID) + " " + text);
            return answer;
        }

        bool KcomboCellChanged (int row, int columnID, int itemID) override
        {
            asked.add ("combo " + juce::String (row) + "," + juce::String (columnID) + " " + juce::String (itemID));
            return answer;
        }

        bool KbuttonCellClicked (int row, int columnID, int actionID) override
        {
            asked.add ("button " + juce::String (row) + "," + juce::String (columnID) + " " + juce::String (actionID));
            return answer;
        }
    };

    /** Hosts one cell and a second field to move the focus to. */
    class CellPanel : public juce::Component
    {
    public:
        // Neither adds a copy nor takes ownership of the cell. The tests declare the cell before
        // the panel, so the panel is destroyed first.
        explicit CellPanel (KBaseTableComponent& cell)
        {
            setSize (260, 80);
            addAndMakeVisible (cell);
            cell.setBounds (10, 10, 120, 24);
            addAndMakeVisible (elsewhere);
            elsewhere.setBounds (10, 50, 120, 24);
        }

        juce::TextEditor elsewhere;
    };

    /** Records what tree items report as "<what> <tag>" with the tag in hexadecimal, so that
        a pointer that lost its upper half shows. */
    class TreeItemRecorder : public KTreeItemListener
    {
    public:
        juce::StringArray log;
        // Set only by a double-click, while lastView is set by a selection too. Both are plain
        // pointers, good only as long as the panel they came from.
        KTreeLeafItem* lastLeaf = nullptr;
        juce::TreeView* lastView = nullptr;

        void KtreeItemDoubleClicked (KTreeLeafItem* item, juce::TreeView* view, juce::pointer_sized_int tag) override
        {
            lastLeaf = item;
            lastView = view;
            log.add ("double " + hex (tag));
        }

        void KtreeItemSelected (juce::TreeView* view, juce::pointer_sized_int tag) override
        {
            lastView = view;
            log.add ("selected " + hex (tag));
        }

        void KtreeItemDropped (int insertIndex, juce::pointer_sized_int tag) override
        {
            log.add ("dropped " + juce::String (insertIndex) + " " + hex (tag));
        }

        // The cast picks the 64-bit overload of toHexString, so an address above 32 bits is logged
        // with all its digits.
        static juce::String hex (juce::pointer_sized_int tag) { return juce::String::toHexString ((juce::int64) tag); }
    };

    /** A page tree as the page list has it: a root heading that takes dropped pages, page
        leaves below it and one palette entry. */
    class PageTreePanel : public juce::Component,
                          public juce::DragAndDropContainer
    {
    public:
        // Builds the root with sub-items 0 to 2 for the pages and 3 for the palette entry. With
        // the root open and visible as row 0, sub-item i stands in row i + 1.
        PageTreePanel()
        {
            setSize (240, 160);
            root.KsetText ("Pages");
            root.KsetAcceptsDrops();
            // The root's listener hears the drops and each page leaf's listener hears its
            // selection and double-clicks. The palette entry gets no listener, so selecting it
            // logs nothing.
            root.KaddListener (&recorder);
            for (int i = 0; i < 3; ++i)
            {
                auto leaf = std::make_unique<KTreeLeafItem> (10, 10);
                leaf->KsetText ("Page " + juce::String (i + 1));
                // The tag is the address of an array element, which gives each leaf a distinct
                // value of full pointer width that stays the same for the panel's life.
                leaf->KsetTag (reinterpret_cast<juce::pointer_sized_int> (&pages[(size_t) i]));
                leaf->KaddListener (&recorder);
                pages[(size_t) i] = i;
                // addSubItem takes ownership and the root deletes its sub-items, hence the
                // release.
                root.addSubItem (leaf.release());
            }
            auto entry = std::make_unique<KTreeLeafItem> (14, 14);
            entry->KsetText ("Fader");
            entry->KsetTag (reinterpret_cast<juce::pointer_sized_int> (&pages[3]));
            root.addSubItem (entry.release());

            tree.setRootItem (&root);
            tree.setRootItemVisible (true);
            root.setOpen (true);
            tree.setBounds (getLocalBounds());
            addAndMakeVisible (tree);
        }

        // The tree view does not own its root item, so the two are separated while both still
        // exist.
        ~PageTreePanel() override { tree.setRootItem (nullptr); }

        // Takes the index below the root, 0 to 3, not the row. Beyond that getSubItem returns
        // null, which would be dereferenced here.
        KTreeLeafItem& leaf (int index) { return *dynamic_cast<KTreeLeafItem*> (root.getSubItem (index)); }

        /** The middle of a row of the tree (the root is row 0). */
        juce::Point<int> rowCentre (int row) const { return { 60, row * KTreeLeafItem::kItemHeight + 2 + 8 }; }

        // The order of these members matters: they are destroyed in reverse, so the tree goes
        // first, then the root with its leaves, and last the pages and the recorder that the items
        // point to.
        TreeItemRecorder recorder;
        std::array<int, 4> pages {};
        KTreeBranchItem root;
        juce::TreeView tree;
    };

    // Wraps a description with no source component and a default position, enough for calling a
    // branch's drop methods directly without a real drag.
    juce::DragAndDropTarget::SourceDetails detailsOf (const juce::var& description)
    {
        return juce::DragAndDropTarget::SourceDetails (description, nullptr, {});
    }

    class TableCellsAndTrees : public ::testing::Test
    {
    protected:
        // googletest builds a new fixture for each test, so this object lives for exactly one test
        // body. That matters as some tests write process-wide state such as the level colours.
        KTest::KScopedProcessStateReset stateReset;
    };
}

// Runs one edit, "Gain" to "Gain 2", through combinations of screen and way of finishing. The
// expected text tells whether the edit was kept, and the expected log whether the screen was
// asked, and how often.
TEST_F (TableCellsAndTrees, ATextCellKeepsAnEditOnlyWhenItsScreenAgrees)
{
    enum class Owner { none, overridesNothing, agrees, refuses };
    enum class Finish { returnKey, focusLoss, escapeKey };
    struct Case
    {
        const char* name;
        Owner owner;
        Finish finish;
        // Expected both in the editor and from the cell's KgetText, so the widget and the cell's
        // own text must agree after a refusal as well.
        const char* shown;
        const char* asked;
    };
    const Case cases[] = {
        { "a screen that overrides nothing refuses every edit", Owner::overridesNothing, Finish::returnKey, "Gain", "" },
        { "a refusal on Return", Owner::refuses, Finish::returnKey, "Gain", "text 4,2 Gain 2" },
        { "an agreement on Return", Owner::agrees, Finish::returnKey, "Gain 2", "text 4,2 Gain 2" },
        { "leaving the cell asks too", Owner::agrees, Finish::focusLoss, "Gain 2", "text 4,2 Gain 2" },
        { "a refusal on leaving", Owner::refuses, Finish::focusLoss, "Gain", "text 4,2 Gain 2" },
        { "a cell without a screen keeps the edit", Owner::none, Finish::returnKey, "Gain 2", "" },
        { "Escape puts the text back without asking", Owner::agrees, Finish::escapeKey, "Gain", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KBaseTableScreen plainScreen;
        AnsweringTableScreen screen;
        // False for every owner but "agrees". With no screen or the plain one, this recorder is
        // not connected to the cell, so its log stays empty and the text alone shows the result.
        screen.answer = c.owner == Owner::agrees;
        KBaseTableScreen* owner = c.owner == Owner::none ? nullptr : c.owner == Owner::overridesNothing ? &plainScreen : &screen;
        KTextEditorTableComponent cell (4, 2, owner);
        cell.KsetText ("Gain");
        CellPanel panel (cell);
        KTest::KOnDesktop shown (panel);

        auto& editor = cell.KgetEditor();
        ASSERT_TRUE (KTest::KtakeFocus (editor));
        // The select-all that follows taking the focus must be over before the caret is placed. If
        // it came later, the typed keys would replace "Gain" instead of extending it.
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&editor] { return ! editor.KisSelectAllPending(); }));
        // Moving the caret to the end also drops the selection, so the space and the 2 are
        // appended and give "Gain 2".
        editor.setCaretPosition (editor.getTotalNumChars());
        for (auto key : { ' ', '2' })
            KTest::KpressKey (editor, juce::KeyPress ((int) key, {}, (juce::juce_wchar) key));
        KTest::KhandlePostedMessages();
        EXPECT_TRUE (screen.asked.isEmpty()) << "typing alone asks nothing";

        if (c.finish == Finish::focusLoss)
            ASSERT_TRUE (KTest::KtakeFocus (panel.elsewhere));
        else
            KTest::KpressKey (editor, juce::KeyPress (c.finish == Finish::returnKey ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
        KTest::KhandlePostedMessages();

        EXPECT_EQ (juce::String (c.shown), editor.getText());
        EXPECT_EQ (juce::String (c.shown), cell.KgetText());
        EXPECT_EQ (juce::String (c.asked), screen.asked.joinIntoString ("|"));
        // Takes the focus out of the cell while the panel still exists. It comes after the checks,
        // so a question raised by this move cannot change their result.
        KTest::KtakeFocus (panel.elsewhere);
        KTest::KhandlePostedMessages();
    }
}

// Each case first settles on item 1, then makes one further choice and checks the box, the
// remembered ID and the questions asked. The remembered ID is what a refused choice falls back to.
TEST_F (TableCellsAndTrees, AComboCellAsksItsScreenOnlyForANewChoosableItem)
{
    struct Case
    {
        const char* name;
        bool hasOwner;
        bool answer;
        int choice;
        // Expected both in the box and as the remembered ID; 1 means the choice was undone.
        int selectedAfter;
        const char* asked;
    };
    const Case cases[] = {
        { "an agreed choice", true, true, 2, 2, "combo 1,5 2" },
        { "a refused choice snaps back without asking twice", true, false, 2, 1, "combo 1,5 2" },
        { "9999 snaps back without asking", true, true, 9999, 1, "" },
        { "9999 without a screen snaps back as well", false, true, 9999, 1, "" },
        { "a cell without a screen keeps any choice", false, false, 3, 3, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AnsweringTableScreen screen;
        KComboBoxTableComponent cell (1, 5, c.hasOwner ? &screen : nullptr);
        auto& combo = cell.KgetComboBox();
        EXPECT_EQ (&combo, cell.KgetCellComponent());
        combo.addItem ("Off", 1);
        combo.addItem ("On", 2);
        combo.addItem ("Auto", 3);
        // The cases write this ID as the literal 9999, so the constant and the table must match
        // for the item to be chosen at all.
        combo.addItem ("(not available)", KComboBoxTableComponent::kUnselectableItemID);

        // The screen's first choice is agreed to, so that the cell remembers it.
        combo.setSelectedId (1, juce::sendNotificationAsync);
        // The change was sent asynchronously, so the cell hears of it, and remembers the item,
        // only once the queue is handled.
        KTest::KhandlePostedMessages();
        ASSERT_EQ (1, cell.KgetRememberedItemID());
        screen.asked.clear();
        // Set only now because the first choice needs a yes: with a no from the start, item 1
        // would not be remembered and the refusal would have nothing to return to.
        screen.answer = c.answer;

        // In the refused case the box goes from 1 to 2, the screen is asked and says no, and the
        // cell sets 1 again. That last change must not count as a choice, so the log holds a
        // single entry.
        combo.setSelectedId (c.choice, juce::sendNotificationAsync);
        KTest::KhandlePostedMessages();
        EXPECT_EQ (c.selectedAfter, combo.getSelectedId());
        EXPECT_EQ (c.selectedAfter, cell.KgetRememberedItemID());
        EXPECT_EQ (juce::String (c.asked), screen.asked.joinIntoString ("|"));

        // The same item once more is no new choice.
        screen.asked.clear();
        // Called directly because the combo box sends no change message when the selected ID stays
        // the same.
        cell.comboBoxChanged (&combo);
        EXPECT_TRUE (screen.asked.isEmpty());
    }
}

// Covers changes made by the program rather than by a person: filling the list and setting the
// selection must leave the screen unasked, even when this happens inside the screen's own answer.
TEST_F (TableCellsAndTrees, AComboCellIsFilledAndSetWithoutAskingItsScreen)
{
    AnsweringTableScreen screen;
    KComboBoxTableComponent cell (2, 6, &screen);
    auto& combo = cell.KgetComboBox();
    // Left over from before the fill. KsetItems has to replace the list, otherwise the counts
    // below would be one too high.
    combo.addItem ("Old", 40);

    // Pairs with an empty text or the ID 0 are skipped; the count bounds the pairs read.
    const juce::StringArray texts ({ "Jan", "", "Mar", "Zero", "Apr", "May" });
    const juce::Array<int> ids ({ 1, 2, 3, 0, 4, 5 });
    // Of the first five pairs, the empty text with ID 2 and "Zero" with ID 0 drop out, leaving Jan
    // 1, Mar 3 and Apr 4.
    cell.KsetItems (texts, ids, 5);
    ASSERT_EQ (3, combo.getNumItems());
    EXPECT_EQ ("Jan", combo.getItemText (0));
    EXPECT_EQ (3, combo.getItemId (1));
    EXPECT_EQ (4, combo.getItemId (2));
    // All six pairs are read this time, so May 5 joins the other three. The list is replaced
    // again, not added to.
    cell.KsetItems (texts, ids, 99);
    EXPECT_EQ (4, combo.getNumItems()) << "a count past the arrays stops at their end";

    cell.KsetSelectedID (3);
    // Handling the queue before the checks would bring out a question that the selection had only
    // posted.
    KTest::KhandlePostedMessages();
    EXPECT_EQ (3, combo.getSelectedId());
    EXPECT_EQ (3, cell.KgetRememberedItemID());
    EXPECT_TRUE (screen.asked.isEmpty());

    // A screen that shows other values in the cell while it agrees (a re-sorted table): the
    // cell stands for what it shows afterwards.
    struct RefillingScreen : AnsweringTableScreen
    {
        // Filled in after construction, as the cell needs the screen's address and the screen
        // needs the cell's.
        KComboBoxTableComponent* target = nullptr;
        bool KcomboCellChanged (int row, int columnID, int itemID) override
        {
            AnsweringTableScreen::KcomboCellChanged (row, columnID, itemID);
            // Changes the selection while the cell is still waiting for the answer about item 4.
            // After the yes, the cell must remember 5, which it now shows, and not the 4 it asked
            // about.
            target->KsetSelectedID (5);
            return true;
        }
    } refilling;
    KComboBoxTableComponent refilled (0, 6, &refilling);
    refilling.target = &refilled;
    refilled.KsetItems (texts, ids, 6);
    refilled.KsetSelectedID (1);
    refilled.KgetComboBox().setSelectedId (4, juce::sendNotificationAsync);
    KTest::KhandlePostedMessages();
    // A single entry shows that neither setting item 1 beforehand nor setting item 5 from inside
    // the answer led to a question.
    EXPECT_EQ (juce::StringArray ("combo 0,6 4"), refilling.asked);
    EXPECT_EQ (5, refilled.KgetComboBox().getSelectedId());
    EXPECT_EQ (5, refilled.KgetRememberedItemID());
}

TEST_F (TableCellsAndTrees, AButtonCellTellsItsScreenOfEveryClick)
{
    AnsweringTableScreen screen;
    KButtonTableComponent cell (7, 3, &screen, "Edit", 42);
    // Has no screen to tell, so clicking it must simply pass without effect.
    KButtonTableComponent orphan (0, 0, nullptr, "Edit", 1);
    cell.KsetButtonColour (juce::Colour (0xff336699));
    EXPECT_EQ (juce::Colour (0xff336699), cell.KgetButton().findColour (juce::TextButton::buttonColourId));
    EXPECT_EQ ("Edit", cell.KgetButton().getButtonText());
    CellPanel panel (cell);
    panel.addAndMakeVisible (orphan);
    orphan.setBounds (140, 10, 100, 24);
    KTest::KOnDesktop shown (panel);

    KTest::Kclick (cell.KgetButton(), { 10, 10 });
    KTest::Kclick (cell.KgetButton(), { 10, 10 });
    KTest::Kclick (orphan.KgetButton(), { 10, 10 });
    // A button has no value to restore, so a refusal changes nothing: the next click is still
    // reported.
    screen.answer = false;
    KTest::Kclick (cell.KgetButton(), { 10, 10 });
    // Four clicks give three entries: the orphan's click reaches no screen, and the one answered
    // with a refusal is listed like the others.
    EXPECT_EQ (juce::StringArray ({ "button 7,3 42", "button 7,3 42", "button 7,3 42" }), screen.asked);
}

TEST_F (TableCellsAndTrees, ACellDrawsTheGridAndPlacesItsWidgetInsideAMargin)
{
    AnsweringTableScreen screen;
    KTextEditorTableComponent text (0, 1, &screen);
    KComboBoxTableComponent combo (0, 2, &screen);
    KButtonTableComponent button (0, 3, &screen, "Go", 1);
    // The casts give the list one common pointer type, which the range-based loop needs to deduce
    // its element type.
    for (KBaseTableComponent* cell : { (KBaseTableComponent*) &text, (KBaseTableComponent*) &combo, (KBaseTableComponent*) &button })
    {
        cell->setBounds (0, 0, 100, 24);
        // A margin of 2 on every side of the 100 by 24 cell leaves 100 - 4 = 96 by 24 - 4 = 20.
        EXPECT_EQ (juce::Rectangle<int> (2, 2, 96, 20), cell->KgetCellComponent()->getBounds());
        EXPECT_TRUE (cell->KgetCellComponent()->isVisible());
        EXPECT_EQ (cell, cell->KgetCellComponent()->getParentComponent());
    }
    EXPECT_EQ (juce::Colour (0x00000000), text.KgetEditor().findColour (juce::TextEditor::backgroundColourId));

    text.KsetText ("Level");
    // Pixels the cell leaves unpainted have alpha 0 in the snapshot, which is how a missing line
    // is told from a drawn one. In a 100 by 24 cell the last column is x = 99 and the last row y =
    // 23.
    const auto image = text.createComponentSnapshot (text.getLocalBounds());
    const auto right = image.getPixelAt (99, 12);
    const auto bottom = image.getPixelAt (50, 23);
    EXPECT_GT (right.getAlpha(), 0) << "the right edge is drawn";
    EXPECT_GT (bottom.getAlpha(), 0) << "the bottom edge is drawn";
    EXPECT_EQ (right.getRed(), right.getBlue()) << "in grey";
    EXPECT_EQ (0, image.getPixelAt (0, 12).getAlpha()) << "the left edge belongs to the next cell";
    EXPECT_EQ (0, image.getPixelAt (50, 0).getAlpha()) << "the top edge belongs to the row above";
}

// Calls the branch's drop methods directly, without a mouse, to separate two decisions: whether it
// shows interest in a drag, and whether a drop is reported.
TEST_F (TableCellsAndTrees, APageLeafDroppedOnAnAcceptingBranchReportsItsTag)
{
    int page = 0;
    const auto pagePointer = reinterpret_cast<juce::pointer_sized_int> (&page);
    static_assert (sizeof (juce::pointer_sized_int) == sizeof (void*), "a tag holds a whole pointer");

    struct Case
    {
        const char* name;
        int dragKind;
        bool active;
        bool useTag;
        bool accepts;
        // The expected answer of isInterestedInDragSource. A report needs a tag other than 0 as
        // well, so the last case is interested and yet logs nothing.
        bool interested;
    };
    const Case cases[] = {
        { "a page leaf", 10, true, true, true, true },
        { "a palette leaf", 14, true, true, true, false },
        { "an inactive page leaf", 10, false, true, true, false },
        { "a page leaf on a branch that takes no drops", 10, true, true, false, false },
        { "a page leaf with tag 0", 10, true, false, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TreeItemRecorder recorder;
        KTreeLeafItem leaf (c.dragKind, 10);
        leaf.KsetTag (c.useTag ? pagePointer : 0);
        leaf.KsetActive (c.active);
        KTreeBranchItem branch;
        branch.KaddListener (&recorder);
        if (c.accepts)
            branch.KsetAcceptsDrops();

        const auto description = leaf.getDragSourceDescription();
        auto* data = KDragAndDropData::KfromDescription (description);
        ASSERT_NE (nullptr, data);
        // An inactive leaf still hands out a valid description, but with kind 0, and that kind is
        // what makes the branch turn it down.
        EXPECT_EQ (c.active ? c.dragKind : 0, data->dragKind);
        EXPECT_EQ (c.useTag ? static_cast<void*> (&page) : nullptr, data->dragPayload) << "the whole pointer travels";

        EXPECT_EQ (c.interested, branch.isInterestedInDragSource (detailsOf (description)));
        // Called even when the branch has just shown no interest, so itemDropped has to make the
        // check itself and stay silent.
        branch.itemDropped (detailsOf (description), 3);
        const auto expected = c.interested && c.useTag ? "dropped 3 " + TreeItemRecorder::hex (pagePointer) : juce::String();
        EXPECT_EQ (expected, recorder.log.joinIntoString ("|"));
    }

    // Descriptions that carry no drag data at all.
    KTreeBranchItem branch;
    branch.KsetAcceptsDrops();
    // A void value and a plain string both have to be turned down without being taken for drag
    // data.
    EXPECT_FALSE (branch.isInterestedInDragSource (detailsOf (juce::var())));
    EXPECT_FALSE (branch.isInterestedInDragSource (detailsOf ("Page 1")));
}

// Repeats the drop with a real drag through the tree view, so that the insert index and the tag
// come from the whole path and not from a prepared description.
TEST_F (TableCellsAndTrees, DraggingAPageOntoThePageListReportsTheWholePointer)
{
    PageTreePanel panel;
    KTest::KOnDesktop shown (panel);
    KTest::KhandlePostedMessages();
    // Counted with the panel shown and before any drag. Drag images are extra desktop components,
    // so a return to this number means they are gone.
    const int shownComponents = juce::Desktop::getInstance().getNumComponents();

    // Page 1 (row 1) dragged down into the lower half of page 2 (row 2): inserted after it.
    const auto from = panel.rowCentre (1);
    // Four pixels below the row's centre is in its lower half. Page 2 is sub-item 1, so inserting
    // after it gives index 2, the number expected in the log.
    const auto to = panel.rowCentre (2) + juce::Point<int> (0, 4);
    KTest::Kdrag (panel.tree, from, to, 6);
    KTest::KpumpMessagesUntil ([&panel] { return ! panel.recorder.log.isEmpty() && ! panel.isDragAndDropActive(); }, 2000);

    const auto tag = reinterpret_cast<juce::pointer_sized_int> (&panel.pages[0]);
    // If the address fitted into 32 bits, a tag cut to its lower half would look the same and the
    // next check would prove nothing.
    EXPECT_GT ((juce::uint64) tag, (juce::uint64) 0xffffffffu) << "a 64-bit address, as the page list's tags are";
    // Looks for the entry among others, since pressing the mouse on a leaf can log a selection as
    // well.
    EXPECT_TRUE (panel.recorder.log.contains ("dropped 2 " + TreeItemRecorder::hex (tag))) << panel.recorder.log.joinIntoString ("|");

    // The palette entry (row 4) is not taken. The drag images leave the desktop only after
    // the drags end, which on a loaded machine takes a while.
    panel.recorder.log.clear();
    KTest::Kdrag (panel.tree, panel.rowCentre (4), panel.rowCentre (2) + juce::Point<int> (0, 4), 6);
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&panel, shownComponents]
    {
        return ! panel.isDragAndDropActive() && juce::Desktop::getInstance().getNumComponents() == shownComponents;
    }, 20000));
    EXPECT_FALSE (panel.recorder.log.joinIntoString ("|").contains ("dropped"));
}

// Rows 1 and 2 are leaves 0 and 1. The log grows through the whole test, so each check also shows
// that nothing extra was reported. The pause of two double-click timeouts keeps the later clicks
// from being joined to the earlier ones.
TEST_F (TableCellsAndTrees, ALeafReportsBecomingSelectedOnceAndDoubleClicksOnlyWhenAsked)
{
    PageTreePanel panel;
    KTest::KOnDesktop shown (panel);
    KTest::KhandlePostedMessages();
    const auto first = TreeItemRecorder::hex (panel.leaf (0).KgetTag());
    const auto second = TreeItemRecorder::hex (panel.leaf (1).KgetTag());

    KTest::Kclick (panel.tree, panel.rowCentre (1));
    KTest::KhandlePostedMessages();
    EXPECT_EQ (juce::StringArray { "selected " + first }, panel.recorder.log);
    EXPECT_EQ (&panel.tree, panel.recorder.lastView);

    // A double-click on the selected leaf is not reported without notification, and selects
    // nothing new.
    KTest::KdoubleClick (panel.tree, panel.rowCentre (1));
    KTest::KhandlePostedMessages();
    EXPECT_EQ (1, panel.recorder.log.size());

    // Another leaf: only the newly selected one is reported, then its double-click, which it
    // asked to hear of.
    KTest::KpumpMessagesUntil ([] { return false; }, 2 * juce::MouseEvent::getDoubleClickTimeout());
    // Off by default, as the unreported double-click on the first leaf has just shown.
    panel.leaf (1).KsetDoubleClickNotify (true);
    KTest::KdoubleClick (panel.tree, panel.rowCentre (2));
    KTest::KhandlePostedMessages();
    // The double-click adds two entries: its first click selects the leaf, its second reports the
    // double-click. The leaf losing the selection reports nothing.
    EXPECT_EQ ((juce::StringArray { "selected " + first, "selected " + second, "double " + second }), panel.recorder.log);
    EXPECT_EQ (&panel.leaf (1), panel.recorder.lastLeaf);
}

TEST_F (TableCellsAndTrees, ALeafTooltipIsItsLocalisedShortText)
{
    struct Case
    {
        int index;
        bool known;
    };
    // 230 and 231 stand on either side of the end of the known texts; a negative index must give
    // the fallback text too.
    const Case cases[] = { { 10, true }, { 14, true }, { 230, true }, { 231, false }, { 5000, false }, { -1, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        KTreeLeafItem leaf (14, c.index);
        if (c.known)
            EXPECT_EQ (KUtility::KgetLocalizedShortText (c.index), leaf.getTooltip());
        else
            EXPECT_EQ ("*** Unknown Message ***", leaf.getTooltip());
    }
    // Starts with an index that has no text, so a real tooltip afterwards can only come from the
    // new index.
    KTreeLeafItem leaf (10, 231);
    leaf.KsetTooltipIndex (10);
    EXPECT_NE ("*** Unknown Message ***", leaf.getTooltip());
}

TEST_F (TableCellsAndTrees, BranchColoursAreSetPerLevelAndABadLevelIsLogged)
{
    KTest::KLogCapture capture (1);
    struct Case
    {
        int level;
        bool accepted;
    };
    const Case cases[] = { { 0, true }, { 3, true }, { 4, false }, { -1, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        // Puts every level back to black, so a colour accepted in one round cannot show up in the
        // next round's comparison.
        KTreeBranchItem::KresetTextColours();
        KTreeBranchItem::KsetTextColour (c.level, juce::Colour (0xff123456));
        for (int level = 0; level < KTreeBranchItem::kNumLevels; ++level)
            EXPECT_EQ (juce::Colour (c.accepted && level == c.level ? 0xff123456 : 0xff000000), gTreeLevelColours[(size_t) level]);
        // The capture runs across all rounds, but the message ends with the level. Each count
        // therefore concerns its own round: one line for 4 or -1, none for 0 or 3.
        EXPECT_EQ (c.accepted ? 0 : 1,
                   capture.KcountLines ("KTreeBranchItem::KsetTextColour : invalid level to set color :" + juce::String (c.level)));
    }

    KTreeBranchItem branch;
    // Unlike KsetTextColour, which refuses a level out of range, KsetLevel brings it to the
    // nearest valid one: 9 becomes 3 and -4 becomes 0.
    branch.KsetLevel (2);
    EXPECT_EQ (2, branch.KgetLevel());
    branch.KsetLevel (9);
    EXPECT_EQ (3, branch.KgetLevel());
    branch.KsetLevel (-4);
    EXPECT_EQ (0, branch.KgetLevel());
}

// Gives the root and three leaves different states, draws the panel once and searches each row for
// a telling colour. The thresholds are loose because smoothed glyph edges blend with the
// background.
TEST_F (TableCellsAndTrees, TreeItemsDrawTheirTextInTheirColours)
{
    KTreeBranchItem::KsetTextColour (0, juce::Colour (0xff0000c0));
    PageTreePanel panel;
    panel.leaf (2).KsetActive (false);
    panel.leaf (0).KsetColours (juce::Colour (0xff00a000), juce::Colour (0xff808080));
    // The second argument deselects all other items, so leaf 1 is the only one drawn as selected.
    panel.leaf (1).setSelected (true, true);
    EXPECT_EQ (16, panel.leaf (0).getItemHeight());
    EXPECT_EQ (18, panel.root.getItemHeight());
    EXPECT_FALSE (panel.leaf (0).mightContainSubItems());
    EXPECT_TRUE (panel.root.mightContainSubItems());

    KTest::KhandlePostedMessages(); // the tree lays out its rows asynchronously
    const auto file = KTest::KwriteSnapshot (panel, "PageTree");
    EXPECT_TRUE (file.existsAsFile());
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());

    // One matching pixel is enough, so an EXPECT_FALSE on it means that no pixel of the row
    // matches.
    const auto rowHas = [&image] (juce::Rectangle<int> row, auto matches) {
        for (int y = row.getY(); y < row.getBottom(); ++y)
            for (int x = row.getX(); x < row.getRight(); ++x)
                if (matches (image.getPixelAt (x, y)))
                    return true;
        return false;
    };
    // The position is relative to the tree's content, which matches the image while the tree fills
    // the panel unscrolled. An indented row given the full panel width reaches past the right
    // edge, where getPixelAt returns transparent black, a colour that fits none of the searches.
    const auto rowOf = [&panel] (juce::TreeViewItem& item) { return item.getItemPosition (false).withWidth (panel.getWidth()); };
    // The level colour set above has blue 0xc0 = 192 and no red, so solid glyph pixels pass both
    // limits.
    EXPECT_TRUE (rowHas (rowOf (panel.root), [] (juce::Colour p) { return p.getBlue() > 150 && p.getRed() < 60; })) << "the heading in its level's colour";
    EXPECT_TRUE (rowHas (rowOf (panel.leaf (0)), [] (juce::Colour p) { return p.getGreen() > 120 && p.getRed() < 60 && p.getBlue() < 60; }))
        << "an active leaf in its text colour";
    EXPECT_FALSE (rowHas (rowOf (panel.leaf (2)), [] (juce::Colour p) { return p.getRed() > 200 && p.getGreen() > 200 && p.getBlue() > 200; }))
        << "an inactive leaf is not white";
    EXPECT_TRUE (rowHas (rowOf (panel.leaf (1)), [] (juce::Colour p) { return p.getBlue() > p.getRed() + 40; })) << "the selected leaf's blue fill";
}
