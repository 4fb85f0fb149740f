/*
 * Lists, in a read-only table, what the project's DSP devices store under one preset ID. The
 * caller fetches the cached dialog, activates its screen with a project and an ID, and then
 * launches the dialog. Activation gathers the entries from the devices and hands them to the
 * table, which asks for cell texts as it paints. The entries are pointers into the devices'
 * presets, so they must be gathered anew once those presets change.
 */
#include "ui/dialogs/KConsolePresetDetailDialog.h"

#include "devices/KBaseDevice.h"
#include "devices/KDSPBaseDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "project/KProjectContainer.h"

#include <memory>

namespace
{
    std::unique_ptr<KConsolePresetDetailDialog>& cachedPresetDetailDialog()
    {
        static std::unique_ptr<KConsolePresetDetailDialog> instance;
        return instance;
    }

    // Channels are counted from 0, so 254 shows as "255", while 255 and above show the text for a
    // missing channel.
    constexpr int kNoInputChannel = 255;
}

KConsolePresetDetailScreen::KConsolePresetDetailScreen()
{
    struct Column { int id, textRow, width; };
    auto& header = table.getHeader();
    // The widths add up to 700, which fits the 720 pixels left between the margins at the initial
    // width of 740. Each column can shrink to 40 and has no upper limit (-1).
    for (const auto& c : { Column { kDeviceColumn, 546, 180 }, Column { kModuleColumn, 547, 180 },
                           Column { kInputChannelColumn, 548, 60 }, Column { kChannelColumn, 549, 60 },
                           Column { kParameterColumn, 550, 100 }, Column { kValueColumn, 563, 120 } })
        header.addColumn (KUtility::KgetLocalizedText (c.textRow), c.id, c.width, 40, -1);

    table.setModel (this);
    table.setOutlineThickness (1);
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff808080));
    addAndMakeVisible (table);
    setSize (740, 530);
}

KConsolePresetDetailScreen::~KConsolePresetDetailScreen()
{
    // The table outlives this body, so it must let go of the model before the screen is taken
    // apart.
    table.setModel (nullptr);
}

void KConsolePresetDetailScreen::KactivateScreen (KProjectContainer* newProject, juce::uint16 presetID)
{
    project = newProject;
    // Starting from an empty list drops the entries of the previous activation; a null project
    // therefore shows an empty table.
    KModulePreset::ValueList collected;
    if (project != nullptr)
    {
        for (int i = 0; i < project->KgetNumChildren(); ++i)
        {
            auto* device = dynamic_cast<KBaseDevice*> (project->KgetChild (i));
            if (device == nullptr || ! device->KisDSPDevice())
                continue;
            if (auto* dsp = dynamic_cast<KDSPBaseDevice*> (device))
                dsp->KcollectPresetValues (presetID, collected);
        }
    }
    KshowEntries (collected);
}

void KConsolePresetDetailScreen::KshowEntries (const KModulePreset::ValueList& newEntries)
{
    entries = newEntries;
    table.updateContent();
    // The row count may be unchanged while the texts differ, so updating the content alone would
    // not be enough.
    table.repaint();
}

juce::String KConsolePresetDetailScreen::KgetCellText (int row, int columnID) const
{
    if (! juce::isPositiveAndBelow (row, entries.size()) || entries.getUnchecked (row) == nullptr)
        return {};

    const auto& entry = *entries.getUnchecked (row);
    const auto* previous = row > 0 ? entries.getUnchecked (row - 1) : nullptr;
    // Names are blanked by comparing with the row above. For the rows A/X, A/X, B/X the second
    // shows neither name, while the third shows both, since a module name is repeated when the
    // device changes.
    const bool sameDevice = previous != nullptr && previous->deviceName == entry.deviceName;
    switch (columnID)
    {
        case kDeviceColumn: return sameDevice ? juce::String() : entry.deviceName;
        case kModuleColumn: return sameDevice && previous->moduleName == entry.moduleName ? juce::String() : entry.moduleName;
        case kInputChannelColumn: return entry.channel >= kNoInputChannel ? KUtility::KgetLocalizedText (551) : juce::String (entry.channel + 1);
        case kChannelColumn: return entry.aux < 0 ? KUtility::KgetLocalizedText (551) : juce::String (entry.aux + 1);
        case kParameterColumn: return entry.parameterName;
        case kValueColumn: return entry.displayText;
        default: return {};
    }
}

void KConsolePresetDetailScreen::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (0xffadd8e6));
    else if (row % 2 == 1)
        g.fillAll (juce::Colour (0xffeeeeee));
}

void KConsolePresetDetailScreen::paintCell (juce::Graphics& g, int row, int columnID, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (row, entries.size()))
    {
        KUtility::KwriteLog (1, "KConsolePresetDetailScreen::paintCell: Invalid row number");
        return;
    }
    if (columnID < kDeviceColumn || columnID > kValueColumn)
    {
        KUtility::KwriteLog (1, "KConsolePresetDetailScreen::paintCell: Invalid Column ID");
        return;
    }

    g.setColour (juce::Colours::black);
    g.drawFittedText (KgetCellText (row, columnID), 2, 0, width - 4, height, juce::Justification::centredLeft, 1);
    g.setColour (juce::Colour (0xff808080));
    g.fillRect (0, height - 1, width, 1);
    g.fillRect (width - 1, 0, 1, height);
}

void KConsolePresetDetailScreen::resized()
{
    table.setBounds (getLocalBounds().reduced (10));
}

KConsolePresetDetailDialog::KConsolePresetDetailDialog()
    : screen (std::make_unique<KConsolePresetDetailScreen>()),
      scrollWindow (std::make_unique<KScrollWindow>())
{
    // False leaves ownership with the screen member, so the window must not delete it.
    scrollWindow->setViewedComponent (screen.get(), false);
    addAndMakeVisible (*scrollWindow);
    okButton.setButtonText (KUtility::KgetLocalizedText (79));
    okButton.addListener (this);
    addAndMakeVisible (okButton);
    setSize (760, 580);
}

KConsolePresetDetailDialog::~KConsolePresetDetailDialog()
{
    okButton.removeListener (this);
    // The window drops its pointer to the screen before the screen is deleted.
    scrollWindow->setViewedComponent (nullptr, false);
    screen.reset();
    scrollWindow.reset();
}

KConsolePresetDetailDialog* KConsolePresetDetailDialog::KgetInstance()
{
    auto& instance = cachedPresetDetailDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsolePresetDetailDialog());
        // Registered once for each instance made; after a release the next call builds a new
        // dialog and registers again.
        KregisterCachedDialogRelease (kReleaseRank, &KConsolePresetDetailDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsolePresetDetailDialog::KreleaseInstance()
{
    cachedPresetDetailDialog().reset();
}

void KConsolePresetDetailDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    scrollWindow->setBounds (0, 0, w - 4, h - 54);
    // The screen follows the dialog's width but never goes below 680: at 760 it is 736 wide, and
    // at 704 both branches meet at 680. Its height stays as it was.
    screen->setSize (w >= 704 ? w - 24 : 680, screen->getHeight());
    okButton.setBounds ((w - 70) / 2, h - 39, 70, 30);
}

void KConsolePresetDetailDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

void KConsolePresetDetailDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        KcloseWithResult (kOkResult);
}
