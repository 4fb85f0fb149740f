/*
 * Runs a page panel over a real container of pages and checks the panel's page editors, its list
 * rows and the editor it shows after the clicks and dialog answers a user would give. A test first
 * builds a container and its pages, then shows a panel on it, then acts through the panel's list,
 * and the container has to outlive the panel. The dialogs are shared instances, so a test opens
 * one with a button, fills it in and ends it before opening the next. Their results reach the
 * panel through the message loop, which is why the helpers pump messages before the state is read.
 * Questions put to the user go to a scripted answerer, which also records their texts.
 */
#include "app/KMultiPageEditorPanel.h"
#include "devices/KCalvoriaTouchDevice.h"
#include "foundation/KLogger.h"
#include "model/KNamedComponent.h"
#include "model/KObjectFactory.h"
#include "project/KBaseContainer.h"
#include "project/KCANControllerContainer.h"
#include "project/KControlPanelCANContainer.h"
#include "app/tests/KPageEditorWorld.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KAsyncCANPanelConfigDialog.h"
#include "ui/dialogs/KAsyncControlPageSizeDialog.h"
#include "ui/dialogs/KAsyncUserInputDialog.h"
#include "ui/canvas/KGUISizableComponent.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/widgets/KModalDialogResultListener.h"
#include "ui/widgets/KTreeLeafItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The page panel of a web server's pages and of a CAN controller's panels, driven through its
// page list's buttons and rows with the dialogs answered as a user would.
namespace
{
    // Object type IDs for KBaseObject::KcreateObject. The first two have to yield a
    // KBaseContainer, or makeContainer stops at its check.
    constexpr int pagesWebServerID = 130014;
    constexpr int pagesCANControllerID = 130025;
    constexpr int pagesDialObjectID = 112000;

    // Also takes null: the cast then gives null and the result is "?", so an unbound or unnamed
    // page shows up as a wrong name in a comparison rather than as a crash.
    juce::String pagesNameOf (KBaseObject* object)
    {
        auto* named = dynamic_cast<KNamedComponent*> (object);
        return named != nullptr ? named->KgetName() : juce::String ("?");
    }

    // The members are public because the steps in a PageScript are plain lambdas that reach the
    // fixture through a MultiPagePanel reference, where protected members would be closed to them.
    class MultiPagePanel : public KTest::KPagePanelTest<KMultiPageEditorPanel>
    {
    public:
        std::unique_ptr<KTest::KScriptedDialogAnswerer> answerer = std::make_unique<KTest::KScriptedDialogAnswerer>();
        // Owns the container made by makeContainer. The plain pointer below only refers to it, and
        // a test may point it at a container it owns itself, as the touch panel test does.
        std::unique_ptr<KBaseObject> pageContainerObject;
        KBaseContainer* container = nullptr;

        // The base's clean-up comes first, while the pages that the panel's editors are bound to
        // still exist; the container is released after it.
        void TearDown() override
        {
            KPagePanelTest::TearDown();
            pageContainerObject.reset();
        }

        /** A fresh web server with pages of these names and a panel on the desktop showing them. */
        void makeWebPages (const juce::StringArray& names)
        {
            // The pages are added before the panel exists, so the panel loads a filled container.
            // An empty list of names gives a panel without pages.
            makeContainer (pagesWebServerID);
            for (const auto& name : names)
            {
                auto* page = dynamic_cast<KNamedComponent*> (container->KcreateDefaultChild());
                ASSERT_NE (nullptr, page);
                ASSERT_TRUE (page->KreplaceName (name));
            }
            showPanel();
        }

        /** A fresh CAN controller with this many panels on bus IDs 0 upwards. */
        void makeCANPages (int count)
        {
            makeContainer (pagesCANControllerID);
            auto* controller = dynamic_cast<KCANControllerContainer*> (container);
            ASSERT_NE (nullptr, controller);
            // The index is the bus ID and the label counts from one, so a count of 16 gives "Panel
            // 1" on bus ID 0 up to "Panel 16" on bus ID 15.
            for (int i = 0; i < count; ++i)
                ASSERT_NE (nullptr, controller->KcreateSpecificChild (KAsyncCANPanelConfigDialog::kLayoutResources[0],
                                                                      "Panel " + juce::String (i + 1), (juce::uint8) i));
            showPanel();
        }

