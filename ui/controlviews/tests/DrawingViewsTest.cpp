#include "foundation/KSystemSettings.h"
#include "model/KObjectFactory.h"
#include "pages/KDrawingImageComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "pages/KDrawingShapeComponents.h"
#include "pages/KDrawingWebBrowserComponent.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/tests/KRecordingViewListener.h"
#include "ui/controlviews/KGUIDrawingViews.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    class DrawingViews : public ::testing::Test
    {
    protected:
        DrawingViews() { KControlViews::KregisterConstructors(); }

        /** The view the factory makes for the model's view ID, placed on the parent. */
        KGUIDrawingViewBase* show (KSizableComponent& model, int viewID)
        {
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (viewID, nullptr, &model));
            auto* view = dynamic_cast<KGUIDrawingViewBase*> (made.get());
            if (view == nullptr)
                return nullptr;

            made.release();
            views.emplace_back (view);
            view->KobjectInitialize();
            parent.addAndMakeVisible (view);
            view->KaddToDisplay();
            return view;
        }

        template <typename Item>
        Item& item (int objectID, int x, int y, int width, int height)
        {
            auto made = std::make_unique<Item>();
            made->KsetObjectID (objectID);
            made->KobjectInitialize();
            made->KsetComponentSizeAndPosition (x, y, width, height);
            auto& held = *made;
            models.push_back (std::move (made));
            return held;
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { 2 };
        juce::Component parent;
        std::vector<std::unique_ptr<KSizableComponent>> models;
        std::vector<std::unique_ptr<KGUIDrawingViewBase>> views;
    };
}

// The factory makes each drawing item's view from the item's view ID; the views take the
// item's place and size.
TEST_F (DrawingViews, EveryItemGetsItsViewInItsPlace)
{
    parent.setSize (640, 300);

    auto& rectangle = item<KDrawingRectangleComponent> (112102, 10, 10, 120, 80);
    rectangle.KgetOutline() = { 3, true };
    rectangle.KsetPropertyData (7, "navy");
    rectangle.KsetPropertyData (8, "orange");
    auto& ellipse = item<KDrawingEllipseComponent> (112104, 140, 10, 120, 80);
    ellipse.KgetOutline() = { 2, true };
    ellipse.KsetPropertyData (7, "teal");
    auto& line = item<KDrawingLineComponent> (112103, 270, 10, 120, 30);
    line.KsetLineType (4);
    line.KsetPropertyData (8, "black");
    auto& rising = item<KDrawingLineComponent> (112103, 270, 50, 120, 40);
    rising.KsetLineType (11);
    rising.KsetPropertyData (8, "yellow");
    auto& label = item<KDrawingLabelComponent> (112100, 400, 10, 160, 30);
    label.KsetLabelText ("Front of house");
    label.KsetPropertyData (7, "darkslategrey");
    auto& image = item<KDrawingImageComponent> (112101, 10, 110, 80, 80);
    image.KsetPropertyData (31, "missing-picture.png");
    auto& button = item<KDrawingPageButtonComponent> (112016, 110, 110, 120, 40);
    button.KsetLabel ("Lobby");
    button.KsetPropertyData (7, "darkgreen");
    auto& logout = item<KDrawingPageLogoutButtonComponent> (112022, 250, 110, 120, 40);
    logout.KsetLabel ("Log out");
    auto& browser = item<KDrawingWebBrowserComponent> (112105, 390, 110, 240, 180);
    for (int property = 148; property <= 151; ++property)
        browser.KsetPropertyData (property, true);

    const struct { KSizableComponent* model; int viewID; } rows[] = {
        { &rectangle, 501311 }, { &ellipse, 501315 }, { &line, 501314 }, { &rising, 501314 }, { &label, 501304 },
        { &image, 501305 }, { &button, 501307 }, { &logout, 501323 }, { &browser, 501316 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.viewID);
        auto* view = show (*row.model, row.viewID);
        ASSERT_NE (nullptr, view);
        EXPECT_EQ (juce::Rectangle<int> (row.model->KgetX(), row.model->KgetY(), row.model->KgetWidth(), row.model->KgetHeight()),
                   view->getBounds());
    }

    // The shapes draw in their colours: the rectangle's fill inside its border.
    const auto snapshot = parent.createComponentSnapshot (parent.getLocalBounds());
    EXPECT_EQ (juce::Colours::navy, snapshot.getPixelAt (70, 50));
    EXPECT_EQ (juce::Colours::orange, snapshot.getPixelAt (11, 50));
    EXPECT_EQ (juce::Colours::teal, snapshot.getPixelAt (200, 50));
    EXPECT_TRUE (KTest::KwriteSnapshot (parent, "DrawingItemViews").existsAsFile());
}

