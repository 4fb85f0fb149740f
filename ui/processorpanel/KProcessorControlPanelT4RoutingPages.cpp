#include "ui/processorpanel/KProcessorControlPanelT4.h"

#include "dsp/KParameterBase.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlMeterComponent.h"

#include <vector>

// The three routing matrices: a grid of cross-point toggles under numbered row and column
// headings, each toggle bound to the MIXER entry of its own cell, with a line of meters on the
// input and output routing pages.

namespace t4RoutingPage
{
    constexpr int kCrosspointCode = 5;
    constexpr int kMaxMeters = 24;
    constexpr int kHorizontalPeakMeterType = 4;

    // The grid: rows of 40 on a pitch of 41 from 77, columns of 60 on a pitch of 61 from 131;
    // every boundary between two groups adds a gap of 19.
    constexpr int kFirstRowTop = 77;
    constexpr int kRowPitch = 41;
    constexpr int kFirstColumnLeft = 131;
    constexpr int kColumnPitch = 61;
    constexpr int kGroupGap = 19;
    constexpr int kCellWidth = 60;
    constexpr int kCellHeight = 40;
}

/** What one routing page shows and binds. */
struct KProcessorControlPanelT4::KRoutingLayout
{
    struct Group
    {
        const char* name;
        int count;
    };

    /** Where the row or column at that position of a line of groups starts, and the number its
        heading shows. */
    struct Line
    {
        std::vector<Group> groups;
        bool numberingRestarts = false;
        int first = 0;
        int pitch = 0;

        int size() const
        {
            int n = 0;
            for (const auto& g : groups)
                n += g.count;
            return n;
        }

        /** Start of the cell at that position, counted over the whole line. */
        int startOf (int position) const
        {
            int gaps = 0, end = 0;
            for (const auto& g : groups)
            {
                end += g.count;
                if (position < end)
                    break;
                ++gaps;
            }
            return first + pitch * position + t4RoutingPage::kGroupGap * gaps;
        }

        int numberOf (int position) const
        {
            if (! numberingRestarts)
                return position + 1;
            for (const auto& g : groups)
            {
                if (position < g.count)
                    return position + 1;
                position -= g.count;
            }
            return position + 1;
        }
    };

    enum class Meters
    {
        none,
        besideRows,
        belowColumns
    };

    int side = 0;
    juce::uint8 mixerIndex = 0;
    Line rows, columns;
    Meters meters = Meters::none;
    juce::Rectangle<int> contentSize;
};

void KProcessorControlPanelT4::KbuildInputRoutingPage (juce::int32 variant)
{
    KRoutingLayout layout;
    layout.side = 0;
    layout.mixerIndex = 0;
    // The variant with USB inputs gives two of the AES rows to them; the cells stay the same.
    if (variant == 15)
        layout.rows.groups = { { "Analog Input", 4 }, { "AES Input", 2 }, { "USB Input", 2 }, { "Dante Input", 16 } };
    else
        layout.rows.groups = { { "Analog Input", 4 }, { "AES Input", 4 }, { "Dante Input", 16 } };
    layout.rows.numberingRestarts = true;
    layout.columns.groups = { { "Send To Input", 4 }, { "Direct To Mixer", 4 } };
    layout.meters = KRoutingLayout::Meters::besideRows;
    layout.contentSize = { 777, 1118 };
    kbuildRoutingPage (layout);
}

void KProcessorControlPanelT4::KbuildMixerPage()
{
    KRoutingLayout layout;
    layout.side = 1;
    layout.mixerIndex = 0;
    layout.rows.groups = { { "Input", 4 }, { "Direct Channel", 4 } };
    layout.columns.groups = { { "Routing To Output Channel", 8 }, { "Direct To Output Routing", 4 } };
    layout.contentSize = { 903, 444 };
    kbuildRoutingPage (layout);
}

void KProcessorControlPanelT4::KbuildOutputRoutingPage()
{
    KRoutingLayout layout;
    layout.side = 1;
    layout.mixerIndex = 1;
    layout.rows.groups = { { "Output Channel", 8 }, { "Direct Channel", 4 } };
    layout.columns.groups = { { "Routing To Physical Output", 8 }, { "Dante Output", 16 } };
    layout.columns.numberingRestarts = true;
    layout.meters = KRoutingLayout::Meters::belowColumns;
    layout.contentSize = { 1635, 732 };
    kbuildRoutingPage (layout);
}

