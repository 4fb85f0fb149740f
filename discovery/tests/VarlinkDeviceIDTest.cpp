/*
 * The tests check the KVarlinkDeviceID record: its defaults, shared ownership, derived texts,
 * equality, copying and the reading of its XML attributes. Fixture helpers fill a record, save it
 * as an element and load it into another. Comparing a record set in code with one read back shows
 * which values are stored and which are only derived by a setter. The records are reference
 * counted and are therefore held through Ptr.
 */
#include "discovery/tests/KIdentityFixtures.h"
#include "tests/support/KHostileNumbers.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <functional>

using KIdentityFixtures::fillVarlink;
using KIdentityFixtures::loadElement;
using KIdentityFixtures::savedElement;

TEST (VarlinkDeviceID, NewRecordIsTheAdapterWithItsDefaultLine)
{
    const KVarlinkDeviceID::Ptr r (new KVarlinkDeviceID());
    EXPECT_EQ ("ETH-232", r->KgetDeviceName());
    EXPECT_EQ ("ETH-232", r->KgetModelName());
    EXPECT_EQ (0, r->KgetDHCP());
    EXPECT_EQ (2, r->KgetVarlinkMode());
    EXPECT_EQ (115200u, r->KgetBaudRate());
    EXPECT_EQ (3, r->KgetVarlinkParameters());
    // The text stays empty until a version byte is set; a byte of 0 would give "0.0" instead.
    EXPECT_EQ ("", r->KgetVersion());
}

TEST (VarlinkDeviceID, AReferenceKeepsTheRecordAliveAfterItsMakerLetsGo)
{
    KVarlinkDeviceID::Ptr kept;
    {
        const KVarlinkDeviceID::Ptr made (new KVarlinkDeviceID());
        made->KsetVarlinkID (42);
        kept = made;
    }
    // The inner block has released its own reference, so kept is the only owner left.
    EXPECT_EQ (1, kept->getReferenceCount());
    EXPECT_EQ (42, kept->KgetVarlinkID());

    // The remote command carries it as a variant.
    const juce::var argument (kept.get());
    // The variant holds a counted reference of its own beside kept, so the record lives as long as
    // either of them.
    EXPECT_EQ (2, kept->getReferenceCount());
    EXPECT_EQ (kept.get(), dynamic_cast<KVarlinkDeviceID*> (argument.getObject()));
}

TEST (VarlinkDeviceID, VersionTextIsBothNibblesInDecimal)
{
    struct Case { juce::uint8 version; const char* text; };
    // The high nibble comes before the dot and the low nibble after it, each in decimal: 26 is
    // 0x1A and gives "1.10", 255 is 0xFF and gives "15.15".
    for (const Case c : { Case { 26, "1.10" }, Case { 0, "0.0" }, Case { 0x21, "2.1" }, Case { 255, "15.15" }, Case { 0x23, "2.3" } })
    {
        SCOPED_TRACE (c.text);
        const KVarlinkDeviceID::Ptr r (new KVarlinkDeviceID());
        // This sets the base class's text, which the record does not show through its own
        // KgetVersion. It is there to prove that the two texts are kept apart.
        r->KsetVersion ("base version");
        r->KsetVarlinkVersion (c.version);
        EXPECT_EQ (c.version, r->KgetVarlinkVersion());
        EXPECT_EQ (juce::String (c.text), r->KgetVersion());

        // The file holds the byte only: a read record shows its text from the next announcement.
        const KVarlinkDeviceID::Ptr read (new KVarlinkDeviceID());
        loadElement (*read, savedElement (*r));
        EXPECT_EQ (c.version, read->KgetVarlinkVersion());
        EXPECT_EQ ("", read->KgetVersion());
        // The qualified call reads the base class's text, which does go through the file.
        EXPECT_EQ ("base version", read->KDeviceID::KgetVersion());
    }
}

TEST (VarlinkDeviceID, TargetAddressAndItsText)
{
    const KVarlinkDeviceID::Ptr r (new KVarlinkDeviceID());
    // The lowest byte of the number is the first part of the address: C0, A8, 01, 05 give
    // 192.168.1.5.
    r->KsetTargetIP (0x0501A8C0);
    EXPECT_EQ ((KIPv4Bytes { 192, 168, 1, 5 }), r->KgetTargetIP());
    EXPECT_EQ ("192.168.1.5", r->KgetTargetIPText());

    struct Case { const char* attributes; const char* text; };
    for (const Case c : { Case { "", "0.0.0.0" }, Case { "TARGET_IP=\"10.0.0.300\"", "0.0.0.0" }, Case { "TARGET_IP=\"10.0.0.3\"", "10.0.0.3" } })
    {
        SCOPED_TRACE (c.attributes);
        loadElement (*r, juce::String ("<DEVICE_VARLINK ") + c.attributes + "/>");
        EXPECT_EQ (juce::String (c.text), r->KgetTargetIPText());
        EXPECT_EQ (juce::String (c.text), KUtility::KconvertIPBytesToText (r->KgetTargetIP().data()));
    }
}

