/*
 * Checks how KCalvoriaDeviceID records are written to XML, read back, compared and copied. Most
 * tests fill a record with fillCalvoria, then change, save or reload it and compare the outcome
 * with literal values or a golden text. Saving, KisEqual and KcopyFrom each cover their own set of
 * fields: the netlist size, for example, is saved and copied but not compared, while the device
 * password is compared but not kept in the family's own element. Fields that KisEqual skips
 * therefore need checks of their own.
 */
#include "discovery/tests/KIdentityFixtures.h"
#include "tests/support/KHostileNumbers.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    /** A record of another family, to check that family fields never mix. */
    class OtherFamilyID : public KDeviceID
    {
    };

    juce::String saved (KDeviceID& record)
    {
        return KIdentityFixtures::savedElement (record);
    }

    void load (KDeviceID& record, const juce::String& xml)
    {
        KIdentityFixtures::loadElement (record, xml);
    }

    using KIdentityFixtures::fillBaseFields;
    using KIdentityFixtures::kStoredLocalPassword;
    using KIdentityFixtures::fillCalvoria;

    // The expected text comes from a fixture file, so a deliberate change of an attribute, its
    // order or a default needs that file changed too.
    juce::String newRecordText()
    {
        return KIdentityFixtures::goldenText ("CalvoriaDefault.xml");
    }

    juce::String filledRecordText()
    {
        return KIdentityFixtures::goldenText ("CalvoriaFilled.xml");
    }

    /** Compares every field that the element carries. */
    void expectSameSavedFields (const KCalvoriaDeviceID& expected, KCalvoriaDeviceID& actual)
    {
        // The device password is not kept in the file: every report brings it again.
        EXPECT_EQ ("", actual.KgetPassword());
        // The load left the device password empty and KisEqual compares it, so it is handed over
        // here; without this step a record with a password could never match.
        actual.KsetPassword (expected.KgetPassword());
        EXPECT_TRUE (actual.KisEqual (expected));
        // From here on come saved fields that KisEqual skips, so an error in reading them would
        // show nowhere else in this helper.
        EXPECT_EQ (expected.KgetPresetHashes(), actual.KgetPresetHashes());
        EXPECT_EQ (expected.KgetLocalPasswordForm(), actual.KgetLocalPasswordForm());
        EXPECT_EQ (expected.KgetLastRecalledPreset(), actual.KgetLastRecalledPreset());
        EXPECT_EQ (expected.KgetUninit(), actual.KgetUninit());
        EXPECT_EQ (expected.KgetNetlistSize(), actual.KgetNetlistSize());
        EXPECT_EQ (expected.KgetNetlistHash(), actual.KgetNetlistHash());
        EXPECT_EQ (expected.KgetSchematicSize(), actual.KgetSchematicSize());
        EXPECT_EQ (expected.KgetSchematicHash(), actual.KgetSchematicHash());
    }
}

TEST (CalvoriaDeviceID, NewRecordHoldsTheDefaults)
{
    // These are the constructor's values. An element without the Dante DHCP attributes gives 0 for
    // them, not 1, so constructor defaults and reading defaults must stay apart.
    KCalvoriaDeviceID r;
    EXPECT_EQ (255, r.KgetExtraInfoByte1());
    EXPECT_EQ (1, r.KgetExtraInfoByte2());
    EXPECT_EQ (1, r.KgetDanteDHCP1());
    EXPECT_EQ (1, r.KgetDanteDHCP2());
    EXPECT_EQ (1, r.KgetDHCP());
    EXPECT_FALSE (r.KgetNTP());
}

TEST (CalvoriaDeviceID, NewRecordIsWrittenByteExact)
{
    KCalvoriaDeviceID r;
    EXPECT_EQ (newRecordText(), saved (r));
}

TEST (CalvoriaDeviceID, FilledRecordIsWrittenByteExact)
{
    KCalvoriaDeviceID r;
    fillCalvoria (r);
    EXPECT_EQ (filledRecordText(), saved (r));
}

