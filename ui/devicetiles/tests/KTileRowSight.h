/*
 * Lists the captions and values of a tile's information rows that do not fit their areas, so a
 * test can expect an empty list.
 */
#pragma once

#include "tests/support/KInterfaceLanguage.h"
#include "ui/devicetiles/KNVDeviceGUIComponent.h"

namespace KTileTest
{
    /** The texts of the tile's information rows that it cannot show whole, as it paints them. */
    inline juce::StringArray KfindCutRowTexts (const KNVDeviceGUIComponent& tile)
    {
        const juce::Font font (KNVDeviceGUIComponent::kInfoRowFontHeight);
        juce::StringArray cut;
        for (const auto& row : tile.KgetInfoRows())
        {
            /* Caption and value are measured apart, each in its own area, so one row can add none,
               one or two entries. */
            if (! KTest::KisTextWhole (font, row.caption, row.captionArea.toFloat(), juce::Justification::centredRight, 1,
                                       KNVDeviceGUIComponent::kInfoRowMinimumScale))
                cut.add (row.caption);
            if (! KTest::KisTextWhole (font, row.value, row.valueArea.toFloat(), juce::Justification::centredLeft, 1,
                                       KNVDeviceGUIComponent::kInfoRowMinimumScale))
                cut.add (row.value);
        }
        return cut;
    }
}
