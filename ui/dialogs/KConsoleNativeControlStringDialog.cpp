/*
 * Shows the native write and read command texts of one control in a dialog with a single Ok
 * button. An activation runs from the dialog's static call through a file-wide screen pointer into
 * the screen, which asks the control's first DSP proxy for the texts, stacks the sections that
 * apply and sets its own height. Painting and layout then reuse the section flags and tops stored
 * by that activation. The dialog has to be built through its instance getter first, because an
 * activation without a screen does nothing.
 */
#include "ui/dialogs/KConsoleNativeControlStringDialog.h"

#include "dsp/KDSPParameterID.h"
#include "foundation/KLocalizedText.h"
#include "pages/KControlBaseComponent.h"
#include "proxies/KDSPProxy.h"
#include "ui/dialogs/KParameterRowLook.h"

namespace
{
    // Returns a reference to the owning pointer, so the getter can fill it and the release can
    // empty it.
    std::unique_ptr<KConsoleNativeControlStringDialog>& cachedNativeStringDialog()
    {
        static std::unique_ptr<KConsoleNativeControlStringDialog> instance;
        return instance;
    }

    // Not an owner: the screen's constructor sets it and its destructor clears it, which lets the
    // static calls reach the screen without going through the dialog.
    KConsoleNativeControlStringScreen* theNativeStringScreen = nullptr;

    /** The module type of parameters that the device only reads (meters, states). */
    constexpr juce::uint8 kNativeReadOnlyModuleType = 1;

    // Gives null for a control without proxies, so callers must check the result.
    KDSPProxy* nativeFirstProxyOf (const KControlBaseComponent& control)
    {
        const auto& proxies = control.KgetDSPProxies();
        return proxies.isEmpty() ? nullptr : proxies.getFirst();
    }

    // Only the first parameter ID decides; a control without an ID counts as writable and gets
    // both sections.
    bool nativeIsReadOnlyParameter (const KControlBaseComponent& control)
    {
        const auto* identifier = control.KhasDSPParameterID() ? control.KgetDSPParameterID (0) : nullptr;
        return identifier != nullptr && identifier->KgetModuleType() == kNativeReadOnlyModuleType;
    }
}

KConsoleNativeControlStringScreen::KConsoleNativeControlStringScreen()
{
    theNativeStringScreen = this;
    for (auto* field : { &writeField, &readField })
        field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (kFieldColour));
    setSize (580, 290);
}

KConsoleNativeControlStringScreen::~KConsoleNativeControlStringScreen()
{
    // The check keeps the registration of another screen that was constructed after this one.
    if (theNativeStringScreen == this)
        theNativeStringScreen = nullptr;
}

KConsoleNativeControlStringScreen* KConsoleNativeControlStringScreen::KgetScreen() noexcept
{
    return theNativeStringScreen;
}

void KConsoleNativeControlStringScreen::KactivateScreen (KControlBaseComponent* control)
{
    if (theNativeStringScreen != nullptr)
        theNativeStringScreen->kactivate (control);
}

void KConsoleNativeControlStringScreen::kprepareField (juce::TextEditor& field, bool shown, const juce::String& text)
{
    if (! shown)
    {
        removeChildComponent (&field);
        field.setVisible (false);
        return;
    }

    // Adding as a child leaves the visible flag alone, so it is set separately below.
    if (field.getParentComponent() != this)
        addChildComponent (field);
    field.setVisible (true);
    field.setEnabled (false);
    field.setMultiLine (true, true);
    field.setText (text, juce::dontSendNotification);
}

