#pragma once

#include "dsp/KDSPParameterID.h"

#include <atomic>

/** The identifier of a value on a device of another maker, saved as THIRD_PARTY_CONTROL.
    The user enters three commands as text (write, read and the expected reply); each text is
    kept with its byte form, which is what goes on the wire. The identifier also holds where
    the device is (IP text, port, TCP or UDP), the delimiters and checksum that frame every
    message, how the value is encoded in its field and the device value's range and decimals.

    The key is the 64-bit hash of the MD5 text of the read bytes (of the write bytes when there
    is no read command), so identifiers with the same command address the same value; all
    identifiers with the same IP and port share one device physical ID.

    Positions of value and checksum fields are 1-based byte positions in a byte form, which
    starts with the start delimiter when there is one.

    No lock and no network code: each owner (control, block, screen, DSP proxy) uses its own
    instance on its own thread. Owned by whoever made it. */
class KDSP3rdPartyParameterID : public KDSPParameterID
{
public:
    // Transports.
    static constexpr int kTransportTCP = 0;
    static constexpr int kTransportUDP = 1;

    // Grammars of the three raw texts.
    static constexpr int kStringFormatText = 0;         ///< one byte per character
    static constexpr int kStringFormatHexBlank = 1;     ///< hexadecimal bytes between blanks
    static constexpr int kStringFormatHexComma = 2;     ///< hexadecimal bytes between commas
    static constexpr int kStringFormatDecimalBlank = 3; ///< decimal bytes between blanks
    static constexpr int kStringFormatDecimalComma = 4; ///< decimal bytes between commas

    // Encodings of the value field.
    static constexpr int kValueFormatNone = 0;
    static constexpr int kValueFormatDecimalText = 1;   ///< printf-style digits, any length
    static constexpr int kValueFormatInt32 = 2;         ///< big-endian, 4 bytes
    static constexpr int kValueFormatUInt16 = 3;        ///< big-endian, 2 bytes
    static constexpr int kValueFormatInt8 = 4;          ///< 1 byte
    static constexpr int kValueFormatBase96 = 5;        ///< printable digits 0x20 + (0..95)

    // Start and end delimiters.
    static constexpr int kStartNone = 0;
    static constexpr int kStartRaw = 1;
    static constexpr int kEndNone = 0;
    static constexpr int kEndCR = 1;
    static constexpr int kEndLF = 2;
    static constexpr int kEndCRLF = 3;
    static constexpr int kEndRaw = 4;

    // Checksums.
    static constexpr int kCheckSumNone = 0;
    static constexpr int kCheckSumFromFirstByte = 1;    ///< sum including the start delimiter
    static constexpr int kCheckSumAfterStart = 2;       ///< sum from the byte after it
    static constexpr int kCheckSumPrintable = 3;        ///< one byte before the end delimiter

    // States of a test.
    static constexpr int kTestIdle = 0;
    static constexpr int kTestRunning = 1;
    static constexpr int kTestSucceeded = 2;
    static constexpr int kTestFailed = 3;

    /** Longer raw texts are refused. */
    static constexpr int kMaximumRawTextLength = 1024;

    /** The editing operations accept at most this many decimals. */
    static constexpr int kMaximumDecimals = 4;

    static constexpr juce::uint32 kReadHashNotComputed = ~(juce::uint32) 0;

    KDSP3rdPartyParameterID() = default;
    ~KDSP3rdPartyParameterID() override = default;

    //==============================================================================
    // The identifier interface

    /** Reads the element, then regenerates the byte forms; a text that does not convert is
        logged and the forms converted so far are kept. The key, read hash and device
        physical ID are not computed here. Always true. */
    bool KloadDSPParamXMLAttribute (const juce::XmlElement& element) override;
    bool KwriteDSPParamXML (juce::OutputStream& stream) override;
    bool KwriteDSPParamXMLAttribute (juce::OutputStream& stream) override;

    /** Both are of this variant and their cached keys are equal as they stand. */
    bool KisSameParameter (const KDSPParameterID* other) const override;

