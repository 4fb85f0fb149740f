#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The index of a command word of the device text protocol, 0 to 25; 0 ("*") is never sent
    or recognised. */
using KPembraCommandType = int;

/** The index of a target path of the device text protocol, 0 to 714; 715 names no target. */
using KPembraTargetID = int;

/** A message of the device text protocol: ESC, the command word, a blank, an optional message
    number in angle brackets (received only), segments "target:value" separated by ";", and CR.

    Three kinds differ only in how a value is written and read: numeric values run to the next
    ";" or CR, text values end with a zero byte, binary values are stuffed so that they never
    hold CR. Each kind accepts the commands of its own value kind and "Ok"; none accepts 0.

    Building: KsetCommand starts a frame in the message's own buffer, KaddSegment appends,
    KgetMessageBuffer and KgetMessageLength give the bytes to send. Reading: KinterpretMessageBuffer
    attaches a received frame, which is read in place (the caller keeps it alive), and
    KinterpretNextSegment walks its segments. No read goes past the received length.

    The command-word and target tables are built once per process, on first use from any
    thread. A message object is used by one thread at a time. */
class KPembraMessage
{
public:
    /** The command words, by KPembraCommandType. */
    static constexpr KPembraCommandType kCommandNone = 0;
    static constexpr KPembraCommandType kCommandOk = 1;
    static constexpr KPembraCommandType kCommandError = 2;
    static constexpr KPembraCommandType kCommandKeepAlive = 3;
    static constexpr KPembraCommandType kCommandDevInfo = 4;
    static constexpr KPembraCommandType kCommandHeartBeat = 5;
    static constexpr KPembraCommandType kCommandProjectGroup = 6;
    static constexpr KPembraCommandType kCommandGet = 7;
    static constexpr KPembraCommandType kCommandGetStr = 8;
    static constexpr KPembraCommandType kCommandSet = 9;
    static constexpr KPembraCommandType kCommandSetStr = 10;
    static constexpr KPembraCommandType kCommandSubscribe = 11;
    static constexpr KPembraCommandType kCommandUnsubscribe = 12;
    static constexpr KPembraCommandType kCommandUpdate = 13;
    static constexpr KPembraCommandType kCommandUpdateStr = 14;
    static constexpr KPembraCommandType kCommandUpload = 15;
    static constexpr KPembraCommandType kCommandDownload = 16;
    static constexpr KPembraCommandType kCommandGetFileInfo = 17;
    static constexpr KPembraCommandType kCommandUploadFile = 18;
    static constexpr KPembraCommandType kCommandDownloadFile = 19;
    static constexpr KPembraCommandType kCommandDeleteFile = 20;
    static constexpr KPembraCommandType kCommandLock = 21;
    static constexpr KPembraCommandType kCommandUnlock = 22;
    static constexpr KPembraCommandType kCommandRun = 23;
    static constexpr KPembraCommandType kCommandReset = 24;
    static constexpr KPembraCommandType kCommandSetEthernet = 25;
    static constexpr int kCommandCount = 26;

    /** Value kinds of the command words. */
    static constexpr int kValueKindNumeric = 0;
    static constexpr int kValueKindText = 1;
    static constexpr int kValueKindBinary = 2;

    static constexpr int kTargetCount = 715;
    static constexpr KPembraTargetID kNoTarget = 715;

    /** Longest target text that KdetermineTargetID looks up, in bytes. */
    static constexpr int kMaxTargetTextLength = 200;

    /** Greatest span between the first two numbers of a range suffix (KparseTargetRange). */
    static constexpr juce::uint32 kMaxTargetRangeSpan = 0x100000;

    KPembraMessage() = default;
    virtual ~KPembraMessage() = default;

    //==============================================================================
    // Building a frame

    /** Starts a new frame for the command: ESC, word, blank, CR in a fresh 128-byte buffer.
        Sets the error number to 1 and the reset countdown to -1. False, with the message left
        as it was, when the command is not valid for this kind (command 0 with the kind's
        "Invalid Command!" line). */
    bool KsetCommand (KPembraCommandType commandType);

    /** Appends target ":" value to the frame, the value written the kind's way (absent when
        data is null or dataLength 0). Gives the segment count after the call as an 8-bit
        number, 0 when nothing was added: no frame started, a command this kind refuses, or a
        value the kind cannot write (with "KPembraMessage::KaddSegment: error writing data
        value"). Pass the frame's own command. */
    juce::uint8 KaddSegment (KPembraCommandType commandType, const juce::uint8* target, int targetLength,
                             const juce::uint8* data, int dataLength);

