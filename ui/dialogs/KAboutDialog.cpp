/*
 * Shows an about box: an optional logo above two lines of text in a scroll window, with an Ok
 * button below. A single dialog is built on first request and cached. Its constructor publishes
 * the screen through a file-wide pointer that the static screen functions work on, so they do
 * nothing before the dialog exists or after it is destroyed. Content arrives through
 * KactivateDialog and width through the dialog's resized(); both paths recompute the height and
 * the centring offset.
 */
#include "ui/dialogs/KAboutDialog.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KOutsideImage.h"
#include "foundation/KResources.h"
#include "ui/widgets/KScrollWindow.h"

namespace
{
    constexpr int kAboutTextOk = 79;
    constexpr int kAboutMaxContentWidth = 270;
    // Room for the text: 20 above the first line, 25 for it, 10 between, 20 for the second line
    // and 10 at the bottom. Change it together with the positions in KAboutScreen::resized().
    constexpr int kAboutTextHeight = 85;

    KAboutScreen* currentAboutScreen = nullptr;

    std::unique_ptr<KAboutDialog>& cachedAboutDialog()
    {
        static std::unique_ptr<KAboutDialog> instance;
        return instance;
    }
}

//==============================================================================
KAboutScreen::KAboutScreen()
{
    firstLine.setJustificationType (juce::Justification::centred);
    firstLine.setFont (juce::Font (18.0f));
    secondLine.setJustificationType (juce::Justification::centred);
    secondLine.setFont (juce::Font (11.0f));
    // The dialog paints no background of its own: dark text reads on the window's light one.
    for (auto* line : { &firstLine, &secondLine })
        line->setColour (juce::Label::textColourId, juce::Colour (KBaseDialog::kCaptionColour));
    addAndMakeVisible (firstLine);
    addAndMakeVisible (secondLine);
}

KAboutScreen::~KAboutScreen() = default;

KAboutScreen* KAboutScreen::KgetCurrentScreen() noexcept
{
    return currentAboutScreen;
}

int KAboutScreen::KgetContentWidth() const noexcept
{
    return juce::jmin (width - 20, kAboutMaxContentWidth);
}

int KAboutScreen::KgetScaledLogoHeight() const noexcept
{
    if (! KhasLogo())
        return 0;
    // Multiplying before dividing keeps the integer ratio from rounding to zero: a 540 by 200 logo
    // at content width 270 becomes 270 * 200 / 540 = 100 high. The KhasLogo() test above also
    // rules out a zero divisor.
    return KgetContentWidth() * logoHeight / logoWidth;
}

juce::Rectangle<int> KAboutScreen::KgetLogoArea() const
{
    if (! KhasLogo())
        return {};
    const int w = KgetContentWidth();
    return { (width - w) / 2, offset + 10, w, KgetScaledLogoHeight() };
}

void KAboutScreen::KactivateScreen (const juce::String& logoName, const juce::String& first, const juce::String& second)
{
    auto* screen = currentAboutScreen;
    if (screen == nullptr)
        return;

    if (logoName.isNotEmpty())
    {
        int size = 0;
        if (const char* data = KUtility::KgetNamedResource (logoName.toRawUTF8(), size); data != nullptr && size > 0)
        {
            // Undecodable data leaves a null image, which is neither drawn nor given height.
            screen->logo = KUtility::KdecodeOutsideImage (data, (size_t) size);
            screen->logoWidth = screen->logo.getWidth();
            screen->logoHeight = screen->logo.getHeight();
        }
    }
    else
    {
        screen->logo = {};
        screen->logoWidth = 0;
        screen->logoHeight = 0;
    }

    screen->firstLine.setText (first, juce::dontSendNotification);
    screen->secondLine.setText (second, juce::dontSendNotification);
    screen->KupdateHeight();
    // KupdateHeight() changes only the stored numbers, and no bounds change here to trigger a
    // layout, so the labels are moved by a direct call.
    screen->resized();
    screen->repaint();
}

void KAboutScreen::KsetWidth (int newWidth)
{
    auto* screen = currentAboutScreen;
    if (screen == nullptr)
        return;
    screen->width = newWidth;
    screen->KupdateHeight();
    screen->setBounds (0, 0, screen->width, screen->height);
}

void KAboutScreen::KupdateHeight()
{
    int available = 0;
    if (auto* parent = getParentComponent())
        available = parent->getHeight();
    else if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        available = display->totalArea.getHeight();

    // With no logo and 200 available, content is 85, so the height becomes 200 and the offset (200
    // - 85) / 2 = 57. Content taller than the space keeps its own height with offset 0.
    const int content = KgetScaledLogoHeight() + kAboutTextHeight;
    offset = 0;
    height = content;
    if (content < available)
    {
        height = available;
        offset = (available - content) / 2;
    }
}

void KAboutScreen::resized()
{
    const int w = KgetContentWidth();
    const int left = (width - w) / 2;
    const int top = offset + 20 + KgetScaledLogoHeight();
    firstLine.setBounds (left, top, w, 25);
    secondLine.setBounds (left, top + 35, w, 20);
}

void KAboutScreen::paint (juce::Graphics& g)
{
    KWorkAreaWindow::paint (g);
    if (KhasLogo())
        g.drawImage (logo, KgetLogoArea().toFloat());
}

//==============================================================================
KAboutDialog::KAboutDialog()
{
    screen = std::make_unique<KAboutScreen>();
    currentAboutScreen = screen.get();

    scrollWindow = std::make_unique<KScrollWindow>();
    scrollWindow->setScrollBarsShown (true, false, true, true);
    // False leaves ownership with the screen member; the scroll window must not delete it.
    scrollWindow->setViewedComponent (screen.get(), false);

    okButton.setButtonText (KUtility::KgetLocalizedText (kAboutTextOk));
    okButton.addListener (this);
    addAndMakeVisible (*scrollWindow);
    addAndMakeVisible (okButton);
    // Comes last because it runs resized(), which uses the scroll window and the current screen.
    setBounds (0, 0, 300, 250);
}

KAboutDialog::~KAboutDialog()
{
    okButton.removeListener (this);
    // Detach the screen before deleting it, so the scroll window is not left with a deleted
    // component, and clear the shared pointer so the static functions find no screen.
    scrollWindow->setViewedComponent (nullptr, false);
    currentAboutScreen = nullptr;
    screen.reset();
    scrollWindow.reset();
}

KAboutDialog* KAboutDialog::KgetInstance()
{
    auto& instance = cachedAboutDialog();
    if (instance == nullptr)
    {
        instance.reset (new KAboutDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KAboutDialog::KreleaseInstance);
    }
    return instance.get();
}

void KAboutDialog::KreleaseInstance()
{
    cachedAboutDialog().reset();
}

void KAboutDialog::KactivateDialog (const juce::String& logoName, const juce::String& firstLine, const juce::String& secondLine)
{
    if (KAboutScreen::KgetCurrentScreen() != nullptr)
        KAboutScreen::KactivateScreen (logoName, firstLine, secondLine);
}

void KAboutDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        KcloseWithResult (0);
}

void KAboutDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The scroll window is sized first because KsetWidth() reads the parent's height to centre the
    // content. The 50 kept free below holds the 30 high button with 10 above and 10 below it.
    scrollWindow->setSize (w, h - 50);
    KAboutScreen::KsetWidth (w);
    okButton.setBounds ((w - 70) / 2, h - 40, 70, 30);
}
