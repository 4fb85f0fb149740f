/*
 * Keeps one process-wide launcher function and passes dialog requests to it, so the views need no
 * link to the code that shows the dialogs.
 */
#include "ui/controlviews/KControlViewDialogs.h"

#include "foundation/KLogger.h"

#include <juce_events/juce_events.h>

namespace
{
    KControlViewDialogs::KLauncher& klauncher()
    {
        // Built on first use, so it exists however early a launcher is installed.
        static KControlViewDialogs::KLauncher launcher;
        return launcher;
    }
}

KControlViewDialogs::KLauncher KControlViewDialogs::KsetLauncher (KLauncher launcher)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto previous = std::move (klauncher());
    klauncher() = std::move (launcher);
    return previous;
}

bool KControlViewDialogs::KhasLauncher()
{
    return static_cast<bool> (klauncher());
}

bool KControlViewDialogs::Klaunch (const KControlDialogRequest& request)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! klauncher())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KControlViewDialogs->Klaunch: No dialog launcher installed");
        return false;
    }
    return klauncher() (request);
}
