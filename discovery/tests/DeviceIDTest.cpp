/*
 * Checks how a device record is written as XML, read back, compared, copied and changed through
 * its setters. The XML tests fill a KDeviceID with known values, save it to text and load that
 * text into another record, so fill and kFilledBaseRecord must change together. Other tests pin
 * the values derived from stored ones: the IP text and the broadcast address, which must follow
 * the IP and the mask whichever way those arrive. Status, status flags and progress stay outside
 * the XML, equality and copying. The last test reads a shared record while a second thread copies
 * into it.
 */
#include "discovery/tests/KIdentityFixtures.h"
#include "foundation/KLogger.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
    juce::String savedBaseRecord (KDeviceID& record)
    {
        return KIdentityFixtures::savedElement (record);
    }

    // Returns null after recording a failure when the text is not well-formed XML. EXPECT is used
    // because gtest's ASSERT macros cannot return from a function that yields a value, so callers
    // must test the pointer before using it.
    std::unique_ptr<juce::XmlElement> parsed (const juce::String& xml)
    {
        auto element = juce::parseXML (xml);
        EXPECT_NE (nullptr, element) << xml;
        return element;
    }

    /** Reads an element given as text into the record. */
    void loadBaseRecord (KDeviceID& record, const juce::String& xml)
    {
        // On a parse failure the record stays as it was and the test goes on; the failure is
        // already recorded by parsed.
        if (auto element = parsed (xml))
        {
            EXPECT_TRUE (record.KloadXML (*element));
        }
    }

    /** A record with a value in every field, status and progress included. */
    void fill (KDeviceID& r)
    {
        KIdentityFixtures::fillBaseFields (r);
        // Adds a third hash to those at 0 and 199, so the saved text also shows that hashes are
        // written in rising number order.
        r.KsetPresetHash (3, "33cc");
        r.KsetStatus (0x80);
        r.KsetStatusFlags (0x10, true);
        // Setting progress also turns on flag bit 0x01, so a filled record holds the flags 0x11,
        // not just the 0x10 set above.
        r.KsetProgress ("Loading", 0.5);
    }


    // The exact text fill must lead to, line breaks included. The ID is written in decimal:
    // 2272611484757 is 0x021122334455, the same bytes as the MAC. Markup characters in names and
    // hashes are escaped, and the broadcast address is left out because it can be worked out from
    // IP and mask.
    const char* const kFilledBaseRecord =
        "\n<DEVICE ID=\"2272611484757\" NAME=\"Stage &amp; &quot;Left&quot;\" MODEL_NAME=\"CX-4\""
        " VERSION=\"1.2.3\" MAC=\"02-11-22-33-44-55\" IP=\"192.168.1.20\" GATEWAY=\"192.168.1.1\""
        " SUBNET_MASK=\"255.255.255.0\" DHCP=\"0\" PRESET_HASH_0=\"d41d8cd98f00b204e9800998ecf8427e\""
        " PRESET_HASH_3=\"33cc\" PRESET_HASH_199=\"&lt;last&gt;\">\n</DEVICE>";
}

TEST (DeviceID, NewRecordHoldsTheDefaults)
{
    KDeviceID r;
    EXPECT_EQ (1, r.KgetDHCP());
    EXPECT_EQ ("", r.KgetIPText());
    // With IP and mask both zero, every host bit is set, which gives 255 in each byte.
    EXPECT_EQ ("255.255.255.255", r.KgetBroadcastText());
    EXPECT_EQ ((KIPv4Bytes { 255, 255, 255, 255 }), r.KgetBroadcastAddress());
    EXPECT_TRUE (r.KgetPresetHashes().empty());
}

TEST (DeviceID, NewRecordIsWrittenByteExact)
{
    KDeviceID r;
    EXPECT_EQ (KIdentityFixtures::goldenText ("DeviceDefault.xml"), savedBaseRecord (r));
}

TEST (DeviceID, FilledRecordIsWrittenByteExactWithoutStatusOrProgress)
{
    KDeviceID r;
    fill (r);
    EXPECT_EQ (juce::String (kFilledBaseRecord), savedBaseRecord (r));
}

