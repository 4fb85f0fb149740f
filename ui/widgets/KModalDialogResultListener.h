#pragma once

/** A receiver of the results of dialogs launched with KUtility::KlaunchAsyncDialog. Every
    registered receiver hears every result; it ignores callback IDs that are not its own and
    results that come while it waits for none, and usually unregisters when its own arrives.

    Its destructor unregisters it, so that no result ever reaches a destroyed receiver. */
class KModalDialogResultListener
{
public:
    virtual ~KModalDialogResultListener();

    /** A dialog launched with this callback ID (above 0) ended with this result. Message
        thread. */
    virtual void KmodalDialogResultCallback (int callbackID, int result) = 0;
};

namespace KUtility
{
    /** Appends the receiver to the process-wide list; null and one already present are
        ignored. Message thread, or a thread that holds the message-manager lock. */
    void KregisterModalDialog (KModalDialogResultListener* listener);

    /** Removes the receiver from the list if it is there. Message thread, or a thread that
        holds the message-manager lock. */
    void KunregisterModalDialog (KModalDialogResultListener* listener);

    /** Tells every registered receiver, the last registered first, that the dialog of this
        callback ID ended with this result. A receiver may unregister itself or others while it
        is called; one removed during the walk is not called after its removal. Message
        thread. */
    void KdispatchModalDialogResult (int callbackID, int result);

    /** How many receivers are registered. */
    int KgetNumModalDialogResultListeners();

    /** True when the receiver is registered. */
    bool KisModalDialogRegistered (const KModalDialogResultListener* listener);

    /** Empties the list, as the process starts (the test programs' reset). */
    void KclearModalDialogResultListeners();
}
