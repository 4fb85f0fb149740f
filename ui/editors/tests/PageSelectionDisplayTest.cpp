/*
 * Drives KPageSelectionDisplay over a real KBaseContainer and checks its rows, buttons, layout and
 * the calls its listeners get. A test adds pages to the panel and has KupdatePageList build the
 * rows; where the mouse is used, show() then puts the list on the desktop and waits for the tree
 * to lay them out. RecordingPageListener turns the calls into text lines, which are compared in
 * order. Listeners are registered after the rows are built, so their lines come from the steps
 * that follow.
 */
#include "model/KNamedComponent.h"
#include "project/KBaseContainer.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/editors/KPageSelectionDisplay.h"
#include "ui/widgets/KRotatableLabel.h"
#include "ui/widgets/KTreeLeafItem.h"

#include <gtest/gtest.h>

namespace
{
    /** Writes one line per call: "selected Page 2", "add", "moved 0 Page 3", "resized 2". */
    class RecordingPageListener : public KPageSelectionDisplayListener, public KTopLevelPanelResizeListener
    {
    public:
        explicit RecordingPageListener (juce::String listenerName = {}) : prefix (std::move (listenerName)) {}

        void KpageSelected (juce::TreeView*, juce::pointer_sized_int tag) override { record ("selected " + nameOf (tag)); }
        void KaddPageRequested() override { record ("add"); }
        void KrenamePageRequested() override { record ("rename"); }
        void KdeletePageRequested() override { record ("delete"); }
        void KresizePanelRequested() override { record ("resize panel"); }
        void KpageMoved (int insertIndex, juce::pointer_sized_int tag) override
        {
            record ("moved " + juce::String (insertIndex) + " " + nameOf (tag));
        }
        void KtopLevelPanelResized (int kind) override { record ("resized " + juce::String (kind)); }

        // The tag is a KBaseObject pointer kept as an integer. It is turned back into that type
        // first, so that dynamic_cast can work out the address of the KNamedComponent; a zero tag
        // or an object of another class gives "?".
        static juce::String nameOf (juce::pointer_sized_int tag)
        {
            auto* page = dynamic_cast<KNamedComponent*> (reinterpret_cast<KBaseObject*> (tag));
            return page != nullptr ? page->KgetName() : juce::String ("?");
        }

        // With the prefix "first" the line "add" becomes "first: add". The same text goes to
        // sharedCalls when that is set, which shows which of two listeners was called first.
        void record (const juce::String& line)
        {
            const auto text = prefix.isEmpty() ? line : prefix + ": " + line;
            calls.add (text);
            if (sharedCalls != nullptr)
                sharedCalls->add (text);
        }

        juce::String prefix;
        juce::StringArray calls;
        juce::StringArray* sharedCalls = nullptr; // the calls of several listeners in call order
    };

    class PageList : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        KBaseContainer panel;
        std::unique_ptr<KPageSelectionDisplay> list = std::make_unique<KPageSelectionDisplay>();
        RecordingPageListener listener;
        std::unique_ptr<KTest::KOnDesktop> shown;

        // Left to themselves, the members would be destroyed in reverse order, the listener before
        // the list. This body takes the list off the desktop and deletes it while the listener and
        // the panel still exist, since some tests leave the listener registered.
        ~PageList() override
        {
            shown.reset();
            list.reset();
        }

        KNamedComponent* addPage (const juce::String& name, int order)
        {
            auto page = std::make_unique<KNamedComponent>();
            page->KsetName (name);
            // Ownership of the page moves to the panel, so the returned pointer is good just as
            // long as the panel keeps the page. The row order comes from the display order, not
            // from the order of adding.
            auto* added = panel.KaddChild (std::unique_ptr<KBaseObject> (std::move (page)));
            added->KsetDisplayOrder (order);
            return dynamic_cast<KNamedComponent*> (added);
        }

        void addThreePages()
        {
            addPage ("Page 1", 0);
            addPage ("Page 2", 1);
            addPage ("Page 3", 2);
        }

