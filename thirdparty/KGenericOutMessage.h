#pragma once

#include <juce_core/juce_core.h>

class KGenericMessageDescription;

/** A start-up or periodic message of a protocol (element OUT_MESSAGE): which message, how
    often, after which start offset, and how long to wait before the next message of its
    list (milliseconds; -1 means none). The message is resolved by the protocol description
    that owns the reference and points into that description's message map. */
class KGenericOutMessage
{
public:
    KGenericOutMessage() = default;

    /** Reads MESSAGE_ID, PERIODIC_TIME, MSG_START_OFFSET and MSG_SEND_GAP, each -1 when
        absent. Always true. */
    bool KloadXML (const juce::XmlElement& element);

    /** Writes the OUT_MESSAGE element with the numbers that are not -1, the send gap before
        the start offset; false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream) const;

    /** Takes the numbers of another reference; the message stays as it is. */
    void KcopyNumbersFrom (const KGenericOutMessage& other) noexcept;

    void KsetMessage (const KGenericMessageDescription* resolved) noexcept { message = resolved; }

    const KGenericMessageDescription* KgetMessage() const noexcept { return message; }
    int KgetMessageID() const noexcept { return messageID; }
    int KgetPeriodicTime() const noexcept { return periodicTime; }
    int KgetStartOffset() const noexcept { return startOffset; }
    int KgetSendGap() const noexcept { return sendGap; }

private:
    const KGenericMessageDescription* message = nullptr;
    int messageID = -1;
    int periodicTime = -1;
    int startOffset = -1;
    int sendGap = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGenericOutMessage)
};
