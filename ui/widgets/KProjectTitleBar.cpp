#include "ui/widgets/KProjectTitleBar.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "ui/widgets/KLookAndFeel.h"

#include <cmath>

namespace
{
    constexpr juce::uint32 kProjectBarDarkGrey = 0xff555555;
    constexpr juce::uint32 kProjectBarCaptionGrey = 0xff808080;
    constexpr int kProjectBarButtonSize = 25;
    constexpr int kProjectBarModeWidth = 120;
    constexpr int kProjectBarControlHeight = 20;
    constexpr int kProjectBarSelectorWidth = 150;
    constexpr float kProjectBarCornerSize = 10.0f;
    constexpr int kProjectBarMuteSize = 20;
    constexpr int kProjectBarCaptionWidth = 50;
    constexpr int kProjectBarTextTop = 2;
    constexpr int kProjectBarTextHeight = 25;
    constexpr int kProjectBarPresetCaptionGap = 10;
    // Space kept between neighbours where a narrow bar moves them, and the narrowest selector
    // before the mode label gives way too.
    constexpr int kProjectBarGap = 4;
    constexpr int kProjectBarMinimumSelectorWidth = 60;
    // A bar too narrow for one row stacks its items in rows of the standard height; the
    // project's name keeps at least this width there (longer names end in an ellipsis).
    constexpr int kProjectBarRowHeight = 30;
    constexpr int kProjectBarMinimumNameWidth = 100;
    constexpr int kProjectBarMargin = 4;
    constexpr int kProjectBarItemLeft = 10;
    constexpr int kProjectBarItemTop = 5;
    constexpr int kProjectBarSliderWidth = 100;
    constexpr int kProjectBarSliderHeight = 10;
    constexpr int kProjectBarLegendTop = 13;
    constexpr int kProjectBarLegendHeight = 15;

    // Interface text rows.
    constexpr int kProjectLabelRow = 298;
    constexpr int kDesignModeRow = 312;
    constexpr int kOnlineModeRow = 313;
    constexpr int kActivePresetRow = 314;
    constexpr int kNoActivePresetRow = 315;
    constexpr int kNoPresetDefinedRow = 316;
    constexpr int kSelectPresetRow = 317;
    constexpr int kLoadDesignRow = 174;
    constexpr int kBackToDesignRow = 175;
    constexpr int kZoomCaptionRow = 346;

    // Status and tooltip rows.
    constexpr int kLoadDesignTipRow = 11;
    constexpr int kBackToDesignTipRow = 12;
}

KProjectTitleBar::KProjectTitleBar()
{
    closeButton = KmakeImageButton ("CloseButton_png", KUtility::KgetLocalizedShortText (20));
    saveButton = KmakeImageButton ("SaveButton_png", KUtility::KgetLocalizedShortText (17));
    muteButton = KmakeImageButton ("MuteButton_png", KUtility::KgetLocalizedShortText (18));
    unmuteButton = KmakeImageButton ("UnmuteButton_png", KUtility::KgetLocalizedShortText (19));
    tileButton = KmakeImageButton ("TileButton_png", KUtility::KgetLocalizedShortText (21));
    tileResumeButton = KmakeImageButton ("TileResumeButton_png", KUtility::KgetLocalizedShortText (22));

    const std::pair<juce::ImageButton*, const char*> named[] = {
        { closeButton.get(), "close" },   { saveButton.get(), "save" }, { muteButton.get(), "mute" },
        { unmuteButton.get(), "unmute" }, { tileButton.get(), "tile" }, { tileResumeButton.get(), "tileResume" },
    };
    for (const auto& [button, id] : named)
    {
        if (button != nullptr)
        {
            button->setComponentID (id);
            button->addListener (this);
        }
    }
    modeButton.setComponentID ("mode");
    modeButton.addListener (this);
    modeLabel.setComponentID ("modeLabel");
    presetSelector.setComponentID ("presetSelector");
    // Its height is the one it always has: what surrounds its text can be measured from now on.
    presetSelector.setSize (kProjectBarSelectorWidth, kProjectBarControlHeight);

    // Until the first mode is set the label is there but its text does not show.
    modeLabel.setText (KUtility::KgetLocalizedText (kDesignModeRow), juce::dontSendNotification);
    modeLabel.setJustificationType (juce::Justification::centred);
    modeLabel.setFont (juce::Font (gFontHeight18));
    modeLabel.setColour (juce::Label::backgroundColourId, juce::Colour (kProjectBarDarkGrey));
    modeLabel.setColour (juce::Label::textColourId, juce::Colour (kProjectBarDarkGrey));

    if (closeButton != nullptr)
        addAndMakeVisible (*closeButton);
    addAndMakeVisible (modeLabel);
    addAndMakeVisible (presetSelector);
    if (! KUtility::KgetSystemSettings().noNetworkInterface)
        addAndMakeVisible (modeButton);
    presetSelector.addListener (this);
}

