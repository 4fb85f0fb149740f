/*
 * Builds both overview pages with one routine. The input and output builders only fill a
 * KOverviewLayout and hand it to kbuildOverviewPage, which repeats the same column for each
 * channel. Level, meter, mute and delay are bound through parameter addresses, whereas the link
 * toggles are found again by their position in their button list, so the order in which they are
 * added matters. Their initial state is read from the device link table.
 */
#include "ui/processorpanel/KProcessorControlPanelT4.h"

#include "dsp/KControlDSPData.h"
#include "dsp/KParameterBase.h"
#include "foundation/KDeviceLinkTable.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlDialComponent.h"
#include "pages/KControlMeterComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "pages/KDrawingShapeComponents.h"

// The input and output overviews: one column per channel of the side, with its level, meter,
// mute, delay, the buttons that ask for its own pages and the four toggles of its link group.

namespace t4OverviewPage
{
    // The frame is 90 wide, which leaves 10 between neighbouring channels.
    constexpr int kColumnPitch = 100;
    // Also the stride used to find a channel's toggles in the kLinkButtons list, so it must equal
    // the number added per channel.
    constexpr int kLinkGroups = 4;
    // The routing pages take their meters from meter block 0; the columns here read block 1.
    constexpr int kMeterBlockIndex = 1;
}

/** What tells the input overview from the output overview. */
struct KProcessorControlPanelT4::KOverviewLayout
{
    int side = 0;
    int channels = 0;
    bool lettered = false; ///< "Ch A" to "Ch D", else "Ch 1" onward
    juce::uint8 muteIndex = 0;
    // Counted from the frame's top at 50, unlike the link tops below, which are page coordinates.
    // On the input page the frame therefore ends at 590, although frameHeight and linkCaptionTop
    // are both 540.
    int frameHeight = 0;
    bool compressorButtons = false;
    int linkCaptionTop = 0;
    int linkButtonTop = 0;
    juce::Colour linkOn;
    int contentHeight = 0;
};

void KProcessorControlPanelT4::KbuildInputOverviewPage()
{
    KOverviewLayout layout;
    layout.side = 0;
    layout.channels = 4;
    layout.lettered = true;
    // The same mute block that KbuildInputChannelPage binds, so both pages control the same
    // parameter.
    layout.muteIndex = 1;
    layout.frameHeight = 540;
    layout.compressorButtons = true;
    layout.linkCaptionTop = 540;
    layout.linkButtonTop = 560;
    layout.linkOn = juce::Colour (0xFF32CD32); // limegreen
    layout.contentHeight = 610;
    kbuildOverviewPage (layout);
}

void KProcessorControlPanelT4::KbuildOutputOverviewPage()
{
    // lettered and compressorButtons keep their default of false: channels are numbered and there
    // is no compressor button.
    KOverviewLayout layout;
    layout.side = 1;
    layout.channels = 8;
    layout.muteIndex = 0;
    layout.frameHeight = 500;
    // The link caption takes the place at 500 that the compressor button has on the input page, so
    // everything from there down sits 40 higher.
    layout.linkCaptionTop = 500;
    layout.linkButtonTop = 520;
    layout.linkOn = juce::Colour (0xFFFFA07A); // lightsalmon
    layout.contentHeight = 570;
    kbuildOverviewPage (layout);
}

