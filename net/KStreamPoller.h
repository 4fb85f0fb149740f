#pragma once

#include "net/KSocketLayer.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

/** One thread that watches the sockets of many stream connections at once, and a few worker
    threads that do their work: a connection is served when its socket has something to read
    or when its timed work (a keep-alive) is due, by one worker at a time. The watching thread
    sleeps in one wait on an event set until one of those comes, or a wake-up (a connection
    watched, a due time moved, a stop); it never wakes in rounds to look, and a wait costs
    what is ready, not the number of connections. Timed work is done when due or up to
    20 ms later, so that the work of many connections shares wake-ups. So a client keeps the
    same few threads however many devices it is connected to.

    Connections implement KWatched; their client owns them and keeps each one alive from
    Kwatch until Kunwatch has returned. Any thread. */
class KStreamPoller
{
public:
    /** What a watched connection tells the poller and what it does when served. */
    class KWatched
    {
    public:
        virtual ~KWatched() = default;

        /** The socket handle to watch for reading now; -1 for none. On the watching thread,
            under the poller's lock: it must not wait for anything. */
        virtual int kgetWatchedHandle() = 0;

        /** When its timed work is due, in juce::Time::getMillisecondCounterHiRes() time;
            negative for none. As kgetWatchedHandle. */
        virtual double kgetDueTime() = 0;

        /** Its work, on a worker: readable when the socket has something to read (or was
            closed), due when the timed work is due. A connection is never served by two
            workers at once, and is not watched while it is served. */
        virtual void kserve (bool readable, bool due) = 0;
    };

    /** name: the watching thread's; its workers are named name + " worker". At most
        workerLimit workers (at least one), started as work needs them. stopWaitMs: how long
        Kstop gives each thread to end. Starts the watching thread. */
    KStreamPoller (const juce::String& name, int workerLimit, int stopWaitMs);

    /** Stops, if not stopped yet. */
    ~KStreamPoller();

    /** Watches the connection (nothing when it is watched already) and looks at it at once. */
    void Kwatch (KWatched& watched);

    /** Stops watching the connection; returns once no worker serves it (at once when called
        by the worker serving it). Work queued for it and not begun is dropped. */
    void Kunwatch (KWatched& watched);

    /** Makes the watching thread look again at every connection's handle and due time. */
    void Kwake();

    /** Ends the watching thread and the workers, each waited for up to the stop wait; a
        worker serving a connection ends when that work returns. Work not begun is dropped,
        and nothing is watched afterwards. */
    void Kstop();

    bool KisWatching (KWatched& watched) const;

    /** Workers started so far (never more than the limit). */
    int KgetWorkerCount() const;

private:
    struct KEntry
    {
        bool serving = false;      // queued for a worker or being served
        bool leaving = false;      // Kunwatch waits for its work to end
        juce::Thread::ThreadID server = nullptr;
        int registered = -1;       // the handle the event set holds for it
        bool armed = false;        // its registration reports the next read (one shot)
    };

    struct KTask
    {
        KWatched* watched = nullptr;
        bool readable = false;
        bool due = false;
    };

    class KWatchingThread;
    class KWorker;

    void kwatchLoop();
    void kworkLoop (KWorker& worker);

    /** Under the lock: a worker for queued work when none is idle, up to the limit. */
    void kstartWorkerIfNeeded (std::unique_lock<std::mutex>& guard);

    const juce::String name;
    const int workerLimit;
    const int stopWaitMs;

    mutable std::mutex mutex;
    std::condition_variable workQueued;    // workers wait for tasks or a stop
    std::condition_variable workServed;    // Kunwatch waits for a served entry
    std::map<KWatched*, KEntry> entries;
    std::deque<KTask> tasks;
    std::vector<std::unique_ptr<KWorker>> workers;
    int idleWorkers = 0;
    bool stopping = false;

    KSocketLayer::KWakeUpDescriptor wake;

    // The event set (epoll) of the watched handles and the wake-up: a wait costs what is
    // ready, not what is watched. A handle is armed for one report at a time and armed again
    // once its work is done; a closed socket leaves the set by itself.
    int eventSet = -1;

    std::unique_ptr<KWatchingThread> watchingThread;

    /** Under the lock: the entry's handle in the event set, armed, when it is not served. */
    void karm (KWatched& watched, KEntry& entry);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KStreamPoller)
};
