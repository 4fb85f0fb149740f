#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KScrollWindow.h"
#include "ui/widgets/KWorkAreaWindow.h"

/** The prompt and the list of the PC's IP interfaces, kept 175 high and centred in a taller
    window. */
class KNetworkInterfaceSelectionScreen : public KWorkAreaWindow
{
public:
    KNetworkInterfaceSelectionScreen();

    /** Takes the width, recomputes height and vertical offset from the visible height and
        takes the bounds (0, 0, width, height). */
    void KsetScreenWidth (int newWidth);

    void resized() override;

    juce::Label& KgetPromptLabel() noexcept { return promptLabel; }
    juce::ComboBox& KgetInterfaceBox() noexcept { return interfaceBox; }
    int KgetVerticalOffset() const noexcept { return verticalOffset; }

private:
    int width = 460;
    int height = 250;
    int verticalOffset = 0;
    juce::Label promptLabel;
    juce::ComboBox interfaceBox;

    JUCE_DECLARE_NON_COPYABLE (KNetworkInterfaceSelectionScreen)
};

/** Asks the engineer which local IP interface a task is to use. The result is the chosen
    item's id: k stands for entry k - 1 of the caller's list, 0 for none. It has only Ok, so
    closing the window answers what Ok would. Message thread. */
class KNetworkInterfaceSelectionDialog : public KBaseDialog,
                                         public juce::Component,
                                         public juce::Button::Listener,
                                         public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 20;

    ~KNetworkInterfaceSelectionDialog() override;

    static KNetworkInterfaceSelectionDialog* KgetInstance();
    static void KreleaseInstance();

    /** Shows the prompt and one item per non-empty entry (entry i under id i + 1), the first
        selected. */
    static void KactivateDialog (const juce::String& prompt, const juce::StringArray& interfaces);

    /** The selected item's id, 0 when nothing is selected (or no screen exists). */
    static int KgetSelectedInterfaceID();

    static KNetworkInterfaceSelectionScreen* KgetScreen();
    static KScrollWindow* KgetScrollWindow();

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    int KdialogDismissed() override;

    juce::TextButton& KgetOkButton() noexcept { return okButton; }

private:
    KNetworkInterfaceSelectionDialog();

    juce::TextButton okButton;

    JUCE_DECLARE_NON_COPYABLE (KNetworkInterfaceSelectionDialog)
};
