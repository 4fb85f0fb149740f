/*
 * Asks the user for one network interface and answers with its one-based place in the given list,
 * or 0 when none is selected. KgetInstance builds the dialog, whose screen and scroll window live
 * in statics beside it; KactivateDialog then fills the prompt and the box, so it has to come after
 * KgetInstance and before the answer is read. When resized, the dialog passes its width to the
 * screen, which derives its height and centring from the visible area.
 */
#include "ui/dialogs/KNetworkInterfaceSelectionDialog.h"

#include "foundation/KLocalizedText.h"
#include "ui/widgets/KLookAndFeel.h"

#include <memory>

namespace
{
    std::unique_ptr<KNetworkInterfaceSelectionDialog>& cachedInterfaceDialog()
    {
        static std::unique_ptr<KNetworkInterfaceSelectionDialog> instance;
        return instance;
    }

    // Made by the dialog's constructor and deleted by its destructor.
    std::unique_ptr<KNetworkInterfaceSelectionScreen>& interfaceScreen()
    {
        static std::unique_ptr<KNetworkInterfaceSelectionScreen> screen;
        return screen;
    }

    std::unique_ptr<KScrollWindow>& interfaceScrollWindow()
    {
        static std::unique_ptr<KScrollWindow> window;
        return window;
    }

    // The interface box ends at 130 + 25 = 155, and 20 more below it match the margin above the
    // prompt.
    constexpr int kInterfaceContentHeight = 175;
}

KNetworkInterfaceSelectionScreen::KNetworkInterfaceSelectionScreen()
{
    KsetFillBackground (false);
    promptLabel.setText (KUtility::KgetLocalizedMessageText (27), juce::dontSendNotification);
    promptLabel.setJustificationType (juce::Justification::centred);
    promptLabel.setFont (juce::Font (15.0f));
    promptLabel.setInterceptsMouseClicks (false, false);
    // Dark texts: the shared look's light text would vanish on the window's light grey.
    promptLabel.setColour (juce::Label::textColourId, juce::Colour (KBaseDialog::kPromptColour));
    interfaceBox.setColour (juce::ComboBox::textColourId, juce::Colour (KLookAndFeel::kLabelTextColour));
    interfaceBox.setJustificationType (juce::Justification::centred);
    interfaceBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (KBaseDialog::kEditableFieldColour));
    addAndMakeVisible (promptLabel);
    addAndMakeVisible (interfaceBox);
    setSize (width, height);
}

// The content is centred when the visible area is taller than 175 and otherwise keeps 175 and
// scrolls: 200 visible gives a height of 200 and an offset of 12, 150 visible gives 175 and 0.
// Outside a viewport the display's user area counts as visible.
void KNetworkInterfaceSelectionScreen::KsetScreenWidth (int newWidth)
{
    width = newWidth;

    int visibleHeight = 0;
    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        visibleHeight = viewport->getMaximumVisibleHeight();
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        visibleHeight = display->userArea.getHeight();

    height = kInterfaceContentHeight;
    verticalOffset = 0;
    if (visibleHeight > kInterfaceContentHeight)
    {
        height = visibleHeight;
        verticalOffset = (visibleHeight - kInterfaceContentHeight) / 2;
    }

    // The offset must be set by now, as a changed size runs resized from here. An unchanged size
    // needs no new layout, because the offset follows from the height.
    setBounds (0, 0, width, height);
}

void KNetworkInterfaceSelectionScreen::resized()
{
    const int w = getWidth();
    int contentWidth = w;
    int left = 0;
    // Beyond 450 the content stops growing and is centred: a width of 460 gives a left edge of 5
    // and a box 350 wide.
    if (w > 450)
    {
        contentWidth = 450;
        left = (w - 450) / 2;
    }

    promptLabel.setBounds (left, verticalOffset + 20, contentWidth, 90);
    interfaceBox.setBounds (left + 50, verticalOffset + 130, contentWidth - 100, 25);
}