        // Replaces the container and leaves the new one empty, with no panel on it yet; the caller
        // adds pages and then calls showPanel.
        void makeContainer (int objectID)
        {
            // An earlier panel's editors are bound to pages of the old container, so that panel
            // has to go before the reset below deletes them.
            dropPanel();
            pageContainerObject.reset (KBaseObject::KcreateObject (objectID, nullptr, nullptr));
            container = dynamic_cast<KBaseContainer*> (pageContainerObject.get());
            ASSERT_NE (nullptr, container);
        }

        // Needs container to be set. The base template serves more than one panel class, so it is
        // told here which method loads the pages.
        void showPanel()
        {
            showPagePanel (*container, 1, &KMultiPageEditorPanel::KsetPages);
        }

        // Reads the names through the page editors rather than the container's children, so the
        // result is the order the panel itself keeps.
        juce::StringArray pageNames() const
        {
            juce::StringArray names;
            for (int i = 0; i < panel->KgetNumPages(); ++i)
                names.add (pagesNameOf (dynamic_cast<KBaseObject*> (panel->KgetPageEditor (i)->KgetBoundContainer())));
            return names;
        }

        // The display order stored in each page, listed in the panel's order. A result of 0, 1, 2
        // shows that the stored numbers have no gaps and agree with the panel, also after a page
        // was moved or deleted.
        std::vector<int> pageOrders() const
        {
            std::vector<int> orders;
            for (int i = 0; i < panel->KgetNumPages(); ++i)
                orders.push_back (dynamic_cast<KBaseObject*> (panel->KgetPageEditor (i)->KgetBoundContainer())->KgetDisplayOrder());
            return orders;
        }

        // Takes the texts from the tree's own rows, a separate source from pageNames, so a list
        // that was not refreshed after a change is noticed.
        juce::StringArray rowTexts()
        {
            juce::StringArray texts;
            auto* root = panel->KgetPageList().KgetTreeView().getRootItem();
            for (int i = 0; i < root->getNumSubItems(); ++i)
                texts.add (dynamic_cast<KTreeLeafItem*> (root->getSubItem (i))->KgetText());
            return texts;
        }

        // "none" stands for a panel without an editor, so no test page may carry that name.
        juce::String shownPage() const
        {
            auto* editor = panel->KgetEditor();
            return editor == nullptr ? juce::String ("none") : pagesNameOf (dynamic_cast<KBaseObject*> (editor->KgetBoundContainer()));
        }

        // The messages the answerer has recorded since it was made, oldest first. They pile up
        // until the answerer is replaced.
        juce::StringArray questions() const
        {
            juce::StringArray texts;
            for (const auto& request : answerer->KgetRequests())
                texts.add (request.message);
            return texts;
        }

        // Sends a mouse click instead of calling the button's handler, so a disabled button stays
        // without effect, which the online test depends on.
        void click (juce::Button& button)
        {
            KTest::Kclick (button, button.getLocalBounds().getCentre());
        }

        // Tree rows are not components of their own, so the click goes to the tree view, at the
        // row's position relative to the view's top left corner.
        void clickRow (int row)
        {
            auto& tree = panel->KgetPageList().KgetTreeView();
            auto* item = tree.getRootItem()->getSubItem (row);
            ASSERT_NE (nullptr, item);
            KTest::Kclick (tree, item->getItemPosition (true).getCentre());
        }

        /** The page list's drop of a row's page at an insert position. */
        void dropRow (int row, int insertIndex)
        {
            // Calls the list's drop handler directly, without dragging. The insert position counts
            // the rows as they stand before the move: row 0 dropped at 2 lands in front of the old
            // row 2, turning Alpha, Beta, Gamma into Beta, Alpha, Gamma.
            auto* leaf = dynamic_cast<KTreeLeafItem*> (list().KgetTreeView().getRootItem()->getSubItem (row));
            ASSERT_NE (nullptr, leaf);
            list().KtreeItemDropped (insertIndex, leaf->KgetTag());
        }