// A picture that cannot be loaded shows the placeholder, and the item keeps waiting for its
// picture; a compiled-in picture loads.
TEST_F (DrawingViews, ImageViewShowsThePlaceholderWhenTheLoadFails)
{
    auto& image = item<KDrawingImageComponent> (112101, 0, 0, 60, 60);
    image.KsetPropertyData (31, "missing-picture.png");
    auto* view = dynamic_cast<KGUIDrawingImageComponent*> (show (image, 501305));
    ASSERT_NE (nullptr, view);

    const auto shown = view->KgetShownPicture();
    EXPECT_TRUE (shown.isValid());
    EXPECT_EQ (48, shown.getWidth());  // the placeholder
    EXPECT_TRUE (view->KgetLoadError().startsWith ("Image File Not Found:")) << view->KgetLoadError();
    EXPECT_TRUE (image.KneedsLoading());

    image.KsetPropertyData (31, "Transparent.png");
    EXPECT_TRUE (view->KgetShownPicture().isValid());
    EXPECT_TRUE (view->KgetLoadError().isEmpty());
    EXPECT_TRUE (image.KhasImage());
}

TEST_F (DrawingViews, LineTypesRunThroughTheirBox)
{
    const juce::Rectangle<float> box (0.0f, 0.0f, 100.0f, 40.0f);
    struct Case { int type; float x1, y1, x2, y2; };
    for (const auto& c : { Case { 1, 0, 20, 100, 20 }, Case { 7, 50, 0, 50, 40 }, Case { 12, 0, 40, 100, 0 }, Case { 13, 0, 0, 100, 40 } })
    {
        SCOPED_TRACE (c.type);
        const auto line = KGUIDrawingLineComponent::KgetLineForType (c.type, box);
        EXPECT_EQ (juce::Line<float> (c.x1, c.y1, c.x2, c.y2), line);
    }

    EXPECT_EQ (0.0f, KGUIDrawingLineComponent::KgetLineForType (17, box).getLength());
}

