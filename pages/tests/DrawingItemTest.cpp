/*
 * Runs drawing items through their two text outputs, the DXF export and the saved XML. Both tests
 * walk a table of factories, so every case starts from a fresh item that is initialised and then
 * placed before anything is written. The first expects the export to succeed yet leave the stream
 * and the handle counter alone. The second saves an item, parses the text, loads it into a second
 * item and expects the same text again.
 */
#include "pages/KDrawingImageComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "pages/KDrawingWebBrowserComponent.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

TEST (DrawingItem, BaseDrawingAddsNoEntity)
{
    // The items without a drawing of their own write nothing; the box every other component
    // gets would cover the page under them.
    struct Case { const char* kind; std::function<std::unique_ptr<KDrawingComponent>()> make; };
    const Case cases[] = {
        { "page button", [] { return std::make_unique<KDrawingPageButtonComponent>(); } },
        { "page logout button", [] { return std::make_unique<KDrawingPageLogoutButtonComponent>(); } },
        { "panel logout button", [] { return std::make_unique<KDrawingPanelLogoutButtonComponent>(); } },
        { "web browser", [] { return std::make_unique<KDrawingWebBrowserComponent>(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        auto item = c.make();
        item->KobjectInitialize();
        item->KsetComponentSizeAndPosition (20, 30, 100, 40);

        juce::MemoryOutputStream out;
        juce::Point<int> origin (100, 500);
        // Starting above zero lets the final check catch a counter that was reset as well as one
        // that was advanced. Both exports share it and the stream, so one check after them covers
        // both.
        int handles = 7;
        EXPECT_TRUE (item->KexportDXF (out, origin, { 0, 0 }, handles));
        EXPECT_TRUE (item->KexportDXFColoured (out, origin, { 0, 0 }, handles, 0x00ff0000));
        EXPECT_EQ (0u, out.getDataSize());
        EXPECT_EQ (7, handles);
    }
}

// Each item is one COMPONENT element without children, so a page that holds it still parses
// and reads the item's place back.
TEST (DrawingItem, EachItemIsOneElementThatReadsBack)
{
    struct Case { const char* kind; int objectID; std::function<std::unique_ptr<KDrawingComponent>()> make; };
    const Case cases[] = {
        { "label", 112100, [] { return std::make_unique<KDrawingLabelComponent>(); } },
        { "image", 112101, [] { return std::make_unique<KDrawingImageComponent>(); } },
        { "page button", 112016, [] { return std::make_unique<KDrawingPageButtonComponent>(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        auto item = c.make();
        item->KsetObjectID (c.objectID);
        item->KobjectInitialize();
        item->KsetComponentSizeAndPosition (20, 30, 100, 40);

        const auto saved = KTest::KsavedXML (*item);
        // Only the start and end of the text are pinned, because the attributes between HEIGHT and
        // the closing bracket differ by kind.
        EXPECT_TRUE (saved.startsWith ("\n<COMPONENT DEF_ID=\"" + juce::String (c.objectID) + "\" X=\"20\" Y=\"30\" WIDTH=\"100\" HEIGHT=\"40\""))
            << saved;
        EXPECT_TRUE (saved.endsWith (">\n</COMPONENT>")) << saved;

        auto element = KTest::KparseXML (saved);
        // Must be fatal, since the lines below dereference the element.
        ASSERT_NE (nullptr, element);
        EXPECT_EQ (0, element->getNumChildElements());

        auto again = c.make();
        // The second item gets its ID but no position, so the 20, 30, 100, 40 in its saved text
        // can only come from the loaded element.
        again->KsetObjectID (c.objectID);
        ASSERT_TRUE (again->KloadXML (*element));
        EXPECT_EQ (saved, KTest::KsavedXML (*again));

        KTest::KexpectEveryFailedWriteFails (saved, [&] (juce::OutputStream& stream) { return again->KsaveXML (stream, 1, 0, 0); });
    }
}