TEST (CalvoriaDeviceID, EveryFailedWriteEndsTheSaveWithFalse)
{
    KCalvoriaDeviceID r;
    fillCalvoria (r);
    // One write whose result KsaveXML ignored would let it return true for an incomplete file. The
    // record is captured by reference, so repeated saves work on the same data.
    KTest::KexpectEveryFailedWriteFails (filledRecordText(), [&r] (juce::OutputStream& stream) { return r.KsaveXML (stream); });
}

TEST (CalvoriaDeviceID, AttributesAloneCanBeWrappedInADeviceElement)
{
    // The system-device file writes its own DEVICE tags around the attribute writer and
    // keeps the console's own passwords as texts, as it always has.
    KCalvoriaDeviceID r;
    fillCalvoria (r);
    r.KsetLocalPassword ("lo&cal");
    juce::MemoryOutputStream attributes;
    ASSERT_TRUE (r.KsaveSystemDeviceXMLAttribute (attributes));

    const auto text = attributes.toUTF8();
    EXPECT_TRUE (text.startsWith (" ID=\"2272611484757\" NAME=\"Stage &amp; &quot;Left&quot;\"")) << text;
    // LOCAL_PASS must follow PRESET_HASH_199 directly. The boot ID 0x1234 is written in decimal:
    // 4096 + 512 + 48 + 4 = 4660.
    EXPECT_TRUE (text.contains (" PRESET_HASH_199=\"&lt;last&gt;\" LOCAL_PASS=\"lo&amp;cal\" PASSWORD0=\"device &quot;pw&quot;\" BOOT_ID=\"4660\"")) << text;
    EXPECT_TRUE (text.endsWith (" UPGRADING=\"TRUE\"")) << text;

    KCalvoriaDeviceID copy;
    load (copy, "<DEVICE" + text + "/>");
    // Unlike the family's own element, these attributes include the device password as PASSWORD0,
    // so the copy matches without having it set by hand.
    EXPECT_TRUE (copy.KisEqual (r));
    EXPECT_EQ ("lo&cal", copy.KgetLocalPassword());
    EXPECT_EQ (r.KgetNetlistSize(), copy.KgetNetlistSize());
    EXPECT_EQ (r.KgetSchematicHash(), copy.KgetSchematicHash());
}

TEST (CalvoriaDeviceID, WrittenRecordReadsBackThroughTheBaseInterface)
{
    KCalvoriaDeviceID original;
    fillCalvoria (original);

    KCalvoriaDeviceID copy;
    KDeviceID& asBase = copy;
    // Loading through the KDeviceID reference shows that the family fields arrive by virtual call,
    // not only when the caller knows the concrete class.
    load (asBase, saved (original));

    expectSameSavedFields (original, copy);
    // 4000000000 lies above 2147483647, the largest signed 32-bit value, and -3 lies below zero,
    // so the size has to be read as unsigned and the console application as signed.
    EXPECT_EQ (4000000000u, copy.KgetNetlistSize());
    EXPECT_EQ (-3, copy.KgetConsoleApp());
    EXPECT_EQ ("192.168.1.255", copy.KgetBroadcastText());
}

TEST (CalvoriaDeviceID, TextsWithMarkupCharactersSurviveARoundTrip)
{
    // The text &quot; already looks like an entity. Its ampersand must be escaped once more on
    // writing, or reading would turn the six characters into a single quote mark.
    const char* texts[] = { "A&B", "pass \"word\"", "&quot;", "<x> & 'y'", "Zürich" };

    for (auto* raw : texts)
    {
        SCOPED_TRACE (raw);
        const auto text = juce::String::fromUTF8 (raw);
        KCalvoriaDeviceID original;
        original.KsetName (text);
        original.KsetLocalPassword (text);
        original.KsetPassword (text);
        original.KsetTimeZone (text);
        original.KsetNetlistHash (text);
        original.KsetSchematicHash (text);

        KCalvoriaDeviceID copy;
        load (copy, saved (original));
        EXPECT_EQ (text, copy.KgetDeviceName());
        EXPECT_EQ ("", copy.KgetPassword()); // not kept in the file
        // The element holds the local password in a stored form, so it is checked indirectly: the
        // device password is set to the same text, which must match, and then to the text plus x,
        // which must not.
        copy.KsetPassword (text);
        EXPECT_TRUE (copy.KisLocalPasswordValid()); // the stored form matches the text
        copy.KsetPassword (text + "x");
        EXPECT_FALSE (copy.KisLocalPasswordValid());
        EXPECT_EQ (text, copy.KgetTimeZone());
        EXPECT_EQ (text, copy.KgetNetlistHash());
        EXPECT_EQ (text, copy.KgetSchematicHash());
    }
}