TEST (VarlinkDeviceID, EqualityAndCopyCoverTheAdapterFields)
{
    using R = KVarlinkDeviceID&;
    struct Case { const char* change; std::function<void (R)> apply; bool equal; };
    // Each setter must give a value other than the one fillVarlink sets, or the records would stay
    // equal. Mode 2 and parameters 3 are a new record's defaults, yet they count as changes
    // against a filled one. A field added to the comparison needs a row here.
    const Case cases[] = {
        { "version", [] (R r) { r.KsetVarlinkVersion (1); }, false },
        { "target IP", [] (R r) { r.KsetTargetIP (0x0601A8C0); }, false },
        { "target port", [] (R r) { r.KsetTargetPort (1); }, false },
        { "device port", [] (R r) { r.KsetDevicePort (1); }, false },
        { "mode", [] (R r) { r.KsetVarlinkMode (2); }, false },
        { "baud rate", [] (R r) { r.KsetBaudRate (19200); }, false },
        { "serial parameters", [] (R r) { r.KsetVarlinkParameters (3); }, false },
        { "adapter ID", [] (R r) { r.KsetVarlinkID (1); }, false },
        { "ID type", [] (R r) { r.KsetVarlinkIDType (0); }, false },
        { "base IP", [] (R r) { r.KsetIPAddress ({ 1, 2, 3, 4 }); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        const KVarlinkDeviceID::Ptr a (new KVarlinkDeviceID()), b (new KVarlinkDeviceID());
        fillVarlink (*a);
        fillVarlink (*b);
        ASSERT_TRUE (a->KisEqual (*b));
        c.apply (*b);
        EXPECT_EQ (c.equal, a->KisEqual (*b));
        // Asked from both sides, so that the comparison cannot depend on which record is the
        // caller.
        EXPECT_EQ (c.equal, b->KisEqual (*a));

        // A copy takes every adapter field back.
        b->KcopyFrom (*a, true);
        EXPECT_TRUE (b->KisEqual (*a));
        EXPECT_EQ (a->KgetVersion(), b->KgetVersion());
        EXPECT_EQ (a->KgetTargetIPText(), b->KgetTargetIPText());
    }

    // Two records that differ in texts only are equal.
    const KVarlinkDeviceID::Ptr read (new KVarlinkDeviceID()), set (new KVarlinkDeviceID());
    fillVarlink (*set);
    loadElement (*read, savedElement (*set));
    // Loading restores the version byte but not its text, so the texts differ while the records
    // compare equal.
    EXPECT_NE (set->KgetVersion(), read->KgetVersion());
    EXPECT_TRUE (read->KisEqual (*set));

    // Another family is never equal and gives its base part only.
    KDeviceID plain;
    KIdentityFixtures::fillBaseFields (plain);
    EXPECT_FALSE (set->KisEqual (plain));
    const KVarlinkDeviceID::Ptr target (new KVarlinkDeviceID());
    // 300 is not the default of 115200, so finding it after the copy shows that the adapter part
    // was left alone and not reset.
    target->KsetBaudRate (300);
    target->KcopyFrom (plain, false);
    EXPECT_EQ (plain.KgetDeviceName(), target->KgetDeviceName());
    EXPECT_EQ (300u, target->KgetBaudRate());
}

TEST (VarlinkDeviceID, NumbersThatDoNotFitTheirFieldAreRefusedAndLogged)
{
    // Values are read as 64-bit integers, so that the largest baud rate, 4294967295, fits without
    // turning negative.
    struct Field { const char* attribute; juce::int64 maxValue; std::function<juce::int64 (const KVarlinkDeviceID&)> read; };
    using R = const KVarlinkDeviceID&;
    // Each maximum is the largest value of the field's unsigned width: 255 for 8 bits, 65535 for
    // 16 and 4294967295 for 32. It must follow the field if its type changes.
    const Field fields[] = {
        { "VARLINK_VER", 255, [] (R r) { return (juce::int64) r.KgetVarlinkVersion(); } },
        { "TARGET_PORT", 65535, [] (R r) { return (juce::int64) r.KgetTargetPort(); } },
        { "DEVICE_PORT", 65535, [] (R r) { return (juce::int64) r.KgetDevicePort(); } },
        { "VARLINK_MODE", 255, [] (R r) { return (juce::int64) r.KgetVarlinkMode(); } },
        { "BAUDRATE", 4294967295LL, [] (R r) { return (juce::int64) r.KgetBaudRate(); } },
        { "VARLINK_PARAM", 255, [] (R r) { return (juce::int64) r.KgetVarlinkParameters(); } },
        { "VARLINK_ID", 65535, [] (R r) { return (juce::int64) r.KgetVarlinkID(); } },
        { "VARLINK_IDTYPE", 255, [] (R r) { return (juce::int64) r.KgetVarlinkIDType(); } },
    };

    for (const auto& f : fields)
        for (const auto& text : KTest::KhostileIntegerTexts (0, f.maxValue))
        {
            SCOPED_TRACE (juce::String (f.attribute) + "=\"" + text + "\"");
            // A new capture for each text keeps a line logged for an earlier one from satisfying
            // the check below.
            KTest::KLogCapture log (1);
            juce::XmlElement element ("DEVICE_VARLINK");
            element.setAttribute (f.attribute, text);

            const KVarlinkDeviceID::Ptr r (new KVarlinkDeviceID());
            // A refused number does not fail the load; the record is still accepted.
            EXPECT_TRUE (r->KloadXMLAttribute (element));
            // The field becomes 0 and does not keep its default: a refused BAUDRATE gives 0, not
            // 115200.
            EXPECT_EQ (0, f.read (*r));
            EXPECT_TRUE (log.Kcontains (juce::String ("Attribute ") + f.attribute + "=\"" + text + "\""));
        }
}