        void show()
        {
            list->setSize (180, 300);
            shown = std::make_unique<KTest::KOnDesktop> (*list);
            // The tree lays its rows out on the message loop.
            auto& treeView = list->KgetTreeView();
            // Before this layout rowCentre could give a point that is not on the row. The content
            // has to reach the number of rows times kItemHeight; a timeout is reported, but the
            // test goes on.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([&treeView] {
                auto* content = treeView.getViewport()->getViewedComponent();
                return content != nullptr && content->getHeight() >= treeView.getNumRowsInTree() * KTreeLeafItem::kItemHeight;
            }));
        }

        juce::StringArray rowTexts()
        {
            juce::StringArray texts;
            auto* root = list->KgetTreeView().getRootItem();
            for (int i = 0; i < root->getNumSubItems(); ++i)
                texts.add (dynamic_cast<KTreeLeafItem*> (root->getSubItem (i))->KgetText());
            return texts;
        }

        /** The centre of a row in the list's coordinates. */
        juce::Point<int> rowCentre (int row)
        {
            auto* item = list->KgetTreeView().getRootItem()->getSubItem (row);
            // true asks for the position relative to the tree view's top left corner, with
            // scrolling taken into account. The point is then converted because the mouse helpers
            // are given the list and its coordinates.
            const auto inTree = item->getItemPosition (true).getCentre();
            return list->getLocalPoint (&list->KgetTreeView(), inTree);
        }

        // getBounds is relative to the parent, so this fits direct children of the list.
        static juce::Point<int> centreOf (juce::Component& child) { return child.getBounds().getCentre(); }
    };
}

TEST_F (PageList, RowsFollowTheDisplayOrderAlsoBehindAGap)
{
    addPage ("Third", 3);
    addPage ("First", 0);
    auto other = std::make_unique<KSizableComponent>();
    // This child is no page but holds display order 2, so the pages have 0, 1 and 3. The listing
    // must pass over 2 and still reach "Third".
    panel.KaddChild (std::unique_ptr<KBaseObject> (std::move (other)))->KsetDisplayOrder (2);
    addPage ("Second", 1);

    list->KupdatePageList (&panel);
    EXPECT_EQ (juce::StringArray ({ "First", "Second", "Third" }), rowTexts());
    EXPECT_TRUE (list->KgetTreeView().getRootItem()->isOpen());
    EXPECT_TRUE (list->KgetDeleteButton().isEnabled());
    EXPECT_TRUE (list->KgetRenameButton().isEnabled());
    EXPECT_TRUE (list->KgetResizePanelButton().isEnabled());

    // The rows carry the pages themselves, as draggable page entries.
    auto* leaf = dynamic_cast<KTreeLeafItem*> (list->KgetTreeView().getRootItem()->getSubItem (2));
    EXPECT_EQ ("Third", RecordingPageListener::nameOf (leaf->KgetTag()));
}

TEST_F (PageList, NullContainerKeepsRowsAndEmptyContainerDisablesPageButtons)
{
    addThreePages();
    list->KupdatePageList (&panel);
    // A null container is ignored, so the panel and its three rows stay. An empty container does
    // replace them, and "Add" is then the one button of the four left enabled.
    list->KupdatePageList (nullptr);
    EXPECT_EQ (&panel, list->KgetContainer());
    EXPECT_EQ (3, list->KgetNumRows());

    KBaseContainer empty;
    list->KupdatePageList (&empty);
    EXPECT_EQ (0, list->KgetNumRows());
    EXPECT_TRUE (list->KgetAddButton().isEnabled());
    EXPECT_FALSE (list->KgetDeleteButton().isEnabled());
    EXPECT_FALSE (list->KgetRenameButton().isEnabled());
    EXPECT_FALSE (list->KgetResizePanelButton().isEnabled());
}

TEST_F (PageList, SelectPageTellsOnlyForANewRowInRange)
{
    addThreePages();
    list->KupdatePageList (&panel);
    list->KaddListener (&listener);

    // Three rows make 0 to 2 valid, so these lie just below, just above and far above the range.
    for (int row : { -1, 3, 99 })
        list->KselectPage (row);
    EXPECT_TRUE (listener.calls.isEmpty());

    // The second call finds row 1 already selected and stays silent, so three calls give two
    // lines.
    list->KselectPage (1);
    list->KselectPage (1);
    list->KselectPage (2);
    EXPECT_EQ (juce::StringArray ({ "selected Page 2", "selected Page 3" }), listener.calls);
    EXPECT_FALSE (list->KgetTreeView().getRootItem()->getSubItem (1)->isSelected());
}

