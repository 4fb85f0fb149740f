/*
 * Checks how DSP parameter addresses and 32-bit values are laid into binary frames and read back.
 * Tests that build give a message a buffer, set its fields and look at the raw bytes; tests that
 * receive take a golden frame, often damage it, lay a message over it and read. dspIdentifier
 * makes the input for building, and dspAddressOf turns what a reader filled in into a value that
 * can be compared. The offsets follow from the frame: the payload starts at byte 19, L counts
 * bytes 1 to L, and a whole frame is L + 2 bytes.
 */
#include "dsp/KDSPKelvanParameterID.h"
#include "services/KCalvoriaDSPMessages.h"
#include "services/tests/KCalvoriaTestFrames.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

// DSP value messages: the 14-byte parameter address, single reads and writes, and up to 70
// values in one message.

namespace
{
    using KTest::KFrameBytes;

    // Where a call uses .get() on the result directly, the identifier lives until that full
    // expression ends, so a message may read it during the call but must not keep the pointer.
    std::unique_ptr<KDSPKelvanParameterID> dspIdentifier (const juce::String& name, juce::uint8 type, juce::uint16 moduleID,
                                                          juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter)
    {
        auto id = std::make_unique<KDSPKelvanParameterID>();
        id->KsetModuleDefinitionName (name);
        id->KsetModuleType (type);
        id->KsetModuleID (moduleID);
        id->KsetChannel (channel);
        id->KsetAux (aux);
        id->KsetParameterNumber (parameter);
        return id;
    }

    // The identifiers of the golden multiple read: entry i.
    juce::String dspEntryName (int i)
    {
        // Multiples of seven get a name that fills the eight-byte field exactly, the others stay
        // shorter and need padding: 0 gives LONGNM00, 6 gives MOD6, 7 gives LONGNM07.
        return i % 7 != 0 ? "MOD" + juce::String (i) : "LONGNM" + juce::String (i).paddedLeft ('0', 2);
    }

    // A plain copy of the six address fields, so that one EXPECT_EQ covers them all. The numbers
    // are int, which lets a test write 0x0200 + i or 9 - i in braces without a narrowing error.
    struct DSPAddress
    {
        juce::String name;
        int type, moduleID, channel, aux, parameter;

        bool operator== (const DSPAddress& o) const
        {
            return name == o.name && type == o.type && moduleID == o.moduleID && channel == o.channel && aux == o.aux
                   && parameter == o.parameter;
        }
    };

    // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
    // DSPAddress; without it a failed comparison prints only the object's bytes.
    void PrintTo (const DSPAddress& a, std::ostream* os)
    {
        *os << a.name << " " << a.type << " 0x" << juce::String::toHexString (a.moduleID) << " " << a.channel << "/"
            << a.aux << "/" << a.parameter;
    }

    DSPAddress dspAddressOf (const KDSPParameterID& id)
    {
        return { id.KgetModuleDefinitionName(), id.KgetModuleType(), id.KgetModuleID(), id.KgetChannel(), id.KgetAux(),
                 id.KgetParameterNumber() };
    }
}

TEST (CalvoriaDSPMessages, GoldenFrames)
{
    KTest::KexpectGoldenFrames ({
        { "dsp-read",
          []
          {
              auto m = std::make_unique<KCalvoriaDSPReadMessage>();
              KTest::KinitializeOwn (*m);
              EXPECT_TRUE (m->KsetParameterID (dspIdentifier ("GAIN", 3, 0x0123, 1, 2, 4).get()));
              return m;
          } },
        { "dsp-write",
          []
          {
              auto m = std::make_unique<KCalvoriaDSPWriteMessage>();
              KTest::KinitializeOwn (*m);
              EXPECT_TRUE (m->KsetParameterValue (dspIdentifier ("GAIN", 3, 0x0123, 1, 2, 4).get(), 0x3F800000));
              return m;
          } },
        { "dsp-multi-read-70",
          []
          {
              auto m = std::make_unique<KCalvoriaDSPMultiReadMessage>();
              KTest::KinitializeOwn (*m);
              // Type, channel and aux cycle with periods 5, 4 and 3, so their combination repeats
              // only after 60 entries, while module ID and parameter number differ in every entry.
              // Two swapped entries or fields therefore show up.
              for (int i = 0; i < 70; ++i)
                  EXPECT_TRUE (m->KsetEntry (i, dspIdentifier (dspEntryName (i), (juce::uint8) (i % 5), (juce::uint16) (0x0100 + i),
                                                               (juce::uint8) (i % 4), (juce::uint8) (i % 3), (juce::uint8) i).get()));
              // The count is set apart from the entries and decides the length: 18 + 2 + 70 * 14 =
              // 1000.
              EXPECT_TRUE (m->KsetEntryCount (70));
              EXPECT_EQ (1000, m->KgetMessageLength());
              return m;
          } },
    });
}