    /** The same with the target of the table and the value as decimal text. 0 for a target
        outside the table. */
    juce::uint8 KaddSegment (KPembraCommandType commandType, KPembraTargetID target, int value);

    /** Empties the frame for another round of the same command, keeping the buffer it has
        grown; after 3601 rounds in place the next one starts over in a fresh 128-byte buffer.
        A message without a buffer is started with KsetCommand. False for another command
        (with a level-1 line) and when KsetCommand refuses. */
    bool KresetMessage (KPembraCommandType commandType);

    /** The frame built so far and its length in bytes; null and 0 before KsetCommand. Valid
        until the next KsetCommand, KresetMessage or the message's end. */
    const juce::uint8* KgetMessageBuffer() const noexcept { return outgoing.get(); }
    int KgetMessageLength() const noexcept { return outgoingUsed; }

    /** Bytes allocated for the frame, always a multiple of 128. */
    int KgetMessageCapacity() const noexcept { return outgoingCapacity; }

    /** Segments added since the frame was started, counted in one byte. */
    juce::uint8 KgetSegmentCount() const noexcept { return segmentCount; }

    /** 1 after KsetCommand; whoever accepts a request received in server mode clears it. */
    int KgetErrorNumber() const noexcept { return errorNumber; }
    void KsetErrorNumber (int number) noexcept { errorNumber = number; }

    //==============================================================================
    // Reading a frame

    /** The command of a received frame: the frame must begin with ESC and end with CR, and one
        of the words 1 to 25 must stand between ESC and a blank within the longest word's
        length. 0 when there is none; nothing is logged. */
    static KPembraCommandType KextractCommandType (const juce::uint8* frame, int length);

    /** Attaches the frame and places the reader on its first segment, behind the blank or the
        message number. False for no bytes, for a frame without a known command word, and for
        a "<" without ">" before the first "/" (with a level-1 line). */
    bool KinterpretMessageBuffer (const juce::uint8* frame, int length);

    /** Reads the next segment: the target points into the attached frame, the value too except
        for binary values, which point into the message's own block until the next read (a
        value of no bytes as null and 0). False when there is no segment, when the target has
        no ":" (a ";" there is stepped over), and when the value cannot be read (with a
        level-1 line). */
    bool KinterpretNextSegment (const juce::uint8*& target, int& targetLength, const juce::uint8*& data, int& dataLength);

    /** The command of the attached or started frame; 0 before either. */
    KPembraCommandType KgetCommandType() const noexcept { return commandType; }

    //==============================================================================
    // The vocabularies

    /** The word of a command; empty outside 0 to 25. */
    static const char* KgetCommandWord (KPembraCommandType commandType);

    /** The value kind of a command (kValueKind...); -1 outside 0 to 25. */
    static int KgetCommandValueKind (KPembraCommandType commandType);

    /** The shared text of a target; empty for kNoTarget and anything else outside the table. */
    static const juce::String& KgetTargetText (KPembraTargetID target);

    /** The target of a text (bytes from 0x80 up read as Latin-1, stopping at a 0x00), and the
        text's 64-bit hash h = h × 101 + code point from 0: the parameter identifiers' target
        key. kNoTarget without a log line for a text not in the table; kNoTarget and hash 0,
        with "KPembraMessage::KdetermineTargetID: Invalid Target Parsing", for null text or a
        length of 0 or above 200. */
    static KPembraTargetID KdetermineTargetID (const juce::uint8* text, int length, juce::uint64& hash);
    static KPembraTargetID KdetermineTargetID (const juce::uint8* text, int length);

    /** Reads a range suffix "[first second third]" at the end of a target: the first "[" whose
        text up to the final "]" splits into exactly three tokens at blanks, tabs, CR and LF
        (a double quote keeps a token whole). Each token is read as a signed decimal number.
        On finding one, values holds the three numbers and bracketPosition the place of "[";
        otherwise bracketPosition is the length. True when the suffix was found and, compared
        as unsigned 32-bit numbers, second > first, second <= third and second - first is at
        most kMaxTargetRangeSpan. */
    static bool KparseTargetRange (const juce::uint8* target, int length, int& bracketPosition, juce::Array<int>& values);