TEST_F (PageList, ButtonClicksTellListenersLastAddedFirstAndOnce)
{
    addThreePages();
    list->KupdatePageList (&panel);
    show();

    // No listener: pressing "Add" does nothing at all.
    KTest::Kclick (*list, centreOf (list->KgetAddButton()));

    RecordingPageListener first ("first");
    RecordingPageListener second ("second");
    list->KaddListener (&first);
    list->KaddListener (&second);
    // Adding first again must neither double its lines nor move it ahead of second: one click
    // still gives "second" and then "first", once each. The null added next must not matter
    // either.
    list->KaddListener (&first);
    list->KaddListener (nullptr);
    juce::StringArray order;
    first.sharedCalls = &order;
    second.sharedCalls = &order;

    struct ButtonCase
    {
        juce::Button& button;
        const char* call;
    };
    const ButtonCase cases[] = { { list->KgetAddButton(), "add" },
                                 { list->KgetRenameButton(), "rename" },
                                 { list->KgetDeleteButton(), "delete" },
                                 { list->KgetResizePanelButton(), "resize panel" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        first.calls.clear();
        second.calls.clear();
        KTest::Kclick (*list, centreOf (c.button));
        EXPECT_EQ (juce::StringArray (juce::String ("first: ") + c.call), first.calls);
        EXPECT_EQ (juce::StringArray (juce::String ("second: ") + c.call), second.calls);
        EXPECT_EQ (juce::StringArray (juce::String ("second: ") + c.call, juce::String ("first: ") + c.call), order);
        order.clear();
    }

    // A lock silences the four buttons.
    first.calls.clear();
    list->KsetLock (7);
    EXPECT_FALSE (list->KgetAddButton().isEnabled());
    // A disabled button passes on no mouse click, so the handler is called directly to show that
    // the lock holds there as well.
    list->buttonClicked (&list->KgetAddButton());
    EXPECT_TRUE (first.calls.isEmpty());
    list->KsetLock (0);
    EXPECT_TRUE (list->KgetAddButton().isEnabled());

    // A removed listener hears nothing more.
    list->KremoveListener (&first);
    second.calls.clear();
    KTest::Kclick (*list, centreOf (list->KgetAddButton()));
    EXPECT_TRUE (first.calls.isEmpty());
    EXPECT_EQ (juce::StringArray ("second: add"), second.calls);
}

TEST_F (PageList, ArrowsCollapseAndExpandAndTellResizeListenersOnlyOnAChange)
{
    addThreePages();
    list->KupdatePageList (&panel);
    show();
    list->KaddResizeListener (&listener);
    list->KaddResizeListener (&listener);
    listener.calls.clear();

    // Right arrow while expanded: hidden, and the call itself changes nothing.
    EXPECT_FALSE (list->KgetRightArrow().isVisible());
    // A hidden arrow cannot be clicked, so its handler is called directly. Expanding a list that
    // is already expanded must tell nobody, by either way.
    list->buttonClicked (&list->KgetRightArrow());
    list->KsetCollapsed (false);
    EXPECT_TRUE (listener.calls.isEmpty());
    EXPECT_FALSE (list->KisCollapsed());

    KTest::Kclick (*list, centreOf (list->KgetLeftArrow()));
    EXPECT_TRUE (list->KisCollapsed());
    EXPECT_EQ (juce::StringArray ("resized 2"), listener.calls);
    EXPECT_FALSE (list->KgetLeftArrow().isVisible());
    EXPECT_TRUE (list->KgetRightArrow().isVisible());
    EXPECT_TRUE (list->KgetTitle().isVisible());
    EXPECT_EQ ("Page Selection", list->KgetTitle().KgetText());
    for (auto* button : { &list->KgetAddButton(), &list->KgetDeleteButton(), &list->KgetRenameButton(), &list->KgetResizePanelButton() })
        EXPECT_FALSE (button->isVisible());
    KTest::KwriteSnapshot (*list, "page-list-collapsed");

    listener.calls.clear();
    list->KsetCollapsed (true);
    EXPECT_TRUE (listener.calls.isEmpty());

    KTest::Kclick (*list, centreOf (list->KgetRightArrow()));
    EXPECT_FALSE (list->KisCollapsed());
    EXPECT_EQ (juce::StringArray ("resized 2"), listener.calls);
    EXPECT_TRUE (list->KgetLeftArrow().isVisible());
    EXPECT_FALSE (list->KgetTitle().isVisible());
    EXPECT_TRUE (list->KgetAddButton().isVisible());
    list->KremoveResizeListener (&listener);
}

TEST_F (PageList, LayoutOfTheCompactAndTheFullButtonRows)
{
    list->setSize (150, 300);
    // At 150 by 300 the arrow takes 20 on the right and leaves 130 for the button beside it. Three
    // buttons share the next row at 150 / 3 = 50, and the tree gets the remaining 300 - 40 = 260
    // in height.
    EXPECT_EQ (juce::Rectangle<int> (0, 40, 147, 260), list->KgetTreeView().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (130, 0, 20, 20), list->KgetLeftArrow().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 130, 20), list->KgetResizePanelButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (0, 20, 50, 20), list->KgetAddButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (50, 20, 50, 20), list->KgetDeleteButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (100, 20, 50, 20), list->KgetRenameButton().getBounds());

    list->KaddResizeListener (&listener);
    list->KleaveCompactLayout();
    EXPECT_EQ (juce::StringArray ("resized 2"), listener.calls);
    EXPECT_FALSE (list->KgetLeftArrow().isVisible());
    EXPECT_FALSE (list->KgetResizePanelButton().isVisible());
    // Without the compact row the third button takes the top row across, where "Resize Panel"
    // stands in the compact layout, and the other two share the row under it.
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 150, 20), list->KgetRenameButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (0, 20, 75, 20), list->KgetAddButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (75, 20, 75, 20), list->KgetDeleteButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (0, 40, 147, 260), list->KgetTreeView().getBounds());

    list->KsetButtonTexts ("New Panel", "Delete", "Settings");
    EXPECT_EQ ("New Panel", list->KgetAddButton().getButtonText());
    EXPECT_EQ ("Settings", list->KgetRenameButton().getButtonText());
}

