#pragma once

#include "model/KBaseObject.h"

#include <atomic>

/** What every proxy shares: its state and the remote commands that discovered devices and
    project devices hand to it.

    A remote command is a code with its values (images travel as counted references inside
    the values, so that a queued command keeps them alive). Mode 0 queues the command to a
    processor thread of the proxy processor pool; mode 1 runs it at once. The pool comes with
    the proxy managers: until then mode 0 finds no processor and refuses the command.

    The state is read and written whole from any thread. */
class KBaseProxy : public KBaseObject
{
public:
    /** The state that a load or an explicit request leaves a device in until it is
        discovered again. */
    static constexpr int kStateOffline = 3;

    KBaseProxy();
    ~KBaseProxy() override;

    /** Mode 0: queued to a proxy processor (refused with its log line when none can be had);
        mode 1: KperformRemoteCommand at once, with its result; any other mode is refused with
        its log line. */
    virtual bool KprocessRemoteCommand (int mode, int command, const juce::Array<juce::var>& values);

    /** Carries out one remote command; the base knows none and answers false. */
    virtual bool KperformRemoteCommand (int command, const juce::Array<juce::var>& values);

    /** Stores the state; true when it changed. */
    bool KsetState (int newState) noexcept { return state.exchange (newState) != newState; }
    int KgetState() const noexcept { return state.load(); }

private:
    std::atomic<int> state { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBaseProxy)
};