TEST (DeviceID, EveryFailedWriteEndsTheSaveWithFalse)
{
    KDeviceID r;
    fill (r);
    KTest::KexpectEveryFailedWriteFails (kFilledBaseRecord, [&r] (juce::OutputStream& stream) { return r.KsaveXML (stream); });

    // The limit is the exact size of the expected text, counted in UTF-8 bytes rather than
    // characters. A save that fits to the last byte must succeed, which shows that the false
    // results above come from failed writes alone.
    KTest::KFailingOutputStream enough (juce::String (kFilledBaseRecord).getNumBytesAsUTF8());
    EXPECT_TRUE (r.KsaveXML (enough));
}

TEST (DeviceID, WrittenRecordReadsBackEqual)
{
    KDeviceID original;
    fill (original);

    KDeviceID copy;
    loadBaseRecord (copy, savedBaseRecord (original));

    EXPECT_TRUE (copy.KisEqual (original));
    EXPECT_EQ ("Stage & \"Left\"", copy.KgetDeviceName());
    // Checked separately because KisEqual ignores preset hashes.
    EXPECT_EQ (original.KgetPresetHashes(), copy.KgetPresetHashes());
    EXPECT_EQ ("192.168.1.20", copy.KgetIPText());
    EXPECT_EQ ("192.168.1.255", copy.KgetBroadcastText());
    // The original has status 0x80 and flags 0x11; the copy keeps its own zeros because neither is
    // written.
    EXPECT_EQ (0u, copy.KgetStatus());
    EXPECT_EQ (0u, copy.KgetStatusFlags());
}

TEST (DeviceID, NamesWithMarkupCharactersSurviveARoundTrip)
{
    // The text "&amp;" must itself be escaped, as "&amp;amp;", or it would come back as a bare
    // "&". The umlaut takes two bytes in UTF-8, which is why each text goes through fromUTF8.
    const char* names[] = { "A&B", "say \"hi\"", "&amp;", "<tag> & 'quote'", "Bühne 1", "\"&\"" };

    for (auto* text : names)
    {
        SCOPED_TRACE (text);
        KDeviceID original;
        original.KsetName (juce::String::fromUTF8 (text));
        original.KsetModelName (juce::String::fromUTF8 (text));
        original.KsetVersion (juce::String::fromUTF8 (text));
        original.KsetPresetHash (7, juce::String::fromUTF8 (text));

        KDeviceID copy;
        loadBaseRecord (copy, savedBaseRecord (original));
        EXPECT_EQ (juce::String::fromUTF8 (text), copy.KgetDeviceName());
        EXPECT_EQ (juce::String::fromUTF8 (text), copy.KgetModelName());
        EXPECT_EQ (juce::String::fromUTF8 (text), copy.KgetVersion());
        EXPECT_EQ (juce::String::fromUTF8 (text), copy.KgetPresetHash (7));
    }
}

TEST (DeviceID, MissingAttributesResetToTheReadingDefaults)
{
    KDeviceID r;
    // The record is filled first, so a field that loading merely skipped would still show its old
    // value and fail below.
    fill (r);
    loadBaseRecord (r, "<DEVICE/>");

    EXPECT_EQ (0u, r.KgetDeviceID());
    EXPECT_EQ ("", r.KgetDeviceName());
    EXPECT_EQ ("", r.KgetModelName());
    EXPECT_EQ ("", r.KgetVersion());
    EXPECT_EQ (KMACBytes {}, r.KgetMAC());
    EXPECT_EQ (KIPv4Bytes {}, r.KgetIPAddress());
    EXPECT_EQ (KIPv4Bytes {}, r.KgetGateway());
    EXPECT_EQ (KIPv4Bytes {}, r.KgetSubnetMask());
    EXPECT_EQ (0, r.KgetDHCP()); // although a new record starts with DHCP on
    EXPECT_TRUE (r.KgetPresetHashes().empty());
    EXPECT_EQ ("0.0.0.0", r.KgetIPText());
    EXPECT_EQ ("255.255.255.255", r.KgetBroadcastText());

    // console-side status is not part of the element
    EXPECT_EQ (0x80u, r.KgetStatus());
    // 0x10 from fill plus the progress bit 0x01; loading must leave both.
    EXPECT_EQ (0x11u, r.KgetStatusFlags());
    EXPECT_EQ ("Loading", r.KgetProgressText());
    EXPECT_EQ (0.5, r.KgetProgressFraction());
}