TEST (CalvoriaDSPMessages, WriteFlagIsBit15OfTheSingleWriteOnly)
{
    // The identifier's own bit 15 never reaches the wire; the write flag does, in a single write.
    struct Case
    {
        const char* label;
        juce::uint16 moduleID;
        std::function<KFrameBytes (const KDSPParameterID&)> build;
        // Offset of the module ID's high byte; the low byte follows it.
        juce::uint32 fieldAt;
        juce::uint16 expected;
    };

    // Takes a factory rather than a message, so each call of the returned function starts from a
    // fresh message and no bytes carry over from an earlier case.
    auto single = [] (auto message)
    {
        return [message] (const KDSPParameterID& id) mutable
        {
            auto m = message();
            KTest::KinitializeOwn (*m);
            m->KsetParameterValue (&id, 7);
            return KTest::KframeOf (*m, m->KgetBufferSize());
        };
    };
    auto read = [] (const KDSPParameterID& id)
    {
        KCalvoriaDSPReadMessage m;
        KTest::KinitializeOwn (m);
        m.KsetParameterID (&id);
        return KTest::KframeOf (m, m.KgetBufferSize());
    };
    auto multi = [] (const KDSPParameterID& id)
    {
        KCalvoriaDSPMultiReadMessage m;
        KTest::KinitializeOwn (m);
        // Entry 1 rather than 0, so that the offset also proves the 14-byte step between entries.
        // No count is set; the entry's bytes are looked at directly in the buffer.
        m.KsetEntry (1, &id);
        return KTest::KframeOf (m, m.KgetBufferSize());
    };
    const auto write = single ([] { return std::make_unique<KCalvoriaDSPWriteMessage>(); });

    // The module ID lies 9 bytes into an address, after the 8-byte name and one more byte, which
    // puts it at 19 + 9 = 28 for a single value. In the multiple read the 2-byte count and entry 0
    // come first: 19 + 2 + 14 + 9 = 44.
    const Case cases[] = {
        { "read 0x0123", 0x0123, read, 19 + 9, 0x0123 },
        { "write 0x0123", 0x0123, write, 19 + 9, 0x8123 },
        { "read 0x8123", 0x8123, read, 19 + 9, 0x0123 },
        { "write 0x8123", 0x8123, write, 19 + 9, 0x8123 },
        { "multiple read 0x8123, entry 1", 0x8123, multi, 19 + 2 + 14 + 9, 0x0123 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto frame = c.build (*dspIdentifier ("EQ", 1, c.moduleID, 0, 0, 0));
        // High byte first: 0x8123 must appear as 0x81 at fieldAt and 0x23 after it.
        EXPECT_EQ (c.expected >> 8, frame[c.fieldAt]);
        EXPECT_EQ (c.expected & 0xFF, frame[c.fieldAt + 1]);
    }
}

TEST (CalvoriaDSPMessages, ReceivedWriteDropsTheWriteFlag)
{
    auto frame = KTest::KreadCalvoriaGolden ("dsp-write");
    KCalvoriaDSPWriteMessage message;
    KTest::KlayOver (message, frame);

    KDSPKelvanParameterID id;
    // Starts with every bit set, so a reader that left the module ID alone, or merged into it,
    // could not pass for one that returned 0x0123.
    id.KsetModuleID (0xFFFF);
    juce::uint32 value = 0;
    ASSERT_TRUE (message.KgetParameterValue (&id, value));
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ ((DSPAddress { "GAIN", 3, 0x0123, 1, 2, 4 }), dspAddressOf (id));
    EXPECT_EQ (0x3F800000u, value);

    // The same address through the read payload's reader.
    auto* payload = dynamic_cast<KCalvoriaDSPReadPayload*> (message.KgetPayload());
    // The cast works only while the write payload derives from the read payload; both share the
    // address layout, and this reader too must take bit 15 off.
    ASSERT_NE (nullptr, payload);
    KDSPKelvanParameterID other;
    ASSERT_TRUE (payload->KgetParameterID (&other));
    EXPECT_EQ (dspAddressOf (id), dspAddressOf (other));
}

TEST (CalvoriaDSPMessages, ModuleNamesTakeEightBytes)
{
    struct Case
    {
        const char* name;
        KFrameBytes field;
        const char* readBack;
    };

    // Short names are padded with zeros, longer ones cut to eight bytes without a terminator, so
    // COMPRESSOR01 comes back as COMPRESS. Trailing underscores belong to the name and must
    // survive reading.
    const Case cases[] = {
        { "EQ8", { 'E', 'Q', '8', 0, 0, 0, 0, 0 }, "EQ8" },
        { "COMPRESSOR01", { 'C', 'O', 'M', 'P', 'R', 'E', 'S', 'S' }, "COMPRESS" },
        { "DELAY___", { 'D', 'E', 'L', 'A', 'Y', '_', '_', '_' }, "DELAY___" },
        { "", KFrameBytes (8, 0), "" },
    };

    KTest::KCalvoriaConsoleIdentity console;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KCalvoriaDSPWriteMessage message;
        KTest::KinitializeOwn (message);
        ASSERT_TRUE (message.KsetParameterValue (dspIdentifier (c.name, 2, 9, 0, 0, 1).get(), 5));
        auto frame = KTest::KfinishFrame (message);
        // Bytes 19 to 26, the first eight of the payload.
        EXPECT_EQ (c.field, KFrameBytes (frame.begin() + 19, frame.begin() + 27));

        KCalvoriaDSPWriteMessage received;
        KTest::KlayOver (received, frame);
        KDSPKelvanParameterID id;
        juce::uint32 value = 0;
        ASSERT_TRUE (received.KgetParameterValue (&id, value));
        EXPECT_EQ (juce::String (c.readBack), id.KgetModuleDefinitionName());
    }
}