// Stacks the sections below a 90 pixel heading by letting the height grow. A writable control gets
// the write section at 90, the read section at 180 and a height of 270; a read-only one gets the
// read section at 90 and a height of 180; null leaves 90.
void KConsoleNativeControlStringScreen::kactivate (KControlBaseComponent* control)
{
    int height = kSectionHeight;
    showRead = control != nullptr;
    showWrite = control != nullptr && ! nativeIsReadOnlyParameter (*control);
    auto* proxy = control != nullptr ? nativeFirstProxyOf (*control) : nullptr;

    if (showWrite)
    {
        writeTop = height;
        if (proxy != nullptr)
            proxy->KobtainDSPWriteCommandString (control->KgetCurrentValue(), writeText);
        height += kSectionHeight;
    }
    // Runs for a hidden section too, so that a field left from an earlier control is taken out.
    kprepareField (writeField, showWrite, writeText);

    if (showRead)
    {
        readTop = height;
        if (proxy != nullptr)
            proxy->KobtainDSPReadCommandString (readText);
        height += kSectionHeight;
    }
    kprepareField (readField, showRead, readText);

    setSize (getWidth(), height);
    // A size change alone triggers a layout only when the size really differs, so the fields are
    // placed explicitly.
    resized();
    repaint();
}

void KConsoleNativeControlStringScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (KBaseDialog::kBackgroundColour));
    const int w = getWidth();

    const auto section = [&g, w] (int top, int titleRow)
    {
        KParameterRowLook::KdrawSection (g, w, top, 80, KUtility::KgetLocalizedText (titleRow), w - 110);
    };
    if (showWrite)
        section (writeTop, 661);
    if (showRead)
        section (readTop, 662);

    g.setColour (juce::Colour (KBaseDialog::kSectionTitleColour));
    g.setFont (juce::Font (15.0f));
    g.drawFittedText (KUtility::KgetLocalizedText (663), 50, 20, w - 100, 80, juce::Justification::topLeft, 2);
}

void KConsoleNativeControlStringScreen::resized()
{
    const int w = getWidth();
    if (showWrite)
        writeField.setBounds (75, writeTop + 20, w - 145, 40);
    if (showRead)
        readField.setBounds (75, readTop + 20, w - 145, 40);
}

//==============================================================================
KConsoleNativeControlStringDialog::KConsoleNativeControlStringDialog()
    : screen (std::make_unique<KConsoleNativeControlStringScreen>()),
      scrollWindow (std::make_unique<KScrollWindow>())
{
    scrollWindow->setViewedComponent (screen.get(), false);
    addAndMakeVisible (*scrollWindow);
    okButton.setButtonText (KUtility::KgetLocalizedText (79));
    okButton.addListener (this);
    addAndMakeVisible (okButton);
    setSize (600, 340);
}

KConsoleNativeControlStringDialog::~KConsoleNativeControlStringDialog()
{
    okButton.removeListener (this);
    // The screen is detached before it is deleted, so the scroll window never holds a dangling
    // pointer.
    scrollWindow->setViewedComponent (nullptr, false);
    screen.reset();
    scrollWindow.reset();
}

KConsoleNativeControlStringDialog* KConsoleNativeControlStringDialog::KgetInstance()
{
    auto& instance = cachedNativeStringDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsoleNativeControlStringDialog());
        // Registered once for each construction, so the release is known only when there is an
        // instance to delete.
        KregisterCachedDialogRelease (kReleaseRank, &KConsoleNativeControlStringDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsoleNativeControlStringDialog::KreleaseInstance()
{
    cachedNativeStringDialog().reset();
}

void KConsoleNativeControlStringDialog::KactivateDialog (KControlBaseComponent* control)
{
    KConsoleNativeControlStringScreen::KactivateScreen (control);
}

void KConsoleNativeControlStringDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    scrollWindow->setSize (w - 4, h - 54);
    // The height stays as the activation set it; only the width follows the dialog. At a dialog
    // width of 600 this gives max(580, 576) = 580.
    screen->setSize (juce::jmax (580, w - 24), screen->getHeight());
    okButton.setBounds ((w - 4) / 2 - 35, h - 39, 70, 30);
}

void KConsoleNativeControlStringDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

void KConsoleNativeControlStringDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        KcloseWithResult (kOkResult);
}
