/*
 * Draws tree headings and turns a page dropped on one into a report carrying that page's tag. The
 * same helper judges the drag when the tree asks for interest and again at the drop, so both steps
 * apply one test. The text colours sit in one table shared by all branches, and changing an entry
 * shows only when a branch is next painted, since nothing here asks for a repaint.
 */
#include "ui/widgets/KTreeBranchItem.h"

#include "foundation/KLogger.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/widgets/KLookAndFeel.h"

std::array<juce::Colour, 4> gTreeLevelColours { juce::Colour (0xff000000), juce::Colour (0xff000000), juce::Colour (0xff000000),
                                                juce::Colour (0xff000000) };

namespace
{
    constexpr int kBranchTextLeft = 4;

    // The share of the row height the text takes: in an 18 pixel row level 0 gives 16.2, levels 1
    // and 2 give 14.4 and level 3 gives 12.6, before gFontScale.
    float branchFontFactor (int level) noexcept
    {
        return level == 0 ? 0.9f : (level == 3 ? 0.7f : 0.8f);
    }

    // The payload of a drag that a branch takes: a page, with a tag.
    KDragAndDropData* droppedPage (const juce::DragAndDropTarget::SourceDetails& details)
    {
        auto* data = KDragAndDropData::KfromDescription (details.description);
        return data != nullptr && data->dragKind == KTreeBranchItem::kDragKindPage ? data : nullptr;
    }
}

void KTreeBranchItem::KsetLevel (int newLevel) noexcept
{
    // paintItem indexes the colour table with this value unchecked, so it must stay in 0..3: -1
    // becomes 0 and 7 becomes 3.
    level = juce::jlimit (0, kNumLevels - 1, newLevel);
}

void KTreeBranchItem::KsetTextColour (int colourLevel, juce::Colour colour)
{
    if (colourLevel < 0 || colourLevel >= kNumLevels)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KTreeBranchItem::KsetTextColour : invalid level to set color :" + juce::String (colourLevel));
        return;
    }
    gTreeLevelColours[(size_t) colourLevel] = colour;
}

void KTreeBranchItem::KresetTextColours()
{
    gTreeLevelColours.fill (juce::Colour (0xff000000));
}

void KTreeBranchItem::paintItem (juce::Graphics& g, int width, int height)
{
    g.setColour (gTreeLevelColours[(size_t) level]);
    g.setFont (juce::Font ((float) height * branchFontFactor (level) * gFontScale, juce::Font::plain));
    g.drawText (text, kBranchTextLeft, 0, width - kBranchTextLeft, height, juce::Justification::centredLeft, true);
}

bool KTreeBranchItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    return acceptsDrops && droppedPage (details) != nullptr;
}

void KTreeBranchItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex)
{
    if (! acceptsDrops)
        return;
    auto* data = droppedPage (details);
    if (data == nullptr)
        return;

    const auto tag = reinterpret_cast<juce::pointer_sized_int> (data->dragPayload);
    // A leaf whose tag was never set carries 0, so such a drop names no page and is not reported.
    if (tag == 0)
        return;
    listeners.Kcall ([insertIndex, tag] (KTreeItemListener& l) { l.KtreeItemDropped (insertIndex, tag); });
}
