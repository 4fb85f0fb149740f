/*
 * Checks the default values of a newly made export context and of the one shared by the process.
 */
#include "foundation/KDXFExportContext.h"
#include "tests/support/KGTestJuce.h"

#include <gtest/gtest.h>

TEST (DXFExportContext, StartsWithItsDefaults)
{
    const KDXFExportContext fresh;
    // Nothing here resets the shared context, so this test needs it unchanged by whatever ran
    // earlier in the same process.
    auto& shared = KDXFExportContext::KgetInstance();

    const KDXFExportContext* contexts[] = { &fresh, &shared };
    for (const auto* context : contexts)
    {
        SCOPED_TRACE (context == &fresh ? "fresh" : "process-wide");
        EXPECT_EQ ("", context->folderPath);
        EXPECT_EQ ("", context->drawingPath);
        EXPECT_EQ (50, context->pageOffsetX);
        EXPECT_EQ (0, context->pageWidth);
        EXPECT_EQ (0, context->originX);
        EXPECT_EQ (0, context->originY);
        EXPECT_FALSE (context->separateFiles);
        EXPECT_EQ ("", context->exportPath);
        EXPECT_TRUE (context->imageReferences.isEmpty());
    }

    // Compares addresses: repeated calls must give the same object, not an equal copy.
    EXPECT_EQ (&shared, &KDXFExportContext::KgetInstance());
}
