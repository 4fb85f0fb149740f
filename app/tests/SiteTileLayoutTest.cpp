#include "app/tests/KSiteUnitsConsole.h"
#include "foundation/KLocalizedText.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KShownParts.h"
#include "tests/support/KSnapshot.h"
#include "ui/devicetiles/KNVCalvoriaDeviceGUIComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The tiles of the small site's units as the console shows them after its start, at its start
// size and in a large window: nothing a tile shows lies over another thing it shows.
namespace
{
    using KTest::KSiteUnitsConsole;
    using KTest::KShownPart;

    // The text of the "No Data" badge and the caption of the first information row.
    constexpr int kTextNoData = 784;
    constexpr int kTextMacCaption = 21;

    /** What a tile shows, each named, with where it shows it: the information rows' captions
        and values, every child shown (but the busy image, the overlays and the progress bar,
        which cover the tile on purpose while they last) and the family's lock mark. */
    std::vector<KShownPart> partsOf (KNVDeviceGUIComponent& tile)
    {
        std::vector<KShownPart> parts;
        for (const auto& row : tile.KgetInfoRows())
        {
            parts.push_back ({ row.caption, row.captionArea });
            parts.push_back ({ row.caption + " (its value)", row.valueArea });
        }
        const juce::Component* const overlays[] = { tile.KgetBusyImage(), tile.KgetFlashingOverlay(), tile.KgetRecoveryOverlay(),
                                                    tile.KgetProgressBar() };
        for (auto* child : tile.getChildren())
        {
            if (! child->isVisible() || std::find (std::begin (overlays), std::end (overlays), child) != std::end (overlays))
                continue;
            juce::String name = child->getName();
            if (auto* button = dynamic_cast<juce::Button*> (child))
                name = "button \"" + button->getButtonText() + "\"";
            else if (auto* label = dynamic_cast<juce::Label*> (child))
                name = "badge \"" + label->getText() + "\"";
            else if (auto* image = dynamic_cast<juce::ImageComponent*> (child))
                name = "icon \"" + image->getTooltip() + "\"";
            parts.push_back ({ name, child->getBounds() });
        }
        if (auto* family = dynamic_cast<KNVCalvoriaDeviceGUIComponent*> (&tile);
            family != nullptr && family->KgetLockMark() != KNVCalvoriaDeviceGUIComponent::KLockMark::none)
            parts.push_back ({ "lock mark", family->KgetLockMarkBounds() });
        return parts;
    }

    class SiteTileLayout : public KSiteUnitsConsole
    {
    };
}

// The locked units show their lock mark clear of the Identify button, the units without a
// design their "No Data" badge clear of the "Mac Addr." row; no tile's icons, badges, buttons
// and rows lie over each other, at 800 by 600 and at 1600 by 1000.
TEST_F (SiteTileLayout, NothingATileShowsLiesOverAnotherThingItShows)
{
    ASSERT_TRUE (startSite()) << "\n" << log.KgetText();
    const char* const locked[] = { "CALVORIA-0202", "CALPANEL-TOUCH7" };
    const char* const withoutDesign[] = { "QO-4080", "CALVORIA-0202", "CALVORIA-0202-ND" };
    const auto noData = KUtility::KgetLocalizedText (kTextNoData);
    for (const auto* model : locked)
    {
        auto* tile = dynamic_cast<KNVCalvoriaDeviceGUIComponent*> (tileOf (unitOf (model)));
        ASSERT_NE (nullptr, tile) << model;
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([tile] { return tile->KgetLockMark() == KNVCalvoriaDeviceGUIComponent::KLockMark::locked; },
                                                kSiteWaitMs))
            << unitOf (model).description << " shows no lock mark";
    }
    for (const auto* model : withoutDesign)
    {
        auto* tile = tileOf (unitOf (model));
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([tile, &noData]
        {
            auto* badge = tile->KgetConnectionLabel();
            return tile->KisShown (badge) && badge->getText() == noData;
        }, kSiteWaitMs)) << unitOf (model).description << " shows no \"No Data\" badge";
    }

    window->setFullScreen (false);
    for (const auto& size : { juce::Point<int> (800, 600), juce::Point<int> (1600, 1000) })
    {
        const auto sizeText = juce::String (size.x) + "x" + juce::String (size.y);
        SCOPED_TRACE (sizeText);
        window->setBounds (0, 0, size.x, size.y);
        KTest::KdeliverMessages();

        for (const auto* model : locked)
        {
            auto& tile = *dynamic_cast<KNVCalvoriaDeviceGUIComponent*> (tileOf (unitOf (model)));
            EXPECT_FALSE (tile.KgetLockMarkBounds().intersects (tile.KgetIdentifyButton().getBounds())) << model;
            EXPECT_TRUE (tile.getLocalBounds().contains (tile.KgetLockMarkBounds())) << model;
        }
        const auto macCaption = KUtility::KgetLocalizedText (kTextMacCaption);
        for (const auto* model : withoutDesign)
        {
            auto& tile = *tileOf (unitOf (model));
            const auto rows = tile.KgetInfoRows();
            ASSERT_FALSE (rows.empty());
            EXPECT_EQ (macCaption, rows.front().caption);
            EXPECT_FALSE (tile.KgetConnectionLabel()->getBounds().intersects (rows.front().captionArea)) << model;
        }
        for (const auto& unit : units)
        {
            auto* tile = tileOf (unit);
            ASSERT_NE (nullptr, tile);
            EXPECT_TRUE (tile->isShowing()) << unit.description;
            EXPECT_EQ (juce::StringArray(), KTest::KfindOverlaps (partsOf (*tile))) << unit.description;
        }
        KTest::KwriteSnapshot (*window, "network-view-site-tiles-" + sizeText);
    }
}
