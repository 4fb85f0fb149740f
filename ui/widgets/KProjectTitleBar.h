#pragma once

#include "ui/widgets/KTitleBar.h"

/** The title bar of the project editor panel: the project's name on a rounded panel, the
    close, save, mute and tile buttons, the button that takes the project online or back to
    design mode with a label naming the mode, and the selector of the active project preset.
    A press on the bar's background does nothing: this panel is neither activated nor moved
    by its bar. Everything is reported through KTitleBarListener. Message thread. */
class KProjectTitleBar : public KTitleBar,
                         public juce::ComboBox::Listener
{
public:
    /** Number of project presets the selector lists. */
    static constexpr int kNumPresets = 200;

    /** Item ID of the selector's first entry ("Select Preset" or "No Preset Defined"). */
    static constexpr int kHeaderItemID = 201;

    /** The current preset while no preset is active on the devices. */
    static constexpr juce::uint16 kNoCurrentPreset = 1000;

    /** The current preset of the header entry. */
    static constexpr juce::uint16 kHeaderPreset = 200;

    static constexpr juce::uint32 kOnlineButtonColour = 0xffadd8e6;
    static constexpr juce::uint32 kDesignButtonColour = 0xffff0000;
    static constexpr juce::uint32 kOnlinePanelColour = 0xffffc0cb;

    /** The mode button is there only when the console found a network interface at
        start-up. */
    KProjectTitleBar();
    ~KProjectTitleBar() override;

    /** Refills the preset selector from the names of the presets 0 ... 199 (missing entries
        count as empty) and selects the current one; the selection is not reported. */
    void KsetPresetList (const juce::StringArray& presetNames, juce::uint16 currentPreset);

    /** Selects the item and reports the choice later on the message thread, as a choice of
        the user would be; an item already shown is no new choice. */
    void KselectPresetItem (int itemID);

    /** Switches the look between online control and design mode. */
    void KsetOnlineMode (bool isOnline);

    bool KisOnline() const noexcept { return online; }
    juce::uint16 KgetCurrentPreset() const noexcept { return currentPreset; }

    /** The caption drawn left of the selector. */
    const juce::String& KgetPresetCaption() const;

    /** Where the "Project: " caption, the project's name and the preset caption are drawn.
        Where the bar is too narrow for every item at its place, the project field gives way
        first, so that no item of the bar covers another. */
    juce::Rectangle<int> KgetProjectCaptionArea() const noexcept { return projectCaptionArea; }
    juce::Rectangle<int> KgetProjectNameArea() const noexcept { return projectNameArea; }
    juce::Rectangle<int> KgetPresetCaptionArea() const noexcept { return presetCaptionArea; }

    /** Show and hide handle save (1), tile and tile resume (4, 5), mute and unmute (6, 7);
        both lay the bar out again, whatever the ID. */
    void KshowButton (int buttonID) override;
    void KhideButton (int buttonID) override;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;

private:
    /** The member image button reporting the ID, or null. */
    juce::ImageButton* memberButton (int buttonID) const;
    int memberButtonID (const juce::Button* button) const;
    int layoutShare() const noexcept { return (int) (getWidth() * 0.18); }
    bool isShownChild (const juce::Component* c) const;

    /** Moves the mode button, the mute button and the preset selector left, and narrows them
        and the mode label, only as far as needed for none to cover the next. */
    void kfitCentreRow();

    /** The areas of the captions and the title from the placed items. */
    void klayoutTexts();

    std::unique_ptr<juce::ImageButton> closeButton;
    std::unique_ptr<juce::ImageButton> saveButton;
    std::unique_ptr<juce::ImageButton> muteButton;
    std::unique_ptr<juce::ImageButton> unmuteButton;
    std::unique_ptr<juce::ImageButton> tileButton;
    std::unique_ptr<juce::ImageButton> tileResumeButton;
    juce::TextButton modeButton;
    juce::Label modeLabel;
    juce::ComboBox presetSelector;
    bool online = false;
    juce::uint16 currentPreset = kNoCurrentPreset;
    juce::Rectangle<int> projectCaptionArea, projectNameArea, presetCaptionArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProjectTitleBar)
};
