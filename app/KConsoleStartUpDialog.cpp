/*
 * Offers four ways to begin and an exit, and hands the pick back as a result code. The constructor
 * creates and fills the child components, setSize then has resized() place them, and paint() adds
 * the header picture and the separator lines around them. KsetHeader changes the picture and title
 * of the one cached instance at any time after that. Each text button takes the same path through
 * buttonClicked: the check box goes into the system settings, the settings are saved, and the
 * dialog closes with the button's code.
 */
#include "app/KConsoleStartUpDialog.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KOutsideImage.h"
#include "foundation/KResources.h"
#include "foundation/KSettingsFile.h"
#include "foundation/KSystemSettings.h"
#include "ui/widgets/KLookAndFeel.h"

namespace
{
    // Interface text rows.
    constexpr int kTextNewProject = 515;
    constexpr int kTextOpenProject = 516;
    constexpr int kTextStartNetworkView = 517;
    constexpr int kTextStartDanteView = 518;
    constexpr int kTextDoNotShow = 519;
    // Read in step with descriptionLabels, so it needs an entry for each label in that array.
    constexpr int kTextDescriptions[] = { 520, 521, 522, 523 };
    constexpr int kTextExit = 14;

    // Layout: the left column of buttons, the right column of labels (inset 270 from the
    // width), one row per choice 75 apart, and the bottom row.
    constexpr int kButtonLeft = 50;
    constexpr int kButtonWidth = 150;
    constexpr int kRowHeight = 30;
    constexpr int kLabelLeft = 220;
    // The left edge of 220 plus a right margin of 50: at width 650 the labels are 380 wide and end
    // at 600, level with the grey lines.
    constexpr int kLabelInset = 270;
    constexpr int kFirstRowTop = 95;
    // Puts the row tops at 95, 170, 245 and 320.
    constexpr int kRowStep = 75;
    constexpr int kTitleTop = 20;
    constexpr int kTitleHeight = 50;
    constexpr int kBottomRowTop = 395;
    constexpr int kExitRightInset = 90;
    constexpr int kExitWidth = 80;
    constexpr int kExitHeight = 25;
    constexpr int kPictureLeft = 50;
    constexpr int kPictureTop = 20;
    constexpr int kBlackLines[] = { 80, 385 };
    // Each line lies 20 below the end of one row and 25 above the next, for example 145 between
    // 125 and 170. The spacing equals kRowStep, so the two have to change together.
    constexpr int kGreyLines[] = { 145, 220, 295 };

    std::unique_ptr<KConsoleStartUpDialog>& cachedStartUpDialog()
    {
        static std::unique_ptr<KConsoleStartUpDialog> instance;
        return instance;
    }

    void setUpLabel (juce::Label& label, const juce::String& text, float height)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (height, juce::Font::plain));
        label.setJustificationType (juce::Justification::centredLeft);
        // Clicks pass through to the dialog behind, so a click on the text beside the check box
        // does not tick it.
        label.setInterceptsMouseClicks (false, false);
        label.setColour (juce::Label::textColourId, juce::Colour (KLookAndFeel::kLabelTextColour));
    }
}