KProjectTitleBar::~KProjectTitleBar()
{
    presetSelector.removeListener (this);
}

juce::ImageButton* KProjectTitleBar::memberButton (int buttonID) const
{
    switch (buttonID)
    {
        case kCloseButton: return closeButton.get();
        case kSaveButton: return saveButton.get();
        case kTileButton: return tileButton.get();
        case kTileResumeButton: return tileResumeButton.get();
        case kMuteButton: return muteButton.get();
        case kUnmuteButton: return unmuteButton.get();
        default: return nullptr;
    }
}

int KProjectTitleBar::memberButtonID (const juce::Button* button) const
{
    if (button == nullptr)
        return -1;
    if (button == &modeButton)
        return kModeButton;
    for (int id : { kCloseButton, kSaveButton, kTileButton, kTileResumeButton, kMuteButton, kUnmuteButton })
        if (memberButton (id) == button)
            return id;
    return -1;
}

void KProjectTitleBar::KshowButton (int buttonID)
{
    const bool handled = buttonID == kSaveButton || buttonID == kTileButton || buttonID == kTileResumeButton
                         || buttonID == kMuteButton || buttonID == kUnmuteButton;
    if (handled)
    {
        // Each pair shares one place on the bar: showing one hides the other.
        if (buttonID == kMuteButton)
            KhideButton (kUnmuteButton);
        else if (buttonID == kUnmuteButton)
            KhideButton (kMuteButton);
        else if (buttonID == kTileButton)
            KhideButton (kTileResumeButton);
        else if (buttonID == kTileResumeButton)
            KhideButton (kTileButton);

        if (auto* button = memberButton (buttonID))
        {
            if (button->getParentComponent() != this)
                addAndMakeVisible (*button);
            else
                button->setVisible (true);
        }
    }
    resized();
}

void KProjectTitleBar::KhideButton (int buttonID)
{
    const bool handled = buttonID == kSaveButton || buttonID == kTileButton || buttonID == kTileResumeButton
                         || buttonID == kMuteButton || buttonID == kUnmuteButton;
    if (handled)
        if (auto* button = memberButton (buttonID))
            removeChildComponent (button);
    resized();
}

void KProjectTitleBar::KsetPresetList (const juce::StringArray& presetNames, juce::uint16 newCurrentPreset)
{
    presetSelector.removeListener (this);
    // Filled and selected without a notification: a deferred one would reach the listener
    // after it was put back and report the header or an empty selection as the user's choice.
    presetSelector.clear (juce::dontSendNotification);

    bool anyName = false;
    for (int i = 0; i < kNumPresets && ! anyName; ++i)
        anyName = presetNames[i].isNotEmpty();

    if (! anyName)
    {
        presetSelector.addItem (KUtility::KgetLocalizedText (kNoPresetDefinedRow), kHeaderItemID);
        presetSelector.setSelectedId (kHeaderItemID, juce::dontSendNotification);
        currentPreset = kNoCurrentPreset;
    }
    else
    {
        presetSelector.addItem (KUtility::KgetLocalizedText (kSelectPresetRow), kHeaderItemID);
        for (int i = 0; i < kNumPresets; ++i)
            if (presetNames[i].isNotEmpty())
                presetSelector.addItem ("(" + juce::String (i + 1) + ") - " + presetNames[i], i + 1);
        presetSelector.setSelectedId ((int) newCurrentPreset + 1, juce::dontSendNotification);
        currentPreset = newCurrentPreset;
    }

    presetSelector.addListener (this);
    // A stacked bar gives the selector what its texts need.
    resized();
    repaint();
}

