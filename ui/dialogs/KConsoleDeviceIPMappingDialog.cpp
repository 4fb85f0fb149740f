/*
 * Edits a device's control address and its parameter values, and gives the values back to the
 * caller only on Ok. KactivateDialog() passes everything to the single screen, which copies the
 * values, builds the parameter rows and sizes itself. Entries are accepted on Return or loss of
 * focus; each time the editors are filled again from the stored state, so a rejected text
 * disappears. The address is not written back but read through KgetIPAddressText(). The caller's
 * values and the parameter list are held by pointer and must outlive their use here.
 */
#include "ui/dialogs/KConsoleDeviceIPMappingDialog.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KNetworkAddress.h"
#include "thirdparty/KGenericTypedValue.h"
#include "ui/dialogs/KParameterRowLook.h"

namespace
{
    std::unique_ptr<KConsoleDeviceIPMappingDialog>& cachedIPMappingDialog()
    {
        static std::unique_ptr<KConsoleDeviceIPMappingDialog> instance;
        return instance;
    }

    // Set by the screen's constructor and cleared by its destructor, so it follows the life of the
    // cached dialog.
    KConsoleDeviceIPMappingScreen* theIPMappingScreen = nullptr;
}

KConsoleDeviceIPMappingScreen::KConsoleDeviceIPMappingScreen()
{
    theIPMappingScreen = this;
    ipCaption.setText (KUtility::KgetLocalizedText (429), juce::dontSendNotification);
    KParameterRowLook::KstyleLabel (ipCaption);
    KParameterRowLook::KstyleEditor (ipEditor);
    ipEditor.addListener (this);
    addAndMakeVisible (ipCaption);
    addAndMakeVisible (ipEditor);
    setSize (560, 150);
}

KConsoleDeviceIPMappingScreen::~KConsoleDeviceIPMappingScreen()
{
    ipEditor.removeListener (this);
    // The rows took this screen as listener in KbuildParameterRows() and, as a member, are
    // destroyed only after this body.
    rows.KremoveListener (*this);
    // The comparison keeps the entry of another screen that has registered since.
    if (theIPMappingScreen == this)
        theIPMappingScreen = nullptr;
}

KConsoleDeviceIPMappingScreen* KConsoleDeviceIPMappingScreen::KgetScreen() noexcept
{
    return theIPMappingScreen;
}

void KConsoleDeviceIPMappingScreen::KactivateScreen (const juce::String& newIPText, KDeviceGenericParameterID* values,
                                                      const KParameterList* list)
{
    parameterList = list;
    ipText = newIPText;
    callerValues = values;
    if (values != nullptr)
        working.KcopyFrom (values);

    rowCount = list != nullptr ? (int) list->size() : 0;
    KbuildParameterRows();
    KrefreshValueTexts();

    hasParameters = rowCount > 0;
    // Three parameters give 75 + 30 + 75 = 180 pixels; without parameters the screen ends below
    // the address group at 10 + 55 = 65.
    setSize (getWidth(), hasParameters ? kParameterGroupTop + 30 + kRowHeight * rowCount : kIPGroupTop + 55);
}

void KConsoleDeviceIPMappingScreen::KbuildParameterRows()
{
    rows.KsetRows (*this, *this, parameterList);
    // Called directly because setting an unchanged size does not trigger it, and freshly made rows
    // would then have no bounds.
    resized();
}

void KConsoleDeviceIPMappingScreen::KrefreshValueTexts()
{
    // Sent without notification, so that refilling the editor does not call this listener again.
    ipEditor.setText (ipText, juce::dontSendNotification);
    rows.KshowValues (working, KGenericTypedValue::kFrameworkText);
}

void KConsoleDeviceIPMappingScreen::KacceptEditorText (juce::TextEditor& editor)
{
    const auto text = editor.getText();
    if (&editor == &ipEditor)
    {
        juce::uint8 bytes[4] = {};
        // An empty address is not stored and raises no warning; the refresh at the end brings the
        // last accepted one back.
        if (text.isNotEmpty())
        {
            // 0.0.0.0 converts but addresses no device.
            if (KUtility::KconvertIPTextToBytes (text, bytes) && (bytes[0] | bytes[1] | bytes[2] | bytes[3]) != 0)
                ipText = text;
            else
                KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (53));
        }
    }
    else
    {
        rows.KacceptValue (working, editor);
    }
    // Runs after a rejected entry too, which is what puts the stored text back into the editor.
    KrefreshValueTexts();
}