    /** Both are of this variant with the same IP text; the port is not compared. */
    bool KisSameDevice (const KDSPParameterID* other) const override;

    /** Copies the description, then from an identifier of this variant every field except the
        part lists and the test fields (the cached key, read hash and device ID included). */
    void KcopyFrom (const KDSPParameterID* other) override;

    /** (IPv4 | 0x00FF0000) in the upper 32 bits, the port in the lower; 0 until the key has
        been computed once. */
    juce::uint64 KgetDevicePhysicalID() const override;

    juce::uint64 KgetParameterKey() override;

    /** Recomputes the device physical ID and the key: the 64-bit hash of the MD5 text of the
        read bytes, or of the write bytes when there are no read bytes. */
    juce::uint64 KupdateParameterKey() override;

    /** The 32-bit hash of the MD5 text of the read bytes (also when they are empty), cached. */
    juce::uint32 KgetParameterAddress() override;
    juce::uint32 KupdateParameterAddress() override;

    //==============================================================================
    // Fields

    const juce::String& KgetIP() const noexcept { return ipText; }
    int KgetPort() const noexcept { return port; }
    int KgetTransport() const noexcept { return transport; }
    bool KgetKeepConnected() const noexcept { return keepConnected; }
    bool KgetPeriodicRead() const noexcept { return periodicRead; }

    /** The connection fields as the inspector edits them; the caller checks the values and
        refreshes the key when it needs the new device. */
    void KsetIP (const juce::String& text) { ipText = text; }
    void KsetPort (int value) noexcept { port = value; }
    void KsetTransport (int value) noexcept { transport = value; }
    void KsetKeepConnected (bool flag) noexcept { keepConnected = flag; }
    void KsetPeriodicRead (bool flag) noexcept { periodicRead = flag; }

    bool KgetWriteEnable() const noexcept { return writeEnable; }
    bool KgetReadEnable() const noexcept { return readEnable; }
    int KgetCheckSumType() const noexcept { return checkSumType; }
    int KgetStringFormat() const noexcept { return stringFormat; }
    int KgetValueFormat() const noexcept { return valueFormat; }
    int KgetStartType() const noexcept { return startType; }
    int KgetEndType() const noexcept { return endType; }
    int KgetMaximum() const noexcept { return maximum; }
    int KgetMinimum() const noexcept { return minimum; }
    int KgetDecimal() const noexcept { return decimals; }
    const juce::String& KgetUnit() const noexcept { return unit; }
    juce::uint8 KgetStartDelimiter() const noexcept { return startDelimiter; }
    juce::uint8 KgetEndDelimiter() const noexcept { return endDelimiter; }
    juce::uint8 KgetStartRaw() const noexcept { return startRaw; }
    juce::uint8 KgetEndRaw() const noexcept { return endRaw; }
    int KgetStartDelimiterLength() const noexcept { return startDelimiterLength; }
    int KgetEndDelimiterLength() const noexcept { return endDelimiterLength; }
    int KgetCheckSumStart() const noexcept { return checkSumStart; }
    int KgetCheckSumLength() const noexcept { return checkSumLength; }
    int KgetWriteValueStart() const noexcept { return writeValueStart; }
    int KgetWriteValueLength() const noexcept { return writeValueLength; }
    int KgetReadResultValueStart() const noexcept { return readResultValueStart; }
    int KgetReadResultValueLength() const noexcept { return readResultValueLength; }
    const juce::String& KgetWriteRaw() const noexcept { return writeRaw; }
    const juce::String& KgetReadRaw() const noexcept { return readRaw; }
    const juce::String& KgetReadResultRaw() const noexcept { return readResultRaw; }
    const juce::MemoryBlock& KgetWriteBytes() const noexcept { return writeBytes; }
    const juce::MemoryBlock& KgetReadBytes() const noexcept { return readBytes; }
    const juce::MemoryBlock& KgetReadResultBytes() const noexcept { return readResultBytes; }
    const juce::StringArray& KgetWriteParts() const noexcept { return writeParts; }
    const juce::StringArray& KgetReadParts() const noexcept { return readParts; }
    const juce::StringArray& KgetReadResultParts() const noexcept { return readResultParts; }