void KProjectTitleBar::KselectPresetItem (int itemID)
{
    presetSelector.setSelectedId (itemID, juce::sendNotificationAsync);
}

void KProjectTitleBar::comboBoxChanged (juce::ComboBox* comboBox)
{
    if (comboBox != &presetSelector)
        return;

    const int itemID = presetSelector.getSelectedId();
    if (itemID <= 0)
        return;

    const auto chosen = (juce::uint16) (itemID - 1);
    if (chosen == currentPreset)
        return;

    currentPreset = chosen;
    resized();
    repaint();
    KnotifyListeners ([itemID] (KTitleBarListener& l) { l.KtitleComboBoxActionHandler (itemID); });
}

void KProjectTitleBar::KsetOnlineMode (bool isOnline)
{
    online = isOnline;

    modeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (online ? kOnlineButtonColour : kDesignButtonColour));
    modeButton.setButtonText (KUtility::KgetLocalizedText (online ? kBackToDesignRow : kLoadDesignRow));
    modeButton.setTooltip (KUtility::KgetLocalizedShortText (online ? kBackToDesignTipRow : kLoadDesignTipRow));

    modeLabel.setText (KUtility::KgetLocalizedText (online ? kOnlineModeRow : kDesignModeRow), juce::dontSendNotification);
    modeLabel.setColour (juce::Label::backgroundColourId, online ? juce::Colours::red : juce::Colour (kProjectBarDarkGrey));
    modeLabel.setColour (juce::Label::textColourId, juce::Colours::white);

    repaint();
}

const juce::String& KProjectTitleBar::KgetPresetCaption() const
{
    return KUtility::KgetLocalizedText (currentPreset == kHeaderPreset ? kNoActivePresetRow : kActivePresetRow);
}

int KProjectTitleBar::klabelNeed() const
{
    // As wide as the longer of the two modes' texts, so that going online moves nothing.
    const auto font = modeLabel.getFont();
    const float widest = juce::jmax (font.getStringWidthFloat (KUtility::KgetLocalizedText (kDesignModeRow)),
                                     font.getStringWidthFloat (KUtility::KgetLocalizedText (kOnlineModeRow)));
    return (int) std::ceil (widest) + modeLabel.getBorderSize().getLeftAndRight();
}

int KProjectTitleBar::kselectorNeed (bool withChoice) const
{
    // The box draws its text in a label inside it; the label's border and the arrow take the
    // rest, which depends on the box's height alone.
    const juce::Label* label = nullptr;
    for (auto* child : presetSelector.getChildren())
        if (auto* found = dynamic_cast<const juce::Label*> (child))
            label = found;
    if (label == nullptr)
        return kProjectBarSelectorWidth;
    const int surround = presetSelector.getWidth() - label->getBorderSize().subtractedFrom (label->getBounds()).getWidth();
    float widest = juce::jmax (label->getFont().getStringWidthFloat (KUtility::KgetLocalizedText (kNoPresetDefinedRow)),
                               label->getFont().getStringWidthFloat (KUtility::KgetLocalizedText (kSelectPresetRow)));
    if (withChoice)
        widest = juce::jmax (widest, label->getFont().getStringWidthFloat (presetSelector.getText()));
    return juce::jmax (kProjectBarSelectorWidth, (int) std::ceil (widest) + surround);
}

bool KProjectTitleBar::kfitsOneRow (int w) const
{
    // The single row places by shares of the width: it serves while the mode's label, the
    // selector (past the mute button) and the project's name each get what they need there.
    const int v = layoutShareOf (w);
    const bool withModeButton = modeButton.getParentComponent() == this;
    const int selectorLeft = w - v - 10 - kselectorNeed (false);
    const int muteRight = (w + kProjectBarModeWidth) / 2 + 5 + kProjectBarMuteSize;
    const int nameLeft = v + 60;
    int nameRight = nameLeft + juce::jmax (0, (w - v - 130) / 2 - 50);
    if (withModeButton)
        nameRight = juce::jmin (nameRight, (w - kProjectBarModeWidth) / 2 - kProjectBarGap);
    return v - 20 >= klabelNeed() && selectorLeft >= muteRight + kProjectBarGap
           && nameRight - nameLeft >= kProjectBarMinimumNameWidth;
}

