/*
 * Decodes netlist, preset, preset cache, 3rd-party configuration and mini-panel images into
 * structs, each with a readable listing and a list of problems. A decoder wraps the caller's bytes
 * in a DecoderBytes, checks the size and reads big-endian fields at fixed offsets, and the field
 * readers mark the bytes they cover as claimed. decoderFinish has to come last, since it reports
 * unclaimed bytes that are not 0xFF and then writes the problems into the listing. Bad content is
 * noted as a problem instead of ending the decoding, except where a wrong size leaves no layout to
 * follow. The slots of one cache file share one reader, so their claims add up over the whole
 * file.
 */
#include "tests/support/KImageDecoder.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>

namespace
{
    // Layout of the images, from their tables.
    constexpr size_t kCoreHeader = 24;
    constexpr size_t kPembraCoreBlock = 8192;
    constexpr size_t kPembraIDSection = 4096;
    constexpr size_t kPembraTriggerRecord = 256;
    constexpr int kPembraTriggerRecords = 64;
    // Perm IDs, dynamic IDs and 64 trigger records of 256 bytes. With two cores the sections start
    // at 16384 and the text at 16384 + 24576 = 40960.
    constexpr size_t kPembraSections = 4096 + 4096 + 16384; // before the parameter text
    constexpr size_t kCalvoriaNetlistSize = 65536;
    constexpr size_t kCalvoriaCoreBlock = 4096;
    // ID 2, data size 4, NOMUTE 1, name 32 and hash 32 make 71 bytes. The nine bytes left belong
    // to no field and have to be 0xFF.
    constexpr size_t kPembraPresetHeader = 80;
    constexpr size_t kPembraPresetText = 1048576;
    // Header fields take the first 66 bytes, the 4094 state bytes start at 512 and the four-byte
    // values at 4608. The values end at 4608 + 4 * 4094 = 20984, which leaves eight bytes of fill.
    constexpr size_t kCalvoriaPresetSlot = 20992;
    constexpr int kCalvoriaPresetValues = 4094;

    /** Text of bytes; bytes that are no valid UTF-8 (a name cut inside a character) are
        shown one character per byte. */
    juce::String decoderText (const juce::uint8* bytes, size_t length)
    {
        const auto* text = reinterpret_cast<const char*> (bytes);
        if (length == 0)
            return {};
        if (juce::CharPointer_UTF8::isValidString (text, (int) length))
            return juce::String::fromUTF8 (text, (int) length);

        // One bad byte changes the reading of the whole text, not just of its own character: 41 C3
        // gives "A" and U+00C3, and a complete two-byte character earlier in the same field is
        // then shown as two characters as well.
        juce::String result;
        for (size_t i = 0; i < length; ++i)
            result += juce::String::charToString ((juce::juce_wchar) bytes[i]);
        return result;
    }

    /** Reads fields out of an image and remembers which bytes belong to a field, so that
        every other byte can be checked for the 0xFF fill at the end. */
    class DecoderBytes
    {
    public:
        // Null data counts as an image of length 0, whatever size says, so the size checks of the
        // decoders also cover null. The bytes are not copied and have to outlive the reader.
        DecoderBytes (const void* data, size_t size)
            : bytes (static_cast<const juce::uint8*> (data)), length (data != nullptr ? size : 0), claimed (length, false)
        {
        }

        size_t size() const noexcept { return length; }
        // Neither this nor pointer() claims anything. A byte read this way still counts as a stray
        // unless it is claimed separately or is 0xFF.
        juce::uint8 at (size_t offset) const { return bytes[offset]; }
        const juce::uint8* pointer (size_t offset) const { return bytes + offset; }

        juce::uint8 u8 (size_t offset)
        {
            claim (offset, 1);
            return bytes[offset];
        }

        // The high byte comes first: 01 02 reads as 258. The readers do not check the offset
        // against the length, so the caller has to know that the field lies inside the image.
        juce::uint16 u16 (size_t offset)
        {
            claim (offset, 2);
            return (juce::uint16) ((bytes[offset] << 8) | bytes[offset + 1]);
        }

        juce::uint32 u32 (size_t offset)
        {
            claim (offset, 4);
            // The bytes are widened before the shift, because a byte of 0x80 or more shifted by 24
            // would not fit the signed int it is otherwise promoted to.
            return ((juce::uint32) bytes[offset] << 24) | ((juce::uint32) bytes[offset + 1] << 16)
                   | ((juce::uint32) bytes[offset + 2] << 8) | bytes[offset + 3];
        }

        juce::uint64 u64 (size_t offset)
        {
            const auto high = u32 (offset);
            return ((juce::uint64) high << 32) | u32 (offset + 4);
        }

        // Claiming the same byte twice is harmless, so overlapping reads need no care. The range
        // is clipped at the end of the image.
        void claim (size_t offset, size_t count)
        {
            for (size_t i = offset; i < offset + count && i < length; ++i)
                claimed[i] = true;
        }