TEST (CalvoriaDSPMessages, EntryCountIsAtMostSeventy)
{
    struct Case
    {
        juce::uint16 count;
        juce::uint16 stored;
    };

    // The edges on both sides of the limit. A count above 70 is accepted but stored as 70, so 71
    // and 0xFFFF give the same frame as 70.
    for (const auto c : { Case { 0, 0 }, Case { 1, 1 }, Case { 70, 70 }, Case { 71, 70 }, Case { 0xFFFF, 70 } })
    {
        SCOPED_TRACE (c.count);
        KCalvoriaDSPMultiReadMessage read;
        KTest::KinitializeOwn (read);
        ASSERT_TRUE (read.KsetEntryCount (c.count));
        const auto frame = KTest::KframeOf (read, read.KgetBufferSize());
        EXPECT_EQ (c.stored >> 8, frame[19]);
        EXPECT_EQ (c.stored & 0xFF, frame[20]);
        // Header, count and 14 bytes an entry; the multiple write below needs 18 an entry because
        // a 4-byte value follows each address.
        EXPECT_EQ (18 + 2 + 14 * c.stored, read.KgetMessageLength());

        KCalvoriaDSPMultiWriteMessage write;
        KTest::KinitializeOwn (write);
        ASSERT_TRUE (write.KsetEntryCount (c.count));
        EXPECT_EQ (18 + 2 + 18 * c.stored, write.KgetMessageLength());
    }

    KCalvoriaDSPMultiReadMessage read;
    KCalvoriaDSPMultiWriteMessage write;
    // The largest sizes are known before a message has a buffer. They are whole frames, two bytes
    // more than the largest L: 1000 + 2 and 1280 + 2.
    EXPECT_EQ (1002, read.KgetMaxMessageSize());
    EXPECT_EQ (1282, write.KgetMaxMessageSize());
    KTest::KinitializeOwn (write);
    write.KsetEntryCount (70);
    EXPECT_EQ (1280, write.KgetMessageLength());
}

