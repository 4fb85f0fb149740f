#include "net/KStreamPoller.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

namespace
{
    // Timed work is looked at on a grid of this step: work spread over time (a keep-alive
    // per connection) then costs a few wake-ups rather than one each, none early and each
    // at most one step late.
    constexpr double kDueStepMs = 20.0;
}

class KStreamPoller::KWatchingThread : public juce::Thread
{
public:
    explicit KWatchingThread (KStreamPoller& p) : juce::Thread (p.name), poller (p) {}
    void run() override { poller.kwatchLoop(); }

private:
    KStreamPoller& poller;
};

class KStreamPoller::KWorker : public juce::Thread
{
public:
    explicit KWorker (KStreamPoller& p) : juce::Thread (p.name + " worker"), poller (p) {}
    void run() override { poller.kworkLoop (*this); }

private:
    KStreamPoller& poller;
};

KStreamPoller::KStreamPoller (const juce::String& threadName, int limit, int waitMs)
    : name (threadName),
      workerLimit (juce::jmax (1, limit)),
      stopWaitMs (juce::jmax (0, waitMs)),
      eventSet (::epoll_create1 (EPOLL_CLOEXEC)),
      watchingThread (std::make_unique<KWatchingThread> (*this))
{
    // The wake-up is reported with no entry.
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.ptr = nullptr;
    if (eventSet >= 0 && wake.KgetHandle() >= 0)
        ::epoll_ctl (eventSet, EPOLL_CTL_ADD, wake.KgetHandle(), &event);

    watchingThread->startThread();
}

KStreamPoller::~KStreamPoller()
{
    Kstop();

    if (eventSet >= 0)
        ::close (eventSet);
}

void KStreamPoller::Kwatch (KWatched& watched)
{
    {
        const std::lock_guard<std::mutex> guard (mutex);
        if (stopping || entries.count (&watched) > 0)
            return;
        entries.emplace (&watched, KEntry());
    }

    Kwake();
}

void KStreamPoller::Kunwatch (KWatched& watched)
{
    std::unique_lock<std::mutex> guard (mutex);
    auto entry = entries.find (&watched);
    if (entry == entries.end())
        return;

    // Its socket leaves the event set while it is still the one registered: taken under the
    // lock, which every registration is made under, so that no other entry's registration
    // of a reused handle can be taken.
    if (entry->second.registered >= 0 && watched.kgetWatchedHandle() == entry->second.registered && eventSet >= 0)
        ::epoll_ctl (eventSet, EPOLL_CTL_DEL, entry->second.registered, nullptr);
    entry->second.registered = -1;

    // Work not begun is dropped; work begun is waited for, unless this is its own worker.
    const auto queued = std::find_if (tasks.begin(), tasks.end(), [&watched] (const KTask& t) { return t.watched == &watched; });
    if (queued != tasks.end())
    {
        tasks.erase (queued);
        entries.erase (entry);
        return;
    }

    if (! entry->second.serving || entry->second.server == juce::Thread::getCurrentThreadId())
    {
        entries.erase (entry);
        return;
    }

    entry->second.leaving = true;
    workServed.wait (guard, [this, &watched] { return entries.count (&watched) == 0; });
}

void KStreamPoller::karm (KWatched& watched, KEntry& entry)
{
    const int handle = watched.kgetWatchedHandle();

    // A socket closed since it was registered left the set by itself; its successor (or a
    // handle that came back with the same number) is registered afresh.
    if (handle != entry.registered)
    {
        entry.registered = -1;
        entry.armed = false;
    }

    if (handle < 0 || entry.armed || eventSet < 0)
        return;

    epoll_event event {};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.ptr = &watched;

    if (entry.registered == handle)
    {
        if (::epoll_ctl (eventSet, EPOLL_CTL_MOD, handle, &event) == 0)
        {
            entry.armed = true;
            return;
        }
    }

    if (::epoll_ctl (eventSet, EPOLL_CTL_ADD, handle, &event) == 0
        || (errno == EEXIST && ::epoll_ctl (eventSet, EPOLL_CTL_MOD, handle, &event) == 0))
    {
        entry.registered = handle;
        entry.armed = true;
    }
}

void KStreamPoller::Kwake()
{
    wake.Kwake();
}