    //==============================================================================
    // Editing. Each setter clears changed first and sets it when it stores something; an
    // equal value stores nothing and answers true.

    /** Stores a new text and converts it. A field of the write value that then sticks out of
        the bytes is unset (-1). False when the text does not convert: it is stored all the
        same, and the write bytes keep their last good form. */
    bool KsetWriteRaw (const juce::String& text, bool& changed);

    /** As KsetWriteRaw for the read command (which has no value field); then, also for an
        equal text, recomputes the key and the read hash. */
    bool KsetReadRaw (const juce::String& text, bool& changed);

    /** As KsetWriteRaw for the expected reply and its value field. */
    bool KsetReadResultRaw (const juce::String& text, bool& changed);

    /** Converts every non-empty text in the new grammar, unsetting value fields that no longer
        fit, then recomputes the key and read hash. */
    bool KsetStringFormat (int format, bool& changed);

    /** The printable checksum, or an unset length, makes the checksum length 1; regenerates. */
    bool KsetCheckSumType (int type, bool& changed);

    /** Gives both value fields the length of the format (4, 2, 1, 3 for formats 2 to 5; 4 for
        an unset length under any other format); regenerates. */
    bool KsetValueFormat (int format, bool& changed);

    // Store a different value and regenerate the byte forms.
    bool KsetStartType (int type, bool& changed);
    bool KsetEndType (int type, bool& changed);
    bool KsetStartRaw (juce::uint8 byte, bool& changed);
    bool KsetEndRaw (juce::uint8 byte, bool& changed);
    bool KsetCheckSumStart (int start, bool& changed);
    bool KsetCheckSumLength (int length, bool& changed);
    bool KsetWriteEnable (bool enable, bool& changed);
    bool KsetReadEnable (bool enable, bool& changed);

    /** False above kMaximumDecimals. */
    bool KsetDecimal (int value, bool& changed);

    /** False when the minimum would be above the maximum. */
    bool KsetMinimum (int value, bool& changed);

    /** False when the maximum would be below the minimum. */
    bool KsetMaximum (int value, bool& changed);

    // False when the field would stick out of its byte form. These store whenever their test
    // passes, so changed is set also for an equal value.
    bool KsetWriteValueStart (int start, bool& changed);
    bool KsetWriteValueLength (int length, bool& changed);
    bool KsetReadResultValueStart (int start, bool& changed);
    bool KsetReadResultValueLength (int length, bool& changed);

    /** Exact text comparison. */
    bool KsetUnit (const juce::String& text, bool& changed);

    //==============================================================================
    // Values between controls and the device

    /** (value − minimum) × (high − low) ÷ (maximum − minimum) + low, truncated; an empty
        device range answers low. */
    int KscaleValueToRange (int high, int low, int value) const;

    /** minimum + (value − low) × (maximum − minimum) ÷ (high − low), truncated; an empty
        control range answers the minimum. */
    int KscaleRangeToValue (int high, int low, int value) const;

    /** KscaleRangeToValue of the control value rounded with the decimals. */
    int KscaleDoubleToValue (int high, int low, double value) const;

    /** The value × 10^decimals (decimals 1 to 4), halves rounded up. */
    int KgetRawValue (double value) const;

    /** The device value ÷ 10^decimals (decimals 1 to 4). */
    double KgetDoubleValue (int value) const;

    /** "%.1f", "%.2f", "%.3f" of the value ÷ 10^decimals for 1 to 3 decimals; otherwise the
        plain integer text. */
    juce::String KgetValueText (int value) const;

    /** As KgetRawValue and KgetValueText, with the decimals applied only to the decimal-text
        value format; other formats carry plain integers. */
    int KgetRawValueForFormat (double value) const;
    juce::String KgetValueTextForFormat (int value) const;

    //==============================================================================
    // Results of the last test read (memory only)