int KProjectTitleBar::KgetRowsForWidth (int width) const
{
    if (kfitsOneRow (width))
        return 1;
    // The mode row holds the label, the mode button and the mute button (its place kept while
    // it is hidden, so that muting moves nothing); the selector joins it where there is room.
    const bool withModeButton = modeButton.getParentComponent() == this;
    const int modeRowRight = kProjectBarItemLeft + klabelNeed() + kProjectBarGap
                             + (withModeButton ? kProjectBarModeWidth + kProjectBarGap : 0) + kProjectBarMuteSize + kProjectBarGap;
    return width - kProjectBarItemLeft - modeRowRight >= kselectorNeed (false) ? 2 : 3;
}

int KProjectTitleBar::KgetHeightForWidth (int width, int) const
{
    return KgetRowsForWidth (width) * kProjectBarRowHeight;
}

void KProjectTitleBar::resized()
{
    rows = KgetRowsForWidth (getWidth());
    if (rows == 1)
        klayoutOneRow();
    else
        klayoutStacked();
}

int KProjectTitleBar::klayoutRightButtons()
{
    const int w = getWidth();
    if (closeButton != nullptr)
        closeButton->setBounds (w - 17, 2, 15, 15);

    int p = w - 19;
    if (isShownChild (saveButton.get()))
    {
        p -= kProjectBarButtonSize;
        saveButton->setBounds (p, 2, kProjectBarButtonSize, kProjectBarButtonSize);
    }
    if (isShownChild (tileButton.get()))
    {
        p -= kProjectBarButtonSize;
        tileButton->setBounds (p, 2, kProjectBarButtonSize, kProjectBarButtonSize);
    }
    int left = p;
    if (isShownChild (tileResumeButton.get()))
    {
        tileResumeButton->setBounds (p - kProjectBarButtonSize, 2, kProjectBarButtonSize, kProjectBarButtonSize);
        left = p - kProjectBarButtonSize;
    }
    if (! isShownChild (saveButton.get()) && ! isShownChild (tileButton.get()) && ! isShownChild (tileResumeButton.get())
        && closeButton != nullptr)
        left = closeButton->getX();
    return left;
}

void KProjectTitleBar::klayoutOneRow()
{
    const int w = getWidth();
    const int h = getHeight();
    const int v = layoutShare();

    klayoutRightButtons();

    const juce::Rectangle<int> muteBounds ((w + kProjectBarModeWidth) / 2 + 5, 5, kProjectBarMuteSize, kProjectBarMuteSize);
    if (muteButton != nullptr)
        muteButton->setBounds (muteBounds);
    if (unmuteButton != nullptr)
        unmuteButton->setBounds (muteBounds);

    // The selector keeps its place at the right; a language whose texts need more takes the
    // room from its left.
    const int selectorWidth = kselectorNeed (false);
    modeButton.setBounds ((w - kProjectBarModeWidth) / 2, (h - kProjectBarControlHeight) / 2, kProjectBarModeWidth, kProjectBarControlHeight);
    presetSelector.setBounds (w - v - 10 - selectorWidth, (h - kProjectBarControlHeight) / 2, selectorWidth, kProjectBarControlHeight);
    modeLabel.setBounds (10, 5, v - 20, h - 10);

    if (auto* slider = KgetZoomSlider(); slider != nullptr && KisZoomSliderShown())
        slider->setBounds (KgetDerivedZoomSliderBounds (w, v));
    zoomLegendArea = KgetDerivedZoomCaptionBounds (w, v);
    projectPanelArea = { v, 3, w - 2 * v, h - 7 };
    controlPanelArea = presetPanelArea = {};

    kfitCentreRow();
    klayoutTexts();
}