        // Looks without claiming, so a decoder can test whether an entry is present before it
        // reads it. The range must lie inside the image; a count of 0 answers true.
        bool allFill (size_t offset, size_t count) const
        {
            for (size_t i = offset; i < offset + count; ++i)
                if (bytes[i] != 0xff)
                    return false;
            return true;
        }

        /** A zero-padded text field: the text up to the first zero, every later byte zero. */
        juce::String textField (size_t offset, size_t count, const juce::String& what, juce::StringArray& problems)
        {
            claim (offset, count);
            size_t end = 0;
            while (end < count && bytes[offset + end] != 0)
                ++end;
            // A text that fills the field has no zero, and the loop then checks nothing: 32
            // characters in a 32-byte name are accepted. "Ab" 00 00 passes too, while "Ab" 00 "c"
            // is reported, once per field because of the break. The text before the zero is
            // returned in either case.
            for (size_t i = end; i < count; ++i)
                if (bytes[offset + i] != 0)
                {
                    problems.add (what + " at " + juce::String ((juce::int64) offset) + " is not zero-padded");
                    break;
                }
            return decoderText (bytes + offset, end);
        }

        /** A 32-character MD5 field, or empty while it is all 0xFF. */
        juce::String hashField (size_t offset, juce::StringArray& problems)
        {
            claim (offset, 32);
            // Claiming first does no harm here, since fill bytes are never strays. The empty
            // answer is what the listings show as "unset".
            if (allFill (offset, 32))
                return {};
            const auto text = decoderText (bytes + offset, 32);
            // Upper-case digits are a problem too. The text is still returned, so that the listing
            // shows what the field holds.
            if (! text.containsOnly ("0123456789abcdef"))
                problems.add ("hash field at " + juce::String ((juce::int64) offset) + " is no MD5 text");
            return text;
        }

        /** Bytes that belong to no field and are not 0xFF. */
        void reportStrays (juce::StringArray& problems) const
        {
            size_t count = 0;
            size_t first = 0;
            for (size_t i = 0; i < length; ++i)
                if (! claimed[i] && bytes[i] != 0xff)
                    if (count++ == 0)
                        first = i;
            if (count > 0)
                problems.add (juce::String ((juce::int64) count) + " bytes outside every field are not 0xFF, the first at "
                              + juce::String ((juce::int64) first));
        }

        juce::String md5Line (const char* kind) const
        {
            // An empty image may have a null pointer, so the hash gets a valid address with length
            // 0 and the line shows the MD5 of no bytes.
            static const juce::uint8 none = 0;
            const auto md5 = juce::MD5 (length > 0 ? bytes : &none, length).toHexString();
            return juce::String (kind) + ": " + juce::String ((juce::int64) length) + " bytes, md5 " + md5 + "\n";
        }

    private:
        // The order of these members matters: claimed is sized from length, and members are
        // initialised in the order of their declaration.
        const juce::uint8* bytes;
        size_t length;
        std::vector<bool> claimed;
    };

    // Decides how a value ends. For these targets it runs to a zero byte and may itself hold ';'
    // or byte 13; for other targets the first of those two ends it.
    bool decoderIsTextTarget (const juce::String& target)
    {
        return target.startsWith ("/CTL") || target.startsWith ("/D_B");
    }

    /** The records of a text area from its start; the area's parsed length is returned. */
    size_t decoderTextRecords (DecoderBytes& b, size_t start, size_t end, std::vector<KImageDecoder::KTextRecord>& records,
                               juce::StringArray& problems)
    {
        // Each record is a target starting with '/', a ':', a value and a closer, where ';' means
        // that another record follows and byte 13 ends the area. Parsing stops at the first
        // malformed record and keeps the ones before it. The returned length covers whole records
        // only, so a caller can compare it with the size it expected.
        auto pos = start;
        while (pos < end && b.at (pos) == '/')
        {
            auto colon = pos;
            while (colon < end && b.at (colon) != ':' && b.at (colon) != ';' && b.at (colon) != 13)
                ++colon;
            // Meeting a closer before the ':' counts as a missing ':', so the search cannot run on
            // into the next record. The bytes of the bad record stay unclaimed and show up as
            // strays as well.
            if (colon >= end || b.at (colon) != ':')
            {
                problems.add ("record at " + juce::String ((juce::int64) (pos - start)) + " has no ':'");
                return pos - start;
            }

            KImageDecoder::KTextRecord record;
            record.target = decoderText (b.pointer (pos), colon - pos);
            record.textValue = decoderIsTextTarget (record.target);

            // The value starts behind the colon and may be empty. For "/CTL:ab" 00 ";" at position
            // 0 the colon is 4, valueEnd stops at the zero at 7, the closer is 8 and the next
            // record starts at 9.
            auto valueEnd = colon + 1;
            if (record.textValue)
                while (valueEnd < end && b.at (valueEnd) != 0)
                    ++valueEnd;
            else
                while (valueEnd < end && b.at (valueEnd) != ';' && b.at (valueEnd) != 13)
                    ++valueEnd;

            // A text value has its zero between value and closer, so the closer is one byte
            // further on. A value that runs to the end of the area gives a closer at or past end,
            // which the next check catches before reading it.
            const auto closer = record.textValue ? valueEnd + 1 : valueEnd;
            if (closer >= end || (b.at (closer) != ';' && b.at (closer) != 13))
            {
                problems.add ("record at " + juce::String ((juce::int64) (pos - start)) + " is not closed");
                return pos - start;
            }

            record.value = decoderText (b.pointer (colon + 1), valueEnd - colon - 1);
            record.lastRecord = b.at (closer) == 13;
            // Claims target, colon, value, zero and closer in one go, and only once the record is
            // known to be complete.
            b.claim (pos, closer + 1 - pos);
            records.push_back (record);
            pos = closer + 1;

            if (record.lastRecord)
                return pos - start;
        }

        // Reached when the area ends or a byte other than '/' follows without a record closed by
        // byte 13. An area with no records at all is no problem here; callers that know a length
        // compare it themselves.
        if (! records.empty())
            problems.add ("the last record is closed by ';'");
        return pos - start;
    }

