#pragma once

#include "ui/dialogs/KBaseDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The choice screen the console may show once during its start-up: a new design project, an
    existing one, the network view, the Dante view, or exit, with a check box that stops the
    screen from appearing at later starts. Only the check box is recorded here (in the
    settings, on a text button's click); the console acts on the result code. Made once by
    KgetInstance and released with the other cached dialogs. Message thread. */
class KConsoleStartUpDialog : public KBaseDialog, public juce::Component, public juce::Button::Listener
{
public:
    /** The result codes the dialog ends with; the window's close button ends it with 0. */
    enum KStartUpChoice : int
    {
        kChoiceExit = -1,
        kChoiceNewProject = 1,
        kChoiceOpenProject = 2,
        kChoiceNetworkView = 3,
        kChoiceDanteView = 4
    };

    static constexpr int kReleaseRank = 30;
    static constexpr int kDialogWidth = 650;
    static constexpr int kDialogHeight = 430;

    /** The largest size the header picture is drawn at, and where. */
    static constexpr int kPictureMaxWidth = 150;
    static constexpr int kPictureMaxHeight = 50;

    ~KConsoleStartUpDialog() override;

    static KConsoleStartUpDialog* KgetInstance();
    static void KreleaseInstance();

    /** A compiled-in image named pictureName becomes the header picture (an empty name clears
        it; a name of no image leaves it as it was), then the title label shows the title. */
    void KsetHeader (const juce::String& pictureName, const juce::String& title);

    /** The size the picture is drawn at: fitted into 150 by 50 with its aspect kept (integer
        arithmetic), or unchanged when it fits. */
    static juce::Rectangle<int> KgetPictureBounds (int width, int height);

    const juce::Image& KgetPicture() const noexcept { return picture; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::Label& KgetTitleLabel() noexcept { return titleLabel; }
    juce::Label& KgetDescriptionLabel (int index) noexcept { return *descriptionLabels[(size_t) index]; }
    juce::Label& KgetCheckBoxLabel() noexcept { return checkBoxLabel; }
    juce::TextButton& KgetNewButton() noexcept { return newButton; }
    juce::TextButton& KgetOpenButton() noexcept { return openButton; }
    juce::TextButton& KgetNetworkButton() noexcept { return networkButton; }
    juce::TextButton& KgetDanteButton() noexcept { return danteButton; }
    juce::TextButton& KgetExitButton() noexcept { return exitButton; }
    juce::ToggleButton& KgetDoNotShowToggle() noexcept { return doNotShowToggle; }

private:
    KConsoleStartUpDialog();

    juce::Image picture;
    int pictureWidth = 0;
    int pictureHeight = 0;

    juce::Label titleLabel;
    std::array<std::unique_ptr<juce::Label>, 4> descriptionLabels;
    juce::Label checkBoxLabel;
    juce::TextButton newButton;
    juce::TextButton openButton;
    juce::TextButton networkButton;
    juce::TextButton danteButton;
    juce::ToggleButton doNotShowToggle;
    juce::TextButton exitButton;

    JUCE_DECLARE_NON_COPYABLE (KConsoleStartUpDialog)
};