void KProjectTitleBar::klayoutStacked()
{
    const int w = getWidth();

    // First row: the project's name, as a window's title, before the bar's buttons, with the
    // zoom slider between them while the name keeps its minimum width.
    int fieldRight = klayoutRightButtons() - kProjectBarGap;
    const int nameLeft = kProjectBarItemLeft + kProjectBarCaptionWidth;
    zoomLegendArea = {};
    if (auto* slider = KgetZoomSlider(); slider != nullptr && KisZoomSliderShown())
    {
        const int sliderLeft = fieldRight - kProjectBarSliderWidth;
        if (sliderLeft - kProjectBarGap - nameLeft >= kProjectBarMinimumNameWidth)
        {
            slider->setBounds (sliderLeft, kProjectBarItemTop, kProjectBarSliderWidth, kProjectBarSliderHeight);
            zoomLegendArea = { sliderLeft, kProjectBarLegendTop, kProjectBarSliderWidth, kProjectBarLegendHeight };
            fieldRight = sliderLeft - kProjectBarGap;
        }
        else
        {
            slider->setBounds (sliderLeft, kProjectBarItemTop, 0, kProjectBarSliderHeight);
        }
    }
    projectPanelArea = { kProjectBarMargin, 3, fieldRight - kProjectBarMargin, kProjectBarRowHeight - 7 };
    const int captionWidth = kcaptionWidthFor (fieldRight - kProjectBarGap - kProjectBarItemLeft);
    projectCaptionArea = { kProjectBarItemLeft, kProjectBarTextTop, captionWidth, kProjectBarTextHeight };
    projectNameArea = { nameLeft, kProjectBarTextTop, juce::jmax (0, fieldRight - kProjectBarGap - nameLeft), kProjectBarTextHeight };

    // Second row: the mode, the button that changes it and the mute button.
    const int modeTop = kProjectBarRowHeight + kProjectBarItemTop;
    modeLabel.setBounds (kProjectBarItemLeft, modeTop, klabelNeed(), kProjectBarControlHeight);
    int x = modeLabel.getRight() + kProjectBarGap;
    if (modeButton.getParentComponent() == this)
    {
        modeButton.setBounds (x, modeTop, kProjectBarModeWidth, kProjectBarControlHeight);
        x = modeButton.getRight() + kProjectBarGap;
    }
    for (auto* mute : { muteButton.get(), unmuteButton.get() })
        if (mute != nullptr)
            mute->setBounds (x, modeTop, kProjectBarMuteSize, kProjectBarMuteSize);
    x += kProjectBarMuteSize + kProjectBarGap;

    // The preset selector at the right end of that row, or of a row of its own; its caption
    // before it where it reads whole.
    const bool ownRow = rows > 2;
    const int presetTop = (ownRow ? 2 * kProjectBarRowHeight : kProjectBarRowHeight) + kProjectBarItemTop;
    const int presetLeft = ownRow ? kProjectBarItemLeft : x;
    const int selectorRight = w - kProjectBarItemLeft;
    const int selectorWidth = juce::jmin (kselectorNeed (true), selectorRight - presetLeft);
    presetSelector.setBounds (selectorRight - selectorWidth, presetTop, selectorWidth, kProjectBarControlHeight);
    const int captionRight = presetSelector.getX() - kProjectBarPresetCaptionGap;
    presetCaptionArea = { presetLeft, presetTop, kpresetCaptionWidthFor (captionRight - presetLeft), kProjectBarControlHeight };

    // The mode row's panel reaches the selector in it, or ends after the last button shown.
    int controlRight = w - kProjectBarMargin;
    if (ownRow)
    {
        controlRight = modeLabel.getRight();
        for (const juce::Component* c : { (const juce::Component*) &modeButton, (const juce::Component*) muteButton.get(),
                                          (const juce::Component*) unmuteButton.get() })
            if (isShownChild (c))
                controlRight = juce::jmax (controlRight, c->getRight() + kProjectBarGap);
    }
    const int controlLeft = modeLabel.getRight() + kProjectBarGap / 2;
    controlPanelArea = controlRight > modeLabel.getRight()
                           ? juce::Rectangle<int> (controlLeft, kProjectBarRowHeight + 3, controlRight - controlLeft, kProjectBarRowHeight - 7)
                           : juce::Rectangle<int>();
    presetPanelArea = ownRow ? juce::Rectangle<int> (kProjectBarMargin, 2 * kProjectBarRowHeight + 3, w - 2 * kProjectBarMargin,
                                                     kProjectBarRowHeight - 7)
                             : juce::Rectangle<int>();
}

