/*
 * Checks the global colours, paths, images and cursor of the canvas through their whole life:
 * empty before creation, filled by KcreateCanvasResources, and empty again after
 * KreleaseCanvasResources. Because these are process-wide globals, the tests share one fixture
 * that cleans up after each of them. One test supplies its own resource lookup to see how creation
 * copes when a single named resource is absent.
 */
#include "foundation/KResources.h"
#include "tests/support/KProcessState.h"
#include "ui/canvas/KCanvasResources.h"

#include <gtest/gtest.h>

namespace
{
    /** Releases whatever a test made, also when it fails half-way. */
    struct CanvasResourcesReleaser
    {
        // Also runs after tests that made nothing or have already released, so
        // KreleaseCanvasResources must cope with having nothing to release.
        ~CanvasResourcesReleaser() { KreleaseCanvasResources(); }
    };

    class CanvasResources : public ::testing::Test
    {
    protected:
        // Members are destroyed in reverse order, so the releaser below frees the resources before
        // this reset is destroyed. Swapping the two would reverse that.
        KTest::KScopedProcessStateReset stateReset;
        CanvasResourcesReleaser releaser;
    };

    // A null path yields an empty rectangle, so a missing outline shows up as a failed comparison
    // instead of a crash.
    juce::Rectangle<float> boundsOf (const std::unique_ptr<juce::Path>& path)
    {
        return path != nullptr ? path->getBounds() : juce::Rectangle<float>();
    }
}

TEST_F (CanvasResources, BeforeCreationEverythingIsEmpty)
{
    EXPECT_EQ (0x00000000u, gColourModuleFill.getARGB());
    EXPECT_EQ (nullptr, gPathAudioIn);
    EXPECT_FALSE (gImageTile.isValid());
    EXPECT_EQ (nullptr, gStopCursor);
    // The labels hold their text without any creation step, unlike the resources above.
    EXPECT_EQ ("A", gLabelAudio);
    EXPECT_EQ ("GC", gLabelControl);
    EXPECT_EQ ("G", gLabelLogic);
}

TEST_F (CanvasResources, ColoursAsTabled)
{
    KcreateCanvasResources();
    struct Case
    {
        const char* name;
        // A reference, so each row reads the global itself rather than a copy.
        const juce::Colour& colour;
        juce::uint32 expected;
    };
    const Case cases[] = {
        { "default component", gColourDefaultComponent, 0xFF000000 },
        { "default border", gColourDefaultBorder, 0xFF2F4F4F },
        { "default background", gColourDefaultBackground, 0x00000000 },
        { "invalid module", gColourModuleFillInvalid, 0xB25A0A0A },
        { "card 10", gColourPhysicalCard10, 0xFFE4CD05 },
        { "CTL IO module", gColourCTLIOModuleFill, 0xB2008000 },
        { "local IO unlinked", gColourLocalIOUnlinked, 0x66FFC0CB },
        { "system IO unlinked", gColourSystemIOUnlinked, 0x662020A0 },
        { "link selected", gColourLinkSelected, 0xFFFFA500 },
        { "IO selected", gColourIOSelected, 0xFFC6802F },
        { "scroll window", gColourScrollWindowBackground, 0xFFCDCDCD },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.expected, c.colour.getARGB());
    }

    // Stops the test on a wrong size, since the entries checked next are only meaningful in a
    // palette of the expected length.
    ASSERT_EQ (67, gColourPaletteOthers.size());
    // The alpha 0x4C is 76, the same result the opacity test expects for orange at 0.3.
    EXPECT_EQ (0x4CFFA500u, gColourPaletteOthers[25].getARGB());
    EXPECT_EQ (0xFF37FFFFu, gColourPaletteOthers.getLast().getARGB());
}