    void decoderListRecords (juce::String& listing, const std::vector<KImageDecoder::KTextRecord>& records)
    {
        for (const auto& r : records)
            listing += "  " + r.target + " : " + r.value + (r.textValue ? " (text)" : "") + "\n";
    }

    juce::String decoderWords (const std::vector<juce::uint16>& words)
    {
        juce::String text;
        // Starts a new line before every sixteenth word, the first included, so a core without
        // words adds nothing after the colon in the listing.
        for (size_t i = 0; i < words.size(); ++i)
            text += ((i % 16 == 0) ? "\n   " : "") + juce::String (" ") + juce::String::toHexString ((int) words[i]).paddedLeft ('0', 4);
        return text;
    }

    juce::String decoderIDs (const std::vector<juce::uint16>& ids)
    {
        juce::String text;
        for (auto id : ids)
            text += " " + juce::String (id);
        return text;
    }

    // Reads the 24-byte header and then the words behind it. The block's last four bytes are kept
    // for the end word, so the words never reach into them. The caller must have made sure that
    // the whole block lies inside the image.
    KImageDecoder::KNetlistCore decoderCore (DecoderBytes& b, size_t offset, size_t block, juce::StringArray& problems)
    {
        KImageDecoder::KNetlistCore core;
        core.offset = (juce::uint32) offset;
        core.numOfModule = b.u16 (offset);
        core.numOfAudioIOBuffer = b.u16 (offset + 2);
        core.numOfIOPin = b.u16 (offset + 4);
        core.numOfIIR = b.u16 (offset + 6);
        core.numOfEQ = b.u16 (offset + 8);
        core.numOfBand = b.u16 (offset + 10);
        core.numOfInterCoreAudioBuffer = b.u16 (offset + 14);
        core.numOfFIR = b.u32 (offset + 16);
        core.numOfLogicIOBuffer = b.u16 (offset + 20);
        core.samplingRate = b.u8 (offset + 23);
        if (b.u8 (offset + 12) != 0 || b.u8 (offset + 13) != 0 || b.u8 (offset + 22) != 0)
            problems.add ("core header at " + juce::String ((juce::int64) offset) + " has reserved bytes that are not 0");

        const auto endWord = offset + block - 4;
        size_t wordsEnd = kCoreHeader;
        // Four bytes of 0xFF mean that no end word was written, and the core stays open. Otherwise
        // the first two bytes give the end of the words, counted from the start of the core,
        // header included.
        if (! b.allFill (endWord, 4))
        {
            core.closed = true;
            core.endPosition = b.u16 (endWord);
            if (b.u16 (endWord + 2) != 0)
                problems.add ("end word of the core at " + juce::String ((juce::int64) offset) + " is not followed by 0");
            if (core.endPosition < kCoreHeader || core.endPosition > block)
                problems.add ("end word of the core at " + juce::String ((juce::int64) offset) + " points outside its block");
            // A position outside the block has been reported above; the clamp keeps the reading
            // inside the block all the same. An end position of 30 gives the words at 24, 26 and
            // 28, and one of 24 or less gives none.
            wordsEnd = juce::jlimit (kCoreHeader, block - 4, (size_t) core.endPosition);
        }
        else
        {
            // Without an end word the words are taken to run to the last pair that is not FF FF.
            // Such pairs between other words are kept, but those at the end cannot be told from
            // fill and are left out.
            for (auto at = kCoreHeader; at + 2 <= block - 4; at += 2)
                if (! b.allFill (offset + at, 2))
                    wordsEnd = at + 2;
        }

        for (auto at = kCoreHeader; at < wordsEnd; at += 2)
            core.words.push_back (b.u16 (offset + at));
        return core;
    }