    /** The test state is written by a test thread and read by the screens' timers. */
    void KsetTestState (int state) noexcept { testState.store (state); }
    int KgetTestState() const noexcept { return testState.load(); }

    /** Whether the last test got the reply it waited for; the test reply alone cannot tell a
        missing reply from an empty one. Kept with the test buffers, under the same lock. */
    void KsetTestReplyReceived (bool flag) noexcept { testReplyReceived = flag; }
    bool KgetTestReplyReceived() const noexcept { return testReplyReceived; }

    /** The service stores the command it sent and the reply it got here. */
    juce::MemoryBlock& KgetTestCommand() noexcept { return lastTestCommand; }
    juce::MemoryBlock& KgetTestReply() noexcept { return lastTestReply; }
    const juce::MemoryBlock& KgetTestCommand() const noexcept { return lastTestCommand; }
    const juce::MemoryBlock& KgetTestReply() const noexcept { return lastTestReply; }
    void KclearTestCommand() { lastTestCommand.reset(); }
    void KclearTestReply() { lastTestReply.reset(); }

    //==============================================================================
    // Command bytes (KDSP3rdPartyMessages.cpp)

    /** Derives the delimiters, clears the part lists and converts the write, read and
        expected-reply texts in this order; false at the first text that fails (the later ones
        are then not converted). */
    bool KgenerateDataBuffer();

    /** Start and end delimiter bytes and lengths from the start and end types. */
    void KupdateDelimiters();

    /** Converts a raw text by the string format and frames it: start delimiter, data, end
        delimiter, then the checksum when there is one. An empty text gives no bytes at all.
        False for a text above kMaximumRawTextLength characters, a piece above 255 or negative,
        a character that is no byte, or an unknown format (bytes kept as they were), and for a
        checksum field that does not fit (bytes rebuilt). parts is cleared and, when wanted,
        receives the text of every byte. */
    bool KconvertHexTextToData (const juce::String& rawText, juce::MemoryBlock& bytes,
                                juce::StringArray& parts, bool wantParts) const;

    bool KconvertWriteRaw();
    bool KconvertReadRaw();
    bool KconvertReadResultRaw();

    /** Whether start + length − 1 is within the bytes. */
    static bool KfitsInBytes (const juce::MemoryBlock& bytes, int start, int length);

    /** The read message: the read bytes copied over the start of message (pass an empty
        block), then the checksum. False when the checksum does not fit. */
    bool KbuildReadMessage (juce::MemoryBlock& message) const;

    /** The write message carrying the value. A value field that does not fit between the
        first byte and the end delimiter (a start below 1 included) is left out silently;
        false when the value cannot be encoded (no checksum then) or the checksum does not
        fit. */
    bool KbuildWriteMessage (juce::MemoryBlock& message, int value) const;

    /** The write bytes with their checksum, without a value. */
    bool KbuildFixedWriteMessage (juce::MemoryBlock& message) const;

    /** Writes the value into length bytes at destination by the value format; false for a
        format outside 1 to 5 or a fixed-size format with another length. */
    bool KencodeValue (int format, juce::uint8* destination, int length, int value) const;

    /** Computes the checksum of a framed message and writes it into its field. The sum goes
        in least significant byte first. */
    bool KfillCheckSum (juce::MemoryBlock& message) const;

    /** Checks the checksum of a framed reply. A multi-byte sum is expected least significant
        byte last, the other way round from KfillCheckSum; both agree for one byte. */
    bool KverifyCheckSum (const juce::MemoryBlock& reply) const;

    /** Whether the reply equals the expected reply outside its checksum and value fields; a
        reply may be shorter than the expected one, never longer or empty. */
    bool KmatchReadResult (const juce::MemoryBlock& reply) const;

    /** Reads a value from length bytes at source by the value format. */
    bool KdecodeValue (int format, const juce::uint8* source, int length, int& value) const;

    /** Verifies, matches and decodes a reply. False for an empty, wrong or unmatched reply and
        for a value field outside it (a start below 1 included); value format 0 never yields
        a value (value 0, false). */
    bool KreadValueFromReply (const juce::MemoryBlock& reply, int& value) const;