// Opacity is scaled by 255 to give the alpha byte. 0.4 and 0.6 give exactly 102 and 153, so only
// the halves show the rounding rule: 0.7 gives 178.5, which goes to the even 178, or 0xB2.
TEST_F (CanvasResources, OpacityRoundsHalvesToEven)
{
    struct Case
    {
        float opacity;
        juce::uint32 expected;
    };
    const Case cases[] = {
        { 0.3f, 0x4CFFA500 }, // 76.5 goes to 76, not 77
        { 0.4f, 0x66FFA500 },
        { 0.5f, 0x80FFA500 }, // 127.5 goes to 128
        { 0.6f, 0x99FFA500 },
        { 0.7f, 0xB2FFA500 },
        { 1.0f, 0xFFFFA500 },
        { 0.0f, 0x00FFA500 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.opacity);
        EXPECT_EQ (c.expected, KgetColourWithOpacity (juce::Colour (0xFFFFA500), c.opacity).getARGB());
    }
}

// Pill and logic diamond fill the same 15 by 8 box, so bounds alone cannot tell them apart; the
// contains probes do.
TEST_F (CanvasResources, InOutOutlinesDiffer)
{
    KcreateCanvasResources();

    // Audio: a pill with two rounded ends.
    EXPECT_EQ (juce::Rectangle<float> (0.0f, 0.0f, 15.0f, 8.0f).toNearestInt(), boundsOf (gPathAudioInOut).toNearestInt());
    EXPECT_TRUE (gPathAudioInOut->contains (7.5f, 4.0f));
    EXPECT_TRUE (gPathAudioInOut->contains (13.0f, 4.0f));
    EXPECT_FALSE (gPathAudioInOut->contains (14.5f, 0.5f)); // rounded corner
    EXPECT_FALSE (gPathAudioInOut->contains (0.5f, 7.5f));

    // Logic: a diamond 15 by 8.
    EXPECT_EQ (juce::Rectangle<float> (0.0f, 0.0f, 15.0f, 8.0f), boundsOf (gPathLogicInOut));
    // Relative to the centre (7.5, 4) the point is 5.5 / 7.5 + 3 / 4 = 1.48 away, and a diamond
    // ends at 1. A pill with end radius 4 would contain it.
    EXPECT_FALSE (gPathLogicInOut->contains (2.0f, 1.0f));

    // Control and numeric: the same diamond 15 by 10.
    EXPECT_EQ (juce::Rectangle<float> (0.0f, 0.0f, 15.0f, 10.0f), boundsOf (gPathControlInOut));
    EXPECT_EQ (juce::Rectangle<float> (0.0f, 0.0f, 15.0f, 10.0f), boundsOf (gPathNumericInOut));
    EXPECT_TRUE (gPathControlInOut->contains (7.5f, 5.0f));
    EXPECT_FALSE (gPathControlInOut->contains (2.0f, 1.0f));

    // Unlike the others, this outline does not start at the origin: its position is part of the
    // path.
    EXPECT_EQ (juce::Rectangle<float> (257.0f, 40.0f, 10.0f, 20.0f), boundsOf (gPathDanteOverviewMarker));
    EXPECT_EQ (juce::Rectangle<float> (0.0f, 0.0f, 12.0f, 20.0f), boundsOf (gPathDanteDown));
    EXPECT_EQ (juce::Rectangle<float> (0.0f, 0.0f, 20.0f, 12.0f), boundsOf (gPathDanteLeft));
    EXPECT_EQ (juce::Rectangle<float> (0.0f, 0.0f, 15.0f, 9.0f), boundsOf (gPathNumericIn));
    // Only the width is compared here, so these outlines may differ in height. A path that was not
    // made has width 0 and fails.
    for (const auto* path : { &gPathAudioIn, &gPathAudioOut, &gPathLogicIn, &gPathLogicOut, &gPathControlIn, &gPathControlOut,
                              &gPathByteStreamIn, &gPathByteStreamOut, &gPathByteStreamInOut, &gPathPhysicalIn, &gPathPhysicalOut,
                              &gPathNumericOut })
        EXPECT_EQ (juce::Rectangle<float> (0.0f, 0.0f, 15.0f, 8.0f).getWidth(), boundsOf (*path).getWidth());
}