// The unfilled shapes take the mouse on their outline only: t + 3 pixels wide for the
// rectangle, a band just inside the circle of the shorter side for the ellipse, a band about
// the drawn line for a line.
TEST (DrawingHitTests, ShapesAreHitOnTheirOutlineOnly)
{
    struct Case { const char* what; int x, y; bool hit; };

    // Rectangle 100 x 60, thickness 2: bands of 5 pixels.
    for (const auto& c : { Case { "left edge", 0, 30, true }, Case { "left band end", 5, 30, true }, Case { "inside left", 6, 30, false },
                           Case { "right band", 95, 30, true }, Case { "inside right", 94, 30, false }, Case { "top band", 50, 5, true },
                           Case { "bottom band", 50, 55, true }, Case { "centre", 50, 30, false } })
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.hit, KDrawingHitTest::KhitsRectangle (c.x, c.y, 100, 60, 2));
    }

    // Ellipse 100 x 50, thickness 1: m = 4, r = 25; the band is open at both ends.
    for (const auto& c : { Case { "just inside the top", 50, 2, true }, Case { "on the outline", 50, 0, false },
                           Case { "centre", 50, 25, false }, Case { "inner edge of the band", 50, 4, false },
                           Case { "left end", 2, 25, true }, Case { "corner", 0, 0, false } })
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.hit, KDrawingHitTest::KhitsEllipse (c.x, c.y, 100, 50, 1));
    }

    // A falling line 100 x 100 of thickness 6: m = 9 about the diagonal.
    for (const auto& c : { Case { "on the line", 40, 40, true }, Case { "8 below", 40, 48, true }, Case { "9 below", 40, 49, false },
                           Case { "8 above", 40, 32, true }, Case { "far off", 90, 10, false } })
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.hit, KDrawingHitTest::KhitsLine (14, c.x, c.y, 100, 100, 6));
    }

    // Rising, horizontal and vertical lines, and types that draw nothing.
    EXPECT_TRUE (KDrawingHitTest::KhitsLine (10, 10, 90, 100, 100, 1));
    EXPECT_FALSE (KDrawingHitTest::KhitsLine (10, 10, 10, 100, 100, 1));
    EXPECT_TRUE (KDrawingHitTest::KhitsLine (2, 70, 22, 100, 40, 1));
    EXPECT_FALSE (KDrawingHitTest::KhitsLine (2, 70, 25, 100, 40, 1));
    EXPECT_TRUE (KDrawingHitTest::KhitsLine (7, 52, 3, 100, 40, 1));
    EXPECT_TRUE (KDrawingHitTest::KhitsLine (0, 1, 1, 100, 40, 1));
    EXPECT_TRUE (KDrawingHitTest::KhitsLine (17, 1, 1, 100, 40, 1));
    EXPECT_FALSE (KDrawingHitTest::KhitsLine (13, 5, 5, 0, 0, 1)); // a collapsed item, no division by zero
    EXPECT_FALSE (KDrawingHitTest::KhitsEllipse (5, 5, 0, 0, 1));
}

TEST (DrawingHitTests, ArrowHeadsGrowWithThickLinesOnly)
{
    EXPECT_EQ (10.0f, KGUIDrawingLineComponent::KgetArrowHeadWidth (1));
    EXPECT_EQ (20.0f, KGUIDrawingLineComponent::KgetArrowHeadLength (1));
    EXPECT_EQ (16.0f, KGUIDrawingLineComponent::KgetArrowHeadWidth (8));
    EXPECT_EQ (32.0f, KGUIDrawingLineComponent::KgetArrowHeadLength (8));
}

// In edit mode an unfilled shape takes clicks on its outline (all over once selected); in live
// mode it takes none, so that a click reaches what lies beneath.
TEST_F (DrawingViews, ShapesLetLiveClicksThrough)
{
    auto& rectangle = item<KDrawingRectangleComponent> (112102, 0, 0, 100, 60);
    rectangle.KgetOutline() = { 2, false };
    auto* view = show (rectangle, 501311);
    ASSERT_NE (nullptr, view);

    EXPECT_TRUE (view->hitTest (1, 30));
    EXPECT_FALSE (view->hitTest (50, 30));
    view->KsetSelected (true);
    EXPECT_TRUE (view->hitTest (50, 30));
    view->KsetDisplayMode (1, false);
    EXPECT_FALSE (view->hitTest (1, 30));
    view->KsetSelected (false);
    view->KsetDisplayMode (0, true);

    rectangle.KgetOutline().fillArea = true;
    EXPECT_TRUE (view->hitTest (50, 30));

    auto& ellipse = item<KDrawingEllipseComponent> (112104, 0, 0, 100, 50);
    auto* ellipseView = show (ellipse, 501315);
    ASSERT_NE (nullptr, ellipseView);
    EXPECT_TRUE (ellipseView->hitTest (50, 2));
    EXPECT_FALSE (ellipseView->hitTest (50, 25));
}

namespace
{
    /** A page display that writes down what its page buttons asked for. */
    class KRecordingPageListener : public KGUIDrawingPageButtonListener
    {
    public:
        KRecordingPageListener (juce::String nameToUse, juce::StringArray& logToUse) : name (std::move (nameToUse)), log (logToUse) {}