    void decoderListCore (juce::String& listing, int index, const KImageDecoder::KNetlistCore& c)
    {
        listing += "core " + juce::String (index) + " at " + juce::String (c.offset) + ": modules " + juce::String (c.numOfModule)
                   + ", audio buffers " + juce::String (c.numOfAudioIOBuffer) + ", IO pins " + juce::String (c.numOfIOPin)
                   + ", IIR " + juce::String (c.numOfIIR) + ", EQ " + juce::String (c.numOfEQ) + ", bands "
                   + juce::String (c.numOfBand) + ", inter-core audio buffers " + juce::String (c.numOfInterCoreAudioBuffer)
                   + ", FIR " + juce::String (c.numOfFIR) + ", logic buffers " + juce::String (c.numOfLogicIOBuffer)
                   + ", sampling rate " + juce::String (c.samplingRate) + "\n";
        listing += "core " + juce::String (index) + " end word: " + (c.closed ? juce::String (c.endPosition) : juce::String ("none")) + "\n";
        listing += "core " + juce::String (index) + " words (" + juce::String ((int) c.words.size()) + "):" + decoderWords (c.words) + "\n";
    }

    // The first FF FF ends the list. An ID behind such a gap is not read, so it stays unclaimed
    // and is reported as a stray.
    std::vector<juce::uint16> decoderIDSection (DecoderBytes& b, size_t offset, size_t entries)
    {
        std::vector<juce::uint16> ids;
        for (size_t i = 0; i < entries && ! b.allFill (offset + 2 * i, 2); ++i)
            ids.push_back (b.u16 (offset + 2 * i));
        return ids;
    }

    void decoderFinish (juce::String& listing, DecoderBytes& b, juce::StringArray& problems)
    {
        // The strays go into the problems before these are written out; the other way round they
        // would be missing from the listing.
        b.reportStrays (problems);
        listing += "problems:" + (problems.isEmpty() ? juce::String (" none") : "\n  " + problems.joinIntoString ("\n  ")) + "\n";
    }
}

juce::String KImageDecoder::KhexText (const void* data, size_t size)
{
    juce::StringArray hex;
    // Two digits per byte with a space between, so 0A FF becomes "0a ff". Size 0 gives an empty
    // text and does not touch data.
    for (size_t i = 0; i < size; ++i)
        hex.add (juce::String::toHexString ((int) static_cast<const juce::uint8*> (data)[i]).paddedLeft ('0', 2));
    return hex.joinIntoString (" ");
}

// The image does not state its number of cores, so the caller gives it, and each later offset
// depends on it. A wrong number shifts all sections and shows up as problems or strays.
KImageDecoder::KPembraNetlist KImageDecoder::KdecodePembraNetlist (const void* data, size_t size, int cores)
{
    KPembraNetlist n;
    DecoderBytes b (data, size);
    n.listing = b.md5Line ("Pembra netlist") + "cores: " + juce::String (cores) + "\n";

    const auto sections = (size_t) cores * kPembraCoreBlock;
    // The test for a negative number comes first, because the cast above turns it into a huge or
    // wrapped size that the comparison could not be relied on to catch. Too short an image returns
    // at once, without the stray report.
    if (cores < 0 || b.size() < sections + kPembraSections)
    {
        n.problems.add ("too short for the sections of " + juce::String (cores) + " cores");
        n.listing += "problems:\n  " + n.problems.joinIntoString ("\n  ") + "\n";
        return n;
    }

    for (int c = 0; c < cores; ++c)
    {
        n.cores.push_back (decoderCore (b, (size_t) c * kPembraCoreBlock, kPembraCoreBlock, n.problems));
        decoderListCore (n.listing, c, n.cores.back());
    }

    n.permIDs = decoderIDSection (b, sections, kPembraIDSection / 2);
    n.dynamicIDs = decoderIDSection (b, sections + kPembraIDSection, kPembraIDSection / 2);
    n.listing += "perm IDs (" + juce::String ((int) n.permIDs.size()) + "):" + decoderIDs (n.permIDs) + "\n";
    n.listing += "dynamic IDs (" + juce::String ((int) n.dynamicIDs.size()) + "):" + decoderIDs (n.dynamicIDs) + "\n";

    const auto triggers = sections + 2 * kPembraIDSection;
    for (int channel = 0; channel < kPembraTriggerRecords; ++channel)
    {
        const auto record = triggers + (size_t) channel * kPembraTriggerRecord;
        // An untouched record means that the channel has no trigger. The channel number is the
        // record's position, so skipping one does not shift the ones behind it.
        if (b.allFill (record, kPembraTriggerRecord))
            continue;
        KActionTrigger t;
        t.channel = channel;
        t.enable = b.u8 (record);
        // Only the first three bytes of the 256 are fields; the other 253 are left for the stray
        // check.
        t.value = b.u16 (record + 1);
        n.actionTriggers.push_back (t);
    }
    n.listing += "action triggers (" + juce::String ((int) n.actionTriggers.size()) + "):";
    for (const auto& t : n.actionTriggers)
        n.listing += " " + juce::String (t.channel) + "=" + juce::String (t.enable) + "/" + juce::String (t.value);
    n.listing += "\n";

    const auto text = sections + kPembraSections;
    // The text may be followed by fill up to the end of the image. The length counts the parsed
    // records alone, and anything behind them other than 0xFF is a stray.
    n.textLength = (juce::uint32) decoderTextRecords (b, text, b.size(), n.records, n.problems);
    n.listing += "text (" + juce::String (n.textLength) + " bytes, " + juce::String ((int) n.records.size()) + " records):\n";
    decoderListRecords (n.listing, n.records);

    decoderFinish (n.listing, b, n.problems);
    return n;
}

