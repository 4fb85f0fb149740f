/*
 * Draws a title bar, makes its image buttons and zoom slider on first demand, and turns clicks,
 * drags and slider moves into listener calls. Buttons sit in an array indexed by button ID, beside
 * a parallel array of shown flags; hidden widgets are kept for reuse. resized() places the shown
 * widgets from the right edge, and KgetTitleArea() reads their positions to find the room left for
 * the title, so layout must run before painting.
 */
#include "ui/widgets/KTitleBar.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KOutsideImage.h"
#include "ui/widgets/KLookAndFeel.h"

namespace
{
    struct KTitleBarButtonEntry
    {
        const char* imageName;  // null: the bar makes no button of this ID
        int tooltipRow;         // row of the status and tooltip table; -1 none
    };

    // The position in this table is the button ID, which listeners also receive, so entries must
    // keep their order. KshowButton makes nothing for IDs 11 and 12, which have no image.
    constexpr std::array<KTitleBarButtonEntry, KTitleBar::kNumButtons> kTitleBarButtonTable { {
        { "CloseButton_png", 37 },
        { "SaveButton_png", 17 },
        { "PinButton_png", -1 },
        { "PinnedButton_png", -1 },
        { "TileButton_png", 21 },
        { "TileResumeButton_png", 22 },
        { "MuteButton_png", 18 },
        { "UnmuteButton_png", 19 },
        { "MaximizeButton_png", 38 },
        { "MinimizeButton_png", 40 },
        { "ResumeButton_png", 39 },
        { nullptr, -1 },
        { nullptr, -1 },
        { "DeviceResource_png", 41 },
    } };

    constexpr int kTitleBarButtonSize = 13;
    constexpr int kTitleBarButtonStep = 14;
    constexpr int kTitleBarButtonTop = 1;
    constexpr int kTitleBarSliderWidth = 70;
    constexpr int kTitleBarSliderHeight = 10;
    constexpr int kTitleBarSliderMinimumLeft = 40;
    constexpr int kTitleBarTitleLeft = 10;
    constexpr int kTitleBarTitleWidth = 400;
    constexpr int kTitleBarTitleGap = 4;
    constexpr float kTitleBarButtonOpacity = 0.7f;

    bool isTitleBarButtonID (int buttonID)
    {
        return buttonID >= 0 && buttonID < KTitleBar::kNumButtons;
    }
}

KTitleBar::KTitleBar() = default;

KTitleBar::~KTitleBar()
{
    if (zoomSlider != nullptr)
        zoomSlider->removeListener (this);
}

void KTitleBar::KsetTitle (const juce::String& newTitle)
{
    title = newTitle;
    repaint();
}

void KTitleBar::KsetBackgroundColour (juce::Colour colour)
{
    backgroundColour = colour;
    repaint();
}

void KTitleBar::KsetActive (bool isActive)
{
    active = isActive;
    repaint();
}

void KTitleBar::KaddListener (KTitleBarListener* listener)
{
    listeners.Kadd (listener);
}

void KTitleBar::KremoveListener (KTitleBarListener* listener)
{
    listeners.Kremove (listener);
}

// The value is clamped and stored even without a slider, but the first KshowZoomSlider() replaces
// it with kMaximumZoom, so set the zoom after that call.
void KTitleBar::KsetZoomValue (double scale)
{
    zoomValue = juce::jlimit (kMinimumZoom, kMaximumZoom, scale);
    if (zoomSlider == nullptr)
        return;

    // No notification at all, not even a deferred one: the panel's own zoom must not come
    // back to it as a user's move of the slider.
    zoomSlider->removeListener (this);
    zoomSlider->setValue (zoomValue, juce::dontSendNotification);
    zoomSlider->addListener (this);
}