TEST (CalvoriaDSPMessages, EntriesOutsideTheSeventyAreLeftAlone)
{
    KCalvoriaDSPMultiReadMessage message;
    KTest::KinitializeOwn (message);
    const auto before = KTest::KframeOf (message, message.KgetBufferSize());

    const auto id = dspIdentifier ("X", 1, 1, 1, 1, 1);
    // Valid indexes run from 0 to 69, so 70 is the first one past the end.
    EXPECT_FALSE (message.KsetEntry (70, id.get()));
    EXPECT_FALSE (message.KsetEntry (-1, id.get()));
    EXPECT_FALSE (message.KsetEntry (0, nullptr));
    // Compares the whole buffer, not just one entry, so a refused call that wrote anywhere in it
    // would be caught.
    EXPECT_EQ (before, KTest::KframeOf (message, message.KgetBufferSize()));

    auto frame = KTest::KreadCalvoriaGolden ("dsp-multi-write-reply");
    KCalvoriaDSPMultiWriteMessage reply;
    KTest::KlayOver (reply, frame);
    KDSPKelvanParameterID target;
    juce::uint32 value = 99;
    EXPECT_FALSE (reply.KgetEntry (70, &target, value));
    EXPECT_FALSE (reply.KgetEntry (0, nullptr, value));
    // A refused read leaves the caller's value as it was.
    EXPECT_EQ (99u, value);
}

TEST (CalvoriaDSPMessages, ReceivedValuesAreReadOnlyAsFarAsCountSeventyAndFrameAllow)
{
    // The golden reply: three entries, module IDs 0x8200.. with bit 15 set.
    struct Case
    {
        const char* label;
        std::function<void (KFrameBytes&)> change;
        int readable;
        bool logged;
    };

    // Overwrites only the two count bytes at 19 and 20; L and the bytes held stay as sent, so
    // count and frame can disagree.
    auto setCount = [] (int count) { return [count] (KFrameBytes& f) { f[19] = (juce::uint8) (count >> 8); f[20] = (juce::uint8) count; }; };
    auto setLength = [] (int length) { return [length] (KFrameBytes& f) { KTest::KsetFrameLength (f, length); }; };

    // The reader takes the smallest of the count, 70 and the whole entries that both L and the
    // buffer hold, and logs when that is less than the count. L = 20 + 3 * 18 - 1 = 73 leaves 53
    // bytes for entries, so two whole ones. The buffer cut at 21 + 18 + 5 = 44 bytes holds one
    // entry and five bytes of the next. A buffer of 20 bytes ends before the count's second byte
    // at offset 20.
    const Case cases[] = {
        { "as sent", [] (KFrameBytes&) {}, 3, false },
        { "count 2", setCount (2), 2, false },
        { "count 3 but L covers two entries", setLength (20 + 2 * 18), 2, true },
        { "count 3 but L cuts the third entry", setLength (20 + 3 * 18 - 1), 2, true },
        { "count 100, three entries in the frame", setCount (100), 3, true },
        { "buffer cut inside the second entry", [] (KFrameBytes& f) { f.resize (21 + 18 + 5); }, 1, true },
        { "no count", [] (KFrameBytes& f) { f.resize (20); }, 0, true },
    };

    const juce::uint32 values[] = { 0x00000001, 0xDEADBEEF, 0x7FFFFFFF };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto frame = KTest::KreadCalvoriaGolden ("dsp-multi-write-reply");
        c.change (frame);

        KTest::KLogCapture log;
        KCalvoriaDSPMultiWriteMessage message;
        KTest::KlayOver (message, frame);
        EXPECT_EQ (c.readable, message.KgetEntryCount());
        // Checked before the entries are read, so that a line logged for a refused entry cannot
        // stand in for the one expected here.
        EXPECT_EQ (c.logged, ! log.KgetMessages().isEmpty()) << log.KgetText();

        for (int i = 0; i < 3; ++i)
        {
            KDSPKelvanParameterID id;
            juce::uint32 value = 0;
            EXPECT_EQ (i < c.readable, message.KgetEntry (i, &id, value)) << i;
            if (i < c.readable)
            {
                // Entry 1, for example, must read as LONGNM07, type 2, module 0x0201, channel 1,
                // aux 0, parameter 8, with the wire's bit 15 removed.
                EXPECT_EQ ((DSPAddress { dspEntryName (i + 6), 2, 0x0200 + i, i, 0, 9 - i }), dspAddressOf (id));
                EXPECT_EQ (values[i], value);
            }
        }
    }
}

