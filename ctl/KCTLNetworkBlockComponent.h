#pragma once

#include "ctl/KCTLCompilableComponent.h"
#include "net/KNetworkContext.h"

#include <deque>
#include <memory>

class KServerListener;
class KUDPControllerServer;

/** What the five network blocks (TCP server and client, UDP server, sender and server +
    sender) share at run time: the transport context their sockets are made with, the queue
    of received messages that transport threads fill and processing empties one message per
    pass, and the reading of their run-time parameters and report targets.

    In a project these blocks are ordinary blocks: nothing here is saved, loaded or compiled.
    Threads: the queue (and whatever a block guards with the queue lock) is touched by
    transport threads and processing; everything else belongs to the thread that runs the
    run-time operations, under the block's process lock. */
class KCTLNetworkBlockComponent : public KCTLCompilableComponent
{
public:
    KCTLNetworkBlockComponent();
    ~KCTLNetworkBlockComponent() override;

    /** The context the block's next initialisation makes its sockets with: the console's
        (default times, process-wide managers) unless set. Tests hand one with short times and
        managers of their own. Set while the block is idle. */
    void KsetNetworkContext (const KNetworkContext& context);
    const KNetworkContext& KgetNetworkContext() const noexcept { return networkContext; }

    /** Received messages waiting for processing. */
    int KgetQueuedMessageCount() const;

protected:
    /** A run-time parameter, read from the current-value list under (0, 255, 0, parameter):
        an integer (0 when absent) or a text (empty when absent). */
    int KreadIntegerParameter (juce::uint8 parameter) const;
    juce::String KreadTextParameter (juce::uint8 parameter) const;

    /** The report target of one of the block's published values: (9, 255, 0, parameter). */
    juce::String KmakeReportTarget (juce::uint8 parameter);

    /** Takes one message as the transport handed it over: a copy goes to the queue unless
        it is empty; then, outside the queue lock, the module listeners are told. */
    void KqueueReceived (const void* data, int size);

    bool KisQueueEmpty() const;

    /** Frees every queued message. */
    void KclearQueue();

    /** The queue's lock, for fields that transport threads write beside the queue. */
    juce::CriticalSection& KgetQueueLock() const noexcept { return queueLock; }

    /** The receiving half of a pass: the first queued message, if any, becomes lastReceived
        and is published on output 0 under the Rx target; when more are waiting the module
        listeners are told again. */
    void KpublishNextReceived (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                               KCTLTargetList& targets, juce::StringArray& texts, const juce::String& rxTarget,
                               juce::MemoryBlock& lastReceived);

    /** The bytes of input 0 when its buffer is both present and updated (a value that holds
        no byte block gives no bytes); false, bytes untouched, otherwise. */
    bool KtakeInputBytes (const KCTLValueTable& values, const KCTLFlagTable& presentFlags, const KCTLFlagTable& updatedFlags,
                          juce::MemoryBlock& bytes) const;

    /** Whether input 0's buffer is marked updated. */
    bool KisInputUpdated (const KCTLFlagTable& updatedFlags) const;

    /** Publishes a value on an output: its buffer takes the value and both flags, and the
        value is reported under the target (bytes as text, a logic value as "1" or "0"). */
    void KpublishBytes (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                        KCTLTargetList& targets, juce::StringArray& texts, int output, const juce::String& target,
                        const juce::MemoryBlock& bytes);
    void KpublishLogic (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                        KCTLTargetList& targets, juce::StringArray& texts, int output, const juce::String& target, bool state);

    /** A datagram server of the block's context on the port, with the listener added and its
        thread started; null, with the line "<blockClass>::KinitializeProcessControl: Error
        setting up UDP Server Port : <port>", when the port cannot be had. */
    std::unique_ptr<KUDPControllerServer> KmakeControllerServer (KServerListener& listener, int port,
                                                                 const char* blockClass) const;

    /** Stops a datagram server made by KmakeControllerServer, takes the listener off it and
        deletes it; nothing for null. */
    void KstopControllerServer (KServerListener& listener, std::unique_ptr<KUDPControllerServer>& server) const;

private:
    KNetworkContext networkContext;

    mutable juce::CriticalSection queueLock;
    std::deque<juce::MemoryBlock> receivedQueue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNetworkBlockComponent)
};