    /** Splits a file target "path[number a b]" into the path before "[" and the path
        number, the range's first number; false when the target has no valid range. */
    static bool KparseFilePath (const juce::uint8* target, int length, int& pathNumber, juce::String& path);

    /** Outside text: UTF-8 up to the first zero byte, at most maxBytes long; bytes that are not
        valid UTF-8 are read as Latin-1 instead. */
    static juce::String KutfText (const juce::uint8* data, int maxBytes);

    /** Bytes as Latin-1 characters, up to the length or the first zero byte; empty for null. */
    static juce::String KlatinText (const juce::uint8* data, int length);

protected:
    /** Whether the command may be used with this kind. */
    virtual bool KvalidateMessageCommandType (int commandType) = 0;

    /** Reads the value at the read position in the kind's way and moves behind it. */
    virtual bool kreadData (const juce::uint8*& data, int& length) = 0;

    /** Appends a value and the frame end in the kind's way. */
    virtual bool kwriteData (const juce::uint8* data, int length) = 0;

    /** Appends the UTF-8 bytes of a text in the same way. */
    virtual bool kwriteData (const juce::String& text);

    /** Reads the value from the read position up to the first of the two bytes, which is
        stepped over; a frame that ends first gives no value and leaves the reader at its end. */
    void kreadUpTo (juce::uint8 a, juce::uint8 b, const juce::uint8*& data, int& length);

    /** Checks the command against the kind: "Ok" always, 0 never (with the line given), any
        other command when its value kind is the kind's. */
    static bool kisCommandOfKind (int commandType, int valueKind, const char* invalidLine);

    /** Makes room for the given number of bytes in the outgoing buffer, keeping what is used.
        False for a size the buffer cannot hold. */
    bool kensureCapacity (juce::int64 needed);

    /** Appends bytes to the outgoing buffer, which must have room. */
    void kappend (const juce::uint8* bytes, int count);
    void kappend (juce::uint8 byte);

    // The attached frame: not owned.
    const juce::uint8* frame = nullptr;
    int frameLength = 0;
    int readPosition = 0;

private:
    // The outgoing frame.
    std::unique_ptr<juce::uint8[]> outgoing;
    int outgoingUsed = 0;
    int outgoingCapacity = 0;

    // Callers get the count in one byte; the frame itself needs to know whether any segment
    // is there, also after 256 of them.
    juce::uint8 segmentCount = 0;
    int segmentsInFrame = 0;

    KPembraCommandType commandType = 0;
    int errorNumber = 0;

    // Rounds left for KresetMessage in place; -1 until the first reset.
    int resetCountdown = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraMessage)
};

/** A message whose values are decimal texts, each ending at the next ";" or CR. */
class KPembraNumericMessage : public KPembraMessage
{
protected:
    using KPembraMessage::kwriteData;
    bool KvalidateMessageCommandType (int commandType) override;
    bool kreadData (const juce::uint8*& data, int& length) override;
    bool kwriteData (const juce::uint8* data, int length) override;
};

/** A message whose values are texts, each followed by one zero byte. */
class KPembraStringMessage : public KPembraMessage
{
protected:
    using KPembraMessage::kwriteData;
    bool KvalidateMessageCommandType (int commandType) override;
    bool kreadData (const juce::uint8*& data, int& length) override;
    bool kwriteData (const juce::uint8* data, int length) override;
};

/** A message whose one value is a block of bytes, stuffed so that it never holds CR: runs of
    up to 254 non-zero bytes, each after a code byte telling where the next zero stands, every
    byte XOR 0x0D. The value is the last segment of its frame. Reading unstuffs
    into a block the message keeps until the next read; a stuffed value that is cut short or
    holds a code that cannot come from the stuffing is not read. Text values are refused. */
class KPembraBinaryMessage : public KPembraMessage
{
public:
protected:
    bool KvalidateMessageCommandType (int commandType) override;
    bool kreadData (const juce::uint8*& data, int& length) override;
    bool kwriteData (const juce::uint8* data, int length) override;
    bool kwriteData (const juce::String& text) override;

    /** Unstuffs the stuffed bytes into the raw block and gives the decoded length; false, with
        the "message chopped" line, when a run goes past the stuffed bytes or a code byte
        decodes to 0. */
    bool kdecodeBuffer (const juce::uint8* stuffed, int stuffedLength, int& decodedLength);

private:
    juce::MemoryBlock rawBlock;
    juce::MemoryBlock stuffedBlock;
};