TEST (DeviceID, BadAddressTextsReadAsZeroBytes)
{
    struct Case { const char* attribute; const char* text; };
    const Case cases[] = {
        { "IP", "192.168.1" },
        { "IP", "192.168.1.256" },
        { "IP", "192.168.1.20.7" },
        { "IP", "" },
        { "IP", "host.example" },
        { "GATEWAY", "1.2.3" },
        { "GATEWAY", " 1.2.3.4" },
        { "SUBNET_MASK", "255.255.255.0." },
        { "SUBNET_MASK", "255,255,255,0" },
        { "MAC", "021122334455" },
        { "MAC", "02-11-22-33-44-GG" },
        { "MAC", "02-11-22-33-44-" },
        { "MAC", "02 11 22 33 44 55" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.attribute << "=" << c.text);
        // Starts with four good addresses, then one is overwritten with the bad text. The other
        // three must still be read, so one bad attribute does not spoil its neighbours.
        auto element = parsed ("<DEVICE IP=\"10.0.0.9\" GATEWAY=\"10.0.0.1\" SUBNET_MASK=\"255.0.0.0\""
                               " MAC=\"02-11-22-33-44-55\"/>");
        // Stops here because the element is dereferenced next.
        ASSERT_NE (nullptr, element);
        element->setAttribute (c.attribute, c.text);

        KDeviceID r;
        // Gives the record non-zero addresses beforehand, so a zero result can only come from the
        // load.
        fill (r);
        r.KloadXML (*element);

        const juce::String name (c.attribute);
        // Compares two truth values: the address must be zero exactly when its own attribute was
        // the damaged one. For a bad GATEWAY, the gateway is zero while the IP text still reads
        // 10.0.0.9.
        EXPECT_EQ (name == "IP", r.KgetIPAddress() == KIPv4Bytes {});
        EXPECT_EQ (juce::String (name == "IP" ? "0.0.0.0" : "10.0.0.9"), r.KgetIPText());
        EXPECT_EQ (name == "GATEWAY", r.KgetGateway() == KIPv4Bytes {});
        EXPECT_EQ (name == "SUBNET_MASK", r.KgetSubnetMask() == KIPv4Bytes {});
        EXPECT_EQ (name == "MAC", r.KgetMAC() == KMACBytes {});
    }
}

TEST (DeviceID, AddressTextsOfEitherMACFormRead)
{
    KDeviceID r;
    // Colons here, dashes in the filled record; both separators are accepted. The pairs are hex,
    // so "65" becomes 0x65, which is 101 and not 65.
    loadBaseRecord (r, "<DEVICE MAC=\"00:00:00:00:00:65\" IP=\"192.168.0.21\"/>");
    EXPECT_EQ ((KMACBytes { 0, 0, 0, 0, 0, 0x65 }), r.KgetMAC());
    EXPECT_EQ ((KIPv4Bytes { 192, 168, 0, 21 }), r.KgetIPAddress());
    EXPECT_EQ ("192.168.0.21", r.KgetIPText());
}

TEST (DeviceID, DHCPReadsTheDecimalByteOrTheFlagWord)
{
    struct Case { const char* attribute; juce::uint8 dhcp; };
    // A number that fits a byte is kept as it is, so 2 stays 2 and is not reduced to 1. Cutting
    // 257 down to a byte would give 1, so the expected 0 shows that it is refused. Words other
    // than TRUE, and a missing attribute, also give 0.
    const Case cases[] = {
        { "DHCP=\"1\"", 1 }, { "DHCP=\"0\"", 0 }, { "DHCP=\"TRUE\"", 1 }, { "DHCP=\"FALSE\"", 0 }, { "DHCP=\"yes\"", 0 },
        { "", 0 }, { "DHCP=\"257\"", 0 }, { "DHCP=\"2\"", 2 }, // 257 is no byte: the default
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute);
        KDeviceID r;
        loadBaseRecord (r, juce::String ("<DEVICE ") + c.attribute + "/>");
        EXPECT_EQ (c.dhcp, r.KgetDHCP());
    }
}

