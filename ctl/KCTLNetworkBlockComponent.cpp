/*
 * Carries received messages from transport threads to processing, and gives network blocks shared
 * helpers for publishing and for running a datagram server. KqueueReceived stores a copy under the
 * queue lock and then notifies; a later pass calls KpublishNextReceived, which moves one message
 * out under the lock and publishes it after letting go. Input bytes are picked up separately by
 * KtakeInputBytes. A server from KmakeControllerServer has to go back to KstopControllerServer
 * with the same listener.
 */
#include "ctl/KCTLNetworkBlockComponent.h"

#include "ctl/KCTLValues.h"
#include "foundation/KLogger.h"
#include "net/KUDPFamilyServers.h"

KCTLNetworkBlockComponent::KCTLNetworkBlockComponent() = default;

KCTLNetworkBlockComponent::~KCTLNetworkBlockComponent()
{
    // The derived part of the block is already gone here, so its transports must have been stopped
    // before: a thread still delivering would meet a queue about to be destroyed.
    KclearQueue();
}

void KCTLNetworkBlockComponent::KsetNetworkContext (const KNetworkContext& context)
{
    // No running socket is changed. The context is read when a server is made and again for the
    // wait time when it is stopped.
    networkContext = context;
}

int KCTLNetworkBlockComponent::KgetQueuedMessageCount() const
{
    const juce::ScopedLock sl (queueLock);
    // A snapshot only: a transport thread can add a message as soon as the lock is released.
    return (int) receivedQueue.size();
}

int KCTLNetworkBlockComponent::KreadIntegerParameter (juce::uint8 parameter) const
{
    return (int) KgetStoredValue (KCTLValue::kConfigModuleType, KCTLValue::kModuleChannel, 0, parameter, 0);
}

juce::String KCTLNetworkBlockComponent::KreadTextParameter (juce::uint8 parameter) const
{
    return KgetStoredValue (KCTLValue::kConfigModuleType, KCTLValue::kModuleChannel, 0, parameter, juce::String()).toString();
}

juce::String KCTLNetworkBlockComponent::KmakeReportTarget (juce::uint8 parameter)
{
    return KmakeTargetPath (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, parameter);
}

void KCTLNetworkBlockComponent::KqueueReceived (const void* data, int size)
{
    // An empty message adds nothing, yet the notification below still goes out, so a listener has
    // to cope with finding no work.
    if (size > 0 && data != nullptr)
    {
        const juce::ScopedLock sl (queueLock);
        // The block copies the bytes, so the transport may reuse its buffer once this call
        // returns.
        receivedQueue.emplace_back (data, (size_t) size);
    }

    // Outside the lock: a listener may come straight back to ask whether work is waiting.
    KnotifyInputAvailable();
}

bool KCTLNetworkBlockComponent::KisQueueEmpty() const
{
    const juce::ScopedLock sl (queueLock);
    return receivedQueue.empty();
}

void KCTLNetworkBlockComponent::KclearQueue()
{
    const juce::ScopedLock sl (queueLock);
    receivedQueue.clear();
}

void KCTLNetworkBlockComponent::KpublishNextReceived (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                      KCTLFlagTable& updatedFlags, KCTLTargetList& targets,
                                                      juce::StringArray& texts, const juce::String& rxTarget,
                                                      juce::MemoryBlock& lastReceived)
{
    juce::MemoryBlock message;
    {
        const juce::ScopedLock sl (queueLock);
        if (receivedQueue.empty())
            return;

        // Moving takes over the bytes without copying them, which keeps the lock short for
        // transport threads that wait to deliver.
        message = std::move (receivedQueue.front());
        receivedQueue.pop_front();
    }

    // Reached only with a message in hand; on an empty queue the caller's lastReceived keeps its
    // earlier content.
    lastReceived = std::move (message);
    KpublishBytes (values, presentFlags, updatedFlags, targets, texts, 0, rxTarget, lastReceived);

    // One message per pass: whoever runs the blocks is asked back for the rest.
    const juce::ScopedLock sl (queueLock);
    // With three messages queued, the first and second pass each notify again, and the third
    // leaves the queue empty and stays quiet.
    if (! receivedQueue.empty())
        KnotifyInputAvailable();
}

bool KCTLNetworkBlockComponent::KtakeInputBytes (const KCTLValueTable& values, const KCTLFlagTable& presentFlags,
                                                 const KCTLFlagTable& updatedFlags, juce::MemoryBlock& bytes) const
{
    const auto buffer = KgetInputBuffer (0);
    // Present without updated means an older value; taking it would hand out the same bytes again.
    if (! KisFlagSet (presentFlags, buffer) || ! KisFlagSet (updatedFlags, buffer))
        return false;

    // The flags and the value are looked up separately. A flagged buffer without a value still
    // counts as input and returns true with an empty block.
    if (const auto* value = KgetValue (values, buffer))
        KCTLValue::KtoBytes (*value, bytes);
    else
        bytes.reset();

    return true;
}

bool KCTLNetworkBlockComponent::KisInputUpdated (const KCTLFlagTable& updatedFlags) const
{
    return KisFlagSet (updatedFlags, KgetInputBuffer (0));
}

void KCTLNetworkBlockComponent::KpublishBytes (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                               KCTLFlagTable& updatedFlags, KCTLTargetList& targets, juce::StringArray& texts,
                                               int output, const juce::String& target, const juce::MemoryBlock& bytes)
{
    KemitValue (values, presentFlags, updatedFlags, KgetOutputBuffer (output), bytes);
    Kreport (targets, texts, &target, KCTLValue::KbytesAsText (bytes));
}

void KCTLNetworkBlockComponent::KpublishLogic (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                               KCTLFlagTable& updatedFlags, KCTLTargetList& targets, juce::StringArray& texts,
                                               int output, const juce::String& target, bool state)
{
    KemitValue (values, presentFlags, updatedFlags, KgetOutputBuffer (output), state);
    Kreport (targets, texts, &target, KCTLValue::KlogicText (state));
}

std::unique_ptr<KUDPControllerServer> KCTLNetworkBlockComponent::KmakeControllerServer (KServerListener& listener, int port,
                                                                                        const char* blockClass) const
{
    // Starts as false, so the server counts as failed unless its constructor reports success.
    bool ok = false;
    auto server = std::make_unique<KUDPControllerServer> (port, ok, networkContext);

    if (! ok)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (blockClass)
                                                  + "::KinitializeProcessControl: Error setting up UDP Server Port : "
                                                  + juce::String (port));
        // The server is freed on return. No listener was added and no thread started, so nothing
        // else has to be undone.
        return nullptr;
    }

    // Added before the thread starts, so that no early datagram goes unheard and the unlocked list
    // is not changed while the thread walks it.
    server->KaddServerListener (&listener);
    server->startThread();
    return server;
}

void KCTLNetworkBlockComponent::KstopControllerServer (KServerListener& listener,
                                                       std::unique_ptr<KUDPControllerServer>& server) const
{
    if (server == nullptr)
        return;

    // Stopped before the listener leaves: the list takes no lock, and once stopped no
    // delivery thread walks it any more.
    server->KstopServer();
    server->stopThread (networkContext.settings.connectionStopWaitMs);
    server->KremoveServerListener (&listener);
    // Deleted last, once thread and listener are off it. The pointer is then null, so a second
    // stop does nothing.
    server.reset();
}