KImageDecoder::KCalvoriaNetlist KImageDecoder::KdecodeCalvoriaNetlist (const void* data, size_t size)
{
    KCalvoriaNetlist n;
    DecoderBytes b (data, size);
    n.listing = b.md5Line ("Calvoria netlist");

    if (b.size() != kCalvoriaNetlistSize)
    {
        n.problems.add ("not 65536 bytes");
        n.listing += "problems:\n  " + n.problems.joinIntoString ("\n  ") + "\n";
        return n;
    }

    n.core = decoderCore (b, 0, kCalvoriaCoreBlock, n.problems);
    decoderListCore (n.listing, 0, n.core);

    // The parameters are stored as columns, not as records: entry i has its parts at the same
    // index in six arrays. Entry 2 has its module number at 4100, its channel at 12292, its mod
    // type at 36866 and its default at 40968. A module number of FF FF ends the list, so column
    // bytes set behind that point are strays.
    for (size_t i = 0; i < 4096 && ! b.allFill (4096 + 2 * i, 2); ++i)
    {
        KCalvoriaParameter p;
        p.moduleNumber = b.u16 (4096 + 2 * i);
        p.channel = b.u16 (12288 + 2 * i);
        p.aux = b.u16 (20480 + 2 * i);
        p.parameterNumber = b.u16 (28672 + 2 * i);
        p.modType = b.u8 (36864 + i);
        p.defaultValue = b.u32 (40960 + 4 * i);
        n.parameters.push_back (p);
    }
    // The columns have room for 4096 entries, but a preset slot holds 4094 values. The loop reads
    // all that are there, so that a surplus is seen rather than cut off.
    if (n.parameters.size() > (size_t) kCalvoriaPresetValues)
        n.problems.add ("more than 4094 parameters");

    n.listing += "parameters (" + juce::String ((int) n.parameters.size()) + "):\n";
    for (size_t i = 0; i < n.parameters.size(); ++i)
    {
        const auto& p = n.parameters[i];
        n.listing += "  " + juce::String ((int) i) + ": module " + juce::String (p.moduleNumber) + ", mod type " + juce::String (p.modType)
                     + ", channel " + juce::String (p.channel) + ", aux " + juce::String (p.aux) + ", parameter "
                     + juce::String (p.parameterNumber) + ", default " + juce::String ((juce::int32) p.defaultValue) + "\n";
    }

    // Names fill eight bytes each, and an entry that is all 0xFF ends them. The area ends at
    // 61440; the bytes from there to 62464, where the ID sections begin, belong to no field.
    for (size_t i = 0; i < 512 && ! b.allFill (57344 + 8 * i, 8); ++i)
        n.moduleNames.add (b.textField (57344 + 8 * i, 8, "module name", n.problems));
    n.listing += "module names (" + juce::String (n.moduleNames.size()) + "): " + n.moduleNames.joinIntoString (" ") + "\n";

    n.permIDs = decoderIDSection (b, 62464, 512);
    n.dynamicIDs = decoderIDSection (b, 63488, 512);
    n.listing += "perm IDs (" + juce::String ((int) n.permIDs.size()) + "):" + decoderIDs (n.permIDs) + "\n";
    n.listing += "dynamic IDs (" + juce::String ((int) n.dynamicIDs.size()) + "):" + decoderIDs (n.dynamicIDs) + "\n";

    decoderFinish (n.listing, b, n.problems);
    return n;
}