        /** Ends the open dialog with its Ok or Cancel button and waits for the panel's answer. */
        void finishDialog (juce::Button::Listener& buttons, juce::Button& button)
        {
            // The check comes first because without a waiting panel the loop below could pass at
            // once and prove nothing.
            ASSERT_TRUE (KUtility::KisModalDialogRegistered (panel.get())) << "no dialog open";
            buttons.buttonClicked (&button);
            // Waits until the panel no longer listens and the dialog's window is gone. The count
            // covers all JUCE top-level windows, so the wait could not succeed if the panel under
            // test were itself placed in one.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] {
                return ! KUtility::KisModalDialogRegistered (panel.get()) && juce::TopLevelWindow::getNumTopLevelWindows() == 0;
            }, 20000));
        }

        // Needs the name dialog to be open already. With ok false the text is still entered, so a
        // cancel is tested with a name that could have been taken.
        void answerName (const juce::String& text, bool ok = true)
        {
            auto* dialog = KAsyncUserInputDialog::KgetInstance();
            dialog->KgetInputField().setText (text);
            finishDialog (*dialog, ok ? dialog->KgetOkButton() : dialog->KgetCancelButton());
        }

        // To be read while the name dialog is open and before answerName overwrites the field.
        juce::String proposedName()
        {
            return KAsyncUserInputDialog::KgetInstance()->KgetInputField().getText();
        }

        // Fetched anew at each call, since the panel and its list are rebuilt whenever a test
        // makes new pages.
        KPageSelectionDisplay& list() { return panel->KgetPageList(); }
    };

    // One user session starting from the pages Alpha, Beta and Gamma with Alpha shown, and the
    // whole state expected after it, including what must have stayed the same.
    struct PageScript
    {
        const char* name;
        std::function<void (MultiPagePanel&)> steps;
        juce::StringArray pages;   // in the panel's page order
        std::vector<int> orders;
        juce::String shown;
        juce::StringArray questions;
    };

    [[maybe_unused]] void PrintTo (const PageScript& script, std::ostream* os)
    {
        *os << script.name;
    }
}

