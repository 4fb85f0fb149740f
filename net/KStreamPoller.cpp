#include "net/KStreamPoller.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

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
      watchingThread (std::make_unique<KWatchingThread> (*this))
{
    watchingThread->startThread();
}

KStreamPoller::~KStreamPoller()
{
    Kstop();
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
    std::vector<pollfd> descriptors;
    std::vector<KWatched*> owners;

    while (! watchingThread->threadShouldExit())
    {
        descriptors.clear();
        owners.clear();
        double nextDue = std::numeric_limits<double>::max();
        {
            const std::lock_guard<std::mutex> guard (mutex);
            if (stopping)
                break;

            for (auto& [watched, entry] : entries)
            {
                if (entry.serving)
                    continue;

                if (const int handle = watched->kgetWatchedHandle(); handle >= 0)
                {
                    descriptors.push_back ({ handle, POLLIN, 0 });
                    owners.push_back (watched);
                }

                if (const double due = watched->kgetDueTime(); due >= 0.0)
                    nextDue = std::min (nextDue, due);
            }
        }

        descriptors.push_back ({ wake.KgetHandle(), POLLIN, 0 });

        int timeoutMs = -1;
        if (nextDue < std::numeric_limits<double>::max())
            timeoutMs = (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(),
                                            std::ceil (nextDue - juce::Time::getMillisecondCounterHiRes()));

        int ready = 0;
        do
            ready = ::poll (descriptors.data(), (nfds_t) descriptors.size(), timeoutMs);
        while (ready < 0 && errno == EINTR);

        // A wake-up is taken before the entries are looked at again, so none is lost.
        wake.Kclear();

        const double now = juce::Time::getMillisecondCounterHiRes();
        std::unique_lock<std::mutex> guard (mutex);
        if (stopping)
            break;

        bool queuedAny = false;
        for (auto& [watched, entry] : entries)
        {
            if (entry.serving)
                continue;

            bool readable = false;
            for (size_t i = 0; i < owners.size(); ++i)
                if (owners[i] == watched && (descriptors[i].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) != 0)
                    readable = true;

            const double due = watched->kgetDueTime();
            const bool isDue = due >= 0.0 && due <= now;

            if (readable || isDue)
            {
                entry.serving = true;
                tasks.push_back ({ watched, readable, isDue });
                queuedAny = true;
            }
        }

        if (queuedAny)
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
