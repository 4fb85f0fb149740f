#include "ui/widgets/KAsyncDialog.h"

#include "foundation/KLogger.h"
#include "ui/widgets/KDialogOwner.h"
#include "ui/widgets/KLookAndFeel.h"
#include "ui/widgets/KPopupMenuParent.h"

namespace
{
    /** The framework's dialog window as its launch options make it, except that closing it
        without a button of the dialog asks the content for the result. */
    class AsyncDialogWindow : public juce::DialogWindow
    {
    public:
        AsyncDialogWindow (juce::Component& content, const juce::String& title, bool resizable, bool escapeCloses)
            : juce::DialogWindow (title, juce::Colour (KLookAndFeel::kDialogBackgroundColour), escapeCloses, false),
              escapeAllowed (escapeCloses)
        {
            // The native title bar first: the window is then sized round the content without
            // the framework's own frame, which the switch would otherwise hand to the content,
            // and a reused content would grow by it at every launch.
            setUsingNativeTitleBar (true);
            setResizable (resizable, false);
            // No size limits for the native window (the framework's window sets a minimum of
            // its own, no dialog sets any): with limits, the framework writes them anew into
            // the window's size hints whenever it hears the window moved, dropping the mark
            // that its place was chosen. It hears of the move made before the window is shown
            // only after asking to show it, and where it wrote before the window manager read
            // the hints, the dialog opened wherever the manager's own rules put it.
            setConstrainer (nullptr);
            setContentNonOwned (&content, true);
            // Placed over the window it belongs to as it is launched (KtieDialogToOwner).
            centreWithSize (getWidth(), getHeight());
            // The native window is made only now, hidden, at its size and place. Made earlier,
            // it would be remade by the title-bar and resize switches above, which show the
            // remade window at once, empty and at the top left of the screen: the main window
            // kept a blank patch of it, and under a window manager the late resize could lose
            // to the first size, leaving the reused content that small for good.
            addToDesktop();
        }

        void closeButtonPressed() override { dismiss(); }

        bool escapeKeyPressed() override
        {
            if (! escapeAllowed)
                return false;

            dismiss();
            return true;
        }

    private:
        void dismiss()
        {
            int result = KUtility::kDialogCloseResult;
            if (auto* handler = dynamic_cast<KDialogDismissHandler*> (getContentComponent()))
                result = handler->KdialogDismissed();
            if (result == KUtility::kDialogStaysOpen)
                return;

            // The handler may have ended the modal state itself (doing what its own button
            // does); then the first result stands.
            exitModalState (result);
            setVisible (false);
        }

        const bool escapeAllowed;
        // The option lists of the dialog open inside it, where its raise leaves them open.
        KMenuHost menuHost { *this };

        JUCE_DECLARE_NON_COPYABLE (AsyncDialogWindow)
    };
}

namespace KUtility
{
    void KlaunchAsyncDialog (juce::Component* content, const juce::String& title, bool resizable, bool escapeCloses, int callbackID)
    {
        JUCE_ASSERT_MESSAGE_THREAD

        if (content == nullptr)
        {
            KwriteLog (K_LOG_ERROR, "KUtility::KlaunchAsyncDialog: No dialog content. Operation aborted!");
            return;
        }

        juce::ModalComponentManager::Callback* callback = nullptr;
        if (callbackID > 0)
            callback = juce::ModalCallbackFunction::create ([callbackID] (int result) { KdispatchModalDialogResult (callbackID, result); });

        // Owned by the modal state from here on: deleted when it ends.
        auto window = std::make_unique<AsyncDialogWindow> (*content, title, resizable, escapeCloses);
        KtieDialogToOwner (*window);
        // Shown in front of its owner with the focus (a top-level window brings itself to the
        // front as it becomes visible).
        window.release()->enterModalState (true, callback, true);

        content->grabKeyboardFocus();
    }
}
