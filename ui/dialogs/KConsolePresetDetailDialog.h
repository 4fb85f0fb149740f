#pragma once

#include "model/modules/KModulePreset.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KBaseTableScreen.h"
#include "ui/widgets/KScrollWindow.h"

class KProjectContainer;

/** A table of every value that one project preset holds in the project's DSP devices: device,
    module, input channel, channel or band, parameter and value. The entries belong to the
    devices' presets and stay valid while those live. Message thread only. */
class KConsolePresetDetailScreen : public KBaseTableScreen
{
public:
    enum KColumn
    {
        kDeviceColumn = 1,
        kModuleColumn,
        kInputChannelColumn,
        kChannelColumn,
        kParameterColumn,
        kValueColumn
    };

    KConsolePresetDetailScreen();
    ~KConsolePresetDetailScreen() override;

    /** Lists the values that every DSP device of the project stores under the preset ID. */
    void KactivateScreen (KProjectContainer* project, juce::uint16 presetID);

    /** Shows the entries in place of the previous ones. */
    void KshowEntries (const KModulePreset::ValueList& newEntries);

    /** The text of a cell: device and module names only where they change, "N/A" for a
        missing channel. Empty for a row or column outside the table. */
    juce::String KgetCellText (int row, int columnID) const;

    juce::TableListBox& KgetTable() noexcept { return table; }

    int getNumRows() override { return entries.size(); }
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnID, int width, int height, bool selected) override;
    void resized() override;

private:
    KProjectContainer* project = nullptr;
    KModulePreset::ValueList entries;
    juce::TableListBox table;

    JUCE_DECLARE_NON_COPYABLE (KConsolePresetDetailScreen)
};

/** Hosts the detail table with an "Ok" button that ends it with 1. One instance for the life of
    the console. */
class KConsolePresetDetailDialog : public KBaseDialog,
                                   public juce::Component,
                                   public juce::Button::Listener
{
public:
    static constexpr int kReleaseRank = 20;
    static constexpr int kOkResult = 1;

    ~KConsolePresetDetailDialog() override;

    static KConsolePresetDetailDialog* KgetInstance();
    static void KreleaseInstance();

    KConsolePresetDetailScreen& KgetScreen() noexcept { return *screen; }
    KScrollWindow& KgetScrollWindow() noexcept { return *scrollWindow; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    KConsolePresetDetailDialog();

    std::unique_ptr<KConsolePresetDetailScreen> screen;
    std::unique_ptr<KScrollWindow> scrollWindow;
    juce::TextButton okButton;

    friend struct std::default_delete<KConsolePresetDetailDialog>;
    JUCE_DECLARE_NON_COPYABLE (KConsolePresetDetailDialog)
};