void KProcessorControlPanelT4::kbuildOverviewPage (const KOverviewLayout& layout)
{
    using namespace t4OverviewPage;
    // Without control data nothing is added, not even frames or captions, and the content size is
    // left as it was.
    if (KgetControlData() == nullptr)
        return;

    const juce::var transparent ("TransparentBlack"), white ("White");
    const auto deviceLinks = KDeviceLinkTable::KgetInstance();
    const juce::Colour pageButton (0xFF1E90FF);   // dodgerblue
    const juce::Colour linkButton (0xFF778899);   // lightslategrey

    for (int c = 0; c < layout.channels; ++c)
    {
        // An offset rather than the column's left edge: items add at least 30 to it, so the frame
        // of channel 2 runs from 230 to 320.
        const int x0 = kColumnPitch * c;
        const auto channel = (juce::uint8) c;
        const juce::String name = "Ch " + (layout.lettered ? juce::String::charToString ((juce::juce_wchar) ('A' + c))
                                                           : juce::String (c + 1));

        // Added ahead of the items it encloses, since JUCE paints later siblings over earlier
        // ones.
        kaddDrawingItem<KDrawingRectangleComponent> (kRectangleObjectID, { x0 + 30, 50, 90, layout.frameHeight },
                                                     { { 71, 3 }, { kBorderColourProperty, "OliveDrab" } });
        KaddLabel (name, { x0 + 30, 50, 90, 30 }, transparent, transparent, white);

        KControlRecipe level;
        level.objectID = kVerticalSliderObjectID;
        level.address = { layout.side, K_BLOCK_GAIN, 0, 0, channel, 0 };
        level.bounds = { x0 + 30, 80, 60, 230 };
        level.properties = { { kComponentColourProperty, transparent }, { kBorderColourProperty, transparent },
                             { kTextColourProperty, white } };
        kaddFactoryControl<KControlDialComponent> (level);

        KControlRecipe meter;
        meter.objectID = kVerticalPeakMeterObjectID;
        meter.address = { layout.side, K_BLOCK_METER, (juce::uint8) kMeterBlockIndex, 0, channel, 0 };
        meter.bounds = { x0 + 80, 130, 40, 180 };
        meter.properties = { { kComponentColourProperty, transparent }, { kBorderColourProperty, transparent },
                             { kTextColourProperty, white }, { kFontSizeProperty, 12 }, { 75, 24 }, { 95, false } };
        meter.followsPage = true;
        kaddFactoryControl<KControlMeterComponent> (meter);

        KControlRecipe mute;
        mute.objectID = kToggleButtonObjectID;
        mute.address = { layout.side, K_BLOCK_MUTE, layout.muteIndex, 0, channel, 0 };
        mute.bounds = { x0 + 40, 320, 70, 30 };
        mute.style = kToggleStyle;
        mute.properties = { { kButtonOffColourProperty, "Grey" }, { kComponentColourProperty, "Red" },
                            { kBorderColourProperty, "OliveDrab" }, { kButtonOnTextProperty, "Mute" },
                            { kButtonTextProperty, "Mute" } };
        kaddFactoryControl<KControlButtonComponent> (mute);

        KControlRecipe delay;
        delay.objectID = kDialObjectID;
        delay.address = { layout.side, K_BLOCK_DELAY, 0, 0, channel, 0 };
        delay.bounds = { x0 + 40, 360, 70, 90 };
        delay.style = kDialStyle;
        delay.properties = { { kComponentColourProperty, transparent }, { kBorderColourProperty, "Grey" },
                             { kTextColourProperty, white } };
        kaddFactoryControl<KControlDialComponent> (delay);

        KButtonRecipe filter { "Filter", { x0 + 40, 460, 70, 30 } };
        filter.button = pageButton;
        kaddListButton (kFilterButtons, filter);
        if (layout.compressorButtons)
        {
            KButtonRecipe compressor { "Compressor", { x0 + 40, 500, 70, 30 } };
            compressor.button = pageButton;
            kaddListButton (kCompressorButtons, compressor);
        }

        KaddLabel ("Link", { x0 + 40, layout.linkCaptionTop, 70, 20 }, transparent, transparent, white);

        // The four toggles of a channel are one radio group; only the click handler flips them,
        // so that every flip also writes the link table.
        for (int g = 0; g < kLinkGroups; ++g)
        {
            // Four toggles of 20 run from x0 + 35 to x0 + 115, which just fits inside the frame's
            // x0 + 30 to x0 + 120.
            KButtonRecipe link { juce::String (g + 1), { x0 + 35 + 20 * g, layout.linkButtonTop, 20, 20 } };
            link.button = linkButton;
            link.buttonOn = layout.linkOn;
            // JUCE takes radio group 0 to mean no group, hence c + 1. A separate number per
            // channel keeps one channel's choice from clearing another's.
            link.radioGroup = c + 1;
            link.clickingTogglesState = false;
            kaddListButton (kLinkButtons, link);
        }

        // Show the channel's group as the table holds it, without a click: building the page
        // writes nothing back.
        const auto group = (juce::uint32) deviceLinks->KfindLink (KgetDeviceID(), layout.side, channel);
        // Channel 2 with group 1 is entry 4 * 2 + 1 = 9. This holds only if the list was empty
        // when the page build began and this channel's four toggles are already in it.
        const auto& links = KgetButtonList (kLinkButtons);
        // A group of 4 or more lights no toggle. The unsigned cast sends negative results the same
        // way, -1 becoming 4294967295.
        if (group < (juce::uint32) kLinkGroups)
            if (auto* on = links[kLinkGroups * c + (int) group])
                on->setToggleState (true, juce::dontSendNotification);
    }

    // The extra 50 gives equal margins: with four channels the last frame ends at 420 and the page
    // at 450, matching the 30 left of the first frame.
    ksetContentSize (kColumnPitch * layout.channels + 50, layout.contentHeight);
}
