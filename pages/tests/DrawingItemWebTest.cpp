#include "pages/KDrawingImageComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "pages/KDrawingShapeComponents.h"
#include "pages/KDrawingWebBrowserComponent.h"
#include "pages/KWebParameterPageMap.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    constexpr int drawingWebIDs[] = { 112100, 112101, 112102, 112103, 112104, 112105, 112016, 112022, 112023 };

    class DrawingItemWebTest : public ::testing::Test
    {
    protected:
        DrawingItemWebTest()
        {
            // The sizable lines need the item's definition.
            for (int id : drawingWebIDs)
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_CONTROL, id, "Drawing" + juce::String (id), "Drawing item"));
        }

        /** The item's entry and block, appended to the page's two streams. */
        bool write (KSizableComponent& item)
        {
            return item.KgenerateWebFiles (&html, &script, map, pageIndex, counter);
        }

        template <typename Item>
        std::unique_ptr<Item> item (int objectID, juce::uint16 componentID, int x, int y, int width, int height)
        {
            auto made = std::make_unique<Item>();
            made->KsetObjectID (objectID);
            made->KobjectInitialize();
            made->KsetComponentID (componentID);
            made->KsetComponentSizeAndPosition (x, y, width, height);
            return made;
        }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { 2 };
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        juce::MemoryOutputStream html, script;
        KWebParameterPageMap map;
        int pageIndex = 3;
        int counter = 0;
    };
}

// One item of each kind on one page, in child order: consecutive entries, each with its own
// properties and HTML block.
TEST_F (DrawingItemWebTest, EachItemWritesItsEntryAndBlock)
{
    auto rectangle = item<KDrawingRectangleComponent> (112102, 1, 0, 0, 60, 60);
    auto solidRectangle = item<KDrawingRectangleComponent> (112102, 2, 10, 10, 50, 30);
    solidRectangle->KsetPropertyData (72, true);
    solidRectangle->KsetPropertyData (71, 3);
    auto ellipse = item<KDrawingEllipseComponent> (112104, 3, 100, 20, 61, 41);
    ellipse->KsetPropertyData (72, true);
    auto line = item<KDrawingLineComponent> (112103, 4, 5, 200, 120, 20);
    auto label = item<KDrawingLabelComponent> (112100, 5, 200, 10, 80, 24);
    label->KsetLabelText ("Front\nof house");
    auto image = item<KDrawingImageComponent> (112101, 6, 300, 10, 64, 64);
    image->KgetImage().name = "logo.png";
    auto pageButton = item<KDrawingPageButtonComponent> (112016, 7, 10, 300, 80, 40);
    pageButton->KsetLabel ("Hall");
    pageButton->KsetPageName ("Main Hall/2");
    auto imageButton = item<KDrawingPageButtonComponent> (112016, 8, 100, 300, 80, 40);
    imageButton->KsetButtonType (2);
    imageButton->KgetImage().name = "hall.png";
    imageButton->KsetLabel ("Hall");
    imageButton->KsetPageName ("Lobby");
    auto logout = item<KDrawingPageLogoutButtonComponent> (112022, 9, 200, 300, 80, 40);
    logout->KsetLabel ("Log out");

    for (KSizableComponent* each : std::initializer_list<KSizableComponent*> { rectangle.get(), solidRectangle.get(), ellipse.get(),
                                                                              line.get(), label.get(), image.get(), pageButton.get(),
                                                                              imageButton.get(), logout.get() })
        EXPECT_TRUE (write (*each));

    EXPECT_EQ (9, counter);
    EXPECT_EQ (3, pageIndex);
    EXPECT_EQ (KTest::KreadGoldenFile (KPAGES_GOLDEN_FOLDER, "web/DrawingItems.js"), script.toString());
    EXPECT_EQ (KTest::KreadGoldenFile (KPAGES_GOLDEN_FOLDER, "web/DrawingItems.html"), html.toString());
}

// A page button links to the file the page writer made for the name, as a query value of
// the page-password script.
TEST_F (DrawingItemWebTest, PageLinksNameTheFileOfThePage)
{
    const struct { const char* pageName; const char* link; } cases[] = {
        { "Main Hall/2", "cgi/KLogin.php?PAGE=Main_Hall_2.html" },
        { "", "cgi/KLogin.php?PAGE=.html" },
        { "../secret", "cgi/KLogin.php?PAGE=_._secret.html" },
        { "A&B=C#", "cgi/KLogin.php?PAGE=A%26B%3DC%23.html" },
        { "Stage \"1\"", "cgi/KLogin.php?PAGE=Stage_%221%22.html" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pageName);
        EXPECT_EQ (juce::String (c.link), KDrawingPageButtonComponent::KgetWebPageLink (c.pageName));
    }
}

// Texts that would end a string literal or open markup are escaped; plain texts keep their
// bytes.
TEST_F (DrawingItemWebTest, TextsAreEscapedForTheScript)
{
    auto label = item<KDrawingLabelComponent> (112100, 1, 0, 0, 60, 20);
    label->KsetLabelText ("Say \"hi\"</script>\\");
    ASSERT_TRUE (write (*label));
    EXPECT_TRUE (script.toString().contains ("objLabel:\"Say \\\"hi\\\"<\\/script>\\\\\", labelText:\"Say \\\"hi\\\"<\\/script>\\\\\""))
        << script.toString();
}

// A bad page: the item that fails still uses up its index, and its opening stays written.
TEST_F (DrawingItemWebTest, FailureLeavesTheOpeningAndTheIndexUsed)
{
    auto rectangle = item<KDrawingRectangleComponent> (112102, 1, 0, 0, 60, 60);
    rectangle->KsetObjectID (999999);  // no definition

    EXPECT_FALSE (write (*rectangle));
    EXPECT_EQ (1, counter);
    EXPECT_EQ ("G_objectList[0] =\n{\nobjType:\"Rectangle\", objName:\"K_1\", \n", script.toString());
    EXPECT_TRUE (html.toString().isEmpty());
    EXPECT_TRUE (log.Kcontains ("KSizableComponent::KgenerateWebFiles: null file stream! Abort!"));
}

// The web browser has no web form: nothing on the page, a warning, and the page goes on.
TEST_F (DrawingItemWebTest, WebBrowserWritesNothing)
{
    auto browser = item<KDrawingWebBrowserComponent> (112105, 1, 0, 0, 300, 200);
    EXPECT_TRUE (write (*browser));
    EXPECT_EQ (0, counter);
    EXPECT_TRUE (script.toString().isEmpty());
    EXPECT_TRUE (html.toString().isEmpty());
    EXPECT_TRUE (log.Kcontains ("KDrawingWebBrowserComponent::KgenerateWebFiles"));
}
