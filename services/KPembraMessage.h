#pragma once

#include <juce_core/juce_core.h>

/** The index of a command word of the device text protocol, 0 to 25; 0 ("*") is never sent
    or recognised. */
using KPembraCommandType = int;

/** A message of the device text protocol: ESC, the command word, a blank, an optional message
    number in angle brackets, segments "target:value" separated by ";", and CR.

    So far this is the reading side that the transport needs: finding the command word of a
    received frame, attaching a frame and reading its segments. A message reads the frame in
    place; the caller keeps the bytes alive while it reads. One thread at a time. */
class KPembraMessage
{
public:
    /** Command words the transport looks for. */
    static constexpr KPembraCommandType kCommandOk = 1;
    static constexpr KPembraCommandType kCommandError = 2;

    KPembraMessage() = default;
    virtual ~KPembraMessage() = default;

    /** The command of a received frame: the frame must begin with ESC and end with CR, and one
        of the words 1 to 25 must stand between ESC and a blank within the longest word's
        length. 0 when there is none; nothing is logged. */
    static KPembraCommandType KextractCommandType (const juce::uint8* frame, int length);

    /** Attaches the frame and places the reader on its first segment, behind the blank or the
        message number. False for no bytes, for a frame without a known command word, and for
        a "<" without ">" before the first "/" (with a level-1 line). */
    bool KinterpretMessageBuffer (const juce::uint8* frame, int length);

    /** Reads the next segment: target and value point into the attached frame (a value of no
        bytes as null and 0). False when there is no segment, when the target has no ":"
        (a ";" there is stepped over), and when the value cannot be read (with a level-1 line). */
    bool KinterpretNextSegment (const juce::uint8*& target, int& targetLength, const juce::uint8*& data, int& dataLength);

    /** The command of the attached frame; 0 before one is attached. */
    KPembraCommandType KgetCommandType() const noexcept { return commandType; }

protected:
    /** Reads the value at the read position in the kind's way and moves behind it. */
    virtual bool kreadData (const juce::uint8*& data, int& length) = 0;

    // The attached frame: not owned.
    const juce::uint8* frame = nullptr;
    int frameLength = 0;
    int readPosition = 0;

    KPembraCommandType commandType = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraMessage)
};

/** A message whose values are decimal texts, each ending at the next ";" or CR. */
class KPembraNumericMessage : public KPembraMessage
{
protected:
    bool kreadData (const juce::uint8*& data, int& length) override;
};