    /** How a TCP reply ends: whether there is an end delimiter, and its (last) byte. */
    bool KgetReplyEnd (bool& hasEnd, juce::uint8& endByte) const;

    /** The framing of a reply: its expected length (0 without an expected reply; buffer is
        grown to it) and its end. */
    bool KprepareReplyBuffer (juce::MemoryBlock& buffer, juce::uint32& expectedLength,
                              bool& hasEnd, juce::uint8& endByte) const;

    /** Bounds for the editing screen's spinners; false when there is nothing to bound. */
    bool KgetWriteValueLimits (int& lowestStart, int& highestStart, int& shortest, int& longest) const;
    bool KgetReadResultValueLimits (int& lowestStart, int& highestStart, int& shortest, int& longest) const;
    bool KgetCheckSumLimits (int& lowestStart, int& highestStart, int& shortest, int& longest) const;

private:
    bool ksetRawText (juce::String& rawText, juce::MemoryBlock& bytes, juce::StringArray& parts,
                      int* valueStart, int* valueLength, const juce::String& text, bool& changed);
    bool kconvertRaw (const juce::String& rawText, juce::MemoryBlock& bytes, juce::StringArray& parts,
                      int* valueStart, int* valueLength);
    void krecomputeKeyAndReadHash();
    bool kgetValueLimits (const juce::MemoryBlock& bytes, int start, int length,
                          int& lowestStart, int& highestStart, int& shortest, int& longest) const;
    bool kbuildMessage (const juce::MemoryBlock& source, juce::MemoryBlock& message, const int* value) const;
    bool kcheckSumFieldFits (juce::int64 messageLength) const;
    bool kisCheckSumPosition (int index, int messageLength) const;

    template <typename Value>
    bool kstoreAndRegenerate (Value& field, Value value, bool& changed);

    /** Whether the device value carries decimals (1 to kMaximumDecimals of them). */
    bool kusesDecimals() const noexcept { return decimals >= 1 && decimals <= kMaximumDecimals; }

    /** The value ÷ 10^fractionDigits as printf's "%0<width>.<fractionDigits>f" prints it (a
        plain "%0<width>d" for no fraction digits), worked out in integers so that neither
        binary fractions nor the C locale can change a digit on the wire. */
    static juce::String kformatFixed (int value, int fractionDigits, int width);

    juce::String ipText;
    int port = 0;
    int transport = kTransportTCP;
    bool keepConnected = true;
    bool periodicRead = true;
    juce::uint32 readHash = kReadHashNotComputed;
    juce::uint64 devicePhysicalID = 0;
    bool writeEnable = true;
    bool readEnable = false;
    int checkSumType = kCheckSumNone;
    int stringFormat = kStringFormatText;
    int valueFormat = kValueFormatNone;
    int startType = kStartNone;
    int endType = kEndNone;
    int maximum = 1;
    int minimum = 0;
    int decimals = 0;
    juce::String unit;
    juce::uint8 startDelimiter = 0;
    juce::uint8 endDelimiter = 0;
    juce::uint8 startRaw = 0;
    juce::uint8 endRaw = 0;
    int startDelimiterLength = 0;
    int endDelimiterLength = 0;
    int checkSumStart = -1;
    int checkSumLength = -1;
    int writeValueStart = -1;
    int writeValueLength = -1;
    int readResultValueStart = -1;
    int readResultValueLength = -1;
    juce::String writeRaw;
    juce::String readRaw;
    juce::String readResultRaw;
    juce::MemoryBlock writeBytes;
    juce::MemoryBlock readBytes;
    juce::MemoryBlock readResultBytes;
    juce::StringArray writeParts;
    juce::StringArray readParts;
    juce::StringArray readResultParts;
    std::atomic<int> testState { kTestIdle };
    bool testReplyReceived = false;
    juce::MemoryBlock lastTestCommand;
    juce::MemoryBlock lastTestReply;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSP3rdPartyParameterID)
};
