#pragma once

/** Receives the network timer's housekeeping tick. */
class KNetworkTimerListener
{
public:
    virtual ~KNetworkTimerListener() = default;

    /** Called once per tick on the message thread, while the timer manager's lock is held:
        must not wait for a thread that is about to add or remove a timer listener. */
    virtual void KnetworkTimerCallback() = 0;
};
