/*
 * Runs hand-built byte messages through KGenericPackedDecoder and checks the values reported, the
 * key slots filled along the way and the decoder's verdict. A message is a leading 1, two bytes
 * that are skipped, then tags that set the current number, fill slots of the caller's parameter or
 * report the number. Each test builds a parameter, passes it with the bytes to packedDecode, and
 * compares the snapshots taken at each report. The last test takes its message from the device
 * simulator, so that packer and decoder are held to the same layout.
 */
#include "dsp/KDSPGenericParameterID.h"
#include "foundation/KLogger.h"
#include "services/KGenericPackedDecoder.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/sim/KGenericProtocolDeviceSimulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Packed value messages: their tags, the key slots they fill, and messages cut short.

namespace
{
    /** An identifier laid out as the protocols that pack their values lay out their keys: a
        text slot 0, then four byte slots. */
    struct PackedParameter
    {
        // Slots are numbered in the order they are added, so the binary slot must come first for
        // the text to be slot 0.
        PackedParameter()
        {
            const juce::uint8 none[4] {};
            parameter.KaddBinaryData (none, 4);
            for (int i = 0; i < 4; ++i)
                parameter.KaddUInt8 (0);
        }

        KDSPGenericParameterID parameter;
    };

    struct PackedReport
    {
        juce::String text;
        std::vector<int> slots;
        juce::var value;
    };

    // Decodes the bytes into the parameter and gives one snapshot per report, in order; decoded
    // takes the decoder's own result. The parameter keeps what the tags stored, so a caller can
    // also inspect it afterwards.
    std::vector<PackedReport> packedDecode (const std::string& bytes, KDSPGenericParameterID& parameter, bool& decoded)
    {
        std::vector<PackedReport> reports;
        decoded = KGenericPackedDecoder::Kdecode (reinterpret_cast<const juce::uint8*> (bytes.data()), (int) bytes.size(), parameter,
                                                  [&] (KDSPGenericParameterID& filled, const juce::var& value)
                                                  {
                                                      // The decoder goes on filling the same parameter
                                                      // after a report, so text and slots are copied here;
                                                      // a reference kept for later would show the state at
                                                      // the end of the message.
                                                      PackedReport report;
                                                      const juce::uint8* start = nullptr;
                                                      juce::uint32 length = 0;
                                                      if (filled.KgetBinaryData (0, start, length))
                                                          report.text = juce::String (juce::CharPointer_UTF8 ((const char*) start), length);
                                                      for (int slot = 1; slot <= 4; ++slot)
                                                      {
                                                          // Starts at 0 so that a parameter without this slot,
                                                          // such as the text key of a later test, gives a
                                                          // defined value.
                                                          juce::uint8 byte = 0;
                                                          filled.KgetUInt8 (slot, byte);
                                                          report.slots.push_back (byte);
                                                      }
                                                      report.value = value;
                                                      reports.push_back (report);
                                                  });
        return reports;
    }

    // Builds the message from numbers because it contains zero bytes, at which a plain string
    // literal would be cut off.
    std::string packedBytes (std::initializer_list<int> bytes)
    {
        std::string text;
        for (const int byte : bytes)
            text += (char) byte;
        return text;
    }
}

