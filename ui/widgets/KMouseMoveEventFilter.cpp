#include "ui/widgets/KMouseMoveEventFilter.h"

#include <cmath>

namespace
{
    std::unique_ptr<KMouseMoveEventFilter>& filterInstance()
    {
        static std::unique_ptr<KMouseMoveEventFilter> instance;
        return instance;
    }
}

KMouseMoveEventFilter* KMouseMoveEventFilter::KgetInstance()
{
    auto& instance = filterInstance();
    if (instance == nullptr)
        instance.reset (new KMouseMoveEventFilter());
    return instance.get();
}

void KMouseMoveEventFilter::KdeleteInstance()
{
    filterInstance().reset();
}

KMouseMoveEventFilter* KMouseMoveEventFilter::KgetInstanceWithoutCreating() noexcept
{
    return filterInstance().get();
}

KMouseMoveEventFilter::~KMouseMoveEventFilter()
{
    stopTimer();
}

void KMouseMoveEventFilter::KpostMouseMove (int kind, int a, int b, int c, int d)
{
    bool startWait = false;
    {
        const juce::ScopedLock sl (lock);
        event.kind = kind;
        event.values[0] = a;
        event.values[1] = b;
        event.values[2] = c;
        event.values[3] = d;
        startWait = ! event.pending;
        event.pending = true;
        if (startWait)
            waitStartedMs = juce::Time::getMillisecondCounterHiRes();
    }

    // A pending event keeps its deadline, so a steady drag is delivered every 40 ms.
    if (startWait)
        startTimer (kDeliveryIntervalMs);
}

void KMouseMoveEventFilter::KcancelMouseMove()
{
    {
        const juce::ScopedLock sl (lock);
        event = KPendingEvent();
    }
    stopTimer();
}

void KMouseMoveEventFilter::KaddListener (KMouseFilterEventListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    listeners.Kadd (listener);
}

void KMouseMoveEventFilter::KremoveListener (KMouseFilterEventListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    listeners.Kremove (listener);
}

KMouseMoveEventFilter::KPendingEvent KMouseMoveEventFilter::KgetPendingEvent() const
{
    const juce::ScopedLock sl (lock);
    return event;
}

void KMouseMoveEventFilter::timerCallback()
{
    stopTimer();

    KPendingEvent delivered;
    {
        const juce::ScopedLock sl (lock);

        // The framework's timer may fire early (it counts its first interval from when its
        // thread last woke up); the wait is kept whole, so a receiver is never called sooner
        // than 40 ms after the post that started it.
        const auto remainingMs = waitStartedMs + kDeliveryIntervalMs - juce::Time::getMillisecondCounterHiRes();
        if (event.pending && remainingMs >= 1.0)
        {
            startTimer ((int) std::ceil (remainingMs));
            return;
        }

        delivered = event;
        event.pending = false;
    }

    // Cancelled after the timer fired.
    if (! delivered.pending)
        return;

    // Outside the lock: a listener may post or cancel while it is called.
    listeners.Kcall ([&delivered] (KMouseFilterEventListener& listener) {
        listener.KmouseFilterEventCallback (delivered.kind, delivered.values[0], delivered.values[1], delivered.values[2], delivered.values[3]);
    });
}