KNetworkInterfaceSelectionDialog::KNetworkInterfaceSelectionDialog()
{
    interfaceScrollWindow() = std::make_unique<KScrollWindow>();
    interfaceScreen() = std::make_unique<KNetworkInterfaceSelectionScreen>();
    auto& scroll = *interfaceScrollWindow();
    scroll.setViewedComponent (interfaceScreen().get(), false);
    scroll.setScrollBarsShown (true, false, true, true);
    addAndMakeVisible (scroll);

    okButton.setButtonText (KUtility::KgetLocalizedText (79));
    okButton.addListener (this);
    addAndMakeVisible (okButton);
    setSize (460, 250);
}

KNetworkInterfaceSelectionDialog::~KNetworkInterfaceSelectionDialog()
{
    okButton.removeListener (this);
    // The scroll window only borrows the screen, so it lets go of it before the screen is deleted.
    if (auto& scroll = interfaceScrollWindow())
        scroll->setViewedComponent (nullptr, false);
    interfaceScreen().reset();
    interfaceScrollWindow().reset();
}

KNetworkInterfaceSelectionDialog* KNetworkInterfaceSelectionDialog::KgetInstance()
{
    auto& instance = cachedInterfaceDialog();
    if (instance == nullptr)
    {
        instance.reset (new KNetworkInterfaceSelectionDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KNetworkInterfaceSelectionDialog::KreleaseInstance);
    }
    return instance.get();
}

void KNetworkInterfaceSelectionDialog::KreleaseInstance()
{
    cachedInterfaceDialog().reset();
}

KNetworkInterfaceSelectionScreen* KNetworkInterfaceSelectionDialog::KgetScreen()
{
    return interfaceScreen().get();
}

KScrollWindow* KNetworkInterfaceSelectionDialog::KgetScrollWindow()
{
    return interfaceScrollWindow().get();
}

void KNetworkInterfaceSelectionDialog::KactivateDialog (const juce::String& prompt, const juce::StringArray& interfaces)
{
    auto* screen = KgetScreen();
    if (screen == nullptr)
        return;

    auto& box = screen->KgetInterfaceBox();
    box.clear (juce::dontSendNotification);

    // An empty entry adds no item; the later ones keep the ids of their positions.
    for (int i = 0; i < interfaces.size(); ++i)
        if (interfaces[i].isNotEmpty())
            box.addItem (interfaces[i], i + 1);

    // Selects the first item by its own id, which need not be 1: with an empty first entry the box
    // starts at id 2. Without items, 0 leaves nothing selected.
    box.setSelectedId (box.getNumItems() > 0 ? box.getItemId (0) : 0, juce::sendNotificationAsync);
    screen->KgetPromptLabel().setText (prompt, juce::dontSendNotification);
}

// The id is the index in the given list plus 1, empty entries counted: for "A", "", "C" the choice
// of "C" gives 3. 0 means no selection or no dialog.
int KNetworkInterfaceSelectionDialog::KgetSelectedInterfaceID()
{
    auto* screen = KgetScreen();
    return screen != nullptr ? screen->KgetInterfaceBox().getSelectedId() : 0;
}

void KNetworkInterfaceSelectionDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The scroll window is sized first, since KsetScreenWidth reads the visible height from it.
    if (auto* scroll = KgetScrollWindow())
        scroll->setSize (w, h - 50);
    if (auto* screen = KgetScreen())
        screen->KsetScreenWidth (w);
    okButton.setBounds ((w - 70) / 2, h - 40, 70, 30);
}

void KNetworkInterfaceSelectionDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton && KgetScreen() != nullptr)
        KcloseWithResult (KgetSelectedInterfaceID());
}

int KNetworkInterfaceSelectionDialog::KdialogDismissed()
{
    // Only Ok: closing the window answers what Ok would.
    return KgetSelectedInterfaceID();
}
