#pragma once

#include "ui/widgets/KTitleBar.h"

/** The title bar of the Lua driver editor panel: close and save buttons, the button that
    starts and stops the driver testing mode and a label naming the mode, on a rounded panel
    that turns pink while testing. A press on the bar's background does nothing. Message
    thread. */
class KLuaEditorTitleBar : public KTitleBar
{
public:
    static constexpr juce::uint32 kTestingButtonColour = 0xffadd8e6;
    static constexpr juce::uint32 kDesignButtonColour = 0xffff0000;
    static constexpr juce::uint32 kTestingPanelColour = 0xffffc0cb;

    /** Starts in the design look; the mode button is there only when the console found a
        network interface at start-up. */
    KLuaEditorTitleBar();
    ~KLuaEditorTitleBar() override = default;

    /** Switches the look between driver testing and design mode. */
    void KsetTestingMode (bool isTesting);
    bool KisTesting() const noexcept { return testing; }

    /** Only save (1) is shown and hidden here; both lay the bar out again, whatever the ID. */
    void KshowButton (int buttonID) override;
    void KhideButton (int buttonID) override;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    int layoutShare() const noexcept { return (int) (getWidth() * 0.18); }

    std::unique_ptr<juce::ImageButton> closeButton;
    std::unique_ptr<juce::ImageButton> saveButton;
    juce::TextButton modeButton;
    juce::Label modeLabel;
    bool testing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLuaEditorTitleBar)
};
