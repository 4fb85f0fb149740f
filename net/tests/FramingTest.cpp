/*
 * Checks the rules that find frames in a byte buffer, with no socket involved. Most tests are
 * tables whose rows give an input and the frames, dropped bytes and kept tail expected from it.
 * The text and generic rules run through split, which lets KsplitFrames apply one rule over a
 * whole input, while the length-field rule is called directly because its rows check the fields of
 * a single cut. The last test runs the rules over growing prefixes of several inputs and checks
 * that their counts stay inside the buffer.
 */
#include "net/KFraming.h"
#include "net/tests/KTestFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using KTest::esc;
    using KTest::cr;
    using KTest::lf;

    // The pointer is valid only while the string lives unchanged. A temporary passed here lasts
    // until the end of the full expression, long enough for a rule called in that same expression.
    const juce::uint8* framingBytes (const std::string& s)
    {
        return reinterpret_cast<const juce::uint8*> (s.data());
    }

    // Holds the frames as strings copied out of the input, so that whole lists can be compared and
    // printed on failure.
    struct SplitResult
    {
        std::vector<std::string> frames;
        int dropped = 0;
        int leftOver = 0;
        std::vector<KFrameCut::Fault> faults;
    };

    // KsplitFrames answers with ranges, which are turned into strings by cutting them out of the
    // same input: start 2 and length 5 in "xx<<a>>yy" give "<<a>>". In each row run through here,
    // the frame bytes, dropped and leftOver add up to the input size, a sum to keep when adding
    // rows: "xx", ESC, "A" is 4 bytes, 2 dropped and 2 left over.
    SplitResult split (const std::string& input, const KFraming::Cutter& cut)
    {
        const auto s = KFraming::KsplitFrames (framingBytes (input), (int) input.size(), cut);
        SplitResult r;
        for (const auto& f : s.frames)
            r.frames.push_back (input.substr ((size_t) f.getStart(), (size_t) f.getLength()));
        r.dropped = s.dropped;
        r.leftOver = s.leftOver;
        r.faults = s.faults;
        return r;
    }

    /** An extended binary-protocol frame: 0xFFFF in bytes 1 and 2, L32 = size - 2 at 21-24. */
    std::string extendedFrame (juce::uint32 size, bool closed = true)
    {
        std::string f ((size_t) size, 'y');
        f[0] = 0x04;
        f[1] = f[2] = (char) 0xFF;
        // The stored length leaves out 2 bytes of the frame, so size 40 stores 38. The size must
        // be at least 26, or the end byte would land on the length field in bytes 21 to 24 or
        // before it.
        const juce::uint32 length = size - 2;
        // Most significant byte first: 38 becomes 00 00 00 26 in hex.
        for (int i = 0; i < 4; ++i)
            f[(size_t) (21 + i)] = (char) ((length >> (8 * (3 - i))) & 0xFF);
        f[(size_t) size - 1] = closed ? 0x05 : 0x06;
        return f;
    }
}