bool KProjectTitleBar::isShownChild (const juce::Component* c) const
{
    return c != nullptr && c->getParentComponent() == this && c->isVisible() && c->getWidth() > 0;
}

void KProjectTitleBar::kfitCentreRow()
{
    // Where the buttons of the right edge (and a shown slider) begin.
    int rightLimit = getWidth();
    for (const juce::Component* c : { (const juce::Component*) closeButton.get(), (const juce::Component*) saveButton.get(),
                                      (const juce::Component*) tileButton.get(), (const juce::Component*) tileResumeButton.get(),
                                      (const juce::Component*) (KisZoomSliderShown() ? KgetZoomSlider() : nullptr) })
        if (isShownChild (c))
            rightLimit = juce::jmin (rightLimit, c->getX());

    juce::Component* mute = isShownChild (muteButton.get()) ? muteButton.get() : (isShownChild (unmuteButton.get()) ? unmuteButton.get() : nullptr);
    juce::Component* mode = isShownChild (&modeButton) ? &modeButton : nullptr;
    const auto placedSelector = presetSelector.getBounds();
    const auto placedMute = mute != nullptr ? mute->getBounds() : juce::Rectangle<int>();
    const auto placedMode = modeButton.getBounds();

    // From the right edge leftwards, each item where it was placed or, where it would cover
    // its right-hand neighbour, just left of it. Answers where the row begins.
    const auto sweep = [&] (int selectorWidth, int modeWidth) {
        int x = rightLimit - kProjectBarGap;
        const auto place = [&x] (juce::Component& c, juce::Rectangle<int> placed, int width) {
            const int right = juce::jmin (placed.getRight(), x);
            c.setBounds (placed.withX (right - width).withWidth (width));
            x = right - width - kProjectBarGap;
        };
        place (presetSelector, placedSelector, selectorWidth);
        if (mute != nullptr)
            place (*mute, placedMute, placedMute.getWidth());
        if (mode != nullptr)
            place (*mode, placedMode, modeWidth);
        return x + kProjectBarGap;
    };
    const auto shortfall = [this] (int rowLeft) { return modeLabel.getRight() + kProjectBarGap - rowLeft; };

    // The project field only takes what this row leaves (klayoutTexts). Where the row does not
    // fit, the selector narrows first, then the mode label, then the selector and the mode
    // button give up what is still missing.
    int selectorWidth = placedSelector.getWidth();
    int modeWidth = placedMode.getWidth();
    int missing = shortfall (sweep (selectorWidth, modeWidth));
    if (missing <= 0)
        return;

    const int selectorGives = juce::jmin (missing, juce::jmax (0, selectorWidth - kProjectBarMinimumSelectorWidth));
    selectorWidth -= selectorGives;
    missing -= selectorGives;
    const int labelGives = juce::jmin (missing, modeLabel.getWidth());
    modeLabel.setSize (modeLabel.getWidth() - labelGives, modeLabel.getHeight());
    missing -= labelGives;
    const int selectorGivesRest = juce::jmin (missing, selectorWidth);
    selectorWidth -= selectorGivesRest;
    missing -= selectorGivesRest;
    modeWidth = juce::jmax (0, modeWidth - juce::jmax (0, missing));
    sweep (selectorWidth, modeWidth);
}

int KProjectTitleBar::kcaptionWidthFor (int room) const
{
    // A caption that gave way in part would read as another word: it shows whole, or as wide
    // as it always is, or not at all.
    const int width = juce::jlimit (0, kProjectBarCaptionWidth, room);
    const bool shown = width == kProjectBarCaptionWidth
                       || (float) width >= juce::Font (gFontHeight15).getStringWidthFloat (KUtility::KgetLocalizedText (kProjectLabelRow).trimEnd());
    return shown ? width : 0;
}

