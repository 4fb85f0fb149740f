#pragma once

#include "foundation/KLogger.h"
#include "foundation/KRetirableSlot.h"
#include "net/KNetworkContext.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <utility>

/** The thread every device service runs: it wakes at the service's period and does the
    family's periodic work until it is asked to exit or the service's stop request is set.

    Each service is one process-wide object. The console gives it its transport objects with
    the service's start calls, starts the thread, and at exit stops the thread and takes the
    objects down again (KDeviceServices). The network context decides the ports, times and
    managers of every object a service makes; it is the console's unless a test sets another
    while the service is stopped. */
class KDeviceService : public juce::Thread
{
public:
    ~KDeviceService() override;

    /** The context for the objects the service makes from now on and for its waits. Only
        while the thread does not run and the service holds no transport object. Message
        thread. */
    void KsetNetworkContext (const KNetworkContext& context);
    const KNetworkContext& KgetNetworkContext() const noexcept { return context; }

    /** The flag the loop reads; the loop clears it when the thread starts. */
    void KsetStopRequest (bool stop) noexcept { stopRequest = stop; }
    bool KisStopRequested() const noexcept { return stopRequest; }

    /** Starts the thread (nothing when it runs already). */
    void KstartServiceThread();

    /** Sets the stop request and waits for the thread, up to the service stop wait (10000 ms).
        True when the thread has ended or never ran; then no wake is left for the next start,
        whose first wait lasts its period unless the thread is asked meanwhile. */
    bool KstopServiceThread();

    void run() override;

protected:
    /** name: the thread name; who: the class name that begins the loop's log line; period:
        the settings field of the service's wake period. */
    KDeviceService (const juce::String& name, const char* who, int KNetworkSettings::*period);

    /** The family's work after each wake, on the service thread; by default none. */
    virtual void kperformPeriodicWork() {}

    /** The family's first work as the service thread starts, before its first wait; by
        default none. */
    virtual void kserviceThreadStarting() {}

    /** The family's last work as the service thread ends, after its last periodic work; by
        default none. A stop of the thread returns only after it. */
    virtual void kserviceThreadEnding() {}

    /** How long the thread sleeps before its next wake: the period by default. A service
        with work due sooner answers less, and wakes the thread (notify) when such work is
        set; its periodic work then runs at every wake. */
    virtual int kgetNextWaitMs (int periodMs) { return periodMs; }

    /** Retires a client of the transport that other threads reach through its slot: no new
        call gets it, stop ends the calls in progress (by default KstopClient, which ends
        their reads and refuses their requests), and once those calls have let go of it, up
        to the service stop wait, it is deleted. One that a call holds longer is left to
        that call with a level-1 line. Nothing for none. Message thread, holding no lock that
        such a call takes. */
    template <typename Client, typename Stop>
    void kretireClient (KRetirableSlot<Client>& slot, Stop&& stop)
    {
        if (! slot.Kretire (std::forward<Stop> (stop), context.settings.serviceStopWaitMs))
            KUtility::KwriteLogText (K_LOG_ERROR, juce::String (className)
                                                      + "->kretireClient: A call still holds the stopped client. It is left to it!");
    }

    template <typename Client>
    void kretireClient (KRetirableSlot<Client>& slot)
    {
        kretireClient (slot, [] (Client& client) { client.KstopClient(); });
    }

private:
    const char* const className;
    int KNetworkSettings::* const periodField;
    KNetworkContext context;
    std::atomic<bool> stopRequest { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceService)
};
