/*
 * Shows eight resource figures of a DSP processor in read-only labels, or a single line of text
 * for any other kind of device. Binding tells the two apart by a cast, keeps the answer in the
 * flag processor, sends one read command when the device is online and fills the labels from the
 * device's ID record. Later status notifications fill them again from the same record. The flag
 * also steers paint and resized, so binding lays out and repaints after setting it.
 */
#include "ui/setup/KDeviceSetupResourceScreen.h"

#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "ui/setup/KSetupScreenLook.h"

namespace
{
    constexpr juce::uint32 kNoInformationColour = 0xFFA0522D;
    constexpr int kNoInformationRow = 807;
    constexpr int kValueColumn = 245;
    constexpr int kLabelWidth = 100;
    constexpr int kLabelHeight = 18;

    /** Where each figure sits in the record's resource block (DMDA 1 and 2, PMDA 1 and 2,
        external memory 1 and 2, temperature, DSP write errors). */
    constexpr int kRecordIndexOfFigure[KDeviceSetupResourceScreen::kNumFigures] = { 2, 3, 0, 1, 4, 5, 6, 7 };

    // Left edge of the Core 2 column: halfway between kValueColumn and the right edge. For a width
    // of 645 it is 245 + 400 / 2 = 445.
    int secondColumnOf (int width)
    {
        return kValueColumn + (width - kValueColumn) / 2;
    }
}

KDeviceSetupResourceScreen::KDeviceSetupResourceScreen()
{
    for (auto& label : labels)
    {
        label = std::make_unique<juce::Label> (juce::String(), "0");
        label->setColour (juce::Label::backgroundColourId, juce::Colour (KSetupScreenLook::kFieldLocked));
        addAndMakeVisible (*label);
    }
}

KDeviceSetupResourceScreen::~KDeviceSetupResourceScreen() = default;

void KDeviceSetupResourceScreen::KsetPhysicalDevice (KPhysicalDevice* device)
{
    // The base goes first because KisDeviceOnline and KrefreshFromDevice below work on the device
    // it stores.
    KDeviceSetupScreen::KsetPhysicalDevice (device);
    // The flag follows the device's class, not its online state: an offline processor still gets
    // its labels, just no read command.
    processor = dynamic_cast<KPembraDSPPhysicalDevice*> (device) != nullptr;

    if (processor)
    {
        if (auto* proxy = dynamic_cast<KPembraDSPDeviceProxy*> (device->KgetProxy()); proxy != nullptr && KisDeviceOnline())
            proxy->KprocessRemoteCommand (0, KPembraDSPDeviceProxy::kReadResourceCommand, {});

        for (auto& label : labels)
            label->setVisible (true);
        KrefreshFromDevice();
    }
    else
    {
        for (auto& label : labels)
            label->setVisible (false);
    }

    // setSize calls resized only when the size really changes. The explicit call places the labels
    // when a processor follows another device at the same size, since resized had returned early
    // until then.
    setSize (getWidth(), kHeight);
    resized();
    repaint();
}

void KDeviceSetupResourceScreen::KdeviceStatusValueChanged (KPhysicalDevice*)
{
    if (processor)
        KrefreshFromDevice();
    repaint();
}

void KDeviceSetupResourceScreen::buttonClicked (juce::Button*)
{
    repaint();
}

void KDeviceSetupResourceScreen::KrefreshFromDevice()
{
    auto* device = dynamic_cast<KPembraDSPPhysicalDevice*> (KgetPhysicalDevice());
    if (device == nullptr)
        return;

    // Starts as all zeros, so a missing proxy or record shows "0" in the labels and "0C" for the
    // temperature.
    KPembraDeviceID::KResourceUsage usage {};
    if (dynamic_cast<KPembraDSPDeviceProxy*> (device->KgetProxy()) != nullptr)
        if (auto* record = dynamic_cast<KPembraDeviceID*> (device->KgetDeviceIDRecord()))
            usage = record->KgetResourceUsage();

    // The label order differs from the record order: kProgramMemoryCore1 is figure 0 but reads
    // slot 2, and kDataMemoryCore1 is figure 2 but reads slot 0.
    for (int figure = 0; figure < kNumFigures; ++figure)
    {
        // The device sends signed figures; a temperature below zero keeps its sign.
        const auto value = (juce::int32) usage[(size_t) kRecordIndexOfFigure[figure]];
        auto text = juce::String (value);
        if (figure == kTemperature)
            text << "C";
        labels[(size_t) figure]->setText (text, juce::dontSendNotification);
    }
}

void KDeviceSetupResourceScreen::paint (juce::Graphics& g)
{
    using namespace KSetupScreenLook;
    KfillBackground (g, *this);
    const auto w = getWidth();

    if (! processor)
    {
        g.setColour (juce::Colour (kNoInformationColour));
        g.setFont (KscaledHeight (kCaptionFontHeight));
        g.drawText (KUtility::KgetLocalizedText (kNoInformationRow), 55, 22, 400, 15, juce::Justification::centredLeft, true);
        return;
    }

    KdrawSectionFrame (g, { 50, 10, w - 100, 55 });
    KdrawSectionFrame (g, { 50, 75, w - 100, 55 });
    KdrawSectionFrame (g, { 50, 140, w - 100, 130 });
    KdrawSectionTitle (g, KUtility::KgetLocalizedText (802), { 55, 10, 400, 15 });
    KdrawSectionTitle (g, KUtility::KgetLocalizedText (803), { 55, 75, 400, 15 });
    KdrawSectionTitle (g, KUtility::KgetLocalizedText (102), { 55, 140, 400, 15 });

    // Computed by the same function as in resized, so the "Core 2" caption stays above its labels
    // at every width.
    const auto x2 = secondColumnOf (w);
    KdrawCaption (g, KUtility::KgetLocalizedText (797), { 75, 30, 120, 20 });
    KdrawCaption (g, KUtility::KgetLocalizedText (801), { 75, 95, 120, 20 });
    KdrawCaption (g, "Core 1", { kValueColumn, 160, 120, 20 });
    KdrawCaption (g, "Core 2", { x2, 160, 120, 20 });
    KdrawCaption (g, KUtility::KgetLocalizedText (798), { 75, 185, 120, 20 });
    KdrawCaption (g, KUtility::KgetLocalizedText (799), { 75, 210, 120, 20 });
    KdrawCaption (g, KUtility::KgetLocalizedText (800), { 75, 235, 120, 20 });
}

void KDeviceSetupResourceScreen::resized()
{
    if (! processor)
        return;

    const auto x2 = secondColumnOf (getWidth());
    const auto place = [this] (int figure, int x, int y) { labels[(size_t) figure]->setBounds (x, y, kLabelWidth, kLabelHeight); };
    // The y values repeat those of the captions in paint (30, 95, 185, 210, 235); a row moved here
    // has to move there too.
    place (kTemperature, kValueColumn, 30);
    place (kDSPErrorCount, kValueColumn, 95);
    place (kDataMemoryCore1, kValueColumn, 185);
    place (kDataMemoryCore2, x2, 185);
    place (kProgramMemoryCore1, kValueColumn, 210);
    place (kProgramMemoryCore2, x2, 210);
    place (kExternalMemoryCore1, kValueColumn, 235);
    place (kExternalMemoryCore2, x2, 235);
}