TEST_F (MultiPagePanel, PageListScriptsChangePagesNamesOrdersAndTheShownPage)
{
    // KaddAnswer (0) queues a yes for the next question. A question with nothing queued counts as
    // declined: that is how "delete answered no" keeps its page and "rename to a used name
    // refused" keeps the old name.
    const PageScript scripts[] = {
        { "untouched", [] (MultiPagePanel&) {}, { "Alpha", "Beta", "Gamma" }, { 0, 1, 2 }, "Alpha", {} },
        { "row click shows its page", [] (MultiPagePanel& t) { t.clickRow (2); }, { "Alpha", "Beta", "Gamma" }, { 0, 1, 2 }, "Gamma", {} },
        { "add takes the entered name and shows the new page last",
          [] (MultiPagePanel& t) { t.click (t.list().KgetAddButton()); t.answerName ("Delta"); },
          { "Alpha", "Beta", "Gamma", "Delta" }, { 0, 1, 2, 3 }, "Delta", {} },
        { "add cancelled", [] (MultiPagePanel& t) { t.click (t.list().KgetAddButton()); t.answerName ("Delta", false); },
          { "Alpha", "Beta", "Gamma" }, { 0, 1, 2 }, "Alpha", {} },
        { "add with an empty name", [] (MultiPagePanel& t) { t.click (t.list().KgetAddButton()); t.answerName (""); },
          { "Alpha", "Beta", "Gamma" }, { 0, 1, 2 }, "Alpha", { "New page name cannot be empty. Please retry." } },
        { "rename", [] (MultiPagePanel& t) { t.clickRow (1); t.click (t.list().KgetRenameButton()); t.answerName ("Delta"); },
          { "Alpha", "Delta", "Gamma" }, { 0, 1, 2 }, "Delta", {} },
        { "rename to its own name", [] (MultiPagePanel& t) { t.click (t.list().KgetRenameButton()); t.answerName ("Alpha"); },
          { "Alpha", "Beta", "Gamma" }, { 0, 1, 2 }, "Alpha", { "New page name is the same as the old name. Please retry" } },
        { "rename to a used name refused", [] (MultiPagePanel& t) { t.click (t.list().KgetRenameButton()); t.answerName ("Gamma"); },
          { "Alpha", "Beta", "Gamma" }, { 0, 1, 2 }, "Alpha", { "New name already in use, suggest to use the following name : Gamma-1" } },
        { "rename to a used name, suggestion taken",
          [] (MultiPagePanel& t) { t.answerer->KaddAnswer (0); t.click (t.list().KgetRenameButton()); t.answerName ("Gamma"); },
          { "Gamma-1", "Beta", "Gamma" }, { 0, 1, 2 }, "Gamma-1", { "New name already in use, suggest to use the following name : Gamma-1" } },
        { "rename cancelled", [] (MultiPagePanel& t) { t.click (t.list().KgetRenameButton()); t.answerName ("Delta", false); },
          { "Alpha", "Beta", "Gamma" }, { 0, 1, 2 }, "Alpha", {} },
        { "delete the first selects the new first",
          [] (MultiPagePanel& t) { t.answerer->KaddAnswer (0); t.click (t.list().KgetDeleteButton()); },
          { "Beta", "Gamma" }, { 0, 1 }, "Beta", { "Are you sure you want to delete page: Alpha" } },
        { "delete the last selects the one before",
          [] (MultiPagePanel& t) { t.clickRow (2); t.answerer->KaddAnswer (0); t.click (t.list().KgetDeleteButton()); },
          { "Alpha", "Beta" }, { 0, 1 }, "Beta", { "Are you sure you want to delete page: Gamma" } },
        { "delete answered no", [] (MultiPagePanel& t) { t.click (t.list().KgetDeleteButton()); },
          { "Alpha", "Beta", "Gamma" }, { 0, 1, 2 }, "Alpha", { "Are you sure you want to delete page: Alpha" } },
        { "delete every page shows none",
          [] (MultiPagePanel& t) {
              // Each round deletes the page that is first at that moment, as the next one has
              // moved up: Alpha, then Beta, then Gamma. Every round queues its own answer because
              // each deletion asks once.
              for (int i = 0; i < 3; ++i)
              {
                  t.answerer->KaddAnswer (0);
                  t.panel->KdeletePageRequested();
              }
          },
          {}, {}, "none",
          { "Are you sure you want to delete page: Alpha", "Are you sure you want to delete page: Beta",
            "Are you sure you want to delete page: Gamma" } },
        { "move the first to position 2", [] (MultiPagePanel& t) { t.dropRow (0, 2); },
          { "Beta", "Alpha", "Gamma" }, { 0, 1, 2 }, "Alpha", {} },
        { "move the last to the top", [] (MultiPagePanel& t) { t.clickRow (2); t.dropRow (2, 0); },
          { "Gamma", "Alpha", "Beta" }, { 0, 1, 2 }, "Gamma", {} },
        { "move a page that is not shown", [] (MultiPagePanel& t) { t.dropRow (2, 0); },
          { "Gamma", "Alpha", "Beta" }, { 0, 1, 2 }, "Gamma", {} },
        { "move onto itself", [] (MultiPagePanel& t) { t.dropRow (0, 0); },
          { "Alpha", "Beta", "Gamma" }, { 0, 1, 2 }, "Alpha", {} },
    };

    for (const auto& script : scripts)
    {
        SCOPED_TRACE (script.name);
        // Destroyed before its successor is made, so two answerers never exist together; a plain
        // assignment would build the new one first. A fresh one also drops answers and questions
        // left by the previous script.
        answerer.reset();
        answerer = std::make_unique<KTest::KScriptedDialogAnswerer>();
        makeWebPages ({ "Alpha", "Beta", "Gamma" });
        script.steps (*this);

        EXPECT_EQ (script.pages, pageNames());
        EXPECT_EQ (script.orders, pageOrders());
        EXPECT_EQ (script.pages, rowTexts()) << "the list shows the pages in the same order";
        // A dropped page becomes the shown one even if another was shown before: moving row 2 to
        // the top while Alpha is shown ends with Gamma.
        EXPECT_EQ (script.shown, shownPage());
        EXPECT_EQ (script.questions, questions());
        // The current page is the shown page's position in the expected order, for example 1 for
        // Alpha in Beta, Alpha, Gamma, and -1 when no page is left.
        EXPECT_EQ (script.shown == "none" ? -1 : script.pages.indexOf (script.shown), panel->KgetCurrentPage());
        EXPECT_FALSE (KUtility::KisModalDialogRegistered (panel.get()));
    }
}

