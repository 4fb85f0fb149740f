/*
 * Checks that adding an image reference appends an entry to the context's list, returns that same
 * entry and gives it the counter's value before the counter moves on by one. The counter belongs
 * to the caller, so clearing the list does not restart the numbers. The process-wide context is
 * tested by adding through one KgetInstance call and reading back through another.
 */
#include "export/KDXFImageReference.h"
#include "foundation/KDXFExportContext.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KProcessState.h"

#include <gtest/gtest.h>

TEST (DXFImageReference, EntriesTakeConsecutiveHandlesInTheOrderMade)
{
    KDXFExportContext context;
    int handleCounter = 1000;

    // The first name comes again as the third: a repeated name still gets an entry and a handle of
    // its own, here 1002.
    const char* names[] = { "LogoWhiteOnBlack_png", "Port_RJ45_png", "LogoWhiteOnBlack_png" };
    for (const auto* name : names)
    {
        auto& entry = KUtility::KaddDXFImageReference (context, name, handleCounter);
        EXPECT_EQ (&entry, context.imageReferences.getLast());
    }

    EXPECT_EQ (1003, handleCounter);
    ASSERT_EQ (3, context.imageReferences.size());
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        const auto* entry = context.imageReferences[i];
        EXPECT_EQ (juce::String (names[i]), entry->name);
        EXPECT_EQ (1000 + i, entry->handle);
        EXPECT_EQ (nullptr, entry->data);
    }

    // The drawing writer empties the list when a drawing is finished; handles go on counting.
    context.imageReferences.clear();
    auto& next = KUtility::KaddDXFImageReference (context, {}, handleCounter);
    EXPECT_EQ (1003, next.handle);
    EXPECT_EQ ("", next.name);
    EXPECT_EQ (1, context.imageReferences.size());
}

TEST (DXFImageReference, ProcessWideContextKeepsItsEntries)
{
    KTest::KScopedProcessStateReset stateReset;
    auto& context = KDXFExportContext::KgetInstance();
    int handleCounter = 7;

    KUtility::KaddDXFImageReference (context, "Device_png", handleCounter);
    ASSERT_EQ (1, KDXFExportContext::KgetInstance().imageReferences.size());
    EXPECT_EQ ("Device_png", KDXFExportContext::KgetInstance().imageReferences.getLast()->name);
}
