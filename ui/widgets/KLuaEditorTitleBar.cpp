/*
 * Draws and lays out a title bar with close and save buttons, a button for starting and stopping a
 * test, a label for the current mode and a zoom slider where there is one. A click on one of its
 * own buttons only sends that button's ID to the listeners; the bar changes its look when
 * KsetTestingMode is called, which sets the state that paint reads and the texts and colours of
 * the button and label. KshowButton and KhideButton put the save button in and out of the bar, and
 * resized places it just while it is there.
 */
#include "ui/widgets/KLuaEditorTitleBar.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "ui/widgets/KLookAndFeel.h"

namespace
{
    constexpr juce::uint32 kLuaBarDarkGrey = 0xff555555;
    constexpr int kLuaBarModeWidth = 120;
    constexpr int kLuaBarModeHeight = 20;
    constexpr float kLuaBarCornerSize = 10.0f;

    // Interface text rows, then status and tooltip rows.
    constexpr int kStartTestingRow = 920;
    constexpr int kStopTestingRow = 921;
    constexpr int kTestingModeRow = 922;
    constexpr int kDriverDesignRow = 923;
    constexpr int kLuaZoomCaptionRow = 346;
    constexpr int kStopTestingTipRow = 215;
    constexpr int kStartTestingTipRow = 216;
}

KLuaEditorTitleBar::KLuaEditorTitleBar()
{
    closeButton = KmakeImageButton ("CloseButton_png", KUtility::KgetLocalizedShortText (20));
    saveButton = KmakeImageButton ("SaveButton_png", KUtility::KgetLocalizedShortText (17));
    if (closeButton != nullptr)
    {
        closeButton->setComponentID ("close");
        closeButton->addListener (this);
        addAndMakeVisible (*closeButton);
    }
    // The save button is prepared but not added; KshowButton puts it in the bar when it is wanted.
    if (saveButton != nullptr)
    {
        saveButton->setComponentID ("save");
        saveButton->addListener (this);
    }
    modeButton.setComponentID ("mode");
    modeButton.addListener (this);
    modeLabel.setComponentID ("modeLabel");
    modeLabel.setText ("Testing Driver", juce::dontSendNotification);
    modeLabel.setJustificationType (juce::Justification::centred);
    modeLabel.setFont (juce::Font (gFontHeight18));

    addAndMakeVisible (modeLabel);
    if (! KUtility::KgetSystemSettings().noNetworkInterface)
        addAndMakeVisible (modeButton);
    // Comes last, since it gives the mode button and label their texts and colours, replacing the
    // label text set above.
    KsetTestingMode (false);
}

void KLuaEditorTitleBar::KsetTestingMode (bool isTesting)
{
    // The button offers the change and the label names the present state: while testing, the
    // button carries the stop text and the label the testing text.
    testing = isTesting;

    modeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (testing ? kTestingButtonColour : kDesignButtonColour));
    modeButton.setButtonText (KUtility::KgetLocalizedText (testing ? kStopTestingRow : kStartTestingRow));
    modeButton.setTooltip (KUtility::KgetLocalizedShortText (testing ? kStopTestingTipRow : kStartTestingTipRow));

    modeLabel.setText (KUtility::KgetLocalizedText (testing ? kTestingModeRow : kDriverDesignRow), juce::dontSendNotification);
    modeLabel.setColour (juce::Label::backgroundColourId, testing ? juce::Colours::red : juce::Colour (kLuaBarDarkGrey));
    modeLabel.setColour (juce::Label::textColourId, juce::Colours::white);

    repaint();
}

void KLuaEditorTitleBar::KshowButton (int buttonID)
{
    if (buttonID == kSaveButton && saveButton != nullptr)
    {
        if (saveButton->getParentComponent() != this)
            addAndMakeVisible (*saveButton);
        else
            saveButton->setVisible (true);
    }
    resized();
}

void KLuaEditorTitleBar::KhideButton (int buttonID)
{
    // The button leaves the bar but is still owned by saveButton and keeps its listener, so
    // KshowButton can add it again.
    if (buttonID == kSaveButton && saveButton != nullptr)
        removeChildComponent (saveButton.get());
    resized();
}

void KLuaEditorTitleBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int v = layoutShare();

    if (closeButton != nullptr)
        closeButton->setBounds (w - 17, 2, 15, 15);
    // A removed button is not placed. Counted from the right edge, save covers 44 to 19 and close
    // 17 to 2, which leaves 2 pixels between them.
    if (saveButton != nullptr && saveButton->getParentComponent() == this && saveButton->isVisible())
        saveButton->setBounds (w - 44, 2, 25, 25);
    // Centred both ways: a bar 600 by 30 puts the button at 240, 5.
    modeButton.setBounds ((w - kLuaBarModeWidth) / 2, (h - kLuaBarModeHeight) / 2, kLuaBarModeWidth, kLuaBarModeHeight);
    modeLabel.setBounds (10, 5, v - 20, h - 10);
    if (auto* slider = KgetZoomSlider())
        slider->setBounds (KgetDerivedZoomSliderBounds (w, v));
}

void KLuaEditorTitleBar::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int v = layoutShare();

    g.fillAll (KgetBackgroundColour());
    g.setColour (testing ? juce::Colour (kTestingPanelColour) : juce::Colours::white);
    g.fillRoundedRectangle (juce::Rectangle<int> (v, 3, w - 2 * v, h - 7).toFloat(), kLuaBarCornerSize);

    if (KisZoomSliderShown())
    {
        g.setColour (juce::Colour (kLuaBarDarkGrey));
        g.setFont (juce::Font (gFontHeight15));
        g.drawText (KUtility::KgetLocalizedText (kLuaZoomCaptionRow), KgetDerivedZoomCaptionBounds (w, v), juce::Justification::centred, true);
    }
}

void KLuaEditorTitleBar::buttonClicked (juce::Button* button)
{
    // -1 stands for a button that is none of these three, which goes to the base class. The null
    // tests matter: a null button would otherwise equal an image button that was never made.
    int buttonID = -1;
    if (button != nullptr && button == closeButton.get())
        buttonID = kCloseButton;
    else if (button != nullptr && button == saveButton.get())
        buttonID = kSaveButton;
    else if (button == &modeButton)
        buttonID = kModeButton;

    if (buttonID < 0)
    {
        KTitleBar::buttonClicked (button);
        return;
    }
    KnotifyListeners ([buttonID] (KTitleBarListener& l) { l.KtitleButtonActionHandler (buttonID); });
}