// Both rounds choose a size that differs from the page's present one, so a resize that did nothing
// fails the Ok round and one that ignored Cancel fails the other.
TEST_F (MultiPagePanel, ResizeGivesEveryPageTheChosenSizeUnlessCancelled)
{
    for (const bool ok : { true, false })
    {
        SCOPED_TRACE (ok ? "Ok" : "Cancel");
        makeWebPages ({ "Alpha", "Beta", "Gamma" });
        auto* first = dynamic_cast<KBaseContainer*> (container->KgetChild (0));
        ASSERT_NE (nullptr, first);
        int count = 0;
        juce::StringArray names;
        juce::Array<int> widths, heights;
        bool custom = false;
        first->KgetPredefinedSizes (count, names, widths, heights, custom);
        ASSERT_GE (count, 2) << "a page type offers sizes to choose from";
        // Remembered before the dialog opens, as the expected size after a cancel.
        const int oldWidth = first->KgetContainerWidth(), oldHeight = first->KgetContainerHeight();
        // The second offered size, or the first when the page has the second already.
        const int choice = (widths[1] == oldWidth && heights[1] == oldHeight) ? 0 : 1;

        click (list().KgetResizePanelButton());
        auto* dialog = KAsyncControlPageSizeDialog::KgetInstance();
        // Combo box item IDs start at 1, because JUCE keeps 0 for no selection, so offered size 0
        // has ID 1. The synchronous notification lets the dialog hear of the choice before its
        // button is pressed.
        dialog->KgetSizeBox().setSelectedId (choice + 1, juce::sendNotificationSync);
        finishDialog (*dialog, ok ? dialog->KgetOkButton() : dialog->KgetCancelButton());

        // Goes through the container's pages, not just the shown one: a single choice applies to
        // them all.
        for (int i = 0; i < container->KgetNumChildren(); ++i)
        {
            auto* page = dynamic_cast<KBaseContainer*> (container->KgetChild (i));
            EXPECT_EQ (ok ? widths[choice] : oldWidth, page->KgetContainerWidth()) << i;
            EXPECT_EQ (ok ? heights[choice] : oldHeight, page->KgetContainerHeight()) << i;
        }
        EXPECT_EQ (ok ? widths[choice] : oldWidth, panel->KgetEditor()->getWidth()) << "the shown page takes the size";
    }
}

// The new page has two sources: its name comes from the container's unique naming, its size from
// the page shown when it is added.
TEST_F (MultiPagePanel, AddProposesTheNextUniqueNameAndANewPageTakesTheShownPagesSize)
{
    makeWebPages ({ "Page 1", "Beta" });
    auto* shownPage = dynamic_cast<KBaseContainer*> (container->KgetChild (0));
    // Set after the panel was built, so the new page can only get 640 by 480 from the shown page's
    // size at the time of adding.
    shownPage->KsetContainerSize (640, 480);

    click (list().KgetAddButton());
    const auto proposal = proposedName();
    EXPECT_NE ("Page 1", proposal);
    // Compared with the container's own answer instead of a fixed text, so the test does not
    // depend on how a unique name is formed.
    EXPECT_EQ (container->KgetUniqueChildName ("Page 1"), proposal);
    answerName (proposal);

    ASSERT_EQ (3, panel->KgetNumPages());
    EXPECT_EQ (proposal, pageNames()[2]);
    auto* added = panel->KgetPageEditor (2)->KgetBoundContainer();
    EXPECT_EQ (640, added->KgetContainerWidth());
    EXPECT_EQ (480, added->KgetContainerHeight());
    // Compares the containers themselves: the editor now shown is bound to the very page that was
    // added.
    EXPECT_EQ (added, panel->KgetEditor()->KgetBoundContainer());
}