// The text protocol runs from ESC to CR; its 3rd-party control form (a line) from the first
// byte that is not a CR to the next CR.
TEST (Framing, TextFramesAndLinesEndAtCrAndEverythingElseIsDroppedOrKept)
{
    struct Case
    {
        const char* label;
        bool line;
        std::string input;
        std::vector<std::string> frames;
        int dropped;
        int leftOver;
    };

    // The same byte can play different parts in the two forms. A CR ahead of a frame or line is
    // dropped in both, but "plain" and CR loses all 6 bytes as a frame, for want of an ESC, and
    // would be a whole line in the other form.
    const Case cases[] = {
        { "garbage before the start byte", false, "7" + esc + "A" + cr, { esc + "A" + cr }, 1, 0 },
        { "two frames in one read", false, esc + "A" + cr + esc + "B" + cr, { esc + "A" + cr, esc + "B" + cr }, 0, 0 },
        { "bytes between frames", false, esc + "A" + cr + "zz" + esc + "B" + cr, { esc + "A" + cr, esc + "B" + cr }, 2, 0 },
        { "an ESC without its CR is kept", false, "xx" + esc + "A", {}, 2, 2 },
        { "a frame then the start of the next", false, esc + "A" + cr + esc + "B", { esc + "A" + cr }, 0, 2 },
        { "no start byte at all", false, "plain" + cr, {}, 6, 0 },
        { "an empty frame", false, cr + esc + cr, { esc + cr }, 1, 0 },
        { "a second ESC belongs to the frame", false, esc + esc + "A" + cr, { esc + esc + "A" + cr }, 0, 0 },
        { "line: CR CR A CR", true, cr + cr + "A" + cr, { "A" + cr }, 2, 0 },
        { "line: two lines", true, "A" + cr + "B" + cr, { "A" + cr, "B" + cr }, 0, 0 },
        { "line: only CRs", true, cr + cr, {}, 2, 0 },
        { "line: without its CR", true, cr + "AB", {}, 1, 2 },
        { "line: an ESC is an ordinary byte", true, esc + "A" + cr, { esc + "A" + cr }, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const bool line = c.line;
        // The last argument is the maximum frame size. These rows pass 0, which does not limit
        // them: frames of 2 to 4 bytes still come out.
        const auto r = split (c.input, [line] (const juce::uint8* d, int s)
                              { return line ? KFraming::KcutTextLine (d, s, 0) : KFraming::KcutTextFrame (d, s, 0); });
        EXPECT_EQ (c.frames, r.frames);
        EXPECT_EQ (c.dropped, r.dropped);
        EXPECT_EQ (c.leftOver, r.leftOver);
    }
}

TEST (Framing, GenericFramesEndAfterTheLastStopByte)
{
    struct Case
    {
        const char* label;
        KFramingParameters framing;
        std::string input;
        std::vector<std::string> frames;
        int dropped;
        int leftOver;
    };

    // Two-byte sequences let the buffer end in the middle of a match, which a single stop byte
    // cannot show.
    const auto crlf = KTest::Kframing (KFramingParameters::kStopBytes, "", cr + lf);
    const auto angles = KTest::Kframing (KFramingParameters::kStartAndStopBytes, "<<", ">>");

    // What happens to an unfinished tail depends on what is awaited. After a begun frame the whole
    // tail is kept, as the "c" of "a;b;c"; before a start sequence just the bytes that may begin
    // it are kept, so "xx<" drops 2 and keeps 1. Where nothing can end a frame, the bytes are
    // dropped instead of piling up. In "ABxB" the B inside the start does not count as the stop,
    // or the frame would be "AB".
    const Case cases[] = {
        // A stop sequence of two bytes ends the frame after its second byte, so that no
        // frame begins with the rest of the previous one's stop sequence.
        { "CR LF twice", crlf, "A" + cr + lf + "B" + cr + lf, { "A" + cr + lf, "B" + cr + lf }, 0, 0 },
        { "a lone CR is data", crlf, "A" + cr + "B" + cr + lf, { "A" + cr + "B" + cr + lf }, 0, 0 },
        { "a CR that may begin the stop is kept", crlf, "A" + cr, {}, 0, 2 },
        { "stop bytes frame from the first byte", crlf, cr + lf + "C" + cr + lf, { cr + lf, "C" + cr + lf }, 0, 0 },
        { "one stop byte", KTest::Kframing (KFramingParameters::kStopBytes, "", ";"), "a;b;c", { "a;", "b;" }, 0, 1 },
        { "no stop bytes: nothing ends", KTest::Kframing (KFramingParameters::kStopBytes, "", ""), "A" + cr + lf, {}, 3, 0 },
        { "garbage before each start", angles, "xx<<a>>yy<<b>>", { "<<a>>", "<<b>>" }, 4, 0 },
        { "a tail that may begin the start is kept", angles, "xx<", {}, 2, 1 },
        { "a begun frame is kept", angles, "<<a>", {}, 0, 4 },
        { "the stop is searched after the start", KTest::Kframing (KFramingParameters::kStartAndStopBytes, "AB", "B"), "ABxB", { "ABxB" }, 0, 0 },
        { "an empty start frames like stop bytes", KTest::Kframing (KFramingParameters::kStartAndStopBytes, "", ";"), "a;b;", { "a;", "b;" }, 0, 0 },
        { "whole packet", KTest::Kframing (KFramingParameters::kWholePacket, "<<", ">>"), "any<<thing", { "any<<thing" }, 0, 0 },
        { "a frame type without a rule", KTest::Kframing (3, "", ";"), "a;b;", {}, 4, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto& f = c.framing;
        const auto r = split (c.input, [&f] (const juce::uint8* d, int s) { return KFraming::KcutGenericFrame (f, d, s, 1024); });
        EXPECT_EQ (c.frames, r.frames);
        EXPECT_EQ (c.dropped, r.dropped);
        EXPECT_EQ (c.leftOver, r.leftOver);
        EXPECT_TRUE (r.faults.empty());
    }
}

TEST (Framing, DelimitedFramesAboveTheMaximumAreDroppedAndTheRestIsKept)
{
    struct Case
    {
        const char* label;
        std::string input;
        std::vector<std::string> frames;
        int dropped;
        int leftOver;
        int faults;
    };

    const auto semicolon = KTest::Kframing (KFramingParameters::kStopBytes, "", ";");

    // The maximum is 5 bytes and includes the stop byte. "abcde;" has 6, so it is dropped whole
    // and "f;" still comes out. "abcde" is given up before its stop arrives, since one more byte
    // would take it past 5, while "abcd" can still become a valid frame and is kept.
    const Case cases[] = {
        { "a frame of the maximum", "abcd;", { "abcd;" }, 0, 0, 0 },
        { "a whole frame above it, then a good one", "abcde;f;", { "f;" }, 6, 0, 1 },
        { "a begun frame that reached the maximum", "abcde", {}, 5, 0, 1 },
        { "a begun frame below it", "abcd", {}, 0, 4, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto r = split (c.input, [&] (const juce::uint8* d, int s) { return KFraming::KcutGenericFrame (semicolon, d, s, 5); });
        EXPECT_EQ (c.frames, r.frames);
        EXPECT_EQ (c.dropped, r.dropped);
        EXPECT_EQ (c.leftOver, r.leftOver);
        EXPECT_EQ ((size_t) c.faults, r.faults.size());
    }

    // ESC and ten letters make 11 bytes without a CR, above the maximum of 8. The whole buffer is
    // dropped, and expected reports the 11 bytes seen.
    const std::string longLine (10, 'a');
    const auto text = KFraming::KcutTextFrame (framingBytes (esc + longLine), 11, 8);
    EXPECT_EQ (KFrameCut::Fault::oversize, text.fault);
    EXPECT_EQ (11, text.dropped);
    EXPECT_EQ (11, text.expected);
}

TEST (Framing, BinaryFramesAreCutByTheirLengthField)
{
    struct Case
    {
        const char* label;
        std::string input;
        bool extended;
        int maxFrame;
        int dropped;
        int length;
        // Bytes the frame needs as far as is known: 3 until the length can be read, 25 until an
        // extended length can, then the length plus 2. It takes 64 bits because 0xFFFFFFFF plus 2
        // does not fit in 32.
        juce::int64 expected;
        KFrameCut::Fault fault;
    };

    using F = KFrameCut::Fault;
    const auto frame = KTest::KbinaryFrame (24);

    // In each row with a fault the whole buffer is dropped, including bytes behind the bad frame:
    // the wrong end byte at 23 costs 24 + 2 = 26. A length of 0 means a frame of 2 bytes, whose
    // last byte is then part of the length field and not 0x05, hence badEnd. A maximum of 0 lets
    // the 24-byte frame through, and 23 makes the same frame oversize.
    const Case cases[] = {
        { "a whole frame", frame, true, 0, 0, 24, 24, F::none },
        { "bytes after the frame are left over", frame + "zz", false, 0, 0, 24, 24, F::none },
        { "a wrong first byte", "\x84" + frame.substr (1), true, 0, 24, 0, 0, F::badStart },
        { "one byte", frame.substr (0, 1), true, 0, 0, 0, 3, F::none },
        { "a length promising more", frame.substr (0, 10), true, 0, 0, 0, 24, F::none },
        { "a wrong end byte", frame.substr (0, 23) + "\x06" + "zz", true, 0, 26, 0, 24, F::badEnd },
        { "the smallest length", std::string ("\x04\x00\x00", 3), true, 0, 3, 0, 2, F::badEnd },
        { "extended", extendedFrame (40), true, 0, 0, 40, 40, F::none },
        { "extended, its length not yet buffered", extendedFrame (40).substr (0, 20), true, 0, 0, 0, 25, F::none },
        { "extended with a wrong end byte", extendedFrame (40, false), true, 0, 40, 0, 40, F::badEnd },
        { "0xFFFF where no extended form is allowed", extendedFrame (40), false, 0, 0, 0, 0xFFFF + 2, F::none },
        { "a length above the maximum", frame, true, 23, 24, 0, 24, F::oversize },
        { "an extended length of 4 GiB", extendedFrame (40).substr (0, 21) + "\xFF\xFF\xFF\xFF", true, 1 << 27,
          25, 0, (juce::int64) 0xFFFFFFFF + 2, F::oversize },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto cut = KFraming::KcutLengthFrame (framingBytes (c.input), (int) c.input.size(), c.extended, c.maxFrame);
        EXPECT_EQ (c.dropped, cut.dropped);
        EXPECT_EQ (c.length, cut.length);
        EXPECT_EQ (c.expected, cut.expected);
        EXPECT_EQ (c.fault, cut.fault);
    }
}

TEST (Framing, NoRuleReadsOutsideTheBuffer)
{
    // Every prefix of these inputs is cut from its own exact-size copy, so that the address
    // sanitizer sees any read past the end.
    const std::string inputs[] = { esc + "A" + cr + esc + "B", cr + cr + "A", KTest::KbinaryFrame (30) + KTest::KbinaryFrame (5),
                                   extendedFrame (30), "<<a>><<", "A" + cr + lf + "B" + cr };
    const auto startStop = KTest::Kframing (KFramingParameters::kStartAndStopBytes, "<<", ">>");
    const auto stopOnly = KTest::Kframing (KFramingParameters::kStopBytes, "", cr + lf);

    for (const auto& input : inputs)
    {
        // Starts at 0 and includes the full size, so the rules also meet an empty buffer, for
        // which data() may be null.
        for (size_t n = 0; n <= input.size(); ++n)
        {
            std::vector<juce::uint8> copy (input.begin(), input.begin() + (long) n);
            const auto* d = copy.data();
            const int s = (int) n;
            // The rules are run on the same untouched copy, not one behind another's cut, and the
            // length rule with the extended form both allowed and refused.
            const KFrameCut cuts[] = { KFraming::KcutTextFrame (d, s, 0), KFraming::KcutTextLine (d, s, 0),
                                       KFraming::KcutLengthFrame (d, s, true, 0), KFraming::KcutLengthFrame (d, s, false, 0),
                                       KFraming::KcutGenericFrame (startStop, d, s, 0), KFraming::KcutGenericFrame (stopOnly, d, s, 0) };

            for (const auto& cut : cuts)
            {
                // A caller moves on by these counts, so a negative or too large one would put its
                // next read outside the buffer.
                EXPECT_GE (cut.dropped, 0);
                EXPECT_LE (cut.KgetConsumed(), s);
            }
        }
    }
}