TEST (CalvoriaDeviceID, MissingAttributesResetToTheReadingDefaultsButKeepTheReportedBytes)
{
    KCalvoriaDeviceID r;
    fillCalvoria (r);
    // The record is full before the load, so each empty or zero value below was put there by the
    // reading of a missing attribute and is not left over from construction.
    load (r, "<DEVICE_CALVORIA/>");

    EXPECT_EQ ("", r.KgetLocalPassword());
    EXPECT_EQ ("", r.KgetPassword());
    EXPECT_EQ (0, r.KgetBootID());
    EXPECT_EQ ((KCalvoriaDeviceID::KBoardPair { 0, 0 }), r.KgetAnalogInfo());
    EXPECT_EQ ((KCalvoriaDeviceID::KBoardPair { 0, 0 }), r.KgetPanelInfo());
    EXPECT_EQ (0, r.KgetLastRecalledPreset());
    EXPECT_EQ (0, r.KgetUninit());
    EXPECT_EQ (KIPv4Bytes {}, r.KgetDanteIP1());
    EXPECT_EQ (KIPv4Bytes {}, r.KgetDanteGateway2());
    EXPECT_EQ (KIPv4Bytes {}, r.KgetDNSAddress());
    EXPECT_EQ (0, r.KgetDanteDHCP1()); // not the constructor's 1
    EXPECT_EQ (0, r.KgetDanteDHCP2());
    EXPECT_FALSE (r.KgetNTP());
    EXPECT_EQ ("", r.KgetTimeZone());
    EXPECT_EQ (0, r.KgetConsoleApp());
    EXPECT_EQ (0u, r.KgetNetlistSize());
    EXPECT_EQ ("", r.KgetNetlistHash());
    EXPECT_EQ (0u, r.KgetSchematicSize());
    EXPECT_EQ ("", r.KgetSchematicHash());
    EXPECT_FALSE (r.KgetFirmwareUpgrade());
    EXPECT_FALSE (r.KgetUpgrading());
    EXPECT_TRUE (r.KgetPresetHashes().empty());

    // The load leaves these two bytes alone; 11 and 12 are what fillCalvoria put in.
    EXPECT_EQ (11, r.KgetExtraInfoByte1());
    EXPECT_EQ (12, r.KgetExtraInfoByte2());
}