TEST_F (PageList, WidthDragIsClampedBetween100And250)
{
    show();
    const int y = 150;
    // show() made the list 180 wide, so x 178 lies 2 inside its right edge. A target of 20 asks
    // for less than kMinimumWidth and 400 for more than kMaximumWidth. The second drag starts from
    // the current width because the edge has moved.
    KTest::Kdrag (*list, { 178, y }, { 20, y });
    EXPECT_EQ (KPageSelectionDisplay::kMinimumWidth, list->getWidth());
    KTest::Kdrag (*list, { list->getWidth() - 2, y }, { 400, y });
    EXPECT_EQ (KPageSelectionDisplay::kMaximumWidth, list->getWidth());
}

TEST_F (PageList, ClickSelectsAndDragReordersPages)
{
    addThreePages();
    list->KupdatePageList (&panel);
    show();
    list->KaddListener (&listener);

    KTest::Kclick (*list, rowCentre (1));
    EXPECT_EQ (juce::StringArray ("selected Page 2"), listener.calls);

    listener.calls.clear();
    // The target lies 5 above the centre of row 0, so the page is dropped before that row and the
    // insert index is 0. The wait lets the message loop deliver the calls before they are
    // compared.
    KTest::Kdrag (*list, rowCentre (2), rowCentre (0).translated (0, -5), 8);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return listener.calls.size() > 0; }, 20000));
    // Pressing on the row selects it first; the drop then tells the move once.
    EXPECT_EQ (juce::StringArray ("selected Page 3", "moved 0 Page 3"), listener.calls);
    // The drag image leaves the desktop on the message loop.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] {
        // The drag image is a desktop component of its own, so a count of 1 means that just the
        // list is left. Without the wait it could still be there for the snapshot and the end of
        // the test.
        return ! list->isDragAndDropActive() && juce::Desktop::getInstance().getNumComponents() == 1;
    }, 20000));

    KTest::KwriteSnapshot (*list, "page-list-three-pages");
}