namespace
{
    // Decodes one slot inside a larger image or alone. size is the room the slot may take, header
    // included. Strays are left to the caller, which knows when all the slots have been read.
    KImageDecoder::KPembraPresetSlot decoderPembraSlot (DecoderBytes& b, size_t offset, size_t size)
    {
        KImageDecoder::KPembraPresetSlot s;
        if (size < kPembraPresetHeader)
        {
            s.problems.add ("shorter than the header");
            return s;
        }

        s.presetID = b.u16 (offset);
        s.dataSize = b.u32 (offset + 2);
        s.noMute = b.u8 (offset + 6);
        if (s.noMute != 0 && s.noMute != 0xff)
            s.problems.add ("NOMUTE byte is neither 0 nor 0xFF");
        s.name = b.textField (offset + 7, 32, "name", s.problems);
        s.hash = b.hashField (offset + 39, s.problems);

        const auto available = size - kPembraPresetHeader;
        // Two limits are checked: the 1048576 bytes of text a slot may have and the room really
        // given. The reading below is held to the room alone, so a size over the first limit is
        // reported and still decoded.
        if (s.dataSize > kPembraPresetText || s.dataSize > available)
            s.problems.add ("data size " + juce::String (s.dataSize) + " runs past the slot");

        const auto textEnd = offset + kPembraPresetHeader + juce::jmin ((size_t) s.dataSize, available);
        const auto parsed = decoderTextRecords (b, offset + kPembraPresetHeader, textEnd, s.records, s.problems);
        // Records that stop early, at a malformed one or at a byte 13 before the stated end, leave
        // a difference. With a data size of 40 and a byte 13 as the 30th byte, the problem reads
        // "the records fill 30 of 40 bytes".
        if (parsed != juce::jmin ((size_t) s.dataSize, available))
            s.problems.add ("the records fill " + juce::String ((juce::int64) parsed) + " of " + juce::String (s.dataSize) + " bytes");

        s.listing = "slot " + juce::String (s.presetID) + ": data size " + juce::String (s.dataSize) + ", NOMUTE "
                    + juce::String::toHexString ((int) s.noMute) + ", name \"" + s.name + "\", hash "
                    + (s.hash.isEmpty() ? juce::String ("unset") : s.hash) + "\n";
        s.listing += "  header: " + KImageDecoder::KhexText (b.pointer (offset), kPembraPresetHeader) + "\n";
        decoderListRecords (s.listing, s.records);
        return s;
    }

    // The caller must have checked that a full slot of 20992 bytes lies at offset. Header fields
    // are read even from an empty slot, where the used byte 0xFF means unused and the hash comes
    // back empty.
    KImageDecoder::KCalvoriaPresetSlot decoderCalvoriaSlot (DecoderBytes& b, size_t offset)
    {
        KImageDecoder::KCalvoriaPresetSlot s;
        s.empty = b.allFill (offset, kCalvoriaPresetSlot);
        const auto used = b.u8 (offset);
        // The flag is inverted: 0 marks a used slot, and 0xFF, the value of the fill, an unused
        // one. Any other byte counts as unused and is reported.
        s.used = used == 0;
        if (used != 0 && used != 0xff)
            s.problems.add ("used byte is neither 0 nor 0xFF");
        s.name = b.textField (offset + 1, 32, "name", s.problems);
        s.hash = b.hashField (offset + 33, s.problems);
        s.noMute = b.u8 (offset + 65);

        for (int i = 0; i < kCalvoriaPresetValues; ++i)
        {
            // Each value has a state byte, 0 for present and 0xFF for absent. Value 3 has its
            // state at 515 and its four bytes at 4620, both counted from the slot.
            const auto state = b.at (offset + 512 + (size_t) i);
            if (state == 0)
            {
                // at() does not claim, so the state byte is claimed by hand. The value bytes of an
                // absent entry stay unclaimed, so anything left there other than 0xFF is found as
                // a stray.
                b.claim (offset + 512 + (size_t) i, 1);
                s.values.emplace_back (i, b.u32 (offset + 4608 + 4 * (size_t) i));
            }
            else if (state != 0xff)
            {
                s.problems.add ("state of value " + juce::String (i) + " is neither 0 nor 0xFF");
            }
        }

        if (s.empty)
        {
            s.listing = "empty\n";
            return s;
        }

        s.listing = juce::String (s.used ? "used" : "unused") + ", name \"" + s.name + "\", hash "
                    + (s.hash.isEmpty() ? juce::String ("unset") : s.hash) + ", NOMUTE " + juce::String::toHexString ((int) s.noMute)
                    + ", values " + juce::String ((int) s.values.size()) + "\n";
        s.listing += "  header: " + KImageDecoder::KhexText (b.pointer (offset), 66) + "\n";
        for (const auto& [index, value] : s.values)
            s.listing += "  " + juce::String (index) + " = " + juce::String ((juce::int32) value) + "\n";
        return s;
    }
}

KImageDecoder::KPembraPresetSlot KImageDecoder::KdecodePembraPresetSlot (const void* data, size_t size)
{
    DecoderBytes b (data, size);
    // The slot's own data size is held against the size of the whole image. Bytes behind the
    // stated text are accepted only as 0xFF fill.
    auto s = decoderPembraSlot (b, 0, b.size());
    s.listing = b.md5Line ("Pembra preset slot") + s.listing;
    decoderFinish (s.listing, b, s.problems);
    return s;
}

KImageDecoder::KCalvoriaPresetSlot KImageDecoder::KdecodeCalvoriaPresetSlot (const void* data, size_t size)
{
    DecoderBytes b (data, size);
    // A wrong size returns just the problem, without the size and MD5 line that the other decoders
    // still give.
    if (b.size() != kCalvoriaPresetSlot)
    {
        KCalvoriaPresetSlot s;
        s.problems.add ("not 20992 bytes");
        return s;
    }

    auto s = decoderCalvoriaSlot (b, 0);
    s.listing = b.md5Line ("Calvoria preset slot") + s.listing;
    decoderFinish (s.listing, b, s.problems);
    return s;
}