TEST (CalvoriaDeviceID, ReadingConvertsEachAttributeKind)
{
    struct Case
    {
        const char* attributes;
        std::function<bool (const KCalvoriaDeviceID&)> holds;
    };
    using R = const KCalvoriaDeviceID&;
    // A number outside its field gives 0 and is neither clamped nor wrapped: 300 for a byte would
    // otherwise show as 255 or 44. Flags accept only the exact word TRUE, whereas the Dante DHCP
    // fields are numbers, for which TRUE is no value and reads as 0. An address with a missing
    // part or a part above 255 becomes all zeros as a whole.
    const Case cases[] = {
        { "BOOT_ID=\"65535\"", [] (R r) { return r.KgetBootID() == 65535; } },
        { "BOOT_ID=\"4660\"", [] (R r) { return r.KgetBootID() == 0x1234; } },
        { "ANALOG_ID=\"300\"", [] (R r) { return r.KgetAnalogInfo()[0] == 0; } }, // no byte: the default
        { "PANEL_VERSION=\"255\"", [] (R r) { return r.KgetPanelInfo()[1] == 255; } },
        { "LAST_RECALLED_PRESET=\"abc\"", [] (R r) { return r.KgetLastRecalledPreset() == 0; } },
        { "DANTE_DHCP_1=\"TRUE\"", [] (R r) { return r.KgetDanteDHCP1() == 0; } },
        { "DANTE_DHCP_2=\"1\"", [] (R r) { return r.KgetDanteDHCP2() == 1; } },
        { "NTP=\"TRUE\"", [] (R r) { return r.KgetNTP(); } },
        { "NTP=\"true\"", [] (R r) { return ! r.KgetNTP(); } },
        { "NTP=\"1\"", [] (R r) { return ! r.KgetNTP(); } },
        { "FW_UPGRADE=\"TRUE\" UPGRADING=\"True\"", [] (R r) { return r.KgetFirmwareUpgrade() && ! r.KgetUpgrading(); } },
        { "DANTE_IP_1=\"169.254.1\"", [] (R r) { return r.KgetDanteIP1() == KIPv4Bytes {}; } },
        { "DANTE_SUBNET_2=\"255.255.255.0\"", [] (R r) { return r.KgetDanteSubnet2() == KIPv4Bytes { 255, 255, 255, 0 }; } },
        { "DNS_IP=\"8.8.8.800\"", [] (R r) { return r.KgetDNSAddress() == KIPv4Bytes {}; } },
        { "CONSOLE_APP=\"-3\"", [] (R r) { return r.KgetConsoleApp() == -3; } },
        { "NETLIST_SIZE=\"4000000000\"", [] (R r) { return r.KgetNetlistSize() == 4000000000u; } },
        { "SCHEMATIC_SIZE=\"12kB\"", [] (R r) { return r.KgetSchematicSize() == 0u; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        KCalvoriaDeviceID r;
        load (r, juce::String ("<DEVICE_CALVORIA ") + c.attributes + "/>");
        EXPECT_TRUE (c.holds (r));
    }
}

TEST (CalvoriaDeviceID, ReadsTheSystemDeviceDefaultElement)
{
    // The console's own default identity; attributes of other record kinds are ignored.
    KCalvoriaDeviceID r;
    load (r, "<DEVICE ID=\"101\" NAME=\"PEMBRA_CONSOLE\" MODEL_NAME=\"PEMBRA_CONSOLE\" VIRTUAL=\"FALSE\""
             " IP=\"192.168.0.21\" MAC=\"00:00:00:00:00:65\" GATEWAY=\"0.0.0.0\" SUBNET_MASK=\"0.0.0.0\""
             " DHCP=\"FALSE\" ACTIVE_PRESET=\"0\" PRESET_CHANGED=\"FALSE\" PRESET0=\"preset 1\""
             " PRESET1=\"preset 2\" PRESET2=\"\"/>");

    EXPECT_EQ (101u, r.KgetDeviceID());
    EXPECT_EQ ("PEMBRA_CONSOLE", r.KgetDeviceName());
    EXPECT_EQ ("PEMBRA_CONSOLE", r.KgetModelName());
    EXPECT_EQ ((KIPv4Bytes { 192, 168, 0, 21 }), r.KgetIPAddress());
    // MAC parts are hexadecimal: 65 reads as 0x65, which is 101 in decimal.
    EXPECT_EQ ((KMACBytes { 0, 0, 0, 0, 0, 0x65 }), r.KgetMAC());
    // DHCP is a number in the record, so the word FALSE ends up as 0.
    EXPECT_EQ (0, r.KgetDHCP());
    EXPECT_TRUE (r.KgetPresetHashes().empty());
}

TEST (CalvoriaDeviceID, EqualityCoversTheReportedFamilyFields)
{
    using R = KCalvoriaDeviceID&;
    struct Case { const char* change; std::function<void (R)> apply; bool equal; };
    // Rows with false change a field that KisEqual compares, rows with true one that it skips. The
    // new value must differ from what fillCalvoria sets: in a false row the same value would fail
    // the test, and in a true row it would prove nothing. The time zone row differs in letter case
    // alone, so that comparison is case-sensitive.
    const Case cases[] = {
        { "device password", [] (R r) { r.KsetPassword ("other"); }, false },
        { "boot ID", [] (R r) { r.KsetBootID (1); }, false },
        { "analog board version", [] (R r) { r.KsetAnalogInfo ({ 7, 3 }); }, false },
        { "panel ID", [] (R r) { r.KsetPanelInfo ({ 4, 9 }); }, false },
        { "Dante IP 1", [] (R r) { r.KsetDanteIP1 ({ 169, 254, 1, 3 }); }, false },
        { "Dante gateway 1", [] (R r) { r.KsetDanteGateway1 ({ 0, 0, 0, 0 }); }, false },
        { "Dante mask 1", [] (R r) { r.KsetDanteSubnet1 ({ 255, 0, 0, 0 }); }, false },
        { "Dante DHCP 1", [] (R r) { r.KsetDanteDHCP1 (1); }, false },
        { "Dante IP 2", [] (R r) { r.KsetDanteIP2 ({ 10, 10, 0, 3 }); }, false },
        { "Dante gateway 2", [] (R r) { r.KsetDanteGateway2 ({ 10, 10, 0, 9 }); }, false },
        { "Dante mask 2", [] (R r) { r.KsetDanteSubnet2 ({ 255, 255, 0, 0 }); }, false },
        { "Dante DHCP 2", [] (R r) { r.KsetDanteDHCP2 (0); }, false },
        { "DNS", [] (R r) { r.KsetDNSAddress ({ 1, 1, 1, 1 }); }, false },
        { "NTP", [] (R r) { r.KsetNTP (false); }, false },
        { "time zone case", [] (R r) { r.KsetTimeZone ("europe/berlin"); }, false },
        { "console application", [] (R r) { r.KsetConsoleApp (3); }, false },
        { "firmware upgrade", [] (R r) { r.KsetFirmwareUpgrade (false); }, false },
        { "upgrading", [] (R r) { r.KsetUpgrading (false); }, false },
        { "base name", [] (R r) { r.KsetName ("Other"); }, false },
        { "local password", [] (R r) { r.KsetLocalPassword ("other"); }, true },
        { "reported byte A", [] (R r) { r.KsetExtraInfoByte1 (0); }, true },
        { "reported byte B", [] (R r) { r.KsetExtraInfoByte2 (0); }, true },
        { "last recalled preset", [] (R r) { r.KsetLastRecalledPreset (9); }, true },
        { "uninitialised", [] (R r) { r.KsetUninit (0); }, true },
        { "netlist size", [] (R r) { r.KsetNetlistSize (1); }, true },
        { "netlist hash", [] (R r) { r.KsetNetlistHash ("other"); }, true },
        { "schematic size", [] (R r) { r.KsetSchematicSize (1); }, true },
        { "schematic hash", [] (R r) { r.KsetSchematicHash (""); }, true },
        { "preset hash", [] (R r) { r.KsetPresetHash (2, "x"); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        KCalvoriaDeviceID a, b;
        fillCalvoria (a);
        fillCalvoria (b);
        ASSERT_TRUE (a.KisEqual (b));
        c.apply (b);
        EXPECT_EQ (c.equal, a.KisEqual (b));
        // Between two records of this family the answer must not depend on which one is asked.
        EXPECT_EQ (c.equal, b.KisEqual (a));
    }
}

TEST (CalvoriaDeviceID, ARecordOfAnotherFamilyIsNeverEqual)
{
    KCalvoriaDeviceID calvoria;
    OtherFamilyID other;
    // Both records get the same base fields, so only the family is left to make them differ.
    fillBaseFields (calvoria);
    fillBaseFields (other);

    EXPECT_FALSE (calvoria.KisEqual (other));
    // The base reference makes sure that the family's comparison is reached by virtual call; the
    // plain base comparison would find these two equal.
    const KDeviceID& asBase = calvoria;
    EXPECT_FALSE (asBase.KisEqual (other));
}

TEST (CalvoriaDeviceID, CopyKeepsTheLocalPasswordAndPresetHashesOnlyWithKeepLocal)
{
    for (bool keepLocal : { true, false })
    {
        SCOPED_TRACE (keepLocal ? "keepLocal" : "replace");

        // A reply never carries the local password.
        KCalvoriaDeviceID reply;
        fillCalvoria (reply);
        reply.KsetLocalPassword ("");

        KCalvoriaDeviceID target;
        target.KsetLocalPassword ("console secret");
        target.KsetPresetHash (42, "console");

        KDeviceID& asBase = target;
        asBase.KcopyFrom (reply, keepLocal);

        // This holds in both rounds because KisEqual skips the local password and the preset
        // hashes, the two things that keepLocal decides on.
        EXPECT_TRUE (target.KisEqual (reply));
        EXPECT_EQ (juce::String (keepLocal ? "console secret" : ""), target.KgetLocalPassword());
        const std::map<juce::uint16, juce::String> kept { { 42, "console" } };
        // The map is kept whole or replaced whole, never merged: with keepLocal entry 42 stays the
        // only one, without it the target has just the reply's entries.
        EXPECT_EQ (keepLocal ? kept : reply.KgetPresetHashes(), target.KgetPresetHashes());

        // the fields outside the comparison come from the reply too
        EXPECT_EQ (11, target.KgetExtraInfoByte1());
        EXPECT_EQ (12, target.KgetExtraInfoByte2());
        EXPECT_EQ (5, target.KgetLastRecalledPreset());
        EXPECT_EQ (1, target.KgetUninit());
        EXPECT_EQ (4000000000u, target.KgetNetlistSize());
        EXPECT_EQ ("n1", target.KgetNetlistHash());
        EXPECT_EQ (1234u, target.KgetSchematicSize());
        EXPECT_EQ ("s<1>", target.KgetSchematicHash());
    }
}

TEST (CalvoriaDeviceID, CopyFromAnotherFamilyTakesTheBasePartOnly)
{
    OtherFamilyID other;
    fillBaseFields (other);

    KCalvoriaDeviceID target;
    fillCalvoria (target);
    target.KsetName ("Before");
    target.KcopyFrom (other, false);

    // The question goes to the base record, whose comparison knows nothing of families. Asked the
    // other way round, the answer would be false.
    EXPECT_TRUE (other.KisEqual (target)); // the base comparison sees equal base fields
    EXPECT_EQ ("Stage & \"Left\"", target.KgetDeviceName());
    EXPECT_EQ (juce::String (kStoredLocalPassword), target.KgetLocalPasswordForm());
    // Boot ID and netlist hash still hold what fillCalvoria set, since a record of another family
    // has nothing to offer for them.
    EXPECT_EQ (0x1234, target.KgetBootID());
    EXPECT_EQ ("n1", target.KgetNetlistHash());
}

TEST (CalvoriaDeviceID, NumbersOutsideTheirFieldAreRefusedAndLogged)
{
    struct Field
    {
        const char* attribute;
        juce::int64 minValue, maxValue;
        std::function<juce::int64 (const KCalvoriaDeviceID&)> read;
    };
    using R = const KCalvoriaDeviceID&;
    // Each row gives the range its field accepts, from which the helper makes texts that must be
    // refused. The netlist size, for example, ends at 2^32 - 1 = 4294967295, and the console
    // application is the one signed field here.
    const Field fields[] = {
        { "BOOT_ID", 0, 65535, [] (R r) { return (juce::int64) r.KgetBootID(); } },
        { "ANALOG_ID", 0, 255, [] (R r) { return (juce::int64) r.KgetAnalogInfo()[0]; } },
        { "LAST_RECALLED_PRESET", 0, 255, [] (R r) { return (juce::int64) r.KgetLastRecalledPreset(); } },
        { "CONSOLE_APP", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), [] (R r) { return (juce::int64) r.KgetConsoleApp(); } },
        { "NETLIST_SIZE", 0, 4294967295LL, [] (R r) { return (juce::int64) r.KgetNetlistSize(); } },
        { "DHCP", 0, 255, [] (R r) { return (juce::int64) r.KgetDHCP(); } },
    };

    for (const auto& f : fields)
        for (const auto& text : KTest::KhostileIntegerTexts (f.minValue, f.maxValue))
        {
            SCOPED_TRACE (juce::String (f.attribute) + "=\"" + text + "\"");
            KTest::KLogCapture log (1);
            // Building the element directly brings the text to the reader as it is, with no parser
            // in between that might reject or change it.
            juce::XmlElement element ("DEVICE_CALVORIA");
            element.setAttribute (f.attribute, text);

            KCalvoriaDeviceID r;
            // A refused number does not make the load fail: the field becomes 0, the load returns
            // true and the log names the attribute with its text.
            EXPECT_TRUE (r.KloadXMLAttribute (element));
            EXPECT_EQ (0, f.read (r));
            EXPECT_TRUE (log.Kcontains (juce::String ("Attribute ") + f.attribute + "=\"" + text + "\""));
        }
}
