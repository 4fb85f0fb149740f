#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KScrollWindow.h"

#include <memory>

class KControlBaseComponent;

/** The native command texts of one live control, as its DSP proxy builds them: the one that
    writes the control's value (not for a parameter the device only reads) and the one that
    reads it, in locked fields to copy into another maker's control program. Nothing is sent.
    One process-wide object, made with its dialog. Message thread. */
class KConsoleNativeControlStringScreen : public juce::Component
{
public:
    static constexpr int kSectionHeight = 90;
    static constexpr juce::uint32 kFieldColour = 0xff9a9a9a;

    KConsoleNativeControlStringScreen();
    ~KConsoleNativeControlStringScreen() override;

    /** The one screen, while its dialog exists. */
    static KConsoleNativeControlStringScreen* KgetScreen() noexcept;

    /** Takes the texts of the control's first proxy (null: none), shows the sections that
        apply and sets the height: 90, plus 90 for each section shown. */
    static void KactivateScreen (KControlBaseComponent* control);

    bool KisWriteShown() const noexcept { return showWrite; }
    bool KisReadShown() const noexcept { return showRead; }
    int KgetWriteTop() const noexcept { return writeTop; }
    int KgetReadTop() const noexcept { return readTop; }
    juce::TextEditor& KgetWriteField() noexcept { return writeField; }
    juce::TextEditor& KgetReadField() noexcept { return readField; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void kactivate (KControlBaseComponent* control);
    void kprepareField (juce::TextEditor& field, bool shown, const juce::String& text);

    juce::String writeText, readText;
    bool showWrite = false, showRead = false;
    int writeTop = kSectionHeight, readTop = kSectionHeight;
    juce::TextEditor writeField, readField;

    JUCE_DECLARE_NON_COPYABLE (KConsoleNativeControlStringScreen)
};

/** Hosts the native control string screen above a single "Ok", which ends the dialog with 1.
    No receiver acts on its result. One instance for the life of the console. */
class KConsoleNativeControlStringDialog : public KBaseDialog,
                                          public juce::Component,
                                          public juce::Button::Listener
{
public:
    static constexpr int kReleaseRank = 22;
    static constexpr int kOkResult = 1;
    static constexpr int kCallbackID = 6;

    ~KConsoleNativeControlStringDialog() override;

    static KConsoleNativeControlStringDialog* KgetInstance();
    static void KreleaseInstance();

    /** Activates the screen for the control (may be null). */
    static void KactivateDialog (KControlBaseComponent* control);

    KConsoleNativeControlStringScreen& KgetScreen() noexcept { return *screen; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    KConsoleNativeControlStringDialog();

    std::unique_ptr<KConsoleNativeControlStringScreen> screen;
    std::unique_ptr<KScrollWindow> scrollWindow;
    juce::TextButton okButton;

    friend struct std::default_delete<KConsoleNativeControlStringDialog>;
    JUCE_DECLARE_NON_COPYABLE (KConsoleNativeControlStringDialog)
};