// Makes the button on the first call and later just makes it visible again. The bar is not laid
// out here: a new button stands at (0, 0), and a reshown one at its old place, until the next
// resized().
void KTitleBar::KshowButton (int buttonID)
{
    if (! isTitleBarButtonID (buttonID))
        return;

    auto& button = buttons[(size_t) buttonID];
    if (button != nullptr)
    {
        buttonShown[(size_t) buttonID] = true;
        button->setVisible (true);
        return;
    }

    const auto& entry = kTitleBarButtonTable[(size_t) buttonID];
    if (entry.imageName == nullptr)
    {
        buttonShown[(size_t) buttonID] = false;
        return;
    }

    const auto tooltip = entry.tooltipRow >= 0 ? KUtility::KgetLocalizedShortText (entry.tooltipRow) : juce::String();
    button = KmakeImageButton (entry.imageName, tooltip);
    // A failed image leaves the slot null, so a later call tries again.
    if (button == nullptr)
        return;

    button->addListener (this);
    addAndMakeVisible (*button);
    buttonShown[(size_t) buttonID] = true;
}

void KTitleBar::KhideButton (int buttonID)
{
    if (! isTitleBarButtonID (buttonID))
        return;

    if (auto& button = buttons[(size_t) buttonID]; button != nullptr)
    {
        buttonShown[(size_t) buttonID] = false;
        button->setVisible (false);
    }
}

void KTitleBar::KshowZoomSlider()
{
    if (zoomSlider != nullptr)
    {
        zoomShown = true;
        zoomSlider->setVisible (true);
        kplaceZoomSlider();
        return;
    }

    zoomSlider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    zoomSlider->setRange (kMinimumZoom, kMaximumZoom, 0.01);
    // Made at 1.0 before the bar listens: the new slider reports nothing.
    zoomSlider->setValue (kMaximumZoom, juce::dontSendNotification);
    zoomSlider->addListener (this);
    zoomSlider->setBounds (0, 0, kTitleBarSliderWidth, kTitleBarButtonSize);
    addAndMakeVisible (*zoomSlider);
    zoomValue = kMaximumZoom;
    // The flag must be set before the placing, since resized() skips a slider that is not marked
    // as shown.
    zoomShown = true;
    kplaceZoomSlider();
}

void KTitleBar::KhideZoomSlider()
{
    if (zoomSlider != nullptr)
    {
        zoomShown = false;
        zoomSlider->setVisible (false);
        kplaceZoomSlider();
    }
}

void KTitleBar::kplaceZoomSlider()
{
    // The title (and a bar's legend under the slider) give way to the slider or take its room
    // back: laid out and drawn again at once.
    resized();
    repaint();
}

juce::Button* KTitleBar::KgetButton (int buttonID) const
{
    return isTitleBarButtonID (buttonID) ? buttons[(size_t) buttonID].get() : nullptr;
}

// Returns null if the image is not valid, which callers must check. The image is stretched to the
// 13 by 13 button and drawn at 70 % opacity, or fully opaque while the mouse is over it.
std::unique_ptr<juce::ImageButton> KTitleBar::KmakeImageButton (const char* imageName, const juce::String& tooltip)
{
    const auto image = KUtility::KdecodeResourceImage (imageName);
    if (! image.isValid())
        return nullptr;

    auto button = std::make_unique<juce::ImageButton>();
    button->setBounds (0, 0, kTitleBarButtonSize, kTitleBarButtonSize);
    button->setImages (false, true, false,
                       image, kTitleBarButtonOpacity, juce::Colours::transparentBlack,
                       image, 1.0f, juce::Colours::transparentBlack,
                       image, kTitleBarButtonOpacity, juce::Colours::transparentBlack);
    if (tooltip.isNotEmpty())
        button->setTooltip (tooltip);
    return button;
}

void KTitleBar::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    KnotifyListeners ([] (KTitleBarListener& l) { l.KtitleBarSelected(); });
    KsetActive (true);
    KnotifyListeners ([] (KTitleBarListener& l) { l.KtitleBarDragStarted(); });
}

void KTitleBar::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    // The offset is the whole distance since the press, not the step since the last event: a mouse
    // moved right by 5 and then by 3 pixels reports 5, then 8.
    const auto offset = e.getOffsetFromDragStart();
    KnotifyListeners ([offset] (KTitleBarListener& l) { l.KtitleBarDragged (offset.x, offset.y); });
}

void KTitleBar::mouseUp (const juce::MouseEvent& e)
{
    // The release event names the button that was let go.
    if (! e.mods.isLeftButtonDown())
        return;

    KnotifyListeners ([] (KTitleBarListener& l) { l.KtitleBarDragEnded(); });
}