TEST (GenericPackedDecoderTest, ReadsTheValueAndSlotsOfEachTag)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<int> values;   // reported, in order
        std::vector<int> slots;    // slots 1 to 4 at the last report
        juce::String text;         // slot 0 at the last report
    };
    // Operands carry 32 added to their value. Tags 16 to 24 take one to nine base-96 digits,
    // highest first: 17, 33, 34 gives 1 and 2, so 98. Nine digits of 95 make 96^9 - 1, and as 96^9
    // is a multiple of 2^32, the low 32 bits are all ones, which is -1. Tags 9, 10, 11 and 12
    // store into slots 3, 4, 1 and 2, so values 1, 2, 3, 4 read back as 3, 4, 1, 2. Tag 31
    // reports.
    const Case cases[] = {
        { "two digits: 1 x 96 + 2", packedBytes ({ 1, 0, 0, 17, 33, 34, 31 }), { 98 }, { 0, 0, 0, 0 }, "" },
        { "one digit", packedBytes ({ 1, 9, 9, 16, 32 + 7, 31 }), { 7 }, { 0, 0, 0, 0 }, "" },
        { "bytes 1 and 2 are skipped", packedBytes ({ 1, 31, 31, 16, 32 + 7, 31 }), { 7 }, { 0, 0, 0, 0 }, "" },
        // 96^9 - 1 kept to 32 bits.
        { "nine digits wrap in 32 bits", packedBytes ({ 1, 0, 0, 24, 127, 127, 127, 127, 127, 127, 127, 127, 127, 31 }),
          { -1 }, { 0, 0, 0, 0 }, "" },
        { "byte tags fill slots 3, 4, 1 and 2", packedBytes ({ 1, 0, 0, 9, 33, 10, 34, 11, 35, 12, 36, 16, 32, 31 }),
          { 0 }, { 3, 4, 1, 2 }, "" },
        { "a text tag fills slot 0", packedBytes ({ 1, 0, 0, 3, 'Z', 'o', 'n', 'e', 16, 33, 31 }), { 1 }, { 0, 0, 0, 0 }, "Zone" },
        { "each report carries the slots as they stand",
          packedBytes ({ 1, 0, 0, 11, 33, 16, 33, 31, 11, 34, 16, 34, 31 }), { 1, 2 }, { 2, 0, 0, 0 }, "" },
        { "tag 2 ends the message", packedBytes ({ 1, 0, 0, 16, 33, 31, 2, 16, 34, 31 }), { 1 }, { 0, 0, 0, 0 }, "" },
        { "tag 8 skips its byte", packedBytes ({ 1, 0, 0, 8, 31, 16, 33, 31 }), { 1 }, { 0, 0, 0, 0 }, "" },
        { "unknown tags have no operands", packedBytes ({ 1, 0, 0, 40, 0, 16, 33, 31 }), { 1 }, { 0, 0, 0, 0 }, "" },
        { "the value stays until the next number", packedBytes ({ 1, 0, 0, 16, 35, 31, 31 }), { 3, 3 }, { 0, 0, 0, 0 }, "" },
        { "a header alone", packedBytes ({ 1, 0, 0 }), {}, { 0, 0, 0, 0 }, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new parameter per case, since slots filled by one message would otherwise still be
        // there for the next.
        PackedParameter fixture;
        bool decoded = false;
        const auto reports = packedDecode (c.bytes, fixture.parameter, decoded);
        EXPECT_TRUE (decoded);
        // Must stop the test on a mismatch, because the loop below indexes both lists by the same
        // position.
        ASSERT_EQ (c.values.size(), reports.size());
        for (size_t i = 0; i < reports.size(); ++i)
            EXPECT_EQ (c.values[i], (int) reports[i].value);
        // The header alone decodes well but reports nothing, and back() needs at least one
        // element.
        if (! reports.empty())
        {
            EXPECT_EQ (c.slots, reports.back().slots);
            EXPECT_EQ (c.text, reports.back().text.trimCharactersAtEnd (juce::String::charToString (0)));
        }
    }
}

TEST (GenericPackedDecoderTest, PadsATextToAWholeNumberOfWords)
{
    // Five bytes take eight: the key must hash as the proxies' padded keys do.
    PackedParameter fixture;
    bool decoded = false;
    packedDecode (packedBytes ({ 1, 0, 0, 4, 'H', 'e', 'l', 'l', 'o', 16, 33, 31 }), fixture.parameter, decoded);
    const juce::uint8* start = nullptr;
    juce::uint32 length = 0;
    ASSERT_TRUE (fixture.parameter.KgetBinaryData (0, start, length));
    // Tag 4 announces five bytes, which round up to 8; the slot began with four, so it has to grow
    // as well.
    ASSERT_EQ (8u, length);
    // Compares all eight bytes, so the three zeros of the padding are checked too.
    EXPECT_EQ (0, std::memcmp (start, "Hello\0\0\0", 8));
}