TEST_F (MultiPagePanel, OnlineLocksThePageButtonsAndSwitchesHiddenPagesLive)
{
    // Done before any page is built, as the dial added below has to get a view in its page's
    // editor.
    KControlViews::KregisterConstructors();
    makeWebPages ({ "Alpha", "Beta", "Gamma" });
    juce::Button* buttons[] = { &list().KgetAddButton(), &list().KgetRenameButton(), &list().KgetDeleteButton(),
                                &list().KgetResizePanelButton() };
    // A dial on the hidden page "Beta": its view follows its page's switches.
    auto* hiddenPage = panel->KgetPageEditor (1)->KgetBoundContainer();
    // Added to the page while the panel is already up. The next check shows that the hidden page's
    // editor picks up the new child without being rebuilt.
    hiddenPage->KaddChild (KBaseObject::KcreateObject (pagesDialObjectID, dynamic_cast<KBaseObject*> (hiddenPage), nullptr));
    ASSERT_EQ (1, panel->KgetPageEditor (1)->KgetNumChildren());
    auto* hiddenDial = dynamic_cast<KGUISizableComponent*> (panel->KgetPageEditor (1)->KgetChild (0)->KasGUIComponent());
    ASSERT_NE (nullptr, hiddenDial);

    // The first argument is the mode, 1 for online and 0 for design, and it comes back from
    // KgetDisplayMode on the page editors and on the dial.
    panel->KsetOnlineMode (1, 0, 0, 0);
    for (auto* button : buttons)
        EXPECT_FALSE (button->isEnabled()) << button->getButtonText();
    // Covers the hidden pages too; one left in design mode would still be editable when the user
    // switched to it.
    for (int i = 0; i < panel->KgetNumPages(); ++i)
    {
        EXPECT_EQ (1, panel->KgetPageEditor (i)->KgetDisplayMode()) << i;
        EXPECT_FALSE (panel->KgetPageEditor (i)->KisEditable()) << i;
    }
    EXPECT_EQ (1, hiddenDial->KgetDisplayMode());
    EXPECT_FALSE (hiddenDial->KisEditable());
    click (list().KgetAddButton());
    EXPECT_FALSE (KUtility::KisModalDialogRegistered (panel.get())) << "a locked button opens nothing";

    panel->KsetOnlineMode (0, 0, 0, 0);
    for (auto* button : buttons)
        EXPECT_TRUE (button->isEnabled()) << button->getButtonText();
    for (int i = 0; i < panel->KgetNumPages(); ++i)
        EXPECT_TRUE (panel->KgetPageEditor (i)->KisEditable()) << i;
    // The dial has to follow in both directions, not just when going online.
    EXPECT_EQ (0, hiddenDial->KgetDisplayMode());
    EXPECT_TRUE (hiddenDial->KisEditable()) << "back in design the hidden page's controls are edited again";

    // Without pages only a new one can be asked for.
    makeWebPages ({});
    EXPECT_TRUE (list().KgetAddButton().isEnabled());
    EXPECT_FALSE (list().KgetRenameButton().isEnabled());
    EXPECT_FALSE (list().KgetDeleteButton().isEnabled());
    EXPECT_EQ (nullptr, panel->KgetEditor());
}

