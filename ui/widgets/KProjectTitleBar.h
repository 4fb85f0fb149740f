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

    /** The rows the bar takes at that width: one while a single row gives the mode's label,
        the project's name and the preset selector the room their texts need; otherwise its
        items stack in rows of the standard height: the project's name with the bar's buttons,
        then the mode with its button and the mute button, and the preset selector beside
        them or in a third row. The texts of both modes count, so going online moves nothing. */
    int KgetRowsForWidth (int width) const;

    /** The standard row height times the rows the width needs. */
    int KgetHeightForWidth (int width, int styleHeight) const override;

    /** Where the zoom legend stands under the slider (drawn online only); empty where the
        slider has no place. */
    juce::Rectangle<int> KgetZoomLegendArea() const noexcept { return zoomLegendArea; }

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
    /** The share of a width that the single row's layout measures by (v). */
    static int layoutShareOf (int width) noexcept { return (int) (width * 0.18); }
    int layoutShare() const noexcept { return layoutShareOf (getWidth()); }
    bool isShownChild (const juce::Component* c) const;

    /** The widths the mode's label and the preset selector need for their texts (the
        selector's choice too when asked). */
    int klabelNeed() const;
    int kselectorNeed (bool withChoice) const;
    /** The width of the "Project: " caption in that room: whole, or none. */
    int kcaptionWidthFor (int room) const;
    /** The width of the preset caption in that room: the room when the caption reads whole
        there, else none. */
    int kpresetCaptionWidthFor (int room) const;
    bool kfitsOneRow (int width) const;

    /** Places close, save and the tile buttons from the right end; answers where they begin. */
    int klayoutRightButtons();
    void klayoutOneRow();
    void klayoutStacked();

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
    juce::Rectangle<int> projectCaptionArea, projectNameArea, presetCaptionArea, zoomLegendArea;
    // The rounded panels behind the texts: one across the single row, or one behind each row
    // of a stacked bar (the mode's label keeps the bar's background beside its row's panel).
    juce::Rectangle<int> projectPanelArea, controlPanelArea, presetPanelArea;
    int rows = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProjectTitleBar)
};
