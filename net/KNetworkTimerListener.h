#pragma once

/** Receives the network timer's housekeeping tick. */
class KNetworkTimerListener
{
public:
    virtual ~KNetworkTimerListener() = default;

    /** Called once per tick on the message thread, with no lock of the timer manager held:
        it may wait for threads that add or remove timer listeners, but not for one that
        removes this listener (that removal waits for the tick to end). */
    virtual void KnetworkTimerCallback() = 0;
};
