#pragma once

#include "foundation/KModalDialogs.h"

/** The console's real answer to the dialog seam: every question of the core is shown in the
    framework's standard alert window, with the icon and buttons of its kind. The blocking
    boxes run a modal loop and return the pressed button; the information box is shown and
    left open while the call returns. The user-interface start-up installs it. Message
    thread. */
class KAlertDialogHandler : public KDialogHandler
{
public:
    /** The name of the text field of the text-input box. */
    static constexpr const char* kTextFieldName = "UserInput";

    /** Every character of a password field is shown as this bullet. */
    static constexpr juce::juce_wchar kPasswordCharacter = 0x2022;

    KAlertDialogHandler() = default;

    KDialogAnswer KshowDialog (const KDialogRequest& request) override;

private:
    JUCE_DECLARE_NON_COPYABLE (KAlertDialogHandler)
};