// The slots are packed one behind the other with no index, and each block's length comes from the
// data size in its own header. One wrong size therefore moves all later blocks.
KImageDecoder::KPresetCacheFile KImageDecoder::KdecodePembraPresetCacheFile (const void* data, size_t size)
{
    KPresetCacheFile f;
    DecoderBytes b (data, size);
    f.listing = b.md5Line ("Pembra preset cache file");

    size_t offset = 0;
    // offset never passes the size, because each block is checked against what is left before it
    // is added; the unsigned subtraction cannot wrap.
    while (b.size() - offset >= kPembraPresetHeader)
    {
        // The size is looked at before the block is known to fit. It is not claimed here;
        // decoderPembraSlot reads the same four bytes again and claims them. A data size of 20
        // makes a block of 100 bytes.
        const auto dataSize = ((size_t) b.at (offset + 2) << 24) | ((size_t) b.at (offset + 3) << 16)
                              | ((size_t) b.at (offset + 4) << 8) | b.at (offset + 5);
        const auto block = kPembraPresetHeader + dataSize;
        if (block > b.size() - offset)
        {
            f.problems.add ("block at " + juce::String ((juce::int64) offset) + " is cut short");
            break;
        }

        auto slot = decoderPembraSlot (b, offset, block);
        // The file gets copies of the slot's problems, marked with the preset ID the slot holds,
        // while the slot keeps its own. This has to happen before the slot is moved into the list.
        for (const auto& problem : slot.problems)
            f.problems.add ("slot " + juce::String (slot.presetID) + ": " + problem);
        f.listing += slot.listing;
        f.pembraSlots.push_back (std::move (slot));
        offset += block;
    }

    // Left over are either fewer bytes than a header or a block that was cut short, which is then
    // reported twice. Those bytes are unclaimed, so the stray check looks at them too.
    if (offset < b.size())
        f.problems.add (juce::String ((juce::int64) (b.size() - offset)) + " bytes after the last block");

    decoderFinish (f.listing, b, f.problems);
    return f;
}

KImageDecoder::KPresetCacheFile KImageDecoder::KdecodeCalvoriaPresetCacheFile (const void* data, size_t size)
{
    KPresetCacheFile f;
    DecoderBytes b (data, size);
    f.listing = b.md5Line ("Calvoria preset cache file");

    if (b.size() % kCalvoriaPresetSlot != 0)
        f.problems.add ("not a whole number of slots");

    // Whole slots are decoded even when the size is uneven; the rest at the end is left to the
    // stray check.
    for (size_t offset = 0; offset + kCalvoriaPresetSlot <= b.size(); offset += kCalvoriaPresetSlot)
    {
        auto slot = decoderCalvoriaSlot (b, offset);
        // Taken before the slot is added, so the first slot is 0. Empty slots are left out of the
        // listing but kept in the list, so an index is still the slot's position in the file.
        const auto index = juce::String ((int) f.calvoriaSlots.size());
        for (const auto& problem : slot.problems)
            f.problems.add ("slot " + index + ": " + problem);
        if (! slot.empty)
            f.listing += "slot " + index + ": " + slot.listing;
        f.calvoriaSlots.push_back (std::move (slot));
    }

    decoderFinish (f.listing, b, f.problems);
    return f;
}

namespace
{
    // Both kinds share the first 48 bytes of a record and differ in the image size, the width of
    // the count, the record size and the way a record names its parameter: a target text or four
    // numbers.
    KImageDecoder::KThirdPartyConfig decoderThirdParty (const void* data, size_t size, bool pembra)
    {
        KImageDecoder::KThirdPartyConfig c;
        DecoderBytes b (data, size);
        c.listing = b.md5Line (pembra ? "Pembra 3rd-party configuration" : "Calvoria 3rd-party configuration");

        const size_t expected = pembra ? 131072 : 8192;
        const size_t countSize = pembra ? 2 : 1;
        const size_t recordSize = pembra ? 128 : 64;
        const juce::uint32 maximum = pembra ? 1000 : 100;
        if (b.size() != expected)
        {
            c.problems.add ("not " + juce::String ((juce::int64) expected) + " bytes");
            c.listing += "problems:\n  " + c.problems.joinIntoString ("\n  ") + "\n";
            return c;
        }

        c.count = pembra ? b.u16 (0) : b.u8 (0);
        // A count above the maximum is reported and the loop stops at the maximum. Even full
        // tables fit the checked size: 2 + 1000 * 128 = 128002 of 131072 bytes, and 1 + 100 * 64 =
        // 6401 of 8192.
        if (c.count > maximum)
            c.problems.add ("count above " + juce::String (maximum));
        c.listing += "records: " + juce::String (c.count) + "\n";

        for (juce::uint32 n = 0; n < juce::jmin (c.count, maximum); ++n)
        {
            // The records follow the count directly, without alignment: record 1 starts at 130 in
            // a Pembra image and at 65 in a Calvoria one.
            const auto r = countSize + recordSize * n;
            KImageDecoder::KThirdPartyRecord record;
            record.name = b.textField (r, 33, "name", c.problems);
            record.flags = b.u8 (r + 33);
            record.stringType = b.u8 (r + 34);
            record.decimals = b.u8 (r + 35);
            record.scale = b.u32 (r + 36);
            // The limits are signed, so FF FF FF FF reads as -1; the scale above stays unsigned.
            record.minimum = (juce::int32) b.u32 (r + 40);
            record.maximum = (juce::int32) b.u32 (r + 44);

            c.listing += "  " + juce::String (n) + ": \"" + record.name + "\" flags " + juce::String (record.flags) + ", string type "
                         + juce::String (record.stringType) + ", decimals " + juce::String (record.decimals) + ", scale "
                         + juce::String (record.scale) + ", range " + juce::String (record.minimum) + " .. "
                         + juce::String (record.maximum);
            if (pembra)
            {
                // The target ends at byte 112 of the 128-byte record, and the last 16 have to be
                // fill. The four numbers of the other kind end exactly at its 64 bytes.
                record.target = b.textField (r + 48, 64, "target", c.problems);
                c.listing += ", target " + record.target + "\n";
            }
            else
            {
                record.moduleID = b.u32 (r + 48);
                record.channel = b.u32 (r + 52);
                record.aux = b.u32 (r + 56);
                record.parameter = b.u32 (r + 60);
                c.listing += ", module " + juce::String (record.moduleID) + ", channel " + juce::String (record.channel) + ", aux "
                             + juce::String (record.aux) + ", parameter " + juce::String (record.parameter) + "\n";
            }
            c.records.push_back (record);
        }

        decoderFinish (c.listing, b, c.problems);
        return c;
    }
}