TEST (CalvoriaDSPMessages, ASingleValueFromAShortFrameIsNotRead)
{
    // One value needs L >= 36 and all 38 bytes; the Part's n says nothing of what was received.
    struct Case
    {
        const char* label;
        int length;
        size_t held;
    };

    // L and the held bytes are shortened separately, since either alone must stop the read: 35 is
    // one short of 18 + 14 + 4, and 34 bytes hold the address but just one byte of the value.
    for (const auto c : { Case { "L 35", 35, 38 }, Case { "cut after the address", 36, 34 }, Case { "header only", 18, 20 } })
    {
        SCOPED_TRACE (c.label);
        auto frame = KTest::KreadCalvoriaGolden ("dsp-write");
        KTest::KsetFrameLength (frame, c.length);
        frame.resize (c.held);

        KTest::KLogCapture log;
        KCalvoriaDSPWriteMessage message;
        KTest::KlayOver (message, frame);
        KDSPKelvanParameterID id;
        id.KsetModuleDefinitionName ("KEEP");
        juce::uint32 value = 42;
        EXPECT_FALSE (message.KgetParameterValue (&id, value));
        EXPECT_EQ (42u, value);
        // The address is not filled in either, even where all of it was received; a read gives
        // both parts or nothing.
        EXPECT_EQ (juce::String ("KEEP"), id.KgetModuleDefinitionName());
        EXPECT_TRUE (log.Kcontains ("KCalvoriaDSPWritePayload->KgetParameterValue: Message length too short"));
    }
}

TEST (CalvoriaDSPMessages, EntryCodecStaysInsideItsBounds)
{
    KFrameBytes buffer (40, 0);
    // Bit 15 of 0x7001 is clear, so the address can come back unchanged.
    const auto id = dspIdentifier ("CODEC", 4, 0x7001, 5, 6, 7);

    juce::uint32 position = 20;
    // The second argument is the end bound and position moves on by 14 only on success. 20 + 14 =
    // 34 just fits.
    EXPECT_TRUE (KCalvoriaDSPMultiReadPayload::KsetEntryParameterID (buffer.data(), 34, position, id.get()));
    EXPECT_EQ (34u, position);
    // 34 + 14 = 48 is past the bound of 47, which itself lies past the 40-byte buffer, so the
    // refusal has to come before the first byte is written.
    EXPECT_FALSE (KCalvoriaDSPMultiReadPayload::KsetEntryParameterID (buffer.data(), 47, position, id.get()));
    EXPECT_EQ (34u, position);

    position = 20;
    KDSPKelvanParameterID back;
    // One byte short of 34, so nothing is read and the same position can be used again below.
    EXPECT_FALSE (KCalvoriaDSPMultiReadPayload::KgetEntryParameterID (buffer.data(), 33, position, &back));
    EXPECT_EQ (20u, position);
    EXPECT_TRUE (KCalvoriaDSPMultiReadPayload::KgetEntryParameterID (buffer.data(), 34, position, &back));
    EXPECT_EQ (34u, position);
    EXPECT_EQ (dspAddressOf (*id), dspAddressOf (back));
}