// Reads the pointer given at activation, so that holder must still exist when Ok is pressed.
void KConsoleDeviceIPMappingScreen::KcopyValuesToCaller()
{
    if (callerValues != nullptr)
        callerValues->KcopyFrom (&working);
}

void KConsoleDeviceIPMappingScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (KBaseDialog::kBackgroundColour));

    const auto group = [&g, this] (int top, int height, int titleWidth, int textRow)
    {
        KParameterRowLook::KdrawSection (g, getWidth(), top, height, KUtility::KgetLocalizedText (textRow), titleWidth);
    };

    group (kIPGroupTop, 55, 500, 641);
    // Uses the same height term as KactivateScreen(), so the group ends at the screen's lower
    // edge: two rows reach from 75 to 155.
    if (hasParameters)
        group (kParameterGroupTop, 30 + kRowHeight * rowCount, 400, 656);
}

void KConsoleDeviceIPMappingScreen::resized()
{
    const int w = getWidth();
    ipCaption.setBounds (70, 30, 100, 20);
    // Ends 70 pixels before the right edge; a screen 620 wide gives an editor of 375.
    ipEditor.setBounds (175, 30, w - 245, 20);
    rows.KlayOut (95, kRowHeight, { 70, 95, 100, 20 }, 175, 345, w - 415);
}

//==============================================================================
KConsoleDeviceIPMappingDialog::KConsoleDeviceIPMappingDialog()
    : screen (std::make_unique<KConsoleDeviceIPMappingScreen>()),
      scrollWindow (std::make_unique<KScrollWindow>())
{
    scrollWindow->setViewedComponent (screen.get(), false);
    addAndMakeVisible (*scrollWindow);
    okButton.setButtonText (KUtility::KgetLocalizedText (79));
    cancelButton.setButtonText (KUtility::KgetLocalizedText (80));
    for (auto* button : { &okButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
    setSize (kDialogWidth, 130);
}

KConsoleDeviceIPMappingDialog::~KConsoleDeviceIPMappingDialog()
{
    okButton.removeListener (this);
    cancelButton.removeListener (this);
    // Detached first, since the screen is freed before the scroll window.
    scrollWindow->setViewedComponent (nullptr, false);
    screen.reset();
    scrollWindow.reset();
}

KConsoleDeviceIPMappingDialog* KConsoleDeviceIPMappingDialog::KgetInstance()
{
    auto& instance = cachedIPMappingDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsoleDeviceIPMappingDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KConsoleDeviceIPMappingDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsoleDeviceIPMappingDialog::KreleaseInstance()
{
    cachedIPMappingDialog().reset();
}

void KConsoleDeviceIPMappingDialog::KactivateDialog (const juce::String& ipText, KDeviceGenericParameterID* values,
                                                     const KConsoleDeviceIPMappingScreen::KParameterList* list)
{
    // Creates the dialog when there is none yet, so this may be the first call.
    KgetInstance()->screen->KactivateScreen (ipText, values, list);
}

void KConsoleDeviceIPMappingDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

void KConsoleDeviceIPMappingDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    scrollWindow->setSize (w - 4, h - 54);
    // The screen stays 620 wide until the dialog reaches 644 and grows with it from there. The
    // default width of 640 gives 636, which is below the limit.
    screen->setSize (w - 4 < 640 ? 620 : w - 24, screen->getHeight());
    okButton.setBounds ((w - 4) / 2 - 110, h - 39, 70, 30);
    cancelButton.setBounds ((w - 4) / 2 + 40, h - 39, 70, 30);
}

void KConsoleDeviceIPMappingDialog::focusGained (juce::Component::FocusChangeType)
{
    // A component that is not showing cannot take the keyboard focus, so it is passed on only when
    // the screen is visible.
    if (screen->isShowing())
        screen->grabKeyboardFocus();
}

void KConsoleDeviceIPMappingDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        // The copy comes before the close, so the caller's holder is already up to date when the
        // result arrives.
        screen->KcopyValuesToCaller();
        KcloseWithResult (kOkResult);
    }
    else if (button == &cancelButton)
    {
        // The edits stay in the working copy, and the next activation with non-null values
        // overwrites them.
        KcloseWithResult (kCancelResult);
    }
}