void KProjectTitleBar::klayoutTexts()
{
    const int w = getWidth();
    const int h = getHeight();
    const int v = layoutShare();

    // Each text keeps its place but for what an item of the centre row would cover.
    const int captionLeft = v + 10;
    const int titleLeft = v + 60;
    int fieldRight = titleLeft + juce::jmax (0, (w - v - 130) / 2 - 50);
    for (const juce::Component* c : { (const juce::Component*) &modeButton, (const juce::Component*) muteButton.get(),
                                      (const juce::Component*) unmuteButton.get(), (const juce::Component*) &presetSelector })
        if (isShownChild (c) && c->getX() < fieldRight)
            fieldRight = c->getX() - kProjectBarGap;

    projectCaptionArea = { captionLeft, kProjectBarTextTop, kcaptionWidthFor (fieldRight - captionLeft), kProjectBarTextHeight };
    projectNameArea = { titleLeft, kProjectBarTextTop, juce::jmax (0, fieldRight - titleLeft), kProjectBarTextHeight };

    // The preset caption ends 10 pixels before the selector, after the mode and mute buttons.
    int presetLeft = (w + kProjectBarModeWidth) / 2;
    for (const juce::Component* c : { (const juce::Component*) &modeButton, (const juce::Component*) muteButton.get(),
                                      (const juce::Component*) unmuteButton.get() })
        if (isShownChild (c) && c->getRight() > presetLeft)
            presetLeft = c->getRight() + kProjectBarGap;
    const int presetRight = presetSelector.getX() - kProjectBarPresetCaptionGap;
    presetCaptionArea = { presetLeft, (h - kProjectBarControlHeight) / 2, kpresetCaptionWidthFor (presetRight - presetLeft),
                          kProjectBarControlHeight };
}

int KProjectTitleBar::kpresetCaptionWidthFor (int room) const
{
    // Cut, the caption would read as a broken word before the selector, whose own text says
    // the same: it shows whole or gives way.
    return (float) room >= juce::Font (gFontHeight15).getStringWidthFloat (KgetPresetCaption()) ? room : 0;
}

void KProjectTitleBar::paint (juce::Graphics& g)
{
    g.fillAll (KgetBackgroundColour());

    g.setColour (online ? juce::Colour (kOnlinePanelColour) : juce::Colours::white);
    for (const auto& panel : { projectPanelArea, controlPanelArea, presetPanelArea })
        if (! panel.isEmpty())
            g.fillRoundedRectangle (panel.toFloat(), kProjectBarCornerSize);

    g.setFont (juce::Font (gFontHeight15));
    g.setColour (juce::Colour (kProjectBarCaptionGrey));
    g.drawText (KUtility::KgetLocalizedText (kProjectLabelRow), projectCaptionArea, juce::Justification::centredRight, true);

    g.setColour (juce::Colour (kProjectBarDarkGrey));
    auto shownTitle = KgetTitle();
    if (KUtility::KgetSystemSettings().superUser)
        shownTitle += " (Super User Mode)";
    g.drawText (shownTitle, projectNameArea, juce::Justification::centredLeft, true);

    g.drawText (KgetPresetCaption(), presetCaptionArea, juce::Justification::centredRight, true);

    // The legend under the slider is drawn on the online colour only: in design mode the bar
    // takes the offline colour, on which it would read as a leftover of online mode.
    if (KisZoomSliderShown() && online && ! zoomLegendArea.isEmpty())
        g.drawText (KUtility::KgetLocalizedText (kZoomCaptionRow), zoomLegendArea, juce::Justification::centred, true);
}

void KProjectTitleBar::buttonClicked (juce::Button* button)
{
    const int buttonID = memberButtonID (button);
    if (buttonID < 0)
    {
        KTitleBar::buttonClicked (button);
        return;
    }
    KnotifyListeners ([buttonID] (KTitleBarListener& l) { l.KtitleButtonActionHandler (buttonID); });
}