KConsoleStartUpDialog::KConsoleStartUpDialog()
{
    // Starts empty; the text comes with KsetHeader.
    setUpLabel (titleLabel, {}, gFontHeight30);
    addAndMakeVisible (titleLabel);

    for (size_t i = 0; i < descriptionLabels.size(); ++i)
    {
        // These labels live on the heap and resized() dereferences all four, so they have to exist
        // before the setSize call at the end of the constructor.
        descriptionLabels[i] = std::make_unique<juce::Label>();
        setUpLabel (*descriptionLabels[i], KUtility::KgetLocalizedText (kTextDescriptions[i]), gFontHeight18);
        addAndMakeVisible (*descriptionLabels[i]);
    }

    setUpLabel (checkBoxLabel, KUtility::KgetLocalizedText (kTextDoNotShow), gFontHeight15);
    addAndMakeVisible (checkBoxLabel);

    const std::pair<juce::TextButton*, int> buttons[] = { { &newButton, kTextNewProject }, { &openButton, kTextOpenProject },
                                                          { &networkButton, kTextStartNetworkView },
                                                          { &danteButton, kTextStartDanteView }, { &exitButton, kTextExit } };
    for (const auto& [button, row] : buttons)
    {
        button->setButtonText (KUtility::KgetLocalizedText (row));
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    doNotShowToggle.setToggleState (false, juce::dontSendNotification);
    doNotShowToggle.addListener (this);
    addAndMakeVisible (doNotShowToggle);

    // Triggers resized() at once, hence after all children have been made and added.
    setSize (kDialogWidth, kDialogHeight);
}

KConsoleStartUpDialog::~KConsoleStartUpDialog()
{
    // The casts give the braced list a single element type; text buttons and the toggle button
    // would otherwise not deduce to a common one.
    for (auto* button : { (juce::Button*) &newButton, (juce::Button*) &openButton, (juce::Button*) &networkButton,
                          (juce::Button*) &danteButton, (juce::Button*) &exitButton, (juce::Button*) &doNotShowToggle })
        button->removeListener (this);
}

KConsoleStartUpDialog* KConsoleStartUpDialog::KgetInstance()
{
    auto& instance = cachedStartUpDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsoleStartUpDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KConsoleStartUpDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsoleStartUpDialog::KreleaseInstance()
{
    cachedStartUpDialog().reset();
}

void KConsoleStartUpDialog::KsetHeader (const juce::String& pictureName, const juce::String& title)
{
    if (pictureName.isEmpty())
    {
        picture = {};
        pictureWidth = pictureHeight = 0;
    }
    else
    {
        int size = 0;
        if (const char* data = KUtility::KgetNamedResource (pictureName.toRawUTF8(), size))
        {
            // Decoded into a local first, so that data which yields no valid image leaves the old
            // picture and its stored size matching each other.
            const auto image = KUtility::KdecodeOutsideImage (data, (size_t) size);
            if (image.isValid())
            {
                picture = image;
                pictureWidth = image.getWidth();
                pictureHeight = image.getHeight();
            }
        }
    }

    titleLabel.setText (title, juce::dontSendNotification);
    // The picture is drawn by paint() and is no child component, so a new one appears only after a
    // repaint of the dialog.
    repaint();
}

// Limits the width first and then tests the height that results, so both limits hold in the end.
// For 600 by 300, the width step gives 150 by 75 and the height step 100 by 50. Multiplying before
// dividing matters with integers: 150 / 600 alone would be 0. Smaller pictures are not enlarged.
juce::Rectangle<int> KConsoleStartUpDialog::KgetPictureBounds (int width, int height)
{
    if (width > kPictureMaxWidth)
    {
        height = height * kPictureMaxWidth / width;
        width = kPictureMaxWidth;
    }
    if (height > kPictureMaxHeight)
    {
        width = width * kPictureMaxHeight / height;
        height = kPictureMaxHeight;
    }
    return { kPictureLeft, kPictureTop, width, height };
}

void KConsoleStartUpDialog::paint (juce::Graphics& g)
{
    const int w = getWidth();

    if (picture.isValid() && pictureWidth > 0 && pictureHeight > 0)
        g.drawImage (picture, KgetPictureBounds (pictureWidth, pictureHeight).toFloat());

    g.setColour (juce::Colours::black);
    for (const int y : kBlackLines)
        g.drawLine (10.0f, (float) y, (float) (w - 10), (float) y);

    g.setColour (juce::Colour (128, 128, 128));
    for (const int y : kGreyLines)
        g.drawLine ((float) kButtonLeft, (float) y, (float) (w - kButtonLeft), (float) y);
}

void KConsoleStartUpDialog::resized()
{
    const int w = getWidth();
    const int labelWidth = w - kLabelInset;

    titleLabel.setBounds (kLabelLeft, kTitleTop, labelWidth, kTitleHeight);

    // The order must match kTextDescriptions, since description and button of the same index share
    // a row.
    juce::TextButton* rowButtons[] = { &newButton, &openButton, &networkButton, &danteButton };
    for (int row = 0; row < 4; ++row)
    {
        const int top = kFirstRowTop + row * kRowStep;
        descriptionLabels[(size_t) row]->setBounds (kLabelLeft, top, labelWidth, kRowHeight);
        rowButtons[row]->setBounds (kButtonLeft, top, kButtonWidth, kRowHeight);
    }

    checkBoxLabel.setBounds (30, kBottomRowTop, labelWidth, kRowHeight);
    // The box spans 10 to 40 and so overlaps the first 10 pixels of its label, which lets clicks
    // through.
    doNotShowToggle.setBounds (10, kBottomRowTop, 30, kRowHeight);
    exitButton.setBounds (w - kExitRightInset, kBottomRowTop, kExitWidth, kExitHeight);
}

void KConsoleStartUpDialog::buttonClicked (juce::Button* button)
{
    // The check box reports to this listener too but has no entry here, so its click runs through
    // the loop without effect.
    const std::pair<juce::Button*, int> choices[] = { { &newButton, kChoiceNewProject }, { &openButton, kChoiceOpenProject },
                                                      { &networkButton, kChoiceNetworkView },
                                                      { &danteButton, kChoiceDanteView }, { &exitButton, kChoiceExit } };
    for (const auto& [choice, result] : choices)
    {
        if (button != choice)
            continue;

        // Recorded only now, so that the box ticked and unticked again changes nothing.
        auto& settings = KUtility::KgetSystemSettings();
        // The box asks the opposite of the setting: ticked stores false. This applies to the exit
        // button as well as to the four choices.
        settings.displayStartup = ! doNotShowToggle.getToggleState();
        settings.modified = true;
        KUtility::KsaveSystemSettings();

        // Closes only after the save, so whoever acts on the result finds the settings already
        // updated.
        KcloseWithResult (result);
        return;
    }
}