TEST (GenericPackedDecoderTest, StoresNothingIntoSlotsOfAnotherKind)
{
    // A text key and no byte slots: the byte and text tags find no slot of their kind.
    KDSPGenericParameterID parameter;
    parameter.KaddStringData ("Hall");
    bool decoded = false;
    // The operands of the tags that store nothing must still be passed over: only then is 16 read
    // as a tag and 33 as its digit, giving 1.
    const auto reports = packedDecode (packedBytes ({ 1, 0, 0, 3, 'Z', 'o', 'n', 'e', 9, 40, 16, 33, 31 }), parameter, decoded);
    EXPECT_TRUE (decoded);
    ASSERT_EQ (1u, reports.size());
    EXPECT_EQ (1, (int) reports[0].value);
    juce::String text;
    ASSERT_TRUE (parameter.KgetString (0, text));
    EXPECT_EQ ("Hall", text);
}

TEST (GenericPackedDecoderTest, IgnoresMessagesThatAreNotPacked)
{
    // A first byte of 0, a first byte of 2, and no bytes at all; the lengths 7, 6 and 0 tell them
    // apart in the trace.
    for (const auto& bytes : { packedBytes ({ 0, 0, 0, 17, 33, 34, 31 }), packedBytes ({ 2, 0, 0, 16, 33, 31 }), std::string() })
    {
        SCOPED_TRACE ((int) bytes.size());
        PackedParameter fixture;
        bool decoded = true;
        EXPECT_TRUE (packedDecode (bytes, fixture.parameter, decoded).empty());
        EXPECT_FALSE (decoded);
    }
}

TEST (GenericPackedDecoderTest, StopsAtATagWhoseOperandsRunPastTheEnd)
{
    struct Case { const char* name; std::string bytes; int reported; };
    // Tag 18 wants three digits and finds one, tag 7 wants eight bytes of text and finds three,
    // and tags 12 and 8 want one byte and find none.
    const Case cases[] = {
        { "a number short of its digits", packedBytes ({ 1, 0, 0, 16, 33, 31, 18, 33 }), 1 },
        { "a text short of its bytes", packedBytes ({ 1, 0, 0, 16, 33, 31, 7, 'a', 'b', 'c' }), 1 },
        { "a byte tag at the end", packedBytes ({ 1, 0, 0, 12 }), 0 },
        { "a skip tag at the end", packedBytes ({ 1, 0, 0, 16, 33, 31, 16, 34, 31, 8 }), 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set up before the decode, and anew for each case, so that the message looked for below
        // comes from this one.
        KTest::KLogCapture log { K_LOG_ERROR };
        PackedParameter fixture;
        bool decoded = true;
        const auto reports = packedDecode (c.bytes, fixture.parameter, decoded);
        EXPECT_FALSE (decoded);
        EXPECT_EQ ((size_t) c.reported, reports.size()) << "what was reported before stays reported";
        EXPECT_TRUE (log.Kcontains ("runs past the end of the message"));
    }
}

TEST (GenericPackedDecoderTest, ReadsWhatTheDeviceSimulatorPacks)
{
    PackedParameter fixture;
    bool decoded = false;
    // The pairs are slot and byte, so slots 1 and 4 are set and 2 and 3 stay 0. The number is 13 x
    // 9216 + 38 x 96 + 0, so it needs several digits, the last of them zero.
    const auto reports = packedDecode (KTest::KGenericProtocolDeviceSimulator::KmakePackedMessage ("Amp", { { 1, 5 }, { 4, 9 } }, 123456),
                                       fixture.parameter, decoded);
    EXPECT_TRUE (decoded);
    ASSERT_EQ (1u, reports.size());
    EXPECT_EQ (123456, (int) reports[0].value);
    EXPECT_EQ ((std::vector<int> { 5, 0, 0, 9 }), reports[0].slots);
}
