#include "foundation/KSystemSettings.h"
#include "model/KObjectFactory.h"
#include "pages/KDrawingImageComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "pages/KDrawingShapeComponents.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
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

    const struct { KSizableComponent* model; int viewID; } rows[] = {
        { &rectangle, 501311 }, { &ellipse, 501315 }, { &line, 501314 }, { &rising, 501314 }, { &label, 501304 },
        { &image, 501305 }, { &button, 501307 }, { &logout, 501323 },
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
