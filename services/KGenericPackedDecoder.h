#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class KDSPGenericParameterID;

/** Reads the packed value messages of protocols marked for special handling (XP_SPECIAL_HANDLE).
    A message starts with the byte 1; from index 3 on it is a run of tags, each followed by its
    operands: 2 ends the message, 3 to 7 carry 4 to 8 bytes for the text key slot 0, 8 one
    skipped byte, 9 to 12 one byte (minus 32) for the byte key slots 3, 4, 1 and 2, 16 to 24 a
    number of 1 to 9 base-96 digits (each the byte minus 32, most significant first) that
    becomes the current value, and 31 reports the current value. Other tags have no operands.

    Every operand is checked against the length: a tag whose operands run past the end stops
    the decoding with a level-1 line, and what was reported before it stays reported. No lock;
    runs on the caller's thread. */
class KGenericPackedDecoder
{
public:
    /** Receives the identifier as the message has filled it so far and the current value. */
    using Reporter = std::function<void (KDSPGenericParameterID& parameter, const juce::var& value)>;

    /** Decodes the bytes into the identifier's key slots and reports each value through
        report. False for no bytes or bytes that do not begin with 1 (nothing is changed) and
        for a message cut short inside a tag's operands; true otherwise. */
    static bool Kdecode (const juce::uint8* data, int length, KDSPGenericParameterID& parameter, const Reporter& report);

private:
    KGenericPackedDecoder() = delete;
};
