/*
 * Keeps generated messages with their timing and tells, tick by tick, which of them are due. Each
 * message's data is spread over parallel vectors that share one index, so they have to grow
 * together. KisMessageDue advances a message's counter on each call, so it must be called once per
 * tick and message.
 */
#include "thirdparty/KGenericPeriodicMessageList.h"

#include "dsp/KDSPGenericParameterID.h"
#include "thirdparty/KGenericMessage.h"

KGenericPeriodicMessageList::KGenericPeriodicMessageList (const KGenericProtocolDescription* description, const juce::String& address,
                                                          int remote, int local)
    : protocolDescription (description), remoteAddress (address), remotePort (remote), localPort (local)
{
}

KGenericPeriodicMessageList::~KGenericPeriodicMessageList() = default;

bool KGenericPeriodicMessageList::KaddPeriodicMessage (std::unique_ptr<KGenericMessage>& message, int period, int startOffset, int sendGap)
{
    if (message == nullptr)
        return false;

    // On a duplicate description or a null message the caller keeps ownership.
    for (const auto& listed : messages)
        if (listed->KgetMessageDescription() == message->KgetMessageDescription())
            return false;

    // The counter starts so that a periodic message falls due at the first tick, or a start
    // offset later; a one-time message counts up to its offset from 0.
    int counter = 0;
    if (period > 0)
        counter = startOffset > 0 ? period - startOffset : period;

    juce::uint32 length = 0;
    // Fetched before the move below, which leaves message null.
    const auto* buffer = message->KgetGeneratedBuffer (length);

    messages.push_back (std::move (message));
    messageBuffers.push_back (buffer);
    messageLengths.push_back (length);
    periods.push_back (period);
    startOffsets.push_back (startOffset);
    counters.push_back (counter);
    sendGaps.push_back (sendGap);
    return true;
}

bool KGenericPeriodicMessageList::KisMessageDue (int index)
{
    if (! kisIndex (index))
        return false;

    const auto i = (size_t) index;
    if (periods[i] > 0)
    {
        counters[i] += kTickMs;
        if (counters[i] < periods[i])
            return false;
        counters[i] = 0;
        return true;
    }

    if (startOffsets[i] > 0)
    {
        counters[i] += kTickMs;
        // A one-time message is due only once the counter has passed its offset, not on reaching
        // it. The offset is then set to -1, so it does not fire again.
        if (counters[i] <= startOffsets[i])
            return false;
        counters[i] = 0;
        startOffsets[i] = -1;
        return true;
    }

    return false;
}

void KGenericPeriodicMessageList::KsetParameterID (std::unique_ptr<KDSPGenericParameterID> newParameterID)
{
    parameterID = std::move (newParameterID);
}

bool KGenericPeriodicMessageList::KsetInUse (bool inUse) noexcept
{
    if (! inUse)
    {
        inUseFlag.store (false);
        return true;
    }

    bool expected = false;
    // Exchanges in one atomic step, so of several threads claiming a free list just one gets true.
    return inUseFlag.compare_exchange_strong (expected, true);
}

KGenericMessage* KGenericPeriodicMessageList::KgetNextMessage (int& cursor) const noexcept
{
    if (! kisIndex (cursor))
    {
        cursor = -1;
        return nullptr;
    }

    auto* message = messages[(size_t) cursor].get();
    // The cursor is already -1 when the last message is returned, so a caller starting at 0 can
    // stop on either -1 or null.
    cursor = cursor + 1 < (int) messages.size() ? cursor + 1 : -1;
    return message;
}

int KGenericPeriodicMessageList::KgetSendGap (int index) const noexcept
{
    if (index < 0)
        return 0;
    return index < (int) messages.size() ? sendGaps[(size_t) index] : -1;
}

int KGenericPeriodicMessageList::KgetStartOffset (int index) const noexcept
{
    return kisIndex (index) ? startOffsets[(size_t) index] : -1;
}
