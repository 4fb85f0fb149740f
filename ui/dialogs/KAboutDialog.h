#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KWorkAreaWindow.h"

#include <memory>

class KScrollWindow;

/** The edition's logo above two centred text lines, centred vertically when the window is
    taller than the content. One screen at a time, made by the About dialog. Message thread. */
class KAboutScreen : public KWorkAreaWindow
{
public:
    KAboutScreen();
    ~KAboutScreen() override;

    /** On the current screen: the logo becomes the named resource's image (kept as it was
        when no resource has the name, none for an empty name) and the lines are set. */
    static void KactivateScreen (const juce::String& logoName, const juce::String& firstLine, const juce::String& secondLine);

    /** On the current screen: the width, then the height for it; bounds (0, 0, width, height). */
    static void KsetWidth (int width);

    static KAboutScreen* KgetCurrentScreen() noexcept;

    /** Height and vertical offset from the logo and the height available: the parent's, or
        the monitor's that holds the screen. */
    void KupdateHeight();

    int KgetVerticalOffset() const noexcept { return offset; }
    bool KhasLogo() const noexcept { return logo.isValid() && logoWidth > 0 && logoHeight > 0; }

    /** Where the logo is drawn; empty without one. */
    juce::Rectangle<int> KgetLogoArea() const;

    juce::Label& KgetFirstLine() noexcept { return firstLine; }
    juce::Label& KgetSecondLine() noexcept { return secondLine; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    int KgetContentWidth() const noexcept;
    int KgetScaledLogoHeight() const noexcept;

    int width = 250;
    int height = 300;
    int offset = 0;
    juce::Image logo;
    int logoWidth = 0;
    int logoHeight = 0;
    juce::Label firstLine;
    juce::Label secondLine;

    JUCE_DECLARE_NON_COPYABLE (KAboutScreen)
};

/** "About": the about screen in a scroll window above an Ok button (result 0). Made once,
    released at shutdown. Message thread. */
class KAboutDialog : public KBaseDialog,
                     public juce::Component,
                     public juce::Button::Listener
{
public:
    static constexpr int kReleaseRank = 19;
    static constexpr int kCallbackID = 0;

    ~KAboutDialog() override;
    static KAboutDialog* KgetInstance();
    static void KreleaseInstance();

    /** Activates the about screen, when there is one. */
    static void KactivateDialog (const juce::String& logoName, const juce::String& firstLine, const juce::String& secondLine);

    KScrollWindow& KgetScrollWindow() noexcept { return *scrollWindow; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }

    void buttonClicked (juce::Button* button) override;
    void resized() override;

private:
    KAboutDialog();

    juce::TextButton okButton;
    std::unique_ptr<KAboutScreen> screen;
    std::unique_ptr<KScrollWindow> scrollWindow;

    JUCE_DECLARE_NON_COPYABLE (KAboutDialog)
};