        void KpageChangeRequestHandler (const juce::String& pageName) override
        {
            log.add (name + ":page=" + pageName);
            if (onCall)
                onCall();
        }
        void KpageLogoutRequestHandler() override { log.add (name + ":pageLogout"); }
        void KpanelLogoutRequestHandler() override { log.add (name + ":panelLogout"); }

        juce::String name;
        juce::StringArray& log;
        std::function<void()> onCall;
    };
}

// In live mode a page button asks its listeners (the last registered first) for its page when
// released, also outside the button; in edit mode a click selects it and asks nothing.
TEST_F (DrawingViews, PageButtonsSendTheirRequestsInLiveModeOnly)
{
    parent.setSize (400, 200);
    KTest::KOnDesktop onDesktop (parent);

    auto& pageButton = item<KDrawingPageButtonComponent> (112016, 10, 10, 120, 40);
    pageButton.KsetPageName ("Lobby");
    auto& pageLogout = item<KDrawingPageLogoutButtonComponent> (112022, 140, 10, 120, 40);
    auto& panelLogout = item<KDrawingPanelLogoutButtonComponent> (112023, 10, 100, 120, 40);

    juce::StringArray log;
    KRecordingPageListener first ("first", log), second ("second", log);
    auto* button = dynamic_cast<KGUIDrawingPageButtonComponent*> (show (pageButton, 501307));
    auto* logout = dynamic_cast<KGUIDrawingPageButtonComponent*> (show (pageLogout, 501323));
    auto* panel = dynamic_cast<KGUIDrawingPageButtonComponent*> (show (panelLogout, 501324));
    ASSERT_TRUE (button != nullptr && logout != nullptr && panel != nullptr);
    for (auto* view : { button, logout, panel })
    {
        view->KaddPageButtonListener (&first);
        view->KaddPageButtonListener (&second);
        view->KaddPageButtonListener (&second);
        view->KaddPageButtonListener (nullptr);
        EXPECT_EQ (2, view->KgetNumPageButtonListeners());
    }

    KTest::Kclick (*button, { 20, 20 });
    EXPECT_TRUE (log.isEmpty()) << log.joinIntoString (" ");
    EXPECT_FALSE (button->KisPressed());

    for (auto* view : { button, logout, panel })
        view->KsetDisplayMode (1, false);

    KTest::KmouseDown (*button, { 20, 20 });
    EXPECT_TRUE (button->KisPressed());
    KTest::KmouseUp (*button, { 300, 150 });
    EXPECT_FALSE (button->KisPressed());
    KTest::Kclick (*logout, { 20, 20 });
    KTest::Kclick (*panel, { 20, 20 });
    EXPECT_EQ ("second:page=Lobby first:page=Lobby second:pageLogout first:pageLogout second:panelLogout first:panelLogout",
               log.joinIntoString (" "));

    // A listener that leaves while it is called neither skips nor repeats the other.
    log.clear();
    second.onCall = [&] { button->KremovePageButtonListener (&second); };
    KTest::Kclick (*button, { 20, 20 });
    EXPECT_EQ ("second:page=Lobby first:page=Lobby", log.joinIntoString (" "));
    EXPECT_EQ (1, button->KgetNumPageButtonListeners());

    // A click with the control key held is the canvas's, not the button's.
    log.clear();
    KTest::Kclick (*button, { 20, 20 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (log.isEmpty()) << log.joinIntoString (" ");
}

// The web browser item shows its placeholder and the navigation buttons its flags ask for,
// along the bottom while the menu bar is on; a button whose flag is cleared goes away.
TEST_F (DrawingViews, WebBrowserShowsItsNavigationButtons)
{
    auto& browser = item<KDrawingWebBrowserComponent> (112105, 0, 0, 300, 200);
    browser.KsetPropertyData (148, true);
    browser.KsetPropertyData (149, true);
    browser.KsetPropertyData (150, true);
    browser.KsetPropertyData (151, true);
    auto* view = dynamic_cast<KGUIDrawingWebBrowserComponent*> (show (browser, 501316));
    ASSERT_NE (nullptr, view);

    using B = KGUIDrawingWebBrowserComponent;
    const int expectedX[] = { 68, 113, 158, 203 };
    for (auto which : { B::kHome, B::kBack, B::kForward, B::kReload })
    {
        SCOPED_TRACE ((int) which);
        auto* button = view->KgetNavigationButton (which);
        ASSERT_NE (nullptr, button);
        EXPECT_TRUE (button->isVisible());
        EXPECT_EQ (view, button->getParentComponent());
        EXPECT_EQ (juce::Rectangle<int> (expectedX[(int) which], 171, 25, 25), button->getBounds());
        EXPECT_TRUE (button->getNormalImage().isValid());
    }

    browser.KsetPropertyData (150, false);
    view->KobtainDataFromModel();
    EXPECT_EQ (nullptr, view->KgetNavigationButton (B::kForward));
    EXPECT_EQ (juce::Rectangle<int> (90, 171, 25, 25), view->KgetNavigationButton (B::kHome)->getBounds());
    EXPECT_EQ (juce::Rectangle<int> (180, 171, 25, 25), view->KgetNavigationButton (B::kReload)->getBounds());
}

TEST (DrawingWebBrowserLayout, NavigationButtonsAreCentredOrSqueezed)
{
    struct Case { int width, n; std::vector<int> xs; };
    for (const auto& c : { Case { 300, 4, { 68, 113, 158, 203 } }, Case { 100, 4, { 0, 25, 50, 75 } }, Case { 150, 4, { 0, 40, 80, 120 } },
                           Case { 100, 1, { 35 } }, Case { 20, 1, { 0 } }, Case { 300, 0, {} } })
    {
        SCOPED_TRACE (juce::String (c.width) + " " + juce::String (c.n));
        const auto bounds = KGUIDrawingWebBrowserComponent::KgetNavigationButtonBounds (c.width, 80, c.n);
        ASSERT_EQ ((int) c.xs.size(), bounds.size());
        for (int i = 0; i < bounds.size(); ++i)
            EXPECT_EQ (juce::Rectangle<int> (c.xs[(size_t) i], 51, 25, 25), bounds[i]);
    }
}

// In edit mode a double click opens the label's editor; typing and return give the item its
// new text through property 33, escape changes nothing. In live mode a double click opens
// nothing.
TEST_F (DrawingViews, LabelIsEditedInPlace)
{
    parent.setSize (300, 120);
    KTest::KOnDesktop onDesktop (parent);
    auto& label = item<KDrawingLabelComponent> (112100, 20, 20, 200, 40);
    label.KsetLabelText ("Stage");
    auto* view = dynamic_cast<KGUIDrawingLabelComponent*> (show (label, 501304));
    ASSERT_NE (nullptr, view);
    EXPECT_EQ ("Stage", view->KgetLabelWidget().getText());
    EXPECT_EQ (juce::Rectangle<int> (2, 2, 196, 36), view->KgetLabelWidget().getBounds());

    auto typeInto = [&] (const juce::String& text, const juce::KeyPress& last)
    {
        KTest::Kclick (*view, { 50, 20 });
        KTest::Kclick (*view, { 50, 20 });
        auto* editor = view->KgetLabelWidget().getCurrentTextEditor();
        if (editor == nullptr)
            return false;
        EXPECT_TRUE (KTest::KtakeFocus (*editor));
        editor->selectAll();
        for (auto character : text)
            KTest::KpressKey (*editor, juce::KeyPress ((int) character, {}, character));
        EXPECT_EQ (text, editor->getText());
        KTest::KpressKey (*editor, last);
        // The editor hands return and escape on through the message loop.
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return view->KgetLabelWidget().getCurrentTextEditor() == nullptr; }));
        return true;
    };

    ASSERT_TRUE (typeInto ("Lobby", juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ ("Lobby", label.KgetLabelText());
    EXPECT_EQ (nullptr, view->KgetLabelWidget().getCurrentTextEditor());

    ASSERT_TRUE (typeInto ("Bar", juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ ("Lobby", label.KgetLabelText());
    EXPECT_EQ (nullptr, view->KgetLabelWidget().getCurrentTextEditor());

    view->KsetDisplayMode (1, false);
    EXPECT_FALSE (typeInto ("Bar", juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ ("Lobby", label.KgetLabelText());

    // With a transparent border the widget fills the whole view.
    label.KsetPropertyData (8, "transparentBlack");
    view->KobtainDataFromModel();
    EXPECT_EQ (view->getLocalBounds(), view->KgetLabelWidget().getBounds());
}

// A text button without a caption shows its page name; a button of another type than text or
// picture shows only its border.
TEST_F (DrawingViews, PageButtonFaceFollowsItsType)
{
    parent.setSize (300, 60);
    auto& named = item<KDrawingPageButtonComponent> (112016, 0, 0, 140, 50);
    named.KsetPageName ("Lobby");
    named.KsetPropertyData (7, "navy");
    named.KsetPropertyData (9, "white");
    auto& other = item<KDrawingPageButtonComponent> (112016, 150, 0, 140, 50);
    other.KsetButtonType (3);
    other.KsetPageName ("Lobby");
    other.KsetPropertyData (7, "navy");
    ASSERT_NE (nullptr, show (named, 501307));
    ASSERT_NE (nullptr, show (other, 501307));

    const auto snapshot = parent.createComponentSnapshot (parent.getLocalBounds());
    int captionPixels = 0;
    for (int y = 5; y < 45; ++y)
        for (int x = 10; x < 130; ++x)
            captionPixels += snapshot.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT (captionPixels, 10);
    EXPECT_EQ (juce::Colours::navy, snapshot.getPixelAt (10, 25));
    EXPECT_NE (juce::Colours::navy, snapshot.getPixelAt (220, 25));
}

// The edit items of a drawing item: offered in edit mode with editing allowed for an item that
// may be edited, and sent to the displays as requests.
TEST_F (DrawingViews, PopupOffersTheEditItemsWhileEditing)
{
    auto& rectangle = item<KDrawingRectangleComponent> (112102, 0, 0, 60, 60);
    auto* view = show (rectangle, 501311);
    ASSERT_NE (nullptr, view);
    KTest::KRecordingViewListener display;
    view->KaddGUIComponentListener (&display);

    auto itemIDs = [&]
    {
        juce::PopupMenu menu;
        EXPECT_TRUE (view->KfillPopupMenu (menu));
        juce::StringArray ids;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                ids.add (juce::String (it.getItem().itemID) + ":" + it.getItem().text);
        return ids.joinIntoString (" ");
    };

    EXPECT_EQ ("41:Copy 40:Delete 42:Move to Top 43:Move to Back", itemIDs());
    view->KsetDisplayMode (0, false);
    view->KsetDisplayMode (1, true);
    EXPECT_EQ ("", itemIDs());
    view->KsetDisplayMode (0, false);
    EXPECT_EQ ("", itemIDs());
    view->KsetDisplayMode (1, true);
    view->KsetDisplayMode (0, true);
    const auto locked = KTest::KparseXML (R"(<COMPONENT NON_EDITABLE="TRUE"/>)");
    ASSERT_NE (nullptr, locked);
    rectangle.KloadXMLAttribute (*locked);
    ASSERT_FALSE (rectangle.KisEditable());
    EXPECT_EQ ("", itemIDs());

    for (int id : { 40, 41, 42, 43 })
        view->KperformPopupAction (id);
    EXPECT_EQ ("delete, copy, toFront, toBack", display.joined());
    view->KremoveGUIComponentListener (&display);
}
