/*
 * Lets the user name a CAN page, pick its layout and choose its bus ID, for a new page or an
 * existing one. KactivateDialog loads the stored answer and sets the controls from it without
 * notifications. After that the listener callbacks write accepted edits back to pageName,
 * resourceName and busID, asking the controller about names and bus IDs. A refused edit puts the
 * control back to the stored value, and KgetResult reads those members rather than the controls.
 * One instance is made on demand and reused, so it has to be activated again before each use.
 */
#include "ui/dialogs/KAsyncCANPanelConfigDialog.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "project/KCANControllerContainer.h"
#include "project/KControlPanelCANContainer.h"
#include "ui/dialogs/KPromptLayout.h"
#include "ui/widgets/KLookAndFeel.h"

#include <memory>

namespace
{
    std::unique_ptr<KAsyncCANPanelConfigDialog>& cachedCANPageDialog()
    {
        static std::unique_ptr<KAsyncCANPanelConfigDialog> instance;
        return instance;
    }

    constexpr int kCANPageHeadingRow = 869;      // "CAN Panel Configuration"
    constexpr int kCANPageNameRow = 114;         // "Name"
    constexpr int kCANPageTypeRow = 115;         // "Type"
    constexpr int kCANPageBusIDRow = 870;        // " CAN Bus ID"
    constexpr int kCANPageNameInUseMessage = 121;
    constexpr int kCANPageBusIDInUseMessage = 428;
    constexpr float kCANPageFontHeight = 15.0f;
}

// The two tables are parallel: entry i of one belongs to entry i of the other and to combo id i +
// 1. "4 Buttons" is index 1, id 2 and CAN_S4_xml. A reordered or added entry must be matched in
// both.
const char* const KAsyncCANPanelConfigDialog::kLayoutNames[kNumLayouts] = { "4 Buttons 1 Knob", "4 Buttons", "1 Knob" };
const char* const KAsyncCANPanelConfigDialog::kLayoutResources[kNumLayouts] = { "CAN_S4K1_xml", "CAN_S4_xml", "CAN_K1_xml" };

KAsyncCANPanelConfigDialog::KAsyncCANPanelConfigDialog()
{
    for (int i = 0; i < kNumLayouts; ++i)
        layoutBox.addItem (kLayoutNames[i], i + 1);
    // Ids are shifted by one because a JUCE combo box uses id 0 for no selection, so bus ID 0 is
    // item 1.
    for (int id = 0; id <= KCANControllerContainer::kHighestBusID; ++id)
        busIDBox.addItem (juce::String (id), id + 1);

    for (auto* box : { &layoutBox, &busIDBox })
    {
        box->setColour (juce::ComboBox::backgroundColourId, juce::Colour (kEditableFieldColour));
        // Dark text: the shared look's light text would vanish on the light box.
        box->setColour (juce::ComboBox::textColourId, juce::Colour (KLookAndFeel::kLabelTextColour));
        box->addListener (this);
        addAndMakeVisible (*box);
    }

    nameField.setMultiLine (false);
    nameField.setFont (juce::Font (kCANPageFontHeight));
    nameField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (kEditableFieldColour));
    nameField.setColour (juce::TextEditor::textColourId, juce::Colour (KLookAndFeel::kLabelTextColour));
    nameField.addListener (this);
    addAndMakeVisible (nameField);

    okButton.setButtonText (KUtility::KgetLocalizedText (79));
    cancelButton.setButtonText (KUtility::KgetLocalizedText (80));
    okButton.addListener (this);
    cancelButton.addListener (this);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    setSize (500, 280);
}