void KStreamPoller::Kstop()
{
    {
        const std::lock_guard<std::mutex> guard (mutex);
        stopping = true;
        tasks.clear();
    }

    workQueued.notify_all();
    wake.Kwake();

    if (watchingThread != nullptr)
        watchingThread->stopThread (stopWaitMs);

    std::vector<std::unique_ptr<KWorker>> ended;
    {
        const std::lock_guard<std::mutex> guard (mutex);
        ended.swap (workers);
    }

    for (auto& worker : ended)
        worker->signalThreadShouldExit();
    workQueued.notify_all();
    for (auto& worker : ended)
        worker->stopThread (stopWaitMs);

    const std::lock_guard<std::mutex> guard (mutex);
    entries.clear();
    workServed.notify_all();
}

bool KStreamPoller::KisWatching (KWatched& watched) const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return entries.count (&watched) > 0;
}

int KStreamPoller::KgetWorkerCount() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return (int) workers.size();
}

void KStreamPoller::kwatchLoop()
{
    constexpr int maxEvents = 64;
    epoll_event events[maxEvents];

    while (! watchingThread->threadShouldExit())
    {
        double nextDue = std::numeric_limits<double>::max();
        {
            const std::lock_guard<std::mutex> guard (mutex);
            if (stopping)
                break;

            for (auto& [watched, entry] : entries)
            {
                if (entry.serving)
                    continue;

                karm (*watched, entry);

                if (const double due = watched->kgetDueTime(); due >= 0.0)
                    nextDue = std::min (nextDue, due);
            }
        }

        int timeoutMs = -1;
        if (nextDue < std::numeric_limits<double>::max())
            timeoutMs = (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(),
                                            std::ceil (std::ceil (nextDue / kDueStepMs) * kDueStepMs
                                                       - juce::Time::getMillisecondCounterHiRes()));

        int ready = 0;
        do
            ready = eventSet >= 0 ? ::epoll_wait (eventSet, events, maxEvents, timeoutMs) : -1;
        while (ready < 0 && errno == EINTR);

        if (ready < 0)
            juce::Thread::sleep (juce::jmax (1, timeoutMs < 0 ? 20 : juce::jmin (timeoutMs, 20))); // no event set: do not spin

        // A wake-up is taken before the entries are looked at again, so none is lost.
        wake.Kclear();

        const double now = juce::Time::getMillisecondCounterHiRes();
        std::unique_lock<std::mutex> guard (mutex);
        if (stopping)
            break;

        const auto isDue = [now] (KWatched& watched)
        {
            const double due = watched.kgetDueTime();
            return due >= 0.0 && due <= now;
        };

        const auto queue = [this] (KWatched* watched, KEntry& entry, bool readable, bool due)
        {
            entry.serving = true;
            tasks.push_back ({ watched, readable, due });
        };

        const auto queuedBefore = tasks.size();
        for (int i = 0; i < ready; ++i)
        {
            auto* watched = static_cast<KWatched*> (events[i].data.ptr);
            if (watched == nullptr)
                continue; // the wake-up

            // Gone meanwhile: nothing to do. Its registration reported once and is spent.
            auto entry = entries.find (watched);
            if (entry == entries.end())
                continue;

            entry->second.armed = false;
            if (! entry->second.serving)
                queue (watched, entry->second, true, isDue (*watched));
        }

        for (auto& [watched, entry] : entries)
            if (! entry.serving && isDue (*watched))
                queue (watched, entry, false, true);

        if (tasks.size() > queuedBefore)
        {
            kstartWorkerIfNeeded (guard);
            guard.unlock();
            workQueued.notify_all();
        }
    }
}

void KStreamPoller::kstartWorkerIfNeeded (std::unique_lock<std::mutex>&)
{
    if ((int) tasks.size() <= idleWorkers || (int) workers.size() >= workerLimit)
        return;

    auto worker = std::make_unique<KWorker> (*this);
    if (worker->startThread())
        workers.push_back (std::move (worker));
}

void KStreamPoller::kworkLoop (KWorker& worker)
{
    std::unique_lock<std::mutex> guard (mutex);

    for (;;)
    {
        ++idleWorkers;
        workQueued.wait (guard, [this, &worker] { return stopping || worker.threadShouldExit() || ! tasks.empty(); });
        --idleWorkers;

        if (stopping || worker.threadShouldExit())
            return;

        const auto task = tasks.front();
        tasks.pop_front();

        auto entry = entries.find (task.watched);
        if (entry == entries.end())
            continue;
        entry->second.server = juce::Thread::getCurrentThreadId();

        guard.unlock();
        task.watched->kserve (task.readable, task.due);
        guard.lock();

        // The entry is gone when Kunwatch was called from within the work.
        entry = entries.find (task.watched);
        if (entry != entries.end())
        {
            if (entry->second.leaving)
                entries.erase (entry);
            else
                entry->second = KEntry();
        }

        workServed.notify_all();
        wake.Kwake();
    }
}