void KProcessorControlPanelT4::kbuildRoutingPage (const KRoutingLayout& given)
{
    using namespace t4RoutingPage;
    if (KgetControlData() == nullptr)
        return;

    auto layout = given;
    layout.rows.first = kFirstRowTop;
    layout.rows.pitch = kRowPitch;
    layout.columns.first = kFirstColumnLeft;
    layout.columns.pitch = kColumnPitch;
    const auto& rows = layout.rows;
    const auto& columns = layout.columns;
    const int numRows = rows.size();
    const int numColumns = columns.size();

    // Headings: row groups, row numbers, column groups, column numbers.
    for (int r = 0, g = 0; g < (int) rows.groups.size(); r += rows.groups[(size_t) g++].count)
        kaddPlainLabel ({ rows.groups[(size_t) g].name, { 5, rows.startOf (r), 84, kRowPitch * rows.groups[(size_t) g].count - 1 } });
    for (int r = 0; r < numRows; ++r)
        kaddPlainLabel ({ juce::String (rows.numberOf (r)), { 90, rows.startOf (r), 40, kCellHeight } });
    for (int c = 0, h = 0; h < (int) columns.groups.size(); c += columns.groups[(size_t) h++].count)
        kaddPlainLabel ({ columns.groups[(size_t) h].name,
                          { columns.startOf (c), 0, kColumnPitch * columns.groups[(size_t) h].count - 1, 35 } });
    for (int c = 0; c < numColumns; ++c)
        kaddPlainLabel ({ juce::String (columns.numberOf (c)), { columns.startOf (c), 36, kCellWidth, kCellHeight } });

    // Cross-points: only cells whose parameter-5 entry exists get a toggle; the others stay
    // empty in their place. Each toggle drives its own entry alone.
    for (int r = 0; r < numRows; ++r)
        for (int c = 0; c < numColumns; ++c)
        {
            KControlRecipe crosspoint;
            crosspoint.objectID = kToggleButtonObjectID;
            crosspoint.address = { layout.side, K_BLOCK_MIXER, layout.mixerIndex, kCrosspointCode, (juce::uint8) r, (juce::uint8) c };
            crosspoint.bounds = { columns.startOf (c), rows.startOf (r), kCellWidth, kCellHeight };
            crosspoint.style = kToggleStyle;
            crosspoint.properties = { { kButtonOffColourProperty, "DarkGrey" }, { kComponentColourProperty, "Green" },
                                      { kBorderColourProperty, "WhiteSmoke" }, { kReverseProperty, true } };
            kaddFactoryControl<KControlButtonComponent> (crosspoint);
        }

    if (layout.meters != KRoutingLayout::Meters::none)
    {
        const bool besideRows = layout.meters == KRoutingLayout::Meters::besideRows;
        for (int i = 0; i < kMaxMeters; ++i)
        {
            KControlRecipe meter;
            meter.address = { layout.side, K_BLOCK_METER, 0, 0, (juce::uint8) i, 0 };
            meter.properties = { { kComponentColourProperty, "DarkGrey" }, { kBorderColourProperty, "WhiteSmoke" } };
            meter.followsPage = true;
            if (besideRows)
            {
                meter.objectID = kHorizontalPeakMeterObjectID;
                meter.bounds = { columns.startOf (numColumns - 1) + 70, rows.startOf (i), 120, kCellHeight };
                meter.properties.push_back ({ 87, kHorizontalPeakMeterType });
            }
            else
            {
                meter.objectID = kVerticalPeakMeterObjectID;
                meter.bounds = { columns.startOf (i), rows.startOf (numRows - 1) + kCellHeight + 5, kCellWidth, 120 };
            }
            kaddFactoryControl<KControlMeterComponent> (meter);
        }
    }

    ksetContentSize (layout.contentSize.getWidth(), layout.contentSize.getHeight());
}
