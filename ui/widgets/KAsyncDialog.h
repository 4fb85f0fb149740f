#pragma once

#include "ui/widgets/KModalDialogResultListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

/** What a dialog's content component answers when its window is closed by the title-bar close
    button or by Escape. Without it such a window ends with 0. A dialog whose Cancel button ends
    it with another result implements this to report that result (and may do what that button
    does), so that closing the window is never mistaken for acceptance. */
class KDialogDismissHandler
{
public:
    virtual ~KDialogDismissHandler() = default;

    /** The window is being closed without a button of the dialog: the result it ends with,
        or KUtility::kDialogStaysOpen when the dialog refuses to close now (as its own button
        would while an operation runs). Message thread. */
    virtual int KdialogDismissed() = 0;
};

namespace KUtility
{
    /** The result of a window closed by its close button or Escape when its content names
        none. */
    inline constexpr int kDialogCloseResult = 0;

    /** What a KDialogDismissHandler answers to keep its window open. */
    inline constexpr int kDialogStaysOpen = std::numeric_limits<int>::min();

    /** Shows the content component (not owned: it outlives the window and is reused) in a
        modal window of its own with the native title bar, centred on and in front of the
        window it belongs to (KtieDialogToOwner), and returns at once. When the window's
        modal state ends, a callback ID above 0 has the result dispatched to every
        KModalDialogResultListener; with 0 or below nobody is told. The window deletes itself
        when it closes. The content gets the keyboard focus. Message thread. */
    void KlaunchAsyncDialog (juce::Component* content, const juce::String& title, bool resizable, bool escapeCloses, int callbackID);
}
