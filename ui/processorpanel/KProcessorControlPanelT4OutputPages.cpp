/*
 * Lays out two pages of the panel. The channel page binds output-side controls for the channel
 * that KgetChannelIndex returns while the page is built, and describes its repeated groups as
 * small tables of cells that local lambdas turn into kaddPageToggle and kaddPageDial calls. The
 * preset page adds three buttons and a display-only list of the channel names held in the control
 * data. Positions are page coordinates, so each builder finishes by setting a content size that
 * has to stay in step with its lowest row.
 */
#include "ui/processorpanel/KProcessorControlPanelT4.h"

#include "dsp/KControlDSPData.h"
#include "dsp/KParameterBase.h"
#include "dsp/KParameterBlocks.h"
#include "ui/controlviews/KGUIControlTextBoxViews.h"

#include <iterator>

// The page of one output channel and the preset page.

void KProcessorControlPanelT4::KbuildOutputChannelSection()
{
    // Local, so that no other builder's names meet these in a unity batch.
    constexpr int kOutputSide = 1;
    constexpr int kNumChannelButtons = 8; // always eight, whatever the processor's output count

    // Codes within the blocks.
    constexpr int kLevelCode = 0;
    constexpr int kFrequencyCode = 1;
    constexpr int kBandwidthCode = 2;
    // A single equaliser band is bypassed through code 3 together with its band number; the
    // equaliser as a whole and each shelf use code 61.
    constexpr int kBandBypassCode = 3;
    constexpr int kBlockBypassCode = 61;
    // An all-pass block has no level, so its codes start one lower than a shelf's. Using
    // kFrequencyCode there would bind the bandwidth, and kBandwidthCode would bind the bypass.
    constexpr int kAllPassFrequencyCode = 0;
    constexpr int kAllPassBandwidthCode = 1;
    constexpr int kAllPassBypassCode = 2;

    /** How a control of the output channel page looks. */
    struct KControlKind
    {
        // Used for sliders and dials only: for a toggle, addControl passes on neither this nor the
        // style.
        int objectID;
        juce::int32 style;
        bool toggle;
    };

    constexpr KControlKind kSlider { kHorizontalSliderObjectID, kHorizontalSimpleSliderStyle, false };
    // Shares its style with kSlider and kHorizontalDial but not its object ID, so the three are
    // not interchangeable.
    constexpr KControlKind kHorizontalFader { kVerticalSliderObjectID, kHorizontalSimpleSliderStyle, false };
    constexpr KControlKind kVerticalFader { kVerticalSliderObjectID, kVerticalSimpleSliderStyle, false };
    constexpr KControlKind kRoundDial { kDialObjectID, kDialStyle, false };
    constexpr KControlKind kHorizontalDial { kDialObjectID, kHorizontalSimpleSliderStyle, false };
    constexpr KControlKind kToggle { kToggleButtonObjectID, kToggleStyle, true };

    /** One control of a column: its kind, code, top and height. */
    struct KColumnCell
    {
        KControlKind kind;
        int code;
        // Measured from the top of the page, not from the column's header; it must be kept equal
        // to the top of the matching row label by hand.
        int top;
        int height;
    };

    /** One column of controls under a header: the block it binds, its left edge and width. */
    struct KColumn
    {
        // Type and index together pick the block. Two columns of the same type need different
        // indices, or they would drive the same parameters.
        int blockType;
        juce::uint8 blockIndex;
        int left;
        int width;
    };

    /** A row label of a group: its text, top and height. */
    struct KRowLabel
    {
        const char* text;
        int top;
        int height;
    };

    const auto addLabel = [this] (const juce::String& text, juce::Rectangle<int> bounds) { kaddPageLabel (text, bounds); };

    // Every control binds the panel's channel on the output side and records that address,
    // so that linked channels follow it (the band only on the equaliser's bands).
    const auto addControl = [this] (const KControlKind& kind, int blockType, juce::uint8 blockIndex, int code, juce::uint8 band,
                                    juce::Rectangle<int> bounds, bool readsBypass = false) {
        const KParameterAddress address { kOutputSide, blockType, blockIndex, code, KgetChannelIndex(), band };
        // readsBypass reaches toggles only; it has no effect on a slider or dial.
        if (kind.toggle)
            kaddPageToggle (address, bounds, readsBypass);
        else
            kaddPageDial (kind.objectID, address, bounds, kind.style);
    };

    const auto addRowLabels = [&] (int left, std::initializer_list<KRowLabel> rows) {
        for (const auto& row : rows)
            addLabel (row.text, { left, row.top, 60, row.height });
    };

    // Cells bind band 0 and leave readsBypass false, so a control that needs a band or that flag
    // has to call addControl directly, as the equaliser's controls do.
    const auto addColumn = [&] (const KColumn& column, std::initializer_list<KColumnCell> cells) {
        for (const auto& cell : cells)
            addControl (cell.kind, column.blockType, column.blockIndex, cell.code, 0,
                        { column.left, cell.top, column.width, cell.height });
    };

    juce::StringArray tabs;
    for (int i = 0; i < kNumChannelButtons; ++i)
        tabs.add ("Ch " + juce::String (i + 1));
    kaddChannelTabs (tabs);

    // Gain, delay and mute.
    addLabel ("Gain", { 10, 280, 60, 50 });
    addControl (kSlider, K_BLOCK_GAIN, 0, kLevelCode, 0, { 70, 280, 120, 50 });
    addLabel ("Delay", { 10, 330, 60, 50 });
    addControl (kHorizontalDial, K_BLOCK_DELAY, 0, kLevelCode, 0, { 70, 330, 120, 50 });
    addLabel ("Mute", { 10, 380, 60, 30 });
    addControl (kToggle, K_BLOCK_MUTE, 0, kLevelCode, 0, { 70, 380, 120, 30 });

    // Magic Settings: two high shelves, then two all-pass filters.
    addLabel ("Magic Settings", { 200, 280, 530, 20 });
    addRowLabels (200, { { "Level", 320, 50 }, { "Freq", 370, 50 }, { "BW(Oct)", 420, 50 }, { "Bypass", 470, 20 } });
    addLabel ("HighHelf-A", { 260, 300, 100, 20 });
    addLabel ("HighHelf-B", { 360, 300, 100, 20 });
    // Both columns use the same cells and differ only in block index and left edge, so a row
    // changed here changes for both shelves.
    for (const auto& column : { KColumn { K_BLOCK_HIGH_SHELF, 0, 260, 100 }, KColumn { K_BLOCK_HIGH_SHELF, 1, 360, 100 } })
        addColumn (column, { { kHorizontalFader, kLevelCode, 320, 50 },
                             { kHorizontalDial, kFrequencyCode, 370, 50 },
                             { kHorizontalDial, kBandwidthCode, 420, 50 },
                             { kToggle, kBlockBypassCode, 470, 20 } });

    addRowLabels (470, { { "Freq", 320, 50 }, { "BW(Oct)", 370, 50 }, { "Bypass", 420, 20 } });
    addLabel ("All Pass-A", { 530, 300, 100, 20 });
    addLabel ("All Pass-B", { 630, 300, 100, 20 });
    // With no level row, everything sits one step higher than on the shelves: frequency is at 320,
    // where a shelf has its level, and bypass at 420 instead of 470.
    for (const auto& column : { KColumn { K_BLOCK_ALLPASS, 0, 530, 100 }, KColumn { K_BLOCK_ALLPASS, 1, 630, 100 } })
        addColumn (column, { { kHorizontalDial, kAllPassFrequencyCode, 320, 50 },
                             { kHorizontalDial, kAllPassBandwidthCode, 370, 50 },
                             { kToggle, kAllPassBypassCode, 420, 20 } });

    // System Settings: the equaliser with its bypass, then four shelves.
    addLabel ("System Settings", { 10, 500, 660, 20 });
    // The one toggle on this page built with readsBypass set. It covers the whole equaliser, while
    // the toggles at 830 act per band.
    addControl (kToggle, K_BLOCK_EQ, 0, kBlockBypassCode, 0, { 10, 520, 60, 20 }, true);
    addRowLabels (10, { { "Band", 540, 20 }, { "Level", 560, 110 }, { "Freq", 670, 80 }, { "BW(Oct)", 750, 80 }, { "Bypass", 830, 20 } });
    addLabel ("PEQ", { 70, 520, 240, 20 });

    for (juce::uint8 band = 0; band < 4; ++band)
    {
        // Four bands of 60 fill the PEQ header exactly: band 3 starts at 250 and ends at 310,
        // which is 70 plus the header's width of 240.
        const int left = 70 + 60 * band;
        // The heading counts from 1, while the addresses below carry the band counted from 0.
        addLabel (juce::String (band + 1), { left, 540, 60, 20 });
        addControl (kVerticalFader, K_BLOCK_EQ, 0, kLevelCode, band, { left, 560, 60, 110 });
        addControl (kRoundDial, K_BLOCK_EQ, 0, kFrequencyCode, band, { left, 670, 60, 80 });
        addControl (kRoundDial, K_BLOCK_EQ, 0, kBandwidthCode, band, { left, 750, 60, 80 });
        addControl (kToggle, K_BLOCK_EQ, 0, kBandBypassCode, band, { left, 830, 60, 20 });
    }

    addRowLabels (370, { { "Level", 560, 110 }, { "Freq", 670, 80 }, { "BW(Oct)", 750, 80 }, { "Bypass", 830, 20 } });
    // The high shelves continue at indices 2 and 3 because Magic Settings already binds 0 and 1;
    // reusing those would tie both groups to the same parameters.
    const KColumn shelves[] = { { K_BLOCK_LOW_SHELF, 0, 430, 60 }, { K_BLOCK_LOW_SHELF, 1, 490, 60 },
                                { K_BLOCK_HIGH_SHELF, 2, 550, 60 }, { K_BLOCK_HIGH_SHELF, 3, 610, 60 } };
    // Matched to shelves by position, so both arrays must keep the same order and length.
    const char* const shelfHeaders[] = { "LowShelf-A", "LowShelf-B", "HighShelf-A", "HighShelf-B" };
    for (size_t i = 0; i < std::size (shelves); ++i)
        addLabel (shelfHeaders[i], { shelves[i].left, 520, 60, 40 });
    for (const auto& column : shelves)
        addColumn (column, { { kVerticalFader, kLevelCode, 560, 110 },
                             { kRoundDial, kFrequencyCode, 670, 80 },
                             { kRoundDial, kBandwidthCode, 750, 80 },
                             { kToggle, kBlockBypassCode, 830, 20 } });

    // The bottom of the left "Bypass" row plus a margin.
    ksetContentSize (830, 860);
}