TEST_F (CanvasResources, EveryImageOfTheProgramIsMade)
{
    KcreateCanvasResources();
    const juce::Image* images[] = { &gImageNetworkPortOn, &gImageNetworkPortOff, &gImageNetworkInterface, &gImageRS232, &gImageRS485,
                                    &gImagePot, &gImageUsb, &gImagePleaseWait, &gImageReadyIcon, &gImageMuteIcon, &gImageClockOkIcon,
                                    &gImageClockWarningIcon, &gImageLockIcon, &gImageUnlockIcon, &gImageWarningIcon, &gImageErrorIcon,
                                    &gImageDanteIcon, &gImageTile, &gImageTransparentTileBlack, &gImageStopCursor };
    for (size_t i = 0; i < std::size (images); ++i)
    {
        SCOPED_TRACE ((int) i);
        ASSERT_TRUE (images[i]->isValid());
        EXPECT_GE (images[i]->getWidth(), 8);
        EXPECT_LE (images[i]->getWidth(), 48);
    }
    // The size globals are set separately from the images, so a few are compared with the image
    // they describe.
    EXPECT_EQ (gImagePot.getWidth(), gImagePotWidth);
    EXPECT_EQ (gImageErrorIcon.getHeight(), gImageErrorIconHeight);
    EXPECT_EQ (gImageDanteIcon.getWidth(), gImageDanteIconWidth);
    EXPECT_NE (nullptr, gStopCursor);
}

// Runs twice, hiding one resource each time; everything else must still be made.
TEST_F (CanvasResources, MissingResourcesLeaveOnlyTheirOwnEntriesEmpty)
{
    for (const auto* missing : { "Pot_png", "StopCursor_png" })
    {
        SCOPED_TRACE (missing);
        const juce::String left (missing);
        // Stands in for the normal lookup: null and size 0 for the hidden name, the real data for
        // any other. The String comparison is by content, not by pointer.
        KcreateCanvasResourcesFrom ([left] (const char* name, int& size) -> const char* {
            if (left == name)
            {
                size = 0;
                return nullptr;
            }
            return KUtility::KgetNamedResource (name, size);
        });

        // One flag serves both passes. With the pot hidden, its image is invalid, its sizes are 0
        // and the stop cursor exists; with the cursor hidden, each of these expectations flips.
        const bool potMissing = left == "Pot_png";
        EXPECT_EQ (! potMissing, gImagePot.isValid());
        EXPECT_EQ (potMissing, gImagePotWidth == 0);
        EXPECT_EQ (potMissing, gImagePotHeight == 0);
        EXPECT_EQ (potMissing, gStopCursor != nullptr);
        EXPECT_EQ (potMissing, gImageStopCursor.isValid());
        EXPECT_TRUE (gImageUsb.isValid());
        EXPECT_GT (gImageUsbWidth, 0);
        EXPECT_TRUE (gImageTransparentTileBlack.isValid());
        EXPECT_NE (nullptr, gPathAudioIn);
        EXPECT_EQ (0xFF555555u, gColourModuleFill.getARGB());
        // Empties the globals so that the second pass cannot succeed on what the first one left
        // behind.
        KreleaseCanvasResources();
    }
}

// Release must restore the initial state, including sizes and colours, and must not prevent a
// later creation. The second set is left for the fixture to release.
TEST_F (CanvasResources, ReleaseThenCreateAgain)
{
    KcreateCanvasResources();
    KreleaseCanvasResources();
    EXPECT_EQ (nullptr, gPathAudioIn);
    EXPECT_EQ (nullptr, gStopCursor);
    EXPECT_FALSE (gImageTile.isValid());
    EXPECT_EQ (0, gImageRS232Width);
    EXPECT_EQ (0x00000000u, gColourLinkSelected.getARGB());

    KcreateCanvasResources();
    EXPECT_NE (nullptr, gPathAudioIn);
    EXPECT_TRUE (gImageTile.isValid());
    EXPECT_EQ (0xFFFFA500u, gColourLinkSelected.getARGB());
}