KAsyncCANPanelConfigDialog::~KAsyncCANPanelConfigDialog()
{
    layoutBox.removeListener (this);
    busIDBox.removeListener (this);
    nameField.removeListener (this);
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

KAsyncCANPanelConfigDialog* KAsyncCANPanelConfigDialog::KgetInstance()
{
    auto& instance = cachedCANPageDialog();
    if (instance == nullptr)
    {
        instance.reset (new KAsyncCANPanelConfigDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KAsyncCANPanelConfigDialog::KreleaseInstance);
    }
    return instance.get();
}

void KAsyncCANPanelConfigDialog::KreleaseInstance()
{
    cachedCANPageDialog().reset();
}

void KAsyncCANPanelConfigDialog::KactivateDialog (KCANControllerContainer* newController, KControlPanelCANContainer* newPage,
                                                  const juce::String& proposedName)
{
    controller = newController;
    page = newPage;

    if (page == nullptr)
    {
        pageName = proposedName;
        nameField.setText (pageName, false);
        layoutBox.setEnabled (true);
        layoutBox.setSelectedId (1, juce::dontSendNotification);
        resourceName = kLayoutResources[0];
        busID = controller != nullptr ? controller->KgetFreeBusID() : 0;
    }
    else
    {
        // Made from the bus ID, not the stored suffix text: a page read from a file has none.
        pageName = page->KgetName().replace (" (ID:" + juce::String ((int) page->KgetBusID()) + ")", {});
        // With bus ID 3, "Panel (ID:3)" is shown as "Panel"; a name without that exact suffix is
        // shown as it is.
        nameField.setText (pageName, false);
        layoutBox.setEnabled (false);
        resourceName = page->KgetResourceName();
        // Id 0 first shows no layout, and a match in the table then selects one. A template
        // outside the table leaves the box blank, while resourceName still returns it unchanged.
        layoutBox.setSelectedId (0, juce::dontSendNotification);
        for (int i = 0; i < kNumLayouts; ++i)
            if (resourceName == kLayoutResources[i])
                layoutBox.setSelectedId (i + 1, juce::dontSendNotification);
        busID = page->KgetBusID();
    }

    // No free bus ID (the editor opens nothing then) shows none.
    busIDBox.setSelectedId (busID <= KCANControllerContainer::kHighestBusID ? busID + 1 : 0, juce::dontSendNotification);
}

void KAsyncCANPanelConfigDialog::KgetResult (juce::String& outName, juce::String& outResourceName, juce::uint8& outBusID) const
{
    outName = pageName;
    outResourceName = resourceName;
    outBusID = busID;
}

void KAsyncCANPanelConfigDialog::ktakeNameEntry()
{
    // Without a controller the name is taken as typed. Otherwise a returned name equal to the
    // typed one means it can be used, and the || then skips the question; a different one is
    // offered to the user, and a refusal restores the last accepted name.
    const auto typed = nameField.getText();
    const auto unique = controller != nullptr ? controller->KgetUniqueChildName (typed) : typed;

    if (unique == typed
        || KUtility::KshowYesNoBox (KUtility::KgetLocalizedMessageText (kCANPageNameInUseMessage) + unique))
        pageName = unique;
    else
        nameField.setText (pageName, false);
}

void KAsyncCANPanelConfigDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The three rows at 70, 95 and 120 must match the captions drawn in paint(), which are not
    // child components and do not move along.
    nameField.setBounds (225, 70, 200, 20);
    layoutBox.setBounds (225, 95, 200, 20);
    busIDBox.setBounds (225, 120, 200, 20);
    okButton.setBounds (w / 2 - 110, h - 40, 70, 30);
    cancelButton.setBounds (w / 2 + 40, h - 40, 70, 30);
}

void KAsyncCANPanelConfigDialog::paint (juce::Graphics& g)
{
    KPromptLayout::Kpaint (g, getLocalBounds());

    g.setColour (juce::Colour (KLookAndFeel::kLabelTextColour));
    g.setFont (juce::Font ((float) kHeadingFontHeight));
    g.drawText (KUtility::KgetLocalizedText (kCANPageHeadingRow), 75, 20, getWidth() - 150, 20, juce::Justification::centred);

    g.setFont (juce::Font (kCANPageFontHeight));
    g.drawText (KUtility::KgetLocalizedText (kCANPageNameRow), 75, 70, 120, 20, juce::Justification::centredRight);
    g.drawText (KUtility::KgetLocalizedText (kCANPageTypeRow), 75, 95, 120, 20, juce::Justification::centredRight);
    g.drawText (KUtility::KgetLocalizedText (kCANPageBusIDRow), 75, 120, 120, 20, juce::Justification::centredRight);
}

void KAsyncCANPanelConfigDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        KcloseWithResult (0);
    else if (button == &cancelButton)
        KcloseWithResult (1);
}

void KAsyncCANPanelConfigDialog::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &layoutBox)
    {
        const int id = layoutBox.getSelectedId();
        // Id 0, no selection, must not index the table at -1.
        if (id >= 1 && id <= kNumLayouts)
            resourceName = kLayoutResources[id - 1];
    }
    else if (box == &busIDBox)
    {
        const int id = busIDBox.getSelectedId();
        if (id < 1 || id > KCANControllerContainer::kHighestBusID + 1)
            return;

        // The range test above also guards this cast, since id 0 would wrap to 255.
        const auto chosen = (juce::uint8) (id - 1);
        // The edited page's own bus ID counts as used, as the controller sees it.
        if (controller == nullptr || controller->KisBusIDFree (chosen))
        {
            busID = chosen;
        }
        else
        {
            KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (kCANPageBusIDInUseMessage));
            // Back to the stored ID: with 3 stored and 5 refused, item 4 is selected again. A
            // notification here would run this callback once more and test the stored ID, which
            // counts as used when it is the edited page's own.
            busIDBox.setSelectedId (busID <= KCANControllerContainer::kHighestBusID ? busID + 1 : 0, juce::dontSendNotification);
        }
    }
}

void KAsyncCANPanelConfigDialog::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &nameField)
        ktakeNameEntry();
}

// Leaving the field commits the name just as Return does, so a typed name need not be confirmed by
// a key.
void KAsyncCANPanelConfigDialog::textEditorFocusLost (juce::TextEditor& editor)
{
    if (&editor == &nameField)
        ktakeNameEntry();
}

// Escape drops the typed text without asking and returns to the last accepted name.
void KAsyncCANPanelConfigDialog::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &nameField)
        nameField.setText (pageName, false);
}

int KAsyncCANPanelConfigDialog::KdialogDismissed()
{
    // Closing the window is Cancel: the editor must not make or change the page.
    return 1;
}
