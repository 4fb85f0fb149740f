/*
 * Hands the result of a finished dialog to the receivers in one process-wide list, which
 * registration, dispatch, queries and reset share and which a receiver leaves at the latest in its
 * destructor.
 */
#include "ui/widgets/KModalDialogResultListener.h"

#include "foundation/KListenerList.h"

#include <juce_events/juce_events.h>

namespace
{
    KListenerList<KModalDialogResultListener>& resultListeners()
    {
        // Built on the first call, so a receiver registered during static initialisation already
        // finds a list.
        static KListenerList<KModalDialogResultListener> list;
        return list;
    }
}

KModalDialogResultListener::~KModalDialogResultListener()
{
    // The derived part is already destroyed here, so a result arriving later must not find this
    // pointer.
    resultListeners().Kremove (this);
}

namespace KUtility
{
    // A receiver may also come and go on a thread that holds the message-manager lock: the
    // device services make and delete the network view's tiles so.
    void KregisterModalDialog (KModalDialogResultListener* listener)
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
        resultListeners().Kadd (listener);
    }

    void KunregisterModalDialog (KModalDialogResultListener* listener)
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
        resultListeners().Kremove (listener);
    }

    void KdispatchModalDialogResult (int callbackID, int result)
    {
        // Stricter than registration: holding the message-manager lock on another thread does not
        // satisfy this.
        JUCE_ASSERT_MESSAGE_THREAD
        resultListeners().Kcall ([callbackID, result] (KModalDialogResultListener& listener) {
            listener.KmodalDialogResultCallback (callbackID, result);
        });
    }

    int KgetNumModalDialogResultListeners()
    {
        return resultListeners().Ksize();
    }

    bool KisModalDialogRegistered (const KModalDialogResultListener* listener)
    {
        return resultListeners().Kcontains (listener);
    }

    void KclearModalDialogResultListeners()
    {
        // Receivers still alive hear nothing more until they register again.
        resultListeners().Kclear();
    }
}