void KTitleBar::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    // The half-transparent white goes on before the title, so the text keeps its full colour on an
    // inactive bar.
    if (! active)
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 0x80));

    if (title.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (gFontHeight15));
        g.drawText (title, KgetTitleArea(), juce::Justification::centredLeft, true);
    }
}

// The area starts at x = 10 and ends at 410 or 4 pixels before the leftmost shown widget,
// whichever comes first. With one button at x = 286 it ends at 282 and is 272 wide.
juce::Rectangle<int> KTitleBar::KgetTitleArea() const
{
    // The title gives way to the buttons and the slider of a narrow bar.
    int right = kTitleBarTitleLeft + kTitleBarTitleWidth;
    for (size_t id = 0; id < buttons.size(); ++id)
        if (buttons[id] != nullptr && buttonShown[id])
            right = juce::jmin (right, buttons[id]->getX() - kTitleBarTitleGap);
    if (zoomSlider != nullptr && zoomShown && zoomSlider->getWidth() > 0)
        right = juce::jmin (right, zoomSlider->getX() - kTitleBarTitleGap);
    return { kTitleBarTitleLeft, 0, juce::jmax (0, right - kTitleBarTitleLeft), getHeight() };
}

void KTitleBar::resized()
{
    int p = getWidth();
    // The lowest shown ID ends up rightmost. In a bar 300 wide, two shown buttons land at x = 286
    // and 272; hidden ones leave no gap.
    for (size_t id = 0; id < buttons.size(); ++id)
    {
        if (buttons[id] != nullptr && buttonShown[id])
        {
            p -= kTitleBarButtonStep;
            buttons[id]->setTopLeftPosition (p, kTitleBarButtonTop);
        }
    }

    if (zoomSlider != nullptr && zoomShown)
    {
        // With p = 272 the slider spans 201 to 271. With p = 100 its left edge would be 29, below
        // the minimum of 40, so it starts at 40 and shrinks to a width of 59.
        if (p - (kTitleBarSliderWidth + 1) >= kTitleBarSliderMinimumLeft)
            zoomSlider->setBounds (p - (kTitleBarSliderWidth + 1), kTitleBarButtonTop, kTitleBarSliderWidth, kTitleBarSliderHeight);
        else
            zoomSlider->setBounds (kTitleBarSliderMinimumLeft, kTitleBarButtonTop, p - (kTitleBarSliderMinimumLeft + 1), kTitleBarSliderHeight);
    }
}

void KTitleBar::buttonClicked (juce::Button* button)
{
    for (size_t id = 0; id < buttons.size(); ++id)
    {
        if (button != nullptr && buttons[id].get() == button)
        {
            const int buttonID = (int) id;
            KnotifyListeners ([buttonID] (KTitleBarListener& l) { l.KtitleButtonActionHandler (buttonID); });
            return;
        }
    }
    KUtility::KwriteLogText (K_LOG_ERROR, "KTitleBar::buttonClicked: Unknown Button clicked!");
}

void KTitleBar::sliderValueChanged (juce::Slider* slider)
{
    if (slider == nullptr || slider != zoomSlider.get())
        return;

    // zoomValue is updated before the listeners run, and they get a copy, so a listener that calls
    // KsetZoomValue() does not change what the others hear.
    zoomValue = slider->getValue();
    const double scale = zoomValue;
    KnotifyListeners ([scale] (KTitleBarListener& l) { l.KtitleBarZoomChanged (scale); });
}

// For v from 75 to 175 the right end stays 75 pixels from the bar's right edge and the slider
// grows leftwards: with width = 400, v = 100 gives x = 300 and a width of 25, v = 175 gives x =
// 225 and 100. A larger v changes nothing more; at 75 or less the width is 0.
juce::Rectangle<int> KTitleBar::KgetDerivedZoomSliderBounds (int width, int v)
{
    return { width - juce::jmin (v, 175), 5, juce::jlimit (0, 100, v - 75), 10 };
}

// Repeats the horizontal arithmetic of the slider bounds so that the caption lines up with the
// slider; change both together.
juce::Rectangle<int> KTitleBar::KgetDerivedZoomCaptionBounds (int width, int v)
{
    return { width - juce::jmin (v, 175), 13, juce::jlimit (0, 100, v - 75), 15 };
}
