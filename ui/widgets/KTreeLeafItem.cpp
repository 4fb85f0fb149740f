/*
 * Draws a tree leaf, matches it against a search and hands its tag on when it is selected,
 * double-clicked or dragged. Selection and double-clicks go straight to the listeners, while a
 * drag packs the tag into a payload object that the drop target unpacks.
 */
#include "ui/widgets/KTreeLeafItem.h"

#include "foundation/KLocalizedText.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/widgets/KLookAndFeel.h"

namespace
{
    constexpr float kLeafFontFactor = 0.7f;
    constexpr int kLeafTextLeft = 4;
}

KTreeLeafItem::KTreeLeafItem (int kind, int index)
    : tooltipIndex (index), dragKind (kind)
{
}

void KTreeLeafItem::KsetColours (juce::Colour newTextColour, juce::Colour newInactiveColour)
{
    textColour = newTextColour;
    inactiveColour = newInactiveColour;
}

bool KTreeLeafItem::KisFoundBy (const juce::String& searchText) const
{
    return text.containsIgnoreCase (searchText) || (alsoFoundBy.isNotEmpty() && alsoFoundBy.containsIgnoreCase (searchText));
}

void KTreeLeafItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (isSelected())
        g.fillAll (juce::Colour (kSelectedFillColour));

    g.setColour (active ? textColour : inactiveColour);
    // A 16 pixel row gives an 11.2 pixel font before gFontScale.
    g.setFont (juce::Font ((float) height * kLeafFontFactor * gFontScale, juce::Font::plain));
    g.drawText (text, kLeafTextLeft, 0, width - kLeafTextLeft, height, juce::Justification::centredLeft, true);
}

void KTreeLeafItem::itemDoubleClicked (const juce::MouseEvent&)
{
    if (! doubleClickNotify)
        return;

    auto* view = getOwnerView();
    // View and tag are copied before the first call, so each listener gets the same values even if
    // one of them sets a new tag.
    const auto leafTag = tag;
    listeners.Kcall ([this, view, leafTag] (KTreeItemListener& l) { l.KtreeItemDoubleClicked (this, view, leafTag); });
}

void KTreeLeafItem::itemSelectionChanged (bool isNowSelected)
{
    // Losing the selection is silent: moving it from one leaf to another gives one report, from
    // the new leaf.
    if (! isNowSelected)
        return;

    auto* view = getOwnerView();
    const auto leafTag = tag;
    listeners.Kcall ([view, leafTag] (KTreeItemListener& l) { l.KtreeItemSelected (view, leafTag); });
}

juce::String KTreeLeafItem::getTooltip()
{
    return KUtility::KgetLocalizedShortText (tooltipIndex);
}

juce::var KTreeLeafItem::getDragSourceDescription()
{
    // The tag may be a pointer, so it travels whole in the pointer-sized payload.
    const KDragAndDropData::Ptr data (new KDragAndDropData (active ? dragKind : 0, reinterpret_cast<void*> (tag)));
    // While the button is held, drag events repeat every 50 ms even if the mouse rests.
    juce::Desktop::getInstance().beginDragAutoRepeat (kDragAutoRepeatMs);
    // The var holds its own reference, which keeps the payload alive after the local pointer goes.
    return juce::var (data.get());
}