// Also works without control data: the buttons and the heading are still added, outputs becomes 0,
// no rows follow, and the page is 260 high.
void KProcessorControlPanelT4::KbuildPresetSection()
{
    constexpr int kOutputSide = 1;
    const juce::var transparent ("TransparentBlack"), borderTransparent ("TransparentBlack"), white ("White");
    const bool nonControllable = true;

    kaddSingleButton (kImportSpeakerParametersSlot, { "Import Speaker Parameters", { 50, 50, 180, 30 } });
    kaddSingleButton (kImportPresetSlot, { "Import Preset", { 50, 90, 180, 30 } });
    kaddSingleButton (kSavePresetSlot, { "Save Preset", { 50, 130, 180, 30 } });

    KaddLabel ("Speaker parameter information: ", { 50, 190, 200, 20 }, transparent, borderTransparent, white);

    auto* data = KgetControlData();
    const int outputs = data != nullptr ? (int) data->KgetOutNum() : 0;
    // Null when there is no control data, no such block, or a block of another type. The rows then
    // show their channel numbers without names.
    auto* names = data != nullptr
                      ? dynamic_cast<KParameterCtlChName*> (data->KgetParameter (kOutputSide, K_BLOCK_SPEAKER_CH_NAME, 0))
                      : nullptr;

    for (int i = 0; i < outputs; ++i)
    {
        const int top = 230 + 30 * i;
        KaddLabel ("Ch " + juce::String (i + 1) + ":", { 70, top, 50, 20 }, transparent, borderTransparent, white);

        // The name the processor keeps for the channel, shown and never set from here.
        auto* entry = names != nullptr ? names->KgetDSPData ((juce::uint8) i, true) : nullptr;
        // The label is already in place and the row keeps its position, so a missing entry leaves
        // a blank beside its number instead of moving later names up.
        if (entry == nullptr)
            continue;
        // Ownership of the box passes to nameBoxes; the pointer kept here is only for setting up
        // its view.
        auto* box = nameBoxes.add (std::make_unique<KProcessorNameBox> (
            entry, KgetDeviceID(), juce::Rectangle<int> (130, top, 300, 20),
            KProcessorNameBox::KColours { transparent.toString(), borderTransparent.toString(), white.toString() }, nonControllable));
        if (auto* view = box->KgetView())
        {
            view->KgetLabel().setJustificationType (juce::Justification::centredLeft);
            view->setVisible (true);
            KgetContentComponent()->addAndMakeVisible (view, -1);
        }
    }

    // Each output takes a row of 30, with 30 more below: eight outputs give 230 + 240 + 30 = 500.
    ksetContentSize (600, 230 + 30 * outputs + 30);
}
