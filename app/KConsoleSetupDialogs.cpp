/*
 * Puts up two small choice dialogs on one shared frame of a prompt, a drop-down list and an Ok
 * button. The base class builds and lays out the frame, and kfillChoices turns a range of indexes
 * into list entries. The region dialog fills its list once in its constructor, while the language
 * dialog does so on each KactivateDialog, which must therefore run before its list shows anything.
 * Ok passes on only a fixed result code, so the choice itself is read from the dialog's selection
 * afterwards.
 */
#include "app/KConsoleSetupDialogs.h"

#include "foundation/KEditionLookups.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "ui/widgets/KLookAndFeel.h"

namespace
{
    // Interface text rows.
    constexpr int kTextOk = 79;
    constexpr int kTextLanguagePrompt = 715;
    constexpr int kTextRegionPrompt = 533;

    // Layout: the prompt over the list, Ok centred under it.
    constexpr int kMargin = 30;
    constexpr int kPromptTop = 15;
    constexpr int kPromptHeight = 80;
    // The prompt ends at 15 + 80 = 95, which leaves a gap of 10 above the list.
    constexpr int kChoiceTop = 105;
    constexpr int kChoiceHeight = 25;
    constexpr int kOkWidth = 80;
    constexpr int kOkHeight = 28;
    // Measured from the dialog's bottom edge up to the button's top: at height 380 the button runs
    // from 335 to 363.
    constexpr int kOkBottomInset = 45;
    constexpr juce::uint32 kOutlineColour = 0xff555555;

    // Returns the pointer by reference, so that KgetInstance can fill and KreleaseInstance can
    // empty the same static.
    std::unique_ptr<KConsoleLanguageSetupDialog>& cachedLanguageDialog()
    {
        static std::unique_ptr<KConsoleLanguageSetupDialog> instance;
        return instance;
    }

    std::unique_ptr<KConsoleRegionSetupDialog>& cachedRegionDialog()
    {
        static std::unique_ptr<KConsoleRegionSetupDialog> instance;
        return instance;
    }
}

//==============================================================================
KConsoleChoiceSetupDialog::KConsoleChoiceSetupDialog (int promptRow)
{
    promptLabel.setText (KUtility::KgetLocalizedText (promptRow), juce::dontSendNotification);
    promptLabel.setFont (juce::Font (gFontHeight18, juce::Font::plain));
    promptLabel.setJustificationType (juce::Justification::centredLeft);
    promptLabel.setColour (juce::Label::textColourId, juce::Colour (kPromptColour));
    promptLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (promptLabel);

    addAndMakeVisible (choiceBox);

    okButton.setButtonText (KUtility::KgetLocalizedText (kTextOk));
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    // Comes last because it triggers resized(), which places the three children.
    setSize (kDialogWidth, kDialogHeight);
}

KConsoleChoiceSetupDialog::~KConsoleChoiceSetupDialog()
{
    okButton.removeListener (this);
}

// The ids start at 1 because a ComboBox uses 0 for "nothing selected". A skipped name leaves a gap
// instead of shifting the rest: if index 1 of 0 to 2 has no name, the ids are 1 and 3, and id 3
// still leads back to index 2.
void KConsoleChoiceSetupDialog::kfillChoices (int count, const std::function<juce::String (int)>& nameOf, int indexToSelect)
{
    choiceBox.clear (juce::dontSendNotification);
    for (int index = 0; index < count; ++index)
        if (const auto name = nameOf (index); name.isNotEmpty())
            choiceBox.addItem (name, index + 1);

    // The wanted index can be missing because its name was empty or it lies out of range. With an
    // empty list nothing is selected, and kgetSelectedIndex then gives -1.
    if (choiceBox.indexOfItemId (indexToSelect + 1) >= 0)
        choiceBox.setSelectedId (indexToSelect + 1, juce::dontSendNotification);
    else if (choiceBox.getNumItems() > 0)
        choiceBox.setSelectedItemIndex (0, juce::dontSendNotification);
}

int KConsoleChoiceSetupDialog::kgetSelectedIndex() const
{
    const int id = choiceBox.getSelectedId();
    return id > 0 ? id - 1 : -1;
}

void KConsoleChoiceSetupDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
    g.setColour (juce::Colour (kOutlineColour));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}

void KConsoleChoiceSetupDialog::resized()
{
    const int width = getWidth();
    promptLabel.setBounds (kMargin, kPromptTop, width - 2 * kMargin, kPromptHeight);
    choiceBox.setBounds (kMargin, kChoiceTop, width - 2 * kMargin, kChoiceHeight);
    okButton.setBounds ((width - kOkWidth) / 2, getHeight() - kOkBottomInset, kOkWidth, kOkHeight);
}

void KConsoleChoiceSetupDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        KcloseWithResult (kResultOk);
}

//==============================================================================
KConsoleLanguageSetupDialog::KConsoleLanguageSetupDialog() : KConsoleChoiceSetupDialog (kTextLanguagePrompt) {}

KConsoleLanguageSetupDialog* KConsoleLanguageSetupDialog::KgetInstance()
{
    auto& instance = cachedLanguageDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsoleLanguageSetupDialog());
        // Registered only where the instance is made, so each creation has one registration; an
        // instance made again after a release registers anew.
        KregisterCachedDialogRelease (kReleaseRank, &KConsoleLanguageSetupDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsoleLanguageSetupDialog::KreleaseInstance()
{
    // Leaves the pointer null, so the next KgetInstance makes a fresh dialog. Pointers handed out
    // earlier are invalid from here on.
    cachedLanguageDialog().reset();
}

// Refills the list on each call, so an earlier selection is lost and the dialog starts again at
// the first entry.
void KConsoleLanguageSetupDialog::KactivateDialog()
{
    // This build's edition allows every language.
    kfillChoices (kNumLanguages, [] (int index) { return KUtility::KgetLanguageName (index); }, 0);
}

//==============================================================================
KConsoleRegionSetupDialog::KConsoleRegionSetupDialog() : KConsoleChoiceSetupDialog (kTextRegionPrompt)
{
    // This build's edition offers every region.
    kfillChoices (KUtility::kNumRegions, [] (int index) { return KUtility::KgetRegionName (index); },
                  KUtility::KgetSystemSettings().region);
}

// The list and its preselected region date from the moment the instance is made; a region changed
// in the settings later shows only after a release and a new creation.
KConsoleRegionSetupDialog* KConsoleRegionSetupDialog::KgetInstance()
{
    auto& instance = cachedRegionDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsoleRegionSetupDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KConsoleRegionSetupDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsoleRegionSetupDialog::KreleaseInstance()
{
    cachedRegionDialog().reset();
}
