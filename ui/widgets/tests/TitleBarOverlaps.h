#pragma once

#include "foundation/KLocalizedText.h"
#include "ui/widgets/KLookAndFeel.h"
#include "ui/widgets/KProjectTitleBar.h"

#include <utility>
#include <vector>

/** The items a person sees on a project title bar, each by a name and where it is: every shown
    child of some width and the three texts (the zoom caption under the slider belongs to the
    slider and is left out). */
inline std::vector<std::pair<juce::String, juce::Rectangle<int>>> projectBarItems (const KProjectTitleBar& bar)
{
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> items;
    for (auto* child : bar.getChildren())
        if (child->isVisible() && ! child->getBounds().isEmpty())
            items.emplace_back (child->getComponentID().isNotEmpty() ? child->getComponentID() : juce::String ("slider"), child->getBounds());
    for (const auto& [name, area] : { std::make_pair ("project caption", bar.KgetProjectCaptionArea()),
                                      std::make_pair ("project name", bar.KgetProjectNameArea()),
                                      std::make_pair ("preset caption", bar.KgetPresetCaptionArea()) })
        if (! area.isEmpty())
            items.emplace_back (name, area);
    return items;
}

/** "a over b" for every two items of the bar that cover each other, and "a outside" for an
    item that leaves the bar; empty when none does. */
inline juce::StringArray projectBarOverlaps (const KProjectTitleBar& bar)
{
    juce::StringArray found;
    const auto items = projectBarItems (bar);
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (! bar.getLocalBounds().contains (items[i].second))
            found.add (items[i].first + " outside");
        for (size_t j = i + 1; j < items.size(); ++j)
            if (items[i].second.intersects (items[j].second))
                found.add (items[i].first + " over " + items[j].first);
    }
    return found;
}

/** The texts the bar paints itself that a person cannot read whole, unsqueezed: "Project: "
    and the project's name hidden or cut, and a preset caption cut where it is shown (it may
    give way altogether to the selector). Empty when every one reads whole. */
inline juce::StringArray projectBarCutPaintedTexts (const KProjectTitleBar& bar)
{
    juce::StringArray cut;
    const juce::Font font (gFontHeight15);
    const auto check = [&cut, &font] (const char* what, const juce::String& text, juce::Rectangle<int> area, bool mayHide)
    {
        if (text.isEmpty() || (mayHide && area.isEmpty()))
            return;
        if ((float) area.getWidth() < font.getStringWidthFloat (text))
            cut.add (juce::String (what) + " '" + text + "' in " + juce::String (area.getWidth()));
    };
    check ("caption", KUtility::KgetLocalizedText (298).trimEnd(), bar.KgetProjectCaptionArea(), false);
    check ("name", bar.KgetTitle(), bar.KgetProjectNameArea(), false);
    check ("preset caption", bar.KgetPresetCaption(), bar.KgetPresetCaptionArea(), true);
    return cut;
}