TEST_F (MultiPagePanel, CANPanelsAreMadeAndSetUpWithTheirBusIDAndStopAtSixteen)
{
    // Fills bus IDs 0 to 15, so the next request to add is the one that must be turned down, with
    // a message instead of the settings dialog.
    makeCANPages (16);
    // The add and rename buttons of the web pages serve here as well, under other labels.
    EXPECT_EQ ("New Panel", list().KgetAddButton().getButtonText());
    EXPECT_EQ ("Settings", list().KgetRenameButton().getButtonText());
    click (list().KgetAddButton());
    EXPECT_EQ (juce::StringArray ("Reached maximum number of CAN devices : 16"), questions());
    EXPECT_FALSE (KUtility::KisModalDialogRegistered (panel.get()));
    EXPECT_EQ (16, panel->KgetNumPages());

    makeCANPages (1);
    // The same dialog instance serves the add and both settings rounds below, so each round enters
    // its own name again.
    auto* dialog = KAsyncCANPanelConfigDialog::KgetInstance();
    click (list().KgetAddButton());
    dialog->KgetNameField().setText ("Hall");
    // The Return key's callback is called by hand, because setText alone does not press Return as
    // a user would.
    dialog->textEditorReturnKeyPressed (dialog->KgetNameField());
    finishDialog (*dialog, dialog->KgetOkButton());
    // Bus ID 0 is taken, so the new panel gets 1, and the ID is appended to the entered name.
    EXPECT_EQ (juce::StringArray ({ "Panel 1 (ID:0)", "Hall (ID:1)" }), pageNames());
    EXPECT_EQ ("Hall (ID:1)", shownPage());

    // The shown panel's settings: a new name and bus ID, the suffix following.
    click (list().KgetRenameButton());
    dialog->KgetNameField().setText ("Lobby");
    dialog->textEditorReturnKeyPressed (dialog->KgetNameField());
    // The item ID is the bus ID plus one, so item 6 stands for bus ID 5.
    dialog->KgetBusIDBox().setSelectedId (5 + 1, juce::sendNotificationSync);
    finishDialog (*dialog, dialog->KgetOkButton());
    EXPECT_EQ (juce::StringArray ({ "Panel 1 (ID:0)", "Lobby (ID:5)" }), pageNames());
    // Checks the stored bus ID itself, since the name's suffix is only text.
    EXPECT_EQ (5, dynamic_cast<KControlPanelCANContainer*> (container->KgetChild (1))->KgetBusID());

    // Cancelled settings change nothing.
    click (list().KgetRenameButton());
    dialog->KgetNameField().setText ("Stage");
    dialog->textEditorReturnKeyPressed (dialog->KgetNameField());
    // The name was already confirmed with Return, so this shows that Cancel discards even an entry
    // confirmed in its field.
    finishDialog (*dialog, dialog->KgetCancelButton());
    EXPECT_EQ (juce::StringArray ({ "Panel 1 (ID:0)", "Lobby (ID:5)" }), pageNames());
}

// Every new panel is offered a name no panel carries: the panels' names end with their bus
// ID, which the offered name leaves out.
TEST_F (MultiPagePanel, EachNewCANPanelIsOfferedTheNextFreeName)
{
    makeCANPages (0);
    auto* dialog = KAsyncCANPanelConfigDialog::KgetInstance();
    const juce::StringArray offered { "Panel 1", "Panel 2", "Panel 3" };
    // Accepts each offer unchanged, so every round starts with one more name in use than the last.
    for (const auto& expected : offered)
    {
        SCOPED_TRACE (expected);
        click (list().KgetAddButton());
        EXPECT_EQ (expected, dialog->KgetNameField().getText());
        finishDialog (*dialog, dialog->KgetOkButton());
    }
    EXPECT_EQ (juce::StringArray ({ "Panel 1 (ID:0)", "Panel 2 (ID:1)", "Panel 3 (ID:2)" }), pageNames());
    EXPECT_TRUE (questions().isEmpty()) << questions().joinIntoString ("\n");

    // A name freed by a renamed panel is offered again.
    click (list().KgetRenameButton());
    // The panel added last is the shown one, so the settings opened here belong to "Panel 3", and
    // renaming it to "Stage" frees that name.
    dialog->KgetNameField().setText ("Stage");
    dialog->textEditorReturnKeyPressed (dialog->KgetNameField());
    finishDialog (*dialog, dialog->KgetOkButton());
    click (list().KgetAddButton());
    EXPECT_EQ ("Panel 3", dialog->KgetNameField().getText());
    // Only the offer was of interest; cancelling leaves three panels, and "Stage" keeps bus ID 2.
    finishDialog (*dialog, dialog->KgetCancelButton());
    EXPECT_EQ (juce::StringArray ({ "Panel 1 (ID:0)", "Panel 2 (ID:1)", "Stage (ID:2)" }), pageNames());
}