TEST (DeviceID, DeviceIDTextReadsBackWhatTheWriterWrites)
{
    // The writer writes whole unsigned numbers; anything else is refused with a log line.
    struct Case { const char* text; juce::uint64 id; bool refused; };
    // The range is that of an unsigned 64-bit number: 2^63 and 2^64 - 1 are accepted, 2^64 is not.
    // Signs, leading spaces and trailing letters are refused as a whole, so "12abc" gives 0 and
    // not 12.
    const Case cases[] = {
        { "0", 0, false },
        { "101", 101, false },
        { "2272611484757", 0x021122334455ull, false },
        { "  42", 0, true },
        { "+7", 0, true },
        { "12abc", 0, true },
        { "abc", 0, true },
        { "", 0, true },
        { "-1", 0, true },
        { "9223372036854775808", 0x8000000000000000ull, false },
        { "18446744073709551615", 0xFFFFFFFFFFFFFFFFull, false },
        { "18446744073709551616", 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // A new capture for each case, opened before the load, so a line logged by an earlier case
        // cannot count for this one.
        KTest::KLogCapture log (K_LOG_ERROR);
        KDeviceID r;
        // A non-zero ID beforehand shows that a refused text resets the ID to 0 and does not leave
        // the old one.
        r.KsetDeviceID (77);
        loadBaseRecord (r, juce::String ("<DEVICE ID=\"") + c.text + "\"/>");
        EXPECT_EQ (c.id, r.KgetDeviceID());
        // The ID alone cannot tell a refusal from a real "0", nor from 2^64 wrapping round to 0;
        // the log line can. It must be absent for accepted texts.
        EXPECT_EQ (c.refused, log.Kcontains (juce::String ("Attribute ID=\"") + c.text + "\" of DEVICE is no number"));
    }

    // Every 64-bit ID survives a write and a read, the top bit included.
    for (auto id : { 0ull, 1ull, 0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull })
    {
        SCOPED_TRACE (id);
        KDeviceID original, copy;
        original.KsetDeviceID (id);
        loadBaseRecord (copy, savedBaseRecord (original));
        EXPECT_EQ (id, copy.KgetDeviceID());
    }
}

TEST (DeviceID, BroadcastFollowsIPAndMask)
{
    struct Case { KIPv4Bytes ip; KIPv4Bytes mask; KIPv4Bytes broadcast; const char* text; };
    const Case cases[] = {
        { { 192, 168, 1, 20 }, { 255, 255, 255, 0 }, { 192, 168, 1, 255 }, "192.168.1.255" },
        { { 10, 1, 2, 3 }, { 255, 0, 0, 0 }, { 10, 255, 255, 255 }, "10.255.255.255" },
        { { 172, 16, 5, 4 }, { 255, 255, 240, 0 }, { 172, 16, 15, 255 }, "172.16.15.255" },
        { { 192, 168, 1, 20 }, { 255, 255, 255, 255 }, { 192, 168, 1, 20 }, "192.168.1.20" },
        { { 192, 168, 1, 20 }, { 0, 0, 0, 0 }, { 255, 255, 255, 255 }, "255.255.255.255" },
        { { 0, 0, 0, 0 }, { 255, 255, 255, 0 }, { 0, 0, 0, 255 }, "0.0.0.255" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);

        KDeviceID ipFirst;
        ipFirst.KsetIPAddress (c.ip);
        ipFirst.KsetSubnetMask (c.mask);
        // Set last to show that the gateway has no part in the broadcast.
        ipFirst.KsetGateway ({ 1, 2, 3, 4 });
        EXPECT_EQ (c.broadcast, ipFirst.KgetBroadcastAddress());
        EXPECT_EQ (juce::String (c.text), ipFirst.KgetBroadcastText());
        EXPECT_EQ (KUtility::KconvertIPBytesToText (c.ip.data()), ipFirst.KgetIPText());

        // The opposite order must end in the same broadcast, so both setters have to recompute it.
        KDeviceID maskFirst;
        maskFirst.KsetSubnetMask (c.mask);
        maskFirst.KsetIPAddress (c.ip);
        EXPECT_EQ (c.broadcast, maskFirst.KgetBroadcastAddress());

        KDeviceID read;
        loadBaseRecord (read, "<DEVICE IP=\"" + KUtility::KconvertIPBytesToText (c.ip.data()) + "\" SUBNET_MASK=\""
                        + KUtility::KconvertIPBytesToText (c.mask.data()) + "\"/>");
        EXPECT_EQ (c.broadcast, read.KgetBroadcastAddress());
        EXPECT_EQ (juce::String (c.text), read.KgetBroadcastText());
    }
}

TEST (DeviceID, PresetHashesKeepToNumbersBelow200)
{
    KDeviceID r;
    r.KsetPresetHash (199, "a");
    // 199 is the highest number kept. This call and the next, with the largest 16-bit number, are
    // dropped without touching the record.
    r.KsetPresetHash (200, "b");
    r.KsetPresetHash (65535, "c");
    r.KsetPresetHash (5, "old");
    r.KsetPresetHash (5, "new");

    EXPECT_EQ ("a", r.KgetPresetHash (199));
    EXPECT_EQ ("", r.KgetPresetHash (200));
    EXPECT_EQ ("new", r.KgetPresetHash (5));
    EXPECT_EQ ("", r.KgetPresetHash (6));
    // Cut to 16 bits, -1 would be 65535, the number tried above; it must find nothing.
    EXPECT_EQ ("", r.KgetPresetHash (-1));
    // Only 5 and 199 remain. The lookups of missing numbers above must not have added empty
    // entries.
    EXPECT_EQ (2u, r.KgetPresetHashes().size());
    EXPECT_FALSE (savedBaseRecord (r).contains ("PRESET_HASH_200"));
}

TEST (DeviceID, ReadingPresetHashesReplacesRemovesAndIgnoresOutOfRange)
{
    KDeviceID r;
    r.KsetPresetHash (5, "held");
    r.KsetPresetHash (6, "held too");
    r.KsetPresetHash (7, "replaced");

    // Loading replaces the whole set: 5 goes because its text is empty, 6 because it is not
    // mentioned, 7 takes the new text and 0 is added. The numbers 200 and -1 are out of range and
    // are skipped.
    loadBaseRecord (r, "<DEVICE PRESET_HASH_5=\"\" PRESET_HASH_7=\"fresh\" PRESET_HASH_0=\"zero\""
             " PRESET_HASH_200=\"out\" PRESET_HASH_-1=\"neg\"/>");

    const std::map<juce::uint16, juce::String> expected { { 0, "zero" }, { 7, "fresh" } };
    EXPECT_EQ (expected, r.KgetPresetHashes());
}

TEST (DeviceID, EqualityCoversTheReportedFieldsOnly)
{
    struct Case { const char* change; std::function<void (KDeviceID&)> apply; bool equal; };
    // Each change gives a value that differs from the one fill sets. The name differs only in the
    // case of its first letter, so names are compared case-sensitively. From the preset hash on,
    // the fields differ but the records still count as equal.
    const Case cases[] = {
        { "device ID", [] (KDeviceID& r) { r.KsetDeviceID (1); }, false },
        { "name case", [] (KDeviceID& r) { r.KsetName ("stage & \"Left\""); }, false },
        { "model name", [] (KDeviceID& r) { r.KsetModelName ("CX-8"); }, false },
        { "version", [] (KDeviceID& r) { r.KsetVersion ("1.2.4"); }, false },
        { "MAC", [] (KDeviceID& r) { r.KsetMAC ({ 0x02, 0x11, 0x22, 0x33, 0x44, 0x56 }); }, false },
        { "IP", [] (KDeviceID& r) { r.KsetIPAddress ({ 192, 168, 1, 21 }); }, false },
        { "gateway", [] (KDeviceID& r) { r.KsetGateway ({ 192, 168, 1, 254 }); }, false },
        { "mask", [] (KDeviceID& r) { r.KsetSubnetMask ({ 255, 255, 0, 0 }); }, false },
        { "DHCP", [] (KDeviceID& r) { r.KsetDHCP (1); }, false },
        { "preset hash", [] (KDeviceID& r) { r.KsetPresetHash (9, "x"); }, true },
        { "status", [] (KDeviceID& r) { r.KsetStatus (7); }, true },
        { "status flags", [] (KDeviceID& r) { r.KsetStatusFlags (0x40, true); }, true },
        { "progress", [] (KDeviceID& r) { r.KsetProgress ("Other", 0.9); }, true },
        { "progress cleared", [] (KDeviceID& r) { r.KclearProgress(); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        KDeviceID a, b;
        fill (a);
        fill (b);
        // Without this starting point, an unequal result after the change would prove nothing
        // about the changed field.
        ASSERT_TRUE (a.KisEqual (b));
        c.apply (b);
        EXPECT_EQ (c.equal, a.KisEqual (b));
        EXPECT_EQ (c.equal, b.KisEqual (a));
    }
}

TEST (DeviceID, CopyTakesTheReportedFieldsAndPresetHashesOnlyWithoutKeepLocal)
{
    for (bool keepLocal : { true, false })
    {
        SCOPED_TRACE (keepLocal ? "keepLocal" : "replace");

        KDeviceID source;
        fill (source);

        KDeviceID target;
        // Number 42 is not among the hashes fill sets (0, 3 and 199), so the result shows whose
        // hashes were kept.
        target.KsetPresetHash (42, "console");
        target.KsetStatus (3);
        target.KsetProgress ("Mine", 0.25);

        target.KcopyFrom (source, keepLocal);

        EXPECT_TRUE (target.KisEqual (source));
        EXPECT_EQ ("192.168.1.20", target.KgetIPText());
        EXPECT_EQ ("192.168.1.255", target.KgetBroadcastText());
        EXPECT_EQ (source.KgetBroadcastAddress(), target.KgetBroadcastAddress());

        // The two sets are never merged: keepLocal leaves the target with 42 alone, and without it
        // 42 is gone and the source's hashes stand in its place.
        if (keepLocal)
            EXPECT_EQ ((std::map<juce::uint16, juce::String> { { 42, "console" } }), target.KgetPresetHashes());
        else
            EXPECT_EQ (source.KgetPresetHashes(), target.KgetPresetHashes());

        // status and progress are the console's own
        EXPECT_EQ (3u, target.KgetStatus());
        // The target's own KsetProgress turned this bit on. The source also has 0x10 set, which
        // would show here if flags were copied.
        EXPECT_EQ (KDeviceID::kProgressFlag, target.KgetStatusFlags());
        EXPECT_EQ ("Mine", target.KgetProgressText());
        EXPECT_EQ (0.25, target.KgetProgressFraction());
    }
}

TEST (DeviceID, StatusFlagsChangeOnlyWhenTheMaskAllowsIt)
{
    struct Case { juce::uint32 before; juce::uint32 mask; bool on; bool result; juce::uint32 after; };
    // Switching on works only if no bit of the mask is set yet, switching off only if at least one
    // is; the result says whether that condition held. With 0x02 set, switching on 0x06 is refused
    // whole, so 0x04 stays off too. An empty mask therefore returns true for on and false for off,
    // and changes nothing.
    const Case cases[] = {
        { 0x00, 0x02, true, true, 0x02 },
        { 0x02, 0x02, true, false, 0x02 },
        { 0x02, 0x06, true, false, 0x02 },  // one bit of the mask already set: no change
        { 0x01, 0x06, true, true, 0x07 },
        { 0x06, 0x02, false, true, 0x04 },
        { 0x04, 0x06, false, true, 0x00 },  // any bit set: the whole mask is cleared
        { 0x04, 0x02, false, false, 0x04 },
        { 0x00, 0x00, true, true, 0x00 },
        { 0x00, 0x00, false, false, 0x00 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "before " << c.before << " mask " << c.mask << " on " << c.on);
        KDeviceID r;
        // A new record has no flags set, so this call is not refused and leaves exactly the
        // starting bits.
        if (c.before != 0)
            r.KsetStatusFlags (c.before, true);
        EXPECT_EQ (c.result, r.KsetStatusFlags (c.mask, c.on));
        EXPECT_EQ (c.after, r.KgetStatusFlags());
    }
}

TEST (DeviceID, ProgressSetsAndClearsItsFlagBitOnly)
{
    KDeviceID r;
    r.KsetStatusFlags (0x10, true);

    r.KsetProgress ("Upload", 0.75);
    EXPECT_EQ (0x11u, r.KgetStatusFlags());
    EXPECT_EQ ("Upload", r.KgetProgressText());
    EXPECT_EQ (0.75, r.KgetProgressFraction());

    r.KclearProgress();
    // Only bit 0x01 is cleared; 0x10, which was set independently of the progress, must survive.
    EXPECT_EQ (0x10u, r.KgetStatusFlags());
    EXPECT_EQ ("", r.KgetProgressText());
    EXPECT_EQ (0.0, r.KgetProgressFraction());
}

TEST (DeviceID, AddressSettersKeepTheTextAndBroadcastInStepOneByOne)
{
    // The reply parsers set the IP first and the mask after it; each step leaves the record
    // consistent.
    KDeviceID r;
    r.KsetIPAddress ({ 10, 1, 2, 3 });
    EXPECT_EQ ("10.1.2.3", r.KgetIPText());
    // The mask is still all zero at this point, so the broadcast is 255 in each byte whatever the
    // IP.
    EXPECT_EQ ((KIPv4Bytes { 255, 255, 255, 255 }), r.KgetBroadcastAddress());

    r.KsetSubnetMask ({ 255, 255, 255, 0 });
    EXPECT_EQ ((KIPv4Bytes { 10, 1, 2, 255 }), r.KgetBroadcastAddress());
    EXPECT_EQ ("10.1.2.255", r.KgetBroadcastText());
    EXPECT_EQ ("10.1.2.3", r.KgetIPText());

    r.KsetIPAddress ({ 172, 16, 5, 4 });
    r.KsetSubnetMask ({ 255, 255, 0, 0 });
    EXPECT_EQ ("172.16.255.255", r.KgetBroadcastText());

    // The gateway is stored alone.
    r.KsetGateway ({ 172, 16, 0, 1 });
    EXPECT_EQ ((KIPv4Bytes { 172, 16, 0, 1 }), r.KgetGateway());
    EXPECT_EQ ("172.16.255.255", r.KgetBroadcastText());
    EXPECT_EQ ((KIPv4Bytes { 172, 16, 255, 255 }), r.KgetBroadcastAddress());
    EXPECT_EQ ("172.16.5.4", r.KgetIPText());
}

// A proxy's record is read on one thread (a manager asking its device ID, a tile its name)
// while a service thread copies a fresh report into it: every read gives a whole value of one
// report or the other, and a text is never freed under its reader (which the sanitizers see).
TEST (DeviceIDThreads, ReadsWhileReportsAreCopiedInGiveWholeValues)
{
    KCalvoriaDeviceID first, second, shared;
    for (auto* r : { &first, &second })
    {
        const bool one = r == &first;
        r->KsetDeviceID (one ? 0x0011223344ull : 0x5566778899ull);
        r->KsetName (juce::String (one ? "Stage left " : "Stage right ") + juce::String::repeatedString ("x", 64));
        r->KsetVersion (one ? "1.0.0" : "2.0.0");
        r->KsetIPAddress (one ? KIPv4Bytes { 10, 0, 0, 1 } : KIPv4Bytes { 10, 0, 0, 2 });
        // The reports use different numbers, 1 and 2, with one hash each, so a mixture of both
        // would show as a set of two.
        r->KsetPresetHash (one ? 1 : 2, one ? "first" : "second");
    }
    // Filled before the thread starts, so that even the earliest read finds one of the two reports
    // and not an empty record.
    shared.KcopyFrom (first, false);

    std::atomic<bool> copying { true };
    std::atomic<int> torn { 0 };
    std::thread service ([&] {
        // Starts with second because shared already holds first, so each copy changes the values.
        for (int i = 0; i < 20000; ++i)
            shared.KcopyFrom (i % 2 == 0 ? second : first, false);
        copying = false;
    });
    while (copying.load())
    {
        // Each getter is judged on its own. A copy may land between two calls, so the ID may come
        // from one report and the name from the other; only a value that belongs to neither counts
        // as torn.
        const auto id = shared.KgetDeviceID();
        const auto name = shared.KgetDeviceName();
        const auto ip = shared.KgetIPText();
        const auto hashes = shared.KgetPresetHashes();
        if ((id != first.KgetDeviceID() && id != second.KgetDeviceID())
            || (name != first.KgetDeviceName() && name != second.KgetDeviceName())
            || (ip != "10.0.0.1" && ip != "10.0.0.2") || hashes.size() != 1)
            ++torn;
    }
    // The thread uses locals by reference and must end before they do; destroying a std::thread
    // that is still joinable would also terminate the program.
    service.join();
    EXPECT_EQ (0, torn.load());
}
