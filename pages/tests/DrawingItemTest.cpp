#include "pages/KDrawingImageComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "tests/support/KGTestJuce.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

TEST (DrawingItem, BaseDrawingAddsNoEntity)
{
    // A drawing item writes its own entities; the box every other component gets would
    // cover the page under it.
    struct Case { const char* kind; std::function<std::unique_ptr<KDrawingComponent>()> make; };
    const Case cases[] = {
        { "label", [] { return std::make_unique<KDrawingLabelComponent>(); } },
        { "image", [] { return std::make_unique<KDrawingImageComponent>(); } },
        { "page button", [] { return std::make_unique<KDrawingPageButtonComponent>(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        auto item = c.make();
        item->KobjectInitialize();
        item->KsetComponentSizeAndPosition (20, 30, 100, 40);

        juce::MemoryOutputStream out;
        juce::Point<int> origin (100, 500);
        int handles = 7;
        EXPECT_TRUE (item->KexportDXF (out, origin, { 0, 0 }, handles));
        EXPECT_TRUE (item->KexportDXFColoured (out, origin, { 0, 0 }, handles, 0x00ff0000));
        EXPECT_EQ (0u, out.getDataSize());
        EXPECT_EQ (7, handles);
    }
}