TEST_F (MultiPagePanel, ResultsOfOtherDialogsAreNotTaken)
{
    makeWebPages ({ "Alpha" });
    click (list().KgetAddButton());
    // Sends out a result that does not belong to the panel's name dialog. The panel must neither
    // act on it nor stop listening, and the answer that follows must still add the page.
    KUtility::KdispatchModalDialogResult (7, 0);
    EXPECT_TRUE (KUtility::KisModalDialogRegistered (panel.get())) << "still waiting for its own answer";
    answerName ("Beta");
    EXPECT_EQ (juce::StringArray ({ "Alpha", "Beta" }), pageNames());
}

// Here finishDialog cannot be used, as it requires a panel that is still waiting.
TEST_F (MultiPagePanel, DestroyedWithADialogOpenHearsNoAnswer)
{
    makeWebPages ({ "Alpha" });
    click (list().KgetAddButton());
    ASSERT_TRUE (KUtility::KisModalDialogRegistered (panel.get()));
    // The dialog is a shared instance and outlives the panel, so its button can still be pressed
    // after the panel is gone.
    auto* dialog = KAsyncUserInputDialog::KgetInstance();
    shown.reset();
    panel.reset();
    // Zero listeners means the panel took itself off the list when destroyed; otherwise the Ok
    // below would call into a deleted object.
    EXPECT_EQ (0, KUtility::KgetNumModalDialogResultListeners());
    dialog->buttonClicked (&dialog->KgetOkButton());
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }, 20000));
    // The page the dialog was opened for has not been added.
    EXPECT_EQ (1, container->KgetNumChildren());
}

TEST_F (MultiPagePanel, TouchPanelPagesAreShownWithTheirList)
{
    // Owned by this test and not by the fixture, so the usual clean-up does not cover it.
    auto device = std::make_unique<KCalvoriaTouchDevice>();
    device->KobjectInitialize();
    for (int i = 0; i < 3; ++i)
        ASSERT_NE (nullptr, device->KcreateDefaultChild());
    container = device.get();
    showPanel();

    EXPECT_EQ (3, panel->KgetNumPages());
    EXPECT_EQ (3, list().KgetNumRows());
    clickRow (1);
    EXPECT_EQ (panel->KgetPageEditor (1), panel->KgetEditor());
    EXPECT_EQ (1, panel->KgetCurrentPage());
    KTest::KwriteSnapshot (*panel, "MultiPageEditorPanelTouchPages");

    // The device is destroyed when the test body ends, before TearDown runs, so the panel showing
    // its pages has to go here.
    shown.reset();
    panel.reset();
}

TEST_F (MultiPagePanel, ThePageListsWidthAndCollapseSetTheContentInset)
{
    makeWebPages ({ "Alpha" });
    EXPECT_EQ (KMultiPageEditorPanel::kPageListWidth, panel->KgetLeftInset());

    // Dragged wider: the panel keeps the width and lays itself out around it.
    list().setSize (200, list().getHeight());
    EXPECT_EQ (200, panel->KgetLeftInset());
    EXPECT_EQ (200, list().getWidth());
    EXPECT_EQ (200 + 2, panel->KgetScrollWindow()->getX());

    click (list().KgetLeftArrow());
    EXPECT_TRUE (list().KisCollapsed());
    EXPECT_EQ (KMultiPageEditorPanel::kCollapsedPageListWidth, panel->KgetLeftInset());
    EXPECT_EQ (KMultiPageEditorPanel::kCollapsedPageListWidth, list().getWidth());

    // Opening again has to bring back the dragged 200 and not the starting width, so the collapsed
    // width must not replace the remembered one.
    click (list().KgetRightArrow());
    EXPECT_FALSE (list().KisCollapsed());
    EXPECT_EQ (200, panel->KgetLeftInset()) << "the width from before the collapse comes back";
}