KImageDecoder::KThirdPartyConfig KImageDecoder::KdecodePembra3rdPartyConfig (const void* data, size_t size)
{
    return decoderThirdParty (data, size, true);
}

KImageDecoder::KThirdPartyConfig KImageDecoder::KdecodeCalvoria3rdPartyConfig (const void* data, size_t size)
{
    return decoderThirdParty (data, size, false);
}

KImageDecoder::KMiniPanel KImageDecoder::KdecodeMiniPanel (const void* data, size_t size)
{
    KMiniPanel m;
    DecoderBytes b (data, size);
    m.listing = b.md5Line ("mini-panel image");

    // A bad size does not stop the decoding. Whole records within the first 15360 bytes, at most
    // 240, are still read, and the bytes beyond them go to the stray check.
    if (b.size() > 15360 || b.size() % 64 != 0)
        m.problems.add ("not a whole number of records within 15360 bytes");

    // Finds the end of the used records, so that blank ones behind it are dropped while those in
    // between are kept and a record's index stays its position. With only records 0 and 2 set,
    // last is 3 and record 1 is listed as blank. An image of fill alone gives no records.
    size_t last = 0;
    for (size_t r = 0; r + 64 <= juce::jmin (b.size(), (size_t) 15360); r += 64)
        if (! b.allFill (r, 64))
            last = r / 64 + 1;

    for (size_t i = 0; i < last; ++i)
    {
        const auto r = i * 64;
        KMiniPanelRecord record;
        record.blank = b.allFill (r, 64);
        if (! record.blank)
        {
            record.deviceID = b.u64 (r);
            record.moduleID = b.u16 (r + 8);
            record.moduleType = b.u8 (r + 10);
            // The name is kept as eight raw bytes and listed in hex. It is copied through
            // pointer(), which does not claim, hence the claim by hand.
            b.claim (r + 11, 8);
            std::copy (b.pointer (r + 11), b.pointer (r + 19), record.definitionName.begin());
            record.channel = b.u8 (r + 19);
            record.aux = b.u8 (r + 20);
            record.parameterNumber = b.u8 (r + 21);
            // The three signed values lie at 22, 26 and 30, followed by the fourth, unsigned, at
            // 34. The fields end at byte 40 of the record, and the other 24 bytes have to be 0xFF.
            for (int v = 0; v < 3; ++v)
                record.values[(size_t) v] = (juce::int32) b.u32 (r + 22 + 4 * (size_t) v);
            record.fourthValue = b.u32 (r + 34);
            record.option1 = b.u8 (r + 38);
            record.option2 = b.u8 (r + 39);
        }
        m.records.push_back (record);

        m.listing += "record " + juce::String ((int) i) + ": ";
        if (record.blank)
            m.listing += "blank\n";
        else
            m.listing += "device " + juce::String (record.deviceID) + ", module " + juce::String (record.moduleID) + ", type "
                         + juce::String (record.moduleType) + ", name " + KhexText (record.definitionName.data(), 8) + ", address "
                         + juce::String (record.channel) + "/" + juce::String (record.aux) + "/" + juce::String (record.parameterNumber)
                         + ", values " + juce::String (record.values[0]) + " " + juce::String (record.values[1]) + " "
                         + juce::String (record.values[2]) + " " + juce::String (record.fourthValue) + ", options "
                         + juce::String (record.option1) + " " + juce::String (record.option2) + "\n";
    }

    decoderFinish (m.listing, b, m.problems);
    return m;
}
